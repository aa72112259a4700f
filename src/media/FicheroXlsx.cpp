/*
 * Saves spreadsheet books as .xlsx through libxlsxwriter and loads .xlsx (via libzip and
 * QXmlStreamReader) and older binary workbooks (via FreeXL). Cargar_Libro looks at the file's
 * leading bytes to pick a reader. On the writing side, tEscritorXlsx writes the sheets one by one
 * and builds one cached format for each distinct cell style. On the reading side, tLectorXlsx
 * takes parts from a tZip and reads the workbook part, its relationships, shared strings and
 * styles before any sheet, because cells point into the strings and styles by index. Internal
 * failures are thrown as QString and turned into a false return plus a message, and a failed read
 * leaves the book emptied.
 */
#include "media/FicheroXlsx.h"

#include "media/FormulasHojaCalc.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <freexl.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <memory>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// The lines of the sides that carry a border (the others do not change the look).
QString claveBordes(const tEstiloCelda &e)
{
    // Every side in LadosBorde adds its own piece, so the key's length and order stay fixed. A
    // side without a border adds "|-" whatever line it holds, so two styles that differ only in an
    // unused side's line share one key and one format.
    QString clave;
    for (BordeCelda lado : LadosBorde) {
        const tLineaBorde &l = e.Linea_Borde(lado);
        clave += e.bordes & lado ? QStringLiteral("|%1:%2").arg(int(l.estilo)).arg(l.color) : QStringLiteral("|-");
    }
    return clave;
}

// The file's colour of ours; black is written as black, since a zero means "no colour" to the
// writer and would come back as automatic.
lxw_color_t colorXlsx(qint64 color)
{
    return color == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(color);
}

QString claveEstilo(const tEstiloCelda &e)
{
    // The two-argument arg fills %1 and %2 at once, and each later arg fills the lowest remaining
    // marker, %10 to %12 included. The border key is appended after the numbered part, so its "|"
    // pieces are never taken for markers.
    return QStringLiteral("%1|%2|%3|%4%5%6%7|%8|%9|%10|%11|%12")
        .arg(e.formatoNumero, e.fuente)
        .arg(e.tamano)
        .arg(int(e.negrita)).arg(int(e.cursiva)).arg(int(e.subrayado)).arg(int(e.tachado))
        .arg(e.colorTexto).arg(e.colorFondo)
        .arg(int(e.alineacionH)).arg(int(e.alineacionV)).arg(e.bordes)
        + claveBordes(e)
        + QStringLiteral("|%1%2%3").arg(int(e.ajustarTexto)).arg(int(e.bloqueada)).arg(int(e.formulaOculta));
}

// The file's line style of each border style, in the order of EstiloBorde.
constexpr uint8_t LineasBorde[] = {LXW_BORDER_THIN, LXW_BORDER_MEDIUM, LXW_BORDER_THICK,
                                   LXW_BORDER_DASHED, LXW_BORDER_DOTTED, LXW_BORDER_DOUBLE};
// This table runs parallel to LineasBorde, and the reader's estiloBordeXlsx maps a name's index i
// straight to EstiloBorde(i). Both tables must keep EstiloBorde's order.
const char *const NombresLineaBorde[] = {"thin", "medium", "thick", "dashed", "dotted", "double"};

// Turns cell styles and sheets into libxlsxwriter calls on one workbook. Formats come from
// workbook_add_format and belong to the workbook, so the cache only borrows their pointers, and
// they stay valid until workbook_close.
class tEscritorXlsx
{
public:
    explicit tEscritorXlsx(lxw_workbook *libro) : m_libro(libro) {}

    // The cache makes equal styles share one lxw_format, because equal styles give equal keys. A
    // default style returns null, and the writer then uses its own default format.
    lxw_format *Formato(const tEstiloCelda &e)
    {
        if (e.esDefecto())
            return nullptr;
        const QString clave = claveEstilo(e);
        if (auto it = m_formatos.constFind(clave); it != m_formatos.cend())
            return *it;
        // Each setter below runs only when the style differs from the writer's default. A zero
        // size, an empty font or number format, or a colour below zero leaves that property unset.
        lxw_format *f = workbook_add_format(m_libro);
        if (!e.formatoNumero.isEmpty())
            format_set_num_format(f, e.formatoNumero.toUtf8().constData());
        if (!e.fuente.isEmpty())
            format_set_font_name(f, e.fuente.toUtf8().constData());
        if (e.tamano > 0)
            format_set_font_size(f, e.tamano);
        if (e.negrita) format_set_bold(f);
        if (e.cursiva) format_set_italic(f);
        if (e.subrayado) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (e.tachado) format_set_font_strikeout(f);
        if (e.colorTexto >= 0) format_set_font_color(f, colorXlsx(e.colorTexto));
        if (e.colorFondo >= 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, colorXlsx(e.colorFondo));
        }
        // Both tables are indexed by the enum's integer value, so their entries must follow the
        // order of AlineacionH and AlineacionV. General and Inferior are skipped below because
        // they are the file's default look.
        static const uint8_t horizontales[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        static const uint8_t verticales[] = {LXW_ALIGN_VERTICAL_BOTTOM, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_TOP};
        if (e.alineacionH != AlineacionH::General)
            format_set_align(f, horizontales[int(e.alineacionH)]);
        if (e.alineacionV != AlineacionV::Inferior)
            format_set_align(f, verticales[int(e.alineacionV)]);
        bordes(f, e);
        if (e.ajustarTexto) format_set_text_wrap(f);
        // Cells are locked by default in the file format, so only an unlocked style needs a call.
        if (!e.bloqueada) format_set_unlocked(f);
        if (e.formulaOculta) format_set_hidden(f);
        m_formatos.insert(clave, f);
        return f;
    }

    // Each side with its own line and colour.
    static void bordes(lxw_format *f, const tEstiloCelda &e)
    {
        using tPoner = void (*)(lxw_format *, uint8_t);
        using tColor = void (*)(lxw_format *, lxw_color_t);
        // Each entry pairs a side's bit with the setters for that side. The line style is mapped
        // through LineasBorde by EstiloBorde's value, and a negative colour leaves the side's
        // colour automatic.
        const struct { BordeCelda lado; tPoner poner; tColor color; } lados[] = {
            {BordeIzquierdo, format_set_left, format_set_left_color},
            {BordeSuperior, format_set_top, format_set_top_color},
            {BordeDerecho, format_set_right, format_set_right_color},
            {BordeInferior, format_set_bottom, format_set_bottom_color}};
        for (const auto &l : lados) {
            if (!(e.bordes & l.lado))
                continue;
            const tLineaBorde &linea = e.Linea_Borde(l.lado);
            l.poner(f, LineasBorde[int(linea.estilo)]);
            if (linea.color >= 0)
                l.color(f, colorXlsx(linea.color));
        }
    }

    // Writes one sheet: its column widths and row heights, its merges, its cells in key order, its
    // frozen panes, its print area and its visibility. Errors are thrown as QString to
    // Guardar_Xlsx.
    void Hoja(const tHojaCalculo &h)
    {
        // libxlsxwriter gives null for a name it refuses, such as a duplicate or over-long one,
        // and the whole save then fails.
        lxw_worksheet *ws = workbook_add_worksheet(m_libro, h.nombre.toUtf8().constData());
        if (!ws)
            throw QStringLiteral("The sheet name \"%1\" cannot be written.").arg(h.nombre);
        dimensiones(ws, h);
        // Merges go in before the cells. A merge writes an empty string into its first cell with
        // that cell's format, and the later celda call then puts the real value there.
        for (const tRango &r : h.combinadas) {
            const tCelda *c = h.Celda(r.fila1, r.columna1);
            worksheet_merge_range(ws, r.fila1, r.columna1, r.fila2, r.columna2, "", c ? Formato(c->estilo) : nullptr);
        }
        for (qint64 k : h.Claves_Ordenadas())
            celda(ws, tHojaCalculo::Fila_De_Clave(k), tHojaCalculo::Columna_De_Clave(k), h.Celdas()[k]);
        if (h.filasFijas > 0 || h.columnasFijas > 0)
            worksheet_freeze_panes(ws, h.filasFijas, h.columnasFijas);
        if (h.areaImpresion) {
            const tRango &a = *h.areaImpresion;
            worksheet_print_area(ws, a.fila1, a.columna1, a.fila2, a.columna2);
        }
        if (h.oculta)
            worksheet_hide(ws);
        else if (!m_hayVisible) {
            // The file opens on the first visible sheet: a hidden sheet can never be the shown one.
            m_hayVisible = true;
            worksheet_activate(ws);
            worksheet_set_first_sheet(ws);
        }
    }

private:
    // Each column that is hidden or has a width gets exactly one call. A hidden column without a
    // width gets LXW_DEF_COL_WIDTH, and rows are handled the same way with LXW_DEF_ROW_HEIGHT.
    void dimensiones(lxw_worksheet *ws, const tHojaCalculo &h)
    {
        QSet<int> columnas(h.columnasOcultas);
        for (auto it = h.anchosColumna.cbegin(); it != h.anchosColumna.cend(); ++it)
            columnas.insert(it.key());
        for (int c : columnas) {
            lxw_row_col_options o{};
            o.hidden = h.columnasOcultas.contains(c);
            worksheet_set_column_opt(ws, c, c, h.anchosColumna.value(c, LXW_DEF_COL_WIDTH), nullptr, &o);
        }
        QSet<int> filas(h.filasOcultas);
        for (auto it = h.altosFila.cbegin(); it != h.altosFila.cend(); ++it)
            filas.insert(it.key());
        for (int f : filas) {
            lxw_row_col_options o{};
            o.hidden = h.filasOcultas.contains(f);
            worksheet_set_row_opt(ws, f, h.altosFila.value(f, LXW_DEF_ROW_HEIGHT), nullptr, &o);
        }
    }

    // Every stored cell gets written, even an empty one, so a styled blank cell keeps its format.
    void celda(lxw_worksheet *ws, int fila, int col, const tCelda &c)
    {
        lxw_format *f = Formato(c.estilo);
        const tValor &v = c.valor;
        if (c.esFormula()) {
            // Formulas are stored without the leading "=", and the writer needs one.
            const QByteArray formula = ('=' + c.formula).toUtf8();
            // The writer stores only number and text results: logical and error results go as
            // their texts, which the reader turns back (see resultadoFormula).
            if (v.tipo == tValor::Tipo::Numero)
                worksheet_write_formula_num(ws, fila, col, formula.constData(), f, v.numero);
            else
                worksheet_write_formula_str(ws, fila, col, formula.constData(), f, Texto_Valor(v).toUtf8().constData());
            return;
        }
        switch (v.tipo) {
        case tValor::Tipo::Numero:
            worksheet_write_number(ws, fila, col, v.numero, f);
            break;
        case tValor::Tipo::Texto:
            worksheet_write_string(ws, fila, col, v.texto.toUtf8().constData(), f);
            break;
        case tValor::Tipo::Logico:
            // Logical values are held in numero, and any non-zero value counts as true.
            worksheet_write_boolean(ws, fila, col, v.numero != 0, f);
            break;
        case tValor::Tipo::Error:
            // An error value goes out as a formula whose text and cached result are both the error
            // text. On reading, resultadoFormula turns that text back into an error.
            worksheet_write_formula_str(ws, fila, col, ('=' + v.texto).toUtf8().constData(), f, v.texto.toUtf8().constData());
            break;
        case tValor::Tipo::Vacio:
            worksheet_write_blank(ws, fila, col, f);
            break;
        }
    }

    // The workbook belongs to Guardar_Xlsx, which closes it. The writer only adds sheets and
    // formats to it.
    lxw_workbook *m_libro;
    QHash<QString, lxw_format *> m_formatos;
    // Set once the first visible sheet has been activated, so later sheets do not take over.
    bool m_hayVisible = false;
};

} // namespace

// Returns false with a message in error (when error is given) if the workbook cannot be set up, a
// sheet fails, or the final write fails.
bool Guardar_Xlsx(const tLibroCalculo &libro, const QString &fichero, QString *error)
{
    // QFile::encodeName gives the path in the local file system's encoding.
    lxw_workbook *wb = workbook_new(QFile::encodeName(fichero).constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("The file \"%1\" cannot be created.").arg(fichero);
        return false;
    }
    try {
        tEscritorXlsx escritor(wb);
        for (int i = 0; i < libro.Num_Hojas(); ++i)
            escritor.Hoja(libro.Hoja(i));
    } catch (const QString &e) {
        // Closing still frees the workbook. The partial file it leaves behind is removed, so a
        // failed save leaves no file at the path.
        workbook_close(wb);
        QFile::remove(fichero);
        if (error)
            *error = e;
        return false;
    }
    // workbook_close is the call that actually writes the file, so an unwritable path or a full
    // disk shows up in its return code.
    const lxw_error r = workbook_close(wb);
    if (r != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("The file \"%1\" could not be written: %2").arg(fichero, QString::fromUtf8(lxw_strerror(r)));
        return false;
    }
    return true;
}

// Saves into a fresh temporary folder and returns the file's bytes. QTemporaryDir deletes the
// folder when it goes out of scope, so the file must be read before returning. Any failure gives
// an empty array.
QByteArray Bytes_Xlsx(const tLibroCalculo &libro, QString *error)
{
    QTemporaryDir carpeta;
    if (!carpeta.isValid()) {
        if (error)
            *error = QStringLiteral("No temporary folder is available.");
        return {};
    }
    const QString fichero = carpeta.filePath(QStringLiteral("libro.xlsx"));
    if (!Guardar_Xlsx(libro, fichero, error))
        return {};
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    return f.readAll();
}

// ---------------------------------------------------------------------------------------------
// Reading .xlsx

namespace {

// Cap on one part's unpacked size, 512 MiB. It is checked before the buffer is allocated.
constexpr qint64 MaxEntradaZip = 512ll * 1024 * 1024;

// A read-only view of a zip archive held in memory. Existe and Leer need an open archive, so
// callers must check Abierto first.
class tZip
{
public:
    // m_bytes is set before this body runs. The buffer source reads that data in place (freep is
    // 0), so m_bytes must stay alive as long as m_zip.
    explicit tZip(const QByteArray &bytes) : m_bytes(bytes)
    {
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t *fuente = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &e);
        if (fuente) {
            // On success the opened archive owns the source. On failure the source is freed here,
            // and m_zip stays null.
            m_zip = zip_open_from_source(fuente, ZIP_RDONLY | ZIP_CHECKCONS, &e);
            if (!m_zip)
                zip_source_free(fuente);
        }
        zip_error_fini(&e);
    }
    // zip_discard closes the archive without writing anything back.
    ~tZip()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    bool Abierto() const { return m_zip != nullptr; }
    bool Existe(const QString &nombre) const { return zip_name_locate(m_zip, nombre.toUtf8().constData(), 0) >= 0; }

    // Returns one part's full contents, or throws a QString if the part is missing, has no known
    // size, is larger than MaxEntradaZip, or yields fewer bytes than its stated size.
    QByteArray Leer(const QString &nombre) const
    {
        const QByteArray n = nombre.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            throw QStringLiteral("The part \"%1\" is missing.").arg(nombre);
        if (qint64(st.size) > MaxEntradaZip)
            throw QStringLiteral("The part \"%1\" is too large.").arg(nombre);
        zip_file_t *f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            throw QStringLiteral("The part \"%1\" cannot be opened.").arg(nombre);
        QByteArray datos(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t leidos = zip_fread(f, datos.data(), st.size);
        zip_fclose(f);
        // A short read means a truncated or corrupt entry. The handle is already closed by this
        // point, so throwing leaks nothing.
        if (leidos != zip_int64_t(st.size))
            throw QStringLiteral("The part \"%1\" is damaged.").arg(nombre);
        return datos;
    }

private:
    QByteArray m_bytes;
    zip_t *m_zip = nullptr;
};

// QXmlStreamReader stops at its first error and then reports atEnd, so the reading loops end
// quietly. This check after each loop is what turns bad XML into a failure.
void comprobarXml(const QXmlStreamReader &x, const QString &parte)
{
    if (x.hasError())
        throw QStringLiteral("The part \"%1\" holds bad XML (line %2: %3).")
            .arg(parte).arg(x.lineNumber()).arg(x.errorString());
}

// "FFRRGGBB" or "RRGGBB" -> 0xRRGGBB, -1 when there is none.
qint64 leerColor(const QXmlStreamAttributes &a)
{
    // Only the rgb attribute is read. Theme and indexed colours give -1.
    const QString rgb = a.value(QLatin1String("rgb")).toString();
    if (rgb.size() < 6)
        return -1;
    bool ok = false;
    // The last six digits drop any alpha byte: "FF336699" becomes "336699", which is 0x336699.
    const qint64 v = rgb.right(6).toLongLong(&ok, 16);
    return ok ? v : -1;
}

// Maps the file format's built-in number format ids to their codes. An id not listed, 0 among
// them, gives an empty string.
QString formatoIncorporado(int id)
{
    static const QHash<int, QString> formatos = {
        {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"}, {11, "0.00E+00"},
        {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"}, {17, "mmm-yy"}, {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"}, {22, "m/d/yy h:mm"}, {37, "#,##0 ;(#,##0)"},
        {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"},
        {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"}, {49, "@"}};
    return formatos.value(id);
}

// One <font> entry of styles.xml. A size of 0 and a colour of -1 mean the entry did not give them.
struct tFuenteXlsx
{
    QString nombre;
    double tamano = 0;
    bool negrita = false, cursiva = false, subrayado = false, tachado = false;
    qint64 color = -1;
};

// Fills a tLibroCalculo from an open tZip. The zip must outlive the reader, and Leer may throw a
// QString, leaving the book half filled.
class tLectorXlsx
{
public:
    tLectorXlsx(const tZip &zip, tLibroCalculo &libro) : m_zip(zip), m_libro(libro) {}

    // The workbook part is parsed in full before the book is emptied, so a file whose workbook
    // part fails keeps the book untouched until fallo empties it.
    void Leer()
    {
        const QString libro = parteLibro();
        m_carpeta = libro.left(libro.lastIndexOf('/') + 1);
        // Maps relationship ids to part paths. A sheet whose id is not found gets an empty path,
        // and Leer then throws for that part.
        const QHash<QString, QString> destinos = relaciones(libro);
        if (m_zip.Existe(m_carpeta + QStringLiteral("sharedStrings.xml")))
            cadenas(m_carpeta + QStringLiteral("sharedStrings.xml"));
        if (m_zip.Existe(m_carpeta + QStringLiteral("styles.xml")))
            estilos(m_carpeta + QStringLiteral("styles.xml"));
        struct tHojaXlsx { QString nombre, parte; bool oculta; };
        QList<tHojaXlsx> hojas;
        QList<std::pair<int, QString>> areas;
        QXmlStreamReader x(m_zip.Leer(libro));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("sheet")) {
                const auto a = x.attributes();
                QString id;
                // The attribute's qualified name is "r:id". name() gives only the local name,
                // which is why the match is made on "id".
                for (const auto &at : a)
                    if (at.name() == QLatin1String("id"))
                        id = at.value().toString();
                // A sheet counts as hidden only when it has a state attribute that is not
                // "visible", so both "hidden" and "veryHidden" hide it.
                hojas.append({a.value(QLatin1String("name")).toString(), destinos.value(id),
                              a.value(QLatin1String("state")) != QLatin1String("visible") && a.hasAttribute(QLatin1String("state"))});
            } else if (x.name() == QLatin1String("definedName")
                       && x.attributes().value(QLatin1String("name")) == QLatin1String("_xlnm.Print_Area")) {
                // localSheetId is the sheet's position in this list. The element's text, such as
                // "Sheet1!$A$1:$D$20", is kept for after the sheets exist.
                const int hoja = x.attributes().value(QLatin1String("localSheetId")).toInt();
                areas.append({hoja, x.readElementText()});
            }
        }
        comprobarXml(x, libro);
        if (hojas.isEmpty())
            throw QStringLiteral("The workbook has no sheets.");
        m_libro.Vaciar();
        // The first sheet reuses index 0 through Renombrar_Hoja, and the others are appended, so
        // sheet i of the file becomes sheet i of the book.
        for (int i = 0; i < hojas.size(); ++i) {
            if (i > 0)
                m_libro.Anadir_Hoja(hojas[i].nombre);
            else
                m_libro.Renombrar_Hoja(0, hojas[i].nombre);
            tHojaCalculo &h = m_libro.Hoja(i);
            h.oculta = hojas[i].oculta;
            hoja(hojas[i].parte, h);
        }
        for (const auto &[indice, texto] : areas) {
            if (indice < 0 || indice >= m_libro.Num_Hojas())
                continue;
            // Strips the sheet name up to the last "!" and keeps the text before any comma:
            // "Sheet1!$A$1:$D$20" gives "$A$1:$D$20". A reference Leer_Referencia rejects sets no
            // area.
            const QString ref = texto.mid(texto.lastIndexOf('!') + 1).section(',', 0, 0);
            if (auto r = Leer_Referencia(ref))
                m_libro.Hoja(indice).areaImpresion = *r;
        }
    }

    // Set when a formula cell has no cached result. Leer_Xlsx then recalculates the book.
    bool faltanResultados = false;

private:
    // Finds the main workbook part from the package's relationships, taking the Target of the
    // officeDocument relationship without its leading "/". It falls back to "xl/workbook.xml" when
    // there is no "_rels/.rels" or no such relationship.
    QString parteLibro() const
    {
        if (m_zip.Existe(QStringLiteral("_rels/.rels"))) {
            QXmlStreamReader x(m_zip.Leer(QStringLiteral("_rels/.rels")));
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("Relationship")
                    && x.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
                    return x.attributes().value(QLatin1String("Target")).toString().remove(0, x.attributes().value(QLatin1String("Target")).startsWith('/') ? 1 : 0);
            }
        }
        return QStringLiteral("xl/workbook.xml");
    }

    // Relationships live beside the part: "xl/workbook.xml" is read from
    // "xl/_rels/workbook.xml.rels". A missing relationships file throws through Leer.
    QHash<QString, QString> relaciones(const QString &parte) const
    {
        QHash<QString, QString> r;
        const QString carpeta = parte.left(parte.lastIndexOf('/') + 1);
        const QString fichero = carpeta + QStringLiteral("_rels/") + parte.mid(parte.lastIndexOf('/') + 1) + QStringLiteral(".rels");
        QXmlStreamReader x(m_zip.Leer(fichero));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                QString destino = x.attributes().value(QLatin1String("Target")).toString();
                // An absolute target is taken from the package root. Any other target is relative
                // to the part's folder: "worksheets/sheet1.xml" becomes
                // "xl/worksheets/sheet1.xml".
                destino = destino.startsWith('/') ? destino.mid(1) : carpeta + destino;
                r.insert(x.attributes().value(QLatin1String("Id")).toString(), destino);
            }
        }
        comprobarXml(x, fichero);
        return r;
    }

    // Appends one string per <si>, in file order, so a cell's "s" value indexes m_cadenas
    // directly. The <t> text of plain and rich runs is joined, and text inside phonetic <rPh>
    // elements is left out.
    void cadenas(const QString &parte)
    {
        QXmlStreamReader x(m_zip.Leer(parte));
        QString actual;
        int profundidadFonetica = 0;
        while (!x.atEnd()) {
            x.readNext();
            // readElementText consumes the <t> element's end tag, so only the ends of <si> and
            // <rPh> reach the end-element branch.
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("si"))
                    actual.clear();
                else if (x.name() == QLatin1String("rPh"))
                    ++profundidadFonetica;
                else if (x.name() == QLatin1String("t") && profundidadFonetica == 0)
                    actual += x.readElementText();
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("si"))
                    m_cadenas.append(actual);
                else if (x.name() == QLatin1String("rPh"))
                    --profundidadFonetica;
            }
        }
        comprobarXml(x, parte);
    }

    // Builds m_estilos from the <xf> entries of cellXfs, in file order, so a cell's "s" attribute
    // indexes it. Number formats, fonts, fills and borders are gathered first as lists, and each
    // xf picks from them by id.
    void estilos(const QString &parte)
    {
        QXmlStreamReader x(m_zip.Leer(parte));
        QHash<int, QString> formatos;
        QList<tFuenteXlsx> fuentes;
        QList<qint64> rellenos;
        QList<tEstiloCelda> bordes; // the file's borders, each as a style with only its sides
        int ladoActual = 0;
        QString seccion;
        while (!x.atEnd()) {
            x.readNext();
            // Closing a section stops its child elements from being read as part of it. <xf>
            // entries under cellStyleXfs are skipped because only the cellXfs section adds to
            // m_estilos.
            if (x.isEndElement() && (x.name() == QLatin1String("cellXfs") || x.name() == QLatin1String("fonts")
                                     || x.name() == QLatin1String("fills") || x.name() == QLatin1String("borders")))
                seccion.clear();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == QLatin1String("cellXfs") || n == QLatin1String("fonts") || n == QLatin1String("fills")
                || n == QLatin1String("borders") || n == QLatin1String("cellStyleXfs"))
                seccion = n.toString();
            else if (n == QLatin1String("numFmt"))
                formatos.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (seccion == QLatin1String("fonts"))
                fuente(n, a, fuentes);
            else if (seccion == QLatin1String("fills") && n == QLatin1String("fill"))
                rellenos.append(-1);
            else if (seccion == QLatin1String("fills") && n == QLatin1String("fgColor") && !rellenos.isEmpty())
                rellenos.last() = leerColor(a);
            else if (seccion == QLatin1String("borders") && n == QLatin1String("border")) {
                // Each <border> starts an empty style, so border ids match list positions even
                // when a border has no sides.
                bordes.append(tEstiloCelda());
                ladoActual = 0;
            } else if (seccion == QLatin1String("borders") && !bordes.isEmpty() && n == QLatin1String("color")) {
                // A colour counts only under a side that has a line. ladoActual is 0 under a side
                // with no style and under diagonal borders.
                if (ladoActual)
                    bordes.last().Linea_Borde(ladoActual).color = leerColor(a);
            } else if (seccion == QLatin1String("borders") && !bordes.isEmpty()) {
                // Any other element inside a border, such as diagonal, sets ladoActual to 0, so a
                // colour under it is ignored.
                ladoActual = n == QLatin1String("left") ? BordeIzquierdo : n == QLatin1String("right") ? BordeDerecho
                           : n == QLatin1String("top") ? BordeSuperior : n == QLatin1String("bottom") ? BordeInferior : 0;
                const QString estilo = a.value(QLatin1String("style")).toString();
                if (!ladoActual || estilo.isEmpty() || estilo == QLatin1String("none"))
                    ladoActual = 0;
                else
                    bordes.last().Poner_Bordes(ladoActual, estiloBordeXlsx(estilo));
            }
            else if (seccion == QLatin1String("cellXfs") && n == QLatin1String("xf")) {
                // Missing attributes read as 0, so a bare <xf> gets font 0, fill 0, border 0 and
                // format 0, which is the default look.
                tEstiloCelda e;
                const int fmt = a.value(QLatin1String("numFmtId")).toInt();
                e.formatoNumero = formatos.contains(fmt) ? formatos.value(fmt) : formatoIncorporado(fmt);
                const int idFuente = a.value(QLatin1String("fontId")).toInt();
                // Font 0 is the book's default and is skipped. Another font drops the name or size
                // it shares with font 0: with font 0 at Calibri 11, a bold Calibri 11 gives an
                // empty font, size 0 and bold only.
                if (idFuente > 0 && idFuente < fuentes.size()) {
                    const tFuenteXlsx &f = fuentes[idFuente];
                    // The file's own default font and size stand for the book's default ones, so
                    // that a cell made only bold keeps the font of the cells around it.
                    e.fuente = f.nombre == fuentes[0].nombre ? QString() : f.nombre;
                    e.tamano = f.tamano == fuentes[0].tamano ? 0 : f.tamano;
                    e.negrita = f.negrita;
                    e.cursiva = f.cursiva;
                    e.subrayado = f.subrayado;
                    e.tachado = f.tachado;
                    e.colorTexto = f.color;
                }
                const int idRelleno = a.value(QLatin1String("fillId")).toInt();
                // Fills 0 and 1 are never taken, so their patterns never become a background
                // colour.
                if (idRelleno >= 2 && idRelleno < rellenos.size())
                    e.colorFondo = rellenos[idRelleno];
                const int idBorde = a.value(QLatin1String("borderId")).toInt();
                if (idBorde >= 0 && idBorde < bordes.size()) {
                    e.bordes = bordes[idBorde].bordes;
                    e.lineasBorde = bordes[idBorde].lineasBorde;
                }
                m_estilos.append(e);
            } else if (seccion == QLatin1String("cellXfs") && n == QLatin1String("protection") && !m_estilos.isEmpty()) {
                tEstiloCelda &e = m_estilos.last();
                // A missing locked attribute keeps the style's default locking. A missing hidden
                // attribute reads as not hidden.
                if (a.hasAttribute(QLatin1String("locked")))
                    e.bloqueada = esVerdad(a.value(QLatin1String("locked")));
                e.formulaOculta = esVerdad(a.value(QLatin1String("hidden")));
            } else if (seccion == QLatin1String("cellXfs") && n == QLatin1String("alignment") && !m_estilos.isEmpty()) {
                const auto h = a.value(QLatin1String("horizontal"));
                const auto v = a.value(QLatin1String("vertical"));
                tEstiloCelda &e = m_estilos.last();
                e.ajustarTexto = esVerdad(a.value(QLatin1String("wrapText")));
                // Values with no match here, such as "justify", fall back to General or Inferior.
                e.alineacionH = h == QLatin1String("left") ? AlineacionH::Izquierda : h == QLatin1String("center") ? AlineacionH::Centro
                              : h == QLatin1String("right") ? AlineacionH::Derecha : AlineacionH::General;
                e.alineacionV = v == QLatin1String("center") ? AlineacionV::Centro : v == QLatin1String("top") ? AlineacionV::Superior
                              : AlineacionV::Inferior;
            }
        }
        comprobarXml(x, parte);
    }

    // Only "1" and "true" count as true, so a missing attribute is false.
    static bool esVerdad(QStringView v) { return v == QLatin1String("1") || v == QLatin1String("true"); }

    // "medium", "mediumDashed" ...: the nearest style we draw.
    static EstiloBorde estiloBordeXlsx(const QString &estilo)
    {
        // Exact names come back by their position in NombresLineaBorde.
        for (int i = 0; i < 6; ++i)
            if (estilo == QLatin1String(NombresLineaBorde[i]))
                return EstiloBorde(i);
        // Any dashed name maps by its weight: "mediumDashDotDot" gives Medio, and "dashDot" or
        // "slantDashDot" give Discontinuo.
        if (estilo.contains(QLatin1String("Dash")) || estilo.contains(QLatin1String("dash")))
            return estilo.startsWith(QLatin1String("medium")) ? EstiloBorde::Medio : EstiloBorde::Discontinuo;
        // "hair" is drawn dotted. Any other unknown name gets a thin line.
        return estilo == QLatin1String("hair") ? EstiloBorde::Punteado : EstiloBorde::Fino;
    }

    // Each <font> opens a new entry. Child elements fill the last entry, and any that appear
    // before the first <font> are ignored.
    static void fuente(QStringView n, const QXmlStreamAttributes &a, QList<tFuenteXlsx> &fuentes)
    {
        if (n == QLatin1String("font")) {
            fuentes.append(tFuenteXlsx());
            return;
        }
        if (fuentes.isEmpty())
            return;
        tFuenteXlsx &f = fuentes.last();
        // A child with no val, such as <b/>, is on. Only "0" and "false" turn it off.
        const bool activo = a.value(QLatin1String("val")) != QLatin1String("0") && a.value(QLatin1String("val")) != QLatin1String("false");
        if (n == QLatin1String("b")) f.negrita = activo;
        else if (n == QLatin1String("i")) f.cursiva = activo;
        else if (n == QLatin1String("u")) f.subrayado = a.value(QLatin1String("val")) != QLatin1String("none");
        else if (n == QLatin1String("strike")) f.tachado = activo;
        else if (n == QLatin1String("sz")) f.tamano = a.value(QLatin1String("val")).toDouble();
        else if (n == QLatin1String("color")) f.color = leerColor(a);
        else if (n == QLatin1String("name")) f.nombre = a.value(QLatin1String("val")).toString();
    }

    // The master of a shared formula: its text and the cell it sits in.
    struct tFormulaCompartida { QString texto; int fila, columna; };

    // Reads one sheet's rows, cells, column settings, frozen panes and merges into h. A row number
    // or cell reference outside the sheet's limits throws. Shared formula masters are kept per
    // sheet, since their ids are local to the sheet.
    void hoja(const QString &parte, tHojaCalculo &h)
    {
        QXmlStreamReader x(m_zip.Leer(parte));
        int fila = -1, columna = -1;
        QHash<QString, tFormulaCompartida> compartidas;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == QLatin1String("row")) {
                // Row numbers in the file start at 1. A row without r follows the previous one,
                // and the first such row becomes row 0.
                fila = a.hasAttribute(QLatin1String("r")) ? a.value(QLatin1String("r")).toInt() - 1 : fila + 1;
                columna = -1;
                if (fila < 0 || fila >= MaxFilasHoja)
                    throw QStringLiteral("A row number of \"%1\" is out of range.").arg(parte);
                if (a.value(QLatin1String("customHeight")) == QLatin1String("1") || a.value(QLatin1String("customHeight")) == QLatin1String("true"))
                    h.altosFila.insert(fila, a.value(QLatin1String("ht")).toDouble());
                if (a.value(QLatin1String("hidden")) == QLatin1String("1") || a.value(QLatin1String("hidden")) == QLatin1String("true"))
                    h.filasOcultas.insert(fila);
            } else if (n == QLatin1String("c")) {
                // A cell without r takes the next column. A cell that comes before any row or
                // reference leaves fila at -1 and throws below.
                if (a.hasAttribute(QLatin1String("r"))) {
                    auto r = Leer_Referencia(a.value(QLatin1String("r")).toString());
                    if (!r)
                        throw QStringLiteral("A cell reference of \"%1\" is not valid.").arg(parte);
                    fila = r->fila1;
                    columna = r->columna1;
                } else {
                    ++columna;
                }
                if (fila < 0 || columna < 0 || columna >= MaxColumnasHoja)
                    throw QStringLiteral("A cell of \"%1\" lies outside its rows.").arg(parte);
                celda(x, fila, columna, h, compartidas);
            } else if (n == QLatin1String("col")) {
                columnasXml(a, h);
            } else if (n == QLatin1String("pane") && a.value(QLatin1String("state")).startsWith(QLatin1String("frozen"))) {
                // The split counts are read as numbers and cut to whole rows and columns.
                h.columnasFijas = int(a.value(QLatin1String("xSplit")).toDouble());
                h.filasFijas = int(a.value(QLatin1String("ySplit")).toDouble());
            } else if (n == QLatin1String("mergeCell")) {
                // A merge that covers one cell only is dropped.
                if (auto r = Leer_Referencia(a.value(QLatin1String("ref")).toString()); r && !r->esCelda())
                    h.combinadas.append(*r);
            }
        }
        comprobarXml(x, parte);
    }

    // Applies one <col> range, which is 1-based and inclusive in the file, to widths and hidden
    // columns. A hidden column with no custom width is only marked hidden.
    static void columnasXml(const QXmlStreamAttributes &a, tHojaCalculo &h)
    {
        // A missing min reads as 0 and gives -1, and the check below then skips the range.
        const int desde = a.value(QLatin1String("min")).toInt() - 1;
        const int hasta = std::min(a.value(QLatin1String("max")).toInt() - 1, MaxColumnasHoja - 1);
        const bool ancho = a.hasAttribute(QLatin1String("width"))
                        && (a.value(QLatin1String("customWidth")) == QLatin1String("1") || a.value(QLatin1String("customWidth")) == QLatin1String("true"));
        const bool oculta = a.value(QLatin1String("hidden")) == QLatin1String("1") || a.value(QLatin1String("hidden")) == QLatin1String("true");
        // A trailing <col> that covers every remaining column carries no real widths.
        if (desde < 0 || hasta - desde > 1024)
            return;
        // Stored widths carry the cell padding (5 pixels of a 7-pixel character).
        const double caracteres = std::round((a.value(QLatin1String("width")).toDouble() * 7 - 5) / 7 * 100) / 100;
        // For example, a stored width of 9.140625 gives (63.984375 - 5) / 7 = 8.4263, which rounds
        // to 8.43 characters. A width that works out to zero or less is not stored.
        for (int c = desde; c <= hasta; ++c) {
            if (ancho && caracteres > 0)
                h.anchosColumna.insert(c, caracteres);
            if (oculta)
                h.columnasOcultas.insert(c);
        }
    }

    // Reads the children of one <c> up to its end tag and stores the cell. A cell with no value,
    // no formula and style 0 adds nothing to the sheet.
    void celda(QXmlStreamReader &x, int fila, int columna, tHojaCalculo &h, QHash<QString, tFormulaCompartida> &compartidas)
    {
        const auto a = x.attributes();
        const QString tipo = a.value(QLatin1String("t")).toString();
        const int estilo = a.value(QLatin1String("s")).toInt();
        QString valor, formula;
        bool hayValor = false, hayFormula = false;
        while (x.readNextStartElement()) {
            if (x.name() == QLatin1String("v")) {
                valor = x.readElementText();
                hayValor = true;
            } else if (x.name() == QLatin1String("f")) {
                const auto fa = x.attributes();
                const QString si = fa.value(QLatin1String("si")).toString();
                // A shared formula's master carries the text and is recorded under its si. Each
                // follower is empty and gets the master's text moved by its own offset: a master
                // in C1 and a follower in C3 give an offset of 2 rows and 0 columns.
                const bool compartida = fa.value(QLatin1String("t")) == QLatin1String("shared");
                formula = x.readElementText();
                hayFormula = true;
                if (compartida && !formula.isEmpty())
                    compartidas.insert(si, {formula, fila, columna});
                else if (compartida && compartidas.contains(si)) {
                    const tFormulaCompartida &m = compartidas[si];
                    formula = Desplazar_Formula(m.texto, fila - m.fila, columna - m.columna);
                }
            } else if (x.name() == QLatin1String("is")) {
                // An inline string joins the <t> of its plain part and of its runs. Other
                // children, such as phonetic text, are skipped whole.
                while (x.readNextStartElement()) {
                    if (x.name() == QLatin1String("t"))
                        valor += x.readElementText();
                    else if (x.name() == QLatin1String("r")) {
                        while (x.readNextStartElement())
                            x.name() == QLatin1String("t") ? void(valor += x.readElementText()) : x.skipCurrentElement();
                    } else
                        x.skipCurrentElement();
                }
                hayValor = true;
            } else {
                x.skipCurrentElement();
            }
        }
        if (!hayValor && !hayFormula && estilo == 0)
            return;
        tCelda &c = h.Celda_Editable(fila, columna);
        // A style index outside m_estilos, or 0, leaves the cell's default style.
        if (estilo > 0 && estilo < m_estilos.size())
            c.estilo = m_estilos[estilo];
        c.formula = hayFormula ? formula : QString();
        if (hayFormula && !hayValor)
            faltanResultados = true;
        if (hayValor)
            c.valor = hayFormula ? resultadoFormula(valorXml(tipo, valor)) : valorXml(tipo, valor);
    }

    // A formula's text result that names a logical or error value is that value.
    static tValor resultadoFormula(const tValor &v)
    {
        // Reverses the writer's choice: "TRUE" becomes Logico(true), and "#N/A" becomes an error.
        // Numbers and other texts come back as they are.
        if (v.tipo != tValor::Tipo::Texto)
            return v;
        if (v.texto == QLatin1String("TRUE") || v.texto == QLatin1String("FALSE"))
            return tValor::Logico(v.texto == QLatin1String("TRUE"));
        for (const QString &e : {ErrorHoja::DivCero, ErrorHoja::Ref, ErrorHoja::Nombre, ErrorHoja::Valor, ErrorHoja::Circular,
                                 QStringLiteral("#N/A"), QStringLiteral("#NUM!"), QStringLiteral("#NULL!")})
            if (v.texto == e)
                return tValor::Error(e);
        return v;
    }

    // Converts a <v> or inline text by the cell's t attribute, throwing on a bad shared string
    // index or a text that is not a number. An absent type, or "n", reads as a number.
    tValor valorXml(const QString &tipo, const QString &texto) const
    {
        if (tipo == QLatin1String("s")) {
            bool ok = false;
            const int i = texto.toInt(&ok);
            if (!ok || i < 0 || i >= m_cadenas.size())
                throw QStringLiteral("A shared string is missing.");
            return tValor::Texto(m_cadenas[i]);
        }
        if (tipo == QLatin1String("str") || tipo == QLatin1String("inlineStr"))
            return tValor::Texto(texto);
        if (tipo == QLatin1String("b"))
            return tValor::Logico(texto.trimmed() == QLatin1String("1") || texto.trimmed() == QLatin1String("true"));
        if (tipo == QLatin1String("e"))
            return tValor::Error(texto);
        // An ISO date becomes a serial number: days from the base day in the code, plus the
        // fraction of the day, so a time of 12:00 adds 0.5. A date Qt cannot parse falls through
        // to the number parse below and usually throws.
        if (tipo == QLatin1String("d")) {
            const QDateTime f = QDateTime::fromString(texto, Qt::ISODate);
            if (f.isValid())
                return tValor::Numero(QDate(1899, 12, 30).daysTo(f.date()) + f.time().msecsSinceStartOfDay() / 86400000.0);
        }
        bool ok = false;
        const double d = texto.toDouble(&ok);
        if (!ok)
            throw QStringLiteral("The number \"%1\" is not valid.").arg(texto);
        return tValor::Numero(d);
    }

    // A reference to the zip passed in, so that zip must outlive the reader.
    const tZip &m_zip;
    tLibroCalculo &m_libro;
    // Folder of the workbook part, such as "xl/", where sharedStrings.xml and styles.xml are
    // looked for.
    QString m_carpeta;
    QStringList m_cadenas;
    QList<tEstiloCelda> m_estilos;
};

// Every failed read goes through here, so the caller gets an empty book, never a half-filled one.
void fallo(tLibroCalculo &libro, QString *error, const QString &mensaje)
{
    libro.Vaciar();
    if (error)
        *error = mensaje;
}

} // namespace

// Takes the whole file as bytes. Returns false with the book emptied when the data is not a
// readable zip or any part fails.
bool Leer_Xlsx(const QByteArray &bytes, tLibroCalculo &libro, QString *error)
{
    tZip zip(bytes);
    if (!zip.Abierto()) {
        fallo(libro, error, QStringLiteral("The data is not an Excel workbook, or it is damaged."));
        return false;
    }
    // Reading runs with calculoAutomatico off. The caller's setting comes back on both the success
    // and the failure path, and on success it is restored before Recalcular runs.
    const bool automatico = libro.calculoAutomatico;
    try {
        libro.calculoAutomatico = false;
        tLectorXlsx lector(zip, libro);
        lector.Leer();
        libro.calculoAutomatico = automatico;
        if (lector.faltanResultados)
            libro.Recalcular();
    } catch (const QString &e) {
        libro.calculoAutomatico = automatico;
        fallo(libro, error, e);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading .xls

namespace {

// Closes the FreeXL handle on every return path of Leer_Xls.
struct tCierreFreexl
{
    const void *h = nullptr;
    ~tCierreFreexl()
    {
        if (h)
            freexl_close(h);
    }
};

tValor valorXls(const FreeXL_CellValue &v, tEstiloCelda &estilo)
{
    // Only the text types carry text_value. Numeric and null cells use the other union members, so
    // text is not read for them.
    const QString texto = v.type == FREEXL_CELL_INT || v.type == FREEXL_CELL_DOUBLE || v.type == FREEXL_CELL_NULL
                            ? QString() : QString::fromUtf8(v.value.text_value);
    switch (v.type) {
    case FREEXL_CELL_INT: return tValor::Numero(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return tValor::Numero(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return tValor::Texto(texto);
    // FreeXL hands dates over as text. They are parsed back into serial numbers from the same base
    // day as the .xlsx reader, and the cell gets a number format so it still shows as a date: a
    // day two days after the base gives 2.
    case FREEXL_CELL_DATE: {
        estilo.formatoNumero = QStringLiteral("yyyy-mm-dd");
        const QDate f = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd"));
        return tValor::Numero(double(QDate(1899, 12, 30).daysTo(f)));
    }
    case FREEXL_CELL_DATETIME: {
        estilo.formatoNumero = QStringLiteral("yyyy-mm-dd hh:mm:ss");
        const QDateTime f = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return tValor::Numero(QDate(1899, 12, 30).daysTo(f.date()) + f.time().msecsSinceStartOfDay() / 86400000.0);
    }
    // A time alone is a fraction of a day, so 12:00:00 gives 0.5.
    case FREEXL_CELL_TIME: {
        estilo.formatoNumero = QStringLiteral("hh:mm:ss");
        return tValor::Numero(QTime::fromString(texto, QStringLiteral("HH:mm:ss")).msecsSinceStartOfDay() / 86400000.0);
    }
    default: return tValor();
    }
}

} // namespace

// Reads every sheet's values into the book. Styles are not read, except for the number formats
// given to dates and times. Cells beyond MaxFilasHoja or MaxColumnasHoja are dropped, not treated
// as an error.
bool Leer_Xls(const QString &fichero, tLibroCalculo &libro, QString *error)
{
    tCierreFreexl h;
    if (freexl_open(QFile::encodeName(fichero).constData(), &h.h) != FREEXL_OK) {
        // The handle is cleared after a failed open, so the destructor does not close a handle
        // that freexl_open did not hand out.
        h.h = nullptr;
        fallo(libro, error, QStringLiteral("The file is not an Excel 97 workbook, or it is damaged."));
        return false;
    }
    unsigned int hojas = 0;
    // calculoAutomatico has not been changed yet at this point, so there is nothing to restore on
    // this path.
    if (freexl_get_info(h.h, FREEXL_BIFF_SHEET_COUNT, &hojas) != FREEXL_OK || hojas == 0) {
        fallo(libro, error, QStringLiteral("The workbook has no sheets."));
        return false;
    }
    const bool automatico = libro.calculoAutomatico;
    libro.calculoAutomatico = false;
    libro.Vaciar();
    for (unsigned short i = 0; i < hojas; ++i) {
        const char *nombre = nullptr;
        freexl_get_worksheet_name(h.h, i, &nombre);
        // The first sheet reuses index 0 through Renombrar_Hoja. Each other sheet is appended, and
        // Anadir_Hoja's return gives its index. A missing name becomes an empty string.
        const int indice = i == 0 ? 0 : libro.Anadir_Hoja(QString::fromUtf8(nombre ? nombre : ""));
        if (i == 0)
            libro.Renombrar_Hoja(0, QString::fromUtf8(nombre ? nombre : ""));
        unsigned int filas = 0;
        unsigned short columnas = 0;
        // FreeXL reads dimensions and cells from the selected sheet only, so each sheet must be
        // selected before it is read.
        if (freexl_select_active_worksheet(h.h, i) != FREEXL_OK
            || freexl_worksheet_dimensions(h.h, &filas, &columnas) != FREEXL_OK) {
            libro.calculoAutomatico = automatico;
            fallo(libro, error, QStringLiteral("A sheet of the workbook cannot be read."));
            return false;
        }
        tHojaCalculo &hoja = libro.Hoja(indice);
        for (unsigned int f = 0; f < filas && f < unsigned(MaxFilasHoja); ++f) {
            for (unsigned short c = 0; c < columnas && c < MaxColumnasHoja; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h.h, f, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                    continue;
                tEstiloCelda estilo;
                const tValor valor = valorXls(v, estilo);
                tCelda &celda = hoja.Celda_Editable(int(f), c);
                celda.valor = valor;
                celda.estilo = estilo;
            }
        }
    }
    libro.calculoAutomatico = automatico;
    return true;
}

// Reads the whole file and picks a reader by its first bytes. Anything else fails with the book
// emptied.
bool Cargar_Libro(const QString &fichero, tLibroCalculo &libro, QString *error)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        fallo(libro, error, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Zip archives, and so .xlsx files, begin with "PK".
    if (bytes.startsWith("PK"))
        return Leer_Xlsx(bytes, libro, error);
    // This fixed eight-byte header marks the kind of file that FreeXL opens. The file is opened
    // again by path, because freexl_open takes a file name.
    if (bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return Leer_Xls(fichero, libro, error);
    fallo(libro, error, QStringLiteral("The file is not an Excel workbook."));
    return false;
}

} // namespace vandolin

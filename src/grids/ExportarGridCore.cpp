/*
 * Implements the four writers behind tExportador and the shared entry point Exportar_Tabla.
 * Crear_Exportador picks the writer for a format. Exportar_Tabla makes it write into a temporary
 * file created in the destination's folder, then renames that file onto the destination. The text
 * and HTML writers build the whole document as one string and write it as UTF-8 through
 * Escribir_Texto_Fichero. The XML writer streams through QXmlStreamWriter and nests records inside
 * open group elements by level. The Excel writer uses libxlsxwriter, whose workbook reaches the
 * disk only when it is closed.
 */
#include "grids/ExportarGridCore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <cstdio>

namespace vandolin {

namespace {

// XML 1.0 forbids most control characters, also as references: they are left out.
QString Texto_Xml(const QString &texto)
{
    QString limpio;
    limpio.reserve(texto.size());
    // Tab, line feed and carriage return are the only characters below 0x20 that are kept:
    // "a\x01b" becomes "ab".
    for (const QChar c : texto)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            limpio += c;
    return limpio;
}

// A field name as an element name: letters, digits, '_', '-' and '.', not starting with a digit.
QString Nombre_Elemento(const QString &campo, int columna)
{
    QString nombre;
    for (const QChar c : campo)
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            nombre += c;
    // A name that is empty, starts with neither a letter nor '_', or starts with "xml" in any case
    // is replaced by its column number from 1. For example, "2nd Name" becomes "2ndName", which
    // starts with a digit, so column 2 gets "Campo3".
    if (nombre.isEmpty() || !(nombre.at(0).isLetter() || nombre.at(0) == QLatin1Char('_'))
        || nombre.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        nombre = QStringLiteral("Campo%1").arg(columna + 1);
    return nombre;
}

// The value as data: ISO dates, numbers with a point, money with its four decimals.
QString Valor_Xml(const QVariant &v, const QString &texto)
{
    // A null value gives an empty string, so an empty cell becomes an empty element.
    if (v.isNull())
        return QString();
    if (v.userType() == qMetaTypeId<tMoneda>())
        return v.value<tMoneda>().Texto();
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int: case QMetaType::LongLong: return QString::number(v.toLongLong());
    // Fifteen significant digits, so 0.1 comes out as "0.1" and not as its long binary expansion.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    // Byte arrays, such as pictures, have no text form and are written empty.
    case QMetaType::QByteArray: return QString();
    // Any other type, unsigned integers included, is written as the grid's shown text.
    default: return texto;
    }
}

// Writes the whole UTF-8 text in one call; a short write counts as a failure, and the file's error
// text is passed back.
bool Escribir_Texto_Fichero(const QString &fichero, const QString &texto, QString &error)
{
    QFile f(fichero);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = f.errorString();
        return false;
    }
    const QByteArray bytes = texto.toUtf8();
    if (f.write(bytes) != bytes.size()) {
        error = f.errorString();
        return false;
    }
    return true;
}

class tExportadorTexto : public tExportador
{
public:
    bool Escribir(const tTablaExportar &tabla, const QString &fichero, QString &error) const override
    {
        QStringList titulos;
        for (const tColumnaExportar &c : tabla.columnas)
            titulos << c.titulo;
        // Builds the file in memory: the caption line first, then one CRLF-ended line per row.
        QString texto = Linea_Texto_Exportar(titulos) + QStringLiteral("\r\n");
        // A group row becomes a one-value line holding its text; records and footers give one
        // value per column.
        for (const tFilaExportar &f : tabla.filas)
            texto += Linea_Texto_Exportar(f.tipo == tTipoFilaExportar::Grupo ? QStringList{f.texto} : f.textos)
                     + QStringLiteral("\r\n");
        return Escribir_Texto_Fichero(fichero, texto, error);
    }
};

class tExportadorHtml : public tExportador
{
public:
    bool Escribir(const tTablaExportar &tabla, const QString &fichero, QString &error) const override
    {
        // Builds one cell. The arguments fill %1, %2 and %3 in order: tag, text, attributes. So
        // ("td", "x", " colspan=\"3\"") gives <td colspan="3">x</td>.
        const auto celda = [](const char *etiqueta, const QString &texto, const QString &atributos = QString()) {
            // Control characters are removed before escaping, since XHTML inherits XML's character
            // rules.
            const QString t = Texto_Xml(texto).toHtmlEscaped();
            // An empty text becomes a non-breaking space, so the cell is never empty.
            return QStringLiteral("<%1%3>%2</%1>")
                .arg(QLatin1String(etiqueta), t.isEmpty() ? QStringLiteral("&#160;") : t, atributos);
        };
        QString html = QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                                      "<meta charset=\"utf-8\"/>\n<title>%1</title>\n</head>\n<body>\n"
                                      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<thead>\n<tr>")
                           .arg(Texto_Xml(tabla.titulo).toHtmlEscaped());
        for (const tColumnaExportar &c : tabla.columnas)
            html += celda("th", c.titulo);
        html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        for (const tFilaExportar &f : tabla.filas) {
            if (f.tipo == tTipoFilaExportar::Grupo) {
                // One cell spans every column, at least one; the indent in em equals the level, so
                // a level-2 group is indented 2em and level 0 not at all.
                html += QStringLiteral("<tr class=\"grupo\">")
                        + celda("td", f.texto,
                                QStringLiteral(" colspan=\"%1\" style=\"font-weight: bold; padding-left: %2em\"")
                                    .arg(qMax(1, int(tabla.columnas.size())))
                                    .arg(f.nivel))
                        + QStringLiteral("</tr>\n");
                continue;
            }
            const bool pie = f.tipo == tTipoFilaExportar::PieGrupo;
            html += pie ? QStringLiteral("<tr class=\"pie\" style=\"font-style: italic\">") : QStringLiteral("<tr>");
            for (const QString &t : f.textos)
                html += celda("td", t);
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
        return Escribir_Texto_Fichero(fichero, html, error);
    }
};

class tExportadorXml : public tExportador
{
public:
    bool Escribir(const tTablaExportar &tabla, const QString &fichero, QString &error) const override
    {
        QFile f(fichero);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = f.errorString();
            return false;
        }
        // Element names are worked out once, so the column list and every row use the same name
        // for a column.
        QStringList nombres;
        for (int c = 0; c < tabla.columnas.size(); ++c)
            nombres << Nombre_Elemento(tabla.columnas[c].campo, c);
        QXmlStreamWriter xml(&f);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("Tabla"));
        xml.writeAttribute(QStringLiteral("Titulo"), Texto_Xml(tabla.titulo));
        xml.writeStartElement(QStringLiteral("Columnas"));
        for (int c = 0; c < tabla.columnas.size(); ++c) {
            xml.writeEmptyElement(QStringLiteral("Columna"));
            xml.writeAttribute(QStringLiteral("Elemento"), nombres[c]);
            xml.writeAttribute(QStringLiteral("Campo"), Texto_Xml(tabla.columnas[c].campo));
            xml.writeAttribute(QStringLiteral("Titulo"), Texto_Xml(tabla.columnas[c].titulo));
        }
        xml.writeEndElement();
        // Counts the Grupo elements still open; cerrarGrupos(n) closes the innermost ones until n
        // are left.
        int gruposAbiertos = 0;
        const auto cerrarGrupos = [&](int quedan) {
            for (; gruposAbiertos > quedan; --gruposAbiertos)
                xml.writeEndElement();
        };
        for (const tFilaExportar &fila : tabla.filas) {
            switch (fila.tipo) {
            case tTipoFilaExportar::Grupo:
                // A group at level n keeps only its n ancestors open. For groups at levels 0, 1,
                // 1: after 0 and 1 two are open, and the second level-1 group first closes its
                // sibling, leaving one.
                cerrarGrupos(fila.nivel);
                xml.writeStartElement(QStringLiteral("Grupo"));
                xml.writeAttribute(QStringLiteral("Nivel"), QString::number(fila.nivel));
                xml.writeAttribute(QStringLiteral("Campo"), Texto_Xml(fila.campo));
                xml.writeAttribute(QStringLiteral("Valor"),
                                   Texto_Xml(Valor_Xml(fila.valores.value(0), fila.textos.value(0))));
                xml.writeAttribute(QStringLiteral("Texto"), Texto_Xml(fila.texto));
                // The group stays open, so the following records and subgroups are written inside
                // it.
                ++gruposAbiertos;
                break;
            case tTipoFilaExportar::PieGrupo:
                // A footer at level n keeps n + 1 groups open, so it sits inside its group after
                // that group's subgroups have been closed.
                cerrarGrupos(fila.nivel + 1);
                xml.writeStartElement(QStringLiteral("PieGrupo"));
                // A footer writes only the columns that have a summary.
                for (int c = 0; c < nombres.size(); ++c)
                    if (!fila.textos.value(c).isEmpty())
                        xml.writeTextElement(nombres[c], Texto_Xml(fila.textos.value(c)));
                xml.writeEndElement();
                break;
            case tTipoFilaExportar::Registro:
                xml.writeStartElement(QStringLiteral("Registro"));
                // Every record writes all columns, empty ones included, so each record has the
                // same child elements.
                for (int c = 0; c < nombres.size(); ++c)
                    xml.writeTextElement(nombres[c], Texto_Xml(Valor_Xml(fila.valores.value(c), fila.textos.value(c))));
                xml.writeEndElement();
                break;
            }
        }
        // Closes the groups still open before the root element and the document are ended.
        cerrarGrupos(0);
        xml.writeEndElement();
        xml.writeEndDocument();
        // The stream writer reports write failures only through hasError, so the file's own error
        // is checked as well.
        if (xml.hasError() || f.error() != QFile::NoError) {
            error = f.errorString();
            return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------

constexpr int kMaxTextoCelda = 32767;   // Excel's limit for the text of a cell

// Sheet names: at most 31 characters, none of []:*?/\ and not empty.
QString Nombre_Hoja(const QString &titulo)
{
    QString nombre;
    // Leaves out the characters Excel forbids in sheet names, the apostrophe, and control
    // characters.
    for (const QChar c : titulo)
        if (!QStringLiteral("[]:*?/\\'").contains(c) && c.unicode() >= 0x20)
            nombre += c;
    // Trims, then cuts to Excel's 31-character limit; an empty result becomes "Sheet1". For
    // example, "Sales: Q1/Q2" becomes "Sales Q1Q2".
    nombre = nombre.trimmed().left(31);
    return nombre.isEmpty() ? QStringLiteral("Sheet1") : nombre;
}

lxw_datetime Fecha_Excel(const QDate &d, const QTime &h)
{
    // With an invalid date the date fields stay zero, which leaves a pure time; the QTime cells
    // rely on this.
    lxw_datetime f{};
    if (d.isValid()) {
        f.year = d.year();
        f.month = d.month();
        f.day = d.day();
    }
    f.hour = h.hour();
    f.min = h.minute();
    // Milliseconds go into the fractional seconds: 12:30:05.250 gives sec = 5.25.
    f.sec = h.second() + h.msec() / 1000.0;
    return f;
}

// Owns the libxlsxwriter workbook. Any early return closes it in the destructor; Cerrar closes it
// explicitly and reports the result.
class tLibroXlsx
{
public:
    // workbook_new takes the path in the system's file-name encoding; the pointer is null when the
    // workbook cannot be created.
    explicit tLibroXlsx(const QString &fichero) : m_libro(workbook_new(QFile::encodeName(fichero).constData())) {}
    ~tLibroXlsx()
    {
        if (m_libro)
            workbook_close(m_libro);
    }
    lxw_workbook *libro() const { return m_libro; }
    lxw_error Cerrar()
    {
        // The pointer is released before closing, so the destructor does not close the workbook a
        // second time.
        lxw_workbook *l = m_libro;
        m_libro = nullptr;
        return workbook_close(l);
    }

private:
    lxw_workbook *m_libro;
};

class tExportadorExcel : public tExportador
{
public:
    bool Escribir(const tTablaExportar &tabla, const QString &fichero, QString &error) const override
    {
        // Row 0 holds the captions, so a table needs one row more than it has records; that is why
        // rows are compared with >= and columns with >.
        if (tabla.filas.size() >= int(LXW_ROW_MAX) || tabla.columnas.size() > int(LXW_COL_MAX)) {
            error = QStringLiteral("The table has more rows or columns than an Excel sheet can hold.");
            return false;
        }
        tLibroXlsx libro(fichero);
        if (!libro.libro()) {
            error = QStringLiteral("The workbook could not be created.");
            return false;
        }
        // One sheet, named after the table's title under Excel's naming rules.
        lxw_worksheet *hoja = workbook_add_worksheet(libro.libro(), Nombre_Hoja(tabla.titulo).toUtf8().constData());
        // Formats belong to this workbook, so each call creates them again. They are kept in
        // mutable members because Escribir is const and the row helpers read them.
        m_negrita = workbook_add_format(libro.libro());
        format_set_bold(m_negrita);
        m_fecha = formato(libro.libro(), "yyyy-mm-dd");
        m_fechaHora = formato(libro.libro(), "yyyy-mm-dd hh:mm:ss");
        m_hora = formato(libro.libro(), "hh:mm:ss");
        m_moneda = formato(libro.libro(), "#,##0.00");
        m_real = formato(libro.libro(), "0.00");
        // Row 0 holds the captions in bold; each column's width depends on its field type.
        for (int c = 0; c < tabla.columnas.size(); ++c) {
            escribirTexto(hoja, 0, c, tabla.columnas[c].titulo, m_negrita);
            worksheet_set_column(hoja, lxw_col_t(c), lxw_col_t(c), anchoColumna(tabla.columnas[c].tipo), nullptr);
        }
        m_grupo = workbook_add_format(libro.libro());
        format_set_bold(m_grupo);
        format_set_bg_color(m_grupo, 0xE8E8EA);
        m_pie = workbook_add_format(libro.libro());
        format_set_italic(m_pie);
        // Data rows start at sheet row 1, just under the captions.
        for (int f = 0; f < tabla.filas.size(); ++f)
            escribirFila(hoja, f + 1, tabla.filas[f], int(tabla.columnas.size()));
        // libxlsxwriter writes the file only when the workbook is closed, so most write errors
        // show up in this result.
        const lxw_error resultado = libro.Cerrar();
        if (resultado != LXW_NO_ERROR) {
            error = QString::fromUtf8(lxw_strerror(resultado));
            return false;
        }
        return true;
    }

private:
    static lxw_format *formato(lxw_workbook *libro, const char *numero)
    {
        lxw_format *f = workbook_add_format(libro);
        format_set_num_format(f, numero);
        return f;
    }
    // Widths are in character units; 19 fits "yyyy-mm-dd hh:mm:ss", which is exactly 19
    // characters.
    static double anchoColumna(tTipoCampo tipo)
    {
        switch (tipo) {
        case tTipoCampo::FechaHora: return 19;
        case tTipoCampo::Fecha: case tTipoCampo::Moneda: case tTipoCampo::Real: return 12;
        case tTipoCampo::Memo: return 40;
        default: return 16;
        }
    }
    static void escribirTexto(lxw_worksheet *hoja, int f, int c, const QString &texto, lxw_format *formato)
    {
        // An empty text writes nothing, leaving the cell blank; longer texts are cut to the cell
        // limit, counted in UTF-16 units.
        if (!texto.isEmpty())
            worksheet_write_string(hoja, lxw_row_t(f), lxw_col_t(c), texto.left(kMaxTextoCelda).toUtf8().constData(),
                                   formato);
    }
    // Dates before 1900 have no Excel serial number: they go as their text.
    void escribirFecha(lxw_worksheet *hoja, int f, int c, const QDate &d, const QTime &h, lxw_format *formato,
                       const QString &texto) const
    {
        // A date before 1900 goes in as its shown text with no format; any other date, or an
        // invalid one, goes in as a date-time.
        if (d.isValid() && d.year() < 1900) {
            escribirTexto(hoja, f, c, texto, nullptr);
            return;
        }
        lxw_datetime fecha = Fecha_Excel(d, h);
        worksheet_write_datetime(hoja, lxw_row_t(f), lxw_col_t(c), &fecha, formato);
    }
    void escribirCelda(lxw_worksheet *hoja, int f, int c, const QVariant &v, const QString &texto) const
    {
        const auto fila = lxw_row_t(f);
        const auto col = lxw_col_t(c);
        // A null value leaves the cell blank.
        if (v.isNull())
            return;
        // Money goes in as a number with a thousands separator and two decimals shown.
        if (v.userType() == qMetaTypeId<tMoneda>()) {
            worksheet_write_number(hoja, fila, col, v.value<tMoneda>().Real(), m_moneda);
            return;
        }
        switch (v.typeId()) {
        // Signed and unsigned integers all go through toLongLong and are written as a double with
        // no format.
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
            worksheet_write_number(hoja, fila, col, double(v.toLongLong()), nullptr);
            return;
        case QMetaType::Double: case QMetaType::Float:
            // Real numbers use the "0.00" format, so 3.14159 is stored in full but shown as 3.14.
            worksheet_write_number(hoja, fila, col, v.toDouble(), m_real);
            return;
        case QMetaType::Bool:
            worksheet_write_boolean(hoja, fila, col, v.toBool(), nullptr);
            return;
        case QMetaType::QDate:
            // A plain date is written as midnight of that day with the date format.
            escribirFecha(hoja, f, c, v.toDate(), QTime(0, 0), m_fecha, texto);
            return;
        case QMetaType::QDateTime:
            escribirFecha(hoja, f, c, v.toDateTime().date(), v.toDateTime().time(), m_fechaHora, texto);
            return;
        case QMetaType::QTime: {
            lxw_datetime hora = Fecha_Excel(QDate(), v.toTime());
            worksheet_write_datetime(hoja, fila, col, &hora, m_hora);
            return;
        }
        case QMetaType::QByteArray:
            return; // pictures and other bytes have no cell value
        default:
            // Other types are written as the grid's shown text, or as the value's own string when
            // that text is empty.
            escribirTexto(hoja, f, c, texto.isEmpty() ? v.toString() : texto, nullptr);
        }
    }

    // A group row is one bold cell across the sheet; the rows under a group sit one outline
    // level deeper, so that the spreadsheet can fold them.
    void escribirFila(lxw_worksheet *hoja, int f, const tFilaExportar &fila, int columnas) const
    {
        // Outline level: a group row uses its own level, a record uses the number of groups above
        // it, and a footer uses its level plus one. With two grouped columns, this gives 0 for a
        // top group, 1 for its subgroup, 2 for the records and 2 for the subgroup's footer.
        const int nivel = fila.tipo == tTipoFilaExportar::Registro ? fila.nivel : fila.nivel + 1;
        // Ungrouped records at level 0 keep the sheet's default row, so a flat table sets no row
        // options.
        if (fila.tipo != tTipoFilaExportar::Registro || nivel > 0) {
            lxw_row_col_options opciones{};
            // The level is capped at 7, the deepest outline level a sheet has.
            opciones.level = uint8_t(qBound(0, fila.tipo == tTipoFilaExportar::Grupo ? fila.nivel : nivel, 7));
            worksheet_set_row_opt(hoja, lxw_row_t(f), LXW_DEF_ROW_HEIGHT, nullptr, &opciones);
        }
        switch (fila.tipo) {
        case tTipoFilaExportar::Grupo:
            // With more than one column, the group text is written into a merged range across the
            // whole row; with one column, it goes into a single cell.
            if (columnas > 1)
                worksheet_merge_range(hoja, lxw_row_t(f), 0, lxw_row_t(f), lxw_col_t(columnas - 1),
                                      fila.texto.left(kMaxTextoCelda).toUtf8().constData(), m_grupo);
            else
                escribirTexto(hoja, f, 0, fila.texto, m_grupo);
            return;
        case tTipoFilaExportar::PieGrupo:
            // Footer texts are written in italics; blank summaries leave their cells empty.
            for (int c = 0; c < columnas; ++c)
                escribirTexto(hoja, f, c, fila.textos.value(c), m_pie);
            return;
        case tTipoFilaExportar::Registro:
            for (int c = 0; c < columnas; ++c)
                escribirCelda(hoja, f, c, fila.valores.value(c), fila.textos.value(c));
            return;
        }
    }

    // Set afresh by each Escribir call, and valid only while its workbook is open.
    mutable lxw_format *m_negrita = nullptr, *m_fecha = nullptr, *m_fechaHora = nullptr, *m_hora = nullptr,
                       *m_moneda = nullptr, *m_real = nullptr, *m_grupo = nullptr, *m_pie = nullptr;
};

} // namespace

QString Linea_Texto_Exportar(const QStringList &textos)
{
    QStringList partes;
    // Each text is taken by value, so the quote doubling changes a copy and never the caller's
    // list.
    for (QString t : textos)
        partes << QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return partes.join(QLatin1Char(';'));
}

std::unique_ptr<tExportador> Crear_Exportador(tFormatoExportar formato)
{
    switch (formato) {
    case tFormatoExportar::Texto: return std::make_unique<tExportadorTexto>();
    case tFormatoExportar::Html: return std::make_unique<tExportadorHtml>();
    case tFormatoExportar::Xml: return std::make_unique<tExportadorXml>();
    case tFormatoExportar::Excel: return std::make_unique<tExportadorExcel>();
    }
    // A value outside the enum, such as a number cast from an unknown menu tag, gives no writer;
    // Exportar_Tabla reports it as an unknown format.
    return nullptr;
}

QString Filtro_Exportar(tFormatoExportar formato)
{
    switch (formato) {
    case tFormatoExportar::Texto: return QStringLiteral("Text files (*.txt)");
    case tFormatoExportar::Html: return QStringLiteral("Html files (*.htm *.html)");
    case tFormatoExportar::Xml: return QStringLiteral("XML files (*.xml)");
    case tFormatoExportar::Excel: return QStringLiteral("Excel files (*.xlsx)");
    }
    // An unknown format gets a filter that matches every file.
    return QStringLiteral("All files (*)");
}

QString Extension_Exportar(tFormatoExportar formato)
{
    switch (formato) {
    case tFormatoExportar::Texto: return QStringLiteral(".txt");
    case tFormatoExportar::Html: return QStringLiteral(".html");
    case tFormatoExportar::Xml: return QStringLiteral(".xml");
    case tFormatoExportar::Excel: return QStringLiteral(".xlsx");
    }
    return QString();
}

bool Exportar_Tabla(tFormatoExportar formato, const tTablaExportar &tabla, const QString &fichero, QString &error)
{
    const std::unique_ptr<tExportador> exportador = Crear_Exportador(formato);
    if (!exportador) {
        error = QStringLiteral("Unknown export format.");
        return false;
    }
    const QFileInfo destino(fichero);
    // The temporary file is created in the destination's folder, named after it with a random
    // suffix. This keeps the final rename within one file system.
    QTemporaryFile temporal(destino.absoluteDir().filePath(destino.fileName() + QStringLiteral(".XXXXXX")));
    if (!temporal.open()) {
        error = QStringLiteral("The file \"%1\" cannot be written: %2").arg(fichero, temporal.errorString());
        return false;
    }
    // Only the name is needed: the writer opens the path again itself, and until the rename the
    // temporary file is deleted automatically on every failure path.
    temporal.close();
    // The writer's own message is wrapped in a message that names the destination file.
    if (!exportador->Escribir(tabla, temporal.fileName(), error)) {
        error = QStringLiteral("The file \"%1\" cannot be written: %2").arg(fichero, error);
        return false;
    }
    // The new file takes the old one's place in one step where the system allows it.
    const QByteArray de = QFile::encodeName(temporal.fileName()), a = QFile::encodeName(fichero);
    // When the direct rename fails, the old file is removed and the rename tried once more. Only
    // then is the replacement no longer done in one step.
    if (std::rename(de.constData(), a.constData()) != 0
        && !(QFile::remove(fichero) && std::rename(de.constData(), a.constData()) == 0)) {
        error = QStringLiteral("The file \"%1\" cannot be replaced.").arg(fichero);
        return false;
    }
    // After the rename the temporary name no longer exists, so automatic removal is turned off.
    temporal.setAutoRemove(false);
    // The temporary file was created readable only by its owner; the finished file is opened up to
    // read access for group and others.
    QFile::setPermissions(fichero, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

} // namespace vandolin

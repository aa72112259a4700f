// Exports of a grid read back by readers that share nothing with the writers: a small CSV
// parser for the text, QXmlStreamReader for HTML and XML, and libzip plus the sheet's XML for
// the workbook.  First over a small table with awkward values, then over the sample Diary.

#include "VentanaDiarioPrueba.h"

#include "data/Dataset.h"
#include "grids/Agrupacion.h"
#include "grids/ExportarGrid.h"
#include "grids/MenucxGrid.h"
#include "grids/UtilDevExpress.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QMenu>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

using namespace vandolin;

namespace {

// --- independent readers ---

// Fields of a ";"-separated text with values in double quotes (quotes inside doubled).
QVector<QStringList> Leer_Csv(const QString &texto)
{
    QVector<QStringList> filas;
    QStringList fila;
    QString campo;
    // entreComillas is true while inside a quoted value. enCampo records that the line had a
    // quoted value, so a line holding only "" still yields one empty field rather than an empty
    // row.
    bool entreComillas = false, enCampo = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (entreComillas) {
            // Inside quotes, a doubled quote stands for one quote: "a""b" reads as a"b, and i
            // skips the second quote.
            if (c == QLatin1Char('"') && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('"')) {
                campo += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                // A single quote ends the value. What follows it must be ";" or the end of the
                // line.
                entreComillas = false;
            } else {
                campo += c;
            }
        } else if (c == QLatin1Char('"')) {
            entreComillas = enCampo = true;
        } else if (c == QLatin1Char(';')) {
            // A separator closes the field whether it was quoted or not, so ";;" gives an empty
            // field in between.
            fila << campo;
            campo.clear();
        } else if (c == QLatin1Char('\n')) {
            // A line end closes the last field unless the line was bare. A bare line gives an
            // empty row.
            if (enCampo || !fila.isEmpty())
                fila << campo;
            // Rows are added only here, so a final line with no newline is not returned. The row
            // counts the tests expect rely on every line ending in one.
            filas << fila;
            fila.clear();
            campo.clear();
            enCampo = false;
        } else if (c != QLatin1Char('\r')) {
            // Carriage returns are skipped, so CRLF text reads the same. Any other character
            // outside quotes means a value was written without quotes.
            ADD_FAILURE() << "text outside quotes: " << QString(c).toStdString();
        }
    }
    EXPECT_FALSE(entreComillas) << "unterminated quote";
    return filas;
}

// The text of every element named `celda` grouped by the element named `fila`.
QVector<QStringList> Leer_Tabla_Xml(const QByteArray &bytes, const QStringList &celdas, const QString &fila)
{
    QVector<QStringList> filas;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Each fila element opens a new row, and cells met before the first row are dropped.
        // IncludeChildElements joins the text of any nested markup into the cell's text.
        if (xml.name() == fila)
            filas.append(QStringList());
        else if (celdas.contains(xml.name().toString()) && !filas.isEmpty())
            filas.last() << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // A parse error fails the test and reports its line, so malformed HTML or XML is caught even
    // when the cells read right.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return filas;
}

QByteArray Leer_Zip(const QString &fichero, const char *entrada)
{
    int error = 0;
    // The file name is encoded for the file system. On failure the test is marked and an empty
    // array returned.
    zip_t *z = zip_open(QFile::encodeName(fichero).constData(), ZIP_RDONLY, &error);
    if (!z) {
        ADD_FAILURE() << "not a zip file: " << fichero.toStdString();
        return {};
    }
    QByteArray bytes;
    zip_stat_t st;
    // zip_stat gives the entry's uncompressed size, which is used to size the buffer.
    if (zip_stat(z, entrada, 0, &st) == 0) {
        // If the entry cannot be opened, the result stays empty with no failure of its own.
        if (zip_file_t *f = zip_fopen(z, entrada, 0)) {
            bytes.resize(qsizetype(st.size));
            // Shrinks the buffer to the bytes actually read. A negative result from zip_fread
            // leaves an empty array.
            bytes.resize(qsizetype(qMax<zip_int64_t>(0, zip_fread(f, bytes.data(), st.size))));
            zip_fclose(f);
        }
    } else {
        ADD_FAILURE() << "no " << entrada << " in the workbook";
    }
    // The archive is closed on every path once it has been opened.
    zip_close(z);
    return bytes;
}

// One cell of a sheet: its type attribute, its style and its value (shared strings resolved).
struct tCelda
{
    // The cell's t attribute: empty for a number, "s" for an index into the shared strings.
    QString tipo;
    // Index into the workbook's cell formats, taken from the s attribute, or 0 when the attribute
    // is absent.
    int estilo = 0;
    QString valor;
};

struct tHoja
{
    // Holds only cells that had a value element.
    QMap<QString, tCelda> celdas;      // by reference ("B3")
    QMap<int, int> niveles;            // outline level of each row (1-based row number)
    QStringList combinadas;            // merged ranges ("A2:C2")
    QVector<QString> formatosEstilo;   // number format of each cell style
    tCelda operator()(int fila, int columna) const
    {
        // Maps a zero-based row and column to an A1 reference: (1, 1) gives "B2". Only columns A
        // to Z can be reached, and a missing cell comes back empty.
        return celdas.value(QString(QChar('A' + columna)) + QString::number(fila + 1));
    }
    bool esFecha(const tCelda &c) const
    {
        const QString f = formatosEstilo.value(c.estilo);
        // A date is a plain number whose style's number format has a year part, such as mm-dd-yy.
        return c.tipo.isEmpty() && f.contains(QLatin1String("yy"));
    }
};

tHoja Leer_Hoja(const QString &fichero)
{
    tHoja hoja;
    QStringList compartidas;
    // Shared strings in document order. A cell of type s holds its index into this list.
    QXmlStreamReader cadenas(Leer_Zip(fichero, "xl/sharedStrings.xml"));
    while (!cadenas.atEnd()) {
        cadenas.readNext();
        if (cadenas.isStartElement() && cadenas.name() == QLatin1String("si"))
            compartidas << cadenas.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // Built-in formats 14 and 22 are seeded because a workbook may use them without listing them.
    // numFmt entries from styles.xml add to them or replace them.
    QMap<int, QString> formatos = {{14, QStringLiteral("mm-dd-yy")}, {22, QStringLiteral("m/d/yy h:mm")}};
    QXmlStreamReader estilos(Leer_Zip(fichero, "xl/styles.xml"));
    // xf elements also appear outside cellXfs. Only those inside it, in order, match the s index
    // of the cells.
    bool enCeldas = false;
    while (!estilos.atEnd()) {
        estilos.readNext();
        if (estilos.isStartElement() && estilos.name() == QLatin1String("numFmt"))
            formatos[estilos.attributes().value(QLatin1String("numFmtId")).toInt()] =
                estilos.attributes().value(QLatin1String("formatCode")).toString();
        else if (estilos.isStartElement() && estilos.name() == QLatin1String("cellXfs"))
            enCeldas = true;
        else if (estilos.isEndElement() && estilos.name() == QLatin1String("cellXfs"))
            enCeldas = false;
        else if (enCeldas && estilos.isStartElement() && estilos.name() == QLatin1String("xf"))
            hoja.formatosEstilo << formatos.value(estilos.attributes().value(QLatin1String("numFmtId")).toInt());
    }
    QXmlStreamReader xml(Leer_Zip(fichero, "xl/worksheets/sheet1.xml"));
    QString referencia;
    tCelda celda;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            // Outline level by 1-based row number. A row without the attribute maps to 0.
            hoja.niveles[xml.attributes().value(QLatin1String("r")).toInt()] =
                xml.attributes().value(QLatin1String("outlineLevel")).toInt();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("mergeCell")) {
            hoja.combinadas << xml.attributes().value(QLatin1String("ref")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            referencia = xml.attributes().value(QLatin1String("r")).toString();
            // Each c element starts a new cell. It is stored only when a v follows, so a cell
            // without a value never appears in celdas.
            celda = tCelda{xml.attributes().value(QLatin1String("t")).toString(),
                           xml.attributes().value(QLatin1String("s")).toInt(), QString()};
        } else if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
            celda.valor = xml.readElementText();
            // A shared-string cell is replaced by its text. Numbers and dates keep the raw text of
            // v.
            if (celda.tipo == QLatin1String("s"))
                celda.valor = compartidas.value(celda.valor.toInt());
            hoja.celdas[referencia] = celda;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return hoja;
}

double Serie_Excel(const QDateTime &momento)
{
    // Days since 1899-12-30 plus the fraction of the day. For example, 2021-03-14 15:09:26 gives
    // 44269 + 54566/86400, about 44269.6316.
    return double(QDate(1899, 12, 30).daysTo(momento.date())) + momento.time().msecsSinceStartOfDay() / 86400000.0;
}

// --- a small table with awkward values ---

tTablaExportar Tabla_Pequena()
{
    tTablaExportar t;
    // The title and the second header carry markup characters and quotes that every writer must
    // escape.
    t.titulo = QStringLiteral("Prueba <1> & \"2\"");
    t.columnas = {{QStringLiteral("sNombre"), QStringLiteral("Name"), tTipoCampo::Texto},
                  {QStringLiteral("Fecha"), QStringLiteral("Date \"of\" visit"), tTipoCampo::FechaHora},
                  {QStringLiteral("Entero"), QStringLiteral("Integer"), tTipoCampo::Entero},
                  {QStringLiteral("Moneda"), QStringLiteral("Money"), tTipoCampo::Moneda},
                  {QStringLiteral("Real"), QStringLiteral("Real"), tTipoCampo::Real}};
    const auto fila = [](const QString &nombre, const QVariant &fecha, const QVariant &entero, const QVariant &moneda,
                         const QVariant &real, const QStringList &textos) {
        tFilaExportar f;
        // An empty name becomes a null value, so the third row has no name at all.
        f.valores = {nombre.isEmpty() ? QVariant() : QVariant(nombre), fecha, entero, moneda, real};
        f.textos = textos;
        return f;
    };
    const QDateTime momento(QDate(2021, 3, 14), QTime(15, 9, 26));
    // First row: quotes, a semicolon and HTML-like text in the name, plus a value in every typed
    // column (123450 ten-thousandths is 12.3450 of money). Second row: a line break, a control
    // character, and a date before the sheet's date origin. Third row: only an integer.
    t.filas = {
        fila(QStringLiteral("Rex \"el\" grande; <b>&amp;</b>"), momento, qint64(42),
             QVariant::fromValue(tMoneda::De_Diezmilesimas(123450)), 2.5,
             {QStringLiteral("Rex \"el\" grande; <b>&amp;</b>"), QStringLiteral("14/03/2021 15:09"),
              QStringLiteral("42"), QStringLiteral("12,35"), QStringLiteral("2,50")}),
        fila(QStringLiteral("línea 1\nlínea 2\x01"), QDateTime(QDate(1850, 1, 2), QTime(0, 0)), QVariant(), QVariant(),
             QVariant(), {QStringLiteral("línea 1\nlínea 2\x01"), QStringLiteral("02/01/1850 00:00"), QString(),
                          QString(), QString()}),
        fila(QString(), QVariant(), qint64(-7), QVariant(), QVariant(),
             {QString(), QString(), QStringLiteral("-7"), QString(), QString()}),
    };
    return t;
}

class PruebasExportarTabla : public ::testing::Test
{
protected:
    // Writes to "salida" with the format's extension inside the temporary folder. A failed export
    // is recorded and the path is still returned.
    QString Exportar(tFormatoExportar formato, const tTablaExportar &t = Tabla_Pequena())
    {
        const QString fichero = m_carpeta.fichero(QStringLiteral("salida") + Extension_Exportar(formato));
        QString error;
        EXPECT_TRUE(Exportar_Tabla(formato, t, fichero, error)) << error.toStdString();
        return fichero;
    }
    QByteArray Leer(const QString &fichero)
    {
        QFile f(fichero);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    pruebas::CarpetaTemporal m_carpeta;
};

TEST_F(PruebasExportarTabla, ElTextoLeidoDevuelveCadaValorTalCual)
{
    const tTablaExportar t = Tabla_Pequena();
    const QByteArray bytes = Leer(Exportar(tFormatoExportar::Texto));
    // The header starts with each title quoted and the inner quotes doubled.
    EXPECT_TRUE(bytes.startsWith("\"Name\";\"Date \"\"of\"\" visit\";")) << bytes.left(60).toStdString();
    const QVector<QStringList> filas = Leer_Csv(QString::fromUtf8(bytes));
    // One row for the header plus one per table row.
    ASSERT_EQ(filas.size(), t.filas.size() + 1);
    EXPECT_EQ(filas[0], (QStringList{"Name", "Date \"of\" visit", "Integer", "Money", "Real"}));
    // Every row read back equals the table's display texts. The second row's line break stays
    // inside its quotes.
    for (int f = 0; f < t.filas.size(); ++f)
        EXPECT_EQ(filas[f + 1], t.filas[f].textos) << f;
}

TEST_F(PruebasExportarTabla, HtmlYXmlSonDocumentosBienFormadosConLosTextos)
{
    const tTablaExportar t = Tabla_Pequena();
    // Control characters cannot stand in XML: they are the only thing left out.
    const auto sinControl = [](QString s) { return s.remove(QChar(1)); };

    // In HTML the header cells are th, the data cells td, and the rows tr.
    const QVector<QStringList> html = Leer_Tabla_Xml(Leer(Exportar(tFormatoExportar::Html)), {"th", "td"}, "tr");
    ASSERT_EQ(html.size(), t.filas.size() + 1);
    EXPECT_EQ(html[0], (QStringList{"Name", "Date \"of\" visit", "Integer", "Money", "Real"}));
    for (int f = 0; f < t.filas.size(); ++f)
        for (int c = 0; c < t.columnas.size(); ++c) {
            const QString esperado = sinControl(t.filas[f].textos[c]);
            // An empty cell holds a non-breaking space so that it is drawn.
            EXPECT_EQ(html[f + 1][c], esperado.isEmpty() ? QString(QChar(0xA0)) : esperado) << f << "," << c;
        }

    // XML uses each column's field name as the element name and one Registro per row.
    const QVector<QStringList> xml = Leer_Tabla_Xml(Leer(Exportar(tFormatoExportar::Xml)),
                                                    {"sNombre", "Fecha", "Entero", "Moneda", "Real"}, "Registro");
    ASSERT_EQ(xml.size(), t.filas.size());
    // These values come from the typed values, not the texts: an ISO date, money with four
    // decimals, and 2.5 with no trailing zero.
    EXPECT_EQ(xml[0], (QStringList{"Rex \"el\" grande; <b>&amp;</b>", "2021-03-14T15:09:26", "42", "12.3450", "2.5"}));
    EXPECT_EQ(xml[1][0], sinControl(t.filas[1].textos[0]));
    // Null values still give one element each, with empty text.
    EXPECT_EQ(xml[2], (QStringList{"", "", "-7", "", ""}));
}

TEST_F(PruebasExportarTabla, ElLibroTieneCeldasTipadas)
{
    // Sheet row 0 is the header, so table row i is sheet row i + 1.
    const tHoja hoja = Leer_Hoja(Exportar(tFormatoExportar::Excel));
    EXPECT_EQ(hoja(0, 1).valor, QStringLiteral("Date \"of\" visit"));
    EXPECT_EQ(hoja(1, 0).valor, QStringLiteral("Rex \"el\" grande; <b>&amp;</b>"));
    const tCelda fecha = hoja(1, 1);
    // The date cell must be a number with a year format.
    EXPECT_TRUE(hoja.esFecha(fecha)) << fecha.tipo.toStdString() << " " << fecha.estilo;
    EXPECT_NEAR(fecha.valor.toDouble(), Serie_Excel(QDateTime(QDate(2021, 3, 14), QTime(15, 9, 26))), 1e-6);
    // The integer, money and real cells must be numbers. 12.345 is the 123450 ten-thousandths.
    for (const auto &[columna, valor] : {std::pair{2, 42.0}, std::pair{3, 12.345}, std::pair{4, 2.5}}) {
        const tCelda c = hoja(1, columna);
        EXPECT_TRUE(c.tipo.isEmpty() || c.tipo == QLatin1String("n")) << columna << " " << c.tipo.toStdString();
        EXPECT_DOUBLE_EQ(c.valor.toDouble(), valor) << columna;
    }
    // A date Excel cannot count goes as its text; empty values leave the cell empty.
    EXPECT_EQ(hoja(2, 1).valor, QStringLiteral("02/01/1850 00:00"));
    // D3 is the money column of the second row, whose value is null.
    EXPECT_FALSE(hoja.celdas.contains(QStringLiteral("D3")));
    // C4 holds the third row's integer.
    EXPECT_EQ(hoja(3, 2).valor.toDouble(), -7.0);
}

TEST_F(PruebasExportarTabla, UnFalloNoEstropeaElFicheroQueHabia)
{
    // The file that is already present must keep its content when an export fails.
    const QString fichero = m_carpeta.escribir(QStringLiteral("previo.txt"), "contenido anterior");
    QString error;
    // A table too wide for a sheet fails before anything is written.
    tTablaExportar ancha;
    // More columns than a sheet can hold.
    ancha.columnas.resize(20000);
    EXPECT_FALSE(Exportar_Tabla(tFormatoExportar::Excel, ancha, fichero, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Leer(fichero), QByteArray("contenido anterior"));
    // An export into a folder that does not exist must fail, with the path named in the error.
    EXPECT_FALSE(Exportar_Tabla(tFormatoExportar::Texto, Tabla_Pequena(),
                                m_carpeta.fichero(QStringLiteral("no/existe/salida.txt")), error));
    EXPECT_TRUE(error.contains(QLatin1String("no/existe/salida.txt"))) << error.toStdString();
    // Only the file itself is left in the folder (no temporary file behind).
    EXPECT_EQ(QDir(m_carpeta.ruta()).entryList(QDir::Files), QStringList{"previo.txt"});
}

// --- grouped exports ---

// Reads an export back as a list of lines of the form "G:<group text>" for a group row and
// "R:<first value>" for a record, in file order, so that every format can be compared with
// what the grid lists.  Footer rows read as "P:<texts joined by |>".
QStringList Secuencia_Texto(const QString &fichero, int columnas)
{
    QFile f(fichero);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList r;
    const QVector<QStringList> filas = Leer_Csv(QString::fromUtf8(f.readAll()));
    for (int i = 1; i < filas.size(); ++i)
        r << (filas[i].size() == 1 && columnas > 1 ? QStringLiteral("G:") + filas[i][0]
                                                   : QStringLiteral("R:") + filas[i].value(0));
    return r;
}

QStringList Secuencia_Html(const QString &fichero)
{
    QFile f(fichero);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList r;
    QXmlStreamReader xml(f.readAll());
    QString clase;
    // clase holds the current row's class, and primera lets only that row's first td count.
    bool primera = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The header row has only th cells, so it adds nothing.
        if (xml.isStartElement() && xml.name() == QLatin1String("tr")) {
            clase = xml.attributes().value(QLatin1String("class")).toString();
            primera = true;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("td") && primera) {
            primera = false;
            const QString texto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Rows of class pie are left out. Any other class reads as a record.
            if (clase == QLatin1String("grupo"))
                r << QStringLiteral("G:") + texto;
            else if (clase != QLatin1String("pie"))
                r << QStringLiteral("R:") + texto;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

// In XML a record must sit inside its group's element: each record reads "R:<value>@<the
// Valor of every enclosing group, outermost first, joined by />".
QStringList Secuencia_Xml(const QString &fichero, const QString &primerCampo)
{
    QFile f(fichero);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // grupos is the stack of the Valor attributes of the Grupo elements that are currently open.
    QStringList r, grupos;
    QXmlStreamReader xml(f.readAll());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Grupo")) {
            grupos << xml.attributes().value(QLatin1String("Valor")).toString();
            r << QStringLiteral("G:") + xml.attributes().value(QLatin1String("Texto")).toString();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("Grupo")) {
            // Popped at the group's end, so a record's path names only the groups that actually
            // enclose it.
            grupos.removeLast();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("Registro")) {
            QString valor;
            // Reads the record's child elements up to its end, keeping the text of primerCampo and
            // skipping the rest. Because of this, an inner element never looks like a Grupo or a
            // Registro.
            while (xml.readNextStartElement())
                if (xml.name() == primerCampo)
                    valor = xml.readElementText();
                else
                    xml.skipCurrentElement();
            // For example, Tom inside Grupo Gato gives R:Tom@Gato, and a record outside any group
            // ends with "@".
            r << QStringLiteral("R:") + valor + QLatin1Char('@') + grupos.join(QLatin1Char('/'));
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

QStringList Secuencia_Libro(const tHoja &hoja, int filas)
{
    QStringList r;
    // Sheet rows 1 to filas, below the header. filas must count every exported row, footers
    // included.
    for (int f = 1; f <= filas; ++f) {
        const tCelda a = hoja(f, 0);
        // A group row is one whose column A has a style and is merged over A and B on its 1-based
        // sheet row f + 1.
        const bool grupo = a.estilo > 0 && hoja.combinadas.contains(QStringLiteral("A%1:B%1").arg(f + 1));
        r << (grupo ? QStringLiteral("G:") : QStringLiteral("R:")) + a.valor;
    }
    return r;
}

// Pets by species, with the count in each group row and in each group footer.
tTablaExportar Tabla_Por_Especie()
{
    const auto grupo = [](const char *especie, int n) {
        tFilaExportar f;
        f.tipo = tTipoFilaExportar::Grupo;
        f.campo = QStringLiteral("sEspecie");
        f.valores = {QString::fromUtf8(especie)};
        f.textos = {QString::fromUtf8(especie)};
        // The group row's text carries the count, for example Species: Gato (Count = 2).
        f.texto = QStringLiteral("Species: %1 (Count = %2)").arg(QString::fromUtf8(especie)).arg(n);
        return f;
    };
    const auto mascota = [](const char *nombre, const char *nacimiento) {
        tFilaExportar f;
        // Pets sit at level 1, under the groups at level 0.
        f.nivel = 1;
        f.valores = {QString::fromUtf8(nombre), QDate::fromString(QString::fromLatin1(nacimiento), Qt::ISODate)};
        f.textos = {QString::fromUtf8(nombre), QString::fromLatin1(nacimiento)};
        return f;
    };
    const auto pie = [](int n) {
        tFilaExportar f;
        f.tipo = tTipoFilaExportar::PieGrupo;
        f.valores = {QVariant(), QVariant()};
        // The footer's text goes under the first column, and the second column stays empty.
        f.textos = {QStringLiteral("Count = %1").arg(n), QString()};
        return f;
    };
    tTablaExportar t;
    t.titulo = QStringLiteral("Pets (table)");
    t.columnas = {{QStringLiteral("sNombre"), QStringLiteral("Name"), tTipoCampo::Texto},
                  {QStringLiteral("FechaNacimiento"), QStringLiteral("Birth date"), tTipoCampo::Fecha}};
    t.filas = {grupo("Gato", 2), mascota("Misi", "2019-04-01"), mascota("Tom", "2020-01-02"), pie(2),
               grupo("Perro", 1), mascota("Rex", "2015-06-07"), pie(1)};
    return t;
}

TEST_F(PruebasExportarTabla, CadaFormatoLlevaLaFilaDeGrupoAntesDeSusRegistros)
{
    const tTablaExportar t = Tabla_Por_Especie();
    const QStringList esperado = {"G:Species: Gato (Count = 2)", "R:Misi", "R:Tom", "G:Species: Perro (Count = 1)",
                                  "R:Rex"};
    // Text and sheet give footers as R:Count lines, which are dropped here. HTML leaves them out,
    // and XML writes them as PieGrupo rather than Registro.
    const auto sinPies = [](QStringList l) {
        l.removeIf([](const QString &s) { return s.startsWith(QLatin1String("R:Count")); });
        return l;
    };
    EXPECT_EQ(sinPies(Secuencia_Texto(Exportar(tFormatoExportar::Texto, t), 2)), esperado);
    EXPECT_EQ(Secuencia_Html(Exportar(tFormatoExportar::Html, t)), esperado);
    // In XML each record also carries its enclosing species.
    EXPECT_EQ(Secuencia_Xml(Exportar(tFormatoExportar::Xml, t), QStringLiteral("sNombre")),
              (QStringList{"G:Species: Gato (Count = 2)", "R:Misi@Gato", "R:Tom@Gato",
                           "G:Species: Perro (Count = 1)", "R:Rex@Perro"}));
    const tHoja hoja = Leer_Hoja(Exportar(tFormatoExportar::Excel, t));
    // t.filas.size() covers the groups, the records and the footers.
    EXPECT_EQ(sinPies(Secuencia_Libro(hoja, int(t.filas.size()))), esperado);
}

TEST_F(PruebasExportarTabla, LosPiesDeGrupoSalenBajoSuColumna)
{
    const tTablaExportar t = Tabla_Por_Especie();
    QFile texto(Exportar(tFormatoExportar::Texto, t));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QVector<QStringList> csv = Leer_Csv(QString::fromUtf8(texto.readAll()));
    ASSERT_EQ(csv.size(), t.filas.size() + 1);
    // Row 4 is the first footer, after the header, the Gato group row, Misi and Tom.
    EXPECT_EQ(csv[4], (QStringList{"Count = 2", ""}));

    QFile xml(Exportar(tFormatoExportar::Xml, t));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray bytes = xml.readAll();
    // The footer closes its group: it stands after the group's last record, inside it.
    const int tom = int(bytes.indexOf("<sNombre>Tom</sNombre>"));
    const int pie = int(bytes.indexOf("<PieGrupo>"));
    const int cierre = int(bytes.indexOf("</Grupo>"));
    EXPECT_TRUE(tom >= 0 && tom < pie && pie < cierre) << bytes.constData();
    const int cuenta = int(bytes.indexOf("<sNombre>Count = 2</sNombre>"));
    EXPECT_TRUE(pie < cuenta && cuenta < cierre) << bytes.constData();

    const tHoja hoja = Leer_Hoja(Exportar(tFormatoExportar::Excel, t));
    // A5 is the Gato footer.
    EXPECT_EQ(hoja(4, 0).valor, QStringLiteral("Count = 2"));
    // Group rows on the first outline level, what is under them one level deeper.
    EXPECT_EQ(hoja.niveles.value(2), 0);
    // Sheet rows 3 to 5 are Misi, Tom and the footer.
    for (int fila : {3, 4, 5})
        EXPECT_EQ(hoja.niveles.value(fila), 1) << fila;
}

// Subgroups close before the next group of their parent's level, however deep they went.
TEST_F(PruebasExportarTabla, LosSubgruposSeAnidanEnXml)
{
    tTablaExportar t;
    t.columnas = {{QStringLiteral("sNombre"), QStringLiteral("Name"), tTipoCampo::Texto}};
    const auto grupo = [](int nivel, const char *valor) {
        tFilaExportar f;
        f.tipo = tTipoFilaExportar::Grupo;
        f.nivel = nivel;
        f.valores = {QString::fromLatin1(valor)};
        f.textos = {QString::fromLatin1(valor)};
        f.texto = QString::fromLatin1(valor);
        return f;
    };
    const auto registro = [](const char *nombre) {
        tFilaExportar f;
        f.nivel = 2;
        f.valores = {QString::fromLatin1(nombre)};
        f.textos = {QString::fromLatin1(nombre)};
        return f;
    };
    // Groups at levels 0 and 1 with records at level 2. The second Macho must open under Perro,
    // only after both Gato groups have closed.
    t.filas = {grupo(0, "Gato"), grupo(1, "Hembra"), registro("Misi"), grupo(1, "Macho"), registro("Tom"),
               grupo(0, "Perro"), grupo(1, "Macho"), registro("Rex")};
    EXPECT_EQ(Secuencia_Xml(Exportar(tFormatoExportar::Xml, t), QStringLiteral("sNombre")),
              (QStringList{"G:Gato", "G:Hembra", "R:Misi@Gato/Hembra", "G:Macho", "R:Tom@Gato/Macho", "G:Perro",
                           "G:Macho", "R:Rex@Perro/Macho"}));
}

// ---------------------------------------------------------------------------------------------
// The sample Diary through the grid menu

class PruebasExportarDiario : public pruebas::PruebaVentanaDiario
{
protected:
    void SetUp() override
    {
        PruebaVentanaDiario::SetUp();
        // The file dialog is replaced by a fixed name in the temporary folder, and the dialog
        // title is kept for checks.
        Fijar_Elegir_Fichero_Exportar([this](QWidget *, const QString &titulo, const QString &, const QString &ext) {
            m_tituloDialogo = titulo;
            return m_carpeta.fichero(QStringLiteral("diario") + ext);
        });
        // Opening the export only records its path, so each export can be read back.
        Fijar_Abrir_Exportado([this](const QString &f) { m_abiertos << f; });
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are reset before the base teardown.
        Fijar_Elegir_Fichero_Exportar({});
        Fijar_Abrir_Exportado({});
        PruebaVentanaDiario::TearDown();
    }
    // The Diary with its integer, real and money fields shown, one column hidden and one moved:
    // the export follows what is shown.
    void Preparar_Diario()
    {
        Abrir_Diario();
        // Entero, Real and Moneda are made visible both in the model's column and in the view.
        for (const char *campo : {"Entero", "Real", "Moneda"}) {
            const int c = Columna(campo);
            // An ASSERT here only leaves this helper, and the calling test carries on.
            ASSERT_GE(c, 0) << campo;
            tColumnaGrid col = Modelo()->columna(c);
            col.visible = true;
            Modelo()->fijarColumna(c, col);
            Grid()->setColumnHidden(c, false);
        }
        Grid()->setColumnHidden(Columna("sContacto"), true);
        // sNombre is moved to visual position 0, so the exports must follow the shown order.
        Grid()->horizontalHeader()->moveSection(Grid()->horizontalHeader()->visualIndex(Columna("sNombre")), 0);
    }
    QString Exportar(const char *item)
    {
        m_abiertos.clear();
        // The menu is prepared first. Then the option found by name must exist and be enabled
        // before it is triggered.
        Menu()->Preparar(QPoint(-1, -1));
        QAction *a = Menu()->Opcion(QString::fromLatin1(item));
        EXPECT_TRUE(a && a->isEnabled()) << item;
        if (a)
            a->trigger();
        // Each export must open exactly one file. Its path is returned, or an empty string when
        // none was opened.
        EXPECT_EQ(m_abiertos.size(), 1) << item;
        return m_abiertos.value(0);
    }
    // The records as the grid holds them: shown columns in shown order.
    QVector<int> Columnas() const
    {
        QVector<int> r;
        const QHeaderView *h = Grid()->horizontalHeader();
        // Walks the visual positions, skips hidden sections, and returns logical columns in shown
        // order.
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                r << h->logicalIndex(v);
        return r;
    }
    QStringList Textos(int fila) const
    {
        QStringList r;
        // The model's display text for each shown column of the row.
        for (int c : Columnas())
            r << Modelo()->data(Modelo()->index(fila, c)).toString();
        return r;
    }

    QString m_tituloDialogo;
    QStringList m_abiertos;
};

TEST_F(PruebasExportarDiario, TextoYHtmlDelDiarioDeMuestra)
{
    Preparar_Diario();
    const int registros = m_ventana->Dataset()->Num_Registros();
    // More than ten records, so the check covers the real sample.
    ASSERT_GT(registros, 10);

    QFile texto(Exportar("OpcExportarTexto"));
    EXPECT_EQ(m_tituloDialogo, QStringLiteral("Select the export file"));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QVector<QStringList> csv = Leer_Csv(QString::fromUtf8(texto.readAll()));
    ASSERT_EQ(csv.size(), registros + 1);
    // The header must match the visible titles in shown order, with sNombre first because it was
    // moved.
    EXPECT_EQ(csv[0], Titulos_Visibles());
    EXPECT_EQ(csv[0].value(0), Modelo()->headerData(Columna("sNombre"), Qt::Horizontal).toString());
    // ASSERT stops at the first differing row instead of reporting every later row too.
    for (int f = 0; f < registros; ++f)
        ASSERT_EQ(csv[f + 1], Textos(f)) << f;

    QFile html(Exportar("OpcExportarHtml"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QVector<QStringList> tabla = Leer_Tabla_Xml(html.readAll(), {"th", "td"}, "tr");
    ASSERT_EQ(tabla.size(), registros + 1);
    EXPECT_EQ(tabla[0], Titulos_Visibles());
    EXPECT_TRUE(html.fileName().endsWith(QLatin1String(".html")));
}

TEST_F(PruebasExportarDiario, XmlYLibroDelDiarioDeMuestra)
{
    Preparar_Diario();
    tDataset *ds = m_ventana->Dataset();
    const int registros = ds->Num_Registros();

    QFile xml(Exportar("OpcExportarXml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // Cells come in the record's element order, so sNombre is expected first.
    const QVector<QStringList> filas = Leer_Tabla_Xml(xml.readAll(), {"sNombre", "Fecha", "Moneda"}, "Registro");
    ASSERT_EQ(filas.size(), registros);
    EXPECT_EQ(filas[0].value(0), Modelo()->Valor(0, Columna("sNombre")).toString());

    const tHoja hoja = Leer_Hoja(Exportar("OpcExportarExcel"));
    // Sheet columns follow the shown order, so each field's sheet column is its position in
    // Columnas().
    const QVector<int> columnas = Columnas();
    const int cFecha = int(columnas.indexOf(Columna("Fecha")));
    const int cMoneda = int(columnas.indexOf(Columna("Moneda")));
    const int cEntero = int(columnas.indexOf(Columna("Entero")));
    int fechas = 0, importes = 0;
    for (int f = 0; f < registros; ++f) {
        const QVariant fecha = Modelo()->Valor(f, Columna("Fecha"));
        if (!fecha.isNull()) {
            // Record f sits on sheet row f + 1. Null dates are skipped because their cells are
            // left empty.
            const tCelda c = hoja(f + 1, cFecha);
            ASSERT_TRUE(hoja.esFecha(c)) << f;
            EXPECT_NEAR(c.valor.toDouble(), Serie_Excel(fecha.toDateTime()), 1e-6) << f;
            ++fechas;
        }
        const QVariant moneda = Modelo()->Valor(f, Columna("Moneda"));
        if (!moneda.isNull()) {
            const tCelda c = hoja(f + 1, cMoneda);
            EXPECT_TRUE(c.tipo.isEmpty()) << f;
            // Money must be a plain number equal to its real value.
            EXPECT_NEAR(c.valor.toDouble(), moneda.value<tMoneda>().Real(), 1e-9) << f;
            ++importes;
        }
        const QVariant entero = Modelo()->Valor(f, Columna("Entero"));
        if (!entero.isNull()) {
            EXPECT_EQ(hoja(f + 1, cEntero).valor.toLongLong(), entero.toLongLong()) << f;
        }
    }
    // At least one date and one amount must actually have been checked.
    EXPECT_GT(fechas, 0);
    EXPECT_GT(importes, 0) << "the sample diary should carry money values";
}

// A real grid of the sample pets grouped by species, its groups collapsed: every format lists
// each species' group row before its pets, and the view keeps its groups as they were.
TEST_F(PruebasExportarDiario, UnGridAgrupadoPorEspecieExportaCadaGrupoAntesDeSusMascotas)
{
    // The left outer join keeps pets that have no species; their sEspecie is null.
    const QString sql = QStringLiteral("select a.Id, a.sNombre, b.sNombre as sEspecie from BdMascotas a "
                                       "left outer join BdEspecies b on a.pEspecie = b.Id");
    tDataset ds(m_datos->DbBds(), QStringLiteral("QryEspecies"));
    ds.fijarSql({sql});
    ds.Abrir();
    tModeloGrid modelo;
    modelo.fijarDataset(&ds);
    tVistaTabla vista;
    vista.setModel(&modelo);
    auto *agrupacion = new tAgrupacion(&vista, nullptr, &vista);
    const int cNombre = modelo.Columna_De_Campo(QStringLiteral("sNombre"));
    const int cEspecie = modelo.Columna_De_Campo(QStringLiteral("sEspecie"));
    ASSERT_GE(cNombre, 0);
    ASSERT_GE(cEspecie, 0);
    vista.setColumnHidden(modelo.Columna_De_Campo(QStringLiteral("Id")), true);
    // Two count summaries on the name column: one shown in each group row, one in each group
    // footer.
    agrupacion->modelo()->fijarResumenes({{cNombre, tTipoResumen::Cuenta, tPosicionResumen::FilaGrupo},
                                          {cNombre, tTipoResumen::Cuenta, tPosicionResumen::PieGrupo}});
    agrupacion->Agrupar_Columna(cEspecie);
    // Everything is collapsed, so the export must still list every pet, not just what the view
    // shows.
    agrupacion->Contraer_Todo();
    // The view's row count is remembered, to check that the export leaves the groups collapsed.
    const int filasVista = agrupacion->modelo()->rowCount();

    // The truth: each pet's species.
    QMap<QString, QString> especieDe;
    // The same query run directly on the database gives each pet's species. Names are used as
    // keys, so equal names count once.
    const tResultadoBd r = m_datos->DbBds()->ejecutar(sql);
    for (int f = 0; f < r.filas.size(); ++f)
        especieDe.insert(r.Valor(f, QStringLiteral("sNombre")).toString(), r.Valor(f, QStringLiteral("sEspecie")).toString());
    ASSERT_GT(especieDe.size(), 3);
    ASSERT_GT(QSet<QString>(especieDe.begin(), especieDe.end()).size(), 1) << "the sample pets should be of several species";

    const auto exportar = [&](tFormatoExportar formato) {
        m_abiertos.clear();
        EXPECT_TRUE(Exportar_Grid(&vista, formato, QStringLiteral("Pets")));
        return m_abiertos.value(0);
    };
    // The XML sequence, whose group paths are checked against that truth, becomes the expected
    // sequence for the other formats.
    const QStringList xml = Secuencia_Xml(exportar(tFormatoExportar::Xml), QStringLiteral("sNombre"));
    QStringList secuencia;
    int grupos = 0;
    QSet<QString> vistas;
    for (const QString &linea : xml) {
        if (linea.startsWith(QLatin1String("G:"))) {
            ++grupos;
            secuencia << linea;
            continue;
        }
        // The name comes before "@" and the species path after it. With one level of grouping, the
        // path is just the species.
        const QString nombre = linea.mid(2).section(QLatin1Char('@'), 0, 0);
        EXPECT_EQ(linea.section(QLatin1Char('@'), 1), especieDe.value(nombre)) << nombre.toStdString();
        EXPECT_GT(grupos, 0) << "a pet before any group row";
        vistas.insert(nombre);
        secuencia << QStringLiteral("R:") + nombre;
    }
    EXPECT_EQ(vistas.size(), especieDe.size());
    // Exactly one group row per distinct species.
    EXPECT_EQ(grupos, QSet<QString>(especieDe.begin(), especieDe.end()).size());

    const auto sinPies = [](QStringList l) {
        l.removeIf([](const QString &s) { return s.startsWith(QLatin1String("R:Count")); });
        return l;
    };
    EXPECT_EQ(sinPies(Secuencia_Texto(exportar(tFormatoExportar::Texto), 2)), secuencia);
    EXPECT_EQ(Secuencia_Html(exportar(tFormatoExportar::Html)), secuencia);
    const QString libro = exportar(tFormatoExportar::Excel);
    // The rows to read are the groups, the records and one footer per group, hence
    // secuencia.size() plus grupos.
    EXPECT_EQ(sinPies(Secuencia_Libro(Leer_Hoja(libro), int(secuencia.size() + grupos))), secuencia);
    // The group rows carry the view's group summary.
    EXPECT_TRUE(secuencia.value(0).contains(QLatin1String("(Count = "))) << secuencia.value(0).toStdString();
    EXPECT_EQ(agrupacion->modelo()->rowCount(), filasVista) << "the export must not expand the view's groups";
}

TEST_F(PruebasExportarDiario, UnaTablaVaciaNoSePuedeExportar)
{
    Abrir_Diario();
    m_ventana->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"))->setText(QStringLiteral("zzzz-no-existe"));
    // A name filter that matches no record leaves the grid empty.
    m_ventana->Aplicar_Filtro_Nombre();
    ASSERT_EQ(Modelo()->rowCount(), 0);
    Menu()->Preparar(QPoint(-1, -1));
    // With no rows to export, the export option must be disabled.
    EXPECT_FALSE(Menu()->Opcion(QStringLiteral("OpcExportar"))->isEnabled());
}

} // namespace

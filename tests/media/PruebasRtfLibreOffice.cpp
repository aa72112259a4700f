// The RTF reader and writer against another word processor: RTF we write opens in LibreOffice
// with its text, runs, list items, table cells and pictures, and RTF that LibreOffice writes
// loads here with the same.  Skipped when LibreOffice is not installed.

#include "media/Rtf.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QTextCursor>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace vandolin;

// Checks this program's RTF against LibreOffice in both directions, with each test getting its own
// temporary folder from the fixture and skipping when soffice cannot be found. Outgoing tests
// build a QTextDocument, write it with Documento_A_Rtf and run Convertir to turn it into HTML or
// flat OpenDocument. Incoming tests write a flat OpenDocument by hand, let LibreOffice turn it
// into RTF and read that back with Rtf_A_Documento. Each result is flattened into string lists
// (styled runs, list items, table cells, bookmark texts) and compared with gtest expectations.
// PrintTo makes gtest show QString values as quoted UTF-8 in failure messages.
inline void PrintTo(const QString &texto, std::ostream *salida) { *salida << '"' << texto.toStdString() << '"'; }

namespace pruebas_rtf {
void Llenar_Documento_Completo(QTextDocument &doc); // in PruebasRtf.cpp
// Its result is base64-encoded into the office:binary-data of the hand-written OpenDocument below.
QByteArray Png(int ancho, int alto, QColor color);
}

namespace {

// Converts a file with LibreOffice into the folder; returns the converted file's path.
QString Convertir(const pruebas::CarpetaTemporal &carpeta, const QString &entrada, const QString &formato)
{
    // Not empty here, because SetUp has already skipped the test when the executable is missing.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QProcess proceso;
    // Points LibreOffice at a profile inside the temporary folder, passed as a file URL, so the
    // conversion does not use the user's own profile.
    proceso.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(carpeta.fichero(QStringLiteral("perfil"))).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), formato,
                            QStringLiteral("--outdir"), carpeta.fichero(QStringLiteral("salida")), entrada});
    // Waits up to 180000 ms, which is three minutes. On timeout the process is killed and reaped,
    // and the expected path is still returned, so the caller's open fails and its ASSERT reports
    // it.
    if (!proceso.waitForFinished(180000)) {
        proceso.kill();
        proceso.waitForFinished();
    }
    // completeBaseName strips only the last suffix, so "nuestro.rtf" gives "nuestro".
    const QString base = QFileInfo(entrada).completeBaseName();
    // The extension is the format up to its first colon, so a filter spec such as "rtf:…" still
    // yields "salida/<base>.rtf", and a plain "html" yields "salida/<base>.html".
    return carpeta.fichero(QStringLiteral("salida/") + base + QLatin1Char('.') + formato.section(QLatin1Char(':'), 0, 0));
}

class RtfLibreOffice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // gtest builds a new fixture for each test, so every test gets a fresh folder for the profile,
    // its inputs and the converted output.
    pruebas::CarpetaTemporal carpeta;
};

// Walks every fragment of every block, table cells included, and keeps the trimmed text of each
// fragment whose character format passes the predicate. A fragment is a run with one format, so
// "negrita " with its trailing space is kept as "negrita".
QStringList Textos_Con(const QTextDocument &doc, bool (*prueba)(const QTextCharFormat &))
{
    QStringList r;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (prueba(it.fragment().charFormat()))
                r << it.fragment().text().trimmed();
    return r;
}

// The DemiBold threshold (600) accepts semibold as well as bold weights, so a reader that maps
// bold to a nearby weight still passes.
bool Es_Negrita(const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; }
bool Es_Cursiva(const QTextCharFormat &f) { return f.fontItalic(); }

// Lists every block that belongs to any list, in document order. Nesting is flattened, so a nested
// item sits between its neighbours.
QStringList Elementos_Lista(const QTextDocument &doc)
{
    QStringList r;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.textList())
            r << b.text().trimmed();
    return r;
}

// Only tables directly in the root frame are visited. Cells come out row by row, each as its
// paragraphs trimmed and joined with "|".
QStringList Celdas(const QTextDocument &doc)
{
    QStringList r;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (const auto *t = qobject_cast<QTextTable *>(it.currentFrame()))
            for (int f = 0; f < t->rows(); ++f)
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell celda = t->cellAt(f, c);
                    // cellAt returns the merged cell for every position it covers, so only the
                    // cell's own top-left origin is counted and a span is listed once.
                    if (celda.row() == f && celda.column() == c) {
                        QTextCursor cursor(celda.firstCursorPosition());
                        // Selects from the cell's first to its last cursor position, which takes
                        // in all paragraphs of the cell and nothing outside it.
                        cursor.setPosition(celda.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                        // selectedText separates paragraphs with U+2029, so a cell with two
                        // paragraphs becomes, for example, "c2|c3".
                        QStringList parrafos = cursor.selectedText().split(QChar::ParagraphSeparator);
                        for (QString &p : parrafos)
                            p = p.trimmed();
                        r << parrafos.join(QLatin1Char('|'));
                    }
                }
    return r;
}

// Writes the shared full document as RTF, has LibreOffice convert it to HTML, and loads that HTML
// with Qt's importer to inspect text, runs, lists and cells.
TEST_F(RtfLibreOffice, NuestroRtfAbreEnLibreOffice)
{
    QTextDocument original;
    pruebas_rtf::Llenar_Documento_Completo(original);
    const QString rtf = carpeta.escribir(QStringLiteral("nuestro.rtf"), Documento_A_Rtf(original));
    const QString html = Convertir(carpeta, rtf, QStringLiteral("html"));
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << html.toStdString();
    const QString texto = QString::fromUtf8(f.readAll());
    QTextDocument abierto;
    abierto.setHtml(texto);
    const QString plano = abierto.toPlainText();
    // The fragments cover accented and typographic characters, several scripts with an emoji, and
    // the braces and backslashes that RTF must escape.
    for (const QString &parte : {QStringLiteral("Título: Perro ñandú € – «cañón»"),
                                 QStringLiteral("normal negrita cursiva subrayado"),
                                 QStringLiteral("Ελληνικά русский 日本語 😀 ŠŽšžŸ‰"),
                                 QStringLiteral("c {llaves} \\barra\\"), QStringLiteral("Fin.")})
        EXPECT_TRUE(plano.contains(parte)) << parte.toStdString() << "\n" << plano.toStdString();
    EXPECT_TRUE(Textos_Con(abierto, Es_Negrita).contains(QStringLiteral("negrita")));
    EXPECT_TRUE(Textos_Con(abierto, Es_Cursiva).contains(QStringLiteral("cursiva")));
    // The expected order places the nested item "anidada" between its parent items, then the
    // numbered and lettered lists.
    EXPECT_EQ(Elementos_Lista(abierto),
              (QStringList{QStringLiteral("viñeta uno"), QStringLiteral("viñeta dos"), QStringLiteral("anidada"),
                           QStringLiteral("viñeta tres"), QStringLiteral("número 1"), QStringLiteral("número 2"),
                           QStringLiteral("letra 1"), QStringLiteral("letra 2")}));
    // Seven entries where the table has more grid positions, because merged cells appear only at
    // their origin.
    EXPECT_EQ(Celdas(abierto), (QStringList{QStringLiteral("a1 b1"), QStringLiteral("c1"), QStringLiteral("a2"),
                                            QStringLiteral("b2"), QStringLiteral("c2|c3"), QStringLiteral("a3|segunda línea"),
                                            QStringLiteral("b3")}));
    // Spans are checked in the raw HTML because Celdas reports only origins. The optional quote
    // accepts both quoted and unquoted attributes.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("colspan=\"?2"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("rowspan=\"?2"))));
    EXPECT_EQ(texto.count(QRegularExpression(QStringLiteral("<img\\b"))), 2);
    // In the HTML attribute the ampersand of the query string is escaped as &amp;.
    EXPECT_TRUE(texto.contains(QStringLiteral("https://example.org/perros?raza=galgo&amp;x=1")));
}

// A flat OpenDocument text with the features, turned into RTF by LibreOffice.
QByteArray Documento_Fodt()
{
    // An 8×6 image that the frame below shows at 2 cm wide. The later test checks that width, not
    // the pixel size.
    const QByteArray png = pruebas_rtf::Png(8, 6, Qt::green).toBase64();
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
 <text:list-style style:name="L1">
  <text:list-level-style-bullet text:level="1" text:bullet-char="•"><style:list-level-properties text:space-before="0.6cm" text:min-label-width="0.6cm"/></text:list-level-style-bullet>
  <text:list-level-style-bullet text:level="2" text:bullet-char="◦"><style:list-level-properties text:space-before="1.2cm" text:min-label-width="0.6cm"/></text:list-level-style-bullet>
 </text:list-style>
 <text:list-style style:name="L2">
  <text:list-level-style-number text:level="1" style:num-suffix="." style:num-format="1"><style:list-level-properties text:space-before="0.6cm" text:min-label-width="0.6cm"/></text:list-level-style-number>
 </text:list-style>
</office:automatic-styles>
<office:body><office:text>
 <text:p>Plain <text:span text:style-name="T1">bold</text:span> and <text:span text:style-name="T2">italic</text:span> ñ € Ж 日本</text:p>
 <text:list text:style-name="L1">
  <text:list-item><text:p>one</text:p></text:list-item>
  <text:list-item><text:p>two</text:p>
   <text:list><text:list-item><text:p>two.a</text:p></text:list-item></text:list>
  </text:list-item>
 </text:list>
 <text:list text:style-name="L2">
  <text:list-item><text:p>first</text:p></text:list-item>
  <text:list-item><text:p>second</text:p></text:list-item>
 </text:list>
 <table:table table:name="Tabla1">
  <table:table-column table:number-columns-repeated="2"/>
  <table:table-row><table:table-cell office:value-type="string"><text:p>a1</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>b1</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>a2</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>b2</text:p></table:table-cell></table:table-row>
 </table:table>
 <text:p>Picture <draw:frame draw:name="img1" text:anchor-type="as-char" svg:width="2cm" svg:height="1.5cm"><draw:image><office:binary-data>)" + png + R"(</office:binary-data></draw:image></draw:frame> and <text:a xlink:type="simple" xlink:href="https://example.org/">a link</text:a></text:p>
</office:text></office:body></office:document>
)";
}

// Has LibreOffice turn a hand-written OpenDocument into RTF, then reads it with Rtf_A_Documento
// and checks text, runs, lists, table, picture and link.
TEST_F(RtfLibreOffice, RtfDeLibreOfficeSeLee)
{
    const QString fodt = carpeta.escribir(QStringLiteral("suyo.fodt"), Documento_Fodt());
    QFile f(Convertir(carpeta, fodt, QStringLiteral("rtf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QString aviso;
    // The reader must report success and leave the warning string empty.
    ASSERT_TRUE(Rtf_A_Documento(f.readAll(), &doc, &aviso));
    EXPECT_TRUE(aviso.isEmpty()) << aviso.toStdString();
    const QString plano = doc.toPlainText();
    // startsWith is used because the list, table and picture paragraphs follow the first
    // paragraph.
    EXPECT_TRUE(plano.startsWith(QStringLiteral("Plain bold and italic ñ € Ж 日本"))) << plano.toStdString();
    EXPECT_EQ(Textos_Con(doc, Es_Negrita), QStringList{QStringLiteral("bold")});
    EXPECT_EQ(Textos_Con(doc, Es_Cursiva), QStringList{QStringLiteral("italic")});
    EXPECT_EQ(Elementos_Lista(doc), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("two.a"),
                                                 QStringLiteral("first"), QStringLiteral("second")}));
    // Records indent:style for each list block. The nested "two.a" is expected at indent 2 with
    // circles, coming from the level-2 "◦" bullet.
    QStringList niveles;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (const QTextList *l = b.textList())
            niveles << QStringLiteral("%1:%2").arg(l->format().indent()).arg(l->format().style());
    EXPECT_EQ(niveles, (QStringList{QStringLiteral("1:%1").arg(QTextListFormat::ListDisc),
                                    QStringLiteral("1:%1").arg(QTextListFormat::ListDisc),
                                    QStringLiteral("2:%1").arg(QTextListFormat::ListCircle),
                                    QStringLiteral("1:%1").arg(QTextListFormat::ListDecimal),
                                    QStringLiteral("1:%1").arg(QTextListFormat::ListDecimal)}));
    EXPECT_EQ(Celdas(doc), (QStringList{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("a2"), QStringLiteral("b2")}));
    int imagenes = 0;
    QStringList enlaces;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (cf.isImageFormat()) {
                ++imagenes;
                // 2 cm at 96 px per inch is 2 / 2.54 × 96 ≈ 75.6 px, and up to 2 px of difference
                // is allowed.
                EXPECT_NEAR(cf.toImageFormat().width(), 2 / 2.54 * 96, 2);
            }
            // Each link fragment is recorded as text=href, so both the visible text and the target
            // are compared.
            if (cf.isAnchor())
                enlaces << it.fragment().text() + QLatin1Char('=') + cf.anchorHref();
        }
    EXPECT_EQ(imagenes, 1);
    EXPECT_EQ(enlaces, QStringList{QStringLiteral("a link=https://example.org/")});
}

} // namespace

// ---- bookmarks ----

namespace pruebas_rtf {
QMap<QString, QString> Textos_Marcados(const QTextDocument &doc); // in PruebasRtf.cpp
void Marcar(QTextDocument &doc, int desde, int hasta, const QString &nombre);
}

namespace {

// The paragraphs of a flat OpenDocument text and the text each bookmark marks ("|" between
// paragraphs; a bookmark at a point marks nothing).
struct TextoOdt
{
    // One entry per text:p or text:h found inside office:text, holding its character data, spaces
    // and tabs.
    QStringList parrafos;
    // A bookmark name maps to the text it marks. A bookmark at a single point maps to an empty
    // string, so it is still counted.
    QMap<QString, QString> marcas;
};

// Streams the XML once, appending text to the current paragraph and to every bookmark still open.
// Parse errors are reported with EXPECT, since the function has to return a value.
TextoOdt Leer_Fodt(const QString &fichero)
{
    TextoOdt r;
    QFile f(fichero);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fichero.toStdString();
    QXmlStreamReader xml(&f);
    // -1 means the bookmark is open but has not yet received text.
    QMap<QString, int> abiertas; // name -> paragraph where it last got text
    bool enTexto = false, enParrafo = false;
    // Text outside a paragraph is dropped, which also drops whitespace between elements.
    const auto anadir = [&](const QString &texto) {
        if (!enParrafo)
            return;
        r.parrafos.last() += texto;
        for (auto it = abiertas.begin(); it != abiertas.end(); ++it) {
            // When an open bookmark last got text in an earlier paragraph, "|" is added first. For
            // example, "tres" in paragraph 1 followed by "Cuatro" in paragraph 2 gives
            // "tres|Cuatro". The stored value is the paragraph count, which is a one-based index.
            if (it.value() >= 0 && it.value() != r.parrafos.size())
                r.marcas[it.key()] += QLatin1Char('|');
            it.value() = int(r.parrafos.size());
            r.marcas[it.key()] += texto;
        }
    };
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView nombre = xml.qualifiedName();
        if (xml.isStartElement()) {
            // Read for every start element but used only by the bookmark branches.
            const QString marca = xml.attributes().value(QStringLiteral("text:name")).toString();
            if (nombre == QLatin1String("office:text"))
                enTexto = true;
            else if (enTexto && (nombre == QLatin1String("text:p") || nombre == QLatin1String("text:h"))) {
                r.parrafos << QString();
                enParrafo = true;
            } else if (nombre == QLatin1String("text:s"))
                anadir(QString(qMax(1, xml.attributes().value(QStringLiteral("text:c")).toInt()), QLatin1Char(' ')));
            else if (nombre == QLatin1String("text:tab"))
                anadir(QStringLiteral("\t"));
            else if (nombre == QLatin1String("text:bookmark-start")) {
                // The key is also created in marcas, so a bookmark with no text still shows up as
                // "".
                abiertas[marca] = -1;
                r.marcas[marca];
            } else if (nombre == QLatin1String("text:bookmark-end"))
                abiertas.remove(marca);
            else if (nombre == QLatin1String("text:bookmark"))
                r.marcas[marca];
        } else if (xml.isEndElement() && (nombre == QLatin1String("text:p") || nombre == QLatin1String("text:h"))) {
            // Ends the paragraph, so nothing is appended until the next text:p or text:h starts.
            enParrafo = false;
        } else if (xml.isCharacters() && enParrafo) {
            anadir(xml.text().toString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

// Writes two bookmarked ranges as RTF, converts them to flat OpenDocument, and checks where
// LibreOffice puts them.
TEST_F(RtfLibreOffice, NuestrosMarcadoresAbrenEnLibreOffice)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Uno dos tres"));
    c.insertBlock();
    c.insertText(QStringLiteral("Cuatro cinco"));
    // Positions 4–7 of "Uno dos tres" are "dos".
    pruebas_rtf::Marcar(doc, 4, 7, QStringLiteral("con espacios"));
    // Positions 8–19 run from "tres" (8–12), across the block separator at 12, to "Cuatro"
    // (13–19). The name tests spaces, braces, a backslash and non-ASCII characters in the output.
    pruebas_rtf::Marcar(doc, 8, 19, QStringLiteral("ñandú {x} \\ €"));
    const QString rtf = carpeta.escribir(QStringLiteral("marcas.rtf"), Documento_A_Rtf(doc));
    const TextoOdt leido = Leer_Fodt(Convertir(carpeta, rtf, QStringLiteral("fodt")));
    EXPECT_EQ(leido.parrafos, (QStringList{QStringLiteral("Uno dos tres"), QStringLiteral("Cuatro cinco")}));
    EXPECT_EQ(leido.marcas.value(QStringLiteral("con espacios")), QStringLiteral("dos"));
    EXPECT_EQ(leido.marcas.value(QStringLiteral("ñandú {x} \\ €")), QStringLiteral("tres|Cuatro"));
    // Exactly two bookmarks, so the writer adds no extra ones for LibreOffice to import.
    EXPECT_EQ(leido.marcas.size(), 2) << leido.marcas.keys().join(QLatin1Char(',')).toStdString();
}

// Bookmarks written by LibreOffice, one range and one point, must come back from our reader with
// their names and text.
TEST_F(RtfLibreOffice, MarcadoresDeLibreOfficeSeLeen)
{
    const QByteArray fodt = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
 <text:p>Antes <text:bookmark-start text:name="Mi marca ñ"/>marcado<text:bookmark-end text:name="Mi marca ñ"/> después</text:p>
 <text:p>Aquí<text:bookmark text:name="punto"/>X fin</text:p>
</office:text></office:body></office:document>
)";
    QFile f(Convertir(carpeta, carpeta.escribir(QStringLiteral("marcas.fodt"), fodt), QStringLiteral("rtf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QString aviso;
    ASSERT_TRUE(Rtf_A_Documento(f.readAll(), &doc, &aviso));
    EXPECT_TRUE(aviso.isEmpty()) << aviso.toStdString();
    // toPlainText separates the two paragraphs with "\n".
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Antes marcado después\nAquíX fin"));
    // The expectation takes the point bookmark "punto" to cover the single character after it,
    // "X".
    EXPECT_EQ(pruebas_rtf::Textos_Marcados(doc),
              (QMap<QString, QString>{{QStringLiteral("Mi marca ñ"), QStringLiteral("marcado")},
                                      {QStringLiteral("punto"), QStringLiteral("X")}}));
}

} // namespace

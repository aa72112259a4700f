// The RTF reader and writer: a rich document survives a save and reload unchanged, pieces of
// RTF as other programs write them load as they should, and damaged or foreign data neither
// crashes the reader nor costs the document it was meant to replace.

#include "media/AccionesProcesador.h"
#include "media/Rtf.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vandolin;

// googletest uses this overload to print QString values in failure messages as quoted text instead
// of raw bytes.
inline void PrintTo(const QString &texto, std::ostream *salida) { *salida << '"' << texto.toStdString() << '"'; }

namespace pruebas_rtf {

// One line per paragraph, table and cell with everything the RTF keeps, so that two documents
// compare by their lines.
QString Describir_Caracter(const QTextCharFormat &f, const QTextDocument &doc)
{
    // The result is a space-separated list such as "f=Courier New pt=16 b i u s fg=#ff0000
    // bg=#008000". The font family and size fall back to the document's default font when the
    // format sets none (size 0 or less). Any weight from DemiBold up counts as bold.
    QStringList r;
    const QStringList familias = f.fontFamilies().toStringList();
    r << QStringLiteral("f=") + (familias.isEmpty() ? doc.defaultFont().family() : familias.first());
    r << QStringLiteral("pt=%1").arg(f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF());
    if (f.fontWeight() >= QFont::DemiBold) r << QStringLiteral("b");
    if (f.fontItalic()) r << QStringLiteral("i");
    if (f.fontUnderline()) r << QStringLiteral("u");
    if (f.fontStrikeOut()) r << QStringLiteral("s");
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) r << QStringLiteral("sup");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) r << QStringLiteral("sub");
    // Colours are listed only when a brush is set, as #rrggbb, so "no colour" and "black" stay
    // distinct.
    if (f.foreground().style() != Qt::NoBrush) r << QStringLiteral("fg=") + f.foreground().color().name();
    if (f.background().style() != Qt::NoBrush) r << QStringLiteral("bg=") + f.background().color().name();
    if (f.isAnchor()) r << QStringLiteral("href=") + f.anchorHref();
    if (f.isImageFormat()) {
        // a picture without its own size shows at the size of its image
        const QTextImageFormat imagen = f.toImageFormat();
        // A width of 0 or less means the format has no size of its own. The natural size is then
        // read from the image resource's bytes, so an explicit 40x20 and a natural 16x16 are
        // described the same way.
        QSizeF tamano(imagen.width(), imagen.height());
        if (tamano.width() <= 0) {
            QImage i;
            i.loadFromData(doc.resource(QTextDocument::ImageResource, QUrl(imagen.name())).toByteArray());
            tamano = i.size();
        }
        r << QStringLiteral("img=%1x%2").arg(qRound(tamano.width())).arg(qRound(tamano.height()));
    }
    return r.join(QLatin1Char(' '));
}

QString Describir_Bloque(const QTextBlock &b, const QTextDocument &doc)
{
    const QTextBlockFormat f = b.blockFormat();
    const Qt::Alignment a = f.alignment();
    // Justify is tested first, then centre, then right. Anything else, including no alignment at
    // all, is described as L.
    QString r = QStringLiteral("P ")
                + QLatin1Char(a & Qt::AlignJustify ? 'J' : a & Qt::AlignHCenter ? 'C' : a & Qt::AlignRight ? 'R' : 'L');
    // The values are in the order left, right, first-line indent, top, bottom, rounded, for
    // example "m=48,24,-12,8,16".
    r += QStringLiteral(" m=%1,%2,%3,%4,%5").arg(qRound(f.leftMargin())).arg(qRound(f.rightMargin()))
             .arg(qRound(f.textIndent())).arg(qRound(f.topMargin())).arg(qRound(f.bottomMargin()));
    // The line-height type is written as its enum number followed by the value, for example
    // "lh=1:150" for 150 % proportional spacing.
    if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
        r += QStringLiteral(" lh=%1:%2").arg(f.lineHeightType()).arg(qRound(f.lineHeight()));
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        r += QStringLiteral(" salto");
    for (const QTextOption::Tab &t : f.tabPositions())
        r += QStringLiteral(" tab=%1:%2").arg(t.type).arg(qRound(t.position));
    // The list part is the style number, the indent and the block's item number, which counts from
    // 0.
    if (const QTextList *l = b.textList())
        r += QStringLiteral(" lista=%1:%2:%3").arg(l->format().style()).arg(l->format().indent()).arg(l->itemNumber(b));
    // A format tag is written only when it differs from the previous fragment's, so the same text
    // split into fragments differently still describes the same way.
    QString anterior;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QString d = Describir_Caracter(it.fragment().charFormat(), doc);
        if (d != anterior)
            r += QStringLiteral(" <") + d + QLatin1Char('>');
        anterior = d;
        r += it.fragment().text();
    }
    return r;
}

void Describir_Frame(const QTextFrame *frame, const QTextDocument &doc, QStringList &lineas)
{
    // Tables are checked before plain frames because a table is also a frame. Other frames are
    // described recursively, and blocks directly.
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const auto *tabla = qobject_cast<const QTextTable *>(it.currentFrame())) {
            QStringList anchos;
            // Each table line gives rows x columns and the raw column widths, rounded.
            for (const QTextLength &l : tabla->format().columnWidthConstraints())
                anchos << QString::number(qRound(l.rawValue()));
            lineas << QStringLiteral("T %1x%2 w=%3").arg(tabla->rows()).arg(tabla->columns()).arg(anchos.join(QLatin1Char(',')));
            for (int r = 0; r < tabla->rows(); ++r)
                for (int c = 0; c < tabla->columns(); ++c) {
                    const QTextTableCell celda = tabla->cellAt(r, c);
                    // For a position covered by a merged cell, cellAt returns the spanning cell,
                    // whose row or column differs. Skipping those lists each merged cell once, at
                    // its top-left, with its spans.
                    if (celda.row() != r || celda.column() != c)
                        continue;
                    lineas << QStringLiteral("C %1,%2 %3x%4").arg(r).arg(c).arg(celda.rowSpan()).arg(celda.columnSpan());
                    // Only a cell's own paragraphs are listed, indented by two spaces; frames
                    // nested in a cell are skipped.
                    for (auto ic = celda.begin(); !ic.atEnd(); ++ic)
                        if (!ic.currentFrame())
                            lineas << QStringLiteral("  ") + Describir_Bloque(ic.currentBlock(), doc);
                }
        } else if (it.currentFrame()) {
            Describir_Frame(it.currentFrame(), doc, lineas);
        } else {
            lineas << Describir_Bloque(it.currentBlock(), doc);
        }
    }
}

QStringList Describir(const QTextDocument &doc)
{
    QStringList lineas;
    Describir_Frame(doc.rootFrame(), doc, lineas);
    return lineas;
}

// A solid-colour PNG, so the image test can check its size and a pixel's colour after the round
// trip.
QByteArray Png(int ancho, int alto, QColor color)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return datos;
}

// The image test calls this twice and compares the bytes, so it relies on the same input encoding
// to the same bytes.
QByteArray Jpeg(int ancho, int alto)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    QByteArray datos;
    QBuffer b(&datos);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "JPG", 80);
    return datos;
}

// A document with every feature the RTF keeps.
void Llenar_Documento_Completo(QTextDocument &doc)
{
    // The centred bold 16-point title mixes accented, currency and quote characters, which RTF
    // must escape.
    QTextCursor c(&doc);
    QTextBlockFormat titulo;
    titulo.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(titulo);
    QTextCharFormat negrita;
    negrita.setFontWeight(QFont::Bold);
    negrita.setFontPointSize(16);
    c.insertText(QStringLiteral("Título: Perro ñandú € – «cañón»"), negrita);

    QTextBlockFormat parrafo;
    parrafo.setAlignment(Qt::AlignJustify);
    parrafo.setLeftMargin(30);
    parrafo.setRightMargin(15);
    parrafo.setTextIndent(10);
    parrafo.setTopMargin(6);
    parrafo.setBottomMargin(12);
    parrafo.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    // The tab stops are given out of order (300 before 120), and the description lists them in
    // that order. The round trip therefore also checks that their order is kept.
    parrafo.setTabPositions({QTextOption::Tab(300, QTextOption::RightTab), QTextOption::Tab(120, QTextOption::LeftTab)});
    c.insertBlock(parrafo, QTextCharFormat());
    // Each run starts from a fresh format with one property set, so a lost property shows as a
    // difference in just that run.
    const auto trozo = [&](const QString &texto, auto ajustar) {
        QTextCharFormat f;
        ajustar(f);
        c.insertText(texto, f);
    };
    trozo(QStringLiteral("normal "), [](QTextCharFormat &) {});
    trozo(QStringLiteral("negrita "), [](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
    trozo(QStringLiteral("cursiva "), [](QTextCharFormat &f) { f.setFontItalic(true); });
    trozo(QStringLiteral("subrayado "), [](QTextCharFormat &f) { f.setFontUnderline(true); });
    trozo(QStringLiteral("tachado "), [](QTextCharFormat &f) { f.setFontStrikeOut(true); });
    trozo(QStringLiteral("rojo "), [](QTextCharFormat &f) { f.setForeground(QColor(200, 0, 0)); });
    trozo(QStringLiteral("resaltado "), [](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); });
    trozo(QStringLiteral("2"), [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
    trozo(QStringLiteral("i"), [](QTextCharFormat &f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
    trozo(QStringLiteral(" serif 14 "), [](QTextCharFormat &f) {
        f.setFontFamilies({QStringLiteral("Liberation Serif")});
        f.setFontPointSize(14);
    });
    // A tab, a line separator, braces and backslashes are all characters that RTF writes as
    // control symbols or words.
    trozo(QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + QStringLiteral("c {llaves} \\barra\\"),
          [](QTextCharFormat &) {});
    // Several scripts and a character outside the Basic Multilingual Plane, which needs a
    // surrogate pair.
    trozo(QStringLiteral(" Ελληνικά русский 日本語 😀 ŠŽšžŸ‰"), [](QTextCharFormat &) {});
    trozo(QStringLiteral("enlace"), [](QTextCharFormat &f) {
        f.setAnchor(true);
        f.setAnchorHref(QStringLiteral("https://example.org/perros?raza=galgo&x=1"));
        f.setFontUnderline(true);
    });

    QTextBlockFormat normal;
    c.insertBlock(normal, QTextCharFormat());
    c.insertText(QStringLiteral("viñeta uno"));
    QTextListFormat vinetas;
    vinetas.setStyle(QTextListFormat::ListDisc);
    vinetas.setIndent(1);
    // The outer disc list takes "viñeta uno" as its first item. "anidada" starts a circle list at
    // indent 2, and lista->add puts "viñeta tres" back into the outer list after the nested item.
    QTextList *lista = c.createList(vinetas);
    c.insertBlock();
    c.insertText(QStringLiteral("viñeta dos"));
    c.insertBlock();
    c.insertText(QStringLiteral("anidada"));
    QTextListFormat anidada;
    anidada.setStyle(QTextListFormat::ListCircle);
    anidada.setIndent(2);
    c.createList(anidada);
    c.insertBlock();
    c.insertText(QStringLiteral("viñeta tres"));
    lista->add(c.block());
    // A decimal list and a letter list of two items each. Passing a plain block format to
    // insertBlock starts each one outside the previous list.
    for (const auto &[estilo, texto] : {std::pair{QTextListFormat::ListDecimal, "número"},
                                       std::pair{QTextListFormat::ListLowerAlpha, "letra"}}) {
        QTextListFormat numerada;
        numerada.setStyle(estilo);
        numerada.setIndent(1);
        c.insertBlock(normal);
        c.insertText(QString::fromUtf8(texto) + QStringLiteral(" 1"));
        QTextList *l = c.createList(numerada);
        c.insertBlock();
        c.insertText(QString::fromUtf8(texto) + QStringLiteral(" 2"));
        l->add(c.block());
    }

    // This block begins on a new page.
    QTextBlockFormat salto;
    salto.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(salto);
    c.insertText(QStringLiteral("Página nueva"));

    // The three columns have fixed widths of 100, 150 and 200. Every cell gets bold text, and cell
    // (2,0) also gets a second paragraph.
    QTextTableFormat tf;
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                  QTextLength(QTextLength::FixedLength, 150),
                                  QTextLength(QTextLength::FixedLength, 200)});
    QTextTable *tabla = c.insertTable(3, 3, tf);
    const char *textos[3][3] = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            tabla->cellAt(r, k).firstCursorPosition().insertText(QString::fromLatin1(textos[r][k]), negrita);
    tabla->cellAt(2, 0).lastCursorPosition().insertBlock();
    tabla->cellAt(2, 0).lastCursorPosition().insertText(QStringLiteral("segunda línea"));
    // Row 0 columns 0 and 1 become one cell, and column 2 rows 1 and 2 become one cell. This
    // exercises horizontal and vertical merges.
    tabla->mergeCells(0, 0, 1, 2);
    tabla->mergeCells(1, 2, 2, 1);

    // Moving to End leaves the table, so the pictures go into the paragraph that follows it.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("Fotos: "));
    // The pictures live as document resources under "mem:" names. The PNG is shown at 40x20, twice
    // its 20x10 pixels, while the JPEG has no size and shows at its own 16x16.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:png")), Png(20, 10, Qt::red));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:jpg")), Jpeg(16, 16));
    QTextImageFormat png;
    png.setName(QStringLiteral("mem:png"));
    png.setWidth(40);
    png.setHeight(20);
    c.insertImage(png);
    QTextImageFormat jpg;
    jpg.setName(QStringLiteral("mem:jpg"));
    c.insertImage(jpg);
    c.insertBlock(normal);
    c.insertText(QStringLiteral("Fin."));
}

QStringList Leer_Descripcion(const QByteArray &rtf, QString *aviso = nullptr)
{
    QTextDocument doc;
    // EXPECT rather than ASSERT, so a failed read is recorded but the description is still
    // returned to the caller.
    EXPECT_TRUE(Rtf_A_Documento(rtf, &doc, aviso));
    return Describir(doc);
}

} // namespace pruebas_rtf

using namespace pruebas_rtf;

namespace {

TEST(Rtf, DocumentoCompletoSobreviveGuardarYLeer)
{
    QTextDocument original;
    Llenar_Documento_Completo(original);
    const QByteArray rtf = Documento_A_Rtf(original);
    QTextDocument leido;
    // The warning starts non-empty, so an empty value afterwards proves that the reader clears it
    // on success.
    QString aviso = QStringLiteral("x");
    ASSERT_TRUE(Rtf_A_Documento(rtf, &leido, &aviso));
    EXPECT_TRUE(aviso.isEmpty()) << aviso.toStdString();
    const QStringList esperado = Describir(original);
    const QStringList obtenido = Describir(leido);
    // The full descriptions are compared as single strings, so a failure prints every differing
    // line.
    EXPECT_EQ(obtenido.join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());
    // writing again gives the same bytes: nothing drifts from one save to the next
    EXPECT_EQ(Documento_A_Rtf(leido), rtf);
}

TEST(Rtf, ImagenesGuardanSusBytesYSuTamano)
{
    QTextDocument original;
    Llenar_Documento_Completo(original);
    QTextDocument leido;
    ASSERT_TRUE(Rtf_A_Documento(Documento_A_Rtf(original), &leido));
    // In document order the PNG comes first and the JPEG second. Only the JPEG's bytes are
    // compared exactly; the PNG is checked by decoding it.
    QList<QTextImageFormat> imagenes;
    for (QTextBlock b = leido.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                imagenes << it.fragment().charFormat().toImageFormat();
    ASSERT_EQ(imagenes.size(), 2);
    const QVariant jpeg = leido.resource(QTextDocument::ImageResource, QUrl(imagenes[1].name()));
    EXPECT_EQ(jpeg.toByteArray(), Jpeg(16, 16)) << "the JPEG is kept as it was, not re-compressed";
    EXPECT_EQ(qRound(imagenes[1].width()), 16);
    const QVariant png = leido.resource(QTextDocument::ImageResource, QUrl(imagenes[0].name()));
    QImage imagen;
    ASSERT_TRUE(imagen.loadFromData(png.toByteArray()));
    EXPECT_EQ(imagen.size(), QSize(20, 10));
    EXPECT_EQ(imagen.pixelColor(3, 3), QColor(Qt::red));
}

TEST(Rtf, CabeceraYPieViajanAparte)
{
    QTextDocument cuerpo, cabecera, pie;
    cuerpo.setPlainText(QStringLiteral("cuerpo"));
    cabecera.setPlainText(QStringLiteral("cabecera ñ"));
    pie.setPlainText(QStringLiteral("pie de página\nsegunda"));
    const QByteArray rtf = Documento_A_Rtf(cuerpo, &cabecera, &pie);
    QTextDocument c2, h2, p2;
    // Body, header and footer go to separate documents, and the footer's two paragraphs must stay
    // two.
    ASSERT_TRUE(Rtf_A_Documento(rtf, PartesDocumentoRtf{&c2, &h2, &p2}));
    EXPECT_EQ(c2.toPlainText(), QStringLiteral("cuerpo"));
    EXPECT_EQ(h2.toPlainText(), QStringLiteral("cabecera ñ"));
    EXPECT_EQ(p2.toPlainText(), QStringLiteral("pie de página\nsegunda"));
    // a reader that wants only the body never sees the header's text in it
    QTextDocument solo;
    // A reader given only a body document must still skip the header and footer groups.
    ASSERT_TRUE(Rtf_A_Documento(rtf, &solo));
    EXPECT_EQ(solo.toPlainText(), QStringLiteral("cuerpo"));
}

// Pieces of RTF as other programs write them, and the plain text they must give.
TEST(Rtf, TextoEscapadoYCodificado)
{
    const struct { const char *rtf; const char *texto; } casos[] = {
        {"{\\rtf1\\ansi caf\\'e9 \\'80 \\'93x\\'94}", "café € “x”"},
        {"{\\rtf1\\ansi\\uc1\\u8364?\\u-3851? fin}", "€\xef\x83\xb5 fin"},
        {"{\\rtf1\\ansi\\uc2\\u1071\\'c0\\'c1x\\uc0\\u1046 y}", "Яx\xd0\x96y"},
        {"{\\rtf1\\ansi{\\uc3\\u1071 abcd}e}", "Яde"},
        {"{\\rtf1\\ansi\\u-10179?\\u-8704?}", "😀"},
        {"{\\rtf1\\ansi \\{\\}\\\\ a\\tab b\\line c\\~d\\emdash\\bullet}", "{}\\ a\tb\xe2\x80\xa8" "c\xc2\xa0" "d—•"},
        {"{\\rtf1\\ansi uno\\par dos\\par}", "uno\ndos"},
        {"{\\rtf1\\ansi uno\r\n\\par\r\ndos}", "uno\ndos"},
        {"{\\rtf1\\ansi\\foo123\\barbaz texto{\\*\\desconocido oculto}{\\*\\bkmkstart m} fin}", "texto fin"},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss{\\*\\panose 020b}Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
         "{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}}{\\*\\generator G;}visible}", "visible"},
        {"{\\rtf1\\ansi {\\pict\\wmetafile8\\picw10 0102}tras {\\object{\\*\\objdata 01}{\\result res}}}", "tras res"},
        {"{\\rtf1\\ansi a{\\pict\\pngblip\\bin3 {}}}b}", "ab"},
        {"{\\rtf1\\ansi {\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}item}", "item"},
    };
    for (const auto &caso : casos) {
        QTextDocument doc;
        ASSERT_TRUE(Rtf_A_Documento(QByteArray(caso.rtf), &doc)) << caso.rtf;
        // toRawText keeps line separators and non-breaking spaces that toPlainText would turn into
        // ordinary characters.
        EXPECT_EQ(doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')).toStdString(),
                  std::string(caso.texto)) << caso.rtf;
    }
}

TEST(Rtf, FormatoDeCaracterYParrafoLeido)
{
    // \deff1 makes font 1 the default for text without \f. Colour 0 in the table is empty, so \cf1
    // is the red entry and \highlight2 the green one.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Courier New;}{\\f1\\fnil Liberation Sans;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
        "\\pard\\qr\\li720\\ri360\\fi-180\\sb120\\sa240\\sl-300\\slmult0 plain {\\b\\i\\ul\\strike\\f0\\fs32\\cf1\\highlight2 todo}"
        " {\\b bold\\b0  not}\\par"
        "\\pard\\qc\\sl360\\slmult1\\tqc\\tx1440\\tx2880 centro\\par"
        "\\pard\\pagebb tras salto\\page despues\\par}";
    QTextDocument doc;
    ASSERT_TRUE(Rtf_A_Documento(rtf, &doc));
    const QStringList d = Describir(doc);
    // The trailing \par adds no empty paragraph, and \page splits the last paragraph, which gives
    // four paragraphs.
    ASSERT_EQ(d.size(), 4) << d.join('\n').toStdString();
    const QString sans = QStringLiteral("f=Liberation Sans pt=12");
    // Lengths in twips are divided by 15: \li720 gives 48, \fi-180 gives -12, and \sl-300 with
    // \slmult0 gives a fixed height of 20. \fs32 is in half-points, giving 16. Each tag starts
    // with a space, so "plain  <" is the text "plain " followed by a tag.
    EXPECT_EQ(d[0], QStringLiteral("P R m=48,24,-12,8,16 lh=2:20 <%1>plain  <f=Courier New pt=16 b i u s fg=#ff0000 bg=#008000>todo"
                                   " <%1>  <%1 b>bold <%1> not").arg(sans));
    // \sl360 with \slmult1 is 360/240 lines, giving proportional 150. \tqc applies only to the
    // next \tx, so 1440 becomes a centre tab at 96 and 2880 a left tab at 192.
    EXPECT_EQ(d[1], QStringLiteral("P C m=0,0,0,0,0 lh=1:150 tab=2:96 tab=0:192 <%1>centro").arg(sans));
    EXPECT_EQ(d[2], QStringLiteral("P L m=0,0,0,0,0 salto <%1>tras salto").arg(sans));
    // The paragraph started by \page carries the page break too.
    EXPECT_EQ(d[3], QStringLiteral("P L m=0,0,0,0,0 salto <%1>despues").arg(sans));
}

// Lists as word processors write them: a list table with levels, and the older \pn form.
TEST(Rtf, ListasConNiveles)
{
    // \ls3 refers to list 77 through the override table, and \ilvl picks one of its three levels.
    // The expected styles show each level's numbering code, and the indent is the level plus one.
    // The old \pn form gives a disc list.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid9{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
        "{\\listlevel\\levelnfc23{\\leveltext\\'01o;}}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'02);}}\\listid77}}"
        "{\\*\\listoverridetable{\\listoverride\\listid77\\listoverridecount0\\ls3}}"
        "{\\listtext 1.\\tab}\\pard\\ls3\\ilvl0\\li720\\fi-360 uno\\par"
        "{\\listtext o\\tab}\\pard\\ls3\\ilvl1 sub\\par"
        "\\pard\\ls3\\ilvl2 letra\\par"
        "\\pard\\ls3\\ilvl0 dos\\par"
        "\\pard fuera\\par"
        "{\\pntext\\'b7\\tab}\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}viejo\\par}";
    QTextDocument doc;
    ASSERT_TRUE(Rtf_A_Documento(rtf, &doc));
    QStringList listas;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList *l = b.textList();
        listas << b.text() + QStringLiteral(":")
                      + (l ? QStringLiteral("%1/%2/%3").arg(l->format().style()).arg(l->format().indent()).arg(l->itemNumber(b) + 1)
                           : QStringLiteral("-"));
        // The reader turns \li720 into list indentation, so a list paragraph must have no left
        // margin of its own.
        if (l) {
            EXPECT_EQ(b.blockFormat().leftMargin(), 0) << "the list indents, not the margin";
        }
    }
    // "dos" is item 2 of level 0, because numbering continues past the nested items. "fuera"
    // follows a \pard without \ls and belongs to no list.
    EXPECT_EQ(listas, (QStringList{
        QStringLiteral("uno:%1/1/1").arg(QTextListFormat::ListDecimal),
        QStringLiteral("sub:%1/2/1").arg(QTextListFormat::ListCircle),
        QStringLiteral("letra:%1/3/1").arg(QTextListFormat::ListLowerAlpha),
        QStringLiteral("dos:%1/1/2").arg(QTextListFormat::ListDecimal),
        QStringLiteral("fuera:-"),
        QStringLiteral("viejo:%1/1/1").arg(QTextListFormat::ListDisc)}));
}

TEST(Rtf, EnlacesYCampos)
{
    // The quoted link address has %20 decoded to a space, while the unquoted mailto address is
    // taken as written. A PAGE field keeps only its result text "7", with no link.
    const QByteArray rtf =
        "{\\rtf1\\ansi ver {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a%20b\" }}{\\fldrslt{\\ul\\cf1 la web}}} y "
        "{\\field{\\*\\fldinst HYPERLINK mailto:a@b.c}{\\fldrslt correo}} y "
        "{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}} fin\\par}";
    QTextDocument doc;
    ASSERT_TRUE(Rtf_A_Documento(rtf, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ver la web y correo y 7 fin"));
    QStringList enlaces;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor())
            enlaces << it.fragment().text() + QStringLiteral("=") + it.fragment().charFormat().anchorHref();
    // Each link's text and address, read from the single paragraph's fragments.
    EXPECT_EQ(enlaces, (QStringList{QStringLiteral("la web=https://example.org/a b"),
                                    QStringLiteral("correo=mailto:a@b.c")}));
}

// Tables as Word and LibreOffice write them: merge marks, and rows of different widths.
TEST(Rtf, TablasConCeldasUnidas)
{
    // The two rows' \cellx boundaries (1000, 2000, 3000 and 1500, 2000, 3000) combine into 1000,
    // 1500, 2000, 3000. That gives four columns of 1000, 500, 500 and 1000 twips, which are 67,
    // 33, 33 and 67 after dividing by 15.
    const QByteArray rtf =
        "{\\rtf1\\ansi antes\\par"
        "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000"
        "\\pard\\intbl a\\cell\\cell\\pard\\intbl c\\par c2\\cell\\row"
        "\\trowd\\cellx1500\\cellx2000\\clvmrg\\cellx3000"
        "\\pard\\intbl x\\cell y\\cell\\cell\\row"
        "\\pard despues\\par}";
    QTextDocument doc;
    ASSERT_TRUE(Rtf_A_Documento(rtf, &doc));
    const QStringList d = Describir(doc);
    const QString f = QStringLiteral(" <f=%1 pt=12>").arg(doc.defaultFont().family());
    // Row 0: "a" runs to 2000 across columns 0 to 2 because of the \clmrg cell. "c" and "c2" form
    // one cell spanning both rows because of \clvmgf. Row 1: "x" covers columns 0 and 1, "y"
    // covers column 2, and the \clvmrg cell joins the one above.
    EXPECT_EQ(d, (QStringList{
        QStringLiteral("P L m=0,0,0,0,0") + f + QStringLiteral("antes"),
        QStringLiteral("T 2x4 w=67,33,33,67"),
        QStringLiteral("C 0,0 1x3"), QStringLiteral("  P L m=0,0,0,0,0") + f + QStringLiteral("a"),
        QStringLiteral("C 0,3 2x1"), QStringLiteral("  P L m=0,0,0,0,0") + f + QStringLiteral("c"),
        QStringLiteral("  P L m=0,0,0,0,0") + f + QStringLiteral("c2"),
        QStringLiteral("C 1,0 1x2"), QStringLiteral("  P L m=0,0,0,0,0") + f + QStringLiteral("x"),
        QStringLiteral("C 1,2 1x1"), QStringLiteral("  P L m=0,0,0,0,0") + f + QStringLiteral("y"),
        QStringLiteral("P L m=0,0,0,0,0") + f + QStringLiteral("despues")}))
        << d.join('\n').toStdString();
}

TEST(Rtf, DatosQueNoSonRtfNoTocanElDocumento)
{
    // Empty data, plain text, a cut-off RTF header and another format's header must each be
    // refused with the same message, leaving the document's text untouched.
    for (const QByteArray &datos : {QByteArray(), QByteArray("texto plano"), QByteArray("{\\rt"),
                                    QByteArray("PK\x03\x04 zip")}) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("lo que había"));
        QString aviso;
        EXPECT_FALSE(Rtf_A_Documento(datos, &doc, &aviso));
        EXPECT_EQ(aviso, QStringLiteral("The data is not an RTF document."));
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("lo que había"));
    }
}

TEST(Rtf, ImagenesQueNoSePuedenMostrarSeAvisan)
{
    QTextDocument doc;
    QString aviso;
    // An EMF picture and PNG data whose bytes do not decode are both counted in the warning, while
    // the text around them is kept.
    ASSERT_TRUE(Rtf_A_Documento("{\\rtf1 a{\\pict\\emfblip 0102}{\\pict\\pngblip 00ff}b\\par}", &doc, &aviso));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(aviso, QStringLiteral("2 picture(s) in a format that cannot be shown were left out."));
}

// Cut at every 97th byte and with bytes flipped at random, the full document must load
// without a crash, keep what came before the cut and say that it is damaged.
TEST(Rtf, RtfDanadoMuestraLoQueSePuedeLeer)
{
    QTextDocument original;
    Llenar_Documento_Completo(original);
    const QByteArray rtf = Documento_A_Rtf(original);
    const QString primero = QStringLiteral("Título: Perro ñandú");
    // Adding 11, the length of the searched escape text, puts finPrimero just past it. From that
    // cut onward, the title's opening words must appear.
    const int finPrimero = rtf.indexOf("\\'f1and\\'fa") + 11;
    ASSERT_GT(finPrimero, 11);
    // Every cut must still load and report damage, even a cut in the middle of an escape, group or
    // picture.
    for (int corte = 97; corte < rtf.size(); corte += 97) {
        QTextDocument doc;
        QString aviso;
        ASSERT_TRUE(Rtf_A_Documento(rtf.left(corte), &doc, &aviso)) << corte;
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("The RTF document is damaged"))) << corte;
        if (corte >= finPrimero) {
            EXPECT_TRUE(doc.toPlainText().startsWith(primero)) << corte;
        }
    }
    // A fixed seed repeats the same damage on every run. Each round overwrites 1 to 6 bytes at
    // random places, ignores the result, and only requires no crash and no more than 200
    // paragraphs.
    QRandomGenerator azar(20261213);
    for (int vuelta = 0; vuelta < 300; ++vuelta) {
        QByteArray roto = rtf;
        const int cambios = 1 + int(azar.bounded(6));
        for (int i = 0; i < cambios; ++i)
            roto[int(azar.bounded(roto.size()))] = char(azar.bounded(256));
        QTextDocument doc;
        QString aviso;
        Rtf_A_Documento(roto, &doc, &aviso);
        EXPECT_LE(doc.blockCount(), 200);
    }
}

// Groups nested beyond reason are skipped; cells beyond the row's definitions keep their text.
TEST(Rtf, AnidamientoExtremoNoRompe)
{
    QByteArray rtf = "{\\rtf1 a";
    // 100000 nested groups: the innermost "b" is dropped, but the text on either side stays.
    rtf += QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "c\\par}";
    QTextDocument doc;
    ASSERT_TRUE(Rtf_A_Documento(rtf, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ac"));
    // 5000 \cellx9 definitions followed by two cells: the text of the cells must survive.
    ASSERT_TRUE(Rtf_A_Documento("{\\rtf1 \\trowd" + QByteArray(5000, 'x').replace("x", "\\cellx9") + " a\\cell b\\row}", &doc));
    EXPECT_TRUE(doc.toPlainText().contains(QLatin1Char('b')));
}

} // namespace

// ---- bookmarks ----

namespace pruebas_rtf {

// Each bookmark's name with the text it marks ("|" between paragraphs, "#" for a picture).
QMap<QString, QString> Textos_Marcados(const QTextDocument &doc)
{
    // Each fragment adds its text to the string of every bookmark name on it, or "#" for a
    // picture. When a name reappears in a later block, "|" is inserted first, which gives results
    // such as "fin|inicio". Table cell blocks are visited too.
    QMap<QString, QString> marcados;
    QMap<QString, int> ultimoBloque;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString &nombre : it.fragment().charFormat().anchorNames()) {
                QString &texto = marcados[nombre];
                if (ultimoBloque.contains(nombre) && ultimoBloque[nombre] != b.blockNumber())
                    texto += QLatin1Char('|');
                ultimoBloque[nombre] = b.blockNumber();
                texto += it.fragment().charFormat().isImageFormat() ? QStringLiteral("#") : it.fragment().text();
            }
    return marcados;
}

// Marks the text between two positions with a bookmark, as the editor does.
void Marcar(QTextDocument &doc, int desde, int hasta, const QString &nombre)
{
    // Merging keeps formats already on the text, such as bold. But a new anchor-name list replaces
    // the old one instead of joining it, which is why the next test sets both names on the
    // overlap.
    QTextCursor c(&doc);
    c.setPosition(desde);
    c.setPosition(hasta, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorNames({nombre});
    c.mergeCharFormat(f);
}

} // namespace pruebas_rtf

namespace {

using Marcas = QMap<QString, QString>;

// A bookmark's name comes back exactly, whatever it holds, around the same text, and "Go to
// bookmark" finds it in the reloaded document.
TEST(RtfMarcadores, NombresSobrevivenGuardarYLeer)
{
    // Names with spaces, accents, RTF special characters, characters outside the Basic
    // Multilingual Plane, a semicolon, a lone brace and a lone backslash: each must be escaped on
    // write and restored on read.
    const char *nombres[] = {"sencillo", "con espacios", "acentos ñandú café", "llaves {x} y \\barra\\",
                             "ä€ Ελληνικά 日本 😀", "punto;coma", "{", "\\"};
    for (const char *n : nombres) {
        const QString nombre = QString::fromUtf8(n);
        SCOPED_TRACE(n);
        QTextDocument original;
        QTextCursor c(&original);
        c.insertText(QStringLiteral("Antes "));
        QTextCharFormat negrita;
        negrita.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("mar"), negrita);
        c.insertText(QStringLiteral("cado después"), QTextCharFormat());
        c.insertBlock();
        c.insertText(QStringLiteral("Segunda"));
        // "Antes " takes positions 0 to 5, so positions 6 to 13 cover "marcado", which spans the
        // bold "mar" and the plain "cado".
        Marcar(original, 6, 13, nombre);
        ASSERT_EQ(Textos_Marcados(original), (Marcas{{nombre, QStringLiteral("marcado")}}));

        const QByteArray rtf = Documento_A_Rtf(original);
        // The bookmark spans two differently formatted runs, yet it must be written as exactly one
        // start and one end.
        EXPECT_EQ(rtf.count("{\\*\\bkmkstart "), 1) << rtf.constData();
        EXPECT_EQ(rtf.count("{\\*\\bkmkend "), 1) << rtf.constData();
        QTextEdit editor;
        QString aviso;
        ASSERT_TRUE(Rtf_A_Documento(rtf, editor.document(), &aviso));
        EXPECT_TRUE(aviso.isEmpty()) << aviso.toStdString();
        EXPECT_EQ(editor.toPlainText(), original.toPlainText());
        EXPECT_EQ(Textos_Marcados(*editor.document()), (Marcas{{nombre, QStringLiteral("marcado")}}));
        QString negritas;
        for (auto it = editor.document()->begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::DemiBold)
                negritas += it.fragment().text();
        EXPECT_EQ(negritas, QStringLiteral("mar")) << "the bold run inside the bookmark is kept";

        QWidget dueno;
        tAccionesProcesador acciones(&editor, &dueno);
        // The hook answers the bookmark-name prompt, and the jump must land on the bookmark's
        // first character, position 6.
        acciones.pedirTexto = [&](const QString &, const QString &) { return nombre; };
        acciones.Accion(QStringLiteral("AccIrMarcador"))->trigger();
        EXPECT_EQ(editor.textCursor().position(), 6);
    }
}

// Bookmarks that overlap, run over paragraphs, sit in a table cell, on a link, on a picture and
// in the header all come back over the same text; the link keeps its address.
TEST(RtfMarcadores, VariosMarcadoresEnTodaLaEstructura)
{
    QTextDocument cuerpo, cabecera;
    QTextCursor c(&cuerpo);
    c.insertText(QStringLiteral("uno dos fin"));
    c.insertBlock();
    c.insertText(QStringLiteral("inicio "));
    QTextCharFormat enlace;
    enlace.setAnchor(true);
    enlace.setAnchorHref(QStringLiteral("https://example.org/"));
    c.insertText(QStringLiteral("web"), enlace);
    c.insertText(QStringLiteral(" foto "), QTextCharFormat());
    cuerpo.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:png")), Png(4, 4, Qt::red));
    QTextImageFormat imagen;
    imagen.setName(QStringLiteral("mem:png"));
    c.insertImage(imagen);
    c.insertBlock();
    QTextTable *tabla = c.insertTable(1, 2);
    tabla->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("celda"));
    // Positions: "uno dos fin" occupies 0 to 10 and the paragraph break 11. "inicio " follows at
    // 12, "web" at 19 to 21, " foto " at 22 to 27, and the picture at 28.
    Marcar(cuerpo, 0, 7, QStringLiteral("a"));             // "uno dos"
    QTextCursor dos(&cuerpo);                               // "dos" also in "b"
    dos.setPosition(4);
    dos.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat ambos;
    ambos.setAnchor(true);
    // Both names are set together because a merge with "b" alone would replace the "a" already on
    // "dos".
    ambos.setAnchorNames({QStringLiteral("a"), QStringLiteral("b")});
    dos.mergeCharFormat(ambos);
    // 8 to 18 covers "fin", the paragraph break and "inicio", but not the space at 18.
    Marcar(cuerpo, 8, 18, QStringLiteral("c"));            // "fin" to "inicio"
    Marcar(cuerpo, 19, 22, QStringLiteral("d"));           // the link
    Marcar(cuerpo, 28, 29, QStringLiteral("e"));           // the picture
    const int enCelda = tabla->cellAt(0, 1).firstPosition();
    Marcar(cuerpo, enCelda, enCelda + 5, QStringLiteral("f"));
    cabecera.setPlainText(QStringLiteral("cabecera"));
    Marcar(cabecera, 0, 4, QStringLiteral("g"));
    const Marcas esperadas{{QStringLiteral("a"), QStringLiteral("uno dos")}, {QStringLiteral("b"), QStringLiteral("dos")},
                           {QStringLiteral("c"), QStringLiteral("fin|inicio")}, {QStringLiteral("d"), QStringLiteral("web")},
                           {QStringLiteral("e"), QStringLiteral("#")}, {QStringLiteral("f"), QStringLiteral("celda")}};
    ASSERT_EQ(Textos_Marcados(cuerpo), esperadas);

    QTextDocument cuerpo2, cabecera2;
    // The footer target is null because only a header was written.
    ASSERT_TRUE(Rtf_A_Documento(Documento_A_Rtf(cuerpo, &cabecera), PartesDocumentoRtf{&cuerpo2, &cabecera2, nullptr}));
    EXPECT_EQ(Textos_Marcados(cuerpo2), esperadas);
    EXPECT_EQ(Textos_Marcados(cabecera2), (Marcas{{QStringLiteral("g"), QStringLiteral("cabe")}}));
    EXPECT_EQ(cuerpo2.toPlainText(), cuerpo.toPlainText());
    // Only the link has an address. The bookmarks, including "d" on the link itself, must not add
    // one or remove it.
    QStringList enlaces;
    for (QTextBlock b = cuerpo2.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().anchorHref().isEmpty())
                enlaces << it.fragment().text() + QLatin1Char('=') + it.fragment().charFormat().anchorHref();
    EXPECT_EQ(enlaces, QStringList{QStringLiteral("web=https://example.org/")});
}

// Bookmarks as other programs write them, and broken ones: the text is never lost.
TEST(RtfMarcadores, MarcadoresLeidosYRotos)
{
    const struct { const char *rtf; const char *texto; Marcas marcas; } casos[] = {
        {"{\\rtf1 a{\\*\\bkmkstart x}b{\\*\\bkmkend x}c}", "abc", {{"x", "b"}}},
        {"{\\rtf1 {\\b {\\*\\bkmkstart x}uno} dos{\\*\\bkmkend x} tres}", "uno dos tres", {{"x", "uno dos"}}},
        {"{\\rtf1 {\\*\\bkmkstart caf\\'e9 \\{1\\}\\\\}x{\\*\\bkmkend caf\\'e9 \\{1\\}\\\\}y}", "xy", {{"café {1}\\", "x"}}},
        {"{\\rtf1\\uc1 {\\*\\bkmkstart \\u1071?\\u-10179?\\u-8704?}x{\\*\\bkmkend \\u1071?\\u-10179?\\u-8704?}}", "x",
         {{"Я😀", "x"}}},
        // an end without its start; a start without its end runs to the end
        {"{\\rtf1 a{\\*\\bkmkend x}b}", "ab", {}},
        {"{\\rtf1 a{\\*\\bkmkstart x}bc\\par d}", "abc\nd", {{"x", "bc|d"}}},
        // a bookmark at a point marks the next character, or the last one at the end
        {"{\\rtf1 ab{\\*\\bkmkstart p}{\\*\\bkmkend p}cd}", "abcd", {{"p", "c"}}},
        {"{\\rtf1 abc\\par{\\*\\bkmkstart p}{\\*\\bkmkend p}}", "abc", {{"p", "c"}}},
        {"{\\rtf1 {\\*\\bkmkstart p}{\\*\\bkmkend p}}", "", {}},
        // nameless, repeated and crossing bookmarks
        {"{\\rtf1 a{\\*\\bkmkstart }b{\\*\\bkmkend }c}", "abc", {}},
        {"{\\rtf1 {\\*\\bkmkstart x}a{\\*\\bkmkstart x}b{\\*\\bkmkend x}c{\\*\\bkmkend x}}", "abc", {{"x", "ab"}}},
        {"{\\rtf1 {\\*\\bkmkstart x}a{\\*\\bkmkstart y}b{\\*\\bkmkend x}c{\\*\\bkmkend y}d}", "abcd",
         {{"x", "ab"}, {"y", "bc"}}},
        // cut inside a name
        {"{\\rtf1 a{\\*\\bkmkstart x}b{\\*\\bkmkend x", "ab", {{"x", "b"}}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.rtf);
        QTextDocument doc;
        // Every case must load, so broken bookmarks never make the whole read fail.
        ASSERT_TRUE(Rtf_A_Documento(QByteArray(caso.rtf), &doc));
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(caso.texto));
        EXPECT_EQ(Textos_Marcados(doc), caso.marcas);
    }
}

} // namespace

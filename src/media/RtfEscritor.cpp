// RTF writer: walks a QTextDocument (frames, tables, blocks and fragments) and writes
// paragraphs, character runs, lists, tables, links and pictures.  Fonts, colours and lists are
// gathered while the parts are written and their tables are put in front at the end.

#include "media/Rtf.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <tuple>

namespace vandolin {

namespace {

// Code page 1252 characters of the bytes 0x80 to 0x9F; the five unused bytes keep their own code.
const char16_t Cp1252Altos[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// 1440 twips per inch divided by 96 units per inch gives 15 twips per unit.
constexpr double TwipsPorPixel = 15.0; // document units are pixels at 96 per inch
constexpr int TwipsSangriaLista = 600; // one list level: the document's indent width of 40 px
// Shared evenly among columns with no usable width, and the base that percentage widths are taken
// from.
constexpr int AnchoTablaTwips = 9000;  // width given to tables whose columns have no fixed width

// Rounds to the nearest twip: 2.5 units is 37.5 twips and becomes 38.
int Twips(double pixeles) { return qRound(pixeles * TwipsPorPixel); }

// Each writer serves a single call. Fonts, colours and lists accumulate over header, footer and
// body, while m_doc and m_out change for each part. The tables are built only after every part is
// written, so they hold everything any part used.
class EscritorRtf
{
public:
    QByteArray escribir(const QTextDocument &cuerpo, const QTextDocument *cabecera,
                        const QTextDocument *pie);

private:
    void escribirFrame(const QTextFrame *frame, bool enTabla);
    void escribirTabla(const QTextTable *tabla);
    void escribirCelda(const QTextTableCell &celda);
    void escribirBloque(const QTextBlock &bloque, bool enTabla, const char *fin);
    void escribirPropiedadesParrafo(const QTextBlock &bloque, bool enTabla);
    void escribirLista(const QTextBlock &bloque);
    void escribirTextoLista(const QTextBlock &bloque);
    void escribirFragmentos(const QTextBlock &bloque);
    void cambiarMarcadores(const QStringList &nombres);
    void marcador(const char *palabraRtf, const QString &nombre);
    void escribirTrozo(const QTextCharFormat &formato, const QString &texto);
    void escribirPropiedadesCaracter(const QTextCharFormat &formato);
    void escribirImagen(const QTextImageFormat &formato);
    void escribirTexto(QStringView texto);
    void palabra(const char *control, int valor);
    void abrirOCerrarIndice(const QTextBlock &bloque);
    void cerrarIndice();
    int indiceFuente(const QString &familia);
    int indiceColor(const QColor &color);
    QByteArray cabeceraRtf() const;
    QByteArray tablaListas() const;
    QByteArray textoNivel(const QTextListFormat &formato, int nivel) const;

    // The part being written; its picture resources, default font and indent width are read from
    // it.
    const QTextDocument *m_doc = nullptr;
    QByteArray m_out;
    // A family's position is its \f number; entry 0 is the body's default font, matching \deff0.
    QStringList m_fuentes;
    QList<QColor> m_colores;
    // A list's position plus one is its \ls and \listid number.
    QList<const QTextList *> m_listas;
    bool m_enIndice = false; // inside the result of the table-of-contents field
    QStringList m_marcadores; // bookmarks begun and not yet ended in the part being written
};

QByteArray EscritorRtf::escribir(const QTextDocument &cuerpo, const QTextDocument *cabecera,
                                 const QTextDocument *pie)
{
    // Pushed before any part is written so that the body's default font always gets index 0.
    m_fuentes << cuerpo.defaultFont().family();
    QByteArray partes;
    const std::pair<const QTextDocument *, const char *> extras[] = {{cabecera, "{\\header "},
                                                                     {pie, "{\\footer "}};
    for (const auto &[doc, inicio] : extras) {
        if (!doc || doc->isEmpty())
            continue;
        m_doc = doc;
        m_out = inicio;
        escribirFrame(doc->rootFrame(), false);
        // Ends every bookmark still open, so none runs from one part into the next.
        cambiarMarcadores({});
        m_out += "}\r\n";
        partes += m_out;
    }
    // Each setting is written only when it is set and differs from its default (1 for the header
    // and footer mode, 0 for the outline style), as a \* group that readers without the word skip.
    for (const auto &[nombre, palabraRtf, porDefecto] :
         {std::tuple{PropiedadModoCabeceraPie, "{\\*\\vandolinhfmode", 1},
          std::tuple{PropiedadEstiloEsquema, "{\\*\\vandolinoutline", 0}}) {
        const QVariant valor = cuerpo.property(nombre);
        if (valor.isValid() && valor.toInt() != porDefecto)
            partes += palabraRtf + QByteArray::number(valor.toInt()) + "}\r\n";
    }
    m_doc = &cuerpo;
    m_out.clear();
    escribirFrame(cuerpo.rootFrame(), false);
    cambiarMarcadores({});
    cerrarIndice();
    // The RTF header and tables come first, then the header, footer and settings groups, then the
    // body, all inside the one outer group that the final brace closes.
    return cabeceraRtf() + partes + m_out + "}\r\n";
}

QByteArray EscritorRtf::cabeceraRtf() const
{
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    // A scratch writer lends its escaping, so braces or backslashes in a family name cannot break
    // the font table.
    EscritorRtf nombres; // escapes the names with the same text rules
    for (int i = 0; i < m_fuentes.size(); ++i) {
        nombres.m_out.clear();
        nombres.escribirTexto(m_fuentes[i]);
        r += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + nombres.m_out + ";}";
    }
    // The leading semicolon is the empty entry 0, which is why indiceColor adds one.
    r += "}\r\n{\\colortbl;";
    for (const QColor &c : m_colores)
        r += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green())
             + "\\blue" + QByteArray::number(c.blue()) + ";";
    r += "}\r\n" + tablaListas();
    return r;
}

// One list definition per QTextList, all nine levels with the list's style; a paragraph picks
// its level with \ilvl.
QByteArray EscritorRtf::tablaListas() const
{
    if (m_listas.isEmpty())
        return {};
    QByteArray listas = "{\\*\\listtable";
    QByteArray sustituciones = "{\\*\\listoverridetable";
    for (int i = 0; i < m_listas.size(); ++i) {
        const QTextListFormat f = m_listas[i]->format();
        const QByteArray id = QByteArray::number(i + 1);
        // 23 is the format the code keeps for bullets, with a bullet as level text; the numbered
        // styles replace it and take their level text from textoNivel.
        int nfc = 23;
        QByteArray vineta = "\\u8226 ?";
        switch (f.style()) {
        case QTextListFormat::ListDecimal: nfc = 0; break;
        case QTextListFormat::ListUpperRoman: nfc = 1; break;
        case QTextListFormat::ListLowerRoman: nfc = 2; break;
        case QTextListFormat::ListUpperAlpha: nfc = 3; break;
        case QTextListFormat::ListLowerAlpha: nfc = 4; break;
        case QTextListFormat::ListCircle: vineta = "\\u9702 o"; break;
        case QTextListFormat::ListSquare: vineta = "\\u9642 ?"; break;
        default: break;
        }
        listas += "{\\list\\listtemplateid" + id + "\\listhybrid";
        // All nine levels share the list's style; level n is indented TwipsSangriaLista × (n + 1),
        // from 600 twips at level 0 to 5400 at level 8, the same values escribirLista writes.
        for (int nivel = 0; nivel < 9; ++nivel) {
            listas += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn"
                      + QByteArray::number(nfc) + "\\leveljc0\\levelfollow0\\levelstartat1";
            if (nfc == 23)
                listas += "{\\leveltext\\'01" + vineta + ";}{\\levelnumbers;}";
            else
                listas += textoNivel(f, nivel);
            listas += "\\fi-300\\li" + QByteArray::number(TwipsSangriaLista * (nivel + 1)) + "}";
        }
        listas += "\\listid" + id + "}";
        // Each override reuses the list's number, so \ls k in a paragraph names list k directly.
        sustituciones += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    return listas + "}\r\n" + sustituciones + "}\r\n";
}

// A numbered level's text: the list's prefix, the number and its suffix ("." when it has none).
QByteArray EscritorRtf::textoNivel(const QTextListFormat &formato, int nivel) const
{
    // Prefix and suffix are cut to 60 characters each, so the level text's length (at most 121)
    // fits the two-hex-digit count.
    const QString prefijo = formato.numberPrefix().left(60);
    const QString sufijo = formato.hasProperty(QTextFormat::ListNumberSuffix) ? formato.numberSuffix().left(60)
                                                                              : QStringLiteral(".");
    EscritorRtf texto;
    texto.escribirTexto(prefijo);
    texto.m_out += "\\'0" + QByteArray::number(nivel);
    texto.escribirTexto(sufijo);
    char longitud[8];
    // For prefix "(" and suffix ")" the length 3 gives \'03, and the number's offset, one past the
    // prefix, is 2, written as \'02 in \levelnumbers.
    qsnprintf(longitud, sizeof longitud, "\\'%02x", int(prefijo.size() + 1 + sufijo.size()));
    return "{\\leveltext" + QByteArray(longitud) + texto.m_out + ";}{\\levelnumbers\\'"
           + QByteArray::number(prefijo.size() + 1, 16).rightJustified(2, '0') + ";}";
}

// Top-level tables become RTF tables; other frames are walked through so their paragraphs come out
// in order, and a table inside a table is written as plain paragraphs.
void EscritorRtf::escribirFrame(const QTextFrame *frame, bool enTabla)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *hijo = it.currentFrame()) {
            const auto *tabla = qobject_cast<const QTextTable *>(hijo);
            if (tabla && !enTabla)
                escribirTabla(tabla);
            else
                escribirFrame(hijo, enTabla); // nested tables keep their text as paragraphs
        } else {
            escribirBloque(it.currentBlock(), enTabla, "\\par\r\n");
        }
    }
}

void EscritorRtf::escribirTabla(const QTextTable *tabla)
{
    const int columnas = tabla->columns();
    const QVector<QTextLength> anchos = tabla->format().columnWidthConstraints();
    QVector<int> derechas;
    int x = 0;
    // Right edges are cumulative: three columns without constraints end at 3000, 6000 and 9000
    // twips, and a 50% column is 4500 twips wide.
    for (int c = 0; c < columnas; ++c) {
        int ancho = AnchoTablaTwips / columnas;
        if (c < anchos.size() && anchos[c].type() == QTextLength::FixedLength)
            ancho = Twips(anchos[c].rawValue());
        else if (c < anchos.size() && anchos[c].type() == QTextLength::PercentageLength)
            ancho = qRound(AnchoTablaTwips * anchos[c].rawValue() / 100.0);
        // At least one twip per column keeps each \cellx edge strictly right of the one before.
        x += qMax(ancho, 1);
        derechas << x;
    }
    for (int f = 0; f < tabla->rows(); ++f) {
        m_out += "\\trowd\\trgaph108\\trleft0";
        for (int c = 0; c < columnas; ++c) {
            const QTextTableCell celda = tabla->cellAt(f, c);
            // cellAt returns the spanning cell for covered positions, so comparing its origin with
            // (f, c) tells the first cell apart from the ones merged into it.
            const bool origen = celda.row() == f && celda.column() == c;
            if (celda.column() < c)
                m_out += "\\clmrg";
            else if (origen && celda.columnSpan() > 1)
                m_out += "\\clmgf";
            if (celda.row() < f)
                m_out += "\\clvmrg";
            else if (origen && celda.rowSpan() > 1)
                m_out += "\\clvmgf";
            m_out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                     "\\clbrdrr\\brdrs\\brdrw10\\cellx" + QByteArray::number(derechas[c]);
        }
        m_out += "\r\n";
        for (int c = 0; c < columnas; ++c) {
            const QTextTableCell celda = tabla->cellAt(f, c);
            if (celda.row() == f && celda.column() == c)
                escribirCelda(celda);
            else
                m_out += "\\pard\\intbl\\plain\\cell\r\n";
        }
        m_out += "\\row\r\n";
    }
}

void EscritorRtf::escribirCelda(const QTextTableCell &celda)
{
    // Gathering the blocks first lets the last one end with \cell instead of \par.
    QList<QTextBlock> bloques;
    for (auto it = celda.begin(); !it.atEnd(); ++it) {
        if (it.currentFrame()) {
            // A table inside a cell: its text stays, as paragraphs of the cell.
            const QTextFrame *hijo = it.currentFrame();
            // A nested table's blocks are taken by position range, from its first position up to
            // its last, and written as plain paragraphs of this cell.
            for (QTextBlock b = m_doc->findBlock(hijo->firstPosition());
                 b.isValid() && b.position() < hijo->lastPosition(); b = b.next())
                bloques << b;
        } else {
            bloques << it.currentBlock();
        }
    }
    for (int i = 0; i < bloques.size(); ++i)
        escribirBloque(bloques[i], true, i + 1 < bloques.size() ? "\\par\r\n" : "\\cell\r\n");
}

// The paragraphs of the table of contents go out as the result of a TOC field.
void EscritorRtf::abrirOCerrarIndice(const QTextBlock &bloque)
{
    const bool indice = bloque.blockFormat().boolProperty(PropiedadBloqueIndice);
    // Only transitions write anything, so consecutive table-of-contents paragraphs share one field
    // group.
    if (indice == m_enIndice)
        return;
    if (indice)
        m_out += "{\\field{\\*\\fldinst TOC \\\\o \"1-9\"}{\\fldrslt\r\n";
    else
        m_out += "}}\r\n";
    m_enIndice = indice;
}

void EscritorRtf::cerrarIndice()
{
    if (m_enIndice)
        m_out += "}}\r\n";
    m_enIndice = false;
}

void EscritorRtf::escribirBloque(const QTextBlock &bloque, bool enTabla, const char *fin)
{
    // Inside tables the field state is left alone, so the field is neither opened nor closed
    // within a row.
    if (!enTabla)
        abrirOCerrarIndice(bloque);
    escribirPropiedadesParrafo(bloque, enTabla);
    if (bloque.textList())
        escribirTextoLista(bloque);
    escribirFragmentos(bloque);
    m_out += fin;
    if (bloque.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
        m_out += "\\page\r\n";
}

void EscritorRtf::escribirPropiedadesParrafo(const QTextBlock &bloque, bool enTabla)
{
    const QTextBlockFormat f = bloque.blockFormat();
    m_out += "\\pard\\plain";
    if (enTabla)
        m_out += "\\intbl";
    // Justify is tested before centre and right, and a right-aligned paragraph laid out right to
    // left is written as \ql.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        m_out += "\\qj";
    else if (a & Qt::AlignHCenter)
        m_out += "\\qc";
    else if ((a & Qt::AlignRight) && !(f.layoutDirection() == Qt::RightToLeft))
        m_out += "\\qr";
    else
        m_out += "\\ql";
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        m_out += "\\pagebb";
    if (f.headingLevel() >= 1 && f.headingLevel() <= 9)
        palabra("\\outlinelevel", f.headingLevel() - 1);
    if (bloque.textList()) {
        escribirLista(bloque);
    } else {
        // The left margin plus the indent steps: a margin of 10 with indent 2 and width 40 gives
        // 90 units, written as \li1350.
        const double sangria = f.leftMargin() + f.indent() * m_doc->indentWidth();
        if (sangria != 0)
            palabra("\\li", Twips(sangria));
        if (f.textIndent() != 0)
            palabra("\\fi", Twips(f.textIndent()));
    }
    if (f.rightMargin() != 0)
        palabra("\\ri", Twips(f.rightMargin()));
    if (f.topMargin() != 0)
        palabra("\\sb", Twips(f.topMargin()));
    if (f.bottomMargin() != 0)
        palabra("\\sa", Twips(f.bottomMargin()));
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Proportional heights are in percent, so 150% becomes \sl360 with \slmult1; fixed heights
        // are written negative and minimum heights positive.
        palabra("\\sl", qRound(f.lineHeight() * 240 / 100));
        palabra("\\slmult", 1);
        break;
    case QTextBlockFormat::FixedHeight: palabra("\\sl", -Twips(f.lineHeight())); palabra("\\slmult", 0); break;
    case QTextBlockFormat::MinimumHeight: palabra("\\sl", Twips(f.lineHeight())); palabra("\\slmult", 0); break;
    default: break;
    }
    for (const QTextOption::Tab &tab : f.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            m_out += "\\tqr";
        else if (tab.type == QTextOption::CenterTab)
            m_out += "\\tqc";
        else if (tab.type == QTextOption::DelimiterTab)
            m_out += "\\tqdec";
        palabra("\\tx", Twips(tab.position));
    }
    // The blank ends the last control word, so whatever follows is not read as part of its number.
    m_out += ' ';
}

void EscritorRtf::escribirLista(const QTextBlock &bloque)
{
    const QTextList *lista = bloque.textList();
    int indice = m_listas.indexOf(lista);
    if (indice < 0) {
        m_listas << lista;
        indice = m_listas.size() - 1;
    }
    // List indents count from 1, so indent 1 is level 0; anything deeper than nine levels is
    // written at level 8.
    const int nivel = qBound(0, lista->format().indent() - 1, 8);
    palabra("\\ls", indice + 1);
    palabra("\\ilvl", nivel);
    palabra("\\li", TwipsSangriaLista * (nivel + 1));
    palabra("\\fi", -300);
}

// The number or bullet as text, for readers that do not know list tables.
void EscritorRtf::escribirTextoLista(const QTextBlock &bloque)
{
    m_out += "{\\listtext ";
    // itemText is empty for bullet styles, which then get a bullet character.
    const QString numero = bloque.textList()->itemText(bloque);
    escribirTexto(numero.isEmpty() ? QStringLiteral("\u2022") : numero);
    m_out += "\\tab}";
}

void EscritorRtf::escribirFragmentos(const QTextBlock &bloque)
{
    QString enlace;
    for (auto it = bloque.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragmento = it.fragment();
        const QTextCharFormat formato = fragmento.charFormat();
        const QString href = formato.isAnchor() ? formato.anchorHref() : QString();
        // An open link field closes as soon as the target changes and before the bookmarks change,
        // so bookmark words are not left inside a link that ends here.
        if (href != enlace && !enlace.isEmpty())
            m_out += "}}";
        cambiarMarcadores(formato.anchorNames());
        if (href != enlace) {
            if (!href.isEmpty()) {
                m_out += "{\\field{\\*\\fldinst HYPERLINK \"";
                escribirTexto(QString::fromLatin1(QUrl(href).toEncoded(QUrl::FullyEncoded)));
                m_out += "\"}{\\fldrslt ";
            }
            enlace = href;
        }
        if (formato.isImageFormat()) {
            m_out += '{';
            escribirPropiedadesCaracter(formato);
            // Each character of an image fragment is one picture, so a fragment two characters
            // long writes two \pict groups.
            for (int i = 0; i < fragmento.length(); ++i)
                escribirImagen(formato.toImageFormat());
            m_out += '}';
        } else {
            escribirTrozo(formato, fragmento.text());
        }
    }
    if (!enlace.isEmpty())
        m_out += "}}";
}

// Bookmarks are the anchor names of the text they mark; a bookmark's text may run over several
// fragments and paragraphs, so its start and end go where its name appears and disappears.
void EscritorRtf::cambiarMarcadores(const QStringList &nombres)
{
    // Ends come before starts: going from names {A} to {A, B} writes only B's start, and then
    // going to none writes the ends of A and B.
    for (auto it = m_marcadores.begin(); it != m_marcadores.end();) {
        if (nombres.contains(*it)) {
            ++it;
            continue;
        }
        marcador("{\\*\\bkmkend ", *it);
        it = m_marcadores.erase(it);
    }
    for (const QString &nombre : nombres)
        if (!nombre.isEmpty() && !m_marcadores.contains(nombre)) {
            marcador("{\\*\\bkmkstart ", nombre);
            m_marcadores << nombre;
        }
}

void EscritorRtf::marcador(const char *palabraRtf, const QString &nombre)
{
    m_out += palabraRtf;
    escribirTexto(nombre);
    m_out += '}';
}

void EscritorRtf::escribirTrozo(const QTextCharFormat &formato, const QString &texto)
{
    m_out += '{';
    escribirPropiedadesCaracter(formato);
    m_out += ' ';
    escribirTexto(texto);
    m_out += '}';
}

QString Familia(const QTextCharFormat &formato, const QFont &defecto)
{
    const QStringList familias = formato.fontFamilies().toStringList();
    if (!familias.isEmpty() && !familias.first().isEmpty())
        return familias.first();
    return defecto.family();
}

void EscritorRtf::escribirPropiedadesCaracter(const QTextCharFormat &f)
{
    const QFont defecto = m_doc->defaultFont();
    // Font and size are always written, because each run is its own group after \plain and
    // inherits neither.
    palabra("\\f", indiceFuente(Familia(f, defecto)));
    double puntos = f.fontPointSize();
    // A missing size falls back to the default font's size, or to 12 points when that has none;
    // \fs counts half points, so 12 becomes \fs24.
    if (puntos <= 0)
        puntos = defecto.pointSizeF() > 0 ? defecto.pointSizeF() : 12;
    palabra("\\fs", qRound(puntos * 2));
    if (f.fontWeight() >= QFont::DemiBold)
        m_out += "\\b";
    if (f.fontItalic())
        m_out += "\\i";
    if (f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline)
        m_out += "\\ul";
    if (f.fontStrikeOut())
        m_out += "\\strike";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_out += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_out += "\\sub";
    // Colours are written only for set brushes, so text without one keeps the automatic colour.
    if (f.foreground().style() != Qt::NoBrush)
        palabra("\\cf", indiceColor(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush)
        palabra("\\highlight", indiceColor(f.background().color()));
}

// Pictures go in as PNG, or as the JPEG or PNG bytes they were loaded from.
void EscritorRtf::escribirImagen(const QTextImageFormat &formato)
{
    const QVariant recurso = m_doc->resource(QTextDocument::ImageResource, QUrl(formato.name()));
    QByteArray datos;
    QImage imagen;
    // The resource may be raw bytes, a QImage or a QPixmap; only raw bytes can be kept as they
    // are.
    if (recurso.userType() == QMetaType::QByteArray) {
        datos = recurso.toByteArray();
        imagen.loadFromData(datos);
    } else if (recurso.userType() == QMetaType::QImage) {
        imagen = recurso.value<QImage>();
    } else if (recurso.userType() == QMetaType::QPixmap) {
        imagen = recurso.value<QPixmap>().toImage();
    }
    if (imagen.isNull())
        return;
    // Raw bytes that carry the JPEG or PNG signature go in unchanged; anything else, including
    // images held as QImage or QPixmap, is encoded again as PNG.
    const bool jpeg = datos.startsWith("\xFF\xD8");
    if (!jpeg && !datos.startsWith("\x89PNG")) {
        datos.clear();
        QBuffer buffer(&datos);
        buffer.open(QIODevice::WriteOnly);
        imagen.save(&buffer, "PNG");
    }
    // A format size of 0 or less falls back to the image's own pixel size; a format width of 200
    // gives \picwgoal3000.
    const double ancho = formato.width() > 0 ? formato.width() : imagen.width();
    const double alto = formato.height() > 0 ? formato.height() : imagen.height();
    m_out += jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    palabra("\\picw", imagen.width());
    palabra("\\pich", imagen.height());
    palabra("\\picwgoal", Twips(ancho));
    palabra("\\pichgoal", Twips(alto));
    m_out += "\r\n";
    const QByteArray hex = datos.toHex();
    // The hex dump is split into lines of 128 digits, that is 64 bytes each.
    for (int i = 0; i < hex.size(); i += 128)
        m_out += hex.mid(i, 128) + "\r\n";
    m_out += '}';
}

void EscritorRtf::escribirTexto(QStringView texto)
{
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            m_out += '\\';
            m_out += char(u);
        } else if (u == '\t') {
            m_out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n' || u == '\r') {
            m_out += "\\line ";
        } else if (u == QChar::Nbsp) {
            m_out += "\\~";
        } else if (u == 0x00AD) {
            m_out += "\\-";
        } else if (u == 0x2011) {
            m_out += "\\_";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            m_out += char(u);
        } else if (const int b = Byte_Cp1252(c); b >= 0) {
            m_out += "\\'" + QByteArray::number(b, 16);
        } else {
            m_out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

void EscritorRtf::palabra(const char *control, int valor)
{
    m_out += control;
    m_out += QByteArray::number(valor);
}

int EscritorRtf::indiceFuente(const QString &familia)
{
    // The linear search keeps each family once, in the order of first use.
    int i = m_fuentes.indexOf(familia);
    if (i < 0) {
        m_fuentes << familia;
        i = m_fuentes.size() - 1;
    }
    return i;
}

int EscritorRtf::indiceColor(const QColor &color)
{
    // Converting to RGB lets the same colour given in another colour spec reuse one entry.
    const QColor rgb = color.toRgb();
    int i = m_colores.indexOf(rgb);
    if (i < 0) {
        m_colores << rgb;
        i = m_colores.size() - 1;
    }
    return i + 1; // entry 0 is the automatic colour
}

} // namespace

QChar Caracter_Cp1252(unsigned char byte)
{
    // Bytes 0x80 to 0x9F go through the table; every other byte maps to the code point of the same
    // value.
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(Cp1252Altos[byte - 0x80]);
    return QChar(byte);
}

int Byte_Cp1252(QChar caracter)
{
    const char16_t u = caracter.unicode();
    // ASCII and 0xA0 to 0xFF map to themselves; any other character is looked up in the table and
    // gets -1 when it is not there.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (Cp1252Altos[i] == u)
            return 0x80 + i;
    return -1;
}

QByteArray Documento_A_Rtf(const QTextDocument &cuerpo, const QTextDocument *cabecera,
                           const QTextDocument *pie)
{
    // A fresh writer is used for each call, since its tables and buffers only grow.
    return EscritorRtf().escribir(cuerpo, cabecera, pie);
}

} // namespace vandolin

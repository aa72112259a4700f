// Outline numbering and the table of contents.

#include "media/EsquemaDocRtf.h"

#include "media/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <array>

namespace vandolin {

namespace {

constexpr int NivelesEsquema = 9;

// Gives 1..9 for a heading and 0 for anything else: a block with no heading level, a level outside
// 1..9, or a line of the table of contents, so the table's own lines are never counted or
// numbered.
int Nivel_Titulo(const QTextBlock &b)
{
    const int nivel = b.blockFormat().headingLevel();
    return nivel >= 1 && nivel <= NivelesEsquema && !Es_Bloque_Indice(b) ? nivel : 0;
}

// The list format of a level (0-based); NoStyle: the level has no number.
QTextListFormat Formato_Nivel(tEstiloEsquema estilo, int nivel, const QString &niveles_superiores)
{
    QTextListFormat f;
    f.setIndent(nivel + 1);
    // Legal style numbers every level in decimal, prefixed by the enclosing levels' counters; a
    // heading under counters 2 and 1 gets the prefix "2.1.".
    if (estilo == tEstiloEsquema::Legal) {
        f.setStyle(QTextListFormat::ListDecimal);
        f.setNumberPrefix(niveles_superiores);
        f.setNumberSuffix(QStringLiteral("."));
        return f;
    }
    static const QTextListFormat::Style estilos[3] = {QTextListFormat::ListUpperRoman, QTextListFormat::ListUpperAlpha,
                                                      QTextListFormat::ListDecimal};
    // Levels 6 and deeper come back as ListStyleUndefined, which Numerar_Esquema treats as
    // unnumbered.
    if (nivel >= 6) {
        f.setStyle(QTextListFormat::ListStyleUndefined);
        return f;
    }
    // Levels 0..5 cycle through Roman, letter and decimal, with "." on the first three and ")" on
    // the next three; level 4 gives estilos[1], a capital letter followed by ")".
    f.setStyle(estilos[nivel % 3]);
    f.setNumberPrefix(QString());
    f.setNumberSuffix(nivel < 3 ? QStringLiteral(".") : QStringLiteral(")"));
    return f;
}

void Sacar_De_Lista(QTextBlock bloque)
{
    if (QTextList *lista = bloque.textList()) {
        lista->remove(bloque);
        // Only a block that was in a list has its indent reset to 0; any other block is left
        // untouched.
        QTextCursor c(bloque);
        QTextBlockFormat f = c.blockFormat();
        f.setIndent(0);
        c.setBlockFormat(f);
    }
}

// "Heading text<tab>page", the number first when the heading has one.
QString Linea_Indice(const QTextBlock &titulo, int pagina)
{
    QString texto = titulo.text().simplified();
    if (const QTextList *lista = titulo.textList())
        texto = lista->itemText(titulo) + QLatin1Char(' ') + texto;
    return texto + QLatin1Char('\t') + QString::number(pagina);
}

// Writes the table's paragraphs at the cursor (which stands in an empty block).
void Escribir_Indice(QTextCursor &c, const QList<QString> &lineas, const QList<int> &niveles, qreal anchoTexto)
{
    QTextBlockFormat cabecera;
    cabecera.setProperty(PropiedadBloqueIndice, true);
    QTextCharFormat negrita;
    negrita.setFontWeight(QFont::Bold);
    Sacar_De_Lista(c.block());
    c.setBlockFormat(cabecera);
    c.setBlockCharFormat(negrita);
    c.insertText(TituloIndice, negrita);
    for (int i = 0; i < lineas.size(); ++i) {
        QTextBlockFormat f;
        f.setProperty(PropiedadBloqueIndice, true);
        // Each level below the first indents 24 more; for level 3 and anchoTexto 451 the indent is
        // 48, and the right tab stop sits at 451 - SangriaDerechaIndice - 48, so the page number
        // ends flush right. qMax keeps the stop from going negative.
        const qreal sangria = 24.0 * (niveles[i] - 1);
        f.setLeftMargin(sangria);
        f.setRightMargin(SangriaDerechaIndice);
        f.setTabPositions({QTextOption::Tab(qMax<qreal>(0, anchoTexto - SangriaDerechaIndice - sangria),
                                            QTextOption::RightTab)});
        c.insertBlock(f, QTextCharFormat());
        c.insertText(lineas[i], QTextCharFormat());
    }
}

// Selects the table's paragraphs; false when there is none.
bool Seleccionar_Indice(QTextDocument &cuerpo, QTextCursor &c)
{
    QTextBlock primero, ultimo;
    for (QTextBlock b = cuerpo.begin(); b.isValid(); b = b.next())
        if (Es_Bloque_Indice(b)) {
            if (!primero.isValid())
                primero = b;
            ultimo = b;
        }
    if (!primero.isValid())
        return false;
    c = QTextCursor(&cuerpo);
    c.setPosition(primero.position());
    // The selection runs from the first marked block to the last, together with any blocks between
    // them, and stops before the last block's separator (length - 1). Removing it therefore leaves
    // one empty block where Escribir_Indice writes again.
    c.setPosition(ultimo.position() + ultimo.length() - 1, QTextCursor::KeepAnchor);
    return true;
}

} // namespace

bool Es_Bloque_Indice(const QTextBlock &bloque) { return bloque.blockFormat().boolProperty(PropiedadBloqueIndice); }

bool Tiene_Indice(const QTextDocument &cuerpo)
{
    for (QTextBlock b = cuerpo.begin(); b.isValid(); b = b.next())
        if (Es_Bloque_Indice(b))
            return true;
    return false;
}

tEstiloEsquema Estilo_Esquema(const QTextDocument &cuerpo)
{
    const int estilo = cuerpo.property(PropiedadEstiloEsquema).toInt();
    // Any other stored value, including an unset property read as 0, counts as Ninguno.
    return estilo == 1 || estilo == 2 ? tEstiloEsquema(estilo) : tEstiloEsquema::Ninguno;
}

void Numerar_Esquema(QTextDocument &cuerpo, tEstiloEsquema estilo)
{
    // The style is kept on the document so Renumerar_Esquema can apply it again later.
    cuerpo.setProperty(PropiedadEstiloEsquema, int(estilo));
    QTextCursor edicion(&cuerpo);
    edicion.beginEditBlock();
    std::array<QTextList *, NivelesEsquema> listas{};
    std::array<int, NivelesEsquema> contadores{};
    for (QTextBlock b = cuerpo.begin(); b.isValid(); b = b.next()) {
        const int nivel = Nivel_Titulo(b) - 1;
        if (nivel < 0)
            continue;
        // Shallower counters keep running and deeper ones are reset below, so headings at levels
        // 1, 2, 2 leave counters 1 and 2, and the last of them gets the prefix "1.".
        ++contadores[nivel];
        QString superiores;
        for (int k = 0; k < nivel; ++k)
            superiores += QString::number(contadores[k]) + QLatin1Char('.');
        for (int k = nivel + 1; k < NivelesEsquema; ++k) {
            listas[k] = nullptr; // a deeper level starts again under each heading
            contadores[k] = 0;
        }
        const QTextListFormat formato = Formato_Nivel(estilo, nivel, superiores);
        if (estilo == tEstiloEsquema::Ninguno || formato.style() == QTextListFormat::ListStyleUndefined) {
            Sacar_De_Lista(b);
            continue;
        }
        QTextCursor c(b);
        // A level that already has a list since its last shallower heading takes the block into
        // that list; otherwise a new list starts, so numbering restarts under each parent heading.
        if (listas[nivel]) {
            if (b.textList() != listas[nivel]) {
                Sacar_De_Lista(b);
                listas[nivel]->add(b);
            }
        } else {
            Sacar_De_Lista(b);
            listas[nivel] = c.createList(formato);
        }
    }
    edicion.endEditBlock();
}

void Renumerar_Esquema(QTextDocument &cuerpo)
{
    if (Estilo_Esquema(cuerpo) != tEstiloEsquema::Ninguno)
        Numerar_Esquema(cuerpo, Estilo_Esquema(cuerpo));
}

void Crear_Actualizar_Indice(QTextDocument &cuerpo, const tDocumentoImpresion &documento, QSizeF papel)
{
    QTextCursor edicion(&cuerpo);
    edicion.beginEditBlock();
    QTextCursor c(&cuerpo);
    // An existing table is removed in place and rewritten there; otherwise a new place is made at
    // the start of the body.
    if (Seleccionar_Indice(cuerpo, c)) {
        c.removeSelectedText();
    } else {
        // A page break, and the table before it; the first paragraph keeps its format.
        c.movePosition(QTextCursor::Start);
        Sacar_De_Lista(c.block());
        QTextBlockFormat salto = c.blockFormat();
        salto.setPageBreakPolicy(salto.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        // Splitting at the start moves the whole first paragraph into the new block, which gets
        // its old format plus a break before it. The now-empty first block then gets a plain
        // format and holds the table.
        c.insertBlock(salto, c.charFormat());
        c.movePosition(QTextCursor::Start);
        c.setBlockFormat(QTextBlockFormat());
        // The first heading was taken out of its list above, so the numbering is applied again.
        Renumerar_Esquema(cuerpo);
    }
    QList<int> niveles;
    for (QTextBlock b = cuerpo.begin(); b.isValid(); b = b.next())
        if (const int nivel = Nivel_Titulo(b))
            niveles << nivel;
    // The text width is the paper width less 72 on each side.
    const qreal anchoTexto = papel.width() - 2 * 72;
    // Twice: the pages are read once the table itself takes its room.
    QList<int> paginas(niveles.size(), 0);
    // The first pass writes page 0 everywhere so the table takes up its room. The layout then
    // gives each heading's page, and the second pass removes the table and writes it again with
    // those pages.
    for (int pasada = 0; pasada < 2; ++pasada) {
        QList<QString> lineas;
        QList<QTextBlock> titulos;
        for (QTextBlock b = cuerpo.begin(); b.isValid(); b = b.next())
            if (Nivel_Titulo(b))
                titulos << b;
        for (int i = 0; i < titulos.size(); ++i)
            lineas << Linea_Indice(titulos[i], paginas[i]);
        if (pasada > 0 && Seleccionar_Indice(cuerpo, c))
            c.removeSelectedText();
        Escribir_Indice(c, lineas, niveles, anchoTexto);
        // The layout runs on a copy of the print settings pointed at this body, so it measures the
        // table just written.
        tDocumentoImpresion maqueta = documento;
        maqueta.cuerpo = &cuerpo;
        const auto maquetado = Maquetar_Cuerpo(maqueta, papel);
        int i = 0;
        for (QTextBlock b = cuerpo.begin(); b.isValid(); b = b.next())
            if (Nivel_Titulo(b))
                paginas[i++] = Pagina_De_Posicion(*maquetado, b.position());
    }
    edicion.endEditBlock();
}

} // namespace vandolin

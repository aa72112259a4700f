/*
 * Lays out and paints a card report in which each model row becomes a card with an optional
 * caption row, an optional picture and one block per field column. Cards sit several to a line,
 * with as many lines as fit on a page. Paginar in the base report sets the page rectangle and the
 * line height and then calls repartir, which sizes the cards and counts the lines for the first
 * page and for later pages. Rect_Ficha and Pagina_De_Ficha work out every card's place from those
 * counts, and pintarCuerpo paints one page's range of cards through pintarFicha. Imprimir_Fichas
 * checks that there are records, asks for confirmation and then hands the report to
 * Presentar_Informe.
 */
#include "grids/ImprimirFichas.h"

#include "grids/ModeloGrid.h"
#include "shell/Interaccion.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace vandolin {

namespace {

// Heights and gaps, in lines of the report font.
constexpr double AltoTituloFicha = 1.5;
// Besides a field's base height, pintarFicha uses this value to centre the first text line: (1.3 -
// 1) / 2 leaves 0.15 of a line above the text.
constexpr double AltoCampo = 1.3;   // a field of one line; each further line adds one
constexpr double Separacion = 0.8;   // between cards
constexpr double Relleno = 0.3;      // inside a card
constexpr double ProporcionImagen = 0.75; // picture height to card width

} // namespace

tInformeFichas::tInformeFichas(const QAbstractItemModel *modelo, const tDisenoFichas &diseno, const tTextosInforme &textos)
    : tInforme(textos), m_modelo(modelo), m_diseno(diseno)
{
    // The count is taken once, here, and a null model gives zero cards, so nothing is ever painted
    // from it.
    m_numFichas = m_modelo ? m_modelo->rowCount() : 0;
    // Keeps at least one card per line, so the division and modulo by m_porLinea in Rect_Ficha
    // never divide by zero.
    m_porLinea = qMax(1, m_diseno.fichasPorLinea);
}

double tInformeFichas::altoCabeceraFicha() const
{
    // The caption row takes space only when a caption column is chosen.
    return m_diseno.columnaTitulo >= 0 ? AltoTituloFicha * m_altoLinea : 0.0;
}

double tInformeFichas::altoCampo() const
{
    // Example: lineasCampo 2 gives (1.3 + 1) line heights, and 0 or less counts as one line,
    // giving 1.3.
    return (AltoCampo + qMax(0, m_diseno.lineasCampo - 1)) * m_altoLinea;
}

double tInformeFichas::altoCampos() const
{
    // All fields are stacked, plus one padding strip at the bottom of the card.
    return m_diseno.columnasCampos.size() * altoCampo() + Relleno * m_altoLinea;
}

void tInformeFichas::repartir(const QPainter &)
{
    // Needs m_pagina and m_altoLinea, which Paginar sets just before the call. The page width,
    // less the gaps between cards, is shared out: a 600-wide page with 3 cards and gaps of 10
    // gives (600 - 20) / 3, about 193.3 each.
    m_separacion = Separacion * m_altoLinea;
    m_anchoFicha = qMax(1.0, (m_pagina.width() - (m_porLinea - 1) * m_separacion) / m_porLinea);
    // The footer band is kept free at the bottom of every page.
    const double fondo = m_pagina.bottom() - AltoPiePagina * m_altoLinea;
    const double fijo = altoCabeceraFicha() + altoCampos();
    // The picture keeps its proportion unless a single card would not fit on the first page.
    m_altoImagen = m_diseno.columnaImagen >= 0 ? m_anchoFicha * ProporcionImagen : 0.0;
    // Space on the first page, below the header and the title; later pages start higher because
    // arribaCuerpo(1) leaves the title out.
    const double disponible = fondo - arribaCuerpo(0);
    // Example: with 500 available, a fixed part of 320 and a 350 picture, the picture shrinks to
    // 180; a fixed part over 500 sets the picture to 0.
    if (fijo + m_altoImagen > disponible)
        m_altoImagen = qMax(0.0, disponible - fijo);
    m_altoFicha = fijo + m_altoImagen;
    const auto lineas = [this](double alto) {
        // Every line but the last is followed by a gap, so one gap is added to the height before
        // dividing. The epsilon stops an exact fit from flooring one line short, and at least one
        // line is always counted. Example: height 1000, card 300, gap 20 gives floor(1020 / 320) =
        // 3 lines.
        return qMax(1, int(std::floor((alto + m_separacion) / (m_altoFicha + m_separacion) + 1e-9)));
    };
    m_lineasPrimera = lineas(disponible);
    m_lineasPagina = lineas(fondo - arribaCuerpo(1));
    m_paginas = paginasPara(m_numFichas, Fichas_Primera_Pagina(), Fichas_Por_Pagina());
}

int tInformeFichas::Pagina_De_Ficha(int ficha) const
{
    // An out-of-range card returns -1, which Rect_Ficha turns into an empty rectangle.
    if (ficha < 0 || ficha >= m_numFichas)
        return -1;
    const int primera = Fichas_Primera_Pagina();
    // Example: with 6 cards on the first page and 9 on later ones, card 5 is on page 0, card 6 on
    // page 1 and card 15 on page 2.
    return ficha < primera ? 0 : 1 + (ficha - primera) / Fichas_Por_Pagina();
}

QRectF tInformeFichas::Rect_Ficha(int ficha) const
{
    const int pagina = Pagina_De_Ficha(ficha);
    if (pagina < 0)
        return {};
    // The card's position within its page, counted from that page's first card.
    const int enPagina = pagina == 0 ? ficha : (ficha - Fichas_Primera_Pagina()) % Fichas_Por_Pagina();
    const double arriba = arribaCuerpo(pagina);
    const int linea = enPagina / m_porLinea, columna = enPagina % m_porLinea;
    QRectF r(m_pagina.left() + columna * (m_anchoFicha + m_separacion), arriba + linea * (m_altoFicha + m_separacion),
             m_anchoFicha, m_altoFicha);
    // The last card of a line ends on the page's edge, not a rounding error beyond it.
    r.setRight(qMin(r.right(), m_pagina.right()));
    return r;
}

// Each card takes its place from Rect_Ficha, which starts from the same top of the body.
void tInformeFichas::pintarCuerpo(QPainter &p, int numero, double) const
{
    // The page's slice of cards is clipped to the card count, so the last page may be only partly
    // filled.
    const tTramo fichas = tramoPagina(numero, m_numFichas, Fichas_Primera_Pagina(), Fichas_Por_Pagina());
    for (int f = fichas.desde; f < fichas.hasta; ++f)
        pintarFicha(p, f, Rect_Ficha(f));
}

// The picture decoded straight at the size it is printed: a large picture is never held whole.
QImage tInformeFichas::imagenFicha(int ficha, const QSize &tamano) const
{
    // With no picture column, or an empty cell, no picture is read.
    if (m_diseno.columnaImagen < 0 || tamano.isEmpty())
        return {};
    // Only reached for existing cards, and a zero card count covers a null model, so m_modelo is
    // set here.
    QByteArray bytes = m_modelo->index(ficha, m_diseno.columnaImagen).data(RolImagen).toByteArray();
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    // Applies the picture's stored orientation (for example EXIF) while reading.
    lector.setAutoTransform(true);
    // When the header gives a size, the decoder scales while reading so that the result fits the
    // cell with its aspect ratio kept.
    const QSize original = lector.size();
    if (original.isValid())
        lector.setScaledSize(original.scaled(tamano, Qt::KeepAspectRatio));
    return lector.read(); // unreadable bytes give an empty cell
}

void tInformeFichas::pintarFicha(QPainter &p, int ficha, const QRectF &rect) const
{
    const double relleno = Relleno * m_altoLinea;
    // Pen and font changes are undone at the end, so they do not carry into the next card or into
    // the footer.
    p.save();
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect);
    double y = rect.top();
    // Caption row.
    if (m_diseno.columnaTitulo >= 0) {
        const QRectF titulo(rect.left(), y, rect.width(), altoCabeceraFicha());
        // The caption row is filled with the report's group colour and ruled off from the rest of
        // the card.
        p.fillRect(titulo, m_textos.colores.grupo);
        p.drawLine(titulo.bottomLeft(), titulo.bottomRight());
        QFont negrita = m_textos.fuente;
        negrita.setBold(true);
        p.setFont(negrita);
        p.setPen(Qt::black);
        const QString texto = m_modelo->index(ficha, m_diseno.columnaTitulo).data(Qt::DisplayRole).toString().simplified();
        p.drawText(titulo.adjusted(relleno, 0, -relleno, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(texto, Qt::ElideRight, int(titulo.width() - 2 * relleno)));
        p.setFont(m_textos.fuente);
        y = titulo.bottom();
    }
    // Picture, centred in its cell.
    if (m_altoImagen > 0) {
        const QRectF celda = QRectF(rect.left(), y, rect.width(), m_altoImagen).adjusted(relleno, relleno, -relleno, -relleno);
        const QImage imagen = imagenFicha(ficha, celda.size().toSize());
        if (!imagen.isNull()) {
            // Scaled again to fit the cell, because the decoded size matches the cell only when
            // the reader knew the original size.
            QRectF destino(QPointF(), QSizeF(imagen.size()).scaled(celda.size(), Qt::KeepAspectRatio));
            destino.moveCenter(celda.center());
            p.drawImage(destino, imagen);
        }
        // The picture band's full height is used even when a card has no picture, so the fields
        // line up across cards.
        y += m_altoImagen;
    }
    // Fields: the caption, and the value wrapped beside it (cut at the field's last line).
    const double anchoEtiqueta = rect.width() * 0.35;
    const double arribaTexto = (AltoCampo - 1.0) / 2 * m_altoLinea;
    for (int c : m_diseno.columnasCampos) {
        const QRectF campo(rect.left() + relleno, y, rect.width() - 2 * relleno, altoCampo());
        // The label is the column's horizontal header text followed by a colon.
        const QString etiqueta = m_modelo->headerData(c, Qt::Horizontal).toString() + QLatin1Char(':');
        const QString valor = m_modelo->index(ficha, c).data(Qt::DisplayRole).toString().simplified();
        const QRectF rectEtiqueta(campo.left(), campo.top() + arribaTexto, anchoEtiqueta - relleno, m_altoLinea);
        // The value box is the field height less the top and bottom offsets; with lineasCampo 2
        // that is 2.3 - 0.3 = 2 lines.
        const QRectF rectValor(campo.left() + anchoEtiqueta, campo.top() + arribaTexto, campo.width() - anchoEtiqueta,
                               campo.height() - 2 * arribaTexto);
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawText(rectEtiqueta, Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(etiqueta, Qt::ElideRight, int(rectEtiqueta.width())));
        p.setPen(Qt::black);
        p.save();
        // The clip cuts a value that wraps past its lines, instead of letting it run into the next
        // field.
        p.setClipRect(rectValor, Qt::IntersectClip);
        p.drawText(rectValor, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, valor);
        p.restore();
        y += campo.height();
    }
    p.restore();
}

bool Imprimir_Fichas(const QAbstractItemModel *modelo, const tDisenoFichas &diseno, const tTextosInforme &textos,
                     QWidget *padre, bool imprimir)
{
    // With no model or no rows nothing is shown, and false is returned.
    if (!modelo || modelo->rowCount() <= 0)
        return false;
    {
        // The wait cursor lasts only through the count check and ends before the preview or the
        // print dialog opens.
        CursorEspera espera;
        if (!Confirmar_Impresion(modelo->rowCount()))
            return false;
    }
    // The report keeps a pointer to the model, so the model must stay alive until
    // Presentar_Informe returns.
    tInformeFichas informe(modelo, diseno, textos);
    return Presentar_Informe(informe, padre, imprimir);
}

} // namespace vandolin

/*
 * Lays out the single printed picture page in millimetres and paints it in page units, which are
 * millimetres times UnidadesPaginaPorMm. The page size comes from the paper and the orientation.
 * The band width, the height left for the picture and the band's top come from that size and from
 * soloImagen. Rect_Imagen passes those values and the picture's natural size to
 * Colocar_Imagen_Impresa, which gives the picture's rectangle inside the band. Pintar_Pagina draws
 * the header and footer unless soloImagen is set, then draws the picture offset by the margin and
 * the band top.
 */
#include "media/VerImagenesQRep.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

namespace vandolin {

namespace {
constexpr qreal MargenMm = 10;
constexpr qreal AltoBandaMm = 6;       // header and footer bands
constexpr qreal EspacioMm = 5;         // the spacing band under the header
constexpr qreal U = UnidadesPaginaPorMm;
} // namespace

QString TFormVerImagenesQRep::Titulo() const
{
    return QStringLiteral("Image: %1").arg(titulo);
}

QSizeF TFormVerImagenesQRep::Tamano_Pagina_Mm(int) const
{
    const QSizeF tamano = papel.size(QPageSize::Millimeter);
    // Landscape swaps the sides, so A4's 210 × 297 mm becomes 297 × 210 mm.
    return orientacion == QPageLayout::Landscape ? tamano.transposed() : tamano;
}

qreal TFormVerImagenesQRep::Ancho_Banda() const
{
    // On A4 portrait this is 210 − 2 × 10 = 190 mm.
    return Tamano_Pagina_Mm(1).width() - 2 * MargenMm;
}

qreal TFormVerImagenesQRep::Alto_Disponible() const
{
    const qreal imprimible = Tamano_Pagina_Mm(1).height() - 2 * MargenMm;
    // On A4 portrait the picture gets 297 − 20 − 2 × 6 − 5 = 260 mm with the bands, and the whole
    // 277 mm with "only the image".
    return soloImagen ? imprimible : imprimible - 2 * AltoBandaMm - EspacioMm;
}

qreal TFormVerImagenesQRep::Arriba_Banda() const
{
    return soloImagen ? MargenMm : MargenMm + AltoBandaMm + EspacioMm;
}

QSizeF TFormVerImagenesQRep::Tamano_Natural_Mm() const
{
    const auto mm = [](int pixeles, int puntosPorMetro) {
        // Dots per metre become millimetres as pixels × 1000 / dots. Without a resolution 96 dpi
        // is assumed, so 960 pixels give 254 mm.
        return puntosPorMetro > 0 ? pixeles * 1000.0 / puntosPorMetro : pixeles * 25.4 / 96.0;
    };
    return QSizeF(mm(imagen.width(), imagen.dotsPerMeterX()), mm(imagen.height(), imagen.dotsPerMeterY()));
}

QRectF TFormVerImagenesQRep::Rect_Imagen() const
{
    return Colocar_Imagen_Impresa(modo, Tamano_Natural_Mm(), Ancho_Banda(), Alto_Disponible());
}

QStringList TFormVerImagenesQRep::Texto_Pagina(int) const
{
    if (soloImagen)
        return {};
    return {Titulo(), cabecera, pie};
}

void TFormVerImagenesQRep::Pintar_Pagina(int, QPainter &lienzo) const
{
    const QSizeF pagina = Tamano_Pagina_Mm(1);
    const qreal ancho = Ancho_Banda();
    if (!soloImagen) {
        lienzo.setFont(Fuente_Pagina(fuente, 8));
        lienzo.setPen(QPen(Qt::black, 3));
        const QRectF cabecera(MargenMm * U, MargenMm * U, ancho * U, (AltoBandaMm - 1) * U);
        lienzo.drawText(cabecera, Qt::AlignLeft | Qt::AlignVCenter, Titulo());
        lienzo.drawText(cabecera, Qt::AlignRight | Qt::AlignVCenter, this->cabecera);
        lienzo.drawLine(QPointF(MargenMm * U, cabecera.bottom()), QPointF((MargenMm + ancho) * U, cabecera.bottom()));
        // The footer rule sits one band height above the bottom margin, and the footer text starts
        // 1 mm under it.
        const qreal arribaPie = (pagina.height() - MargenMm - AltoBandaMm) * U;
        lienzo.drawLine(QPointF(MargenMm * U, arribaPie), QPointF((MargenMm + ancho) * U, arribaPie));
        const QRectF pieRect(MargenMm * U, arribaPie + U, ancho * U, (AltoBandaMm - 1) * U);
        lienzo.drawText(pieRect, Qt::AlignLeft | Qt::AlignVCenter, pie);
        lienzo.drawText(pieRect, Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(momento, QLocale::ShortFormat));
    }
    const QRectF rect = Rect_Imagen();
    if (rect.isEmpty() || imagen.isNull())
        return;
    // Rect_Imagen is relative to the band, so the left margin and the band's top are added before
    // scaling to page units.
    const QRectF destino((MargenMm + rect.left()) * U, (Arriba_Banda() + rect.top()) * U, rect.width() * U, rect.height() * U);
    if (modo == tModoAjuste::TamanoReal) {
        // Natural size: the part that fits, from the picture's top-left corner.
        const QSizeF natural = Tamano_Natural_Mm();
        // The source rectangle takes the same fraction of the pixels as the placed size is of the
        // natural size. For example, 150 mm placed out of 300 mm natural takes half the pixel
        // width.
        const QRectF origen(0, 0, imagen.width() * rect.width() / natural.width(),
                            imagen.height() * rect.height() / natural.height());
        lienzo.drawImage(destino, imagen, origen);
    } else {
        // The other modes scale the whole picture into the destination rectangle.
        lienzo.drawImage(destino, imagen);
    }
}

} // namespace vandolin

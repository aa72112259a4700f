/*
 * Pure functions with no widget state turn a picture size, a panel size and a zoom step into
 * rectangles, percentages and status texts, place the printed picture in millimetres, and read and
 * write the two settings blocks at fixed byte offsets through the settings store's helpers.
 * Callers keep the zoom step themselves, and step 0 means no zoom throughout.
 */
#include "media/VerImagenesCore.h"

#include "settings/AlmacenOpciones.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vandolin {

namespace {
// Index is step minus one, and the values rise strictly, which both step searches below rely on
// when they look for the first larger or the last smaller percentage.
constexpr std::array<int, NumPasosZoomImagen> TablaZoom = {5, 7, 10, 15, 20, 30, 50, 70, 100, 150,
                                                           200, 300, 500, 700, 1000, 2000, 5000, 10000};

// Stored bytes 0, 1 and 2 are the three enum values; any other byte, such as one from a damaged
// block, falls back to the caller's default.
tModoAjuste Modo_Valido(quint8 valor, tModoAjuste defecto)
{
    return valor <= 2 ? tModoAjuste(valor) : defecto;
}
} // namespace

int Porcentaje_Zoom_Imagen(int paso)
{
    return paso >= 1 && paso <= NumPasosZoomImagen ? TablaZoom[size_t(paso - 1)] : 0;
}

int Paso_Zoom_Aumentado(int paso, int porcentajeInicio)
{
    if (paso > 0)
        return std::min(paso + 1, NumPasosZoomImagen);
    // With no step yet, the search starts from the percentage actually shown: at 64 % the first
    // larger entry is step 8 (70 %), and at exactly 100 % step 9 is passed over for step 10 (150
    // %) because the test is strictly greater.
    for (int i = 1; i <= NumPasosZoomImagen; ++i)
        if (Porcentaje_Zoom_Imagen(i) > porcentajeInicio)
            return i;
    return NumPasosZoomImagen;
}

int Paso_Zoom_Reducido(int paso, int porcentajeInicio)
{
    if (paso > 0)
        return std::max(paso - 1, 1);
    // Mirror of the search above: from 100 % it picks step 8 (70 %), and below 5 % nothing is
    // smaller, so step 1 is returned.
    for (int i = NumPasosZoomImagen; i >= 1; --i)
        if (Porcentaje_Zoom_Imagen(i) < porcentajeInicio)
            return i;
    return 1;
}

int Porcentaje_Inicio_Zoom(tModoAjuste modo, int anchoMostrado, int anchoImagen)
{
    if (modo == tModoAjuste::TamanoReal || anchoImagen <= 0)
        return 100;
    // For example, 320 pixels shown of a 1280-pixel-wide picture gives 25; a zero-width picture
    // answers 100 instead of dividing by zero.
    return int(std::lround(double(anchoMostrado) / anchoImagen * 100));
}

QSize Tamano_Proporcional(const QSize &imagen, const QSize &panel)
{
    if (imagen.isEmpty() || panel.isEmpty())
        return QSize();
    // Width over height: a 400 x 200 picture in a 300 x 300 panel needs height 150, which fits,
    // giving 300 x 149; in a 300 x 100 panel 150 is too high, so the width becomes 200, giving 200
    // x 99.
    const double razon = double(imagen.width()) / imagen.height();
    const int alto = int(std::lround(panel.width() / razon));
    if (alto > panel.height())
        return QSize(int(std::lround(panel.height() * razon)), panel.height() - 1);
    return QSize(panel.width(), alto - 1);
}

namespace {
QRect Centrado(const QSize &tamano, const QSize &panel)
{
    // Integer halving; when the size exceeds the panel the corner goes negative, so the picture
    // overflows equally on both sides.
    return QRect(QPoint((panel.width() - tamano.width()) / 2, (panel.height() - tamano.height()) / 2), tamano);
}
} // namespace

QRect Rect_Ajuste(tModoAjuste modo, const QSize &imagen, const QSize &panel)
{
    switch (modo) {
    case tModoAjuste::Estirar: return QRect(QPoint(0, 0), panel);
    case tModoAjuste::Proporcional: return Centrado(Tamano_Proporcional(imagen, panel), panel);
    case tModoAjuste::TamanoReal: break;
    }
    return Centrado(imagen, panel);
}

QRect Rect_Zoom(const QSize &imagen, const QSize &panel, int porcentaje)
{
    const QSize tamano(int(std::lround(imagen.width() * porcentaje / 100.0)),
                       int(std::lround(imagen.height() * porcentaje / 100.0)));
    return Centrado(tamano, panel);
}

namespace {
int Limitar_Eje(int posicion, int imagen, int panel)
{
    if (imagen <= panel)
        return posicion;
    // With a 1000-pixel picture in a 400-pixel panel, a position of 50 becomes 0 and -700 becomes
    // -600, so neither edge uncovers the background.
    if (posicion > 0)
        return 0;
    return std::max(posicion, panel - imagen);
}
} // namespace

QPoint Limitar_Desplazamiento(const QPoint &posicion, const QSize &imagen, const QSize &panel)
{
    return QPoint(Limitar_Eje(posicion.x(), imagen.width(), panel.width()),
                  Limitar_Eje(posicion.y(), imagen.height(), panel.height()));
}

QString Texto_Bytes_Visor(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString Texto_Formato_Visor(const QSize &tamano, bool paleta)
{
    return QStringLiteral("%1 x %2 %3").arg(tamano.width()).arg(tamano.height())
        .arg(paleta ? QStringLiteral(" 256") : QStringLiteral(" 16M"));
}

QString Texto_Zoom_Visor(int paso)
{
    return paso > 0 ? QString::number(Porcentaje_Zoom_Imagen(paso)) + QStringLiteral(" %") : QString();
}

QRectF Colocar_Imagen_Impresa(tModoAjuste modo, const QSizeF &imagenMm, qreal anchoBanda,
                              qreal altoDisponible)
{
    if (imagenMm.isEmpty() || anchoBanda <= 0 || altoDisponible <= 0)
        return QRectF();
    QRectF rect;
    switch (modo) {
    case tModoAjuste::Estirar:
        // Stretch returns before the clipping below and fills the band from a top of 3.
        return QRectF(0, 3, anchoBanda, altoDisponible);
    case tModoAjuste::TamanoReal:
        rect = QRectF(QPointF((anchoBanda - imagenMm.width()) / 2, (altoDisponible - imagenMm.height()) / 2), imagenMm);
        break;
    // With a 100 x 50 mm picture, a 180 mm band and 250 available: 180 x 90 fits, loses one to 180
    // x 89, and sits at left 0 and top 80.5 plus 3, which is 83.5.
    case tModoAjuste::Proporcional: {
        const qreal razon = imagenMm.width() / imagenMm.height();
        QSizeF tamano(anchoBanda, anchoBanda / razon);
        if (tamano.height() > altoDisponible)
            tamano = QSizeF(razon * altoDisponible, altoDisponible);
        tamano.rheight() -= 1;
        rect = QRectF(QPointF((anchoBanda - tamano.width()) / 2, (altoDisponible - tamano.height()) / 2 + 3), tamano);
        break;
    }
    }
    // Clipped to the band's width and the available height; a negative left or top becomes 0.
    rect.moveLeft(std::max<qreal>(0, rect.left()));
    rect.moveTop(std::max<qreal>(0, rect.top()));
    // A 200 mm wide real-size picture in a 180 mm band starts at -10, is moved to 0 and is cut to
    // 180 wide.
    rect.setWidth(std::min(rect.width(), anchoBanda));
    rect.setHeight(std::min(rect.height(), altoDisponible));
    return rect;
}

// --- settings blocks -------------------------------------------------------------------------

tOpcionesVisor Leer_Opciones_Visor(const QByteArray &b)
{
    // These offsets must match Escribir_Opciones_Visor exactly; bytes 18 to 67 are neither read
    // nor written here.
    tOpcionesVisor o;
    o.valido = Leer_Bool(b, 0);
    o.estado = Leer_Byte(b, 1);
    o.posicion = QRect(Leer_Int32(b, 2), Leer_Int32(b, 6), Leer_Int32(b, 10), Leer_Int32(b, 14));
    o.modo = Modo_Valido(Leer_Byte(b, 68), tModoAjuste::TamanoReal);
    o.pantallaCompleta = Leer_Bool(b, 69);
    return o;
}

void Escribir_Opciones_Visor(QByteArray &b, const tOpcionesVisor &o)
{
    Escribir_Bool(b, 0, o.valido);
    Escribir_Byte(b, 1, o.estado);
    Escribir_Int32(b, 2, o.posicion.x());
    Escribir_Int32(b, 6, o.posicion.y());
    Escribir_Int32(b, 10, o.posicion.width());
    Escribir_Int32(b, 14, o.posicion.height());
    Escribir_Byte(b, 68, quint8(o.modo));
    Escribir_Bool(b, 69, o.pantallaCompleta);
}

tOpcionesImprimirImagen Leer_Opciones_Imprimir_Imagen(const QByteArray &b)
{
    tOpcionesImprimirImagen o;
    o.valido = Leer_Bool(b, 0);
    o.impresora = Leer_Int32(b, 1);
    // Any nonzero byte reads as landscape, so the print dialog can use the value directly as a
    // radio button id of 0 or 1.
    o.orientacion = Leer_Byte(b, 5) ? 1 : 0;
    o.papel = Leer_Int32(b, 6);
    o.modo = Modo_Valido(Leer_Byte(b, 10), tModoAjuste::Proporcional);
    o.soloImagen = Leer_Bool(b, 11);
    return o;
}

void Escribir_Opciones_Imprimir_Imagen(QByteArray &b, const tOpcionesImprimirImagen &o)
{
    Escribir_Bool(b, 0, o.valido);
    Escribir_Int32(b, 1, o.impresora);
    Escribir_Byte(b, 5, o.orientacion);
    Escribir_Int32(b, 6, o.papel);
    Escribir_Byte(b, 10, quint8(o.modo));
    Escribir_Bool(b, 11, o.soloImagen);
}

} // namespace vandolin

#pragma once
// The arithmetic of the image viewer and of the printed picture page: the fit modes, the zoom
// table and its steps, keeping a panned picture without gaps, the status-bar texts, where the
// picture goes on the printed page, and the two settings blocks of the viewer and its print
// dialog.

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

namespace vandolin {

// Fit modes of the viewer (as stored): real size, stretched to the window, keeping proportions.
enum class tModoAjuste { TamanoReal = 0, Estirar = 1, Proporcional = 2 };

constexpr int NumPasosZoomImagen = 18;
// The percentage of a zoom step 1..18 (0 for any other step).
int Porcentaje_Zoom_Imagen(int paso);
// One step up or down from a step; from no step (0), the first step above (or the last below)
// the percentage the picture is shown at.
int Paso_Zoom_Aumentado(int paso, int porcentajeInicio);
int Paso_Zoom_Reducido(int paso, int porcentajeInicio);
// The percentage zooming starts from: 100 in real size, else the shown width over the
// picture's width, rounded.
int Porcentaje_Inicio_Zoom(tModoAjuste modo, int anchoMostrado, int anchoImagen);

// Where a picture of that size goes in a panel (panel coordinates).
QRect Rect_Ajuste(tModoAjuste modo, const QSize &imagen, const QSize &panel);
// The proportional size: as wide as the panel, or as high, whichever fits, one pixel less high.
QSize Tamano_Proporcional(const QSize &imagen, const QSize &panel);
// A zoomed picture centred in the panel.
QRect Rect_Zoom(const QSize &imagen, const QSize &panel, int porcentaje);
// The picture's top-left corner kept so that no gap shows on an axis where it is larger than
// the panel; the other axis is left as it is.
QPoint Limitar_Desplazamiento(const QPoint &posicion, const QSize &imagen, const QSize &panel);

// Status bar texts.
QString Texto_Bytes_Visor(qint64 bytes);                      // "<n> bytes"
QString Texto_Formato_Visor(const QSize &tamano, bool paleta); // "<w> x <h>  256" / "  16M"
QString Texto_Zoom_Visor(int paso);                            // "<p> %", or empty without zoom

// The printed picture: where a picture of its natural size (millimetres) goes in a band of that
// width, with that height available (top 0 is the band's top).  Real size and proportional are
// clipped to the band's width and the available height (a real-size picture then shows its
// top-left part at its natural size; the others are stretched into the rectangle).
QRectF Colocar_Imagen_Impresa(tModoAjuste modo, const QSizeF &imagenMm, qreal anchoBanda,
                              qreal altoDisponible);

// --- settings blocks -------------------------------------------------------------------------

struct tOpcionesVisor
{
    bool valido = false;
    quint8 estado = 0;         // 0 normal, 2 maximised
    QRect posicion;
    tModoAjuste modo = tModoAjuste::TamanoReal;
    bool pantallaCompleta = false;
};
tOpcionesVisor Leer_Opciones_Visor(const QByteArray &bloque);
void Escribir_Opciones_Visor(QByteArray &bloque, const tOpcionesVisor &opciones);

struct tOpcionesImprimirImagen
{
    bool valido = false;
    qint32 impresora = 0;
    quint8 orientacion = 0;    // 0 portrait, 1 landscape
    qint32 papel = 9;          // index in the paper list ("A4")
    tModoAjuste modo = tModoAjuste::Proporcional;
    bool soloImagen = false;
};
tOpcionesImprimirImagen Leer_Opciones_Imprimir_Imagen(const QByteArray &bloque);
void Escribir_Opciones_Imprimir_Imagen(QByteArray &bloque, const tOpcionesImprimirImagen &opciones);

} // namespace vandolin

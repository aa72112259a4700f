#pragma once
// The message box's rules that need no screen: default titles and beeps by kind, the captions
// and Esc answer of each button set, and the arithmetic that sizes the box to its text and
// places the label and the icon inside it.

#include "shell/Interaccion.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace vandolin {

// Fixed measures of the message box, in pixels.
struct MedidasAviso
{
    static constexpr int AnchoIcono = 38;
    static constexpr int AltoIcono = 38;
    static constexpr int AltoBarraBotones = 48;
    static constexpr int BordeContenido = 4;
    static constexpr int AnchoLimite = 200;      // wider labels wrap
    static constexpr int AnchoAjustado = 500;    // width of a wrapped label
    static constexpr int AltoMinimo = 150;
    static constexpr int MargenVertical = 80;    // added to bar and label heights
    static constexpr int MargenAncho = 60;       // added to label and icon widths
    static constexpr int AnchoCorto = 260;       // added to the icon width for short labels
    static constexpr int DesplazamientoEtiqueta = 20;
    static constexpr int SeparacionIcono = 10;
};

// "Error", "Information", "Warning" or "Confirmation".
QString Titulo_Por_Defecto(TipoAviso tipo);
// The given title, or the kind's default title when it is empty.
QString Titulo_Aviso(const QString &titulo, TipoAviso tipo);
// Error and warning boxes beep.
bool Aviso_Con_Pitido(TipoAviso tipo);

// Captions of a button set.  The left button answers true, the right one false.
struct BotonesDeAviso
{
    QString izquierdo;
    QString derecho;        // empty when the set has a single button
    bool conDerecho = true; // false: the left button stands alone, centred
    bool respuestaEsc = false;
};
BotonesDeAviso Botones_Aviso(BotonesAviso botones);

// Rounds to the nearest whole number; halves go to the even one.
int Redondear_Par(double valor);

// How the label shows its text, chosen by the text's natural (unwrapped) width.
struct FormaEtiqueta
{
    Qt::Alignment alineacion;
    bool ajustaLineas = false; // wraps at `ancho`
    int ancho = 0;             // the label's width
};
FormaEtiqueta Forma_Etiqueta(int anchoNatural, bool tieneSaltos);

// What the box arithmetic needs from the measured label.
struct EntradaAviso
{
    int anchoEtiqueta = 0;   // after Forma_Etiqueta
    int altoEtiqueta = 0;    // with the text set (and wrapped)
    int altoUnaLinea = 0;    // before the text was set
};

// Sizes and positions of the box, its content area and the controls inside it.  The label and
// icon rectangles are in the content area's coordinates.
struct DisposicionAviso
{
    QSize caja;
    QSize contenido;
    QRect etiqueta;
    QRect icono;
};
DisposicionAviso Disponer_Aviso(const EntradaAviso &entrada);

} // namespace vandolin

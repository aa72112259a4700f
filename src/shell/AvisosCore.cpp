/*
 * Holds the message box's screen-free rules: titles and beeps by kind, the captions for each
 * button set, a round-half-to-even helper and the layout arithmetic. Forma_Etiqueta's result goes
 * into the measured EntradaAviso, which Disponer_Aviso turns into the geometry of the box, the
 * content area, the label and the icon.
 */
#include "shell/AvisosCore.h"

#include <algorithm>
#include <cmath>

namespace vandolin {

QString Titulo_Por_Defecto(TipoAviso tipo)
{
    switch (tipo) {
    case TipoAviso::Error:
        return QStringLiteral("Error");
    case TipoAviso::Informacion:
        return QStringLiteral("Information");
    case TipoAviso::Advertencia:
        return QStringLiteral("Warning");
    case TipoAviso::Confirmacion:
        return QStringLiteral("Confirmation");
    }
    // This is reached only for a value outside the four kinds, and gives an empty title.
    return QString();
}

QString Titulo_Aviso(const QString &titulo, TipoAviso tipo)
{
    return titulo.isEmpty() ? Titulo_Por_Defecto(tipo) : titulo;
}

bool Aviso_Con_Pitido(TipoAviso tipo)
{
    return tipo == TipoAviso::Error || tipo == TipoAviso::Advertencia;
}

BotonesDeAviso Botones_Aviso(BotonesAviso botones)
{
    switch (botones) {
    case BotonesAviso::SiNo:
        return {QStringLiteral(" &Yes"), QStringLiteral(" &No"), true, false};
    case BotonesAviso::AceptarCancelar:
        return {QStringLiteral("&Accept"), QStringLiteral("&Cancel"), true, false};
    case BotonesAviso::Aceptar:
        break;
    }
    // For the single-button set there is no right caption, and Esc answers through the left
    // button.
    return {QStringLiteral("&Accept"), QString(), false, true};
}

int Redondear_Par(double valor)
{
    const double base = std::floor(valor);
    const double resto = valor - base;
    double resultado = base;
    // Example: 2.5 rounds to 2 and 3.5 rounds to 4, since on an exact half only an odd base moves
    // up; 2.6 rounds to 3.
    if (resto > 0.5 || (resto == 0.5 && std::fmod(base, 2.0) != 0.0))
        resultado = base + 1.0;
    return static_cast<int>(resultado);
}

FormaEtiqueta Forma_Etiqueta(int anchoNatural, bool tieneSaltos)
{
    const Qt::Alignment arriba = Qt::AlignTop;
    if (anchoNatural > MedidasAviso::AnchoLimite)
        return {Qt::AlignLeft | arriba, true, MedidasAviso::AnchoAjustado};
    // A width of exactly AnchoLimite, or a narrower text that has line breaks, falls through to
    // left alignment without wrapping.
    if (anchoNatural < MedidasAviso::AnchoLimite && !tieneSaltos)
        return {Qt::AlignHCenter | arriba, false, anchoNatural};
    return {Qt::AlignLeft | arriba, false, anchoNatural};
}

namespace {

// Offset of a control centred in the content area, less the border width.
int centrarEnContenido(int espacio, int tamano)
{
    return Redondear_Par((espacio - tamano) / 2.0) - MedidasAviso::BordeContenido;
}

} // namespace

DisposicionAviso Disponer_Aviso(const EntradaAviso &e)
{
    using M = MedidasAviso;
    DisposicionAviso d;
    // Example: a one-line label 150 wide and 16 high gives a height of max(48+16+80, 150) = 150
    // and a width of 38+260 = 298, because the label is narrower than AnchoLimite. A wrapped label
    // 500 wide gives a width of 500+38+60 = 598.
    const int alto = std::max(M::AltoBarraBotones + e.altoEtiqueta + M::MargenVertical, M::AltoMinimo);
    const int ancho = e.anchoEtiqueta >= M::AnchoLimite
                          ? e.anchoEtiqueta + M::AnchoIcono + M::MargenAncho
                          : M::AnchoIcono + M::AnchoCorto;
    d.caja = QSize(ancho, alto);
    d.contenido = QSize(ancho, alto - M::AltoBarraBotones);

    // Continuing the example: the content area is 150-48 = 102 high, so the label's top is
    // Redondear_Par((102-16)/2) - 4 = 43 - 4 = 39.
    const int arribaEtiqueta = centrarEnContenido(d.contenido.height(), e.altoEtiqueta);
    const int izquierdaEtiqueta = centrarEnContenido(d.contenido.width(), e.anchoEtiqueta)
                                  + M::DesplazamientoEtiqueta;
    d.etiqueta = QRect(izquierdaEtiqueta, arribaEtiqueta, e.anchoEtiqueta, e.altoEtiqueta);

    // A label taller than one line puts the icon level with the label's top; a one-line label gets
    // the icon centred vertically instead.
    const int arribaIcono = e.altoEtiqueta > e.altoUnaLinea
                                ? arribaEtiqueta
                                : centrarEnContenido(d.contenido.height(), M::AltoIcono);
    // The icon sits to the left of the label, separated from it by a SeparacionIcono gap.
    d.icono = QRect(izquierdaEtiqueta - M::AnchoIcono - M::SeparacionIcono, arribaIcono,
                    M::AnchoIcono, M::AltoIcono);
    return d;
}

} // namespace vandolin

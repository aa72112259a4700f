// The word processor's ruler.

#include "media/ReglaDocRtf.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace vandolin {

namespace {

constexpr qreal PuntosPulgada = 96;
constexpr int AltoRegla = 22;
constexpr qreal LadoMarcaSangria = 4;

} // namespace

QList<tMarcaRegla> Marcas_Regla(qreal ancho, bool centimetros)
{
    // Units are pixels at 96 per inch: a centimetre is 96 / 2.54 ≈ 37.8 and is marked in halves,
    // while an inch is 96 and is marked in eighths of 12.
    const qreal unidad = centimetros ? PuntosPulgada / 2.54 : PuntosPulgada;
    const int partes = centimetros ? 2 : 8;
    QList<tMarcaRegla> marcas;
    if (!(ancho > 0) || !std::isfinite(ancho))
        return marcas;
    // The small epsilon keeps a mark that falls exactly on the text's end despite rounding; a
    // zero, negative, NaN or infinite width gives no marks.
    const int total = int(std::floor(ancho / unidad * partes + 1e-6));
    for (int i = 1; i <= total; ++i) {
        tMarcaRegla m;
        m.x = unidad * i / partes;
        if (i % partes == 0) {
            m.texto = QString::number(i / partes);
            m.larga = true;
        } else {
            // In inches, i = 4 makes the half-inch mark long; in centimetres every unnumbered mark
            // is a half and so is always long.
            m.larga = (i * 2) % partes == 0; // the half unit
        }
        marcas << m;
    }
    return marcas;
}

tReglaDocRtf::tReglaDocRtf(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("ReglaHorizontal"));
    setFixedHeight(AltoRegla);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize tReglaDocRtf::sizeHint() const { return QSize(200, AltoRegla); }

void tReglaDocRtf::Fijar_Texto(qreal origen, qreal ancho)
{
    // Unchanged values skip the repaint.
    if (origen == m_origen && ancho == m_ancho)
        return;
    m_origen = origen;
    // A negative width is stored as 0, so the text box and its marks collapse to nothing.
    m_ancho = qMax<qreal>(0, ancho);
    update();
}

void tReglaDocRtf::Fijar_Unidades(bool centimetros)
{
    if (centimetros == m_centimetros)
        return;
    m_centimetros = centimetros;
    update();
}

void tReglaDocRtf::Fijar_Sangrias(const tSangriasRegla &sangrias)
{
    if (sangrias == m_sangrias)
        return;
    m_sangrias = sangrias;
    update();
}

void tReglaDocRtf::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRectF texto(m_origen, 3, m_ancho, height() - 6);
    p.fillRect(texto, palette().base());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(texto);
    p.setPen(palette().color(QPalette::Text));
    QFont letra = font();
    letra.setPixelSize(9);
    p.setFont(letra);
    const qreal medio = height() / 2.0;
    for (const tMarcaRegla &m : Marcas()) {
        const qreal x = m_origen + m.x;
        if (!m.texto.isEmpty()) {
            // Numbers are centred in a 24 px box around the mark's position and replace the tick.
            const QRectF caja(x - 12, 0, 24, height());
            p.drawText(caja, Qt::AlignCenter, m.texto);
        } else {
            const qreal largo = m.larga ? 4 : 2;
            p.drawLine(QPointF(x, medio - largo), QPointF(x, medio + largo));
        }
    }
    // The indents: first line above, left indent below, right indent below at the other edge.
    const auto triangulo = [&](qreal x, bool arriba) {
        // The top marker hangs from y = 3 with its tip pointing down; the bottom ones rest on
        // height − 3 with their tips pointing up, each 8 px wide.
        const qreal y = arriba ? 3 : height() - 3;
        const qreal punta = arriba ? y + LadoMarcaSangria : y - LadoMarcaSangria;
        p.drawPolygon(QPolygonF({QPointF(x - LadoMarcaSangria, y), QPointF(x + LadoMarcaSangria, y), QPointF(x, punta)}));
    };
    p.setBrush(palette().color(QPalette::Mid));
    // The first-line marker adds its offset to the left indent, and the right indent is measured
    // back from the text's right edge.
    triangulo(m_origen + m_sangrias.izquierda + m_sangrias.primeraLinea, true);
    triangulo(m_origen + m_sangrias.izquierda, false);
    triangulo(m_origen + m_ancho - m_sangrias.derecha, false);
}

} // namespace vandolin

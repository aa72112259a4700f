#pragma once
// The word processor's horizontal ruler: the width of the text with marks in centimetres or
// inches, and the current paragraph's indents.  Positions are document units (96 per inch).

#include <QList>
#include <QString>
#include <QWidget>

namespace vandolin {

// One mark of the ruler, measured from the left edge of the text.
struct tMarcaRegla
{
    qreal x = 0;
    QString texto; // whole units carry their number, the rest nothing
    bool larga = false;
};

// The marks over a text `ancho` wide: every half centimetre or eighth of an inch, numbered at
// every whole unit.
QList<tMarcaRegla> Marcas_Regla(qreal ancho, bool centimetros);

// The indents of a paragraph, in document units from the text's edges.
struct tSangriasRegla
{
    qreal izquierda = 0;
    qreal primeraLinea = 0; // relative to the left indent
    qreal derecha = 0;
    bool operator==(const tSangriasRegla &o) const
    {
        return izquierda == o.izquierda && primeraLinea == o.primeraLinea && derecha == o.derecha;
    }
};

class tReglaDocRtf : public QWidget
{
    Q_OBJECT

public:
    explicit tReglaDocRtf(QWidget *padre = nullptr);

    // Where the text starts in the ruler (pixels) and how wide it is.
    void Fijar_Texto(qreal origen, qreal ancho);
    void Fijar_Unidades(bool centimetros);
    void Fijar_Sangrias(const tSangriasRegla &sangrias);

    bool Centimetros() const { return m_centimetros; }
    qreal Origen() const { return m_origen; }
    qreal Ancho() const { return m_ancho; }
    tSangriasRegla Sangrias() const { return m_sangrias; }
    QList<tMarcaRegla> Marcas() const { return Marcas_Regla(m_ancho, m_centimetros); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    qreal m_origen = 0;
    qreal m_ancho = 0;
    bool m_centimetros = false;
    tSangriasRegla m_sangrias;
};

} // namespace vandolin

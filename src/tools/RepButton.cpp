/*
 * Repeats clicks from the mouse. A left press that leaves the button down puts the tool tip aside
 * and starts one lazily created timer at the initial pause. Each timeout switches to the shorter
 * pause and emits clicked while the button stays down and enabled. A left release, or turning
 * repetition off, stops the timer and restores the tip.
 */
#include "tools/RepButton.h"

#include <QMouseEvent>
#include <QTimer>

namespace vandolin {

tRepButton::tRepButton(QWidget *padre)
    : QToolButton(padre)
{
}

void tRepButton::Fijar_Repeticion(bool valor)
{
    m_repeticion = valor;
    if (!valor)
        detener();
}

void tRepButton::mousePressEvent(QMouseEvent *evento)
{
    QToolButton::mousePressEvent(evento);
    if (!m_repeticion || evento->button() != Qt::LeftButton || !isDown())
        return;
    // The flag keeps the first saved tip, so a tip that is already cleared is never saved over it.
    if (!m_pistaApartada) {
        m_pistaGuardada = toolTip();
        m_pistaApartada = true;
        setToolTip(QString());
    }
    if (!m_temporizador) {
        m_temporizador = new QTimer(this);
        connect(m_temporizador, &QTimer::timeout, this, &tRepButton::repetir);
    }
    m_temporizador->start(m_pausaInicial);
}

void tRepButton::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton)
        detener();
    QToolButton::mouseReleaseEvent(evento);
}

void tRepButton::repetir()
{
    m_temporizador->setInterval(m_pausa);
    // Only while the press that started the timer still holds the button down.
    if (!isDown() || !isEnabled())
        return;
    try {
        emit clicked(isChecked());
    } catch (...) {
        // Stopping before rethrowing keeps the timer from firing again after a failed click.
        detener();
        throw;
    }
}

void tRepButton::detener()
{
    if (m_temporizador)
        m_temporizador->stop();
    if (m_pistaApartada) {
        m_pistaApartada = false;
        setToolTip(m_pistaGuardada);
    }
}

} // namespace vandolin

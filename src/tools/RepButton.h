#pragma once
// A tool button that repeats its click while it is held down: the first repetition after
// InitRepeatPause milliseconds, then one every RepeatPause.  The ordinary click on release still
// runs, so a short press clicks once and a long press clicks once more when released.  While
// the button is held its tool tip is put aside, so that it does not cover what the clicks
// change.

#include <QString>
#include <QToolButton>

class QTimer;

namespace vandolin {

class tRepButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(bool fRepeticion READ fRepeticion WRITE Fijar_Repeticion)
    Q_PROPERTY(int InitRepeatPause READ InitRepeatPause WRITE Fijar_InitRepeatPause)
    Q_PROPERTY(int RepeatPause READ RepeatPause WRITE Fijar_RepeatPause)

public:
    explicit tRepButton(QWidget *padre = nullptr);

    bool fRepeticion() const { return m_repeticion; }
    void Fijar_Repeticion(bool valor);
    int InitRepeatPause() const { return m_pausaInicial; }
    void Fijar_InitRepeatPause(int ms) { m_pausaInicial = qBound(0, ms, 65535); }
    int RepeatPause() const { return m_pausa; }
    void Fijar_RepeatPause(int ms) { m_pausa = qBound(0, ms, 65535); }

protected:
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    void repetir();
    void detener();

    bool m_repeticion = false;
    int m_pausaInicial = 400;
    int m_pausa = 50;
    QTimer *m_temporizador = nullptr; // created on first use, owned by the button
    QString m_pistaGuardada;
    bool m_pistaApartada = false;
};

} // namespace vandolin

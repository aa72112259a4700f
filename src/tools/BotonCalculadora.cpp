/*
 * Keeps one calculator window per button. Abrir_Calculadora creates it on first use, with the
 * button's window as parent, and then shows, raises and activates it. The QPointer clears itself
 * when the window is destroyed, so a later call creates a new one. Registrar_Calculadora hands the
 * main window a command that opens the window and returns it.
 */
#include "tools/BotonCalculadora.h"

#include "tools/Calculadora.h"

#include "shell/Principal.h"

namespace vandolin {

tBotonCalculadora::tBotonCalculadora(QWidget *padre)
    : QToolButton(padre)
{
    setObjectName(QStringLiteral("BotonCalculadora"));
    setVisible(false);
    connect(this, &QToolButton::clicked, this, &tBotonCalculadora::Abrir_Calculadora);
}

tBotonCalculadora::~tBotonCalculadora()
{
    Cerrar_Calculadora();
}

void tBotonCalculadora::Fijar_Titulo(const QString &titulo)
{
    m_titulo = titulo;
    if (m_calculadora && !titulo.isEmpty())
        m_calculadora->setWindowTitle(titulo);
}

TFmCalculadora *tBotonCalculadora::Calculadora() const
{
    return m_calculadora;
}

void tBotonCalculadora::Abrir_Calculadora()
{
    if (!m_calculadora) {
        m_calculadora = new TFmCalculadora(window());
        if (!m_titulo.isEmpty())
            m_calculadora->setWindowTitle(m_titulo);
    }
    m_calculadora->show();
    m_calculadora->raise();
    m_calculadora->activateWindow();
}

void tBotonCalculadora::Reiniciar_Calculadora()
{
    if (m_calculadora)
        m_calculadora->Reiniciar();
}

void tBotonCalculadora::Cerrar_Calculadora()
{
    if (!m_calculadora)
        return;
    m_calculadora->close();
    // Deleting through the QPointer's raw pointer leaves m_calculadora null, so the next
    // Abrir_Calculadora builds a fresh window.
    delete m_calculadora.data();
}

void Registrar_Calculadora(QWidget *dueno)
{
    QPointer<tBotonCalculadora> boton = new tBotonCalculadora(dueno);
    // The button is captured as a QPointer, so the command returns null instead of touching a
    // destroyed button.
    Servicios_Principal().calculadora = [boton]() -> QWidget * {
        if (!boton)
            return nullptr;
        boton->Abrir_Calculadora();
        return boton->Calculadora();
    };
}

} // namespace vandolin

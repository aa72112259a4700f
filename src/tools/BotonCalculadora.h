#pragma once
// The invisible button that holds the program's one calculator window.  The main window creates
// it once; a click creates the window on first use and shows it, later clicks show the same
// window again with its registers intact.  The window goes with the button.

#include <QPointer>
#include <QString>
#include <QToolButton>

namespace vandolin {

class TFmCalculadora;

class tBotonCalculadora : public QToolButton
{
    Q_OBJECT
    // The title of the calculator window (the language table sets it as "Titulo").
    Q_PROPERTY(QString titulo READ Titulo WRITE Fijar_Titulo)

public:
    explicit tBotonCalculadora(QWidget *padre = nullptr);
    ~tBotonCalculadora() override;

    QString Titulo() const { return m_titulo; }
    void Fijar_Titulo(const QString &titulo);

    // The calculator window, or nullptr before the first use.
    TFmCalculadora *Calculadora() const;
    // Creates the window on first use and shows it (what a click does).
    void Abrir_Calculadora();
    // Clears the calculator's state, registers included, when the settings are applied.
    void Reiniciar_Calculadora();
    // Closes and frees the window (the end of the run).
    void Cerrar_Calculadora();

private:
    QString m_titulo;
    QPointer<TFmCalculadora> m_calculadora;
};

// Gives the main window its calculator command: a calculator button owned by `dueno` (the main
// window) whose window the command shows.
void Registrar_Calculadora(QWidget *dueno);

} // namespace vandolin

#pragma once
// The calculator window: history panels, the display with its copy/paste menu, the memory and
// constant indicators and the keypad.  Keys typed anywhere in the window work as the keypad's.
// The logic is tCalculadora (tools/CalculadoraCore.h); the window only forwards keys and shows
// the panel texts.  It is not modal, stays on top, and closing it only hides it, so that its
// registers survive until the next showing.

#include "shell/FormBase.h"
#include "tools/CalculadoraCore.h"

#include <QDialog>
#include <memory>

class QMenu;

namespace Ui {
class TFmCalculadora;
}

namespace vandolin {

inline constexpr int ContextoAyudaCalculadora = 450;

class TFmCalculadora : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFmCalculadora(QWidget *propietario = nullptr);
    ~TFmCalculadora() override;

    const tCalculadora &Calculadora() const { return m_calculadora; }
    void Pulsar(TeclaCalculadora tecla);
    // The display menu's two commands.
    void Copiar_Display();
    void Pegar_Display();
    // Everything back to a new calculator, registers included (when the settings are applied).
    void Reiniciar();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void conectarTeclas();
    void prepararTeclado();
    void prepararMenuDisplay();
    void vigilarTeclado(QObject *objeto);
    bool teclaPulsada(QKeyEvent *evento);
    void mostrarPaneles();

    std::unique_ptr<Ui::TFmCalculadora> ui;
    tCalculadora m_calculadora;
    QMenu *m_menuDisplay = nullptr;
};

} // namespace vandolin

#pragma once
// The progress window of the database upgrade: a stay-on-top dialog, centred on the screen and
// without system buttons, with the explaining text and a progress bar.  While it is shown the
// pointer is the database-wait pointer and the window cannot be closed by the user; the upgrade
// closes it when the step ends.

#include "data/EstructuraBd.h"
#include "shell/FormBase.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class TFormEstructuraBd;
}

namespace vandolin {

class TFormEstructuraBd : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormEstructuraBd(QWidget *propietario = nullptr);
    ~TFormEstructuraBd() override;

    // Caption and text of a step, bar at 0 of `maximo`.
    void Preparar(tPasoEstructura paso, int maximo);
    void Avanzar();
    void Completar();
    // Ends the step: the window closes (and may be closed from now on).
    void Terminar();

    QLabel *Info() const;
    QProgressBar *Barra() const;

public slots:
    // Esc does nothing while the step runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void quitarCursor();

    std::unique_ptr<Ui::TFormEstructuraBd> ui;
    bool m_terminada = false;
    bool m_cursorPuesto = false;
};

// "<application title>, upgrading data version" or "<application title>, upgrading data structure".
QString Titulo_Estructura_Bd(tPasoEstructura paso);
// The text of the window for both steps.
QString Texto_Estructura_Bd();

// Makes TFormEstructuraBd the progress window of the upgrade (Servicios_Estructura).
void Instalar_Ventana_Estructura();

} // namespace vandolin

/*
 * Progress window that the packing and unpacking code drives through the tProgresoPackDatos
 * interface. Mostrar starts the bar as a busy indicator, Poner_Maximo switches it to steps counted
 * by Avanzar, Completar fills it, and Cerrar hides the window after an optional pause.
 */
#include "security/ProgresoPackDatos.h"

#include "shell/Interaccion.h"
#include "ui_ProgresoPackDatos.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace vandolin {

TFormProgresoPackDatos::TFormProgresoPackDatos(QWidget *propietario)
    : tFormBase<QDialog>(propietario, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFormProgresoPackDatos>())
{
    ui->setupUi(this);
    setFixedSize(size());
    Comportamiento()->centradaEnPantalla = true;
    Comportamiento()->Completar_Creacion();
}

TFormProgresoPackDatos::~TFormProgresoPackDatos() = default;

void TFormProgresoPackDatos::Mostrar(const QString &titulo, const QString &texto)
{
    setWindowTitle(titulo);
    ui->PnlTexto->setText(texto);
    // A range of 0 to 0 makes a Qt progress bar show as busy until a maximum is set.
    ui->BarraProgreso->setRange(0, 0);
    ui->BarraProgreso->setValue(0);
    show();
    raise();
    repaint();
    Procesar_Mensajes_Pendientes();
}

void TFormProgresoPackDatos::Poner_Maximo(int maximo)
{
    // A negative maximum becomes 0, which puts the bar back into the busy display.
    ui->BarraProgreso->setRange(0, std::max(maximo, 0));
    ui->BarraProgreso->setValue(0);
}

void TFormProgresoPackDatos::Avanzar()
{
    QProgressBar *barra = ui->BarraProgreso;
    barra->setValue(std::min(barra->value() + 1, barra->maximum()));
    Procesar_Mensajes_Pendientes();
}

void TFormProgresoPackDatos::Completar()
{
    ui->BarraProgreso->setValue(ui->BarraProgreso->maximum());
    Procesar_Mensajes_Pendientes();
}

void TFormProgresoPackDatos::Cerrar(bool conPausa)
{
    // The local loop waits for the pause without taking clicks or keys. It is skipped when there
    // is no pause or the window is hidden.
    if (conPausa && m_pausaMs > 0 && isVisible()) {
        QEventLoop espera;
        QTimer::singleShot(m_pausaMs, &espera, &QEventLoop::quit);
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    }
    hide();
}

QLabel *TFormProgresoPackDatos::Texto() const { return ui->PnlTexto; }
QProgressBar *TFormProgresoPackDatos::Barra() const { return ui->BarraProgreso; }

} // namespace vandolin

/*
 * Implements the upgrade's progress window and installs it in the upgrade's services.
 * Instalar_Ventana_Estructura makes mostrarProgreso build a tVentanaEstructura, which owns a
 * TFormEstructuraBd. Creating it prepares, shows and paints the dialog, and each Avanzar or
 * Completar moves the bar and handles pending events. Destroying it calls Terminar so the dialog
 * may close at last. Until then the dialog refuses Esc and close requests, and it shows the busy
 * pointer while it is visible.
 */
#include "data/FormEstructuraBd.h"

#include "shell/ComunVentanas.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "ui_FormEstructuraBd.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace vandolin {

namespace {

QString tituloAplicacion()
{
    return Titulo_Producto() + (Es_Multiusuario() ? QStringLiteral(" Multiuser") : QString());
}

// The window as the upgrade sees it: shown on creation, closed when the object goes.
class tVentanaEstructura : public tProgresoEstructura
{
public:
    // Pending events are handled after showing, so the window is painted before the step's
    // blocking work begins.
    tVentanaEstructura(tPasoEstructura paso, int maximo)
        : m_ventana(std::make_unique<TFormEstructuraBd>(Ventana_Principal()))
    {
        m_ventana->Preparar(paso, maximo);
        m_ventana->show();
        m_ventana->repaint();
        Procesar_Mensajes_Pendientes();
    }
    // Terminar sets m_terminada before closing, so closeEvent accepts the close; the form is then
    // deleted along with m_ventana.
    ~tVentanaEstructura() override { m_ventana->Terminar(); }

    void Avanzar() override
    {
        m_ventana->Avanzar();
        Procesar_Mensajes_Pendientes();
    }
    void Completar() override
    {
        m_ventana->Completar();
        Procesar_Mensajes_Pendientes();
    }
    // A local event loop runs for `ms` milliseconds and skips user input, so the window keeps
    // repainting while the user cannot act; the timer's quit ends the loop.
    void Mantener(int ms) override
    {
        QEventLoop bucle;
        QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
        bucle.exec(QEventLoop::ExcludeUserInputEvents);
    }

private:
    std::unique_ptr<TFormEstructuraBd> m_ventana;
};

} // namespace

QString Titulo_Estructura_Bd(tPasoEstructura paso)
{
    const QString formato = paso == tPasoEstructura::VersionDatos ? QStringLiteral("%1, upgrading data version")
                                                                  : QStringLiteral("%1, upgrading data structure");
    return formato.arg(tituloAplicacion());
}

QString Texto_Estructura_Bd()
{
    return QStringLiteral("This process is upgrading the structure of your databases to adapt them to the new "
                          "format used by this version of the program.\n\nPlease, wait a moment...");
}

TFormEstructuraBd::TFormEstructuraBd(QWidget *propietario)
    : tFormBase<QDialog>(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFormEstructuraBd>())
{
    ui->setupUi(this);
    setFixedSize(size());
    Comportamiento()->centradaEnPantalla = true;
    Comportamiento()->Completar_Creacion();
}

// Pops the busy pointer here too, in case hideEvent has not already done so.
TFormEstructuraBd::~TFormEstructuraBd()
{
    quitarCursor();
}

void TFormEstructuraBd::Preparar(tPasoEstructura paso, int maximo)
{
    setWindowTitle(Titulo_Estructura_Bd(paso));
    ui->LblInfo->setText(Texto_Estructura_Bd());
    // A negative maximum is clamped to 0; a 0..0 range makes Qt show a busy bar instead of a
    // percentage.
    ui->BarraProgreso->setRange(0, std::max(maximo, 0));
    ui->BarraProgreso->setValue(0);
}

void TFormEstructuraBd::Avanzar()
{
    QProgressBar *barra = ui->BarraProgreso;
    // The value is clamped at the maximum, so calls beyond the count leave the bar full: with a
    // maximum of 3, a fourth call keeps it at 3.
    barra->setValue(std::min(barra->value() + 1, barra->maximum()));
    repaint();
}

void TFormEstructuraBd::Completar()
{
    ui->BarraProgreso->setValue(ui->BarraProgreso->maximum());
    repaint();
}

void TFormEstructuraBd::reject()
{
    // Esc closes the dialog only after Terminar.
    if (m_terminada)
        tFormBase<QDialog>::reject();
}

void TFormEstructuraBd::Terminar()
{
    m_terminada = true;
    close();
}

QLabel *TFormEstructuraBd::Info() const { return ui->LblInfo; }
QProgressBar *TFormEstructuraBd::Barra() const { return ui->BarraProgreso; }

void TFormEstructuraBd::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // m_cursorPuesto keeps pushes and pops paired: a second show pushes no extra pointer, and
    // quitarCursor pops only what was pushed.
    if (!m_cursorPuesto) {
        Apilar_Cursor(QCursor(Qt::BusyCursor)); // the database-wait pointer
        m_cursorPuesto = true;
    }
}

void TFormEstructuraBd::hideEvent(QHideEvent *evento)
{
    quitarCursor();
    tFormBase<QDialog>::hideEvent(evento);
}

void TFormEstructuraBd::closeEvent(QCloseEvent *evento)
{
    if (!m_terminada) {
        evento->ignore();
        return;
    }
    tFormBase<QDialog>::closeEvent(evento);
}

void TFormEstructuraBd::quitarCursor()
{
    if (!m_cursorPuesto)
        return;
    m_cursorPuesto = false;
    Desapilar_Cursor();
}

void Instalar_Ventana_Estructura()
{
    Servicios_Estructura().mostrarProgreso = [](tPasoEstructura paso, int maximo) {
        // The tVentanaEstructura pointer is converted to the base-class pointer that
        // mostrarProgreso returns.
        return std::unique_ptr<tProgresoEstructura>(std::make_unique<tVentanaEstructura>(paso, maximo));
    };
}

} // namespace vandolin

/*
 * Manages a single progress window through a guarded pointer, which becomes null when the window
 * is deleted, so each free function first checks whether one is shown. Mostrar_Progreso creates
 * and prepares the window and disables its owner. Avanzar_Progreso moves the bar and lets events
 * run. Cerrar_Progreso enables the owner again and deletes the window. A second Mostrar_Progreso
 * before Cerrar_Progreso is ignored, so its title, range and owner never replace the shown ones.
 */
#include "shell/Progreso.h"

#include "shell/ComunVentanas.h"
#include "shell/Interaccion.h"
#include "ui_Progreso.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace vandolin {

namespace {

QPointer<TFormProgreso> &progreso()
{
    static QPointer<TFormProgreso> p;
    return p;
}

// The given window when it is shown modally, else the main window.
QWidget *elegirPropietario(QWidget *propietario)
{
    QWidget *ventana = propietario ? propietario->window() : nullptr;
    if (ventana && ventana->isVisible() && ventana->isModal())
        return ventana;
    return Ventana_Principal();
}

} // namespace

TFormProgreso::TFormProgreso(QWidget *propietario)
    : tFormBase<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                      | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFormProgreso>()),
      m_propietario(propietario)
{
    // A window of its own, stacked above its owner, so that disabling the owner never reaches it.
    ui->setupUi(this);
    setFixedSize(622, 198);
    Comportamiento()->centradaEnPantalla = true;
    Comportamiento()->Completar_Creacion();
    Pintar_Contenedor(ui->PnlDatos, TipoAspecto::Editable);
    Panel_Titulo(ui->PnlInfo, 0);
    ui->LblProgreso->clear();
    connect(ui->BtnMinimizar, &QPushButton::clicked, this, &TFormProgreso::minimizarAplicacion);
    if (propietario && propietario->windowHandle()) {
        // Forces the native window to exist, so windowHandle() is non-null before the transient
        // parent is set.
        winId();
        windowHandle()->setTransientParent(propietario->windowHandle());
    }
}

TFormProgreso::~TFormProgreso() = default;

void TFormProgreso::Preparar(const QString &titulo, const QString &informacion,
                             const QPixmap &imagen, int maximo, int minimo, bool minimizable)
{
    ui->BtnCancelar->setEnabled(false);
    ui->BtnMinimizar->setEnabled(minimizable);
    ui->ImgInfo->setVisible(!imagen.isNull());
    ui->ImgInfo->setPixmap(imagen);
    setWindowTitle(titulo);
    ui->LblInfo->setText(informacion);
    ui->BarraProgreso->setRange(minimo, maximo);
    // Puts 0 inside the range: a range of 5 to 10 starts at 5, and a range of -10 to -2 starts at
    // -2.
    ui->BarraProgreso->setValue(std::clamp(0, ui->BarraProgreso->minimum(), ui->BarraProgreso->maximum()));
}

void TFormProgreso::Avanzar(const QString &texto, int paso)
{
    ui->LblProgreso->setText(texto);
    if (paso <= 0)
        return;
    QProgressBar *barra = ui->BarraProgreso;
    // Summed in 64 bits, so a value near the int limit plus a large step cannot overflow. A value
    // of 95 with step 10 and maximum 100 gives 100.
    const qint64 nuevo = std::min<qint64>(qint64(barra->value()) + paso, barra->maximum());
    barra->setValue(static_cast<int>(nuevo));
}

QProgressBar *TFormProgreso::Barra() const { return ui->BarraProgreso; }

void TFormProgreso::minimizarAplicacion()
{
    // Minimises every visible top-level window of the application, not only this one.
    const QList<QWidget *> ventanas = QApplication::topLevelWidgets();
    for (QWidget *w : ventanas) {
        if (w->isVisible() && w->isWindow())
            w->showMinimized();
    }
}

void Mostrar_Progreso(QWidget *propietario, const QString &titulo, const QString &informacion,
                      const QPixmap &imagen, int maximo, int minimo)
{
    if (progreso())
        return;
    QWidget *dueno = elegirPropietario(propietario);
    QWidget *principal = Ventana_Principal();
    // Minimise is offered only when the main window is the active window at the moment the
    // progress window opens.
    const bool minimizable = principal && QApplication::activeWindow() == principal;

    auto *ventana = new TFormProgreso(dueno);
    // Registered at once; from here on the early return above blocks a second window until this
    // one is deleted.
    progreso() = ventana;
    if (dueno)
        dueno->setEnabled(false);
    ventana->Preparar(titulo, informacion, imagen, maximo, minimo, minimizable);
    if (QScreen *monitor = Monitor_Principal())
        ventana->setScreen(monitor);
    Colocar_Ventana(ventana, 0);
    ventana->show();
    ventana->repaint();
}

void Avanzar_Progreso(const QString &texto, int paso)
{
    if (!progreso())
        return;
    progreso()->Avanzar(texto, paso);
    // Lets the window repaint and handle input while the caller's own loop keeps running.
    Procesar_Mensajes_Pendientes();
}

QProgressBar *Barra_Progreso()
{
    return progreso() ? progreso()->Barra() : nullptr;
}

TFormProgreso *Ventana_Progreso() { return progreso(); }

void Cerrar_Progreso()
{
    TFormProgreso *ventana = progreso();
    if (!ventana)
        return;
    // The owner is held by a guarded pointer, so an owner destroyed in the meantime is skipped.
    if (QWidget *dueno = ventana->Propietario())
        dueno->setEnabled(true);
    ventana->hide();
    ventana->close();
    // Deleting clears the global guarded pointer, which lets a later Mostrar_Progreso open a new
    // window.
    delete ventana;
}

} // namespace vandolin

#pragma once
// The program's message box: one window for every question and notice, sized to its text,
// with one of four icons and either two buttons (Yes/No, Accept/Cancel) or a single Accept.
// Instalar_Avisos() makes it the handler behind Confirmar and Avisar (shell/Interaccion.h).

#include "shell/AvisosCore.h"
#include "shell/FormBase.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <memory>

class QPushButton;
class QScreen;

namespace Ui {
class TFormAvisos;
}

namespace vandolin {

class TFormAvisos : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormAvisos(QWidget *propietario = nullptr);
    ~TFormAvisos() override;

    // Builds the box for one question: caption, text and its sizing, icon, buttons and the
    // default button.  Call once, before showing.
    void Preparar(const QString &titulo, const QString &texto, bool defectoNo, BotonesAviso botones,
                  TipoAviso tipo);

    // The four 38 x 38 icons, indexed by kind.
    const QList<QPixmap> &ilIconos() const { return m_iconos; }

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    EntradaAviso prepararEtiqueta(const QString &texto);
    void aplicarDisposicion(const DisposicionAviso &d);
    void prepararBotones(BotonesAviso botones, bool defectoNo);
    void colocarBotones(bool conDerecho);
    void colocarEnMonitor();
    void enfocarBotonPorDefecto();

    std::unique_ptr<Ui::TFormAvisos> ui;
    QList<QPixmap> m_iconos;
    QPushButton *m_botonEsc = nullptr;
    QPushButton *m_botonDefecto = nullptr;
    bool m_colocada = false;
};

// Shows a box modally; true when it was closed through the left button (Yes or Accept).
bool Confirmar_En_Ventana(const QString &titulo, const QString &texto, bool defectoNo,
                          BotonesAviso botones, TipoAviso tipo);
// Shows a box with the single Accept button as default.
void Avisar_En_Ventana(const QString &titulo, const QString &texto, TipoAviso tipo);
// Makes the two functions above the handlers of Confirmar and Avisar.
void Instalar_Avisos();

// While alive, the application's visible stay-on-top windows are normal windows, so that a
// box can come above them; they get their stay-on-top state back when it goes away.
class tVentanasEncimaNormales
{
public:
    tVentanasEncimaNormales();
    ~tVentanasEncimaNormales();
    tVentanasEncimaNormales(const tVentanasEncimaNormales &) = delete;
    tVentanasEncimaNormales &operator=(const tVentanasEncimaNormales &) = delete;

private:
    QList<QPointer<QWidget>> m_ventanas;
};

// The monitor a box is placed on: the primary one when the main window is missing, hidden,
// minimised or disabled, else the main window's monitor.
QScreen *Monitor_De_Avisos();

} // namespace vandolin

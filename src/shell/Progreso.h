#pragma once
// The progress window of long operations: non-modal and stay-on-top, with an information area
// (picture and text), the progress text above a bar, and a button bar whose Cancel is always
// disabled.  Only one exists at a time; its owner is disabled while it is shown.

#include "shell/FormBase.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <memory>

class QProgressBar;

namespace Ui {
class TFormProgreso;
}

namespace vandolin {

class TFormProgreso : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormProgreso(QWidget *propietario);
    ~TFormProgreso() override;

    // Caption, information text, picture (hidden when null), bar range with position 0 and
    // whether "Minimise" may be used.
    void Preparar(const QString &titulo, const QString &informacion, const QPixmap &imagen,
                  int maximo, int minimo, bool minimizable);
    // Sets the progress text and advances the bar by a positive step, never beyond its maximum.
    void Avanzar(const QString &texto, int paso);

    QProgressBar *Barra() const;
    QWidget *Propietario() const { return m_propietario; }

public slots:
    // The window cannot be cancelled: Esc and the window's close box do nothing.
    void reject() override {}

private:
    void minimizarAplicacion();

    std::unique_ptr<Ui::TFormProgreso> ui;
    QPointer<QWidget> m_propietario;
};

// Shows the progress window unless one is already shown.  Its owner is `propietario` when
// that window is shown modally, otherwise the main window; the owner is disabled until
// Cerrar_Progreso.  A null picture hides the picture box.
void Mostrar_Progreso(QWidget *propietario, const QString &titulo, const QString &informacion,
                      const QPixmap &imagen, int maximo, int minimo = 0);
// Sets the progress text, advances the bar by a positive step (up to its maximum) and lets
// pending events through.  Nothing when no progress window is shown.
void Avanzar_Progreso(const QString &texto, int paso);
// The progress bar of the shown window, or null.
QProgressBar *Barra_Progreso();
// The shown progress window, or null.
TFormProgreso *Ventana_Progreso();
// Enables the owner again and frees the window.  Nothing when none is shown.
void Cerrar_Progreso();

} // namespace vandolin

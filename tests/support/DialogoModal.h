#pragma once
// Acting on a modal dialog from a test: the dialog's own event loop blocks the call that opens
// it, so the steps run from the event queue once the dialog is the active modal window.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace pruebas {

// Runs `abrir`, then `hacer` on the modal `Dialogo` it shows. A dialog still open afterwards is
// closed by `cerrar` (rejected unless told otherwise), so a failed step never leaves the test
// waiting. Returns whether such a dialog was shown.
template <class Dialogo>
bool En_Dialogo_Modal(const std::function<void()> &abrir, const std::function<void(Dialogo &)> &hacer,
                      const std::function<void(Dialogo &)> &cerrar = {})
{
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<Dialogo *>(QApplication::activeModalWidget());
        if (!d)
            return;
        visto = true;
        hacer(*d);
        if (!d->isVisible())
            return;
        if (cerrar)
            cerrar(*d);
        else
            d->done(QDialog::Rejected);
    });
    abrir();
    return visto;
}

} // namespace pruebas

#pragma once
// What the backup and restore dialogs share: the archive they work on, its progress bar, and
// the busy state during the work, when the dialog can neither be cancelled nor closed and the
// edit that opens a file or folder chooser on a double click does nothing.

#include "safety/backup.h"
#include "shell/FormBase.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QProgressBar;

namespace vandolin {

class tDialogoBackup : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit tDialogoBackup(QWidget *propietario = nullptr);

    bool Ocupado() const { return m_ocupado; }

    // Follows the archive's work, from 0 to 100.
    QProgressBar *BarraProgreso;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    // A double click on `edicion` runs `elegir` (the file or folder chooser) while not busy.
    void Elegir_Con_Doble_Clic(QLineEdit *edicion, std::function<void()> elegir);

    TBackupFile m_archivo;
    bool m_ocupado = false;

private:
    QLineEdit *m_edicionElegir = nullptr;
    std::function<void()> m_elegir;
};

} // namespace vandolin

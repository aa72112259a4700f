#pragma once
// What the backup and restore dialogs share: the archive they work on, its progress bar, and
// the edit that opens a file or folder chooser on a double click (not while busy).

#include "safety/backup.h"
#include "safety/DialogoOcupado.h"

#include <functional>

class QLineEdit;
class QProgressBar;

namespace vandolin {

class tDialogoBackup : public tDialogoOcupado
{
    Q_OBJECT

public:
    explicit tDialogoBackup(QWidget *propietario = nullptr);

    // Follows the archive's work, from 0 to 100.
    QProgressBar *BarraProgreso;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    // A double click on `edicion` runs `elegir` (the file or folder chooser) while not busy.
    void Elegir_Con_Doble_Clic(QLineEdit *edicion, std::function<void()> elegir);

    TBackupFile m_archivo;

private:
    QLineEdit *m_edicionElegir = nullptr;
    std::function<void()> m_elegir;
};

} // namespace vandolin

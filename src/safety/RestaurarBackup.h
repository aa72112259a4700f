#pragma once
// The restore dialog: the archive to restore (pre-filled with the last backup's file when it
// exists), the warning, and Restore, which checks the archive (exists, title, access, date)
// and restores it over the data folder with the databases closed meanwhile.

#include "safety/backup.h"
#include "shell/FormBase.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace vandolin {

class TFormRestaurarBackup : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormRestaurarBackup(QWidget *propietario = nullptr);

    bool Ocupado() const { return m_ocupado; }
    // The restore replaced the data folder's files (the dialog then closed with OK).
    bool Restaurado() const { return m_restaurado; }
    // The table password typed for the backup (empty: none was needed).
    QString Password_Backup() const { return m_passwordBackup; }

    QLabel *LblUltimoBackup;
    QLineEdit *EdtFichero;
    QToolButton *BtnFichero;
    QLabel *LblInfo;
    QProgressBar *BarraProgreso;
    QPushButton *BtnRestaurar;
    QPushButton *BtnCancelar;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void prepararControles();
    void elegirFichero();
    bool comprobarBackup(const QString &fichero);
    void restaurar(const QString &fichero);

    TBackupFile m_archivo;
    QString m_titulo;
    QString m_passwordBackup;
    bool m_ocupado = false;
    bool m_restaurado = false;
};

// Opens the restore dialog modally; true when the backup was restored.
bool Restaurar_Backup(QWidget *propietario = nullptr);

} // namespace vandolin

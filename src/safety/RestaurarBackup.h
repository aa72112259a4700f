#pragma once
// The restore dialog: the archive to restore (pre-filled with the last backup's file when it
// exists), the warning, and Restore, which checks the archive (exists, title, access, date)
// and restores it over the data folder with the databases closed meanwhile.

#include "safety/DialogoBackup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vandolin {

class TFormRestaurarBackup : public tDialogoBackup
{
    Q_OBJECT

public:
    explicit TFormRestaurarBackup(QWidget *propietario = nullptr);

    // The restore replaced the data folder's files (the dialog then closed with OK).
    bool Restaurado() const { return m_restaurado; }
    // The table password typed for the backup (empty: none was needed).
    QString Password_Backup() const { return m_passwordBackup; }

    QLabel *LblUltimoBackup;
    QLineEdit *EdtFichero;
    QToolButton *BtnFichero;
    QLabel *LblInfo;
    QPushButton *BtnRestaurar;
    QPushButton *BtnCancelar;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void prepararControles();
    void elegirFichero();
    bool comprobarBackup(const QString &fichero);
    void restaurar(const QString &fichero);

    QString m_titulo;
    QString m_passwordBackup;
    bool m_restaurado = false;
};

// Opens the restore dialog modally; true when the backup was restored.
bool Restaurar_Backup(QWidget *propietario = nullptr);

} // namespace vandolin

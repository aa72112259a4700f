#pragma once
// The backup dialog: the target folder, a dated or fixed file name, the protection of the
// backup and the date of the last one; OK writes the archive of the data folder with the
// databases closed meanwhile.

#include "safety/DialogoBackup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vandolin {

class TFormHacerBackup : public tDialogoBackup
{
    Q_OBJECT

public:
    explicit TFormHacerBackup(QWidget *propietario = nullptr);

    // The file the backup writes (folder edit joined with the file name).
    QString Fichero_Destino() const;
    TBackupFile &Archivo() { return m_archivo; }

    QLineEdit *EdtCarpeta;
    QToolButton *BtnCarpeta;
    QRadioButton *RbNombreFecha;
    QRadioButton *RbNombreFijo;
    QLabel *LblFichero;
    QLabel *ImgCandado;
    QLabel *LblCandado;
    QLabel *LblUltimoBackup;
    QPushButton *BtnAceptar;
    QPushButton *BtnCancelar;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void prepararControles();
    void actualizarNombre();
    void elegirCarpeta();
    bool prepararCarpeta(const QString &carpeta);
    bool hacerBackup(const QString &destino);
};

// Opens the backup dialog modally (in a multi-user install: the warning that backups are the
// administration program's work, and nothing else).
void Hacer_Backup(QWidget *propietario = nullptr);
// The warning of a multi-user install; true when it was shown (the command is refused).
bool Rechazar_Backup_Multiusuario();

// Fills the main window's hooks hacerBackup and restaurarBackup and the services the backup
// windows use around their work (closing the module windows, closing and opening the data).
void Registrar_Backup();

} // namespace vandolin

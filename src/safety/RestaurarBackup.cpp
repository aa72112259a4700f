/*
 * Runs the restore dialog. When the dialog is shown, it clears any password typed before and
 * proposes the last backup's file when that file still exists. Restore first runs comprobarBackup:
 * the archive must exist and carry a valid title, the modules are closed, access is probed with
 * the known table passwords and then with up to two typed ones, and the user confirms the date.
 * After that, accept closes the databases, restores through Restaurar_Backup_Datos and reopens the
 * databases through a scope guard. The dialog closes whether or not the restore succeeded, and
 * Restaurado tells which.
 */
#include "safety/RestaurarBackup.h"

#include "data/EstructuraBd.h"
#include "safety/HacerBackup.h"
#include "safety/HacerBackupCore.h"
#include "safety/RestaurarBackupCore.h"
#include "security/PalabraAccesoCore.h"
#include "security/Password.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

QString extensionBackup() { return QStringLiteral(".bck"); }

} // namespace

// The archive component restores every entry, whatever the target's date, and drops stored
// folders, so each table lands in the data folder under its own name.
TFormRestaurarBackup::TFormRestaurarBackup(QWidget *propietario) : tDialogoBackup(propietario)
{
    setObjectName(QStringLiteral("FormRestaurarBackup"));
    setWindowTitle(QStringLiteral("Restaurar copia de seguridad"));
    setProperty(PROP_CONTEXTO_AYUDA, 430);
    m_archivo.SetCompressionLevel(clNone);
    m_archivo.SetRestoreMode(rmAll);
    m_archivo.SetRestoreFullPath(false);
    prepararControles();
}

void TFormRestaurarBackup::prepararControles()
{
    LblUltimoBackup = new QLabel(this);
    LblUltimoBackup->setObjectName(QStringLiteral("LblUltimoBackup"));
    EdtFichero = new QLineEdit(this);
    EdtFichero->setObjectName(QStringLiteral("EdtFichero"));
    BtnFichero = new QToolButton(this);
    BtnFichero->setObjectName(QStringLiteral("BtnFichero"));
    BtnFichero->setText(QStringLiteral("..."));
    LblInfo = new QLabel(this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setWordWrap(true);
    BtnRestaurar = new QPushButton(QStringLiteral("&Restaurar"), this);
    BtnRestaurar->setObjectName(QStringLiteral("BtnRestaurar"));
    BtnRestaurar->setDefault(true);
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    auto *filaFichero = new QHBoxLayout;
    filaFichero->addWidget(EdtFichero, 1);
    filaFichero->addWidget(BtnFichero);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnRestaurar);
    botones->addWidget(BtnCancelar);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(LblInfo);
    columna->addWidget(LblUltimoBackup);
    columna->addLayout(filaFichero);
    columna->addWidget(BarraProgreso);
    columna->addLayout(botones);

    // Restore stays disabled while the field is blank, and accept checks the same state before
    // doing anything.
    connect(EdtFichero, &QLineEdit::textChanged, this,
            [this](const QString &t) { BtnRestaurar->setEnabled(!t.trimmed().isEmpty()); });
    connect(BtnFichero, &QToolButton::clicked, this, [this] { elegirFichero(); });
    connect(BtnRestaurar, &QPushButton::clicked, this, &TFormRestaurarBackup::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormRestaurarBackup::reject);
    Elegir_Con_Doble_Clic(EdtFichero, [this] { elegirFichero(); });
}

// Runs on every show, so a password typed on an earlier show is never reused, and the last-backup
// label is refreshed each time.
void TFormRestaurarBackup::showEvent(QShowEvent *evento)
{
    tDialogoBackup::showEvent(evento);
    m_passwordBackup.clear();
    const trOpciones &o = Opciones();
    QPalette paleta = LblUltimoBackup->palette();
    paleta.setColor(QPalette::WindowText, paleta.color(QPalette::Highlight));
    LblUltimoBackup->setPalette(paleta);
    LblUltimoBackup->setText(Texto_Ultimo_Backup(o.FechaUltimoBackup, QDateTime::currentDateTime()));
    // The field is pre-filled only when a last backup date is recorded and the user has not typed
    // a path; a missing file leaves the field empty.
    if (o.FechaUltimoBackup > 0 && EdtFichero->text().isEmpty()) {
        const QDate fecha = Momento_De_Fecha_Opciones(o.FechaUltimoBackup).date();
        // The expected name comes from the fixed-name option and the date of the last backup,
        // inside the backup folder.
        const QString ultimo = QDir(o.DirBackup).filePath(Nombre_Fichero_Backup(o.NombreBackupFijo == 1, fecha));
        if (!o.DirBackup.isEmpty() && QFileInfo(ultimo).isFile()) {
            EdtFichero->setText(QDir::toNativeSeparators(ultimo));
            // Putting the cursor at the end keeps the file name part of a long path in view.
            EdtFichero->setCursorPosition(int(EdtFichero->text().size()));
        }
    }
    LblInfo->setText(QStringLiteral("Warning: if you restore a backup, the current information of the program will be "
                                    "replaced by the information contained in the backup file.\n\nBe sure to restore the "
                                    "more recent data."));
    BtnRestaurar->setEnabled(!EdtFichero->text().trimmed().isEmpty());
}

void TFormRestaurarBackup::elegirFichero()
{
    const QString actual = EdtFichero->text().trimmed();
    // Browsing starts in the folder of the typed path, or in the backup folder when nothing is
    // typed.
    const QString inicio = actual.isEmpty() ? Opciones().DirBackup : QFileInfo(actual).absolutePath();
    const QString tipo = QStringLiteral("Backup ") + Titulo_Producto();
    const QString filtro = QStringLiteral("%1 (*%2)").arg(tipo, extensionBackup());
    QFileDialog dialogo(this, QStringLiteral("Select the backup file to restore"), inicio, filtro);
    // The suffix is given without its dot, so a name typed without an extension gets the backup
    // extension.
    dialogo.setDefaultSuffix(extensionBackup().mid(1));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setOption(QFileDialog::ReadOnly, true);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
        EdtFichero->setText(QDir::toNativeSeparators(dialogo.selectedFiles().first()));
}

// Order matters: the title check comes first and needs no access, then the modules are closed,
// then the password probe runs, then the date question. Any refusal returns false, and accept then
// neither closes the databases nor touches the data.
bool TFormRestaurarBackup::comprobarBackup(const QString &fichero)
{
    switch (Validar_Backup(fichero, &m_titulo)) {
    case tValidacionBackup::NoExiste:
        Avisar(QString(), QStringLiteral("The backup file does no exist"), TipoAviso::Advertencia);
        return false;
    case tValidacionBackup::NoEsBackup:
        Avisar(QString(), QStringLiteral("The selected file is not a backup of this program"), TipoAviso::Advertencia);
        return false;
    case tValidacionBackup::Valido:
        break;
    }
    const tServiciosBackup &s = Servicios_Backup();
    if (s.cerrarModulos)
        s.cerrarModulos();
    // Pending events are handled after closing the modules and before the archive is probed.
    Procesar_Mensajes_Pendientes();
    // The probe tries the known table passwords first; the prompt is only shown when those fail,
    // and Comprobar_Acceso_Backup calls it at most twice.
    const tAccesoBackup acceso = Comprobar_Acceso_Backup(fichero, Passwords_Tablas_Conocidas(Opciones(), false), [this] {
        return Pedir_Password(QStringLiteral("Access to a backup"), QString(), 1, QString(), this);
    });
    if (!acceso.concedido) {
        Avisar(QString(), QStringLiteral("Access to the selected backup is not granted"), TipoAviso::Advertencia);
        return false;
    }
    // The table password taken from the typed answer is kept for restaurar; it stays empty when no
    // typed password was needed.
    m_passwordBackup = acceso.passwordTablas;
    return Confirmar_Fecha_Backup(fichero, Opciones().FechaUltimoBackup);
}

void TFormRestaurarBackup::restaurar(const QString &fichero)
{
    // The typed password goes first so the restored tables are tried with it before the known
    // ones.
    QStringList passwords = Passwords_Tablas_Conocidas(Opciones(), false);
    if (!m_passwordBackup.isEmpty())
        passwords.prepend(m_passwordBackup);
    BarraProgreso->setValue(0);
    if (!Restaurar_Backup_Datos(m_archivo, fichero, Carpeta_Datos(), passwords)) {
        Avisar(QString(), QStringLiteral("An error has been found while restoring the backup"), TipoAviso::Advertencia);
        return;
    }
    // m_restaurado is set only after the data folder's files have been replaced, which is what
    // Restaurar_Backup returns.
    m_restaurado = true;
    // The restored tables may carry the backup's password until they are re-protected.
    Agregar_Password_Conocida(m_passwordBackup);
    Actualizar_Estructura_Bds(Carpeta_Datos(), false, true, {});
    Avisar(QStringLiteral("Warning"), QStringLiteral("The restore operation has finished successfully"),
           TipoAviso::Informacion);
}

// m_ocupado blocks a second run while one is in progress; the enabled check also covers the
// default button being triggered by Enter with a blank field.
void TFormRestaurarBackup::accept()
{
    if (m_ocupado || !BtnRestaurar->isEnabled())
        return;
    const QString fichero = QDir::fromNativeSeparators(EdtFichero->text().trimmed());
    if (!comprobarBackup(fichero))
        return;
    const tServiciosBackup &s = Servicios_Backup();
    m_ocupado = true;
    BtnRestaurar->setEnabled(false);
    BtnCancelar->setEnabled(false);
    {
        CursorEspera espera;
        // The guard runs on leaving the block, even when restaurar returns early after a failure,
        // so the databases are always reopened and m_ocupado is always cleared.
        const auto fin = qScopeGuard([this, &s] {
            if (s.abrirBases)
                s.abrirBases(false);
            m_ocupado = false;
        });
        if (s.cerrarBases)
            s.cerrarBases();
        restaurar(fichero);
    }
    // Reached after both a failed and a successful restore; the caller tells them apart through
    // Restaurado.
    QDialog::accept();
}

bool Restaurar_Backup(QWidget *propietario)
{
    // In the multi-user case the dialog is never opened and false is returned.
    if (Rechazar_Backup_Multiusuario())
        return false;
    TFormRestaurarBackup dialogo(propietario);
    dialogo.exec();
    return dialogo.Restaurado();
}

} // namespace vandolin

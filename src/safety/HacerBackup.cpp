/*
 * Builds the backup dialog, fills it from the settings each time it is shown, and on OK writes the
 * archive of the data folder. OK first saves the name choice, makes sure the folder exists and
 * confirms any overwrite. It then marks the dialog busy, closes the module windows and the open
 * databases, and writes in a retry loop. A scope guard clears the busy flag and reopens the
 * databases. Hacer_Backup is the entry point and refuses multi-user installs. Registrar_Backup
 * wires the service hooks to the main window and the data module; it must run before those steps
 * do anything.
 */
#include "safety/HacerBackup.h"

#include "data/UtilDbIsam.h"
#include "data/ModuloDatos.h"
#include "safety/HacerBackupCore.h"
#include "safety/RestaurarBackup.h"
#include "shell/Principal.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Creates a widget owned by padre with its object name. The text is applied only to labels, radio
// buttons and push buttons, so any other type (such as the tool button) gets its text from the
// caller.
template <class T>
T *componente(QWidget *padre, const char *nombre, const QString &texto = QString())
{
    auto *w = new T(padre);
    w->setObjectName(QString::fromLatin1(nombre));
    if constexpr (std::is_same_v<T, QLabel> || std::is_same_v<T, QRadioButton> || std::is_same_v<T, QPushButton>)
        w->setText(texto);
    return w;
}

} // namespace

// The archive's options are fixed once for the dialog's life; hacerBackup only adds the volume
// size for each run.
TFormHacerBackup::TFormHacerBackup(QWidget *propietario) : tDialogoBackup(propietario)
{
    setObjectName(QStringLiteral("FormHacerBackup"));
    setWindowTitle(QStringLiteral("Copia de seguridad"));
    setProperty(PROP_CONTEXTO_AYUDA, 420);
    m_archivo.SetCompressionLevel(clNone);
    m_archivo.SetBackupMode(bmAll);
    m_archivo.SetRestoreMode(rmAll);
    m_archivo.SetRestoreFullPath(false);
    m_archivo.SetSaveFileID(false);
    m_archivo.SetSetArchiveFlag(false);
    prepararControles();
}

void TFormHacerBackup::prepararControles()
{
    EdtCarpeta = componente<QLineEdit>(this, "EdtCarpeta");
    BtnCarpeta = componente<QToolButton>(this, "BtnCarpeta");
    BtnCarpeta->setText(QStringLiteral("..."));
    BtnCarpeta->setToolTip(QStringLiteral("Select a directory"));
    RbNombreFecha = componente<QRadioButton>(this, "RbNombreFecha", QStringLiteral("El nombre contiene la fecha de hoy"));
    RbNombreFijo = componente<QRadioButton>(this, "RbNombreFijo", QStringLiteral("El nombre no contiene la fecha"));
    LblFichero = componente<QLabel>(this, "LblFichero");
    ImgCandado = componente<QLabel>(this, "ImgCandado");
    LblCandado = componente<QLabel>(this, "LblCandado");
    LblUltimoBackup = componente<QLabel>(this, "LblUltimoBackup");
    BtnAceptar = componente<QPushButton>(this, "BtnAceptar", QStringLiteral("&Aceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = componente<QPushButton>(this, "BtnCancelar", QStringLiteral("&Cancelar"));

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(componente<QLabel>(this, "LblCarpeta", QStringLiteral("Carpeta de destino:")), 0, 0);
    rejilla->addWidget(EdtCarpeta, 0, 1);
    rejilla->addWidget(BtnCarpeta, 0, 2);
    rejilla->addWidget(RbNombreFecha, 1, 1);
    rejilla->addWidget(RbNombreFijo, 2, 1);
    rejilla->addWidget(LblFichero, 3, 1, 1, 2);
    rejilla->addWidget(ImgCandado, 4, 0);
    rejilla->addWidget(LblCandado, 4, 1, 1, 2);
    rejilla->addWidget(LblUltimoBackup, 5, 1, 1, 2);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto *columna = new QVBoxLayout(this);
    columna->addLayout(rejilla);
    // The progress bar is the base dialog's member; it sits between the grid and the buttons.
    columna->addWidget(BarraProgreso);
    columna->addLayout(botones);

    // OK is enabled only while the trimmed folder is non-empty, and accept checks that state. As a
    // result, the default button pressed with Enter on an empty folder does nothing.
    connect(EdtCarpeta, &QLineEdit::textChanged, this, [this](const QString &t) {
        BtnAceptar->setEnabled(!t.trimmed().isEmpty());
        actualizarNombre();
    });
    connect(RbNombreFecha, &QRadioButton::toggled, this, [this] { actualizarNombre(); });
    connect(BtnCarpeta, &QToolButton::clicked, this, [this] { elegirCarpeta(); });
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormHacerBackup::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormHacerBackup::reject);
    // Double clicking the folder edit opens the same chooser as the "..." button, but only while
    // the dialog is not busy.
    Elegir_Con_Doble_Clic(EdtCarpeta, [this] { elegirCarpeta(); });
}

// Refilled on every show from the settings. The fixed name is chosen only when ParamVentanas is
// set and NombreBackupFijo is exactly 1; for example, NombreBackupFijo 1 with ParamVentanas off
// still selects the dated name.
void TFormHacerBackup::showEvent(QShowEvent *evento)
{
    tDialogoBackup::showEvent(evento);
    const trOpciones &o = Opciones();
    EdtCarpeta->setText(o.DirBackup);
    const bool fijo = o.ParamVentanas && o.NombreBackupFijo == 1;
    (fijo ? RbNombreFijo : RbNombreFecha)->setChecked(true);
    const bool protegido = o.PasswordRecordada;
    // The protection icon and text depend only on PasswordRecordada.
    ImgCandado->setPixmap(style()->standardIcon(protegido ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning)
                              .pixmap(24, 24));
    LblCandado->setText(protegido ? QStringLiteral("The backup will be protected with the current password")
                                  : QStringLiteral("The backup will be unprotected"));
    LblUltimoBackup->setText(Texto_Ultimo_Backup(o.FechaUltimoBackup, QDateTime::currentDateTime()));
    // Set directly instead of relying on the textChanged handler, so the state is right after
    // every show.
    BtnAceptar->setEnabled(!EdtCarpeta->text().trimmed().isEmpty());
    actualizarNombre();
}

// The trimmed folder is joined with the label's text, so the label must be current. Every edit,
// toggle and show keeps it current through actualizarNombre. For example, "C:\Copias " gives
// "C:\Copias/" followed by the file name.
QString TFormHacerBackup::Fichero_Destino() const
{
    return QDir(EdtCarpeta->text().trimmed()).filePath(LblFichero->text());
}

void TFormHacerBackup::actualizarNombre()
{
    // Today's date is read on each call, so a dialog left open past midnight keeps the old date
    // until the next edit, toggle or show.
    LblFichero->setText(Nombre_Fichero_Backup(RbNombreFijo->isChecked(), QDate::currentDate()));
}

void TFormHacerBackup::elegirCarpeta()
{
    const QString inicio = Elegir_Carpeta(EdtCarpeta->text(), Opciones().DirBackup);
    const QString carpeta = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select the destination directory for the backup file"), inicio);
    // A cancelled chooser returns an empty string, which leaves the edit as it was; a chosen
    // folder is shown with native separators.
    if (!carpeta.isEmpty())
        EdtCarpeta->setText(QDir::toNativeSeparators(carpeta));
}

// Returns true at once for an existing folder. Otherwise it asks the user, and mkdir creates only
// the last level: a path whose parent is missing fails and shows the error.
bool TFormHacerBackup::prepararCarpeta(const QString &carpeta)
{
    if (QFileInfo(carpeta).isDir())
        return true;
    const QString nativa = QDir::toNativeSeparators(carpeta);
    if (!Confirmar(QStringLiteral("Warning"),
                   QStringLiteral("The following directory does not exist:\r%1\r\rDo you want to create it?").arg(nativa)))
        return false;
    if (QDir().mkdir(carpeta))
        return true;
    Avisar(QStringLiteral("Error"), QStringLiteral("The following directory can not be created:\r\r%1").arg(nativa),
           TipoAviso::Advertencia);
    return false;
}

// Before writing, the obsolete "Bd*" files of the data folder are cleared. The volume size comes
// from the folder: "a:\copias" gives 1440000, while any other folder gives 0. Each attempt resets
// the bar, and the loop repeats until a write succeeds or the user declines.
bool TFormHacerBackup::hacerBackup(const QString &destino)
{
    Borrar_Ficheros_Obsoletos(Carpeta_Datos(), QStringLiteral("Bd*"));
    m_archivo.SetMaxSize(Tamano_Maximo_Volumen(EdtCarpeta->text()));
    for (;;) {
        BarraProgreso->setValue(0);
        if (Escribir_Backup(m_archivo, Carpeta_Datos(), destino)) {
            // Only a successful write stores the moment as the last-backup date and saves the
            // settings.
            Opciones().FechaUltimoBackup = Fecha_Opciones(QDateTime::currentDateTime());
            Escribir_Opciones();
            Avisar(QString(), QStringLiteral("The backup operation has finished successfully"), TipoAviso::Informacion);
            return true;
        }
        if (!Confirmar(QString(), QStringLiteral("The backup has not been completed.\r\rDo you want to make the backup again?")))
            return false;
    }
}

// Returns early while busy or while OK is disabled. The name choice is saved before the folder
// checks, so it is kept even if the user then stops.
void TFormHacerBackup::accept()
{
    if (m_ocupado || !BtnAceptar->isEnabled())
        return;
    trOpciones &o = Opciones();
    const quint8 fijo = RbNombreFijo->isChecked() ? 1 : 0;
    if (fijo != o.NombreBackupFijo) {
        o.NombreBackupFijo = fijo;
        Escribir_Opciones();
    }
    const QString carpeta = EdtCarpeta->text().trimmed();
    if (!prepararCarpeta(carpeta))
        return;
    const QString destino = Fichero_Destino();
    if (QFileInfo::exists(destino)
        && !Confirmar(QStringLiteral("Warning"),
                      QStringLiteral("This backup file already exists:\r%1\r\rDo you want overwrite it?")
                          .arg(QDir::toNativeSeparators(destino))))
        return;

    const tServiciosBackup &s = Servicios_Backup();
    m_ocupado = true;
    BtnAceptar->setEnabled(false);
    BtnCancelar->setEnabled(false);
    // This is read before anything is closed, so the guard reopens the databases only if they were
    // open. Any hook may be empty, and its step is then skipped.
    const bool abiertas = s.basesAbiertas && s.basesAbiertas();
    {
        CursorEspera espera;
        // Whatever happens, the dialog is free again and the databases are reopened.
        const auto fin = qScopeGuard([this, abiertas, &s] {
            m_ocupado = false;
            if (abiertas && s.abrirBases)
                s.abrirBases(true);
        });
        if (s.cerrarModulos)
            s.cerrarModulos();
        // Lets the pending events of the closing module windows run before the databases are
        // closed.
        Procesar_Mensajes_Pendientes();
        if (abiertas && s.cerrarBases)
            s.cerrarBases();
        hacerBackup(destino);
    }
    // Calls QDialog::accept directly because this class's accept would return at once, since OK is
    // now disabled. The dialog closes whether or not the backup succeeded.
    QDialog::accept();
}

bool Rechazar_Backup_Multiusuario()
{
    if (!Es_Multiusuario())
        return false;
    Avisar(QStringLiteral("Warning"), QStringLiteral("Backup and Restore operations must be done with the Administration program."),
           TipoAviso::Advertencia);
    return true;
}

// The dialog lives on the stack and runs modally.
void Hacer_Backup(QWidget *propietario)
{
    if (Rechazar_Backup_Multiusuario())
        return;
    TFormHacerBackup dialogo(propietario);
    dialogo.exec();
}

} // namespace vandolin

namespace vandolin {

namespace {

// Returns the first top-level TFormPrincipal, or null when there is none. In that case the
// module-closing hook does nothing and the dialogs open without an owner.
TFormPrincipal *ventanaPrincipal()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *principal = qobject_cast<TFormPrincipal *>(w))
            return principal;
    return nullptr;
}

} // namespace

void Registrar_Backup()
{
    tServiciosBackup &b = Servicios_Backup();
    b.cerrarModulos = [] {
        if (TFormPrincipal *principal = ventanaPrincipal())
            principal->Cerrar_Modulos();
    };
    // FormModuloDatos is looked up on each call, so these hooks also work if the data module is
    // created after registration.
    b.basesAbiertas = [] { return FormModuloDatos() && FormModuloDatos()->Bases_Datos_Abiertas(); };
    b.cerrarBases = [] {
        if (FormModuloDatos())
            FormModuloDatos()->Cerrar_Bases_Datos_Permanentes();
    };
    b.abrirBases = [](bool abrirActual) {
        if (FormModuloDatos())
            FormModuloDatos()->Abrir_Bases_Datos(abrirActual);
    };
    tServiciosPrincipal &s = Servicios_Principal();
    s.hacerBackup = [] { Hacer_Backup(ventanaPrincipal()); };
    s.restaurarBackup = [] { return Restaurar_Backup(ventanaPrincipal()); };
}

} // namespace vandolin

/*
 * Restores a backup archive over the data folder. Validar_Backup reads and deciphers the archive
 * title, and Probar_Acceso_Backup restores only the BdPpal table into the Temp folder and tries
 * passwords on it. Comprobar_Acceso_Backup adds up to two typed passwords, and
 * Confirmar_Fecha_Backup asks the user about the archive's date. Restaurar_Backup_Datos restores
 * the whole archive into Temp, requires every table to open, and then sustituirFicheros moves the
 * files in. While it does so, it keeps each replaced file under a ".~restaurar" name, so that
 * deshacer can put everything back if any move fails.
 */
#include "safety/RestaurarBackupCore.h"

#include "data/NombresBd.h"
#include "safety/HacerBackupCore.h"
#include "security/PalabraAccesoCore.h"
#include "security/Seguridad.h"
#include "shell/Interaccion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <utility>
#include <vector>

namespace vandolin {

namespace {

// The caller's passwords come first, then the current and old fixed table keys, and last the empty
// password for tables that carry none.
QStringList candidatas(const QStringList &passwords)
{
    QStringList lista = passwords;
    lista << Clave_Tablas() << Clave_Tablas_Antigua() << QString();
    return lista;
}

bool ficheroAbre(const QString &fichero, const QStringList &claves)
{
    return std::any_of(claves.begin(), claves.end(),
                       [&fichero](const QString &c) { return Password_Abre_Fichero(fichero, c); });
}

// Every restored table of the folder opens with one of the passwords.
bool tablasAbren(const QString &carpeta, const QStringList &claves)
{
    // An empty folder passes, because all_of over no tables is true.
    const QFileInfoList tablas = QDir(carpeta).entryInfoList({QStringLiteral("*.dat")}, QDir::Files);
    return std::all_of(tablas.begin(), tablas.end(),
                       [&claves](const QFileInfo &t) { return ficheroAbre(t.filePath(), claves); });
}

// The data folder's file of a name (an existing one differing only in case is that file).
QString destinoEn(const QDir &carpeta, const QString &nombre)
{
    // QDir name filters match without regard to case by default, so an existing "bdppal.dat" is
    // reused for "BdPpal.dat" and no second file is created beside it.
    const QStringList iguales = carpeta.entryList({nombre}, QDir::Files);
    return carpeta.filePath(iguales.isEmpty() ? nombre : iguales.first());
}

bool moverFichero(const QString &origen, const QString &destino)
{
    // When a rename fails, for example because the Temp folder is on another drive, the file is
    // copied and then the source is removed.
    return QFile::rename(origen, destino) || (QFile::copy(origen, destino) && QFile::remove(origen));
}

// One replacement: the target, the aside copy of the old file, and whether the new file reached
// the target.
struct tSustitucion
{
    QString destino;
    QString apartado; // the old file, kept aside (empty: there was none)
    bool colocado = false;
};

// Works in reverse order of the replacements: it removes a new file that was placed, then renames
// the old file back. An entry with no aside file only has its new file removed.
void deshacer(std::vector<tSustitucion> &hechas)
{
    for (auto it = hechas.rbegin(); it != hechas.rend(); ++it) {
        if (it->colocado)
            QFile::remove(it->destino);
        if (!it->apartado.isEmpty())
            QFile::rename(it->apartado, it->destino);
    }
}

// Puts the restored files in the data folder; on failure every file is put back as it was.
bool sustituirFicheros(const QString &origen, const QString &carpetaDatos)
{
    const QDir datos(carpetaDatos);
    std::vector<tSustitucion> hechas;
    for (const QFileInfo &nuevo : QDir(origen).entryInfoList(QDir::Files)) {
        // The target takes the name an existing file in the data folder already has when it
        // differs only in case.
        tSustitucion s{destinoEn(datos, nuevo.fileName()), QString(), false};
        if (QFileInfo::exists(s.destino)) {
            s.apartado = s.destino + QStringLiteral(".~restaurar");
            // A leftover aside file from an earlier run is removed, so the rename to that name can
            // succeed.
            QFile::remove(s.apartado);
            if (!QFile::rename(s.destino, s.apartado)) {
                // The target whose rename failed was never recorded, so deshacer only undoes the
                // earlier files, and this target is untouched.
                deshacer(hechas);
                return false;
            }
        }
        s.colocado = moverFichero(nuevo.filePath(), s.destino);
        // The entry is recorded before checking the result, so a failed move still gets its old
        // file renamed back by deshacer.
        hechas.push_back(s);
        if (!s.colocado) {
            deshacer(hechas);
            return false;
        }
    }
    // Old files are deleted only once every new file is in place.
    for (const tSustitucion &s : hechas)
        if (!s.apartado.isEmpty())
            QFile::remove(s.apartado);
    return true;
}

} // namespace

tValidacionBackup Validar_Backup(const QString &archivo, QString *tituloDescifrado)
{
    if (archivo.isEmpty() || !QFileInfo(archivo).isFile())
        return tValidacionBackup::NoExiste;
    TBackupFile backup;
    // Any file that cannot be read as an archive gets the one message of the caller.
    backup.OnError = [](TBackupFile &, qint32, const QString &) {};
    QString titulo;
    // A title shorter than two characters is rejected before it is deciphered.
    if (!backup.GetArchiveTitle(archivo, nullptr, titulo) || titulo.size() < 2)
        return tValidacionBackup::NoEsBackup;
    const QString descifrado = Desencripta(titulo, Clave_Programa());
    if (tituloDescifrado)
        *tituloDescifrado = descifrado;
    return Es_Titulo_Backup(descifrado) ? tValidacionBackup::Valido : tValidacionBackup::NoEsBackup;
}

bool Probar_Acceso_Backup(const QString &archivo, const QString &candidata, const QStringList &conocidas)
{
    CursorEspera espera;
    if (!Preparar_Carpeta_Temp())
        return false;
    TBackupFile backup;
    backup.SetCompressionLevel(clNone);
    backup.SetRestoreMode(rmAll);
    backup.SetRestoreFullPath(false);
    // Only the diary table is needed to judge the password.
    backup.OnRestoreFile = [](TBackupFile &, QString &nombre, qint32, bool &restaurar) {
        // `restaurar &&` keeps the component's own decision, and the match on "BdPpal" ignores
        // case and accepts any name that contains it.
        restaurar = restaurar && QFileInfo(nombre).fileName().contains(QStringLiteral("BdPpal"), Qt::CaseInsensitive);
    };
    bool acceso = false;
    if (backup.Restore(archivo, Carpeta_Temp())) {
        const QString tabla = destinoEn(QDir(Carpeta_Temp()), QStringLiteral("BdPpal.dat"));
        QStringList claves = conocidas;
        if (!candidata.isEmpty())
            claves << candidata;
        // The candidate goes after the known passwords, and candidatas then adds the fixed keys
        // and the empty one.
        acceso = ficheroAbre(tabla, candidatas(claves));
    }
    // The Temp folder is removed after both a granted and a refused probe.
    Eliminar_Carpeta_Temp();
    return acceso;
}

tAccesoBackup Comprobar_Acceso_Backup(const QString &archivo, const QStringList &conocidas,
                                      const std::function<std::optional<QString>()> &pedir)
{
    tAccesoBackup r;
    if (Probar_Acceso_Backup(archivo, QString(), conocidas)) {
        r.concedido = true;
        return r;
    }
    // With no `pedir` the user is never asked. Example: a wrong first answer shows the warning and
    // asks again; a wrong second answer shows it once more and returns with access not granted.
    for (int intento = 0; intento < 2 && pedir; ++intento) {
        const std::optional<QString> respuesta = pedir();
        if (!respuesta || respuesta->trimmed().isEmpty())
            break;
        // The typed answer is turned into its table password before probing, and that derived
        // password is what gets returned.
        const QString tablas = Password_Tablas_De(*respuesta);
        if (Probar_Acceso_Backup(archivo, tablas, conocidas)) {
            r.concedido = true;
            r.passwordTablas = tablas;
            return r;
        }
        Avisar(QString(), QStringLiteral("The password is not valid"), TipoAviso::Advertencia);
    }
    return r;
}

bool Confirmar_Fecha_Backup(const QString &archivo, double fechaUltimoBackup)
{
    const QDate fechaArchivo = QFileInfo(archivo).lastModified().date();
    // A zero or negative date means no backup was recorded, so only the plain question is asked.
    const QDate ultimo = fechaUltimoBackup > 0 ? Momento_De_Fecha_Opciones(fechaUltimoBackup).date() : QDate();
    const QString ruta = QDir::toNativeSeparators(archivo);
    // Only whole days are compared: an archive from the same day as the last backup gets the plain
    // question, while an older archive needs two confirmations, the second a warning.
    if (ultimo.isValid() && ultimo > fechaArchivo) {
        const QLocale local = QLocale::system();
        const QString textoUltimo = local.toString(ultimo, QLocale::ShortFormat);
        return Confirmar(QString(),
                         QStringLiteral("This backup is going to be restored\r%1\r\rThe last backup was done on %2, do you "
                                        "still want to start restoring now?").arg(ruta, textoUltimo))
               && Confirmar(QString(),
                            QStringLiteral("Do you still want to restore the backup dated %1 although the last backup was "
                                           "done on %2?").arg(local.toString(fechaArchivo, QLocale::ShortFormat), textoUltimo),
                            true, BotonesAviso::SiNo, TipoAviso::Advertencia);
    }
    return Confirmar(QString(),
                     QStringLiteral("This backup is going to be restored\r%1\r\rDo you want to start restoring now?").arg(ruta));
}

bool Restaurar_Backup_Datos(TBackupFile &archivo, const QString &fichero, const QString &carpetaDatos,
                            const QStringList &passwords)
{
    if (!Preparar_Carpeta_Temp())
        return false;
    // The mode and the full-path setting are set here whatever the caller chose, so every entry
    // lands by name in the Temp folder.
    archivo.SetRestoreMode(rmAll);
    archivo.SetRestoreFullPath(false);
    // Each step runs only after the one before succeeds, so the data folder is changed only after
    // a full restore into Temp in which every table opens.
    const bool hecho = archivo.Restore(fichero, Carpeta_Temp()) && tablasAbren(Carpeta_Temp(), candidatas(passwords))
                       && sustituirFicheros(Carpeta_Temp(), carpetaDatos);
    // Temp is removed whatever the outcome, taking with it any restored files that were not moved.
    Eliminar_Carpeta_Temp();
    return hecho;
}

} // namespace vandolin

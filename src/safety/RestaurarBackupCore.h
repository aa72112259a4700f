#pragma once
// Restoring a backup over the data folder: the archive's checks (it exists, its title is one
// of this program's, its tables open with a known password or one the user gives, its date
// against the last backup) and the restore itself, which never leaves the data folder half
// replaced: the archive is restored into the Temp folder, every restored table must open, and
// only then are the data folder's files replaced, the old ones kept aside until every new one
// is in place.  On any failure the data folder is exactly as it was.

#include "safety/backup.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandolin {

enum class tValidacionBackup { NoExiste, NoEsBackup, Valido };
// The file exists and its title, deciphered, is one of this program's archive titles.
tValidacionBackup Validar_Backup(const QString &archivo, QString *tituloDescifrado = nullptr);

// Restores only the diary table of the archive into the Temp folder and tries to open it with
// the fixed table passwords, the known ones and the candidate.  The Temp folder is removed
// afterwards.
bool Probar_Acceso_Backup(const QString &archivo, const QString &candidata, const QStringList &conocidas);

struct tAccesoBackup
{
    bool concedido = false;
    QString passwordTablas; // the table password of the typed answer (empty: none was needed)
};
// The probe with no password; when it fails, up to two answers of `pedir` (nothing or a blank
// answer ends the asking), each turned into its table password and probed; a refused one shows
// "The password is not valid".
tAccesoBackup Comprobar_Acceso_Backup(const QString &archivo, const QStringList &conocidas,
                                      const std::function<std::optional<QString>()> &pedir);

// The questions about the archive's date against the last backup (whole days); true to go on.
bool Confirmar_Fecha_Backup(const QString &archivo, double fechaUltimoBackup);

// Restores the archive over the data folder (see the header comment).  `passwords` are the
// table passwords the restored tables may carry (beside the fixed ones and none).
bool Restaurar_Backup_Datos(TBackupFile &archivo, const QString &fichero, const QString &carpetaDatos,
                            const QStringList &passwords);

} // namespace vandolin

#pragma once
// Making a backup of the data folder: the file name, the enciphered archive title, the volume
// size, the last-backup text, and writing the archive so that a failure never leaves a partial
// archive under the target name (it is written under a temporary name beside the target and
// renamed only once complete).

#include "safety/backup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace vandolin {

// What the backup and restore windows ask of the rest of the program around their work (every
// member may be empty: that step is skipped).
struct tServiciosBackup
{
    std::function<void()> cerrarModulos;            // the main window closes all module windows
    std::function<bool()> basesAbiertas;            // the databases are open
    std::function<void()> cerrarBases;              // Cerrar_Bases_Datos_Permanentes
    std::function<void(bool abrirActual)> abrirBases; // Abrir_Bases_Datos
};
tServiciosBackup &Servicios_Backup();

// "Backup <product title> <first four characters of the version>[ yyyy-mm-dd].bck".
QString Nombre_Fichero_Backup(bool nombreFijo, const QDate &fecha);
// The archive title: the file name (no folder) enciphered under the program key.
QString Titulo_Archivo_Backup(const QString &nombreFichero);
// A deciphered title of this program's archives holds "Backup " and the product title.
bool Es_Titulo_Backup(const QString &tituloDescifrado);
// 1440000 for a folder on drive A: or B: (drive letter after trimming), else 0.
qint32 Tamano_Maximo_Volumen(const QString &carpeta);
// The last-backup label: long date and time, "  (" elapsed text ")"; "No backup available"
// when there was none (0).
QString Texto_Ultimo_Backup(double fechaUltimoBackup, const QDateTime &ahora);
// The settings date (days since 30 December 1899) of a moment, and back.
double Fecha_Opciones(const QDateTime &momento);
QDateTime Momento_De_Fecha_Opciones(double fecha);

// The patterns of what goes into a backup: every "BD*.*" file of the data folder.
QStringList Patrones_Backup(const QString &carpetaDatos);

// Writes the archive of the data folder into `destino` through a temporary file beside it that
// replaces the target only when complete; on failure the target is as it was (an older file of
// that name survives) and no temporary file remains.  The archive's settings and events are
// the caller's; its title is set here.
bool Escribir_Backup(TBackupFile &archivo, const QString &carpetaDatos, const QString &destino);

} // namespace vandolin

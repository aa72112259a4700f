#include "safety/HacerBackupCore.h"

#include "security/Seguridad.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Comun.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace vandolin {

tServiciosBackup &Servicios_Backup()
{
    static tServiciosBackup servicios;
    return servicios;
}

QString Nombre_Fichero_Backup(bool nombreFijo, const QDate &fecha)
{
    QString nombre = QStringLiteral("Backup ") + Titulo_Producto() + QLatin1Char(' ') + Texto_Version().left(4);
    if (!nombreFijo)
        nombre += QString::asprintf(" %.4d-%.2d-%.2d", fecha.year(), fecha.month(), fecha.day());
    return nombre + QStringLiteral(".bck");
}

QString Titulo_Archivo_Backup(const QString &nombreFichero)
{
    return Encripta(QFileInfo(nombreFichero).fileName(), Clave_Programa());
}

bool Es_Titulo_Backup(const QString &tituloDescifrado)
{
    return tituloDescifrado.contains(QStringLiteral("Backup ") + Titulo_Producto());
}

qint32 Tamano_Maximo_Volumen(const QString &carpeta)
{
    // Only a drive letter names a floppy drive: a folder merely starting with A or B does not.
    const QString t = carpeta.trimmed().toUpper();
    return (t.startsWith(QLatin1String("A:")) || t.startsWith(QLatin1String("B:"))) ? 1440000 : 0;
}

double Fecha_Opciones(const QDateTime &momento) { return FechaHora_A_Dias(momento); }

QDateTime Momento_De_Fecha_Opciones(double fecha) { return Dias_A_FechaHora(fecha); }

QString Texto_Ultimo_Backup(double fechaUltimoBackup, const QDateTime &ahora)
{
    if (fechaUltimoBackup <= 0)
        return QStringLiteral("No backup available");
    const QDateTime momento = Momento_De_Fecha_Opciones(fechaUltimoBackup);
    return Fecha_Hora_Larga(momento) + QStringLiteral("  (%1)").arg(Texto_Transcurrido(momento, ahora, true));
}

QStringList Patrones_Backup(const QString &carpetaDatos)
{
    return {QDir(carpetaDatos).filePath(QStringLiteral("BD*.*"))};
}

namespace {

// The files of an archive written under `archivo`: the archive and its continuation volumes.
QStringList volumenesDe(const QString &archivo)
{
    QStringList v;
    if (QFileInfo::exists(archivo))
        v << archivo;
    for (int n = 2; n < 1000 && QFileInfo::exists(Nombre_Volumen(archivo, n)); ++n)
        v << Nombre_Volumen(archivo, n);
    return v;
}

void borrarVolumenes(const QString &archivo)
{
    for (const QString &f : volumenesDe(archivo))
        QFile::remove(f);
}

// Puts every volume of the temporary archive in the target's place.
bool colocarVolumenes(const QString &temporal, const QString &destino)
{
    const QStringList hechos = volumenesDe(temporal);
    for (int i = 0; i < hechos.size(); ++i) {
        // One rename that replaces the older file of that name, if any.
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(hechos[i].toStdU16String()),
                                std::filesystem::path(Nombre_Volumen(destino, i + 1).toStdU16String()), error);
        if (error)
            return false;
    }
    // Volumes of an older, longer archive of that name would read as its continuation.
    for (int n = int(hechos.size()) + 1; n < 1000 && QFileInfo::exists(Nombre_Volumen(destino, n)); ++n)
        QFile::remove(Nombre_Volumen(destino, n));
    return true;
}

} // namespace

bool Escribir_Backup(TBackupFile &archivo, const QString &carpetaDatos, const QString &destino)
{
    const QFileInfo info(destino);
    const QString temporal = info.dir().filePath(QStringLiteral("~") + info.fileName());
    borrarVolumenes(temporal);
    archivo.SetBackupTitle(Titulo_Archivo_Backup(destino));
    const bool escrito = archivo.Backup(Patrones_Backup(carpetaDatos), temporal);
    if (escrito && colocarVolumenes(temporal, destino))
        return true;
    borrarVolumenes(temporal);
    return false;
}

} // namespace vandolin

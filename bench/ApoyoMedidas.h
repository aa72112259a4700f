#pragma once
// What the benchmarks share: the process's memory figures and data folders that are made once
// and kept between runs.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <functional>

namespace medidas {

// A "VmRSS:"-like line of /proc/self/status in kilobytes (Linux; 0 elsewhere).
inline double Memoria_Proceso_Kb(const char *campo)
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linea : estado.readAll().split('\n'))
        if (linea.startsWith(campo))
            return linea.mid(int(qstrlen(campo))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Resident memory now, and the peak resident memory so far, in megabytes.
inline double Memoria_Residente_Mb() { return Memoria_Proceso_Kb("VmRSS:") / 1024.0; }
inline double Pico_Memoria_Mb() { return Memoria_Proceso_Kb("VmHWM:") / 1024.0; }

// Starts the peak again from the present size.
inline void Reiniciar_Pico_Memoria()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The folder `nombre` under the temporary folder, filled by `crear` the first time and kept for
// later runs.  A marker written after `crear` says the data is complete; a folder without it
// (an interrupted run) is emptied and made again.
inline QString Carpeta_Datos_Guardada(const QString &nombre, const std::function<void(const QString &carpeta)> &crear)
{
    const QString carpeta = QDir::temp().filePath(nombre);
    const QString hecho = QDir(carpeta).filePath(QStringLiteral("completo"));
    if (!QFile::exists(hecho)) {
        QDir(carpeta).removeRecursively();
        QDir().mkpath(carpeta);
        crear(carpeta);
        QFile marca(hecho);
        marca.open(QIODevice::WriteOnly);
    }
    return carpeta;
}

} // namespace medidas

/*
 * Temporary-folder helpers: the folder is made under the system temp path, and files are named
 * relative to it.
 */
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pruebas {

CarpetaTemporal::CarpetaTemporal() : m_dir(QDir::tempPath() + "/vandolin-test-XXXXXX") {}

QString CarpetaTemporal::escribir(const QString &nombre, const QByteArray &bytes) const
{
    const QString ruta = fichero(nombre);
    // Creates the parent folders, so nested names such as "a/b.txt" work.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    // A file that cannot be opened is left unwritten, but its path is still returned.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return ruta;
}

QByteArray CarpetaTemporal::leer(const QString &nombre) const
{
    QFile f(fichero(nombre));
    // A missing or unreadable file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace pruebas

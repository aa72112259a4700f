#pragma once
// Small helpers shared by the test suites: temporary folders and byte-level file tools.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace pruebas {

// A fresh temporary folder, removed when the object goes away.
class CarpetaTemporal
{
public:
    CarpetaTemporal();
    QString ruta() const { return m_dir.path(); }
    QString fichero(const QString &nombre) const { return m_dir.filePath(nombre); }
    // Writes bytes to a file inside the folder (creating sub-folders) and returns its path.
    QString escribir(const QString &nombre, const QByteArray &bytes) const;
    QByteArray leer(const QString &nombre) const;

private:
    QTemporaryDir m_dir;
};

} // namespace pruebas

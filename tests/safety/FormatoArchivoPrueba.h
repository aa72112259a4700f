#pragma once
// The backup archive as the tests see it, written from the format description alone and
// sharing nothing with the program's writer and reader: a reader that takes an archive
// apart (following its volumes) and a builder of hand-made archives.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pruebas {

struct BloqueLeido
{
    qint32 longitud = 0; // as written: > 0 zlib stream, < 0 stored
    QByteArray bytes;    // the |longitud| bytes as they stand in the file
};

struct EntradaLeida
{
    QByteArray nombre;
    quint32 fecha = 0;
    QList<BloqueLeido> bloques; // of every piece of its data section, in order
    QByteArray datos;           // the file's bytes put back together
};

struct ArchivoLeido
{
    QByteArray titulo;
    qint32 total = 0;
    qint32 cuenta = 0;
    QList<EntradaLeida> entradas;
    QList<QByteArray> marcas;   // volume markers met
    QStringList volumenes;      // files read, in order
    bool completo = false;      // the end of archive was reached and nothing followed it
    QString fallo;              // why reading stopped early
};

// Turns the bytes of a block as stored into plain bytes (the tests' block key).
using DescifradoBloque = std::function<QByteArray(const QByteArray &)>;

ArchivoLeido Leer_Archivo(const QString &archivo, const DescifradoBloque &descifrar = {});
// One complete zlib stream inflated; empty with ok false when it is not one.
QByteArray Inflar(const QByteArray &flujo, bool &ok);
// One zlib stream of the bytes at the given level.
QByteArray Flujo_Zlib(const QByteArray &datos, int nivel = 9);
// MS-DOS date-time of a local time.
quint32 Fecha_Dos(const QDateTime &fecha);
// Sets a file's last-write time.
bool Fijar_Fecha(const QString &fichero, const QDateTime &fecha);

// Hand-made archives, little-endian, one call per field.
class ConstructorArchivo
{
public:
    ConstructorArchivo &entero(qint32 valor);
    ConstructorArchivo &texto(const QByteArray &texto); // length and bytes
    ConstructorArchivo &bytes(const QByteArray &bytes);
    ConstructorArchivo &cabecera(const QByteArray &titulo, qint32 total, qint32 cuenta);
    ConstructorArchivo &entrada(const QByteArray &nombre, quint32 fecha);
    // "EC2" data sections: the data stored in blocks of 16384, or as zlib streams.
    ConstructorArchivo &datosGuardados(const QByteArray &datos);
    ConstructorArchivo &datosZlib(const QByteArray &datos);
    // A whole file entry with stored data.
    ConstructorArchivo &fichero(const QByteArray &nombre, quint32 fecha, const QByteArray &datos);
    ConstructorArchivo &fin() { return entero(0); }
    const QByteArray &resultado() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace pruebas

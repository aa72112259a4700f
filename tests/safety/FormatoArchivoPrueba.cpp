/*
 * Reads and builds backup archives for the tests. Leer_Archivo drives a Cursor over one volume's
 * bytes at a time: first the header (title, total, count), then entries made of a name, a DOS date
 * and an EC2 data section. An empty name ends the archive, and NEXT:DISK markers switch to the
 * next volume file, whose section continues the last entry's data. ConstructorArchivo appends the
 * same fields little-endian, so hand-made archives can be fed to the reader; Inflar and Flujo_Zlib
 * wrap zlib.
 */
#include "FormatoArchivoPrueba.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

namespace pruebas {

namespace {

// The largest block size: a section block whose length exceeds this in absolute value, or whose
// inflated output is longer, is rejected.
constexpr int Bloque = 16384;

// Walks the bytes of the archive's volumes.
class Cursor
{
public:
    Cursor(ArchivoLeido &archivo, const DescifradoBloque &descifrar)
        : m_archivo(archivo), m_descifrar(descifrar)
    {
    }

    // Loads a whole volume and restarts at position 0, replacing the previous volume's bytes.
    bool abrir(const QString &fichero)
    {
        QFile f(fichero);
        if (!f.open(QIODevice::ReadOnly))
            return fallar("no volume " + fichero);
        m_bytes = f.readAll();
        m_pos = 0;
        m_archivo.volumenes << fichero;
        return true;
    }

    bool entero(qint32 &valor)
    {
        if (m_pos + 4 > m_bytes.size())
            return fallar("cut integer");
        const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.constData() + m_pos);
        // Little-endian order: bytes 01 02 00 00 give 513. Going through quint32 lets a set top
        // bit become a negative qint32.
        valor = qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        m_pos += 4;
        return true;
    }

    bool trozo(int longitud, QByteArray &destino)
    {
        // Refusing negative lengths makes a corrupt length prefix read through texto fail instead
        // of slicing backwards.
        if (longitud < 0 || m_pos + longitud > m_bytes.size())
            return fallar("cut bytes");
        destino = m_bytes.mid(m_pos, longitud);
        m_pos += longitud;
        return true;
    }

    bool texto(QByteArray &destino)
    {
        qint32 n = 0;
        return entero(n) && trozo(n, destino);
    }

    // One "EC2" data section appended to the entry.
    bool seccion(EntradaLeida &entrada)
    {
        QByteArray firma;
        if (!trozo(4, firma))
            return false;
        if (firma != QByteArray("EC2\0", 4))
            return fallar("signature " + firma.toHex());
        // Each block is a signed length followed by its bytes: positive means a zlib stream,
        // negative means stored, and zero ends the section. For example, -5 reads five stored
        // bytes.
        for (;;) {
            qint32 l = 0;
            if (!entero(l))
                return false;
            if (l == 0)
                return true;
            if (l > Bloque || l < -Bloque)
                return fallar("block length " + QString::number(l));
            BloqueLeido b;
            b.longitud = l;
            if (!trozo(l > 0 ? l : -l, b.bytes))
                return false;
            // Decryption applies to the bytes as stored, before any inflation.
            const QByteArray plano = m_descifrar ? m_descifrar(b.bytes) : b.bytes;
            bool ok = true;
            const QByteArray datos = l > 0 ? Inflar(plano, ok) : plano;
            // Inflar's buffer is one byte larger than Bloque, so an oversize block either fails in
            // Inflar or shows up here as longer than Bloque.
            if (!ok || datos.size() > Bloque)
                return fallar("bad zlib block");
            entrada.bloques << b;
            entrada.datos += datos;
        }
    }

    bool alFinal() const { return m_pos == m_bytes.size(); }
    bool fallar(const QString &motivo)
    {
        // Only the first failure is kept, so later failing calls on the same path do not hide the
        // cause.
        if (m_archivo.fallo.isEmpty())
            m_archivo.fallo = motivo;
        return false;
    }

private:
    ArchivoLeido &m_archivo;
    DescifradoBloque m_descifrar;
    QByteArray m_bytes;
    int m_pos = 0;
};

QString volumenSiguiente(const QString &archivo, const QByteArray &digitos)
{
    const QFileInfo fi(archivo);
    // The next volume shares the archive's folder and base name and takes the marker's digits as
    // its extension: copia.bck with NEXT:DISK002 gives copia.002.
    return fi.path() + "/" + fi.completeBaseName() + "." + QString::fromLatin1(digitos);
}

} // namespace

ArchivoLeido Leer_Archivo(const QString &archivo, const DescifradoBloque &descifrar)
{
    ArchivoLeido r;
    Cursor c(r, descifrar);
    if (!c.abrir(archivo) || !c.texto(r.titulo) || !c.entero(r.total) || !c.entero(r.cuenta))
        return r;
    for (;;) {
        QByteArray nombre;
        if (!c.texto(nombre))
            return r;
        if (nombre.isEmpty()) {
            // completo is true only if nothing remains in the current volume after the empty name.
            r.completo = c.alFinal();
            if (!r.completo)
                c.fallar("bytes after the end");
            return r;
        }
        if (nombre.startsWith("NEXT:DISK")) {
            r.marcas << nombre;
            // A marker continues the last entry's section in the next volume, so it needs an entry
            // before it.
            if (r.entradas.isEmpty() || !c.abrir(volumenSiguiente(archivo, nombre.mid(9)))
                || !c.seccion(r.entradas.last()))
                return r;
            continue;
        }
        EntradaLeida e;
        e.nombre = nombre;
        qint32 fecha = 0;
        if (!c.entero(fecha))
            return r;
        // The date is stored as a signed integer and reinterpreted as the unsigned DOS value.
        e.fecha = quint32(fecha);
        if (!c.seccion(e))
            return r;
        r.entradas << e;
    }
}

QByteArray Inflar(const QByteArray &flujo, bool &ok)
{
    QByteArray salida(Bloque + 1, '\0');
    z_stream z{};
    ok = inflateInit(&z) == Z_OK;
    if (!ok)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(flujo.constData()));
    z.avail_in = uInt(flujo.size());
    z.next_out = reinterpret_cast<Bytef *>(salida.data());
    z.avail_out = uInt(salida.size());
    const int r = inflate(&z, Z_FINISH);
    // Success requires both the stream's end and the consumption of every input byte, so trailing
    // bytes after the stream fail.
    ok = r == Z_STREAM_END && z.avail_in == 0;
    salida.truncate(int(salida.size() - z.avail_out));
    inflateEnd(&z);
    return ok ? salida : QByteArray();
}

QByteArray Flujo_Zlib(const QByteArray &datos, int nivel)
{
    // compressBound gives the worst-case size, and the buffer is then cut to the n that compress2
    // writes back.
    uLongf n = compressBound(uLong(datos.size()));
    QByteArray flujo(int(n), '\0');
    compress2(reinterpret_cast<Bytef *>(flujo.data()), &n, reinterpret_cast<const Bytef *>(datos.constData()),
              uLong(datos.size()), nivel);
    flujo.truncate(int(n));
    return flujo;
}

quint32 Fecha_Dos(const QDateTime &fecha)
{
    const QDateTime l = fecha.toLocalTime();
    // Years since 1980 go in bits 25 and up, the month in bits 21 and up, the day in 16, the hour
    // in 11 and the minute in 5, with halved seconds in the low bits. For example, 2021-03-04
    // 05:06:08 gives 0x526428C4, and odd seconds round down.
    return quint32(l.date().year() - 1980) << 25 | quint32(l.date().month()) << 21
           | quint32(l.date().day()) << 16 | quint32(l.time().hour()) << 11
           | quint32(l.time().minute()) << 5 | quint32(l.time().second() / 2);
}

bool Fijar_Fecha(const QString &fichero, const QDateTime &fecha)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(fecha, QFileDevice::FileModificationTime);
}

ConstructorArchivo &ConstructorArchivo::entero(qint32 valor)
{
    const quint32 v = quint32(valor);
    // This mirrors Cursor::entero: the low byte comes first.
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    m_bytes.append(b, 4);
    return *this;
}

ConstructorArchivo &ConstructorArchivo::texto(const QByteArray &texto)
{
    return entero(qint32(texto.size())).bytes(texto);
}

ConstructorArchivo &ConstructorArchivo::bytes(const QByteArray &bytes)
{
    m_bytes += bytes;
    return *this;
}

ConstructorArchivo &ConstructorArchivo::cabecera(const QByteArray &titulo, qint32 total, qint32 cuenta)
{
    return texto(titulo).entero(total).entero(cuenta);
}

ConstructorArchivo &ConstructorArchivo::entrada(const QByteArray &nombre, quint32 fecha)
{
    return texto(nombre).entero(qint32(fecha));
}

ConstructorArchivo &ConstructorArchivo::datosGuardados(const QByteArray &datos)
{
    bytes(QByteArray("EC2\0", 4));
    // Stored blocks carry negative lengths: 20000 bytes become -16384 and -3616, followed by the
    // closing 0. Empty data gives only the signature and 0.
    for (int i = 0; i < datos.size(); i += Bloque) {
        const QByteArray trozo = datos.mid(i, Bloque);
        entero(-qint32(trozo.size())).bytes(trozo);
    }
    return entero(0);
}

ConstructorArchivo &ConstructorArchivo::datosZlib(const QByteArray &datos)
{
    bytes(QByteArray("EC2\0", 4));
    for (int i = 0; i < datos.size(); i += Bloque) {
        // Each chunk of up to Bloque bytes is compressed separately and written with a positive
        // length through texto, matching the reader's zlib case.
        texto(Flujo_Zlib(datos.mid(i, Bloque)));
    }
    return entero(0);
}

ConstructorArchivo &ConstructorArchivo::fichero(const QByteArray &nombre, quint32 fecha, const QByteArray &datos)
{
    return entrada(nombre, fecha).datosGuardados(datos);
}

} // namespace pruebas

/*
 * Reads and writes the program's backup archives. An archive is a header (title, total size, file
 * count), then entries, each made of a length-prefixed name, a packed date and a data section, and
 * ends with a zero-length name. tEscritor writes volumes, cutting each file into blocks stored as
 * zlib streams when they fit or as raw chunks otherwise, optionally enciphered with m_clave; a
 * full volume ends with a marker entry naming the next one. tLector reads the same layout, follows
 * those markers and also reads the older LZRW1-KH sections. TBackupFile drives both:
 * Empezar_Operacion resets the shared counters, each failure goes through Fijar_Error and stops
 * Continuar, and Terminar_Operacion reports the first error once.
 */
#include "safety/backup.h"

#include "safety/Lzrw1kh.h"
#include "security/Seguridad.h"
#include "shell/ComunFicheros.h"
#include "shell/Interaccion.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <memory>

#include <zlib.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vandolin {

namespace {

// Each section written here starts with FirmaBloques; FirmaLegada starts the older sections read
// by Leer_Seccion_Legada. Both are the 4 bytes that Leer_Seccion reads.
const QByteArray FirmaBloques("EC2\0", 4);
const QByteArray FirmaLegada("ECS\0", 4);
// Entry name of the file list text; when m_guardarLista is set it is written as the first entry,
// and it is never restored as a file.
const QByteArray NombreLista("FILE:LIST");
// Prefix of the entry name that ends a volume; three digits of the next volume's number follow it,
// so volume 2 is named by the prefix followed by "002".
const QByteArray MarcaVolumen("NEXT:DISK");
// A volume takes no more blocks once fewer than a block and an entry's worth of bytes remain.
constexpr qint64 MargenVolumen = Tamanio_Bloque_Backup + 100;
// Longest entry name and file list text a reader accepts.
constexpr qint32 MaxNombre = 32768;
// Checked in Entregar before each write to the in-memory buffer, so a damaged list cannot grow
// without bound.
constexpr qint64 MaxTextoLista = 16 * 1024 * 1024;

// --- texts and names ---

QByteArray Bytes_Nombre(const QString &nombre) { return QFile::encodeName(nombre); }

// Names written elsewhere in another 8-bit encoding still give a usable text.
QString Nombre_De_Bytes(const QByteArray &bytes)
{
    // The decoder is stateless, so each name is decoded on its own; if the bytes are invalid in
    // the system encoding, Latin-1 is used, which maps every byte to a character.
    QStringDecoder decodificador(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador.decode(bytes);
    return decodificador.hasError() ? QString::fromLatin1(bytes) : texto;
}

QByteArray Nombre_Guardado(const QString &ruta)
{
    // Stored names are absolute, in native separators and lower case; on restore,
    // Resolver_Mayusculas matches them to existing entries in their real case.
    return Bytes_Nombre(QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath()).toLower());
}

// Replaces the last suffix and keeps the folder part as it was written: "copia.bck" becomes
// "copia.002", "a.b.bck" becomes "a.b.002", and "copia", which has no suffix, becomes "copia.002".
QString Cambiar_Extension(const QString &archivo, const QString &extension)
{
    const QFileInfo fi(archivo);
    const QString nombre = fi.fileName();
    const QString base = fi.suffix().isEmpty() ? nombre : fi.completeBaseName();
    return archivo.left(archivo.size() - nombre.size()) + base + QLatin1Char('.') + extension;
}

bool Es_Marca_Volumen(const QByteArray &nombre) { return nombre.startsWith(MarcaVolumen); }

bool Solo_Digitos(const QByteArray &texto)
{
    for (const char c : texto)
        if (c < '0' || c > '9')
            return false;
    // An empty text counts as no digits, so a marker without a number is rejected.
    return !texto.isEmpty();
}

// Example: 150 of 200 bytes gives 75. A total of zero gives 100, and a count past the total, as
// after the header's total was clamped, stays at 100.
TPercentage Porcentaje(qint64 hecho, qint64 total)
{
    if (total <= 0)
        return 100;
    return TPercentage(std::clamp<qint64>(hecho * 100 / total, 0, 100));
}

// --- stored paths on restore ---

struct tPartesRuta
{
    QString raiz;        // "/" or a drive ("c:/"); empty for a relative path
    QStringList nombres; // folders and file, without empty and "." parts
    bool subeNivel = false;
};

// Splits a stored path into root and names. "c:\datos\.\bdppal.dat" gives root "c:/" and names
// ["datos", "bdppal.dat"]; "../x.dat" gives no root, names ["..", "x.dat"] and subeNivel set.
tPartesRuta Partes_Ruta(const QString &guardado)
{
    tPartesRuta r;
    QString ruta = guardado;
    ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (ruta.startsWith(QLatin1Char('/')))
        r.raiz = QStringLiteral("/");
    for (const QString &parte : ruta.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A drive is only taken from the first part of a path that has no root yet and is followed
        // by a slash, so "c:x.dat" stays a plain name.
        if (r.nombres.isEmpty() && r.raiz.isEmpty() && parte.size() == 2 && parte.at(1) == QLatin1Char(':')
            && parte.at(0).isLetter() && ruta.startsWith(parte + QLatin1Char('/'))) {
            r.raiz = parte + QLatin1Char('/');
        } else if (parte != QLatin1String(".")) {
            r.subeNivel = r.subeNivel || parte == QLatin1String("..");
            r.nombres << parte;
        }
    }
    return r;
}

// The one entry of the folder whose name equals nombre ignoring case; empty when none or
// several.
QString Buscar_Sin_Mayusculas(const QString &carpeta, const QString &nombre)
{
    // Hidden and system entries are listed too, so they count when deciding whether a match is
    // unique.
    const QStringList todas = QDir(carpeta).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    QString encontrada;
    for (const QString &entrada : todas) {
        if (entrada.compare(nombre, Qt::CaseInsensitive) != 0)
            continue;
        // A second match makes the result ambiguous; the caller then keeps the stored spelling.
        if (!encontrada.isEmpty())
            return QString();
        encontrada = entrada;
    }
    return encontrada;
}

// base + the names, each level taking an existing entry that differs only in case.
QString Resolver_Mayusculas(const QString &base, const QStringList &nombres)
{
    // base is expected to be empty, a root, or a folder ending in '/', because names are appended
    // directly to it.
    QString ruta = base;
    for (int i = 0; i < nombres.size(); ++i) {
        QString nombre = nombres.at(i);
        // An exact name that exists is kept; otherwise the folder reached so far (or "." for a
        // relative path) is searched for a unique match that differs only in case.
        if (!QFileInfo::exists(ruta + nombre)) {
            const QString existente = Buscar_Sin_Mayusculas(ruta.isEmpty() ? QStringLiteral(".") : ruta, nombre);
            if (!existente.isEmpty())
                nombre = existente;
        }
        ruta += nombre;
        if (i + 1 < nombres.size())
            ruta += QLatin1Char('/');
    }
    return ruta;
}

// Adds a trailing '/' because Resolver_Mayusculas appends names straight after the folder; an
// empty folder stays empty, which means stored full paths are used.
QString Carpeta_Con_Separador(const QString &carpeta)
{
    QString r = QDir::fromNativeSeparators(carpeta.trimmed());
    if (!r.isEmpty() && !r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r;
}

// --- files ---

bool Tiene_Atributo_Archivo(const QString &ruta)
{
#ifdef Q_OS_WIN
    // A file whose attributes cannot be read counts as not having the archive attribute.
    const DWORD a = GetFileAttributesW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(ruta).utf16()));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_ARCHIVE) != 0;
#else
    Q_UNUSED(ruta);
    // With no such attribute, every file counts as changed, so incremental mode takes every file.
    return true;
#endif
}

void Quitar_Atributo_Archivo(const QString &ruta)
{
#ifdef Q_OS_WIN
    const auto nativa = reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(ruta).utf16());
    const DWORD a = GetFileAttributesW(nativa);
    if (a != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(nativa, a & ~DWORD(FILE_ATTRIBUTE_ARCHIVE));
#else
    Q_UNUSED(ruta);
#endif
}

// Flushes the file to the disk (a volume may be taken out right after).
bool Volcar_A_Disco(QFile &fichero)
{
    // The Qt buffer is flushed first, then the operating system is asked to write the file to the
    // disk.
    if (!fichero.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(fichero.handle()) == 0;
#else
    return ::fsync(fichero.handle()) == 0;
#endif
}

// --- zlib, one chunk at a time ---

class tCompresor
{
public:
    // The stream is set up once; the level is kept for the no-compression shortcut in Comprimir.
    explicit tCompresor(int nivel) : m_nivel(nivel) { m_listo = deflateInit(&m_z, nivel) == Z_OK; }
    ~tCompresor()
    {
        if (m_listo)
            deflateEnd(&m_z);
    }
    tCompresor(const tCompresor &) = delete;
    tCompresor &operator=(const tCompresor &) = delete;

    // Length of the finished stream in salida (an area of one block); 0 when the stream does
    // not fit there; -1 on any other zlib result.
    int Comprimir(const char *entrada, int longitud, char *salida)
    {
        // The reset before each block makes every block a complete stream of its own, which is
        // what tDescompresor expects.
        if (!m_listo || deflateReset(&m_z) != Z_OK)
            return -1;
        // Without compression the stream holds the input plus the zlib header, a block header
        // and the checksum (11 bytes): when that cannot fit, there is nothing to try.
        if (m_nivel == Z_NO_COMPRESSION && longitud + 11 > Tamanio_Bloque_Backup)
            return 0;
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada));
        m_z.avail_in = uInt(longitud);
        m_z.next_out = reinterpret_cast<Bytef *>(salida);
        m_z.avail_out = Tamanio_Bloque_Backup;
        // One call with Z_FINISH into an area of exactly one block.
        const int r = deflate(&m_z, Z_FINISH);
        if (r == Z_STREAM_END)
            return Tamanio_Bloque_Backup - int(m_z.avail_out);
        // With Z_FINISH, these two results mean the output area ran out, so the caller stores the
        // chunk raw.
        return (r == Z_OK || r == Z_BUF_ERROR) ? 0 : -1;
    }

private:
    const int m_nivel;
    z_stream m_z{};
    bool m_listo = false;
};

class tDescompresor
{
public:
    tDescompresor() { m_listo = inflateInit(&m_z) == Z_OK; }
    ~tDescompresor()
    {
        if (m_listo)
            inflateEnd(&m_z);
    }
    tDescompresor(const tDescompresor &) = delete;
    tDescompresor &operator=(const tDescompresor &) = delete;

    // Bytes of the one complete stream in entrada, inflated into salida (an area of one
    // block); -1 when the stream is damaged, cut or inflates beyond the area.
    int Descomprimir(const char *entrada, int longitud, char *salida)
    {
        if (!m_listo || inflateReset(&m_z) != Z_OK)
            return -1;
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada));
        m_z.avail_in = uInt(longitud);
        m_z.next_out = reinterpret_cast<Bytef *>(salida);
        m_z.avail_out = Tamanio_Bloque_Backup;
        // The stream must end within this one call, so a stream that would inflate past one block
        // is refused.
        if (inflate(&m_z, Z_FINISH) != Z_STREAM_END)
            return -1;
        return Tamanio_Bloque_Backup - int(m_z.avail_out);
    }

private:
    z_stream m_z{};
    bool m_listo = false;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Free helpers

QString Mensaje_Error_Backup(qint32 codigo)
{
    // Codes not listed give an empty text.
    switch (codigo) {
    case beLeerFichero: return QStringLiteral("Cannot read file");
    case beSobrescribir: return QStringLiteral("Overwriting file failed");
    case beLeerArchivo: return QStringLiteral("Cannot read archive");
    case beEscribirArchivo: return QStringLiteral("Cannot write to archive");
    case beTipoArchivo: return QStringLiteral("Invalid archive type");
    case beCompresion: return QStringLiteral("Compression error");
    case beFicheroTemporal: return QStringLiteral("Cannot create temporary file to save the file IDs");
    default: return QString();
    }
}

// Packs the local time in DOS layout: year minus 1980 in bits 25 and up, month in bits 21 to 24,
// day in bits 16 to 20, hour in bits 11 to 15, minute in bits 5 to 10, and seconds halved in the
// low 5 bits.
quint32 Fecha_Hora_Dos(const QDateTime &fecha)
{
    const QDateTime local = fecha.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!local.isValid() || d.year() < 1980)
        return (1u << 21) | (1u << 16); // 1980-01-01 00:00:00
    // Years after 2107 overflow the 7-bit year field, so they are clamped to its last second,
    // 23:59:58 on 31 December.
    if (d.year() > 2107)
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    // Seconds are halved, so stamps have a resolution of 2 seconds. Example: 10:30:45 gives low 16
    // bits (10<<11)|(30<<5)|22 = 21462.
    return (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16)
           | (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
}

QDateTime Fecha_Hora_De_Dos(quint32 valor)
{
    // A month or day of 0, or an hour above 23, makes the value invalid and gives a null
    // QDateTime, which tRestaurado::Cerrar then skips.
    const QDate d(int(valor >> 25) + 1980, int((valor >> 21) & 15), int((valor >> 16) & 31));
    const QTime t(int((valor >> 11) & 31), int((valor >> 5) & 63), int(valor & 31) * 2);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

QString Nombre_Volumen(const QString &archivo, int volumen)
{
    // Volume 1 is the archive's own name; later volumes replace its suffix with the number padded
    // to three digits, so volume 12 gets "012".
    if (volumen <= 1)
        return archivo;
    return Cambiar_Extension(archivo, QString::number(volumen).rightJustified(3, QLatin1Char('0')));
}

// ---------------------------------------------------------------------------------------------
// Writer: the volumes of an archive being made

struct TBackupFile::tFicheroLista
{
    QString ruta;      // where the file is read from
    QByteArray nombre; // the entry's name
};

class TBackupFile::tEscritor
{
public:
    // Both buffers are one block long: m_entrada holds a chunk read from the file, and m_salida
    // holds its compressed stream.
    tEscritor(TBackupFile &componente, const QString &archivo)
        : m_c(componente), m_archivo(archivo), m_compresor(componente.Nivel_Zlib()),
          m_entrada(Tamanio_Bloque_Backup, Qt::Uninitialized), m_salida(Tamanio_Bloque_Backup, Qt::Uninitialized)
    {
    }

    bool Abrir_Volumen()
    {
        // m_numero starts at 1, so the first volume is the archive's own name; m_posicion restarts
        // so Volumen_Lleno measures only this volume.
        m_volumen.setFileName(Nombre_Volumen(m_archivo, m_numero));
        m_posicion = 0;
        if (m_volumen.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return true;
        m_c.Fijar_Error(beEscribirArchivo);
        return false;
    }

    bool Cerrar()
    {
        // Closing with no open volume succeeds, so a second call after a failure is harmless.
        if (!m_volumen.isOpen())
            return true;
        const bool volcado = Volcar_A_Disco(m_volumen);
        m_volumen.close();
        if (volcado && m_volumen.error() == QFileDevice::NoError)
            return true;
        m_c.Fijar_Error(beEscribirArchivo);
        return false;
    }

    bool Escribir_Cabecera(const QByteArray &titulo, qint64 total, qint32 cuenta)
    {
        // The reader takes the total as a 32-bit value, so larger totals are clamped, and
        // Porcentaje then caps the progress at 100.
        const qint64 maximo = std::numeric_limits<qint32>::max();
        return Escribir_Texto(titulo) && Escribir_Entero(qint32(qMin(total, maximo)))
               && Escribir_Entero(cuenta);
    }

    // One entry: name, date and the data of the file at ruta.
    bool Escribir_Entrada(const QString &ruta, const QByteArray &nombre, const QString &nombreProgreso)
    {
        QFile origen(ruta);
        // The source is opened before anything is written, so an unreadable file fails before any
        // byte of its entry.
        if (!origen.open(QIODevice::ReadOnly)) {
            m_c.Fijar_Error(beLeerFichero);
            return false;
        }
        // The packed date goes through a signed 32-bit value; the reader converts it back to
        // unsigned.
        const quint32 fecha = Fecha_Hora_Dos(QFileInfo(ruta).lastModified());
        return Escribir_Texto(nombre) && Escribir_Entero(qint32(fecha)) && Escribir_Datos(origen, nombreProgreso);
    }

    // A zero length in the place of a name is the empty name that ends Restaurar_Entradas.
    bool Escribir_Fin() { return Escribir_Entero(0); }

private:
    bool Escribir(const char *datos, qint64 longitud)
    {
        // A short write counts as a failure; m_posicion grows only by bytes actually written to
        // this volume.
        if (m_volumen.write(datos, longitud) == longitud) {
            m_posicion += longitud;
            return true;
        }
        m_c.Fijar_Error(beEscribirArchivo);
        return false;
    }

    bool Escribir_Entero(qint32 valor)
    {
        const qint32 le = qToLittleEndian(valor);
        return Escribir(reinterpret_cast<const char *>(&le), sizeof le);
    }

    bool Escribir_Texto(const QByteArray &texto)
    {
        // A text is a little-endian 32-bit length followed by its bytes, with no terminator.
        return Escribir_Entero(qint32(texto.size())) && Escribir(texto.constData(), texto.size());
    }

    // The data section, cut into as many volumes as it needs.  A cancel or a failure leaves the
    // section without its end mark, so that the archive can never pass for a complete one.
    bool Escribir_Datos(QFile &origen, const QString &nombreProgreso)
    {
        bool inicioVolumen = false;
        for (;;) {
            // Each pass writes the file's part in one volume: the signature, the blocks, and a
            // zero length that closes that part.
            if (!Escribir(FirmaBloques.constData(), FirmaBloques.size())
                || !Escribir_Bloques_Volumen(origen, nombreProgreso, inicioVolumen) || !Escribir_Entero(0))
                return false;
            // If the file is at its end, the entry is complete; otherwise the volume filled up.
            if (origen.atEnd())
                return true;
            if (!Cambiar_Volumen())
                return false;
            // The next part starts a new volume, so it must write at least one block.
            inicioVolumen = true;
        }
    }

    // Blocks until the file ends or the volume is full; a volume that starts with a cut data
    // section always takes at least one block, so that every volume moves the file on.
    bool Escribir_Bloques_Volumen(QFile &origen, const QString &nombreProgreso, bool inicioVolumen)
    {
        bool primero = true;
        while (!origen.atEnd()) {
            if (!m_c.Continuar())
                return false;
            // A full volume stops the part, except for the first block of a part that opens a
            // volume, which is always written so a tiny maximum size cannot loop forever.
            if (Volumen_Lleno() && !(inicioVolumen && primero))
                return true;
            // Reads up to one block; the last chunk of a file may be shorter.
            const qint64 leidos = origen.read(m_entrada.data(), Tamanio_Bloque_Backup);
            if (leidos <= 0) {
                if (leidos < 0)
                    m_c.Fijar_Error(beLeerFichero);
                return leidos == 0;
            }
            if (!Escribir_Bloque(m_entrada.constData(), int(leidos)))
                return false;
            primero = false;
            // Pending events are handled after each block; a cancel from the progress handler
            // takes effect at the next Continuar.
            Procesar_Mensajes_Pendientes();
            m_c.m_bytesHechos += leidos;
            m_c.Notificar_Progreso(nombreProgreso, Porcentaje(m_c.m_bytesHechos, m_c.m_tamanioTotal));
        }
        // This final check makes a cancel made during the last progress report fail the part.
        return m_c.Continuar();
    }

    bool Volumen_Lleno() const
    {
        // A maximum of 0 means there is no volume limit; otherwise the volume is full once its
        // position reaches the maximum less MargenVolumen.
        return m_c.m_tamanioMaximo != 0 && m_posicion >= qint64(m_c.m_tamanioMaximo) - MargenVolumen;
    }

    // A zlib stream when it fits in a block, otherwise the chunk as it is.
    bool Escribir_Bloque(const char *trozo, int longitud)
    {
        const int comprimido = m_compresor.Comprimir(trozo, longitud, m_salida.data());
        if (comprimido < 0) {
            m_c.Fijar_Error(beCompresion);
            return false;
        }
        // If the compressed stream does not fit in a block, Comprimir returns 0 and the chunk is
        // stored as it is.
        const char *datos = comprimido > 0 ? m_salida.constData() : trozo;
        const int cuantos = comprimido > 0 ? comprimido : longitud;
        QByteArray cifrado;
        if (!m_c.m_clave.isEmpty()) {
            cifrado = Encripta_Buffer(datos, cuantos, m_c.m_clave);
            // The cipher must keep the length, because the stored length prefix describes the
            // stored bytes.
            if (cifrado.size() != cuantos) {
                m_c.Fijar_Error(beEscribirArchivo);
                return false;
            }
            datos = cifrado.constData();
        }
        // The sign of the length tells the reader the block's form: positive is a zlib stream,
        // negative is raw. A raw chunk of 300 bytes is stored with length -300.
        return Escribir_Entero(comprimido > 0 ? cuantos : -cuantos) && Escribir(datos, cuantos);
    }

    // Ends this volume with the marker of the next one, asks for it and starts it.
    bool Cambiar_Volumen()
    {
        ++m_numero;
        // The marker carries the new volume's number, which the reader turns into the suffix of
        // the next file.
        const QByteArray marca = MarcaVolumen + QByteArray::number(m_numero).rightJustified(3, '0');
        // Order: the marker goes in the old volume, that volume is written to disk and closed,
        // then the disk is asked for, and only then is the next file created.
        return Escribir_Texto(marca) && Cerrar() && m_c.Pedir_Disco(m_numero) && Abrir_Volumen();
    }

    TBackupFile &m_c;
    const QString m_archivo;
    QFile m_volumen;
    int m_numero = 1;
    qint64 m_posicion = 0;
    tCompresor m_compresor;
    QByteArray m_entrada;
    QByteArray m_salida;
};

// ---------------------------------------------------------------------------------------------
// Reader: the volumes of an archive being read

// Where the bytes of a data section go: a device (none: read past them), with progress for
// restored files and a size limit for texts kept in memory.
struct TBackupFile::tDestino
{
    // A null device makes the reader skip the data without deciphering it.
    QIODevice *dispositivo = nullptr;
    QString nombreProgreso;
    bool progreso = false;
    // A negative limit means no limit; only the in-memory file list uses one.
    qint64 limite = -1;
};

class TBackupFile::tLector
{
public:
    // errorLectura: the code of a read that falls short (a cut archive).
    tLector(TBackupFile &componente, const QString &archivo, qint32 errorLectura)
        : m_c(componente), m_archivo(archivo), m_errorLectura(errorLectura),
          m_bloque(Lzrw1kh_Max_Bloque, Qt::Uninitialized), m_salida(Tamanio_Bloque_Backup, Qt::Uninitialized)
    {
    }

    // Opens the archive's own name, that is, volume 1.
    bool Abrir()
    {
        m_volumen.setFileName(m_archivo);
        if (m_volumen.open(QIODevice::ReadOnly))
            return true;
        m_c.Fijar_Error(beLeerArchivo);
        return false;
    }

    bool Leer_Cabecera(QByteArray &titulo)
    {
        qint32 total = 0;
        qint32 cuenta = 0;
        if (!Leer_Texto(titulo) || !Leer_Entero(total) || !Leer_Entero(cuenta))
            return false;
        // The stored total and count feed the progress and the file count of this operation.
        m_c.m_tamanioTotal = total;
        m_c.m_ficherosArchivo = cuenta;
        return true;
    }

    bool Leer_Entero(qint32 &valor)
    {
        qint32 le = 0;
        if (!Leer(reinterpret_cast<char *>(&le), sizeof le))
            return false;
        valor = qFromLittleEndian(le);
        return true;
    }

    // An entry's name; empty at the end of the archive.
    bool Leer_Texto(QByteArray &texto)
    {
        qint32 longitud = 0;
        if (!Leer_Entero(longitud))
            return false;
        // A negative length or one above MaxNombre is rejected before any memory is reserved.
        if (longitud < 0 || longitud > MaxNombre)
            return Fallar(m_errorLectura);
        texto.resize(longitud);
        return Leer(texto.data(), longitud);
    }

    bool Leer_Seccion(const tDestino &destino)
    {
        char firma[4];
        if (!Leer(firma, sizeof firma))
            return false;
        const QByteArray leida(firma, sizeof firma);
        // The signature decides the format of each section on its own, so within one archive a
        // section can be in either format.
        if (leida == FirmaBloques)
            return Leer_Bloques(destino);
        if (leida == FirmaLegada)
            return Leer_Seccion_Legada(destino);
        return Fallar(beTipoArchivo);
    }

    // Closes this volume and opens the one a marker names, asking for it until it is there.
    bool Siguiente_Volumen(const QByteArray &marca)
    {
        const QByteArray digitos = marca.mid(MarcaVolumen.size());
        const int numero = digitos.toInt();
        // Only digits are allowed, and the number must lie between 2 and 0xFFFF, since OnNeedDisk
        // takes the number as a 16-bit value.
        if (!Solo_Digitos(digitos) || numero < 2 || numero > 0xFFFF)
            return Fallar(beTipoArchivo);
        m_volumen.close();
        // Same naming rule as Nombre_Volumen, using the digits exactly as they are stored.
        m_volumen.setFileName(Cambiar_Extension(m_archivo, QString::fromLatin1(digitos)));
        // The disk is asked for at least once, even when the file is already there, and again
        // while it is missing; a cancel returns false.
        do {
            if (!m_c.Pedir_Disco(numero))
                return false;
        } while (!m_volumen.exists());
        return Abrir_Volumen();
    }

private:
    bool Abrir_Volumen()
    {
        if (m_volumen.open(QIODevice::ReadOnly))
            return true;
        return Fallar(beLeerArchivo);
    }

    bool Fallar(qint32 codigo)
    {
        m_c.Fijar_Error(codigo);
        return false;
    }

    bool Leer(char *datos, qint64 longitud)
    {
        // A read that falls short fails with the code given to the constructor.
        return m_volumen.read(datos, longitud) == longitud || Fallar(m_errorLectura);
    }

    bool Saltar(qint64 longitud)
    {
        const qint64 destino = m_volumen.pos() + longitud;
        // A skip past the end of the volume fails instead of seeking beyond it.
        return (destino <= m_volumen.size() && m_volumen.seek(destino)) || Fallar(m_errorLectura);
    }

    bool Leer_Bloques(const tDestino &destino)
    {
        for (;;) {
            qint32 longitud = 0;
            if (!Leer_Entero(longitud))
                return false;
            // A zero length ends the section, or this volume's part of it.
            if (longitud == 0)
                return true;
            // A block is at most one block long in either form.
            if (longitud < -Tamanio_Bloque_Backup || longitud > Tamanio_Bloque_Backup)
                return Fallar(beTipoArchivo);
            if (!Leer_Bloque(destino, longitud) || !Despues_Del_Bloque())
                return false;
        }
    }

    bool Leer_Bloque(const tDestino &destino, qint32 longitud)
    {
        const int cuantos = qAbs(longitud);
        if (!destino.dispositivo)
            return Saltar(cuantos);
        if (!Leer(m_bloque.data(), cuantos))
            return false;
        const char *datos = m_bloque.constData();
        QByteArray descifrado;
        if (!m_c.m_clave.isEmpty()) {
            descifrado = Desencripta_Buffer(datos, cuantos, m_c.m_clave);
            if (descifrado.size() != cuantos)
                return Fallar(beLeerArchivo);
            datos = descifrado.constData();
        }
        // A negative length means the bytes, once deciphered, are the file data itself.
        if (longitud < 0)
            return Entregar(destino, datos, cuantos);
        // A positive length means the bytes must inflate as one complete stream into at most one
        // block.
        const int inflados = m_descompresor.Descomprimir(datos, cuantos, m_salida.data());
        return inflados >= 0 ? Entregar(destino, m_salida.constData(), inflados) : Fallar(beCompresion);
    }

    // "ECS": a count of the bytes that follow, then LZRW1-KH blocks until it is used up.
    bool Leer_Seccion_Legada(const tDestino &destino)
    {
        qint32 restante = 0;
        if (!Leer_Entero(restante))
            return false;
        while (restante > 0) {
            qint32 longitud = 0;
            if (!Leer_Entero(longitud))
                return false;
            if (longitud < 0 || longitud > Lzrw1kh_Max_Bloque)
                return Fallar(beTipoArchivo);
            if (!Leer_Bloque_Legado(destino, longitud) || !Despues_Del_Bloque())
                return false;
            // The count includes each block's 4-byte length. Example: 1000 remaining, a block of
            // 496 bytes, leaves 500.
            restante -= longitud + 4;
        }
        return true;
    }

    bool Leer_Bloque_Legado(const tDestino &destino, qint32 longitud)
    {
        // With no device, the block is skipped without being decompressed.
        if (!destino.dispositivo)
            return Saltar(longitud);
        QByteArray datos;
        if (!Leer(m_bloque.data(), longitud))
            return false;
        if (!Descomprimir_Lzrw1kh(m_bloque.constData(), longitud, datos))
            return Fallar(beCompresion);
        return Entregar(destino, datos.constData(), int(datos.size()));
    }

    bool Entregar(const tDestino &destino, const char *datos, int longitud)
    {
        // size() is what the buffer holds so far, so the check stops a write that would push it
        // past the limit.
        if (destino.limite >= 0 && destino.dispositivo->size() + longitud > destino.limite)
            return Fallar(beTipoArchivo);
        // A failed write to the restored file is reported as beLeerFichero.
        if (destino.dispositivo->write(datos, longitud) != longitud)
            return Fallar(beLeerFichero);
        if (destino.progreso) {
            m_c.m_bytesHechos += longitud;
            m_c.Notificar_Progreso(destino.nombreProgreso, Porcentaje(m_c.m_bytesHechos, m_c.m_tamanioTotal));
        }
        return true;
    }

    bool Despues_Del_Bloque()
    {
        Procesar_Mensajes_Pendientes();
        return m_c.Continuar();
    }

    TBackupFile &m_c;
    const QString m_archivo;
    const qint32 m_errorLectura;
    QFile m_volumen;
    QByteArray m_bloque;
    QByteArray m_salida;
    tDescompresor m_descompresor;
};

// ---------------------------------------------------------------------------------------------
// The component

// A restored file waiting for its end: its data may go on in the next volume.  It replaces
// its target only when closed; dropped unclosed, it leaves the target as it was.  While none
// is open, data sections are read past.
struct TBackupFile::tRestaurado
{
    // The QSaveFile writes to a temporary file, and commit puts that file in place of the target.
    std::unique_ptr<QSaveFile> fichero;
    quint32 fecha = 0;
    tDestino destino;

    bool Abierto() const { return bool(fichero); }

    bool Abrir(const QString &ruta, quint32 fechaDos)
    {
        // Progress for this file is reported under its target path.
        fichero = std::make_unique<QSaveFile>(ruta);
        if (!fichero->open(QIODevice::WriteOnly)) {
            fichero.reset();
            return false;
        }
        fecha = fechaDos;
        destino.dispositivo = fichero.get();
        destino.nombreProgreso = ruta;
        destino.progreso = true;
        return true;
    }

    // Puts the stored date on the file and puts it in place of the target.
    bool Cerrar()
    {
        if (!fichero)
            return true;
        const QDateTime fechaHora = Fecha_Hora_De_Dos(fecha);
        bool ok = fichero->flush();
        // An invalid stored date leaves the file's time as the write left it.
        if (ok && fechaHora.isValid())
            fichero->setFileTime(fechaHora, QFileDevice::FileModificationTime);
        // Commit is attempted only after a successful flush; the reset then drops the file, and
        // the cleared destination makes later sections get skipped.
        ok = ok && fichero->commit();
        fichero.reset();
        destino = tDestino();
        return ok;
    }
};

void TBackupFile::SetBackupMode(TBackupMode modo)
{
    m_modoBackup = modo;
    // Incremental mode always clears the archive attribute of the files it takes; the other modes
    // leave m_quitarAtributo as it was.
    if (modo == bmIncremental)
        m_quitarAtributo = true;
}

int TBackupFile::Nivel_Zlib() const
{
    // clMax and any other value map to the best compression.
    switch (m_nivel) {
    case clFastest: return Z_BEST_SPEED;
    case clNone: return Z_NO_COMPRESSION;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: break;
    }
    return Z_BEST_COMPRESSION;
}

bool TBackupFile::Empezar_Operacion()
{
    // A call made while another operation of the same component runs is refused and reports
    // nothing.
    if (m_ocupado)
        return false;
    m_ocupado = true;
    m_continuar = true;
    m_error = beNinguno;
    m_ficherosArchivo = 0;
    m_ficherosProcesados = 0;
    m_tamanioTotal = 0;
    m_bytesHechos = 0;
    return true;
}

void TBackupFile::Terminar_Operacion()
{
    m_ocupado = false;
    // Only the first error is reported: through OnError when set, in place of the message box.
    if (m_error == beNinguno)
        return;
    if (OnError)
        OnError(*this, m_error, Mensaje_Error_Backup(m_error));
    else
        Avisar(QString(), Mensaje_Error_Backup(m_error), TipoAviso::Error);
}

void TBackupFile::Fijar_Error(qint32 codigo)
{
    // Later codes do not overwrite the first one; they only stop the operation.
    if (m_error == beNinguno)
        m_error = codigo;
    m_continuar = false;
}

void TBackupFile::Notificar_Progreso(const QString &fichero, TPercentage porcentaje)
{
    if (!OnProgress)
        return;
    bool continuar = true;
    // The handler cancels the operation by setting its last argument to false.
    OnProgress(*this, fichero, porcentaje, continuar);
    if (!continuar)
        m_continuar = false;
}

bool TBackupFile::Pedir_Disco(int volumen)
{
    bool continuar = true;
    if (OnNeedDisk)
        OnNeedDisk(*this, quint16(volumen), continuar);
    else
        continuar = Confirmar(QString(),
                              QStringLiteral("Please insert disk %1 and click OK to continue.").arg(volumen),
                              false, BotonesAviso::AceptarCancelar, TipoAviso::Informacion);
    if (!continuar)
        m_continuar = false;
    // Returns Continuar rather than the answer, so an earlier error or cancel also stops the
    // volume change.
    return Continuar();
}

// --- backup ---

namespace {

// Adds the files of one folder that match the mask, then, when asked, those of every
// subfolder (links to folders are not followed, so that no folder is visited twice).
void Anadir_Carpeta(const QString &carpeta, const QString &mascara, bool subcarpetas,
                    const std::function<void(const QFileInfo &)> &anadir)
{
    QStringList encontrados;
    // The folder's own files come first, then each subfolder in turn, recursively.
    Listar_Ficheros(Unir_Ruta(carpeta, mascara), encontrados, true, false);
    for (const QString &ruta : encontrados)
        anadir(QFileInfo(ruta));
    if (!subcarpetas)
        return;
    QStringList todas;
    Listar_Ficheros(Unir_Ruta(carpeta, QStringLiteral("*")), todas, true, true);
    for (const QString &ruta : todas) {
        const QFileInfo fi(ruta);
        if (fi.isDir() && !fi.isSymLink())
            Anadir_Carpeta(ruta, mascara, true, anadir);
    }
}

} // namespace

QList<TBackupFile::tFicheroLista> TBackupFile::Listar_Ficheros_Backup(const QStringList &patrones,
                                                                      const QString &archivo) const
{
    QList<tFicheroLista> lista;
    QSet<QString> vistos;
    // The archive being written is left out by canonical path; before it exists its canonical path
    // is empty and nothing is excluded.
    const QString propio = QFileInfo(archivo).canonicalFilePath(); // empty while it does not exist
    const auto anadir = [&](const QFileInfo &fi) {
        const QString ruta = fi.absoluteFilePath();
        // A file is skipped when it is not a regular file, when it was already taken by an earlier
        // pattern, when it is the archive itself, or, in incremental mode, when it lacks the
        // archive attribute.
        if (!fi.isFile() || vistos.contains(ruta) || (!propio.isEmpty() && fi.canonicalFilePath() == propio)
            || (m_modoBackup == bmIncremental && !Tiene_Atributo_Archivo(ruta)))
            return;
        vistos.insert(ruta);
        lista.append({ruta, Nombre_Guardado(ruta)});
    };
    for (const QString &patron : patrones) {
        QString p = QDir::fromNativeSeparators(patron.trimmed());
        const bool subcarpetas = p.endsWith(QLatin1String(" /s"), Qt::CaseInsensitive);
        if (subcarpetas)
            p = p.left(p.size() - 3).trimmed();
        if (p.isEmpty())
            continue;
        const QFileInfo fi(p);
        Anadir_Carpeta(fi.absolutePath(), fi.fileName(), subcarpetas, anadir);
    }
    return lista;
}

namespace {

// The file list text: one CR LF line per file with its stored path, date and size.
QByteArray Texto_Lista(const QList<QPair<QByteArray, QFileInfo>> &ficheros)
{
    QByteArray texto;
    // Example line: the stored name, a tab, the packed date as a signed number, "=", the size in
    // bytes, then CR LF.
    for (const auto &[nombre, fi] : ficheros)
        texto += nombre + '\t' + QByteArray::number(qint32(Fecha_Hora_Dos(fi.lastModified()))) + '='
                 + QByteArray::number(fi.size()) + "\r\n";
    return texto;
}

} // namespace

bool TBackupFile::Backup(const QStringList &patrones, const QString &archivo)
{
    if (!Empezar_Operacion())
        return false;
    const QList<tFicheroLista> ficheros = Listar_Ficheros_Backup(patrones, archivo);
    // The count excludes the file list entry, and Escribir_Cabecera writes it to the header.
    m_ficherosArchivo = qint32(ficheros.size());
    QTemporaryFile lista(QDir::tempPath() + QStringLiteral("/vandolin-lista-XXXXXX"));
    if (Preparar_Totales(ficheros, lista)) {
        tEscritor escritor(*this, archivo);
        if (escritor.Abrir_Volumen()
            && escritor.Escribir_Cabecera(Bytes_De_Texto(m_titulo), m_tamanioTotal, m_ficherosArchivo)) {
            Notificar_Progreso(QString(), 0);
            // An empty list path means no list entry is written.
            if (Escribir_Ficheros(escritor, ficheros, m_guardarLista ? lista.fileName() : QString()))
                escritor.Escribir_Fin();
        }
        // The volume is closed on every path, after both failure and success.
        escritor.Cerrar();
    }
    // A list that was never opened has no file to remove.
    if (m_guardarLista)
        lista.remove();
    Notificar_Progreso(QString(), 100);
    Terminar_Operacion();
    // Only true when no error was recorded and nothing cancelled the operation.
    return m_error == beNinguno && m_continuar;
}

// The total size of the files and, when a file list is kept, its text written to the
// temporary file (its length counts in the total).
bool TBackupFile::Preparar_Totales(const QList<tFicheroLista> &ficheros, QTemporaryFile &lista)
{
    QList<QPair<QByteArray, QFileInfo>> datos;
    for (const tFicheroLista &f : ficheros) {
        const QFileInfo fi(f.ruta);
        // A file that no longer exists adds nothing to the total but stays on the list.
        if (fi.exists())
            m_tamanioTotal += fi.size();
        datos.append({f.nombre, fi});
    }
    if (!m_guardarLista)
        return true;
    const QByteArray texto = Texto_Lista(datos);
    // The flush makes the text readable by name when Escribir_Entrada opens the temporary file.
    if (lista.open() && lista.write(texto) == texto.size() && lista.flush()) {
        m_tamanioTotal += texto.size();
        return true;
    }
    Fijar_Error(beFicheroTemporal);
    return false;
}

bool TBackupFile::Escribir_Ficheros(tEscritor &escritor, const QList<tFicheroLista> &ficheros,
                                    const QString &ficheroLista)
{
    // The list goes first, because Leer_Lista_Ficheros reads it only as the first entry.
    if (!ficheroLista.isEmpty()
        && !escritor.Escribir_Entrada(ficheroLista, NombreLista, QString::fromLatin1(NombreLista)))
        return false;
    for (const tFicheroLista &f : ficheros) {
        if (!Continuar())
            return false;
        if (!QFileInfo::exists(f.ruta))
            continue; // gone since the list was made
        if (!escritor.Escribir_Entrada(f.ruta, f.nombre, f.ruta))
            return false;
        ++m_ficherosProcesados;
        // The attribute is cleared only after the file's whole entry has been written.
        if (m_quitarAtributo)
            Quitar_Atributo_Archivo(f.ruta);
    }
    return Continuar();
}

// --- restore ---

bool TBackupFile::Restore(const QString &archivo, const QString &carpeta)
{
    // A missing archive returns false without any report.
    if (!QFileInfo::exists(archivo) || !Empezar_Operacion())
        return false;
    tLector lector(*this, archivo, beLeerArchivo);
    QByteArray titulo;
    if (lector.Abrir() && lector.Leer_Cabecera(titulo)) {
        Notificar_Progreso(QString(), 0);
        // The folder gets a trailing separator, and an empty folder makes the stored full paths
        // apply.
        Restaurar_Entradas(lector, Carpeta_Con_Separador(carpeta));
    }
    Notificar_Progreso(QString(), 100);
    Terminar_Operacion();
    return m_error == beNinguno && m_continuar;
}

bool TBackupFile::Restaurar_Entradas(tLector &lector, const QString &carpeta)
{
    // The pending file stays open across volume markers, because its data may continue in the next
    // volume.
    tRestaurado pendiente;
    while (Continuar()) {
        QByteArray nombre;
        if (!lector.Leer_Texto(nombre))
            return false;
        if (Es_Marca_Volumen(nombre)) {
            // The next volume starts with the rest of the last entry's data.
            if (!lector.Siguiente_Volumen(nombre) || !lector.Leer_Seccion(pendiente.destino))
                return false;
            continue;
        }
        // A new entry or the end of the archive first commits the previous file; a failed commit
        // stops the restore.
        if (!Cerrar_Restaurado(pendiente))
            return false;
        if (nombre.isEmpty())
            return true;
        qint32 fecha = 0;
        if (!lector.Leer_Entero(fecha))
            return false;
        // The list entry never opens a file, so its section is skipped.
        if (nombre != NombreLista && !Preparar_Restaurado(nombre, quint32(fecha), carpeta, pendiente))
            return false;
        if (!lector.Leer_Seccion(pendiente.destino))
            return false;
    }
    // Reached only when Continuar turned false through a cancel or an error.
    return false;
}

bool TBackupFile::Cerrar_Restaurado(tRestaurado &restaurado)
{
    const bool abierto = restaurado.Abierto();
    if (!restaurado.Cerrar()) {
        Fijar_Error(beLeerFichero);
        return false;
    }
    // Only entries that were actually opened are counted as restored.
    m_ficherosProcesados += abierto ? 1 : 0;
    return true;
}

// Decides about one file entry and, when it is to be restored, opens its target.
bool TBackupFile::Preparar_Restaurado(const QByteArray &nombre, quint32 fecha, const QString &carpeta,
                                      tRestaurado &pendiente)
{
    QString ruta = Ruta_Destino(Nombre_De_Bytes(nombre), carpeta);
    if (ruta.isEmpty()) {
        Fijar_Error(beTipoArchivo); // no usable file name
        return false;
    }
    bool restaurar = Decidir_Restaurar(ruta, fecha);
    // OnRestoreFile gets the target path by reference and may change both the path and the
    // decision.
    if (OnRestoreFile)
        OnRestoreFile(*this, ruta, qint32(fecha), restaurar);
    // When the folder cannot be created, the entry is skipped like an unrestored one, with no
    // error.
    if (!restaurar || !QDir().mkpath(QFileInfo(ruta).absolutePath()))
        return true; // read past its data
    if (pendiente.Abrir(ruta, fecha))
        return true;
    Fijar_Error(beLeerFichero);
    return false;
}

QString TBackupFile::Ruta_Destino(const QString &guardado, const QString &carpeta) const
{
    const tPartesRuta partes = Partes_Ruta(guardado);
    // An empty folder restores to the stored path itself, root included, with each level matched
    // for case.
    if (carpeta.isEmpty())
        return partes.nombres.isEmpty() ? QString() : Resolver_Mayusculas(partes.raiz, partes.nombres);
    // A stored path that has no names or ends in ".." gives no target, which Preparar_Restaurado
    // reports as beTipoArchivo.
    if (partes.nombres.isEmpty() || partes.nombres.last() == QLatin1String(".."))
        return QString();
    // Without full paths, or when the stored path contains "..", only the file name is used, so
    // nothing lands outside the folder. "c:\datos\bdppal.dat" restored into "/tmp/x/" gives
    // "/tmp/x/bdppal.dat".
    if (!m_rutaCompleta || partes.subeNivel)
        return Resolver_Mayusculas(carpeta, {partes.nombres.last()});
    return Resolver_Mayusculas(carpeta, partes.nombres);
}

bool TBackupFile::Decidir_Restaurar(const QString &destino, quint32 fecha) const
{
    const QFileInfo fi(destino);
    const bool existe = fi.exists();
    // The existing file counts as older when its packed stamp is lower than the stored one, at a
    // resolution of 2 seconds.
    const bool masViejo = existe && Fecha_Hora_Dos(fi.lastModified()) < fecha;
    // Each mode decides from whether the target exists and from the stored date: all, only
    // missing, missing or older, only existing, or only existing and older.
    switch (m_modoRestaurar) {
    case rmAll: return true;
    case rmNoOverwrite: return !existe;
    case rmNewer: return !existe || masViejo;
    case rmExisting: return existe;
    case rmExistingNewer: return masViejo;
    }
    return false;
}

// --- title ---

bool TBackupFile::GetArchiveTitle(const QString &archivo, QStringList *listaFicheros, QString &titulo)
{
    titulo.clear();
    if (listaFicheros)
        listaFicheros->clear();
    if (!Empezar_Operacion())
        return false;
    // beTipoArchivo as the short-read code makes a cut or unrelated file count as the wrong
    // archive type.
    tLector lector(*this, archivo, beTipoArchivo);
    QByteArray bytes;
    if (lector.Abrir() && lector.Leer_Cabecera(bytes)) {
        titulo = Texto_De_Bytes(bytes);
        // The file list is read only when the caller asks for it.
        if (listaFicheros)
            Leer_Lista_Ficheros(lector, *listaFicheros);
    }
    Terminar_Operacion();
    // Only a recorded error makes this fail; a cancel alone does not.
    return m_error == beNinguno;
}

void TBackupFile::Leer_Lista_Ficheros(tLector &lector, QStringList &lineas)
{
    QByteArray nombre;
    qint32 fecha = 0;
    // The list must be the first entry; an archive without one returns an empty list and records
    // no error.
    if (!lector.Leer_Texto(nombre) || nombre != NombreLista || !lector.Leer_Entero(fecha))
        return;
    QBuffer texto;
    texto.open(QIODevice::WriteOnly);
    tDestino destino;
    destino.dispositivo = &texto;
    destino.limite = MaxTextoLista;
    if (!lector.Leer_Seccion(destino))
        return;
    // Lines split on LF, with a trailing CR removed, and empty lines are dropped.
    for (const QByteArray &linea : texto.data().split('\n')) {
        const QByteArray limpia = linea.endsWith('\r') ? linea.chopped(1) : linea;
        if (!limpia.isEmpty())
            lineas << Nombre_De_Bytes(limpia);
    }
}

} // namespace vandolin

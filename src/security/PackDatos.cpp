/*
 * Packs the program's data files into one encrypted container when the program closes, and
 * restores them when it starts. The container holds a header, a file count and one record per
 * file: an encrypted name, a size, then LZW chunks, each preceded by its length, ended by a zero
 * length. Packing runs EmpaquetarDatos, Escribir_Contenedor, volcar_contenedor,
 * Comprobar_Contenedor and then Borrar_Ficheros_Datos. Unpacking runs Desempaquetar_Datos,
 * pedir_password_tablas and then restaurar, which decodes into a staging folder, moves the files
 * in, lets the caller check them and only then deletes the container. Layout faults are thrown as
 * tContenedorDanado, separate from input and output errors, so the user is told which kind stopped
 * the restore.
 */
#include "security/PackDatos.h"

#include "security/Lzw.h"
#include "security/Seguridad.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <nettle/memops.h>
#include <nettle/pbkdf2.h>

#include <algorithm>
#include <limits>

namespace vandolin {

namespace {

constexpr int MinPasswordTablas = 2;
constexpr int MaxPasswordTablas = 16;
constexpr int MaxNombreFichero = 255;
// How many times the program password is asked for before giving up with PasswordIncorrecta.
constexpr int IntentosPassword = 2;

const char *const ContextoError = "Error encriptando datos";

// --- The container as a stream of little-endian counts and bytes -------------------------------

class tSalidaContenedor
{
public:
    explicit tSalidaContenedor(QIODevice &dispositivo) : m_dispositivo(dispositivo) {}
    // Counts are always written as four little-endian bytes, whatever the host byte order, which
    // is how tEntradaContenedor::entero reads them back.
    void entero(qint32 valor)
    {
        char b[4];
        qToLittleEndian(valor, b);
        bytes(b, 4);
    }
    void bytes(const char *datos, qint64 cuenta)
    {
        // A short or failed write throws, so a partial container never reaches commit. m_total
        // counts every byte handed over, and Comprobar_Contenedor later compares it with the file
        // size.
        if (cuenta > 0 && m_dispositivo.write(datos, cuenta) != cuenta)
            throw ErrorEntradaSalida(m_dispositivo.errorString(), 0);
        m_total += cuenta;
    }
    void bytes(const QByteArray &datos) { bytes(datos.constData(), datos.size()); }
    qint64 total() const { return m_total; }

private:
    QIODevice &m_dispositivo;
    qint64 m_total = 0;
};

// A container that cannot be read as the layout says, with the reason in the user's words.
struct tContenedorDanado
{
    // The text shown inside "The encrypted data file can not be read (...)". The struct is not a
    // std::exception, so restaurar can tell a damaged container apart from a failed write.
    QString motivo;
};

class tEntradaContenedor
{
public:
    explicit tEntradaContenedor(QIODevice &dispositivo) : m_dispositivo(dispositivo) {}
    qint32 entero(const QString &que)
    {
        char b[4];
        exactos(b, 4, que);
        return qFromLittleEndian<qint32>(b);
    }
    void exactos(char *destino, qint64 cuenta, const QString &que)
    {
        // Fewer bytes than requested means the container is cut short. `que` names the part that
        // was due, as in "it ends before a file size".
        if (m_dispositivo.read(destino, cuenta) != cuenta)
            throw tContenedorDanado{QStringLiteral("it ends before %1").arg(que)};
    }
    bool al_final() const { return m_dispositivo.atEnd(); }

private:
    QIODevice &m_dispositivo;
};

// The input area of one chunk and the area of its code.
struct tAreasPack
{
    // One chunk's worth of input, reused for every chunk of every file. On reading,
    // Descomprimir_Lzw resizes it to the decoded length.
    QByteArray datos = QByteArray(TamTrozoPack, Qt::Uninitialized);
    QByteArray codigo;
    // Reserving the largest code size up front lets Comprimir_Lzw and leer_codigo_trozo resize
    // within the same allocation.
    tAreasPack() { codigo.reserve(TamAreaSalidaPack); }
};

// Shows the progress window for the life of the object.
class tProgresoAbierto
{
public:
    // The window is closed when the object goes out of scope, whether on success or when an
    // exception unwinds. Packing asks for a pause at that point and unpacking does not.
    tProgresoAbierto(tProgresoPackDatos *progreso, const QString &titulo, const QString &texto,
                     bool pausaAlCerrar)
        : m_progreso(progreso), m_pausa(pausaAlCerrar)
    {
        if (m_progreso)
            m_progreso->Mostrar(titulo, texto);
    }
    ~tProgresoAbierto()
    {
        if (m_progreso)
            m_progreso->Cerrar(m_pausa);
    }
    tProgresoAbierto(const tProgresoAbierto &) = delete;
    tProgresoAbierto &operator=(const tProgresoAbierto &) = delete;
    void maximo(int valor) { if (m_progreso) m_progreso->Poner_Maximo(valor); }
    void avanzar() { if (m_progreso) m_progreso->Avanzar(); }
    void completar() { if (m_progreso) m_progreso->Completar(); }

private:
    tProgresoPackDatos *m_progreso;
    bool m_pausa;
};

// --- Header ------------------------------------------------------------------------------------

QByteArray comprobacion_password(const QByteArray &password, const QByteArray &sal)
{
    // The check is the salt followed by PBKDF2-HMAC-SHA256 of the password over that salt, with
    // IteracionesPack rounds. Its length is therefore TamSalPack + TamDerivadaPack, the only
    // length cabecera_legible accepts.
    QByteArray derivada(TamDerivadaPack, Qt::Uninitialized);
    pbkdf2_hmac_sha256(std::size_t(password.size()),
                       reinterpret_cast<const std::uint8_t *>(password.constData()), IteracionesPack,
                       std::size_t(sal.size()), reinterpret_cast<const std::uint8_t *>(sal.constData()),
                       std::size_t(derivada.size()), reinterpret_cast<std::uint8_t *>(derivada.data()));
    return sal + derivada;
}

QByteArray sal_aleatoria()
{
    QByteArray sal(TamSalPack, Qt::Uninitialized);
    // Each byte comes from the system random source, so two containers made with the same password
    // carry different checks.
    for (char &c : sal)
        c = char(QRandomGenerator::system()->bounded(256));
    return sal;
}

bool password_utilizable(const QString &passwordTablas)
{
    // The length counts the bytes Bytes_De_Texto produces, not characters, and must be between 2
    // and 16.
    const qsizetype n = Bytes_De_Texto(passwordTablas).size();
    return n >= MinPasswordTablas && n <= MaxPasswordTablas;
}

// --- Writing -----------------------------------------------------------------------------------

// Reads up to the area's size, stopping only at the end of the file.
qint64 leer_trozo(QFile &fichero, QByteArray &area)
{
    qint64 total = 0;
    // QFile::read may return fewer bytes than requested, so the loop keeps reading. This means
    // every chunk except a file's last one holds a full TamTrozoPack bytes, which restaurar_trozos
    // relies on when it expects the smaller of TamTrozoPack and the remaining size.
    while (total < area.size()) {
        const qint64 leidos = fichero.read(area.data() + total, area.size() - total);
        if (leidos < 0)
            throw ErrorEntradaSalida(QStringLiteral("%1: %2").arg(fichero.fileName(), fichero.errorString()), 0);
        // Zero bytes read means end of file. A short total becomes the last chunk, and a zero
        // total ends the caller's loop.
        if (leidos == 0)
            break;
        total += leidos;
    }
    return total;
}

void escribir_trozo(tSalidaContenedor &salida, tAreasPack &areas, qint64 cuenta,
                    const QString &passwordTablas)
{
    // The code's length is written first so the reader knows how many bytes to take.
    Comprimir_Lzw(areas.datos.constData(), cuenta, areas.codigo);
    const qsizetype longitud = areas.codigo.size();
    salida.entero(qint32(longitud));
    // Only a code longer than BytesCifradosTrozoPack has its first BytesCifradosTrozoPack bytes
    // replaced by Encripta_Buffer's output, with the rest appended unchanged. A shorter or equal
    // code is written as it is. leer_codigo_trozo makes the same test on the stored length, so
    // Encripta_Buffer has to keep the length of its input.
    if (longitud <= BytesCifradosTrozoPack) {
        salida.bytes(areas.codigo);
        return;
    }
    salida.bytes(Encripta_Buffer(areas.codigo.constData(), BytesCifradosTrozoPack, passwordTablas));
    salida.bytes(areas.codigo.constData() + BytesCifradosTrozoPack, longitud - BytesCifradosTrozoPack);
}

QByteArray nombre_cifrado(const QString &nombre, const QString &passwordTablas)
{
    const QByteArray bytes = Bytes_De_Texto(nombre);
    // A name that does not come back unchanged from bytes to text could not be restored under the
    // same name, so packing stops with an error.
    if (Texto_De_Bytes(bytes) != nombre)
        throw ErrorPrograma(QStringLiteral("The name of the file %1 can not be kept in the encrypted data file").arg(nombre));
    return Encripta_Buffer(bytes, passwordTablas);
}

void escribir_registro(tSalidaContenedor &salida, const QFileInfo &info, const QString &passwordTablas,
                       tAreasPack &areas)
{
    QFile fichero(info.filePath());
    if (!fichero.open(QIODevice::ReadOnly))
        throw ErrorEntradaSalida(QStringLiteral("%1: %2").arg(info.fileName(), fichero.errorString()), 0);
    const qint64 tamano = fichero.size();
    // Sizes are stored as signed 32-bit counts, so a file above 2147483647 bytes is refused before
    // any part of its record is written.
    if (tamano > std::numeric_limits<qint32>::max())
        throw ErrorPrograma(QStringLiteral("The file %1 is too large for the encrypted data file").arg(info.fileName()));
    const QByteArray nombre = nombre_cifrado(info.fileName(), passwordTablas);
    salida.entero(qint32(nombre.size()));
    salida.bytes(nombre);
    salida.entero(qint32(tamano));
    // An empty file gets no chunks and no zero end mark. restaurar_trozos returns early in the
    // same way when it reads size 0.
    if (tamano == 0)
        return;
    qint64 total = 0;
    // The loop ends when leer_trozo returns 0. A file that grew after its size was taken keeps
    // being read, and the total check below catches it.
    while (const qint64 leidos = leer_trozo(fichero, areas.datos)) {
        total += leidos;
        escribir_trozo(salida, areas, leidos, passwordTablas);
    }
    // A zero length ends the record's chunk list. It cannot be mistaken for a chunk, because every
    // LZW code holds at least its opening and closing codes and so has at least one byte.
    salida.entero(0);
    // A file that changed under us would not come back as it was: the container is not good.
    if (total != tamano)
        throw ErrorPrograma(QStringLiteral("The file %1 changed while it was being encrypted").arg(info.fileName()));
}

// Writes the whole container and makes it durable; returns the bytes written.
qint64 volcar_contenedor(const QString &fichero, const QString &carpeta, const QString &passwordTablas,
                         tProgresoAbierto &progreso, QStringList &nombres)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. If an exception
    // leaves this function first, the temporary file is discarded.
    QSaveFile contenedor(fichero);
    if (!contenedor.open(QIODevice::WriteOnly))
        throw ErrorEntradaSalida(QStringLiteral("%1: %2").arg(fichero, contenedor.errorString()), 0);
    tSalidaContenedor salida(contenedor);
    // This order is exactly what restaurar_contenedor reads: header, file count, then one record
    // per file in Ficheros_Datos order.
    salida.bytes(Cabecera_Contenedor(passwordTablas));
    const QFileInfoList ficheros = Ficheros_Datos(carpeta);
    salida.entero(qint32(ficheros.size()));
    progreso.maximo(int(ficheros.size()));
    tAreasPack areas;
    for (const QFileInfo &info : ficheros) {
        progreso.avanzar();
        escribir_registro(salida, info, passwordTablas, areas);
        // A file is named here only once its record has been fully written, and the list reaches
        // the caller only after commit and the check both succeed.
        nombres.append(info.fileName());
    }
    progreso.completar();
    if (!contenedor.commit())
        throw ErrorEntradaSalida(QStringLiteral("%1: %2").arg(fichero, contenedor.errorString()), 0);
    return salida.total();
}

void cerrar_sesiones(const std::function<void()> &cerrar)
{
    // An empty callback is allowed. Failures while closing sessions are logged and never stop the
    // packing.
    if (!cerrar)
        return;
    try {
        cerrar();
    } catch (const std::exception &e) {
        Anotar_Error(ErrorPrograma(QStringLiteral("Error Empaqueta_Datos al cerrar sesiones\r")
                                   + QString::fromUtf8(e.what())));
    } catch (...) {
        Anotar_Error(ErrorPrograma(QStringLiteral("Error Empaqueta_Datos al cerrar sesiones\rUnknown error")));
    }
}

bool preguntar_reintento()
{
    return Confirmar(QStringLiteral("Error"),
                     QStringLiteral("An error has been found while encrypting program data.\r\r"
                                    "Do you want to run the encryption process again?"),
                     true, BotonesAviso::SiNo, TipoAviso::Confirmacion);
}

// --- Reading -----------------------------------------------------------------------------------

bool nombre_restaurable(const QString &nombre)
{
    // Besides the data-file naming rule, control characters, slashes, backslashes and colons are
    // refused, so the decrypted name is only ever used as a single name inside the staging folder.
    if (!Es_Nombre_Fichero_Datos(nombre))
        return false;
    return std::none_of(nombre.begin(), nombre.end(), [](QChar c) {
        return c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
    });
}

void leer_codigo_trozo(tEntradaContenedor &entrada, tAreasPack &areas, const QString &passwordTablas)
{
    const qint32 longitud = entrada.entero(QStringLiteral("a chunk"));
    // A length of zero or less, or one larger than the output area, cannot come from
    // escribir_trozo, so it is reported as damage before anything is allocated.
    if (longitud <= 0 || longitud > TamAreaSalidaPack)
        throw tContenedorDanado{QStringLiteral("a chunk has a wrong length")};
    areas.codigo.resize(longitud);
    entrada.exactos(areas.codigo.data(), longitud, QStringLiteral("a chunk"));
    // Mirrors escribir_trozo: the first BytesCifradosTrozoPack bytes are decrypted in place only
    // when the stored code is longer than that.
    if (longitud > BytesCifradosTrozoPack) {
        const QByteArray claro = Desencripta_Buffer(areas.codigo.constData(), BytesCifradosTrozoPack, passwordTablas);
        std::copy(claro.begin(), claro.end(), areas.codigo.begin());
    }
}

void restaurar_trozos(tEntradaContenedor &entrada, QIODevice &destino, qint64 tamano,
                      const QString &passwordTablas, tAreasPack &areas)
{
    if (tamano == 0)
        return; // an empty file has neither chunks nor end mark
    for (qint64 pendiente = tamano; pendiente > 0;) {
        leer_codigo_trozo(entrada, areas, passwordTablas);
        // Example: a file of 2 × TamTrozoPack + 10 bytes expects two full chunks and then one of
        // 10. The decoded size must match exactly, and maxSalida stops decoding as soon as a chunk
        // would grow past it.
        const qint64 esperado = std::min<qint64>(TamTrozoPack, pendiente);
        if (!Descomprimir_Lzw(areas.codigo, areas.datos, esperado) || areas.datos.size() != esperado)
            throw tContenedorDanado{QStringLiteral("a chunk of data is damaged")};
        if (destino.write(areas.datos) != esperado)
            throw ErrorEntradaSalida(destino.errorString(), 0);
        pendiente -= esperado;
    }
    // The writer's zero mark must follow the last chunk. Any other value means the record holds
    // more chunks than its size allows.
    if (entrada.entero(QStringLiteral("the end of a file")) != 0)
        throw tContenedorDanado{QStringLiteral("a file has more data than its size")};
}

// Restores one record into the staging folder; returns the file's name.
QString restaurar_fichero(tEntradaContenedor &entrada, const QString &passwordTablas, const QDir &destino,
                          const QStringList &restaurados, tAreasPack &areas)
{
    const qint32 longitudNombre = entrada.entero(QStringLiteral("a file name"));
    // The lower bound of 3 matches the data-file rule of more than two characters, and anything
    // above 255 is treated as damage.
    if (longitudNombre < 3 || longitudNombre > MaxNombreFichero)
        throw tContenedorDanado{QStringLiteral("a file name has a wrong length")};
    QByteArray cifrado(longitudNombre, Qt::Uninitialized);
    entrada.exactos(cifrado.data(), longitudNombre, QStringLiteral("a file name"));
    const QString nombre = Texto_De_Bytes(Desencripta_Buffer(cifrado, passwordTablas));
    // A name already restored, in any letter case, is refused, so one record cannot overwrite
    // another on a case-insensitive file system.
    if (!nombre_restaurable(nombre) || restaurados.contains(nombre, Qt::CaseInsensitive))
        throw tContenedorDanado{QStringLiteral("a file name is not valid")};
    const qint32 tamano = entrada.entero(QStringLiteral("a file size"));
    if (tamano < 0)
        throw tContenedorDanado{QStringLiteral("a file size is not valid")};
    // The file is committed only after all its chunks have decoded, so a damaged record leaves no
    // half-written file under its name.
    QSaveFile fichero(destino.filePath(nombre));
    if (!fichero.open(QIODevice::WriteOnly))
        throw ErrorEntradaSalida(QStringLiteral("%1: %2").arg(nombre, fichero.errorString()), 0);
    restaurar_trozos(entrada, fichero, tamano, passwordTablas, areas);
    if (!fichero.commit())
        throw ErrorEntradaSalida(QStringLiteral("%1: %2").arg(nombre, fichero.errorString()), 0);
    return nombre;
}

// Restores every record of the container into `destino`; returns the names.
QStringList restaurar_contenedor(const QString &contenedor, const QString &passwordTablas,
                                 const QString &destino, tProgresoAbierto &progreso)
{
    QFile fichero(contenedor);
    if (!fichero.open(QIODevice::ReadOnly))
        throw ErrorEntradaSalida(QStringLiteral("%1: %2").arg(contenedor, fichero.errorString()), 0);
    tEntradaContenedor entrada(fichero);
    QByteArray cabecera(TamCabeceraPack, Qt::Uninitialized);
    entrada.exactos(cabecera.data(), TamCabeceraPack, QStringLiteral("its header"));
    // The header was already checked by Cabecera_Admite_Password before this runs, so here it is
    // only read past.
    const qint32 cuenta = entrada.entero(QStringLiteral("the file count"));
    if (cuenta < 0)
        throw tContenedorDanado{QStringLiteral("the file count is not valid")};
    progreso.maximo(cuenta);
    tAreasPack areas;
    QStringList nombres;
    const QDir carpeta(destino);
    for (qint32 i = 0; i < cuenta; ++i) {
        progreso.avanzar();
        nombres.append(restaurar_fichero(entrada, passwordTablas, carpeta, nombres, areas));
    }
    // Bytes left over after the counted records are treated as damage, so the container must match
    // its file count exactly.
    if (!entrada.al_final())
        throw tContenedorDanado{QStringLiteral("there is data after the last file")};
    progreso.completar();
    return nombres;
}

QByteArray leer_cabecera(const QString &contenedor)
{
    QFile fichero(contenedor);
    if (!fichero.open(QIODevice::ReadOnly))
        return QByteArray();
    // A file that cannot be opened, or one shorter than TamCabeceraPack, gives a short array, and
    // cabecera_legible rejects it.
    return fichero.read(TamCabeceraPack);
}

bool cabecera_legible(const QByteArray &cabecera)
{
    if (cabecera.size() != TamCabeceraPack)
        return false;
    const int o = quint8(cabecera[PosOffsetPack]);
    const int n = quint8(cabecera[PosLongitudPack]);
    // o is the offset byte and n the stored check length. The check must start at least two bytes
    // after PosOffsetPack and end inside the header. Example: with o = 40 it occupies n bytes
    // starting at PosOffsetPack + 40.
    return o >= 2 && n == TamSalPack + TamDerivadaPack && o + PosOffsetPack + n <= TamCabeceraPack;
}

// Asks for the program password until the container accepts it; its table password, or
// nothing with the reason in `resultado`.
std::optional<QString> pedir_password_tablas(const tOpcionesDesempaquetar &opciones,
                                             const QByteArray &cabecera, tResultadoDesempaquetar &resultado)
{
    for (int intento = 0; intento < IntentosPassword; ++intento) {
        // A missing callback is treated like the user cancelling the prompt: it ends at once with
        // Cancelado, without using the remaining attempt.
        const std::optional<QString> password = opciones.pedirPassword ? opciones.pedirPassword() : std::nullopt;
        if (!password) {
            resultado = tResultadoDesempaquetar::Cancelado;
            return std::nullopt;
        }
        // The typed password is turned into the table password by Encripta with Clave_Programa,
        // and the header check was made from that table password.
        const QString tablas = Encripta(*password, Clave_Programa());
        if (password_utilizable(tablas) && Cabecera_Admite_Password(cabecera, tablas))
            return tablas;
        // After the first rejection the password is asked for again. A second rejection ends with
        // PasswordIncorrecta.
        Avisar(QString(), QStringLiteral("The password is not valid"), TipoAviso::Advertencia);
    }
    resultado = tResultadoDesempaquetar::PasswordIncorrecta;
    return std::nullopt;
}

void quitar_ficheros_datos(const QString &carpeta)
{
    for (const QFileInfo &info : Ficheros_Datos(carpeta))
        QFile::remove(info.filePath());
}

// Moves the restored files into the data folder; on failure none stays there.
bool mover_ficheros(const QString &origen, const QString &carpeta, const QStringList &nombres, QString &motivo)
{
    const QDir desde(origen);
    const QDir hasta(carpeta);
    for (const QString &nombre : nombres) {
        QFile fichero(desde.filePath(nombre));
        // QFile::rename does not replace an existing target, so any name clash stops the move.
        if (!fichero.rename(hasta.filePath(nombre))) {
            motivo = QStringLiteral("%1: %2").arg(nombre, fichero.errorString());
            // Datos_Empaquetados required the folder to have no data files beforehand, so removing
            // every data file there takes away exactly what this loop moved.
            quitar_ficheros_datos(carpeta);
            return false;
        }
    }
    return true;
}

bool ficheros_abren(const tOpcionesDesempaquetar &opciones, const QString &passwordTablas)
{
    if (!opciones.comprobarFicheros)
        return true;
    try {
        // Any exception from the caller's check counts as files that do not open. A std::exception
        // is logged, and any other exception is ignored.
        return opciones.comprobarFicheros(opciones.carpeta, passwordTablas);
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("Opening the data restored from the encrypted data file"));
    } catch (...) {
    }
    return false;
}

// Restores, moves, checks and removes the container; the outcome, with its reason in `motivo`.
tResultadoDesempaquetar restaurar(const tOpcionesDesempaquetar &opciones, const QString &passwordTablas,
                                  QString &motivo)
{
    CursorEspera cursor;
    const QString contenedor = Fichero_Contenedor(opciones.carpeta);
    // The staging folder sits inside the data folder with a random suffix. QTemporaryDir deletes
    // it, along with anything still in it, when this function returns, including half-restored
    // files after damage.
    QTemporaryDir preparacion(QDir(opciones.carpeta).filePath(QStringLiteral(".desempaquetado-XXXXXX")));
    if (!preparacion.isValid()) {
        motivo = preparacion.errorString();
        return tResultadoDesempaquetar::ErrorEscritura;
    }
    QStringList nombres;
    try {
        tProgresoAbierto progreso(opciones.progreso, QStringLiteral("Opening %1").arg(Titulo_Producto()),
                                  QStringLiteral("Decrypting data..."), false);
        nombres = restaurar_contenedor(contenedor, passwordTablas, preparacion.path(), progreso);
    } catch (const tContenedorDanado &d) {
        motivo = d.motivo;
        return tResultadoDesempaquetar::Danado;
    } catch (const std::exception &e) {
        motivo = QString::fromUtf8(e.what());
        return tResultadoDesempaquetar::ErrorEscritura;
    }
    // Files are moved in only after the whole container has decoded, so a damaged container never
    // leaves data files in the folder.
    if (!mover_ficheros(preparacion.path(), opciones.carpeta, nombres, motivo))
        return tResultadoDesempaquetar::ErrorEscritura;
    // Files the caller cannot open are removed again while the container is kept, so a later start
    // can try again.
    if (!ficheros_abren(opciones, passwordTablas)) {
        quitar_ficheros_datos(opciones.carpeta);
        return tResultadoDesempaquetar::NoAbren;
    }
    QFile fichero(contenedor);
    // Failing to delete the container is only logged. Data files now exist in the folder, so
    // Datos_Empaquetados will not treat it as packed again.
    if (!fichero.remove())
        Anotar_Error(ErrorEntradaSalida(fichero.errorString(), int(fichero.error())),
                     QStringLiteral("Deleting the encrypted data file after restoring its data"));
    return tResultadoDesempaquetar::Restaurados;
}

void avisar_resultado(tResultadoDesempaquetar resultado, const QString &motivo)
{
    const QString titulo = QStringLiteral("Encrypted data");
    const QString guardado = QStringLiteral("\r\rThe encrypted data file has been kept as it was.");
    switch (resultado) {
    case tResultadoDesempaquetar::Cancelado:
        Avisar(titulo, QStringLiteral("The encrypted data has not been restored, so %1 can not open it now.")
                               .arg(Titulo_Producto()) + guardado, TipoAviso::Informacion);
        break;
    case tResultadoDesempaquetar::PasswordIncorrecta:
        Avisar(titulo, QStringLiteral("The password is not valid, so the encrypted data has not been restored.")
                           + guardado, TipoAviso::Advertencia);
        break;
    case tResultadoDesempaquetar::Danado:
        Avisar(titulo, QStringLiteral("The encrypted data file can not be read (%1).").arg(motivo) + guardado,
               TipoAviso::Error);
        break;
    case tResultadoDesempaquetar::ErrorEscritura:
        Avisar(titulo, QStringLiteral("The data files could not be restored from the encrypted data file (%1).")
                           .arg(motivo) + guardado, TipoAviso::Error);
        break;
    case tResultadoDesempaquetar::NoAbren:
        Avisar(titulo, QStringLiteral("The data files restored from the encrypted data file can not be opened, "
                                      "so they have been removed again.") + guardado, TipoAviso::Error);
        break;
    case tResultadoDesempaquetar::NoEmpaquetados:
    // No packed data and a successful restore both end without a message.
    case tResultadoDesempaquetar::Restaurados:
        break;
    }
}

} // namespace

// --- Shared rules --------------------------------------------------------------------------------

QString Fichero_Contenedor(const QString &carpeta)
{
    return QDir(carpeta).filePath(Nombre_Fichero_Pak());
}

bool Es_Nombre_Fichero_Datos(const QString &nombre)
{
    // The "BD" prefix is matched in any case and the name needs at least three characters. The
    // container's own name is excluded. Example: "bdclientes" counts, while "BD" alone does not.
    return nombre.size() > 2 && nombre.startsWith(QLatin1String("BD"), Qt::CaseInsensitive)
           && nombre.compare(Nombre_Fichero_Pak(), Qt::CaseInsensitive) != 0;
}

QFileInfoList Ficheros_Datos(const QString &carpeta)
{
    QFileInfoList ficheros;
    if (carpeta.isEmpty())
        return ficheros;
    const QFileInfoList todos =
        QDir(carpeta).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : todos) {
        if (Es_Nombre_Fichero_Datos(info.fileName()))
            ficheros.append(info);
    }
    return ficheros;
}

bool Datos_Empaquetados(const QString &carpeta)
{
    // A folder holding both the container and data files counts as not packed, so
    // Desempaquetar_Datos leaves it alone.
    return !carpeta.isEmpty() && QFileInfo(Fichero_Contenedor(carpeta)).isFile()
           && Ficheros_Datos(carpeta).isEmpty();
}

QByteArray Cabecera_Contenedor(const QString &passwordTablas)
{
    // The header body is TamCabeceraPack asterisks passed through Encripta_Buffer with
    // Clave_Secundaria. The size check confirms that the cipher kept the length.
    QByteArray cabecera = Encripta_Buffer(QByteArray(TamCabeceraPack, '*'), Clave_Secundaria());
    if (cabecera.size() != TamCabeceraPack)
        throw ErrorPrograma(QStringLiteral("The second key can not be used"));
    const QByteArray comprobacion = comprobacion_password(Bytes_De_Texto(passwordTablas), sal_aleatoria());
    // The check is placed at a random offset from 2 to 255 after PosOffsetPack. The offset and
    // length bytes tell the reader where to find it.
    const int o = int(QRandomGenerator::global()->bounded(2, 256));
    cabecera[PosOffsetPack] = char(o);
    cabecera[PosLongitudPack] = char(comprobacion.size());
    cabecera.replace(o + PosOffsetPack, comprobacion.size(), comprobacion);
    return cabecera;
}

bool Cabecera_Admite_Password(const QByteArray &cabecera, const QString &passwordTablas)
{
    if (!cabecera_legible(cabecera))
        return false;
    const int o = quint8(cabecera[PosOffsetPack]);
    const int n = quint8(cabecera[PosLongitudPack]);
    const QByteArray guardada = cabecera.mid(o + PosOffsetPack, n);
    // The stored salt is reused, so the same password gives the same bytes. memeql_sec compares
    // them without stopping at the first difference.
    const QByteArray calculada = comprobacion_password(Bytes_De_Texto(passwordTablas), guardada.left(TamSalPack));
    return memeql_sec(guardada.constData(), calculada.constData(), std::size_t(n)) != 0;
}

// --- Packing at close ----------------------------------------------------------------------------

bool EmpaquetarDatos(bool empaquetar, const tOpcionesEmpaquetar &opciones)
{
    // When there is nothing to pack, the call counts as a success.
    if (!empaquetar)
        return true;
    cerrar_sesiones(opciones.cerrarSesiones);
    if (!password_utilizable(opciones.passwordTablas)) {
        // No container can be made without a usable key; retrying would not help.
        Anotar_Error(ErrorPrograma(QStringLiteral("Error encriptando datos: the program password can not be "
                                                  "used; the data files have been left as they are")));
        return false;
    }
    QStringList empaquetados;
    // fallos counts failed attempts. The first failure retries at once and the second asks the
    // user; a yes retries once more silently before the next question. The loop ends only on
    // success or a no.
    for (int fallos = 0;;) {
        if (Escribir_Contenedor(opciones.carpeta, opciones.passwordTablas, opciones.progreso, &empaquetados)) {
            // Only files recorded in the container just written and checked are deleted. The
            // result is true even if a deletion fails.
            Borrar_Ficheros_Datos(opciones.carpeta, empaquetados);
            return true;
        }
        ++fallos;
        if (fallos % 2 == 0 && !preguntar_reintento())
            return false;
    }
}

bool Escribir_Contenedor(const QString &carpeta, const QString &passwordTablas,
                         tProgresoPackDatos *progreso, QStringList *empaquetados)
{
    CursorEspera cursor;
    tProgresoAbierto ventana(progreso, QStringLiteral("Closing %1").arg(Titulo_Producto()),
                             QStringLiteral("Encrypting data..."), true);
    const QString fichero = Fichero_Contenedor(carpeta);
    QStringList nombres;
    qint64 escritos = 0;
    try {
        escritos = volcar_contenedor(fichero, carpeta, passwordTablas, ventana, nombres);
    } catch (const std::exception &e) {
        Anotar_Error(e, QString::fromLatin1(ContextoError));
        // After any failure, whatever file sits at the container path is removed.
        QFile::remove(fichero);
        return false;
    }
    // The file is reopened from disk: its size must equal the bytes counted while writing, and its
    // header must accept the password.
    if (!Comprobar_Contenedor(fichero, escritos, passwordTablas)) {
        QFile::remove(fichero);
        return false;
    }
    // Names are handed back only on full success, so the caller never deletes data that is not in
    // a checked container.
    if (empaquetados)
        *empaquetados = nombres;
    return true;
}

bool Comprobar_Contenedor(const QString &fichero, qint64 bytesEscritos, const QString &passwordTablas)
{
    QFile contenedor(fichero);
    if (!contenedor.open(QIODevice::ReadOnly)) {
        Anotar_Error(ErrorEntradaSalida(contenedor.errorString(), int(contenedor.error())),
                     QString::fromLatin1(ContextoError));
        return false;
    }
    if (contenedor.size() != bytesEscritos) {
        Anotar_Error(ErrorPrograma(QStringLiteral("Error encriptando datos: BytesFich=%1, Bytes=%2")
                                       .arg(bytesEscritos)
                                       .arg(contenedor.size())));
        return false;
    }
    if (!Cabecera_Admite_Password(contenedor.read(TamCabeceraPack), passwordTablas)) {
        Anotar_Error(ErrorPrograma(QStringLiteral("Error encriptando datos: password")));
        return false;
    }
    return true;
}

bool Borrar_Ficheros_Datos(const QString &carpeta, const QStringList &nombres)
{
    // Deletion is refused unless the container exists as a file.
    if (!QFileInfo(Fichero_Contenedor(carpeta)).isFile()) {
        Avisar(QStringLiteral("Delete data"),
               QStringLiteral("Data files can not be deleted because encrypted data file does not exist"),
               TipoAviso::Advertencia);
        return false;
    }
    const QDir dir(carpeta);
    for (const QString &nombre : nombres) {
        QFile fichero(dir.filePath(nombre));
        // The first file that cannot be deleted stops the loop. Earlier files are already gone and
        // later ones stay.
        if (!fichero.remove()) {
            Anotar_Error(ErrorEntradaSalida(fichero.errorString(), int(fichero.error())),
                         QStringLiteral("Deleting data after encryption, file %1").arg(nombre));
            return false;
        }
    }
    return true;
}

// --- Unpacking at start --------------------------------------------------------------------------

tDesempaquetado Desempaquetar_Datos(const tOpcionesDesempaquetar &opciones)
{
    // When the folder is not packed, r is returned as constructed and no message is shown.
    tDesempaquetado r;
    if (!Datos_Empaquetados(opciones.carpeta))
        return r;
    const QByteArray cabecera = leer_cabecera(Fichero_Contenedor(opciones.carpeta));
    QString motivo;
    // A header that cannot hold a password check is reported as damaged without asking for a
    // password.
    if (!cabecera_legible(cabecera)) {
        r.resultado = tResultadoDesempaquetar::Danado;
        motivo = QStringLiteral("its header is damaged");
    } else if (const std::optional<QString> tablas = pedir_password_tablas(opciones, cabecera, r.resultado)) {
        r.resultado = restaurar(opciones, *tablas, motivo);
        // The table password is returned only after a successful restore, for use with the
        // restored files.
        if (r.resultado == tResultadoDesempaquetar::Restaurados)
            r.passwordTablas = *tablas;
    }
    avisar_resultado(r.resultado, motivo);
    return r;
}

} // namespace vandolin

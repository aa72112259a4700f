/*
 * Keeps each table in its own file "<name>.dat" inside one folder and runs SQL on them through a
 * single SQLCipher session that attaches a table's file when it is first needed. Passwords become
 * raw 32-byte keys through PBKDF2-HMAC-SHA256, cached per process, and a file is opened by trying
 * each key the connection holds, then no key, then asking `alPedirClave` for another. `ejecutar`
 * retries a statement after attaching every table named in a "no such table" error. `ejecutarUna`
 * runs exactly one statement, binds its values and converts its columns by their declared type.
 * The session registers its own `upper` and NOCASE on opening, so case folding also covers á é í ó
 * ú ñ; keys must be added before the encrypted tables they open are attached.
 */
#include "data/ConexionSqlCipher.h"

#include "data/Dialecto.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <nettle/pbkdf2.h>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1 // declares the key functions of SQLCipher
#endif
#include <sqlcipher/sqlite3.h>

#include <cstring>

namespace vandolin {

namespace {

// PBKDF2 rounds per password; any other count derives other keys, so files made with this count
// would no longer open.
constexpr int IteracionesClave = 100000;
// Given to sqlite3_busy_timeout; once it runs out, a locked file reports SQLITE_BUSY, which
// codigoPrograma turns into RegistroBloqueado.
constexpr int EsperaBloqueoMs = 1500; // 15 tries 100 ms apart
// Page cache of each table file, in KiB.  Every page read is decrypted, which costs far more
// than the engine's own work on it; a table that fits is decrypted once per session (a million
// diary entries take about 100 MiB).  Memory is taken only as pages are read.
constexpr int CachePorTablaKb = 65536;
// One fixed salt for every password, so the same password always yields the same key: that lets
// Clave_Bruta cache keys by password and lets one key open several files. The terminating zero is
// not part of the salt.
const char SalClaves[] = "Vandolin table files/1";

// ---------------------------------------------------------------------------------------------
// Upper case as the program's text helpers do it: ASCII letters and á é í ó ú ñ.  In UTF-8
// those six are 0xC3 followed by A1 A9 AD B3 BA B1, and their capitals are 0x20 below, so the
// mapping works byte by byte and keeps code point order.

inline unsigned char mayuscula(unsigned char b, unsigned char anterior)
{
    // Only ASCII lower-case letters move by 32; every other single byte passes unchanged.
    if (b >= 'a' && b <= 'z')
        return b - 32;
    // `anterior` is the previous byte of the text, so a byte is raised only as the second byte of
    // a 0xC3 pair, e.g. ñ (C3 B1) becomes C3 91, which is Ñ.
    if (anterior == 0xC3 && (b == 0xA1 || b == 0xA9 || b == 0xAD || b == 0xB3 || b == 0xBA || b == 0xB1))
        return b - 0x20;
    return b;
}

// Replaces the engine's `upper` for this connection; the result has exactly as many bytes as the
// input.
void funcionUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL in, NULL out, as the built-in function does.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *texto = sqlite3_value_text(argv[0]);
    // Read after sqlite3_value_text, so the count is that of the UTF-8 form just obtained.
    const int n = sqlite3_value_bytes(argv[0]);
    QByteArray r(n, Qt::Uninitialized);
    unsigned char anterior = 0;
    for (int i = 0; i < n; ++i) {
        r[i] = char(mayuscula(texto[i], anterior));
        // The original byte, not the converted one, decides the next byte, since 0xC3 itself never
        // changes.
        anterior = texto[i];
    }
    sqlite3_result_text(ctx, r.constData(), n, SQLITE_TRANSIENT);
}

// Registered as NOCASE, so it replaces the engine's own collation of that name. Bytes are folded
// with mayuscula and compared unsigned, e.g. "abc" against "ABD" stops at C < D and gives -1.
int colacionSinMayusculas(void *, int na, const void *a, int nb, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    unsigned char anteriorA = 0, anteriorB = 0;
    const int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = mayuscula(pa[i], anteriorA);
        const unsigned char cb = mayuscula(pb[i], anteriorB);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        anteriorA = pa[i];
        anteriorB = pb[i];
    }
    // With an equal common prefix the shorter text sorts first, so "ab" comes before "abc".
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// ---------------------------------------------------------------------------------------------
// Error codes

int codigoPrograma(int extendido)
{
    // Extended codes are checked first, because only they tell a duplicate key or a failed read
    // from other constraint and I/O errors.
    switch (extendido) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return CodigoErrorBd::ClaveDuplicada;
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
        return CodigoErrorBd::ErrorLectura;
    default:
        break;
    }
    // The low byte is the primary result code, so e.g. any SQLITE_BUSY variant still maps to
    // RegistroBloqueado.
    switch (extendido & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return CodigoErrorBd::RegistroBloqueado;
    case SQLITE_READONLY: return CodigoErrorBd::SinPermisoModificar;
    case SQLITE_IOERR:
    case SQLITE_FULL: return CodigoErrorBd::ErrorEscritura;
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN: return CodigoErrorBd::ErrorLectura;
    case SQLITE_NOTADB: return CodigoPropioBd::ClaveIncorrecta;
    // 0 means the error has no program code of its own.
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Values

void vincular(sqlite3_stmt *st, int i, const QVariant &v)
{
    // Both an invalid QVariant and a null one of any type bind as SQL NULL.
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    // Checked before typeId because tMoneda is a user type; it is stored as an integer count of
    // ten-thousandths, which valorColumna turns back into tMoneda.
    if (v.userType() == qMetaTypeId<tMoneda>()) {
        sqlite3_bind_int64(st, i, v.value<tMoneda>().Diezmilesimas());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, i, v.toLongLong()); return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    // Dates and times are stored as ISO-style text, so they sort and compare correctly as text.
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QTime: {
        const QByteArray t = v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    // Any other type is stored as its text form.
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Chooses the value by the storage class of this row's cell, not by the column's declared type.
QVariant valorNatural(sqlite3_stmt *st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(st, c);
        return QVariant(QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(st, c)));
    }
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                          sqlite3_column_bytes(st, c)));
    default: return QVariant();
    }
}

// Only columns whose declared type was recognised are converted; when Convertir_Valor fails the
// raw value is returned unchanged, and NULL stays NULL.
QVariant valorColumna(sqlite3_stmt *st, int c, const tColumnaBd &col)
{
    const QVariant natural = valorNatural(st, c);
    if (!col.tipoConocido || natural.isNull())
        return natural;
    if (col.tipo == tTipoCampo::Moneda && natural.typeId() == QMetaType::LongLong)
        return QVariant::fromValue(tMoneda::De_Diezmilesimas(natural.toLongLong()));
    QVariant r;
    return Convertir_Valor(natural, col.tipo, r) ? r : natural;
}

// Finalizes the statement on every exit, including the exceptions thrown by fallar; finalizing a
// null handle does nothing.
struct Sentencia
{
    sqlite3_stmt *st = nullptr;
    ~Sentencia() { sqlite3_finalize(st); }
};

// True when the text after the first statement holds only blanks and semicolons; a trailing
// comment counts as text, so it is refused.
bool soloEspacios(const char *p)
{
    for (; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            return false;
    return true;
}

// Returns the key in SQLCipher's raw form x'<64 hex digits>', so SQLCipher uses these bytes
// directly instead of deriving them again; the stack copy is wiped before returning.
QByteArray derivarClave(const QString &clave)
{
    const QByteArray texto = clave.toUtf8();
    uint8_t clave32[32];
    pbkdf2_hmac_sha256(size_t(texto.size()), reinterpret_cast<const uint8_t *>(texto.constData()),
                       IteracionesClave, sizeof(SalClaves) - 1,
                       reinterpret_cast<const uint8_t *>(SalClaves), sizeof(clave32), clave32);
    QByteArray r = "x'" + QByteArray(reinterpret_cast<const char *>(clave32), 32).toHex() + "'";
    std::memset(clave32, 0, sizeof(clave32));
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------

tConexionSqlCipher::tConexionSqlCipher(const QString &carpeta) : m_carpeta(carpeta)
{
    abrirSesion();
}

tConexionSqlCipher::~tConexionSqlCipher()
{
    cerrar();
}

// Matches every session file name made by nombreSesionNueva.
QString tConexionSqlCipher::Mascara_Ficheros_Sesion()
{
    return QStringLiteral("vandolin-*.lck");
}

namespace {
// Process id plus a per-process counter, so two connections, in one process or in several, never
// share a session file, e.g. "vandolin-4321-2.lck".
QString nombreSesionNueva()
{
    static QAtomicInt contador;
    return QStringLiteral("vandolin-%1-%2.lck")
        .arg(QCoreApplication::applicationPid())
        .arg(contador.fetchAndAddRelaxed(1) + 1);
}
} // namespace

void tConexionSqlCipher::abrirSesion()
{
    // The main database is a real (empty) file of the folder: SQLite makes a commit that spans
    // several attached files atomic only through a super-journal beside a named main file.
    // A folder that cannot be written falls back to an in-memory main database.
    m_ficheroSesion = QDir(m_carpeta).filePath(nombreSesionNueva());
    const int banderas = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (!QFileInfo(m_carpeta).isDir()
        || sqlite3_open_v2(QFile::encodeName(m_ficheroSesion).constData(), &m_bd, banderas, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed before the
        // in-memory attempt.
        sqlite3_close_v2(m_bd);
        m_bd = nullptr;
        m_ficheroSesion.clear();
        if (sqlite3_open_v2(":memory:", &m_bd, banderas, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(m_bd);
            m_bd = nullptr;
            throw tErrorBd(QStringLiteral("The database engine cannot be started"), 0);
        }
    }
    // Needed so codigoPrograma receives extended codes such as SQLITE_CONSTRAINT_UNIQUE.
    sqlite3_extended_result_codes(m_bd, 1);
    sqlite3_busy_timeout(m_bd, EsperaBloqueoMs);
    registrarFunciones();
    // Makes LIKE compare case exactly; matching without case has to go through upper or NOCASE.
    ejecutarUna(QStringLiteral("PRAGMA case_sensitive_like = ON"), {});
}

// Both are registered per connection, so every session opened by abrirSesion gets them; a failure
// throws.
void tConexionSqlCipher::registrarFunciones()
{
    const int texto = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(m_bd, "upper", 1, texto, nullptr, funcionUpper, nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_create_collation_v2(m_bd, "NOCASE", SQLITE_UTF8, nullptr, colacionSinMayusculas, nullptr) != SQLITE_OK)
        fallar(sqlite3_extended_errcode(m_bd), QStringLiteral("Registering the text functions"));
}

// Calling it again does nothing; close_v2 defers the real close while statements are still open.
// The attached-table map and the transaction state are reset, and the session file is deleted.
void tConexionSqlCipher::cerrar()
{
    if (!m_bd)
        return;
    sqlite3_close_v2(m_bd);
    m_bd = nullptr;
    m_adjuntas.clear();
    olvidarTransaccion();
    if (!m_ficheroSesion.isEmpty())
        QFile::remove(m_ficheroSesion);
}

tMotorBd tConexionSqlCipher::motor() const { return tMotorBd::SqlCipher; }

const tDialecto &tConexionSqlCipher::dialecto() const { return Dialecto_De(tMotorBd::SqlCipher); }

void tConexionSqlCipher::comprobarAbierta() const
{
    if (!m_bd)
        throw tErrorBd(QStringLiteral("The database connection is closed"), CodigoPropioBd::OperacionNoValida);
}

// Always throws; the detail comes from the connection when it is open, otherwise from the code
// alone.
void tConexionSqlCipher::fallar(int codigo, const QString &contexto) const
{
    const QString detalle = m_bd ? QString::fromUtf8(sqlite3_errmsg(m_bd)) : QString::fromUtf8(sqlite3_errstr(codigo));
    throw tErrorBd(contexto.isEmpty() ? detalle : contexto + QStringLiteral(": ") + detalle,
                   codigoPrograma(codigo), codigo);
}

// ---------------------------------------------------------------------------------------------
// Passwords and table files

QByteArray tConexionSqlCipher::Clave_Bruta(const QString &clave)
{
    // An empty password gives an empty key, which opens or creates files without encryption.
    if (clave.isEmpty())
        return QByteArray();
    // Both statics are shared by every connection of the process, hence the mutex; the cache is
    // keyed by the SHA-256 of the password, so the costly derivation runs once per password and
    // process.
    static QMutex cerrojo;
    static QHash<QByteArray, QByteArray> derivadas; // SHA-256 of the password -> raw key
    const QByteArray huella = QCryptographicHash::hash(clave.toUtf8(), QCryptographicHash::Sha256);
    QMutexLocker bloqueo(&cerrojo);
    auto it = derivadas.find(huella);
    if (it == derivadas.end())
        it = derivadas.insert(huella, derivarClave(clave));
    return *it;
}

// Keys are tried in the order they were added; a repeated password is stored once.
void tConexionSqlCipher::Agregar_Clave(const QString &clave)
{
    const QByteArray bruta = Clave_Bruta(clave);
    if (!m_claves.contains(bruta))
        m_claves.append(bruta);
}

void tConexionSqlCipher::Quitar_Claves()
{
    m_claves.clear();
}

// The key with which crearTabla makes new files; an empty password makes them without encryption.
void tConexionSqlCipher::Fijar_Clave_Nuevas_Tablas(const QString &clave)
{
    m_claveNuevas = Clave_Bruta(clave);
}

// The exact name wins; otherwise any file whose name matches ignoring case, e.g. "clientes" finds
// "Clientes.dat"; with neither, the exact path is returned even though it does not exist.
QString tConexionSqlCipher::Fichero_Tabla(const QString &tabla) const
{
    const QDir dir(m_carpeta);
    const QString exacto = tabla + QStringLiteral(".dat");
    if (dir.exists(exacto))
        return dir.filePath(exacto);
    const QStringList parecidos = dir.entryList({exacto}, QDir::Files); // name filters ignore case
    return dir.filePath(parecidos.isEmpty() ? exacto : parecidos.first());
}

// Map keys are lower-case table names and values the spelling used as schema name; a table not
// attached gives an empty string.
QString tConexionSqlCipher::esquemaDe(const QString &tabla) const
{
    return m_adjuntas.value(tabla.toLower());
}

bool tConexionSqlCipher::Tabla_Adjunta(const QString &tabla) const
{
    return m_adjuntas.contains(tabla.toLower());
}

// Returns false only when the key does not open the file; any other failure throws. Path, schema
// name and key all travel as bound values.
bool tConexionSqlCipher::adjuntarConClave(const QString &esquema, const QString &fichero,
                                          const QByteArray &clave)
{
    Sentencia s;
    if (sqlite3_prepare_v2(m_bd, "ATTACH DATABASE ?1 AS ?2 KEY ?3", -1, &s.st, nullptr) != SQLITE_OK)
        fallar(sqlite3_extended_errcode(m_bd), QStringLiteral("Opening the table %1").arg(esquema));
    const QByteArray ruta = fichero.toUtf8(), nombre = esquema.toUtf8();
    sqlite3_bind_text(s.st, 1, ruta.constData(), int(ruta.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s.st, 2, nombre.constData(), int(nombre.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s.st, 3, clave.constData(), int(clave.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.st);
    if (rc != SQLITE_DONE) {
        const int codigo = sqlite3_extended_errcode(m_bd);
        if ((codigo & 0xFF) == SQLITE_NOTADB)
            return false; // the key does not open the file
        fallar(codigo, QStringLiteral("Opening the table %1").arg(esquema));
    }
    // Some files only tell a wrong key when they are read.
    const QByteArray prueba = "SELECT count(*) FROM \"" + nombre + "\".sqlite_master";
    const int lectura = sqlite3_exec(m_bd, prueba.constData(), nullptr, nullptr, nullptr);
    if (lectura == SQLITE_OK)
        return true;
    const QByteArray separar = "DETACH DATABASE \"" + nombre + "\"";
    // Detached so the same schema name is free for the next key to be tried.
    sqlite3_exec(m_bd, separar.constData(), nullptr, nullptr, nullptr);
    if ((lectura & 0xFF) != SQLITE_NOTADB)
        fallar(lectura, QStringLiteral("Opening the table %1").arg(esquema));
    return false;
}

// Each file gets its own rollback journal and full syncs; the negative cache_size is read as KiB
// rather than pages. The schema name is put into the text, so it must already be a valid
// identifier.
void tConexionSqlCipher::prepararEsquema(const QString &esquema)
{
    ejecutarUna(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(esquema), {});
    ejecutarUna(QStringLiteral("PRAGMA %1.synchronous = FULL").arg(esquema), {});
    ejecutarUna(QStringLiteral("PRAGMA %1.cache_size = -%2").arg(esquema).arg(CachePorTablaKb), {});
}

void tConexionSqlCipher::Adjuntar_Tabla(const QString &tabla)
{
    comprobarAbierta();
    if (!Es_Identificador(tabla))
        throw tErrorBd(QStringLiteral("\"%1\" is not a valid table name").arg(tabla), 0);
    if (Tabla_Adjunta(tabla))
        return;
    const QString fichero = Fichero_Tabla(tabla);
    if (!QFileInfo(fichero).isFile())
        throw tErrorBd(QStringLiteral("The table \"%1\" does not exist").arg(tabla), 0);
    // Loops as long as alPedirClave returns true; a callback that adds a key with Agregar_Clave
    // gets it tried on the next round.
    for (;;) {
        // Copied afresh on each round, so keys added by the callback are included.
        QList<QByteArray> candidatas = m_claves;
        // The empty key goes last, so a file without encryption opens only after every key has
        // failed.
        candidatas.append(QByteArray()); // a file without encryption
        for (const QByteArray &clave : candidatas) {
            if (adjuntarConClave(tabla, fichero, clave)) {
                m_adjuntas.insert(tabla.toLower(), tabla);
                prepararEsquema(tabla);
                return;
            }
        }
        if (!alPedirClave || !alPedirClave(tabla))
            break;
    }
    throw tErrorBd(QStringLiteral("The password of the table \"%1\" is not valid, or its file is damaged").arg(tabla),
                   CodigoPropioBd::ClaveIncorrecta, SQLITE_NOTADB);
}

// With pedirClave false the callback is switched off and failing tables are skipped and left
// unattached; with true the first failure propagates. The callback is restored on both paths.
void tConexionSqlCipher::Adjuntar_Todas(bool pedirClave)
{
    const auto pedir = alPedirClave;
    if (!pedirClave)
        alPedirClave = nullptr;
    try {
        for (const QString &t : tablas()) {
            try {
                // Files whose names are not identifiers are skipped silently.
                if (Es_Identificador(t))
                    Adjuntar_Tabla(t);
            } catch (const tErrorBd &) {
                if (pedirClave)
                    throw;
            }
        }
    } catch (...) {
        alPedirClave = pedir;
        throw;
    }
    alPedirClave = pedir;
}

// A table that is not attached is left as it is.
void tConexionSqlCipher::Separar_Tabla(const QString &tabla)
{
    comprobarAbierta();
    const QString esquema = esquemaDe(tabla);
    if (esquema.isEmpty())
        return;
    ejecutarUna(QStringLiteral("DETACH DATABASE %1").arg(esquema), {});
    m_adjuntas.remove(tabla.toLower());
}

void tConexionSqlCipher::Cambiar_Clave_Tabla(const QString &tabla, const QString &claveNueva)
{
    if (claveNueva.isEmpty())
        throw tErrorBd(QStringLiteral("A table file cannot be re-encrypted with an empty password"),
                       CodigoPropioBd::OperacionNoValida);
    // This engine's re-key leaves a plain file plain and still answers success: refuse it, so
    // that a caller never believes a file encrypted that is not (plain files are rebuilt).
    if (Es_Fichero_Sin_Cifrar(Fichero_Tabla(tabla)))
        throw tErrorBd(QStringLiteral("The table %1 is not encrypted; it must be rebuilt to be encrypted").arg(tabla),
                       CodigoPropioBd::OperacionNoValida);
    // Attached first with the keys already held, because the re-key acts on an open schema.
    Adjuntar_Tabla(tabla);
    const QByteArray bruta = Clave_Bruta(claveNueva);
    const QByteArray esquema = esquemaDe(tabla).toUtf8();
    const int rc = sqlite3_rekey_v2(m_bd, esquema.constData(), bruta.constData(), int(bruta.size()));
    if (rc != SQLITE_OK)
        fallar(rc, QStringLiteral("Changing the password of the table %1").arg(tabla));
    // Adds the new key so later attaches in this session open the file; the old key stays in the
    // list.
    Agregar_Clave(claveNueva);
}

// ---------------------------------------------------------------------------------------------
// Statements

QString tConexionSqlCipher::tablaQueFalta(const QString &mensaje) const
{
    // Parses the engine's "no such table" message; a qualified name is accepted only when schema
    // and table are the same name ignoring case, as Adjuntar_Tabla attaches each table under its
    // own name.
    static const QRegularExpression patron(QStringLiteral("^no such table: (?:([A-Za-z_][A-Za-z0-9_]*)\\.)?([A-Za-z_][A-Za-z0-9_]*)$"));
    const auto m = patron.match(mensaje);
    if (!m.hasMatch())
        return QString();
    const QString esquema = m.captured(1), tabla = m.captured(2);
    if (!esquema.isEmpty() && esquema.compare(tabla, Qt::CaseInsensitive) != 0)
        return QString();
    // An attached table or one with no file means the error is real, so the caller rethrows it.
    if (Tabla_Adjunta(tabla) || !QFileInfo(Fichero_Tabla(tabla)).isFile())
        return QString();
    return tabla;
}

tResultadoBd tConexionSqlCipher::ejecutar(const QString &sql, const QVariantList &parametros)
{
    comprobarAbierta();
    // A table file is attached the first time a statement names it.
    for (int intentos = 0;; ++intentos) {
        try {
            return ejecutarUna(sql, parametros);
        } catch (const tErrorBd &e) {
            const QString tabla = intentos < 32 ? tablaQueFalta(e.Mensaje()) : QString();
            if (tabla.isEmpty())
                throw;
            Adjuntar_Tabla(tabla);
        }
    }
}

tResultadoBd tConexionSqlCipher::ejecutarUna(const QString &sql, const QVariantList &parametros)
{
    comprobarAbierta();
    const QByteArray texto = sql.toUtf8();
    Sentencia s;
    const char *resto = nullptr;
    // The length includes the terminating zero, which lets SQLite use the text without copying it.
    if (sqlite3_prepare_v2(m_bd, texto.constData(), int(texto.size()) + 1, &s.st, &resto) != SQLITE_OK)
        fallar(sqlite3_extended_errcode(m_bd), QString());
    // Empty text or a lone comment prepares no statement and gives an empty result.
    if (!s.st)
        return tResultadoBd();
    if (resto && !soloEspacios(resto))
        throw tErrorBd(QStringLiteral("Only one SQL statement can be run at a time"), 0);
    // The count is the highest parameter number, so "?1 ... ?1" takes one value; any mismatch is
    // refused before binding.
    if (sqlite3_bind_parameter_count(s.st) != parametros.size())
        throw tErrorBd(QStringLiteral("The statement has %1 parameters but %2 values were given")
                           .arg(sqlite3_bind_parameter_count(s.st)).arg(parametros.size()), 0);
    for (int i = 0; i < parametros.size(); ++i)
        vincular(s.st, i + 1, parametros[i]);

    tResultadoBd r;
    const int columnas = sqlite3_column_count(s.st);
    r.columnas.resize(columnas);
    for (int c = 0; c < columnas; ++c) {
        tColumnaBd &col = r.columnas[c];
        col.nombre = QString::fromUtf8(sqlite3_column_name(s.st, c));
        col.deTabla = sqlite3_column_table_name(s.st, c) != nullptr;
        const char *declarado = sqlite3_column_decltype(s.st, c);
        if (declarado)
            col.tipoConocido = tDialecto::Tipo_De_Declaracion(QString::fromUtf8(declarado), col.tipo, col.tamano);
    }
    // Asked before stepping, because it decides whether the change count and last id mean
    // anything.
    const bool soloLectura = sqlite3_stmt_readonly(s.st);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        QVector<QVariant> fila(columnas);
        for (int c = 0; c < columnas; ++c)
            fila[c] = valorColumna(s.st, c, r.columnas[c]);
        r.filas.append(std::move(fila));
    }
    if (rc != SQLITE_DONE) {
        // When the engine has already rolled back and returned to autocommit, the transaction
        // state is dropped so it no longer claims an open transaction.
        if (sqlite3_get_autocommit(m_bd))
            olvidarTransaccion();
        fallar(sqlite3_extended_errcode(m_bd), QString());
    }
    if (!soloLectura) {
        r.filasAfectadas = sqlite3_changes(m_bd);
        // Only statements starting with "insert" report a row id, so an UPDATE never returns one
        // left by an earlier insert.
        if (sql.trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
            r.ultimoId = sqlite3_last_insert_rowid(m_bd);
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Tables

bool tConexionSqlCipher::Es_Fichero_Sin_Cifrar(const QString &fichero)
{
    // A plain SQLite file starts with this 16-byte header and an encrypted one does not; a file
    // that cannot be read counts as encrypted.
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

QStringList tConexionSqlCipher::tablas()
{
    // Work files of an interrupted table rebuild ("Reconstruir_<Table>.dat") are not tables.
    QStringList r;
    // Lists the table files sorted by name; temporary tables of the session are not included.
    for (const QFileInfo &f : QDir(m_carpeta).entryInfoList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
        if (!f.completeBaseName().startsWith(QLatin1String("Reconstruir_"), Qt::CaseInsensitive))
            r << f.completeBaseName();
    }
    return r;
}

bool tConexionSqlCipher::existeTabla(const QString &tabla)
{
    // A table file is enough; otherwise the session's temporary tables are searched ignoring case.
    if (QFileInfo(Fichero_Tabla(tabla)).isFile())
        return true;
    comprobarAbierta();
    const tResultadoBd r = ejecutarUna(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = 'table' AND lower(name) = lower(?)"),
                                       {tabla});
    return r.Escalar().toLongLong() > 0;
}

int tConexionSqlCipher::versionUsuario(const QString &tabla)
{
    Adjuntar_Tabla(tabla);
    return int(ejecutarUna(QStringLiteral("PRAGMA %1.user_version").arg(esquemaDe(tabla)), {}).Escalar().toLongLong());
}

void tConexionSqlCipher::fijarVersionUsuario(const QString &tabla, int version)
{
    Adjuntar_Tabla(tabla);
    ejecutarUna(QStringLiteral("PRAGMA %1.user_version = %2").arg(esquemaDe(tabla)).arg(version), {});
}

void tConexionSqlCipher::crearTabla(const tDefTabla &definicion)
{
    comprobarAbierta();
    // The file is created under the spelling given, while the existence check below also finds
    // other capitalisations.
    const QStringList sentencias = dialecto().Sentencias_Crear_Tabla(definicion, definicion.nombre);
    const QString fichero = QDir(m_carpeta).filePath(definicion.nombre + QStringLiteral(".dat"));
    if (QFileInfo::exists(Fichero_Tabla(definicion.nombre)))
        throw tErrorBd(QStringLiteral("The table \"%1\" already exists").arg(definicion.nombre), 0);
    // Attaching a missing file creates it, encrypted with m_claveNuevas.
    if (!adjuntarConClave(definicion.nombre, fichero, m_claveNuevas))
        fallar(SQLITE_NOTADB, QStringLiteral("Creating the table %1").arg(definicion.nombre));
    m_adjuntas.insert(definicion.nombre.toLower(), definicion.nombre);
    // If anything fails from here on, the table is detached and its new file deleted, so no
    // half-made table is left behind.
    try {
        prepararEsquema(definicion.nombre);
        // The statements and the version are committed together; confirmar is reached only when
        // all of them succeed.
        tTransaccionBd transaccion(*this);
        for (const QString &s : sentencias)
            ejecutarUna(s, {});
        ejecutarUna(QStringLiteral("PRAGMA %1.user_version = %2").arg(definicion.nombre).arg(definicion.versionUsuario), {});
        transaccion.confirmar();
    } catch (...) {
        Separar_Tabla(definicion.nombre);
        QFile::remove(fichero);
        throw;
    }
}

tDefTabla tConexionSqlCipher::leerDefinicion(const QString &tabla)
{
    Adjuntar_Tabla(tabla);
    const QString esquema = esquemaDe(tabla);
    tDefTabla def;
    def.nombre = tabla;
    def.campoClave.clear();
    const QString sql = ejecutarUna(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = lower(?)").arg(esquema),
                                    {tabla}).Escalar().toString();
    // AUTOINCREMENT shows only in the CREATE text, so it is searched there.
    const bool autoIncremento = sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    const tResultadoBd campos = ejecutarUna(QStringLiteral("PRAGMA %1.table_info(%2)").arg(esquema, tabla), {});
    for (int i = 0; i < campos.filas.size(); ++i) {
        tDefCampo c;
        c.nombre = campos.Valor(i, QStringLiteral("name")).toString();
        if (!tDialecto::Tipo_De_Declaracion(campos.Valor(i, QStringLiteral("type")).toString(), c.tipo, c.tamano))
            c.tipo = tTipoCampo::Memo;
        // With a composite key the last key column read becomes campoClave; only an Entero key
        // becomes AutoIncremento.
        if (campos.Valor(i, QStringLiteral("pk")).toInt() > 0) {
            def.campoClave = c.nombre;
            if (autoIncremento && c.tipo == tTipoCampo::Entero)
                c.tipo = tTipoCampo::AutoIncremento;
        }
        def.campos << c;
    }
    const tResultadoBd indices = ejecutarUna(QStringLiteral("PRAGMA %1.index_list(%2)").arg(esquema, tabla), {});
    for (int i = 0; i < indices.filas.size(); ++i) {
        // Only indexes made by CREATE INDEX ("c") are kept; the implicit ones behind UNIQUE and
        // PRIMARY KEY are skipped.
        if (indices.Valor(i, QStringLiteral("origin")).toString() != QLatin1String("c"))
            continue;
        tDefIndice ind;
        ind.nombre = indices.Valor(i, QStringLiteral("name")).toString();
        ind.unico = indices.Valor(i, QStringLiteral("unique")).toInt() != 0;
        const tResultadoBd info = ejecutarUna(QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(esquema, ind.nombre), {});
        for (int k = 0; k < info.filas.size(); ++k) {
            // Rows with key 0 are the extra columns the index keeps beyond its key, not indexed
            // fields.
            if (info.Valor(k, QStringLiteral("key")).toInt() == 0)
                continue;
            ind.campos << info.Valor(k, QStringLiteral("name")).toString();
            // One NOCASE column is enough to mark the whole index as case-insensitive.
            if (info.Valor(k, QStringLiteral("coll")).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                ind.sinMayusculas = true;
        }
        def.indices << ind;
    }
    def.versionUsuario = versionUsuario(tabla);
    return def;
}

} // namespace vandolin

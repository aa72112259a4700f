/*
 * Defines the program's exception types, the table of friendly texts for database codes, the error
 * reporter, the error log writer and the address helpers. Informar_Error and Anotar_Error go to
 * the installed tExcepcion, or to a static logging one when none is installed. A report checks the
 * filter, classifies the exception into kind, code and messages, shows the box built by
 * Texto_Aviso, appends the log entry, and then resets the kind to Ninguno. Escribir_Log_Errores
 * builds the entry once and tries to append it up to three times, asking the user between tries.
 * The address helpers pad or compact dotted four-part addresses and read this computer's name and
 * first IPv4 address.
 */
#include "shell/Excepcion.h"

#include "shell/Comun.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>

#include <cerrno>
#include <system_error>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Exceptions

ErrorPrograma::ErrorPrograma(const QString &mensaje)
    : std::runtime_error(mensaje.toStdString())
{
}

// what() holds the UTF-8 bytes made by toStdString in the constructor, so decoding them as UTF-8
// gives back the original text, non-ASCII characters included.
QString ErrorPrograma::Mensaje() const { return QString::fromUtf8(what()); }

ErrorEntradaSalida::ErrorEntradaSalida(const QString &mensaje, int codigo)
    : ErrorPrograma(mensaje), m_codigo(codigo)
{
}

ErrorBaseDatos::ErrorBaseDatos(const QString &mensaje, const QList<int> &codigos)
    : ErrorPrograma(mensaje), m_codigos(codigos)
{
}

// The code is kept twice: as the only element of the base's list, so Codigos() works on an engine
// error too, and in its own field for Codigo().
ErrorMotorBd::ErrorMotorBd(const QString &mensaje, int codigo)
    : ErrorBaseDatos(mensaje, {codigo}), m_codigo(codigo)
{
}

// ---------------------------------------------------------------------------------------------
// Friendly texts

namespace {

// One row per known code, with a separate text for each database kind; the system kind has no
// column, so it never gets a friendly text.
struct TextoCodigo
{
    int codigo;
    const char *baseDatos; // kind 2; null when the code has no text for it
    const char *motor;     // kind 3
};

constexpr char kRegistroModificado[] = "This record is being modified by another user";

// Searched in order, and the first row with the code wins; each code appears in only one row.
const TextoCodigo kTextosCodigo[] = {
    {8708, "The record you are trying to access has been deleted",
     "The record you are trying to access has been deleted"},
    {8709, "Record not found", nullptr},
    {8710, "Record not found", "Record not found"},
    {9217, "An error has occurred while reading", "An error has occurred while reading"},
    {9218, "An error has occurred while writing", "An error has occurred while writing"},
    {9219, "We can not access a folder", nullptr},
    {9220, "The record can not be deleted", nullptr},
    {9729, "There is another record with the same key values",
     "There is another record with the same key values"},
    {10241, kRegistroModificado, kRegistroModificado},
    {10258, nullptr, kRegistroModificado},
    {10501, "You are not authorized to modify the database", nullptr},
    {11013, nullptr, "The database cannot be opened because it is being used by another user."},
    {11276, nullptr, "The connection to the database server has been lost."},
    {11280, nullptr,
     "The connection to the database server cannot be established due to one of these "
     "reasons:\r\r* The server is not running.\r* The server is not active.\r* Incorrect IP "
     "address or incorrect connection port.\r\rTo get more information, please check the "
     "program help about Connecting to the Server."},
    {11281, nullptr,
     "The connection to the database server cannot be established. Currently the server is not "
     "accepting new logins.\r\rPlease, contact the system administrator to get more "
     "information."},
    {11282, nullptr,
     "The connection to the server cannot be stablished because the maximum number of "
     "simultaneous connections has been reached."},
    {11283, nullptr, "A connection to the server is not allowed from this computer"},
    {11287, nullptr,
     "The connection to the database server cannot be established due to incorrect user name "
     "or password."},
    {11288, nullptr,
     "You are not authorized to perform this operation.\r\rPlease, contact the system "
     "administrator if you want to perform such an action in the future."},
    {11289, nullptr,
     "The selected user is not authorized to connect to the database server through the "
     "administration port."},
    {11308, nullptr, "An invalid or unknown request was made to the database server."},
};

QString textoConCodigo(const QString &mensaje, int codigo)
{
    // Lines in the box are separated by carriage returns. For example, ("Disk full", 28) gives
    // "Disk full", a blank line, and " with the error code 28".
    return QStringLiteral("%1\r\r with the error code %2").arg(mensaje, QString::number(codigo));
}

// Kind 1 code: the one the exception carries; "file not found" counts as no code.
int codigoSistema(const std::exception &e)
{
    if (const auto *es = dynamic_cast<const ErrorEntradaSalida *>(&e))
        return es->Codigo();
    if (const auto *se = dynamic_cast<const std::system_error *>(&e)) {
        // Comparing an error_code with an errc value uses the generic-category equivalence, so a
        // system-category "not found" also matches. Returning 0 makes Texto_Aviso show only the
        // message.
        if (se->code() == std::errc::no_such_file_or_directory)
            return 0;
        return se->code().value();
    }
    return 0;
}

} // namespace

// A matching row still gives an empty text when its column for the kind is null. For example,
// (BaseDatos, 10258) is empty, while (MotorBd, 10258) gives the record-being-modified text;
// Sistema and Ninguno always give empty.
QString Texto_Error_Bd(TipoError tipo, int codigo)
{
    for (const TextoCodigo &t : kTextosCodigo) {
        if (t.codigo != codigo)
            continue;
        const char *texto = tipo == TipoError::BaseDatos ? t.baseDatos
                            : tipo == TipoError::MotorBd ? t.motor
                                                         : nullptr;
        return texto ? QString::fromUtf8(texto) : QString();
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Reporter

namespace {
// The reporter that Instalar registered last; the destructor clears it, so reporteroActivo never
// hands out a destroyed reporter.
tExcepcion *g_instalada = nullptr;
} // namespace

tExcepcion::~tExcepcion()
{
    if (g_instalada == this)
        g_instalada = nullptr;
}

// Installing a second reporter replaces the first; the first's destructor then leaves the pointer
// alone, because it no longer matches.
void tExcepcion::Instalar(bool escribirLog, Filtro filtro)
{
    m_escribirLog = escribirLog;
    m_filtro = std::move(filtro);
    g_instalada = this;
}

tExcepcion *tExcepcion::Instalada() { return g_instalada; }

void tExcepcion::Clasificar(const std::exception &e, const QString &mensaje)
{
    m_mensajeUsuario = mensaje;
    m_mensajeExcepcion = QString::fromUtf8(e.what());
    // ErrorMotorBd is tested before ErrorBaseDatos because it derives from it; in the other order,
    // engine errors would be classified as kind 2.
    if (const auto *motor = dynamic_cast<const ErrorMotorBd *>(&e)) {
        m_tipo = TipoError::MotorBd;
        m_codigo = motor->Codigo();
    } else if (const auto *bd = dynamic_cast<const ErrorBaseDatos *>(&e)) {
        m_tipo = TipoError::BaseDatos;
        // The first code of the list is the main one; an empty list gives code 0, which makes the
        // box show the bare message.
        m_codigo = bd->Codigos().isEmpty() ? 0 : bd->Codigos().first();
    } else {
        m_tipo = TipoError::Sistema;
        m_codigo = codigoSistema(e);
    }
}

// There are three shapes: code 0 gives only the message; a code with a friendly text for its kind
// appends that text after a blank line; any other code is added with textoConCodigo. For example,
// an engine error 11276 with no caller message shows the default heading, the exception's message,
// and the lost-connection text.
QString tExcepcion::Texto_Aviso() const
{
    QString texto = m_mensajeUsuario.isEmpty()
                        ? QStringLiteral("The following error has occurred:\r\r")
                        : m_mensajeUsuario + QStringLiteral("\r\r");
    if (m_codigo == 0)
        return texto + m_mensajeExcepcion;
    if (m_tipo == TipoError::BaseDatos || m_tipo == TipoError::MotorBd) {
        const QString amable = Texto_Error_Bd(m_tipo, m_codigo);
        if (!amable.isEmpty())
            return texto + m_mensajeExcepcion + QStringLiteral("\r\r") + amable;
    }
    return texto + textoConCodigo(m_mensajeExcepcion, m_codigo);
}

bool tExcepcion::reclamadaPorFiltro(const std::exception &e) const
{
    // A filter that throws counts as not claiming, so the error is still shown and logged.
    if (!m_filtro)
        return false;
    try {
        return m_filtro(e);
    } catch (...) {
        return false;
    }
}

void tExcepcion::anotarClasificada() const
{
    // The trailing carriage return keeps the caller's message on its own line inside the log
    // entry; an empty message stays empty, so Lineas_Entrada_Log leaves out the "Mensaje de
    // usuario" line.
    const QString mensaje = m_mensajeUsuario.isEmpty() ? QString() : m_mensajeUsuario + '\r';
    Escribir_Log_Errores(mensaje, m_mensajeExcepcion, m_codigo);
}

void tExcepcion::Informar(const std::exception &e, const QString &mensaje)
{
    // The filter runs before classification, so a claimed exception leaves the previous kind, code
    // and messages untouched.
    if (reclamadaPorFiltro(e))
        return;
    Clasificar(e, mensaje);
    try {
        // The box comes before the log entry, and a box that throws is swallowed, so a failing box
        // still gets its error logged.
        Avisar(QStringLiteral("Error"), Texto_Aviso(), TipoAviso::Error);
    } catch (...) {
        // The box itself failed; the entry below still records the error.
    }
    if (m_escribirLog)
        anotarClasificada();
    // Only the kind is reset; the code and both messages stay readable through the getters until
    // the next classification.
    m_tipo = TipoError::Ninguno;
}

void tExcepcion::Anotar(const std::exception &e, const QString &mensaje)
{
    // No filter here: with logging on, every background error is written.
    Clasificar(e, mensaje);
    if (m_escribirLog)
        anotarClasificada();
    m_tipo = TipoError::Ninguno;
}

namespace {

tExcepcion &reporteroActivo()
{
    if (tExcepcion *instalada = tExcepcion::Instalada())
        return *instalada;
    // Created on first use with logging on and no filter, and kept until the program exits.
    static tExcepcion porDefecto(true);
    return porDefecto;
}

} // namespace

void Informar_Error(const std::exception &e, const QString &mensaje)
{
    reporteroActivo().Informar(e, mensaje);
}

void Informar_Error_Actual(const QString &mensaje)
{
    const std::exception_ptr actual = std::current_exception();
    // Outside a catch block, current_exception is null and nothing is reported.
    if (!actual)
        return;
    try {
        std::rethrow_exception(actual);
    } catch (const std::exception &e) {
        Informar_Error(e, mensaje);
    } catch (...) {
        // A non-standard exception is wrapped in a temporary ErrorPrograma, so it is classified as
        // a system error with code 0.
        Informar_Error(ErrorPrograma(QStringLiteral("Unknown error")), mensaje);
    }
}

void Anotar_Error(const std::exception &e, const QString &mensaje)
{
    reporteroActivo().Anotar(e, mensaje);
}

// ---------------------------------------------------------------------------------------------
// Error log

QStringList Lineas_Entrada_Log(const QDateTime &momento, const QString &pc, const QString &usuario,
                               const QString &mensajeUsuario, const QString &mensajeExcepcion,
                               int codigo)
{
    const ValoresLocale &v = Valores_Locale();
    // The date uses the program's short date format and the time its long time format, joined by
    // one space.
    const QString fecha = v.locale.toString(momento.date(), v.formatoFechaQt) + ' '
                          + v.locale.toString(momento.time(), v.formatoHoraLarga);
    QStringList lineas;
    lineas << QStringLiteral("***** %1   Pc: %2, Usuario: %3").arg(fecha, pc, usuario);
    if (!mensajeUsuario.isEmpty())
        lineas << QStringLiteral("Mensaje de usuario: ") + mensajeUsuario;
    lineas << mensajeExcepcion;
    if (codigo != 0)
        lineas << QStringLiteral("Código de Error: ") + QString::number(codigo);
    return lineas;
}

namespace {

bool anadirAlFichero(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The write counts only if every byte went out and the flush succeeded.
    const bool escrito = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    return escrito;
}

bool preguntarReintento()
{
    try {
        return Confirmar(QStringLiteral("Writing error message to file"),
                         QStringLiteral("Cannot write to the error messages file.?"
                                        "Do you want to retry once more?"),
                         false, BotonesAviso::SiNo, TipoAviso::Confirmacion);
    } catch (...) {
        // A question box that throws counts as "no", which ends the retries.
        return false;
    }
}

} // namespace

bool Escribir_Log_Errores(const QString &mensajeUsuario, const QString &mensajeExcepcion,
                          int codigo)
{
    try {
        const QStringList lineas = Lineas_Entrada_Log(QDateTime::currentDateTime(), Nombre_Ordenador(),
                                                      Nombre_Usuario_Sistema(), mensajeUsuario,
                                                      mensajeExcepcion, codigo);
        // Built once before the loop, so every try appends the same text; each line, the last one
        // included, ends with CR LF.
        const QByteArray bytes = (lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        const QString ruta = Fichero_Errores();
        constexpr int kIntentos = 3;
        for (int intento = 1; intento <= kIntentos; ++intento) {
            if (anadirAlFichero(ruta, bytes))
                return true;
            // For example: try 1 fails and the user says yes; try 2 fails and the user is asked
            // again; try 3 fails and false is returned without asking. The user is asked at most
            // twice.
            if (intento == kIntentos || !preguntarReintento())
                return false;
        }
    } catch (...) {
        // Logging never raises further.
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Address helpers

QString Rellenar_Direccion(const QString &direccion)
{
    const QStringList partes = direccion.split('.');
    if (partes.size() != 4)
        return direccion;
    QStringList rellenas;
    for (const QString &parte : partes) {
        bool ok = false;
        const int numero = parte.trimmed().toInt(&ok);
        if (!ok)
            return direccion;
        rellenas << QString::asprintf("%.3d", numero);
    }
    const QString resultado = rellenas.join('.');
    return resultado == QLatin1String("000.000.000.000") ? QString() : resultado;
}

QString Compactar_Direccion(const QString &direccion)
{
    const QStringList partes = direccion.split('.');
    if (partes.size() != 4)
        return direccion;
    QStringList compactas;
    for (const QString &parte : partes) {
        bool ok = false;
        const int numero = parte.trimmed().toInt(&ok);
        compactas << QString::number(ok ? numero : 0);
    }
    return compactas.join('.');
}

namespace {

// The first IPv4 address of an interface that is up, preferring one that is not a loopback.
QString primeraDireccionLocal()
{
    QString loopback;
    for (const QNetworkInterface &interfaz : QNetworkInterface::allInterfaces()) {
        if (!(interfaz.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entrada : interfaz.addressEntries()) {
            const QHostAddress ip = entrada.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (!ip.isLoopback())
                return ip.toString();
            if (loopback.isEmpty())
                loopback = ip.toString();
        }
    }
    return loopback;
}

} // namespace

bool Leer_Host_Local(QString &nombre, QString &direccion, QString &error)
{
    error.clear();
    direccion.clear();
    // An empty host name is the only failure; an empty address still returns true, because padding
    // an empty text gives an empty text.
    nombre = QHostInfo::localHostName();
    if (nombre.isEmpty()) {
        error = QStringLiteral("WSAENetDown");
        return false;
    }
    direccion = Rellenar_Direccion(primeraDireccionLocal());
    return true;
}

} // namespace vandolin

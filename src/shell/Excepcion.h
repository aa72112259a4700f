#pragma once
// The program-wide error reporter.  Failures reach the user in plain words: the reporter sorts
// an exception into a kind (system, database, database engine) with its code, builds the text
// of the error box from the caller's message, the exception's message and a friendly text for
// the known database codes, shows it and appends an entry to the error log file.  The same
// unit has the small address helpers used by the server connection settings.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <stdexcept>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Exceptions the program raises.  Every one carries its message as text (what() gives it in
// UTF-8); the reporter reads the codes from the kind of exception.

class ErrorPrograma : public std::runtime_error
{
public:
    explicit ErrorPrograma(const QString &mensaje);
    QString Mensaje() const;
};

// A file or input/output failure with its error code (0 when none is known).
class ErrorEntradaSalida : public ErrorPrograma
{
public:
    ErrorEntradaSalida(const QString &mensaje, int codigo);
    int Codigo() const { return m_codigo; }

private:
    int m_codigo;
};

// A general database failure.  The list holds the error codes the database reported, the main
// one first; an empty list means that no code is known.
class ErrorBaseDatos : public ErrorPrograma
{
public:
    explicit ErrorBaseDatos(const QString &mensaje, const QList<int> &codigos = {});
    const QList<int> &Codigos() const { return m_codigos; }

private:
    QList<int> m_codigos;
};

// A failure of the database engine with the engine's error code.  The data layer maps the
// SQLite and PostgreSQL errors onto these codes, so that the friendly texts stay the same.
class ErrorMotorBd : public ErrorBaseDatos
{
public:
    ErrorMotorBd(const QString &mensaje, int codigo);
    int Codigo() const { return m_codigo; }

private:
    int m_codigo;
};

// Engine codes that have a friendly text (and that other parts of the program test for).
namespace CodigoErrorBd {
constexpr int RegistroBorrado = 8708;
constexpr int RegistroNoEncontrado = 8709;
constexpr int RegistroNoEncontrado2 = 8710;
constexpr int ErrorLectura = 9217;
constexpr int ErrorEscritura = 9218;
constexpr int CarpetaInaccesible = 9219;
constexpr int NoSePuedeBorrar = 9220;
constexpr int ClaveDuplicada = 9729;
constexpr int RegistroBloqueado = 10241;
constexpr int RegistroBloqueado2 = 10258;
constexpr int SinPermisoModificar = 10501;
constexpr int BdEnUso = 11013;
constexpr int ConexionPerdida = 11276;
constexpr int ServidorNoDisponible = 11280;
constexpr int ServidorNoAdmiteConexiones = 11281;
constexpr int MaximoConexiones = 11282;
constexpr int EquipoNoPermitido = 11283;
constexpr int UsuarioOPasswordIncorrectos = 11287;
constexpr int OperacionNoAutorizada = 11288;
constexpr int PuertoAdministracionNoPermitido = 11289;
constexpr int PeticionInvalida = 11308;
} // namespace CodigoErrorBd

// Error kinds of the reporter.
enum class TipoError { Ninguno = 0, Sistema = 1, BaseDatos = 2, MotorBd = 3 };

// The friendly text of a database code for a kind (BaseDatos or MotorBd); empty when the code
// has none for that kind.
QString Texto_Error_Bd(TipoError tipo, int codigo);

// ---------------------------------------------------------------------------------------------
// The reporter.  One instance is installed at start with logging on; windows hand it every
// exception that escapes an event handler, and every unit reports the failures it catches
// through Informar_Error (below), usually with a message that says what was being done.

class tExcepcion
{
public:
    // Called before anything is shown; returning true claims the exception (nothing is shown
    // or logged).
    using Filtro = std::function<bool(const std::exception &)>;

    explicit tExcepcion(bool escribirLog = false) : m_escribirLog(escribirLog) {}
    ~tExcepcion();
    tExcepcion(const tExcepcion &) = delete;
    tExcepcion &operator=(const tExcepcion &) = delete;

    // Makes this reporter the application's handler of unhandled exceptions.
    void Instalar(bool escribirLog, Filtro filtro = {});
    static tExcepcion *Instalada();

    // Classifies, shows the error box titled "Error" and, with logging on, appends the log entry.
    void Informar(const std::exception &e, const QString &mensaje = QString());
    // Classifies and logs (with logging on) without showing anything: for background work.
    void Anotar(const std::exception &e, const QString &mensaje = QString());
    // Fills kind, code and messages without showing or logging anything.
    void Clasificar(const std::exception &e, const QString &mensaje = QString());

    // The text of the error box for the current classification.
    QString Texto_Aviso() const;

    TipoError Tipo() const { return m_tipo; }
    int Codigo() const { return m_codigo; }
    QString Mensaje_Usuario() const { return m_mensajeUsuario; }
    QString Mensaje_Excepcion() const { return m_mensajeExcepcion; }
    bool Escribe_Log() const { return m_escribirLog; }

private:
    bool reclamadaPorFiltro(const std::exception &e) const;
    void anotarClasificada() const;

    TipoError m_tipo = TipoError::Ninguno;
    int m_codigo = 0;
    QString m_mensajeUsuario;
    QString m_mensajeExcepcion;
    bool m_escribirLog = false;
    Filtro m_filtro;
};

// Reports through the installed reporter (a logging one when none is installed yet).
void Informar_Error(const std::exception &e, const QString &mensaje = QString());
// The same for the exception being handled: call it only inside a catch block.  Exceptions
// that are not std::exception are reported as "Unknown error".
void Informar_Error_Actual(const QString &mensaje = QString());
// Only logs, for background work (auto-save, stamping, packing).
void Anotar_Error(const std::exception &e, const QString &mensaje = QString());

// ---------------------------------------------------------------------------------------------
// Error log.  Entries are appended to Fichero_Errores() with CR LF line ends.

// The lines of one entry: the header line with the date and time (the program's short date
// and long time formats), the computer and the user; "Mensaje de
// usuario: " and the caller's message when there is one; the exception's message; "Código de
// Error: " and the code when it is not 0.
QStringList Lineas_Entrada_Log(const QDateTime &momento, const QString &pc, const QString &usuario,
                               const QString &mensajeUsuario, const QString &mensajeExcepcion,
                               int codigo);

// Appends one entry for now to the log file.  Up to three tries; after a failed one the user is
// asked whether to retry.  Never throws; false when the entry could not be written.
bool Escribir_Log_Errores(const QString &mensajeUsuario, const QString &mensajeExcepcion,
                          int codigo);

// ---------------------------------------------------------------------------------------------
// Address helpers of the server settings.

// "192.168.1.5" -> "192.168.001.005"; "000.000.000.000" gives an empty text; a text that is not
// four numeric parts is returned unchanged.
QString Rellenar_Direccion(const QString &direccion);
// "192.168.001.005" -> "192.168.1.5"; a part that is not a number becomes 0; a text that is
// not four parts is returned unchanged.
QString Compactar_Direccion(const QString &direccion);
// This computer's name and its first network address (padded as above).  False, with the
// error text set, when the name cannot be read.
bool Leer_Host_Local(QString &nombre, QString &direccion, QString &error);

} // namespace vandolin

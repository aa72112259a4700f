#pragma once
// The server connection of a multi-user install, without windows: the session of the user
// logged in, the connect procedure with its checks (program and server versions, control
// tables, the address the user may connect from), the disconnection, the rights operations,
// the change stamps that other copies of the program poll, and pessimistic record locks.
//
// The server checks user and password itself (a PostgreSQL login role).  The address check
// compares the user's stored address with the address the server sees the connection come
// from (and, for a connection through the local socket, with this computer's addresses), so
// a client cannot claim an address it does not use.
//
// The windows come in through Servicios_Red(): the connection dialog, the data module and the
// main window's refresh.  Every member has a sensible default or is skipped when empty.

#include "network/AdminServidor.h"
#include "network/DerechosRed.h"

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <exception>
#include <functional>
#include <memory>

namespace vandolin {

class tConexionBd;
class tConexionPostgres;
class tDataset;

// ---------------------------------------------------------------------------------------------
// Connection block: what the connection dialog edits.

constexpr int TipoConexionRedLocal = 0;
constexpr int TipoConexionInternet = 6;

struct tBloqueConexion
{
    QString usuario;
    QString password;
    QString nombreOrdenador; // host name
    QString direccionIP;     // padded ("192.168.001.005"); used when the host name is empty
    int puerto = 0;
    int tipoConexion = TipoConexionRedLocal;
};

// Opens a session on the server database for a block (the host name, else the compacted
// address).  A refused login raises 11287, an unreachable server 11280 (also for a connection
// lost while logging in), a server that refuses this computer 11283.
std::unique_ptr<tConexionPostgres> Abrir_Sesion_Servidor(const tBloqueConexion &bloque,
                                                         const QString &base = QString::fromLatin1(BaseDatosServidor));

// ---------------------------------------------------------------------------------------------
// Session state.

struct tSesionRed
{
    tConexionBd *conexion = nullptr; // owned by the data module once connected
    bool conectado = false;
    bool desconexionPendiente = false;
    QString usuario;
    QString servidor;
    qint64 idRegistro = 0;
    tConjuntoDerechos derechos;      // read at connection
    // The last change stamp seen by this copy, by module number (1 to 10); null at start.
    std::array<QDateTime, 11> ultimosSellos;
};

tSesionRed &Sesion_Red();
bool Conectado_Servidor();

// ---------------------------------------------------------------------------------------------
// Version check.

enum class tResultadoVersion { Correcta, SinControl, ProgramaAntiguo, ServidorSinActualizar };

// Version texts compared part by part at the dots, numerically where both parts are numbers
// (so "2.10" is above "2.9"), else as text.  Negative, 0 or positive.
int Comparar_Versiones(const QString &a, const QString &b);
tResultadoVersion Resultado_Version(const QString &versionPrograma, const QString &versionMinPrograma,
                                    const QString &versionAdmin);
// Reads BdRedConfig and shows the message of a failed check.  True when the program may connect.
bool Comprobar_Version_Servidor(tConexionBd &bd, const QString &versionPrograma);

// ---------------------------------------------------------------------------------------------
// Rights.  With no connection the two rights-set operations give the empty set and the
// has-right test grants every element.

// The user's rights; an unknown user gives the error "The user \"%s\" cannot be found in the
// server." and the empty set, a read failure is reported and gives the empty set.
tConjuntoDerechos Derechos_Usuario_Red(const QString &usuario);
// Rights on a data set: the module queries of Pets, Diary and Pictures (modules 1 to 3) carry
// the user's rights (none while closed); every other data set needs the lookup-tables right.
tConjuntoDerechos Derechos_Usuario_Dataset(const QString &usuario, int funcion, bool abierto);
tConjuntoDerechos Derechos_Usuario_Dataset(const QString &usuario, const tDataset *dataset);
bool Tiene_Derecho_Red(const QString &usuario, int elemento);
// True when the user has no address restriction, or its stored address is one of `direcciones`
// (each padded before the comparison).
bool Usuario_Permitido_Desde(const QString &usuario, const QStringList &direcciones);
qint64 Numero_Usuario_Red(const QString &usuario);

// The addresses the connection comes from: the one the server sees (padded) when it sees one,
// else this computer's IPv4 addresses.
QStringList Direcciones_Conexion(tConexionBd &bd);

// ---------------------------------------------------------------------------------------------
// Connect and disconnect.

struct tOpcionesDialogoConexion
{
    bool autoConectar = false;
    bool mostrarPasswordGuardada = false;
    bool primeraConexion = false;
    bool administracion = false; // always off in the program
};

struct tServiciosRed
{
    // The connection dialog: edits the block and returns the open session; null when cancelled.
    std::function<std::unique_ptr<tConexionPostgres>(tBloqueConexion &bloque, const tOpcionesDialogoConexion &opciones)>
        dialogo;
    // Hands the session to the data module and opens the databases; true when BdRedConfig and
    // BdRedUsuarios are open.  Default: the program's data module.
    std::function<bool(std::unique_ptr<tConexionPostgres> sesion, const QString &usuario)> abrirDatos;
    // Closes the module windows (at disconnection).
    std::function<void()> cerrarModulos;
    // Closes the databases and the session, and makes the data sets writable again.  Default:
    // the program's data module.
    std::function<void()> cerrarDatos;
    // The main window's refresh for the user, its action states.
    std::function<void()> refrescarPrincipal;
    // The data module's first-start step (the first run of the program).  Default: the
    // program's data module (TFormModuloDatos::Primer_Arranque_Servidor).
    std::function<void()> primerArranque;
    // The first-connection credentials (user, password).  Default:
    // Credenciales_Primera_Conexion().
    std::function<QPair<QString, QString>()> credencialesPrimeraConexion;
    // The remembered password of a user at a server (empty when none) and its storage; the
    // settings file never holds it.
    std::function<QString(const QString &usuario, const QString &servidor)> leerPassword;
    std::function<void(const QString &usuario, const QString &servidor, const QString &password)> guardarPassword;
    // The program's version text.  Default: Texto_Version().
    std::function<QString()> versionPrograma;
};

tServiciosRed &Servicios_Red();

enum class tResultadoConexion {
    Conectado,
    Cancelado,      // the dialog was cancelled: the program ends when it had no connection
    Repetir,        // version or address refused: the dialog comes back
    Fallo           // control tables missing: no connection
};

// The connect procedure; `arrancando` while the main window is still starting.
tResultadoConexion Conectar_Servidor(bool arrancando);
// Runs Conectar_Servidor until it gives anything but Repetir; true when connected.
bool Conectar_Servidor_Hasta_Fin(bool arrancando);
// Closes modules, databases and session; clears the connected state.
void Desconectar_Servidor();

// The built-in user and password proposed at the first connection (Secretos: the settings
// "UsuarioPrimeraConexion" and "PasswordPrimeraConexion", with built-in defaults).
QPair<QString, QString> Credenciales_Primera_Conexion();

// The block the connect procedure starts from: the settings' server block (and the remembered
// password) after a first connection, else the first-connection credentials and this
// computer's address.
tBloqueConexion Bloque_Inicial(bool primeraConexion, const QString &direccionLocal);
// Writes the block into the settings' server block (the password only to the secret store).
void Guardar_Bloque(const tBloqueConexion &bloque);

// ---------------------------------------------------------------------------------------------
// Change stamps and the module windows' poll.

// The slot a module window watches: 1 for Pets, 2 for Diary and Pictures; 0 for others.
int Ranura_De_Funcion(int funcion);
// The poll period in ms for a NumSegRefresco value: seconds x 1000, at least 1000; 30000 when
// the value cannot be read as a number.
int Intervalo_Refresco_Ms(const QVariant &numSegRefresco);
// The poll period of the server in force (30000 when it cannot be read).
int Intervalo_Refresco_Red();
// Stamps slot n (1 to 10) with the server's current time and gives the stamp back (invalid when
// nothing was written).  It becomes this copy's last seen stamp of module n only when the stamp
// it replaced was the last one seen, so that a change another copy saved since the last poll is
// still reported.  Errors are only logged.  Nothing happens when not connected.
QDateTime Grabar_Fecha_Modif_Red(int ranura);
// One poll of a module window (1, 2 or 3): true when its slot's stamp differs from the last
// one it saw (which is then updated): the window re-reads its list.  Errors are only logged,
// except a lost connection (Informar_Error_Red).
bool Hay_Cambios_Red(int funcion);
// Background work on the server: a lost connection goes to the error reporter, whose filter
// (the main window's) switches the program to its local data; any other error is only logged.
void Informar_Error_Red(const std::exception &e, const QString &mensaje);

// ---------------------------------------------------------------------------------------------
// Pessimistic record locks: a server advisory lock per table and key, held by the session.

constexpr int IntentosBloqueo = 15;
constexpr int EsperaBloqueoMs = 100;

// Locks the record for this session; after 15 tries 100 ms apart raises tErrorBd with
// CodigoErrorBd::RegistroBloqueado.
void Bloquear_Registro_Red(tConexionBd &bd, const QString &tabla, qint64 id);
void Desbloquear_Registro_Red(tConexionBd &bd, const QString &tabla, qint64 id);

// Holds a record lock for the life of the object.
class tBloqueoRegistroRed
{
public:
    tBloqueoRegistroRed(tConexionBd &bd, const QString &tabla, qint64 id);
    ~tBloqueoRegistroRed();
    tBloqueoRegistroRed(const tBloqueoRegistroRed &) = delete;
    tBloqueoRegistroRed &operator=(const tBloqueoRegistroRed &) = delete;

private:
    tConexionBd &m_bd;
    QString m_tabla;
    qint64 m_id;
};

} // namespace vandolin

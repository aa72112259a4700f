/*
 * Carries out the server connection: opening a PostgreSQL session from a tBloqueConexion, checking
 * the program and server versions, reading a user's BdRedUsuarios row for rights and allowed
 * address, and keeping the single process-wide tSesionRed. Conectar_Servidor sets the order: drop
 * any old session, get a session from the dialog hook, check versions, hand the session to the
 * data module, mark the session connected, check the client address, then fill user, server, id
 * and rights. Widgets and the main window are reached only through the tServiciosRed hooks,
 * several of which fall back to the data module when empty. Change stamps in BdRedConfig let each
 * copy see that another copy saved, and advisory locks keep two sessions off the same record.
 */
#include "network/ConexionServidorCore.h"

#include "data/ConexionPostgres.h"
#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Secretos.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/PrincipalCore.h"
#include "shell/Programa.h"

#include <QDate>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QThread>

#include <optional>

namespace vandolin {

namespace {

// Shared by the version check, when BdRedConfig cannot be read, and by Conectar_Servidor, when the
// data module's server tables do not open.
const QString TextoSinControl = QStringLiteral(
    "A connection to the server control database cannot be accomplished.\r\r"
    "Please, contact your system administrator to get more information.");

// direccion is compared only when restringido (column fIpConexion) is set.
struct tFilaUsuario
{
    qint64 id = 0;
    tFlagsUsuarioRed flags;
    bool restringido = false;
    QString direccion;
};

// The user's row; nullopt when there is none.  Read failures pass on.
std::optional<tFilaUsuario> leerUsuario(tConexionBd &bd, const QString &usuario)
{
    // The user name is sent as a bound parameter and is never spliced into the SQL text.
    const tResultadoBd r = bd.ejecutar(QStringLiteral(
        "SELECT IdRegistro, fIpConexion, sIpConexion, fAdmin, fBdsAux, fCrear, fModificar, fEliminar, fImprimir "
        "FROM BdRedUsuarios WHERE sUsuario = ?"), {usuario});
    // Only the first row is used; no row means the user is unknown.
    if (r.filas.isEmpty())
        return std::nullopt;
    const auto valor = [&r](const char *campo) { return r.Valor(0, QString::fromLatin1(campo)); };
    tFilaUsuario f;
    f.id = valor("IdRegistro").toLongLong();
    f.restringido = valor("fIpConexion").toBool();
    f.direccion = valor("sIpConexion").toString();
    // The braced list fills tFlagsUsuarioRed in its declaration order, so the column order here
    // must follow it.
    f.flags = {valor("fAdmin").toBool(), valor("fBdsAux").toBool(), valor("fCrear").toBool(),
               valor("fModificar").toBool(), valor("fEliminar").toBool(), valor("fImprimir").toBool()};
    return f;
}

// The user's row for the rights operations: an unknown user and a read failure are reported
// here and give nullopt.
std::optional<tFilaUsuario> usuarioInformado(const QString &usuario)
{
    tSesionRed &s = Sesion_Red();
    // Without a connection the result is nullopt, and nothing is shown.
    if (!s.conexion)
        return std::nullopt;
    try {
        auto fila = leerUsuario(*s.conexion, usuario);
        if (!fila)
            Avisar(QString(), QStringLiteral("The user \"%1\" cannot be found in the server.").arg(usuario), TipoAviso::Error);
        return fila;
    } catch (const std::exception &e) {
        // Read failures are shown here and not passed on, so callers only see nullopt.
        Informar_Error(e, QStringLiteral("A connection to the server users database cannot be accomplished."));
    }
    return std::nullopt;
}

QString versionPrograma()
{
    const auto &v = Servicios_Red().versionPrograma;
    // The hook can replace the version text; without it Texto_Version is used.
    return v ? v() : Texto_Version();
}

bool abrirDatosModulo(std::unique_ptr<tConexionPostgres> sesion, const QString &usuario)
{
    TFormModuloDatos *datos = FormModuloDatos();
    if (!datos)
        return false;
    datos->Fijar_Usuario_Servidor(usuario);
    // The session moves into the data module here; Sesion_Red().conexion, set just before in
    // Conectar_Servidor, points at the connection the module now owns.
    datos->Usar_Conexion(std::move(sesion));
    datos->Abrir_Bases_Datos(true);
    // Success requires both server tables open, because the rights and the stamps are read from
    // them.
    return datos->TblRedConfig->activo() && datos->TblRedUsuarios->activo();
}

void cerrarDatosModulo()
{
    if (TFormModuloDatos *datos = FormModuloDatos()) {
        datos->Cerrar_Bases_Datos_Permanentes();
        // The module's database may be absent, so it is closed only when present.
        if (datos->DbBds())
            datos->DbBds()->cerrar();
        datos->Fijar_Usuario_Servidor(QString());
        datos->Permitir_Escritura();
    }
}

void llamar(const std::function<void()> &f)
{
    if (f)
        f();
}

QDateTime leerSello(tConexionBd &bd, int ranura)
{
    // The slot number becomes the column suffix: slot 2 reads FechaModif2 of the configuration row
    // with the lowest IdRegistro.
    return bd.ejecutar(QStringLiteral("SELECT FechaModif%1 FROM BdRedConfig ORDER BY IdRegistro LIMIT 1").arg(ranura))
        .Escalar().toDateTime();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Session

std::unique_ptr<tConexionPostgres> Abrir_Sesion_Servidor(const tBloqueConexion &b, const QString &base)
{
    tParametrosPostgres p;
    // A host name wins over the address; both are trimmed, so a host of only spaces falls back to
    // the address.
    p.servidor = b.nombreOrdenador.trimmed().isEmpty() ? Compactar_Direccion(b.direccionIP.trimmed())
                                                       : b.nombreOrdenador.trimmed();
    p.puerto = b.puerto;
    p.baseDatos = base;
    p.usuario = b.usuario;
    p.clave = b.password;
    try {
        return std::make_unique<tConexionPostgres>(p);
    } catch (const tErrorBd &e) {
        // PostgreSQL answers "no pg_hba.conf entry" when no rule admits this client, so the error
        // is rethrown with its own code and the caller can tell a refused computer from a wrong
        // password.
        if (e.Mensaje().contains(QLatin1String("no pg_hba.conf entry")))
            throw tErrorBd(e.Mensaje(), CodigoErrorBd::EquipoNoPermitido);
        // A connection lost while opening is reported as the server being unavailable.
        if (e.Codigo() == CodigoErrorBd::ConexionPerdida)
            throw tErrorBd(e.Mensaje(), CodigoErrorBd::ServidorNoDisponible);
        // Any other failure passes on unchanged.
        throw;
    }
}

tSesionRed &Sesion_Red()
{
    // A function-local static: created on first use and shared by the whole process.
    static tSesionRed sesion;
    return sesion;
}

bool Conectado_Servidor()
{
    const tSesionRed &s = Sesion_Red();
    // All three must hold; during Conectar_Servidor the pointer is set before the flag, so the
    // session does not count as connected until the data module is open.
    return s.conectado && s.conexion && s.conexion->abierta();
}

tServiciosRed &Servicios_Red()
{
    static tServiciosRed servicios;
    return servicios;
}

// ---------------------------------------------------------------------------------------------
// Versions

int Comparar_Versiones(const QString &a, const QString &b)
{
    // Versions split at dots; e.g. "1.10" against "1.9" compares 1=1 and then 10>9, giving 1.
    const QStringList pa = a.trimmed().split(QLatin1Char('.')), pb = b.trimmed().split(QLatin1Char('.'));
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        // A missing part counts as "0", so "1.10" equals "1.10.0".
        const QString x = pa.value(i, QStringLiteral("0")), y = pb.value(i, QStringLiteral("0"));
        bool nx = false, ny = false;
        const qlonglong vx = x.toLongLong(&nx), vy = y.toLongLong(&ny);
        // Parts compare as numbers when both are numeric, otherwise as strings; the result is
        // reduced to -1, 0 or 1.
        const int c = nx && ny ? (vx < vy ? -1 : vx > vy ? 1 : 0) : QString::compare(x, y);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

tResultadoVersion Resultado_Version(const QString &programa, const QString &minPrograma, const QString &admin)
{
    // The program check comes first, so a program that is too old is reported even when the server
    // is also out of date.
    if (Comparar_Versiones(programa, minPrograma) < 0)
        return tResultadoVersion::ProgramaAntiguo;
    // Server databases written by an administration version older than VersionAdminActual must be
    // upgraded before any program connects.
    if (Comparar_Versiones(admin, QString::fromLatin1(VersionAdminActual)) < 0)
        return tResultadoVersion::ServidorSinActualizar;
    return tResultadoVersion::Correcta;
}

bool Comprobar_Version_Servidor(tConexionBd &bd, const QString &programa)
{
    tResultadoBd r;
    try {
        r = bd.ejecutar(QStringLiteral("SELECT sVersionAdmin, sVersionMinPrograma FROM BdRedConfig ORDER BY IdRegistro LIMIT 1"));
    } catch (const std::exception &) {
        // A failed query is handled like a missing configuration row.
        r = tResultadoBd();
    }
    if (r.filas.isEmpty()) {
        Avisar(QString(), TextoSinControl, TipoAviso::Error);
        return false;
    }
    const QString minimo = r.Valor(0, QStringLiteral("sVersionMinPrograma")).toString();
    switch (Resultado_Version(programa, minimo, r.Valor(0, QStringLiteral("sVersionAdmin")).toString())) {
    case tResultadoVersion::ProgramaAntiguo:
        Avisar(QString(), QStringLiteral("To connect to the server you must run at least version %1 of this program.\r\r"
                                         "Please, contact your system administrator to get more information.").arg(minimo),
               TipoAviso::Advertencia);
        return false;
    case tResultadoVersion::ServidorSinActualizar:
        Avisar(QString(), QStringLiteral("Before connecting to the server, the system administrator must run the Server "
                                         "Administration program to upgrade the server databases.\r\r"
                                         "Please, contact your system administrator to get more information."),
               TipoAviso::Advertencia);
        return false;
    // Correcta lets the connection go on.
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Rights

tConjuntoDerechos Derechos_Usuario_Red(const QString &usuario)
{
    if (!Conectado_Servidor())
        return {};
    const auto fila = usuarioInformado(usuario);
    return fila ? tConjuntoDerechos::De_Flags(fila->flags) : tConjuntoDerechos();
}

tConjuntoDerechos Derechos_Usuario_Dataset(const QString &usuario, int funcion, bool abierto)
{
    if (!Conectado_Servidor())
        return {};
    // Functions 1 to 3 are module datasets: they carry the user's rights only while the dataset is
    // open. Any other dataset carries rights only when the user also holds TablasAuxiliares; e.g.
    // function 5 for a user without it gives the empty set.
    const bool modulo = funcion >= 1 && funcion <= 3;
    if (modulo && !abierto)
        return {};
    const tConjuntoDerechos d = Derechos_Usuario_Red(usuario);
    return modulo || d.Contiene(ElementoDerecho::TablasAuxiliares) ? d : tConjuntoDerechos();
}

tConjuntoDerechos Derechos_Usuario_Dataset(const QString &usuario, const tDataset *dataset)
{
    const TFormModuloDatos *datos = FormModuloDatos();
    // Without a data module the function is 0, which is handled as a dataset outside the modules.
    const int funcion = datos ? datos->Funcion_De_Dataset(dataset) : 0;
    return Derechos_Usuario_Dataset(usuario, funcion, dataset && dataset->activo());
}

bool Tiene_Derecho_Red(const QString &usuario, int elemento)
{
    // When not connected every element is allowed, and an out-of-range element is refused only
    // while connected.
    if (!Conectado_Servidor())
        return true;
    if (elemento < 0 || elemento > ElementoDerecho::Ultimo)
        return false;
    return Derechos_Usuario_Red(usuario).Contiene(elemento);
}

bool Usuario_Permitido_Desde(const QString &usuario, const QStringList &direcciones)
{
    const auto fila = usuarioInformado(usuario);
    // An unknown user, or a row that cannot be read, is refused.
    if (!fila)
        return false;
    // An unrestricted user may connect from any address.
    if (!fila->restringido)
        return true;
    for (const QString &d : direcciones)
        if (!d.isEmpty() && fila->direccion == Rellenar_Direccion(d))
            return true;
    return false;
}

qint64 Numero_Usuario_Red(const QString &usuario)
{
    const auto fila = usuarioInformado(usuario);
    // 0 stands for an unknown user.
    return fila ? fila->id : 0;
}

QStringList Direcciones_Conexion(tConexionBd &bd)
{
    QString vista;
    try {
        // The server's view of the client address is preferred, since it is the address the server
        // actually sees.
        vista = bd.ejecutar(QStringLiteral("SELECT host(inet_client_addr())")).Escalar().toString();
    } catch (const std::exception &) {
        vista.clear();
    }
    // On a Unix-domain socket PostgreSQL's inet_client_addr is null, so the text is empty and the
    // computer's own IPv4 addresses are used instead.
    if (!vista.isEmpty())
        return {Rellenar_Direccion(vista)};
    QStringList propias;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            propias << Rellenar_Direccion(a.toString());
    return propias;
}

// ---------------------------------------------------------------------------------------------
// Connect and disconnect

QPair<QString, QString> Credenciales_Primera_Conexion()
{
    return {Secreto(tSecreto::UsuarioPrimeraConexion), Secreto(tSecreto::PasswordPrimeraConexion)};
}

tBloqueConexion Bloque_Inicial(bool primeraConexion, const QString &direccionLocal)
{
    const trServidor &o = Opciones().Servidor;
    tBloqueConexion b;
    // Port and connection kind always come from the settings, on a first connection too.
    b.puerto = o.Puerto;
    b.tipoConexion = o.TipoConexion;
    if (!primeraConexion) {
        b.usuario = o.Usuario;
        b.nombreOrdenador = o.NombreOrdenador;
        b.direccionIP = Rellenar_Direccion(o.DireccionIP);
        const auto &leer = Servicios_Red().leerPassword;
        // The store key is the host name, or else the address, matching the key Guardar_Bloque
        // writes with.
        b.password = leer ? leer(b.usuario, b.nombreOrdenador.isEmpty() ? b.direccionIP : b.nombreOrdenador) : QString();
        return b;
    }
    const auto &credenciales = Servicios_Red().credencialesPrimeraConexion;
    // The hook can supply the first-connection credentials; otherwise they come from
    // Credenciales_Primera_Conexion.
    const auto c = credenciales ? credenciales() : Credenciales_Primera_Conexion();
    b.usuario = c.first;
    b.password = c.second;
    b.direccionIP = direccionLocal;
    return b;
}

void Guardar_Bloque(const tBloqueConexion &b)
{
    trServidor &o = Opciones().Servidor;
    o.NombreOrdenador = b.nombreOrdenador.trimmed();
    o.DireccionIP = Rellenar_Direccion(b.direccionIP);
    o.Puerto = b.puerto;
    o.Usuario = b.usuario;
    // The settings never keep the password; only the secret-store hook receives it.
    o.Password.clear();
    o.TipoConexion = b.tipoConexion;
    if (const auto &guardar = Servicios_Red().guardarPassword)
        guardar(b.usuario, o.NombreOrdenador.isEmpty() ? o.DireccionIP : o.NombreOrdenador, b.password);
}

tResultadoConexion Conectar_Servidor(bool arrancando)
{
    CursorEspera cursor;
    const tServiciosRed &sr = Servicios_Red();
    // Any earlier session is dropped before the dialog opens, so a reconnect never leaves two
    // sessions.
    Desconectar_Servidor();
    // A last-connection date of 0 means this computer has never connected, which selects the
    // first-connection defaults.
    const bool primera = Opciones().FechaUltimaConexion == 0;
    QString nombreLocal, direccionLocal, error;
    Leer_Host_Local(nombreLocal, direccionLocal, error);
    tBloqueConexion bloque = Bloque_Inicial(primera, direccionLocal);
    tOpcionesDialogoConexion opciones;
    opciones.autoConectar = arrancando;
    opciones.primeraConexion = primera;
    std::unique_ptr<tConexionPostgres> sesion = sr.dialogo ? sr.dialogo(bloque, opciones) : nullptr;
    if (!sesion) {
        Desconectar_Servidor();
        // A null session from the dialog, or no dialog hook at all, ends the loop of
        // Conectar_Servidor_Hasta_Fin.
        return tResultadoConexion::Cancelado;
    }
    if (!Comprobar_Version_Servidor(*sesion, versionPrograma())) {
        Desconectar_Servidor();
        // Repetir shows the dialog again, letting the user try another server.
        return tResultadoConexion::Repetir;
    }
    tSesionRed &s = Sesion_Red();
    // The raw pointer is taken before the session moves into the data module below.
    s.conexion = sesion.get();
    // The addresses are read while this function still owns the session.
    const QStringList direcciones = Direcciones_Conexion(*sesion);
    const bool abiertas = sr.abrirDatos ? sr.abrirDatos(std::move(sesion), bloque.usuario)
                                        : abrirDatosModulo(std::move(sesion), bloque.usuario);
    if (!abiertas) {
        Avisar(QString(), TextoSinControl, TipoAviso::Error);
        Desconectar_Servidor();
        return tResultadoConexion::Fallo;
    }
    // Read as the connected user: the session counts as connected for the rights operations.
    s.conectado = true;
    if (!Usuario_Permitido_Desde(bloque.usuario, direcciones)) {
        Avisar(QString(), QStringLiteral("A connection to the server cannot be accomplished from this computer (IP %1).\r\r"
                                         "Please, contact your system administrator to get more information.")
                              .arg(Compactar_Direccion(direcciones.value(0))),
               TipoAviso::Advertencia);
        Desconectar_Servidor();
        // Repetir: a refused address returns to the dialog rather than ending the loop.
        return tResultadoConexion::Repetir;
    }
    s.usuario = bloque.usuario;
    s.servidor = bloque.nombreOrdenador.trimmed().isEmpty() ? Compactar_Direccion(bloque.direccionIP)
                                                            : bloque.nombreOrdenador.trimmed();
    // Read after the connected flag is set, since the rights queries return nothing until then.
    s.idRegistro = Numero_Usuario_Red(bloque.usuario);
    s.derechos = Derechos_Usuario_Red(bloque.usuario);
    // Cleared stamps make the first poll of each slot report a change.
    s.ultimosSellos.fill(QDateTime());
    // The block is saved only when the settings ask for it, or on the first connection, so that
    // later starts have defaults.
    if (Opciones().ParamVentanas || primera)
        Guardar_Bloque(bloque);
    // The date is stored as a day count at today's midnight, and it is never 0 after this, ending
    // first-connection mode.
    Opciones().FechaUltimaConexion = FechaHora_A_Dias(QDateTime(QDate::currentDate(), QTime(0, 0)));
    llamar(sr.refrescarPrincipal);
    // A first run of the program uses the hook, or the data module when no hook is set.
    if (Opciones().NumEjecuciones == 1) {
        if (sr.primerArranque)
            sr.primerArranque();
        else if (TFormModuloDatos *datos = FormModuloDatos())
            datos->Primer_Arranque_Servidor();
    }
    return tResultadoConexion::Conectado;
}

bool Conectar_Servidor_Hasta_Fin(bool arrancando)
{
    tResultadoConexion r;
    do
        r = Conectar_Servidor(arrancando);
    while (r == tResultadoConexion::Repetir);
    return r == tResultadoConexion::Conectado;
}

void Desconectar_Servidor()
{
    const tServiciosRed &sr = Servicios_Red();
    tSesionRed &s = Sesion_Red();
    // The close hooks run only when there was a session, so a disconnect while already
    // disconnected does nothing but reset the fields.
    const bool habia = s.conexion != nullptr || s.conectado;
    if (habia)
        llamar(sr.cerrarModulos);
    s.conectado = false;
    s.desconexionPendiente = false;
    s.usuario.clear();
    s.servidor.clear();
    s.idRegistro = 0;
    s.derechos = {};
    s.conexion = nullptr;
    if (habia) {
        if (sr.cerrarDatos)
            sr.cerrarDatos();
        else
            cerrarDatosModulo();
    }
}

// ---------------------------------------------------------------------------------------------
// Change stamps

int Ranura_De_Funcion(int funcion)
{
    switch (funcion) {
    case 1: return 1;
    // Functions 2 and 3 share slot 2, so a save in either is seen by both; any other function has
    // no stamp.
    case 2: case 3: return 2;
    default: return 0;
    }
}

int Intervalo_Refresco_Ms(const QVariant &valor)
{
    bool numero = false;
    // A null or non-numeric value gives 30 s.
    const qlonglong segundos = valor.isNull() ? 0 : valor.toLongLong(&numero);
    if (!numero)
        return 30000;
    // Fewer than 1 second gives 1 s, and more than a day is capped at a day: 10 gives 10000 ms, 0
    // gives 1000 ms, 100000 gives 86400000 ms, which still fits in an int.
    return segundos < 1 ? 1000 : int(qMin<qlonglong>(segundos, 24 * 3600) * 1000);
}

int Intervalo_Refresco_Red()
{
    tSesionRed &s = Sesion_Red();
    // Without a connection, or on a read error, the interval is 30 s.
    if (!s.conexion)
        return 30000;
    try {
        return Intervalo_Refresco_Ms(
            s.conexion->ejecutar(QStringLiteral("SELECT NumSegRefresco FROM BdRedConfig ORDER BY IdRegistro LIMIT 1")).Escalar());
    } catch (const std::exception &) {
        return 30000;
    }
}

QDateTime Grabar_Fecha_Modif_Red(int ranura)
{
    tSesionRed &s = Sesion_Red();
    // Slots range from 1 to 10; outside that range, or when not connected, the result is an
    // invalid QDateTime.
    if (!Conectado_Servidor() || ranura < 1 || ranura > 10)
        return QDateTime();
    const QString campo = QStringLiteral("FechaModif%1").arg(ranura);
    try {
        // The server's clock, to the millisecond and always past the stamp it replaces: copies
        // whose clocks differ, or two saves in the same second, still give stamps that differ.
        // The stamp replaced comes back too, read under the row's lock.
        const tResultadoBd r = s.conexion->ejecutar(
            QStringLiteral("WITH antes AS (SELECT IdRegistro, %1 AS previo FROM BdRedConfig "
                           "WHERE IdRegistro = (SELECT min(IdRegistro) FROM BdRedConfig) FOR UPDATE) "
                           "UPDATE BdRedConfig c SET %1 = greatest(clock_timestamp()::timestamp(3), c.%1 + interval '1 millisecond') "
                           "FROM antes WHERE c.IdRegistro = antes.IdRegistro RETURNING c.%1, antes.previo").arg(campo));
        if (r.filas.isEmpty())
            throw ErrorBaseDatos(QStringLiteral("The server has no configuration record"));
        // This copy's own change is not news to it, but a change another copy stamped since the
        // last poll still is: the last seen stamp moves only when it was the one replaced.
        const QDateTime sello = r.filas[0].value(0).toDateTime();
        QDateTime &visto = s.ultimosSellos[size_t(ranura)];
        if (r.filas[0].value(1).toDateTime() == visto)
            visto = sello;
        return sello;
    } catch (const std::exception &e) {
        // A failed stamp is only logged, and the save that asked for it is not undone.
        Anotar_Error(e, QStringLiteral("Error al grabar ") + campo + QStringLiteral(" en Red"));
    }
    return QDateTime();
}

bool Hay_Cambios_Red(int funcion)
{
    tSesionRed &s = Sesion_Red();
    const int ranura = Ranura_De_Funcion(funcion);
    // Functions without a slot never report changes.
    if (!Conectado_Servidor() || ranura == 0)
        return false;
    try {
        const QDateTime sello = leerSello(*s.conexion, ranura);
        QDateTime &visto = s.ultimosSellos[size_t(funcion)];
        // An unchanged stamp is not news; a new one is remembered, so each change is reported only
        // once.
        if (sello == visto)
            return false;
        visto = sello;
        return true;
    } catch (const std::exception &e) {
        // A lost connection is shown to the user; other errors only go to the log.
        Informar_Error_Red(e, QStringLiteral("Error TimerActualizarRed"));
    }
    return false;
}

void Informar_Error_Red(const std::exception &e, const QString &mensaje)
{
    // Lost connections are shown to the user; any other error is only written to the log.
    if (Es_Error_Conexion_Perdida(e))
        Informar_Error(e, mensaje);
    else
        Anotar_Error(e, mensaje);
}

// ---------------------------------------------------------------------------------------------
// Record locks

void Bloquear_Registro_Red(tConexionBd &bd, const QString &tabla, qint64 id)
{
    // A session-level advisory lock keyed by the hash of the lowercased table name and the id, so
    // the case of the table name does not matter; it is held until unlocked or until the session
    // ends.
    const QString sql = QStringLiteral("SELECT pg_try_advisory_lock(hashtext(lower(?)), CAST(? AS integer))");
    for (int intento = 1; intento <= IntentosBloqueo; ++intento) {
        if (bd.ejecutar(sql, {tabla, id}).Escalar().toBool())
            return;
        // IntentosBloqueo attempts with a pause between them and none after the last, so the
        // longest wait is (IntentosBloqueo - 1) × EsperaBloqueoMs.
        if (intento < IntentosBloqueo)
            QThread::msleep(EsperaBloqueoMs);
    }
    // The RegistroBloqueado code lets callers tell a record held by another user from other
    // database errors.
    throw tErrorBd(QStringLiteral("The record %1 of %2 is locked by another user").arg(id).arg(tabla),
                   CodigoErrorBd::RegistroBloqueado);
}

void Desbloquear_Registro_Red(tConexionBd &bd, const QString &tabla, qint64 id)
{
    // It releases one hold of the same key that Bloquear_Registro_Red computed.
    bd.ejecutar(QStringLiteral("SELECT pg_advisory_unlock(hashtext(lower(?)), CAST(? AS integer))"), {tabla, id});
}

tBloqueoRegistroRed::tBloqueoRegistroRed(tConexionBd &bd, const QString &tabla, qint64 id)
    : m_bd(bd), m_tabla(tabla), m_id(id)
{
    // A constructor that throws leaves no object, so the destructor never unlocks a lock that was
    // never taken.
    Bloquear_Registro_Red(bd, tabla, id);
}

tBloqueoRegistroRed::~tBloqueoRegistroRed()
{
    // Errors are logged rather than thrown, because an exception leaving a destructor would end
    // the program.
    try {
        Desbloquear_Registro_Red(m_bd, m_tabla, m_id);
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("Desbloquear_Registro_Red"));
    }
}

} // namespace vandolin

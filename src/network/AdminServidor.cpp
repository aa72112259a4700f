/*
 * Administers the server database of a multi-user install through a PostgreSQL connection. Each
 * program user is both a login role on the server and a row in BdRedUsuarios; the user's flags
 * become table grants, and administrators also join a per-database owners' role. The order of use
 * is: create the database, prepare its tables and configuration record on a connection to it (the
 * version and refresh setters need that record), then add and change users. Every failure is
 * thrown as ErrorPrograma, and changes that take several statements run inside one tTransaccionBd
 * that is confirmed only after the last one.
 */
#include "network/AdminServidor.h"

#include "data/ConexionPostgres.h"
#include "data/ConexionSqlCipher.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "data/NombresBd.h"
#include "shell/Excepcion.h"
#include "shell/Programa.h"

#include <QFileInfo>

#include <algorithm>

namespace vandolin {

namespace {

// Tables whose changes follow the create, modify and delete rights.
const QStringList &tablasModulos()
{
    // Built once on first call from the Latin-1 table-name constants.
    static const QStringList t = {QString::fromLatin1(Tablas::BdMascotas), QString::fromLatin1(Tablas::BdPpal),
                                  QString::fromLatin1(Tablas::BdBlobs)};
    return t;
}

// Tables that only the lookup-tables right may change.
const QStringList &tablasAuxiliares()
{
    static const QStringList t = {QString::fromLatin1(Tablas::BdEspecies), QString::fromLatin1(Tablas::BdRazas),
                                  QString::fromLatin1(Tablas::BdPaises), QString::fromLatin1(Tablas::BdGrupos),
                                  QString::fromLatin1(Tablas::BdAgenda)};
    return t;
}

// Lower-cases before quoting, because PostgreSQL matches a quoted identifier exactly, while
// unquoted names in statements fold to lower case.
QString tablaSql(const QString &tabla) { return Identificador_Sql(tabla.toLower()); }

// [[noreturn]] lets callers go on without a return after a failed check.
[[noreturn]] void fallar(const QString &mensaje) { throw ErrorPrograma(mensaje); }

// The Comprobar_* checks return an empty string when the text is valid, and a message otherwise;
// the message becomes the exception.
void comprobar(const QString &error)
{
    if (!error.isEmpty())
        fallar(error);
}

bool existeRol(tConexionBd &bd, const QString &rol)
{
    // pg_roles lists the roles of the whole server, not just this database, so a name taken in
    // another database also counts.
    return bd.ejecutar(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {rol}).Escalar().toLongLong() > 0;
}

bool existeUsuario(tConexionBd &bd, const QString &usuario)
{
    return bd.ejecutar(QStringLiteral("SELECT count(*) FROM BdRedUsuarios WHERE sUsuario = ?"), {usuario})
               .Escalar().toLongLong() > 0;
}

QString direccionGuardada(const QString &direccion)
{
    // A blank address is stored as a null string; otherwise the trimmed text goes through
    // Rellenar_Direccion.
    return direccion.trimmed().isEmpty() ? QString() : Rellenar_Direccion(direccion.trimmed());
}

QVariantList valoresFila(const tUsuarioRed &u)
{
    const QString ip = direccionGuardada(u.direccionIP);
    // The order matches the columns after sUsuario in the INSERT of Crear_Usuario_Red and the SET
    // list of Cambiar_Usuario_Red. fIpConexion is true only when an address is kept.
    return {u.nombreCompleto, !ip.isEmpty(), ip, u.notas, u.flags.fAdmin, u.flags.fBdsAux, u.flags.fCrear,
            u.flags.fModificar, u.flags.fEliminar, u.flags.fImprimir};
}

// The tables of a server database belong to a role of their own, without login, whose members
// are the program's administrators: the server lets only owners compress and repair a table.
QString rolPropietarios(tConexionBd &bd)
{
    // The role is named after the current database, so each database on the server has its own
    // owners' role. Example: database clinica gives the role clinica_propietarios.
    return bd.ejecutar(QStringLiteral("SELECT current_database()")).Escalar().toString() + QStringLiteral("_propietarios");
}

void asegurarPropietarios(tConexionBd &bd)
{
    const QString rol = rolPropietarios(bd);
    // Created only once, and NOLOGIN so nobody can connect as it.
    if (!existeRol(bd, rol))
        bd.ejecutar(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(Identificador_Sql(rol)));
    // Every table is handed over again on each call, so tables added since the last call also end
    // up owned by the role.
    for (const QString &tabla : bd.tablas())
        bd.ejecutar(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(tablaSql(tabla), Identificador_Sql(rol)));
}

void aplicarPrivilegios(tConexionBd &bd, const QString &rol, const tFlagsUsuarioRed &flags)
{
    // The statements come revokes first, so rights the flags no longer allow are gone before the
    // new grants apply.
    for (const QString &s : Sentencias_Privilegios(rol, flags))
        bd.ejecutar(s);
    asegurarPropietarios(bd);
    const bool administrador = tConjuntoDerechos::De_Flags(flags).Contiene(ElementoDerecho::Administrador);
    // Administrators become members of the owners' role, and others are taken out of it, so a user
    // stripped of the admin flag loses owner rights too.
    bd.ejecutar((administrador ? QStringLiteral("GRANT %1 TO %2") : QStringLiteral("REVOKE %1 FROM %2"))
                    .arg(Identificador_Sql(rolPropietarios(bd)), Identificador_Sql(rol)));
}

// Four numbers of up to three digits, each up to 255, joined by dots (padded or not).
bool esDireccionIPv4(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char('.'));
    if (partes.size() != 4)
        return false;
    for (const QString &p : partes) {
        // The digit test comes before toInt, so a part such as +4 fails even though toInt would
        // read it.
        if (p.isEmpty() || p.size() > 3 || !std::all_of(p.begin(), p.end(), [](QChar c) { return c >= '0' && c <= '9'; })
            || p.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

QString Identificador_Sql(const QString &nombre)
{
    // Embedded quotes are doubled and the whole name is quoted, so any text becomes a single
    // identifier with its case kept. Example: ab"c becomes "ab""c".
    QString n = nombre;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString Comprobar_Usuario_Red(const tUsuarioRed &u)
{
    const QString nombre = u.usuario;
    // The checks run in order and the first failure's message is returned; an empty string means
    // the user is valid.
    if (nombre.trimmed().isEmpty())
        return QStringLiteral("The user name cannot be empty.");
    // The name is compared untrimmed, so " ana" fails here rather than being trimmed silently.
    if (nombre != nombre.trimmed())
        return QStringLiteral("The user name cannot begin or end with blanks.");
    // The length is counted in QString UTF-16 units.
    if (nombre.size() > LongitudMaximaUsuario)
        return QStringLiteral("The user name \"%1\" is longer than %2 characters.").arg(nombre).arg(LongitudMaximaUsuario);
    for (const QChar c : nombre)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The user name cannot hold control characters.");
    // PostgreSQL keeps role names beginning with pg_, and the user name becomes a role name.
    if (nombre.startsWith(QLatin1String("pg_"), Qt::CaseInsensitive))
        return QStringLiteral("The user name cannot begin with \"pg_\" (the server keeps those names).");
    if (u.nombreCompleto.size() > 50)
        return QStringLiteral("The full name is longer than 50 characters.");
    const QString ip = u.direccionIP.trimmed();
    // The address is optional; only a non-blank one must be four numbers.
    if (!ip.isEmpty() && !esDireccionIPv4(ip))
        return QStringLiteral("\"%1\" is not a network address of four numbers (for example 192.168.1.20).").arg(ip);
    return QString();
}

QString Comprobar_Clave_Red(const QString &clave)
{
    if (clave.isEmpty())
        return QStringLiteral("The password cannot be empty.");
    if (clave.size() > LongitudMaximaClave)
        return QStringLiteral("The password is longer than %1 characters.").arg(LongitudMaximaClave);
    return QString();
}

QString Comprobar_Version_Red(const QString &version)
{
    // Example: 2.10 passes, while 10.2.10 (seven characters) and "2 1" (a blank) fail.
    if (version.isEmpty() || version.size() > 4 || version.contains(QLatin1Char(' ')))
        return QStringLiteral("The version \"%1\" must have 1 to 4 characters and no blanks (for example 2.10).").arg(version);
    return QString();
}

// Builds the whole privilege set of a role from nothing: everything is revoked first, every role
// may read every table, and then the flags add writes.
QStringList Sentencias_Privilegios(const QString &rol, const tFlagsUsuarioRed &flags)
{
    namespace E = ElementoDerecho;
    const QString r = Identificador_Sql(rol);
    const tConjuntoDerechos d = tConjuntoDerechos::De_Flags(flags);
    QStringList s;
    s << QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(r)
      << QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1").arg(r)
      << QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(r);
    // An administrator may load records with their keys (the sample records of a new server),
    // which moves the key counters on.
    if (d.Contiene(E::Administrador))
        s << QStringLiteral("GRANT USAGE, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(r);
    QStringList sellos;
    // The columns fechamodif1 to fechamodif10 of BdRedConfig are the only ones there that any user
    // may update; BdConfig is writable in full by everyone.
    for (int i = 1; i <= 10; ++i)
        sellos << QStringLiteral("fechamodif%1").arg(i);
    s << QStringLiteral("GRANT UPDATE (%1) ON %2 TO %3").arg(sellos.join(QStringLiteral(", ")), tablaSql(QString::fromLatin1(Tablas::BdRedConfig)), r)
      << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(tablaSql(QString::fromLatin1(Tablas::BdConfig)), r);
    // Example: the create and delete flags without modify give GRANT INSERT, DELETE on each of the
    // three module tables; with none of the three flags no write grant is added.
    QStringList modulos;
    if (d.Contiene(E::Crear))
        modulos << QStringLiteral("INSERT");
    if (d.Contiene(E::Modificar))
        modulos << QStringLiteral("UPDATE");
    if (d.Contiene(E::Eliminar))
        modulos << QStringLiteral("DELETE");
    if (!modulos.isEmpty())
        for (const QString &t : tablasModulos())
            s << QStringLiteral("GRANT %1 ON %2 TO %3").arg(modulos.join(QStringLiteral(", ")), tablaSql(t), r);
    // The lookup tables and the Agenda follow only this right, whatever the create, modify and
    // delete flags say.
    if (d.Contiene(E::TablasAuxiliares))
        for (const QString &t : tablasAuxiliares())
            s << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(tablaSql(t), r);
    return s;
}

bool Crear_Base_Datos_Red(tConexionBd &servidor, const QString &base)
{
    // An empty name throws; an existing database gives false and is left as it is.
    if (base.trimmed().isEmpty())
        fallar(QStringLiteral("The database name cannot be empty."));
    if (servidor.ejecutar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {base}).Escalar().toLongLong() > 0)
        return false;
    // Copying template0 lets the database take UTF8 whatever encoding template1 has.
    servidor.ejecutar(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(Identificador_Sql(base)));
    return true;
}

void Preparar_Tablas_Red(tConexionBd &bd, const QString &base)
{
    // Called ahead of reading the table definitions below.
    Registrar_Tablas_Programa();
    tTransaccionBd transaccion(bd);
    // Only missing tables are created, so running this again on a prepared database adds new
    // tables and leaves existing ones and their data alone.
    for (const QList<tDefTabla> *lista : {&Definiciones_Tablas_Locales(), &Definiciones_Tablas_Servidor()})
        for (const tDefTabla &t : *lista)
            if (!bd.existeTabla(t.nombre))
                bd.crearTabla(t);
    // With PUBLIC's rights taken away, ordinary users connect only through the CONNECT grant that
    // Crear_Usuario_Red gives each role.
    bd.ejecutar(QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(Identificador_Sql(base)));
    bd.ejecutar(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    // The configuration record is added only to an empty table, so repeated runs never add a
    // second one.
    if (bd.ejecutar(QStringLiteral("SELECT count(*) FROM BdRedConfig")).Escalar().toLongLong() == 0)
        bd.ejecutar(QStringLiteral("INSERT INTO BdRedConfig (sVersionAdmin, sVersionMinPrograma, NumSegRefresco) VALUES (?, ?, ?)"),
                    {QString::fromLatin1(VersionAdminActual), Texto_Version(), SegundosRefrescoDefecto});
    transaccion.confirmar();
}

QList<tUsuarioRed> Usuarios_Red(tConexionBd &bd)
{
    // Ordered by user name; when fIpConexion is false the address is left empty, whatever
    // sIpConexion holds.
    const tResultadoBd r = bd.ejecutar(QStringLiteral(
        "SELECT IdRegistro, sUsuario, sNombreCompleto, fIpConexion, sIpConexion, mNotas, fAdmin, fBdsAux, fCrear, "
        "fModificar, fEliminar, fImprimir FROM BdRedUsuarios ORDER BY sUsuario"));
    QList<tUsuarioRed> usuarios;
    for (int f = 0; f < r.filas.size(); ++f) {
        tUsuarioRed u;
        u.idRegistro = r.Valor(f, QStringLiteral("IdRegistro")).toLongLong();
        u.usuario = r.Valor(f, QStringLiteral("sUsuario")).toString();
        u.nombreCompleto = r.Valor(f, QStringLiteral("sNombreCompleto")).toString();
        if (r.Valor(f, QStringLiteral("fIpConexion")).toBool())
            u.direccionIP = r.Valor(f, QStringLiteral("sIpConexion")).toString();
        u.notas = r.Valor(f, QStringLiteral("mNotas")).toString();
        // Aggregate initialisation fills members in declaration order, so this column order must
        // follow the members of tFlagsUsuarioRed.
        u.flags = {r.Valor(f, QStringLiteral("fAdmin")).toBool(), r.Valor(f, QStringLiteral("fBdsAux")).toBool(),
                   r.Valor(f, QStringLiteral("fCrear")).toBool(), r.Valor(f, QStringLiteral("fModificar")).toBool(),
                   r.Valor(f, QStringLiteral("fEliminar")).toBool(), r.Valor(f, QStringLiteral("fImprimir")).toBool()};
        usuarios << u;
    }
    return usuarios;
}

void Crear_Usuario_Red(tConexionPostgres &bd, const QString &base, const tUsuarioRed &u, const QString &clave)
{
    comprobar(Comprobar_Usuario_Red(u));
    comprobar(Comprobar_Clave_Red(clave));
    // Both checks run before anything is written: the program's user list and the server's roles,
    // since a role may exist without a row here.
    if (existeUsuario(bd, u.usuario))
        fallar(QStringLiteral("The user \"%1\" exists already.").arg(u.usuario));
    if (existeRol(bd, u.usuario))
        fallar(QStringLiteral("The server has a role named \"%1\" already; choose another user name.").arg(u.usuario));
    const QString rol = Identificador_Sql(u.usuario);
    // The password is turned into a verifier before the transaction, and only the verifier is sent
    // in the CREATE ROLE statement.
    const QString verificador = bd.Verificador_Clave(u.usuario, clave);
    tTransaccionBd transaccion(bd);
    bd.ejecutar(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(rol, tDialecto::Literal_Texto(verificador)));
    bd.ejecutar(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(Identificador_Sql(base), rol));
    // Runs after CONNECT is granted, inside the same transaction, so a failed grant leaves the
    // transaction unconfirmed.
    aplicarPrivilegios(bd, u.usuario, u.flags);
    // sUsuario first, then the ten values of valoresFila, for the eleven placeholders.
    QVariantList valores = {u.usuario};
    valores << valoresFila(u);
    bd.ejecutar(QStringLiteral("INSERT INTO BdRedUsuarios (sUsuario, sNombreCompleto, fIpConexion, sIpConexion, mNotas, "
                               "fAdmin, fBdsAux, fCrear, fModificar, fEliminar, fImprimir) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                valores);
    transaccion.confirmar();
}

void Cambiar_Usuario_Red(tConexionBd &bd, const tUsuarioRed &u)
{
    comprobar(Comprobar_Usuario_Red(u));
    // The user name is the key and is never changed here; only the other fields and the grants
    // are.
    if (!existeUsuario(bd, u.usuario))
        fallar(QStringLiteral("The user \"%1\" cannot be found in the server.").arg(u.usuario));
    tTransaccionBd transaccion(bd);
    // The user name goes last for the WHERE placeholder.
    QVariantList valores = valoresFila(u);
    valores << u.usuario;
    bd.ejecutar(QStringLiteral("UPDATE BdRedUsuarios SET sNombreCompleto = ?, fIpConexion = ?, sIpConexion = ?, mNotas = ?, "
                               "fAdmin = ?, fBdsAux = ?, fCrear = ?, fModificar = ?, fEliminar = ?, fImprimir = ? "
                               "WHERE sUsuario = ?"),
                valores);
    // The grants are rebuilt from nothing, so lowered flags take effect as well as raised ones.
    aplicarPrivilegios(bd, u.usuario, u.flags);
    transaccion.confirmar();
}

void Cambiar_Clave_Usuario_Red(tConexionPostgres &bd, const QString &usuario, const QString &clave)
{
    comprobar(Comprobar_Clave_Red(clave));
    // A password change needs both the program's row and the server role.
    if (!existeUsuario(bd, usuario) || !existeRol(bd, usuario))
        fallar(QStringLiteral("The user \"%1\" cannot be found in the server.").arg(usuario));
    bd.ejecutar(QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                    .arg(Identificador_Sql(usuario), tDialecto::Literal_Texto(bd.Verificador_Clave(usuario, clave))));
}

void Quitar_Usuario_Red(tConexionBd &bd, const QString &base, const QString &usuario)
{
    if (!existeUsuario(bd, usuario))
        fallar(QStringLiteral("The user \"%1\" cannot be found in the server.").arg(usuario));
    const QString rol = Identificador_Sql(usuario);
    tTransaccionBd transaccion(bd);
    // The row is deleted even when the role is already gone; the role is dropped only when it
    // exists.
    bd.ejecutar(QStringLiteral("DELETE FROM BdRedUsuarios WHERE sUsuario = ?"), {usuario});
    if (existeRol(bd, usuario)) {
        bd.ejecutar(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(rol));
        bd.ejecutar(QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1").arg(rol));
        // The privileges are revoked first because PostgreSQL refuses to drop a role that still
        // holds grants.
        bd.ejecutar(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM %2").arg(Identificador_Sql(base), rol));
        bd.ejecutar(QStringLiteral("DROP ROLE %1").arg(rol));
    }
    transaccion.confirmar();
}

void Fijar_Versiones_Red(tConexionBd &bd, const QString &versionAdmin, const QString &versionMinPrograma)
{
    comprobar(Comprobar_Version_Red(versionAdmin));
    comprobar(Comprobar_Version_Red(versionMinPrograma));
    // Updates every row of BdRedConfig; no affected row means the configuration record is missing.
    const tResultadoBd r = bd.ejecutar(QStringLiteral("UPDATE BdRedConfig SET sVersionAdmin = ?, sVersionMinPrograma = ?"),
                                       {versionAdmin, versionMinPrograma});
    if (r.filasAfectadas == 0)
        fallar(QStringLiteral("The server has no configuration record; create the database first."));
}

void Fijar_Refresco_Red(tConexionBd &bd, int segundos)
{
    // Zero and negative periods are refused; there is no upper limit.
    if (segundos < 1)
        fallar(QStringLiteral("The refresh period must be at least 1 second."));
    const tResultadoBd r = bd.ejecutar(QStringLiteral("UPDATE BdRedConfig SET NumSegRefresco = ?"), {segundos});
    if (r.filasAfectadas == 0)
        fallar(QStringLiteral("The server has no configuration record; create the database first."));
}

int Cargar_Datos_Muestra_Red(tConexionBd &bd, const QString &carpetaMuestra)
{
    Registrar_Tablas_Programa();
    tConexionSqlCipher muestra(carpetaMuestra);
    // Both the current and the former key are added when not empty, so the sample files open with
    // either.
    for (const QString &clave : {Clave_Tablas(), Clave_Tablas_Antigua()})
        if (!clave.isEmpty())
            muestra.Agregar_Clave(clave);
    QList<tDefTabla> tablas;
    // Only tables whose file exists in the folder are loaded; if there are none, nothing is loaded
    // and it fails.
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        if (QFileInfo::exists(muestra.Fichero_Tabla(t.nombre)))
            tablas << t;
    if (tablas.isEmpty())
        fallar(QStringLiteral("The folder \"%1\" holds no sample databases.").arg(carpetaMuestra));
    // Every chosen table is checked before any row is inserted, so a table with records stops the
    // load before anything is copied.
    for (const tDefTabla &t : tablas)
        if (bd.ejecutar(QStringLiteral("SELECT count(*) FROM %1").arg(t.nombre)).Escalar().toLongLong() > 0)
            fallar(QStringLiteral("The table %1 of the server holds records already; the sample data is only "
                                  "loaded into empty tables.").arg(t.nombre));
    int filas = 0;
    tTransaccionBd transaccion(bd);
    for (const tDefTabla &t : tablas) {
        const tResultadoBd r = muestra.ejecutar(QStringLiteral("SELECT * FROM %1").arg(t.nombre));
        QStringList campos;
        QList<int> columnas;
        // Only columns the table definition knows are copied. Example: sample columns A, X, B with
        // X unknown give fields A, B and source columns 0, 2.
        for (int c = 0; c < r.columnas.size(); ++c)
            if (const tDefCampo *campo = t.Campo(r.columnas[c].nombre)) {
                campos << campo->nombre;
                columnas << c;
            }
        // One placeholder for each copied field.
        const QString marcas = QStringList(QList<QString>(campos.size(), QStringLiteral("?"))).join(QStringLiteral(", "));
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.nombre, campos.join(QStringLiteral(", ")), marcas);
        for (const auto &fila : r.filas) {
            QVariantList valores;
            for (int c : columnas)
                valores << fila[c];
            bd.ejecutar(sql, valores);
            // filas counts the rows of all tables together and is the return value.
            ++filas;
        }
        // New records continue after the copied keys.
        bd.ejecutar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%2), 0) + 1, false) FROM %1")
                        .arg(t.nombre.toLower(), t.campoClave.toLower()));
    }
    // Confirmed only after every table has been copied and its counter set.
    transaccion.confirmar();
    return filas;
}

} // namespace vandolin

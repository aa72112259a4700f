// The administration of the server: database and tables, users as login roles with the
// privileges of their rights, versions, refresh period, sample data, and the command-line tool.

#include "ServidorPrueba.h"

#include "data/ConexionPostgres.h"
#include "network/AdminServidor.h"
#include "shell/Excepcion.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

using namespace vandolin;

namespace pruebas {
namespace {

// Runs the action and returns the text of the std::exception it throws, or an empty string when it
// returns normally. The tests match parts of that text, and an empty result means the call was
// accepted. Exceptions not derived from std::exception are not caught and pass through.
QString mensaje(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Reads the single scalar result of a query as a 64-bit integer, so it suits count(*) and max(Id).
// The values in p bind to the ? placeholders in order.
qint64 cuenta(tConexionBd &bd, const QString &sql, const QVariantList &p = {})
{
    return bd.ejecutar(sql, p).Escalar().toLongLong();
}

// Only the second flag is set in Auxiliares and only the first in Administrador; the loop further
// down reads that first flag as fAdmin. Administrador may insert pets while Auxiliares is refused.
const tFlagsUsuarioRed Auxiliares{false, true, false, false, false, false};
const tFlagsUsuarioRed Administrador{true, false, false, false, false, false};

using PruebaAdminServidor = PruebaServidor;

TEST_F(PruebaAdminServidor, BaseConTodasLasTablasYUnRegistroDeConfiguracion)
{
    for (const char *t : {"BdMascotas", "BdPpal", "BdEspecies", "BdRazas", "BdPaises", "BdGrupos", "BdAgenda", "BdBlobs",
                          "BdConfig", "BdRedUsuarios", "BdRedConfig"})
        EXPECT_TRUE(m_admin->existeTabla(QString::fromLatin1(t))) << t;
    // Preparing again adds nothing.
    Preparar_Tablas_Red(*m_admin, m_base);
    const tResultadoBd r = m_admin->ejecutar(QStringLiteral("SELECT sVersionAdmin, sVersionMinPrograma, NumSegRefresco FROM BdRedConfig"));
    // A second Preparar_Tablas_Red must leave exactly one configuration row, holding the
    // preparation's values: admin version "1.10" and the default refresh period.
    ASSERT_EQ(r.filas.size(), 1);
    EXPECT_EQ(r.Valor(0, QStringLiteral("sVersionAdmin")).toString(), QStringLiteral("1.10"));
    EXPECT_FALSE(r.Valor(0, QStringLiteral("sVersionMinPrograma")).toString().isEmpty());
    EXPECT_EQ(r.Valor(0, QStringLiteral("NumSegRefresco")).toInt(), SegundosRefrescoDefecto);
    // The fixture has already created m_base, so creating it through the server's postgres
    // database reports false.
    tConexionPostgres servidor(Parametros_Servidor(QStringLiteral("postgres")));
    EXPECT_FALSE(Crear_Base_Datos_Red(servidor, m_base));
}

TEST_F(PruebaAdminServidor, ElServidorCompruebaLaClaveYLaTablaNoLaGuarda)
{
    const QString ana = Rol(QStringLiteral("ana"));
    // The password holds both kinds of quote, so a login only succeeds if it reaches the server
    // unaltered.
    const QString clave = QStringLiteral("S3creta'x\"");
    Crear_Usuario(ana, SoloCrear, clave);
    EXPECT_NO_THROW(Como(ana, clave));
    EXPECT_EQ(codigoDe([&] { Como(ana, QStringLiteral("otra")); }), CodigoErrorBd::UsuarioOPasswordIncorrectos);
    // Each row of BdRedUsuarios is turned into JSON with all its columns and the rows are joined.
    // Any column holding the password would therefore show "S3creta" in this text.
    const QString filas = m_admin->ejecutar(QStringLiteral("SELECT string_agg(row_to_json(u)::text, '') FROM BdRedUsuarios u"))
                              .Escalar().toString();
    EXPECT_TRUE(filas.contains(ana));
    EXPECT_FALSE(filas.contains(QStringLiteral("S3creta")));
    // Users outside the program's list cannot reach the database.
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ? AND "
                                              "has_database_privilege('public', oid, 'CONNECT')"), {m_base}), 0);
}

TEST_F(PruebaAdminServidor, SoloCrearInsertaEnLosModulosYNoTocaLasTablasAuxiliares)
{
    const QString ana = Rol(QStringLiteral("crea"));
    Crear_Usuario(ana, SoloCrear);
    auto bd = Como(ana);
    // The key returned by insertar is reused as pMascota and pRegistro, so the diary and blob rows
    // point at a pet that exists.
    const qint64 mascota = bd->insertar(QStringLiteral("BdMascotas"), {QStringLiteral("sNombre")}, {QStringLiteral("Toby")});
    EXPECT_GT(mascota, 0);
    EXPECT_NO_THROW(bd->insertar(QStringLiteral("BdPpal"), {QStringLiteral("sNombre"), QStringLiteral("pMascota")},
                                 {QStringLiteral("Vacuna"), mascota}));
    EXPECT_NO_THROW(bd->insertar(QStringLiteral("BdBlobs"), {QStringLiteral("pFuncion"), QStringLiteral("pRegistro")}, {1, mascota}));
    const int prohibido = CodigoErrorBd::OperacionNoAutorizada;
    // A SoloCrear user may insert rows but not update or delete them. Each refusal has to come
    // back as the program's OperacionNoAutorizada code.
    EXPECT_EQ(codigoDe([&] { bd->ejecutar(QStringLiteral("UPDATE BdMascotas SET sNombre = 'x'")); }), prohibido);
    EXPECT_EQ(codigoDe([&] { bd->ejecutar(QStringLiteral("DELETE FROM BdMascotas")); }), prohibido);
    for (const char *t : {"BdEspecies", "BdRazas", "BdPaises", "BdGrupos", "BdAgenda"})
        EXPECT_EQ(codigoDe([&] { bd->insertar(QString::fromLatin1(t), {QStringLiteral("sNombre")}, {QStringLiteral("Nuevo")}); }),
                  prohibido) << t;
    // Within the same table, BdRedConfig, changing the minimum program version is refused while
    // writing a change stamp is allowed further down. The rights therefore differ by column, not
    // only by table.
    EXPECT_EQ(codigoDe([&] { bd->ejecutar(QStringLiteral("UPDATE BdRedConfig SET sVersionMinPrograma = '0.00'")); }), prohibido);
    EXPECT_EQ(codigoDe([&] { bd->ejecutar(QStringLiteral("UPDATE BdRedUsuarios SET fAdmin = true")); }), prohibido);
    // What every user needs: reading, the change stamps and the own grid layouts.
    EXPECT_NO_THROW(bd->ejecutar(QStringLiteral("UPDATE BdRedConfig SET FechaModif1 = localtimestamp")));
    EXPECT_NO_THROW(bd->insertar(QStringLiteral("BdConfig"), {QStringLiteral("sNombre")}, {QStringLiteral("Ultima")}));
    // The user finds its own name exactly once when reading BdRedUsuarios.
    EXPECT_EQ(cuenta(*bd, QStringLiteral("SELECT count(*) FROM BdRedUsuarios WHERE sUsuario = ?"), {ana}), 1);
}

TEST_F(PruebaAdminServidor, AuxiliaresYAdministradorCambianLasTablasAuxiliares)
{
    // Both flag sets run the same steps. The only difference is the outcome expected when
    // inserting into BdMascotas.
    for (const auto &[etiqueta, flags] : {std::pair{QStringLiteral("aux"), Auxiliares}, std::pair{QStringLiteral("adm"), Administrador}}) {
        const QString rol = Rol(etiqueta);
        Crear_Usuario(rol, flags);
        auto bd = Como(rol);
        EXPECT_NO_THROW(bd->insertar(QStringLiteral("BdEspecies"), {QStringLiteral("sNombre")}, {rol})) << etiqueta.toStdString();
        // Deleting the row by its name returns BdEspecies to its previous contents before the next
        // pass, which inserts a different name.
        EXPECT_NO_THROW(bd->ejecutar(QStringLiteral("DELETE FROM BdEspecies WHERE sNombre = ?"), {rol}));
        // For the fAdmin set, codigoDe is expected to give -1 instead of the refusal code.
        const int esperado = flags.fAdmin ? -1 : CodigoErrorBd::OperacionNoAutorizada;
        EXPECT_EQ(codigoDe([&] { bd->insertar(QStringLiteral("BdMascotas"), {QStringLiteral("sNombre")}, {rol}); }), esperado)
            << etiqueta.toStdString();
    }
}

TEST_F(PruebaAdminServidor, CambiarDerechosCambiaLoQueElServidorPermite)
{
    const QString ana = Rol(QStringLiteral("cambia"));
    Crear_Usuario(ana, SoloCrear);
    // value(0) takes the first listed user, and the ASSERT stops the test unless it is the one
    // just created.
    tUsuarioRed u = Usuarios_Red(*m_admin).value(0);
    ASSERT_EQ(u.usuario, ana);
    // Only the fourth flag is set; it is read back below as fModificar, while fCrear comes back
    // false.
    u.flags = {false, false, false, true, false, false};
    u.direccionIP = QStringLiteral("10.1.2.3");
    Cambiar_Usuario_Red(*m_admin, u);
    auto bd = Como(ana);
    EXPECT_EQ(codigoDe([&] { bd->insertar(QStringLiteral("BdMascotas"), {QStringLiteral("sNombre")}, {QStringLiteral("x")}); }),
              CodigoErrorBd::OperacionNoAutorizada);
    EXPECT_NO_THROW(bd->ejecutar(QStringLiteral("UPDATE BdMascotas SET sNombre = 'y'")));
    const tUsuarioRed leido = Usuarios_Red(*m_admin).value(0);
    EXPECT_EQ(leido.direccionIP, QStringLiteral("010.001.002.003"));
    EXPECT_TRUE(leido.flags.fModificar);
    EXPECT_FALSE(leido.flags.fCrear);
}

TEST_F(PruebaAdminServidor, NombresConComillasSonIdentificadores)
{
    // The name holds quotes, a semicolon and a SQL comment marker. It must become one role with
    // exactly this name, take a password, change it and be dropped, so each statement has to pass
    // it as a quoted identifier or a literal.
    const QString raro = Rol(QStringLiteral("o'b\"x; --"));
    Crear_Usuario(raro, SoloCrear, QStringLiteral("a'b\"c"));
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {raro}), 1);
    EXPECT_NO_THROW(Como(raro, QStringLiteral("a'b\"c")));
    Cambiar_Clave_Usuario_Red(*m_admin, raro, QStringLiteral("nueva"));
    EXPECT_NO_THROW(Como(raro, QStringLiteral("nueva")));
    Quitar_Usuario_Red(*m_admin, m_base, raro);
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {raro}), 0);
}

TEST_F(PruebaAdminServidor, EntradasRechazadasNoCambianNada)
{
    const QString ana = Rol(QStringLiteral("dup"));
    Crear_Usuario(ana, SoloCrear);
    // A second creation under an existing name fails with "exists already".
    EXPECT_TRUE(mensaje([&] { Crear_Usuario_Red(*m_admin, m_base, tUsuarioRed{ana, {}, {}, {}, {}, 0}, QStringLiteral("x")); })
                    .contains(QStringLiteral("exists already")));
    // A role of the server that is not a program user is neither taken over nor removed.
    const QString admin = qEnvironmentVariable("VANDOLIN_PG_USER");
    // The administrator role exists in the server but has no row in BdRedUsuarios. Creating a user
    // with that name fails with "role named", removing it fails with "cannot be found", and the
    // count afterwards shows the role is still there.
    EXPECT_TRUE(mensaje([&] { Crear_Usuario_Red(*m_admin, m_base, tUsuarioRed{admin, {}, {}, {}, {}, 0}, QStringLiteral("x")); })
                    .contains(QStringLiteral("role named")));
    EXPECT_TRUE(mensaje([&] { Quitar_Usuario_Red(*m_admin, m_base, admin); }).contains(QStringLiteral("cannot be found")));
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {admin}), 1);
    // The version pair with "1.100" and a refresh period of 0 are both refused. The checks below
    // show that the user count and the stored admin version "1.10" are unchanged.
    EXPECT_FALSE(mensaje([&] { Fijar_Versiones_Red(*m_admin, QStringLiteral("1.100"), QStringLiteral("2.10")); }).isEmpty());
    EXPECT_FALSE(mensaje([&] { Fijar_Refresco_Red(*m_admin, 0); }).isEmpty());
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM BdRedUsuarios")), 1);
    EXPECT_EQ(m_admin->ejecutar(QStringLiteral("SELECT sVersionAdmin FROM BdRedConfig")).Escalar().toString(), QStringLiteral("1.10"));
    // Accepted values are stored as given: "1.20", "2.05" and 45 seconds.
    Fijar_Versiones_Red(*m_admin, QStringLiteral("1.20"), QStringLiteral("2.05"));
    Fijar_Refresco_Red(*m_admin, 45);
    const tResultadoBd r = m_admin->ejecutar(QStringLiteral("SELECT sVersionAdmin, sVersionMinPrograma, NumSegRefresco FROM BdRedConfig"));
    EXPECT_EQ(r.Valor(0, QStringLiteral("sVersionAdmin")).toString(), QStringLiteral("1.20"));
    EXPECT_EQ(r.Valor(0, QStringLiteral("sVersionMinPrograma")).toString(), QStringLiteral("2.05"));
    EXPECT_EQ(r.Valor(0, QStringLiteral("NumSegRefresco")).toInt(), 45);
}

TEST_F(PruebaAdminServidor, QuitarUsuarioBorraFilaYRol)
{
    const QString ana = Rol(QStringLiteral("quita"));
    Crear_Usuario(ana, Administrador);
    // Removing an administrator deletes its row and drops its login role. A later login then fails
    // as a wrong user or password.
    Quitar_Usuario_Red(*m_admin, m_base, ana);
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM BdRedUsuarios")), 0);
    EXPECT_EQ(codigoDe([&] { Como(ana); }), CodigoErrorBd::UsuarioOPasswordIncorrectos);
}

TEST_F(PruebaAdminServidor, DatosDeMuestraSoloEnTablasVacias)
{
    // The sample folder lies under the build's binary directory. Every pet it loads is marked
    // fPrueba, which the count of NOT fPrueba rows checks.
    const QString muestra = QStringLiteral(VANDOLIN_BIN_DIR "/Datos");
    const int filas = Cargar_Datos_Muestra_Red(*m_admin, muestra);
    EXPECT_GT(filas, 0);
    const qint64 mascotas = cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM BdMascotas"));
    EXPECT_GT(mascotas, 0);
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM BdMascotas WHERE NOT fPrueba")), 0);
    // New records continue after the copied keys.
    const qint64 maximo = cuenta(*m_admin, QStringLiteral("SELECT max(Id) FROM BdMascotas"));
    // If the copied pets end at Id 40, this insert must return a key above 40. A key sequence left
    // behind the copied keys would fail this check.
    EXPECT_GT(m_admin->insertar(QStringLiteral("BdMascotas"), {QStringLiteral("sNombre")}, {QStringLiteral("Nuevo")}), maximo);
    // A second load into tables that already hold records is refused. The count of pets then grows
    // only by the one pet inserted here.
    EXPECT_TRUE(mensaje([&] { Cargar_Datos_Muestra_Red(*m_admin, muestra); }).contains(QStringLiteral("holds records already")));
    EXPECT_EQ(cuenta(*m_admin, QStringLiteral("SELECT count(*) FROM BdMascotas")), mascotas + 1);
    // A folder that does not exist is reported as "no sample".
    EXPECT_TRUE(mensaje([&] { Cargar_Datos_Muestra_Red(*m_admin, QStringLiteral("/nonexistent")); }).contains(QStringLiteral("no sample")));
}

// --- the command-line tool ---

struct Salida
{
    // Exit code of one run of the tool, followed by its standard output and error joined into one
    // text.
    int codigo;
    QString texto;
};

Salida herramienta(const QStringList &argumentos, const QByteArray &entrada = {})
{
    // Starts the tool as a child process with the server's host, port and admin user taken from
    // the environment and with SSL disabled. It writes entrada to standard input and waits up to
    // 60000 ms for the tool to finish.
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The admin password reaches the tool through PGPASSWORD in its environment, not on its
    // command line.
    e.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("VANDOLIN_PG_PASSWORD"));
    p.setProcessEnvironment(e);
    const QStringList comunes = {QStringLiteral("--host"), qEnvironmentVariable("VANDOLIN_PG_HOST"), QStringLiteral("--port"),
                                 qEnvironmentVariable("VANDOLIN_PG_PORT"), QStringLiteral("--admin"),
                                 qEnvironmentVariable("VANDOLIN_PG_USER"), QStringLiteral("--ssl"), QStringLiteral("disable")};
    p.start(QStringLiteral(VANDOLIN_ADMIN_TOOL), comunes + argumentos);
    p.write(entrada);
    // Closing standard input after writing lets a tool that reads a password line reach the end of
    // its input instead of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // Output comes first and errors second, so a search of texto covers both streams.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

TEST_F(PruebaAdminServidor, HerramientaDeLineaDeOrdenes)
{
    // The tool works on its own database, named after the fixture's with "_h" appended, so it does
    // not touch m_base.
    const QString base = m_base + QStringLiteral("_h");
    const QStringList enBase = {QStringLiteral("--database"), base};
    Salida s = herramienta(enBase + QStringList{QStringLiteral("create-database")});
    ASSERT_EQ(s.codigo, 0) << s.texto.toStdString();
    const QString rol = Rol(QStringLiteral("herr"));
    m_roles << rol;
    s = herramienta(enBase + QStringList{QStringLiteral("add-user"), rol, QStringLiteral("--rights"), QStringLiteral("create,print"),
                                         QStringLiteral("--address"), QStringLiteral("192.168.1.20")},
                    "clave9\n");
    EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
    s = herramienta(enBase + QStringList{QStringLiteral("list-users")});
    // Each listed line is tab-separated: the name, an empty field, the address padded to three
    // digits per part, then the rights as given.
    EXPECT_TRUE(s.texto.contains(rol + QStringLiteral("\t\t192.168.001.020\tcreate,print"))) << s.texto.toStdString();
    tParametrosPostgres p = Parametros_Servidor(base);
    p.usuario = rol;
    p.clave = QStringLiteral("clave9");
    // A real login with the new role and the password read from standard input proves the role was
    // created with that password.
    EXPECT_NO_THROW(tConexionPostgres{p});
    s = herramienta(enBase + QStringList{QStringLiteral("add-user"), QStringLiteral("x"), QStringLiteral("--rights"), QStringLiteral("todo")},
                    "c\n");
    // A bad right name and a non-numeric refresh period each end with exit code 1 and a message
    // naming the problem.
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.texto.contains(QStringLiteral("Unknown right \"todo\""))) << s.texto.toStdString();
    s = herramienta(enBase + QStringList{QStringLiteral("set-refresh"), QStringLiteral("abc")});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.texto.contains(QStringLiteral("not a number"))) << s.texto.toStdString();
    EXPECT_EQ(herramienta(enBase + QStringList{QStringLiteral("remove-user"), rol}).codigo, 0);
    tConexionPostgres servidor(Parametros_Servidor(QStringLiteral("postgres")));
    // FORCE drops the database even if sessions are still open on it. The name is quoted by
    // Identificador_Sql.
    servidor.ejecutar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Identificador_Sql(base)));
}

} // namespace
} // namespace pruebas

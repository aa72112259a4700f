/*
 * Provides the engine-parameterised fixture. On PostgreSQL each test gets a new schema, numbered
 * by a process-wide counter, inside one per-process database that is created on first use and
 * dropped at exit. On SQLCipher each test gets a temporary folder and a connection that uses the
 * test password both for opening and for new tables. SetUp creates the standard table through the
 * main connection, and Conectar opens further connections onto the same data. TearDown closes the
 * main connection before dropping the schema or removing the folder.
 */
#include "MotoresPrueba.h"

#include "data/ConexionPostgres.h"
#include "data/ConexionSqlCipher.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace vandolin;

namespace pruebas {

namespace {

// One test database per test program, dropped when the program ends.
QString basePruebas()
{
    static QString nombre;
    // The empty name marks the first call; later calls reuse the database without contacting the
    // server.
    if (nombre.isEmpty()) {
        // The process id keeps test programs that run at the same time from sharing one database.
        nombre = QStringLiteral("vandolin_prueba_%1").arg(QCoreApplication::applicationPid());
        tConexionPostgres admin(Parametros_Servidor(QStringLiteral("postgres")));
        // A leftover database of the same name is dropped first, so the creation does not fail on
        // it.
        admin.ejecutar(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(nombre));
        // template0 with a fixed C.UTF-8 collation makes sorting independent of the server's
        // default locale.
        admin.ejecutar(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                      "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'").arg(nombre));
        // Every error is swallowed, because an exception escaping an atexit handler terminates the
        // program; WITH (FORCE) ends any sessions still using the database.
        std::atexit([] {
            try {
                tConexionPostgres admin(Parametros_Servidor(QStringLiteral("postgres")));
                admin.ejecutar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nombre));
            } catch (...) {
            }
        });
    }
    return nombre;
}

std::unique_ptr<tConexionBd> conectarPostgres(const QString &esquema)
{
    auto c = std::make_unique<tConexionPostgres>(Parametros_Servidor(basePruebas()));
    // search_path sends unqualified table names to this test's own schema.
    c->ejecutar(QStringLiteral("SET search_path TO %1").arg(esquema));
    return c;
}

} // namespace

std::string Nombre_Motor(const ::testing::TestParamInfo<Motor> &info)
{
    return info.param == Motor::SqlCipher ? "SqlCipher" : "Postgres";
}

tDefTabla Tabla_Prueba(const QString &nombre)
{
    tDefTabla t;
    t.nombre = nombre;
    t.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0},
                {QStringLiteral("sNombre"), tTipoCampo::Texto, 20},
                {QStringLiteral("Fecha"), tTipoCampo::Fecha, 0},
                {QStringLiteral("Momento"), tTipoCampo::FechaHora, 0},
                {QStringLiteral("Hora"), tTipoCampo::Hora, 0},
                {QStringLiteral("Importe"), tTipoCampo::Moneda, 0},
                {QStringLiteral("Real"), tTipoCampo::Real, 0},
                {QStringLiteral("Entero"), tTipoCampo::Entero, 0},
                {QStringLiteral("fActivo"), tTipoCampo::Booleano, 0},
                {QStringLiteral("mNotas"), tTipoCampo::Memo, 0},
                {QStringLiteral("Imagen"), tTipoCampo::Blob, 0}};
    t.indices = {{QStringLiteral("IndNombre"), {QStringLiteral("sNombre")}, true, true}};
    t.versionUsuario = 3;
    Registrar_Tabla(t);
    return t;
}

void PruebaMotores::SetUp()
{
    if (GetParam() == Motor::Postgres) {
        Exigir_Servidor();
        // When Exigir_Servidor skips or fails the test, SetUp stops; with no schema name set,
        // TearDown then drops nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        static int cuenta = 0;
        m_esquema = QStringLiteral("p%1").arg(++cuenta);
        tConexionPostgres admin(Parametros_Servidor(basePruebas()));
        admin.ejecutar(QStringLiteral("CREATE SCHEMA %1").arg(m_esquema));
    } else {
        m_carpeta = std::make_unique<CarpetaTemporal>();
    }
    m_bd = Conectar();
    m_bd->crearTabla(Tabla_Prueba());
}

void PruebaMotores::TearDown()
{
    // The main connection is closed first, so nothing holds the schema or the folder while they
    // are removed.
    m_bd.reset();
    if (!m_esquema.isEmpty()) {
        tConexionPostgres admin(Parametros_Servidor(basePruebas()));
        admin.ejecutar(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_esquema));
    }
    m_carpeta.reset();
}

std::unique_ptr<tConexionBd> PruebaMotores::Conectar()
{
    if (GetParam() == Motor::Postgres)
        return conectarPostgres(m_esquema);
    auto c = std::make_unique<tConexionSqlCipher>(m_carpeta->ruta());
    // The same key is offered for opening existing files and used for new ones, so any connection
    // reads what another created.
    c->Agregar_Clave(Clave);
    c->Fijar_Clave_Nuevas_Tablas(Clave);
    return c;
}

void PruebaMotores::Llenar(int filas)
{
    tTransaccionBd t(*m_bd);
    // Example: i = 8 inserts "Nombre00008", Entero 8 % 7 = 1 and the date 2020-01-09.
    for (int i = 1; i <= filas; ++i)
        m_bd->insertar(QStringLiteral("BdPrueba"),
                       {QStringLiteral("sNombre"), QStringLiteral("Entero"), QStringLiteral("Fecha")},
                       {QStringLiteral("Nombre%1").arg(i, 5, 10, QLatin1Char('0')), i % 7,
                        QDate(2020, 1, 1).addDays(i % 50)});
    t.confirmar();
}

} // namespace pruebas

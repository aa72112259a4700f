// Ten users on one server: how many diary entries ten sessions save per second together, and
// what one poll of the Diary window costs while the nine other users keep saving (the poll is
// the program's own, on the copy's server session).
//
// Runs against a PostgreSQL server given by VANDOLIN_PG_HOST, VANDOLIN_PG_PORT,
// VANDOLIN_PG_USER and VANDOLIN_PG_PASSWORD (scripts/pg-test-server.sh sets them); without
// VANDOLIN_PG_HOST no benchmark is registered.  The database and the users it makes are
// removed at the end.

#include "data/ConexionPostgres.h"
#include "network/AdminServidor.h"
#include "network/ConexionServidorCore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace vandolin;

namespace {

constexpr int Usuarios = 10;
constexpr int FuncionDiario = 2;

tParametrosPostgres parametros(const QString &base, const QString &usuario = QString(), const QString &clave = QString())
{
    tParametrosPostgres p;
    p.servidor = qEnvironmentVariable("VANDOLIN_PG_HOST");
    p.puerto = qEnvironmentVariableIsSet("VANDOLIN_PG_PORT") ? qEnvironmentVariableIntValue("VANDOLIN_PG_PORT") : 5432;
    p.usuario = usuario.isEmpty() ? qEnvironmentVariable("VANDOLIN_PG_USER") : usuario;
    p.clave = usuario.isEmpty() ? qEnvironmentVariable("VANDOLIN_PG_PASSWORD") : clave;
    p.baseDatos = base;
    p.modoSsl = QStringLiteral("disable");
    return p;
}

// A server database of its own with ten users who may create records; removed at exit.
class ServidorBanco
{
public:
    ServidorBanco()
    {
        const qint64 pid = QCoreApplication::applicationPid();
        m_base = QStringLiteral("vandolin_banco_%1").arg(pid);
        tConexionPostgres servidor(parametros(QStringLiteral("postgres")));
        Crear_Base_Datos_Red(servidor, m_base);
        tConexionPostgres admin(parametros(m_base));
        Preparar_Tablas_Red(admin, m_base);
        for (int i = 0; i < Usuarios; ++i) {
            tUsuarioRed u;
            u.usuario = QStringLiteral("vb%1_%2").arg(pid % 100000).arg(i);
            u.flags = {false, false, true, false, false, false};
            Crear_Usuario_Red(admin, m_base, u, Clave);
            m_usuarios << u.usuario;
        }
    }
    ~ServidorBanco()
    {
        try {
            tConexionPostgres servidor(parametros(QStringLiteral("postgres")));
            servidor.ejecutar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Identificador_Sql(m_base)));
            for (const QString &rol : m_usuarios)
                servidor.ejecutar(QStringLiteral("DROP ROLE IF EXISTS %1").arg(Identificador_Sql(rol)));
        } catch (...) {
        }
    }

    std::unique_ptr<tConexionPostgres> Sesion(int usuario) const
    {
        return std::make_unique<tConexionPostgres>(parametros(m_base, m_usuarios[usuario], Clave));
    }

private:
    static inline const QString Clave = QStringLiteral("clave1");
    QString m_base;
    QStringList m_usuarios;
};

ServidorBanco &servidor()
{
    static ServidorBanco s;
    return s;
}

void guardarEntrada(tConexionBd &bd, qint64 n)
{
    bd.insertar(QStringLiteral("BdPpal"), {QStringLiteral("sNombre"), QStringLiteral("Fecha"), QStringLiteral("Entero")},
                {QStringLiteral("Entrada %1").arg(n), QDateTime::currentDateTime(), n});
}

// Ten sessions saving at once; items per second is the insert rate of the whole server.
void BM_Guardar_Entradas_10_Usuarios(benchmark::State &state)
{
    auto bd = servidor().Sesion(state.thread_index());
    qint64 n = 0;
    for (auto _ : state)
        guardarEntrada(*bd, ++n);
    state.SetItemsProcessed(n);
}

// Users who keep saving in threads of their own until stopped.
class Carga
{
public:
    explicit Carga(int usuarios)
    {
        for (int i = 0; i < usuarios; ++i)
            m_hilos.emplace_back([this, bd = std::shared_ptr<tConexionPostgres>(servidor().Sesion(i))] {
                qint64 n = 0;
                while (!m_fin)
                    guardarEntrada(*bd, ++n);
            });
    }
    ~Carga()
    {
        m_fin = true;
        for (std::thread &h : m_hilos)
            h.join();
    }

private:
    std::atomic<bool> m_fin{false};
    std::vector<std::thread> m_hilos;
};

// One copy's poll (the Diary window's timer tick) while nine users save.
void BM_Sondear_Con_9_Usuarios_Guardando(benchmark::State &state)
{
    auto bd = servidor().Sesion(Usuarios - 1);
    tSesionRed &sesion = Sesion_Red();
    sesion.conexion = bd.get();
    sesion.conectado = true;
    {
        Carga carga(Usuarios - 1);
        for (auto _ : state)
            benchmark::DoNotOptimize(Hay_Cambios_Red(FuncionDiario));
    }
    sesion = tSesionRed();
}

const bool registrados = [] {
    if (!qEnvironmentVariableIsSet("VANDOLIN_PG_HOST"))
        return false;
    benchmark::RegisterBenchmark("BM_Guardar_Entradas_10_Usuarios", BM_Guardar_Entradas_10_Usuarios)
        ->Threads(Usuarios)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Sondear_Con_9_Usuarios_Guardando", BM_Sondear_Con_9_Usuarios_Guardando)
        ->UseRealTime();
    return true;
}();

} // namespace

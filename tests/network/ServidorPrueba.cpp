/*
 * Gives each test its own server database, created through a session on the server's postgres
 * database and prepared as the administration tool prepares it, along with helpers that add
 * program users and open sessions as them. SetUp leaves m_admin open on the test database.
 * TearDown closes m_admin, then drops the database and every role recorded in m_roles.
 */
#include "ServidorPrueba.h"

#include <QCoreApplication>

using namespace vandolin;

namespace pruebas {

void PruebaServidor::SetUp()
{
    // Exigir_Servidor may skip or fail the test. Returning at that point leaves m_base empty,
    // which makes TearDown do nothing.
    Exigir_Servidor();
    if (IsSkipped() || HasFatalFailure())
        return;
    static int cuenta = 0;
    // The process id plus a per-process counter keeps database names apart between tests and
    // between processes sharing the server. For example, pid 4321 in its second test gives
    // VandolinMU_4321_2.
    m_base = QStringLiteral("VandolinMU_%1_%2").arg(QCoreApplication::applicationPid()).arg(++cuenta);
    {
        tConexionPostgres servidor(Parametros_Servidor(QStringLiteral("postgres")));
        ASSERT_TRUE(Crear_Base_Datos_Red(servidor, m_base));
    }
    m_admin = std::make_unique<tConexionPostgres>(Parametros_Servidor(m_base));
    Preparar_Tablas_Red(*m_admin, m_base);
}

void PruebaServidor::TearDown()
{
    if (m_base.isEmpty())
        return;
    // The session on the test database is closed before the drop, so FORCE does not have to end it
    // under the object that owns it.
    m_admin.reset();
    tConexionPostgres servidor(Parametros_Servidor(QStringLiteral("postgres")));
    servidor.ejecutar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Identificador_Sql(m_base)));
    for (const QString &rol : m_roles)
        servidor.ejecutar(QStringLiteral("DROP ROLE IF EXISTS %1").arg(Identificador_Sql(rol)));
}

QString PruebaServidor::Rol(const QString &etiqueta) const
{
    // The pid is cut to five digits and the whole name to LongitudMaximaUsuario. For example, pid
    // 123456 with tag jefe gives v23456_jefe.
    return QStringLiteral("v%1_%2").arg(QCoreApplication::applicationPid() % 100000).arg(etiqueta).left(LongitudMaximaUsuario);
}

void PruebaServidor::Crear_Usuario(const QString &usuario, const tFlagsUsuarioRed &flags, const QString &clave,
                                   const QString &direccion)
{
    tUsuarioRed u;
    u.usuario = usuario;
    u.flags = flags;
    u.direccionIP = direccion;
    // The role is recorded before it is created, so TearDown drops it even if creating it fails
    // part way.
    m_roles << usuario;
    Crear_Usuario_Red(*m_admin, m_base, u, clave);
}

std::unique_ptr<tConexionPostgres> PruebaServidor::Como(const QString &usuario, const QString &clave)
{
    tParametrosPostgres p = Parametros_Servidor(m_base);
    p.usuario = usuario;
    p.clave = clave;
    return std::make_unique<tConexionPostgres>(p);
}

std::unique_ptr<tConexionPostgres> PruebaServidor::Entrar_Desde_Dialogo(tBloqueConexion &bloque, const QString &usuario)
{
    bloque.usuario = usuario;
    bloque.password = QStringLiteral("clave1");
    bloque.nombreOrdenador = qEnvironmentVariable("VANDOLIN_PG_HOST");
    bloque.puerto = qEnvironmentVariableIntValue("VANDOLIN_PG_PORT");
    return Abrir_Sesion_Servidor(bloque, m_base);
}

} // namespace pruebas

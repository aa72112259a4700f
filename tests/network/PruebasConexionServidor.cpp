// The connect procedure and its checks, the rights operations of the connected session, record
// locks between two users and the change stamps that another copy's poll sees.

#include "ServidorPrueba.h"

#include "data/ConexionPostgres.h"
#include "network/ConexionServidorCore.h"
#include "settings/AlmacenOpciones.h"
#include "support/CapturaAvisos.h"

#include <QElapsedTimer>

using namespace vandolin;

namespace pruebas {
namespace {

// This file's Administrador sets the first and third flags. Connecting with it gives the right
// bits 0x9F.
const tFlagsUsuarioRed Administrador{true, false, true, false, false, false};

// The connect procedure with a dialog that logs in with the given credentials, and the
// session kept by the test instead of a data module.
class PruebaConexion : public PruebaServidor
{
protected:
    // Resets the options with FechaUltimaConexion set to 1. It then replaces the network services
    // with lambdas tied to this fixture: the dialog, opening the data, closing the data and
    // storing the password.
    void SetUp() override
    {
        PruebaServidor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Opciones() = trOpciones();
        Opciones().FechaUltimaConexion = 1;
        tServiciosRed &s = Servicios_Red();
        s = tServiciosRed();
        s.dialogo = [this](tBloqueConexion &bloque, const tOpcionesDialogoConexion &) -> std::unique_ptr<tConexionPostgres> {
            // An empty m_usuario stands for a dialog closed without logging in, which the connect
            // procedure reports as Cancelado.
            if (m_usuario.isEmpty())
                return nullptr;
            return Entrar_Desde_Dialogo(bloque, m_usuario);
        };
        // Keeps the session in m_sesion and returns m_tablasControl. A false return makes the
        // connect procedure fail with the control database warning.
        s.abrirDatos = [this](std::unique_ptr<tConexionPostgres> sesion, const QString &) {
            m_sesion = std::move(sesion);
            return m_tablasControl;
        };
        s.cerrarDatos = [this] { m_sesion.reset(); };
        // Records the password handed to the secret store, so a test can compare it with the
        // dialog's "clave1".
        s.guardarPassword = [this](const QString &, const QString &, const QString &clave) { m_guardada = clave; };
    }
    void TearDown() override
    {
        // Disconnecting runs before the services are reset, while cerrarDatos still points at this
        // fixture and can release m_sesion.
        Desconectar_Servidor();
        Servicios_Red() = tServiciosRed();
        m_otra.reset();
        PruebaServidor::TearDown();
    }

    // Sets the user the dialog logs in as, then runs the connect procedure.
    tResultadoConexion Conectar_Como(const QString &usuario)
    {
        m_usuario = usuario;
        return Conectar_Servidor(false);
    }

    QString m_usuario;
    bool m_tablasControl = true;
    QString m_guardada;
    std::unique_ptr<tConexionPostgres> m_sesion;
    std::unique_ptr<tConexionPostgres> m_otra;
};

TEST_F(PruebaConexion, AdministradorConectaConLosElementosCeroACuatroYSiete)
{
    const QString adm = Rol(QStringLiteral("adm"));
    Crear_Usuario(adm, Administrador);
    Opciones().ParamVentanas = true;
    Capturas capturas;
    ASSERT_EQ(Conectar_Como(adm), tResultadoConexion::Conectado) << capturas.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Conectado_Servidor());
    const tSesionRed &s = Sesion_Red();
    EXPECT_EQ(s.usuario, adm);
    EXPECT_GT(s.idRegistro, 0);
    // 0x9F is 0x80 + 0x1F, which is 128 + 31 = 159.
    EXPECT_EQ(s.derechos.Bits(), 0x9F); // 0, 1, 2, 3, 4 and 7
    // The block is written back without its password, which goes to the secret store.
    EXPECT_EQ(Opciones().Servidor.Usuario, adm);
    // The block keeps the user name with an empty password, while the password itself reaches
    // guardarPassword.
    EXPECT_TRUE(Opciones().Servidor.Password.isEmpty());
    EXPECT_EQ(m_guardada, QStringLiteral("clave1"));
    EXPECT_TRUE(capturas.avisos.isEmpty());
    Desconectar_Servidor();
    EXPECT_FALSE(Conectado_Servidor());
    EXPECT_EQ(m_sesion, nullptr);
    EXPECT_TRUE(Sesion_Red().derechos.Vacio());
}

TEST_F(PruebaConexion, DireccionDeUsuarioRestringido)
{
    struct { const char *etiqueta, *direccion; tResultadoConexion esperado; } casos[] = {
        {"otra", "10.1.2.3", tResultadoConexion::Repetir},
        {"esta", "127.0.0.1", tResultadoConexion::Conectado},
    };
    for (const auto &c : casos) {
        const QString rol = Rol(QString::fromLatin1(c.etiqueta));
        Crear_Usuario(rol, SoloCrear, QStringLiteral("clave1"), QString::fromLatin1(c.direccion));
        Capturas capturas;
        EXPECT_EQ(Conectar_Como(rol), c.esperado) << c.etiqueta;
        // A refused address gives Repetir, exactly one warning quoting the local IP, and no
        // session.
        if (c.esperado == tResultadoConexion::Repetir) {
            ASSERT_EQ(capturas.avisos.size(), 1);
            EXPECT_EQ(capturas.avisos[0].texto,
                      QStringLiteral("A connection to the server cannot be accomplished from this computer (IP 127.0.0.1).\r\r"
                                     "Please, contact your system administrator to get more information."));
            EXPECT_EQ(capturas.avisos[0].tipo, TipoAviso::Advertencia);
            EXPECT_FALSE(Conectado_Servidor());
            EXPECT_EQ(m_sesion, nullptr);
        } else {
            EXPECT_TRUE(Conectado_Servidor());
        }
        // Disconnecting after each case starts the next one without a session.
        Desconectar_Servidor();
    }
}

TEST_F(PruebaConexion, VersionesQueImpidenConectar)
{
    const QString ana = Rol(QStringLiteral("ver"));
    Crear_Usuario(ana, SoloCrear);
    // Each case sets the stored version pair before connecting. A minimum of 9.99 asks the user
    // for a newer program, and an admin version of 1.09 asks for the administration program to be
    // run first.
    struct { const char *admin, *minimo, *aviso; } casos[] = {
        {"1.10", "9.99", "To connect to the server you must run at least version 9.99 of this program."},
        {"1.09", "0.01", "Before connecting to the server, the system administrator must run the Server Administration program"},
    };
    for (const auto &c : casos) {
        Fijar_Versiones_Red(*m_admin, QString::fromLatin1(c.admin), QString::fromLatin1(c.minimo));
        Capturas capturas;
        EXPECT_EQ(Conectar_Como(ana), tResultadoConexion::Repetir) << c.minimo;
        ASSERT_EQ(capturas.avisos.size(), 1);
        EXPECT_TRUE(capturas.avisos[0].texto.startsWith(QString::fromLatin1(c.aviso))) << capturas.avisos[0].texto.toStdString();
        EXPECT_FALSE(Conectado_Servidor());
    }
}

TEST_F(PruebaConexion, CanceladoYSinTablasDeControl)
{
    Capturas capturas;
    // An empty user cancels without any warning.
    EXPECT_EQ(Conectar_Como(QString()), tResultadoConexion::Cancelado);
    EXPECT_TRUE(capturas.avisos.isEmpty());
    const QString ana = Rol(QStringLiteral("ctl"));
    Crear_Usuario(ana, SoloCrear);
    // The login itself succeeds here, but the data opening reports no control tables. The result
    // is Fallo with a single warning.
    m_tablasControl = false;
    EXPECT_EQ(Conectar_Como(ana), tResultadoConexion::Fallo);
    ASSERT_EQ(capturas.avisos.size(), 1);
    EXPECT_TRUE(capturas.avisos[0].texto.startsWith(QStringLiteral("A connection to the server control database cannot be accomplished.")));
    EXPECT_FALSE(Conectado_Servidor());
}

TEST_F(PruebaConexion, ErroresDelServidorConLosCodigosDelPrograma)
{
    const QString ana = Rol(QStringLiteral("err"));
    Crear_Usuario(ana, SoloCrear);
    // Calls Abrir_Sesion_Servidor directly with a hand-made block, so the error codes come
    // straight from opening the session.
    tBloqueConexion b;
    b.usuario = ana;
    b.password = QStringLiteral("mala");
    b.direccionIP = QStringLiteral("127.000.000.001");
    b.puerto = qEnvironmentVariableIntValue("VANDOLIN_PG_PORT");
    EXPECT_EQ(codigoDe([&] { Abrir_Sesion_Servidor(b, m_base); }), CodigoErrorBd::UsuarioOPasswordIncorrectos);
    b.password = QStringLiteral("clave1");
    // With the right password, the padded local address still reaches the server.
    EXPECT_EQ(codigoDe([&] { Abrir_Sesion_Servidor(b, m_base); }), -1); // the padded address is compacted
    // Nothing listens on port 1, so the error is ServidorNoDisponible instead of a login error.
    b.puerto = 1;
    EXPECT_EQ(codigoDe([&] { Abrir_Sesion_Servidor(b, m_base); }), CodigoErrorBd::ServidorNoDisponible);
}

TEST_F(PruebaConexion, DerechosDelUsuarioConectado)
{
    // Without a connection: no rights set, every right granted by the test.
    EXPECT_TRUE(Derechos_Usuario_Red(QStringLiteral("x")).Vacio());
    // With no connection there is no rights set, yet every right is granted, even Administrador.
    EXPECT_TRUE(Tiene_Derecho_Red(QStringLiteral("x"), ElementoDerecho::Administrador));
    const QString ana = Rol(QStringLiteral("der"));
    Crear_Usuario(ana, SoloCrear);
    ASSERT_EQ(Conectar_Como(ana), tResultadoConexion::Conectado);
    // Datasets 1 and 3, when open for editing, give only bit 2 (value 4), the SoloCrear right.
    EXPECT_EQ(Derechos_Usuario_Dataset(ana, 1, true).Bits(), 1u << 2);
    EXPECT_EQ(Derechos_Usuario_Dataset(ana, 3, true).Bits(), 1u << 2);
    EXPECT_TRUE(Derechos_Usuario_Dataset(ana, 1, false).Vacio());  // closed module query
    EXPECT_TRUE(Derechos_Usuario_Dataset(ana, 11, true).Vacio());  // a lookup table
    EXPECT_TRUE(Tiene_Derecho_Red(ana, ElementoDerecho::Crear));
    EXPECT_FALSE(Tiene_Derecho_Red(ana, ElementoDerecho::Modificar));
    // Element 8 is not granted to this user.
    EXPECT_FALSE(Tiene_Derecho_Red(ana, 8));
    EXPECT_EQ(Numero_Usuario_Red(ana), Sesion_Red().idRegistro);
    Capturas capturas;
    // A name with no server row gives an empty set and one error warning naming the user.
    EXPECT_TRUE(Derechos_Usuario_Red(QStringLiteral("nadie")).Vacio());
    ASSERT_EQ(capturas.avisos.size(), 1);
    EXPECT_EQ(capturas.avisos[0].texto, QStringLiteral("The user \"nadie\" cannot be found in the server."));
    EXPECT_EQ(capturas.avisos[0].tipo, TipoAviso::Error);
}

TEST_F(PruebaConexion, DosUsuariosBloqueandoElMismoRegistro)
{
    const QString ana = Rol(QStringLiteral("bl1")), luis = Rol(QStringLiteral("bl2"));
    Crear_Usuario(ana, SoloCrear);
    Crear_Usuario(luis, SoloCrear);
    auto a = Como(ana), b = Como(luis);
    {
        // The lock lives until the end of this block, so the same record is free again after it.
        tBloqueoRegistroRed bloqueo(*a, QStringLiteral("BdMascotas"), 7);
        QElapsedTimer reloj;
        reloj.start();
        // b retries before giving up. The elapsed time must be at least (IntentosBloqueo - 1)
        // waits of EsperaBloqueoMs.
        EXPECT_EQ(codigoDe([&] { Bloquear_Registro_Red(*b, QStringLiteral("BdMascotas"), 7); }), CodigoErrorBd::RegistroBloqueado);
        EXPECT_GE(reloj.elapsed(), (IntentosBloqueo - 1) * EsperaBloqueoMs);
        // Another record, or the same key in another table, is free.
        EXPECT_NO_THROW(tBloqueoRegistroRed(*b, QStringLiteral("BdMascotas"), 8));
        EXPECT_NO_THROW(tBloqueoRegistroRed(*b, QStringLiteral("BdPpal"), 7));
    }
    EXPECT_NO_THROW(tBloqueoRegistroRed(*b, QStringLiteral("BdMascotas"), 7));
}

TEST_F(PruebaConexion, RegistroGrabadoPorOtraCopiaLoVeElSondeo)
{
    const QString ana = Rol(QStringLiteral("p1")), luis = Rol(QStringLiteral("p2"));
    Crear_Usuario(ana, SoloCrear);
    Crear_Usuario(luis, SoloCrear);
    ASSERT_EQ(Conectar_Como(ana), tResultadoConexion::Conectado);
    m_otra = Como(luis);
    // The other copy saves a pet and stamps slot 1, as its edit dialog does.
    const auto otraCopiaGraba = [this](int ranura) {
        tSesionRed &s = Sesion_Red();
        tConexionBd *propia = s.conexion;
        const auto sellos = s.ultimosSellos;
        s.conexion = m_otra.get();
        Grabar_Fecha_Modif_Red(ranura);
        s.conexion = propia;
        s.ultimosSellos = sellos;
    };
    EXPECT_FALSE(Hay_Cambios_Red(1)); // never stamped
    m_otra->insertar(QStringLiteral("BdMascotas"), {QStringLiteral("sNombre")}, {QStringLiteral("Luna")});
    otraCopiaGraba(1);
    EXPECT_TRUE(Hay_Cambios_Red(1));
    EXPECT_EQ(m_sesion->ejecutar(QStringLiteral("SELECT count(*) FROM BdMascotas WHERE sNombre = 'Luna'")).Escalar().toInt(), 1);
    // A poll that reports a change records the stamp it saw, so the next poll without a new stamp
    // reports nothing.
    EXPECT_FALSE(Hay_Cambios_Red(1));
    // This copy's own save does not make its window re-read.
    Grabar_Fecha_Modif_Red(1);
    EXPECT_FALSE(Hay_Cambios_Red(1));
    // The diary's slot: Diary and Pictures each notice it by themselves; Pets does not.
    otraCopiaGraba(2);
    EXPECT_FALSE(Hay_Cambios_Red(1));
    EXPECT_TRUE(Hay_Cambios_Red(2));
    EXPECT_TRUE(Hay_Cambios_Red(3));
    EXPECT_FALSE(Hay_Cambios_Red(3));
    // Two saves within one second still give different stamps.
    Hay_Cambios_Red(2);
    otraCopiaGraba(2);
    EXPECT_TRUE(Hay_Cambios_Red(2));
    otraCopiaGraba(2);
    EXPECT_TRUE(Hay_Cambios_Red(2));
}

TEST_F(PruebaConexion, PeriodoDeSondeoDelServidor)
{
    // The period is in milliseconds: 30000 when not connected, and the stored seconds times 1000
    // when connected.
    EXPECT_EQ(Intervalo_Refresco_Red(), 30000); // not connected
    const QString ana = Rol(QStringLiteral("ref"));
    Crear_Usuario(ana, SoloCrear);
    ASSERT_EQ(Conectar_Como(ana), tResultadoConexion::Conectado);
    EXPECT_EQ(Intervalo_Refresco_Red(), SegundosRefrescoDefecto * 1000);
    m_admin->ejecutar(QStringLiteral("UPDATE BdRedConfig SET NumSegRefresco = 0"));
    // A stored 0 gives 1000 ms, while NULL falls back to 30000 ms.
    EXPECT_EQ(Intervalo_Refresco_Red(), 1000);
    m_admin->ejecutar(QStringLiteral("UPDATE BdRedConfig SET NumSegRefresco = NULL"));
    EXPECT_EQ(Intervalo_Refresco_Red(), 30000);
}

} // namespace
} // namespace pruebas

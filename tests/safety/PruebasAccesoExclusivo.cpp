// Maintenance on a server needs the tables for itself: compress, repair and the deletion of the
// sample records are refused while another user is connected to the same server database, and
// run when the user is alone.  Against the PostgreSQL server of scripts/pg-test-server.sh.

#include "network/ServidorPrueba.h"

#include "data/ConexionPostgres.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "safety/AccesoExclusivo.h"
#include "safety/HacerBackupCore.h"
#include "safety/ReindexarBD.h"
#include "support/CapturaAvisos.h"
#include "support/EntornoPruebas.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vandolin;

namespace pruebas {
namespace {

const tFlagsUsuarioRed Administrador{true, false, false, false, false, false};
const tFlagsUsuarioRed Creador{false, false, true, false, false, false};

// "jefe" (an administrator) does the maintenance; "ana" is another user of the same server.
// The administration tool's own session is closed once the users exist.
class AccesoExclusivoServidor : public PruebaServidor
{
protected:
    void SetUp() override
    {
        PruebaServidor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_jefe = Rol(QStringLiteral("jefe"));
        m_ana = Rol(QStringLiteral("ana"));
        Crear_Usuario(m_jefe, Administrador);
        Crear_Usuario(m_ana, Creador);
        m_admin.reset();
        m_sesion = Como(m_jefe);
    }

    // A closed session leaves the server a moment later.
    bool esperarSolo()
    {
        return QTest::qWaitFor([this] { return Otras_Sesiones_Servidor(*m_sesion) == 0; }, 5000);
    }

    QString m_jefe, m_ana;
    std::unique_ptr<tConexionPostgres> m_sesion;
};

TEST_F(AccesoExclusivoServidor, SoloSeConcedeSinOtrasSesionesEnLaMismaBase)
{
    const QString denegado = Texto_Acceso_Exclusivo_Denegado();
    struct Caso
    {
        const char *caso;
        std::function<std::unique_ptr<tConexionPostgres>()> otra;
        tAccesoExclusivo esperado;
    };
    const Caso casos[] = {
        {"alone", [] { return nullptr; }, tAccesoExclusivo::Concedido},
        {"another user connected", [this] { return Como(m_ana); }, tAccesoExclusivo::OtrosUsuarios},
        {"the same user from another computer", [this] { return Como(m_jefe); }, tAccesoExclusivo::OtrosUsuarios},
        {"the administration tool on the database",
         [this] { return std::make_unique<tConexionPostgres>(Parametros_Servidor(m_base)); },
         tAccesoExclusivo::OtrosUsuarios},
        {"a session on another database of the server",
         [] { return std::make_unique<tConexionPostgres>(Parametros_Servidor(QStringLiteral("postgres"))); },
         tAccesoExclusivo::Concedido},
    };
    for (const Caso &c : casos) {
        ASSERT_TRUE(esperarSolo()) << c.caso;
        auto otra = c.otra();
        AvisosEnTexto avisos;
        EXPECT_EQ(Pedir_Acceso_Exclusivo(m_sesion.get()), c.esperado) << c.caso;
        if (c.esperado == tAccesoExclusivo::Concedido) {
            EXPECT_TRUE(avisos.avisos.isEmpty()) << c.caso;
        } else {
            EXPECT_EQ(avisos.avisos, QStringList{denegado}) << c.caso;
            EXPECT_EQ(avisos.tipos.value(0), TipoAviso::Advertencia) << c.caso;
        }
    }
}

TEST_F(AccesoExclusivoServidor, DatosLocalesNoPidenNadaYUnFalloSeInforma)
{
    Capturas capturas;
    EXPECT_EQ(Pedir_Acceso_Exclusivo(nullptr), tAccesoExclusivo::Concedido);
    EXPECT_TRUE(capturas.avisos.isEmpty());

    m_sesion->cerrar();
    EXPECT_EQ(Pedir_Acceso_Exclusivo(m_sesion.get()), tAccesoExclusivo::Error);
    ASSERT_EQ(capturas.avisos.size(), 1);
    EXPECT_EQ(capturas.avisos[0].tipo, TipoAviso::Error);
    EXPECT_TRUE(capturas.avisos[0].texto.contains(QStringLiteral("An error occurred opening the databases exclusively.")))
        << capturas.avisos[0].texto.toStdString();
}

// The commands of the main window, with jefe's session in the program's data module.
class MantenimientoServidor : public AccesoExclusivoServidor
{
protected:
    void SetUp() override
    {
        AccesoExclusivoServidor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(Fijar_Multiusuario(true));
        Registrar_Tablas_Programa();
        m_aux = std::make_unique<TFormModDatosAux>();
        m_datos = std::make_unique<TFormModuloDatos>(*m_aux);
        m_datos->Usar_Conexion(std::move(m_sesion));
        m_sesion.reset();
        tServiciosBackup &s = Servicios_Backup();
        s.cerrarModulos = [this] { m_pasos << "modulos"; };
        s.cerrarBases = [this] { m_pasos << "cerrar"; };
        s.abrirBases = [this](bool) { m_pasos << "abrir"; };
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            Servicios_Backup() = tServiciosBackup();
            m_datos.reset();
            m_aux.reset();
            Fijar_Multiusuario(false);
        }
        AccesoExclusivoServidor::TearDown();
    }

    tConexionBd &servidor() { return *m_datos->DbBds(); }
    bool esperarSoloEnModulo()
    {
        return QTest::qWaitFor([this] { return Otras_Sesiones_Servidor(servidor()) == 0; }, 5000);
    }

    // Runs the compress command; when its dialog shows, `alMostrar` runs and the run button is
    // pressed.  Whether the dialog was shown.
    bool compactar(const std::function<void()> &alMostrar = {})
    {
        bool mostrado = false;
        QTimer reloj;
        reloj.setInterval(20);
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            auto *dialogo = qobject_cast<TFormReindexarBD *>(QApplication::activeModalWidget());
            if (!dialogo || mostrado)
                return;
            mostrado = true;
            if (alMostrar)
                alMostrar();
            QTest::mouseClick(dialogo->BtnEjecutar, Qt::LeftButton);
            if (dialogo->isVisible())
                dialogo->reject();
        });
        reloj.start();
        Mantenimiento_Bd(true);
        return mostrado;
    }

    std::unique_ptr<TFormModDatosAux> m_aux;
    std::unique_ptr<TFormModuloDatos> m_datos;
    QStringList m_pasos;
};

TEST_F(MantenimientoServidor, CompactarSeNiegaConOtroUsuarioYSeHaceAlQuedarSolo)
{
    const QString hecho = QStringLiteral("The data compression has finished successfully");
    AvisosEnTexto avisos;
    avisos.respuesta = true;
    {
        auto ana = Como(m_ana);
        EXPECT_FALSE(compactar());
        EXPECT_EQ(avisos.avisos, QStringList{Texto_Acceso_Exclusivo_Denegado()});
        EXPECT_TRUE(avisos.preguntas.isEmpty());
        EXPECT_TRUE(m_pasos.isEmpty()) << "nothing was closed";
    }
    ASSERT_TRUE(esperarSoloEnModulo());
    avisos.avisos.clear();
    EXPECT_TRUE(compactar());
    // Alone, the work runs: administrators share the ownership of the server tables, which the
    // server asks of whoever compresses them.
    EXPECT_EQ(avisos.avisos, QStringList{hecho});
    EXPECT_EQ(m_pasos, (QStringList{"modulos", "cerrar", "abrir"}));
}

// Without the ownership (a database prepared by an older administration tool) the first table
// says so and no success is claimed: the server would only have warned and skipped each table.
TEST_F(MantenimientoServidor, CompactarSinSerPropietarioLoDiceYNoAnunciaExito)
{
    {
        tConexionPostgres servidor(Parametros_Servidor(m_base)); // the server's own account
        servidor.ejecutar(QStringLiteral("REVOKE %1 FROM %2")
                              .arg(Identificador_Sql(m_base + QStringLiteral("_propietarios")), Identificador_Sql(m_jefe)));
    }
    ASSERT_TRUE(esperarSoloEnModulo());
    AvisosEnTexto avisos;
    avisos.respuesta = true;
    EXPECT_TRUE(compactar());
    ASSERT_EQ(avisos.avisos.size(), 1) << avisos.avisos.join('\n').toStdString();
    EXPECT_TRUE(avisos.avisos[0].contains(QStringLiteral("Only the owner of the server table"))) << avisos.avisos[0].toStdString();
}

TEST_F(MantenimientoServidor, UnUsuarioQueEntraMientrasElDialogoEsperaDetieneElTrabajo)
{
    AvisosEnTexto avisos;
    avisos.respuesta = true;
    std::unique_ptr<tConexionPostgres> ana;
    EXPECT_TRUE(compactar([&] { ana = Como(m_ana); }));
    EXPECT_EQ(avisos.avisos, QStringList{Texto_Acceso_Exclusivo_Denegado()});
    EXPECT_TRUE(m_pasos.isEmpty()) << "the tables were not touched";
}

TEST_F(MantenimientoServidor, BorrarRegistrosDePruebaSoloSinOtrosUsuarios)
{
    const QString cuenta = QStringLiteral("SELECT count(*) FROM BdPpal WHERE fPrueba");
    servidor().insertar(QStringLiteral("BdPpal"), {QStringLiteral("sNombre"), QStringLiteral("fPrueba")},
                        {QStringLiteral("muestra"), true});
    servidor().insertar(QStringLiteral("BdPpal"), {QStringLiteral("sNombre"), QStringLiteral("fPrueba")},
                        {QStringLiteral("propia"), false});
    AvisosEnTexto avisos;
    {
        auto ana = Como(m_ana);
        Borrar_Registros_Prueba_Bd();
        EXPECT_EQ(avisos.avisos, QStringList{Texto_Acceso_Exclusivo_Denegado()});
        EXPECT_EQ(servidor().ejecutar(cuenta).Escalar().toLongLong(), 1);
    }
    ASSERT_TRUE(esperarSoloEnModulo());
    avisos.avisos.clear();
    Borrar_Registros_Prueba_Bd();
    EXPECT_FALSE(avisos.avisos.contains(Texto_Acceso_Exclusivo_Denegado())) << avisos.avisos.join('|').toStdString();
    EXPECT_EQ(servidor().ejecutar(cuenta).Escalar().toLongLong(), 0);
    EXPECT_EQ(servidor().ejecutar(QStringLiteral("SELECT count(*) FROM BdPpal")).Escalar().toLongLong(), 1);
}

} // namespace
} // namespace pruebas

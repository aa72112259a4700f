// Multi-user mode on real windows and a real server: the Pets window of one user follows the
// pets another user saves, the main window's disconnect command, and the switch to local data
// when the server goes away while a module window is open.

#include "ServidorPrueba.h"

#include "data/ConexionPostgres.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "modules/Mascotas.h"
#include "grids/UtilDevExpress.h"
#include "grids/ModeloGrid.h"
#include "modules/Modulos.h"
#include "network/AdminServidor.h"
#include "network/ConexionServidor.h"
#include "network/ConexionServidorCore.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "settings/Secretos.h"
#include "shell/FormComun.h"
#include "shell/Principal.h"
#include "shell/Programa.h"
#include "support/CapturaAvisos.h"
#include "shell/ArranqueCore.h"
#include "shell/FormMdi.h"
#include "shell/PrincipalCore.h"
#include "support/EntornoPruebas.h"
#include "support/IdiomaIngles.h"
#include "tools/BotonCalculadora.h"
#include "tools/Calculadora.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace vandolin;

namespace pruebas {
namespace {

// Only the first flag is set; the rights tests show that this alone gives elements 0 to 4 and 7.
const tFlagsUsuarioRed Administrador{true, false, false, false, false, false};

// User "luis" works in this copy of the program, connected to a server loaded with the sample
// records and polled every second; user "ana" is another copy that saves through her own
// session.
class RedVentanas : public PruebaServidor
{
protected:
    // Returns early when the base fixture skipped or failed, since then there is no server to
    // prepare. The settings are saved here so that TearDown can restore them. Sample records are
    // loaded unless a subclass says otherwise, and the poll period is set to 1 s, which the
    // windows' timers then show as 1000 ms. Luis is the user whom the dialog logs in, and `m_otra`
    // is ana's own session.
    void SetUp() override
    {
        PruebaServidor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_opciones = Opciones();
        ASSERT_NO_FATAL_FAILURE(pruebas::Fijar_Multiusuario(true));
        if (cargarMuestra()) {
            ASSERT_GT(Cargar_Datos_Muestra_Red(*m_admin, QStringLiteral(VANDOLIN_BIN_DIR "/Datos")), 0);
        }
        Fijar_Refresco_Red(*m_admin, 1);
        m_ana = Rol(QStringLiteral("ana"));
        m_luis = Rol(QStringLiteral("luis"));
        m_jefe = Rol(QStringLiteral("jefe"));
        Crear_Usuario(m_ana, SoloCrear);
        Crear_Usuario(m_luis, SoloCrear);
        Crear_Usuario(m_jefe, Administrador);
        m_otra = Como(m_ana);
        m_usuario = m_luis;

        Opciones().FechaUltimaConexion = 1;
        // Five runs makes this a later start; PrimerArranqueServidor's first case shows that a
        // later start leaves the server's records alone.
        Opciones().NumEjecuciones = 5;
        Opciones().ParamVentanas = false;
        Opciones().VentanaIni = 4;
        Opciones().AvisarDatosInseguros = false;
        m_capturas = std::make_unique<Capturas>();
        Registrar_Tablas_Programa();
        // The auxiliary data module is made first because the main data module is built from it.
        m_aux = std::make_unique<TFormModDatosAux>();
        m_datos = std::make_unique<TFormModuloDatos>(*m_aux);
        m_comun = std::make_unique<TFormComun>();
        Registrar_Modulos();
        // The services are reset before the dialog hook is set, so no hook from an earlier test
        // remains. The lambda captures `this`, and TearDown resets the services again before the
        // fixture goes.
        Servicios_Red() = tServiciosRed();
        Servicios_Red().dialogo = [this](tBloqueConexion &bloque, const tOpcionesDialogoConexion &) {
            return dialogoComo(bloque);
        };
        if (conectarAlPreparar()) {
            ASSERT_EQ(Conectar_Servidor(false), tResultadoConexion::Conectado) << m_capturas->textos().join('|').toStdString();
        }
    }

    virtual bool cargarMuestra() const { return true; }
    virtual bool conectarAlPreparar() const { return true; }

    void TearDown() override
    {
        // The main window goes first; the installed exception reporter is then switched off
        // because its filter belonged to that window. The Pets window closes before the
        // disconnection, and the data modules are freed in reverse order of creation. Last,
        // services, multi-user mode and settings go back to their state before SetUp.
        if (!m_base.isEmpty() && !IsSkipped()) {
            m_principal.reset();
            if (tExcepcion *reportero = tExcepcion::Instalada())
                reportero->Instalar(false); // its filter was the main window's
            m_mascotas.reset();
            Desconectar_Servidor();
            m_comun.reset();
            m_datos.reset();
            m_aux.reset();
            m_capturas.reset();
            Servicios_Red() = tServiciosRed();
            Servicios_Principal() = tServiciosPrincipal();
            Servicios_Modulo_Datos() = tServiciosModuloDatos();
            Servicios_Comun() = tServiciosComun();
            pruebas::Fijar_Multiusuario(false);
            Opciones() = m_opciones;
        }
        // Ana's session is closed even when the test was skipped, before the base fixture tears
        // down.
        m_otra.reset();
        PruebaServidor::TearDown();
    }

    // The connection dialog of this copy: logs in as luis, or is cancelled when `m_cancelar`.
    std::unique_ptr<tConexionPostgres> dialogoComo(tBloqueConexion &bloque)
    {
        // `m_dialogos` counts every time the dialog is asked for, whether cancelled or not, and
        // the disconnect test reads it.
        ++m_dialogos;
        if (m_cancelar)
            return nullptr;
        return Entrar_Desde_Dialogo(bloque, m_usuario);
    }

    // A Pets window of its own, shown and active.
    TFormMascotas *abrirMascotas()
    {
        m_mascotas = std::make_unique<TFormMascotas>();
        m_mascotas->resize(900, 640);
        m_mascotas->show();
        m_mascotas->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_mascotas.get()));
        return m_mascotas.get();
    }

    // Ana saves a pet: the row through her session, then the stamp of slot 1, as her edit
    // dialog does.  The stamps this copy has seen are left as they were.
    qint64 anaGuardaMascota(const QString &nombre)
    {
        m_otra->insertar(QStringLiteral("BdMascotas"), {QStringLiteral("sNombre")}, {nombre});
        anaEstampa(1);
        // Returns the highest Id in the table, which is the row just inserted when no one else
        // inserts meanwhile.
        return m_otra->ejecutar(QStringLiteral("SELECT max(Id) FROM BdMascotas")).Escalar().toLongLong();
    }
    // Swaps ana's connection into this copy's session so that Grabar_Fecha_Modif_Red writes the
    // stamp through her session. The connection and `ultimosSellos` are then put back, so this
    // copy has not seen the new stamp and its next poll treats the change as another user's.
    void anaEstampa(int ranura)
    {
        tSesionRed &s = Sesion_Red();
        tConexionBd *propia = s.conexion;
        const auto sellos = s.ultimosSellos;
        s.conexion = m_otra.get();
        Grabar_Fecha_Modif_Red(ranura);
        s.conexion = propia;
        s.ultimosSellos = sellos;
    }
    qint64 mascotasServidor() const
    {
        return m_admin->ejecutar(QStringLiteral("SELECT count(*) FROM BdMascotas")).Escalar().toLongLong();
    }
    // Ends luis's server session from an administrator's connection, as a server that goes away.
    void cortarSesionLuis()
    {
        m_admin->ejecutar(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = ?"),
                          {m_luis});
    }

    // The main window of a multi-user install, started (it connects through the dialog above)
    // with the Pets module open and the window active.
    TFormPrincipal *arrancarPrincipal()
    {
        Registrar_Red();
        tServiciosRed &r = Servicios_Red();
        r.dialogo = [this](tBloqueConexion &bloque, const tOpcionesDialogoConexion &) { return dialogoComo(bloque); };
        r.leerPassword = nullptr;
        r.guardarPassword = nullptr;
        m_principal = std::make_unique<TFormPrincipal>();
        m_principal->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_principal->Arranque_Hecho(); }, 8000));
        m_principal->Abrir_Modulo(PaginaMascotas);
        m_principal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_principal.get()));
        return m_principal.get();
    }
    // Looks an action up by its object name; it returns null when the main window has none with
    // that name.
    QAction *accion(const char *nombre) const { return m_principal->findChild<QAction *>(QString::fromLatin1(nombre)); }

    // `m_usuario` is the role the dialog logs in as; tests change it to log in as someone else.
    QString m_ana, m_luis, m_jefe, m_usuario;
    std::unique_ptr<tConexionPostgres> m_otra;
    std::unique_ptr<Capturas> m_capturas;
    std::unique_ptr<TFormModDatosAux> m_aux;
    std::unique_ptr<TFormModuloDatos> m_datos;
    std::unique_ptr<TFormComun> m_comun;
    std::unique_ptr<TFormMascotas> m_mascotas;
    std::unique_ptr<TFormPrincipal> m_principal;
    trOpciones m_opciones;
    int m_dialogos = 0;
    // When set, dialogoComo returns no connection, as a cancelled dialog does.
    bool m_cancelar = false;
};

// =============================================================================================
// The first-connection credentials

TEST(PrimeraConexion, CredencialesIncorporadasOLasDelFicheroDeSecretos)
{
    // Works without the fixture, so it saves and restores the settings and resets the network
    // services itself.
    const trOpciones anteriores = Opciones();
    Servicios_Red() = tServiciosRed();
    const QString fichero = Fichero_Secretos();
    // With no secrets file the built-in credentials are read; their lengths alone are checked.
    QFile::remove(fichero);
    const auto incorporadas = Credenciales_Primera_Conexion();
    EXPECT_EQ(incorporadas.first.size(), 5);
    EXPECT_EQ(incorporadas.second.size(), 4);
    // A null member means the built-in value is expected. The quoted password keeps its comma, and
    // empty values fall back to the built-in ones.
    const struct { const char *caso, *contenido, *usuario, *password; } casos[] = {
        {"built-in", nullptr, nullptr, nullptr},
        {"both set", "[Secretos]\nUsuarioPrimeraConexion=jefe\nPasswordPrimeraConexion=\"a,b\"\n", "jefe", "a,b"},
        {"empty values keep the built-in ones", "[Secretos]\nUsuarioPrimeraConexion=\nPasswordPrimeraConexion=\n", nullptr, nullptr},
    };
    for (const auto &c : casos) {
        QFile::remove(fichero);
        if (c.contenido) {
            QFile f(fichero);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contenido);
        }
        // The port of the initial block is taken from the settings, so 5433 must come back in each
        // case.
        Opciones().Servidor.Puerto = 5433;
        const tBloqueConexion b = Bloque_Inicial(true, QStringLiteral("192.168.001.005"));
        EXPECT_EQ(b.usuario, c.usuario ? QString::fromLatin1(c.usuario) : incorporadas.first) << c.caso;
        EXPECT_EQ(b.password, c.password ? QString::fromLatin1(c.password) : incorporadas.second) << c.caso;
        EXPECT_EQ(b.direccionIP, QStringLiteral("192.168.001.005")) << c.caso;
        EXPECT_EQ(b.puerto, 5433) << c.caso;
    }
    QFile::remove(fichero);
    // After a first connection the settings' block is used, never the built-in credentials.
    Opciones().Servidor.Usuario = QStringLiteral("luis");
    // With `false` the settings' user is used, and the password is left empty.
    const tBloqueConexion despues = Bloque_Inicial(false, QStringLiteral("192.168.001.005"));
    EXPECT_EQ(despues.usuario, QStringLiteral("luis"));
    EXPECT_TRUE(despues.password.isEmpty());
    Opciones() = anteriores;
}

// =============================================================================================
// Applying the settings starts the program's calculator afresh

TEST(AjustesPrincipal, AplicarAjustesReiniciaLaCalculadora)
{
    // Needs single-user mode, since no server is set up here.
    ASSERT_FALSE(Es_Multiusuario());
    const trOpciones anteriores = Opciones();
    TFormPrincipal principal;
    Registrar_Calculadora(&principal);
    auto *calculadora = qobject_cast<TFmCalculadora *>(Servicios_Principal().calculadora());
    ASSERT_NE(calculadora, nullptr);
    // Keys 7, memory store, plus and 2 leave 7 in memory with an addition pending.
    for (TeclaCalculadora t : {TeclaCalculadora::Siete, TeclaCalculadora::MemoriaGuardar, TeclaCalculadora::Sumar,
                               TeclaCalculadora::Dos})
        calculadora->Pulsar(t);
    ASSERT_EQ(calculadora->Calculadora().Memoria(), 7.0);
    // Applying the settings must leave memory, panels, pending operation and display as a new
    // tCalculadora has them.
    principal.Aplicar_Ajustes();
    EXPECT_EQ(calculadora->Calculadora().Memoria(), 0.0);
    EXPECT_TRUE(calculadora->Calculadora().Paneles().memoria.isEmpty());
    EXPECT_EQ(calculadora->Calculadora().Operacion_Pendiente(), tCalculadora().Operacion_Pendiente());
    EXPECT_EQ(calculadora->Calculadora().Paneles().display, tCalculadora().Paneles().display);
    Servicios_Principal() = tServiciosPrincipal();
    Opciones() = anteriores;
}

// =============================================================================================
// The network refresh of the module windows

TEST_F(RedVentanas, MascotaDeOtroUsuarioApareceTrasElSondeo)
{
    TFormMascotas *v = abrirMascotas();
    QTimer *timer = v->Timer_Red();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->objectName(), QStringLiteral("TimerActualizarRed"));
    EXPECT_TRUE(timer->isActive());
    // The 1000 ms comes from the one-second period set in SetUp.
    EXPECT_EQ(timer->interval(), 1000);
    const int antes = v->Modelo()->rowCount();
    ASSERT_EQ(antes, mascotasServidor());
    ASSERT_GE(antes, 3);
    // The current record is one in the middle of the list, which must stay current.
    v->Grid()->setCurrentIndex(v->Modelo()->index(1, 0));
    const qint64 elegida = v->Clave_Actual_Grid();
    ASSERT_GT(elegida, 0);

    // A name that sorts first: the chosen pet moves one row down and must stay the current one.
    anaGuardaMascota(QStringLiteral("Aaa Zafiro"));
    // The timer does the polling here, and the test allows up to 8 s for the new row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->Modelo()->rowCount() == antes + 1; }, 8000))
        << "rows: " << v->Modelo()->rowCount();
    EXPECT_EQ(v->Clave_Actual_Grid(), elegida);
    EXPECT_TRUE(timer->isActive()) << "the poll goes on after a refresh";
    EXPECT_TRUE(m_capturas->avisos.isEmpty()) << m_capturas->textos().join('|').toStdString();
}

TEST_F(RedVentanas, SoloSeReleeLoQueCambioOtroYSinDialogoDelante)
{
    TFormMascotas *v = abrirMascotas();
    v->Timer_Red()->stop(); // the test polls by hand
    // Counts the re-reads of the Pets dataset while the test polls by hand.
    QSignalSpy releidas(m_datos->QryMascotas, &tDataset::datosCambiados);

    Grabar_Fecha_Modif_Red(1); // this copy's own save
    v->Sondear_Red();
    EXPECT_EQ(releidas.count(), 0) << "its own change does not make the window re-read";

    anaEstampa(2); // the diary's slot: not the Pets window's business
    v->Sondear_Red();
    EXPECT_EQ(releidas.count(), 0);

    // Ana's save is made before the modal dialog opens, so the next poll has a real change to hold
    // back.
    anaGuardaMascota(QStringLiteral("Nube"));
    QDialog dialogo(v);
    dialogo.setModal(true);
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    v->Sondear_Red();
    EXPECT_EQ(releidas.count(), 0) << "with a dialog in front the refresh waits";
    dialogo.close();
    v->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(v));
    v->Sondear_Red();
    // Once the window is active again, the same poll re-reads and the rows match the server.
    EXPECT_GE(releidas.count(), 1);
    EXPECT_EQ(v->Modelo()->rowCount(), mascotasServidor());
    EXPECT_TRUE(v->Timer_Red()->isActive()) << "the tick restarts its timer";
}

TEST_F(RedVentanas, SinConexionElSondeoSeDetiene)
{
    TFormMascotas *v = abrirMascotas();
    ASSERT_TRUE(v->Timer_Red()->isActive());
    // With the session marked as not connected, one poll is enough to stop the timer.
    Sesion_Red().conectado = false;
    v->Sondear_Red();
    EXPECT_FALSE(v->Timer_Red()->isActive());
    Sesion_Red().conectado = true; // for the tear-down's disconnection
}

// =============================================================================================
// The main window: disconnecting, and a server that goes away

TEST_F(RedVentanas, DesconectarPreguntaYVuelveAConectar)
{
    // At start the disconnect action is enabled and the connect action disabled. The toolbar
    // button of the connect action carries the disconnect action as its default.
    TFormPrincipal *p = arrancarPrincipal();
    ASSERT_NE(p->Ventana_Modulo(PaginaMascotas), nullptr);
    EXPECT_TRUE(accion("AccDesconectarRed")->isEnabled());
    EXPECT_FALSE(accion("AccConectarRed")->isEnabled());
    auto *barra = p->findChild<QToolBar *>(QStringLiteral("dxBarPrincipal"));
    auto *boton = qobject_cast<QToolButton *>(barra->widgetForAction(accion("AccConectarRed")));
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->defaultAction(), accion("AccDesconectarRed")) << "the connect button disconnects while connected";
    m_capturas->avisos.clear();

    // No: nothing changes.
    m_capturas->respuestas.enqueue(false);
    accion("AccDesconectarRed")->trigger();
    ASSERT_EQ(m_capturas->avisos.size(), 1);
    EXPECT_EQ(m_capturas->avisos[0].texto, QStringLiteral("Do you want to disconnect from the server and use your local data?"));
    EXPECT_TRUE(m_capturas->avisos[0].pregunta);
    EXPECT_TRUE(Conectado_Servidor());
    EXPECT_NE(p->Ventana_Modulo(PaginaMascotas), nullptr);

    // Yes: the module windows close, the session ends and the connection dialog comes back.
    const int dialogos = m_dialogos;
    m_capturas->respuestas.enqueue(true);
    accion("AccDesconectarRed")->trigger();
    // Saying yes closes the module windows and calls the dialog once more, which logs luis in
    // again.
    EXPECT_EQ(m_dialogos, dialogos + 1);
    EXPECT_EQ(p->Ventana_Modulo(PaginaMascotas), nullptr);
    EXPECT_TRUE(Conectado_Servidor()) << "logged in again through the dialog";
    EXPECT_TRUE(accion("AccDesconectarRed")->isEnabled());
    EXPECT_FALSE(p->Cierre_Hecho());

    // Yes, and the dialog is cancelled: the program ends.
    m_cancelar = true;
    m_capturas->respuestas.enqueue(true);
    accion("AccDesconectarRed")->trigger();
    EXPECT_FALSE(Conectado_Servidor());
    EXPECT_TRUE(QTest::qWaitFor([p] { return p->Cierre_Hecho(); }, 5000));
}

TEST_F(RedVentanas, ServidorPerdidoAvisaUnaVezYPasaALosDatosLocales)
{
    TFormPrincipal *p = arrancarPrincipal();
    auto *modulo = qobject_cast<tFormMdi *>(p->Ventana_Modulo(PaginaMascotas));
    ASSERT_NE(modulo, nullptr);
    ASSERT_NE(modulo->Timer_Red(), nullptr);
    modulo->Timer_Red()->stop(); // the test polls by hand
    // The QPointer becomes null once the module window is deleted, which the later wait checks.
    const QPointer<QWidget> ventana(modulo);
    m_capturas->avisos.clear();

    // Ending the session, then one poll, starts the switch: the main window is disabled and one
    // warning is shown.
    cortarSesionLuis();
    modulo->Sondear_Red();
    EXPECT_TRUE(p->Conexion_Perdida());
    EXPECT_FALSE(p->isEnabled());
    ASSERT_EQ(m_capturas->avisos.size(), 1) << m_capturas->textos().join('|').toStdString();
    EXPECT_EQ(m_capturas->avisos[0].texto, Texto_Conexion_Perdida(false));
    EXPECT_EQ(m_capturas->avisos[0].tipo, TipoAviso::Advertencia);

    // While the switch is under way more failures say nothing, and the poll stops.
    Informar_Error(tErrorBd(QStringLiteral("again"), CodigoErrorBd::ConexionPerdida));
    modulo->Timer_Red()->start();
    modulo->Sondear_Red();
    EXPECT_FALSE(modulo->Timer_Red()->isActive());
    EXPECT_EQ(m_capturas->avisos.size(), 1);

    // The idle work finishes the switch: module windows closed, the program on its local data.
    EXPECT_TRUE(QTest::qWaitFor([p] { return !p->Conexion_Perdida(); }, 15000));
    EXPECT_FALSE(Conectado_Servidor());
    EXPECT_EQ(p->Ventana_Modulo(PaginaMascotas), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isNull(); }, 2000));
    EXPECT_TRUE(p->isEnabled());
    ASSERT_EQ(m_capturas->avisos.size(), 2) << m_capturas->textos().join('|').toStdString();
    EXPECT_EQ(m_capturas->avisos[1].texto, Texto_Desconexion_Terminada());
    EXPECT_TRUE(accion("AccConectarRed")->isEnabled());
    EXPECT_FALSE(accion("AccDesconectarRed")->isEnabled());
    auto *barra = p->findChild<QToolBar *>(QStringLiteral("dxBarPrincipal"));
    auto *boton = qobject_cast<QToolButton *>(barra->widgetForAction(accion("AccConectarRed")));
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->defaultAction(), accion("AccConectarRed"));
    EXPECT_FALSE(p->Cierre_Hecho()) << "the program stays, on its local data";
}

// =============================================================================================
// The first start of the program on a server

class PrimerArranqueServidor : public RedVentanas
{
protected:
    bool cargarMuestra() const override { return false; }
    bool conectarAlPreparar() const override { return false; }
};

TEST_F(PrimerArranqueServidor, ServidorVacioRecibeLosRegistrosDeMuestra)
{
    // The sample files are copied, replacing any already there, into the program's data folder,
    // which is where a first start reads them from.
    QDir().mkpath(Carpeta_Datos_Programa());
    const QDir origen(QStringLiteral(VANDOLIN_BIN_DIR "/Datos"));
    for (const QString &f : origen.entryList(QDir::Files)) {
        QFile::remove(QDir(Carpeta_Datos_Programa()).filePath(f));
        ASSERT_TRUE(QFile::copy(origen.filePath(f), QDir(Carpeta_Datos_Programa()).filePath(f)));
    }
    // The cases run in order against the same server. The first two must leave it empty and the
    // third loads the samples. The fourth finds records already there, so its count must equal the
    // third's; `cargadas` carries that count between cases.
    const struct { const char *caso; QString usuario; int ejecuciones; bool cargados; } casos[] = {
        {"a later run leaves the server alone", m_jefe, 5, false},
        {"a user who may not write every table changes nothing", m_luis, 1, false},
        {"the first run of an administrator loads them", m_jefe, 1, true},
        {"a server that holds records is left alone", m_jefe, 1, true},
    };
    qint64 cargadas = 0;
    for (const auto &c : casos) {
        m_usuario = c.usuario;
        Opciones().NumEjecuciones = c.ejecuciones;
        ASSERT_EQ(Conectar_Servidor(false), tResultadoConexion::Conectado) << c.caso;
        const qint64 mascotas = mascotasServidor();
        if (c.cargados) {
            EXPECT_GT(mascotas, 0) << c.caso;
            if (cargadas) {
                EXPECT_EQ(mascotas, cargadas) << c.caso;
            }
            cargadas = mascotas;
            // Every loaded row is expected to have fPrueba set.
            EXPECT_EQ(m_admin->ejecutar(QStringLiteral("SELECT count(*) FROM BdMascotas WHERE fPrueba")).Escalar().toLongLong(),
                      mascotas) << c.caso;
        } else {
            EXPECT_EQ(mascotas, 0) << c.caso;
            EXPECT_EQ(m_admin->ejecutar(QStringLiteral("SELECT count(*) FROM BdEspecies")).Escalar().toLongLong(), 0) << c.caso;
        }
        EXPECT_TRUE(m_capturas->avisos.isEmpty()) << c.caso << ": " << m_capturas->textos().join('|').toStdString();
        Desconectar_Servidor();
    }
    // New records continue after the sample keys.
    m_usuario = m_jefe;
    ASSERT_EQ(Conectar_Servidor(false), tResultadoConexion::Conectado);
    auto jefe = Como(m_jefe);
    EXPECT_NO_THROW(jefe->insertar(QStringLiteral("BdMascotas"), {QStringLiteral("sNombre")}, {QStringLiteral("Nueva")}));
}

} // namespace
} // namespace pruebas

/*
 * Exercises the base window behaviour of tFormBase and its helper functions on real Qt widgets
 * with Google Test. The Ventanas fixture gives each test its own program folder, so the placement
 * file is private to the test. That file is written when a window closes and read when it is
 * shown. The fixture also turns the placement file on and swaps the translation service and the
 * warning handler for recorders that the tests inspect afterwards. The tests cover the
 * monitor-based size limit, writing and reading placement sections, the order of the toolbar, look
 * and show hooks, fonts and grid colours taken from the settings, the stay-on-top rule, the help
 * key, and exceptions caught by Entregar_Protegido. TearDown puts back the saved services, the
 * default look and an empty warning handler, so no recorder that captures this fixture outlives
 * it.
 */
#include "settings/AlmacenOpciones.h"
#include "shell/FormBase.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// A program folder of its own (the placement file lives there), the default look with the
// placement file switched on, and recorders in place of the translation and toolbar services.
class Ventanas : public ::testing::Test
{
protected:
    // Inicializar_Programa runs first so that the program file lies in the temporary folder. ini()
    // then resolves to the placement file there, which SeccionConLimiteCeroSeIgnora relies on when
    // it writes vandolin.ini directly into that folder. The look and the services are reset only
    // after this.
    void SetUp() override
    {
        EntornoPrograma entorno;
        entorno.ficheroPrograma = carpeta.fichero("vandolin");
        entorno.argumentos = {QStringLiteral("local")};
        Inicializar_Programa(entorno);

        // Starting from a default-constructed look keeps each test independent of what an earlier
        // test changed. Only the placement switch is turned on.
        Aspecto_Ventanas() = tAspectoVentanas{};
        Aspecto_Ventanas().persistenciaUbicaciones = true;
        // The real services are kept before they are cleared, so that TearDown can hand them back.
        // Clearing them also leaves the toolbar hooks empty unless a test installs its own.
        serviciosAntes = Servicios_Ventanas();
        Servicios_Ventanas() = tServiciosVentanas{};
        // Each translated window adds its object name, which lets OrdenDeLosGanchos check that a
        // window is translated once and IgnorarIdiomaNoTraduce check that it is not translated at
        // all.
        Servicios_Ventanas().traducir = [this](QWidget *v) { traducidas << v->objectName(); };

        ManejadorAvisos m;
        // Each warning is stored as "title: text" and its kind is dropped.
        // ExcepcionEscapadaSeInformaYAnota compares against exactly this shape.
        m.avisar = [this](const QString &titulo, const QString &texto, TipoAviso) {
            avisos << titulo + ": " + texto;
        };
        Instalar_Manejador_Avisos(m);
    }
    void TearDown() override
    {
        // The restore order mirrors SetUp. The services captured before the test come back, and
        // the handler is replaced by an empty one so the lambda capturing this fixture is no
        // longer reachable.
        Servicios_Ventanas() = serviciosAntes;
        Aspecto_Ventanas() = tAspectoVentanas{};
        Instalar_Manejador_Avisos(ManejadorAvisos{});
    }

    // This is the same path the windows use, so the tests read and seed exactly the file that
    // tFormBase reads on show and writes on close.
    QString ini() const { return Fichero_Ubicaciones(); }

    // A top-level window with the base behaviour, named as its section.
    static std::unique_ptr<tFormBase<QMainWindow>> ventana(const QRect &diseno = QRect(200, 150, 350, 250),
                                                           const QString &nombre = "TFormPrueba")
    {
        // The geometry set here is the designed place. Showing the window may replace it with the
        // stored placement or with the monitor size limit. The object name doubles as the section
        // name in the placement file.
        auto v = std::make_unique<tFormBase<QMainWindow>>();
        v->setObjectName(nombre);
        v->setGeometry(diseno);
        return v;
    }

    QVariant valor(const QString &clave) const
    {
        // The file is opened anew on each call, so it reflects whatever the last close wrote. A
        // missing key gives an invalid QVariant: toInt then yields 0 and toBool yields false,
        // which some expectations rely on.
        QSettings s(ini(), QSettings::IniFormat);
        return s.value(clave);
    }

    // This folder is owned by the fixture, so the placement and error files vanish with each test.
    pruebas::CarpetaTemporal carpeta;
    // Holds the services as they were before SetUp, to be written back in TearDown.
    tServiciosVentanas serviciosAntes;
    QStringList traducidas;
    QStringList avisos;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Size limits

TEST(LimitesTamano, SegunMonitor)
{
    // ventana and monitor are the input sizes, principal marks the main window, and esperado is
    // the size Limitar_Tamano_Ventana must return.
    struct Caso
    {
        const char *nombre;
        QSize ventana, monitor;
        bool principal;
        QSize esperado;
    };
    // On a 1280x720 monitor, a side larger than the monitor is cut to 90% of it: 1280 becomes 1152
    // and 720 becomes 648, and a side that fits is left alone. On a 700-wide monitor, the 500
    // height equals the monitor's and stays. On a 640x480 monitor, 800x600 has the ratio 1.25 on
    // both sides and expects 75%. 700x528 has its larger ratio, 1.1, on the height and expects
    // 90%, giving 630x475. 2000x500 is over twice the width and is scaled to 640 wide, so 500
    // times 0.32 gives 160.
    const Caso casos[] = {
        {"cabe", QSize(1000, 700), QSize(1280, 720), false, QSize(1000, 700)},
        {"ancho y alto de más", QSize(1400, 900), QSize(1280, 720), false, QSize(1152, 648)},
        {"solo alto de más", QSize(1000, 800), QSize(1280, 720), false, QSize(1000, 648)},
        {"la principal también", QSize(1400, 900), QSize(1280, 720), true, QSize(1152, 648)},
        {"monitor de 700 exactos", QSize(800, 500), QSize(700, 500), false, QSize(630, 500)},
        {"monitor estrecho: 75%", QSize(800, 600), QSize(640, 480), false, QSize(600, 450)},
        {"monitor estrecho: principal intacta", QSize(800, 600), QSize(640, 480), true, QSize(800, 600)},
        {"monitor estrecho: el mayor exceso manda", QSize(700, 528), QSize(640, 480), false, QSize(630, 475)},
        {"monitor estrecho: cabe", QSize(600, 400), QSize(640, 480), false, QSize(600, 400)},
        {"más del doble: se ajusta al monitor", QSize(2000, 500), QSize(640, 480), false, QSize(640, 160)},
    };
    // The case name is streamed into the failure message, so a mismatch names the case that broke.
    for (const Caso &c : casos)
        EXPECT_EQ(Limitar_Tamano_Ventana(c.ventana, c.monitor, c.principal), c.esperado) << c.nombre;
}

TEST_F(Ventanas, LimiteAplicadoAlCrear)
{
    // The size limit is taken from the primary screen, so the expectation uses that same screen's
    // size.
    const QSize monitor = QGuiApplication::primaryScreen()->geometry().size();
    // The rest of the test needs the wide-monitor rule, 90% of each oversized side. Narrower
    // screens follow the other rule checked in SegunMonitor.
    ASSERT_GE(monitor.width(), 700);
    // The window is 200 wider and 100 taller than the monitor, so both sides must be cut when it
    // is shown.
    auto v = ventana(QRect(10, 10, monitor.width() + 200, monitor.height() + 100));
    v->show();
    // qRound matches the rounding of the limit. For example, a 1920x1080 screen would expect
    // 1728x972.
    EXPECT_EQ(v->size(), QSize(qRound(monitor.width() * 0.9), qRound(monitor.height() * 0.9)));
    // show also sets the help context property, and a window that had none before gets 10.
    EXPECT_EQ(v->property(PROP_CONTEXTO_AYUDA).toInt(), 10) << "a window without help context gets 10";
}

// ---------------------------------------------------------------------------------------------
// Placement file

TEST_F(Ventanas, MaximizadaConservaLimitesNormalesYVuelveMaximizada)
{
    {
        // The first window stores its placement when it closes. The unique_ptr scope then destroys
        // it, before the second window reads the section back.
        auto v = ventana(QRect(100, 120, 400, 300));
        v->show();
        v->close();
    }
    // Only some keys are checked after the first close. The Maximized key is false because the
    // window was closed in its normal state.
    EXPECT_EQ(valor("TFormPrueba/Left").toInt(), 100);
    EXPECT_EQ(valor("TFormPrueba/Width").toInt(), 400);
    EXPECT_FALSE(valor("TFormPrueba/Maximized").toBool());
    {
        // This window is created with the default designed rectangle, so getting 100,120,400,300
        // proves the stored section was read on show.
        auto v = ventana();
        v->show();
        EXPECT_EQ(v->geometry(), QRect(100, 120, 400, 300)) << "reopens where it was closed";
        // Maximising the window and then closing it must store Maximized=1 while keeping the
        // bounds of the normal state, not those of the maximised window.
        v->setWindowState(Qt::WindowMaximized);
        v->close();
    }
    EXPECT_TRUE(valor("TFormPrueba/Maximized").toBool());
    EXPECT_EQ(valor("TFormPrueba/Left").toInt(), 100) << "the normal bounds are kept";
    EXPECT_EQ(valor("TFormPrueba/Top").toInt(), 120);
    EXPECT_EQ(valor("TFormPrueba/Width").toInt(), 400);
    EXPECT_EQ(valor("TFormPrueba/Height").toInt(), 300);

    // A third window reopens maximised, and normalGeometry still holds the stored bounds, so
    // un-maximising it returns to them.
    auto v = ventana();
    v->show();
    EXPECT_TRUE(v->isMaximized());
    EXPECT_EQ(v->normalGeometry(), QRect(100, 120, 400, 300));
}

TEST_F(Ventanas, MinimizadaNoEscribeLimites)
{
    // The seeded section says maximised. The expectations below show that a close while minimised
    // rewrites Maximized to false but keeps the seeded bounds.
    ASSERT_TRUE(Guardar_Ubicacion(ini(), "TFormPrueba", QRect(10, 20, 300, 200), true));
    auto v = ventana();
    v->show();
    v->setGeometry(60, 70, 320, 220); // moved, then minimised: the move is not stored
    // The window is minimised after the move. The later expectations prove that the moved bounds
    // are not written from the minimised state.
    v->setWindowState(Qt::WindowMinimized);
    v->close();
    EXPECT_FALSE(valor("TFormPrueba/Maximized").toBool());
    EXPECT_EQ(valor("TFormPrueba/Left").toInt(), 10);
    EXPECT_EQ(valor("TFormPrueba/Top").toInt(), 20);
    EXPECT_EQ(valor("TFormPrueba/Width").toInt(), 300);
    EXPECT_EQ(valor("TFormPrueba/Height").toInt(), 200);
}

TEST_F(Ventanas, SeccionConLimiteCeroSeIgnora)
{
    struct Caso
    {
        // seccion is the section to read, conLimites says whether bounds are expected, and
        // maximizada is the expected flag.
        const char *seccion;
        bool conLimites;
        bool maximizada;
    };
    // The file is written directly with CRLF line ends. Cero has Left=0, AltoCero has Height=0 and
    // no Maximized key, and Completa is full and maximised.
    carpeta.escribir("vandolin.ini", "[Cero]\r\nLeft=0\r\nTop=50\r\nWidth=300\r\nHeight=200\r\n"
                                     "Maximized=0\r\n"
                                     "[AltoCero]\r\nLeft=5\r\nTop=50\r\nWidth=300\r\nHeight=0\r\n"
                                     "[Completa]\r\nLeft=5\r\nTop=50\r\nWidth=300\r\nHeight=200\r\n"
                                     "Maximized=1\r\n");
    // A section with any zero bound is still read, but without bounds. The Maximized flag is read
    // independently of the bounds.
    for (const Caso &c : {Caso{"Cero", false, false}, Caso{"AltoCero", false, false},
                          Caso{"Completa", true, true}}) {
        const auto u = Leer_Ubicacion(ini(), c.seccion);
        ASSERT_TRUE(u.has_value()) << c.seccion;
        EXPECT_EQ(u->limites.has_value(), c.conLimites) << c.seccion;
        EXPECT_EQ(u->maximizada, c.maximizada) << c.seccion;
    }
    // A missing section and a missing file both give no value at all, not an empty placement.
    EXPECT_FALSE(Leer_Ubicacion(ini(), "Falta").has_value());
    EXPECT_FALSE(Leer_Ubicacion(carpeta.fichero("no.ini"), "Cero").has_value());

    // The window is named after the section with a zero Left, so showing it must keep the designed
    // rectangle.
    auto v = ventana(QRect(200, 150, 350, 250), "Cero");
    v->show();
    EXPECT_EQ(v->geometry(), QRect(200, 150, 350, 250)) << "a zero bound leaves the designed place";
    EXPECT_FALSE(v->isMaximized());
}

TEST_F(Ventanas, SinRecordarSeEscribePeroNoSeLee)
{
    // The stored section says maximised at 10,20. Because recordarUbicacion is off, that section
    // must be ignored on show.
    ASSERT_TRUE(Guardar_Ubicacion(ini(), "TFormPrueba", QRect(10, 20, 300, 200), true));
    Aspecto_Ventanas().recordarUbicacion = false;
    auto v = ventana(QRect(200, 150, 350, 250));
    v->show();
    EXPECT_EQ(v->geometry(), QRect(200, 150, 350, 250));
    EXPECT_FALSE(v->isMaximized());
    // Closing still writes the current bounds (200,150) and the normal state, so turning
    // remembering back on later would find them.
    v->close();
    EXPECT_EQ(valor("TFormPrueba/Left").toInt(), 200);
    EXPECT_FALSE(valor("TFormPrueba/Maximized").toBool());
}

TEST_F(Ventanas, VentanasQueNoGuardanUbicacion)
{
    struct Caso
    {
        // nombre labels the case in failures, and preparar turns off persistence in one specific
        // way before the dialog is shown.
        const char *nombre;
        std::function<void(QWidget *)> preparar;
    };
    // The four ways to skip the placement file are: persistence off globally, noRecordarUbicacion
    // on the window, a fixed-size dialog centred on screen, and an empty object name, which leaves
    // no section name.
    const Caso casos[] = {
        {"persistencia apagada", [](QWidget *) { Aspecto_Ventanas().persistenciaUbicaciones = false; }},
        {"no recordar", [](QWidget *v) { tComportamientoBase::De(v)->noRecordarUbicacion = true; }},
        {"diálogo fijo centrado",
         [](QWidget *v) {
             v->setFixedSize(300, 200);
             tComportamientoBase::De(v)->centradaEnPantalla = true;
         }},
        {"sin nombre", [](QWidget *v) { v->setObjectName(QString()); }},
    };
    for (const Caso &c : casos) {
        // Persistence is switched back on and the file removed on every pass. The first case turns
        // persistence off, and the check needs to see whether this pass created the file.
        Aspecto_Ventanas().persistenciaUbicaciones = true;
        QFile::remove(ini());
        tFormBase<QDialog> d;
        d.setObjectName("TFormDialogo");
        c.preparar(&d);
        d.show();
        d.close();
        // The file not existing at all proves nothing was written for this case.
        EXPECT_FALSE(QFile::exists(ini())) << c.nombre;
    }

    // A window embedded in another one has a parent: no section either.
    Aspecto_Ventanas().persistenciaUbicaciones = true;
    // The embedded window is destroyed with contenedor at the end of the test, as its Qt parent.
    QWidget contenedor;
    auto *dentro = new tFormBase<QWidget>(&contenedor);
    dentro->setObjectName("TFormDentro");
    contenedor.show();
    dentro->close();
    // An invalid value means the key is absent. Checking Maximized is enough, since every written
    // section in these tests carries it.
    EXPECT_FALSE(valor("TFormDentro/Maximized").isValid());
}

TEST_F(Ventanas, DialogoAceptadoGuardaUbicacion)
{
    // A dialog can close through accept() instead of close(). The placement must be written on
    // that path too.
    tFormBase<QDialog> d;
    d.setObjectName("TFormDialogo");
    d.setGeometry(150, 160, 320, 240);
    d.show();
    // The expectations show that the section is written by the time accept() returns.
    d.accept();
    EXPECT_EQ(valor("TFormDialogo/Left").toInt(), 150);
    EXPECT_EQ(valor("TFormDialogo/Height").toInt(), 240);
}

// ---------------------------------------------------------------------------------------------
// Hooks and their order

namespace {

// This window records its hooks in the shared list, so OrdenDeLosGanchos can compare their order.
// The toolbar is added in the constructor so the toolbar services have something to act on.
class VentanaAnotada : public tFormBase<QMainWindow>
{
public:
    // The list is held by reference and must outlive the window. The test keeps both as locals,
    // with the list declared first.
    explicit VentanaAnotada(QStringList &registro) : m_registro(registro)
    {
        setObjectName("TFormAnotada");
        addToolBar(new QToolBar(this));
    }
    // The base runs first and then "aspecto" is logged. Its position in the list therefore shows
    // when the look is applied relative to showing.
    void AplicarOpciones() override
    {
        tFormBase::AplicarOpciones();
        m_registro << "aspecto";
    }

protected:
    // "mostrar" is logged before the base showEvent. The geometry 1,2,3,4 set here must be
    // overridden by the stored placement that the base applies, which the test checks.
    void showEvent(QShowEvent *e) override
    {
        m_registro << "mostrar";
        setGeometry(1, 2, 3, 4); // the remembered place is applied after this
        tFormBase::showEvent(e);
    }
    // Checking for the section before the base closeEvent shows what the file holds at the moment
    // the override runs. The section was seeded before the window opened, so it already exists.
    void closeEvent(QCloseEvent *e) override
    {
        QSettings s(Fichero_Ubicaciones(), QSettings::IniFormat);
        m_registro << (s.contains("TFormAnotada/Left") ? "cerrar con ubicación" : "cerrar sin ubicación");
        tFormBase::closeEvent(e);
    }

private:
    QStringList &m_registro;
};

} // namespace

TEST_F(Ventanas, OrdenDeLosGanchos)
{
    QStringList registro;
    // The toolbar hooks only log, so their place in the sequence can be compared with the look and
    // show hooks.
    Servicios_Ventanas().restaurarBarras = [&](QWidget *) { registro << "restaurar barras"; };
    Servicios_Ventanas().guardarBarras = [&](QWidget *) { registro << "guardar barras"; };
    // This section is stored for the annotated window and is expected to replace the 1,2,3,4
    // geometry set inside showEvent.
    ASSERT_TRUE(Guardar_Ubicacion(ini(), "TFormAnotada", QRect(50, 60, 500, 400), false));

    VentanaAnotada v(registro);
    v.show();
    // On the first show, the toolbars are restored, then the look is applied, then the overridden
    // showEvent runs.
    EXPECT_EQ(registro, (QStringList{"restaurar barras", "aspecto", "mostrar"}));
    EXPECT_EQ(v.geometry(), QRect(50, 60, 500, 400));
    EXPECT_EQ(traducidas, QStringList{"TFormAnotada"});

    registro.clear();
    v.close();
    // On close, the toolbars are saved before the overridden closeEvent sees the file.
    EXPECT_EQ(registro, (QStringList{"guardar barras", "cerrar con ubicación"}));

    registro.clear();
    // With aspectoAntesDeMostrar off, the look is applied after showing, which reverses "mostrar"
    // and "aspecto".
    v.Comportamiento()->aspectoAntesDeMostrar = false;
    v.show();
    // The second show does not restore the toolbars again, and the translation list still holds
    // one entry.
    EXPECT_EQ(registro, (QStringList{"mostrar", "aspecto"})) << "toolbars restored on the first show only";
    EXPECT_EQ(traducidas, QStringList{"TFormAnotada"}) << "translated once";
}

TEST_F(Ventanas, IgnorarIdiomaNoTraduce)
{
    tFormBase<QDialog> d;
    d.setObjectName("TFormSinIdioma");
    // Fijar_Ignorar_Idioma(true) must keep the translation service from being called, so the
    // recorder stays empty.
    d.Fijar_Ignorar_Idioma(true);
    d.show();
    EXPECT_TRUE(traducidas.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Look

TEST_F(Ventanas, AplicarOpcionesTomaFuentesYColores)
{
    // This window is never placed in the placement file. Its children cover each control kind that
    // the look sets differently: labels, line edits, combos, grids, and a nested base window.
    tFormBase<QWidget> v;
    v.setObjectName("TFormAspecto");
    auto *capa = new QVBoxLayout(&v);
    auto *etiqueta = new QLabel("Etiqueta", &v);
    // The label's designed font is bold Courier at 14. The test then checks that only the face
    // changes while size and style stay.
    QFont disenada("Courier", 14);
    disenada.setBold(true);
    etiqueta->setFont(disenada);
    auto *heredada = new QLabel("Heredada", &v);
    auto *edicion = new QLineEdit(&v);
    auto *combo = new QComboBox(&v);
    combo->setMaxVisibleItems(5);
    auto *tabla = new QTableView(&v);
    // A nested base window is a child of v. The controls inside it must not take v's look.
    auto *incrustada = new tFormBase<QWidget>(&v);
    auto *dentroIncrustada = new QLineEdit(incrustada);
    for (QWidget *w : {static_cast<QWidget *>(etiqueta), static_cast<QWidget *>(heredada),
                       static_cast<QWidget *>(edicion), static_cast<QWidget *>(combo),
                       static_cast<QWidget *>(tabla), static_cast<QWidget *>(incrustada)})
        capa->addWidget(w);
    // The step stays registered after this test: it holds nothing that dies with it.
    auto pasos = std::make_shared<QStringList>();
    // The QPointer lets the registered step test for this window without holding a dangling
    // pointer after the test ends.
    QPointer<QWidget> esta(&v);
    // The step is called with the window being styled. It only records when that window is v, so
    // other windows styled later leave pasos alone.
    Registrar_Aspecto_Componentes([pasos, esta](QWidget *ventana, const tAspectoVentanas &) {
        if (ventana == esta.data())
            *pasos << "componentes";
    });

    v.show();
    // Showing the window alone changes no fonts. The look comes only from the settings passed
    // below.
    EXPECT_EQ(etiqueta->font().family(), QStringLiteral("Courier")) << "nothing before the settings";

    // Window, edit and grid fonts each get distinct faces, so each expectation can tell which font
    // a control took.
    trAspectoOpciones o;
    o.FuenteVentanas = trFuente{"Verdana", 11, 0, 0, 1};
    o.FuenteEdicion = trFuente{"Tahoma", 12, EstiloNegrita | EstiloCursiva, 0, 1};
    o.FuenteGrids = trFuente{"Georgia", 9, 0, 0, 1};
    o.FuenteCabeceraGrids = trFuente{"Georgia", 10, EstiloNegrita, 0, 1};
    // The stored value keeps red in its low byte, so 0x00EAE8E8 becomes the colour E8,E8,EA, as
    // ComoQColor also checks.
    o.ColorGrids = 0x00EAE8E8;
    // Drop-down lists show at least 20 rows, which replaces the combo's designed 5.
    o.FilasMinimasDesplegables = 20;
    // Recibir_Aspecto_Opciones stores the settings, and Aplicar_Opciones_Ventana applies them to
    // one window.
    Recibir_Aspecto_Opciones(o);
    Aplicar_Opciones_Ventana(&v);

    EXPECT_EQ(v.font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(v.font().pointSize(), 11);
    EXPECT_EQ(heredada->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(heredada->font().pointSize(), 11);
    // Controls with a designed font take only the face of the window font and keep their own size
    // and style.
    EXPECT_EQ(etiqueta->font().family(), QStringLiteral("Verdana")) << "every control takes the face";
    EXPECT_EQ(etiqueta->font().pointSize(), 14) << "and keeps its designed size";
    EXPECT_TRUE(etiqueta->font().bold()) << "and style";
    EXPECT_EQ(edicion->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(edicion->font().pointSize(), 12);
    EXPECT_TRUE(edicion->font().bold() && edicion->font().italic());
    EXPECT_EQ(combo->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    EXPECT_EQ(tabla->font().family(), QStringLiteral("Georgia"));
    // The grid base comes from ColorGrids in the byte order described above.
    EXPECT_EQ(tabla->palette().color(QPalette::Base), QColor(0xE8, 0xE8, 0xEA));
    EXPECT_EQ(tabla->palette().color(QPalette::Text), QColor(Qt::black)) << "dark text on a light grid";
    EXPECT_NE(dentroIncrustada->font().family(), QStringLiteral("Tahoma"))
        << "an embedded base window is left to its own look";
    // The registered component step ran exactly once for this window.
    EXPECT_EQ(*pasos, QStringList{"componentes"});
}

// A skin may give light text (a dark skin) while the grid colour of the settings is light: the
// cell text must follow the grid colour, not the skin, or rows become unreadable.
TEST_F(Ventanas, ElTextoDeLaRejillaSeLeeSobreSuColor)
{
    // colorGrids is the stored grid colour, and texto is the cell text colour expected over it.
    const struct { qint32 colorGrids; QColor texto; } casos[] = {
        {0x00FFFFFF, QColor(Qt::black)},
        {0x00E0FFFF, QColor(Qt::black)},
        {0x00202020, QColor(Qt::white)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.colorGrids);
        // Each pass builds a fresh window and grid with light skin text, so only the grid colour
        // can decide the result.
        tFormBase<QWidget> v;
        v.setObjectName("TFormRejilla");
        auto *tabla = new QTableView(&v);
        QPalette oscura = tabla->palette();
        // The skin text colour is set light, which would be unreadable on a light grid unless it
        // is replaced.
        oscura.setColor(QPalette::Text, QColor(0xE6, 0xE8, 0xEB));
        tabla->setPalette(oscura);
        trAspectoOpciones o;
        o.ColorGrids = c.colorGrids;
        Recibir_Aspecto_Opciones(o);
        Aplicar_Opciones_Ventana(&v);
        // For white and light grids the text becomes black, and for 0x00202020 it becomes white.
        EXPECT_EQ(tabla->palette().color(QPalette::Text), c.texto);
    }
}

TEST(ColoresGuardados, ComoQColor)
{
    // The stored value keeps blue in its high byte: 0x800000 gives blue 0x80 and 0x0000FF gives
    // red 0xFF.
    EXPECT_EQ(Color_Desde_Valor(0x800000), QColor(0, 0, 0x80));
    EXPECT_EQ(Color_Desde_Valor(0xEAE8E8), QColor(0xE8, 0xE8, 0xEA));
    EXPECT_EQ(Color_Desde_Valor(0x0000FF), QColor(0xFF, 0, 0));
    // A negative value gives an invalid QColor instead of a colour, which callers can test with
    // isValid.
    EXPECT_FALSE(Color_Desde_Valor(-16777211).isValid()) << "system colours are not plain values";
}

// ---------------------------------------------------------------------------------------------
// Staying on top, help key, unhandled exceptions

TEST_F(Ventanas, EncimaCuandoElProgramaEstaEnLaBandeja)
{
    // The main window is found by the name FormPrincipal. Its visibility stands for whether the
    // program sits in the tray.
    QMainWindow principal;
    principal.setObjectName("FormPrincipal");
    // Another stay-on-top window is made active first, so the dialog appears while a foreign
    // on-top window holds focus.
    QWidget encima(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    encima.show();
    encima.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&encima));

    struct Caso
    {
        const char *nombre;
        // principalVisible is the main window's state, modal is the dialog's modality, and
        // esperado says whether the dialog must get the on-top hint.
        bool principalVisible;
        bool modal;
        bool esperado;
    };
    // The hint is added only when the main window is hidden and the dialog is modal. A visible
    // main window or a non-modal dialog leaves the flags as they are.
    for (const Caso &c : {Caso{"en la bandeja y modal", false, true, true},
                          Caso{"principal visible", true, true, false},
                          Caso{"no modal", false, false, false}}) {
        principal.setVisible(c.principalVisible);
        // The on-top window is reactivated on each pass, so every case starts from the same focus.
        encima.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&encima)) << c.nombre;
        tFormBase<QDialog> d;
        d.setObjectName("TFormModal");
        d.setModal(c.modal);
        d.show();
        // The hint is read right after show, which is when the base sets it.
        EXPECT_EQ(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.esperado) << c.nombre;
        d.close();
    }
}

TEST_F(Ventanas, TeclaDeAyuda)
{
    QList<int> contextos;
    // The help service records each context it is asked for, so the F1 presses can be compared.
    Servicios_Ventanas().mostrarAyuda = [&](int contexto) { contextos << contexto; };
    tFormBase<QWidget> v;
    v.setObjectName("TFormAyuda");
    auto *capa = new QVBoxLayout(&v);
    auto *conContexto = new QLineEdit(&v);
    // Only the first edit has its own help context. The second falls back to the window's default
    // of 10.
    conContexto->setProperty(PROP_CONTEXTO_AYUDA, 470);
    auto *sinContexto = new QLineEdit(&v);
    capa->addWidget(conContexto);
    capa->addWidget(sinContexto);
    v.show();
    v.activateWindow();
    // Key events need an active window, so the test waits for activation before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));

    conContexto->setFocus();
    QTest::keyClick(conContexto, Qt::Key_F1);
    sinContexto->setFocus();
    QTest::keyClick(sinContexto, Qt::Key_F1);
    QTest::keyClick(sinContexto, Qt::Key_A);
    // F1 on the edit with a context asks for 470, and F1 on the other asks for the window's 10.
    EXPECT_EQ(contextos, (QList<int>{470, 10}));
    // F1 is consumed, but other keys still reach the control: pressing A types "a".
    EXPECT_EQ(sinContexto->text(), QStringLiteral("a")) << "other keys reach the control";
}

TEST_F(Ventanas, ExcepcionEscapadaSeInformaYAnota)
{
    // An exception that escapes the callable makes Entregar_Protegido return false instead of
    // propagating.
    EXPECT_FALSE(Entregar_Protegido([]() -> bool { throw ErrorMotorBd("Key violation", 9729); }));
    ASSERT_EQ(avisos.size(), 1);
    // The warning is titled Error and carries the engine message followed by a longer explanation.
    // The number passed with the error decides which explanation is added.
    EXPECT_EQ(avisos[0], QStringLiteral("Error: The following error has occurred:\r\rKey violation\r\r"
                                        "There is another record with the same key values"));
    // The escaped error is also appended to Vandolin_errores.txt in the program folder.
    EXPECT_TRUE(carpeta.leer("Vandolin_errores.txt").contains("Key violation"));

    // A callable that returns normally passes its result through and adds no warning.
    EXPECT_TRUE(Entregar_Protegido([] { return true; }));
    EXPECT_EQ(avisos.size(), 1);
}

// The Options window: the rules without a screen, and the real window driven through its
// controls (offscreen): storing on OK, Cancel putting everything back, the defaults keeping the
// security settings, the deletion warning, the install kinds, the security page, fonts, colours,
// the country, the folder and the page memory; and a picture of every page.

#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "settings/Opciones.h"
#include "settings/OpcionesCore.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"
#include "support/EntornoPruebas.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace vandolin;

namespace {

// ---------------------------------------------------------------------------------------------
// Rules without a screen

TEST(OpcionesReglas, TamanoImagenTecleado)
{
    // The test expects values under 32, letters, empty text and negative numbers to give 32,
    // values of 32 and above to be kept, and spaces around the number to be trimmed.
    const struct
    {
        const char *texto;
        qint32 esperado;
    } casos[] = {{"10", 32}, {"31", 32}, {"32", 32}, {"640", 640}, {"abc", 32}, {"", 32}, {"-50", 32}, {" 200 ", 200}};
    for (const auto &c : casos)
        EXPECT_EQ(Pixels_Imagen_Desde_Texto(QString::fromLatin1(c.texto)), c.esperado) << c.texto;
}

TEST(OpcionesReglas, ContextoAyudaPorPagina)
{
    const struct
    {
        const char *pagina;
        int contexto;
    } casos[] = {{PaginaServidor, 41102}, {PaginaGeneral, 4110},    {PaginaVentanas, 4112},
                 {PaginaApariencia, 4113}, {PaginaDirectorios, 4114}, {PaginaInicio, 4120},
                 {PaginaSeguridad, 4150},  {"tsOtra", 4105}};
    for (const auto &c : casos)
        EXPECT_EQ(Contexto_Ayuda_Pagina_Opciones(QLatin1String(c.pagina)), c.contexto) << c.pagina;
}

TEST(OpcionesReglas, ServidorComoSeGuarda)
{
    trServidor s;
    // A stored password is set beforehand so that the test can show saving the server empties it.
    s.Password = QByteArray("\x01\x02secreto", 9);
    Guardar_Servidor(s, QStringLiteral("  servidor.local  "), QStringLiteral("192.168.1.5"), QStringLiteral("12019"),
                     QStringLiteral("ana"), true);
    EXPECT_EQ(s.NombreOrdenador, QStringLiteral("servidor.local"));
    EXPECT_EQ(s.DireccionIP, QStringLiteral("192.168.001.005"));
    EXPECT_EQ(s.Puerto, 12019);
    EXPECT_EQ(s.Usuario, QStringLiteral("ana"));
    EXPECT_TRUE(s.Password.isEmpty());
    EXPECT_EQ(s.TipoConexion, 6);

    // An empty mask, a port that is not a number, a local network.
    Guardar_Servidor(s, QString(), QStringLiteral("..."), QStringLiteral("x"), QString(), false);
    EXPECT_TRUE(s.DireccionIP.isEmpty());
    EXPECT_EQ(s.Puerto, 0);
    EXPECT_EQ(s.TipoConexion, 0);
}

TEST(OpcionesReglas, PropagarFuenteGuardaTamanosYEstilos)
{
    trFuente general{QStringLiteral("Liberation Serif"), 9, 0, 0, 2};
    trFuente otras[5];
    // Odd indexes are bold, and every font has its own size and colour, so the test can tell that
    // propagation keeps them.
    for (int i = 0; i < 5; ++i)
        otras[i] = {QStringLiteral("Arial"), 8 + i, quint8(i % 2 ? EstiloNegrita : 0), tColor(0x800000 + i), 1};
    trFuente *const punteros[5] = {&otras[0], &otras[1], &otras[2], &otras[3], &otras[4]};
    // Only the face name and character set of the general font are copied into the five others.
    Propagar_Fuente_General(general, punteros);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(otras[i].Nombre, general.Nombre);
        EXPECT_EQ(otras[i].JuegoCaracteres, 2);
        EXPECT_EQ(otras[i].Tamano, 8 + i);
        EXPECT_EQ(otras[i].Estilo, quint8(i % 2 ? EstiloNegrita : 0));
        EXPECT_EQ(otras[i].Color, tColor(0x800000 + i));
    }
}

TEST(OpcionesReglas, RestaurarAlCancelarVaciaElAlmacenSinPassword)
{
    int vaciados = 0;
    Servicios_Password_Opciones().vaciarAlmacen = [&] { ++vaciados; };
    trOpciones copia = Opciones_Defecto(QSize(1280, 1024));
    copia.PasswordSeguridad = true;
    trOpciones actual = copia;
    actual.PasswordRecordada = true;
    // The current record differs from the saved copy in three fields, and only it has a recorded
    // password.
    actual.PasswordGeneral = actual.EmpaquetarDatos = true;
    Restaurar_Opciones_Guardadas(actual, copia);
    EXPECT_EQ(Codificar_Opciones(actual), Codificar_Opciones(copia));
    // Restoring a copy that has no recorded password over a record that has one empties the
    // password store once.
    EXPECT_EQ(vaciados, 1);
    EXPECT_TRUE(actual.PasswordSeguridad);

    // With a password set in the saved copy, the store stays.
    copia.PasswordRecordada = true;
    copia.PasswordOpciones = true;
    // With the recorded password present in the copy as well, restoring leaves the store alone, so
    // the count stays at 1.
    Restaurar_Opciones_Guardadas(actual, copia);
    EXPECT_EQ(Codificar_Opciones(actual), Codificar_Opciones(copia));
    EXPECT_EQ(vaciados, 1);
    // The hook captures a local counter, so it is cleared before the counter goes out of scope.
    Servicios_Password_Opciones() = {};
}

// ---------------------------------------------------------------------------------------------
// The window

class EntornoIdioma : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The English table is opened only when that file exists in the build folder; the window
        // tests compare English texts such as the window title.
        if (QFile::exists(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")))
            Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat"));
    }
};
// gtest takes ownership of the environment and runs its SetUp before any test; the variable only
// forces the registration during static initialisation.
const auto *const entornoIdioma = ::testing::AddGlobalTestEnvironment(new EntornoIdioma);

QSize Pantalla()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // Falls back to 1024x768 when there is no primary screen, so the defaults that depend on the
    // screen size can still be built.
    return s ? s->geometry().size() : QSize(1024, 768);
}

class VentanaOpciones : public ::testing::Test
{
protected:
    // Each test starts single-user, with the default configuration for this screen and no
    // remembered pages; every message, dialog and password service is replaced by a stub that
    // records what was asked and answers from the fields below.
    void SetUp() override
    {
        fijarMultiusuario(false);
        Reiniciar_Configuracion(Pantalla());
        TFormOpciones::Olvidar_Paginas();
        ManejadorAvisos m;
        m.avisar = [this](const QString &, const QString &texto, TipoAviso) { avisos << texto; };
        // Records "title|text" and whether No is the default button, and answers with respuesta.
        m.confirmar = [this](const QString &titulo, const QString &texto, bool defectoNo, BotonesAviso, TipoAviso) {
            preguntas << titulo + QLatin1Char('|') + texto;
            defectosNo << defectoNo;
            return respuesta;
        };
        Instalar_Manejador_Avisos(m);
        tDialogosOpciones &d = Dialogos_Opciones();
        // The real dialogs are saved so that TearDown can put them back.
        guardados = d;
        // Keys 3 and 7, so picking index 1 in the country box stores key 7.
        d.leerPaises = [] {
            return QList<QPair<qint64, QString>>{{3, QStringLiteral("España")}, {7, QStringLiteral("Francia")}};
        };
        // The fixture's optional answer is returned as it is; left empty, it stands for a
        // cancelled dialog.
        d.elegirFuente = [this](QWidget *, const QFont &f, bool efectos, int minimo, int maximo) {
            fuentePedida = f;
            efectosPedidos = efectos;
            rangoPedido = {minimo, maximo};
            return fuenteRespuesta;
        };
        d.elegirColor = [this](QWidget *, const QColor &c) {
            colorPedido = c;
            return colorRespuesta;
        };
        d.elegirCarpeta = [this](QWidget *, const QString &etiqueta, const QString &) {
            etiquetaCarpeta = etiqueta;
            return carpetaRespuesta;
        };
        Servicios_Principal().pedirPassword = [this](const QString &titulo) {
            titulosPassword << titulo;
            return passwordCorrecta;
        };
        Servicios_Password_Opciones().vaciarAlmacen = [this] { ++vaciados; };
    }

    void TearDown() override
    {
        // The window is destroyed first, while the stubs its code may still call are in place.
        ventana.reset();
        Dialogos_Opciones() = guardados;
        Servicios_Principal().pedirPassword = nullptr;
        Servicios_Password_Opciones() = {};
        Instalar_Manejador_Avisos({});
        fijarMultiusuario(false);
    }

    void fijarMultiusuario(bool multiusuario)
    {
        // Turns a fatal failure inside the shared helper into a failure of this call.
        ASSERT_NO_FATAL_FAILURE(pruebas::Fijar_Multiusuario(multiusuario));
    }

    // Writes the record as it stands, so that the file and the record agree before a case.
    static void grabar() { ASSERT_TRUE(Escribir_Opciones()); }

    static QByteArray fichero()
    {
        QFile f(Fichero_Opciones());
        // An empty array when the options file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Decodes what is on disk, so tests check what OK wrote and not only the record in memory.
    static trOpciones enDisco() { return Decodificar_Opciones(fichero()); }

    TFormOpciones *abrir(const QString &pagina = QString())
    {
        ventana = std::make_unique<TFormOpciones>();
        // The start page must be set before the window is shown; an empty name keeps the window's
        // own choice.
        ventana->Fijar_Pagina_Inicial(pagina);
        ventana->show();
        ventana->activateWindow();
        // Mouse and key events are sent only after the window is exposed, so they reach real
        // controls.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        return ventana.get();
    }

    template <class T = QWidget>
    T *c(const char *nombre) const
    {
        T *w = ventana->findChild<T *>(QLatin1String(nombre));
        // A missing control fails the test, but null is still returned to the caller.
        EXPECT_NE(w, nullptr) << nombre;
        return w;
    }
    QCheckBox *chk(const char *nombre) const { return c<QCheckBox>(nombre); }
    // A real mouse click, so the same signals fire as when a user clicks.
    void pulsar(const char *nombre) const { QTest::mouseClick(c<QAbstractButton>(nombre), Qt::LeftButton); }
    void aceptar() const { pulsar("BtnAceptar"); }

    // The names of the pages the window offers, in order.
    QStringList paginas() const
    {
        QStringList nombres;
        auto *tabs = c<QTabWidget>("PageControl");
        for (int i = 0; i < tabs->count(); ++i)
            nombres << tabs->widget(i)->objectName();
        return nombres;
    }
    void irA(const char *pagina, const char *subpagina = nullptr) const
    {
        ventana->Ir_A_Pagina(QLatin1String(pagina));
        if (subpagina) {
            QWidget *sub = c(subpagina);
            // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget owning a
            // subpage is its grandparent.
            auto *tabs = qobject_cast<QTabWidget *>(sub->parentWidget()->parentWidget());
            tabs->setCurrentWidget(sub);
        }
    }

    std::unique_ptr<TFormOpciones> ventana;
    tDialogosOpciones guardados;
    QStringList avisos, preguntas, titulosPassword;
    QList<bool> defectosNo;
    bool respuesta = true;
    bool passwordCorrecta = true;
    int vaciados = 0;
    QFont fuentePedida;
    bool efectosPedidos = false;
    QPair<int, int> rangoPedido;
    std::optional<QFont> fuenteRespuesta;
    QColor colorPedido;
    std::optional<QColor> colorRespuesta;
    QString etiquetaCarpeta;
    std::optional<QString> carpetaRespuesta;
};

TEST_F(VentanaOpciones, TamanosDeImagenTecleados)
{
    // What is typed into each picture-size edit and what OK stores (letters are refused by
    // the edit, which leaves it empty).
    const struct
    {
        const char *tecleado;
        qint32 esperado;
    } casos[] = {{"10", 32}, {"abc", 32}, {"", 32}, {"31", 32}, {"32", 32}, {"1500", 1500}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.tecleado);
        // Each case first writes the record, so that the file and the record agree before the
        // window opens.
        grabar();
        abrir();
        irA("tsVentanas", "tsImagenes");
        for (const char *nombre : {"EdNumaxPixelsImgDiario", "EdNumaxPixelsImgMascotas"}) {
            auto *e = c<QLineEdit>(nombre);
            e->setFocus();
            e->selectAll();
            // Delete after selectAll empties the edit, so each case types into an empty box.
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClicks(e, QLatin1String(caso.tecleado));
        }
        aceptar();
        EXPECT_EQ(ventana->result(), QDialog::Accepted);
        EXPECT_EQ(Opciones().NumaxPixelsImgDiario, caso.esperado);
        EXPECT_EQ(Opciones().NumaxPixelsImgMascotas, caso.esperado);
        EXPECT_EQ(enDisco().NumaxPixelsImgDiario, caso.esperado);
        EXPECT_EQ(enDisco().NumaxPixelsImgMascotas, caso.esperado);
        ventana.reset();
    }
}

TEST_F(VentanaOpciones, OkGuardaCadaControl)
{
    grabar();
    abrir();
    chk("ChkBotonera")->click();                   // true -> false
    chk("ChkVerRegBorrar")->click();               // false -> true
    // Index 2 is expected to be stored as 3, and the stub's second country as key 7; the radio
    // suffixes map to the stored values checked below.
    c<QComboBox>("CbPosBotonera")->setCurrentIndex(2);
    c<QRadioButton>("RgVentanaIni4")->click();
    c<QRadioButton>("RgEdicionLookup1")->click();
    c<QRadioButton>("RgFiltroLookup1")->click();
    c<QRadioButton>("RgInicioProg2")->click();
    c<QLineEdit>("EdPoblacionDef")->setText(QStringLiteral("Ferrol"));
    c<QLineEdit>("EdTextoPieInformes")->setText(QStringLiteral("Pie"));
    c<QSpinBox>("SpinDiasBackup")->setValue(25);
    c<QComboBox>("CbPaisDef")->setCurrentIndex(1);
    aceptar();
    ASSERT_EQ(ventana->result(), QDialog::Accepted);
    // The record in memory and the file must both hold every change.
    for (const trOpciones &o : {Opciones(), enDisco()}) {
        EXPECT_FALSE(o.Botonera);
        EXPECT_TRUE(o.VerRegBorrar);
        EXPECT_EQ(o.PosBotonera, 3);
        EXPECT_EQ(o.VentanaIni, 4);
        EXPECT_EQ(o.EdicionLookup, 2);
        EXPECT_EQ(o.FiltroLookup, 1);
        EXPECT_EQ(o.InicioProg, 2);
        EXPECT_EQ(o.PoblacionDef, QStringLiteral("Ferrol"));
        EXPECT_EQ(o.TextoPieInformes, QStringLiteral("Pie"));
        EXPECT_EQ(o.DiasBackup, 25);
        EXPECT_EQ(o.PaisDef, 7);
    }
}

TEST_F(VentanaOpciones, CancelarDejaFicheroYRegistroComoEstaban)
{
    // Several kinds of change, the defaults and the appearance resets among them; the window
    // is left with Cancel, with Escape, or goes without being closed.
    for (const char *salida : {"Cancel", "Escape", "destroyed"}) {
        // "destroyed" drops the window without closing it, so destruction alone must also put
        // everything back.
        SCOPED_TRACE(salida);
        Opciones().Botonera = false;
        Opciones().PaisDef = 3;
        Opciones().ColorGrids = 0x123456;
        Opciones().NumaxPixelsImgDiario = 10; // an old file may hold a value the window would not store
        grabar();
        const QByteArray antesFichero = fichero();
        const QByteArray antesRegistro = Codificar_Opciones(Opciones());
        abrir();
        chk("ChkBotonera")->click();
        chk("ChkShowHint")->click();
        c<QLineEdit>("EdProvinciaDef")->setText(QStringLiteral("Coruña"));
        c<QComboBox>("CbPaisDef")->setCurrentIndex(-1);
        colorRespuesta = QColor(1, 2, 3);
        irA("tsApariencia", "tsColores");
        QTest::mouseClick(c("ClrGrids"), Qt::LeftButton);
        pulsar("BtnColoresDefecto");
        irA("tsApariencia", "tsFuentes");
        pulsar("BtnFuentesDefecto");
        pulsar("BtnAparienciaDefecto");
        pulsar("BtnDefecto");
        // Checks that the changes reached the record while the window was open, so that the
        // restore is really tested.
        ASSERT_NE(Codificar_Opciones(Opciones()), antesRegistro);
        if (QLatin1String(salida) == QLatin1String("Escape"))
            QTest::keyClick(ventana.get(), Qt::Key_Escape);
        else if (QLatin1String(salida) == QLatin1String("Cancel"))
            pulsar("BtnCancelar");
        else
            ventana.reset();
        // After the destroyed case there is no window left whose result could be checked.
        if (ventana) {
            EXPECT_EQ(ventana->result(), QDialog::Rejected);
        }
        EXPECT_EQ(fichero(), antesFichero);
        EXPECT_EQ(Codificar_Opciones(Opciones()), antesRegistro);
        ventana.reset();
    }
}

TEST_F(VentanaOpciones, CancelarTrasFijarPasswordLaQuitaDelAlmacen)
{
    grabar();
    // The record as it stood before the window opened, which Cancel must bring back.
    const QByteArray antes = Codificar_Opciones(Opciones());
    Servicios_Password_Opciones().pedirNuevaPassword = [] { return std::optional<QString>(QStringLiteral("abcd")); };
    // The stub sets PasswordRecordada, so that Cancel finds a password that the saved copy lacks.
    Servicios_Password_Opciones().fijarPassword = [](const QString &) { Opciones().PasswordRecordada = true; };
    abrir(QStringLiteral("Seguridad"));
    pulsar("BtnPassword");
    ASSERT_TRUE(Opciones().PasswordRecordada);
    pulsar("BtnCancelar");
    EXPECT_EQ(Codificar_Opciones(Opciones()), antes);
    // Because the saved copy has no password, Cancel empties the store once.
    EXPECT_EQ(vaciados, 1);
}

TEST_F(VentanaOpciones, DefectoGuardaLaSeguridad)
{
    trOpciones &o = Opciones();
    o.PasswordRecordada = true;
    o.ZonaPassword = QByteArray(50, 'Z');
    o.PasswordGeneral = o.PasswordRestaurar = o.PasswordOpciones = true;
    o.EmpaquetarDatos = true;
    o.Botonera = false;
    o.DiasBackup = 50;
    o.NumaxPixelsImgDiario = 900;
    // Every security field is set away from its default, so the test can show which of them the
    // defaults leave alone.
    grabar();

    // Answered No: nothing changes.
    respuesta = false;
    abrir();
    // Answered No: one confirmation with No as the default button, and the controls keep the
    // loaded values.
    pulsar("BtnDefecto");
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].startsWith(QLatin1String(textos_opciones::TituloDefecto) + QLatin1Char('|')));
    EXPECT_EQ(preguntas[0].section(QLatin1Char('|'), 1), QLatin1String(textos_opciones::PreguntaDefecto));
    EXPECT_TRUE(defectosNo[0]);
    EXPECT_FALSE(chk("ChkBotonera")->isChecked());

    respuesta = true;
    pulsar("BtnDefecto");
    // Answered Yes: the defaults are Botonera on, 10 backup days and 500 pixels, while the
    // security choices keep their checked state.
    EXPECT_TRUE(chk("ChkBotonera")->isChecked());
    EXPECT_EQ(c<QSpinBox>("SpinDiasBackup")->value(), 10);
    EXPECT_EQ(c<QLineEdit>("EdNumaxPixelsImgDiario")->text(), QStringLiteral("500"));
    for (const char *nombre : {"ChkPasswordGeneral", "ChkPasswordRestaurar", "ChkPasswordOpciones", "ChkEmpaquetarDatos"})
        EXPECT_TRUE(chk(nombre)->isChecked()) << nombre;
    aceptar();
    const trOpciones d = enDisco();
    // The recorded password, its zone and the password choices reach the file unchanged, and
    // PasswordSeguridad is stored off.
    EXPECT_TRUE(d.PasswordRecordada);
    EXPECT_EQ(d.ZonaPassword, QByteArray(50, 'Z'));
    EXPECT_TRUE(d.PasswordGeneral && d.PasswordRestaurar && d.PasswordOpciones && d.EmpaquetarDatos);
    EXPECT_FALSE(d.PasswordSeguridad);
    EXPECT_TRUE(d.Botonera);
    EXPECT_EQ(d.DiasBackup, 10);
}

TEST_F(VentanaOpciones, AvisoDeBorradoUnaVezPorClic)
{
    const struct
    {
        const char *nombre;
        bool ver, confirmar;              // the record as loaded
        std::vector<const char *> clics;  // boxes clicked in turn
        std::vector<int> avisosTrasClic;  // warnings counted after each click
    } casos[] = {
        {"quitar la confirmacion con ver marcado", false, true, {"ChkVerRegBorrar", "ChkConfirmarBorrar"}, {0, 0}},
        {"quitar la ultima", false, true, {"ChkConfirmarBorrar"}, {1}},
        {"quitar y volver a poner", true, false, {"ChkVerRegBorrar", "ChkVerRegBorrar", "ChkVerRegBorrar"}, {1, 1, 2}},
        {"cargar ambas desmarcadas", false, false, {"ChkConfirmarBorrar", "ChkConfirmarBorrar"}, {0, 1}},
    };
    // A warning is expected each time a click leaves both boxes unchecked. For instance, with ver
    // on and confirmar off, unchecking ver warns (1), checking it again does not (1), and
    // unchecking it once more warns again (2); loading both unchecked warns nothing.
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        avisos.clear();
        Opciones().VerRegBorrar = caso.ver;
        Opciones().ConfirmarBorrar = caso.confirmar;
        abrir();
        irA("tsVentanas", "tsTodas");
        EXPECT_TRUE(avisos.isEmpty());
        for (size_t i = 0; i < caso.clics.size(); ++i) {
            chk(caso.clics[i])->click();
            EXPECT_EQ(avisos.size(), caso.avisosTrasClic[i]) << "click " << i;
        }
        for (const QString &a : avisos)
            EXPECT_EQ(a, QLatin1String(textos_opciones::AvisoBorrado));
        // Loading the defaults over both unchecked boxes warns nothing either.
        const int antes = avisos.size();
        pulsar("BtnDefecto");
        EXPECT_EQ(avisos.size(), antes);
        pulsar("BtnCancelar");
        ventana.reset();
    }
}

TEST_F(VentanaOpciones, InstalacionMultiusuarioYMonousuario)
{
    // Multi-user installs show the server page first and drop the folders page, and they hide the
    // four security and backup controls that single-user installs show.
    for (const bool multiusuario : {true, false}) {
        SCOPED_TRACE(multiusuario ? "multi-user" : "single-user");
        fijarMultiusuario(multiusuario);
        trOpciones &o = Opciones();
        o.Servidor.NombreOrdenador = QStringLiteral("srv");
        o.Servidor.DireccionIP = QStringLiteral("10.0.0.7");
        o.Servidor.Puerto = 12019;
        o.Servidor.Usuario = QStringLiteral("ana");
        o.Servidor.Password = QByteArray("cifrada");
        o.Servidor.TipoConexion = 6;
        grabar();
        abrir();
        const QStringList nombres = paginas();
        EXPECT_EQ(nombres.contains(QStringLiteral("tsServidor")), multiusuario);
        EXPECT_EQ(nombres.contains(QStringLiteral("tsDirectorios")), !multiusuario);
        EXPECT_EQ(nombres.first(), multiusuario ? QStringLiteral("tsServidor") : QStringLiteral("tsGeneral"));
        for (const char *oculto : {"ChkPasswordGeneral", "GrpEncriptar", "GrpCopiaSeguridad", "ChkAvisarDatosInseguros"})
            EXPECT_EQ(c(oculto)->isHidden(), multiusuario) << oculto;
        if (multiusuario) {
            // The stored address is shown padded, and connection kind 6 selects the second radio.
            EXPECT_EQ(c<QLineEdit>("EdDireccionIP")->text(), QStringLiteral("010.000.000.007"));
            EXPECT_TRUE(c<QRadioButton>("RgTipoConexion1")->isChecked());
            EXPECT_EQ(c<QLineEdit>("EdPuerto")->text(), QStringLiteral("12019"));
            c<QLineEdit>("EdNombreOrdenador")->setText(QStringLiteral("  otro  "));
            c<QRadioButton>("RgTipoConexion0")->click();
        }
        aceptar();
        const trServidor s = enDisco().Servidor;
        if (multiusuario) {
            // OK in a multi-user install clears the stored password, trims the computer name and
            // stores kind 0 from the first radio.
            EXPECT_TRUE(s.Password.isEmpty());
            EXPECT_EQ(s.NombreOrdenador, QStringLiteral("otro"));
            EXPECT_EQ(s.DireccionIP, QStringLiteral("010.000.000.007"));
            EXPECT_EQ(s.Puerto, 12019);
            EXPECT_EQ(s.Usuario, QStringLiteral("ana"));
            EXPECT_EQ(s.TipoConexion, 0);
        } else {
            // A single-user install leaves the server block as it was.
            EXPECT_EQ(s.Password, QByteArray("cifrada"));
            EXPECT_EQ(s.DireccionIP, QStringLiteral("10.0.0.7"));
            EXPECT_EQ(s.TipoConexion, 6);
        }
        ventana.reset();
    }
}

TEST_F(VentanaOpciones, DireccionIPTecleada)
{
    // Typed key by key into the address mask: a "." ends a group, and what OK stores is padded.
    fijarMultiusuario(true);
    const struct
    {
        const char *tecleado, *guardado;
    } casos[] = {{"10.0.0.7", "010.000.000.007"}, {"192168001005", "192.168.001.005"},
                 {"172.16.254.1", "172.016.254.001"}, {"", ""}};
    // Typed key by key, so "192168001005" fills three-digit groups on its own, while a "." ends a
    // shorter group early, as in "10" becoming "010".
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.tecleado);
        abrir();
        auto *ip = c<QLineEdit>("EdDireccionIP");
        ip->setFocus();
        ip->clear();
        // The cursor is put at the start so that typing fills the mask from the first group.
        ip->setCursorPosition(0);
        QTest::keyClicks(ip, QLatin1String(caso.tecleado));
        aceptar();
        EXPECT_EQ(enDisco().Servidor.DireccionIP, QLatin1String(caso.guardado));
        ventana.reset();
    }
}

TEST_F(VentanaOpciones, EstadosHabilitados)
{
    const struct
    {
        const char *casilla;
        std::vector<const char *> gobernados;
    } casos[] = {
        {"ChkBotonera", {"CbPosBotonera", "ChkNombresBotones"}},
        {"ChkBarraTareas", {"ChkIconizarInicio"}},
        {"ChkReducirImgDiario", {"EdNumaxPixelsImgDiario"}},
        {"ChkReducirImgMascotas", {"EdNumaxPixelsImgMascotas"}},
        {"ChkTextoUsrCabInformes", {"EdTextoCabInformes"}},
        {"ChkTextoUsrPieInformes", {"EdTextoPieInformes"}},
        {"ChkAvisarBackup", {"SpinDiasBackup"}},
    };
    abrir();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.casilla);
        // The box is tested in both states: its governed controls must be enabled exactly while it
        // is checked, and the click at the end of a round flips it for the next round.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            const bool marcada = chk(caso.casilla)->isChecked();
            for (const char *g : caso.gobernados)
                EXPECT_EQ(c(g)->isEnabled(), marcada) << g;
            chk(caso.casilla)->click();
        }
    }
    // Without a password the security choices and the removal are off.
    for (const char *nombre : {"ChkPasswordGeneral", "ChkPasswordRestaurar", "ChkPasswordOpciones",
                               "ChkPasswordSeguridad", "ChkEmpaquetarDatos", "BtnQuitarPassword"})
        EXPECT_FALSE(c(nombre)->isEnabled()) << nombre;
    EXPECT_EQ(c<QPushButton>("BtnPassword")->text(), QLatin1String(textos_opciones::NuevaPassword));

    // Buttons that belong to one page or subpage.
    const struct
    {
        const char *pagina, *subpagina;
        std::vector<const char *> activos;
    } paginasCasos[] = {
        {"tsVentanas", "tsAgenda", {"BtnLimpiar"}},
        {"tsVentanas", "tsTodas", {}},
        {"tsDirectorios", nullptr, {"BtnBuscar"}},
        {"tsApariencia", "tsFuentes", {"BtnAparienciaDefecto", "BtnFuentesDefecto"}},
        {"tsApariencia", "tsColores", {"BtnAparienciaDefecto", "BtnColoresDefecto"}},
        {"tsGeneral", nullptr, {}},
    };
    // Each page button is enabled only on its own page or subpage, and tsTodas and tsGeneral
    // enable none of them.
    for (const auto &caso : paginasCasos) {
        SCOPED_TRACE(std::string(caso.pagina) + "/" + (caso.subpagina ? caso.subpagina : ""));
        irA(caso.pagina, caso.subpagina);
        for (const char *boton : {"BtnLimpiar", "BtnBuscar", "BtnAparienciaDefecto", "BtnFuentesDefecto",
                                  "BtnColoresDefecto"}) {
            // esperado is true only when boton is listed in activos for this page.
            const bool esperado = std::find_if(caso.activos.begin(), caso.activos.end(), [&](const char *a) {
                                      return QLatin1String(a) == QLatin1String(boton);
                                  }) != caso.activos.end();
            EXPECT_EQ(c(boton)->isEnabled(), esperado) << boton;
        }
    }
}

TEST_F(VentanaOpciones, PaginaSeguridadConcedidaUnaVezPorVista)
{
    const struct
    {
        const char *nombre;
        // The password is asked only when PasswordSeguridad is set, a password is recorded and a
        // dialog exists; with no dialog the page is refused without asking.
        bool seguridad, password, correcta, hayDialogo;
        bool concedida;
        int preguntas;
    } casos[] = {
        {"sin pedir", false, true, false, true, true, 0},
        {"pedida y dada", true, true, true, true, true, 1},
        {"pedida y negada", true, true, false, true, false, 1},
        {"pedida sin password fijada", true, false, false, true, true, 0},
        {"pedida sin dialogo", true, true, true, false, false, 0},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        titulosPassword.clear();
        TFormOpciones::Olvidar_Paginas();
        Opciones().PasswordSeguridad = caso.seguridad;
        Opciones().PasswordRecordada = caso.password;
        passwordCorrecta = caso.correcta;
        if (!caso.hayDialogo)
            Servicios_Principal().pedirPassword = nullptr;
        abrir();
        irA("tsInicio");
        irA("tsSeguridad");
        // A refused page leaves the window on the page it was on before.
        EXPECT_EQ(ventana->Pagina_Actual(), caso.concedida ? QStringLiteral("tsSeguridad") : QStringLiteral("tsInicio"));
        // Coming back asks again only while it has not been granted.
        irA("tsGeneral");
        irA("tsSeguridad");
        // A granted page is not asked for again in the same window, so a refused one is asked
        // twice: once per visit.
        EXPECT_EQ(titulosPassword.size(), caso.preguntas * (caso.concedida ? 1 : 2));
        for (const QString &t : titulosPassword)
            EXPECT_EQ(t, QLatin1String(textos_opciones::AccesoSeguridad));
        pulsar("BtnCancelar");
        ventana.reset();
        Servicios_Principal().pedirPassword = [this](const QString &titulo) {
            titulosPassword << titulo;
            return passwordCorrecta;
        };
    }

    // Opened on the security page (the padlock) and refused: the window shows "General".
    Opciones().PasswordSeguridad = Opciones().PasswordRecordada = true;
    passwordCorrecta = false;
    abrir(QStringLiteral("Seguridad"));
    EXPECT_EQ(ventana->Pagina_Actual(), QStringLiteral("tsGeneral"));
}

TEST_F(VentanaOpciones, PasswordsDeOpcionesYSeguridadSeExcluyen)
{
    Opciones().PasswordRecordada = true;
    Opciones().PasswordOpciones = true;
    abrir(QStringLiteral("Seguridad"));
    QCheckBox *opciones = chk("ChkPasswordOpciones");
    QCheckBox *seguridad = chk("ChkPasswordSeguridad");
    // Checking either box unchecks the other, so at most one of them is checked.
    seguridad->click();
    EXPECT_TRUE(seguridad->isChecked());
    EXPECT_FALSE(opciones->isChecked());
    opciones->click();
    EXPECT_TRUE(opciones->isChecked());
    EXPECT_FALSE(seguridad->isChecked());
    opciones->click(); // unchecking one leaves the other alone
    EXPECT_FALSE(opciones->isChecked());
    EXPECT_FALSE(seguridad->isChecked());
}

TEST_F(VentanaOpciones, FijarYQuitarPassword)
{
    QStringList fijadas;
    auto &sp = Servicios_Password_Opciones();
    std::optional<QString> nueva;
    sp.pedirNuevaPassword = [&] { return nueva; };
    sp.fijarPassword = [&](const QString &p) {
        fijadas << p;
        Opciones().PasswordRecordada = true;
    };
    // PasswordOpciones is set with no password recorded, to show that setting a password turns it
    // off in favour of the security choice.
    Opciones().PasswordOpciones = true; // left over from an earlier password
    abrir(QStringLiteral("Seguridad"));

    // The empty answer is a cancelled request: nothing is set and the choices stay disabled.
    pulsar("BtnPassword"); // cancelled
    EXPECT_TRUE(fijadas.isEmpty());
    EXPECT_FALSE(chk("ChkPasswordGeneral")->isEnabled());

    nueva = QStringLiteral("abcd");
    pulsar("BtnPassword");
    EXPECT_EQ(fijadas, QStringList{QStringLiteral("abcd")});
    // After a new password, General and Seguridad are checked, the choices and the removal are
    // enabled, and the button offers to change the password.
    EXPECT_TRUE(chk("ChkPasswordGeneral")->isChecked());
    EXPECT_TRUE(chk("ChkPasswordSeguridad")->isChecked());
    EXPECT_FALSE(chk("ChkPasswordOpciones")->isChecked());
    EXPECT_TRUE(chk("ChkEmpaquetarDatos")->isEnabled());
    EXPECT_TRUE(c("BtnQuitarPassword")->isEnabled());
    EXPECT_EQ(c<QPushButton>("BtnPassword")->text(), QLatin1String(textos_opciones::ModificarPassword));

    chk("ChkPasswordRestaurar")->click();
    chk("ChkEmpaquetarDatos")->click();
    aceptar();
    ASSERT_EQ(ventana->result(), QDialog::Accepted);
    EXPECT_TRUE(enDisco().PasswordGeneral && enDisco().PasswordRestaurar && enDisco().EmpaquetarDatos);

    // Removing: No keeps it; Yes clears every choice but the security one.
    abrir(QStringLiteral("Seguridad"));
    respuesta = false;
    // Answered No, the password stays recorded.
    pulsar("BtnQuitarPassword");
    EXPECT_TRUE(Opciones().PasswordRecordada);
    EXPECT_EQ(preguntas.last().section(QLatin1Char('|'), 0, 0), QLatin1String(textos_opciones::TituloQuitarPassword));
    respuesta = true;
    const int antes = vaciados;
    // Answered Yes, the store is emptied once, and every choice but the security one is unchecked
    // and stored off.
    pulsar("BtnQuitarPassword");
    EXPECT_FALSE(Opciones().PasswordRecordada);
    EXPECT_EQ(vaciados, antes + 1);
    for (const char *nombre : {"ChkPasswordGeneral", "ChkPasswordRestaurar", "ChkPasswordOpciones", "ChkEmpaquetarDatos"})
        EXPECT_FALSE(chk(nombre)->isChecked()) << nombre;
    EXPECT_TRUE(chk("ChkPasswordSeguridad")->isChecked());
    EXPECT_FALSE(c("BtnQuitarPassword")->isEnabled());
    aceptar();
    const trOpciones d = enDisco();
    EXPECT_FALSE(d.PasswordRecordada || d.PasswordGeneral || d.PasswordRestaurar || d.EmpaquetarDatos);
    EXPECT_TRUE(d.PasswordSeguridad);
}

TEST_F(VentanaOpciones, PasswordSinServicioNoSeFija)
{
    abrir(QStringLiteral("Seguridad"));
    // No pedirNuevaPassword service is installed, so the click shows one message and sets nothing.
    pulsar("BtnPassword");
    EXPECT_EQ(avisos.size(), 1);
    EXPECT_FALSE(Opciones().PasswordRecordada);
}

TEST_F(VentanaOpciones, CajasDeFuente)
{
    grabar();
    const trOpciones antes = Opciones();
    abrir();
    irA("tsApariencia", "tsFuentes");
    auto *forms = c<QLineEdit>("FntForms");
    // The box shows "name, size" and uses that face itself.
    EXPECT_EQ(forms->text(), QStringLiteral("%1, %2").arg(antes.FontForms.Nombre).arg(antes.FontForms.Tamano));
    EXPECT_EQ(forms->font().family(), QFont(antes.FontForms.Nombre).family());

    // Cancelled dialog: nothing changes.
    QTest::mouseClick(forms, Qt::LeftButton);
    EXPECT_EQ(fuentePedida.pointSize(), antes.FontForms.Tamano);
    EXPECT_TRUE(efectosPedidos);

    QFont elegida(QStringLiteral("Liberation Serif"), 12);
    elegida.setItalic(true);
    fuenteRespuesta = elegida;
    QTest::mouseClick(forms, Qt::LeftButton);
    // The chosen font replaces both the text and the box's own font.
    EXPECT_EQ(forms->text(), QStringLiteral("Liberation Serif, 12"));
    EXPECT_TRUE(forms->font().italic());

    // The memo editor font is offered without effects; the report font between 8 and 10.
    fuenteRespuesta.reset();
    QTest::mouseClick(c("FntEdicionMemo"), Qt::LeftButton);
    EXPECT_FALSE(efectosPedidos);
    QTest::mouseClick(c("FntImp"), Qt::LeftButton);
    EXPECT_FALSE(efectosPedidos);
    // The memo editor and the report font are offered without effects, and the report font is
    // limited to sizes 8 to 10.
    EXPECT_EQ(rangoPedido, qMakePair(8, 10));

    // Propagation: No changes nothing; Yes takes the face into the other screen fonts.
    respuesta = false;
    pulsar("BtnPropagarFuente");
    EXPECT_EQ(c<QLineEdit>("FntGrids")->text(), QStringLiteral("%1, %2").arg(antes.FontGrids.Nombre).arg(antes.FontGrids.Tamano));
    respuesta = true;
    pulsar("BtnPropagarFuente");
    // After No, then Yes, the grid box is expected to hold the new face with its old size.
    EXPECT_EQ(preguntas.last().section(QLatin1Char('|'), 1), QLatin1String(textos_opciones::PreguntaPropagar));
    aceptar();
    const trOpciones d = enDisco();
    EXPECT_EQ(d.FontForms.Nombre, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(d.FontForms.Tamano, 12);
    // Italic alone is stored as EstiloCursiva, and the colour stays as it was.
    EXPECT_EQ(d.FontForms.Estilo, EstiloCursiva);
    EXPECT_EQ(d.FontForms.Color, antes.FontForms.Color);
    for (const auto &par : {qMakePair(d.FontGrids, antes.FontGrids), qMakePair(d.FontInfo, antes.FontInfo),
                            qMakePair(d.FontEdicion, antes.FontEdicion), qMakePair(d.FontEdicionMemo, antes.FontEdicionMemo),
                            qMakePair(d.FontCabeceraGrids, antes.FontCabeceraGrids)}) {
        EXPECT_EQ(par.first.Nombre, QStringLiteral("Liberation Serif"));
        EXPECT_EQ(par.first.Tamano, par.second.Tamano);
        EXPECT_EQ(par.first.Estilo, par.second.Estilo);
        EXPECT_EQ(par.first.Color, par.second.Color);
    }
    // The two printing fonts are not touched by propagation.
    EXPECT_EQ(d.FontImp, antes.FontImp);
    EXPECT_EQ(d.FontMemoImp, antes.FontMemoImp);
}

TEST_F(VentanaOpciones, CajasDeColorYReinicioParcial)
{
    grabar();
    const trOpciones antes = Opciones();
    abrir();
    irA("tsApariencia", "tsColores");
    auto *grids = c<QLineEdit>("ClrGrids");
    EXPECT_EQ(grids->palette().color(QPalette::Base), Color_Desde_Valor(antes.ColorGrids));
    colorRespuesta = QColor(0x11, 0x22, 0x33);
    QTest::mouseClick(grids, Qt::LeftButton);
    // The dialog is given the box's current colour.
    EXPECT_EQ(colorPedido, Color_Desde_Valor(antes.ColorGrids));
    EXPECT_EQ(grids->palette().color(QPalette::Base), QColor(0x11, 0x22, 0x33));

    // A font reset keeps the colour just chosen and an unsaved check box.
    chk("ChkShowHint")->click();
    irA("tsApariencia", "tsFuentes");
    fuenteRespuesta = QFont(QStringLiteral("Liberation Mono"), 14);
    QTest::mouseClick(c("FntGrids"), Qt::LeftButton);
    ASSERT_EQ(c<QLineEdit>("FntGrids")->text(), QStringLiteral("Liberation Mono, 14"));
    pulsar("BtnFuentesDefecto");
    EXPECT_EQ(preguntas.last().section(QLatin1Char('|'), 1), QLatin1String(textos_opciones::PreguntaFuentes));
    EXPECT_EQ(grids->palette().color(QPalette::Base), QColor(0x11, 0x22, 0x33));
    aceptar();
    const trOpciones d = enDisco();
    // QColor(0x11, 0x22, 0x33) is stored as 0x332211: red in the low byte and blue in the high
    // one.
    EXPECT_EQ(d.ColorGrids, tColor(0x332211));
    // The font reset brings the grid font back to its earlier value, while the new colour and the
    // changed check box survive it.
    EXPECT_EQ(d.FontGrids, antes.FontGrids);
    EXPECT_NE(d.ShowHint, antes.ShowHint);

    // The colour reset brings the default back.
    abrir();
    irA("tsApariencia", "tsColores");
    pulsar("BtnColoresDefecto");
    aceptar();
    EXPECT_EQ(enDisco().ColorGrids, antes.ColorGrids);
}

TEST_F(VentanaOpciones, PaisPorDefecto)
{
    Opciones().PaisDef = 7;
    abrir();
    irA("tsVentanas", "tsAgenda");
    auto *pais = c<QComboBox>("CbPaisDef");
    EXPECT_EQ(pais->currentText(), QStringLiteral("Francia"));
    // Backspace, a "." key and BtnLimpiar each clear the choice to index -1.
    EXPECT_EQ(pais->maxVisibleItems(), 10);
    QTest::keyClick(pais, Qt::Key_Backspace);
    EXPECT_EQ(pais->currentIndex(), -1);
    pais->setCurrentIndex(0);
    QTest::keyClick(pais, '.');
    EXPECT_EQ(pais->currentIndex(), -1);
    pais->setCurrentIndex(0);
    pulsar("BtnLimpiar");
    EXPECT_EQ(pais->currentIndex(), -1);

    // OK while the list is open only closes it, keeping the choice.
    pais->setCurrentIndex(1);
    pais->showPopup();
    ASSERT_TRUE(pais->view()->isVisible());
    // Calling Aceptar while the list is open only closes the list: the window stays open and
    // nothing is written.
    ventana->Aceptar();
    EXPECT_FALSE(pais->view()->isVisible());
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(pais->currentIndex(), 1);
    // The file does not hold key 7, which shows that the window was not accepted.
    EXPECT_EQ(enDisco().PaisDef, 0);
    pais->setCurrentIndex(-1);
    aceptar();
    // An empty choice is stored as key 0.
    EXPECT_EQ(enDisco().PaisDef, 0);

    // A key that is no longer in the table shows empty; Cancel keeps it in the record.
    Opciones().PaisDef = 99;
    abrir();
    // Key 99 is not in the stub's list, so nothing is selected, yet Cancel keeps 99 in the record.
    EXPECT_EQ(c<QComboBox>("CbPaisDef")->currentIndex(), -1);
    pulsar("BtnCancelar");
    EXPECT_EQ(Opciones().PaisDef, 99);
}

TEST_F(VentanaOpciones, CarpetaDeCopias)
{
    abrir();
    irA("tsDirectorios");
    // The data folder is shown read-only, with native separators.
    EXPECT_EQ(c<QLineEdit>("EdDirDatos")->text(), QDir::toNativeSeparators(Carpeta_Datos()));
    EXPECT_TRUE(c<QLineEdit>("EdDirDatos")->isReadOnly());
    const QString antes = c<QLineEdit>("EdDirBackup")->text();
    // Cancelled: the backup folder text stays as it was, and the dialog was still given the
    // EtiquetaBackup label.
    pulsar("BtnBuscar"); // cancelled
    EXPECT_EQ(c<QLineEdit>("EdDirBackup")->text(), antes);
    EXPECT_EQ(etiquetaCarpeta, QLatin1String(textos_opciones::EtiquetaBackup));
    carpetaRespuesta = QStringLiteral("/tmp/copias");
    pulsar("BtnBuscar");
    aceptar();
    EXPECT_EQ(enDisco().DirBackup, QStringLiteral("/tmp/copias"));
}

TEST_F(VentanaOpciones, TituloAyudaYMemoriaDePaginas)
{
    abrir();
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Program options - %1").arg(Titulo_Producto()));
    EXPECT_EQ(ventana->Pagina_Actual(), QStringLiteral("tsGeneral"));
    // The help context follows the page shown: tsGeneral gives 4110 and tsInicio gives 4120.
    EXPECT_EQ(Contexto_Ayuda(ventana.get()), 4110);
    irA("tsInicio");
    EXPECT_EQ(Contexto_Ayuda(ventana.get()), 4120);
    irA("tsApariencia", "tsColores");
    irA("tsVentanas", "tsInformes");
    pulsar("BtnCancelar");
    // A new window opens on the last page and on the last subpage of each page, since SetUp is the
    // only place here that forgets them.
    abrir();
    EXPECT_EQ(ventana->Pagina_Actual(), QStringLiteral("tsVentanas"));
    EXPECT_EQ(c<QTabWidget>("PageControlVentanas")->currentWidget()->objectName(), QStringLiteral("tsInformes"));
    EXPECT_EQ(c<QTabWidget>("PageControlApariencia")->currentWidget()->objectName(), QStringLiteral("tsColores"));
    EXPECT_EQ(Contexto_Ayuda(ventana.get()), 4112);
}

TEST_F(VentanaOpciones, ServicioDeLaVentanaPrincipal)
{
    Servicios_Principal().abrirOpciones = nullptr;
    // Registrar_Opciones is expected to install the service the main window calls to open this
    // window.
    Registrar_Opciones();
    ASSERT_TRUE(Servicios_Principal().abrirOpciones);
    for (const bool aceptarla : {false, true}) {
        QString pagina;
        // The call below does not return until the window closes, so the click is queued first and
        // runs inside that wait, finding the visible options window.
        QTimer::singleShot(0, [&] {
            TFormOpciones *v = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *o = qobject_cast<TFormOpciones *>(w); o && o->isVisible())
                    v = o;
            ASSERT_NE(v, nullptr);
            pagina = v->Pagina_Actual();
            QTest::mouseClick(v->findChild<QPushButton *>(aceptarla ? QStringLiteral("BtnAceptar")
                                                                    : QStringLiteral("BtnCancelar")),
                              Qt::LeftButton);
        });
        // The service returns true only for OK, and "Seguridad" must open tsSeguridad, which no
        // recorded password guards here.
        EXPECT_EQ(Servicios_Principal().abrirOpciones(QStringLiteral("Seguridad")), aceptarla);
        EXPECT_EQ(pagina, QStringLiteral("tsSeguridad"));
    }
    Servicios_Principal().abrirOpciones = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Pictures of every page and subpage, in the test's output folder.

TEST_F(VentanaOpciones, Capturas)
{
    // Pictures go to a capturas folder next to the test program.
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/capturas");
    QDir().mkpath(carpeta);
    const struct
    {
        bool multiusuario;
        const char *pagina, *subpagina;
    } vistas[] = {
        {true, "tsServidor", nullptr},       {false, "tsGeneral", nullptr},
        {false, "tsVentanas", "tsTodas"},    {false, "tsVentanas", "tsImagenes"},
        {false, "tsVentanas", "tsAgenda"},   {false, "tsVentanas", "tsCamposReferenciados"},
        {false, "tsVentanas", "tsInformes"}, {false, "tsApariencia", "tsFuentes"},
        {false, "tsApariencia", "tsColores"}, {false, "tsDirectorios", nullptr},
        {false, "tsInicio", nullptr},         {false, "tsSeguridad", nullptr},
    };
    for (const auto &v : vistas) {
        const QString nombre = QStringLiteral("opciones_%1%2.png")
                                   .arg(QLatin1String(v.pagina))
                                   .arg(v.subpagina ? QLatin1Char('_') + QLatin1String(v.subpagina) : QString());
        SCOPED_TRACE(nombre.toStdString());
        fijarMultiusuario(v.multiusuario);
        abrir();
        irA(v.pagina, v.subpagina);
        QApplication::processEvents();
        const QImage imagen = ventana->grab().toImage();
        ASSERT_TRUE(imagen.save(carpeta + QLatin1Char('/') + nombre));
        // One pixel in every five each way is sampled; more than five colours guards against a
        // blank or single-colour picture.
        QSet<QRgb> colores;
        for (int y = 0; y < imagen.height(); y += 5)
            for (int x = 0; x < imagen.width(); x += 5)
                colores.insert(imagen.pixel(x, y));
        EXPECT_GT(colores.size(), 5);
        pulsar("BtnCancelar");
        ventana.reset();
    }
}

} // namespace

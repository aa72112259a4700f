/*
 * Tests the window helpers: the busy-cursor stack, the date, time and numeric handling attached to
 * line edits, colouring of the focused field, the look and enabled state of a container's
 * controls, colour arithmetic, window placement geometry, and opening links and outside programs.
 * Notices are captured as text, with questions answered No. LocaleFijado pins the locale for one
 * test, because dates, times and decimal separators follow it. Validation runs when focus leaves
 * an edit, so those tests use VentanaEdiciones, a shown and active window in which focus moves as
 * it does for a user. The last validation result is global: a test that leaves it failed re-arms
 * it with Rearmar_Validacion.
 */
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/Interaccion.h"
#include "support/CapturaAvisos.h"
#include "support/Fixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

using CapturaAvisos = pruebas::AvisosEnTexto; // questions are answered No

struct LocaleFijado
{
    // The constructor installs the given locale through Normalizar_Locale, and the destructor
    // calls it again with no argument, so the change lasts only for the scope.
    explicit LocaleFijado(const char *nombre) { Normalizar_Locale(QLocale(QString::fromLatin1(nombre))); }
    ~LocaleFijado() { Normalizar_Locale(); }
};

// A shown, active window with a few edits, so that focus moves as it does for the user.
struct VentanaEdiciones
{
    // The edits are created with ventana as their parent, so Qt deletes them along with it.
    QWidget ventana;
    QLineEdit *primera = new QLineEdit(&ventana);
    QLineEdit *segunda = new QLineEdit(&ventana);
    // Read-only, so the focus-colour test can show that such edits are left uncoloured.
    QLineEdit *soloLectura = new QLineEdit(&ventana);

    VentanaEdiciones()
    {
        auto *capas = new QVBoxLayout(&ventana);
        capas->addWidget(primera);
        capas->addWidget(segunda);
        capas->addWidget(soloLectura);
        primera->setObjectName("edPrimera");
        segunda->setObjectName("edSegunda");
        soloLectura->setReadOnly(true);
        // Re-arms the global validation flag, so a failure left by an earlier test does not carry
        // over.
        Rearmar_Validacion();
    }

    void mostrar()
    {
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        // Focus events, and with them validation on exit, only arrive in the active window, so
        // each test waits for that.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&ventana));
    }

    void enfocar(QWidget *w)
    {
        // Tab focus copies a user moving between fields, and processing events lets focus-in and
        // focus-out handlers run before the test checks anything.
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Types into the first edit from its start.
    void teclearAlPrincipio(const QString &texto)
    {
        enfocar(primera);
        primera->setCursorPosition(0);
        QTest::keyClicks(primera, texto);
    }

    // Types into the first edit from its start and leaves it for the second.
    void teclearYSalir(const QString &texto)
    {
        teclearAlPrincipio(texto);
        enfocar(segunda);
        QApplication::processEvents();
    }
};

// QDesktopServices::setUrlHandler calls the slot by name, hence Q_OBJECT and the moc include at
// the end of the file.
class RegistroUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void abrir(const QUrl &url) { urls << url; }
};

// Edits, tables and lists paint their background in the Base role, so the tests read colours from
// it.
QColor fondo(const QWidget *w) { return w->palette().color(QPalette::Base); }

} // namespace

// ---- busy-cursor stack --------------------------------------------------------------------------

class PilaCursores : public ::testing::Test
{
protected:
    // Reset both before and after, so a stack left by one test does not leak into the next.
    void SetUp() override { Reiniciar_Pila_Cursores(); }
    void TearDown() override { Reiniciar_Pila_Cursores(); }
    static Qt::CursorShape actual()
    {
        const QCursor *c = QGuiApplication::overrideCursor();
        // With no override cursor the application shows the arrow, so that is returned.
        return c ? c->shape() : Qt::ArrowCursor;
    }
};

// Each push replaces the override cursor, and each pop restores the one below it.
TEST_F(PilaCursores, ApilarYDesapilarRestauraElAnterior)
{
    Apilar_Cursor_Espera();
    EXPECT_EQ(actual(), Qt::WaitCursor);
    Apilar_Cursor(QCursor(Qt::PointingHandCursor));
    EXPECT_EQ(actual(), Qt::PointingHandCursor);
    EXPECT_EQ(Cursores_Apilados(), 2);
    Desapilar_Cursor();
    EXPECT_EQ(actual(), Qt::WaitCursor);
    Desapilar_Cursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Popping an empty stack gives the default cursor.
    Desapilar_Cursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Cursores_Apilados(), 0);
}

TEST_F(PilaCursores, MasDeVeinteSeIgnoranYReiniciarLimpia)
{
    // 25 pushes are more than the limit. Pushes beyond maximoCursoresApilados are ignored, so
    // popping that many empties the stack.
    for (int i = 0; i < 25; ++i)
        Apilar_Cursor_Espera();
    EXPECT_EQ(Cursores_Apilados(), maximoCursoresApilados);
    for (int i = 0; i < maximoCursoresApilados; ++i)
        Desapilar_Cursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    Apilar_Cursor_Espera();
    Apilar_Cursor_Espera();
    Reiniciar_Pila_Cursores();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Cursores_Apilados(), 0);
}

TEST_F(PilaCursores, ElCodigoCentralUsaLaPilaInstalada)
{
    // Once installed, CursorEspera pushes on construction and pops on destruction through this
    // stack. Nested scopes give a depth of 2, then 1, then 0.
    Instalar_Pila_Cursores();
    {
        CursorEspera espera;
        EXPECT_EQ(actual(), Qt::WaitCursor);
        {
            CursorEspera otra;
            EXPECT_EQ(Cursores_Apilados(), 2);
        }
        EXPECT_EQ(Cursores_Apilados(), 1);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Puts the default cursor handler back, so later tests do not go through the stack.
    Instalar_Manejador_Cursor(ManejadorCursor());
}

// ---- date edits ---------------------------------------------------------------------------------

TEST(ControlFecha, FechaValidaSeGuardaYSeReescribe)
{
    // The digits are typed without separators and read in the locale's field order: day-month in
    // en_GB, month-day in en_US. "290224" takes a two-digit year as 2024, where 29 February is
    // valid. On exit the text is rewritten in the locale's short form.
    struct Caso { const char *locale; const char *tecleado; QDate fecha; const char *mostrado; };
    const Caso casos[] = {
        {"en_GB", "12052020", QDate(2020, 5, 12), "12/05/2020"},
        {"en_US", "05122020", QDate(2020, 5, 12), "05/12/2020"},
        {"en_GB", "290224", QDate(2024, 2, 29), "29/02/2024"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tecleado);
        LocaleFijado l(c.locale);
        CapturaAvisos captura;
        VentanaEdiciones v;
        Asignar_Control_Fecha(v.primera);
        v.mostrar();
        v.teclearYSalir(c.tecleado);
        EXPECT_TRUE(captura.avisos.isEmpty()) << captura.avisos.join("|").toStdString();
        EXPECT_EQ(Valor_Control(v.primera).toDate(), c.fecha);
        EXPECT_EQ(v.primera->text(), c.mostrado);
        EXPECT_TRUE(Ultima_Validacion_Correcta());
    }
}

TEST(ControlFecha, FechaErroneaAvisaYMarcaElFallo)
{
    LocaleFijado l("en_GB");
    CapturaAvisos captura;
    VentanaEdiciones v;
    Asignar_Control_Fecha(v.primera);
    v.mostrar();
    // 31 February does not exist. One error notice titled "Error" names the date as typed, the
    // validation flag drops, the text stays, and the edit has no value.
    v.teclearYSalir("31022020");
    EXPECT_EQ(captura.avisos, QStringList({"\"31/02/2020\" is not a valid date"}));
    EXPECT_EQ(captura.titulos, QStringList({"Error"}));
    EXPECT_FALSE(Ultima_Validacion_Correcta());
    // The typed text stays for the user to correct.
    EXPECT_EQ(v.primera->displayText(), "31/02/2020");
    EXPECT_FALSE(Valor_Control(v.primera).isValid());
}

TEST(ControlFecha, FechaVaciaObligatoriaUOpcional)
{
    LocaleFijado l("en_GB");
    for (const bool opcional : {false, true}) {
        SCOPED_TRACE(opcional);
        CapturaAvisos captura;
        VentanaEdiciones v;
        Asignar_Control_Fecha(v.primera, opcional);
        v.mostrar();
        v.enfocar(v.primera);
        // Typing and then erasing marks the edit as touched but empty. A required date then gets a
        // notice and an optional one does not; neither holds a value.
        QTest::keyClicks(v.primera, "1");
        QTest::keyClick(v.primera, Qt::Key_Backspace);
        v.enfocar(v.segunda);
        if (opcional) {
            EXPECT_TRUE(captura.avisos.isEmpty());
        }
        else
            EXPECT_EQ(captura.avisos, QStringList({"The date field cannot be empty"}));
        EXPECT_FALSE(Valor_Control(v.primera).isValid());
    }
}

TEST(ControlFecha, SinTeclearNoSeValida)
{
    LocaleFijado l("en_GB");
    CapturaAvisos captura;
    VentanaEdiciones v;
    Asignar_Control_Fecha(v.primera);
    v.mostrar();
    // Focus passing through without any typing triggers no validation.
    v.enfocar(v.primera);
    v.enfocar(v.segunda);
    EXPECT_TRUE(captura.avisos.isEmpty());
    EXPECT_TRUE(Ultima_Validacion_Correcta());
}

// ---- focus colouring ----------------------------------------------------------------------------

TEST(ColorFoco, ColoreaAlEntrarYRestauraAlSalir)
{
    CapturaAvisos captura;
    VentanaEdiciones v;
    auto *memo = new QPlainTextEdit(&v.ventana);
    v.ventana.layout()->addWidget(memo);
    const QColor original = fondo(v.primera);
    // The focus colour is a global setting; Asignar_Color_Foco attached to the window applies it
    // to the edits inside, the plain-text edit included.
    Establecer_Color_Campos_Con_Foco(QColor(10, 20, 30));
    Asignar_Color_Foco(&v.ventana);
    Asignar_Color_Foco(&v.ventana);  // attaching twice changes nothing
    v.mostrar();

    v.enfocar(v.primera);
    EXPECT_EQ(fondo(v.primera), QColor(10, 20, 30));
    v.enfocar(memo);
    EXPECT_EQ(fondo(v.primera), original);
    EXPECT_EQ(fondo(memo), QColor(10, 20, 30));
    v.enfocar(v.soloLectura);
    // Read-only edits keep their own background on focus, and leaving an edit restores its
    // original colour.
    EXPECT_NE(fondo(v.soloLectura), QColor(10, 20, 30));
    EXPECT_NE(fondo(memo), QColor(10, 20, 30));
    // The colour is global, so it is set back for later tests.
    Establecer_Color_Campos_Con_Foco(Color_BGR(0xFFFFE0));
}

TEST(ColorFoco, ValidacionFallidaDevuelveElFoco)
{
    LocaleFijado l("en_GB");
    CapturaAvisos captura;
    VentanaEdiciones v;
    Asignar_Control_Fecha(v.primera);
    Asignar_Color_Foco(&v.ventana);
    const QColor original = fondo(v.primera);
    v.mostrar();
    // "99" is no date, so validation fails, notifies once, and puts focus back into the edit.
    v.teclearYSalir("99");
    QApplication::processEvents();
    EXPECT_EQ(captura.avisos.size(), 1);
    EXPECT_TRUE(v.primera->hasFocus());
    EXPECT_TRUE(Ultima_Validacion_Correcta());  // re-armed
    // Correcting the text lets the focus go.
    v.primera->selectAll();
    QTest::keyClicks(v.primera, "01012021");
    v.enfocar(v.segunda);
    QApplication::processEvents();
    EXPECT_TRUE(v.segunda->hasFocus());
    // After a valid date, focus is allowed to leave, the value is parsed, and the focus colour is
    // removed.
    EXPECT_EQ(Valor_Control(v.primera).toDate(), QDate(2021, 1, 1));
    EXPECT_EQ(fondo(v.primera), original);
}

// ---- time edits ---------------------------------------------------------------------------------

TEST(ControlHora, VeinticuatroHorasConFlechas)
{
    LocaleFijado l("en_GB");
    CapturaAvisos captura;
    VentanaEdiciones v;
    Asignar_Control_Hora(v.primera);
    // A 24-hour locale gives an hours:minutes mask with "_" as the blank.
    EXPECT_EQ(v.primera->inputMask(), "00:00;_");
    v.mostrar();
    v.teclearAlPrincipio("0930");
    v.primera->setCursorPosition(0);
    // Up or Down changes the field under the cursor without moving it. At 0 the hour goes 9 to 10;
    // at position 4 two Downs take the minutes 30 to 28.
    QTest::keyClick(v.primera, Qt::Key_Up);
    EXPECT_EQ(v.primera->text(), "10:30");
    EXPECT_EQ(v.primera->cursorPosition(), 0);
    v.primera->setCursorPosition(4);
    QTest::keyClick(v.primera, Qt::Key_Down);
    QTest::keyClick(v.primera, Qt::Key_Down);
    EXPECT_EQ(v.primera->text(), "10:28");
    v.enfocar(v.segunda);
    EXPECT_TRUE(captura.avisos.isEmpty());
    EXPECT_EQ(Valor_Control(v.primera).toTime(), QTime(10, 28));
}

TEST(ControlHora, DoceHorasConDesignador)
{
    LocaleFijado l("en_US");
    CapturaAvisos captura;
    VentanaEdiciones v;
    Asignar_Control_Hora(v.primera);
    // A 12-hour locale adds a two-letter designator to the mask. The minimum width is set wider
    // than a sample of that text.
    EXPECT_EQ(v.primera->inputMask(), "00:00 xx;_");
    EXPECT_GT(v.primera->minimumWidth(), v.primera->fontMetrics().horizontalAdvance("HH:MM  MM"));
    v.mostrar();
    v.teclearAlPrincipio("0930");
    // P sets PM and Space toggles between the two.
    QTest::keyClick(v.primera, Qt::Key_P);
    EXPECT_EQ(v.primera->text(), "09:30 PM");
    QTest::keyClick(v.primera, Qt::Key_Space);
    EXPECT_EQ(v.primera->text(), "09:30 AM");
    v.primera->setCursorPosition(0);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(v.primera, Qt::Key_Up);
    // Five Ups from 09 AM end at 12 in the hour field, and 12 AM is read as 00:30.
    EXPECT_EQ(v.primera->text(), "12:30 AM");
    v.enfocar(v.segunda);
    EXPECT_TRUE(captura.avisos.isEmpty());
    EXPECT_EQ(Valor_Control(v.primera).toTime(), QTime(0, 30));
}

TEST(ControlHora, HoraIncompletaAvisa)
{
    LocaleFijado l("en_GB");
    CapturaAvisos captura;
    VentanaEdiciones v;
    Asignar_Control_Hora(v.primera);
    v.mostrar();
    v.teclearYSalir("1");
    // The notice quotes the text as shown, with the mask blanks still in it.
    EXPECT_EQ(captura.avisos, QStringList({"\"1_:__\" is not a valid time"}));
    EXPECT_FALSE(Ultima_Validacion_Correcta());
    // The failure leaves the global flag down, so it is re-armed for later tests.
    Rearmar_Validacion();
}

TEST(ControlHora, UnaMascaraPreviaSeConserva)
{
    LocaleFijado l("en_GB");
    QLineEdit e;
    e.setInputMask("00:00:00;_");
    // An edit that already has a mask keeps it, so a longer hours:minutes:seconds form survives.
    Asignar_Control_Hora(&e);
    EXPECT_EQ(e.inputMask(), "00:00:00;_");
}

// ---- numeric edits ------------------------------------------------------------------------------

TEST(ControlNumerico, FiltroDeTeclasEnLaEdicion)
{
    struct Caso { const char *locale; bool decimales, signo; const char *tecleado; const char *resultado; };
    // Keys are filtered as typed. A sign is accepted only at the start and only if allowed, at
    // most one decimal separator is allowed, and a "." typed in de_DE becomes ",". Tracing
    // "1-2.3.4": the "-" is not at the start and the second "." is a repeat, so both are dropped,
    // leaving "12.34". Without decimals, "-1.5" loses its "." and gives "-15".
    const Caso casos[] = {
        {"en_GB", true, true, "-12.5", "-12.5"},
        {"en_GB", true, true, "1-2.3.4", "12.34"},
        {"en_GB", false, true, "-1.5", "-15"},
        {"en_GB", false, false, "-a1b2+", "12"},
        {"de_DE", true, false, "3.25", "3,25"},
        {"de_DE", true, false, "3,2,5", "3,25"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tecleado);
        LocaleFijado l(c.locale);
        QLineEdit e;
        Asignar_Control_Numerico(&e, c.decimales, c.signo);
        QTest::keyClicks(&e, c.tecleado);
        EXPECT_EQ(e.text(), c.resultado);
    }
}

TEST(ControlNumerico, SignoDelanteYSeleccion)
{
    LocaleFijado l("en_GB");
    QLineEdit e;
    Asignar_Control_Numerico(&e, true, true);
    QTest::keyClicks(&e, "-12");
    QTest::keyClick(&e, Qt::Key_Home);
    // With the cursor at the start, "5" would land before the sign, the "-" would be a second
    // sign, and the "." would come before the digits. All three are rejected.
    QTest::keyClicks(&e, "5-.");
    EXPECT_EQ(e.text(), "-12");
    // Typing over a selection looks at the text that will remain.
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e.selectedText(), "-12");
    // With everything selected, the check looks at the text left once the selection is replaced,
    // so a leading "-" is allowed again.
    QTest::keyClicks(&e, "-7");
    EXPECT_EQ(e.text(), "-7");
}

TEST(ControlNumerico, ValidacionAlSalir)
{
    struct Caso { bool decimales; const char *texto; const char *aviso; QVariant valor; };
    // A lone sign or separator passes the key filter but fails on exit. The message names the kind
    // of value expected; valid text becomes an int or a double.
    const Caso casos[] = {
        {false, "-", "\"-\" is not a valid integer value", QVariant()},
        {false, "42", nullptr, QVariant(42)},
        {true, "-0.5", nullptr, QVariant(-0.5)},
        {true, ".", "\".\" is not a valid floating point value", QVariant()},
    };
    LocaleFijado l("en_GB");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        CapturaAvisos captura;
        VentanaEdiciones v;
        Asignar_Control_Numerico(v.primera, c.decimales, true);
        v.mostrar();
        v.teclearYSalir(c.texto);
        if (c.aviso) {
            EXPECT_EQ(captura.avisos, QStringList({c.aviso}));
            EXPECT_EQ(captura.titulos, QStringList({"Error"}));
            EXPECT_FALSE(Ultima_Validacion_Correcta());
        } else {
            EXPECT_TRUE(captura.avisos.isEmpty());
            EXPECT_EQ(Valor_Control(v.primera), c.valor);
        }
        Rearmar_Validacion();
    }
}

TEST(ControlNumerico, ManejoYaAsignadoSeConserva)
{
    LocaleFijado l("en_GB");
    CapturaAvisos captura;
    QLineEdit e;
    e.setObjectName("edHora");
    Asignar_Control_Hora(&e);
    // The edit already has time handling, so numeric handling is refused with a warning naming the
    // event and the object, and the time mask stays.
    Asignar_Control_Numerico(&e, true, true);
    EXPECT_EQ(captura.avisos, QStringList({QStringLiteral("El Evento \"OnKeyPress\" ya est\u00E1 asignado al control \"edHora\"")}));
    EXPECT_EQ(e.inputMask(), "00:00;_");
    // Attaching the same handling again is harmless.
    QLineEdit n;
    Asignar_Control_Numerico(&n, false, false);
    // Attaching to the same edit again gives no warning, and the second call's settings take
    // effect, as the accepted "." shows.
    Asignar_Control_Numerico(&n, true, false);
    EXPECT_EQ(captura.avisos.size(), 1);
    QTest::keyClicks(&n, "1.5");
    EXPECT_EQ(n.text(), "1.5");
}

// ---- colours and looks --------------------------------------------------------------------------

TEST(Colores, OscurecerYColoresDeAspecto)
{
    struct Caso { QColor color; int porcentaje; QColor resultado; };
    // Going by the numbers, 0 darkens by 20% (255 becomes 204), and 50 halves each channel with
    // rounding (255 becomes 128). 100 and -5 come out as 99% and 1% (100 becomes 1, 255 becomes
    // 252), and black stays black.
    const Caso casos[] = {
        {QColor(100, 200, 255), 0, QColor(80, 160, 204)},
        {QColor(100, 200, 255), 50, QColor(50, 100, 128)},
        {QColor(100, 200, 255), 100, QColor(1, 2, 3)},
        {QColor(100, 200, 255), -5, QColor(99, 198, 252)},
        {QColor(0, 0, 0), 30, QColor(0, 0, 0)},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Oscurecer_Color(c.color, c.porcentaje), c.resultado) << c.porcentaje;

    // The low byte is red and the high byte blue, so 0x0000FF gives pure red.
    EXPECT_EQ(Color_BGR(0x800000), QColor(0, 0, 0x80));
    EXPECT_EQ(Color_BGR(0x0000FF), QColor(0xFF, 0, 0));
    EXPECT_EQ(Color_Aspecto(TipoAspecto::SoloLectura), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(Color_Aspecto(TipoAspecto::Editable), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(Color_Aspecto(TipoAspecto::Gris), QColor(0xDD, 0xDD, 0xDD));
}

TEST(Aspecto, ControlesDeUnContenedor)
{
    QWidget contenedor;
    auto *grupo = new QGroupBox(&contenedor);
    auto *edicion = new QLineEdit(grupo);
    auto *combo = new QComboBox(grupo);
    auto *memo = new QPlainTextEdit(&contenedor);
    auto *boton = new QPushButton(&contenedor);

    // Nested controls inside the group box are reached too. SoloLectura makes edits read-only,
    // disables combo boxes, paints them grey, gives them click-only focus and, with the flat flag,
    // removes the frame. Buttons are left alone.
    Aspecto_Contenedor(&contenedor, TipoAspecto::SoloLectura, true);
    EXPECT_TRUE(edicion->isReadOnly());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(fondo(edicion), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(edicion->focusPolicy(), Qt::ClickFocus);
    EXPECT_FALSE(edicion->hasFrame());
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(boton->isEnabled());

    // Editable reverses each of those changes.
    Aspecto_Contenedor(&contenedor, TipoAspecto::Editable, true);
    EXPECT_FALSE(edicion->isReadOnly());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(fondo(edicion), QColor(Qt::white));
    EXPECT_EQ(edicion->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(edicion->hasFrame());

    // Without flat the frame is left alone.
    Aspecto_Control(edicion, TipoAspecto::SoloLectura, false);
    EXPECT_TRUE(edicion->hasFrame());
    EXPECT_TRUE(edicion->isReadOnly());
}

TEST(Aspecto, PintarSoloCambiaElColor)
{
    QWidget contenedor;
    auto *edicion = new QLineEdit(&contenedor);
    auto *tabla = new QTableView(&contenedor);
    auto *lista = new QListWidget(&contenedor);
    auto *boton = new QPushButton(&contenedor);
    const QColor botonAntes = fondo(boton);
    // Only edits, tables and lists are repainted; buttons keep their colour and read-only state
    // does not change.
    Pintar_Contenedor(&contenedor, TipoAspecto::Gris);
    for (QWidget *w : {static_cast<QWidget *>(edicion), static_cast<QWidget *>(tabla), static_cast<QWidget *>(lista)})
        EXPECT_EQ(fondo(w), QColor(0xDD, 0xDD, 0xDD));
    EXPECT_EQ(fondo(boton), botonAntes);
    EXPECT_FALSE(edicion->isReadOnly());
}

TEST(Aspecto, HabilitarContenedorEnTodasLasPaginas)
{
    QWidget contenedor;
    auto *paginas = new QTabWidget(&contenedor);
    auto *pagina1 = new QWidget;
    auto *pagina2 = new QWidget;
    paginas->addTab(pagina1, "1");
    paginas->addTab(pagina2, "2");
    auto *boton = new QPushButton(pagina1);
    auto *casilla = new QCheckBox(pagina2);
    auto *combo = new QComboBox(pagina2);
    auto *giro = new QSpinBox(pagina2);
    auto *edicion = new QLineEdit(pagina1);
    auto *etiqueta = new QLabel(pagina2);
    auto *tabla = new QTableView(pagina2);

    // Controls on every tab page are reached, hidden pages included. Buttons, check boxes, combo
    // boxes and spin boxes are toggled, while edits, labels, tables, the pages and the tab widget
    // stay enabled.
    Habilitar_Contenedor(&contenedor, false);
    for (QWidget *w : {static_cast<QWidget *>(boton), static_cast<QWidget *>(casilla),
                       static_cast<QWidget *>(combo), static_cast<QWidget *>(giro)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget *w : {static_cast<QWidget *>(edicion), static_cast<QWidget *>(etiqueta),
                       static_cast<QWidget *>(tabla), static_cast<QWidget *>(pagina2), static_cast<QWidget *>(paginas)})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    Habilitar_Contenedor(&contenedor, true);
    EXPECT_TRUE(boton->isEnabled());
    EXPECT_TRUE(casilla->isEnabled());
}

TEST(Aspecto, MostrarElementoPanelDeTituloYBotonesCentrados)
{
    QAction accion("Acc");
    // An action or a widget is hidden and disabled together, and shown and enabled together.
    Mostrar_Elemento(&accion, false);
    EXPECT_FALSE(accion.isVisible());
    EXPECT_FALSE(accion.isEnabled());
    Mostrar_Elemento(&accion, true);
    EXPECT_TRUE(accion.isVisible() && accion.isEnabled());
    QWidget control;
    Mostrar_Elemento(&control, false);
    EXPECT_FALSE(control.isEnabled());
    EXPECT_TRUE(control.isHidden());

    struct Caso { int estilo; QColor fondo, texto; };
    const Caso casos[] = {{0, QColor(0xFF, 0xE3, 0xFF), QColor(0, 0, 0x80)}, {1, QColor(Qt::white), QColor(0x80, 0, 0)}};
    for (const Caso &c : casos) {
        QWidget panel;
        Panel_Titulo(&panel, c.estilo);
        EXPECT_EQ(panel.palette().color(QPalette::Window), c.fondo);
        EXPECT_EQ(panel.palette().color(QPalette::WindowText), c.texto);
        EXPECT_TRUE(panel.font().bold());
        EXPECT_TRUE(panel.autoFillBackground());
    }

    QWidget barra;
    barra.resize(400, 48);
    QPushButton b1(&barra), b2(&barra);
    b1.setGeometry(46, 9, 100, 30);
    b2.setGeometry(206, 9, 100, 30);
    // The buttons are 100 wide with a 60 gap, so the pair spans 260. On a 400-wide bar the left
    // margin is (400 - 260) / 2 = 70, which puts the second button at 70 + 160 = 230. The y
    // position is kept.
    Centrar_Botones(&barra, &b1, &b2);
    EXPECT_EQ(b1.geometry(), QRect(70, 9, 100, 30));
    EXPECT_EQ(b2.geometry(), QRect(230, 9, 100, 30));
}

TEST(Aspecto, DegradadoPorBandas)
{
    struct Caso { bool horizontal; int pasos; QPoint punto; QColor esperado; };
    const QColor rojo(200, 0, 0), azul(0, 0, 200);
    // Horizontal bands run left to right, vertical ones top to bottom. With 5 bands over 10
    // pixels, x = 4 falls in the third band, half way between red and blue. 0 bands still paints
    // one, in the first colour.
    const Caso casos[] = {
        {true, 2, {0, 0}, rojo},
        {true, 2, {9, 3}, azul},
        {true, 0, {9, 3}, rojo},          // at least one band, in the first colour
        {true, 5, {4, 0}, QColor(100, 0, 100)},  // the middle band is half way
        {false, 2, {9, 0}, rojo},
        {false, 2, {0, 9}, azul},
    };
    for (const Caso &c : casos) {
        QImage imagen(10, 10, QImage::Format_RGB32);
        imagen.fill(Qt::green);
        {
            QPainter p(&imagen);
            Degradado(p, rojo, azul, c.horizontal, QRect(0, 0, 10, 10), c.pasos);
        }
        EXPECT_EQ(QColor(imagen.pixel(c.punto)), c.esperado) << c.pasos << " " << c.horizontal;
    }
    // A rectangle inside the canvas is filled and nothing else.
    QImage imagen(10, 10, QImage::Format_RGB32);
    imagen.fill(Qt::green);
    {
        QPainter p(&imagen);
        // 500 bands over a 4-pixel rectangle still stay inside it.
        Degradado(p, rojo, azul, true, QRect(2, 2, 4, 4), 500);
    }
    EXPECT_EQ(QColor(imagen.pixel(1, 1)), QColor(Qt::green));
    EXPECT_EQ(QColor(imagen.pixel(6, 6)), QColor(Qt::green));
    EXPECT_NE(QColor(imagen.pixel(2, 2)), QColor(Qt::green));
    EXPECT_NE(QColor(imagen.pixel(5, 5)), QColor(Qt::green));
}

// ---- window placement ---------------------------------------------------------------------------

TEST(Colocacion, CalculoDeColocacion)
{
    const QRect monitor(0, 0, 1000, 800);
    struct Caso { QRect ventana; QRect monitor; int porcentaje; QRect resultado; };
    // 100% or more fills the monitor. 50% gives a centred 500x400 at (250,200). 0 keeps the
    // window's size and centres it, so 400x300 goes to x = (1000 - 400) / 2 = 300. A dimension
    // larger than the monitor is cut to fit. On the 999x799 monitor, 95% gives 949x759, centred at
    // (25,20); the 90% case shows the monitor's own origin is added.
    const Caso casos[] = {
        {QRect(10, 10, 300, 200), monitor, 100, monitor},
        {QRect(10, 10, 300, 200), monitor, 150, monitor},
        {QRect(10, 10, 300, 200), monitor, 50, QRect(250, 200, 500, 400)},
        {QRect(900, 700, 400, 300), monitor, 0, QRect(300, 250, 400, 300)},
        {QRect(0, 0, 1200, 900), monitor, 0, monitor},
        {QRect(0, 0, 1200, 300), monitor, 0, QRect(0, 250, 1000, 300)},
        {QRect(0, 0, 10, 10), QRect(1000, 0, 800, 600), 90, QRect(1040, 30, 720, 540)},
        {QRect(0, 0, 10, 10), QRect(0, 0, 999, 799), 95, QRect(25, 20, 949, 759)},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Calcular_Colocacion(c.ventana, c.monitor, c.porcentaje), c.resultado) << c.porcentaje;
}

TEST(Colocacion, VisibilidadYRecuperacion)
{
    const QRect m(0, 0, 1000, 800);
    struct Caso { QRect ventana; bool total, mayormente; QRect recuperada; };
    // A window one pixel larger than the monitor still counts as fully visible. Going by these
    // cases, a third of the width off screen is still mostly visible, while 260 of 300 pixels off
    // is not. Recovery moves the window inside the monitor and keeps its size.
    const Caso casos[] = {
        {QRect(0, 0, 1000, 800), true, true, QRect(0, 0, 1000, 800)},
        {QRect(0, 0, 1001, 801), true, true, QRect(0, 0, 1000, 800)},  // one pixel beyond is allowed
        {QRect(0, 0, 1002, 800), false, true, QRect(0, 0, 1000, 800)},
        {QRect(-10, -20, 300, 200), false, false, QRect(0, 0, 300, 200)},
        {QRect(-200, 100, 300, 200), false, true, QRect(0, 100, 300, 200)},
        {QRect(-260, 100, 300, 200), false, false, QRect(0, 100, 300, 200)},
        {QRect(900, 700, 300, 200), false, true, QRect(700, 600, 300, 200)},
        {QRect(951, 100, 300, 200), false, false, QRect(700, 100, 300, 200)},
        {QRect(100, 751, 300, 200), false, false, QRect(100, 600, 300, 200)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QString("%1,%2 %3x%4").arg(c.ventana.x()).arg(c.ventana.y()).arg(c.ventana.width())
                         .arg(c.ventana.height()).toStdString());
        EXPECT_EQ(Totalmente_Visible(c.ventana, m), c.total);
        EXPECT_EQ(Mayormente_Visible(c.ventana, m), c.mayormente);
        if (!c.total) {
            EXPECT_EQ(Calcular_Recuperacion(c.ventana, m), c.recuperada);
        }
    }
    // Too large for the monitor: shrunk and centred.
    EXPECT_EQ(Calcular_Recuperacion(QRect(-50, -50, 1200, 600), m), QRect(0, 100, 1000, 600));
}

TEST(Colocacion, VentanasReales)
{
    ASSERT_NE(Monitor_Principal(), nullptr);
    EXPECT_EQ(Monitor_Principal(), QGuiApplication::primaryScreen());
    const QRect area = Monitor_Principal()->availableGeometry();

    QWidget ventana;
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // The frame ends up where Calcular_Colocacion puts an empty rectangle on the screen's
    // available area.
    Colocar_Ventana(&ventana, 50);
    EXPECT_EQ(ventana.frameGeometry(), Calcular_Colocacion(QRect(), area, 50));
    EXPECT_TRUE(Ventana_Totalmente_Visible(&ventana));

    ventana.showMaximized();
    QApplication::processEvents();
    // Placing a maximised window first takes it out of the maximised state.
    Colocar_Ventana(&ventana, 0);
    EXPECT_FALSE(ventana.windowState() & Qt::WindowMaximized);

    ventana.resize(area.width() / 2, area.height() / 2);
    ventana.move(area.x() - 100, area.y() - 100);
    QApplication::processEvents();
    EXPECT_FALSE(Ventana_Totalmente_Visible(&ventana));
    // A window pushed 100 pixels past the top-left corner is brought back to the corner of the
    // available area.
    Recuperar_Ventana(&ventana);
    EXPECT_TRUE(Ventana_Totalmente_Visible(&ventana));
    EXPECT_EQ(ventana.frameGeometry().topLeft(), area.topLeft());
}

// ---- links and outside programs -----------------------------------------------------------------

TEST(Vinculos, AbrirConElProgramaAsociado)
{
    RegistroUrls registro;
    // These handlers catch the URLs, so no outside program is started and the test can read
    // exactly what would have been opened.
    QDesktopServices::setUrlHandler("mailto", &registro, "abrir");
    QDesktopServices::setUrlHandler("https", &registro, "abrir");
    EXPECT_FALSE(Abrir_Vinculo(""));
    // An empty target fails. A bare e-mail address is opened as a mailto link, and an https
    // address keeps its scheme even with "@" in the query.
    EXPECT_TRUE(Abrir_Vinculo("ana@example.com"));
    EXPECT_TRUE(Abrir_Vinculo("https://example.com/a?b=c@d"));
    // A target that is not a program file is opened as a link.
    EXPECT_TRUE(Ejecutar_Programa_Unico("mailto:ana@example.com"));
    QDesktopServices::unsetUrlHandler("mailto");
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(registro.urls, QList<QUrl>({QUrl("mailto:ana@example.com"), QUrl("https://example.com/a?b=c@d"),
                                          QUrl("mailto:ana@example.com")}));
}

TEST(Vinculos, LosParametrosNoPasanPorUnaOrden)
{
    pruebas::CarpetaTemporal tmp;
    // The script writes each argument it receives on its own line into salida.txt.
    const QString guion = tmp.escribir("anotar.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > salida.txt\n");
    QFile::setPermissions(guion, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList parametros{"uno dos", "a; touch pirata", "$(touch pirata2)"};
    // Spaces, ";" and "$(...)" must arrive as three separate, unchanged arguments, and the marker
    // files must not appear, which shows no shell read the parameters.
    ASSERT_TRUE(Ejecutar_Programa_Unico(guion, parametros, tmp.ruta()));
    // Polls for up to 100 times 50 ms until all three lines have been written.
    for (int i = 0; i < 100 && tmp.leer("salida.txt").count('\n') < 3; ++i)
        QTest::qWait(50);
    EXPECT_EQ(tmp.leer("salida.txt"), "uno dos\na; touch pirata\n$(touch pirata2)\n");
    EXPECT_FALSE(QFile::exists(tmp.fichero("pirata")));
    EXPECT_FALSE(QFile::exists(tmp.fichero("pirata2")));
}

TEST(Vinculos, CerrarVentanaDelPrograma)
{
    QWidget calculadora;
    calculadora.setObjectName("TFormCalculadora");
    calculadora.setWindowTitle("Calculator");
    calculadora.show();
    // A window is looked up by object name and title: an empty name, a wrong name or a wrong title
    // finds nothing, while a matching title alone closes it.
    EXPECT_FALSE(Cerrar_Ventana_Programa(""));
    EXPECT_FALSE(Cerrar_Ventana_Programa("TFormOtra"));
    EXPECT_FALSE(Cerrar_Ventana_Programa("TFormCalculadora", "Otro titulo"));
    EXPECT_TRUE(calculadora.isVisible());
    EXPECT_TRUE(Cerrar_Ventana_Programa("", "Calculator"));
    QApplication::processEvents();
    EXPECT_FALSE(calculadora.isVisible());
}

#include "PruebasComunVentanas.moc"

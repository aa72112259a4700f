// The connection dialog on real widgets: what it shows, the address edit's keys, the connect
// button's state, the first-connection notice, and logging in to the test server.

#include "ServidorPrueba.h"

#include "data/ConexionPostgres.h"
#include "network/ConexionServidor.h"
#include "settings/Idioma.h"
#include "support/CapturaAvisos.h"
#include "support/IdiomaIngles.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace vandolin;

namespace pruebas {
namespace {

// Each case passes the five field texts to Conectar_Habilitado and gives whether the connect
// button should be enabled. Either a host or an address is needed. An address of only dots ("...")
// counts as no address, so case 3 is refused while case 1 is accepted. A host or password made
// only of blanks counts as empty, and so does an empty port.
TEST(ReglasConexionServidor, BotonConectarHabilitado)
{
    // `esperado` is the enabled state the case expects; the other five members are the field
    // texts, given as Latin-1.
    struct { const char *usuario, *password, *host, *direccion, *puerto; bool esperado; } casos[] = {
        {"ana", "x", "servidor", "...", "5432", true},
        {"ana", "x", "", "192.168.1.5", "5432", true},
        {"ana", "x", "", "...", "5432", false},   // neither host nor address
        {"ana", "x", "  ", "...", "5432", false},
        {"", "x", "servidor", "", "5432", false},
        {"ana", " ", "servidor", "", "5432", false},
        {"ana", "x", "servidor", "", "", false},
    };
    // On a failure the streamed message prints the five fields joined by '|', which shows which
    // case broke.
    for (const auto &c : casos)
        EXPECT_EQ(Conectar_Habilitado(QString::fromLatin1(c.usuario), QString::fromLatin1(c.password), QString::fromLatin1(c.host),
                                      QString::fromLatin1(c.direccion), QString::fromLatin1(c.puerto)),
                  c.esperado) << c.usuario << "|" << c.password << "|" << c.host << "|" << c.direccion << "|" << c.puerto;
}

TEST(ReglasConexionServidor, TeclasDeLaDireccion)
{
    for (int posicion : {0, 4, 8, 12})
        EXPECT_FALSE(Tecla_Direccion_Admitida(QLatin1Char('.'), posicion)) << posicion;
    for (int posicion : {1, 3, 9, 14})
        EXPECT_TRUE(Tecla_Direccion_Admitida(QLatin1Char('.'), posicion)) << posicion;
    EXPECT_TRUE(Tecla_Direccion_Admitida(QLatin1Char('7'), 0));
    EXPECT_FALSE(Tecla_Direccion_Admitida(QLatin1Char('a'), 1));
    EXPECT_FALSE(Tecla_Direccion_Admitida(QLatin1Char('-'), 1));
}

// Joins each captured notice as "title:text", separated by '|', so that a failed count can show
// what was actually shown.
std::string resumen(const Capturas &c)
{
    QStringList t;
    for (const Aviso &a : c.avisos)
        t << a.titulo + QLatin1Char(':') + a.texto;
    return t.join(QLatin1Char('|')).toStdString();
}

// A block with a host name and port 5432 but no password. Its connection type is left at its
// default, and callers change it as needed.
tBloqueConexion bloqueServidor()
{
    tBloqueConexion b;
    b.usuario = QStringLiteral("ana");
    b.nombreOrdenador = QStringLiteral("servidor");
    b.puerto = 5432;
    return b;
}

TEST(VentanaConexionServidor, PrimeraConexionMuestraServidorYAviso)
{
    Capturas capturas;
    tBloqueConexion b;
    b.usuario = QStringLiteral("admin");
    b.password = QStringLiteral("1234");
    // The address is given in the padded three-digits-per-group form.
    b.direccionIP = QStringLiteral("192.168.001.005");
    b.puerto = 5432;
    tOpcionesDialogoConexion o;
    o.primeraConexion = true;
    TFormConexionServidor f(b, o);
    f.show();
    // Showing the dialog puts up the first-connection notice; qWait lets pending events run for 20
    // ms before the checks.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::qWait(20);
    // With `primeraConexion` set, the server group is expected to be visible even though an
    // address is filled in.
    EXPECT_TRUE(f.GrpServidor->isVisible());
    EXPECT_EQ(f.EdtPassword->text(), QStringLiteral("1234"));
    EXPECT_EQ(f.EdtPassword->echoMode(), QLineEdit::Password);
    // The connection type was never set, so the default type is expected to check the
    // local-network radio button.
    EXPECT_TRUE(f.RbRedLocal->isChecked());
    // The text comes from the English language set up by the support header; '&' marks the
    // mnemonic letter.
    EXPECT_EQ(f.BtnConectar->text(), QStringLiteral("C&onnect"));
    ASSERT_EQ(capturas.avisos.size(), 1) << resumen(capturas);
    EXPECT_EQ(capturas.avisos[0].titulo, QStringLiteral("Warning"));
    // The notice lists the credentials of the block, with "\r\r" between lines.
    EXPECT_TRUE(capturas.avisos[0].texto.contains(QStringLiteral("Username:    admin\r\rPassword:    1234")));
    EXPECT_TRUE(capturas.avisos[0].texto.endsWith(QStringLiteral("\r\rIMPORTANT: enter the Name or IP Address of the computer "
                                                                 "where the Program Server has been installed.")));
    EXPECT_FALSE(f.result() == QDialog::Accepted); // a first connection never connects by itself
}

// An Internet connection hides the server group until the Configurar button is pressed. Since the
// block has no password, focus goes to the password edit and the button starts disabled. One typed
// character is then enough to enable it.
TEST(VentanaConexionServidor, ServidorOcultoConfigurarYBoton)
{
    Capturas capturas;
    tBloqueConexion b = bloqueServidor();
    b.tipoConexion = TipoConexionInternet;
    TFormConexionServidor f(b, {});
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_FALSE(f.GrpServidor->isVisible());
    EXPECT_TRUE(f.RbInternet->isChecked());
    EXPECT_TRUE(f.EdtPassword->hasFocus()); // a user without password: the password is asked
    EXPECT_FALSE(f.BtnConectar->isEnabled());
    QTest::keyClicks(f.EdtPassword, QStringLiteral("x"));
    EXPECT_TRUE(f.BtnConectar->isEnabled());
    QTest::mouseClick(f.BtnConfigurar, Qt::LeftButton);
    EXPECT_TRUE(f.GrpServidor->isVisible());
    f.EdtPuerto->clear();
    EXPECT_FALSE(f.BtnConectar->isEnabled());
    // The letter is refused, and so is the sixth digit: "12a3456" leaves "12345", so the port
    // takes at most five digits.
    QTest::keyClicks(f.EdtPuerto, QStringLiteral("12a3456"));
    EXPECT_EQ(f.EdtPuerto->text(), QStringLiteral("12345"));
    EXPECT_TRUE(capturas.avisos.isEmpty()) << resumen(capturas);
}

// An empty block has neither host nor address, so the group is shown without pressing Configurar.
TEST(VentanaConexionServidor, TecleoDeLaDireccion)
{
    Capturas capturas;
    tBloqueConexion b;
    TFormConexionServidor f(b, {});
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(f.GrpServidor->isVisible()); // neither host nor address
    f.EdtDireccionIP->setFocus();
    f.EdtDireccionIP->setCursorPosition(0);
    // Typing from position 0, the leading dot and the letters are refused. The accepted keys leave
    // the groups 10, 0, 0 and 7, which Rellenar_Direccion pads to three digits each.
    QTest::keyClicks(f.EdtDireccionIP, QStringLiteral(".x10.0.a0.7"));
    EXPECT_EQ(Rellenar_Direccion(f.EdtDireccionIP->text()), QStringLiteral("010.000.000.007"));
}

// --- against the test server ---

class VentanaConexionServidorReal : public PruebaServidor
{
protected:
    // The test server listens on the port read from VANDOLIN_PG_PORT; qEnvironmentVariableIntValue
    // gives 0 when that variable is unset or not a number.
    tBloqueConexion bloque(const QString &usuario, const QString &password)
    {
        tBloqueConexion b;
        b.usuario = usuario;
        b.password = password;
        b.direccionIP = QStringLiteral("127.0.0.1");
        b.puerto = qEnvironmentVariableIntValue("VANDOLIN_PG_PORT");
        return b;
    }
};

TEST_F(VentanaConexionServidorReal, ConectarConClaveMalaYBuena)
{
    const QString ana = Rol(QStringLiteral("vent"));
    Crear_Usuario(ana, SoloCrear);
    tBloqueConexion b = bloque(ana, QStringLiteral("mala"));
    Capturas capturas;
    TFormConexionServidor f(b, {});
    // Points the dialog at the fixture's test database before any attempt is made.
    f.Fijar_Base_Datos(m_base);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The result is read right after the click, so the login attempt has finished by the time the
    // click returns.
    QTest::mouseClick(f.BtnConectar, Qt::LeftButton);
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.Tomar_Sesion(), nullptr);
    ASSERT_EQ(capturas.avisos.size(), 1) << resumen(capturas);
    // After a failed login the focus goes back to the user edit, and exactly one notice was shown.
    EXPECT_TRUE(f.EdtUsuario->hasFocus());
    EXPECT_EQ(b.password, QStringLiteral("mala")); // the block changes only on success
    f.EdtPassword->setText(QStringLiteral("clave1"));
    QTest::mouseClick(f.BtnConectar, Qt::LeftButton);
    // A good password accepts the dialog. Tomar_Sesion then gives a session logged in as the new
    // role.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    auto sesion = f.Tomar_Sesion();
    ASSERT_NE(sesion, nullptr);
    EXPECT_EQ(sesion->ejecutar(QStringLiteral("SELECT current_user")).Escalar().toString(), ana);
    EXPECT_EQ(b.password, QStringLiteral("clave1"));
    // On success the block receives the password used and the address in its padded form.
    EXPECT_EQ(b.direccionIP, QStringLiteral("127.000.000.001"));
}

// With `autoConectar` set, the dialog logs in by itself once shown and closes as accepted, without
// a click.
TEST_F(VentanaConexionServidorReal, AutoConectarCierraElDialogo)
{
    const QString ana = Rol(QStringLiteral("auto"));
    Crear_Usuario(ana, SoloCrear);
    tBloqueConexion b = bloque(ana, QStringLiteral("clave1"));
    tOpcionesDialogoConexion o;
    o.autoConectar = true;
    Capturas capturas;
    TFormConexionServidor f(b, o);
    f.Fijar_Base_Datos(m_base);
    // The spy is created before show() so that an acceptance during showing is not missed; the
    // wait below allows up to 5 s.
    QSignalSpy aceptado(&f, &QDialog::accepted);
    f.show();
    EXPECT_TRUE(aceptado.wait(5000));
    EXPECT_NE(f.Tomar_Sesion(), nullptr);
    EXPECT_TRUE(capturas.avisos.isEmpty()) << resumen(capturas);
}

} // namespace
} // namespace pruebas

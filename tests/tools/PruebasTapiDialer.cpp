// The phone dialer: what reaches the carrier of call requests, the two failures and their
// messages, and the desktop carrier's "tel:" address handed to the desktop.

#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "tools/TapiDialer.h"
#include "tools/TapiDialerEscritorio.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// A carrier that records the requests and answers as told.
class PortadorPrueba : public tPortadorLlamadas
{
public:
    // Counts every availability query, so a test can tell whether the dialer asked again after a
    // failure.
    bool Disponible() override
    {
        ++consultas;
        return disponible;
    }
    // Records the request before answering, so even a refused call leaves behind what was sent.
    bool Pedir_Llamada(const tPeticionLlamada &peticion) override
    {
        peticiones.push_back(peticion);
        return acepta;
    }
    // Each case sets disponible and acepta before dialing; with both left true, every call
    // succeeds.
    bool disponible = true;
    bool acepta = true;
    int consultas = 0;
    std::vector<tPeticionLlamada> peticiones;
};

struct Aviso
{
    QString titulo;
    QString texto;
    TipoAviso tipo;
};

// Catches the messages and installs the test carrier for one case.
class PruebasTapiDialer : public ::testing::Test
{
protected:
    // Every message goes into avisos, and the fixture's own portador becomes the installed carrier
    // for the case.
    void SetUp() override
    {
        ManejadorAvisos m;
        m.avisar = [this](const QString &titulo, const QString &texto, TipoAviso tipo) {
            avisos.push_back({titulo, texto, tipo});
        };
        Instalar_Manejador_Avisos(m);
        Instalar_Portador_Llamadas(&portador);
    }
    void TearDown() override
    {
        // Both are removed because portador and avisos die with the fixture, and a later case must
        // not reach them.
        Instalar_Portador_Llamadas(nullptr);
        Instalar_Manejador_Avisos({});
    }
    // Requires exactly one message, and it must be an error titled "Phone Dialer" with the given
    // text.
    void esperarError(const char *texto)
    {
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].titulo, QStringLiteral("Phone Dialer"));
        EXPECT_EQ(avisos[0].texto, QString::fromLatin1(texto));
        EXPECT_EQ(avisos[0].tipo, TipoAviso::Error);
    }

    PortadorPrueba portador;
    std::vector<Aviso> avisos;
};

// An empty number makes both overloads return false before the carrier is asked: consultas stays 0
// and no message is shown.
TEST_F(PruebasTapiDialer, UnNumeroVacioNoHaceNada)
{
    TTapiDialer marcador;
    EXPECT_FALSE(Llamar_Telefono(marcador, QString(), QStringLiteral("Ana")));
    EXPECT_FALSE(Llamar_Telefono(QString(), QStringLiteral("Ana")));
    EXPECT_EQ(portador.consultas, 0);
    EXPECT_TRUE(portador.peticiones.empty());
    EXPECT_TRUE(avisos.empty());
}

TEST_F(PruebasTapiDialer, ElPortadorRecibeElNombreRecortadoYElNumeroTalCual)
{
    // Spaces, parentheses and hyphens in the number must reach the carrier unchanged. Only the
    // name is trimmed, including its tab.
    const QString numero = QStringLiteral(" +34 (91) 555-12 34 ");
    TTapiDialer marcador;
    EXPECT_TRUE(Llamar_Telefono(marcador, numero, QStringLiteral("  Ana López \t")));
    ASSERT_EQ(portador.peticiones.size(), 1u);
    const tPeticionLlamada &p = portador.peticiones[0];
    EXPECT_EQ(p.numero, numero);
    EXPECT_EQ(p.destinatario, QStringLiteral("Ana López"));
    // The request names the program as its application and carries an empty comment.
    EXPECT_EQ(p.aplicacion, Titulo_Programa());
    EXPECT_TRUE(p.comentario.isEmpty());
    EXPECT_EQ(marcador.PhoneNumber(), numero);
    EXPECT_EQ(marcador.PartyToCall(), QStringLiteral("Ana López"));
    EXPECT_TRUE(avisos.empty());

    // The free helper goes through the installed carrier too.
    EXPECT_TRUE(Llamar_Telefono(QStringLiteral("600"), QStringLiteral("Vet ")));
    // The free helper uses the installed carrier, and it trims the name too: "Vet " arrives as
    // "Vet".
    ASSERT_EQ(portador.peticiones.size(), 2u);
    EXPECT_EQ(portador.peticiones[1].destinatario, QStringLiteral("Vet"));
}

TEST_F(PruebasTapiDialer, UnaPeticionRechazadaSeAvisa)
{
    // The carrier is available but refuses the request, so the call returns false and shows the
    // failure message.
    portador.acepta = false;
    EXPECT_FALSE(Llamar_Telefono(QStringLiteral("600 111 222"), QStringLiteral("Ana")));
    esperarError("The phone call has not been successful");
}

TEST_F(PruebasTapiDialer, SinServicioSeAvisaYLaSiguienteLlamadaLoBuscaDeNuevo)
{
    // Availability is asked on every call, not kept. The same marcador succeeds once the service
    // returns, and consultas reaches 2.
    portador.disponible = false;
    TTapiDialer marcador;
    EXPECT_FALSE(Llamar_Telefono(marcador, QStringLiteral("600"), QStringLiteral("Ana")));
    esperarError("Error loading TAPI32.DLL library");
    EXPECT_TRUE(portador.peticiones.empty());

    portador.disponible = true;
    avisos.clear();
    EXPECT_TRUE(Llamar_Telefono(marcador, QStringLiteral("600"), QStringLiteral("Ana")));
    EXPECT_EQ(portador.consultas, 2);
    EXPECT_EQ(portador.peticiones.size(), 1u);
    EXPECT_TRUE(avisos.empty());

    // Having no carrier at all gives the same error as an unavailable one.
    Instalar_Portador_Llamadas(nullptr); // nothing carries calls at all
    EXPECT_FALSE(Llamar_Telefono(marcador, QStringLiteral("600"), QStringLiteral("Ana")));
    esperarError("Error loading TAPI32.DLL library");
}

TEST_F(PruebasTapiDialer, UnMarcadorConSuPropioPortador)
{
    PortadorPrueba propio;
    // A marcador built with its own carrier sends through it, and the installed portador receives
    // nothing.
    TTapiDialer marcador(nullptr, &propio);
    marcador.setPhoneNumber(QStringLiteral("700"));
    EXPECT_TRUE(marcador.Marcar());
    EXPECT_EQ(propio.peticiones.size(), 1u);
    EXPECT_TRUE(portador.peticiones.empty());
}

// ---- the desktop carrier ----------------------------------------------------------------------

TEST(PruebasDireccionTelefono, ElNumeroSoloPuedeSerLaRutaDeUnaDireccionTel)
{
    // The whole text becomes the path of a tel address. Spaces stay literal in path() and are
    // percent-encoded only in the fully encoded form.
    const QUrl normal = Direccion_Telefono(QStringLiteral("+34 912 345 678"));
    EXPECT_EQ(normal.scheme(), QStringLiteral("tel"));
    EXPECT_EQ(normal.path(), QStringLiteral("+34 912 345 678"));
    EXPECT_EQ(normal.toString(QUrl::FullyEncoded), QStringLiteral("tel:+34%20912%20345%20678"));

    // Texts that would make another kind of address, or add parts to it, stay in the path.
    for (const char *texto : {"javascript:alert(1)", "600?body=x#frag", "file:///etc/passwd", "600;ext=12"}) {
        // Each text tries to open another scheme, a query, a fragment, a host or parameters. Each
        // must come out as a tel address with that text as its path.
        const QUrl d = Direccion_Telefono(QString::fromLatin1(texto));
        EXPECT_TRUE(d.isValid()) << texto;
        EXPECT_EQ(d.scheme(), QStringLiteral("tel")) << texto;
        EXPECT_EQ(d.path(), QString::fromLatin1(texto)) << texto;
        EXPECT_FALSE(d.hasQuery()) << texto;
        EXPECT_FALSE(d.hasFragment()) << texto;
        EXPECT_TRUE(d.host().isEmpty()) << texto;
    }
    // A blank number gives an invalid address.
    EXPECT_FALSE(Direccion_Telefono(QStringLiteral("   ")).isValid());
}

// Stands in for the desktop's handler of "tel:" addresses.
class ManejadorTel : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> abiertas;
public slots:
    // Records each address that QDesktopServices hands to this handler.
    void abrir(const QUrl &url) { abiertas << url; }
};

TEST_F(PruebasTapiDialer, ElEscritorioRecibeLaDireccionTel)
{
    ManejadorTel manejador;
    // The handler is removed right after the call and before any ASSERT can return early, so it
    // never outlives the case.
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &manejador, "abrir");
    // After this registration the call is expected to reach the desktop handler instead of the
    // fixture's portador.
    Registrar_Marcador_Telefono();
    EXPECT_TRUE(Llamar_Telefono(QStringLiteral("600 11 22"), QStringLiteral("Ana")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
    ASSERT_EQ(manejador.abiertas.size(), 1);
    EXPECT_EQ(manejador.abiertas[0].scheme(), QStringLiteral("tel"));
    EXPECT_EQ(manejador.abiertas[0].path(), QStringLiteral("600 11 22"));
    EXPECT_TRUE(avisos.empty());
}

} // namespace

#include "PruebasTapiDialer.moc"

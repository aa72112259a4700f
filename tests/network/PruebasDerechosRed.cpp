// Rights set, version comparison, poll period and the checks of the administration input:
// the rules that need no server.

#include "network/ConexionServidorCore.h"
#include "shell/PrincipalCore.h"

#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// One rights case: a name for the failure message, the six user flags, and the elements the set
// must contain.
struct CasoDerechos
{
    const char *nombre;
    tFlagsUsuarioRed flags;
    QList<int> elementos;
};

// Every element from -1 to 9 is checked, so values outside the set must also be absent. In these
// cases flags 1 to 5 give elements 0 to 4, and the sixth flag gives 7. For example, "auxiliares e
// imprimir" sets flags 2 and 6 and expects {1, 7}.
TEST(DerechosRed, ElementosSegunFlags)
{
    const CasoDerechos casos[] = {
        {"ninguno", {}, {}},
        {"solo crear", {false, false, true, false, false, false}, {2}},
        // An administrator holds 0 to 4 and 7 whatever the other flags say; never 5 or 6.
        {"administrador", {true, false, false, false, false, false}, {0, 1, 2, 3, 4, 7}},
        {"administrador con todo", {true, true, true, true, true, true}, {0, 1, 2, 3, 4, 7}},
        {"auxiliares e imprimir", {false, true, false, false, false, true}, {1, 7}},
        {"modificar y eliminar", {false, false, false, true, true, false}, {3, 4}},
    };
    for (const CasoDerechos &c : casos) {
        const tConjuntoDerechos d = tConjuntoDerechos::De_Flags(c.flags);
        for (int e = -1; e <= 9; ++e)
            EXPECT_EQ(d.Contiene(e), c.elementos.contains(e)) << c.nombre << " element " << e;
    }
}

// The set turned into the main window's rights: an administrator gets every right listed here
// except exportar, and a create-only user gets only crear.
TEST(DerechosRed, ComoDerechosDeLaVentanaPrincipal)
{
    const tDerechos d = tConjuntoDerechos::De_Flags({true, false, false, false, false, false}).Como_Derechos();
    EXPECT_TRUE(d.administrador && d.tablasAuxiliares && d.crear && d.modificar && d.eliminar && d.imprimir);
    EXPECT_FALSE(d.exportar);
    const tDerechos solo = tConjuntoDerechos::De_Flags({false, false, true, false, false, false}).Como_Derechos();
    EXPECT_TRUE(solo.crear);
    EXPECT_FALSE(solo.administrador || solo.tablasAuxiliares || solo.modificar || solo.eliminar || solo.imprimir);
}

// Comparar_Versiones returns -1, 0 or 1. A missing part counts as zero ("2" equals "2.0"), and
// letters after the number still order the versions ("2.1a" before "2.1b").
TEST(VersionesRed, ComparacionPorPartes)
{
    struct { const char *a, *b; int esperado; } casos[] = {
        {"2.10", "2.10", 0}, {"1.09", "1.10", -1}, {"1.10", "1.09", 1},
        // Numbers compare as numbers: 2.10 is a later version than 2.9.
        {"2.10", "2.9", 1}, {"2.9", "2.10", -1}, {"2", "2.0", 0}, {"2.1a", "2.1b", -1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Comparar_Versiones(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.esperado) << c.a << " vs " << c.b;
}

// Arguments are the program version, the minimum the server asks for, and the server's
// administration version. A program below the minimum gives ProgramaAntiguo, even when the
// administration version is also old. In these cases an administration version of 1.09, or an
// empty one, gives ServidorSinActualizar, while 1.10 gives Correcta.
TEST(VersionesRed, ResultadoDeLaComprobacion)
{
    struct { const char *programa, *minimo, *admin; tResultadoVersion esperado; } casos[] = {
        {"2.10", "2.10", "1.10", tResultadoVersion::Correcta},
        {"2.10", "2.11", "1.10", tResultadoVersion::ProgramaAntiguo},
        {"2.10", "2.00", "1.09", tResultadoVersion::ServidorSinActualizar},
        // The program version is checked first.
        {"2.10", "3.00", "1.00", tResultadoVersion::ProgramaAntiguo},
        {"2.10", "", "", tResultadoVersion::ServidorSinActualizar},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Resultado_Version(QString::fromLatin1(c.programa), QString::fromLatin1(c.minimo), QString::fromLatin1(c.admin)),
                  c.esperado) << c.programa << " " << c.minimo << " " << c.admin;
}

// The setting is in seconds and is returned in milliseconds, with a floor of one second: 0 and -7
// both give 1000. A null value or text that is not a number gives 30000.
TEST(RefrescoRed, IntervaloDeSondeo)
{
    EXPECT_EQ(Intervalo_Refresco_Ms(QVariant(10)), 10000);
    EXPECT_EQ(Intervalo_Refresco_Ms(QVariant(1)), 1000);
    EXPECT_EQ(Intervalo_Refresco_Ms(QVariant(0)), 1000);
    EXPECT_EQ(Intervalo_Refresco_Ms(QVariant(-7)), 1000);
    EXPECT_EQ(Intervalo_Refresco_Ms(QVariant()), 30000);
    EXPECT_EQ(Intervalo_Refresco_Ms(QVariant(QStringLiteral("abc"))), 30000);
    // Ranura_De_Funcion maps a function number to its stamp slot: 1 goes to slot 1, both 2 and 3
    // go to slot 2, and 11 gives 0.
    EXPECT_EQ(Ranura_De_Funcion(1), 1);
    EXPECT_EQ(Ranura_De_Funcion(2), 2);
    EXPECT_EQ(Ranura_De_Funcion(3), 2);
    EXPECT_EQ(Ranura_De_Funcion(11), 0);
}

// Comprobar_Usuario_Red returns an error text, and an empty one when the user is valid; each bad
// case is matched by a fragment of its message.
TEST(AdminServidor, DatosDeUsuarioNoValidos)
{
    struct { const char *usuario, *direccion, *contiene; } casos[] = {
        {"", "", "cannot be empty"},
        {" ana", "", "blanks"},
        {"nombredemasiadolargo", "", "longer than 15"},
        {"pg_monitor", "", "pg_"},
        {"ana", "300.1.1.1", "not a network address"},
        {"ana", "192.168.1", "not a network address"},
    };
    for (const auto &c : casos) {
        tUsuarioRed u;
        u.usuario = QString::fromUtf8(c.usuario);
        u.direccionIP = QString::fromLatin1(c.direccion);
        EXPECT_TRUE(Comprobar_Usuario_Red(u).contains(QString::fromLatin1(c.contiene))) << c.usuario << " " << c.direccion;
    }
    // Quotes in a user name are accepted, and a padded address passes the address check.
    tUsuarioRed bueno;
    bueno.usuario = QStringLiteral("o'Brien \"x\"");
    bueno.direccionIP = QStringLiteral("192.168.001.020");
    EXPECT_EQ(Comprobar_Usuario_Red(bueno), QString());
    // An empty key and one of 16 characters are refused, while a key with a quote and a semicolon
    // is accepted.
    EXPECT_FALSE(Comprobar_Clave_Red(QString()).isEmpty());
    EXPECT_FALSE(Comprobar_Clave_Red(QStringLiteral("1234567890123456")).isEmpty());
    EXPECT_EQ(Comprobar_Clave_Red(QStringLiteral("x'; DROP")), QString());
    EXPECT_FALSE(Comprobar_Version_Red(QStringLiteral("10.10")).isEmpty());
    // Identificador_Sql wraps the name in double quotes and doubles each inner one: a"b becomes
    // "a""b".
    EXPECT_EQ(Identificador_Sql(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

} // namespace

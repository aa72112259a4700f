// The LZW codec: exact code streams for small inputs, byte-for-byte agreement with an encoder
// and a decoder written here from the layout, round trips of the sizes the container uses, the
// widening and the dictionary reset, and damaged code.

#include "LectorContenedor.h"
#include "security/Lzw.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace vandolin;
using pruebas::EmpaquetarCodigos;
using pruebas::EscribirLzw;
using pruebas::LeerLzw;

namespace {

// Draws n bytes from a generator seeded with semilla, so each case gets the same pseudo-random
// input on every run; bounded(256) keeps each value in 0..255.
QByteArray aleatorios(int n, quint32 semilla)
{
    QRandomGenerator g(semilla);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Text-like data: words from a small vocabulary, so that strings repeat at many lengths.
QByteArray texto(int n)
{
    static const char *palabras[] = {"perro ", "gato ", "vacuna ", "Rex ", "2024-05-01 ", "visita\r\n",
                                     "veterinario ", "peso 12,5 kg ", "desparasitar ", "Luna "};
    // The fixed seed 5 makes every call with the same n return the same text.
    QRandomGenerator g(5);
    QByteArray b;
    while (b.size() < n)
        b += palabras[g.bounded(10)];
    // The loop can overshoot by part of a word, so left(n) trims the result to exactly n bytes.
    return b.left(n);
}

// Pairs each code with a width of 9 bits, the width every code in the small cases is written with.
std::vector<std::pair<int, int>> de9Bits(std::initializer_list<int> codigos)
{
    std::vector<std::pair<int, int>> r;
    for (int c : codigos)
        r.push_back({c, 9});
    return r;
}

// The output starts non-empty so the tests show whether Descomprimir_Lzw replaces it: damaged
// cases expect an empty result and good ones expect exactly the data, so the old contents never
// survive either way.
QByteArray descomprimir(const QByteArray &codigo, qsizetype max, bool *ok = nullptr)
{
    QByteArray salida("left over");
    const bool r = Descomprimir_Lzw(codigo, salida, max);
    if (ok)
        *ok = r;
    return salida;
}

} // namespace

// Every expected stream opens with escape 256 and command 2 and ends with 256, 3 and two zero
// codes; the "no end command" case shows that 256 then 3 is what closes the stream.
TEST(Lzw, EscribeLosCodigosExactosDeEntradasPequenas)
{
    struct Caso { const char *nombre; QByteArray entrada; std::vector<std::pair<int, int>> codigos; };
    const Caso casos[] = {
        {"empty", QByteArray(), de9Bits({256, 2, 256, 3, 0, 0})},
        {"one byte", QByteArray("A"), de9Bits({256, 2, 65, 256, 3, 0, 0})},
        // AB AB ABA: 257 = AB, 258 = BA, 259 = ABA.
        {"ABABABA", QByteArray("ABABABA"), de9Bits({256, 2, 65, 66, 257, 259, 256, 3, 0, 0})},
        // The code of a string the reader has not yet seen (257 = AA used at once).
        {"AAAA", QByteArray("AAAA"), de9Bits({256, 2, 65, 257, 65, 256, 3, 0, 0})},
        {"byte 255", QByteArray(1, char(0xFF)), de9Bits({256, 2, 255, 256, 3, 0, 0})},
    };
    for (const Caso &c : casos) {
        const QByteArray esperado = EmpaquetarCodigos(c.codigos);
        // Comparing hex strings makes a failing case print readable code bytes.
        EXPECT_EQ(Comprimir_Lzw(c.entrada).toHex(), esperado.toHex()) << c.nombre;
        bool ok = false;
        // Decoding the hand-built stream checks the reader on its own, not only against what this
        // encoder writes.
        EXPECT_EQ(descomprimir(esperado, 100, &ok), c.entrada) << c.nombre;
        EXPECT_TRUE(ok) << c.nombre;
    }
}

// Codes 257 to 511 give 255 new entries; each data code after the first adds one, so the 255th
// data code takes 511 and the widening command must follow it.
TEST(Lzw, EnsanchaJustoAlGastarElUltimoCodigoDeNueveBits)
{
    // 256 distinct pairs fill the codes up to 511: the 255th new entry asks for 10 bits.
    QByteArray pares;
    for (int i = 0; i < 256; ++i)
        pares += char(i), pares += char((i * 7 + 3) & 0xFF);
    const pruebas::LzwLeido leido = LeerLzw(Comprimir_Lzw(pares));
    ASSERT_TRUE(leido.ok);
    EXPECT_EQ(leido.datos, pares);
    EXPECT_EQ(leido.ensanchamientos, 1);
    // Escape and command sit right after the code whose entry took the last 9-bit code.
    const auto escape = std::find(leido.codigos.begin() + 2, leido.codigos.end(), 256);
    ASSERT_NE(escape, leido.codigos.end());
    EXPECT_EQ(*(escape + 1), 1);
    // 2 + 255 counts the two opening codes plus the 255 data codes that filled the 9-bit range.
    EXPECT_EQ(escape - leido.codigos.begin(), 2 + 255);
}

TEST(Lzw, IdaYVueltaCoincidiendoConElCodificadorYElLectorDescritos)
{
    struct Caso { const char *nombre; QByteArray datos; bool conVaciado; };
    const Caso casos[] = {
        {"empty", QByteArray(), false},
        {"one byte", QByteArray("x"), false},
        {"random 256000", aleatorios(256000, 1), true},
        {"random 256001", aleatorios(256001, 2), true},
        {"zeros 256000", QByteArray(256000, '\0'), false},
        {"abc repeated", QByteArray("abc").repeated(100000), false},
        {"text 256000", texto(256000), true},
    };
    for (const Caso &c : casos) {
        const QByteArray codigo = Comprimir_Lzw(c.datos);
        // The codec must match the layout-based encoder byte for byte, not just round-trip.
        EXPECT_EQ(codigo, EscribirLzw(c.datos)) << c.nombre;
        EXPECT_LE(codigo.size(), Tamano_Maximo_Lzw(c.datos.size())) << c.nombre;
        const pruebas::LzwLeido leido = LeerLzw(codigo);
        ASSERT_TRUE(leido.ok) << c.nombre;
        EXPECT_EQ(leido.datos, c.datos) << c.nombre;
        // Only the random and text cases are flagged: they are expected to fill the dictionary up
        // to 12 bits and force resets, which zeros and "abc" repeated are not required to do.
        if (c.conVaciado) {
            EXPECT_GT(leido.vaciados, 1) << c.nombre; // resets beyond the opening one
            EXPECT_EQ(leido.anchoMaximo, 12) << c.nombre;
        }
        bool ok = false;
        // The limit equals the exact size here, so a limit equal to the output length must be
        // accepted.
        EXPECT_EQ(descomprimir(codigo, c.datos.size(), &ok), c.datos) << c.nombre;
        EXPECT_TRUE(ok) << c.nombre;
    }
}

TEST(Lzw, LosDatosRepetitivosSeReducenYLosAleatoriosCabenEnElAreaDeSalida)
{
    // 256000 identical bytes must shrink below 1200 bytes, while random data must still fit in
    // 512000, twice the input.
    EXPECT_LT(Comprimir_Lzw(QByteArray(256000, 'z')).size(), 1200);
    EXPECT_LT(Comprimir_Lzw(texto(256000)).size(), 256000 / 2);
    const QByteArray codigo = Comprimir_Lzw(aleatorios(256000, 3));
    EXPECT_LE(codigo.size(), 512000);
    EXPECT_LE(Tamano_Maximo_Lzw(256000), 512000);
}

TEST(Lzw, ElCodigoDanadoSeRechazaSinDejarSalida)
{
    const QByteArray bueno = Comprimir_Lzw(QByteArray("ABABABA"));
    struct Caso { const char *nombre; QByteArray codigo; qsizetype max; };
    const Caso casos[] = {
        {"nothing", QByteArray(), 100},
        {"no end command", EmpaquetarCodigos(de9Bits({256, 2, 65, 66, 0})), 100},
        {"cut inside the last code", bueno.left(bueno.size() - 2), 100},
        {"unknown command", EmpaquetarCodigos(de9Bits({256, 2, 65, 256, 7, 256, 3, 0, 0})), 100},
        {"code not yet known", EmpaquetarCodigos(de9Bits({256, 2, 65, 300, 256, 3, 0, 0})), 100},
        {"next code with no previous", EmpaquetarCodigos(de9Bits({256, 2, 257, 256, 3, 0, 0})), 100},
        {"widened past 12 bits",
         EmpaquetarCodigos({{256, 9}, {1, 9}, {256, 10}, {1, 10}, {256, 11}, {1, 11}, {256, 12}, {1, 12},
                            {256, 12}, {3, 12}, {0, 12}, {0, 12}}),
         100},
        {"more than allowed", bueno, 6},
    };
    for (const Caso &c : casos) {
        // ok starts true so the test shows the call set it to false.
        bool ok = true;
        EXPECT_TRUE(descomprimir(c.codigo, c.max, &ok).isEmpty()) << c.nombre;
        EXPECT_FALSE(ok) << c.nombre;
    }
    bool ok = false;
    // The same stream with a limit of exactly 7 succeeds, so the limit is inclusive.
    EXPECT_EQ(descomprimir(bueno, 7, &ok), QByteArray("ABABABA"));
    EXPECT_TRUE(ok);
}

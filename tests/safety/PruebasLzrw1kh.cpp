// The LZRW1-KH block decoder of old archives, fed blocks written by hand from its description.

#include "safety/Lzrw1kh.h"

#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// Builds a QByteArray with an explicit length so that embedded zero bytes stay in the block; a
// plain string literal would stop at its first zero.
QByteArray b(const char *bytes, int n) { return QByteArray(bytes, n); }

// One decoder case: a description used in failure messages, the raw block, whether decoding must
// succeed, and the exact output expected.
struct CasoBloque
{
    const char *descripcion;
    QByteArray bloque;
    bool ok;
    // Empty in every failing case, so those cases also require the decoder to leave the output
    // empty when it reports failure.
    QByteArray esperado;
};

// Lets gtest name each parameter by its description instead of dumping the block's bytes.
void PrintTo(const CasoBloque &c, std::ostream *os) { *os << c.descripcion; }

class Lzrw1kh : public ::testing::TestWithParam<CasoBloque>
{
};

TEST_P(Lzrw1kh, Descomprime)
{
    const CasoBloque &c = GetParam();
    // Starts non-empty so that every case, failing ones included, proves the decoder replaces the
    // output rather than appending to it.
    QByteArray salida("leftover");
    EXPECT_EQ(Descomprimir_Lzrw1kh(c.bloque.constData(), int(c.bloque.size()), salida), c.ok) << c.descripcion;
    EXPECT_EQ(salida, c.esperado) << c.descripcion;
}

// Sixteen literals under one control word, then a second control word whose first bit asks
// for a copy of 3 from 1 back.
QByteArray dosPalabrasDeControl()
{
    // The expected "ABCDEFGHIJKLMNOPPPP" shows that a copy in the second control word reaches back
    // into bytes written under the first one.
    return b("\x00\x00\x00", 3) + "ABCDEFGHIJKLMNOP" + b("\x80\x00", 2) + b("\x00\x10", 2);
}

// A leading 0x80 stores the rest unchanged, up to 16384 bytes. "overlapping copy" turns "ab" into
// "abababab", so a copy may read bytes it has just written. The failing cases cover a copy
// reaching before the start, items or control words cut short, and output or a stored block
// passing 16384 bytes.
INSTANTIATE_TEST_SUITE_P(
    Bloques, Lzrw1kh,
    ::testing::Values(
        CasoBloque{"empty block", QByteArray(), true, QByteArray()},
        CasoBloque{"copy flag", "\x80" "datos", true, "datos"},
        CasoBloque{"copy flag, full area", "\x80" + QByteArray(16384, 'z'), true, QByteArray(16384, 'z')},
        CasoBloque{"literals only", b("\x00\x00\x00", 3) + "abc", true, "abc"},
        CasoBloque{"overlapping copy", b("\x00\x20\x00", 3) + "ab" + b("\x00\x23", 2), true, "abababab"},
        CasoBloque{"run of one byte", b("\x00\x80\x00\x00\x01\x02x", 7), true, QByteArray(274, 'x')},
        CasoBloque{"shortest run", b("\x00\x80\x00\x00\x00\x00-", 7), true, QByteArray(16, '-')},
        CasoBloque{"longest copy", b("\x00\x20\x00", 3) + "ab" + b("\x00\x2F", 2), true, QByteArray("ab").repeated(10)},
        CasoBloque{"second control word", dosPalabrasDeControl(), true, "ABCDEFGHIJKLMNOPPPP"},
        CasoBloque{"copy before the start", b("\x00\x80\x00\x00\x53", 5), false, QByteArray()},
        CasoBloque{"cut copy item", b("\x00\x80\x00\x01", 4), false, QByteArray()},
        CasoBloque{"cut run item", b("\x00\x80\x00\x00\x01\x02", 6), false, QByteArray()},
        CasoBloque{"cut control word", b("\x00\x00\x00", 3) + "ABCDEFGHIJKLMNOP" + b("\x80", 1), false, QByteArray()},
        CasoBloque{"flag and half a control word", b("\x00\x00", 2), false, QByteArray()},
        CasoBloque{"output beyond its area", b("\x00\xF0\x00", 3) + b("\x00\x0F\xFFy", 4).repeated(4), false, QByteArray()},
        CasoBloque{"block beyond its area", "\x80" + QByteArray(16385, 'z'), false, QByteArray()}));

// Pairs with "output beyond its area": the same shape, but the runs end exactly at 16384, so that
// size is accepted as the inclusive limit.
TEST(Lzrw1khArea, LlenaExactamenteElArea)
{
    // Four runs of 4096 bytes fill the 16384-byte area to the last byte.
    const QByteArray bloque = b("\x00\xF0\x00", 3) + b("\x00\x0F\xF0w", 4).repeated(4);
    QByteArray salida;
    ASSERT_TRUE(Descomprimir_Lzrw1kh(bloque.constData(), int(bloque.size()), salida));
    EXPECT_EQ(salida, QByteArray(16384, 'w'));
}

} // namespace

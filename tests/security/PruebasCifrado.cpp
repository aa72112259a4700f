// The program's cipher: Twofish-128 known answers, CFB-8 checked against a feedback loop written
// here from the cipher's definition, the key-size rule and the two built-in keys.

#include "security/CryptoTwofish.h"
#include "security/Seguridad.h"
#include "settings/Secretos.h"
#include "shell/Interaccion.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <nettle/twofish.h>

#include <vector>

using namespace vandolin;

namespace {

// --- The cipher as defined: the block cipher straight from nettle and
// --- the feedback loop by hand ----------------------------------------------------------------

QByteArray bloqueTwofish(const QByteArray &clave, const QByteArray &bloque)
{
    // Follows the same key rule as the program's cipher: the key is cut or zero-padded to 16
    // bytes. The key schedule is set up again on every call.
    QByteArray clave16 = clave.leftJustified(16, '\0', true);
    twofish_ctx ctx;
    twofish128_set_key(&ctx, reinterpret_cast<const uint8_t *>(clave16.constData()));
    QByteArray salida(16, '\0');
    twofish_encrypt(&ctx, 16, reinterpret_cast<uint8_t *>(salida.data()),
                       reinterpret_cast<const uint8_t *>(bloque.constData()));
    return salida;
}

QByteArray cfb8Manual(const QByteArray &clave, const QByteArray &datos, bool cifrar)
{
    // The register is seeded with the encryption of sixteen 0xFF bytes. Each step keeps the first
    // byte of the register's encryption and shifts in the ciphertext byte.
    QByteArray registro = bloqueTwofish(clave, QByteArray(16, char(0xFF)));
    QByteArray salida;
    for (char entrada : datos) {
        const char resultado = char(entrada ^ bloqueTwofish(clave, registro)[0]);
        salida.append(resultado);
        registro = registro.mid(1) + (cifrar ? resultado : entrada);
    }
    return salida;
}

QByteArray aleatorios(int n, quint32 semilla)
{
    // A fixed seed makes each test's data the same on every run.
    QRandomGenerator g(semilla);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Records every notice shown while alive.
struct AvisosCapturados
{
    struct Aviso { QString titulo, texto; TipoAviso tipo; };
    std::vector<Aviso> avisos;
    // The handler captures this, so the object must stay at its address while the handler is
    // installed.
    AvisosCapturados()
    {
        ManejadorAvisos m;
        m.avisar = [this](const QString &t, const QString &x, TipoAviso k) { avisos.push_back({t, x, k}); };
        Instalar_Manejador_Avisos(m);
    }
    // Installs a default-constructed handler when the capture ends, so later tests do not write
    // into a destroyed vector.
    ~AvisosCapturados() { Instalar_Manejador_Avisos({}); }
};

} // namespace

// --- Block cipher ------------------------------------------------------------------------------

TEST(Twofish, DaLasRespuestasConocidasDeSusAutores)
{
    struct Caso { const char *clave, *claro, *cifrado; };
    // The cases are chained: each plain block is the previous case's ciphertext, and the third key
    // is the first case's ciphertext. The results are compared as upper-case hex.
    const Caso casos[] = {
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
        {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A",
         "D491DB16E7B1C39E86CB086B789F5419"},
        {"9F589F5CF6122C32B6BFEC2F2AE8C35A", "D491DB16E7B1C39E86CB086B789F5419",
         "019F9809DE1711858FAAC3A3BA20FBC3"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(Twofish128_Cifrar_Bloque(QByteArray::fromHex(c.clave), QByteArray::fromHex(c.claro))
                      .toHex().toUpper(),
                  QByteArray(c.cifrado))
            << c.clave << " / " << c.claro;
    }
}

TEST(Twofish, UnaClaveCortaSeRellenaConCeros)
{
    const QByteArray bloque = aleatorios(16, 7);
    // A two-byte key must act as the same two bytes followed by fourteen zeros.
    EXPECT_EQ(Twofish128_Cifrar_Bloque("ab", bloque),
              Twofish128_Cifrar_Bloque(QByteArray("ab") + QByteArray(14, '\0'), bloque));
    EXPECT_NE(Twofish128_Cifrar_Bloque("ab", bloque), Twofish128_Cifrar_Bloque("ac", bloque));
    // A key over 16 bytes, or a block shorter than 16, gives an empty result rather than a
    // truncated one.
    EXPECT_TRUE(Twofish128_Cifrar_Bloque(QByteArray(17, 'x'), bloque).isEmpty());
    EXPECT_TRUE(Twofish128_Cifrar_Bloque("ab", bloque.left(15)).isEmpty());
}

// --- Feedback mode -----------------------------------------------------------------------------

TEST(Cfb8, CoincideConElBucleDescritoYVuelveEnTodasLasLongitudesHasta1000)
{
    const QString clave = QStringLiteral("clave-de-prueba");
    const QByteArray claveBytes = clave.toLatin1();
    const QByteArray todo = aleatorios(1000, 42);
    // Starts at zero so the empty buffer is covered. Every length must keep its size and
    // round-trip.
    for (int n = 0; n <= 1000; ++n) {
        const QByteArray claro = todo.left(n);
        const QByteArray cifrado = Encripta_Buffer(claro, clave);
        ASSERT_EQ(cifrado.size(), n);
        // Short lengths against the hand-written loop (it costs one block per byte per byte).
        if (n <= 40 || n == 1000) {
            ASSERT_EQ(cifrado, cfb8Manual(claveBytes, claro, true)) << n;
        }
        ASSERT_EQ(Desencripta_Buffer(cifrado, clave), claro) << n;
    }
}

TEST(Cfb8, DescifraLoQueElBucleDescritoCifra)
{
    const QByteArray claro = aleatorios(300, 3);
    const QByteArray cifrado = cfb8Manual("k9", claro, true);
    EXPECT_EQ(Desencripta_Buffer(cifrado, QStringLiteral("k9")), claro);
    // The hand-written loop must also invert itself, so a bug shared by both directions would show
    // here.
    EXPECT_EQ(cfb8Manual("k9", cifrado, false), claro);
}

TEST(Cfb8, CadaLlamadaEmpiezaDeNuevoYLaClaveCuenta)
{
    const QByteArray claro("the same text");
    // No state carries over between calls: the same text and key always give the same bytes.
    EXPECT_EQ(Encripta_Buffer(claro, "key1"), Encripta_Buffer(claro, "key1"));
    EXPECT_NE(Encripta_Buffer(claro, "key1"), Encripta_Buffer(claro, "key2"));
    EXPECT_NE(Encripta_Buffer(claro, "key1"), claro);
    // A change in one byte changes everything after it (the cipher byte feeds the register).
    QByteArray otro = claro;
    otro[2] = 'X';
    // Bytes before the change do not depend on it. From byte 3 on, the changed ciphertext byte 2
    // has entered the register.
    EXPECT_EQ(Encripta_Buffer(otro, "key1").left(2), Encripta_Buffer(claro, "key1").left(2));
    EXPECT_NE(Encripta_Buffer(otro, "key1").mid(3), Encripta_Buffer(claro, "key1").mid(3));
}

TEST(Cfb8, ElBajoNivelCifraEnSitio)
{
    const QByteArray claro = aleatorios(777, 9);
    QByteArray area = claro;
    // The input and output pointers are the same buffer, so the cipher must work in place.
    ASSERT_TRUE(Twofish_Cfb8_Cifrar("abcd", area.constData(), area.data(), area.size()));
    EXPECT_EQ(area, cfb8Manual("abcd", claro, true));
    ASSERT_TRUE(Twofish_Cfb8_Descifrar("abcd", area.constData(), area.data(), area.size()));
    EXPECT_EQ(area, claro);
    // An empty key must fail and leave the buffer untouched.
    EXPECT_FALSE(Twofish_Cfb8_Cifrar(QByteArray(), area.constData(), area.data(), area.size()));
    EXPECT_EQ(area, claro);
}

// --- Text forms ---------------------------------------------------------------------------------

TEST(Encripta, LosTextosVanUnByteWindows1252PorCaracterYVuelven)
{
    // Every byte value is one character and back, so any cipher text survives as text.
    QByteArray todos(256, '\0');
    for (int i = 0; i < 256; ++i)
        todos[i] = char(i);
    // Each of the 256 byte values maps to exactly one character, so the round trip is exact.
    ASSERT_EQ(Texto_De_Bytes(todos).size(), 256);
    EXPECT_EQ(Bytes_De_Texto(Texto_De_Bytes(todos)), todos);
    EXPECT_EQ(Bytes_De_Texto(QStringLiteral("€Ñ")), QByteArray("\x80\xD1"));

    struct Caso { QString texto; QByteArray bytes; };
    const Caso casos[] = {{QString(), QByteArray()},
                          {QStringLiteral("a"), QByteArray("a")},
                          {QStringLiteral("Contraseña 5€"), QByteArray("Contrase\xF1" "a 5\x80")},
                          {Texto_De_Bytes(todos), todos}};
    for (const Caso &c : casos) {
        const QString cifrado = Encripta(c.texto, QStringLiteral("Llave"));
        // The ciphertext has as many characters as the text, one per byte.
        EXPECT_EQ(cifrado.size(), c.texto.size());
        EXPECT_EQ(Bytes_De_Texto(cifrado), cfb8Manual("Llave", c.bytes, true));
        EXPECT_EQ(Desencripta(cifrado, QStringLiteral("Llave")), c.texto);
    }
    // Keys are taken the same way.
    EXPECT_EQ(Bytes_De_Texto(Encripta(QStringLiteral("abc"), QStringLiteral("ñ€"))),
              cfb8Manual("\xF1\x80", "abc", true));
}

TEST(Encripta, UnaClaveDeTamanoIncorrectoAvisaYDaVacio)
{
    struct Caso { int longitudClave; bool valida; };
    // Keys of 2 to 16 characters are accepted; 0, 1 and 17 are not.
    const Caso casos[] = {{0, false}, {1, false}, {2, true}, {16, true}, {17, false}};
    const QByteArray datos("some data");
    for (const Caso &c : casos) {
        const QString clave(c.longitudClave, QChar('k'));
        AvisosCapturados capturados;
        const QString rEnc = Encripta(QStringLiteral("some data"), clave);
        const QString rDes = Desencripta(QStringLiteral("some data"), clave);
        const QByteArray rBufEnc = Encripta_Buffer(datos, clave);
        const QByteArray rBufDes = Desencripta_Buffer(datos.constData(), datos.size(), clave);
        if (c.valida) {
            EXPECT_TRUE(capturados.avisos.empty()) << c.longitudClave;
            EXPECT_EQ(rEnc.size(), 9);
            EXPECT_EQ(rBufDes.size(), 9);
            continue;
        }
        EXPECT_TRUE(rEnc.isEmpty() && rDes.isEmpty() && rBufEnc.isEmpty() && rBufDes.isEmpty())
            << c.longitudClave;
        // Each of the four calls must raise exactly one warning, in call order, with its own
        // title.
        ASSERT_EQ(capturados.avisos.size(), 4u) << c.longitudClave;
        const char *titulos[] = {"Encripta", "Desencripta", "Encripta buffer", "Desencripta buffer"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(capturados.avisos[i].titulo, QString::fromLatin1(titulos[i]));
            EXPECT_EQ(capturados.avisos[i].texto,
                      QStringLiteral("El tamaño de la clave encriptadora no es correcto"));
            EXPECT_EQ(capturados.avisos[i].tipo, TipoAviso::Advertencia);
        }
    }
}

// --- Built-in keys ------------------------------------------------------------------------------

class ClavesIncorporadas : public ::testing::Test
{
protected:
    // Removes any secrets file so that later tests see the built-in keys.
    void TearDown() override { QFile::remove(Fichero_Secretos()); }
    void escribirSecretos(const QByteArray &contenido)
    {
        QFile f(Fichero_Secretos());
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
};

TEST_F(ClavesIncorporadas, TienenSuFormaYSeConstruyenCifrandoSuTexto)
{
    const QString programa = Clave_Programa();
    const QString segunda = Clave_Secundaria();
    EXPECT_EQ(programa.size(), 14);
    EXPECT_EQ(segunda.size(), 10);
    EXPECT_EQ(programa, Clave_Programa());
    EXPECT_NE(programa.left(10), segunda);
    const QString claveDeClaves = Secreto(tSecreto::ClaveDeClaves);
    EXPECT_EQ(claveDeClaves.size(), 12);
    // Each key is its stored text, cut to the key's length, enciphered with the 12-character key
    // of keys.
    EXPECT_EQ(programa, Encripta(Secreto(tSecreto::ClavePrograma).left(14), claveDeClaves));
    EXPECT_EQ(segunda, Encripta(Secreto(tSecreto::ClaveSecundaria).left(10), claveDeClaves));
    // The stored texts never stand as the key itself.
    EXPECT_NE(programa, Secreto(tSecreto::ClavePrograma).left(14));
    EXPECT_NE(segunda, Secreto(tSecreto::ClaveSecundaria));
}

TEST_F(ClavesIncorporadas, ElFicheroDeSecretosLasSustituye)
{
    const QString antes = Clave_Programa();
    const QString segundaAntes = Clave_Secundaria();
    // The file's program text is 20 characters, so only its first 14 enter the key.
    escribirSecretos("[Secretos]\nClavePrograma=\"abcdefghijklmnopqrst\"\nClaveDeClaves=\"0123456789AB\"\n");
    EXPECT_EQ(Clave_Programa(), Encripta(QStringLiteral("abcdefghijklmn"), QStringLiteral("0123456789AB")));
    EXPECT_NE(Clave_Programa(), antes);
    EXPECT_NE(Clave_Secundaria(), segundaAntes); // built from the replaced key text
    // Once the file is gone, the built-in key must come back, so the key is not cached from the
    // file.
    QFile::remove(Fichero_Secretos());
    EXPECT_EQ(Clave_Programa(), antes);
}

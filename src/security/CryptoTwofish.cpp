/*
 * Wraps nettle's Twofish-128 behind key-length checks, either for a single block or for a CFB-8
 * stream. Each stream call builds one tEstadoCfb8 on the stack. Its constructor zero-pads the key
 * to 16 bytes, schedules it and seeds the feedback register, the chosen direction runs once over
 * the whole buffer, and the destructor overwrites the schedule and the register. Nothing carries
 * over between calls, so data has to be decrypted with the same split into calls that was used to
 * encrypt it.
 */
#include "security/CryptoTwofish.h"

#include <nettle/cfb.h>
#include <nettle/twofish.h>

#include <cstdint>
#include <cstring>

namespace vandolin {

namespace {

// Fills an area with 255 in a way the compiler may not drop as a dead store.
void sobrescribir(void *area, std::size_t tam)
{
    // Stores through a volatile pointer count as observable, so the loop is kept even when the
    // area is never read again.
    volatile unsigned char *p = static_cast<volatile unsigned char *>(area);
    for (std::size_t i = 0; i < tam; ++i)
        p[i] = 0xFF;
}

bool clave_valida(const QByteArray &clave)
{
    return clave.size() >= MinClaveTwofish && clave.size() <= MaxClaveTwofish;
}

// Key schedule and feedback register for one call; both are overwritten when it ends.
class tEstadoCfb8
{
public:
    explicit tEstadoCfb8(const QByteArray &clave)
    {
        // clave_valida has already limited the key to at most 16 bytes, and the tail stays zero.
        // Example: a 5-byte key becomes those 5 bytes followed by 11 zero bytes.
        std::uint8_t clave128[TWOFISH128_KEY_SIZE] = {};
        std::memcpy(clave128, clave.constData(), std::size_t(clave.size()));
        twofish128_set_key(&m_ctx, clave128);
        sobrescribir(clave128, sizeof clave128);
        std::uint8_t unos[TWOFISH_BLOCK_SIZE];
        std::memset(unos, 0xFF, sizeof unos);
        // The starting register is sixteen 0xFF bytes encrypted under this key, so it depends only
        // on the key.
        twofish_encrypt(&m_ctx, TWOFISH_BLOCK_SIZE, m_registro, unos);
    }
    ~tEstadoCfb8()
    {
        sobrescribir(&m_ctx, sizeof m_ctx);
        sobrescribir(m_registro, sizeof m_registro);
    }
    tEstadoCfb8(const tEstadoCfb8 &) = delete;
    tEstadoCfb8 &operator=(const tEstadoCfb8 &) = delete;

    void cifrar(const char *origen, char *destino, qsizetype cuenta)
    {
        // nettle updates m_registro in place, byte by byte, across the whole buffer in this one
        // call.
        cfb8_encrypt(&m_ctx, reinterpret_cast<nettle_cipher_func *>(twofish_encrypt),
                     TWOFISH_BLOCK_SIZE, m_registro, std::size_t(cuenta),
                     reinterpret_cast<std::uint8_t *>(destino),
                     reinterpret_cast<const std::uint8_t *>(origen));
    }
    void descifrar(const char *origen, char *destino, qsizetype cuenta)
    {
        // CFB deciphering runs the block cipher forwards too.
        cfb8_decrypt(&m_ctx, reinterpret_cast<nettle_cipher_func *>(twofish_encrypt),
                     TWOFISH_BLOCK_SIZE, m_registro, std::size_t(cuenta),
                     reinterpret_cast<std::uint8_t *>(destino),
                     reinterpret_cast<const std::uint8_t *>(origen));
    }

private:
    twofish_ctx m_ctx;
    std::uint8_t m_registro[TWOFISH_BLOCK_SIZE];
};

} // namespace

QByteArray Twofish128_Cifrar_Bloque(const QByteArray &clave, const QByteArray &bloque)
{
    if (!clave_valida(clave) || bloque.size() != TWOFISH_BLOCK_SIZE)
        return QByteArray();
    std::uint8_t clave128[TWOFISH128_KEY_SIZE] = {};
    std::memcpy(clave128, clave.constData(), std::size_t(clave.size()));
    twofish_ctx ctx;
    twofish128_set_key(&ctx, clave128);
    QByteArray salida(TWOFISH_BLOCK_SIZE, Qt::Uninitialized);
    twofish_encrypt(&ctx, TWOFISH_BLOCK_SIZE, reinterpret_cast<std::uint8_t *>(salida.data()),
                       reinterpret_cast<const std::uint8_t *>(bloque.constData()));
    sobrescribir(&ctx, sizeof ctx);
    sobrescribir(clave128, sizeof clave128);
    return salida;
}

bool Twofish_Cfb8_Cifrar(const QByteArray &clave, const char *origen, char *destino, qsizetype cuenta)
{
    // A negative count is refused, and a zero count succeeds without building any key state.
    if (!clave_valida(clave) || cuenta < 0)
        return false;
    if (cuenta > 0) {
        tEstadoCfb8 estado(clave);
        estado.cifrar(origen, destino, cuenta);
    }
    return true;
}

bool Twofish_Cfb8_Descifrar(const QByteArray &clave, const char *origen, char *destino, qsizetype cuenta)
{
    if (!clave_valida(clave) || cuenta < 0)
        return false;
    if (cuenta > 0) {
        tEstadoCfb8 estado(clave);
        estado.descifrar(origen, destino, cuenta);
    }
    return true;
}

} // namespace vandolin

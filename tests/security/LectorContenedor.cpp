/*
 * Reimplements, for the tests, a Twofish-128 CFB-8 cipher, an LZW coder whose control codes are
 * escape 256 followed by a command, and a container built from both. The container has a 392-byte
 * header holding a PBKDF2 password check, then records of enciphered names and length-prefixed LZW
 * chunks. LeerContenedor walks the bytes in that order and stops at the first inconsistency,
 * leaving a message in error. EscribirContenedor lays out the same structure with a fixed salt, so
 * a container it builds must read back through LeerContenedor. The LZW writer and reader are
 * likewise paired through EmpaquetarCodigos and Bits, which share the least-significant-bit-first
 * order.
 */
#include "LectorContenedor.h"

#include <QtEndian>
#include <nettle/pbkdf2.h>
#include <nettle/twofish.h>

#include <map>

namespace pruebas {

namespace {

// The key is cut or zero-padded to exactly 16 bytes. Both directions feed the ciphertext byte back
// into the register: on encryption that is the output byte, on decryption the input byte. So
// CifrarCfb8 and DescifrarCfb8 invert each other for the same key.
QByteArray cfb8(const QByteArray &clave, const QByteArray &datos, bool cifrar)
{
    const QByteArray clave16 = clave.leftJustified(16, '\0', true);
    twofish_ctx ctx;
    twofish128_set_key(&ctx, reinterpret_cast<const uint8_t *>(clave16.constData()));
    auto bloque = [&ctx](const QByteArray &entrada) {
        QByteArray salida(16, '\0');
        twofish_encrypt(&ctx, 16, reinterpret_cast<uint8_t *>(salida.data()),
                        reinterpret_cast<const uint8_t *>(entrada.constData()));
        return salida;
    };
    // The register starts from the encryption of sixteen 0xFF bytes, not from the 0xFF block
    // itself.
    QByteArray registro = bloque(QByteArray(16, char(0xFF)));
    QByteArray salida;
    for (char entrada : datos) {
        // Only the first byte of each block encryption is used; the 16-byte register then shifts
        // left by one byte.
        const char resultado = char(entrada ^ bloque(registro)[0]);
        salida.append(resultado);
        registro = registro.mid(1) + (cifrar ? resultado : entrada);
    }
    return salida;
}

// Reads codes of any width from a byte array, least significant bit first. The array is held by
// reference, so it must outlive the reader.
class Bits
{
public:
    explicit Bits(const QByteArray &b) : m_b(b) {}
    bool leer(int ancho, int &codigo)
    {
        // Fails without moving the position when fewer than ancho bits remain. Any trailing bits
        // too few for a whole code are ignored.
        if (m_pos + ancho > qint64(m_b.size()) * 8)
            return false;
        codigo = 0;
        for (int i = 0; i < ancho; ++i, ++m_pos) {
            // Bit m_pos%8 of byte m_pos/8 becomes bit i of the code. For example, with ancho 9 at
            // position 0, bits 0–7 of byte 0 and bit 0 of byte 1 form the code.
            if ((quint8(m_b[int(m_pos / 8)]) >> (m_pos % 8)) & 1)
                codigo |= 1 << i;
        }
        return true;
    }

private:
    const QByteArray &m_b;
    qint64 m_pos = 0;
};

// Reads a little-endian 32-bit integer and advances pos by 4. When fewer than 4 bytes remain it
// clears ok, returns 0 and leaves pos alone. It never sets ok back to true, so one failure stays
// visible to the caller after later reads.
qint32 entero(const QByteArray &b, qint64 &pos, bool &ok)
{
    if (pos + 4 > b.size()) {
        ok = false;
        return 0;
    }
    const qint32 v = qFromLittleEndian<qint32>(b.constData() + pos);
    pos += 4;
    return v;
}

QByteArray i32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

} // namespace

QByteArray CifrarCfb8(const QByteArray &clave, const QByteArray &datos) { return cfb8(clave, datos, true); }
QByteArray DescifrarCfb8(const QByteArray &clave, const QByteArray &datos) { return cfb8(clave, datos, false); }

// ok becomes true only when command 3 is reached and one more code can be read. Running out of
// bits, an unknown command or a code beyond the dictionary all return with ok false. The width
// grows only on command 1, never by itself. The dictionary is rebuilt from the decoded strings,
// with entry 257 first.
LzwLeido LeerLzw(const QByteArray &codigo)
{
    LzwLeido r;
    Bits bits(codigo);
    int ancho = 9;
    std::vector<QByteArray> dic; // entries from code 257
    QByteArray anterior;
    bool hayAnterior = false;
    int c = 0;
    while (bits.leer(ancho, c)) {
        r.codigos.push_back(c);
        if (c == 256) {
            int orden = 0;
            // The command after escape 256 is read at the current width, before command 1 widens
            // it.
            if (!bits.leer(ancho, orden))
                return r;
            r.codigos.push_back(orden);
            if (orden == 1) {
                ++ancho;
                ++r.ensanchamientos;
                r.anchoMaximo = std::max(r.anchoMaximo, ancho);
            } else if (orden == 2) {
                ancho = 9;
                dic.clear();
                hayAnterior = false;
                ++r.vaciados;
            } else if (orden == 3) {
                r.ok = bits.leer(ancho, c); // one more code, discarded
                return r;
            } else {
                return r;
            }
            continue;
        }
        QByteArray cadena;
        if (c < 256)
            cadena = QByteArray(1, char(c));
        else if (c - 257 < int(dic.size()))
            cadena = dic[size_t(c - 257)];
        else if (c - 257 == int(dic.size()) && hayAnterior)
            cadena = anterior + anterior[0];
        else
            return r;
        // After a clear, the first code adds nothing, because there is no previous string to
        // extend.
        if (hayAnterior)
            dic.push_back(anterior + cadena[0]);
        r.datos += cadena;
        anterior = cadena;
        hayAnterior = true;
    }
    return r;
}

QByteArray EmpaquetarCodigos(const std::vector<std::pair<int, int>> &codigosYAnchos)
{
    QByteArray salida;
    quint64 acumulado = 0;
    int n = 0;
    for (const auto &[codigo, ancho] : codigosYAnchos) {
        // The 64-bit accumulator never holds more than 7 leftover bits plus one code, so it cannot
        // overflow for codes of up to 12 bits. For example, 256 and 2 at 9 bits each give 256 |
        // 2<<9 = 1280 over 18 bits. That emits bytes 0x00 and 0x05, and the last 2 bits are
        // dropped.
        acumulado |= quint64(codigo) << n;
        n += ancho;
        while (n >= 8) {
            salida.append(char(acumulado & 0xFF));
            acumulado >>= 8;
            n -= 8;
        }
    }
    return salida;
}

// Emits an opening clear (256, 2), then greedy LZW over pairs of prefix code and next byte,
// numbering new entries from 257.
QByteArray EscribirLzw(const QByteArray &datos)
{
    std::vector<std::pair<int, int>> codigos;
    int ancho = 9;
    int siguiente = 257;
    std::map<std::pair<int, int>, int> dic;
    codigos.push_back({256, ancho});
    codigos.push_back({2, ancho});
    int actual = -1;
    for (char ch : datos) {
        const int byte = quint8(ch);
        if (actual < 0) {
            actual = byte;
            continue;
        }
        const auto it = dic.find({actual, byte});
        if (it != dic.end()) {
            actual = it->second;
            continue;
        }
        codigos.push_back({actual, ancho});
        dic[{actual, byte}] = siguiente++;
        // Once the next free code no longer fits the width, an escape is written at the old width.
        // With width 9, assigning entry 511 makes siguiente 512, so command 1 widens to 10. At
        // width 12 the writer instead sends command 2 and restarts from 9 bits with an empty
        // dictionary.
        if (siguiente == (1 << ancho)) {
            codigos.push_back({256, ancho});
            if (ancho == 12) {
                codigos.push_back({2, ancho});
                dic.clear();
                ancho = 9;
                siguiente = 257;
            } else {
                codigos.push_back({1, ancho});
                ++ancho;
            }
        }
        actual = byte;
    }
    if (actual >= 0)
        codigos.push_back({actual, ancho});
    // Command 3 is followed by a code that LeerLzw reads and discards, plus one more zero code.
    // The extra zero pushes the discarded code's bits into whole bytes, which EmpaquetarCodigos
    // would otherwise drop.
    for (int c : {256, 3, 0, 0})
        codigos.push_back({c, ancho});
    return EmpaquetarCodigos(codigos);
}

// Returns the salt followed by the 32-byte derived key. With the 16-byte salt the container uses,
// this gives the 48 bytes that LeerContenedor requires of the check.
QByteArray ComprobacionPassword(const QByteArray &passwordTablas, const QByteArray &sal)
{
    QByteArray derivada(32, '\0');
    pbkdf2_hmac_sha256(size_t(passwordTablas.size()), reinterpret_cast<const uint8_t *>(passwordTablas.constData()),
                       100000, size_t(sal.size()), reinterpret_cast<const uint8_t *>(sal.constData()),
                       32, reinterpret_cast<uint8_t *>(derivada.data()));
    return sal + derivada;
}

ContenedorLeido LeerContenedor(const QByteArray &b, const QByteArray &passwordTablas,
                               const QByteArray &claveSecundaria)
{
    ContenedorLeido r;
    if (b.size() < 392) {
        r.error = "short header";
        return r;
    }
    const QByteArray cabecera = b.left(392);
    r.offset = quint8(cabecera[38]);
    r.longitud = quint8(cabecera[39]);
    // Requiring offset of at least 2 keeps the check block from overlapping bytes 38 and 39. The
    // upper bound keeps it inside the header; offset 100 with length 48 covers bytes 138–185.
    if (r.offset < 2 || r.offset + 38 + r.longitud > 392) {
        r.error = "offset out of range";
        return r;
    }
    // The three places that legitimately differ are overwritten with the expected padding. After
    // that, the whole header must equal the secondary-key encryption of 392 asterisks.
    QByteArray relleno = CifrarCfb8(claveSecundaria, QByteArray(392, '*'));
    QByteArray comparada = cabecera;
    comparada[38] = relleno[38];
    comparada[39] = relleno[39];
    comparada.replace(r.offset + 38, r.longitud, relleno.mid(r.offset + 38, r.longitud));
    r.rellenoCorrecto = comparada == relleno;
    const QByteArray comprobacion = cabecera.mid(r.offset + 38, r.longitud);
    // The first 16 bytes of the check block are its salt, so recomputing the check from them must
    // reproduce all 48 bytes.
    r.passwordCorrecta = r.longitud == 48 && ComprobacionPassword(passwordTablas, comprobacion.left(16)) == comprobacion;

    bool ok = true;
    qint64 pos = 392;
    // After the header come a record count, and then for each record: name length, the name
    // enciphered with the table password, and the data size.
    r.cuenta = entero(b, pos, ok);
    for (int i = 0; ok && i < r.cuenta; ++i) {
        FicheroLeido f;
        const qint32 ln = entero(b, pos, ok);
        if (!ok || ln < 0 || pos + ln > b.size()) {
            r.error = QString("name of record %1").arg(i);
            return r;
        }
        f.nombre = QString::fromLatin1(DescifrarCfb8(passwordTablas, b.mid(int(pos), ln)));
        pos += ln;
        f.tamano = entero(b, pos, ok);
        // Chunks are read only when the size is positive, and they end at a zero length. tamano is
        // stored as read and is not compared with the decoded length.
        if (f.tamano > 0) {
            for (;;) {
                const qint32 l = entero(b, pos, ok);
                if (!ok || l < 0 || pos + l > b.size()) {
                    r.error = QString("chunk of %1").arg(f.nombre);
                    return r;
                }
                if (l == 0) {
                    f.marcaFin = true;
                    break;
                }
                QByteArray trozo = b.mid(int(pos), l);
                pos += l;
                // Only chunks longer than 777 bytes have their first 777 bytes enciphered; a chunk
                // of exactly 777 bytes is read as plain. Each chunk is decoded as a separate LZW
                // stream.
                if (l > 777)
                    trozo.replace(0, 777, DescifrarCfb8(passwordTablas, trozo.left(777)));
                const LzwLeido lzw = LeerLzw(trozo);
                if (!lzw.ok) {
                    r.error = QString("LZW of %1").arg(f.nombre);
                    return r;
                }
                f.trozos.append(l);
                f.datos += lzw.datos;
            }
        }
        r.ficheros.append(f);
    }
    // ok is false when the count or a size field ran past the end, so a record may have been
    // appended with tamano 0.
    if (!ok) {
        r.error = "ends early";
        return r;
    }
    if (pos != b.size()) {
        r.error = "bytes after the last record";
        return r;
    }
    r.ok = true;
    return r;
}

// For LeerContenedor to accept the result, offset must lie between 2 and 306, since 306 + 38 + 48
// = 392.
QByteArray EscribirContenedor(const QList<FicheroEscrito> &ficheros, const QByteArray &passwordTablas,
                              const QByteArray &claveSecundaria, int offset)
{
    QByteArray cabecera = CifrarCfb8(claveSecundaria, QByteArray(392, '*'));
    // The salt is sixteen bytes of value 7, so each container this writes carries the same check
    // for a given password.
    const QByteArray comprobacion = ComprobacionPassword(passwordTablas, QByteArray(16, 7));
    cabecera[38] = char(offset);
    cabecera[39] = char(comprobacion.size());
    cabecera.replace(offset + 38, comprobacion.size(), comprobacion);
    QByteArray b = cabecera + i32(ficheros.size());
    for (const FicheroEscrito &f : ficheros) {
        const QByteArray nombre = CifrarCfb8(passwordTablas, f.nombre);
        b += i32(nombre.size()) + nombre + i32(f.datos.size());
        // Empty data gets neither chunks nor a terminating zero, matching the reader, which looks
        // for chunks only when the size is positive.
        if (f.datos.isEmpty())
            continue;
        // Data is split into 256000-byte pieces, each coded as its own LZW stream with its own
        // opening clear and end command.
        for (int p = 0; p < f.datos.size(); p += 256000) {
            QByteArray trozo = EscribirLzw(f.datos.mid(p, 256000));
            if (trozo.size() > 777)
                trozo.replace(0, 777, CifrarCfb8(passwordTablas, trozo.left(777)));
            b += i32(trozo.size()) + trozo;
        }
        b += i32(0);
    }
    return b;
}

} // namespace pruebas

#include "security/Lzw.h"

#include <cstdint>
#include <algorithm>
#include <vector>

namespace vandolin {

namespace {

constexpr int CodigoEscape = 256;
constexpr int OrdenEnsanchar = 1;
constexpr int OrdenVaciar = 2;
constexpr int OrdenFin = 3;
constexpr int PrimerCodigo = 257;
constexpr int AnchoInicial = 9;
constexpr int AnchoMaximo = 12;
constexpr int TotalCodigos = 1 << AnchoMaximo;

// Writes codes least significant bit first; bytes fill from their low bit.  The area must have
// room for every byte written (Tamano_Maximo_Lzw).
class tEscritorBits
{
public:
    explicit tEscritorBits(char *area) : m_inicio(area), m_pos(area) {}
    void escribir(int codigo, int ancho)
    {
        m_acumulado |= std::uint32_t(codigo) << m_bits;
        m_bits += ancho;
        while (m_bits >= 8) {
            *m_pos++ = char(m_acumulado & 0xFF);
            m_acumulado >>= 8;
            m_bits -= 8;
        }
    }
    // Bytes written; the bits of an unfinished last byte are dropped, as the format asks.
    qsizetype escritos() const { return m_pos - m_inicio; }

private:
    char *m_inicio;
    char *m_pos;
    std::uint32_t m_acumulado = 0;
    int m_bits = 0;
};

// Reads codes written by tEscritorBits.
class tLectorBits
{
public:
    tLectorBits(const unsigned char *datos, qsizetype cuenta) : m_datos(datos), m_cuenta(cuenta) {}
    // False when the stream ends before the code is complete.
    bool leer(int ancho, int &codigo)
    {
        while (m_bits < ancho) {
            if (m_pos >= m_cuenta)
                return false;
            m_acumulado |= std::uint32_t(m_datos[m_pos++]) << m_bits;
            m_bits += 8;
        }
        codigo = int(m_acumulado & ((1u << ancho) - 1));
        m_acumulado >>= ancho;
        m_bits -= ancho;
        return true;
    }

private:
    const unsigned char *m_datos;
    qsizetype m_cuenta;
    qsizetype m_pos = 0;
    std::uint32_t m_acumulado = 0;
    int m_bits = 0;
};

// The encoder's dictionary: (string code, byte) -> code, in an open-addressing table emptied
// on every reset.
class tDiccionarioCompresor
{
public:
    tDiccionarioCompresor() : m_claves(Huecos), m_codigos(Huecos) { vaciar(); }
    void vaciar() { std::fill(m_claves.begin(), m_claves.end(), Vacio); }
    // The code of (prefijo, byte), or -1; `hueco` tells where to add it when missing.
    int buscar(int prefijo, unsigned char byte, std::size_t &hueco) const
    {
        const std::uint32_t clave = (std::uint32_t(prefijo) << 8) | byte;
        std::size_t i = (clave * 2654435761u) >> (32 - BitsHuecos);
        while (m_claves[i] != Vacio) {
            if (m_claves[i] == clave)
                return m_codigos[i];
            i = (i + 1) & (Huecos - 1);
        }
        hueco = i;
        return -1;
    }
    void anadir(std::size_t hueco, int prefijo, unsigned char byte, int codigo)
    {
        m_claves[hueco] = (std::uint32_t(prefijo) << 8) | byte;
        m_codigos[hueco] = std::uint16_t(codigo);
    }

private:
    static constexpr int BitsHuecos = 13; // 8192 places for at most 3839 entries
    static constexpr std::size_t Huecos = std::size_t(1) << BitsHuecos;
    static constexpr std::uint32_t Vacio = 0xFFFFFFFFu;
    std::vector<std::uint32_t> m_claves;
    std::vector<std::uint16_t> m_codigos;
};

class tCompresor
{
public:
    explicit tCompresor(char *area) : m_bits(area)
    {
        m_bits.escribir(CodigoEscape, m_ancho);
        m_bits.escribir(OrdenVaciar, m_ancho);
    }
    void comprimir(const unsigned char *datos, qsizetype cuenta)
    {
        for (qsizetype i = 0; i < cuenta; ++i)
            anadir_byte(datos[i]);
    }
    void terminar()
    {
        if (m_actual >= 0)
            m_bits.escribir(m_actual, m_ancho);
        m_bits.escribir(CodigoEscape, m_ancho);
        m_bits.escribir(OrdenFin, m_ancho);
        m_bits.escribir(0, m_ancho);
        m_bits.escribir(0, m_ancho);
    }
    qsizetype escritos() const { return m_bits.escritos(); }

private:
    void anadir_byte(unsigned char byte)
    {
        if (m_actual < 0) {
            m_actual = byte;
            return;
        }
        std::size_t hueco = 0;
        const int codigo = m_diccionario.buscar(m_actual, byte, hueco);
        if (codigo >= 0) {
            m_actual = codigo;
            return;
        }
        m_bits.escribir(m_actual, m_ancho);
        m_diccionario.anadir(hueco, m_actual, byte, m_siguiente++);
        if (m_siguiente == (1 << m_ancho))
            cambiar_ancho();
        m_actual = byte;
    }
    void cambiar_ancho()
    {
        m_bits.escribir(CodigoEscape, m_ancho);
        if (m_ancho == AnchoMaximo) {
            m_bits.escribir(OrdenVaciar, m_ancho);
            m_diccionario.vaciar();
            m_ancho = AnchoInicial;
            m_siguiente = PrimerCodigo;
        } else {
            m_bits.escribir(OrdenEnsanchar, m_ancho);
            ++m_ancho;
        }
    }

    tEscritorBits m_bits;
    tDiccionarioCompresor m_diccionario;
    int m_ancho = AnchoInicial;
    int m_siguiente = PrimerCodigo;
    int m_actual = -1; // code of the current string; -1 when there is none
};

// The decoder's dictionary: each entry is a known string (its code) plus one byte.
class tDescompresor
{
public:
    tDescompresor(QByteArray &salida, qsizetype maxSalida)
        : m_salida(salida), m_maxSalida(maxSalida), m_prefijo(TotalCodigos),
          m_ultimo(TotalCodigos), m_primero(TotalCodigos), m_longitud(TotalCodigos)
    {
        for (int c = 0; c < 256; ++c) {
            m_prefijo[c] = -1;
            m_ultimo[c] = m_primero[c] = std::uint8_t(c);
            m_longitud[c] = 1;
        }
    }

    bool descomprimir(tLectorBits &lector)
    {
        int codigo = 0;
        while (lector.leer(m_ancho, codigo)) {
            if (codigo != CodigoEscape) {
                if (!aplicar_codigo(codigo))
                    return false;
                continue;
            }
            int orden = 0;
            if (!lector.leer(m_ancho, orden))
                return false;
            if (orden == OrdenFin)
                return lector.leer(m_ancho, codigo); // the code after the end is read and discarded
            if (!aplicar_orden(orden))
                return false;
        }
        return false; // the code ended without its end command
    }

private:
    bool aplicar_orden(int orden)
    {
        if (orden == OrdenEnsanchar) {
            if (m_ancho == AnchoMaximo)
                return false;
            ++m_ancho;
            return true;
        }
        if (orden == OrdenVaciar) {
            m_ancho = AnchoInicial;
            m_siguiente = PrimerCodigo;
            m_anterior = -1;
            return true;
        }
        return false;
    }

    bool aplicar_codigo(int codigo)
    {
        if (codigo > m_siguiente || (codigo == m_siguiente && m_anterior < 0))
            return false;
        if (m_anterior >= 0) {
            if (m_siguiente >= TotalCodigos)
                return false;
            // The new entry: previous string plus the first byte of the current one (which, for
            // the code not yet known, is the previous string's own first byte).
            const std::uint8_t primero =
                codigo == m_siguiente ? m_primero[m_anterior] : m_primero[codigo];
            m_prefijo[m_siguiente] = m_anterior;
            m_ultimo[m_siguiente] = primero;
            m_primero[m_siguiente] = m_primero[m_anterior];
            m_longitud[m_siguiente] = m_longitud[m_anterior] + 1;
            ++m_siguiente;
        }
        m_anterior = codigo;
        return escribir_cadena(codigo);
    }

    bool escribir_cadena(int codigo)
    {
        const int longitud = m_longitud[codigo];
        const qsizetype inicio = m_salida.size();
        if (inicio + longitud > m_maxSalida)
            return false;
        m_salida.resize(inicio + longitud);
        char *p = m_salida.data() + inicio + longitud;
        for (int c = codigo; c >= 0; c = m_prefijo[c])
            *--p = char(m_ultimo[c]);
        return true;
    }

    QByteArray &m_salida;
    qsizetype m_maxSalida;
    std::vector<int> m_prefijo;
    std::vector<std::uint8_t> m_ultimo;
    std::vector<std::uint8_t> m_primero;
    std::vector<int> m_longitud;
    int m_ancho = AnchoInicial;
    int m_siguiente = PrimerCodigo;
    int m_anterior = -1;
};

} // namespace

void Comprimir_Lzw(const char *datos, qsizetype cuenta, QByteArray &salida)
{
    salida.resize(Tamano_Maximo_Lzw(cuenta));
    tCompresor compresor(salida.data());
    compresor.comprimir(reinterpret_cast<const unsigned char *>(datos), cuenta);
    compresor.terminar();
    salida.resize(compresor.escritos());
}

QByteArray Comprimir_Lzw(const QByteArray &datos)
{
    QByteArray salida;
    Comprimir_Lzw(datos.constData(), datos.size(), salida);
    return salida;
}

bool Descomprimir_Lzw(const char *codigo, qsizetype cuenta, QByteArray &salida, qsizetype maxSalida)
{
    salida.resize(0); // keeps the area for the next call
    salida.reserve(std::min<qsizetype>(maxSalida, qsizetype(1) << 24));
    tLectorBits lector(reinterpret_cast<const unsigned char *>(codigo), cuenta);
    tDescompresor descompresor(salida, maxSalida);
    if (descompresor.descomprimir(lector))
        return true;
    salida.resize(0);
    return false;
}

bool Descomprimir_Lzw(const QByteArray &codigo, QByteArray &salida, qsizetype maxSalida)
{
    return Descomprimir_Lzw(codigo.constData(), codigo.size(), salida, maxSalida);
}

qsizetype Tamano_Maximo_Lzw(qsizetype cuenta)
{
    // At most one 12-bit code per input byte, an escape pair per new width or reset (one per
    // 256 input bytes at worst) and the opening and closing codes.
    return (cuenta * 12 + (cuenta / 256 + 2) * 24 + 4 * 12) / 8 + 8;
}

} // namespace vandolin

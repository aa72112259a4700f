/*
 * Decodes one LZRW1-KH block into a 16384-byte area, then trims the area to the bytes written. A
 * block flagged 128 is copied as it stands. Otherwise tDecodificador walks the control bits and
 * turns each item into a literal, a back copy or a run. Every step checks the block and area
 * limits and reports -1, which Descomprimir_Lzrw1kh turns into false with an empty output.
 */
#include "safety/Lzrw1kh.h"

#include <cstring>

namespace vandolin {

namespace {

constexpr unsigned char FlagCopia = 128;

// Walks the items of a compressed block, writing into a fixed output area.
class tDecodificador
{
public:
    tDecodificador(const unsigned char *bloque, int longitud, unsigned char *area)
        : m_bloque(bloque), m_longitud(longitud), m_area(area)
    {
    }

    // Bytes written, or -1 when the block is malformed.
    int Decodificar()
    {
        // Items begin after the flag byte and the first control word, which is read below.
        int posicion = 3;
        quint16 control = 0;
        int bitsRestantes = 0;
        if (m_longitud < 3)
            return -1;
        control = quint16((m_bloque[1] << 8) | m_bloque[2]);
        bitsRestantes = 16;
        while (posicion < m_longitud) {
            if (bitsRestantes == 0) {
                if (posicion + 2 > m_longitud)
                    return -1;
                control = quint16((m_bloque[posicion] << 8) | m_bloque[posicion + 1]);
                posicion += 2;
                bitsRestantes = 16;
                // A control word that fills the block's last two bytes ends decoding without any
                // item.
                if (posicion == m_longitud)
                    break;
            }
            const bool compuesto = (control & 0x8000) != 0;
            control = quint16(control << 1);
            --bitsRestantes;
            posicion = compuesto ? Item_Compuesto(posicion) : Literal(posicion);
            if (posicion < 0)
                return -1;
        }
        return m_escritos;
    }

private:
    int Literal(int posicion)
    {
        if (m_escritos >= Lzrw1kh_Max_Salida)
            return -1;
        m_area[m_escritos++] = m_bloque[posicion];
        return posicion + 1;
    }

    int Item_Compuesto(int posicion)
    {
        if (posicion + 2 > m_longitud)
            return -1;
        const int b0 = m_bloque[posicion];
        const int b1 = m_bloque[posicion + 1];
        // For example, b0 = 0x01 and b1 = 0x23 give offset 16 + 2 = 18 and a length of 3 + 3 = 6
        // bytes.
        const int desplazamiento = b0 * 16 + (b1 >> 4);
        if (desplazamiento != 0)
            return Copiar_Atras(desplazamiento, (b1 & 15) + 3) ? posicion + 2 : -1;
        if (posicion + 4 > m_longitud)
            return -1;
        // Offset 0 means b0 is 0 and b1 is below 16, so the count ranges from 16 up to 15 * 256 +
        // 255 + 16 = 4111. For example, b1 = 0 and b2 = 5 repeat b3 21 times.
        const int repeticiones = (b1 * 256 + m_bloque[posicion + 2]) + 16;
        return Repetir(m_bloque[posicion + 3], repeticiones) ? posicion + 4 : -1;
    }

    bool Copiar_Atras(int desplazamiento, int cuantos)
    {
        // An offset beyond the bytes written so far would read before the start of the output.
        if (desplazamiento > m_escritos || m_escritos + cuantos > Lzrw1kh_Max_Salida)
            return false;
        // Byte by byte: a copy may read what it has just written.
        for (int i = 0; i < cuantos; ++i, ++m_escritos)
            m_area[m_escritos] = m_area[m_escritos - desplazamiento];
        return true;
    }

    bool Repetir(unsigned char valor, int cuantos)
    {
        if (m_escritos + cuantos > Lzrw1kh_Max_Salida)
            return false;
        std::memset(m_area + m_escritos, valor, size_t(cuantos));
        m_escritos += cuantos;
        return true;
    }

    const unsigned char *m_bloque;
    int m_longitud;
    unsigned char *m_area;
    int m_escritos = 0;
};

} // namespace

bool Descomprimir_Lzrw1kh(const char *bloque, int longitud, QByteArray &salida)
{
    salida.clear();
    // A negative length fails, while an empty block succeeds with empty output.
    if (longitud <= 0)
        return longitud == 0;
    if (longitud > Lzrw1kh_Max_Bloque || bloque == nullptr)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(bloque);
    if (bytes[0] == FlagCopia) {
        salida = QByteArray(bloque + 1, longitud - 1);
        return true;
    }
    // The area is sized to the maximum first, then cut to the bytes actually written.
    salida.resize(Lzrw1kh_Max_Salida);
    tDecodificador decodificador(bytes, longitud, reinterpret_cast<unsigned char *>(salida.data()));
    const int escritos = decodificador.Decodificar();
    if (escritos < 0) {
        salida.clear();
        return false;
    }
    salida.truncate(escritos);
    return true;
}

} // namespace vandolin

#pragma once
// The LZRW1-KH block decoder, for the data sections of old backup archives (read only: the
// program never writes this form).
//
// A block starts with a flag byte.  128 means the rest of the block is the data as it is.
// Otherwise a 16-bit control word follows (high byte first) and then the items, one per
// control bit, most significant bit first; after every 16 items the next two bytes are a new
// control word.  A 0 bit is a literal byte.  A 1 bit is an item whose first two bytes b0 b1
// give offset = b0 * 16 + b1 / 16: a non-zero offset copies (b1 % 16) + 3 bytes from that far
// back in the output, byte by byte (copies may overlap what they write); offset 0 is a
// four-byte item b0 b1 b2 b3 that writes b3 (b1 * 256 + b2) + 16 times.

#include <QByteArray>

namespace vandolin {

// Largest output of one block, and largest block accepted (the flag byte and a full area).
constexpr int Lzrw1kh_Max_Salida = 16384;
constexpr int Lzrw1kh_Max_Bloque = Lzrw1kh_Max_Salida + 1;

// Decodes one block into salida (replacing its content).  False, with salida left empty, when
// the block is malformed: a cut item, a copy reaching before the start of the output, or an
// output or a block longer than the limits above.
bool Descomprimir_Lzrw1kh(const char *bloque, int longitud, QByteArray &salida);

} // namespace vandolin

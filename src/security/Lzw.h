#pragma once
// The program's small LZW codec, used for the chunks of the encrypted data container.
//
// Codes of 9 to 12 bits go least significant bit first into a bit stream whose bytes fill from
// their low bit.  Codes 0 to 255 are the bytes themselves; 256 is an escape followed by a command
// code: 1 widens the codes by one bit, 2 empties the dictionary (width back to 9, next dictionary
// code 257), 3 ends the data.  Dictionary codes start at 257; each new entry is a known string
// plus one byte.  The code opens with 256, 2 and closes with 256, 3 and two zero codes that push
// the last bits out (an unfinished last byte is not written).

#include <QByteArray>

namespace vandolin {

// Replaces `salida` with the code of `cuenta` bytes from `datos`.
void Comprimir_Lzw(const char *datos, qsizetype cuenta, QByteArray &salida);
QByteArray Comprimir_Lzw(const QByteArray &datos);

// Replaces `salida` with the bytes that `cuenta` bytes of code stand for.  False, with `salida`
// emptied, when the code is damaged (an unknown code or command, a dictionary overflow, no end
// command) or would give more than `maxSalida` bytes.
bool Descomprimir_Lzw(const char *codigo, qsizetype cuenta, QByteArray &salida, qsizetype maxSalida);
bool Descomprimir_Lzw(const QByteArray &codigo, QByteArray &salida, qsizetype maxSalida);

// Largest code the codec writes for `cuenta` input bytes (for sizing output areas).
qsizetype Tamano_Maximo_Lzw(qsizetype cuenta);

} // namespace vandolin

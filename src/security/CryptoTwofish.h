#pragma once
// Twofish with a 128-bit key (16 rounds, as published by its authors) in cipher feedback mode
// with 8-bit feedback.  The feedback register starts as the encryption, under the same key, of
// a block of sixteen bytes of value 255, so every call with equal key and data gives equal
// output.  Output length equals input length.  The key schedule and the register are
// overwritten with bytes of value 255 before a call returns.

#include <QByteArray>

namespace vandolin {

constexpr int TamBloqueTwofish = 16;
constexpr int MinClaveTwofish = 1;   // shorter keys are padded with zero bytes to 16
constexpr int MaxClaveTwofish = 16;

// One block enciphered under a key of 1 to 16 bytes (zero-padded); the building block of the
// feedback mode, kept visible for known-answer checks.  Empty when the sizes are wrong.
QByteArray Twofish128_Cifrar_Bloque(const QByteArray &clave, const QByteArray &bloque);

// CFB-8 over `cuenta` bytes from `origen` into `destino` (which may be the same area).  The key
// must have 1 to 16 bytes; returns false (touching nothing) when it does not.
bool Twofish_Cfb8_Cifrar(const QByteArray &clave, const char *origen, char *destino, qsizetype cuenta);
bool Twofish_Cfb8_Descifrar(const QByteArray &clave, const char *origen, char *destino, qsizetype cuenta);

} // namespace vandolin

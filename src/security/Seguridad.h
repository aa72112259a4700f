#pragma once
// The program's one cipher and its two built-in keys.
//
// Texts are handled as the program always has: one byte per character, in Windows-1252 (the
// same mapping as the settings file, so a cipher text stored there reads back byte for byte;
// characters it cannot hold become '?').  The cipher keeps the length:
// a text of n characters enciphers to n characters, a buffer of n bytes to n bytes.  Equal
// texts under equal keys give equal cipher texts (every call starts afresh).
//
// A key text must have 2 to 16 characters.  Any other length shows a warning titled with the
// routine's name ("Encripta", "Desencripta", "Encripta buffer", "Desencripta buffer") saying
// "El tamaño de la clave encriptadora no es correcto", and the result is empty.

#include <QByteArray>
#include <QString>

namespace vandolin {

// Text forms.
QString Encripta(const QString &texto, const QString &clave);
QString Desencripta(const QString &texto, const QString &clave);

// Buffer forms: `cuenta` bytes from `datos`; the result has `cuenta` bytes (empty on a bad key).
QByteArray Encripta_Buffer(const char *datos, qsizetype cuenta, const QString &clave);
QByteArray Desencripta_Buffer(const char *datos, qsizetype cuenta, const QString &clave);
// The same over a whole byte array.
QByteArray Encripta_Buffer(const QByteArray &datos, const QString &clave);
QByteArray Desencripta_Buffer(const QByteArray &datos, const QString &clave);

// The program key (14 characters) and the second key (10 characters), built each time they
// are asked for.  Their sources are secrets (settings/Secretos.h): the install can replace
// them; never log or show what these return.
QString Clave_Programa();
QString Clave_Secundaria();

// The one-byte-per-character conversions used by the text forms, for callers that keep a
// cipher text as bytes (settings fields, file headers).  Every byte reads back to itself.
QByteArray Bytes_De_Texto(const QString &texto);
QString Texto_De_Bytes(const QByteArray &bytes);

} // namespace vandolin

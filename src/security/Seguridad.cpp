/*
 * Ciphers texts and byte buffers under a key text, and builds the program's two built-in keys.
 * Every public form goes through aplicar. It first converts the key to one byte per character and
 * checks its length with preparar_clave; on a bad length it warns and returns an empty result.
 * Otherwise it calls Twofish_Cfb8_Cifrar or Twofish_Cfb8_Descifrar into an output as long as the
 * input. The text forms wrap this in the Windows-1252 conversions, and each built-in key is a
 * secret's prefix enciphered under the key-building secret.
 */
#include "security/Seguridad.h"

#include "security/CryptoTwofish.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Secretos.h"
#include "shell/Interaccion.h"

namespace vandolin {

namespace {

// Bounds in bytes, checked after conversion; with one byte per character they equal the key text's
// character count.
constexpr int MinClave = 2;
constexpr int MaxClave = 16;
constexpr int LongClavePrograma = 14;
constexpr int LongClaveSecundaria = 10;

// A function-local static, built on the first warning and shared by all later ones.
const QString &mensaje_tamano_clave()
{
    static const QString texto = QStringLiteral("El tamaño de la clave encriptadora no es correcto");
    return texto;
}

// The key's bytes when its length suits the cipher; otherwise the warning titled with the
// routine's name, and false.
bool preparar_clave(const QString &clave, const char *rutina, QByteArray &bytes)
{
    bytes = Bytes_De_Texto(clave);
    if (bytes.size() < MinClave || bytes.size() > MaxClave) {
        Avisar(QString::fromLatin1(rutina), mensaje_tamano_clave(), TipoAviso::Advertencia);
        return false;
    }
    return true;
}

enum class tSentido { Cifrar, Descifrar };

QByteArray aplicar(tSentido sentido, const char *datos, qsizetype cuenta, const QString &clave,
                   const char *rutina)
{
    QByteArray bytesClave;
    // The key is checked first, so a bad key warns even when the data is empty or null; empty or
    // null data with a good key returns empty silently.
    if (!preparar_clave(clave, rutina, bytesClave) || cuenta <= 0 || datos == nullptr)
        return QByteArray();
    // Sized to the input, so n bytes in give n bytes out.
    QByteArray salida(cuenta, Qt::Uninitialized);
    if (sentido == tSentido::Cifrar)
        Twofish_Cfb8_Cifrar(bytesClave, datos, salida.data(), cuenta);
    else
        Twofish_Cfb8_Descifrar(bytesClave, datos, salida.data(), cuenta);
    // Overwrites the key copy before its buffer is released, so the key bytes do not remain in
    // freed memory.
    bytesClave.fill('\xFF');
    return salida;
}

// A key built from a secret text: the text's first `longitud` characters enciphered under the
// key-building text.
QString clave_construida(tSecreto origen, int longitud)
{
    // left() returns the whole secret when it is shorter than longitud. The key-building secret is
    // itself a key text, so it must be 2 to 16 characters; otherwise Encripta warns and the built
    // key is empty.
    const QString texto = Secreto(origen).left(longitud);
    return Encripta(texto, Secreto(tSecreto::ClaveDeClaves));
}

} // namespace

QByteArray Bytes_De_Texto(const QString &texto)
{
    return Codificar_Windows1252(texto);
}

QString Texto_De_Bytes(const QByteArray &bytes)
{
    return Decodificar_Windows1252(bytes);
}

QString Encripta(const QString &texto, const QString &clave)
{
    const QByteArray bytes = Bytes_De_Texto(texto);
    return Texto_De_Bytes(aplicar(tSentido::Cifrar, bytes.constData(), bytes.size(), clave, "Encripta"));
}

QString Desencripta(const QString &texto, const QString &clave)
{
    const QByteArray bytes = Bytes_De_Texto(texto);
    return Texto_De_Bytes(
        aplicar(tSentido::Descifrar, bytes.constData(), bytes.size(), clave, "Desencripta"));
}

QByteArray Encripta_Buffer(const char *datos, qsizetype cuenta, const QString &clave)
{
    return aplicar(tSentido::Cifrar, datos, cuenta, clave, "Encripta buffer");
}

QByteArray Desencripta_Buffer(const char *datos, qsizetype cuenta, const QString &clave)
{
    return aplicar(tSentido::Descifrar, datos, cuenta, clave, "Desencripta buffer");
}

QByteArray Encripta_Buffer(const QByteArray &datos, const QString &clave)
{
    return Encripta_Buffer(datos.constData(), datos.size(), clave);
}

QByteArray Desencripta_Buffer(const QByteArray &datos, const QString &clave)
{
    return Desencripta_Buffer(datos.constData(), datos.size(), clave);
}

QString Clave_Programa()
{
    return clave_construida(tSecreto::ClavePrograma, LongClavePrograma);
}

QString Clave_Secundaria()
{
    return clave_construida(tSecreto::ClaveSecundaria, LongClaveSecundaria);
}

} // namespace vandolin

/*
 * Gives the value in force for each tSecreto: an override from the [Secretos] section of the
 * settings file when it holds a usable string, else the built-in bytes unmasked. incorporado maps
 * a secret to its key name, masked bytes, length and seed; desenmascarar replays a xorshift
 * keystream from that seed and XORs it over the bytes. The settings file is opened and read again
 * on every call, and no value is cached.
 */
#include "settings/Secretos.h"

#include "shell/Excepcion.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cstdint>
#include <iterator>

namespace vandolin {

namespace {

// Built-in values, masked with a keystream of their own so that no secret stands in the
// program file as readable text.
const unsigned char MascaraClaveTablas[] = {
    0x86, 0x6A, 0xD8, 0x1B, 0x82, 0xF7, 0x73, 0xD6, 0x5E, 0x65,
    0x16, 0x4F, 0xA5, 0xAC, 0x31, 0xD2, 0x25, 0x23, 0x84, 0xD2};
const unsigned char MascaraClaveTablasAntigua[] = {
    0xD1, 0x85, 0x19, 0xC9, 0xB5, 0x5C, 0xDD, 0x50, 0x2C, 0x8D, 0x74, 0xAF, 0x61, 0x10};
const unsigned char MascaraClavePrograma[] = {
    0x7B, 0xBF, 0x6B, 0xC9, 0xDD, 0x3A, 0xCC, 0x07, 0x82, 0x67,
    0x14, 0x57, 0x93, 0xE2, 0x2E, 0xA0, 0x1E, 0x48, 0x75, 0x66};
const unsigned char MascaraClaveSecundaria[] = {
    0x32, 0xD3, 0xCA, 0x2F, 0x64, 0xE2, 0x98, 0xA1, 0x8E, 0x2F};
const unsigned char MascaraClaveDeClaves[] = {
    0x88, 0x0F, 0x59, 0x93, 0xA3, 0x01, 0x0E, 0xB2, 0x09, 0xD8, 0x55, 0x20};
const unsigned char MascaraUsuarioPrimeraConexion[] = {0x77, 0xB5, 0xAD, 0xF2, 0x99};
const unsigned char MascaraPasswordPrimeraConexion[] = {0x78, 0xDD, 0x0A, 0xC9};

// Everything needed to unmask one secret and to look it up in the settings file.
struct tSecretoIncorporado
{
    // Used both as the INI key under "Secretos/" and as the text Nombre_Secreto returns.
    const char *nombre;
    const unsigned char *bytes;
    // Taken from std::size of the array, so no terminating byte is expected or produced.
    int longitud;
    // Starting state of the keystream; each secret has its own seed.
    std::uint32_t semilla;
};

// ClaveTablas is handled after the switch, so an enum value that matches no case also gets the
// ClaveTablas entry.
tSecretoIncorporado incorporado(tSecreto secreto)
{
    switch (secreto) {
    case tSecreto::ClaveTablasAntigua:
        return {"ClaveTablasAntigua", MascaraClaveTablasAntigua,
                int(std::size(MascaraClaveTablasAntigua)), 0x9E3779B1u};
    case tSecreto::ClavePrograma:
        return {"ClavePrograma", MascaraClavePrograma, int(std::size(MascaraClavePrograma)),
                0x3C6EF372u};
    case tSecreto::ClaveSecundaria:
        return {"ClaveSecundaria", MascaraClaveSecundaria, int(std::size(MascaraClaveSecundaria)),
                0xA54FF53Au};
    case tSecreto::ClaveDeClaves:
        return {"ClaveDeClaves", MascaraClaveDeClaves, int(std::size(MascaraClaveDeClaves)),
                0x510E527Fu};
    case tSecreto::UsuarioPrimeraConexion:
        return {"UsuarioPrimeraConexion", MascaraUsuarioPrimeraConexion,
                int(std::size(MascaraUsuarioPrimeraConexion)), 0x9B05688Cu};
    case tSecreto::PasswordPrimeraConexion:
        return {"PasswordPrimeraConexion", MascaraPasswordPrimeraConexion,
                int(std::size(MascaraPasswordPrimeraConexion)), 0x1F83D9ABu};
    case tSecreto::ClaveTablas:
        break;
    }
    return {"ClaveTablas", MascaraClaveTablas, int(std::size(MascaraClaveTablas)), 0x5A17C3E9u};
}

// One xorshift32 step (shifts 13, 17, 5); the sequence is fully set by the seed, so the same seed
// always yields the same stream.
std::uint32_t siguiente(std::uint32_t s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

QString desenmascarar(const tSecretoIncorporado &s)
{
    // Uninitialized is enough because the loop writes every byte.
    QByteArray texto(s.longitud, Qt::Uninitialized);
    std::uint32_t estado = s.semilla;
    for (int i = 0; i < s.longitud; ++i) {
        // The state advances before its first use, so the seed itself is never applied to a byte.
        estado = siguiente(estado);
        // Each byte is XORed with two slices of the state: bits 0–7 and bits 11–18.
        texto[i] = char(s.bytes[i] ^ (estado & 0xFF) ^ ((estado >> 11) & 0xFF));
    }
    // The unmasked bytes are read as UTF-8.
    const QString r = QString::fromUtf8(texto);
    // Overwrites the temporary buffer once the QString holding the result exists.
    texto.fill('\0');
    return r;
}

// The settings file's value of a secret; empty when it gives none that can be used.
QString valorFichero(const QString &nombre)
{
    const QString fichero = Fichero_Secretos();
    // No file, or a path that is not a regular file, means no override.
    if (!QFileInfo(fichero).isFile())
        return QString();
    const QSettings ajustes(fichero, QSettings::IniFormat);
    // The "Secretos/" prefix selects the [Secretos] section of the INI file.
    const QVariant valor = ajustes.value(QStringLiteral("Secretos/") + nombre);
    if (!valor.isValid())
        return QString();
    // QSettings turns an unquoted value with commas into a string list, which fails this test; the
    // notice names the key and the file but never the value.
    if (valor.typeId() != QMetaType::QString) {
        // An unquoted comma makes the value a list: say so without showing it.
        Anotar_Error(ErrorPrograma(QStringLiteral("The value of \"%1\" in %2 cannot be read (quote a value "
                                                  "that holds a comma); the built-in value is used")
                                       .arg(nombre, fichero)));
        return QString();
    }
    return valor.toString();
}

} // namespace

QString Nombre_Secreto(tSecreto secreto)
{
    return QString::fromLatin1(incorporado(secreto).nombre);
}

QString Fichero_Secretos()
{
    return QDir(Carpeta_Programa()).filePath(QStringLiteral("Secretos.ini"));
}

QString Secreto(tSecreto secreto)
{
    const tSecretoIncorporado s = incorporado(secreto);
    const QString propio = valorFichero(QString::fromLatin1(s.nombre));
    // An empty value from the file, including one written explicitly as empty, falls back to the
    // built-in value.
    return propio.isEmpty() ? desenmascarar(s) : propio;
}

} // namespace vandolin

#pragma once
// Readers and writers of the program's LZW code and of its encrypted data container, written
// for the tests from the layout alone (the block cipher from nettle, the rest by hand), so that
// the program's own codec and container code are checked against an independent view.

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace pruebas {

// Twofish-128 in CFB-8 with the register started from the encryption of sixteen 255 bytes.
QByteArray CifrarCfb8(const QByteArray &clave, const QByteArray &datos);
QByteArray DescifrarCfb8(const QByteArray &clave, const QByteArray &datos);

// LZW as the layout describes it.
struct LzwLeido
{
    bool ok = false;
    QByteArray datos;
    std::vector<int> codigos; // every code read, escapes and commands included
    int ensanchamientos = 0;  // commands 1
    int vaciados = 0;         // commands 2, the opening one included
    int anchoMaximo = 9;
};
LzwLeido LeerLzw(const QByteArray &codigo);
QByteArray EscribirLzw(const QByteArray &datos);
// Packs codes of one width each, least significant bit first, dropping an unfinished last byte.
QByteArray EmpaquetarCodigos(const std::vector<std::pair<int, int>> &codigosYAnchos);

// PBKDF2-HMAC-SHA256 with 100000 iterations, preceded by the salt: the header's password check.
QByteArray ComprobacionPassword(const QByteArray &passwordTablas, const QByteArray &sal);

struct FicheroLeido
{
    QString nombre;
    qint32 tamano = 0;
    QByteArray datos;
    QList<qint32> trozos; // lengths of the chunks, in order
    bool marcaFin = false;
};

struct ContenedorLeido
{
    bool ok = false;
    QString error;
    int offset = 0;   // byte 38
    int longitud = 0; // byte 39
    bool rellenoCorrecto = false;   // the header outside the three places is the enciphered asterisks
    bool passwordCorrecta = false;  // the password check accepts the table password
    qint32 cuenta = 0;
    QList<FicheroLeido> ficheros;
};
ContenedorLeido LeerContenedor(const QByteArray &bytes, const QByteArray &passwordTablas,
                               const QByteArray &claveSecundaria);

struct FicheroEscrito
{
    QByteArray nombre; // as it goes into the file (before enciphering)
    QByteArray datos;
};
// A container built from the layout (offset o given, salt of sixteen 7s).
QByteArray EscribirContenedor(const QList<FicheroEscrito> &ficheros, const QByteArray &passwordTablas,
                              const QByteArray &claveSecundaria, int offset = 100);

} // namespace pruebas

#pragma once
// The program password.
//
// The password the user types is never kept.  It becomes the table password
// (Encripta(password, program key), same length), with which the two main tables BdPpal and
// BdMascotas are encrypted.  For the session the program keeps only the password store,
// Encripta(table password, second key), in memory; it is empty at start until the tables open
// with a typed password.  The settings keep the flag PasswordRecordada and, in a multi-user
// install, the table password in ZonaPassword (50 characters: filler = Encripta of 50 equal
// characters under the program key; character 0 an offset o from 2 to 18, character 1 the
// length n, characters o .. o + n - 1 the table password).
//
// Nothing here logs or shows a password, a table password or the store.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandolin {

struct trOpciones;

constexpr int LongitudMinimaPassword = 4;
constexpr int LongitudMaximaPassword = 15;
constexpr int MinOffsetZonaPassword = 2;
constexpr int MaxOffsetZonaPassword = 18;

// --- Rules of a new password -------------------------------------------------------------------

enum class tErrorPasswordNueva { Ninguno, Corta, Distintas };
// Length first (at least 4 characters), then both entries equal, compared exactly.
tErrorPasswordNueva Comprobar_Password_Nueva(const QString &password, const QString &confirmacion);
// "The password must have at least 4 characters" / "The passwords do not match" / empty.
QString Texto_Error_Password_Nueva(tErrorPasswordNueva error);

// --- Derived values ------------------------------------------------------------------------------

// Encripta(password, program key).
QString Password_Tablas_De(const QString &password);
// Encripta(table password, second key); empty for an empty table password.
QString Almacen_De_Password_Tablas(const QString &passwordTablas);

// --- ZonaPassword ----------------------------------------------------------------------------------

// 50 enciphered characters of filler: Encripta of 50 copies of `caracter` under the program key.
QByteArray Relleno_ZonaPassword(char caracter);
// The filler of remembered passwords (asterisks) with the table password at `offset` (2..18;
// any other value draws one at random).
QByteArray Zona_Con_Password(const QString &passwordTablas, int offset = 0);
// The table password kept in the zone; empty when `recordada` is false, or the zone is not
// whole or holds no valid offset and length.
QString Password_De_Zona(const QByteArray &zona, bool recordada);

// --- The password of the session -------------------------------------------------------------------

// The store (in memory only).
QString Almacen_Password();
void Fijar_Almacen_Password(const QString &almacen);

// Set password: single-user, the store takes the password; multi-user, ZonaPassword remembers
// its table password (the store follows on the next settings write).  PasswordRecordada on.
void Fijar_Password(trOpciones &opciones, const QString &password, bool multiusuario);
// Clear password: store emptied; PasswordRecordada, EmpaquetarDatos, PasswordGeneral,
// PasswordRestaurar and PasswordOpciones off (PasswordSeguridad stays).
void Borrar_Password(trOpciones &opciones);
// The tables opened with a typed password: the store takes it, PasswordRecordada on.
void Recordar_Password_Tecleada(trOpciones &opciones, const QString &password);
// Multi-user settings write: the store is rebuilt from ZonaPassword.
void Actualizar_Almacen_Desde_Zona(const trOpciones &opciones, bool multiusuario);

bool Hay_Password(const trOpciones &opciones);
// From the store when it is not empty; else, multi-user, from ZonaPassword; else empty.
QString Password_Tablas_Actual(const trOpciones &opciones, bool multiusuario);

// Every table password known in this session (the current one first): the tables may still
// be encrypted with an earlier one until they are re-protected.  Never includes an empty text.
QStringList Passwords_Tablas_Conocidas(const trOpciones &opciones, bool multiusuario);
// A table password the tables may carry from now on (a restored backup's), known for the session.
void Agregar_Password_Conocida(const QString &passwordTablas);
// Forgets the earlier table passwords (after the tables were re-protected).
void Olvidar_Passwords_Anteriores();

// --- Asking ---------------------------------------------------------------------------------------

// Whether a typed text is the expected value: with no expected value anything is; otherwise
// the text (enciphered under the key when one is given) equals it.
bool Password_Esperada(const QString &tecleada, const QString &esperada, const QString &clave);

// --- Engine password request ---------------------------------------------------------------------

// The attempt counter and the typed password (they start at 0 and empty).
struct tEstadoPeticionClave
{
    int intentos = 0;
    QString tecleada;
};

struct tPeticionClave
{
    bool passwordGeneral = false; // settings PasswordGeneral
    QString almacen;              // the store as it is now
    // Asks with the title "Access to "<product>" data"; nothing when cancelled.
    std::function<std::optional<QString>(const QString &titulo)> pedir;
    // Shows the warning "The password is not valid".
    std::function<void()> avisarNoValida;
};

// One request of the engine.  Returns the table password to give the engine before it tries
// again, or nothing to give up.  At most two typed passwords are given in all.
std::optional<QString> Atender_Peticion_Clave(tEstadoPeticionClave &estado, const tPeticionClave &peticion);

// --- Re-protecting the main tables ---------------------------------------------------------------

// Whether a table file opens with a table password (empty: a file without encryption).  Reads
// only; leaves nothing behind.
bool Password_Abre_Fichero(const QString &fichero, const QString &passwordTablas);
// The two tables the program password protects.
QStringList Tablas_Protegidas();
// Re-encrypts BdPpal and then BdMascotas of the folder with `passwordNueva` (a table password,
// or the fixed table password when the program password was removed), opening them with any of
// `conocidas` or the fixed table passwords.  The databases must be closed.  False, after the
// error has been logged, when a table could not be re-encrypted (a table already done keeps its
// new password; the other keeps its old one).
bool Reproteger_Tablas(const QString &carpeta, const QString &passwordNueva, const QStringList &conocidas);

} // namespace vandolin

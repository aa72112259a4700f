/*
 * Turns the typed program password into the table password and the in-memory store, packs a table
 * password into the ZonaPassword bytes and reads it back, and keeps for the session the store plus
 * every earlier table password that may still protect the tables. The session state lives in one
 * function-local static reached through sesion(), and each change of the store goes through
 * cambiarAlmacen, so the table password it replaces joins the earlier list. Atender_Peticion_Clave
 * drives the engine's password prompts with an attempt counter the caller owns,
 * Password_Abre_Fichero tests a key against a file read-only, and Reproteger_Tablas re-keys the
 * protected tables.
 */
#include "security/PalabraAccesoCore.h"

#include "data/ConexionSqlCipher.h"
#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "security/Seguridad.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Excepcion.h"
#include "shell/Programa.h"

#include <QFileInfo>
#include <QRandomGenerator>

#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1 // declares the key functions of SQLCipher
#endif
#include <sqlcipher/sqlite3.h>

#include <exception>

namespace vandolin {

namespace {

// State of the session: the current store and the table passwords that may still be on the tables.
// It is created empty on first use and lives until the program ends.
struct tSesionPassword
{
    QString almacen;
    QStringList anteriores; // table passwords known earlier in this session
};

tSesionPassword &sesion()
{
    static tSesionPassword s;
    return s;
}

// Empty texts and duplicates are skipped, so the list only holds distinct, usable table passwords.
void recordarAnterior(const QString &passwordTablas)
{
    if (!passwordTablas.isEmpty() && !sesion().anteriores.contains(passwordTablas))
        sesion().anteriores.append(passwordTablas);
}

// Every setter of the store goes through here. Setting an empty store, as Borrar_Password does,
// still saves the password it held.
void cambiarAlmacen(const QString &almacen)
{
    // The table password the store held may still protect the tables until they are
    // re-protected: it stays known for the session.
    if (!sesion().almacen.isEmpty())
        recordarAnterior(Desencripta(sesion().almacen, Clave_Secundaria()));
    sesion().almacen = almacen;
}

} // namespace

tErrorPasswordNueva Comprobar_Password_Nueva(const QString &password, const QString &confirmacion)
{
    // Only the length limit is checked here; the upper limit is set by the edit's maximum length
    // in the dialog.
    if (password.size() < LongitudMinimaPassword)
        return tErrorPasswordNueva::Corta;
    if (password != confirmacion)
        return tErrorPasswordNueva::Distintas;
    return tErrorPasswordNueva::Ninguno;
}

QString Texto_Error_Password_Nueva(tErrorPasswordNueva error)
{
    switch (error) {
    case tErrorPasswordNueva::Corta:
        return QStringLiteral("The password must have at least %1 characters").arg(LongitudMinimaPassword);
    case tErrorPasswordNueva::Distintas:
        return QStringLiteral("The passwords do not match");
    case tErrorPasswordNueva::Ninguno:
        break;
    }
    return QString();
}

QString Password_Tablas_De(const QString &password)
{
    return password.isEmpty() ? QString() : Encripta(password, Clave_Programa());
}

QString Almacen_De_Password_Tablas(const QString &passwordTablas)
{
    return passwordTablas.isEmpty() ? QString() : Encripta(passwordTablas, Clave_Secundaria());
}

QByteArray Relleno_ZonaPassword(char caracter)
{
    return Bytes_De_Texto(Encripta(Texto_De_Bytes(QByteArray(LongitudZonaPassword, caracter)), Clave_Programa()));
}

// An offset outside the valid range, including the default 0, draws a random one from
// MinOffsetZonaPassword to MaxOffsetZonaPassword inclusive. The password is cut so it fits behind
// the offset. For example, offset 5 with an 8-byte table password writes 5 and 8 into the first
// two bytes and the password into bytes 5 to 12, leaving the rest as asterisk filler.
QByteArray Zona_Con_Password(const QString &passwordTablas, int offset)
{
    if (offset < MinOffsetZonaPassword || offset > MaxOffsetZonaPassword)
        offset = QRandomGenerator::global()->bounded(MinOffsetZonaPassword, MaxOffsetZonaPassword + 1);
    QByteArray zona = Relleno_ZonaPassword('*');
    const QByteArray bytes = Bytes_De_Texto(passwordTablas).left(LongitudZonaPassword - offset);
    zona[0] = char(offset);
    zona[1] = char(bytes.size());
    zona.replace(offset, bytes.size(), bytes);
    return zona;
}

// Reads back what Zona_Con_Password wrote. It rejects a zero length, an offset outside the range
// and a password that would run past the end of the zone, so a zone holding only filler gives an
// empty text.
QString Password_De_Zona(const QByteArray &zona, bool recordada)
{
    if (!recordada || zona.size() < LongitudZonaPassword)
        return QString();
    const int offset = quint8(zona[0]);
    const int longitud = quint8(zona[1]);
    if (offset < MinOffsetZonaPassword || offset > MaxOffsetZonaPassword || longitud == 0
        || offset + longitud > LongitudZonaPassword)
        return QString();
    return Texto_De_Bytes(zona.mid(offset, longitud));
}

QString Almacen_Password() { return sesion().almacen; }

void Fijar_Almacen_Password(const QString &almacen) { cambiarAlmacen(almacen); }

void Fijar_Password(trOpciones &opciones, const QString &password, bool multiusuario)
{
    const QString tablas = Password_Tablas_De(password);
    if (multiusuario)
        opciones.ZonaPassword = Zona_Con_Password(tablas);
    else
        cambiarAlmacen(Almacen_De_Password_Tablas(tablas));
    opciones.PasswordRecordada = true;
}

void Borrar_Password(trOpciones &opciones)
{
    cambiarAlmacen(QString());
    opciones.PasswordRecordada = false;
    opciones.EmpaquetarDatos = false;
    opciones.PasswordGeneral = false;
    opciones.PasswordRestaurar = false;
    opciones.PasswordOpciones = false;
}

void Recordar_Password_Tecleada(trOpciones &opciones, const QString &password)
{
    cambiarAlmacen(Almacen_De_Password_Tablas(Password_Tablas_De(password)));
    opciones.PasswordRecordada = true;
}

void Actualizar_Almacen_Desde_Zona(const trOpciones &opciones, bool multiusuario)
{
    if (!multiusuario)
        return;
    const QString tablas = Password_De_Zona(opciones.ZonaPassword, opciones.PasswordRecordada);
    if (!tablas.isEmpty())
        cambiarAlmacen(Almacen_De_Password_Tablas(tablas));
}

bool Hay_Password(const trOpciones &opciones) { return opciones.PasswordRecordada; }

// The store wins because it is undone in two steps: Desencripta under the second key gives back
// the table password it was built from.
QString Password_Tablas_Actual(const trOpciones &opciones, bool multiusuario)
{
    if (!sesion().almacen.isEmpty())
        return Desencripta(sesion().almacen, Clave_Secundaria());
    if (multiusuario)
        return Password_De_Zona(opciones.ZonaPassword, opciones.PasswordRecordada);
    return QString();
}

// The current password comes first, so it is the first key tried; earlier ones follow without
// repeats.
QStringList Passwords_Tablas_Conocidas(const trOpciones &opciones, bool multiusuario)
{
    QStringList lista;
    const QString actual = Password_Tablas_Actual(opciones, multiusuario);
    if (!actual.isEmpty())
        lista.append(actual);
    for (const QString &p : sesion().anteriores)
        if (!lista.contains(p))
            lista.append(p);
    return lista;
}

void Agregar_Password_Conocida(const QString &passwordTablas) { recordarAnterior(passwordTablas); }

void Olvidar_Passwords_Anteriores() { sesion().anteriores.clear(); }

// With a key the typed text is enciphered before the comparison, so it can be checked against a
// stored table password without the plain password being kept.
bool Password_Esperada(const QString &tecleada, const QString &esperada, const QString &clave)
{
    if (esperada.isEmpty())
        return true;
    return (clave.isEmpty() ? tecleada : Encripta(tecleada, clave)) == esperada;
}

// Trace: on the first call the count goes to 1 and the store is used (with PasswordGeneral) or the
// user is asked. On the second call, if nothing was typed (a cancel, or the store was used), it
// gives up; otherwise it warns, clears the text, counts 2 and asks again. A third call always
// gives up, warning first if something had been typed. A cancel returns an empty text inside the
// optional, not nothing.
std::optional<QString> Atender_Peticion_Clave(tEstadoPeticionClave &estado, const tPeticionClave &peticion)
{
    const bool habiaTecleada = !estado.tecleada.isEmpty();
    if (estado.intentos > 0 && (estado.intentos >= 2 || !habiaTecleada)) {
        if (habiaTecleada && peticion.avisarNoValida)
            peticion.avisarNoValida();
        estado.tecleada.clear();
        return std::nullopt;
    }
    ++estado.intentos;
    if (habiaTecleada) {
        if (peticion.avisarNoValida)
            peticion.avisarNoValida();
        estado.tecleada.clear();
    }
    QString password;
    if (peticion.passwordGeneral && !peticion.almacen.isEmpty())
        password = Desencripta(Desencripta(peticion.almacen, Clave_Secundaria()), Clave_Programa());
    if (password.isEmpty() && peticion.pedir) {
        const auto respuesta = peticion.pedir(QStringLiteral("Access to \"%1\" data").arg(Titulo_Producto()));
        if (respuesta)
            estado.tecleada = *respuesta;
        password = estado.tecleada;
    }
    // The engine tries again; with a password known, its table password goes first.
    return Password_Tablas_De(password);
}

// Opens the file read-only and runs a query on sqlite_master, which fails when the key is wrong.
// An empty raw key skips sqlite3_key, so that case tests the file as unencrypted.
bool Password_Abre_Fichero(const QString &fichero, const QString &passwordTablas)
{
    if (!QFileInfo(fichero).isFile())
        return false;
    sqlite3 *bd = nullptr;
    const QByteArray ruta = fichero.toUtf8();
    bool abre = false;
    if (sqlite3_open_v2(ruta.constData(), &bd, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        const QByteArray clave = tConexionSqlCipher::Clave_Bruta(passwordTablas);
        if (clave.isEmpty() || sqlite3_key(bd, clave.constData(), int(clave.size())) == SQLITE_OK)
            abre = sqlite3_exec(bd, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Runs even when the open failed, since sqlite3_open_v2 may still hand back a handle; closing
    // a null handle does nothing.
    sqlite3_close(bd);
    return abre;
}

QStringList Tablas_Protegidas() { return {QStringLiteral("BdPpal"), QStringLiteral("BdMascotas")}; }

// Every known and fixed key is registered first, so each table opens whatever password it carries.
// The loop stops at the first failure and leaves later tables untouched. Any exception is logged
// and gives false.
bool Reproteger_Tablas(const QString &carpeta, const QString &passwordNueva, const QStringList &conocidas)
{
    if (passwordNueva.isEmpty())
        return false;
    try {
        tConexionSqlCipher bd(carpeta);
        for (const QString &clave : conocidas + QStringList{Clave_Tablas(), Clave_Tablas_Antigua()})
            if (!clave.isEmpty())
                bd.Agregar_Clave(clave);
        bool hecho = true;
        for (const QString &tabla : Tablas_Protegidas()) {
            const QString fichero = bd.Fichero_Tabla(tabla);
            if (!QFileInfo::exists(fichero))
                continue;
            // A plain file cannot be re-keyed: it is rebuilt encrypted (that reports its own error).
            if (tConexionSqlCipher::Es_Fichero_Sin_Cifrar(fichero))
                hecho = Cambiar_Encriptacion_Tabla(bd, tabla, true, true, passwordNueva);
            else
                bd.Cambiar_Clave_Tabla(tabla, passwordNueva);
            if (!hecho)
                break;
        }
        bd.cerrar();
        return hecho;
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("Reproteger_Tablas"));
    }
    return false;
}

} // namespace vandolin

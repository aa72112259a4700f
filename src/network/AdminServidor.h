#pragma once
// The server side of a multi-user install, as the administration tool sets it up: the database
// with every table of the program and the two server tables, the one configuration record, and
// the users.  A user is a PostgreSQL login role (the server checks the password) plus a row of
// BdRedUsuarios with the rights and the optional address; the row never holds a password.
// Each role gets the table privileges that match its rights, so that the server refuses what
// the rights do not allow, whatever client the user runs:
//
// - every table can be read; the change stamps of BdRedConfig and the grid layouts of
//   BdConfig can be written by every user;
// - BdMascotas, BdPpal and the attachments of their records (BdBlobs): insert with "create",
//   update with "modify", delete with "delete";
// - the lookup tables (BdEspecies, BdRazas, BdPaises, BdGrupos, BdAgenda): any change with
//   "lookup tables" only;
// - an administrator holds every right, and may move the key counters on (to load records
//   with their keys).
//
// Role and database names reach SQL as quoted identifiers; a password reaches the server only
// as the verifier libpq makes of it.

#include "network/DerechosRed.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vandolin {

class tConexionBd;
class tConexionPostgres;

inline constexpr char BaseDatosServidor[] = "VandolinMU";
// The version of the server databases this tool writes.
inline constexpr char VersionAdminActual[] = "1.10";
constexpr int SegundosRefrescoDefecto = 10;
constexpr int LongitudMaximaUsuario = 15;
constexpr int LongitudMaximaClave = 15;

struct tUsuarioRed
{
    QString usuario;
    QString nombreCompleto;
    QString direccionIP; // empty: the user may connect from any address
    QString notas;
    tFlagsUsuarioRed flags;
    qint64 idRegistro = 0; // filled when read
};

// Empty when valid, else the message that says what is wrong.
QString Comprobar_Usuario_Red(const tUsuarioRed &usuario);
QString Comprobar_Clave_Red(const QString &clave);
// A version text of the configuration record (1 to 4 characters, no blanks).
QString Comprobar_Version_Red(const QString &version);

// A name as a quoted SQL identifier (inner double quotes doubled).
QString Identificador_Sql(const QString &nombre);

// The statements that give a role the privileges of its rights on the tables of the current
// database (every earlier table privilege revoked first).
QStringList Sentencias_Privilegios(const QString &rol, const tFlagsUsuarioRed &flags);

// Creates the database through a connection to another database of the same server; false
// when it exists already.
bool Crear_Base_Datos_Red(tConexionBd &servidor, const QString &base);
// Creates the tables that are missing in the database of the connection, closes the database
// to everyone but its users and writes the configuration record when there is none.
void Preparar_Tablas_Red(tConexionBd &bd, const QString &base);

// The users, by name.
QList<tUsuarioRed> Usuarios_Red(tConexionBd &bd);
void Crear_Usuario_Red(tConexionPostgres &bd, const QString &base, const tUsuarioRed &usuario,
                       const QString &clave);
// Rewrites the full name, address and rights of an existing user and its privileges.
void Cambiar_Usuario_Red(tConexionBd &bd, const tUsuarioRed &usuario);
void Cambiar_Clave_Usuario_Red(tConexionPostgres &bd, const QString &usuario, const QString &clave);
// Removes the user's row and its role.  Only roles of program users are removed.
void Quitar_Usuario_Red(tConexionBd &bd, const QString &base, const QString &usuario);

void Fijar_Versiones_Red(tConexionBd &bd, const QString &versionAdmin, const QString &versionMinPrograma);
void Fijar_Refresco_Red(tConexionBd &bd, int segundos);

// Copies the sample databases of a folder (the program's "Datos") into the server tables,
// keeping their keys.  Refused, with nothing written, when a record table holds rows already.
// Returns the number of rows copied.
int Cargar_Datos_Muestra_Red(tConexionBd &bd, const QString &carpetaMuestra);

} // namespace vandolin

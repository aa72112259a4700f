#pragma once
// The program's tables field by field, the module numbers, and the upgrade that brings table
// files written by an older version up to the current definitions.
//
// The upgrade runs in two steps on a data folder of SQLCipher table files:
// Actualizar_Version_Datos turns files that are not yet encrypted table files of ours (plain
// SQLite files of older builds) into encrypted ones; Actualizar_Estructura_Bds then brings every
// table to its expected user version, all or nothing: it works on a safety copy of the folder in
// the Temp folder and puts every file back when a table fails.  Each step asks about a backup at
// most once.  Tables carry no locale of their own (the program's text order is built in), so
// no locale rebuild ever runs.
//
// Core code never opens a window: the progress window comes in through Servicios_Estructura().

#include "data/TiposBd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vandolin {

class tConexionBd;
class tConexionSqlCipher;

// ---------------------------------------------------------------------------------------------
// Module numbers ("functions"), stored as pFuncion in BdBlobs, BdGrupos and BdAgenda.

namespace Funcion {
constexpr int Ninguna = 0;
constexpr int Mascotas = 1;
constexpr int Diario = 2;
constexpr int Fotos = 3;               // the diary's entries with a picture
constexpr int PrimeraReservada = 4;    // 4 to 10: unused slots
constexpr int UltimaReservada = 10;
constexpr int Especies = 11;
constexpr int Razas = 12;
constexpr int Paises = 13;
constexpr int Eventos = 14;            // BdGrupos rows with pFuncion 14
constexpr int Agenda = 15;             // BdAgenda rows, always pFuncion 15
constexpr int Sexos = 16;              // BdGrupos rows with pFuncion 16
constexpr int Ultima = Sexos;
} // namespace Funcion

// Table names.
namespace Tablas {
inline constexpr char BdMascotas[] = "BdMascotas";
inline constexpr char BdPpal[] = "BdPpal";
inline constexpr char BdEspecies[] = "BdEspecies";
inline constexpr char BdRazas[] = "BdRazas";
inline constexpr char BdPaises[] = "BdPaises";
inline constexpr char BdGrupos[] = "BdGrupos";
inline constexpr char BdAgenda[] = "BdAgenda";
inline constexpr char BdBlobs[] = "BdBlobs";
inline constexpr char BdConfig[] = "BdConfig";
inline constexpr char BdRedUsuarios[] = "BdRedUsuarios"; // server only
inline constexpr char BdRedConfig[] = "BdRedConfig";     // server only
} // namespace Tablas

// The pets' name index that the version-2 upgrade adds (case-insensitive, on sNombre).
inline constexpr char IndNombre[] = "IndNombre";

// ---------------------------------------------------------------------------------------------
// Definitions.  Each carries its expected user version.

// The tables of the data folder (BdMascotas ... BdConfig), in that order.
const QList<tDefTabla> &Definiciones_Tablas_Locales();
// The two tables that exist only on the server (BdRedUsuarios, BdRedConfig).
const QList<tDefTabla> &Definiciones_Tablas_Servidor();
// Registers every definition above with Registrar_Tabla (once at start; repeating is harmless).
void Registrar_Tablas_Programa();

// ---------------------------------------------------------------------------------------------
// Upgrade slots: slot n stands for module n + 1 (Nombre_Bd_Ranura gives its table).

constexpr int NumRanurasBd = 18;
constexpr int RanuraMascotas = 0;
constexpr int RanuraPpal = 1;
// 2 for slot 0 (BdMascotas), 1 for every other slot.
int Version_Esperada_Ranura(int ranura);

// ---------------------------------------------------------------------------------------------
// Seams filled by other units.

enum class tPasoEstructura { VersionDatos, Estructura };

// The progress window of one step, shown from creation until the object goes.
class tProgresoEstructura
{
public:
    virtual ~tProgresoEstructura() = default;
    virtual void Avanzar() = 0;           // bar forward by one, window repainted
    virtual void Completar() = 0;         // bar at its maximum
    virtual void Mantener(int ms) = 0;    // keeps the window up so that it can be read
};

struct tServiciosEstructura
{
    // Shows the progress window of a step with its bar at 0 of `maximo`.  Empty: no window.
    std::function<std::unique_ptr<tProgresoEstructura>(tPasoEstructura paso, int maximo)> mostrarProgreso;
    // Passwords offered beside the two table passwords (the program password, when set).
    std::function<QStringList()> clavesAdicionales;
    // Repairs one table of a folder after a failed upgrade; throws when it cannot.  By default
    // the engine's integrity check, which throws for a damaged file.
    std::function<void(const QString &carpeta, const QString &tabla)> repararTabla;
};

tServiciosEstructura &Servicios_Estructura();

// ---------------------------------------------------------------------------------------------
// The upgrade.

// The backup dialog, run when the user answers Yes to the backup question.
using tAccionBackup = std::function<void()>;

// Converts the "BD*.DAT" files of the folder that are not yet encrypted table files into
// encrypted ones (current table password, same definitions, rows and user version).  True when
// at least one file needed it (the backup question has then been asked, when allowed: with
// `preguntarBackup` set and an action given).  Failures are only logged.
bool Actualizar_Version_Datos(const QString &carpeta, bool preguntarBackup,
                              const tAccionBackup &accionBackup);

// Runs Actualizar_Version_Datos, then brings every table of the upgrade slots to its expected
// user version (BdMascotas below 2 gains IndNombre) and, when that succeeded, gives every
// table of the folder the indexes of its definition that it lacks (Completar_Indices).  A failed table puts every file of the
// folder back as it was and, with `informarErrores`, names the failed tables in an error box.
// False when something failed.
bool Actualizar_Estructura_Bds(const QString &carpeta, bool preguntarBackup, bool informarErrores,
                               const tAccionBackup &accionBackup);

// ---------------------------------------------------------------------------------------------
// Indexes.  Data written by an older version may lack indexes that the current definitions
// have; they are added on opening, on both engines, without touching a row.

// The indexes of `definicion` that its stored table lacks (matched by name, without regard to
// case).  Throws tErrorBd when the table cannot be read.
QList<tDefIndice> Indices_Que_Faltan(tConexionBd &bd, const tDefTabla &definicion);
// Creates every index of `definicion` that its stored table lacks and gives back the names
// created.  An index that cannot be built (a unique index over values that repeat) is logged
// and left out; the rows stay as they are.
QStringList Crear_Indices_Que_Faltan(tConexionBd &bd, const tDefTabla &definicion);
// The same for every table of the program that the connection holds (the data folder's
// tables; on the server also the server tables) and whose user version is not newer than its
// definition's.  A table that cannot be read is logged and skipped.
QStringList Completar_Indices(tConexionBd &bd);

// ---------------------------------------------------------------------------------------------
// Pieces shared with the database utilities.

// True for a table file that is a plain SQLite file, not yet encrypted.
bool Es_Formato_Antiguo(const QString &fichero);
// The password of the list that opens a table of the session's folder (empty for a file
// without encryption).  Throws tErrorBd when none does.
QString Clave_De_Tabla(tConexionSqlCipher &bd, const QString &tabla, const QStringList &claves);
// Rebuilding a table file is UtilDbIsam's Reconstruir_Tabla.

} // namespace vandolin

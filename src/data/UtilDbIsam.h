#pragma once
// The program's toolbox over its databases.  It keeps no state: every operation works on the
// connection or data set it is given.
//
// - Table maintenance: repair and compaction of every table of a database, the table copies
//   and rebuild files they leave, the session lock file, re-encryption of one table file.
// - Data sets: saving and restoring a data set's state around temporary filtering, re-reading
//   a data set on its current record, replicating a record posted through a working copy
//   into the module query that shows it, physical record counts.
// - SQL text: the lines of a query's SQL (its "where" and "order by" lines, its first table)
//   and the joining of filter conditions.
// - The clone helpers that build the "Vivo" working copies from the module queries.
//
// How the table operations map onto the two engines:
//
//   embedded (SQLCipher, one file "<Table>.dat" per table)
//     repair    PRAGMA integrity_check; a damaged file is rebuilt into a new file of the same
//               key from every row that can still be read, which then replaces it.  The
//               damaged file is kept as "<Table>.DBK".
//     optimise  VACUUM of the table's file; "<Table>.DBK" keeps the file as it was unless the
//               caller asks for no copy.
//     encryption  the table is rebuilt into a new file under the new key (or without one).
//     locale    tables carry no locale of their own: the text order (upper() and the NOCASE
//               collation with á é í ó ú ñ) is built into the connection for every table, so a
//               table never differs from the locale asked for and nothing is rebuilt.
//   server (PostgreSQL)
//     repair    REINDEX TABLE (the server guards its own pages);  optimise  VACUUM.
//
// A rebuild works in the file "Reconstruir_<Table>.dat" and swaps it in with one rename, so a
// table file is never left half written; an interrupted rebuild leaves only that work file,
// which Borrar_Ficheros_Obsoletos deletes.

#include "data/Dataset.h"
#include "data/TiposBd.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace vandolin {

class tConexionBd;
class tConexionSqlCipher;

// ---------------------------------------------------------------------------------------------
// Table maintenance

// The progress bar of a long table operation, as the window that shows it provides it.
struct tBarraProgreso
{
    std::function<void(int maximo)> reiniciar; // position 0, this maximum
    std::function<void(int posicion)> mover;
};

// The tables that the operations below work on: on the server, its table list; on the
// embedded engine, the plain files of the folder matching the mask (without regard to case),
// each name without its extension, in name order.  Rebuild work files are left out.
QStringList Tablas_Segun_Mascara(tConexionBd &bd, const QString &mascara);

// Repairs every table (see the header comment).  The first table that fails is reported with
// "Error repairing the file "<table>"" and ends the work; the tables after it are left as they
// are.  With no table, shows "There are no files associated with the following mask: ..." and
// returns false.  True when every table was checked and, where damaged, rebuilt.  The
// databases must be closed (no open transaction on the connection).
bool Reparar_Tablas(tConexionBd &bd, const QString &mascara, const tBarraProgreso *barra = nullptr);
// Compacts every table the same way ("Error compressing the file "<table>"").  Without
// sinCopia each table file is first copied to "<Table>.DBK".
bool Optimizar_Tablas(tConexionBd &bd, const QString &mascara, const tBarraProgreso *barra,
                      bool sinCopia);

// The copy of a table file that a repair, compaction or encryption change keeps.
QString Fichero_Copia_Tabla(const QString &carpeta, const QString &tabla);

// Deletes, in the folder, the leftovers of table work whose names start with the mask ("Bd*"):
// the table copies mask + ".DBK" (and the older copy kinds ".BBK", ".IBK", ".BUP", ".IUP",
// ".DUP"), and the files of interrupted rebuilds "Reconstruir_" + mask + ".dat" with their
// journals.  The journals of the table files themselves are never touched: a journal left
// beside a table file is what rolls back a write that was interrupted.  With borradoSeguro
// the files are wiped before they are deleted.  A failure is logged ("Error deleting obsolete
// database files"); it never stops the caller.
void Borrar_Ficheros_Obsoletos(const QString &carpeta, const QString &mascara,
                               bool borradoSeguro = false);
// The file names (relative to the folder, with wildcards) that Borrar_Ficheros_Obsoletos
// deletes for a mask.
QStringList Mascaras_Ficheros_Obsoletos(const QString &mascara);

// Deletes the session files that the embedded engine keeps in a data folder while a
// connection is open and that stay behind when a program ends abnormally: every one but
// those of this process (which belong to connections that may still be open).  The
// super-journals beside them are never touched: they decide whether an interrupted commit is
// rolled back.  Errors are ignored.
void Borrar_Fichero_Bloqueo(const QString &carpeta);

// Rebuilds the file of a table in a new file made from `definicion` (its fields and indexes,
// e.g. with an index added), under the key of `clave` (empty: no encryption), filled with every
// row and the last auto-increment value, then put in the old file's place in one rename.
void Reconstruir_Tabla(tConexionSqlCipher &bd, const tDefTabla &definicion, const QString &clave);

// Rebuilds a table file of the connection's folder with a new key: encrypted with the
// password when `encriptar` is set and the password is not empty, otherwise without
// encryption.  Fields, indexes, user version and the last auto-increment value are kept;
// the password joins the connection's list.  Without sinCopias the file as it was is kept as
// "<Table>.DBK".  A failure is reported ("Error changing the encryption of file "<table>"")
// and gives false; the table file is then as it was.
bool Cambiar_Encriptacion_Tabla(tConexionSqlCipher &bd, const QString &tabla, bool encriptar,
                                bool sinCopias, const QString &clave);

// Tables carry no locale of their own (see the header comment): checks that the table can be
// read and changes nothing.  A failure is logged ("Error changing language of file
// "<table>"") and never stops the caller.
void Cambiar_Idioma_Tabla(tConexionBd &bd, const QString &tabla, const QString &idioma,
                          bool conservarCopias);

// ---------------------------------------------------------------------------------------------
// Fields and literals

// "String", "Integer", "Boolean", "Real", "Currency", "Date", "Time", "Date and Time",
// "Autoincremental", "Binary", "Memo"; "Unknown" for anything else.
QString Nombre_Tipo_Campo(tTipoCampo tipo);
QString Nombre_Tipo_Campo(const tCampo &campo);

// A moment as both engines read a date-time in SQL: "yyyy-MM-dd HH:mm:ss" (whole seconds, 24
// hours, the form the tables store).  The caller puts it between single quotes.
QString Fecha_Hora_Sql(const QDateTime &momento);

// ---------------------------------------------------------------------------------------------
// Data set state

// The saved state of one data set.  Our tables have no current index (their order is part of
// the SQL), so no index is kept.
struct trParamBd
{
    QPointer<tDataset> dataset; // empty after restoring
    bool activo = false;
    bool filtrado = false;
    QString filtro;
    tMarcadorBd marcador;       // the current record (only when open)
    QStringList sql;            // queries only
    bool controlesDesactivados = false;
    tDataset::Evento despuesDeAbrir, despuesDeGrabar, despuesDeBorrar, despuesDeDesplazar;
};

void Guardar_Estado_Dataset(tDataset &dataset, trParamBd &estado);
// Acts only when the state belongs to this data set: puts back handlers, filter, SQL text
// (queries), open or closed, and the current record; fires the after-scroll handler once when
// open; empties the state.
void Restaurar_Estado_Dataset(tDataset &dataset, trParamBd &estado);

// ---------------------------------------------------------------------------------------------
// SQL text

// Index of the first line that, trimmed and in lower case, begins with "order by" (or with
// "where "); -1 when none.
int Linea_Order_By(const QStringList &sql);
int Linea_Order_By(const tDataset &consulta);
int Linea_Where(const QStringList &sql);
int Linea_Where(const tDataset &consulta);
// The "where" line without its "where " (any case), trimmed; empty when there is none.
QString Condicion_Where(const QStringList &sql);
QString Condicion_Where(const tDataset &consulta);
// The first word after the first "from" of the text, in lower case; empty when none.
QString Tabla_De_Sql(const QStringList &sql);
QString Tabla_De_Sql(const tDataset &consulta);
// Joins a condition to a combined condition: a blank condition changes nothing; an empty
// combination becomes the condition; otherwise "(<combined>) and (<condition>)", where a
// combination already enclosed in parentheses is not enclosed again unless it has an "or" of
// its own at the outer level.
void Unir_Condiciones(const QString &condicion, QString &combinada);

// A table data set's table; for a query "Bd" followed by its name without the first three
// characters ("QryPpal" gives "BdPpal").  A trailing ".DAT" (any case) is removed.
QString Nombre_Tabla_Dataset(const tDataset &dataset);

// ---------------------------------------------------------------------------------------------
// Re-reading and replication

// When open: re-reads the data set (a live result is refreshed, a read-only one closed and
// opened) and moves to the key (-1: the current record's key), with the after-scroll handler
// suspended meanwhile and fired once at the end.  With `espera` the wait pointer shows.
void Releer_Dataset(tDataset &dataset, const QString &campoClave, qint64 clave = -1,
                    bool espera = false);
// A query: Releer_Dataset on its current record with the wait pointer; an open table: a
// plain refresh with the wait pointer.
void Refrescar_Dataset(tDataset &dataset, const QString &campoClave);
// Brings the record `clave`, just posted or deleted through `origen`, into `destino` (another
// data set on the same table) when that is open: it is re-read on the key and its after-post
// handler runs when `origen` has the record, its after-delete handler when not.  A read-only
// target that never had a record that is gone gets the warning "Error
// Replicar_Registro_Queries_Similares: QryOut.Id no encontrado para borrarlo".  The target's
// after-scroll handler is suspended meanwhile.
void Replicar_Registro_Queries_Similares(tDataset &origen, tDataset &destino,
                                         const QString &campoClave, qint64 clave);

// The records physically in the data set's table, whatever its filters: a table data set's
// table, or the table after "from" in a query.  -1 with a warning when no table name is
// found, -1 when the table cannot be counted.
qint64 Num_Registros_Fisicos_Bd(tDataset &dataset);

// Runs "delete from <table>" with the line "where " + condition on every table of the
// database (Tablas_Segun_Mascara with "*.dat"); a table that refuses (it lacks the condition's
// field ...) is skipped.  The condition is program text; table names that are not plain
// identifiers are skipped.  With `informar`, reports success or failure.  True when at least
// one table took the statement.
bool Borrar_Registros_Todas_Tablas(tConexionBd &bd, const QString &condicion, bool informar);

// ---------------------------------------------------------------------------------------------
// Working copies

// Gives `destino` the fields of `origen` (labels, read-only marks, calculated fields and
// their handler) and its before-post, edit-error and delete-error handlers.
void Copiar_Campos_Tabla(const tDataset &origen, tDataset &destino);
// The same, plus the SQL text and the request for a live result; `destino` keeps its own
// after-post, before-delete and after-delete handlers.  `destino` must be closed.
void Copiar_Campos_Query(const tDataset &origen, tDataset &destino);
// Every data set among the owner's children whose name ends in "Vivo" becomes a copy
// (Copiar_Campos_Query) of its base query.
void Preparar_Queries_Vivo(QObject &propietario);
// The data set among the owner's children named like `vivo` without its last four
// characters; null when none.
tDataset *Query_Base_De_Vivo(const tDataset &vivo);
// The data set among the owner's children named like `consulta` plus "Vivo"; null when none.
tDataset *Query_Vivo_De(const tDataset &consulta);

} // namespace vandolin

#pragma once
// Grid mode: views bound to a module query never load or sort the whole result in memory.
// Sorting, filtering, the values offered by a column's filter button and the footer totals are
// turned into SQL here, and the module query is rebuilt by the data module's query rebuilder
// (or, when the data module has given none, by wrapping the view's base query).  Views bound to
// a table load every row and never use these handlers.
//
// The data module fills the unit-wide hooks once, before any window registers a grid.

#include "grids/ModeloGrid.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace vandolin {

class tDataset;
class tDialecto;
enum class tMotorBd;

// --- unit-wide hooks and flags ---

// Rebuilds the data set's SQL from the global filters and the view's sort and filter
// (Filtro_SQL_Vista, Orden_SQL_Vista) and reopens it.
using tConstructorQuery = std::function<void(tDataset &, const tModeloGrid &)>;
// The global-filter condition of a module query, written on the columns of its result
// (empty when none).
using tFiltroExterno = std::function<QString(tDataset &)>;
// Physical number of records of the table behind a data set; -1 when it cannot be found.
using tContadorFisico = std::function<qint64(tDataset &)>;

void Fijar_Constructor_Query(const tConstructorQuery &constructor);
void Fijar_Filtro_Externo(const tFiltroExterno &filtro);
void Fijar_Contador_Fisico(const tContadorFisico &contador);
// False while a stored layout is being restored: the grid-mode handlers then do nothing.
bool Eventos_Grid_Activos();
void Fijar_Eventos_Grid_Activos(bool valor);

// --- data modes ---

// Switches a view between loading every record and grid mode, attaching or detaching the SQL
// handlers.  Entering grid mode removes all grouping and shows the grouped columns again.
void Cambiar_Modo_Carga(tModeloGrid &vista, bool modoGrid);
// Table-bound views load everything; query-bound views use grid mode unless their table cannot
// be found; a view bound to the same query as the view before it goes to grid mode uncounted.
void Modo_Carga_Automatico(const QList<tModeloGrid *> &vistas);

// Calls the query rebuilder for a grid-mode view now (after a layout restore, or when the view
// becomes the active one); failures are reported.
void Reconstruir_Query_Vista(tModeloGrid &vista);

// --- the view as SQL ---

// The view's filter as an SQL condition without WHERE; empty when no filter applies.
QString Filtro_SQL_Vista(const tModeloGrid *vista);
// The ORDER BY list of the view; a card view uses the default-sort list ("Fecha;nombre":
// names starting with a capital A-Z or Ñ ascend, the others descend).
QString Orden_SQL_Vista(const tModeloGrid *vista, const QString &ordenDefecto = QString());
// The sort key of a span between two dates (tColumnaGrid::lapsoDesde) as an SQL expression on
// the query's result: the days from `desde` to `hasta` (to `hoy` when `hasta` is empty), null
// when a date is empty.  Field names stand between spaces, as the module queries look for them.
QString Expresion_Lapso_Sql(const tDialecto &dialecto, const QString &desde, const QString &hasta, const QDate &hoy);
// The ORDER BY items of a span column (see Lapso_Hasta_Hoy): a span to today orders by its
// start field in the opposite direction, followed by `clave` in the same direction when a key
// is given (the column is the last sort column), so that an index on the start field and the
// key serves it on both engines; a span between two fields orders by its days.
QStringList Orden_Lapso_Sql(const tDialecto &dialecto, const tColumnaGrid &columna, Qt::SortOrder orden,
                            const QString &clave = QString());
// Records the view shows: in grid mode those the query counted when it was opened, otherwise
// the rows that pass the view's filter.  0 without a data set.
int Contar_Registros_Vista(const tModeloGrid *vista);
// True when a name of a default-sort list asks for ascending order (first character A-Z or Ñ).
bool Orden_Ascendente_Nombre(const QString &nombre);

// --- the grid-mode handlers ---

// 1. The sort changed: rebuild the query keeping the data set's own filter text.
void Evento_Orden_Cambiado(tModeloGrid &vista);
// 2. The filter changed: rebuild the query with the view's new condition.
void Evento_Filtro_Cambiado(tModeloGrid &vista);
// 3. The values offered by a column's filter button: distinct (not for memo and blob fields),
// null and empty values skipped; a lookup column gives key and looked-up text.
QVector<tElementoColumna> Lista_Valores_Filtro(tModeloGrid &vista, int columna);
// 4. A filter value as SQL text: dates "yyyy-mm-dd", times "hh:mm:ss", numbers with ".",
// money as the engine stores it, texts quoted with doubled quotes and line breaks written as
// the engine's character function joined to the literal.
QString Valor_Filtro_Sql(const QVariant &valor, const tDialecto &dialecto);
// 5. The footer totals in one SQL statement over the query's current condition.
void Calcular_Resumenes_Sql(tModeloGrid &vista);

// --- helpers shared with the views ---

// The query of a data set as text (its table read whole for a table data set).
QString Sql_Dataset(const tDataset &dataset);
// The SQL text without its last outer ORDER BY (and without a trailing ";").
QString Sql_Sin_Orden(const QString &sql);
// A value read back from an aggregate or DISTINCT of the engine, turned into the field's type
// (SQLCipher keeps money as ten-thousandths).
QVariant Valor_Desde_Motor(const QVariant &valor, tTipoCampo tipo, tMotorBd motor,
                           tTipoResumen resumen = tTipoResumen::Ninguno);

} // namespace vandolin

#pragma once
// The model behind every record grid of the program: one table model over a tDataset, shown by
// the table view, the card view and the vertical grid.  Views read it only through the Qt model
// contract plus the column information, the roles and the filter criteria declared here.
//
// Two loading modes:
//  - grid mode (views bound to a module query): the rows are those of the data set, read in
//    pages as the view asks for them; sorting, filtering, filter value lists and footer totals
//    are turned into SQL by the handlers that Cambiar_Modo_Carga attaches (ModoGrid.h), which
//    rebuild the data set's query; the rows are counted once per query;
//  - load-all mode (views bound to a table): every row is read into memory once per opening,
//    and sorting, filtering and footer totals are done in memory.
// Row r of the model is always record r + 1 of the data set in grid mode, so that the current
// row and the data set's current record can follow each other.  A new model starts in grid
// mode, so that binding it to a large query never reads the query whole.

#include "data/TiposBd.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

namespace vandolin {

class tDataset;
class tDialecto;

// Roles of data() (and of headerData() for RolNombreCampo).
enum RolesGrid : int {
    RolNombreCampo = Qt::UserRole + 1, // the field name of the column
    RolValor,                          // the typed value (QString, qint64, bool, double,
                                       // tMoneda, QDate, QTime, QDateTime, QByteArray); null
                                       // for an empty value
    RolImagen,                         // the image bytes (QByteArray) of a blob column
    RolClave                           // the record key of the row
};

// Footer (and group) summary kinds; the numbers are those stored in layouts.
enum class tTipoResumen { Ninguno = 0, Suma = 1, Minimo = 2, Maximo = 3, Cuenta = 4, Media = 5 };

// The kind of view that shows the model (the card view sorts by the default-sort list).
enum class tTipoVista { Tabla, Tarjetas };

// One item of an image-combo column: the stored value and the text shown for it.
struct tElementoColumna
{
    QVariant valor;
    QString descripcion;
};

// A lookup column shows `campoResultado` of the row of `tabla` whose `campoClaveBusqueda`
// equals the data set's `campoClave`.
struct tBusquedaColumna
{
    QString campoClave;
    QString tabla;
    QString campoClaveBusqueda;
    QString campoResultado;
    bool valida() const { return !campoClave.isEmpty() && !tabla.isEmpty(); }
};

struct tColumnaGrid
{
    QString nombreCampo;                  // the data set's field (without regard to case)
    QString titulo;                       // header caption (the field's label when empty)
    tTipoCampo tipo = tTipoCampo::Texto;  // taken from the field when columns are made
    bool visible = true;
    int ancho = 0;                        // pixels; 0 lets the view decide
    int tag = 0;                          // 1 marks a search column
    tTipoResumen resumen = tTipoResumen::Ninguno; // footer summary
    int alineacionPie = 0;                // footer alignment: 0 left, 1 right, 2 centre
    bool calculado = false;               // a calculated field: never filtered, and in grid
                                          // mode never sorted
    bool ordenable = true;
    bool filtrable = true;
    // A calculated span between two dates (an age, an elapsed time; taken from the data set's
    // field), so it can be sorted in grid mode.  A span between two fields sorts, in memory and
    // through SQL, by the days from the field lapsoDesde to the field lapsoHasta; a span that
    // runs to today (lapsoHasta empty) sorts by lapsoDesde itself in the opposite direction.
    QString lapsoDesde, lapsoHasta;
    // Cell alignment: -1 by the kind of value (numbers right), 0 left, 1 right, 2 centre.
    int alineacion = -1;
    tBusquedaColumna busqueda;            // lookup column when valid
    QVector<tElementoColumna> elementos;  // image-combo items, empty for other editors
};

// One level of a multi-column sort.
struct tOrdenColumna
{
    int columna = -1;
    Qt::SortOrder orden = Qt::AscendingOrder;
    bool operator==(const tOrdenColumna &o) const { return columna == o.columna && orden == o.orden; }
};

// Orders two values as the grids sort them: empty values first, numbers and money by value,
// dates and times in time order, texts without regard to case (á é í ó ú ñ included).
int Comparar_Valores_Grid(const QVariant &a, const QVariant &b);

// An empty value of a cell: null, or an empty text.
bool Valor_Vacio(const QVariant &valor);

// True for a column that sorts as a span between two dates (see tColumnaGrid::lapsoDesde).
bool Ordena_Por_Lapso(const tColumnaGrid &columna);
// The sort key of a span: the days from `desde` to `hasta` (dates or date-times, their date
// parts); null when either is empty.
QVariant Dias_Lapso(const QVariant &desde, const QVariant &hasta);
// True for a span that runs to today (no end field).  It sorts by its start field in the
// opposite direction (less time elapsed = a later start, to the second), so that the start
// field's index serves it: an empty start sorts as the earliest one (last when the elapsed
// time ascends), and when it is the last sort column the rows' key breaks the ties in the
// start field's direction.  Memory and both engines give the same order.
bool Lapso_Hasta_Hoy(const tColumnaGrid &columna);
// The start of a span to today as a sort key: a date-time (a date counts as its midnight),
// null when empty or unreadable.
QVariant Momento_Lapso(const QVariant &valor);
// The Qt alignment of a column's cells, and of its footer (0 left, 1 right, 2 centre).
Qt::Alignment Alineacion_Columna(const tColumnaGrid &columna);
Qt::Alignment Alineacion_Horizontal(int codigo);

// The kind of number a value holds; Ninguna for anything else, flags included.
enum class tClaseNumero { Ninguna, Entero, Real, Moneda };
tClaseNumero Clase_Numero(const QVariant &valor);

// A summary over some values, as the footer and the group summaries show it.  Empty values
// never enter a sum, a minimum or a maximum; with `ignorarVacios` they are not counted either,
// and the average is taken over the values that are there (otherwise an empty value weighs as
// zero).  Sums keep the values' type: whole numbers stay whole, money (tMoneda) stays exact and
// its average rounds half away from zero.  Null when there is nothing to summarise.
QVariant Calcular_Resumen(const QVector<QVariant> &valores, tTipoResumen tipo, bool ignorarVacios);

// ---------------------------------------------------------------------------------------------
// Filter criteria: a tree of conditions (field, operator, values) joined by and / or.

enum class tOperadorFiltro {
    Igual, Distinto, Menor, MenorIgual, Mayor, MayorIgual,
    Como, NoComo,         // LIKE pattern with % and _
    Entre, NoEntre,       // two values
    EnLista, NoEnLista,   // any number of values
    EsNulo, NoEsNulo      // no value
};

enum class tEnlaceFiltro { Y, O };

struct tNodoFiltro
{
    // A condition when `campo` is set; otherwise a group of `hijos` joined by `enlace`.
    QString campo;
    tOperadorFiltro operador = tOperadorFiltro::Igual;
    QVariantList valores;
    QStringList textos;   // shown texts of the values (a value's own text when missing)
    tEnlaceFiltro enlace = tEnlaceFiltro::Y;
    bool negado = false;  // NOT in front of a group
    std::vector<tNodoFiltro> hijos;

    bool esGrupo() const { return campo.isEmpty(); }
    static tNodoFiltro Condicion(const QString &campo, tOperadorFiltro operador,
                                 const QVariantList &valores = {}, const QStringList &textos = {});
    static tNodoFiltro Grupo(tEnlaceFiltro enlace, std::vector<tNodoFiltro> hijos, bool negado = false);
    bool operator==(const tNodoFiltro &o) const;
    bool operator!=(const tNodoFiltro &o) const { return !(*this == o); }
};

class tCriterioFiltro
{
public:
    tNodoFiltro raiz;     // a group (and) holding the conditions
    bool activo = true;   // an inactive criteria is kept but not applied

    bool vacio() const;   // no condition at all
    bool aplicado() const { return activo && !vacio(); }
    void Limpiar() { raiz = tNodoFiltro(); }
    void Agregar(const tNodoFiltro &nodo) { raiz.hijos.push_back(nodo); }
    // Every condition on a field (without regard to case) taken out, e.g. before the column's
    // filter button sets a new one.
    void Quitar_Campo(const QString &campo);

    // The criteria as the filter box shows it, e.g. (Name like 'R%' or Date > 2021-01-01);
    // `titulo` gives the shown name of a field (the field name when empty).
    QString Texto(const std::function<QString(const QString &campo)> &titulo = {}) const;
    // The condition as SQL, without WHERE; empty when nothing applies.  `tipoDe`, when given,
    // tells the type of a field so that values are written as that type (texts then compare
    // without regard to case).  Fields that are not plain identifiers make the whole criteria
    // fail (tErrorBd) and never reach the SQL.
    QString Sql(const tDialecto &dialecto,
                const std::function<std::optional<tTipoCampo>(const QString &campo)> &tipoDe = {}) const;
    // True when a row passes; `valor` gives the row's value of a field.
    bool Cumple(const std::function<QVariant(const QString &campo)> &valor) const;

    bool operator==(const tCriterioFiltro &o) const { return activo == o.activo && raiz == o.raiz; }
    bool operator!=(const tCriterioFiltro &o) const { return !(*this == o); }
};

// ---------------------------------------------------------------------------------------------

class tModeloGrid : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit tModeloGrid(QObject *padre = nullptr);
    ~tModeloGrid() override;

    // --- data set ---
    // Binds the model to a data set (null unbinds).  When the model has no columns yet, it
    // makes one per field of the data set.
    void fijarDataset(tDataset *dataset);
    tDataset *dataset() const;
    // True when the data set is a query (SQL text) rather than a table.
    bool enlazadoAQuery() const;
    // The query text that grid mode builds on (the data set's SQL when it was bound).
    QString sqlBase() const { return m_sqlBase; }
    void fijarSqlBase(const QString &sql) { m_sqlBase = sql; }

    // --- columns ---
    const QVector<tColumnaGrid> &columnas() const { return m_columnas; }
    const tColumnaGrid &columna(int c) const { return m_columnas.at(c); }
    void fijarColumnas(const QVector<tColumnaGrid> &columnas);
    void fijarColumna(int c, const tColumnaGrid &columna);
    // Aligns a column's cells (0 left, 1 right, 2 centre); its footer follows.
    void Alinear_Columna(int c, int alineacion);
    // One column per field of the open (or defined) data set.
    void Crear_Columnas();
    // Column of a field, without regard to case; -1 when none.
    int Columna_De_Campo(const QString &campo) const;
    // The incremental-search column (-1 none).
    int columnaBusqueda() const { return m_columnaBusqueda; }
    void fijarColumnaBusqueda(int c) { m_columnaBusqueda = c; }
    tTipoVista tipoVista() const { return m_tipoVista; }
    void fijarTipoVista(tTipoVista tipo) { m_tipoVista = tipo; }

    // --- loading mode ---
    bool modoGrid() const { return m_modoGrid; }
    // Switches the mode and reloads.  Cambiar_Modo_Carga (ModoGrid.h) is the program's way in:
    // it also attaches or detaches the SQL handlers.
    void fijarModoGrid(bool valor);

    // --- sorting ---
    const QVector<tOrdenColumna> &orden() const { return m_orden; }
    // Replaces the whole sort (columns that cannot be sorted are left out) and applies it.
    void fijarOrden(const QVector<tOrdenColumna> &orden);
    // Adds a column to the sort, or turns its order when it is already in (Shift + click).
    void Agregar_Orden(int columna, Qt::SortOrder orden);
    void sort(int columna, Qt::SortOrder orden = Qt::AscendingOrder) override;
    bool sePuedeOrdenar(int columna) const;

    // --- filter ---
    const tCriterioFiltro &filtro() const { return m_filtro; }
    void fijarFiltro(const tCriterioFiltro &criterio);
    bool sePuedeFiltrar(int columna) const;
    // The field a condition on the column is written on: the key field of a lookup column,
    // else the column's own field.
    QString Campo_Filtro(int columna) const;

    // --- grouping (kept here so that every view of the model sees the same state; the views
    // group the rows themselves) ---
    const QVector<int> &agrupacion() const { return m_agrupacion; }
    void fijarAgrupacion(const QVector<int> &columnas);

    // --- footer summaries ---
    bool resumenesIgnoranVacios() const { return m_ignorarVacios; }
    void fijarResumenesIgnoranVacios(bool valor);
    bool tieneResumenes() const;
    // The footer value of a column (null when it has no summary or nothing to sum).
    QVariant Valor_Resumen(int columna) const;
    void fijarValorResumen(int columna, const QVariant &valor);
    // Recomputes the footer: in memory, or through the grid-mode handler.
    void Calcular_Resumenes();
    // Values offered by a column's filter button (null and empty values left out).
    QVector<tElementoColumna> Lista_Valores(int columna);

    // --- rows ---
    QVariant Valor(int fila, int columna) const;
    QVariant Clave(int fila) const;
    QString Texto_Valor(int columna, const QVariant &valor) const;
    // The row of the data set's current record (-1 none) and moving it.
    int filaActual() const;
    void fijarFilaActual(int fila);
    // Rereads everything from the data set.
    void Recargar();

    // --- grid-mode handlers (attached by Cambiar_Modo_Carga) ---
    using Manejador = std::function<void(tModeloGrid &)>;
    using ManejadorLista = std::function<QVector<tElementoColumna>(tModeloGrid &, int columna)>;
    Manejador alCambiarOrden;        // the sort changed
    Manejador alCambiarFiltro;       // the filter changed
    Manejador alCalcularResumenes;   // the footer needs its totals
    ManejadorLista alPedirListaValores;

    // --- QAbstractItemModel ---
    int rowCount(const QModelIndex &padre = QModelIndex()) const override;
    int columnCount(const QModelIndex &padre = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;

signals:
    void ordenCambiado();
    void filtroCambiado();
    void resumenesCambiados();
    void filaActualCambiada(int fila);
    void columnasCambiadas();
    void agrupacionCambiada();

private:
    struct Privado;
    void alCambiarDatos();
    void alCambiarRegistro();
    void cargarTodo();
    void aplicarEnMemoria();
    void aplicarOrden();
    void aplicarFiltro();
    int campoDe(int columna) const;
    QVariant valorFila(int fila, int campo) const;

    tDataset *m_dataset = nullptr; // cleared when the data set goes away
    QString m_sqlBase;
    QVector<tColumnaGrid> m_columnas;
    QVector<tOrdenColumna> m_orden;
    QVector<int> m_agrupacion;
    tCriterioFiltro m_filtro;
    QVector<QVariant> m_resumenes;
    bool m_modoGrid = true;
    bool m_ignorarVacios = false;
    int m_columnaBusqueda = -1;
    tTipoVista m_tipoVista = tTipoVista::Tabla;
    Privado *d;
};

} // namespace vandolin

Q_DECLARE_METATYPE(vandolin::tCriterioFiltro)

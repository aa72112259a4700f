#pragma once
// The grid helper: every record grid of the program is registered here so that all record
// lists look and behave alike.  Registration attaches a helper object (tInfocxGrid) to the
// control, named after it ("InfocxGrid" + the control's name for grids, "InfoVerticalGrid" for
// vertical grids, "InfoSpreadSheet" for spreadsheets) and owned by the window; the helper
// chains itself into the data set's events and keeps the window's record count current.
//
// The table view of the program's grids, tVistaTabla, is also here: sorting by several columns
// (Shift + header click), a footer row with the column summaries, incremental search on the
// search column and the filter box under the rows.  It serves its grid model also through the
// grouping proxy (tAgrupacion), converting its rows to the model's records and back.

#include "grids/ColumnaImagen.h"
#include "grids/ModeloGrid.h"
#include "grids/Navegador.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QAbstractButton;
class QMenu;

namespace vandolin {

class tDataset;
class tVistaVertical;
class tCajaFiltro;
class tModeloAgrupado;

// The window's operation that shows the number of available records.
using tSumideroRegistros = std::function<void(int numero)>;
// Texts for printed page headers and footers, and for a printed record's title.
using tFuenteTexto = std::function<QString()>;

// What a window hands to Inicializar_cxGrid besides the grid, itself and the caption.
struct tParametrosGrid
{
    int usuario = 0;                          // keys stored layouts (0 in single-user mode)
    QObject *repositorioEstilos = nullptr;
    std::function<void(const QModelIndex &)> dobleClic;
    tSumideroRegistros numRegistros;
    QAbstractButton *botonMenu = nullptr;     // the grid-menu toolbar button
    int imagenMenu = -1;
    QMenu *menuRegistro = nullptr;
    QObject *impresora = nullptr;             // the window's report printer component
    tFuenteTexto textoCabecera, textoPie;
    QString camposBusqueda;                   // ";"-separated field names
    QString ordenDefecto;                     // ";"-separated; a capital (A-Z, Ñ) ascends
    QString campoPrevia;                      // preview row field
};

class tInfocxGrid : public QObject
{
    Q_OBJECT
public:
    tInfocxGrid(QWidget *ventana, QWidget *control, const QString &prefijo);
    // Gives the data set back the handlers it had before registration.
    ~tInfocxGrid() override;

    QWidget *ventana() const { return m_ventana; }
    QWidget *control() const { return m_control; }
    // The control when it is a grid (a table or card view), else null.
    QAbstractItemView *grid() const { return m_grid; }
    tModeloGrid *modelo() const { return m_modelo; }
    tDataset *dataset() const;

    int usuario = 0;
    QPointer<QObject> impresora;
    tSumideroRegistros numRegistros;
    tFuenteTexto textoCabecera, textoPie, tituloImpresion;
    QString titulo;
    // "Pets (table)" / "Pets (cards)": the caption of the grid's level.
    QString tituloNivel;

    // Takes the model and data set of a view and chains the data set's events.
    void Enlazar(QAbstractItemView *grid, tModeloGrid *modelo);
    void Enlazar_Dataset(tDataset *dataset);

    // The chained events: each calls the handler that was there before, then recounts.
    void Evento_AfterOpen(tDataset &ds);
    void Evento_AfterPost(tDataset &ds);
    void Evento_AfterDelete(tDataset &ds);
    void Evento_AfterRefresh();
    void Evento_FilterChanged();
    // The view became the active one (also after a layout restore): automatic data mode,
    // the query rebuilt in grid mode, the data set opened, one after-scroll, a recount.
    void Evento_ActiveTabChanged();

private:
    void soltarDataset();

    QPointer<QWidget> m_ventana, m_control;
    QPointer<QAbstractItemView> m_grid;
    QPointer<tModeloGrid> m_modelo;
    QPointer<tDataset> m_dataset;
    std::function<void(tDataset &)> m_despuesDeAbrir, m_despuesDeGrabar, m_despuesDeBorrar;
    QMetaObject::Connection m_refresco;
};

// The helper of a control (found by name among the children of the control's owners); null
// when the control was never registered.
tInfocxGrid *Info_Grid(const QObject *control);
// The grid model behind a view (through a grouping proxy); null when there is none.
tModeloGrid *Modelo_Grid(const QAbstractItemView *vista);

// Hooks of the units that add to every registered grid (the grid menu, layouts, printing).
using tEngancheGrid = std::function<void(tInfocxGrid &, const tParametrosGrid &)>;
void Fijar_Enganche_Grid(const tEngancheGrid &enganche);

// --- registration ---
tInfocxGrid *Inicializar_cxGrid(QAbstractItemView *grid, QWidget *ventana, const QString &titulo,
                                const tParametrosGrid &parametros);
tInfocxGrid *Inicializar_cxVerticalGrid(tVistaVertical *grid, QWidget *ventana, int usuario, const QString &titulo,
                                        QObject *impresora, const tFuenteTexto &textoCabecera,
                                        const tFuenteTexto &textoPie, const tFuenteTexto &tituloImpresion,
                                        const QString &camposBusqueda);
tInfocxGrid *Inicializar_cxSpreadSheet(QWidget *libro, QWidget *ventana, int usuario, const QString &titulo,
                                       QObject *impresora, const tFuenteTexto &textoCabecera,
                                       const tFuenteTexto &textoPie);

// --- the rules registration applies, usable on their own ---
// Columns whose field is in the ";"-separated list (without regard to case) get Tag 1; the
// first becomes the incremental-search column.
void Marcar_Columnas_Busqueda(tModeloGrid &modelo, const QString &lista);
// Replaces the sort by the ";"-separated list: a name starting with A-Z or Ñ ascends, any
// other descends; names that match no column are skipped.
void Aplicar_Orden_Defecto(tModeloGrid &modelo, const QString &lista);

// --- captions and counts ---
QString Titulo_Grid(const QObject *control);
void Asignar_Titulo_Grid(const QObject *grid, const QString &texto);
void Actualizar_NumRegistros(tInfocxGrid *info);
int Contar_Registros_Vista(const QAbstractItemView *vista);
QString Filtro_SQL_Vista(const QAbstractItemView *vista);
QString Orden_SQL_Vista(const QAbstractItemView *vista, const QString &ordenDefecto = QString());

// --- editors of columns and vertical-grid rows ---
void Ocultar_Filas_Vacias(tVistaVertical *grid);
// A picture editor for a vertical-grid row that has no editor of its own (columns of table
// and card views: Columna_Imagen of ColumnaImagen.h).
void Columna_Imagen(tVistaVertical *grid, int fila);
void Fila_Numero(tVistaVertical *grid, int fila, Qt::Alignment alineacion);
void Fila_Moneda(tVistaVertical *grid, int fila, Qt::Alignment alineacion);

// ---------------------------------------------------------------------------------------------

class tPieVista;
class tVistaTabla;

// Header that shows the sort order of every sorted column (arrow and position).
class tCabeceraOrden : public QHeaderView
{
    Q_OBJECT
public:
    explicit tCabeceraOrden(QWidget *padre = nullptr);
    // The keys held with the last click (Shift adds a column to the sort, Ctrl takes it out).
    Qt::KeyboardModifiers teclasClic() const { return m_teclas; }
    // Captions wrap and the header grows to show them whole.
    bool autoAltura() const { return m_autoAltura; }
    void fijarAutoAltura(bool valor);
    // Hints on captions that their section cuts.
    bool sugerencias() const { return m_sugerencias; }
    void fijarSugerencias(bool valor) { m_sugerencias = valor; }
    // The hint of a section: its whole caption when the section cuts it, else empty.
    QString Texto_Sugerencia(int seccion) const;

protected:
    void paintSection(QPainter *pintor, const QRect &rect, int seccion) const override;
    void mousePressEvent(QMouseEvent *evento) override;
    QSize sectionSizeFromContents(int seccion) const override;
    bool viewportEvent(QEvent *evento) override;

private:
    Qt::KeyboardModifiers m_teclas;
    bool m_autoAltura = false;
    bool m_sugerencias = true;
};

// Cells of a table view: the record's text in the row's upper part when the view shows a
// preview under each record.
class tDelegadoTabla : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit tDelegadoTabla(tVistaTabla *vista);
    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;

private:
    tVistaTabla *m_vista;
};

class tVistaTabla : public QTableView, public tVistaNavegable
{
    Q_OBJECT
public:
    explicit tVistaTabla(QWidget *padre = nullptr);

    void setModel(QAbstractItemModel *modelo) override;
    // The grid model under the view's model (the model itself, or the one under the grouping proxy).
    tModeloGrid *modeloGrid() const { return m_modelo; }

    bool pieVisible() const { return m_pieVisible; }
    void fijarPieVisible(bool valor);
    tPieVista *pie() const { return m_pie; }
    tCajaFiltro *cajaFiltro() const { return m_caja; }
    // The text a footer cell shows (empty when the column has no summary).
    QString Texto_Pie(int columna) const;

    void keyboardSearch(const QString &buscado) override;

    // --- what the view options draw ---
    // The preview under each record: the text of `campo` in at most `maxLineas` lines (0: all
    // of it); an empty field or a negative count shows no preview.
    void fijarPrevia(const QString &campo, int maxLineas);
    QString campoPrevia() const { return m_campoPrevia; }
    int lineasPrevia() const { return m_lineasPrevia; }
    bool conPrevia() const { return !m_campoPrevia.isEmpty() && m_lineasPrevia >= 0 && m_columnaPrevia >= 0; }
    // Height of a row's preview (0 without preview) and of its cells above it.
    int altoPrevia(int fila) const;
    int altoBaseFila() const { return m_altoBase; }
    // The preview text of a row of the view (empty for group rows).
    QString textoPrevia(int fila) const;
    // Hints on cells whose text is cut; none on cells shown whole.
    bool sugerenciasCeldas() const { return m_sugerencias; }
    void fijarSugerenciasCeldas(bool valor) { m_sugerencias = valor; }
    // The hint of a cell: its whole text when the cell cuts it, else empty.
    QString Texto_Sugerencia(const QModelIndex &indice) const;
    void fijarCabeceraAutoAltura(bool valor);
    // The navigator's commands (the bar and the mark come with tVistaNavegable).
    void Navegar(tMovimiento movimiento) override;
    bool Ir_A_Registro_Marcado() override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    bool viewportEvent(QEvent *evento) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *evento) override;
    void currentChanged(const QModelIndex &actual, const QModelIndex &anterior) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    QVariant claveActual() const override;
    void colocarNavegador() override { colocarPartes(); }

private:
    void alPulsarCabecera(int seccion);
    void alCambiarOrden();
    void alCambiarFilaActual(int fila);
    void alReiniciar();
    void colocarPartes();
    // Rows on screen get the height their preview needs (deferred, once per change).
    void pedirAjusteFilas();
    void ajustarFilas();
    void pintarPrevias();
    // The grouping proxy between the view and its grid model; null when there is none.
    tModeloAgrupado *modeloAgrupado() const;
    // The grid row of a row of the view; -1 for group and footer rows.
    int filaGrid(const QModelIndex &indice) const;
    // The grid rows in the order the view lists them (with the records of collapsed groups).
    QVector<int> filasEnOrden() const;
    // Makes a grid row the view's current row, expanding the groups above it.
    void irAFila(int fila, int columna);

    QPointer<tModeloGrid> m_modelo;
    tPieVista *m_pie;
    tCajaFiltro *m_caja;
    bool m_pieVisible = true;
    bool m_moviendo = false;
    QString m_buscado;               // what has been typed for the incremental search
    QElapsedTimer m_ultimaTecla;
    bool m_sugerencias = true;
    QString m_campoPrevia;
    int m_lineasPrevia = -1;
    int m_columnaPrevia = -1;
    int m_altoBase = 0;
    bool m_ajustePedido = false;
    QSet<int> m_filasAjustadas;      // rows whose height differs from the base
};

// The footer row of a table view: one cell under each visible column.
class tPieVista : public QWidget
{
    Q_OBJECT
public:
    explicit tPieVista(tVistaTabla *vista);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    tVistaTabla *m_vista;
};

} // namespace vandolin

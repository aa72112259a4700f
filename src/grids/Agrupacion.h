#pragma once
// Grouping of a table view by one or more columns.
//
//  - tModeloAgrupado: a proxy over any table model that lists, for a table view, one group row
//    per distinct value of the first grouped column, the groups of the next grouped columns
//    under it, the records under the last level and, when asked, a footer row per group.
//    Group rows carry the value, the record count and the group summaries (count, sum,
//    minimum, maximum, average).  Collapsing a group takes the rows under it out of the list.
//    Without grouping the proxy is a plain pass-through that forwards every change one to one.
//  - tCajaAgrupacion: the group-by box above the grid; grouped columns appear in it as buttons,
//    and dropping a column header there groups by that column.
//  - tAgrupacion: ties a table view, its proxy and its box together: group rows across the
//    whole width with an expand button, the records indented under them, clicks and keys that
//    expand and collapse, dragging headers into the box, and hiding grouped columns.

#include "grids/ModeloGrid.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace vandolin {

// Roles of the proxy beside those of the source model.
enum RolesAgrupacion : int {
    RolTipoFila = Qt::UserRole + 40, // tTipoFilaAgrupada as int
    RolNivelGrupo,                   // 0 for the first grouped column
    RolColumnaGrupo,                 // source column of the group
    RolValorGrupo,                   // the value shared by the group's records
    RolCuentaGrupo,                  // number of records under the group
    RolTextoGrupo,                   // the text of a group row, whichever column asks
    RolFilaFuente,                   // source row of a record row (-1 for the others)
    RolExpandido                     // a group row is expanded
};

enum class tTipoFilaAgrupada { Registro = 0, Grupo = 1, PieGrupo = 2 };

// Where a group summary is shown.
enum class tPosicionResumen { FilaGrupo = 0, PieGrupo = 1 };

struct tResumenGrupo
{
    int columna = 0;
    tTipoResumen tipo = tTipoResumen::Cuenta;
    tPosicionResumen posicion = tPosicionResumen::FilaGrupo;
    bool operator==(const tResumenGrupo &o) const
    {
        return columna == o.columna && tipo == o.tipo && posicion == o.posicion;
    }
};

// When group footers show: never, under an expanded group, always (also for a collapsed group).
enum class tModoPieGrupos { Nunca = 0, AlExpandir = 1, Siempre = 2 };

// "Count = 3", "Sum = 12.50", "Min = ...", "Max = ...", "Average = ..." with the shown value.
QString Texto_Resumen(tTipoResumen tipo, const QString &valor);

class tModeloAgrupado : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit tModeloAgrupado(QObject *padre = nullptr);
    ~tModeloAgrupado() override;

    // A tModeloGrid source shares its grouping with the proxy: each follows the other.
    void setSourceModel(QAbstractItemModel *fuente);
    QAbstractItemModel *sourceModel() const { return m_fuente; }

    // --- grouping ---
    const QVector<int> &columnasAgrupadas() const { return m_columnas; }
    bool agrupado() const { return !m_columnas.isEmpty(); }
    bool estaAgrupada(int columna) const { return m_columnas.contains(columna); }
    // Replaces the grouping (columns out of range or repeated are left out).
    void fijarAgrupacion(const QVector<int> &columnas);
    // Groups by one more column at `posicion` (-1: at the end); a grouped column moves there.
    void Agrupar_Columna(int columna, int posicion = -1);
    void Desagrupar_Columna(int columna);
    void Quitar_Agrupacion() { fijarAgrupacion({}); }
    // Order of the groups of a grouped column (ascending unless set).
    Qt::SortOrder ordenGrupo(int columna) const { return m_ordenGrupos.value(columna, Qt::AscendingOrder); }
    void fijarOrdenGrupo(int columna, Qt::SortOrder orden);

    // --- expanding and collapsing (the rows under a collapsed group are not rows at all) ---
    bool estaExpandido(const QModelIndex &grupo) const;
    void Expandir(const QModelIndex &grupo);
    void Contraer(const QModelIndex &grupo);
    void Alternar(const QModelIndex &grupo);
    void Expandir_Todo();
    void Contraer_Todo();
    // Groups cannot be collapsed: every group is expanded, also after each change.
    bool gruposSiempreExpandidos() const { return m_siempreExpandidos; }
    void fijarGruposSiempreExpandidos(bool valor);
    // Every change of grouping expands all groups.
    bool expandirAlAgrupar() const { return m_expandirAlAgrupar; }
    void fijarExpandirAlAgrupar(bool valor) { m_expandirAlAgrupar = valor; }
    // The expanded groups as paths of group values; they stay expanded across reloads.
    QList<QVariantList> Grupos_Expandidos() const;
    void Expandir_Grupos(const QList<QVariantList> &rutas);

    // --- summaries ---
    const QVector<tResumenGrupo> &resumenes() const { return m_resumenes; }
    void fijarResumenes(const QVector<tResumenGrupo> &resumenes);
    bool ignorarVacios() const { return m_ignorarVacios; }
    void fijarIgnorarVacios(bool valor);
    tModoPieGrupos modoPieGrupos() const { return m_modoPie; }
    void fijarModoPieGrupos(tModoPieGrupos modo);
    // The value of one summary of a group row (null for other rows).
    QVariant Valor_Resumen(const QModelIndex &grupo, const tResumenGrupo &resumen) const;
    // Turns a summary value into text; the source's tModeloGrid formats it when there is one.
    std::function<QString(int columna, const QVariant &valor)> formatoValor;
    // The caption of a source column as the group rows show it.
    QString Titulo_Columna(int columna) const;

    // --- mapping ---
    QModelIndex mapToSource(const QModelIndex &indice) const;
    // Invalid for a record under a collapsed group.
    QModelIndex mapFromSource(const QModelIndex &fuente) const;
    // The row of a source record, expanding the groups above it that are collapsed.
    QModelIndex Mostrar_Fuente(const QModelIndex &fuente);
    // Source rows of every record in the order the groups list them, those under collapsed
    // groups included; the source's own order without grouping.
    QVector<int> Orden_Registros() const;
    tTipoFilaAgrupada tipoFila(const QModelIndex &indice) const;
    // Source rows under a group (or its footer), or the row of a record, in order.
    QVector<int> Filas_Fuente(const QModelIndex &indice) const;
    // The path of group values that leads to a group row (to find it again after a reload).
    QVariantList Ruta_Grupo(const QModelIndex &grupo) const;
    // The row of a group (invalid when it does not exist or sits under a collapsed group).
    QModelIndex Grupo_De_Ruta(const QVariantList &ruta) const;
    // The footer row of a group (invalid when footers are off or not shown).
    QModelIndex Pie_De_Grupo(const QModelIndex &grupo) const;
    // Every group row shown, in order.
    QModelIndexList Filas_Grupo() const;
    // The number of groups at every level, shown or not.
    int Numero_Grupos() const;

    // --- QAbstractItemModel ---
    int rowCount(const QModelIndex &padre = QModelIndex()) const override;
    int columnCount(const QModelIndex &padre = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &indice, const QVariant &valor, int rol = Qt::EditRole) override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;
    bool setHeaderData(int seccion, Qt::Orientation orientacion, const QVariant &valor, int rol = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    void sort(int columna, Qt::SortOrder orden = Qt::AscendingOrder) override;
    bool canFetchMore(const QModelIndex &padre) const override;
    void fetchMore(const QModelIndex &padre) override;

signals:
    // The grouped columns changed (also through fijarAgrupacion).
    void agrupacionCambiada();

private:
    struct Nodo;
    // What a persistent index stands for while the rows are rebuilt.
    struct tMarca
    {
        QPersistentModelIndex registro; // source index of a record row
        QVariantList ruta;              // the group (or the group of a footer)
        bool pie = false;
    };
    void reconstruir();
    void construirNivel(Nodo *padre, const QVector<int> &filas, int nivel);
    void agregarPie(Nodo *padre, Nodo *grupo);
    void calcularResumenes(Nodo *grupo);
    void aplanar(const Nodo *nodo, std::vector<Nodo *> &salida) const;
    void numerar(size_t desde);
    void refrescarResumenes();
    void avisarCambioGrupos();
    void empezarCambio();
    void terminarCambio();
    void cambiarEstructura(const std::function<void()> &cambio);
    QString clave(const Nodo *grupo) const;
    QVariantList ruta(const Nodo *grupo) const;
    Nodo *nodoDeRuta(const QVariantList &ruta) const;
    QString textoGrupo(const Nodo *grupo) const;
    QString textoPie(const Nodo *pie, int columna) const;
    int alineacionPie(int columna) const;
    QString formatear(int columna, const QVariant &valor) const;
    QVariant valorFuente(int fila, int columna) const;
    Nodo *nodoDe(const QModelIndex &indice) const;
    void conectarFuente();
    void desconectarFuente();
    void alCambiarDatos(const QModelIndex &desde, const QModelIndex &hasta, const QList<int> &roles);

    QPointer<QAbstractItemModel> m_fuente;
    QVector<int> m_columnas;
    QHash<int, Qt::SortOrder> m_ordenGrupos;
    QVector<tResumenGrupo> m_resumenes;
    bool m_ignorarVacios = false;
    tModoPieGrupos m_modoPie = tModoPieGrupos::AlExpandir;
    bool m_siempreExpandidos = false;
    bool m_expandirAlAgrupar = false;
    bool m_expandirTodo = false;      // the next rebuild expands every group
    QSet<QString> m_expandidos;       // keys of the expanded groups' paths
    std::unique_ptr<Nodo> m_raiz;
    std::vector<Nodo *> m_filas;      // grouped: the rows shown, in order
    std::vector<Nodo *> m_nodoDeFila; // grouped: the record node of each source row
    QModelIndexList m_persistentes;   // while the rows change
    std::vector<tMarca> m_marcas;
    QList<QMetaObject::Connection> m_conexiones;
};

// --- the models under a view ---
// The model under a proxy (a tModeloAgrupado or a QAbstractProxyModel); null for any other.
QAbstractItemModel *Modelo_Fuente(const QAbstractItemModel *modelo);
// An index of a view's model taken down through its proxies to `fuente`; invalid for group and
// footer rows, or when `fuente` is not under it.
QModelIndex Indice_En_Fuente(const QModelIndex &indice, const QAbstractItemModel *fuente);
// An index of a model as a row of `modelo`, a chain of proxies over it; with `mostrar` the
// groups above a record are expanded so that it has a row.  Invalid when it has none.
QModelIndex Indice_Desde_Fuente(const QModelIndex &fuente, QAbstractItemModel *modelo, bool mostrar = false);

// ---------------------------------------------------------------------------------------------

// MIME type of a column dragged from a header or from the group-by box: the source column
// number as text.
inline constexpr char kMimeColumnaGrid[] = "application/x-vandolin-columna";

class tCajaAgrupacion : public QWidget
{
    Q_OBJECT
public:
    explicit tCajaAgrupacion(QWidget *padre = nullptr);

    void fijarModelo(tModeloAgrupado *modelo);
    tModeloAgrupado *modelo() const { return m_modelo; }

    // The rectangle of the button of a grouped column (empty when it is not grouped).
    QRect Rect_Columna(int columna) const;
    // The grouped column whose button is at a point; -1 when none.
    int Columna_En(const QPoint &punto) const;
    // Where a column dropped at a point goes among the grouped columns.
    int Posicion_Insercion(const QPoint &punto) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QString Texto_Vacio();

signals:
    void columnaPulsada(int columna);

protected:
    void paintEvent(QPaintEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void dragEnterEvent(QDragEnterEvent *evento) override;
    void dragMoveEvent(QDragMoveEvent *evento) override;
    void dragLeaveEvent(QDragLeaveEvent *evento) override;
    void dropEvent(QDropEvent *evento) override;

private:
    QVector<QRect> rectsBotones() const;
    void pintarBoton(QPainter &pintor, const QRect &r, int columna);
    QRect rectCierre(const QRect &boton) const;
    int columnaDeMime(const QMimeData *mime) const;

    QPointer<tModeloAgrupado> m_modelo;
    int m_pulsada = -1;
    QPoint m_puntoPulsado;
    int m_marcaInsercion = -1;
};

// Width of one level of indentation of the rows under groups.
inline constexpr int kSangriaGrupo = 18;
// The expand button of a group row whose row rectangle is `fila`, at the group's level.
QRect Rect_Expansor(const QRect &fila, int nivel);

// The colours of the grids' own parts (group rows and footers, the group-by box, the footer,
// card captions and borders), worked out from a palette so that they follow the skin: the
// skins set the application's palette and style sheet, and every grid part paints with these.
struct tColoresGrid
{
    QColor bandaArriba, bandaAbajo;   // group row (and card caption) gradient
    QColor lineaBanda;                // line under a group row, card borders
    QColor textoBanda;                // group row and card caption text
    QColor sangria;                   // indentation of grouped records
    QColor fondoPie, marcoPie, textoPie; // group footers and the view's footer
    QColor caja, textoCaja;           // the group-by box
    QColor separador;                 // lines between card rows
};
tColoresGrid Colores_Grid(const QPalette &paleta);

// Paints group rows as one band with an expand button and their text, footer rows with their
// summaries, and indents the first shown column of the rows under groups.
class tDelegadoAgrupado : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override;
    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;

    // The delegate that draws record cells (the view's own delegate before grouping).
    QPointer<QAbstractItemDelegate> delegadoRegistros;
};

class tAgrupacion : public QObject
{
    Q_OBJECT
public:
    // Puts the proxy between `vista` and its current model, sets the view's delegate and
    // watches its header for drags into `caja` (which may be null).
    tAgrupacion(QTableView *vista, tCajaAgrupacion *caja, QObject *padre = nullptr);
    ~tAgrupacion() override;

    tModeloAgrupado *modelo() const { return m_modelo; }
    QTableView *vista() const { return m_vista; }
    tCajaAgrupacion *caja() const { return m_caja; }

    void Agrupar_Columna(int columna, int posicion = -1);
    void Desagrupar_Columna(int columna);
    void Quitar_Agrupacion();
    void Expandir_Todo();
    void Contraer_Todo();
    bool gruposSiempreExpandidos() const { return m_modelo->gruposSiempreExpandidos(); }
    void fijarGruposSiempreExpandidos(bool valor) { m_modelo->fijarGruposSiempreExpandidos(valor); }
    bool expandirAlAgrupar() const { return m_modelo->expandirAlAgrupar(); }
    void fijarExpandirAlAgrupar(bool valor) { m_modelo->fijarExpandirAlAgrupar(valor); }
    // A column disappears from the view while the view is grouped by it.
    bool ocultarColumnasAgrupadas() const { return m_ocultarAgrupadas; }
    void fijarOcultarColumnasAgrupadas(bool valor);

    // The logical column shown first (group rows start there).
    int primeraColumnaVisible() const;

    bool eventFilter(QObject *objeto, QEvent *evento) override;

    // Starts the drag of a header section (replaced in tests, where no drag loop can run).
    std::function<void(int columna)> arrastrarColumna;

private:
    void alCambiarAgrupacion();
    void ocultarColumna(int columna, bool oculta);
    void ajustarFilasGrupo();
    void revisarPrimeraColumna();
    void arrastrarEncabezado(int columna);
    bool teclaEnGrupo(QKeyEvent *evento);
    bool ratonEnGrupo(QMouseEvent *evento, bool doble);
    bool ratonEnCabecera(QObject *objeto, QEvent *evento);

    QPointer<QTableView> m_vista;
    QPointer<tCajaAgrupacion> m_caja;
    tModeloAgrupado *m_modelo = nullptr;
    tDelegadoAgrupado *m_delegado = nullptr;
    bool m_ocultarAgrupadas = false;
    int m_primeraConSpans = -1;       // the column the group rows start at
    QVector<int> m_columnasPrevias;
    int m_seccionPulsada = -1;
    QPoint m_puntoPulsado;
};

} // namespace vandolin

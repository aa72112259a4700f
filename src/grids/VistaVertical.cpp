/*
 * Shows one record of a table model as a two-column tree of caption and value rows, grouped under
 * category rows. tModeloFilasVerticales holds the row definitions and their parent and child
 * lists, and serves them as a Qt tree model whose value column reads the bound field of the
 * current record. tVistaVertical owns that model and connects the records model's change signals
 * so values refresh. It also offers row building, hiding and hit testing. tDelegadoVertical paints
 * category bands, captions, values, pictures and row buttons, sizes rows by wrapped text capped by
 * maxLineas, and turns a release on a row button into botonPulsado. A row's id is its insertion
 * order; it is the internal id of each of its indexes and the key into filas, hijos and columnaDe,
 * which grow together.
 */
#include "grids/VistaVertical.h"

#include "grids/Agrupacion.h"
#include "grids/ColumnaImagen.h"
#include "grids/ModeloGrid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace vandolin {

namespace {

// Used both for the bottom line drawRow draws under each row and for the right border the delegate
// draws on each cell.
const QColor kLineas(0xC0, 0xC0, 0xC0);       // silver grid lines
// Row captions and category rows follow the skin's palette.
QColor fondoTitulos(const QPalette &paleta) { return paleta.color(QPalette::AlternateBase); }
// Also used by the delegate, so the indentation band and the category cell share one colour.
QColor fondoCategoria(const QPalette &paleta) { return Colores_Grid(paleta).bandaAbajo; }
// Width of a row button; paint and sizeHint subtract it from the value's text width so wrapped
// text stops before the button.
constexpr int kAnchoBoton = 22;
constexpr int kMargen = 4;

bool esMoneda(const QVariant &v) { return v.userType() == qMetaTypeId<tMoneda>(); }

// The button of a button row sits at the right of its value cell.
QRect Boton_En_Celda(const QRect &celda)
{
    // The button keeps one pixel above and below and is at most 22 high; for a cell with right
    // 299, top 100 and height 40 this gives QRect(277, 101, 22, 22).
    return QRect(celda.right() - kAnchoBoton, celda.top() + 1, kAnchoBoton, qMin(celda.height() - 2, 22));
}

// Counts the ancestors of an index: a top-level row gives 0, a row inside a category nested in
// another gives 2; drawRow uses it for the width of the indentation band.
int Nivel(const QModelIndex &indice)
{
    int nivel = 0;
    for (QModelIndex p = indice.parent(); p.isValid(); p = p.parent())
        ++nivel;
    return nivel;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The rows as a tree model of two columns (caption, value).  An index carries its row number
// as internal id; the value column reads the bound field of the current record.

class tModeloFilasVerticales : public QAbstractItemModel
{
public:
    explicit tModeloFilasVerticales(QObject *padre) : QAbstractItemModel(padre) {}

    // Row definitions indexed by id; agregar rewrites each one's categoria to the parent it was
    // actually given.
    std::vector<tFilaVertical> filas;
    // One entry per row, so hijos[id] is valid for every id; it only fills for category rows.
    std::vector<QVector<int>> hijos;  // children of each row
    QVector<int> raiz;                // top-level rows
    // Goes null if the records model is destroyed, which hayRegistro and buscarColumna check.
    QPointer<QAbstractItemModel> registros;
    // Row of registros whose values are shown; -1 when no record is shown.
    int registro = -1;
    // Filled by agregar and recalcularColumnas, so it holds one entry per row of filas.
    QVector<int> columnaDe;           // model column of each row's field (-1 none)

    // A negative row stands for the root, so -1 gives the top-level list.
    const QVector<int> &hijosDe(int fila) const { return fila < 0 ? raiz : hijos[size_t(fila)]; }

    // A row can only go under an existing category added before it; any other categoria, such as 5
    // while only 3 rows exist, makes it top level. This keeps every child's id greater than its
    // parent's.
    int agregar(const tFilaVertical &nueva)
    {
        const int padre = nueva.categoria >= 0 && nueva.categoria < int(filas.size())
                                  && filas[size_t(nueva.categoria)].esCategoria()
                              ? nueva.categoria : -1;
        const int id = int(filas.size());
        // Computed before the row is pushed, while hijosDe and indiceDe still see the old state
        // that beginInsertRows needs.
        const QModelIndex indicePadre = padre < 0 ? QModelIndex() : indiceDe(padre, 0);
        // The new row always goes at the end of its parent's children.
        const int posicion = int(hijosDe(padre).size());
        beginInsertRows(indicePadre, posicion, posicion);
        filas.push_back(nueva);
        filas.back().categoria = padre;
        hijos.emplace_back();
        (padre < 0 ? raiz : hijos[size_t(padre)]) << id;
        // Without a records model yet this stores -1; fijarModeloRegistros recomputes it later
        // through recalcularColumnas.
        columnaDe << buscarColumna(nueva.campo);
        endInsertRows();
        return id;
    }

    // The row position is found by a linear search of its parent's children, so the cost grows
    // with the number of siblings.
    QModelIndex indiceDe(int id, int columna) const
    {
        if (id < 0 || id >= int(filas.size()))
            return {};
        const int posicion = int(hijosDe(filas[size_t(id)].categoria).indexOf(id));
        return createIndex(posicion, columna, quintptr(id));
    }

    int idDe(const QModelIndex &indice) const { return indice.isValid() ? int(indice.internalId()) : -1; }

    // Looks a field up in this order: the tModeloGrid's own lookup, then the RolNombreCampo
    // header, then the displayed header text, all without regard to case. The first match wins,
    // and category rows, whose field is empty, always get -1.
    int buscarColumna(const QString &campo) const
    {
        if (campo.isEmpty() || !registros)
            return -1;
        if (auto *grid = qobject_cast<tModeloGrid *>(registros.data()))
            return grid->Columna_De_Campo(campo);
        const int total = registros->columnCount();
        for (int c = 0; c < total; ++c)
            if (registros->headerData(c, Qt::Horizontal, RolNombreCampo).toString().compare(campo, Qt::CaseInsensitive) == 0)
                return c;
        for (int c = 0; c < total; ++c)
            if (registros->headerData(c, Qt::Horizontal).toString().compare(campo, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    // Rebuilds every row's column after the records model changes shape, then refreshes all
    // values.
    void recalcularColumnas()
    {
        for (size_t i = 0; i < filas.size(); ++i)
            columnaDe[int(i)] = buscarColumna(filas[i].campo);
        avisarValores();
    }

    // Emits one dataChanged per value cell. Category rows are skipped because their value column
    // shows nothing.
    void avisarValores()
    {
        for (size_t i = 0; i < filas.size(); ++i)
            if (!filas[i].esCategoria()) {
                const QModelIndex v = indiceDe(int(i), 1);
                emit dataChanged(v, v);
            }
    }

    bool hayRegistro() const
    {
        // Also rejects a stored row that is now past the end after rows were removed.
        return registros && registro >= 0 && registro < registros->rowCount();
    }

    QModelIndex celdaFuente(int id) const
    {
        // value() gives -1 for an id outside columnaDe, so an unknown id yields an invalid index.
        const int columna = columnaDe.value(id, -1);
        return hayRegistro() && columna >= 0 ? registros->index(registro, columna) : QModelIndex();
    }

    QVariant valorDe(int id) const
    {
        const QModelIndex celda = celdaFuente(id);
        const QVariant v = celda.data(RolValor);
        // RolValor is preferred; the edit value is used when the source gives no RolValor.
        return v.isValid() ? v : celda.data(Qt::EditRole);
    }

    QString textoDe(int id) const
    {
        const tFilaVertical &f = filas[size_t(id)];
        const QModelIndex celda = celdaFuente(id);
        // A picture row shows no text; the delegate paints the picture instead.
        if (f.editor == tEditorFila::Imagen)
            return QString();
        const QVariant v = valorDe(id);
        const QLocale locale;
        if (f.editor == tEditorFila::Moneda && !v.isNull() && v.isValid())
            return locale.toString(esMoneda(v) ? v.value<tMoneda>().Real() : v.toDouble(), 'f', 2);
        // Every other editor shows the source cell's own display text.
        return celda.data(Qt::DisplayRole).toString();
    }

    // Nothing to show: no record, no value, an empty text or picture, or a hidden false.
    bool vacia(int id) const
    {
        const tFilaVertical &f = filas[size_t(id)];
        // A row whose field has no column, or any row while no record is shown, counts as empty.
        if (!hayRegistro() || columnaDe.value(id, -1) < 0)
            return true;
        if (f.editor == tEditorFila::Imagen)
            return Imagen_De_Celda(celdaFuente(id)).isNull();
        const QVariant v = valorDe(id);
        if (!v.isValid() || v.isNull())
            return true;
        if (v.typeId() == QMetaType::QString)
            return v.toString().isEmpty();
        if (v.typeId() == QMetaType::QByteArray)
            return v.toByteArray().isEmpty();
        // A true value is always shown; a false one counts as empty only for rows with
        // ocultarFalso.
        if (v.typeId() == QMetaType::Bool)
            return f.ocultarFalso && !v.toBool();
        // Any other type, numbers of value zero included, counts as having something to show.
        return false;
    }

    // --- QAbstractItemModel ---
    QModelIndex index(int fila, int columna, const QModelIndex &padre = QModelIndex()) const override
    {
        // Only column-0 indexes can be parents, so value cells never have children.
        if (columna < 0 || columna > 1 || (padre.isValid() && padre.column() != 0))
            return {};
        const QVector<int> &lista = hijosDe(padre.isValid() ? idDe(padre) : -1);
        // The internal id is the row id taken from the parent's list, not the position.
        return fila >= 0 && fila < lista.size() ? createIndex(fila, columna, quintptr(lista[fila])) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &indice) const override
    {
        const int id = idDe(indice);
        // A top-level row's categoria is -1, for which indiceDe returns an invalid index, the
        // root.
        return id < 0 ? QModelIndex() : indiceDe(filas[size_t(id)].categoria, 0);
    }
    int rowCount(const QModelIndex &padre = QModelIndex()) const override
    {
        if (padre.isValid() && padre.column() != 0)
            return 0;
        return int(hijosDe(padre.isValid() ? idDe(padre) : -1).size());
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override
    {
        const int id = idDe(indice);
        if (id < 0)
            return {};
        const tFilaVertical &f = filas[size_t(id)];
        // Captions and whole category rows give only their title, and only for the display role in
        // column 0; a category's value cell stays empty because the category spans the row.
        if (indice.column() == 0 || f.esCategoria())
            return rol == Qt::DisplayRole && indice.column() == 0 ? QVariant(f.titulo) : QVariant();
        switch (rol) {
        case Qt::DisplayRole: return textoDe(id);
        case Qt::TextAlignmentRole: return int(f.alineacion);
        // Tooltips and decorations are not forwarded from the source cell; they come back empty.
        case Qt::ToolTipRole: return QVariant();
        case Qt::DecorationRole: return QVariant();
        // Any other role, such as colours or fonts, is read from the source cell of the current
        // record.
        default: return celdaFuente(id).data(rol);
        }
    }
    Qt::ItemFlags flags(const QModelIndex &indice) const override
    {
        // Items are never editable; records are not edited through this view.
        return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

// ---------------------------------------------------------------------------------------------

tVistaVertical::tVistaVertical(QWidget *padre) : QTreeView(padre), m_filas(new tModeloFilasVerticales(this))
{
    setModel(m_filas);
    // The delegate paints every cell, sizes rows and catches row-button clicks.
    setItemDelegate(new tDelegadoVertical(this));
    setHeaderHidden(true);
    // Rows differ in height with wrapped text and pictures, so uniform heights must stay off.
    setUniformRowHeights(false);
    setWordWrap(true);
    // This indentation also sets the width of drawRow's coloured band and is subtracted twice from
    // the caption width in the delegate's sizeHint.
    setIndentation(12);
    setRootIsDecorated(true);
    setAllColumnsShowFocus(false);
    setSelectionBehavior(SelectItems);
    setSelectionMode(SingleSelection);
    // No edit is ever started, in line with the delegate's createEditor returning null.
    setEditTriggers(NoEditTriggers);
    setExpandsOnDoubleClick(true);
    setAnimated(false);
    setMouseTracking(true);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 150);
    setColumnWidth(1, 250);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Runs after every insertion, so each category spans both columns and is expanded; a category
    // the user collapsed opens again whenever any row is added.
    connect(m_filas, &QAbstractItemModel::rowsInserted, this, [this] { ajustarCategorias(); });
}

tVistaVertical::~tVistaVertical() = default;

void tVistaVertical::fijarModeloRegistros(QAbstractItemModel *registros)
{
    // Drops every connection from the previous model to this view, the grid's filaActualCambiada
    // one included.
    if (m_filas->registros)
        disconnect(m_filas->registros, nullptr, this, nullptr);
    m_filas->registros = registros;
    // Starts on the first record when there is one; a tModeloGrid overrides this with its own
    // current row below.
    m_filas->registro = registros && registros->rowCount() > 0 ? 0 : -1;
    if (registros) {
        // For value-only changes the bound columns still hold, so notifying the cells and
        // repainting is enough.
        auto valores = [this] { m_filas->avisarValores(); viewport()->update(); };
        auto estructura = [this] {
            // Clamps a record left past the end: with record 9 and the model shrunk to 5 rows it
            // becomes 4, and an emptied model gives -1, no record.
            if (m_filas->registro >= m_filas->registros->rowCount())
                m_filas->registro = m_filas->registros->rowCount() - 1;
            m_filas->recalcularColumnas();
            viewport()->update();
        };
        connect(registros, &QAbstractItemModel::dataChanged, this, valores);
        connect(registros, &QAbstractItemModel::headerDataChanged, this, estructura);
        connect(registros, &QAbstractItemModel::modelReset, this, estructura);
        connect(registros, &QAbstractItemModel::rowsRemoved, this, estructura);
        connect(registros, &QAbstractItemModel::rowsInserted, this, estructura);
        connect(registros, &QAbstractItemModel::columnsInserted, this, estructura);
        connect(registros, &QAbstractItemModel::columnsRemoved, this, estructura);
        connect(registros, &QAbstractItemModel::layoutChanged, this, valores);
        if (auto *grid = qobject_cast<tModeloGrid *>(registros)) {
            // From then on the shown record follows the grid's current row.
            m_filas->registro = grid->filaActual();
            connect(grid, &tModeloGrid::filaActualCambiada, this, [this](int fila) { fijarRegistro(fila); });
        }
    }
    // Also runs when registros is null, leaving every row unbound with column -1.
    m_filas->recalcularColumnas();
    viewport()->update();
}

QAbstractItemModel *tVistaVertical::modeloRegistros() const { return m_filas->registros; }

int tVistaVertical::registro() const { return m_filas->registro; }

void tVistaVertical::fijarRegistro(int fila)
{
    const int total = m_filas->registros ? m_filas->registros->rowCount() : 0;
    // Any row outside the model, or any row at all without a model, means no record (-1).
    const int nueva = fila >= 0 && fila < total ? fila : -1;
    // Setting the shown record again does nothing, which avoids refreshing every cell.
    if (nueva == m_filas->registro)
        return;
    m_filas->registro = nueva;
    m_filas->avisarValores();
    doItemsLayout(); // rows may change height with the new texts
}

void tVistaVertical::Seguir_Seleccion(QItemSelectionModel *seleccion)
{
    // Only one selection is followed at a time; the previous connection is dropped first.
    if (m_conexionSeleccion)
        disconnect(m_conexionSeleccion);
    m_seleccion = seleccion;
    if (!seleccion)
        return;
    m_conexionSeleccion = connect(seleccion, &QItemSelectionModel::currentRowChanged, this,
                                  [this](const QModelIndex &actual) { seguirFila(actual); });
    // Synchronises at once with the selection's current row instead of waiting for the next
    // change.
    seguirFila(seleccion->currentIndex());
}

// The record of a row of the followed view (which may show the records through a grouping
// proxy); a group row leaves the record shown.
void tVistaVertical::seguirFila(const QModelIndex &actual)
{
    if (!actual.isValid()) {
        fijarRegistro(-1);
        return;
    }
    // Maps the followed view's index down through its proxies to the records model; an invalid
    // result comes from a row with no record.
    const QModelIndex registro = Indice_En_Fuente(actual, m_filas->registros);
    if (registro.isValid())
        fijarRegistro(registro.row());
}

int tVistaVertical::Agregar_Categoria(const QString &titulo, const QString &nombre, int categoria)
{
    tFilaVertical f;
    f.titulo = titulo;
    // A missing name is built from the count of rows before this one, for example "Categoria3"
    // when three rows exist. A category never gets a field, which is what makes esCategoria true.
    f.nombre = nombre.isEmpty() ? QStringLiteral("Categoria%1").arg(m_filas->filas.size()) : nombre;
    f.categoria = categoria;
    return m_filas->agregar(f);
}

int tVistaVertical::Agregar_Fila(const QString &titulo, const QString &campo, int categoria,
                                 tEditorFila editor, const QString &nombre)
{
    tFilaVertical f;
    f.titulo = titulo;
    // A row always has a field; a missing one is kept as a name that matches no column.
    f.campo = campo.isEmpty() ? QStringLiteral("?") : campo;
    f.editor = editor;
    // A missing name is built from the field, so a row bound to "Importe" is named "FilaImporte".
    f.nombre = nombre.isEmpty() ? QStringLiteral("Fila%1").arg(f.campo) : nombre;
    f.categoria = categoria;
    // Numbers and money are aligned right from the start; Fila_Numero and Fila_Moneda can change
    // that only while the row still has the text editor.
    if (editor == tEditorFila::Numero || editor == tEditorFila::Moneda)
        f.alineacion = Qt::AlignRight | Qt::AlignVCenter;
    return m_filas->agregar(f);
}

int tVistaVertical::numFilas() const { return int(m_filas->filas.size()); }

// at() throws for an id outside the rows.
const tFilaVertical &tVistaVertical::fila(int fila) const { return m_filas->filas.at(size_t(fila)); }

// Among rows with the same name, the first added is found.
int tVistaVertical::Fila_De_Nombre(const QString &nombre) const
{
    for (int i = 0; i < numFilas(); ++i)
        if (m_filas->filas[size_t(i)].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Categories have no field and are skipped; among rows bound to the same field the first added is
// found.
int tVistaVertical::Fila_De_Campo(const QString &campo) const
{
    for (int i = 0; i < numFilas(); ++i)
        if (!m_filas->filas[size_t(i)].esCategoria()
            && m_filas->filas[size_t(i)].campo.compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

// Gives an editor row that still has the plain text editor another editor.
bool Cambiar_Editor(std::vector<tFilaVertical> &filas, int fila, tEditorFila editor)
{
    // Only an editor row that still has the text editor is changed, so a second call for the same
    // row is refused and returns false.
    if (fila < 0 || fila >= int(filas.size()) || filas[size_t(fila)].esCategoria()
        || filas[size_t(fila)].editor != tEditorFila::Texto)
        return false;
    filas[size_t(fila)].editor = editor;
    return true;
}

} // namespace

void tVistaVertical::Fila_Numero(int fila, Qt::Alignment alineacion)
{
    // The alignment is applied only when the editor really changed; values are refreshed either
    // way.
    if (Cambiar_Editor(m_filas->filas, fila, tEditorFila::Numero))
        m_filas->filas[size_t(fila)].alineacion = alineacion | Qt::AlignVCenter;
    m_filas->avisarValores();
}

void tVistaVertical::Fila_Moneda(int fila, Qt::Alignment alineacion)
{
    if (Cambiar_Editor(m_filas->filas, fila, tEditorFila::Moneda))
        m_filas->filas[size_t(fila)].alineacion = alineacion | Qt::AlignVCenter;
    m_filas->avisarValores();
}

void tVistaVertical::Fila_Imagen(int fila)
{
    Cambiar_Editor(m_filas->filas, fila, tEditorFila::Imagen);
    m_filas->avisarValores();
    // A picture row takes altoImagen in height, so the layout must be redone.
    doItemsLayout();
}

void tVistaVertical::Fila_Boton(int fila)
{
    Cambiar_Editor(m_filas->filas, fila, tEditorFila::Boton);
    m_filas->avisarValores();
}

// Nothing is refreshed here; the flag acts on the next Ocultar_Filas_Vacias or Texto_Valor_En.
void tVistaVertical::fijarOcultarFalso(int fila, bool valor)
{
    if (fila >= 0 && fila < numFilas())
        m_filas->filas[size_t(fila)].ocultarFalso = valor;
}

void tVistaVertical::Marcar_Campos_Busqueda(const QString &lista)
{
    // Wrapping the list and each field in ';' makes only whole names match: for "a;bc" the field
    // "b" is searched as ";b;" inside ";a;bc;" and is not found. A Tag set here is never reset to
    // 0.
    const QString buscada = QLatin1Char(';') + lista.toLower() + QLatin1Char(';');
    for (tFilaVertical &f : m_filas->filas)
        if (!f.esCategoria() && buscada.contains(QLatin1Char(';') + f.campo.toLower() + QLatin1Char(';')))
            f.tag = 1;
}

QModelIndex tVistaVertical::Indice_Fila(int fila, int columna) const { return m_filas->indiceDe(fila, columna); }

bool tVistaVertical::filaOculta(int fila) const
{
    // A row that does not exist counts as hidden.
    const QModelIndex i = Indice_Fila(fila);
    return !i.isValid() || isRowHidden(i.row(), i.parent());
}

void tVistaVertical::fijarFilaOculta(int fila, bool oculta)
{
    const QModelIndex i = Indice_Fila(fila);
    if (i.isValid())
        setRowHidden(i.row(), i.parent(), oculta);
}

void tVistaVertical::Ocultar_Filas_Vacias()
{
    // Updates stay off while every row is hidden or shown, so the view repaints once at the end.
    setUpdatesEnabled(false);
    std::vector<bool> visible(m_filas->filas.size(), false);
    // Editor rows are judged first, because categories depend on them.
    for (int i = 0; i < numFilas(); ++i)
        if (!fila(i).esCategoria())
            visible[size_t(i)] = !m_filas->vacia(i);
    // Categories from the last to the first: nested categories come after their parents.
    for (int i = numFilas() - 1; i >= 0; --i) {
        if (!fila(i).esCategoria())
            continue;
        bool alguna = false;
        for (int h : m_filas->hijos[size_t(i)])
            alguna = alguna || visible[size_t(h)];
        // A category is visible when any of its children is; for a category holding an empty row
        // and a nested category with one filled row, the nested one is visible first and this one
        // follows from it.
        visible[size_t(i)] = alguna;
    }
    // Every row is set, so rows hidden for an earlier record come back when they now have
    // something to show.
    for (int i = 0; i < numFilas(); ++i)
        fijarFilaOculta(i, !visible[size_t(i)]);
    setUpdatesEnabled(true);
}

void tVistaVertical::Mostrar_Todas_Filas()
{
    for (int i = 0; i < numFilas(); ++i)
        fijarFilaOculta(i, false);
}

void tVistaVertical::fijarMaxLineas(int lineas)
{
    // 0 means no limit, because sizeHint caps lines only when maxLineas is above 0; negative
    // values become 0.
    m_maxLineas = qMax(0, lineas);
    doItemsLayout();
}

void tVistaVertical::fijarAltoImagen(int alto)
{
    // Picture rows are never lower than 16 pixels.
    m_altoImagen = qMax(16, alto);
    doItemsLayout();
}

void tVistaVertical::ajustarCategorias()
{
    for (int i = 0; i < numFilas(); ++i)
        if (fila(i).esCategoria()) {
            const QModelIndex c = Indice_Fila(i);
            // A category spans both columns so its title can use the whole row.
            setFirstColumnSpanned(c.row(), c.parent(), true);
            expand(c);
        }
}

QRect tVistaVertical::Rect_Boton(const QModelIndex &valor) const
{
    return Boton_En_Celda(visualRect(valor));
}

tPuntoVertical tVistaVertical::Punto_En(const QPoint &punto) const
{
    tPuntoVertical p;
    const QModelIndex i = indexAt(punto);
    if (!i.isValid())
        return p;
    p.fila = m_filas->idDe(i);
    const tFilaVertical &f = fila(p.fila);
    p.categoria = f.esCategoria();
    p.etiqueta = !p.categoria && i.column() == 0;
    p.valor = !p.categoria && i.column() == 1;
    // The button counts only on the value cell of a button row, and only inside the rect the
    // delegate paints it in.
    p.boton = p.valor && f.editor == tEditorFila::Boton && Rect_Boton(i).contains(punto);
    return p;
}

QString tVistaVertical::Texto_Valor_En(const QPoint &punto) const
{
    const tPuntoVertical p = Punto_En(punto);
    // Captions, categories and values with nothing to show all give an empty text.
    if (!p.valor || m_filas->vacia(p.fila))
        return QString();
    return m_filas->textoDe(p.fila);
}

QSize tVistaVertical::sizeHint() const { return QSize(400, 300); }

void tVistaVertical::drawRow(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const
{
    const int id = m_filas->idDe(indice);
    const bool categoria = id >= 0 && fila(id).esCategoria();
    // The indentation band at the left takes the colour of the captions so the tree reads as one.
    const QRect izquierda(0, opcion.rect.top(), indentation() * (1 + Nivel(indice)), opcion.rect.height());
    pintor->fillRect(izquierda, categoria ? fondoCategoria(opcion.palette) : fondoTitulos(opcion.palette));
    // The base class paints the cells after the band, and the bottom line is drawn last so it lies
    // over the cell contents.
    QTreeView::drawRow(pintor, opcion, indice);
    pintor->save();
    pintor->setPen(kLineas);
    pintor->drawLine(opcion.rect.left(), opcion.rect.bottom(), opcion.rect.right(), opcion.rect.bottom());
    pintor->restore();
}

// ---------------------------------------------------------------------------------------------

tDelegadoVertical::tDelegadoVertical(tVistaVertical *vista) : QStyledItemDelegate(vista), m_vista(vista) {}

void tDelegadoVertical::paint(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const
{
    // The delegate is only installed on tVistaVertical, whose model is always a
    // tModeloFilasVerticales.
    const auto *modelo = static_cast<const tModeloFilasVerticales *>(indice.model());
    const int id = modelo->idDe(indice);
    const tFilaVertical &f = modelo->filas[size_t(id)];
    const QRect r = opcion.rect;
    pintor->save();
    if (f.esCategoria()) {
        // A category spans the row, so one cell paints the whole band with the palette's band
        // colours.
        pintor->fillRect(r, fondoCategoria(opcion.palette));
        QFont negrita = opcion.font;
        negrita.setBold(true);
        pintor->setFont(negrita);
        pintor->setPen(Colores_Grid(opcion.palette).textoBanda);
        pintor->drawText(r.adjusted(kMargen, 0, -kMargen, 0), Qt::AlignVCenter | Qt::AlignLeft, f.titulo);
        pintor->restore();
        return;
    }
    const bool seleccionada = opcion.state & QStyle::State_Selected;
    if (indice.column() == 0) {
        // A selected caption is shown in a light shade of the highlight colour instead of the full
        // highlight.
        pintor->fillRect(r, seleccionada ? opcion.palette.color(QPalette::Highlight).lighter(170) : fondoTitulos(opcion.palette));
        pintor->setPen(opcion.palette.color(QPalette::Text));
        pintor->drawText(r.adjusted(kMargen, kMargen, -kMargen, -kMargen), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         f.titulo);
    } else {
        QStyleOptionViewItem celda = opcion;
        // Takes the value's text, font and colours from the model's data roles before the rect and
        // alignment are overridden.
        initStyleOption(&celda, indice);
        if (f.editor == tEditorFila::Imagen) {
            pintor->fillRect(r, opcion.palette.color(QPalette::Base));
            tDelegadoImagen::Pintar_Imagen(pintor, r.adjusted(2, 2, -2, -2), Imagen_De_Celda(modelo->celdaFuente(id)));
        } else {
            // The value's first line sits on the caption's.
            QRect texto = r.adjusted(0, kMargen, 0, -kMargen / 2);
            if (f.editor == tEditorFila::Boton)
                texto.setRight(r.right() - kAnchoBoton - 1);
            celda.rect = texto;
            celda.displayAlignment = f.alineacion;
            // Unless only one line is allowed (0 means no limit), a vertically centred value is
            // top-aligned so a wrapped value starts on the caption's first line.
            if (f.alineacion & Qt::AlignVCenter && m_vista->maxLineas() != 1)
                celda.displayAlignment = (f.alineacion & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            celda.features |= QStyleOptionViewItem::WrapText;
            celda.textElideMode = Qt::ElideRight;
            // No focus frame is drawn on values.
            celda.state &= ~QStyle::State_HasFocus;
            const QWidget *w = opcion.widget;
            (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &celda, pintor, w);
            if (f.editor == tEditorFila::Boton) {
                QStyleOptionButton boton;
                boton.rect = Boton_En_Celda(r);
                boton.text = QStringLiteral("…");
                boton.state = QStyle::State_Enabled | QStyle::State_Raised;
                (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &boton, pintor, w);
            }
        }
    }
    pintor->setPen(kLineas);
    // The right border separates the caption from the value.
    pintor->drawLine(r.topRight(), r.bottomRight());
    pintor->restore();
}

QSize tDelegadoVertical::sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const
{
    const auto *modelo = static_cast<const tModeloFilasVerticales *>(indice.model());
    const tFilaVertical &f = modelo->filas[size_t(modelo->idDe(indice))];
    const int linea = opcion.fontMetrics.lineSpacing();
    // One line plus a margin above and below is the height of a single-line row.
    const int base = linea + 2 * kMargen;
    if (f.esCategoria())
        return QSize(10, base + 2);
    if (f.editor == tEditorFila::Imagen)
        return QSize(10, indice.column() == 1 ? m_vista->altoImagen() : base);
    const int columna = indice.column();
    // The width the text can wrap in: for a 250-pixel value column and the text editor this is
    // 242; a caption also loses two indentations.
    int ancho = m_vista->columnWidth(columna) - 2 * kMargen - (f.editor == tEditorFila::Boton ? kAnchoBoton : 0);
    if (columna == 0)
        ancho -= m_vista->indentation() * 2;
    const QString texto = columna == 0 ? f.titulo : indice.data(Qt::DisplayRole).toString();
    const QRect necesario = opcion.fontMetrics.boundingRect(QRect(0, 0, qMax(20, ancho), 100000),
                                                            Qt::TextWordWrap, texto);
    // Rounds lines up: with a line spacing of 16 and text needing 40 pixels this gives 3 lines and
    // a height of 56; with maxLineas 2 it becomes 40.
    int lineas = qMax(1, (necesario.height() + linea - 1) / linea);
    if (m_vista->maxLineas() > 0)
        lineas = qMin(lineas, m_vista->maxLineas());
    return QSize(10, lineas * linea + 2 * kMargen);
}

bool tDelegadoVertical::editorEvent(QEvent *evento, QAbstractItemModel *modelo, const QStyleOptionViewItem &opcion,
                                    const QModelIndex &indice)
{
    // Only a mouse release on a value cell can hit a row button.
    if (evento->type() == QEvent::MouseButtonRelease && indice.column() == 1) {
        const auto *filas = static_cast<const tModeloFilasVerticales *>(modelo);
        const int id = filas->idDe(indice);
        const auto *raton = static_cast<QMouseEvent *>(evento);
        if (id >= 0 && filas->filas[size_t(id)].editor == tEditorFila::Boton
            && Boton_En_Celda(opcion.rect).contains(raton->position().toPoint())) {
            emit m_vista->botonPulsado(id);
            // The click is consumed, so the base class does not also handle it as a selection.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(evento, modelo, opcion, indice);
}

} // namespace vandolin

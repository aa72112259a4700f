/*
 * Groups the rows of a table view by the values of chosen columns, with per-group summaries,
 * footer rows and a box where grouped columns are dropped. tModeloAgrupado is a flat proxy model:
 * from the source rows it builds a tree of group, record and footer nodes, and lists the expanded
 * part of that tree as the rows it shows. Source signals either rebuild the tree inside a reset or
 * inside a layout change that carries selection and current row over by source index or by group
 * value path. The set of expanded group keys and the grouping columns outlive each rebuild, and a
 * tModeloGrid source keeps the grouping for every view of it. tCajaAgrupacion, tDelegadoAgrupado
 * and tAgrupacion put this model under a QTableView: it replaces the view's model and delegate,
 * spans group rows, turns clicks and keys into expand and collapse, and starts header drags into
 * the box.
 */
#include "grids/Agrupacion.h"

#include "shell/Comun.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>
#include <numeric>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Values and summaries

namespace {

// Counts currency, whole and real values alike as numbers; only tClaseNumero::Ninguna is not one.
bool esNumero(const QVariant &v) { return Clase_Numero(v) != tClaseNumero::Ninguna; }

// A key under which equal values of a column fall into one group (texts without regard to case).
QString claveAgrupacion(const QVariant &v)
{
    // Every value Valor_Vacio calls empty gets the one key made of a single NUL character, so all
    // empties fall into a single group.
    if (Valor_Vacio(v))
        return QString(QChar(0));
    // Currency is keyed by its real value under the same "n" prefix as other numbers, so a
    // currency 5 and a double 5.0 both give "n5" and share a group; 17 significant digits keep
    // distinct doubles apart.
    if (Clase_Numero(v) == tClaseNumero::Moneda)
        return QLatin1Char('n') + QString::number(v.value<tMoneda>().Real(), 'g', 17);
    if (esNumero(v))
        return QLatin1Char('n') + QString::number(v.toDouble(), 'g', 17);
    // The one-letter prefixes keep kinds apart: the text "5" keys as "s5" and the number 5 as
    // "n5", so they never share a group.
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('s') + Mayusculas(v.toString());
    // Byte arrays are keyed by a hash of their contents, not by the bytes themselves.
    if (v.typeId() == QMetaType::QByteArray)
        return QLatin1Char('b') + QString::number(qHash(v.toByteArray()));
    // Any other type is keyed by its type name plus its text, so a date and a text that print the
    // same still differ.
    return QString::fromLatin1(v.typeName()) + v.toString();
}

// Fallback text for a value when no hook or grid formats it: numbers in the default locale
// (currency and reals with two decimals, so 1234.5 reads "1,234.50" in an English locale), dates
// short, times as HH:mm:ss, booleans Yes/No.
QString formatoGenerico(const QVariant &v)
{
    const QLocale locale;
    switch (Clase_Numero(v)) {
    case tClaseNumero::Moneda: return locale.toString(v.value<tMoneda>().Real(), 'f', 2);
    case tClaseNumero::Entero: return locale.toString(v.toLongLong());
    case tClaseNumero::Real: return locale.toString(v.toDouble(), 'f', 2);
    case tClaseNumero::Ninguna: break;
    }
    switch (v.typeId()) {
    case QMetaType::QDate: return locale.toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: return locale.toString(v.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    default: return v.toString();
    }
}

} // namespace

// Labels a summary value with its kind, e.g. Suma with "1,200.00" gives "Sum = 1,200.00"; Ninguno
// leaves the value unlabelled.
QString Texto_Resumen(tTipoResumen tipo, const QString &valor)
{
    switch (tipo) {
    case tTipoResumen::Cuenta: return QStringLiteral("Count = %1").arg(valor);
    case tTipoResumen::Suma: return QStringLiteral("Sum = %1").arg(valor);
    case tTipoResumen::Minimo: return QStringLiteral("Min = %1").arg(valor);
    case tTipoResumen::Maximo: return QStringLiteral("Max = %1").arg(valor);
    case tTipoResumen::Media: return QStringLiteral("Average = %1").arg(valor);
    case tTipoResumen::Ninguno: break;
    }
    return valor;
}

// ---------------------------------------------------------------------------------------------
// The proxy keeps the groups as a tree and shows its expanded part as a list: m_filas holds the
// nodes of the rows shown, in order, and every node knows its row (-1 while hidden).  Without
// grouping there is no tree and the rows are the source's.

struct tModeloAgrupado::Nodo
{
    // A default node is a record leaf; the root is also built with the default, which is why the
    // walks up the tree stop at it as it is not a group.
    tTipoFilaAgrupada tipo = tTipoFilaAgrupada::Registro;
    Nodo *padre = nullptr;
    int filaFuente = -1;   // records
    int nivel = -1;        // groups (and the footer of a group)
    int columna = -1;      // groups
    QVariant valor;        // groups
    QVector<int> filas;    // groups: source rows under the group
    QVector<QVariant> resumenes; // groups: one value per summary item
    // A footer points at the group it sums up rather than holding summaries of its own; it may sit
    // either under that group or beside it.
    Nodo *grupo = nullptr; // footers: the group they sum up
    bool expandido = false;
    int fila = -1;         // row shown, -1 while hidden
    // Each node owns its children; m_filas and m_nodoDeFila hold raw pointers into this tree, so
    // they are valid only until the next reconstruir frees it.
    std::vector<std::unique_ptr<Nodo>> hijos;

    // Takes ownership and sets the back link; the raw pointer returned stays valid as the vector
    // grows, because only the unique_ptr moves, not the node.
    Nodo *agregar(std::unique_ptr<Nodo> hijo)
    {
        hijo->padre = this;
        hijos.push_back(std::move(hijo));
        return hijos.back().get();
    }
    // Footers and records both answer false, so callers tell them apart by tipo.
    bool esGrupo() const { return tipo == tTipoFilaAgrupada::Grupo; }
};

// The root exists from the start, so m_raiz is never null for the walks that begin at it.
tModeloAgrupado::tModeloAgrupado(QObject *padre)
    : QAbstractTableModel(padre), m_raiz(std::make_unique<Nodo>())
{
}

tModeloAgrupado::~tModeloAgrupado() = default;

// The whole switch happens inside one reset; the old source's connections are cut first so none of
// its signals reaches this model halfway. Only a tModeloGrid brings a grouping with it; any other
// source starts ungrouped.
void tModeloAgrupado::setSourceModel(QAbstractItemModel *fuente)
{
    beginResetModel();
    desconectarFuente();
    m_fuente = fuente;
    m_columnas.clear();
    if (auto *grid = qobject_cast<tModeloGrid *>(fuente))
        m_columnas = grid->agrupacion();
    conectarFuente();
    reconstruir();
    endResetModel();
}

// --- reacting to the source ---

void tModeloAgrupado::conectarFuente()
{
    // Connections are collected in m_conexiones so that desconectarFuente can later cut exactly
    // these and no other.
    if (!m_fuente)
        return;
    auto *f = m_fuente.data();
    // Rows in and out: one to one without grouping, a reset with it.
    m_conexiones << connect(f, &QAbstractItemModel::rowsAboutToBeInserted, this,
                            [this](const QModelIndex &p, int a, int b) {
                                // Only top-level source rows are handled; changes under a child
                                // parent are ignored, as this model is flat.
                                if (p.isValid()) return;
                                // Grouped, an insertion may land in any group, so it becomes a
                                // reset whose end (rowsInserted) rebuilds the tree; ungrouped,
                                // rows map one to one and are inserted at the same numbers.
                                if (agrupado()) beginResetModel(); else beginInsertRows({}, a, b);
                            });
    m_conexiones << connect(f, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &p) {
        if (p.isValid()) return;
        if (agrupado()) { reconstruir(); endResetModel(); } else endInsertRows();
    });
    m_conexiones << connect(f, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                            [this](const QModelIndex &p, int a, int b) {
                                if (p.isValid()) return;
                                if (agrupado()) beginResetModel(); else beginRemoveRows({}, a, b);
                            });
    m_conexiones << connect(f, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &p) {
        if (p.isValid()) return;
        if (agrupado()) { reconstruir(); endResetModel(); } else endRemoveRows();
    });
    // Moves and column changes are all taken as full resets, since both rows and grouping columns
    // may shift under them.
    auto empezarReset = [this] { beginResetModel(); };
    auto terminarReset = [this] {
        // A grid model knows its grouping after a reset; for others the columns still there stay.
        QVector<int> validas;
        if (auto *grid = qobject_cast<tModeloGrid *>(m_fuente.data()))
            validas = grid->agrupacion();
        else
            for (int c : std::as_const(m_columnas))
                if (c < m_fuente->columnCount())
                    validas << c;
        // agrupacionCambiada is emitted only after endResetModel, so listeners (the box,
        // tAgrupacion) read the new columns from a model already rebuilt.
        const bool cambia = validas != m_columnas;
        m_columnas = validas;
        reconstruir();
        endResetModel();
        if (cambia)
            emit agrupacionCambiada();
    };
    for (auto senal : {&QAbstractItemModel::rowsAboutToBeMoved, &QAbstractItemModel::columnsAboutToBeMoved})
        m_conexiones << connect(f, senal, this, empezarReset);
    for (auto senal : {&QAbstractItemModel::rowsMoved, &QAbstractItemModel::columnsMoved})
        m_conexiones << connect(f, senal, this, terminarReset);
    for (auto senal : {&QAbstractItemModel::columnsAboutToBeInserted, &QAbstractItemModel::columnsAboutToBeRemoved})
        m_conexiones << connect(f, senal, this, empezarReset);
    for (auto senal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        m_conexiones << connect(f, senal, this, terminarReset);
    m_conexiones << connect(f, &QAbstractItemModel::modelAboutToBeReset, this, empezarReset);
    m_conexiones << connect(f, &QAbstractItemModel::modelReset, this, terminarReset);
    // A source layout change (a sort, for example) keeps its persistent indexes through
    // empezarCambio and terminarCambio instead of resetting.
    m_conexiones << connect(f, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { empezarCambio(); });
    m_conexiones << connect(f, &QAbstractItemModel::layoutChanged, this, [this] { terminarCambio(); });
    m_conexiones << connect(f, &QAbstractItemModel::dataChanged, this, &tModeloAgrupado::alCambiarDatos);
    m_conexiones << connect(f, &QAbstractItemModel::headerDataChanged, this,
                            [this](Qt::Orientation o, int a, int b) {
                                // Horizontal captions feed the text of group rows ("<caption>:
                                // <value>"), so group rows are repainted too; vertical headers are
                                // hidden while grouped and only passed on without grouping.
                                if (o == Qt::Horizontal) {
                                    emit headerDataChanged(o, a, b);
                                    avisarCambioGrupos();
                                } else if (!agrupado()) {
                                    emit headerDataChanged(o, a, b);
                                }
                            });
    // A grouping set on the grid from another view reaches this one; the echo back is harmless
    // because fijarAgrupacion returns at once when the columns already match.
    if (auto *grid = qobject_cast<tModeloGrid *>(f))
        m_conexiones << connect(grid, &tModeloGrid::agrupacionCambiada, this,
                                [this, grid] { fijarAgrupacion(grid->agrupacion()); });
}

// Cuts only the connections this model made, leaving other receivers of the source untouched.
void tModeloAgrupado::desconectarFuente()
{
    for (const auto &c : std::as_const(m_conexiones))
        disconnect(c);
    m_conexiones.clear();
}

void tModeloAgrupado::alCambiarDatos(const QModelIndex &desde, const QModelIndex &hasta,
                                     const QList<int> &roles)
{
    // Only top-level source cells count, as elsewhere in this model.
    if (desde.parent().isValid())
        return;
    if (!agrupado()) {
        // Ungrouped, source and proxy cells share row and column numbers, so the range is passed
        // on as it is.
        emit dataChanged(index(desde.row(), desde.column()), index(hasta.row(), hasta.column()), roles);
        return;
    }
    // An empty role list means every role changed, so it counts as a value change.
    const bool afectaValor = roles.isEmpty() || roles.contains(Qt::DisplayRole)
                             || roles.contains(Qt::EditRole) || roles.contains(RolValor);
    auto enRango = [&](int c) { return c >= desde.column() && c <= hasta.column(); };
    // A changed value in a grouping column can move the record to another group; an empty change
    // inside cambiarEstructura rebuilds the tree while keeping selection and current row.
    if (afectaValor && std::any_of(m_columnas.begin(), m_columnas.end(), enRango)) {
        // A grouped value changed: the record may belong to another group now.
        cambiarEstructura([] {});
        return;
    }
    // Rows are mapped one by one because records of one source range can be scattered over groups;
    // a record hidden under a collapsed group maps to an invalid index and is skipped.
    for (int f = desde.row(); f <= hasta.row(); ++f) {
        const QModelIndex a = mapFromSource(m_fuente->index(f, desde.column()));
        if (a.isValid())
            emit dataChanged(a, a.sibling(a.row(), hasta.column()), roles);
    }
    // Summaries are recomputed only when one of them reads a column in the changed range.
    if (afectaValor && std::any_of(m_resumenes.begin(), m_resumenes.end(),
                                   [&](const tResumenGrupo &r) { return enRango(r.columna); }))
        refrescarResumenes();
}

// A change of the rows that keeps persistent indexes (selection, current row) on the same
// records and groups.
void tModeloAgrupado::empezarCambio()
{
    // Marks are taken on the old tree, before anything changes: a record by its source index, a
    // group by its value path (its node is about to be freed), a footer by its group's path plus
    // the pie flag.
    emit layoutAboutToBeChanged();
    m_persistentes = persistentIndexList();
    m_marcas.clear();
    for (const QModelIndex &p : std::as_const(m_persistentes)) {
        tMarca marca;
        const Nodo *n = nodoDe(p);
        // A null node means no grouping or no row behind the index, so it is treated as a record.
        if (!n || n->tipo == tTipoFilaAgrupada::Registro) {
            marca.registro = mapToSource(p);
        } else {
            marca.ruta = ruta(n->esGrupo() ? n : n->grupo);
            marca.pie = !n->esGrupo();
        }
        m_marcas.push_back(marca);
    }
}

void tModeloAgrupado::terminarCambio()
{
    // The tree is rebuilt before any mark is mapped, so the new rows are the ones searched.
    reconstruir();
    QModelIndexList nuevos;
    for (int i = 0; i < m_persistentes.size(); ++i) {
        const tMarca &marca = m_marcas[size_t(i)];
        QModelIndex nuevo;
        // A record now hidden under a collapsed group, or a group that no longer exists, finds no
        // row and its persistent index becomes invalid.
        if (marca.registro.isValid())
            nuevo = mapFromSource(marca.registro);
        else if (!marca.pie)
            nuevo = Grupo_De_Ruta(marca.ruta);
        else
            nuevo = Pie_De_Grupo(Grupo_De_Ruta(marca.ruta));
        // Only the row is looked up; each persistent index keeps the column it had.
        const int columna = m_persistentes[i].column();
        nuevos << (nuevo.isValid() ? index(nuevo.row(), columna) : QModelIndex());
    }
    changePersistentIndexList(m_persistentes, nuevos);
    m_persistentes.clear();
    m_marcas.clear();
    emit layoutChanged();
}

// The order is required: marks must be taken on the old tree, the change made, and only then the
// tree rebuilt and the marks mapped.
void tModeloAgrupado::cambiarEstructura(const std::function<void()> &cambio)
{
    empezarCambio();
    cambio();
    terminarCambio();
}

void tModeloAgrupado::avisarCambioGrupos()
{
    // Nothing is sent with no grouping, no columns or no rows, which also keeps index(rowCount() -
    // 1, ...) from being asked for row -1.
    if (!agrupado() || columnCount() == 0 || m_filas.empty())
        return;
    // Group and footer rows are spread over the list: one notice for the whole of it.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Recomputes every group's summaries in place without rebuilding, so rows, expansion and selection
// stay as they are; a single dataChanged then repaints group and footer rows.
void tModeloAgrupado::refrescarResumenes()
{
    std::function<void(Nodo *)> recorrer = [&](Nodo *n) {
        for (auto &h : n->hijos)
            if (h->esGrupo()) {
                calcularResumenes(h.get());
                recorrer(h.get());
            }
    };
    recorrer(m_raiz.get());
    avisarCambioGrupos();
}

// --- building the tree and the rows shown ---

QVariant tModeloAgrupado::valorFuente(int fila, int columna) const
{
    // The raw value under RolValor is preferred; EditRole is used only when the source gives
    // nothing there.
    const QModelIndex i = m_fuente->index(fila, columna);
    const QVariant valor = i.data(RolValor);
    return valor.isValid() ? valor : i.data(Qt::EditRole);
}

QVariantList tModeloAgrupado::ruta(const Nodo *grupo) const
{
    // Walks up from the group and prepends, so the outermost value comes first: a group Madrid
    // under Spain gives [Spain, Madrid].
    QVariantList valores;
    for (const Nodo *n = grupo; n && n->esGrupo(); n = n->padre)
        valores.prepend(n->valor);
    return valores;
}

QString tModeloAgrupado::clave(const Nodo *grupo) const
{
    // The key of a group is its path's grouping keys joined by the 0x1F separator; m_expandidos
    // stores these keys, so expansion survives rebuilds that create new nodes.
    QStringList partes;
    for (const QVariant &v : ruta(grupo))
        partes << claveAgrupacion(v);
    return partes.join(QChar(0x1F));
}

void tModeloAgrupado::reconstruir()
{
    // Every node is freed here, which is why the row list and the source-row map are cleared in
    // the same step.
    m_raiz = std::make_unique<Nodo>();
    m_filas.clear();
    m_nodoDeFila.clear();
    // Without grouping there is no tree; rowCount and the mappings then use the source directly.
    if (!m_fuente || !agrupado()) {
        m_expandirTodo = false;
        return;
    }
    const int n = m_fuente->rowCount();
    // One slot per source row, later pointing at that row's leaf; rows that get no leaf stay null.
    m_nodoDeFila.assign(size_t(n), nullptr);
    QVector<int> filas(n);
    // The top level starts with every source row 0..n-1 in source order.
    std::iota(filas.begin(), filas.end(), 0);
    construirNivel(m_raiz.get(), filas, 0);
    // m_expandirTodo only asks the build that has just run to expand every group; it is cleared so
    // the next rebuild keeps the remembered set only.
    m_expandirTodo = false;
    aplanar(m_raiz.get(), m_filas);
    // Rows are numbered from 0, so each shown node knows its row for mapFromSource and the expand
    // and collapse arithmetic.
    numerar(0);
}

void tModeloAgrupado::construirNivel(Nodo *padre, const QVector<int> &filas, int nivel)
{
    // nivel indexes m_columnas, so level 0 groups by the first grouped column and each recursion
    // goes one column deeper.
    const int columna = m_columnas.at(nivel);
    // Records fall into groups in the order they come; the groups are then ordered by value.
    struct tCubo { QVariant valor; QVector<int> filas; };
    std::vector<tCubo> cubos;
    QHash<QString, size_t> deClave;
    // Rows fall into buckets in the order they come, and each bucket keeps its rows in source
    // order; e.g. values B, A, B, A in rows 0..3 give B:{0,2} then A:{1,3}.
    for (int f : filas) {
        const QVariant v = valorFuente(f, columna);
        const QString k = claveAgrupacion(v);
        auto it = deClave.constFind(k);
        if (it == deClave.constEnd()) {
            it = deClave.insert(k, cubos.size());
            cubos.push_back({v, {}});
        }
        cubos[*it].filas << f;
    }
    const bool ascendente = ordenGrupo(columna) == Qt::AscendingOrder;
    // A stable sort keeps the first-seen order between buckets that compare equal; every empty
    // value compares as a null QVariant, so empties sort as one. In the example ascending order
    // gives A{1,3} then B{0,2}.
    std::stable_sort(cubos.begin(), cubos.end(), [&](const tCubo &a, const tCubo &b) {
        const int c = Comparar_Valores_Grid(Valor_Vacio(a.valor) ? QVariant() : a.valor,
                                            Valor_Vacio(b.valor) ? QVariant() : b.valor);
        return ascendente ? c < 0 : c > 0;
    });
    for (tCubo &cubo : cubos) {
        auto nuevo = std::make_unique<Nodo>();
        nuevo->tipo = tTipoFilaAgrupada::Grupo;
        nuevo->nivel = nivel;
        nuevo->columna = columna;
        nuevo->valor = cubo.valor;
        nuevo->filas = cubo.filas;
        Nodo *grupo = padre->agregar(std::move(nuevo));
        // The key is taken after the node is linked to its parent, because it is built from the
        // whole path up to the root.
        const QString k = clave(grupo);
        // Always-expanded mode and expand-all add the key to the remembered set, so the groups
        // stay expanded in later rebuilds too.
        if (m_siempreExpandidos || m_expandirTodo)
            m_expandidos.insert(k);
        grupo->expandido = m_expandidos.contains(k);
        // Inner levels split the bucket again; only the last grouping level holds the record
        // leaves.
        if (nivel + 1 < m_columnas.size()) {
            construirNivel(grupo, cubo.filas, nivel + 1);
        } else {
            for (int f : std::as_const(cubo.filas)) {
                auto hoja = std::make_unique<Nodo>();
                hoja->filaFuente = f;
                // Each source row gets exactly one leaf, which m_nodoDeFila points at for
                // mapFromSource.
                m_nodoDeFila[size_t(f)] = grupo->agregar(std::move(hoja));
            }
        }
        calcularResumenes(grupo);
        // The footer is added after the group's children, so under AlExpandir it is the group's
        // last child.
        agregarPie(padre, grupo);
    }
}

void tModeloAgrupado::agregarPie(Nodo *padre, Nodo *grupo)
{
    // With Nunca no footer node exists, so Pie_De_Grupo finds none.
    if (m_modoPie == tModoPieGrupos::Nunca)
        return;
    auto pie = std::make_unique<Nodo>();
    pie->tipo = tTipoFilaAgrupada::PieGrupo;
    pie->nivel = grupo->nivel;
    pie->grupo = grupo;
    // Under an expanded group the footer is its last child; "always" puts it right after the
    // group so that it shows also while the group is collapsed.
    (m_modoPie == tModoPieGrupos::AlExpandir ? grupo : padre)->agregar(std::move(pie));
}

void tModeloAgrupado::calcularResumenes(Nodo *grupo)
{
    // One value per summary item, in m_resumenes order, so item i of m_resumenes is value i of
    // resumenes.
    grupo->resumenes.clear();
    for (const tResumenGrupo &r : std::as_const(m_resumenes)) {
        QVector<QVariant> valores;
        valores.reserve(grupo->filas.size());
        // A summary on a column the source does not have gets one empty value per row, so the list
        // still has the group's length.
        if (r.columna >= 0 && r.columna < m_fuente->columnCount())
            for (int f : std::as_const(grupo->filas))
                valores << valorFuente(f, r.columna);
        else
            valores.resize(grupo->filas.size());
        grupo->resumenes << Calcular_Resumen(valores, r.tipo, m_ignorarVacios);
    }
}

// The rows a node shows under it with the current expansion.
void tModeloAgrupado::aplanar(const Nodo *nodo, std::vector<Nodo *> &salida) const
{
    // Depth first and in order: a group is followed by its shown descendants; children of a
    // collapsed group, including a footer placed under it, are skipped.
    for (const auto &h : nodo->hijos) {
        salida.push_back(h.get());
        if (h->esGrupo() && h->expandido)
            aplanar(h.get(), salida);
    }
}

void tModeloAgrupado::numerar(size_t desde)
{
    // Rows before desde have not moved, so only the rows from there on are renumbered.
    for (size_t i = desde; i < m_filas.size(); ++i)
        m_filas[i]->fila = int(i);
}

// --- expanding and collapsing ---

bool tModeloAgrupado::estaExpandido(const QModelIndex &grupo) const
{
    // False for records, footers and indexes with no node.
    const Nodo *n = nodoDe(grupo);
    return n && n->esGrupo() && n->expandido;
}

void tModeloAgrupado::Expandir(const QModelIndex &grupo)
{
    Nodo *n = nodoDe(grupo);
    // Already expanded, a non-group or a foreign index does nothing.
    if (!n || !n->esGrupo() || n->expandido)
        return;
    // Flattening n lists its children and their expanded descendants, so nested groups that were
    // expanded before reappear as they were.
    n->expandido = true;
    m_expandidos.insert(clave(n));
    std::vector<Nodo *> nuevas;
    aplanar(n, nuevas);
    // The new rows go right after the group: a group at row 3 with two records and a footer
    // inserts rows 4 to 6, and everything after is renumbered from 4.
    const int primera = n->fila + 1;
    if (!nuevas.empty()) {
        beginInsertRows(QModelIndex(), primera, primera + int(nuevas.size()) - 1);
        m_filas.insert(m_filas.begin() + primera, nuevas.begin(), nuevas.end());
        numerar(size_t(primera));
        endInsertRows();
    }
    // RolExpandido tells the delegate the group's expander sign changed.
    emit dataChanged(index(n->fila, 0), index(n->fila, columnCount() - 1), {RolExpandido});
}

void tModeloAgrupado::Contraer(const QModelIndex &grupo)
{
    Nodo *n = nodoDe(grupo);
    // In always-expanded mode a group can never be collapsed.
    if (!n || !n->esGrupo() || !n->expandido || m_siempreExpandidos)
        return;
    std::vector<Nodo *> quitadas;
    // The rows currently shown under the group are listed before its flag is cleared, and that
    // count is what is removed.
    aplanar(n, quitadas);
    n->expandido = false;
    m_expandidos.remove(clave(n));
    const int primera = n->fila + 1;
    if (!quitadas.empty()) {
        beginRemoveRows(QModelIndex(), primera, primera + int(quitadas.size()) - 1);
        // Hidden nodes get row -1 so that mapFromSource, Grupo_De_Ruta and Pie_De_Grupo see them
        // as not shown; nested groups keep their own expanded flag.
        for (Nodo *q : quitadas)
            q->fila = -1;
        m_filas.erase(m_filas.begin() + primera, m_filas.begin() + primera + int(quitadas.size()));
        numerar(size_t(primera));
        endRemoveRows();
    }
    emit dataChanged(index(n->fila, 0), index(n->fila, columnCount() - 1), {RolExpandido});
}

// Switches a group between expanded and collapsed; called for clicks and double clicks on a group
// row.
void tModeloAgrupado::Alternar(const QModelIndex &grupo)
{
    if (estaExpandido(grupo))
        Contraer(grupo);
    else
        Expandir(grupo);
}

// Expands through a rebuild with the one-shot m_expandirTodo flag, which puts every group's key in
// the remembered set.
void tModeloAgrupado::Expandir_Todo()
{
    if (!agrupado())
        return;
    cambiarEstructura([this] { m_expandirTodo = true; });
}

// Forgetting every remembered key and rebuilding leaves all groups collapsed; always-expanded mode
// refuses.
void tModeloAgrupado::Contraer_Todo()
{
    if (!agrupado() || m_siempreExpandidos)
        return;
    cambiarEstructura([this] { m_expandidos.clear(); });
}

// Turning the mode on expands everything; turning it off collapses nothing, the groups just become
// collapsible again.
void tModeloAgrupado::fijarGruposSiempreExpandidos(bool valor)
{
    if (m_siempreExpandidos == valor)
        return;
    m_siempreExpandidos = valor;
    if (valor)
        Expandir_Todo();
}

// The paths of every expanded group, including those hidden under a collapsed parent, in tree
// order; Expandir_Grupos takes this list back.
QList<QVariantList> tModeloAgrupado::Grupos_Expandidos() const
{
    QList<QVariantList> rutas;
    std::function<void(const Nodo *)> recorrer = [&](const Nodo *n) {
        for (const auto &h : n->hijos)
            if (h->esGrupo()) {
                if (h->expandido)
                    rutas << ruta(h.get());
                recorrer(h.get());
            }
    };
    recorrer(m_raiz.get());
    return rutas;
}

// Adds keys built exactly as clave() builds them; the keys already remembered stay, and a path
// that matches no group is kept for later rebuilds.
void tModeloAgrupado::Expandir_Grupos(const QList<QVariantList> &rutas)
{
    if (!agrupado())
        return;
    cambiarEstructura([&] {
        for (const QVariantList &r : rutas) {
            QStringList partes;
            for (const QVariant &v : r)
                partes << claveAgrupacion(v);
            m_expandidos.insert(partes.join(QChar(0x1F)));
        }
    });
}

// --- grouping and summaries ---

void tModeloAgrupado::fijarAgrupacion(const QVector<int> &columnas)
{
    // Columns out of range and repeats are dropped: [3, -1, 3, 9] with 5 source columns gives [3].
    QVector<int> validas;
    const int total = m_fuente ? m_fuente->columnCount() : 0;
    for (int c : columnas)
        if (c >= 0 && c < total && !validas.contains(c))
            validas << c;
    // An unchanged grouping does nothing, which also ends the echo back from the grid model.
    if (validas == m_columnas)
        return;
    cambiarEstructura([&] {
        m_columnas = validas;
        // New groups open expanded when m_expandirAlAgrupar is set, through the one-shot
        // expand-all of the rebuild.
        m_expandirTodo = m_expandirAlAgrupar;
    });
    // The grid model keeps the grouping for every view of it.
    if (auto *grid = qobject_cast<tModeloGrid *>(m_fuente.data()))
        grid->fijarAgrupacion(m_columnas);
    emit agrupacionCambiada();
}

void tModeloAgrupado::Agrupar_Columna(int columna, int posicion)
{
    // The column is removed first so that grouping an already grouped column moves it: [1, 4, 6]
    // with column 6 at position 0 gives [6, 1, 4]; a position out of range appends.
    QVector<int> nuevas = m_columnas;
    nuevas.removeAll(columna);
    if (posicion < 0 || posicion > nuevas.size())
        posicion = int(nuevas.size());
    nuevas.insert(posicion, columna);
    fijarAgrupacion(nuevas);
}

void tModeloAgrupado::Desagrupar_Columna(int columna)
{
    // Ungrouping a column that is not grouped leaves the list unchanged, and fijarAgrupacion then
    // does nothing.
    QVector<int> nuevas = m_columnas;
    nuevas.removeAll(columna);
    fijarAgrupacion(nuevas);
}

void tModeloAgrupado::fijarOrdenGrupo(int columna, Qt::SortOrder orden)
{
    // The order of a column is stored even while it is not grouped, ready for when it is; only a
    // grouped column needs the tree rebuilt.
    if (ordenGrupo(columna) == orden)
        return;
    if (estaAgrupada(columna))
        cambiarEstructura([&] { m_ordenGrupos[columna] = orden; });
    else
        m_ordenGrupos[columna] = orden;
}

void tModeloAgrupado::fijarResumenes(const QVector<tResumenGrupo> &resumenes)
{
    // Summary items change without a rebuild: the tree stays and only the values and group and
    // footer texts are refreshed.
    m_resumenes = resumenes;
    refrescarResumenes();
}

// Recomputes the summaries only when the flag really changes; the flag is passed to
// Calcular_Resumen for every summary.
void tModeloAgrupado::fijarIgnorarVacios(bool valor)
{
    if (m_ignorarVacios == valor)
        return;
    m_ignorarVacios = valor;
    refrescarResumenes();
}

// Footer placement is fixed while building, so a new mode needs a full rebuild.
void tModeloAgrupado::fijarModoPieGrupos(tModoPieGrupos modo)
{
    if (m_modoPie == modo)
        return;
    cambiarEstructura([&] { m_modoPie = modo; });
}

QVariant tModeloAgrupado::Valor_Resumen(const QModelIndex &grupo, const tResumenGrupo &resumen) const
{
    const Nodo *n = nodoDe(grupo);
    if (!n || !n->esGrupo())
        return QVariant();
    // The item is found by equality in m_resumenes, so with two equal items the first one's value
    // is given; a missing item gives an empty value.
    const int i = int(m_resumenes.indexOf(resumen));
    return i >= 0 && i < n->resumenes.size() ? n->resumenes[i] : QVariant();
}

QString tModeloAgrupado::Titulo_Columna(int columna) const
{
    // The source's horizontal caption, used on the box buttons and in group row texts.
    return m_fuente ? m_fuente->headerData(columna, Qt::Horizontal).toString() : QString();
}

QString tModeloAgrupado::formatear(int columna, const QVariant &valor) const
{
    // A formatoValor hook, when set, formats every summary value; otherwise a grid formats
    // non-numbers as it shows them and everything else goes through formatoGenerico.
    if (formatoValor)
        return formatoValor(columna, valor);
    // Whole numbers, sums and averages in the locale; dates and the like as the grid shows them.
    if (!esNumero(valor))
        if (auto *grid = qobject_cast<const tModeloGrid *>(m_fuente.data()))
            return grid->Texto_Valor(columna, valor);
    return formatoGenerico(valor);
}

QString tModeloAgrupado::textoGrupo(const Nodo *grupo) const
{
    QString valor;
    // The group value is shown as the grid displays it in the group's first row, not from the raw
    // value; e.g. "Country: Spain (Count = 3, Sum = 1,200.00)".
    if (!grupo->filas.isEmpty())
        valor = m_fuente->index(grupo->filas.first(), grupo->columna).data(Qt::DisplayRole).toString();
    if (valor.isEmpty())
        valor = QStringLiteral("(empty)");
    QString texto = QStringLiteral("%1: %2").arg(Titulo_Columna(grupo->columna), valor);
    QStringList partes;
    // Only summaries placed on the group row are listed here; the footer ones appear in textoPie.
    for (int i = 0; i < m_resumenes.size(); ++i) {
        const tResumenGrupo &r = m_resumenes[i];
        if (r.posicion == tPosicionResumen::FilaGrupo && i < grupo->resumenes.size())
            partes << Texto_Resumen(r.tipo, formatear(r.columna, grupo->resumenes[i]));
    }
    if (!partes.isEmpty())
        texto += QStringLiteral(" (%1)").arg(partes.join(QStringLiteral(", ")));
    return texto;
}

// A footer cell lists the footer summaries of its own column, one per line; the delegate's
// sizeHint counts these lines to size the row.
QString tModeloAgrupado::textoPie(const Nodo *pie, int columna) const
{
    QStringList partes;
    const Nodo *grupo = pie->grupo;
    for (int i = 0; i < m_resumenes.size(); ++i) {
        const tResumenGrupo &r = m_resumenes[i];
        if (r.posicion == tPosicionResumen::PieGrupo && r.columna == columna && i < grupo->resumenes.size())
            partes << Texto_Resumen(r.tipo, formatear(r.columna, grupo->resumenes[i]));
    }
    return partes.join(QLatin1Char('\n'));
}

int tModeloAgrupado::alineacionPie(int columna) const
{
    int alineacion = 0;
    if (auto *grid = qobject_cast<const tModeloGrid *>(m_fuente.data()))
        if (columna >= 0 && columna < grid->columnas().size())
            alineacion = grid->columna(columna).alineacionPie;
    // alineacionPie 1 is right, 2 is centred and anything else left; the text is always centred
    // vertically.
    const Qt::Alignment horizontal = alineacion == 1 ? Qt::AlignRight
                                     : alineacion == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    return int(horizontal | Qt::AlignVCenter);
}

// --- mapping ---

tModeloAgrupado::Nodo *tModeloAgrupado::nodoDe(const QModelIndex &indice) const
{
    // Null when ungrouped, for another model's index, or past the shown rows; callers rely on this
    // to treat such indexes as records.
    if (!indice.isValid() || indice.model() != this || !agrupado() || indice.row() >= int(m_filas.size()))
        return nullptr;
    return m_filas[size_t(indice.row())];
}

tTipoFilaAgrupada tModeloAgrupado::tipoFila(const QModelIndex &indice) const
{
    const Nodo *n = nodoDe(indice);
    // Anything without a node counts as a record, which covers every row of an ungrouped model.
    return n ? n->tipo : tTipoFilaAgrupada::Registro;
}

QModelIndex tModeloAgrupado::mapToSource(const QModelIndex &indice) const
{
    if (!indice.isValid() || !m_fuente || indice.model() != this)
        return QModelIndex();
    // Ungrouped, row and column are the same in both models.
    if (!agrupado())
        return m_fuente->index(indice.row(), indice.column());
    const Nodo *n = nodoDe(indice);
    // Group and footer rows have no source cell and map to an invalid index.
    return n && n->tipo == tTipoFilaAgrupada::Registro ? m_fuente->index(n->filaFuente, indice.column())
                                                       : QModelIndex();
}

QModelIndex tModeloAgrupado::mapFromSource(const QModelIndex &fuente) const
{
    if (!fuente.isValid() || fuente.model() != m_fuente || fuente.parent().isValid())
        return QModelIndex();
    // Ungrouped, the source row is the row shown.
    if (!agrupado())
        return index(fuente.row(), fuente.column());
    const size_t f = size_t(fuente.row());
    const Nodo *n = f < m_nodoDeFila.size() ? m_nodoDeFila[f] : nullptr;
    // A record under a collapsed group has row -1 and maps to an invalid index; Mostrar_Fuente
    // expands its groups first.
    return n && n->fila >= 0 ? index(n->fila, fuente.column()) : QModelIndex();
}

QModelIndex tModeloAgrupado::Mostrar_Fuente(const QModelIndex &fuente)
{
    const QModelIndex fila = mapFromSource(fuente);
    // A record already shown, a foreign index or an ungrouped model needs no expansion.
    if (fila.isValid() || !fuente.isValid() || fuente.model() != m_fuente || !agrupado())
        return fila;
    const size_t f = size_t(fuente.row());
    const Nodo *registro = f < m_nodoDeFila.size() ? m_nodoDeFila[f] : nullptr;
    std::vector<Nodo *> contraidos;
    // Collects the collapsed groups above the record from the innermost outwards.
    for (Nodo *g = registro ? registro->padre : nullptr; g && g->esGrupo(); g = g->padre)
        if (!g->expandido)
            contraidos.push_back(g);
    // From the outermost down: each group has a row once the one above it is expanded.
    for (auto g = contraidos.rbegin(); g != contraidos.rend(); ++g)
        Expandir(index((*g)->fila, 0));
    return mapFromSource(fuente);
}

QVector<int> tModeloAgrupado::Orden_Registros() const
{
    // The source rows in the order the grouped rows list them with every group expanded;
    // ungrouped, simply 0..n-1.
    QVector<int> filas;
    if (!m_fuente)
        return filas;
    if (!agrupado()) {
        filas.resize(m_fuente->rowCount());
        std::iota(filas.begin(), filas.end(), 0);
        return filas;
    }
    std::function<void(const Nodo *)> recorrer = [&](const Nodo *n) {
        for (const auto &h : n->hijos) {
            if (h->esGrupo())
                recorrer(h.get());
            else if (h->tipo == tTipoFilaAgrupada::Registro)
                filas << h->filaFuente;
        }
    };
    recorrer(m_raiz.get());
    return filas;
}

QVector<int> tModeloAgrupado::Filas_Fuente(const QModelIndex &indice) const
{
    if (const Nodo *n = nodoDe(indice)) {
        // A group gives every source row under it at any depth, a footer its group's rows, a
        // record its one row, anything else none.
        if (n->esGrupo())
            return n->filas;
        if (n->tipo == tTipoFilaAgrupada::PieGrupo)
            return n->grupo->filas;
    }
    const QModelIndex f = mapToSource(indice);
    return f.isValid() ? QVector<int>{f.row()} : QVector<int>{};
}

QVariantList tModeloAgrupado::Ruta_Grupo(const QModelIndex &grupo) const
{
    const Nodo *n = nodoDe(grupo);
    // Empty for records, footers and indexes with no node.
    return n && n->esGrupo() ? ruta(n) : QVariantList();
}

tModeloAgrupado::Nodo *tModeloAgrupado::nodoDeRuta(const QVariantList &valores) const
{
    // Each level is matched by grouping key, so a path with the text "ana" finds the group shown
    // as "ANA"; the first path value that matches no child gives null.
    if (valores.isEmpty() || !agrupado())
        return nullptr;
    Nodo *n = m_raiz.get();
    for (const QVariant &valor : valores) {
        const QString k = claveAgrupacion(valor);
        Nodo *siguiente = nullptr;
        for (const auto &h : n->hijos)
            if (h->esGrupo() && claveAgrupacion(h->valor) == k) {
                siguiente = h.get();
                break;
            }
        if (!siguiente)
            return nullptr;
        n = siguiente;
    }
    return n;
}

QModelIndex tModeloAgrupado::Grupo_De_Ruta(const QVariantList &valores) const
{
    const Nodo *n = nodoDeRuta(valores);
    // Only a group that is shown gets an index; one under a collapsed parent gives an invalid
    // index.
    return n && n->fila >= 0 ? index(n->fila, 0) : QModelIndex();
}

QModelIndex tModeloAgrupado::Pie_De_Grupo(const QModelIndex &grupo) const
{
    const Nodo *g = nodoDe(grupo);
    if (!g || !g->esGrupo())
        return QModelIndex();
    const Nodo *pie = nullptr;
    // The footer is looked for in both places agregarPie can put it: as the group's last child
    // (AlExpandir) or as a sibling in the parent (other modes); a group's parent is at least the
    // root.
    if (!g->hijos.empty() && g->hijos.back()->grupo == g)
        pie = g->hijos.back().get();
    for (const auto &h : g->padre->hijos)
        if (!pie && h->grupo == g)
            pie = h.get();
    return pie && pie->fila >= 0 ? index(pie->fila, 0) : QModelIndex();
}

QModelIndexList tModeloAgrupado::Filas_Grupo() const
{
    QModelIndexList grupos;
    // Only group rows that are shown, in row order; tAgrupacion spans these rows.
    for (const Nodo *n : m_filas)
        if (n->esGrupo())
            grupos << index(n->fila, 0);
    return grupos;
}

int tModeloAgrupado::Numero_Grupos() const
{
    // Counts every group at every level, shown or not.
    std::function<int(const Nodo *)> contar = [&](const Nodo *n) {
        int total = 0;
        for (const auto &h : n->hijos)
            if (h->esGrupo())
                total += 1 + contar(h.get());
        return total;
    };
    return contar(m_raiz.get());
}

// --- QAbstractItemModel ---

int tModeloAgrupado::rowCount(const QModelIndex &padre) const
{
    // Flat model: no index has children.
    if (!m_fuente || padre.isValid())
        return 0;
    return agrupado() ? int(m_filas.size()) : m_fuente->rowCount();
}

int tModeloAgrupado::columnCount(const QModelIndex &padre) const
{
    // Columns always match the source's, grouped or not.
    return m_fuente && !padre.isValid() ? m_fuente->columnCount() : 0;
}

QVariant tModeloAgrupado::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid() || !m_fuente || indice.model() != this)
        return QVariant();
    const Nodo *n = nodoDe(indice);
    // Records pass every role to their source cell except the grouping roles, which are answered
    // here.
    if (!n || n->tipo == tTipoFilaAgrupada::Registro) {
        const QModelIndex fuente = mapToSource(indice);
        switch (rol) {
        case RolTipoFila: return int(tTipoFilaAgrupada::Registro);
        case RolFilaFuente: return fuente.row();
        // A record's level is the number of grouping columns, so the delegate indents it one step
        // deeper than the innermost group; ungrouped it is 0.
        case RolNivelGrupo: return int(m_columnas.size());
        case RolExpandido: return QVariant();
        default: return fuente.data(rol);
        }
    }
    const Nodo *grupo = n->esGrupo() ? n : n->grupo;
    switch (rol) {
    case RolTipoFila: return int(n->tipo);
    // A footer reports one level deeper than its group, so it lines up with that group's records.
    case RolNivelGrupo: return n->esGrupo() ? n->nivel : n->nivel + 1;
    case RolColumnaGrupo: return grupo->columna;
    case RolValorGrupo: return grupo->valor;
    case RolCuentaGrupo: return int(grupo->filas.size());
    case RolFilaFuente: return -1;
    case RolTextoGrupo: return textoGrupo(grupo);
    case RolExpandido: return n->esGrupo() ? QVariant(n->expandido) : QVariant();
    case Qt::DisplayRole:
        if (!n->esGrupo())
            return textoPie(n, indice.column());
        // The group text is given only in column 0; the delegate itself draws RolTextoGrupo in
        // whatever column is shown first.
        return indice.column() == 0 ? QVariant(textoGrupo(grupo)) : QVariant();
    case Qt::TextAlignmentRole:
        // Only footers carry an alignment; group rows use none.
        return n->esGrupo() ? QVariant() : QVariant(alineacionPie(indice.column()));
    default:
        return QVariant();
    }
}

bool tModeloAgrupado::setData(const QModelIndex &indice, const QVariant &valor, int rol)
{
    // Only records can be edited; group and footer rows map to nothing and give false.
    const QModelIndex fuente = mapToSource(indice);
    return fuente.isValid() && m_fuente->setData(fuente, valor, rol);
}

QVariant tModeloAgrupado::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    // Source row numbers would not match the grouped rows, so vertical headers are empty while
    // grouped.
    if (!m_fuente || (orientacion == Qt::Vertical && agrupado()))
        return QVariant();
    return m_fuente->headerData(seccion, orientacion, rol);
}

bool tModeloAgrupado::setHeaderData(int seccion, Qt::Orientation orientacion, const QVariant &valor, int rol)
{
    // Only horizontal captions are passed to the source; vertical ones give false.
    return m_fuente && orientacion == Qt::Horizontal && m_fuente->setHeaderData(seccion, orientacion, valor, rol);
}

Qt::ItemFlags tModeloAgrupado::flags(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    switch (tipoFila(indice)) {
    // Group rows can be selected but not edited; footer rows can be neither.
    case tTipoFilaAgrupada::Grupo: return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    case tTipoFilaAgrupada::PieGrupo: return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    case tTipoFilaAgrupada::Registro: break;
    }
    // Records keep the source's flags, and no row ever has children.
    return m_fuente->flags(mapToSource(indice)) | Qt::ItemNeverHasChildren;
}

void tModeloAgrupado::sort(int columna, Qt::SortOrder orden)
{
    // The header of a grouped column orders its groups; any other column orders the records.
    if (estaAgrupada(columna))
        fijarOrdenGrupo(columna, orden);
    else if (m_fuente)
        m_fuente->sort(columna, orden);
}

bool tModeloAgrupado::canFetchMore(const QModelIndex &padre) const
{
    // Lazy fetching is the source's; each fetch inserts rows, which while grouped arrives as a
    // reset and rebuild.
    return !padre.isValid() && m_fuente && m_fuente->canFetchMore(QModelIndex());
}

void tModeloAgrupado::fetchMore(const QModelIndex &padre)
{
    if (!padre.isValid() && m_fuente)
        m_fuente->fetchMore(QModelIndex());
}

// --- the models under a view ---

QAbstractItemModel *Modelo_Fuente(const QAbstractItemModel *modelo)
{
    // One step down the chain of models; null for a model that is neither this proxy nor a
    // QAbstractProxyModel.
    if (auto *agrupado = qobject_cast<const tModeloAgrupado *>(modelo))
        return agrupado->sourceModel();
    if (auto *proxy = qobject_cast<const QAbstractProxyModel *>(modelo))
        return proxy->sourceModel();
    return nullptr;
}

QModelIndex Indice_En_Fuente(const QModelIndex &indice, const QAbstractItemModel *fuente)
{
    // Walks down through grouped and ordinary proxies until it reaches fuente; a model of another
    // kind, a group or footer row, or a chain that never reaches fuente gives an invalid index.
    QModelIndex i = indice;
    while (i.isValid() && i.model() != fuente) {
        if (auto *agrupado = qobject_cast<const tModeloAgrupado *>(i.model()))
            i = agrupado->mapToSource(i);
        else if (auto *proxy = qobject_cast<const QAbstractProxyModel *>(i.model()))
            i = proxy->mapToSource(i);
        else
            return QModelIndex();
    }
    return i;
}

QModelIndex Indice_Desde_Fuente(const QModelIndex &fuente, QAbstractItemModel *modelo, bool mostrar)
{
    std::vector<QAbstractItemModel *> proxies;
    QAbstractItemModel *m = modelo;
    // Collects the models from the view's model down to the one that owns fuente, so the index can
    // then be mapped upwards from the innermost.
    for (; m && fuente.isValid() && m != fuente.model(); m = Modelo_Fuente(m))
        proxies.push_back(m);
    // A fuente whose model is not under modelo gives an invalid index.
    if (!m || !fuente.isValid())
        return QModelIndex();
    QModelIndex i = fuente;
    // Mapped innermost first; with mostrar a grouped proxy expands the record's collapsed groups
    // instead of giving an invalid index.
    for (auto p = proxies.rbegin(); p != proxies.rend() && i.isValid(); ++p) {
        if (auto *agrupado = qobject_cast<tModeloAgrupado *>(*p))
            i = mostrar ? agrupado->Mostrar_Fuente(i) : agrupado->mapFromSource(i);
        else
            i = static_cast<QAbstractProxyModel *>(*p)->mapFromSource(i);
    }
    return i;
}

// =============================================================================================
// Window side: the group-by box, the look of group rows and the binding to a table view.

namespace {

// Margin around the buttons inside the box, in pixels.
constexpr int kMargenCaja = 6;
// Side of the square close mark at a button's right end.
constexpr int kAnchoCierre = 14;

QMimeData *Mime_Columna(int columna)
{
    auto *mime = new QMimeData;
    // The column number as decimal text under the grid's column mime type; both the header drag
    // and the box's own drag use it, and columnaDeMime reads it back.
    mime->setData(QString::fromLatin1(kMimeColumnaGrid), QByteArray::number(columna));
    return mime;
}

// Buttons are the font height plus 10 pixels tall.
int Altura_Boton(const QWidget *w) { return w->fontMetrics().height() + 10; }

} // namespace

// --- the group-by box ---

tCajaAgrupacion::tCajaAgrupacion(QWidget *padre) : QWidget(padre)
{
    // Accepts dropped columns and takes its height from sizeHint, which grows with the number of
    // grouped columns.
    setObjectName(QStringLiteral("CajaAgrupacion"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
}

QString tCajaAgrupacion::Texto_Vacio()
{
    return QStringLiteral("Drag a column header here to group by that column");
}

void tCajaAgrupacion::fijarModelo(tModeloAgrupado *modelo)
{
    // Connections to a previous model are cut so it no longer repaints this box.
    if (m_modelo)
        disconnect(m_modelo, nullptr, this, nullptr);
    m_modelo = modelo;
    if (m_modelo) {
        // Button widths depend on the captions and the number of grouped columns, so the size is
        // recomputed along with the repaint.
        auto repintar = [this] { updateGeometry(); update(); };
        connect(m_modelo, &tModeloAgrupado::agrupacionCambiada, this, repintar);
        connect(m_modelo, &QAbstractItemModel::layoutChanged, this, repintar);
        connect(m_modelo, &QAbstractItemModel::modelReset, this, repintar);
        connect(m_modelo, &QAbstractItemModel::headerDataChanged, this, repintar);
    }
    updateGeometry();
    update();
}

// One button per grouped column laid out as a staircase; e.g. with buttons 26 high the first sits
// at (6, 6) and the next 12 pixels after its right edge at y 19.
QVector<QRect> tCajaAgrupacion::rectsBotones() const
{
    QVector<QRect> rects;
    if (!m_modelo)
        return rects;
    const int alto = Altura_Boton(this);
    int x = kMargenCaja;
    int y = kMargenCaja;
    for (int c : m_modelo->columnasAgrupadas()) {
        // The caption's width plus 40 pixels for padding and the order arrow, plus the close mark.
        const int ancho = fontMetrics().horizontalAdvance(m_modelo->Titulo_Columna(c)) + 40 + kAnchoCierre;
        rects << QRect(x, y, ancho, alto);
        // Each further level sits a step lower and to the right, as a staircase.
        x += ancho + 12;
        y += alto / 2;
    }
    return rects;
}

QRect tCajaAgrupacion::rectCierre(const QRect &boton) const
{
    // The close mark is inset 2 pixels from the button's right edge and centred vertically.
    return QRect(boton.right() - kAnchoCierre - 2, boton.top() + (boton.height() - kAnchoCierre) / 2,
                 kAnchoCierre, kAnchoCierre);
}

QRect tCajaAgrupacion::Rect_Columna(int columna) const
{
    if (!m_modelo)
        return {};
    // An invalid rectangle when the column is not grouped.
    const int i = m_modelo->columnasAgrupadas().indexOf(columna);
    const QVector<QRect> rects = rectsBotones();
    return i >= 0 ? rects.at(i) : QRect();
}

int tCajaAgrupacion::Columna_En(const QPoint &punto) const
{
    const QVector<QRect> rects = rectsBotones();
    // Which grouped column's button holds the point; -1 when none.
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(punto))
            return m_modelo->columnasAgrupadas().at(i);
    return -1;
}

int tCajaAgrupacion::Posicion_Insercion(const QPoint &punto) const
{
    // Only x counts: the point goes before the first button whose centre lies to its right, so
    // with centres at 50, 150 and 250 and x 120 the position is 1; past every centre it is the
    // end.
    const QVector<QRect> rects = rectsBotones();
    for (int i = 0; i < rects.size(); ++i)
        if (punto.x() < rects[i].center().x())
            return i;
    return int(rects.size());
}

QSize tCajaAgrupacion::sizeHint() const
{
    const int alto = Altura_Boton(this);
    const int niveles = m_modelo ? int(m_modelo->columnasAgrupadas().size()) : 0;
    // One button height plus half a height per further level: 26-pixel buttons and three levels
    // give 26 + 2 × 13 = 52, plus the margins 64.
    const int contenido = niveles == 0 ? alto : alto + (niveles - 1) * (alto / 2);
    return QSize(200, contenido + 2 * kMargenCaja);
}

// The box never asks for less height than the staircase needs.
QSize tCajaAgrupacion::minimumSizeHint() const { return sizeHint(); }

void tCajaAgrupacion::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    const QPalette paleta = palette();
    const tColoresGrid colores = Colores_Grid(paleta);
    pintor.fillRect(rect(), colores.caja);
    pintor.setPen(colores.lineaBanda);
    pintor.drawLine(rect().bottomLeft(), rect().bottomRight());
    const QVector<QRect> rects = rectsBotones();
    // With no grouping the box shows only its hint text.
    if (rects.isEmpty()) {
        pintor.setPen(colores.textoCaja);
        pintor.drawText(rect().adjusted(kMargenCaja + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, Texto_Vacio());
    }
    const QVector<int> &columnas = m_modelo ? m_modelo->columnasAgrupadas() : QVector<int>();
    for (int i = 0; i < rects.size(); ++i) {
        const QRect r = rects[i];
        // Every button but the last gets a connector to the one below.
        if (i + 1 < rects.size()) {
            // Connector from the bottom of this button to the next level.
            const QRect s = rects[i + 1];
            pintor.setPen(colores.textoCaja);
            const int x = r.left() + 12;
            pintor.drawLine(x, r.bottom() + 1, x, s.center().y());
            pintor.drawLine(x, s.center().y(), s.left() - 1, s.center().y());
        }
        pintarBoton(pintor, r, columnas[i]);
    }
    // m_marcaInsercion is set only during a drag over the box; the line sits just before the
    // button at that position, or after the last one.
    if (m_marcaInsercion >= 0) {
        // Where a dropped column will go.
        int x = kMargenCaja;
        if (!rects.isEmpty())
            x = m_marcaInsercion < rects.size() ? rects[m_marcaInsercion].left() - 6 : rects.last().right() + 6;
        pintor.setPen(QPen(paleta.color(QPalette::Highlight), 2));
        pintor.drawLine(x, kMargenCaja, x, height() - kMargenCaja);
    }
}

// A grouped column's button: a header section with the caption, the order of the groups and a
// close mark that removes the grouping.
void tCajaAgrupacion::pintarBoton(QPainter &pintor, const QRect &r, int columna)
{
    QStyleOptionHeader opcion;
    opcion.initFrom(this);
    opcion.rect = r;
    opcion.orientation = Qt::Horizontal;
    opcion.position = QStyleOptionHeader::OnlyOneSection;
    // The button being pressed is drawn sunken.
    opcion.state |= m_pulsada == columna ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &opcion, &pintor, this);
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing, true);
    const QColor tinta = palette().color(QPalette::ButtonText);
    const QRect cierre = rectCierre(r);
    // The order arrow sits just left of the close mark; the caption gets the room left of the
    // arrow and is elided to fit.
    const QRect flecha(cierre.left() - 14, r.center().y() - 3, 8, 6);
    pintor.setPen(tinta);
    pintor.drawText(QRect(r.left() + 8, r.top(), flecha.left() - r.left() - 12, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    fontMetrics().elidedText(m_modelo->Titulo_Columna(columna), Qt::ElideRight,
                                             flecha.left() - r.left() - 12));
    QPolygonF triangulo;
    // Ascending points the triangle up, descending down.
    if (m_modelo->ordenGrupo(columna) == Qt::AscendingOrder)
        triangulo << QPointF(flecha.left(), flecha.bottom()) << QPointF(flecha.right(), flecha.bottom())
                  << QPointF(flecha.center().x() + 0.5, flecha.top());
    else
        triangulo << QPointF(flecha.left(), flecha.top()) << QPointF(flecha.right(), flecha.top())
                  << QPointF(flecha.center().x() + 0.5, flecha.bottom());
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(tinta);
    pintor.drawPolygon(triangulo);
    pintor.setPen(QPen(tinta, 1.4));
    const QRect x = cierre.adjusted(4, 4, -4, -4);
    pintor.drawLine(x.topLeft(), x.bottomRight());
    pintor.drawLine(x.topRight(), x.bottomLeft());
    pintor.restore();
}

void tCajaAgrupacion::mousePressEvent(QMouseEvent *evento)
{
    // Only a left press on a button arms a drag or click; any other press clears it.
    m_pulsada = evento->button() == Qt::LeftButton ? Columna_En(evento->position().toPoint()) : -1;
    m_puntoPulsado = evento->position().toPoint();
    update();
}

void tCajaAgrupacion::mouseMoveEvent(QMouseEvent *evento)
{
    // The drag starts only after the pointer has moved the platform's drag distance with the left
    // button still down.
    if (m_pulsada < 0 || !(evento->buttons() & Qt::LeftButton)
        || (evento->position().toPoint() - m_puntoPulsado).manhattanLength() < QApplication::startDragDistance())
        return;
    const int columna = m_pulsada;
    // The press is cleared before the drag so the release that ends it is not also taken as a
    // click.
    m_pulsada = -1;
    update();
    // exec blocks until the drop; a drop back on this box goes through dropEvent, which moves the
    // column.
    auto *arrastre = new QDrag(this);
    arrastre->setMimeData(Mime_Columna(columna));
    // Dropped nowhere (back over the grid): the grouping by that column is removed.
    if (arrastre->exec(Qt::MoveAction) == Qt::IgnoreAction && m_modelo)
        m_modelo->Desagrupar_Columna(columna);
}

void tCajaAgrupacion::mouseReleaseEvent(QMouseEvent *evento)
{
    // The press is cleared whatever happens next.
    const int columna = m_pulsada;
    m_pulsada = -1;
    update();
    // A click counts only when it ends on the same button it began on.
    if (columna < 0 || !m_modelo || Columna_En(evento->position().toPoint()) != columna)
        return;
    // The close mark ungroups the column; anywhere else on the button reverses the order of its
    // groups.
    if (rectCierre(Rect_Columna(columna)).contains(evento->position().toPoint())) {
        m_modelo->Desagrupar_Columna(columna);
        return;
    }
    // A click turns the order of the groups.
    const Qt::SortOrder orden = m_modelo->ordenGrupo(columna);
    m_modelo->fijarOrdenGrupo(columna, orden == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    emit columnaPulsada(columna);
    update();
}

int tCajaAgrupacion::columnaDeMime(const QMimeData *mime) const
{
    if (!m_modelo || !mime || !mime->hasFormat(QString::fromLatin1(kMimeColumnaGrid)))
        return -1;
    bool ok = false;
    const int columna = mime->data(QString::fromLatin1(kMimeColumnaGrid)).toInt(&ok);
    // Only a whole number naming one of the model's columns is accepted; anything else counts as
    // not a column drag.
    return ok && columna >= 0 && columna < m_modelo->columnCount() ? columna : -1;
}

void tCajaAgrupacion::dragEnterEvent(QDragEnterEvent *evento)
{
    // Drags that carry no valid column are refused here, so the box never shows a drop mark for
    // them.
    if (columnaDeMime(evento->mimeData()) < 0)
        return evento->ignore();
    evento->setDropAction(Qt::MoveAction);
    evento->accept();
}

void tCajaAgrupacion::dragMoveEvent(QDragMoveEvent *evento)
{
    if (columnaDeMime(evento->mimeData()) < 0)
        return evento->ignore();
    // The insertion mark follows the pointer while the drag is over the box.
    m_marcaInsercion = Posicion_Insercion(evento->position().toPoint());
    evento->setDropAction(Qt::MoveAction);
    evento->accept();
    update();
}

void tCajaAgrupacion::dragLeaveEvent(QDragLeaveEvent *)
{
    // Leaving the box clears the insertion mark.
    m_marcaInsercion = -1;
    update();
}

void tCajaAgrupacion::dropEvent(QDropEvent *evento)
{
    // The mark is cleared whether or not the drop is taken.
    m_marcaInsercion = -1;
    const int columna = columnaDeMime(evento->mimeData());
    if (columna < 0)
        return evento->ignore();
    int posicion = Posicion_Insercion(evento->position().toPoint());
    // Moving a grouped column to the right: its own place no longer counts.
    const int actual = m_modelo->columnasAgrupadas().indexOf(columna);
    // Example: grouped [a, b, c] and a (at 0) dropped at position 2, between b and c: removing a
    // shifts that place to 1, so the grouping becomes [b, a, c].
    if (actual >= 0 && actual < posicion)
        --posicion;
    m_modelo->Agrupar_Columna(columna, posicion);
    evento->setDropAction(Qt::MoveAction);
    evento->accept();
    update();
}

// --- the look of group and footer rows ---

tColoresGrid Colores_Grid(const QPalette &paleta)
{
    // Every colour is taken from the palette, so group rows, footers and the box follow the
    // current style.
    tColoresGrid c;
    const QColor boton = paleta.color(QPalette::Button);
    c.bandaArriba = boton.lighter(106);
    c.bandaAbajo = boton.darker(106);
    c.lineaBanda = paleta.color(QPalette::Mid);
    c.textoBanda = paleta.color(QPalette::ButtonText);
    c.sangria = paleta.color(QPalette::AlternateBase);
    c.fondoPie = paleta.color(QPalette::Window);
    c.marcoPie = paleta.color(QPalette::Mid);
    c.textoPie = paleta.color(QPalette::WindowText);
    c.caja = paleta.color(QPalette::Window).darker(112);
    c.textoCaja = paleta.color(QPalette::WindowText);
    c.separador = paleta.color(QPalette::Midlight);
    return c;
}

QRect Rect_Expansor(const QRect &fila, int nivel)
{
    // An 11 by 11 box, indented one kSangriaGrupo per level plus 4 pixels and centred vertically;
    // tAgrupacion tests clicks against the same rectangle.
    return QRect(fila.left() + nivel * kSangriaGrupo + 4, fila.top() + (fila.height() - 11) / 2, 11, 11);
}

namespace {

// The logical column a table view shows first.
int Primera_Columna(const QWidget *widget)
{
    // Sections are tried in visual order, so a moved column counts where it is shown; a widget
    // that is not a table view, or one with every column hidden, gives 0.
    const auto *tabla = qobject_cast<const QTableView *>(widget);
    if (!tabla)
        return 0;
    const QHeaderView *cabecera = tabla->horizontalHeader();
    for (int v = 0; v < cabecera->count(); ++v) {
        const int logica = cabecera->logicalIndex(v);
        if (!cabecera->isSectionHidden(logica))
            return logica;
    }
    return 0;
}

void Pintar_Sangria(QPainter *pintor, const QRect &celda, int ancho, const tColoresGrid &colores)
{
    // A zero width paints nothing, which is the case for every column but the first one shown.
    if (ancho > 0)
        pintor->fillRect(QRect(celda.left(), celda.top(), ancho, celda.height()), colores.sangria);
}

void Pintar_Expansor(QPainter *pintor, const QRect &caja, bool expandido, const QColor &color, const QColor &fondo)
{
    pintor->save();
    pintor->setRenderHint(QPainter::Antialiasing, false);
    pintor->setPen(color);
    pintor->setBrush(fondo);
    pintor->drawRect(caja.adjusted(0, 0, -1, -1));
    pintor->setPen(color);
    // The minus line is always drawn; the vertical line that makes a plus only while the group is
    // collapsed.
    const QPoint c = caja.center();
    pintor->drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
    if (!expandido)
        pintor->drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
    pintor->restore();
}

} // namespace

void tDelegadoAgrupado::paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
                              const QModelIndex &indice) const
{
    const auto tipo = tTipoFilaAgrupada(indice.data(RolTipoFila).toInt());
    const int nivel = indice.data(RolNivelGrupo).toInt();
    const bool primera = indice.column() == Primera_Columna(opcion.widget);
    // A record delegate that is this delegate itself is ignored, so painting never calls back into
    // itself.
    const QAbstractItemDelegate *registros = delegadoRegistros && delegadoRegistros != this ? delegadoRegistros.data() : nullptr;
    if (tipo == tTipoFilaAgrupada::Registro) {
        QStyleOptionViewItem celda = opcion;
        // Only the first shown column is indented, by one step per level; the other cells draw at
        // full width.
        if (primera && nivel > 0) {
            // The records sit indented under their groups.
            Pintar_Sangria(pintor, opcion.rect, nivel * kSangriaGrupo, Colores_Grid(opcion.palette));
            celda.rect.setLeft(opcion.rect.left() + nivel * kSangriaGrupo);
        }
        if (registros)
            registros->paint(pintor, celda, indice);
        else
            QStyledItemDelegate::paint(pintor, celda, indice);
        return;
    }
    const QPalette &paleta = opcion.palette;
    const tColoresGrid colores = Colores_Grid(paleta);
    const QRect r = opcion.rect;
    pintor->save();
    if (tipo == tTipoFilaAgrupada::Grupo) {
        // A selected group row is filled with the highlight colour instead of the gradient band.
        const bool seleccionada = opcion.state & QStyle::State_Selected;
        const int sangria = primera ? nivel * kSangriaGrupo : 0;
        Pintar_Sangria(pintor, r, sangria, colores);
        const QRect banda = r.adjusted(sangria, 0, 0, 0);
        QLinearGradient degradado(banda.topLeft(), banda.bottomLeft());
        degradado.setColorAt(0, colores.bandaArriba);
        degradado.setColorAt(1, colores.bandaAbajo);
        pintor->fillRect(banda, seleccionada ? QBrush(paleta.color(QPalette::Highlight)) : QBrush(degradado));
        pintor->setPen(colores.lineaBanda);
        pintor->drawLine(banda.bottomLeft(), banda.bottomRight());
        // The expander and the bold group text go only in the first shown column; tAgrupacion
        // spans the group row from there across the view.
        if (primera) {
            const QColor texto = seleccionada ? paleta.color(QPalette::HighlightedText) : colores.textoBanda;
            const QRect expansor = Rect_Expansor(r, nivel);
            Pintar_Expansor(pintor, expansor, indice.data(RolExpandido).toBool(), colores.textoBanda,
                            paleta.color(QPalette::Base));
            QFont negrita = opcion.font;
            negrita.setBold(true);
            pintor->setFont(negrita);
            pintor->setPen(texto);
            // The text starts 7 pixels after the expander and is elided to the remaining width.
            const QRect zona(expansor.right() + 7, r.top(), r.right() - expansor.right() - 10, r.height());
            pintor->drawText(zona, Qt::AlignVCenter | Qt::AlignLeft,
                             QFontMetrics(negrita).elidedText(indice.data(RolTextoGrupo).toString(), Qt::ElideRight,
                                                              zona.width()));
        }
    } else {
        const int sangria = primera ? nivel * kSangriaGrupo : 0;
        Pintar_Sangria(pintor, r, sangria, colores);
        const QRect celda = r.adjusted(sangria, 0, 0, 0);
        pintor->fillRect(celda, colores.fondoPie);
        pintor->setPen(colores.lineaBanda);
        pintor->drawLine(celda.topLeft(), celda.topRight());
        const QString texto = indice.data(Qt::DisplayRole).toString();
        // A footer cell without summaries shows only its background and top line.
        if (!texto.isEmpty()) {
            // Each summary sits in a light frame, as the grid's footer shows its totals.
            const QRect marco = celda.adjusted(2, 2, -3, -3);
            pintor->setPen(colores.marcoPie);
            pintor->drawRect(marco);
            pintor->setPen(colores.textoPie);
            pintor->setFont(opcion.font);
            // The model's footer alignment is used; without one the text is left and centred
            // vertically.
            const int alineacion = indice.data(Qt::TextAlignmentRole).toInt();
            const QRect zona = marco.adjusted(4, 0, -4, 0);
            QStringList lineas = texto.split(QLatin1Char('\n'));
            for (QString &l : lineas)
                l = opcion.fontMetrics.elidedText(l, Qt::ElideRight, zona.width());
            pintor->drawText(zona, alineacion ? alineacion : int(Qt::AlignVCenter | Qt::AlignLeft),
                             lineas.join(QLatin1Char('\n')));
        }
    }
    pintor->restore();
}

QSize tDelegadoAgrupado::sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const
{
    const auto tipo = tTipoFilaAgrupada(indice.data(RolTipoFila).toInt());
    // Record rows are sized by the record delegate, or by the plain styled delegate when there is
    // none.
    if (tipo == tTipoFilaAgrupada::Registro)
        return delegadoRegistros && delegadoRegistros != this ? delegadoRegistros->sizeHint(opcion, indice)
                                                              : QStyledItemDelegate::sizeHint(opcion, indice);
    // A footer is one text line high per summary it lists: two summaries on the column give twice
    // the font height plus 10.
    const int lineas = tipo == tTipoFilaAgrupada::PieGrupo
                           ? qMax(1, int(indice.data(Qt::DisplayRole).toString().count(QLatin1Char('\n'))) + 1)
                           : 1;
    return QSize(10, opcion.fontMetrics.height() * lineas + 10);
}

// --- binding to a table view ---

tAgrupacion::tAgrupacion(QTableView *vista, tCajaAgrupacion *caja, QObject *padre)
    : QObject(padre ? padre : vista), m_vista(vista), m_caja(caja)
{
    // The view's current model becomes the source, so it must be set before this object is built;
    // the view's delegate is kept to paint the record rows.
    m_modelo = new tModeloAgrupado(this);
    m_modelo->setSourceModel(vista->model());
    m_delegado = new tDelegadoAgrupado(vista);
    m_delegado->delegadoRegistros = vista->itemDelegate();
    vista->setModel(m_modelo);
    vista->setItemDelegate(m_delegado);
    if (m_caja)
        m_caja->fijarModelo(m_modelo);
    // The default header drag; it can be replaced to start the drag differently.
    arrastrarColumna = [this](int columna) { arrastrarEncabezado(columna); };

    connect(m_modelo, &tModeloAgrupado::agrupacionCambiada, this, &tAgrupacion::alCambiarAgrupacion);
    // Spans are tied to row numbers, so they are laid again after every reset, layout change and
    // row insertion or removal.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &tAgrupacion::ajustarFilasGrupo);
    connect(m_modelo, &QAbstractItemModel::layoutChanged, this, &tAgrupacion::ajustarFilasGrupo);
    for (auto senal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_modelo, senal, this, &tAgrupacion::ajustarFilasGrupo);
    // Group rows start at the column shown first: moving or hiding columns may change it.
    QHeaderView *cabecera = vista->horizontalHeader();
    connect(cabecera, &QHeaderView::sectionMoved, this, &tAgrupacion::ajustarFilasGrupo);
    // A section resized to or from zero is a column hidden or shown that way, which can change the
    // first column shown.
    connect(cabecera, &QHeaderView::sectionResized, this, [this](int, int antes, int ahora) {
        if (antes == 0 || ahora == 0)
            ajustarFilasGrupo();
    });
    connect(cabecera, &QHeaderView::geometriesChanged, this, &tAgrupacion::revisarPrimeraColumna);
    // Filters the header for drags into the box, the view's viewport for clicks on groups and
    // paints, and the view for keys.
    cabecera->viewport()->installEventFilter(this);
    vista->viewport()->installEventFilter(this);
    vista->installEventFilter(this);
    // The grouping at the start is the baseline alCambiarAgrupacion compares against.
    m_columnasPrevias = m_modelo->columnasAgrupadas();
    ajustarFilasGrupo();
}

tAgrupacion::~tAgrupacion() = default;

// Passes on to the grouped model, which also stores the grouping in a grid source.
void tAgrupacion::Agrupar_Columna(int columna, int posicion) { m_modelo->Agrupar_Columna(columna, posicion); }

void tAgrupacion::Desagrupar_Columna(int columna) { m_modelo->Desagrupar_Columna(columna); }

void tAgrupacion::Quitar_Agrupacion() { m_modelo->Quitar_Agrupacion(); }

void tAgrupacion::Expandir_Todo() { m_modelo->Expandir_Todo(); }

void tAgrupacion::Contraer_Todo() { m_modelo->Contraer_Todo(); }

void tAgrupacion::fijarOcultarColumnasAgrupadas(bool valor)
{
    // The option applies at once to the columns already grouped.
    if (m_ocultarAgrupadas == valor)
        return;
    m_ocultarAgrupadas = valor;
    for (int c : m_modelo->columnasAgrupadas())
        ocultarColumna(c, valor);
}

// The logical column the group rows start from.
int tAgrupacion::primeraColumnaVisible() const { return Primera_Columna(m_vista); }

void tAgrupacion::revisarPrimeraColumna()
{
    // Spans are laid again only when the first shown column really moved.
    if (m_modelo->agrupado() && primeraColumnaVisible() != m_primeraConSpans)
        ajustarFilasGrupo();
}

// A grid model keeps the visibility of its columns for every view; other models leave it to the view.
void tAgrupacion::ocultarColumna(int columna, bool oculta)
{
    // A grid column is changed only when its visibility differs from the one asked for, which
    // avoids needless writes to the grid.
    if (auto *grid = qobject_cast<tModeloGrid *>(m_modelo->sourceModel()))
        if (columna >= 0 && columna < grid->columnas().size() && grid->columna(columna).visible == oculta) {
            tColumnaGrid col = grid->columna(columna);
            col.visible = !oculta;
            grid->fijarColumna(columna, col);
        }
    if (m_vista)
        m_vista->setColumnHidden(columna, oculta);
}

void tAgrupacion::alCambiarAgrupacion()
{
    const QVector<int> &ahora = m_modelo->columnasAgrupadas();
    // Columns no longer grouped are shown again, whether or not the option hid them.
    for (int c : std::as_const(m_columnasPrevias))
        if (!ahora.contains(c))
            ocultarColumna(c, false);
    // Only columns newly grouped are hidden, so a column the user showed again while grouped stays
    // shown.
    if (m_ocultarAgrupadas)
        for (int c : ahora)
            if (!m_columnasPrevias.contains(c))
                ocultarColumna(c, true);
    m_columnasPrevias = ahora;
    ajustarFilasGrupo();
}

// Group rows take the whole width of the view, from the column shown first.
void tAgrupacion::ajustarFilasGrupo()
{
    // Old spans are cleared first because the rows they covered may now hold other nodes.
    if (!m_vista)
        return;
    m_vista->clearSpans();
    const int columnas = m_modelo->columnCount();
    const int primera = primeraColumnaVisible();
    m_primeraConSpans = primera;
    // With no grouping, or a single column, no span is needed.
    if (!m_modelo->agrupado() || columnas < 2)
        return;
    for (const QModelIndex &g : m_modelo->Filas_Grupo())
        m_vista->setSpan(g.row(), primera, 1, columnas);
}

bool tAgrupacion::eventFilter(QObject *objeto, QEvent *evento)
{
    if (!m_vista)
        return QObject::eventFilter(objeto, evento);
    if (objeto == m_vista->horizontalHeader()->viewport())
        return ratonEnCabecera(objeto, evento) || QObject::eventFilter(objeto, evento);
    if (objeto == m_vista->viewport()) {
        // Hiding a column says nothing to the view: the group rows are checked before painting.
        if (evento->type() == QEvent::Paint)
            revisarPrimeraColumna();
        // A click on the expander, or a double click on a group row, is taken here so the view
        // does not select or edit on it as well.
        if (evento->type() == QEvent::MouseButtonPress && ratonEnGrupo(static_cast<QMouseEvent *>(evento), false))
            return true;
        if (evento->type() == QEvent::MouseButtonDblClick && ratonEnGrupo(static_cast<QMouseEvent *>(evento), true))
            return true;
    }
    // Keys on a group row are taken before the view's own navigation handles them.
    if (objeto == m_vista && evento->type() == QEvent::KeyPress && teclaEnGrupo(static_cast<QKeyEvent *>(evento)))
        return true;
    return QObject::eventFilter(objeto, evento);
}

// A click on a group's button, or a double click anywhere on the group row, expands or collapses it.
bool tAgrupacion::ratonEnGrupo(QMouseEvent *evento, bool doble)
{
    // Only the left button toggles groups.
    if (evento->button() != Qt::LeftButton)
        return false;
    const QPoint punto = evento->position().toPoint();
    const QModelIndex indice = m_vista->indexAt(punto);
    if (m_modelo->tipoFila(indice) != tTipoFilaAgrupada::Grupo)
        return false;
    const QRect fila = m_vista->visualRect(indice);
    // A single click must land on the expander box, enlarged by 3 pixels on each side; a double
    // click may land anywhere on the group row.
    if (!doble && !Rect_Expansor(fila, indice.data(RolNivelGrupo).toInt()).adjusted(-3, -3, 3, 3).contains(punto))
        return false;
    // The group becomes current first, so keys pressed afterwards act on it.
    m_vista->setCurrentIndex(indice);
    m_modelo->Alternar(indice);
    return true;
}

// On a group row: + or Right expands, - or Left collapses, * expands every group.
bool tAgrupacion::teclaEnGrupo(QKeyEvent *evento)
{
    const QModelIndex actual = m_vista->currentIndex();
    // Keys act only while a group row is current; on other rows every key goes on to the view.
    if (m_modelo->tipoFila(actual) != tTipoFilaAgrupada::Grupo)
        return false;
    switch (evento->key()) {
    case Qt::Key_Plus: case Qt::Key_Right:
        m_modelo->Expandir(actual);
        return true;
    case Qt::Key_Minus: case Qt::Key_Left:
        m_modelo->Contraer(actual);
        return true;
    case Qt::Key_Asterisk:
        m_modelo->Expandir_Todo();
        return true;
    default:
        return false;
    }
}

// Dragging a header upwards out of the header row takes it to the group-by box.
bool tAgrupacion::ratonEnCabecera(QObject *, QEvent *evento)
{
    QHeaderView *cabecera = m_vista->horizontalHeader();
    switch (evento->type()) {
    case QEvent::MouseButtonPress: {
        auto *raton = static_cast<QMouseEvent *>(evento);
        // Only a left press on a section arms the drag; the pressed section is remembered by
        // logical index.
        m_seccionPulsada = raton->button() == Qt::LeftButton ? cabecera->logicalIndexAt(raton->position().toPoint()) : -1;
        m_puntoPulsado = raton->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto *raton = static_cast<QMouseEvent *>(evento);
        // The drag starts only once the pointer is the platform's drag distance above the header's
        // top edge and the box is visible.
        if (m_seccionPulsada < 0 || !m_caja || !m_caja->isVisible() || !(raton->buttons() & Qt::LeftButton)
            || raton->position().y() >= -QApplication::startDragDistance())
            return false;
        const int columna = m_seccionPulsada;
        // The section is cleared first so this drag starts only once per press.
        m_seccionPulsada = -1;
        // The header must forget its own section move before the drag takes the mouse.
        QMouseEvent soltar(QEvent::MouseButtonRelease, m_puntoPulsado, raton->globalPosition(), Qt::LeftButton,
                           Qt::NoButton, raton->modifiers());
        QApplication::sendEvent(cabecera->viewport(), &soltar);
        if (arrastrarColumna)
            arrastrarColumna(columna);
        // The move is taken so the header does not act on it as well.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release without a drag leaves the header to do its usual click or sort.
        m_seccionPulsada = -1;
        return false;
    default:
        return false;
    }
}

void tAgrupacion::arrastrarEncabezado(int columna)
{
    if (!m_vista)
        return;
    QHeaderView *cabecera = m_vista->horizontalHeader();
    auto *arrastre = new QDrag(cabecera);
    arrastre->setMimeData(Mime_Columna(columna));
    // The pixmap is a snapshot of the section as shown in the header; exec blocks until the drop,
    // and a drop on the box groups the column through its dropEvent.
    const QRect seccion(cabecera->sectionViewportPosition(columna), 0, cabecera->sectionSize(columna),
                        cabecera->height());
    arrastre->setPixmap(cabecera->viewport()->grab(seccion));
    arrastre->exec(Qt::MoveAction);
}

} // namespace vandolin

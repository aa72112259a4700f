/*
 * Classifies a point of a grid widget into a tZonaGrid zone, along with the part, column, index
 * and vertical row under it, so that callers can choose which menu to open. Zona_Grid walks from
 * the deepest child under the point up to the grid, asking Zona_De_Parte of each widget. That
 * function checks explicit registrations first, then grouping and filter boxes, then headers, and
 * then the viewports of card, vertical and plain item views. Two static tables keyed by widget
 * hold registered zones and preview tests, each entry being removed when its widget is destroyed.
 * Abre_Menu_Registro and Abre_Menu_Resumen map zones to menus.
 */
#include "grids/ZonaGrid.h"

#include "grids/Agrupacion.h"
#include "grids/FiltroConstructor.h"
#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"

#include <QAbstractItemView>
#include <QHash>
#include <QHeaderView>
#include <QTableView>

namespace vandolin {

namespace {

struct tParteRegistrada
{
    tZonaGrid zona = tZonaGrid::Ninguna;
    // May be empty, in which case a registered part reports no column.
    tColumnaEnPunto columnaEn;
};

// Registered parts and previews, forgotten when their widget goes.
QHash<const QObject *, tParteRegistrada> &Partes()
{
    // A function-local static, built on first use.
    static QHash<const QObject *, tParteRegistrada> partes;
    return partes;
}

QHash<const QObject *, tEsPreview> &Previews()
{
    static QHash<const QObject *, tEsPreview> previews;
    return previews;
}

template <typename Tabla>
void Olvidar_Al_Destruir(QObject *objeto, Tabla &(*tabla)())
{
    // The widget pointer is used only as a key to remove, so the entry goes with its widget.
    QObject::connect(objeto, &QObject::destroyed, [objeto, tabla] { tabla().remove(objeto); });
}

// A horizontal header reports the column under the point. A vertical header reports the record row
// under it, as a column-0 index beneath the view's root.
tPuntoGrid Punto_Cabecera(QHeaderView *cabecera, const QPoint &local)
{
    tPuntoGrid p;
    p.parte = cabecera;
    if (cabecera->orientation() == Qt::Horizontal) {
        p.zona = tZonaGrid::Cabecera;
        p.columna = cabecera->logicalIndexAt(local);
    } else {
        p.zona = tZonaGrid::Indicador;
        const int fila = cabecera->logicalIndexAt(local);
        if (auto *vista = qobject_cast<QAbstractItemView *>(cabecera->parentWidget()))
            if (vista->model() && fila >= 0)
                p.indice = vista->model()->index(fila, 0, vista->rootIndex());
    }
    return p;
}

tPuntoGrid Punto_Fichas(tVistaFichas *fichas, const QPoint &local)
{
    tPuntoGrid p;
    p.parte = fichas;
    const tPuntoFicha f = fichas->Punto_En(local);
    // A point on no record gives only the part, with zone Ninguna.
    if (f.registro < 0)
        return p;
    p.indice = fichas->indexAt(local);
    p.columna = f.columna;
    // A negative column means the record outside any field; otherwise the point lies on a field's
    // caption or its value.
    p.zona = f.columna < 0 ? tZonaGrid::Registro
             : f.etiqueta  ? tZonaGrid::EtiquetaFicha
                           : tZonaGrid::CeldaDatos;
    return p;
}

tPuntoGrid Punto_Vertical(tVistaVertical *vertical, const QPoint &local)
{
    tPuntoGrid p;
    p.parte = vertical;
    const tPuntoVertical v = vertical->Punto_En(local);
    if (v.fila < 0)
        return p;
    p.filaVertical = v.fila;
    p.indice = vertical->indexAt(local);
    // A vertical grid point on neither a category nor a value cell is on a caption.
    p.zona = v.categoria ? tZonaGrid::CategoriaVertical
             : v.valor   ? tZonaGrid::ValorVertical
                         : tZonaGrid::TituloVertical;
    return p;
}

// For a table the first column is the first visible one in visual order, so if column 0 is hidden
// and column 3 is moved to the front, column 3 counts as first. Any other view uses column 0.
bool Es_Primera_Columna(QAbstractItemView *vista, int columna)
{
    auto *tabla = qobject_cast<QTableView *>(vista);
    if (!tabla)
        return columna == 0;
    const QHeaderView *cabecera = tabla->horizontalHeader();
    for (int v = 0; v < cabecera->count(); ++v) {
        const int logica = cabecera->logicalIndex(v);
        if (!cabecera->isSectionHidden(logica))
            return logica == columna;
    }
    return false;
}

tPuntoGrid Punto_Vista(QAbstractItemView *vista, const QPoint &local)
{
    tPuntoGrid p;
    p.parte = vista;
    const QModelIndex indice = vista->indexAt(local);
    if (!indice.isValid())
        return p;
    p.indice = indice;
    p.columna = indice.column();
    switch (tTipoFilaAgrupada(indice.data(RolTipoFila).toInt())) {
    case tTipoFilaAgrupada::Grupo:
        p.zona = tZonaGrid::FilaGrupo;
        // A group row reports the column it is grouped by instead of the column under the point.
        p.columna = indice.data(RolColumnaGrupo).toInt();
        return p;
    case tTipoFilaAgrupada::PieGrupo:
        p.zona = tZonaGrid::PieGrupo;
        return p;
    case tTipoFilaAgrupada::Registro:
        break;
    }
    const auto preview = Previews().constFind(vista);
    // Preview tests run only for record rows of views that registered one.
    if (preview != Previews().constEnd() && (*preview)(indice, local)) {
        p.zona = tZonaGrid::Preview;
        return p;
    }
    // The indentation in front of a grouped record belongs to the record, not to a cell.
    const QRect celda = vista->visualRect(indice);
    const int sangria = indice.data(RolNivelGrupo).toInt() * kSangriaGrupo;
    // Only the first column carries the group indentation of level times kSangriaGrupo; a point
    // left of that width counts as the record.
    const bool enSangria = sangria > 0 && local.x() < celda.left() + sangria && Es_Primera_Columna(vista, indice.column());
    // A point outside the cell rect counts as the record too.
    p.zona = celda.contains(local) && !enSangria ? tZonaGrid::CeldaDatos : tZonaGrid::Registro;
    return p;
}

// The zone of one widget of the grid, or nothing when the widget is not a grid part.
bool Zona_De_Parte(QWidget *w, const QPoint &local, tPuntoGrid &p)
{
    const auto registrada = Partes().constFind(w);
    // A registered widget wins over any class-based detection below.
    if (registrada != Partes().constEnd()) {
        p = tPuntoGrid();
        p.parte = w;
        p.zona = registrada->zona;
        if (registrada->columnaEn)
            p.columna = registrada->columnaEn(local);
        return true;
    }
    if (auto *caja = qobject_cast<tCajaAgrupacion *>(w)) {
        p = tPuntoGrid();
        p.parte = caja;
        p.zona = tZonaGrid::CajaAgrupacion;
        p.columna = caja->Columna_En(local);
        return true;
    }
    if (auto *filtro = qobject_cast<tCajaFiltro *>(w)) {
        p = tPuntoGrid();
        p.parte = filtro;
        p.zona = tZonaGrid::CajaFiltro;
        return true;
    }
    if (auto *cabecera = qobject_cast<QHeaderView *>(w)) {
        p = Punto_Cabecera(cabecera, local);
        return true;
    }
    // An item view (a header too) answers for its viewport, in viewport coordinates.
    auto *vista = qobject_cast<QAbstractItemView *>(w ? w->parentWidget() : nullptr);
    // A header's viewport answers as its header.
    if (auto *cabecera = qobject_cast<QHeaderView *>(vista); cabecera && cabecera->viewport() == w) {
        p = Punto_Cabecera(cabecera, local);
        return true;
    }
    if (vista && vista->viewport() == w) {
        if (auto *fichas = qobject_cast<tVistaFichas *>(vista))
            p = Punto_Fichas(fichas, local);
        else if (auto *vertical = qobject_cast<tVistaVertical *>(vista))
            p = Punto_Vertical(vertical, local);
        else
            p = Punto_Vista(vista, local);
        return true;
    }
    return false;
}

} // namespace

tPuntoGrid Zona_Grid(QWidget *grid, const QPoint &punto)
{
    tPuntoGrid p;
    // Points outside the grid give an empty result with zone Ninguna.
    if (!grid || !grid->rect().contains(punto))
        return p;
    QWidget *hijo = grid->childAt(punto);
    // After the grid itself has been tried, the next step is null, so the walk never climbs above
    // the grid.
    for (QWidget *w = hijo ? hijo : grid; w; w = w == grid ? nullptr : w->parentWidget()) {
        if (Zona_De_Parte(w, w->mapFrom(grid, punto), p))
            return p;
        if (auto *vista = qobject_cast<QAbstractItemView *>(w)) {
            // The view's frame or corner: the view's viewport decides for points inside it.
            const QPoint enVista = vista->viewport()->mapFrom(grid, punto);
            // The point must fall inside the viewport; otherwise the next ancestor is tried.
            if (vista->viewport()->rect().contains(enVista) && Zona_De_Parte(vista->viewport(), enVista, p))
                return p;
        }
    }
    return p;
}

bool Abre_Menu_Registro(tZonaGrid zona)
{
    switch (zona) {
    // A point on nothing in particular also opens the record menu.
    case tZonaGrid::Ninguna: case tZonaGrid::Registro: case tZonaGrid::CeldaDatos: case tZonaGrid::Preview:
        return true;
    default:
        return false;
    }
}

bool Abre_Menu_Resumen(tZonaGrid zona) { return zona == tZonaGrid::CeldaPie || zona == tZonaGrid::PieGrupo; }

void Registrar_Zona(QWidget *parte, tZonaGrid zona, tColumnaEnPunto columnaEn)
{
    if (!parte)
        return;
    // The destroyed connection is made only once per widget; registering again only replaces the
    // entry.
    const bool nueva = !Partes().contains(parte);
    Partes().insert(parte, {zona, std::move(columnaEn)});
    if (nueva)
        Olvidar_Al_Destruir(parte, &Partes);
}

void Registrar_Preview(QAbstractItemView *vista, tEsPreview esPreview)
{
    if (!vista)
        return;
    const bool nueva = !Previews().contains(vista);
    Previews().insert(vista, std::move(esPreview));
    if (nueva)
        Olvidar_Al_Destruir(vista, &Previews);
}

const char *Nombre_Zona(tZonaGrid zona)
{
    switch (zona) {
    case tZonaGrid::Ninguna: return "Ninguna";
    case tZonaGrid::Cabecera: return "Cabecera";
    case tZonaGrid::CajaAgrupacion: return "CajaAgrupacion";
    case tZonaGrid::CajaFiltro: return "CajaFiltro";
    case tZonaGrid::CeldaPie: return "CeldaPie";
    case tZonaGrid::PieGrupo: return "PieGrupo";
    case tZonaGrid::FilaGrupo: return "FilaGrupo";
    case tZonaGrid::Indicador: return "Indicador";
    case tZonaGrid::Navegador: return "Navegador";
    case tZonaGrid::Registro: return "Registro";
    case tZonaGrid::CeldaDatos: return "CeldaDatos";
    case tZonaGrid::Preview: return "Preview";
    case tZonaGrid::EtiquetaFicha: return "EtiquetaFicha";
    case tZonaGrid::CategoriaVertical: return "CategoriaVertical";
    case tZonaGrid::TituloVertical: return "TituloVertical";
    case tZonaGrid::ValorVertical: return "ValorVertical";
    }
    // Reached only for values outside the enum.
    return "";
}

} // namespace vandolin

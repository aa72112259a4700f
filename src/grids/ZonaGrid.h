#pragma once
// Hit testing of a grid: what lies under a point — a column header, the group-by box, the
// filter box, a footer cell, a group row or group footer, a record, a data cell, the preview of
// a record, a card's caption, a vertical-grid row — so that the grid menus know which menu to
// open and on which column.  A grid is any widget holding the grid's parts (item views with
// their headers, tCajaAgrupacion, tCajaFiltro, tVistaFichas, tVistaVertical); parts that this
// unit does not know (the footer, the navigator) are registered with Registrar_Zona.

#include <QModelIndex>
#include <QPoint>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace vandolin {

enum class tZonaGrid {
    Ninguna,          // no element of the grid
    Cabecera,         // a column header (or the header area past the last column)
    CajaAgrupacion,   // the group-by box (columna: the grouped column's button)
    CajaFiltro,       // the filter box
    CeldaPie,         // a footer cell
    PieGrupo,         // a group-footer cell
    FilaGrupo,        // a group row (its text and summaries)
    Indicador,        // the row indicator at the left of the records
    Navegador,        // the navigator buttons
    Registro,         // a record outside its cells (a card's frame, the indentation of a grouped record)
    CeldaDatos,       // a data cell, also the value of a card row or a card's caption
    Preview,          // the preview text of a record
    EtiquetaFicha,    // the caption part of a card row
    CategoriaVertical, // a category row of a vertical grid
    TituloVertical,   // the caption of a vertical-grid row
    ValorVertical     // the value of a vertical-grid row
};

struct tPuntoGrid
{
    tZonaGrid zona = tZonaGrid::Ninguna;
    int columna = -1;        // model column (header, footer, cell, grouped column, card row)
    QModelIndex indice;      // the cell or row hit, in the model of the view hit
    int filaVertical = -1;   // vertical grids: the row number
    QWidget *parte = nullptr; // the part of the grid that was hit
};

// What is under `punto` (in the coordinates of `grid`).
tPuntoGrid Zona_Grid(QWidget *grid, const QPoint &punto);

// The window's record menu answers on no element, a record, a data cell and the preview.
bool Abre_Menu_Registro(tZonaGrid zona);
// Footer cells and group footers keep the grid's own summary menu.
bool Abre_Menu_Resumen(tZonaGrid zona);

// A grid part this unit does not know (a footer, a navigator): its zone and, when the part has
// columns, the model column under a point of the part.
using tColumnaEnPunto = std::function<int(const QPoint &punto)>;
void Registrar_Zona(QWidget *parte, tZonaGrid zona, tColumnaEnPunto columnaEn = {});
// The preview of a view's records: true when a point of a record's row is on its preview.
using tEsPreview = std::function<bool(const QModelIndex &indice, const QPoint &punto)>;
void Registrar_Preview(QAbstractItemView *vista, tEsPreview esPreview);

// The name of a zone, for messages and tests ("Cabecera", "CeldaDatos", ...).
const char *Nombre_Zona(tZonaGrid zona);

} // namespace vandolin

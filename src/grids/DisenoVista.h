#pragma once
// Layout store and restore of the grid views as the bytes of an INI file, so that stored
// configurations can keep them as blobs.  A layout holds the columns (field, order, width,
// visibility, sort, grouping, footer summary and alignment), the filter, the group summaries
// and the view options that every stored layout carries under fixed keys ("LevelActive",
// "Indicator", "ColumnAutoWidth", ... "HeaderAutoHeight"; per column "NombreColumna" and, for
// table views, "FooterAlignmentHorz").
//
// Columns are matched by the field they show, so a layout stored before columns were added
// or removed still puts every known column back; unknown fields are skipped.  A layout that
// cannot be read changes nothing and reports why.

#include "grids/Agrupacion.h"
#include "grids/ModeloGrid.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class QAbstractItemView;
class QHeaderView;

namespace vandolin {

class tVistaFichas;
class tVistaVertical;

// The view options stored with every layout, under the keys named beside them.
struct tOpcionesVista
{
    int levelActive = 0;              // "LevelActive": the level's Tag (1: the active level)
    bool indicator = true;            // "Indicator" (table)
    bool personalizacionRapida = true; // follows "Indicator" on restore (30-column drop-down)
    bool columnAutoWidth = true;      // "ColumnAutoWidth" (table)
    bool cellEndEllipsis = false;     // "CellEndEllipsis"
    bool cellAutoHeight = true;       // "CellAutoHeight"
    int cellTextMaxLineCount = 10;    // "CellTextMaxLineCount"
    int gridLines = 0;                // "GridLines": 0 both, 1 none, 2 vertical, 3 horizontal
    bool cellHints = true;            // "CellHints"
    bool headerHints = true;          // follows "CellHints" on restore
    QString previewField;             // "PreviewField" (table), empty when none
    int previewMaxLineCount = -1;     // "PreviewMaxLineCount": -1 no preview; negatives not applied
    bool columnFiltering = true;      // "ColumnFiltering"
    bool groupsAlwaysExpanded = false; // "GroupsAlwaysExpanded" (table)
    bool cellSelect = false;          // "CellSelect"
    bool invertSelect = false;        // "InvertSelect"
    bool emptyRows = false;           // "EmptyRows" (card): empty card rows are shown
    bool columnHidingOnGrouping = false; // "ColumnHidingOnGrouping" (table)
    bool sumariosNoVacios = false;    // "SumariosNoVacios" (table): totals ignore empty values
    bool navigator = true;            // "Navigator"
    bool headerAutoHeight = false;    // "HeaderAutoHeight"

    bool operator==(const tOpcionesVista &o) const;
    bool operator!=(const tOpcionesVista &o) const { return !(*this == o); }
};

// One column (or card row, or vertical-grid row) of a layout.
struct tColumnaDiseno
{
    QString nombre;                    // the column's name
    QString campo;                     // "NombreColumna": the bound field
    int posicion = 0;                  // visual place
    int ancho = 0;                     // pixels
    bool visible = true;
    int indiceOrden = -1;              // place in the sort, -1 when not sorted
    Qt::SortOrder orden = Qt::AscendingOrder;
    int indiceGrupo = -1;              // place in the grouping, -1 when not grouped
    Qt::SortOrder ordenGrupo = Qt::AscendingOrder;
    tTipoResumen resumen = tTipoResumen::Ninguno; // footer summary
    int alineacionPie = 0;             // "FooterAlignmentHorz": 0 left, 1 right, 2 centre
    int alineacion = -1;               // "AlignmentHorz" (table): the cells; -1 by the kind of value
    bool expandida = true;             // vertical-grid category rows
};

enum class tTipoDiseno { Tabla, Fichas, Vertical };

struct tDisenoVista
{
    tTipoDiseno tipo = tTipoDiseno::Tabla;
    tOpcionesVista opciones;
    QVector<tColumnaDiseno> columnas;
    bool conFiltro = false;            // the layout carries a filter
    tCriterioFiltro filtro;
    QVector<tResumenGrupo> resumenesGrupo; // by column name in the INI, by number here
    tModoPieGrupos modoPieGrupos = tModoPieGrupos::AlExpandir;
    int anchoFicha = 0;                // card view: card width
    int altoImagen = 0;                // card view and vertical grid: picture cell height
    int anchoTitulos = 0;              // vertical grid: width of the row captions
};

// --- the bytes ---
QByteArray Escribir_Diseno_Ini(const tDisenoVista &diseno);
// False with the reason when the bytes are not a layout this program wrote.
bool Leer_Diseno_Ini(const QByteArray &bytes, tDisenoVista &diseno, QString &error);
// The filter criteria as text (JSON) and back; false for a damaged text.
QString Criterio_A_Texto(const tCriterioFiltro &criterio);
bool Criterio_De_Texto(const QString &texto, tCriterioFiltro &criterio);

// --- table views ---
// What lays out a table view: its header (order, widths, visibility), its model (fields by
// RolNombreCampo; a tModeloGrid also keeps the sort, the filter and the footer), its grouping
// when it has one and its options.  After a restore `alAplicarOpciones` lets the view show
// the options it was given.
struct tVistaDiseno
{
    QHeaderView *cabecera = nullptr;
    QAbstractItemModel *modelo = nullptr;   // the records (not the grouping proxy)
    tAgrupacion *agrupacion = nullptr;
    tOpcionesVista *opciones = nullptr;
    std::function<void()> alAplicarOpciones;
};

tDisenoVista Diseno_Tabla(const tVistaDiseno &vista);
bool Aplicar_Diseno_Tabla(const tVistaDiseno &vista, const tDisenoVista &diseno, QString &error);
QByteArray Guardar_Diseno(const tVistaDiseno &vista);
bool Restaurar_Diseno(const tVistaDiseno &vista, const QByteArray &bytes, QString &error);

// Shows the options on a table or card view: what the view draws (indicator, grid lines, row
// selection, wrapping and ellipsis, column auto width, header auto height, cell hints, the
// preview row, the navigator) and, for tables, the grouping rules.  The one place where a
// view takes its options, after a restore or a change in the grid menu.
void Aplicar_Opciones_Vista(QAbstractItemView *vista, const tOpcionesVista &opciones,
                            tAgrupacion *agrupacion = nullptr);

// --- card views ---
tDisenoVista Diseno_Fichas(const tVistaFichas &vista, const tOpcionesVista &opciones);
bool Aplicar_Diseno_Fichas(tVistaFichas &vista, tOpcionesVista &opciones, const tDisenoVista &diseno,
                           QString &error);
QByteArray Guardar_Diseno(const tVistaFichas &vista, const tOpcionesVista &opciones);
bool Restaurar_Diseno(tVistaFichas &vista, tOpcionesVista &opciones, const QByteArray &bytes, QString &error);

// --- vertical grids ---
tDisenoVista Diseno_Vertical(const tVistaVertical &vista);
bool Aplicar_Diseno_Vertical(tVistaVertical &vista, const tDisenoVista &diseno, QString &error);
QByteArray Guardar_Diseno(const tVistaVertical &vista);
bool Restaurar_Diseno(tVistaVertical &vista, const QByteArray &bytes, QString &error);

// The item count a stored layout is compared with: the columns of a table view, the rows of a
// card view (its model's columns) or of a vertical grid.
int Numero_Elementos(const tVistaDiseno &vista);
int Numero_Elementos(const tVistaFichas &vista);
int Numero_Elementos(const tVistaVertical &vista);

} // namespace vandolin

#pragma once
// What the module windows and the lookup-table windows build alike: their grid columns from a
// list of fields, and their title bar.

#include "grids/ModeloGrid.h"
#include "modules/TablaAuxiliar.h"

#include <QVector>

class QToolBar;
class QWidget;

namespace vandolin {

class tDataset;

// One grid column per listed field, with its visibility, and the type and calculated mark of
// the dataset's field of that name when the dataset has one.
QVector<tColumnaGrid> Columnas_Grid(const QVector<tColumnaLista> &campos, tDataset *dataset);

// The title bar "dxBarTitulo" of a list window: the title "dxBarStaticTitulo" on the left; on the
// right the date "dxBarStaticFecha" (only with `conFecha`) and the record count "PanelNumReg".
QToolBar *Crear_Barra_Titulo(QWidget *ventana, bool conFecha);

} // namespace vandolin

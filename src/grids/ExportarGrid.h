#pragma once
// Export of a grid view to a file: the table of its visible columns in their order and of all
// its records (in the order of its groups, every group expanded) goes to the exporter of the
// chosen format (ExportarGridCore.h); the file is then opened with the desktop's program for it.

#include "grids/ExportarGridCore.h"

#include <functional>

class QAbstractItemView;
class QWidget;

namespace vandolin {

// The table a view exports (no columns when the view has no grid model).
tTablaExportar Tabla_Exportar(QAbstractItemView *vista, const QString &titulo);

// Asks for the file (save dialog titled "Select the export file", the format's filter and
// extension, overwrite confirmed), exports and opens the file.  False when nothing was written
// (cancelled, or an error, which is shown).
bool Exportar_Grid(QAbstractItemView *vista, tFormatoExportar formato, const QString &titulo);

// The save dialog and the opening of the written file, replaceable (tests never open anything).
using tElegirFicheroExportar = std::function<QString(QWidget *padre, const QString &titulo, const QString &filtro,
                                                     const QString &extension)>;
using tAbrirExportado = std::function<void(const QString &fichero)>;
void Fijar_Elegir_Fichero_Exportar(tElegirFicheroExportar elegir);
void Fijar_Abrir_Exportado(tAbrirExportado abrir);

} // namespace vandolin

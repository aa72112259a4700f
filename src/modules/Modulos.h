#pragma once
// The record-module windows of the main window's pages (Pets, Diary, Pictures) share one
// layout: a title bar with the record counter, the record actions, a name filter and the record
// grid over the module query.  tFormModulo builds it; each module names its grid columns.
//
// Registrar_Modulos plugs the module windows into the main window and the data module.

#include "grids/ModeloGrid.h"
#include "shell/FormMdi.h"

#include <QStringList>

class QLineEdit;
class QTimer;

namespace vandolin {

class tModeloGrid;
class tVistaTabla;

// The delay between the last keystroke in a name filter and the filtering.
inline constexpr int RetardoFiltroNombre = 500;

// The module filter a name filter gives: the name field contains the text (empty: no filter).
QString Filtro_Modulo_Nombre(const QString &campo, const QString &texto);

class tFormModulo : public tFormMdi
{
    Q_OBJECT

public:
    // `campos`: the fields of the grid's columns, in order.
    tFormModulo(QWidget *propietario, int funcion, const QStringList &campos);

    tModeloGrid *Modelo() const { return m_modelo; }
    // Filters the module by the text of the name filter now.
    void Aplicar_Filtro_Nombre();

private:
    QWidget *crearBarraTitulo();
    QWidget *crearBarraEdicion();
    QWidget *crearBarraFiltros();
    QVector<tColumnaGrid> columnas(const QStringList &campos) const;

    tVistaTabla *m_grid = nullptr;
    tModeloGrid *m_modelo = nullptr;
    QLineEdit *m_filtro = nullptr;
    QTimer *m_timerFiltro = nullptr;
};

// Plugs the Pets, Diary and Pictures windows into the main window (page windows and their
// record counts) and tells the data module which grid shows each module query.
void Registrar_Modulos();

} // namespace vandolin

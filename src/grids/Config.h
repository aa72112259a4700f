#pragma once
// Stored layouts of the program's grids: the design layout ("Defecto"), the layout of the last
// close ("Ultima") and the layouts the user saves under a name, kept per user in BdConfig
// (ConfigCore.h).  A control is a grid view (table or card view) or a vertical grid; its window
// and its own name key its records.
//
// Every operation catches its own failures: a restore that fails shows why and puts the design
// layout back; a store that fails (a read-only table, a lost connection) is only logged.

#include "grids/ConfigCore.h"
#include "grids/DisenoVista.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace vandolin {

class tAgrupacion;
class tConexionBd;
class tInfocxGrid;
struct tParametrosGrid;

// The view options of a table or card view (the extra keys of every stored layout) and its
// grouping, kept beside the view for the grid menu and the layouts.
class tEstadoVista : public QObject
{
    Q_OBJECT
public:
    explicit tEstadoVista(QAbstractItemView *vista);
    QAbstractItemView *vista() const { return m_vista; }
    tOpcionesVista opciones;
    // The grouping of a table view (null for card views).
    tAgrupacion *agrupacion() const { return m_agrupacion; }
    void fijarAgrupacion(tAgrupacion *agrupacion) { m_agrupacion = agrupacion; }
    // Shows the options on the view.
    void Aplicar_Opciones();

private:
    QPointer<QAbstractItemView> m_vista;
    QPointer<tAgrupacion> m_agrupacion;
};

// The state of a view, made the first time it is asked for (null for other controls).
tEstadoVista *Estado_Vista(QAbstractItemView *vista);

// The window name and component name a control's layouts are kept under.
QString Form_Config(const QWidget *control);
QString Componente_Config(const QWidget *control);
// The layout store of a control (an empty element for a control with no layout).
tElementoConfig Elemento_Config(QWidget *control, int usuario);

// The connection of BdConfig (the data module's, unless a test gives its own).
void Fijar_Conexion_Config(std::function<tConexionBd *()> conexion);

// --- operations ---
void Guardar_Config_Defecto(QWidget *control, bool forzar, int usuario);
// With `recordar` the last layout is restored (or the default when it belongs to another
// design); without, only the default is stored.
void Restaurar_Config_Inicial(QWidget *control, bool recordar, bool forzar, int usuario);
void Guardar_Config_Ultima(QWidget *control, int usuario);
// Asks for a name and stores the control's layout under it.
void Guardar_Config_Usuario(QWidget *control, int usuario);
// Lets the user pick a named layout of the control and applies it.
void Restaurar_Config_Usuario(QWidget *control, int usuario);
// Applies the control's "Defecto" (the caller has asked the user).
void Restaurar_Config_Defecto(QWidget *control, int usuario);
// Deletes the program's own layouts of a user (of every user for 0); named layouts stay.
void Borrar_Configs(int usuario);

// The window title of a control's layouts: "Table configurations: <caption>".
QString Titulo_Configs(const QWidget *control);

// Attaches the grid menu and the stored layouts to a registered grid: the layout is restored
// when its window is first shown (settings ParamVentanas and NumEjecuciones) and stored when the
// window closes.  Suits Fijar_Enganche_Grid.
void Enganchar_Configuracion_Grid(tInfocxGrid &info, const tParametrosGrid &parametros);

// The table-configurations window: the user's named layouts of one table, to restore one of
// them (OK), rename or annotate it, or delete it.
class TFormConfig : public QDialog
{
    Q_OBJECT
public:
    TFormConfig(tAlmacenConfig &almacen, const tElementoConfig &elemento, const QString &titulo,
                QWidget *padre = nullptr);
    // The key of the selected layout (0 when none).
    qint64 Id_Seleccionado() const;
    QTableWidget *grid() const { return m_grid; }
    // The commands of the window's buttons.
    void Restaurar_Seleccionada();
    void Editar_Seleccionada();
    void Borrar_Seleccionada();
    void Recargar();

private:
    void alCambiarNumero();

    tAlmacenConfig &m_almacen;
    tElementoConfig m_elemento;
    QTableWidget *m_grid;
    QLabel *m_numero;
    QPushButton *m_restaurar, *m_editar, *m_borrar;
};

// Fills the main window's hook that discards the program's stored layouts.
void Registrar_Configuraciones();

} // namespace vandolin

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
#include "shell/FormBase.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace vandolin {

class tAgrupacion;
class tConexionBd;
class tDataset;
class tInfocxGrid;
class tModeloGrid;
class tVistaTabla;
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

// The name a window's layouts are kept under: its own name, else its class name without the
// leading T.
QString Nombre_Ventana_Config(const QWidget *ventana);
// The window name and component name a control's layouts are kept under.
QString Form_Config(const QWidget *control);
QString Componente_Config(const QWidget *control);
// The layout store of a control (an empty element for a control with no layout).
tElementoConfig Elemento_Config(QWidget *control, int usuario);

// The connection of BdConfig (the data module's, unless a test gives its own).
void Fijar_Conexion_Config(std::function<tConexionBd *()> conexion);
// Runs an operation on the configuration table; a failure (a read-only table, a lost
// connection) changes nothing and is only logged under the operation's name.  False when
// there is no table or the operation failed.
bool Con_Almacen_Config(const char *operacion, const std::function<void(tAlmacenConfig &)> &accion);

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

// The table-configurations window: the user's named layouts of one table in a registered grid
// (name, notes, modified, created; sorted by name), to restore one of them (OK), rename or
// annotate it, delete it or print the list.  Its toolbar holds the record count, the grid-menu
// button and the edit, delete, report and close commands; the same commands and the restore are
// in the record menu of the grid.  The program's text search, repeat search and record locate
// work on the list with their usual keys.  The window opens where it was last closed.
class TFormConfig : public tFormBase<QDialog>
{
    Q_OBJECT
public:
    TFormConfig(tAlmacenConfig &almacen, const tElementoConfig &elemento, const QString &titulo,
                QWidget *padre = nullptr);
    ~TFormConfig() override;
    // The key of the selected layout (0 when none).
    qint64 Id_Seleccionado() const;
    // Makes a layout the selected one; false when the list does not hold it.
    bool Seleccionar(qint64 id);
    tVistaTabla *grid() const { return m_grid; }
    tModeloGrid *modelo() const { return m_modelo; }
    // The layouts listed (the grid's records).
    int Numero_Registros() const;
    // The commands of the window.
    void Restaurar_Seleccionada();
    void Editar_Seleccionada();
    void Borrar_Seleccionada();
    void Informe();
    void Recargar();
    // The text search over the list (`repetir`: the last search again, from the next record).
    void Buscar_Texto(bool repetir);
    // The locate dialog over the listed names; the chosen layout becomes the selected one.
    void Localizar();

private:
    QAction *accion(const char *nombre, const char *texto, void (TFormConfig::*comando)());
    QWidget *crearBarra();
    void crearGrid(const QString &titulo);
    void alCambiarNumero(int numero);

    tAlmacenConfig &m_almacen;
    tElementoConfig m_elemento;
    tDataset *m_dataset = nullptr;
    tModeloGrid *m_modelo = nullptr;
    tVistaTabla *m_grid = nullptr;
    QLabel *m_numero = nullptr;
    QMenu *m_menuGrid = nullptr;
    QPushButton *m_restaurar = nullptr;
    QAction *m_accRestaurar = nullptr, *m_accEditar = nullptr, *m_accBorrar = nullptr, *m_accInforme = nullptr;
    QAction *m_accBuscar = nullptr, *m_accRepBuscar = nullptr, *m_accLocalizar = nullptr;
};

// Fills the main window's hook that discards the program's stored layouts.
void Registrar_Configuraciones();

} // namespace vandolin

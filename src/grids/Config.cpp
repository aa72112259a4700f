/*
 * Saves and restores the layouts of grid views (tables, card views and vertical grids) in a
 * configuration store opened on a database connection. Elemento_Config turns a control into a
 * tElementoConfig: the user, the form and component names that key its records, and closures that
 * count, save and restore the control's layout. The free functions open a store for each call, run
 * one of those closures inside it, and report failures. TFormConfig is a dialog that lists the
 * named configurations of one element and lets the user restore, edit, delete, search, locate and
 * print them. tVigiaConfig, attached by Enganchar_Configuracion_Grid, restores a control's layout
 * when its window is first shown and saves the last one when the window closes.
 */
#include "grids/Config.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "grids/Agrupacion.h"
#include "grids/BuscarTexto.h"
#include "grids/DisenoVista.h"
#include "grids/EditarConfig.h"
#include "grids/ImprimirGrid.h"
#include "grids/LocalizarRegistro.h"
#include "grids/MenucxGrid.h"
#include "grids/MenucxVerticalGrid.h"
#include "grids/ModoGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/FormBase.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

namespace vandolin {

namespace {

// Message shown when the last or a chosen layout cannot be restored; %1 gets the control's title,
// or the title of the listing dialog.
const QString kErrorRestaurar = QStringLiteral(
    "An error has occurred while restoring a configuration for the following table (its default configuration "
    "will be restored instead):\r\r%1");
// Message shown by Restaurar_Config_Defecto when the stored default layout fails; %1 gets the
// control's title.
const QString kErrorDefecto =
    QStringLiteral("An error has occurred while restoring the default configuration for this table:\r\r%1");

// A function-local static, so the provider is created on first use and shared by every caller. It
// stays empty until Fijar_Conexion_Config sets it.
std::function<tConexionBd *()> &conexionConfig()
{
    static std::function<tConexionBd *()> c;
    return c;
}

// Looks for a connection in this order: the registered provider, then the data module's
// connection, then null. A null connection makes Con_Almacen_Config, Guardar_Config_Usuario and
// Restaurar_Config_Usuario do nothing.
tConexionBd *Conexion_Config()
{
    if (conexionConfig())
        return conexionConfig()();
    TFormModuloDatos *datos = FormModuloDatos();
    return datos ? datos->DbBds() : nullptr;
}

// Shows a restore failure with the program's message and the reason underneath.
void Informar_Restauracion(const QString &plantilla, const QString &titulo, const QString &motivo)
{
    // The reason text is wrapped in a std::runtime_error so that Informar_Error receives an
    // exception. The template's %1 gets the title.
    Informar_Error(std::runtime_error(motivo.toStdString()), plantilla.arg(titulo));
}

// Holds the grid-mode SQL handlers back while a layout is applied.
class tSinEventosGrid
{
public:
    // A scope guard. It records the current flag and turns the handlers off, and the destructor
    // puts back the recorded value rather than true. With nested guards, the inner one leaves them
    // off and the outer one restores the original state.
    tSinEventosGrid() : m_antes(Eventos_Grid_Activos()) { Fijar_Eventos_Grid_Activos(false); }
    ~tSinEventosGrid() { Fijar_Eventos_Grid_Activos(m_antes); }

private:
    bool m_antes;
};

// Uses the level title when the grid info has a non-empty one; otherwise it uses the grid's own
// title.
QString Titulo_Control(const QWidget *control)
{
    const tInfocxGrid *info = Info_Grid(control);
    if (info && !info->tituloNivel.isEmpty())
        return info->tituloNivel;
    return Titulo_Grid(control);
}

// Returns null for anything that is not an item view, and also for tVistaVertical, which is one.
// Callers therefore never reach a grid model through a vertical grid.
tModeloGrid *Modelo_De(QWidget *control)
{
    auto *vista = qobject_cast<QAbstractItemView *>(control);
    return vista && !qobject_cast<tVistaVertical *>(control) ? Modelo_Grid(vista) : nullptr;
}

// After a restore the view starts on its first record.
void Primera_Fila(QWidget *control)
{
    // Does nothing when there is no model, no rows, no dataset or a closed dataset. Any exception
    // from moving to the first row is swallowed.
    tModeloGrid *m = Modelo_De(control);
    if (!m || m->rowCount() == 0 || !m->dataset() || !m->dataset()->activo())
        return;
    try {
        m->fijarFilaActual(0);
    } catch (...) {
        // A view that cannot move keeps its current record.
    }
}

// Built again on every call, so it always carries the header and model the table has at that
// moment. The callback lets the layout functions re-apply the state's options after they change
// them.
tVistaDiseno Diseno_De_Tabla(QTableView *tabla, tEstadoVista *estado)
{
    return {tabla->horizontalHeader(), Modelo_Grid(tabla), estado->agrupacion(), &estado->opciones,
            [estado] { estado->Aplicar_Opciones(); }};
}

// The group-by box of a table view sits above it in its parent's layout (above the splitter
// that holds it, when it shares one with a detail panel).
tCajaAgrupacion *Crear_Caja_Agrupacion(QTableView *tabla)
{
    // Climbs from the table towards the top. The first parent that has a box layout gets the box,
    // inserted at the index of the child being examined, which places it ahead of that child. A
    // parent without a box layout is only climbed past when it is a QSplitter; any other parent
    // ends the search with no box. For example, a table inside a splitter inside a widget with a
    // QVBoxLayout gets its box above the splitter.
    for (QWidget *w = tabla; w && w->parentWidget(); w = w->parentWidget()) {
        QWidget *padre = w->parentWidget();
        if (auto *disposicion = qobject_cast<QBoxLayout *>(padre->layout())) {
            const int lugar = disposicion->indexOf(w);
            // The child is not an item of that layout, so there is no place for the box.
            if (lugar < 0)
                return nullptr;
            auto *caja = new tCajaAgrupacion(padre);
            caja->setObjectName(tabla->objectName() + QStringLiteral("CajaAgrupacion"));
            caja->hide();
            // The box is created hidden. Inserting it at the child's index moves the child one
            // place further along the layout.
            disposicion->insertWidget(lugar, caja);
            return caja;
        }
        if (!qobject_cast<QSplitter *>(padre))
            return nullptr;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------

tEstadoVista::tEstadoVista(QAbstractItemView *vista) : QObject(vista), m_vista(vista)
{
    // Estado_Vista finds the state again by this object name among the view's direct children.
    // Renaming it would make a second state be created for the same view.
    setObjectName(QStringLiteral("EstadoVista"));
    // The options start from the view's current settings, so a first saved layout matches how the
    // view is set up. gridLines is 0 when the table shows its grid and 1 when it does not;
    // personalizacionRapida follows the row indicator.
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        opciones.indicator = !tabla->verticalHeader()->isHidden();
        opciones.personalizacionRapida = opciones.indicator;
        opciones.gridLines = tabla->showGrid() ? 0 : 1;
        opciones.cellSelect = tabla->selectionBehavior() == QAbstractItemView::SelectItems;
        opciones.cellAutoHeight = tabla->wordWrap();
        opciones.columnAutoWidth = tabla->horizontalHeader()->stretchLastSection();
        // The view lays its columns out again from the model after every reload: a width the
        // user gives a column goes into the model so that it is not lost then.
        connect(tabla->horizontalHeader(), &QHeaderView::sectionResized, this, [tabla](int c, int, int ancho) {
            tModeloGrid *m = Modelo_Grid(tabla);
            // Ignores zero widths, columns outside the model and widths the model already holds.
            // The last check means fijarColumna is not called again for a width that was just
            // stored.
            if (!m || ancho <= 0 || c < 0 || c >= m->columnCount() || m->columna(c).ancho == ancho)
                return;
            tColumnaGrid col = m->columna(c);
            col.ancho = ancho;
            m->fijarColumna(c, col);
        });
    } else if (auto *fichas = qobject_cast<tVistaFichas *>(vista)) {
        opciones.cellAutoHeight = fichas->autoAltura();
        opciones.cellTextMaxLineCount = fichas->maxLineas();
        opciones.cellEndEllipsis = fichas->elipsis();
        opciones.emptyRows = !fichas->ocultarFilasVacias();
        opciones.cellHints = fichas->sugerenciasCeldas();
        opciones.navigator = fichas->navegadorVisible();
    }
    // Read from the model for every kind of view that has a grid model.
    if (tModeloGrid *m = Modelo_Grid(vista))
        opciones.sumariosNoVacios = m->resumenesIgnoranVacios();
}

// The grouping pointer is null for card views and for a grouping that has been destroyed.
void tEstadoVista::Aplicar_Opciones() { Aplicar_Opciones_Vista(m_vista.data(), opciones, m_agrupacion.data()); }

// Gives each view at most one state, created on first request and owned by the view. Returns null
// for a null view and for vertical grids.
tEstadoVista *Estado_Vista(QAbstractItemView *vista)
{
    if (!vista || qobject_cast<tVistaVertical *>(vista))
        return nullptr;
    if (auto *estado = vista->findChild<tEstadoVista *>(QStringLiteral("EstadoVista"), Qt::FindDirectChildrenOnly))
        return estado;
    auto *estado = new tEstadoVista(vista);
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        // findChild searches all descendants here, so a grouping created anywhere under the view
        // is reused. The grouping's own settings are then copied into the options.
        tAgrupacion *agrupacion = vista->findChild<tAgrupacion *>();
        if (!agrupacion)
            agrupacion = new tAgrupacion(tabla, Crear_Caja_Agrupacion(tabla), vista);
        estado->fijarAgrupacion(agrupacion);
        estado->opciones.groupsAlwaysExpanded = agrupacion->gruposSiempreExpandidos();
        estado->opciones.columnHidingOnGrouping = agrupacion->ocultarColumnasAgrupadas();
    }
    return estado;
}

// Uses the window recorded in the grid info when there is one; otherwise it uses the control's
// top-level window.
QString Form_Config(const QWidget *control)
{
    if (!control)
        return QString();
    const tInfocxGrid *info = Info_Grid(control);
    return Nombre_Ventana_Config(info && info->ventana() ? info->ventana() : control->window());
}

QString Nombre_Ventana_Config(const QWidget *ventana)
{
    if (!ventana)
        return QString();
    QString nombre = ventana->objectName();
    // A window without an object name is keyed by its class name: the namespace is dropped, then
    // one leading 'T' is dropped. For example, "vandolin::TFormX" gives "FormX", and a class name
    // without a leading 'T' is kept as it is.
    if (nombre.isEmpty()) {
        nombre = QString::fromLatin1(ventana->metaObject()->className()).section(QStringLiteral("::"), -1);
        if (nombre.startsWith(QLatin1Char('T')))
            nombre.remove(0, 1);
    }
    return nombre;
}

QString Componente_Config(const QWidget *control)
{
    return control ? control->objectName() : QString();
}

// The closures hold raw pointers to the control and its state. For any other kind of control all
// three closures stay empty, and callers check e.guardar to skip controls without layout support.
// The state of a table or card view is fetched once, when the element is built.
tElementoConfig Elemento_Config(QWidget *control, int usuario)
{
    tElementoConfig e;
    e.usuario = usuario;
    e.form = Form_Config(control);
    e.componente = Componente_Config(control);
    if (auto *vertical = qobject_cast<tVistaVertical *>(control)) {
        e.numElementos = [vertical] { return Numero_Elementos(*vertical); };
        e.guardar = [vertical] { return Guardar_Diseno(*vertical); };
        e.restaurar = [vertical](const QByteArray &b, QString &error) { return Restaurar_Diseno(*vertical, b, error); };
    } else if (auto *fichas = qobject_cast<tVistaFichas *>(control)) {
        tEstadoVista *estado = Estado_Vista(fichas);
        e.numElementos = [fichas] { return Numero_Elementos(*fichas); };
        e.guardar = [fichas, estado] { return Guardar_Diseno(*fichas, estado->opciones); };
        // The options are applied even when the restore fails, so the view always shows whatever
        // options the state holds.
        e.restaurar = [fichas, estado](const QByteArray &b, QString &error) {
            const bool ok = Restaurar_Diseno(*fichas, estado->opciones, b, error);
            estado->Aplicar_Opciones();
            return ok;
        };
    } else if (auto *tabla = qobject_cast<QTableView *>(control)) {
        tEstadoVista *estado = Estado_Vista(tabla);
        e.numElementos = [tabla, estado] { return Numero_Elementos(Diseno_De_Tabla(tabla, estado)); };
        e.guardar = [tabla, estado] { return Guardar_Diseno(Diseno_De_Tabla(tabla, estado)); };
        e.restaurar = [tabla, estado](const QByteArray &b, QString &error) {
            return Restaurar_Diseno(Diseno_De_Tabla(tabla, estado), b, error);
        };
    }
    return e;
}

// Passing an empty function brings back the fallback to the data module's connection.
void Fijar_Conexion_Config(std::function<tConexionBd *()> conexion)
{
    conexionConfig() = std::move(conexion);
}

// Returns true only when a connection exists and the action finishes without throwing. Exceptions
// are logged under the operation's name; one not derived from std::exception is logged as "unknown
// error". Each call builds a new store on the connection.
bool Con_Almacen_Config(const char *operacion, const std::function<void(tAlmacenConfig &)> &accion)
{
    tConexionBd *bd = Conexion_Config();
    if (!bd)
        return false;
    try {
        tAlmacenConfig almacen(*bd);
        accion(almacen);
        return true;
    } catch (const std::exception &e) {
        Anotar_Error(e, QString::fromLatin1(operacion));
    } catch (...) {
        Anotar_Error(std::runtime_error("unknown error"), QString::fromLatin1(operacion));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

void Guardar_Config_Defecto(QWidget *control, bool forzar, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    Con_Almacen_Config("Guardar_Config_Defecto", [&](tAlmacenConfig &a) { Guardar_Defecto(a, e, forzar); });
}

// Inside one store, the current (designed) layout is saved as the default first, and only then,
// when recordar is set, is the last layout restored. The default is therefore read before any
// stored layout changes the view.
void Restaurar_Config_Inicial(QWidget *control, bool recordar, bool forzar, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    CursorEspera espera;
    {
        // The grid-mode handlers are held back only inside this block. They are active again
        // before Evento_ActiveTabChanged runs below.
        tSinEventosGrid sinEventos;
        Con_Almacen_Config("Restaurar_Config_Inicial", [&](tAlmacenConfig &a) {
            Guardar_Defecto(a, e, forzar);
            if (!recordar)
                return;
            QString error;
            // Only the ErrorUltima outcome is reported; every other outcome is silent.
            if (Restaurar_Ultima(a, e, error) == tRestauracion::ErrorUltima)
                Informar_Restauracion(kErrorRestaurar, Titulo_Control(control), error);
        });
    }
    // A view whose records are open already shows them in the restored order and filter now;
    // otherwise the first opening does.
    tInfocxGrid *info = Info_Grid(control);
    if (info && info->dataset() && info->dataset()->activo())
        info->Evento_ActiveTabChanged();
    // A table that ended up grouped has all its groups expanded, unless the options already keep
    // groups always expanded.
    if (tEstadoVista *estado = Estado_Vista(qobject_cast<QAbstractItemView *>(control)))
        if (estado->agrupacion() && estado->agrupacion()->modelo()->agrupado() && !estado->opciones.groupsAlwaysExpanded)
            estado->agrupacion()->Expandir_Todo();
    Primera_Fila(control);
}

void Guardar_Config_Ultima(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    CursorEspera espera;
    Con_Almacen_Config("Guardar_Config_Ultima", [&](tAlmacenConfig &a) { Guardar_Ultima(a, e); });
}

// Looks up the default record by its key under NombreConfigDefecto. When no default is stored,
// nothing is restored and no message is shown.
void Restaurar_Config_Defecto(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    CursorEspera espera;
    {
        tSinEventosGrid sinEventos;
        Con_Almacen_Config("Restaurar_Config_Defecto", [&](tAlmacenConfig &a) {
            const std::optional<tRegistroConfig> defecto = a.Buscar(e.Clave(NombreConfigDefecto));
            QString error;
            if (defecto && !e.restaurar(defecto->config, error))
                Informar_Restauracion(kErrorDefecto, Titulo_Control(control), error);
        });
    }
    Primera_Fila(control);
    // When the model is in grid mode, bound to a query and has an open dataset, the view's query
    // is rebuilt after the restore. A failure is reported with the grid's title.
    tModeloGrid *m = Modelo_De(control);
    if (m && m->modoGrid() && m->enlazadoAQuery() && m->dataset() && m->dataset()->activo()) {
        try {
            Reconstruir_Query_Vista(*m);
        } catch (...) {
            Informar_Error_Actual(QStringLiteral("Error opening the records of %1").arg(Titulo_Grid(control)));
        }
    }
}

// Opens the configuration editor on a store and the control's element. Nothing happens for
// unsupported controls or when there is no connection; any exception is shown as a save error.
void Guardar_Config_Usuario(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    tConexionBd *bd = Conexion_Config();
    if (!e.guardar || !bd)
        return;
    try {
        tAlmacenConfig almacen(*bd);
        TFormEditarConfig dialogo(almacen, e, control ? control->window() : nullptr);
        dialogo.exec();
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error saving the table configuration"));
    }
}

// On acceptance, the record with the dialog's selected id is read and restored. Cancelling returns
// before Primera_Fila. If the chosen layout fails, the failure is reported under the dialog's
// title and the default record is restored, with its own error discarded.
void Restaurar_Config_Usuario(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    tConexionBd *bd = Conexion_Config();
    if (!e.guardar || !bd)
        return;
    try {
        tAlmacenConfig almacen(*bd);
        TFormConfig ventana(almacen, e, Titulo_Configs(control), control ? control->window() : nullptr);
        if (ventana.exec() != QDialog::Accepted)
            return;
        const std::optional<tRegistroConfig> elegido = almacen.Leer(ventana.Id_Seleccionado());
        // The wait cursor and the event guard are created only after the dialog closes, so the
        // dialog runs with the handlers active. Both last until the end of the try block.
        CursorEspera espera;
        tSinEventosGrid sinEventos;
        QString error;
        if (elegido && !e.restaurar(elegido->config, error)) {
            Informar_Restauracion(kErrorRestaurar, ventana.windowTitle(), error);
            QString otro;
            Restaurar_Registro(almacen.Buscar(e.Clave(NombreConfigDefecto)), e, otro);
        }
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error restoring the table configuration"));
    }
    Primera_Fila(control);
}

// Deletes the given user's own records through Borrar_Propias. Registrar_Configuraciones calls it
// with user 0.
void Borrar_Configs(int usuario)
{
    Con_Almacen_Config("Borrar_Configs", [&](tAlmacenConfig &a) { a.Borrar_Propias(usuario); });
}

QString Titulo_Configs(const QWidget *control)
{
    return QStringLiteral("Table configurations: %1").arg(Titulo_Control(control));
}

// ---------------------------------------------------------------------------------------------

namespace {

const QString kTituloConfig = QStringLiteral("Table configuration");

// A command takes the look (and key) of the shared one of its name when the shared-services
// window is there.
void Copiar_Accion_Comun(QAction *accion, const QString &nombre)
{
    // Nothing is copied when the shared window or a shared action of that name is missing. When
    // one exists, its text, tips, icon and shortcut replace this action's, including an empty
    // shortcut.
    TFormComun *comun = FormComun();
    const QAction *compartida = comun ? comun->Accion(nombre) : nullptr;
    if (!compartida)
        return;
    accion->setText(compartida->text());
    accion->setToolTip(compartida->toolTip());
    accion->setStatusTip(compartida->statusTip());
    accion->setIcon(compartida->icon());
    accion->setShortcut(compartida->shortcut());
}

} // namespace

// The order of steps matters. The actions exist before the menu and the toolbar use them.
// crearBarra runs before crearGrid, which finds the BtnMenucxGrid button by name. m_numero and
// m_restaurar exist before the final alCambiarNumero, which sets them.
TFormConfig::TFormConfig(tAlmacenConfig &almacen, const tElementoConfig &elemento, const QString &titulo,
                         QWidget *padre)
    : tFormBase<QDialog>(padre), m_almacen(almacen), m_elemento(elemento)
{
    // Also the section of its placement.
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(titulo);
    setMinimumSize(300, 200);
    resize(560, 360);
    m_accRestaurar = accion("AccRestaurar", "&Restaurar la configuración seleccionada", &TFormConfig::Restaurar_Seleccionada);
    m_accEditar = accion("AccEditar", "Modificar", &TFormConfig::Editar_Seleccionada);
    m_accBorrar = accion("AccEliminar", "Eliminar", &TFormConfig::Borrar_Seleccionada);
    m_accInforme = accion("AccInformes", "Informes", &TFormConfig::Informe);
    // Cerrar has no member command; it is connected to reject, so closing ends the dialog as not
    // accepted.
    QAction *cerrar = accion("AccCerrar", "Cerrar", nullptr);
    connect(cerrar, &QAction::triggered, this, &QDialog::reject);
    Copiar_Accion_Comun(cerrar, QStringLiteral("AccCerrar"));
    m_accBuscar = accion("AccBuscar", "Buscar texto", nullptr);
    m_accRepBuscar = accion("AccRepBuscar", "Repetir búsqueda", nullptr);
    m_accLocalizar = accion("AccLocalizar", "Localizar registro", &TFormConfig::Localizar);
    connect(m_accBuscar, &QAction::triggered, this, [this] { Buscar_Texto(false); });
    connect(m_accRepBuscar, &QAction::triggered, this, [this] { Buscar_Texto(true); });
    // The search keys are set first, and Copiar_Accion_Comun then replaces them with the shared
    // action's shortcut whenever a shared action of the same name exists.
    const struct { QAction *accion; const char *tecla; } busquedas[] = {
        {m_accBuscar, "Ctrl+F"}, {m_accRepBuscar, "Ctrl+R"}, {m_accLocalizar, "Ctrl+L"}};
    for (const auto &b : busquedas) {
        b.accion->setShortcut(QKeySequence(QString::fromLatin1(b.tecla)));
        Copiar_Accion_Comun(b.accion, b.accion->objectName());
    }
    m_menuGrid = new QMenu(this);
    m_menuGrid->setObjectName(QStringLiteral("MenuGrid"));
    m_menuGrid->addActions({m_accRestaurar, m_accEditar, m_accBorrar, m_accInforme});
    m_menuGrid->addSeparator();
    m_menuGrid->addAction(cerrar);

    auto *disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->setSpacing(0);
    disposicion->addWidget(crearBarra());
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelRestaurar"));
    auto *pie = new QHBoxLayout(panel);
    pie->setContentsMargins(5, 5, 5, 5);
    // The button copies the action's text and triggers it when clicked, but it is not bound to the
    // action. alCambiarNumero therefore enables it separately.
    m_restaurar = new QPushButton(m_accRestaurar->text(), panel);
    m_restaurar->setObjectName(QStringLiteral("BtnRestaurar"));
    connect(m_restaurar, &QPushButton::clicked, m_accRestaurar, &QAction::trigger);
    pie->addStretch();
    pie->addWidget(m_restaurar);
    pie->addStretch();
    crearGrid(titulo);
    disposicion->addWidget(m_grid, 1);
    disposicion->addWidget(panel);
    Comportamiento()->Completar_Creacion();
    // Sets the count label and the enabled state from the dataset opened in crearGrid.
    alCambiarNumero(Numero_Registros());
}

TFormConfig::~TFormConfig() = default;

// Each action is added to the dialog so its shortcut works anywhere in the window. A null command
// leaves the triggered signal for the caller to connect.
QAction *TFormConfig::accion(const char *nombre, const char *texto, void (TFormConfig::*comando)())
{
    auto *a = new QAction(QString::fromUtf8(texto), this);
    a->setObjectName(QString::fromLatin1(nombre));
    if (comando)
        connect(a, &QAction::triggered, this, comando);
    addAction(a);
    return a;
}

QWidget *TFormConfig::crearBarra()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("tbPpal"));
    barra->setWindowTitle(kTituloConfig);
    m_numero = new QLabel(barra);
    m_numero->setObjectName(QStringLiteral("PanelNumReg"));
    m_numero->setToolTip(QStringLiteral("Número de registros"));
    m_numero->setMinimumWidth(55);
    m_numero->setAlignment(Qt::AlignCenter);
    const tAspectoVentanas &aspecto = Aspecto_Ventanas();
    m_numero->setStyleSheet(QStringLiteral("background: rgb(255, 255, 227); color: %1; font-weight: %2;")
                                .arg(aspecto.colorTextoResaltado.name(),
                                     aspecto.gridsNegrita ? QStringLiteral("bold") : QStringLiteral("normal")));
    barra->addWidget(m_numero);
    auto *menu = new QToolButton(barra);
    menu->setObjectName(QStringLiteral("BtnMenucxGrid"));
    menu->setText(QStringLiteral("..."));
    barra->addWidget(menu);
    barra->addSeparator();
    barra->addActions({m_accEditar, m_accBorrar, m_accInforme});
    auto *espacio = new QWidget(barra);
    espacio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barra->addWidget(espacio);
    // Finds the close action by the object name it was given in the constructor, before crearBarra
    // ran.
    barra->addAction(findChild<QAction *>(QStringLiteral("AccCerrar")));
    return barra;
}

void TFormConfig::crearGrid(const QString &titulo)
{
    // The dataset uses the store's connection and is limited by Condicion_Nombrados to the
    // element's user, form and component. It is read-only and opened at once, so the model can be
    // filled from it.
    m_dataset = new tDataset(&m_almacen.conexion(), QStringLiteral("TblConfig"), this);
    // The table itself, filtered: its rows are read whole and sorted in memory.
    m_dataset->fijarTabla(QStringLiteral("BdConfig"));
    m_dataset->fijarFiltro(m_almacen.Condicion_Nombrados(m_elemento.usuario, m_elemento.form, m_elemento.componente));
    m_dataset->fijarFiltrado(true);
    m_dataset->fijarSoloLectura(true);
    m_dataset->Abrir();
    m_modelo = new tModeloGrid(this);
    // Each field name maps a grid column to a column of BdConfig, and its type sets how the column
    // shows values.
    const struct { const char *campo, *titulo; tTipoCampo tipo; } columnas[] = {
        {"sNombre", "Name", tTipoCampo::Texto}, {"mNotas", "Notes", tTipoCampo::Memo},
        {"FechaModif", "Modified", tTipoCampo::FechaHora}, {"FechaCreacion", "Created", tTipoCampo::FechaHora}};
    QVector<tColumnaGrid> cols;
    for (const auto &c : columnas) {
        tColumnaGrid g;
        g.nombreCampo = QString::fromLatin1(c.campo);
        g.titulo = QString::fromLatin1(c.titulo);
        g.tipo = c.tipo;
        cols << g;
    }
    m_modelo->fijarColumnas(cols);
    m_modelo->fijarDataset(m_dataset);
    m_grid = new tVistaTabla(this);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_grid->setModel(m_modelo);
    m_grid->fijarPieVisible(false);

    tParametrosGrid p;
    p.usuario = m_elemento.usuario;
    p.campoPrevia = QStringLiteral("mNotas");
    p.camposBusqueda = QStringLiteral("SNombre");
    p.ordenDefecto = p.camposBusqueda;
    p.menuRegistro = m_menuGrid;
    p.botonMenu = findChild<QToolButton *>(QStringLiteral("BtnMenucxGrid"));
    p.imagenMenu = 65;
    // Keeps the count label and the enabled actions in step with the grid, and a double click
    // edits the current record.
    p.numRegistros = [this](int numero) { alCambiarNumero(numero); };
    p.dobleClic = [this](const QModelIndex &) { Editar_Seleccionada(); };
    Inicializar_cxGrid(m_grid, this, kTituloConfig, p);
    Asignar_Titulo_Grid(m_grid, titulo);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid menu, when attached, answers right clicks itself; otherwise the record menu opens.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &punto) {
        if (!MenucxGrid_De(m_grid))
            m_menuGrid->popup(m_grid->viewport()->mapToGlobal(punto));
    });
}

// Returns 0 when the dataset is missing or closed.
int TFormConfig::Numero_Registros() const
{
    return m_dataset && m_dataset->activo() ? m_dataset->Num_Registros() : 0;
}

void TFormConfig::Recargar()
{
    // Keeps the selection across a reload by record id. When that id is gone, for example after a
    // delete, the first row becomes current instead.
    const qint64 antes = Id_Seleccionado();
    m_dataset->Refrescar();
    m_modelo->Recargar();
    if (!Seleccionar(antes) && m_modelo->rowCount() > 0)
        m_modelo->fijarFilaActual(0);
    alCambiarNumero(Numero_Registros());
}

void TFormConfig::alCambiarNumero(int numero)
{
    // The label never shows a negative count. The commands are enabled only when the dataset is
    // open and has at least one record.
    m_numero->setText(QString::number(qMax(numero, 0)));
    const bool hay = m_dataset && m_dataset->activo() && numero > 0;
    for (QAction *a : {m_accRestaurar, m_accEditar, m_accBorrar, m_accInforme, m_accBuscar, m_accLocalizar})
        a->setEnabled(hay);
    m_restaurar->setEnabled(hay);
    // The search dialog is asked through the shared hook, so that it is not created for this.
    const auto &textoBusqueda = Servicios_Comun().textoBusqueda;
    m_accRepBuscar->setEnabled(hay && textoBusqueda && !textoBusqueda().isEmpty());
}

qint64 TFormConfig::Id_Seleccionado() const
{
    // Returns 0 when there is no current row; 0 is the id that Seleccionar rejects.
    const int fila = m_modelo ? m_modelo->filaActual() : -1;
    return fila >= 0 ? m_modelo->Clave(fila).toLongLong() : 0;
}

bool TFormConfig::Seleccionar(qint64 id)
{
    if (id == 0)
        return false;
    // A linear scan of the model's keys; the first row whose key matches becomes current.
    for (int f = 0; f < m_modelo->rowCount(); ++f)
        if (m_modelo->Clave(f).toLongLong() == id) {
            m_modelo->fijarFilaActual(f);
            return true;
        }
    return false;
}

void TFormConfig::Restaurar_Seleccionada()
{
    const auto registro = m_almacen.Leer(Id_Seleccionado());
    if (!registro)
        return;
    // Accepting only closes the dialog. Restaurar_Config_Usuario then reads the selected id and
    // performs the restore.
    if (Confirmar(windowTitle(),
                  QStringLiteral("Do you want to restore this table configuration?\r\r\"%1\"").arg(registro->clave.nombre)))
        accept();
}

void TFormConfig::Editar_Seleccionada()
{
    const auto registro = m_almacen.Leer(Id_Seleccionado());
    if (!registro)
        return;
    TFormEditarConfig dialogo(m_almacen, *registro, tModoEditarConfig::Editar, this);
    // Reloads only when the editor was accepted; focus returns to the grid either way.
    if (dialogo.exec() == QDialog::Accepted)
        Recargar();
    m_grid->setFocus();
}

void TFormConfig::Borrar_Seleccionada()
{
    const auto registro = m_almacen.Leer(Id_Seleccionado());
    if (!registro)
        return;
    // With VerRegBorrar set, deleting goes through the editor in delete mode. Otherwise the record
    // is deleted here directly, asking first only when ConfirmarBorrar is set. The list is
    // reloaded unless the user cancelled.
    if (Opciones().VerRegBorrar) {
        TFormEditarConfig dialogo(m_almacen, *registro, tModoEditarConfig::Borrar, this);
        if (dialogo.exec() != QDialog::Accepted)
            return;
    } else {
        if (Opciones().ConfirmarBorrar && !Confirmar_Borrar_Registro(registro->clave.nombre))
            return;
        m_almacen.Borrar(registro->id);
    }
    Recargar();
    m_grid->setFocus();
}

void TFormConfig::Buscar_Texto(bool repetir)
{
    if (Numero_Registros() <= 0)
        return;
    TFormBuscarTexto *buscador = FormBuscarTexto();
    buscador->Buscar_Texto(*m_dataset, repetir, kTituloConfig, m_grid);
    // Repeat search is enabled from the searcher's remembered text, not from the record count.
    m_accRepBuscar->setEnabled(!buscador->Texto_Buscado().isEmpty());
    m_grid->setFocus();
}

void TFormConfig::Localizar()
{
    if (Numero_Registros() <= 0)
        return;
    // Locating searches BdConfig by name within both the grid's own SQL filter and the dataset's
    // filter. The label is the column's title, or the field name when the column is missing. A
    // positive key selects its row when that row is listed.
    tParametrosLocalizar p;
    p.conexion = &m_almacen.conexion();
    p.titulo = kTituloConfig;
    p.tabla = QStringLiteral("BdConfig");
    p.campoClave = QStringLiteral("Id");
    p.campoNombre = QStringLiteral("sNombre");
    const int columna = m_modelo->Columna_De_Campo(p.campoNombre);
    p.etiqueta = columna >= 0 ? m_modelo->columna(columna).titulo : p.campoNombre;
    // The list's own condition, within the layouts this window lists.
    p.condicion = Filtro_SQL_Vista(m_grid);
    p.filtrado = m_dataset->filtrado();
    p.filtro = m_dataset->filtro();
    p.nombreEsTexto = true;
    const qint64 clave = Localizar_Registro(p, this);
    if (clave > 0)
        Seleccionar(clave);
    m_grid->setFocus();
}

void TFormConfig::Informe()
{
    // Prints only when there are records; focus returns to the grid either way.
    if (Numero_Registros() > 0)
        Imprimir_cxGrid(m_grid, windowTitle(), false);
    m_grid->setFocus();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Restores the layout on the window's first show and stores it on every close.
class tVigiaConfig : public QObject
{
public:
    // Parented to the control, so the watcher goes away with it. The QPointers turn the window and
    // control into null once they are destroyed, and eventFilter then ignores every event.
    tVigiaConfig(QWidget *ventana, QWidget *control, int usuario)
        : QObject(control), m_ventana(ventana), m_control(control), m_usuario(usuario)
    {
        ventana->installEventFilter(this);
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto != m_ventana || !m_control)
            return false;
        // Restores only on the first Show after a close, so hiding and showing again does not
        // restore twice. recordar comes from ParamVentanas, and forzar is true only on the first
        // run, when NumEjecuciones is 1. A Close saves the last layout only if a restore happened,
        // and every event still reaches the window because the filter returns false.
        if (evento->type() == QEvent::Show && !m_mostrada) {
            m_mostrada = true;
            const trOpciones &o = Opciones();
            Restaurar_Config_Inicial(m_control, o.ParamVentanas, o.NumEjecuciones == 1, m_usuario);
        } else if (evento->type() == QEvent::Close && m_mostrada) {
            m_mostrada = false;
            Guardar_Config_Ultima(m_control, m_usuario);
        }
        return false;
    }

private:
    QPointer<QWidget> m_ventana, m_control;
    int m_usuario;
    bool m_mostrada = false;
};

} // namespace

// Does nothing without a control and a window. Item views other than vertical grids get their
// state and the grid menu; vertical grids get their own menu window. The watcher is attached only
// to controls whose element can be saved.
void Enganchar_Configuracion_Grid(tInfocxGrid &info, const tParametrosGrid &parametros)
{
    QWidget *control = info.control();
    if (!control || !info.ventana())
        return;
    if (auto *vista = qobject_cast<QAbstractItemView *>(control); vista && !qobject_cast<tVistaVertical *>(control)) {
        Estado_Vista(vista);
        Inicializar_MenucxGrid(info.ventana(), vista, parametros.botonMenu, parametros.imagenMenu,
                               parametros.menuRegistro, parametros.usuario, parametros.campoPrevia);
    } else if (auto *vertical = qobject_cast<tVistaVertical *>(control)) {
        new TFormMenucxVerticalGrid(info.ventana(), vertical, info.impresora, info.tituloImpresion);
    }
    if (Elemento_Config(control, parametros.usuario).guardar)
        new tVigiaConfig(info.ventana(), control, parametros.usuario);
}

void Registrar_Configuraciones()
{
    // Wires the main window's hook for clearing the configuration table to delete the records of
    // user 0.
    Servicios_Principal().limpiarBdConfig = [] { Borrar_Configs(0); };
}

} // namespace vandolin

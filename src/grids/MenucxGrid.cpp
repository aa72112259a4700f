/*
 * Builds the context menu of a record grid and carries out its commands. For each grid a hidden
 * window owns the main menu, whose items are found by object name and carry an integer Tag
 * property, plus a summary menu for footer cells. The window installs itself as the event filter
 * of the view's parts. The zone under a right click decides what opens: the caller's record menu,
 * the summary menu, or the main menu after Preparar has set the target column and the enable and
 * check states from the view's state. alElegir runs each chosen item once: column, sort, grouping,
 * configuration and export commands directly, and look options through ejecutarAspecto, which
 * writes them to the shared view options and applies them.
 */
#include "grids/MenucxGrid.h"

#include "data/Dataset.h"
#include "grids/Agrupacion.h"
#include "grids/Config.h"
#include "grids/ExportarGrid.h"
#include "grids/FiltroConstructor.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "grids/ZonaGrid.h"
#include "settings/Traductor.h"
#include "shell/Interaccion.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Name of the dynamic property that holds an item's Tag, that is, the alignment, mode, line-count
// choice or export format the item stands for.
const char *const kPropiedadTag = "Tag";

// Lines of a preview or a grown row by the Tag of its item: none, no limit, 5, 10, 15, 20.
int Lineas_De_Tag(int tag) { return tag <= 1 ? 0 : (tag - 1) * 5; }
// The reverse of Lineas_De_Tag: 0 or fewer lines give 1 (no limit), otherwise lines/5+1 kept
// between 2 and 5. Examples: 5 lines give 2, 12 give 3, 40 give 5.
int Tag_De_Lineas(int lineas) { return lineas <= 0 ? 1 : qBound(2, lineas / 5 + 1, 5); }

// Null when the view is not a tVistaTabla; callers test it before they touch its footer or filter
// box.
tVistaTabla *Tabla(QAbstractItemView *grid) { return qobject_cast<tVistaTabla *>(grid); }

// Runs a change of the columns or the grouping keeping the widths the user gave the columns in
// the header (the view lays its columns out again after such changes).
void Conservando_Anchos(QAbstractItemView *vista, const std::function<void()> &cambio)
{
    // Only a QTableView has a header whose widths can be kept; other views just run the change.
    auto *tabla = qobject_cast<QTableView *>(vista);
    QVector<int> anchos;
    if (tabla)
        for (int i = 0; i < tabla->horizontalHeader()->count(); ++i)
            anchos << tabla->horizontalHeader()->sectionSize(i);
    cambio();
    if (!tabla)
        return;
    // Widths are put back by column position. A column the change added beyond the old count keeps
    // its new width, and hidden columns and widths that already match are left alone.
    for (int i = 0; i < anchos.size() && i < tabla->horizontalHeader()->count(); ++i)
        if (anchos[i] > 0 && !tabla->isColumnHidden(i) && tabla->columnWidth(i) != anchos[i])
            tabla->setColumnWidth(i, anchos[i]);
}

void Fijar_Columna(QAbstractItemView *vista, tModeloGrid &m, int c, const tColumnaGrid &columna)
{
    // Every column change the menu makes goes through here, so the header widths survive
    // fijarColumna.
    Conservando_Anchos(vista, [&] { m.fijarColumna(c, columna); });
}

// The summary kinds offered by the footer menu, with the kinds of column they suit.
struct tOpcionResumen
{
    tTipoResumen tipo;
    const char *texto;
    bool numerica;   // only for numbers and money
    bool ordenable;  // also for dates and texts (minimum, maximum)
};
// The order matters: construirMenuResumen adds one action per entry in this order, and
// alPrepararResumen pairs actions and entries by index.
const tOpcionResumen kResumenes[] = {
    {tTipoResumen::Ninguno, "None", false, false}, {tTipoResumen::Suma, "Sum", true, false},
    {tTipoResumen::Minimo, "Min", false, true},    {tTipoResumen::Maximo, "Max", false, true},
    {tTipoResumen::Cuenta, "Count", false, false}, {tTipoResumen::Media, "Average", true, false}};

// The field kinds that take Sum and Average.
bool Es_Numerica(tTipoCampo tipo)
{
    return tipo == tTipoCampo::Entero || tipo == tTipoCampo::AutoIncremento || tipo == tTipoCampo::Real
           || tipo == tTipoCampo::Moneda;
}

// The field kinds that take Min and Max: every kind but blobs and booleans.
bool Es_Ordenable(tTipoCampo tipo) { return tipo != tTipoCampo::Blob && tipo != tTipoCampo::Booleano; }

// The column chooser: every column of the view with a check for shown.
class tSelectorColumnas : public QDialog
{
public:
    // The dialog is parented to the view's window and deletes itself on close. It holds the view
    // and model through QPointer, so Mostrar does nothing once the model is gone.
    tSelectorColumnas(QAbstractItemView *vista, tModeloGrid *m) : QDialog(vista->window()), m_vista(vista), m_modelo(m)
    {
        setObjectName(QStringLiteral("SelectorColumnas"));
        setWindowTitle(QStringLiteral("Customize columns"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *lista = new QListWidget(this);
        lista->setObjectName(QStringLiteral("ListaColumnas"));
        // List rows match model columns one to one, so the row of a changed item is its column
        // number.
        for (int c = 0; c < m->columnCount(); ++c) {
            auto *item = new QListWidgetItem(m->headerData(c, Qt::Horizontal).toString(), lista);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(m->columna(c).visible ? Qt::Checked : Qt::Unchecked);
        }
        // The connection is made after the initial check states are set, so filling the list does
        // not call Mostrar.
        connect(lista, &QListWidget::itemChanged, this, [this, lista](QListWidgetItem *item) {
            Mostrar(lista->row(item), item->checkState() == Qt::Checked);
        });
        (new QVBoxLayout(this))->addWidget(lista);
    }

private:
    void Mostrar(int c, bool visible)
    {
        // A row outside the model's column range is ignored.
        if (!m_modelo || c < 0 || c >= m_modelo->columnCount())
            return;
        tColumnaGrid col = m_modelo->columna(c);
        col.visible = visible;
        Fijar_Columna(m_vista, *m_modelo, c, col);
        // Both the model's visible flag and the table's hidden column are set; a view that is not
        // a table gets only the flag.
        if (auto *tabla = qobject_cast<QTableView *>(m_vista.data()))
            tabla->setColumnHidden(c, !visible);
    }
    QPointer<QAbstractItemView> m_vista;
    QPointer<tModeloGrid> m_modelo;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TFormMenucxGrid::TFormMenucxGrid(QWidget *ventana, QAbstractItemView *grid, QMenu *menuRegistro, int usuario,
                                 const QString &campoPrevia)
    : QWidget(ventana, Qt::Window), m_ventana(ventana), m_grid(grid), m_menuRegistro(menuRegistro),
      m_usuario(usuario), m_campoPrevia(campoPrevia)
{
    // The name joins a fixed prefix with the grid's name; MenucxGrid_De looks the menu up by
    // exactly this name.
    setObjectName(QStringLiteral("FormMenucxGrid") + (grid ? grid->objectName() : QString()));
    setProperty(PROP_CLASE_IDIOMA, QStringLiteral("TFormMenucxGrid"));
    // The window is never shown: it only owns the menus and gives Traducir_Formulario something to
    // translate.
    setAttribute(Qt::WA_DontShowOnScreen);
    // m_estado is the view's state (its options and grouping), shared with the view. It may be
    // null, and every user of it checks.
    m_estado = Estado_Vista(grid);
    construirMenu();
    construirMenuResumen();
    // Dropped from a toolbar button the menu has no column.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        // A show that did not come through Abrir_Menu_En or the group-by box, such as one from a
        // toolbar button, prepares the menu without a column. The flag is cleared so the next show
        // is judged afresh.
        if (!m_preparado)
            Preparar(QPoint(-1, -1));
        m_preparado = false;
    });
    // The export texts below are set after the translation, so the translation does not replace
    // them.
    Traducir_Formulario(this);
    // Texts the program sets itself.
    m_menu->findChild<QMenu *>(QStringLiteral("OpcExportar"))->setTitle(QStringLiteral("Export table data"));
    const struct { const char *nombre, *texto; } exportar[] = {
        {"OpcExportarTexto", "Export data in Text format"}, {"OpcExportarHtml", "Export data in Html format"},
        {"OpcExportarXml", "Export data in XML format"},    {"OpcExportarExcel", "Export data in Excel format"}};
    for (const auto &e : exportar)
        Opcion(QString::fromLatin1(e.nombre))->setText(QString::fromLatin1(e.texto));
    if (menuRegistro)
        menuRegistro->setProperty("popupManual", true);
    if (!grid)
        return;
    // Each part of the view that can receive a right click gets this object as its event filter.
    vigilar(grid->viewport());
    if (auto *tabla = qobject_cast<QTableView *>(grid)) {
        vigilar(tabla->horizontalHeader()->viewport());
        vigilar(tabla->horizontalHeader());
        vigilar(tabla->verticalHeader()->viewport());
        vigilar(tabla->verticalHeader());
    }
    // The footer is registered as a zone whose column is the header section under the x of the
    // point.
    if (tVistaTabla *tabla = Tabla(grid)) {
        QHeaderView *cabecera = tabla->horizontalHeader();
        Registrar_Zona(tabla->pie(), tZonaGrid::CeldaPie,
                       [cabecera](const QPoint &p) { return cabecera->logicalIndexAt(p.x()); });
        vigilar(tabla->pie());
        vigilar(tabla->cajaFiltro());
        // Each child of the filter box is watched as well, so a right click on a child reaches
        // this filter before the child handles it.
        for (QWidget *w : tabla->cajaFiltro()->findChildren<QWidget *>())
            vigilar(w);
    }
    if (m_estado && m_estado->agrupacion() && m_estado->agrupacion()->caja())
        vigilar(m_estado->agrupacion()->caja());
}

void TFormMenucxGrid::vigilar(QWidget *parte)
{
    if (parte)
        parte->installEventFilter(this);
}

// Events other than context menus pass through. Every context-menu event on a watched part is
// swallowed and this menu is shown instead.
bool TFormMenucxGrid::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::ContextMenu || !m_grid)
        return false;
    auto *w = qobject_cast<QWidget *>(objeto);
    const QPoint global = static_cast<QContextMenuEvent *>(evento)->globalPos();
    // The group-by box lies outside the view: it answers for itself.
    tCajaAgrupacion *caja = m_estado && m_estado->agrupacion() ? m_estado->agrupacion()->caja() : nullptr;
    // The hit test of Abrir_Menu_En cannot place the group-by box, so the menu is prepared without
    // a point. The column under the click in the box is then taken and only the column part is
    // prepared again.
    if (caja && w == caja) {
        Preparar(QPoint(-1, -1));
        m_columna = caja->Columna_En(caja->mapFromGlobal(global));
        prepararColumna();
        // m_preparado makes the aboutToShow hook skip its own Preparar, which would clear this
        // column.
        m_preparado = true;
        m_menu->popup(global);
        return true;
    }
    Abrir_Menu_En(m_grid->mapFromGlobal(global), w);
    return true;
}

void TFormMenucxGrid::Abrir_Menu_En(const QPoint &punto, QWidget *parte)
{
    if (!m_grid)
        return;
    tPuntoGrid p = Zona_Grid(m_grid, punto);
    // A part of the grid that got the click knows what lies under it even where another part
    // covers it in the grid's own hit test.
    if (p.zona == tZonaGrid::Ninguna && parte && parte != m_grid->viewport())
        p = Zona_Grid(parte, parte->mapFrom(m_grid, punto));
    const QPoint global = m_grid->mapToGlobal(punto);
    // Zones that belong to records go first to the caller's hook and otherwise to the caller's
    // menu; with neither, nothing opens.
    if (Abre_Menu_Registro(p.zona)) {
        if (abrirMenuRegistro)
            abrirMenuRegistro(global);
        else if (m_menuRegistro)
            m_menuRegistro->popup(global);
        return;
    }
    if (Abre_Menu_Resumen(p.zona)) {
        m_columnaResumen = p.columna;
        // The zone is stored on the menu so that the summary handlers can tell a group footer from
        // the grid footer.
        m_menuResumen->setProperty("zona", int(p.zona));
        // A summary zone without a column opens nothing.
        if (p.columna >= 0)
            m_menuResumen->popup(global);
        return;
    }
    Preparar(punto);
    m_preparado = true;
    m_menu->popup(global);
}

tModeloGrid *TFormMenucxGrid::modelo() const { return Modelo_Grid(m_grid); }

// Actions are looked up first, then submenus, which give back their menu action; the result is
// null when neither exists.
QAction *TFormMenucxGrid::Opcion(const QString &nombre) const
{
    if (auto *accion = m_menu->findChild<QAction *>(nombre))
        return accion;
    if (auto *sub = m_menu->findChild<QMenu *>(nombre))
        return sub->menuAction();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building

QAction *TFormMenucxGrid::opcion(QMenu *menu, const char *nombre, const char *texto, int tag, bool marcable)
{
    // A tag of -1 sets no Tag; reading a missing Tag with toInt() gives 0.
    QAction *a = menu->addAction(QString::fromUtf8(texto));
    a->setObjectName(QString::fromLatin1(nombre));
    a->setParent(menu);
    a->setCheckable(marcable);
    if (tag >= 0)
        a->setProperty(kPropiedadTag, tag);
    return a;
}

QMenu *TFormMenucxGrid::submenu(QMenu *menu, const char *nombre, const char *texto)
{
    QMenu *sub = menu->addMenu(QString::fromUtf8(texto));
    sub->setObjectName(QString::fromLatin1(nombre));
    // The submenu itself takes the name and its menu action the name plus "Accion", so Opcion
    // finds the submenu and returns that menu action.
    sub->menuAction()->setObjectName(QString::fromLatin1(nombre) + QStringLiteral("Accion"));
    return sub;
}

void TFormMenucxGrid::construirMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MenucxGrid"));

    // These are the Spanish design texts that Traducir_Formulario translates; every handler tests
    // the object names, not the texts.
    QMenu *col = submenu(m_menu, "OpcColumnaSeleccionada", "Columna seleccionada");
    opcion(col, "OpcAgruparColumna", "Agrupar por esta columna", -1, false);
    opcion(col, "OpcEliminarAgrupacionColumna", "Eliminar agrupación por esta columna", -1, false);
    col->addSeparator();
    opcion(col, "OpcOrdenAscendente", "Orden ascendente");
    opcion(col, "OpcOrdenDescendente", "Orden descendente");
    opcion(col, "OpcEliminarOrden", "Eliminar orden en todas las columnas", -1, false);
    col->addSeparator();
    QMenu *alinear = submenu(col, "OpcAlinearColumna", "Alinear columna");
    // Tags 0, 1 and 2 are the alignment values that alinear stores.
    opcion(alinear, "OpcAlinearIzquierda", "Alinear a la izquierda", 0);
    opcion(alinear, "OpcAlinearDerecha", "Alinear a la derecha", 1);
    opcion(alinear, "OpcAlinearCentro", "Alinear al centro", 2);
    opcion(col, "OpcAjustarAnchoColumna", "Ajustar anchura de esta columna", -1, false);
    opcion(col, "OpcOcultarColumna", "Ocultar columna", -1, false);
    m_menu->addSeparator();

    QMenu *partes = submenu(m_menu, "OpcElementosTabla", "Elementos de la tabla");
    opcion(partes, "OpcBandaAgrupacion", "Barra de agrupación por columnas");
    QMenu *filtros = submenu(partes, "OpcFiltros", "Barra de filtros");
    // Filter box tags are cast to tModoCajaFiltro: 0 never, 2 always, 1 while a filter is set. The
    // menu lists them in a different order from their values.
    opcion(filtros, "OpcFiltrosNunca", "Nunca", 0);
    opcion(filtros, "OpcFiltrosSiempre", "Siempre", 2);
    opcion(filtros, "OpcFiltrosActivo", "Cuando haya filtro", 1);
    opcion(partes, "OpcNavegador", "Navegador");
    opcion(partes, "OpcCabecera", "Cabecera");
    opcion(partes, "OpcPie", "Pie");
    QMenu *pieGrupos = submenu(partes, "OpcPieGrupos", "Pie de grupos");
    // Group footer tags are cast to tModoPieGrupos in the same way: 0 never, 2 always, 1 when
    // groups expand.
    opcion(pieGrupos, "OpcPieGruposNunca", "Nunca", 0);
    opcion(pieGrupos, "OpcPieGruposSiempre", "Siempre", 2);
    opcion(pieGrupos, "OpcPieGruposExpandir", "Al expandir grupos", 1);
    QMenu *previa = submenu(partes, "OpcPreview", "Campo Notas en horizontal");
    // Tag 0 hides the preview; tags 1 to 5 give no limit, 5, 10, 15 or 20 lines through
    // Lineas_De_Tag.
    opcion(previa, "OpcPreviewNoVisible", "No visible", 0);
    opcion(previa, "OpcPreviewVisibleAuto", "Visible de altura completa", 1);
    opcion(previa, "OpcPreviewVisible5", "Visible hasta 5 líneas", 2);
    opcion(previa, "OpcPreviewVisible10", "Visible hasta 10 líneas", 3);
    opcion(previa, "OpcPreviewVisible15", "Visible hasta 15 líneas", 4);
    opcion(previa, "OpcPreviewVisible20", "Visible hasta 20 líneas", 5);
    // The band captions item stays disabled here and in prepararVista.
    opcion(partes, "OpcBandas", "Título de las bandas")->setEnabled(false);

    QMenu *aspecto = submenu(m_menu, "OpcAspectoTabla", "Aspecto visual de la tabla");
    QMenu *alto = submenu(aspecto, "OpcAutoheight", "Altura de filas automática");
    // Tag 0 switches automatic row height off; tags 1 to 5 use the same line counts as the
    // preview.
    opcion(alto, "OpcAutoheightNoActiva", "Desactivada", 0);
    opcion(alto, "OpcAutoHeightAuto", "Activada con altura completa", 1);
    opcion(alto, "OpcAutoHeight5", "Activada hasta 5 líneas", 2);
    opcion(alto, "OpcAutoHeight10", "Activada hasta 10 líneas", 3);
    opcion(alto, "OpcAutoHeight15", "Activada hasta 15 líneas", 4);
    opcion(alto, "OpcAutoHeight20", "Activada hasta 20 líneas", 5);
    opcion(aspecto, "OpcAutowidth", "Anchura de columnas automática");
    opcion(aspecto, "OpcAjustarAnchoColumnas", "Ajustar anchura de todas las columnas", -1, false);
    opcion(aspecto, "OpcHeaderAutoHeight", "Altura de cabecera automática");
    opcion(aspecto, "OpcFiltroColumna", "Filtro por columna");
    opcion(aspecto, "OpcOcultarCamposAgrupados", "Ocultar campos agrupados");
    opcion(aspecto, "OpcGruposExpandidos", "Grupos siempre expandidos");
    opcion(aspecto, "OpcSumariosNoNulos", "Ignorar campos vacíos en los sumarios ");
    opcion(aspecto, "OpcEmptyRows", "Ocultar campos vacíos");
    QMenu *lineas = submenu(aspecto, "OpcLineas", "Líneas de separación");
    // An action group makes the four line choices exclusive; tags 0 to 3 go straight into
    // gridLines, with 1 meaning none.
    auto *grupoLineas = new QActionGroup(lineas);
    for (QAction *a : {opcion(lineas, "OpcGridsNinguna", "Ninguna", 1), opcion(lineas, "OpcGridsHoriz", "Horizontales", 3),
                       opcion(lineas, "OpcGridsVert", "Verticales", 2), opcion(lineas, "OpcGridsAmbas", "Ambas", 0)})
        grupoLineas->addAction(a);
    opcion(aspecto, "OpcIndicador", "Indicador de fila activa");
    opcion(aspecto, "OpcSelecColumna", "Seleccionar fila completa");
    opcion(aspecto, "OpcInvertirSeleccion", "Invertir selección");
    opcion(aspecto, "OpcCellHints", "Información del ratón en columnas incompletas");
    opcion(aspecto, "OpcElipsis", "Puntos suspensivos en columnas incompletas");

    m_menu->addSeparator();
    opcion(m_menu, "OpcConfigColumnas", "Diálogo de selección de columnas", -1, false);
    opcion(m_menu, "OpcConfigFiltros", "Diálogo constructor de filtros", -1, false);
    m_menu->addSeparator();
    opcion(m_menu, "OpcExpandir", "Expandir todos los grupos", -1, false);
    opcion(m_menu, "OpcContraer", "Contraer todos los grupos", -1, false);
    m_menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    opcion(m_menu, "OpcGrabarConfiguracion", "Guardar la configuración actual de la tabla", -1, false);
    opcion(m_menu, "OpcRestaurarConfigGrabada", "Restaurar una configuración de tabla grabada", -1, false);
    opcion(m_menu, "OpcRestaurarConfigDefecto", "Restaurar la configuración por defecto de la tabla", -1, false);
    m_menu->addSeparator()->setObjectName(QStringLiteral("SepExportar"));
    QMenu *exportar = submenu(m_menu, "OpcExportar", "Export table data");
    // Export tags are cast to tFormatoExportar by alElegir.
    opcion(exportar, "OpcExportarTexto", "Export data in Text format", 0, false);
    opcion(exportar, "OpcExportarHtml", "Export data in Html format", 1, false);
    opcion(exportar, "OpcExportarXml", "Export data in XML format", 2, false);
    opcion(exportar, "OpcExportarExcel", "Export data in Excel format", 3, false);

    // Each submenu and the top menu report their triggers to alElegir, and UniqueConnection keeps
    // any pair from being connected twice.
    for (QMenu *m : m_menu->findChildren<QMenu *>())
        connect(m, &QMenu::triggered, this, &TFormMenucxGrid::alElegir, Qt::UniqueConnection);
    connect(m_menu, &QMenu::triggered, this, &TFormMenucxGrid::alElegir, Qt::UniqueConnection);
}

void TFormMenucxGrid::construirMenuResumen()
{
    m_menuResumen = new QMenu(this);
    m_menuResumen->setObjectName(QStringLiteral("MenuResumen"));
    // The group makes the summary choice exclusive, and each action's data is the tTipoResumen it
    // sets.
    auto *grupo = new QActionGroup(m_menuResumen);
    for (const tOpcionResumen &r : kResumenes) {
        QAction *a = m_menuResumen->addAction(QString::fromLatin1(r.texto));
        a->setCheckable(true);
        a->setData(int(r.tipo));
        grupo->addAction(a);
    }
    connect(m_menuResumen, &QMenu::aboutToShow, this, &TFormMenucxGrid::alPrepararResumen);
    connect(m_menuResumen, &QMenu::triggered, this, [this](QAction *a) {
        tModeloGrid *m = modelo();
        if (!m || m_columnaResumen < 0 || m_columnaResumen >= m->columnCount())
            return;
        const auto tipo = tTipoResumen(a->data().toInt());
        if (m_menuResumen->property("zona").toInt() == int(tZonaGrid::PieGrupo) && m_estado && m_estado->agrupacion()) {
            tModeloAgrupado *agrupado = m_estado->agrupacion()->modelo();
            // In a group footer the grouped model's summary list changes: any group-footer summary
            // of this column is dropped and, unless None was chosen, the new one is appended, so a
            // column keeps at most one.
            QVector<tResumenGrupo> resumenes;
            for (const tResumenGrupo &r : agrupado->resumenes())
                if (!(r.columna == m_columnaResumen && r.posicion == tPosicionResumen::PieGrupo))
                    resumenes << r;
            if (tipo != tTipoResumen::Ninguno)
                resumenes << tResumenGrupo{m_columnaResumen, tipo, tPosicionResumen::PieGrupo};
            agrupado->fijarResumenes(resumenes);
            return;
        }
        // Elsewhere the column's own summary is set and the totals are computed again.
        tColumnaGrid col = m->columna(m_columnaResumen);
        col.resumen = tipo;
        Fijar_Columna(m_grid, *m, m_columnaResumen, col);
        m->Calcular_Resumenes();
    });
}

void TFormMenucxGrid::alPrepararResumen()
{
    tModeloGrid *m = modelo();
    if (!m || m_columnaResumen < 0 || m_columnaResumen >= m->columnCount())
        return;
    const tColumnaGrid &col = m->columna(m_columnaResumen);
    // The check follows the column's summary or, for a group footer, the last group-footer summary
    // of the column; None is checked when there is none.
    tTipoResumen actual = col.resumen;
    if (m_menuResumen->property("zona").toInt() == int(tZonaGrid::PieGrupo) && m_estado && m_estado->agrupacion()) {
        actual = tTipoResumen::Ninguno;
        for (const tResumenGrupo &r : m_estado->agrupacion()->modelo()->resumenes())
            if (r.columna == m_columnaResumen && r.posicion == tPosicionResumen::PieGrupo)
                actual = r.tipo;
    }
    const QList<QAction *> acciones = m_menuResumen->actions();
    // Actions and kResumenes share their order, so index i is the same option. Example: a date
    // column gets None, Min, Max and Count enabled, and Sum and Average disabled.
    for (int i = 0; i < acciones.size(); ++i) {
        const tOpcionResumen &r = kResumenes[i];
        acciones[i]->setEnabled((!r.numerica || Es_Numerica(col.tipo)) && (!r.ordenable || Es_Ordenable(col.tipo)));
        acciones[i]->setChecked(r.tipo == actual);
    }
}

// ---------------------------------------------------------------------------------------------
// Preparing

void TFormMenucxGrid::habilitar(const char *nombre, bool valor)
{
    // Disabling also unchecks a checkable item, so a greyed-out item never keeps an old check.
    if (QAction *a = Opcion(QString::fromLatin1(nombre))) {
        a->setEnabled(valor);
        if (!valor && a->isCheckable())
            a->setChecked(false);
    }
}

void TFormMenucxGrid::marcar(const char *nombre, bool valor)
{
    // Only enabled items are checked here, so a disabled item keeps the cleared check from
    // habilitar. The item is made checkable first, which lets a submenu's own action show a check
    // too.
    if (QAction *a = Opcion(QString::fromLatin1(nombre)); a && a->isEnabled()) {
        a->setCheckable(true);
        a->setChecked(valor);
    }
}

// Checks the item of a choice whose Tag is `tag` (the others unchecked); the submenu's own
// item is checked unless the choice is the first ("Nunca", "No visible" ...).
void TFormMenucxGrid::marcarTag(const char *nombreSubmenu, int tag)
{
    QMenu *sub = m_menu->findChild<QMenu *>(QString::fromLatin1(nombreSubmenu));
    if (!sub)
        return;
    // While the submenu's own action is disabled, every choice in it is unchecked.
    for (QAction *a : sub->actions())
        if (a->isCheckable())
            a->setChecked(sub->menuAction()->isEnabled() && a->property(kPropiedadTag).toInt() == tag);
}

void TFormMenucxGrid::Preparar(const QPoint &punto)
{
    if (!m_grid)
        return;
    // A negative point means no column; otherwise the zone under the point gives it, and an index
    // outside the model becomes -1.
    m_columna = -1;
    if (punto.x() >= 0 && punto.y() >= 0) {
        const tPuntoGrid p = Zona_Grid(m_grid, punto);
        m_columna = p.columna;
    }
    tModeloGrid *m = modelo();
    if (m && (m_columna < 0 || m_columna >= m->columnCount()))
        m_columna = -1;
    prepararColumna();
    prepararVista();
}

void TFormMenucxGrid::prepararColumna()
{
    tModeloGrid *m = modelo();
    QAction *titulo = Opcion(QStringLiteral("OpcColumnaSeleccionada"));
    // The column submenu appears only when a column is targeted, and its title names the column by
    // its header text.
    titulo->setVisible(m && m_columna >= 0);
    if (!m || m_columna < 0)
        return;
    titulo->setText(QStringLiteral("Column: %1").arg(m->headerData(m_columna, Qt::Horizontal).toString()));
    tAgrupacion *agrupacion = m_estado ? m_estado->agrupacion() : nullptr;
    // A grouped column can be ungrouped, but it cannot be grouped again or hidden.
    const bool agrupada = agrupacion && agrupacion->modelo()->estaAgrupada(m_columna);
    const bool ordenable = m->sePuedeOrdenar(m_columna);
    habilitar("OpcOrdenAscendente", ordenable);
    habilitar("OpcOrdenDescendente", ordenable);
    habilitar("OpcEliminarOrden", true);
    habilitar("OpcAgruparColumna", agrupacion && !agrupada);
    habilitar("OpcEliminarAgrupacionColumna", agrupacion && agrupada);
    habilitar("OpcOcultarColumna", !agrupada);
    Qt::SortOrder orden = Qt::AscendingOrder;
    bool ordenada = false;
    // The column's last sort entry decides which item is checked; an unsorted column has both sort
    // items unchecked.
    for (const tOrdenColumna &o : m->orden())
        if (o.columna == m_columna) {
            ordenada = true;
            orden = o.orden;
        }
    marcar("OpcOrdenAscendente", ordenada && orden == Qt::AscendingOrder);
    marcar("OpcOrdenDescendente", ordenada && orden == Qt::DescendingOrder);
    // The checked alignment is the column's footer alignment, which alinear keeps equal to the
    // cell alignment.
    marcarTag("OpcAlinearColumna", m->columna(m_columna).alineacionPie);
}

void TFormMenucxGrid::prepararVista()
{
    tModeloGrid *m = modelo();
    tVistaTabla *tabla = Tabla(m_grid);
    const bool fichas = qobject_cast<tVistaFichas *>(m_grid) != nullptr;
    // Any view that is not a tVistaFichas counts as a table, even when it is not a tVistaTabla;
    // for such a view tabla is null, so footer and filter box items are left unchecked.
    const bool esTabla = !fichas;
    tAgrupacion *agrupacion = m_estado ? m_estado->agrupacion() : nullptr;
    const bool agrupado = agrupacion && agrupacion->modelo()->agrupado();
    const tOpcionesVista o = m_estado ? m_estado->opciones : tOpcionesVista();
    const bool conRegistros = m && m->rowCount() > 0;
    // The preview item needs a preview field set for this menu that the data set actually has.
    const bool conPrevia = m && !m_campoPrevia.isEmpty() && m->dataset() && m->dataset()->Buscar_Campo(m_campoPrevia);

    habilitar("OpcExpandir", esTabla && agrupado && !o.groupsAlwaysExpanded);
    habilitar("OpcContraer", esTabla && agrupado && !o.groupsAlwaysExpanded);
    habilitar("OpcBandaAgrupacion", esTabla && !agrupado && agrupacion);
    for (const char *n : {"OpcOcultarCamposAgrupados", "OpcPieGrupos", "OpcAutowidth", "OpcAjustarAnchoColumnas",
                          "OpcAjustarAnchoColumna", "OpcLineas", "OpcCabecera", "OpcPie", "OpcIndicador",
                          "OpcGruposExpandidos", "OpcSumariosNoNulos"})
        habilitar(n, esTabla);
    habilitar("OpcAutoheight", true);
    habilitar("OpcHeaderAutoHeight", tabla != nullptr);
    habilitar("OpcPreview", esTabla && conPrevia);
    habilitar("OpcInvertirSeleccion", o.cellSelect);
    habilitar("OpcEmptyRows", fichas);
    habilitar("OpcNavegador", true);
    habilitar("OpcBandas", false);
    // Export needs at least one row.
    habilitar("OpcExportar", conRegistros);
    // The table-configurations window offers only the default layout.
    const bool ventanaConfig = m_ventana && m_ventana->objectName() == QLatin1String("FormConfig");
    Opcion(QStringLiteral("OpcGrabarConfiguracion"))->setVisible(!ventanaConfig);
    Opcion(QStringLiteral("OpcRestaurarConfigGrabada"))->setVisible(!ventanaConfig);

    tCajaAgrupacion *caja = agrupacion ? agrupacion->caja() : nullptr;
    // Checked when the group-by box would be visible within its parent.
    marcar("OpcBandaAgrupacion", caja && caja->isVisibleTo(caja->parentWidget()));
    marcarTag("OpcFiltros", tabla ? int(tabla->cajaFiltro()->modo()) : 0);
    marcar("OpcNavegador", o.navigator);
    marcar("OpcCabecera", tabla && !tabla->horizontalHeader()->isHidden());
    marcar("OpcPie", tabla && tabla->pieVisible());
    marcarTag("OpcPieGrupos", agrupacion ? int(agrupacion->modelo()->modoPieGrupos()) : 0);
    // A preview without a field, or with a negative line count, shows as tag 0; otherwise the
    // count maps back to its tag. Example: 0 lines give 1 (full height), 10 lines give 3.
    marcarTag("OpcPreview", o.previewField.isEmpty() || o.previewMaxLineCount < 0 ? 0 : Tag_De_Lineas(o.previewMaxLineCount));
    marcarTag("OpcAutoheight", o.cellAutoHeight ? Tag_De_Lineas(o.cellTextMaxLineCount) : 0);
    marcar("OpcAutowidth", o.columnAutoWidth);
    marcar("OpcHeaderAutoHeight", o.headerAutoHeight);
    marcar("OpcFiltroColumna", o.columnFiltering);
    marcar("OpcOcultarCamposAgrupados", o.columnHidingOnGrouping);
    marcar("OpcGruposExpandidos", o.groupsAlwaysExpanded);
    marcar("OpcSumariosNoNulos", o.sumariosNoVacios);
    // The item hides empty fields, so its check is the inverse of emptyRows; OpcSelecColumna
    // likewise shows the inverse of cellSelect.
    marcar("OpcEmptyRows", !o.emptyRows);
    // The value picks the choice within the submenu, and the submenu's own action is checked
    // unless the value is 1 (none).
    marcarTag("OpcLineas", o.gridLines);
    marcar("OpcLineas", o.gridLines != 1);
    marcar("OpcIndicador", o.indicator);
    marcar("OpcSelecColumna", !o.cellSelect);
    marcar("OpcInvertirSeleccion", o.invertSelect);
    marcar("OpcCellHints", o.cellHints);
    marcar("OpcElipsis", o.cellEndEllipsis);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFormMenucxGrid::alElegir(QAction *accion)
{
    // Submenu actions are skipped; by the time a checkable item arrives here, Qt has already
    // toggled its check.
    if (!m_grid || !accion || accion->menu())
        return;
    // Every submenu forwards its triggers to its parents: run each item once.
    if (sender() != accion->parent())
        return;
    const QString nombre = accion->objectName();
    const int tag = accion->property(kPropiedadTag).toInt();
    // Commands are matched by object name, and the OpcAlinear and OpcExportar prefixes cover whole
    // families; a missing Tag reads as 0.
    if (nombre == QLatin1String("OpcAgruparColumna") || nombre == QLatin1String("OpcEliminarAgrupacionColumna"))
        Agrupar_Columna(nombre == QLatin1String("OpcAgruparColumna"));
    else if (nombre == QLatin1String("OpcOrdenAscendente"))
        Ordenar_Columna(Qt::AscendingOrder);
    else if (nombre == QLatin1String("OpcOrdenDescendente"))
        Ordenar_Columna(Qt::DescendingOrder);
    else if (nombre == QLatin1String("OpcEliminarOrden") && modelo())
        modelo()->fijarOrden({});
    else if (nombre.startsWith(QLatin1String("OpcAlinear")))
        alinear(tag);
    else if (nombre == QLatin1String("OpcOcultarColumna"))
        Ocultar_Columna();
    else if (nombre == QLatin1String("OpcConfigColumnas"))
        abrirSelectorColumnas();
    else if (nombre == QLatin1String("OpcConfigFiltros"))
        abrirConstructorFiltro();
    else if (nombre == QLatin1String("OpcGrabarConfiguracion"))
        Guardar_Config_Usuario(m_grid, m_usuario);
    else if (nombre == QLatin1String("OpcRestaurarConfigGrabada"))
        Restaurar_Config_Usuario(m_grid, m_usuario);
    else if (nombre == QLatin1String("OpcRestaurarConfigDefecto")) {
        // Restoring the default layout is the only command that asks first.
        if (Confirmar(QStringLiteral("Table configuration"),
                      QStringLiteral("Do you want to restore the default configuration of this table?")))
            Restaurar_Config_Defecto(m_grid, m_usuario);
    } else if (nombre.startsWith(QLatin1String("OpcExportar")))
        Exportar_Grid(m_grid, tFormatoExportar(tag), Titulo_Grid(m_grid));
    else
        ejecutarAspecto(nombre, accion);
}

void TFormMenucxGrid::Agrupar_Columna(bool agrupar)
{
    // Without a grouping or a target column, the command does nothing.
    tAgrupacion *agrupacion = m_estado ? m_estado->agrupacion() : nullptr;
    if (!agrupacion || m_columna < 0)
        return;
    CursorEspera espera;
    // Pending events are processed so that the wait cursor shows before the work begins; the
    // group-by box is shown whenever a column is grouped or ungrouped.
    Procesar_Mensajes_Pendientes();
    if (agrupacion->caja())
        agrupacion->caja()->show();
    Conservando_Anchos(m_grid, [&] {
        // Grouping a column that is already grouped is skipped.
        if (agrupar && !agrupacion->modelo()->estaAgrupada(m_columna))
            agrupacion->Agrupar_Columna(m_columna);
        else if (!agrupar)
            agrupacion->Desagrupar_Columna(m_columna);
    });
}

void TFormMenucxGrid::Ordenar_Columna(Qt::SortOrder orden)
{
    tModeloGrid *m = modelo();
    if (!m || m_columna < 0 || !m->sePuedeOrdenar(m_columna))
        return;
    // A column already in the sort keeps its place and only changes direction, and choosing its
    // present direction does nothing. A new column is appended as the last key. Example: with A
    // ascending, Descending on B gives A ascending, then B descending.
    QVector<tOrdenColumna> lista = m->orden();
    for (tOrdenColumna &o : lista)
        if (o.columna == m_columna) {
            if (o.orden == orden)
                return;
            o.orden = orden;
            m->fijarOrden(lista);
            return;
        }
    lista.append({m_columna, orden});
    m->fijarOrden(lista);
}

void TFormMenucxGrid::Ocultar_Columna()
{
    tModeloGrid *m = modelo();
    if (!m || m_columna < 0)
        return;
    tColumnaGrid col = m->columna(m_columna);
    col.visible = false;
    Fijar_Columna(m_grid, *m, m_columna, col);
    if (auto *tabla = qobject_cast<QTableView *>(m_grid.data()))
        tabla->setColumnHidden(m_columna, true);
}

void TFormMenucxGrid::alinear(int tag)
{
    tModeloGrid *m = modelo();
    if (!m || m_columna < 0)
        return;
    // The cells take the alignment and the column's footer follows.
    tColumnaGrid col = m->columna(m_columna);
    // Tags outside 0 to 2 are clamped into that range.
    col.alineacion = qBound(0, tag, 2);
    col.alineacionPie = col.alineacion;
    Fijar_Columna(m_grid, *m, m_columna, col);
    // The footer is repainted because its alignment changed as well.
    if (auto *tabla = Tabla(m_grid))
        tabla->pie()->update();
}

void TFormMenucxGrid::abrirSelectorColumnas()
{
    // The selector deletes itself on close, so nothing here keeps it.
    if (tModeloGrid *m = modelo())
        (new tSelectorColumnas(m_grid, m))->show();
}

void TFormMenucxGrid::abrirConstructorFiltro()
{
    tModeloGrid *m = modelo();
    if (!m)
        return;
    Abrir_Constructor_Filtro(*m, m_grid->window());
    tDataset *ds = m->dataset();
    try {
        if (ds && ds->activo() && ds->despuesDeDesplazar)
            ds->despuesDeDesplazar(*ds);
    } catch (...) {
        // The after-scroll rule runs once as a courtesy; its failure changes nothing here.
    }
}

// The items that change the view's parts and look.
void TFormMenucxGrid::ejecutarAspecto(const QString &nombre, QAction *accion)
{
    // Without the view state, nothing changes.
    if (!m_estado)
        return;
    tOpcionesVista &o = m_estado->opciones;
    tVistaTabla *tabla = Tabla(m_grid);
    tAgrupacion *agrupacion = m_estado->agrupacion();
    const int tag = accion->property(kPropiedadTag).toInt();
    // Choice items are matched by their submenu's object name and plain toggles by their own name;
    // the check read here is already the new state.
    const QString padre = accion->parent() ? accion->parent()->objectName() : QString();
    const bool marcada = accion->isChecked();
    if (nombre == QLatin1String("OpcBandaAgrupacion") && agrupacion && agrupacion->caja())
        agrupacion->caja()->setVisible(marcada);
    else if (padre == QLatin1String("OpcFiltros") && tabla)
        tabla->cajaFiltro()->fijarModo(tModoCajaFiltro(tag));
    else if (nombre == QLatin1String("OpcNavegador"))
        o.navigator = marcada;
    else if (nombre == QLatin1String("OpcCabecera") && tabla)
        tabla->horizontalHeader()->setVisible(marcada);
    else if (nombre == QLatin1String("OpcPie") && tabla)
        tabla->fijarPieVisible(marcada);
    else if (padre == QLatin1String("OpcPieGrupos") && agrupacion)
        agrupacion->modelo()->fijarModoPieGrupos(tModoPieGrupos(tag));
    else if (padre == QLatin1String("OpcPreview")) {
        // Tag 0 turns the preview off (no field, -1 lines). Tags 1 to 5 set the field and 0, 5,
        // 10, 15 or 20 lines, where 0 means no limit.
        o.previewField = tag == 0 ? QString() : m_campoPrevia;
        o.previewMaxLineCount = tag == 0 ? -1 : Lineas_De_Tag(tag);
    } else if (padre == QLatin1String("OpcAutoheight")) {
        o.cellAutoHeight = tag != 0;
        // Turning automatic height off keeps the last line count.
        if (tag != 0)
            o.cellTextMaxLineCount = Lineas_De_Tag(tag);
    } else if (nombre == QLatin1String("OpcAutowidth"))
        o.columnAutoWidth = marcada;
    else if (nombre == QLatin1String("OpcAjustarAnchoColumna") && tabla && m_columna >= 0)
        tabla->resizeColumnToContents(m_columna);
    else if (nombre == QLatin1String("OpcAjustarAnchoColumnas") && tabla)
        tabla->resizeColumnsToContents();
    else if (nombre == QLatin1String("OpcHeaderAutoHeight"))
        o.headerAutoHeight = marcada;
    else if (nombre == QLatin1String("OpcFiltroColumna"))
        o.columnFiltering = marcada;
    else if (nombre == QLatin1String("OpcOcultarCamposAgrupados"))
        o.columnHidingOnGrouping = marcada;
    else if (nombre == QLatin1String("OpcGruposExpandidos"))
        o.groupsAlwaysExpanded = marcada;
    else if (nombre == QLatin1String("OpcSumariosNoNulos"))
        o.sumariosNoVacios = marcada;
    else if (nombre == QLatin1String("OpcEmptyRows"))
        o.emptyRows = !marcada;
    else if (padre == QLatin1String("OpcLineas"))
        o.gridLines = tag;
    else if (nombre == QLatin1String("OpcIndicador")) {
        o.indicator = marcada;
        // The row indicator and personalizacionRapida always change together, as cell and header
        // hints do below.
        o.personalizacionRapida = marcada;
    } else if (nombre == QLatin1String("OpcSelecColumna"))
        o.cellSelect = !marcada;
    else if (nombre == QLatin1String("OpcInvertirSeleccion"))
        o.invertSelect = marcada;
    else if (nombre == QLatin1String("OpcCellHints")) {
        o.cellHints = marcada;
        o.headerHints = marcada;
    } else if (nombre == QLatin1String("OpcElipsis"))
        o.cellEndEllipsis = marcada;
    else if (nombre == QLatin1String("OpcExpandir") && agrupacion)
        agrupacion->Expandir_Todo();
    else if (nombre == QLatin1String("OpcContraer") && agrupacion)
        agrupacion->Contraer_Todo();
    else
        return;
    m_estado->Aplicar_Opciones();
}

// ---------------------------------------------------------------------------------------------

TFormMenucxGrid *Inicializar_MenucxGrid(QWidget *ventana, QAbstractItemView *grid, QAbstractButton *boton, int imagen,
                                        QMenu *menuRegistro, int usuario, const QString &campoPrevia)
{
    // A null window or grid gives no menu.
    if (!ventana || !grid)
        return nullptr;
    auto *menu = new TFormMenucxGrid(ventana, grid, menuRegistro, usuario, campoPrevia);
    // Only a tool button gets the menu, and InstantPopup opens it on press; any other button is
    // left as it is.
    if (auto *herramienta = qobject_cast<QToolButton *>(boton)) {
        herramienta->setMenu(menu->menu());
        herramienta->setPopupMode(QToolButton::InstantPopup);
        herramienta->setToolTip(QStringLiteral("Table configuration menu"));
        Q_UNUSED(imagen); // the program's image list is applied by the window's toolbar set-up
    }
    return menu;
}

TFormMenucxGrid *MenucxGrid_De(const QAbstractItemView *grid)
{
    if (!grid)
        return nullptr;
    // Each ancestor's direct children are searched for the name the constructor gave. The name
    // alone could match the menu of another grid with the same object name, so the menu's grid is
    // compared too.
    for (QWidget *w = grid->parentWidget(); w; w = w->parentWidget())
        if (auto *menu = w->findChild<TFormMenucxGrid *>(QStringLiteral("FormMenucxGrid") + grid->objectName(),
                                                         Qt::FindDirectChildrenOnly))
            if (menu->grid() == grid)
                return menu;
    return nullptr;
}

} // namespace vandolin

/*
 * Registers the grid controls of a window and gives them their look and behaviour. Each
 * registration creates a tInfocxGrid helper, a child of the window whose object name is a prefix
 * plus the control's name; Info_Grid finds the helper again by searching the control's ancestors.
 * The helper chains itself into the data set's after-open, after-post and after-delete callbacks,
 * restoring the earlier ones on release, and listens to data changes, so the record count callback
 * is refreshed after each. tVistaTabla adds a header that draws sort marks, a footer of column
 * totals, a filter box and the navigator in the viewport's bottom margin, plus an optional preview
 * band under each row. Only the rows on screen are measured for that band. In grid mode, keyboard
 * search and the marked record go through the data set instead of the loaded rows.
 */
#include "grids/UtilDevExpress.h"

#include "data/Dataset.h"
#include "grids/Agrupacion.h"
#include "grids/FiltroConstructor.h"
#include "grids/ModoGrid.h"
#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"
#include "grids/ZonaGrid.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <cmath>

#include <numeric>

namespace vandolin {

namespace {

// Each kind of control gets its own object-name prefix for its helper; Info_Grid tries all three
// prefixes.
const QString PrefijoGrid = QStringLiteral("InfocxGrid");
const QString PrefijoVertical = QStringLiteral("InfoVerticalGrid");
const QString PrefijoHoja = QStringLiteral("InfoSpreadSheet");

// The single unit-wide hook lives in a function-local static. It stays empty until
// Fijar_Enganche_Grid sets it, and while it is empty engancharUnidades does nothing.
tEngancheGrid &enganche()
{
    static tEngancheGrid e;
    return e;
}

// The units that add to every registered control (menus, layouts, printing) take it now.
void engancharUnidades(tInfocxGrid &info, const tParametrosGrid &p)
{
    if (enganche())
        enganche()(info, p);
}

// What the registrations of vertical grids and spreadsheets are given, as a grid's parameters.
tParametrosGrid parametrosImpresion(int usuario, QObject *impresora, const tFuenteTexto &textoCabecera,
                                    const tFuenteTexto &textoPie)
{
    // Only the user, the printer and the header and footer texts are filled in; every other field
    // keeps its default value.
    tParametrosGrid p;
    p.usuario = usuario;
    p.impresora = impresora;
    p.textoCabecera = textoCabecera;
    p.textoPie = textoPie;
    return p;
}

// "Pets (table)": the grid's caption and the kind of view, lowered.
QString tituloNivel(const QString &titulo, const QString &palabra)
{
    return QStringLiteral("%1 (%2)").arg(titulo, Minusculas(palabra));
}

// Calculated columns cannot be filtered; in a view bound to a query, memo, picture and
// calculated columns cannot be sorted either, except spans between two dates (ages, elapsed
// times), which the engine sorts by their days.
void reglasColumnas(tModeloGrid &m)
{
    // Each column is copied, adjusted and written back only when its filtrable or ordenable flag
    // changed, so fijarColumna runs only for changed columns.
    for (int c = 0; c < m.columnCount(); ++c) {
        tColumnaGrid col = m.columna(c);
        const tColumnaGrid antes = col;
        if (col.calculado)
            col.filtrable = false;
        // A calculated column stays sortable only when Ordena_Por_Lapso accepts it.
        const bool calculadoSinOrden = col.calculado && !Ordena_Por_Lapso(col);
        // Only query-bound views lose sorting here; a table-bound view keeps its memo and blob
        // columns sortable.
        if (m.enlazadoAQuery() && (calculadoSinOrden || col.tipo == tTipoCampo::Memo || col.tipo == tTipoCampo::Blob))
            col.ordenable = false;
        if (col.filtrable != antes.filtrable || col.ordenable != antes.ordenable)
            m.fijarColumna(c, col);
    }
}

void aspectoTabla(QTableView &tabla, tModeloGrid *m, tInfocxGrid &info, const QString &titulo)
{
    tabla.setShowGrid(true);
    tabla.setWordWrap(true);
    tabla.verticalHeader()->setVisible(true);
    tabla.horizontalHeader()->setStretchLastSection(true);
    if (m) {
        // The view type is set before the count total is added to the first column.
        m->fijarTipoVista(tTipoVista::Tabla);
        // Every table view counts its records in the footer of its first column.
        if (m->columnCount() > 0 && m->columna(0).resumen == tTipoResumen::Ninguno) {
            // An existing total on the first column is kept; only a column with Ninguno gets
            // Cuenta.
            tColumnaGrid primera = m->columna(0);
            primera.resumen = tTipoResumen::Cuenta;
            m->fijarColumna(0, primera);
        }
    }
    // These options exist only on tVistaTabla, so a plain QTableView gets just the settings above.
    if (auto *vista = qobject_cast<tVistaTabla *>(&tabla)) {
        vista->fijarPieVisible(true);
        vista->fijarSugerenciasCeldas(true);
        if (auto *cabecera = qobject_cast<tCabeceraOrden *>(vista->horizontalHeader()))
            cabecera->fijarSugerencias(true);
        vista->fijarNavegadorVisible(true);
        // With auto height off, header captions are elided instead of wrapped.
        vista->fijarCabeceraAutoAltura(false);
    }
    info.tituloNivel = tituloNivel(titulo, QStringLiteral("Table"));
}

void aspectoFichas(tVistaFichas &fichas, tModeloGrid *m, tInfocxGrid &info, const QString &titulo)
{
    fichas.fijarAnchoBorde(1);
    fichas.fijarAnchoFicha(300);
    fichas.fijarOcultarFilasVacias(true);
    fichas.fijarAutoAltura(true, 10);
    fichas.fijarElipsis(false);
    fichas.fijarSugerenciasCeldas(true);
    fichas.fijarNavegadorVisible(true);
    if (m)
        m->fijarTipoVista(tTipoVista::Tarjetas);
    info.tituloNivel = tituloNivel(titulo, QStringLiteral("Cards"));
}

// A helper for a control, keeping what every kind of registration keeps.
tInfocxGrid *nuevoInfo(QWidget *ventana, QWidget *control, const QString &prefijo, const QString &titulo,
                       const tParametrosGrid &p)
{
    // The window is the QObject parent, so the helper is deleted with the window, and its
    // destructor gives the data set its callbacks back.
    auto *info = new tInfocxGrid(ventana, control, prefijo);
    info->titulo = titulo;
    info->usuario = p.usuario;
    info->impresora = p.impresora;
    info->numRegistros = p.numRegistros;
    info->textoCabecera = p.textoCabecera;
    info->textoPie = p.textoPie;
    return info;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The helper

tInfocxGrid::tInfocxGrid(QWidget *ventana, QWidget *control, const QString &prefijo)
    : QObject(ventana), m_ventana(ventana), m_control(control)
{
    // The name is fixed here: a control named "Grid1" gets a grid helper named "InfocxGridGrid1".
    // If the control is renamed later, Info_Grid no longer finds the helper.
    setObjectName(prefijo + (control ? control->objectName() : QString()));
}

tInfocxGrid::~tInfocxGrid() { soltarDataset(); }

tDataset *tInfocxGrid::dataset() const { return m_dataset; }

void tInfocxGrid::Enlazar(QAbstractItemView *grid, tModeloGrid *modelo)
{
    m_grid = grid;
    // Only one model's filter signal stays connected to the helper: the previous model is
    // disconnected first.
    if (m_modelo)
        disconnect(m_modelo, nullptr, this, nullptr);
    m_modelo = modelo;
    if (modelo)
        connect(modelo, &tModeloGrid::filtroCambiado, this, &tInfocxGrid::Evento_FilterChanged);
    // The data set follows the model, and no model releases the data set.
    Enlazar_Dataset(modelo ? modelo->dataset() : nullptr);
}

void tInfocxGrid::Enlazar_Dataset(tDataset *dataset)
{
    // Releasing first matters when the same data set is bound again. Without it, the helper's own
    // lambdas would be saved as the previous callbacks and would then call themselves.
    soltarDataset();
    m_dataset = dataset;
    if (!dataset)
        return;
    // The data set's current callbacks are saved. The helper's versions call them first and then
    // update the count.
    m_despuesDeAbrir = dataset->despuesDeAbrir;
    m_despuesDeGrabar = dataset->despuesDeGrabar;
    m_despuesDeBorrar = dataset->despuesDeBorrar;
    dataset->despuesDeAbrir = [this](tDataset &ds) { Evento_AfterOpen(ds); };
    dataset->despuesDeGrabar = [this](tDataset &ds) { Evento_AfterPost(ds); };
    dataset->despuesDeBorrar = [this](tDataset &ds) { Evento_AfterDelete(ds); };
    // The connection handle is kept so that soltarDataset drops only this connection.
    m_refresco = connect(dataset, &tDataset::datosCambiados, this, &tInfocxGrid::Evento_AfterRefresh);
}

void tInfocxGrid::soltarDataset()
{
    if (!m_dataset)
        return;
    // The callbacks saved in Enlazar_Dataset are put back before the pointer is cleared.
    m_dataset->despuesDeAbrir = m_despuesDeAbrir;
    m_dataset->despuesDeGrabar = m_despuesDeGrabar;
    m_dataset->despuesDeBorrar = m_despuesDeBorrar;
    disconnect(m_refresco);
    m_dataset = nullptr;
}

void tInfocxGrid::Evento_AfterOpen(tDataset &ds)
{
    // The previous callback runs first, so the count reflects whatever it changed.
    if (m_despuesDeAbrir)
        m_despuesDeAbrir(ds);
    Actualizar_NumRegistros(this);
}

void tInfocxGrid::Evento_AfterPost(tDataset &ds)
{
    if (m_despuesDeGrabar)
        m_despuesDeGrabar(ds);
    Actualizar_NumRegistros(this);
}

void tInfocxGrid::Evento_AfterDelete(tDataset &ds)
{
    if (m_despuesDeBorrar)
        m_despuesDeBorrar(ds);
    Actualizar_NumRegistros(this);
}

void tInfocxGrid::Evento_AfterRefresh() { Actualizar_NumRegistros(this); }

void tInfocxGrid::Evento_FilterChanged() { Actualizar_NumRegistros(this); }

void tInfocxGrid::Evento_ActiveTabChanged()
{
    // Without a model there is no query to rebuild; only the count is refreshed.
    if (!m_modelo) {
        Actualizar_NumRegistros(this);
        return;
    }
    // The wait cursor is held for the whole method.
    CursorEspera espera;
    tDataset *ds = m_dataset;
    std::function<void(tDataset &)> desplazar;
    if (ds) {
        // While the mode changes and the query is rebuilt and reopened, the data set's controls
        // are off and the after-scroll callback is set aside. Both are restored below, even when
        // opening fails, because the catch reports the error and does not leave the method.
        ds->Desactivar_Controles();
        desplazar = ds->despuesDeDesplazar;
        ds->despuesDeDesplazar = nullptr;
    }
    try {
        if (m_grid)
            m_grid->clearSelection();
        // The same automatic mode choice as at registration, applied to this view alone.
        Modo_Carga_Automatico({m_modelo});
        if (m_modelo->modoGrid())
            Reconstruir_Query_Vista(*m_modelo);
        // A data set that is still closed afterwards, for instance a table-bound one, is opened
        // here.
        if (ds && !ds->activo())
            ds->Abrir();
    } catch (...) {
        // titulo is the helper's caption, as set at registration or by Asignar_Titulo_Grid.
        Informar_Error_Actual(QStringLiteral("Error opening the records of %1").arg(titulo));
    }
    if (ds) {
        ds->despuesDeDesplazar = desplazar;
        ds->Activar_Controles();
        try {
            // The set-aside after-scroll callback runs once for the current record, since it was
            // not called while the data set moved during reopening.
            if (desplazar && ds->activo())
                desplazar(*ds);
        } catch (...) {
            // The after-scroll rule runs once as a courtesy; its failure changes nothing here.
        }
    }
    // The count is refreshed whether or not opening succeeded.
    Actualizar_NumRegistros(this);
}

// ---------------------------------------------------------------------------------------------
// Finding helpers and models

tInfocxGrid *Info_Grid(const QObject *control)
{
    // A null control has no helper.
    if (!control)
        return nullptr;
    // For each prefix, every ancestor's direct children are searched for that name. The control()
    // check rejects a helper of another control that has the same object name.
    for (const QString &prefijo : {PrefijoGrid, PrefijoVertical, PrefijoHoja}) {
        const QString nombre = prefijo + control->objectName();
        for (const QObject *p = control->parent(); p; p = p->parent())
            if (auto *info = p->findChild<tInfocxGrid *>(nombre, Qt::FindDirectChildrenOnly))
                if (info->control() == control)
                    return info;
    }
    return nullptr;
}

tModeloGrid *Modelo_Grid(const QAbstractItemView *vista)
{
    // Models are followed through Modelo_Fuente until a tModeloGrid appears. For a grouping model
    // over a grid model, the grid model is returned; a null view gives null.
    for (QAbstractItemModel *m = vista ? vista->model() : nullptr; m; m = Modelo_Fuente(m))
        if (auto *grid = qobject_cast<tModeloGrid *>(m))
            return grid;
    return nullptr;
}

// Replaces the hook for every registration that follows; controls already registered are not
// affected.
void Fijar_Enganche_Grid(const tEngancheGrid &e) { enganche() = e; }

// ---------------------------------------------------------------------------------------------
// Registration

void Marcar_Columnas_Busqueda(tModeloGrid &modelo, const QString &lista)
{
    // Names are trimmed and compared without case, and empty entries are skipped, so "Nombre;
    // apellidos;" gives {"nombre", "apellidos"}.
    QSet<QString> nombres;
    for (const QString &n : lista.split(QLatin1Char(';')))
        if (!n.trimmed().isEmpty())
            nombres.insert(n.trimmed().toLower());
    int primera = -1;
    for (int c = 0; c < modelo.columnCount(); ++c) {
        tColumnaGrid col = modelo.columna(c);
        if (!nombres.contains(col.nombreCampo.toLower()))
            continue;
        // tag 1 marks a column as one of the search fields.
        col.tag = 1;
        modelo.fijarColumna(c, col);
        if (primera < 0)
            primera = c;
    }
    // The leftmost marked column becomes the keyboard search column. When no name matches, the
    // search column is left as it was.
    if (primera >= 0)
        modelo.fijarColumnaBusqueda(primera);
}

void Aplicar_Orden_Defecto(tModeloGrid &modelo, const QString &lista)
{
    QVector<tOrdenColumna> orden;
    for (const QString &nombre : lista.split(QLatin1Char(';'))) {
        const QString n = nombre.trimmed();
        // Names that are empty or not among the columns are skipped.
        const int c = n.isEmpty() ? -1 : modelo.Columna_De_Campo(n);
        if (c >= 0)
            orden.append({c, Orden_Ascendente_Nombre(n) ? Qt::AscendingOrder : Qt::DescendingOrder});
    }
    // The built list replaces the whole sort; when no name matched, the sort becomes empty.
    modelo.fijarOrden(orden);
}

tInfocxGrid *Inicializar_cxGrid(QAbstractItemView *grid, QWidget *ventana, const QString &titulo,
                                const tParametrosGrid &p)
{
    // A null grid gets no helper.
    if (!grid)
        return nullptr;
    CursorEspera espera;
    tInfocxGrid *info = nuevoInfo(ventana, grid, PrefijoGrid, titulo, p);
    tModeloGrid *m = Modelo_Grid(grid);
    // The helper is bound even without a grid model; it then has no data set, and the count falls
    // back to 0.
    info->Enlazar(grid, m);

    // Records are edited only in the module dialogs; whole rows are selected.
    if (auto *marco = qobject_cast<QFrame *>(grid))
        marco->setFrameShape(QFrame::NoFrame);
    // No edit trigger works on the grid, and a click selects the whole row.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (m)
        m->fijarResumenesIgnoranVacios(false);
    // The card view is checked before QTableView, so a card view never receives the table's look.
    auto *fichas = qobject_cast<tVistaFichas *>(grid);
    if (fichas)
        aspectoFichas(*fichas, m, *info, titulo);
    else if (auto *tabla = qobject_cast<QTableView *>(grid))
        aspectoTabla(*tabla, m, *info, titulo);

    if (m) {
        // Columns, search and default sort change the view's state only: the query is built
        // once, below.
        const bool eventos = Eventos_Grid_Activos();
        // Handlers are off while the column rules, search columns and default sort are applied, so
        // these changes do not rebuild the query each time. The earlier state is restored
        // afterwards rather than simply switched on.
        Fijar_Eventos_Grid_Activos(false);
        reglasColumnas(*m);
        // Card views get no search column and no default sort here.
        if (!fichas) {
            Marcar_Columnas_Busqueda(*m, p.camposBusqueda);
            // ordenDefecto falls back to camposBusqueda. For example, an empty ordenDefecto with
            // camposBusqueda "Nombre" sorts by Nombre ascending.
            const QString lista = p.ordenDefecto.trimmed().isEmpty() ? p.camposBusqueda : p.ordenDefecto;
            if (!lista.trimmed().isEmpty())
                Aplicar_Orden_Defecto(*m, lista);
        }
        Fijar_Eventos_Grid_Activos(eventos);
    }
    if (p.dobleClic)
        QObject::connect(grid, &QAbstractItemView::doubleClicked, info, p.dobleClic);
    if (m) {
        Modo_Carga_Automatico({m});
        // The query is rebuilt only in grid mode, only while handlers are active (not during a
        // layout restore), and only when a sort or an applied filter exists; otherwise the query
        // stays as the module opened it.
        if (m->modoGrid() && Eventos_Grid_Activos() && (!m->orden().isEmpty() || m->filtro().aplicado()))
            Reconstruir_Query_Vista(*m);
    }
    // The hook sees the control fully set up, including its mode and query.
    engancharUnidades(*info, p);
    // The first count is sent as soon as the control is registered.
    Actualizar_NumRegistros(info);
    return info;
}

tInfocxGrid *Inicializar_cxVerticalGrid(tVistaVertical *grid, QWidget *ventana, int usuario, const QString &titulo,
                                        QObject *impresora, const tFuenteTexto &textoCabecera,
                                        const tFuenteTexto &textoPie, const tFuenteTexto &tituloImpresion,
                                        const QString &camposBusqueda)
{
    if (!grid)
        return nullptr;
    CursorEspera espera;
    // The search fields are added to the printing parameters so the hook receives them as well.
    tParametrosGrid p = parametrosImpresion(usuario, impresora, textoCabecera, textoPie);
    p.camposBusqueda = camposBusqueda;
    tInfocxGrid *info = nuevoInfo(ventana, grid, PrefijoVertical, titulo, p);
    info->tituloImpresion = tituloImpresion;
    // Only the data set is bound, not a model, so m_modelo stays null: there is no filter signal,
    // and the count comes from the data set's Num_Registros.
    if (auto *registros = qobject_cast<tModeloGrid *>(grid->modeloRegistros()))
        info->Enlazar_Dataset(registros->dataset());
    grid->fijarAnchoTitulos(150);
    grid->setColumnWidth(1, 250);
    grid->fijarMaxLineas(5);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->Marcar_Campos_Busqueda(camposBusqueda);
    engancharUnidades(*info, p);
    return info;
}

tInfocxGrid *Inicializar_cxSpreadSheet(QWidget *libro, QWidget *ventana, int usuario, const QString &titulo,
                                       QObject *impresora, const tFuenteTexto &textoCabecera,
                                       const tFuenteTexto &textoPie)
{
    if (!libro)
        return nullptr;
    CursorEspera espera;
    const tParametrosGrid p = parametrosImpresion(usuario, impresora, textoCabecera, textoPie);
    // A spreadsheet gets only its helper and the hook: no data set is bound and no count is sent.
    tInfocxGrid *info = nuevoInfo(ventana, libro, PrefijoHoja, titulo, p);
    engancharUnidades(*info, p);
    return info;
}

// ---------------------------------------------------------------------------------------------
// Captions and counts

QString Titulo_Grid(const QObject *control)
{
    const tInfocxGrid *info = Info_Grid(control);
    // Without a helper, the control's object name is returned instead, and a null control gives an
    // empty string.
    return info ? info->titulo : (control ? control->objectName() : QString());
}

void Asignar_Titulo_Grid(const QObject *grid, const QString &texto)
{
    if (tInfocxGrid *info = Info_Grid(grid))
        info->titulo = texto;
}

void Actualizar_NumRegistros(tInfocxGrid *info)
{
    // Nothing happens without a count callback.
    if (!info || !info->numRegistros)
        return;
    // With a model, the count is the records the view shows; otherwise it is the data set's own
    // count, or 0 when the data set is missing or closed.
    if (info->modelo())
        info->numRegistros(Contar_Registros_Vista(info->modelo()));
    else
        info->numRegistros(info->dataset() && info->dataset()->activo() ? info->dataset()->Num_Registros() : 0);
}

int Contar_Registros_Vista(const QAbstractItemView *vista)
{
    // A null view resolves to a null model, which the model overload handles.
    return Contar_Registros_Vista(Modelo_Grid(vista));
}

QString Filtro_SQL_Vista(const QAbstractItemView *vista)
{
    return Filtro_SQL_Vista(Modelo_Grid(vista));
}

QString Orden_SQL_Vista(const QAbstractItemView *vista, const QString &ordenDefecto)
{
    return Orden_SQL_Vista(Modelo_Grid(vista), ordenDefecto);
}

// ---------------------------------------------------------------------------------------------
// Editors

void Ocultar_Filas_Vacias(tVistaVertical *grid)
{
    if (!grid)
        return;
    auto *registros = qobject_cast<tModeloGrid *>(grid->modeloRegistros());
    tDataset *ds = registros ? registros->dataset() : nullptr;
    // A missing or closed data set hides every row, since there is no record to show.
    if (!ds || !ds->activo()) {
        for (int f = 0; f < grid->numFilas(); ++f)
            grid->fijarFilaOculta(f, true);
        return;
    }
    // Rows are left as they are while the data set's controls are off.
    if (!ds->Controles_Desactivados())
        grid->Ocultar_Filas_Vacias();
}

void Columna_Imagen(tVistaVertical *grid, int fila)
{
    // Only a row with a text editor becomes an image row; rows out of range are ignored.
    if (grid && fila >= 0 && fila < grid->numFilas() && grid->fila(fila).editor == tEditorFila::Texto)
        grid->Fila_Imagen(fila);
}

void Fila_Numero(tVistaVertical *grid, int fila, Qt::Alignment alineacion)
{
    // Rows out of range are ignored.
    if (grid && fila >= 0 && fila < grid->numFilas())
        grid->Fila_Numero(fila, alineacion);
}

void Fila_Moneda(tVistaVertical *grid, int fila, Qt::Alignment alineacion)
{
    // Rows out of range are ignored.
    if (grid && fila >= 0 && fila < grid->numFilas())
        grid->Fila_Moneda(fila, alineacion);
}

// ---------------------------------------------------------------------------------------------
// Table view

tCabeceraOrden::tCabeceraOrden(QWidget *padre) : QHeaderView(Qt::Horizontal, padre)
{
    setSectionsClickable(true);
    // Qt's own sort indicator is off, because paintSection draws marks taken from the grid model.
    setSortIndicatorShown(false);
    setHighlightSections(false);
}

void tCabeceraOrden::fijarAutoAltura(bool valor)
{
    if (m_autoAltura == valor)
        return;
    m_autoAltura = valor;
    // Only the TextWordWrap bit of the default alignment is switched; the horizontal and vertical
    // alignment flags are kept.
    const int alineacion = (int(defaultAlignment()) & ~int(Qt::TextWordWrap)) | (valor ? int(Qt::TextWordWrap) : 0);
    setDefaultAlignment(Qt::Alignment(alineacion));
    // Wrapping and eliding exclude each other: wrapped captions are never elided.
    setTextElideMode(valor ? Qt::ElideNone : Qt::ElideRight);
    // The height follows the captions: the cached size goes with the new alignment.
    resizeSections();
    // Both the header and its view recompute their geometry, so the view's top margin follows the
    // header's new height.
    updateGeometry();
    if (auto *vista = qobject_cast<QAbstractItemView *>(parentWidget()))
        vista->updateGeometry();
}

// With auto height a caption wraps at its section's width and the header grows to show it.
QSize tCabeceraOrden::sectionSizeFromContents(int seccion) const
{
    QSize tamano = QHeaderView::sectionSizeFromContents(seccion);
    // Without auto height, the size Qt computes is kept as it is.
    if (!m_autoAltura || !model())
        return tamano;
    const QString texto = model()->headerData(seccion, orientation(), Qt::DisplayRole).toString();
    const int margen = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // Room is kept at the right for the sort mark.
    const int ancho = qMax(10, sectionSize(seccion) - 2 * margen - fontMetrics().horizontalAdvance(QStringLiteral("▲9")) - 4);
    // A height of 100000 acts as unbounded, so the whole wrapped caption is measured.
    const QRect medida = fontMetrics().boundingRect(QRect(0, 0, ancho, 100000), Qt::TextWordWrap, texto);
    // The height only grows past Qt's own size, never shrinks below it.
    tamano.setHeight(qMax(tamano.height(), medida.height() + 2 * margen + 2));
    return tamano;
}

QString tCabeceraOrden::Texto_Sugerencia(int seccion) const
{
    // Hidden and out-of-range sections show no tooltip.
    if (!m_sugerencias || !model() || seccion < 0 || seccion >= count() || isSectionHidden(seccion))
        return QString();
    const QString texto = model()->headerData(seccion, orientation(), Qt::DisplayRole).toString();
    const int margen = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int ancho = sectionSize(seccion) - 2 * margen;
    const int flags = m_autoAltura ? int(Qt::TextWordWrap) : 0;
    // Without auto height, the caption is measured on a single line of unbounded width; with it,
    // the caption is wrapped at the section's inner width.
    const QRect medida = fontMetrics().boundingRect(QRect(0, 0, m_autoAltura ? ancho : 1000000, 1000000), flags, texto);
    // The tooltip shows only when the caption is wider than the section or taller than the header
    // minus 2 pixels.
    return medida.width() > ancho || medida.height() > height() - 2 ? texto : QString();
}

bool tCabeceraOrden::viewportEvent(QEvent *evento)
{
    if (evento->type() == QEvent::ToolTip) {
        auto *ayuda = static_cast<QHelpEvent *>(evento);
        const QString texto = Texto_Sugerencia(logicalIndexAt(ayuda->pos()));
        // Returning true after hiding the tooltip keeps Qt's own header tooltip from appearing.
        if (texto.isEmpty()) {
            QToolTip::hideText();
            evento->ignore();
        } else {
            QToolTip::showText(ayuda->globalPos(), texto, viewport());
        }
        return true;
    }
    return QHeaderView::viewportEvent(evento);
}

void tCabeceraOrden::mousePressEvent(QMouseEvent *evento)
{
    // The modifiers are saved at press time because sectionClicked carries none; alPulsarCabecera
    // reads them through teclasClic.
    m_teclas = evento->modifiers();
    QHeaderView::mousePressEvent(evento);
}

namespace {

QString marcaOrden(Qt::SortOrder orden)
{
    return orden == Qt::AscendingOrder ? QStringLiteral("▲") : QStringLiteral("▼");
}

// The sort mark of a header section: the order of its groups when the view is grouped by it,
// else its order and, in a sort by several columns, its place.
QString marcaSeccion(const QAbstractItemView *vista, int seccion)
{
    // A grouped column shows the order of its groups, not its place in the sort.
    if (auto *agrupado = qobject_cast<const tModeloAgrupado *>(vista ? vista->model() : nullptr))
        if (agrupado->estaAgrupada(seccion))
            return marcaOrden(agrupado->ordenGrupo(seccion));
    const tModeloGrid *m = Modelo_Grid(vista);
    const QVector<tOrdenColumna> orden = m ? m->orden() : QVector<tOrdenColumna>();
    for (int i = 0; i < orden.size(); ++i)
        if (orden[i].columna == seccion)
            return marcaOrden(orden[i].orden) + (orden.size() > 1 ? QString::number(i + 1) : QString());
    return QString();
}

} // namespace

void tCabeceraOrden::paintSection(QPainter *pintor, const QRect &rect, int seccion) const
{
    QHeaderView::paintSection(pintor, rect, seccion);
    const QString marca = marcaSeccion(qobject_cast<const QAbstractItemView *>(parentWidget()), seccion);
    if (marca.isEmpty())
        return;
    pintor->save();
    QFont letra = pintor->font();
    // The mark is drawn at 75% of the font size, never below 6 points.
    letra.setPointSizeF(qMax(6.0, letra.pointSizeF() * 0.75));
    pintor->setFont(letra);
    pintor->setPen(palette().color(QPalette::ButtonText));
    // The mark is right-aligned, 4 pixels in from the section's edge.
    pintor->drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, marca);
    pintor->restore();
}

tVistaTabla::tVistaTabla(QWidget *padre)
    : QTableView(padre), tVistaNavegable(this), m_pie(nullptr), m_caja(nullptr)
{
    setHorizontalHeader(new tCabeceraOrden(this));
    // The view never sorts by itself: header clicks go to alPulsarCabecera, which changes the grid
    // model's sort.
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows keep one height: a grid over a large query never measures every row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // m_altoBase is the row height without a preview band; every preview measurement is added to
    // it.
    m_altoBase = verticalHeader()->defaultSectionSize();
    setItemDelegate(new tDelegadoTabla(this));
    m_pie = new tPieVista(this);
    m_caja = new tCajaFiltro(this);
    // The event filter lets colocarPartes run whenever the filter box is shown or hidden.
    m_caja->installEventFilter(this);
    Registrar_Zona(navegador(), tZonaGrid::Navegador);
    // A point belongs to the preview when the row has a band and the point lies below the row's
    // record part.
    Registrar_Preview(this, [this](const QModelIndex &indice, const QPoint &punto) {
        return conPrevia() && indice.isValid() && altoPrevia(indice.row()) > 0
            && punto.y() >= rowViewportPosition(indice.row()) + m_altoBase;
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &tVistaTabla::alPulsarCabecera);
    // Footer cells follow the header sections, so the footer repaints when columns are resized or
    // moved, or when the view scrolls horizontally.
    for (auto senal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(horizontalHeader(), senal, m_pie, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_pie, qOverload<>(&QWidget::update));
}

void tVistaTabla::setModel(QAbstractItemModel *modelo)
{
    // Setting the same model again does nothing, so the existing connections are not duplicated.
    if (modelo == model())
        return;
    // Connections to the previous grid model and grouping model are dropped before the new model
    // is set.
    if (m_modelo)
        disconnect(m_modelo, nullptr, this, nullptr);
    if (auto *anterior = qobject_cast<tModeloAgrupado *>(model()))
        disconnect(anterior, nullptr, horizontalHeader()->viewport(), nullptr);
    QTableView::setModel(modelo);
    // m_modelo is found through the chain of models, so it can be the model itself or the source
    // of a grouping model.
    m_modelo = Modelo_Grid(this);
    // A change of grouping or of a group order changes the marks of the header.
    if (auto *agrupado = modeloAgrupado()) {
        QWidget *cabecera = horizontalHeader()->viewport();
        connect(agrupado, &QAbstractItemModel::layoutChanged, cabecera, qOverload<>(&QWidget::update));
        connect(agrupado, &QAbstractItemModel::modelReset, cabecera, qOverload<>(&QWidget::update));
    }
    if (m_modelo) {
        connect(m_modelo, &tModeloGrid::ordenCambiado, this, &tVistaTabla::alCambiarOrden);
        connect(m_modelo, &tModeloGrid::resumenesCambiados, m_pie, qOverload<>(&QWidget::update));
        connect(m_modelo, &tModeloGrid::filaActualCambiada, this, &tVistaTabla::alCambiarFilaActual);
        connect(m_modelo, &QAbstractItemModel::modelReset, this, &tVistaTabla::alReiniciar);
        connect(m_modelo, &tModeloGrid::columnasCambiadas, this, &tVistaTabla::alReiniciar);
        m_caja->Enlazar(m_modelo);
        // Columns, current row and footer are applied at once rather than waiting for the next
        // reset.
        alReiniciar();
    }
    // The bottom parts are placed even when the new model is not a grid model.
    colocarPartes();
}

void tVistaTabla::fijarPieVisible(bool valor)
{
    m_pieVisible = valor;
    colocarPartes();
}

QString tVistaTabla::Texto_Pie(int columna) const
{
    if (!m_modelo || columna < 0 || columna >= m_modelo->columnCount())
        return QString();
    const tColumnaGrid &col = m_modelo->columna(columna);
    const QVariant valor = m_modelo->Valor_Resumen(columna);
    // A column with no total, or with a null total value, shows an empty footer cell.
    if (col.resumen == tTipoResumen::Ninguno || valor.isNull())
        return QString();
    // Counts are shown as locale integers, so 1234 becomes "1,234" in an English locale.
    if (col.resumen == tTipoResumen::Cuenta)
        return QLocale().toString(valor.toLongLong());
    // A double average is shown with two decimals; every other total is formatted by the model's
    // Texto_Valor.
    if (col.resumen == tTipoResumen::Media && valor.typeId() == QMetaType::Double)
        return QLocale().toString(valor.toDouble(), 'f', 2);
    return m_modelo->Texto_Valor(columna, valor);
}

void tVistaTabla::alPulsarCabecera(int seccion)
{
    // The header of a grouped column turns the order of its groups.
    if (tModeloAgrupado *agrupado = modeloAgrupado(); agrupado && agrupado->estaAgrupada(seccion)) {
        // Each click on a grouped column's header flips the order of its groups.
        const bool ascendente = agrupado->ordenGrupo(seccion) == Qt::AscendingOrder;
        agrupado->fijarOrdenGrupo(seccion, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    // Columns that reglasColumnas made unsortable ignore clicks.
    if (!m_modelo || !m_modelo->sePuedeOrdenar(seccion))
        return;
    const auto *cabecera = qobject_cast<const tCabeceraOrden *>(horizontalHeader());
    // Without the custom header, the modifiers held at the moment of the click are used instead.
    const Qt::KeyboardModifiers teclas = cabecera ? cabecera->teclasClic() : QGuiApplication::keyboardModifiers();
    QVector<tOrdenColumna> orden = m_modelo->orden();
    if (teclas & Qt::ControlModifier) {
        // Ctrl + click takes the column out of the sort.
        orden.erase(std::remove_if(orden.begin(), orden.end(), [&](const tOrdenColumna &o) { return o.columna == seccion; }),
                    orden.end());
        m_modelo->fijarOrden(orden);
    } else if (teclas & Qt::ShiftModifier) {
        // Shift adds the column to the sort in ascending order.
        m_modelo->Agregar_Orden(seccion, Qt::AscendingOrder);
    } else {
        // Only when this column is the single sort column and ascending does a click make it
        // descending; any other plain click calls sort with ascending. For a sort of [3
        // ascending], clicking 3 gives 3 descending, and clicking 4 gives 4 ascending.
        const bool sola = orden.size() == 1 && orden[0].columna == seccion;
        m_modelo->sort(seccion, sola && orden[0].orden == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void tVistaTabla::alCambiarOrden()
{
    horizontalHeader()->viewport()->update();
}

void tVistaTabla::alCambiarFilaActual(int fila)
{
    // The m_moviendo guard stops the loop with currentChanged, which sets the model's current row;
    // a row that is already current or out of range is ignored.
    if (m_moviendo || !m_modelo || fila < 0 || fila >= m_modelo->rowCount() || fila == filaGrid(currentIndex()))
        return;
    m_moviendo = true;
    int columna = currentIndex().isValid() ? currentIndex().column() : 0;
    // The current column is kept, moving right past hidden columns; the last column is used even
    // if it is hidden.
    while (columna < m_modelo->columnCount() - 1 && isColumnHidden(columna))
        ++columna;
    irAFila(fila, columna);
    m_moviendo = false;
}

tModeloAgrupado *tVistaTabla::modeloAgrupado() const
{
    auto *agrupado = qobject_cast<tModeloAgrupado *>(model());
    // Only a grouping model that sits directly over this view's grid model counts.
    return agrupado && m_modelo && agrupado->sourceModel() == m_modelo ? agrupado : nullptr;
}

int tVistaTabla::filaGrid(const QModelIndex &indice) const
{
    // View rows that map to no record give a negative row, which currentChanged and the preview
    // code rely on.
    return m_modelo ? Indice_En_Fuente(indice, m_modelo).row() : -1;
}

QVector<int> tVistaTabla::filasEnOrden() const
{
    // When grouped, records come in the order the groups list them; otherwise the order is 0 to
    // n-1.
    if (tModeloAgrupado *agrupado = modeloAgrupado())
        return agrupado->Orden_Registros();
    QVector<int> filas(m_modelo ? m_modelo->rowCount() : 0);
    std::iota(filas.begin(), filas.end(), 0);
    return filas;
}

void tVistaTabla::irAFila(int fila, int columna)
{
    const QModelIndex indice = Indice_Desde_Fuente(m_modelo->index(fila, columna), model(), true);
    // A record that has no row in the view, for instance inside a collapsed group, leaves the
    // current index unchanged.
    if (!indice.isValid())
        return;
    setCurrentIndex(indice);
    scrollTo(indice);
}

void tVistaTabla::alReiniciar()
{
    if (!m_modelo)
        return;
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        const tColumnaGrid &col = m_modelo->columna(c);
        // Visibility and widths come from the columns; a width of 0 or less keeps the current
        // width.
        setColumnHidden(c, !col.visible);
        if (col.ancho > 0 && columnWidth(c) != col.ancho)
            setColumnWidth(c, col.ancho);
    }
    // After a reset, the view's current row is resynchronised with the model's current row.
    alCambiarFilaActual(m_modelo->filaActual());
    m_pie->update();
    // The preview column is looked up again, since its index may differ after the columns changed.
    m_columnaPrevia = m_campoPrevia.isEmpty() ? -1 : m_modelo->Columna_De_Campo(m_campoPrevia);
    pedirAjusteFilas();
}

void tVistaTabla::currentChanged(const QModelIndex &actual, const QModelIndex &anterior)
{
    QTableView::currentChanged(actual, anterior);
    // Group and footer rows are no record: the data set stays where it is.
    const int fila = filaGrid(actual);
    // Group and footer rows, moves that this view started itself, and moves within the same record
    // do not move the model.
    if (m_moviendo || fila < 0 || fila == filaGrid(anterior))
        return;
    m_moviendo = true;
    try {
        // A failed move is reported, and the guard is cleared afterwards either way.
        m_modelo->fijarFilaActual(fila);
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error moving to the record"));
    }
    m_moviendo = false;
}

// Typing on the grid finds the first row whose search column starts with the typed text,
// without regard to case; keys typed within the keyboard interval add to the text.
void tVistaTabla::keyboardSearch(const QString &tecla)
{
    const int c = m_modelo ? m_modelo->columnaBusqueda() : -1;
    // Without a search column, Qt's default keyboard search is used.
    if (c < 0 || tecla.isEmpty()) {
        QTableView::keyboardSearch(tecla);
        return;
    }
    // The typed text starts over after a pause longer than the keyboard interval; typing "g" then
    // "a" quickly searches for "ga".
    if (!m_ultimaTecla.isValid() || m_ultimaTecla.elapsed() > QApplication::keyboardInputInterval())
        m_buscado.clear();
    m_ultimaTecla.start();
    m_buscado += tecla;
    const QString buscado = m_buscado;
    // In grid mode the data set locates the text, and the view then follows the model's current
    // row.
    if (m_modelo->modoGrid() && m_modelo->dataset()) {
        try {
            if (m_modelo->dataset()->Localizar(m_modelo->columna(c).nombreCampo, buscado, true, true))
                alCambiarFilaActual(m_modelo->filaActual());
        } catch (...) {
            // A column the data set cannot search leaves the grid where it was.
        }
        // A text the data set does not find leaves the grid where it was.
        return;
    }
    // The search goes through the records as the view lists them, from the current one (or
    // from the first record of the current group row).
    const QString prefijo = Mayusculas(buscado);
    const QVector<int> orden = filasEnOrden();
    const tModeloAgrupado *agrupado = modeloAgrupado();
    // The search starts at the earliest position, in the view's order, of the current record or
    // records; with no current record it starts at 0.
    const QVector<int> actuales = agrupado ? agrupado->Filas_Fuente(currentIndex()) : QVector<int>{filaGrid(currentIndex())};
    qsizetype desde = orden.size();
    for (int f : actuales)
        if (const qsizetype p = orden.indexOf(f); p >= 0)
            desde = qMin(desde, p);
    if (desde == orden.size())
        desde = 0;
    // The search wraps around the list. With five rows starting at position 3, it tries positions
    // 3, 4, 0, 1 and 2, so a current row that matches stays current.
    for (qsizetype i = 0; i < orden.size(); ++i) {
        const int fila = orden[(desde + i) % orden.size()];
        if (Mayusculas(m_modelo->data(m_modelo->index(fila, c)).toString()).startsWith(prefijo)) {
            irAFila(fila, c);
            return;
        }
    }
}

bool tVistaTabla::eventFilter(QObject *objeto, QEvent *evento)
{
    // The filter box's height enters the bottom margin, so showing or hiding it lays the parts out
    // again.
    if (objeto == m_caja && (evento->type() == QEvent::Show || evento->type() == QEvent::Hide))
        colocarPartes();
    return QTableView::eventFilter(objeto, evento);
}

void tVistaTabla::updateGeometries()
{
    QTableView::updateGeometries();
    // The parts are placed again each time Qt recomputes the view's geometry.
    colocarPartes();
    pedirAjusteFilas();
}

void tVistaTabla::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A vertical scroll brings rows onto the screen that have not been measured yet.
    if (dy != 0)
        pedirAjusteFilas();
}

// --- view options ---

void tVistaTabla::fijarCabeceraAutoAltura(bool valor)
{
    if (auto *cabecera = qobject_cast<tCabeceraOrden *>(horizontalHeader()))
        cabecera->fijarAutoAltura(valor);
    // The header's new height changes the top margin of the viewport.
    updateGeometries();
}

void tVistaTabla::fijarPrevia(const QString &campo, int maxLineas)
{
    // A negative maxLineas turns the preview off, and 0 means no line limit: ("Notas", 3) shows up
    // to three lines, while ("Notas", -1) turns the preview off.
    m_campoPrevia = maxLineas < 0 ? QString() : campo;
    m_lineasPrevia = m_campoPrevia.isEmpty() ? -1 : maxLineas;
    m_columnaPrevia = m_modelo && !m_campoPrevia.isEmpty() ? m_modelo->Columna_De_Campo(m_campoPrevia) : -1;
    // Rows are adjusted right away, not through the deferred request.
    ajustarFilas();
    viewport()->update();
}

QString tVistaTabla::textoPrevia(int fila) const
{
    if (!conPrevia() || !model())
        return QString();
    // The view row is mapped to its record; group rows have no preview text.
    const int registro = filaGrid(model()->index(fila, 0));
    if (registro < 0)
        return QString();
    return m_modelo->data(m_modelo->index(registro, m_columnaPrevia)).toString();
}

int tVistaTabla::altoPrevia(int fila) const
{
    if (!conPrevia() || !model() || filaGrid(model()->index(fila, 0)) < 0)
        return 0;
    const QFontMetrics fm = fontMetrics();
    const QString texto = textoPrevia(fila);
    // A row with a preview always gets at least one line, even when its text is empty.
    int lineas = 1;
    if (!texto.isEmpty()) {
        // The width used for wrapping is never below 20 pixels.
        const int ancho = qMax(20, viewport()->width() - 2 * fm.averageCharWidth() - 8);
        const QRect medida = fm.boundingRect(QRect(0, 0, ancho, 1000000), Qt::TextWordWrap, texto);
        // Lines are the wrapped height divided by the line spacing, rounded up, and capped by
        // m_lineasPrevia when it is positive. For example, 7 lines with a limit of 3 give 3, and 3
        // lines at a spacing of 16 give a band of 3 × 16 + 4 = 52 pixels.
        lineas = qMax(1, int(std::ceil(double(medida.height()) / fm.lineSpacing())));
    }
    if (m_lineasPrevia > 0)
        lineas = qMin(lineas, m_lineasPrevia);
    return lineas * fm.lineSpacing() + 4;
}

void tVistaTabla::pedirAjusteFilas()
{
    // Only one request is pending at a time, and nothing is requested when the preview is off and
    // no row is left to reset.
    if (m_ajustePedido || (!conPrevia() && m_filasAjustadas.isEmpty()))
        return;
    m_ajustePedido = true;
    // A zero timer folds the many geometry and scroll calls into one pass, run once the event loop
    // is back.
    QTimer::singleShot(0, this, &tVistaTabla::ajustarFilas);
}

// Only the rows on screen are measured: a grid over a large query never reads every row.
void tVistaTabla::ajustarFilas()
{
    m_ajustePedido = false;
    QHeaderView *filas = verticalHeader();
    // With the preview off, only the rows that were adjusted are set back to the base height; rows
    // past the current count are skipped.
    if (!conPrevia()) {
        for (int f : std::as_const(m_filasAjustadas))
            if (f < filas->count())
                filas->resizeSection(f, m_altoBase);
        m_filasAjustadas.clear();
        return;
    }
    const int total = model() ? model()->rowCount(rootIndex()) : 0;
    // A second pass is needed because resizing rows changes which rows are on screen; it stops
    // early when the first pass changed nothing.
    for (int vuelta = 0; vuelta < 2 && total > 0; ++vuelta) {
        const int primera = qMax(0, rowAt(0));
        int ultima = rowAt(viewport()->height() - 1);
        if (ultima < 0)
            ultima = total - 1;
        bool cambio = false;
        for (int f = primera; f <= ultima && f < total; ++f) {
            const int alto = m_altoBase + altoPrevia(f);
            if (rowHeight(f) == alto)
                continue;
            filas->resizeSection(f, alto);
            cambio = true;
            // m_filasAjustadas keeps the rows that are not at the base height, so that turning the
            // preview off resets only those rows.
            if (alto != m_altoBase)
                m_filasAjustadas.insert(f);
            else
                m_filasAjustadas.remove(f);
        }
        if (!cambio)
            break;
    }
}

void tVistaTabla::paintEvent(QPaintEvent *evento)
{
    QTableView::paintEvent(evento);
    // The bands are painted after the cells, over the lower part of each row.
    if (conPrevia())
        pintarPrevias();
}

// The preview band under each record, across the shown columns.
void tVistaTabla::pintarPrevias()
{
    QPainter pintor(viewport());
    const QHeaderView *cabecera = horizontalHeader();
    int izquierda = -1, derecha = -1;
    // Headers are walked in visual order, so the band runs from the left edge of the first shown
    // column to the right edge of the last.
    for (int v = 0; v < cabecera->count(); ++v) {
        const int c = cabecera->logicalIndex(v);
        if (cabecera->isSectionHidden(c))
            continue;
        if (izquierda < 0)
            izquierda = columnViewportPosition(c);
        derecha = columnViewportPosition(c) + columnWidth(c);
    }
    if (izquierda < 0)
        return;
    // The band is clipped to the viewport's width.
    derecha = qMin(derecha, viewport()->width());
    const int total = model()->rowCount(rootIndex());
    const int primera = qMax(0, rowAt(0));
    const int margen = fontMetrics().averageCharWidth() * 2;
    // Painting stops at the first row below the viewport's bottom edge.
    for (int f = primera; f < total; ++f) {
        const int y = rowViewportPosition(f);
        if (y > viewport()->height())
            break;
        // The band's height leaves out the grid line when the grid is shown.
        const int alto = rowHeight(f) - m_altoBase - (showGrid() ? 1 : 0);
        // Rows without a band, and group rows, get no band.
        if (alto <= 0 || filaGrid(model()->index(f, 0)) < 0)
            continue;
        const QRect banda(izquierda, y + m_altoBase, derecha - izquierda, alto);
        const bool seleccionada = selectionModel() && selectionModel()->isRowSelected(f, rootIndex());
        // A selected row's band uses the highlight colours, so it matches the row's cells.
        pintor.fillRect(banda, palette().color(seleccionada ? QPalette::Highlight : QPalette::Base));
        pintor.setPen(palette().color(seleccionada ? QPalette::HighlightedText : QPalette::Text));
        pintor.drawText(banda.adjusted(margen, 1, -4, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, textoPrevia(f));
    }
}

QString tVistaTabla::Texto_Sugerencia(const QModelIndex &indice) const
{
    // Group and footer rows show no cell tooltip.
    if (!m_sugerencias || !indice.isValid() || filaGrid(indice) < 0)
        return QString();
    const QString texto = indice.data(Qt::DisplayRole).toString();
    if (texto.isEmpty())
        return QString();
    QRect celda = visualRect(indice);
    // With a preview, only the upper part of the row belongs to the cell.
    if (conPrevia())
        celda.setHeight(m_altoBase);
    const int margen = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QRect zona = celda.adjusted(margen, 0, -margen, 0);
    const QFontMetrics fm = fontMetrics();
    // With word wrap the lines that do not fit the cell's height are cut; without it, what
    // runs past its width.
    const QRect medida = wordWrap() ? fm.boundingRect(QRect(0, 0, zona.width(), 1000000), Qt::TextWordWrap, texto)
                                    : fm.boundingRect(QRect(0, 0, 1000000, 1000000), 0, texto);
    // The tooltip shows only when the text does not fit the cell's inner area.
    const bool cortado = medida.width() > zona.width() || medida.height() > zona.height();
    return cortado ? texto : QString();
}

bool tVistaTabla::viewportEvent(QEvent *evento)
{
    if (evento->type() == QEvent::ToolTip) {
        auto *ayuda = static_cast<QHelpEvent *>(evento);
        const QModelIndex indice = indexAt(ayuda->pos());
        const QString texto = Texto_Sugerencia(indice);
        if (texto.isEmpty()) {
            QToolTip::hideText();
            evento->ignore();
        } else {
            // Passing the cell's rectangle hides the tooltip as soon as the mouse leaves that
            // cell.
            QToolTip::showText(ayuda->globalPos(), texto, viewport(), visualRect(indice));
        }
        return true;
    }
    return QTableView::viewportEvent(evento);
}

// --- navigator commands ---

void tVistaTabla::Navegar(tMovimiento movimiento)
{
    // Each navigator move maps to one of the view's cursor actions.
    static const QHash<int, CursorAction> acciones = {
        {int(tMovimiento::Primero), MoveHome},       {int(tMovimiento::PaginaAnterior), MovePageUp},
        {int(tMovimiento::Anterior), MoveUp},        {int(tMovimiento::Siguiente), MoveDown},
        {int(tMovimiento::PaginaSiguiente), MovePageDown}, {int(tMovimiento::Ultimo), MoveEnd}};
    // Home and End with Ctrl go to the first and last row (without it, to the row's ends).
    const bool extremo = movimiento == tMovimiento::Primero || movimiento == tMovimiento::Ultimo;
    // moveCursor computes from the current index after Mover_Registro has made the first row
    // current where needed; an invalid result leaves the current row in place.
    Mover_Registro(
        *this, movimiento,
        [&] { return moveCursor(acciones.value(int(movimiento)), extremo ? Qt::ControlModifier : Qt::NoModifier); },
        [this](const QModelIndex &indice) {
            setCurrentIndex(indice);
            scrollTo(indice);
        });
}

QVariant tVistaTabla::claveActual() const
{
    const int fila = filaGrid(currentIndex());
    // Group rows and an empty view give an invalid key, and an invalid key leaves the mark
    // unchanged.
    return m_modelo && fila >= 0 ? m_modelo->Clave(fila) : QVariant();
}

bool tVistaTabla::Ir_A_Registro_Marcado()
{
    if (!m_modelo || !m_marca.isValid())
        return false;
    // In grid mode not every record is loaded, so the data set finds the key and the view then
    // follows the model's current row.
    if (m_modelo->modoGrid()) {
        tDataset *ds = m_modelo->dataset();
        if (!ds || !ds->activo() || !ds->Localizar_Clave(m_marca))
            return false;
        alCambiarFilaActual(m_modelo->filaActual());
        return true;
    }
    // Otherwise the loaded rows are searched in model order, and the first row whose key equals
    // the mark becomes current.
    for (int f = 0; f < m_modelo->rowCount(); ++f) {
        if (m_modelo->Clave(f) == m_marca) {
            irAFila(f, qMax(0, currentIndex().column()));
            return true;
        }
    }
    return false;
}

void tVistaTabla::resizeEvent(QResizeEvent *evento)
{
    QTableView::resizeEvent(evento);
    colocarPartes();
}

// The footer and the filter box sit in the bottom margin of the viewport.
void tVistaTabla::colocarPartes()
{
    // The parts are created after the header is set, so geometry updates that run before then find
    // them null and do nothing.
    if (!m_pie || !m_caja)
        return;
    const int altoPie = m_pieVisible ? m_pie->sizeHint().height() : 0;
    const int altoCaja = m_caja->isVisibleTo(this) ? m_caja->sizeHint().height() : 0;
    tNavegador *nav = navegador();
    const int altoNavegador = navegadorVisible() ? nav->sizeHint().height() : 0;
    // The table keeps its headers in the left and top margins; the footer and the filter box
    // take the bottom one.
    const int izquierda = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    const int arriba = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    // The bottom margin is the sum of the three heights: for example, a 24-pixel footer, a hidden
    // filter box and a 22-pixel navigator give 46 pixels.
    const QMargins margenes(izquierda, arriba, 0, altoPie + altoCaja + altoNavegador);
    // The margins are set only when they differ, since colocarPartes runs from updateGeometries
    // and from every resize.
    if (viewportMargins() != margenes)
        setViewportMargins(margenes);
    const QRect vp = viewport()->geometry();
    // The footer and the filter box sit right under the rows, above the horizontal scroll bar.
    const int y = vp.bottom() + 1;
    m_pie->setVisible(m_pieVisible);
    m_pie->setGeometry(vp.left(), y, vp.width(), altoPie);
    // The filter box spans the frame's inner width, below the footer.
    m_caja->setGeometry(frameWidth(), y + altoPie, width() - 2 * frameWidth(), altoCaja);
    nav->setVisible(navegadorVisible());
    // The navigator keeps its own width, at the left, below the filter box.
    nav->setGeometry(frameWidth(), y + altoPie + altoCaja, nav->sizeHint().width(), altoNavegador);
}

// ---------------------------------------------------------------------------------------------
// Cells

tDelegadoTabla::tDelegadoTabla(tVistaTabla *vista) : QStyledItemDelegate(vista), m_vista(vista) {}

void tDelegadoTabla::paint(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const
{
    // Without a preview the cell is painted normally.
    if (!m_vista->conPrevia()) {
        QStyledItemDelegate::paint(pintor, opcion, indice);
        return;
    }
    // The record's cells keep the row's upper part; the preview band takes the rest.
    QStyleOptionViewItem arriba = opcion;
    // The cell is clipped to the base row height so that its text never draws into the preview
    // band.
    arriba.rect.setHeight(qMin(opcion.rect.height(), m_vista->altoBaseFila()));
    QStyledItemDelegate::paint(pintor, arriba, indice);
}

// ---------------------------------------------------------------------------------------------
// Footer

tPieVista::tPieVista(tVistaTabla *vista) : QWidget(vista), m_vista(vista)
{
    setObjectName(QStringLiteral("PieVista"));
}

QSize tPieVista::sizeHint() const
{
    // The footer is one text line high plus 8 pixels; its width is set by colocarPartes.
    return QSize(100, fontMetrics().height() + 8);
}

void tPieVista::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), palette().color(QPalette::Button));
    pintor.setPen(palette().color(QPalette::Mid));
    pintor.drawLine(rect().topLeft(), rect().topRight());
    const QHeaderView *cabecera = m_vista->horizontalHeader();
    const tModeloGrid *m = m_vista->modeloGrid();
    if (!m)
        return;
    pintor.setPen(palette().color(QPalette::ButtonText));
    // Footer cells take their positions from the header sections, so the totals line up with their
    // columns; hidden and scrolled-out columns are skipped.
    for (int c = 0; c < m->columnCount(); ++c) {
        if (cabecera->isSectionHidden(c))
            continue;
        const QRect celda(cabecera->sectionViewportPosition(c), 0, cabecera->sectionSize(c), height());
        if (!celda.intersects(rect()))
            continue;
        const QString texto = m_vista->Texto_Pie(c);
        if (texto.isEmpty())
            continue;
        // Each column aligns its footer text by its own alineacionPie.
        const Qt::Alignment alineacion = Alineacion_Horizontal(m->columna(c).alineacionPie);
        const QRect marco = celda.adjusted(2, 2, -3, -2);
        pintor.drawRect(marco);
        // Text that does not fit the framed cell is elided at the right.
        pintor.drawText(marco.adjusted(3, 0, -3, 0), alineacion | Qt::AlignVCenter,
                        fontMetrics().elidedText(texto, Qt::ElideRight, marco.width() - 6));
    }
}

} // namespace vandolin

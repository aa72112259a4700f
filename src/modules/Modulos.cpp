/*
 * Provides the base of the module windows: title, record and filter bars over a read-only grid on
 * the module's data set, with an optional information panel below. Bar choices become one SQL
 * condition in Filtro_Barra, stored as the data module's module filter; the query is rebuilt only
 * when that text changes, and closing the window clears it. Derived windows construct the base
 * with their columns, add filter lists, a year filter and the panel, then call Completar_Funcion
 * and Restaurar_Estado. Registrar_Modulos hands the window factory and data-set lookups to the
 * shell services.
 */
#include "modules/Modulos.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "grids/ColumnaImagen.h"
#include "grids/ImprimirGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaVertical.h"
#include "media/Rtf.h"
#include "media/VistaHojaCalc.h"
#include "modules/BdPpal.h"
#include "modules/PiezasListas.h"
#include "modules/Fotos.h"
#include "modules/Mascotas.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/FormComun.h"
#include "shell/FormComunCore.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace vandolin {

// Returns the name condition wrapped in parentheses, or an empty string when Filtro_Nombre_Sql
// gives none, because Unir_Filtro_Modulo drops empty parts.
QString Filtro_Modulo_Nombre(const QString &campo, const QString &texto)
{
    QString condicion = Filtro_Nombre_Sql(campo, texto);
    // The escape clause is needed only when the text holds a character it escapes.
    const bool escapado = texto.contains(QLatin1Char('!')) || texto.contains(QLatin1Char('%'))
        || texto.contains(QLatin1Char('_'));
    const QString escape = QStringLiteral(" escape '!'");
    // With "Rex" the trailing clause is chopped; with "50%" it stays. Only a clause at the very
    // end is removed.
    if (!escapado && condicion.endsWith(escape))
        condicion.chop(escape.size());
    return Unir_Filtro_Modulo({condicion});
}

// Joins the non-empty parts, each in parentheses, with "and". For example, {"a = 1", "", "b = 2"}
// gives "(a = 1) and (b = 2)", and all-empty input gives an empty string.
QString Unir_Filtro_Modulo(const QStringList &partes)
{
    QStringList activas;
    for (const QString &p : partes)
        if (!p.isEmpty())
            activas << QLatin1Char('(') + p + QLatin1Char(')');
    return activas.join(QStringLiteral(" and "));
}

// Item i stands for year PrimerAnioFiltro + i, which the preselection, Restaurar_Estado and
// guardarEstado rely on. The trailing space on each item is dropped by trimmed() in Filtro_Barra.
QStringList Elementos_Filtro_Anio()
{
    QStringList r;
    for (int anio = PrimerAnioFiltro; anio <= UltimoAnioFiltro; ++anio)
        r << QString::number(anio) + QLatin1Char(' ');
    return r;
}

QString Texto_Kbytes(qint64 bytes)
{
    // Zero or negative sizes give an empty text; 1536 bytes give "1.5 Kbytes".
    return bytes > 0 ? QString::asprintf("%.1f Kbytes", double(bytes) / 1024.0) : QString();
}

// Reads Id and sNombre of a table, optionally restricted by a where condition, as (name, key)
// pairs. Without the data module or its connection the list is empty; a failing query is reported
// and gives no rows.
tElementosLista Elementos_Tabla(const QString &tabla, const QString &condicion)
{
    tElementosLista r;
    TFormModuloDatos *datos = FormModuloDatos();
    if (!datos || !datos->DbBds())
        return r;
    try {
        QString sql = QStringLiteral("select Id, sNombre from ") + tabla;
        if (!condicion.isEmpty())
            sql += QStringLiteral(" where ") + condicion;
        const tResultadoBd res = datos->DbBds()->ejecutar(sql);
        for (const auto &fila : res.filas)
            r.append({fila.value(1).toString(), fila.value(0).toLongLong()});
    } catch (...) {
        Informar_Error_Actual();
    }
    // Names are compared upper-cased so the order ignores case; the sort also runs after an error.
    std::sort(r.begin(), r.end(), [](const auto &a, const auto &b) { return Mayusculas(a.first) < Mayusculas(b.first); });
    return r;
}

// ---------------------------------------------------------------------------------------------

tComboFiltro::tComboFiltro(QWidget *padre) : QComboBox(padre)
{
    // Widens to its longest item, never below 90 pixels.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(90);
}

// With nothing chosen, the open popup highlights the preselected row and scrolls to it without
// changing the current index; a preselection outside the item range is ignored.
void tComboFiltro::showPopup()
{
    QComboBox::showPopup();
    if (currentIndex() < 0 && m_preseleccion >= 0 && m_preseleccion < count()) {
        view()->setCurrentIndex(model()->index(m_preseleccion, 0));
        view()->scrollTo(view()->currentIndex());
    }
}

void tComboFiltro::keyPressEvent(QKeyEvent *evento)
{
    // Backspace or a period asks for the filter to be cleared through borrada and is not passed to
    // the combo; other keys work as usual.
    if (evento->key() == Qt::Key_Backspace || evento->text() == QLatin1String(".")) {
        emit borrada();
        return;
    }
    QComboBox::keyPressEvent(evento);
}

// ---------------------------------------------------------------------------------------------

struct tFormModulo::tFiltroLista
{
    // Column the list filters on, compared with the chosen item's key.
    QString campo;
    // Parented to the filter bar, which owns it; the struct only points at it.
    tComboFiltro *lista = nullptr;
    QToolButton *quitar = nullptr;
};

// Every field name becomes a visible column, and this form finishes the set-up itself with
// Completar_Funcion.
tFormModulo::tFormModulo(QWidget *propietario, int funcion, const QStringList &campos)
    : tFormMdi(propietario, false, funcion - 1, funcion)
{
    QVector<tColumnaLista> columnas;
    for (const QString &c : campos)
        columnas.append({c, true});
    construir(columnas);
    Completar_Funcion();
}

tFormModulo::tFormModulo(QWidget *propietario, int funcion, const QVector<tColumnaLista> &columnas)
    : tFormMdi(propietario, false, funcion - 1, funcion)
{
    construir(columnas);
    // Derived windows add their filter lists and panel, then call Completar_Funcion().
}

// Clears the module filter on destruction too; after closeEvent it does nothing, because the flag
// is already set.
tFormModulo::~tFormModulo() { olvidarFiltro(); }

// Stacks the three bars above the grid, binds the grid model to the data set, and wires the
// delayed name filter and the action states.
void tFormModulo::construir(const QVector<tColumnaLista> &columnasGrid)
{
    // Zero margins and spacing; Agregar_Panel_Info later finds this layout through layout() and
    // replaces the grid with a splitter.
    auto *disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->setSpacing(0);
    // The window's toolbar submenu, also the popup menu of its toolbars.
    m_menuVerBarras = new QMenu(QStringLiteral("Ver barras"), this);
    m_menuVerBarras->setObjectName(QStringLiteral("OpcVerBarras"));
    // The window's report printer component: the shared print commands print only from windows
    // that have one.
    (new QObject(this))->setObjectName(QStringLiteral("dxPrinter"));
    // Bars are made in the order title, edit, filter. The edit bar needs m_menuVerBarras, and the
    // filter bar creates m_filtro before the timer connections below use it.
    for (QWidget *barra : {crearBarraTitulo(), crearBarraEdicion(), crearBarraFiltros()}) {
        disposicion->addWidget(barra);
        TFormComun::Asignar_Menu(barra, m_menuVerBarras);
    }

    m_modelo = new tModeloGrid(this);
    // Columns are resolved against the data set once; their order fixes the grid column indexes
    // used below.
    const QVector<tColumnaGrid> cols = columnas(columnasGrid);
    m_modelo->fijarColumnas(cols);
    m_modelo->fijarDataset(Dataset());
    m_grid = new tVistaTabla(this);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_grid->setModel(m_modelo);
    // Activating a row runs the Editar command instead of editing a cell.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Hidden columns stay in the model, so their values remain readable by field name.
    for (int c = 0; c < cols.size(); ++c) {
        m_grid->setColumnHidden(c, !cols[c].visible);
        if (cols[c].nombreCampo == QLatin1String("Imagen"))
            Columna_Imagen(m_grid, c); // the thumbnail column
    }
    disposicion->addWidget(m_grid, 1);
    connect(m_grid, &QAbstractItemView::activated, this, [this] { Comando_Registro(ComandoRegistro::Editar); });

    // Each change of the name text restarts this single-shot timer, so the filter applies only
    // after RetardoFiltroNombre without typing.
    m_timerFiltro = new QTimer(this);
    m_timerFiltro->setObjectName(QStringLiteral("TimerFiltro"));
    m_timerFiltro->setSingleShot(true);
    m_timerFiltro->setInterval(RetardoFiltroNombre);
    connect(m_timerFiltro, &QTimer::timeout, this, &tFormModulo::Aplicar_Filtro_Nombre);
    connect(m_filtro, &QLineEdit::textChanged, m_timerFiltro, qOverload<>(&QTimer::start));
    // The action states follow the typing at once, before the delayed filter runs, because
    // refrescarAcciones reads the box text.
    connect(m_filtro, &QLineEdit::textChanged, this, &tFormModulo::refrescarAcciones);
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &tFormModulo::refrescarAcciones);
    connect(m_modelo, &QAbstractItemModel::rowsInserted, this, &tFormModulo::refrescarAcciones);
    connect(m_modelo, &QAbstractItemModel::rowsRemoved, this, &tFormModulo::refrescarAcciones);
    // No filter list exists yet; each Agregar_Filtro_* call refreshes the states again.
    refrescarAcciones();
}

QWidget *tFormModulo::crearBarraTitulo()
{
    return Crear_Barra_Titulo(this, true);
}

// The record actions, designed with their Spanish captions (the language table translates them).
QWidget *tFormModulo::crearBarraEdicion()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("dxBarEdicion"));
    m_barraEdicion = barra;
    // In the comando column, a ComandoRegistro value goes to Comando_Registro. Negative values are
    // handled here: -1 view, -2 clear the bar's filters, -3 the shared image viewer, -4 next
    // information page.
    const struct { const char *nombre, *texto, *atajo; int comando; } acciones[] = {
        {"AccVer", "Ver", "Ctrl+J", -1},
        {"AccCrear", "Nuevo", "Ins", int(ComandoRegistro::Anadir)},
        {"AccCopiar", "Copiar", nullptr, int(ComandoRegistro::Copiar)},
        {"AccEditar", "Modificar", nullptr, int(ComandoRegistro::Editar)},
        {"AccEliminar", "Eliminar", "Del", int(ComandoRegistro::Eliminar)},
        {"AccInformes", "Informes", "Ctrl+P", int(ComandoRegistro::Informe)},
        {"AccSupFiltrosCategorias", "Suprimir filtros globales", nullptr, -2},
        {"AccVerFotos", "Ver fotos", nullptr, -3},
        {"AccVentanaInfo", "Ventana de In&formación", nullptr, -4}};
    for (const auto &a : acciones) {
        auto *accion = new QAction(QString::fromUtf8(a.texto), this);
        accion->setObjectName(QString::fromLatin1(a.nombre));
        if (a.atajo) {
            accion->setShortcut(QKeySequence(QString::fromLatin1(a.atajo)));
            // Shortcuts act only while focus is inside this window, so several open module windows
            // each keep their own Ins, Del and Ctrl+P.
            accion->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        // Added to the window so the shortcut works off the toolbar. Every item above -4 also goes
        // on the bar; the -4 item reaches it only through the split button made in crearMenuInfo.
        addAction(accion);
        if (a.comando > -4)
            barra->addAction(accion);
        const int comando = a.comando;
        connect(accion, &QAction::triggered, this, [this, comando] {
            switch (comando) {
            case -1:
                // Viewing needs an available record; mode 0 opens the dialog for viewing.
                if (Hay_Registros_Disponibles(Num_Registros_Disponibles())) {
                    Abrir_Dialogo(0, false);
                    Refrescar_Info();
                }
                break;
            case -2: Suprimir_Filtros(); break;
            case -3:
                // Triggers the shared window's AccVerImagen action, only when both exist.
                if (TFormComun *comun = FormComun())
                    if (QAction *ver = comun->Accion(QStringLiteral("AccVerImagen")))
                        ver->trigger();
                break;
            case -4: Siguiente_Pagina_Info(); break;
            default: Comando_Registro(ComandoRegistro(comando)); break;
            }
        });
    }
    auto *verBarras = new QToolButton(barra);
    verBarras->setObjectName(QStringLiteral("BtnVerBarras"));
    verBarras->setText(QStringLiteral("Barras"));
    verBarras->setMenu(m_menuVerBarras);
    // A plain click opens the toolbar submenu.
    verBarras->setPopupMode(QToolButton::InstantPopup);
    barra->addWidget(verBarras);
    return barra;
}

QToolButton *tFormModulo::crearBotonQuitar(const QString &nombre, const QString &ayuda)
{
    // Parented to the filter bar; the caller places it.
    auto *quitar = new QToolButton(m_barraFiltros);
    quitar->setObjectName(nombre);
    quitar->setText(QStringLiteral("X"));
    quitar->setToolTip(ayuda);
    return quitar;
}

QWidget *tFormModulo::crearBarraFiltros()
{
    m_barraFiltros = new QToolBar(this);
    m_barraFiltros->setObjectName(QStringLiteral("dxBarFiltros"));
    auto *etiqueta = new QLabel(m_barraFiltros);
    etiqueta->setObjectName(QStringLiteral("LblFiltroCampo"));
    m_filtro = new QLineEdit(m_barraFiltros);
    m_filtro->setObjectName(QStringLiteral("edFiltroCampo"));
    m_filtro->setMaximumWidth(200);
    // The same 50-character limit is kept by guardarEstado and Restaurar_Estado.
    m_filtro->setMaxLength(50);
    m_filtro->setToolTip(QStringLiteral("Filtrar registros por campo"));
    m_quitarNombre = crearBotonQuitar(QStringLiteral("BtnSupFiltroCampo"), QStringLiteral("Suprimir el filtro de campo"));
    connect(m_quitarNombre, &QToolButton::clicked, this, [this] {
        // If Cancelar_Filtros_Globales declines, nothing changes.
        if (!Cancelar_Filtros_Globales(false, false))
            return;
        // The box is cleared silently and the pending timer stopped, so the filter is applied once
        // here and not again after the delay.
        const QSignalBlocker bloqueo(m_filtro);
        m_filtro->clear();
        m_timerFiltro->stop();
        Aplicar_Filtros();
    });
    // m_inicioNombre marks the name label, so year and list filters are inserted before the name
    // box.
    m_inicioNombre = m_barraFiltros->addWidget(etiqueta);
    m_barraFiltros->addWidget(m_filtro);
    m_barraFiltros->addWidget(m_quitarNombre);
    return m_barraFiltros;
}

QVector<tColumnaGrid> tFormModulo::columnas(const QVector<tColumnaLista> &campos) const
{
    return Columnas_Grid(campos, Dataset());
}

// ---------------------------------------------------------------------------------------------
// Filter bar

tComboFiltro *tFormModulo::Agregar_Filtro_Lista(const QString &nombre, const QString &ayuda, const QString &nombreBoton,
                                                const QString &ayudaBoton, const QString &campo,
                                                const std::function<tElementosLista()> &elementos)
{
    // Each list has its key column; its items carry the record key as item data.
    auto f = std::make_unique<tFiltroLista>();
    f->campo = campo;
    f->lista = new tComboFiltro(m_barraFiltros);
    f->lista->setObjectName(nombre);
    f->lista->setToolTip(ayuda);
    f->lista->setMinimumWidth(150);
    // The item source runs once, now; an empty function gives an empty list.
    if (elementos)
        for (const auto &e : elementos())
            f->lista->addItem(e.first, e.second);
    // No item is chosen at first, so the list adds nothing to the filter.
    f->lista->setCurrentIndex(-1);
    f->quitar = crearBotonQuitar(nombreBoton, ayudaBoton);
    QComboBox *lista = f->lista;
    // Picking an item applies the filter; Backspace, a period or the X button clear it through
    // quitarFiltro.
    connect(f->lista, &QComboBox::activated, this, &tFormModulo::Aplicar_Filtros);
    connect(f->lista, &tComboFiltro::borrada, this, [this, lista] { quitarFiltro(lista); });
    connect(f->quitar, &QToolButton::clicked, this, [this, lista] { quitarFiltro(lista); });
    // The lists come first, before the year filter when there is one.
    QAction *antes = m_inicioAnio ? m_inicioAnio : m_inicioNombre;
    m_barraFiltros->insertWidget(antes, f->lista);
    m_barraFiltros->insertWidget(antes, f->quitar);
    m_listas.push_back(std::move(f));
    refrescarAcciones();
    return m_listas.back()->lista;
}

tComboFiltro *tFormModulo::Agregar_Filtro_Anio(const QString &campo)
{
    // Item i stands for year PrimerAnioFiltro + i.
    m_campoAnio = campo;
    m_anio = new tComboFiltro(m_barraFiltros);
    m_anio->setObjectName(QStringLiteral("cbFiltroAnio"));
    m_anio->setToolTip(QStringLiteral("Filtrar registros por año"));
    m_anio->addItems(Elementos_Filtro_Anio());
    m_anio->setCurrentIndex(-1);
    // The popup opens on the current year: if the first year were 2000, in 2025 row 25 would be
    // highlighted. A year beyond the range is ignored by showPopup.
    m_anio->Fijar_Preseleccion(QDate::currentDate().year() - PrimerAnioFiltro);
    m_quitarAnio = crearBotonQuitar(QStringLiteral("BtnSupFiltroAnio"), QStringLiteral("Suprimir el filtro de año"));
    connect(m_anio, &QComboBox::activated, this, &tFormModulo::Aplicar_Filtros);
    connect(m_anio, &tComboFiltro::borrada, this, [this] { quitarFiltro(m_anio); });
    connect(m_quitarAnio, &QToolButton::clicked, this, [this] { quitarFiltro(m_anio); });
    // The year pair goes just before the name label, and m_inicioAnio records where later lists
    // must go.
    m_inicioAnio = m_barraFiltros->insertWidget(m_inicioNombre, m_anio);
    m_barraFiltros->insertWidget(m_inicioNombre, m_quitarAnio);
    refrescarAcciones();
    return m_anio;
}

void tFormModulo::quitarFiltro(QComboBox *lista)
{
    // Does nothing when the list has no choice, or when Cancelar_Filtros_Globales declines.
    if (lista->currentIndex() < 0)
        return;
    if (!Cancelar_Filtros_Globales(false, false))
        return;
    lista->setCurrentIndex(-1);
    Aplicar_Filtros();
}

// Finds the list by object name; an empty or unknown list gives 0, the same value guardarEstado
// stores for no choice.
qint64 tFormModulo::Clave_Filtro(const QString &lista) const
{
    for (const auto &f : m_listas)
        if (f->lista->objectName() == lista)
            return f->lista->currentIndex() >= 0 ? f->lista->currentData().toLongLong() : 0;
    return 0;
}

// Builds the bar's SQL condition. Each chosen list adds "campo = key", the year adds the dialect's
// year extraction (or a standard Extract without a connection), and the name text adds its
// condition. For example, owner 7 and year 2020 give "(pPropietario = 7) and (Extract(Year from
// FechaNacimiento) = 2020)" with the fallback.
QString tFormModulo::Filtro_Barra() const
{
    QStringList partes;
    for (const auto &f : m_listas)
        if (f->lista->currentIndex() >= 0)
            partes << f->campo + QStringLiteral(" = ") + QString::number(f->lista->currentData().toLongLong());
    if (m_anio && m_anio->currentIndex() >= 0) {
        const int anio = m_anio->currentText().trimmed().toInt();
        TFormModuloDatos *datos = FormModuloDatos();
        const QString extraer = datos && datos->DbBds() ? datos->DbBds()->dialecto().Extraer_Anio(m_campoAnio)
                                                        : QStringLiteral("Extract(Year from %1)").arg(m_campoAnio);
        partes << QStringLiteral("%1 = %2").arg(extraer).arg(anio);
    }
    const QString nombre = Filtro_Modulo_Nombre(TFormModuloDatos::Campo_Nombre(Funcion()), m_filtro->text());
    if (!nombre.isEmpty())
        partes << nombre.mid(1, nombre.size() - 2);
    return Unir_Filtro_Modulo(partes);
}

void tFormModulo::Aplicar_Filtro_Nombre()
{
    Aplicar_Filtros();
    // Focus goes back to the name box after the delayed filter, so typing can go on.
    m_filtro->setFocus();
}

// The bar's filter becomes the module filter; the query is rebuilt only when it changes.
void tFormModulo::Aplicar_Filtros()
{
    // A pending name filter is taken in by this call, because Filtro_Barra reads the current text.
    m_timerFiltro->stop();
    refrescarAcciones();
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *ds = Dataset();
    if (!datos || !ds)
        return;
    QString *filtro = datos->Filtro_Modulo(*ds);
    const QString nuevo = Filtro_Barra();
    // An unchanged filter, or a data set without a module filter, leaves the query as it is, so
    // choosing the same item again does not re-query.
    if (!filtro || *filtro == nuevo)
        return;
    *filtro = nuevo;
    // The window again holds a filter that olvidarFiltro must clear.
    m_filtroOlvidado = false;
    try {
        datos->Callback_Construir_Query(*ds, m_modelo);
        // After the rebuild, the data set's after-scroll handler is run by hand for the record it
        // now stands on.
        if (ds->activo() && ds->despuesDeDesplazar)
            ds->despuesDeDesplazar(*ds);
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error filtering the records"));
    }
    // Counts and the panel are refreshed even after a failed rebuild.
    Actualizar_NumRegistros(Info_Grid_Funcion());
    Refrescar_Info();
}

void tFormModulo::Suprimir_Filtros()
{
    // With an empty bar, or when Cancelar_Filtros_Globales declines, nothing changes.
    if (Filtro_Barra().isEmpty() || !Cancelar_Filtros_Globales(false, true))
        return;
    for (const auto &f : m_listas)
        f->lista->setCurrentIndex(-1);
    if (m_anio)
        m_anio->setCurrentIndex(-1);
    {
        // Cleared silently so the timer does not start; Aplicar_Filtros then applies everything in
        // one query.
        const QSignalBlocker bloqueo(m_filtro);
        m_filtro->clear();
    }
    Aplicar_Filtros();
}

// Enables each clear button only while its filter is set, the clear-all action while the bar has
// any filter, and photos while the grid has rows. Filtro_Barra builds the whole SQL text on every
// call.
void tFormModulo::refrescarAcciones()
{
    if (auto *todos = findChild<QAction *>(QStringLiteral("AccSupFiltrosCategorias")))
        todos->setEnabled(!Filtro_Barra().isEmpty());
    if (auto *fotos = findChild<QAction *>(QStringLiteral("AccVerFotos")))
        fotos->setEnabled(m_modelo && m_modelo->rowCount() > 0);
    for (const auto &f : m_listas)
        f->quitar->setEnabled(f->lista->currentIndex() >= 0);
    // m_anio exists whenever m_quitarAnio does, because both are made together.
    if (m_quitarAnio)
        m_quitarAnio->setEnabled(m_anio->currentIndex() >= 0);
    m_quitarNombre->setEnabled(!m_filtro->text().isEmpty());
}

// A closed window leaves no filter behind: the query is rebuilt without it and closed, so that
// the next window of the module starts from its own (empty or restored) filter bar.
void tFormModulo::olvidarFiltro()
{
    // Runs once per installed filter: Aplicar_Filtros clears the flag whenever it sets a new one.
    if (m_filtroOlvidado)
        return;
    m_filtroOlvidado = true;
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *ds = Dataset();
    if (!datos || !ds)
        return;
    QString *filtro = datos->Filtro_Modulo(*ds);
    if (!filtro)
        return;
    try {
        // The filter is cleared before the close, so the rebuilt query, on the view Vista_Query
        // gives without a window, carries no bar condition.
        filtro->clear();
        ds->Cerrar();
        datos->Construir_Query(*ds, Vista_Query(nullptr, Funcion()));
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("tFormModulo"));
    }
}

// ---------------------------------------------------------------------------------------------
// Record commands

void tFormModulo::Abrir_Dialogo(int, bool) {}

// Maps record commands to dialog modes: Anadir 2, Copiar 2 with copy, Editar 1, Eliminar 3. Copy,
// edit and delete need an available record. Informe prints the grid and returns at once, skipping
// the refresh below.
void tFormModulo::Comando_Registro(ComandoRegistro comando)
{
    switch (comando) {
    case ComandoRegistro::Informe:
        Imprimir_cxGrid(m_grid, Nombre_Modulo(Funcion()), false);
        return;
    case ComandoRegistro::Anadir: Abrir_Dialogo(2, false); break;
    case ComandoRegistro::Copiar:
        if (!Hay_Registros_Disponibles(Num_Registros_Disponibles()))
            return;
        Abrir_Dialogo(2, true);
        break;
    case ComandoRegistro::Editar:
    case ComandoRegistro::Eliminar:
        if (!Hay_Registros_Disponibles(Num_Registros_Disponibles()))
            return;
        Abrir_Dialogo(comando == ComandoRegistro::Editar ? 1 : 3, false);
        break;
    }
    // After any dialog, the panel and actions follow the possibly changed record, and focus
    // returns to the grid.
    Refrescar_Info();
    refrescarAcciones();
    m_grid->setFocus();
}

// Gets the key of the grid's current row. It is read from an Id column when the model has one;
// otherwise the data set is moved to that row, where rows count from 0 and records from 1 (row 4
// is record 5). No row or no data set gives -1.
qint64 tFormModulo::Clave_Actual_Grid() const
{
    const int fila = m_modelo->filaActual();
    if (fila < 0 || !Dataset())
        return -1;
    const int columna = m_modelo->Columna_De_Campo(QStringLiteral("Id"));
    if (columna >= 0)
        return m_modelo->Valor(fila, columna).toLongLong();
    tDataset *ds = Dataset();
    if (ds->activo() && ds->Num_Registro() != fila + 1)
        ds->Ir_A_Registro(fila + 1);
    return Clave_Actual(*ds);
}

// Moves the grid to the record with that key; a closed data set or a missing key gives false and
// leaves the grid row unchanged.
bool tFormModulo::Ir_A_Clave(qint64 clave)
{
    tDataset *ds = Dataset();
    if (!ds || !ds->activo() || !ds->Localizar_Clave(clave))
        return false;
    m_modelo->fijarFilaActual(ds->Num_Registro() - 1);
    return true;
}

// Reads a field on the grid's current row, moving the data set there first. No row, a closed,
// empty or missing data set, or an unknown field give an invalid QVariant, which reads as empty
// text, 0 or empty bytes.
QVariant tFormModulo::valorActual(const QString &campo) const
{
    const int fila = m_modelo->filaActual();
    tDataset *ds = Dataset();
    if (fila < 0 || !ds || !ds->activo() || ds->vacio())
        return {};
    if (ds->Num_Registro() != fila + 1)
        ds->Ir_A_Registro(fila + 1);
    tCampo *c = ds->Buscar_Campo(campo);
    return c ? c->valor() : QVariant();
}

// ---------------------------------------------------------------------------------------------
// Information panel

void tFormModulo::Agregar_Panel_Info(const QVector<QPair<QString, QStringList>> &grupos,
                                     const QVector<tCampoInfo> &etiquetados, trEstadoModulo *estado)
{
    // The grid moves into a vertical splitter above seven tab pages: vertical grid, labelled
    // fields, notes, document, spreadsheet, image and an empty page. estado may be null; it is
    // where the filters and panel layout are kept.
    m_estado = estado;
    auto *disposicion = qobject_cast<QVBoxLayout *>(layout());
    m_divisor = new QSplitter(Qt::Vertical, this);
    m_divisor->setObjectName(QStringLiteral("Splitter"));
    m_divisor->setChildrenCollapsible(false);
    // The grid leaves the layout and the splitter takes its place with the same stretch.
    disposicion->removeWidget(m_grid);
    m_divisor->addWidget(m_grid);
    m_paginas = new QTabWidget(m_divisor);
    m_paginas->setObjectName(QStringLiteral("pcInfo"));
    m_divisor->addWidget(m_paginas);
    // Extra height goes to the grid; Restaurar_Estado sets the panel's height.
    m_divisor->setStretchFactor(0, 1);
    disposicion->addWidget(m_divisor, 1);

    m_vertical = new tVistaVertical(m_paginas);
    m_vertical->setObjectName(QStringLiteral("cxVerticalGrid"));
    m_vertical->fijarModeloRegistros(m_modelo);
    for (const auto &g : grupos) {
        const int categoria = m_vertical->Agregar_Categoria(g.first);
        for (const QString &campo : g.second) {
            // Row captions come from the data set field's label, or the field name when there is
            // no such field.
            tCampo *c = Dataset() ? Dataset()->Buscar_Campo(campo) : nullptr;
            m_vertical->Agregar_Fila(c ? c->etiqueta() : campo, campo, categoria,
                                     campo == QLatin1String("Imagen") ? tEditorFila::Imagen : tEditorFila::Texto,
                                     QStringLiteral("Fila") + campo);
        }
    }
    m_vertical->fijarAnchoTitulos(150);
    m_vertical->Expandir_Todo();
    m_vertical->Seguir_Seleccion(m_grid->selectionModel());

    m_etiquetada = new QWidget(m_paginas);
    m_etiquetada->setObjectName(QStringLiteral("tsInformacion"));
    auto *fila = new QHBoxLayout(m_etiquetada);
    auto *campos = new QFormLayout;
    for (const tCampoInfo &e : etiquetados) {
        auto *valor = new QLabel(m_etiquetada);
        valor->setObjectName(QStringLiteral("Lbl") + e.campo + QStringLiteral("Info"));
        valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *titulo = new QLabel(e.titulo, m_etiquetada);
        titulo->setObjectName(QStringLiteral("LblTitulo") + e.campo);
        campos->addRow(titulo, valor);
        // Each value label is paired with its field so Refrescar_Info can fill it.
        m_etiquetas.append({e.campo, valor});
    }
    fila->addLayout(campos, 1);
    auto *columnaImagen = new QVBoxLayout;
    m_imagenFicha = new QLabel(m_etiquetada);
    m_imagenFicha->setObjectName(QStringLiteral("ImagenInfo"));
    // Refrescar_Info scales the thumbnail into this 160×160 box, keeping its proportions.
    m_imagenFicha->setFixedSize(160, 160);
    m_imagenFicha->setAlignment(Qt::AlignCenter);
    m_tamanoFicha = new QLabel(m_etiquetada);
    m_tamanoFicha->setObjectName(QStringLiteral("LblTamanoImagenInfo"));
    columnaImagen->addWidget(m_imagenFicha);
    columnaImagen->addWidget(m_tamanoFicha);
    columnaImagen->addStretch(1);
    fila->addLayout(columnaImagen);

    // The content pages: each control inside its page, so that the page carries the marker.
    const auto pagina = [this](const char *nombre, QWidget *control) {
        auto *p = new QWidget(m_paginas);
        p->setObjectName(QString::fromLatin1(nombre));
        auto *d = new QVBoxLayout(p);
        d->setContentsMargins(0, 0, 0, 0);
        control->setParent(p);
        d->addWidget(control);
        return p;
    };
    m_notas = new QPlainTextEdit;
    m_notas->setObjectName(QStringLiteral("mNotas"));
    m_notas->setReadOnly(true);
    m_documento = new QTextEdit;
    m_documento->setObjectName(QStringLiteral("mDocRtf"));
    m_documento->setReadOnly(true);
    m_libro = new tVistaHojaCalc;
    m_libro->setObjectName(QStringLiteral("cxSSBook"));
    HojaCalc_SoloLectura(m_libro, true);
    auto *desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("ScrollImagen"));
    m_imagen = new QLabel(desplazable);
    m_imagen->setObjectName(QStringLiteral("Imagen"));
    desplazable->setWidget(m_imagen);
    desplazable->setWidgetResizable(true);
    m_imagen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The empty last page shows no content; prepararPanel leaves its caption empty, and
    // Siguiente_Pagina_Info cycles through it.
    auto *vacia = new QWidget(m_paginas);
    vacia->setObjectName(QStringLiteral("tsVacio"));
    m_paginas->addTab(m_vertical, QStringLiteral("Datos"));
    m_paginas->addTab(m_etiquetada, QStringLiteral("Información"));
    m_paginas->addTab(pagina("tsNotas", m_notas), QStringLiteral("Notas"));
    m_paginas->addTab(pagina("tsDocRtf", m_documento), QStringLiteral("Documento"));
    m_paginas->addTab(pagina("tsHojaCalc", m_libro), QStringLiteral("Hoja de cálculo"));
    m_paginas->addTab(pagina("tsImagen", desplazable), QStringLiteral("Imagen"));
    m_paginas->addTab(vacia, QString());
    // Needs the pages in place: one menu item per page.
    crearMenuInfo();

    // Each Refrescar_Info restarts this timer, so the book is read only after RetardoHojaCalcInfo
    // without another refresh.
    m_timerHojaCalc = new QTimer(this);
    m_timerHojaCalc->setObjectName(QStringLiteral("TimerHojaCalc"));
    m_timerHojaCalc->setSingleShot(true);
    m_timerHojaCalc->setInterval(RetardoHojaCalcInfo);
    connect(m_timerHojaCalc, &QTimer::timeout, this, &tFormModulo::cargarHojaCalc);
    // Data read again (a refresh, a post, another user's change): the panel follows once.
    m_timerInfo = new QTimer(this);
    m_timerInfo->setSingleShot(true);
    // With a zero interval, several resets in one event-loop pass give a single refresh.
    m_timerInfo->setInterval(0);
    connect(m_timerInfo, &QTimer::timeout, this, &tFormModulo::Refrescar_Info);
    connect(m_modelo, &QAbstractItemModel::modelReset, m_timerInfo, qOverload<>(&QTimer::start));
    // A change of current row refreshes at once, not through the timer.
    connect(m_modelo, &tModeloGrid::filaActualCambiada, this, &tFormModulo::Refrescar_Info);
    if (TFormComun *comun = FormComun())
        connect(comun, &TFormComun::hojaCalcCambiada, this, [this](int funcion, qint64) {
            // Only spreadsheet changes for this module's blob function refresh the panel; the key
            // is ignored.
            if (funcion == Funcion_Blob(Funcion()))
                Refrescar_Info();
        });
}

// The information menu: one radio item per page, in the order of the pages; choosing one shows
// its page.  The tab captions are taken from it when the window is shown.
void tFormModulo::crearMenuInfo()
{
    // The item order must match the page order, because item i shows page i and gives tab i its
    // caption.
    static const struct { const char *nombre, *texto; } items[] = {
        {"OpcInfoDatos", "&Datos"},       {"OpcInfoInformacion", "&Información"},
        {"OpcInfoNotas", "&Notas"},       {"OpcInfoDocRtf", "D&ocumento"},
        {"OpcInfoHojaCalc", "&Hoja de cálculo"}, {"OpcInfoImagen", "&Imagen"},
        {"OpcInfoNinguna", "Ni&nguna"}};
    m_menuInfo = new QMenu(this);
    m_menuInfo->setObjectName(QStringLiteral("MenuInfo"));
    auto *grupo = new QActionGroup(m_menuInfo);
    grupo->setExclusive(true);
    for (int i = 0; i < m_paginas->count() && i < int(std::size(items)); ++i) {
        QAction *a = m_menuInfo->addAction(QString::fromUtf8(items[i].texto));
        a->setObjectName(QString::fromLatin1(items[i].nombre));
        a->setCheckable(true);
        a->setProperty(PROP_TAG, i);
        grupo->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { m_paginas->setCurrentIndex(i); });
    }
    m_menuVentanaInfo = new QMenu(QStringLiteral("Ventana de información"), this);
    m_menuVentanaInfo->setObjectName(QStringLiteral("OpcMenuVentanaInfo"));
    // The -4 action, kept off the toolbar by crearBarraEdicion, reaches it here as the default
    // action of a split button.
    auto *boton = new QToolButton(m_barraEdicion);
    boton->setObjectName(QStringLiteral("BtnVentanaInfo"));
    boton->setDefaultAction(findChild<QAction *>(QStringLiteral("AccVentanaInfo")));
    boton->setMenu(m_menuVentanaInfo);
    boton->setPopupMode(QToolButton::MenuButtonPopup);
    m_barraEdicion->addWidget(boton);
    // The radio check follows the shown page and is set once now for the first page.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { TFormComun::Marcar_Menu_Info(m_menuInfo, m_paginas); });
    TFormComun::Marcar_Menu_Info(m_menuInfo, m_paginas);
}

// Set-up that needs the shared-services window: the display look of the document, the memo
// menu of the notes, the read-only book, the tabs, and the popup menus.
void tFormModulo::prepararPanel()
{
    // Runs on every show, and does nothing without the shared window. The one-time steps are
    // guarded by m_panelPreparado; tab preparation, menu linking and the submenu title run each
    // time.
    TFormComun *comun = FormComun();
    if (!comun)
        return;
    if (m_paginas && !m_panelPreparado) {
        m_panelPreparado = true;
        comun->Preparar_DocRtf_Lectura(m_documento);
        comun->Preparar_Memo(m_notas);
        comun->Preparar_HojaCalc(m_libro);
        const QList<QAction *> items = m_menuInfo->actions();
        for (int i = 0; i + 1 < m_paginas->count() && i < items.size(); ++i)
            m_paginas->setTabText(i, QString(items[i]->text()).remove(QLatin1Char('&')));
    }
    if (m_paginas)
        comun->Preparar_Tabs_Info(m_paginas, true);
    comun->Enlazar_Menus_Funcion(this);
    if (m_menuVerBarras)
        m_menuVerBarras->setTitle(comun->Accion(QStringLiteral("AccVerBarras"))->text());
}

void tFormModulo::showEvent(QShowEvent *evento)
{
    tFormMdi::showEvent(evento);
    prepararPanel();
    // Refreshes after prepararPanel, so the tab set-up applies to the current record.
    if (m_paginas)
        Refrescar_Info();
}

void tFormModulo::Siguiente_Pagina_Info()
{
    if (m_paginas)
        m_paginas->setCurrentIndex((m_paginas->currentIndex() + 1) % m_paginas->count());
}

// Fills the pages from the current row: vertical grid, labels, thumbnail and size, full image,
// notes, document and tab markers. Without a panel it does nothing. It stops a pending zero-delay
// refresh, which this call supersedes.
void tFormModulo::Refrescar_Info()
{
    if (!m_paginas)
        return;
    m_timerInfo->stop();
    m_vertical->fijarRegistro(m_modelo->filaActual());
    for (const auto &e : qAsConst(m_etiquetas)) {
        const QVariant v = valorActual(e.first);
        // Dates show as short dates; a QDate is first turned into the start of its day.
        e.second->setText(v.userType() == QMetaType::QDateTime ? Fecha_Corta(v.toDateTime())
                          : v.userType() == QMetaType::QDate  ? Fecha_Corta(v.toDate().startOfDay())
                                                               : v.toString());
    }
    const QByteArray imagen = valorActual(QStringLiteral("Imagen")).toByteArray();
    QImage img;
    // Bytes that are no image give a null QImage, so no pixmap and size 0, and the size text is
    // empty.
    img.loadFromData(imagen);
    m_imagenFicha->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img.scaled(m_imagenFicha->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_tamanoFicha->setText(Texto_Kbytes(img.isNull() ? 0 : imagen.size()));
    m_imagen->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    m_imagen->setToolTip(Hint_Imagen(img.isNull() ? 0 : imagen.size()));
    const QString campoNotas = TFormModuloDatos::Campo_Notas(Funcion());
    m_notas->setPlainText(valorActual(campoNotas).toString());
    TFormComun::Hint_Memo(m_notas, Dataset(), campoNotas);
    const QByteArray rtf = valorActual(QStringLiteral("mDocRtf")).toByteArray();
    m_documento->clear();
    // RTF that Rtf_A_Documento cannot read is shown as plain text in the local 8-bit encoding.
    if (!rtf.isEmpty() && !Rtf_A_Documento(rtf, m_documento->document()))
        m_documento->setPlainText(QString::fromLocal8Bit(rtf));
    TFormComun::Hint_DocRtf(m_documento, Dataset());
    // Another record: its spreadsheet is read once the record has settled; the same record
    // keeps showing its book until it is read again.
    if (valorActual(QStringLiteral("Id")).toLongLong() != m_claveHojaCalc) {
        Vaciar_HojaCalc(m_libro);
        m_claveHojaCalc = -1;
    }
    // Restarted on every refresh, even for the same record.
    m_timerHojaCalc->start();
    marcarTabs();
    if (auto *boton = findChild<QToolButton *>(QStringLiteral("BtnAccionInfo")))
        boton->setEnabled(!textoVinculo().isEmpty());
    Info_Refrescada();
}

QString tFormModulo::textoVinculo() const
{
    // The label is the one Agregar_Panel_Info names "Lbl" + "mVinculo" + "Info" for the mVinculo
    // field.
    auto *vinculo = findChild<QLabel *>(QStringLiteral("LblmVinculoInfo"));
    return vinculo ? vinculo->text().trimmed() : QString();
}

void tFormModulo::Ejecutar_Vinculo()
{
    const QString destino = textoVinculo();
    if (!destino.isEmpty())
        Abrir_Vinculo(destino);
}

// Adds a panel with the Diario fields in the vertical grid and eleven labelled fields, including
// mVinculo, whose label textoVinculo reads.
void tFormModulo::Agregar_Panel_Info_Diario(trEstadoModulo *estado)
{
    const auto campo = [](const char *nombre, const char *titulo) {
        return tCampoInfo{QString::fromLatin1(nombre), QString::fromUtf8(titulo)};
    };
    Agregar_Panel_Info(
        {{Nombre_Modulo_Singular(Funcion::Diario),
          {QStringLiteral("Fecha"), QStringLiteral("sMascota"), QStringLiteral("sNombre"), QStringLiteral("sEdad"),
           QStringLiteral("sGrupo"), QStringLiteral("sContacto"), QStringLiteral("mVinculo"), QStringLiteral("Entero"),
           QStringLiteral("Real"), QStringLiteral("Moneda"), QStringLiteral("sTranscurrido")}},
         {QStringLiteral("Miscelaneous"),
          {QStringLiteral("mNotas"), QStringLiteral("FechaModif"), QStringLiteral("sModificadoPor"),
           QStringLiteral("FechaCreacion"), QStringLiteral("sCreadoPor")}},
         {QStringLiteral("Image"), {QStringLiteral("Imagen")}}},
        {campo("sNombre", "Descripción"), campo("sGrupo", "Evento"), campo("Fecha", "Fecha"),
         campo("sContacto", "Contacto"), campo("Entero", "Entero"), campo("Real", "Real"), campo("Moneda", "Moneda"),
         campo("sMascota", "Mascota"), campo("sTranscurrido", "Transcurrido"), campo("sEdad", "Edad"),
         campo("mVinculo", "Vínculo")},
        estado);
}

void tFormModulo::Agregar_Boton_Vinculo()
{
    // Must follow Agregar_Panel_Info. The '>' button goes into the labelled page's layout, and an
    // mVinculo row in the vertical grid gets a button that does the same.
    auto *accion = new QToolButton(Pagina_Etiquetada());
    accion->setObjectName(QStringLiteral("BtnAccionInfo"));
    accion->setText(QStringLiteral(">"));
    accion->setToolTip(QStringLiteral("Run the program associated to the link"));
    Pagina_Etiquetada()->layout()->addWidget(accion);
    connect(accion, &QToolButton::clicked, this, &tFormModulo::Ejecutar_Vinculo);
    tVistaVertical *vertical = Grid_Vertical();
    const int fila = vertical ? vertical->Fila_De_Campo(QStringLiteral("mVinculo")) : -1;
    if (fila < 0)
        return;
    vertical->Fila_Boton(fila);
    connect(vertical, &tVistaVertical::botonPulsado, this, [this, fila](int pulsada) {
        // Only clicks on the link row run it; the row index is fixed when the button is set up.
        if (pulsada == fila)
            Ejecutar_Vinculo();
    });
}

// The content tabs carry the marker when the record has content for them; with the setting on,
// an empty active tab gives way to one with content.
void tFormModulo::marcarTabs()
{
    TFormComun *comun = FormComun();
    tDataset *ds = Dataset();
    // Without the shared window no tab is marked; a null data set is passed on as is.
    if (!comun)
        return;
    const struct { const char *tab; QString campo; } tabs[] = {
        {"tsNotas", TFormModuloDatos::Campo_Notas(Funcion())},
        {"tsDocRtf", QStringLiteral("mDocRtf")},
        {"tsHojaCalc", QString()},
        {"tsImagen", QStringLiteral("Imagen")}};
    for (const auto &t : tabs)
        comun->Marcar_Tab_Info(ds, m_paginas->findChild<QWidget *>(QString::fromLatin1(t.tab)), t.campo);
    comun->Cambiar_Tab_Info(ds, m_paginas);
}

// The spreadsheet of the current record, read once the record has settled.
void tFormModulo::cargarHojaCalc()
{
    TFormModuloDatos *datos = FormModuloDatos();
    const qint64 clave = valorActual(QStringLiteral("Id")).toLongLong();
    // The key is stored before loading, so Refrescar_Info treats this record's book as read even
    // when loading fails and the book is emptied.
    m_claveHojaCalc = clave;
    try {
        // Without the data module a null blob table is passed.
        Cargar_HojaCalc_Bd(m_libro, datos ? datos->TblBlobs : nullptr, Funcion(), clave);
    } catch (const std::exception &e) {
        Vaciar_HojaCalc(m_libro);
        Anotar_Error(e, QStringLiteral("Spreadsheet of the information panel"));
    }
}

// ---------------------------------------------------------------------------------------------
// Saved state: the filters in the state record's free bytes (keys of the lists, the year, the
// name text of up to 50 characters in UTF-8).

namespace {
// Resto layout, all little-endian: bytes 0–7 and 8–15 hold the keys of the first two lists, 16–17
// the year (0 for none), and 18 the name's byte length. Up to 200 UTF-8 bytes of name follow.
constexpr int PosAnio = 16, PosNombre = 18, MaxNombreBytes = 200;
}

void tFormModulo::Restaurar_Estado()
{
    const trOpciones &o = Opciones();
    // A saved state is used only with a state record, the window-parameter option on, marker 255
    // and at least 219 bytes in Resto (18 + 1 + 200). Otherwise the panel gets its first page and
    // default height.
    if (m_estado && o.ParamVentanas && m_estado->Marcador == 255 && m_estado->Resto.size() >= PosNombre + 1 + MaxNombreBytes) {
        const QByteArray &r = m_estado->Resto;
        // Only the first two lists are kept; a key not among the items gives index -1, no choice.
        for (size_t i = 0; i < m_listas.size() && i < 2; ++i) {
            const qint64 clave = qFromLittleEndian<qint64>(r.constData() + 8 * i);
            m_listas[i]->lista->setCurrentIndex(m_listas[i]->lista->findData(clave));
        }
        const int anio = qFromLittleEndian<qint16>(r.constData() + PosAnio);
        // A year outside the range leaves the year filter empty.
        if (m_anio && anio >= PrimerAnioFiltro && anio <= UltimoAnioFiltro)
            m_anio->setCurrentIndex(anio - PrimerAnioFiltro);
        // The length byte is capped at 200, so "Rex" is stored as 3 followed by its bytes; the
        // text is cut to 50 characters like the name box.
        const int largo = qMin(int(quint8(r.at(PosNombre))), MaxNombreBytes);
        // The name is set silently, so the timer does not start; Aplicar_Filtros below applies it.
        const QSignalBlocker bloqueo(m_filtro);
        m_filtro->setText(QString::fromUtf8(r.mid(PosNombre + 1, largo)).left(50));
        if (m_paginas && m_estado->PaginaInfo < m_paginas->count())
            m_paginas->setCurrentIndex(m_estado->PaginaInfo);
        if (m_divisor && m_estado->AltoPanelInfo > 0) {
            // The panel keeps its saved height and the grid gets the rest, at least 100, counting
            // the window as at least 200 high. A 600-high window with 250 saved gives sizes 350
            // and 250.
            const int alto = qMax(200, height());
            m_divisor->setSizes({qMax(100, alto - m_estado->AltoPanelInfo), int(m_estado->AltoPanelInfo)});
        }
    } else if (m_paginas) {
        m_paginas->setCurrentIndex(0);
        m_divisor->setSizes({qMax(100, qMax(200, height()) - AltoPanelInfo), AltoPanelInfo});
    }
    // Rebuilds the query only when the restored bar differs from the module's current filter.
    Aplicar_Filtros();
}

void tFormModulo::guardarEstado()
{
    // Nothing is saved without a state record or with the window-parameter option off.
    if (!m_estado || !Opciones().ParamVentanas)
        return;
    // Starts from a zeroed buffer, so unused bytes and the name's tail stay 0.
    QByteArray r(TamanoEstadoModulo - 4, '\0');
    for (size_t i = 0; i < m_listas.size() && i < 2; ++i) {
        const qint64 clave = m_listas[i]->lista->currentIndex() >= 0 ? m_listas[i]->lista->currentData().toLongLong() : 0;
        qToLittleEndian<qint64>(clave, r.data() + 8 * i);
    }
    // No year is stored as 0.
    const qint16 anio = m_anio && m_anio->currentIndex() >= 0 ? qint16(PrimerAnioFiltro + m_anio->currentIndex()) : 0;
    qToLittleEndian<qint16>(anio, r.data() + PosAnio);
    // Cut to 50 characters and then to 200 UTF-8 bytes, so the length fits the single length byte.
    const QByteArray nombre = m_filtro->text().left(50).toUtf8().left(MaxNombreBytes);
    r[PosNombre] = char(quint8(nombre.size()));
    r.replace(PosNombre + 1, nombre.size(), nombre);
    m_estado->Marcador = 255;
    m_estado->Resto = r;
    if (m_paginas) {
        m_estado->PaginaInfo = quint8(m_paginas->currentIndex());
        if (m_divisor->sizes().size() > 1)
            m_estado->AltoPanelInfo = qint16(m_divisor->sizes()[1]);
    }
}

void tFormModulo::closeEvent(QCloseEvent *evento)
{
    // The bar is saved first, then the base close runs, then the module filter is cleared, so the
    // next window starts from its own bar.
    guardarEstado();
    tFormMdi::closeEvent(evento);
    olvidarFiltro();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Makes the window of the Mascotas, Diario or Fotos module on a page; other numbers, or no data
// module, give null.
QWidget *Crear_Modulo(int modulo, QWidget *pagina)
{
    if (!FormModuloDatos())
        return nullptr;
    switch (modulo) {
    case Funcion::Mascotas: return new TFormMascotas(pagina);
    case Funcion::Diario: return new TFormBdPpal(pagina);
    case Funcion::Fotos: return new TFormFotos(pagina);
    default: return nullptr;
    }
}

// The live module window that shows a data set (null when none).
tFormModulo *Ventana_De_Dataset(const tDataset &dataset)
{
    // Scans every widget of the application and returns the first module window on that data set.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<tFormModulo *>(w); f && f->Dataset() == &dataset)
            return f;
    return nullptr;
}

} // namespace

// Hooks the module windows into the shell services. It registers the window factory and a record
// count per window (-1 when it is no MDI form). It also provides the grid model of the window
// showing a data set, and the data set of the active function window.
void Registrar_Modulos()
{
    tServiciosPrincipal &p = Servicios_Principal();
    p.crearModulo = Crear_Modulo;
    p.numeroRegistros = [](int, QWidget *ventana) -> qint64 {
        auto *f = qobject_cast<tFormMdi *>(ventana);
        return f ? f->Num_Registros_Disponibles() : -1;
    };
    tServiciosModuloDatos &d = Servicios_Modulo_Datos();
    d.gridDe = [](const tDataset &ds) -> const tModeloGrid * {
        tFormModulo *f = Ventana_De_Dataset(ds);
        return f ? f->Modelo() : nullptr;
    };
    d.datasetActivo = []() -> tDataset * {
        tFormMdi *f = tFormMdi::Funcion_Activa();
        return f ? f->Dataset() : nullptr;
    };
}

} // namespace vandolin

/*
 * Edits a spreadsheet workbook in a dialog, where the workbook is either a blob row of a database
 * table or a disk file, with toolbars of commands around a tVistaHojaCalc view. Most editing
 * commands follow one pattern: guardarPaso copies the whole book onto the undo stack, the book is
 * changed through the view, and despuesCambio repaints and marks the window as modified. m_p.modo
 * sets what is allowed: 0 is view only, any other value edits, and 2 on a record skips loading and
 * always inserts a new row when saved. Dialogs are reached through the table returned by
 * Servicios_Hoja_Calc, and Editar_HojaCalc opens no second window while g_abierta points to a live
 * one. The settings block is read while the window is built and is written again whenever it
 * closes.
 */
#include "media/EditarHojaCalc.h"

#include "data/Dataset.h"
#include "grids/ImprimirGrid.h"
#include "grids/UtilDevExpress.h"
#include "media/DialogosHojaCalc.h"
#include "media/EditarHojaCalcModif.h"
#include "media/FicheroXlsx.h"
#include "media/FormulasHojaCalc.h"
#include "media/VistaHojaCalc.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Excepcion.h"
#include "shell/FormComunCore.h"
#include "shell/Interaccion.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QToolButton>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtEndian>

namespace vandolin {

namespace {

// QPointer turns null by itself when the window is destroyed, so Abierta() never hands out a
// dangling window; the destructor clears it as well.
QPointer<TFormEditarHojaCalc> g_abierta;

// The two trailing \r separate this sentence from the question that each caller appends.
const QString TextoModificada = QStringLiteral("The spreadsheet has been modified.\r\r");

// The settings block: placement (state byte, then left, top, width, height as 32-bit integers)
// followed by the view block (255 once written, then buffered paint, look, caption bar, grid,
// headers, formulas, automatic calculation).
constexpr int PosVista = 17;

// Reads 4 bytes at `pos` as little-endian. No bounds check is made, so the caller must make sure
// that pos + 4 fits; leerOpciones first checks for at least PosVista + 8 = 25 bytes before it
// reads offsets 1 to 16.
qint32 leerEntero(const QByteArray &b, int pos)
{
    return qFromLittleEndian<qint32>(b.constData() + pos);
}

// Same layout as leerEntero; guardarOpciones grows the block to 25 bytes before it writes here.
void escribirEntero(QByteArray &b, int pos, qint32 valor)
{
    qToLittleEndian<qint32>(valor, b.data() + pos);
}

// Prints or previews the current sheet through a throw-away model and table that cover only the
// print area, or the used range when the sheet has no print area. The table and its helper are
// children of the local `soporte` widget, so both are deleted when this function returns.
void imprimirVista(tVistaHojaCalc *vista, const QString &titulo, bool imprimir)
{
    const tLibroCalculo &libro = vista->Libro();
    const tHojaCalculo &hoja = libro.Hoja(vista->Hoja_Actual());
    const std::optional<tRango> rango = hoja.areaImpresion ? hoja.areaImpresion : hoja.Rango_Usado();
    tModeloHojaCalc modelo(const_cast<tLibroCalculo *>(&libro));
    modelo.Fijar_Hoja(vista->Hoja_Actual());
    // A sheet with neither a print area nor a used range gets a default-built tRango.
    modelo.Fijar_Rango(rango.value_or(tRango{}));
    QWidget soporte;
    auto *tabla = new QTableView(&soporte);
    tabla->setObjectName(QStringLiteral("TablaImpresionHojaCalc"));
    tabla->setModel(&modelo);
    // Printed column c takes the width of screen column columna1 + c. For example, for a range
    // that starts at column 2, printed column 0 gets the width of screen column 2.
    for (int c = 0; c < modelo.columnCount(); ++c)
        tabla->setColumnWidth(c, vista->Tabla()->columnWidth(rango.value_or(tRango{}).columna1 + c));
    // The printed copy gets a helper like the sheet's on screen (same kind, same texts), so that
    // its pages carry the same header and footer; it is not registered, which would give a
    // throw-away table the grid menu and a stored layout.
    if (const tInfocxGrid *info = Info_Grid(vista)) {
        // The prefix is the helper's object name with as many characters cut from its end as the
        // view's name has. For example, a helper named "xxVista" on a view named "Vista" gives
        // "xx".
        const QString prefijo = info->objectName().chopped(vista->objectName().size());
        auto *copia = new tInfocxGrid(&soporte, tabla, prefijo);
        copia->titulo = info->titulo;
        copia->usuario = info->usuario;
        copia->impresora = info->impresora;
        copia->textoCabecera = info->textoCabecera;
        copia->textoPie = info->textoPie;
    }
    Imprimir_cxSpreadSheet(tabla, titulo, imprimir);
}

std::optional<QColor> elegirColor(QWidget *padre, const QColor &actual)
{
    // An invalid colour means the dialog was cancelled, which becomes nullopt.
    const QColor c = QColorDialog::getColor(actual, padre);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

std::optional<tEstiloCelda> formatoCeldas(QWidget *padre, const tEstiloCelda &estilo, double ejemplo)
{
    TFormFormatoCeldas dialogo(estilo, ejemplo, padre);
    // nullopt on cancel; otherwise the style as the dialog left it.
    return dialogo.exec() == QDialog::Accepted ? std::optional<tEstiloCelda>(dialogo.Estilo()) : std::nullopt;
}

std::optional<std::pair<int, bool>> moverCopiarHoja(QWidget *padre, const tLibroCalculo &libro, int hoja)
{
    TFormMoverCopiarHoja dialogo(libro, hoja, padre);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    // The first value is the sheet index to place the sheet before, and the second says whether to
    // copy. Mover_Copiar_Hoja bounds the index itself.
    return std::make_pair(dialogo.Destino(), dialogo.Copia());
}

int elegirHojaOculta(QWidget *padre, const QStringList &ocultas)
{
    bool ok = false;
    const QString hoja = QInputDialog::getItem(padre, QStringLiteral("Unhide"), QStringLiteral("Unhide sheet:"), ocultas, 0,
                                               false, &ok);
    // Gives the position within `ocultas`, not a sheet index, and -1 on cancel. Mostrar_Hoja maps
    // the position back to the sheet.
    return ok ? int(ocultas.indexOf(hoja)) : -1;
}

bool configurarPagina(QWidget *padre, QPageLayout &pagina)
{
    // The page dialog works on a printer, so the layout is carried in on a temporary one.
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setPageLayout(pagina);
    QPageSetupDialog dialogo(&impresora, padre);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    // `pagina` is only overwritten after Accept, so a cancelled dialog leaves the caller's layout
    // as it was.
    pagina = impresora.pageLayout();
    return true;
}

} // namespace

tServiciosHojaCalc &Servicios_Hoja_Calc()
{
    // Built once, on the first call. The reference that is returned lets any entry be replaced
    // later, which is why Imprimir and Configurar_Pagina check their entry before calling it.
    static tServiciosHojaCalc s = [] {
        tServiciosHojaCalc d;
        d.elegirFichero = [](QWidget *padre, bool guardar, const QString &carpeta) {
            // Saving offers .xlsx only; opening also accepts .xls.
            return guardar ? QFileDialog::getSaveFileName(padre, QString(), carpeta, QStringLiteral("Excel workbook (*.xlsx)"))
                           : QFileDialog::getOpenFileName(padre, QString(), carpeta,
                                                          QStringLiteral("Excel workbook (*.xlsx *.xls)"));
        };
        d.elegirDesplazamiento = [](QWidget *padre, bool insertar) {
            // Gives no value on cancel; Insertar_Celdas and Borrar_Celdas then make no undo step.
            return TFormEditarHojaCalcModif::Elegir(insertar, padre);
        };
        d.pedirNombreHoja = [](QWidget *padre, const QString &actual) {
            // Cancel gives an empty string, which Renombrar_Hoja treats as no change.
            return QInputDialog::getText(padre, QStringLiteral("Rename sheet"), QStringLiteral("Sheet name:"),
                                         QLineEdit::Normal, actual);
        };
        d.imprimir = imprimirVista;
        d.elegirColor = elegirColor;
        d.formatoCeldas = formatoCeldas;
        d.moverCopiarHoja = moverCopiarHoja;
        d.elegirHojaOculta = elegirHojaOculta;
        d.configurarPagina = configurarPagina;
        return d;
    }();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Building the window

TFormEditarHojaCalc::TFormEditarHojaCalc(const tParametrosHojaCalc &parametros, QWidget *padre)
    : tFormBase<QDialog>(padre), m_p(parametros)
{
    setObjectName(QStringLiteral("FormEditarHojaCalc"));
    Fijar_Ignorar_Idioma(true);
    // A disk spreadsheet is always editable: whatever mode came in becomes 1.
    if (!Es_De_Registro())
        m_p.modo = 1;
    // Registered at once, so Abierta() reports this window from here on.
    g_abierta = this;
    m_vista = new tVistaHojaCalc(this);
    // The default font is set before crearBarraFormato reads it for the font box, and before
    // actualizarCajas falls back on it for cells without a font.
    m_vista->Libro().fuenteDefecto = QStringLiteral("Tahoma");
    m_vista->Libro().tamanoDefecto = 10;
    // The model's hook for text entered in the grid: returning false from entrarCelda refuses the
    // entry.
    m_vista->Modelo()->alEntrar = [this](int fila, int columna, const QString &texto) {
        return entrarCelda(fila, columna, texto);
    };
    // A4 portrait with 12 mm margins, carried by m_impresora as its "pagina" property until
    // Configurar_Pagina changes it.
    m_pagina = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    m_impresora = new QObject(this);
    m_impresora->setObjectName(QStringLiteral("ImpresoraHojaCalc"));
    m_impresora->setProperty("pagina", QVariant::fromValue(m_pagina));
    // The order matters. The actions must exist before the bars, which look them up by name.
    // crearAccionesFormato must run before crearBarras, because crearBarras builds the font bar
    // from the format actions. The history buttons need the File bar. The cell bar must exist
    // before leerOpciones toggles "Show captions", whose handler looks that bar up.
    crearAcciones();
    crearAccionesFormato();
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(2, 2, 2, 2);
    crearBarras();
    crearListasHistoria();
    crearBarraCelda();
    capa->addWidget(m_vista, 1);
    // Checking the stored view switches runs their toggled handlers, so the grid, the headers and
    // the formula display follow the stored settings.
    leerOpciones();
    // The view is read-only exactly when the mode is 0.
    HojaCalc_SoloLectura(m_vista, m_p.modo == 0);
    Inicializar_cxSpreadSheet(m_vista, this, m_p.usuario, m_p.titulo, m_impresora, m_p.cabecera, m_p.pie);
    // Both a new selection and a new current cell refresh the cell, selection and text boxes and
    // the style buttons.
    connect(m_vista->Tabla()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormEditarHojaCalc::actualizarCajas);
    connect(m_vista->Tabla()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormEditarHojaCalc::actualizarCajas);
    // Column or row sizes dragged with the mouse become an undo step through Guardar_Tamanos.
    connect(m_vista, &tVistaHojaCalc::tamanosArrastrados, this, &TFormEditarHojaCalc::Guardar_Tamanos);
    connect(m_vista, &tVistaHojaCalc::hojaCambiada, this, [this] {
        actualizarCajas();
        actualizarEstado();
    });
    Comportamiento()->Completar_Creacion();
    // While m_cargando is set, despuesCambio and entrarCelda change cells without marking the
    // window modified or changed.
    m_cargando = true;
    // The queued call runs Cargar_Registro only once the event loop is running inside exec(), and
    // m_cargando stays set until then. Mode 2 and disk spreadsheets have nothing to load, so they
    // start at the first cell at once.
    if (Es_De_Registro() && m_p.modo != 2) {
        // Loaded once the window is visible.
        QMetaObject::invokeMethod(this, &TFormEditarHojaCalc::Cargar_Registro, Qt::QueuedConnection);
    } else {
        m_vista->Seleccionar_Primera_Celda();
        m_cargando = false;
    }
    actualizarEstado();
    actualizarCajas();
    m_vista->Tabla()->setFocus();
}

TFormEditarHojaCalc::~TFormEditarHojaCalc()
{
    // Only clears the pointer when it still points to this window.
    if (g_abierta == this)
        g_abierta = nullptr;
}

TFormEditarHojaCalc *TFormEditarHojaCalc::Abierta()
{
    return g_abierta;
}

QAction *TFormEditarHojaCalc::nuevaAccion(const QString &nombre, const QString &texto,
                                          void (TFormEditarHojaCalc::*orden)(), bool edicion,
                                          const QKeySequence &tecla)
{
    // Each action is registered by name in m_acciones, which Accion() and the bars look up. It is
    // also added to the window so that its shortcut works while the window has focus. `orden` is
    // null when the caller connects its own handler, and `edicion` puts the action in the list
    // that actualizarEstado disables in view mode.
    auto *a = new QAction(texto, this);
    a->setObjectName(nombre);
    if (!tecla.isEmpty())
        a->setShortcut(tecla);
    if (orden)
        connect(a, &QAction::triggered, this, [this, orden] { (this->*orden)(); });
    m_acciones.insert(nombre, a);
    if (edicion)
        m_edicion.append(a);
    addAction(a);
    return a;
}

void TFormEditarHojaCalc::crearAcciones()
{
    using T = TFormEditarHojaCalc;
    // Not an editing action, but actualizarEstado enables it only in edit mode with unsaved
    // changes.
    connect(nuevaAccion("AccGuardarCerrar", "&Save and Close", nullptr, false), &QAction::triggered, this,
            [this] { Guardar_Y_Cerrar(); });
    connect(nuevaAccion("AccGuardar", "Save SpreadSheet", nullptr, false, QKeySequence::Save), &QAction::triggered,
            this, [this] { Guardar_Disco(false); });
    connect(nuevaAccion("AccGuardarComo", "Save SpreadSheet As...", nullptr, false), &QAction::triggered, this,
            [this] { Guardar_Disco(true); });
    connect(nuevaAccion("AccAbrir", "Open SpreadSheet", nullptr, true, QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { Abrir_Fichero(); });
    nuevaAccion("AccNuevo", "New ", &T::Nuevo, true);
    nuevaAccion("AccDeshacer", "Undo", &T::Deshacer, true, QKeySequence::Undo);
    nuevaAccion("AccRehacer", "Redo", &T::Rehacer, true, QKeySequence::Redo);
    nuevaAccion("AccBorrarCeldas", "Delete cells", &T::Borrar_Celdas, true);
    nuevaAccion("AccInsertarCeldas", "Insert cells", &T::Insertar_Celdas, true);
    // "Cells..." runs the same command as "Insert cells".
    nuevaAccion("AccCeldas", "Cells...", &T::Insertar_Celdas, true);
    connect(nuevaAccion("AccInsertarFila", "Row", nullptr, true), &QAction::triggered, this,
            [this] { Insertar_Entero(ModoDesplazamiento::Filas); });
    connect(nuevaAccion("AccInsertarColumna", "Column", nullptr, true), &QAction::triggered, this,
            [this] { Insertar_Entero(ModoDesplazamiento::Columnas); });
    nuevaAccion("AccNuevaHoja", "&Insert new sheet", &T::Insertar_Hoja, true);
    nuevaAccion("AccRenombrarHoja", "&Rename current sheet", &T::Renombrar_Hoja, true);
    nuevaAccion("AccBorrarHoja", "&Delete current sheet", &T::Borrar_Hoja, true);
    connect(nuevaAccion("AccCombinar", "Merge and center", nullptr, true), &QAction::triggered, this,
            [this] { Combinar(true); });
    connect(nuevaAccion("AccSeparar", "Split cells", nullptr, true), &QAction::triggered, this,
            [this] { Combinar(false); });
    // Each entry makes an action that writes =FUNCTION(selection) under the selection.
    const struct { const char *nombre, *texto, *funcion; } totales[] = {
        {"AccSuma", "&Sum", "SUM"}, {"AccPromedio", "&Average", "AVERAGE"}, {"AccCuenta", "&Count", "COUNT"},
        {"AccMaximo", "&Max", "MAX"}, {"AccMinimo", "M&in", "MIN"}};
    for (const auto &t : totales) {
        const QString funcion = QString::fromLatin1(t.funcion);
        // The function name is copied into a QString for the lambda, since `t` only lives during
        // the loop.
        connect(nuevaAccion(t.nombre, t.texto, nullptr, true), &QAction::triggered, this, [this, funcion] { Total(funcion); });
    }
    connect(nuevaAccion("AccOrdenAscendente", "Sort Ascending", nullptr, true), &QAction::triggered, this,
            [this] { Ordenar(true); });
    connect(nuevaAccion("AccOrdenDescendente", "Sort Descending", nullptr, true), &QAction::triggered, this,
            [this] { Ordenar(false); });
    const struct { const char *nombre, *texto; bool tEstiloCelda::*campo; } estilos[] = {
        {"AccNegrita", "Bold", &tEstiloCelda::negrita}, {"AccCursiva", "Italic", &tEstiloCelda::cursiva},
        {"AccSubrayado", "Underline", &tEstiloCelda::subrayado}, {"AccTachado", "Strikeout", &tEstiloCelda::tachado}};
    for (const auto &e : estilos) {
        auto campo = e.campo;
        // The top-left cell decides for the whole selection. If it has the style, every cell loses
        // it; otherwise every cell gets it. For example, with A1 plain and A2 bold, pressing Bold
        // on A1:A2 makes both bold. A missing cell counts as plain.
        connect(nuevaAccion(e.nombre, e.texto, nullptr, true), &QAction::triggered, this, [this, campo] {
            const std::optional<tRango> r = m_vista->Rango_Seleccionado();
            const tCelda *c = r ? m_vista->Libro().Hoja(m_vista->Hoja_Actual()).Celda(r->fila1, r->columna1) : nullptr;
            const bool nuevo = !(c && c->estilo.*campo);
            Cambiar_Estilo([campo, nuevo](tEstiloCelda &s) { s.*campo = nuevo; });
        });
    }
    // `filas` picks rows over columns, `si` picks hide or lock over unhide or unlock, and
    // `ocultar` picks Ocultar over Fijar.
    const struct { const char *nombre, *texto; bool filas, si, ocultar; } filasColumnas[] = {
        {"AccOcultarFilas", "Hide rows", true, true, true},       {"AccMostrarFilas", "Unhide rows", true, false, true},
        {"AccOcultarColumnas", "Hide columns", false, true, true}, {"AccMostrarColumnas", "Unhide columns", false, false, true},
        {"AccFijarFilas", "Lock rows", true, true, false},        {"AccLiberarFilas", "Unlock rows", true, false, false},
        {"AccFijarColumnas", "Lock columns", false, true, false}, {"AccLiberarColumnas", "Unlock columns", false, false, false}};
    for (const auto &o : filasColumnas) {
        const bool filas = o.filas, si = o.si, ocultar = o.ocultar;
        connect(nuevaAccion(o.nombre, o.texto, nullptr, true), &QAction::triggered, this,
                [this, filas, si, ocultar] { ocultar ? Ocultar(filas, si) : Fijar(filas, si); });
    }
    // Not editing actions: print areas, printing and recalculation can be used in view mode unless
    // a bar's item list turns them off.
    nuevaAccion("AccAreaImpresion", "Set Print &Area", &T::Fijar_Area_Impresion, false);
    nuevaAccion("AccQuitarArea", "&Clear Print Area", &T::Quitar_Area_Impresion, false);
    connect(nuevaAccion("AccVistaPrevia", "Print Preview", nullptr, false), &QAction::triggered, this,
            [this] { Imprimir(false); });
    connect(nuevaAccion("AccImprimir", "&Print...", nullptr, false, QKeySequence::Print), &QAction::triggered, this,
            [this] { Imprimir(true); });
    nuevaAccion("AccRecalcular", "Recalculate formulas ", &T::Recalcular, false, QKeySequence(Qt::Key_F9));
    QAction *automatico = nuevaAccion("AccCalculoAutomatico", "Automatic calculation", nullptr, false);
    automatico->setCheckable(true);
    // It is checked before the toggled handler is connected, so creating the action runs no
    // recalculation.
    automatico->setChecked(true);
    // The switch lives on the book, and turning it back on catches up at once with the changes
    // made while it was off.
    connect(automatico, &QAction::toggled, this, [this](bool si) {
        m_vista->Libro().calculoAutomatico = si;
        if (si)
            Recalcular();
    });
    QAction *formulas = nuevaAccion("AccVerFormulas", "Show formulas", nullptr, false);
    formulas->setCheckable(true);
    // Only the model's display changes; the book and the history are untouched.
    connect(formulas, &QAction::toggled, this, [this](bool si) { m_vista->Modelo()->Fijar_Ver_Formulas(si); });
    crearInterruptoresVista();
    connect(nuevaAccion("AccCopiar", "Copy", nullptr, false, QKeySequence::Copy), &QAction::triggered, this,
            [this] { Copiar(false); });
    connect(nuevaAccion("AccCortar", "Cut", nullptr, false, QKeySequence::Cut), &QAction::triggered, this,
            [this] { Copiar(true); });
    nuevaAccion("AccPegar", "Paste", &T::Pegar, false, QKeySequence::Paste);
}

void TFormEditarHojaCalc::crearInterruptoresVista()
{
    // The initial state is set before any handler is connected, so the defaults here run nothing,
    // while the later changes made by leerOpciones do.
    const auto interruptor = [this](const char *nombre, const char *texto, bool inicial) {
        QAction *a = nuevaAccion(QString::fromLatin1(nombre), QString::fromLatin1(texto), nullptr, false);
        a->setCheckable(true);
        a->setChecked(inicial);
        return a;
    };
    connect(interruptor("AccVerRejilla", "Show grid", true), &QAction::toggled, this,
            [this](bool si) { m_vista->Fijar_Rejilla(si); });
    connect(interruptor("AccVerCabeceras", "Show headers", true), &QAction::toggled, this,
            [this](bool si) { m_vista->Fijar_Cabeceras(si); });
    connect(interruptor("AccBiselado", "Beveled Look and Feel", false), &QAction::toggled, this,
            [this](bool si) { m_vista->Fijar_Biselado(si); });
    // The caption bar: the boxes with the cell reference, the selection and the cell's text.
    connect(interruptor("AccVerTitulos", "Show captions", true), &QAction::toggled, this, [this](bool si) {
        // findChild finds nothing before crearBarraCelda has run, so a toggle made earlier than
        // that has no effect.
        if (auto *barra = findChild<QToolBar *>(QStringLiteral("BarraCelda")))
            barra->setVisible(si);
    });
    // Qt always paints through a buffer: the switch is only kept with the other view settings.
    interruptor("AccPinturaBuffer", "Buffered paint", true);
}

void TFormEditarHojaCalc::crearBarras()
{
    // The string "|" makes a separator, and any other string names an action in m_acciones. Each
    // bar is appended to the dialog's vertical layout, above the view, which the constructor adds
    // later.
    auto barra = [this](const QString &nombre, const QString &titulo, const QStringList &acciones) {
        auto *b = new QToolBar(titulo, this);
        b->setObjectName(nombre);
        for (const QString &a : acciones)
            a == QLatin1String("|") ? void(b->addSeparator()) : b->addAction(m_acciones.value(a));
        layout()->addWidget(b);
        return b;
    };
    barra(QStringLiteral("BarraArchivo"), QStringLiteral("File"),
          {"AccGuardarCerrar", "|", "AccNuevo", "AccAbrir", "AccGuardar", "AccGuardarComo", "|", "AccVistaPrevia",
           "AccImprimir", "AccAreaImpresion", "AccQuitarArea", "|", "AccDeshacer", "AccRehacer", "|", "AccCortar",
           "AccCopiar", "AccPegar"});
    // In view mode every item of the information and format bars is off.
    for (QAction *a : barra(QStringLiteral("BarraInformacion"), QStringLiteral("SpreadSheet information"),
          {"AccSuma", "AccPromedio", "AccCuenta", "AccMaximo", "AccMinimo", "|", "AccInsertarCeldas", "AccBorrarCeldas",
           "AccInsertarFila", "AccInsertarColumna", "|", "AccNuevaHoja", "AccRenombrarHoja", "AccBorrarHoja", "|",
           "AccOrdenAscendente", "AccOrdenDescendente", "|", "AccOcultarFilas", "AccMostrarFilas", "AccOcultarColumnas",
           "AccMostrarColumnas", "AccFijarFilas", "AccLiberarFilas", "AccFijarColumnas", "AccLiberarColumnas", "|", "AccRecalcular", "AccCalculoAutomatico", "AccVerFormulas",
           "AccVerRejilla", "AccVerCabeceras", "AccBiselado", "AccVerTitulos", "AccPinturaBuffer"})->actions()
                            + barra(QStringLiteral("BarraFormato"), QStringLiteral("Format"),
                                    {"AccNegrita", "AccCursiva", "AccSubrayado", "AccTachado", "|", "AccCombinar",
                                     "AccSeparar"})->actions())
        if (!a->isSeparator() && !m_edicion.contains(a))
            m_edicion.append(a);
    // The font bar's items, which include the font and size boxes (their widget actions) and Print
    // Setup, are also turned off in view mode. Together with the loop above, this covers actions
    // that were created as non-editing, such as the view switches and Recalculate.
    for (QAction *a : crearBarraFormato()->actions())
        if (!a->isSeparator() && !m_edicion.contains(a))
            m_edicion.append(a);
}

// ---------------------------------------------------------------------------------------------
// State

QString TFormEditarHojaCalc::Titulo() const
{
    // Examples: a record in mode 0 titled "X" gives "View DB spreadsheet [X]"; a modified disk
    // spreadsheet titled "T" from /a/b.xlsx gives "Edit disk spreadsheet T [b.xlsx] (modified)".
    QString t;
    if (Es_De_Registro()) {
        t = m_p.modo == 0 ? QStringLiteral("View DB spreadsheet") : QStringLiteral("Edit DB spreadsheet");
        if (!m_p.titulo.isEmpty())
            t += QStringLiteral(" [%1]").arg(m_p.titulo);
    } else {
        t = QStringLiteral("Edit disk spreadsheet");
        if (!m_p.titulo.isEmpty())
            t += ' ' + m_p.titulo;
        if (!m_fichero.isEmpty())
            t += QStringLiteral(" [%1]").arg(QFileInfo(m_fichero).fileName());
    }
    if (m_modificado)
        t += QStringLiteral(" (modified)");
    return t;
}

QString TFormEditarHojaCalc::Titulo_Impresion() const
{
    if (Es_De_Registro())
        return m_p.titulo.isEmpty() ? QStringLiteral("DB Spreadsheet")
                                    : QStringLiteral("%1 [%2]").arg(QStringLiteral("DB Spreadsheet"), m_p.titulo);
    // For a disk spreadsheet the file name takes precedence over the caller's title.
    const QString detalle = !m_fichero.isEmpty() ? QFileInfo(m_fichero).fileName() : m_p.titulo;
    return detalle.isEmpty() ? QStringLiteral("Disk Spreadsheet")
                             : QStringLiteral("%1 [%2]").arg(QStringLiteral("Disk Spreadsheet"), detalle);
}

void TFormEditarHojaCalc::actualizarEstado()
{
    setWindowTitle(Titulo());
    const bool edicion = m_p.modo != 0;
    // Every editing action is set first. The undo, redo and save items below are then narrowed
    // again; in the other order, this loop would re-enable Undo and Redo with empty stacks.
    for (QAction *a : std::as_const(m_edicion))
        a->setEnabled(edicion);
    Accion("AccDeshacer")->setEnabled(edicion && !m_deshacer.empty());
    Accion("AccRehacer")->setEnabled(edicion && !m_rehacer.empty());
    // The history drop-downs are only registered once crearListasHistoria has run, hence these
    // checks.
    if (QAction *a = Accion(QStringLiteral("BtnListaDeshacerAccion")))
        a->setEnabled(edicion && !m_deshacer.empty());
    if (QAction *a = Accion(QStringLiteral("BtnListaRehacerAccion")))
        a->setEnabled(edicion && !m_rehacer.empty());
    Accion("AccGuardarCerrar")->setEnabled(edicion && m_modificado);
    // Saving to disk is offered for disk spreadsheets only, and only with unsaved changes.
    Accion("AccGuardar")->setEnabled(!Es_De_Registro() && m_modificado);
    // "Clear Print Area" follows the current sheet, so it is refreshed on each sheet change as
    // well.
    Accion("AccQuitarArea")->setEnabled(m_vista->Libro().Hoja(m_vista->Hoja_Actual()).areaImpresion.has_value());
    actualizarCajas();
}

void TFormEditarHojaCalc::guardarPaso()
{
    // A full copy of the book is taken before the change that the caller is about to make; calling
    // this after the change would store the changed book.
    m_deshacer.push_back(m_vista->Libro());
    // The oldest steps are dropped beyond PasosHistoria, and any new step empties the redo stack.
    while (m_deshacer.size() > size_t(PasosHistoria))
        m_deshacer.pop_front();
    m_rehacer.clear();
}

void TFormEditarHojaCalc::despuesCambio()
{
    m_vista->Actualizar();
    // m_modificado drives the title, Save, Save and Close and the exit prompt, and is never set in
    // view mode. m_cambiado drives the discard prompts of Open and New.
    if (!m_cargando) {
        if (m_p.modo != 0)
            m_modificado = true;
        m_cambiado = true;
    }
    actualizarEstado();
}

bool TFormEditarHojaCalc::entrarCelda(int fila, int columna, const QString &texto)
{
    if (m_p.modo == 0)
        return false;
    QString error;
    // A lone "=" is taken as text without a check; longer text that starts with "=" must pass
    // Validar_Formula.
    if (texto.size() > 1 && texto.startsWith('=') && !Validar_Formula(texto.mid(1), &error)) {
        Avisar(QString(), QStringLiteral("The formula is not valid:\r\r%1\r\r%2").arg(texto, error), TipoAviso::Error);
        // Returning false makes the model drop the entry, and no undo step has been taken yet.
        return false;
    }
    guardarPaso();
    m_vista->Libro().Entrar(m_vista->Hoja_Actual(), fila, columna, texto);
    if (!m_cargando) {
        m_modificado = true;
        m_cambiado = true;
    }
    actualizarEstado();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

void TFormEditarHojaCalc::limpiarDespuesCarga(bool marcarModificado)
{
    // Any load ends on the first sheet and its first cell. marcarModificado only counts outside
    // view mode.
    m_vista->Actualizar();
    m_vista->Fijar_Hoja(0);
    m_vista->Seleccionar_Primera_Celda();
    m_modificado = marcarModificado && m_p.modo != 0;
    actualizarEstado();
}

void TFormEditarHojaCalc::Cargar_Registro()
{
    // The flag is set here as well, because Cargar_Registro may also run outside the constructor's
    // queued call.
    m_cargando = true;
    try {
        Cargar_HojaCalc_Bd(m_vista, m_p.tabla, m_p.funcion, m_p.registro, QString());
    } catch (...) {
        // A database failure is reported; the window goes on with an empty book.
        Vaciar_HojaCalc(m_vista);
        // The database error is reported, and the window stays open on the empty book.
        Informar_Error_Actual();
    }
    // The read-only state is applied again after loading replaces the book.
    HojaCalc_SoloLectura(m_vista, m_p.modo == 0);
    m_cargando = false;
    // A freshly loaded record is not marked as modified.
    limpiarDespuesCarga(false);
}

bool TFormEditarHojaCalc::grabarEnRegistro()
{
    tDataset &ds = *m_p.tabla;
    QString error;
    try {
        CursorEspera espera;
        // The book is turned into .xlsx bytes in memory; empty bytes mean failure, and the error
        // text goes into the exception.
        const QByteArray bytes = Bytes_Xlsx(m_vista->Libro(), &error);
        if (bytes.isEmpty())
            throw std::runtime_error(error.toStdString());
        // A row that went away meanwhile is written anew rather than losing the workbook.
        const qint64 id = m_p.modo == 2 ? 0 : Buscar_Blob_HojaCalc(ds, m_p.funcion, m_p.registro);
        // An existing blob row is edited in place. Otherwise a new row is inserted with its type,
        // its owner function and its record.
        if (id > 0 && ds.Localizar_Clave(id)) {
            ds.Editar();
        } else {
            ds.Insertar();
            ds.Campo(QStringLiteral("TipoBlob")).fijarValor(TipoBlobHojaCalc);
            ds.Campo(QStringLiteral("pFuncion")).fijarValor(Funcion_Blob(m_p.funcion));
            ds.Campo(QStringLiteral("pRegistro")).fijarValor(m_p.registro);
            ds.Campo(QStringLiteral("sNombre")).fijarValor(QString(""));
        }
        ds.Campo(QStringLiteral("Blob")).fijarValor(bytes);
        ds.Grabar();
        return true;
    } catch (...) {
        // Any pending edit or insert is cancelled. Errors raised by the cancel itself are
        // swallowed, so the message below still appears. Returning false keeps the window open.
        try {
            if (ds.estado() == tEstadoDataset::Edicion || ds.estado() == tEstadoDataset::Insercion)
                ds.Cancelar();
        } catch (...) {
        }
        Avisar(QString(),
               QStringLiteral("An error has occurred while writing the spreadsheet into the database.\r\r"
                              "If you do not want to lose its contents, please save it to a disk file."),
               TipoAviso::Error);
        return false;
    }
}

bool TFormEditarHojaCalc::Guardar_Y_Cerrar()
{
    if (Es_De_Registro()) {
        // View mode cannot save. A failed write leaves the window open with its changes.
        if (m_p.modo == 0 || !grabarEnRegistro())
            return false;
        // Cleared before done(), which then closes with Accepted.
        m_modificado = false;
        done(QDialog::Accepted);
        return true;
    }
    // A disk spreadsheet closes only after a successful save, or after the name dialog was
    // answered.
    if (!Guardar_Disco(false))
        return false;
    done(QDialog::Accepted);
    return true;
}

bool TFormEditarHojaCalc::Guardar_Disco(bool pedirNombre)
{
    QString fichero = m_fichero;
    // Asks for a name for "Save As" or when there is no file yet. The stored folder is only
    // offered while it still exists.
    if (pedirNombre || fichero.isEmpty()) {
        const QString carpeta = QDir(Opciones().DirHojaCalc).exists() ? Opciones().DirHojaCalc : QString();
        fichero = Servicios_Hoja_Calc().elegirFichero(this, true, carpeta);
        if (fichero.isEmpty())
            return false;
        // A name without an extension gets one: "libro" becomes "libro.xlsx", while a typed
        // extension is kept as it is.
        if (QFileInfo(fichero).suffix().isEmpty())
            fichero += QStringLiteral(".xlsx");
        // The folder is remembered as soon as a name is chosen, even if the save then fails.
        Opciones().DirHojaCalc = QFileInfo(fichero).absolutePath();
    }
    QString error;
    bool hecho = false;
    {
        CursorEspera espera;
        hecho = Guardar_Xlsx(m_vista->Libro(), fichero, &error);
    }
    if (!hecho) {
        Avisar(QString(), QStringLiteral("The spreadsheet could not be saved:\r\r%1").arg(error), TipoAviso::Error);
        return false;
    }
    m_fichero = fichero;
    // Saving a record's spreadsheet to disk leaves it modified, since the database row has not
    // been written.
    if (!Es_De_Registro())
        m_modificado = false;
    actualizarEstado();
    return true;
}

bool TFormEditarHojaCalc::Abrir_Fichero()
{
    if (m_p.modo == 0)
        return false;
    // The prompt follows m_cambiado, which is set in view mode too and is never cleared by saving.
    if (m_cambiado && !Confirmar(QString(), TextoModificada + QStringLiteral("Do you want to DISCARD the changes and open a spreadsheet?")))
        return false;
    const QString carpeta = QDir(Opciones().DirHojaCalc).exists() ? Opciones().DirHojaCalc : QString();
    const QString fichero = Servicios_Hoja_Calc().elegirFichero(this, false, carpeta);
    if (fichero.isEmpty())
        return false;
    Opciones().DirHojaCalc = QFileInfo(fichero).absolutePath();
    // The book before the load goes onto the undo stack, so opening a file can be undone.
    guardarPaso();
    QString error;
    bool leido = false;
    {
        CursorEspera espera;
        leido = Cargar_Libro(fichero, m_vista->Libro(), &error);
    }
    // The file name is kept and the book counts as changed even when reading failed, and every
    // sheet loses its print area.
    m_fichero = fichero;
    m_cambiado = true;
    for (int i = 0; i < m_vista->Libro().Num_Hojas(); ++i)
        m_vista->Libro().Hoja(i).areaImpresion.reset();
    // A file opened into a record's window is marked modified, since it still has to be written to
    // the row. A disk spreadsheet that has just been opened is not.
    limpiarDespuesCarga(Es_De_Registro());
    if (!leido)
        Avisar(QString(), QStringLiteral("%1:\r\r%2").arg(QStringLiteral("Invalid or incompatible data has been found in this file:"), fichero),
               TipoAviso::Error);
    return leido;
}

void TFormEditarHojaCalc::Nuevo()
{
    if (m_p.modo == 0)
        return;
    if (m_cambiado && !Confirmar(QString(), TextoModificada + QStringLiteral("Do you want to DISCARD the changes and edit a new spreadsheet?")))
        return;
    // Without a file name, the next Save asks for one.
    m_fichero.clear();
    guardarPaso();
    m_vista->Libro().Vaciar();
    // The emptied book keeps sheet 0, which gets the usual first name.
    m_vista->Libro().Renombrar_Hoja(0, QStringLiteral("Sheet 1"));
    // despuesCambio marks the window modified and changed.
    despuesCambio();
    m_vista->Seleccionar_Primera_Celda();
}

// ---------------------------------------------------------------------------------------------
// History

void TFormEditarHojaCalc::Deshacer()
{
    Deshacer_Pasos(1);
}

void TFormEditarHojaCalc::Rehacer()
{
    Rehacer_Pasos(1);
}

namespace {
// Moves `pasos` books from one history to the other, the current book going first.
bool pasarHistoria(std::deque<tLibroCalculo> &desde, std::deque<tLibroCalculo> &hacia, tLibroCalculo &libro, int pasos)
{
    // Several steps at once. For example, with undo stack [A, B] and current book C, two undo
    // steps push C and then B onto redo and leave A as the current book; one redo then pushes A
    // back and makes B current. Asking for more steps than are stored moves what there is and
    // still returns true.
    if (pasos <= 0 || desde.empty())
        return false;
    // Automatic calculation is a switch of the window, not part of a step.
    const bool automatico = libro.calculoAutomatico;
    for (int i = 0; i < pasos && !desde.empty(); ++i) {
        hacia.push_back(std::move(libro));
        libro = std::move(desde.back());
        desde.pop_back();
    }
    // The window's automatic-calculation switch survives the swap, whatever the restored book
    // held.
    libro.calculoAutomatico = automatico;
    return true;
}
} // namespace

void TFormEditarHojaCalc::Deshacer_Pasos(int pasos)
{
    // Returns without effect in view mode or with nothing to undo.
    if (m_p.modo != 0 && pasarHistoria(m_deshacer, m_rehacer, m_vista->Libro(), pasos))
        despuesCambio();
}

void TFormEditarHojaCalc::Rehacer_Pasos(int pasos)
{
    if (m_p.modo != 0 && pasarHistoria(m_rehacer, m_deshacer, m_vista->Libro(), pasos))
        despuesCambio();
}

void TFormEditarHojaCalc::crearListasHistoria()
{
    // The history drop-downs sit on the File bar; without that bar none are made.
    auto *barra = findChild<QToolBar *>(QStringLiteral("BarraArchivo"));
    if (!barra)
        return;
    const auto lista = [this, barra](const char *nombre, const char *menu, const char *texto, bool deshacer) {
        auto *boton = new QToolButton(barra);
        boton->setObjectName(QString::fromLatin1(nombre));
        boton->setPopupMode(QToolButton::InstantPopup);
        boton->setArrowType(Qt::DownArrow);
        auto *m = new QMenu(boton);
        m->setObjectName(QString::fromLatin1(menu));
        boton->setMenu(m);
        const QString formato = QString::fromLatin1(texto);
        // The menu is rebuilt each time it opens. Entry n (1 up to the smaller of the step count
        // and EntradasListaHistoria) undoes or redoes n steps in one go.
        connect(m, &QMenu::aboutToShow, this, [this, m, formato, deshacer] {
            m->clear();
            const int pasos = int(deshacer ? m_deshacer.size() : m_rehacer.size());
            for (int n = 1; n <= std::min(pasos, EntradasListaHistoria); ++n)
                connect(m->addAction(formato.arg(n)), &QAction::triggered, this,
                        [this, n, deshacer] { deshacer ? Deshacer_Pasos(n) : Rehacer_Pasos(n); });
        });
        QAction *despues = Accion(deshacer ? QStringLiteral("AccDeshacer") : QStringLiteral("AccRehacer"));
        // Each drop-down is inserted before the action that follows Undo (or Redo) on the bar, or
        // appended when that one is last.
        const int i = int(barra->actions().indexOf(despues));
        QAction *siguiente = i + 1 < barra->actions().size() ? barra->actions().at(i + 1) : nullptr;
        QAction *accion = siguiente ? barra->insertWidget(siguiente, boton) : barra->addWidget(boton);
        accion->setObjectName(QString::fromLatin1(nombre) + QStringLiteral("Accion"));
        // Registered as "<name>Accion", which actualizarEstado looks up to enable the drop-down
        // only when its stack has steps. It is also an editing action.
        m_acciones.insert(accion->objectName(), accion);
        m_edicion.append(accion);
    };
    lista("BtnListaDeshacer", "MenuDeshacer", "Undo %1 actions", true);
    lista("BtnListaRehacer", "MenuRehacer", "Redo %1 actions", false);
}

// ---------------------------------------------------------------------------------------------
// Structure

void TFormEditarHojaCalc::Insertar_Celdas()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    // Asks whether the neighbouring cells shift right or down; cancel changes nothing.
    if (const auto modo = Servicios_Hoja_Calc().elegirDesplazamiento(this, true)) {
        guardarPaso();
        m_vista->Libro().Insertar_Celdas(m_vista->Hoja_Actual(), *r, *modo);
        despuesCambio();
    }
}

void TFormEditarHojaCalc::Borrar_Celdas()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    if (const auto modo = Servicios_Hoja_Calc().elegirDesplazamiento(this, false)) {
        // Same pattern as insertion, with the cells shifting left or up to fill the gap.
        guardarPaso();
        m_vista->Libro().Borrar_Celdas(m_vista->Hoja_Actual(), *r, *modo);
        despuesCambio();
    }
}

void TFormEditarHojaCalc::Insertar_Entero(ModoDesplazamiento modo)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    // No dialog: the mode given (whole rows or whole columns) applies to the rows or columns the
    // selection spans.
    guardarPaso();
    m_vista->Libro().Insertar_Celdas(m_vista->Hoja_Actual(), *r, modo);
    despuesCambio();
}

void TFormEditarHojaCalc::Insertar_Hoja()
{
    if (m_p.modo == 0)
        return;
    guardarPaso();
    const int nueva = m_vista->Libro().Anadir_Hoja();
    // despuesCambio runs for the old sheet, so the state is refreshed again after switching to the
    // new one.
    despuesCambio();
    m_vista->Fijar_Hoja(nueva);
    actualizarEstado();
}

void TFormEditarHojaCalc::Renombrar_Hoja()
{
    if (m_p.modo == 0)
        return;
    const int hoja = m_vista->Hoja_Actual();
    // Leading and trailing spaces are dropped; an empty or unchanged name does nothing.
    const QString nombre = Servicios_Hoja_Calc().pedirNombreHoja(this, m_vista->Libro().Hoja(hoja).nombre).trimmed();
    if (nombre.isEmpty() || nombre == m_vista->Libro().Hoja(hoja).nombre)
        return;
    // The copy is pushed only if the rename succeeds, so a refused name leaves the history and the
    // redo stack untouched.
    tLibroCalculo antes = m_vista->Libro();
    if (!m_vista->Libro().Renombrar_Hoja(hoja, nombre)) {
        Avisar(QString(), QStringLiteral("\"%1\" cannot be the name of a sheet: it is already in use, it is longer than "
                                         "31 characters or it holds one of : \\ / ? * [ ]").arg(nombre),
               TipoAviso::Advertencia);
        return;
    }
    m_deshacer.push_back(antes);
    m_rehacer.clear();
    despuesCambio();
}

void TFormEditarHojaCalc::Borrar_Hoja()
{
    // The last remaining sheet is never deleted.
    if (m_p.modo == 0 || m_vista->Libro().Num_Hojas() < 2)
        return;
    guardarPaso();
    m_vista->Libro().Borrar_Hoja(m_vista->Hoja_Actual());
    despuesCambio();
}

void TFormEditarHojaCalc::Combinar(bool combinar, bool centrar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    // Splitting is a step too, even when nothing was merged.
    guardarPaso();
    // Any merged block that touches the selection goes; a new one is made for the selection.
    for (int i = h.combinadas.size() - 1; i >= 0; --i) {
        // The loop runs backwards so that removeAt does not shift entries not yet visited. The
        // overlap test counts touching on both axes: for example, a merged B2:C3 goes when C3:D4
        // is selected.
        const tRango &m = h.combinadas[i];
        if (m.fila1 <= r->fila2 && m.fila2 >= r->fila1 && m.columna1 <= r->columna2 && m.columna2 >= r->columna1)
            h.combinadas.removeAt(i);
    }
    // A single cell only splits. Merging keeps the top-left cell, and only that cell gets centred;
    // Celda_Editable creates it when it is empty.
    if (combinar && !r->esCelda()) {
        h.combinadas.append(*r);
        if (centrar)
            h.Celda_Editable(r->fila1, r->columna1).estilo.alineacionH = AlineacionH::Centro;
    }
    despuesCambio();
}

void TFormEditarHojaCalc::Ordenar(bool ascendente)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    m_vista->Libro().Ordenar(m_vista->Hoja_Actual(), *r, ascendente);
    despuesCambio();
}

void TFormEditarHojaCalc::Cambiar_Estilo(const std::function<void(tEstiloCelda &)> &cambio)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    // One undo step covers the whole range.
    guardarPaso();
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    // Celda_Editable creates a cell at each empty position, so styling a selection fills every
    // position in it with a cell.
    for (int f = r->fila1; f <= r->fila2; ++f)
        for (int c = r->columna1; c <= r->columna2; ++c)
            cambio(h.Celda_Editable(f, c).estilo);
    despuesCambio();
}

void TFormEditarHojaCalc::Ocultar(bool filas, bool ocultar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    // Hidden rows and columns are index sets, so hiding twice or unhiding a visible one does
    // nothing.
    QSet<int> &conjunto = filas ? h.filasOcultas : h.columnasOcultas;
    for (int i = filas ? r->fila1 : r->columna1; i <= (filas ? r->fila2 : r->columna2); ++i)
        ocultar ? void(conjunto.insert(i)) : void(conjunto.remove(i));
    despuesCambio();
}

void TFormEditarHojaCalc::Fijar(bool filas, bool fijar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    // The lock count is the index of the first selected row or column. For example, with row index
    // 4 selected, rows 0 to 3 stay in place. Unlocking always sets 0, whatever the selection is.
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    // Locking keeps everything above (or left of) the selection in place.
    (filas ? h.filasFijas : h.columnasFijas) = fijar ? (filas ? r->fila1 : r->columna1) : 0;
    despuesCambio();
}

// ---------------------------------------------------------------------------------------------
// Totals, calculation, clipboard

void TFormEditarHojaCalc::Total(const QString &funcion)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    // The formula goes in the row just below the selection, so a selection that ends on the last
    // row gets nothing.
    if (m_p.modo == 0 || !r || r->fila2 + 1 >= MaxFilasHoja)
        return;
    guardarPaso();
    tLibroCalculo &libro = m_vista->Libro();
    // Written in the first column. For example, a selection of B2:B5 with "SUM" puts =SUM(B2:B5)
    // into B6.
    libro.Entrar(m_vista->Hoja_Actual(), r->fila2 + 1, r->columna1,
                 QStringLiteral("=%1(%2)").arg(funcion, Referencia_Rango(*r)));
    // Recalculated even with automatic calculation off, so the total shows its value at once.
    libro.Recalcular();
    despuesCambio();
}

void TFormEditarHojaCalc::Recalcular()
{
    // No undo step and no modified mark: values are only recomputed and the model reloads them.
    m_vista->Libro().Recalcular();
    m_vista->Modelo()->Recargar();
}

void TFormEditarHojaCalc::Copiar(bool cortar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (!r)
        return;
    QStringList filas;
    for (int f = r->fila1; f <= r->fila2; ++f) {
        QStringList celdas;
        for (int c = r->columna1; c <= r->columna2; ++c)
            celdas << m_vista->Libro().Texto_Mostrado(m_vista->Hoja_Actual(), f, c);
        filas << celdas.join('\t');
    }
    QApplication::clipboard()->setText(filas.join('\n'));
    // In view mode, Cut only copies. Cutting empties the cells' text and keeps their styles.
    if (cortar && m_p.modo != 0) {
        guardarPaso();
        for (int f = r->fila1; f <= r->fila2; ++f)
            for (int c = r->columna1; c <= r->columna2; ++c)
                m_vista->Libro().Entrar(m_vista->Hoja_Actual(), f, c, QString());
        despuesCambio();
    }
}

void TFormEditarHojaCalc::Pegar()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    const QString texto = QApplication::clipboard()->text();
    if (m_p.modo == 0 || !r || texto.isEmpty())
        return;
    guardarPaso();
    tLibroCalculo &libro = m_vista->Libro();
    // Automatic calculation is off while cells are entered, so there is a single recalculation at
    // the end instead of one per cell.
    const bool automatico = libro.calculoAutomatico;
    libro.calculoAutomatico = false;
    const QStringList filas = texto.split('\n');
    // Rows and columns that would pass the sheet's limits are dropped.
    for (int i = 0; i < filas.size() && r->fila1 + i < MaxFilasHoja; ++i) {
        // Clipboard text that ends in a newline leaves an empty last piece: "1\t2\n" splits into
        // "1\t2" and "", and that last piece is skipped.
        if (i == filas.size() - 1 && filas[i].isEmpty())
            break;
        const QStringList celdas = filas[i].split('\t');
        for (int j = 0; j < celdas.size() && r->columna1 + j < MaxColumnasHoja; ++j) {
            // Text that starts with "=" (after trimming) but does not parse as a formula is stored
            // with a leading apostrophe in front of the untrimmed text.
            const QString valor = celdas[j].trimmed().startsWith('=') && !Validar_Formula(celdas[j].trimmed().mid(1))
                                    ? '\'' + celdas[j] : celdas[j];
            // Removing \r handles CRLF line ends: "1\r\n2" puts "1" and "2" in two rows.
            libro.Entrar(m_vista->Hoja_Actual(), r->fila1 + i, r->columna1 + j, QString(valor).remove('\r'));
        }
    }
    libro.calculoAutomatico = automatico;
    if (automatico)
        libro.Recalcular();
    despuesCambio();
}

// ---------------------------------------------------------------------------------------------
// Printing

void TFormEditarHojaCalc::Fijar_Area_Impresion()
{
    // Available in view mode too. Setting a print area neither makes an undo step nor marks the
    // window modified.
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (!r)
        return;
    if (r->esCelda()
        && !Confirmar(QString(),
                      QStringLiteral("You've selected a single cell for print area.\r\n\r\nIf this is correct, click Accept."
                                     "\r\n\r\nIf you selected a single cell by mistake, click Cancel, select the cells you "
                                     "want to include, and then click \"Set Print Area\" again."),
                      true, BotonesAviso::AceptarCancelar, TipoAviso::Confirmacion))
        return;
    // The area belongs to the current sheet only, and it replaces any previous one.
    m_vista->Libro().Hoja(m_vista->Hoja_Actual()).areaImpresion = *r;
    Avisar(QString(), QStringLiteral("Only the selected print area will be shown in the reports."), TipoAviso::Informacion);
    actualizarEstado();
}

void TFormEditarHojaCalc::Quitar_Area_Impresion()
{
    m_vista->Libro().Hoja(m_vista->Hoja_Actual()).areaImpresion.reset();
    actualizarEstado();
}

void TFormEditarHojaCalc::Imprimir(bool imprimir)
{
    // false previews and true prints; the title comes from Titulo_Impresion.
    if (Servicios_Hoja_Calc().imprimir)
        Servicios_Hoja_Calc().imprimir(m_vista, Titulo_Impresion(), imprimir);
}

// ---------------------------------------------------------------------------------------------
// Formatting

void TFormEditarHojaCalc::crearAccionesFormato()
{
    using T = TFormEditarHojaCalc;
    // These actions are created after crearAcciones, because the loops below look up the style and
    // sheet actions it made.
    nuevaAccion("AccFormatoCeldas", "Format cells...", &T::Formato_Celdas, true);
    nuevaAccion("AccColorFuente", "Font color", &T::Elegir_Color_Texto, true);
    const struct { const char *nombre, *texto; AlineacionH alineacion; } alineaciones[] = {
        {"AccAlinearIzquierda", "Align left", AlineacionH::Izquierda},
        {"AccAlinearCentro", "Center", AlineacionH::Centro},
        {"AccAlinearDerecha", "Align right", AlineacionH::Derecha}};
    for (const auto &a : alineaciones) {
        const AlineacionH alineacion = a.alineacion;
        QAction *accion = nuevaAccion(a.nombre, a.texto, nullptr, true);
        accion->setCheckable(true);
        // Pressing the pressed button gives the cells back their general alignment.
        connect(accion, &QAction::triggered, this,
                [this, alineacion](bool pulsado) { Alinear(pulsado ? alineacion : AlineacionH::General); });
    }
    const struct { const char *nombre, *texto; TipoBordes tipo; } bordes[] = {
        {"AccBordeNinguno", "No border", TipoBordes::Ninguno}, {"AccBordeTodos", "All borders", TipoBordes::Todos},
        {"AccBordeExterior", "Outside borders", TipoBordes::Exterior}, {"AccBordeIzquierdo", "Left border", TipoBordes::Izquierdo},
        {"AccBordeSuperior", "Top border", TipoBordes::Superior}, {"AccBordeDerecho", "Right border", TipoBordes::Derecho},
        {"AccBordeInferior", "Bottom border", TipoBordes::Inferior},
        {"AccBordeGrueso", "Thick box border", TipoBordes::GruesoExterior},
        {"AccBordeDobleInferior", "Bottom double border", TipoBordes::DobleInferior}};
    for (const auto &b : bordes) {
        const TipoBordes tipo = b.tipo;
        connect(nuevaAccion(b.nombre, b.texto, nullptr, true), &QAction::triggered, this, [this, tipo] { Aplicar_Bordes(tipo); });
    }
    connect(nuevaAccion("AccAutoajustar", "AutoFit selection", nullptr, true), &QAction::triggered, this,
            [this] { Autoajustar(false); });
    connect(nuevaAccion("AccAutoajustarFilas", "AutoFit row height", nullptr, true), &QAction::triggered, this,
            [this] { Autoajustar(true); });
    connect(nuevaAccion("AccAnchoDefecto", "Default column width", nullptr, true), &QAction::triggered, this,
            [this] { Tamano_Defecto(false); });
    connect(nuevaAccion("AccAltoDefecto", "Default row height ", nullptr, true), &QAction::triggered, this,
            [this] { Tamano_Defecto(true); });
    connect(nuevaAccion("AccCombinarCeldas", "Merge cells", nullptr, true), &QAction::triggered, this,
            [this] { Combinar(true, false); });
    connect(nuevaAccion("AccSepararCombinadas", "Split merged cells", nullptr, true), &QAction::triggered, this,
            [this] { Combinar(false); });
    nuevaAccion("AccMoverCopiarHoja", "&Move or Copy...", &T::Mover_Copiar_Hoja, true);
    nuevaAccion("AccOcultarHoja", "Hide", &T::Ocultar_Hoja, true);
    nuevaAccion("AccMostrarHoja", "Show", &T::Mostrar_Hoja, true);
    // Created as non-editing, but crearBarras adds it to the editing list along with the rest of
    // the font bar.
    nuevaAccion("AccConfigurarPagina", "Print Set&up...", &T::Configurar_Pagina, false);
    // The style buttons show the current cell's state.
    for (const char *n : {"AccNegrita", "AccCursiva", "AccSubrayado", "AccTachado"})
        Accion(QString::fromLatin1(n))->setCheckable(true);
    // The sheet commands on the tabs' own menu.
    m_vista->Pestanas()->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Checkable so that actualizarCajas can show the current cell's style. The tabs then get the
    // sheet commands as their right-click menu.
    for (const char *n : {"AccNuevaHoja", "AccRenombrarHoja", "AccBorrarHoja", "AccMoverCopiarHoja", "AccOcultarHoja",
                          "AccMostrarHoja"})
        m_vista->Pestanas()->addAction(Accion(QString::fromLatin1(n)));
}

QToolBar *TFormEditarHojaCalc::crearBarraFormato()
{
    auto *b = new QToolBar(QStringLiteral("Format"), this);
    b->setObjectName(QStringLiteral("BarraFuente"));
    m_cajaFuente = new QFontComboBox(b);
    m_cajaFuente->setObjectName(QStringLiteral("CbFuente"));
    // Both scalable and bitmap fonts are listed. A chosen font applies to the whole selection.
    m_cajaFuente->setFontFilters(QFontComboBox::ScalableFonts | QFontComboBox::NonScalableFonts);
    m_cajaFuente->setCurrentFont(QFont(m_vista->Libro().fuenteDefecto));
    connect(m_cajaFuente, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) { Fijar_Fuente(f.family()); });
    m_cajaTamano = new QComboBox(b);
    m_cajaTamano->setObjectName(QStringLiteral("CbTamano"));
    m_cajaTamano->setEditable(true);
    for (int t : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_cajaTamano->addItem(QString::number(t));
    m_cajaTamano->setCurrentText(QStringLiteral("10"));
    // textActivated only fires when the user picks an item or presses Enter. Sizes from 1 to 409
    // points are applied; anything else, such as "0", "abc" or "500", puts the current cell's size
    // back into the box.
    connect(m_cajaTamano, &QComboBox::textActivated, this, [this](const QString &t) {
        bool ok = false;
        const double puntos = t.toDouble(&ok);
        if (ok && puntos >= 1 && puntos <= 409)
            Fijar_Tamano(puntos);
        else
            actualizarCajas();
    });
    b->addWidget(m_cajaFuente);
    b->addWidget(m_cajaTamano);
    b->addAction(Accion("AccColorFuente"));
    b->addSeparator();
    for (const char *n : {"AccAlinearIzquierda", "AccAlinearCentro", "AccAlinearDerecha"})
        b->addAction(Accion(QString::fromLatin1(n)));
    auto *bordes = new QToolButton(b);
    bordes->setObjectName(QStringLiteral("BtnBordes"));
    bordes->setText(QStringLiteral("Borders"));
    bordes->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(bordes);
    menu->setObjectName(QStringLiteral("MenuBordes"));
    for (const char *n : {"AccBordeNinguno", "AccBordeTodos", "AccBordeExterior", "AccBordeIzquierdo", "AccBordeSuperior",
                          "AccBordeDerecho", "AccBordeInferior", "AccBordeGrueso", "AccBordeDobleInferior"})
        menu->addAction(Accion(QString::fromLatin1(n)));
    bordes->setMenu(menu);
    b->addWidget(bordes);
    b->addSeparator();
    for (const char *n : {"AccFormatoCeldas", "AccAutoajustar", "AccAutoajustarFilas", "AccAnchoDefecto", "AccAltoDefecto",
                          "AccCombinarCeldas", "AccSepararCombinadas", "|", "AccMoverCopiarHoja", "AccOcultarHoja",
                          "AccMostrarHoja", "|", "AccConfigurarPagina"})
        qstrcmp(n, "|") == 0 ? void(b->addSeparator()) : b->addAction(Accion(QString::fromLatin1(n)));
    layout()->addWidget(b);
    return b;
}

void TFormEditarHojaCalc::crearBarraCelda()
{
    auto *b = new QToolBar(QStringLiteral("Cell"), this);
    b->setObjectName(QStringLiteral("BarraCelda"));
    // Each box has a fixed pixel width: 70 for the cell reference and 110 for the selection.
    const auto caja = [b](const char *nombre, int ancho) {
        auto *e = new QLineEdit(b);
        e->setObjectName(QString::fromLatin1(nombre));
        e->setFixedWidth(ancho);
        return e;
    };
    m_cajaCelda = caja("EdCelda", 70);
    m_cajaCelda->setToolTip(QStringLiteral("Cell"));
    m_cajaSeleccion = caja("EdSeleccion", 110);
    m_cajaSeleccion->setToolTip(QStringLiteral("Selection cells"));
    for (QLineEdit *e : {m_cajaCelda, m_cajaSeleccion})
        connect(e, &QLineEdit::returnPressed, this, [this, e] {
            if (Ir_A_Celda(e->text()))
                m_vista->Tabla()->setFocus();
        });
    auto *etiqueta = new QLabel(QStringLiteral(" Cell &text  = "), b);
    etiqueta->setObjectName(QStringLiteral("LblTextoCelda"));
    m_cajaTexto = new QLineEdit(b);
    m_cajaTexto->setObjectName(QStringLiteral("EdTextoCelda"));
    etiqueta->setBuddy(m_cajaTexto);
    // Enter writes the box through the model's setData with EditRole, not into the book directly.
    connect(m_cajaTexto, &QLineEdit::returnPressed, this, &TFormEditarHojaCalc::entrarTextoCaja);
    b->addWidget(m_cajaCelda);
    b->addWidget(m_cajaSeleccion);
    b->addWidget(etiqueta);
    b->addWidget(m_cajaTexto);
    layout()->addWidget(b);
}

void TFormEditarHojaCalc::actualizarCajas()
{
    // Returns early until crearBarraCelda has made the boxes, since actualizarEstado can run
    // before that.
    if (!m_cajaCelda)
        return;
    const QModelIndex actual = m_vista->Tabla()->currentIndex();
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    m_cajaCelda->setText(actual.isValid() ? Referencia_Celda(actual.row(), actual.column()) : QString());
    m_cajaSeleccion->setText(r ? Referencia_Rango(*r) : QString());
    // Texto_Edicion gives the text used for editing, which for a formula cell is its formula
    // rather than the displayed value.
    m_cajaTexto->setText(actual.isValid() ? m_vista->Libro().Texto_Edicion(m_vista->Hoja_Actual(), actual.row(), actual.column())
                                          : QString());
    m_cajaTexto->setReadOnly(m_p.modo == 0);
    const tCelda *c = actual.isValid() ? m_vista->Libro().Hoja(m_vista->Hoja_Actual()).Celda(actual.row(), actual.column()) : nullptr;
    // An empty position shows a default style.
    const tEstiloCelda e = c ? c->estilo : tEstiloCelda();
    {
        // Without the blockers, filling the boxes would fire currentFontChanged and restyle the
        // selection with the font just shown.
        const QSignalBlocker b1(m_cajaFuente), b2(m_cajaTamano);
        m_cajaFuente->setCurrentFont(QFont(e.fuente.isEmpty() ? m_vista->Libro().fuenteDefecto : e.fuente));
        // A size of 0 means the book's default: with tamanoDefecto 10, the box shows "10".
        m_cajaTamano->setCurrentText(QString::number(e.tamano > 0 ? e.tamano : m_vista->Libro().tamanoDefecto));
    }
    // The buttons reflect the current cell only, not the whole selection.
    Accion("AccNegrita")->setChecked(e.negrita);
    Accion("AccCursiva")->setChecked(e.cursiva);
    Accion("AccSubrayado")->setChecked(e.subrayado);
    Accion("AccTachado")->setChecked(e.tachado);
    Accion("AccAlinearIzquierda")->setChecked(e.alineacionH == AlineacionH::Izquierda);
    Accion("AccAlinearCentro")->setChecked(e.alineacionH == AlineacionH::Centro);
    Accion("AccAlinearDerecha")->setChecked(e.alineacionH == AlineacionH::Derecha);
}

void TFormEditarHojaCalc::entrarTextoCaja()
{
    const QModelIndex actual = m_vista->Tabla()->currentIndex();
    if (m_p.modo == 0 || !actual.isValid())
        return;
    m_vista->Modelo()->setData(actual, m_cajaTexto->text(), Qt::EditRole);
    actualizarCajas();
}

bool TFormEditarHojaCalc::Ir_A_Celda(const QString &referencia)
{
    if (m_vista->Ir_A(referencia)) {
        actualizarCajas();
        return true;
    }
    Avisar(QString(), QStringLiteral("\"%1\" is not a cell or a block of cells (for example B3 or A1:C4).").arg(referencia.trimmed()),
           TipoAviso::Advertencia);
    // Refreshed on failure too, so that the boxes show the real position instead of the rejected
    // text.
    actualizarCajas();
    return false;
}

void TFormEditarHojaCalc::Formato_Celdas()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    const tCelda *c = m_vista->Libro().Hoja(m_vista->Hoja_Actual()).Celda(r->fila1, r->columna1);
    const tEstiloCelda antes = c ? c->estilo : tEstiloCelda();
    // The dialog starts from the top-left cell's style, with its number as the sample, or 1234.5
    // when that cell holds no number.
    const double ejemplo = c && c->valor.tipo == tValor::Tipo::Numero ? c->valor.numero : 1234.5;
    const std::optional<tEstiloCelda> despues = Servicios_Hoja_Calc().formatoCeldas(this, antes, ejemplo);
    // Cancel or an unchanged style makes no undo step.
    if (!despues || *despues == antes)
        return;
    // Each cell gets Aplicar_Cambios_Estilo with the dialog's starting and final styles and the
    // cell's own style.
    Cambiar_Estilo([&](tEstiloCelda &e) { Aplicar_Cambios_Estilo(antes, *despues, e); });
}

void TFormEditarHojaCalc::Aplicar_Bordes(TipoBordes tipo)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    for (int f = r->fila1; f <= r->fila2; ++f) {
        for (int c = r->columna1; c <= r->columna2; ++c) {
            // The sides of this cell that lie on the selection's outline.
            const int exterior = (c == r->columna1 ? BordeIzquierdo : 0) | (f == r->fila1 ? BordeSuperior : 0)
                               | (c == r->columna2 ? BordeDerecho : 0) | (f == r->fila2 ? BordeInferior : 0);
            // The outline sides come from the selection's edges. For A1:B2, A1 gets left and top,
            // and B2 gets right and bottom; a single cell gets all four sides.
            int lados = 0;
            EstiloBorde estilo = EstiloBorde::Fino;
            switch (tipo) {
            case TipoBordes::Ninguno: break;
            case TipoBordes::Todos: lados = BordesTodos; break;
            case TipoBordes::Exterior: lados = exterior; break;
            case TipoBordes::GruesoExterior: lados = exterior; estilo = EstiloBorde::Grueso; break;
            case TipoBordes::Izquierdo: lados = exterior & BordeIzquierdo; break;
            case TipoBordes::Superior: lados = exterior & BordeSuperior; break;
            case TipoBordes::Derecho: lados = exterior & BordeDerecho; break;
            case TipoBordes::Inferior: lados = exterior & BordeInferior; break;
            case TipoBordes::DobleInferior: lados = exterior & BordeInferior; estilo = EstiloBorde::Doble; break;
            }
            // Nothing to add here, or nothing to take off a cell that does not exist.
            if ((tipo != TipoBordes::Ninguno && lados == 0) || (tipo == TipoBordes::Ninguno && !h.Celda(f, c)))
                continue;
            // Only the sides named change: the others keep their own line.
            tEstiloCelda &e = h.Celda_Editable(f, c).estilo;
            // "No border" clears all sides, but only on cells that already exist, so it never
            // creates empty ones.
            if (tipo == TipoBordes::Ninguno)
                e.Quitar_Bordes(BordesTodos);
            else
                e.Poner_Bordes(lados, estilo);
        }
    }
    despuesCambio();
}

void TFormEditarHojaCalc::Alinear(AlineacionH alineacion)
{
    Cambiar_Estilo([alineacion](tEstiloCelda &e) { e.alineacionH = alineacion; });
    // The click toggles only the pressed button, so the boxes and buttons are refreshed to show
    // the one alignment that now applies.
    actualizarCajas();
}

void TFormEditarHojaCalc::Fijar_Fuente(const QString &fuente)
{
    Cambiar_Estilo([fuente](tEstiloCelda &e) { e.fuente = fuente; });
}

void TFormEditarHojaCalc::Fijar_Tamano(double puntos)
{
    Cambiar_Estilo([puntos](tEstiloCelda &e) { e.tamano = puntos; });
}

void TFormEditarHojaCalc::Elegir_Color_Texto()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    const tCelda *c = m_vista->Libro().Hoja(m_vista->Hoja_Actual()).Celda(r->fila1, r->columna1);
    // A negative colorTexto means the cell has no colour of its own, and the dialog then starts on
    // black.
    const QColor actual = c && c->estilo.colorTexto >= 0 ? QColor(QRgb(c->estilo.colorTexto)) : QColor(Qt::black);
    if (const std::optional<QColor> color = Servicios_Hoja_Calc().elegirColor(this, actual)) {
        // Stored without alpha, as 0xRRGGBB: opaque red 0xFFFF0000 becomes 0xFF0000.
        const qint64 rgb = qint64(color->rgb() & 0xFFFFFF);
        Cambiar_Estilo([rgb](tEstiloCelda &e) { e.colorTexto = rgb; });
    }
}

void TFormEditarHojaCalc::Autoajustar(bool filas)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    m_vista->Autoajustar(*r, filas);
    despuesCambio();
}

void TFormEditarHojaCalc::Tamano_Defecto(bool filas)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    // Removing a stored height or width returns that row or column to the default size.
    for (int i = filas ? r->fila1 : r->columna1; i <= (filas ? r->fila2 : r->columna2); ++i)
        filas ? void(h.altosFila.remove(i)) : void(h.anchosColumna.remove(i));
    despuesCambio();
}

void TFormEditarHojaCalc::Guardar_Tamanos(const QList<tTamanoHoja> &tamanos)
{
    // Drags in view mode, or drags with no sizes, make no step.
    if (m_p.modo == 0 || tamanos.isEmpty())
        return;
    guardarPaso();
    m_vista->Fijar_Tamanos(tamanos);
    despuesCambio();
}

// ---------------------------------------------------------------------------------------------
// Sheets

void TFormEditarHojaCalc::Mover_Copiar_Hoja()
{
    if (m_p.modo == 0)
        return;
    tLibroCalculo &libro = m_vista->Libro();
    const int hoja = m_vista->Hoja_Actual();
    const auto eleccion = Servicios_Hoja_Calc().moverCopiarHoja(this, libro, hoja);
    if (!eleccion)
        return;
    const auto [antesDe, copia] = *eleccion;
    // Clamped to 0..Num_Hojas, where Num_Hojas means after the last sheet.
    const int destino = qBound(0, antesDe, libro.Num_Hojas());
    // Moving a sheet before itself or before the next one leaves the book as it is.
    if (!copia && (destino == hoja || destino == hoja + 1))
        return;
    // A move removes the sheet first, so targets past it shift by one. For example, with four
    // sheets, moving sheet 1 before sheet 3 gives new index 2. A copy gets the index that
    // Copiar_Hoja returns.
    guardarPaso();
    int nueva;
    if (copia) {
        nueva = libro.Copiar_Hoja(hoja, destino);
    } else {
        nueva = destino > hoja ? destino - 1 : destino;
        libro.Mover_Hoja(hoja, nueva);
    }
    despuesCambio();
    // The view switches to the moved or copied sheet, then the state is refreshed for it.
    m_vista->Fijar_Hoja(nueva);
    actualizarEstado();
}

void TFormEditarHojaCalc::Ocultar_Hoja()
{
    if (m_p.modo == 0)
        return;
    tLibroCalculo &libro = m_vista->Libro();
    const int hoja = m_vista->Hoja_Actual();
    // At least one sheet stays visible.
    if (libro.Num_Hojas_Visibles() <= 1) {
        Avisar(QString(), QStringLiteral("A workbook must keep at least one visible sheet."), TipoAviso::Advertencia);
        return;
    }
    guardarPaso();
    libro.Ocultar_Hoja(hoja, true);
    despuesCambio();
}

void TFormEditarHojaCalc::Mostrar_Hoja()
{
    if (m_p.modo == 0)
        return;
    tLibroCalculo &libro = m_vista->Libro();
    QStringList nombres;
    QList<int> indices;
    // `indices` runs in step with `nombres`, so the position chosen in the list maps back to the
    // sheet's real index.
    for (int i = 0; i < libro.Num_Hojas(); ++i)
        if (libro.Hoja(i).oculta) {
            nombres << libro.Hoja(i).nombre;
            indices << i;
        }
    if (nombres.isEmpty()) {
        Avisar(QString(), QStringLiteral("No sheet of this workbook is hidden."), TipoAviso::Informacion);
        return;
    }
    const int elegida = Servicios_Hoja_Calc().elegirHojaOculta(this, nombres);
    if (elegida < 0 || elegida >= indices.size())
        return;
    guardarPaso();
    libro.Ocultar_Hoja(indices[elegida], false);
    despuesCambio();
    // The sheet that becomes visible again is also shown.
    m_vista->Fijar_Hoja(indices[elegida]);
    actualizarEstado();
}

void TFormEditarHojaCalc::Configurar_Pagina()
{
    // The layout is changed in place only when the dialog is accepted, and the printer object's
    // property is then refreshed to carry it.
    if (Servicios_Hoja_Calc().configurarPagina && Servicios_Hoja_Calc().configurarPagina(this, m_pagina))
        m_impresora->setProperty("pagina", QVariant::fromValue(m_pagina));
}

// ---------------------------------------------------------------------------------------------
// Closing and settings

void TFormEditarHojaCalc::reject()
{
    // Covers Esc and the close button. Discarding changes requires confirmation.
    if (m_modificado
        && !Confirmar(QString(), TextoModificada + QStringLiteral("Do you want to DISCARD the changes and exit?")))
        return;
    // A window without unsaved changes closes with Accepted, so closing after Save reports
    // success, while discarded changes report Rejected.
    done(m_modificado ? QDialog::Rejected : QDialog::Accepted);
}

void TFormEditarHojaCalc::done(int resultado)
{
    // Every way of closing goes through done(), so the settings are saved every time.
    guardarOpciones();
    tFormBase<QDialog>::done(resultado);
}

void TFormEditarHojaCalc::leerOpciones()
{
    const QByteArray &b = Opciones().OpcionesHojaCalc;
    const QRect pantalla = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The stored position is used only when the block is long enough, the stored width plus height
    // is positive and the window-position option is on.
    if (b.size() >= PosVista + 8 && Opciones().PosicionVentanas && leerEntero(b, 9) + leerEntero(b, 13) > 0) {
        setGeometry(leerEntero(b, 1), leerEntero(b, 5), leerEntero(b, 9), leerEntero(b, 13));
        // A state byte of 2 means the window was maximised.
        if (quint8(b[0]) == 2)
            setWindowState(Qt::WindowMaximized);
    } else {
        // Otherwise the window is 90% of the available screen, centred: on a 1920x1080 screen at
        // the origin, 1728x972 at (96, 54).
        const QSize tamano(pantalla.width() * 9 / 10, pantalla.height() * 9 / 10);
        setGeometry(QRect(pantalla.center() - QPoint(tamano.width() / 2, tamano.height() / 2), tamano));
    }
    // The view block counts only once marker 255 has been written, and only while the
    // window-settings option is on.
    if (b.size() >= PosVista + 8 && Opciones().ParamVentanas && quint8(b[PosVista]) == 255) {
        Accion("AccPinturaBuffer")->setChecked(b[PosVista + 1] != 0);
        // The stored byte says whether the flat (Office XP) look is on.
        Accion("AccBiselado")->setChecked(b[PosVista + 2] == 0);
        Accion("AccVerTitulos")->setChecked(b[PosVista + 3] != 0);
        Accion("AccVerRejilla")->setChecked(b[PosVista + 4] != 0);
        Accion("AccVerCabeceras")->setChecked(b[PosVista + 5] != 0);
        Accion("AccVerFormulas")->setChecked(b[PosVista + 6] != 0);
        // Setting this runs its toggled handler on the book as it is now.
        Accion("AccCalculoAutomatico")->setChecked(b[PosVista + 7] != 0);
    }
}

void TFormEditarHojaCalc::guardarOpciones()
{
    QByteArray &b = Opciones().OpcionesHojaCalc;
    // A short or empty block is padded with zeros up to the 25 bytes used here.
    if (b.size() < PosVista + 8)
        b.resize(PosVista + 8, '\0');
    const bool maximizada = isMaximized();
    b[0] = char(maximizada ? 2 : 0);
    // The geometry is only stored while the window is in its normal state, so a maximised or
    // minimised close keeps the previous position.
    if (!maximizada && !isMinimized()) {
        const QRect g = geometry();
        escribirEntero(b, 1, g.x());
        escribirEntero(b, 5, g.y());
        escribirEntero(b, 9, g.width());
        escribirEntero(b, 13, g.height());
    }
    b[PosVista] = char(255);
    // Each bool is written as byte 0 or 1, and the bevel switch is stored inverted, as
    // leerOpciones expects.
    b[PosVista + 1] = Accion("AccPinturaBuffer")->isChecked();
    b[PosVista + 2] = !Accion("AccBiselado")->isChecked();
    b[PosVista + 3] = Accion("AccVerTitulos")->isChecked();
    b[PosVista + 4] = Accion("AccVerRejilla")->isChecked();
    b[PosVista + 5] = Accion("AccVerCabeceras")->isChecked();
    b[PosVista + 6] = Accion("AccVerFormulas")->isChecked();
    b[PosVista + 7] = Accion("AccCalculoAutomatico")->isChecked();
}

// ---------------------------------------------------------------------------------------------

bool Editar_HojaCalc(const tParametrosHojaCalc &parametros)
{
    // Returns false at once while another window is open, without showing anything.
    if (TFormEditarHojaCalc::Abierta())
        return false;
    TFormEditarHojaCalc ventana(parametros, QApplication::activeWindow());
    // Modal: true only when the window closes with Accepted.
    return ventana.exec() == QDialog::Accepted;
}

void Registrar_Hoja_Calculo()
{
    tServiciosComun &s = Servicios_Comun();
    // These hooks let other modules open, query and preview spreadsheets through the common
    // services.
    s.editarHojaCalc = Editar_HojaCalc;
    s.hojaCalcAbierta = [] { return TFormEditarHojaCalc::Abierta() != nullptr; };
    s.imprimirHojaCalc = [](QWidget *libro, const QString &titulo) {
        // Only a tVistaHojaCalc widget is previewed; any other widget, or a missing print entry,
        // does nothing.
        if (auto *vista = qobject_cast<tVistaHojaCalc *>(libro); vista && Servicios_Hoja_Calc().imprimir)
            Servicios_Hoja_Calc().imprimir(vista, titulo, false);
    };
}

} // namespace vandolin

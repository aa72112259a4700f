// The word processor window.  Body, header and footer are three QTextDocuments shown one at a
// time in the editor; RTF (our own reader and writer) is the stored format.

#include "media/EditarDocRtf.h"

#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "media/EditarDocRtfPages.h"
#include "media/ImpresionDocRtf.h"
#include "media/ReglaDocRtf.h"
#include "media/Rtf.h"
#include "media/VistaDocRtf.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "settings/Opciones.h"
#include "shell/ComunVentanas.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Guarded pointer to the window that is open; it turns null by itself when that window is
// destroyed, and Abrir_Documento_Rtf refuses to open a second window while it is set.
QPointer<TFormEditarDocRtf> s_abierto;

constexpr int PeriodoTitulo = 10000;   // the title's minute counts are refreshed this often
// Delay in milliseconds before another try when an auto-save falls due while the window is not
// active, in place of a whole auto-save period.
constexpr int ReintentoInactiva = 10000;
const QString FiltroRtf = QStringLiteral("RTF Files (*.rtf)");
const QString FiltroDocumentos = QStringLiteral("RTF Files (*.rtf);;Text Files (*.txt);;All Files (*)");
constexpr QSize TamanoMinimoVistaPrevia(450, 350);

// %1 takes the action the user asked for, such as "exit" or "edit a new document".
const QString PreguntaDescartar = QStringLiteral("The document has been modified.\r\rDo you want to DISCARD the changes and %1?");

// Decodes a non-RTF file or field as UTF-8; if the result holds any replacement character, it
// starts again and maps each byte on its own through Caracter_Cp1252, so one byte always gives one
// character.
QString Leer_Texto_Plano(const QByteArray &datos)
{
    QString texto = QString::fromUtf8(datos);
    if (!texto.contains(QChar::ReplacementCharacter))
        return texto;
    texto.clear();
    for (char c : datos)
        texto += Caracter_Cp1252(uchar(c));
    return texto;
}

// Scales the paper size by 72/96 into points, so 96 units become 72 points; FuzzyMatch lets a size
// close to a standard one take that standard size.
QPageSize Tamano_Pagina(QSizeF papel)
{
    return QPageSize(papel * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
}

} // namespace

// The steps run in a fixed order: components before menus (the toolbars and actions need the
// editor), menus before the options (placing bars and marking menus uses them), and loading before
// the read-only state and the undo stacks are set.
TFormEditarDocRtf::TFormEditarDocRtf(const tParametrosDocRtf &parametros, QWidget *padre)
    : tFormBase<QDialog>(padre), m_parametros(parametros)
{
    setObjectName(QStringLiteral("FormEditarDocRtf"));
    setProperty("HelpContext", 470);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    reloj = [] { return QDateTime::currentDateTime(); };
    elegirFicheroGuardar = [this](const QString &titulo, const QString &inicial, const QString &filtro) {
        return QFileDialog::getSaveFileName(this, titulo, inicial, filtro);
    };
    elegirFicheroAbrir = [this](const QString &titulo, const QString &inicial, const QString &filtro) {
        return QFileDialog::getOpenFileName(this, titulo, inicial, filtro);
    };
    esVentanaActiva = [this] { return isActiveWindow(); };
    abrirVinculo = [](const QString &destino) { return Abrir_Vinculo(destino); };
    // A record document is one that comes with a dataset; modes 0 and 3 make such a document
    // read-only, while a file document is never read-only.
    m_estado.documentoRegistro = parametros.datos != nullptr;
    m_estado.soloLectura = m_estado.documentoRegistro && (parametros.modo == 0 || parametros.modo == 3);
    m_estado.titulo = parametros.titulo;
    // The paper size is read once here and then drives the page layout, the ruler width, the page
    // count, printing, preview and PDF.
    m_papel = Papel_Impresora_Defecto();
    crearComponentes();
    crearMenus();
    aplicarOpciones();
    // While m_cargando is set, alCambiar ignores the documents' change signals, so filling them
    // here does not mark the document as modified.
    m_cargando = true;
    if (m_estado.documentoRegistro)
        cargarRegistro();
    else if (!parametros.fichero.isEmpty())
        leerFichero(parametros.fichero, false);
    // Copies the loaded header and footer mode to the menu and numbers the headings, even when
    // nothing was loaded.
    despuesDeCargar();
    aplicarFuenteDefecto();
    // Undo is cleared only after the default font is applied, so neither the loaded text nor its
    // font change can be undone.
    for (QTextDocument *d : m_documentos)
        d->clearUndoRedoStacks(); // undoing the loading would empty the document
    m_cargando = false;
    m_editor->setReadOnly(Solo_Lectura());
    m_acciones->Fijar_Solo_Lectura(Solo_Lectura());
    // A read-only mode 3 document is shown grey; other read-only documents get the plain read-only
    // look.
    Aspecto_Control(m_editor, !Solo_Lectura() ? TipoAspecto::Editable
                              : parametros.modo == 3 ? TipoAspecto::Gris : TipoAspecto::SoloLectura);
    m_editor->moveCursor(QTextCursor::Start);
    Comportamiento()->Completar_Creacion();
    Refrescar_Titulo();
    actualizarAcciones();
    // Set last, so that only a fully built window counts as open.
    s_abierto = this;
}

TFormEditarDocRtf::~TFormEditarDocRtf() = default;

bool TFormEditarDocRtf::Solo_Lectura() const { return m_estado.soloLectura; }

QTextEdit *TFormEditarDocRtf::Editor() const { return m_editor; }

// The clock is a replaceable hook; without one, the system time is used.
QDateTime TFormEditarDocRtf::ahora() const { return reloj ? reloj() : QDateTime::currentDateTime(); }

// Builds the three documents, the toolbar area, the area tabs, the ruler, the editor and the
// status bar, and wires the timers; the toolbars themselves are added later by crearBarras.
void TFormEditarDocRtf::crearComponentes()
{
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    // Index 0 is the body, 1 the header and 2 the footer; any edit to any of them goes through
    // alCambiar.
    for (QTextDocument *&d : m_documentos) {
        d = new QTextDocument(this);
        connect(d, &QTextDocument::contentsChanged, this, &TFormEditarDocRtf::alCambiar);
    }
    // An inner QMainWindow shown as a plain widget gives the dialog movable toolbar rows.
    m_zonaBarras = new QMainWindow(this);
    m_zonaBarras->setWindowFlags(Qt::Widget);
    m_zonaBarras->setObjectName(QStringLiteral("ZonaBarras"));
    m_zonaBarras->setAnimated(false); // a dropped toolbar takes its place at once
    auto *centro = new QWidget(m_zonaBarras);
    auto *capaCentro = new QVBoxLayout(centro);
    capaCentro->setContentsMargins(0, 0, 0, 0);
    capaCentro->setSpacing(0);
    m_zonaBarras->setCentralWidget(centro);
    m_areas = new QTabBar(centro);
    m_areas->setObjectName(QStringLiteral("TabAreas"));
    for (const char *area : {"Cuerpo", "Cabecera", "Pie"})
        m_areas->addTab(QString::fromUtf8(area));
    m_regla = new tReglaDocRtf(centro);
    m_editor = new tEditorDocRtf(centro);
    m_editor->setObjectName(QStringLiteral("WPRichText"));
    m_editor->setDocument(m_documentos[0]);
    m_editor->setAcceptRichText(true);
    // The filter on the viewport catches double clicks and clicks on links (see eventFilter).
    m_editor->viewport()->installEventFilter(this);
    m_editor->viewport()->setMouseTracking(true);
    auto *estado = new QStatusBar(this);
    estado->setObjectName(QStringLiteral("StatusBar"));
    // Panel 1 names the area being edited, panel 2 shows page/total, and panel 3, the only one
    // that stretches, shows progress messages.
    for (int i = 0; i < 4; ++i) {
        m_paneles[i] = new QLabel(estado);
        m_paneles[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        estado->addWidget(m_paneles[i], i == 3 ? 1 : 0);
    }
    m_paneles[1]->setText(QStringLiteral("Body"));
    capaCentro->addWidget(m_areas);
    capaCentro->addWidget(m_regla);
    capaCentro->addWidget(m_editor, 1);
    capa->addWidget(m_zonaBarras, 1);
    capa->addWidget(estado);
    connect(m_editor, &tEditorDocRtf::geometriaTextoCambiada, this, &TFormEditarDocRtf::actualizarRegla);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TFormEditarDocRtf::actualizarRegla);
    connect(m_editor, &QTextEdit::textChanged, this, &TFormEditarDocRtf::actualizarRegla); // paragraph formats
    connect(m_areas, &QTabBar::currentChanged, this, [this](int i) { Editar_Area(i); });
    // Finding the caret's page lays out the whole body, so this single-shot timer restarts on
    // every caret move and only computes after a 300 ms pause.
    m_temporizadorPagina = new QTimer(this);
    m_temporizadorPagina->setSingleShot(true);
    m_temporizadorPagina->setInterval(300);
    connect(m_temporizadorPagina, &QTimer::timeout, this, [this] {
        int total = 0;
        const int actual = Pagina_Del_Cursor(&total);
        m_paneles[2]->setText(QStringLiteral("%1/%2").arg(actual).arg(total));
    });
    connect(m_editor, &QTextEdit::cursorPositionChanged, m_temporizadorPagina, qOverload<>(&QTimer::start));
    // Repeats while the title shows time counts; Refrescar_Titulo stops it when nothing is
    // modified or auto-saved.
    m_temporizadorTitulo = new QTimer(this);
    m_temporizadorTitulo->setInterval(PeriodoTitulo);
    connect(m_temporizadorTitulo, &QTimer::timeout, this, &TFormEditarDocRtf::Refrescar_Titulo);
    // Single-shot: it is restarted by reiniciarTemporizador after each run.
    m_temporizadorAutoguardado = new QTimer(this);
    m_temporizadorAutoguardado->setSingleShot(true);
    connect(m_temporizadorAutoguardado, &QTimer::timeout, this, &TFormEditarDocRtf::Autoguardar);
}

// Builds the menu bar; each command action calls a member function and ignores its return value,
// and the toolbars are made at the end because they reuse these actions and the view toggles made
// by crearMenuVer.
void TFormEditarDocRtf::crearMenus()
{
    auto *barra = new QMenuBar(this);
    layout()->setMenuBar(barra);
    // Helper for a named action that calls a member function with no arguments when triggered.
    const auto accion = [this](QMenu *menu, const char *nombre, const QString &texto, auto metodo,
                               const QKeySequence &tecla = {}) {
        auto *a = menu->addAction(texto);
        a->setObjectName(QString::fromLatin1(nombre));
        a->setShortcut(tecla);
        connect(a, &QAction::triggered, this, [this, metodo] { (this->*metodo)(); });
        return a;
    };
    QMenu *fichero = barra->addMenu(QStringLiteral("&Archivo"));
    fichero->setObjectName(QStringLiteral("MnuArchivo"));
    m_accNuevo = accion(fichero, "AccNuevo", QStringLiteral("&Nuevo"), &TFormEditarDocRtf::Nuevo, QKeySequence::New);
    m_accAbrir = accion(fichero, "AccAbrir", QStringLiteral("&Abrir..."), &TFormEditarDocRtf::Abrir, QKeySequence::Open);
    m_accGuardar = accion(fichero, "AccGuardar", QStringLiteral("&Guardar"), &TFormEditarDocRtf::Guardar, QKeySequence::Save);
    m_accGuardarComo = accion(fichero, "AccGuardarComo", QStringLiteral("Guardar &como..."), &TFormEditarDocRtf::Guardar_Como);
    m_accGuardarSalir = accion(fichero, "AccGuardarSalir", QStringLiteral("Guardar y salir"), &TFormEditarDocRtf::Guardar_Y_Salir);
    m_accInsertar = accion(fichero, "AccInsertarFichero", QStringLiteral("Insertar fichero..."),
                           &TFormEditarDocRtf::Insertar_Fichero_Elegido);
    fichero->addSeparator();
    m_accImprimir = accion(fichero, "AccImprimir", QStringLiteral("Imprimir páginas..."), &TFormEditarDocRtf::Imprimir_Paginas, QKeySequence::Print);
    m_accPdf = accion(fichero, "AccCrearPdf", QStringLiteral("Crear PDF"), &TFormEditarDocRtf::Crear_Pdf);
    m_accPdf->setToolTip(QStringLiteral("Create PDF file"));
    fichero->addSeparator();
    auto *salir = fichero->addAction(QStringLiteral("&Salir"));
    salir->setObjectName(QStringLiteral("AccSalir"));
    connect(salir, &QAction::triggered, this, &QWidget::close);

    QMenu *ver = barra->addMenu(QStringLiteral("&Ver"));
    ver->setObjectName(QStringLiteral("MnuVer"));
    m_menuAutoguardado = ver->addMenu(Texto_Menu_Autoguardado(0));
    m_menuAutoguardado->setObjectName(QStringLiteral("MnuAutoguardado"));
    m_periodos = new QActionGroup(this);
    // Each period is kept in the action's data in milliseconds, minutes × 60000, so 5 minutes
    // becomes 300000; "Desactivado" holds 0.
    for (int minutos : MinutosAutoguardado) {
        QAction *a = m_menuAutoguardado->addAction(QStringLiteral("%1 min").arg(minutos));
        a->setObjectName(QStringLiteral("AccAutoguardado%1").arg(minutos));
        a->setCheckable(true);
        a->setData(minutos * 60000);
        m_periodos->addAction(a);
    }
    QAction *no = m_menuAutoguardado->addAction(QStringLiteral("Desactivado"));
    no->setObjectName(QStringLiteral("AccAutoguardadoNo"));
    no->setCheckable(true);
    no->setData(0);
    m_periodos->addAction(no);
    connect(m_periodos, &QActionGroup::triggered, this, [this](QAction *a) { Fijar_Periodo_Autoguardado(a->data().toInt()); });
    crearMenuVer(ver);
    QMenu *areas = barra->addMenu(QStringLiteral("Cabecera y &pie"));
    areas->setObjectName(QStringLiteral("MnuAreas"));
    const std::pair<const char *, const char *> comandosArea[] = {
        {"AccEditarCuerpo", "Editar cuerpo"}, {"AccEditarCabecera", "Editar cabecera"}, {"AccEditarPie", "Editar pie"}};
    // The menu's order matches the area numbers: 0 body, 1 header, 2 footer.
    for (int i = 0; i < 3; ++i) {
        QAction *a = areas->addAction(QString::fromUtf8(comandosArea[i].second));
        a->setObjectName(QString::fromLatin1(comandosArea[i].first));
        connect(a, &QAction::triggered, this, [this, i] { Editar_Area(i); });
    }

    areas->addSeparator();
    m_modosCabeceraPie = new QActionGroup(this);
    const std::pair<const char *, const char *> modos[] = {
        {"AccCabeceraNunca", "Nunca"}, {"AccCabeceraTodas", "En todas las páginas"},
        {"AccCabeceraNoPrimera", "No en la primera página"}, {"AccCabeceraSoloPrimera", "Solo en la primera página"}};
    // Each mode's position in the list is its value as tModoCabeceraPie.
    for (int i = 0; i < NumModosCabeceraPie; ++i) {
        QAction *a = areas->addAction(QString::fromUtf8(modos[i].second));
        a->setObjectName(QString::fromLatin1(modos[i].first));
        a->setCheckable(true);
        a->setData(i);
        m_modosCabeceraPie->addAction(a);
    }
    connect(m_modosCabeceraPie, &QActionGroup::triggered, this,
            [this](QAction *a) { Fijar_Modo_Cabecera_Pie(tModoCabeceraPie(a->data().toInt())); });
    areas->addSeparator();
    // Each entry: object name, menu text, area (1 header, 2 footer) and whether it loads (true) or
    // saves (false).
    const std::tuple<const char *, const char *, int, bool> ficheros[] = {
        {"AccCargarCabecera", "Cargar cabecera...", 1, true}, {"AccGuardarCabecera", "Guardar cabecera...", 1, false},
        {"AccCargarPie", "Cargar pie...", 2, true}, {"AccGuardarPie", "Guardar pie...", 2, false}};
    for (const auto &[nombre, texto, area, cargar] : ficheros) {
        QAction *a = areas->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromLatin1(nombre));
        // The structured bindings are copied into init-captures, since the language does not let a
        // lambda capture them directly.
        connect(a, &QAction::triggered, this, [this, area = area, cargar = cargar] {
            cargar ? Cargar_Cabecera_Pie(area) : Guardar_Cabecera_Pie(area);
        });
    }

    QMenu *documento = barra->addMenu(QStringLiteral("&Documento"));
    documento->setObjectName(QStringLiteral("MnuDocumento"));
    accion(documento, "AccIndice", QStringLiteral("Crear/actualizar el índice"), &TFormEditarDocRtf::Crear_Actualizar_Indice);
    accion(documento, "AccEsquemaLegal", QStringLiteral("Esquema legal"), &TFormEditarDocRtf::Esquema_Legal);
    accion(documento, "AccEsquemaDefecto", QStringLiteral("Esquema por defecto"), &TFormEditarDocRtf::Esquema_Por_Defecto);
    // The action is added at the end of the File menu and then moved so that it sits just before
    // "Imprimir páginas...".
    auto *vista = accion(fichero, "AccVistaPrevia", QStringLiteral("Vista previa"), &TFormEditarDocRtf::Vista_Previa);
    fichero->insertAction(m_accImprimir, vista);
    crearBarras();
}

// The "File" toolbar holds the window's own commands; the others come with the editor's actions.
void TFormEditarDocRtf::crearBarras()
{
    m_acciones = new tAccionesProcesador(m_editor, this);
    // After the editor's actions change headings, the body's outline numbering is redone.
    m_acciones->alCambiarTitulos = [this] { Renumerar_Esquema(*m_documentos[0]); };
    auto *archivo = new QToolBar(Nombre_Barra_Procesador(tBarraHerramientas::Archivo), this);
    archivo->setObjectName(QStringLiteral("TbArchivo"));
    archivo->addActions({m_accNuevo, m_accAbrir, m_accGuardar, m_accGuardarSalir, m_accImprimir, m_accPdf});
    // Slot 0 is the File bar; the slots from 1 on follow tBarraHerramientas and come from the
    // editor's actions.
    m_barras[0] = archivo;
    for (int i = 1; i < NumBarrasProcesador; ++i)
        m_barras[i] = m_acciones->Crear_Barra(tBarraHerramientas(i), m_zonaBarras);
    QToolBar *ver = m_barras[int(tBarraHerramientas::Ver)];
    ver->addSeparator();
    // Only the first four view switches go on the View toolbar; all six are in the View menu.
    for (tVistaProcesador v : {tVistaProcesador::Reglas, tVistaProcesador::CaracteresEspeciales,
                               tVistaProcesador::LineasRejilla, tVistaProcesador::AjusteLinea})
        ver->addAction(m_accionesVer[size_t(v)]);
    // All bars are restricted to the top area and cannot float, so a row and position stored for
    // each bar is enough to restore them.
    for (QToolBar *barra : m_barras) {
        barra->setParent(m_zonaBarras);
        barra->setAllowedAreas(Qt::TopToolBarArea);
        barra->setFloatable(false);
        barra->setMovable(true);
    }
}

// Bars that were never placed (every row and position still 0) are spread over as many rows as
// the window's width needs, in their usual order, instead of all squeezed into the first row.
void TFormEditarDocRtf::repartirBarrasNuevas(int ancho)
{
    // Leaves the layout alone once any bar has a stored row or position.
    for (const tBarraProcesador &b : m_opciones.barras)
        if (b.fila != 0 || b.posicion != 0)
            return;
    // Example with a window 800 wide and bars 300, 250 and 400 wide: the first two fit row 0 at x
    // 0 and 300; the third would end at 950, so it starts row 1 at x 0.
    qint32 fila = 0, x = 0;
    for (int i = 0; i < NumBarrasProcesador; ++i) {
        const int w = m_barras[i]->sizeHint().width();
        // The x > 0 test keeps a bar wider than the window from leaving an empty row before it.
        if (x > 0 && x + w > ancho) {
            ++fila;
            x = 0;
        }
        m_opciones.barras[size_t(i)].fila = fila;
        m_opciones.barras[size_t(i)].posicion = x;
        x += w;
    }
}

// Toolbars go in rows by their stored row, ordered in a row by their stored position.
void TFormEditarDocRtf::colocarBarras()
{
    const QScreen *monitor = screen();
    // Before the window is shown its width is not final, so 90% of the screen's available width is
    // used, the width showEvent will give the window.
    repartirBarrasNuevas(isVisible() || !monitor ? width() : int(monitor->availableGeometry().width() * 0.9));
    QList<int> orden;
    for (int i = 0; i < NumBarrasProcesador; ++i)
        orden << i;
    // A stable sort keeps bars with equal row and position in their index order.
    std::stable_sort(orden.begin(), orden.end(), [this](int a, int b) {
        const auto &x = m_opciones.barras[size_t(a)], &y = m_opciones.barras[size_t(b)];
        return std::pair(x.fila, x.posicion) < std::pair(y.fila, y.posicion);
    });
    bool primera = true;
    qint32 filaActual = 0;
    for (int i : orden) {
        const tBarraProcesador &b = m_opciones.barras[size_t(i)];
        // A break is added each time the row changes, so the bars in one stored row stay together
        // on one line.
        if (!primera && b.fila != filaActual)
            m_zonaBarras->addToolBarBreak(Qt::TopToolBarArea);
        primera = false;
        filaActual = b.fila;
        m_zonaBarras->addToolBar(Qt::TopToolBarArea, m_barras[i]);
        m_barras[i]->setVisible(b.visible);
    }
}

void TFormEditarDocRtf::aplicarOpciones()
{
    // Without ParamVentanas the stored settings are ignored and defaults are used.
    m_opciones = Opciones().ParamVentanas ? Leer_Opciones_Procesador(Opciones().OpcionesProcesador)
                                          : tOpcionesProcesador();
    colocarBarras();
    Fijar_Periodo_Autoguardado(m_opciones.periodoAutoguardado);
    marcarMenuVer();
    aplicarVista();
}

// Rows are numbered from the top by the bars' heights on screen, positions are the bars'
// distances from the left edge.  A bar that is not shown keeps where it was.
void TFormEditarDocRtf::guardarFilasBarras()
{
    if (!m_zonaBarras->isVisible())
        return; // never laid out: nothing moved
    // Each distinct y of a shown bar is one row; y values 0, 0 and 28 give rows 0, 0 and 1.
    QList<int> alturas;
    for (QToolBar *barra : m_barras)
        if (!barra->isHidden() && !alturas.contains(barra->y()))
            alturas << barra->y();
    std::sort(alturas.begin(), alturas.end());
    for (int i = 0; i < NumBarrasProcesador; ++i) {
        if (m_barras[i]->isHidden())
            continue;
        m_opciones.barras[size_t(i)].fila = qint32(alturas.indexOf(m_barras[i]->y()));
        m_opciones.barras[size_t(i)].posicion = m_barras[i]->x();
    }
}

void TFormEditarDocRtf::guardarOpcionesProcesador()
{
    guardarFilasBarras();
    // Visibility is stored for every bar, including those whose row was kept.
    for (int i = 0; i < NumBarrasProcesador; ++i)
        m_opciones.barras[size_t(i)].visible = !m_barras[i]->isHidden();
    // The period saved is the one in force, which may already be 0 after a failed auto-save.
    m_opciones.periodoAutoguardado = m_periodo;
    Guardar_Opciones_Procesador(m_opciones, Opciones().OpcionesProcesador);
}

// Fills the documents from the record's field; a missing or null field leaves them empty, and
// non-RTF content goes into the body as plain text.
void TFormEditarDocRtf::cargarRegistro()
{
    tCampo *campo = m_parametros.datos->Buscar_Campo(m_parametros.campo);
    if (!campo || campo->esNulo())
        return;
    const QByteArray datos = campo->comoBytes();
    if (!Es_Rtf(datos)) {
        m_documentos[0]->setPlainText(Leer_Texto_Plano(datos));
        return;
    }
    QString aviso;
    // RTF fills body, header and footer together; a warning from the reader is shown but does not
    // stop loading.
    Rtf_A_Documento(datos, PartesDocumentoRtf{m_documentos[0], m_documentos[1], m_documentos[2]}, &aviso);
    if (!aviso.isEmpty())
        Avisar(QString(), aviso, TipoAviso::Advertencia);
}

void TFormEditarDocRtf::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // The size and the check for an earlier auto-save happen only on the first show.
    if (!m_primeraVista)
        return;
    m_primeraVista = false;
    if (QScreen *monitor = screen()) {
        const QRect area = monitor->availableGeometry();
        setGeometry(Calcular_Colocacion(QRect(QPoint(), area.size() * 0.9), area, 90));
    }
    // Deferred to the event loop so the window is already on screen when the question about an
    // earlier auto-save appears.
    QTimer::singleShot(0, this, &TFormEditarDocRtf::Comprobar_Autoguardado_Previo);
}

// ---- view ----

namespace {

// The switches the "View" menu offers; the others are kept in the settings block only.
struct tInterruptorVer
{
    // Index into the view settings and into m_accionesVer.
    tVistaProcesador vista;
    const char *nombre;
    const char *texto;
};
const tInterruptorVer InterruptoresVer[] = {
    {tVistaProcesador::Reglas, "AccVerReglas", "Reglas"},
    {tVistaProcesador::CaracteresEspeciales, "AccVerCaracteresEspeciales", "Caracteres especiales"},
    {tVistaProcesador::LineasRejilla, "AccVerLineasRejilla", "Líneas de rejilla"},
    {tVistaProcesador::AjusteLinea, "AccAjusteLinea", "Ajuste de línea a la ventana"},
    {tVistaProcesador::Marcadores, "AccVerMarcadores", "Marcadores"},
    {tVistaProcesador::PestanasEdicion, "AccVerPestanasEdicion", "Pestañas de edición"},
};

} // namespace

// Adds the six view switches and the Layout, Zoom and Units choice menus to the View menu.
void TFormEditarDocRtf::crearMenuVer(QMenu *ver)
{
    ver->addSeparator();
    for (const tInterruptorVer &i : InterruptoresVer) {
        QAction *a = ver->addAction(QString::fromUtf8(i.texto));
        a->setObjectName(QString::fromLatin1(i.nombre));
        a->setCheckable(true);
        // toggled also fires when the check is changed in code, which is why marcarMenuVer blocks
        // these actions' signals.
        connect(a, &QAction::toggled, this, [this, v = i.vista](bool valor) { Fijar_Ver(v, valor); });
        m_accionesVer[size_t(i.vista)] = a;
    }
    ver->addSeparator();
    QMenu *disposicion = ver->addMenu(QStringLiteral("Disposición"));
    disposicion->setObjectName(QStringLiteral("MnuDisposicion"));
    m_disposiciones = crearGrupoVer(disposicion, {{"AccDisposicionNormal", "Normal"},
                                                  {"AccDisposicionSaltos", "Normal con saltos de página"},
                                                  {"AccDisposicionPagina", "Diseño de página"},
                                                  {"AccDisposicionCompleta", "Página completa"}},
                                    [this](int i) { Fijar_Disposicion(i); });
    QMenu *zoom = ver->addMenu(QStringLiteral("Zoom"));
    zoom->setObjectName(QStringLiteral("MnuZoom"));
    m_zooms = crearGrupoVer(zoom, {{"AccZoom100", "100%"}, {"AccZoomAnchoPagina", "Ancho de página"},
                                   {"AccZoomPaginaCompleta", "Página completa"}},
                            [this](int i) {
                                // Choosing 100% also triggers the editor's own normal zoom action
                                // before the setting is stored.
                                if (i == 0)
                                    m_acciones->Accion(QStringLiteral("AccZoomNormal"))->trigger();
                                Fijar_Zoom(i);
                            });
    QMenu *unidades = ver->addMenu(QStringLiteral("Unidades"));
    unidades->setObjectName(QStringLiteral("MnuUnidades"));
    // Choice 1 means centimetres, 0 inches.
    m_unidades = crearGrupoVer(unidades, {{"AccPulgadas", "Pulgadas"}, {"AccCentimetros", "Centímetros"}},
                               [this](int i) { Fijar_Centimetros(i == 1); });
}

// A menu of exclusive choices numbered from 0; `elegir` gets the number chosen.
QActionGroup *TFormEditarDocRtf::crearGrupoVer(QMenu *menu, const QList<std::pair<const char *, const char *>> &opciones,
                                               const std::function<void(int)> &elegir)
{
    auto *grupo = new QActionGroup(this);
    // Each action's data is its position in the list, which is the number `elegir` receives.
    for (int i = 0; i < opciones.size(); ++i) {
        QAction *a = menu->addAction(QString::fromUtf8(opciones[i].second));
        a->setObjectName(QString::fromLatin1(opciones[i].first));
        a->setCheckable(true);
        a->setData(i);
        grupo->addAction(a);
    }
    // triggered fires only on a user choice, not on setChecked, so marking these groups in code
    // does not call `elegir`.
    connect(grupo, &QActionGroup::triggered, this, [elegir](QAction *a) { elegir(a->data().toInt()); });
    return grupo;
}

// The menu's marks from the settings.
void TFormEditarDocRtf::marcarMenuVer()
{
    // Signals are blocked so that setting a check does not call Fijar_Ver, which would call this
    // function again.
    for (size_t v = 0; v < m_accionesVer.size(); ++v)
        if (QAction *a = m_accionesVer[v]) {
            const QSignalBlocker bloqueo(a);
            a->setChecked(m_opciones.vista[v]);
        }
    const auto marcar = [](QActionGroup *grupo, int valor) {
        for (QAction *a : grupo->actions())
            a->setChecked(a->data().toInt() == valor);
    };
    marcar(m_disposiciones, m_opciones.disposicion);
    marcar(m_zooms, m_opciones.zoom);
    marcar(m_unidades, m_opciones.centimetros ? 1 : 0);
}

void TFormEditarDocRtf::Fijar_Ver(tVistaProcesador vista, bool valor)
{
    m_opciones.Fijar_Ver(vista, valor);
    marcarMenuVer();
    aplicarVista();
}

void TFormEditarDocRtf::Fijar_Disposicion(int disposicion)
{
    // Clamped to the four layouts offered in the menu.
    m_opciones.disposicion = qBound(0, disposicion, 3);
    marcarMenuVer();
    aplicarVista();
}

void TFormEditarDocRtf::Fijar_Zoom(int zoom)
{
    // Clamped to the three zoom choices.
    m_opciones.zoom = qBound(0, zoom, 2);
    marcarMenuVer();
    aplicarVista();
}

void TFormEditarDocRtf::Fijar_Centimetros(bool centimetros)
{
    m_opciones.centimetros = centimetros;
    marcarMenuVer();
    aplicarVista();
}

// Normal layouts and word wrap let the text flow at the window's width; page layouts keep it
// at the page's text width with the page's margin beside it, in the middle of the window when
// the zoom fits the page to the window.
void TFormEditarDocRtf::aplicarVista()
{
    tVistaEditorRtf vista;
    vista.lineasRejilla = m_opciones.Ver(tVistaProcesador::LineasRejilla);
    vista.caracteresEspeciales = m_opciones.Ver(tVistaProcesador::CaracteresEspeciales);
    vista.marcadores = m_opciones.Ver(tVistaProcesador::Marcadores);
    // Every layout from "Normal con saltos de página" on shows page breaks.
    vista.saltosPagina = m_opciones.disposicion >= 1;
    // Layouts 0 and 1 always wrap at the window; layouts 2 and 3 keep the page's text width unless
    // line wrap to the window is switched on.
    vista.ajusteVentana = m_opciones.Ver(tVistaProcesador::AjusteLinea) || m_opciones.disposicion <= 1;
    vista.anchoTexto = Ancho_Texto_Pagina(m_papel);
    vista.margenPagina = MargenPaginaRtf;
    // Any zoom other than 100% centres the page.
    vista.centrarPagina = m_opciones.zoom != 0;
    m_editor->Fijar_Vista(vista);
    m_areas->setVisible(m_opciones.Ver(tVistaProcesador::PestanasEdicion));
    m_regla->setVisible(m_opciones.Ver(tVistaProcesador::Reglas));
    m_regla->Fijar_Unidades(m_opciones.centimetros);
    actualizarRegla();
}

// The ruler follows the text's left edge and width and the caret's paragraph.
void TFormEditarDocRtf::actualizarRegla()
{
    if (!m_regla || !m_editor)
        return;
    // The ruler's zero is where the text begins: the editor's offset inside the ruler's parent,
    // minus the ruler's own x, plus the text origin inside the editor.
    const qreal origen = m_editor->mapTo(m_regla->parentWidget(), QPoint()).x() - m_regla->x() + m_editor->Origen_Texto();
    m_regla->Fijar_Texto(origen, m_editor->Ancho_Texto());
    const QTextCursor cursor = m_editor->textCursor();
    const QTextBlockFormat parrafo = cursor.blockFormat();
    const QTextDocument *documento = m_editor->document();
    // Indent levels of the paragraph and of its list are added; each level is one indentWidth of
    // the document.
    int niveles = parrafo.indent();
    if (const QTextList *lista = cursor.currentList())
        niveles += lista->format().indent();
    tSangriasRegla sangrias;
    // Example: left margin 10, paragraph level 1, list level 2 and an indent width of 40 give 10 +
    // 3 × 40 = 130.
    sangrias.izquierda = parrafo.leftMargin() + niveles * documento->indentWidth();
    sangrias.primeraLinea = parrafo.textIndent();
    sangrias.derecha = parrafo.rightMargin();
    m_regla->Fijar_Sangrias(sangrias);
}

// An editable document that opens empty takes the face and size of the memo editors' font,
// when one is set (its styles are for the memo fields only): as the documents' default and as
// the format of the first paragraph, so that what is typed keeps it when saved.
void TFormEditarDocRtf::aplicarFuenteDefecto()
{
    const trFuente &configurada = Opciones().FontEdicionMemo;
    if (Solo_Lectura() || configurada.Nombre.trimmed().isEmpty())
        return;
    // Only the family is taken from the configured font; the size is added below only when it is
    // above zero.
    QFont fuente(Fuente_Qt(configurada).family());
    QTextCharFormat formato;
    formato.setFontFamilies(QStringList{fuente.family()});
    if (configurada.Tamano > 0) {
        fuente.setPointSize(configurada.Tamano);
        formato.setFontPointSize(configurada.Tamano);
    }
    // Documents that already have content keep their own fonts.
    for (QTextDocument *d : m_documentos) {
        if (!d->isEmpty())
            continue;
        d->setDefaultFont(fuente);
        QTextCursor(d).setBlockCharFormat(formato);
        // Undo and the modified flag are reset so the font change does not count as an edit.
        d->clearUndoRedoStacks();
        d->setModified(false);
    }
    // The current format is set for the area on screen, so that typing there starts in this font.
    if (m_documentos[m_area]->isEmpty())
        m_editor->setCurrentCharFormat(formato);
}

// ---- title, changes and auto-save ----

void TFormEditarDocRtf::Refrescar_Titulo()
{
    // The title is built from the state and the time now, so it must be refreshed while time
    // counts are shown.
    setWindowTitle(Titulo_Documento_Rtf(m_estado, ahora()));
    if (!m_estado.modificado && !m_estado.autoguardado)
        m_temporizadorTitulo->stop();
}

// Runs on every content change of any of the three documents, except while loading.
void TFormEditarDocRtf::alCambiar()
{
    if (m_cargando)
        return;
    // Only the first change since the last save sets the time of the first change and starts the
    // title timer.
    if (!m_estado.modificado) {
        m_estado.primerCambio = ahora();
        m_temporizadorTitulo->start();
    }
    m_estado.modificado = true;
    // This flag, not the modified one, decides whether the next auto-save writes anything.
    m_estado.cambiadoDesdeAutoguardado = true;
    Refrescar_Titulo();
    actualizarAcciones();
}

// Called after every successful save or load: clears all modified marks, deletes the auto-save
// file and stops the title timer.
void TFormEditarDocRtf::marcarGuardado()
{
    for (QTextDocument *d : m_documentos)
        d->setModified(false);
    m_estado.modificado = false;
    m_estado.cambiadoDesdeAutoguardado = false;
    terminarAutoguardado();
    m_temporizadorTitulo->stop();
    Refrescar_Titulo();
    actualizarAcciones();
}

void TFormEditarDocRtf::terminarAutoguardado()
{
    m_estado.autoguardado = false;
    // The auto-save file is deleted whether or not it exists.
    QFile::remove(Fichero_Autoguardado_Rtf());
}

void TFormEditarDocRtf::Fijar_Periodo_Autoguardado(int milisegundos)
{
    // Periodo_Autoguardado_Valido settles the value first, so the check marks below and the timer
    // agree with the period kept.
    m_periodo = Periodo_Autoguardado_Valido(milisegundos);
    for (QAction *a : m_periodos->actions())
        a->setChecked(a->data().toInt() == m_periodo);
    m_menuAutoguardado->setTitle(Texto_Menu_Autoguardado(m_periodo));
    reiniciarTemporizador();
}

void TFormEditarDocRtf::reiniciarTemporizador()
{
    m_temporizadorAutoguardado->stop();
    // Read-only documents and a period of 0 never start the timer.
    if (m_periodo > 0 && !Solo_Lectura())
        m_temporizadorAutoguardado->start(m_periodo);
}

// Writes all three areas as RTF to the auto-save file when something changed since the last
// auto-save; otherwise only waits for the next period.
void TFormEditarDocRtf::Autoguardar()
{
    m_temporizadorAutoguardado->stop();
    if (!m_estado.cambiadoDesdeAutoguardado) {
        reiniciarTemporizador();
        m_menuAutoguardado->setTitle(Texto_Menu_Autoguardado(m_periodo));
        return;
    }
    // While the window is not active the save is put off and tried again after ReintentoInactiva
    // milliseconds, not after a whole period.
    if (esVentanaActiva && !esVentanaActiva()) {
        m_temporizadorAutoguardado->start(ReintentoInactiva);
        Refrescar_Titulo();
        return;
    }
    const QString fichero = Fichero_Autoguardado_Rtf();
    {
        CursorEspera espera;
        mostrarEstado(QStringLiteral("Saving file %1").arg(QFileInfo(fichero).fileName()));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves the earlier auto-save in place.
        QSaveFile f(fichero);
        const bool ok = f.open(QIODevice::WriteOnly) && f.write(documentoRtf()) >= 0 && f.commit();
        if (ok) {
            m_estado.autoguardado = true;
            m_estado.horaAutoguardado = ahora();
            m_estado.cambiadoDesdeAutoguardado = false;
            m_temporizadorTitulo->start();
        } else {
            Avisar(QString(), QStringLiteral("Cannot save %1\r\rAuto-Save disabled!").arg(QDir::toNativeSeparators(fichero)),
                   TipoAviso::Advertencia);
            // A failure switches auto-save off; the menu shows "Desactivado" and this period is
            // stored with the settings on closing.
            m_periodo = 0;
            Fijar_Periodo_Autoguardado(0);
        }
        mostrarEstado(QString());
    }
    Refrescar_Titulo();
    reiniciarTemporizador();
}

// Runs once after the first show: an auto-save file left behind can be copied to a chosen file,
// and is deleted afterwards in every case.
void TFormEditarDocRtf::Comprobar_Autoguardado_Previo()
{
    const QString fichero = Fichero_Autoguardado_Rtf();
    if (!QFile::exists(fichero))
        return;
    // The loop asks again after a cancelled dialog or a failed copy, and ends only when the user
    // declines or the copy succeeds.
    while (Confirmar(QString(), QStringLiteral("There is a previous text document not saved.\r\r"
                                               "Do you want to save it to disk in order to edit it later?"))) {
        const QString destino = elegirFicheroGuardar(QStringLiteral("Save"), carpetaInicial(), FiltroRtf);
        if (destino.isEmpty())
            continue;
        if (QFileInfo(destino).absoluteFilePath() != QFileInfo(fichero).absoluteFilePath())
            QFile::remove(destino); // the dialog asked before overwriting
        // QFile::copy does not overwrite an existing file, which is why the destination is removed
        // first, except when it is the auto-save file itself.
        if (QFile::copy(fichero, destino))
            break;
    }
    terminarAutoguardado();
    Refrescar_Titulo();
}

// ---- saving and loading ----

QByteArray TFormEditarDocRtf::documentoRtf() const
{
    // Body, header and footer go into one RTF stream.
    return Documento_A_Rtf(*m_documentos[0], m_documentos[1], m_documentos[2]);
}

// Returns true only when the window was accepted; a file document must end up saved with no
// pending changes, and a record document needs its dataset in edit or insert state.
bool TFormEditarDocRtf::Guardar_Y_Salir()
{
    if (Solo_Lectura())
        return false;
    if (!m_estado.documentoRegistro) {
        // A document with no file yet, or whose file has disappeared, goes through "Save As".
        if (m_estado.fichero.isEmpty() || !QFile::exists(m_estado.fichero)) {
            if (!Guardar_Como())
                return false;
        } else if (m_estado.modificado && !Guardar()) {
            return false;
        }
        // Still modified means a save was refused or cancelled, so the window stays open.
        if (m_estado.modificado)
            return false;
        accept();
        return true;
    }
    tDataset *datos = m_parametros.datos;
    if (datos->estado() != tEstadoDataset::Edicion && datos->estado() != tEstadoDataset::Insercion) {
        // Closing with OK here would drop the changes without a word.
        Avisar(QString(), QStringLiteral("The record is not being edited: the document cannot be saved into it."),
               TipoAviso::Advertencia);
        return false;
    }
    Editar_Area(0);
    // The RTF bytes become the field's text one character per byte through Latin-1.
    datos->Campo(m_parametros.campo).fijarValor(QString::fromLatin1(documentoRtf()));
    // Marked saved before accept so that closing does not ask about discarding.
    marcarGuardado();
    accept();
    return true;
}

bool TFormEditarDocRtf::guardarEn(const QString &fichero)
{
    // A .txt suffix in any case saves only the body as UTF-8 plain text; header, footer and
    // formatting are not written.
    const bool texto = QFileInfo(fichero).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    QSaveFile f(fichero);
    const QByteArray datos = texto ? m_documentos[0]->toPlainText().toUtf8() : documentoRtf();
    // The write must store every byte and commit; otherwise the target file stays as it was and
    // the message includes QSaveFile's error text.
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size() || !f.commit()) {
        Avisar(QString(), QStringLiteral("Cannot save %1\r\r%2").arg(QDir::toNativeSeparators(fichero), f.errorString()),
               TipoAviso::Error);
        return false;
    }
    // The file name is taken only after a successful save.
    m_estado.fichero = fichero;
    marcarGuardado();
    return true;
}

bool TFormEditarDocRtf::Guardar()
{
    // A record document cannot be saved to a file here; a file document without an existing file
    // goes to "Save As".
    if (m_estado.documentoRegistro || m_estado.fichero.isEmpty() || !QFile::exists(m_estado.fichero))
        return m_estado.documentoRegistro ? false : Guardar_Como();
    // Es_Formato_Propio decides if the current file counts as RTF or text; otherwise overwriting
    // it needs confirmation.
    if (!Es_Formato_Propio(m_estado.fichero)
        && !Confirmar(QString(),
                      QStringLiteral("The format of the file you are going to save is not one of the default formats of this "
                                     "wordprocessor (Rtf or Txt):\r%1\r\rIt is advisable to save the document to another file "
                                     "using the option \"Save As\".\r\rDo you want to save the document to current file "
                                     "although the format of the information could be changed?")
                          .arg(QDir::toNativeSeparators(m_estado.fichero))))
        return false;
    return guardarEn(m_estado.fichero);
}

bool TFormEditarDocRtf::Guardar_Como()
{
    if (m_estado.documentoRegistro)
        return false;
    QString fichero = elegirFicheroGuardar(QStringLiteral("Save As"), carpetaInicial(), FiltroDocumentos);
    if (fichero.isEmpty())
        return false;
    // A name with no suffix gets ".rtf", so "carta" becomes "carta.rtf".
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".rtf");
    return guardarEn(fichero);
}

bool TFormEditarDocRtf::preguntarDescartar(const QString &pregunta)
{
    // An unmodified document never asks.
    return !m_estado.modificado || Confirmar(QString(), PreguntaDescartar.arg(pregunta));
}

bool TFormEditarDocRtf::Nuevo()
{
    if (m_estado.documentoRegistro || !preguntarDescartar(QStringLiteral("edit a new document")))
        return false;
    m_cargando = true;
    // Clearing runs with m_cargando set, so it does not count as an edit.
    for (QTextDocument *d : m_documentos)
        d->clear();
    // The header/footer mode and outline style live as properties of the body document, so they
    // are cleared for the new document to start from the defaults.
    m_documentos[0]->setProperty(PropiedadModoCabeceraPie, QVariant());
    m_documentos[0]->setProperty(PropiedadEstiloEsquema, QVariant());
    despuesDeCargar();
    aplicarFuenteDefecto();
    m_cargando = false;
    m_estado.fichero.clear();
    marcarGuardado();
    return true;
}

bool TFormEditarDocRtf::Abrir()
{
    if (m_estado.documentoRegistro || !preguntarDescartar(QStringLiteral("load a document from disk")))
        return false;
    const QString fichero = elegirFicheroAbrir(QStringLiteral("Open"), carpetaInicial(), FiltroDocumentos);
    return !fichero.isEmpty() && Cargar_Fichero(fichero);
}

// Replaces all three areas from a file; on failure the documents keep their content and state, and
// only a successful load clears undo and marks the document saved.
bool TFormEditarDocRtf::Cargar_Fichero(const QString &fichero)
{
    m_cargando = true;
    const bool ok = leerFichero(fichero, false);
    despuesDeCargar();
    m_cargando = false;
    if (ok) {
        for (QTextDocument *d : m_documentos)
            d->clearUndoRedoStacks();
        m_editor->moveCursor(QTextCursor::Start);
        marcarGuardado();
    }
    return ok;
}

// Inserting into a read-only document is refused before any file is read.
bool TFormEditarDocRtf::Insertar_Fichero(const QString &fichero) { return !Solo_Lectura() && leerFichero(fichero, true); }

bool TFormEditarDocRtf::Insertar_Fichero_Elegido()
{
    const QString fichero = elegirFicheroAbrir(QStringLiteral("Insert file"), carpetaInicial(), FiltroDocumentos);
    return !fichero.isEmpty() && Insertar_Fichero(fichero);
}

namespace {

// The whole file, or the "Cannot open" message and false.
bool leerBytes(const QString &fichero, QByteArray &datos)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        Avisar(QString(), QStringLiteral("Cannot open %1\r\r%2").arg(QDir::toNativeSeparators(fichero), f.errorString()),
               TipoAviso::Error);
        return false;
    }
    datos = f.readAll();
    return true;
}

} // namespace

// Reads RTF (by its content) or text; a file that cannot be read leaves the document as it was.
bool TFormEditarDocRtf::leerFichero(const QString &fichero, bool insertar)
{
    QByteArray datos;
    if (!leerBytes(fichero, datos))
        return false;
    QString aviso;
    // Inserting parses the file into a temporary document and pastes it as a fragment at the caret
    // of the area shown, as an edit that can be undone.
    if (insertar) {
        QTextDocument pieza;
        if (Es_Rtf(datos))
            Rtf_A_Documento(datos, &pieza, &aviso);
        else
            pieza.setPlainText(Leer_Texto_Plano(datos));
        m_editor->textCursor().insertFragment(QTextDocumentFragment(&pieza));
    } else {
        // RTF content, recognised by its bytes and not by the name, fills all three areas; plain
        // text clears header and footer and fills only the body.
        if (Es_Rtf(datos)) {
            Rtf_A_Documento(datos, PartesDocumentoRtf{m_documentos[0], m_documentos[1], m_documentos[2]}, &aviso);
        } else {
            for (QTextDocument *d : m_documentos)
                d->clear();
            m_documentos[0]->setPlainText(Leer_Texto_Plano(datos));
        }
        // The absolute path is kept so later dialogs start in the file's folder.
        m_estado.fichero = QFileInfo(fichero).absoluteFilePath();
        Editar_Area(0);
    }
    if (!aviso.isEmpty())
        Avisar(QString(), aviso, TipoAviso::Advertencia);
    return true;
}

QString TFormEditarDocRtf::carpetaInicial() const
{
    // With no file yet, dialogs start in the process's current directory.
    return m_estado.fichero.isEmpty() ? QDir::currentPath() : QFileInfo(m_estado.fichero).absolutePath();
}

// Every way of closing ends here; any result other than Accepted asks before discarding changes.
void TFormEditarDocRtf::done(int resultado)
{
    // The flag stops a second close from saving the settings twice.
    if (m_cerrando)
        return;
    if (resultado != QDialog::Accepted && !preguntarDescartar(QStringLiteral("exit")))
        return;
    m_cerrando = true;
    // Settings, including toolbar rows and the auto-save period, are stored on every close,
    // accepted or not.
    guardarOpcionesProcesador();
    m_temporizadorAutoguardado->stop();
    m_temporizadorTitulo->stop();
    terminarAutoguardado();
    tFormBase<QDialog>::done(resultado);
}

// ---- areas, links, status ----

void TFormEditarDocRtf::Editar_Area(int area)
{
    // Values outside 0..2 are clamped, and selecting the area already shown does nothing.
    area = qBound(0, area, 2);
    if (area == m_area)
        return;
    m_area = area;
    m_editor->Mostrar_Documento(m_documentos[area]);
    // Read-only is applied again after the editor shows the new document.
    m_editor->setReadOnly(Solo_Lectura());
    static const char *nombres[] = {"Body", "Header", "Footer"};
    m_paneles[1]->setText(QString::fromLatin1(nombres[area]));
    // Blocked so that moving the tab does not report the change back through currentChanged.
    const QSignalBlocker bloqueo(m_areas);
    m_areas->setCurrentIndex(area);
}

QString TFormEditarDocRtf::Panel_Estado(int panel) const
{
    // A panel number outside 0..3 gives an empty string.
    return panel >= 0 && panel < 4 ? m_paneles[panel]->text() : QString();
}

void TFormEditarDocRtf::mostrarEstado(const QString &texto)
{
    m_paneles[3]->setText(texto);
    // Pending events are processed so the text is painted before the slow work that follows.
    Procesar_Mensajes_Pendientes();
}

void TFormEditarDocRtf::actualizarAcciones()
{
    const bool editable = !Solo_Lectura();
    // For a record, "Save and exit" needs changes; for a file it stays enabled whenever the
    // document is editable.
    m_accGuardarSalir->setEnabled(editable && (m_estado.modificado || !m_estado.documentoRegistro));
    m_accGuardar->setEnabled(!m_estado.documentoRegistro && m_estado.modificado);
    // Save As, New and Open make no sense for a record, so they are hidden rather than disabled.
    for (QAction *a : {m_accGuardarComo, m_accNuevo, m_accAbrir})
        a->setVisible(!m_estado.documentoRegistro);
    m_accInsertar->setEnabled(editable);
}

void TFormEditarDocRtf::abrirEnlace(const QString &href)
{
    // The link handler is a replaceable hook; an empty target is ignored.
    if (!href.isEmpty() && abrirVinculo)
        abrirVinculo(href);
}

bool TFormEditarDocRtf::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_editor->viewport()) {
        // A double click on a record document closes the window when dobleClicCierra is set; the
        // close is queued so it runs after this event is handled, and the click goes no further.
        if (evento->type() == QEvent::MouseButtonDblClick && m_estado.documentoRegistro && m_parametros.dobleClicCierra) {
            QTimer::singleShot(0, this, &QWidget::close);
            return true;
        }
        if (evento->type() == QEvent::MouseButtonRelease) {
            auto *raton = static_cast<QMouseEvent *>(evento);
            const QString href = m_editor->anchorAt(raton->position().toPoint());
            // A read-only document opens links on a plain click; an editable one needs Ctrl so
            // that clicking can still place the caret.
            if (!href.isEmpty() && (Solo_Lectura() || (raton->modifiers() & Qt::ControlModifier)))
                abrirEnlace(href);
        }
    }
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

// ---- printing and PDF ----

tDocumentoImpresion TFormEditarDocRtf::Documento_Impresion() const
{
    return tDocumentoImpresion{m_documentos[0], m_documentos[1], m_documentos[2]};
}

// The caret's page and the page count of the body laid out on the paper (header and footer
// have one page).
int TFormEditarDocRtf::Pagina_Del_Cursor(int *total) const
{
    // Header and footer always count as page 1 of 1.
    if (m_area != 0) {
        if (total)
            *total = 1;
        return 1;
    }
    // The body is laid out again on every call, which makes this call costly.
    const auto maquetado = Maquetar_Cuerpo(Documento_Impresion(), m_papel);
    if (total)
        *total = maquetado->pageCount();
    return Pagina_De_Posicion(*maquetado, m_editor->textCursor().position());
}

bool TFormEditarDocRtf::Imprimir_Paginas()
{
    const int paginaActual = Pagina_Del_Cursor();
    TFormEditarDocRtfPages dialogo(paginaActual, this);
    // Both the page dialog and the print device can be replaced by hooks; without them the dialog
    // runs modally and a high-resolution printer is made here.
    const bool aceptado = mostrarDialogoPaginas ? mostrarDialogoPaginas(dialogo) : dialogo.exec() == QDialog::Accepted;
    if (!aceptado)
        return false;
    const tSeleccionImpresion seleccion = dialogo.Seleccion();
    dialogo.Reiniciar();
    std::unique_ptr<QPrinter> propia;
    QPagedPaintDevice *dispositivo = impresora ? impresora() : nullptr;
    if (!dispositivo) {
        // The printer made here is held by the unique_ptr until printing returns.
        propia = std::make_unique<QPrinter>(QPrinter::HighResolution);
        propia->setDocName(QStringLiteral("%1 document").arg(Titulo_Producto()));
        dispositivo = propia.get();
    }
    return Imprimir_Documento_Rtf(Documento_Impresion(), dispositivo, seleccion.paginas, seleccion.lados,
                                  seleccion.copias, seleccion.espejo);
}

bool TFormEditarDocRtf::Crear_Pdf()
{
    // Starts in the stored documents folder when it is set and exists, otherwise in the current
    // document's folder.
    const QString carpeta = QDir(Opciones().DirDocumentos).exists() && !Opciones().DirDocumentos.isEmpty()
                                ? Opciones().DirDocumentos : carpetaInicial();
    QString fichero = elegirFicheroGuardar(QStringLiteral("Select a PDF file"), carpeta, QStringLiteral("*.pdf"));
    if (fichero.isEmpty())
        return false;
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".pdf");
    // The chosen folder is remembered before the overwrite question, so it is kept even if the
    // user then declines.
    Opciones().DirDocumentos = QFileInfo(fichero).absolutePath();
    if (QFile::exists(fichero)
        && !Confirmar(QString(), QStringLiteral("The selected PDF file already exists:\r%1\r\rDo you want to save the "
                                                "report in this PDF file?").arg(QDir::toNativeSeparators(fichero))))
        return false;
    QElapsedTimer reloj;
    reloj.start();
    mostrarEstado(QStringLiteral("Creating PDF file: %1").arg(QDir::toNativeSeparators(fichero)));
    bool ok = false;
    {
        CursorEspera espera;
        QPdfWriter pdf(fichero);
        pdf.setPageSize(Tamano_Pagina(m_papel));
        pdf.setPageMargins(QMarginsF());
        // 300 dots per inch, zero margins and a page sized from the editor's paper, so the PDF
        // pages match the editor's page layout.
        pdf.setResolution(300);
        pdf.setCreator(Nombre_Programa(false));
        pdf.setTitle(windowTitle());
        // An empty page list with all sides and one copy prints the whole document.
        ok = Imprimir_Documento_Rtf(Documento_Impresion(), &pdf, {}, tLadosPaginas::Todas, 1);
    }
    if (!ok || !QFile::exists(fichero)) {
        mostrarEstado(QString());
        Avisar(QString(), QStringLiteral("Cannot save %1").arg(QDir::toNativeSeparators(fichero)), TipoAviso::Error);
        return false;
    }
    mostrarEstado(Texto_Pdf_Creado(reloj.elapsed()));
    // The new PDF is opened through the link handler.
    abrirEnlace(fichero);
    return true;
}

// ---- header and footer, outline, preview ----

// A loaded document's own settings reach the menu and its headings are numbered.
void TFormEditarDocRtf::despuesDeCargar()
{
    const tModoCabeceraPie modo = vandolin::Modo_Cabecera_Pie(*m_documentos[0]);
    for (QAction *a : m_modosCabeceraPie->actions())
        a->setChecked(a->data().toInt() == int(modo));
    // m_cargando is saved and restored so renumbering never counts as an edit, whether or not the
    // caller is loading.
    const bool cargando = m_cargando;
    m_cargando = true;
    Renumerar_Esquema(*m_documentos[0]);
    m_cargando = cargando;
}

tModoCabeceraPie TFormEditarDocRtf::Modo_Cabecera_Pie() const { return vandolin::Modo_Cabecera_Pie(*m_documentos[0]); }

void TFormEditarDocRtf::Fijar_Modo_Cabecera_Pie(tModoCabeceraPie modo)
{
    // A refused or unchanged choice still rebuilds the menu's checks, since the action group has
    // already checked the item clicked.
    if (Solo_Lectura() || modo == Modo_Cabecera_Pie()) {
        despuesDeCargar();
        return;
    }
    vandolin::Fijar_Modo_Cabecera_Pie(*m_documentos[0], modo);
    despuesDeCargar();
    alCambiar(); // the document's settings are part of it
}

// A header or footer file is an RTF document whose body is the header or footer; anything else
// is refused with a message and the header or footer stays as it was.
bool TFormEditarDocRtf::Cargar_Cabecera_Pie(int area, const QString &fichero)
{
    // Only areas 1 and 2 are accepted.
    if (Solo_Lectura() || (area != 1 && area != 2))
        return false;
    QByteArray datos;
    if (!leerBytes(fichero, datos))
        return false;
    if (!Es_Rtf(datos)) {
        Avisar(QString(), QStringLiteral("The file is not an RTF document:\r%1").arg(QDir::toNativeSeparators(fichero)),
               TipoAviso::Error);
        return false;
    }
    QTextDocument leido;
    QString aviso;
    Rtf_A_Documento(datos, &leido, &aviso);
    if (!aviso.isEmpty())
        Avisar(QString(), aviso, TipoAviso::Advertencia);
    // The whole area is selected and replaced by the read document as one edit, which goes through
    // alCambiar and can be undone.
    QTextCursor c(m_documentos[area]);
    c.select(QTextCursor::Document);
    c.insertFragment(QTextDocumentFragment(&leido));
    // The loaded header or footer is brought on screen.
    Editar_Area(area);
    return true;
}

bool TFormEditarDocRtf::Guardar_Cabecera_Pie(int area, const QString &fichero)
{
    // Saving needs no read-only check, since it leaves the document unchanged.
    if (area != 1 && area != 2)
        return false;
    QSaveFile f(fichero);
    // Only this area is written, as a one-part RTF document.
    const QByteArray datos = Documento_A_Rtf(*m_documentos[area]);
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size() || !f.commit()) {
        Avisar(QString(), QStringLiteral("Cannot save %1\r\r%2").arg(QDir::toNativeSeparators(fichero), f.errorString()),
               TipoAviso::Error);
        return false;
    }
    return true;
}

bool TFormEditarDocRtf::Cargar_Cabecera_Pie(int area)
{
    const QString fichero = elegirFicheroAbrir(area == 1 ? QStringLiteral("Load header") : QStringLiteral("Load footer"),
                                               carpetaInicial(), FiltroRtf);
    return !fichero.isEmpty() && Cargar_Cabecera_Pie(area, fichero);
}

bool TFormEditarDocRtf::Guardar_Cabecera_Pie(int area)
{
    QString fichero = elegirFicheroGuardar(area == 1 ? QStringLiteral("Save header") : QStringLiteral("Save footer"),
                                           carpetaInicial(), FiltroRtf);
    if (fichero.isEmpty())
        return false;
    // A name with no suffix gets ".rtf".
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".rtf");
    return Guardar_Cabecera_Pie(area, fichero);
}

bool TFormEditarDocRtf::Crear_Actualizar_Indice()
{
    if (Solo_Lectura())
        return false;
    // The question depends on whether the body already has an index.
    const QString pregunta = Tiene_Indice(*m_documentos[0])
                                 ? QStringLiteral("Do you want to update the Table of Contents")
                                 : QStringLiteral("Do you want to create the Table of Contents at the beginning of the document?");
    if (!Confirmar(QString(), pregunta))
        return false;
    // The index is built in the body, so the body is shown first.
    Editar_Area(0);
    CursorEspera espera;
    vandolin::Crear_Actualizar_Indice(*m_documentos[0], Documento_Impresion(), m_papel);
    return true;
}

bool TFormEditarDocRtf::preguntarEsquema(const QString &pregunta, tEstiloEsquema estilo)
{
    if (Solo_Lectura() || !Confirmar(QString(), pregunta))
        return false;
    // Renumbers the body's headings in the chosen style and records the change.
    Numerar_Esquema(*m_documentos[0], estilo);
    alCambiar(); // the document's settings are part of it
    return true;
}

bool TFormEditarDocRtf::Esquema_Legal()
{
    return preguntarEsquema(QStringLiteral("Do you want to change the outline format to a legal structure (eg: 1.2.1.4)?"),
                            tEstiloEsquema::Legal);
}

bool TFormEditarDocRtf::Esquema_Por_Defecto()
{
    return preguntarEsquema(QStringLiteral("Do you want to restore the outline format to its default structure?"),
                            tEstiloEsquema::Defecto);
}

// The stored placement when there is one and positions are remembered, else 90% of the main
// window's monitor, centred; with a stored placement, the stored zoom mode when parameters are
// remembered; else the whole page.
void TFormEditarDocRtf::colocarVistaPrevia(QPrintPreviewDialog &vista)
{
    vista.setWindowTitle(QStringLiteral("Print preview"));
    vista.setMinimumSize(TamanoMinimoVistaPrevia);
    const auto &r = m_opciones.rectVistaPrevia;
    QWidget *principal = Ventana_Principal() ? Ventana_Principal() : this;
    // A stored width plus height above zero marks a stored placement.
    const bool guardada = r[2] + r[3] > 0;
    if (Opciones().PosicionVentanas && guardada) {
        // A stored size smaller than 450×350 is raised to that minimum; stored state 2 also
        // maximizes the preview.
        vista.setGeometry(QRect(r[0], r[1], qMax(r[2], TamanoMinimoVistaPrevia.width()),
                                qMax(r[3], TamanoMinimoVistaPrevia.height())));
        if (m_opciones.estadoVistaPrevia == 2)
            vista.setWindowState(Qt::WindowMaximized);
    } else if (QScreen *monitor = principal->screen()) {
        const QRect area = monitor->availableGeometry();
        vista.setGeometry(Calcular_Colocacion(QRect(QPoint(), area.size() * 0.9), area, 90));
    }
    int zoom = QPrintPreviewWidget::FitInView;
    // The stored zoom mode is used only if it is not above FitInView; otherwise the preview fits
    // the whole page.
    if (guardada && Opciones().ParamVentanas && m_opciones.zoomVistaPrevia <= QPrintPreviewWidget::FitInView)
        zoom = m_opciones.zoomVistaPrevia;
    if (auto *w = vista.findChild<QPrintPreviewWidget *>())
        w->setZoomMode(QPrintPreviewWidget::ZoomMode(zoom));
}

void TFormEditarDocRtf::guardarVistaPrevia(const QPrintPreviewDialog &vista)
{
    const bool maximizada = vista.windowState() & Qt::WindowMaximized;
    // When maximized, the normal geometry is stored so the next preview does not open at
    // full-screen size.
    const QRect r = maximizada ? vista.normalGeometry() : vista.geometry();
    m_opciones.rectVistaPrevia = {r.left(), r.top(), r.width(), r.height()};
    // State 2 is maximized, 1 minimized and 0 normal, matching what colocarVistaPrevia reads back.
    m_opciones.estadoVistaPrevia = maximizada ? 2 : vista.windowState() & Qt::WindowMinimized ? 1 : 0;
    if (const auto *w = vista.findChild<QPrintPreviewWidget *>())
        m_opciones.zoomVistaPrevia = quint8(w->zoomMode());
    // The settings are written at once, not only when the editor closes.
    Guardar_Opciones_Procesador(m_opciones, Opciones().OpcionesProcesador);
}

void TFormEditarDocRtf::Vista_Previa()
{
    // The printer has the editor's paper size and no margins, as the PDF has.
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setPageSize(Tamano_Pagina(m_papel));
    impresora.setPageMargins(QMarginsF());
    impresora.setDocName(QStringLiteral("%1 document").arg(Titulo_Producto()));
    QPrintPreviewDialog vista(&impresora, this);
    vista.setObjectName(QStringLiteral("FormVistaPrevia"));
    // The preview asks for a repaint whenever it needs one, and the whole document is printed each
    // time.
    connect(&vista, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *destino) {
        Imprimir_Documento_Rtf(Documento_Impresion(), destino, {}, tLadosPaginas::Todas, 1);
    });
    // Connected before the dialog runs, so the placement and zoom are stored however the preview
    // is closed.
    connect(&vista, &QDialog::finished, this, [this, &vista] { guardarVistaPrevia(vista); });
    colocarVistaPrevia(vista);
    // A hook can show the preview in place of the modal exec.
    if (mostrarVistaPrevia)
        mostrarVistaPrevia(vista);
    else
        vista.exec();
}

// ---- opening ----

bool Abrir_Documento_Rtf(const tParametrosDocRtf &parametros, QWidget *padre)
{
    // Only one editor at a time: while one is open, this returns false without opening another.
    if (s_abierto)
        return false;
    TFormEditarDocRtf ventana(parametros, padre);
    const bool ok = ventana.exec() == QDialog::Accepted;
    tDataset *datos = parametros.datos;
    // After OK, the dataset is saved only when grabarAlAceptar is set and the dataset is still in
    // edit or insert state.
    if (ok && datos && parametros.grabarAlAceptar
        && (datos->estado() == tEstadoDataset::Edicion || datos->estado() == tEstadoDataset::Insercion))
        datos->Grabar();
    return ok;
}

bool Abrir_Documento_Registro_Rtf(int modo, tDataset *datos, const QString &campo, QWidget *padre)
{
    tParametrosDocRtf p;
    p.modo = modo;
    p.datos = datos;
    p.campo = campo;
    // The data module's function number for the dataset gives both the module name for the title
    // and the name field to read; 0 leaves the module name empty.
    const int funcion = FormModuloDatos() && datos ? FormModuloDatos()->Funcion_De_Dataset(datos) : 0;
    const tCampo *nombre = datos ? datos->Buscar_Campo(TFormModuloDatos::Campo_Nombre(funcion)) : nullptr;
    p.titulo = Titulo_Documento_Registro(funcion > 0 ? Nombre_Modulo(funcion) : QString(),
                                         nombre ? nombre->comoTexto() : QString());
    p.dobleClicCierra = Opciones().MaximizarMemos;
    return Abrir_Documento_Rtf(p, padre);
}

bool Abrir_Fichero_Rtf(const QString &fichero, QWidget *padre)
{
    tParametrosDocRtf p;
    // Without a dataset the document is never read-only whatever the mode, and an empty file name
    // opens an empty document.
    p.modo = 1;
    p.fichero = fichero;
    return Abrir_Documento_Rtf(p, padre);
}

TFormEditarDocRtf *Procesador_Abierto() { return s_abierto; }

// Installs the entry points that the main window and the shared windows use to open the editor,
// always with the main window as parent.
void Registrar_Procesador()
{
    Servicios_Principal().procesadorTextos = [] { Abrir_Fichero_Rtf(QString(), Ventana_Principal()); };
    Servicios_Comun().AbrirProcesadorTextos = [](int modo, tDataset *datos, const QString &campo,
                                                 const QString &titulo, bool maximizar) {
        tParametrosDocRtf p;
        p.modo = modo;
        p.datos = datos;
        p.campo = campo;
        p.titulo = titulo;
        p.dobleClicCierra = maximizar;
        return Abrir_Documento_Rtf(p, Ventana_Principal());
    };
}

} // namespace vandolin

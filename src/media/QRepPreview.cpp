/*
 * Shows a paged report in a window. Presentar_Informe creates and shows it, and showEvent starts a
 * zero-interval timer; on each tick Generar_Siguiente_Pagina prepares the source once, then paints
 * the next page into a QPicture kept with its size in millimetres and its lines of text.
 * tVistaPaginas draws the current page at the chosen zoom, centred or scrolled, and can be panned
 * with the mouse. The window adds page navigation, zoom modes, saving as a report file, text, CSV
 * or HTML, loading a saved report, PDF export and printing, all of which draw pages through
 * Dibujar_Pagina. File dialogs, printer setup and opening a PDF go through the replaceable table
 * returned by Dialogos_Preview. actualizarComandos enables the commands from the generation and
 * printing state.
 */
#include "media/QRepPreview.h"

#include "data/NombresBd.h"
#include "settings/AlmacenOpciones.h"
#include "shell/ComunVentanas.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace vandolin {

QFont Fuente_Pagina(const QFont &fuente, qreal puntos)
{
    QFont resultado(fuente);
    // A size of 0 or less falls back to the font's point size, and to 8 when the font has none,
    // such as a pixel-sized font.
    const qreal tamano = puntos > 0 ? puntos : (fuente.pointSizeF() > 0 ? fuente.pointSizeF() : 8.0);
    // Points become millimetres at 25.4/72 and then page units. 12 pt is 4.233 mm, so the pixel
    // size is 4.233 times UnidadesPaginaPorMm, rounded and at least 1.
    resultado.setPixelSize(std::max(1, int(std::lround(tamano * 25.4 * UnidadesPaginaPorMm / 72.0))));
    return resultado;
}

// A source gives no text for its pages unless it overrides this.
QStringList tOrigenPaginas::Texto_Pagina(int) const { return {}; }

tServiciosInformes &Servicios_Informes()
{
    // A function-local static, created on first use and shared by every caller.
    static tServiciosInformes servicios;
    return servicios;
}

QString Texto_Cabecera_Informes()
{
    const auto &s = Servicios_Informes();
    // An empty string when no callback has been set.
    return s.textoCabecera ? s.textoCabecera() : QString();
}

QString Texto_Pie_Informes()
{
    const auto &s = Servicios_Informes();
    return s.textoPie ? s.textoPie() : QString();
}

namespace {

QString Elegir_Fichero(QWidget *padre, const QString &titulo, const QString &carpeta,
                       const QStringList &filtros, bool grabar, QString *filtro = nullptr)
{
    QFileDialog dialogo(padre, titulo, carpeta);
    dialogo.setNameFilters(filtros);
    dialogo.setAcceptMode(grabar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(grabar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An empty string means cancelled, and callers treat it that way; the filter is written out
    // only on acceptance.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    if (filtro)
        *filtro = dialogo.selectedNameFilter();
    return dialogo.selectedFiles().constFirst();
}

tDialogosPreview Dialogos_Defecto()
{
    tDialogosPreview d;
    d.elegirPdf = [](QWidget *padre, const QString &carpeta) {
        // A PDF file may be new or existing: the overwrite question is the preview's own.
        QFileDialog dialogo(padre, QStringLiteral("Select a PDF file"), carpeta, QStringLiteral("*.pdf"));
        dialogo.setFileMode(QFileDialog::AnyFile);
        // A name typed without an extension gets .pdf.
        dialogo.setDefaultSuffix(QStringLiteral("pdf"));
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
            return QString();
        return dialogo.selectedFiles().constFirst();
    };
    d.elegirGrabar = [](QWidget *padre, const QString &carpeta, QString *filtro) {
        return Elegir_Fichero(padre, QString(), carpeta, Filtros_Grabacion(), true, filtro);
    };
    d.elegirCargar = [](QWidget *padre, const QString &carpeta) {
        return Elegir_Fichero(padre, QString(), carpeta, {QStringLiteral("QuickReport Files (*.qrp)")}, false);
    };
    d.configurarImpresora = [](QWidget *padre, QPrinter &impresora) {
        QPrintDialog dialogo(&impresora, padre);
        // True only when the dialog is accepted; the chosen settings are left in `impresora`.
        return dialogo.exec() == QDialog::Accepted;
    };
    d.hayImpresora = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
    d.abrirPdf = [](const QString &fichero) { Abrir_Vinculo(fichero); };
    return d;
}

void Informar_Fallo(const QString &mensaje, const QString &accion)
{
    // The message is wrapped in an exception only so that the common error reporter can show it.
    Informar_Error(std::runtime_error(mensaje.toStdString()), accion);
}

QString Sin_Atajo(QString texto)
{
    // Removes mnemonic markers, so "&Grabar" becomes "Grabar" in a message title.
    return texto.remove(QLatin1Char('&'));
}

} // namespace

tDialogosPreview &Dialogos_Preview()
{
    // Built once from the defaults; members can be replaced afterwards, and every preview then
    // uses the replacements.
    static tDialogosPreview dialogos = Dialogos_Defecto();
    return dialogos;
}

void Dibujar_Pagina(QPainter &lienzo, const tPaginaPreview &pagina)
{
    // A picture replayed on a device of another resolution is scaled by the ratio of the two;
    // page units are the same on every device, so that scaling is undone here.
    const QPaintDevice *dispositivo = lienzo.device();
    // Example: a picture recorded at 96 dpi and replayed on a 1200 dpi device would be enlarged
    // 12.5 times, and a scale of 0.08 undoes that. Without a device the ratio is left at 1.
    const qreal x = dispositivo ? qreal(pagina.imagen.logicalDpiX()) / dispositivo->logicalDpiX() : 1;
    const qreal y = dispositivo ? qreal(pagina.imagen.logicalDpiY()) / dispositivo->logicalDpiY() : 1;
    lienzo.save();
    lienzo.scale(x, y);
    lienzo.drawPicture(0, 0, pagina.imagen);
    lienzo.restore();
}

QImage Imagen_Pagina(const tPaginaPreview &pagina, int ppp)
{
    // Pixels are millimetres times ppp/25.4: a 210 mm page at 150 ppp gives 1240 px.
    const QSize tamano(int(std::lround(pagina.tamanoMm.width() * ppp / 25.4)),
                       int(std::lround(pagina.tamanoMm.height() * ppp / 25.4)));
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter lienzo(&imagen);
    lienzo.setRenderHint(QPainter::Antialiasing);
    // Converts page units to pixels: ppp/25.4 pixels per mm, divided by the page units in a mm.
    lienzo.scale(ppp / (25.4 * UnidadesPaginaPorMm), ppp / (25.4 * UnidadesPaginaPorMm));
    Dibujar_Pagina(lienzo, pagina);
    return imagen;
}

// ---------------------------------------------------------------------------------------------
// The page view

namespace {
// Pixels of background kept around the page on every side.
constexpr int MargenVista = 10;
}

tVistaPaginas::tVistaPaginas(QWidget *padre) : QAbstractScrollArea(padre)
{
    setObjectName(QStringLiteral("QRPreview"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
}

void tVistaPaginas::Fijar_Pagina(const std::optional<tPaginaPreview> &pagina)
{
    // The page is copied into the view, so it does not depend on the window's list.
    m_pagina = pagina;
    actualizarBarras();
    viewport()->update();
}

double tVistaPaginas::pixelesPorMm() const
{
    // Example: 96 dpi at 100% gives 3.78 pixels per mm.
    return logicalDpiX() / 25.4 * m_zoom / 100.0;
}

QSize tVistaPaginas::Tamano_Mostrado() const
{
    // With no page the shown size is empty, so the scroll ranges cover only the margins.
    if (!m_pagina)
        return QSize();
    return QSize(int(std::lround(m_pagina->tamanoMm.width() * pixelesPorMm())),
                 int(std::lround(m_pagina->tamanoMm.height() * pixelesPorMm())));
}

void tVistaPaginas::Fijar_Zoom(int zoom)
{
    QScrollBar *h = horizontalScrollBar(), *v = verticalScrollBar();
    // Read before the zoom change, while the maxima are still the old ones; Posicion_Proporcional
    // gets each old value with the old and new maximum.
    const int hPos = h->value(), hRango = h->maximum(), vPos = v->value(), vRango = v->maximum();
    // The zoom is at least 1%, which keeps every size and ratio above zero.
    m_zoom = std::max(1, zoom);
    actualizarBarras();
    h->setValue(Posicion_Proporcional(hPos, hRango, h->maximum()));
    v->setValue(Posicion_Proporcional(vPos, vRango, v->maximum()));
    viewport()->update();
}

int tVistaPaginas::Zoom_Ancho() const
{
    if (!m_pagina)
        return 100;
    const double base = m_pagina->tamanoMm.width() * logicalDpiX() / 25.4;
    // Room for a vertical bar is kept, so the page still fits when the bar is shown. Example: an
    // 800 px viewport with a 17 px bar and a 210 mm page at 96 dpi (793.7 px) gives 763/793.7, so
    // 96%.
    return std::max(1, int((viewport()->width() - 2 * MargenVista - verticalScrollBar()->sizeHint().width()) * 100.0 / base));
}

int tVistaPaginas::Zoom_Pagina_Entera() const
{
    if (!m_pagina)
        return 100;
    const double ancho = m_pagina->tamanoMm.width() * logicalDpiX() / 25.4;
    const double alto = m_pagina->tamanoMm.height() * logicalDpiY() / 25.4;
    // The smaller ratio lets both sides fit. Example: 800x600 with A4 at 96 dpi gives 0.98 and
    // 0.517, so 51%.
    const double z = std::min((viewport()->width() - 2 * MargenVista) / ancho,
                              (viewport()->height() - 2 * MargenVista) / alto);
    return std::max(1, int(z * 100));
}

void tVistaPaginas::actualizarBarras()
{
    const QSize contenido = Tamano_Mostrado() + QSize(2 * MargenVista, 2 * MargenVista);
    const QSize visible = viewport()->size();
    // The range is what does not fit, margins included, and 0 when everything fits.
    horizontalScrollBar()->setRange(0, std::max(0, contenido.width() - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setRange(0, std::max(0, contenido.height() - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
}

QRect tVistaPaginas::rectanguloPagina() const
{
    const QSize tamano = Tamano_Mostrado();
    const QSize visible = viewport()->size();
    // A page that fits with its margins is centred: a 400 px page in 800 px starts at 200.
    // Otherwise it starts at the margin, moved by the scroll value.
    const int x = tamano.width() + 2 * MargenVista <= visible.width()
                      ? (visible.width() - tamano.width()) / 2
                      : MargenVista - horizontalScrollBar()->value();
    const int y = tamano.height() + 2 * MargenVista <= visible.height()
                      ? (visible.height() - tamano.height()) / 2
                      : MargenVista - verticalScrollBar()->value();
    return QRect(QPoint(x, y), tamano);
}

void tVistaPaginas::paintEvent(QPaintEvent *)
{
    if (!m_pagina)
        return;
    QPainter lienzo(viewport());
    const QRect rect = rectanguloPagina();
    // A black copy 3 px down and right, drawn first, makes the page's shadow.
    lienzo.fillRect(rect.translated(3, 3), Qt::black);
    lienzo.fillRect(rect, Qt::white);
    lienzo.setRenderHint(QPainter::Antialiasing);
    // The clip keeps page content from drawing over the background outside the page.
    lienzo.setClipRect(rect);
    lienzo.translate(rect.topLeft());
    // Pixels per page unit at the current zoom, applied after moving the origin to the page's
    // corner.
    const double escala = pixelesPorMm() / UnidadesPaginaPorMm;
    lienzo.scale(escala, escala);
    Dibujar_Pagina(lienzo, *m_pagina);
}

void tVistaPaginas::resizeEvent(QResizeEvent *evento)
{
    QAbstractScrollArea::resizeEvent(evento);
    // The scroll ranges depend on the viewport size.
    actualizarBarras();
}

void tVistaPaginas::mousePressEvent(QMouseEvent *evento)
{
    // Any mouse button starts panning until it is released.
    m_panoramica = true;
    m_pulsacion = evento->position().toPoint();
    viewport()->setCursor(Qt::SizeAllCursor);
    emit panoramicaCambiada(true);
}

void tVistaPaginas::mouseMoveEvent(QMouseEvent *evento)
{
    if (!m_panoramica)
        return;
    const QPoint punto = evento->position().toPoint();
    // The delta is taken from the last point and not the press, so each move scrolls only by its
    // own step. Scrolling against it makes the page follow the mouse; setValue clamps to the
    // range.
    const QPoint delta = punto - m_pulsacion;
    m_pulsacion = punto;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
}

void tVistaPaginas::mouseReleaseEvent(QMouseEvent *)
{
    m_panoramica = false;
    viewport()->unsetCursor();
    emit panoramicaCambiada(false);
}

void tVistaPaginas::wheelEvent(QWheelEvent *evento)
{
    // One wheel notch scrolls 30 single steps, 30 px with the step of 1, and only the sign of the
    // delta is used.
    const int paso = 30 * verticalScrollBar()->singleStep();
    QScrollBar *v = verticalScrollBar();
    v->setValue(v->value() + (evento->angleDelta().y() > 0 ? -paso : paso));
    evento->accept();
}

// ---------------------------------------------------------------------------------------------
// The preview window

TFormQRepPreview::TFormQRepPreview(std::unique_ptr<tOrigenPaginas> informe, QWidget *padre)
    : tFormBase<QDialog>(padre, Qt::Window), m_informe(std::move(informe))
{
    setObjectName(QStringLiteral("FormQRepPreview"));
    // The window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    Comportamiento()->noRecordarUbicacion = true;
    m_titulo = m_informe ? m_informe->Titulo() : QString();
    QWidget *principal = Ventana_Principal();
    // When the main window is hidden or minimised the preview stays on top, and actualizarComandos
    // then keeps the file and printer-setup commands disabled.
    m_segundoPlano = principal && (!principal->isVisible() || principal->isMinimized());
    if (m_segundoPlano)
        setWindowFlag(Qt::WindowStaysOnTopHint);

    m_vista = new tVistaPaginas(this);
    crearAcciones();
    crearBarra();
    auto *capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(m_barra);
    capas->addWidget(m_vista, 1);

    // With a zero interval each page is made in its own pass of the event loop, so the window
    // stays responsive while the pages arrive.
    m_generador = new QTimer(this);
    m_generador->setInterval(0);
    connect(m_generador, &QTimer::timeout, this, [this] {
        if (!Generar_Siguiente_Pagina())
            m_generador->stop();
    });
    setWindowTitle(Titulo_Preview(m_titulo, tEstadoInforme::Generando));
    actualizarComandos();
    Comportamiento()->Completar_Creacion();
}

TFormQRepPreview::~TFormQRepPreview() = default;

QAction *TFormQRepPreview::accion(const char *nombre, const QString &texto, const QString &pista,
                                  void (TFormQRepPreview::*metodo)())
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    a->setToolTip(pista);
    a->setStatusTip(pista);
    connect(a, &QAction::triggered, this, [this, metodo] {
        Procesar_Mensajes_Pendientes();
        (this->*metodo)();
    });
    // The action is added to the window as well as to the bar and the menu.
    addAction(a);
    return a;
}

void TFormQRepPreview::crearAcciones()
{
    using T = TFormQRepPreview;
    AccPagPrimera = accion("AccPagPrimera", QStringLiteral("Primera página"), QStringLiteral("Ir a la primera página"), &T::Pagina_Primera);
    AccPagAnterior = accion("AccPagAnterior", QStringLiteral("Página anterior"), QStringLiteral("Ir a la página anterior"), &T::Pagina_Anterior);
    AccPagSiguiente = accion("AccPagSiguiente", QStringLiteral("Página siguiente"), QStringLiteral("Ir a la página siguiente"), &T::Pagina_Siguiente);
    AccPagUltima = accion("AccPagUltima", QStringLiteral("Última página"), QStringLiteral("Ir a la última página"), &T::Pagina_Ultima);
    AccZoomToFit = new QAction(QStringLiteral("Página entera en pantalla"), this);
    AccZoomTo100 = new QAction(QStringLiteral("Página a tamaño normal"), this);
    AccZoomToWidth = new QAction(QStringLiteral("Página ajustada a pantalla"), this);
    m_grupoZoom = new QActionGroup(this);
    // At most one zoom mode is checked, and none may be, which is the state after a manual zoom.
    m_grupoZoom->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const struct { QAction *a; const char *nombre; const char *pista; tModoZoom modo; } zooms[] = {
        {AccZoomToFit, "AccZoomToFit", "Ver la página entera en pantalla", tModoZoom::PaginaEntera},
        {AccZoomTo100, "AccZoomTo100", "Ver la página a tamaño normal", tModoZoom::Normal},
        {AccZoomToWidth, "AccZoomToWidth", "Ajustar la página al ancho de la pantalla", tModoZoom::Ancho},
    };
    for (const auto &z : zooms) {
        z.a->setObjectName(QString::fromLatin1(z.nombre));
        z.a->setToolTip(QString::fromUtf8(z.pista));
        z.a->setCheckable(true);
        m_grupoZoom->addAction(z.a);
        // Copied out so the lambda captures the mode by value, not the loop's array entry.
        const tModoZoom modo = z.modo;
        connect(z.a, &QAction::triggered, this, [this, modo] { Fijar_Modo_Zoom(modo); });
        addAction(z.a);
    }
    AccZoomOut = accion("AccZoomOut", QStringLiteral("Disminuir el zoom"), QStringLiteral("Disminuir el zoom"), &T::Reducir_Zoom);
    AccZoomIn = accion("AccZoomIn", QStringLiteral("Aumentar el zoom"), QStringLiteral("Aumentar el zoom"), &T::Aumentar_Zoom);
    AccCargar = accion("AccCargar", QStringLiteral("Cargar un informe"), QStringLiteral("Cargar un informe desde un fichero"), &T::Cargar_Informe);
    AccGrabar = accion("AccGrabar", QStringLiteral("Grabar el informe"), QStringLiteral("Grabar el informe en un fichero"), &T::Grabar_Informe);
    AccGrabarPDF = accion("AccGrabarPDF", QStringLiteral("Save the report in PDF format"), QStringLiteral("Save the report to a file in PDF format"), &T::Grabar_Pdf);
    AccPrintSetup = accion("AccPrintSetup", QStringLiteral("Configurar la impresora"), QStringLiteral("Configurar la impresora"), &T::Configurar_E_Imprimir);
    AccPrint = accion("AccPrint", QStringLiteral("Imprimir el informe"), QStringLiteral("Imprimir el informe"), &T::Imprimir);
    // Only these six actions get standard icons; the others show their text.
    const struct { QAction *a; QStyle::StandardPixmap icono; } iconos[] = {
        {AccPagPrimera, QStyle::SP_MediaSkipBackward}, {AccPagAnterior, QStyle::SP_MediaSeekBackward},
        {AccPagSiguiente, QStyle::SP_MediaSeekForward}, {AccPagUltima, QStyle::SP_MediaSkipForward},
        {AccCargar, QStyle::SP_DialogOpenButton}, {AccGrabar, QStyle::SP_DialogSaveButton},
    };
    for (const auto &i : iconos)
        i.a->setIcon(style()->standardIcon(i.icono));
    AccSalir = new QAction(QStringLiteral("Cerrar la ventana"), this);
    AccSalir->setObjectName(QStringLiteral("AccSalir"));
    AccSalir->setToolTip(QStringLiteral("Cerrar la ventana del informe"));
    connect(AccSalir, &QAction::triggered, this, [this] { close(); });
    addAction(AccSalir);
}

void TFormQRepPreview::crearBarra()
{
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("tbPrincipal"));
    m_etiquetaPagina = new QLabel(QStringLiteral("  &Página "), m_barra);
    m_etiquetaPagina->setObjectName(QStringLiteral("LblPagina"));
    m_cajaPagina = new QLineEdit(m_barra);
    m_cajaPagina->setObjectName(QStringLiteral("sePage"));
    m_cajaPagina->setMaxLength(5);
    // The validator and the length limit allow only up to five digits, and empty while typing.
    m_cajaPagina->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_cajaPagina));
    m_cajaPagina->setFixedWidth(m_cajaPagina->fontMetrics().horizontalAdvance(QStringLiteral("999999")) + 8);
    // Disabled until the first page arrives.
    m_cajaPagina->setEnabled(false);
    m_etiquetaPagina->setBuddy(m_cajaPagina);
    // The filters let a click on the label, or in the box, select the page number.
    m_etiquetaPagina->installEventFilter(this);
    m_cajaPagina->installEventFilter(this);
    // textEdited fires only for the user's typing, not for setText, so the page changes below do
    // not loop back here.
    connect(m_cajaPagina, &QLineEdit::textEdited, this, [this](const QString &texto) {
        if (texto.isEmpty())
            return;
        // When the typed text gives the current page again, the box is reset to the current
        // number.
        const int pagina = Pagina_Pedida(texto, m_pagina, Num_Paginas());
        if (pagina != m_pagina)
            Ir_A_Pagina(pagina);
        else
            m_cajaPagina->setText(QString::number(m_pagina));
    });
    connect(m_cajaPagina, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box empty puts the current page back into it.
        if (m_cajaPagina->text().isEmpty() && m_pagina > 0)
            m_cajaPagina->setText(QString::number(m_pagina));
    });
    m_contador = new QLabel(m_barra);
    m_contador->setObjectName(QStringLiteral("PanelNumPag"));
    QFont negrita = m_contador->font();
    negrita.setBold(true);
    m_contador->setFont(negrita);

    m_barra->addWidget(m_etiquetaPagina);
    m_barra->addWidget(m_cajaPagina);
    m_barra->addActions({AccPagPrimera, AccPagAnterior, AccPagSiguiente, AccPagUltima});
    m_barra->addWidget(m_contador);
    m_barra->addSeparator();
    m_barra->addActions({AccZoomToFit, AccZoomTo100, AccZoomToWidth, AccZoomOut, AccZoomIn});
    m_barra->addSeparator();
    m_barra->addActions({AccCargar, AccGrabar, AccGrabarPDF, AccPrintSetup, AccPrint});
    m_barra->addSeparator();
    m_barra->addAction(AccSalir);
    // These two toolbar buttons get names of their own, so they can be found by name.
    m_barra->widgetForAction(AccGrabarPDF)->setObjectName(QStringLiteral("BtnGrabarPDF"));
    m_barra->widgetForAction(AccSalir)->setObjectName(QStringLiteral("BtnSalir"));

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ppMenu"));
    m_menu->addActions({AccPagPrimera, AccPagAnterior, AccPagSiguiente, AccPagUltima});
    m_menu->addSeparator();
    m_menu->addActions({AccZoomToFit, AccZoomTo100, AccZoomToWidth, AccZoomOut, AccZoomIn});
    m_menu->addSeparator();
    m_menu->addActions({AccCargar, AccGrabar, AccGrabarPDF, AccPrintSetup, AccPrint, AccSalir});
    m_vista->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_vista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_vista->mapToGlobal(p)); });
}

// --- generation -----------------------------------------------------------------------------

bool TFormQRepPreview::Generando() const
{
    // True while a source exists and it has not been prepared or has fewer pages made than its
    // total. After a report is loaded there is no source, so this is false.
    return m_informe && (!m_preparado || Num_Paginas() < m_total);
}

bool TFormQRepPreview::Generar_Siguiente_Pagina()
{
    if (!Generando())
        return false;
    // The source is prepared only on the first call; a failure is reported and counts as 0 pages.
    if (!m_preparado) {
        m_preparado = true;
        try {
            CursorEspera espera;
            m_informe->Preparar();
            // A negative count from the source is treated as 0.
            m_total = std::max(0, m_informe->Num_Paginas());
        } catch (...) {
            Informar_Error_Actual(QStringLiteral("Report"));
            m_total = 0;
        }
        if (m_total == 0) {
            // With no pages the title and commands still get updated, and the timer stops on the
            // false return.
            paginaLlegada(0);
            return false;
        }
    }
    // Pages are numbered from 1, and the next one follows those already stored.
    const int numero = Num_Paginas() + 1;
    tPaginaPreview pagina;
    pagina.tamanoMm = m_informe->Tamano_Pagina_Mm(numero);
    {
        // The painter ends at the close of the block, so the picture is complete before it is
        // stored.
        QPainter lienzo(&pagina.imagen);
        m_informe->Pintar_Pagina(numero, lienzo);
    }
    pagina.texto = m_informe->Texto_Pagina(numero);
    m_paginas.push_back(std::move(pagina));
    paginaLlegada(numero);
    // False when this was the last page, which stops the timer.
    return Generando();
}

void TFormQRepPreview::Generar_Todo()
{
    // Makes every remaining page at once, without waiting for the timer.
    while (Generar_Siguiente_Pagina()) {
    }
    m_generador->stop();
}

void TFormQRepPreview::paginaLlegada(int numero)
{
    // The first page is shown as soon as it exists, at the page-width zoom.
    if (numero == 1) {
        m_pagina = 1;
        m_cajaPagina->setText(QStringLiteral("1"));
        m_cajaPagina->setEnabled(true);
        mostrarPagina();
        Fijar_Modo_Zoom(tModoZoom::Ancho);
    }
    actualizarTitulo();
    // The page counter is shown only once the total is known.
    if (!Generando())
        actualizarContador();
    actualizarComandos();
}

void TFormQRepPreview::actualizarTitulo()
{
    setWindowTitle(Generando() ? Titulo_Preview(m_titulo, tEstadoInforme::Procesando, Num_Paginas())
                               : Titulo_Preview(m_titulo, tEstadoInforme::Listo));
}

void TFormQRepPreview::actualizarContador()
{
    m_contador->setText(m_pagina > 0 ? Texto_Contador_Paginas(m_pagina, Num_Paginas()) : QString());
}

void TFormQRepPreview::actualizarComandos()
{
    const bool listo = !Generando();
    const bool hayPaginas = Num_Paginas() > 0;
    for (QAction *a : {AccPagPrimera, AccPagAnterior, AccPagSiguiente, AccPagUltima, AccZoomToFit,
                       AccZoomTo100, AccZoomToWidth, AccZoomOut, AccZoomIn})
        a->setEnabled(listo && hayPaginas);
    AccPrint->setEnabled(listo && hayPaginas && !m_imprimiendo);
    // Saving, loading and printer setup also wait for any printing to end, and stay off while the
    // window is in the background.
    const bool archivos = listo && !m_imprimiendo && !m_segundoPlano;
    AccPrintSetup->setEnabled(archivos && hayPaginas);
    AccGrabar->setEnabled(archivos && hayPaginas);
    AccGrabarPDF->setEnabled(archivos && hayPaginas);
    AccCargar->setEnabled(archivos);
    // Closing is allowed once generation is done, or as soon as 2 pages exist; closeEvent then
    // abandons the rest.
    AccSalir->setEnabled(listo || Num_Paginas() >= 2);
}

// --- pages ----------------------------------------------------------------------------------

void TFormQRepPreview::mostrarPagina()
{
    // The page at index m_pagina-1 is copied into the view, or none when m_pagina is 0.
    m_vista->Fijar_Pagina(m_pagina > 0 ? std::optional<tPaginaPreview>(m_paginas.at(m_pagina - 1)) : std::nullopt);
    // The mode is applied again, since a fitted zoom depends on the new page's size.
    if (m_modoZoom != tModoZoom::Ninguno)
        Fijar_Modo_Zoom(m_modoZoom);
}

void TFormQRepPreview::Ir_A_Pagina(int numero)
{
    if (Num_Paginas() == 0)
        return;
    // Example: 9 with 5 pages goes to page 5, and 0 goes to page 1.
    m_pagina = std::clamp(numero, 1, Num_Paginas());
    // Set only when it differs, so a number the user is typing is not rewritten.
    if (m_cajaPagina->text() != QString::number(m_pagina))
        m_cajaPagina->setText(QString::number(m_pagina));
    mostrarPagina();
    actualizarContador();
}

void TFormQRepPreview::Pagina_Primera() { Ir_A_Pagina(1); }
void TFormQRepPreview::Pagina_Anterior() { Ir_A_Pagina(Pagina_Desplazada(m_pagina, -1, Num_Paginas())); }
void TFormQRepPreview::Pagina_Siguiente() { Ir_A_Pagina(Pagina_Desplazada(m_pagina, 1, Num_Paginas())); }
void TFormQRepPreview::Pagina_Ultima() { Ir_A_Pagina(Num_Paginas()); }

void TFormQRepPreview::enfocarCajaPagina()
{
    // Before the first page arrives the box is disabled and cannot take the keyboard.
    if (!m_cajaPagina->isEnabled())
        return;
    m_cajaPagina->setFocus(Qt::OtherFocusReason);
    m_cajaPagina->selectAll();
}

// --- zoom -----------------------------------------------------------------------------------

void TFormQRepPreview::Fijar_Modo_Zoom(tModoZoom modo)
{
    m_modoZoom = modo;
    switch (modo) {
    case tModoZoom::PaginaEntera:
        AccZoomToFit->setChecked(true);
        m_vista->Fijar_Zoom(m_vista->Zoom_Pagina_Entera());
        break;
    case tModoZoom::Normal:
        AccZoomTo100->setChecked(true);
        m_vista->Fijar_Zoom(100);
        break;
    case tModoZoom::Ancho:
        AccZoomToWidth->setChecked(true);
        m_vista->Fijar_Zoom(m_vista->Zoom_Ancho());
        break;
    case tModoZoom::Ninguno:
        // Unchecks the checked mode; the exclusive-optional group allows none.
        if (QAction *marcada = m_grupoZoom->checkedAction())
            marcada->setChecked(false);
        break;
    }
}

void TFormQRepPreview::Aumentar_Zoom()
{
    // The new zoom is worked out from the current one before the mode is cleared. With no mode,
    // mostrarPagina keeps the manual zoom on later pages.
    const int nuevo = Zoom_Aumentado(m_vista->Zoom());
    Fijar_Modo_Zoom(tModoZoom::Ninguno);
    if (nuevo != m_vista->Zoom())
        m_vista->Fijar_Zoom(nuevo);
}

void TFormQRepPreview::Reducir_Zoom()
{
    const int nuevo = Zoom_Reducido(m_vista->Zoom());
    Fijar_Modo_Zoom(tModoZoom::Ninguno);
    if (nuevo != m_vista->Zoom())
        m_vista->Fijar_Zoom(nuevo);
}

// --- keys and closing -----------------------------------------------------------------------

void TFormQRepPreview::keyPressEvent(QKeyEvent *evento)
{
    // Esc acts on release (see keyReleaseEvent); Alt shortcuts are swallowed.
    if (evento->key() == Qt::Key_Escape || (evento->modifiers() & Qt::AltModifier)) {
        evento->accept();
        return;
    }
    tFormBase<QDialog>::keyPressEvent(evento);
}

void TFormQRepPreview::pasoTeclado(int dx, int dy)
{
    QScrollBar *h = m_vista->horizontalScrollBar(), *v = m_vista->verticalScrollBar();
    h->setValue(h->value() + dx * 30 * h->singleStep());
    v->setValue(v->value() + dy * 30 * v->singleStep());
}

void TFormQRepPreview::keyReleaseEvent(QKeyEvent *evento)
{
    // While closing is not allowed every release, and every auto-repeat, goes to the base class
    // unhandled.
    if (!AccSalir->isEnabled() || evento->isAutoRepeat()) {
        tFormBase<QDialog>::keyReleaseEvent(evento);
        return;
    }
    const bool numerico = evento->modifiers() & Qt::KeypadModifier;
    const bool listo = !Generando() && Num_Paginas() > 0;
    switch (evento->key()) {
    case Qt::Key_Escape:
        // Esc closes only when m_escCierra is already set; each handled Esc release sets it for
        // the next one.
        if (m_escCierra)
            close();
        m_escCierra = true;
        break;
    // Page keys act only once generation is over and there are pages.
    case Qt::Key_PageDown: if (listo) Pagina_Siguiente(); break;
    case Qt::Key_PageUp: if (listo) Pagina_Anterior(); break;
    case Qt::Key_End: if (listo) Pagina_Ultima(); break;
    case Qt::Key_Home: if (listo) Pagina_Primera(); break;
    // Only the keypad's plus and minus change the zoom.
    case Qt::Key_Minus: if (listo && numerico) Reducir_Zoom(); break;
    case Qt::Key_Plus: if (listo && numerico) Aumentar_Zoom(); break;
    // The arrows scroll 30 single steps and work even while pages are still being made.
    case Qt::Key_Up: pasoTeclado(0, -1); break;
    case Qt::Key_Left: pasoTeclado(-1, 0); break;
    case Qt::Key_Down: pasoTeclado(0, 1); break;
    case Qt::Key_Right: pasoTeclado(1, 0); break;
    case Qt::Key_P: enfocarCajaPagina(); break;
    default:
        tFormBase<QDialog>::keyReleaseEvent(evento);
        return;
    }
    evento->accept();
}

bool TFormQRepPreview::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_etiquetaPagina && evento->type() == QEvent::MouseButtonPress)
        enfocarCajaPagina();
    else if (objeto == m_cajaPagina && evento->type() == QEvent::MouseButtonRelease)
        m_cajaPagina->selectAll();
    // The events still go on to the base filter and to their target.
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

bool TFormQRepPreview::puedeCerrar() const
{
    // Closing waits for the end of generation and printing, and for the close action to be
    // enabled.
    return !Generando() && AccSalir->isEnabled() && !m_imprimiendo;
}

void TFormQRepPreview::reject()
{
    // Blocks QDialog's Esc and other rejects in the same cases that block closing.
    if (puedeCerrar())
        tFormBase<QDialog>::reject();
}

void TFormQRepPreview::closeEvent(QCloseEvent *evento)
{
    // Pages still being generated past the second can be abandoned.
    if (Generando() && AccSalir->isEnabled())
        m_total = Num_Paginas();
    if (!puedeCerrar()) {
        evento->ignore();
        return;
    }
    // The timer stops before the window closes, so no page is made for a window being deleted.
    m_generador->stop();
    Procesar_Mensajes_Pendientes();
    tFormBase<QDialog>::closeEvent(evento);
}

void TFormQRepPreview::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // Generation starts only on the first show; later shows do not start it again.
    if (!m_preparado && m_informe && !m_generador->isActive()) {
        Colocar_Ventana(this, 100);
        m_generador->start();
    }
}

// --- files ----------------------------------------------------------------------------------

QVector<QStringList> TFormQRepPreview::textos() const
{
    // One list of text lines per page, in page order.
    QVector<QStringList> lineas;
    for (const tPaginaPreview &p : m_paginas)
        lineas.push_back(p.texto);
    return lineas;
}

tInformeGrabado TFormQRepPreview::informeGrabado() const
{
    tInformeGrabado informe;
    informe.titulo = m_titulo;
    for (const tPaginaPreview &p : m_paginas)
        informe.paginas.push_back({p.tamanoMm, QByteArray(p.imagen.data(), int(p.imagen.size())), p.texto});
    return informe;
}

bool TFormQRepPreview::Grabar_Como(const QString &fichero, tTipoGrabacion tipo)
{
    // Nombre_Fichero_Grabacion works out the name actually written, which the error message then
    // shows.
    const QString nombre = Nombre_Fichero_Grabacion(fichero, tipo);
    QString error;
    bool ok = false;
    switch (tipo) {
    case tTipoGrabacion::Qrp: ok = Grabar_Fichero_Informe(nombre, informeGrabado(), &error); break;
    case tTipoGrabacion::Texto: ok = Grabar_Fichero_Texto(nombre, Exportar_Texto(textos()), &error); break;
    case tTipoGrabacion::Csv: ok = Grabar_Fichero_Texto(nombre, Exportar_Csv(textos()), &error); break;
    case tTipoGrabacion::Html: ok = Grabar_Fichero_Texto(nombre, Exportar_Html(m_titulo, textos()), &error); break;
    }
    // Every failure is reported under the save action's name, without the mnemonic marker.
    if (!ok)
        Informar_Fallo(QStringLiteral("The report could not be saved in \"%1\": %2").arg(nombre, error),
                       Sin_Atajo(AccGrabar->text()));
    return ok;
}

void TFormQRepPreview::Grabar_Informe()
{
    QString filtro;
    // The chosen file filter picks the format through Tipo_De_Filtro.
    const QString fichero = Dialogos_Preview().elegirGrabar(this, Carpeta_Temp(), &filtro);
    if (fichero.isEmpty()) {
        trasDialogoCancelado();
        return;
    }
    Grabar_Como(fichero, Tipo_De_Filtro(filtro));
}

bool TFormQRepPreview::Cargar_Desde(const QString &fichero)
{
    QString error;
    std::optional<tInformeGrabado> informe;
    // Only a regular file is read; anything else leaves `informe` empty and reaches the error
    // message with no detail.
    if (QFileInfo(fichero).isFile())
        informe = Cargar_Fichero_Informe(fichero, &error);
    if (!informe) {
        QString texto = QStringLiteral("This file can not be loaded: \"%1\"").arg(fichero);
        // The reader's error, if it gave one, is added in parentheses.
        if (!error.isEmpty())
            texto += QStringLiteral("\r\r(") + error + QLatin1Char(')');
        Avisar(Sin_Atajo(AccCargar->text()), texto, TipoAviso::Error);
        return false;
    }
    QVector<tPaginaPreview> paginas;
    for (const tPaginaGrabada &p : informe->paginas) {
        tPaginaPreview pagina;
        pagina.tamanoMm = p.tamanoMm;
        // Rebuilds each picture from the bytes saved by informeGrabado.
        pagina.imagen.setData(p.imagen.constData(), uint(p.imagen.size()));
        pagina.texto = p.texto;
        paginas.push_back(std::move(pagina));
    }
    // The loaded pages replace the window's pages, and the source is dropped, so Generando is
    // false and nothing more is generated.
    m_paginas = std::move(paginas);
    m_informe.reset();
    m_total = Num_Paginas();
    // A blank saved title falls back to the file's name.
    m_titulo = informe->titulo.trimmed().isEmpty() ? QFileInfo(fichero).fileName() : informe->titulo;
    // An empty report leaves no page shown; the counter is then cleared and the box disabled.
    m_pagina = 0;
    m_cajaPagina->setEnabled(Num_Paginas() > 0);
    if (Num_Paginas() > 0) {
        m_pagina = 1;
        m_cajaPagina->setText(QStringLiteral("1"));
        mostrarPagina();
    }
    setWindowTitle(Titulo_Informe_Cargado(m_titulo, Num_Paginas()));
    actualizarContador();
    actualizarComandos();
    return true;
}

void TFormQRepPreview::Cargar_Informe()
{
    const QString fichero = Dialogos_Preview().elegirCargar(this, Carpeta_Temp());
    if (fichero.isEmpty()) {
        trasDialogoCancelado();
        return;
    }
    Cargar_Desde(fichero);
}

bool TFormQRepPreview::Escribir_Pdf(const QString &fichero)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any existing file as it was.
    QSaveFile salida(fichero);
    if (!salida.open(QIODevice::WriteOnly)) {
        Informar_Fallo(QStringLiteral("The PDF file \"%1\" could not be written: %2").arg(fichero, salida.errorString()),
                       AccGrabarPDF->text());
        return false;
    }
    {
        QPdfWriter pdf(&salida);
        pdf.setTitle(m_titulo);
        pdf.setCreator(QGuiApplication::applicationDisplayName());
        // Dots per inch equal to page units per inch make one page unit one PDF device unit, so
        // Dibujar_Pagina needs no further scale here.
        pdf.setResolution(int(std::lround(25.4 * UnidadesPaginaPorMm)));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter lienzo;
        for (int i = 0; i < Num_Paginas(); ++i) {
            // Each page's own size is set before its page starts, so pages of mixed sizes are
            // kept.
            pdf.setPageSize(QPageSize(m_paginas.at(i).tamanoMm, QPageSize::Millimeter));
            // The first page starts the painter and later ones call newPage; any failure ends the
            // loop with the pages written so far.
            if (i == 0 ? !lienzo.begin(&pdf) : !pdf.newPage())
                break;
            Dibujar_Pagina(lienzo, m_paginas.at(i));
        }
        // The painter ends, and the writer is destroyed at the end of the block, before commit, so
        // the PDF is complete when it is committed.
        if (lienzo.isActive())
            lienzo.end();
    }
    if (!salida.commit()) {
        Informar_Fallo(QStringLiteral("The PDF file \"%1\" could not be written: %2").arg(fichero, salida.errorString()),
                       AccGrabarPDF->text());
        return false;
    }
    return true;
}

void TFormQRepPreview::Grabar_Pdf()
{
    const QString recordada = Opciones().DirDocumentos;
    // A remembered folder that no longer exists is not used.
    const QString carpeta = !recordada.isEmpty() && QDir(recordada).exists() ? recordada : QString();
    QString fichero = Dialogos_Preview().elegirPdf(this, carpeta);
    if (fichero.isEmpty()) {
        trasDialogoCancelado();
        return;
    }
    // A name with no extension gets .pdf.
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".pdf");
    // The folder is remembered as soon as it is chosen, even if the overwrite is then refused.
    Opciones().DirDocumentos = QDir::toNativeSeparators(QFileInfo(fichero).absolutePath());
    if (QFileInfo::exists(fichero)
        && !Confirmar(AccGrabarPDF->text(),
                      QStringLiteral("The selected PDF file already exists:\r%1\r\rDo you want to save the report in this PDF file?")
                          .arg(fichero),
                      true, BotonesAviso::SiNo, TipoAviso::Advertencia))
        return;
    bool ok = false;
    {
        CursorEspera espera;
        m_vista->hide();
        ok = Escribir_Pdf(fichero);
        m_vista->show();
    }
    // The PDF is opened only when it was written and an opener is set.
    if (ok && Dialogos_Preview().abrirPdf)
        Dialogos_Preview().abrirPdf(fichero);
}

// --- printing -------------------------------------------------------------------------------

void TFormQRepPreview::imprimirEn(QPrinter &impresora)
{
    // Printing disables printing, saving, loading and closing until it ends.
    m_imprimiendo = true;
    actualizarComandos();
    impresora.setDocName(m_titulo);
    // Full page puts the origin at the paper's corner, so page coordinates are not moved by
    // printer margins.
    impresora.setFullPage(true);
    QPainter lienzo;
    for (int i = 0; i < Num_Paginas(); ++i) {
        // Each page sets its own paper size before it starts.
        impresora.setPageSize(QPageSize(m_paginas.at(i).tamanoMm, QPageSize::Millimeter));
        if (i == 0 ? !lienzo.begin(&impresora) : !impresora.newPage())
            break;
        // Device pixels per page unit: the printer's dpi divided by page units per inch.
        const double escala = impresora.resolution() / (25.4 * UnidadesPaginaPorMm);
        // Reset on every page, so the scale is not applied again on top of the previous page's.
        lienzo.resetTransform();
        lienzo.scale(escala, escala);
        Dibujar_Pagina(lienzo, m_paginas.at(i));
    }
    if (lienzo.isActive())
        lienzo.end();
    m_imprimiendo = false;
    actualizarComandos();
}

void TFormQRepPreview::Imprimir()
{
    // Checked first, so that a system without printers gets a message instead of an attempt to
    // print.
    if (!Dialogos_Preview().hayImpresora()) {
        Avisar(Sin_Atajo(AccPrint->text()), QStringLiteral("There is no printer installed in the system"),
               TipoAviso::Error);
        return;
    }
    QPrinter impresora(QPrinter::HighResolution);
    imprimirEn(impresora);
}

void TFormQRepPreview::Configurar_E_Imprimir()
{
    QPrinter impresora(QPrinter::HighResolution);
    // Printing starts only when the printer dialog is accepted.
    if (!Dialogos_Preview().configurarImpresora(this, impresora)) {
        trasDialogoCancelado();
        return;
    }
    imprimirEn(impresora);
}

TFormQRepPreview *Presentar_Informe(std::unique_ptr<tOrigenPaginas> informe, QWidget *padre)
{
    // The window deletes itself on close, so the returned pointer is good only until then.
    auto *preview = new TFormQRepPreview(std::move(informe), padre);
    preview->show();
    return preview;
}

} // namespace vandolin

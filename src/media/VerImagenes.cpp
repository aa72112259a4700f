/*
 * Shows the JPEG pictures stored in one field of a dataset's records in a resizable viewer window,
 * with record navigation, fit modes, stepped zoom with dragging, full screen, saving and printing.
 * TFormVerImagenes reads the picture bytes of the current record, and tPanelImagen paints them
 * into a target rectangle that the form computes from the fit mode or the zoom step. While the
 * viewer is open, the form replaces the dataset's despuesDeDesplazar hook so that moving to
 * another record redraws the picture. It restores the previous hook in done(). Window placement,
 * fit mode and full-screen state are read from the options store when the viewer is first shown
 * and written back when it closes. Ver_Imagenes allows only one viewer at a time and runs it
 * modally.
 */
#include "media/VerImagenes.h"

#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "media/VerImagenesPrintDlg.h"
#include "settings/AlmacenOpciones.h"
#include "shell/ComunVentanas.h"
#include "shell/Excepcion.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <stdexcept>

namespace vandolin {

// Returns a reference to a replaceable function that asks for the file name to save to. Assigning
// through the reference changes how Salvar_Imagen obtains the name. An empty result means the user
// cancelled.
std::function<QString(QWidget *, const QString &, const QString &)> &Dialogo_Salvar_Imagen()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> dialogo =
        [](QWidget *padre, const QString &titulo, const QString &carpeta) {
            // The default is a save-mode file dialog limited to .jpg, which adds the suffix when
            // the user types none.
            QFileDialog d(padre, titulo, carpeta, QStringLiteral("JPEG Image File (*.jpg)"));
            d.setAcceptMode(QFileDialog::AcceptSave);
            d.setDefaultSuffix(QStringLiteral("jpg"));
            return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
        };
    return dialogo;
}

// ---------------------------------------------------------------------------------------------

tPanelImagen::tPanelImagen(QWidget *padre) : QWidget(padre)
{
    // The object name, black background and auto-fill mean that the areas the picture does not
    // cover show as black.
    setObjectName(QStringLiteral("PnlImagen"));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::black);
    setPalette(paleta);
    setAutoFillBackground(true);
}

// Replaces the picture and its target rectangle and schedules a repaint. The rectangle is in panel
// coordinates and may be larger than the panel or start at negative coordinates when zoomed in.
void tPanelImagen::Fijar(const QImage &imagen, const QRect &rect)
{
    m_imagen = imagen;
    m_rect = rect;
    update();
}

void tPanelImagen::paintEvent(QPaintEvent *)
{
    // With no picture or an empty rectangle, only the black background is shown.
    if (m_imagen.isNull() || m_rect.isEmpty())
        return;
    QPainter lienzo(this);
    // The picture is scaled into m_rect, so smooth filtering keeps stretched or reduced pictures
    // from looking blocky.
    lienzo.setRenderHint(QPainter::SmoothPixmapTransform);
    lienzo.drawImage(m_rect, m_imagen);
}

void tPanelImagen::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    // Lets the form recompute the rectangle for the new panel size.
    emit redimensionado();
}

// ---------------------------------------------------------------------------------------------

namespace {
// Process-wide flag that Ver_Imagenes uses to refuse a second viewer while one is open.
bool &Visor_Abierto()
{
    static bool abierto = false;
    return abierto;
}
// Strips every '&' mnemonic marker so an action's text can be used as a dialog or error title.
QString Sin_Atajo(QString texto) { return texto.remove(QLatin1Char('&')); }
} // namespace

TFormVerImagenes::TFormVerImagenes(tDataSource *fuente, const QString &formatoTitulo,
                                   const QString &campoTitulo, const QString &campoImagen,
                                   const QString &cabecera, const QString &pie, QWidget *padre)
    : tFormBase<QDialog>(padre, Qt::Window), m_fuente(fuente), m_formatoTitulo(formatoTitulo),
      m_campoTitulo(campoTitulo), m_campoImagen(campoImagen), m_cabecera(cabecera), m_pie(pie)
{
    setObjectName(QStringLiteral("FormVerImagenes"));
    // Window placement is handled by aplicarOpcionesIniciales and guardarOpciones rather than by
    // the shared form behaviour.
    Comportamiento()->noRecordarUbicacion = true; // the viewer keeps its own placement
    crearAcciones();
    crearControles();
    // The dataset's existing hook is kept so that done() can put it back. The replacement redraws
    // only while the window is visible, which avoids work while the form is being built or after
    // it is hidden.
    if (tDataset *ds = dataset()) {
        m_despuesDeDesplazar = ds->despuesDeDesplazar;
        ds->despuesDeDesplazar = [this](tDataset &) {
            if (isVisible())
                Mostrar_Registro();
        };
    }
    Comportamiento()->Completar_Creacion();
}

TFormVerImagenes::~TFormVerImagenes()
{
    // Makes sure done() runs even if the form is destroyed without closing, so the dataset hook is
    // restored and the options are saved.
    if (!m_cerrado)
        done(QDialog::Rejected);
}

QAction *TFormVerImagenes::accion(const char *nombre, const QString &texto, const QString &pista,
                                  const QKeySequence &tecla, const std::function<void()> &trabajo)
{
    // The action is added to the form as well as to the toolbar, so its shortcut keeps working
    // when full screen hides the toolbar.
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    a->setToolTip(pista);
    a->setStatusTip(pista);
    if (!tecla.isEmpty())
        a->setShortcut(tecla);
    connect(a, &QAction::triggered, this, [trabajo] { trabajo(); });
    addAction(a);
    return a;
}

void TFormVerImagenes::crearAcciones()
{
    // Turns a navigation member of tDataset into an action handler that goes through
    // moverRegistro, so each move ends with the right redraw.
    const auto mover = [this](void (tDataset::*metodo)()) {
        return [this, metodo] { moverRegistro([metodo](tDataset &ds) { (ds.*metodo)(); }); };
    };
    AccPrimero = accion("AccPrimero", QStringLiteral("Primero"), QStringLiteral("Primer Registro"), {}, mover(&tDataset::Primero));
    AccAnterior = accion("AccAnterior", QStringLiteral("Anterior"), QStringLiteral("Registro Anterior"), {}, mover(&tDataset::Anterior));
    AccSiguiente = accion("AccSiguiente", QStringLiteral("Siguiente"), QStringLiteral("Registro Siguiente"), {}, mover(&tDataset::Siguiente));
    AccUltimo = accion("AccUltimo", QStringLiteral("Último"), QStringLiteral("Ultimo Registro"), {}, mover(&tDataset::Ultimo));
    AccImgAnterior = accion("AccImgAnterior", QStringLiteral("Imagen anterior"), QStringLiteral("Ir al registro anterior con imagen"),
                            QKeySequence(Qt::Key_PageUp), [this] { Imagen_Anterior(); });
    AccImgSiguiente = accion("AccImgSiguiente", QStringLiteral("Imagen siguiente"), QStringLiteral("Ir al registro siguiente con imagen"),
                             QKeySequence(Qt::Key_PageDown), [this] { Imagen_Siguiente(); });
    AccTamanoReal = accion("AccTamanoReal", QStringLiteral("Ver imagen a tamaño real"), QStringLiteral("Ver imagen a tamaño real"),
                           {}, [this] { Fijar_Modo(tModoAjuste::TamanoReal); });
    AccAjustarStretch = accion("AccAjustarStretch", QStringLiteral("Ajustar imagen a la ventana"), QStringLiteral("Ajustar imagen a la ventana "),
                               {}, [this] { Fijar_Modo(tModoAjuste::Estirar); });
    // Fijar_Modo indexes an array of these three fit actions with int(modo) in this same order, so
    // the order must match tModoAjuste.
    AccAjustarAspectRatio = accion("AccAjustarAspectRatio", QStringLiteral("Ajustar manteniendo las proporciones"),
                                   QStringLiteral("Ajustar manteniendo las proporciones"), {}, [this] { Fijar_Modo(tModoAjuste::Proporcional); });
    // A QActionGroup is exclusive by default, so checking one fit action unchecks the other two.
    m_grupoAjuste = new QActionGroup(this);
    for (QAction *a : {AccTamanoReal, AccAjustarStretch, AccAjustarAspectRatio}) {
        a->setCheckable(true);
        m_grupoAjuste->addAction(a);
    }
    // Loading and deleting have empty handlers and stay disabled. keyPressEvent also swallows
    // their keys.
    AccCargarImagen = accion("AccCargarImagen", QStringLiteral("Cargar imagen de disco"), QStringLiteral("Cargar imagen desde un fichero de disco"),
                             QKeySequence(Qt::Key_Insert), [] {});
    AccBorrarImagen = accion("AccBorrarImagen", QStringLiteral("Borrar imagen"), QStringLiteral("Borrar imagen de la base de datos"),
                             QKeySequence(Qt::Key_Delete), [] {});
    AccSalvarImagen = accion("AccSalvarImagen", QStringLiteral("Salvar imagen en disco"), QStringLiteral("Salvar imagen en un fichero en disco"),
                             {}, [this] { Salvar_Imagen(); });
    AccSalir = accion("AccSalir", QStringLiteral("Cerrar la ventana"), QStringLiteral("Cerrar la ventana"),
                      QKeySequence(Qt::Key_Escape), [this] { reject(); });
    AccAumentarZoom = accion("AccAumentarZoom", QStringLiteral("Aumentar zoom"), QStringLiteral("Aumentar zoom"), {}, [this] { Aumentar_Zoom(); });
    AccReducirZoom = accion("AccReducirZoom", QStringLiteral("Reducir zoom"), QStringLiteral("Reducir zoom"), {}, [this] { Reducir_Zoom(); });
    AccEliminarZoom = accion("AccEliminarZoom", QStringLiteral("Eliminar zoom"), QStringLiteral("Eliminar zoom"), {}, [this] { Eliminar_Zoom(); });
    AccPantallaCompleta = accion("AccPantallaCompleta", QStringLiteral("Full screen"), QStringLiteral("View images in full screen"),
                                 {}, [this] { Cambiar_Pantalla_Completa(); });
    AccImprimir = accion("AccImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir la imagen"),
                         QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Imprimir(); });
    AccCargarImagen->setEnabled(false);
    AccBorrarImagen->setEnabled(false);
}

void TFormVerImagenes::crearControles()
{
    ToolBarVerImagenes = new QToolBar(this);
    ToolBarVerImagenes->setObjectName(QStringLiteral("ToolBarVerImagenes"));
    ToolBarVerImagenes->addActions({AccPrimero, AccAnterior, AccSiguiente, AccUltimo});
    ToolBarVerImagenes->addSeparator();
    ToolBarVerImagenes->addActions({AccImgAnterior, AccImgSiguiente});
    ToolBarVerImagenes->addSeparator();
    ToolBarVerImagenes->addActions({AccTamanoReal, AccAjustarStretch, AccAjustarAspectRatio, AccPantallaCompleta});
    ToolBarVerImagenes->addSeparator();
    ToolBarVerImagenes->addActions({AccAumentarZoom, AccReducirZoom, AccEliminarZoom});
    ToolBarVerImagenes->addSeparator();
    ToolBarVerImagenes->addActions({AccCargarImagen, AccSalvarImagen, AccBorrarImagen, AccImprimir});
    ToolBarVerImagenes->addSeparator();
    ToolBarVerImagenes->addAction(AccSalir);

    PnlImagen = new tPanelImagen(this);
    // The form filters the panel's mouse and wheel events to handle dragging and zooming.
    PnlImagen->installEventFilter(this);
    PnlImagen->setMinimumSize(50, 50);
    // On resize, a zoomed picture keeps its zoom step and is recentred by Rect_Zoom, while an
    // unzoomed one is refitted with the current mode.
    connect(PnlImagen, &tPanelImagen::redimensionado, this, [this] {
        if (m_paso > 0)
            mostrarZoom();
        else
            aplicarAjuste();
    });

    PnlBarraEstado = new QWidget(this);
    PnlBarraEstado->setObjectName(QStringLiteral("PnlBarraEstado"));
    auto *barra = new QHBoxLayout(PnlBarraEstado);
    barra->setContentsMargins(4, 2, 4, 2);
    // Table of the three status labels. Only the format label stretches, because it also carries
    // the longer "no records with images" messages.
    const struct { QLabel **l; const char *nombre; const char *pista; int estirar; } paneles[] = {
        {&PnlZoom, "PnlZoom", "Zoom", 0}, {&PnlFormato, "PnlFormato", "Formato de la imagen", 1},
        {&PnlTamano, "PnlTamano", "Tamaño de la imagen", 0}};
    for (const auto &p : paneles) {
        *p.l = new QLabel(PnlBarraEstado);
        (*p.l)->setObjectName(QString::fromLatin1(p.nombre));
        (*p.l)->setToolTip(QString::fromUtf8(p.pista));
        (*p.l)->setFrameShape(QFrame::StyledPanel);
        (*p.l)->setMinimumWidth(80);
        barra->addWidget(*p.l, p.estirar);
    }

    auto *capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(ToolBarVerImagenes);
    capas->addWidget(PnlImagen, 1);
    capas->addWidget(PnlBarraEstado);
}

tDataset *TFormVerImagenes::dataset() const
{
    // Returns null when there is no data source. Every caller checks for that.
    return m_fuente ? m_fuente->dataset() : nullptr;
}

bool TFormVerImagenes::campoNulo() const
{
    tDataset *ds = dataset();
    // The field counts as null when there is no dataset, it is inactive or empty, the field is
    // missing, or its value is null. Callers rely on a false result meaning the field can be read.
    tCampo *campo = ds && ds->activo() && !ds->vacio() ? ds->Buscar_Campo(m_campoImagen) : nullptr;
    return !campo || campo->esNulo();
}

QString TFormVerImagenes::Titulo_Registro() const
{
    tDataset *ds = dataset();
    tCampo *campo = ds && ds->activo() && !ds->vacio() ? ds->Buscar_Campo(m_campoTitulo) : nullptr;
    QString formato = m_formatoTitulo;
    // Replaces every "%s" in the format with the title field's text. For example, "Foto %s" with
    // the text "12" gives "Foto 12". When the field cannot be read, "%s" becomes empty.
    return formato.replace(QStringLiteral("%s"), campo ? campo->comoTexto() : QString());
}

// --- showing a record -----------------------------------------------------------------------

void TFormVerImagenes::leerImagen()
{
    // Both values are cleared first, so a null field leaves no earlier picture on screen.
    m_imagen = QImage();
    m_bytes = 0;
    if (campoNulo())
        return;
    const QByteArray datos = dataset()->Campo(m_campoImagen).comoBytes();
    // The byte count is kept even if decoding fails, but the status bar shows it only when a
    // picture was decoded.
    m_bytes = datos.size();
    if (!m_imagen.loadFromData(datos, "JPG"))
        m_imagen = QImage(); // a picture that cannot be read shows empty
}

void TFormVerImagenes::Mostrar_Registro()
{
    leerImagen();
    // Each record starts unzoomed in the current fit mode.
    m_paso = 0;
    aplicarAjuste();
    setWindowTitle(QStringLiteral("Image Viewer: %1").arg(Titulo_Registro()));
    actualizarAcciones();
}

void TFormVerImagenes::aplicarAjuste()
{
    // Rect_Ajuste gives the rectangle for real size, stretch or proportional fit within the
    // panel's current size.
    PnlImagen->Fijar(m_imagen, m_imagen.isNull() ? QRect() : Rect_Ajuste(m_modo, m_imagen.size(), PnlImagen->size()));
    actualizarEstado();
}

void TFormVerImagenes::mostrarZoom()
{
    // Porcentaje_Zoom_Imagen converts the step into a percentage, and Rect_Zoom places the scaled
    // picture relative to the panel.
    PnlImagen->Fijar(m_imagen, Rect_Zoom(m_imagen.size(), PnlImagen->size(), Porcentaje_Zoom_Imagen(m_paso)));
    actualizarEstado();
}

void TFormVerImagenes::actualizarEstado()
{
    // With no decoded picture, all three labels are cleared, including any message that
    // buscarImagen left.
    if (m_imagen.isNull()) {
        PnlTamano->clear();
        PnlFormato->clear();
        PnlZoom->clear();
        return;
    }
    PnlTamano->setText(Texto_Bytes_Visor(m_bytes));
    PnlFormato->setText(Texto_Formato_Visor(m_imagen.size(), m_imagen.colorCount() > 0));
    PnlZoom->setText(Texto_Zoom_Visor(m_paso));
}

void TFormVerImagenes::actualizarAcciones()
{
    tDataset *ds = dataset();
    const bool hay = ds && ds->activo() && !ds->vacio();
    // n is the current record number. n > 1 means there is an earlier record, and n below
    // Num_Registros means there is a later one. Num_Registros is called only after hay has
    // confirmed that ds is non-null, through short-circuit evaluation.
    const int n = hay ? ds->Num_Registro() : 0;
    AccImgAnterior->setEnabled(hay && n > 1);
    AccImgSiguiente->setEnabled(hay && n < ds->Num_Registros());
    AccPrimero->setEnabled(hay && n > 1);
    AccAnterior->setEnabled(hay && n > 1);
    AccSiguiente->setEnabled(hay && n < ds->Num_Registros());
    AccUltimo->setEnabled(hay && n < ds->Num_Registros());
    // Zoom, save and print depend only on the field being non-null, even if its bytes failed to
    // decode.
    const bool conImagen = !campoNulo();
    for (QAction *a : {AccAumentarZoom, AccReducirZoom, AccEliminarZoom, AccSalvarImagen, AccImprimir})
        a->setEnabled(conImagen);
    AccCargarImagen->setEnabled(false);
    AccBorrarImagen->setEnabled(false);
}

void TFormVerImagenes::moverRegistro(const std::function<void(tDataset &)> &mover)
{
    if (tDataset *ds = dataset(); ds && ds->activo()) {
        mover(*ds);
        // When the constructor's hook is installed and the window is visible, the hook has already
        // redrawn the record. Otherwise the record is redrawn here so that a move never leaves a
        // stale picture.
        if (!ds->despuesDeDesplazar || !isVisible())
            Mostrar_Registro();
    }
}

// --- fit and zoom ---------------------------------------------------------------------------

void TFormVerImagenes::Fijar_Modo(tModoAjuste modo)
{
    m_modo = modo;
    // Changing mode drops any zoom and checks the matching toolbar action, which also covers
    // changes made from the options store.
    m_paso = 0;
    const QAction *marcar[] = {AccTamanoReal, AccAjustarStretch, AccAjustarAspectRatio};
    const_cast<QAction *>(marcar[int(modo)])->setChecked(true);
    aplicarAjuste();
}

void TFormVerImagenes::Aumentar_Zoom()
{
    if (m_imagen.isNull())
        return;
    // On the first zoom step, the starting percentage is derived from the width currently shown
    // against the picture's real width, so zooming continues from what is on screen.
    if (m_paso == 0)
        m_inicioZoom = Porcentaje_Inicio_Zoom(m_modo, PnlImagen->Rect().width(), m_imagen.width());
    // Later steps count from that saved start until the zoom is removed or the record changes.
    m_paso = Paso_Zoom_Aumentado(m_paso, m_inicioZoom);
    mostrarZoom();
}

void TFormVerImagenes::Reducir_Zoom()
{
    if (m_imagen.isNull())
        return;
    if (m_paso == 0)
        m_inicioZoom = Porcentaje_Inicio_Zoom(m_modo, PnlImagen->Rect().width(), m_imagen.width());
    m_paso = Paso_Zoom_Reducido(m_paso, m_inicioZoom);
    mostrarZoom();
}

void TFormVerImagenes::Eliminar_Zoom()
{
    // Re-reads the field and refits, returning to step 0.
    leerImagen();
    m_paso = 0;
    aplicarAjuste();
}

void TFormVerImagenes::Desplazar(int dx, int dy)
{
    const QRect rect = PnlImagen->Rect();
    // Panning only applies when zoomed in and the picture overflows the panel in at least one
    // direction.
    if (m_paso == 0 || m_imagen.isNull()
        || (rect.width() <= PnlImagen->width() && rect.height() <= PnlImagen->height()))
        return;
    // Limitar_Desplazamiento clamps the new top-left corner so the picture cannot be dragged away
    // from the panel's edges.
    const QPoint nueva = Limitar_Desplazamiento(rect.topLeft() + QPoint(dx, dy), rect.size(), PnlImagen->size());
    PnlImagen->Fijar(m_imagen, QRect(nueva, rect.size()));
}

// --- moving between pictures ----------------------------------------------------------------

void TFormVerImagenes::buscarImagen(int paso)
{
    tDataset *ds = dataset();
    if (!ds || !ds->activo() || ds->vacio())
        return;
    // The wait cursor stays for the whole scan and is released when the function returns.
    CursorEspera espera;
    setEnabled(false);
    const auto handler = ds->despuesDeDesplazar;
    // The hook is cleared during the scan, so intermediate records are not drawn. The bookmark
    // lets the dataset return to the starting record if no picture is found.
    ds->despuesDeDesplazar = {};
    const tMarcadorBd marca = ds->Marcador();
    bool hallada = false;
    // The loop stops at the first or last record, depending on the sign of paso. It checks each
    // record for a non-null image field after moving.
    while (paso < 0 ? ds->Num_Registro() > 1 : ds->Num_Registro() < ds->Num_Registros()) {
        paso < 0 ? ds->Anterior() : ds->Siguiente();
        if (!campoNulo()) {
            hallada = true;
            break;
        }
    }
    if (!hallada)
        ds->Ir_A_Marcador(marca);
    // The hook is restored before redrawing, so later navigation redraws normally again.
    ds->despuesDeDesplazar = handler;
    setEnabled(true);
    if (hallada) {
        Mostrar_Registro();
        return;
    }
    actualizarAcciones();
    // The message is written after actualizarAcciones, so it stays in the format label until the
    // next record is shown.
    PnlFormato->setText(paso < 0 ? QStringLiteral("There are no previous records with images")
                                 : QStringLiteral("There are no subsequent records with images"));
    QApplication::beep();
}

void TFormVerImagenes::Imagen_Anterior() { buscarImagen(-1); }
void TFormVerImagenes::Imagen_Siguiente() { buscarImagen(1); }

// --- full screen ----------------------------------------------------------------------------

void TFormVerImagenes::Cambiar_Pantalla_Completa()
{
    m_pantallaCompleta = !m_pantallaCompleta;
    if (m_pantallaCompleta) {
        // Both the window state and a restore geometry are kept. When the window is maximized,
        // geometry() is the maximized size, so the stored placement from the options is preferred.
        m_estadoGuardado = windowState();
        const tOpcionesVisor o = Leer_Opciones_Visor(Opciones().OpcionesVisorImagenes);
        m_posicionGuardada = isMaximized() && o.valido && !o.posicion.isEmpty() ? o.posicion : geometry();
        ToolBarVerImagenes->hide();
        PnlBarraEstado->hide();
        // Changing a window flag hides the window in Qt, so both branches end with a show call.
        setWindowFlag(Qt::FramelessWindowHint, true);
        showMaximized();
        AccPantallaCompleta->setText(QStringLiteral("Normal screen"));
        AccPantallaCompleta->setToolTip(QStringLiteral("View images in normal screen"));
    } else {
        setWindowFlag(Qt::FramelessWindowHint, false);
        ToolBarVerImagenes->show();
        PnlBarraEstado->show();
        // Returns to maximized when the window was maximized before full screen. Otherwise it
        // returns to the saved normal geometry.
        if (m_estadoGuardado & Qt::WindowMaximized) {
            showMaximized();
        } else {
            showNormal();
            setGeometry(m_posicionGuardada);
        }
        AccPantallaCompleta->setText(QStringLiteral("Full screen"));
        AccPantallaCompleta->setToolTip(QStringLiteral("View images in full screen"));
    }
    // The status tip follows the tooltip chosen by either branch.
    AccPantallaCompleta->setStatusTip(AccPantallaCompleta->toolTip());
}

// --- saving and printing --------------------------------------------------------------------

bool TFormVerImagenes::Salvar_En(const QString &fichero)
{
    const QString accion = Sin_Atajo(AccSalvarImagen->text());
    if (m_imagen.isNull()) {
        Informar_Error(std::runtime_error("There is no picture to save"), accion);
        return false;
    }
    // QSaveFile writes to a temporary file that replaces the target only on commit(). A failure at
    // any step leaves an existing file untouched.
    QSaveFile salida(fichero);
    const QByteArray original = dataset()->Campo(m_campoImagen).comoBytes();
    // The stored JPEG bytes are written as they are (no second compression).
    const bool ok = salida.open(QIODevice::WriteOnly)
                    && (original.startsWith("\xFF\xD8") ? salida.write(original) == original.size()
                                                        : m_imagen.save(&salida, "JPG", 95))
                    && salida.commit();
    if (!ok) {
        Informar_Error(std::runtime_error(QStringLiteral("The picture could not be saved in \"%1\": %2")
                                              .arg(fichero, salida.errorString()).toStdString()),
                       accion);
        return false;
    }
    // Only a successful save updates the folder that the next save dialog opens in.
    Opciones().DirImagenes = QDir::toNativeSeparators(QFileInfo(fichero).absolutePath());
    return true;
}

void TFormVerImagenes::Salvar_Imagen()
{
    const QString recordada = Opciones().DirImagenes;
    // Falls back to the temporary folder when no folder has been remembered or the remembered
    // folder no longer exists.
    const QString carpeta = !recordada.isEmpty() && QDir(recordada).exists() ? recordada : Carpeta_Temp();
    const QString fichero = Dialogo_Salvar_Imagen()(this, Sin_Atajo(AccSalvarImagen->text()), carpeta);
    if (!fichero.isEmpty())
        Salvar_En(fichero);
}

void TFormVerImagenes::Imprimir()
{
    if (campoNulo())
        return;
    QImage natural;
    // The picture is decoded again from the field, because m_imagen may have been replaced by a
    // later load. The printed copy comes straight from the stored bytes.
    natural.loadFromData(dataset()->Campo(m_campoImagen).comoBytes(), "JPG");
    Imprimir_Imagen(natural, Titulo_Registro(), m_cabecera, m_pie);
}

// --- events ---------------------------------------------------------------------------------

void TFormVerImagenes::keyPressEvent(QKeyEvent *evento)
{
    const QSize panel = PnlImagen->size();
    switch (evento->key()) {
    case Qt::Key_Plus: Aumentar_Zoom(); break;
    case Qt::Key_Minus: Reducir_Zoom(); break;
    // Moving the picture right by a quarter of the panel's width brings its hidden left side into
    // view. The other arrows work the same way in their directions.
    case Qt::Key_Left: Desplazar(panel.width() / 4, 0); break;   // shows the hidden left part
    case Qt::Key_Right: Desplazar(-panel.width() / 4, 0); break;
    case Qt::Key_Up: Desplazar(0, panel.height() / 4); break;
    case Qt::Key_Down: Desplazar(0, -panel.height() / 4); break;
    case Qt::Key_Insert:
    case Qt::Key_Delete: break; // load and delete stay disabled, their keys too
    default:
        // Unhandled keys go to the base form. Escape reaches AccSalir through its shortcut.
        tFormBase<QDialog>::keyPressEvent(evento);
        return;
    }
    evento->accept();
}

bool TFormVerImagenes::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto != PnlImagen)
        return tFormBase<QDialog>::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::MouseButtonPress: {
        auto *raton = static_cast<QMouseEvent *>(evento);
        // Dragging starts only with the left button while zoomed, and the press point is the
        // reference for each movement.
        if (raton->button() == Qt::LeftButton && m_paso > 0) {
            m_arrastrando = true;
            m_pulsacion = raton->position().toPoint();
            PnlImagen->setCursor(Qt::SizeAllCursor);
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *raton = static_cast<QMouseEvent *>(evento);
        const QPoint punto = raton->position().toPoint();
        // Each move pans by the distance since the last point. Points outside the panel are
        // ignored until the pointer comes back.
        if (m_arrastrando && PnlImagen->rect().contains(punto)) {
            Desplazar(punto.x() - m_pulsacion.x(), punto.y() - m_pulsacion.y());
            m_pulsacion = punto;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_arrastrando) {
            m_arrastrando = false;
            PnlImagen->unsetCursor();
        }
        break;
    case QEvent::Wheel:
        // The wheel zooms in when scrolled away from the user and out otherwise. The event is
        // consumed so the panel never scrolls.
        static_cast<QWheelEvent *>(evento)->angleDelta().y() > 0 ? Aumentar_Zoom() : Reducir_Zoom();
        return true;
    default:
        break;
    }
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

void TFormVerImagenes::aplicarOpcionesIniciales()
{
    const tOpcionesVisor o = Leer_Opciones_Visor(Opciones().OpcionesVisorImagenes);
    // Stored placement is used only when the options allow remembering positions and the record is
    // valid. An estado of 2 is what guardarOpciones writes for a maximized window.
    if (Opciones().PosicionVentanas && o.valido && !o.posicion.isEmpty()) {
        setGeometry(o.posicion);
        if (o.estado == 2)
            setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        Colocar_Ventana(this, 80);
    }
    const bool parametros = Opciones().ParamVentanas && o.valido;
    // Without stored window parameters, the viewer opens at real size.
    Fijar_Modo(parametros ? o.modo : tModoAjuste::TamanoReal);
    if (parametros && o.pantallaCompleta)
        QTimer::singleShot(0, this, [this] {
            if (!m_pantallaCompleta)
                Cambiar_Pantalla_Completa();
        });
}

void TFormVerImagenes::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // The options and the first record are applied only on the first show, not when the window is
    // re-shown after being minimized or switched to full screen.
    if (m_primeraVista) {
        m_primeraVista = false;
        aplicarOpcionesIniciales();
        Mostrar_Registro();
    }
}

void TFormVerImagenes::guardarOpciones()
{
    tOpcionesVisor o = Leer_Opciones_Visor(Opciones().OpcionesVisorImagenes);
    o.valido = true;
    o.pantallaCompleta = m_pantallaCompleta;
    o.modo = m_modo;
    // In full screen, the state saved before entering it is stored, so the frameless maximized
    // window is not recorded as the user's state.
    const bool maximizada = m_pantallaCompleta ? bool(m_estadoGuardado & Qt::WindowMaximized) : isMaximized();
    o.estado = maximizada ? 2 : 0;
    // The position is kept from the previous record while the window is maximized, so the
    // normal-size placement survives.
    if (m_pantallaCompleta)
        o.posicion = m_posicionGuardada;
    else if (!maximizada)
        o.posicion = geometry();
    Escribir_Opciones_Visor(Opciones().OpcionesVisorImagenes, o);
}

void TFormVerImagenes::done(int resultado)
{
    // Runs the closing work only once, whether done() is reached from a button, Escape or the
    // destructor.
    if (!m_cerrado) {
        m_cerrado = true;
        // Options are not saved for a viewer that was never shown, because its controls were never
        // set from them.
        if (!m_primeraVista)
            guardarOpciones();
        if (tDataset *ds = dataset()) {
            ds->despuesDeDesplazar = m_despuesDeDesplazar;
            // The previous hook is called once for the current record, which the viewer may have
            // moved, so its owner can catch up.
            if (ds->despuesDeDesplazar)
                ds->despuesDeDesplazar(*ds);
        }
    }
    tFormBase<QDialog>::done(resultado);
}

// ---------------------------------------------------------------------------------------------

void Ver_Imagenes(tDataSource *fuente, const QString &formatoTitulo, const QString &campoTitulo,
                  const QString &campoImagen, const QString &cabecera, const QString &pie)
{
    if (Visor_Abierto())
        return;
    tDataset *ds = fuente ? fuente->dataset() : nullptr;
    // Warns instead of opening when there is no dataset or it has no image field.
    if (!ds || !ds->Buscar_Campo(campoImagen)) {
        Avisar(QStringLiteral("Image Viewer"), QStringLiteral("Current database does not contain an image field"),
               TipoAviso::Advertencia);
        return;
    }
    Visor_Abierto() = true;
    // The guard clears the flag when the function leaves, even by an exception.
    struct Liberar { ~Liberar() { Visor_Abierto() = false; } } liberar;
    TFormVerImagenes visor(fuente, formatoTitulo, campoTitulo, campoImagen, cabecera, pie);
    // The viewer is modal, so this returns only after it closes.
    visor.exec();
}

void Registrar_Visor_Imagenes()
{
    // Publishes the viewer and the print routine in the shared services table for code that does
    // not include this header.
    Servicios_Comun().verImagenes = &Ver_Imagenes;
    Servicios_Comun().imprimirImagen = &Imprimir_Imagen;
}

} // namespace vandolin

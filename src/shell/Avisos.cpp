/*
 * Implements the program's modal message box and installs it as the handler behind Confirmar and
 * Avisar. Confirmar_En_Ventana builds a TFormAvisos, whose Preparar measures the label, lays out
 * the box with the arithmetic in AvisosCore, picks the icon and sets up the buttons. The box is
 * then tied to an owner window and run with exec. While it runs, a tVentanasEncimaNormales clears
 * the stay-on-top flag of the other visible windows so the box can come above them, and restores
 * the flag afterwards.
 */
#include "shell/Avisos.h"

#include "shell/ComunVentanas.h"
#include "ui_Avisos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace vandolin {

namespace {

// The content area's gradient runs from white at the top to this colour at the bottom.
constexpr quint32 ColorFinalDegradado = 0xD8E9EC;
// This is the number of bands passed to Degradado when painting the content area's gradient.
constexpr int PasosDegradado = 500;

// A plain round icon with a letter, used when the style has no picture for a kind.
QPixmap dibujarIcono(const QColor &fondo, QChar letra)
{
    QPixmap pm(MedidasAviso::AnchoIcono, MedidasAviso::AltoIcono);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fondo);
    p.setPen(Qt::NoPen);
    // The circle is inset by one pixel on each side so that its antialiased edge stays inside the
    // pixmap.
    p.drawEllipse(pm.rect().adjusted(1, 1, -1, -1));
    QFont f(QStringLiteral("Arial"), 16, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QString(letra));
    return pm;
}

QList<QPixmap> crearIconos(const QStyle *estilo)
{
    struct Origen { QStyle::StandardPixmap pixmap; QColor color; QChar letra; };
    // Preparar indexes this list with static_cast<int>(tipo), so entry n must be the icon for the
    // kind whose value is n.
    const Origen origenes[] = {
        {QStyle::SP_MessageBoxCritical, QColor(0xC0, 0x20, 0x20), u'X'},
        {QStyle::SP_MessageBoxInformation, QColor(0x20, 0x50, 0xC0), u'i'},
        {QStyle::SP_MessageBoxWarning, QColor(0xE0, 0xA0, 0x00), u'!'},
        {QStyle::SP_MessageBoxQuestion, QColor(0x20, 0x50, 0xC0), u'?'},
    };
    const QSize tamano(MedidasAviso::AnchoIcono, MedidasAviso::AltoIcono);
    QList<QPixmap> iconos;
    for (const Origen &o : origenes) {
        QPixmap pm = estilo->standardIcon(o.pixmap).pixmap(tamano);
        // A style with no standard picture for a kind gives a null pixmap, and the drawn letter
        // circle stands in for it.
        iconos.append(pm.isNull() ? dibujarIcono(o.color, o.letra) : pm);
    }
    return iconos;
}

// Message texts break lines with a carriage return; the label breaks them at line feeds.
QString normalizarSaltos(QString texto)
{
    // The \r\n pair is replaced first so that it becomes one line break rather than two.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    return texto;
}

// The window that owns a new box: the active one, else the main window.
QWidget *propietarioAviso()
{
    // An open modal dialog comes first, so a box raised from inside it stacks above that dialog
    // rather than above the window behind it.
    if (QWidget *activa = QApplication::activeModalWidget())
        return activa;
    if (QWidget *activa = QApplication::activeWindow())
        return activa;
    return Ventana_Principal();
}

// The box is a window of its own, modal for the whole application and placed by the monitor
// rule; its owner only keeps it stacked above the owner's window.
void asignarPropietario(QWidget &caja, QWidget *propietario)
{
    if (!propietario)
        return;
    QWindow *ventana = propietario->window()->windowHandle();
    // Calling winId() creates the native window, so windowHandle() is not null before the
    // transient parent is set on a box that has not been shown yet.
    caja.winId();
    if (ventana && caja.windowHandle())
        caja.windowHandle()->setTransientParent(ventana);
}

} // namespace

TFormAvisos::TFormAvisos(QWidget *propietario)
    : tFormBase<QDialog>(propietario, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TFormAvisos>())
{
    ui->setupUi(this);
    // Placed on its monitor at every showing, never where it was last closed.  Created (and
    // translated) before its texts are set, with the program's look, so that the text is
    // measured in the font it is shown in.
    Comportamiento()->noRecordarUbicacion = true;
    Comportamiento()->Completar_Creacion();
    AplicarOpciones();
    m_iconos = crearIconos(style());
    // The filter paints the gradient on PanelDatos; see eventFilter.
    ui->PanelDatos->installEventFilter(this);
    connect(ui->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFormAvisos::~TFormAvisos() = default;

void TFormAvisos::Preparar(const QString &titulo, const QString &texto, bool defectoNo,
                           BotonesAviso botones, TipoAviso tipo)
{
    setWindowTitle(Titulo_Aviso(titulo, tipo));
    // The label is measured first because the box size, the label rectangle and the icon position
    // are all derived from its width and height.
    aplicarDisposicion(Disponer_Aviso(prepararEtiqueta(texto)));
    // Here value() gives a null pixmap, rather than failing, for an index outside the four icons.
    ui->ImgIcono->setPixmap(m_iconos.value(static_cast<int>(tipo)));
    prepararBotones(botones, defectoNo);
}

EntradaAviso TFormAvisos::prepararEtiqueta(const QString &texto)
{
    QLabel *lbl = ui->LblMensaje;
    QFont fuente = lbl->font();
    fuente.setBold(true);
    fuente.setPointSize(9);
    lbl->setFont(fuente);
    QPalette paleta = lbl->palette();
    paleta.setColor(QPalette::WindowText, Aspecto_Ventanas().colorTextoResaltado);
    lbl->setPalette(paleta);
    lbl->setWordWrap(false);

    EntradaAviso e;
    // This is measured before the message is set, so it gives one line's height; Disponer_Aviso
    // compares the final height against it to tell whether the label spans several lines.
    e.altoUnaLinea = lbl->sizeHint().height();
    const QString limpio = normalizarSaltos(texto);
    lbl->setText(limpio);
    // Example: a 150-pixel text with no breaks is centred at width 150, while a 350-pixel text
    // wraps at 500, is left aligned, and takes its height from heightForWidth(500).
    const FormaEtiqueta forma = Forma_Etiqueta(lbl->sizeHint().width(), limpio.contains(u'\n'));
    lbl->setAlignment(forma.alineacion);
    lbl->setWordWrap(forma.ajustaLineas);
    e.anchoEtiqueta = forma.ancho;
    e.altoEtiqueta = forma.ajustaLineas ? lbl->heightForWidth(forma.ancho) : lbl->sizeHint().height();
    return e;
}

void TFormAvisos::aplicarDisposicion(const DisposicionAviso &d)
{
    setFixedSize(d.caja);
    ui->PanelDatos->setGeometry(QRect(QPoint(0, 0), d.contenido));
    ui->PnlBotones->setGeometry(0, d.contenido.height(), d.caja.width(),
                                MedidasAviso::AltoBarraBotones);
    ui->LblMensaje->setGeometry(d.etiqueta);
    ui->ImgIcono->setGeometry(d.icono);
}

void TFormAvisos::prepararBotones(BotonesAviso botones, bool defectoNo)
{
    const BotonesDeAviso textos = Botones_Aviso(botones);
    ui->BtnAceptar->setText(textos.izquierdo);
    ui->BtnCancelar->setText(textos.derecho);
    ui->BtnCancelar->setVisible(textos.conDerecho);

    colocarBotones(textos.conDerecho);

    // Only the single-button set has respuestaEsc true, so there Esc clicks Accept; in the
    // two-button sets Esc clicks the right button, answering No or Cancel.
    m_botonEsc = textos.respuestaEsc ? ui->BtnAceptar : ui->BtnCancelar;
    m_botonDefecto = defectoNo ? ui->BtnCancelar : ui->BtnAceptar;
    ui->BtnAceptar->setDefault(m_botonDefecto == ui->BtnAceptar);
    ui->BtnCancelar->setDefault(m_botonDefecto == ui->BtnCancelar);
}

// The pair keeps its designed gap and is centred in the bar; a single button is centred alone.
void TFormAvisos::colocarBotones(bool conDerecho)
{
    if (conDerecho) {
        Centrar_Botones(ui->PnlBotones, ui->BtnAceptar, ui->BtnCancelar);
        return;
    }
    QPushButton *solo = ui->BtnAceptar;
    // Only the horizontal position changes; the lone button keeps its designed y.
    solo->move((ui->PnlBotones->width() - solo->width()) / 2, solo->y());
}

void TFormAvisos::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Focus is set at every showing, but placement on a monitor happens only the first time, as
    // m_colocada records.
    enfocarBotonPorDefecto();
    if (!m_colocada) {
        m_colocada = true;
        colocarEnMonitor();
    }
}

void TFormAvisos::enfocarBotonPorDefecto()
{
    // With defectoNo on a single-button set, the hidden right button is the default, so focus
    // falls to the content panel instead.
    if (m_botonDefecto == ui->BtnAceptar)
        ui->BtnAceptar->setFocus();
    else if (ui->BtnCancelar->isVisibleTo(this))
        ui->BtnCancelar->setFocus();
    else
        ui->PanelDatos->setFocus();
}

void TFormAvisos::colocarEnMonitor()
{
    QScreen *monitor = Monitor_De_Avisos();
    if (!monitor)
        return;
    if (monitor != screen())
        setScreen(monitor);
    const QRect area = monitor->availableGeometry();
    // A box larger than the monitor's available area is shrunk to fit; for example, 700 x 900 on a
    // 1280 x 800 area becomes 700 x 800.
    if (width() > area.width() || height() > area.height())
        setFixedSize(size().boundedTo(area.size()));
    Colocar_Ventana(this, 0);
}

void TFormAvisos::keyPressEvent(QKeyEvent *evento)
{
    // Only a bare Esc is handled here; Esc with modifiers goes on to QDialog's own handling, which
    // rejects the dialog.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier && m_botonEsc) {
        m_botonEsc->click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TFormAvisos::eventFilter(QObject *objeto, QEvent *evento)
{
    // The gradient is painted before the panel's own paint handling, because the base filter's
    // result is returned and the event still reaches the panel.
    if (objeto == ui->PanelDatos && evento->type() == QEvent::Paint) {
        QPainter p(ui->PanelDatos);
        Degradado(p, Qt::white, Color_BGR(ColorFinalDegradado), false, ui->PanelDatos->rect(),
                  PasosDegradado);
    }
    return QDialog::eventFilter(objeto, evento);
}

bool Confirmar_En_Ventana(const QString &titulo, const QString &texto, bool defectoNo,
                          BotonesAviso botones, TipoAviso tipo)
{
    // This is declared before the box, so the stay-on-top windows are restored only after the box
    // has been destroyed.
    tVentanasEncimaNormales normales;
    TFormAvisos caja;
    caja.Preparar(titulo, texto, defectoNo, botones, tipo);
    asignarPropietario(caja, propietarioAviso());
    // The beep sounds before exec, which blocks until the box is closed.
    if (Aviso_Con_Pitido(tipo))
        QApplication::beep();
    return caja.exec() == QDialog::Accepted;
}

void Avisar_En_Ventana(const QString &titulo, const QString &texto, TipoAviso tipo)
{
    // This reuses the confirmation path with a single Accept button as the default, and discards
    // the answer.
    Confirmar_En_Ventana(titulo, texto, false, BotonesAviso::Aceptar, tipo);
}

void Instalar_Avisos()
{
    ManejadorAvisos manejador;
    manejador.confirmar = Confirmar_En_Ventana;
    manejador.avisar = Avisar_En_Ventana;
    Instalar_Manejador_Avisos(manejador);
}

tVentanasEncimaNormales::tVentanasEncimaNormales()
{
    const QList<QWidget *> ventanas = QApplication::topLevelWidgets();
    for (QWidget *w : ventanas) {
        // Only visible stay-on-top windows are changed and recorded, so hidden ones keep their
        // flag untouched.
        if (!w->isVisible() || !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        m_ventanas.append(w);
        w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        w->show(); // changing the flags hides a window
    }
}

tVentanasEncimaNormales::~tVentanasEncimaNormales()
{
    // A window deleted while the box was open leaves a null QPointer and is skipped. Visibility is
    // read before the flag is set, since setting it hides the window, and only windows that were
    // visible are shown again.
    for (const QPointer<QWidget> &w : std::as_const(m_ventanas)) {
        if (!w)
            continue;
        const bool visible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible)
            w->show();
    }
}

QScreen *Monitor_De_Avisos()
{
    QWidget *principal = Ventana_Principal();
    if (!principal || !principal->isVisible() || principal->isMinimized() || !principal->isEnabled())
        return Monitor_Principal();
    return principal->screen();
}

} // namespace vandolin

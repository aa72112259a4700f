/*
 * Qt widget helpers shared by the program's windows: a counted stack of override cursors, date,
 * time and numeric handling for line edits, focus colouring, bulk looks for whole containers,
 * gradients, window placement on the monitor, and opening links or programs. Per-control state is
 * kept in dynamic properties of each control, and one application-owned event filter object
 * (tClaseAux::Instancia) reads those properties on key presses and focus changes. The Asignar_*
 * functions must run first, because they set the properties and install the filter. Functions that
 * act on a container walk its child widgets with recorrerControles, skipping separate windows and
 * the inner widgets of composite controls.
 */
#include "shell/ComunVentanas.h"

#include "shell/Comun.h"
#include "shell/Interaccion.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cmath>

namespace vandolin {

namespace {

// ---- busy-cursor stack ------------------------------------------------------------------------

int &cursoresApilados()
{
    // Function-local static that counts the pushes made through Apilar_Cursor; every cursor
    // function below reads or changes it, and it starts at zero.
    static int n = 0;
    return n;
}

void quitarCursoresSustitutos()
{
    // Pops every override cursor Qt holds, including ones pushed outside this stack, until none is
    // left.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// ---- per-control state, kept as properties of the control -----------------------------------

enum class Manejo { Ninguno = 0, Fecha = 1, Hora = 2, Numerico = 3 };

// A missing dynamic property reads as 0, false or an invalid QVariant, so a control never touched
// here has Manejo::Ninguno, is not optional, has no key filter and no focus colouring.
const char *const propManejo = "vandolinManejo";
const char *const propOpcional = "vandolinOpcional";
// Units digit is the decimals flag and tens digit the sign flag: decimals with sign stores 11,
// sign only 10, decimals only 1.
const char *const propNumerico = "vandolinNumerico";       // decimals + 10 * sign
const char *const propFiltroTeclas = "vandolinFiltroTeclas";
// Last valid value of the edit, or an invalid QVariant when it was left empty; Valor_Control
// returns it.
const char *const propValor = "vandolinValor";
const char *const propColorFoco = "vandolinColorFoco";
// Palette saved on focus-in so focus-out can undo the tint.
const char *const propPaleta = "vandolinPaleta";

Manejo manejoDe(const QObject *control)
{
    return static_cast<Manejo>(control->property(propManejo).toInt());
}

// For example 11 % 10 = 1 gives decimals, while 10 % 10 = 0 gives none; signoDe tests only the
// tens digit.
bool decimalesDe(const QObject *control) { return control->property(propNumerico).toInt() % 10 != 0; }
bool signoDe(const QObject *control) { return control->property(propNumerico).toInt() >= 10; }

void avisarEventoAsignado(const QWidget *control)
{
    // Shown with an empty title when numeric handling cannot be attached because the edit already
    // carries another kind.
    Avisar(QString(),
           QStringLiteral("El Evento \"%1\" ya est\u00E1 asignado al control \"%2\"")
               .arg(QStringLiteral("OnKeyPress"), control->objectName()),
           TipoAviso::Error);
}

// Attaches a kind of handling; an edit that already has another kind keeps it.
bool asignarManejo(QLineEdit *edicion, Manejo manejo)
{
    const Manejo actual = manejoDe(edicion);
    // Returning false leaves the edit as it was; the date and time setters then stay silent, while
    // the numeric setter shows a warning.
    if (actual != Manejo::Ninguno && actual != manejo)
        return false;
    edicion->setProperty(propManejo, static_cast<int>(manejo));
    edicion->installEventFilter(&tClaseAux::Instancia());
    return true;
}

QColor &colorFoco()
{
    // Initial focus tint, given in BGR byte order; Establecer_Color_Campos_Con_Foco replaces it.
    static QColor c = Color_BGR(0xFFFFE0);
    return c;
}

// ---- checks on leaving an edit ----------------------------------------------------------------

ResultadoValidacion validar(const QLineEdit *edicion)
{
    switch (manejoDe(edicion)) {
    case Manejo::Fecha:
        // Dates are read with displayText so the mask's blank placeholders are part of the text; a
        // non-optional date is passed as required.
        return Validar_Fecha(edicion->displayText(), !edicion->property(propOpcional).toBool());
    case Manejo::Hora:
        return Validar_Hora(edicion->displayText());
    case Manejo::Numerico:
        // Numbers are read with text(); the decimals flag picks the real check over the integer
        // one.
        return decimalesDe(edicion) ? Validar_Real(edicion->text()) : Validar_Entero(edicion->text());
    case Manejo::Ninguno:
        break;
    }
    // Edits without handling give a default-constructed result.
    return ResultadoValidacion();
}

void validarAlSalir(QLineEdit *edicion)
{
    // Dates and numbers are checked when typed into; a time edit is checked on every exit.
    if (manejoDe(edicion) != Manejo::Hora && !edicion->isModified())
        return;
    // On failure the shared flag is marked and the error shown, but the text and stored value stay
    // as they were, so salirControl can send the focus back.
    const ResultadoValidacion r = validar(edicion);
    if (!r.valido) {
        tClaseAux::Instancia().Marcar_Validacion_Fallida();
        Avisar(r.titulo, r.mensaje, TipoAviso::Error);
        return;
    }
    // The value is stored first; setText then puts the checked text in place and, as QLineEdit
    // does, clears the modified flag, so an unchanged date or number is not checked again on the
    // next exit.
    edicion->setProperty(propValor, r.vacio ? QVariant() : r.valor);
    if (r.vacio)
        edicion->clear();
    else
        edicion->setText(r.texto);
}

// ---- keys -------------------------------------------------------------------------------------

bool esPulsacionDeOrden(const QKeyEvent *evento)
{
    // A key held with Ctrl or Meta is a shortcut and is left to Qt, so copy and paste pass through
    // unfiltered.
    return evento->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
}

bool filtrarTeclaNumerica(QLineEdit *edicion, QKeyEvent *evento)
{
    // Runs only when the edit had no input mask when numeric handling was attached; keys with no
    // text or several characters, such as arrows or Backspace, go to the edit.
    if (!edicion->property(propFiltroTeclas).toBool() || evento->text().size() != 1
        || esPulsacionDeOrden(evento))
        return false;
    // The character replaces the selection, so the rules look at the text without it.
    QString texto = edicion->text();
    int posicion = edicion->cursorPosition();
    if (edicion->hasSelectedText()) {
        posicion = edicion->selectionStart();
        // For example text "12.5" with "2." selected gives posicion 1 and texto "15".
        texto.remove(posicion, edicion->selectedText().size());
    }
    const QChar tecla = evento->text().at(0);
    const DecisionTecla d = Filtrar_Tecla_Numerica(tecla, texto, posicion, decimalesDe(edicion),
                                                   signoDe(edicion));
    // Returning true swallows the key, so a rejected character is never typed.
    if (!d.aceptada)
        return true;
    // When the rule substitutes another character, it is inserted here (replacing any selection)
    // and the original key is swallowed so it is not typed as well.
    if (d.caracter != tecla) {
        edicion->insert(QString(d.caracter));
        return true;
    }
    // An accepted, unchanged key is left to the edit's normal insertion.
    return false;
}

void ponerTextoHora(QLineEdit *edicion, const QString &texto)
{
    // setText moves the cursor to the end, so the position is saved and restored around it.
    const int posicion = edicion->cursorPosition();
    edicion->setText(texto);
    edicion->setCursorPosition(posicion);
    // Marked modified so the exit check still runs; the stored value is only replaced when the new
    // text passes the time check.
    edicion->setModified(true);
    const ResultadoValidacion r = Validar_Hora(texto);
    if (r.valido)
        edicion->setProperty(propValor, r.vacio ? QVariant() : r.valor);
}

bool teclaHora(QLineEdit *edicion, QKeyEvent *evento)
{
    if (esPulsacionDeOrden(evento))
        return false;
    if (evento->key() == Qt::Key_Up || evento->key() == Qt::Key_Down) {
        const int posicion = edicion->cursorPosition();
        // Only cursor positions 0, 1, 3 and 4 change the time with the arrows; position 2 and any
        // position past 4 leave the key to the edit.
        if (posicion == 2 || posicion > 4)
            return false;
        ponerTextoHora(edicion, Cambiar_Hora_Con_Flecha(edicion->displayText(), posicion,
                                                        evento->key() == Qt::Key_Up));
        return true;
    }
    if (evento->text().size() != 1)
        return false;
    const QString nuevo = Cambiar_Designador_Hora(edicion->displayText(), evento->text().at(0));
    // A null result means the key does not change the designator, so the edit handles it as usual.
    if (nuevo.isNull())
        return false;
    ponerTextoHora(edicion, nuevo);
    return true;
}

bool teclaPulsada(QWidget *control, QKeyEvent *evento)
{
    // Only line edits get key handling; true from here swallows the key.
    auto *edicion = qobject_cast<QLineEdit *>(control);
    if (!edicion)
        return false;
    switch (manejoDe(edicion)) {
    case Manejo::Numerico:
        return filtrarTeclaNumerica(edicion, evento);
    case Manejo::Hora:
        return teclaHora(edicion, evento);
    default:
        return false;
    }
}

// ---- focus colouring --------------------------------------------------------------------------

void entrarControl(QWidget *control)
{
    // Only controls marked by Asignar_Color_Foco are tinted.
    if (!control->property(propColorFoco).toBool())
        return;
    // The untinted palette is saved before tinting so salirControl can restore it exactly.
    control->setProperty(propPaleta, QVariant::fromValue(control->palette()));
    QPalette p = control->palette();
    p.setColor(QPalette::Base, Color_Campos_Con_Foco());
    control->setPalette(p);
}

void salirControl(QWidget *control, Qt::FocusReason razon)
{
    // Switching to another program or opening a menu does not leave the control.
    if (razon == Qt::ActiveWindowFocusReason || razon == Qt::PopupFocusReason)
        return;
    // Validation runs before the colouring check, so handled edits are checked whether or not they
    // have focus colouring.
    if (auto *edicion = qobject_cast<QLineEdit *>(control); edicion && manejoDe(edicion) != Manejo::Ninguno)
        validarAlSalir(edicion);
    if (!control->property(propColorFoco).toBool())
        return;
    const QVariant guardada = control->property(propPaleta);
    if (guardada.isValid())
        control->setPalette(guardada.value<QPalette>());
    // The refocus below only happens for controls with focus colouring, since the return above
    // comes first for the others.
    if (!Ultima_Validacion_Correcta()) {
        Rearmar_Validacion();
        QPointer<QWidget> vigilado(control);
        // Deferred with a zero timer so setFocus runs after Qt finishes the current focus change;
        // the QPointer and the control as context skip it if the control is destroyed meanwhile.
        QTimer::singleShot(0, control, [vigilado] {
            if (vigilado)
                vigilado->setFocus(Qt::OtherFocusReason);
        });
    }
}

// ---- walking the controls of a container ------------------------------------------------------

// Controls whose inner widgets are their own business.
bool esControlCompuesto(const QWidget *w)
{
    // The walk does not descend into these; a QScrollArea is left out so its content widget is
    // still walked.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QLabel *>(w)
        || (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

template <typename Accion>
void recorrerControles(QWidget *contenedor, Accion accion)
{
    // For a scroll area only its content widget and that widget's descendants are visited, not the
    // viewport or scroll bars.
    if (auto *area = qobject_cast<QScrollArea *>(contenedor)) {
        if (area->widget()) {
            accion(area->widget());
            recorrerControles(area->widget(), accion);
        }
        return;
    }
    for (QObject *hijo : contenedor->children()) {
        auto *w = qobject_cast<QWidget *>(hijo);
        // Non-widget children and separate windows parented to the container, such as dialogs, are
        // skipped.
        if (!w || w->isWindow())
            continue;
        accion(w);
        // The action still runs on a composite control; only the descent into it is skipped.
        if (!esControlCompuesto(w))
            recorrerControles(w, accion);
    }
}

bool esEdicion(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

bool esSoloLectura(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->isReadOnly();
    if (auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return e->isReadOnly();
    // Any other kind of widget counts as writable.
    return false;
}

void ponerSoloLectura(QWidget *w, bool soloLectura)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setReadOnly(soloLectura);
    else if (auto *e = qobject_cast<QTextEdit *>(w))
        e->setReadOnly(soloLectura);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        e->setReadOnly(soloLectura);
    else if (auto *e = qobject_cast<QAbstractSpinBox *>(w))
        e->setReadOnly(soloLectura);
}

// QFrame is tested last, so other framed widgets such as text edits, lists and labels get a styled
// panel or no frame.
void ponerMarco(QWidget *w, bool conMarco)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setFrame(conMarco);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setFrame(conMarco);
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
        s->setFrame(conMarco);
    else if (auto *f = qobject_cast<QFrame *>(w))
        f->setFrameShape(conMarco ? QFrame::StyledPanel : QFrame::NoFrame);
}

void ponerColorFondo(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

// The kinds Habilitar_Contenedor switches; edits are not among them, so their enabled state is
// left alone.
bool seActivaConContenedor(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QListView *>(w);
}

// ---- placement --------------------------------------------------------------------------------

QRect areaMonitor(const QWidget *ventana)
{
    // Falls back to the main monitor when the window has no screen, and gives an empty rectangle
    // when there is no monitor at all; callers test for that.
    QScreen *monitor = ventana->screen() ? ventana->screen() : Monitor_Principal();
    return monitor ? monitor->availableGeometry() : QRect();
}

// Gives the window this outer frame (position and size of the frame, decorations included).
void aplicarMarco(QWidget *ventana, const QRect &marco)
{
    // Decoration is frame size minus client size: a frame of 816x639 around a client of 800x600
    // gives 16x39, so a wanted frame of 1000x700 resizes the client to 984x661.
    const QSize decoracion = ventana->frameGeometry().size() - ventana->geometry().size();
    ventana->resize(marco.size() - decoracion);
    ventana->move(marco.topLeft());
}

bool esEstadoNormal(const QWidget *ventana)
{
    return !(ventana->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

} // namespace

// ---- busy-cursor stack --------------------------------------------------------------------------

void Apilar_Cursor(const QCursor &cursor)
{
    // Pushes past maximoCursoresApilados are ignored and not counted.
    if (cursoresApilados() >= maximoCursoresApilados)
        return;
    QGuiApplication::setOverrideCursor(cursor);
    ++cursoresApilados();
}

void Apilar_Cursor_Espera() { Apilar_Cursor(QCursor(Qt::WaitCursor)); }

void Desapilar_Cursor()
{
    // Popping with the count at zero clears any override cursor set elsewhere.
    if (cursoresApilados() == 0) {
        quitarCursoresSustitutos();
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    --cursoresApilados();
}

void Reiniciar_Pila_Cursores()
{
    quitarCursoresSustitutos();
    cursoresApilados() = 0;
}

int Cursores_Apilados() { return cursoresApilados(); }

// Hands this stack to Instalar_Manejador_Cursor; procesarPintado runs pending events except user
// input, so a busy task can repaint without reacting to clicks or keys.
void Instalar_Pila_Cursores()
{
    ManejadorCursor m;
    m.empujarEspera = Apilar_Cursor_Espera;
    m.sacar = Desapilar_Cursor;
    m.procesarPintado = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    Instalar_Manejador_Cursor(m);
}

// ---- shared handler object ----------------------------------------------------------------------

tClaseAux &tClaseAux::Instancia()
{
    // Static QPointer: the object is parented to the application and deleted with it, and the
    // pointer then reads null, so a later call builds a new one.
    static QPointer<tClaseAux> instancia;
    if (!instancia) {
        instancia = new tClaseAux;
        instancia->setParent(QCoreApplication::instance());
    }
    return *instancia;
}

bool tClaseAux::eventFilter(QObject *objeto, QEvent *evento)
{
    auto *control = qobject_cast<QWidget *>(objeto);
    if (!control)
        return false;
    // Only key presses can be swallowed; focus events always return false so the control still
    // receives them.
    switch (evento->type()) {
    case QEvent::KeyPress:
        return teclaPulsada(control, static_cast<QKeyEvent *>(evento));
    case QEvent::FocusIn:
        entrarControl(control);
        break;
    case QEvent::FocusOut:
        salirControl(control, static_cast<QFocusEvent *>(evento)->reason());
        break;
    default:
        break;
    }
    return false;
}

bool Ultima_Validacion_Correcta() { return tClaseAux::Instancia().Validacion_Correcta(); }
void Rearmar_Validacion() { tClaseAux::Instancia().Rearmar_Validacion(); }

// ---- date, time and numeric handling -----------------------------------------------------------

void Asignar_Control_Fecha(QLineEdit *edicion, bool opcional)
{
    // A date setter on an edit with another kind of handling does nothing and shows no warning.
    if (!edicion || !asignarManejo(edicion, Manejo::Fecha))
        return;
    edicion->setProperty(propOpcional, opcional);
    // Two digits, two digits and four digits separated by "/", with "_" shown in blank places.
    edicion->setInputMask(QStringLiteral("00/00/0000;_"));
}

void Asignar_Control_Hora(QLineEdit *edicion)
{
    if (!edicion || !asignarManejo(edicion, Manejo::Hora))
        return;
    // An edit that already has a mask keeps it, and its width is not changed.
    if (!edicion->inputMask().isEmpty())
        return;
    const ValoresLocale &v = Valores_Locale();
    QString muestra = QStringLiteral("HH:MM  ");
    if (v.doceHoras) {
        // In 12-hour mode the designator slot has as many "x" places as the longer of the AM and
        // PM texts; a five-character AM text gives "00:00 xxxxx;_".
        const int largo = int(qMax(v.textoAM.size(), v.textoPM.size()));
        edicion->setInputMask(QStringLiteral("00:00 ") + QString(largo, QLatin1Char('x')) + QStringLiteral(";_"));
        muestra += QString(largo, QLatin1Char('M')) + QLatin1Char(' ');
    } else {
        edicion->setInputMask(QStringLiteral("00:00;_"));
    }
    const int marco = 2 * edicion->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edicion);
    // Width is the sample text plus both frame widths, both text margins and 4 pixels, so the
    // whole time and designator fit.
    const int ancho = edicion->fontMetrics().horizontalAdvance(muestra) + marco
        + edicion->textMargins().left() + edicion->textMargins().right() + 4;
    edicion->setMinimumWidth(ancho);
    edicion->resize(ancho, edicion->height());
}

void Asignar_Control_Numerico(QLineEdit *edicion, bool decimales, bool signo)
{
    if (!edicion)
        return;
    if (!asignarManejo(edicion, Manejo::Numerico)) {
        avisarEventoAsignado(edicion);
        return;
    }
    // Decimals with sign stores 11, see propNumerico.
    edicion->setProperty(propNumerico, (decimales ? 1 : 0) + 10 * (signo ? 1 : 0));
    // With an input mask the mask governs the keys, so the numeric key filter is only turned on
    // for edits without one.
    edicion->setProperty(propFiltroTeclas, edicion->inputMask().isEmpty());
}

QVariant Valor_Control(const QLineEdit *edicion)
{
    // Invalid for a null edit, for an empty value, and before any valid value has been stored.
    return edicion ? edicion->property(propValor) : QVariant();
}

// ---- colours and looks --------------------------------------------------------------------------

QColor Color_BGR(quint32 bgr)
{
    // Low byte is red, next green, next blue: 0x102030 gives red 0x30, green 0x20, blue 0x10; the
    // top byte is ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor Oscurecer_Color(const QColor &color, int porcentaje)
{
    // 0 means 20 and other values are clamped to 1..99; with 20 a channel of 200 becomes
    // lround(200 * 0.8) = 160.
    const int p = qBound(1, porcentaje == 0 ? 20 : porcentaje, 99);
    auto canal = [p](int valor) {
        return qBound(0, int(std::lround(valor * (100.0 - p) / 100.0)), 255);
    };
    return QColor(canal(color.red()), canal(color.green()), canal(color.blue()));
}

QColor Color_Aspecto(TipoAspecto tipo)
{
    switch (tipo) {
    case TipoAspecto::SoloLectura:
        return Color_BGR(0xEEEEEE);
    case TipoAspecto::Editable:
        return Color_BGR(0xFFFFFF);
    case TipoAspecto::Gris:
        return Color_BGR(0xDDDDDD);
    }
    // Reached only for a value outside the listed kinds.
    return Color_BGR(0xFFFFFF);
}

void Establecer_Color_Campos_Con_Foco(const QColor &color) { colorFoco() = color; }
QColor Color_Campos_Con_Foco() { return colorFoco(); }

void Asignar_Color_Foco(QWidget *contenedor)
{
    if (!contenedor)
        return;
    recorrerControles(contenedor, [](QWidget *w) {
        const bool admite = esEdicion(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QListView *>(w);
        // Read-only and already marked controls are skipped, so repeated calls do not install the
        // filter twice; a control made read-only later keeps its colouring.
        if (!admite || esSoloLectura(w) || w->property(propColorFoco).toBool())
            return;
        w->setProperty(propColorFoco, true);
        w->installEventFilter(&tClaseAux::Instancia());
    });
}

void Aspecto_Control(QWidget *control, TipoAspecto tipo, bool plano)
{
    if (!control)
        return;
    const bool combo = qobject_cast<QComboBox *>(control) != nullptr;
    if (!combo && !esEdicion(control))
        return;
    const bool editable = tipo == TipoAspecto::Editable;
    // Combos cannot be read-only, so they are disabled instead; other edits stay enabled and only
    // switch read-only.
    if (combo)
        control->setEnabled(editable);
    else
        ponerSoloLectura(control, !editable);
    ponerColorFondo(control, Color_Aspecto(tipo));
    // ClickFocus keeps non-editable controls out of the Tab order while still letting them be
    // clicked and selected.
    control->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    // With plano set, editable controls get a frame and the others lose it; without it the frame
    // is left alone.
    if (plano)
        ponerMarco(control, editable);
}

void Aspecto_Contenedor(QWidget *contenedor, TipoAspecto tipo, bool plano)
{
    if (!contenedor)
        return;
    recorrerControles(contenedor, [tipo, plano](QWidget *w) { Aspecto_Control(w, tipo, plano); });
}

void Pintar_Contenedor(QWidget *contenedor, TipoAspecto tipo)
{
    if (!contenedor)
        return;
    const QColor color = Color_Aspecto(tipo);
    // Only the background colour changes, item views included; read-only state and focus policy
    // are left as they are.
    recorrerControles(contenedor, [&color](QWidget *w) {
        if (esEdicion(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w))
            ponerColorFondo(w, color);
    });
}

void Habilitar_Contenedor(QWidget *contenedor, bool activo)
{
    if (!contenedor)
        return;
    recorrerControles(contenedor, [activo](QWidget *w) {
        if (seActivaConContenedor(w))
            w->setEnabled(activo);
    });
}

void Mostrar_Elemento(QAction *accion, bool visible)
{
    if (!accion)
        return;
    accion->setVisible(visible);
    // Visibility and enabled state always move together, so a hidden item is also disabled.
    accion->setEnabled(visible);
}

void Mostrar_Elemento(QWidget *control, bool visible)
{
    if (!control)
        return;
    control->setVisible(visible);
    control->setEnabled(visible);
}

void Panel_Titulo(QWidget *panel, int estilo)
{
    if (!panel)
        return;
    QPalette p = panel->palette();
    // Style 0 gives one pair of background and text colours, any other value gives a white
    // background with a second text colour.
    p.setColor(QPalette::Window, estilo == 0 ? Color_BGR(0xFFE3FF) : QColor(Qt::white));
    p.setColor(QPalette::WindowText, estilo == 0 ? Color_BGR(0x800000) : Color_BGR(0x000080));
    panel->setPalette(p);
    panel->setAutoFillBackground(true);
    QFont letra = panel->font();
    letra.setBold(true);
    panel->setFont(letra);
}

void Centrar_Botones(QWidget *panel, QWidget *boton1, QWidget *boton2)
{
    if (!panel || !boton1 || !boton2)
        return;
    // The present gap between the buttons is kept: panel width 400, buttons 80 wide at x 10 and
    // 100 give gap 10, total 170, so they move to x 115 and 205; their y stays.
    const int hueco = boton2->x() - (boton1->x() + boton1->width());
    const int total = boton1->width() + hueco + boton2->width();
    const int izquierda = (panel->width() - total) / 2;
    boton1->move(izquierda, boton1->y());
    boton2->move(izquierda + boton1->width() + hueco, boton2->y());
}

void Degradado(QPainter &lienzo, const QColor &desde, const QColor &hasta, bool horizontal,
               const QRect &rectangulo, int pasos)
{
    // Band i spans largo*i/n to largo*(i+1)/n in 64-bit arithmetic: largo 10 and 4 steps give
    // bands 0-2, 2-5, 5-7 and 7-10.
    const int n = qMax(1, pasos);
    const int largo = horizontal ? rectangulo.width() : rectangulo.height();
    // The first band is exactly desde and the last exactly hasta; a single step paints everything
    // in desde.
    auto mezcla = [n](int a, int b, int i) { return n == 1 ? a : a + int(std::lround((b - a) * double(i) / (n - 1))); };
    for (int i = 0; i < n; ++i) {
        const int inicio = int(qint64(largo) * i / n);
        const int fin = int(qint64(largo) * (i + 1) / n);
        // With more steps than pixels some bands are empty and skipped.
        if (fin <= inicio)
            continue;
        const QColor color(mezcla(desde.red(), hasta.red(), i), mezcla(desde.green(), hasta.green(), i),
                           mezcla(desde.blue(), hasta.blue(), i));
        const QRect banda = horizontal
            ? QRect(rectangulo.left() + inicio, rectangulo.top(), fin - inicio, rectangulo.height())
            : QRect(rectangulo.left(), rectangulo.top() + inicio, rectangulo.width(), fin - inicio);
        lienzo.fillRect(banda, color);
    }
}

// ---- placement ----------------------------------------------------------------------------------

QRect Calcular_Colocacion(const QRect &ventana, const QRect &monitor, int porcentaje)
{
    // 100 or more fills the monitor, 1..99 is a percentage of it, and below 1 keeps the window
    // size capped to the monitor; the result is centred. A 1920x1040 monitor at 0,0 with 50 gives
    // 960x520 at 480,260.
    if (porcentaje >= 100)
        return monitor;
    QSize tamanio;
    if (porcentaje >= 1)
        tamanio = QSize(porcentaje * monitor.width() / 100, porcentaje * monitor.height() / 100);
    else
        tamanio = ventana.size().boundedTo(monitor.size());
    const QPoint origen(monitor.x() + (monitor.width() - tamanio.width()) / 2,
                        monitor.y() + (monitor.height() - tamanio.height()) / 2);
    return QRect(origen, tamanio);
}

bool Totalmente_Visible(const QRect &ventana, const QRect &monitor)
{
    // The right and bottom edges may overhang by one pixel and still count as fully visible.
    return ventana.x() >= monitor.x() && ventana.y() >= monitor.y()
        && ventana.x() + ventana.width() <= monitor.x() + monitor.width() + 1
        && ventana.y() + ventana.height() <= monitor.y() + monitor.height() + 1;
}

bool Mayormente_Visible(const QRect &ventana, const QRect &monitor)
{
    const int derechaMonitor = monitor.x() + monitor.width();
    const int pieMonitor = monitor.y() + monitor.height();
    // The top edge must be on the monitor and at least 50 pixels above its bottom, and at least 50
    // pixels of width must overlap the monitor horizontally.
    return ventana.y() >= monitor.y() && ventana.y() <= pieMonitor - 50
        && ventana.x() + ventana.width() >= monitor.x() + 50 && ventana.x() <= derechaMonitor - 50;
}

QRect Calcular_Recuperacion(const QRect &ventana, const QRect &monitor)
{
    // A window larger than the monitor is resized to fit and centred.
    if (ventana.width() > monitor.width() || ventana.height() > monitor.height())
        return Calcular_Colocacion(ventana, monitor, 0);
    QRect r = ventana;
    // Otherwise it keeps its size and is pushed inside: a 400x300 window at 1800,-20 on a
    // 1920x1040 monitor at 0,0 moves to 1520,0.
    r.moveLeft(qMax(r.x(), monitor.x()));
    r.moveTop(qMax(r.y(), monitor.y()));
    if (r.x() + r.width() > monitor.x() + monitor.width())
        r.moveLeft(monitor.x() + monitor.width() - r.width());
    if (r.y() + r.height() > monitor.y() + monitor.height())
        r.moveTop(monitor.y() + monitor.height() - r.height());
    return r;
}

void Colocar_Ventana(QWidget *ventana, int porcentaje)
{
    if (!ventana)
        return;
    // Minimized, maximized and full-screen states are cleared first so the new geometry takes
    // effect.
    ventana->setWindowState(ventana->windowState()
                            & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect monitor = areaMonitor(ventana);
    if (monitor.isEmpty())
        return;
    aplicarMarco(ventana, Calcular_Colocacion(ventana->frameGeometry(), monitor, porcentaje));
}

bool Ventana_Totalmente_Visible(const QWidget *ventana)
{
    return ventana && Totalmente_Visible(ventana->frameGeometry(), areaMonitor(ventana));
}

bool Ventana_Mayormente_Visible(const QWidget *ventana)
{
    return ventana && Mayormente_Visible(ventana->frameGeometry(), areaMonitor(ventana));
}

void Recuperar_Ventana(QWidget *ventana)
{
    // Only visible windows in normal state that are not fully on their monitor are moved.
    if (!ventana || !ventana->isVisible() || !esEstadoNormal(ventana) || Ventana_Totalmente_Visible(ventana))
        return;
    const QRect monitor = areaMonitor(ventana);
    if (!monitor.isEmpty())
        aplicarMarco(ventana, Calcular_Recuperacion(ventana->frameGeometry(), monitor));
}

QScreen *Monitor_Principal()
{
    if (QScreen *principal = QGuiApplication::primaryScreen())
        return principal;
    const QList<QScreen *> monitores = QGuiApplication::screens();
    return monitores.isEmpty() ? nullptr : monitores.first();
}

// ---- links and outside programs -----------------------------------------------------------------

bool Abrir_Vinculo(const QString &destino)
{
    // Blank text opens nothing.
    if (destino.trimmed().isEmpty())
        return false;
    const QString vinculo = Destino_Vinculo(destino).trimmed();
    QUrl url;
    // An existing path opens as a local file; otherwise a parsed URL whose scheme has more than
    // one character, so a drive letter as in C:/x is not taken as a scheme; otherwise Qt's guess
    // from user input.
    if (QFileInfo::exists(vinculo))
        url = QUrl::fromLocalFile(QFileInfo(vinculo).absoluteFilePath());
    else if (const QUrl leida(vinculo); leida.isValid() && leida.scheme().size() > 1)
        url = leida;
    else
        url = QUrl::fromUserInput(vinculo);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

bool Ejecutar_Programa_Unico(const QString &destino, const QStringList &parametros,
                             const QString &carpeta)
{
    const QFileInfo fi(destino.trimmed());
    // Only an executable file is started, detached and in carpeta; anything else goes to
    // Abrir_Vinculo, which ignores the parameters and the folder.
    if (fi.isFile() && fi.isExecutable())
        return QProcess::startDetached(fi.absoluteFilePath(), parametros, carpeta);
    return Abrir_Vinculo(destino);
}

bool Cerrar_Ventana_Programa(const QString &clase, const QString &titulo)
{
    if (clase.isEmpty() && titulo.isEmpty())
        return false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // An empty class or title matches any window; the class may match the object name or the
        // C++ class name.
        const bool claseCoincide = clase.isEmpty() || w->objectName() == clase
            || QLatin1String(w->metaObject()->className()) == clase;
        if (claseCoincide && (titulo.isEmpty() || w->windowTitle() == titulo)) {
            // The close is queued, so true means a close was requested for the first matching
            // top-level window, not that it has already closed.
            QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}

} // namespace vandolin

/*
 * Keeps the shared window look (fonts, colours, flags) taken from the options and start settings,
 * the placement file, the behaviour object attached to each base window, and the application
 * class. A tComportamientoBase is a named child of its window and filters that window's events. On
 * polish or first show it completes creation; on show it restores toolbars, applies the look
 * before or after the window's own show work, and reapplies the stored placement; on close it
 * stores toolbars and placement. Aplicar_Opciones_Comunes walks the window's widgets, skipping
 * nested windows and base windows, and sets fonts and grid colours, then runs the registered look
 * steps, then sets the skin property. tAplicacion installs the reporter and the look receiver, and
 * sends every event through Entregar_Protegido.
 */
#include "shell/FormBase.h"

#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>

#include <cmath>
#include <vector>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Shared look values and services

tAspectoVentanas &Aspecto_Ventanas()
{
    // A function-local static, built on first call and shared by every window and by the receivers
    // that fill it.
    static tAspectoVentanas aspecto;
    return aspecto;
}

QColor Color_Desde_Valor(qint32 valor)
{
    // A negative value means no colour of its own and gives an invalid QColor. Otherwise the low
    // byte is red, the next green and the next blue; for example, 0x0000FF gives (255, 0, 0).
    if (valor < 0)
        return QColor();
    return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF);
}

namespace {

QFont fuenteDesde(const trFuente &f, const QFont &anterior)
{
    // An empty name or a size of 0 or less keeps the previous font, so an unset option never
    // replaces the current one.
    if (f.Nombre.isEmpty() || f.Tamano <= 0)
        return anterior;
    QFont q(f.Nombre, f.Tamano);
    // The style is a bit set, and each bit switches one attribute on its own.
    q.setBold(f.Estilo & EstiloNegrita);
    q.setItalic(f.Estilo & EstiloCursiva);
    q.setUnderline(f.Estilo & EstiloSubrayado);
    q.setStrikeOut(f.Estilo & EstiloTachado);
    return q;
}

// A system colour (negative value) keeps what the window layer had.
QColor colorDesde(qint32 valor, const QColor &anterior)
{
    const QColor c = Color_Desde_Valor(valor);
    return c.isValid() ? c : anterior;
}

std::vector<tAspectoComponentes> &pasosAspecto()
{
    // Extra look steps, run in registration order on every window after the built-in font and grid
    // pass.
    static std::vector<tAspectoComponentes> pasos;
    return pasos;
}

} // namespace

// Each font and colour is replaced only when the option holds a usable value; the flags and the
// row count are copied as they are. Setting opcionesAplicadas is what lets
// Aplicar_Opciones_Comunes do anything.
void Recibir_Aspecto_Opciones(const trAspectoOpciones &o)
{
    tAspectoVentanas &a = Aspecto_Ventanas();
    a.fuenteVentanas = fuenteDesde(o.FuenteVentanas, a.fuenteVentanas);
    a.fuenteCabeceraGrids = fuenteDesde(o.FuenteCabeceraGrids, a.fuenteCabeceraGrids);
    a.fuenteGrids = fuenteDesde(o.FuenteGrids, a.fuenteGrids);
    a.fuenteEdicion = fuenteDesde(o.FuenteEdicion, a.fuenteEdicion);
    a.fuenteImpresion = fuenteDesde(o.FuenteImpresion, a.fuenteImpresion);
    a.fuenteMemoImpresion = fuenteDesde(o.FuenteMemoImpresion, a.fuenteMemoImpresion);
    a.colorGrids = colorDesde(o.ColorGrids, a.colorGrids);
    a.colorTextoResaltado = colorDesde(o.ColorTextoResaltado, a.colorTextoResaltado);
    a.colorCamposConFoco = colorDesde(o.ColorCamposConFoco, a.colorCamposConFoco);
    a.gridsNegrita = o.GridsBold;
    a.ajustarBarras = o.WrapToolBars;
    a.confirmarBorrar = o.ConfirmarBorrar;
    a.pintarBarras = o.PintarBarras;
    a.filasMinimasDesplegables = o.FilasMinimasDesplegables;
    a.opcionesAplicadas = true;
}

void Instalar_Receptor_Aspecto_Ventanas() { Instalar_Receptor_Aspecto(Recibir_Aspecto_Opciones); }

void Aplicar_Ajustes_Inicio_Ventanas(bool recordarUbicacion, int edicionLookup, int filtroLookup,
                                     bool gridsNegrita, int indiceSkin)
{
    tAspectoVentanas &a = Aspecto_Ventanas();
    a.recordarUbicacion = recordarUbicacion;
    a.edicionLookup = edicionLookup;
    a.filtroLookup = filtroLookup;
    a.gridsNegrita = gridsNegrita;
    a.indiceSkin = indiceSkin;
    // Usa_Ubicacion needs this flag, so without this call no placement is ever read or stored.
    a.persistenciaUbicaciones = true;
}

tServiciosVentanas &Servicios_Ventanas()
{
    // Built once. Translation defaults to Traducir_Formulario; the other services start empty and
    // are tested before each use.
    static tServiciosVentanas servicios = [] {
        tServiciosVentanas s;
        s.traducir = [](QWidget *ventana) { Traducir_Formulario(ventana); };
        return s;
    }();
    return servicios;
}

void Registrar_Aspecto_Componentes(const tAspectoComponentes &paso)
{
    // An empty function is dropped here, so the loop that runs the steps needs no test.
    if (paso)
        pasosAspecto().push_back(paso);
}

// ---------------------------------------------------------------------------------------------
// Conventions

int Tag_Componente(const QObject *componente)
{
    // A missing property converts to 0.
    return componente ? componente->property(PROP_TAG).toInt() : 0;
}

int Contexto_Ayuda(const QWidget *widget)
{
    // Walks up through the parents until one has a nonzero context, and stops after the window
    // itself, so an owning window's context is never borrowed.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const int contexto = w->property(PROP_CONTEXTO_AYUDA).toInt();
        if (contexto != 0)
            return contexto;
        if (w->isWindow())
            break;
    }
    return 0;
}

bool Es_Ventana_Principal(const QWidget *ventana)
{
    // The object name is upper-cased before the comparison.
    return ventana && ventana->objectName().toUpper() == QLatin1String(NOMBRE_VENTANA_PRINCIPAL);
}

QWidget *Ventana_Principal()
{
    const QList<QWidget *> ventanas = QApplication::topLevelWidgets();
    // The first match in the top-level list wins.
    for (QWidget *w : ventanas)
        if (Es_Ventana_Principal(w))
            return w;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Size limits

QSize Limitar_Tamano_Ventana(const QSize &ventana, const QSize &monitor, bool principal)
{
    // An empty or invalid monitor size leaves the window unchanged.
    if (monitor.width() <= 0 || monitor.height() <= 0)
        return ventana;
    // On monitors 700 pixels wide or more, each side larger than the monitor is cut to 90% of it,
    // and the other side is kept. For example, 2000x900 on 1920x1080 gives 1728x900.
    if (monitor.width() >= 700) {
        QSize r = ventana;
        if (ventana.width() > monitor.width())
            r.setWidth(qRound(monitor.width() * 0.9));
        if (ventana.height() > monitor.height())
            r.setHeight(qRound(monitor.height() * 0.9));
        return r;
    }
    // On narrow monitors the main window is never shrunk.
    if (principal)
        return ventana;
    // The larger overflow in percent scales both sides, which keeps the shape. For example,
    // 800x500 on 640x480 overflows by 25% and about 4%, so the scale is 75 and the result is
    // 600x375.
    const double excesoAncho = (double(ventana.width()) / monitor.width() - 1) * 100;
    const double excesoAlto = (double(ventana.height()) / monitor.height() - 1) * 100;
    const double exceso = std::max(excesoAncho, excesoAlto);
    if (exceso <= 0)
        return ventana;
    int escala = 100 - qRound(exceso);
    // A scale below 1 happens once the overflow reaches about 99.5%. For example, 1600x480 on
    // 640x480 overflows by 150%, the fallback gives floor(100 × 0.4) = 40, and the result is
    // 640x192.
    if (escala < 1) {
        // More than twice the monitor: the percentage rule gives no size at all, so the window
        // is scaled just enough to fit.
        escala = int(std::floor(100 * std::min(double(monitor.width()) / ventana.width(),
                                                double(monitor.height()) / ventana.height())));
        escala = std::max(escala, 1);
    }
    return QSize(qRound(ventana.width() * escala / 100.0), qRound(ventana.height() * escala / 100.0));
}

// ---------------------------------------------------------------------------------------------
// Placement file

namespace {
// The key names inside a window's section of the placement INI file.
const QString kIzquierda = QStringLiteral("Left");
const QString kArriba = QStringLiteral("Top");
const QString kAncho = QStringLiteral("Width");
const QString kAlto = QStringLiteral("Height");
const QString kMaximizada = QStringLiteral("Maximized");
} // namespace

std::optional<tUbicacionVentana> Leer_Ubicacion(const QString &fichero, const QString &seccion)
{
    if (seccion.isEmpty() || !QFileInfo(fichero).isFile())
        return std::nullopt;
    QSettings ini(fichero, QSettings::IniFormat);
    // A file without the window's section gives no placement, rather than a default one.
    if (ini.status() != QSettings::NoError || !ini.childGroups().contains(seccion))
        return std::nullopt;
    ini.beginGroup(seccion);
    tUbicacionVentana u;
    const QRect limites(ini.value(kIzquierda, 0).toInt(), ini.value(kArriba, 0).toInt(),
                        ini.value(kAncho, 0).toInt(), ini.value(kAlto, 0).toInt());
    // The rectangle is kept only when all four values are nonzero; otherwise only the maximised
    // flag is returned.
    if (limites.x() != 0 && limites.y() != 0 && limites.width() != 0 && limites.height() != 0)
        u.limites = limites;
    u.maximizada = ini.value(kMaximizada, false).toBool();
    return u;
}

bool Guardar_Ubicacion(const QString &fichero, const QString &seccion,
                       const std::optional<QRect> &limites, bool maximizada)
{
    if (seccion.isEmpty())
        return false;
    QSettings ini(fichero, QSettings::IniFormat);
    ini.beginGroup(seccion);
    // Without bounds, the stored ones stay as they were, and only the maximised flag is updated.
    if (limites) {
        ini.setValue(kIzquierda, limites->x());
        ini.setValue(kArriba, limites->y());
        ini.setValue(kAncho, limites->width());
        ini.setValue(kAlto, limites->height());
    }
    ini.setValue(kMaximizada, maximizada);
    ini.endGroup();
    // Written out now, so that the status also reflects write errors.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// ---------------------------------------------------------------------------------------------
// Components of a window

namespace {

// Every widget of a window, without entering other windows or other base windows embedded in it
// (they have their own look).
QList<QWidget *> componentes(QWidget *ventana)
{
    QList<QWidget *> lista;
    QList<QWidget *> pendientes{ventana};
    // Breadth-first: parents come before their children in the list.
    while (!pendientes.isEmpty()) {
        QWidget *padre = pendientes.takeFirst();
        const QList<QWidget *> hijos = padre->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *hijo : hijos) {
            // A skipped widget's subtree is skipped too, because the widget is never queued.
            if (hijo->isWindow() || tComportamientoBase::De(hijo))
                continue;
            lista << hijo;
            pendientes << hijo;
        }
    }
    return lista;
}

bool esControlEdicion(const QWidget *w)
{
    // List views count as edit controls, except tables, which are grids; tree views fall through
    // to the grid branch of the caller.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w)
           || (qobject_cast<const QListView *>(w) && !qobject_cast<const QTableView *>(w));
}

// The window takes the window font; controls designed with another face take its face and keep
// their size and style.
void aplicarFuenteVentana(QWidget *ventana, const QList<QWidget *> &lista, const QFont &fuente)
{
    ventana->setFont(fuente);
    for (QWidget *w : lista) {
        // Controls already in the window's face inherit the window font; the others change only
        // their face.
        if (w->font().family() == fuente.family())
            continue;
        QFont f = w->font();
        f.setFamily(fuente.family());
        w->setFont(f);
    }
}

void aplicarControlEdicion(QWidget *w, const tAspectoVentanas &a)
{
    w->setFont(a.fuenteEdicion);
    // Only ever raises the number of visible rows of a combo box, never lowers it.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        if (a.filasMinimasDesplegables > combo->maxVisibleItems())
            combo->setMaxVisibleItems(a.filasMinimasDesplegables);
}

void aplicarColorGrid(QAbstractItemView *vista, const tAspectoVentanas &a)
{
    QPalette p = vista->palette();
    // Without a grid colour, the skin's base and text colours stay.
    if (a.colorGrids.isValid()) {
        p.setColor(QPalette::Base, a.colorGrids);
        // The cell text must stay readable on the grid colour whatever the skin's own text colour
        // (a dark skin's light text on a white grid would be almost invisible).
        p.setColor(QPalette::Text, a.colorGrids.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white));
    }
    // The selected row keeps the selection colour while the grid has no focus.
    const QColor seleccion = a.colorSeleccion.isValid()
                                 ? a.colorSeleccion
                                 : QApplication::palette().color(QPalette::Inactive, QPalette::Highlight);
    p.setColor(QPalette::Inactive, QPalette::Highlight, seleccion);
    vista->setPalette(p);
}

void aplicarGrid(QAbstractItemView *vista, const tAspectoVentanas &a)
{
    vista->setFont(a.fuenteGrids);
    aplicarColorGrid(vista, a);
    // Tables take the grid font in both headers, trees take the header font, and any other item
    // view changes only its body font.
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        tabla->horizontalHeader()->setFont(a.fuenteGrids);
        tabla->verticalHeader()->setFont(a.fuenteGrids);
    } else if (auto *arbol = qobject_cast<QTreeView *>(vista)) {
        arbol->header()->setFont(a.fuenteCabeceraGrids);
    }
}

// Toolbar style and column dragging, given once when the window is created.
void prepararBarrasYGrids(QWidget *ventana)
{
    // Called once per window, from Completar_Creacion.
    for (QWidget *w : componentes(ventana)) {
        if (auto *barra = qobject_cast<QToolBar *>(w))
            barra->setFloatable(false);
        else if (auto *menu = qobject_cast<QMenuBar *>(w))
            menu->setWindowTitle(QStringLiteral("Main menu"));
        else if (auto *tabla = qobject_cast<QTableView *>(w))
            tabla->horizontalHeader()->setSectionsMovable(true);
    }
}

bool tieneBarras(QWidget *ventana)
{
    // The search is recursive, so toolbars of embedded windows count too.
    return !ventana->findChildren<QToolBar *>().isEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AplicarOpciones and PrepararComponentes

void tVentanaBase::AplicarOpciones() { Aplicar_Opciones_Comunes(Widget_Base()); }
void tVentanaBase::PrepararComponentes() { Preparar_Componentes_Comunes(Widget_Base()); }

void Aplicar_Opciones_Ventana(QWidget *ventana)
{
    if (!ventana)
        return;
    // A base window can override AplicarOpciones; any other widget gets the common pass.
    if (auto *base = dynamic_cast<tVentanaBase *>(ventana))
        base->AplicarOpciones();
    else
        Aplicar_Opciones_Comunes(ventana);
}

void Preparar_Componentes_Ventana(QWidget *ventana)
{
    if (!ventana)
        return;
    if (auto *base = dynamic_cast<tVentanaBase *>(ventana))
        base->PrepararComponentes();
    else
        Preparar_Componentes_Comunes(ventana);
}

void Aplicar_Opciones_Comunes(QWidget *ventana)
{
    const tAspectoVentanas &a = Aspecto_Ventanas();
    // Until options have been received, nothing is done, not even the skin pass.
    if (!ventana || !a.opcionesAplicadas)
        return;
    const QList<QWidget *> lista = componentes(ventana);
    aplicarFuenteVentana(ventana, lista, a.fuenteVentanas);
    for (QWidget *w : lista) {
        if (esControlEdicion(w))
            aplicarControlEdicion(w, a);
        else if (auto *vista = qobject_cast<QAbstractItemView *>(w))
            aplicarGrid(vista, a);
    }
    for (const tAspectoComponentes &paso : pasosAspecto())
        paso(ventana, a);
    // The skin pass comes last, so it also covers controls changed by the steps above.
    Preparar_Componentes_Ventana(ventana);
}

// The skin travels as the dynamic property "Skin" of the window and its components: the skin's
// name when the program is skinned, empty for the native look.  The application's skin style
// sheet selects on it; changed widgets are polished again.
void Preparar_Componentes_Comunes(QWidget *ventana)
{
    if (!ventana)
        return;
    const tAspectoVentanas &a = Aspecto_Ventanas();
    const QString skin = a.Con_Skin() ? a.nombreSkin : QString();
    QList<QWidget *> lista = componentes(ventana);
    // The window itself carries the property too.
    lista.prepend(ventana);
    for (QWidget *w : lista) {
        const QVariant actual = w->property("Skin");
        // An unchanged value skips the repolish; unpolish and polish are needed so that the style
        // sheet's selectors on the property are evaluated again.
        if (actual.toString() == skin) {
            if (!actual.isValid())
                w->setProperty("Skin", skin); // first time, native look: nothing to polish
            continue;
        }
        w->setProperty("Skin", skin);
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
}

QList<QWidget *> Ventanas_Base()
{
    QList<QWidget *> lista;
    // Scans every widget of the application, so the cost grows with the widget count.
    const QList<QWidget *> todos = QApplication::allWidgets();
    for (QWidget *w : todos)
        if (tComportamientoBase::De(w))
            lista << w;
    return lista;
}

// ---------------------------------------------------------------------------------------------
// The behaviour object

namespace {
// The behaviour object is found among a window's direct children by this object name.
const QString kNombreComportamiento = QStringLiteral("tComportamientoBase");
} // namespace

// Parented to the window, so it is deleted together with it.
tComportamientoBase::tComportamientoBase(QWidget *ventana)
    : QObject(ventana), m_ventana(ventana)
{
    setObjectName(kNombreComportamiento);
    ventana->installEventFilter(this);
}

tComportamientoBase *tComportamientoBase::Dar(QWidget *ventana)
{
    if (!ventana)
        return nullptr;
    // At most one behaviour object per window; repeated calls return the existing one.
    if (tComportamientoBase *existente = De(ventana))
        return existente;
    return new tComportamientoBase(ventana);
}

tComportamientoBase *tComportamientoBase::De(const QWidget *ventana)
{
    if (!ventana)
        return nullptr;
    return ventana->findChild<tComportamientoBase *>(kNombreComportamiento, Qt::FindDirectChildrenOnly);
}

void tComportamientoBase::Completar_Creacion()
{
    // Runs once, from whichever of polish or show comes first.
    if (m_creada)
        return;
    m_creada = true;
    prepararBarrasYGrids(m_ventana);
    Preparar_Componentes_Ventana(m_ventana);
    if (m_ventana->property(PROP_CONTEXTO_AYUDA).toInt() == 0)
        m_ventana->setProperty(PROP_CONTEXTO_AYUDA, ContextoAyudaDefecto);
    if (m_ventana->isWindow()) {
        QWidget *principal = Ventana_Principal();
        // A new window moves to the main window's monitor; the main window stays on its own.
        QScreen *monitor = principal && principal != m_ventana ? principal->screen() : m_ventana->screen();
        if (monitor && monitor != m_ventana->screen())
            m_ventana->setScreen(monitor);
        if (monitor) {
            // The limit uses the monitor's full geometry, not its available area.
            const QSize limitado = Limitar_Tamano_Ventana(m_ventana->size(), monitor->geometry().size(),
                                                          Es_Ventana_Principal(m_ventana));
            if (limitado != m_ventana->size())
                m_ventana->resize(limitado);
        }
    }
    if (!m_ventana->property(PROP_IGNORAR_IDIOMA).toBool() && Servicios_Ventanas().traducir)
        Servicios_Ventanas().traducir(m_ventana);
}

bool tComportamientoBase::Usa_Ubicacion() const
{
    // Placement is used only with persistence enabled, the window not opted out, a top-level
    // widget, and a non-empty object name, which is the section name.
    if (!Aspecto_Ventanas().persistenciaUbicaciones || noRecordarUbicacion || !m_ventana->isWindow()
        || m_ventana->objectName().isEmpty())
        return false;
    // A window has a fixed size when its minimum equals its maximum, when it has the fixed-size
    // dialog hint, or when its layout fixes the size; only a centred window of fixed size skips
    // placement.
    const bool tamanoFijo = m_ventana->minimumSize() == m_ventana->maximumSize()
                            || m_ventana->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)
                            || (m_ventana->layout()
                                && m_ventana->layout()->sizeConstraint() == QLayout::SetFixedSize);
    return !(centradaEnPantalla && tamanoFijo);
}

void tComportamientoBase::Al_Cerrar()
{
    // Marks the close as done, so that the Hide that follows does not store toolbars and placement
    // a second time.
    m_cierreHecho = true;
    if (Servicios_Ventanas().guardarBarras && tieneBarras(m_ventana)) {
        try {
            CursorEspera espera;
            Servicios_Ventanas().guardarBarras(m_ventana);
        } catch (...) {
            // A toolbar layout that cannot be stored is not worth stopping the close.
        }
    }
    if (Usa_Ubicacion())
        guardarUbicacion();
}

void tComportamientoBase::guardarUbicacion()
{
    const Qt::WindowStates estado = m_ventana->windowState();
    const bool minimizada = estado.testFlag(Qt::WindowMinimized);
    const bool maximizada = estado.testFlag(Qt::WindowMaximized) && !minimizada;
    // The bounds are stored only in the normal state; otherwise no rectangle is written and the
    // stored normal bounds survive. A window that is both minimised and maximised counts as not
    // maximised.
    const bool normal = !(estado & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    try {
        Guardar_Ubicacion(Fichero_Ubicaciones(), m_ventana->objectName(),
                          normal ? std::optional<QRect>(m_ventana->geometry()) : std::nullopt,
                          maximizada);
    } catch (...) {
        // Placement errors leave the window at its designed place next time.
    }
}

void tComportamientoBase::aplicarUbicacion()
{
    std::optional<tUbicacionVentana> u;
    try {
        u = Leer_Ubicacion(Fichero_Ubicaciones(), m_ventana->objectName());
    } catch (...) {
        // A placement read that throws leaves the window where it is.
        return;
    }
    if (!u)
        return;
    if (u->limites)
        m_ventana->setGeometry(*u->limites);
    // Clears the minimised, maximised and full-screen bits, then sets maximised only when it was
    // stored; the other state bits stay.
    const Qt::WindowStates sinEstado =
        m_ventana->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    m_ventana->setWindowState(u->maximizada ? sinEstado | Qt::WindowMaximized : sinEstado);
}

bool tComportamientoBase::debeQuedarEncima() const
{
    const QWidget *principal = Ventana_Principal();
    if (!principal || principal == m_ventana)
        return false;
    const bool programaOculto = !principal->isVisible() || principal->isMinimized();
    const QWidget *activa = QApplication::activeWindow();
    const bool activaEncima = activa && activa != m_ventana
                              && activa->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Stays on top only for a modal top-level window shown while the main window is hidden or
    // minimised and another always-on-top window is active.
    return programaOculto && m_ventana->isWindow() && m_ventana->isModal() && activaEncima;
}

void tComportamientoBase::quedarEncima()
{
    const Qt::WindowFlags flags = m_ventana->windowFlags() | Qt::WindowStaysOnTopHint;
    // overrideWindowFlags changes the flags without recreating or hiding the widget, so the native
    // window gets the same flags directly.
    m_ventana->overrideWindowFlags(flags);
    if (QWindow *nativa = m_ventana->windowHandle())
        nativa->setFlags(flags);
    m_ventana->raise();
}

void tComportamientoBase::alMostrar(QEvent *evento)
{
    // While this is set, a Show that arrives during this handling goes straight to the window.
    m_mostrando = true;
    // Cleared so that a window shown again after a close will store its placement on the next
    // close.
    m_cierreHecho = false;
    Completar_Creacion();
    // Worked out before the window's own show work, while the previously active window is still
    // the one QApplication reports.
    const bool encima = debeQuedarEncima();
    // Toolbars are restored only on the first show; m_primeraVista is set at the end of it.
    if (!m_primeraVista && Servicios_Ventanas().restaurarBarras && tieneBarras(m_ventana)) {
        try {
            Servicios_Ventanas().restaurarBarras(m_ventana);
        } catch (...) {
            // The window keeps its designed toolbars.
        }
    }
    if (aspectoAntesDeMostrar)
        Aplicar_Opciones_Ventana(m_ventana);
    // The filter returns true after this, so the window handles its Show exactly once, here,
    // between the look and placement steps.
    static_cast<QObject *>(m_ventana)->event(evento); // the window's own show work
    if (!aspectoAntesDeMostrar)
        Aplicar_Opciones_Ventana(m_ventana);
    if (Aspecto_Ventanas().recordarUbicacion && Usa_Ubicacion())
        aplicarUbicacion();
    if (encima)
        quedarEncima();
    m_primeraVista = true;
    m_mostrando = false;
}

bool tComportamientoBase::teclaAyuda(QEvent *evento)
{
    const auto *tecla = static_cast<QKeyEvent *>(evento);
    // Only a plain F1, and only when a help service is set; anything else goes on to the window.
    if (tecla->key() != Qt::Key_F1 || tecla->modifiers() != Qt::NoModifier
        || !Servicios_Ventanas().mostrarAyuda)
        return false;
    const QWidget *foco = QApplication::focusWidget();
    // A focused control inside this window gives its own context; otherwise the window's context
    // is used.
    int contexto = foco && m_ventana->isAncestorOf(foco) ? Contexto_Ayuda(foco) : 0;
    if (contexto == 0)
        contexto = Contexto_Ayuda(m_ventana);
    Servicios_Ventanas().mostrarAyuda(contexto);
    return true;
}

bool tComportamientoBase::eventFilter(QObject *objeto, QEvent *evento)
{
    // Events of other objects are never touched.
    if (objeto != m_ventana)
        return false;
    switch (evento->type()) {
    case QEvent::Polish:
        Completar_Creacion();
        break;
    case QEvent::Show:
        // Spontaneous shows from the window system, and shows that arrive during alMostrar, pass
        // through unchanged.
        if (!evento->spontaneous() && !m_mostrando) {
            alMostrar(evento);
            return true;
        }
        break;
    case QEvent::Close:
        Al_Cerrar();
        break;
    case QEvent::Hide:
        // A dialog closed by accept() or reject() only hides.
        if (!evento->spontaneous() && !m_cierreHecho && qobject_cast<QDialog *>(m_ventana))
            Al_Cerrar();
        break;
    case QEvent::KeyPress:
        // A handled F1 returns true and is consumed.
        return teclaAyuda(evento);
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Application

tAplicacion::tAplicacion(int &argc, char **argv) : QApplication(argc, argv)
{
    // The application's reporter, installed with logging on and no filter.
    m_excepciones.Instalar(true);
    Instalar_Receptor_Aspecto_Ventanas();
    tAspectoVentanas &a = Aspecto_Ventanas();
    // Filled only when not already set, from the application palette's inactive highlight.
    if (!a.colorSeleccion.isValid())
        a.colorSeleccion = palette().color(QPalette::Inactive, QPalette::Highlight);
}

tAplicacion::~tAplicacion() { Cerrar_Idioma(); }

bool tAplicacion::notify(QObject *receptor, QEvent *evento)
{
    // Every event delivery runs inside Entregar_Protegido, with QApplication's own notify as the
    // work.
    return Entregar_Protegido([&] { return QApplication::notify(receptor, evento); });
}

} // namespace vandolin

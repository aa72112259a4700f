/*
 * Builds and runs the program's main window. It draws its icons and connects menu and toolbar
 * actions to the members of Servicios_Principal; an unset member shows a "not available" notice.
 * It opens module windows into PageControl's pages and merges their menus. It keeps actions,
 * title, status bar and tray icon in step with the connection and the active module. Start-up has
 * two stages: the first show opens the data, then a queued trabajoPostArranque sets
 * m_arranqueHecho, which most commands check. Closing runs the steps registered in m_cierre once,
 * after consultarCierre allows it.
 */
#include "shell/Principal.h"
#include "ui_Principal.h"

#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/AcercaDe.h"
#include "shell/Ayuda.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/FormMdi.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "shell/Splash.h"
#include "tools/BotonCalculadora.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScreen>
#include <QSessionManager>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace vandolin {

// One services table for the whole program, made on first use. Every use below checks a member
// before calling it, so an unset member means a missing feature, not a call through an empty
// function.
tServiciosPrincipal &Servicios_Principal()
{
    static tServiciosPrincipal servicios;
    return servicios;
}

namespace {

// The tool tip background applied in Aplicar_Ajustes.
const QColor ColorHint = Color_BGR(0xE3FFFF);
// Help contexts for Mostrar_Ayuda_Contexto: ContextoPrincipal is the F1 fallback; the others open
// from menu commands, the first-run notices and the close question.
constexpr int ContextoPrincipal = 210;
constexpr int ContextoGuiaRapida = 15010;
constexpr int ContextoFaq = 15110;
constexpr int ContextoProtegerDatos = 15050;
constexpr int ContextoActualizacion = 180;
// Milliseconds: the status-bar clock is refreshed every 5 s, and the idle work runs every 250 ms
// once primeraVista starts its timer.
constexpr int IntervaloReloj = 5000;
constexpr int IntervaloIdle = 250;

// ---------------------------------------------------------------------------------------------
// The program's pictures, drawn so that they look the same on every desktop.

enum class Dibujo {
    Mascotas, Diario, Fotos, Tablas, Opciones, Salir, Conexion, CandadoCerrado, CandadoAbierto,
    Bandeja, Nuevo, Ver, Editar, Copiar, Borrar, Informe, Programa
};

// Draws a paw inside a square of side r.width(): one pad and four toes at fixed fractions of the
// side, so the shape scales. For r = (10, 8, 44, 44) the pad is 19.36 wide and starts at x =
// 22.32.
void pata(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const double w = r.width();
    p.drawEllipse(QRectF(r.left() + w * 0.28, r.top() + w * 0.45, w * 0.44, w * 0.38));
    const QPointF dedos[] = {{0.16, 0.38}, {0.36, 0.18}, {0.64, 0.18}, {0.84, 0.38}};
    for (const QPointF &d : dedos)
        p.drawEllipse(QPointF(r.left() + d.x() * w, r.top() + d.y() * w), w * 0.10, w * 0.13);
}

// Paints one picture on a 64 by 64 canvas; all coordinates below assume that size, which Icono
// provides.
void dibujar(QPainter &p, Dibujo d)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The dark outline shared by the pictures that have a drawn border.
    const QPen trazo(QColor(0x30, 0x30, 0x40), 2.0);
    switch (d) {
    case Dibujo::Programa: {
        QLinearGradient g(0, 0, 0, 64);
        g.setColorAt(0, QColor(0xFF, 0xB3, 0x47));
        g.setColorAt(1, QColor(0xE0, 0x6C, 0x10));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
        pata(p, QRectF(10, 8, 44, 44), Qt::white);
        break;
    }
    case Dibujo::Mascotas:
        pata(p, QRectF(6, 6, 52, 52), QColor(0x9C, 0x5B, 0x24));
        break;
    case Dibujo::Diario: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x5E, 0xAA));
        p.drawRoundedRect(QRectF(12, 6, 42, 52), 4, 4);
        p.setBrush(QColor(0x1D, 0x3F, 0x78));
        p.drawRect(QRectF(12, 6, 8, 52));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(26, 16, 22, 12));
        p.setPen(QPen(QColor(0x2E, 0x5E, 0xAA), 2));
        p.drawLine(QPointF(29, 20), QPointF(45, 20));
        p.drawLine(QPointF(29, 24), QPointF(41, 24));
        break;
    }
    case Dibujo::Fotos: {
        p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(6, 12, 52, 40), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8E, 0xC8, 0xF0));
        p.drawRect(QRectF(10, 16, 44, 32));
        p.setBrush(QColor(0xFF, 0xD2, 0x3F));
        p.drawEllipse(QPointF(44, 24), 4.5, 4.5);
        p.setBrush(QColor(0x3C, 0x9A, 0x3C));
        p.drawPolygon(QPolygonF({QPointF(10, 48), QPointF(24, 30), QPointF(34, 42), QPointF(40, 36), QPointF(54, 48)}));
        break;
    }
    case Dibujo::Tablas: {
        p.setPen(QPen(QColor(0x2F, 0x6F, 0x6F), 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 10, 48, 44));
        p.setBrush(QColor(0x3F, 0x9F, 0x9F));
        p.drawRect(QRectF(8, 10, 48, 11));
        // Two inner row lines at y = 32 and 43, below the 11-pixel header band that starts at y =
        // 10.
        for (int i = 1; i < 3; ++i)
            p.drawLine(QPointF(8, 21 + i * 11), QPointF(56, 21 + i * 11));
        p.drawLine(QPointF(26, 21), QPointF(26, 54));
        break;
    }
    case Dibujo::Opciones: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5A, 0x6A, 0x80));
        // Eight teeth, 45 degrees apart. Each is drawn at the top of the wheel after a rotation
        // about the centre (32, 32); save and restore undo the transform for each tooth.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(32, 32);
            p.rotate(i * 45);
            p.drawRoundedRect(QRectF(-5, -27, 10, 12), 2, 2);
            p.restore();
        }
        p.drawEllipse(QPointF(32, 32), 18, 18);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 32), 7, 7);
        break;
    }
    case Dibujo::Salir: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8A, 0x5A, 0x3A));
        p.drawRect(QRectF(12, 6, 28, 52));
        p.setBrush(QColor(0xFF, 0xD2, 0x3F));
        p.drawEllipse(QPointF(34, 34), 2.5, 2.5);
        p.setBrush(QColor(0xC6, 0x28, 0x28));
        p.drawPolygon(QPolygonF({QPointF(38, 28), QPointF(50, 28), QPointF(50, 20), QPointF(62, 33),
                                 QPointF(50, 46), QPointF(50, 38), QPointF(38, 38)}));
        break;
    }
    case Dibujo::Conexion: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x44, 0x4C, 0x5C));
        p.drawRoundedRect(QRectF(14, 6, 36, 50), 4, 4);
        p.setBrush(QColor(0x6C, 0x78, 0x90));
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(18, 12 + i * 12, 28, 8));
        p.setBrush(QColor(0x3C, 0xD0, 0x50));
        p.drawEllipse(QPointF(42, 16), 2.5, 2.5);
        break;
    }
    case Dibujo::CandadoCerrado:
    case Dibujo::CandadoAbierto: {
        // One drawing serves both locks: the open one moves the shackle 12 pixels right and leaves
        // out its right leg, so it rises free of the body.
        const bool cerrado = d == Dibujo::CandadoCerrado;
        p.setPen(QPen(QColor(0x70, 0x70, 0x78), 6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree: 0 to 180 * 16 is the upper half of the
        // ellipse, the shackle's arch.
        p.drawArc(QRectF(cerrado ? 18 : 30, 6, 28, 34), 0, 180 * 16);
        p.drawLine(QPointF(cerrado ? 18 : 30, 23), QPointF(cerrado ? 18 : 30, 30));
        if (cerrado)
            p.drawLine(QPointF(46, 23), QPointF(46, 30));
        p.setPen(Qt::NoPen);
        p.setBrush(cerrado ? QColor(0xE0, 0xA8, 0x20) : QColor(0x9A, 0xB0, 0xC0));
        p.drawRoundedRect(QRectF(12, 28, 40, 30), 5, 5);
        p.setBrush(QColor(0x40, 0x30, 0x10));
        p.drawEllipse(QPointF(32, 40), 4, 4);
        p.drawRect(QRectF(30.5, 40, 3, 9));
        break;
    }
    case Dibujo::Bandeja: {
        p.setPen(trazo);
        p.setBrush(QColor(0xDD, 0xE4, 0xEE));
        p.drawRoundedRect(QRectF(8, 40, 48, 16), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x5E, 0xAA));
        p.drawPolygon(QPolygonF({QPointF(26, 8), QPointF(38, 8), QPointF(38, 26), QPointF(46, 26),
                                 QPointF(32, 40), QPointF(18, 26), QPointF(26, 26)}));
        break;
    }
    case Dibujo::Nuevo:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9E, 0x3E));
        p.drawRoundedRect(QRectF(26, 8, 12, 48), 3, 3);
        p.drawRoundedRect(QRectF(8, 26, 48, 12), 3, 3);
        break;
    case Dibujo::Ver:
        p.setPen(trazo);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 18, 52, 28));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x5E, 0xAA));
        p.drawEllipse(QPointF(32, 32), 9, 9);
        break;
    case Dibujo::Editar:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0xA0, 0x20));
        p.drawPolygon(QPolygonF({QPointF(14, 42), QPointF(42, 14), QPointF(50, 22), QPointF(22, 50)}));
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawPolygon(QPolygonF({QPointF(14, 42), QPointF(22, 50), QPointF(10, 54)}));
        break;
    case Dibujo::Copiar:
        p.setPen(trazo);
        p.setBrush(QColor(0xE8, 0xEE, 0xF6));
        p.drawRect(QRectF(10, 8, 30, 36));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(24, 20, 30, 36));
        break;
    case Dibujo::Borrar:
        p.setPen(QPen(QColor(0xC6, 0x28, 0x28), 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(48, 48));
        p.drawLine(QPointF(48, 16), QPointF(16, 48));
        break;
    case Dibujo::Informe:
        p.setPen(trazo);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(18, 6, 28, 18));
        p.setBrush(QColor(0x70, 0x78, 0x88));
        p.drawRoundedRect(QRectF(6, 22, 52, 22), 4, 4);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(16, 38, 32, 20));
        break;
    }
}

QIcon Icono(Dibujo d)
{
    // Renders into a transparent pixmap; end() finishes painting before the pixmap is turned into
    // an icon.
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    dibujar(p, d);
    p.end();
    return QIcon(pm);
}

// ---------------------------------------------------------------------------------------------
// Hints: "short|long" texts, bold on the hint colour; a hint marked as long stays 90 seconds.

class tControlHints : public QObject
{
public:
    // Filters the whole application, so it sees every widget's tool tip event before the widget
    // does.
    explicit tControlHints(QObject *padre) : QObject(padre) { qApp->installEventFilter(this); }
    // Mirrors the ShowHint option, set by Aplicar_Ajustes.
    bool activos = true;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // Only tool tip events of widgets are handled; all others pass on.
        if (evento->type() != QEvent::ToolTip || !objeto->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(objeto);
        // Consuming the event means no tool tip appears while hints are off; one already shown is
        // hidden first.
        if (!activos) {
            QToolTip::hideText();
            return true;
        }
        if (widget->toolTip().isEmpty())
            return false;
        // Preparar_Hint gives the text and how long it stays; passing the duration to showText
        // keeps a long hint up.
        const tHint hint = Preparar_Hint(widget->toolTip());
        QToolTip::showText(static_cast<QHelpEvent *>(evento)->globalPos(), hint.texto, widget, QRect(),
                           hint.duracionMs);
        return true;
    }
};

tControlHints *controlHints(QObject *padre)
{
    // One controller is made by the first call, with that call's parent; later calls return it and
    // ignore their argument. QPointer lets a new one be made if the first was destroyed with its
    // parent.
    static QPointer<tControlHints> control;
    if (!control)
        control = new tControlHints(padre);
    return control;
}

// A "short|long" hint: the short part as tool tip, the long part for the status bar.
template <class Objeto>
void Fijar_Hint(Objeto *objeto, const QString &hint)
{
    // Splits at the first bar: "New|Create a new record" gives tool tip "New" and status tip
    // "Create a new record"; without a bar both get the whole text.
    const int barra = hint.indexOf(QLatin1Char('|'));
    objeto->setToolTip(barra < 0 ? hint : hint.left(barra));
    objeto->setStatusTip(barra < 0 ? hint : hint.mid(barra + 1));
}

// ---------------------------------------------------------------------------------------------
// Skins on the whole application: a Qt style, a palette and a style sheet.  The native look is
// kept once so that "Default" can bring it back.

struct tAspectoNativo
{
    // Set by the first call of aspectoNativo, which captures the current style name, palette and
    // style sheet once; later calls return the saved values unchanged.
    bool guardado = false;
    QString estilo;
    QPalette paleta;
    QString hoja;
};

tAspectoNativo &aspectoNativo()
{
    static tAspectoNativo a;
    if (!a.guardado) {
        a.guardado = true;
        a.estilo = QApplication::style()->name();
        a.paleta = QApplication::palette();
        a.hoja = qApp->styleSheet();
    }
    return a;
}

// Linear blend per channel: t = 0 gives a, t = 1 gives b. With t = 0.55, black text on a white
// window gives a grey of 0.55 in each channel.
QColor mezcla(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

bool Aplicar_Skin_Aplicacion(const tSkin &skin)
{
    // Captures the native look before any skin changes it, so that Restaurar_Aspecto_Nativo can
    // return to it.
    aspectoNativo();
    // An empty style name selects Fusion; a name the factory does not know gives null, and the
    // skin is refused with nothing changed.
    QStyle *estilo = QStyleFactory::create(skin.estilo.isEmpty() ? QStringLiteral("Fusion") : skin.estilo);
    if (!estilo)
        return false;
    QPalette paleta = estilo->standardPalette();
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    for (const auto &[rol, nombre] : skin.colores) {
        // Roles are found by their QPalette::ColorRole key text; keyToValue gives -1 for an
        // unknown key, and an invalid colour name also refuses the whole skin.
        const int valor = roles.keyToValue(rol.toLatin1().constData());
        const QColor color(nombre);
        if (valor < 0 || !color.isValid()) {
            // The style was not yet given to the application, so it is deleted here.
            delete estilo;
            return false;
        }
        paleta.setColor(QPalette::ColorRole(valor), color);
    }
    // Disabled text uses a colour 55% of the way from the text colour to the window colour, so it
    // fades towards the background whatever colours the skin sets.
    const QColor apagado = mezcla(paleta.color(QPalette::WindowText), paleta.color(QPalette::Window), 0.55);
    for (QPalette::ColorRole rol : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        paleta.setColor(QPalette::Disabled, rol, apagado);
    // QApplication takes ownership of the style.
    QApplication::setStyle(estilo);
    QApplication::setPalette(paleta);
    qApp->setStyleSheet(skin.hojaEstilo);
    return true;
}

void Restaurar_Aspecto_Nativo()
{
    const tAspectoNativo &a = aspectoNativo();
    // The style is only rebuilt when its name differs. Palette and style sheet are always put
    // back.
    if (QApplication::style()->name().compare(a.estilo, Qt::CaseInsensitive) != 0)
        if (QStyle *estilo = QStyleFactory::create(a.estilo))
            QApplication::setStyle(estilo);
    QApplication::setPalette(a.paleta);
    qApp->setStyleSheet(a.hoja);
}

// ---------------------------------------------------------------------------------------------
// The window a module page shows until the module's own window is installed: its title band,
// its record commands and an empty grid with the module's main columns.

class tVentanaModuloProvisional : public QWidget
{
public:
    // Placeholder shown when no module factory is set or it returns null. Its children carry the
    // object names that the record-action code looks up (PanelNumReg, the Acc actions, cxGrid), so
    // counts and enabling also work on it.
    tVentanaModuloProvisional(int modulo, QWidget *padre) : QWidget(padre)
    {
        // The module number indexes four-entry tables here and in crearGrid, so it must be 0 to 3;
        // entry 0 has no name and no columns.
        static const char *const nombres[] = {"", "FormMascotas", "FormBdPpal", "FormFotos"};
        setObjectName(QString::fromLatin1(nombres[modulo]));
        auto *disposicion = new QVBoxLayout(this);
        disposicion->setContentsMargins(0, 0, 0, 0);
        disposicion->setSpacing(0);
        disposicion->addWidget(crearTitulo(modulo));
        disposicion->addWidget(crearBarra());
        disposicion->addWidget(crearGrid(modulo), 1);
    }

private:
    QWidget *crearTitulo(int modulo)
    {
        auto *banda = new QWidget(this);
        banda->setObjectName(QStringLiteral("PanelTitulo"));
        banda->setAutoFillBackground(true);
        QPalette p = banda->palette();
        p.setColor(QPalette::Window, QColor(0xEE, 0xF2, 0xF8));
        banda->setPalette(p);
        auto *fila = new QHBoxLayout(banda);
        fila->setContentsMargins(8, 4, 8, 4);
        // The text is trimmed and one space is added back, so the title ends with exactly one
        // space.
        auto *titulo = new QLabel(QStringLiteral(" %1 management").arg(Nombre_Modulo(modulo)).trimmed() + ' ', banda);
        titulo->setObjectName(QStringLiteral("dxBarStaticTitulo"));
        QFont f = titulo->font();
        f.setPointSize(f.pointSize() + 2);
        f.setBold(true);
        titulo->setFont(f);
        titulo->setStyleSheet(QStringLiteral("color: #000080;"));
        auto *fecha = new QLabel(Fecha_Larga_Con_Dia(QDateTime::currentDateTime()), banda);
        fecha->setObjectName(QStringLiteral("dxBarStaticFecha"));
        fecha->setStyleSheet(QStringLiteral("color: #000080;"));
        // Activar_Acciones_Registro finds this label by its name and writes the record count into
        // it.
        m_numero = new QLabel(QStringLiteral("0"), banda);
        m_numero->setObjectName(QStringLiteral("PanelNumReg"));
        m_numero->setToolTip(QStringLiteral("Number of available records"));
        m_numero->setMinimumWidth(55);
        m_numero->setAlignment(Qt::AlignCenter);
        m_numero->setStyleSheet(QStringLiteral("background: #FFFFE3; border: 1px solid #B0B8C8; color: #000080;"
                                               " font-weight: bold; padding: 1px 4px;"));
        fila->addWidget(titulo);
        fila->addStretch(1);
        fila->addWidget(fecha);
        fila->addSpacing(12);
        fila->addWidget(m_numero);
        return banda;
    }

    QWidget *crearBarra()
    {
        auto *barra = new QToolBar(this);
        barra->setObjectName(QStringLiteral("dxBarEdicion"));
        barra->setWindowTitle(QStringLiteral("Edition toolbar"));
        barra->setIconSize(QSize(20, 20));
        barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // These object names are the ones Acciones_Registro enables and the ones the main window's
        // View and Reports commands look up in the active module.
        const struct { const char *nombre; const char *texto; const char *hint; Dibujo dibujo; } acciones[] = {
            {"AccCrear", "&New", "New|Create a new record", Dibujo::Nuevo},
            {"AccVer", "&View", "View|View the current record", Dibujo::Ver},
            {"AccEditar", "&Edit", "Edit|Edit the current record", Dibujo::Editar},
            {"AccCopiar", "&Copy", "Copy|Create a new record as a copy of the current one", Dibujo::Copiar},
            {"AccEliminar", "&Delete", "Delete|Delete the current record", Dibujo::Borrar},
            {"AccInformes", "&Reports", "Reports|Print reports of the available records", Dibujo::Informe},
        };
        for (const auto &a : acciones) {
            QAction *accion = barra->addAction(Icono(a.dibujo), QString::fromUtf8(a.texto));
            accion->setObjectName(QString::fromLatin1(a.nombre));
            Fijar_Hint(accion, QString::fromUtf8(a.hint));
            // Each action starts disabled until a record count enables it.
            accion->setEnabled(false);
        }
        return barra;
    }

    QWidget *crearGrid(int modulo)
    {
        static const QStringList columnas[] = {
            {},
            {"Name", "Species", "Breed", "Sex", "Birth date", "Age", "Owner"},
            {"Date", "Pet", "Event", "Description", "Contact", "Elapsed"},
            {"Date", "Pet", "Event", "Description", "Picture"},
        };
        auto *grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("cxGrid"));
        // No rows: only the module's column headings show.
        auto *modelo = new QStandardItemModel(0, int(columnas[modulo].size()), grid);
        modelo->setHorizontalHeaderLabels(columnas[modulo]);
        grid->setModel(modelo);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->horizontalHeader()->setDefaultSectionSize(130);
        grid->verticalHeader()->hide();
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setAlternatingRowColors(true);
        return grid;
    }

    QLabel *m_numero = nullptr;
};

// Runs a step with the window disabled, enabling it again whatever happens.
template <class Paso>
void conVentanaDeshabilitada(QWidget *ventana, Paso paso)
{
    // Enables the window again both on normal return and when paso throws; the exception is
    // rethrown unchanged.
    ventana->setEnabled(false);
    try {
        paso();
    } catch (...) {
        ventana->setEnabled(true);
        throw;
    }
    ventana->setEnabled(true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Record actions of a module window

void Activar_Acciones_Registro(QWidget *ventana, qint64 registros, const tDerechos &derechos)
{
    // Enables each named action that the window has, for the given count and rights, skipping
    // names it lacks. A negative count is shown as 0.
    if (!ventana)
        return;
    for (const auto &[nombre, activa] : Acciones_Registro(registros, derechos))
        if (QAction *a = ventana->findChild<QAction *>(nombre))
            a->setEnabled(activa);
    if (auto *numero = ventana->findChild<QLabel *>(QStringLiteral("PanelNumReg")))
        numero->setText(QString::number(qMax<qint64>(registros, 0)));
}

// ---------------------------------------------------------------------------------------------
// Creation

TFormPrincipal::TFormPrincipal(QWidget *propietario)
    : tFormBase<QMainWindow>(propietario), ui(std::make_unique<Ui::TFormPrincipal>())
{
    // Order matters: ui children must exist before icons, menus and actions are set, and actions
    // are prepared before they are connected.
    ui->setupUi(this);
    // The main window keeps its placement in the settings record (PosVentanaPpal).
    Comportamiento()->noRecordarUbicacion = true;
    Comportamiento()->Completar_Creacion();
    // Page p of PageControl and of the module tab bar matches m_accionesModulo[p].
    m_accionesModulo = {ui->AccMascotas, ui->AccBdPpal, ui->AccFotos};
    crearComponentes();
    prepararAcciones();
    prepararModulos();
    conectarAcciones();
    conectarAplicacion();
    prepararSecuenciaCierre();
    Vaciar_Carpeta_Datos_Temp();
    // A start-once entry has done its work as soon as the program runs again.
    Quitar_Autostart(TipoAutostart::UnaVez);
}

TFormPrincipal::~TFormPrincipal()
{
    if (tExcepcion *reportero = tExcepcion::Instalada())
        reportero->Instalar(reportero->Escribe_Log());
    m_bandeja->hide();
    Cerrar_Ayuda();
    Eliminar_Carpeta_Datos_Temp();
}

void TFormPrincipal::Fijar_Datos_Arranque(bool actualizada) { m_actualizada = actualizada; }

void TFormPrincipal::crearComponentes()
{
    // A window icon set elsewhere is kept. Only without one is the drawn program picture used; the
    // tray takes the same icon.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(Icono(Dibujo::Programa));
    setWindowIcon(QApplication::windowIcon());

    const std::pair<QAction *, Dibujo> iconos[] = {
        {ui->AccMascotas, Dibujo::Mascotas}, {ui->AccBdPpal, Dibujo::Diario},   {ui->AccFotos, Dibujo::Fotos},
        {ui->AccOpciones, Dibujo::Opciones}, {ui->AccSalir, Dibujo::Salir},      {ui->AccConectarRed, Dibujo::Conexion},
        {ui->AccDesconectarRed, Dibujo::Conexion},
        {ui->AccBarraTareas, Dibujo::Bandeja}, {ui->AccVer, Dibujo::Ver},        {ui->AccInformes, Dibujo::Informe},
    };
    for (const auto &[accion, dibujo] : iconos)
        accion->setIcon(Icono(dibujo));

    m_menuBdAux = new QMenu(this);
    m_menuBdAux->setObjectName(QStringLiteral("PopupMenuBdAux"));
    // The same auxiliary-table actions fill both the toolbar button's popup and the menu bar's
    // submenu, so enabled state and handlers are shared.
    for (QMenu *menu : {m_menuBdAux, ui->OpcEditarBDAux}) {
        menu->addActions({ui->AccEspecies, ui->AccRazas});
        menu->addSeparator();
        menu->addActions({ui->AccGrupos, ui->AccSexos});
        menu->addSeparator();
        menu->addActions({ui->AccAgenda, ui->AccPaises});
    }
    ui->OpcEditarBDAux->setIcon(Icono(Dibujo::Tablas));

    m_botonBdsAux = new QToolButton(this);
    m_botonBdsAux->setObjectName(QStringLiteral("BtnBdsAux"));
    m_botonBdsAux->setText(QStringLiteral("&Aux. DBs"));
    m_botonBdsAux->setIcon(Icono(Dibujo::Tablas));
    m_botonBdsAux->setMenu(m_menuBdAux);
    m_botonBdsAux->setPopupMode(QToolButton::InstantPopup);
    Fijar_Hint(m_botonBdsAux, QStringLiteral("Auxiliary tables|Edit the auxiliary tables: species, breeds, "
                                             "events, sexes, agenda and countries"));
    // The auxiliary-table button and a separator go just before Options. The separator before
    // Mascotas is kept so that prepararAcciones can hide it with the connection actions.
    ui->dxBarPrincipal->insertWidget(ui->AccOpciones, m_botonBdsAux);
    ui->dxBarPrincipal->insertSeparator(ui->AccOpciones);
    m_separadorConexion = ui->dxBarPrincipal->insertSeparator(ui->AccMascotas);

    crearBarraEstado();
    crearBandeja();

    // The clock starts now; the idle timer only starts in primeraVista after the data opened.
    m_timerHora = new QTimer(this);
    m_timerHora->setObjectName(QStringLiteral("TimerHora"));
    m_timerHora->setInterval(IntervaloReloj);
    connect(m_timerHora, &QTimer::timeout, this, &TFormPrincipal::refrescarReloj);
    m_timerHora->start();
    m_timerIdle = new QTimer(this);
    m_timerIdle->setInterval(IntervaloIdle);
    connect(m_timerIdle, &QTimer::timeout, this, &TFormPrincipal::idle);
    m_programasSistema = new tProgramasSistema(this);
}

void TFormPrincipal::crearBarraEstado()
{
    QStatusBar *barra = ui->dxBarEstado;
    barra->setSizeGripEnabled(true);
    auto etiqueta = [barra](const char *nombre) {
        auto *l = new QLabel(barra);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setContentsMargins(6, 0, 6, 0);
        return l;
    };
    auto boton = [barra](const char *nombre) {
        auto *b = new QToolButton(barra);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        return b;
    };
    // m_hint takes all spare width (stretch 1) and shows the status tips caught in event(); the
    // permanent widgets stay at the right.
    m_hint = etiqueta("dxBarHint");
    m_hint->setMinimumWidth(50);
    m_usuario = etiqueta("dxBarUsuario");
    m_candado = boton("dxBarButtonImgCandado");
    m_fecha = etiqueta("dxBarFecha");
    m_hora = etiqueta("dxBarHora");
    m_iconizar = boton("dxBarButtonIconizar");
    m_iconizar->setDefaultAction(ui->AccBarraTareas);
    barra->addWidget(m_hint, 1);
    barra->addPermanentWidget(m_usuario);
    barra->addPermanentWidget(m_candado);
    barra->addPermanentWidget(m_fecha);
    barra->addPermanentWidget(m_hora);
    barra->addPermanentWidget(m_iconizar);
    Fijar_Hint(m_fecha, QStringLiteral("Current date"));
    Fijar_Hint(m_hora, QStringLiteral("Current time"));
    // The lock button opens the options at the page named Seguridad.
    connect(m_candado, &QToolButton::clicked, this, [this] { comandoOpciones(QStringLiteral("Seguridad")); });
}

void TFormPrincipal::crearBandeja()
{
    m_bandeja = new QSystemTrayIcon(this);
    m_bandeja->setObjectName(QStringLiteral("NotifyIcon"));
    m_bandeja->setIcon(QApplication::windowIcon());
    m_bandeja->setToolTip(Titulo_Producto());
    m_menuBandeja = new QMenu(this);
    m_menuBandeja->setObjectName(QStringLiteral("dxPopupBarraTareas"));
    m_menuBandeja->addAction(ui->OpcBarraTareasNombreProg);
    m_menuBandeja->addSeparator();
    m_menuBandeja->addAction(ui->OpcBarraTareasRestaurar);
    m_menuBandeja->addAction(ui->OpcBarraTareasCerrar);
    ui->OpcBarraTareasNombreProg->setIcon(QApplication::windowIcon());
    // Close in the tray menu stays disabled until trabajoPostArranque enables it.
    ui->OpcBarraTareasCerrar->setEnabled(false);
    m_bandeja->setContextMenu(m_menuBandeja);
    connect(m_bandeja, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason motivo) {
        // A click or double click on the tray icon restores the window; other activation reasons
        // do nothing here.
        if (motivo == QSystemTrayIcon::Trigger || motivo == QSystemTrayIcon::DoubleClick)
            Restaurar_De_Bandeja();
    });
}

void TFormPrincipal::prepararAcciones()
{
    // In multi-user mode the lock button is hidden; in single-user mode all connection actions and
    // their separator are hidden instead.
    if (Es_Multiusuario()) {
        Mostrar_Elemento(m_candado, false);
        // The toolbar's connection button: "Connect", or "Disconnect" held down while connected.
        ui->AccConectarRed->setIconText(QStringLiteral("Connect"));
        ui->AccDesconectarRed->setIconText(QStringLiteral("Disconnect"));
        // Checkable so that it shows held down while connected; Refrescar_Acciones sets the
        // checked state.
        ui->AccDesconectarRed->setCheckable(true);
    } else {
        for (QAction *a : {ui->AccConectarRed, ui->AccDesconectarRed, ui->OpcConexionRed->menuAction(), m_separadorConexion})
            Mostrar_Elemento(a, false);
    }
    const QString usuario = Nombre_Usuario_Sistema();
    m_usuario->setText(usuario);
    Fijar_Hint(m_usuario, QStringLiteral("Current Windows user: \"%1\"").arg(usuario));
    m_hint->clear();
    m_fecha->clear();
    m_hora->clear();

    for (int p = 0; p < NumPaginasModulos; ++p) {
        QAction *a = m_accionesModulo[p];
        const QString nombre = Nombre_Modulo(Modulo_De_Pagina(p));
        a->setText(QLatin1Char('&') + nombre);
        Fijar_Hint(a, QStringLiteral("Open the %1 database").arg(nombre));
        // PROP_TAG holds the page number of each module action.
        a->setProperty(PROP_TAG, p);
    }
    // Auxiliary tables by module number. The number is stored in the Modulo property and read back
    // when the action opens the table modally.
    const std::pair<QAction *, int> auxiliares[] = {
        {ui->AccEspecies, 11}, {ui->AccRazas, 12}, {ui->AccPaises, 13},
        {ui->AccGrupos, 14},   {ui->AccAgenda, 15}, {ui->AccSexos, 16},
    };
    for (const auto &[a, modulo] : auxiliares) {
        const QString nombre = Nombre_Modulo(modulo);
        a->setText(QLatin1Char('&') + nombre);
        Fijar_Hint(a, QStringLiteral("Edit the %1 database").arg(nombre));
        a->setProperty("Modulo", modulo);
    }
    ui->OpcBarraTareasNombreProg->setText(Titulo_Programa());
    // F1 works only while this window is active. Adding these actions to the window keeps their
    // shortcuts live even when no visible menu or bar holds them.
    ui->AccF1->setShortcutContext(Qt::WindowShortcut);
    addAction(ui->AccF1);
    addAction(ui->AccVer);
    addAction(ui->AccInformes);
    addAction(ui->AccCerrarFuncion);
}

void TFormPrincipal::prepararModulos()
{
    QTabBar *barra = ui->cxPCModulos;
    barra->setShape(QTabBar::RoundedSouth);
    barra->setDocumentMode(true);
    barra->setExpanding(false);
    barra->setToolTip(QStringLiteral("Open modules"));
    barra->setIconSize(QSize(16, 16));
    // One tab per page, in the order of m_accionesModulo, all hidden until a module opens;
    // refrescarBarraModulos shows the tabs of open modules.
    for (int p = 0; p < NumPaginasModulos; ++p) {
        barra->addTab(m_accionesModulo[p]->icon(), Nombre_Modulo(Modulo_De_Pagina(p)));
        barra->setTabVisible(p, false);
    }
    barra->hide();
    connect(barra, &QTabBar::tabBarClicked, this, [this](int indice) {
        // A click outside any tab gives -1 and is ignored. A zero-delay timer runs the module
        // action after the tab bar finishes its own click handling.
        if (indice >= 0)
            QTimer::singleShot(0, this, [this, indice] { Accion_Modulo(indice); });
    });
}

// Connects triggered to a callable with this window as context, so the connection ends when the
// window is destroyed.
template <class Hacer>
void TFormPrincipal::alDisparar(QAction *accion, Hacer hacer)
{
    connect(accion, &QAction::triggered, this, std::move(hacer));
}

void TFormPrincipal::conectarAcciones()
{
    conectarModulos();
    conectarComandos();
    conectarAyudaVistaYBandeja();
}

void TFormPrincipal::conectarModulos()
{
    for (int p = 0; p < NumPaginasModulos; ++p)
        alDisparar(m_accionesModulo[p], [this, p] {
            // The buttons are re-marked first, so a toggle made by the click reverts to the active
            // page at once; Accion_Modulo marks them again when it ends.
            marcarBotonesModulo();
            Accion_Modulo(p);
        });
    for (QAction *a : {ui->AccEspecies, ui->AccRazas, ui->AccPaises, ui->AccGrupos, ui->AccAgenda, ui->AccSexos})
        alDisparar(a, [this, a] {
            // These actions do nothing before the start is done. Restaurar_De_Bandeja may refuse
            // (a password, a tray command running), so m_enBandeja is checked again and the
            // command dropped while still in the tray.
            if (!m_arranqueHecho)
                return;
            if (m_enBandeja)
                Restaurar_De_Bandeja();
            if (m_enBandeja)
                return;
            const auto &abrir = Servicios_Principal().abrirModuloModal;
            if (abrir)
                abrir(a->property("Modulo").toInt());
            else
                comandoNoDisponible(a->text());
        });
}

void TFormPrincipal::conectarComandos()
{
    alDisparar(ui->AccConectarRed, [this] { comandoConectar(); });
    alDisparar(ui->AccDesconectarRed, [this] { comandoDesconectar(); });
    alDisparar(ui->AccConfigImpresora, [this] { comandoConfigImpresora(); });
    alDisparar(ui->AccSalir, [this] { close(); });
    for (QAction *a : {ui->AccBuscar, ui->AccRepBuscar, ui->AccLocalizar, ui->AccVerImagenes})
        alDisparar(a, [this, a] { comandoAccionComun(a->objectName()); });
    for (QAction *a : {ui->AccVer, ui->AccInformes})
        alDisparar(a, [this, a] { comandoAccionModulo(a->objectName()); });
    alDisparar(ui->AccOpciones, [this] { comandoOpciones(QString()); });
    alDisparar(ui->AccBackup, [this] { comandoBackup(); });
    alDisparar(ui->AccRestore, [this] { comandoRestore(); });
    alDisparar(ui->AccWPTools, [this] {
        // The word processor and spreadsheet start only after the start is done; an unset service
        // shows the not-available notice.
        if (m_arranqueHecho)
            ejecutarServicio(Servicios_Principal().procesadorTextos, ui->AccWPTools);
    });
    alDisparar(ui->AccHojaCalc, [this] {
        if (m_arranqueHecho)
            ejecutarServicio(Servicios_Principal().hojaCalculo, ui->AccHojaCalc);
    });
    alDisparar(ui->AccCalculadora, [this] { comandoCalculadora(); });
    alDisparar(ui->AccCalculadoraWin, [this] { comandoHerramientaSistema(HerramientaSistema::Calculadora); });
    alDisparar(ui->AccBlocNotas, [this] { comandoHerramientaSistema(HerramientaSistema::EditorTextos); });
    alDisparar(ui->AccCompactar, [this] { comandoMantenimiento(true); });
    alDisparar(ui->AccReparar, [this] { comandoMantenimiento(false); });
    alDisparar(ui->AccLimpiarBdConfig, [this] { comandoLimpiarBdConfig(); });
    alDisparar(ui->AccBorrarRegistrosPrueba, [this] { comandoBorrarRegistrosPrueba(); });
    alDisparar(ui->AccCerrarFuncionActiva, [this] { Cerrar_Modulo_Activo(); });
    alDisparar(ui->AccCerrarFunciones, [this] { Cerrar_Modulos(); });
    alDisparar(ui->AccCerrarFuncion, [this] {
        // Queued, so the module closes after the triggering shortcut or menu finishes its own
        // handling.
        QMetaObject::invokeMethod(this, &TFormPrincipal::Cerrar_Modulo_Activo, Qt::QueuedConnection);
    });
    alDisparar(ui->AccCentrarVentanaPrograma, [this] { comandoCentrarVentana(); });
    alDisparar(ui->AccBarraTareas, [this] { Minimizar_A_Bandeja(); });
}

void TFormPrincipal::conectarAyudaVistaYBandeja()
{
    alDisparar(ui->AccF1, [this] {
        // Uses the focused widget's help context unless it has none (0 or less) or has the default
        // one; then the main window's context is shown.
        const int contexto = Contexto_Ayuda(QApplication::focusWidget());
        Mostrar_Ayuda_Contexto(contexto > 0 && contexto != ContextoAyudaDefecto ? contexto : ContextoPrincipal);
    });
    alDisparar(ui->Contents1, [] { Mostrar_Contenido_Ayuda(); });
    alDisparar(ui->Index1, [] { Mostrar_Indice_Ayuda(); });
    alDisparar(ui->AccGuiaRapida, [this] { Mostrar_Ayuda_Contexto(ContextoGuiaRapida); });
    alDisparar(ui->AccFaq, [this] { Mostrar_Ayuda_Contexto(ContextoFaq); });
    alDisparar(ui->AccAcercaDe, [this] { comandoAcercaDe(); });
    alDisparar(ui->OpcBarraTareasNombreProg, [this] { comandoAcercaDe(); });
    alDisparar(ui->OpcBarraTareasRestaurar, [this] {
        // Queued, so the restore runs after the tray menu has closed.
        QMetaObject::invokeMethod(this, &TFormPrincipal::Restaurar_De_Bandeja, Qt::QueuedConnection);
    });
    // close is invoked by name and queued, so it runs after the tray menu is gone.
    alDisparar(ui->OpcBarraTareasCerrar, [this] { QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection); });
    for (QAction *a : {ui->dxBarButtonVerBarraPrincipal, ui->dxBarButtonVerBarraModulos, ui->dxBarButtonVerBarraEstado,
                       ui->dxBarButtonVerNombresBarraPpal})
        connect(a, &QAction::toggled, this, [this, a](bool marcado) { cambiarVista(a, marcado); });
    // The tray menu is detached while one of its commands runs, so that it cannot open twice.
    connect(m_menuBandeja, &QMenu::triggered, this, [this] {
        // Counts tray commands in progress. The menu is detached on each trigger and put back when
        // the counter reaches 0 on a later event loop pass. Restaurar_De_Bandeja refuses while the
        // counter is above 0.
        ++m_contadorBandeja;
        m_bandeja->setContextMenu(nullptr);
        QTimer::singleShot(0, this, [this] {
            if (--m_contadorBandeja == 0)
                m_bandeja->setContextMenu(m_menuBandeja);
        });
    });
}

void TFormPrincipal::conectarAplicacion()
{
    if (tExcepcion *reportero = tExcepcion::Instalada())
        reportero->Instalar(true, [this](const std::exception &e) { return Filtrar_Error(e); });
    // A help display already set elsewhere is kept.
    if (!Servicios_Ventanas().mostrarAyuda)
        Servicios_Ventanas().mostrarAyuda = [](int contexto) { Mostrar_Ayuda(contexto); };
#ifndef QT_NO_SESSIONMANAGER
    // The session manager asks for the data first and ends the program afterwards (aboutToQuit).
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { m_finSesion = true; });
#endif
    // A quit that comes from outside closes the window without the exit question.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TFormPrincipal::Cerrar_Sin_Preguntar);
    if (tAvisoTerminacion *aviso = tAvisoTerminacion::Instancia())
        connect(aviso, &tAvisoTerminacion::terminacionPedida, this, &TFormPrincipal::Fin_Sesion);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState estado) {
        // Normalizar_Locale runs each time the application becomes active again.
        if (estado == Qt::ApplicationActive)
            Normalizar_Locale();
    });
    controlHints(this);
}

void TFormPrincipal::prepararSecuenciaCierre()
{
    // The steps are registered by name; m_cierre.Ejecutar runs them from closeEvent. Several of
    // them read the options record through the captured reference o.
    trOpciones &o = Opciones();
    // The active page is stored as the last function, for Pagina_Inicio at the next start.
    m_cierre.Fijar(PasoCierre::GuardarUltimaFuncion, [this, &o] { o.UltimaFuncion = Pagina_Activa(); });
    m_cierre.Fijar(PasoCierre::CerrarModulos, [this] {
        Cerrar_Modulos();
        // repaint draws at once, without waiting for the event loop.
        repaint();
    });
    m_cierre.Fijar(PasoCierre::HabilitarVentana, [this] { setEnabled(true); });
    m_cierre.Fijar(PasoCierre::Desconectar, [this] {
        if (conectado() && Servicios_Principal().desconectar)
            Servicios_Principal().desconectar();
    });
    m_cierre.Fijar(PasoCierre::GuardarUbicacion, [this] { guardarUbicacion(); });
    m_cierre.Fijar(PasoCierre::CerrarCalculadora, [this] {
        if (m_calculadora)
            m_calculadora->close();
    });
    m_cierre.Fijar(PasoCierre::CerrarDatos, [] {
        if (Servicios_Principal().cerrarDatos)
            Servicios_Principal().cerrarDatos();
    });
    m_cierre.Fijar(PasoCierre::BorrarRestosBd, [] {
        if (!QDir(Carpeta_Datos()).exists())
            return;
        Borrar_Ficheros_Obsoletos(Carpeta_Datos(), QStringLiteral("Bd*"));
        Borrar_Fichero_Bloqueo(Carpeta_Datos());
    });
    m_cierre.Fijar(PasoCierre::EmpaquetarDatos, [&o] {
        // Packing runs only in single-user mode, with the option on and a packer set.
        if (!Es_Multiusuario() && o.EmpaquetarDatos && Servicios_Principal().empaquetarDatos)
            Servicios_Principal().empaquetarDatos();
    });
    m_cierre.Fijar(PasoCierre::QuitarBandeja, [this] { m_bandeja->hide(); });
    m_cierre.Fijar(PasoCierre::CerrarProgramasSistema, [this] { m_programasSistema->Cerrar_Iniciados(); });
    m_cierre.Fijar(PasoCierre::CerrarAyuda, [] { Cerrar_Ayuda(); });
    m_cierre.Fijar(PasoCierre::ProcesarMensajes, [] { Procesar_Mensajes_Pendientes(); });
    m_cierre.Fijar(PasoCierre::InicioUnaVez, [this, &o] {
        // A forced close at the end of a session, with start option 2, writes a start-once entry;
        // the constructor removes it the next time the program runs.
        if (m_finSesion && m_forzado && o.InicioProg == 2)
            Escribir_Autostart(TipoAutostart::UnaVez, Fichero_Programa());
    });
    m_cierre.Fijar(PasoCierre::EliminarTemporal, [] { Eliminar_Carpeta_Temp(); });
    m_cierre.Fijar(PasoCierre::EscribirOpciones, [] { Escribir_Opciones(); });
}

// ---------------------------------------------------------------------------------------------
// First show and post-start work

void TFormPrincipal::showEvent(QShowEvent *evento)
{
    tFormBase<QMainWindow>::showEvent(evento);
    // Only the first show is handled; later shows, such as after a restore from the tray, skip
    // primeraVista.
    if (m_primeraVistaHecha)
        return;
    m_primeraVistaHecha = true;
    primeraVista();
}

void TFormPrincipal::primeraVista()
{
    // A window still disabled here marks a failed start. The quit is queued so that the show in
    // progress finishes first.
    if (!isEnabled()) {
        // The start-up failed: the program ends at once.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // The hourglass stays for the whole method and is popped on every way out.
    CursorEspera espera;
    m_skins = Cargar_Skins(Fichero_Skins());
    const QString barraPrincipal = Sin_Atajos(ui->dxBarButtonVerBarraPrincipal->text());
    ui->dxBarPrincipal->setWindowTitle(barraPrincipal);
    ui->dxBarEstado->setWindowTitle(Sin_Atajos(ui->dxBarButtonVerBarraEstado->text()));
    ui->dxBarButtonVerNombresBarraPpal->setText(QStringLiteral("Show captions in \"%1\"").arg(barraPrincipal));
    llenarMenuSkins();

    // Only when the data opened are placement, options and state applied, and the post-start work
    // is queued to run after this show returns. When it failed in multi-user mode, a close is
    // already queued.
    if (pasosPrimeraVista()) {
        aplicarUbicacionGuardada();
        Aplicar_Ajustes();
        Refrescar_Estado();
        const trOpciones &o = Opciones();
        // Maximised only when a saved placement was used and the saved state is 2, the value
        // guardarUbicacion writes for a maximised window.
        const bool maximizar = m_ubicacionAplicada && o.EstadoVentanaPpal == 2;
        if (o.BarraTareas && o.IconizarInicio && bandejaDisponible()) {
            // Out of sight until the post-start work takes the program to the tray.
            m_geometriaAntesDeBandeja = geometry();
            m_fueraDeVista = true;
            m_maximizarAlRestaurar = maximizar;
            const QScreen *monitor = screen();
            // Moved down by the screen height, or 2000 pixels without a screen, so it stays out of
            // sight. Restaurar_De_Bandeja puts back the geometry saved just before.
            move(x(), y() + (monitor ? monitor->geometry().height() : 2000));
        } else if (maximizar) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
        m_timerIdle->start();
        QMetaObject::invokeMethod(this, &TFormPrincipal::trabajoPostArranque, Qt::QueuedConnection);
    }
    // On the first run a skin is picked at random: bounded(n) gives 0 to n-1, so with 5 skins the
    // second argument is 0 to 3, and with fewer than 2 skins it is 0.
    if (Opciones().NumEjecuciones == 1) {
        const int cantidad = Skins().size();
        Opciones().Skin = Skin_Aleatoria(cantidad, cantidad > 1 ? int(QRandomGenerator::global()->bounded(cantidad - 1)) : 0);
    }
    aplicarSkin();
    update();
    // From here on, view changes apply all options (cambiarVista) and moves and resizes store the
    // placement.
    m_mostrada = true;
    Refrescar_Acciones();
}

bool TFormPrincipal::pasosPrimeraVista()
{
    const tServiciosPrincipal &s = Servicios_Principal();
    // Multi-user start needs a connection: without a connect service, or when it fails, the close
    // is queued and false returned. In single-user mode the data structure is checked first. A
    // missing abrirDatos counts as success.
    if (Es_Multiusuario()) {
        if (!s.conectar || !s.conectar()) {
            QMetaObject::invokeMethod(this, &TFormPrincipal::Cerrar_Sin_Preguntar, Qt::QueuedConnection);
            return false;
        }
    } else if (s.comprobarEstructura) {
        s.comprobarEstructura();
    }
    return !s.abrirDatos || s.abrirDatos();
}

void TFormPrincipal::aplicarUbicacionGuardada()
{
    const trOpciones &o = Opciones();
    const trPosVentana &p = o.PosVentanaPpal;
    // A saved placement is used only with the option on and a non-zero size, each side at least
    // the window's minimum. Otherwise Colocar_Ventana places it, with 95 on screens wider than 640
    // pixels and 100 on smaller ones.
    if (o.PosicionVentanas && (p.Ancho > 0 || p.Alto > 0)) {
        setGeometry(QRect(p.Izquierda, p.Arriba, qMax(p.Ancho, minimumWidth()), qMax(p.Alto, minimumHeight())));
        Recuperar_Ventana(this);
        m_ubicacionAplicada = true;
        return;
    }
    const QScreen *monitor = screen();
    Colocar_Ventana(this, monitor && monitor->geometry().width() > 640 ? 95 : 100);
}

void TFormPrincipal::trabajoPostArranque()
{
    const trOpciones &o = Opciones();
    // Runs after the first show returns. The tray menu flags and m_arranqueHecho are also set
    // after the try, so a failing step still leaves the program usable; inside the try the first
    // two are set before the start page opens.
    try {
        Esperar_Splash();
        Reiniciar_Pila_Cursores();
        // Only when the options ask; enviarABandeja minimises instead when there is no tray.
        if (o.BarraTareas && o.IconizarInicio)
            enviarABandeja();
        recordarBackup();
        m_menuBandejaUtil = true;
        ui->OpcBarraTareasCerrar->setEnabled(true);
        const int pagina = Pagina_Inicio(o.VentanaIni, o.UltimaFuncion);
        // SinPagina means no page is opened at start.
        if (pagina != SinPagina)
            abrirModuloInterno(pagina);
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error finishing the start of the program"));
    }
    m_menuBandejaUtil = true;
    ui->OpcBarraTareasCerrar->setEnabled(true);
    m_arranqueHecho = true;
    Refrescar_Acciones();
    avisosPrimeraEjecucion();
}

void TFormPrincipal::recordarBackup()
{
    const trOpciones &o = Opciones();
    const int dias = Dias_Recordatorio_Backup(Es_Multiusuario(), o.AvisarBackup, o.FechaUltimoBackup, o.DiasBackup,
                                              QDateTime::currentDateTime());
    // A negative count means no reminder. The question defaults to Yes (defectoNo false), and Yes
    // runs the backup service.
    if (dias < 0 || !Confirmar(Titulo_Producto(), Texto_Recordatorio_Backup(dias), false))
        return;
    ejecutarServicio(Servicios_Principal().hacerBackup, ui->AccBackup);
}

void TFormPrincipal::avisosPrimeraEjecucion()
{
    if (Opciones().NumEjecuciones == 1) {
        Mostrar_Ayuda_Contexto(ContextoGuiaRapida);
        Avisar(QStringLiteral("Deletion of Sample Records"),
               QStringLiteral("Important Notice about sample records in this program\r\rAll sample records "
                              "contained in this program can be deleted at once without deleting records created "
                              "by you:\r\rMain Menu => Maintenance => Delete Sample Records\r\rWe recommend you to "
                              "try this program creating all the records you wish. When you want to delete all "
                              "sample records, simply run the procedure explained above and all sample data will "
                              "be deleted, and only records created by you will remain."),
               TipoAviso::Informacion);
    } else if (m_actualizada) {
        Mostrar_Ayuda_Contexto(ContextoActualizacion);
    }
}

// ---------------------------------------------------------------------------------------------
// Modules

void TFormPrincipal::Accion_Modulo(int pagina)
{
    // Before the start is done only the checked buttons are reset to the active page, undoing the
    // toggle the click caused.
    if (!m_arranqueHecho) {
        marcarBotonesModulo();
        return;
    }
    // The restore may be refused, so the module opens only when the window really left the tray.
    if (m_enBandeja)
        Restaurar_De_Bandeja();
    if (!m_enBandeja)
        abrirModuloInterno(pagina);
    marcarBotonesModulo();
}

void TFormPrincipal::Abrir_Modulo(int pagina) { abrirModuloInterno(pagina); }

void TFormPrincipal::abrirModuloInterno(int pagina)
{
    // Out-of-range pages are ignored. Each page's window is created once and kept in m_modulos;
    // opening it again only activates it.
    if (pagina < 0 || pagina >= NumPaginasModulos)
        return;
    CursorEspera espera;
    ui->PageControl->setCurrentIndex(pagina);
    if (!m_modulos[pagina])
        m_modulos[pagina] = crearVentanaModulo(pagina);
    activarPagina(pagina);
    Refrescar_Acciones();
    refrescarBarraModulos();
    marcarBotonesModulo();
}

QWidget *TFormPrincipal::crearVentanaModulo(int pagina)
{
    QWidget *hoja = ui->PageControl->widget(pagina);
    const int modulo = Modulo_De_Pagina(pagina);
    // The factory gives the module's real window; without one, or when it returns null, the
    // placeholder is used. The window is made a plain child of the page and added to the page's
    // layout, which the page must have.
    QWidget *ventana = Servicios_Principal().crearModulo ? Servicios_Principal().crearModulo(modulo, hoja) : nullptr;
    if (!ventana)
        ventana = new tVentanaModuloProvisional(modulo, hoja);
    if (ventana->parentWidget() != hoja || ventana->isWindow())
        ventana->setParent(hoja, Qt::Widget);
    hoja->layout()->addWidget(ventana);
    ventana->show();
    return ventana;
}

void TFormPrincipal::desactivarModulo()
{
    quitarMenusFusionados();
    m_funcionActiva = nullptr;
    m_sufijoTitulo.clear();
}

void TFormPrincipal::activarPagina(int pagina)
{
    // The previous module's menus come off first, so one module's menus at most are merged. A page
    // without a window leaves no module active.
    desactivarModulo();
    if (pagina >= 0 && pagina < NumPaginasModulos && m_modulos[pagina]) {
        QWidget *ventana = m_modulos[pagina];
        ui->PageControl->setCurrentIndex(pagina);
        m_funcionActiva = ventana;
        if (Servicios_Principal().alActivarModulo)
            Servicios_Principal().alActivarModulo(Modulo_De_Pagina(pagina), ventana);
        Activar_Acciones_Modulo();
        // The title suffix is the module action's text without its & marks.
        m_sufijoTitulo = Sin_Atajos(m_accionesModulo[pagina]->text());
        fusionarMenus(ventana);
        // Focus goes to the module's grid named cxGrid when it has one.
        if (auto *grid = ventana->findChild<QAbstractItemView *>(QStringLiteral("cxGrid")))
            grid->setFocus();
        else
            ventana->setFocus();
    }
    marcarBotonesModulo();
    Refrescar_Titulo();
}

void TFormPrincipal::fusionarMenus(QWidget *ventana)
{
    // The module's own menu bar is hidden and its menus are inserted before Ventanas in the main
    // menu bar; they are remembered so that quitarMenusFusionados removes exactly them.
    auto *menus = ventana->findChild<QMenuBar *>(QStringLiteral("dxBarMenuPpal"));
    if (!menus)
        return;
    menus->hide();
    for (QAction *a : menus->actions()) {
        ui->dxBarMenuPpal->insertAction(ui->Ventanas->menuAction(), a);
        m_menusFusionados << a;
    }
}

void TFormPrincipal::quitarMenusFusionados()
{
    for (QAction *a : std::as_const(m_menusFusionados))
        ui->dxBarMenuPpal->removeAction(a);
    m_menusFusionados.clear();
}

void TFormPrincipal::Cerrar_Modulo(int pagina, bool activarVecino)
{
    if (pagina < 0 || pagina >= NumPaginasModulos || !m_modulos[pagina])
        return;
    // The slot is cleared before the close, so code run by the close sees the page as closed.
    // QPointer tells whether the window was destroyed during close; if not, it is hidden and
    // deleted later, after events already queued for it.
    QPointer<QWidget> ventana = m_modulos[pagina];
    m_modulos[pagina] = nullptr;
    if (m_funcionActiva == ventana)
        desactivarModulo();
    try {
        ventana->close();
    } catch (...) {
        // A module that fails to close must not keep the program from closing.
    }
    if (ventana) {
        ventana->hide();
        ventana->deleteLater();
    }
    if (activarVecino) {
        // The page to activate is chosen by Pagina_Vecina from which pages still have a window.
        std::array<bool, NumPaginasModulos> abiertas{};
        for (int p = 0; p < NumPaginasModulos; ++p)
            abiertas[p] = m_modulos[p] != nullptr;
        activarPagina(Pagina_Vecina(abiertas));
    }
    Refrescar_Acciones();
    refrescarBarraModulos();
    marcarBotonesModulo();
    Refrescar_Titulo();
}

void TFormPrincipal::Cerrar_Modulos()
{
    // Each page closes without activating a neighbour; a failure on one page does not stop the
    // others.
    for (int p = 0; p < NumPaginasModulos; ++p) {
        try {
            Cerrar_Modulo(p, false);
        } catch (...) {
            // Closing goes on with the next module.
        }
    }
    desactivarModulo();
    Refrescar_Acciones();
    refrescarBarraModulos();
    marcarBotonesModulo();
    Refrescar_Titulo();
}

void TFormPrincipal::Cerrar_Modulo_Activo()
{
    const int pagina = Pagina_Activa();
    if (pagina != SinPagina)
        Cerrar_Modulo(pagina, true);
}

QWidget *TFormPrincipal::Ventana_Modulo(int pagina) const
{
    return pagina >= 0 && pagina < NumPaginasModulos ? m_modulos[pagina].data() : nullptr;
}

int TFormPrincipal::Pagina_Activa() const
{
    // The page whose window is the active function, else SinPagina.
    for (int p = 0; p < NumPaginasModulos; ++p)
        if (m_modulos[p] && m_modulos[p] == m_funcionActiva)
            return p;
    return SinPagina;
}

void TFormPrincipal::refrescarBarraModulos()
{
    QTabBar *barra = ui->cxPCModulos;
    bool alguna = false;
    for (int p = 0; p < NumPaginasModulos; ++p) {
        barra->setTabVisible(p, m_modulos[p] != nullptr);
        // alguna ends true when any module is open; the bar shows only then and when the option
        // asks.
        alguna = alguna || m_modulos[p];
    }
    const int activa = Pagina_Activa();
    if (activa != SinPagina) {
        // Blocked, so setting the current tab is not taken as a user's click.
        const QSignalBlocker bloqueo(barra);
        barra->setCurrentIndex(activa);
    }
    barra->setVisible(Opciones().BarraModulosAbiertos && alguna);
}

void TFormPrincipal::marcarBotonesModulo()
{
    const int activa = Pagina_Activa();
    for (int p = 0; p < NumPaginasModulos; ++p)
        m_accionesModulo[p]->setChecked(p == activa);
}

// ---------------------------------------------------------------------------------------------
// State refresh

void TFormPrincipal::Activar_Acciones_Modulo()
{
    QWidget *ventana = m_funcionActiva;
    if (!ventana)
        return;
    // A window with an invokable ActivarAcciones(int), such as tFormMdi, counts its records itself
    // (-1). Others get the count from the numeroRegistros service, 0 when unset, and the shared
    // enabling by rights.
    if (ventana->metaObject()->indexOfMethod("ActivarAcciones(int)") >= 0) {
        QMetaObject::invokeMethod(ventana, "ActivarAcciones", Q_ARG(int, -1));
        return;
    }
    const int modulo = Modulo_De_Pagina(Pagina_Activa());
    const qint64 registros =
        Servicios_Principal().numeroRegistros ? Servicios_Principal().numeroRegistros(modulo, ventana) : 0;
    Activar_Acciones_Registro(ventana, registros, derechos());
}

void TFormPrincipal::Refrescar_Acciones()
{
    const tServiciosPrincipal &s = Servicios_Principal();
    // The search commands follow the matching shared action and need an active module.
    for (QAction *a : {ui->AccBuscar, ui->AccRepBuscar, ui->AccLocalizar}) {
        QAction *comun = s.accionComun ? s.accionComun(a->objectName()) : nullptr;
        a->setEnabled(comun && comun->isEnabled() && m_funcionActiva);
    }
    // The user's rights come from the service only while connected; otherwise default rights.
    const tDerechos usuario = conectado() && s.derechosUsuario ? s.derechosUsuario() : tDerechos();
    const tEstadoComandos estado = Estado_Comandos(m_funcionActiva, conectado(), usuario);
    for (QAction *a : {ui->AccCerrarFuncionActiva, ui->AccCerrarFunciones, ui->AccCerrarFuncion, ui->AccVerImagenes})
        a->setEnabled(estado.cerrarFunciones);
    for (QAction *a : {ui->AccCompactar, ui->AccReparar, ui->AccBorrarRegistrosPrueba})
        a->setEnabled(estado.mantenimiento);
    ui->AccLimpiarBdConfig->setEnabled(estado.limpiarBdConfig);
    // View and Reports follow the active module's own actions with the same object name.
    for (QAction *a : {ui->AccVer, ui->AccInformes}) {
        QAction *propia = m_funcionActiva ? m_funcionActiva->findChild<QAction *>(a->objectName()) : nullptr;
        a->setEnabled(propia && propia->isEnabled());
    }
    if (Es_Multiusuario()) {
        ui->AccConectarRed->setEnabled(!conectado());
        ui->AccDesconectarRed->setEnabled(conectado());
        // The toolbar's connect button disconnects while connected.
        ui->AccDesconectarRed->setChecked(conectado()); // held down; a No to the question keeps it so
        // The Connect button shows the Disconnect action while connected, so one button does both.
        if (auto *boton = qobject_cast<QToolButton *>(ui->dxBarPrincipal->widgetForAction(ui->AccConectarRed)))
            boton->setDefaultAction(conectado() ? ui->AccDesconectarRed : ui->AccConectarRed);
    }
    const QString bandeja = Titulo_Bandeja(Titulo_Producto() + QLatin1Char(' ') + Texto_Version(), conectado(),
                                           s.usuarioServidor ? s.usuarioServidor() : QString());
    m_bandeja->setToolTip(bandeja);
    ui->OpcBarraTareasNombreProg->setText(bandeja);
}

void TFormPrincipal::Refrescar_Titulo()
{
    const tServiciosPrincipal &s = Servicios_Principal();
    setWindowTitle(Titulo_Principal(Titulo_Programa(), m_sufijoTitulo, conectado(),
                                    s.usuarioServidor ? s.usuarioServidor() : QString(),
                                    s.nombreServidor ? s.nombreServidor() : QString()));
}

void TFormPrincipal::Refrescar_Estado()
{
    refrescarReloj();
    refrescarCandado();
}

void TFormPrincipal::refrescarReloj()
{
    const QDateTime ahora = QDateTime::currentDateTime();
    const QScreen *monitor = screen();
    // The text is set only when it changes. The minimum width fits the text plus two zeros, so the
    // label does not shrink and jump as digits change.
    auto poner = [](QLabel *etiqueta, const QString &texto) {
        if (etiqueta->text() == texto)
            return;
        etiqueta->setText(texto);
        etiqueta->setMinimumWidth(etiqueta->fontMetrics().horizontalAdvance(texto + QStringLiteral("00")));
    };
    // The date format depends on the screen width, 1024 pixels when there is no screen.
    poner(m_fecha, Texto_Fecha_Estado(ahora, monitor ? monitor->geometry().width() : 1024));
    poner(m_hora, Texto_Hora_Estado(ahora));
}

void TFormPrincipal::refrescarCandado()
{
    const bool protegido = Opciones().PasswordGeneral;
    m_candado->setIcon(Icono(protegido ? Dibujo::CandadoCerrado : Dibujo::CandadoAbierto));
    Fijar_Hint(m_candado, protegido ? QStringLiteral("Program protected by password|The program asks the password at startup")
                                    : QStringLiteral("Program not protected by password|The program does not ask for a "
                                                     "password at startup"));
}

void TFormPrincipal::Aplicar_Ajustes()
{
    // Blocks re-entry: a nested call while options are being applied returns at once. The
    // destructor of fin clears the flag on every way out, exceptions included.
    if (m_aplicandoAjustes)
        return;
    m_aplicandoAjustes = true;
    struct Fin
    {
        bool &bandera;
        ~Fin() { bandera = false; }
    } fin{m_aplicandoAjustes};

    trOpciones &o = Opciones();
    AplicarOpciones();
    Aplicar_Inicio_Programa(o.InicioProg, Es_Portable(), Unidad_Extraible(Carpeta_Programa()), Fichero_Programa());

    QPalette paletaHint = QToolTip::palette();
    paletaHint.setColor(QPalette::ToolTipBase, ColorHint);
    paletaHint.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(paletaHint);
    QFont fuenteHint = QApplication::font();
    fuenteHint.setBold(true);
    QToolTip::setFont(fuenteHint);

    Refrescar_Titulo();
    const QScreen *monitor = screen();
    Aplicar_Opciones(monitor ? monitor->geometry().width() : 1024);
    controlHints(this)->activos = o.ShowHint;

    refrescarBarraModulos();
    ui->AccBarraTareas->setEnabled(o.BarraTareas);
    // Before the first show, when window parameters are not kept, the main toolbar, status bar and
    // button captions are forced on.
    if (!o.ParamVentanas && !m_mostrada)
        o.Botonera = o.BarraEstado = o.NombresBotones = true;
    aplicarVistaBarras();
    refrescarCandado();
    if (!o.BarraTareas && !m_enBandeja)
        m_bandeja->hide();
    // Calculators are reset so that they take the new options.
    for (tBotonCalculadora *calculadora : findChildren<tBotonCalculadora *>())
        calculadora->Reiniciar_Calculadora();
    // The options also go to every other top-level base window.
    for (QWidget *w : Ventanas_Base())
        if (w != this && w->isWindow())
            Aplicar_Opciones_Ventana(w);
}

void TFormPrincipal::aplicarVistaBarras()
{
    const trOpciones &o = Opciones();
    ui->dxBarPrincipal->setVisible(o.Botonera);
    ui->dxBarEstado->setVisible(o.BarraEstado);
    const Qt::ToolButtonStyle estilo = o.NombresBotones ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly;
    ui->dxBarPrincipal->setToolButtonStyle(estilo);
    m_botonBdsAux->setToolButtonStyle(estilo);
    refrescarBarraModulos();
    const std::pair<QAction *, bool> marcas[] = {
        {ui->dxBarButtonVerBarraPrincipal, o.Botonera},
        {ui->dxBarButtonVerBarraModulos, o.BarraModulosAbiertos},
        {ui->dxBarButtonVerBarraEstado, o.BarraEstado},
        {ui->dxBarButtonVerNombresBarraPpal, o.NombresBotones},
    };
    for (const auto &[item, marcado] : marcas) {
        // Blocked, so setting the check marks does not come back through cambiarVista.
        const QSignalBlocker bloqueo(item);
        item->setChecked(marcado);
    }
}

void TFormPrincipal::cambiarVista(QAction *item, bool marcado)
{
    trOpciones &o = Opciones();
    // The view item is found by its component tag, 1 to 4; any other tag is ignored. Before the
    // first show only the bars are updated, not all options.
    switch (Tag_Componente(item)) {
    case 1:
        o.Botonera = marcado;
        break;
    case 2:
        o.BarraModulosAbiertos = marcado;
        break;
    case 3:
        o.BarraEstado = marcado;
        break;
    case 4:
        o.NombresBotones = marcado;
        break;
    default:
        return;
    }
    if (m_mostrada)
        Aplicar_Ajustes();
    else
        aplicarVistaBarras();
}

QMenu *TFormPrincipal::createPopupMenu()
{
    // The right-click menu over the bars uses the same view actions as the View menu, so their
    // check marks stay in step; ownership passes to the caller.
    auto *menu = new QMenu(this);
    menu->addActions({ui->dxBarButtonVerBarraPrincipal, ui->dxBarButtonVerBarraModulos, ui->dxBarButtonVerBarraEstado});
    menu->addSeparator();
    menu->addAction(ui->dxBarButtonVerNombresBarraPpal);
    return menu;
}

// ---------------------------------------------------------------------------------------------
// Skins

QStringList TFormPrincipal::Skins() const { return Nombres_Skins(m_skins); }

void TFormPrincipal::llenarMenuSkins()
{
    QMenu *menu = ui->dxBarSubItemAspecto;
    menu->clear();
    // The menu is rebuilt from scratch and the old exclusive group deleted. Each action's index is
    // the skin index Elegir_Skin stores; a separator follows entry 0.
    delete m_grupoSkins;
    m_grupoSkins = new QActionGroup(this);
    m_grupoSkins->setExclusive(true);
    const QStringList nombres = Skins();
    for (int i = 0; i < nombres.size(); ++i) {
        QAction *a = menu->addAction(nombres[i]);
        a->setObjectName(QStringLiteral("dxBarButtonAspecto%1").arg(i));
        a->setCheckable(true);
        m_grupoSkins->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { Elegir_Skin(i); });
        if (i == 0)
            menu->addSeparator();
    }
}

void TFormPrincipal::Elegir_Skin(int indice)
{
    Opciones().Skin = indice;
    aplicarSkin();
}

void TFormPrincipal::aplicarSkin()
{
    int indice = Opciones().Skin;
    // Skin k (1 or more) is m_skins[k - 1]. Index 0, an index out of range, or a skin that fails
    // to apply falls back to the native look and stores 0: with 3 skins, an option of 4 becomes 0.
    const bool aplicada = indice >= 1 && indice <= m_skins.size() && Aplicar_Skin_Aplicacion(m_skins[indice - 1]);
    if (!aplicada) {
        indice = 0;
        Restaurar_Aspecto_Nativo();
    }
    const QString nombre = Skins().value(indice);
    Opciones().Skin = indice;
    tAspectoVentanas &aspecto = Aspecto_Ventanas();
    aspecto.indiceSkin = indice;
    aspecto.nombreSkin = indice > 0 ? nombre : QStringLiteral("UserSkin");
    // The checked menu item follows the index; signals are blocked so the check does not count as
    // a new choice.
    if (m_grupoSkins && indice < m_grupoSkins->actions().size()) {
        const QSignalBlocker bloqueo(m_grupoSkins);
        m_grupoSkins->actions().at(indice)->setChecked(true);
    }
    ui->dxBarSubItemAspecto->setTitle(Titulo_Menu_Skin(nombre));
    // Every base window prepares its components again for the new look.
    for (QWidget *w : Ventanas_Base())
        Preparar_Componentes_Ventana(w);
}

// ---------------------------------------------------------------------------------------------
// Tray

bool TFormPrincipal::bandejaDisponible() const
{
    const tServiciosPrincipal &s = Servicios_Principal();
    // A service may decide whether a tray exists; otherwise Qt is asked.
    return s.bandejaDisponible ? s.bandejaDisponible() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TFormPrincipal::Minimizar_A_Bandeja()
{
    if (m_arranqueHecho)
        enviarABandeja();
}

void TFormPrincipal::enviarABandeja()
{
    if (m_enBandeja)
        return;
    if (!bandejaDisponible()) {
        // Without a tray the program would have no way back: it is minimised instead.
        showMinimized();
        return;
    }
    m_bandeja->show();
    // The calculator hides with the window, and its visibility is remembered for the restore.
    m_calculadoraVisible = m_calculadora && m_calculadora->isVisible();
    if (m_calculadoraVisible)
        m_calculadora->hide();
    // A maximised state noted earlier, as by the off-screen start, is kept.
    m_maximizarAlRestaurar = m_maximizarAlRestaurar || isMaximized();
    m_enBandeja = true;
    hide();
    // Disabled while hidden, so shortcuts and queued commands cannot act on it.
    setEnabled(false);
}

void TFormPrincipal::Restaurar_De_Bandeja()
{
    // Nothing happens before the tray menu is usable, while a tray command runs, or when an asked
    // password fails.
    if (!m_enBandeja || !m_menuBandejaUtil || m_contadorBandeja > 0)
        return;
    const tServiciosPrincipal &s = Servicios_Principal();
    if (Opciones().PasswordRestaurar && s.pedirPassword
        && !s.pedirPassword(QStringLiteral("Restore %1").arg(Titulo_Producto())))
        return;
    if (m_calculadora && m_calculadoraVisible)
        m_calculadora->show();
    // After the off-screen start, the geometry from before the move is put back.
    if (m_fueraDeVista) {
        setGeometry(m_geometriaAntesDeBandeja);
        m_fueraDeVista = false;
    }
    setEnabled(true);
    m_enBandeja = false;
    if (m_maximizarAlRestaurar)
        showMaximized();
    else
        showNormal();
    m_maximizarAlRestaurar = false;
    raise();
    activateWindow();
    m_bandeja->hide();
}

void TFormPrincipal::Atender_Peticion_Restaurar()
{
    // The answer to a later copy: a minimised window is shown normally and raised; a window in the
    // tray goes through the tray restore, which may ask a password.
    if (isMinimized()) {
        showNormal();
    } else if (m_enBandeja) {
        Restaurar_De_Bandeja();
        return;
    }
    raise();
    activateWindow();
}

void TFormPrincipal::changeEvent(QEvent *evento)
{
    tFormBase<QMainWindow>::changeEvent(evento);
    // Ignored while in the tray, where enviarABandeja and Restaurar_De_Bandeja handle the
    // calculator themselves.
    if (evento->type() != QEvent::WindowStateChange || m_enBandeja)
        return;
    const auto *cambio = static_cast<QWindowStateChangeEvent *>(evento);
    // The calculator hides on minimise and shows again when the window comes back from minimised.
    if (isMinimized()) {
        m_calculadoraVisible = m_calculadora && m_calculadora->isVisible();
        if (m_calculadoraVisible)
            m_calculadora->hide();
    } else if (cambio->oldState() & Qt::WindowMinimized) {
        if (m_calculadora && m_calculadoraVisible)
            m_calculadora->show();
        // An open modal dialog is raised instead of enabling and activating the main window.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->raise();
        } else {
            setEnabled(true);
            activateWindow();
        }
    }
}

void TFormPrincipal::moveEvent(QMoveEvent *evento)
{
    tFormBase<QMainWindow>::moveEvent(evento);
    guardarLimitesNormales();
}

void TFormPrincipal::resizeEvent(QResizeEvent *evento)
{
    tFormBase<QMainWindow>::resizeEvent(evento);
    guardarLimitesNormales();
}

void TFormPrincipal::guardarLimitesNormales()
{
    // Only the normal geometry of a shown window is stored, so maximised, minimised, tray and
    // off-screen positions never overwrite the saved placement.
    if (!m_mostrada || m_enBandeja || m_fueraDeVista || !isVisible()
        || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect r = geometry();
    Opciones().PosVentanaPpal = {r.x(), r.y(), r.width(), r.height()};
}

bool TFormPrincipal::event(QEvent *evento)
{
    // Status tips from actions and widgets go to the hint label and are consumed.
    if (evento->type() == QEvent::StatusTip) {
        m_hint->setText(Preparar_Hint(static_cast<QStatusTipEvent *>(evento)->tip()).texto);
        return true;
    }
    return tFormBase<QMainWindow>::event(evento);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TFormPrincipal::comandoNoDisponible(const QString &accion)
{
    Avisar(Titulo_Producto(),
           QStringLiteral("\"%1\" is not available in this version of the program.").arg(Sin_Atajos(accion)),
           TipoAviso::Informacion);
}

bool TFormPrincipal::ejecutarServicio(const std::function<void()> &servicio, QAction *accion)
{
    // Runs a set service and returns true; otherwise shows the not-available notice with the
    // action's text and returns false.
    if (!servicio) {
        comandoNoDisponible(accion->text());
        return false;
    }
    servicio();
    return true;
}

void TFormPrincipal::comandoBackup()
{
    // Backup is refused in multi-user mode with a warning.
    if (Es_Multiusuario()) {
        Avisar(QStringLiteral("Warning"), QStringLiteral("Backup and Restore operations must be done with the "
                                                         "Administration program."),
               TipoAviso::Advertencia);
        return;
    }
    if (m_arranqueHecho)
        ejecutarServicio(Servicios_Principal().hacerBackup, ui->AccBackup);
}

void TFormPrincipal::comandoRestore()
{
    if (Es_Multiusuario()) {
        Avisar(QStringLiteral("Warning"), QStringLiteral("Backup and Restore operations must be done with the "
                                                         "Administration program."),
               TipoAviso::Advertencia);
        return;
    }
    if (!m_mostrada)
        return;
    const tServiciosPrincipal &s = Servicios_Principal();
    if (!s.restaurarBackup) {
        comandoNoDisponible(ui->AccRestore->text());
        return;
    }
    // The active page is remembered, so that afterwards, even when the restore throws, it is
    // reactivated or, if the restore closed it, reopened.
    const int pagina = Pagina_Activa();
    auto restablecer = [this, pagina] {
        if (pagina == SinPagina)
            return;
        if (m_modulos[pagina])
            activarPagina(pagina);
        else
            abrirModuloInterno(pagina);
        Refrescar_Acciones();
    };
    try {
        // A restore that reports success is followed by reencriptarDatos, which closes the modules
        // and runs the re-encryption service.
        if (s.restaurarBackup())
            reencriptarDatos();
    } catch (...) {
        restablecer();
        throw;
    }
    restablecer();
}

void TFormPrincipal::comandoMantenimiento(bool compactar)
{
    if (!m_arranqueHecho)
        return;
    const auto &mantenimiento = Servicios_Principal().mantenimientoBd;
    if (mantenimiento)
        mantenimiento(compactar);
    else
        comandoNoDisponible((compactar ? ui->AccCompactar : ui->AccReparar)->text());
}

void TFormPrincipal::comandoLimpiarBdConfig()
{
    const auto &limpiar = Servicios_Principal().limpiarBdConfig;
    if (!limpiar) {
        comandoNoDisponible(ui->AccLimpiarBdConfig->text());
        return;
    }
    if (!Confirmar(Titulo_Producto(),
                   QStringLiteral("Do you want to set default values to the configuration of all data grids?")))
        return;
    // The modules close before the grid settings are reset; the main toolbar is docked at the top
    // again and keeps its visibility.
    conVentanaDeshabilitada(this, [this, &limpiar] {
        Cerrar_Modulos();
        limpiar();
        const bool visible = ui->dxBarPrincipal->isVisible();
        addToolBar(Qt::TopToolBarArea, ui->dxBarPrincipal);
        ui->dxBarPrincipal->setVisible(visible);
        Refrescar_Estado();
    });
}

void TFormPrincipal::comandoBorrarRegistrosPrueba()
{
    const auto &borrar = Servicios_Principal().borrarRegistrosPrueba;
    if (!borrar) {
        comandoNoDisponible(ui->AccBorrarRegistrosPrueba->text());
        return;
    }
    if (!Confirmar(Titulo_Producto(), QStringLiteral("Do you want to delete all the sample records of the program?"
                                                     "\r\r(new records entered by the user will not be deleted)")))
        return;
    conVentanaDeshabilitada(this, [this, &borrar] {
        Cerrar_Modulos();
        borrar();
    });
}

void TFormPrincipal::comandoOpciones(const QString &pagina)
{
    // m_opcionesAbiertas stops a second dialog while one is open; fin's destructor clears it on
    // every return.
    if (!m_arranqueHecho || m_opcionesAbiertas)
        return;
    const tServiciosPrincipal &s = Servicios_Principal();
    if (!s.abrirOpciones) {
        comandoNoDisponible(ui->AccOpciones->text());
        return;
    }
    m_opcionesAbiertas = true;
    struct Fin
    {
        bool &bandera;
        ~Fin() { bandera = false; }
    } fin{m_opcionesAbiertas};
    trOpciones &o = Opciones();
    if (o.PasswordOpciones && s.pedirPassword && !s.pedirPassword(QStringLiteral("Access to program options")))
        return;
    // Skin, password zone and session password are read before the dialog so that changes show
    // after it: a changed skin is applied, and a changed zone or password in single-user mode
    // re-encrypts the data.
    const int skin = o.Skin;
    const auto passwordSesion = [&] { return s.passwordSesion ? s.passwordSesion() : QString(); };
    const QByteArray zona = o.ZonaPassword;
    const QString password = passwordSesion();
    if (!s.abrirOpciones(pagina))
        return;
    {
        CursorEspera espera;
        Aplicar_Ajustes();
    }
    if (o.Skin != skin)
        aplicarSkin();
    if (!Es_Multiusuario() && (o.ZonaPassword != zona || passwordSesion() != password))
        reencriptarDatos();
}

void TFormPrincipal::reencriptarDatos()
{
    const auto &reencriptar = Servicios_Principal().reencriptarDatos;
    if (!reencriptar)
        return;
    CursorEspera espera;
    Cerrar_Modulos();
    reencriptar();
}

void TFormPrincipal::comandoConectar()
{
    const auto &conectar = Servicios_Principal().conectar;
    if (!conectar) {
        comandoNoDisponible(ui->AccConectarRed->text());
        return;
    }
    // A failed connect after the start queues a close without the exit question.
    const bool conectadoAhora = conectar();
    Refrescar_Titulo();
    Refrescar_Acciones();
    // Without a connection a started program has nothing to work on: it ends.
    if (!conectadoAhora && m_arranqueHecho)
        QMetaObject::invokeMethod(this, &TFormPrincipal::Cerrar_Sin_Preguntar, Qt::QueuedConnection);
}

void TFormPrincipal::comandoDesconectar()
{
    if (!conectado())
        return;
    // Asked with No as the default. On Yes the service disconnects and a new connect is tried at
    // once, which ends the program if it fails after the start.
    if (!Confirmar(QString(), Texto_Pregunta_Desconectar(), true, BotonesAviso::SiNo, TipoAviso::Confirmacion))
        return;
    if (Servicios_Principal().desconectar)
        Servicios_Principal().desconectar();
    Refrescar_Titulo();
    Refrescar_Acciones();
    comandoConectar();
}

void TFormPrincipal::comandoCalculadora()
{
    if (!m_arranqueHecho)
        return;
    const auto &crear = Servicios_Principal().calculadora;
    // The service may return the same calculator each time; the title is set only when a different
    // one comes back.
    QWidget *calculadora = crear ? crear() : nullptr;
    if (!calculadora) {
        comandoNoDisponible(ui->AccCalculadora->text());
        return;
    }
    if (m_calculadora != calculadora) {
        m_calculadora = calculadora;
        calculadora->setWindowTitle(QStringLiteral("Calculator - %1").arg(Titulo_Producto()));
    }
    calculadora->show();
    calculadora->raise();
    calculadora->activateWindow();
}

void TFormPrincipal::comandoHerramientaSistema(HerramientaSistema herramienta)
{
    QStringList documento;
    if (herramienta == HerramientaSistema::EditorTextos) {
        // The program's notepad: a text file of the user folder, created empty the first time.
        const QString notas = QDir(Carpeta_Usuario()).filePath(QStringLiteral("Notas.txt"));
        QFile fichero(notas);
        // An existing file is used as is; a missing one is created empty by opening it for
        // writing, and a failure shows an error and runs nothing.
        if (!fichero.exists() && !fichero.open(QIODevice::WriteOnly)) {
            Avisar(Titulo_Producto(), QStringLiteral("This file could not be created:\r\r%1").arg(notas), TipoAviso::Error);
            return;
        }
        documento << notas;
    }
    m_programasSistema->Ejecutar(herramienta, documento, Carpeta_Usuario());
}

void TFormPrincipal::comandoConfigImpresora()
{
    if (!m_arranqueHecho)
        return;
    // A print setup dialog on a default printer, titled with the action's text without its & marks
    // and dots.
    QPrinter impresora;
    QPrintDialog dialogo(&impresora, this);
    dialogo.setWindowTitle(Sin_Atajos(ui->AccConfigImpresora->text()).remove(QStringLiteral("...")));
    dialogo.exec();
}

void TFormPrincipal::comandoCentrarVentana()
{
    // Centred only in the normal state; the new placement is stored at once.
    if (!m_arranqueHecho || windowState() != Qt::WindowNoState)
        return;
    Colocar_Ventana(this, 0);
    guardarLimitesNormales();
}

void TFormPrincipal::comandoAcercaDe()
{
    // Parented to this window only while it is visible, so the dialog can show while the window is
    // in the tray.
    TFormAcercade acercaDe(isVisible() ? this : nullptr);
    acercaDe.exec();
}

void TFormPrincipal::comandoAccionComun(const QString &nombre)
{
    const auto &comunes = Servicios_Principal().accionComun;
    QAction *comun = comunes ? comunes(nombre) : nullptr;
    if (!comun) {
        // accion finds this window's action of the same object name, for the notice text.
        comandoNoDisponible(accion(nombre.toLatin1().constData())->text());
        return;
    }
    if (comun->isEnabled())
        comun->trigger();
    Refrescar_Acciones();
}

void TFormPrincipal::comandoAccionModulo(const QString &nombre)
{
    QAction *propia = m_funcionActiva ? m_funcionActiva->findChild<QAction *>(nombre) : nullptr;
    if (propia && propia->isEnabled())
        propia->trigger();
}

void TFormPrincipal::Mostrar_Ayuda_Contexto(int contexto)
{
    if (Servicios_Ventanas().mostrarAyuda)
        Servicios_Ventanas().mostrarAyuda(contexto);
    else
        Mostrar_Ayuda(contexto);
}

// ---------------------------------------------------------------------------------------------
// Messages from other parts

void TFormPrincipal::Pedir_Refresco_Datos() { m_refrescarDatos = true; }

void TFormPrincipal::Cerrar_Sin_Preguntar()
{
    // m_forzado makes consultarCierre skip the exit question.
    m_forzado = true;
    close();
}

void TFormPrincipal::Fin_Sesion()
{
    m_finSesion = true;
    Cerrar_Sin_Preguntar();
}

bool TFormPrincipal::Filtrar_Error(const std::exception &e)
{
    // Multi-user mode only; true swallows the error. Once the connection is lost, every later
    // error is swallowed until terminarCambioDatosLocales runs. The first lost-connection error
    // warns, pushes the hourglass and disables the window; idle later finishes the switch.
    if (!Es_Multiusuario())
        return false;
    if (m_conexionPerdida)
        return true;
    if (!conectado() || !Es_Error_Conexion_Perdida(e))
        return false;
    m_conexionPerdida = true;
    Avisar(Titulo_Producto(), Texto_Conexion_Perdida(!ventanaDelProgramaActiva()), TipoAviso::Advertencia);
    Empujar_Cursor_Espera();
    setEnabled(false);
    return true;
}

void TFormPrincipal::terminarCambioDatosLocales()
{
    // The disconnect may fail and is ignored; then the window is enabled and the hourglass pushed
    // by Filtrar_Error is popped.
    try {
        if (Servicios_Principal().desconectar)
            Servicios_Principal().desconectar();
    } catch (...) {
        // The switch to local data finishes whatever the server says.
    }
    m_conexionPerdida = false;
    setEnabled(true);
    Sacar_Cursor();
    Refrescar_Titulo();
    Refrescar_Acciones();
    Avisar(Titulo_Producto(), Texto_Desconexion_Terminada(), TipoAviso::Informacion);
}

// The active window is the main window or a module window (no dialog or other window in front).
bool TFormPrincipal::ventanaDelProgramaActiva() const
{
    // A modal dialog counts before the active window; no active window counts as the program's.
    const QWidget *activa = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    return !activa || activa == this || qobject_cast<const tFormMdi *>(activa);
}

void TFormPrincipal::idle()
{
    if (!m_arranqueHecho || m_cerrando)
        return;
    // Brings the window back when it is mostly off screen in the normal state, except during the
    // off-screen start.
    if (!isMinimized() && windowState() == Qt::WindowNoState && !m_fueraDeVista && !Ventana_Mayormente_Visible(this))
        Recuperar_Ventana(this);
    const bool activa = QApplication::activeWindow() && ventanaDelProgramaActiva();
    // azar(n) is true about once in n calls. With the 250 ms timer the switch to local data starts
    // on average within 2.5 s of a program window being active, and buffers are emptied about
    // every 50 s while not connected.
    auto azar = [](int n) { return QRandomGenerator::global()->bounded(n) == 0; };
    if (m_conexionPerdida && activa && azar(10))
        terminarCambioDatosLocales();
    if (!conectado() && azar(200) && Servicios_Principal().vaciarBuffers)
        Servicios_Principal().vaciarBuffers();
    // A refresh asked by Pedir_Refresco_Datos waits until a program window is active, then runs
    // once.
    if (m_refrescarDatos && activa) {
        m_refrescarDatos = false;
        if (Servicios_Principal().refrescarDatos)
            Servicios_Principal().refrescarDatos();
    }
}

// ---------------------------------------------------------------------------------------------
// Close

void TFormPrincipal::closeEvent(QCloseEvent *evento)
{
    // Once the steps have run, later close events are accepted at once, so the steps run only
    // once.
    if (m_cierre.Ejecutada()) {
        evento->accept();
        return;
    }
    if (!consultarCierre()) {
        evento->ignore();
        return;
    }
    // The idle timer stops first, so idle work does not run on closing data.
    m_timerIdle->stop();
    m_cierre.Ejecutar();
    evento->accept();
    emit programaCerrado();
}

bool TFormPrincipal::consultarCierre()
{
    const trOpciones &o = Opciones();
    bool permitido = true;
    // Consulta_Cierre picks the case from forced close, mode, connection and options. When its
    // service exists, the unsafe-data notice stops the close on true and opens the data-protection
    // help after this returns; without it, the case falls through to the exit question, which
    // defaults to No.
    switch (Consulta_Cierre(m_forzado, Es_Multiusuario(), conectado(), o.EmpaquetarDatos, o.AvisarDatosInseguros)) {
    case ConsultaCierre::Permitir:
        break;
    case ConsultaCierre::AvisoDatosInseguros:
        if (Servicios_Principal().avisoDatosInseguros) {
            if (Servicios_Principal().avisoDatosInseguros()) {
                permitido = false;
                QTimer::singleShot(0, this, [this] { Mostrar_Ayuda_Contexto(ContextoProtegerDatos); });
            }
            break;
        }
        [[fallthrough]];
    case ConsultaCierre::PreguntarSalida:
        permitido = Confirmar(Titulo_Confirmar_Salida(Titulo_Producto()), Texto_Confirmar_Salida(), true);
        break;
    }
    m_cerrando = permitido;
    // A refused close clears m_forzado, so the next try asks again.
    if (!permitido)
        m_forzado = false;
    return permitido;
}

void TFormPrincipal::guardarUbicacion()
{
    trOpciones &o = Opciones();
    // A window in the tray that will restore maximised counts as maximised. After the off-screen
    // start the geometry from before the move is saved, not the off-screen one.
    const bool maximizada = isMaximized() || (m_enBandeja && m_maximizarAlRestaurar);
    const QRect normal = m_fueraDeVista ? m_geometriaAntesDeBandeja : normalGeometry();
    if (normal.isValid() && !normal.isEmpty())
        o.PosVentanaPpal = {normal.x(), normal.y(), normal.width(), normal.height()};
    o.EstadoVentanaPpal = maximizada ? 2 : 0;
    if (Aspecto_Ventanas().persistenciaUbicaciones) {
        // The location file gets the normal rectangle only when the window is in the normal state;
        // otherwise no rectangle.
        const bool normalVisible = windowState() == Qt::WindowNoState && normal.isValid();
        Guardar_Ubicacion(Fichero_Ubicaciones(), objectName(), normalVisible ? std::optional<QRect>(normal) : std::nullopt,
                          maximizada);
    }
}

// ---------------------------------------------------------------------------------------------
// Services

bool TFormPrincipal::conectado() const
{
    const auto &c = Servicios_Principal().conectado;
    // Only multi-user mode can be connected, and only when the service says so.
    return Es_Multiusuario() && c && c();
}

tDerechos TFormPrincipal::derechos() const
{
    const tServiciosPrincipal &s = Servicios_Principal();
    const bool enLinea = conectado();
    // The user's rights are asked only while connected; Derechos_Efectivos combines them with the
    // mode and the connection.
    return Derechos_Efectivos(Es_Multiusuario(), enLinea, enLinea && s.derechosUsuario ? s.derechosUsuario() : tDerechos());
}

QAction *TFormPrincipal::accion(const char *nombre) const
{
    return findChild<QAction *>(QString::fromLatin1(nombre));
}

} // namespace vandolin

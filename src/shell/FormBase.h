#pragma once
// The behaviour every window of the program shares, whatever its Qt class: size limits on small
// monitors, the program's fonts, colours and skin, translated texts, remembered position and
// size, remembered toolbar layouts, the help key and staying on top while the program is in the
// tray.  It lives in one object (tComportamientoBase) that watches its window's events; the thin
// template tFormBase<QDialog> / tFormBase<QMainWindow> installs it and adds the two virtual
// operations AplicarOpciones and PrepararComponentes.  Any other QWidget window gets the same
// behaviour through tComportamientoBase::Dar.
//
// tAplicacion is the application object of the program: it hands every exception that escapes
// an event handler to the installed error reporter (shell/Excepcion.h).  The entry creates it in
// place of a plain QApplication.

#include "settings/Traductor.h"
#include "shell/Excepcion.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vandolin {

struct trAspectoOpciones;

// ---------------------------------------------------------------------------------------------
// Shared look values of all windows.  The defaults stand until the settings are applied.

struct tAspectoVentanas
{
    QFont fuenteVentanas = QFont(QStringLiteral("Arial"), 8);
    QFont fuenteEdicion = QFont(QStringLiteral("Arial"), 8, QFont::Bold);
    QFont fuenteCabeceraGrids = QFont(QStringLiteral("Arial"), 8);
    QFont fuenteGrids = QFont(QStringLiteral("Arial"), 8);
    QFont fuenteImpresion = QFont(QStringLiteral("Arial"), 8);
    QFont fuenteMemoImpresion = QFont(QStringLiteral("Arial"), 10);
    QColor colorGrids = QColor(0xE8, 0xE8, 0xEA);
    QColor colorTextoResaltado = QColor(0x00, 0x00, 0x80);
    QColor colorCamposConFoco = QColor(0xE0, 0xFF, 0xFF);
    QColor colorSeleccion;               // the system's inactive highlight, taken at start
    bool gridsNegrita = true;
    bool ajustarBarras = false;          // toolbars wrap their buttons
    bool confirmarBorrar = false;
    bool pintarBarras = true;
    int filasMinimasDesplegables = 0;    // 0: no minimum
    QString nombreSkin = QStringLiteral("UserSkin");
    int indiceSkin = 0;                  // above 0: skinned
    bool recordarUbicacion = true;       // windows open where they were closed
    int edicionLookup = 1;               // 1 free text with creation, 2 fixed list, 0 editable list
    int filtroLookup = 0;                // 1: incremental filtering
    bool persistenciaUbicaciones = false; // placement file written at all (switched on at start)
    bool opcionesAplicadas = false;      // the settings have been applied once

    bool Con_Skin() const { return indiceSkin > 0; }
};

tAspectoVentanas &Aspecto_Ventanas();

// Takes the look values handed over by the settings store and marks the settings as applied.
void Recibir_Aspecto_Opciones(const trAspectoOpciones &aspecto);
// Makes Recibir_Aspecto_Opciones the receiver of the settings store.
void Instalar_Receptor_Aspecto_Ventanas();
// The start-up values: remember placement, lookup modes, grids bold and skin from the settings
// record; the placement file is switched on.
void Aplicar_Ajustes_Inicio_Ventanas(bool recordarUbicacion, int edicionLookup, int filtroLookup,
                                     bool gridsNegrita, int indiceSkin);

// A 0x00BBGGRR colour value as a QColor (system colours, negative values, give an invalid one).
QColor Color_Desde_Valor(qint32 valor);

// ---------------------------------------------------------------------------------------------
// Services written elsewhere that windows use; an empty member skips that step.

struct tServiciosVentanas
{
    // Translates a window's texts once (language table).  Installed by default.
    std::function<void(QWidget *ventana)> traducir;
    // Store / restore the window's toolbar layout under the name "Ultima" (table configurations).
    std::function<void(QWidget *ventana)> guardarBarras;
    std::function<void(QWidget *ventana)> restaurarBarras;
    // Shows the help page of a context number.
    std::function<void(int contexto)> mostrarAyuda;
};

tServiciosVentanas &Servicios_Ventanas();

// Steps that other components add to AplicarOpciones (report components, lookups, navigators,
// the program's grids): each runs on the window after the common steps, before
// PrepararComponentes.
using tAspectoComponentes = std::function<void(QWidget *ventana, const tAspectoVentanas &aspecto)>;
void Registrar_Aspecto_Componentes(const tAspectoComponentes &paso);

// ---------------------------------------------------------------------------------------------
// Conventions read from the components (dynamic properties set in the forms).

inline constexpr char PROP_TAG[] = "Tag";                       // int, 0 by default
inline constexpr char PROP_CONTEXTO_AYUDA[] = "HelpContext";    // int, 10 when not set
inline constexpr int ContextoAyudaDefecto = 10;
inline constexpr char NOMBRE_VENTANA_PRINCIPAL[] = "FORMPRINCIPAL"; // compared upper-cased

int Tag_Componente(const QObject *componente);
int Contexto_Ayuda(const QWidget *widget); // the widget's, else its nearest parent's, else 0
bool Es_Ventana_Principal(const QWidget *ventana);
QWidget *Ventana_Principal(); // the live main window, or nullptr

// ---------------------------------------------------------------------------------------------
// Pure rules, kept apart so that they are tested without a screen.

// Size limits: on a monitor at least 700 pixels wide an overflowing side becomes 90% of the
// monitor; on a narrower one every window but the main window is scaled down as a whole.
QSize Limitar_Tamano_Ventana(const QSize &ventana, const QSize &monitor, bool principal);

// One section of the placement file.
struct tUbicacionVentana
{
    std::optional<QRect> limites; // present only when all four values are non-zero
    bool maximizada = false;
};
// The section of a window; nothing when the file or the section is missing.
std::optional<tUbicacionVentana> Leer_Ubicacion(const QString &fichero, const QString &seccion);
// Writes "Maximized" and, when given, "Left", "Top", "Width" and "Height" (other keys of the
// section stay).  False when the file cannot be written.
bool Guardar_Ubicacion(const QString &fichero, const QString &seccion,
                       const std::optional<QRect> &limites, bool maximizada);

// ---------------------------------------------------------------------------------------------
// The behaviour object of one window (a child of the window, named "tComportamientoBase").

class tComportamientoBase : public QObject
{
    Q_OBJECT

public:
    // The window's behaviour, installed on first call.
    static tComportamientoBase *Dar(QWidget *ventana);
    // The behaviour of a window that has it, else nullptr.
    static tComportamientoBase *De(const QWidget *ventana);

    QWidget *Ventana() const { return m_ventana; }

    // Flags a window may set before it is shown.
    bool aspectoAntesDeMostrar = true;  // the look is applied before the window's own show work
    bool noRecordarUbicacion = false;
    bool centradaEnPantalla = false;     // with a fixed size: a screen-centred dialog, not placed

    bool Primera_Vista_Hecha() const { return m_primeraVista; }
    bool Creacion_Hecha() const { return m_creada; }

    // The creation steps (components, help context, monitor, size limits, translation).  They
    // run by themselves before the first show; a window that sets texts in code before it is
    // shown calls this at the end of its constructor.  Runs once.
    void Completar_Creacion();

    // Whether the window takes part in the placement file (top-level, not excluded, not a
    // fixed-size screen-centred dialog).
    bool Usa_Ubicacion() const;
    // The close steps: toolbar layout and placement.  Run by the close event (and by the hiding
    // of a dialog closed with accept/reject).
    void Al_Cerrar();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    explicit tComportamientoBase(QWidget *ventana);
    void alMostrar(QEvent *evento);
    void aplicarUbicacion();
    void guardarUbicacion();
    void quedarEncima();
    bool debeQuedarEncima() const;
    bool teclaAyuda(QEvent *evento);

    QWidget *m_ventana;
    bool m_creada = false;
    bool m_primeraVista = false;
    bool m_cierreHecho = false;
    bool m_mostrando = false;
};

// ---------------------------------------------------------------------------------------------
// The two operations every window has.  Windows derived from tFormBase may extend them.

class tVentanaBase
{
public:
    virtual ~tVentanaBase() = default;
    // Applies the program's look to every component (only once the settings have been applied).
    virtual void AplicarOpciones();
    // Applies the skin to every component again.
    virtual void PrepararComponentes();

protected:
    virtual QWidget *Widget_Base() = 0;
};

// Dispatch on any window: the window's own override when it derives from tFormBase, the common
// steps otherwise.
void Aplicar_Opciones_Ventana(QWidget *ventana);
void Preparar_Componentes_Ventana(QWidget *ventana);
// The common steps themselves.
void Aplicar_Opciones_Comunes(QWidget *ventana);
void Preparar_Componentes_Comunes(QWidget *ventana);
// Every live widget that has the base behaviour (for options and skin changes).
QList<QWidget *> Ventanas_Base();

// The thin base class: tFormBase<QDialog>, tFormBase<QMainWindow>, tFormBase<QWidget>.
template <class Base>
class tFormBase : public Base, public tVentanaBase
{
public:
    explicit tFormBase(QWidget *propietario = nullptr, Qt::WindowFlags flags = {})
        : Base(propietario, flags)
    {
        m_comportamiento = tComportamientoBase::Dar(this);
    }

    tComportamientoBase *Comportamiento() const { return m_comportamiento; }

    // Keeps the window's texts out of translation (set before the window is shown).
    void Fijar_Ignorar_Idioma(bool ignorar) { this->setProperty(PROP_IGNORAR_IDIOMA, ignorar); }

protected:
    QWidget *Widget_Base() override { return this; }

private:
    tComportamientoBase *m_comportamiento;
};

// ---------------------------------------------------------------------------------------------
// The application object.

// Runs one delivery; an exception that escapes it is reported (and logged) and false returned.
template <class Entrega>
bool Entregar_Protegido(Entrega &&entrega)
{
    try {
        return entrega();
    } catch (...) {
        Informar_Error_Actual();
        return false;
    }
}

// Creating it installs the program's error reporter (logging on) and makes the window layer the
// receiver of the look values of the settings store.
class tAplicacion : public QApplication
{
    Q_OBJECT

public:
    tAplicacion(int &argc, char **argv);
    ~tAplicacion() override; // closes the language table
    bool notify(QObject *receptor, QEvent *evento) override;

    // The program's reporter; Instalar on it again to set a filter.
    tExcepcion &Excepciones() { return m_excepciones; }

private:
    tExcepcion m_excepciones;
};

} // namespace vandolin

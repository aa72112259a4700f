#pragma once
// Window-side helpers shared by every window: the busy-cursor stack, date / time / numeric
// handling of line edits, focus colouring, control looks and colours, gradients, window
// placement on monitors, and opening links and outside programs.

#include <QColor>
#include <QCursor>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class QLineEdit;
class QPainter;
class QScreen;
class QWidget;

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Busy-cursor stack (at most 20 saved cursors, kept on the application's override cursors)

constexpr int maximoCursoresApilados = 20;

// Saves the current cursor and shows another; a push beyond 20 is ignored.
void Apilar_Cursor(const QCursor &cursor);
void Apilar_Cursor_Espera();
// Shows the last saved cursor again, or the default cursor when nothing is saved.
void Desapilar_Cursor();
// Shows the default cursor and forgets every saved one.
void Reiniciar_Pila_Cursores();
int Cursores_Apilados();
// Makes the stack the busy-cursor handler of core code (Empujar_Cursor_Espera, Sacar_Cursor,
// Procesar_Mensajes_Pendientes letting only paint and timer work through).
void Instalar_Pila_Cursores();

// ---------------------------------------------------------------------------------------------
// The shared handler object: the event filter that carries the date, time and numeric handling
// and the focus colouring of controls, and the flag telling whether the last validation of a
// typed value succeeded.

class tClaseAux : public QObject
{
    Q_OBJECT
public:
    static tClaseAux &Instancia();

    bool Validacion_Correcta() const { return m_validacionCorrecta; }
    void Rearmar_Validacion() { m_validacionCorrecta = true; }
    void Marcar_Validacion_Fallida() { m_validacionCorrecta = false; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    tClaseAux() = default;
    bool m_validacionCorrecta = true;
};

// Shorthands for the flag of the shared handler object.
bool Ultima_Validacion_Correcta();
void Rearmar_Validacion();

// ---------------------------------------------------------------------------------------------
// Date, time and numeric handling of line edits

// Date mask "00/00/0000" (blank "_"); on leaving the edit the text is checked: a bad date shows
// "\"%s\" is not a valid date", an empty required date "The date field cannot be empty".
// A good date is rewritten in the locale's short date format.
void Asignar_Control_Fecha(QLineEdit *edicion, bool opcional = false);
// Time mask ("00:00", plus the designator in the twelve-hour locale) sized to its text, the
// check on leaving, Up/Down on hours or minutes and the designator keys.  An edit that
// already has a mask keeps it.
void Asignar_Control_Hora(QLineEdit *edicion);
// The numeric key filter and the integer or floating-point check on leaving.  An edit that
// already has a key filter of this program keeps it (and the programming error is reported).
void Asignar_Control_Numerico(QLineEdit *edicion, bool decimales, bool signo);
// The value of a checked edit: the last good QDate, QTime, int or double; null when empty.
QVariant Valor_Control(const QLineEdit *edicion);

// ---------------------------------------------------------------------------------------------
// Colours and looks

// The program's colours are written as 0xBBGGRR numbers.
QColor Color_BGR(quint32 bgr);
// Each channel times (100 - p) / 100, rounded; p is the percent (0 means 20) clamped to 1..99.
QColor Oscurecer_Color(const QColor &color, int porcentaje = 0);

enum class TipoAspecto { SoloLectura = 0, Editable = 1, Gris = 2 };
QColor Color_Aspecto(TipoAspecto tipo);

// Background of the control that has the focus (the setting of focused fields).
void Establecer_Color_Campos_Con_Foco(const QColor &color);
QColor Color_Campos_Con_Foco();
// Every line edit, text edit, combo box and list inside (recursively) that is not read-only
// takes the focused-field colour while it has the focus.  When the last validation failed, the
// focus goes back to the control that is being left (and the flag is re-armed).
void Asignar_Color_Foco(QWidget *contenedor);

// Edits and combo boxes become read-only (kinds 0 and 2) or editable (1), take the kind's
// colour and lose or gain the tab stop; flat also drops or restores the frame; combo boxes
// are disabled or enabled too.
void Aspecto_Control(QWidget *control, TipoAspecto tipo, bool plano = false);
void Aspecto_Contenedor(QWidget *contenedor, TipoAspecto tipo, bool plano = false);
// Only the colour, for every edit, combo box, grid and list inside (recursively).
void Pintar_Contenedor(QWidget *contenedor, TipoAspecto tipo);
// Enables or disables every control inside except labels, edits, text edits, grids and panels.
void Habilitar_Contenedor(QWidget *contenedor, bool activo);
// Shows and enables, or hides and disables.
void Mostrar_Elemento(QAction *accion, bool visible);
void Mostrar_Elemento(QWidget *control, bool visible);
// Style 0: background 0xFFE3FF, navy text; style 1: white background, text 0x000080; bold.
void Panel_Titulo(QWidget *panel, int estilo);
// Keeps the gap between the two buttons and centres the pair in the panel.
void Centrar_Botones(QWidget *panel, QWidget *boton1, QWidget *boton2);
// Fills the rectangle with bands (at least 1) whose colour runs from the first colour to the
// second, per channel; horizontal bands run from left to right.
void Degradado(QPainter &lienzo, const QColor &desde, const QColor &hasta, bool horizontal,
               const QRect &rectangulo, int pasos);

// ---------------------------------------------------------------------------------------------
// Window placement on monitors (rectangles are outer window frames)

// 100 or more: the monitor's area; 1..99: that percent of it, centred; 0: centred, shrunk to
// the monitor when larger.
QRect Calcular_Colocacion(const QRect &ventana, const QRect &monitor, int porcentaje);
bool Totalmente_Visible(const QRect &ventana, const QRect &monitor);
bool Mayormente_Visible(const QRect &ventana, const QRect &monitor);
// Moved inside the monitor when it fits (top and left first, then bottom and right), placed
// with percent 0 otherwise.
QRect Calcular_Recuperacion(const QRect &ventana, const QRect &monitor);

// The window is made normal and placed on its monitor's available area.
void Colocar_Ventana(QWidget *ventana, int porcentaje);
bool Ventana_Totalmente_Visible(const QWidget *ventana);
bool Ventana_Mayormente_Visible(const QWidget *ventana);
// A visible normal window that is not fully visible is brought back onto its monitor.
void Recuperar_Ventana(QWidget *ventana);
// The primary monitor, else the first; null without monitors.
QScreen *Monitor_Principal();

// ---------------------------------------------------------------------------------------------
// Links and outside programs

// Opens a document, folder or address with the desktop's associated program (a bare e-mail
// address as a mail link).  Errors are swallowed; false when nothing was opened.
bool Abrir_Vinculo(const QString &destino);
// Starts a program file with the parameters as separate arguments (no shell) in the folder;
// a target that is not an executable file is opened as a link.
bool Ejecutar_Programa_Unico(const QString &destino, const QStringList &parametros = {},
                             const QString &carpeta = QString());
// Asks the first top-level window of this program whose class name or object name is clase
// and / or whose title is titulo to close.  False when none matches.
bool Cerrar_Ventana_Programa(const QString &clase, const QString &titulo = QString());

} // namespace vandolin

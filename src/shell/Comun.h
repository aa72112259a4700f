#pragma once
// Common helpers used all over the program: Spanish-aware case rules, day and month names,
// the date, age and elapsed-time texts of the module lists, the process-wide regional values,
// the checks of typed dates, times and numbers (pure functions that return the value or the
// exact message), and the standard confirmations.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Text helpers

// Upper case: á é í ñ ó ú become Á É Í Ñ Ó Ú, every other character follows the ASCII rule.
QString Mayusculas(const QString &texto);
// Lower case: the reverse mapping for those six letters, the ASCII rule for the rest.
QString Minusculas(const QString &texto);
// First character through Mayusculas, the rest unchanged.
QString Capitalizar(const QString &texto);
// Splits at every separator; an empty text gives an empty list, empty pieces are kept.
QStringList Separar_Texto(const QString &texto, QChar separador = QLatin1Char(';'));
// The upper-cased character after the first "&"; a null QChar when there is none.
QChar Letra_Atajo(const QString &texto);
int Contar_Caracter(const QString &texto, QChar caracter);
// Replaces every occurrence of one character; a null replacement removes it.
QString Reemplazar_Caracter(const QString &texto, QChar caracter, QChar reemplazo = QChar());
QString Nombre_Ordenador();
QString Nombre_Usuario_Sistema();
// Size of the running program file in kilobytes (file size div 1024), read once.
qint64 Tamanio_Programa_KB();

// ---------------------------------------------------------------------------------------------
// Regional values, set once at start (and again when the program is activated).

struct ValoresLocale
{
    QLocale locale;                // the locale the values were taken from
    bool mesPrimero = false;       // the short date puts the month before the day
    bool doceHoras = false;        // the short time shows an AM/PM designator
    QString formatoFecha;          // "dd/mm/yyyy" or "mm/dd/yyyy", as shown to the user
    QString formatoFechaQt;        // the same for QDate::toString: "dd/MM/yyyy" or "MM/dd/yyyy"
    QString formatoHoraCorta;      // Qt time format with two hour digits and ":" separators
    QString formatoHoraLarga;      // Qt long time format without the time zone
    QString textoAM;               // designators of the twelve-hour clock
    QString textoPM;
    QString separadorDecimal;
    int primerDiaSemana = 0;       // 0 Sunday, 1 Monday ... 6 Saturday
};

// Takes the values from a locale (the system's by default); tests feed any locale.
void Normalizar_Locale(const QLocale &locale = QLocale::system());
// The current values (taken from the system locale on first use when never set).
const ValoresLocale &Valores_Locale();

// ---------------------------------------------------------------------------------------------
// Names and date texts (fixed English names)

// diaSemana: 0 Sunday ... 6 Saturday.  Out of range gives an empty text.
QString Nombre_Dia(int diaSemana, bool capitalizar = false);
// mes: 1 ... 12.  Out of range gives an empty text.
QString Nombre_Mes(int mes, bool capitalizar = false);
QString Nombre_Dia_Fecha(const QDateTime &fecha, bool capitalizar = false);
QString Nombre_Mes_Fecha(const QDateTime &fecha, bool capitalizar = false);

// Month-first: "March 3, 2017"; day-first: "3 March 2017"; with semana ", week 9" is added.
QString Fecha_Larga(const QDateTime &fecha, bool semana = false);
// "Friday, " + the long date.
QString Fecha_Larga_Con_Dia(const QDateTime &fecha, bool semana = false);
// The long date with day, then " at " and the time in the locale's long time format.
QString Fecha_Hora_Larga(const QDateTime &fecha);
// Month-first: "Mar-3-2017"; day-first: "3-Mar-2017".
QString Fecha_Corta(const QDateTime &fecha, bool semana = false);
QString Fecha_Corta_Con_Dia(const QDateTime &fecha, bool semana = false);

int Anio_Fecha(const QDateTime &fecha);
int Mes_Fecha(const QDateTime &fecha);
int Dia_Fecha(const QDateTime &fecha);
int Anio_Actual();
bool Es_Bisiesto(int anio);
int Dias_Del_Mes(int anio, int mes);  // 0 for a month out of range
QDateTime Ahora_Sin_Milisegundos();
// Whole days of a minus whole days of b; the time of day is ignored.
int Dias_Entre(const QDateTime &a, const QDateTime &b);
// (a - b) in minutes, rounded.
qint64 Minutos_Entre(const QDateTime &a, const QDateTime &b);

// ---------------------------------------------------------------------------------------------
// Age and elapsed texts

// "1 day" or "<n> days".
QString Texto_Dias(int dias);
// Years, months and days from inicio to fin ("2 years, 11 months, 20 days"); "0 days" for the
// same day; "- " and the reversed span when fin is before inicio; empty for an invalid date.
QString Texto_Edad(const QDate &inicio, const QDate &fin);
QString Texto_Edad(const QDateTime &inicio, const QDateTime &fin);
// "today", "<n days> to go" or "<n days> ago" for fecha against referencia (normally today).
QString Texto_Transcurrido(const QDate &fecha, const QDate &referencia, bool capitalizar = false);
QString Texto_Transcurrido(const QDateTime &fecha, const QDateTime &referencia,
                           bool capitalizar = false);
QString Texto_Transcurrido(const QDateTime &fecha, bool capitalizar = false); // against today

// ---------------------------------------------------------------------------------------------
// Checks of typed values

struct ResultadoValidacion
{
    bool valido = true;   // false: show titulo/mensaje and keep the typed text
    bool vacio = false;   // true: the value is to be cleared
    QVariant valor;       // QDate, QTime, int or double when valid and not empty
    QString texto;        // the text the control should show afterwards
    QString titulo;       // title of the message box
    QString mensaje;      // exact message when not valid
};

// True for an empty text, "  /  /    " or "__/__/____".
bool Mascara_Fecha_Vacia(const QString &texto);
// A typed date in the locale's short date format ("dd/mm/yyyy" or "mm/dd/yyyy").
ResultadoValidacion Validar_Fecha(const QString &texto, bool obligatoria);
// A typed time "hh:mm" (plus the designator in the twelve-hour locale).
ResultadoValidacion Validar_Hora(const QString &texto);
bool Es_Hora(const QString &texto);
ResultadoValidacion Validar_Entero(const QString &texto);
ResultadoValidacion Validar_Real(const QString &texto);

// Key filter of numeric edits: whether a typed character is taken and what is inserted.
struct DecisionTecla
{
    bool aceptada = false;
    QChar caracter;       // the character to insert (the locale's separator for ".")
};
DecisionTecla Filtrar_Tecla_Numerica(QChar tecla, const QString &texto, int posicion,
                                     bool decimales, bool signo);

// Up/Down arrows in a time edit: hours when the caret is at 0-1, minutes at 3-4; other
// positions leave the text unchanged.
QString Cambiar_Hora_Con_Flecha(const QString &texto, int posicion, bool subir);
// A typed key in a twelve-hour time edit: the first letter of a designator sets it, a blank
// toggles it.  Returns the new text, or a null QString when the key does not apply.
QString Cambiar_Designador_Hora(const QString &texto, QChar tecla);

// Shows "The database has not available records" and returns false when there are none.
bool Hay_Registros_Disponibles(qint64 numeroRegistros);

// ---------------------------------------------------------------------------------------------
// Standard confirmations (all default to No)

bool Confirmar_Cancelar_Modificaciones();
bool Confirmar_Borrar_Registro(const QString &descripcion = QString());
bool Confirmar_Imprimir(const QString &nombre = QString());
bool Confirmar_Sobrescribir_Fichero(const QString &fichero);

// ---------------------------------------------------------------------------------------------
// Links

// The address handed to the system: a bare e-mail address becomes a "mailto:" link.
QString Destino_Vinculo(const QString &destino);

} // namespace vandolin

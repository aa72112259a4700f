/*
 * Text, date and input helpers for the shell: case mapping for ASCII and six Spanish accented
 * letters, English day and month names, long and short date texts, age and elapsed-day texts,
 * checking of typed dates, times, integers and reals, key handling for numeric and time edits, and
 * confirmation prompts. Regional values (date order, twelve-hour clock, AM/PM texts, decimal
 * separator, first weekday) are computed from a QLocale into one process-wide ValoresLocale. That
 * happens on the first Valores_Locale call, or each time Normalizar_Locale is called. Parsing and
 * formatting read those values on every call, so a later Normalizar_Locale changes how later texts
 * are read and written.
 */
#include "shell/Comun.h"

#include "shell/ComunFicheros.h"
#include "shell/Interaccion.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>

namespace vandolin {

namespace {

// The six Spanish letters that the case helpers map besides the ASCII ones:
// á é í ñ ó ú and Á É Í Ñ Ó Ú.
constexpr char16_t minusculasEspeciales[] = {u'\u00E1', u'\u00E9', u'\u00ED', u'\u00F1', u'\u00F3', u'\u00FA'};
// Parallel to minusculasEspeciales: index i of one array is the other case of index i of the
// other.
constexpr char16_t mayusculasEspeciales[] = {u'\u00C1', u'\u00C9', u'\u00CD', u'\u00D1', u'\u00D3', u'\u00DA'};

QChar mayuscula(QChar c)
{
    const char16_t u = c.unicode();
    // ASCII letters differ from their capitals by 32; any other character not in the special table
    // comes back unchanged, e.g. 'ü'.
    if (u >= u'a' && u <= u'z')
        return QChar(char16_t(u - 32));
    for (int i = 0; i < 6; ++i)
        if (u == minusculasEspeciales[i])
            return QChar(mayusculasEspeciales[i]);
    return c;
}

QChar minuscula(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return QChar(char16_t(u + 32));
    for (int i = 0; i < 6; ++i)
        if (u == mayusculasEspeciales[i])
            return QChar(minusculasEspeciales[i]);
    return c;
}

const char *const nombresDias[] = {"sunday", "monday", "tuesday", "wednesday",
                                   "thursday", "friday", "saturday"};
const char *const nombresMeses[] = {"january", "february", "march", "april", "may", "june",
                                    "july", "august", "september", "october", "november",
                                    "december"};
constexpr int diasMeses[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// ---- regional values ------------------------------------------------------------------------

// Qt format strings quote literal text with "'"; these helpers only touch the format letters.
template <typename Funcion>
QString transformarFueraDeComillas(const QString &formato, Funcion funcion)
{
    // Quote characters and quoted text are copied as they are; only unquoted characters go to
    // funcion, with their index.
    QString resultado;
    bool entreComillas = false;
    for (int i = 0; i < formato.size(); ++i) {
        const QChar c = formato.at(i);
        if (c == QLatin1Char('\'')) {
            entreComillas = !entreComillas;
            resultado += c;
        } else if (entreComillas) {
            resultado += c;
        } else {
            funcion(resultado, c, i);
        }
    }
    return resultado;
}

QString sinLiterales(const QString &formato)
{
    // Drops quoted literal text and the quote marks themselves, so letters inside literals cannot
    // be mistaken for format letters.
    QString resultado;
    bool entreComillas = false;
    for (const QChar c : formato) {
        if (c == QLatin1Char('\''))
            entreComillas = !entreComillas;
        else if (!entreComillas)
            resultado += c;
    }
    return resultado;
}

bool esMesPrimero(const QString &formatoFecha)
{
    // Upper-casing catches both "d" and "M" spellings. "M/d/yy" becomes "M/D/YY", with M at 0
    // before D at 2, so the month comes first. A format that lacks either letter counts as day
    // first.
    const QString f = sinLiterales(formatoFecha).toUpper();
    const int m = f.indexOf(QLatin1Char('M'));
    const int d = f.indexOf(QLatin1Char('D'));
    return m >= 0 && d >= 0 && m < d;
}

// Qt writes the AM/PM designator as "AP", "ap", "A" or "a"; other formats spell "AM"/"PM".
bool esDoceHoras(const QString &formatoHora)
{
    // Matches any remaining 'a' or 'A', whichever case the locale uses.
    return sinLiterales(formatoHora).toUpper().contains(QLatin1Char('A'));
}

// Separators between the time fields become ":".
QString forzarSeparadorHora(const QString &formato)
{
    return transformarFueraDeComillas(formato, [](QString &r, QChar c, int) {
        // Every character that is neither a letter nor a space becomes ':'; e.g. "H.mm" gives
        // "H:mm" and "h:mm AP" keeps its space.
        r += (c.isLetter() || c.isSpace()) ? c : QLatin1Char(':');
    });
}

// A format with fewer than two hour letters gets a second one next to the first.
QString conDosDigitosHora(const QString &formato)
{
    // Counts both 'h' and 'H' outside quotes. "h:mm" has one, so it becomes "hh:mm"; "HH:mm" is
    // returned unchanged.
    if (sinLiterales(formato).toLower().count(QLatin1Char('h')) >= 2)
        return formato;
    bool hecho = false;
    return transformarFueraDeComillas(formato, [&hecho](QString &r, QChar c, int) {
        r += c;
        if (!hecho && (c == QLatin1Char('h') || c == QLatin1Char('H'))) {
            r += c;
            hecho = true;
        }
    });
}

// The long time format without the time-zone letter (and brackets left empty by it).
QString sinZonaHoraria(const QString &formato)
{
    // Removes every unquoted 't'. "HH:mm:ss t" becomes "HH:mm:ss " and "(t)" becomes "()", which
    // the next line removes; simplified then trims the leftover spaces.
    QString f = transformarFueraDeComillas(formato, [](QString &r, QChar c, int) {
        if (c != QLatin1Char('t'))
            r += c;
    });
    f.replace(QLatin1String("()"), QString());
    return f.simplified();
}

ValoresLocale calcularValores(const QLocale &locale)
{
    ValoresLocale v;
    v.locale = locale;
    // Only the short date format decides the order; the texts this file builds use fixed
    // "dd/mm/yyyy" or "mm/dd/yyyy" patterns in that order.
    v.mesPrimero = esMesPrimero(locale.dateFormat(QLocale::ShortFormat));
    v.formatoFecha = v.mesPrimero ? QStringLiteral("mm/dd/yyyy") : QStringLiteral("dd/mm/yyyy");
    v.formatoFechaQt = v.mesPrimero ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
    const QString horaCorta = locale.timeFormat(QLocale::ShortFormat);
    v.doceHoras = esDoceHoras(horaCorta);
    v.formatoHoraCorta = conDosDigitosHora(forzarSeparadorHora(horaCorta));
    // The zone letter is removed before the separators are forced, so the brackets around it are
    // still "()" when sinZonaHoraria removes them.
    v.formatoHoraLarga = forzarSeparadorHora(sinZonaHoraria(locale.timeFormat(QLocale::LongFormat)));
    // Falling back to "AM", "PM" and "." guarantees that these texts are never empty, which
    // Cambiar_Designador_Hora and Filtrar_Tecla_Numerica rely on when they read the first
    // character.
    v.textoAM = locale.amText().isEmpty() ? QStringLiteral("AM") : locale.amText();
    v.textoPM = locale.pmText().isEmpty() ? QStringLiteral("PM") : locale.pmText();
    v.separadorDecimal = locale.decimalPoint().isEmpty() ? QStringLiteral(".") : locale.decimalPoint();
    // Qt numbers the days 1 Monday ... 7 Sunday; ours run 0 Sunday ... 6 Saturday.
    v.primerDiaSemana = static_cast<int>(locale.firstDayOfWeek()) % 7;
    return v;
}

struct EstadoLocale
{
    // False until the values are first computed; Valores_Locale uses it to compute them on the
    // first request.
    bool fijado = false;
    ValoresLocale valores;
};

EstadoLocale &estadoLocale()
{
    static EstadoLocale e;
    return e;
}

// ---- date texts -------------------------------------------------------------------------------

QString conSemana(const QString &texto, const QDate &fecha, bool semana)
{
    if (!semana)
        return texto;
    // The week number is Qt's ISO week number, e.g. "March 5, ..., week 10".
    return QStringLiteral("%1, week %2").arg(texto).arg(fecha.weekNumber());
}

// The first three letters of the capitalized English name, e.g. "Sep".
QString abreviaturaMes(int mes) { return Nombre_Mes(mes, true).left(3); }

// ---- age --------------------------------------------------------------------------------------

struct Lapso
{
    int anios = 0;
    int meses = 0;
    int dias = 0;
};

// Years, months and days from inicio to fin (fin not before inicio).
Lapso calcularLapso(const QDate &inicio, const QDate &fin)
{
    const int y1 = inicio.year(), m1 = inicio.month(), d1 = inicio.day();
    const int y2 = fin.year(), m2 = fin.month(), d2 = fin.day();
    Lapso l;
    if (y2 > y1)
        l.anios = y2 - y1 - ((m2 < m1 || (m2 == m1 && d2 < d1)) ? 1 : 0);
    // When the months are equal and the day has not been reached, the count is 12, which the day
    // step below then reduces to 11.
    if (m2 > m1)
        l.meses = m2 - m1;
    else if (m2 < m1)
        l.meses = m2 - m1 + 12;
    else
        l.meses = d2 < d1 ? 12 : 0;
    if (d2 >= d1) {
        l.dias = d2 - d1;
    } else {
        // Borrows a month. From the 15th of March one year to the 10th of March of the next: years
        // 0, months 12 then 11, and days 28 - 15 + 10 = 23 when that February has 28 days, giving
        // "11 months, 23 days".
        if (l.meses > 0)
            --l.meses;
        // The month before the end date's month, in the end date's year (January: December).
        const int mesAnterior = m2 == 1 ? 12 : m2 - 1;
        l.dias = Dias_Del_Mes(y2, mesAnterior) - d1 + d2;
    }
    return l;
}

QString textoCantidad(int n, const char *singular, const char *plural)
{
    // The singular text already carries the number, e.g. "1 year"; other counts give "3 years".
    return n == 1 ? QString::fromLatin1(singular) : QString::number(n) + QLatin1Char(' ') + QLatin1String(plural);
}

QString textoLapso(const Lapso &l)
{
    QString texto;
    auto anadir = [&texto](int n, const char *singular, const char *plural) {
        // Zero parts are left out, so 1 year and 5 days gives "1 year, 5 days"; with all parts
        // zero the text is empty.
        if (n <= 0)
            return;
        if (!texto.isEmpty())
            texto += QLatin1String(", ");
        texto += textoCantidad(n, singular, plural);
    };
    anadir(l.anios, "1 year", "years");
    anadir(l.meses, "1 month", "months");
    anadir(l.dias, "1 day", "days");
    return texto;
}

// ---- typed values -----------------------------------------------------------------------------

// A failed check: the message is shown and the typed text stays as it is.
ResultadoValidacion error(const QString &mensaje, const QString &texto)
{
    ResultadoValidacion r;
    r.valido = false;
    r.titulo = QStringLiteral("Error");
    r.mensaje = mensaje;
    r.texto = texto;
    return r;
}

ResultadoValidacion vacio()
{
    ResultadoValidacion r;
    r.vacio = true;
    return r;
}

ResultadoValidacion valor(const QVariant &v, const QString &texto)
{
    ResultadoValidacion r;
    r.valor = v;
    r.texto = texto;
    return r;
}

bool soloCaracteres(const QString &texto, const QString &permitidos)
{
    for (const QChar c : texto)
        if (!permitidos.contains(c))
            return false;
    return true;
}

bool soloDigitosAscii(const QString &texto)
{
    // An empty text fails, so a blank date part is rejected.
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A year typed with one or two digits falls within fifty years of the current year.
int anioCompleto(const QString &texto)
{
    const int anio = texto.toInt();
    // Three or four digits are taken as written.
    if (texto.size() > 2)
        return anio;
    const int actual = Anio_Actual();
    // With a current year of 1990, "50" gives 1950 and stays; "30" gives 1930, which is at or
    // below 1990 - 50, so it becomes 2030.
    int completo = actual / 100 * 100 + anio;
    if (completo > actual + 50)
        completo -= 100;
    else if (completo <= actual - 50)
        completo += 100;
    return completo;
}

QDate convertirFecha(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char('/'));
    // Exactly three parts separated by '/' are needed; anything else gives an invalid date.
    if (partes.size() != 3)
        return QDate();
    QStringList limpias;
    for (QString p : partes) {
        // Mask blanks inside a part are removed, so "_5/ 3/2021" reads as day 5 and month 3 in a
        // day-first locale.
        p.remove(QLatin1Char(' '));
        p.remove(QLatin1Char('_'));
        limpias << p;
    }
    const bool mesPrimero = Valores_Locale().mesPrimero;
    const QString &dia = limpias.at(mesPrimero ? 1 : 0);
    const QString &mes = limpias.at(mesPrimero ? 0 : 1);
    const QString &anio = limpias.at(2);
    if (!soloDigitosAscii(dia) || !soloDigitosAscii(mes) || !soloDigitosAscii(anio)
        || dia.size() > 2 || mes.size() > 2 || anio.size() > 4)
        return QDate();
    // QDate rejects impossible dates such as a 31st of February, and convertirFecha then returns
    // an invalid date.
    return QDate(anioCompleto(anio), mes.toInt(), dia.toInt());
}

struct HoraLeida
{
    bool valida = false;
    QTime hora;
};

// Which designator (if any) a text names: 1 AM, 2 PM, 0 none, -1 unknown text.
int designador(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    const ValoresLocale &v = Valores_Locale();
    // Both the locale's texts and the plain "AM"/"PM" are accepted, compared without regard to
    // case.
    if (t.compare(v.textoAM, Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0)
        return 1;
    if (t.compare(v.textoPM, Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0)
        return 2;
    return -1;
}

HoraLeida convertirHora(QString texto)
{
    // Mask blanks become spaces, which the pattern allows around the fields.
    texto.replace(QLatin1Char('_'), QLatin1Char(' '));
    static const QRegularExpression patron(
        QStringLiteral("^\\s*(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?(.*)$"));
    const QRegularExpressionMatch m = patron.match(texto);
    HoraLeida r;
    if (!m.hasMatch())
        return r;
    int horas = m.captured(1).toInt();
    const int minutos = m.captured(2).toInt();
    const int segundos = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const int d = designador(m.captured(4));
    // Unknown trailing text fails, and hours above 12 fail when AM or PM is given.
    if (d < 0 || (d > 0 && horas > 12))
        return r;
    // "12:30 AM" becomes 0:30 and "1:05 pm" becomes 13:05; 12 PM stays 12.
    if (d == 1 && horas == 12)
        horas = 0;
    else if (d == 2 && horas < 12)
        horas += 12;
    r.hora = QTime(horas, minutos, segundos);
    // Out-of-range fields such as "25:00" or "10:75" give an invalid QTime.
    r.valida = r.hora.isValid();
    return r;
}

// The text a time edit shows: "hh:mm", followed by the designator in the twelve-hour locale.
QString textoHoraEdicion(const QTime &hora)
{
    const ValoresLocale &v = Valores_Locale();
    if (!v.doceHoras)
        return QStringLiteral("%1:%2").arg(hora.hour(), 2, 10, QLatin1Char('0')).arg(hora.minute(), 2, 10, QLatin1Char('0'));
    // Hour 0 shows as 12 and 13 as 01, so midnight half past is "12:30 AM".
    int h = hora.hour() % 12;
    if (h == 0)
        h = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(hora.minute(), 2, 10, QLatin1Char('0'))
        .arg(hora.hour() < 12 ? v.textoAM : v.textoPM);
}

int leerNumero(const QString &texto)
{
    QString t = texto;
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Mask blanks count as spaces; a field that does not read as a number gives 0.
    return t.trimmed().toInt();
}

QString dosDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// ---- text helpers -----------------------------------------------------------------------------

QString Mayusculas(const QString &texto)
{
    QString r(texto);
    // Only ASCII and the six special letters change, so other accented letters keep their case.
    for (QChar &c : r)
        c = mayuscula(c);
    return r;
}

QString Minusculas(const QString &texto)
{
    QString r(texto);
    for (QChar &c : r)
        c = minuscula(c);
    return r;
}

QString Capitalizar(const QString &texto)
{
    if (texto.isEmpty())
        return texto;
    QString r(texto);
    // Only the first character changes; the rest is left as it is.
    r[0] = mayuscula(r.at(0));
    return r;
}

QStringList Separar_Texto(const QString &texto, QChar separador)
{
    if (texto.isEmpty())
        return {};
    // Without this check, splitting an empty text would give a list with one empty element instead
    // of an empty list.
    return texto.split(separador, Qt::KeepEmptyParts);
}

QChar Letra_Atajo(const QString &texto)
{
    // Only the first '&' counts; "&File" gives 'F', and a trailing '&' gives a null QChar.
    const int i = texto.indexOf(QLatin1Char('&'));
    if (i < 0 || i == texto.size() - 1)
        return QChar();
    return mayuscula(texto.at(i + 1));
}

int Contar_Caracter(const QString &texto, QChar caracter) { return int(texto.count(caracter)); }

QString Reemplazar_Caracter(const QString &texto, QChar caracter, QChar reemplazo)
{
    QString r(texto);
    // A null replacement removes every occurrence instead of replacing it.
    if (reemplazo.isNull())
        r.remove(caracter);
    else
        r.replace(caracter, reemplazo);
    return r;
}

QString Nombre_Ordenador() { return QSysInfo::machineHostName(); }

QString Nombre_Usuario_Sistema()
{
    // The first variable that is set and not empty wins.
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString nombre = qEnvironmentVariable(variable);
        if (!nombre.isEmpty())
            return nombre;
    }
    return QString();
}

qint64 Tamanio_Programa_KB()
{
    // Computed once. If no application object exists at the first call, the value stays 0 for the
    // rest of the run.
    static const qint64 kb = QCoreApplication::instance()
        ? Tamanio_Fichero(QCoreApplication::applicationFilePath()) / 1024
        : 0;
    return kb;
}

// ---- regional values ------------------------------------------------------------------------

void Normalizar_Locale(const QLocale &locale)
{
    EstadoLocale &e = estadoLocale();
    // Replaces every regional value at once; texts built or read afterwards use the new ones.
    e.valores = calcularValores(locale);
    e.fijado = true;
}

const ValoresLocale &Valores_Locale()
{
    EstadoLocale &e = estadoLocale();
    // The first request computes the values with Normalizar_Locale's default argument.
    if (!e.fijado)
        Normalizar_Locale();
    return e.valores;
}

// ---- names and date texts ---------------------------------------------------------------------

QString Nombre_Dia(int diaSemana, bool capitalizar)
{
    if (diaSemana < 0 || diaSemana > 6)
        return QString();
    const QString nombre = QString::fromLatin1(nombresDias[diaSemana]);
    return capitalizar ? Capitalizar(nombre) : nombre;
}

QString Nombre_Mes(int mes, bool capitalizar)
{
    if (mes < 1 || mes > 12)
        return QString();
    const QString nombre = QString::fromLatin1(nombresMeses[mes - 1]);
    return capitalizar ? Capitalizar(nombre) : nombre;
}

QString Nombre_Dia_Fecha(const QDateTime &fecha, bool capitalizar)
{
    // Qt numbers the days 1 Monday ... 7 Sunday.
    return fecha.isValid() ? Nombre_Dia(fecha.date().dayOfWeek() % 7, capitalizar) : QString();
}

QString Nombre_Mes_Fecha(const QDateTime &fecha, bool capitalizar)
{
    return fecha.isValid() ? Nombre_Mes(fecha.date().month(), capitalizar) : QString();
}

QString Fecha_Larga(const QDateTime &fecha, bool semana)
{
    if (!fecha.isValid())
        return QString();
    const QDate d = fecha.date();
    const QString mes = Nombre_Mes(d.month(), true);
    // Month-first locales give "March 5, <year>"; the others give "5 March <year>".
    const QString texto = Valores_Locale().mesPrimero
        ? QStringLiteral("%1 %2, %3").arg(mes).arg(d.day()).arg(d.year())
        : QStringLiteral("%1 %2 %3").arg(d.day()).arg(mes).arg(d.year());
    return conSemana(texto, d, semana);
}

QString Fecha_Larga_Con_Dia(const QDateTime &fecha, bool semana)
{
    if (!fecha.isValid())
        return QString();
    return Nombre_Dia_Fecha(fecha, true) + QLatin1String(", ") + Fecha_Larga(fecha, semana);
}

QString Fecha_Hora_Larga(const QDateTime &fecha)
{
    if (!fecha.isValid())
        return QString();
    const ValoresLocale &v = Valores_Locale();
    return Fecha_Larga_Con_Dia(fecha) + QLatin1Char(' ')
        + QStringLiteral("at %1").arg(v.locale.toString(fecha.time(), v.formatoHoraLarga));
}

QString Fecha_Corta(const QDateTime &fecha, bool semana)
{
    if (!fecha.isValid())
        return QString();
    const QDate d = fecha.date();
    const QString mes = abreviaturaMes(d.month());
    // Month-first gives "Mar-5-<year>", otherwise "5-Mar-<year>".
    const QString texto = Valores_Locale().mesPrimero
        ? QStringLiteral("%1-%2-%3").arg(mes).arg(d.day()).arg(d.year())
        : QStringLiteral("%1-%2-%3").arg(d.day()).arg(mes).arg(d.year());
    return conSemana(texto, d, semana);
}

QString Fecha_Corta_Con_Dia(const QDateTime &fecha, bool semana)
{
    if (!fecha.isValid())
        return QString();
    return Nombre_Dia_Fecha(fecha, true) + QLatin1String(", ") + Fecha_Corta(fecha, semana);
}

int Anio_Fecha(const QDateTime &fecha) { return fecha.date().year(); }
int Mes_Fecha(const QDateTime &fecha) { return fecha.date().month(); }
int Dia_Fecha(const QDateTime &fecha) { return fecha.date().day(); }
int Anio_Actual() { return QDate::currentDate().year(); }

bool Es_Bisiesto(int anio) { return QDate::isLeapYear(anio); }

int Dias_Del_Mes(int anio, int mes)
{
    if (mes < 1 || mes > 12)
        return 0;
    return (mes == 2 && Es_Bisiesto(anio)) ? 29 : diasMeses[mes - 1];
}

QDateTime Ahora_Sin_Milisegundos()
{
    QDateTime ahora = QDateTime::currentDateTime();
    const QTime t = ahora.time();
    // Drops the milliseconds so that saved and compared times are whole seconds.
    ahora.setTime(QTime(t.hour(), t.minute(), t.second()));
    return ahora;
}

int Dias_Entre(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    // Days from b to a: positive when a is later, counted by calendar dates so the times of day
    // are ignored.
    return int(b.date().daysTo(a.date()));
}

qint64 Minutos_Entre(const QDateTime &a, const QDateTime &b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    // The milliseconds from b to a are rounded to the nearest minute, so 90 seconds gives 2.
    return std::llround(double(b.msecsTo(a)) / 60000.0);
}

// ---- age and elapsed texts --------------------------------------------------------------------

QString Texto_Dias(int dias)
{
    return dias == 1 ? QStringLiteral("1 day") : QString::number(dias) + QLatin1String(" days");
}

QString Texto_Edad(const QDate &inicio, const QDate &fin)
{
    if (!inicio.isValid() || !fin.isValid())
        return QString();
    // A reversed range gives the forward text with a "- " prefix.
    if (fin < inicio)
        return QLatin1String("- ") + Texto_Edad(fin, inicio);
    // Equal dates would give an empty text from textoLapso, so they are named explicitly.
    if (fin == inicio)
        return QStringLiteral("0 days");
    return textoLapso(calcularLapso(inicio, fin));
}

QString Texto_Edad(const QDateTime &inicio, const QDateTime &fin)
{
    return Texto_Edad(inicio.date(), fin.date());
}

QString Texto_Transcurrido(const QDate &fecha, const QDate &referencia, bool capitalizar)
{
    if (!fecha.isValid() || !referencia.isValid())
        return QString();
    // Positive when fecha is after referencia: 3 gives "3 days to go", -1 gives "1 day ago".
    const qint64 n = referencia.daysTo(fecha);
    QString texto;
    if (n == 0)
        texto = QStringLiteral("today");
    else if (n > 0)
        texto = Texto_Dias(int(n)) + QLatin1String(" to go");
    else
        texto = Texto_Dias(int(-n)) + QLatin1String(" ago");
    return capitalizar ? Capitalizar(texto) : texto;
}

QString Texto_Transcurrido(const QDateTime &fecha, const QDateTime &referencia, bool capitalizar)
{
    return Texto_Transcurrido(fecha.date(), referencia.date(), capitalizar);
}

QString Texto_Transcurrido(const QDateTime &fecha, bool capitalizar)
{
    return Texto_Transcurrido(fecha.date(), QDate::currentDate(), capitalizar);
}

// ---- typed values -----------------------------------------------------------------------------

bool Mascara_Fecha_Vacia(const QString &texto)
{
    return texto.isEmpty() || texto == QLatin1String("  /  /    ")
        || texto == QLatin1String("__/__/____");
}

ResultadoValidacion Validar_Fecha(const QString &texto, bool obligatoria)
{
    // A mask left blank (whatever blank character the edit shows) counts as empty.
    if (Mascara_Fecha_Vacia(texto) || soloCaracteres(texto, QStringLiteral(" _/"))) {
        if (!obligatoria)
            return vacio();
        return error(QStringLiteral("The date field cannot be empty"), texto);
    }
    const QDate fecha = convertirFecha(texto);
    if (!fecha.isValid())
        return error(QStringLiteral("\"%1\" is not a valid date").arg(texto), texto);
    // The typed text is rewritten in the fixed two-digit pattern of the locale's order, e.g.
    // "5/3/21" becomes "05/03/2021" in a day-first locale with a current century of 2000.
    return valor(fecha, fecha.toString(Valores_Locale().formatoFechaQt));
}

ResultadoValidacion Validar_Hora(const QString &texto)
{
    QString sinBlancos = texto;
    sinBlancos.remove(QLatin1Char(' '));
    sinBlancos.remove(QLatin1Char('_'));
    // A mask with nothing typed, blanks around the colon, counts as empty instead of invalid.
    if (sinBlancos.isEmpty() || sinBlancos == QLatin1String(":"))
        return vacio();
    const QString cabeza = texto.left(5);
    const qsizetype guiones = cabeza.count(QLatin1Char('_'));
    // In the "hh:mm" head, one blank is allowed only as the first character, as in "_9:30";
    // "1_:30" or two blanks fail.
    if (guiones > 1 || (guiones == 1 && !cabeza.startsWith(QLatin1Char('_'))))
        return error(QStringLiteral("\"%1\" is not a valid time").arg(texto), texto);
    const HoraLeida h = convertirHora(texto);
    if (!h.valida)
        return error(QStringLiteral("\"%1\" is not a valid time").arg(texto), texto);
    // The text is normalized to the edit's form, e.g. "9:5" becomes "09:05".
    return valor(h.hora, textoHoraEdicion(h.hora));
}

bool Es_Hora(const QString &texto)
{
    const ResultadoValidacion r = Validar_Hora(texto);
    return r.valido && !r.vacio;
}

ResultadoValidacion Validar_Entero(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return vacio();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        return error(QStringLiteral("\"%1\" is not a valid integer value").arg(texto), texto);
    return valor(n, QString::number(n));
}

ResultadoValidacion Validar_Real(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return vacio();
    const QString separador = Valores_Locale().separadorDecimal;
    // When the separator is not '.', a typed '.' is rejected instead of being read as a decimal
    // point.
    bool ok = separador == QLatin1String(".") || !t.contains(QLatin1Char('.'));
    double n = 0;
    if (ok) {
        QString c = t;
        c.replace(separador, QLatin1String("."));
        n = c.toDouble(&ok);
        ok = ok && std::isfinite(n);
    }
    if (!ok)
        return error(QStringLiteral("\"%1\" is not a valid floating point value").arg(texto), texto);
    // The stored text is the trimmed input, not a reformatted number.
    return valor(n, t);
}

DecisionTecla Filtrar_Tecla_Numerica(QChar tecla, const QString &texto, int posicion,
                                     bool decimales, bool signo)
{
    DecisionTecla d;
    d.caracter = tecla;
    // Control keys such as backspace and delete always pass, so editing is never blocked.
    if (tecla.unicode() < 0x20 || tecla.unicode() == 0x7f) {
        d.aceptada = true;
        return d;
    }
    const QString separador = Valores_Locale().separadorDecimal;
    const bool tieneSigno = texto.contains(QLatin1Char('-')) || texto.contains(QLatin1Char('+'));
    const bool delanteDelSigno = posicion == 0
        && (texto.startsWith(QLatin1Char('-')) || texto.startsWith(QLatin1Char('+')));
    if (tecla == separador.at(0) || tecla == QLatin1Char('.')) {
        // Either '.' or the locale separator is accepted and typed as the separator, and only once
        // per text; e.g. with ',' as the separator, '.' on "3" types ','.
        d.aceptada = decimales && !texto.contains(separador) && !texto.contains(QLatin1Char('.'))
            && !delanteDelSigno;
        d.caracter = separador.at(0);
    } else if (tecla == QLatin1Char('+') || tecla == QLatin1Char('-')) {
        // A sign is allowed only at the start and only when the text has none yet.
        d.aceptada = signo && posicion == 0 && !tieneSigno;
    } else if (tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')) {
        // Digits may not go in front of an existing leading sign. Any other key keeps the decision
        // struct's default.
        d.aceptada = !delanteDelSigno;
    }
    return d;
}

QString Cambiar_Hora_Con_Flecha(const QString &texto, int posicion, bool subir)
{
    // The caret positions of the "hh:mm" head: 0 to 1 are the hours, 3 to 4 the minutes; the colon
    // at 2 and anything past 4 leave the text unchanged.
    const bool enHoras = posicion >= 0 && posicion <= 1;
    const bool enMinutos = posicion >= 3 && posicion <= 4;
    if (!enHoras && !enMinutos)
        return texto;
    QString t = texto;
    if (t.size() < 5)
        t = (t + QStringLiteral("  :  ")).left(5);
    const int paso = subir ? 1 : -1;
    if (enHoras) {
        const int maximo = Valores_Locale().doceHoras ? 12 : 23;
        // Clamped rather than wrapped: hours stay within 0 to 12 on a twelve-hour clock and 0 to
        // 23 otherwise, so "23" going up stays "23".
        t.replace(0, 2, dosDigitos(qBound(0, leerNumero(t.mid(0, 2)) + paso, maximo)));
    } else {
        // Minutes stop at 0 and 59; "09:59" going up stays "09:59".
        t.replace(3, 2, dosDigitos(qBound(0, leerNumero(t.mid(3, 2)) + paso, 59)));
    }
    t[2] = QLatin1Char(':');
    return t;
}

QString Cambiar_Designador_Hora(const QString &texto, QChar tecla)
{
    const ValoresLocale &v = Valores_Locale();
    // An empty result means nothing changes: a twenty-four-hour locale, or a text too short to
    // have a designator after "hh:mm ".
    if (!v.doceHoras || texto.size() < 6)
        return QString();
    const QChar letra = tecla.toUpper();
    QString nuevo;
    // The first letter of the AM or PM text picks that text; a space toggles it, with an
    // unreadable designator giving AM.
    if (letra == v.textoAM.at(0).toUpper())
        nuevo = v.textoAM;
    else if (letra == v.textoPM.at(0).toUpper())
        nuevo = v.textoPM;
    else if (tecla == QLatin1Char(' '))
        nuevo = designador(texto.mid(6)) == 1 ? v.textoPM : v.textoAM;
    else
        return QString();
    // The designator is always put at position 6, after "hh:mm" and one space.
    return texto.left(5) + QLatin1Char(' ') + nuevo;
}

bool Hay_Registros_Disponibles(qint64 numeroRegistros)
{
    if (numeroRegistros > 0)
        return true;
    Avisar(QString(), QStringLiteral("The database has not available records"), TipoAviso::Informacion);
    return false;
}

// ---- confirmations ----------------------------------------------------------------------------

bool Confirmar_Cancelar_Modificaciones()
{
    return Confirmar(QStringLiteral("Cancel modifications"),
                     QStringLiteral("Do you want to CANCEL the modifications made to this record?"));
}

bool Confirmar_Borrar_Registro(const QString &descripcion)
{
    QString texto = QStringLiteral("Do you want to DELETE this record?");
    // The description goes on its own line, in quotes, after a blank line.
    if (!descripcion.isEmpty())
        texto += QLatin1String("\r\r\"") + descripcion + QLatin1Char('"');
    return Confirmar(QStringLiteral("Delete record"), texto);
}

bool Confirmar_Imprimir(const QString &nombre)
{
    return Confirmar(QStringLiteral("Print"),
                     QStringLiteral("Do you want to print %1?")
                         .arg(nombre.isEmpty() ? QStringLiteral("the report") : nombre));
}

bool Confirmar_Sobrescribir_Fichero(const QString &fichero)
{
    return Confirmar(QString(),
                     QStringLiteral("The file already exists:\r%1\r\rDo you want to overwrite it?")
                         .arg(fichero));
}

// ---- links ------------------------------------------------------------------------------------

QString Destino_Vinculo(const QString &destino)
{
    // Only texts containing '@' can be treated as mail addresses; any other text is returned
    // unchanged.
    if (destino.isEmpty() || !destino.contains(QLatin1Char('@')))
        return destino;
    const QString t = Mayusculas(destino.trimmed());
    // A target that already has a scheme, whatever its case, is left as it is.
    for (const char *prefijo : {"HTTP://", "HTTPS://", "FTP://", "MAILTO:"})
        if (t.startsWith(QLatin1String(prefijo)))
            return destino;
    return QLatin1String("mailto:") + destino;
}

} // namespace vandolin

/*
 * Checks the shell's common helpers with GoogleTest: Spanish-aware text case and splitting, day
 * and month names and date texts, age and elapsed-day texts, values taken from the locale, checks
 * of typed dates, times and numbers, key and arrow handling in edit fields, standard
 * confirmations, and link destinations. Two scope guards in the anonymous namespace keep tests
 * apart. CapturaAvisos installs a message handler that records what would be shown and removes it
 * on destruction, so it must be alive before the call under test. LocaleFijado sets a locale and
 * resets it when the scope ends, which is why locale tests create one inside each loop iteration.
 */
#include "shell/Comun.h"
#include "shell/Interaccion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// Records every question and notice instead of showing them.
struct CapturaAvisos
{
    // One recorded confirmation; the TipoAviso argument the handler receives is not kept.
    struct Pregunta
    {
        QString titulo, texto;
        bool defectoNo;
        BotonesAviso botones;
    };
    // Confirmations in the order they were asked; tests expect exactly one per call.
    QList<Pregunta> preguntas;
    // Only the text of each notice is kept; title and type are dropped.
    QStringList avisos;
    // Answer every recorded confirmation returns. The lambda reads it at call time, so setting it
    // after construction still takes effect.
    bool respuesta = false;

    // The lambdas capture this, so the object must outlive any call that reaches the installed
    // handler.
    CapturaAvisos()
    {
        ManejadorAvisos m;
        m.confirmar = [this](const QString &t, const QString &x, bool d, BotonesAviso b, TipoAviso) {
            preguntas.append({t, x, d, b});
            return respuesta;
        };
        m.avisar = [this](const QString &, const QString &x, TipoAviso) { avisos << x; };
        Instalar_Manejador_Avisos(m);
    }
    // Installing a default-constructed handler drops the lambdas, so later tests never write into
    // a destroyed capture.
    ~CapturaAvisos() { Instalar_Manejador_Avisos(ManejadorAvisos()); }
};

// Sets a locale for one test and puts the system's back afterwards.
struct LocaleFijado
{
    // The name goes through Latin-1, so only plain locale names such as "en_GB" are expected; the
    // destructor's argument-free call is the reset.
    explicit LocaleFijado(const char *nombre) { Normalizar_Locale(QLocale(QString::fromLatin1(nombre))); }
    ~LocaleFijado() { Normalizar_Locale(); }
};

// Short form for building the many dates in the tables below.
QDate F(int a, int m, int d) { return QDate(a, m, d); }

} // namespace

// ---- text helpers -------------------------------------------------------------------------------

TEST(ComunTexto, MayusculasYMinusculasCubrenLasLetrasEspanolas)
{
    // Each case gives the input, its expected upper-case form and its expected lower-case form.
    struct Caso { QString texto, mayusculas, minusculas; };
    const Caso casos[] = {
        {"", "", ""},
        {QStringLiteral("mañana, ácido é í ó ú"), QStringLiteral("MAÑANA, ÁCIDO É Í Ó Ú"),
         QStringLiteral("mañana, ácido é í ó ú")},
        {QStringLiteral("ÑANDÚ Pérez 42"), QStringLiteral("ÑANDÚ PÉREZ 42"), QStringLiteral("ñandú pérez 42")},
        // Only the six Spanish letters are mapped besides ASCII.
        {QStringLiteral("über Ça"), QStringLiteral("üBER ÇA"), QStringLiteral("über Ça")},
    };
    // Both mappings are checked per case; the streamed input names the failing row.
    for (const Caso &c : casos) {
        EXPECT_EQ(Mayusculas(c.texto), c.mayusculas) << c.texto.toStdString();
        EXPECT_EQ(Minusculas(c.texto), c.minusculas) << c.texto.toStdString();
    }
}

TEST(ComunTexto, CapitalizarSoloTocaLaPrimeraLetra)
{
    EXPECT_EQ(Capitalizar(""), "");
    EXPECT_EQ(Capitalizar("a"), "A");
    EXPECT_EQ(Capitalizar(QStringLiteral("ñandú DOS")), QStringLiteral("Ñandú DOS"));
    EXPECT_EQ(Capitalizar(QStringLiteral("éxito")), QStringLiteral("Éxito"));
    // A leading digit has no upper case, so the text comes back unchanged rather than the first
    // letter after it being raised.
    EXPECT_EQ(Capitalizar("1abc"), "1abc");
}

TEST(ComunTexto, SepararConservaLasPiezasVacias)
{
    // Empty input yields an empty list, not one empty piece; otherwise the count is separators
    // plus one, e.g. "*.pak;Temp;" has two separators and gives three pieces, the last empty.
    EXPECT_TRUE(Separar_Texto("").isEmpty());
    EXPECT_EQ(Separar_Texto("a"), QStringList({"a"}));
    EXPECT_EQ(Separar_Texto("a;;b"), QStringList({"a", "", "b"}));
    EXPECT_EQ(Separar_Texto("*.pak;Temp;"), QStringList({"*.pak", "Temp", ""}));
    EXPECT_EQ(Separar_Texto(";"), QStringList({"", ""}));
}

TEST(ComunTexto, LetraAtajoContarYReemplazar)
{
    // The letter after "&" comes back in upper case, as "Ca&ncelar" giving 'N'; no "&", or "&" at
    // the end, gives a null character.
    EXPECT_EQ(Letra_Atajo("&Aceptar"), QChar('A'));
    EXPECT_EQ(Letra_Atajo("Ca&ncelar"), QChar('N'));
    EXPECT_EQ(Letra_Atajo(QStringLiteral("A&ño")), QChar(0xD1));
    EXPECT_TRUE(Letra_Atajo("Aceptar").isNull());
    EXPECT_TRUE(Letra_Atajo("Aceptar&").isNull());

    // Adjacent separators each count: "a;b;;c" has three.
    EXPECT_EQ(Contar_Caracter("a;b;;c", ';'), 3);
    EXPECT_EQ(Contar_Caracter("", ';'), 0);
    EXPECT_EQ(Reemplazar_Caracter("a;b;c", ';', ','), "a,b,c");
    // Without a replacement character the matches are removed instead of replaced.
    EXPECT_EQ(Reemplazar_Caracter("a;b;c", ';'), "abc");
}

TEST(ComunTexto, TamanioDelProgramaEnKilobytes)
{
    // The expectation is the running test binary's size in whole kilobytes, using integer
    // division; the assertion keeps a zero result from passing trivially.
    const qint64 bytes = QFileInfo(QCoreApplication::applicationFilePath()).size();
    ASSERT_GT(bytes, 1024);
    EXPECT_EQ(Tamanio_Programa_KB(), bytes / 1024);
}

TEST(ComunTexto, NombreDeUsuarioDelSistema)
{
    // The previous USER value is saved and written back so later tests see what they saw before.
    const QByteArray antes = qgetenv("USER");
    qputenv("USER", "veterinaria");
    EXPECT_EQ(Nombre_Usuario_Sistema(), "veterinaria");
    qputenv("USER", antes);
}

// ---- names and date texts -------------------------------------------------------------------------

TEST(ComunFechas, NombresDeDiasYMeses)
{
    // Days are indexed from 0 for Sunday to 6; indexes outside that give an empty text, and the
    // second argument capitalises.
    EXPECT_EQ(Nombre_Dia(0), "sunday");
    EXPECT_EQ(Nombre_Dia(6, true), "Saturday");
    EXPECT_TRUE(Nombre_Dia(7).isEmpty());
    EXPECT_TRUE(Nombre_Dia(-1).isEmpty());
    // Months run from 1 to 12; 0 and 13 give empty texts.
    EXPECT_EQ(Nombre_Mes(1), "january");
    EXPECT_EQ(Nombre_Mes(12, true), "December");
    EXPECT_TRUE(Nombre_Mes(0).isEmpty());
    EXPECT_TRUE(Nombre_Mes(13).isEmpty());
    // 3 March 2017 is a Friday; the date form lower-cases by default, as the Sunday case shows.
    EXPECT_EQ(Nombre_Dia_Fecha(QDateTime(F(2017, 3, 3), QTime(10, 0)), true), "Friday");
    EXPECT_EQ(Nombre_Dia_Fecha(QDateTime(F(2017, 3, 5), QTime(10, 0))), "sunday");
    EXPECT_EQ(Nombre_Mes_Fecha(QDateTime(F(2017, 3, 3), QTime())), "march");
}

TEST(ComunFechas, TextosDeFechaEnLosDosOrdenes)
{
    // Each row gives the four expected texts for one locale, date and week flag.
    struct Caso { const char *locale; QDate fecha; bool semana; const char *larga, *larga_dia, *corta, *corta_dia; };
    // Names stay English under de_DE; only the order of day, month and year follows the locale. In
    // en_GB, 1 January 2021 is in ISO week 53 of 2020, and in de_DE, 31 December 2024 is in week 1
    // of 2025.
    const Caso casos[] = {
        {"en_US", F(2017, 3, 3), false, "March 3, 2017", "Friday, March 3, 2017", "Mar-3-2017", "Friday, Mar-3-2017"},
        {"en_US", F(2017, 3, 3), true, "March 3, 2017, week 9", "Friday, March 3, 2017, week 9",
         "Mar-3-2017, week 9", "Friday, Mar-3-2017, week 9"},
        {"en_GB", F(2017, 3, 3), false, "3 March 2017", "Friday, 3 March 2017", "3-Mar-2017", "Friday, 3-Mar-2017"},
        // ISO weeks across the turn of the year.
        {"en_GB", F(2021, 1, 1), true, "1 January 2021, week 53", "Friday, 1 January 2021, week 53",
         "1-Jan-2021, week 53", "Friday, 1-Jan-2021, week 53"},
        {"de_DE", F(2024, 12, 31), true, "31 December 2024, week 1", "Tuesday, 31 December 2024, week 1",
         "31-Dec-2024, week 1", "Tuesday, 31-Dec-2024, week 1"},
    };
    // A fresh LocaleFijado per row resets the locale at the end of each iteration before the next
    // row sets its own.
    for (const Caso &c : casos) {
        LocaleFijado l(c.locale);
        // A time of day is given to show it never appears in these date texts.
        const QDateTime fh(c.fecha, QTime(10, 15, 30));
        // Failures are labelled with the row's expected long text.
        SCOPED_TRACE(c.larga);
        EXPECT_EQ(Fecha_Larga(fh, c.semana), c.larga);
        EXPECT_EQ(Fecha_Larga_Con_Dia(fh, c.semana), c.larga_dia);
        EXPECT_EQ(Fecha_Corta(fh, c.semana), c.corta);
        EXPECT_EQ(Fecha_Corta_Con_Dia(fh, c.semana), c.corta_dia);
    }
}

// The time part follows the locale's long time format: twelve-hour with AM/PM for en_US,
// twenty-four-hour for en_GB.
TEST(ComunFechas, FechaYHoraLargaUsaLaHoraLargaDelLocale)
{
    {
        LocaleFijado l("en_US");
        EXPECT_EQ(Fecha_Hora_Larga(QDateTime(F(2017, 3, 3), QTime(14, 5, 9))),
                  "Friday, March 3, 2017 at 2:05:09 PM");
    }
    {
        LocaleFijado l("en_GB");
        EXPECT_EQ(Fecha_Hora_Larga(QDateTime(F(2017, 3, 3), QTime(14, 5, 9))),
                  "Friday, 3 March 2017 at 14:05:09");
    }
    // An invalid date-time gives an empty text rather than a formatted placeholder.
    EXPECT_TRUE(Fecha_Hora_Larga(QDateTime()).isEmpty());
    EXPECT_TRUE(Fecha_Larga(QDateTime()).isEmpty());
}

TEST(ComunFechas, DiasDelMesYBisiestos)
{
    struct Caso { int anio, mes, dias; };
    // 1900 is not a leap year because of the century rule while 2000 is; months 0 and 13 give 0
    // days.
    const Caso casos[] = {{2023, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                          {2023, 4, 30}, {2023, 12, 31}, {2023, 0, 0}, {2023, 13, 0}};
    for (const Caso &c : casos)
        EXPECT_EQ(Dias_Del_Mes(c.anio, c.mes), c.dias) << c.anio << "-" << c.mes;
}

TEST(ComunFechas, DiasYMinutosEntreFechas)
{
    // Dias_Entre counts calendar days, first argument minus second: 23:59 to 00:01 the next day is
    // 1 although only two minutes pass.
    const QDateTime noche(F(2023, 3, 3), QTime(23, 59));
    const QDateTime madrugada(F(2023, 3, 4), QTime(0, 1));
    EXPECT_EQ(Dias_Entre(madrugada, noche), 1);
    EXPECT_EQ(Dias_Entre(noche, madrugada), -1);
    EXPECT_EQ(Dias_Entre(noche, QDateTime(F(2023, 3, 3), QTime(0, 0))), 0);
    // 1 February to 1 March 2024 spans the 29 days of a leap February.
    EXPECT_EQ(Dias_Entre(QDateTime(F(2024, 3, 1), QTime()), QDateTime(F(2024, 2, 1), QTime())), 29);

    const QDateTime base(F(2023, 3, 3), QTime(10, 0));
    // Minutos_Entre rounds seconds to the nearest minute with halves away from zero: 29 s gives 0,
    // 30 s gives 1, 90 s gives 2 and -90 s gives -2.
    struct Caso { int segundos; qint64 minutos; };
    const Caso casos[] = {{0, 0}, {29, 0}, {30, 1}, {90, 2}, {-90, -2}, {3600, 60}, {86400, 1440}};
    for (const Caso &c : casos)
        EXPECT_EQ(Minutos_Entre(base.addSecs(c.segundos), base), c.minutos) << c.segundos;
}

TEST(ComunFechas, AhoraSinMilisegundos)
{
    // The result has no milliseconds and is within one second of the clock, which covers a tick
    // between the two reads.
    const QDateTime ahora = Ahora_Sin_Milisegundos();
    EXPECT_EQ(ahora.time().msec(), 0);
    EXPECT_LE(qAbs(ahora.secsTo(QDateTime::currentDateTime())), 1);
}

// ---- age and elapsed texts --------------------------------------------------------------------

TEST(ComunEdad, TextoDeEdad)
{
    // Traced row: 20 May 2020 to 10 May 2023 is 2 whole years to 20 May 2022, then 11 months to 20
    // April 2023, then 10 days left in April plus 10 in May, 20 days. Zero units are left out,
    // singular forms are used for 1, equal dates give "0 days", and a reversed pair gets a "- "
    // prefix.
    struct Caso { QDate inicio, fin; const char *texto; };
    const Caso casos[] = {
        {F(2020, 5, 10), F(2020, 5, 10), "0 days"},
        {F(2020, 5, 20), F(2023, 5, 10), "2 years, 11 months, 20 days"},
        {F(2023, 5, 10), F(2020, 5, 20), "- 2 years, 11 months, 20 days"},
        {F(2023, 3, 1), F(2024, 3, 1), "1 year"},
        {F(2023, 1, 31), F(2023, 3, 1), "1 month"},
        {F(2023, 1, 28), F(2023, 3, 1), "1 month, 1 day"},
        {F(2023, 1, 31), F(2023, 2, 1), "1 day"},
        {F(2023, 1, 31), F(2023, 2, 28), "28 days"},
        {F(2020, 1, 1), F(2020, 1, 2), "1 day"},
        {F(2020, 1, 1), F(2020, 2, 1), "1 month"},
        {F(2020, 1, 1), F(2022, 1, 1), "2 years"},
        {F(2020, 1, 1), F(2021, 2, 2), "1 year, 1 month, 1 day"},
        {F(2020, 3, 15), F(2023, 7, 20), "3 years, 4 months, 5 days"},
        // January's previous month is December, of the end date's year.
        {F(2022, 12, 15), F(2023, 1, 10), "26 days"},
        {F(2022, 11, 30), F(2023, 1, 1), "1 month, 2 days"},
        // Month ends in a leap year: February of the end date's year has 29 days.
        {F(2024, 1, 31), F(2024, 3, 1), "1 month"},
        {F(2024, 1, 30), F(2024, 3, 1), "1 month"},
        {F(2024, 1, 29), F(2024, 3, 1), "1 month, 1 day"},
        {F(2024, 2, 1), F(2024, 3, 1), "1 month"},
        // Birthdays on 29 February.
        {F(2020, 2, 29), F(2021, 2, 28), "11 months, 30 days"},
        {F(2020, 2, 29), F(2021, 3, 1), "1 year"},
        {F(2020, 2, 29), F(2024, 2, 28), "3 years, 11 months, 30 days"},
        {F(2020, 2, 29), F(2024, 2, 29), "4 years"},
        {F(2020, 2, 29), F(2023, 3, 1), "3 years"},
        {F(2021, 3, 1), F(2020, 2, 29), "- 1 year"},
        // Spans that cross a year without a whole year.
        {F(2020, 5, 20), F(2021, 5, 10), "11 months, 20 days"},
        {F(2020, 12, 31), F(2021, 1, 1), "1 day"},
    };
    // Failures print both dates in ISO form.
    for (const Caso &c : casos)
        EXPECT_EQ(Texto_Edad(c.inicio, c.fin), c.texto)
            << c.inicio.toString(Qt::ISODate).toStdString() << " -> " << c.fin.toString(Qt::ISODate).toStdString();
}

TEST(ComunEdad, LaHoraDelDiaNoCuentaYLaFechaVaciaDaTextoVacio)
{
    // Only the calendar dates count, so two minutes across midnight is "1 day" and fourteen hours
    // on one day is "0 days"; an invalid date on either side gives an empty text.
    EXPECT_EQ(Texto_Edad(QDateTime(F(2020, 5, 10), QTime(23, 59)), QDateTime(F(2020, 5, 11), QTime(0, 1))), "1 day");
    EXPECT_EQ(Texto_Edad(QDateTime(F(2020, 5, 10), QTime(8, 0)), QDateTime(F(2020, 5, 10), QTime(22, 0))), "0 days");
    EXPECT_TRUE(Texto_Edad(QDate(), F(2020, 1, 1)).isEmpty());
    EXPECT_TRUE(Texto_Edad(F(2020, 1, 1), QDate()).isEmpty());
}

TEST(ComunEdad, TextoTranscurrido)
{
    // A fixed "today" keeps the expectations independent of when the test runs.
    const QDate hoy = F(2023, 6, 15);
    struct Caso { QDate fecha; bool capitalizar; const char *texto; };
    // Capitalising changes only "today"; past dates read "ago" and future ones "to go". Traced
    // row: 15 June 2023 to 29 February 2024 is 15 + 31 + 31 + 30 + 31 + 30 + 31 + 31 + 29 = 259
    // days.
    const Caso casos[] = {
        {hoy, false, "today"},
        {hoy, true, "Today"},
        {hoy.addDays(-1), false, "1 day ago"},
        {hoy.addDays(-1), true, "1 day ago"},
        {hoy.addDays(5), false, "5 days to go"},
        {hoy.addDays(1), false, "1 day to go"},
        {hoy.addDays(-400), false, "400 days ago"},
        {F(2024, 2, 29), false, "259 days to go"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Texto_Transcurrido(c.fecha, hoy, c.capitalizar), c.texto) << c.texto;
}

TEST(ComunEdad, TranscurridoIgnoraLaHoraYContraHoy)
{
    // As with ages, times of day are ignored: 23:59 to 00:01 the next day is one day ahead.
    EXPECT_EQ(Texto_Transcurrido(QDateTime(F(2023, 6, 16), QTime(0, 1)), QDateTime(F(2023, 6, 15), QTime(23, 59))),
              "1 day to go");
    EXPECT_EQ(Texto_Transcurrido(QDateTime(F(2023, 6, 15), QTime(0, 0)), QDateTime(F(2023, 6, 15), QTime(23, 59))),
              "today");
    // The forms without a reference date measure against the current date.
    EXPECT_EQ(Texto_Transcurrido(QDateTime::currentDateTime().addDays(-3)), "3 days ago");
    EXPECT_EQ(Texto_Transcurrido(QDateTime(QDate::currentDate(), QTime(0, 0)), true), "Today");
    EXPECT_TRUE(Texto_Transcurrido(QDateTime()).isEmpty());
    // Only 1 takes the singular; 0 is plural.
    EXPECT_EQ(Texto_Dias(0), "0 days");
    EXPECT_EQ(Texto_Dias(1), "1 day");
    EXPECT_EQ(Texto_Dias(2), "2 days");
}

// ---- regional values --------------------------------------------------------------------------

TEST(ComunLocale, ValoresTomadosDelLocale)
{
    // A null pointer in a row means that value is not checked for that locale.
    struct Caso { const char *locale; bool mesPrimero; const char *formatoFecha; bool doceHoras;
                  const char *horaCorta; const char *horaLarga; int primerDia; const char *decimal; };
    const Caso casos[] = {
        {"en_US", true, "mm/dd/yyyy", true, "hh:mm AP", "h:mm:ss AP", 0, "."},
        {"en_GB", false, "dd/mm/yyyy", false, "HH:mm", "HH:mm:ss", 1, "."},
        {"de_DE", false, "dd/mm/yyyy", false, "HH:mm", "HH:mm:ss", 1, ","},
        // A single hour letter gets a second one; the long format loses the time zone.
        {"es_ES", false, "dd/mm/yyyy", false, "HH:mm", "H:mm:ss", 1, ","},
        // Time separators are forced to ":".
        {"fi_FI", false, "dd/mm/yyyy", false, "HH:mm", "H:mm:ss", 1, ","},
        // The first "M" comes before the first "D".
        {"ja_JP", true, "mm/dd/yyyy", false, "HH:mm", nullptr, 0, "."},
        {"ko_KR", true, "mm/dd/yyyy", true, "AP hh:mm", nullptr, 0, "."},
        // Saturday as first day of the week.
        {"ar_EG", false, "dd/mm/yyyy", true, nullptr, nullptr, 6, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.locale);
        LocaleFijado l(c.locale);
        // The values are read after LocaleFijado runs, so they reflect the locale just set.
        const ValoresLocale &v = Valores_Locale();
        EXPECT_EQ(v.mesPrimero, c.mesPrimero);
        EXPECT_EQ(v.formatoFecha, c.formatoFecha);
        // The Qt pattern is one of only two, chosen by whether the month comes first.
        EXPECT_EQ(v.formatoFechaQt, c.mesPrimero ? "MM/dd/yyyy" : "dd/MM/yyyy");
        EXPECT_EQ(v.doceHoras, c.doceHoras);
        if (c.horaCorta) {
            EXPECT_EQ(v.formatoHoraCorta, c.horaCorta);
        }
        if (c.horaLarga) {
            EXPECT_EQ(v.formatoHoraLarga, c.horaLarga);
        }
        EXPECT_EQ(v.primerDiaSemana, c.primerDia);
        if (c.decimal) {
            EXPECT_EQ(v.separadorDecimal, c.decimal);
        }
    }
}

// ---- checks of typed values ---------------------------------------------------------------------

TEST(ComunValidacion, MascaraDeFechaVacia)
{
    // Blanks, underscores and slashes alone count as empty; any digit makes the mask non-empty.
    EXPECT_TRUE(Mascara_Fecha_Vacia(""));
    EXPECT_TRUE(Mascara_Fecha_Vacia("  /  /    "));
    EXPECT_TRUE(Mascara_Fecha_Vacia("__/__/____"));
    EXPECT_FALSE(Mascara_Fecha_Vacia("1_/__/____"));
    EXPECT_FALSE(Mascara_Fecha_Vacia("12/05/2020"));
}

TEST(ComunValidacion, FechasTecleadas)
{
    // vacio is true only for an empty entry that is not required; a required empty entry fails
    // with its own message instead of the quoted-text one.
    struct Caso { const char *locale; const char *texto; bool obligatoria; bool valido; bool vacio;
                  QDate fecha; const char *textoFinal; const char *mensaje; };
    // Missing leading zeros are added in the final text, "5/6/2020" becoming "05/06/2020"; a part
    // that is entirely blank, as in "12/__/2020", makes the date invalid even when not required.
    const Caso casos[] = {
        {"en_GB", "", false, true, true, QDate(), "", ""},
        {"en_GB", "__/__/____", false, true, true, QDate(), "", ""},
        {"en_GB", "  /  /    ", false, true, true, QDate(), "", ""},
        {"en_GB", "", true, false, false, QDate(), "", "The date field cannot be empty"},
        {"en_GB", "__/__/____", true, false, false, QDate(), "", "The date field cannot be empty"},
        {"en_GB", "12/05/2020", true, true, false, F(2020, 5, 12), "12/05/2020", ""},
        {"en_GB", "5/6/2020", true, true, false, F(2020, 6, 5), "05/06/2020", ""},
        {"en_GB", "29/02/2024", true, true, false, F(2024, 2, 29), "29/02/2024", ""},
        {"en_GB", "29/02/2023", true, false, false, QDate(), "", "\"29/02/2023\" is not a valid date"},
        {"en_GB", "31/04/2023", true, false, false, QDate(), "", "\"31/04/2023\" is not a valid date"},
        // A part with blanks keeps the digits that were typed.
        {"en_GB", "1_/05/2020", true, true, false, F(2020, 5, 1), "01/05/2020", ""},
        {"en_GB", "12/__/2020", false, false, false, QDate(), "", "\"12/__/2020\" is not a valid date"},
        {"en_GB", "ab/cd/efgh", true, false, false, QDate(), "", "\"ab/cd/efgh\" is not a valid date"},
        {"en_GB", "12/05", true, false, false, QDate(), "", "\"12/05\" is not a valid date"},
        {"en_US", "05/12/2020", true, true, false, F(2020, 5, 12), "05/12/2020", ""},
        {"en_US", "13/12/2020", true, false, false, QDate(), "", "\"13/12/2020\" is not a valid date"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.texto);
        LocaleFijado l(c.locale);
        const ResultadoValidacion r = Validar_Fecha(c.texto, c.obligatoria);
        EXPECT_EQ(r.valido, c.valido);
        EXPECT_EQ(r.vacio, c.vacio);
        EXPECT_EQ(r.mensaje, c.mensaje);
        // The value and final text are only checked for valid non-empty entries.
        if (c.valido && !c.vacio) {
            EXPECT_EQ(r.valor.toDate(), c.fecha);
            EXPECT_EQ(r.texto, c.textoFinal);
        }
        // Every failing entry carries the title "Error".
        if (!c.valido) {
            EXPECT_EQ(r.titulo, "Error");
        }
    }
}

TEST(ComunValidacion, AnioDeDosCifrasCaeCercaDelAnioActual)
{
    LocaleFijado l("en_GB");
    const int actual = QDate::currentDate().year();
    const int dosCifras = actual % 100;
    // Builds "01/01/" plus the current year's last two digits, zero-padded, followed by two
    // blanks; the year must resolve to the current one.
    const ResultadoValidacion r = Validar_Fecha(QStringLiteral("01/01/%1__").arg(dosCifras, 2, 10, QChar('0')), true);
    ASSERT_TRUE(r.valido);
    EXPECT_EQ(r.valor.toDate().year(), actual);
}

TEST(ComunValidacion, HorasTecleadas)
{
    // In en_GB a blank hour or minute part is invalid, while a single blank beside a digit, as in
    // "_9:30", is read as a one-digit number.
    struct Caso { const char *locale; const char *texto; bool valido; bool vacio; QTime hora; const char *textoFinal; };
    // In en_US a 24-hour entry such as "14:30" is accepted and shown as "02:30 PM", "12:00 AM" is
    // midnight, and "13:00 PM" is refused.
    const Caso casos[] = {
        {"en_GB", "__:__", true, true, QTime(), ""},
        {"en_GB", "  :  ", true, true, QTime(), ""},
        {"en_GB", ":", true, true, QTime(), ""},
        {"en_GB", "09:30", true, false, QTime(9, 30), "09:30"},
        {"en_GB", "9:5", true, false, QTime(9, 5), "09:05"},
        {"en_GB", "_9:30", true, false, QTime(9, 30), "09:30"},
        {"en_GB", "23:59", true, false, QTime(23, 59), "23:59"},
        {"en_GB", "1_:30", false, false, QTime(), ""},
        {"en_GB", "__:30", false, false, QTime(), ""},
        {"en_GB", "12:3_", false, false, QTime(), ""},
        {"en_GB", "24:00", false, false, QTime(), ""},
        {"en_GB", "23:60", false, false, QTime(), ""},
        {"en_GB", "ab:cd", false, false, QTime(), ""},
        // Twelve-hour locale: a missing designator is completed with AM.
        {"en_US", "09:30 __", true, false, QTime(9, 30), "09:30 AM"},
        {"en_US", "09:30", true, false, QTime(9, 30), "09:30 AM"},
        {"en_US", "09:30 PM", true, false, QTime(21, 30), "09:30 PM"},
        {"en_US", "12:00 AM", true, false, QTime(0, 0), "12:00 AM"},
        {"en_US", "12:15 pm", true, false, QTime(12, 15), "12:15 PM"},
        {"en_US", "14:30", true, false, QTime(14, 30), "02:30 PM"},
        {"en_US", "13:00 PM", false, false, QTime(), ""},
        {"en_US", "09:30 XM", false, false, QTime(), ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.texto);
        LocaleFijado l(c.locale);
        const ResultadoValidacion r = Validar_Hora(c.texto);
        EXPECT_EQ(r.valido, c.valido);
        EXPECT_EQ(r.vacio, c.vacio);
        // Es_Hora is true exactly when the entry is valid and not empty.
        EXPECT_EQ(Es_Hora(c.texto), c.valido && !c.vacio);
        if (c.valido && !c.vacio) {
            EXPECT_EQ(r.valor.toTime(), c.hora);
            EXPECT_EQ(r.texto, c.textoFinal);
        }
        if (!c.valido) {
            // Every invalid time gets the same quoted-text message.
            EXPECT_EQ(r.mensaje, QStringLiteral("\"%1\" is not a valid time").arg(c.texto));
        }
    }
}

TEST(ComunValidacion, NumerosTecleados)
{
    // Surrounding spaces are trimmed and an explicit "+" is allowed. Only the locale's decimal
    // separator is accepted, so group separators, "1.234,5" in de_DE and "inf" are refused;
    // "99999999999" is beyond what Validar_Entero accepts.
    struct Caso { const char *locale; bool decimales; const char *texto; bool valido; bool vacio; double valor; };
    const Caso casos[] = {
        {"en_GB", false, "", true, true, 0},
        {"en_GB", false, "   ", true, true, 0},
        {"en_GB", false, " 42 ", true, false, 42},
        {"en_GB", false, "-7", true, false, -7},
        {"en_GB", false, "+7", true, false, 7},
        {"en_GB", false, "4.5", false, false, 0},
        {"en_GB", false, "abc", false, false, 0},
        {"en_GB", false, "-", false, false, 0},
        {"en_GB", false, "99999999999", false, false, 0},
        {"en_GB", true, "3.25", true, false, 3.25},
        {"en_GB", true, "-0.5", true, false, -0.5},
        {"en_GB", true, "12", true, false, 12},
        {"en_GB", true, "1,5", false, false, 0},
        {"en_GB", true, "inf", false, false, 0},
        {"en_GB", true, "", true, true, 0},
        {"de_DE", true, "3,25", true, false, 3.25},
        {"de_DE", true, "3.25", false, false, 0},
        {"de_DE", true, "1.234,5", false, false, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.locale) + " [" + c.texto + "]");
        LocaleFijado l(c.locale);
        const ResultadoValidacion r = c.decimales ? Validar_Real(c.texto) : Validar_Entero(c.texto);
        EXPECT_EQ(r.valido, c.valido);
        EXPECT_EQ(r.vacio, c.vacio);
        if (c.valido && !c.vacio) {
            EXPECT_DOUBLE_EQ(r.valor.toDouble(), c.valor);
        }
        if (!c.valido) {
            EXPECT_EQ(r.titulo, "Error");
            // The message wording depends only on which check ran, not on why the text failed.
            EXPECT_EQ(r.mensaje, QString::fromLatin1(c.decimales ? "\"%1\" is not a valid floating point value"
                                                                : "\"%1\" is not a valid integer value").arg(c.texto));
        }
    }
}

TEST(ComunValidacion, FiltroDeTeclasNumericas)
{
    // Each row gives the key, the text and caret position before it, whether decimals and a sign
    // are allowed, and the expected decision with the character to insert.
    struct Caso { const char *locale; QChar tecla; const char *texto; int posicion; bool decimales, signo;
                  bool aceptada; QChar caracter; };
    // A sign is accepted only at position 0 when allowed and no sign is there yet; a digit or
    // separator placed before an existing leading sign is refused; one decimal separator at most,
    // and only when decimals are allowed.
    const Caso casos[] = {
        {"en_GB", '5', "12", 2, false, false, true, '5'},
        {"en_GB", 'a', "", 0, true, true, false, 'a'},
        {"en_GB", ' ', "1", 1, true, true, false, ' '},
        {"en_GB", QChar(8), "12", 2, false, false, true, QChar(8)},
        {"en_GB", '-', "", 0, false, true, true, '-'},
        {"en_GB", '+', "12", 0, true, true, true, '+'},
        {"en_GB", '-', "12", 1, false, true, false, '-'},
        {"en_GB", '-', "12", 0, false, false, false, '-'},
        {"en_GB", '-', "-12", 0, false, true, false, '-'},
        {"en_GB", '.', "12", 2, true, false, true, '.'},
        {"en_GB", '.', "1.2", 3, true, false, false, '.'},
        {"en_GB", '.', "12", 2, false, false, false, '.'},
        {"en_GB", '.', "-12", 0, true, true, false, '.'},
        {"en_GB", '.', "-12", 1, true, true, true, '.'},
        {"en_GB", '5', "-12", 0, false, true, false, '5'},
        {"en_GB", '5', "-12", 1, false, true, true, '5'},
        // "." becomes the locale's separator; a second separator is refused.
        {"de_DE", '.', "12", 2, true, false, true, ','},
        {"de_DE", ',', "12", 2, true, false, true, ','},
        {"de_DE", '.', "1,2", 3, true, false, false, ','},
        {"de_DE", ',', "1,2", 3, true, false, false, ','},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.locale) + " '" + QString(c.tecla).toStdString() + "' in [" + c.texto + "]");
        LocaleFijado l(c.locale);
        const DecisionTecla d = Filtrar_Tecla_Numerica(c.tecla, c.texto, c.posicion, c.decimales, c.signo);
        EXPECT_EQ(d.aceptada, c.aceptada);
        // The inserted character is compared only when the key was accepted.
        if (d.aceptada) {
            EXPECT_EQ(d.caracter, c.caracter);
        }
    }
}

TEST(ComunValidacion, FlechasDeHora)
{
    // Positions 0 and 1 change the hour and 3 and 4 the minute; the colon at 2 and the end at 5
    // change nothing. Values stop at their limits rather than wrapping: 00 down and 23 up stay
    // put, as do 59 up and 00 down.
    struct Caso { const char *locale; const char *texto; int posicion; bool subir; const char *resultado; };
    // Blanks are read around the digits: "__" hour up becomes 01 with minutes left blank, and
    // minute "3_" up becomes 04. In twelve-hour form the hour tops out at 12 and the designator is
    // not changed.
    const Caso casos[] = {
        {"en_GB", "09:30", 0, true, "10:30"},
        {"en_GB", "09:30", 1, false, "08:30"},
        {"en_GB", "00:30", 0, false, "00:30"},
        {"en_GB", "23:30", 1, true, "23:30"},
        {"en_GB", "09:30", 3, true, "09:31"},
        {"en_GB", "09:59", 4, true, "09:59"},
        {"en_GB", "09:00", 3, false, "09:00"},
        {"en_GB", "09:30", 2, true, "09:30"},
        {"en_GB", "09:30", 5, true, "09:30"},
        {"en_GB", "__:__", 0, true, "01:__"},
        {"en_GB", "_9:3_", 3, true, "_9:04"},
        {"en_US", "11:30 AM", 0, true, "12:30 AM"},
        {"en_US", "12:30 PM", 0, true, "12:30 PM"},
        {"en_US", "12:30 PM", 4, false, "12:29 PM"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.texto + " @" + std::to_string(c.posicion));
        LocaleFijado l(c.locale);
        EXPECT_EQ(Cambiar_Hora_Con_Flecha(c.texto, c.posicion, c.subir), c.resultado);
    }
}

TEST(ComunValidacion, TeclasDelDesignador)
{
    LocaleFijado l("en_US");
    struct Caso { const char *texto; QChar tecla; const char *resultado; };
    // "a" and "p" set AM or PM in either case, a space toggles, and a space on a blank designator
    // gives AM.
    const Caso casos[] = {
        {"09:30 AM", 'p', "09:30 PM"},
        {"09:30 AM", 'P', "09:30 PM"},
        {"09:30 PM", 'a', "09:30 AM"},
        {"09:30 AM", ' ', "09:30 PM"},
        {"09:30 PM", ' ', "09:30 AM"},
        {"09:30 __", ' ', "09:30 AM"},
        {"09:30 __", 'p', "09:30 PM"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Cambiar_Designador_Hora(c.texto, c.tecla), c.resultado) << c.texto;
    // Other keys, text too short to hold a designator, or a twenty-four-hour locale give a null
    // string.
    EXPECT_TRUE(Cambiar_Designador_Hora("09:30 AM", 'x').isNull());
    EXPECT_TRUE(Cambiar_Designador_Hora("09:3", 'p').isNull());
    // Created while the en_US guard is alive; destructors run in reverse, and both end in the
    // argument-free reset.
    LocaleFijado veinticuatro("en_GB");
    EXPECT_TRUE(Cambiar_Designador_Hora("09:30 ", 'p').isNull());
}

// ---- messages and confirmations -----------------------------------------------------------------

TEST(ComunAvisos, SinRegistrosDisponibles)
{
    // The notice is posted only when there are no records; a positive count returns true without
    // any message.
    CapturaAvisos captura;
    EXPECT_TRUE(Hay_Registros_Disponibles(3));
    EXPECT_TRUE(captura.avisos.isEmpty());
    EXPECT_FALSE(Hay_Registros_Disponibles(0));
    EXPECT_EQ(captura.avisos, QStringList({"The database has not available records"}));
}

TEST(ComunAvisos, ConfirmacionesEstandar)
{
    // Each row wraps one confirmation helper with the title and text it must ask. Lines are
    // separated with "\r", a named record is quoted after an empty line, and the overwrite
    // question has an empty title.
    struct Caso { std::function<bool()> llamar; const char *titulo; const char *texto; };
    const Caso casos[] = {
        {[] { return Confirmar_Cancelar_Modificaciones(); }, "Cancel modifications",
         "Do you want to CANCEL the modifications made to this record?"},
        {[] { return Confirmar_Borrar_Registro(); }, "Delete record", "Do you want to DELETE this record?"},
        {[] { return Confirmar_Borrar_Registro("Rex"); }, "Delete record",
         "Do you want to DELETE this record?\r\r\"Rex\""},
        {[] { return Confirmar_Imprimir(); }, "Print", "Do you want to print the report?"},
        {[] { return Confirmar_Imprimir("the pets list"); }, "Print", "Do you want to print the pets list?"},
        {[] { return Confirmar_Sobrescribir_Fichero("/tmp/a.txt"); }, "",
         "The file already exists:\r/tmp/a.txt\r\rDo you want to overwrite it?"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        // Running each row with both answers shows the helper returns the handler's answer rather
        // than a fixed value.
        for (const bool respuesta : {false, true}) {
            // A fresh capture per answer keeps exactly one recorded question to check.
            CapturaAvisos captura;
            captura.respuesta = respuesta;
            EXPECT_EQ(c.llamar(), respuesta);
            ASSERT_EQ(captura.preguntas.size(), 1);
            EXPECT_EQ(captura.preguntas[0].titulo, c.titulo);
            EXPECT_EQ(captura.preguntas[0].texto, c.texto);
            // Every standard confirmation defaults to No and offers Yes and No buttons.
            EXPECT_TRUE(captura.preguntas[0].defectoNo);
            EXPECT_EQ(captura.preguntas[0].botones, BotonesAviso::SiNo);
        }
    }
}

// ---- links --------------------------------------------------------------------------------------

TEST(ComunVinculos, DireccionDeCorreoSeAbreComoMailto)
{
    struct Caso { const char *destino, *resultado; };
    // A bare address with "@" gains a "mailto:" prefix; texts with a scheme in any letter case,
    // text with a leading space, web names without "@", file paths and empty text come back
    // unchanged.
    const Caso casos[] = {
        {"", ""},
        {"someone@example.com", "mailto:someone@example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {" MAILTO:someone@example.com", " MAILTO:someone@example.com"},
        {"http://example.com/?u=a@b", "http://example.com/?u=a@b"},
        {"HTTPS://user@example.com", "HTTPS://user@example.com"},
        {"ftp://user@host/file", "ftp://user@host/file"},
        {"www.example.com", "www.example.com"},
        {"/home/ana/notes.txt", "/home/ana/notes.txt"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Destino_Vinculo(c.destino), c.resultado) << c.destino;
}

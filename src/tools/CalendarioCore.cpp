/*
 * Carries the rules of the calendar grid and date stepping. Stepping and jumping keep the day but
 * clamp it to the target month, and invalid dates pass through unchanged. The two cell functions
 * are inverses: day 1 sits in week row 0 under its weekday's column, and later days run left to
 * right, wrapping every seven. The opening date validates a date box's text and falls back to
 * today, with a warning, when the text is not a date between the accepted years.
 */
#include "tools/CalendarioCore.h"

#include "shell/Comun.h"

namespace vandolin {

QDate Sumar_Meses_Calendario(const QDate &fecha, int meses)
{
    // QDate keeps the day, or takes the new month's last day when the month is shorter.
    return fecha.isValid() ? fecha.addMonths(meses) : fecha;
}

QDate Sumar_Anios_Calendario(const QDate &fecha, int anios)
{
    return fecha.isValid() ? fecha.addYears(anios) : fecha;
}

namespace {

QDate fechaAjustada(int anio, int mes, int dia)
{
    // A zero day count turns into an invalid date rather than a QDate built from an unusable
    // month.
    const int dias = Dias_Del_Mes(anio, mes);
    if (dias == 0)
        return QDate();
    return QDate(anio, mes, qMin(dia, dias));
}

int diaSemana(const QDate &fecha)
{
    // Only Sunday changes: 7 % 7 becomes 0, so Monday to Saturday stay 1 to 6.
    return fecha.dayOfWeek() % 7; // Qt: 1 Monday ... 7 Sunday
}

} // namespace

QDate Fecha_En_Mes(const QDate &fecha, int mes)
{
    return fecha.isValid() ? fechaAjustada(fecha.year(), mes, fecha.day()) : fecha;
}

QDate Fecha_En_Anio(const QDate &fecha, int anio)
{
    return fecha.isValid() ? fechaAjustada(anio, fecha.month(), fecha.day()) : fecha;
}

int Columna_Domingo(int primerDia)
{
    // With Monday first (1), Sundays sit in column (7 - 1) % 7 = 6; with Sunday first (0), in
    // column 0.
    return (7 - primerDia) % 7;
}

int Columna_Dia_Semana(const QDate &fecha, int primerDia)
{
    // Adding 7 keeps the operand of % non-negative: a Sunday (0) with Monday first gives (0 - 1 +
    // 7) % 7 = 6.
    return (diaSemana(fecha) - primerDia + 7) % 7;
}

tCeldaCalendario Celda_Del_Dia(int anio, int mes, int dia, int primerDia)
{
    if (dia < 1 || dia > Dias_Del_Mes(anio, mes))
        return {};
    const int desfase = Columna_Dia_Semana(QDate(anio, mes, 1), primerDia);
    // Example: a month starting on Wednesday (3) with Monday first has offset 2, so day 10 is
    // position 11, which is row 1, column 4.
    const int posicion = desfase + dia - 1;
    return {posicion / 7, posicion % 7};
}

int Dia_De_Celda(int anio, int mes, const tCeldaCalendario &celda, int primerDia)
{
    if (!celda.valida() || celda.columna > 6 || celda.fila >= FilasSemanasCalendario)
        return 0;
    const int dias = Dias_Del_Mes(anio, mes);
    if (dias == 0)
        return 0;
    const int desfase = Columna_Dia_Semana(QDate(anio, mes, 1), primerDia);
    // The inverse of Celda_Del_Dia: row 1, column 4 with offset 2 gives 7 + 4 - 2 + 1 = 10.
    const int dia = celda.fila * 7 + celda.columna - desfase + 1;
    return (dia >= 1 && dia <= dias) ? dia : 0;
}

tFechaInicial Fecha_Inicial_Calendario(const QString &texto, const QDate &hoy)
{
    const ResultadoValidacion r = Validar_Fecha(texto, false);
    // A valid but empty text opens on today with no warning; an invalid text falls through to the
    // warning.
    if (r.valido && r.vacio)
        return {hoy, QString()};
    const QDate fecha = r.valido ? r.valor.toDate() : QDate();
    if (fecha.isValid() && fecha.year() >= AnioMinimoCalendario && fecha.year() <= AnioMaximoCalendario)
        return {fecha, QString()};
    return {hoy, QStringLiteral("\"%1\" is not a valid date").arg(texto)};
}

} // namespace vandolin

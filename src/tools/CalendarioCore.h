#pragma once
// The rules behind the calendar dialog and the date button, apart from any window: stepping a
// date by months and years with the day kept inside the new month, jumping to a month or a year,
// where each day of a month lies in the seven-column grid, and the date the calendar opens on
// for the text of a date box.

#include <QDate>
#include <QString>

namespace vandolin {

// The years the calendar offers (its year list) and accepts from a date box.
inline constexpr int AnioMinimoCalendario = 1900;
inline constexpr int AnioMaximoCalendario = 2099;
// Week rows of the grid (below its header row).
inline constexpr int FilasSemanasCalendario = 6;

// Moves a date by whole months or years; the day is kept, or becomes the last day of the new
// month when that month is shorter (31/01 + 1 month = 29/02 or 28/02; 29/02 + 1 year = 28/02).
QDate Sumar_Meses_Calendario(const QDate &fecha, int meses);
QDate Sumar_Anios_Calendario(const QDate &fecha, int anios);
// The same day (clamped the same way) in another month of the same year, or in another year.
// The day is taken from the date itself, so a jump never shortens it more than the target
// month requires.
QDate Fecha_En_Mes(const QDate &fecha, int mes);
QDate Fecha_En_Anio(const QDate &fecha, int anio);

// Days of the week numbered 0 Sunday ... 6 Saturday.  The column of the Sundays in a grid whose
// first column is primerDia.
int Columna_Domingo(int primerDia);
// The column of a date's weekday in such a grid.
int Columna_Dia_Semana(const QDate &fecha, int primerDia);

// A cell of the grid's week rows: fila 0 is the first week row (the header is not counted).
struct tCeldaCalendario
{
    int fila = -1;
    int columna = -1;
    bool valida() const { return fila >= 0 && columna >= 0; }
    bool operator==(const tCeldaCalendario &o) const { return fila == o.fila && columna == o.columna; }
};
// The cell of a day of the month; invalid for a day outside it.  The first day of the month
// lies in the first week row, under its weekday.
tCeldaCalendario Celda_Del_Dia(int anio, int mes, int dia, int primerDia);
// The day a cell holds, or 0 for a cell before the first or after the last day of the month
// (or outside the grid).
int Dia_De_Celda(int anio, int mes, const tCeldaCalendario &celda, int primerDia);

// The date the calendar opens on for the text of a date box, and the warning to show first.
struct tFechaInicial
{
    QDate fecha;
    QString aviso; // empty: nothing to say
};
// An empty box (blank, or a date mask left blank) opens on today without a word; a text that is
// not a date in the locale's short format, or a date out of 1900-2099, opens on today with
// "\"<text>\" is not a valid date"; any other date opens on itself.
tFechaInicial Fecha_Inicial_Calendario(const QString &texto, const QDate &hoy);

} // namespace vandolin

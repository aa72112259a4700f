#pragma once
// Export of a grid's records to a file: the grid hands a plain table (captions of its visible
// columns in their order, every record's typed values and shown texts and, for a grouped grid,
// the group rows and group footers among them) to one exporter per format behind one small
// interface.
//  - text: one line per row (the captions first), every value's shown text in double quotes
//    (a quote inside doubled), ";" between values; a group row is one value, its text;
//  - HTML: a table with the captions as header cells, every text escaped; a group row is one
//    bold cell across the table, a group footer an italic row;
//  - XML: a well-formed document with one element per record and one child per column; the
//    records of a group sit inside its "Grupo" element, with its footer as "PieGrupo";
//  - Excel: an .xlsx workbook with typed cells: numbers, money, dates and times as such; group
//    rows are bold rows across the sheet, and the rows under them form outline levels.
// The file is written beside its final name and put in place only when complete, so a failed
// export never spoils a file that was there.

#include "data/TiposBd.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace vandolin {

struct tColumnaExportar
{
    QString campo;     // field name
    QString titulo;    // caption
    tTipoCampo tipo = tTipoCampo::Texto;
};

// The rows of a grouped grid: a group row before the records (and subgroups) under it, and,
// when the grid shows group footers, a footer row after them.
enum class tTipoFilaExportar { Registro = 0, Grupo = 1, PieGrupo = 2 };

struct tFilaExportar
{
    QVector<QVariant> valores; // typed values (null for empty); a group row: the group's value
    QStringList textos;        // as the grid shows them; a group row: its value's text; a
                               // footer row: the group summaries under their columns
    tTipoFilaExportar tipo = tTipoFilaExportar::Registro;
    int nivel = 0;             // a group row and its footer: the grouping level (0 for the
                               // first grouped column); a record: the number of levels above it
    QString texto;             // a group row: its text ("Species: Dog (Count = 3)")
    QString campo;             // a group row: the grouped field
};

struct tTablaExportar
{
    QString titulo;
    QVector<tColumnaExportar> columnas;
    QVector<tFilaExportar> filas;
};

// The numbers are the menu items' Tags.
enum class tFormatoExportar { Texto = 0, Html = 1, Xml = 2, Excel = 3 };

class tExportador
{
public:
    virtual ~tExportador() = default;
    // Writes the table to an open, empty file; false with the reason when it cannot.
    virtual bool Escribir(const tTablaExportar &tabla, const QString &fichero, QString &error) const = 0;
};

std::unique_ptr<tExportador> Crear_Exportador(tFormatoExportar formato);
// The save dialog's filter and the default extension (with its dot) of a format.
QString Filtro_Exportar(tFormatoExportar formato);
QString Extension_Exportar(tFormatoExportar formato);

// Writes the table in the format to `fichero` (a file there is replaced only on success).
bool Exportar_Tabla(tFormatoExportar formato, const tTablaExportar &tabla, const QString &fichero,
                    QString &error);

// The text line of a record: "a";"b""c";"" (no line end).
QString Linea_Texto_Exportar(const QStringList &textos);

} // namespace vandolin

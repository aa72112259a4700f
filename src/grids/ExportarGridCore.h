#pragma once
// Export of a grid's records to a file: the grid hands a plain table (captions of its visible
// columns in their order, and every record's typed values and shown texts) to one exporter per
// format behind one small interface.
//  - text: one line per record (the captions first), every value's shown text in double quotes
//    (a quote inside doubled), ";" between values;
//  - HTML: a table with the captions as header cells, every text escaped;
//  - XML: a well-formed document with one element per record and one child per column;
//  - Excel: an .xlsx workbook with typed cells: numbers, money, dates and times as such.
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

struct tFilaExportar
{
    QVector<QVariant> valores; // typed values (null for empty)
    QStringList textos;        // as the grid shows them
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

#pragma once
// Workbook files: Excel .xlsx written and read (values, formulas with their results, shared
// strings, styles, merged cells, widths and heights, hidden and frozen rows and columns, print
// areas, several sheets) and the values of legacy Excel .xls files.  A file that cannot be read
// leaves an empty book and says why; nothing here ever shows a message.

#include "media/LibroCalculo.h"

#include <QByteArray>
#include <QString>

namespace vandolin {

// Writes the book as an .xlsx file; false (with the reason) when it could not.
bool Guardar_Xlsx(const tLibroCalculo &libro, const QString &fichero, QString *error = nullptr);
// The book as .xlsx bytes (for the record's attachment); empty on failure.
QByteArray Bytes_Xlsx(const tLibroCalculo &libro, QString *error = nullptr);

// Reads .xlsx bytes into the book.  On failure the book is emptied and false returned.
bool Leer_Xlsx(const QByteArray &bytes, tLibroCalculo &libro, QString *error = nullptr);
// Reads the values of an .xls file.  On failure the book is emptied and false returned.
bool Leer_Xls(const QString &fichero, tLibroCalculo &libro, QString *error = nullptr);
// Reads a workbook file of either kind, told apart by its content.
bool Cargar_Libro(const QString &fichero, tLibroCalculo &libro, QString *error = nullptr);

} // namespace vandolin

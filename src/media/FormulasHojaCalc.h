#pragma once
// Formulas of the workbook: the parser (references, ranges, sheet references, operators with
// the usual spreadsheet precedence, function calls), the evaluator with its functions and
// error values, and the rewriting of references when cells move.

#include "media/LibroCalculo.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vandolin {

// One reference of a formula as written: an optional sheet, a cell or a range, and which of
// its row and column parts are absolute ('$').
struct tRefFormula
{
    QString hoja;           // empty: the formula's own sheet
    tRango rango;
    bool esRango = false;   // written as "A1:B2" (even when both ends are one cell)
    bool filaAbs1 = false, columnaAbs1 = false, filaAbs2 = false, columnaAbs2 = false;
};

struct tNodoFormula;

// A parsed formula.  `error` is empty when the text is a valid formula.
class tFormulaCompilada
{
public:
    tFormulaCompilada();
    ~tFormulaCompilada();
    QString error;
    std::unique_ptr<tNodoFormula> raiz;
    QList<tRefFormula> referencias;
};

// Parses a formula (without the leading '=').
std::shared_ptr<const tFormulaCompilada> Compilar_Formula(const QString &formula);
// True when the text parses; otherwise `error` says what is wrong.
bool Validar_Formula(const QString &formula, QString *error = nullptr);

// Evaluates a formula as if it stood in a cell of the given sheet of the book.
tValor Evaluar_Formula(const tFormulaCompilada &formula, const tLibroCalculo &libro, int hoja);
tValor Evaluar_Formula(const QString &formula, const tLibroCalculo &libro, int hoja);

// Rewrites the references of a formula: `cambio` gives the new reference, or nullopt for one
// that no longer exists (written "#REF!").  Everything else in the text is kept as it was.
QString Reescribir_Referencias(const QString &formula,
                               const std::function<std::optional<tRefFormula>(const tRefFormula &)> &cambio);
// The formula copied `filas` rows down and `columnas` columns right: relative parts move,
// absolute ones stay; parts moved off the sheet become #REF!.
QString Desplazar_Formula(const QString &formula, int filas, int columnas);

// Date serial numbers as spreadsheets count them (day 1 = 1899-12-31, fractions are the time).
double Serie_De_Fecha(int anio, int mes, int dia);
QDateTime Fecha_De_Serie(double serie);

} // namespace vandolin

// The workbook and its formulas: results on a table of formulas (precedence, ranges, sheet
// references, functions, errors), recalculation order and circular references, moving cells
// with their references, sorting and number formats.

#include "media/FormulasHojaCalc.h"
#include "media/HojaCalcPrueba.h"
#include "media/LibroCalculo.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// How a test compares a value: numbers in a short general form, the rest as their text.
QString Mostrar(const tValor &v)
{
    // Numbers are printed with twelve significant digits, so binary noise such as 0.1+0.2 stored
    // as 0.30000000000000004 compares as 0.3.
    if (v.tipo == tValor::Tipo::Numero)
        return QString::number(v.numero, 'g', 12);
    // Text, logical, error and empty values compare as the text Texto_Valor gives them, so an
    // error compares as its code, for example #DIV/0!.
    return Texto_Valor(v);
}

// A small book that the formula table reads.
tLibroCalculo Libro_Ejemplo()
{
    tLibroCalculo l;
    // With automatic calculation off, each Entrar only stores its text and the single Recalcular
    // at the end computes every formula.
    l.calculoAutomatico = false;
    // A4 is text, A5 a logical, B1 a zero divisor, B2 keeps its inner and outer spaces (LEN gives
    // 16), and C2 holds a #DIV/0! error that the range and error cases reach.
    pruebas::Entrar_Celdas(l, 0, {{"A1", "10"}, {"A2", "20"}, {"A3", "30"}, {"A4", "abc"}, {"A5", "TRUE"},
                                  {"B1", "0"}, {"B2", "  hello   world "}, {"C1", "2.675"}, {"C2", "=1/0"}});
    // The name has a space, so formulas must quote it; its A1 holds 5.
    const int otra = l.Anadir_Hoja("Datos 2");
    l.Entrar(otra, 0, 0, "5");
    // With automatic calculation off, this call gives C2 its value before the book is handed to
    // the cases.
    l.Recalcular();
    return l;
}

// One parameter row: the formula text without a leading '=', and the text Mostrar must give for
// its result.
struct CasoFormula
{
    std::string formula;
    std::string esperado;
};

// A table of cases, one a line: the formula, " | ", the result it must give.
std::vector<CasoFormula> Casos(const char *tabla)
{
    std::vector<CasoFormula> casos;
    // SkipEmptyParts drops the blank pieces left by the raw strings, which begin and end with a
    // newline.
    for (const QString &linea : QString::fromUtf8(tabla).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The search is for " |" rather than " | " because a case expecting an empty result, such
        // as MID(A4,9,2), ends at the bar with nothing after it.
        const qsizetype barra = linea.lastIndexOf(QLatin1String(" |"));
        if (barra < 0) {
            // A malformed line fails the run but the remaining lines are still loaded.
            ADD_FAILURE() << "a case without \" | \": " << linea.toStdString();
            continue;
        }
        // Both sides are trimmed, so the spaces that align the table columns do not count; barra +
        // 2 skips the space and the bar.
        casos.push_back({linea.left(barra).trimmed().toStdString(), linea.mid(barra + 2).trimmed().toStdString()});
    }
    return casos;
}

class FormulaEvaluada : public ::testing::TestWithParam<CasoFormula>
{
};

TEST_P(FormulaEvaluada, DaElResultadoEsperado)
{
    // A fresh book for each case, so no case sees another's state.
    const tLibroCalculo libro = Libro_Ejemplo();
    const CasoFormula c = GetParam();
    auto compilada = Compilar_Formula(QString::fromUtf8(c.formula));
    // ASSERT stops before evaluation when compiling fails, and the message carries the compiler's
    // reason.
    ASSERT_TRUE(compilada->error.isEmpty()) << c.formula << ": " << compilada->error.toStdString();
    // Evaluated on sheet 0, so bare references such as A1 read the first sheet of the book.
    EXPECT_EQ(Mostrar(Evaluar_Formula(*compilada, libro, 0)).toStdString(), c.esperado) << c.formula;
}

// From these rows: ^ groups from the left, (2^3)^2 = 64; negation binds tighter than ^, so -2^2 is
// 4; % divides by 100; & ranks below +, so 1+2&"x" is 3x; text compares ignoring case and numbers
// sort below text; an empty cell like Z99 counts as 0.
INSTANTIATE_TEST_SUITE_P(Precedencia, FormulaEvaluada, ::testing::ValuesIn(Casos(R"(
1+2*3             | 7
(1+2)*3           | 9
10-2-3            | 5
2^3^2             | 64
-2^2              | 4
2*-3              | -6
2*50%             | 1
1+2&"x"           | 3x
1+1=2             | TRUE
"a"="A"           | TRUE
"b">"A"           | TRUE
2<>2              | FALSE
3>=3              | TRUE
1<"a"             | TRUE
A1+A2*2           | 50
$A$1+A$2          | 30
Z99+1             | 1
1 + 2 * ( 3 - 1 ) | 5
1.5e2/3           | 50
)")));

// A reversed range is read the same as its forward form. Text and logicals inside ranges are
// skipped by SUM, but a TRUE given directly counts as 1 (60+5+1 = 66). COUNT(A1:C5) finds A1..A3,
// B1 and C1; COUNTA finds nine non-empty cells. MAX over empty cells gives 0, the whole-sheet SUM
// reaches C2's error, and sheet names match ignoring case.
INSTANTIATE_TEST_SUITE_P(RangosYHojas, FormulaEvaluada, ::testing::ValuesIn(Casos(R"(
SUM(A1:A3)           | 60
SUM(A3:A1)           | 60
SUM(A1:A5)           | 60
SUM(A1:A3,5,TRUE)    | 66
AVERAGE(A1:A3)       | 20
COUNT(A1:A5)         | 3
COUNT(A1:C5)         | 5
COUNTA(A1:A5)        | 5
COUNTA(A1:C5)        | 9
MAX(A1:A3,100)       | 100
MIN(A1:A3)           | 10
MAX(D1:D9)           | 0
SUM(A1:XFD1048576)   | #DIV/0!
'Datos 2'!A1*2       | 10
SUM('Datos 2'!A1,A1) | 15
SUM('datos 2'!A1:B2) | 5
)")));

INSTANTIATE_TEST_SUITE_P(Funciones, FormulaEvaluada, ::testing::ValuesIn(Casos(R"(
ROUND(C1,2)                 | 2.68
ROUND(-2.5,0)               | -3
ROUND(1234.5,-2)            | 1200
ABS(-3)                     | 3
IF(A1>5,"big","small")      | big
IF(A1>50,1)                 | FALSE
IF(TRUE,1,1/0)              | 1
AND(A1>5,A2>5)              | TRUE
AND(A1:A5)                  | TRUE
OR(FALSE,A1<5)              | FALSE
NOT(A5)                     | FALSE
CONCATENATE(A4,"-",A1,TRUE) | abc-10TRUE
LEFT(A4,2)                  | ab
LEFT(A4,10)                 | abc
RIGHT(A4)                   | c
MID(A4,2,5)                 | bc
MID(A4,9,2)                 |
LEN(B2)                     | 16
UPPER(A4)                   | ABC
lower("AbC")                | abc
TRIM(B2)                    | hello world
DATE(2024,2,29)             | 45351
DATE(99,1,1)                | 36161
YEAR(DATE(2024,13,1))       | 2025
MONTH(DATE(2024,13,1))      | 1
DAY(DATE(2024,3,0))         | 29
1&0.1+0.2                   | 10.3
"x"&1/3                     | x0.333333333333333
)")));

// An error in any argument becomes the result, though COUNT(C1:C2) still counts C1 and gives 1.
// Unknown functions and bare names give #NAME?, text used as a number or a range used as one value
// gives #VALUE!, an unknown sheet gives #REF!, and 0^0 gives #NUM!.
INSTANTIATE_TEST_SUITE_P(Errores, FormulaEvaluada, ::testing::ValuesIn(Casos(R"(
1/0            | #DIV/0!
A1/B1          | #DIV/0!
SUM(A1,1/0)    | #DIV/0!
SUM(C1:C2)     | #DIV/0!
COUNT(C1:C2)   | 1
AVERAGE(D1:D3) | #DIV/0!
IF(1/0,1,2)    | #DIV/0!
FOO(1)         | #NAME?
nombre+1       | #NAME?
A4+1           | #VALUE!
SUM("x")       | #VALUE!
A1:A3+1        | #VALUE!
LEFT(A4,-1)    | #VALUE!
NoHay!A1       | #REF!
#REF!+1        | #REF!
C2&"x"         | #DIV/0!
AND(A4)        | #VALUE!
0^0            | #NUM!
)")));

TEST(Formulas, LasFechasDeHoySonLasDelReloj)
{
    tLibroCalculo libro;
    // Evaluar_Formula also takes text directly; an empty book is enough because neither function
    // reads a cell.
    const double hoy = Evaluar_Formula(QStringLiteral("TODAY()"), libro, 0).numero;
    const double ahora = Evaluar_Formula(QStringLiteral("NOW()"), libro, 0).numero;
    EXPECT_EQ(Fecha_De_Serie(hoy).date(), QDate::currentDate());
    // NOW lies within the day TODAY starts, so their difference is a fraction between 0 and 1.
    EXPECT_GE(ahora - hoy, 0.0);
    EXPECT_LT(ahora - hoy, 1.0);
}

TEST(Formulas, UnTextoMalFormadoSeRechazaConSuMotivo)
{
    // Trailing operator, unclosed bracket, unclosed string, two operands with nothing between, too
    // few arguments for IF and ROUND, a stray character, an unclosed sheet quote and a lone
    // closing bracket.
    for (const char *mala : {"1+", "SUM(1", "(1", "\"abc", "1 2", "IF(1)", "ROUND(1)", "A1 @", "'Hoja!A1", ")"}) {
        QString error;
        EXPECT_FALSE(Validar_Formula(QString::fromUtf8(mala), &error)) << mala;
        EXPECT_FALSE(error.isEmpty()) << mala;
    }
    // A semicolon is accepted as an argument separator, as a comma is.
    EXPECT_TRUE(Validar_Formula(QStringLiteral("SUM(A1:B2;3)")));
}

TEST(Formulas, CopiarUnaFormulaMueveSoloLasPartesRelativas)
{
    // A $ pins the column or row after it, so a shift of one row and one column moves only the
    // unpinned parts.
    EXPECT_EQ(Desplazar_Formula("A1+$B$2+B$3+$C4+SUM(A1:B2)", 1, 1), "B2+$B$2+C$3+$C5+SUM(B2:C3)");
    // Text inside quotes and the sheet name are kept; only the reference moves.
    EXPECT_EQ(Desplazar_Formula("'Mi hoja'!A2&\"A1\"", 1, 0), "'Mi hoja'!A3&\"A1\"");
    // A reference pushed above the first row becomes #REF!.
    EXPECT_EQ(Desplazar_Formula("A1*2", -1, 0), "#REF!*2");
}

// --- recalculation

TEST(Recalculo, SigueElOrdenDeLasDependenciasNoElDeEntrada)
{
    tLibroCalculo l;
    l.calculoAutomatico = false;
    // B1 reads A3, entered before it.
    pruebas::Entrar_Celdas(l, 0, {{"B1", "=A3*2"}, {"A3", "=A2+1"}, {"A2", "=A1+1"}, {"A1", "1"}});
    // Dependencies are computed first: A1=1, A2=2, A3=3, so B1 = 3*2 = 6.
    l.Recalcular();
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 1)), "6");
    l.calculoAutomatico = true;
    // With automatic calculation on, the new A1 runs down the chain: A3 becomes 12 and B1 24.
    l.Entrar(0, 0, 0, "10");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 1)), "24");
    EXPECT_TRUE(l.Celdas_Circulares().isEmpty());
}

TEST(Recalculo, UnaCadenaLargaNoAgotaLaPila)
{
    tLibroCalculo l;
    l.calculoAutomatico = false;
    const int n = 20000;
    // The chain is entered from the bottom up, each cell reading the one above, so its depth of
    // 20000 checks that evaluation does not run out of stack.
    for (int f = n - 1; f > 0; --f)
        l.Entrar(0, f, 0, QStringLiteral("=A%1+1").arg(f));
    l.Entrar(0, 0, 0, "1");
    l.Entrar(0, 0, 1, QStringLiteral("=SUM(A1:A%1)").arg(n));
    l.Recalcular();
    EXPECT_EQ(Mostrar(l.Valor(0, n - 1, 0)), QString::number(n));
    // The sum 1+2+…+20000 is n(n+1)/2 = 200010000, formatted the way Mostrar formats numbers.
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 1)), QString::number(double(n) * (n + 1) / 2, 'g', 12));
}

TEST(Recalculo, LasReferenciasCircularesSeMarcanYLoDemasSeCalcula)
{
    tLibroCalculo l;
    l.calculoAutomatico = false;
    // A1 <-> B1; C1 only reads the cycle; E1 reads itself; F1 has nothing to do with it.
    pruebas::Entrar_Celdas(l, 0, {{"A1", "=B1+1"}, {"B1", "=A1+1"}, {"C1", "=A1*2"}, {"D1", "5"}, {"E1", "=E1"}, {"F1", "=D1*2"}});
    l.Recalcular();
    QStringList circulares;
    for (const auto &c : l.Celdas_Circulares())
        circulares << Referencia_Celda(c.fila, c.columna);
    // Only cells on a cycle are listed; C1 just reads one and is left out, even though its value
    // becomes the circular error.
    EXPECT_EQ(circulares, QStringList({"A1", "B1", "E1"}));
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 0)), ErrorHoja::Circular);
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 2)), ErrorHoja::Circular);
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 5)), "10");

    l.calculoAutomatico = true;
    // With B1 a plain 3, A1 = 3+1 = 4 and C1 = 4*2 = 8; emptying E1 ends its self-reference.
    l.Entrar(0, 0, 1, "3");       // the cycle is broken
    l.Entrar(0, 0, 4, "");
    EXPECT_TRUE(l.Celdas_Circulares().isEmpty());
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 0)), "4");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 2)), "8");
}

TEST(Recalculo, UnCicloEntreHojasSeDetecta)
{
    tLibroCalculo l;
    l.Anadir_Hoja("Dos");
    l.Entrar(0, 0, 0, "=Dos!A1");
    l.Entrar(1, 0, 0, "=SUM(Sheet1!A1:A3)");
    // The default first sheet is named Sheet1; Sheet1!A1 reads Dos!A1, whose range contains
    // Sheet1!A1, so one cell on each sheet is marked.
    EXPECT_EQ(l.Celdas_Circulares().size(), 2);
}

// --- entering cells

TEST(Entrada, CadaEntradaTomaSuTipo)
{
    tLibroCalculo l;
    // A percent sign divides by 100, logicals are read ignoring case, a leading apostrophe keeps
    // digits as text, and a lone '=' stays text rather than a formula.
    struct { const char *texto; tValor::Tipo tipo; const char *valor; } casos[] = {
        {"12.5", tValor::Tipo::Numero, "12.5"}, {"-3", tValor::Tipo::Numero, "-3"},
        {"15%", tValor::Tipo::Numero, "0.15"},  {"true", tValor::Tipo::Logico, "TRUE"},
        {"'123", tValor::Tipo::Texto, "123"},   {"12 cats", tValor::Tipo::Texto, "12 cats"},
        {"=", tValor::Tipo::Texto, "="},        {"=2*3", tValor::Tipo::Numero, "6"},
    };
    for (const auto &c : casos) {
        l.Entrar(0, 0, 0, QString::fromUtf8(c.texto));
        EXPECT_EQ(l.Valor(0, 0, 0).tipo, c.tipo) << c.texto;
        EXPECT_EQ(Mostrar(l.Valor(0, 0, 0)), c.valor) << c.texto;
    }
    // The edit text keeps the formula while the value holds its result.
    EXPECT_EQ(l.Texto_Edicion(0, 0, 0), "=2*3");
    l.Entrar(0, 0, 0, "");
    // Emptying a cell with no style removes it from the sheet entirely.
    EXPECT_EQ(l.Hoja(0).Celda(0, 0), nullptr);
}

TEST(Entrada, VaciarUnaCeldaConEstiloConservaElEstilo)
{
    tLibroCalculo l;
    l.Entrar(0, 0, 0, "7");
    l.Hoja(0).Celda_Editable(0, 0).estilo.negrita = true;
    l.Entrar(0, 0, 0, "");
    // The style keeps the cell in the sheet even with no content.
    ASSERT_NE(l.Hoja(0).Celda(0, 0), nullptr);
    EXPECT_TRUE(l.Hoja(0).Celda(0, 0)->estilo.negrita);
    EXPECT_TRUE(l.Valor(0, 0, 0).esVacio());
}

// --- sheets

TEST(Hojas, RenombrarYBorrarHojasReescribeLasReferencias)
{
    tLibroCalculo l;
    const int datos = l.Anadir_Hoja("Datos 2");
    l.Entrar(datos, 0, 0, "4");
    l.Entrar(0, 0, 0, "='Datos 2'!A1*2");
    ASSERT_TRUE(l.Renombrar_Hoja(datos, "Otra"));
    // The new name has no space, so the rewritten reference drops its quotes.
    EXPECT_EQ(l.Texto_Edicion(0, 0, 0), "=Otra!A1*2");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 0)), "8");
    // Names are compared ignoring case, so sheet1 clashes with Sheet1.
    EXPECT_FALSE(l.Renombrar_Hoja(datos, "sheet1"));  // taken, letter case ignored
    EXPECT_FALSE(l.Renombrar_Hoja(datos, "a/b"));
    EXPECT_FALSE(l.Renombrar_Hoja(datos, ""));
    ASSERT_TRUE(l.Borrar_Hoja(datos));
    // Deleting the sheet leaves #REF! in place of the reference while the sheet name text stays in
    // the formula.
    EXPECT_EQ(l.Texto_Edicion(0, 0, 0), "=Otra!#REF!*2");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 0)), "#REF!");
    EXPECT_FALSE(l.Borrar_Hoja(0));                    // the last sheet stays
    EXPECT_EQ(l.Num_Hojas(), 1);
}

TEST(Hojas, UnNombreRepetidoOVacioRecibeOtro)
{
    tLibroCalculo l;
    // A taken or empty name is replaced with the next free SheetN name.
    EXPECT_EQ(l.Hoja(l.Anadir_Hoja("Sheet1")).nombre, "Sheet2");
    EXPECT_EQ(l.Hoja(l.Anadir_Hoja(QString())).nombre, "Sheet3");
    // The second argument is the position; inserting at 0 puts the sheet first and returns 0.
    EXPECT_EQ(l.Anadir_Hoja("Primera", 0), 0);
    EXPECT_EQ(l.Hoja(0).nombre, "Primera");
}

// --- moving cells

class MoverCeldas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pruebas::Entrar_Celdas(l, 0, {{"A1", "1"}, {"A2", "2"}, {"A3", "3"}, {"A4", "=SUM(A1:A3)"}, {"B1", "=A3*10"}});
        // Row index 2 (row 3) gets height 30.
        l.Hoja(0).altosFila.insert(2, 30);
        // Ranges read first row, first column, last row, last column, so this merge covers A5:B6.
        l.Hoja(0).combinadas.append({4, 0, 5, 1});
    }
    tLibroCalculo l;
};

TEST_F(MoverCeldas, InsertarFilasLlevaConsigoFormulasAltosYCombinadas)
{
    // One row inserted at row 2: the SUM moves to A5 and its range grows to A1:A4, B1 now reads
    // A4, and the height and merge shift down by one.
    l.Insertar_Celdas(0, {1, 0, 1, 0}, ModoDesplazamiento::Filas);
    EXPECT_EQ(l.Texto_Edicion(0, 4, 0), "=SUM(A1:A4)");
    EXPECT_EQ(l.Texto_Edicion(0, 0, 1), "=A4*10");
    EXPECT_EQ(Mostrar(l.Valor(0, 4, 0)), "6");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 1)), "30");
    EXPECT_EQ(l.Hoja(0).altosFila.value(3), 30);
    EXPECT_EQ(l.Hoja(0).combinadas.value(0), (tRango{5, 0, 6, 1}));
}

TEST_F(MoverCeldas, BorrarFilasDejaRefParaLoBorradoYEncogeLosRangos)
{
    // In row mode the columns of the given range are ignored and all of row 3 goes. B1 read the
    // deleted A3 and gets #REF!, and the SUM range shrinks to A1:A2, giving 1+2 = 3.
    l.Borrar_Celdas(0, {2, 5, 2, 5}, ModoDesplazamiento::Filas);   // row 3, whatever column
    EXPECT_EQ(l.Texto_Edicion(0, 2, 0), "=SUM(A1:A2)");
    EXPECT_EQ(Mostrar(l.Valor(0, 2, 0)), "3");
    EXPECT_EQ(l.Texto_Edicion(0, 0, 1), "=#REF!*10");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 1)), "#REF!");
    EXPECT_FALSE(l.Hoja(0).altosFila.contains(2));
}

TEST_F(MoverCeldas, DesplazarCeldasSoloMueveSuFranja)
{
    // Only row 1 shifts right, so the SUM range that crossed it widens to A1:B3: B1=1, A2=2, A3=3
    // gives 6.
    l.Insertar_Celdas(0, {0, 0, 0, 0}, ModoDesplazamiento::Horizontal);  // A1 moves right
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 1)), "1");
    EXPECT_EQ(l.Texto_Edicion(0, 0, 2), "=A3*10");
    EXPECT_EQ(l.Texto_Edicion(0, 3, 0), "=SUM(A1:B3)");
    EXPECT_EQ(Mostrar(l.Valor(0, 3, 0)), "6");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 2)), "30");

    // Only column A shifts up by two, so A3's 3 lands in A1 and C1 follows it as =A1*10.
    l.Borrar_Celdas(0, {0, 0, 1, 0}, ModoDesplazamiento::Vertical);      // A1:A2 deleted, column A moves up
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 0)), "3");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 1)), "1");
    EXPECT_EQ(l.Texto_Edicion(0, 0, 2), "=A1*10");
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 2)), "30");
}

TEST_F(MoverCeldas, InsertarColumnasMueveLasReferenciasDeOtrasHojas)
{
    const int otra = l.Anadir_Hoja("Otra");
    l.Entrar(otra, 0, 0, "=Sheet1!B1+Sheet1!A1");
    l.Insertar_Celdas(0, {0, 0, 0, 1}, ModoDesplazamiento::Columnas);  // two columns before A
    // References from another sheet move too: B1 to D1 and A1 to C1, giving 30 + 1 = 31.
    EXPECT_EQ(l.Texto_Edicion(otra, 0, 0), "=Sheet1!D1+Sheet1!C1");
    EXPECT_EQ(Mostrar(l.Valor(otra, 0, 0)), "31");
}

TEST(Ordenar, OrdenaFilasYSusFormulasLasSiguen)
{
    tLibroCalculo l;
    const char *valores[] = {"b", "3", "", "1", "a"};
    for (int f = 0; f < 5; ++f) {
        l.Entrar(0, f, 0, valores[f]);
        l.Entrar(0, f, 1, QStringLiteral("=A%1&\"!\"").arg(f + 1));
    }
    // Rows A1:B5 sort on their first column: numbers before text and empty cells last. Each B
    // formula moves with its row and still reads its own row.
    l.Ordenar(0, {0, 0, 4, 1}, true);
    QStringList columnaA, columnaB;
    for (int f = 0; f < 5; ++f) {
        columnaA << Mostrar(l.Valor(0, f, 0));
        columnaB << Mostrar(l.Valor(0, f, 1));
    }
    EXPECT_EQ(columnaA, QStringList({"1", "3", "a", "b", ""}));
    EXPECT_EQ(columnaB, QStringList({"1!", "3!", "a!", "b!", "!"}));
    // Descending puts text before numbers, but the empty cell still ends up last.
    l.Ordenar(0, {0, 0, 4, 1}, false);
    EXPECT_EQ(Mostrar(l.Valor(0, 0, 0)), "b");
    EXPECT_EQ(Mostrar(l.Valor(0, 4, 0)), "");
}

// --- references and formats

TEST(Referencias, NombresDeColumnasYRangosDeIdaYVuelta)
{
    // Columns are zero-based; the round trip covers the one- to two-letter and two- to
    // three-letter boundaries and the last column.
    for (int c : {0, 25, 26, 701, 702, MaxColumnasHoja - 1})
        EXPECT_EQ(Columna_De_Nombre(Nombre_Columna(c)), c);
    EXPECT_EQ(Nombre_Columna(27), "AB");
    // XFE lies past the last column, so it gives -1.
    EXPECT_EQ(Columna_De_Nombre("XFE"), -1);
    // Lowercase letters and $ signs are accepted, and the corners come back ordered as A2:C4.
    EXPECT_EQ(Leer_Referencia("$c$4:a2"), (tRango{1, 0, 3, 2}));
    EXPECT_EQ(Referencia_Rango({1, 0, 3, 2}), "A2:C4");
    for (const char *malo : {"", "A0", "A1:", "1A", "A1048577", "Hoja!A1", "A1+1"})
        EXPECT_FALSE(Leer_Referencia(malo).has_value()) << malo;
}

TEST(Formatos, LosNumerosSeMuestranConSuFormato)
{
    // Values are rounded to the format's decimals, a second section shows negatives without a
    // sign, serials read as dates and times, and an empty format shows ten decimals. -0.001 shows
    // 0.00 without a sign.
    struct { double n; const char *formato; const char *texto; } casos[] = {
        {1234.5, "#,##0.00", "1,234.50"}, {-1234.6, "#,##0", "-1,235"},   {0.125, "0.0%", "12.5%"},
        {-5, "0.00", "-5.00"},            {-5, "0.00;(0.00)", "(5.00)"},  {45351, "yyyy-mm-dd", "2024-02-29"},
        {45351.5, "dd/mm/yyyy hh:mm", "29/02/2024 12:00"}, {1.0 / 3, "", "0.3333333333"},
        {1e12, "General", "1E+12"},       {42, "\"$\"0.00", "$42.00"},    {0, "0.00", "0.00"},
        {-0.001, "0.00", "0.00"},         {123456789.0, "", "123456789"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Formatear_Numero(c.n, c.formato).toStdString(), c.texto) << c.formato;
}

// --- cell borders

TEST(BordesCelda, CadaLadoGuardaSuLineaYLosDemasNoCambian)
{
    tEstiloCelda e;
    e.Poner_Bordes(BordesTodos, EstiloBorde::Grueso);
    // Only the bottom side changes; the others keep the thick line.
    e.Poner_Bordes(BordeInferior, EstiloBorde::Doble, 0x0000FF);
    EXPECT_EQ(pruebas::Describir_Bordes(e), "left thick, top thick, right thick, bottom double #0000FF");
    e.Quitar_Bordes(BordeSuperior | BordeDerecho);
    EXPECT_EQ(pruebas::Describir_Bordes(e), "left thick, bottom double #0000FF");
    // A side put back gets the line it is given, not the one it had.
    e.Poner_Bordes(BordeSuperior);
    EXPECT_EQ(pruebas::Describir_Bordes(e), "left thick, top thin, bottom double #0000FF");
}

// Styles compare by how they look: a line left on a side without a border does not count, so
// that a cell whose borders were all taken off is a plain cell again.
TEST(BordesCelda, LaLineaDeUnLadoSinBordeNoCuentaAlComparar)
{
    tEstiloCelda sinBorde, conLineaSuelta;
    // The line is set without turning the top border on, so equality and esDefecto ignore it.
    conLineaSuelta.Linea_Borde(BordeSuperior) = tLineaBorde{EstiloBorde::Doble, 0xFF0000};
    EXPECT_TRUE(sinBorde == conLineaSuelta);
    EXPECT_TRUE(conLineaSuelta.esDefecto());
    // Turning the top border on makes its double red line count.
    conLineaSuelta.bordes = BordeSuperior;
    EXPECT_FALSE(sinBorde == conLineaSuelta);
    tEstiloCelda doble;
    doble.Poner_Bordes(BordeSuperior, EstiloBorde::Doble, 0xFF0000);
    EXPECT_TRUE(doble == conLineaSuelta);
    // Only the colour differs, and that is enough to make the styles unequal.
    doble.Linea_Borde(BordeSuperior).color = 0x00FF00;
    EXPECT_FALSE(doble == conLineaSuelta);
    doble.Quitar_Bordes(BordesTodos);
    // Removing every border makes the style default again, whatever lines remain stored.
    EXPECT_TRUE(doble.esDefecto());
}

} // namespace

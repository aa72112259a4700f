// Recalculating a workbook: every edit of a cell recalculates the whole book, so the cost of a
// full pass over a large sheet is what the user waits for after each keystroke of Enter.

#include "media/LibroCalculo.h"

#include <benchmark/benchmark.h>

using namespace vandolin;

namespace {

// 100,000 formula cells over 50,000 values: a running chain in column B (each cell reads the
// one above it) and a branch with rounding in column C.
tLibroCalculo libroGrande()
{
    tLibroCalculo l;
    l.calculoAutomatico = false;
    const int filas = 50000;
    for (int f = 0; f < filas; ++f) {
        const QString n = QString::number(f + 1);
        l.Entrar(0, f, 0, QString::number(f % 97));
        l.Entrar(0, f, 1, f == 0 ? QStringLiteral("=A1*2") : "=A" + n + "*2+B" + QString::number(f));
        l.Entrar(0, f, 2, "=IF(B" + n + ">1000,ROUND(B" + n + "/3,2),A" + n + ")");
    }
    return l;
}

// Recalculation of formulas already parsed (the common case after an edit).
void BM_RecalcularHoja100000Formulas(benchmark::State &estado)
{
    tLibroCalculo libro = libroGrande();
    libro.Recalcular();
    for (auto _ : estado) {
        libro.Recalcular();
        benchmark::DoNotOptimize(libro.Valor(0, 49999, 2));
    }
    estado.SetItemsProcessed(estado.iterations() * 100000);
}
BENCHMARK(BM_RecalcularHoja100000Formulas)->Unit(benchmark::kMillisecond);

// The first recalculation after loading, which also parses every formula.
void BM_PrimerCalculoHoja100000Formulas(benchmark::State &estado)
{
    const tLibroCalculo original = libroGrande();
    for (auto _ : estado) {
        estado.PauseTiming();
        tLibroCalculo libro = original;
        estado.ResumeTiming();
        libro.Recalcular();
        benchmark::DoNotOptimize(libro.Valor(0, 49999, 2));
    }
    estado.SetItemsProcessed(estado.iterations() * 100000);
}
BENCHMARK(BM_PrimerCalculoHoja100000Formulas)->Unit(benchmark::kMillisecond);

} // namespace

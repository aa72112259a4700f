// Age and elapsed texts are computed for every row of the module lists, so their cost per
// call matters when a list with thousands of pets or diary entries is shown.

#include "shell/Comun.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace vandolin;

namespace {

// Birth dates spread over twenty years, so that every branch of the age rule is taken.
std::vector<QDate> fechasDePrueba(int cuantas)
{
    std::vector<QDate> fechas;
    fechas.reserve(cuantas);
    const QDate inicio(2004, 2, 29);
    for (int i = 0; i < cuantas; ++i)
        fechas.push_back(inicio.addDays((i * 37) % 7300));
    return fechas;
}

void BM_TextoEdad(benchmark::State &estado)
{
    const std::vector<QDate> fechas = fechasDePrueba(1024);
    const QDate hoy(2024, 3, 1);
    size_t i = 0;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(Texto_Edad(fechas[i], hoy));
        i = (i + 1) % fechas.size();
    }
}
BENCHMARK(BM_TextoEdad);

void BM_TextoEdadNegativa(benchmark::State &estado)
{
    const std::vector<QDate> fechas = fechasDePrueba(1024);
    const QDate referencia(2000, 1, 31);
    size_t i = 0;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(Texto_Edad(fechas[i], referencia));
        i = (i + 1) % fechas.size();
    }
}
BENCHMARK(BM_TextoEdadNegativa);

void BM_TextoEdadFechaHora(benchmark::State &estado)
{
    const QDateTime nacimiento(QDate(2015, 7, 14), QTime(13, 45));
    const QDateTime ahora(QDate(2024, 3, 1), QTime(9, 30));
    for (auto _ : estado)
        benchmark::DoNotOptimize(Texto_Edad(nacimiento, ahora));
}
BENCHMARK(BM_TextoEdadFechaHora);

void BM_TextoTranscurrido(benchmark::State &estado)
{
    const std::vector<QDate> fechas = fechasDePrueba(1024);
    const QDate hoy(2014, 3, 1);
    size_t i = 0;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(Texto_Transcurrido(fechas[i], hoy, true));
        i = (i + 1) % fechas.size();
    }
}
BENCHMARK(BM_TextoTranscurrido);

} // namespace

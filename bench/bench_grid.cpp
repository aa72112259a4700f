// The Diary grid in grid mode over 1,000,000 entries (100 pets, 20 event types, 1,000
// contacts): the first screen, sorting by pet name, by the pet's age at the entry and by the
// time elapsed since the entry, jumping to the last row, the value list of the pet name and the
// footer sum of money.  Each measure also runs the same SQL bare through the engine ("bare_ms")
// and reports the ratio; "peak_rss_mb" is the process's peak resident memory so far.  The span
// sorts also run the query the data module builds for that sort ("modulo_ms") and, for scale,
// the first screen served by the date index ("indice_ms") and the first screen ordered by the
// span's days ("dias_ms").  The data is generated inside SQL once and kept in a folder under /tmp; indexes
// that the table definitions gained since, and the pets' birth dates, are added to it.

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "grids/ModeloGrid.h"
#include "grids/ModoGrid.h"
#include "shell/Comun.h"

#include "ApoyoMedidas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

using namespace vandolin;

namespace {

const QString Clave = QStringLiteral("clave de medida");
constexpr int Filas = 1000000;
constexpr int Pantalla = 40;

const QString Consulta = QStringLiteral(
    "SELECT p.Id, p.Fecha, p.pMascota, m.sNombre AS sMascota, p.pGrupo, g.sNombre AS sGrupo, p.sNombre,\n"
    " p.pContacto, a.sNombre AS sContacto, p.Entero, p.Real, p.Moneda\n"
    "FROM BdPpal p\n"
    "LEFT OUTER JOIN BdMascotas m ON (p.pMascota = m.Id)\n"
    "LEFT OUTER JOIN BdGrupos g ON (p.pGrupo = g.Id)\n"
    "LEFT OUTER JOIN BdAgenda a ON (p.pContacto = a.Id)\n"
    "ORDER BY Fecha");

// The Diary as it shows the ages: the pet's birth date comes with the entry, and the age at the
// entry and the time elapsed since it are calculated for the rows in view.
const QString ConsultaConEdad = QString(Consulta).replace(QStringLiteral("m.sNombre AS sMascota,"),
                                                          QStringLiteral("m.sNombre AS sMascota, m.FechaNacimiento AS FechaNacimMascota,"));

const QStringList TablasMedidas = {QStringLiteral("BdPpal"), QStringLiteral("BdMascotas"), QStringLiteral("BdGrupos"),
                                   QStringLiteral("BdAgenda")};

void crearDatos(const QString &carpeta)
{
    Registrar_Tablas_Programa();
    tConexionSqlCipher bd(carpeta);
    bd.Agregar_Clave(Clave);
    bd.Fijar_Clave_Nuevas_Tablas(Clave);
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        if (TablasMedidas.contains(t.nombre))
            bd.crearTabla(t);
    const QString serie = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    tTransaccionBd t(bd);
    bd.ejecutar(QStringLiteral("INSERT INTO BdMascotas (sNombre) ") + serie.arg(100)
                + QStringLiteral("SELECT 'Mascota ' || substr('KDQBZMRTAX', (i * 7) % 10 + 1, 1) || i FROM n"));
    bd.ejecutar(QStringLiteral("INSERT INTO BdGrupos (pFuncion, sNombre) ") + serie.arg(20)
                + QStringLiteral("SELECT 14, 'Evento ' || i FROM n"));
    bd.ejecutar(QStringLiteral("INSERT INTO BdAgenda (pFuncion, sNombre) ") + serie.arg(1000)
                + QStringLiteral("SELECT 15, 'Contacto ' || i FROM n"));
    bd.ejecutar(QStringLiteral("INSERT INTO BdPpal (Fecha, pMascota, pGrupo, sNombre, pContacto, Entero, Real, Moneda, fPrueba) ")
                + serie.arg(Filas)
                + QStringLiteral("SELECT datetime(julianday('2000-01-01') + (i * 7919) % 9000 + (i % 1440) / 1440.0),"
                                 " (i * 37) % 100 + 1, i % 20 + 1, 'Entrada del diario ' || i, (i * 13) % 1000 + 1,"
                                 " i % 50, (i % 1000) * 0.25, (i % 100000) * 125, 0 FROM n"));
    t.confirmar();
}

// The data folder follows the table definitions: an index they name and the file lacks is made,
// as the program does when it opens a folder.
void completarIndices(const QString &carpeta)
{
    tConexionSqlCipher bd(carpeta);
    bd.Agregar_Clave(Clave);
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        if (TablasMedidas.contains(t.nombre))
            Crear_Indices_Que_Faltan(bd, t);
}

// Pets of the kept data get a birth date (spread over ten years) when they have none.
void completarNacimientos(const QString &carpeta)
{
    tConexionSqlCipher bd(carpeta);
    bd.Agregar_Clave(Clave);
    bd.Adjuntar_Todas();
    bd.ejecutar(QStringLiteral("UPDATE BdMascotas SET FechaNacimiento = date('1990-01-01', '+' || ((Id * 353) % 3650) || ' days')"
                               " WHERE FechaNacimiento IS NULL"));
}

QString carpetaDatos()
{
    static const QString carpeta = [] {
        const QString c = medidas::Carpeta_Datos_Guardada(QStringLiteral("vandolin-bench-grid-1m"), crearDatos);
        Registrar_Tablas_Programa();
        completarIndices(c);
        completarNacimientos(c);
        return c;
    }();
    return carpeta;
}

// A Diary grid as the program has it: the query in grid mode, sorted by date.
struct Grid
{
    tConexionSqlCipher bd{carpetaDatos()};
    tDataset qry{&bd, QStringLiteral("QryPpal")};
    tModeloGrid modelo;
    explicit Grid(bool abrir = true, bool conEdad = false)
    {
        bd.Agregar_Clave(Clave);
        bd.Adjuntar_Todas();
        qry.fijarSql((conEdad ? ConsultaConEdad : Consulta).split(QLatin1Char('\n')));
        if (conEdad)
            agregarEdades();
        if (abrir)
            Abrir();
    }
    // The age and elapsed-time texts, sorted as spans of days as the data module has them.
    void agregarEdades()
    {
        qry.Agregar_Campo_Calculado(QStringLiteral("sEdad"), tTipoCampo::Texto, 35)
            .fijarLapso(QStringLiteral("FechaNacimMascota"), QStringLiteral("Fecha"));
        qry.Agregar_Campo_Calculado(QStringLiteral("sTranscurrido"), tTipoCampo::Texto, 35).fijarLapso(QStringLiteral("Fecha"));
        qry.alCalcularCampos = [](tDataset &d) {
            const QDateTime fecha = d.Campo(QStringLiteral("Fecha")).comoFechaHora();
            const QDate nacimiento = d.Campo(QStringLiteral("FechaNacimMascota")).comoFecha();
            if (fecha.isValid() && nacimiento.isValid())
                d.Campo(QStringLiteral("sEdad")).fijarValor(Texto_Edad(nacimiento, fecha.date()));
            if (fecha.isValid())
                d.Campo(QStringLiteral("sTranscurrido")).fijarValor(Texto_Transcurrido(fecha));
        };
    }
    void Abrir()
    {
        qry.Abrir();
        modelo.fijarDataset(&qry);
        Cambiar_Modo_Carga(modelo, true);
        // Registration gives every table view a record count on its first column.
        tColumnaGrid primera = modelo.columna(0);
        primera.resumen = tTipoResumen::Cuenta;
        modelo.fijarColumna(0, primera);
    }
    void sumarMoneda()
    {
        const int c = columna("Moneda");
        tColumnaGrid moneda = modelo.columna(c);
        moneda.resumen = tTipoResumen::Suma;
        modelo.fijarColumna(c, moneda);
    }
    int columna(const char *campo) const { return modelo.Columna_De_Campo(QString::fromLatin1(campo)); }
    void leerPantalla(int desde)
    {
        for (int f = desde; f < desde + Pantalla && f < modelo.rowCount(); ++f)
            for (int c = 0; c < modelo.columnCount(); ++c)
                benchmark::DoNotOptimize(modelo.data(modelo.index(f, c)));
    }
    void bare(const QString &sql) { benchmark::DoNotOptimize(bd.ejecutar(sql).filas.size()); }
};

// Runs `medida` (timed) and `bare` (timed apart) once per iteration, with `preparar` untimed.
void medir(benchmark::State &estado, const std::function<void(Grid &)> &preparar, const std::function<void(Grid &)> &medida,
           const std::function<void(Grid &)> &bare, bool abrir = true, bool conEdad = false)
{
    double totalBare = 0, total = 0;
    for (auto _ : estado) {
        Grid g(abrir, conEdad);
        if (preparar)
            preparar(g);
        QElapsedTimer reloj;
        reloj.start();
        medida(g);
        const double ms = double(reloj.nsecsElapsed()) / 1e6;
        estado.SetIterationTime(ms / 1000.0);
        reloj.restart();
        bare(g);
        totalBare += double(reloj.nsecsElapsed()) / 1e6;
        total += ms;
    }
    const double n = double(estado.iterations());
    estado.counters["bare_ms"] = totalBare / n;
    estado.counters["ratio"] = totalBare > 0 ? total / totalBare : 0;
    estado.counters["peak_rss_mb"] = medidas::Pico_Memoria_Mb();
}

const QString ordenFecha = QStringLiteral(" ORDER BY Fecha, Id");
QString envuelta(const QString &resto, const QString &consulta = Consulta)
{
    return QStringLiteral("SELECT * FROM (\n") + Sql_Sin_Orden(consulta) + QStringLiteral("\n) q") + resto;
}

void PrimeraPantalla(benchmark::State &estado)
{
    medir(
        estado, nullptr, [](Grid &g) { g.Abrir(); g.leerPantalla(0); },
        [](Grid &g) {
            g.bare(QStringLiteral("SELECT count(*) FROM (\n") + Sql_Sin_Orden(Consulta) + QStringLiteral("\n) q"));
            g.bare(envuelta(ordenFecha + QStringLiteral(" LIMIT 100")));
        },
        false);
}
BENCHMARK(PrimeraPantalla)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OrdenarPorMascota(benchmark::State &estado)
{
    medir(
        estado, [](Grid &g) { g.leerPantalla(0); },
        [](Grid &g) { g.modelo.sort(g.columna("sMascota"), Qt::AscendingOrder); g.leerPantalla(0); },
        [](Grid &g) {
            g.bare(QStringLiteral("SELECT count(*) FROM (\n") + Sql_Sin_Orden(Consulta) + QStringLiteral("\n) q"));
            g.bare(envuelta(QStringLiteral(" ORDER BY sMascota COLLATE NOCASE, Id LIMIT 100")));
        });
}
BENCHMARK(OrdenarPorMascota)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Sorting by a span column: the grid's sort, then the same SQL bare; the query the data module
// builds for the sort (it joins the pets only when the sort asks for them); the first screen
// in date order through the date index ("indice_ms"); and the first screen ordered by the
// span's days ("dias_ms"), which is how the time elapsed to today used to sort.
void ordenarPorLapso(benchmark::State &estado, const char *campo)
{
    const auto ordenGrid = [campo](Grid &g) {
        const tColumnaGrid &c = g.modelo.columna(g.columna(campo));
        return Orden_Lapso_Sql(g.bd.dialecto(), c, Qt::AscendingOrder, QStringLiteral("Id")).join(QStringLiteral(", "));
    };
    const auto ordenDias = [campo](Grid &g) {
        tCampo &c = g.qry.Campo(QString::fromLatin1(campo));
        return Expresion_Lapso_Sql(g.bd.dialecto(), c.lapsoDesde(), c.lapsoHasta(), QDate::currentDate())
            + QStringLiteral(" ASC");
    };
    double totalModulo = 0, totalIndice = 0, totalDias = 0;
    medir(
        estado, [](Grid &g) { g.leerPantalla(0); },
        [&](Grid &g) {
            g.modelo.sort(g.columna(campo), Qt::AscendingOrder);
            g.leerPantalla(0);
            if (!Sql_Dataset(g.qry).contains(QStringLiteral("ORDER BY ") + ordenGrid(g)) || g.modelo.rowCount() != Filas)
                throw std::runtime_error("the grid did not sort in SQL");
        },
        [&](Grid &g) {
            const QString orden = QStringLiteral(" ORDER BY ") + ordenGrid(g);
            g.bare(QStringLiteral("SELECT count(*) FROM (\n") + Sql_Sin_Orden(ConsultaConEdad) + QStringLiteral("\n) q"));
            g.bare(envuelta(orden + QStringLiteral(" LIMIT 100"), ConsultaConEdad));
            QElapsedTimer reloj;
            reloj.start();
            tVistaQuery vista;
            vista.existe = vista.modoGrid = true;
            vista.orden = ordenGrid(g);
            g.bare(Sql_Query_Modulo(Funcion::Diario, QString(), vista).join(QLatin1Char('\n')) + QStringLiteral(" LIMIT 100"));
            totalModulo += double(reloj.nsecsElapsed()) / 1e6;
            reloj.restart();
            g.bare(QStringLiteral("SELECT count(*) FROM BdPpal"));
            g.bare(envuelta(ordenFecha + QStringLiteral(" LIMIT 100")));
            totalIndice += double(reloj.nsecsElapsed()) / 1e6;
            reloj.restart();
            g.bare(envuelta(QStringLiteral(" ORDER BY ") + ordenDias(g) + QStringLiteral(" LIMIT 100"), ConsultaConEdad));
            totalDias += double(reloj.nsecsElapsed()) / 1e6;
        },
        true, true);
    estado.counters["modulo_ms"] = totalModulo / double(estado.iterations());
    estado.counters["indice_ms"] = totalIndice / double(estado.iterations());
    estado.counters["dias_ms"] = totalDias / double(estado.iterations());
}

// The pet's age at the entry: days from the pet's birth date (joined) to the entry's date.
void OrdenarPorEdad(benchmark::State &estado) { ordenarPorLapso(estado, "sEdad"); }
BENCHMARK(OrdenarPorEdad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The time elapsed since the entry: the entry's date and time the other way round.
void OrdenarPorTranscurrido(benchmark::State &estado) { ordenarPorLapso(estado, "sTranscurrido"); }
BENCHMARK(OrdenarPorTranscurrido)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void SaltarALaUltimaFila(benchmark::State &estado)
{
    medir(
        estado, [](Grid &g) { g.leerPantalla(0); },
        [](Grid &g) {
            const int ultima = g.modelo.rowCount() - 1;
            g.leerPantalla(ultima - Pantalla + 1);
            g.modelo.fijarFilaActual(ultima);
        },
        [](Grid &g) { g.bare(envuelta(ordenFecha + QStringLiteral(" LIMIT 100 OFFSET %1").arg(Filas - 100))); });
}
BENCHMARK(SaltarALaUltimaFila)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void ListaValoresMascota(benchmark::State &estado)
{
    medir(
        estado, nullptr,
        [](Grid &g) {
            if (g.modelo.Lista_Valores(g.columna("sMascota")).size() != 100)
                throw std::runtime_error("unexpected value list");
        },
        [](Grid &g) { g.bare(envuelta(QStringLiteral(" WHERE sMascota IS NOT NULL")).replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT DISTINCT sMascota"))); });
}
BENCHMARK(ListaValoresMascota)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void SumaPieMoneda(benchmark::State &estado)
{
    medir(
        estado, [](Grid &g) { g.sumarMoneda(); }, [](Grid &g) { g.modelo.Calcular_Resumenes(); },
        [](Grid &g) { g.bare(envuelta(QString()).replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT SUM(Moneda)"))); });
}
BENCHMARK(SumaPieMoneda)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

// Opening a data folder of 100,000 records and showing the first 50 of a sorted query: the
// count and one page are read, never the whole table.  Then the far end of the same query: its
// last 50 records, and locating records near the end and in the middle.

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/NombresBd.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vandolin;

namespace {

const QString Clave = QStringLiteral("clave de medida");

QString carpetaConDatos()
{
    static QTemporaryDir carpeta;
    static bool llena = false;
    if (!llena) {
        tDefTabla t;
        t.nombre = QStringLiteral("BdMedida");
        t.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0},
                    {QStringLiteral("sNombre"), tTipoCampo::Texto, 100},
                    {QStringLiteral("Fecha"), tTipoCampo::FechaHora, 0},
                    {QStringLiteral("Moneda"), tTipoCampo::Moneda, 0},
                    {QStringLiteral("mNotas"), tTipoCampo::Memo, 0}};
        t.indices = {{QStringLiteral("IndNombre"), {QStringLiteral("sNombre")}, false, true}};
        Registrar_Tabla(t);
        tConexionSqlCipher bd(carpeta.path());
        bd.Agregar_Clave(Clave);
        bd.Fijar_Clave_Nuevas_Tablas(Clave);
        bd.crearTabla(t);
        tTransaccionBd transaccion(bd);
        for (int i = 0; i < 100000; ++i)
            bd.insertar(t.nombre, {QStringLiteral("sNombre"), QStringLiteral("Fecha"), QStringLiteral("Moneda"), QStringLiteral("mNotas")},
                        {QStringLiteral("Mascota %1").arg((i * 7919) % 100000), QDateTime(QDate(2020, 1, 1), QTime(12, 0)).addSecs(i * 60),
                         QVariant::fromValue(tMoneda::De_Diezmilesimas(i * 25)), QStringLiteral("Notas de la entrada %1").arg(i)});
        transaccion.confirmar();
        llena = true;
    }
    return carpeta.path();
}

void AbrirYLeerPrimeras50(benchmark::State &estado)
{
    const QString carpeta = carpetaConDatos();
    for (auto _ : estado) {
        tConexionSqlCipher bd(carpeta);
        bd.Agregar_Clave(Clave);
        tDataset qry(&bd, QStringLiteral("QryMedida"));
        qry.fijarSql({QStringLiteral("select * from BdMedida"), QStringLiteral("order by sNombre NOCASE")});
        qry.fijarTamanoPagina(50);
        qry.Abrir();
        int leidas = 0;
        for (qry.Primero(); !qry.eof() && leidas < 50; qry.Siguiente(), ++leidas)
            benchmark::DoNotOptimize(qry.Campo(QStringLiteral("sNombre")).comoTexto());
        if (qry.Num_Registros() != 100000 || leidas != 50)
            estado.SkipWithError("unexpected record count");
    }
}
BENCHMARK(AbrirYLeerPrimeras50)->Unit(benchmark::kMillisecond);

// The query of the measures below, open on a fresh connection (no page of it in memory).
struct Consulta
{
    tConexionSqlCipher bd{carpetaConDatos()};
    tDataset qry{&bd, QStringLiteral("QryMedida")};
    Consulta()
    {
        bd.Agregar_Clave(Clave);
        qry.fijarSql({QStringLiteral("select * from BdMedida"), QStringLiteral("order by sNombre NOCASE")});
        qry.fijarTamanoPagina(50);
        qry.Abrir();
    }
    // The same page read with a plain LIMIT/OFFSET from the start, as a reference ("offset_ms").
    double msConOffset(qint64 desde)
    {
        QElapsedTimer reloj;
        reloj.start();
        benchmark::DoNotOptimize(bd.ejecutar(QStringLiteral("SELECT * FROM BdMedida ORDER BY sNombre COLLATE NOCASE, Id LIMIT 50 OFFSET %1")
                                                 .arg(desde)).filas.size());
        return double(reloj.nsecsElapsed()) / 1e6;
    }
};

// Jumping to the end of a sorted query and reading its last 50 records backwards.
void LeerUltimas50(benchmark::State &estado)
{
    double offset = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        Consulta c;
        estado.ResumeTiming();
        int leidas = 0;
        for (c.qry.Ultimo(); !c.qry.bof() && leidas < 50; c.qry.Anterior(), ++leidas)
            benchmark::DoNotOptimize(c.qry.Campo(QStringLiteral("sNombre")).comoTexto());
        estado.PauseTiming();
        offset += c.msConOffset(c.qry.Num_Registros() - 50);
        estado.ResumeTiming();
    }
    estado.counters["offset_ms"] = offset / double(estado.iterations());
}
BENCHMARK(LeerUltimas50)->Unit(benchmark::kMillisecond);

// Locating records near the end and in the middle of a sorted query by key.
void LocalizarCercaDelFinalYEnMedio(benchmark::State &estado)
{
    for (auto _ : estado) {
        estado.PauseTiming();
        Consulta c;
        const QVariant cerca = c.bd.ejecutar(QStringLiteral("SELECT Id FROM BdMedida ORDER BY sNombre COLLATE NOCASE DESC, Id DESC LIMIT 1 OFFSET 10")).Escalar();
        const QVariant medio = c.bd.ejecutar(QStringLiteral("SELECT Id FROM BdMedida ORDER BY sNombre COLLATE NOCASE, Id LIMIT 1 OFFSET 50000")).Escalar();
        estado.ResumeTiming();
        if (!c.qry.Localizar_Clave(cerca) || c.qry.Num_Registro() != 99990 || !c.qry.Localizar_Clave(medio)
            || c.qry.Num_Registro() != 50001)
            estado.SkipWithError("the record was not found where it sorts");
    }
}
BENCHMARK(LocalizarCercaDelFinalYEnMedio)->Unit(benchmark::kMillisecond);

} // namespace

// Opening the sample data folder as the program does: every table file attached with the table
// password (each key derived once per run), then the first 50 pets in name order.
void AbrirCarpetaDatosYLeerMascotas(benchmark::State &estado)
{
    Registrar_Tablas_Programa();
    const QString carpeta = QStringLiteral(VANDOLIN_BIN_DIR "/Datos");
    for (auto _ : estado) {
        tConexionSqlCipher bd(carpeta);
        bd.Agregar_Clave(Clave_Tablas());
        bd.Adjuntar_Todas();
        tDataset qry(&bd, QStringLiteral("QryMascotas"));
        qry.fijarSql({QStringLiteral("select * from BdMascotas"), QStringLiteral("order by sNombre NOCASE")});
        qry.fijarTamanoPagina(50);
        qry.Abrir();
        int leidas = 0;
        for (qry.Primero(); !qry.eof() && leidas < 50; qry.Siguiente(), ++leidas)
            benchmark::DoNotOptimize(qry.Campo(QStringLiteral("sNombre")).comoTexto());
        if (leidas == 0)
            estado.SkipWithError("the sample data folder has no pets; build the program first");
    }
}
BENCHMARK(AbrirCarpetaDatosYLeerMascotas)->Unit(benchmark::kMillisecond);

// The Diary of a large data folder: 100 pets, 1,000 contacts, 20 event types and up to
// 1,000,000 diary entries.  Each iteration builds QryPpal sorted by the pet's name (a join),
// opens it and reads its first 50 rows, as the Diary window does when the user sorts by pet.
// Besides the time, it reports the memory the process holds after the iterations
// (rss_MB), what it grew by while they ran (crecimiento_MB) and the peak while they ran
// (pico_MB); the last two must stay the same whatever the number of entries.
//
// The rows are generated inside SQL (recursive CTEs) once and kept under /tmp between runs.

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "shell/Programa.h"

#include "ApoyoMedidas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>


using namespace vandolin;

namespace {

constexpr int Mascotas = 100;
constexpr int Contactos = 1000;
constexpr int Eventos = 20;

// " WITH RECURSIVE n(i) AS (...)": the numbers 1 to `hasta`.
QString numeros(int hasta)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(hasta);
}

void llenar(tConexionSqlCipher &bd, int entradas)
{
    tTransaccionBd transaccion(bd);
    bd.ejecutar(numeros(Mascotas) + QStringLiteral(
        "INSERT INTO BdMascotas (sNombre, FechaNacimiento, pPropietario, fPrueba) "
        "SELECT 'Mascota ' || ((i * 37) % %1), date('2012-01-01', '+' || (i * 29) || ' days'), 1 + i % %2, 0 FROM n")
                    .arg(Mascotas).arg(Contactos));
    bd.ejecutar(numeros(Contactos) + QStringLiteral(
        "INSERT INTO BdAgenda (pFuncion, sNombre) SELECT 15, 'Contacto ' || i FROM n"));
    bd.ejecutar(numeros(Eventos) + QStringLiteral(
        "INSERT INTO BdGrupos (pFuncion, sNombre) SELECT 14, 'Evento ' || i FROM n"));
    bd.ejecutar(numeros(entradas) + QStringLiteral(
        "INSERT INTO BdPpal (Fecha, pMascota, pGrupo, pContacto, sNombre, mVinculo, fPrueba) "
        "SELECT datetime('2015-01-01 08:00:00', '+' || (i * 7) || ' minutes'), 1 + (i * 7919) % %1, "
        "1 + i % %2, 1 + (i * 31) % %3, 'Entrada ' || i, 'https://example.org/' || i, 0 FROM n")
                    .arg(Mascotas).arg(Eventos).arg(Contactos));
    transaccion.confirmar();
}

// The user folder of a data folder with that many diary entries (built on first use).
QString carpetaUsuario(int entradas)
{
    const QString base = QStringLiteral("/tmp/vandolin-bench-modulo-datos-%1").arg(entradas);
    const QString datos = QDir(base).filePath(QStringLiteral("Datos"));
    const QString completa = QDir(base).filePath(QStringLiteral("completa"));
    Registrar_Tablas_Programa();
    if (QFileInfo::exists(completa)) {
        try {
            tConexionSqlCipher bd(datos);
            bd.Agregar_Clave(Clave_Tablas());
            if (bd.ejecutar(QStringLiteral("SELECT count(*) FROM BdPpal")).Escalar().toLongLong() == entradas)
                return base;
        } catch (const std::exception &) {
            // Another table password, or damaged: built again.
        }
    }
    QDir(base).removeRecursively();
    QDir().mkpath(datos);
    {
        tConexionSqlCipher bd(datos);
        bd.Agregar_Clave(Clave_Tablas());
        bd.Fijar_Clave_Nuevas_Tablas(Clave_Tablas());
        for (const tDefTabla &t : Definiciones_Tablas_Locales())
            bd.crearTabla(t);
        llenar(bd, entradas);
    }
    QFile(completa).open(QIODevice::WriteOnly);
    return base;
}

void ConstruirYAbrirDiarioPorMascota(benchmark::State &estado)
{
    const int entradas = int(estado.range(0));
    Establecer_Carpeta_Usuario(carpetaUsuario(entradas));
    TFormModDatosAux aux;
    TFormModuloDatos modulo(aux);
    tDataset &qry = *modulo.QryPpal;
    tVistaQuery porMascota;
    porMascota.existe = porMascota.modoGrid = true;
    porMascota.orden = QStringLiteral("sMascota NOCASE ASC");

    const double antes = medidas::Memoria_Residente_Mb();
    medidas::Reiniciar_Pico_Memoria();
    for (auto _ : estado) {
        qry.Cerrar();
        modulo.Construir_Query(qry, porMascota);
        qry.Abrir();
        int leidas = 0;
        for (qry.Primero(); !qry.eof() && leidas < 50; qry.Siguiente(), ++leidas) {
            benchmark::DoNotOptimize(qry.Campo(QStringLiteral("sMascota")).comoTexto());
            benchmark::DoNotOptimize(qry.Campo(QStringLiteral("sEdad")).comoTexto());
        }
        if (qry.Num_Registros() != entradas || leidas != 50) {
            estado.SkipWithError("unexpected record count");
            break;
        }
    }
    estado.counters["rss_MB"] = medidas::Memoria_Residente_Mb();
    estado.counters["crecimiento_MB"] = medidas::Memoria_Residente_Mb() - antes;
    estado.counters["pico_MB"] = medidas::Pico_Memoria_Mb();
    qry.Cerrar();
}
BENCHMARK(ConstruirYAbrirDiarioPorMascota)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace


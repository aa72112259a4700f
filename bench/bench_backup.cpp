// Backup archives of a 200 MB data folder: writing and restoring with the program's setting
// (stored blocks) and with the strongest compression, next to zlib alone on the same chunks
// and to a plain `cp -r` of the same folder (with and without flushing to the disk), all in
// one run.
//
// The folder imitates the program's data: encrypted database pages (random bytes) mixed with
// pages of text, 16 files of 12.5 MB.  Every benchmark reports bytes_per_second over the
// folder's size.

#include "safety/backup.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include <zlib.h>

using namespace vandolin;

namespace {

constexpr int NumFicheros = 16;
constexpr qint64 TamanioFichero = 12800 * 1024; // 16 x 12.5 MB = 200 MB
constexpr int Pagina = 4096;

struct Banco
{
    QTemporaryDir dir{QDir::tempPath() + "/vandolin-bench-XXXXXX"};
    QString datos() const { return dir.filePath("Datos"); }
    QString archivo(TCompressionLevel nivel) const
    {
        return dir.filePath(nivel == clNone ? "guardado.bck" : "comprimido.bck");
    }
    qint64 total = 0;
};

QByteArray paginaTexto(int n)
{
    QByteArray p;
    while (p.size() < Pagina)
        p += "Mascota " + QByteArray::number(n++) + ", vacuna antirrabica, veterinario de guardia;";
    return p.left(Pagina);
}

void crearFichero(const QString &ruta, QRandomGenerator &azar, int semilla)
{
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    QByteArray pagina(Pagina, Qt::Uninitialized);
    for (qint64 hecho = 0; hecho < TamanioFichero; hecho += Pagina) {
        if ((hecho / Pagina) % 2 == 0) {
            azar.fillRange(reinterpret_cast<quint32 *>(pagina.data()), Pagina / 4);
            f.write(pagina);
        } else {
            f.write(paginaTexto(semilla + int(hecho / Pagina)));
        }
    }
}

Banco &banco()
{
    static std::unique_ptr<Banco> b;
    if (!b) {
        b = std::make_unique<Banco>();
        QDir().mkpath(b->datos());
        QRandomGenerator azar(2024);
        for (int i = 0; i < NumFicheros; ++i)
            crearFichero(b->datos() + QString("/BdTabla%1.dat").arg(i, 2, 10, QChar('0')), azar, i * 1000);
        b->total = qint64(NumFicheros) * TamanioFichero;
    }
    return *b;
}

void hacerBackup(TCompressionLevel nivel)
{
    TBackupFile copia;
    copia.SetCompressionLevel(nivel);
    if (!copia.Backup({banco().datos() + "/Bd*.*"}, banco().archivo(nivel)))
        std::abort();
}

void BM_Backup(benchmark::State &estado)
{
    const auto nivel = TCompressionLevel(estado.range(0));
    banco(); // the folder is made once, outside the timing
    for (auto _ : estado)
        hacerBackup(nivel);
    estado.SetBytesProcessed(estado.iterations() * banco().total);
    estado.counters["archive_MB"] = double(QFileInfo(banco().archivo(nivel)).size()) / 1e6;
}
BENCHMARK(BM_Backup)->Arg(clNone)->Arg(clMax)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Restore(benchmark::State &estado)
{
    const auto nivel = TCompressionLevel(estado.range(0));
    if (!QFileInfo::exists(banco().archivo(nivel)))
        hacerBackup(nivel);
    const QString destino = banco().dir.filePath("restaurado");
    for (auto _ : estado) {
        TBackupFile copia;
        if (!copia.Restore(banco().archivo(nivel), destino))
            std::abort();
    }
    estado.SetBytesProcessed(estado.iterations() * banco().total);
    QDir(destino).removeRecursively();
}
BENCHMARK(BM_Restore)->Arg(clNone)->Arg(clMax)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// zlib alone: the same files read in 16384-byte chunks, each deflated into a 16384-byte area
// (and, when asked, inflated back), nothing written.  Streams are reset, never re-created.
struct FlujosZlib
{
    explicit FlujosZlib(int nivel)
    {
        deflateInit(&d, nivel);
        inflateInit(&i);
    }
    ~FlujosZlib()
    {
        deflateEnd(&d);
        inflateEnd(&i);
    }
    // Length of the stream, 0 when it does not fit in the area.
    uInt deflar(const QByteArray &entrada, qint64 n, QByteArray &salida)
    {
        deflateReset(&d);
        d.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada.constData()));
        d.avail_in = uInt(n);
        d.next_out = reinterpret_cast<Bytef *>(salida.data());
        d.avail_out = uInt(salida.size());
        return deflate(&d, Z_FINISH) == Z_STREAM_END ? uInt(salida.size()) - d.avail_out : 0;
    }
    void inflar(const QByteArray &flujo, uInt n, QByteArray &salida)
    {
        inflateReset(&i);
        i.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(flujo.constData()));
        i.avail_in = n;
        i.next_out = reinterpret_cast<Bytef *>(salida.data());
        i.avail_out = uInt(salida.size());
        inflate(&i, Z_FINISH);
    }
    z_stream d{};
    z_stream i{};
};

void BM_Zlib(benchmark::State &estado)
{
    FlujosZlib zlib(int(estado.range(0)));
    const bool inflar = estado.range(1) != 0;
    QByteArray entrada(Tamanio_Bloque_Backup, Qt::Uninitialized);
    QByteArray salida(Tamanio_Bloque_Backup, Qt::Uninitialized);
    QByteArray vuelta(Tamanio_Bloque_Backup, Qt::Uninitialized);
    for (auto _ : estado) {
        QDirIterator it(banco().datos(), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            qint64 n = 0;
            while ((n = f.read(entrada.data(), entrada.size())) > 0) {
                const uInt flujo = zlib.deflar(entrada, n, salida);
                if (flujo > 0 && inflar)
                    zlib.inflar(salida, flujo, vuelta);
                benchmark::DoNotOptimize(vuelta.data());
            }
        }
    }
    estado.SetBytesProcessed(estado.iterations() * banco().total);
}
// Args: level, and 1 to inflate each chunk back as well.
BENCHMARK(BM_Zlib)->Args({0, 0})->Args({9, 0})->Args({9, 1})->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 1: the copies are also flushed to the disk (`sync` on each file), as the archive and
// the restored files are.
void BM_Cp(benchmark::State &estado)
{
    const QString destino = banco().dir.filePath("copia-cp"); // the folder is made outside the timing
    const QByteArray carpeta = QFile::encodeName(destino);
    QByteArray orden = "cp -r '" + QFile::encodeName(banco().datos()) + "' '" + carpeta + "'";
    if (estado.range(0) != 0)
        orden += " && sync '" + carpeta + "'/*";
    for (auto _ : estado) {
        estado.PauseTiming();
        QDir(destino).removeRecursively();
        estado.ResumeTiming();
        if (std::system(orden.constData()) != 0)
            std::abort();
    }
    estado.SetBytesProcessed(estado.iterations() * banco().total);
    QDir(destino).removeRecursively();
}
BENCHMARK(BM_Cp)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Packing the data folder runs while the program closes and unpacking while it starts, so their
// speed on a large data folder is what the user waits for.  The same 200 MB folder is also
// compressed and expanded with zlib in the same 256000-byte pieces, and copied with `cp`, so
// that the figures can be read side by side.
//
// The folder is made of what a data folder holds: table files, whose pages are encrypted and so
// look random, and a smaller share of compressible text-like content.

#include "security/PackDatos.h"
#include "security/Seguridad.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <vector>

using namespace vandolin;

namespace {

constexpr qint64 MegaByte = 1024 * 1024;
constexpr int FicherosAleatorios = 6;
constexpr int FicherosTexto = 2;
constexpr qint64 TamFichero = 25 * MegaByte;
// Each benchmark reports this many bytes per iteration: 8 files of 25 MB, so 200 MB.
constexpr qint64 TamCarpeta = (FicherosAleatorios + FicherosTexto) * TamFichero;
// Serves two roles: the table password is derived from it for packing, and the unpack password
// prompt returns it.
const QString PasswordPrograma = QStringLiteral("benchmark1");

// Builds `tam` bytes of compressible text by appending phrases picked at random from the ten
// below.
QByteArray bloqueTexto(QRandomGenerator &g, qint64 tam)
{
    static const char *palabras[] = {"Rex ", "Luna ", "vacuna anual ", "2023-11-04 ", "peso 12,5 kg\r\n",
                                     "visita al veterinario ", "desparasitado ", "Pastor alemán ",
                                     "notas: ", "todo bien "};
    QByteArray b;
    // The 32 spare bytes leave room for the last phrase, which can run past `tam` before the
    // truncation; the longest phrase is 22 bytes.
    b.reserve(tam + 32);
    while (b.size() < tam)
        b += palabras[g.bounded(10)];
    b.truncate(tam);
    return b;
}

// Writes the file in 4 MB blocks, either random words or text from bloqueTexto, until the written
// count reaches TamFichero.
void escribirFichero(const QString &ruta, bool aleatorio, quint32 semilla)
{
    QFile f(ruta);
    // If the file can't be opened, nothing is written and the caller is not told.
    if (!f.open(QIODevice::WriteOnly))
        return;
    // A fixed seed per file gives the same bytes on every run, so the figures of separate runs
    // compare.
    QRandomGenerator g(semilla);
    constexpr qint64 Bloque = 4 * MegaByte;
    for (qint64 escrito = 0; escrito < TamFichero; escrito += Bloque) {
        QByteArray b;
        if (aleatorio) {
            b.resize(Bloque);
            // Bloque / 4 words of 32 bits fill the whole block; random bytes don't compress, as
            // encrypted table pages don't.
            g.fillRange(reinterpret_cast<quint32 *>(b.data()), Bloque / 4);
        } else {
            b = bloqueTexto(g, Bloque);
        }
        f.write(b);
    }
}

// The data folder, made once per run.
struct Escenario
{
    // The XXXXXX becomes a unique name, and the folder and everything under it go when the
    // scenario is destroyed.
    QTemporaryDir raiz{QDir::tempPath() + "/vandolin-bench-pack-XXXXXX"};
    QString datos = raiz.path() + "/Datos";
    QString passwordTablas = Encripta(PasswordPrograma, Clave_Programa());

    // Files 0 to 5 get random content and files 6 and 7 get text, with seeds 100 to 107.
    Escenario()
    {
        QDir().mkpath(datos);
        for (int i = 0; i < FicherosAleatorios + FicherosTexto; ++i)
            escribirFichero(QDir(datos).filePath(QString("BdTabla%1.dat").arg(i)), i < FicherosAleatorios,
                            quint32(100 + i));
    }
    bool empaquetar() const
    {
        tOpcionesEmpaquetar o;
        o.carpeta = datos;
        o.passwordTablas = passwordTablas;
        return EmpaquetarDatos(true, o);
    }
    bool desempaquetar() const
    {
        tOpcionesDesempaquetar o;
        o.carpeta = datos;
        o.pedirPassword = [] { return std::optional<QString>(PasswordPrograma); };
        // Only a Restaurados result counts as success; any other outcome makes the benchmark skip
        // with an error.
        return Desempaquetar_Datos(o).resultado == tResultadoDesempaquetar::Restaurados;
    }
};

// A function-local static: the folder is written by the first benchmark that asks for it, and all
// five share it.
Escenario &escenario()
{
    static Escenario e;
    return e;
}

void anotarResultado(benchmark::State &estado, bool ok)
{
    if (!ok)
        estado.SkipWithError("the operation failed");
}

// Only packing is timed; the untimed unpack puts the folder back, so each iteration packs the same
// input.
void BM_Empaquetar(benchmark::State &estado)
{
    Escenario &e = escenario();
    qint64 contenedor = 0;
    for (auto _ : estado) {
        anotarResultado(estado, e.empaquetar());
        estado.PauseTiming();
        // The container size is read after packing and before unpacking, and the last iteration's
        // value becomes output_MB.
        contenedor = QFileInfo(Fichero_Contenedor(e.datos)).size();
        anotarResultado(estado, e.desempaquetar());
        estado.ResumeTiming();
    }
    estado.SetBytesProcessed(estado.iterations() * TamCarpeta);
    estado.counters["output_MB"] = double(contenedor) / MegaByte;
}

// Each timed unpack needs a fresh container, so a pack runs untimed before it.
void BM_Desempaquetar(benchmark::State &estado)
{
    Escenario &e = escenario();
    for (auto _ : estado) {
        estado.PauseTiming();
        anotarResultado(estado, e.empaquetar());
        estado.ResumeTiming();
        anotarResultado(estado, e.desempaquetar());
    }
    estado.SetBytesProcessed(estado.iterations() * TamCarpeta);
}

// zlib on the same files, piece by piece, each piece a complete stream written with its length.
qint64 zlibComprimir(const QString &origen, const QString &destino)
{
    QDir().mkpath(destino);
    // compressBound gives the worst-case output size of a full piece, so compress2 always has room
    // for one.
    std::vector<unsigned char> salida(compressBound(TamTrozoPack));
    QByteArray entrada(TamTrozoPack, Qt::Uninitialized);
    qint64 total = 0;
    for (const QFileInfo &info : Ficheros_Datos(origen)) {
        QFile in(info.filePath());
        QFile out(QDir(destino).filePath(info.fileName()));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return -1;
        // The loop ends when read returns 0 at end of file; a read error (-1) is caught in the
        // check below.
        while (const qint64 n = in.read(entrada.data(), entrada.size())) {
            uLongf largo = uLongf(salida.size());
            if (n < 0 || compress2(salida.data(), &largo, reinterpret_cast<const Bytef *>(entrada.constData()),
                                   uLong(n), Z_DEFAULT_COMPRESSION) != Z_OK)
                return -1;
            const quint32 l = quint32(largo);
            // Each piece is stored as a 4-byte length in host byte order followed by its
            // compressed bytes; total counts both parts.
            out.write(reinterpret_cast<const char *>(&l), 4);
            out.write(reinterpret_cast<const char *>(salida.data()), qint64(largo));
            total += 4 + qint64(largo);
        }
    }
    return total;
}

bool zlibDescomprimir(const QString &origen, const QString &destino)
{
    QDir().mkpath(destino);
    std::vector<unsigned char> entrada(compressBound(TamTrozoPack));
    QByteArray salida(TamTrozoPack, Qt::Uninitialized);
    const QFileInfoList ficheros = QDir(origen).entryInfoList(QDir::Files);
    for (const QFileInfo &info : ficheros) {
        QFile in(info.filePath());
        QFile out(QDir(destino).filePath(info.fileName()));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        quint32 l = 0;
        // Pieces are read until fewer than 4 bytes remain for a length prefix.
        while (in.read(reinterpret_cast<char *>(&l), 4) == 4) {
            // A length larger than the buffer is refused before any read into it.
            if (l > entrada.size() || in.read(reinterpret_cast<char *>(entrada.data()), l) != qint64(l))
                return false;
            // largo goes in as the room in `salida` and comes back as the expanded size.
            uLongf largo = uLongf(salida.size());
            if (uncompress(reinterpret_cast<Bytef *>(salida.data()), &largo, entrada.data(), l) != Z_OK)
                return false;
            out.write(salida.constData(), qint64(largo));
        }
    }
    return true;
}

void BM_ZlibComprimir(benchmark::State &estado)
{
    Escenario &e = escenario();
    const QString destino = e.raiz.path() + "/zlib";
    qint64 comprimido = 0;
    for (auto _ : estado) {
        comprimido = zlibComprimir(e.datos, destino);
        // A result of -1 or 0 marks the iteration failed.
        anotarResultado(estado, comprimido > 0);
        estado.PauseTiming();
        // The output is removed untimed, so every iteration writes into an empty folder.
        QDir(destino).removeRecursively();
        estado.ResumeTiming();
    }
    estado.SetBytesProcessed(estado.iterations() * TamCarpeta);
    estado.counters["output_MB"] = double(comprimido) / MegaByte;
}

void BM_ZlibDescomprimir(benchmark::State &estado)
{
    Escenario &e = escenario();
    const QString comprimidos = e.raiz.path() + "/zlib";
    const QString destino = e.raiz.path() + "/zlib-out";
    // The input is compressed once, before timing starts; all iterations expand it.
    anotarResultado(estado, zlibComprimir(e.datos, comprimidos) > 0);
    for (auto _ : estado) {
        anotarResultado(estado, zlibDescomprimir(comprimidos, destino));
        estado.PauseTiming();
        QDir(destino).removeRecursively();
        estado.ResumeTiming();
    }
    QDir(comprimidos).removeRecursively();
    estado.SetBytesProcessed(estado.iterations() * TamCarpeta);
}

void BM_Cp(benchmark::State &estado)
{
    Escenario &e = escenario();
    const QString destino = e.raiz.path() + "/copia";
    for (auto _ : estado) {
        // The copy is removed after each run; if `destino` were left, `cp -r` would copy into it
        // as a subfolder instead of recreating it.
        anotarResultado(estado, QProcess::execute("cp", {"-r", e.datos, destino}) == 0);
        estado.PauseTiming();
        QDir(destino).removeRecursively();
        estado.ResumeTiming();
    }
    estado.SetBytesProcessed(estado.iterations() * TamCarpeta);
}

} // namespace

// Real time is measured because the work is disk I/O and, for cp, a child process that the CPU
// time of this thread would miss.
BENCHMARK(BM_Empaquetar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Desempaquetar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZlibComprimir)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZlibDescomprimir)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

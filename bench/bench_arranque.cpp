// The program's start: from the start of the process to the main window shown and idle, and the
// opening of the Diary on it, offscreen, single-user, without a password, on a copy of the
// sample data in a temporary user folder.
//
// Every run is a fresh process: this program starts itself again with "--arranque-hijo",
// hard-linked as "vandolin" into a temporary program folder that has the build's companion
// files (Datos, language table, skins, help) beside it.  The child runs the program's own
// start-up sequence and writes a line "T <mark> <ms since the epoch>" for each step it can see
// from outside: its entry, the application object, the splash shown, the main window shown,
// idle (the post-start work done and the event loop about to wait), the Diary opened and idle,
// and the end.  Message boxes met on the way are answered with Cancel/No and listed as
// "D <title> | <text>".
//
// Cases: "primera" starts on a user folder that holds only the sample data (first run: the
// first-run notices come up); "habitual" starts on the user folder a complete earlier run
// left.  "con_splash" keeps the splash's own three seconds; "sin_splash" lets it close at once,
// to show the work beside it.  The time measured is start to idle; the counters split it:
//   proceso_ms   process start to the child's entry (loading, static initialisation)
//   qapp_ms      the application object (platform plugin, fonts, language table)
//   splash_ms    entry to the splash shown (settings, single instance)
//   ventana_ms   splash shown to the main window shown (windows, data modules, splash wait,
//                data preparation, opening the databases)
//   inactivo_ms  main window shown to idle (structure check, opening the data, post-start work)
//   diario_ms    the Diary command to idle (a Diary that the start itself opened, as the
//                start-up module, is closed first; "diario_inicio_arranque" is 1 then, and
//                its opening at start is part of inactivo_ms)
//   cierre_ms    the close without questions to the end of the sequence
//   dialogos     message boxes answered per run
// VANDOLIN_ARRANQUE_PREFIJO (e.g. "perf record -g -o /tmp/arranque.data --") runs the child
// under a tool.

#include "shell/Arranque.h"
#include "shell/FormBase.h"
#include "shell/Principal.h"
#include "shell/PrincipalCore.h"
#include "shell/Programa.h"
#include "shell/Splash.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace vandolin;

namespace {

const char *const OpcionHijo = "--arranque-hijo";
const char *const OpcionSinSplash = "--sin-splash";

qint64 ahora() { return QDateTime::currentMSecsSinceEpoch(); }

void marcar(const char *marca)
{
    std::printf("T %s %lld\n", marca, static_cast<long long>(ahora()));
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// The child: the program's start-up, watched from outside.

class tObservador : public QObject
{
public:
    explicit tObservador(bool sinSplash) : m_sinSplash(sinSplash) {}

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show)
            alMostrar(objeto);
        return false;
    }

    // The event loop is about to wait: a message box is answered, else the next step begins.
    void alBloquear()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            responder(modal);
            return;
        }
        if (!m_principal || m_ocupado)
            return;
        if (m_fase == Fase::Arranque && m_principal->Arranque_Hecho()) {
            marcar("inactivo");
            // A Diary that the start opened is closed first: its opening is measured afresh.
            if (m_principal->Ventana_Modulo(PaginaBdPpal)) {
                marcar("diario_ya_abierto");
                m_fase = Fase::Cerrado;
                pedir([this] { m_principal->Cerrar_Modulo(PaginaBdPpal, true); });
            } else {
                abrirDiario();
            }
        } else if (m_fase == Fase::Cerrado) {
            abrirDiario();
        } else if (m_fase == Fase::Diario) {
            marcar("diario");
            m_fase = Fase::Cierre;
            pedir([this] {
                marcar("cierre_inicio");
                m_principal->Cerrar_Sin_Preguntar();
            });
        }
    }

private:
    enum class Fase { Arranque, Cerrado, Diario, Cierre };

    void alMostrar(QObject *objeto)
    {
        if (auto *splash = qobject_cast<TFormSplash *>(objeto)) {
            if (!m_splashVisto) {
                m_splashVisto = true;
                marcar("splash");
            }
            if (m_sinSplash)
                splash->Fijar_Intervalo(0);
        } else if (auto *principal = qobject_cast<TFormPrincipal *>(objeto)) {
            if (!m_principal) {
                m_principal = principal;
                marcar("ventana");
            }
        }
    }

    void abrirDiario()
    {
        m_fase = Fase::Diario;
        pedir([this] {
            marcar("diario_inicio");
            m_principal->Accion_Modulo(PaginaBdPpal);
        });
    }

    // Runs `paso` from the event loop; no other step starts before it has returned.
    template <class Paso>
    void pedir(Paso paso)
    {
        m_ocupado = true;
        QMetaObject::invokeMethod(
            this,
            [this, paso] {
                paso();
                m_ocupado = false;
            },
            Qt::QueuedConnection);
    }

    void responder(QWidget *modal)
    {
        if (m_respondidos.contains(modal))
            return;
        m_respondidos.insert(modal);
        QString texto;
        for (const QLabel *etiqueta : modal->findChildren<QLabel *>())
            if (!etiqueta->text().trimmed().isEmpty()) {
                texto = etiqueta->text().simplified().left(100);
                break;
            }
        std::printf("D %s | %s\n", qPrintable(modal->windowTitle()), qPrintable(texto));
        std::fflush(stdout);
        QPointer<QWidget> ventana(modal);
        QMetaObject::invokeMethod(
            this,
            [ventana] {
                if (auto *dialogo = qobject_cast<QDialog *>(ventana.data()))
                    dialogo->reject();
                else if (ventana)
                    ventana->close();
            },
            Qt::QueuedConnection);
    }

    bool m_sinSplash;
    bool m_splashVisto = false;
    bool m_ocupado = false;
    Fase m_fase = Fase::Arranque;
    QPointer<TFormPrincipal> m_principal;
    QSet<QWidget *> m_respondidos;
};

int Ejecutar_Hijo(char *programa, bool sinSplash)
{
    marcar("entrada");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1; // the program sees no parameters
    char *argv[] = {programa, nullptr};
    tAplicacion app(argc, argv);
    marcar("qapp");
    tObservador observador(sinSplash);
    app.installEventFilter(&observador);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &observador,
                     [&observador] { observador.alBloquear(); });
    const int resultado = Ejecutar_Programa(app);
    marcar("fin");
    return resultado;
}

// ---------------------------------------------------------------------------------------------
// The parent: folders, runs and their figures.

QString Programa_Propio() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

void Exigir(bool correcto, const QString &que)
{
    if (!correcto)
        throw std::runtime_error(que.toStdString());
}

void Copiar_Carpeta(const QString &origen, const QString &destino)
{
    Exigir(QDir().mkpath(destino), QStringLiteral("cannot create ") + destino);
    const QDir dir(origen);
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString hacia = QDir(destino).filePath(f.fileName());
        if (f.isDir())
            Copiar_Carpeta(f.filePath(), hacia);
        else
            Exigir(QFile::copy(f.filePath(), hacia), QStringLiteral("cannot copy ") + f.filePath());
    }
}

// A program folder as an install has it: this program as "vandolin" (a hard link, so that it
// finds its folder there) and a copy of the build's companion files beside it.
void Preparar_Carpeta_Programa(const QString &carpeta)
{
    Exigir(QDir().mkpath(carpeta), QStringLiteral("cannot create ") + carpeta);
    const QString programa = QDir(carpeta).filePath(QStringLiteral("vandolin"));
    const QByteArray propio = QFile::encodeName(Programa_Propio());
    if (::link(propio.constData(), QFile::encodeName(programa).constData()) != 0)
        Exigir(QFile::copy(Programa_Propio(), programa), QStringLiteral("cannot place the program in ") + carpeta);
    const QDir bin(QStringLiteral(VANDOLIN_BIN_DIR));
    for (const QFileInfo &f : bin.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (f.fileName() != QLatin1String("vandolin"))
            f.isDir() ? Copiar_Carpeta(f.absoluteFilePath(), QDir(carpeta).filePath(f.fileName()))
                      : Exigir(QFile::copy(f.absoluteFilePath(), QDir(carpeta).filePath(f.fileName())),
                               QStringLiteral("cannot copy ") + f.fileName());
    Exigir(QFile::exists(QDir(carpeta).filePath(QStringLiteral("Datos"))),
           QStringLiteral("no sample data in " VANDOLIN_BIN_DIR "/Datos (build CrearDatosMuestra)"));
}

struct tEjecucion
{
    QMap<QString, qint64> marcas; // mark -> ms since the epoch
    QStringList dialogos;
    qint64 lanzada = 0;
    qint64 desde(const char *a, const char *b) const
    {
        Exigir(marcas.contains(QLatin1String(a)) && marcas.contains(QLatin1String(b)),
               QStringLiteral("the run never reached ") + QLatin1String(marcas.contains(QLatin1String(a)) ? b : a));
        return marcas.value(QLatin1String(b)) - marcas.value(QLatin1String(a));
    }
};

// One start of the program in `raiz` (its program folder and per-user data home).
tEjecucion Ejecutar_Una_Vez(const QString &raiz, bool sinSplash)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const char *xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        entorno.insert(QLatin1String(xdg), QDir(raiz).filePath(QString::fromLatin1(xdg).toLower()));
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A user name of its own keeps the single-instance block apart from any other copy.
    entorno.insert(QStringLiteral("USER"), QStringLiteral("medida%1").arg(::getpid()));

    QStringList argumentos{QString::fromLatin1(OpcionHijo)};
    if (sinSplash)
        argumentos << QString::fromLatin1(OpcionSinSplash);
    QString programa = QDir(raiz).filePath(QStringLiteral("prog/vandolin"));
    QStringList prefijo = qEnvironmentVariable("VANDOLIN_ARRANQUE_PREFIJO").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!prefijo.isEmpty()) {
        argumentos = prefijo.mid(1) + QStringList{programa} + argumentos;
        programa = prefijo.first();
    }
    QProcess hijo;
    hijo.setProcessEnvironment(entorno);
    hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tEjecucion e;
    e.lanzada = ahora();
    hijo.start(programa, argumentos);
    Exigir(hijo.waitForStarted(10000), QStringLiteral("the program did not start: ") + hijo.errorString());
    if (!hijo.waitForFinished(120000)) {
        hijo.kill();
        hijo.waitForFinished();
        throw std::runtime_error("the program did not end within two minutes");
    }
    for (const QByteArray &linea : hijo.readAllStandardOutput().split('\n')) {
        if (linea.startsWith("T "))
            e.marcas.insert(QString::fromLatin1(linea.split(' ').value(1)), linea.split(' ').value(2).toLongLong());
        else if (linea.startsWith("D "))
            e.dialogos << QString::fromUtf8(linea.mid(2));
    }
    Exigir(hijo.exitStatus() == QProcess::NormalExit && hijo.exitCode() == 0,
           QStringLiteral("the program ended with code %1").arg(hijo.exitCode()));
    return e;
}

QString Carpeta_Usuario_En(const QString &raiz)
{
    return QDir(raiz).filePath(QStringLiteral("xdg_data_home/") + Nombre_Carpeta_Producto(false));
}

// The user folder that a complete first run leaves, made once per process.
const QString &Plantilla_Habitual()
{
    static QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/vandolin-bench-arranque-XXXXXX"));
    static const QString usuario = [] {
        Preparar_Carpeta_Programa(raiz.filePath(QStringLiteral("prog")));
        Copiar_Carpeta(QStringLiteral(VANDOLIN_BIN_DIR "/Datos"), Carpeta_Usuario_En(raiz.path()) + QStringLiteral("/Datos"));
        Ejecutar_Una_Vez(raiz.path(), true);
        return Carpeta_Usuario_En(raiz.path());
    }();
    return usuario;
}

enum class tCaso { Primera, Habitual };

void Arranque(benchmark::State &estado, tCaso caso, bool conSplash)
{
    QMap<QString, double> sumas;
    QStringList dialogos;
    try {
        for (auto _ : estado) {
            estado.PauseTiming();
            QTemporaryDir raiz(QDir::tempPath() + QStringLiteral("/vandolin-bench-arranque-XXXXXX"));
            Preparar_Carpeta_Programa(raiz.filePath(QStringLiteral("prog")));
            if (caso == tCaso::Primera)
                Copiar_Carpeta(QStringLiteral(VANDOLIN_BIN_DIR "/Datos"), Carpeta_Usuario_En(raiz.path()) + QStringLiteral("/Datos"));
            else
                Copiar_Carpeta(Plantilla_Habitual(), Carpeta_Usuario_En(raiz.path()));
            estado.ResumeTiming();
            const tEjecucion e = Ejecutar_Una_Vez(raiz.path(), !conSplash);
            const qint64 inicio = e.lanzada;
            estado.SetIterationTime(double(e.marcas.value(QStringLiteral("inactivo"), inicio) - inicio) / 1000.0);
            sumas[QStringLiteral("proceso_ms")] += double(e.marcas.value(QStringLiteral("entrada")) - inicio);
            sumas[QStringLiteral("qapp_ms")] += double(e.desde("entrada", "qapp"));
            sumas[QStringLiteral("splash_ms")] += double(e.desde("qapp", "splash"));
            sumas[QStringLiteral("ventana_ms")] += double(e.desde("splash", "ventana"));
            sumas[QStringLiteral("inactivo_ms")] += double(e.desde("ventana", "inactivo"));
            sumas[QStringLiteral("diario_ms")] += double(e.desde("diario_inicio", "diario"));
            sumas[QStringLiteral("cierre_ms")] += double(e.desde("cierre_inicio", "fin"));
            sumas[QStringLiteral("dialogos")] += double(e.dialogos.size());
            if (e.marcas.contains(QStringLiteral("diario_ya_abierto")))
                sumas[QStringLiteral("diario_inicio_arranque")] += 1;
            dialogos = e.dialogos;
        }
    } catch (const std::exception &error) {
        estado.SkipWithError(error.what());
        return;
    }
    for (auto s = sumas.cbegin(); s != sumas.cend(); ++s)
        estado.counters[s.key().toStdString()] = s.value() / double(estado.iterations());
    for (const QString &d : dialogos)
        std::fprintf(stderr, "  message box answered: %s\n", qPrintable(d));
}

BENCHMARK_CAPTURE(Arranque, primera_con_splash, tCaso::Primera, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK_CAPTURE(Arranque, primera_sin_splash, tCaso::Primera, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(Arranque, habitual_con_splash, tCaso::Habitual, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK_CAPTURE(Arranque, habitual_sin_splash, tCaso::Habitual, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], OpcionHijo) == 0)
        return Ejecutar_Hijo(argv[0], argc > 2 && std::strcmp(argv[2], OpcionSinSplash) == 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

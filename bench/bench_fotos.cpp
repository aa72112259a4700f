// The Pictures album over 5,000 diary entries with a picture (640 x 480 JPEG each): the card
// view with the album's thumbnail cells, 5 columns by 3 rows in a 1000 x 700 area, as the
// window lays it out.  Measured: showing a page of cards far from the previous one (moving the
// current card a page on and painting the viewport: only the cards in view are decoded), the
// same page painted again (from the cache), and the first page after opening the query.
// Counters: "decoded" pictures per page, "cache_mb" held by the thumbnail cache and
// "peak_rss_mb", the process's peak resident memory so far.  The data is made once and kept in
// a folder under /tmp.

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "grids/ModeloGrid.h"
#include "grids/VistaFichas.h"
#include "modules/Fotos.h"

#include "ApoyoMedidas.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vandolin;

namespace {

constexpr int Fotos = 5000;
constexpr int Columnas = 5, FilasPagina = 3;
const QString Clave = QStringLiteral("clave de medida");

QApplication &Aplicacion()
{
    static int argc = 1;
    static char nombre[] = "bench_fotos";
    static char *argv[] = {nombre, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

QByteArray Foto(int n)
{
    QImage imagen(640, 480, QImage::Format_RGB32);
    QPainter p(&imagen);
    QLinearGradient degradado(0, 0, 640, 480);
    degradado.setColorAt(0, QColor::fromHsv((n * 37) % 360, 180, 230));
    degradado.setColorAt(1, QColor::fromHsv((n * 91) % 360, 200, 90));
    p.fillRect(imagen.rect(), degradado);
    p.setPen(Qt::white);
    p.drawText(imagen.rect(), Qt::AlignCenter, QString::number(n));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "JPG", 85);
    return bytes;
}

tDefTabla Tabla()
{
    tDefTabla t;
    t.nombre = QStringLiteral("BdFotosMedida");
    t.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0},
                {QStringLiteral("Fecha"), tTipoCampo::FechaHora, 0},
                {QStringLiteral("sNombre"), tTipoCampo::Texto, 60},
                {QStringLiteral("mNotas"), tTipoCampo::Memo, 0},
                {QStringLiteral("Imagen"), tTipoCampo::Blob, 0}};
    Registrar_Tabla(t);
    return t;
}

QString CarpetaDatos()
{
    static const QString carpeta = [] {
        const tDefTabla t = Tabla(); // registered on every run
        return medidas::Carpeta_Datos_Guardada(QStringLiteral("vandolin-bench-fotos-5k"), [&t](const QString &c) {
            tConexionSqlCipher bd(c);
            bd.Agregar_Clave(Clave);
            bd.Fijar_Clave_Nuevas_Tablas(Clave);
            bd.crearTabla(t);
            tTransaccionBd tr(bd);
            for (int n = 1; n <= Fotos; ++n)
                bd.ejecutar(QStringLiteral("insert into BdFotosMedida (Fecha, sNombre, mNotas, Imagen) values (?, ?, ?, ?)"),
                            {QDateTime(QDate(2000, 1, 1), QTime(12, 0)).addSecs(qint64(n) * 86400),
                             QStringLiteral("Entrada %1").arg(n), n % 3 ? QVariant() : QVariant(QStringLiteral("Notas")),
                             Foto(n)});
            tr.confirmar();
        });
    }();
    return carpeta;
}

// The album's card view over the query, laid out as the window does it.
struct Album
{
    tConexionSqlCipher bd{CarpetaDatos()};
    tDataset qry{&bd, QStringLiteral("QryFotos")};
    tModeloGrid modelo;
    tVistaFichas vista;
    tDelegadoMiniatura *delegado = new tDelegadoMiniatura(&vista);

    Album()
    {
        bd.Agregar_Clave(Clave);
        qry.fijarSql({QStringLiteral("select * from BdFotosMedida"), QStringLiteral("where not (Imagen is NULL)"),
                      QStringLiteral("order by Fecha")});
        qry.Abrir();
        QVector<tColumnaGrid> columnas;
        for (const char *campo : {"Fecha", "Imagen", "sNombre", "mNotas"}) {
            tColumnaGrid c;
            c.nombreCampo = QString::fromLatin1(campo);
            c.tipo = qry.Campo(c.nombreCampo).tipo();
            columnas << c;
        }
        modelo.fijarColumnas(columnas);
        modelo.fijarDataset(&qry);
        vista.fijarOcultarFilasVacias(false);
        vista.fijarAutoAltura(false, 1);
        vista.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        vista.setModel(&modelo);
        vista.setItemDelegateForColumn(1, delegado);
        vista.fijarFilas({0, 1});
        vista.resize(1000, 700);
        vista.show();
        QApplication::processEvents();
        const QSize area = vista.viewport()->size();
        vista.fijarAltoImagen(Alto_Imagen_Fotos(area.height(), FilasPagina));
        vista.fijarAnchoFicha(Ancho_Ficha_Fotos(area.width(), Columnas));
    }
    ~Album() { modelo.fijarDataset(nullptr); }

    // The current card moves to a row and the viewport is painted.
    void MostrarPagina(int fila)
    {
        modelo.fijarFilaActual(fila);
        const QModelIndex indice = modelo.index(fila, 0);
        vista.setCurrentIndex(indice);
        vista.scrollTo(indice);
        Pintar();
    }
    // Paints the viewport as the screen would (into an image, whatever the platform shows).
    void Pintar()
    {
        QImage destino(vista.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        vista.viewport()->render(&destino);
    }
};

void BM_Fotos_PaginaNueva(benchmark::State &estado)
{
    Aplicacion();
    Album album;
    const int pagina = Columnas * FilasPagina;
    int fila = 0, decodificadas = 0, paginas = 0;
    for (auto _ : estado) {
        fila = (fila + 17 * pagina) % Fotos;
        const int antes = album.delegado->Cache().Num_Decodificadas();
        album.MostrarPagina(fila);
        decodificadas += album.delegado->Cache().Num_Decodificadas() - antes;
        ++paginas;
    }
    estado.counters["decoded"] = paginas ? double(decodificadas) / paginas : 0;
    estado.counters["cache_mb"] = album.delegado->Cache().Kb_Usados() / 1024.0;
    estado.counters["peak_rss_mb"] = medidas::Pico_Memoria_Mb();
}
BENCHMARK(BM_Fotos_PaginaNueva)->Unit(benchmark::kMillisecond);

void BM_Fotos_PaginaEnCache(benchmark::State &estado)
{
    Aplicacion();
    Album album;
    album.MostrarPagina(Fotos / 2);
    for (auto _ : estado)
        album.Pintar();
    estado.counters["cache_mb"] = album.delegado->Cache().Kb_Usados() / 1024.0;
    estado.counters["peak_rss_mb"] = medidas::Pico_Memoria_Mb();
}
BENCHMARK(BM_Fotos_PaginaEnCache)->Unit(benchmark::kMillisecond);

// Opening the query, laying out 5,000 cards and painting the last page (the window's first show).
void BM_Fotos_Apertura(benchmark::State &estado)
{
    Aplicacion();
    for (auto _ : estado) {
        Album album;
        album.MostrarPagina(Fotos - 1);
        benchmark::DoNotOptimize(album.vista.fichasPorLinea());
    }
    estado.counters["peak_rss_mb"] = medidas::Pico_Memoria_Mb();
}
BENCHMARK(BM_Fotos_Apertura)->Unit(benchmark::kMillisecond);

} // namespace

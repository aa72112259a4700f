// The Pictures window over a copy of the sample databases: card arithmetic, page navigation,
// card hints, the Diary's filters, the remembered state, the image viewer on double click and
// the thumbnail cache.

#include "support/DatosMuestra.h"
#include "support/Fixtures.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "grids/BuscarTexto.h"
#include "grids/LocalizarRegistro.h"
#include "grids/ModeloGrid.h"
#include "grids/VistaFichas.h"
#include "modules/Fotos.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "settings/Traductor.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// --- pure rules ---------------------------------------------------------------------------

TEST(ReglasFotos, AnchoDeFichaPorColumnas)
{
    // Each expected width is the column's share of the width, less SangriaFichas, less a further
    // amount; for example 800 px in 4 columns gives 200 − SangriaFichas − 6.
    const struct { int ancho, columnas, esperado; } casos[] = {
        {800, 4, 200 - SangriaFichas - 6}, // 26 / 4 = 6
        {800, 5, 160 - SangriaFichas - 5},
        {1000, 2, 500 - SangriaFichas - 14},
        {900, 15, 60 - SangriaFichas - 1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Ancho_Ficha_Fotos(c.ancho, c.columnas), c.esperado) << c.ancho << " / " << c.columnas;
}

TEST(ReglasFotos, AltoDeImagenPorFilas)
{
    // For example, 600 px in 3 rows gives 200 per row, and the expected height takes 8, then the
    // row count 3, then 7 away from that.
    EXPECT_EQ(Alto_Imagen_Fotos(600, 3), 200 - 8 - 3 - 7);
    EXPECT_EQ(Alto_Imagen_Fotos(600, 2), 300 - 12 - 2 - 7);
    EXPECT_EQ(Alto_Imagen_Fotos(500, 10), 50 - 2 - 10 - 7);
}

TEST(ReglasFotos, PaginasDeFichas)
{
    // Pages here are rows 0–3, 4–7 and 8–9. Forward moves one page, but a jump past the end stops
    // at the last row (5 → 9) and a row already on the last page stays (8 → 8). Back moves one
    // page unless the row is on the first page (6 → 2, 3 → 3). With no rows the result is -1.
    const struct { int actual, total, pagina; bool adelante; int esperado; } casos[] = {
        {0, 10, 4, true, 4},   // one page forward
        {4, 10, 4, true, 8},   // into the last, partial page
        {5, 10, 4, true, 9},   // a partial last page: to the last row
        {8, 10, 4, true, 8},   // on the last page: stays
        {9, 10, 4, true, 9},
        {3, 10, 4, false, 3},  // on the first page: stays
        {0, 10, 4, false, 0},
        {6, 10, 4, false, 2},
        {2, 3, 4, true, 2},    // one page only
        {0, 0, 4, true, -1},   // no rows
    };
    for (const auto &c : casos)
        EXPECT_EQ(Fila_Pagina_Fotos(c.actual, c.total, c.pagina, c.adelante), c.esperado)
            << c.actual << " of " << c.total << (c.adelante ? " forward" : " back");
}

TEST(ReglasFotos, HintDeFicha)
{
    // Pet and date are separated by four spaces, and the entry's name follows on the next line;
    // notes, when there are any, come after a line of fifteen dashes.
    EXPECT_EQ(Hint_Foto("Rex", "3/5/2020", "Vaccine", QString()), QStringLiteral("Rex    3/5/2020\nVaccine"));
    EXPECT_EQ(Hint_Foto("Rex", "3/5/2020", "Vaccine", "Second dose\nin May"),
              QStringLiteral("Rex    3/5/2020\nVaccine\n---------------\nSecond dose\nin May"));
}

// Builds a one-colour JPEG in memory at quality 80, so the cache tests need no files.
QByteArray Jpeg(const QSize &tamano, QColor color)
{
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "JPG", 80);
    return bytes;
}

TEST(CacheMiniaturas, DecodificaUnaVezAlTamanoDibujado)
{
    tCacheMiniaturas cache(1024);
    const QByteArray grande = Jpeg({1600, 1200}, Qt::red);
    // Key 7; the thumbnail must fit inside the requested 160 by 120 box.
    const QImage primera = cache.Miniatura(7, grande, {160, 120});
    ASSERT_FALSE(primera.isNull());
    EXPECT_LE(primera.width(), 160);
    EXPECT_LE(primera.height(), 120);
    // Same key, same bytes, same size: served from the cache, so there is still only one decode.
    cache.Miniatura(7, grande, {160, 120});
    EXPECT_EQ(cache.Num_Decodificadas(), 1);
    // Another size or other bytes under the same key is another picture.
    cache.Miniatura(7, grande, {80, 60});
    // A second size and then other bytes under key 7 each cost a new decode, giving 3 in all.
    cache.Miniatura(7, Jpeg({1600, 1200}, Qt::blue), {160, 120});
    EXPECT_EQ(cache.Num_Decodificadas(), 3);
}

TEST(CacheMiniaturas, AcotadaYSinFallarConBytesMalos)
{
    tCacheMiniaturas cache(200); // kilobytes
    const QByteArray foto = Jpeg({800, 600}, Qt::green);
    // Fifty thumbnails must push earlier ones out, so the cache stays within its 200 KB and keeps
    // fewer than fifty.
    for (int clave = 0; clave < 50; ++clave)
        cache.Miniatura(clave, foto, {200, 150});
    EXPECT_LE(cache.Kb_Usados(), 200);
    EXPECT_LT(cache.Num_Guardadas(), 50);
    // Bytes that are not a picture, or no bytes at all, give a null image instead of a failure.
    EXPECT_TRUE(cache.Miniatura(99, QByteArray("not a picture"), {100, 100}).isNull());
    EXPECT_TRUE(cache.Miniatura(99, QByteArray(), {100, 100}).isNull());
}

// --- the window ---------------------------------------------------------------------------

class PruebasFotos : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { Cerrar_Idioma(); }

    void SetUp() override
    {
        m_muestra.capturas.preguntasEnAvisos = true;
        // A failure while preparing the sample data stops SetUp, and with it the test.
        ASSERT_NO_FATAL_FAILURE(m_muestra.Preparar(true));
        Registrar_Modulos();
        // Remembered window parameters and card hints are on, and the saved state starts empty, so
        // nothing carries over from an earlier test.
        Opciones().ParamVentanas = true;
        Opciones().VerHintsModuloFotos = true;
        Opciones().EstadoFotos = trEstadoModulo();
    }

    void TearDown() override
    {
        // The window goes before the sample data that its queries run on.
        m_ventana.reset();
    }

    TFormFotos *abrir()
    {
        // Any earlier window is destroyed first, so only one TFormFotos lives at a time.
        m_ventana.reset();
        auto *v = new TFormFotos;
        m_ventana.reset(v);
        v->resize(900, 700);
        v->show();
        // Waiting for the window to be exposed gives the viewport its real size before any card
        // geometry is measured; EXPECT is used because the helper returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
        QCoreApplication::processEvents();
        return v;
    }
    // Returns the first value of the query, so it also serves for min, max and pMascota, not only
    // counts.
    qint64 escalar(const QString &sql) { return m_muestra.Contar(sql); }
    QString campo(TFormFotos &v, int fila, const char *nombre)
    {
        return v.Modelo()->Valor(fila, v.Modelo()->Columna_De_Campo(QString::fromLatin1(nombre))).toString();
    }

    pruebas::DatosMuestra m_muestra; // first in, last out: the windows go before the data
    // These are only aliases into m_muestra, which owns the warnings and the data module.
    QStringList &m_avisos = m_muestra.avisos;
    std::unique_ptr<TFormModuloDatos> &m_datos = m_muestra.datos;
    std::unique_ptr<QWidget> m_ventana;
};

TEST_F(PruebasFotos, SoloEntradasConImagenYLaMasNuevaALaVista)
{
    const qint64 conImagen = escalar(QStringLiteral("select count(*) from BdPpal where Imagen is not null"));
    ASSERT_GT(conImagen, 0);
    ASSERT_GT(escalar(QStringLiteral("select count(*) from BdPpal where Imagen is null")), 0)
        << "the sample data should hold entries without a picture";
    TFormFotos *v = abrir();
    // Only entries with a picture are listed, and the last row starts out current and shown.
    EXPECT_EQ(v->Modelo()->rowCount(), conImagen);
    EXPECT_EQ(v->Modelo()->filaActual(), v->Modelo()->rowCount() - 1);
    EXPECT_EQ(v->Vista_Fichas()->currentIndex().row(), v->Modelo()->rowCount() - 1);
    EXPECT_TRUE(v->AccUltimaFoto->isEnabled());
}

TEST_F(PruebasFotos, CuatroColumnasEnOchocientosPixeles)
{
    TFormFotos *v = abrir();
    tVistaFichas *fichas = v->Vista_Fichas();
    // Adds the frame and scroll-bar width to 800 so that the viewport, where the cards go, ends up
    // exactly 800 px wide.
    fichas->setFixedWidth(800 + fichas->width() - fichas->viewport()->width());
    QCoreApplication::processEvents();
    ASSERT_EQ(fichas->viewport()->width(), 800);
    v->Fijar_Columnas(4);
    // The same numbers as the first case of AnchoDeFichaPorColumnas.
    EXPECT_EQ(fichas->anchoFicha(), 200 - SangriaFichas - 6);
    EXPECT_EQ(fichas->fichasPorLinea(), 4);
    EXPECT_EQ(v->findChild<QComboBox *>(QStringLiteral("Columnas"))->currentText(), QStringLiteral("4"));
    // Choosing in the list applies at once.
    v->findChild<QComboBox *>(QStringLiteral("Filas"))->setCurrentText(QStringLiteral("2"));
    // The image height is computed again from the viewport's height for 2 rows.
    EXPECT_EQ(fichas->altoImagen(), Alto_Imagen_Fotos(fichas->viewport()->height(), 2));
}

TEST_F(PruebasFotos, PaginasEnLosExtremosNoMueven)
{
    TFormFotos *v = abrir();
    // A 2 by 2 grid makes each page 4 cards, so the page steps below go 0, 0, 4, the last row, and
    // the last row again.
    v->Fijar_Columnas(2);
    v->Fijar_Filas(2);
    const int total = v->Modelo()->rowCount();
    ASSERT_GT(total, 4) << "paging needs more than one page of pictures";
    v->AccPrimeraFoto->trigger();
    EXPECT_EQ(v->Modelo()->filaActual(), 0);
    v->AccPagFotoAnt->trigger();
    EXPECT_EQ(v->Modelo()->filaActual(), 0);
    v->AccPagFotoSig->trigger();
    EXPECT_EQ(v->Modelo()->filaActual(), 4);
    EXPECT_EQ(v->Vista_Fichas()->currentIndex().row(), 4);
    v->AccUltimaFoto->trigger();
    EXPECT_EQ(v->Modelo()->filaActual(), total - 1);
    v->AccPagFotoSig->trigger();
    EXPECT_EQ(v->Modelo()->filaActual(), total - 1);
}

TEST_F(PruebasFotos, HintConYSinNotas)
{
    // The oldest and the newest pictured entries; one is stripped of notes and the other is given
    // a single line.
    const qint64 sin = escalar(QStringLiteral("select min(Id) from BdPpal where Imagen is not null"));
    const qint64 con = escalar(QStringLiteral("select max(Id) from BdPpal where Imagen is not null"));
    m_datos->DbBds()->ejecutar(QStringLiteral("update BdPpal set mNotas = NULL where Id = ?"), {sin});
    m_datos->DbBds()->ejecutar(QStringLiteral("update BdPpal set mNotas = 'Line one' where Id = ?"), {con});
    TFormFotos *v = abrir();
    int filaSin = -1, filaCon = -1;
    // The model's order is not assumed; the rows are found by their keys.
    for (int fila = 0; fila < v->Modelo()->rowCount(); ++fila) {
        const qint64 clave = v->Modelo()->Clave(fila).toLongLong();
        if (clave == sin)
            filaSin = fila;
        if (clave == con)
            filaCon = fila;
    }
    ASSERT_GE(filaSin, 0);
    ASSERT_GE(filaCon, 0);
    const QString hintSin = v->Hint_Ficha(filaSin);
    // Without notes the hint has exactly two lines: pet and date, then the name.
    EXPECT_EQ(hintSin.split('\n').size(), 2) << hintSin.toStdString();
    EXPECT_TRUE(hintSin.startsWith(campo(*v, filaSin, "sMascota") + QStringLiteral("    ")));
    EXPECT_TRUE(hintSin.endsWith(campo(*v, filaSin, "sNombre")));
    EXPECT_TRUE(v->Hint_Ficha(filaCon).endsWith(QStringLiteral("\n---------------\nLine one")));

    // The card under the mouse shows it as its tool tip.
    v->Ultima_Foto();
    tVistaFichas *fichas = v->Vista_Fichas();
    const QPoint punto = fichas->Rect_Ficha(v->Modelo()->filaActual()).center();
    QHelpEvent ayuda(QEvent::ToolTip, punto, fichas->viewport()->mapToGlobal(punto));
    // A tool-tip event sent to the viewport at the centre of the current card must show the same
    // text that Hint_Ficha gives.
    QCoreApplication::sendEvent(fichas->viewport(), &ayuda);
    EXPECT_EQ(QToolTip::text(), v->Hint_Ficha(v->Modelo()->filaActual()));

    Opciones().VerHintsModuloFotos = false;
    // With hints off, even an entry with notes gets an empty hint.
    EXPECT_TRUE(v->Hint_Ficha(filaCon).isEmpty());
}

TEST_F(PruebasFotos, FiltrosDelDiario)
{
    const qint64 mascota = escalar(QStringLiteral("select pMascota from BdPpal where Imagen is not null limit 1"));
    const qint64 suyas =
        escalar(QStringLiteral("select count(*) from BdPpal where Imagen is not null and pMascota = %1").arg(mascota));
    TFormFotos *v = abrir();
    const int todas = v->Modelo()->rowCount();
    const int i = v->luFiltroMascota->findData(mascota);
    // The pet must appear in the filter list past its first item.
    ASSERT_GT(i, 0);
    v->luFiltroMascota->setCurrentIndex(i);
    EXPECT_EQ(v->Modelo()->rowCount(), suyas);
    // Choosing a pet both narrows the list and sets the module's filter text.
    EXPECT_EQ(*m_datos->Filtro_Modulo(*m_datos->QryFotos), QStringLiteral("(pMascota = %1)").arg(mascota));

    // A typed quote is text to find, never SQL; the list is empty, nothing fails.
    v->edFiltroCampo->setText(QStringLiteral("x' or '1'='1"));
    v->Aplicar_Filtros();
    // An empty list means the quote was matched as plain text; with no rows, viewing is disabled
    // and paging forward does nothing.
    EXPECT_EQ(v->Modelo()->rowCount(), 0);
    EXPECT_FALSE(v->AccVerFotos->isEnabled());
    v->AccPagFotoSig->trigger(); // nothing to do, nothing fails

    v->Suprimir_Filtros();
    EXPECT_EQ(v->Modelo()->rowCount(), todas);
    // Removing the filters brings back every row and empties the module's filter.
    EXPECT_TRUE(m_datos->Filtro_Modulo(*m_datos->QryFotos)->isEmpty());
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasFotos, EstadoGuardadoYRestaurado)
{
    TFormFotos *v = abrir();
    v->Fijar_Columnas(7);
    v->Fijar_Filas(4);
    v->cbFiltroAnio->setCurrentIndex(v->cbFiltroAnio->findData(2019));
    // Closing stores the state in Opciones().EstadoFotos and closes QryFotos.
    v->close();
    EXPECT_EQ(Opciones().EstadoFotos.Marcador, 255);
    EXPECT_FALSE(m_datos->QryFotos->activo());

    // Reopening restores the columns, the rows and the year filter.
    v = abrir();
    EXPECT_EQ(v->Columnas(), 7);
    EXPECT_EQ(v->Filas(), 4);
    EXPECT_EQ(v->cbFiltroAnio->currentData().toInt(), 2019);

    // Without remembered parameters: 5 by 3 and no filters.
    v->close();
    Opciones().ParamVentanas = false;
    // With ParamVentanas off, the saved state is ignored and the defaults apply.
    v = abrir();
    EXPECT_EQ(v->Columnas(), ColumnasFotosDefecto);
    EXPECT_EQ(v->Filas(), FilasFotosDefecto);
    EXPECT_EQ(v->cbFiltroAnio->currentIndex(), 0);
}

TEST_F(PruebasFotos, DobleClicAbreElVisor)
{
    int llamadas = 0;
    QString campoImagen;
    // A stub viewer counts its calls and records the name of the image field it was given.
    Servicios_Comun().verImagenes = [&](tDataSource *, const QString &, const QString &, const QString &imagen,
                                        const QString &, const QString &) {
        ++llamadas;
        campoImagen = imagen;
    };
    TFormFotos *v = abrir();
    tVistaFichas *fichas = v->Vista_Fichas();
    const QPoint punto = fichas->Rect_Ficha(v->Modelo()->filaActual()).center();
    QTest::mouseDClick(fichas->viewport(), Qt::LeftButton, {}, punto);
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(campoImagen, QStringLiteral("Imagen"));
    // Outside every card nothing opens.
    QTest::mouseDClick(fichas->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(llamadas, 1);
}

TEST_F(PruebasFotos, SoloSeDecodificanLasFichasALaVista)
{
    // Every entry is given a picture, so there are far more rows than fit on one 2 by 2 page.
    m_datos->DbBds()->ejecutar(QStringLiteral(
        "update BdPpal set Imagen = (select Imagen from BdPpal where Imagen is not null limit 1) where Imagen is null"));
    TFormFotos *v = abrir();
    v->Fijar_Columnas(2);
    v->Fijar_Filas(2);
    ASSERT_GT(v->Modelo()->rowCount(), 8);
    v->Primera_Foto();
    tVistaFichas *fichas = v->Vista_Fichas();
    // The count is read after emptying the cache, so only decodes from the repaint below are
    // measured.
    v->Delegado_Miniaturas()->Cache().Vaciar();
    const int antes = v->Delegado_Miniaturas()->Cache().Num_Decodificadas();
    // repaint paints at once, so the decodes have happened by the next line.
    fichas->viewport()->repaint();
    const int pintadas = v->Delegado_Miniaturas()->Cache().Num_Decodificadas() - antes;
    EXPECT_GT(pintadas, 0);
    EXPECT_LE(pintadas, 2 * 3); // the page and at most a partly shown next line
    fichas->viewport()->repaint();
    // A second paint of the same page is served from the cache and decodes nothing new.
    EXPECT_EQ(v->Delegado_Miniaturas()->Cache().Num_Decodificadas() - antes, pintadas);
}

// The shared locate command on the album lists only entries with a picture and makes the
// chosen one current.
TEST_F(PruebasFotos, LocalizarEntreLasFotos)
{
    Registrar_Busqueda();
    TFormFotos *v = abrir();
    const int fotos = v->Modelo()->rowCount();
    int listadas = -1;
    qint64 elegida = -1;
    // Mensaje_Localizar blocks in a modal dialog, so a timer polls the top-level windows every 20
    // ms and acts once the dialog's query is open; it stops before clicking, so it acts only once.
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<TFormLocalizarRegistro *>(w);
            if (!d || !d->isVisible() || !d->Query() || !d->Query()->activo())
                continue;
            vigia.stop();
            // The dialog's record counter must equal the album's rows, which proves that only
            // pictured entries are listed.
            listadas = d->PanelNumReg->text().toInt();
            d->GridDatos->setCurrentIndex(d->GridDatos->model()->index(0, 0));
            elegida = d->GridDatos->model()->index(0, 0).data(RolClave).toLongLong();
            d->BtnAceptar->click();
        }
    });
    vigia.start();
    v->Primera_Foto();
    v->Ultima_Foto();
    v->Mensaje_Localizar();
    EXPECT_EQ(listadas, fotos);
    ASSERT_GT(elegida, 0);
    // The first listed entry becomes current, and the card view follows it.
    EXPECT_EQ(Clave_Actual(*m_datos->QryFotos), elegida);
    EXPECT_EQ(v->Vista_Fichas()->currentIndex().row(), v->Modelo()->filaActual());
}

// The shared repeat-search command walks the album in its order and the card view follows.
TEST_F(PruebasFotos, RepetirBusquedaEnElAlbum)
{
    Registrar_Busqueda();
    TFormFotos *v = abrir();
    ASSERT_GT(v->Modelo()->rowCount(), 2);
    const qint64 clave = v->Modelo()->Clave(2).toLongLong();
    // Gives the third row's entry a name no other entry has, and refreshes the query so the model
    // sees it.
    m_datos->DbBds()->ejecutar(QStringLiteral("update BdPpal set sNombre = 'Zq unique entry' where Id = ?"), {clave});
    m_datos->QryFotos->Refrescar();
    TFormBuscarTexto *buscar = FormBuscarTexto();
    // Mixed case, not case-sensitive and not exact, so "zq UNIQUE" matches "Zq unique entry" as
    // part of the name.
    buscar->cbTextoBuscado->setEditText(QStringLiteral("zq UNIQUE"));
    buscar->cbCampoBusqueda->setCurrentIndex(0);
    buscar->chbCaseSensitive->setChecked(false);
    buscar->chbTextoExacto->setChecked(false);
    // Starting from the first row makes sure the search has to move forward to reach the entry.
    v->Primera_Foto();
    v->Mensaje_Buscar(true);
    EXPECT_EQ(Clave_Actual(*m_datos->QryFotos), clave);
    EXPECT_EQ(v->Vista_Fichas()->currentIndex().row(), v->Modelo()->filaActual());
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
    // Again: nothing further, the entry stays current.
    v->Mensaje_Buscar(true);
    EXPECT_EQ(Clave_Actual(*m_datos->QryFotos), clave);
    // The failed repeat leaves the entry current and adds exactly one warning.
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_TRUE(m_avisos.first().contains(QStringLiteral("has not been found again")));
}

} // namespace

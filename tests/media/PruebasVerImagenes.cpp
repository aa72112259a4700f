// The image viewer and the printed picture page: fit, zoom and panning arithmetic, the settings
// blocks, the viewer walking the sample diary's pictures, saving a JPEG, and the print dialog.

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "media/QRepPreview.h"
#include "media/VerImagenes.h"
#include "media/VerImagenesCore.h"
#include "media/VerImagenesPrintDlg.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "support/Fixtures.h"
#include "support/IdiomaIngles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace vandolin;


// --- arithmetic ------------------------------------------------------------------------------

TEST(VisorCalculos, ZoomStepsFromAStartAndAtTheEnds)
{
    // Each row gives a current zoom step, a start percentage and the steps expected after one step
    // up and one step down. With step 0 the start percentage picks the neighbouring steps: 100 %
    // goes up to step 10 (shown as "150 %" below) and down to step 8. A start under the table's
    // lowest entry gives step 1 both ways, and one above its highest gives 18 both ways. Once a
    // step is set it only moves by one and stops at 1 and 18.
    const struct { int paso, inicio, arriba, abajo; } casos[] = {
        {0, 100, 10, 8},     // real size: 150 % up, 70 % down
        {0, 37, 7, 6},       // a fitted picture shown at 37 %: 50 % up, 30 % down
        {0, 4, 1, 1},        // below the table
        {0, 20000, 18, 18},  // above it
        {18, 100, 18, 17},
        {1, 100, 2, 1},
        {9, 3, 10, 8},       // with a step set the start no longer counts
    };
    // The step and the start are streamed into each failure message, so a failing row can be told
    // apart from the others.
    for (const auto &c : casos) {
        EXPECT_EQ(Paso_Zoom_Aumentado(c.paso, c.inicio), c.arriba) << c.paso << " " << c.inicio;
        EXPECT_EQ(Paso_Zoom_Reducido(c.paso, c.inicio), c.abajo) << c.paso << " " << c.inicio;
    }
    // Steps 1 and 18 map to 5 % and 10000 %; an out-of-range step such as 19 gives 0 rather than a
    // percentage.
    EXPECT_EQ(Porcentaje_Zoom_Imagen(1), 5);
    EXPECT_EQ(Porcentaje_Zoom_Imagen(18), 10000);
    EXPECT_EQ(Porcentaje_Zoom_Imagen(19), 0);
    // Real size always starts at 100 % whatever the two sizes are; proportional starts at the
    // ratio of the two values, 300 of 400 being 75 %.
    EXPECT_EQ(Porcentaje_Inicio_Zoom(tModoAjuste::TamanoReal, 50, 400), 100);
    EXPECT_EQ(Porcentaje_Inicio_Zoom(tModoAjuste::Proporcional, 300, 400), 75);
}

TEST(VisorCalculos, FitModes)
{
    // The panel is square, so a 2:1 picture in proportional mode is bound by width and a 1:2
    // picture by height.
    const QSize panel(300, 300);
    // 400x200 scaled to a width of 300 gives a height near 150, centred from y = (300 - 150) / 2 =
    // 75; the expected height is 149.
    EXPECT_EQ(Rect_Ajuste(tModoAjuste::Proporcional, QSize(400, 200), panel), QRect(0, 75, 300, 149));
    EXPECT_EQ(Rect_Ajuste(tModoAjuste::Proporcional, QSize(200, 400), panel).size(), QSize(150, 299));
    EXPECT_EQ(Rect_Ajuste(tModoAjuste::Estirar, QSize(400, 200), panel), QRect(0, 0, 300, 300));
    // A real-size picture smaller than the panel is centred: x = (300 - 100) / 2 = 100 and y =
    // (300 - 50) / 2 = 125.
    EXPECT_EQ(Rect_Ajuste(tModoAjuste::TamanoReal, QSize(100, 50), panel), QRect(100, 125, 100, 50));
    // A real-size picture wider than the panel is still centred, so x becomes negative: (300 -
    // 400) / 2 = -50.
    EXPECT_EQ(Rect_Ajuste(tModoAjuste::TamanoReal, QSize(400, 200), panel), QRect(-50, 50, 400, 200));
    // At 150 % a 100x50 picture becomes 150x75, centred at x = 75 and y = (300 - 75) / 2 = 112.5,
    // truncated to 112.
    EXPECT_EQ(Rect_Zoom(QSize(100, 50), panel, 150), QRect(75, 112, 150, 75));
    // An empty picture size must give an empty rectangle rather than a division by zero.
    EXPECT_TRUE(Rect_Ajuste(tModoAjuste::Proporcional, QSize(), panel).isEmpty());
}

TEST(VisorCalculos, PanningLeavesNoGap)
{
    const QSize panel(300, 200);
    // The offset is clamped so the picture never leaves empty space inside the panel on an axis
    // where it is larger. The allowed range is from panel minus picture up to 0, for example
    // -300..0 across and -200..0 down for a 600x400 picture in 300x200. On an axis where the
    // picture is smaller than the panel, the offset is kept as given.
    const struct { QPoint pos; QSize imagen; QPoint esperado; } casos[] = {
        {{10, -20}, {600, 400}, {0, -20}},       // positive offset becomes 0
        {{-400, -250}, {600, 400}, {-300, -200}}, // space at the far side
        {{-100, 50}, {600, 100}, {-100, 50}},    // the short axis is left alone
        {{-300, 0}, {600, 400}, {-300, 0}},      // already at the right edge
    };
    for (const auto &c : casos)
        EXPECT_EQ(Limitar_Desplazamiento(c.pos, c.imagen, panel), c.esperado);
}

TEST(VisorCalculos, StatusTexts)
{
    // With false the colour text reads "16M" and with true "256"; step 0 means no zoom and leaves
    // the zoom panel empty.
    EXPECT_EQ(Texto_Bytes_Visor(1234), QStringLiteral("1234 bytes"));
    EXPECT_EQ(Texto_Formato_Visor(QSize(400, 200), false), QStringLiteral("400 x 200  16M"));
    EXPECT_EQ(Texto_Formato_Visor(QSize(4, 2), true), QStringLiteral("4 x 2  256"));
    EXPECT_EQ(Texto_Zoom_Visor(10), QStringLiteral("150 %"));
    EXPECT_EQ(Texto_Zoom_Visor(0), QString());
}

TEST(VisorCalculos, PrintedPicturePlacement)
{
    // Proportional on a landscape A4 band (277 mm wide, 150 mm available).
    const QRectF ancho = Colocar_Imagen_Impresa(tModoAjuste::Proporcional, QSizeF(100, 50), 277, 150);
    // A 2:1 picture fills the whole 277 mm band width and stays under the 150 mm available height.
    EXPECT_DOUBLE_EQ(ancho.width(), 277);
    EXPECT_DOUBLE_EQ(ancho.height(), 137.5);
    // A 1:2 picture in a 190x200 band is bound by height instead, so the width comes out at half
    // the height.
    const QRectF alto = Colocar_Imagen_Impresa(tModoAjuste::Proporcional, QSizeF(50, 100), 190, 200);
    EXPECT_DOUBLE_EQ(alto.width(), 100);
    EXPECT_DOUBLE_EQ(alto.height(), 199);
    // Stretch keeps the whole band size whatever the picture's proportions, placed at y = 3.
    EXPECT_EQ(Colocar_Imagen_Impresa(tModoAjuste::Estirar, QSizeF(10, 10), 190, 200), QRectF(0, 3, 190, 200));
    // Real size: centred, and a picture wider than the band starts at 0 and is cut.
    EXPECT_EQ(Colocar_Imagen_Impresa(tModoAjuste::TamanoReal, QSizeF(90, 100), 190, 200), QRectF(50, 50, 90, 100));
    // A real-size picture larger than the band is not centred into negative offsets but starts at
    // 0 and is cut to the band.
    EXPECT_EQ(Colocar_Imagen_Impresa(tModoAjuste::TamanoReal, QSizeF(300, 400), 190, 200), QRectF(0, 0, 190, 200));
}

TEST(VisorCalculos, SettingsBlocksAtTheirOffsets)
{
    // The block is filled with 0x55 so any byte that the writer does not own can be seen to
    // survive the write.
    QByteArray visor(170, '\x55');
    tOpcionesVisor v;
    v.valido = true;
    v.estado = 2;
    v.posicion = QRect(10, 20, 640, 480);
    v.modo = tModoAjuste::Proporcional;
    v.pantallaCompleta = true;
    Escribir_Opciones_Visor(visor, v);
    // The state goes to byte 68 and byte 69 reads 1; the window width sits as a 32-bit value at
    // offset 10.
    EXPECT_EQ(quint8(visor[68]), 2);
    EXPECT_EQ(quint8(visor[69]), 1);
    EXPECT_EQ(Leer_Int32(visor, 10), 640);
    EXPECT_EQ(quint8(visor[18]), 0x55); // bytes of other uses stay
    const tOpcionesVisor leido = Leer_Opciones_Visor(visor);
    EXPECT_EQ(leido.posicion, v.posicion);
    EXPECT_EQ(leido.modo, v.modo);
    EXPECT_TRUE(leido.pantallaCompleta);

    // The print block is zero-filled; the paper is stored as a 32-bit value at offset 6, the fit
    // mode at byte 10 and the picture-only flag at byte 11.
    QByteArray imprimir(112, '\0');
    tOpcionesImprimirImagen i;
    i.valido = true;
    i.impresora = 3;
    i.orientacion = 1;
    i.papel = 8;
    i.modo = tModoAjuste::TamanoReal;
    i.soloImagen = true;
    Escribir_Opciones_Imprimir_Imagen(imprimir, i);
    EXPECT_EQ(Leer_Int32(imprimir, 6), 8);
    // Real size is stored as mode byte 0.
    EXPECT_EQ(quint8(imprimir[10]), 0);
    EXPECT_EQ(quint8(imprimir[11]), 1);
    const tOpcionesImprimirImagen j = Leer_Opciones_Imprimir_Imagen(imprimir);
    EXPECT_EQ(j.impresora, 3);
    EXPECT_EQ(j.orientacion, 1);
    // A damaged mode byte falls back to the default.
    imprimir[10] = 9;
    EXPECT_EQ(Leer_Opciones_Imprimir_Imagen(imprimir).modo, tModoAjuste::Proporcional);
}

// --- the viewer on the sample diary -----------------------------------------------------------

namespace {

// Copies the sample database into a temporary folder, opens it with the table key and builds a
// dataset of Id, name and picture ordered by Id, behind a data source. Warnings are collected into
// avisos instead of being shown. The global options and the save-dialog hook are saved here and
// restored in TearDown, because the tests change both.
class PruebaVisor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANDOLIN_BIN_DIR "/Datos/BdPpal.dat"), m_carpeta.fichero(QStringLiteral("BdPpal.dat"))));
        m_bd = std::make_unique<tConexionSqlCipher>(m_carpeta.ruta());
        m_bd->Agregar_Clave(Clave_Tablas());
        m_bd->Adjuntar_Tabla(QStringLiteral("BdPpal"));
        m_ds = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("QryPpal"));
        m_ds->fijarSql({QStringLiteral("SELECT Id, sNombre, Imagen FROM BdPpal ORDER BY Id")});
        m_ds->Abrir();
        m_fuente = std::make_unique<tDataSource>(m_ds.get(), QStringLiteral("DsPpal"), nullptr);
        // Rows whose picture column is null are skipped; i + 1 turns the zero-based row index into
        // the record number that Num_Registro reports.
        for (int i = 0; i < m_ds->Num_Registros(); ++i)
            if (!m_ds->Valor_En_Fila(i, 2).isNull())
                m_conImagen << i + 1;
        ManejadorAvisos m;
        m.avisar = [this](const QString &, const QString &texto, TipoAviso) { avisos << texto; };
        Instalar_Manejador_Avisos(m);
        m_opciones = Opciones();
        m_dialogoSalvar = Dialogo_Salvar_Imagen();
        // Stored window settings and positions are switched off, so each viewer starts from its
        // defaults unless a test turns them back on.
        Opciones().ParamVentanas = false;
        Opciones().PosicionVentanas = false;
    }
    void TearDown() override
    {
        // An empty handler is installed here so later tests do not write into this fixture's list
        // after it is gone.
        Instalar_Manejador_Avisos({});
        Opciones() = m_opciones;
        Dialogo_Salvar_Imagen() = m_dialogoSalvar;
    }

    std::unique_ptr<TFormVerImagenes> Abrir()
    {
        // Arguments are the source, the title pattern with %s, the name field, the picture field
        // and the printed header and footer.
        auto visor = std::make_unique<TFormVerImagenes>(m_fuente.get(), QStringLiteral("[Diary: %s]"),
                                                        QStringLiteral("sNombre"), QStringLiteral("Imagen"),
                                                        QStringLiteral("Head"), QStringLiteral("Foot"));
        // The window is sized and shown so the picture panel has a real size for the fit and
        // panning arithmetic.
        visor->resize(700, 500);
        visor->show();
        return visor;
    }

    pruebas::CarpetaTemporal m_carpeta;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tDataset> m_ds;
    std::unique_ptr<tDataSource> m_fuente;
    QList<int> m_conImagen; // record numbers with a picture
    QStringList avisos;
    trOpciones m_opciones;
    std::function<QString(QWidget *, const QString &, const QString &)> m_dialogoSalvar;
};

} // namespace

TEST_F(PruebaVisor, WalksThePicturesSkippingRecordsWithoutOne)
{
    ASSERT_GE(m_conImagen.size(), 2);
    // The walk needs at least one record without a picture, so that skipping can be checked.
    ASSERT_LT(m_conImagen.size(), m_ds->Num_Registros()) << "the sample diary has entries without a picture";
    m_ds->Primero();
    auto visor = Abrir();
    QList<int> visitados;
    // The starting record only counts as visited when it has a picture itself.
    if (!m_ds->Campo(QStringLiteral("Imagen")).esNulo())
        visitados << m_ds->Num_Registro();
    // The loop is bounded by the record count and stops as soon as Imagen_Siguiente leaves the
    // record unchanged, which is what it does at the last picture.
    for (int i = 0; i < m_ds->Num_Registros(); ++i) {
        const int antes = m_ds->Num_Registro();
        visor->Imagen_Siguiente();
        if (m_ds->Num_Registro() == antes)
            break;
        visitados << m_ds->Num_Registro();
        EXPECT_FALSE(visor->Imagen().isNull());
        EXPECT_TRUE(visor->PnlTamano->text().endsWith(QLatin1String(" bytes")));
    }
    EXPECT_EQ(visitados, m_conImagen);
    // Going past the last picture leaves the record where it is and shows this message in the
    // format panel.
    EXPECT_EQ(visor->PnlFormato->text(), QStringLiteral("There are no subsequent records with images"));
    EXPECT_TRUE(visor->windowTitle().startsWith(QLatin1String("Image Viewer: [Diary: ")));

    // Back to the first picture, then no previous one.
    for (int i = 0; i < m_conImagen.size(); ++i)
        visor->Imagen_Anterior();
    EXPECT_EQ(m_ds->Num_Registro(), m_conImagen.first());
    EXPECT_EQ(visor->PnlFormato->text(), QStringLiteral("There are no previous records with images"));
    // The load and delete actions are expected to be disabled in this viewer.
    EXPECT_FALSE(visor->AccCargarImagen->isEnabled());
    EXPECT_FALSE(visor->AccBorrarImagen->isEnabled());
}

TEST_F(PruebaVisor, ZoomAndPanning)
{
    m_ds->Ir_A_Registro(m_conImagen.first());
    auto visor = Abrir();
    const QSize natural = visor->Imagen().size();
    // Real size starts at 100 %, so the plus key goes to step 10 (150 %).
    visor->Fijar_Modo(tModoAjuste::TamanoReal);
    QTest::keyClick(visor.get(), Qt::Key_Plus);
    EXPECT_EQ(visor->Paso_Zoom(), 10);
    EXPECT_EQ(visor->PnlZoom->text(), QStringLiteral("150 %"));
    // Clearing the zoom puts the step back to 0, so the next reduction starts again from 100 % and
    // lands at 70 %.
    visor->Eliminar_Zoom();
    visor->AccReducirZoom->trigger();
    EXPECT_EQ(visor->PnlZoom->text(), QStringLiteral("70 %"));
    for (int i = 0; i < 20; ++i)
        visor->Reducir_Zoom();
    EXPECT_EQ(visor->Paso_Zoom(), 1);
    for (int i = 0; i < 20; ++i)
        visor->Aumentar_Zoom();
    EXPECT_EQ(visor->Paso_Zoom(), 18);
    // Step 18 is 10000 %, so the rectangle is the natural size times 100.
    EXPECT_EQ(visor->Rect_Imagen().size(), natural * 100);

    // Panning: right arrow until the right edge, then nothing moves.
    for (int i = 0; i < 400; ++i)
        QTest::keyClick(visor.get(), Qt::Key_Right);
    const QRect alBorde = visor->Rect_Imagen();
    // QRect::right() is inclusive, hence the panel width minus one.
    EXPECT_EQ(alBorde.right(), visor->PnlImagen->width() - 1);
    QTest::keyClick(visor.get(), Qt::Key_Right);
    EXPECT_EQ(visor->Rect_Imagen(), alBorde);
    QTest::keyClick(visor.get(), Qt::Key_Left);
    // A left arrow moves the picture back by a quarter of the panel width.
    EXPECT_EQ(visor->Rect_Imagen().left(), alBorde.left() + visor->PnlImagen->width() / 4);

    // Dragging with the mouse.
    const QRect antes = visor->Rect_Imagen();
    QTest::mousePress(visor->PnlImagen, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(visor->PnlImagen->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(visor->PnlImagen, QPoint(90, 80));
    QTest::mouseRelease(visor->PnlImagen, Qt::LeftButton, {}, QPoint(90, 80));
    // The picture follows the mouse exactly, (-10, -20); at this zoom it is far larger than the
    // panel, so the clamp does not interfere.
    EXPECT_EQ(visor->Rect_Imagen().topLeft(), antes.topLeft() + QPoint(-10, -20));

    // Keeping proportions in a resized window.
    visor->Fijar_Modo(tModoAjuste::Proporcional);
    // Choosing a fit mode clears any zoom step.
    EXPECT_EQ(visor->Paso_Zoom(), 0);
    EXPECT_EQ(visor->Rect_Imagen(), Rect_Ajuste(tModoAjuste::Proporcional, natural, visor->PnlImagen->size()));
    visor->resize(500, 600);
    // Events are processed so the resize reaches the panel before the fit is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(visor->Rect_Imagen(), Rect_Ajuste(tModoAjuste::Proporcional, natural, visor->PnlImagen->size()));
}

TEST_F(PruebaVisor, WheelZoomsAndFullScreenToggles)
{
    m_ds->Ir_A_Registro(m_conImagen.first());
    auto visor = Abrir();
    // Sends a vertical wheel turn at panel point (50, 50); 120 is one notch.
    const auto rueda = [&](int delta) {
        QWheelEvent evento(QPointF(50, 50), visor->PnlImagen->mapToGlobal(QPointF(50, 50)), QPoint(),
                           QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(visor->PnlImagen, &evento);
    };
    // One notch up from the start gives step 10, and two notches down then give 8, one step per
    // notch.
    rueda(120);
    EXPECT_EQ(visor->Paso_Zoom(), 10);
    rueda(-120);
    rueda(-120);
    EXPECT_EQ(visor->Paso_Zoom(), 8);

    // Full screen hides the toolbar and the status bar and relabels the action; a second trigger
    // restores both.
    visor->AccPantallaCompleta->trigger();
    EXPECT_TRUE(visor->Pantalla_Completa());
    EXPECT_FALSE(visor->ToolBarVerImagenes->isVisible());
    EXPECT_FALSE(visor->PnlBarraEstado->isVisible());
    EXPECT_EQ(visor->AccPantallaCompleta->text(), QStringLiteral("Normal screen"));
    EXPECT_EQ(visor->AccPantallaCompleta->toolTip(), QStringLiteral("View images in normal screen"));
    visor->AccPantallaCompleta->trigger();
    EXPECT_FALSE(visor->Pantalla_Completa());
    EXPECT_TRUE(visor->ToolBarVerImagenes->isVisible());
    EXPECT_EQ(visor->AccPantallaCompleta->text(), QStringLiteral("Full screen"));
}

TEST_F(PruebaVisor, SavedJpegOpensAndFailuresLoseNothing)
{
    m_ds->Ir_A_Registro(m_conImagen.first());
    auto visor = Abrir();
    pruebas::CarpetaTemporal carpeta;
    const QString fichero = carpeta.fichero(QStringLiteral("foto.jpg"));
    // The save dialog is replaced by a function that returns a fixed path, so no dialog is shown.
    Dialogo_Salvar_Imagen() = [&](QWidget *, const QString &, const QString &) { return fichero; };
    visor->AccSalvarImagen->trigger();
    QImage leida;
    ASSERT_TRUE(leida.load(fichero, "JPG"));
    EXPECT_EQ(leida.size(), visor->Imagen().size());
    // Saving remembers the folder of the saved file as the picture folder.
    EXPECT_EQ(QDir(Opciones().DirImagenes), QDir(carpeta.ruta()));

    // An unwritable target: the error is reported and nothing else changes.
    const QString malo = carpeta.fichero(QStringLiteral("missing/foto.jpg"));
    EXPECT_FALSE(visor->Salvar_En(malo));
    EXPECT_FALSE(QFileInfo::exists(malo));
    // Exactly one warning is expected, and it must name the path; the remembered folder must stay
    // as it was.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).contains(malo)) << avisos.at(0).toStdString();
    EXPECT_EQ(QDir(Opciones().DirImagenes), QDir(carpeta.ruta()));
}

TEST_F(PruebaVisor, AfterScrollIsHeldBackAndGivenBackOnClose)
{
    int llamadas = 0;
    // Counts every call of the dataset's after-scroll hook.
    m_ds->despuesDeDesplazar = [&](tDataset &) { ++llamadas; };
    {
        auto visor = Abrir();
        m_ds->Ultimo();
        m_ds->Primero();
        // While the viewer is open, moving through records must not call the hook.
        EXPECT_EQ(llamadas, 0);
        visor->AccSalir->trigger();
        // Closing the viewer calls the hook once.
        EXPECT_EQ(llamadas, 1);
    }
    m_ds->Ultimo();
    // After the viewer is gone the hook runs again on moves.
    EXPECT_EQ(llamadas, 2);
}

TEST_F(PruebaVisor, WithoutAnImageFieldNothingOpens)
{
    // A picture field that the dataset lacks and a null source both give the same warning, and no
    // viewer opens.
    Ver_Imagenes(m_fuente.get(), QStringLiteral("%s"), QStringLiteral("sNombre"), QStringLiteral("Foto"), {}, {});
    Ver_Imagenes(nullptr, QStringLiteral("%s"), QStringLiteral("sNombre"), QStringLiteral("Imagen"), {}, {});
    EXPECT_EQ(avisos, QStringList(2, QStringLiteral("Current database does not contain an image field")));
}

TEST_F(PruebaVisor, SettingsAreStoredOnCloseAndTakenAtTheNextOpen)
{
    // Window parameters are switched on so that closing the viewer stores its settings.
    Opciones().ParamVentanas = true;
    m_ds->Ir_A_Registro(m_conImagen.first());
    {
        auto visor = Abrir();
        visor->Fijar_Modo(tModoAjuste::Estirar);
        visor->AccSalir->trigger();
    }
    const tOpcionesVisor o = Leer_Opciones_Visor(Opciones().OpcionesVisorImagenes);
    EXPECT_TRUE(o.valido);
    EXPECT_EQ(o.modo, tModoAjuste::Estirar);
    auto visor = Abrir();
    // The next viewer takes the stored mode and checks the matching toolbar action.
    EXPECT_EQ(visor->Modo(), tModoAjuste::Estirar);
    EXPECT_TRUE(visor->AccAjustarStretch->isChecked());
}

// --- printing --------------------------------------------------------------------------------

TEST(VisorImpresion, DialogChoicesMakeThePageAndAreStored)
{
    // The preview hooks are saved and a printer is faked as present, so the preview button is
    // enabled.
    auto anteriores = Dialogos_Preview();
    Dialogos_Preview().hayImpresora = [] { return true; };
    const trOpciones opciones = Opciones();
    Opciones().ParamVentanas = true;
    QImage imagen(400, 200, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    imagen.setDotsPerMeterX(3780); // 96 dpi
    imagen.setDotsPerMeterY(3780);
    {
        TFormVerImagenesPrintDlg dialogo(imagen, QStringLiteral("Rex"), QStringLiteral("Head"), QStringLiteral("Foot"));
        EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Print image: Rex"));
        EXPECT_EQ(dialogo.cbPapel->currentText(), QStringLiteral("A4"));
        EXPECT_TRUE(dialogo.BtnVisualizar->isEnabled());
        // Selects the second orientation button, which gives the 297x210 mm page checked below.
        dialogo.rgOrientacion->findChildren<QRadioButton *>().at(1)->setChecked(true);
        auto informe = dialogo.Crear_Informe();
        EXPECT_EQ(informe->Titulo(), QStringLiteral("Image: Rex"));
        EXPECT_DOUBLE_EQ(informe->Ancho_Banda(), 277);
        // A 2:1 picture fills the 277 mm band width in proportional mode.
        EXPECT_NEAR(informe->Rect_Imagen().width(), 277, 0.5);
        const qreal conBandas = informe->Alto_Disponible();
        dialogo.chbSoloImagen->setChecked(true);
        auto solo = dialogo.Crear_Informe();
        // Without header and footer the picture has more height available and the page text is
        // empty.
        EXPECT_GT(solo->Alto_Disponible(), conBandas);
        EXPECT_TRUE(solo->Texto_Pagina(1).isEmpty());

        TFormQRepPreview *preview = dialogo.Visualizar();
        ASSERT_NE(preview, nullptr);
        preview->Generar_Todo();
        EXPECT_EQ(preview->Num_Paginas(), 1);
        EXPECT_EQ(preview->Pagina(1).tamanoMm, QSizeF(297, 210));
        preview->close();
    }
    // Closing the dialog stored the orientation and the picture-only choice.
    const tOpcionesImprimirImagen guardadas = Leer_Opciones_Imprimir_Imagen(Opciones().OpcionesImprimirImagenes);
    EXPECT_TRUE(guardadas.valido);
    EXPECT_EQ(guardadas.orientacion, 1);
    EXPECT_TRUE(guardadas.soloImagen);
    {
        // An empty name gives the title without a suffix, and the second dialog starts from the
        // stored choices.
        TFormVerImagenesPrintDlg otra(imagen, QString(), {}, {});
        EXPECT_EQ(otra.windowTitle(), QStringLiteral("Print image"));
        EXPECT_TRUE(otra.chbSoloImagen->isChecked());
        EXPECT_TRUE(otra.rgOrientacion->findChildren<QRadioButton *>().at(1)->isChecked());
    }
    // Restores the preview hooks and options changed above, since they are global.
    Dialogos_Preview() = anteriores;
    Opciones() = opciones;
}

TEST(VisorImpresion, PageShowsTheTextsOnlyWhenAsked)
{
    QImage imagen(40, 20, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    TFormVerImagenesQRep informe;
    informe.imagen = imagen;
    informe.titulo = QStringLiteral("Rex");
    informe.cabecera = QStringLiteral("Head");
    informe.pie = QStringLiteral("Foot");
    auto preview = std::make_unique<TFormQRepPreview>(std::make_unique<TFormVerImagenesQRep>(informe));
    preview->Generar_Todo();
    // The page is rendered with 100 as the second argument, which the row below uses as pixels per
    // inch.
    const QImage con = Imagen_Pagina(preview->Pagina(1), 100);
    informe.soloImagen = true;
    auto otro = std::make_unique<TFormQRepPreview>(std::make_unique<TFormVerImagenesQRep>(informe));
    otro->Generar_Todo();
    const QImage sin = Imagen_Pagina(otro->Pagina(1), 100);
    // The header line lies at about 15 mm from the top: dark pixels only with the bands.
    const int fila = int(15 * 100 / 25.4);
    auto oscuros = [&](const QImage &img) {
        int n = 0;
        for (int y = fila - 3; y <= fila + 3; ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 200;
        return n;
    };
    EXPECT_GT(oscuros(con), 500);
    // With the bands the header row holds over 500 dark pixels; picture-only pages have none
    // there.
    EXPECT_EQ(oscuros(sin), 0);
}

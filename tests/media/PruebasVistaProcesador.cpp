// The word processor's view on the real window: the "View" menu's switches change what the text
// control shows and come back at the next opening; the ruler follows units, layout and the
// caret's paragraph; page layouts keep the page's width; toolbars dragged to another row come
// back there; an empty document takes the configured font; the editor's own save only warns.

#include "support/IdiomaIngles.h"
#include "media/AccionesProcesador.h"
#include "media/EditarDocRtf.h"
#include "media/ImpresionDocRtf.h"
#include "media/ReglaDocRtf.h"
#include "media/Rtf.h"
#include "media/VistaDocRtf.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "support/Fixtures.h"
#include "RespuestasProcesador.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QMap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cmath>

using namespace vandolin;
using pruebas::Respuestas;

namespace {

// ---- ruler marks ----

TEST(ReglaDocRtf, MarcasEnCentimetrosYPulgadas)
{
    const qreal cm = 96 / 2.54;
    const QList<tMarcaRegla> centimetros = Marcas_Regla(2 * cm + 1, true);
    ASSERT_EQ(centimetros.size(), 4);
    EXPECT_NEAR(centimetros[0].x, cm / 2, 1e-9);
    EXPECT_TRUE(centimetros[0].texto.isEmpty());
    EXPECT_EQ(centimetros[1].texto, QStringLiteral("1"));
    EXPECT_NEAR(centimetros[1].x, cm, 1e-9);
    EXPECT_EQ(centimetros[3].texto, QStringLiteral("2"));

    const QList<tMarcaRegla> pulgadas = Marcas_Regla(96 * 1.5, false);
    ASSERT_EQ(pulgadas.size(), 12);
    EXPECT_NEAR(pulgadas[0].x, 12, 1e-9);
    EXPECT_FALSE(pulgadas[0].larga);
    EXPECT_TRUE(pulgadas[3].larga) << "half an inch";
    EXPECT_EQ(pulgadas[7].texto, QStringLiteral("1"));
    EXPECT_NEAR(pulgadas[7].x, 96, 1e-9);
    // an exact width keeps its last mark; nothing to measure gives no marks
    EXPECT_EQ(Marcas_Regla(96, false).last().texto, QStringLiteral("1"));
    for (qreal nada : {0.0, -5.0, std::nan("")})
        EXPECT_TRUE(Marcas_Regla(nada, true).isEmpty()) << nada;
}

// ---- the window ----

class VistaProcesador : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_opciones = Opciones();
        Opciones().ParamVentanas = true;
        Opciones().OpcionesProcesador = QByteArray(TamanoOpcionesProcesador, '\0');
        ventana = Abrir();
    }
    void TearDown() override
    {
        Cerrar();
        Opciones() = m_opciones;
    }
    static std::unique_ptr<TFormEditarDocRtf> Abrir()
    {
        auto v = std::make_unique<TFormEditarDocRtf>(tParametrosDocRtf());
        v->show();
        v->resize(1300, 700);
        QCoreApplication::processEvents();
        return v;
    }
    void Cerrar()
    {
        if (!ventana)
            return;
        Respuestas r({true});
        ventana->close();
        ventana.reset();
    }
    void Reabrir()
    {
        Cerrar();
        ventana = Abrir();
    }
    QAction *Accion(const char *nombre) const { return ventana->findChild<QAction *>(QString::fromLatin1(nombre)); }
    tEditorDocRtf *Texto() const { return ventana->Control_Texto(); }
    QImage Imagen() const
    {
        Texto()->viewport()->repaint();
        return Texto()->viewport()->grab().toImage();
    }

    std::unique_ptr<TFormEditarDocRtf> ventana;
    trOpciones m_opciones;
};

// Each switch of the "View" menu changes what the control shows, leaves the document unchanged,
// and is back at the next opening, both on screen and in its menu item.
TEST_F(VistaProcesador, InterruptoresActuanYSeRecuerdan)
{
    QTextCursor c(ventana->Cuerpo());
    c.insertText(QStringLiteral("uno "));
    QTextCharFormat marcador;
    marcador.setAnchor(true);
    marcador.setAnchorNames({QStringLiteral("m1")});
    c.insertText(QStringLiteral("dos"), marcador);
    ventana->Cuerpo()->setModified(false);
    struct Caso
    {
        const char *accion;
        tVistaProcesador vista;
        bool inicial;
        std::function<bool(TFormEditarDocRtf &)> muestra;
    };
    const auto banderas = [](TFormEditarDocRtf &v) { return v.Cuerpo()->defaultTextOption().flags(); };
    const Caso casos[] = {
        {"AccVerCaracteresEspeciales", tVistaProcesador::CaracteresEspeciales, false,
         [&](TFormEditarDocRtf &v) {
             return banderas(v).testFlag(QTextOption::ShowTabsAndSpaces)
                    && banderas(v).testFlag(QTextOption::ShowLineAndParagraphSeparators);
         }},
        {"AccAjusteLinea", tVistaProcesador::AjusteLinea, false,
         [](TFormEditarDocRtf &v) { return v.Editor()->lineWrapMode() == QTextEdit::WidgetWidth; }},
        {"AccVerReglas", tVistaProcesador::Reglas, true, [](TFormEditarDocRtf &v) { return v.Regla()->isVisible(); }},
        {"AccVerPestanasEdicion", tVistaProcesador::PestanasEdicion, false,
         [](TFormEditarDocRtf &v) { return v.findChild<QTabBar *>(QStringLiteral("TabAreas"))->isVisible(); }},
        {"AccVerMarcadores", tVistaProcesador::Marcadores, false, [](TFormEditarDocRtf &v) {
             const auto marcas = v.Editor()->extraSelections();
             return marcas.size() == 1 && marcas[0].cursor.selectedText() == QStringLiteral("dos");
         }},
        {"AccVerLineasRejilla", tVistaProcesador::LineasRejilla, true,
         [](TFormEditarDocRtf &v) { return v.Control_Texto()->Vista().lineasRejilla; }},
    };
    const QByteArray antes = Documento_A_Rtf(*ventana->Cuerpo());
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.accion);
        QAction *a = Accion(caso.accion);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isCheckable());
        EXPECT_EQ(a->isChecked(), caso.inicial);
        EXPECT_EQ(caso.muestra(*ventana), caso.inicial);
        a->trigger();
        EXPECT_EQ(caso.muestra(*ventana), !caso.inicial);
        EXPECT_EQ(ventana->Opciones_Procesador().Ver(caso.vista), !caso.inicial);
        EXPECT_FALSE(ventana->Cuerpo()->isModified()) << "the view is not part of the document";
    }
    EXPECT_EQ(Documento_A_Rtf(*ventana->Cuerpo()), antes);
    Reabrir();
    c = QTextCursor(ventana->Cuerpo());
    c.insertText(QStringLiteral("uno "));
    c.insertText(QStringLiteral("dos"), marcador);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.accion);
        EXPECT_EQ(Accion(caso.accion)->isChecked(), !caso.inicial);
        EXPECT_EQ(caso.muestra(*ventana), !caso.inicial);
        EXPECT_EQ(Leer_Opciones_Procesador(Opciones().OpcionesProcesador).Ver(caso.vista), !caso.inicial);
    }
    // without remembered parameters the next opening has the defaults again
    Opciones().ParamVentanas = false;
    Reabrir();
    for (const Caso &caso : casos)
        EXPECT_EQ(Accion(caso.accion)->isChecked(), caso.inicial) << caso.accion;
}

// Special characters reach the header and footer too when they are edited; bookmarks follow
// the text as it changes.
TEST_F(VistaProcesador, CaracteresEspecialesYMarcadoresSiguenAlTexto)
{
    Accion("AccVerCaracteresEspeciales")->trigger();
    Accion("AccVerMarcadores")->trigger();
    Accion("AccVerMarcadores")->trigger();
    EXPECT_FALSE(ventana->Modificado()) << "showing is no change";
    ventana->Editar_Area(1);
    EXPECT_TRUE(ventana->Cabecera()->defaultTextOption().flags().testFlag(QTextOption::ShowTabsAndSpaces));
    ventana->Editar_Area(0);
    Accion("AccVerMarcadores")->trigger();
    EXPECT_TRUE(ventana->Editor()->extraSelections().isEmpty());
    ventana->Editor()->setFocus();
    QTest::keyClicks(ventana->Editor(), QStringLiteral("perro gato"));
    QTextCursor c(ventana->Cuerpo());
    c.setPosition(6);
    c.setPosition(10, QTextCursor::KeepAnchor);
    ventana->Editor()->setTextCursor(c);
    ventana->Acciones()->pedirTexto = [](const QString &, const QString &) { return QStringLiteral("gato"); };
    ventana->Acciones()->Accion(QStringLiteral("AccInsertarMarcador"))->trigger();
    auto marcas = ventana->Editor()->extraSelections();
    ASSERT_EQ(marcas.size(), 1);
    EXPECT_EQ(marcas[0].cursor.selectedText(), QStringLiteral("gato"));
    ventana->Editor()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(ventana->Editor(), QStringLiteral("un "));
    marcas = ventana->Editor()->extraSelections();
    ASSERT_EQ(marcas.size(), 1);
    EXPECT_EQ(marcas[0].cursor.selectedText(), QStringLiteral("gato"));
    Accion("AccVerMarcadores")->trigger();
    EXPECT_TRUE(ventana->Editor()->extraSelections().isEmpty());
}

// A table without borders gets faint gridlines while the switch is on; a table with borders
// looks the same either way.
TEST_F(VistaProcesador, LineasDeRejillaEnTablasSinBordes)
{
    for (const int borde : {0, 1}) {
        SCOPED_TRACE(borde);
        ventana->Cuerpo()->clear();
        QTextTableFormat formato;
        formato.setBorder(borde);
        formato.setCellPadding(4);
        formato.setWidth(QTextLength(QTextLength::FixedLength, 300));
        QTextCursor c(ventana->Cuerpo());
        c.insertTable(3, 3, formato);
        ASSERT_TRUE(Accion("AccVerLineasRejilla")->isChecked());
        const QImage con = Imagen();
        Accion("AccVerLineasRejilla")->trigger();
        const QImage sin = Imagen();
        Accion("AccVerLineasRejilla")->trigger();
        EXPECT_EQ(con == sin, borde > 0);
        EXPECT_EQ(Imagen(), con);
    }
}

// Normal layouts and word wrap flow at the window's width; page layouts keep the page's text
// width with its margin, centred in a wide window when the zoom fits the page.
TEST_F(VistaProcesador, DisposicionYZoom)
{
    const qreal anchoPagina = Ancho_Texto_Pagina(ventana->Papel());
    const int columnaPagina = qRound(anchoPagina + 2 * ventana->Cuerpo()->documentMargin());
    struct Caso
    {
        const char *disposicion;
        const char *zoom;
        bool ajusteVentana;
        int margenMinimo, margenMaximo;
    };
    const Caso casos[] = {
        {"AccDisposicionNormal", "AccZoom100", true, 0, 0},
        {"AccDisposicionSaltos", "AccZoom100", true, 0, 0},
        {"AccDisposicionPagina", "AccZoom100", false, 72, 72},
        {"AccDisposicionCompleta", "AccZoom100", false, 72, 72},
        {"AccDisposicionCompleta", "AccZoomAnchoPagina", false, 73, 1300},
        {"AccDisposicionPagina", "AccZoomPaginaCompleta", false, 73, 1300},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.disposicion) + " " + caso.zoom);
        Accion(caso.disposicion)->trigger();
        Accion(caso.zoom)->trigger();
        EXPECT_TRUE(Accion(caso.disposicion)->isChecked());
        QCoreApplication::processEvents();
        QTextEdit *e = ventana->Editor();
        if (caso.ajusteVentana) {
            EXPECT_EQ(e->lineWrapMode(), QTextEdit::WidgetWidth);
            EXPECT_NEAR(ventana->Regla()->Ancho(), e->viewport()->width() - 2 * ventana->Cuerpo()->documentMargin(), 1);
        } else {
            EXPECT_EQ(e->lineWrapMode(), QTextEdit::FixedPixelWidth);
            EXPECT_EQ(e->lineWrapColumnOrWidth(), columnaPagina);
            EXPECT_NEAR(ventana->Regla()->Ancho(), anchoPagina, 1e-6);
            EXPECT_NEAR(ventana->Cuerpo()->textWidth(), columnaPagina, 1);
        }
        const int margen = e->viewport()->geometry().left() - e->frameWidth();
        EXPECT_GE(margen, caso.margenMinimo);
        EXPECT_LE(margen, caso.margenMaximo);
        // the ruler's text starts where the text does
        EXPECT_NEAR(ventana->Regla()->Origen(),
                    e->viewport()->geometry().left() + ventana->Cuerpo()->documentMargin(), 1);
    }
    Reabrir();
    EXPECT_EQ(ventana->Opciones_Procesador().disposicion, 2);
    EXPECT_EQ(ventana->Opciones_Procesador().zoom, 2);
    EXPECT_TRUE(Accion("AccZoomPaginaCompleta")->isChecked());
    // word wrap wins over a page layout
    Accion("AccAjusteLinea")->trigger();
    EXPECT_EQ(ventana->Editor()->lineWrapMode(), QTextEdit::WidgetWidth);
}

// Choosing 100% also brings a zoomed text back to its normal size.
TEST_F(VistaProcesador, Zoom100DevuelveElTamanoNormal)
{
    const qreal normal = ventana->Editor()->font().pointSizeF();
    ventana->Acciones()->Accion(QStringLiteral("AccAumentarZoom"))->trigger();
    ventana->Acciones()->Accion(QStringLiteral("AccAumentarZoom"))->trigger();
    EXPECT_GT(ventana->Editor()->font().pointSizeF(), normal);
    Accion("AccZoom100")->trigger();
    EXPECT_EQ(ventana->Editor()->font().pointSizeF(), normal);
}

// The ruler's numbers are centimetres or inches as chosen, the choice is remembered, and the
// indent marks follow the caret's paragraph.
TEST_F(VistaProcesador, ReglaConUnidadesYSangrias)
{
    const auto paso = [this] {
        QList<qreal> numeradas;
        for (const tMarcaRegla &m : ventana->Regla()->Marcas())
            if (!m.texto.isEmpty())
                numeradas << m.x;
        return numeradas.size() >= 2 ? numeradas[1] - numeradas[0] : 0.0;
    };
    EXPECT_TRUE(Accion("AccPulgadas")->isChecked());
    EXPECT_NEAR(paso(), 96, 1e-6);
    Accion("AccCentimetros")->trigger();
    EXPECT_TRUE(ventana->Regla()->Centimetros());
    EXPECT_NEAR(paso(), 96 / 2.54, 1e-6);
    const QStringList etiquetas = [this] {
        QStringList t;
        for (const tMarcaRegla &m : ventana->Regla()->Marcas())
            if (!m.texto.isEmpty())
                t << m.texto;
        return t;
    }();
    EXPECT_EQ(etiquetas.size(), int(Ancho_Texto_Pagina(ventana->Papel()) / (96 / 2.54)));
    Reabrir();
    EXPECT_TRUE(Accion("AccCentimetros")->isChecked());
    EXPECT_TRUE(ventana->Regla()->Centimetros());
    EXPECT_TRUE(Leer_Opciones_Procesador(Opciones().OpcionesProcesador).centimetros);

    ventana->Editor()->setFocus();
    QTest::keyClicks(ventana->Editor(), QStringLiteral("primero"));
    QTest::keyClick(ventana->Editor(), Qt::Key_Return);
    QTest::keyClicks(ventana->Editor(), QStringLiteral("segundo"));
    ventana->Acciones()->Accion(QStringLiteral("AccAumentarSangria"))->trigger();
    QTextBlockFormat sangria;
    sangria.setTextIndent(20);
    sangria.setRightMargin(30);
    ventana->Editor()->textCursor().mergeBlockFormat(sangria);
    ventana->Editor()->moveCursor(QTextCursor::End);
    const tSangriasRegla segundo = ventana->Regla()->Sangrias();
    EXPECT_EQ(segundo.izquierda, ventana->Cuerpo()->indentWidth());
    EXPECT_EQ(segundo.primeraLinea, 20);
    EXPECT_EQ(segundo.derecha, 30);
    ventana->Editor()->moveCursor(QTextCursor::Start);
    EXPECT_EQ(ventana->Regla()->Sangrias(), tSangriasRegla());
}

// A toolbar dragged by its handle to a new row below the others is back in that row, alone,
// at the next opening; the others keep the first row.
// Bars never placed are spread over rows that fit the window, in their usual order.
TEST_F(VistaProcesador, BarrasNuevasSeRepartenEnFilasQueCaben)
{
    QMap<int, int> anchoFila;
    int xAnterior = -1, yAnterior = -1;
    for (int i = 0; i < NumBarrasProcesador; ++i) {
        const QToolBar *b = ventana->Barra(tBarraHerramientas(i));
        anchoFila[b->y()] += b->sizeHint().width();
        EXPECT_TRUE(b->y() > yAnterior || (b->y() == yAnterior && b->x() > xAnterior)) << "bar " << i << " out of order";
        xAnterior = b->x();
        yAnterior = b->y();
    }
    EXPECT_GT(anchoFila.size(), 1) << "all the bars squeezed into one row";
    const int ancho = ventana->screen()->availableGeometry().width() * 0.9;
    for (auto it = anchoFila.cbegin(); it != anchoFila.cend(); ++it)
        EXPECT_LE(it.value(), ancho) << "row at y=" << it.key();
}

TEST_F(VistaProcesador, BarraArrastradaVuelveASuFila)
{
    // a stored layout with every bar in the first row
    tOpcionesProcesador enUnaFila;
    for (int i = 0; i < NumBarrasProcesador; ++i)
        enUnaFila.barras[size_t(i)].posicion = 10 * i;
    Cerrar();
    Guardar_Opciones_Procesador(enUnaFila, Opciones().OpcionesProcesador);
    ventana = Abrir();
    QToolBar *tabla = ventana->Barra(tBarraHerramientas::Tabla);
    QToolBar *archivo = ventana->Barra(tBarraHerramientas::Archivo);
    ASSERT_TRUE(tabla->isMovable());
    ASSERT_EQ(tabla->y(), archivo->y());
    QMainWindow *zona = ventana->Zona_Barras();
    // drag by the handle down to just under the toolbars (once unplugged, the bar follows the
    // pointer as a window of its own that has the mouse)
    QStyleOptionToolBar opcion;
    opcion.initFrom(tabla);
    opcion.features = QStyleOptionToolBar::Movable;
    opcion.toolBarArea = Qt::TopToolBarArea;
    opcion.state |= QStyle::State_Horizontal;
    const QRect rectAsa = tabla->style()->subElementRect(QStyle::SE_ToolBarHandle, &opcion, tabla);
    const QPoint asa = rectAsa.center();
    const QPoint inicio = tabla->mapToGlobal(asa);
    const QPoint fin = zona->mapToGlobal(QPoint(60, zona->centralWidget()->y() + 6));
    QTest::mousePress(tabla, Qt::LeftButton, Qt::NoModifier, asa);
    QWidget *receptor = tabla;
    for (int paso = 1; paso <= 10; ++paso) {
        receptor = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : tabla;
        QTest::mouseMove(receptor, receptor->mapFromGlobal(inicio + (fin - inicio) * paso / 10));
    }
    QTest::mouseRelease(receptor, Qt::LeftButton, Qt::NoModifier, receptor->mapFromGlobal(fin));
    QCoreApplication::processEvents();
    EXPECT_FALSE(tabla->isWindow()) << "docked again, not floating";
    ASSERT_GT(tabla->y(), archivo->y());
    Reabrir();
    const tOpcionesProcesador guardadas = Leer_Opciones_Procesador(Opciones().OpcionesProcesador);
    for (int i = 0; i < NumBarrasProcesador; ++i)
        EXPECT_EQ(guardadas.barras[size_t(i)].fila, i == int(tBarraHerramientas::Tabla) ? 1 : 0) << i;
    tabla = ventana->Barra(tBarraHerramientas::Tabla);
    archivo = ventana->Barra(tBarraHerramientas::Archivo);
    EXPECT_GT(tabla->y(), archivo->y());
    for (int i = 0; i < NumBarrasProcesador; ++i)
        if (i != int(tBarraHerramientas::Tabla)) {
            EXPECT_EQ(ventana->Barra(tBarraHerramientas(i))->y(), archivo->y()) << i;
        }
    // closing again without moving anything keeps the rows
    Reabrir();
    EXPECT_GT(ventana->Barra(tBarraHerramientas::Tabla)->y(), ventana->Barra(tBarraHerramientas::Archivo)->y());
}

// The editor's own generic save only warns: nothing is saved and nothing changes.
TEST_F(VistaProcesador, GuardarGenericoSoloAvisa)
{
    ventana->Editor()->setFocus();
    QTest::keyClicks(ventana->Editor(), QStringLiteral("texto"));
    Respuestas r;
    QAction *generico = ventana->Acciones()->Accion(QStringLiteral("AccGuardarGenerico"));
    ASSERT_NE(generico, nullptr);
    generico->trigger();
    EXPECT_EQ(r.avisos, QStringList{QStringLiteral("Esta acción no debería ejecutarse")});
    EXPECT_TRUE(r.preguntas.isEmpty());
    EXPECT_TRUE(ventana->Modificado());
    EXPECT_TRUE(ventana->Fichero().isEmpty());
    EXPECT_EQ(ventana->Cuerpo()->toPlainText(), QStringLiteral("texto"));
}

// A new file document takes the memo editors' font when one is set: what is typed is saved in
// it.  "New" gives the next empty document the same font.
TEST_F(VistaProcesador, DocumentoVacioConLaFuenteConfigurada)
{
    Opciones().FontEdicionMemo.Nombre = QStringLiteral("Liberation Serif");
    Opciones().FontEdicionMemo.Tamano = 15;
    Opciones().FontEdicionMemo.Estilo = EstiloNegrita | EstiloCursiva; // the memo fields' own
    Reabrir();
    EXPECT_FALSE(ventana->Modificado());
    const auto escrito = [this] {
        ventana->Editor()->setFocus();
        QTest::keyClicks(ventana->Editor(), QStringLiteral("hola"));
        QTextDocument leido;
        EXPECT_TRUE(Rtf_A_Documento(Documento_A_Rtf(*ventana->Cuerpo()), &leido));
        QTextCursor c(&leido);
        c.setPosition(2);
        return c.charFormat();
    };
    QTextCharFormat f = escrito();
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(f.fontPointSize(), 15);
    EXPECT_LT(f.fontWeight(), QFont::DemiBold);
    EXPECT_FALSE(f.fontItalic());
    Respuestas r({true});
    ASSERT_TRUE(ventana->Nuevo());
    f = escrito();
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(f.fontPointSize(), 15);
    // nothing configured: the editor's own default
    Opciones().FontEdicionMemo.Nombre.clear();
    Reabrir();
    EXPECT_NE(escrito().fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
}

// A document read from a file has nothing to undo: undo cannot empty it.
TEST_F(VistaProcesador, AbrirUnFicheroNoDejaNadaQueDeshacer)
{
    pruebas::CarpetaTemporal carpeta;
    QTextDocument origen;
    origen.setPlainText(QStringLiteral("guardado"));
    const QString fichero = carpeta.escribir(QStringLiteral("doc.rtf"), Documento_A_Rtf(origen));
    ASSERT_TRUE(ventana->Cargar_Fichero(fichero));
    EXPECT_FALSE(ventana->Cuerpo()->isUndoAvailable());
    EXPECT_FALSE(ventana->Acciones()->Accion(QStringLiteral("AccDeshacer"))->isEnabled());
    ventana->Editor()->undo();
    EXPECT_EQ(ventana->Cuerpo()->toPlainText(), QStringLiteral("guardado"));
}

// "Normal with page breaks" draws a line where a paragraph starts a new page; plain "Normal"
// does not, and neither draws anything for a document without breaks.
TEST_F(VistaProcesador, SaltosDePaginaEnLaDisposicionConSaltos)
{
    for (const bool conSalto : {true, false}) {
        SCOPED_TRACE(conSalto);
        ventana->Cuerpo()->clear();
        QTextCursor c(ventana->Cuerpo());
        c.insertText(QStringLiteral("primera"));
        QTextBlockFormat salto;
        if (conSalto)
            salto.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.insertBlock(salto);
        c.insertText(QStringLiteral("segunda"));
        Accion("AccDisposicionNormal")->trigger();
        const QImage normal = Imagen();
        Accion("AccDisposicionSaltos")->trigger();
        EXPECT_EQ(Imagen() != normal, conSalto);
    }
}

// The view's menu items and submenus read in English.
TEST_F(VistaProcesador, MenuVerEnIngles)
{
    const std::pair<const char *, const char *> textos[] = {
        {"AccVerReglas", "Show rulers"}, {"AccVerCaracteresEspeciales", "Show special characters"},
        {"AccVerLineasRejilla", "Show gridlines"}, {"AccAjusteLinea", "Word wrap"},
        {"AccVerMarcadores", "Show bookmarks"}, {"AccVerPestanasEdicion", "Show edition tabs"},
        {"AccDisposicionSaltos", "Normal with page breaks"}, {"AccDisposicionCompleta", "Full page layout"},
        {"AccZoomAnchoPagina", "Page width"}, {"AccCentimetros", "Centimetres"}, {"AccPulgadas", "Inches"}};
    for (const auto &[nombre, texto] : textos)
        EXPECT_EQ(Accion(nombre)->text(), QString::fromUtf8(texto)) << nombre;
    for (const auto &[nombre, texto] : {std::pair("MnuDisposicion", "Layout"), std::pair("MnuZoom", "Zoom"),
                                        std::pair("MnuUnidades", "Units")})
        EXPECT_EQ(ventana->findChild<QMenu *>(QString::fromLatin1(nombre))->title(), QString::fromUtf8(texto)) << nombre;
}

} // namespace

// Row heights and column widths dragged by hand on the spreadsheet editor's headers: the book
// keeps them as one step of the history, the window shows the change, later commands that lay
// the sheet out again keep them, and a save and reload brings them back.  Switching the look of
// the headers is not a drag.

#include "media/VentanaHojaCalcPrueba.h"

#include "media/PanelesHojaCalc.h"
#include "media/VistaHojaCalc.h"

#include <QAction>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

class TamanosHojaCalc : public pruebas::VentanaHojaCalc
{
protected:
    static QHeaderView *cabecera(TFormEditarHojaCalc *v, bool filas)
    {
        QTableView *t = v->Vista()->Tabla();
        return filas ? t->verticalHeader() : t->horizontalHeader();
    }

    static int tamano(TFormEditarHojaCalc *v, bool filas, int seccion) { return cabecera(v, filas)->sectionSize(seccion); }

    // The size the book keeps for a row (points) or column (characters), if any.
    static std::optional<double> guardado(TFormEditarHojaCalc *v, bool filas, int indice)
    {
        const tHojaCalculo &h = v->Vista()->Libro().Hoja(v->Vista()->Hoja_Actual());
        const QMap<int, double> &m = filas ? h.altosFila : h.anchosColumna;
        return m.contains(indice) ? std::optional<double>(m.value(indice)) : std::nullopt;
    }

    // Drags the far edge of a column's section on a horizontal header with the mouse, in steps.
    static void arrastrarBorde(QHeaderView *h, int seccion, int distancia)
    {
        QWidget *w = h->viewport();
        const int borde = h->sectionViewportPosition(seccion) + h->sectionSize(seccion) - 1;
        const int y = w->height() / 2;
        const auto enviar = [w](QEvent::Type tipo, QPoint p, Qt::MouseButtons botones) {
            QMouseEvent e(tipo, p, w->mapToGlobal(p), Qt::LeftButton, botones, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        };
        enviar(QEvent::MouseButtonPress, {borde, y}, Qt::LeftButton);
        for (int paso = 1; paso <= 4; ++paso) {
            enviar(QEvent::MouseMove, {borde + distancia * paso / 4, y}, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        enviar(QEvent::MouseButtonRelease, {borde + distancia, y}, Qt::NoButton);
        QCoreApplication::processEvents();
    }

    // Resizes a section the way the header does during a drag, and lets the event loop turn.
    static void redimensionar(QHeaderView *h, int seccion, int pixeles)
    {
        h->resizeSection(seccion, pixeles);
        QCoreApplication::processEvents();
    }
};

TEST_F(TamanosHojaCalc, UnArrastreConElRatonEsUnPasoQueSeDeshace)
{
    TFormEditarHojaCalc *v = abrir(QSize(800, 600));
    QHeaderView *h = cabecera(v, false);
    const int antes = h->sectionSize(1);

    arrastrarBorde(h, 1, 40);
    EXPECT_EQ(h->sectionSize(1), antes + 40);
    ASSERT_TRUE(guardado(v, false, 1).has_value());
    // Every mouse move resized the column; the drag is still one step.
    EXPECT_EQ(v->Pasos_Deshacer(), 1);
    EXPECT_TRUE(v->Modificado());
    EXPECT_TRUE(v->windowTitle().endsWith(" (modified)")) << v->windowTitle().toStdString();

    v->Deshacer();
    EXPECT_EQ(h->sectionSize(1), antes);
    EXPECT_FALSE(guardado(v, false, 1).has_value());
    v->Rehacer();
    EXPECT_EQ(h->sectionSize(1), antes + 40);
}

TEST_F(TamanosHojaCalc, ElTamanoSobreviveAlFormatoYAGuardarYCargar)
{
    struct tCaso { const char *nombre; bool filas; int seccion; int pixeles; };
    const tCaso casos[] = {{"column", false, 2, 150}, {"row", true, 3, 45}, {"narrow column", false, 0, 30}};
    for (const tCaso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TFormEditarHojaCalc *v = abrir();
        redimensionar(cabecera(v, caso.filas), caso.seccion, caso.pixeles);
        ASSERT_TRUE(guardado(v, caso.filas, caso.seccion).has_value());
        EXPECT_TRUE(v->Modificado());

        // A formatting command lays the sheet out again from the book.
        v->Vista()->Seleccionar({caso.seccion, caso.seccion, caso.seccion, caso.seccion});
        v->Accion("AccNegrita")->trigger();
        v->Accion("AccOcultarFilas")->trigger();
        v->Deshacer(); // the hidden row comes back with its size
        EXPECT_EQ(tamano(v, caso.filas, caso.seccion), caso.pixeles);

        v = guardarYReabrir();
        EXPECT_EQ(tamano(v, caso.filas, caso.seccion), caso.pixeles);
        m_ventana.reset();
    }
}

TEST_F(TamanosHojaCalc, LoQueNoEsUnArrastreNoCambiaElLibro)
{
    TFormEditarHojaCalc *v = abrir(QSize(800, 600));
    QHeaderView *h = cabecera(v, false);
    const int antes = h->sectionSize(4);

    // Dragged out and back to where it was before the button is let go: nothing to keep.
    QMouseEvent pulsar(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(h->viewport(), &pulsar);
    h->resizeSection(4, antes + 30);
    h->resizeSection(4, antes);
    QMouseEvent soltar(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(h->viewport(), &soltar);
    QCoreApplication::processEvents();
    EXPECT_FALSE(guardado(v, false, 4).has_value());

    // The look of the headers, the grid and hidden columns change sizes without the user.
    for (const char *accion : {"AccBiselado", "AccVerCabeceras", "AccVerRejilla"}) {
        v->Accion(accion)->toggle();
        QCoreApplication::processEvents();
        v->Accion(accion)->toggle();
        QCoreApplication::processEvents();
    }
    v->Vista()->Seleccionar({0, 5, 0, 5});
    v->Accion("AccOcultarColumnas")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(v->Pasos_Deshacer(), 1) << "only the hiding is a step";
    EXPECT_TRUE(v->Vista()->Libro().Hoja(0).anchosColumna.isEmpty());
    EXPECT_TRUE(v->Vista()->Libro().Hoja(0).altosFila.isEmpty());
}

TEST_F(TamanosHojaCalc, UnaColumnaArrastradaEnLaBandaFijaSeGuardaYLaBandaLaSigue)
{
    TFormEditarHojaCalc *v = abrir(QSize(800, 600));
    v->Vista()->Seleccionar({2, 1, 2, 1});
    v->Accion("AccFijarFilas")->trigger();
    v->Accion("AccFijarColumnas")->trigger();
    QCoreApplication::processEvents();
    tPanelesHojaCalc *p = v->Vista()->Paneles();
    ASSERT_FALSE(p->Banda_Superior()->isHidden());

    arrastrarBorde(p->Banda_Superior()->horizontalHeader(), 3, 25);
    const int ancho = p->Banda_Superior()->columnWidth(3);
    EXPECT_EQ(p->Principal()->columnWidth(3), ancho);
    ASSERT_TRUE(guardado(v, false, 3).has_value());
    EXPECT_EQ(v->Pasos_Deshacer(), 3);

    // A locked row dragged on the main view: the band grows with it.
    redimensionar(cabecera(v, true), 1, 40);
    ASSERT_TRUE(guardado(v, true, 1).has_value());
    v->Vista()->Seleccionar({5, 5, 5, 5});
    v->Accion("AccNegrita")->trigger();
    EXPECT_EQ(p->Banda_Superior()->columnWidth(3), ancho);
    EXPECT_EQ(p->Esquina()->rowHeight(1), 40);
    EXPECT_EQ(p->Alto_Fijo(), p->Principal()->rowHeight(0) + 40);
}

} // namespace

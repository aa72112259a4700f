// The spreadsheet editor's frozen panes and view switches on the real window: the locked rows
// and columns stay in their bands while the sheet scrolls, the bands share the main view's
// selection, editing and sizes, "Unlock" takes them away, and the view switches change the
// widgets and come back when the window is opened again.

#include "media/VentanaHojaCalcPrueba.h"

#include "media/EditarHojaCalc.h"
#include "media/PanelesHojaCalc.h"
#include "media/VistaHojaCalc.h"
#include "settings/AlmacenOpciones.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

constexpr int FilasLibro = 80;
constexpr int ColumnasLibro = 40;

class PanelesHojaCalc : public pruebas::VentanaHojaCalc
{
protected:
    // A disk spreadsheet on a new workbook, at a known size.
    TFormEditarHojaCalc *abrir() { return VentanaHojaCalc::abrir(QSize(800, 600)); }

    // A sheet full of values ("A1", "B1" ...) with rows 1-2 and column A locked.
    TFormEditarHojaCalc *abrirConPaneles()
    {
        TFormEditarHojaCalc *v = abrir();
        tLibroCalculo &libro = v->Vista()->Libro();
        for (int f = 0; f < FilasLibro; ++f)
            for (int c = 0; c < ColumnasLibro; ++c)
                libro.Entrar(0, f, c, Referencia_Celda(f, c));
        v->Vista()->Actualizar();
        bloquear(v, 2, 1);
        return v;
    }

    // Locks the rows above and the columns left of a cell through the window's commands.
    static void bloquear(TFormEditarHojaCalc *v, int filas, int columnas)
    {
        v->Vista()->Seleccionar({filas, columnas, filas, columnas});
        v->Accion("AccFijarFilas")->trigger();
        v->Accion("AccFijarColumnas")->trigger();
        QCoreApplication::processEvents();
    }

    static tTablaHojaCalc *principal(TFormEditarHojaCalc *v) { return v->Vista()->Paneles()->Principal(); }
    static QTableView *superior(TFormEditarHojaCalc *v) { return v->Vista()->Paneles()->Banda_Superior(); }
    static QTableView *izquierda(TFormEditarHojaCalc *v) { return v->Vista()->Paneles()->Banda_Izquierda(); }
    static QTableView *esquina(TFormEditarHojaCalc *v) { return v->Vista()->Paneles()->Esquina(); }

    // The rows (or columns) a view shows across its viewport.
    static QPair<int, int> filasVisibles(QTableView *t)
    {
        return {t->rowAt(0), t->rowAt(t->viewport()->height() - 1)};
    }
    static QPair<int, int> columnasVisibles(QTableView *t)
    {
        return {t->columnAt(0), t->columnAt(t->viewport()->width() - 1)};
    }

    static QString textoCelda(TFormEditarHojaCalc *v, int fila, int columna)
    {
        return v->Vista()->Libro().Texto_Edicion(0, fila, columna);
    }

    // A double click as the system sends it: press, release, press with the double click, release.
    static void dobleClic(QWidget *w, const QPoint &punto)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, punto);
        QTest::mousePress(w, Qt::LeftButton, {}, punto);
        QMouseEvent doble(QEvent::MouseButtonDblClick, punto, w->mapToGlobal(punto), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &doble);
        QTest::mouseRelease(w, Qt::LeftButton, {}, punto);
    }

    static QLineEdit *editorAbierto(QTableView *t)
    {
        for (QLineEdit *e : t->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

};

// ---------------------------------------------------------------------------------------------
// Frozen panes

TEST_F(PanelesHojaCalc, LasBandasQuedanFijasAlDesplazarLaHoja)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    tTablaHojaCalc *t = principal(v);
    ASSERT_FALSE(superior(v)->isHidden());
    ASSERT_FALSE(izquierda(v)->isHidden());
    ASSERT_FALSE(esquina(v)->isHidden());

    t->verticalScrollBar()->setValue(t->verticalScrollBar()->maximum() / 2);
    t->horizontalScrollBar()->setValue(t->horizontalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    ASSERT_GT(t->verticalScrollBar()->value(), 200);
    ASSERT_GT(t->horizontalScrollBar()->value(), 300);

    // Each band shows exactly the locked rows and columns, and follows the sheet the other way.
    const QRect vp = t->viewport()->geometry();
    const int alto = t->rowHeight(0) + t->rowHeight(1), ancho = t->columnWidth(0);
    EXPECT_EQ(filasVisibles(superior(v)), qMakePair(0, 1));
    EXPECT_EQ(superior(v)->viewport()->height(), alto);
    EXPECT_EQ(superior(v)->geometry(), QRect(QPoint(t->frameWidth(), t->frameWidth()), QPoint(vp.right(), vp.top() + alto - 1)));
    EXPECT_EQ(superior(v)->horizontalScrollBar()->value(), t->horizontalScrollBar()->value());
    EXPECT_EQ(columnasVisibles(superior(v)), columnasVisibles(t));

    EXPECT_EQ(columnasVisibles(izquierda(v)), qMakePair(0, 0));
    EXPECT_EQ(izquierda(v)->viewport()->width(), ancho);
    EXPECT_EQ(izquierda(v)->geometry(), QRect(QPoint(t->frameWidth(), t->frameWidth()), QPoint(vp.left() + ancho - 1, vp.bottom())));
    EXPECT_EQ(izquierda(v)->verticalScrollBar()->value(), t->verticalScrollBar()->value());
    EXPECT_EQ(filasVisibles(izquierda(v)), filasVisibles(t));

    EXPECT_EQ(filasVisibles(esquina(v)), qMakePair(0, 1));
    EXPECT_EQ(columnasVisibles(esquina(v)), qMakePair(0, 0));
    EXPECT_EQ(esquina(v)->viewport()->size(), QSize(ancho, alto));

    // The bands' headers line up with the main view's, and the bands lie over it.
    EXPECT_EQ(superior(v)->verticalHeader()->width(), t->verticalHeader()->width());
    EXPECT_EQ(izquierda(v)->horizontalHeader()->height(), t->horizontalHeader()->height());
    EXPECT_EQ(t->childAt(vp.topLeft() + QPoint(2, 2)), esquina(v)->viewport());
    EXPECT_EQ(t->childAt(QPoint(vp.center().x(), vp.top() + 2)), superior(v)->viewport());
    EXPECT_EQ(t->childAt(QPoint(vp.left() + 2, vp.center().y())), izquierda(v)->viewport());
    EXPECT_EQ(t->childAt(vp.center()), t->viewport());
}

TEST_F(PanelesHojaCalc, ElCursorNuncaQuedaBajoUnaBanda)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    tTablaHojaCalc *t = principal(v);
    tPanelesHojaCalc *p = v->Vista()->Paneles();
    const int alto = p->Alto_Fijo(), ancho = p->Ancho_Fijo();
    ASSERT_GT(alto, 0);
    ASSERT_GT(ancho, 0);
    // Down and right far into the sheet, then back: the current cell is always in the free part.
    const auto enLaParteLibre = [&](const QModelIndex &i) {
        return (i.row() < 2 || (t->rowViewportPosition(i.row()) >= alto
                                && t->rowViewportPosition(i.row()) + t->rowHeight(i.row()) <= t->viewport()->height()))
            && (i.column() < 1 || (t->columnViewportPosition(i.column()) >= ancho
                                   && t->columnViewportPosition(i.column()) + t->columnWidth(i.column()) <= t->viewport()->width()));
    };
    t->setFocus();
    t->setCurrentIndex(t->model()->index(2, 1));
    const struct { Qt::Key tecla; int veces; } pasos[] = {
        {Qt::Key_Down, 50}, {Qt::Key_Right, 25}, {Qt::Key_Up, 60}, {Qt::Key_Left, 30}, {Qt::Key_Down, 3}};
    for (const auto &paso : pasos) {
        for (int i = 0; i < paso.veces; ++i) {
            QTest::keyClick(t, paso.tecla);
            ASSERT_TRUE(enLaParteLibre(t->currentIndex()))
                << "cell " << t->currentIndex().row() << "," << t->currentIndex().column();
        }
    }
    // Up to a locked row and back down: the sheet goes back to its first scrolled row.
    EXPECT_EQ(t->currentIndex(), t->model()->index(3, 0));
    EXPECT_EQ(t->verticalScrollBar()->value(), 0);

    // A cell chosen by reference, and a locked cell far to the right: each scrolls only as needed.
    v->Vista()->Seleccionar({40, 20, 40, 20});
    EXPECT_TRUE(enLaParteLibre(t->currentIndex()));
    const int vertical = t->verticalScrollBar()->value();
    ASSERT_GT(vertical, 0);
    v->Vista()->Seleccionar({1, 35, 1, 35});
    EXPECT_TRUE(enLaParteLibre(t->currentIndex()));
    EXPECT_EQ(t->verticalScrollBar()->value(), vertical);
}

TEST_F(PanelesHojaCalc, PulsarEnUnaBandaSeleccionaEnLaSeleccionCompartida)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    tTablaHojaCalc *t = principal(v);
    t->verticalScrollBar()->setValue(400);
    t->horizontalScrollBar()->setValue(500);
    QCoreApplication::processEvents();
    ASSERT_EQ(superior(v)->selectionModel(), t->selectionModel());

    const struct { QTableView *(*banda)(TFormEditarHojaCalc *); int fila, columna; } casos[] = {
        {superior, 1, t->columnAt(t->viewport()->width() / 2)},
        {izquierda, t->rowAt(t->viewport()->height() / 2), 0},
        {esquina, 0, 0},
    };
    for (const auto &c : casos) {
        QTableView *b = c.banda(v);
        const QModelIndex celda = b->model()->index(c.fila, c.columna);
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, b->visualRect(celda).center());
        EXPECT_EQ(t->currentIndex(), celda) << b->objectName().toStdString();
        EXPECT_EQ(v->Vista()->Rango_Seleccionado(), (tRango{c.fila, c.columna, c.fila, c.columna}));
        EXPECT_EQ(v->Caja_Celda()->text(), Referencia_Celda(c.fila, c.columna));
    }
    // The click changed nothing of where the sheet stood.
    EXPECT_EQ(t->verticalScrollBar()->value(), 400);
    EXPECT_EQ(t->horizontalScrollBar()->value(), 500);
    EXPECT_EQ(superior(v)->verticalScrollBar()->value(), 0);
    EXPECT_EQ(izquierda(v)->horizontalScrollBar()->value(), 0);
}

TEST_F(PanelesHojaCalc, LaRuedaSobreUnaBandaDesplazaLaHoja)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    tTablaHojaCalc *t = principal(v);
    const QPoint punto = superior(v)->viewport()->rect().center();
    QWheelEvent rueda(punto, superior(v)->viewport()->mapToGlobal(punto), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(superior(v)->viewport(), &rueda);
    EXPECT_GT(t->verticalScrollBar()->value(), 0);
    EXPECT_EQ(superior(v)->verticalScrollBar()->value(), 0);
    EXPECT_EQ(filasVisibles(superior(v)), qMakePair(0, 1));
    EXPECT_EQ(izquierda(v)->verticalScrollBar()->value(), t->verticalScrollBar()->value());
}

TEST_F(PanelesHojaCalc, UnaCeldaFijaSeEditaEnSuBanda)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    tTablaHojaCalc *t = principal(v);
    t->horizontalScrollBar()->setValue(300);
    QCoreApplication::processEvents();

    // Double-click in the band.
    const QModelIndex arriba = t->model()->index(0, t->columnAt(t->viewport()->width() / 2));
    dobleClic(superior(v)->viewport(), superior(v)->visualRect(arriba).center());
    QLineEdit *editor = editorAbierto(superior(v));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("uno"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(textoCelda(v, 0, arriba.column()), QStringLiteral("uno"));
    EXPECT_TRUE(v->Modificado());
    EXPECT_TRUE(t->hasFocus()) << "the keyboard goes back to the sheet";

    // Typing on the sheet while the current cell is locked opens the editor where it shows.
    t->setCurrentIndex(t->model()->index(1, 0));
    QTest::keyClick(t, Qt::Key_7);
    editor = editorAbierto(esquina(v));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editorAbierto(t), nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(textoCelda(v, 1, 0), QStringLiteral("7"));

    // A free cell is edited in the main view.
    t->setCurrentIndex(t->model()->index(5, 5));
    QTest::keyClick(t, Qt::Key_8);
    ASSERT_NE(editorAbierto(t), nullptr);
    EXPECT_EQ(editorAbierto(superior(v)), nullptr);
    QTest::keyClick(editorAbierto(t), Qt::Key_Escape);
    EXPECT_EQ(textoCelda(v, 5, 5), QStringLiteral("F6"));
}

TEST_F(PanelesHojaCalc, DesbloquearQuitaLasBandas)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    tTablaHojaCalc *t = principal(v);
    t->verticalScrollBar()->setValue(300);
    v->Accion("AccLiberarFilas")->trigger();
    EXPECT_TRUE(superior(v)->isHidden());
    EXPECT_TRUE(esquina(v)->isHidden());
    EXPECT_FALSE(izquierda(v)->isHidden());
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).filasFijas, 0);
    v->Accion("AccLiberarColumnas")->trigger();
    EXPECT_TRUE(izquierda(v)->isHidden());
    EXPECT_EQ(v->Vista()->Paneles()->Alto_Fijo(), 0);
    EXPECT_EQ(v->Vista()->Paneles()->Ancho_Fijo(), 0);
    // With no bands the sheet scrolls as any table: the cell is brought to the top edge.
    v->Vista()->Seleccionar({0, 0, 0, 0});
    EXPECT_EQ(t->verticalScrollBar()->value(), 0);
    EXPECT_EQ(t->childAt(t->viewport()->geometry().topLeft() + QPoint(2, 2)), t->viewport());

    // Undo brings them back.
    v->Deshacer();
    v->Deshacer();
    EXPECT_FALSE(superior(v)->isHidden());
    EXPECT_FALSE(izquierda(v)->isHidden());
}

TEST_F(PanelesHojaCalc, LasBandasSiguenTamanosOcultasHojasYCabeceras)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    tTablaHojaCalc *t = principal(v);
    tPanelesHojaCalc *p = v->Vista()->Paneles();

    // A column resized on the sheet, or by dragging on the band's header, is the same everywhere.
    t->setColumnWidth(5, 150);
    EXPECT_EQ(superior(v)->columnWidth(5), 150);
    superior(v)->horizontalHeader()->resizeSection(6, 130);
    EXPECT_EQ(t->columnWidth(6), 130);
    t->setColumnWidth(0, 140);
    EXPECT_EQ(izquierda(v)->columnWidth(0), 140);
    EXPECT_EQ(esquina(v)->columnWidth(0), 140);
    EXPECT_EQ(izquierda(v)->viewport()->width(), 140);
    t->setRowHeight(1, 50);
    EXPECT_EQ(superior(v)->viewport()->height(), t->rowHeight(0) + 50);

    // A hidden locked row leaves the band.
    v->Vista()->Seleccionar({0, 3, 0, 3});
    v->Accion("AccOcultarFilas")->trigger();
    EXPECT_TRUE(superior(v)->isRowHidden(0));
    EXPECT_TRUE(esquina(v)->isRowHidden(0));
    EXPECT_EQ(p->Alto_Fijo(), t->rowHeight(1));
    EXPECT_EQ(superior(v)->viewport()->height(), t->rowHeight(1));
    v->Accion("AccMostrarFilas")->trigger();
    EXPECT_FALSE(superior(v)->isRowHidden(0));
    EXPECT_EQ(superior(v)->rowHeight(0), t->rowHeight(0));

    // Another sheet has its own locks (none here); coming back shows the bands again.
    v->Insertar_Hoja();
    EXPECT_EQ(v->Vista()->Hoja_Actual(), 1);
    EXPECT_TRUE(superior(v)->isHidden());
    EXPECT_TRUE(izquierda(v)->isHidden());
    v->Vista()->Fijar_Hoja(0);
    EXPECT_FALSE(superior(v)->isHidden());
    EXPECT_EQ(superior(v)->rowHeight(1), t->rowHeight(1));
    EXPECT_EQ(izquierda(v)->columnWidth(0), t->columnWidth(0));

    // Headers off: the bands start at the frame, without headers of their own.
    v->Accion("AccVerCabeceras")->setChecked(false);
    EXPECT_TRUE(superior(v)->horizontalHeader()->isHidden());
    EXPECT_TRUE(izquierda(v)->verticalHeader()->isHidden());
    EXPECT_EQ(superior(v)->viewport()->mapTo(t, QPoint(0, 0)), t->viewport()->mapTo(t, QPoint(0, 0)));
    v->Accion("AccVerCabeceras")->setChecked(true);
    EXPECT_FALSE(superior(v)->verticalHeader()->isHidden());
    EXPECT_EQ(superior(v)->viewport()->mapTo(t, QPoint(0, 0)), t->viewport()->mapTo(t, QPoint(0, 0)));

    // A larger font: the bands' headers keep the main view's size.
    QFont f = t->font();
    f.setPointSize(f.pointSize() * 2);
    t->setFont(f);
    QCoreApplication::processEvents();
    EXPECT_EQ(superior(v)->verticalHeader()->width(), t->verticalHeader()->width());
    EXPECT_EQ(izquierda(v)->horizontalHeader()->height(), t->horizontalHeader()->height());
    EXPECT_EQ(superior(v)->viewport()->mapTo(t, QPoint(0, 0)), t->viewport()->mapTo(t, QPoint(0, 0)));
}

TEST_F(PanelesHojaCalc, LosPanelesSeGuardanEnElFichero)
{
    TFormEditarHojaCalc *v = abrirConPaneles();
    ASSERT_TRUE(v->Guardar_Disco(false));
    m_ventana.reset();
    v = abrir();
    EXPECT_TRUE(superior(v)->isHidden());
    ASSERT_TRUE(v->Abrir_Fichero());
    QCoreApplication::processEvents();
    EXPECT_EQ(v->Vista()->Paneles()->Filas(), 2);
    EXPECT_EQ(v->Vista()->Paneles()->Columnas(), 1);
    EXPECT_FALSE(superior(v)->isHidden());
    EXPECT_FALSE(izquierda(v)->isHidden());
    EXPECT_EQ(filasVisibles(superior(v)), qMakePair(0, 1));
}

TEST_F(PanelesHojaCalc, UnaRecargaDeLaHojaConservaOcultasYTamanos)
{
    TFormEditarHojaCalc *v = abrir();
    QTableView *t = v->Vista()->Tabla();
    v->Vista()->Seleccionar({3, 2, 3, 2});
    v->Accion("AccOcultarFilas")->trigger();
    v->Accion("AccOcultarColumnas")->trigger();
    bloquear(v, 1, 1);
    ASSERT_TRUE(t->isRowHidden(3));
    // A value far below the used block makes the sheet grow (a reload of the model).
    const int filas = t->model()->rowCount();
    ASSERT_TRUE(t->model()->setData(t->model()->index(filas - 10, 0), QStringLiteral("abajo"), Qt::EditRole));
    ASSERT_GT(t->model()->rowCount(), filas);
    EXPECT_TRUE(t->isRowHidden(3));
    EXPECT_TRUE(t->isColumnHidden(2));
    EXPECT_FALSE(superior(v)->isHidden());
    EXPECT_FALSE(izquierda(v)->isHidden());
}

// ---------------------------------------------------------------------------------------------
// View switches

// The colour at the top-left pixel of a header's second section.
QColor esquinaSeccion(QHeaderView *cabecera)
{
    const QImage imagen = cabecera->viewport()->grab().toImage();
    const int x = cabecera->orientation() == Qt::Horizontal ? cabecera->sectionViewportPosition(1) : 0;
    const int y = cabecera->orientation() == Qt::Horizontal ? 0 : cabecera->sectionViewportPosition(1);
    return imagen.pixelColor(x, y);
}

TEST_F(PanelesHojaCalc, ElAspectoBiseladoLevantaLasCabeceras)
{
    // Without a skin, and under a skin with its own flat header look.
    const QString skins[] = {QString(), QStringLiteral("QHeaderView::section { background: #DCE6F3; border: 0;"
                                                       " border-right: 1px solid #C2D2E7; padding: 3px 6px; }")};
    const QString anterior = qApp->styleSheet();
    for (const QString &skin : skins) {
        SCOPED_TRACE(skin.toStdString());
        qApp->setStyleSheet(skin);
        TFormEditarHojaCalc *v = abrirConPaneles();
        QHeaderView *cabeceras[] = {principal(v)->horizontalHeader(), principal(v)->verticalHeader(),
                                    superior(v)->horizontalHeader(), izquierda(v)->verticalHeader()};
        const QColor claro = principal(v)->horizontalHeader()->palette().color(QPalette::Light);
        ASSERT_NE(principal(v)->palette().color(QPalette::Button), claro);
        EXPECT_FALSE(v->Accion("AccBiselado")->isChecked());
        for (QHeaderView *h : cabeceras) {
            EXPECT_NE(esquinaSeccion(h), claro) << "flat";
            if (skin.isEmpty()) {
                EXPECT_EQ(esquinaSeccion(h), h->palette().color(QPalette::Button)) << "flat";
            }
        }
        v->Accion("AccBiselado")->setChecked(true);
        EXPECT_TRUE(v->Vista()->Biselado());
        for (QHeaderView *h : cabeceras)
            EXPECT_EQ(esquinaSeccion(h), claro) << "raised";
        // The bands still line up with the main view's headers, whose size the bevel changes.
        EXPECT_EQ(superior(v)->viewport()->mapTo(principal(v), QPoint(0, 0)),
                  principal(v)->viewport()->mapTo(principal(v), QPoint(0, 0)));
        v->Accion("AccBiselado")->setChecked(false);
        EXPECT_NE(esquinaSeccion(principal(v)->horizontalHeader()), claro);
        m_ventana.reset();
    }
    qApp->setStyleSheet(anterior);
}

TEST_F(PanelesHojaCalc, LosInterruptoresDeVistaCambianLaVentanaYVuelvenAlReabrir)
{
    Opciones().ParamVentanas = true;
    TFormEditarHojaCalc *v = abrirConPaneles();
    auto *barraCelda = v->findChild<QToolBar *>(QStringLiteral("BarraCelda"));
    ASSERT_NE(barraCelda, nullptr);
    EXPECT_FALSE(barraCelda->isHidden());

    struct tInterruptor { const char *accion; std::function<bool(TFormEditarHojaCalc *)> encendido; };
    const tInterruptor interruptores[] = {
        {"AccVerRejilla", [](TFormEditarHojaCalc *w) { return principal(w)->showGrid() && superior(w)->showGrid(); }},
        {"AccVerCabeceras", [](TFormEditarHojaCalc *w) {
             return !principal(w)->horizontalHeader()->isHidden() && !izquierda(w)->horizontalHeader()->isHidden();
         }},
        {"AccVerFormulas", [](TFormEditarHojaCalc *w) { return w->Vista()->Modelo()->Ver_Formulas(); }},
        {"AccCalculoAutomatico", [](TFormEditarHojaCalc *w) { return w->Vista()->Libro().calculoAutomatico; }},
        {"AccBiselado", [](TFormEditarHojaCalc *w) { return w->Vista()->Biselado(); }},
        {"AccVerTitulos", [](TFormEditarHojaCalc *w) {
             return !w->findChild<QToolBar *>(QStringLiteral("BarraCelda"))->isHidden();
         }},
        {"AccPinturaBuffer", [](TFormEditarHojaCalc *w) { return w->Accion("AccPinturaBuffer")->isChecked(); }},
    };
    // Every switch the other way round from how a new window starts.
    QHash<QString, bool> puestos;
    for (const tInterruptor &i : interruptores) {
        QAction *a = v->Accion(QString::fromLatin1(i.accion));
        ASSERT_NE(a, nullptr) << i.accion;
        EXPECT_EQ(i.encendido(v), a->isChecked()) << i.accion;
        a->setChecked(!a->isChecked());
        EXPECT_EQ(i.encendido(v), a->isChecked()) << i.accion;
        puestos.insert(QString::fromLatin1(i.accion), a->isChecked());
    }
    m_capturas.respuestas.enqueue(true); // discard the locked panes
    v->reject();
    ASSERT_TRUE(m_ventana->isHidden());
    m_ventana.reset();

    // Buffered paint, flat look, caption bar, grid, headers, formulas, automatic calculation.
    const QByteArray &b = Opciones().OpcionesHojaCalc;
    EXPECT_EQ(quint8(b[17]), 255);
    EXPECT_EQ(b.mid(18, 7), QByteArray::fromHex("00000000000100"));

    v = abrir();
    for (const tInterruptor &i : interruptores) {
        EXPECT_EQ(v->Accion(QString::fromLatin1(i.accion))->isChecked(), puestos.value(QString::fromLatin1(i.accion))) << i.accion;
        EXPECT_EQ(i.encendido(v), puestos.value(QString::fromLatin1(i.accion))) << i.accion;
    }

    // Without the setting to keep window parameters a new window starts with the defaults.
    v->reject();
    m_ventana.reset();
    Opciones().ParamVentanas = false;
    v = abrir();
    EXPECT_TRUE(v->Accion("AccVerRejilla")->isChecked());
    EXPECT_FALSE(v->Accion("AccBiselado")->isChecked());
    EXPECT_FALSE(v->findChild<QToolBar *>(QStringLiteral("BarraCelda"))->isHidden());
}

TEST_F(PanelesHojaCalc, DeshacerNoVuelveAEncenderElCalculoAutomatico)
{
    TFormEditarHojaCalc *v = abrir();
    QAbstractItemModel *m = v->Vista()->Tabla()->model();
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("2"), Qt::EditRole));
    ASSERT_TRUE(m->setData(m->index(0, 1), QStringLiteral("=A1*10"), Qt::EditRole));
    v->Accion("AccCalculoAutomatico")->setChecked(false);
    v->Deshacer();
    EXPECT_FALSE(v->Vista()->Libro().calculoAutomatico);
    v->Rehacer();
    EXPECT_FALSE(v->Vista()->Libro().calculoAutomatico);
    EXPECT_FALSE(v->Accion("AccCalculoAutomatico")->isChecked());
    // With calculation off, a changed value leaves the formula's last result.
    ASSERT_TRUE(m->setData(m->index(0, 0), QStringLiteral("5"), Qt::EditRole));
    EXPECT_EQ(m->data(m->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("20"));
}

} // namespace

// The spreadsheet editor's formatting and sheet commands on the real window: formats made with
// the toolbar and the "Format cells" dialog survive a save and a reload, a copied sheet keeps
// its values and formulas, a hidden sheet stays hidden, autofit fits a column to its text and
// the cell boxes select what is typed into them.

#include "media/HojaCalcPrueba.h"
#include "media/TecladoHojaCalc.h"
#include "media/VentanaHojaCalcPrueba.h"

#include "grids/ImprimirGrid.h"
#include "grids/UtilDevExpress.h"
#include "media/DialogosHojaCalc.h"
#include "media/EditarHojaCalc.h"
#include "media/FicheroXlsx.h"
#include "media/VistaHojaCalc.h"
#include "settings/AlmacenOpciones.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// Fixture on the shared editor-window base, which provides abrir, guardarYReabrir, m_capturas,
// m_carpeta and m_ventana. The helpers below reach the view, its table and the book behind it.
class FormatoHojaCalc : public pruebas::VentanaHojaCalc
{
protected:
    void SetUp() override
    {
        VentanaHojaCalc::SetUp();
        // Every colour request gets #123456 at once without a dialog; this is the colour the tests
        // below expect.
        Servicios_Hoja_Calc().elegirColor = [](QWidget *, const QColor &) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
    }

    static bool teclear(TFormEditarHojaCalc *v, int fila, int columna, const QString &texto)
    {
        // Types into the view's table as a user would; false when the typing did not take.
        return pruebas::Teclear_Celda(v->Vista()->Tabla(), fila, columna, texto);
    }

    static void seleccionar(TFormEditarHojaCalc *v, const tRango &r)
    {
        v->Vista()->Seleccionar(r);
    }

    static QVariant dato(TFormEditarHojaCalc *v, int fila, int columna, int rol)
    {
        // Reads what the table's model gives for a role, that is, what the window shows, as
        // opposed to `celda`, which reads the book.
        QTableView *t = v->Vista()->Tabla();
        return t->model()->data(t->model()->index(fila, columna), rol);
    }

    static const tCelda *celda(TFormEditarHojaCalc *v, int hoja, int fila, int columna)
    {
        // Null when the cell has never been created in the book.
        return v->Vista()->Libro().Hoja(hoja).Celda(fila, columna);
    }

};

TEST_F(FormatoHojaCalc, NegritaDerechaBordeYFormatoSobrevivenGuardarYCargar)
{
    // The real "Format cells" dialog, with its number format typed in.
    Servicios_Hoja_Calc().formatoCeldas = [](QWidget *padre, const tEstiloCelda &estilo, double ejemplo) {
        // The service builds the real dialog but returns its style directly, without showing it.
        // The preview uses `ejemplo`, and the selected 3.1 shows as 3.10.
        TFormFormatoCeldas d(estilo, ejemplo, padre);
        d.CbFormato->setCurrentText("0.00");
        EXPECT_EQ(d.Vista_Previa(), "3.10");
        return std::optional<tEstiloCelda>(d.Estilo());
    };
    TFormEditarHojaCalc *v = abrir();
    ASSERT_TRUE(teclear(v, 1, 1, "3.1"));
    // B2, the cell just typed.
    seleccionar(v, {1, 1, 1, 1});
    v->Accion("AccNegrita")->trigger();
    v->Accion("AccAlinearDerecha")->trigger();
    auto *bordes = v->findChild<QToolButton *>("BtnBordes");
    ASSERT_NE(bordes, nullptr);
    ASSERT_NE(bordes->menu(), nullptr);
    // The position of the entry in the Borders drop-down is what this relies on.
    bordes->menu()->actions().at(1)->trigger(); // "All borders"
    v->Accion("AccFormatoCeldas")->trigger();
    // The displayed text follows the dialog's format before any save.
    EXPECT_EQ(dato(v, 1, 1, Qt::DisplayRole).toString(), "3.10");
    EXPECT_TRUE(v->Modificado());

    // guardarYReabrir gives a new window; the old pointer must not be used after it.
    v = guardarYReabrir();
    const tCelda *c = celda(v, 0, 1, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->estilo.negrita);
    // Only bold: the cell keeps the book's font and size.
    EXPECT_TRUE(c->estilo.fuente.isEmpty());
    EXPECT_EQ(c->estilo.tamano, 0.0);
    EXPECT_EQ(c->estilo.alineacionH, AlineacionH::Derecha);
    EXPECT_EQ(c->estilo.bordes, int(BordesTodos));
    EXPECT_EQ(c->estilo.formatoNumero, "0.00");
    EXPECT_EQ(dato(v, 1, 1, Qt::DisplayRole).toString(), "3.10");
    EXPECT_TRUE(dato(v, 1, 1, Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(Qt::Alignment(dato(v, 1, 1, Qt::TextAlignmentRole).toInt()) & Qt::AlignRight);
    // The toolbar shows the reloaded cell's state.
    seleccionar(v, {1, 1, 1, 1});
    EXPECT_TRUE(v->Accion("AccAlinearDerecha")->isChecked());
    EXPECT_FALSE(v->Accion("AccAlinearCentro")->isChecked());
}

TEST_F(FormatoHojaCalc, ElDialogoDeFormatoSoloCambiaLoQueSeTocaEnUnaSeleccionMixta)
{
    Servicios_Hoja_Calc().formatoCeldas = [](QWidget *padre, const tEstiloCelda &estilo, double ejemplo) {
        TFormFormatoCeldas d(estilo, ejemplo, padre);
        // The dialog changes only alignment and the locked flag; the checks below show that bold,
        // italic and number format stay per cell.
        d.CbAlineacionH->setCurrentIndex(int(AlineacionH::Centro));
        d.ChkBloqueada->setChecked(false);
        return std::optional<tEstiloCelda>(d.Estilo());
    };
    TFormEditarHojaCalc *v = abrir();
    tHojaCalculo &h = v->Vista()->Libro().Hoja(0);
    h.Celda_Editable(0, 0).estilo.negrita = true;
    h.Celda_Editable(0, 1).estilo.cursiva = true;
    h.Celda_Editable(0, 1).estilo.formatoNumero = "0%";
    // A1:B1, whose cells differ in bold, italic and number format.
    seleccionar(v, {0, 0, 0, 1});
    v->Accion("AccFormatoCeldas")->trigger();
    const tEstiloCelda &a = celda(v, 0, 0, 0)->estilo, &b = celda(v, 0, 0, 1)->estilo;
    EXPECT_EQ(a.alineacionH, AlineacionH::Centro);
    EXPECT_EQ(b.alineacionH, AlineacionH::Centro);
    EXPECT_FALSE(a.bloqueada);
    EXPECT_FALSE(b.bloqueada);
    EXPECT_TRUE(a.negrita);
    EXPECT_FALSE(a.cursiva);
    EXPECT_FALSE(b.negrita);
    EXPECT_TRUE(b.cursiva);
    EXPECT_EQ(b.formatoNumero, "0%");
    EXPECT_TRUE(a.formatoNumero.isEmpty());
    // One step of history undoes it all.
    v->Deshacer();
    // General alignment and the locked flag are what the cell had before the dialog.
    EXPECT_EQ(celda(v, 0, 0, 1)->estilo.alineacionH, AlineacionH::General);
    EXPECT_TRUE(celda(v, 0, 0, 1)->estilo.bloqueada);
}

TEST_F(FormatoHojaCalc, LosBordesDelDesplegableSiguenElContornoDeLaSeleccion)
{
    TFormEditarHojaCalc *v = abrir();
    const int I = BordeIzquierdo, S = BordeSuperior, D = BordeDerecho, F = BordeInferior;
    // Each case sets borders over B2:D4 and checks the corner B2, the centre C3 and the far corner
    // D4, plus A1 outside the block.
    const struct
    {
        const char *accion;
        int esquina, centro, abajoDerecha; // sides of B2, C3 and D4 over B2:D4
        EstiloBorde linea;
    } casos[] = {
        {"AccBordeTodos", BordesTodos, BordesTodos, BordesTodos, EstiloBorde::Fino},
        {"AccBordeExterior", I | S, 0, D | F, EstiloBorde::Fino},
        {"AccBordeGrueso", I | S, 0, D | F, EstiloBorde::Grueso},
        {"AccBordeInferior", 0, 0, F, EstiloBorde::Fino},
        {"AccBordeDobleInferior", 0, 0, F, EstiloBorde::Doble},
        {"AccBordeNinguno", 0, 0, 0, EstiloBorde::Fino},
    };
    for (const auto &c : casos) {
        // Clears what the previous case left, on the selection still standing, before B2:D4 is
        // selected again.
        v->Accion("AccBordeNinguno")->trigger();
        seleccionar(v, {1, 1, 3, 3});
        v->Accion(c.accion)->trigger();
        // A cell that was never created counts as having no sides.
        const auto lados = [&](int f, int col) {
            const tCelda *x = celda(v, 0, f, col);
            return x ? x->estilo.bordes : 0;
        };
        EXPECT_EQ(lados(1, 1), c.esquina) << c.accion;
        EXPECT_EQ(lados(2, 2), c.centro) << c.accion;
        EXPECT_EQ(lados(3, 3), c.abajoDerecha) << c.accion;
        // The line style is checked only where D4 has a bottom side: for example, the
        // double-bottom case must give Doble and the thick box Grueso.
        if (c.abajoDerecha) {
            EXPECT_EQ(celda(v, 0, 3, 3)->estilo.Linea_Borde(BordeInferior).estilo, c.linea) << c.accion;
        }
        // A1 lies outside the selection and must stay bare.
        EXPECT_EQ(lados(0, 0), 0) << c.accion;
    }
}

// Each side keeps its own line: a thick box and then a double bottom over the same block leave
// thick left, top and right sides and a double bottom, in the window and in the saved file.
TEST_F(FormatoHojaCalc, CajaGruesaYLuegoDobleInferiorDejanCadaLadoConSuLinea)
{
    TFormEditarHojaCalc *v = abrir();
    ASSERT_TRUE(teclear(v, 0, 0, "1"));
    // The drop-down menu is found by object name. elegir picks an action by its object name, and
    // its ASSERT ends only the lambda.
    auto *menu = v->findChild<QMenu *>("MenuBordes");
    ASSERT_NE(menu, nullptr);
    const auto elegir = [&menu](const QString &nombre) {
        QAction *accion = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == nombre)
                accion = a;
        ASSERT_NE(accion, nullptr) << nombre.toStdString() << " is not in the Borders drop-down";
        accion->trigger();
    };
    // A1:B2. The thick box sets the outer sides, then the double bottom replaces only the bottom
    // of row 2.
    seleccionar(v, {0, 0, 1, 1});
    elegir("AccBordeGrueso");
    elegir("AccBordeDobleInferior");
    const struct
    {
        int fila, columna;
        const char *bordes;
    } esperados[] = {
        {0, 0, "left thick, top thick"},
        {0, 1, "top thick, right thick"},
        {1, 0, "left thick, bottom double"},
        {1, 1, "right thick, bottom double"},
    };
    // Checks all four cells against the table above, in whichever window it is given.
    const auto comprobar = [&](TFormEditarHojaCalc *w, const char *cuando) {
        for (const auto &e : esperados)
            EXPECT_EQ(pruebas::Describir_Bordes(celda(w, 0, e.fila, e.columna)), e.bordes)
                << cuando << " " << Referencia_Celda(e.fila, e.columna).toStdString();
    };
    comprobar(v, "in the window");
    EXPECT_TRUE(v->Modificado());
    // The same checks run again on the reloaded window.
    v = guardarYReabrir();
    comprobar(v, "after reloading");
    // "No border" takes every side off again.
    menu = v->findChild<QMenu *>("MenuBordes");
    ASSERT_NE(menu, nullptr);
    seleccionar(v, {0, 0, 1, 1});
    elegir("AccBordeNinguno");
    EXPECT_EQ(pruebas::Describir_Bordes(celda(v, 0, 1, 1)), "none");
}

// The dialog's border page sets each side apart: over a selection whose cells differ, only the
// sides the user changed are given to every cell; the others keep their own line.
TEST_F(FormatoHojaCalc, ElDialogoCambiaSoloLosLadosQueSeTocan)
{
    Servicios_Hoja_Calc().formatoCeldas = [](QWidget *padre, const tEstiloCelda &estilo, double ejemplo) {
        TFormFormatoCeldas d(estilo, ejemplo, padre);
        // The dialog's right-side colour button and line box are looked up by name; without them
        // the service cancels.
        auto *derecho = d.findChild<QToolButton *>("BtnColorBordeDerecho");
        auto *lineaDerecha = d.findChild<QComboBox *>("CbEstiloBordeDerecho");
        EXPECT_TRUE(derecho && lineaDerecha);
        if (!derecho || !lineaDerecha)
            return std::optional<tEstiloCelda>();
        // A1, the first cell, has no right side, so the box starts unchecked.
        EXPECT_FALSE(d.ChkBordeDerecho->isChecked());
        // The page shows the first cell's sides, each with its own line.
        EXPECT_TRUE(d.ChkBordeIzquierdo->isChecked());
        EXPECT_EQ(d.findChild<QComboBox *>("CbEstiloBordeIzquierdo")->currentIndex(), int(EstiloBorde::Grueso));
        EXPECT_EQ(d.findChild<QComboBox *>("CbEstiloBordeSuperior")->currentIndex(), int(EstiloBorde::Fino));
        // Picking a colour for a side gives it a border.
        QTest::mouseClick(derecho, Qt::LeftButton);
        EXPECT_TRUE(d.ChkBordeDerecho->isChecked());
        lineaDerecha->setCurrentIndex(int(EstiloBorde::Doble));
        // Unchecking the top takes that side off the selected cells, while the right side is set
        // to double.
        d.ChkBordeSuperior->setChecked(false);
        return std::optional<tEstiloCelda>(d.Estilo());
    };
    TFormEditarHojaCalc *v = abrir();
    tHojaCalculo &h = v->Vista()->Libro().Hoja(0);
    // A1 gets a thick left and a thin top; B1 gets a red dotted left and a medium bottom.
    h.Celda_Editable(0, 0).estilo.Poner_Bordes(BordeIzquierdo, EstiloBorde::Grueso);
    h.Celda_Editable(0, 0).estilo.Poner_Bordes(BordeSuperior, EstiloBorde::Fino);
    h.Celda_Editable(0, 1).estilo.Poner_Bordes(BordeIzquierdo, EstiloBorde::Punteado, 0xFF0000);
    h.Celda_Editable(0, 1).estilo.Poner_Bordes(BordeInferior, EstiloBorde::Medio);
    seleccionar(v, {0, 0, 0, 1});
    v->Accion("AccFormatoCeldas")->trigger();
    // A1 loses its top and gains the double right in #123456. B1 keeps its own left and bottom and
    // gains the same right.
    EXPECT_EQ(pruebas::Describir_Bordes(celda(v, 0, 0, 0)), "left thick, right double #123456");
    EXPECT_EQ(pruebas::Describir_Bordes(celda(v, 0, 0, 1)), "left dotted #FF0000, right double #123456, bottom medium");
    // One undo restores A1 as it was.
    v->Deshacer();
    EXPECT_EQ(pruebas::Describir_Bordes(celda(v, 0, 0, 0)), "left thick, top thin");
}

// Where two cells share an edge it is drawn once, with the heavier of their lines (the left
// cell's on a tie); a side the neighbour leaves bare is drawn as it is.
TEST(BordesHojaCalc, UnBordeCompartidoSePintaUnaVezConLaLineaMasPesada)
{
    // A view on its own, sized so the rows and columns used are on screen.
    tVistaHojaCalc vista;
    vista.resize(500, 400);
    tLibroCalculo &libro = vista.Libro();
    // Red is always drawn by the left cell A and blue by B, so the pixel colour tells which line
    // won.
    const qint64 rojo = 0xFF0000, azul = 0x0000FF;
    // By these cases, thick beats thin, double beats thin, two medium lines tie and the left cell
    // wins, and thin beats dotted.
    const struct
    {
        EstiloBorde izquierda, derecha; // A's right side, B's left side
        qint64 ganador, perdedor;       // colour of the line drawn, of the one left out
        bool ganaIzquierda;
    } casos[] = {
        {EstiloBorde::Grueso, EstiloBorde::Fino, rojo, azul, true},
        {EstiloBorde::Fino, EstiloBorde::Doble, azul, rojo, false},
        {EstiloBorde::Medio, EstiloBorde::Medio, rojo, azul, true},
        {EstiloBorde::Punteado, EstiloBorde::Fino, azul, rojo, false},
    };
    const int n = int(std::size(casos));
    for (int i = 0; i < n; ++i) {
        // Row i: A's right side gets the case's left line in red, and B's left side gets its right
        // line in blue.
        libro.Hoja(0).Celda_Editable(i, 0).estilo.Poner_Bordes(BordeDerecho, casos[i].izquierda, rojo);
        libro.Hoja(0).Celda_Editable(i, 1).estilo.Poner_Bordes(BordeIzquierdo, casos[i].derecha, azul);
    }
    // A lone side, with nothing across it.
    libro.Hoja(0).Celda_Editable(n, 1).estilo.Poner_Bordes(BordeIzquierdo, EstiloBorde::Fino, azul);
    // An edge between rows: D1's bottom against D2's heavier top.
    libro.Hoja(0).Celda_Editable(0, 3).estilo.Poner_Bordes(BordeInferior, EstiloBorde::Fino, rojo);
    libro.Hoja(0).Celda_Editable(1, 3).estilo.Poner_Bordes(BordeSuperior, EstiloBorde::Grueso, azul);
    // Actualizar, show and processEvents let the table paint before the grab.
    vista.Actualizar();
    vista.show();
    QCoreApplication::processEvents();
    QTableView *t = vista.Tabla();
    const QImage imagen = t->viewport()->grab().toImage();
    // Takes the pixel on the cell's left or right edge at mid height, with alpha masked off.
    const auto color = [&](int fila, int columna, bool ladoDerecho) {
        const QRect r = t->visualRect(t->model()->index(fila, columna));
        return imagen.pixelColor(ladoDerecho ? r.right() : r.left(), r.center().y()).rgb() & 0xFFFFFF;
    };
    for (int i = 0; i < n; ++i) {
        const auto &c = casos[i];
        // The winner's colour must be at its own cell's edge, and the loser's colour must not
        // appear on the other side of the shared edge.
        const QRgb dibujado = color(i, c.ganaIzquierda ? 0 : 1, c.ganaIzquierda);
        const QRgb otro = color(i, c.ganaIzquierda ? 1 : 0, !c.ganaIzquierda);
        EXPECT_EQ(dibujado, QRgb(c.ganador)) << i;
        EXPECT_NE(otro, QRgb(c.perdedor)) << i;
    }
    // Row 4 must be visible, or the sample below would miss it.
    ASSERT_TRUE(t->viewport()->rect().contains(t->visualRect(t->model()->index(n, 1))));
    // B5's lone left side is drawn in blue.
    EXPECT_EQ(color(n, 1, false), QRgb(azul));
    const QRect d1 = t->visualRect(t->model()->index(0, 3)), d2 = t->visualRect(t->model()->index(1, 3));
    // D2's thick blue top wins over D1's thin red bottom: blue shows at D2's top edge and no red
    // at D1's bottom.
    EXPECT_EQ(imagen.pixelColor(d2.center().x(), d2.top()).rgb() & 0xFFFFFF, QRgb(azul));
    EXPECT_NE(imagen.pixelColor(d1.center().x(), d1.bottom()).rgb() & 0xFFFFFF, QRgb(rojo));
}

TEST_F(FormatoHojaCalc, LaFuenteElTamanoYElColorDeLaBarraVanALaSeleccion)
{
    TFormEditarHojaCalc *v = abrir();
    // The size box starts at the default of 10.
    EXPECT_EQ(v->Caja_Tamano()->currentText(), "10");
    // A1:A2.
    seleccionar(v, {0, 0, 1, 0});
    v->Caja_Tamano()->setCurrentText("14");
    // Setting the text alone changes nothing; textActivated is the signal a user's choice sends.
    emit v->Caja_Tamano()->textActivated("14");
    // Uses the stubbed colour, 0x123456.
    v->Accion("AccColorFuente")->trigger();
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(celda(v, 0, f, 0)->estilo.tamano, 14.0) << f;
        EXPECT_EQ(celda(v, 0, f, 0)->estilo.colorTexto, 0x123456) << f;
    }
    EXPECT_EQ(dato(v, 0, 0, Qt::FontRole).value<QFont>().pointSizeF(), 14.0);
    // A size that is not a number changes nothing, and the box shows the cell's size again.
    const int pasos = v->Pasos_Deshacer();
    emit v->Caja_Tamano()->textActivated("big");
    EXPECT_EQ(v->Pasos_Deshacer(), pasos);
    EXPECT_EQ(v->Caja_Tamano()->currentText(), "14");
    // A font picked in the box goes to the selection. It is compared with the family QFont reports
    // for that name.
    v->Caja_Fuente()->setCurrentFont(QFont("Liberation Serif"));
    EXPECT_EQ(celda(v, 0, 0, 0)->estilo.fuente, QFont("Liberation Serif").family());
}

TEST_F(FormatoHojaCalc, UnaHojaCopiadaTieneLosMismosValoresYFormulas)
{
    TFormEditarHojaCalc *v = abrir();
    // A1 = 2, A2 = A1*3 = 6 and B1 = SUM(A1:A2) = 8.
    ASSERT_TRUE(teclear(v, 0, 0, "2"));
    ASSERT_TRUE(teclear(v, 1, 0, "=A1*3"));
    ASSERT_TRUE(teclear(v, 0, 1, "=SUM(A1:A2)"));
    // The real dialog: copy, placed at the end.
    Servicios_Hoja_Calc().moverCopiarHoja = [](QWidget *padre, const tLibroCalculo &libro, int hoja) {
        TFormMoverCopiarHoja d(libro, hoja, padre);
        // The list has one more row than there are sheets, and the last row puts the copy at the
        // end.
        EXPECT_EQ(d.LstHojas->count(), libro.Num_Hojas() + 1);
        d.LstHojas->setCurrentRow(d.LstHojas->count() - 1);
        d.ChkCopia->setChecked(true);
        // Destino and Copia are read from the dialog without showing it.
        return std::optional<std::pair<int, bool>>({d.Destino(), d.Copia()});
    };
    v->Accion("AccMoverCopiarHoja")->trigger();
    const tLibroCalculo &l = v->Vista()->Libro();
    ASSERT_EQ(l.Num_Hojas(), 2);
    // The copy becomes the current sheet, and its tab shows its name.
    EXPECT_EQ(v->Vista()->Hoja_Actual(), 1);
    EXPECT_EQ(v->Vista()->Pestanas()->tabText(1), l.Hoja(1).nombre);
    // The copy holds the same formulas, and because they refer to its own cells, the same values.
    for (auto [f, c] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
        EXPECT_EQ(l.Texto_Edicion(1, f, c), l.Texto_Edicion(0, f, c)) << f << "," << c;
        EXPECT_EQ(Texto_Valor(l.Valor(1, f, c)), Texto_Valor(l.Valor(0, f, c))) << f << "," << c;
    }
    EXPECT_EQ(Texto_Valor(l.Valor(1, 0, 1)), "8");

    // Moving the copy to the front keeps both sheets' values.
    Servicios_Hoja_Calc().moverCopiarHoja = [](QWidget *, const tLibroCalculo &, int) {
        return std::optional<std::pair<int, bool>>({0, false});
    };
    const QString nombreCopia = l.Hoja(1).nombre;
    v->Accion("AccMoverCopiarHoja")->trigger();
    EXPECT_EQ(l.Hoja(0).nombre, nombreCopia);
    EXPECT_EQ(v->Vista()->Hoja_Actual(), 0);
    EXPECT_EQ(Texto_Valor(l.Valor(0, 0, 1)), "8");
    // Undo puts the copy back at index 1.
    v->Deshacer();
    EXPECT_EQ(l.Hoja(1).nombre, nombreCopia);
}

TEST_F(FormatoHojaCalc, UnaHojaOcultaSigueOcultaAlVolverACargar)
{
    TFormEditarHojaCalc *v = abrir();
    // Insertar_Hoja makes the new sheet current, as the ASSERT below confirms, so the text goes
    // into sheet 1.
    v->Insertar_Hoja();
    ASSERT_TRUE(teclear(v, 0, 0, "secret"));
    ASSERT_EQ(v->Vista()->Hoja_Actual(), 1);
    // Hiding the current sheet hides its tab and moves to sheet 0.
    v->Accion("AccOcultarHoja")->trigger();
    EXPECT_TRUE(v->Vista()->Libro().Hoja(1).oculta);
    EXPECT_FALSE(v->Vista()->Pestanas()->isTabVisible(1));
    EXPECT_EQ(v->Vista()->Hoja_Actual(), 0);
    // The last visible sheet stays.
    v->Accion("AccOcultarHoja")->trigger();
    EXPECT_FALSE(v->Vista()->Libro().Hoja(0).oculta);
    // The refusal is reported through the captured messages.
    EXPECT_TRUE(m_capturas.textos().contains("A workbook must keep at least one visible sheet."));

    // After a reload, sheet 1 is still hidden and the window opens on the visible sheet.
    v = guardarYReabrir();
    ASSERT_EQ(v->Vista()->Libro().Num_Hojas(), 2);
    EXPECT_TRUE(v->Vista()->Libro().Hoja(1).oculta);
    EXPECT_FALSE(v->Vista()->Pestanas()->isTabVisible(1));
    EXPECT_TRUE(v->Vista()->Pestanas()->isTabVisible(0));
    EXPECT_EQ(v->Vista()->Hoja_Actual(), 0);

    QStringList ofrecidas;
    // The stub records the names it is offered and picks the first. Only sheet 1 should be
    // offered.
    Servicios_Hoja_Calc().elegirHojaOculta = [&](QWidget *, const QStringList &ocultas) {
        ofrecidas = ocultas;
        return 0;
    };
    v->Accion("AccMostrarHoja")->trigger();
    EXPECT_EQ(ofrecidas, QStringList{v->Vista()->Libro().Hoja(1).nombre});
    EXPECT_FALSE(v->Vista()->Libro().Hoja(1).oculta);
    EXPECT_TRUE(v->Vista()->Pestanas()->isTabVisible(1));
    // Showing a sheet makes it current, with its content intact.
    EXPECT_EQ(v->Vista()->Hoja_Actual(), 1);
    EXPECT_EQ(Texto_Valor(v->Vista()->Libro().Valor(1, 0, 0)), "secret");
}

TEST_F(FormatoHojaCalc, AutoajustarEnsanchaUnaColumnaHastaSuTexto)
{
    TFormEditarHojaCalc *v = abrir();
    const QString largo = "A rather long text about the pet's vaccinations";
    ASSERT_TRUE(teclear(v, 0, 0, largo));
    QTableView *t = v->Vista()->Tabla();
    const int antes = t->columnWidth(0);
    const QFont fuente = dato(v, 0, 0, Qt::FontRole).value<QFont>();
    // The text's width in pixels, in the cell's own font. The default column must be narrower for
    // the test to mean anything.
    const int texto = QFontMetrics(fuente).horizontalAdvance(largo);
    ASSERT_LT(antes, texto);
    // Column C gets a stored width but no text. Autofit over A1:C1 must drop that width and leave
    // C at the default.
    v->Vista()->Libro().Hoja(0).anchosColumna.insert(2, 30); // an empty column in the selection
    v->Vista()->Actualizar();
    seleccionar(v, {0, 0, 0, 2});
    v->Accion("AccAutoajustar")->trigger();
    EXPECT_GT(t->columnWidth(0), texto);
    // Wider than the text, but by less than 40 pixels.
    EXPECT_LT(t->columnWidth(0), texto + 40);
    EXPECT_TRUE(v->Vista()->Libro().Hoja(0).anchosColumna.contains(0));
    EXPECT_FALSE(v->Vista()->Libro().Hoja(0).anchosColumna.contains(2));
    EXPECT_EQ(t->columnWidth(2), t->horizontalHeader()->defaultSectionSize());
    EXPECT_TRUE(v->Modificado());

    // The width is kept in the file.
    const double ancho = v->Vista()->Libro().Hoja(0).anchosColumna.value(0);
    v = guardarYReabrir();
    EXPECT_NEAR(v->Vista()->Libro().Hoja(0).anchosColumna.value(0), ancho, 0.01);

    seleccionar(v, {0, 0, 0, 0});
    // The default-width action drops column A's stored width.
    v->Accion("AccAnchoDefecto")->trigger();
    EXPECT_EQ(v->Vista()->Tabla()->columnWidth(0), v->Vista()->Tabla()->horizontalHeader()->defaultSectionSize());
}

TEST_F(FormatoHojaCalc, LasCajasDeCeldaSeleccionanLoQueSeEscribe)
{
    TFormEditarHojaCalc *v = abrir();
    // Entries typed into the cell box or the selection box, each with the range it must select.
    const struct
    {
        const char *caja, *texto;
        tRango esperado;
    } casos[] = {
        {"EdCelda", "B3", {2, 1, 2, 1}},
        {"EdCelda", "  $c$10 ", {9, 2, 9, 2}},
        {"EdSeleccion", "a1:c4", {0, 0, 3, 2}},
        {"EdSeleccion", "D2:B1", {0, 1, 1, 3}},
        {"EdCelda", "AB250", {249, 27, 249, 27}}, // beyond the rows shown at first
    };
    // "  $c$10 " with spaces, dollar signs and lower case selects C10; "D2:B1" is put in order as
    // B1:D2; "AB250" is column 27 (AA is 26) and row 249.
    for (const auto &c : casos) {
        auto *caja = v->findChild<QLineEdit *>(c.caja);
        ASSERT_NE(caja, nullptr) << c.caja;
        // Each entry starts from an empty box, and Return applies it.
        caja->clear();
        QTest::keyClicks(caja, c.texto);
        QTest::keyClick(caja, Qt::Key_Return);
        const std::optional<tRango> r = v->Vista()->Rango_Seleccionado();
        ASSERT_TRUE(r.has_value()) << c.texto;
        EXPECT_EQ(*r, c.esperado) << c.texto;
        // Both boxes then show the new selection: its top-left cell and its range.
        EXPECT_EQ(v->Caja_Celda()->text(), Referencia_Celda(c.esperado.fila1, c.esperado.columna1)) << c.texto;
        EXPECT_EQ(v->Caja_Seleccion()->text(), Referencia_Rango(c.esperado)) << c.texto;
    }
    // A reference that names no cell is refused and the selection stays.
    seleccionar(v, {2, 1, 2, 1});
    // B0 has row zero, hello and A1: are no references, and ZZZZ1 is expected to be refused too.
    // Each must leave B3 selected and put B3 back in the box.
    for (const char *malo : {"B0", "hello", "A1:", "ZZZZ1"}) {
        v->Caja_Celda()->setText(malo);
        QTest::keyClick(v->Caja_Celda(), Qt::Key_Return);
        EXPECT_EQ(*v->Vista()->Rango_Seleccionado(), (tRango{2, 1, 2, 1})) << malo;
        EXPECT_EQ(v->Caja_Celda()->text(), "B3") << malo;
    }
    // One warning per refused reference, four in all.
    EXPECT_EQ(m_capturas.avisos.size(), 4);
}

TEST_F(FormatoHojaCalc, LaCajaDeTextoMuestraYEntraLaCeldaActual)
{
    TFormEditarHojaCalc *v = abrir();
    ASSERT_TRUE(teclear(v, 0, 0, "4"));
    ASSERT_TRUE(teclear(v, 1, 0, "=A1*2"));
    seleccionar(v, {1, 0, 1, 0});
    // The text box shows the formula, not its result.
    EXPECT_EQ(v->Caja_Texto()->text(), "=A1*2");
    v->Caja_Texto()->setText("=A1*10");
    QTest::keyClick(v->Caja_Texto(), Qt::Key_Return);
    // 4*10 = 40 once Return enters the new formula.
    EXPECT_EQ(dato(v, 1, 0, Qt::DisplayRole).toString(), "40");
    EXPECT_TRUE(v->Modificado());
    // A bad formula is refused with its message and the cell keeps what it had.
    v->Caja_Texto()->setText("=A1*(");
    // An unbalanced parenthesis.
    QTest::keyClick(v->Caja_Texto(), Qt::Key_Return);
    EXPECT_EQ(v->Vista()->Libro().Texto_Edicion(0, 1, 0), "=A1*10");
    ASSERT_FALSE(m_capturas.avisos.isEmpty());
    EXPECT_TRUE(m_capturas.avisos.last().texto.startsWith("The formula is not valid"));
}

TEST_F(FormatoHojaCalc, LaConfiguracionDePaginaYElRegistroDelLibro)
{
    tParametrosHojaCalc p;
    p.titulo = "Pets: Rex";
    p.cabecera = [] { return QStringLiteral("Header"); };
    // The window is built directly with a title and a header callback, both of which reach the
    // grid's print info.
    m_ventana = std::make_unique<TFormEditarHojaCalc>(p);
    TFormEditarHojaCalc *v = m_ventana.get();
    const tInfocxGrid *info = Info_Grid(v->Vista());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->titulo, "Pets: Rex");
    ASSERT_TRUE(info->textoCabecera);
    EXPECT_EQ(info->textoCabecera(), "Header");
    EXPECT_EQ(v->Pagina().orientation(), QPageLayout::Portrait);
    Servicios_Hoja_Calc().configurarPagina = [](QWidget *, QPageLayout &pagina) {
        // The stub turns the page to landscape and accepts.
        pagina.setOrientation(QPageLayout::Landscape);
        return true;
    };
    v->Accion("AccConfigurarPagina")->trigger();
    EXPECT_EQ(v->Pagina().orientation(), QPageLayout::Landscape);
    // The new layout also reaches the printer object's "pagina" property.
    EXPECT_EQ(info->impresora->property("pagina").value<QPageLayout>().orientation(), QPageLayout::Landscape);
    // Setting up the page is no change to the workbook.
    EXPECT_FALSE(v->Modificado());
}

TEST_F(FormatoHojaCalc, LosPanelesFijosSeDibujanConSuLinea)
{
    TFormEditarHojaCalc *v = abrir();
    v->resize(800, 600);
    // With B3 selected, freezing rows keeps the two rows above it, and freezing columns keeps the
    // one column to its left.
    seleccionar(v, {2, 1, 2, 1});
    v->Accion("AccFijarFilas")->trigger();
    v->Accion("AccFijarColumnas")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).filasFijas, 2);
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).columnasFijas, 1);
    QTableView *t = v->Vista()->Tabla();
    const QImage imagen = t->viewport()->grab().toImage();
    // The lines sit on the last pixels inside row 2 and inside column A (the grid line is next to them).
    const int y = t->rowViewportPosition(1) + t->rowHeight(1) - 2;
    const int x = t->columnViewportPosition(0) + t->columnWidth(0) - 2;
    // A grey level under 100 counts as a dark line: the row line is sampled in column D, the
    // column line in row 6.
    EXPECT_LT(qGray(imagen.pixel(t->columnViewportPosition(3) + 5, y)), 100);
    EXPECT_LT(qGray(imagen.pixel(x, t->rowViewportPosition(5) + 5)), 100);
    // An ordinary cell has no such line.
    EXPECT_GT(qGray(imagen.pixel(t->columnViewportPosition(3) + 5, t->rowViewportPosition(4) + t->rowHeight(4) - 2)), 100);
}

TEST_F(FormatoHojaCalc, LasListasDeHistoriaDeshacenYRehacenVariosPasos)
{
    TFormEditarHojaCalc *v = abrir();
    auto *lista = v->findChild<QToolButton *>("BtnListaDeshacer");
    ASSERT_NE(lista, nullptr);
    // Nothing can be undone yet, so the list button is disabled.
    EXPECT_FALSE(lista->isEnabled());
    // Thirty edits through the model fill A1:A30 with 1 to 30 and give thirty undo steps.
    for (int i = 0; i < 30; ++i)
        v->Vista()->Modelo()->setData(v->Vista()->Modelo()->index(i, 0), QString::number(i + 1), Qt::EditRole);
    EXPECT_TRUE(lista->isEnabled());
    // The menu is filled when it is about to show, so the signal is emitted by hand.
    emit lista->menu()->aboutToShow();
    const QList<QAction *> entradas = lista->menu()->actions();
    ASSERT_EQ(entradas.size(), TFormEditarHojaCalc::EntradasListaHistoria);
    EXPECT_EQ(entradas.first()->text(), "Undo 1 actions");
    EXPECT_EQ(entradas.at(2)->text(), "Undo 3 actions");
    // Undoing three steps clears A28:A30 and leaves A27 = 27.
    entradas.at(2)->trigger();
    EXPECT_EQ(Texto_Valor(v->Vista()->Libro().Valor(0, 26, 0)), "27");
    EXPECT_TRUE(v->Vista()->Libro().Valor(0, 27, 0).esVacio());
    auto *rehacer = v->findChild<QToolButton *>("BtnListaRehacer");
    ASSERT_NE(rehacer, nullptr);
    emit rehacer->menu()->aboutToShow();
    // The three undone steps can be redone. The second entry redoes two, bringing back A28 and A29
    // but not A30.
    ASSERT_EQ(rehacer->menu()->actions().size(), 3);
    EXPECT_EQ(rehacer->menu()->actions().at(1)->text(), "Redo 2 actions");
    rehacer->menu()->actions().at(1)->trigger();
    EXPECT_EQ(Texto_Valor(v->Vista()->Libro().Valor(0, 28, 0)), "29");
    EXPECT_TRUE(v->Vista()->Libro().Valor(0, 29, 0).esVacio());
}

// The printed sheet carries the record's header text, the print title and the cells as shown.
TEST_F(FormatoHojaCalc, LaImpresionLlevaLaCabeceraDelRegistroYLasCeldasFormateadas)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // The print services are saved here so they can be put back after printing.
    const tServiciosImpresion impresion = Servicios_Impresion();
    const QString pdf = m_carpeta.fichero("hoja.pdf");
    // The PDF path is fixed, and the preview is never shown: its Create-PDF action is triggered
    // directly.
    Servicios_Impresion().pedirFicheroPdf = [&](QWidget *, const QString &) { return pdf; };
    Servicios_Impresion().mostrarVista = [](QPrintPreviewDialog &vista) {
        if (QAction *a = vista.findChild<QAction *>("BtnCrearPDF"))
            a->trigger();
    };
    tParametrosHojaCalc p;
    p.titulo = "Pets: Rex";
    p.cabecera = [] { return QStringLiteral("Header of Rex"); };
    m_ventana = std::make_unique<TFormEditarHojaCalc>(p);
    TFormEditarHojaCalc *v = m_ventana.get();
    v->Vista()->Libro().Entrar(0, 0, 0, "3.1");
    v->Vista()->Libro().Hoja(0).Celda_Editable(0, 0).estilo.formatoNumero = "0.00";
    v->Vista()->Actualizar();
    v->Imprimir(false);
    // Put back before any ASSERT can end the test early.
    Servicios_Impresion() = impresion;
    QProcess texto;
    // With -layout, pdftotext writes the text to standard output, named by "-".
    texto.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(texto.waitForFinished(30000));
    const QString contenido = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(contenido.contains("Header of Rex")) << contenido.toStdString();
    EXPECT_TRUE(contenido.contains("Disk Spreadsheet [Pets: Rex]")) << contenido.toStdString();
    // The cell's 3.1 is printed as formatted: 3.10.
    EXPECT_TRUE(contenido.contains("3.10")) << contenido.toStdString();
}

} // namespace

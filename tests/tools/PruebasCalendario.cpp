// The calendar: its month and year rules and grid layout, the dialog driven through its buttons,
// lists, keys and grid, the repeat button held down, and the date button over a date box and
// over a real data set.

#include "../data/MotoresPrueba.h"

#include "data/Dataset.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/Interaccion.h"
#include "support/IdiomaIngles.h"
#include "tools/BotonFecha.h"
#include "tools/Calendario.h"
#include "tools/CalendarioCore.h"
#include "tools/RepButton.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vandolin;

// Dates in failure messages (found by argument lookup, so beside QDate).
std::ostream &operator<<(std::ostream &os, const QDate &fecha)
{
    // ISO text (yyyy-MM-dd) keeps failure messages unambiguous whatever locale EntornoFechas has
    // set; QDate lives in the global namespace, so argument lookup finds this operator there.
    return os << fecha.toString(Qt::ISODate).toStdString();
}
// Googletest calls PrintTo to show values in EXPECT_EQ failures; it forwards to the operator above
// so dates print as ISO text instead of raw bytes.
void PrintTo(const QDate &fecha, std::ostream *os) { *os << fecha; }

namespace {

// Arguments are day, month, year so the cases read like the dd/MM/yyyy text the tests expect,
// while QDate itself wants year, month, day: F(31, 1, 2024) is 31 January 2024.
QDate F(int d, int m, int a) { return QDate(a, m, d); }

// A day-first, Monday-first locale and the messages shown while a case runs.
class EntornoFechas
{
public:
    // Spanish/Spain is the default because it is day-first and Monday-first; the grid-drawing test
    // also passes US English to get Sunday-first.
    explicit EntornoFechas(const QLocale &locale = QLocale(QLocale::Spanish, QLocale::Spain))
    {
        Normalizar_Locale(locale);
        // Every notice's text is appended to mensajes instead of being shown, so tests can compare
        // the exact warnings a case produced; title and kind are ignored.
        ManejadorAvisos m;
        m.avisar = [this](const QString &, const QString &texto, TipoAviso) { mensajes << texto; };
        Instalar_Manejador_Avisos(m);
    }
    // Puts back an empty handler before the lambda's `this` dies, then restores the default
    // locale, so no later test sees this case's locale or captured pointer.
    ~EntornoFechas()
    {
        Instalar_Manejador_Avisos({});
        Normalizar_Locale();
    }
    QStringList mensajes;
};

// Finds a child by object name; EXPECT_NE is non-fatal, so a missing child is reported with its
// name and nullptr is still returned to the caller.
template <class T>
T *hijo(QWidget *ventana, const char *nombre)
{
    T *w = ventana->findChild<T *>(QString::fromLatin1(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
}

// Waits for exposure and activation because the key, focus and double-click checks only reach a
// window that is both on screen and active.
void mostrarActiva(QWidget *ventana)
{
    ventana->show();
    ventana->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana));
    EXPECT_TRUE(QTest::qWaitForWindowActive(ventana));
}

// visualRect is in viewport coordinates, so the point is meant for clicks sent to
// grid->viewport(), not to the table itself.
QPoint centroCelda(QTableWidget *grid, int fila, int columna)
{
    return grid->visualRect(grid->model()->index(fila, columna)).center();
}

// ---- month and year rules ---------------------------------------------------------------------

TEST(CalendarioCore, LosPasosConservanElDiaDentroDelMes)
{
    // A case with meses non-zero steps months; one with meses zero steps years by anios instead,
    // as chosen in the loop.
    struct Caso { QDate inicio; int meses; int anios; QDate esperada; };
    const Caso casos[] = {
        {F(31, 1, 2024), 1, 0, F(29, 2, 2024)},
        {F(29, 2, 2024), 1, 0, F(29, 3, 2024)},
        {F(31, 3, 2023), -1, 0, F(28, 2, 2023)},
        {F(31, 12, 2024), 1, 0, F(31, 1, 2025)},
        {F(15, 1, 2024), -1, 0, F(15, 12, 2023)},
        {F(29, 2, 2024), 0, 1, F(28, 2, 2025)},
        {F(29, 2, 2024), 0, -1, F(28, 2, 2023)},
        {F(29, 2, 2024), 0, 4, F(29, 2, 2028)},
    };
    for (const Caso &c : casos) {
        // Each step clamps the day to the target month's length: 31 Jan plus one month gives 29
        // Feb 2024 (leap), and 29 Feb 2024 plus one year gives 28 Feb 2025.
        const QDate r = c.meses ? Sumar_Meses_Calendario(c.inicio, c.meses)
                                : Sumar_Anios_Calendario(c.inicio, c.anios);
        EXPECT_EQ(r, c.esperada) << c.inicio << " " << c.meses << "m " << c.anios << "y";
    }
}

TEST(CalendarioCore, SaltarAUnMesOAnioNoAcortaElDiaMasDeLoNecesario)
{
    // A jump is one move: from 31 March, January keeps the 31st (stepping back month by month
    // through February would have left the 29th).
    EXPECT_EQ(Fecha_En_Mes(F(31, 3, 2024), 1), F(31, 1, 2024));
    // Same jump to February: 31 is clamped to 29 because 2024 is a leap year.
    EXPECT_EQ(Fecha_En_Mes(F(31, 3, 2024), 2), F(29, 2, 2024));
    EXPECT_EQ(Fecha_En_Mes(F(15, 11, 2024), 3), F(15, 3, 2024));
    EXPECT_EQ(Fecha_En_Anio(F(29, 2, 2024), 2028), F(29, 2, 2028));
    EXPECT_EQ(Fecha_En_Anio(F(29, 2, 2024), 2025), F(28, 2, 2025));
    // Month 13 is out of range and yields an invalid date rather than rolling into the next year.
    EXPECT_FALSE(Fecha_En_Mes(F(1, 1, 2024), 13).isValid());
}

TEST(CalendarioCore, CadaDiaCaeBajoSuDiaDeLaSemana)
{
    // June 2024 begins on a Saturday; September 2024 on a Sunday and needs the sixth week row.
    EXPECT_EQ(Celda_Del_Dia(2024, 6, 1, 1), (tCeldaCalendario{0, 5}));
    // With Monday first (1), Saturday 1 June is column 5 and Sunday 2 June column 6; with Sunday
    // first (0), Saturday is column 6 and Sunday 2 June wraps to row 1, column 0.
    EXPECT_EQ(Celda_Del_Dia(2024, 6, 2, 1), (tCeldaCalendario{0, 6}));
    EXPECT_EQ(Celda_Del_Dia(2024, 6, 1, 0), (tCeldaCalendario{0, 6}));
    EXPECT_EQ(Celda_Del_Dia(2024, 6, 2, 0), (tCeldaCalendario{1, 0}));
    // 1 September is Sunday, column 6 with Monday first; day 30 is offset 6 + 29 = 35, i.e. row 5
    // column 0, so the grid needs six week rows.
    EXPECT_EQ(Celda_Del_Dia(2024, 9, 30, 1), (tCeldaCalendario{5, 0}));
    // 30 February does not exist, so no cell is valid for it.
    EXPECT_FALSE(Celda_Del_Dia(2024, 2, 30, 1).valida());
    // Cells outside the month give day 0: Monday of the first row in June 2024, row 5 column 6
    // (day 30 sits at row 4 column 6), and column 7, which is off the grid.
    EXPECT_EQ(Dia_De_Celda(2024, 6, {0, 0}, 1), 0);
    EXPECT_EQ(Dia_De_Celda(2024, 6, {5, 6}, 1), 0);
    EXPECT_EQ(Dia_De_Celda(2024, 6, {0, 7}, 1), 0);
    // Expected Sunday columns: Monday-first puts it last (6), Sunday-first first (0),
    // Saturday-first (6) second (1).
    EXPECT_EQ(Columna_Domingo(1), 6);
    EXPECT_EQ(Columna_Domingo(0), 0);
    EXPECT_EQ(Columna_Domingo(6), 1);

    // Every day of several months, with every first day of the week: the cell and back.
    for (int primer = 0; primer < 7; ++primer) {
        // February 2021 fills exactly four rows with Monday first, February 2024 is a leap month,
        // September 2024 needs six rows, and December 2099 is the last month of the allowed range.
        for (const QDate mes : {F(1, 2, 2021), F(1, 2, 2024), F(1, 9, 2024), F(1, 12, 2099)}) {
            // Counting non-empty cells over the whole grid checks that no day is drawn twice and
            // none is lost, for every first day of the week.
            int celdasConDia = 0;
            for (int fila = 0; fila < FilasSemanasCalendario; ++fila)
                for (int col = 0; col < 7; ++col)
                    celdasConDia += Dia_De_Celda(mes.year(), mes.month(), {fila, col}, primer) ? 1 : 0;
            EXPECT_EQ(celdasConDia, mes.daysInMonth());
            for (int dia = 1; dia <= mes.daysInMonth(); ++dia) {
                const tCeldaCalendario c = Celda_Del_Dia(mes.year(), mes.month(), dia, primer);
                ASSERT_TRUE(c.valida());
                EXPECT_EQ(Dia_De_Celda(mes.year(), mes.month(), c, primer), dia);
                const QDate fecha(mes.year(), mes.month(), dia);
                // Qt numbers Sunday as 7, so a day lands in the Sunday column exactly when its
                // dayOfWeek is 7.
                EXPECT_EQ(c.columna == Columna_Domingo(primer), fecha.dayOfWeek() == 7) << fecha;
            }
        }
    }
}

TEST(CalendarioCore, FechaInicialSegunElTextoDeLaCaja)
{
    EntornoFechas entorno;
    // A fixed "today" keeps the expected fallback dates independent of when the test runs.
    const QDate hoy = F(10, 5, 2026);
    struct Caso { const char *texto; QDate fecha; bool aviso; };
    // Valid dates from 1900 to 2099 open as written; empty text or a bare mask opens on today with
    // no warning; a date out of range, an impossible day or non-date text also opens on today, but
    // with a warning quoting the text.
    const Caso casos[] = {
        {"15/06/2024", F(15, 6, 2024), false},
        {"01/01/1900", F(1, 1, 1900), false},
        {"31/12/2099", F(31, 12, 2099), false},
        {"", hoy, false},
        {"__/__/____", hoy, false},
        {"  /  /    ", hoy, false},
        {"15/06/1850", hoy, true},
        {"01/01/2100", hoy, true},
        {"31/02/2024", hoy, true},
        {"hoy", hoy, true},
    };
    for (const Caso &c : casos) {
        const QString texto = QString::fromUtf8(c.texto);
        const tFechaInicial r = Fecha_Inicial_Calendario(texto, hoy);
        EXPECT_EQ(r.fecha, c.fecha) << c.texto;
        EXPECT_EQ(r.aviso, c.aviso ? QStringLiteral("\"%1\" is not a valid date").arg(texto) : QString())
            << c.texto;
    }
}

// ---- the dialog -------------------------------------------------------------------------------

class PruebasDialogoCalendario : public ::testing::Test
{
protected:
    // Each test gets a new dialog, shown and active, so earlier steps or open lists cannot leak
    // between tests; grid is the dialog's own day table.
    void SetUp() override
    {
        dialogo = std::make_unique<TFmCalendario>();
        mostrarActiva(dialogo.get());
        grid = dialogo->Calendario();
    }
    // The dialog is destroyed before the members are torn down, so it is gone before EntornoFechas
    // restores the locale.
    void TearDown() override { dialogo.reset(); }

    void pulsar(const char *boton) { QTest::mouseClick(hijo<QAbstractButton>(dialogo.get(), boton), Qt::LeftButton); }
    QString fechaMostrada() { return hijo<QLabel>(dialogo.get(), "LblFecha")->text(); }
    // Clicks the item's centre in the list's viewport; the item must be scrolled into view first
    // or the point misses it.
    void elegir(QListWidget *lista, int fila)
    {
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(fila)).center());
    }

    // Declared before dialogo, so the locale and notice handler exist before the dialog is built
    // and outlive it.
    EntornoFechas entorno;
    std::unique_ptr<TFmCalendario> dialogo;
    tCalendario2000 *grid = nullptr;
};

TEST_F(PruebasDialogoCalendario, LosBotonesDePasoMuevenMesYAnio)
{
    struct Caso { QDate inicio; std::vector<const char *> botones; std::vector<QDate> fechas; };
    // Each button press is checked against its own expected date, so a sequence shows that
    // clamping happens per step: 31 Jan becomes 29 Feb, then 29 Mar (not 31 Mar).
    const std::vector<Caso> casos = {
        {F(31, 1, 2024), {"BtnMesSig", "BtnMesSig"}, {F(29, 2, 2024), F(29, 3, 2024)}},
        {F(29, 2, 2024), {"BtnAnoSig"}, {F(28, 2, 2025)}},
        {F(29, 2, 2024), {"BtnAnoAnt"}, {F(28, 2, 2023)}},
        {F(1, 1, 2024), {"BtnMesAnt", "BtnAnoSig"}, {F(1, 12, 2023), F(1, 12, 2024)}},
    };
    for (const Caso &c : casos) {
        dialogo->Fijar_Fecha(c.inicio);
        for (size_t i = 0; i < c.botones.size(); ++i) {
            pulsar(c.botones[i]);
            EXPECT_EQ(dialogo->Fecha(), c.fechas[i]) << c.inicio << " " << c.botones[i];
            // The label shows the long form of the date taken at midnight.
            EXPECT_EQ(fechaMostrada(), Fecha_Larga(QDateTime(c.fechas[i], QTime(0, 0))));
            // The grid shows the new month with the day selected.
            const QModelIndex actual = grid->currentIndex();
            // currentIndex must point at the cell holding the new day, and that cell must also be
            // selected, so the grid follows each step rather than only the label.
            EXPECT_EQ(grid->Dia_De_Celda(actual.row(), actual.column()), c.fechas[i].day());
            EXPECT_TRUE(grid->selectionModel()->isSelected(actual));
        }
    }
    // Today's button sets the current date and its caption carries that date as dd/MM/yyyy.
    pulsar("BtnFechaHoy");
    EXPECT_EQ(dialogo->Fecha(), QDate::currentDate());
    EXPECT_EQ(hijo<QPushButton>(dialogo.get(), "BtnFechaHoy")->text(),
              QStringLiteral("Today's date: %1").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST_F(PruebasDialogoCalendario, MantenerPulsadoElPasoRepiteTrasLaPausa)
{
    dialogo->Fijar_Fecha(F(15, 1, 2024));
    auto *siguiente = hijo<tRepButton>(dialogo.get(), "BtnMesSig");
    // Expected timings: 400 ms before the first repetition, then one every 100 ms.
    EXPECT_EQ(siguiente->InitRepeatPause(), 400);
    EXPECT_EQ(siguiente->RepeatPause(), 100);
    QTest::mousePress(siguiente, Qt::LeftButton);
    QTest::qWait(1000);
    // Months moved since January 2024: year offset times 12 plus month minus 1, e.g. 15 July 2024
    // gives 6.
    const int durante = (dialogo->Fecha().year() - 2024) * 12 + dialogo->Fecha().month() - 1;
    QTest::mouseRelease(siguiente, Qt::LeftButton);
    const int total = (dialogo->Fecha().year() - 2024) * 12 + dialogo->Fecha().month() - 1;
    // About six repetitions in the second after the first pause, then one on release.
    EXPECT_GE(durante, 3);
    EXPECT_LE(durante, 8);
    // Release adds exactly one more step, the ordinary click; day 15 survives every step because
    // no month is shorter.
    EXPECT_EQ(total, durante + 1);
    EXPECT_EQ(dialogo->Fecha().day(), 15);
}

TEST_F(PruebasDialogoCalendario, LasListasSaltanAlMesYAlAnioElegidos)
{
    auto *btnMes = hijo<QToolButton>(dialogo.get(), "BtnMes");
    auto *btnAnio = hijo<QToolButton>(dialogo.get(), "BtnAnio");
    auto *meses = hijo<QListWidget>(dialogo.get(), "lbMeses");
    auto *anios = hijo<QListWidget>(dialogo.get(), "lbAnios");
    // Twelve months and 200 years, 1900 to 2099, the same range the date box accepts.
    ASSERT_EQ(meses->count(), 12);
    EXPECT_EQ(meses->item(2)->text(), QStringLiteral("Marzo")); // the locale's names, capitalised
    ASSERT_EQ(anios->count(), 200);
    EXPECT_EQ(anios->item(0)->text(), QStringLiteral("1900"));
    EXPECT_EQ(anios->item(199)->text(), QStringLiteral("2099"));

    dialogo->Fijar_Fecha(F(15, 11, 2024));
    QTest::mouseClick(btnMes, Qt::LeftButton);
    ASSERT_TRUE(meses->isVisible());
    EXPECT_TRUE(meses->hasFocus());
    // Row 10 is November (rows count from January as 0); the list must be tall enough to show all
    // twelve without scrolling.
    EXPECT_EQ(meses->currentRow(), 10);
    EXPECT_GE(meses->height(), meses->sizeHintForRow(0) * 12);
    // Choosing March from 15 November keeps day 15 and the year, then closes the list and unchecks
    // its button.
    elegir(meses, 2);
    EXPECT_EQ(dialogo->Fecha(), F(15, 3, 2024));
    EXPECT_FALSE(meses->isVisible());
    EXPECT_FALSE(btnMes->isChecked());

    dialogo->Fijar_Fecha(F(29, 2, 2024));
    QTest::mouseClick(btnAnio, Qt::LeftButton);
    ASSERT_TRUE(anios->isVisible());
    // Row 124 is 2024 (2024 − 1900); row 128 is 2028, a leap year, so 29 February is kept.
    EXPECT_EQ(anios->currentRow(), 124);
    // Row 128 may be below the visible rows, so it is scrolled into view before elegir clicks its
    // centre.
    anios->scrollToItem(anios->item(128));
    elegir(anios, 128);
    EXPECT_EQ(dialogo->Fecha(), F(29, 2, 2028));
    EXPECT_FALSE(anios->isVisible());

    // Opening one list closes the other; a step closes both.
    QTest::mouseClick(btnMes, Qt::LeftButton);
    QTest::mouseClick(btnAnio, Qt::LeftButton);
    EXPECT_FALSE(meses->isVisible());
    EXPECT_FALSE(btnMes->isChecked());
    EXPECT_TRUE(anios->isVisible());
    // A step button closes any open list and still steps: 29 Feb 2028 becomes 29 Mar 2028.
    pulsar("BtnMesSig");
    EXPECT_FALSE(anios->isVisible());
    EXPECT_FALSE(btnAnio->isChecked());
    EXPECT_EQ(dialogo->Fecha(), F(29, 3, 2028));
}

TEST_F(PruebasDialogoCalendario, LasTeclasRecorrenLaListaSinMoverElGridHastaSalir)
{
    auto *meses = hijo<QListWidget>(dialogo.get(), "lbMeses");
    dialogo->Fijar_Fecha(F(31, 5, 2024));
    // Opening the list programmatically must still give it focus so the arrow keys go to it.
    dialogo->Mostrar_Lista_Meses(true);
    ASSERT_TRUE(meses->hasFocus());
    // Two Down presses move from May (row 4) to July (row 6); the date waits until the list is
    // left.
    QTest::keyClick(meses, Qt::Key_Down);
    QTest::keyClick(meses, Qt::Key_Down);
    EXPECT_EQ(dialogo->Fecha(), F(31, 5, 2024)); // not taken while moving through the items
    // Accept moves the focus first, so the list takes its choice before the dialog closes.
    pulsar("BtnAceptar");
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
    // 31 May moved to July in one jump keeps the 31st, since July has 31 days.
    EXPECT_EQ(dialogo->Fecha(), F(31, 7, 2024));
}

TEST_F(PruebasDialogoCalendario, LasTeclasDeAtajoAbrenLasListas)
{
    auto *meses = hijo<QListWidget>(dialogo.get(), "lbMeses");
    auto *anios = hijo<QListWidget>(dialogo.get(), "lbAnios");
    auto *btnAnio = hijo<QToolButton>(dialogo.get(), "BtnAnio");
    // The letters follow the captions: translated, "&Month" and "&Year".
    ASSERT_EQ(btnAnio->text(), QStringLiteral("&Year"));
    // O is no shortcut under the English captions, so it must open neither list.
    QTest::keyClick(grid, Qt::Key_O);
    EXPECT_FALSE(meses->isVisible());
    EXPECT_FALSE(anios->isVisible());
    QTest::keyClick(grid, Qt::Key_M);
    EXPECT_TRUE(meses->isVisible());
    // After M the focus sits in the months list, so Y is sent to whatever widget holds it; opening
    // years must close months.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y);
    EXPECT_TRUE(anios->isVisible());
    EXPECT_FALSE(meses->isVisible());

    // With the design caption the year's letter is "O".
    dialogo->Cerrar_Listas();
    // Setting the caption moves the year's shortcut to O, and the key then reaches the years list
    // from the grid.
    btnAnio->setText(QStringLiteral("Añ&o"));
    QTest::keyClick(grid, Qt::Key_O);
    EXPECT_TRUE(anios->isVisible());
}

TEST_F(PruebasDialogoCalendario, DobleClicEnUnDiaAceptaYEnUnaCeldaVaciaNoHaceNada)
{
    dialogo->Fijar_Fecha(F(15, 6, 2024)); // June 2024 starts on Saturday: Monday's cell is empty
    // Cell (0,0) is Monday 3 June's row's Monday before the month starts, so it holds no day.
    ASSERT_EQ(grid->Dia_De_Celda(0, 0), 0);
    // A double click on an empty cell neither closes the dialog nor changes the date.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centroCelda(grid, 0, 0));
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(dialogo->Fecha(), F(15, 6, 2024));

    // Indice_Del_Dia finds the cell of day 20 in the shown month; double-clicking a real day
    // accepts the dialog with that day.
    const QModelIndex dia20 = grid->Indice_Del_Dia(20);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centroCelda(grid, dia20.row(), dia20.column()));
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
    EXPECT_EQ(dialogo->Fecha(), F(20, 6, 2024));
}

TEST_F(PruebasDialogoCalendario, EscapeCierraSinFecha)
{
    // Escape rejects the dialog, hides it and leaves result Rejected.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(dialogo->result(), QDialog::Rejected);
}

// ---- the grid's drawing -----------------------------------------------------------------------

TEST(PruebasGridCalendario, LaColumnaDelDomingoSigueAlPrimerDiaDelLocale)
{
    // Spanish Spain puts Sunday last (column 6) and US English first (column 0).
    struct Caso { QLocale locale; int columnaDomingo; };
    const Caso casos[] = {
        {QLocale(QLocale::Spanish, QLocale::Spain), 6},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0},
    };
    for (const Caso &c : casos) {
        EntornoFechas entorno(c.locale);
        tCalendario2000 grid;
        // Holiday colour red, so the check below can tell Sunday cells by their foreground.
        grid.Fijar_ColorFontFiesta(Qt::red);
        grid.Fijar_Fecha(F(15, 6, 2024));
        // The Sunday column's header carries the locale's short name for day 7.
        EXPECT_EQ(grid.horizontalHeaderItem(c.columnaDomingo)->text(),
                  c.locale.dayName(7, QLocale::ShortFormat));
        for (int fila = 0; fila < grid.rowCount(); ++fila) {
            for (int col = 0; col < 7; ++col) {
                const int dia = grid.Dia_De_Celda(fila, col);
                const bool rojo = grid.item(fila, col)->foreground().color() == QColor(Qt::red);
                // Only filled cells in the Sunday column are red; empty cells, even in that
                // column, are not, and they have empty text.
                EXPECT_EQ(rojo, dia != 0 && col == c.columnaDomingo) << fila << "," << col;
                if (dia)
                    EXPECT_EQ(grid.item(fila, col)->text(), QString::number(dia));
                else
                    EXPECT_TRUE(grid.item(fila, col)->text().isEmpty());
            }
        }
    }
}

// Scans the rectangle inclusively (QRect's bottom and right are its last row and column) for a
// strongly red pixel: red above 180 with green and blue under 90.
bool hayRojo(const QImage &imagen, const QRect &zona)
{
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                return true;
        }
    return false;
}

TEST(PruebasGridCalendario, HoyVaRodeadoDeRojoYLaCabeceraEsGris)
{
    EntornoFechas entorno;
    tCalendario2000 grid;
    // Blue holiday colour means any red in the picture must come from the circle drawn round
    // today.
    grid.Fijar_ColorFontFiesta(Qt::blue); // red then only comes from the circle
    grid.resize(320, 220);
    grid.show();
    const QDate hoy = QDate::currentDate();
    // Selects a neighbouring day so today's cell is not selected: the 2nd when today is the 1st,
    // otherwise the day before.
    grid.Fijar_Fecha(hoy.day() == 1 ? hoy.addDays(1) : hoy.addDays(-1)); // today is not selected
    ASSERT_TRUE(grid.Indice_Hoy().isValid());
    // The comparison cell is the 2nd when today is the 1st, otherwise the 1st, so it is never
    // today's cell.
    const QModelIndex otro = grid.Indice_Del_Dia(hoy.day() == 1 ? 2 : 1) ;
    const QImage imagen = grid.viewport()->grab().toImage();
    EXPECT_TRUE(hayRojo(imagen, grid.visualRect(grid.Indice_Hoy())));
    EXPECT_FALSE(hayRojo(imagen, grid.visualRect(otro)));

    // Another month: no circle at all.
    grid.Fijar_Fecha(hoy.addMonths(2));
    EXPECT_FALSE(grid.Indice_Hoy().isValid());
    EXPECT_FALSE(hayRojo(grid.viewport()->grab().toImage(), grid.viewport()->rect()));

    const QImage cabecera = grid.horizontalHeader()->grab().toImage();
    // A pixel three columns in, at mid height, must be exactly this light grey in the header.
    EXPECT_EQ(cabecera.pixelColor(3, cabecera.height() / 2), QColor(0xE7, 0xE7, 0xE7));
}

// ---- the repeat button ------------------------------------------------------------------------

TEST(PruebasRepButton, RepiteSoloConRepeticionYGuardaLaPistaMientrasSePulsa)
{
    struct Caso { bool repeticion; int minimo; int maximo; };
    // With repetition the clicks while held must be 2 to 6; without it none, since a plain button
    // clicks on release only.
    const Caso casos[] = {{true, 2, 6}, {false, 0, 0}};
    for (const Caso &c : casos) {
        tRepButton boton;
        boton.Fijar_Repeticion(c.repeticion);
        // The repeat gap is set to 100 ms; the first pause is left at its default.
        boton.Fijar_RepeatPause(100);
        boton.setToolTip(QStringLiteral("Siguiente"));
        boton.show();
        int clics = 0;
        QObject::connect(&boton, &QToolButton::clicked, [&clics] { ++clics; });
        QTest::mousePress(&boton, Qt::LeftButton);
        // While held, a repeating button hides its tooltip; a plain one keeps it.
        EXPECT_EQ(boton.toolTip().isEmpty(), c.repeticion);
        // About 750 ms held: first repetition at 400 ms, then at 500, 600 and 700, about four,
        // hence the margin 2 to 6.
        QTest::qWait(750); // 400 ms to the first repetition, then every 100 ms
        const int durante = clics;
        QTest::mouseRelease(&boton, Qt::LeftButton);
        EXPECT_GE(durante, c.minimo);
        EXPECT_LE(durante, c.maximo);
        // Release gives one more click and the tooltip text comes back unchanged.
        EXPECT_EQ(clics, durante + 1);
        EXPECT_EQ(boton.toolTip(), QStringLiteral("Siguiente"));
        // Released, it stays still.
        QTest::qWait(250);
        EXPECT_EQ(clics, durante + 1);
    }
}

TEST(PruebasRepButton, UnaPulsacionCortaEsUnSoloClic)
{
    tRepButton boton;
    boton.Fijar_Repeticion(true);
    boton.show();
    int clics = 0;
    QObject::connect(&boton, &QToolButton::clicked, [&clics] { ++clics; });
    // A press and release well inside the first pause yield exactly one click, even after waiting
    // past it.
    QTest::mouseClick(&boton, Qt::LeftButton);
    QTest::qWait(500);
    EXPECT_EQ(clics, 1);
}

// ---- the date button --------------------------------------------------------------------------

// A field that records what is written into it.
class EnlacePrueba : public tEnlaceCampoFecha
{
public:
    // Stands in for a record field: the button asks it for the state, the automatic-edit flag, to
    // start editing and to write a date, and each written date is kept in escritas.
    tEstadoDataset Estado() const override { return estado; }
    bool Edicion_Automatica() const override { return autoEdicion; }
    void Editar() override { Cambiar(tEstadoDataset::Edicion); }
    void Escribir(const QDate &fecha) override { escritas << fecha; }
    // Emitting estadoCambiado after each state change lets the button recompute whether it is
    // enabled.
    void Cambiar(tEstadoDataset nuevo)
    {
        estado = nuevo;
        emit estadoCambiado();
    }
    // Starts editing with automatic edit on, so the button is usable right after setup.
    tEstadoDataset estado = tEstadoDataset::Edicion;
    bool autoEdicion = true;
    QList<QDate> escritas;
};

// A record dialog in miniature: a date box, its button, and a box that holds the focus.
class PruebasBotonFecha : public ::testing::Test
{
protected:
    // The widgets are children of ventana and die with it; the button takes ownership of the link,
    // and enlace keeps a plain pointer for the checks.
    void SetUp() override
    {
        ventana = std::make_unique<QWidget>();
        ventana->resize(300, 120);
        otra = new QLineEdit(ventana.get());
        otra->move(10, 60);
        caja = new QLineEdit(ventana.get());
        caja->setGeometry(10, 10, 100, 22);
        Asignar_Control_Fecha(caja, true);
        boton = new tBotonFecha(ventana.get());
        boton->Fijar_EditComp(caja);
        auto e = std::make_unique<EnlacePrueba>();
        enlace = e.get();
        boton->Fijar_Enlace(std::move(e));
        mostrarActiva(ventana.get());
        // otra takes the focus so the date box starts unfocused, as if the user were elsewhere in
        // the form.
        otra->setFocus();
    }
    void TearDown() override { ventana.reset(); }

    // Clicks the button; `enCalendario` runs on the calendar once it is open, and whatever
    // it leaves open is closed.  False when no calendar opened.
    bool abrirCalendario(const std::function<void(TFmCalendario &)> &enCalendario)
    {
        bool abierto = false;
        // The calendar runs modally, so mouseClick below does not return until it closes; this
        // timer fires inside its event loop, finds it as the active modal widget, runs the test's
        // steps and rejects it if still open.
        QTimer::singleShot(50, [&] {
            auto *cal = qobject_cast<TFmCalendario *>(QApplication::activeModalWidget());
            if (!cal)
                return;
            abierto = true;
            enCalendario(*cal);
            if (cal->isVisible())
                cal->reject();
        });
        QTest::mouseClick(boton, Qt::LeftButton);
        // Lasts past the 50 ms timer, so it has fired before abierto (captured by reference) goes
        // out of scope, even when no calendar opened and the click returned at once.
        QTest::qWait(100);
        return abierto;
    }
    static void clicEn(TFmCalendario &cal, const char *nombre)
    {
        QTest::mouseClick(cal.findChild<QAbstractButton *>(QString::fromLatin1(nombre)), Qt::LeftButton);
    }

    EntornoFechas entorno;
    std::unique_ptr<QWidget> ventana;
    QLineEdit *caja = nullptr;
    QLineEdit *otra = nullptr;
    tBotonFecha *boton = nullptr;
    EnlacePrueba *enlace = nullptr;
};

TEST_F(PruebasBotonFecha, SeHabilitaSoloMientrasSeEditaLaCaja)
{
    EXPECT_EQ(boton->toolTip(), QStringLiteral("Select a date"));
    EXPECT_EQ(boton->statusTip(), QStringLiteral("Select a date (right click to get current date)"));
    // Placed beside its box: 2 pixels right, as tall as the box, at least 24 wide.
    EXPECT_EQ(boton->geometry(), QRect(112, 10, 24, 22));

    struct Caso { tEstadoDataset estado; bool cajaActiva; bool soloLectura; bool activo; };
    // Enabled only while the record is being edited or inserted and the box is both enabled and
    // writable; browsing, inactive, a disabled box or a read-only box each disable it.
    const Caso casos[] = {
        {tEstadoDataset::Edicion, true, false, true},
        {tEstadoDataset::Insercion, true, false, true},
        {tEstadoDataset::Navegacion, true, false, false},
        {tEstadoDataset::Inactivo, true, false, false},
        {tEstadoDataset::Edicion, false, false, false},
        {tEstadoDataset::Edicion, true, true, false},
    };
    for (const Caso &c : casos) {
        enlace->Cambiar(c.estado);
        caja->setEnabled(c.cajaActiva);
        caja->setReadOnly(c.soloLectura);
        EXPECT_EQ(boton->isEnabled(), c.activo) << int(c.estado) << c.cajaActiva << c.soloLectura;
        // Every case restores the box to enabled and writable so the next case starts from the
        // same point.
        caja->setEnabled(true);
        caja->setReadOnly(false);
    }
    // Without a link there is no record, and the button must stay disabled.
    boton->Fijar_Enlace(nullptr); // a box without a record
    EXPECT_FALSE(boton->isEnabled());
}

TEST_F(PruebasBotonFecha, ClicDerechoPoneHoySoloMientrasSeEdita)
{
    enlace->Cambiar(tEstadoDataset::Navegacion);
    // A right click while browsing writes nothing and leaves the box showing its empty mask.
    QTest::mouseClick(boton, Qt::RightButton);
    EXPECT_TRUE(enlace->escritas.isEmpty());
    EXPECT_EQ(caja->displayText(), QStringLiteral("__/__/____"));

    enlace->Cambiar(tEstadoDataset::Edicion);
    QTest::mouseClick(boton, Qt::RightButton);
    // While editing, a right click writes today once, shows it as dd/MM/yyyy and puts the focus in
    // the box.
    EXPECT_EQ(enlace->escritas, QList<QDate>{QDate::currentDate()});
    EXPECT_EQ(caja->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(caja->hasFocus());
}

TEST_F(PruebasBotonFecha, ElCalendarioAbreEnLaFechaDeLaCajaYEscribeLaElegida)
{
    caja->setText(QStringLiteral("31/01/2024"));
    boton->Fijar_Titulo(QStringLiteral("Fecha de nacimiento"));
    QDate inicial;
    QString titulo;
    ASSERT_TRUE(abrirCalendario([&](TFmCalendario &cal) {
        inicial = cal.Fecha();
        titulo = cal.windowTitle();
        // From 31 January, one month forward gives 29 February 2024, which is written to the field
        // and the box.
        clicEn(cal, "BtnMesSig");
        clicEn(cal, "BtnAceptar");
    }));
    EXPECT_EQ(inicial, F(31, 1, 2024));
    EXPECT_EQ(titulo, QStringLiteral("Fecha de nacimiento"));
    EXPECT_EQ(enlace->escritas, QList<QDate>{F(29, 2, 2024)});
    EXPECT_EQ(caja->text(), QStringLiteral("29/02/2024"));
    // A valid box text opens the calendar on its own date with no warning.
    EXPECT_TRUE(entorno.mensajes.isEmpty());
    // The box's own value follows once it is left.
    mostrarActiva(ventana.get());
    caja->setFocus();
    otra->setFocus();
    // Leaving the box makes its value the date, not the text.
    EXPECT_EQ(Valor_Control(caja), QVariant(F(29, 2, 2024)));
}

TEST_F(PruebasBotonFecha, UnaFechaNoValidaAvisaYAbreEnHoySinTocarLaCaja)
{
    struct Caso { const char *texto; bool aviso; };
    // 1850 is before the accepted range and warns; an empty box opens on today silently.
    const Caso casos[] = {{"15/06/1850", true}, {"", false}};
    for (const Caso &c : casos) {
        entorno.mensajes.clear();
        caja->setText(QString::fromLatin1(c.texto));
        const QString antes = caja->displayText();
        QDate inicial;
        QString titulo;
        ASSERT_TRUE(abrirCalendario([&](TFmCalendario &cal) {
            inicial = cal.Fecha();
            titulo = cal.windowTitle();
            // Cancel must leave both the field and the box as they were.
            clicEn(cal, "BtnCancelar");
        })) << c.texto;
        EXPECT_EQ(inicial, QDate::currentDate()) << c.texto;
        // With no title set, the dialog uses the default caption.
        EXPECT_EQ(titulo, QStringLiteral("Select a date"));
        EXPECT_EQ(entorno.mensajes, c.aviso ? QStringList{QStringLiteral("\"15/06/1850\" is not a valid date")}
                                            : QStringList{});
        EXPECT_TRUE(enlace->escritas.isEmpty());
        EXPECT_EQ(caja->displayText(), antes);
    }
}

TEST_F(PruebasBotonFecha, SiOtraCajaRetieneElFocoNoSeAbreNada)
{
    // Another date box left with a bad date shows its message and takes the focus back.
    Asignar_Control_Fecha(otra);
    Asignar_Color_Foco(ventana.get());
    otra->setFocus();
    otra->setText(QStringLiteral("31/02/2024"));
    otra->setModified(true);
    caja->setText(QStringLiteral("10/10/2020"));
    // The click would take focus from otra; its validation shows the warning and keeps the focus,
    // so no calendar opens.
    EXPECT_FALSE(abrirCalendario([](TFmCalendario &) {}));
    EXPECT_EQ(entorno.mensajes, QStringList{QStringLiteral("\"31/02/2024\" is not a valid date")});
    EXPECT_TRUE(otra->hasFocus());
    // A right click is refused for the same reason: nothing written and the box text unchanged.
    QTest::mouseClick(boton, Qt::RightButton);
    EXPECT_TRUE(enlace->escritas.isEmpty());
    EXPECT_EQ(caja->text(), QStringLiteral("10/10/2020"));
}

// ---- the date button over a data set ----------------------------------------------------------

class PruebasBotonFechaDataset : public pruebas::PruebaMotores
{
};

TEST_P(PruebasBotonFechaDataset, EscribeElCampoDeFechaOFechaHoraDelRegistroEditado)
{
    EntornoFechas entorno;
    Llenar(1);
    // Opens the table and moves to the record with key 1, the one filled just above.
    tDataset tabla(m_bd.get(), QStringLiteral("TblPrueba"));
    tabla.fijarTabla(QStringLiteral("BdPrueba"));
    tabla.Abrir();
    ASSERT_TRUE(tabla.Localizar_Clave(1));

    QWidget ventana;
    auto *caja = new QLineEdit(&ventana);
    auto *boton = new tBotonFecha(&ventana);
    boton->Fijar_EditComp(caja);
    mostrarActiva(&ventana);

    struct Caso { const char *campo; QVariant esperado; };
    const Caso casos[] = {
        {"Fecha", QDate::currentDate()},
        {"Momento", QDateTime(QDate::currentDate(), QTime(0, 0))},
    };
    for (const Caso &c : casos) {
        boton->Enlazar_Campo(&tabla, QString::fromLatin1(c.campo));
        // The freshly bound field's data set is browsing, so the button starts disabled.
        EXPECT_FALSE(boton->isEnabled()) << c.campo; // browsing
        tabla.Editar();
        EXPECT_TRUE(boton->isEnabled()) << c.campo;
        // While editing, a right click writes today into the bound field; saving returns to
        // browsing and disables the button again.
        QTest::mouseClick(boton, Qt::RightButton);
        tabla.Grabar();
        EXPECT_FALSE(boton->isEnabled());
        // Re-reading after saving shows what was stored: a date field holds today's date, a
        // date-time field today at midnight.
        tabla.Refrescar();
        EXPECT_EQ(tabla.Campo(QString::fromLatin1(c.campo)).valor(), c.esperado) << c.campo;
    }
}

// Only the SqlCipher engine is run, with test names taken from Nombre_Motor.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasBotonFechaDataset, ::testing::Values(pruebas::Motor::SqlCipher),
                         pruebas::Nombre_Motor);

} // namespace

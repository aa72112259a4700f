// The grid helper on real widgets and both engines: registering a grid (default sort by the
// capital rule, search columns, the helper found by name, the record count following the data
// set), the table view's header clicks, footer, incremental search and filter box, the same
// with the table view grouped, and the registration of vertical grids and card views.

#include "DatosPruebaGrid.h"

#include "grids/Agrupacion.h"
#include "grids/FiltroConstructor.h"
#include "grids/ModoGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QWidget>

using namespace vandolin;
using namespace pruebas;

namespace {

// The alias turns sNombre into the field nombre, so every lookup and expected order below uses
// "nombre". mNotas is a memo, and the expectations show that a memo column never sorts this query,
// whether it is named in a default order or its header is clicked.
const QString SqlDiario = QStringLiteral("select Id, Fecha, sNombre AS nombre, Entero, Importe, mNotas from BdPrueba");

// Types a text on a widget, accented letters included.
void teclear(QWidget *w, const QString &texto)
{
    // Each character goes as its own press and release carrying only text, with Qt::Key_unknown as
    // the key code. The view therefore has to match on the typed text, which lets letters such as
    // á or ñ arrive without a key code of their own.
    for (const QChar c : texto) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Turns field names and directions into the model's column indexes, in the given order, so that
// expected sort lists can be written by name and compared with tModeloGrid::orden().
QVector<tOrdenColumna> ordenDe(const tModeloGrid &m, std::initializer_list<std::pair<const char *, Qt::SortOrder>> items)
{
    QVector<tOrdenColumna> r;
    for (const auto &i : items)
        r.append({m.Columna_De_Campo(QString::fromLatin1(i.first)), i.second});
    return r;
}

} // namespace

class PruebasUtilDevExpress : public PruebaGrid
{
protected:
    // When the base setup skipped or failed, the rows are not filled and no window is built.
    // Otherwise Llenar_Grid loads the eight rows that the tests below list by key, and the window
    // is sized large enough for the view placed in it.
    void SetUp() override
    {
        PruebaGrid::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Llenar_Grid();
        m_ventana = std::make_unique<QWidget>();
        m_ventana->resize(700, 400);
    }
    void TearDown() override
    {
        // Destroys the window, and with it every view created with the window as parent, before
        // the base fixture's own teardown runs.
        m_ventana.reset();
        PruebaGrid::TearDown();
    }
    // A table view named GrdPrueba in the window, over a model of the data set.
    tVistaTabla *Tabla(tDataset &ds, std::unique_ptr<tModeloGrid> &modelo)
    {
        // The model is handed back through the reference, so the caller owns it and must keep it
        // alive while the view uses it. The view belongs to the window. Its object name is what
        // the helper's name is built from: GrdPrueba gives InfocxGridGrdPrueba.
        modelo = Modelo(ds);
        auto *vista = new tVistaTabla(m_ventana.get());
        vista->setObjectName(QStringLiteral("GrdPrueba"));
        vista->setModel(modelo.get());
        vista->resize(680, 380);
        return vista;
    }
    void Clic_Cabecera(tVistaTabla *vista, int columna, Qt::KeyboardModifiers teclas = {})
    {
        // Clicks 4 pixels right of the section's left edge, halfway down the header. That point
        // lies inside the section and not on its border with the previous one.
        QHeaderView *h = vista->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, teclas,
                          QPoint(h->sectionViewportPosition(columna) + 4, h->height() / 2));
    }
    std::unique_ptr<QWidget> m_ventana;
};

// Every TEST_P of this fixture runs once on SqlCipher and once on Postgres.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasUtilDevExpress, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

// The expectations follow one rule: the case of an entry's first letter picks the direction.
// "Fecha;nombre" gives Fecha ascending and nombre descending, and "NOMBRE;fecha" gives nombre
// ascending and Fecha descending. Unknown or empty entries are dropped.
TEST_P(PruebasUtilDevExpress, OrdenPorDefectoYColumnasDeBusquedaAlRegistrar)
{
    using O = Qt::SortOrder;
    const O asc = Qt::AscendingOrder, desc = Qt::DescendingOrder;
    struct Caso
    {
        const char *nombre;
        QString ordenDefecto, camposBusqueda;
        std::initializer_list<std::pair<const char *, O>> orden;
        QList<qint64> claves;
        const char *columnaBusqueda; // nullptr: none
        QStringList conTag;
    };
    // Rows: 1 alba 2021-03-01, 2 Álvaro 2020-01-15, 3 bruno 2021-03-01, 4 Carmen 2019-12-31,
    // 5 ñu (no date), 6 Zoe 2022-07-04, 7 zeta 2020-01-15, 8 "" 2018-05-05.
    const Caso casos[] = {
        {"fecha y nombre", QStringLiteral("Fecha;nombre"), {}, {{"Fecha", asc}, {"nombre", desc}}, {5, 8, 4, 2, 7, 3, 1, 6}, nullptr, {}},
        {"un nombre desconocido se salta", QStringLiteral("Fecha; noExiste ;;nombre"), {}, {{"Fecha", asc}, {"nombre", desc}},
         {5, 8, 4, 2, 7, 3, 1, 6}, nullptr, {}},
        {"sin orden se usa la lista de busqueda", {}, QStringLiteral("NOMBRE;fecha"), {{"nombre", asc}, {"Fecha", desc}},
         {8, 1, 3, 4, 7, 6, 2, 5}, "Fecha", {QStringLiteral("Fecha"), QStringLiteral("nombre")}},
        {"busqueda sin mayusculas, solo la primera columna", QStringLiteral("Entero"), QStringLiteral("xx;Nombre;ENTERO"),
         {{"Entero", asc}}, {5, 1, 3, 7, 2, 4, 6, 8}, "nombre", {QStringLiteral("nombre"), QStringLiteral("Entero")}},
        {"un memo no ordena una consulta", QStringLiteral("mNotas;Fecha"), {}, {{"Fecha", asc}}, {5, 8, 4, 2, 7, 1, 3, 6}, nullptr, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        auto ds = Consulta(SqlDiario);
        std::unique_ptr<tModeloGrid> m;
        tVistaTabla *vista = Tabla(*ds, m);
        tParametrosGrid p;
        p.ordenDefecto = c.ordenDefecto;
        p.camposBusqueda = c.camposBusqueda;
        Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Diary"), p);
        // The first case traced: Fecha ascending gives 5 (no date), 8, 4, then the 2020-01-15 tie
        // broken by nombre descending. That puts Álvaro (2) before zeta (7). Next comes the
        // 2021-03-01 tie, with bruno (3) before alba (1), then 6.
        EXPECT_EQ(m->orden(), ordenDe(*m, c.orden));
        EXPECT_EQ(Claves(*m), c.claves);
        // An entry written all in capitals becomes neither the search column in these cases nor
        // any part of it. "xx;Nombre;ENTERO" picks nombre, and "NOMBRE;fecha" picks Fecha.
        EXPECT_EQ(m->columnaBusqueda(), c.columnaBusqueda ? m->Columna_De_Campo(QString::fromLatin1(c.columnaBusqueda)) : -1);
        QStringList conTag;
        // Every known field in the search list is marked with tag 1. The list is collected in
        // column order (Id, Fecha, nombre, …), not list order, which is why "NOMBRE;fecha" expects
        // {Fecha, nombre}.
        for (const tColumnaGrid &col : m->columnas())
            if (col.tag == 1)
                conTag << col.nombreCampo;
        EXPECT_EQ(conTag, c.conTag);
        // Each case builds a fresh GrdPrueba view. Deleting this one leaves a single view of that
        // name in the window.
        delete vista;
    }
}

TEST_P(PruebasUtilDevExpress, SinListasElGridConservaSuOrdenDeDiseno)
{
    auto ds = Consulta(SqlDiario);
    std::unique_ptr<tModeloGrid> m;
    tVistaTabla *vista = Tabla(*ds, m);
    // With neither list set, the order given to the model before registration must survive. Entero
    // descending puts 3s, 2s, then 1s, with ties kept in key order and the row without Entero (5)
    // last.
    m->fijarOrden(ordenDe(*m, {{"Entero", Qt::DescendingOrder}}));
    Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Diary"), tParametrosGrid());
    EXPECT_EQ(m->orden(), ordenDe(*m, {{"Entero", Qt::DescendingOrder}}));
    EXPECT_EQ(Claves(*m), (QList<qint64>{6, 8, 2, 4, 1, 3, 7, 5}));
    EXPECT_EQ(Orden_SQL_Vista(static_cast<QAbstractItemView *>(vista)), QStringLiteral("Entero DESC"));
}

TEST_P(PruebasUtilDevExpress, ElAyudanteSeEncuentraPorNombreYLlevaLaCuentaDeRegistros)
{
    auto tabla = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("TblPrueba"));
    tabla->fijarTabla(QStringLiteral("BdPrueba"));
    QStringList eventos;
    // The data set's own handlers are installed before registration, so the test can check that
    // the helper keeps calling them after it hooks the same events.
    tabla->despuesDeGrabar = [&](tDataset &) { eventos << QStringLiteral("grabar"); };
    tabla->despuesDeBorrar = [&](tDataset &) { eventos << QStringLiteral("borrar"); };
    tabla->despuesDeAbrir = [&](tDataset &) { eventos << QStringLiteral("abrir"); };
    tabla->Abrir();
    std::unique_ptr<tModeloGrid> m;
    tVistaTabla *vista = Tabla(*tabla, m);
    QList<int> cuentas;
    tParametrosGrid p;
    p.numRegistros = [&](int n) { cuentas << n; };
    tInfocxGrid *info = Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Pets"), p);
    // Events raised by opening and registering are discarded, so the list later records only what
    // the filter, post, delete and reopen cause.
    eventos.clear();

    EXPECT_EQ(info->objectName(), QStringLiteral("InfocxGridGrdPrueba"));
    EXPECT_EQ(Info_Grid(vista), info);
    // The title passed at registration is what Titulo_Grid returns, and the level title appends
    // "(table)" for a table view.
    EXPECT_EQ(Titulo_Grid(vista), QStringLiteral("Pets"));
    EXPECT_EQ(info->tituloNivel, QStringLiteral("Pets (table)"));
    Asignar_Titulo_Grid(vista, QStringLiteral("Mascotas"));
    EXPECT_EQ(Titulo_Grid(vista), QStringLiteral("Mascotas"));
    QWidget suelto;
    suelto.setObjectName(QStringLiteral("GrdSuelto"));
    // A widget never registered has no helper, and its title falls back to its object name.
    EXPECT_EQ(Info_Grid(&suelto), nullptr);
    EXPECT_EQ(Titulo_Grid(&suelto), QStringLiteral("GrdSuelto"));

    // A table loads everything; its first column counts the records in the footer.
    EXPECT_FALSE(m->modoGrid());
    // This data set is a table, not a query, so the model loads every row and is not in grid mode.
    // Registration gives the first column a count summary.
    EXPECT_EQ(m->columna(0).resumen, tTipoResumen::Cuenta);
    EXPECT_EQ(vista->Texto_Pie(0), QStringLiteral("8"));
    ASSERT_FALSE(cuentas.isEmpty());
    EXPECT_EQ(cuentas.last(), 8);

    // The count follows the view's filter, posts and deletes; the window's own handlers still run.
    tCriterioFiltro f;
    // Entero = 1 matches alba, bruno and zeta, so the reported count drops from 8 to 3.
    f.Agregar(tNodoFiltro::Condicion(QStringLiteral("Entero"), tOperadorFiltro::Igual, {1}));
    m->fijarFiltro(f);
    EXPECT_EQ(cuentas.last(), 3);
    m->fijarFiltro(tCriterioFiltro());
    tabla->Insertar();
    tabla->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Nuevo"));
    // Posting the inserted row raises the count to 9, and deleting the current record takes it
    // back to 8. Both steps go through the data set, not the view.
    tabla->Grabar();
    EXPECT_EQ(cuentas.last(), 9);
    tabla->Borrar();
    EXPECT_EQ(cuentas.last(), 8);
    tabla->Cerrar();
    tabla->Abrir();
    // Exactly one of each event reached the data set's own handlers, in order, while the helper
    // was also counting.
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("grabar"), QStringLiteral("borrar"), QStringLiteral("abrir")}));

    // The helper goes with its window's control and gives the data set its handlers back.
    delete info;
    eventos.clear();
    const int antes = int(cuentas.size());
    tabla->Cerrar();
    tabla->Abrir();
    EXPECT_EQ(eventos, QStringList{QStringLiteral("abrir")});
    EXPECT_EQ(cuentas.size(), antes);
    EXPECT_EQ(Info_Grid(vista), nullptr);
}

TEST_P(PruebasUtilDevExpress, ClicsEnLaCabeceraOrdenanPorUnaOVariasColumnas)
{
    auto ds = Consulta(SqlDiario);
    std::unique_ptr<tModeloGrid> m;
    tVistaTabla *vista = Tabla(*ds, m);
    Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Diary"), tParametrosGrid());
    m_ventana->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_ventana.get()));
    // A query, unlike the table above, is shown in grid mode, so header clicks sort through the
    // engine.
    ASSERT_TRUE(m->modoGrid());
    const int fecha = m->Columna_De_Campo(QStringLiteral("Fecha"));
    const int nombre = m->Columna_De_Campo(QStringLiteral("nombre"));
    const int notas = m->Columna_De_Campo(QStringLiteral("mNotas"));
    using O = Qt::SortOrder;
    const O asc = Qt::AscendingOrder, desc = Qt::DescendingOrder;
    struct Paso
    {
        int columna;
        Qt::KeyboardModifiers teclas;
        std::initializer_list<std::pair<const char *, O>> orden;
        QList<qint64> claves;
    };
    // A plain click on the only sort column flips it. Shift adds a column or flips one already
    // there. Ctrl removes the clicked column. A plain click on another column replaces the whole
    // order. Each step starts from the order the previous one left.
    const Paso pasos[] = {
        {fecha, {}, {{"Fecha", asc}}, {5, 8, 4, 2, 7, 1, 3, 6}},
        {fecha, {}, {{"Fecha", desc}}, {6, 1, 3, 2, 7, 4, 8, 5}},
        {nombre, Qt::ShiftModifier, {{"Fecha", desc}, {"nombre", asc}}, {6, 1, 3, 7, 2, 4, 8, 5}},
        {nombre, Qt::ShiftModifier, {{"Fecha", desc}, {"nombre", desc}}, {6, 3, 1, 2, 7, 4, 8, 5}},
        {notas, {}, {{"Fecha", desc}, {"nombre", desc}}, {6, 3, 1, 2, 7, 4, 8, 5}}, // a memo of a query: no sort
        {fecha, Qt::ControlModifier, {{"nombre", desc}}, {5, 2, 6, 7, 4, 3, 1, 8}},
        {nombre, {}, {{"nombre", asc}}, {8, 1, 3, 4, 7, 6, 2, 5}},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(testing::Message() << "column " << p.columna << " keys " << int(p.teclas));
        Clic_Cabecera(vista, p.columna, p.teclas);
        EXPECT_EQ(m->orden(), ordenDe(*m, p.orden));
        EXPECT_EQ(Claves(*m), p.claves);
    }
}

TEST_P(PruebasUtilDevExpress, ElPieMuestraLosResumenesBajoSusColumnas)
{
    // The C locale fixes the number and date formats the footer texts are compared with. The
    // system locale is restored at the end.
    QLocale::setDefault(QLocale::c());
    auto ds = Consulta(SqlDiario);
    std::unique_ptr<tModeloGrid> m;
    tVistaTabla *vista = Tabla(*ds, m);
    const int importe = m->Columna_De_Campo(QStringLiteral("Importe"));
    const int fecha = m->Columna_De_Campo(QStringLiteral("Fecha"));
    for (auto [c, tipo] : {std::pair{importe, tTipoResumen::Suma}, std::pair{fecha, tTipoResumen::Maximo}}) {
        tColumnaGrid col = m->columna(c);
        col.resumen = tipo;
        m->fijarColumna(c, col);
    }
    Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Diary"), tParametrosGrid());
    m_ventana->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_ventana.get()));
    // Column 0 carries the count summary added at registration, even though only Importe and Fecha
    // were given summaries here.
    EXPECT_EQ(vista->Texto_Pie(0), QStringLiteral("8"));
    EXPECT_EQ(vista->Texto_Pie(importe), QStringLiteral("12453.679"));
    EXPECT_EQ(vista->Texto_Pie(fecha), QLocale::c().toString(QDate(2022, 7, 4), QLocale::ShortFormat));
    // A column without a summary shows an empty footer cell.
    EXPECT_EQ(vista->Texto_Pie(m->Columna_De_Campo(QStringLiteral("nombre"))), QString());
    // The footer sits under the rows, as wide as they are.
    EXPECT_TRUE(vista->pie()->isVisible());
    EXPECT_GT(vista->pie()->geometry().top(), vista->viewport()->geometry().bottom());
    EXPECT_EQ(vista->pie()->width(), vista->viewport()->width());
    // Filtering recomputes it.
    tCriterioFiltro f;
    // Rows dated before 2020-02-01 are 2, 4, 7 and 8. Row 5 has no date and falls out too, so the
    // count is 4.
    f.Agregar(tNodoFiltro::Condicion(QStringLiteral("Fecha"), tOperadorFiltro::Menor, {QDate(2020, 2, 1)}));
    m->fijarFiltro(f);
    EXPECT_EQ(vista->Texto_Pie(0), QStringLiteral("4"));
    EXPECT_EQ(vista->Texto_Pie(importe), QStringLiteral("12348.179"));
    vista->fijarPieVisible(false);
    EXPECT_FALSE(vista->pie()->isVisible());
    QLocale::setDefault(QLocale::system());
}

TEST_P(PruebasUtilDevExpress, LaBusquedaIncrementalVaALaPrimeraFilaQueEmpiezaPorLoEscrito)
{
    // The same search runs with everything loaded and in grid mode, so both row sources must find
    // the same records.
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "todo");
        auto ds = Consulta(SqlDiario);
        std::unique_ptr<tModeloGrid> m;
        tVistaTabla *vista = Tabla(*ds, m);
        tParametrosGrid p;
        p.camposBusqueda = QStringLiteral("nombre");
        Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Diary"), p);
        Cambiar_Modo_Carga(*m, grid);
        m_ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_ventana.get()));
        vista->setFocus();
        struct Caso
        {
            const char *tecleado;
            qint64 clave;
        };
        // "qq" matches nothing, so the current record stays on the one found before, Álvaro (2).
        // "C" finds Carmen and "álv" finds Álvaro, so matching ignores case, accented letters
        // included.
        const Caso casos[] = {{"zo", 6}, {"C", 4}, {"álv", 2}, {"qq", 2}};
        for (const Caso &c : casos) {
            SCOPED_TRACE(c.tecleado);
            QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search, not a continuation
            teclear(vista, QString::fromUtf8(c.tecleado));
            EXPECT_EQ(m->Clave(vista->currentIndex().row()).toLongLong(), c.clave);
            // The search moves the data set too, not only the view's current row.
            EXPECT_EQ(ds->Campo(QStringLiteral("Id")).comoEntero(), c.clave);
        }
        delete vista;
    }
}

TEST_P(PruebasUtilDevExpress, LaCajaDeFiltroMuestraElCriterioYSeQuitaConSuBoton)
{
    auto ds = Consulta(SqlDiario);
    std::unique_ptr<tModeloGrid> m;
    tVistaTabla *vista = Tabla(*ds, m);
    Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Diary"), tParametrosGrid());
    m_ventana->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_ventana.get()));
    // The viewport's bottom before any filter is the reference used to show that the filter box
    // shrinks the rows area.
    const int margenSinFiltro = vista->viewport()->geometry().bottom();
    tCriterioFiltro f;
    f.Agregar(tNodoFiltro::Condicion(QStringLiteral("nombre"), tOperadorFiltro::Como, {QStringLiteral("z%")}));
    m->fijarFiltro(f);
    // 'z%' keeps zeta and Zoe, two rows, so the condition matches without regard to case.
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_TRUE(vista->cajaFiltro()->isVisible());
    EXPECT_FALSE(vista->cajaFiltro()->texto().isEmpty());
    EXPECT_LT(vista->viewport()->geometry().bottom(), margenSinFiltro); // the box takes room, never covers rows
    EXPECT_GE(vista->cajaFiltro()->geometry().top(), vista->pie()->geometry().bottom());
    QTest::mouseClick(vista->cajaFiltro()->botonQuitar(), Qt::LeftButton);
    // The remove button clears the filter entirely: it is no longer applied and all eight rows
    // return.
    EXPECT_FALSE(m->filtro().aplicado());
    EXPECT_EQ(m->rowCount(), 8);
}

TEST_P(PruebasUtilDevExpress, RegistroDeFichasYDeRejillasVerticales)
{
    auto ds = Consulta(SqlDiario);
    auto m = Modelo(*ds);
    auto *fichas = new tVistaFichas(m_ventana.get());
    fichas->setObjectName(QStringLiteral("GrdFotos"));
    fichas->setModel(m.get());
    // Registering a card view sets a card width of 300, marks the model's view type as cards and
    // adds no sort.
    tInfocxGrid *info = Inicializar_cxGrid(fichas, m_ventana.get(), QStringLiteral("Pictures"), tParametrosGrid());
    EXPECT_EQ(info->tituloNivel, QStringLiteral("Pictures (cards)"));
    EXPECT_EQ(fichas->anchoFicha(), 300);
    EXPECT_EQ(m->tipoVista(), tTipoVista::Tarjetas);
    EXPECT_TRUE(m->orden().isEmpty());
    // With an explicit list the capital rule still applies: Fecha ascending, nombre descending.
    EXPECT_EQ(Orden_SQL_Vista(static_cast<QAbstractItemView *>(fichas), QStringLiteral("Fecha;nombre")),
              QStringLiteral("Fecha ASC, nombre DESC"));

    auto *vertical = new tVistaVertical(m_ventana.get());
    vertical->setObjectName(QStringLiteral("VgrDetalle"));
    vertical->fijarModeloRegistros(m.get());
    const int filaNombre = vertical->Agregar_Fila(QStringLiteral("Name"), QStringLiteral("nombre"));
    const int filaFecha = vertical->Agregar_Fila(QStringLiteral("Date"), QStringLiteral("Fecha"));
    const int filaImporte = vertical->Agregar_Fila(QStringLiteral("Amount"), QStringLiteral("Importe"));
    // The trailing "NOMBRE" is the search list. The nombre row gets tag 1 and the Fecha row keeps
    // 0, and no record counter is set for a vertical grid.
    tInfocxGrid *iv = Inicializar_cxVerticalGrid(vertical, m_ventana.get(), 0, QStringLiteral("Pets"), nullptr, {}, {}, {},
                                                 QStringLiteral("NOMBRE"));
    EXPECT_EQ(iv->objectName(), QStringLiteral("InfoVerticalGridVgrDetalle"));
    EXPECT_EQ(Info_Grid(vertical), iv);
    EXPECT_FALSE(iv->numRegistros);
    EXPECT_EQ(vertical->fila(filaNombre).tag, 1);
    EXPECT_EQ(vertical->fila(filaFecha).tag, 0);
    Fila_Moneda(vertical, filaImporte, Qt::AlignRight);
    EXPECT_EQ(vertical->fila(filaImporte).editor, tEditorFila::Moneda);
    // Fila_Numero leaves a row that already has an editor as it is, so the currency editor from
    // Fila_Moneda stays.
    Fila_Numero(vertical, filaImporte, Qt::AlignRight); // a row that has an editor keeps it
    EXPECT_EQ(vertical->fila(filaImporte).editor, tEditorFila::Moneda);

    // Empty rows of the current record hide; with the data set closed every row does.
    ASSERT_TRUE(ds->Localizar_Clave(5)); // ñu: no date
    // Record 5 has a name but no date, so only the Fecha row hides.
    Ocultar_Filas_Vacias(vertical);
    EXPECT_FALSE(vertical->filaOculta(filaNombre));
    EXPECT_TRUE(vertical->filaOculta(filaFecha));
    ds->Cerrar();
    // With the data set closed there is no current record, and every row is hidden.
    Ocultar_Filas_Vacias(vertical);
    EXPECT_TRUE(vertical->filaOculta(filaNombre));
    EXPECT_TRUE(vertical->filaOculta(filaImporte));

    QWidget libro(m_ventana.get());
    libro.setObjectName(QStringLiteral("HojaCalc"));
    // A spreadsheet helper is named from its widget, holds no data set and answers the title.
    tInfocxGrid *ih = Inicializar_cxSpreadSheet(&libro, m_ventana.get(), 3, QStringLiteral("Sheet"), nullptr, {}, {});
    EXPECT_EQ(ih->objectName(), QStringLiteral("InfoSpreadSheetHojaCalc"));
    EXPECT_EQ(ih->dataset(), nullptr);
    EXPECT_EQ(Titulo_Grid(&libro), QStringLiteral("Sheet"));
}

// =============================================================================================
// The table view grouped: the grid model behind the grouping proxy

namespace {

// The rows of a grouped view in short: "G<value>" for a group row, the key for a record.
QStringList Filas_Vista(const tModeloAgrupado &proxy, const tModeloGrid &m)
{
    // Only column 0 of each row is read. Rows that are neither group nor record are skipped, and a
    // group with an empty value shows as a bare "G", as in "G 5".
    QStringList filas;
    for (int f = 0; f < proxy.rowCount(); ++f) {
        const QModelIndex i = proxy.index(f, 0);
        if (proxy.tipoFila(i) == tTipoFilaAgrupada::Grupo)
            filas << QStringLiteral("G") + i.data(RolValorGrupo).toString();
        else if (proxy.tipoFila(i) == tTipoFilaAgrupada::Registro)
            filas << QString::number(m.Clave(proxy.mapToSource(i).row()).toLongLong());
    }
    return filas;
}

} // namespace

class PruebasTablaAgrupada : public PruebasUtilDevExpress
{
protected:
    // The diary query in a table view, grouped by Entero, registered with Importe summed in the
    // footer, nombre as search column and the records in key order, loading everything (grid
    // mode takes grouping away).
    void Preparar()
    {
        ds = Consulta(SqlDiario);
        vista = Tabla(*ds, m);
        importe = m->Columna_De_Campo(QStringLiteral("Importe"));
        entero = m->Columna_De_Campo(QStringLiteral("Entero"));
        nombre = m->Columna_De_Campo(QStringLiteral("nombre"));
        fecha = m->Columna_De_Campo(QStringLiteral("Fecha"));
        tColumnaGrid col = m->columna(importe);
        col.resumen = tTipoResumen::Suma;
        m->fijarColumna(importe, col);
        // Grouping is added only after loading everything, because grid mode removes grouping. The
        // default order "Id" keeps each group's records in key order.
        agrupacion = new tAgrupacion(vista, nullptr, vista);
        tParametrosGrid p;
        p.camposBusqueda = QStringLiteral("nombre");
        p.ordenDefecto = QStringLiteral("Id");
        Inicializar_cxGrid(vista, m_ventana.get(), QStringLiteral("Diary"), p);
        Cambiar_Modo_Carga(*m, false);
        agrupacion->Agrupar_Columna(entero);
        m_ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_ventana.get()));
    }
    tModeloAgrupado *proxy() const { return agrupacion->modelo(); }
    // The key of the record in the view's current row; -1 on a group row.
    qint64 Clave_Actual() const
    {
        // Mapping a group row to the source gives an invalid index, hence -1.
        const QModelIndex i = proxy()->mapToSource(vista->currentIndex());
        return i.isValid() ? m->Clave(i.row()).toLongLong() : -1;
    }
    QRect Rect_Fila(int fila) const
    {
        return vista->visualRect(proxy()->index(fila, nombre));
    }
    // Scans the shown rows and returns -1 when the record is not visible, for instance inside a
    // collapsed group.
    int Fila_Registro(qint64 clave) const
    {
        for (int f = 0; f < proxy()->rowCount(); ++f)
            if (proxy()->tipoFila(proxy()->index(f, 0)) == tTipoFilaAgrupada::Registro
                && m->Clave(proxy()->mapToSource(proxy()->index(f, 0)).row()).toLongLong() == clave)
                return f;
        return -1;
    }

    std::unique_ptr<tDataset> ds;
    std::unique_ptr<tModeloGrid> m;
    tVistaTabla *vista = nullptr;
    tAgrupacion *agrupacion = nullptr;
    // Column indexes stay -1 until Preparar runs.
    int importe = -1, entero = -1, nombre = -1, fecha = -1;
};

INSTANTIATE_TEST_SUITE_P(Motores, PruebasTablaAgrupada, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasTablaAgrupada, ElPieYLaCajaDeFiltroSiguenAlModeloDelGrid)
{
    QLocale::setDefault(QLocale::c());
    Preparar();
    ASSERT_EQ(vista->modeloGrid(), m.get());
    // Entero has an empty group (ñu) and groups 1, 2 and 3, so there are 4 groups.
    EXPECT_EQ(proxy()->Numero_Grupos(), 4);
    EXPECT_EQ(vista->Texto_Pie(0), QStringLiteral("8"));
    EXPECT_EQ(vista->Texto_Pie(importe), QStringLiteral("12453.679"));
    EXPECT_TRUE(vista->pie()->isVisible());
    EXPECT_GT(vista->pie()->geometry().top(), vista->viewport()->geometry().bottom());

    // The box shows the grid's filter; its check and its remove button act on the grid.
    tCriterioFiltro f;
    // The matching rows 2, 4, 7 and 8 have Entero 2, 2, 1 and 3, so three groups remain.
    f.Agregar(tNodoFiltro::Condicion(QStringLiteral("Fecha"), tOperadorFiltro::Menor, {QDate(2020, 2, 1)}));
    m->fijarFiltro(f);
    tCajaFiltro *caja = vista->cajaFiltro();
    struct Paso
    {
        const char *nombre;
        std::function<void()> accion;
        bool aplicado;
        const char *cuenta, *suma;
        int grupos;
    };
    // The steps act on one box in sequence. The check switches the filter off and on without
    // discarding it, and the remove button discards it. Group count and footer follow each change.
    const Paso pasos[] = {
        {"filtered", [] {}, true, "4", "12348.179", 3},
        {"check off", [&] { QTest::mouseClick(caja->casillaActivo(), Qt::LeftButton); }, false, "8", "12453.679", 4},
        {"check on", [&] { QTest::mouseClick(caja->casillaActivo(), Qt::LeftButton); }, true, "4", "12348.179", 3},
        {"removed", [&] { QTest::mouseClick(caja->botonQuitar(), Qt::LeftButton); }, false, "8", "12453.679", 4},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(p.nombre);
        p.accion();
        EXPECT_EQ(m->filtro().aplicado(), p.aplicado);
        EXPECT_EQ(vista->Texto_Pie(0), QString::fromLatin1(p.cuenta));
        EXPECT_EQ(vista->Texto_Pie(importe), QString::fromLatin1(p.suma));
        EXPECT_EQ(proxy()->Numero_Grupos(), p.grupos);
        if (p.aplicado) {
            EXPECT_TRUE(caja->isVisible());
            // The box text shows the condition's date in ISO form.
            EXPECT_TRUE(caja->texto().contains(QStringLiteral("2020-02-01"))) << caja->texto().toStdString();
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST_P(PruebasTablaAgrupada, ClicsEnLaCabeceraOrdenanLosRegistrosDeCadaGrupoOLosGrupos)
{
    Preparar();
    agrupacion->Expandir_Todo();
    using O = Qt::SortOrder;
    const O asc = Qt::AscendingOrder, desc = Qt::DescendingOrder;
    struct Paso
    {
        int columna;
        Qt::KeyboardModifiers teclas;
        std::initializer_list<std::pair<const char *, O>> orden;
        O ordenGrupos;
        const char *filas;
    };
    // Groups by Entero: (empty) ñu; 1 alba, bruno, zeta; 2 Álvaro, Carmen; 3 Zoe, "".
    const Paso pasos[] = {
        {nombre, {}, {{"nombre", asc}}, asc, "G 5 G1 1 3 7 G2 4 2 G3 8 6"},
        {nombre, {}, {{"nombre", desc}}, asc, "G 5 G1 7 3 1 G2 2 4 G3 6 8"},
        {entero, {}, {{"nombre", desc}}, desc, "G3 6 8 G2 2 4 G1 7 3 1 G 5"}, // a grouped column orders its groups
        {fecha, Qt::ShiftModifier, {{"nombre", desc}, {"Fecha", asc}}, desc, "G3 6 8 G2 2 4 G1 7 3 1 G 5"},
        {fecha, {}, {{"Fecha", asc}}, desc, "G3 8 6 G2 4 2 G1 7 1 3 G 5"},
        {entero, {}, {{"Fecha", asc}}, asc, "G 5 G1 7 1 3 G2 4 2 G3 8 6"},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(testing::Message() << "column " << p.columna << " keys " << int(p.teclas));
        Clic_Cabecera(vista, p.columna, p.teclas);
        EXPECT_EQ(m->orden(), ordenDe(*m, p.orden));
        EXPECT_EQ(proxy()->ordenGrupo(entero), p.ordenGrupos);
        EXPECT_EQ(Filas_Vista(*proxy(), *m).join(QLatin1Char(' ')), QString::fromLatin1(p.filas));
    }
}

TEST_P(PruebasTablaAgrupada, LaBusquedaIncrementalRecorreLosRegistrosComoLosMuestraLaVista)
{
    Preparar();
    agrupacion->Contraer_Todo();
    vista->setFocus();
    struct Caso
    {
        const char *tecleado;
        qint64 clave;
        int grupoActual; // the search starts at this group's row (-1: where it is)
    };
    // Shown: (empty) ñu; 1 alba, bruno, zeta; 2 Álvaro, Carmen; 3 Zoe, "" (every group collapsed).
    const Caso casos[] = {
        {"zo", 6, -1}, {"C", 4, -1}, {"álv", 2, -1}, {"qq", 2, -1}, {"b", 3, -1},
        {"z", 7, -1}, // the next record as shown (zeta, in bruno's group), not the next key (Zoe)
        {"z", 6, 3},  // from a group row: its records first
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tecleado);
        if (c.grupoActual >= 0)
            vista->setCurrentIndex(proxy()->Grupo_De_Ruta({c.grupoActual}));
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search, not a continuation
        teclear(vista, QString::fromUtf8(c.tecleado));
        EXPECT_EQ(Clave_Actual(), c.clave) << "the found record is shown, its group expanded";
        EXPECT_EQ(ds->Campo(QStringLiteral("Id")).comoEntero(), c.clave);
    }
}

TEST_P(PruebasTablaAgrupada, ElRegistroActualSigueALaFilaElegidaYLaFilaAlRegistro)
{
    Preparar();
    // With group footers off, the rows are only groups and records, so Down moves straight from a
    // group row to its first record.
    proxy()->fijarModoPieGrupos(tModoPieGrupos::Nunca);
    agrupacion->Expandir_Todo();
    vista->setFocus();
    auto clic = [this](int fila) {
        const QRect r = Rect_Fila(fila);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, QPoint(r.center().x(), r.center().y()));
    };
    struct Paso
    {
        const char *nombre;
        std::function<void()> accion;
        qint64 enDataset, enVista; // enVista -1: a group row is current
    };
    // The steps run in sequence on one view. Clicking a group row leaves the data set on its last
    // record. Ctrl+End reaches record 8, the last in group 3.
    const Paso pasos[] = {
        {"click on a record", [&] { clic(Fila_Registro(4)); }, 4, 4},
        {"click on a group row", [&] { clic(proxy()->Grupo_De_Ruta({1}).row()); }, 4, -1},
        {"down into the group", [&] { QTest::keyClick(vista, Qt::Key_Down); }, 1, 1},
        {"down to the next record", [&] { QTest::keyClick(vista, Qt::Key_Down); }, 3, 3},
        {"last row", [&] { QTest::keyClick(vista, Qt::Key_End, Qt::ControlModifier); }, 8, 8},
        {"the data set moves into a collapsed group",
         [&] {
             agrupacion->Contraer_Todo();
             // Moving the data set onto a record in a collapsed group must expand the group and
             // select the record.
             ASSERT_TRUE(ds->Localizar_Clave(7));
         },
         7, 7},
        {"a reload shows the current record, expanding its group",
         [&] {
             agrupacion->Contraer_Todo();
             // After a reload the current record is still 7 and is shown again, even with every
             // group collapsed.
             ds->Refrescar();
         },
         7, 7},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(p.nombre);
        p.accion();
        EXPECT_EQ(ds->Campo(QStringLiteral("Id")).comoEntero(), p.enDataset);
        EXPECT_EQ(Clave_Actual(), p.enVista);
    }
}

// Grid mode on both engines: filter values written as SQL, the view's filter and order as SQL,
// switching modes, the rebuilt query after a sort or filter change, record counts, filter
// value lists and footer totals worked out by the engine and equal to what the rows hold.

#include "DatosPruebaGrid.h"

#include "data/Dialecto.h"
#include "grids/ModoGrid.h"

using namespace vandolin;
using namespace pruebas;

namespace {


// Puts the unit-wide hooks back as they were when the test ends.
struct RestaurarUnidad
{
    // As a fixture member this destructor runs at the end of every test, so a test that installs a
    // query builder, an external filter or a physical counter, or turns grid events off, leaves
    // none of them set for the next test. Empty values clear the three hooks and events are turned
    // back on.
    ~RestaurarUnidad()
    {
        Fijar_Constructor_Query({});
        Fijar_Filtro_Externo({});
        Fijar_Contador_Fisico({});
        Fijar_Eventos_Grid_Activos(true);
    }
};

} // namespace

// Every test of this fixture runs once per engine on a grid table that SetUp has already filled,
// so expected keys and counts refer to the same seed rows on both engines.
class PruebasModoGrid : public PruebaGrid
{
protected:
    void SetUp() override
    {
        PruebaGrid::SetUp();
        // Seed rows are written only when the base setup neither skipped nor failed the test, so a
        // test that will not run does not touch its database.
        if (!IsSkipped() && !HasFailure())
            Llenar_Grid();
    }
    // Builds a model over ds and puts it in the requested load mode. With grid true the view's
    // filter and sort are turned into SQL and the query is rebuilt; with false every row is loaded
    // and the view works in memory, as the tests below check.
    std::unique_ptr<tModeloGrid> Vista(tDataset &ds, bool grid)
    {
        auto m = Modelo(ds);
        Cambiar_Modo_Carga(*m, grid);
        return m;
    }
    // The reference count that the view counts are compared against. An empty condition counts the
    // whole table; for example "Entero IN (1, 3)" runs SELECT count(*) FROM BdPrueba WHERE Entero
    // IN (1, 3).
    qint64 Contar_Sql(const QString &condicion)
    {
        return m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba")
                              + (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion))
            .Escalar()
            .toLongLong();
    }
    // Declared as a member so that its destructor runs during fixture teardown, after the test
    // body.
    RestaurarUnidad m_restaurar;
};

// Each TEST_P below runs on SqlCipher and on Postgres, and Nombre_Motor names the instances.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasModoGrid, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasModoGrid, ValoresDeFiltroComoTextoSqlQueElMotorLeeIgual)
{
    // Postgres builds a character from its code with chr and SQLite with char, so the expected
    // literals for CR and LF differ only in this word.
    const bool pg = GetParam() == Motor::Postgres;
    const QString ch = pg ? QStringLiteral("chr") : QStringLiteral("char");
    struct Caso
    {
        QVariant valor;
        QString sql;
        QVariant leido; // what "SELECT <sql>" gives back (not checked when null)
    };
    // Quotes are doubled, CR and LF are joined as character codes, and a backslash needs an E''
    // string with a doubled backslash on Postgres only. Dates and times use ISO text. A date-time
    // on 1899-12-30 is written as its time alone, and one at midnight as its date alone. Doubles
    // keep enough digits to read back the same value (-0.1 gives 17 significant digits). Currency
    // is 12.5000 on Postgres but 125000 on SQLite, that is 12.5 × 10000. A null value gives NULL.
    const Caso casos[] = {
        {QStringLiteral("O'Brien"), QStringLiteral("'O''Brien'"), QStringLiteral("O'Brien")},
        {QStringLiteral("a\r\nb"), QStringLiteral("'a' || %1(13) || %1(10) || 'b'").arg(ch), QStringLiteral("a\r\nb")},
        {QStringLiteral("a\n\rb"), QStringLiteral("'a' || %1(10) || %1(13) || 'b'").arg(ch), QStringLiteral("a\n\rb")},
        {QStringLiteral("\rx\n\n"), QStringLiteral("'' || %1(13) || 'x' || %1(10) || '' || %1(10) || ''").arg(ch), QStringLiteral("\rx\n\n")},
        {QStringLiteral("it'\r'"), QStringLiteral("'it''' || %1(13) || ''''").arg(ch), QStringLiteral("it'\r'")},
        {QStringLiteral("back\\slash'"), pg ? QStringLiteral("E'back\\\\slash'''") : QStringLiteral("'back\\slash'''"), QStringLiteral("back\\slash'")},
        {QDate(2021, 3, 4), QStringLiteral("'2021-03-04'"), QStringLiteral("2021-03-04")},
        {QTime(9, 5, 7), QStringLiteral("'09:05:07'"), QStringLiteral("09:05:07")},
        {QDateTime(QDate(1899, 12, 30), QTime(10, 0)), QStringLiteral("'10:00:00'"), {}},
        {QDateTime(QDate(2021, 3, 4), QTime(0, 0)), QStringLiteral("'2021-03-04'"), {}},
        {QDateTime(QDate(2021, 3, 4), QTime(10, 20, 30)), QStringLiteral("'2021-03-04 10:20:30'"), {}},
        {2.5, QStringLiteral("2.5"), {}},
        {-0.1, QStringLiteral("-0.10000000000000001"), {}},
        {moneda("12.5"), pg ? QStringLiteral("12.5000") : QStringLiteral("125000"), {}},
        {qint64(-7), QStringLiteral("-7"), {}},
        {QVariant(), QStringLiteral("NULL"), {}},
    };
    const tDialecto &d = m_bd->dialecto();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql.toStdString());
        // The generated text must match exactly, not just be equivalent SQL.
        EXPECT_EQ(Valor_Filtro_Sql(c.valor, d), c.sql);
        // For the text, date and time cases the engine must also read the literal back as the
        // original value, which shows the escaping round-trips and is not merely the expected
        // string.
        if (!c.leido.isNull()) {
            EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT ") + c.sql).Escalar().toString(), c.leido.toString());
        }
    }
    // The boolean literal comes from the dialect, so the test compares against the dialect instead
    // of fixing text for each engine.
    EXPECT_EQ(Valor_Filtro_Sql(true, d), d.Literal_Booleano(true));
}

TEST_P(PruebasModoGrid, FiltroYOrdenSqlDeLaVista)
{
    auto ds = Consulta();
    auto m = Vista(*ds, true);
    // A view with no filter and no sort gives empty SQL, and a null view gives an empty filter
    // rather than failing.
    EXPECT_EQ(Filtro_SQL_Vista(m.get()), QString());
    EXPECT_EQ(Filtro_SQL_Vista(nullptr), QString());
    EXPECT_EQ(Orden_SQL_Vista(m.get()), QString());

    // Texts compare without regard to case; values are written as the field's type.
    tCriterioFiltro f;
    // A LIKE condition on a text field compares both sides in upper case. The value "10" for
    // Importe arrives as text and is written in the field's currency form.
    f.Agregar(cond("sNombre", tOperadorFiltro::Como, {QStringLiteral("z%")}));
    f.Agregar(cond("Importe", tOperadorFiltro::Mayor, {QStringLiteral("10")}));
    m->fijarFiltro(f);
    // The currency literal for 10 depends on the engine: 10.0000 on Postgres, and 10 × 10000 =
    // 100000 on SQLite.
    const QString importe = GetParam() == Motor::Postgres ? QStringLiteral("10.0000") : QStringLiteral("100000");
    EXPECT_EQ(Filtro_SQL_Vista(m.get()), QStringLiteral("(upper(sNombre) LIKE upper('z%')) AND (Importe > %1)").arg(importe));
    // The generated WHERE text is run against the real table, so it must be valid SQL on both
    // engines.
    EXPECT_EQ(Contar_Sql(Filtro_SQL_Vista(m.get())), 1); // Zoe
    // Turning the criterion off while it keeps its conditions must remove the filter SQL
    // completely.
    f.activo = false;
    m->fijarFiltro(f);
    EXPECT_EQ(Filtro_SQL_Vista(m.get()), QString());

    // The sort columns are given by field name through Columna_De_Campo. The text column gets
    // NOCASE and the date column does not.
    m->fijarOrden({{m->Columna_De_Campo(QStringLiteral("sNombre")), Qt::AscendingOrder},
                   {m->Columna_De_Campo(QStringLiteral("Fecha")), Qt::DescendingOrder}});
    EXPECT_EQ(Orden_SQL_Vista(m.get()), QStringLiteral("sNombre NOCASE ASC, Fecha DESC"));

    // A card view orders by the default-sort list: a capital (A-Z or Ñ) ascends.
    m->fijarTipoVista(tTipoVista::Tarjetas);
    struct Caso
    {
        QString lista, orden;
    };
    // The list is split on ';', each entry is trimmed and empty entries are skipped. The direction
    // comes from the first letter of the name: "Fecha" sorts ASC and "nombre" sorts DESC. Entries
    // that are not plain names, such as "x)" or "DROP TABLE BdPrueba", are dropped. An empty list
    // gives no order.
    const Caso casos[] = {
        {QStringLiteral("Fecha;nombre"), QStringLiteral("Fecha ASC, nombre DESC")},
        {QStringLiteral(" Fecha ; ;sNombre;"), QStringLiteral("Fecha ASC, sNombre DESC")},
        {QStringLiteral("Fecha;x) ; DROP TABLE BdPrueba"), QStringLiteral("Fecha ASC")},
        {QString(), QString()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Orden_SQL_Vista(m.get(), c.lista), c.orden) << c.lista.toStdString();
}

TEST(PruebasOrdenDefecto, UnaMayusculaDeLaAALaZOLaEnneAsciende)
{
    // A capital A–Z or Ñ sorts ascending. A lower-case letter, an accented capital such as Á, an
    // underscore, a digit or an empty name does not. The leading space of " Zeta" is ignored.
    const std::pair<QString, bool> casos[] = {
        {QStringLiteral("Fecha"), true}, {QStringLiteral("nombre"), false}, {QStringLiteral("Ñandu"), true},
        {QStringLiteral("ñandu"), false}, {QStringLiteral("Álvaro"), false}, {QStringLiteral(" Zeta"), true},
        {QStringLiteral("_x"), false}, {QStringLiteral("9a"), false}, {QString(), false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Orden_Ascendente_Nombre(c.first), c.second) << c.first.toStdString();
}

TEST_P(PruebasModoGrid, CuentaLosRegistrosConYSinFiltrosEnLosDosModos)
{
    struct Caso
    {
        const char *nombre;
        tCriterioFiltro vista;
        QString filtroDataset;
        QString sql; // the same rows as SQL over BdPrueba
    };
    // Each case gives the view's criterion, the data set's own filter, and the equivalent SQL over
    // the table. When both filters are present they combine with AND, and "1 = 0" stands for a
    // criterion that no row meets.
    const Caso casos[] = {
        {"sin filtros", {}, {}, {}},
        {"filtro de la vista", criterio(cond("Entero", tOperadorFiltro::EnLista, {1, 3})), {}, QStringLiteral("Entero IN (1, 3)")},
        {"filtro del dataset", {}, QStringLiteral("Real > 0"), QStringLiteral("Real > 0")},
        {"los dos", criterio(cond("Entero", tOperadorFiltro::EnLista, {1, 3})), QStringLiteral("Real > 0"),
         QStringLiteral("Entero IN (1, 3) AND Real > 0")},
        {"ninguna fila", criterio(cond("sNombre", tOperadorFiltro::Igual, {QStringLiteral("nadie")})), {}, QStringLiteral("1 = 0")},
    };
    // Both load modes must give the same counts. In load-all mode the filters work in memory, and
    // in grid mode they go into the rebuilt query.
    for (bool grid : {false, true}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (grid ? " grid" : " todo"));
            auto ds = Consulta();
            // The data set filter text takes effect only when filtering is on, so filtering is
            // switched on exactly when there is a text.
            ds->fijarFiltro(c.filtroDataset);
            ds->fijarFiltrado(!c.filtroDataset.isEmpty());
            auto m = Vista(*ds, grid);
            m->fijarFiltro(c.vista);
            // Contar_Registros_Vista and the model's rowCount must both agree with SQL, in each
            // mode and for each case.
            EXPECT_EQ(Contar_Registros_Vista(m.get()), Contar_Sql(c.sql));
            EXPECT_EQ(m->rowCount(), Contar_Sql(c.sql));
        }
    }
    auto ds = Consulta();
    auto m = Vista(*ds, true);
    // A closed data set and a null view both count zero rows.
    ds->Cerrar();
    EXPECT_EQ(Contar_Registros_Vista(m.get()), 0);
    EXPECT_EQ(Contar_Registros_Vista(nullptr), 0);
}

TEST_P(PruebasModoGrid, EntrarEnModoGridQuitaLaAgrupacionYMuestraLasColumnasAgrupadas)
{
    auto ds = Consulta();
    auto m = Vista(*ds, false);
    const int fecha = m->Columna_De_Campo(QStringLiteral("Fecha"));
    // The Fecha column is hidden and then used for grouping, so entering grid mode has both states
    // to undo.
    tColumnaGrid c = m->columna(fecha);
    c.visible = false;
    m->fijarColumna(fecha, c);
    m->fijarAgrupacion({fecha});
    // In load-all mode the view has no sort handler, because sorting happens in memory.
    EXPECT_FALSE(m->alCambiarOrden);

    // Entering grid mode must remove the grouping, show the grouped column again and install the
    // four handlers for sort, filter, totals and value lists.
    Cambiar_Modo_Carga(*m, true);
    EXPECT_TRUE(m->modoGrid());
    EXPECT_TRUE(m->agrupacion().isEmpty());
    EXPECT_TRUE(m->columna(fecha).visible);
    EXPECT_TRUE(m->alCambiarOrden && m->alCambiarFiltro && m->alCalcularResumenes && m->alPedirListaValores);

    // Back to loading everything: the handlers go, grouping is allowed again.
    Cambiar_Modo_Carga(*m, false);
    // Leaving grid mode removes all four handlers.
    EXPECT_FALSE(m->alCambiarOrden || m->alCambiarFiltro || m->alCalcularResumenes || m->alPedirListaValores);
    m->fijarAgrupacion({fecha});
    Cambiar_Modo_Carga(*m, false); // no change of mode: the grouping stays
    EXPECT_EQ(m->agrupacion(), QVector<int>{fecha});
}

// Auto mode is decided per view from the data set underneath. A plain table goes to load-all even
// though it was built in grid mode. Two views over one query both go to grid. A query over a table
// that does not exist stays in load-all.
TEST_P(PruebasModoGrid, ModoAutomaticoSegunLoQueHayDebajoDeCadaVista)
{
    auto tabla = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("TblPrueba"));
    tabla->fijarTabla(QStringLiteral("BdPrueba"));
    tabla->Abrir();
    auto consulta = Consulta();
    auto perdida = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("QryPerdida"));
    perdida->fijarSql({QStringLiteral("select * from BdNoExiste")});
    auto vTabla = Vista(*tabla, true);
    auto vConsulta = Vista(*consulta, false);
    auto vMisma = Vista(*consulta, false);
    auto vPerdida = Vista(*perdida, true);

    Modo_Carga_Automatico({vTabla.get(), vConsulta.get(), vMisma.get(), vPerdida.get()});
    EXPECT_FALSE(vTabla->modoGrid());
    EXPECT_TRUE(vConsulta->modoGrid());
    EXPECT_TRUE(vMisma->modoGrid());
    EXPECT_FALSE(vPerdida->modoGrid());

    // The count of the table behind a query is asked once for views that share it.
    QStringList contados;
    // The counter hook records which data sets it is asked about. It reports 8 rows for the shared
    // query and -1 for any other data set.
    Fijar_Contador_Fisico([&](tDataset &d) { contados << d.nombre(); return d.nombre() == QLatin1String("QryPrueba") ? 8 : -1; });
    Cambiar_Modo_Carga(*vConsulta, false);
    Cambiar_Modo_Carga(*vMisma, false);
    Modo_Carga_Automatico({vTabla.get(), vConsulta.get(), vMisma.get(), vPerdida.get()});
    // The plain table is never counted, and the query shared by two views is counted only once.
    EXPECT_EQ(contados, (QStringList{QStringLiteral("QryPrueba"), QStringLiteral("QryPerdida")}));
    EXPECT_TRUE(vMisma->modoGrid());
    // With -1 from the counter, the view over the missing table stays in load-all mode.
    EXPECT_FALSE(vPerdida->modoGrid());
}

TEST_P(PruebasModoGrid, OrdenarReconstruyeLaQueryConservandoElFiltroDelDataset)
{
    auto ds = Consulta();
    ds->fijarFiltro(QStringLiteral("Entero = 1"));
    ds->fijarFiltrado(true);
    int desplazamientos = 0;
    // Counts after-scroll calls so the test can show that a rebuild caused by a sort still fires
    // them.
    ds->despuesDeDesplazar = [&](tDataset &) { ++desplazamientos; };
    auto m = Vista(*ds, true);
    // Building the view may already have scrolled, so the count starts again from zero just before
    // the sort.
    desplazamientos = 0;
    m->sort(m->Columna_De_Campo(QStringLiteral("Fecha")), Qt::DescendingOrder);
    // Sorting rebuilds the SQL with an ORDER BY. The data set's own filter text and its flag
    // survive, the data set is open again, and its controls are enabled.
    EXPECT_TRUE(ds->sql().join(QLatin1Char('\n')).contains(QLatin1String("ORDER BY Fecha DESC"))) << ds->sql().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ds->filtro(), QStringLiteral("Entero = 1"));
    EXPECT_TRUE(ds->filtrado());
    EXPECT_TRUE(ds->activo());
    EXPECT_FALSE(ds->Controles_Desactivados());
    // Rows with Entero = 1, by Fecha descending, come out as keys 1, 3, 7. The ascending sort
    // below gives their reverse.
    EXPECT_EQ(Claves(*m), (QList<qint64>{1, 3, 7}));
    EXPECT_GE(desplazamientos, 1);

    // An after-scroll rule that fails does not undo the sort.
    ds->despuesDeDesplazar = [](tDataset &) { throw std::runtime_error("falla"); };
    // The rebuild and the new order must stand even though the after-scroll rule throws.
    m->sort(m->Columna_De_Campo(QStringLiteral("Fecha")), Qt::AscendingOrder);
    EXPECT_EQ(Claves(*m), (QList<qint64>{7, 1, 3}));
    ds->despuesDeDesplazar = nullptr;
}

TEST_P(PruebasModoGrid, QuitarElFiltroReconstruyeLaQuerySinLaCondicion)
{
    auto ds = Consulta();
    auto m = Vista(*ds, true);
    // A date criterion goes into the rebuilt query as an ISO literal inside a WHERE clause, and
    // only two rows meet it.
    m->fijarFiltro(criterio(cond("Fecha", tOperadorFiltro::Igual, {QDate(2020, 1, 15)})));
    EXPECT_TRUE(ds->sql().join(QLatin1Char('\n')).contains(QLatin1String("WHERE (Fecha = '2020-01-15')")));
    EXPECT_EQ(m->rowCount(), 2);
    // Clearing the criterion must remove the WHERE clause entirely and bring back all 8 rows.
    m->fijarFiltro(tCriterioFiltro());
    EXPECT_FALSE(ds->sql().join(QLatin1Char('\n')).contains(QLatin1String("WHERE")));
    EXPECT_EQ(m->rowCount(), 8);
}

TEST_P(PruebasModoGrid, VolverACargarTodoDevuelveLaConsultaBaseYLasFilasQueElFiltroDejabaFuera)
{
    auto ds = Consulta();
    // The base SQL is captured before grid mode, so leaving that mode can be checked against it.
    const QStringList base = ds->sql();
    auto m = Vista(*ds, true);
    m->fijarFiltro(criterio(cond("Entero", tOperadorFiltro::Igual, {2})));
    m->sort(m->Columna_De_Campo(QStringLiteral("Real")), Qt::DescendingOrder);
    EXPECT_EQ(Claves(*m), (QList<qint64>{4, 2}));
    // Leaving grid mode puts back the exact base SQL. The view keeps its criterion and sort, now
    // applied in memory, so the visible keys do not change.
    Cambiar_Modo_Carga(*m, false);
    EXPECT_EQ(ds->sql(), base);
    EXPECT_EQ(Claves(*m), (QList<qint64>{4, 2})); // the view's filter and sort now work in memory
    m->fijarFiltro(tCriterioFiltro());
    EXPECT_EQ(m->rowCount(), 8);
    // And back: the query follows the view again.
    Cambiar_Modo_Carga(*m, true);
    // Returning to grid mode writes the view's sort into the query again. The criterion has gone,
    // so key 6 comes first as the row with the largest Real.
    EXPECT_TRUE(ds->sql().join(QLatin1Char(' ')).contains(QLatin1String("ORDER BY Real DESC")));
    EXPECT_EQ(Claves(*m).first(), 6);
}

TEST_P(PruebasModoGrid, ElConstructorDelModuloYElIndicadorDeEventos)
{
    auto ds = Consulta();
    auto m = Vista(*ds, true);
    QStringList llamadas;
    // The module's builder replaces the default rebuild. It receives the data set and the view,
    // logs "order|filter" and reopens a fixed query limited to Entero = 2, ordered as the view
    // asks.
    Fijar_Constructor_Query([&](tDataset &d, const tModeloGrid &v) {
        llamadas << Orden_SQL_Vista(&v) + QLatin1Char('|') + Filtro_SQL_Vista(&v);
        d.Cerrar();
        d.fijarSql({QStringLiteral("select * from BdPrueba where Entero = 2"), QStringLiteral("order by ") + Orden_SQL_Vista(&v)});
        d.Abrir();
    });
    const QStringList antes = ds->sql();
    Fijar_Eventos_Grid_Activos(false); // a layout being restored: nothing is rebuilt
    m->sort(m->Columna_De_Campo(QStringLiteral("Real")), Qt::DescendingOrder);
    // While events are off, a sort calls no builder and leaves the SQL as it was.
    EXPECT_TRUE(llamadas.isEmpty());
    EXPECT_EQ(ds->sql(), antes);
    Fijar_Eventos_Grid_Activos(true);
    m->sort(m->Columna_De_Campo(QStringLiteral("Real")), Qt::AscendingOrder);
    // With events on, one sort makes exactly one call. The view has no filter, so the part after
    // '|' is empty.
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("Real ASC|")});
    // The keys come from the builder's own query, Entero = 2 ordered by Real ascending, not from
    // the default rebuild.
    EXPECT_EQ(Claves(*m), (QList<qint64>{2, 4}));
}

TEST_P(PruebasModoGrid, ListasDeValoresDelMotorIgualesALasDeMemoria)
{
    tColumnaGrid tipo;
    tipo.nombreCampo = QStringLiteral("sTipo");
    // A lookup column keyed on the query's Entero field. Its values come from another table, so
    // the engine must resolve the lookup the same way memory does.
    tipo.busqueda = {QStringLiteral("Entero"), QStringLiteral("BdTipos"), QStringLiteral("Id"), QStringLiteral("sNombre")};
    auto dsTodo = Consulta();
    auto dsGrid = Consulta();
    auto todo = Vista(*dsTodo, false);
    auto grid = Vista(*dsGrid, true);
    // Both models get the same extra column, so the only difference between their value lists is
    // how they are computed.
    for (tModeloGrid *m : {todo.get(), grid.get()}) {
        QVector<tColumnaGrid> columnas = m->columnas();
        columnas << tipo;
        m->fijarColumnas(columnas);
    }
    // The view's own filter never narrows its value lists.
    grid->fijarFiltro(criterio(cond("Entero", tOperadorFiltro::Igual, {2})));
    // The fields cover text, memo, integer, currency, date, date-time, time, boolean, real and the
    // lookup.
    const char *campos[] = {"sNombre", "mNotas", "Entero", "Importe", "Fecha", "Momento", "Hora", "fActivo", "Real", "sTipo"};
    for (const char *campo : campos) {
        SCOPED_TRACE(campo);
        const QVector<tElementoColumna> a = todo->Lista_Valores(todo->Columna_De_Campo(QString::fromLatin1(campo)));
        const QVector<tElementoColumna> b = grid->Lista_Valores(grid->Columna_De_Campo(QString::fromLatin1(campo)));
        // The lists must match in size and order. Each item must match in description, value and
        // variant type, so grid mode cannot return, for example, text where memory returns a date.
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.isEmpty());
        for (int i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].descripcion, b[i].descripcion) << i;
            EXPECT_EQ(Comparar_Valores_Grid(a[i].valor, b[i].valor), 0) << i;
            EXPECT_EQ(a[i].valor.userType(), b[i].valor.userType()) << i;
        }
    }
    // A lookup whose key field is not in the query gives no list.
    tColumnaGrid perdida = tipo;
    // A copy of the lookup whose key field is absent from the query, used to show that such a
    // column yields an empty list.
    perdida.nombreCampo = QStringLiteral("sPerdida");
    perdida.busqueda.campoClave = QStringLiteral("pNoExiste");
    QVector<tColumnaGrid> columnas = grid->columnas();
    columnas << perdida;
    grid->fijarColumnas(columnas);
    EXPECT_TRUE(grid->Lista_Valores(grid->Columna_De_Campo(QStringLiteral("sPerdida"))).isEmpty());
    // Memo values come once each, without the empty ones.
    EXPECT_EQ(grid->Lista_Valores(grid->Columna_De_Campo(QStringLiteral("mNotas"))).size(), 4);

    // The module's global condition and the data set's filter do narrow them.
    Fijar_Filtro_Externo([](tDataset &) { return QStringLiteral("Entero = 1"); });
    // The data set's own filter Real IS NULL and the external condition Entero = 1 must both
    // narrow the grid list, leaving only two names.
    dsGrid->fijarFiltro(QStringLiteral("Real IS NULL"));
    dsGrid->fijarFiltrado(true);
    QStringList nombres;
    for (const tElementoColumna &e : grid->Lista_Valores(grid->Columna_De_Campo(QStringLiteral("sNombre"))))
        nombres << e.descripcion;
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("bruno"), QStringLiteral("zeta")}));
}

TEST_P(PruebasModoGrid, ResumenesDelMotorIgualesALosDeMemoria)
{
    struct Item
    {
        const char *campo;
        tTipoResumen tipo;
    };
    // The order of this list fixes the column index checked later: 0 is the Importe sum, 3 its
    // average, 4 its count, 8 the Real count, 9 the Fecha minimum, 11 the Hora maximum, 12 the
    // sNombre count and 13 the mNotas count.
    const Item items[] = {{"Importe", tTipoResumen::Suma}, {"Importe", tTipoResumen::Minimo}, {"Importe", tTipoResumen::Maximo},
                          {"Importe", tTipoResumen::Media}, {"Importe", tTipoResumen::Cuenta}, {"Entero", tTipoResumen::Suma},
                          {"Entero", tTipoResumen::Media}, {"Real", tTipoResumen::Suma}, {"Real", tTipoResumen::Cuenta},
                          {"Fecha", tTipoResumen::Minimo}, {"Momento", tTipoResumen::Maximo}, {"Hora", tTipoResumen::Maximo},
                          {"sNombre", tTipoResumen::Cuenta}, {"mNotas", tTipoResumen::Cuenta}};
    QVector<tColumnaGrid> columnas;
    for (const Item &i : items) {
        tColumnaGrid c;
        c.nombreCampo = QString::fromLatin1(i.campo);
        c.resumen = i.tipo;
        columnas << c;
    }
    tColumnaGrid tipo;
    tipo.nombreCampo = QStringLiteral("sTipo");
    tipo.resumen = tTipoResumen::Cuenta;
    tipo.busqueda = {QStringLiteral("Entero"), QStringLiteral("BdTipos"), QStringLiteral("Id"), QStringLiteral("sNombre")};
    // The lookup column goes after the listed items, at index std::size(items).
    columnas << tipo;

    auto dsTodo = Consulta();
    auto dsGrid = Consulta();
    auto todo = Vista(*dsTodo, false);
    auto grid = Vista(*dsGrid, true);
    // Totals are compared without a filter and with a criterion that drops rows with no date.
    const tCriterioFiltro filtros[] = {{}, criterio(cond("Fecha", tOperadorFiltro::NoEsNulo))};
    for (const tCriterioFiltro &f : filtros) {
        for (bool vacios : {false, true}) {
            SCOPED_TRACE(testing::Message() << "filtro " << f.aplicado() << " ignorar vacios " << vacios);
            for (tModeloGrid *m : {todo.get(), grid.get()}) {
                // Both models get the same columns, criterion and empty-value setting before
                // computing, so any difference comes from engine versus memory.
                m->fijarColumnas(columnas);
                m->fijarFiltro(f);
                m->fijarResumenesIgnoranVacios(vacios);
                m->Calcular_Resumenes();
            }
            for (int c = 0; c < int(std::size(items)); ++c) {
                SCOPED_TRACE(testing::Message() << items[c].campo << " " << int(items[c].tipo));
                const QVariant a = todo->Valor_Resumen(c), b = grid->Valor_Resumen(c);
                // The variant types must match. Doubles only need to agree within 1e-9, because an
                // engine sum and an in-memory sum can differ in the last bits; every other type
                // must compare equal.
                EXPECT_EQ(a.userType(), b.userType()) << a.typeName() << " " << b.typeName();
                if (a.typeId() == QMetaType::Double) {
                    EXPECT_NEAR(a.toDouble(), b.toDouble(), 1e-9);
                } else {
                    EXPECT_EQ(Comparar_Valores_Grid(a, b), 0) << a.toString().toStdString() << " " << b.toString().toStdString();
                }
            }
        }
    }
    // What the rows hold, with the last filter (a date) and empty values ignored.
    EXPECT_EQ(grid->Valor_Resumen(0), moneda("12458.6790"));
    // The average is computed over the six non-empty Importe values: 12458.679 / 6 = 2076.4465.
    EXPECT_EQ(grid->Valor_Resumen(3), moneda("2076.4465")); // 12458.679 / 6
    EXPECT_EQ(grid->Valor_Resumen(4).toLongLong(), 6);      // Importe not empty
    EXPECT_EQ(grid->Valor_Resumen(8).toLongLong(), 5);      // Real not empty
    EXPECT_EQ(grid->Valor_Resumen(9).toDate(), QDate(2018, 5, 5));
    EXPECT_EQ(grid->Valor_Resumen(11).toTime(), QTime(15, 0));
    EXPECT_EQ(grid->Valor_Resumen(12).toLongLong(), 6);     // the empty name is not counted
    EXPECT_EQ(grid->Valor_Resumen(13).toLongLong(), 4);     // nor the empty or missing notes
    // Totals of a lookup column are not the engine's to give.
    EXPECT_TRUE(grid->Valor_Resumen(int(std::size(items))).isNull());
}

TEST(PruebasSqlSinOrden, QuitaSoloElOrdenDeFueraDeLaSentencia)
{
    struct Caso
    {
        const char *sql, *base;
    };
    // Only a top-level ORDER BY at the very end is removed, along with trailing semicolons and the
    // whitespace before it. An ORDER BY inside a subquery, a string literal, a quoted identifier,
    // a line comment or a block comment stays.
    const Caso casos[] = {
        {"select * from T order by a", "select * from T"},
        {"select * from T\nORDER  BY a DESC, b;", "select * from T"},
        {"select * from (select * from T order by a) q", "select * from (select * from T order by a) q"},
        {"select 'order by x' from T", "select 'order by x' from T"},
        {"select \"order by\" from T -- order by a\nwhere x = 1", "select \"order by\" from T -- order by a\nwhere x = 1"},
        {"select * from T /* order by a */ order by b", "select * from T /* order by a */"},
        {"select * from T where a = 'it''s' order by b;;", "select * from T where a = 'it''s'"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Sql_Sin_Orden(QString::fromLatin1(c.sql)).toStdString(), c.base);
}

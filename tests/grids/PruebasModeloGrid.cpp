// The grid model on both engines: the same rows, order and filter whether it loads everything
// and works in memory or works in grid mode through SQL; the current row following the data
// set; lookup columns; footers in memory; the filter criteria's text; and a clean model tester.

#include "DatosPruebaGrid.h"

#include "data/Dialecto.h"
#include "grids/ModoGrid.h"

#include <QSignalSpy>

using namespace vandolin;
using namespace pruebas;

namespace {


// Copies a brace list into a vector, so a group's children can be written inline.
std::vector<tNodoFiltro> nodos(std::initializer_list<tNodoFiltro> lista) { return std::vector<tNodoFiltro>(lista); }

} // namespace

// Suite run once per engine. SetUp fills the test table only when the base setup neither skipped
// nor failed.
class PruebasModeloGrid : public PruebaGrid
{
protected:
    void SetUp() override
    {
        PruebaGrid::SetUp();
        if (!IsSkipped() && !HasFailure())
            Llenar_Grid();
    }

    // A model in each mode, each over its own data set.
    struct Par
    {
        std::unique_ptr<tDataset> dsTodo, dsGrid;
        std::unique_ptr<tModeloGrid> todo, grid;
    };
    Par Dos_Modos()
    {
        Par p;
        p.dsTodo = Consulta();
        p.dsGrid = Consulta();
        p.todo = Modelo(*p.dsTodo);
        p.grid = Modelo(*p.dsGrid);
        Cambiar_Modo_Carga(*p.todo, false);
        Cambiar_Modo_Carga(*p.grid, true);
        return p;
    }
    // Resolves each field name to its column in m and keeps the listed order as the sort levels.
    // For example, {Fecha asc, sNombre desc} gives two levels with Fecha first.
    static QVector<tOrdenColumna> orden(const tModeloGrid &m, std::initializer_list<std::pair<const char *, Qt::SortOrder>> items)
    {
        QVector<tOrdenColumna> r;
        for (const auto &i : items)
            r.append({m.Columna_De_Campo(QString::fromLatin1(i.first)), i.second});
        return r;
    }
};

INSTANTIATE_TEST_SUITE_P(Motores, PruebasModeloGrid, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasModeloGrid, OrdenaIgualEnMemoriaQueEnSqlConVaciosPrimeroYTextosSinMayusculas)
{
    using O = Qt::SortOrder;
    const O asc = Qt::AscendingOrder, desc = Qt::DescendingOrder;
    struct Caso
    {
        std::initializer_list<std::pair<const char *, O>> orden;
        QList<qint64> claves;
    };
    // Rows: 1 alba, 2 Álvaro, 3 bruno, 4 Carmen, 5 ñu, 6 Zoe, 7 zeta, 8 "" (see the fixture).
    const Caso casos[] = {
        {{{"sNombre", asc}}, {8, 1, 3, 4, 7, 6, 2, 5}}, // Á and Ñ sort after Z, as the engines do
        {{{"sNombre", desc}}, {5, 2, 6, 7, 4, 3, 1, 8}},
        {{{"Fecha", asc}, {"sNombre", desc}}, {5, 8, 4, 2, 7, 3, 1, 6}},
        {{{"Importe", desc}}, {4, 6, 1, 7, 2, 8, 5, 3}},  // empty values last when descending
        {{{"Entero", asc}, {"Real", desc}}, {5, 1, 3, 7, 4, 2, 6, 8}}, // ties keep the key order
        {{{"fActivo", asc}}, {3, 2, 5, 8, 1, 4, 6, 7}},
        {{{"Hora", desc}}, {8, 7, 6, 5, 4, 3, 2, 1}},
        {{}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    Par p = Dos_Modos();
    // Each case sets the same levels on both models and expects the same keys. The grid-mode model
    // must also report the levels back exactly as they were set.
    for (const Caso &c : casos) {
        const QVector<tOrdenColumna> o = orden(*p.todo, c.orden);
        SCOPED_TRACE(testing::Message() << "sort levels: " << o.size() << " first column " << (o.isEmpty() ? -1 : o[0].columna));
        p.todo->fijarOrden(o);
        p.grid->fijarOrden(o);
        EXPECT_EQ(Claves(*p.todo), c.claves);
        EXPECT_EQ(Claves(*p.grid), c.claves);
        EXPECT_EQ(p.grid->orden(), o);
    }
}

TEST_P(PruebasModeloGrid, FiltraIgualEnMemoriaQueEnSqlConLaLogicaDeLosValoresVacios)
{
    using Op = tOperadorFiltro;
    struct Caso
    {
        const char *nombre;
        tNodoFiltro nodo;
        QList<qint64> claves;
    };
    // Each case is one condition or group; the expected list holds the Ids left after filtering.
    // "Entero <> 1" and "not (Entero = 1)" both give 2, 4, 6, 8: in both forms rows with an empty
    // Entero stay out, as in SQL null logic.
    const Caso casos[] = {
        {"texto sin mayusculas", cond("sNombre", Op::Igual, {QStringLiteral("ALBA")}), {1}},
        {"como", cond("sNombre", Op::Como, {QStringLiteral("z%")}), {6, 7}},
        {"como con acento", cond("sNombre", Op::Como, {QStringLiteral("á%")}), {2}},
        {"moneda mayor", cond("Importe", Op::Mayor, {moneda("10")}), {1, 4, 6}},
        {"moneda entre con texto", cond("Importe", Op::Entre, {QStringLiteral("0"), QStringLiteral("10.5")}), {1, 2, 7, 8}},
        {"fecha igual", cond("Fecha", Op::Igual, {QDate(2020, 1, 15)}), {2, 7}},
        {"distinto deja fuera los vacios", cond("Entero", Op::Distinto, {1}), {2, 4, 6, 8}},
        {"no de un grupo deja fuera los vacios",
         tNodoFiltro::Grupo(tEnlaceFiltro::Y, nodos({cond("Entero", Op::Igual, {1})}), true), {2, 4, 6, 8}},
        {"o", tNodoFiltro::Grupo(tEnlaceFiltro::O, nodos({cond("fActivo", Op::Igual, {true}), cond("Real", Op::Menor, {0})})),
         {1, 2, 4, 6, 7}},
        {"vacio", cond("Fecha", Op::EsNulo), {5}},
        {"no vacio", cond("Real", Op::NoEsNulo), {1, 2, 4, 5, 6, 8}},
        {"lista con saltos y comillas",
         cond("mNotas", Op::EnLista, {QStringLiteral("nota\r\nuno"), QStringLiteral("o'brien")}), {1, 4, 5}},
        {"barra invertida", cond("mNotas", Op::Igual, {QStringLiteral("back\\slash")}), {6}},
        {"salto de linea suelto", cond("mNotas", Op::Como, {QStringLiteral("%s\nl%")}), {7}},
        {"y con no como",
         tNodoFiltro::Grupo(tEnlaceFiltro::Y, nodos({cond("Entero", Op::EnLista, {1, 3}), cond("sNombre", Op::NoComo, {QStringLiteral("%a%")})})),
         {3, 6, 8}},
        {"momento", cond("Momento", Op::MayorIgual, {QDateTime(QDate(2021, 3, 1), QTime(10, 30))}), {3, 6}},
        {"momento con fecha sola", cond("Momento", Op::Mayor, {QDateTime(QDate(2021, 3, 1), QTime(0, 0))}), {1, 3, 6}},
        {"hora", cond("Hora", Op::Mayor, {QTime(12, 0)}), {6, 7, 8}},
        {"no entre", cond("Real", Op::NoEntre, {0, 3}), {2, 5, 6}},
        {"no en lista", cond("Entero", Op::NoEnLista, {1, 2}), {6, 8}},
    };
    Par p = Dos_Modos();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The same criterion goes to both models. In memory it is evaluated row by row; in grid
        // mode it goes through SQL. Any difference shows up as different keys.
        const tCriterioFiltro f = criterio(c.nodo);
        p.todo->fijarFiltro(f);
        p.grid->fijarFiltro(f);
        EXPECT_EQ(Claves(*p.todo), c.claves);
        EXPECT_EQ(Claves(*p.grid), c.claves);
    }
    // An inactive filter is kept but shows every row.
    tCriterioFiltro inactivo = criterio(casos[0].nodo);
    inactivo.activo = false;
    p.todo->fijarFiltro(inactivo);
    p.grid->fijarFiltro(inactivo);
    EXPECT_EQ(p.todo->rowCount(), 8);
    EXPECT_EQ(p.grid->rowCount(), 8);
}

TEST_P(PruebasModeloGrid, UnCampoQueNoEsUnNombreNuncaLlegaAlSql)
{
    Par p = Dos_Modos();
    const tDialecto &d = m_bd->dialecto();
    // The field name carries SQL text, so building the SQL for this dialect must throw tErrorBd.
    const tCriterioFiltro malo = criterio(cond("sNombre = 'x' OR 1", tOperadorFiltro::Igual, {1}));
    EXPECT_THROW(malo.Sql(d), tErrorBd);
    // Through the view the failure is reported and the rows stay as they were.
    p.grid->fijarFiltro(malo);
    // In grid mode the failure leaves the 8 rows in place, and the extra "OR 1" text never appears
    // in the data set's SQL.
    EXPECT_EQ(p.grid->rowCount(), 8);
    EXPECT_EQ(p.dsGrid->sql().join(QLatin1Char(' ')).contains(QLatin1String("OR 1")), false);
}

TEST_P(PruebasModeloGrid, LaFilaActualSigueAlRegistroDelDatasetEnLosDosModos)
{
    Par p = Dos_Modos();
    for (tModeloGrid *m : {p.todo.get(), p.grid.get()}) {
        SCOPED_TRACE(m->modoGrid() ? "grid" : "todo");
        m->sort(m->Columna_De_Campo(QStringLiteral("sNombre")), Qt::DescendingOrder); // 5 2 6 7 4 3 1 8
        tDataset &ds = *m->dataset();
        QSignalSpy movida(m, &tModeloGrid::filaActualCambiada);
        // In that order, row 2 is Id 6 (5, 2, 6 …). Moving the model's current row moves the data
        // set's record to Id 6.
        m->fijarFilaActual(2);
        EXPECT_EQ(ds.Campo(QStringLiteral("Id")).comoEntero(), 6);
        ASSERT_TRUE(ds.Localizar_Clave(8));
        // Moving the data set to key 8 moves the model to row 7, the last row in that order.
        EXPECT_EQ(m->filaActual(), 7);
        // Both moves emit the signal, so there are at least two emissions, and the latest one
        // carries row 7.
        ASSERT_GE(movida.count(), 2);
        EXPECT_EQ(movida.last().at(0).toInt(), 7);
        m->fijarFilaActual(99); // out of range: nothing moves
        EXPECT_EQ(ds.Campo(QStringLiteral("Id")).comoEntero(), 8);
    }
}

TEST_P(PruebasModeloGrid, RolesYTextosDeLasCeldas)
{
    auto ds = Consulta();
    auto m = Modelo(*ds);
    // Field lookup ignores case: "SNOMBRE" finds the sNombre column, and RolNombreCampo returns
    // the field's stored spelling.
    const int nombre = m->Columna_De_Campo(QStringLiteral("SNOMBRE"));
    const int importe = m->Columna_De_Campo(QStringLiteral("Importe"));
    const int imagen = m->Columna_De_Campo(QStringLiteral("Imagen"));
    ASSERT_GE(nombre, 0);
    EXPECT_EQ(m->headerData(nombre, Qt::Horizontal, RolNombreCampo).toString(), QStringLiteral("sNombre"));
    // With no sort, rows follow key order, so row 1 is Id 2, Álvaro.
    EXPECT_EQ(m->data(m->index(1, nombre), RolValor).toString(), QStringLiteral("Álvaro"));
    EXPECT_EQ(m->data(m->index(3, importe), RolValor).value<tMoneda>(), *tMoneda::De_Texto(QStringLiteral("12345.6789")));
    // An empty Importe is a null RolValor and an empty display text, never zero.
    EXPECT_TRUE(m->data(m->index(2, importe), RolValor).isNull());
    EXPECT_EQ(m->data(m->index(2, importe)).toString(), QString());
    // RolClave gives the record's key: row 5 is Id 6.
    EXPECT_EQ(m->data(m->index(5, nombre), RolClave).toLongLong(), 6);
    EXPECT_EQ(m->data(m->index(0, importe), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_FALSE(m->flags(m->index(0, nombre)).testFlag(Qt::ItemIsEditable));
    // Picture bytes come through their own role, never as display text.
    const QByteArray bytes("\x89PNG\r\n\x1a\n-bytes", 16);
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET Imagen = ? WHERE Id = 1"), {bytes});
    // The bytes are written through the database, so the model only sees them after Refrescar.
    ds->Refrescar();
    EXPECT_EQ(m->data(m->index(0, imagen), RolImagen).toByteArray(), bytes);
    EXPECT_TRUE(m->data(m->index(0, imagen)).isNull());
    EXPECT_TRUE(m->data(m->index(0, nombre), RolImagen).isNull());
}

TEST_P(PruebasModeloGrid, UnaColumnaDeBusquedaMuestraOrdenaYFiltraPorElTextoDeLaOtraTabla)
{
    auto ds = Consulta();
    auto m = Modelo(*ds);
    Cambiar_Modo_Carga(*m, false);
    tColumnaGrid tipo;
    tipo.nombreCampo = QStringLiteral("sTipo");
    tipo.titulo = QStringLiteral("Kind");
    // The lookup column shows text from BdTipos. Campo_Filtro below confirms the filter is written
    // on Entero, the row's own field.
    tipo.busqueda = {QStringLiteral("Entero"), QStringLiteral("BdTipos"), QStringLiteral("Id"), QStringLiteral("sNombre")};
    QVector<tColumnaGrid> columnas = m->columnas();
    columnas << tipo;
    m->fijarColumnas(columnas);
    const int c = m->Columna_De_Campo(QStringLiteral("sTipo"));
    EXPECT_EQ(m->data(m->index(0, c)).toString(), QStringLiteral("Perro"));
    EXPECT_EQ(m->data(m->index(3, c)).toString(), QStringLiteral("Gato"));
    EXPECT_TRUE(m->data(m->index(4, c), RolValor).isNull()); // no key
    EXPECT_EQ(m->data(m->index(4, c)).toString(), QString());
    EXPECT_EQ(m->Campo_Filtro(c), QStringLiteral("Entero"));
    EXPECT_FALSE(m->sePuedeFiltrar(m->Columna_De_Campo(QStringLiteral("sNoExiste"))));

    // Sorted by the text shown: (none) 5, Ave 6 8, Gato 2 4, Perro 1 3 7.
    m->sort(c, Qt::AscendingOrder);
    EXPECT_EQ(Claves(*m), (QList<qint64>{5, 6, 8, 2, 4, 1, 3, 7}));

    const QVector<tElementoColumna> lista = m->Lista_Valores(c);
    // Three entries: one per distinct text in order, each carrying its key (Ave has key 3). The
    // row with no key is left out.
    ASSERT_EQ(lista.size(), 3);
    EXPECT_EQ(lista[0].descripcion, QStringLiteral("Ave"));
    EXPECT_EQ(lista[0].valor.toLongLong(), 3);
    EXPECT_EQ(lista[2].descripcion, QStringLiteral("Perro"));

    // A condition made from the list is written on the key field.
    m->fijarFiltro(criterio(tNodoFiltro::Condicion(m->Campo_Filtro(c), tOperadorFiltro::Igual, {lista[1].valor}, {lista[1].descripcion})));
    EXPECT_EQ(Claves(*m), (QList<qint64>{2, 4}));
    // Texto takes the caption from the callback and the value from the stored description, so it
    // prints Gato instead of the key.
    EXPECT_EQ(m->filtro().Texto([&](const QString &) { return QStringLiteral("Kind"); }), QStringLiteral("Kind = Gato"));
    // In grid mode a lookup column cannot be sorted (it is not part of the query): it leaves
    // the sort when the view enters grid mode.
    Cambiar_Modo_Carga(*m, true);
    EXPECT_FALSE(m->sePuedeOrdenar(c));
    EXPECT_TRUE(m->orden().isEmpty());
    EXPECT_EQ(Claves(*m), (QList<qint64>{2, 4}));
}

TEST_P(PruebasModeloGrid, ValoresDeFiltroEnMemoriaSinVaciosNiRepetidos)
{
    auto ds = Consulta();
    auto m = Modelo(*ds);
    Cambiar_Modo_Carga(*m, false);
    struct Caso
    {
        const char *campo;
        QStringList textos;
    };
    // The expected lists have no empty entry and one item per distinct value. Case does not split
    // alba from Carmen, and accented first letters come last, as in the sort test.
    const Caso casos[] = {
        {"mNotas", {QStringLiteral("back\\slash"), QStringLiteral("dos\nlíneas"), QStringLiteral("nota\r\nuno"), QStringLiteral("O'Brien")}},
        {"sNombre", {QStringLiteral("alba"), QStringLiteral("bruno"), QStringLiteral("Carmen"), QStringLiteral("zeta"),
                     QStringLiteral("Zoe"), QStringLiteral("Álvaro"), QStringLiteral("ñu")}},
        {"Entero", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        QStringList textos;
        for (const tElementoColumna &e : m->Lista_Valores(m->Columna_De_Campo(QString::fromLatin1(c.campo))))
            textos << e.descripcion;
        EXPECT_EQ(textos, c.textos);
    }
}

TEST_P(PruebasModeloGrid, ResumenesEnMemoriaExactosYSobreLasFilasFiltradas)
{
    auto ds = Consulta();
    auto m = Modelo(*ds);
    Cambiar_Modo_Carga(*m, false);
    struct Item
    {
        const char *campo;
        tTipoResumen tipo;
    };
    // Five columns, two of them on Importe, so each footer is read by its column index 0 to 4.
    const Item items[] = {{"Importe", tTipoResumen::Suma}, {"Fecha", tTipoResumen::Maximo}, {"Importe", tTipoResumen::Minimo},
                          {"Entero", tTipoResumen::Media}, {"Real", tTipoResumen::Cuenta}};
    // One column per item (a second Importe column for the minimum).
    QVector<tColumnaGrid> columnas;
    for (const Item &i : items) {
        tColumnaGrid c;
        c.nombreCampo = QString::fromLatin1(i.campo);
        c.resumen = i.tipo;
        columnas << c;
    }
    m->fijarColumnas(columnas);
    QSignalSpy calculados(m.get(), &tModeloGrid::resumenesCambiados);
    m->Calcular_Resumenes();
    EXPECT_EQ(calculados.count(), 1);
    EXPECT_EQ(m->Valor_Resumen(0).value<tMoneda>(), *tMoneda::De_Texto(QStringLiteral("12453.679")));
    EXPECT_EQ(m->Valor_Resumen(1).toDate(), QDate(2022, 7, 4));
    EXPECT_EQ(m->Valor_Resumen(2).value<tMoneda>(), *tMoneda::De_Texto(QStringLiteral("-5")));
    // The mean of Entero is 13/7: seven non-empty values summing to 13, with the empty one not
    // counted.
    EXPECT_DOUBLE_EQ(m->Valor_Resumen(3).toDouble(), 13.0 / 7.0);
    EXPECT_EQ(m->Valor_Resumen(4).toLongLong(), 8);
    m->fijarResumenesIgnoranVacios(true);
    // Count first counts all 8 rows of Real. Once empty values are ignored, only the 6 non-empty
    // ones count, the same rows the "no vacio" filter keeps. No new Calcular_Resumenes call is
    // needed.
    EXPECT_EQ(m->Valor_Resumen(4).toLongLong(), 6);
    // The footer follows the filter.
    m->fijarFiltro(criterio(cond("Fecha", tOperadorFiltro::Igual, {QDate(2020, 1, 15)})));
    // Fecha = 2020-01-15 keeps rows 2 and 7, whose Importe values sum to 2.5001.
    EXPECT_EQ(m->Valor_Resumen(0).value<tMoneda>(), *tMoneda::De_Texto(QStringLiteral("2.5001")));
    // Nothing to sum gives an empty footer, not zero.
    m->fijarFiltro(criterio(cond("Importe", tOperadorFiltro::EsNulo)));
    EXPECT_TRUE(m->Valor_Resumen(0).isNull());
    EXPECT_EQ(m->Valor_Resumen(4).toLongLong(), 0);
}

TEST_P(PruebasModeloGrid, SigueLosCambiosDelDatasetConElProbadorSinQuejas)
{
    auto ds = Consulta();
    auto m = Modelo(*ds);
    const int nombre = m->Columna_De_Campo(QStringLiteral("sNombre"));
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "todo");
        Cambiar_Modo_Carga(*m, grid);
        // Sorting by name gives the new row a known place, so its row index can be checked after
        // the refresh.
        m->sort(nombre, Qt::AscendingOrder);
        const int antes = m->rowCount();
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("Bea")});
        ds->Refrescar();
        ASSERT_EQ(m->rowCount(), antes + 1);
        EXPECT_EQ(m->data(m->index(2, nombre)).toString(), QStringLiteral("Bea")); // "", alba, Bea, bruno ...
        m_bd->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE sNombre = 'Bea'"));
        ds->Refrescar();
        EXPECT_EQ(m->rowCount(), antes);
        // Closing the data set empties the model and sets the current row to -1. Reopening brings
        // back the same number of rows.
        ds->Cerrar();
        EXPECT_EQ(m->rowCount(), 0);
        EXPECT_EQ(m->filaActual(), -1);
        ds->Abrir();
        EXPECT_EQ(m->rowCount(), antes);
        // Reads every cell after the inserts, deletes and reopen, so a row left over from before
        // the refresh would be hit here.
        for (int f = 0; f < m->rowCount(); ++f)
            for (int c = 0; c < m->columnCount(); ++c)
                (void)m->data(m->index(f, c));
    }
    // A data set that goes away leaves an empty model behind.
    ds.reset();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->dataset(), nullptr);
}

TEST(PruebasCriterioFiltro, TextoDelCriterioComoLoMuestraLaCajaDeFiltro)
{
    using Op = tOperadorFiltro;
    // Only sNombre gets a caption (Name); every other field prints under its own name.
    const auto titulo = [](const QString &campo) { return campo == QLatin1String("sNombre") ? QStringLiteral("Name") : campo; };
    struct Caso
    {
        tNodoFiltro nodo;
        const char *texto;
    };
    // The cases cover doubled apostrophes in quoted text, nested groups in parentheses, money with
    // four decimals, a stored description used in place of the value, and an empty node giving
    // empty text.
    const Caso casos[] = {
        {cond("sNombre", Op::Como, {QStringLiteral("R%")}), "Name like 'R%'"},
        {tNodoFiltro::Grupo(tEnlaceFiltro::O, nodos({cond("sNombre", Op::Igual, {QStringLiteral("O'Brien")}), cond("Fecha", Op::Mayor, {QDate(2021, 1, 2)})})),
         "Name = 'O''Brien' or Fecha > 2021-01-02"},
        {tNodoFiltro::Grupo(tEnlaceFiltro::Y, nodos({cond("Entero", Op::Entre, {1, 5}),
                                                     tNodoFiltro::Grupo(tEnlaceFiltro::O, nodos({cond("fActivo", Op::EsNulo), cond("Real", Op::EnLista, {1.5, 2})}))})),
         "Entero between 1 and 5 and (fActivo is blank or Real in (1.5, 2))"},
        {tNodoFiltro::Grupo(tEnlaceFiltro::Y, nodos({cond("Importe", Op::Distinto, {moneda("3.5")})}), true), "not (Importe <> 3.5000)"},
        {tNodoFiltro::Condicion(QStringLiteral("Entero"), Op::Igual, {2}, {QStringLiteral("Gato")}), "Entero = Gato"},
        {tNodoFiltro(), ""},
    };
    for (const Caso &c : casos) {
        tCriterioFiltro f;
        f.Agregar(c.nodo);
        EXPECT_EQ(f.Texto(titulo).toStdString(), c.texto);
    }
}

TEST(PruebasCriterioFiltro, QuitarUnCampoDejaLosDemasYBorraLosGruposQueQuedanVacios)
{
    using Op = tOperadorFiltro;
    tCriterioFiltro f;
    f.Agregar(cond("sNombre", Op::Igual, {QStringLiteral("a")}));
    f.Agregar(tNodoFiltro::Grupo(tEnlaceFiltro::O, nodos({cond("SNOMBRE", Op::Igual, {QStringLiteral("b")})})));
    f.Agregar(cond("Entero", Op::Mayor, {1}));
    // Quitar_Campo matches the field without regard to case. It removes the top condition and the
    // one inside the O group, and drops that group once it is empty.
    f.Quitar_Campo(QStringLiteral("snombre"));
    EXPECT_EQ(f.Texto(), QStringLiteral("Entero > 1"));
    EXPECT_EQ(f.raiz.hijos.size(), 1u);
    f.Quitar_Campo(QStringLiteral("Entero"));
    EXPECT_TRUE(f.vacio());
    // Once the last condition is gone, the criterion is empty and reports that it is not applied.
    EXPECT_FALSE(f.aplicado());
}

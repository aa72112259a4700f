// Calculated spans between two dates (a pet's age, the time since an entry) sort in grid mode
// through the engine exactly as the loaded rows sort in memory, on both engines.

#include "DatosPruebaGrid.h"

#include "data/ConexionBd.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "grids/ModoGrid.h"

using namespace vandolin;
using namespace pruebas;

namespace {

constexpr int NumFilas = 10000;

// A connection that runs everything on another one and keeps the statements it was given, so
// that a test can look at the queries a data set really runs.
class tConexionQueAnota : public tConexionBd
{
public:
    explicit tConexionQueAnota(tConexionBd &real) : m_real(real) {}
    QStringList sentencias;

    tMotorBd motor() const override { return m_real.motor(); }
    const tDialecto &dialecto() const override { return m_real.dialecto(); }
    bool abierta() const override { return m_real.abierta(); }
    void cerrar() override { m_real.cerrar(); }
    tResultadoBd ejecutar(const QString &sql, const QVariantList &parametros = {}) override
    {
        sentencias << sql;
        return m_real.ejecutar(sql, parametros);
    }
    QStringList tablas() override { return m_real.tablas(); }
    bool existeTabla(const QString &tabla) override { return m_real.existeTabla(tabla); }
    int versionUsuario(const QString &tabla) override { return m_real.versionUsuario(tabla); }
    void fijarVersionUsuario(const QString &tabla, int version) override { m_real.fijarVersionUsuario(tabla, version); }
    void crearTabla(const tDefTabla &definicion) override { m_real.crearTabla(definicion); }
    tDefTabla leerDefinicion(const QString &tabla) override { return m_real.leerDefinicion(tabla); }

private:
    tConexionBd &m_real;
};

// The engine's plan of a statement as one text.
QString Plan(tConexionBd &bd, const QString &sql)
{
    const bool sqlite = bd.motor() == tMotorBd::SqlCipher;
    const tResultadoBd r = bd.ejecutar((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql);
    const int columna = sqlite ? r.Columna(QStringLiteral("detail")) : 0;
    QStringList lineas;
    for (const auto &fila : r.filas)
        lineas << fila.value(columna).toString();
    return lineas.join(QLatin1Char('\n'));
}

} // namespace

class PruebasOrdenLapso : public PruebaGrid
{
protected:
    // Generated rows: Fecha stands for a birth date, Momento for the entry's date and time;
    // either is sometimes empty, and many spans tie.
    void Llenar_Lapsos()
    {
        tTransaccionBd transaccion(*m_bd);
        const QDate nacimiento(2000, 1, 1), entrada(2005, 1, 1);
        for (int i = 1; i <= NumFilas; ++i) {
            const QVariant fecha = i % 13 == 0 ? QVariant() : QVariant(nacimiento.addDays((i * 7919) % 9000));
            const QVariant momento = i % 17 == 0 ? QVariant()
                                                 : QVariant(QDateTime(entrada.addDays((i * 104729) % 7000),
                                                                      QTime(0, 0).addSecs((i * 37) % 86400)));
            m_bd->ejecutar(QStringLiteral("INSERT INTO BdPrueba (sNombre, Fecha, Momento) VALUES (?, ?, ?)"),
                           {QStringLiteral("N%1").arg(i), fecha, momento});
        }
        transaccion.confirmar();
    }

    // A query with the two spans as calculated fields, as the module queries declare them.
    std::unique_ptr<tDataset> Consulta_Lapsos(const QString &sql = QStringLiteral("select * from BdPrueba order by Id"),
                                              tConexionBd *bd = nullptr)
    {
        auto ds = std::make_unique<tDataset>(bd ? bd : m_bd.get(), QStringLiteral("QryPrueba"));
        ds->Agregar_Campo_Calculado(QStringLiteral("sEdad"), tTipoCampo::Texto, 35).fijarLapso(QStringLiteral("Fecha"),
                                                                                               QStringLiteral("Momento"));
        ds->Agregar_Campo_Calculado(QStringLiteral("sTranscurrido"), tTipoCampo::Texto, 35).fijarLapso(QStringLiteral("Momento"));
        ds->fijarSql({sql});
        ds->Abrir();
        return ds;
    }

    // The entry's date-time indexed together with the key, as the Diary's date index is.
    void Indexar_Momento()
    {
        tDefTabla t = Tabla_Prueba();
        t.indices << tDefIndice{QStringLiteral("IndMomento"), {QStringLiteral("Momento"), QStringLiteral("Id")}, false, false};
        ASSERT_EQ(Crear_Indices_Que_Faltan(*m_bd, t), QStringList{QStringLiteral("IndMomento")});
    }
};

INSTANTIATE_TEST_SUITE_P(Motores, PruebasOrdenLapso, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasOrdenLapso, ModoGridOrdenaComoLasFilasCargadas)
{
    Llenar_Lapsos();
    auto dsGrid = Consulta_Lapsos();
    auto dsMemoria = Consulta_Lapsos();
    auto grid = Modelo(*dsGrid);
    auto memoria = Modelo(*dsMemoria);
    Cambiar_Modo_Carga(*grid, true);
    Cambiar_Modo_Carga(*memoria, false);
    ASSERT_EQ(memoria->rowCount(), NumFilas);

    // The engine sorted: the query was rebuilt with the span's days, or, for the time elapsed
    // to today, with the entry's moment the other way round and the key.
    struct Caso { const char *campo; Qt::SortOrder orden; const char *ordenSql; };
    const Caso casos[] = {
        {"sEdad", Qt::AscendingOrder, "ORDER BY ("},
        {"sEdad", Qt::DescendingOrder, "ORDER BY ("},
        {"sTranscurrido", Qt::AscendingOrder, "ORDER BY Momento DESC, Id DESC"},
        {"sTranscurrido", Qt::DescendingOrder, "ORDER BY Momento ASC, Id ASC"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.campo) + (caso.orden == Qt::AscendingOrder ? " ascending" : " descending"));
        const int c = grid->Columna_De_Campo(QString::fromLatin1(caso.campo));
        ASSERT_TRUE(grid->sePuedeOrdenar(c));
        grid->sort(c, caso.orden);
        memoria->sort(c, caso.orden);
        ASSERT_EQ(grid->orden().size(), 1);
        const QString sql = dsGrid->sql().join(QLatin1Char('\n'));
        EXPECT_TRUE(sql.contains(QLatin1String(caso.ordenSql))) << sql.toStdString();
        EXPECT_EQ(Claves(*grid), Claves(*memoria));
    }
}

TEST_P(PruebasOrdenLapso, TranscurridoOrdenaEmpatesYVaciosIgualEnSqlYEnMemoria)
{
    // Entries 1 and 4 share their moment; 2 is later the same day; 3 and 6 have no date; 7 is
    // in the future.  The base query orders by name, so that rows that tie on the moment keep
    // neither key order nor its reverse unless the key breaks the tie.
    struct Fila { const char *nombre; QVariant momento; };
    const QDateTime manana(QDate(2024, 3, 10), QTime(8, 0));
    const Fila filas[] = {
        {"A", manana},
        {"E", QDateTime(QDate(2024, 3, 10), QTime(20, 0, 1))},
        {"C", QVariant()},
        {"B", manana},
        {"F", QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
        {"D", QVariant()},
        {"G", QDateTime(QDate(2030, 6, 1), QTime(12, 0))},
    };
    for (const Fila &f : filas)
        m_bd->ejecutar(QStringLiteral("INSERT INTO BdPrueba (sNombre, Momento) VALUES (?, ?)"),
                       {QString::fromLatin1(f.nombre), f.momento});

    // Less time elapsed first: later moments first, equal moments by key the same way, empty
    // dates (the earliest start) last; descending is the exact reverse.  A second sort column
    // breaks the ties before the key does.
    struct Caso { Qt::SortOrder orden; bool porNombre; QList<qint64> claves; };
    const QList<Caso> casos = {
        {Qt::AscendingOrder, false, {7, 5, 2, 4, 1, 6, 3}},
        {Qt::DescendingOrder, false, {3, 6, 1, 4, 2, 5, 7}},
        {Qt::AscendingOrder, true, {7, 5, 2, 1, 4, 3, 6}},
        {Qt::DescendingOrder, true, {3, 6, 1, 4, 2, 5, 7}},
    };
    const QString base = QStringLiteral("select * from BdPrueba order by sNombre");
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.orden == Qt::AscendingOrder ? "ascending" : "descending")
                     + (caso.porNombre ? " then by name" : ""));
        for (const bool modoGrid : {true, false}) {
            SCOPED_TRACE(modoGrid ? "grid mode" : "in memory");
            auto ds = Consulta_Lapsos(base);
            auto modelo = Modelo(*ds);
            Cambiar_Modo_Carga(*modelo, modoGrid);
            QVector<tOrdenColumna> orden{{modelo->Columna_De_Campo(QStringLiteral("sTranscurrido")), caso.orden}};
            if (caso.porNombre)
                orden << tOrdenColumna{modelo->Columna_De_Campo(QStringLiteral("sNombre")), Qt::AscendingOrder};
            modelo->fijarOrden(orden);
            ASSERT_EQ(modelo->orden().size(), orden.size());
            EXPECT_EQ(Claves(*modelo), caso.claves);
        }
    }
}

TEST_P(PruebasOrdenLapso, ElIndiceDeLaFechaSirveElOrdenPorTranscurrido)
{
    Llenar_Lapsos();
    Indexar_Momento();
    m_bd->ejecutar(GetParam() == Motor::Postgres ? QStringLiteral("ANALYZE BdPrueba") : QStringLiteral("ANALYZE"));
    tConexionQueAnota anotada(*m_bd);
    auto ds = Consulta_Lapsos(QStringLiteral("select * from BdPrueba"), &anotada);
    auto modelo = Modelo(*ds);
    Cambiar_Modo_Carga(*modelo, true);
    for (const Qt::SortOrder orden : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(orden == Qt::AscendingOrder ? "ascending" : "descending");
        anotada.sentencias.clear();
        modelo->sort(modelo->Columna_De_Campo(QStringLiteral("sTranscurrido")), orden);
        ASSERT_EQ(modelo->rowCount(), NumFilas);
        modelo->data(modelo->index(0, 0)); // the first page
        // The page the grid read: the only statement with both an order and a limit.
        QStringList paginas;
        for (const QString &s : std::as_const(anotada.sentencias))
            if (s.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive) && s.contains(QLatin1String("LIMIT"), Qt::CaseInsensitive))
                paginas << s;
        ASSERT_FALSE(paginas.isEmpty()) << anotada.sentencias.join(QLatin1Char('\n')).toStdString();
        const QString plan = Plan(*m_bd, paginas.first());
        SCOPED_TRACE(paginas.first().toStdString() + "\n" + plan.toStdString());
        EXPECT_TRUE(plan.contains(QLatin1String("IndMomento"), Qt::CaseInsensitive));
        // The rows come in index order: nothing sorts them again.
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"), Qt::CaseInsensitive));
        EXPECT_FALSE(plan.contains(QLatin1String("Sort"), Qt::CaseSensitive));
    }
}

TEST_P(PruebasOrdenLapso, ElMotorCuentaLosDiasComoLaMemoria)
{
    // Each span's days as the engine works them out equal Dias_Lapso; an empty date gives null.
    struct Caso { QVariant desde, hasta; };
    const QDate hoy(2026, 12, 13);
    const QList<Caso> casos = {
        {QDate(2020, 2, 28), QDateTime(QDate(2020, 3, 1), QTime(23, 59, 59))},
        {QDate(2021, 5, 10), QDateTime(QDate(2021, 5, 10), QTime(0, 0, 1))},
        {QDate(2022, 1, 2), QDateTime(QDate(2021, 12, 31), QTime(12, 0))}, // negative
        {QVariant(), QDateTime(QDate(2021, 1, 1), QTime(1, 0))},
        {QDate(2019, 7, 1), QVariant()},
    };
    for (const Caso &c : casos) {
        m_bd->ejecutar(QStringLiteral("DELETE FROM BdPrueba"));
        m_bd->ejecutar(QStringLiteral("INSERT INTO BdPrueba (sNombre, Fecha, Momento) VALUES ('x', ?, ?)"), {c.desde, c.hasta});
        const tDialecto &d = m_bd->dialecto();
        const auto diasSql = [&](const QString &hasta) {
            return m_bd->ejecutar(QStringLiteral("SELECT %1 FROM BdPrueba")
                                      .arg(Expresion_Lapso_Sql(d, QStringLiteral("Fecha"), hasta, hoy)))
                .Escalar();
        };
        const auto comparar = [](const QVariant &sql, const QVariant &esperado) {
            EXPECT_EQ(sql.isNull(), esperado.isNull());
            if (!esperado.isNull()) {
                EXPECT_EQ(qRound64(sql.toDouble()), esperado.toLongLong());
            }
        };
        comparar(diasSql(QStringLiteral("Momento")), Dias_Lapso(c.desde, c.hasta));
        comparar(diasSql(QString()), Dias_Lapso(c.desde, hoy));
    }
}

TEST(PruebasLapso, SoloLosLapsosCalculadosSeOrdenanEnModoGrid)
{
    tModeloGrid m;
    tColumnaGrid edad;
    edad.nombreCampo = QStringLiteral("sEdad");
    edad.calculado = true;
    edad.lapsoDesde = QStringLiteral("FechaNacimiento");
    tColumnaGrid otro = edad;
    otro.nombreCampo = QStringLiteral("sEspecie");
    otro.lapsoDesde.clear();
    tColumnaGrid danado = edad;
    danado.lapsoHasta = QStringLiteral("Fecha; drop table x");
    m.fijarColumnas({edad, otro, danado});
    ASSERT_TRUE(m.modoGrid());
    EXPECT_TRUE(m.sePuedeOrdenar(0));
    EXPECT_FALSE(m.sePuedeOrdenar(1));
    EXPECT_FALSE(m.sePuedeOrdenar(2)); // a name that is no field never reaches the SQL
    EXPECT_THROW(Expresion_Lapso_Sql(Dialecto_De(tMotorBd::SqlCipher), QStringLiteral("a b"), QString(), QDate::currentDate()),
                 tErrorBd);
}

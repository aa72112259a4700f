// Calculated spans between two dates (a pet's age, the time since an entry) sort in grid mode
// through the engine exactly as the loaded rows sort in memory, on both engines.

#include "DatosPruebaGrid.h"

#include "data/ConexionBd.h"
#include "data/Dialecto.h"
#include "grids/ModoGrid.h"

using namespace vandolin;
using namespace pruebas;

namespace {

constexpr int NumFilas = 10000;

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
    std::unique_ptr<tDataset> Consulta_Lapsos()
    {
        auto ds = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("QryPrueba"));
        ds->Agregar_Campo_Calculado(QStringLiteral("sEdad"), tTipoCampo::Texto, 35).fijarLapso(QStringLiteral("Fecha"),
                                                                                               QStringLiteral("Momento"));
        ds->Agregar_Campo_Calculado(QStringLiteral("sTranscurrido"), tTipoCampo::Texto, 35).fijarLapso(QStringLiteral("Momento"));
        ds->fijarSql({QStringLiteral("select * from BdPrueba order by Id")});
        ds->Abrir();
        return ds;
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

    for (const char *campo : {"sEdad", "sTranscurrido"}) {
        for (const Qt::SortOrder orden : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE(std::string(campo) + (orden == Qt::AscendingOrder ? " ascending" : " descending"));
            const int c = grid->Columna_De_Campo(QString::fromLatin1(campo));
            ASSERT_TRUE(grid->sePuedeOrdenar(c));
            grid->sort(c, orden);
            memoria->sort(c, orden);
            ASSERT_EQ(grid->orden().size(), 1);
            // The engine sorted: the query was rebuilt with the span's expression.
            const QString sql = dsGrid->sql().join(QLatin1Char('\n'));
            EXPECT_TRUE(sql.contains(QLatin1String("ORDER BY ("))) << sql.toStdString();
            EXPECT_EQ(Claves(*grid), Claves(*memoria));
        }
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

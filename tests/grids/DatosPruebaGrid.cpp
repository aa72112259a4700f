/*
 * Implements the grid fixture. SetUp installs a message handler that collects the model tester's
 * warnings, then creates BdTipos and fills it. TearDown restores the previous handler and fails
 * the test if any warning was collected. The helpers build opened query data sets, models watched
 * by a QAbstractItemModelTester, key lists, and small money and filter values. Llenar_Grid and
 * Consulta use m_bd, so SetUp must have run without skipping.
 */
#include "DatosPruebaGrid.h"

#include "data/ConexionBd.h"

#include <QDateTime>

using namespace vandolin;

namespace pruebas {

namespace {

QtMessageHandler anterior = nullptr;

// Warnings, criticals and fatals are collected only when their category name contains modeltest,
// and a null category never matches. Every message, collected or not, still goes on to the
// previous handler.
void recogerQuejas(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (tipo != QtDebugMsg && tipo != QtInfoMsg && QString::fromUtf8(contexto.category ? contexto.category : "")
                                                       .contains(QLatin1String("modeltest")))
        Quejas_Probador() << texto;
    if (anterior)
        anterior(tipo, contexto, texto);
}

} // namespace

// A function-local static, so the handler and TearDown share one list; SetUp clears it for each
// test.
QStringList &Quejas_Probador()
{
    static QStringList quejas;
    return quejas;
}

void PruebaGrid::SetUp()
{
    PruebaMotores::SetUp();
    // If the engine fixture skipped or failed, there is no usable connection, so the handler is
    // not installed and no table is made.
    if (IsSkipped() || HasFailure())
        return;
    Quejas_Probador().clear();
    anterior = qInstallMessageHandler(recogerQuejas);
    tDefTabla tipos;
    tipos.nombre = QStringLiteral("BdTipos");
    tipos.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0}, {QStringLiteral("sNombre"), tTipoCampo::Texto, 20}};
    // The table is registered and created empty, then filled in the order Perro, Gato, Ave. That
    // order is what gives the keys 1, 2 and 3 that the Entero values of the fixture rows point at.
    Registrar_Tabla(tipos);
    m_bd->crearTabla(tipos);
    for (const char *n : {"Perro", "Gato", "Ave"})
        m_bd->insertar(QStringLiteral("BdTipos"), {QStringLiteral("sNombre")}, {QString::fromUtf8(n)});
}

void PruebaGrid::TearDown()
{
    if (anterior) {
        qInstallMessageHandler(anterior);
        anterior = nullptr;
    }
    EXPECT_TRUE(Quejas_Probador().isEmpty()) << Quejas_Probador().join(QLatin1Char('\n')).toStdString();
    PruebaMotores::TearDown();
}

void PruebaGrid::Llenar_Grid()
{
    struct Fila
    {
        const char *nombre;
        QVariant fecha, importe, real, entero, activo, notas;
    };
    const auto m = [](const char *t) { return QVariant::fromValue(*tMoneda::De_Texto(QString::fromLatin1(t))); };
    const QVariant nulo;
    const Fila filas[] = {
        {"alba", QDate(2021, 3, 1), m("10.5"), 1.5, 1, true, QStringLiteral("nota\r\nuno")},
        {"Álvaro", QDate(2020, 1, 15), m("0.0001"), -2.25, 2, false, QString()},
        {"bruno", QDate(2021, 3, 1), nulo, nulo, 1, nulo, nulo},
        {"Carmen", QDate(2019, 12, 31), m("12345.6789"), 0.0, 2, true, QStringLiteral("nota\r\nuno")},
        {"ñu", nulo, m("-5"), 3.75, nulo, false, QStringLiteral("O'Brien")},
        {"Zoe", QDate(2022, 7, 4), m("100"), 10.0, 3, true, QStringLiteral("back\\slash")},
        {"zeta", QDate(2020, 1, 15), m("2.5"), nulo, 1, true, QStringLiteral("dos\nlíneas")},
        {"", QDate(2018, 5, 5), m("0"), 1.0, 3, false, QStringLiteral("")},
    };
    tTransaccionBd t(*m_bd);
    // The hour starts at 8 and rises by one per row. Momento is computed with the hour before Hora
    // increments it. So the third row, bruno, gets Hora 10:00 and Momento 2021-03-01 10:30, while
    // ñu, which has no date, gets a null Momento but still Hora 12:00.
    int hora = 8;
    for (const Fila &f : filas) {
        const QVariant momento = f.fecha.isNull() ? QVariant() : QVariant(QDateTime(f.fecha.toDate(), QTime(hora, 30)));
        m_bd->insertar(QStringLiteral("BdPrueba"),
                       {QStringLiteral("sNombre"), QStringLiteral("Fecha"), QStringLiteral("Momento"), QStringLiteral("Hora"),
                        QStringLiteral("Importe"), QStringLiteral("Real"), QStringLiteral("Entero"), QStringLiteral("fActivo"),
                        QStringLiteral("mNotas")},
                       {QString::fromUtf8(f.nombre), f.fecha, momento, QVariant(QTime(hora++, 0)), f.importe, f.real,
                        f.entero, f.activo, f.notas});
    }
    t.confirmar();
}

std::unique_ptr<tDataset> PruebaGrid::Consulta(const QString &sql)
{
    auto d = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("QryPrueba"));
    d->fijarSql({sql});
    d->Abrir();
    return d;
}

std::unique_ptr<tModeloGrid> PruebaGrid::Modelo(tDataset &ds)
{
    auto modelo = std::make_unique<tModeloGrid>();
    // The tester is a child of the model, so it is deleted with it. In Warning mode it reports
    // through qWarning in the modeltest category, which recogerQuejas collects. It is attached
    // before fijarDataset, so the loading of the data set is checked too.
    new QAbstractItemModelTester(modelo.get(), QAbstractItemModelTester::FailureReportingMode::Warning, modelo.get());
    modelo->fijarDataset(&ds);
    return modelo;
}

QList<qint64> PruebaGrid::Claves(const tModeloGrid &modelo)
{
    QList<qint64> claves;
    for (int f = 0; f < modelo.rowCount(); ++f)
        claves << modelo.Clave(f).toLongLong();
    return claves;
}

QList<qint64> PruebaGrid::Claves_Sql(const QString &sql)
{
    QList<qint64> claves;
    for (const auto &f : m_bd->ejecutar(sql).filas)
        claves << f.value(0).toLongLong();
    return claves;
}

QVariant moneda(const char *texto)
{
    return QVariant::fromValue(*vandolin::tMoneda::De_Texto(QString::fromLatin1(texto)));
}

vandolin::tCriterioFiltro criterio(const vandolin::tNodoFiltro &nodo)
{
    vandolin::tCriterioFiltro c;
    c.Agregar(nodo);
    return c;
}

vandolin::tNodoFiltro cond(const char *campo, vandolin::tOperadorFiltro op, const QVariantList &valores)
{
    return vandolin::tNodoFiltro::Condicion(QString::fromLatin1(campo), op, valores);
}

} // namespace pruebas

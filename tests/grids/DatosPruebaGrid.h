#pragma once
// Shared fixture of the grid suites: BdPrueba filled with a few rows chosen to trip the grids
// (empty values, accented and differently cased names, equal dates, exact money, line breaks
// and quotes in memo texts) and a small lookup table of kinds, on both engines.

#include "../data/MotoresPrueba.h"

#include "data/Dataset.h"
#include "grids/ModeloGrid.h"

#include <QAbstractItemModelTester>

#include <memory>

namespace pruebas {

class PruebaGrid : public PruebaMotores
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The fixture rows; Entero points into BdTipos (Id 1 "Perro", 2 "Gato", 3 "Ave").
    void Llenar_Grid();
    // A query data set over BdPrueba (open), ordered by key.
    std::unique_ptr<vandolin::tDataset> Consulta(const QString &sql = QStringLiteral("select * from BdPrueba"));
    // A model over a data set with a model tester watching it (for the model's whole life);
    // any complaint of the tester fails the test when it ends.
    static std::unique_ptr<vandolin::tModeloGrid> Modelo(vandolin::tDataset &ds);

    // Keys of the model's rows in order.
    static QList<qint64> Claves(const vandolin::tModeloGrid &modelo);
    // Keys that a statement gives (its first column).
    QList<qint64> Claves_Sql(const QString &sql);
};

// Collects the warnings of model testers while a test runs.
QStringList &Quejas_Probador();

// Small builders of values and filter criteria the grid suites share.
QVariant moneda(const char *texto);
vandolin::tCriterioFiltro criterio(const vandolin::tNodoFiltro &nodo);
vandolin::tNodoFiltro cond(const char *campo, vandolin::tOperadorFiltro op, const QVariantList &valores = {});

} // namespace pruebas

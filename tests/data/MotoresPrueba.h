#pragma once
// The two engines under test.  Each test gets fresh, empty data: a temporary folder for
// SQLCipher, a schema of its own in a test database for PostgreSQL.  The PostgreSQL server is
// the one that scripts/pg-test-server.sh starts (VANDOLIN_PG_HOST/PORT/USER/PASSWORD); without
// those variables the PostgreSQL cases are skipped, except under CI, where that is a failure.

#include "data/ConexionBd.h"
#include "data/ServidorPostgresPrueba.h"
#include "data/TiposBd.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace pruebas {

enum class Motor { SqlCipher, Postgres };

std::string Nombre_Motor(const ::testing::TestParamInfo<Motor> &info);

// The table most cases use: one field of every type, a case-insensitive unique name.
vandolin::tDefTabla Tabla_Prueba(const QString &nombre = QStringLiteral("BdPrueba"));

class PruebaMotores : public ::testing::TestWithParam<Motor>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A further connection to the same data (another user of the same files or server).
    std::unique_ptr<vandolin::tConexionBd> Conectar();
    // Fills BdPrueba with `filas` rows named "Nombre00001"... in one transaction.
    void Llenar(int filas);

    static inline const QString Clave = QStringLiteral("clave de prueba");
    std::unique_ptr<CarpetaTemporal> m_carpeta;
    QString m_esquema;
    std::unique_ptr<vandolin::tConexionBd> m_bd;
};

} // namespace pruebas

#pragma once
// The PostgreSQL server of scripts/pg-test-server.sh as the tests reach it
// (VANDOLIN_PG_HOST/PORT/USER/PASSWORD), and the engine code of a database error.

#include "data/ConexionBd.h"
#include "data/ConexionPostgres.h"

#include <gtest/gtest.h>

#include <functional>

namespace pruebas {

// The test server's login for database `base`.
inline vandolin::tParametrosPostgres Parametros_Servidor(const QString &base)
{
    vandolin::tParametrosPostgres p;
    p.servidor = qEnvironmentVariable("VANDOLIN_PG_HOST", QStringLiteral("127.0.0.1"));
    p.puerto = qEnvironmentVariableIntValue("VANDOLIN_PG_PORT");
    p.usuario = qEnvironmentVariable("VANDOLIN_PG_USER");
    p.clave = qEnvironmentVariable("VANDOLIN_PG_PASSWORD");
    p.baseDatos = base;
    p.modoSsl = QStringLiteral("disable");
    return p;
}

// Skips the running test when there is no test server, or fails it under CI; the caller returns
// when the test IsSkipped() or HasFatalFailure().
inline void Exigir_Servidor()
{
    if (qEnvironmentVariableIsSet("VANDOLIN_PG_PORT"))
        return;
    const char *motivo = "no PostgreSQL test server (run scripts/pg-test-server.sh, or scripts/test.sh)";
    if (qEnvironmentVariable("CI") == QLatin1String("true"))
        FAIL() << motivo;
    GTEST_SKIP() << motivo;
}

// The engine code of the database error the action raises, or -1 when it raises none.
inline int codigoDe(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const vandolin::tErrorBd &e) {
        return e.Codigo();
    }
    return -1;
}

} // namespace pruebas

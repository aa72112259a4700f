#pragma once
// A fresh server database for each test, set up as the administration tool sets it up, on the
// PostgreSQL server of scripts/pg-test-server.sh (VANDOLIN_PG_HOST/PORT/USER/PASSWORD).  Without
// that server the cases are skipped, except under CI, where that is a failure.  Roles are
// shared by the whole server: every role a test makes carries the process number and is
// removed at the end of the test.

#include "data/ConexionPostgres.h"
#include "data/ServidorPostgresPrueba.h"
#include "network/AdminServidor.h"
#include "network/ConexionServidorCore.h"

#include <gtest/gtest.h>

#include <memory>

namespace pruebas {

// A user who may create records and nothing else.
inline const vandolin::tFlagsUsuarioRed SoloCrear{false, false, true, false, false, false};

class PruebaServidor : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A role name of this process for a tag ("crear" -> "v1234_crear").
    QString Rol(const QString &etiqueta) const;
    // Adds a program user (its role is removed at the end of the test).
    void Crear_Usuario(const QString &usuario, const vandolin::tFlagsUsuarioRed &flags,
                       const QString &clave = QStringLiteral("clave1"), const QString &direccion = QString());
    // A session on the test database as a user.
    std::unique_ptr<vandolin::tConexionPostgres> Como(const QString &usuario,
                                                      const QString &clave = QStringLiteral("clave1"));
    // What the connection dialog does when `usuario` logs in with "clave1" on the test server:
    // fills the connection block and opens the session on the test database.
    std::unique_ptr<vandolin::tConexionPostgres> Entrar_Desde_Dialogo(vandolin::tBloqueConexion &bloque,
                                                                      const QString &usuario);

    QString m_base;
    std::unique_ptr<vandolin::tConexionPostgres> m_admin; // on the test database
    QStringList m_roles;
};

} // namespace pruebas

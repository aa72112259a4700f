#pragma once
// The database server of a multi-user install: PostgreSQL through libpq.  The server checks
// the login (a PostgreSQL role); values travel as bound parameters, never inside SQL text.
// Unquoted names are folded to lower case by the server: result columns come back under the
// spelling the program registered (or wrote in the statement), and every lookup by name
// ignores case.  A table's user version lives in a small table of our own.  A row that
// another user holds locked is waited for 1.5 seconds (15 tries of 100 ms), then refused.

#include "data/ConexionBd.h"

#include <QString>

struct pg_conn;

namespace vandolin {

struct tParametrosPostgres
{
    QString servidor = QStringLiteral("127.0.0.1");
    int puerto = 5432;
    QString baseDatos;
    QString usuario;
    QString clave;
    // libpq's sslmode: "prefer" uses TLS whenever the server offers it; "require" or
    // "verify-full" insist on it.
    QString modoSsl = QStringLiteral("prefer");
    int segundosConexion = 10;
};

class tConexionPostgres : public tConexionBd
{
public:
    // Connects; a failure raises 11287 (user or password refused), 11281/11282 (the server
    // takes no new logins) or 11280 (server not reachable).
    explicit tConexionPostgres(const tParametrosPostgres &parametros);
    ~tConexionPostgres() override;

    // The table that keeps the user version of each table.
    static QString Tabla_Versiones() { return QStringLiteral("vandolin_versiones"); }
    // "?" marks of a statement turned into "$1", "$2" ... (quoted texts, quoted names and
    // comments left alone); `cuenta` receives the number of marks.
    static QString Marcas_Numeradas(const QString &sql, int &cuenta);
    // The server's stored form of a role's password (its SCRAM verifier, made here by libpq),
    // so that the password itself never travels in a statement nor reaches the server's logs.
    QString Verificador_Clave(const QString &rol, const QString &clave);

    // tConexionBd
    tMotorBd motor() const override;
    const tDialecto &dialecto() const override;
    bool abierta() const override { return m_conexion != nullptr; }
    void cerrar() override;
    tResultadoBd ejecutar(const QString &sql, const QVariantList &parametros = {}) override;
    QStringList tablas() override;
    bool existeTabla(const QString &tabla) override;
    int versionUsuario(const QString &tabla) override;
    void fijarVersionUsuario(const QString &tabla, int version) override;
    void crearTabla(const tDefTabla &definicion) override;
    tDefTabla leerDefinicion(const QString &tabla) override;

private:
    void crearTablaVersiones();
    void comprobarAbierta() const;

    pg_conn *m_conexion = nullptr;
};

} // namespace vandolin

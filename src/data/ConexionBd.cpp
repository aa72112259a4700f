/*
 * Implements the engine-independent parts of a connection: lookups in a materialised result,
 * transaction nesting kept in a level counter, and a row insert built from checked names with
 * bound values. Each engine supplies ejecutar, sqlEmpezar and prepararTransaccion. The level
 * counter decides whether a call sends BEGIN, COMMIT or ROLLBACK or works on a savepoint, and
 * tTransaccionBd ties one level to an object's lifetime.
 */
#include "data/ConexionBd.h"

#include "data/Dialecto.h"

namespace vandolin {

tErrorBd::tErrorBd(const QString &mensaje, int codigo, int codigoNativo, const QString &estadoSql)
    : ErrorMotorBd(mensaje, codigo), m_nativo(codigoNativo), m_estadoSql(estadoSql)
{
}

int tResultadoBd::Columna(const QString &nombre) const
{
    // Returns the first match, so with duplicate names the earliest column wins.
    for (int i = 0; i < columnas.size(); ++i)
        if (columnas[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant tResultadoBd::Valor(int fila, const QString &columna) const
{
    const int c = Columna(columna);
    // A missing column, or a row outside 0..filas.size()-1, gives a null QVariant instead of
    // failing.
    if (c < 0 || fila < 0 || fila >= filas.size())
        return QVariant();
    return filas[fila][c];
}

QVariant tResultadoBd::Escalar() const
{
    if (filas.isEmpty() || filas.first().isEmpty())
        return QVariant();
    return filas.first().first();
}

tConexionBd::~tConexionBd() = default;

void tConexionBd::empezarTransaccion()
{
    // Only the outermost level runs the engine hook and BEGIN. Deeper calls make a savepoint named
    // by the level before the increment: at level 1 the savepoint is nivel1 and the level becomes
    // 2.
    if (m_nivel == 0)
        prepararTransaccion();
    ejecutar(m_nivel == 0 ? sqlEmpezar() : QStringLiteral("SAVEPOINT nivel%1").arg(m_nivel));
    ++m_nivel;
}

void tConexionBd::confirmarTransaccion()
{
    if (m_nivel == 0)
        throw tErrorBd(QStringLiteral("There is no transaction to commit"), CodigoPropioBd::OperacionNoValida);
    // Level 2 releases nivel1, the savepoint its begin made; level 1 commits the whole
    // transaction.
    if (m_nivel == 1)
        ejecutar(QStringLiteral("COMMIT"));
    else
        ejecutar(QStringLiteral("RELEASE SAVEPOINT nivel%1").arg(m_nivel - 1));
    --m_nivel;
}

void tConexionBd::deshacerTransaccion()
{
    if (m_nivel == 0)
        return;
    const int nivel = m_nivel;
    // The level drops before the statement runs, so a failing ROLLBACK still leaves the counter
    // one level lower.
    m_nivel = nivel - 1;
    if (nivel == 1) {
        ejecutar(QStringLiteral("ROLLBACK"));
    } else {
        // Rolling back to a savepoint keeps it alive, so it is released as well, which leaves the
        // same state as confirmarTransaccion.
        ejecutar(QStringLiteral("ROLLBACK TO SAVEPOINT nivel%1").arg(nivel - 1));
        ejecutar(QStringLiteral("RELEASE SAVEPOINT nivel%1").arg(nivel - 1));
    }
}

qint64 tConexionBd::insertar(const QString &tabla, const QStringList &campos,
                             const QVariantList &valores, const QString &campoClave)
{
    // Names are spliced into the SQL text rather than bound, so each must pass Es_Identificador.
    if (!Es_Identificador(tabla) || !Es_Identificador(campoClave))
        throw tErrorBd(QStringLiteral("\"%1\" is not a valid table name").arg(tabla), 0);
    QStringList marcas;
    for (const QString &c : campos) {
        if (!Es_Identificador(c))
            throw tErrorBd(QStringLiteral("\"%1\" is not a valid field name").arg(c), 0);
        marcas << QStringLiteral("?");
    }
    const QString sql = campos.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tabla)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(tabla, campos.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    int clave = -1;
    for (int i = 0; i < campos.size() && clave < 0; ++i)
        if (campos[i].compare(campoClave, Qt::CaseInsensitive) == 0)
            clave = i;
    const tResultadoBd r = ejecutar(sql + dialecto().Retorno_Clave(campoClave), valores);
    // A non-null key value given by the caller is returned as is; otherwise the engine's ultimoId
    // is returned, filled through the dialect's returning clause.
    if (clave >= 0 && clave < valores.size() && !valores[clave].isNull())
        return valores[clave].toLongLong();
    return r.ultimoId;
}

tTransaccionBd::tTransaccionBd(tConexionBd &conexion) : m_conexion(conexion)
{
    m_conexion.empezarTransaccion();
}

tTransaccionBd::~tTransaccionBd()
{
    if (m_terminada)
        return;
    try {
        m_conexion.deshacerTransaccion();
    } catch (...) {
        // Undoing runs while another failure unwinds; that failure is the one to report.
    }
}

void tTransaccionBd::confirmar()
{
    m_conexion.confirmarTransaccion();
    m_terminada = true;
}

} // namespace vandolin

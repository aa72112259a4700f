#pragma once
// One connection to the program's databases, whatever the engine: the embedded SQLCipher
// files of a single-user install or the PostgreSQL server of a multi-user one.  Statements
// take their values as bound parameters (written "?" in the SQL text on both engines) and give
// back a materialised result whose values already carry the program's types (QString, qint64,
// bool, double, tMoneda, QDate, QTime, QDateTime, QByteArray).  Every failure is a tErrorBd
// with the engine code that the program's messages know.

#include "data/TiposBd.h"
#include "shell/Excepcion.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace vandolin {

class tDialecto;

enum class tMotorBd { SqlCipher, Postgres };

// A database failure: the engine code of the program's error table (CodigoErrorBd, 0 when no
// code of the table fits), the native code of the engine (SQLite result code, or the
// PostgreSQL SQLSTATE in `estadoSql`) and the message.
class tErrorBd : public ErrorMotorBd
{
public:
    tErrorBd(const QString &mensaje, int codigo, int codigoNativo = 0,
             const QString &estadoSql = QString());
    int Codigo_Nativo() const { return m_nativo; }
    QString Estado_Sql() const { return m_estadoSql; }

private:
    int m_nativo;
    QString m_estadoSql;
};

// Codes of our own for failures that the program's error table does not name.
namespace CodigoPropioBd {
constexpr int ClaveIncorrecta = 10497;   // no known password opens a table file
constexpr int TextoDemasiadoLargo = 9986; // a text longer than its field's size
constexpr int OperacionNoValida = 9985;   // a call that the data set's state does not allow
} // namespace CodigoPropioBd

struct tColumnaBd
{
    QString nombre;
    tTipoCampo tipo = tTipoCampo::Memo;
    int tamano = 0;
    bool tipoConocido = false; // false for expressions whose type the engine does not tell
    bool deTabla = false;      // a stored column of a table (not an expression)
};

struct tResultadoBd
{
    QVector<tColumnaBd> columnas;
    QVector<QVector<QVariant>> filas;
    qint64 filasAfectadas = 0;
    // SQLite: the rowid of the last insert.  PostgreSQL: the single value returned by an
    // "INSERT ... RETURNING" statement.  0 when none.
    qint64 ultimoId = 0;

    // Column by name without regard to case; -1 when missing.
    int Columna(const QString &nombre) const;
    QVariant Valor(int fila, const QString &columna) const;
    // The first column of the first row (null when there is none).
    QVariant Escalar() const;
};

class tConexionBd
{
public:
    virtual ~tConexionBd();
    tConexionBd(const tConexionBd &) = delete;
    tConexionBd &operator=(const tConexionBd &) = delete;

    virtual tMotorBd motor() const = 0;
    virtual const tDialecto &dialecto() const = 0;
    virtual bool abierta() const = 0;
    virtual void cerrar() = 0;

    // Runs one statement.  Parameters are written "?" in the text, in order.
    virtual tResultadoBd ejecutar(const QString &sql, const QVariantList &parametros = {}) = 0;

    // Transactions nest: the outermost begins and commits; inner levels are savepoints.
    void empezarTransaccion();
    void confirmarTransaccion();
    void deshacerTransaccion();
    int nivelTransaccion() const { return m_nivel; }

    virtual QStringList tablas() = 0;
    virtual bool existeTabla(const QString &tabla) = 0;
    virtual int versionUsuario(const QString &tabla) = 0;
    virtual void fijarVersionUsuario(const QString &tabla, int version) = 0;
    // Creates a table with its indexes (the SQLCipher backend creates its file).
    virtual void crearTabla(const tDefTabla &definicion) = 0;
    // The fields and indexes of an existing table as the engine keeps them.
    virtual tDefTabla leerDefinicion(const QString &tabla) = 0;

    // Inserts one row and returns the key the engine gave it (the value given, for a key
    // that is not auto-increment).
    qint64 insertar(const QString &tabla, const QStringList &campos, const QVariantList &valores,
                    const QString &campoClave = QStringLiteral("Id"));

protected:
    tConexionBd() = default;
    // The engine's texts for the transaction levels.
    virtual QString sqlEmpezar() const { return QStringLiteral("BEGIN"); }
    // Runs before the outermost level begins.
    virtual void prepararTransaccion() {}
    // A transaction that failed on the engine side is gone: forget its levels.
    void olvidarTransaccion() { m_nivel = 0; }

private:
    int m_nivel = 0;
};

// Begins a transaction for the life of the object; without confirmar() it is undone.
class tTransaccionBd
{
public:
    explicit tTransaccionBd(tConexionBd &conexion);
    ~tTransaccionBd();
    void confirmar();
    tTransaccionBd(const tTransaccionBd &) = delete;
    tTransaccionBd &operator=(const tTransaccionBd &) = delete;

private:
    tConexionBd &m_conexion;
    bool m_terminada = false;
};

} // namespace vandolin

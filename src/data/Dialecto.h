#pragma once
// What differs between the two engines' SQL: year extraction, boolean literals, case-insensitive
// ordering, column types, auto-increment, temporary tables, paging, the null order and the
// CREATE TABLE / CREATE INDEX texts of a table definition.  Everything else the program writes
// in the SQL both engines share.

#include "data/TiposBd.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vandolin {

enum class tMotorBd;

class tDialecto
{
public:
    virtual ~tDialecto() = default;
    virtual tMotorBd motor() const = 0;

    // The year of a date or date-time expression as an integer.
    virtual QString Extraer_Anio(const QString &expresion) const = 0;
    virtual QString Literal_Booleano(bool valor) const = 0;
    // An ORDER BY item that orders an expression without regard to case (á é í ó ú ñ included).
    virtual QString Orden_Sin_Mayusculas(const QString &expresion) const = 0;
    // Said after " ASC"/" DESC" so that empty values come first in ascending order on both
    // engines (as SQLite does); empty for SQLite.
    virtual QString Orden_Nulos(bool descendente) const = 0;
    // The column type text of a field (size included; the key type for auto-increment).
    virtual QString Tipo_Columna(const tDefCampo &campo) const = 0;
    // After an INSERT: the clause that gives back the new key (empty when the engine tells it
    // otherwise).
    virtual QString Retorno_Clave(const QString &campoClave) const = 0;
    // A money value as the engine stores it (SQLite: ten-thousandths; PostgreSQL: a decimal).
    virtual QString Literal_Moneda(const tMoneda &valor) const = 0;
    // The character of a code as an SQL expression: char(13) / chr(13).
    virtual QString Caracter(int codigo) const = 0;
    // The key as the last ORDER BY item, after others, in a statement that joins tables.
    // SQLite's planner would otherwise walk an unrelated index in key order and read the table
    // row by row (many times slower than a scan); the key then only breaks ties.
    virtual QString Clave_Desempate(const QString &campoClave) const = 0;

    QString Literal_Fecha(const QDate &fecha) const;
    QString Literal_Fecha_Hora(const QDateTime &momento) const;
    // A text literal with its single quotes doubled.
    static QString Literal_Texto(const QString &texto);
    QString Limite(qint64 filas, qint64 desplazamiento = 0) const;
    QString Crear_Tabla_Temporal(const QString &nombre, const QString &select) const;

    // CREATE TABLE and CREATE INDEX statements of a definition.  `esquema`, when given, is the
    // SQLite schema of the table's own file.
    QStringList Sentencias_Crear_Tabla(const tDefTabla &definicion,
                                       const QString &esquema = QString()) const;
    QString Sentencia_Crear_Indice(const QString &tabla, const tDefIndice &indice,
                                   const QString &esquema = QString()) const;

    // The field type of a declared column type (SQLite) as this layer writes them; nothing
    // for a type it does not know.
    static bool Tipo_De_Declaracion(const QString &declaracion, tTipoCampo &tipo, int &tamano);

protected:
    virtual QString nombreIndice(const QString &tabla, const QString &indice,
                                 const QString &esquema) const = 0;
    virtual QString campoIndice(const QString &campo, bool sinMayusculas) const = 0;
};

// The dialect of an engine (one shared instance each).
const tDialecto &Dialecto_De(tMotorBd motor);

} // namespace vandolin

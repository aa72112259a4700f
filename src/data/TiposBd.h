#pragma once
// Field types of the program's tables, the exact money type and the table, field and index
// definitions.  The definitions of the program's tables are registered once at start; the
// data layer looks a field up by table and name to learn its type and size (text sizes are
// enforced by the layer, never by truncation).

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace vandolin {

enum class tTipoCampo {
    Texto,          // text of at most `tamano` characters
    Memo,           // unbounded text
    Entero,         // 64-bit integer
    AutoIncremento, // integer key given by the engine
    Booleano,
    Real,           // floating point
    Moneda,         // exact money amount (tMoneda)
    Fecha,
    Hora,
    FechaHora,
    Blob            // unbounded bytes
};

// Exact money amount in ten-thousandths (four decimals), never a binary float.
class tMoneda
{
public:
    static constexpr qint64 Escala = 10000;

    constexpr tMoneda() = default;
    static constexpr tMoneda De_Diezmilesimas(qint64 v) { return tMoneda(v); }
    // Rounds to the nearest ten-thousandth (halves away from zero).
    static tMoneda De_Real(double valor);
    // "12", "-0.1", "1234.5678", "+3,25" (comma or point as decimal mark); at most four
    // decimals; nothing for anything else.
    static std::optional<tMoneda> De_Texto(const QString &texto);

    constexpr qint64 Diezmilesimas() const { return m_valor; }
    double Real() const { return double(m_valor) / Escala; }
    // Canonical text: "-12.3400" (always four decimals, point as decimal mark).
    QString Texto() const;

    friend constexpr tMoneda operator+(tMoneda a, tMoneda b) { return tMoneda(a.m_valor + b.m_valor); }
    friend constexpr tMoneda operator-(tMoneda a, tMoneda b) { return tMoneda(a.m_valor - b.m_valor); }
    friend constexpr bool operator==(tMoneda a, tMoneda b) { return a.m_valor == b.m_valor; }
    friend constexpr bool operator!=(tMoneda a, tMoneda b) { return a.m_valor != b.m_valor; }
    friend constexpr bool operator<(tMoneda a, tMoneda b) { return a.m_valor < b.m_valor; }

private:
    constexpr explicit tMoneda(qint64 v) : m_valor(v) {}
    qint64 m_valor = 0;
};

struct tDefCampo
{
    QString nombre;
    tTipoCampo tipo = tTipoCampo::Texto;
    int tamano = 0; // characters, for Texto only
};

struct tDefIndice
{
    QString nombre;
    QStringList campos;
    bool unico = false;
    bool sinMayusculas = false; // case-insensitive
};

struct tDefTabla
{
    QString nombre;
    QString campoClave = QStringLiteral("Id");
    QList<tDefCampo> campos;
    QList<tDefIndice> indices;
    int versionUsuario = 1; // expected user version

    // Field by name without regard to case; null when missing.
    const tDefCampo *Campo(const QString &nombre) const;
};

// Registry of the program's table definitions (names compared without regard to case).
void Registrar_Tabla(const tDefTabla &definicion);
std::optional<tDefTabla> Definicion_Tabla(const QString &tabla);
std::optional<tDefCampo> Definicion_Campo(const QString &tabla, const QString &campo);
// The registered spelling of a table or field name ("bdmascotas" -> "BdMascotas"); the name
// itself when nothing registered matches.
QString Nombre_Registrado(const QString &nombre);

// True for a plain SQL identifier (letter or underscore, then letters, digits, underscores).
// Names that go into SQL text unquoted are checked with it.
bool Es_Identificador(const QString &nombre);

// Converts a value to the Qt type that represents a field type (QString, qint64, bool, double,
// tMoneda, QDate, QTime, QDateTime, QByteArray); a null value stays null.  False when the value
// cannot be read as that type.
bool Convertir_Valor(const QVariant &valor, tTipoCampo tipo, QVariant &resultado);

} // namespace vandolin

Q_DECLARE_METATYPE(vandolin::tMoneda)

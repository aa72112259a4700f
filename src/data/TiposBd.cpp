/*
 * Implements the exact money type, a locked, process-wide registry of table definitions, and the
 * conversion of loosely typed values into the Qt type that each field type stores. Convertir_Valor
 * dispatches on the field type to readers in the anonymous namespace. The integer, boolean and
 * money readers fall back on the real-number reader, and the date readers share one text parser.
 * One mutex guards the registry across threads, and lookups return copies, so no caller holds a
 * reference into it.
 */
#include "data/TiposBd.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace vandolin {

namespace {

// Registering at static initialization lets QVariant carry tMoneda, and lets the type be named by
// string, before any conversion runs.
const int registroMetatipo = qRegisterMetaType<tMoneda>("vandolin::tMoneda");

struct Registro
{
    QMutex cerrojo;
    // Both maps are keyed by the lower-case name so that lookups ignore case. nombres holds the
    // table and field names of every table in one map, so the last registered spelling of a shared
    // field name wins.
    QHash<QString, tDefTabla> tablas;  // by lower-case name
    QHash<QString, QString> nombres;   // lower-case -> registered spelling
};

Registro &registro()
{
    static Registro r;
    return r;
}

bool enteroDeTexto(const QString &texto, qint64 &valor)
{
    bool ok = false;
    valor = texto.trimmed().toLongLong(&ok);
    return ok;
}

bool realDeVariante(const QVariant &v, double &valor)
{
    bool ok = false;
    if (v.userType() == qMetaTypeId<tMoneda>()) {
        valor = v.value<tMoneda>().Real();
        return true;
    }
    // Text accepts a comma as the decimal mark, so "3,5" becomes 3.5. NaN and infinities are
    // rejected below.
    if (v.typeId() == QMetaType::QString)
        valor = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    else
        valor = v.toDouble(&ok);
    return ok && std::isfinite(valor);
}

bool enteroDeVariante(const QVariant &v, qint64 &valor)
{
    switch (v.typeId()) {
    case QMetaType::Bool: valor = v.toBool() ? 1 : 0; return true;
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
        valor = v.toLongLong(); return true;
    // Text must be a plain integer here: "12.0" fails instead of going through the real reader.
    case QMetaType::QString: return enteroDeTexto(v.toString(), valor);
    default: break;
    }
    double d = 0;
    // Other types go through double and must be whole. The 9.0e18 bound keeps the cast within
    // qint64, whose maximum is about 9.22e18.
    if (!realDeVariante(v, d) || d != std::floor(d) || std::fabs(d) > 9.0e18)
        return false;
    valor = qint64(d);
    return true;
}

bool booleanoDeVariante(const QVariant &v, bool &valor)
{
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1")) { valor = true; return true; }
        if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0")) { valor = false; return true; }
        return false;
    }
    qint64 n = 0;
    // Non-text values are true when their integer is non-zero: 2 gives true, while 0.5 is not
    // whole and fails.
    if (!enteroDeVariante(v, n))
        return false;
    valor = n != 0;
    return true;
}

QDateTime fechaHoraDeTexto(const QString &texto)
{
    QString t = texto.trimmed();
    // Replacing 'T' lets text with a T separator match the space-separated formats.
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // The server leaves out the trailing zeros of the fraction ("21:16:28.36"): one to three
    // digits are read as the fraction of a second.
    for (const char *formato : {"yyyy-MM-dd HH:mm:ss.z", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    // A date alone is midnight; a time that cannot be read makes no value.
    if (t.contains(QLatin1Char(' ')))
        return QDateTime();
    const QDate f = QDate::fromString(t, Qt::ISODate);
    return f.isValid() ? f.startOfDay() : QDateTime();
}

QTime horaDeTexto(const QString &texto)
{
    const QString t = texto.trimmed();
    for (const char *formato : {"HH:mm:ss.z", "HH:mm:ss", "HH:mm"}) {
        const QTime h = QTime::fromString(t, QLatin1String(formato));
        if (h.isValid())
            return h;
    }
    return QTime();
}

bool fechaDeVariante(const QVariant &v, QDate &valor)
{
    if (v.typeId() == QMetaType::QDate) valor = v.toDate();
    else if (v.typeId() == QMetaType::QDateTime) valor = v.toDateTime().date();
    else if (v.typeId() == QMetaType::QString) valor = fechaHoraDeTexto(v.toString()).date();
    else return false;
    return valor.isValid();
}

bool fechaHoraDeVariante(const QVariant &v, QDateTime &valor)
{
    if (v.typeId() == QMetaType::QDateTime) valor = v.toDateTime();
    else if (v.typeId() == QMetaType::QDate) valor = v.toDate().startOfDay();
    else if (v.typeId() == QMetaType::QString) valor = fechaHoraDeTexto(v.toString());
    else return false;
    return valor.isValid();
}

bool horaDeVariante(const QVariant &v, QTime &valor)
{
    if (v.typeId() == QMetaType::QTime) valor = v.toTime();
    else if (v.typeId() == QMetaType::QDateTime) valor = v.toDateTime().time();
    else if (v.typeId() == QMetaType::QString) valor = horaDeTexto(v.toString());
    else return false;
    return valor.isValid();
}

bool monedaDeVariante(const QVariant &v, tMoneda &valor)
{
    if (v.userType() == qMetaTypeId<tMoneda>()) { valor = v.value<tMoneda>(); return true; }
    if (v.typeId() == QMetaType::QString) {
        const auto m = tMoneda::De_Texto(v.toString());
        if (m) valor = *m;
        return bool(m);
    }
    // Integers are whole units, so 7 becomes 70000 ten-thousandths. The check keeps n * Escala
    // from overflowing.
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        const qint64 n = v.toLongLong();
        if (std::llabs(n) > std::numeric_limits<qint64>::max() / tMoneda::Escala)
            return false;
        valor = tMoneda::De_Diezmilesimas(n * tMoneda::Escala);
        return true;
    }
    double d = 0;
    // 9.0e14 times Escala stays within qint64 for the rounding in De_Real.
    if (!realDeVariante(v, d) || std::fabs(d) > 9.0e14)
        return false;
    valor = tMoneda::De_Real(d);
    return true;
}

} // namespace

tMoneda tMoneda::De_Real(double valor)
{
    // Scales and then rounds: 1.23456 becomes 12345.6, which rounds to 12346.
    return tMoneda(qint64(std::llround(valor * Escala)));
}

std::optional<tMoneda> tMoneda::De_Texto(const QString &texto)
{
    // Accepts a sign, one to fourteen integer digits and up to four decimals; fourteen digits
    // times Escala plus 9999 stays well within qint64. Exponents, grouping marks and extra
    // decimals fail instead of being rounded.
    static const QRegularExpression patron(QStringLiteral("^([+-]?)(\\d{1,14})(?:[.,](\\d{0,4}))?$"));
    const auto m = patron.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 enteros = m.captured(2).toLongLong();
    // Decimals are padded on the right: "+3,25" gives 3 and "2500", so 32500. "12." pads its empty
    // decimal group to zero.
    const qint64 decimales = m.captured(3).leftJustified(4, QLatin1Char('0')).toLongLong();
    const qint64 v = enteros * Escala + decimales;
    return tMoneda(m.captured(1) == QLatin1String("-") ? -v : v);
}

QString tMoneda::Texto() const
{
    // Negation is done in unsigned arithmetic so that the smallest qint64 does not overflow.
    const quint64 absoluto = m_valor < 0 ? quint64(0) - quint64(m_valor) : quint64(m_valor);
    return QStringLiteral("%1%2.%3")
        .arg(m_valor < 0 ? QStringLiteral("-") : QString())
        .arg(absoluto / Escala)
        .arg(absoluto % Escala, 4, 10, QLatin1Char('0'));
}

const tDefCampo *tDefTabla::Campo(const QString &nombreCampo) const
{
    // Linear, case-insensitive search. The pointer points into this definition's field list and is
    // valid only as long as the definition lives.
    for (const tDefCampo &c : campos)
        if (c.nombre.compare(nombreCampo, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void Registrar_Tabla(const tDefTabla &definicion)
{
    Registro &r = registro();
    QMutexLocker bloqueo(&r.cerrojo);
    // insert replaces an earlier definition of the same name.
    r.tablas.insert(definicion.nombre.toLower(), definicion);
    r.nombres.insert(definicion.nombre.toLower(), definicion.nombre);
    for (const tDefCampo &c : definicion.campos)
        r.nombres.insert(c.nombre.toLower(), c.nombre);
}

std::optional<tDefTabla> Definicion_Tabla(const QString &tabla)
{
    Registro &r = registro();
    QMutexLocker bloqueo(&r.cerrojo);
    const auto it = r.tablas.constFind(tabla.toLower());
    if (it == r.tablas.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<tDefCampo> Definicion_Campo(const QString &tabla, const QString &campo)
{
    const auto def = Definicion_Tabla(tabla);
    if (!def)
        return std::nullopt;
    const tDefCampo *c = def->Campo(campo);
    // The field is copied before def, which the pointer points into, goes out of scope.
    return c ? std::optional<tDefCampo>(*c) : std::nullopt;
}

QString Nombre_Registrado(const QString &nombre)
{
    Registro &r = registro();
    QMutexLocker bloqueo(&r.cerrojo);
    return r.nombres.value(nombre.toLower(), nombre);
}

bool Es_Identificador(const QString &nombre)
{
    // Only ASCII letters match, so accented letters fail.
    static const QRegularExpression patron(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return patron.match(nombre).hasMatch();
}

bool Convertir_Valor(const QVariant &valor, tTipoCampo tipo, QVariant &resultado)
{
    // Null or invalid input gives a null result and success for every field type.
    if (!valor.isValid() || valor.isNull()) {
        resultado = QVariant();
        return true;
    }
    switch (tipo) {
    case tTipoCampo::Texto:
    case tTipoCampo::Memo:
        // Text sizes are not checked here. Bytes are read as UTF-8, and money uses its canonical
        // text.
        if (valor.typeId() == QMetaType::QByteArray) resultado = QString::fromUtf8(valor.toByteArray());
        else if (valor.userType() == qMetaTypeId<tMoneda>()) resultado = valor.value<tMoneda>().Texto();
        else resultado = valor.toString();
        return true;
    case tTipoCampo::Entero:
    case tTipoCampo::AutoIncremento: {
        qint64 n = 0;
        if (!enteroDeVariante(valor, n)) return false;
        resultado = n;
        return true;
    }
    case tTipoCampo::Booleano: {
        bool b = false;
        if (!booleanoDeVariante(valor, b)) return false;
        resultado = b;
        return true;
    }
    case tTipoCampo::Real: {
        double d = 0;
        if (!realDeVariante(valor, d)) return false;
        resultado = d;
        return true;
    }
    case tTipoCampo::Moneda: {
        tMoneda m;
        if (!monedaDeVariante(valor, m)) return false;
        resultado = QVariant::fromValue(m);
        return true;
    }
    case tTipoCampo::Fecha: {
        QDate f;
        if (!fechaDeVariante(valor, f)) return false;
        resultado = f;
        return true;
    }
    case tTipoCampo::Hora: {
        QTime h;
        if (!horaDeVariante(valor, h)) return false;
        resultado = h;
        return true;
    }
    case tTipoCampo::FechaHora: {
        QDateTime d;
        if (!fechaHoraDeVariante(valor, d)) return false;
        resultado = d;
        return true;
    }
    case tTipoCampo::Blob:
        // Blob text is stored as its UTF-8 bytes.
        resultado = valor.typeId() == QMetaType::QString ? valor.toString().toUtf8() : valor.toByteArray();
        return true;
    }
    // Reached only for a tipo value outside the enumeration.
    return false;
}

} // namespace vandolin

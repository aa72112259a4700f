/*
 * Implements the table model behind the grids, with the value comparison, summary and filter-tree
 * helpers it relies on. In grid mode the model reads values from the data set row by row and
 * passes sorting, filtering, summaries and value lists to the replaceable handlers alCambiarOrden,
 * alCambiarFiltro, alCalcularResumenes and alPedirListaValores. In load-all mode Recargar copies
 * every record into Privado::filas, and aplicarEnMemoria filters and sorts them itself, mapping
 * shown rows to records through visibles and back through filaDeRegistro. A filter is a tree of
 * tNodoFiltro conditions and groups that can be evaluated in memory with three-valued logic,
 * written as readable text, or turned into SQL. A change of data set, columns, mode or data
 * reloads inside a model reset, and the summaries are then recomputed.
 */
#include "grids/ModeloGrid.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/Dialecto.h"
#include "grids/ModoGrid.h"
#include "shell/Comun.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace vandolin {

namespace {

// ---------------------------------------------------------------------------------------------
// Values: comparing, as the grids sort and filter them (texts without regard to case, á é í ó
// ú ñ included, as the engines order them; empty values first).

bool esNumero(const QVariant &v)
{
    // Bool counts as a number here, so it compares with whole numbers; money is recognised by its
    // registered user type in the default branch.
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return v.userType() == qMetaTypeId<tMoneda>();
    }
}

bool esMoneda(const QVariant &v) { return v.userType() == qMetaTypeId<tMoneda>(); }

double comoReal(const QVariant &v)
{
    return esMoneda(v) ? v.value<tMoneda>().Real() : v.toDouble();
}

template <typename T>
int signo(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The field type that a value of a row stands for (to read a filter value the same way).
bool tipoDeValor(const QVariant &v, tTipoCampo &tipo)
{
    // Money is tested before the switch because its user type would land in the default branch.
    // Types not listed, such as UInt or Float, give false, and the caller then keeps the filter
    // value as it is.
    if (esMoneda(v)) { tipo = tTipoCampo::Moneda; return true; }
    switch (v.typeId()) {
    case QMetaType::QString: tipo = tTipoCampo::Memo; return true;
    case QMetaType::Int: case QMetaType::LongLong: tipo = tTipoCampo::Entero; return true;
    case QMetaType::Double: tipo = tTipoCampo::Real; return true;
    case QMetaType::Bool: tipo = tTipoCampo::Booleano; return true;
    case QMetaType::QDate: tipo = tTipoCampo::Fecha; return true;
    case QMetaType::QTime: tipo = tTipoCampo::Hora; return true;
    case QMetaType::QDateTime: tipo = tTipoCampo::FechaHora; return true;
    default: return false;
    }
}

// A filter value read as the type of the row's value (left as it is when it cannot be).
QVariant comoTipoDe(const QVariant &valor, const QVariant &muestra)
{
    tTipoCampo tipo;
    QVariant r;
    // A null filter value, a sample of unlisted type, or a failed conversion returns the filter
    // value unchanged. Otherwise the filter value is converted, for example the text "12" against
    // an Int row value is read as Entero before the two are compared.
    if (valor.isNull() || !tipoDeValor(muestra, tipo) || !Convertir_Valor(valor, tipo, r))
        return valor;
    return r;
}

int compararTextos(const QString &a, const QString &b)
{
    // Both sides go through Mayusculas, so case is ignored; the order is then QString's order of
    // the upper-cased texts.
    return Mayusculas(a).compare(Mayusculas(b));
}

} // namespace

int Comparar_Valores_Grid(const QVariant &a, const QVariant &b)
{
    // Nulls come first: a null against a value gives signo(0, 1) = -1, and two nulls are equal.
    if (a.isNull() || b.isNull())
        return signo(int(!a.isNull()), int(!b.isNull()));
    if (esMoneda(a) && esMoneda(b))
        return signo(a.value<tMoneda>(), b.value<tMoneda>());
    if (esNumero(a) && esNumero(b)) {
        // Whole numbers, Bool included, compare as 64-bit integers so no double rounding is
        // involved. Once either side is Double or money, both become doubles: Int 3 against money
        // 2.5 compares 3.0 with 2.5 and gives 1.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double && !esMoneda(a) && !esMoneda(b))
            return signo(a.toLongLong(), b.toLongLong());
        return signo(comoReal(a), comoReal(b));
    }
    // Dates, times, date-times and byte arrays of the same type use their own ordering. Anything
    // else, including mixed types, falls back to comparing text without regard to case.
    if (a.typeId() == b.typeId()) {
        switch (a.typeId()) {
        case QMetaType::QDate: return signo(a.toDate(), b.toDate());
        case QMetaType::QTime: return signo(a.toTime(), b.toTime());
        case QMetaType::QDateTime: return signo(a.toDateTime(), b.toDateTime());
        case QMetaType::QByteArray: return signo(a.toByteArray(), b.toByteArray());
        default: break;
        }
    }
    return compararTextos(a.toString(), b.toString());
}

bool Valor_Vacio(const QVariant &valor)
{
    // Only null and the empty string count as empty; zero, false and an empty byte array do not.
    return valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty());
}

bool Ordena_Por_Lapso(const tColumnaGrid &columna)
{
    // A column is a span when lapsoDesde names a field; an empty lapsoHasta means the span runs up
    // to today.
    return Es_Identificador(columna.lapsoDesde)
        && (columna.lapsoHasta.isEmpty() || Es_Identificador(columna.lapsoHasta));
}

namespace {

QDate fechaDe(const QVariant &valor)
{
    switch (valor.typeId()) {
    case QMetaType::QDate: return valor.toDate();
    case QMetaType::QDateTime: return valor.toDateTime().date();
    // Only the first ten characters are read as an ISO date, so a text with a time after the date
    // gives just its date.
    case QMetaType::QString: return QDate::fromString(valor.toString().left(10), Qt::ISODate);
    default: return QDate();
    }
}

} // namespace

QVariant Dias_Lapso(const QVariant &desde, const QVariant &hasta)
{
    const QDate a = fechaDe(desde), b = fechaDe(hasta);
    // A missing or unreadable end gives null, which Comparar_Valores_Grid sorts first.
    if (!a.isValid() || !b.isValid())
        return QVariant();
    // Signed count of days from desde to hasta; negative when hasta is earlier.
    return QVariant(qint64(a.daysTo(b)));
}

bool Lapso_Hasta_Hoy(const tColumnaGrid &columna)
{
    return Ordena_Por_Lapso(columna) && columna.lapsoHasta.isEmpty();
}

QVariant Momento_Lapso(const QVariant &valor)
{
    // Read as UTC: no time-zone rule moves or merges two stored moments.
    QDateTime momento;
    switch (valor.typeId()) {
    case QMetaType::QDate: momento = QDateTime(valor.toDate(), QTime(0, 0), Qt::UTC); break;
    case QMetaType::QDateTime: {
        const QDateTime m = valor.toDateTime();
        momento = QDateTime(m.date(), m.time(), Qt::UTC);
        break;
    }
    case QMetaType::QString: {
        QString texto = valor.toString().trimmed();
        // A space between date and time becomes 'T' so that Qt::ISODate accepts the text.
        if (texto.size() > 10 && texto[10] == QLatin1Char(' '))
            texto[10] = QLatin1Char('T');
        // A ten-character text is a date alone and is taken as midnight. A longer text is parsed
        // as an ISO date-time and then stamped as UTC with the same clock time, so no offset
        // shifts it.
        momento = texto.size() == 10 ? QDateTime(QDate::fromString(texto, Qt::ISODate), QTime(0, 0), Qt::UTC)
                                     : QDateTime::fromString(texto, Qt::ISODate);
        if (momento.isValid())
            momento = QDateTime(momento.date(), momento.time(), Qt::UTC);
        break;
    }
    default: break;
    }
    return momento.isValid() ? QVariant(momento) : QVariant();
}

Qt::Alignment Alineacion_Horizontal(int codigo)
{
    // Code 1 is right and 2 is centre; 0 and any other value mean left.
    return codigo == 1 ? Qt::AlignRight : codigo == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

Qt::Alignment Alineacion_Columna(const tColumnaGrid &col)
{
    // A non-negative alineacion is an explicit choice; a negative one lets the field type decide.
    if (col.alineacion >= 0)
        return Alineacion_Horizontal(col.alineacion) | Qt::AlignVCenter;
    const bool numero = col.tipo == tTipoCampo::Entero || col.tipo == tTipoCampo::Real || col.tipo == tTipoCampo::Moneda;
    // Numbers align right unless the column shows element descriptions or a lookup result, both of
    // which are texts.
    return (numero && col.elementos.isEmpty() && !col.busqueda.valida() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

tClaseNumero Clase_Numero(const QVariant &valor)
{
    // Unlike esNumero, Bool is not a number here, so it is neither summed nor averaged; Short and
    // UShort count as whole numbers.
    if (esMoneda(valor))
        return tClaseNumero::Moneda;
    switch (valor.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        return tClaseNumero::Entero;
    case QMetaType::Double: case QMetaType::Float:
        return tClaseNumero::Real;
    default:
        return tClaseNumero::Ninguna;
    }
}

// ---------------------------------------------------------------------------------------------
// Summaries in memory: the footer of a view that loads everything, and the group summaries.

namespace {

// Exact money average: ten-thousandths divided, halves away from zero.
tMoneda mediaMoneda(qint64 suma, qint64 n)
{
    // Truncating division, then rounding on the remainder. Sum 7 over 2 gives q 3 and r 1, and 2*1
    // >= 2 raises q to 4; sum -7 gives q -3 and r -1, rounded to -4. The caller always passes n of
    // at least 1, since a valid total needs at least one number.
    qint64 q = suma / n;
    const qint64 r = suma % n;
    if (2 * std::llabs(r) >= n)
        q += suma < 0 ? -1 : 1;
    return tMoneda::De_Diezmilesimas(q);
}

// The sum of the numbers among the values, in the widest type met (money, whole, real).
struct tSuma
{
    // Whole numbers, money in ten-thousandths and reals are kept apart so that money stays exact
    // until the total is built.
    qint64 entero = 0;
    qint64 moneda = 0;
    double real = 0;
    bool hayMoneda = false, hayReal = false;
    int numeros = 0;

    void agregar(const QVariant &v)
    {
        // Nulls, texts, Bool and other non-numbers return before ++numeros, so they are neither
        // summed nor counted.
        switch (Clase_Numero(v)) {
        case tClaseNumero::Moneda: moneda += v.value<tMoneda>().Diezmilesimas(); hayMoneda = true; break;
        case tClaseNumero::Entero: entero += v.toLongLong(); break;
        case tClaseNumero::Real: real += v.toDouble(); hayReal = true; break;
        case tClaseNumero::Ninguna: return;
        }
        ++numeros;
    }
    QVariant total() const
    {
        // With no numbers at all the total is null, which shows as an empty footer.
        if (numeros == 0)
            return QVariant();
        // Money with whole numbers stays money: the integers are scaled by tMoneda::Escala, so
        // money 1.5 plus Int 2 gives money 3.5.
        if (hayMoneda && !hayReal)
            return QVariant::fromValue(tMoneda::De_Diezmilesimas(moneda + entero * tMoneda::Escala));
        // Any real value turns the whole total into a double.
        if (hayReal || hayMoneda)
            return real + double(entero) + double(moneda) / tMoneda::Escala;
        return entero;
    }
};

QVariant extremo(const QVector<QVariant> &valores, tTipoResumen tipo)
{
    QVariant mejor;
    for (const QVariant &v : valores) {
        if (Valor_Vacio(v))
            continue;
        // Empty values are skipped. The first non-empty value seeds the result, and a later one
        // replaces it only when strictly smaller (Minimo) or larger, so ties keep the first. With
        // only empty values the result is null.
        const int c = mejor.isValid() ? Comparar_Valores_Grid(v, mejor) : 0;
        if (!mejor.isValid() || (tipo == tTipoResumen::Minimo ? c < 0 : c > 0))
            mejor = v;
    }
    return mejor;
}

QVariant sumaOMedia(const QVector<QVariant> &valores, tTipoResumen tipo, bool ignorarVacios)
{
    tSuma suma;
    for (const QVariant &v : valores)
        suma.agregar(v);
    const QVariant total = suma.total();
    if (tipo == tTipoResumen::Suma || !total.isValid())
        return total;
    // With ignorarVacios the divisor is the count of numbers summed; otherwise every value counts,
    // empty or not numeric. For 2, null and 4 the sum is 6, so the average is 3 ignoring empties
    // or 2 otherwise.
    const qint64 n = ignorarVacios ? suma.numeros : valores.size();
    if (esMoneda(total))
        return QVariant::fromValue(mediaMoneda(total.value<tMoneda>().Diezmilesimas(), n));
    return comoReal(total) / double(n);
}

} // namespace

QVariant Calcular_Resumen(const QVector<QVariant> &valores, tTipoResumen tipo, bool ignorarVacios)
{
    switch (tipo) {
    case tTipoResumen::Ninguno:
        return QVariant();
    case tTipoResumen::Cuenta:
        // Cuenta counts the non-empty values when ignoring empties, otherwise every row.
        return qint64(ignorarVacios ? std::count_if(valores.begin(), valores.end(),
                                                    [](const QVariant &v) { return !Valor_Vacio(v); })
                                    : valores.size());
    case tTipoResumen::Minimo:
    case tTipoResumen::Maximo:
        return extremo(valores, tipo);
    case tTipoResumen::Suma:
    case tTipoResumen::Media:
        return sumaOMedia(valores, tipo, ignorarVacios);
    }
    return QVariant();
}

namespace {

int compararValores(const QVariant &a, const QVariant &b) { return Comparar_Valores_Grid(a, b); }

// Three-valued truth of SQL conditions: a comparison with an empty value is unknown, so that
// the rows kept in memory are exactly those the engine would keep.
enum class tVerdad { Falso, Cierto, Desconocido };

tVerdad verdad(bool valor) { return valor ? tVerdad::Cierto : tVerdad::Falso; }

tVerdad negar(tVerdad v)
{
    // Negating unknown stays unknown, as SQL NOT does.
    return v == tVerdad::Desconocido ? v : verdad(v == tVerdad::Falso);
}

// LIKE in memory: % any run, _ one character, without regard to case.
bool cumpleComo(const QVariant &valor, const QVariant &patron)
{
    // Every pattern character other than % and _ is escaped for the regex, and both sides are
    // upper-cased. So 'a_c%' becomes A.C.* and matches 'ABCD' but not 'XABC', because the anchored
    // pattern must cover the whole value; DotMatchesEverything lets % span line breaks as well.
    QString expresion;
    for (const QChar c : Mayusculas(patron.toString())) {
        if (c == QLatin1Char('%')) expresion += QStringLiteral(".*");
        else if (c == QLatin1Char('_')) expresion += QLatin1Char('.');
        else expresion += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(expresion),
                                QRegularExpression::DotMatchesEverythingOption);
    return re.match(Mayusculas(valor.toString())).hasMatch();
}

bool nodoVacio(const tNodoFiltro &n)
{
    // A condition is never empty. A group is empty when it has no children or only empty groups,
    // checked recursively.
    if (!n.esGrupo())
        return false;
    return std::all_of(n.hijos.begin(), n.hijos.end(), nodoVacio);
}

tVerdad evaluarCondicion(const tNodoFiltro &n, const QVariant &valor)
{
    const QVariantList &vs = n.valores;
    // The null tests are answered before the null check below, so they are the only operators that
    // give a definite answer on a null row value.
    if (n.operador == tOperadorFiltro::EsNulo)
        return verdad(valor.isNull());
    if (n.operador == tOperadorFiltro::NoEsNulo)
        return verdad(!valor.isNull());
    // Any other operator on a null value is unknown, so neither the condition nor its negation
    // keeps the row.
    if (valor.isNull())
        return tVerdad::Desconocido;
    // Each filter value is first converted to the row value's type. An index past the end compares
    // as equal (0), but hayNulo has already made that case unknown.
    auto cmp = [&](int i) { return i < vs.size() ? compararValores(valor, comoTipoDe(vs[i], valor)) : 0; };
    // True when any of the first `hasta` filter values is null or fewer than `hasta` are given;
    // such a condition is unknown.
    auto hayNulo = [&](int hasta) {
        for (int i = 0; i < qMin(hasta, int(vs.size())); ++i)
            if (vs[i].isNull()) return true;
        return vs.size() < hasta;
    };
    switch (n.operador) {
    case tOperadorFiltro::Igual: return hayNulo(1) ? tVerdad::Desconocido : verdad(cmp(0) == 0);
    case tOperadorFiltro::Distinto: return hayNulo(1) ? tVerdad::Desconocido : verdad(cmp(0) != 0);
    case tOperadorFiltro::Menor: return hayNulo(1) ? tVerdad::Desconocido : verdad(cmp(0) < 0);
    case tOperadorFiltro::MenorIgual: return hayNulo(1) ? tVerdad::Desconocido : verdad(cmp(0) <= 0);
    case tOperadorFiltro::Mayor: return hayNulo(1) ? tVerdad::Desconocido : verdad(cmp(0) > 0);
    case tOperadorFiltro::MayorIgual: return hayNulo(1) ? tVerdad::Desconocido : verdad(cmp(0) >= 0);
    case tOperadorFiltro::Como:
    case tOperadorFiltro::NoComo: {
        if (hayNulo(1))
            return tVerdad::Desconocido;
        const bool como = cumpleComo(valor, vs[0]);
        return verdad(n.operador == tOperadorFiltro::Como ? como : !como);
    }
    case tOperadorFiltro::Entre:
    case tOperadorFiltro::NoEntre: {
        if (hayNulo(2))
            return tVerdad::Desconocido;
        // Both bounds are included.
        const bool entre = cmp(0) >= 0 && cmp(1) <= 0;
        return verdad(n.operador == tOperadorFiltro::Entre ? entre : !entre);
    }
    case tOperadorFiltro::EnLista:
    case tOperadorFiltro::NoEnLista: {
        // IN is true on a match, unknown when nothing matched but a null was listed, and false
        // otherwise. NOT IN negates that, so a listed null never lets NOT IN be true.
        bool esta = false, nulo = false;
        for (int i = 0; i < vs.size(); ++i) {
            if (vs[i].isNull()) nulo = true;
            else if (cmp(i) == 0) esta = true;
        }
        const tVerdad r = esta ? tVerdad::Cierto : (nulo ? tVerdad::Desconocido : tVerdad::Falso);
        return n.operador == tOperadorFiltro::EnLista ? r : negar(r);
    }
    default:
        return tVerdad::Desconocido;
    }
}

tVerdad evaluar(const tNodoFiltro &n, const std::function<QVariant(const QString &)> &valor)
{
    if (!n.esGrupo())
        return evaluarCondicion(n, valor(n.campo));
    bool alguna = false;
    // AND starts true and OR starts false. A false child (AND) or a true child (OR) settles the
    // result, and an unknown child only replaces the starting value, as SQL's three-valued AND and
    // OR do.
    tVerdad r = n.enlace == tEnlaceFiltro::Y ? tVerdad::Cierto : tVerdad::Falso;
    for (const tNodoFiltro &h : n.hijos) {
        // Empty subgroups are skipped, so they affect neither the result nor `alguna`.
        if (nodoVacio(h))
            continue;
        alguna = true;
        const tVerdad v = evaluar(h, valor);
        if (n.enlace == tEnlaceFiltro::Y) {
            if (v == tVerdad::Falso) r = tVerdad::Falso;
            else if (v == tVerdad::Desconocido && r == tVerdad::Cierto) r = tVerdad::Desconocido;
        } else {
            if (v == tVerdad::Cierto) r = tVerdad::Cierto;
            else if (v == tVerdad::Desconocido && r == tVerdad::Falso) r = tVerdad::Desconocido;
        }
    }
    // A group with no effective children keeps every row, even when it is negated.
    if (!alguna)
        return tVerdad::Cierto;
    return n.negado ? negar(r) : r;
}

// ---------------------------------------------------------------------------------------------
// Filter texts and SQL

QString textoOperador(tOperadorFiltro o)
{
    switch (o) {
    case tOperadorFiltro::Igual: return QStringLiteral("=");
    case tOperadorFiltro::Distinto: return QStringLiteral("<>");
    case tOperadorFiltro::Menor: return QStringLiteral("<");
    case tOperadorFiltro::MenorIgual: return QStringLiteral("<=");
    case tOperadorFiltro::Mayor: return QStringLiteral(">");
    case tOperadorFiltro::MayorIgual: return QStringLiteral(">=");
    case tOperadorFiltro::Como: return QStringLiteral("like");
    case tOperadorFiltro::NoComo: return QStringLiteral("not like");
    case tOperadorFiltro::Entre: return QStringLiteral("between");
    case tOperadorFiltro::NoEntre: return QStringLiteral("not between");
    case tOperadorFiltro::EnLista: return QStringLiteral("in");
    case tOperadorFiltro::NoEnLista: return QStringLiteral("not in");
    case tOperadorFiltro::EsNulo: return QStringLiteral("is blank");
    case tOperadorFiltro::NoEsNulo: return QStringLiteral("is not blank");
    }
    return QString();
}

QString textoValorFiltro(const tNodoFiltro &n, int i)
{
    // A display text stored for that index wins. Otherwise the value is formatted: NULL, a quoted
    // literal through tDialecto, money text, or ISO-like dates.
    if (i < n.textos.size() && !n.textos[i].isEmpty())
        return n.textos[i];
    const QVariant &v = n.valores.value(i);
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString)
        return tDialecto::Literal_Texto(v.toString());
    if (esMoneda(v))
        return v.value<tMoneda>().Texto();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

QString textoCondicion(const tNodoFiltro &n, const QString &titulo)
{
    QString t = titulo + QLatin1Char(' ') + textoOperador(n.operador);
    switch (n.operador) {
    case tOperadorFiltro::EsNulo: case tOperadorFiltro::NoEsNulo:
        return t;
    case tOperadorFiltro::Entre: case tOperadorFiltro::NoEntre:
        return t + QLatin1Char(' ') + textoValorFiltro(n, 0) + QStringLiteral(" and ") + textoValorFiltro(n, 1);
    case tOperadorFiltro::EnLista: case tOperadorFiltro::NoEnLista: {
        QStringList partes;
        for (int i = 0; i < n.valores.size(); ++i)
            partes << textoValorFiltro(n, i);
        return t + QStringLiteral(" (") + partes.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    default:
        return t + QLatin1Char(' ') + textoValorFiltro(n, 0);
    }
}

QString textoNodo(const tNodoFiltro &n, const std::function<QString(const QString &)> &titulo, bool raiz)
{
    // `titulo` maps a field name to its caption; without it the bare field name is shown.
    if (!n.esGrupo())
        return textoCondicion(n, titulo ? titulo(n.campo) : n.campo);
    QStringList partes;
    for (const tNodoFiltro &h : n.hijos) {
        const QString t = textoNodo(h, titulo, false);
        if (!t.isEmpty())
            partes << t;
    }
    if (partes.isEmpty())
        return QString();
    QString t = partes.join(n.enlace == tEnlaceFiltro::Y ? QStringLiteral(" and ") : QStringLiteral(" or "));
    if (n.negado)
        return QStringLiteral("not (") + t + QLatin1Char(')');
    // A negated group is always wrapped in not (…). Other inner groups with more than one part get
    // brackets; the root and single-part groups do not.
    return (!raiz && partes.size() > 1) ? QLatin1Char('(') + t + QLatin1Char(')') : t;
}

using tTipoDe = std::function<std::optional<tTipoCampo>(const QString &)>;

// A condition as SQL.  Texts compare without regard to case (upper() of the engines raises
// á é í ó ú ñ as well).
QString sqlCondicion(const tNodoFiltro &n, const tDialecto &dialecto,
                     const tTipoDe &tipoDe)
{
    // The field name goes into the SQL unquoted, so anything that is not an identifier throws
    // tErrorBd instead.
    if (!Es_Identificador(n.campo))
        throw tErrorBd(QStringLiteral("\"%1\" is not a field that can be filtered").arg(n.campo), 0);
    // Without a known type the values stay as given, and the field is treated as Memo (text).
    const std::optional<tTipoCampo> conocido = tipoDe ? tipoDe(n.campo) : std::nullopt;
    const bool hayTipo = conocido.has_value();
    const tTipoCampo tipo = conocido.value_or(tTipoCampo::Memo);
    QVariantList valores;
    bool texto = false;
    for (QVariant v : n.valores) {
        QVariant convertido;
        // Values are converted to the field's type when that works; `texto` becomes true if any
        // value is still a string.
        if (hayTipo && !v.isNull() && Convertir_Valor(v, tipo, convertido))
            v = convertido;
        texto = texto || v.typeId() == QMetaType::QString;
        valores << v;
    }
    // A known field that is neither Texto nor Memo never gets upper(), even if one of its values
    // stayed a string.
    if (hayTipo && tipo != tTipoCampo::Texto && tipo != tTipoCampo::Memo)
        texto = false;
    // For a text field NOMBRE with Igual the result is "upper(NOMBRE) = upper(<literal>)", with
    // the literal written by Valor_Filtro_Sql.
    const QString campo = texto ? QStringLiteral("upper(%1)").arg(n.campo) : n.campo;
    auto lit = [&](int i) {
        const QString l = Valor_Filtro_Sql(valores.value(i), dialecto);
        return texto ? QStringLiteral("upper(%1)").arg(l) : l;
    };
    switch (n.operador) {
    // The null tests use the bare field, never upper().
    case tOperadorFiltro::EsNulo: return n.campo + QStringLiteral(" IS NULL");
    case tOperadorFiltro::NoEsNulo: return n.campo + QStringLiteral(" IS NOT NULL");
    case tOperadorFiltro::Como: return campo + QStringLiteral(" LIKE ") + lit(0);
    case tOperadorFiltro::NoComo: return campo + QStringLiteral(" NOT LIKE ") + lit(0);
    case tOperadorFiltro::Entre: return campo + QStringLiteral(" BETWEEN ") + lit(0) + QStringLiteral(" AND ") + lit(1);
    case tOperadorFiltro::NoEntre: return campo + QStringLiteral(" NOT BETWEEN ") + lit(0) + QStringLiteral(" AND ") + lit(1);
    case tOperadorFiltro::EnLista: case tOperadorFiltro::NoEnLista: {
        // An empty list gives a constant condition: IN () is always false and NOT IN () always
        // true.
        if (valores.isEmpty())
            return n.operador == tOperadorFiltro::EnLista ? QStringLiteral("1 = 0") : QStringLiteral("1 = 1");
        QStringList partes;
        for (int i = 0; i < valores.size(); ++i)
            partes << lit(i);
        return campo + (n.operador == tOperadorFiltro::EnLista ? QStringLiteral(" IN (") : QStringLiteral(" NOT IN ("))
            + partes.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    default:
        // The remaining comparison operators take their symbol from textoOperador.
        return campo + QLatin1Char(' ') + textoOperador(n.operador) + QLatin1Char(' ') + lit(0);
    }
}

QString sqlNodo(const tNodoFiltro &n, const tDialecto &dialecto,
                const tTipoDe &tipoDe)
{
    if (!n.esGrupo())
        return sqlCondicion(n, dialecto, tipoDe);
    QStringList partes;
    for (const tNodoFiltro &h : n.hijos) {
        const QString s = sqlNodo(h, dialecto, tipoDe);
        // Every child is bracketed, so the AND or OR inside it keeps its meaning; empty groups
        // produce no text and are left out.
        if (!s.isEmpty())
            partes << QLatin1Char('(') + s + QLatin1Char(')');
    }
    if (partes.isEmpty())
        return QString();
    const QString s = partes.join(n.enlace == tEnlaceFiltro::Y ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    return n.negado ? QStringLiteral("NOT (") + s + QLatin1Char(')') : s;
}

void quitarCampo(tNodoFiltro &n, const QString &campo)
{
    auto &h = n.hijos;
    // Conditions on the field are removed at every depth, without regard to case, and then any
    // group left empty is dropped. The node passed in is kept even when it ends up empty.
    h.erase(std::remove_if(h.begin(), h.end(), [&](const tNodoFiltro &x) {
                return !x.esGrupo() && x.campo.compare(campo, Qt::CaseInsensitive) == 0;
            }),
            h.end());
    for (tNodoFiltro &x : h)
        if (x.esGrupo())
            quitarCampo(x, campo);
    h.erase(std::remove_if(h.begin(), h.end(), nodoVacio), h.end());
}

// A value as a hash key (money and date-times have no plain text of their own in QVariant).
QString claveTexto(const QVariant &v)
{
    // A null gives the empty key.
    if (v.isNull())
        return QString();
    if (esMoneda(v))
        return v.value<tMoneda>().Texto();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODateWithMs);
    return v.toString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filter criteria

tNodoFiltro tNodoFiltro::Condicion(const QString &campo, tOperadorFiltro operador,
                                   const QVariantList &valores, const QStringList &textos)
{
    tNodoFiltro n;
    n.campo = campo;
    n.operador = operador;
    n.valores = valores;
    n.textos = textos;
    return n;
}

tNodoFiltro tNodoFiltro::Grupo(tEnlaceFiltro enlace, std::vector<tNodoFiltro> hijos, bool negado)
{
    tNodoFiltro n;
    n.enlace = enlace;
    n.hijos = std::move(hijos);
    n.negado = negado;
    return n;
}

bool tNodoFiltro::operator==(const tNodoFiltro &o) const
{
    // Every member is compared and the children recursively, so two trees are equal only with the
    // same shape, values and order.
    return campo == o.campo && operador == o.operador && valores == o.valores && textos == o.textos
        && enlace == o.enlace && negado == o.negado && hijos == o.hijos;
}

bool tCriterioFiltro::vacio() const { return nodoVacio(raiz); }

void tCriterioFiltro::Quitar_Campo(const QString &campo) { quitarCampo(raiz, campo); }

QString tCriterioFiltro::Texto(const std::function<QString(const QString &)> &titulo) const
{
    // A root that only holds one group shows that group without brackets.
    const tNodoFiltro *n = &raiz;
    // Chains of non-negated groups that each hold one group are unwrapped. For example, a root
    // holding one OR group prints "a or b" instead of "(a or b)".
    while (n->esGrupo() && !n->negado && n->hijos.size() == 1 && n->hijos.front().esGrupo())
        n = &n->hijos.front();
    return textoNodo(*n, titulo, true);
}

QString tCriterioFiltro::Sql(const tDialecto &dialecto, const tTipoDe &tipoDe) const
{
    // An unapplied criterion gives no SQL at all.
    return aplicado() ? sqlNodo(raiz, dialecto, tipoDe) : QString();
}

bool tCriterioFiltro::Cumple(const std::function<QVariant(const QString &)> &valor) const
{
    // Only a definite true keeps the row; unknown counts as false, as in a WHERE clause.
    return !aplicado() || evaluar(raiz, valor) == tVerdad::Cierto;
}

// ---------------------------------------------------------------------------------------------
// Model

struct tModeloGrid::Privado
{
    // load-all mode
    QVector<QVector<QVariant>> filas; // every record of the data set, in its order
    QVector<int> visibles;            // shown row -> record
    QVector<int> filaDeRegistro;      // record -> shown row (-1 filtered out)
    // both modes
    QVector<int> ranuras;             // column -> slot of its field in the data set (-1 none)
    QVector<int> ranurasClaveBusqueda; // column -> slot of its lookup's key field
    QVector<QHash<QString, QVariant>> busquedas; // column -> lookup key text -> result
    QHash<QString, int> ranuraDeCampo;  // lower-case field name -> slot
    // Slot of the data set's key field, or -1 when it is not among the fields.
    int ranuraClave = -1;
    int numFilas = 0;                   // rows shown, fixed between resets
};

// A new model is in grid mode with the SQL handlers attached: nothing is read whole until the
// view is told that its data set is a table (Modo_Carga_Automatico, Cambiar_Modo_Carga).
tModeloGrid::tModeloGrid(QObject *padre) : QAbstractTableModel(padre), d(new Privado)
{
    m_modoGrid = true;
    // Each handler can be replaced or cleared; when a handler is null, the matching grid-mode step
    // does nothing.
    alCambiarOrden = Evento_Orden_Cambiado;
    alCambiarFiltro = Evento_Filtro_Cambiado;
    alCalcularResumenes = Calcular_Resumenes_Sql;
    alPedirListaValores = Lista_Valores_Filtro;
}

tModeloGrid::~tModeloGrid() { delete d; }

void tModeloGrid::fijarDataset(tDataset *dataset)
{
    if (m_dataset == dataset)
        return;
    // The previous data set's connections are dropped so its signals no longer reach this model.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    beginResetModel();
    m_dataset = dataset;
    m_sqlBase.clear();
    if (dataset) {
        // m_sqlBase is filled only for a data set without a table name, that is a query.
        if (dataset->tabla().isEmpty())
            m_sqlBase = Sql_Dataset(*dataset);
        connect(dataset, &tDataset::datosCambiados, this, &tModeloGrid::alCambiarDatos);
        connect(dataset, &tDataset::registroCambiado, this, &tModeloGrid::alCambiarRegistro);
        // If the data set is destroyed, the model resets and swaps Privado with a fresh one, so no
        // stale rows or slots remain.
        connect(dataset, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_dataset = nullptr;
            Privado limpio;
            std::swap(*d, limpio);
            endResetModel();
        });
        // Columns are made from the fields only when none were set beforehand.
        if (m_columnas.isEmpty())
            Crear_Columnas();
    }
    Recargar();
    endResetModel();
}

tDataset *tModeloGrid::dataset() const { return m_dataset; }

bool tModeloGrid::enlazadoAQuery() const { return m_dataset && m_dataset->tabla().isEmpty(); }

// --- columns ---

void tModeloGrid::fijarColumnas(const QVector<tColumnaGrid> &columnas)
{
    beginResetModel();
    m_columnas = columnas;
    // The sort, the grouping and m_columnaBusqueda refer to column indexes, so they are cleared
    // along with the old columns.
    m_orden.clear();
    m_agrupacion.clear();
    m_columnaBusqueda = -1;
    Recargar();
    endResetModel();
    Calcular_Resumenes();
    emit columnasCambiadas();
}

void tModeloGrid::Alinear_Columna(int c, int alineacion)
{
    if (c < 0 || c >= m_columnas.size())
        return;
    tColumnaGrid col = m_columnas[c];
    // alineacion is clamped to 0..2, and the footer follows the cells.
    col.alineacion = qBound(0, alineacion, 2);
    col.alineacionPie = col.alineacion;
    fijarColumna(c, col);
}

void tModeloGrid::fijarColumna(int c, const tColumnaGrid &columna)
{
    if (c < 0 || c >= m_columnas.size())
        return;
    const tColumnaGrid &antes = m_columnas[c];
    const bool resumen = antes.resumen != columna.resumen;
    // Only a change of field or lookup needs a reset and reload; other changes, such as title or
    // alignment, just refresh the header and that column's cells.
    const bool datos = antes.nombreCampo.compare(columna.nombreCampo, Qt::CaseInsensitive) != 0
        || antes.busqueda.campoClave != columna.busqueda.campoClave || antes.busqueda.tabla != columna.busqueda.tabla
        || antes.busqueda.campoResultado != columna.busqueda.campoResultado;
    if (datos) {
        beginResetModel();
        m_columnas[c] = columna;
        Recargar();
        endResetModel();
    } else {
        m_columnas[c] = columna;
        emit headerDataChanged(Qt::Horizontal, c, c);
        if (rowCount() > 0)
            emit dataChanged(index(0, c), index(rowCount() - 1, c));
    }
    // Summaries are recomputed only when the data or the summary kind changed.
    if (datos || resumen)
        Calcular_Resumenes();
    emit columnasCambiadas();
}

void tModeloGrid::Crear_Columnas()
{
    if (!m_dataset)
        return;
    QVector<tColumnaGrid> columnas;
    // One column per field, in the data set's order, with the field's name, label, type,
    // calculated flag and span fields.
    for (tCampo *campo : m_dataset->Campos()) {
        tColumnaGrid c;
        c.nombreCampo = campo->nombre();
        c.titulo = campo->etiqueta();
        c.tipo = campo->tipo();
        c.calculado = campo->calculado();
        c.lapsoDesde = campo->lapsoDesde();
        c.lapsoHasta = campo->lapsoHasta();
        columnas << c;
    }
    // A data set with no fields leaves the existing columns untouched.
    if (columnas.isEmpty())
        return;
    m_columnas = columnas;
    m_orden.clear();
    m_agrupacion.clear();
    m_resumenes = QVector<QVariant>(m_columnas.size());
}

int tModeloGrid::Columna_De_Campo(const QString &campo) const
{
    // First column whose field matches without regard to case, or -1.
    for (int c = 0; c < m_columnas.size(); ++c)
        if (m_columnas[c].nombreCampo.compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString tModeloGrid::Campo_Filtro(int columna) const
{
    if (columna < 0 || columna >= m_columnas.size())
        return QString();
    const tColumnaGrid &c = m_columnas[columna];
    // A lookup column filters on the data set's key field, not on the shown result.
    return c.busqueda.valida() ? c.busqueda.campoClave : c.nombreCampo;
}

void tModeloGrid::fijarAgrupacion(const QVector<int> &columnas)
{
    QVector<int> validas;
    // Out-of-range and repeated indexes are dropped, keeping the first occurrence; nothing is
    // emitted when the result is unchanged.
    for (int c : columnas)
        if (c >= 0 && c < m_columnas.size() && !validas.contains(c))
            validas << c;
    if (validas == m_agrupacion)
        return;
    m_agrupacion = validas;
    emit agrupacionCambiada();
}

// --- mode ---

void tModeloGrid::fijarModoGrid(bool valor)
{
    if (valor == m_modoGrid)
        return;
    beginResetModel();
    m_modoGrid = valor;
    // Columns that the query cannot order by leave the sort.
    m_orden.erase(std::remove_if(m_orden.begin(), m_orden.end(),
                                 [this](const tOrdenColumna &o) { return !sePuedeOrdenar(o.columna); }),
                  m_orden.end());
    Recargar();
    endResetModel();
    Calcular_Resumenes();
}

// --- sorting ---

bool tModeloGrid::sePuedeOrdenar(int columna) const
{
    if (columna < 0 || columna >= m_columnas.size())
        return false;
    const tColumnaGrid &c = m_columnas[columna];
    if (!c.ordenable)
        return false;
    // In load-all mode every sortable column can be sorted, since aplicarEnMemoria works out
    // spans, lookups and descriptions itself.
    if (!m_modoGrid)
        return true;
    // In grid mode the engine sorts: only stored fields, and spans it can work out itself.
    if (c.calculado)
        return Ordena_Por_Lapso(c);
    // A lookup column is excluded because its shown value comes from another table.
    return !c.busqueda.valida() && Es_Identificador(c.nombreCampo);
}

void tModeloGrid::fijarOrden(const QVector<tOrdenColumna> &orden)
{
    QVector<tOrdenColumna> validas;
    // Only sortable columns are kept, each once with its first direction: {2 asc, 2 desc, 5 asc}
    // becomes {2 asc, 5 asc} when both columns can be sorted.
    for (const tOrdenColumna &o : orden) {
        const bool repetida = std::any_of(validas.begin(), validas.end(),
                                          [&](const tOrdenColumna &v) { return v.columna == o.columna; });
        if (sePuedeOrdenar(o.columna) && !repetida)
            validas << o;
    }
    if (validas == m_orden)
        return;
    m_orden = validas;
    // Every header section is refreshed so the sort indicators all update.
    if (!m_columnas.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columnas.size()) - 1);
    aplicarOrden();
    emit ordenCambiado();
}

void tModeloGrid::Agregar_Orden(int columna, Qt::SortOrder orden)
{
    QVector<tOrdenColumna> nuevo = m_orden;
    auto it = std::find_if(nuevo.begin(), nuevo.end(), [&](const tOrdenColumna &o) { return o.columna == columna; });
    // A column already in the sort flips its direction and keeps its place; a new column is
    // appended as the last key.
    if (it != nuevo.end())
        it->orden = it->orden == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        nuevo.append({columna, orden});
    fijarOrden(nuevo);
}

void tModeloGrid::sort(int columna, Qt::SortOrder orden)
{
    // A negative column clears the sort; otherwise that column becomes the only key.
    fijarOrden(columna < 0 ? QVector<tOrdenColumna>() : QVector<tOrdenColumna>{{columna, orden}});
}

void tModeloGrid::aplicarOrden()
{
    // Grid mode hands the sort to alCambiarOrden and touches no rows itself.
    if (m_modoGrid) {
        if (alCambiarOrden)
            alCambiarOrden(*this);
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are mapped to records before sorting and back to their new rows after, so
    // the selection and current cell follow their records; a record no longer shown gets an
    // invalid index.
    const QModelIndexList antes = persistentIndexList();
    QVector<int> registros;
    for (const QModelIndex &i : antes)
        registros << d->visibles.value(i.row(), -1);
    aplicarEnMemoria();
    QModelIndexList despues;
    for (int k = 0; k < antes.size(); ++k) {
        const int fila = registros[k] >= 0 ? d->filaDeRegistro.value(registros[k], -1) : -1;
        despues << (fila >= 0 ? index(fila, antes[k].column()) : QModelIndex());
    }
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- filter ---

bool tModeloGrid::sePuedeFiltrar(int columna) const
{
    return columna >= 0 && columna < m_columnas.size() && m_columnas[columna].filtrable
        && !m_columnas[columna].calculado;
}

void tModeloGrid::fijarFiltro(const tCriterioFiltro &criterio)
{
    // An equal criterion changes nothing and emits nothing.
    if (criterio == m_filtro)
        return;
    m_filtro = criterio;
    aplicarFiltro();
    emit filtroCambiado();
}

void tModeloGrid::aplicarFiltro()
{
    if (m_modoGrid) {
        if (alCambiarFiltro)
            alCambiarFiltro(*this);
        return;
    }
    // In memory a filter changes the row count, so it needs a full reset rather than a layout
    // change, and the summaries are recomputed afterwards.
    beginResetModel();
    aplicarEnMemoria();
    endResetModel();
    Calcular_Resumenes();
}

// --- reading ---

void tModeloGrid::Recargar()
{
    // Every derived table is cleared first, so a missing or inactive data set leaves an empty
    // model with every slot at -1.
    d->filas.clear();
    d->visibles.clear();
    d->filaDeRegistro.clear();
    d->ranuraDeCampo.clear();
    d->ranuras = QVector<int>(m_columnas.size(), -1);
    d->ranurasClaveBusqueda = QVector<int>(m_columnas.size(), -1);
    d->busquedas = QVector<QHash<QString, QVariant>>(m_columnas.size());
    d->ranuraClave = -1;
    d->numFilas = 0;
    if (m_resumenes.size() != m_columnas.size())
        m_resumenes = QVector<QVariant>(m_columnas.size());
    if (!m_dataset || !m_dataset->activo())
        return;
    if (m_columnas.isEmpty())
        Crear_Columnas();
    const QList<tCampo *> campos = m_dataset->Campos();
    // Field names are stored lower-cased, so every lookup by name ignores case.
    for (int i = 0; i < campos.size(); ++i)
        d->ranuraDeCampo.insert(campos[i]->nombre().toLower(), i);
    d->ranuraClave = d->ranuraDeCampo.value(m_dataset->campoClave().toLower(), -1);
    for (int c = 0; c < m_columnas.size(); ++c) {
        tColumnaGrid &col = m_columnas[c];
        d->ranuras[c] = d->ranuraDeCampo.value(col.nombreCampo.toLower(), -1);
        if (d->ranuras[c] >= 0) {
            // A column bound to a field takes the field's type and calculated flag; it takes the
            // field's span fields only when the column sets none.
            col.tipo = campos[d->ranuras[c]]->tipo();
            col.calculado = campos[d->ranuras[c]]->calculado();
            if (col.lapsoDesde.isEmpty()) {
                col.lapsoDesde = campos[d->ranuras[c]]->lapsoDesde();
                col.lapsoHasta = campos[d->ranuras[c]]->lapsoHasta();
            }
        }
        if (col.busqueda.valida()) {
            d->ranurasClaveBusqueda[c] = d->ranuraDeCampo.value(col.busqueda.campoClave.toLower(), -1);
            const tBusquedaColumna &b = col.busqueda;
            // The lookup's table and field names go into the SQL text, so the query is skipped
            // unless all three are identifiers.
            if (!Es_Identificador(b.tabla) || !Es_Identificador(b.campoClaveBusqueda) || !Es_Identificador(b.campoResultado))
                continue;
            try {
                const tResultadoBd r = m_dataset->conexion()->ejecutar(
                    QStringLiteral("SELECT %1, %2 FROM %3").arg(b.campoClaveBusqueda, b.campoResultado, b.tabla));
                // Results are keyed by claveTexto, so a key value read from the data set finds its
                // result whatever its variant type.
                for (const auto &f : r.filas)
                    d->busquedas[c].insert(claveTexto(f.value(0)), f.value(1));
            } catch (const tErrorBd &) {
                // A lookup table that cannot be read leaves the column empty.
            }
        }
    }
    if (m_modoGrid) {
        // Grid mode reads values on demand, so only the record count is kept.
        d->numFilas = m_dataset->Num_Registros();
        return;
    }
    cargarTodo();
    aplicarEnMemoria();
}

void tModeloGrid::cargarTodo()
{
    // Every value is copied once; later reads in load-all mode never go back to the data set.
    const int n = m_dataset->Num_Registros();
    const int campos = m_dataset->Num_Campos();
    d->filas.reserve(n);
    for (int i = 0; i < n; ++i) {
        QVector<QVariant> fila(campos);
        for (int c = 0; c < campos; ++c)
            fila[c] = m_dataset->Valor_En_Fila(i, c);
        d->filas << fila;
    }
}

// The rows that pass the filter, in the sort order (ties keep the data set's order).
void tModeloGrid::aplicarEnMemoria()
{
    d->visibles.clear();
    d->filaDeRegistro = QVector<int>(d->filas.size(), -1);
    auto valorCampo = [this](int registro, const QString &campo) {
        // Filter and span fields are found by name, so they need not be shown as columns; an
        // unknown name reads as null.
        const int ranura = d->ranuraDeCampo.value(campo.toLower(), -1);
        return ranura >= 0 ? d->filas[registro].value(ranura) : QVariant();
    };
    for (int r = 0; r < d->filas.size(); ++r)
        if (m_filtro.Cumple([&](const QString &campo) { return valorCampo(r, campo); }))
            d->visibles << r;
    if (!m_orden.isEmpty()) {
        // Sort keys read once per row: the shown value for lookups and image combos, the days
        // of a span between two fields, the start of a span to today (which orders the other
        // way, and then, as the last sort column, ends with the key as the engine does).
        QVector<bool> ascendente;
        // A span to today runs the other way: a later start means a shorter span, so ascending
        // span order is descending start, and the XOR flips the direction.
        for (const tOrdenColumna &o : std::as_const(m_orden))
            ascendente << ((o.orden == Qt::AscendingOrder) != Lapso_Hasta_Hoy(m_columnas[o.columna]));
        // When the last sort column is a span to today, the key field is added as a final key in
        // that same direction.
        const bool desempateClave = d->ranuraClave >= 0 && Lapso_Hasta_Hoy(m_columnas[m_orden.last().columna]);
        if (desempateClave)
            ascendente << ascendente.last();
        // Keys are indexed by record number and filled only for the records that passed the
        // filter.
        QVector<QVector<QVariant>> claves(d->filas.size());
        for (int r : std::as_const(d->visibles)) {
            QVector<QVariant> &k = claves[r];
            for (const tOrdenColumna &o : std::as_const(m_orden)) {
                const tColumnaGrid &col = m_columnas[o.columna];
                QVariant v = valorFila(r, d->ranuras[o.columna]);
                if (Lapso_Hasta_Hoy(col))
                    v = Momento_Lapso(valorCampo(r, col.lapsoDesde));
                else if (Ordena_Por_Lapso(col))
                    v = Dias_Lapso(valorCampo(r, col.lapsoDesde), valorCampo(r, col.lapsoHasta));
                else if (col.busqueda.valida())
                    v = d->busquedas[o.columna].value(claveTexto(valorFila(r, d->ranurasClaveBusqueda[o.columna])));
                else if (!col.elementos.isEmpty())
                    v = Texto_Valor(o.columna, v);
                // Texts are upper-cased once here, not in every comparison.
                if (v.typeId() == QMetaType::QString)
                    v = Mayusculas(v.toString());
                k << v;
            }
            if (desempateClave)
                k << valorFila(r, d->ranuraClave);
        }
        // A stable sort keeps equal rows in the data set's order.
        std::stable_sort(d->visibles.begin(), d->visibles.end(), [&](int a, int b) {
            for (int i = 0; i < ascendente.size(); ++i) {
                const int c = compararValores(claves[a][i], claves[b][i]);
                if (c != 0)
                    return ascendente[i] ? c < 0 : c > 0;
            }
            return false;
        });
    }
    // Inverse map: each shown record gets its row, and filtered-out records stay at -1.
    for (int i = 0; i < d->visibles.size(); ++i)
        d->filaDeRegistro[d->visibles[i]] = i;
    d->numFilas = int(d->visibles.size());
}

// A field slot of a record: the record number in load-all mode is the record itself.
QVariant tModeloGrid::valorFila(int registro, int ranura) const
{
    if (ranura < 0 || !m_dataset)
        return QVariant();
    // In grid mode values come straight from the data set at that record number.
    if (m_modoGrid)
        return m_dataset->Valor_En_Fila(registro, ranura);
    return registro >= 0 && registro < d->filas.size() ? d->filas[registro].value(ranura) : QVariant();
}

int tModeloGrid::campoDe(int columna) const { return d->ranuras.value(columna, -1); }

QVariant tModeloGrid::Valor(int fila, int columna) const
{
    if (fila < 0 || fila >= d->numFilas || columna < 0 || columna >= m_columnas.size())
        return QVariant();
    // In grid mode a shown row is the record itself; in load-all mode visibles maps it.
    const int registro = m_modoGrid ? fila : d->visibles[fila];
    // A lookup column shows the result found for the row's key value, or null when the key has no
    // match.
    if (m_columnas[columna].busqueda.valida())
        return d->busquedas[columna].value(claveTexto(valorFila(registro, d->ranurasClaveBusqueda[columna])));
    return valorFila(registro, campoDe(columna));
}

QVariant tModeloGrid::Clave(int fila) const
{
    if (fila < 0 || fila >= d->numFilas)
        return QVariant();
    return valorFila(m_modoGrid ? fila : d->visibles[fila], d->ranuraClave);
}

QString tModeloGrid::Texto_Valor(int columna, const QVariant &valor) const
{
    if (valor.isNull())
        return QString();
    if (columna >= 0 && columna < m_columnas.size()) {
        // A matching element's description wins; each element value is converted to the value's
        // type before the comparison.
        for (const tElementoColumna &e : m_columnas[columna].elementos)
            if (compararValores(comoTipoDe(e.valor, valor), valor) == 0)
                return e.descripcion;
    }
    const QLocale locale;
    if (esMoneda(valor)) {
        // Two decimals, or as many of the four kept as the amount needs.
        const qint64 v = valor.value<tMoneda>().Diezmilesimas();
        // Based on the ten-thousandths: 12345 (1.2345) gives 4 decimals, 12340 gives 3 and 12300
        // gives 2.
        const int decimales = v % 100 != 0 ? (v % 10 != 0 ? 4 : 3) : 2;
        return locale.toString(valor.value<tMoneda>().Real(), 'f', decimales);
    }
    switch (valor.typeId()) {
    case QMetaType::Bool: return valor.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    // Up to 15 significant digits, in the user's locale.
    case QMetaType::Double: return locale.toString(valor.toDouble(), 'g', 15);
    case QMetaType::QDate: return locale.toString(valor.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime: return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return locale.toString(valor.toDateTime(), QLocale::ShortFormat);
    // Byte arrays have no text; image columns pass their content through RolImagen.
    case QMetaType::QByteArray: return QString();
    default: return valor.toString();
    }
}

// --- current record ---

int tModeloGrid::filaActual() const
{
    // Num_Registro is one-based, with 0 or less meaning no record. The result is a zero-based
    // shown row, or -1 when the record is filtered out or beyond the rows.
    if (!m_dataset || !m_dataset->activo() || m_dataset->Num_Registro() <= 0)
        return -1;
    const int registro = m_dataset->Num_Registro() - 1;
    if (m_modoGrid)
        return registro < d->numFilas ? registro : -1;
    return d->filaDeRegistro.value(registro, -1);
}

void tModeloGrid::fijarFilaActual(int fila)
{
    // Out-of-range rows and the row already current are ignored, so no needless move reaches the
    // data set.
    if (!m_dataset || !m_dataset->activo() || fila < 0 || fila >= d->numFilas || fila == filaActual())
        return;
    // Back to the data set's one-based record number.
    m_dataset->Ir_A_Registro((m_modoGrid ? fila : d->visibles[fila]) + 1);
}

void tModeloGrid::alCambiarDatos()
{
    // Any data change rebuilds the whole model with a reset; there is no per-row update.
    beginResetModel();
    Recargar();
    endResetModel();
    Calcular_Resumenes();
}

void tModeloGrid::alCambiarRegistro() { emit filaActualCambiada(filaActual()); }

// --- summaries ---

bool tModeloGrid::tieneResumenes() const
{
    return std::any_of(m_columnas.begin(), m_columnas.end(),
                       [](const tColumnaGrid &c) { return c.resumen != tTipoResumen::Ninguno; });
}

void tModeloGrid::fijarResumenesIgnoranVacios(bool valor)
{
    if (valor == m_ignorarVacios)
        return;
    m_ignorarVacios = valor;
    Calcular_Resumenes();
}

QVariant tModeloGrid::Valor_Resumen(int columna) const { return m_resumenes.value(columna); }

void tModeloGrid::fijarValorResumen(int columna, const QVariant &valor)
{
    if (columna >= 0 && columna < m_resumenes.size())
        m_resumenes[columna] = valor;
}

void tModeloGrid::Calcular_Resumenes()
{
    // Summaries are cleared first, so a model with no summary columns or no data still emits
    // resumenesCambiados with empty values.
    m_resumenes = QVector<QVariant>(m_columnas.size());
    if (tieneResumenes() && m_dataset && m_dataset->activo()) {
        if (m_modoGrid) {
            if (alCalcularResumenes)
                alCalcularResumenes(*this);
        } else {
            for (int c = 0; c < m_columnas.size(); ++c) {
                if (m_columnas[c].resumen == tTipoResumen::Ninguno)
                    continue;
                QVector<QVariant> valores;
                valores.reserve(d->numFilas);
                for (int f = 0; f < d->numFilas; ++f)
                    valores << Valor(f, c);
                // The average is over the values there, as the engines' AVG takes it in grid
                // mode: a view shows the same footer whichever way it loads.
                const tTipoResumen tipo = m_columnas[c].resumen;
                // Media always ignores empty values; every other kind follows m_ignorarVacios.
                m_resumenes[c] = Calcular_Resumen(valores, tipo, m_ignorarVacios || tipo == tTipoResumen::Media);
            }
        }
    }
    emit resumenesCambiados();
}

QVector<tElementoColumna> tModeloGrid::Lista_Valores(int columna)
{
    if (columna < 0 || columna >= m_columnas.size() || !m_dataset || !m_dataset->activo())
        return {};
    if (m_modoGrid)
        return alPedirListaValores ? alPedirListaValores(*this, columna) : QVector<tElementoColumna>();
    const tColumnaGrid &col = m_columnas[columna];
    const bool busqueda = col.busqueda.valida();
    // A lookup lists the distinct key values with their looked-up texts; any other column lists
    // its distinct values with their shown texts.
    const int ranura = busqueda ? d->ranurasClaveBusqueda[columna] : d->ranuras[columna];
    QVector<tElementoColumna> lista;
    QSet<QString> vistos;
    for (int r = 0; r < d->filas.size(); ++r) {
        const QVariant v = valorFila(r, ranura);
        if (Valor_Vacio(v))
            continue;
        const QString clave = claveTexto(v);
        // Duplicates are detected by claveTexto, so values of different variant types with the
        // same key text count once.
        if (vistos.contains(clave))
            continue;
        vistos.insert(clave);
        const QString texto = busqueda ? claveTexto(d->busquedas[columna].value(clave)) : Texto_Valor(columna, v);
        // Entries whose text is empty, such as a lookup key without a match, are left out.
        if (!texto.isEmpty())
            lista.append({v, texto});
    }
    // Lookup and element columns sort by the shown text; the others sort by value.
    const bool porTexto = busqueda || !col.elementos.isEmpty();
    std::stable_sort(lista.begin(), lista.end(), [porTexto](const tElementoColumna &a, const tElementoColumna &b) {
        return porTexto ? compararTextos(a.descripcion, b.descripcion) < 0 : compararValores(a.valor, b.valor) < 0;
    });
    return lista;
}

// --- QAbstractItemModel ---

int tModeloGrid::rowCount(const QModelIndex &padre) const
{
    // A flat table: only the invalid root index has rows.
    return padre.isValid() ? 0 : d->numFilas;
}

int tModeloGrid::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(m_columnas.size());
}

QVariant tModeloGrid::data(const QModelIndex &indice, int rol) const
{
    // Invalid indexes, and any index that has a parent, give no data.
    if (!checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int c = indice.column();
    const tColumnaGrid &col = m_columnas[c];
    switch (rol) {
    case Qt::DisplayRole:
        // Blob columns show no text; their content goes out through RolImagen.
        return col.tipo == tTipoCampo::Blob ? QVariant() : QVariant(Texto_Valor(c, Valor(indice.row(), c)));
    case Qt::EditRole:
    // EditRole and RolValor give the raw value, before descriptions and formatting.
    case RolValor:
        return Valor(indice.row(), c);
    case RolNombreCampo:
        return col.nombreCampo;
    case RolImagen:
        return col.tipo == tTipoCampo::Blob ? Valor(indice.row(), c) : QVariant();
    case RolClave:
        return Clave(indice.row());
    case Qt::TextAlignmentRole:
        return QVariant(int(Alineacion_Columna(col)));
    default:
        return QVariant();
    }
}

QVariant tModeloGrid::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (orientacion != Qt::Horizontal || seccion < 0 || seccion >= m_columnas.size())
        return QAbstractTableModel::headerData(seccion, orientacion, rol);
    const tColumnaGrid &col = m_columnas[seccion];
    switch (rol) {
    case Qt::DisplayRole:
        // The caption is the column's title, else the field's label, else the field name.
        if (!col.titulo.isEmpty())
            return col.titulo;
        if (m_dataset)
            if (tCampo *campo = m_dataset->Buscar_Campo(col.nombreCampo))
                return campo->etiqueta();
        return col.nombreCampo;
    case RolNombreCampo:
        return col.nombreCampo;
    // Gives the column's direction when it is part of the sort, null otherwise.
    case Qt::InitialSortOrderRole: {
        for (const tOrdenColumna &o : m_orden)
            if (o.columna == seccion)
                return int(o.orden);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags tModeloGrid::flags(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    // Cells are never editable: ItemIsEditable is not among the flags.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace vandolin

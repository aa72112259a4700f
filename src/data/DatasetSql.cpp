// The SQL side of the data set: reading the pieces of its SQL text (the ORDER BY, the first
// table, whether it reads one table only, the joins a statement can do without) and building
// the statements that count, page and locate its rows.

#include "data/Dataset.h"

#include "data/Dialecto.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

namespace vandolin {

namespace {

// The text with everything that is not at the outer level blanked out: quoted texts and
// names, comments and the insides of parentheses.  Positions stay the same, so a keyword found
// in the mask is a keyword of the outer statement.
QString mascara(const QString &sql)
{
    QString m(sql.size(), QLatin1Char(' '));
    enum { Normal, Comilla, Nombre, Linea, Bloque } estado = Normal;
    int nivel = 0;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar sig = i + 1 < sql.size() ? sql[i + 1] : QChar();
        switch (estado) {
        case Normal:
            if (c == QLatin1Char('\'')) estado = Comilla;
            else if (c == QLatin1Char('"')) estado = Nombre;
            else if (c == QLatin1Char('-') && sig == QLatin1Char('-')) estado = Linea;
            else if (c == QLatin1Char('/') && sig == QLatin1Char('*')) estado = Bloque;
            else if (c == QLatin1Char('(')) ++nivel;
            else if (c == QLatin1Char(')')) nivel = qMax(0, nivel - 1);
            else if (nivel == 0) m[i] = c;
            break;
        case Comilla: if (c == QLatin1Char('\'')) estado = Normal; break;
        case Nombre: if (c == QLatin1Char('"')) estado = Normal; break;
        case Linea: if (c == QLatin1Char('\n')) estado = Normal; break;
        case Bloque: if (c == QLatin1Char('*') && sig == QLatin1Char('/')) { ++i; estado = Normal; } break;
        }
    }
    return m;
}

const QRegularExpression &patronOrden()
{
    static const QRegularExpression p(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    return p;
}

QString sinPuntoYComa(QString texto)
{
    texto = texto.trimmed();
    while (texto.endsWith(QLatin1Char(';')))
        texto = texto.left(texto.size() - 1).trimmed();
    return texto;
}

// The text split at its last outer ORDER BY: what comes before and the list after it (empty
// without one).
void partirOrden(const QString &sql, QString &base, QString &orden)
{
    const QString texto = sinPuntoYComa(sql);
    const QString m = mascara(texto);
    QRegularExpressionMatch ultima;
    for (auto it = patronOrden().globalMatch(m); it.hasNext();)
        ultima = it.next();
    base = ultima.hasMatch() ? texto.left(ultima.capturedStart()).trimmed() : texto;
    orden = ultima.hasMatch() ? texto.mid(ultima.capturedEnd()).trimmed() : QString();
}

// ORDER BY items split at the outer commas.
QStringList partesOrden(const QString &orden)
{
    const QString m = mascara(orden);
    QStringList partes;
    int inicio = 0;
    for (int i = 0; i <= m.size(); ++i) {
        if (i == m.size() || m[i] == QLatin1Char(',')) {
            const QString parte = orden.mid(inicio, i - inicio).trimmed();
            if (!parte.isEmpty())
                partes << parte;
            inicio = i + 1;
        }
    }
    return partes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Joins a statement can do without
//
// A left outer join on the key of the joined rows neither adds rows nor takes any away.  When
// nothing a statement uses (its condition, its order, the filter, the columns it reads) comes
// from such a join, the statement gives the same rows without it, and the engine reads one
// table (often one index of it) instead of following every join for every row.  Only a plain
// "SELECT items FROM table [joins] [WHERE ...]", possibly wrapped in "SELECT * FROM (...) alias
// [WHERE ...]", is taken apart; anything else is used whole.

namespace {

struct tToken
{
    enum Tipo { Palabra, Grupo, Otro };
    Tipo tipo = Otro;
    QString texto; // a group keeps its parentheses, a quoted name its quotes
    int inicio = 0;
    int fin = 0;   // one past its last character
    bool es(const char *palabra) const
    {
        return tipo == Palabra && texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
    }
    bool esUna(std::initializer_list<const char *> palabras) const
    {
        return std::any_of(palabras.begin(), palabras.end(), [this](const char *p) { return es(p); });
    }
};

bool empiezaComentario(const QString &s, int i)
{
    return i + 1 < s.size() && ((s[i] == QLatin1Char('-') && s[i + 1] == QLatin1Char('-'))
                                || (s[i] == QLatin1Char('/') && s[i + 1] == QLatin1Char('*')));
}

int finComentario(const QString &s, int i)
{
    const bool linea = s[i] == QLatin1Char('-');
    const int f = linea ? s.indexOf(QLatin1Char('\n'), i) : s.indexOf(QLatin1String("*/"), i + 2);
    return f < 0 ? int(s.size()) : f + (linea ? 1 : 2);
}

// Past the closing quote of a quoted text or name (a doubled quote stays inside).
int finComillas(const QString &s, int i)
{
    const QChar comilla = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] != comilla)
            continue;
        if (i + 1 < s.size() && s[i + 1] == comilla)
            ++i;
        else
            return i + 1;
    }
    return int(s.size());
}

int finGrupo(const QString &s, int i)
{
    int nivel = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = finComillas(s, i);
            continue;
        }
        if (empiezaComentario(s, i)) {
            i = finComentario(s, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++nivel;
        else if (c == QLatin1Char(')') && --nivel == 0)
            return i + 1;
        ++i;
    }
    return int(s.size());
}

bool parteDeNombre(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The outer-level tokens of an SQL text; a parenthesised part is one token.
QVector<tToken> tokensSql(const QString &s)
{
    QVector<tToken> r;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (empiezaComentario(s, i)) {
            i = finComentario(s, i);
            continue;
        }
        tToken t;
        t.inicio = i;
        if (c == QLatin1Char('(')) {
            t.tipo = tToken::Grupo;
            i = finGrupo(s, i);
        } else if (c == QLatin1Char('"')) {
            t.tipo = tToken::Palabra;
            i = finComillas(s, i);
        } else if (c == QLatin1Char('\'')) {
            i = finComillas(s, i);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            t.tipo = tToken::Palabra;
            while (i < s.size() && parteDeNombre(s[i]))
                ++i;
        } else if (c.isDigit()) {
            while (i < s.size() && (parteDeNombre(s[i]) || s[i] == QLatin1Char('.')))
                ++i;
        } else {
            ++i;
        }
        t.fin = i;
        t.texto = s.mid(t.inicio, i - t.inicio);
        r << t;
    }
    return r;
}

QString interiorGrupo(const tToken &t)
{
    return t.texto.endsWith(QLatin1Char(')')) ? t.texto.mid(1, t.texto.size() - 2) : t.texto.mid(1);
}

// A name as the engines compare them here: without quotes, without regard to case.
QString nombreSql(const QString &palabra)
{
    QString n = palabra;
    if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
        n = n.mid(1, n.size() - 2);
    return n.toLower();
}

bool esPunto(const QVector<tToken> &t, int i)
{
    return i >= 0 && i < t.size() && t[i].tipo == tToken::Otro && t[i].texto == QLatin1String(".");
}

QString trozo(const QString &sql, const QVector<tToken> &t, int desde, int hasta)
{
    return sql.mid(t[desde].inicio, t[hasta - 1].fin - t[desde].inicio);
}

// The names a text mentions, also inside its parentheses.
struct tReferencias
{
    QSet<QString> calificadores; // before a "." (tables and aliases)
    QSet<QString> sueltas;       // neither before nor after a "."
    QSet<QString> todas;         // every name
};

void anotarReferencias(const QString &sql, tReferencias &r)
{
    const QVector<tToken> t = tokensSql(sql);
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].tipo == tToken::Grupo) {
            anotarReferencias(interiorGrupo(t[i]), r);
            continue;
        }
        if (t[i].tipo != tToken::Palabra)
            continue;
        const QString n = nombreSql(t[i].texto);
        r.todas << n;
        if (esPunto(t, i + 1))
            r.calificadores << n;
        else if (!esPunto(t, i - 1))
            r.sueltas << n;
    }
}

bool seCruzan(const QSet<QString> &a, const QSet<QString> &b)
{
    return std::any_of(a.begin(), a.end(), [&](const QString &n) { return b.contains(n); });
}

struct tItemSql
{
    QString texto;
    QString nombre;              // lower case; empty when unknown
    bool estrella = false;       // "*" or "alias.*"
    bool columna = false;        // a plain column (or name), under a name of its own or not
    QString columnaLeida;        // lower case: the column it reads, for a plain column
};

struct tUnionSql
{
    QString texto;               // from LEFT / INNER / JOIN to the end of its ON condition
    QString alias;               // lower case: how the statement names the joined rows
    QString condicion;           // the ON condition
    QSet<QString> columnas;      // lower case: the columns it brings
    bool prescindible = false;   // a left join on the joined rows' key, with known columns
    bool tabla = false;          // joins a table directly (not a subquery)
};

} // namespace

struct tSelectAnalizada
{
    // A wrapper: SELECT * FROM (interior) alias [WHERE condicion].
    std::shared_ptr<const tSelectAnalizada> interior;
    QString aliasInterior;
    // Otherwise: SELECT items FROM principal uniones [WHERE condicion].
    QVector<tItemSql> items;
    bool estrellaSuelta = false; // a bare "*", which brings the joined columns too
    QString principal;           // the main table and its alias, as written
    QString tablaPrincipal;      // lower case
    QVector<tUnionSql> uniones;
    QString condicion;

    // Every row of the main table gives exactly one row (no join can repeat one).
    bool filasUnicas() const
    {
        if (interior)
            return interior->filasUnicas();
        return std::all_of(uniones.begin(), uniones.end(), [](const tUnionSql &u) { return u.prescindible; });
    }
    bool unionTabla() const
    {
        if (interior)
            return interior->unionTabla();
        return std::any_of(uniones.begin(), uniones.end(), [](const tUnionSql &u) { return u.tabla; });
    }
    // The name under which a single-table select gives its table's key (empty when it does not).
    QString nombreClave() const
    {
        const auto def = Definicion_Tabla(tablaPrincipal);
        if (interior || !uniones.isEmpty() || !def)
            return QString();
        const QString clave = def->campoClave.toLower();
        for (const tItemSql &i : items) {
            if (i.estrella)
                return clave;
            if (i.columna && i.columnaLeida == clave)
                return i.nombre;
        }
        return QString();
    }
    // The lower-case names of the columns it gives; empty when not known.
    QSet<QString> columnas() const
    {
        QSet<QString> r;
        const auto def = Definicion_Tabla(tablaPrincipal);
        for (const tItemSql &i : items) {
            if (i.estrella && !def)
                return {};
            if (i.estrella)
                for (const tDefCampo &c : def->campos)
                    r << c.nombre.toLower();
            else if (i.nombre.isEmpty())
                return {};
            else
                r << i.nombre;
        }
        return r;
    }
};

namespace {

std::shared_ptr<const tSelectAnalizada> analizar(const QString &sql);

tItemSql leerItem(const QString &sql, const QVector<tToken> &t, int desde, int hasta)
{
    tItemSql item;
    item.texto = trozo(sql, t, desde, hasta);
    const int n = hasta - desde;
    if ((n == 1 && t[desde].texto == QLatin1String("*"))
        || (n == 3 && t[desde].tipo == tToken::Palabra && esPunto(t, desde + 1) && t[desde + 2].texto == QLatin1String("*"))) {
        item.estrella = true;
        return item;
    }
    int finExpresion = hasta;
    if (n >= 3 && t[hasta - 2].es("as") && t[hasta - 1].tipo == tToken::Palabra) {
        item.nombre = nombreSql(t[hasta - 1].texto);
        finExpresion = hasta - 2;
    } else if (n == 2 && t[desde].tipo == tToken::Palabra && t[desde + 1].tipo == tToken::Palabra) {
        item.nombre = nombreSql(t[desde + 1].texto);
        finExpresion = desde + 1;
    } else if (n == 4 && t[desde + 3].tipo == tToken::Palabra && esPunto(t, desde + 1)) {
        item.nombre = nombreSql(t[desde + 3].texto);
        finExpresion = desde + 3;
    }
    const int m = finExpresion - desde;
    const bool palabras = t[finExpresion - 1].tipo == tToken::Palabra && t[desde].tipo == tToken::Palabra;
    if (palabras && (m == 1 || (m == 3 && esPunto(t, desde + 1)))) {
        item.columna = true;
        item.columnaLeida = nombreSql(t[finExpresion - 1].texto);
        if (item.nombre.isEmpty())
            item.nombre = item.columnaLeida;
    }
    return item;
}

bool leerItems(const QString &sql, const QVector<tToken> &t, int desde, int hasta, tSelectAnalizada &s)
{
    int inicio = desde;
    for (int i = desde; i <= hasta; ++i) {
        if (i < hasta && !(t[i].tipo == tToken::Otro && t[i].texto == QLatin1String(",")))
            continue;
        if (i == inicio)
            return false;
        s.items << leerItem(sql, t, inicio, i);
        s.estrellaSuelta |= s.items.last().estrella && i - inicio == 1;
        inicio = i + 1;
    }
    return !s.items.isEmpty();
}

bool terminaUnion(const tToken &t)
{
    return t.esUna({"left", "inner", "join", "cross", "natural", "right", "full"});
}

// "x.a = y.b" (in parentheses or not) with one side the joined rows' key.
bool unePorClave(const QString &condicion, const QString &alias, const QString &clave)
{
    QVector<tToken> t = tokensSql(condicion);
    while (t.size() == 1 && t[0].tipo == tToken::Grupo)
        t = tokensSql(interiorGrupo(t[0]));
    if (t.size() != 7 || t[3].texto != QLatin1String("=") || !esPunto(t, 1) || !esPunto(t, 5))
        return false;
    const auto es = [&](int i) {
        return t[i].tipo == tToken::Palabra && t[i + 2].tipo == tToken::Palabra && nombreSql(t[i].texto) == alias
            && nombreSql(t[i + 2].texto) == clave;
    };
    return es(0) != es(4);
}

// The joined rows of a join: a table or a single-table subquery; their columns and key name.
void leerDerecha(const tToken &derecha, tUnionSql &u, QString &clave)
{
    if (derecha.tipo == tToken::Palabra) {
        const auto def = Definicion_Tabla(nombreSql(derecha.texto));
        if (def) {
            for (const tDefCampo &c : def->campos)
                u.columnas << c.nombre.toLower();
            clave = def->campoClave.toLower();
        }
        return;
    }
    const auto sub = analizar(interiorGrupo(derecha));
    if (sub) {
        u.columnas = sub->columnas();
        clave = sub->nombreClave();
    }
}

bool leerUniones(const QString &sql, const QVector<tToken> &t, int i, int hasta, tSelectAnalizada &s)
{
    while (i < hasta) {
        tUnionSql u;
        const int inicio = i;
        bool izquierda = false;
        if (t[i].es("left")) {
            izquierda = true;
            if (++i < hasta && t[i].es("outer"))
                ++i;
        } else if (t[i].es("inner")) {
            ++i;
        }
        if (i >= hasta || !t[i].es("join") || ++i >= hasta)
            return false;
        const tToken &derecha = t[i++];
        if ((derecha.tipo == tToken::Palabra && esPunto(t, i)) || derecha.tipo == tToken::Otro)
            return false;
        u.tabla = derecha.tipo == tToken::Palabra;
        u.alias = u.tabla ? nombreSql(derecha.texto) : QString();
        if (i < hasta && t[i].es("as"))
            ++i;
        if (i < hasta && t[i].tipo == tToken::Palabra && !t[i].es("on"))
            u.alias = nombreSql(t[i++].texto);
        if (u.alias.isEmpty() || i >= hasta || !t[i].es("on"))
            return false;
        const int inicioCondicion = ++i;
        while (i < hasta && !terminaUnion(t[i]))
            ++i;
        if (i == inicioCondicion)
            return false;
        u.condicion = trozo(sql, t, inicioCondicion, i);
        u.texto = trozo(sql, t, inicio, i);
        QString clave;
        leerDerecha(derecha, u, clave);
        u.prescindible = izquierda && !clave.isEmpty() && !u.columnas.isEmpty() && unePorClave(u.condicion, u.alias, clave);
        s.uniones << u;
    }
    return true;
}

bool leerDesde(const QString &sql, const QVector<tToken> &t, int i, int hasta, tSelectAnalizada &s)
{
    if (i >= hasta || t[i].tipo != tToken::Palabra || esPunto(t, i + 1))
        return false;
    const int inicio = i;
    s.tablaPrincipal = nombreSql(t[i++].texto);
    if (i < hasta && t[i].es("as") && (++i >= hasta || t[i].tipo != tToken::Palabra))
        return false;
    if (i < hasta && t[i].tipo == tToken::Palabra && !terminaUnion(t[i]))
        ++i;
    s.principal = trozo(sql, t, inicio, i);
    return leerUniones(sql, t, i, hasta, s);
}

// The wrapper form: SELECT * FROM (interior) alias.
bool leerEnvoltura(const QVector<tToken> &t, int i, int hasta, tSelectAnalizada &s)
{
    if (s.items.size() != 1 || !s.estrellaSuelta)
        return false;
    s.interior = analizar(interiorGrupo(t[i++]));
    if (i < hasta && t[i].es("as"))
        ++i;
    if (!s.interior || i + 1 != hasta || t[i].tipo != tToken::Palabra)
        return false;
    s.aliasInterior = t[i].texto;
    return true;
}

std::shared_ptr<const tSelectAnalizada> analizar(const QString &sql)
{
    const QVector<tToken> t = tokensSql(sql);
    if (t.size() < 4 || !t[0].es("select") || t[1].esUna({"distinct", "all"}))
        return nullptr;
    int desde = -1, donde = -1;
    for (int i = 1; i < t.size(); ++i) {
        if (t[i].esUna({"group", "having", "order", "limit", "offset", "union", "intersect", "except", "window",
                        "fetch", "for", "into", "values"}))
            return nullptr;
        if (desde < 0 && t[i].es("from"))
            desde = i;
        else if (desde >= 0 && donde < 0 && t[i].es("where"))
            donde = i;
    }
    const int finDesde = donde < 0 ? int(t.size()) : donde;
    if (desde < 2 || desde + 1 >= finDesde || donde + 1 == t.size())
        return nullptr;
    auto s = std::make_shared<tSelectAnalizada>();
    if (donde >= 0)
        s->condicion = trozo(sql, t, donde + 1, int(t.size()));
    if (!leerItems(sql, t, 1, desde, *s))
        return nullptr;
    const bool leida = t[desde + 1].tipo == tToken::Grupo ? leerEnvoltura(t, desde + 1, finDesde, *s)
                                                          : leerDesde(sql, t, desde + 1, finDesde, *s);
    return leida ? s : nullptr;
}

struct tSelectReducida
{
    QString sql;
    bool sinUniones = false;
    bool unionTabla = false;
};

// The select with only what `usados` (lower-case names of its result) needs.
tSelectReducida reducir(const tSelectAnalizada &s, QSet<QString> usados)
{
    tSelectReducida r;
    if (s.interior) {
        tReferencias refs;
        anotarReferencias(s.condicion, refs);
        usados.unite(refs.todas);
        r = reducir(*s.interior, usados);
        r.sql = QStringLiteral("SELECT * FROM (\n") + r.sql + QStringLiteral("\n) ") + s.aliasInterior
            + (s.condicion.isEmpty() ? QString() : QStringLiteral("\nWHERE ") + s.condicion);
        return r;
    }
    QStringList items;
    tReferencias refs;
    for (const tItemSql &i : s.items) {
        if (i.columna && !usados.contains(i.nombre))
            continue;
        items << i.texto;
        anotarReferencias(i.texto, refs);
    }
    anotarReferencias(s.condicion, refs);
    QVector<bool> usada(s.uniones.size(), false);
    for (bool otra = true; otra;) {
        otra = false;
        for (int j = 0; j < s.uniones.size(); ++j) {
            const tUnionSql &u = s.uniones[j];
            if (usada[j])
                continue;
            if (!u.prescindible || refs.calificadores.contains(u.alias) || seCruzan(refs.sueltas, u.columnas)
                || (s.estrellaSuelta && seCruzan(usados, u.columnas))) {
                usada[j] = otra = true;
                anotarReferencias(u.condicion, refs);
            }
        }
    }
    QStringList partes{QStringLiteral("SELECT ") + (items.isEmpty() ? QStringLiteral("1") : items.join(QStringLiteral(", ")))
                       + QStringLiteral(" FROM ") + s.principal};
    for (int j = 0; j < s.uniones.size(); ++j) {
        if (usada[j]) {
            partes << s.uniones[j].texto;
            r.unionTabla |= s.uniones[j].tabla;
        } else {
            r.sinUniones = true;
        }
    }
    if (!s.condicion.isEmpty())
        partes << QStringLiteral("WHERE ") + s.condicion;
    r.sql = partes.join(QLatin1Char('\n'));
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString tDataset::sqlFuente() const
{
    if (!m_tabla.isEmpty()) {
        if (!Es_Identificador(m_tabla))
            fallar(QStringLiteral("\"%1\" is not a valid table name").arg(m_tabla), 0);
        return QStringLiteral("SELECT * FROM ") + m_tabla;
    }
    const QString texto = sinPuntoYComa(m_sql.join(QLatin1Char('\n')));
    if (texto.isEmpty())
        fallar(QStringLiteral("The data set %1 has no SQL text").arg(m_nombre));
    return texto;
}

QString tDataset::Quitar_Orden(const QString &sql)
{
    QString base, orden;
    partirOrden(sql, base, orden);
    return base;
}

QString tDataset::sqlSinOrden() const
{
    if (!m_tabla.isEmpty())
        return QStringLiteral("SELECT * FROM ") + m_tabla;
    return Quitar_Orden(m_sql.join(QLatin1Char('\n')));
}

QString tDataset::Reducir_Sql(const QString &sql, const QStringList &usados)
{
    const QString base = Quitar_Orden(sql);
    const auto select = analizar(base);
    if (!select)
        return base;
    tReferencias nombres;
    for (const QString &u : usados)
        anotarReferencias(u, nombres);
    const tSelectReducida r = reducir(*select, nombres.todas);
    return r.sinUniones ? r.sql : base;
}

void tDataset::prepararConsulta()
{
    QString orden;
    partirOrden(sqlFuente(), m_base, orden);
    m_orden.clear();
    static const QRegularExpression sufijo(QStringLiteral("\\s+(ASC|DESC|NOCASE)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression calificado(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\.([A-Za-z_][A-Za-z0-9_]*)$"));
    for (QString parte : partesOrden(orden)) {
        ItemOrden item;
        bool sinMayusculas = false;
        for (auto s = sufijo.match(parte); s.hasMatch(); s = sufijo.match(parte)) {
            const QString palabra = s.captured(1).toUpper();
            if (palabra == QLatin1String("DESC")) item.descendente = true;
            if (palabra == QLatin1String("NOCASE")) sinMayusculas = true;
            parte = parte.left(s.capturedStart()).trimmed();
        }
        // Outside the statement only its column names are known.
        const auto c = calificado.match(parte);
        if (c.hasMatch())
            parte = c.captured(1);
        item.expresion = sinMayusculas ? m_conexion->dialecto().Orden_Sin_Mayusculas(parte) : parte;
        m_orden << item;
    }

    const QString mb = mascara(m_base);
    static const QRegularExpression desdeTabla(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    m_tablaPrincipal = desdeTabla.match(mb).captured(1);
    m_select = analizar(m_base);
}

// The table of a query that reads one table only, with nothing that combines rows; empty
// otherwise.
static QString tablaUnica(const QString &base)
{
    const QString m = mascara(base);
    static const QRegularExpression combina(QStringLiteral("\\b(join|union|intersect|except|group|having|distinct)\\b|,\\s*[A-Za-z_][A-Za-z0-9_]*\\s*(\\bwhere\\b|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A keyword after the table is never its alias (a where clause whose condition is all in
    // parentheses is masked down to the bare keyword).
    static const QRegularExpression desde(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(?:as\\s+)?(?!(?:where|limit|order)\\b)([A-Za-z_][A-Za-z0-9_]*))?\\s*(\\bwhere\\b.*)?$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const int inicio = m.indexOf(QRegularExpression(QStringLiteral("\\bfrom\\b"), QRegularExpression::CaseInsensitiveOption));
    if (inicio < 0 || combina.match(m.mid(inicio)).hasMatch())
        return QString();
    const auto d = desde.match(m.mid(inicio).trimmed());
    if (!d.hasMatch())
        return QString();
    return d.captured(1);
}

// " FROM (<the statement>) q" with the filter and an extra condition.
QString tDataset::origen(const QString &condicion) const
{
    return origenSobre(m_base, condicion);
}

QString tDataset::origenSobre(const QString &select, const QString &condicion) const
{
    QStringList condiciones;
    if (m_filtrado && !m_filtro.trimmed().isEmpty())
        condiciones << QLatin1Char('(') + m_filtro + QLatin1Char(')');
    if (!condicion.isEmpty())
        condiciones << QLatin1Char('(') + condicion + QLatin1Char(')');
    QString s = QStringLiteral(" FROM (\n") + select + QStringLiteral("\n) q");
    if (!condiciones.isEmpty())
        s += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    return s;
}

// The FROM of a statement on the result with `condicion`: when the SQL text was understood,
// without the joins that neither the condition, the filter, the key nor (with `conOrden`) the
// ORDER BY use.
tDataset::Origen tDataset::origenMinimo(const QString &condicion, bool conOrden) const
{
    Origen o;
    o.texto = origen(condicion);
    o.unionTabla = unionTablaEnBase();
    // An ORDER BY item that is a column number means a column of the whole result.
    static const QRegularExpression numero(QStringLiteral("^\\d+$"));
    const bool porNumero = conOrden && std::any_of(m_orden.begin(), m_orden.end(), [](const ItemOrden &i) {
        return numero.match(i.expresion.trimmed()).hasMatch();
    });
    if (!m_select || porNumero)
        return o;
    tReferencias usados;
    if (m_filtrado)
        anotarReferencias(m_filtro, usados);
    anotarReferencias(condicion, usados);
    if (conOrden)
        for (const ItemOrden &i : m_orden)
            anotarReferencias(i.expresion, usados);
    const int clave = indiceClave();
    if (clave >= 0)
        usados.todas << m_columnas[clave].nombre.toLower();
    const tSelectReducida r = reducir(*m_select, usados.todas);
    if (!r.sinUniones)
        return o;
    o.texto = origenSobre(r.sql, condicion);
    o.sinUniones = true;
    o.unionTabla = r.unionTabla;
    return o;
}

// True when the SQL text joins a table directly (or might: a text that was not understood and
// says JOIN).
bool tDataset::unionTablaEnBase() const
{
    if (m_select)
        return m_select->unionTabla();
    static const QRegularExpression union_(QStringLiteral("\\bjoin\\b"), QRegularExpression::CaseInsensitiveOption);
    return union_.match(m_base).hasMatch();
}

// The ORDER BY of the pages: the SQL text's own, completed by the key; `invertido` gives the
// exact opposite order (empty values included), to read pages from the end.
QString tDataset::ordenSql(bool invertido, bool unionTabla) const
{
    const tDialecto &d = m_conexion->dialecto();
    const auto item = [&](const QString &expresion, bool descendente) {
        const bool desc = descendente != invertido;
        return expresion + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) + d.Orden_Nulos(desc);
    };
    QStringList partes;
    bool conClave = false;
    const int clave = indiceClave();
    for (const ItemOrden &i : m_orden) {
        partes << item(i.expresion, i.descendente);
        if (clave >= 0 && i.expresion.compare(m_columnas[clave].nombre, Qt::CaseInsensitive) == 0)
            conClave = true;
    }
    if (clave >= 0 && !conClave) {
        const QString &nombre = m_columnas[clave].nombre;
        partes << item(unionTabla && !m_orden.isEmpty() ? d.Clave_Desempate(nombre) : nombre, false);
    } else if (clave < 0) {
        // Without a key, every column orders: rows that tie are identical.  Each engine's own
        // place for empty values, mirrored when reading backwards.
        for (int c = 0; c < m_columnas.size(); ++c)
            partes << QString::number(c + 1) + (invertido ? QStringLiteral(" DESC") : QString());
    }
    return QStringLiteral(" ORDER BY ") + partes.join(QStringLiteral(", "));
}

void tDataset::contar()
{
    const QString sql = QStringLiteral("SELECT count(*)") + origenMinimo(QString(), false).texto;
    m_numRegistros = int(m_conexion->ejecutar(sql).Escalar().toLongLong());
}

// The rows of page `numero`.  A page past the middle is read from the end in the opposite
// order.  When joins can be left out, the page's keys are chosen without them and the rows
// are then read by key.
QVector<QVector<QVariant>> tDataset::leerPagina(int numero)
{
    const qint64 desde = qint64(numero) * m_tamanoPagina;
    const qint64 filas = qBound(qint64(1), qint64(m_numRegistros) - desde, qint64(m_tamanoPagina));
    const qint64 desdeElFinal = qMax(qint64(0), qint64(m_numRegistros) - desde - filas);
    const bool invertido = desdeElFinal < desde;
    const qint64 salto = invertido ? desdeElFinal : desde;
    const tDialecto &d = m_conexion->dialecto();
    const int clave = indiceClave();
    const Origen o = clave >= 0 && m_select && m_select->filasUnicas() ? origenMinimo(QString(), true) : Origen();
    QVector<QVector<QVariant>> r;
    if (o.sinUniones) {
        const tResultadoBd claves = m_conexion->ejecutar(QStringLiteral("SELECT ") + m_columnas[clave].nombre + o.texto
                                                         + ordenSql(invertido, o.unionTabla) + d.Limite(filas, salto));
        QVector<QVariant> lista;
        for (const auto &f : claves.filas)
            lista << f.value(0);
        r = leerFilasPorClaves(lista);
    } else {
        r = m_conexion->ejecutar(QStringLiteral("SELECT *") + origen() + ordenSql(invertido, unionTablaEnBase())
                                 + d.Limite(invertido ? filas : m_tamanoPagina, salto)).filas;
    }
    if (invertido)
        std::reverse(r.begin(), r.end());
    return r;
}

// Rows by key, in the order of the keys (a key whose row is gone is skipped).
QVector<QVector<QVariant>> tDataset::leerFilasPorClaves(const QVector<QVariant> &claves)
{
    constexpr int PorSentencia = 500; // well below the engines' limits on parameters
    const int c = indiceClave();
    QHash<QString, QVector<QVariant>> porClave;
    for (int inicio = 0; inicio < claves.size(); inicio += PorSentencia) {
        const QVector<QVariant> parte = claves.mid(inicio, PorSentencia);
        const QString marcas = QStringList(parte.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        const QString sql = QStringLiteral("SELECT * FROM (\n") + m_base + QStringLiteral("\n) q WHERE ")
            + m_columnas[c].nombre + QStringLiteral(" IN (") + marcas + QLatin1Char(')');
        for (auto &f : m_conexion->ejecutar(sql, parte).filas)
            porClave.insert(f.value(c).toString(), f);
    }
    QVector<QVector<QVariant>> filas;
    filas.reserve(claves.size());
    for (const QVariant &k : claves) {
        const auto it = porClave.constFind(k.toString());
        if (it != porClave.constEnd())
            filas << *it;
    }
    return filas;
}

QVector<QVariant> tDataset::leerFilaPorClave(const QVariant &clave)
{
    return indiceClave() < 0 ? QVector<QVariant>() : leerFilasPorClaves({clave}).value(0);
}

// An ORDER BY item as an expression on the result: a column number stands for that column.
QString tDataset::expresionOrden(const ItemOrden &item) const
{
    bool numero = false;
    const int columna = item.expresion.trimmed().toInt(&numero);
    return numero && columna >= 1 && columna <= m_columnas.size() ? m_columnas[columna - 1].nombre : item.expresion;
}

// Rows that sort before a row whose ORDER BY values (key last) are `valores`.  Empty values
// sort first in ascending order and last in descending order, as on SQLite.
QString tDataset::condicionAntes(const QVector<QVariant> &valores, QVariantList &parametros) const
{
    QVector<ItemOrden> items = m_orden;
    const int clave = indiceClave();
    items.append({m_columnas[clave].nombre, false});
    QStringList terminos;
    QString iguales;
    for (int i = 0; i < items.size(); ++i) {
        const QString e = expresionOrden(items[i]);
        const bool nulo = valores[i].isNull();
        QString antes;
        if (items[i].descendente)
            antes = nulo ? QStringLiteral("%1 IS NOT NULL").arg(e) : QStringLiteral("%1 > ?").arg(e);
        else
            antes = nulo ? QString() : QStringLiteral("(%1 IS NULL OR %1 < ?)").arg(e);
        if (!antes.isEmpty()) {
            for (int j = 0; j < i; ++j)
                if (!valores[j].isNull())
                    parametros << valores[j];
            if (!nulo)
                parametros << valores[i];
            terminos << (iguales.isEmpty() ? antes : iguales + QStringLiteral(" AND ") + antes);
        }
        const QString igual = nulo ? QStringLiteral("%1 IS NULL").arg(e) : QStringLiteral("%1 = ?").arg(e);
        iguales = iguales.isEmpty() ? igual : iguales + QStringLiteral(" AND ") + igual;
    }
    return terminos.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + terminos.join(QStringLiteral(") OR (")) + QLatin1Char(')');
}

int tDataset::posicionDeClave(const QVariant &clave)
{
    const int c = indiceClave();
    if (c < 0 || clave.isNull())
        return -1;
    QStringList expresiones;
    for (const ItemOrden &i : m_orden)
        expresiones << expresionOrden(i);
    expresiones << m_columnas[c].nombre;
    const tResultadoBd fila = m_conexion->ejecutar(
        QStringLiteral("SELECT ") + expresiones.join(QStringLiteral(", "))
            + origenMinimo(m_columnas[c].nombre + QStringLiteral(" = ?"), true).texto,
        {clave});
    if (fila.filas.isEmpty())
        return -1;
    QVariantList parametros;
    const QString antes = condicionAntes(fila.filas.first(), parametros);
    const QString sql = QStringLiteral("SELECT count(*)") + origenMinimo(antes, true).texto;
    return int(m_conexion->ejecutar(sql, parametros).Escalar().toLongLong());
}

void tDataset::enlazarCampos(const QVector<tColumnaBd> &columnas)
{
    m_columnas = columnas;
    m_tablaEditable.clear();
    if (!m_soloLectura && (m_solicitarVivo || !m_tabla.isEmpty())) {
        const QString unica = m_tabla.isEmpty() ? tablaUnica(m_base) : m_tabla;
        if (!unica.isEmpty() && indiceClave() >= 0)
            m_tablaEditable = unica;
    }
    for (auto &c : m_campos)
        c->m_indice = -1;
    m_enUso.clear();
    // A column of the result takes the place of a calculated field of the same name (a
    // looked-up name that a query reads through a join): the calculated field stays out of
    // the result and the column keeps its label.
    const auto guardado = [this](const QString &nombre, bool calculado) -> tCampo * {
        for (auto &c : m_campos)
            if (c->m_calculado == calculado && c->m_nombre.compare(nombre, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    };
    for (int i = 0; i < m_columnas.size(); ++i) {
        tCampo *campo = guardado(m_columnas[i].nombre, false);
        if (!campo) {
            m_campos.emplace_back(new tCampo(*this, m_columnas[i].nombre));
            campo = m_campos.back().get();
            if (const tCampo *calculado = guardado(m_columnas[i].nombre, true))
                campo->m_etiqueta = calculado->m_etiqueta;
        }
        definirCampo(*campo, m_columnas[i]);
        campo->m_indice = i;
        m_enUso.push_back(campo);
    }
    const auto enResultado = [this](const QString &nombre) {
        return std::any_of(m_enUso.begin(), m_enUso.end(), [&](const tCampo *c) {
            return c->m_nombre.compare(nombre, Qt::CaseInsensitive) == 0;
        });
    };
    for (auto &c : m_campos) {
        if (c->m_calculado && !enResultado(c->m_nombre)) {
            c->m_indice = int(m_enUso.size());
            m_enUso.push_back(c.get());
        }
    }
}

void tDataset::definirCampo(tCampo &campo, const tColumnaBd &columna)
{
    campo.m_deTabla = columna.deTabla;
    campo.m_tipo = columna.tipo;
    campo.m_tamano = columna.tamano;
    const QString tabla = m_tablaEditable.isEmpty() ? m_tablaPrincipal : m_tablaEditable;
    const auto registrado = tabla.isEmpty() ? std::nullopt : Definicion_Campo(tabla, columna.nombre);
    if (registrado && (!columna.tipoConocido || registrado->tipo == tTipoCampo::AutoIncremento
                       || (registrado->tipo == columna.tipo && columna.tamano == 0))) {
        campo.m_tipo = registrado->tipo;
        campo.m_tamano = registrado->tamano;
    }
}

} // namespace vandolin

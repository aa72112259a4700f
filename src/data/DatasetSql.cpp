// The SQL side of the data set: reading the pieces of its SQL text (the ORDER BY, the first
// table, whether it reads one table only) and building the statements that count, page and
// locate its rows.

#include "data/Dataset.h"

#include "data/Dialecto.h"

#include <QRegularExpression>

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

void tDataset::prepararConsulta()
{
    const QString texto = sqlFuente();
    const QString m = mascara(texto);
    QRegularExpressionMatch ultima;
    for (auto it = patronOrden().globalMatch(m); it.hasNext();)
        ultima = it.next();
    m_base = ultima.hasMatch() ? texto.left(ultima.capturedStart()).trimmed() : texto;
    m_orden.clear();
    static const QRegularExpression sufijo(QStringLiteral("\\s+(ASC|DESC|NOCASE)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression calificado(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\.([A-Za-z_][A-Za-z0-9_]*)$"));
    const QStringList partes = ultima.hasMatch() ? partesOrden(texto.mid(ultima.capturedEnd())) : QStringList();
    for (QString parte : partes) {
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
}

// The table of a query that reads one table only, with nothing that combines rows; empty
// otherwise.
static QString tablaUnica(const QString &base)
{
    const QString m = mascara(base);
    static const QRegularExpression combina(QStringLiteral("\\b(join|union|intersect|except|group|having|distinct)\\b|,\\s*[A-Za-z_][A-Za-z0-9_]*\\s*(\\bwhere\\b|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression desde(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)(?:\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_]*))?\\s*(\\bwhere\\b.*)?$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const int inicio = m.indexOf(QRegularExpression(QStringLiteral("\\bfrom\\b"), QRegularExpression::CaseInsensitiveOption));
    if (inicio < 0 || combina.match(m.mid(inicio)).hasMatch())
        return QString();
    const auto d = desde.match(m.mid(inicio).trimmed());
    if (!d.hasMatch())
        return QString();
    const QString alias = d.captured(2).toLower();
    if (alias == QLatin1String("where"))
        return QString();
    return d.captured(1);
}

// " FROM (<the statement>) q" with the filter and an extra condition.
QString tDataset::origen(const QString &condicion) const
{
    QStringList condiciones;
    if (m_filtrado && !m_filtro.trimmed().isEmpty())
        condiciones << QLatin1Char('(') + m_filtro + QLatin1Char(')');
    if (!condicion.isEmpty())
        condiciones << QLatin1Char('(') + condicion + QLatin1Char(')');
    QString s = QStringLiteral(" FROM (\n") + m_base + QStringLiteral("\n) q");
    if (!condiciones.isEmpty())
        s += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    return s;
}

QString tDataset::ordenSql() const
{
    const tDialecto &d = m_conexion->dialecto();
    QStringList partes;
    bool conClave = false;
    const int clave = indiceClave();
    for (const ItemOrden &i : m_orden) {
        partes << i.expresion + (i.descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) + d.Orden_Nulos(i.descendente);
        if (clave >= 0 && i.expresion.compare(m_columnas[clave].nombre, Qt::CaseInsensitive) == 0)
            conClave = true;
    }
    if (clave >= 0 && !conClave) {
        partes << m_columnas[clave].nombre + QStringLiteral(" ASC");
    } else if (clave < 0) {
        // Without a key, every column orders: rows that tie are identical.
        for (int c = 0; c < m_columnas.size(); ++c)
            partes << QString::number(c + 1);
    }
    return QStringLiteral(" ORDER BY ") + partes.join(QStringLiteral(", "));
}

void tDataset::contar()
{
    const QString sql = QStringLiteral("SELECT count(*)") + origen();
    m_numRegistros = int(m_conexion->ejecutar(sql).Escalar().toLongLong());
}

QVector<QVariant> tDataset::leerFilaPorClave(const QVariant &clave)
{
    const int c = indiceClave();
    if (c < 0)
        return {};
    const QString sql = QStringLiteral("SELECT * FROM (\n") + m_base + QStringLiteral("\n) q WHERE ")
        + m_columnas[c].nombre + QStringLiteral(" = ?");
    const tResultadoBd r = m_conexion->ejecutar(sql, {clave});
    return r.filas.isEmpty() ? QVector<QVariant>() : r.filas.first();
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
        const QString &e = items[i].expresion;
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
        expresiones << i.expresion;
    expresiones << m_columnas[c].nombre;
    const tResultadoBd fila = m_conexion->ejecutar(
        QStringLiteral("SELECT ") + expresiones.join(QStringLiteral(", ")) + origen(m_columnas[c].nombre + QStringLiteral(" = ?")),
        {clave});
    if (fila.filas.isEmpty())
        return -1;
    QVariantList parametros;
    const QString antes = condicionAntes(fila.filas.first(), parametros);
    const QString sql = QStringLiteral("SELECT count(*)") + origen(antes);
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
    for (int i = 0; i < m_columnas.size(); ++i) {
        tCampo *campo = Buscar_Campo(m_columnas[i].nombre);
        if (!campo || campo->m_calculado) {
            m_campos.emplace_back(new tCampo(*this, m_columnas[i].nombre));
            campo = m_campos.back().get();
        }
        definirCampo(*campo, m_columnas[i]);
        campo->m_indice = i;
        m_enUso.push_back(campo);
    }
    for (auto &c : m_campos) {
        if (c->m_calculado) {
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

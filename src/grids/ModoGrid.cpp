/*
 * Switches grid views between holding all their rows in memory and grid mode, where the query
 * itself is rewritten to carry the view's sort and filter, and turns view state such as filters,
 * sort lists, spans and literal values into SQL text. Entering grid mode installs the sort,
 * filter, totals and value-list handlers on the view. Each handler checks a shared switch and the
 * view's mode, then closes the data set, rewrites its SQL through the installed rebuilder or the
 * default wrapper, and reopens it. Hooks kept in one shared record let callers replace the
 * rebuilder, add a condition to value lists and decide how a query is probed. Handler failures
 * reach the user, except footer totals, which are only logged.
 */
#include "grids/ModoGrid.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/Dialecto.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vandolin {

namespace {

// Hooks and the event switch shared by every view: an empty constructor means
// reconstruirPorDefecto is used, an empty filtroExterno adds no condition to value lists, and an
// empty contadorFisico means Modo_Carga_Automatico probes the query itself.
struct tUnidadGrid
{
    tConstructorQuery constructor;
    tFiltroExterno filtroExterno;
    tContadorFisico contadorFisico;
    // Starts on; while off, the handlers, the value list and the totals return without touching
    // the data set.
    bool eventosActivos = true;
};

// One instance, built on the first call and shared by all callers in the program.
tUnidadGrid &unidad()
{
    static tUnidadGrid u;
    return u;
}

bool esMoneda(const QVariant &v) { return v.userType() == qMetaTypeId<tMoneda>(); }

bool esEnteroNativo(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

qint64 enteroDe(const QVariant &v)
{
    // Integer division drops the fractional part of a money value, truncating toward zero.
    return esMoneda(v) ? v.value<tMoneda>().Diezmilesimas() / tMoneda::Escala : v.toLongLong();
}

double realDe(const QVariant &v) { return esMoneda(v) ? v.value<tMoneda>().Real() : v.toDouble(); }

// The statement split at its last outer ORDER BY: what comes before and the list after it.
// Quoted texts and names, comments and parentheses are looked through, not into.
void partirOrden(const QString &sql, QString &base, QString &orden)
{
    QString texto = sql.trimmed();
    while (texto.endsWith(QLatin1Char(';')))
        texto = texto.chopped(1).trimmed();
    // Same length as the text, so offsets found in the mask map straight back to the text;
    // characters inside quotes, comments or parentheses, and the quote and parenthesis characters
    // themselves, stay blank.
    QString mascara(texto.size(), QLatin1Char(' '));
    int nivel = 0;
    QChar cierre;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const QChar sig = i + 1 < texto.size() ? texto[i + 1] : QChar();
        if (!cierre.isNull()) {
            if (cierre == QLatin1Char('*')) {
                if (c == QLatin1Char('*') && sig == QLatin1Char('/')) {
                    cierre = QChar();
                    ++i;
                }
            } else if (c == cierre) {
                cierre = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) cierre = c;
        else if (c == QLatin1Char('-') && sig == QLatin1Char('-')) cierre = QLatin1Char('\n');
        else if (c == QLatin1Char('/') && sig == QLatin1Char('*')) cierre = QLatin1Char('*');
        else if (c == QLatin1Char('(')) ++nivel;
        else if (c == QLatin1Char(')')) nivel = qMax(0, nivel - 1);
        else if (nivel == 0) mascara[i] = c;
    }
    // Word boundaries keep words that merely end in "order", such as "reorder by", from matching.
    static const QRegularExpression patron(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch ultima;
    // Only the last match is kept, so in "SELECT a FROM t WHERE x IN (SELECT y FROM u ORDER BY y)
    // ORDER BY a;" the inner ORDER BY is masked out and the split gives base "SELECT a FROM t
    // WHERE x IN (SELECT y FROM u ORDER BY y)" and orden "a".
    for (auto it = patron.globalMatch(mascara); it.hasNext();)
        ultima = it.next();
    // Both parts are cut from the real text, not the mask, so quoted content is kept; with no
    // ORDER BY the whole text is the base and the order is empty.
    base = ultima.hasMatch() ? texto.left(ultima.capturedStart()).trimmed() : texto;
    orden = ultima.hasMatch() ? texto.mid(ultima.capturedEnd()).trimmed() : QString();
}

// "a.Fecha DESC" -> "Fecha DESC": outside the statement only its column names are known.
QString ordenSinTablas(const QString &orden)
{
    static const QRegularExpression calificado(QStringLiteral("\\b[A-Za-z_][A-Za-z0-9_]*\\.([A-Za-z_][A-Za-z0-9_]*)"));
    QString r = orden;
    // The first capture group keeps only the part after the dot, so "a.Fecha DESC, b.Id" becomes
    // "Fecha DESC, Id".
    r.replace(calificado, QStringLiteral("\\1"));
    return r;
}

// Blank conditions are dropped and each other one is put in parentheses so an OR inside it cannot
// leak: {"a=1", "", "b=2 OR c=3"} gives "(a=1) AND (b=2 OR c=3)"; an all-blank list gives an empty
// string.
QString unirCondiciones(const QStringList &condiciones)
{
    QStringList partes;
    for (const QString &c : condiciones)
        if (!c.trimmed().isEmpty())
            partes << QLatin1Char('(') + c.trimmed() + QLatin1Char(')');
    return partes.join(QStringLiteral(" AND "));
}

// The key field of a data set's result, as a sort item can name it; empty when there is none.
QString claveOrdenable(tDataset &ds)
{
    const QString clave = ds.campoClave();
    const tCampo *campo = Es_Identificador(clave) ? ds.Buscar_Campo(clave) : nullptr;
    // The key is returned only when it is an identifier, names a field of the data set and that
    // field is not calculated.
    return campo && !campo->calculado() ? clave : QString();
}

QString filtroDataset(const tDataset &ds)
{
    // A filter text counts only while filtering is switched on for the data set.
    return ds.filtrado() ? ds.filtro().trimmed() : QString();
}

// The default rebuilder: the view's base query wrapped with the view's condition and order.
// Only query data sets are rebuilt; a table data set stays as it is.
void reconstruirPorDefecto(tDataset &ds, const tModeloGrid &vista)
{
    if (!ds.tabla().isEmpty() || vista.sqlBase().isEmpty())
        return;
    QString base, ordenDiseno;
    partirOrden(vista.sqlBase(), base, ordenDiseno);
    // The result is "SELECT * FROM (", the base, ") q", then optional WHERE and ORDER BY lines, so
    // the view's condition and order work on the base query's output columns.
    QStringList lineas{QStringLiteral("SELECT * FROM ("), base, QStringLiteral(") q")};
    const QString condicion = Filtro_SQL_Vista(&vista);
    if (!condicion.isEmpty())
        lineas << QStringLiteral("WHERE ") + condicion;
    // The view's own sort wins; the design order from the base query is used only when the view
    // has none, with table prefixes removed because only q's columns are visible outside the
    // wrapper.
    QString orden = Orden_SQL_Vista(&vista);
    if (orden.isEmpty())
        orden = ordenSinTablas(ordenDiseno);
    if (!orden.isEmpty())
        lineas << QStringLiteral("ORDER BY ") + orden;
    // The SQL is changed only while closed, and the data set is reopened only if it was open on
    // entry.
    const bool abierto = ds.activo();
    ds.Cerrar();
    ds.fijarSql(lineas);
    if (abierto)
        ds.Abrir();
}

// Leaving grid mode: a query that the default rebuilder wrapped gets its base text back, so
// that rows the view's filter had left out in SQL are there when it works in memory.
void volverAConsultaBase(tModeloGrid &vista)
{
    tDataset *ds = vista.dataset();
    // A custom rebuilder may not have wrapped the query, so nothing is undone when one is
    // installed; table data sets and views without a base query are left alone too.
    if (unidad().constructor || !ds || !ds->tabla().isEmpty() || vista.sqlBase().isEmpty())
        return;
    // Already on the base text: no close and reopen is needed.
    if (Sql_Dataset(*ds) == vista.sqlBase())
        return;
    const bool abierto = ds->activo();
    ds->Desactivar_Controles();
    // The destructor enables the controls again even when closing, setting the SQL or reopening
    // throws.
    struct Activar { tDataset &d; ~Activar() { d.Activar_Controles(); } } activar{*ds};
    ds->Cerrar();
    // fijarSql takes lines; Sql_Dataset joins them back with '\n', so the comparison above matches
    // on the next call.
    ds->fijarSql(vista.sqlBase().split(QLatin1Char('\n')));
    if (abierto)
        ds->Abrir();
}

void reconstruir(tDataset &ds, const tModeloGrid &vista)
{
    if (unidad().constructor)
        unidad().constructor(ds, vista);
    else
        reconstruirPorDefecto(ds, vista);
}

// Rebuilds the query of a grid-mode view after a change of its sort: the data set's own filter
// survives, and the data set is open with its controls enabled afterwards whatever happened.
void reconstruirConOrden(tModeloGrid &vista)
{
    tDataset *ds = vista.dataset();
    if (!ds)
        return;
    // The filter is set aside while the query is rebuilt and restored before reopening, on both
    // the success and the failure path.
    const QString filtro = ds->filtro();
    ds->Desactivar_Controles();
    try {
        ds->Cerrar();
        ds->fijarFiltro(QString());
        reconstruir(*ds, vista);
    } catch (...) {
        ds->fijarFiltro(filtro);
        try { ds->Abrir(); } catch (...) {}
        ds->Activar_Controles();
        throw;
    }
    ds->fijarFiltro(filtro);
    // Opened whether or not it was open before the sort changed.
    ds->Abrir();
    ds->Activar_Controles();
    try {
        // The after-scroll rule runs once by hand after the reopen.
        if (ds->despuesDeDesplazar)
            ds->despuesDeDesplazar(*ds);
    } catch (...) {
        // A failing after-scroll rule does not undo the new order.
    }
}

// Runs a handler body; a failure reaches the user through the error reporter.
void informarFallos(const QString &que, const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const tAbortarBd &) {
    } catch (...) {
        Informar_Error_Actual(que);
    }
}

QString literalTextoMotor(const QString &texto, const tDialecto &dialecto)
{
    // Backslashes are doubled and E is put before the literal, so a\b is written with an escaped
    // backslash; other engines, and texts without a backslash, get Literal_Texto unchanged.
    if (dialecto.motor() == tMotorBd::Postgres && texto.contains(QLatin1Char('\\'))) {
        // E'' reads backslashes the same way whatever the server's string settings are.
        QString t = texto;
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        return QLatin1Char('E') + tDialecto::Literal_Texto(t);
    }
    return tDialecto::Literal_Texto(texto);
}

// A text literal whose line breaks are joined to it with the engine's character function:
// 'a' || char(13) || char(10) || 'b'.
QString literalConSaltos(const QString &texto, const tDialecto &dialecto)
{
    // PostgreSQL's function is chr, the others' is char.
    const QString funcion = dialecto.motor() == tMotorBd::Postgres ? QStringLiteral("chr") : QStringLiteral("char");
    QStringList partes;
    QString trozo;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            trozo += c;
            continue;
        }
        // The text gathered so far is emitted even when empty, so every break sits between two
        // literals.
        partes << literalTextoMotor(trozo, dialecto);
        trozo.clear();
        QStringList codigos{QString::number(c.unicode())};
        const QChar sig = i + 1 < texto.size() ? texto[i + 1] : QChar();
        // A CR followed by LF, or LF followed by CR, is one break and takes two codes; two equal
        // characters in a row are two breaks, so "\n\n" gives literal, char(10), literal,
        // char(10), literal.
        if ((sig == QLatin1Char('\r') || sig == QLatin1Char('\n')) && sig != c) {
            codigos << QString::number(sig.unicode());
            ++i;
        }
        for (const QString &n : codigos)
            partes << funcion + QLatin1Char('(') + n + QLatin1Char(')');
    }
    // The trailing piece closes the chain; a text without breaks becomes one plain literal.
    partes << literalTextoMotor(trozo, dialecto);
    return partes.join(QStringLiteral(" || "));
}

const QDate fechaCero(1899, 12, 30);

QString valorFechaHoraSql(const QDateTime &momento, const tDialecto &dialecto)
{
    const QDate fecha = momento.date();
    const QTime hora = momento.time();
    // A date-time with no valid date, or on fechaCero, and a time after midnight is written as a
    // time-of-day text such as '08:30:00'.
    if ((!fecha.isValid() || fecha == fechaCero) && hora.isValid() && hora > QTime(0, 0))
        return tDialecto::Literal_Texto(hora.toString(QStringLiteral("HH:mm:ss")));
    // Midnight or no valid time gives a date literal; anything else gives a full date-time
    // literal.
    if (!hora.isValid() || hora == QTime(0, 0))
        return dialecto.Literal_Fecha(fecha);
    return dialecto.Literal_Fecha_Hora(momento);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Unit-wide state

void Fijar_Constructor_Query(const tConstructorQuery &constructor) { unidad().constructor = constructor; }
// Each setter replaces its hook for every view; passing an empty function makes the code fall back
// to its built-in behavior.
void Fijar_Filtro_Externo(const tFiltroExterno &filtro) { unidad().filtroExterno = filtro; }
void Fijar_Contador_Fisico(const tContadorFisico &contador) { unidad().contadorFisico = contador; }
bool Eventos_Grid_Activos() { return unidad().eventosActivos; }
// While false, the handlers, value lists and totals do nothing, and Cambiar_Modo_Carga skips its
// rebuild.
void Fijar_Eventos_Grid_Activos(bool valor) { unidad().eventosActivos = valor; }

// ---------------------------------------------------------------------------------------------
// Helpers

QString Sql_Dataset(const tDataset &dataset)
{
    // A table data set becomes "SELECT * FROM" plus its name, which must be an identifier because
    // it is spliced into SQL; otherwise a tErrorBd with code 0 is thrown.
    if (!dataset.tabla().isEmpty()) {
        if (!Es_Identificador(dataset.tabla()))
            throw tErrorBd(QStringLiteral("\"%1\" is not a valid table name").arg(dataset.tabla()), 0);
        return QStringLiteral("SELECT * FROM ") + dataset.tabla();
    }
    // Lines are joined with '\n', trimmed and stripped of trailing semicolons, so the text can be
    // nested inside "(...) q".
    QString texto = dataset.sql().join(QLatin1Char('\n')).trimmed();
    while (texto.endsWith(QLatin1Char(';')))
        texto = texto.chopped(1).trimmed();
    return texto;
}

QString Sql_Sin_Orden(const QString &sql)
{
    return tDataset::Quitar_Orden(sql);
}

QVariant Valor_Desde_Motor(const QVariant &valor, tTipoCampo tipo, tMotorBd motor, tTipoResumen resumen)
{
    // A null value is returned unchanged whatever the type or summary.
    if (valor.isNull())
        return valor;
    // A count is an integer even for money columns, because this check comes before the money one.
    if (resumen == tTipoResumen::Cuenta)
        return enteroDe(valor);
    if (tipo == tTipoCampo::Moneda) {
        if (esMoneda(valor))
            return valor;
        // SqlCipher holds money as an integer number of ten-thousandths; a real is rounded half
        // away from zero first, so 12.5 becomes 13 ten-thousandths.
        if (motor == tMotorBd::SqlCipher)
            return QVariant::fromValue(tMoneda::De_Diezmilesimas(
                esEnteroNativo(valor) ? valor.toLongLong() : qint64(std::llround(valor.toDouble()))));
        QVariant r;
        // Other engines go through Convertir_Valor, and the raw value is returned when conversion
        // fails.
        return Convertir_Valor(valor, tipo, r) ? r : valor;
    }
    if (resumen == tTipoResumen::Media)
        return realDe(valor);
    // Money was handled above, so a sum is a double only for Real fields and an integer for the
    // rest.
    if (resumen == tTipoResumen::Suma)
        return tipo == tTipoCampo::Real ? QVariant(realDe(valor)) : QVariant(enteroDe(valor));
    QVariant r;
    return Convertir_Valor(valor, tipo, r) ? r : valor;
}

// True when the first non-blank character is an upper-case letter A to Z or the one extra code
// point checked, so "Fecha" is ascending and "fecha" descending; an empty or blank name is
// descending.
bool Orden_Ascendente_Nombre(const QString &nombre)
{
    const QString t = nombre.trimmed();
    if (t.isEmpty())
        return false;
    const QChar c = t[0];
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QChar(0x00D1);
}

// ---------------------------------------------------------------------------------------------
// The view as SQL

QString Filtro_SQL_Vista(const tModeloGrid *vista)
{
    // Empty when there is no view, its filter is not applied, or there is no data set or
    // connection to give a dialect.
    if (!vista || !vista->filtro().aplicado())
        return QString();
    tDataset *ds = vista->dataset();
    if (!ds || !ds->conexion())
        return QString();
    // A field's type is taken from the data set first and from the view's column second; a name
    // found in neither gets no type.
    return vista->filtro().Sql(ds->conexion()->dialecto(), [&](const QString &campo) -> std::optional<tTipoCampo> {
        if (tCampo *f = ds->Buscar_Campo(campo))
            return f->tipo();
        const int c = vista->Columna_De_Campo(campo);
        return c >= 0 ? std::optional<tTipoCampo>(vista->columna(c).tipo) : std::nullopt;
    });
}

QString Orden_SQL_Vista(const tModeloGrid *vista, const QString &ordenDefecto)
{
    if (!vista)
        return QString();
    QStringList partes;
    // Card views use the semicolon-separated default order instead of column sorts: "Nombre;fecha"
    // gives "Nombre ASC, fecha DESC", and names that are not identifiers are dropped.
    if (vista->tipoVista() == tTipoVista::Tarjetas) {
        for (const QString &nombre : ordenDefecto.split(QLatin1Char(';'))) {
            const QString n = nombre.trimmed();
            if (!n.isEmpty() && Es_Identificador(n))
                partes << n + (Orden_Ascendente_Nombre(n) ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        }
    } else {
        tDataset *ds = vista->dataset();
        const QVector<tOrdenColumna> &orden = vista->orden();
        for (const tOrdenColumna &o : orden) {
            const tColumnaGrid &c = vista->columna(o.columna);
            // A calculated span column is sorted by the SQL span expression; without a connection
            // it is skipped, because no dialect is available.
            if (c.calculado && Ordena_Por_Lapso(c)) {
                if (ds && ds->conexion()) {
                    // The address comparison finds the final sort entry, so the key is added as a
                    // tiebreaker only after the last span sort.
                    const bool ultima = &o == &orden.last();
                    partes << Orden_Lapso_Sql(ds->conexion()->dialecto(), c, o.orden,
                                              ultima ? claveOrdenable(*ds) : QString());
                }
                continue;
            }
            // Other calculated columns and names that are not identifiers cannot be sorted in SQL
            // and are left out.
            if (!Es_Identificador(c.nombreCampo))
                continue;
            // Texts order without regard to case, as the grids do in memory.
            const bool texto = c.tipo == tTipoCampo::Texto || c.tipo == tTipoCampo::Memo;
            partes << c.nombreCampo + (texto ? QStringLiteral(" NOCASE") : QString())
                    + (o.orden == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        }
    }
    return partes.join(QStringLiteral(", "));
}

QString Expresion_Lapso_Sql(const tDialecto &dialecto, const QString &desde, const QString &hasta, const QDate &hoy)
{
    // Both names are spliced into SQL, so they must be identifiers; an empty end field means the
    // span runs to today's date, given as a literal.
    if (!Es_Identificador(desde) || (!hasta.isEmpty() && !Es_Identificador(hasta)))
        throw tErrorBd(QStringLiteral("\"%1\" to \"%2\" is not a span of two fields").arg(desde, hasta), 0);
    const QString fin = hasta.isEmpty() ? dialecto.Literal_Fecha(hoy) : QLatin1Char(' ') + hasta + QLatin1Char(' ');
    const QString inicio = QLatin1Char(' ') + desde + QLatin1Char(' ');
    // Date parts only: a time of day never moves a span by a day.
    if (dialecto.motor() == tMotorBd::Postgres)
        return QStringLiteral("(CAST(%1 AS date) - CAST(%2 AS date))").arg(fin, inicio);
    // julianday of two dates differs by a whole number of days; an event at 23:00 ending at 01:00
    // the next day counts as one day.
    return QStringLiteral("(julianday(date(%1)) - julianday(date(%2)))").arg(fin, inicio);
}

QStringList Orden_Lapso_Sql(const tDialecto &dialecto, const tColumnaGrid &columna, Qt::SortOrder orden,
                            const QString &clave)
{
    // With a fixed end field the span expression itself is sorted in the requested direction.
    if (!Lapso_Hasta_Hoy(columna)) {
        const QString direccion = orden == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
        return {Expresion_Lapso_Sql(dialecto, columna.lapsoDesde, columna.lapsoHasta, QDate::currentDate()) + direccion};
    }
    // Less time elapsed is a later start.
    const QString direccion = orden == Qt::AscendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    QStringList items{columna.lapsoDesde + direccion};
    // The key is added as a tiebreaker only when it is an identifier and differs from the start
    // field, ignoring case.
    if (Es_Identificador(clave) && clave.compare(columna.lapsoDesde, Qt::CaseInsensitive) != 0)
        items << clave + direccion;
    return items;
}

int Contar_Registros_Vista(const tModeloGrid *vista)
{
    // No view, no data set, or a closed data set all count as zero.
    if (!vista || !vista->dataset())
        return 0;
    tDataset *ds = vista->dataset();
    if (!ds->activo())
        return 0;
    // Grid mode: the query counted its rows once when it was opened (the view's condition is
    // part of it); load-all mode: the rows in memory that pass the view's filter.
    return vista->modoGrid() ? ds->Num_Registros() : vista->rowCount();
}

// ---------------------------------------------------------------------------------------------
// Data modes

void Cambiar_Modo_Carga(tModeloGrid &vista, bool modoGrid)
{
    CursorEspera espera;
    const bool cambia = modoGrid != vista.modoGrid();
    // Entering grid mode on a table view drops its grouping and makes each grouped column visible
    // again.
    if (cambia && modoGrid && vista.tipoVista() == tTipoVista::Tabla && !vista.agrupacion().isEmpty()) {
        const QVector<int> agrupadas = vista.agrupacion();
        vista.fijarAgrupacion({});
        for (int c : agrupadas) {
            tColumnaGrid col = vista.columna(c);
            col.visible = true;
            vista.fijarColumna(c, col);
        }
    }
    // The handlers are assigned or cleared on every call, even when the mode does not change.
    if (modoGrid) {
        vista.alCambiarOrden = Evento_Orden_Cambiado;
        vista.alCambiarFiltro = Evento_Filtro_Cambiado;
        vista.alCalcularResumenes = Calcular_Resumenes_Sql;
        vista.alPedirListaValores = Lista_Valores_Filtro;
    } else {
        vista.alCambiarOrden = nullptr;
        vista.alCambiarFiltro = nullptr;
        vista.alCalcularResumenes = nullptr;
        vista.alPedirListaValores = nullptr;
    }
    // The base query is restored before the view is told it left grid mode, so the view's
    // in-memory filter sees every row.
    if (cambia && !modoGrid)
        informarFallos(QStringLiteral("Error reading the records"), [&] { volverAConsultaBase(vista); });
    vista.fijarModoGrid(modoGrid);
    // The query now has to follow the sort and filter the view shows.
    if (cambia && modoGrid && Eventos_Grid_Activos() && (!vista.orden().isEmpty() || vista.filtro().aplicado()))
        informarFallos(QStringLiteral("Error sorting the records"), [&] { reconstruirConOrden(vista); });
}

void Modo_Carga_Automatico(const QList<tModeloGrid *> &vistas)
{
    const tDataset *anterior = nullptr;
    // Views are visited in list order; anterior is the data set of the last non-null view,
    // whatever mode that view received.
    for (tModeloGrid *vista : vistas) {
        if (!vista)
            continue;
        tDataset *ds = vista->dataset();
        // Without a data set, or when the view is not bound to a query, every row is held in
        // memory.
        if (!ds || !vista->enlazadoAQuery()) {
            Cambiar_Modo_Carga(*vista, false);
        } else if (ds == anterior) {
            // A view sharing its data set with the view just before it goes to grid mode without a
            // new probe.
            Cambiar_Modo_Carga(*vista, true);
        } else {
            qint64 fisicos = 0;
            if (unidad().contadorFisico) {
                fisicos = unidad().contadorFisico(*ds);
            } else {
                try {
                    // The query is wrapped with a zero-row limit, so this only tests that the
                    // statement runs on the server; a std::exception marks it unusable with -1.
                    ds->conexion()->ejecutar(QStringLiteral("SELECT * FROM (\n") + Sql_Sin_Orden(Sql_Dataset(*ds))
                                             + QStringLiteral("\n) q") + ds->conexion()->dialecto().Limite(0));
                } catch (const std::exception &) {
                    fisicos = -1;
                }
            }
            // Only -1, from the hook or from the failed probe, keeps the view in load-all mode.
            Cambiar_Modo_Carga(*vista, fisicos != -1);
        }
        anterior = ds;
    }
}

void Reconstruir_Query_Vista(tModeloGrid &vista)
{
    // Does nothing outside grid mode or without a data set; unlike the sort path it neither sets
    // the filter aside nor reopens the data set itself.
    if (!vista.modoGrid() || !vista.dataset())
        return;
    informarFallos(QStringLiteral("Error building the query of the grid"), [&] {
        tDataset &ds = *vista.dataset();
        ds.Desactivar_Controles();
        // Controls come back on when the lambda leaves, normally or by exception, before
        // informarFallos reports the failure.
        struct Activar { tDataset &d; ~Activar() { d.Activar_Controles(); } } activar{ds};
        reconstruir(ds, vista);
    });
}

// ---------------------------------------------------------------------------------------------
// Handlers

void Evento_Orden_Cambiado(tModeloGrid &vista)
{
    if (!Eventos_Grid_Activos() || !vista.modoGrid() || !vista.dataset())
        return;
    informarFallos(QStringLiteral("Error sorting the records"), [&] { reconstruirConOrden(vista); });
}

void Evento_Filtro_Cambiado(tModeloGrid &vista)
{
    // Reconstruir_Query_Vista checks the grid mode and the data set itself.
    if (Eventos_Grid_Activos())
        Reconstruir_Query_Vista(vista);
}

QVector<tElementoColumna> Lista_Valores_Filtro(tModeloGrid &vista, int columna)
{
    QVector<tElementoColumna> lista;
    tDataset *ds = vista.dataset();
    // Handed an out-of-range column, a non-grid view, a closed switch or a missing connection, the
    // function returns an empty list.
    if (!Eventos_Grid_Activos() || !vista.modoGrid() || !ds || !ds->conexion()
        || columna < 0 || columna >= vista.columnas().size())
        return lista;
    const tColumnaGrid &col = vista.columna(columna);
    const tBusquedaColumna &b = col.busqueda;
    const bool busqueda = b.valida();
    // A lookup column lists the values of its key field, with descriptions taken from the lookup
    // table; every name is spliced into SQL and must be an identifier.
    const QString campo = busqueda ? b.campoClave : col.nombreCampo;
    if (!Es_Identificador(campo) || (busqueda && (!Es_Identificador(b.tabla) || !Es_Identificador(b.campoClaveBusqueda)
                                                  || !Es_Identificador(b.campoResultado))))
        return lista;
    tCampo *campoDs = ds->Buscar_Campo(campo);
    if (!campoDs || campoDs->calculado())
        return lista; // a lookup whose key field cannot be found gives no list
    const tTipoCampo tipo = campoDs->tipo();
    informarFallos(QStringLiteral("Error reading the values of the column"), [&] {
        CursorEspera espera;
        tConexionBd &bd = *ds->conexion();
        const QString externa = unidad().filtroExterno ? unidad().filtroExterno(*ds) : QString();
        // The external hook's condition and the data set's own filter limit the values; the view's
        // filter is not applied here.
        const QString condicion = unirCondiciones({externa, filtroDataset(*ds)});
        // The joins that neither the column nor the filters need are left out of the list's query.
        const QString base = tDataset::Reducir_Sql(vista.sqlBase().isEmpty() ? Sql_Dataset(*ds) : vista.sqlBase(),
                                                   {campo, condicion});
        const QString origen = QStringLiteral("(SELECT * FROM (\n") + base + QStringLiteral("\n) q")
            + (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion) + QStringLiteral(") a");
        // Memo and Blob values are fetched without DISTINCT and de-duplicated below by their text
        // form.
        const bool distinto = tipo != tTipoCampo::Memo && tipo != tTipoCampo::Blob;
        const QString sql = busqueda
            ? QStringLiteral("SELECT DISTINCT a.%1, b.%2 FROM %3 LEFT OUTER JOIN %4 b ON (a.%1 = b.%5) WHERE a.%1 IS NOT NULL")
                  .arg(campo, b.campoResultado, origen, b.tabla, b.campoClaveBusqueda)
            : QStringLiteral("SELECT %1a.%2 FROM %3 WHERE a.%2 IS NOT NULL")
                  .arg(distinto ? QStringLiteral("DISTINCT ") : QString(), campo, origen);
        const tResultadoBd r = bd.ejecutar(sql);
        QSet<QString> vistos;
        for (const auto &fila : r.filas) {
            const QVariant valor = Valor_Desde_Motor(fila.value(0), tipo, bd.motor());
            // Null values and empty texts are never offered as choices.
            if (valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty()))
                continue;
            // The label is the lookup description or the view's display text; a value whose label
            // is empty is skipped.
            const QString texto = busqueda ? fila.value(1).toString() : vista.Texto_Valor(columna, valor);
            if (texto.isEmpty())
                continue;
            // Memo values come without DISTINCT: each value is offered once all the same.
            if (!distinto) {
                if (vistos.contains(valor.toString()))
                    continue;
                vistos.insert(valor.toString());
            }
            lista.append({valor, texto});
        }
    });
    // Lookup columns and columns with fixed elements sort by label, others by value; the stable
    // sort keeps query order for ties, and whatever was gathered before a failure is still sorted
    // and returned.
    const bool porTexto = busqueda || !col.elementos.isEmpty();
    std::stable_sort(lista.begin(), lista.end(), [porTexto](const tElementoColumna &a, const tElementoColumna &b) {
        return porTexto ? Comparar_Valores_Grid(a.descripcion, b.descripcion) < 0 : Comparar_Valores_Grid(a.valor, b.valor) < 0;
    });
    return lista;
}

QString Valor_Filtro_Sql(const QVariant &valor, const tDialecto &dialecto)
{
    if (valor.isNull())
        return QStringLiteral("NULL");
    // On SqlCipher money is written as its integer count of ten-thousandths; other engines get its
    // text form.
    if (esMoneda(valor)) {
        const tMoneda m = valor.value<tMoneda>();
        return dialecto.motor() == tMotorBd::SqlCipher ? QString::number(m.Diezmilesimas()) : m.Texto();
    }
    switch (valor.typeId()) {
    case QMetaType::QDate: return dialecto.Literal_Fecha(valor.toDate());
    case QMetaType::QTime: return tDialecto::Literal_Texto(valor.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime: return valorFechaHoraSql(valor.toDateTime(), dialecto);
    case QMetaType::Bool: return dialecto.Literal_Booleano(valor.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return QString::number(valor.toLongLong());
    case QMetaType::Double: case QMetaType::Float: {
        const double d = valor.toDouble();
        // Seventeen significant digits round-trip a double, so 0.1 is written as
        // 0.10000000000000001; NaN and infinities become NULL.
        return std::isfinite(d) ? QString::number(d, 'g', 17) : QStringLiteral("NULL");
    }
    case QMetaType::QByteArray: {
        // Bytes are written as lowercase hex: {0x01, 0xAB} gives X'01ab', or '\x01ab'::bytea on
        // PostgreSQL.
        const QString hex = QString::fromLatin1(valor.toByteArray().toHex());
        return dialecto.motor() == tMotorBd::Postgres ? QStringLiteral("'\\x%1'::bytea").arg(hex)
                                                       : QStringLiteral("X'%1'").arg(hex);
    }
    default:
        // Any other type is written as text, with line breaks turned into character-function
        // calls.
        return literalConSaltos(valor.toString(), dialecto);
    }
}

void Calcular_Resumenes_Sql(tModeloGrid &vista)
{
    tDataset *ds = vista.dataset();
    // Totals are computed only for an open grid-mode data set with a connection that is browsing,
    // not editing.
    if (!Eventos_Grid_Activos() || !vista.modoGrid() || !ds || !ds->activo() || !ds->conexion()
        || ds->estado() != tEstadoDataset::Navegacion)
        return;
    tConexionBd &bd = *ds->conexion();
    QStringList items;
    // Holds the column index of each aggregate, so result column i belongs to columnas[i].
    QVector<int> columnas;
    for (int c = 0; c < vista.columnas().size(); ++c) {
        const tColumnaGrid &col = vista.columna(c);
        tCampo *campo = ds->Buscar_Campo(col.nombreCampo);
        // Columns with no summary, lookups, missing or calculated fields, and names that are not
        // identifiers get no total.
        if (col.resumen == tTipoResumen::Ninguno || col.busqueda.valida() || !campo || campo->calculado()
            || !Es_Identificador(col.nombreCampo))
            continue;
        const QString &f = col.nombreCampo;
        if (col.resumen == tTipoResumen::Cuenta && !vista.resumenesIgnoranVacios()) {
            // Counting every row is what the query counted when it was opened.
            vista.fijarValorResumen(c, qint64(ds->Num_Registros()));
            continue;
        }
        QString item;
        switch (col.resumen) {
        case tTipoResumen::Cuenta:
            // An empty text counts as an empty value, as it does in a view that holds its rows.
            item = campo->tipo() == tTipoCampo::Texto || campo->tipo() == tTipoCampo::Memo
                ? QStringLiteral("COUNT(NULLIF(%1, ''))").arg(f) : QStringLiteral("COUNT(%1)").arg(f);
            break;
        case tTipoResumen::Suma: item = QStringLiteral("SUM(%1)").arg(f); break;
        case tTipoResumen::Minimo: item = QStringLiteral("MIN(%1)").arg(f); break;
        case tTipoResumen::Maximo: item = QStringLiteral("MAX(%1)").arg(f); break;
        case tTipoResumen::Media:
            // On PostgreSQL the average of a money field is rounded to four decimals.
            item = bd.motor() == tMotorBd::Postgres && campo->tipo() == tTipoCampo::Moneda
                ? QStringLiteral("ROUND(AVG(%1), 4)").arg(f) : QStringLiteral("AVG(%1)").arg(f);
            break;
        case tTipoResumen::Ninguno: break;
        }
        items << item;
        columnas << c;
    }
    if (items.isEmpty())
        return;
    const QString filtro = filtroDataset(*ds);
    // The aggregates run over the data set's query stripped of its ORDER BY and wrapped as q,
    // limited by the data set's own filter when it is on.
    const QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM (\n")
        + Sql_Sin_Orden(Sql_Dataset(*ds)) + QStringLiteral("\n) q")
        + (filtro.isEmpty() ? QString() : QStringLiteral(" WHERE (") + filtro + QLatin1Char(')'));
    try {
        CursorEspera espera;
        const tResultadoBd r = bd.ejecutar(sql);
        // With no result row the footers keep their previous values.
        if (r.filas.isEmpty())
            return;
        for (int i = 0; i < columnas.size(); ++i) {
            const tColumnaGrid &col = vista.columna(columnas[i]);
            // Each result is converted with the view column's type and the summary kind, so counts
            // come back as integers and averages as doubles.
            vista.fijarValorResumen(columnas[i], Valor_Desde_Motor(r.filas[0].value(i), col.tipo, bd.motor(), col.resumen));
        }
    } catch (const std::exception &e) {
        // Footer totals are background work: the failure is logged and the footer left empty.
        Anotar_Error(e, QStringLiteral("Error calculating the grid totals"));
    }
}

} // namespace vandolin

/*
 * Runs statements on a PostgreSQL server through libpq and turns the answers into the program's
 * result shape. ejecutar rewrites "?" marks into numbered $n parameters and encodes each value as
 * text, or binary for bytea, with a type id, then sends it with PQexecParams. It then types each
 * column from its type id and modifier, converts every cell, and restores name spellings from the
 * registry or the statement text. Failures become tErrorBd codes through the SQLSTATE table or,
 * for refused connections, through the message text. Catalogue queries back the table, version and
 * definition methods, with a versions table holding each table's user version.
 */
#include "data/ConexionPostgres.h"

#include "data/Dialecto.h"

#include <QHash>
#include <QRegularExpression>

#include <libpq-fe.h>

#include <vector>

namespace vandolin {

namespace {

// Type identifiers of the server's built-in types.
enum : Oid {
    OidBool = 16, OidBytea = 17, OidInt8 = 20, OidInt2 = 21, OidInt4 = 23, OidText = 25,
    OidFloat4 = 700, OidFloat8 = 701, OidBpchar = 1042, OidVarchar = 1043, OidDate = 1082,
    OidTime = 1083, OidTimestamp = 1114, OidTimestampTz = 1184, OidNumeric = 1700
};

// Exact states are looked up first, then class prefixes decide. "08" or "57P" mean an unavailable
// server while connecting but a lost connection afterwards, and any other state gives 0.
int codigoDeEstado(const QString &estado, bool conectando)
{
    static const QHash<QString, int> codigos = {
        {QStringLiteral("23505"), CodigoErrorBd::ClaveDuplicada},
        {QStringLiteral("55P03"), CodigoErrorBd::RegistroBloqueado2},
        {QStringLiteral("40P01"), CodigoErrorBd::RegistroBloqueado},
        {QStringLiteral("40001"), CodigoErrorBd::RegistroBloqueado},
        {QStringLiteral("57014"), CodigoErrorBd::RegistroBloqueado},
        {QStringLiteral("42501"), CodigoErrorBd::OperacionNoAutorizada},
        {QStringLiteral("25006"), CodigoErrorBd::SinPermisoModificar},
        {QStringLiteral("55006"), CodigoErrorBd::BdEnUso},
        {QStringLiteral("53300"), CodigoErrorBd::MaximoConexiones},
        {QStringLiteral("57P03"), CodigoErrorBd::ServidorNoAdmiteConexiones},
    };
    if (codigos.contains(estado))
        return codigos.value(estado);
    if (estado.startsWith(QLatin1String("28")))
        return CodigoErrorBd::UsuarioOPasswordIncorrectos;
    if (estado.startsWith(QLatin1String("08")) || estado.startsWith(QLatin1String("57P")))
        return conectando ? CodigoErrorBd::ServidorNoDisponible : CodigoErrorBd::ConexionPerdida;
    return 0;
}

// libpq tells no state for a refused connection; its message does.
int codigoDeConexion(const QString &mensaje)
{
    // Matched against libpq's message text; anything not recognised as a login, slot or startup
    // problem counts as an unavailable server.
    static const QRegularExpression login(QStringLiteral("password authentication failed|no password supplied|"
                                                         "role \"[^\"]*\" does not exist|"
                                                         "authentication failed|pg_hba.conf"));
    if (login.match(mensaje).hasMatch())
        return CodigoErrorBd::UsuarioOPasswordIncorrectos;
    if (mensaje.contains(QLatin1String("too many clients")) || mensaje.contains(QLatin1String("remaining connection slots")))
        return CodigoErrorBd::MaximoConexiones;
    if (mensaje.contains(QLatin1String("the database system is")))
        return CodigoErrorBd::ServidorNoAdmiteConexiones;
    return CodigoErrorBd::ServidorNoDisponible;
}

// One bound value as PQexecParams takes it: the bytes, a type id (0 lets the server infer it), a
// null flag and the format flag.
struct Parametro
{
    QByteArray datos;
    Oid tipo = 0;
    bool nulo = false;
    bool binario = false;
};

Parametro parametro(const QVariant &v)
{
    Parametro p;
    // Invalid and null variants are both sent as SQL NULL, with no bytes.
    if (!v.isValid() || v.isNull()) {
        p.nulo = true;
        return p;
    }
    // Money is checked before the switch because it is a user type; it goes as its text with the
    // numeric type.
    if (v.userType() == qMetaTypeId<tMoneda>()) {
        p.datos = v.value<tMoneda>().Texto().toUtf8();
        p.tipo = OidNumeric;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: p.datos = v.toBool() ? "true" : "false"; p.tipo = OidBool; break;
    // Every integer width goes as int8 text, and the server casts it to the column's type.
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::ULongLong:
        p.datos = QByteArray::number(v.toLongLong()); p.tipo = OidInt8; break;
    case QMetaType::Double: case QMetaType::Float:
        // Seventeen significant digits let a double come back identical after the round trip.
        p.datos = QByteArray::number(v.toDouble(), 'g', 17); p.tipo = OidFloat8; break;
    case QMetaType::QDate: p.datos = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); p.tipo = OidDate; break;
    case QMetaType::QTime: p.datos = v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8(); p.tipo = OidTime; break;
    case QMetaType::QDateTime:
        // Sent without a zone and only to the second, so the milliseconds of a QDateTime are not
        // stored.
        p.datos = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(); p.tipo = OidTimestamp; break;
    // Only byte arrays use binary format, so their bytes go unchanged.
    case QMetaType::QByteArray: p.datos = v.toByteArray(); p.tipo = OidBytea; p.binario = true; break;
    default: p.datos = v.toString().toUtf8(); break; // the server infers the type
    }
    return p;
}

tColumnaBd columna(const PGresult *r, int c)
{
    tColumnaBd col;
    col.nombre = QString::fromUtf8(PQfname(r, c));
    col.tipoConocido = true;
    // PQftable gives InvalidOid for computed columns, which is how expressions are told from
    // stored columns.
    col.deTabla = PQftable(r, c) != InvalidOid;
    const int modificador = PQfmod(r, c);
    switch (PQftype(r, c)) {
    case OidBool: col.tipo = tTipoCampo::Booleano; break;
    case OidBytea: col.tipo = tTipoCampo::Blob; break;
    case OidInt2: case OidInt4: case OidInt8: col.tipo = tTipoCampo::Entero; break;
    case OidFloat4: case OidFloat8: col.tipo = tTipoCampo::Real; break;
    case OidVarchar: case OidBpchar:
        // For character types the modifier is the declared length plus 4, so varchar(40) gives 44,
        // a Texto of size 40. An unsized varchar gives -1 and becomes Memo.
        col.tipo = modificador > 4 ? tTipoCampo::Texto : tTipoCampo::Memo;
        col.tamano = modificador > 4 ? modificador - 4 : 0;
        break;
    case OidText: col.tipo = tTipoCampo::Memo; break;
    case OidDate: col.tipo = tTipoCampo::Fecha; break;
    case OidTime: col.tipo = tTipoCampo::Hora; break;
    case OidTimestamp: case OidTimestampTz: col.tipo = tTipoCampo::FechaHora; break;
    case OidNumeric:
        // numeric(p,4) is money; other numerics (averages ...) are told by their value.
        col.tipo = tTipoCampo::Moneda;
        // The numeric modifier is ((precision << 16) | scale) + 4. For numeric(18,4), subtracting
        // 4 and masking leaves scale 4, so the column is known money; an unconstrained numeric
        // (-1) stays unknown.
        col.tipoConocido = modificador >= 4 && ((modificador - 4) & 0xFFFF) == 4;
        break;
    default: col.tipo = tTipoCampo::Memo; col.tipoConocido = false; break;
    }
    return col;
}

QVariant valor(const PGresult *r, int f, int c, const tColumnaBd &col)
{
    // Cells arrive as text because ejecutar asks PQexecParams for text results.
    if (PQgetisnull(r, f, c))
        return QVariant();
    const char *texto = PQgetvalue(r, f, c);
    const int n = PQgetlength(r, f, c);
    const Oid tipo = PQftype(r, c);
    switch (tipo) {
    // Booleans come as 't' or 'f'.
    case OidBool: return QVariant(texto[0] == 't');
    case OidBytea: {
        const QByteArray hex(texto, n);
        // Bytea text in hex form starts with \x; any other form is returned as it came.
        return QVariant(hex.startsWith("\\x") ? QByteArray::fromHex(hex.mid(2)) : hex);
    }
    case OidInt2: case OidInt4: case OidInt8: return QVariant(QByteArray(texto, n).toLongLong());
    case OidFloat4: case OidFloat8: return QVariant(QByteArray(texto, n).toDouble());
    case OidNumeric: {
        QString t = QString::fromUtf8(texto, n);
        // Trailing fractional zeros are cut before tMoneda parses the text, so "12.3400" becomes
        // "12.34" and "5.000" becomes "5". Text it rejects becomes a double.
        if (t.contains(QLatin1Char('.'))) {
            while (t.endsWith(QLatin1Char('0'))) t.chop(1);
            if (t.endsWith(QLatin1Char('.'))) t.chop(1);
        }
        if (const auto m = tMoneda::De_Texto(t))
            return QVariant::fromValue(*m);
        return QVariant(t.toDouble());
    }
    case OidTimestamp: case OidTimestampTz: {
        QString t = QString::fromUtf8(texto, n);
        // Fractions are cut to milliseconds and a trailing offset such as +02 or +05:30 is
        // removed, so "10:15:30.123456+02" ends as "10:15:30.123". Text that still does not
        // convert is kept as a string.
        static const QRegularExpression fraccion(QStringLiteral("(\\.\\d{3})\\d*"));
        t.replace(fraccion, QStringLiteral("\\1"));
        t.remove(QRegularExpression(QStringLiteral("[+-]\\d\\d(:?\\d\\d)?$")));
        QVariant v;
        return Convertir_Valor(t, tTipoCampo::FechaHora, v) ? v : QVariant(t);
    }
    default: break;
    }
    const QString t = QString::fromUtf8(texto, n);
    // Dates and times reach here by column type and rely on the ISO DateStyle set when connecting.
    if (col.tipo == tTipoCampo::Fecha || col.tipo == tTipoCampo::Hora) {
        QVariant v;
        return Convertir_Valor(t, col.tipo, v) ? v : QVariant(t);
    }
    return QVariant(t);
}

// Notice processor that drops server notices instead of letting libpq print them.
void sinAvisos(void *, const char *) {}

struct Resultado
{
    // Holds the libpq result so PQclear runs however ejecutar leaves, including by an exception.
    PGresult *r = nullptr;
    ~Resultado() { PQclear(r); }
};

// The names of a statement as it writes them, by lower-case name.
QHash<QString, QString> nombresDelTexto(const QString &sql)
{
    static const QRegularExpression identificador(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QHash<QString, QString> nombres;
    auto it = identificador.globalMatch(sql);
    while (it.hasNext()) {
        const QString n = it.next().captured();
        // The first spelling of each name wins: for "SELECT Total ... total" the entry keeps
        // "Total".
        if (!nombres.contains(n.toLower()))
            nombres.insert(n.toLower(), n);
    }
    return nombres;
}

} // namespace

tConexionPostgres::tConexionPostgres(const tParametrosPostgres &p)
{
    // These byte arrays must stay alive through PQconnectdbParams, because the value array points
    // into them.
    const QByteArray servidor = p.servidor.toUtf8(), puerto = QByteArray::number(p.puerto),
                     base = p.baseDatos.toUtf8(), usuario = p.usuario.toUtf8(), clave = p.clave.toUtf8(),
                     ssl = p.modoSsl.toUtf8(), espera = QByteArray::number(p.segundosConexion);
    const char *claves[] = {"host", "port", "dbname", "user", "password", "sslmode", "connect_timeout",
                            "client_encoding", "application_name", "options", nullptr};
    const char *valores[] = {servidor.constData(), puerto.constData(), base.constData(), usuario.constData(),
                             clave.constData(), ssl.constData(), espera.constData(), "UTF8", "Vandolin",
                             "-c DateStyle=ISO,YMD -c lock_timeout=1500", nullptr};
    // The final 0 keeps dbname from being read as a connection string.
    m_conexion = PQconnectdbParams(claves, valores, 0);
    if (!m_conexion || PQstatus(m_conexion) != CONNECTION_OK) {
        const QString mensaje = m_conexion ? QString::fromUtf8(PQerrorMessage(m_conexion)).trimmed()
                                           : QStringLiteral("out of memory");
        PQfinish(m_conexion);
        m_conexion = nullptr;
        throw tErrorBd(QStringLiteral("The connection to the database server failed: %1").arg(mensaje),
                       codigoDeConexion(mensaje));
    }
    PQsetNoticeProcessor(m_conexion, sinAvisos, nullptr);
}

tConexionPostgres::~tConexionPostgres()
{
    cerrar();
}

void tConexionPostgres::cerrar()
{
    if (m_conexion)
        PQfinish(m_conexion);
    m_conexion = nullptr;
    // Closing ends any server transaction, so the level counter is reset too.
    olvidarTransaccion();
}

tMotorBd tConexionPostgres::motor() const { return tMotorBd::Postgres; }

const tDialecto &tConexionPostgres::dialecto() const { return Dialecto_De(tMotorBd::Postgres); }

void tConexionPostgres::comprobarAbierta() const
{
    if (!m_conexion)
        throw tErrorBd(QStringLiteral("The connection to the database server is closed"), CodigoErrorBd::ConexionPerdida);
}

QString tConexionPostgres::Marcas_Numeradas(const QString &sql, int &cuenta)
{
    QString r;
    r.reserve(sql.size() + 16);
    cuenta = 0;
    // Scans once, tracking whether the text is inside a string literal, a quoted name, a line
    // comment or a block comment. Only a ? outside all of them becomes $1, $2 and so on in order,
    // so "SELECT '?', ? -- ?" yields "SELECT '?', $1 -- ?" with cuenta 1.
    enum { Normal, Comilla, Nombre, Linea, Bloque } estado = Normal;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar siguiente = i + 1 < sql.size() ? sql[i + 1] : QChar();
        switch (estado) {
        case Normal:
            if (c == QLatin1Char('?')) { r += QLatin1Char('$') + QString::number(++cuenta); continue; }
            if (c == QLatin1Char('\'')) estado = Comilla;
            else if (c == QLatin1Char('"')) estado = Nombre;
            else if (c == QLatin1Char('-') && siguiente == QLatin1Char('-')) estado = Linea;
            else if (c == QLatin1Char('/') && siguiente == QLatin1Char('*')) estado = Bloque;
            break;
        case Comilla: if (c == QLatin1Char('\'')) estado = Normal; break; // '' re-enters at once
        case Nombre: if (c == QLatin1Char('"')) estado = Normal; break;
        case Linea: if (c == QLatin1Char('\n')) estado = Normal; break;
        case Bloque:
            if (c == QLatin1Char('*') && siguiente == QLatin1Char('/')) { r += c; r += siguiente; ++i; estado = Normal; continue; }
            break;
        }
        r += c;
    }
    return r;
}

QString tConexionPostgres::Verificador_Clave(const QString &rol, const QString &clave)
{
    comprobarAbierta();
    const QByteArray r = rol.toUtf8(), c = clave.toUtf8();
    // A null algorithm lets libpq ask the server which encryption it uses, which needs the open
    // connection. The returned string is copied and then freed with PQfreemem.
    char *verificador = PQencryptPasswordConn(m_conexion, c.constData(), r.constData(), nullptr);
    if (!verificador)
        throw tErrorBd(QStringLiteral("The password could not be prepared for the server: %1")
                           .arg(QString::fromUtf8(PQerrorMessage(m_conexion)).trimmed()), 0);
    const QString texto = QString::fromUtf8(verificador);
    PQfreemem(verificador);
    return texto;
}

tResultadoBd tConexionPostgres::ejecutar(const QString &sql, const QVariantList &parametros)
{
    comprobarAbierta();
    int marcas = 0;
    // The marks are counted on the rewritten text, so a mismatch with the values fails before
    // anything is sent.
    const QByteArray texto = Marcas_Numeradas(sql, marcas).toUtf8();
    if (marcas != parametros.size())
        throw tErrorBd(QStringLiteral("The statement has %1 parameters but %2 values were given")
                           .arg(marcas).arg(parametros.size()), 0);
    std::vector<Parametro> ps;
    std::vector<const char *> valores;
    std::vector<Oid> tipos;
    std::vector<int> longitudes, formatos;
    ps.reserve(size_t(parametros.size()));
    for (const QVariant &v : parametros)
        ps.push_back(parametro(v));
    for (const Parametro &p : ps) {
        // Null parameters pass a null pointer; the lengths matter only for binary values.
        valores.push_back(p.nulo ? nullptr : p.datos.constData());
        tipos.push_back(p.tipo);
        longitudes.push_back(int(p.datos.size()));
        formatos.push_back(p.binario ? 1 : 0);
    }
    Resultado res;
    // The last argument asks for every result column in text format, which valor expects.
    res.r = PQexecParams(m_conexion, texto.constData(), int(ps.size()), tipos.data(), valores.data(),
                         longitudes.data(), formatos.data(), 0);
    const ExecStatusType estado = PQresultStatus(res.r);
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK) {
        const QString estadoSql = QString::fromLatin1(PQresultErrorField(res.r, PG_DIAG_SQLSTATE));
        const bool perdida = PQstatus(m_conexion) == CONNECTION_BAD;
        // A lost connection, or a failure that left no transaction open on the server, clears the
        // level counter so the next begin starts afresh. A failure inside a transaction keeps the
        // levels, so the caller can roll back.
        if (perdida || PQtransactionStatus(m_conexion) == PQTRANS_IDLE)
            olvidarTransaccion();
        // res.r can be null when libpq builds no result, and then the connection's message is
        // used.
        const QString mensaje = QString::fromUtf8(res.r ? PQresultErrorMessage(res.r) : PQerrorMessage(m_conexion)).trimmed();
        throw tErrorBd(mensaje, perdida ? CodigoErrorBd::ConexionPerdida : codigoDeEstado(estadoSql, false), 0, estadoSql);
    }
    tResultadoBd r;
    const int columnas = PQnfields(res.r), filas = PQntuples(res.r);
    const QHash<QString, QString> nombres = nombresDelTexto(sql);
    r.columnas.resize(columnas);
    for (int c = 0; c < columnas; ++c) {
        r.columnas[c] = columna(res.r, c);
        // The server gives unquoted names in lower case. A registered name takes over; otherwise
        // the statement's own spelling is restored, so "sumatotal" goes back to "SumaTotal".
        const QString registrado = Nombre_Registrado(r.columnas[c].nombre);
        r.columnas[c].nombre = registrado != r.columnas[c].nombre ? registrado
                                                                  : nombres.value(registrado, registrado);
    }
    r.filas.reserve(filas);
    for (int f = 0; f < filas; ++f) {
        QVector<QVariant> fila(columnas);
        for (int c = 0; c < columnas; ++c)
            fila[c] = valor(res.r, f, c, r.columnas[c]);
        r.filas.append(std::move(fila));
    }
    const char *afectadas = PQcmdTuples(res.r);
    // PQcmdTuples is empty for statements without a row count, which gives 0.
    r.filasAfectadas = afectadas && *afectadas ? QByteArray(afectadas).toLongLong() : 0;
    // A single value from an insert is taken as the key returned by INSERT ... RETURNING; the text
    // is matched without regard to case after trimming.
    if (filas == 1 && columnas == 1 && sql.trimmed().startsWith(QLatin1String("insert"), Qt::CaseInsensitive))
        r.ultimoId = r.filas[0][0].toLongLong();
    return r;
}

QStringList tConexionPostgres::tablas()
{
    // The versions table is kept out of the list, and names get their registered spelling.
    const tResultadoBd r = ejecutar(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema() "
                                                   "AND tablename <> ? ORDER BY tablename"),
                                    {Tabla_Versiones()});
    QStringList nombres;
    for (const auto &f : r.filas)
        nombres << Nombre_Registrado(f[0].toString());
    return nombres;
}

bool tConexionPostgres::existeTabla(const QString &tabla)
{
    // lower(?) is used because the catalogue keeps unquoted names in lower case.
    const tResultadoBd r = ejecutar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() "
                                                   "AND tablename = lower(?)"), {tabla});
    return r.Escalar().toLongLong() > 0;
}

void tConexionPostgres::crearTablaVersiones()
{
    ejecutar(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (tabla VARCHAR(128) PRIMARY KEY, version INTEGER NOT NULL)")
                 .arg(Tabla_Versiones()));
}

int tConexionPostgres::versionUsuario(const QString &tabla)
{
    if (!existeTabla(tabla))
        throw tErrorBd(QStringLiteral("The table \"%1\" does not exist").arg(tabla), 0);
    // No versions table means no version was ever set, so the result is 0; a missing row gives a
    // null scalar, which is also 0.
    if (!existeTabla(Tabla_Versiones()))
        return 0;
    return int(ejecutar(QStringLiteral("SELECT version FROM %1 WHERE tabla = lower(?)").arg(Tabla_Versiones()), {tabla})
                   .Escalar().toLongLong());
}

void tConexionPostgres::fijarVersionUsuario(const QString &tabla, int version)
{
    crearTablaVersiones();
    // The upsert sets or replaces the table's version in one statement.
    ejecutar(QStringLiteral("INSERT INTO %1 (tabla, version) VALUES (lower(?), ?) "
                            "ON CONFLICT (tabla) DO UPDATE SET version = EXCLUDED.version").arg(Tabla_Versiones()),
             {tabla, version});
}

void tConexionPostgres::crearTabla(const tDefTabla &definicion)
{
    const QStringList sentencias = dialecto().Sentencias_Crear_Tabla(definicion);
    // The create statements and the version row share one transaction. If any of them throws
    // before confirmar, the transaction object undoes them all.
    tTransaccionBd transaccion(*this);
    for (const QString &s : sentencias)
        ejecutar(s);
    fijarVersionUsuario(definicion.nombre, definicion.versionUsuario);
    transaccion.confirmar();
}

tDefTabla tConexionPostgres::leerDefinicion(const QString &tabla)
{
    if (!existeTabla(tabla))
        throw tErrorBd(QStringLiteral("The table \"%1\" does not exist").arg(tabla), 0);
    tDefTabla def;
    def.nombre = Nombre_Registrado(tabla);
    // Only the first column of the primary key (indkey[0]) is read; a table without a primary key
    // gives an empty name.
    def.campoClave = Nombre_Registrado(ejecutar(QStringLiteral(
        "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0] "
        "WHERE i.indrelid = to_regclass(lower(?)) AND i.indisprimary"), {tabla}).Escalar().toString());
    const tResultadoBd campos = ejecutar(QStringLiteral(
        "SELECT column_name, data_type, character_maximum_length, is_identity, column_default "
        "FROM information_schema.columns WHERE table_schema = current_schema() AND table_name = lower(?) "
        "ORDER BY ordinal_position"), {tabla});
    static const QHash<QString, tTipoCampo> tipos = {
        {QStringLiteral("character varying"), tTipoCampo::Texto}, {QStringLiteral("text"), tTipoCampo::Memo},
        {QStringLiteral("integer"), tTipoCampo::Entero}, {QStringLiteral("bigint"), tTipoCampo::Entero},
        {QStringLiteral("smallint"), tTipoCampo::Entero}, {QStringLiteral("boolean"), tTipoCampo::Booleano},
        {QStringLiteral("double precision"), tTipoCampo::Real}, {QStringLiteral("real"), tTipoCampo::Real},
        {QStringLiteral("numeric"), tTipoCampo::Moneda}, {QStringLiteral("date"), tTipoCampo::Fecha},
        {QStringLiteral("time without time zone"), tTipoCampo::Hora},
        {QStringLiteral("timestamp without time zone"), tTipoCampo::FechaHora},
        {QStringLiteral("bytea"), tTipoCampo::Blob}};
    for (const auto &f : campos.filas) {
        tDefCampo c;
        c.nombre = Nombre_Registrado(f[0].toString());
        c.tipo = tipos.value(f[1].toString(), tTipoCampo::Memo);
        c.tamano = c.tipo == tTipoCampo::Texto ? f[2].toInt() : 0;
        // An identity column, or one whose default takes a sequence value, becomes AutoIncremento,
        // but only when its type is an integer.
        const bool automatico = f[3].toString() == QLatin1String("YES") || f[4].toString().startsWith(QLatin1String("nextval("));
        if (automatico && c.tipo == tTipoCampo::Entero)
            c.tipo = tTipoCampo::AutoIncremento;
        def.campos << c;
    }
    const tResultadoBd indices = ejecutar(QStringLiteral(
        "SELECT c.relname, i.indisunique, pg_get_indexdef(i.indexrelid) FROM pg_index i "
        "JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = to_regclass(lower(?)) AND NOT i.indisprimary "
        "ORDER BY c.relname"), {tabla});
    static const QRegularExpression columnas(QStringLiteral("\\((.*)\\)\\s*$"));
    static const QRegularExpression campo(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    const QString prefijo = tabla.toLower() + QLatin1Char('_');
    const auto registrada = Definicion_Tabla(tabla);
    for (const auto &f : indices.filas) {
        tDefIndice ind;
        const QString nombre = f[0].toString();
        // Server index names carry the table prefix, as in diario_fecha for index fecha of table
        // diario. The prefix is stripped and the registered definition's spelling is restored.
        ind.nombre = nombre.startsWith(prefijo) ? nombre.mid(prefijo.size()) : nombre;
        if (registrada)
            for (const tDefIndice &i : registrada->indices)
                if (i.nombre.compare(ind.nombre, Qt::CaseInsensitive) == 0)
                    ind.nombre = i.nombre;
        ind.unico = f[1].toBool();
        // The column list runs from the first parenthesis to the last closing one in
        // pg_get_indexdef's text. An upper( wrapper marks a case-insensitive index, and the first
        // identifier of each part is the field.
        const QString lista = columnas.match(f[2].toString()).captured(1);
        for (QString parte : lista.split(QLatin1Char(','))) {
            parte = parte.trimmed();
            if (parte.startsWith(QLatin1String("upper("), Qt::CaseInsensitive)) {
                ind.sinMayusculas = true;
                parte = parte.mid(6);
            }
            parte.remove(QLatin1Char('('));
            ind.campos << Nombre_Registrado(campo.match(parte).captured());
        }
        def.indices << ind;
    }
    // The version is read last, so the definition carries what fijarVersionUsuario stored.
    def.versionUsuario = versionUsuario(tabla);
    return def;
}

} // namespace vandolin

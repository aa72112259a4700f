/*
 * Reads and writes the BdConfig table and holds the generic "Defecto"/"Ultima" logic shared by
 * grids and toolbars, plus the text format of toolbar layouts. tAlmacenConfig turns each record
 * operation into a parameterized statement on its connection; lookups by key compare form,
 * component and name without regard to case. Guardar_Defecto, Guardar_Ultima and Restaurar_Ultima
 * work only through an element's numElementos, guardar and restaurar closures, so they ignore what
 * the bytes contain. Toolbar layouts are INI-style UTF-8 text, with a header section and one
 * section per bar, read back with checks on format, version and ranges.
 */
#include "grids/ConfigCore.h"

#include "data/ConexionBd.h"
#include "data/Dialecto.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>

namespace vandolin {

namespace {

const QString kCampos = QStringLiteral(
    "Id, pUsuario, sForm, sComponente, fUsuario, fBorrar, sNombre, NumCampos, mNotas, bConfig, FechaModif, "
    "FechaCreacion");

// Columns are read by name, so the order of kCampos does not matter here; a null column converts
// to the QVariant default (0, empty text, false, an invalid date).
tRegistroConfig De_Fila(const tResultadoBd &r, int fila)
{
    tRegistroConfig c;
    c.id = r.Valor(fila, QStringLiteral("Id")).toLongLong();
    c.clave.usuario = r.Valor(fila, QStringLiteral("pUsuario")).toInt();
    c.clave.form = r.Valor(fila, QStringLiteral("sForm")).toString();
    c.clave.componente = r.Valor(fila, QStringLiteral("sComponente")).toString();
    c.clave.deUsuario = r.Valor(fila, QStringLiteral("fUsuario")).toBool();
    c.clave.nombre = r.Valor(fila, QStringLiteral("sNombre")).toString();
    c.borrar = r.Valor(fila, QStringLiteral("fBorrar")).toBool();
    c.numCampos = r.Valor(fila, QStringLiteral("NumCampos")).toInt();
    c.notas = r.Valor(fila, QStringLiteral("mNotas")).toString();
    c.config = r.Valor(fila, QStringLiteral("bConfig")).toByteArray();
    c.fechaModif = r.Valor(fila, QStringLiteral("FechaModif")).toDateTime();
    c.fechaCreacion = r.Valor(fila, QStringLiteral("FechaCreacion")).toDateTime();
    return c;
}

// An invalid date is written as SQL NULL.
QVariant Fecha_O_Nulo(const QDateTime &fecha)
{
    return fecha.isValid() ? QVariant(fecha) : QVariant();
}

// The values must match kCamposEscritos one by one, since Insertar and Grabar pair them by
// position; Id is left out because Insertar gets it from the database and Grabar uses it only in
// the WHERE clause.
QVariantList Valores(const tRegistroConfig &r)
{
    return {r.clave.usuario, r.clave.form, r.clave.componente, r.clave.deUsuario, r.borrar, r.clave.nombre,
            r.numCampos, r.notas, r.config, Fecha_O_Nulo(r.fechaModif), Fecha_O_Nulo(r.fechaCreacion)};
}

const QStringList kCamposEscritos = {QStringLiteral("pUsuario"), QStringLiteral("sForm"),
                                     QStringLiteral("sComponente"), QStringLiteral("fUsuario"),
                                     QStringLiteral("fBorrar"), QStringLiteral("sNombre"),
                                     QStringLiteral("NumCampos"), QStringLiteral("mNotas"),
                                     QStringLiteral("bConfig"), QStringLiteral("FechaModif"),
                                     QStringLiteral("FechaCreacion")};

} // namespace

tAlmacenConfig::tAlmacenConfig(tConexionBd &conexion) : m_bd(conexion) {}

// Several rows can match a key because the comparison ignores case; ordering by Id returns the
// oldest, and no row gives an empty result.
std::optional<tRegistroConfig> tAlmacenConfig::Buscar(const tClaveConfig &k) const
{
    const tResultadoBd r = m_bd.ejecutar(
        QStringLiteral("SELECT %1 FROM BdConfig WHERE pUsuario = ? AND lower(sForm) = lower(?) AND fUsuario = ? "
                       "AND lower(sComponente) = lower(?) AND lower(sNombre) = lower(?) ORDER BY Id")
            .arg(kCampos),
        {k.usuario, k.form, k.deUsuario, k.componente, k.nombre});
    if (r.filas.isEmpty())
        return std::nullopt;
    return De_Fila(r, 0);
}

std::optional<tRegistroConfig> tAlmacenConfig::Leer(qint64 id) const
{
    const tResultadoBd r = m_bd.ejecutar(QStringLiteral("SELECT %1 FROM BdConfig WHERE Id = ?").arg(kCampos), {id});
    if (r.filas.isEmpty())
        return std::nullopt;
    return De_Fila(r, 0);
}

qint64 tAlmacenConfig::Insertar(const tRegistroConfig &registro)
{
    return m_bd.insertar(QStringLiteral("BdConfig"), kCamposEscritos, Valores(registro));
}

// Every written column is overwritten, so the record should come from Buscar or Leer to keep the
// fields not changed; the id goes last to fill the WHERE placeholder.
void tAlmacenConfig::Grabar(const tRegistroConfig &registro)
{
    QStringList asignaciones;
    for (const QString &c : kCamposEscritos)
        asignaciones << c + QStringLiteral(" = ?");
    QVariantList valores = Valores(registro);
    valores << registro.id;
    m_bd.ejecutar(QStringLiteral("UPDATE BdConfig SET %1 WHERE Id = ?").arg(asignaciones.join(QStringLiteral(", "))),
                  valores);
}

void tAlmacenConfig::Borrar(qint64 id)
{
    m_bd.ejecutar(QStringLiteral("DELETE FROM BdConfig WHERE Id = ?"), {id});
}

// Only the user's named layouts (fUsuario true) are listed, sorted by name ignoring case, then by
// Id.
QVector<tRegistroConfig> tAlmacenConfig::Nombrados(int usuario, const QString &form, const QString &componente) const
{
    const tResultadoBd r = m_bd.ejecutar(
        QStringLiteral("SELECT %1 FROM BdConfig WHERE pUsuario = ? AND lower(sForm) = lower(?) "
                       "AND lower(sComponente) = lower(?) AND fUsuario = ? ORDER BY lower(sNombre), Id")
            .arg(kCampos),
        {usuario, form, componente, true});
    QVector<tRegistroConfig> lista;
    for (int f = 0; f < r.filas.size(); ++f)
        lista << De_Fila(r, f);
    return lista;
}

// The same condition as Nombrados, written as literal SQL text for callers that need a filter
// string; texts are quoted by tDialecto::Literal_Texto and the boolean by the connection's
// dialect, so user 3 begins "pUsuario = 3 and …".
QString tAlmacenConfig::Condicion_Nombrados(int usuario, const QString &form, const QString &componente) const
{
    return QStringLiteral("pUsuario = %1 and lower(sForm) = lower(%2) and lower(sComponente) = lower(%3) and fUsuario = %4")
        .arg(QString::number(usuario), tDialecto::Literal_Texto(form), tDialecto::Literal_Texto(componente),
             m_bd.dialecto().Literal_Booleano(true));
}

// Only the program's own rows (fUsuario false) are deleted; user 0 deletes them for every user.
// The result is the number of rows deleted.
int tAlmacenConfig::Borrar_Propias(int usuario)
{
    const tResultadoBd r = usuario != 0
        ? m_bd.ejecutar(QStringLiteral("DELETE FROM BdConfig WHERE pUsuario = ? AND fUsuario = ?"), {usuario, false})
        : m_bd.ejecutar(QStringLiteral("DELETE FROM BdConfig WHERE fUsuario = ?"), {false});
    return int(r.filasAfectadas);
}

// Deletes the named layouts of one table that are marked with fBorrar, and returns how many went.
int tAlmacenConfig::Borrar_Pendientes(int usuario, const QString &form, const QString &componente)
{
    const tResultadoBd r = m_bd.ejecutar(
        QStringLiteral("DELETE FROM BdConfig WHERE pUsuario = ? AND lower(sForm) = lower(?) "
                       "AND lower(sComponente) = lower(?) AND fUsuario = ? AND fBorrar = ?"),
        {usuario, form, componente, true, true});
    return int(r.filasAfectadas);
}

// ---------------------------------------------------------------------------------------------

bool Guardar_Defecto(tAlmacenConfig &almacen, const tElementoConfig &elemento, bool forzar)
{
    // The count is taken before the lookup. An existing record is kept when not forced and its
    // count matches: stored 12 with a design of 12 returns false without writing, a design of 13
    // rewrites it. Empty bytes store nothing and return false; true means a record was written.
    const int numero = elemento.numElementos();
    std::optional<tRegistroConfig> registro = almacen.Buscar(elemento.Clave(NombreConfigDefecto));
    if (registro && !forzar && registro->numCampos == numero)
        return false;
    const QByteArray bytes = elemento.guardar();
    if (bytes.isEmpty())
        return false;
    if (!registro) {
        tRegistroConfig nuevo;
        nuevo.clave = elemento.Clave(NombreConfigDefecto);
        nuevo.numCampos = numero;
        nuevo.config = bytes;
        almacen.Insertar(nuevo);
        return true;
    }
    registro->numCampos = numero;
    registro->config = bytes;
    almacen.Grabar(*registro);
    return true;
}

// For views the count is always the current one: a count kept higher than the design's would
// never match again after a column went, and the user's layout would never come back.
void Guardar_Ultima(tAlmacenConfig &almacen, const tElementoConfig &elemento, tCuentaUltima cuenta)
{
    // Empty bytes, such as those of a window already gone, leave any stored "Ultima" unchanged.
    const QByteArray bytes = elemento.guardar();
    if (bytes.isEmpty())
        return;
    const int numero = elemento.numElementos();
    if (std::optional<tRegistroConfig> registro = almacen.Buscar(elemento.Clave(NombreConfigUltima))) {
        // With Mayor a stored 10 and a current 8 keep 10; any other choice stores the current
        // count.
        registro->numCampos = cuenta == tCuentaUltima::Mayor ? qMax(registro->numCampos, numero) : numero;
        registro->config = bytes;
        almacen.Grabar(*registro);
        return;
    }
    tRegistroConfig nuevo;
    nuevo.clave = elemento.Clave(NombreConfigUltima);
    nuevo.numCampos = numero;
    nuevo.config = bytes;
    almacen.Insertar(nuevo);
}

// A missing record gives an error text without calling the element's restore.
bool Restaurar_Registro(const std::optional<tRegistroConfig> &registro, const tElementoConfig &elemento,
                        QString &error)
{
    if (!registro) {
        error = QStringLiteral("The configuration was not found.");
        return false;
    }
    return elemento.restaurar(registro->config, error);
}

tRestauracion Restaurar_Ultima(tAlmacenConfig &almacen, const tElementoConfig &elemento, QString &error,
                               bool compararCuenta)
{
    // No "Ultima" returns Ninguna and applies nothing. When counts are compared and differ (14
    // stored, 13 now), "Defecto" is applied instead; when "Ultima" fails to apply, "Defecto" is
    // applied and ErrorUltima returned. The fallback's own error goes to `otro` and is dropped, so
    // `error` keeps the first failure.
    const std::optional<tRegistroConfig> ultima = almacen.Buscar(elemento.Clave(NombreConfigUltima));
    if (!ultima)
        return tRestauracion::Ninguna;
    const auto defecto = [&] {
        QString otro;
        Restaurar_Registro(almacen.Buscar(elemento.Clave(NombreConfigDefecto)), elemento, otro);
    };
    if (compararCuenta && ultima->numCampos != elemento.numElementos()) {
        defecto();
        return tRestauracion::Defecto;
    }
    if (elemento.restaurar(ultima->config, error))
        return tRestauracion::Ultima;
    defecto();
    return tRestauracion::ErrorUltima;
}

// ---------------------------------------------------------------------------------------------
// Toolbar layouts

namespace {

// The Format key names the layout kind, kVersionBarras is the highest version read, and kMaxBarras
// caps the Bars count a layout may claim.
const QString kFormatoBarras = QStringLiteral("VandolinToolbars");
constexpr int kVersionBarras = 1;
constexpr int kMaxBarras = 256;

// Backslashes are doubled first, so the escapes added for line breaks are not doubled again; each
// value stays on one line.
QString Escapar_Ini(QString texto)
{
    return texto.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
}

QString Desescapar_Ini(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c != QLatin1Char('\\') || i + 1 >= texto.size()) {
            r += c;
            continue;
        }
        const QChar s = texto[++i];
        r += s == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : s == QLatin1Char('r') ? QChar(QLatin1Char('\r')) : s;
    }
    return r;
}

// Sections by their name lowered; keys as written.
using tSeccionesIni = QHash<QString, QHash<QString, QString>>;

// Bytes that are not valid UTF-8 are rejected. Blank lines and lines starting with ';' are
// skipped; trimming also removes the '\r' of CRLF line ends. Section names are lowered and
// repeated sections merge; a later duplicate key replaces the earlier one. A key line before any
// section, or with nothing before '=', fails with its 1-based line number. Values are trimmed, so
// their outer spaces are lost.
bool Leer_Ini(const QByteArray &bytes, tSeccionesIni &secciones, QString &error)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString texto = utf8(bytes);
    if (utf8.hasError()) {
        error = QStringLiteral("The layout is not UTF-8 text.");
        return false;
    }
    QString seccion;
    bool enSeccion = false;
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    for (int n = 0; n < lineas.size(); ++n) {
        const QString linea = lineas[n].trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char(';')))
            continue;
        if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
            seccion = linea.mid(1, linea.size() - 2).trimmed().toLower();
            enSeccion = true;
            secciones[seccion];
            continue;
        }
        const int igual = int(linea.indexOf(QLatin1Char('=')));
        if (!enSeccion || igual <= 0) {
            error = QStringLiteral("Line %1 of the layout cannot be read.").arg(n + 1);
            return false;
        }
        secciones[seccion].insert(linea.left(igual).trimmed(), Desescapar_Ini(linea.mid(igual + 1).trimmed()));
    }
    return true;
}

// A missing key fails the conversion and returns false, as does a value outside the range.
bool Leer_Entero_Ini(const QHash<QString, QString> &seccion, const QString &clave, int minimo, int maximo,
                     int &valor)
{
    bool ok = false;
    valor = seccion.value(clave).toInt(&ok);
    return ok && valor >= minimo && valor <= maximo;
}

// Only the exact texts "true" and "false" are accepted; anything else leaves `valor` false and
// returns false.
bool Leer_Logico_Ini(const QHash<QString, QString> &seccion, const QString &clave, bool &valor)
{
    const QString texto = seccion.value(clave);
    valor = texto == QLatin1String("true");
    return valor || texto == QLatin1String("false");
}

} // namespace

QString Seccion_Barras(const QString &form, const QString &gestor)
{
    return QStringLiteral("%1.%2").arg(form, gestor);
}

// For example form "Main", manager "dxBarManager" and index 2 give "Main.dxBarManager.Bar2".
QString Seccion_Barra(const QString &form, const QString &gestor, int indice)
{
    return QStringLiteral("%1.%2.Bar%3").arg(form, gestor).arg(indice);
}

// The header comes first, then one section per bar numbered from 0 in list order. The window state
// is Base64, and item names are percent-encoded and joined by spaces, so a name such as "New file"
// is written as "New%20file" and survives the split on reading.
QByteArray Escribir_Diseno_Barras(const tDisenoBarras &diseno, const QString &form, const QString &gestor)
{
    QString ini;
    const auto valor = [&ini](const char *clave, const QString &texto) {
        ini += QLatin1String(clave) + QLatin1Char('=') + Escapar_Ini(texto) + QLatin1Char('\n');
    };
    const auto logico = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    ini += QLatin1Char('[') + Seccion_Barras(form, gestor) + QStringLiteral("]\n");
    valor("Format", kFormatoBarras);
    valor("Version", QString::number(kVersionBarras));
    valor("Bars", QString::number(diseno.barras.size()));
    if (!diseno.estadoVentana.isEmpty())
        valor("State", QString::fromLatin1(diseno.estadoVentana.toBase64()));
    for (int i = 0; i < diseno.barras.size(); ++i) {
        const tBarraDiseno &b = diseno.barras[i];
        ini += QStringLiteral("\n[") + Seccion_Barra(form, gestor, i) + QStringLiteral("]\n");
        valor("Name", b.nombre);
        valor("Caption", b.titulo);
        valor("Visible", logico(b.visible));
        valor("Position", QString::number(b.posicion));
        QStringList elementos;
        for (const QString &e : b.elementos)
            elementos << QString::fromLatin1(QUrl::toPercentEncoding(e));
        valor("Items", elementos.join(QLatin1Char(' ')));
    }
    return ini.toUtf8();
}

// The header is looked up by its lowered name, since Leer_Ini lowers sections. Format must match
// exactly, Version lie in 1..kVersionBarras, Bars in 0..kMaxBarras, and State, when present, must
// be valid Base64. Each bar needs a Name, a Visible flag and a Position in -1..100000, while
// Caption is optional; a missing bar section fails through its empty Name. `diseno` is assigned
// only after everything is read, so a failure leaves it unchanged.
bool Leer_Diseno_Barras(const QByteArray &bytes, const QString &form, const QString &gestor, tDisenoBarras &diseno,
                        QString &error)
{
    tSeccionesIni ini;
    if (!Leer_Ini(bytes, ini, error))
        return false;
    const QHash<QString, QString> cabecera = ini.value(Seccion_Barras(form, gestor).toLower());
    int version = 0, numero = 0;
    if (cabecera.value(QStringLiteral("Format")) != kFormatoBarras
        || !Leer_Entero_Ini(cabecera, QStringLiteral("Version"), 1, kVersionBarras, version)
        || !Leer_Entero_Ini(cabecera, QStringLiteral("Bars"), 0, kMaxBarras, numero)) {
        error = QStringLiteral("The data is not a toolbar layout of this window.");
        return false;
    }
    tDisenoBarras leido;
    if (cabecera.contains(QStringLiteral("State"))) {
        const auto estado = QByteArray::fromBase64Encoding(cabecera.value(QStringLiteral("State")).toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
        if (!estado) {
            error = QStringLiteral("The window state of the toolbar layout is damaged.");
            return false;
        }
        leido.estadoVentana = *estado;
    }
    for (int i = 0; i < numero; ++i) {
        const QString nombreSeccion = Seccion_Barra(form, gestor, i);
        const QHash<QString, QString> s = ini.value(nombreSeccion.toLower());
        tBarraDiseno b;
        b.nombre = s.value(QStringLiteral("Name"));
        b.titulo = s.value(QStringLiteral("Caption"));
        if (b.nombre.isEmpty() || !Leer_Logico_Ini(s, QStringLiteral("Visible"), b.visible)
            || !Leer_Entero_Ini(s, QStringLiteral("Position"), -1, 100000, b.posicion)) {
            error = QStringLiteral("The section [%1] of the toolbar layout is damaged.").arg(nombreSeccion);
            return false;
        }
        for (const QString &e : s.value(QStringLiteral("Items")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            b.elementos << QUrl::fromPercentEncoding(e.toLatin1());
        leido.barras << b;
    }
    diseno = leido;
    return true;
}

} // namespace vandolin

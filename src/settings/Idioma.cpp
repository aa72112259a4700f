/*
 * Serves the program's translation table, which lives in an SQLite file, and builds that table
 * from tab-separated source text. One read-only connection under a fixed name is held in
 * process-wide state: Abrir_Idioma must succeed before Filas_Idioma or Buscar_Fila_Idioma return
 * rows, and Asegurar_Idioma_Abierto reopens the last file asked for. Leer_Fuente_Idioma turns
 * UTF-8 source lines into checked rows plus error messages. Escribir_Tabla_Idioma writes those
 * rows into a temporary file and then moves it over the target. Module names come from two
 * parallel lists indexed by the same number.
 */
#include "settings/Idioma.h"

#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

#include <cstdio>

namespace vandolin {

namespace {

// --- module names -------------------------------------------------------------------------

const QStringList &nombresPlurales()
{
    // Index is the pFuncion number, with 0 as "Ninguna"; the plural and singular lists both hold
    // 17 entries in the same order, so one index names the same module in both.
    static const QStringList lista = QStringLiteral(
        "Ninguna;Pets;Diary;Pictures;BdPpal_4;BdPpal_5;BdPpal_6;BdPpal_7;BdPpal_8;BdPpal_9;"
        "BdPpal_10;Species;Breeds;Countries;Events;Agenda;Sexes").split(';');
    return lista;
}

const QStringList &nombresSingulares()
{
    static const QStringList lista = QStringLiteral(
        "Ninguna;Pet;Diary;Picture;BdPpal_4;BdPpal_5;BdPpal_6;BdPpal_7;BdPpal_8;BdPpal_9;"
        "BdPpal_10;Species;Breed;Country;Event;Agenda;Sex").split(';');
    return lista;
}

QString nombreDeLista(const QStringList &lista, int pFuncion)
{
    // An index outside the list, such as -1 or 17, gives an empty string rather than failing.
    return (pFuncion >= 0 && pFuncion < lista.size()) ? lista.at(pFuncion) : QString();
}

// --- the open table -------------------------------------------------------------------------

const char *const CONEXION_IDIOMA = "vandolin_idioma";
const char *const TABLA_IDIOMA = "BdIdioma";

// The file name is kept even when opening fails, so Asegurar_Idioma_Abierto can retry the same
// file later.
struct EstadoIdioma
{
    QString fichero;
    bool abierto = false;
};

EstadoIdioma &estado()
{
    static EstadoIdioma e;
    return e;
}

// Passing false returns the registered handle without trying to open it; if the name is not
// registered the handle is invalid and reports not open.
QSqlDatabase conexion() { return QSqlDatabase::database(CONEXION_IDIOMA, false); }

// A file counts as a language table when its table answers with the four fields.
bool esTablaIdioma(const QSqlDatabase &db)
{
    // The query succeeds only when the table and all four columns exist; LIMIT 1 means an empty
    // table still passes.
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT sForm, sControl, sCampo, sTraduccion FROM %1 LIMIT 1")
                      .arg(TABLA_IDIOMA));
}

bool abrirConexion(const QString &fichero)
{
    // addDatabase under an existing name replaces that connection, which is why Abrir_Idioma
    // closes the old one first; the read-only option keeps lookups from changing the file.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CONEXION_IDIOMA);
    db.setDatabaseName(fichero);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (db.open() && esTablaIdioma(db))
        return true;
    // The connection stays registered on failure; Abrir_Idioma removes it.
    db.close();
    return false;
}

// Keeps a NULL translation apart from an empty one: NULL gives no value, '' gives an empty string.
std::optional<QString> textoNulable(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// --- text source -----------------------------------------------------------------------------

// Undoes the escapes of a source field; false on an unknown escape or a lone final backslash.
bool quitarEscapes(const QString &campo, QString &texto)
{
    // Examples: "a\\tb" gives a, tab, b; "x\\" fails at the lone final backslash; "\\q" fails as
    // an unknown escape.
    texto.clear();
    for (qsizetype i = 0; i < campo.size(); ++i) {
        if (campo.at(i) != '\\') {
            texto += campo.at(i);
            continue;
        }
        if (++i == campo.size())
            return false;
        switch (campo.at(i).unicode()) {
        case 'n': texto += '\n'; break;
        case 't': texto += '\t'; break;
        case '\\': texto += '\\'; break;
        default: return false;
        }
    }
    return true;
}

// The 0x1f separator keeps ("ab","c") and ("a","bc") from producing the same key.
QString claveFila(const FilaIdioma &f) { return f.sForm + '\x1f' + f.sControl + '\x1f' + f.sCampo; }

// Checks one split source line and turns it into a row; an empty result is the row itself.
QString filaDeCampos(const QStringList &campos, FilaIdioma &fila)
{
    // A literal tab inside the text adds a fifth field and is rejected; the text must write it as
    // \t.
    if (campos.size() != 4)
        return QStringLiteral("expected 4 tab-separated fields, found %1").arg(campos.size());
    // Names and property are trimmed, but the text itself is kept exactly as written.
    fila.sForm = campos.at(0).trimmed();
    fila.sControl = campos.at(1).trimmed();
    fila.sCampo = campos.at(2).trimmed();
    if (fila.sForm.isEmpty() || fila.sControl.isEmpty())
        return QStringLiteral("the window and component names must not be empty");
    if (!Campos_Idioma().contains(fila.sCampo))
        return QStringLiteral("unknown property \"%1\" (expected one of %2)")
            .arg(fila.sCampo, Campos_Idioma().join(", "));
    // The exact field \N stands for NULL; it is tested before unescaping because quitarEscapes
    // rejects \N.
    if (campos.at(3) == QLatin1String("\\N")) {
        fila.sTraduccion.reset();
        return QString();
    }
    QString texto;
    if (!quitarEscapes(campos.at(3), texto))
        return QStringLiteral("bad escape in the text (use \\n, \\t, \\\\ or a lone \\N)");
    fila.sTraduccion = texto;
    return QString();
}

bool decodificarUtf8(const QByteArray &bytes, QString &texto)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    texto = utf8.decode(bytes);
    // A leading byte-order mark is dropped so it does not end up in the first window name.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return !utf8.hasError();
}

// --- table builder ---------------------------------------------------------------------------

bool ejecutar(QSqlQuery &q, const QString &sql, QString &error)
{
    if (q.exec(sql))
        return true;
    error = q.lastError().text();
    return false;
}

bool crearTabla(QSqlDatabase &db, QString &error)
{
    QSqlQuery q(db);
    // The unique index makes a second row with the same window, component and property fail its
    // insert, which aborts the whole build.
    return ejecutar(q, QStringLiteral("CREATE TABLE %1 (sForm TEXT NOT NULL, sControl TEXT NOT NULL, "
                                      "sCampo TEXT NOT NULL, sTraduccion TEXT)").arg(TABLA_IDIOMA), error)
        && ejecutar(q, QStringLiteral("CREATE UNIQUE INDEX %1_Clave ON %1 (sForm, sControl, sCampo)")
                           .arg(TABLA_IDIOMA), error);
}

bool insertarFilas(QSqlDatabase &db, const QList<FilaIdioma> &filas, QString &error)
{
    QSqlQuery q(db);
    // Prepared once and rebound for every row; a missing translation is bound as a NULL string.
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (sForm, sControl, sCampo, sTraduccion) "
                                  "VALUES (?, ?, ?, ?)").arg(TABLA_IDIOMA))) {
        error = q.lastError().text();
        return false;
    }
    for (const FilaIdioma &f : filas) {
        q.bindValue(0, f.sForm);
        q.bindValue(1, f.sControl);
        q.bindValue(2, f.sCampo);
        q.bindValue(3, f.sTraduccion ? QVariant(*f.sTraduccion)
                                     : QVariant(QMetaType::fromType<QString>()));
        if (!q.exec()) {
            error = QStringLiteral("%1.%2.%3: %4")
                        .arg(f.sForm, f.sControl, f.sCampo, q.lastError().text());
            return false;
        }
    }
    return true;
}

bool llenarTabla(const QString &fichero, const QList<FilaIdioma> &filas, QString &error)
{
    // The counter gives every call its own connection name; the inner braces destroy the handle
    // before removeDatabase, which Qt expects to be called when no handle to the connection
    // remains.
    static int contador = 0;
    const QString nombreConexion = QStringLiteral("vandolin_idioma_nueva_%1").arg(++contador);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombreConexion);
        db.setDatabaseName(fichero);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            ok = db.transaction() && crearTabla(db, error) && insertarFilas(db, filas, error);
            // Commits only when every step succeeded, otherwise rolls back; the comma expression
            // yields false after the rollback.
            ok = ok ? db.commit() : (db.rollback(), false);
            // The error is still empty when transaction() or commit() itself failed, so the
            // driver's message is used.
            if (!ok && error.isEmpty())
                error = db.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nombreConexion);
    return ok;
}

// Replaces the target in one step where the system allows it (POSIX rename); elsewhere the old
// table is removed just before the new one takes its name.
bool ponerEnSuSitio(const QString &temporal, const QString &fichero, QString &error)
{
    if (std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(fichero).constData()) == 0)
        return true;
    // Between this removal and the rename no table exists under the target name.
    if (QFileInfo::exists(fichero) && !QFile::remove(fichero)) {
        error = QStringLiteral("cannot replace %1").arg(fichero);
        return false;
    }
    if (!QFile::rename(temporal, fichero)) {
        error = QStringLiteral("cannot move %1 to %2").arg(temporal, fichero);
        return false;
    }
    return true;
}

} // namespace

// --- module names -------------------------------------------------------------------------

QString Nombre_Modulo(int pFuncion) { return nombreDeLista(nombresPlurales(), pFuncion); }
QString Nombre_Modulo_Singular(int pFuncion) { return nombreDeLista(nombresSingulares(), pFuncion); }

// --- table rows -----------------------------------------------------------------------------

const QStringList &Campos_Idioma()
{
    // The only property names a source line may use; filaDeCampos rejects any other.
    static const QStringList campos{QStringLiteral("Caption"), QStringLiteral("Hint"),
                                    QStringLiteral("Items"), QStringLiteral("DisplayLabel"),
                                    QStringLiteral("Titulo"), QStringLiteral("FormCaption")};
    return campos;
}

QStringList Lineas_Texto(const QString &texto)
{
    // Splits on CRLF, CR or LF and drops one trailing empty piece: "a\nb\n" gives two lines, ""
    // gives none, "\n" gives one empty line.
    static const QRegularExpression salto(QStringLiteral("\r\n|\r|\n"));
    if (texto.isEmpty())
        return {};
    QStringList lineas = texto.split(salto);
    if (lineas.size() > 1 && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

// --- the open table -------------------------------------------------------------------------

bool Abrir_Idioma(const QString &fichero)
{
    // Closing first frees the connection name. An empty argument selects Fichero_Idioma(), and the
    // chosen name is stored even if the file turns out to be missing.
    Cerrar_Idioma();
    estado().fichero = fichero.isEmpty() ? Fichero_Idioma() : fichero;
    if (!QFileInfo(estado().fichero).isFile())
        return false;
    estado().abierto = abrirConexion(estado().fichero);
    // Dropping the failed connection lets the next attempt register a fresh one.
    if (!estado().abierto)
        QSqlDatabase::removeDatabase(CONEXION_IDIOMA);
    return estado().abierto;
}

void Cerrar_Idioma()
{
    // The name is checked first so removeDatabase is only called for a registered connection.
    if (QSqlDatabase::contains(CONEXION_IDIOMA)) {
        conexion().close();
        QSqlDatabase::removeDatabase(CONEXION_IDIOMA);
    }
    estado().abierto = false;
}

// Both the flag and the live connection must agree, so a connection closed elsewhere reads as not
// open.
bool Idioma_Abierto() { return estado().abierto && conexion().isOpen(); }

// Retries the stored file; if none was stored, Abrir_Idioma falls back to Fichero_Idioma().
bool Asegurar_Idioma_Abierto() { return Idioma_Abierto() || Abrir_Idioma(estado().fichero); }

QString Fichero_Idioma_Actual() { return estado().fichero; }

QList<FilaIdioma> Filas_Idioma(const QString &sForm, bool *ok)
{
    QList<FilaIdioma> filas;
    bool leido = false;
    if (Idioma_Abierto()) {
        QSqlQuery q(conexion());
        // Ordering by rowid returns rows in insertion order, which for a table built by
        // Escribir_Tabla_Idioma is the order of the source lines.
        q.prepare(QStringLiteral("SELECT sControl, sCampo, sTraduccion FROM %1 WHERE sForm = ? "
                                 "ORDER BY rowid").arg(TABLA_IDIOMA));
        q.addBindValue(sForm);
        leido = q.exec();
        while (leido && q.next())
            filas.append({sForm, q.value(0).toString(), q.value(1).toString(), textoNulable(q.value(2))});
    }
    // ok is false when no table is open or the query failed; an empty list with ok true means the
    // window simply has no rows.
    if (ok)
        *ok = leido;
    return filas;
}

std::optional<FilaIdioma> Buscar_Fila_Idioma(const QString &sForm, const QString &sControl,
                                             const QString &sCampo)
{
    // No value both when nothing matches and when the table is closed or the query fails; a
    // matching row whose text is NULL is returned with an empty sTraduccion.
    if (!Idioma_Abierto())
        return std::nullopt;
    QSqlQuery q(conexion());
    q.prepare(QStringLiteral("SELECT sTraduccion FROM %1 WHERE sForm = ? AND sControl = ? AND "
                             "sCampo = ?").arg(TABLA_IDIOMA));
    q.addBindValue(sForm);
    q.addBindValue(sControl);
    q.addBindValue(sCampo);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return FilaIdioma{sForm, sControl, sCampo, textoNulable(q.value(0))};
}

// --- text source and table builder ---------------------------------------------------------

void Leer_Texto_Fuente_Idioma(const QByteArray &bytes, const QString &nombre, FuenteIdioma &fuente)
{
    QString texto;
    // A file that is not valid UTF-8 adds one error and contributes no rows at all.
    if (!decodificarUtf8(bytes, texto)) {
        fuente.errores.append(QStringLiteral("%1: the file is not valid UTF-8").arg(nombre));
        return;
    }
    // Keys already in fuente.filas count as seen, so across several files the first occurrence
    // wins and later ones are reported.
    QHash<QString, int> vistas;
    for (const FilaIdioma &f : std::as_const(fuente.filas))
        vistas.insert(claveFila(f), 0);
    const QStringList lineas = texto.split('\n');
    for (qsizetype n = 0; n < lineas.size(); ++n) {
        QString linea = lineas.at(n);
        if (linea.endsWith('\r'))
            linea.chop(1);
        // Only a # in the first column marks a comment; a # after leading spaces is parsed as
        // data.
        if (linea.trimmed().isEmpty() || linea.startsWith('#'))
            continue;
        FilaIdioma fila;
        QString problema = filaDeCampos(linea.split('\t'), fila);
        if (problema.isEmpty() && vistas.contains(claveFila(fila)))
            problema = QStringLiteral("%1.%2.%3 is already translated")
                           .arg(fila.sForm, fila.sControl, fila.sCampo);
        if (!problema.isEmpty()) {
            // Messages read name:line: problem, with lines counted from 1.
            fuente.errores.append(QStringLiteral("%1:%2: %3").arg(nombre).arg(n + 1).arg(problema));
            continue;
        }
        vistas.insert(claveFila(fila), 0);
        fuente.filas.append(fila);
    }
}

FuenteIdioma Leer_Fuente_Idioma(const QString &ruta)
{
    FuenteIdioma fuente;
    QStringList ficheros;
    const QFileInfo fi(ruta);
    // A directory contributes its *.tsv files, not recursively and sorted by name, which fixes
    // which duplicate wins; any other path is read directly.
    if (fi.isDir()) {
        const QDir dir(ruta);
        for (const QString &n : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
            ficheros.append(dir.filePath(n));
    } else {
        ficheros.append(ruta);
    }
    for (const QString &f : std::as_const(ficheros)) {
        QFile fichero(f);
        if (!fichero.open(QIODevice::ReadOnly)) {
            fuente.errores.append(QStringLiteral("%1: cannot be read").arg(f));
            continue;
        }
        Leer_Texto_Fuente_Idioma(fichero.readAll(), f, fuente);
    }
    return fuente;
}

bool Escribir_Tabla_Idioma(const QList<FilaIdioma> &filas, const QString &fichero, QString *error)
{
    QString problema;
    const QString temporal = fichero + QStringLiteral(".tmp");
    // Removing a leftover temporary file first keeps CREATE TABLE from failing on an old table.
    QFile::remove(temporal);
    bool ok = llenarTabla(temporal, filas, problema) && ponerEnSuSitio(temporal, fichero, problema);
    // On failure the temporary file is deleted and the target is left as it was, except when the
    // fallback in ponerEnSuSitio had already removed it; *error is set only on failure.
    if (!ok) {
        QFile::remove(temporal);
        if (error)
            *error = problema;
    }
    return ok;
}

} // namespace vandolin

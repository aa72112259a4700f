#include "data/UtilDbIsam.h"

#include "data/ConexionBd.h"
#include "data/ConexionSqlCipher.h"
#include "data/Dialecto.h"
#include "shell/ComunFicheros.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <optional>

namespace vandolin {

namespace {

constexpr char PrefijoReconstruccion[] = "Reconstruir_";
constexpr char ExtensionCopia[] = ".DBK";
// Statements a salvage may spend on one damaged table before it gives up the rows it could
// not reach yet.
constexpr int LimiteConsultasRescate = 100000;

// ---------------------------------------------------------------------------------------------
// Small shared pieces

void comprobarNombre(const QString &tabla)
{
    if (!Es_Identificador(tabla))
        throw tErrorBd(QStringLiteral("\"%1\" is not a valid table name").arg(tabla), 0);
}

tConexionSqlCipher &embebida(tConexionBd &bd)
{
    auto *sqlCipher = dynamic_cast<tConexionSqlCipher *>(&bd);
    if (!sqlCipher)
        throw tErrorBd(QStringLiteral("This operation needs the table files of a single-user install"),
                       CodigoPropioBd::OperacionNoValida);
    return *sqlCipher;
}

void comprobarSinTransaccion(const tConexionBd &bd)
{
    if (bd.nivelTransaccion() > 0)
        throw tErrorBd(QStringLiteral("A table file cannot be rebuilt while a transaction is open"),
                       CodigoPropioBd::OperacionNoValida);
}

bool esFicheroDeTrabajo(const QString &nombre)
{
    return nombre.startsWith(QLatin1String(PrefijoReconstruccion), Qt::CaseInsensitive);
}

void copiarFichero(const QString &origen, const QString &destino)
{
    if (!Copiar_Fichero(origen, destino))
        throw ErrorEntradaSalida(QStringLiteral("The file \"%1\" cannot be copied to \"%2\"").arg(origen, destino), 0);
}

// Puts a file in the place of another with one rename, so that the target is always either
// the old or the new file.
void reemplazarFichero(const QString &origen, const QString &destino)
{
    if (std::rename(QFile::encodeName(origen).constData(), QFile::encodeName(destino).constData()) == 0)
        return;
    const int error = errno;
    // Where a rename does not replace an existing file, the old one has to go first.
    if (QFileInfo::exists(destino) && QFile::remove(destino) && QFile::rename(origen, destino))
        return;
    throw ErrorEntradaSalida(QStringLiteral("The file \"%1\" cannot replace \"%2\"").arg(origen, destino), error);
}

// Logs the exception being handled (call it only inside a catch block).
void anotarActual(const QString &contexto)
{
    try {
        throw;
    } catch (const std::exception &e) {
        Anotar_Error(e, contexto);
    } catch (...) {
        Anotar_Error(ErrorPrograma(QStringLiteral("Unknown error")), contexto);
    }
}

// Takes an event handler away for the life of the object.
class tSuspension
{
public:
    explicit tSuspension(tDataset::Evento &evento) : m_evento(evento), m_guardado(evento)
    {
        m_evento = nullptr;
    }
    ~tSuspension() { m_evento = m_guardado; }
    tSuspension(const tSuspension &) = delete;
    tSuspension &operator=(const tSuspension &) = delete;

private:
    tDataset::Evento &m_evento;
    tDataset::Evento m_guardado;
};

// Keeps a data set's display controls suspended for the life of the object (when asked).
class tControlesSuspendidos
{
public:
    tControlesSuspendidos(tDataset &dataset, bool suspender) : m_dataset(dataset), m_activo(suspender)
    {
        if (m_activo)
            m_dataset.Desactivar_Controles();
    }
    ~tControlesSuspendidos()
    {
        if (m_activo)
            m_dataset.Activar_Controles();
    }
    tControlesSuspendidos(const tControlesSuspendidos &) = delete;
    tControlesSuspendidos &operator=(const tControlesSuspendidos &) = delete;

private:
    tDataset &m_dataset;
    bool m_activo;
};

// ---------------------------------------------------------------------------------------------
// Rebuilding a table file (embedded engine)

qint64 leerSecuencia(tConexionBd &bd, const QString &esquema, const QString &tabla)
{
    try {
        return bd.ejecutar(QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE lower(name) = lower(?)").arg(esquema),
                           {tabla}).Escalar().toLongLong();
    } catch (const tErrorBd &) {
        return 0; // no auto-increment table, or a page that cannot be read
    }
}

std::optional<qint64> leerEntero(tConexionBd &bd, const QString &sql)
{
    try {
        const QVariant v = bd.ejecutar(sql).Escalar();
        if (!v.isNull())
            return v.toLongLong();
    } catch (const tErrorBd &) {
    }
    return std::nullopt;
}

// The new file of one table while it is being built, in "Reconstruir_<Table>.dat" of the same
// folder, attached under that name.  Until it replaces the table file, the object removes it
// again when it goes away, whatever happened.
class tReconstruccion
{
public:
    tReconstruccion(tConexionSqlCipher &bd, const QString &tabla)
        : m_bd(bd), m_tabla(tabla), m_esquema(QLatin1String(PrefijoReconstruccion) + tabla),
          m_fichero(QDir(bd.carpeta()).filePath(m_esquema + QStringLiteral(".dat")))
    {
        descartar(); // what an interrupted rebuild left
    }
    ~tReconstruccion()
    {
        if (!m_sustituida)
            descartar();
    }
    tReconstruccion(const tReconstruccion &) = delete;
    tReconstruccion &operator=(const tReconstruccion &) = delete;

    // An empty file under the key of the table file: a copy of it, attached as the table is
    // (the connection finds its key), with every object taken out of its schema and the space
    // given back.  Only the schema pages of the copy are read, so damaged data pages do no harm.
    void Crear_Con_La_Misma_Clave(const QString &ficheroTabla)
    {
        copiarFichero(ficheroTabla, m_fichero);
        m_bd.Adjuntar_Tabla(m_esquema);
        m_bd.ejecutar(QStringLiteral("PRAGMA writable_schema = ON"));
        try {
            m_bd.ejecutar(QStringLiteral("DELETE FROM %1.sqlite_master").arg(m_esquema));
        } catch (...) {
            m_bd.ejecutar(QStringLiteral("PRAGMA writable_schema = OFF"));
            throw;
        }
        m_bd.ejecutar(QStringLiteral("PRAGMA writable_schema = OFF"));
        m_bd.ejecutar(QStringLiteral("VACUUM %1").arg(m_esquema));
    }

    // A new file under the key of a password (none when it is empty).
    void Crear_Con_Clave(const QString &clave)
    {
        const QString claveBruta = QString::fromLatin1(tConexionSqlCipher::Clave_Bruta(clave));
        m_bd.ejecutar(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(m_esquema),
                      {m_fichero, claveBruta.isEmpty() ? QStringLiteral("") : claveBruta});
        m_adjuntadaAMano = true;
        m_bd.ejecutar(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(m_esquema));
    }

    // Creates the table of the definition and fills it from the table file: with every row, or
    // with every row that can still be read.  Ends with the file on disk.
    void Llenar(const tDefTabla &def, qint64 secuencia, bool rescatar)
    {
        QStringList sentencias = m_bd.dialecto().Sentencias_Crear_Tabla(def, m_esquema);
        m_bd.ejecutar(sentencias.takeFirst());
        // Nothing is synced until the last write: the file is of no use before it is complete.
        m_bd.ejecutar(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(m_esquema));
        QStringList campos;
        for (const tDefCampo &c : def.campos)
            campos << c.nombre;
        const QString insertar = QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2 NOT INDEXED")
                                     .arg(m_esquema, def.nombre, campos.join(QStringLiteral(", ")), m_tabla);
        if (rescatar)
            rescatarFilas(insertar, def.nombre, secuencia);
        else
            m_bd.ejecutar(insertar);
        for (const QString &s : sentencias)
            m_bd.ejecutar(s);
        fijarSecuencia(def, secuencia);
        m_bd.ejecutar(QStringLiteral("PRAGMA %1.synchronous = FULL").arg(m_esquema));
        // A write with full sync flushes the whole file.
        m_bd.ejecutar(QStringLiteral("PRAGMA %1.user_version = %2").arg(m_esquema).arg(def.versionUsuario));
    }

    // Detaches both files and puts the new one in the place of the table file.
    void Sustituir(const QString &ficheroTabla, const QString &copia)
    {
        separar();
        m_bd.Separar_Tabla(m_tabla);
        if (!copia.isEmpty())
            copiarFichero(ficheroTabla, copia);
        reemplazarFichero(m_fichero, ficheroTabla);
        m_sustituida = true;
    }

private:
    void separar()
    {
        if (m_bd.Tabla_Adjunta(m_esquema)) {
            m_bd.Separar_Tabla(m_esquema);
        } else if (m_adjuntadaAMano) {
            m_bd.ejecutar(QStringLiteral("DETACH DATABASE %1").arg(m_esquema));
        }
        m_adjuntadaAMano = false;
    }

    void descartar() noexcept
    {
        try {
            separar();
        } catch (...) {
            // Nothing attached, or a connection that is gone: the files go anyway.
        }
        QFile::remove(m_fichero);
        QFile::remove(m_fichero + QStringLiteral("-journal"));
    }

    // Copies the rows by ranges of row numbers; a range that cannot be read is split in two
    // until the rows around the damage are in.
    void rescatarFilas(const QString &insertar, const QString &tabla, qint64 secuencia)
    {
        const QString origen = QStringLiteral(" FROM %1.%2 NOT INDEXED").arg(m_tabla, tabla);
        const std::optional<qint64> minimo = leerEntero(m_bd, QStringLiteral("SELECT min(rowid)") + origen);
        const std::optional<qint64> maximo = leerEntero(m_bd, QStringLiteral("SELECT max(rowid)") + origen);
        const qint64 desde = minimo.value_or(1);
        qint64 hasta = maximo.value_or(secuencia);
        if (!maximo && hasta < desde)
            hasta = std::numeric_limits<qint64>::max();
        if (hasta < desde)
            return; // an empty table
        int presupuesto = LimiteConsultasRescate;
        rescatarRango(insertar, desde, hasta, presupuesto);
    }

    void rescatarRango(const QString &insertar, qint64 desde, qint64 hasta, int &presupuesto)
    {
        if (presupuesto-- <= 0)
            return;
        // A range scan also steps onto the page after its last row; one row alone is sought
        // directly, so the row just before a damaged page is not lost with it.
        const bool una = desde == hasta;
        try {
            if (una)
                m_bd.ejecutar(insertar + QStringLiteral(" WHERE rowid = ?"), {desde});
            else
                m_bd.ejecutar(insertar + QStringLiteral(" WHERE rowid BETWEEN ? AND ?"), {desde, hasta});
            return;
        } catch (const tErrorBd &e) {
            if (e.Codigo() == CodigoErrorBd::ErrorEscritura)
                throw; // the new file cannot be written: no row may be dropped for that
        }
        if (una)
            return;
        const qint64 medio = qint64(quint64(desde) + (quint64(hasta) - quint64(desde)) / 2);
        rescatarRango(insertar, desde, medio, presupuesto);
        rescatarRango(insertar, medio + 1, hasta, presupuesto);
    }

    // The next key goes on from the old last value even when the last rows were deleted.
    void fijarSecuencia(const tDefTabla &def, qint64 anterior)
    {
        bool autoIncremento = false;
        for (const tDefCampo &c : def.campos)
            autoIncremento = autoIncremento || c.tipo == tTipoCampo::AutoIncremento;
        if (!autoIncremento || anterior <= leerSecuencia(m_bd, m_esquema, def.nombre))
            return;
        m_bd.ejecutar(QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = ?").arg(m_esquema), {def.nombre});
        m_bd.ejecutar(QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) VALUES (?, ?)").arg(m_esquema),
                      {def.nombre, anterior});
    }

    tConexionSqlCipher &m_bd;
    QString m_tabla;
    QString m_esquema;
    QString m_fichero;
    bool m_adjuntadaAMano = false;
    bool m_sustituida = false;
};

// The table's name as its file keeps it.
QString nombreGuardado(tConexionSqlCipher &bd, const QString &tabla)
{
    const QString nombre = bd.ejecutar(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND lower(name) = lower(?)").arg(tabla),
                                       {tabla}).Escalar().toString();
    if (nombre.isEmpty())
        throw tErrorBd(QStringLiteral("The file of the table \"%1\" holds no such table").arg(tabla), CodigoErrorBd::ErrorLectura);
    return nombre;
}

// Rebuilds a table file: under the same key from the rows that can still be read (no new key
// given), or under a new key (empty: none) with every row.  The new file follows `definicion`
// when one is given (a restructure), else the table's own.  With `copia` the file as it was
// stays under that name.
void reconstruirTabla(tConexionSqlCipher &bd, const QString &tabla, const std::optional<tDefTabla> &definicion,
                      const std::optional<QString> &claveNueva, const QString &copia)
{
    comprobarNombre(tabla);
    comprobarSinTransaccion(bd);
    bd.Adjuntar_Tabla(tabla);
    tDefTabla def = definicion ? *definicion : bd.leerDefinicion(tabla);
    def.nombre = nombreGuardado(bd, tabla);
    const qint64 secuencia = leerSecuencia(bd, tabla, def.nombre);
    const QString ficheroTabla = bd.Fichero_Tabla(tabla);
    tReconstruccion nueva(bd, tabla);
    if (claveNueva)
        nueva.Crear_Con_Clave(*claveNueva);
    else
        nueva.Crear_Con_La_Misma_Clave(ficheroTabla);
    nueva.Llenar(def, secuencia, !claveNueva);
    nueva.Sustituir(ficheroTabla, copia);
}

QString copiaDe(tConexionSqlCipher &bd, const QString &tabla)
{
    return Fichero_Copia_Tabla(bd.carpeta(), QFileInfo(bd.Fichero_Tabla(tabla)).completeBaseName());
}

// ---------------------------------------------------------------------------------------------
// Repair and compaction

bool tablaDanada(tConexionSqlCipher &bd, const QString &tabla)
{
    try {
        const tResultadoBd r = bd.ejecutar(QStringLiteral("PRAGMA %1.integrity_check(1)").arg(tabla));
        return r.Escalar().toString().compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0;
    } catch (const tErrorBd &) {
        return true; // the check itself cannot read the file
    }
}

// The server lets only its owners compress or rebuild a table; for anybody else it skips the
// table with a mere warning, which must not pass for a table done.
void comprobarPropietarioServidor(tConexionBd &bd, const QString &tabla)
{
    const QVariant propio = bd.ejecutar(QStringLiteral("SELECT pg_has_role(c.relowner, 'USAGE') FROM pg_class c "
                                                       "WHERE c.oid = to_regclass(?)"),
                                        {tabla.toLower()})
                                .Escalar();
    if (!propio.toBool())
        throw tErrorBd(QStringLiteral("Only the owner of the server table \"%1\" can compress or repair it. "
                                      "Run this maintenance with the server's database owner.")
                           .arg(tabla),
                       0);
}

void repararTabla(tConexionBd &bd, const QString &tabla)
{
    comprobarNombre(tabla);
    if (bd.motor() == tMotorBd::Postgres) {
        comprobarPropietarioServidor(bd, tabla);
        bd.ejecutar(QStringLiteral("REINDEX TABLE %1").arg(tabla));
        return;
    }
    tConexionSqlCipher &sqlCipher = embebida(bd);
    comprobarSinTransaccion(sqlCipher);
    sqlCipher.Adjuntar_Tabla(tabla);
    if (tablaDanada(sqlCipher, tabla))
        reconstruirTabla(sqlCipher, tabla, std::nullopt, std::nullopt, copiaDe(sqlCipher, tabla));
}

void optimizarTabla(tConexionBd &bd, const QString &tabla, bool sinCopia)
{
    comprobarNombre(tabla);
    if (bd.motor() == tMotorBd::Postgres) {
        comprobarPropietarioServidor(bd, tabla);
        bd.ejecutar(QStringLiteral("VACUUM %1").arg(tabla));
        return;
    }
    tConexionSqlCipher &sqlCipher = embebida(bd);
    comprobarSinTransaccion(sqlCipher);
    sqlCipher.Adjuntar_Tabla(tabla);
    if (!sinCopia)
        copiarFichero(sqlCipher.Fichero_Tabla(tabla), copiaDe(sqlCipher, tabla));
    sqlCipher.ejecutar(QStringLiteral("VACUUM %1").arg(tabla));
}

// The shape repair and compaction share: list the tables, then work table by table and stop
// at the first failure, which is reported with the context (its "%1" is the table).
bool recorrerTablas(tConexionBd &bd, const QString &mascara, const tBarraProgreso *barra,
                    const QString &contexto, const std::function<void(const QString &)> &operacion)
{
    CursorEspera espera;
    QStringList tablas;
    try {
        tablas = Tablas_Segun_Mascara(bd, mascara);
    } catch (...) {
        Informar_Error_Actual(contexto.arg(mascara));
        return false;
    }
    if (tablas.isEmpty()) {
        Avisar(QString(), QStringLiteral("There are no files associated with the following mask:\r\"%1\"").arg(mascara),
               TipoAviso::Advertencia);
        return false;
    }
    const auto mover = [barra](int posicion) {
        if (barra && barra->mover)
            barra->mover(posicion);
    };
    if (barra && barra->reiniciar)
        barra->reiniciar(int(tablas.size()));
    bool correcto = true;
    for (int i = 0; i < tablas.size() && correcto; ++i) {
        mover(i + 1);
        Procesar_Mensajes_Pendientes();
        try {
            operacion(tablas[i]);
        } catch (...) {
            Informar_Error_Actual(contexto.arg(tablas[i]));
            correcto = false;
        }
    }
    mover(int(tablas.size()));
    return correcto;
}

// ---------------------------------------------------------------------------------------------
// Data sets

bool esConsulta(const tDataset &dataset)
{
    return dataset.tabla().isEmpty();
}

// The key of the current record; -1 when it cannot be read.
qint64 claveActual(tDataset &dataset, const QString &campoClave)
{
    try {
        const tCampo *campo = dataset.Buscar_Campo(campoClave);
        if (!campo || !dataset.activo() || campo->esNulo())
            return -1;
        bool ok = false;
        const qint64 clave = campo->valor().toLongLong(&ok);
        return ok ? clave : -1;
    } catch (const std::exception &) {
        return -1;
    }
}

bool irAClave(tDataset &dataset, const QString &campoClave, qint64 clave)
{
    try {
        if (campoClave.compare(dataset.campoClave(), Qt::CaseInsensitive) == 0)
            return dataset.Localizar_Clave(clave);
        return dataset.Localizar(campoClave, clave);
    } catch (const std::exception &) {
        return false;
    }
}

// The data set has the record: it is the current one, or the data set can be moved to it.
bool tieneRegistro(tDataset &dataset, const QString &campoClave, qint64 clave)
{
    return dataset.activo() && (claveActual(dataset, campoClave) == clave || irAClave(dataset, campoClave, clave));
}

tDataset *hermanoLlamado(const tDataset &dataset, const QString &nombre)
{
    const QObject *propietario = dataset.parent();
    if (!propietario || nombre.isEmpty())
        return nullptr;
    for (tDataset *d : propietario->findChildren<tDataset *>(QString(), Qt::FindDirectChildrenOnly))
        if (d != &dataset && d->nombre().compare(nombre, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// SQL text

int lineaQueEmpieza(const QStringList &sql, QLatin1String inicio)
{
    for (int i = 0; i < sql.size(); ++i)
        if (sql[i].trimmed().toLower().startsWith(inicio))
            return i;
    return -1;
}

bool caracterDePalabra(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// True when the text has an "or" outside every parenthesis and quoted text.
bool tieneOrExterior(const QString &texto)
{
    int nivel = 0;
    QChar comilla;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!comilla.isNull()) {
            if (c == comilla)
                comilla = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            comilla = c;
        } else if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            --nivel;
        } else if (nivel == 0 && texto.mid(i, 2).compare(QLatin1String("or"), Qt::CaseInsensitive) == 0
                   && (i == 0 || !caracterDePalabra(texto[i - 1]))
                   && (i + 2 >= texto.size() || !caracterDePalabra(texto[i + 2]))) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Table maintenance

QStringList Tablas_Segun_Mascara(tConexionBd &bd, const QString &mascara)
{
    QStringList nombres;
    if (bd.motor() == tMotorBd::Postgres)
        nombres = bd.tablas();
    else
        Listar_Ficheros(Unir_Ruta(embebida(bd).carpeta(), mascara), nombres, false, false, false);
    nombres.erase(std::remove_if(nombres.begin(), nombres.end(), esFicheroDeTrabajo), nombres.end());
    return nombres;
}

bool Reparar_Tablas(tConexionBd &bd, const QString &mascara, const tBarraProgreso *barra)
{
    return recorrerTablas(bd, mascara, barra, QStringLiteral("Error repairing the file \"%1\""),
                          [&bd](const QString &tabla) { repararTabla(bd, tabla); });
}

bool Optimizar_Tablas(tConexionBd &bd, const QString &mascara, const tBarraProgreso *barra, bool sinCopia)
{
    return recorrerTablas(bd, mascara, barra, QStringLiteral("Error compressing the file \"%1\""),
                          [&bd, sinCopia](const QString &tabla) { optimizarTabla(bd, tabla, sinCopia); });
}

QString Fichero_Copia_Tabla(const QString &carpeta, const QString &tabla)
{
    return QDir(carpeta).filePath(tabla + QLatin1String(ExtensionCopia));
}

QStringList Mascaras_Ficheros_Obsoletos(const QString &mascara)
{
    QStringList mascaras;
    for (const char *extension : {ExtensionCopia, ".BBK", ".IBK", ".BUP", ".IUP", ".DUP"})
        mascaras << mascara + QLatin1String(extension);
    const QString trabajo = QLatin1String(PrefijoReconstruccion) + mascara + QStringLiteral(".dat");
    mascaras << trabajo << trabajo + QStringLiteral("-journal");
    return mascaras;
}

void Borrar_Ficheros_Obsoletos(const QString &carpeta, const QString &mascara, bool borradoSeguro)
{
    QStringList ficheros;
    for (const QString &m : Mascaras_Ficheros_Obsoletos(mascara))
        Listar_Ficheros(Unir_Ruta(carpeta, m), ficheros);
    ficheros.removeDuplicates();
    QStringList fallidos;
    for (const QString &f : ficheros) {
        const bool borrado = (!borradoSeguro || Borrado_Seguro_Ficheros({f}, 3)) && Borrar_Lista_Ficheros({f});
        if (!borrado)
            fallidos << f;
    }
    if (!fallidos.isEmpty())
        Anotar_Error(ErrorEntradaSalida(QStringLiteral("These files could not be deleted:\r%1").arg(fallidos.join(QLatin1Char('\r'))), 0),
                     QStringLiteral("Error deleting obsolete database files"));
}

void Borrar_Fichero_Bloqueo(const QString &carpeta)
{
    // Session files are named "vandolin-<process>-<n>.lck": those of this process belong to
    // connections that may still be open and are removed when they close.
    const QString propios = QStringLiteral("vandolin-%1-").arg(QCoreApplication::applicationPid());
    QStringList ficheros;
    Listar_Ficheros(Unir_Ruta(carpeta, tConexionSqlCipher::Mascara_Ficheros_Sesion()), ficheros);
    for (const QString &f : ficheros)
        if (!QFileInfo(f).fileName().startsWith(propios))
            QFile::remove(f);
}

void Reconstruir_Tabla(tConexionSqlCipher &bd, const tDefTabla &definicion, const QString &clave)
{
    reconstruirTabla(bd, definicion.nombre, definicion, clave, QString());
}

bool Cambiar_Encriptacion_Tabla(tConexionSqlCipher &bd, const QString &tabla, bool encriptar, bool sinCopias,
                                const QString &clave)
{
    try {
        comprobarNombre(tabla);
        const QString nueva = encriptar ? clave : QString();
        reconstruirTabla(bd, tabla, std::nullopt, nueva, sinCopias ? QString() : copiaDe(bd, tabla));
        if (!nueva.isEmpty())
            bd.Agregar_Clave(nueva);
        return true;
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error changing the encryption of file \"%1\"").arg(tabla));
        return false;
    }
}

void Cambiar_Idioma_Tabla(tConexionBd &bd, const QString &tabla, const QString &, bool)
{
    try {
        comprobarNombre(tabla);
        bd.leerDefinicion(tabla);
    } catch (...) {
        anotarActual(QStringLiteral("Error changing language of file \"%1\"").arg(tabla));
    }
}

// ---------------------------------------------------------------------------------------------
// Fields and literals

QString Nombre_Tipo_Campo(tTipoCampo tipo)
{
    switch (tipo) {
    case tTipoCampo::Texto: return QStringLiteral("String");
    case tTipoCampo::Memo: return QStringLiteral("Memo");
    case tTipoCampo::Entero: return QStringLiteral("Integer");
    case tTipoCampo::AutoIncremento: return QStringLiteral("Autoincremental");
    case tTipoCampo::Booleano: return QStringLiteral("Boolean");
    case tTipoCampo::Real: return QStringLiteral("Real");
    case tTipoCampo::Moneda: return QStringLiteral("Currency");
    case tTipoCampo::Fecha: return QStringLiteral("Date");
    case tTipoCampo::Hora: return QStringLiteral("Time");
    case tTipoCampo::FechaHora: return QStringLiteral("Date and Time");
    case tTipoCampo::Blob: return QStringLiteral("Binary");
    }
    return QStringLiteral("Unknown");
}

QString Nombre_Tipo_Campo(const tCampo &campo)
{
    return Nombre_Tipo_Campo(campo.tipo());
}

QString Fecha_Hora_Sql(const QDateTime &momento)
{
    return momento.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------------------------------------
// Data set state

void Guardar_Estado_Dataset(tDataset &dataset, trParamBd &estado)
{
    estado = trParamBd();
    estado.dataset = &dataset;
    estado.activo = dataset.activo();
    estado.filtrado = dataset.filtrado();
    estado.filtro = dataset.filtro();
    if (estado.activo)
        estado.marcador = dataset.Marcador();
    if (esConsulta(dataset))
        estado.sql = dataset.sql();
    estado.controlesDesactivados = dataset.Controles_Desactivados();
    estado.despuesDeAbrir = dataset.despuesDeAbrir;
    estado.despuesDeGrabar = dataset.despuesDeGrabar;
    estado.despuesDeBorrar = dataset.despuesDeBorrar;
    estado.despuesDeDesplazar = dataset.despuesDeDesplazar;
}

void Restaurar_Estado_Dataset(tDataset &dataset, trParamBd &estado)
{
    if (estado.dataset != &dataset)
        return;
    const trParamBd guardado = estado;
    estado = trParamBd();
    {
        tControlesSuspendidos controles(dataset, !guardado.controlesDesactivados);
        dataset.despuesDeAbrir = guardado.despuesDeAbrir;
        dataset.despuesDeGrabar = guardado.despuesDeGrabar;
        dataset.despuesDeBorrar = guardado.despuesDeBorrar;
        dataset.despuesDeDesplazar = guardado.despuesDeDesplazar;
        tSuspension desplazar(dataset.despuesDeDesplazar); // fired once, at the end
        if (!guardado.activo)
            dataset.Cerrar();
        if (esConsulta(dataset) && dataset.sql() != guardado.sql) {
            dataset.Cerrar();
            dataset.fijarSql(guardado.sql);
        }
        dataset.fijarFiltro(guardado.filtro);
        dataset.fijarFiltrado(guardado.filtrado);
        if (guardado.activo) {
            dataset.Abrir();
            try {
                dataset.Ir_A_Marcador(guardado.marcador);
            } catch (const std::exception &) {
                // The record is gone: the data set stays where it is.
            }
        }
    }
    if (guardado.activo && dataset.despuesDeDesplazar)
        dataset.despuesDeDesplazar(dataset);
}

// ---------------------------------------------------------------------------------------------
// SQL text

int Linea_Order_By(const QStringList &sql)
{
    return lineaQueEmpieza(sql, QLatin1String("order by"));
}

int Linea_Order_By(const tDataset &consulta)
{
    return Linea_Order_By(consulta.sql());
}

int Linea_Where(const QStringList &sql)
{
    return lineaQueEmpieza(sql, QLatin1String("where "));
}

int Linea_Where(const tDataset &consulta)
{
    return Linea_Where(consulta.sql());
}

QString Condicion_Where(const QStringList &sql)
{
    const int linea = Linea_Where(sql);
    if (linea < 0)
        return QString();
    QString condicion = sql[linea];
    condicion.remove(condicion.indexOf(QLatin1String("where "), 0, Qt::CaseInsensitive), 6);
    return condicion.trimmed();
}

QString Condicion_Where(const tDataset &consulta)
{
    return Condicion_Where(consulta.sql());
}

QString Tabla_De_Sql(const QStringList &sql)
{
    static const QRegularExpression desde(QStringLiteral("(?<![\\w])from(?![\\w])\\s*(\\S*)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return desde.match(sql.join(QLatin1Char('\n')).toLower()).captured(1).trimmed();
}

QString Tabla_De_Sql(const tDataset &consulta)
{
    return Tabla_De_Sql(consulta.sql());
}

void Unir_Condiciones(const QString &condicion, QString &combinada)
{
    if (condicion.trimmed().isEmpty())
        return;
    QString actual = combinada.trimmed();
    if (actual.isEmpty()) {
        combinada = condicion;
        return;
    }
    // Parentheses already around the whole combination are not doubled; an outer "or" keeps
    // them, or the new condition would bind to its last term only.
    if (actual.startsWith(QLatin1Char('(')) && actual.endsWith(QLatin1Char(')')) && !tieneOrExterior(actual))
        actual = actual.mid(1, actual.size() - 2);
    combinada = QStringLiteral("(%1) and (%2)").arg(actual, condicion);
}

QString Nombre_Tabla_Dataset(const tDataset &dataset)
{
    QString nombre = esConsulta(dataset) ? QStringLiteral("Bd") + dataset.nombre().mid(3) : dataset.tabla();
    if (nombre.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        nombre.chop(4);
    return nombre;
}

// ---------------------------------------------------------------------------------------------
// Re-reading and replication

void Releer_Dataset(tDataset &dataset, const QString &campoClave, qint64 clave, bool espera)
{
    if (!dataset.activo())
        return;
    const qint64 buscada = clave == -1 ? claveActual(dataset, campoClave) : clave;
    std::optional<CursorEspera> cursor;
    if (espera)
        cursor.emplace();
    {
        tSuspension desplazar(dataset.despuesDeDesplazar);
        if (dataset.editable()) {
            dataset.Refrescar();
        } else {
            dataset.Cerrar();
            dataset.Abrir();
        }
        if (buscada >= 0)
            irAClave(dataset, campoClave, buscada);
    }
    if (dataset.despuesDeDesplazar)
        dataset.despuesDeDesplazar(dataset);
}

void Refrescar_Dataset(tDataset &dataset, const QString &campoClave)
{
    if (esConsulta(dataset)) {
        Releer_Dataset(dataset, campoClave, -1, true);
    } else if (dataset.activo()) {
        CursorEspera espera;
        dataset.Refrescar();
    }
}

void Replicar_Registro_Queries_Similares(tDataset &origen, tDataset &destino, const QString &campoClave,
                                         qint64 clave)
{
    if (!destino.activo())
        return;
    CursorEspera espera;
    tSuspension desplazar(destino.despuesDeDesplazar);
    const bool enOrigen = tieneRegistro(origen, campoClave, clave);
    if (!enOrigen && !destino.editable() && !tieneRegistro(destino, campoClave, clave)) {
        Avisar(QString(), QStringLiteral("Error Replicar_Registro_Queries_Similares: QryOut.Id no encontrado para borrarlo"),
               TipoAviso::Advertencia);
        return;
    }
    Releer_Dataset(destino, campoClave, clave, false);
    const tDataset::Evento manejador = enOrigen ? destino.despuesDeGrabar : destino.despuesDeBorrar;
    if (manejador)
        manejador(destino);
}

qint64 Num_Registros_Fisicos_Bd(tDataset &dataset)
{
    const QString tabla = esConsulta(dataset) ? Tabla_De_Sql(dataset) : dataset.tabla();
    if (!Es_Identificador(tabla)) {
        Avisar(QString(), QStringLiteral("UtilDbisam.Num_Registros_Fisicos_Bd no encontramos nombre de Bd:\r") + dataset.nombre(),
               TipoAviso::Advertencia);
        return -1;
    }
    if (!dataset.conexion())
        return -1;
    try {
        return dataset.conexion()->ejecutar(QStringLiteral("SELECT count(*) FROM %1").arg(tabla)).Escalar().toLongLong();
    } catch (const std::exception &) {
        return -1;
    }
}

bool Borrar_Registros_Todas_Tablas(tConexionBd &bd, const QString &condicion, bool informar)
{
    bool alguna = false;
    {
        CursorEspera espera;
        QStringList tablas;
        try {
            tablas = Tablas_Segun_Mascara(bd, QStringLiteral("*.dat"));
        } catch (const std::exception &) {
            // No list: no table takes the statement.
        }
        for (const QString &tabla : tablas) {
            if (!Es_Identificador(tabla))
                continue;
            try {
                bd.ejecutar(QStringLiteral("delete from %1\nwhere %2").arg(tabla, condicion));
                alguna = true;
            } catch (const std::exception &) {
                // A table without the condition's fields.
            }
        }
    }
    if (informar) {
        if (alguna)
            Avisar(QString(), QStringLiteral("The selected records have been deleted successfully"), TipoAviso::Informacion);
        else
            Avisar(QString(), QStringLiteral("An error has occurred while deleting the selected records"), TipoAviso::Advertencia);
    }
    return alguna;
}

// ---------------------------------------------------------------------------------------------
// Working copies

void Copiar_Campos_Tabla(const tDataset &origen, tDataset &destino)
{
    destino.Copiar_Campos_De(origen);
    destino.antesDeGrabar = origen.antesDeGrabar;
    destino.alErrorEdicion = origen.alErrorEdicion;
    destino.alErrorBorrado = origen.alErrorBorrado;
}

void Copiar_Campos_Query(const tDataset &origen, tDataset &destino)
{
    Copiar_Campos_Tabla(origen, destino);
    destino.fijarSql(origen.sql());
    destino.fijarVivo(true);
}

void Preparar_Queries_Vivo(QObject &propietario)
{
    for (tDataset *vivo : propietario.findChildren<tDataset *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!vivo->nombre().endsWith(QLatin1String("Vivo")))
            continue;
        if (tDataset *base = Query_Base_De_Vivo(*vivo))
            Copiar_Campos_Query(*base, *vivo);
    }
}

tDataset *Query_Base_De_Vivo(const tDataset &vivo)
{
    const QString nombre = vivo.nombre();
    return nombre.size() > 4 ? hermanoLlamado(vivo, nombre.left(nombre.size() - 4)) : nullptr;
}

tDataset *Query_Vivo_De(const tDataset &consulta)
{
    return hermanoLlamado(consulta, consulta.nombre() + QStringLiteral("Vivo"));
}

} // namespace vandolin

/*
 * Declares the layout of the program's local table files and of the server tables, and upgrades a
 * data folder in place. The definition helpers build tDefTabla values that are registered with the
 * data layer and also drive the index and structure steps. Actualizar_Version_Datos rebuilds each
 * BD*.DAT file that has no encryption, using the tables password. Actualizar_Estructura_Bds runs
 * that step first, then compares each slot's stored user version with the expected one, copies the
 * folder into Temp, rebuilds the out-of-date slots, puts the copy back if any fail, and on success
 * adds the indexes each table lacks. The Servicios_Estructura hooks (progress window, repair,
 * extra passwords) are shared by all steps, and one tPreguntaBackup per run makes sure the backup
 * question is asked at most once.
 */
#include "data/EstructuraBd.h"

#include "data/ConexionSqlCipher.h"
#include "data/Dialecto.h"
#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "shell/ComunFicheros.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Definitions

namespace {

// The name is read as Latin-1, and the size defaults to 0, which only the text helper overrides.
tDefCampo campo(const char *nombre, tTipoCampo tipo, int tamano = 0)
{
    return {QString::fromLatin1(nombre), tipo, tamano};
}

// Each helper fixes the field type; clave defaults to the name "Id", and tabla takes whichever
// field comes first as the key.
tDefCampo texto(const char *nombre, int tamano) { return campo(nombre, tTipoCampo::Texto, tamano); }
tDefCampo clave(const char *nombre = "Id") { return campo(nombre, tTipoCampo::AutoIncremento); }
tDefCampo entero(const char *nombre) { return campo(nombre, tTipoCampo::Entero); }
tDefCampo memo(const char *nombre) { return campo(nombre, tTipoCampo::Memo); }
tDefCampo blob(const char *nombre) { return campo(nombre, tTipoCampo::Blob); }
tDefCampo booleano(const char *nombre) { return campo(nombre, tTipoCampo::Booleano); }
tDefCampo fechaHora(const char *nombre) { return campo(nombre, tTipoCampo::FechaHora); }

// The field order of the list is the order of the index columns; the flags follow tDefIndice's
// member order: unique, then case-insensitive.
tDefIndice indice(const char *nombre, const QStringList &campos, bool unico, bool sinMayusculas)
{
    return {QString::fromLatin1(nombre), campos, unico, sinMayusculas};
}

// The non-unique, case-insensitive index on sNombre shared by several tables; agregarIndiceNombre
// matches stored indexes against the same IndNombre name.
tDefIndice indiceNombre()
{
    return indice(IndNombre, {QStringLiteral("sNombre")}, false, true);
}

// The key is the first field given, so the list must not be empty. The version defaults to 1;
// among the tables defined here, only the pets table passes 2, matching Version_Esperada_Ranura.
tDefTabla tabla(const char *nombre, const QList<tDefCampo> &campos, const QList<tDefIndice> &indices = {},
                int version = 1)
{
    tDefTabla t;
    t.nombre = QString::fromLatin1(nombre);
    t.campoClave = campos.first().nombre;
    t.campos = campos;
    t.indices = indices;
    t.versionUsuario = version;
    return t;
}

// One definition per local table file. The pets table is at version 2, which carries the name
// index that actualizarTabla adds to pet files stored at a lower version.
QList<tDefTabla> tablasLocales()
{
    using T = tTipoCampo;
    return {
        tabla(Tablas::BdMascotas,
              {clave(), texto("sNombre", 100), campo("FechaNacimiento", T::Fecha), entero("pEspecie"),
               entero("pRaza"), entero("pSexo"), texto("sColor", 30), texto("sIdentificacion", 30),
               texto("sCartillaSanitaria", 30), entero("pPropietario"), memo("mNotas"), memo("mDocRtf"),
               blob("Imagen"), fechaHora("FechaModif"), fechaHora("FechaCreacion"), texto("sCreadoPor", 15),
               texto("sModificadoPor", 15), booleano("fPrueba")},
              {indiceNombre(), indice("IndEspecie", {QStringLiteral("pEspecie")}, false, false),
               indice("IndRaza", {QStringLiteral("pRaza")}, false, false),
               indice("IndPropietario", {QStringLiteral("pPropietario")}, false, false)},
              2),
        tabla(Tablas::BdPpal,
              {clave(), fechaHora("Fecha"), entero("pMascota"), entero("pGrupo"), texto("sNombre", 150),
               entero("pContacto"), memo("mVinculo"), entero("Entero"), campo("Real", T::Real),
               campo("Moneda", T::Moneda), memo("mNotas"), memo("mDocRtf"), blob("Imagen"),
               fechaHora("FechaModif"), texto("sModificadoPor", 15), fechaHora("FechaCreacion"),
               texto("sCreadoPor", 15), booleano("fPrueba")},
              // The diary's default order (date, then key) and the joins to its pet, event
              // and contact.
              {indice("IndFecha", {QStringLiteral("Fecha"), QStringLiteral("Id")}, false, false),
               indice("IndMascota", {QStringLiteral("pMascota")}, false, false),
               indice("IndGrupo", {QStringLiteral("pGrupo")}, false, false),
               indice("IndContacto", {QStringLiteral("pContacto")}, false, false)}),
        tabla(Tablas::BdEspecies,
              {clave(), texto("sNombre", 100), memo("mNotas"), fechaHora("FechaModif"),
               fechaHora("FechaCreacion"), texto("sCreadoPor", 15), texto("sModificadoPor", 15),
               booleano("fPrueba")},
              {indiceNombre()}),
        tabla(Tablas::BdRazas,
              {clave(), texto("sNombre", 100), entero("pEspecie"), memo("mNotas"), fechaHora("FechaModif"),
               fechaHora("FechaCreacion"), texto("sCreadoPor", 15), texto("sModificadoPor", 15),
               booleano("fPrueba")},
              {indiceNombre(), indice("IndEspecie", {QStringLiteral("pEspecie")}, false, false)}),
        // Two countries cannot share a name, whatever the case.
        tabla(Tablas::BdPaises,
              {clave(), texto("sNombre", 25), fechaHora("FechaModif"), fechaHora("FechaCreacion"),
               texto("sCreadoPor", 15), texto("sModificadoPor", 15)},
              {indice("TblProyectosIndex1", {QStringLiteral("sNombre")}, true, true),
               indice("IndId", {QStringLiteral("Id")}, false, false)}),
        tabla(Tablas::BdGrupos,
              {clave(), entero("pFuncion"), texto("sNombre", 100), memo("mNotas"), fechaHora("FechaModif"),
               texto("sModificadoPor", 15), fechaHora("FechaCreacion"), texto("sCreadoPor", 15)},
              // Events and sexes are read by module, in name order.
              {indice("IndFuncion", {QStringLiteral("pFuncion"), QStringLiteral("sNombre")}, false, true)}),
        tabla(Tablas::BdAgenda,
              {clave(), entero("pFuncion"), texto("sNombre", 100), texto("sCodigoCliente", 30),
               memo("mDireccion"), texto("sCodigo", 15), texto("sPoblacion", 40), texto("sProvincia", 30),
               entero("pPais"), texto("sTelefono", 30), texto("sMovil", 30), texto("sFax", 30),
               texto("sEmail", 50), texto("sWeb", 50), texto("sContacto", 40), texto("sId", 20),
               memo("mNotas"), fechaHora("FechaModif"), texto("sModificadoPor", 15),
               fechaHora("FechaCreacion"), texto("sCreadoPor", 15)},
              {indiceNombre()}),
        tabla(Tablas::BdBlobs,
              {clave(), entero("TipoBlob"), entero("pFuncion"), entero("pRegistro"), texto("sNombre", 100),
               blob("Blob"), fechaHora("FechaModif"), fechaHora("FechaCreacion"), texto("sCreadoPor", 15),
               texto("sModificadoPor", 15), booleano("fPrueba")},
              // A record's attachments.
              {indice("IndRegistro", {QStringLiteral("pFuncion"), QStringLiteral("pRegistro")}, false, false)}),
        // The configurations window lists by name; lookups go by user, window, kind, component
        // and name.
        tabla(Tablas::BdConfig,
              {clave(), entero("pUsuario"), texto("sForm", 50), texto("sComponente", 50), booleano("fUsuario"),
               booleano("fBorrar"), texto("sNombre", 100), entero("NumCampos"), memo("mNotas"),
               blob("bConfig"), fechaHora("FechaModif"), fechaHora("FechaCreacion")},
              {indiceNombre(),
               indice("IndConfig",
                      {QStringLiteral("pUsuario"), QStringLiteral("sForm"), QStringLiteral("fUsuario"),
                       QStringLiteral("sComponente"), QStringLiteral("sNombre")},
                      false, true)}),
    };
}

// The server checks logins itself (its own roles), so the users table keeps no password.
QList<tDefTabla> tablasServidor()
{
    // The server configuration is a single record layout: a key named IdRegistro, version texts,
    // notes and a refresh interval.
    QList<tDefCampo> config = {clave("IdRegistro"), texto("sVersionAdmin", 4), texto("sVersionMinPrograma", 4),
                               memo("mNotas"), entero("NumSegRefresco")};
    // Adds ten date-time columns named FechaModif1 through FechaModif10.
    for (int i = 1; i <= 10; ++i)
        config << tDefCampo{QStringLiteral("FechaModif%1").arg(i), tTipoCampo::FechaHora, 0};
    return {
        tabla(Tablas::BdRedUsuarios,
              {clave("IdRegistro"), texto("sUsuario", 15), texto("sNombreCompleto", 50), booleano("fIpConexion"),
               texto("sIpConexion", 15), memo("mNotas"), booleano("fAdmin"), booleano("fBdsAux"),
               booleano("fCrear"), booleano("fModificar"), booleano("fEliminar"), booleano("fImprimir")}),
        tabla(Tablas::BdRedConfig, config),
    };
}

} // namespace

// Built on the first call as a function-local static and shared by reference afterwards, so every
// caller sees the same list.
const QList<tDefTabla> &Definiciones_Tablas_Locales()
{
    static const QList<tDefTabla> tablas = tablasLocales();
    return tablas;
}

// Same single shared instance as the local list, for the two server tables.
const QList<tDefTabla> &Definiciones_Tablas_Servidor()
{
    static const QList<tDefTabla> tablas = tablasServidor();
    return tablas;
}

// Registers the local definitions first, then the server ones: nine plus two, so eleven calls to
// Registrar_Tabla per run.
void Registrar_Tablas_Programa()
{
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        Registrar_Tabla(t);
    for (const tDefTabla &t : Definiciones_Tablas_Servidor())
        Registrar_Tabla(t);
}

// Only the pets slot expects version 2, and every other slot expects 1. For example, a pets file
// that reads version 1 is flagged by ranurasDistintas and rebuilt.
int Version_Esperada_Ranura(int ranura)
{
    return ranura == RanuraMascotas ? 2 : 1;
}

// ---------------------------------------------------------------------------------------------
// Rebuilding one table file

namespace {

// The schema name under which a candidate file is attached for a trial open; abreFichero always
// detaches it again.
const QString EsquemaPrueba = QStringLiteral("vdl_prueba");

// The key text the engine receives for a password (never the password itself).
QString textoClave(const QString &clave)
{
    // Each byte of the raw key becomes one character through Latin-1, so the text bound to KEY ?
    // carries the same bytes.
    return QString::fromLatin1(tConexionSqlCipher::Clave_Bruta(clave));
}

// Reports failure instead of throwing, so cleanup code can call it without being interrupted;
// false when DETACH raises a database error.
bool separarEsquema(tConexionSqlCipher &bd, const QString &esquema)
{
    try {
        bd.ejecutar(QStringLiteral("DETACH DATABASE %1").arg(esquema));
        return true;
    } catch (const tErrorBd &) {
        return false;
    }
}

// Tries one password on a file. The attach is followed by a read of sqlite_master, which fails
// when the key cannot decrypt the file; a failed attach or read gives false.
bool abreFichero(tConexionSqlCipher &bd, const QString &fichero, const QString &clave)
{
    try {
        bd.ejecutar(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(EsquemaPrueba), {fichero, textoClave(clave)});
    } catch (const tErrorBd &) {
        return false;
    }
    bool abierto = true;
    try {
        bd.ejecutar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(EsquemaPrueba));
    } catch (const tErrorBd &) {
        abierto = false;
    }
    // Detached whether or not the read succeeded, so the next candidate can reuse the same schema
    // name.
    separarEsquema(bd, EsquemaPrueba);
    return abierto;
}

} // namespace

// A file counts as old format exactly when it has no encryption.
bool Es_Formato_Antiguo(const QString &fichero)
{
    return tConexionSqlCipher::Es_Fichero_Sin_Cifrar(fichero);
}

// Returns the password that opens a table's file. The name is checked as an identifier first
// because it ends up in the error text and in SQL built from it. Candidates are tried in the given
// order and the empty password last; for example, with {A, B} and a file keyed with B, A fails and
// B is returned. When none of them reads, ClaveIncorrecta is thrown.
QString Clave_De_Tabla(tConexionSqlCipher &bd, const QString &tabla, const QStringList &claves)
{
    if (!Es_Identificador(tabla))
        throw tErrorBd(QStringLiteral("\"%1\" is not a valid table name").arg(tabla), 0);
    bd.Separar_Tabla(tabla);
    const QString fichero = bd.Fichero_Tabla(tabla);
    QStringList candidatas = claves;
    // The empty password lets a file without encryption still be recognised.
    candidatas << QString();
    for (const QString &c : candidatas) {
        if (abreFichero(bd, fichero, c))
            return c;
    }
    throw tErrorBd(QStringLiteral("The password of the table \"%1\" is not valid, or its file is damaged").arg(tabla),
                   CodigoPropioBd::ClaveIncorrecta);
}

// ---------------------------------------------------------------------------------------------
// Services

namespace {

// Declared ahead so serviciosIniciales can install it as the default repair.
void comprobarIntegridad(const QString &carpeta, const QString &tabla);

// The defaults set only repararTabla, to the integrity check; the progress window and the extra
// passwords stay empty until the program assigns them.
tServiciosEstructura serviciosIniciales()
{
    tServiciosEstructura s;
    s.repararTabla = comprobarIntegridad;
    return s;
}

// A step without a progress window.
class tSinVentana : public tProgresoEstructura
{
public:
    // Every step does nothing, so callers drive progress the same way whether or not a window
    // exists.
    void Avanzar() override {}
    void Completar() override {}
    void Mantener(int) override {}
};

// Falls back to tSinVentana when no hook is installed or the hook returns null. The result is
// therefore never null, and callers dereference it without checking.
std::unique_ptr<tProgresoEstructura> mostrarProgreso(tPasoEstructura paso, int maximo)
{
    const auto &mostrar = Servicios_Estructura().mostrarProgreso;
    std::unique_ptr<tProgresoEstructura> p = mostrar ? mostrar(paso, maximo) : nullptr;
    if (!p)
        p = std::make_unique<tSinVentana>();
    return p;
}

// Logs the exception being handled (call only inside a catch block).
void anotarActual(const QString &contexto)
{
    // Rethrows the exception being handled to learn its type. A std::exception is logged as it is,
    // and anything else as a generic program error. Outside a catch block, throw; with no active
    // exception terminates the program.
    try {
        throw;
    } catch (const std::exception &e) {
        Anotar_Error(e, contexto);
    } catch (...) {
        Anotar_Error(ErrorPrograma(QStringLiteral("Unknown error")), contexto);
    }
}

// Order of trial is the current password, then the old one, then the hook's extras. Empty entries
// are dropped, and removeDuplicates keeps the first occurrence, so the current password stays
// first.
QStringList clavesSesion()
{
    QStringList claves{Clave_Tablas(), Clave_Tablas_Antigua()};
    if (const auto &adicionales = Servicios_Estructura().clavesAdicionales)
        claves += adicionales();
    claves.removeAll(QString());
    claves.removeDuplicates();
    return claves;
}

// Each call opens a new connection that knows every candidate password; it is closed when the
// returned pointer goes out of scope.
std::unique_ptr<tConexionSqlCipher> abrirSesion(const QString &carpeta, const QStringList &claves)
{
    auto bd = std::make_unique<tConexionSqlCipher>(carpeta);
    for (const QString &c : claves)
        bd->Agregar_Clave(c);
    return bd;
}

// The default repair opens its own session and checks the table's attached schema. SQLite's
// integrity_check gives the single text "ok" when it finds nothing; anything else is thrown as a
// read error together with that first value.
void comprobarIntegridad(const QString &carpeta, const QString &tabla)
{
    const auto bd = abrirSesion(carpeta, clavesSesion());
    bd->Adjuntar_Tabla(tabla);
    const QString resultado = bd->ejecutar(QStringLiteral("PRAGMA %1.integrity_check").arg(tabla)).Escalar().toString();
    if (resultado != QLatin1String("ok"))
        throw tErrorBd(QStringLiteral("The table %1 is damaged: %2").arg(tabla, resultado), CodigoErrorBd::ErrorLectura);
}

// The backup question, asked at most once and only when allowed and a backup action exists.
class tPreguntaBackup
{
public:
    // Only a reference to the action is kept, so the action must outlive the object; in this file
    // each instance lives inside one call of a public entry point.
    tPreguntaBackup(bool permitida, const tAccionBackup &accion) : m_permitida(permitida), m_accion(accion) {}

    void Hacer()
    {
        // Marked as done before the dialog appears, so a "no" answer also ends the question for
        // the rest of the run. The action runs only when the user confirms.
        if (m_hecha || !m_permitida || !m_accion)
            return;
        m_hecha = true;
        if (Confirmar(QString(),
                      QStringLiteral("Warning: the structure of the program databases is going to be changed.\r\r"
                                     "Before performing this operation you should make a backup of your data.\r\r"
                                     "Do you want to save your data now? (recommended)"),
                      false))
            m_accion();
    }

private:
    bool m_permitida;
    const tAccionBackup &m_accion;
    bool m_hecha = false;
};

} // namespace

tServiciosEstructura &Servicios_Estructura()
{
    static tServiciosEstructura s = serviciosIniciales();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Data-version step

namespace {

// The table name is the file name without any extension, so "BDX.DAT" gives "BDX". The table is
// rebuilt from the definition read from the file itself, under the current tables password. An
// error is logged rather than thrown, so one bad file does not stop the others.
void convertirTabla(const QString &fichero)
{
    const QFileInfo info(fichero);
    const QString tabla = info.completeBaseName();
    try {
        // Without passwords the session opens only a file without encryption.
        tConexionSqlCipher bd(info.absolutePath());
        Reconstruir_Tabla(bd, bd.leerDefinicion(tabla), Clave_Tablas());
    } catch (...) {
        anotarActual(QStringLiteral("Converting the table %1").arg(tabla));
    }
}

// The first listed file is checked and converted before any window opens. In the loop it still
// counts through the i == 0 && primeraConvertida test, although it is no longer old, so it gets a
// progress step. Example: with three files where the first and third are old, the first is
// converted up front. Index 0 then opens a window of maximum 3 and advances, index 1 is skipped,
// and index 2 is converted and advances.
void actualizarVersion(const QString &carpeta, tPreguntaBackup &pregunta, bool &resultado)
{
    QStringList ficheros;
    Listar_Ficheros(Unir_Ruta(carpeta, QStringLiteral("BD*.DAT")), ficheros);
    bool primeraConvertida = false;
    if (!ficheros.isEmpty() && Es_Formato_Antiguo(ficheros.first())) {
        pregunta.Hacer();
        convertirTabla(ficheros.first());
        resultado = primeraConvertida = true;
    }
    std::unique_ptr<tProgresoEstructura> progreso;
    for (int i = 0; i < ficheros.size(); ++i) {
        const bool antiguo = Es_Formato_Antiguo(ficheros[i]);
        if (!antiguo && !(i == 0 && primeraConvertida))
            continue;
        if (!progreso)
            progreso = mostrarProgreso(tPasoEstructura::VersionDatos, int(ficheros.size()) - i);
        if (antiguo) {
            pregunta.Hacer();
            convertirTabla(ficheros[i]);
            resultado = true;
        }
        progreso->Avanzar();
        Procesar_Mensajes_Pendientes();
    }
}

// True when at least one file was converted; an exception is logged and ends the step, and any
// conversions already done still count.
bool versionDatos(const QString &carpeta, tPreguntaBackup &pregunta)
{
    CursorEspera espera;
    bool resultado = false;
    try {
        actualizarVersion(carpeta, pregunta, resultado);
    } catch (...) {
        anotarActual(QStringLiteral("Upgrading the data version"));
    }
    return resultado;
}

} // namespace

// Runs only the conversion step, with its own backup question.
bool Actualizar_Version_Datos(const QString &carpeta, bool preguntarBackup, const tAccionBackup &accionBackup)
{
    tPreguntaBackup pregunta(preguntarBackup, accionBackup);
    return versionDatos(carpeta, pregunta);
}

// ---------------------------------------------------------------------------------------------
// Indexes

namespace {

// Names are compared without regard to case, so a stored "indnombre" matches IndNombre in a
// definition.
bool mismoNombre(const tDefIndice &a, const tDefIndice &b)
{
    return a.nombre.compare(b.nombre, Qt::CaseInsensitive) == 0;
}

// The schema an index statement names: each SQLCipher table lives in its own attached file,
// under the table's name; the server has one schema.
QString esquemaIndices(tConexionBd &bd, const QString &tabla)
{
    // SQLCipher tables each live in an attached file whose schema is the table name; on any other
    // engine no schema is written.
    return bd.motor() == tMotorBd::SqlCipher ? tabla : QString();
}

} // namespace

// An index counts as present when a stored index has the same name, whatever its fields. Stored
// indexes that the definition lacks are ignored, never dropped. The result keeps the definition's
// order.
QList<tDefIndice> Indices_Que_Faltan(tConexionBd &bd, const tDefTabla &definicion)
{
    const QList<tDefIndice> guardados = bd.leerDefinicion(definicion.nombre).indices;
    QList<tDefIndice> faltan;
    for (const tDefIndice &i : definicion.indices) {
        const bool esta = std::any_of(guardados.begin(), guardados.end(),
                                      [&](const tDefIndice &g) { return mismoNombre(g, i); });
        if (!esta)
            faltan << i;
    }
    return faltan;
}

// Each missing index is created by its own statement; a failure is logged and skipped so the rest
// are still tried. Only the names actually created are returned.
QStringList Crear_Indices_Que_Faltan(tConexionBd &bd, const tDefTabla &definicion)
{
    QStringList creados;
    const QString esquema = esquemaIndices(bd, definicion.nombre);
    for (const tDefIndice &i : Indices_Que_Faltan(bd, definicion)) {
        try {
            bd.ejecutar(bd.dialecto().Sentencia_Crear_Indice(definicion.nombre, i, esquema));
            creados << i.nombre;
        } catch (...) {
            anotarActual(QStringLiteral("Creating the index %1 of the table %2").arg(i.nombre, definicion.nombre));
        }
    }
    return creados;
}

// Local definitions apply to both engines; the server tables are added only for PostgreSQL.
// Returns entries of the form table.index for every index created.
QStringList Completar_Indices(tConexionBd &bd)
{
    QList<tDefTabla> tablas = Definiciones_Tablas_Locales();
    if (bd.motor() == tMotorBd::Postgres)
        tablas += Definiciones_Tablas_Servidor();
    QStringList creados;
    for (const tDefTabla &t : tablas) {
        try {
            // Skips a table that does not exist, and a table whose stored version is above its
            // definition's, whose layout the definition may not describe.
            if (!bd.existeTabla(t.nombre) || bd.versionUsuario(t.nombre) > t.versionUsuario)
                continue;
            for (const QString &nombre : Crear_Indices_Que_Faltan(bd, t))
                creados << t.nombre + QLatin1Char('.') + nombre;
        } catch (...) {
            anotarActual(QStringLiteral("Reading the indexes of the table %1").arg(t.nombre));
        }
    }
    return creados;
}

// ---------------------------------------------------------------------------------------------
// Structure step

namespace {

using tMarcas = std::array<bool, NumRanurasBd>;

// The slots that have an upgrade at this version.
constexpr std::array<int, 2> RanurasConMejora = {RanuraMascotas, RanuraPpal};

QString contactoSoporte() { return QStringLiteral("support@vandolinsoft.com"); }

// One flag per slot, true when the slot's file exists and its stored version differs from the
// expected one, whether lower or higher. Slots with no name or no file stay false, as do slots
// whose version cannot be read (that error is logged).
tMarcas ranurasDistintas(const QString &carpeta, const QStringList &claves)
{
    tMarcas marcas{};
    const auto bd = abrirSesion(carpeta, claves);
    for (int n = 0; n < NumRanurasBd; ++n) {
        const QString tabla = Nombre_Bd_Ranura(n);
        if (tabla.isEmpty() || !QFileInfo(bd->Fichero_Tabla(tabla)).isFile())
            continue;
        try {
            marcas[n] = bd->versionUsuario(tabla) != Version_Esperada_Ranura(n);
        } catch (...) {
            anotarActual(QStringLiteral("Reading the version of the table %1").arg(tabla));
        }
    }
    return marcas;
}

// Removes every index called IndNombre in any case, then appends the standard one. The table then
// has exactly one name index, with the standard field and flags.
void agregarIndiceNombre(tDefTabla &def)
{
    def.indices.erase(std::remove_if(def.indices.begin(), def.indices.end(),
                                     [](const tDefIndice &i) {
                                         return i.nombre.compare(QLatin1String(IndNombre), Qt::CaseInsensitive) == 0;
                                     }),
                      def.indices.end());
    def.indices << indiceNombre();
}

// Finds the working password first, so the rebuild writes the file under the same password.
// Returns without touching the file when the stored version is already at or above the expected
// one, so a file flagged for a higher version passes through unchanged. Progress advances only
// after a rebuild.
void actualizarTabla(const QString &carpeta, int ranura, const QStringList &claves, tProgresoEstructura &progreso)
{
    const QString tabla = Nombre_Bd_Ranura(ranura);
    const int esperada = Version_Esperada_Ranura(ranura);
    const auto bd = abrirSesion(carpeta, claves);
    const QString clave = Clave_De_Tabla(*bd, tabla, claves);
    tDefTabla def = bd->leerDefinicion(tabla);
    if (def.versionUsuario >= esperada)
        return;
    // A pets table below version 2 gains the name index before the rebuild.
    if (ranura == RanuraMascotas && def.versionUsuario < 2)
        agregarIndiceNombre(def);
    // Storing the expected version makes the next run's ranurasDistintas find no difference.
    def.versionUsuario = esperada;
    Reconstruir_Tabla(*bd, def, clave);
    progreso.Avanzar();
    Procesar_Mensajes_Pendientes();
}

// Upgrades one slot; a failure is logged and the table handed to the repair.
bool actualizarRanura(const QString &carpeta, int ranura, const QStringList &claves, tProgresoEstructura &progreso)
{
    // True only when the upgrade raised nothing. After a failure the repair hook runs, with its
    // own errors logged, and the result stays false even when the repair succeeds.
    const QString tabla = Nombre_Bd_Ranura(ranura);
    try {
        actualizarTabla(carpeta, ranura, claves, progreso);
        return true;
    } catch (...) {
        anotarActual(QStringLiteral("Upgrading the table %1").arg(tabla));
    }
    try {
        if (const auto &reparar = Servicios_Estructura().repararTabla)
            reparar(carpeta, tabla);
    } catch (...) {
        anotarActual(QStringLiteral("Repair Table: ") + tabla);
    }
    return false;
}

// Prepares Temp and copies every file of the folder into it; on failure this is logged, and the
// caller then changes nothing.
bool hacerCopiaSeguridad(const QString &carpeta)
{
    if (Preparar_Carpeta_Temp() && Copiar_Ficheros_A_Carpeta(carpeta, QStringLiteral("*.*"), Carpeta_Temp()))
        return true;
    Anotar_Error(ErrorEntradaSalida(QStringLiteral("The safety copy of the data folder %1 cannot be made in %2; "
                                                   "the databases have not been upgraded")
                                        .arg(carpeta, Carpeta_Temp()), 0));
    return false;
}

// Copies every file from Temp back over the folder; on failure the copy stays in Temp, and the log
// says so.
bool restaurarCopia(const QString &carpeta)
{
    if (Copiar_Ficheros_A_Carpeta(Carpeta_Temp(), QStringLiteral("*.*"), carpeta))
        return true;
    Anotar_Error(ErrorEntradaSalida(QStringLiteral("The data folder %1 cannot be put back from the safety copy; "
                                                   "the copy is kept in %2")
                                        .arg(carpeta, Carpeta_Temp()), 0));
    return false;
}

// Only slots listed in RanurasConMejora are tried; flags on other slots are ignored. The result is
// true for each slot that failed.
tMarcas actualizarMarcadas(const QString &carpeta, const tMarcas &marcadas, const QStringList &claves,
                           tProgresoEstructura &progreso)
{
    tMarcas fallidas{};
    for (const int ranura : RanurasConMejora) {
        if (marcadas[ranura])
            fallidas[ranura] = !actualizarRanura(carpeta, ranura, claves, progreso);
    }
    return fallidas;
}

// Joined with ", "; an empty result means no slot failed, and actualizarVersiones uses this as its
// success test.
QString nombresFallidas(const tMarcas &fallidas)
{
    QStringList nombres;
    for (int n = 0; n < NumRanurasBd; ++n) {
        if (fallidas[n])
            nombres << Nombre_Bd_Ranura(n);
    }
    return nombres.join(QStringLiteral(", "));
}

void avisarFallidas(const QString &nombres)
{
    Avisar(QString(),
           QStringLiteral("Errors have been found while upgrading the following databases:\r\r%1\r\r"
                          "Please, to fix this problem contact the author at:\r%2")
               .arg(nombres, contactoSoporte()),
           TipoAviso::Error);
}

// Every table of the folder gets the indexes of its definition that it lacks.
void completarIndicesCarpeta(const QString &carpeta, const QStringList &claves)
{
    try {
        const auto bd = abrirSesion(carpeta, claves);
        // The list of created indexes is discarded; any error, including a failed open, is logged
        // and the step ends.
        Completar_Indices(*bd);
    } catch (...) {
        anotarActual(QStringLiteral("Completing the indexes of the data folder %1").arg(carpeta));
    }
}

// Declared ahead so actualizarEstructura can call it before its definition.
bool actualizarVersiones(const QString &carpeta, const QStringList &claves, bool convertidas,
                         tPreguntaBackup &pregunta, bool informarErrores);

// Conversion runs first, so the version reads below meet converted files. Indexes come last and
// only on success. The same question object serves both steps, so the user is asked at most once.
bool actualizarEstructura(const QString &carpeta, bool preguntarBackup, bool informarErrores,
                          const tAccionBackup &accionBackup)
{
    tPreguntaBackup pregunta(preguntarBackup, accionBackup);
    const bool convertidas = versionDatos(carpeta, pregunta);
    const QStringList claves = clavesSesion();
    const bool ok = actualizarVersiones(carpeta, claves, convertidas, pregunta, informarErrores);
    // A folder put back as it was after a failure stays exactly as it was.
    if (ok)
        completarIndicesCarpeta(carpeta, claves);
    return ok;
}

bool actualizarVersiones(const QString &carpeta, const QStringList &claves, bool convertidas,
                         tPreguntaBackup &pregunta, bool informarErrores)
{
    // Zero flagged slots returns success with no question, no window and no copy.
    const tMarcas marcadas = ranurasDistintas(carpeta, claves);
    const int cuenta = int(std::count(marcadas.cbegin(), marcadas.cend(), true));
    if (cuenta == 0)
        return true;
    // When conversion already ran, the question was already handled there; otherwise it is asked
    // here, before any file changes.
    if (!convertidas)
        pregunta.Hacer();
    // The window's maximum is the number of flagged slots.
    std::unique_ptr<tProgresoEstructura> progreso = mostrarProgreso(tPasoEstructura::Estructura, cuenta);

    // A folder that is itself the Temp folder is upgraded without a safety copy.
    const bool conCopia = !Misma_Carpeta(carpeta, Carpeta_Temp());
    const bool copiaHecha = conCopia && hacerCopiaSeguridad(carpeta);
    tMarcas fallidas{};
    // The copy failed, so each flagged upgradeable slot is reported as failed without touching any
    // file.
    if (conCopia && !copiaHecha) {
        for (const int ranura : RanurasConMejora)
            fallidas[ranura] = marcadas[ranura]; // nothing is changed without a way back
    } else {
        // Also reached when the folder is Temp itself, which is then upgraded without a copy.
        fallidas = actualizarMarcadas(carpeta, marcadas, claves, *progreso);
    }
    progreso->Completar();

    const QString nombres = nombresFallidas(fallidas);
    bool copiaGuardada = false;
    if (nombres.isEmpty()) {
        // On success the window is asked to stay up for 2000 before it closes.
        progreso->Mantener(2000);
    } else {
        // The copy is put back only when one was made. copiaGuardada is true only when a made copy
        // could not be restored, and Temp is then kept.
        copiaGuardada = copiaHecha && !restaurarCopia(carpeta);
        if (informarErrores)
            avisarFallidas(nombres);
    }
    // The window is closed before Temp is removed.
    progreso.reset();
    // Temp is removed unless it is the data folder itself or holds the only good copy after a
    // failed restore.
    if (conCopia && !copiaGuardada)
        Eliminar_Carpeta_Temp();
    return nombres.isEmpty();
}

} // namespace

// Any exception that escapes the steps is logged and reported as false.
bool Actualizar_Estructura_Bds(const QString &carpeta, bool preguntarBackup, bool informarErrores,
                               const tAccionBackup &accionBackup)
{
    CursorEspera espera;
    try {
        return actualizarEstructura(carpeta, preguntarBackup, informarErrores, accionBackup);
    } catch (...) {
        anotarActual(QStringLiteral("Upgrading the data structure"));
        return false;
    }
}

} // namespace vandolin

#pragma once
// The data module: the one connection to the program's databases and every long-lived table
// and query, and the rules all records share.
//
// - Module queries QryMascotas (Pets), QryPpal (Diary) and QryFotos (Pictures) are rebuilt from
//   the module's filter text, the grid of the module window (its filter condition, and in grid
//   mode its sort order) by Callback_Construir_Query.  A sort on a looked-up name (breed,
//   owner, pet ...) reads that name through a left outer join, which makes the result a
//   read-only copy; edits therefore always go through the working copies QryMascotasVivo and
//   QryPpalVivo, whose posts and deletions are replicated into the module query.
// - Looked-up names (sEspecie, sRaza, sSexo, sPropietario, sMascota, FechaNacimMascota,
//   sGrupo, sContacto, sPais) and the age and elapsed texts (sEdad, sTranscurrido, sVinculo)
//   are calculated fields; a query that reads a looked-up name through a join shows the
//   column instead.
// - The common before-post rule stamps creation and change (whole seconds, the user), clears
//   the sample mark of copies; the edit and delete error rules ask the user about locks and
//   conflicts with other users.
// - Texts typed by users reach SQL only as bound parameters or as literals with their quotes
//   doubled (Filtro_Nombre_Sql for the name filters of the module windows).
//
// Core code opens no window: the progress of a bulk deletion, the repair of the databases, the
// module window's grid and the end of the program come in through Servicios_Modulo_Datos().

#include "data/Dataset.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vandolin {

class tConexionBd;
class tConexionSqlCipher;
class tModeloGrid;
class TFormModDatosAux;

// A data source: the link between a data set and the controls that show it.  Controls never
// edit through it (records change only through an edit dialog).
class tDataSource : public QObject
{
    Q_OBJECT
public:
    tDataSource(tDataset *dataset, const QString &nombre, QObject *padre);
    tDataset *dataset() const { return m_dataset; }
    bool edicionAutomatica() const { return false; }

private:
    QPointer<tDataset> m_dataset;
};

// The modes of a record's edit dialog.
enum class tModoDialogo { Ver, Editar, Anadir, Borrar };

// The progress window of a bulk deletion, shown from creation until the object goes.
class tProgresoBorrado
{
public:
    virtual ~tProgresoBorrado() = default;
    virtual void Avanzar(const QString &texto) = 0; // one step forward, with this text
    virtual void Completar() = 0;                   // the bar at its maximum
    virtual void Mantener(int ms) = 0;              // keeps the window up so that it can be read
};

// What the windows provide to the data module.
struct tServiciosModuloDatos
{
    // Shows the progress window (caption, text, maximum).  Empty: no window.
    std::function<std::unique_ptr<tProgresoBorrado>(const QString &titulo, const QString &texto, int maximo)>
        mostrarProgreso;
    // The repair action of the main window: whether it is enabled, and running it.  Without
    // `reparacionHabilitada` the repair is enabled whenever `reparar` is given.
    std::function<bool()> reparacionHabilitada;
    std::function<void()> reparar;
    // The data set of the active module window (null when none).
    std::function<tDataset *()> datasetActivo;
    // The grid of the module window that shows a module query (null when none).
    std::function<const tModeloGrid *(const tDataset &)> gridDe;
    // Ends the program when the databases cannot be opened (the start-up code also checks
    // TFormModuloDatos::Fin_Programa_Pedido).  Empty: the application's event loop is left.
    std::function<void()> terminarPrograma;
    // Gives a memo control the common memo menu and the memo viewer on double click.
    std::function<void(QObject *control)> prepararMemo;
    // The engine's password request on the data folder's session: no password of its list opens
    // the table.  True to try again (after adding a password to the session), false to give up.
    // Empty: the session gives up at once.
    std::function<bool(tConexionSqlCipher &conexion, const QString &tabla)> pedirClaveTabla;
};

tServiciosModuloDatos &Servicios_Modulo_Datos();

// Takes an event handler of a data set away for the life of the object.
class tSinEvento
{
public:
    explicit tSinEvento(tDataset::Evento &evento) : m_evento(evento), m_guardado(evento) { m_evento = nullptr; }
    ~tSinEvento() { m_evento = m_guardado; }
    tSinEvento(const tSinEvento &) = delete;
    tSinEvento &operator=(const tSinEvento &) = delete;

private:
    tDataset::Evento &m_evento;
    tDataset::Evento m_guardado;
};

// Keeps a data set's display controls suspended for the life of the object.
class tControlesQuietos
{
public:
    explicit tControlesQuietos(tDataset &ds) : m_ds(ds) { m_ds.Desactivar_Controles(); }
    ~tControlesQuietos() { m_ds.Activar_Controles(); }
    tControlesQuietos(const tControlesQuietos &) = delete;
    tControlesQuietos &operator=(const tControlesQuietos &) = delete;

private:
    tDataset &m_ds;
};

// The key of a data set's current record; -1 when it has none (closed, empty, no key).
qint64 Clave_Actual(tDataset &dataset);

// ---------------------------------------------------------------------------------------------
// The SQL of the module queries, as pure functions.

// What the module window's grid contributes to its query.
struct tVistaQuery
{
    bool existe = false;   // the window has a grid
    bool modoGrid = false; // it reads only the rows it shows and lets the query sort
    QString orden;         // its sort text: "sRaza NOCASE ASC, Fecha DESC" (grid mode)
    QString condicion;     // its filter condition (empty when none)
};

// The contribution of a grid model (null: no grid).  A card view sorts by the module's
// card order ("SNOMBRE", or "FECHA" for the pictures).
tVistaQuery Vista_Query(const tModeloGrid *grid, int funcion);
// The condition a module query starts from: the module filter, and for the pictures
// "not (Imagen is NULL)" before it.
QString Condicion_Modulo(int funcion, const QString &filtroModulo);
// The SQL lines of module 1, 2 or 3: the select (with a left outer join for each looked-up
// name of the sort), "where " + the conditions, "order by " + the sort.  A joined table is
// read through a sub-select that shows only its looked-up columns, so that a condition on a
// field of the module's table never becomes ambiguous.
QStringList Sql_Query_Modulo(int funcion, const QString &filtroModulo, const tVistaQuery &vista);
// The looked-up names of a module query that its sort can order by (through a join) although
// they are calculated fields of the data set.
QStringList Campos_Busqueda_Ordenables(int funcion);
// A name filter of the module windows: the field contains the typed text, without regard to
// case (á é í ó ú ñ included).  The text is a literal with its quotes doubled and its LIKE
// wildcards escaped: it finds what was typed and nothing else.
QString Filtro_Nombre_Sql(const QString &campo, const QString &texto);

// ---------------------------------------------------------------------------------------------

class TFormModuloDatos : public QObject
{
    Q_OBJECT
public:
    // Creation in the program's order: the auxiliary module exists already.  In a
    // single-user install the data folder is connected (Conectar_Carpeta_Datos).
    explicit TFormModuloDatos(TFormModDatosAux &aux, QObject *padre = nullptr);
    // Closes every data set and the connection; errors are ignored.
    ~TFormModuloDatos() override;

    static QString Nombre_Sesion() { return QStringLiteral("SesionBds"); }
    static QString Nombre_Base_Datos() { return QStringLiteral("DbBds"); }

    // --- components ---
    tDataset *QryAux;
    tDataset *QryMascotas;
    tDataset *QryMascotasVivo;
    tDataset *QryPpal;
    tDataset *QryPpalVivo;
    tDataset *QryFotos;
    tDataset *TblEspecies;
    tDataset *TblRazas;
    tDataset *TblPaises;
    tDataset *TblBlobs;
    tDataset *TblLuMascotas;
    tDataset *TblRedUsuarios;
    tDataset *TblRedConfig;
    tDataSource *DsMascotas;
    tDataSource *DsPpal;
    tDataSource *DsFotos;
    tDataSource *DsEspecies;
    tDataSource *DsRazas;
    tDataSource *DsPaises;
    tDataSource *DsLuMascotas;
    TFormModDatosAux &Aux() const { return m_aux; }
    // Every data set of both modules.
    QList<tDataset *> Datasets() const;

    // --- module state ---
    QString sFiltroMascotas, sFiltroPpal, sFiltroFotos;
    qint64 IdRegistroASincronizar = -1;
    QDateTime FechaModifASincronizar;
    QDateTime FechaUltimoEditError, FechaUltimoDeleteError;
    int ModoReintento = 0; // always 0: ask the user
    bool fRefrescarDiario = false; // the Diary window re-reads before it is next shown
    bool fRefrescarFotos = false;  // the same for the Pictures window
    // The clock of the rules (the current moment by default).
    std::function<QDateTime()> reloj;

    // --- connection ---
    // The connection of every data set of both modules.  The embedded engine's connection is
    // made anew when the databases are opened after Cerrar_Bases_Datos_Permanentes: take it
    // when a table is opened, never keep it.
    tConexionBd *DbBds() const { return m_conexion.get(); }
    // Takes a connection (the server's, after the login of a multi-user install) for every
    // data set of both modules.
    void Usar_Conexion(std::unique_ptr<tConexionBd> conexion);
    // The server user logged in (empty: none); the stamps then carry that name.
    void Fijar_Usuario_Servidor(const QString &usuario) { m_usuarioServidor = usuario; }
    // The name the stamps carry: the server user when logged in, else the system login name
    // (trimmed), cut to the size of the stamp fields; empty when there is none.
    QString Usuario_Actual() const;

    // Connects the data folder with the table passwords (and the program password).
    void Conectar_Carpeta_Datos();
    // Opens what every window needs (the server tables, TblBlobs and, with abrirActual, the
    // data set of the active module window).  When that fails the user is offered the repair;
    // when the data still cannot be opened the program is ended.
    bool Abrir_Bases_Datos(bool abrirActual);
    // Closes every data set (and the data files); errors are logged.
    void Cerrar_Bases_Datos_Permanentes();
    bool Bases_Datos_Abiertas() const;
    // Compacts every table of the data folder, then opens the databases again.
    void Compactar_Bases_Datos();
    // True once the program has been asked to end because the data cannot be opened.
    bool Fin_Programa_Pedido() const { return m_finPedido; }

    // --- dispatch by module number ---
    tDataset *Dataset_De_Funcion(int funcion) const;
    tDataSource *DataSource_De_Funcion(int funcion) const;
    int Funcion_De_Dataset(const tDataset *dataset) const;
    static QString Campo_Nombre(int funcion);
    static QString Campo_Notas(int funcion);
    static QString Orden_Por_Defecto(int funcion);
    // The module filter text of a module query (null for any other data set).
    QString *Filtro_Modulo(const tDataset &dataset);

    // --- module queries ---
    // Rebuilds a module query from its filter and the module window's grid (from the
    // services); with any other data set shows the wrong-query error.
    void Callback_Construir_Query(tDataset &dataset);
    void Callback_Construir_Query(tDataset &dataset, const tModeloGrid *grid);
    void Construir_Query(tDataset &dataset, const tVistaQuery &vista);
    // The module filter condition of a module query (Condicion_Modulo).
    QString Callback_Filtro_Externo(tDataset &dataset);

    // --- common record rules ---
    void BeforePost_Comun(tDataset &dataset);
    tAccionError Rutina_EditError(tDataset &dataset, const tErrorBd &error);
    tAccionError Rutina_DeleteError(tDataset &dataset, const tErrorBd &error);

    // --- working copies ---
    void Preparar_Query_Vivo(int funcion, tModoDialogo modo, tDataset &vivo);
    void QryVivo_AfterPost(tDataset &vivo);
    void QryVivo_BeforeDelete(tDataset &vivo);
    void QryVivo_AfterDelete(tDataset &vivo);
    // The key of the record of the module that the current user posted at `momento` (up to 5
    // seconds later) under that name; 0, after a warning, when there is none.
    qint64 Localizar_Registro_Nuevo(int funcion, const QString &nombre, const QDateTime &momento);

    // --- attachments, diary entries, bulk deletion ---
    // Copies the attachments of a record to another record of the module; false, after the
    // error has been reported, when they could not be copied (then none is).
    bool Copiar_Blobs(int funcion, qint64 registroViejo, qint64 registroNuevo);
    // Deletes the attachments of a record (0: of every record of the module); errors ignored.
    void Borrar_Blobs(int funcion, qint64 registro);
    qint64 Num_Anotaciones_Mascota(qint64 mascota);
    void Borrar_Anotaciones_Mascota(qint64 mascota);
    // Deletes the records the module window shows (its grid; null for a window without one)
    // after two questions; true when they were deleted.
    bool Borrar_Registros_Disponibles(int funcion, const tModeloGrid *grid);

    // The first start of the program on a server (run once connected): a server database that
    // holds no record at all receives the sample records shipped with the program, as a
    // first-run data folder receives the sample databases.  All or nothing: a user who may not
    // write every table leaves the server as it was.  Errors are only logged.  True when the
    // sample records were loaded.
    bool Primer_Arranque_Servidor();

    void Permitir_Escritura();
    void Preparar_Memo(QObject *control);

private:
    // creation
    void crearComponentes();
    void enlazarEventos();
    void prepararCampos();
    void aplicarEtiquetas();
    void prepararCopias();
    void registrarEnGrid();
    QList<tDataset *> datasetsPropios() const;

    // connection
    void fijarConexionDatasets();
    void conectarCarpeta(const QString &carpeta);
    void asegurarConexion();
    void ofrecerClavePrograma();
    void abrirDatasets(bool abrirActual);
    bool ofrecerReparacion(const QString &error);
    void terminarPrograma();

    // calculated fields and lookups
    QVariant buscar(const QString &tabla, int funcion, const QString &campo, const QVariant &clave);
    void olvidarBusquedas();
    void calcularMascotas(tDataset &ds);
    void calcularPpal(tDataset &ds, bool conEdad);
    void calcularRazas(tDataset &ds);
    void calcularAgenda(tDataset &ds);

    // bulk deletion
    bool borrarSeleccion(int funcion, const QString &condicion, int esperados, tProgresoBorrado *progreso);

    // record rules
    tAccionError conflictoEdicion(tDataset &dataset);
    void marcarCambios(const tDataset &ds);
    void replicar(tDataset &vivo, qint64 clave);

    TFormModDatosAux &m_aux;
    std::unique_ptr<tConexionBd> m_conexion;
    // Connections replaced since the start: other windows' data sets may still point at them.
    std::vector<std::unique_ptr<tConexionBd>> m_retiradas;
    QString m_carpeta; // the data folder of the embedded engine
    QString m_usuarioServidor;
    bool m_camposPreparados = false;
    bool m_finPedido = false;
    // The looked-up tables ("table.module.field" -> key -> value), each read whole once and
    // kept until the data changes.
    QHash<QString, QHash<qint64, QVariant>> m_busquedas;
};

// The data module of the program (null before it is created and after it goes).
TFormModuloDatos *FormModuloDatos();

} // namespace vandolin

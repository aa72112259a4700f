// The data module: its components, their fields and labels, the dispatch by module number and
// the connection (connecting, opening, closing and compacting the databases).

#include "data/ModuloDatos.h"

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "grids/ModoGrid.h"
#include "network/AdminServidor.h"
#include "shell/ArranqueCore.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QCoreApplication>

namespace vandolin {

// A field's label as a component of the module, named like the field of its data set
// ("QryMascotassNombre"), so that the language table translates it as it translates any
// other component.  A label given here reaches the field of the data set and of its working
// copies, now or when their fields are made.
class tEtiquetaCampo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString displayLabel READ displayLabel WRITE setDisplayLabel)
public:
    // Parented to the data set, so findChildren on that data set finds its labels. The object name
    // joins the data set and field names: "QryMascotas" + "sNombre" gives "QryMascotassNombre".
    tEtiquetaCampo(tDataset *dataset, const QString &campo, const QString &texto)
        : QObject(dataset), m_campo(campo), m_texto(texto)
    {
        setObjectName(dataset->nombre() + campo);
        m_destinos << dataset;
    }
    void Agregar_Destino(tDataset *dataset)
    {
        // A data set is listed once, however often it is added.
        if (!m_destinos.contains(dataset))
            m_destinos << dataset;
    }
    QString displayLabel() const { return m_texto; }
    // Writing the property applies the new text to every target at once, including copies whose
    // fields already exist.
    void setDisplayLabel(const QString &texto)
    {
        m_texto = texto;
        Aplicar();
    }
    // Destroyed targets (null QPointer) and targets without the field yet are skipped.
    // aplicarEtiquetas runs this again once the fields have been defined.
    void Aplicar() const
    {
        for (const QPointer<tDataset> &ds : m_destinos)
            if (ds)
                if (tCampo *c = ds->Buscar_Campo(m_campo))
                    c->fijarEtiqueta(m_texto);
    }

private:
    QString m_campo;
    QString m_texto;
    // The first target is always the owning data set; Agregar_Destino appends the working copies.
    QList<QPointer<tDataset>> m_destinos;
};

namespace {

QPointer<TFormModuloDatos> &instancia()
{
    static QPointer<TFormModuloDatos> modulo;
    return modulo;
}

// A program error's own message is preferred to the generic what() text.
QString textoError(const std::exception &e)
{
    if (const auto *p = dynamic_cast<const ErrorPrograma *>(&e))
        return p->Mensaje();
    return QString::fromUtf8(e.what());
}

// Labels of the fields whose design left them empty (or equal to the field name).
struct tEtiquetaDefecto
{
    const char *campo;
    const char *texto;
};
// Applied by aplicarEtiquetas only to fields whose label still equals the field name, so a design
// label always wins.
constexpr tEtiquetaDefecto EtiquetasDefecto[] = {
    {"sNombre", "Name"},          {"FechaModif", "Updated"},       {"FechaCreacion", "Created"},
    {"sCreadoPor", "Created by"}, {"sModificadoPor", "Updated by"}, {"mNotas", "Notes"},
    {"mDocRtf", "RTF document"},  {"Imagen", "Image"},
};

// The design labels, by data set.
struct tEtiquetaDiseno
{
    const char *campo;
    const char *texto;
};
const QList<tEtiquetaDiseno> EtiquetasMascotas = {
    {"sNombre", "Nombre"}, {"FechaNacimiento", "Nacimiento"}, {"sEdad", "Edad"},
    {"sEspecie", "Especie"}, {"sRaza", "Raza"}, {"sSexo", "Sexo"}, {"sColor", "Color"},
    {"sIdentificacion", "Identificación"}, {"sCartillaSanitaria", "Cartilla sanitaria"},
    {"sPropietario", "Propietario"},
};
const QList<tEtiquetaDiseno> EtiquetasPpal = {
    {"Fecha", "Fecha"}, {"sMascota", "Mascota"}, {"sEdad", "Edad"}, {"sGrupo", "Evento"}, {"sNombre", "Descripción"},
    {"sContacto", "Contacto"}, {"mVinculo", "Vínculo"}, {"sVinculo", "Vínculo"},
    {"sTranscurrido", "Transcurrido"}, {"Entero", "Entero"}, {"Real", "Real"}, {"Moneda", "Importe"},
};
const QList<tEtiquetaDiseno> EtiquetasFotos = {
    {"Fecha", "Fecha"}, {"sMascota", "Mascota"}, {"sGrupo", "Evento"}, {"sNombre", "Descripción"},
    {"sContacto", "Contacto"}, {"mVinculo", "Vínculo"}, {"sVinculo", "Vínculo"},
};
const QList<tEtiquetaDiseno> EtiquetasAgenda = {
    {"sNombre", "Nombre"}, {"sCodigoCliente", "Código"}, {"mDireccion", "Dirección"},
    {"sCodigo", "Código postal"}, {"sPoblacion", "Población"}, {"sProvincia", "Provincia"},
    {"pPais", "País"}, {"sPais", "País"}, {"sTelefono", "Teléfono"}, {"sMovil", "Móvil"},
    {"sFax", "FAX"}, {"sEmail", "Email"}, {"sWeb", "Web"}, {"sContacto", "Contacto"},
    {"sId", "DNI/NIF"},
};

// The fields of the pets that TblLuMascotas shows with the pets' labels.
const QStringList CamposLuMascotas = {QStringLiteral("sNombre"), QStringLiteral("sEspecie"),
                                      QStringLiteral("FechaNacimiento")};

// One label object per entry, owned by ds, with each copy added as an extra target. Nothing is
// applied here, because the fields may not exist yet.
void crearEtiquetas(tDataset *ds, const QList<tEtiquetaDiseno> &etiquetas, const QList<tDataset *> &copias = {})
{
    for (const tEtiquetaDiseno &e : etiquetas) {
        auto *etiqueta = new tEtiquetaCampo(ds, QString::fromLatin1(e.campo), QString::fromUtf8(e.texto));
        for (tDataset *copia : copias)
            etiqueta->Agregar_Destino(copia);
    }
}

// The program password (when set) joins the table passwords of a session.
void agregarClavesPrograma(tConexionSqlCipher &conexion)
{
    // The service is optional: with no function set no password is added, and empty passwords are
    // skipped.
    if (!Servicios_Estructura().clavesAdicionales)
        return;
    for (const QString &clave : Servicios_Estructura().clavesAdicionales())
        if (!clave.isEmpty())
            conexion.Agregar_Clave(clave);
}

tDataset *consulta(QObject *dueno, const QString &nombre, const QStringList &sql, bool vivo)
{
    auto *ds = new tDataset(nullptr, nombre, dueno);
    ds->fijarSql(sql);
    ds->fijarVivo(vivo);
    return ds;
}

tDataset *tablaBd(QObject *dueno, const QString &nombre, const char *tabla)
{
    auto *ds = new tDataset(nullptr, nombre, dueno);
    ds->fijarTabla(QString::fromLatin1(tabla));
    return ds;
}

// For a table named T this gives the single SQL line "select * from T".
QStringList selectDe(const char *tabla)
{
    return {QStringLiteral("select * from ") + QString::fromLatin1(tabla)};
}

} // namespace

TFormModuloDatos *FormModuloDatos() { return instancia(); }

tServiciosModuloDatos &Servicios_Modulo_Datos()
{
    static tServiciosModuloDatos servicios;
    return servicios;
}

tDataSource::tDataSource(tDataset *dataset, const QString &nombre, QObject *padre)
    : QObject(padre), m_dataset(dataset)
{
    // The data set is held through a QPointer, so dataset() returns null once that data set is
    // destroyed.
    setObjectName(nombre);
}

// ---------------------------------------------------------------------------------------------
// Creation

TFormModuloDatos::TFormModuloDatos(TFormModDatosAux &aux, QObject *padre)
    : QObject(padre), m_aux(aux)
{
    setObjectName(QStringLiteral("FormModuloDatos"));
    reloj = [] { return QDateTime::currentDateTime(); };
    // Both error moments start at creation time, read through the same clock the rules use.
    FechaUltimoEditError = FechaUltimoDeleteError = reloj();
    // The data sets must exist before enlazarEventos assigns their handlers, and before the
    // auxiliary module is told to forward to this object.
    crearComponentes();
    enlazarEventos();
    m_aux.Fijar_Modulo_Principal(this);
    registrarEnGrid();
    // Runs before any connection, when the base tables may still lack fields; prepararCampos runs
    // it again once they are defined.
    prepararCopias();
    instancia() = this;
    // A multi-user install connects later, through Usar_Conexion after the login. Here a failure
    // is only reported, and construction still completes.
    if (!Es_Multiusuario()) {
        try {
            Conectar_Carpeta_Datos();
        } catch (...) {
            // The databases are offered for repair when they are first opened.
            Informar_Error_Actual(QStringLiteral("Conectar_Carpeta_Datos"));
        }
    }
}

TFormModuloDatos::~TFormModuloDatos()
{
    // The grid callbacks are removed first, so no grid calls back into a module that is being torn
    // down.
    Fijar_Constructor_Query({});
    Fijar_Filtro_Externo({});
    for (tDataset *ds : Datasets()) {
        try {
            // Each data set is detached from the connection before that connection is closed
            // below.
            ds->fijarConexion(nullptr);
        } catch (...) {
            // Going away: a data set that cannot close is dropped all the same.
        }
    }
    try {
        if (m_conexion)
            m_conexion->cerrar();
    } catch (...) {
    }
}

void TFormModuloDatos::crearComponentes()
{
    using namespace Tablas;
    QryAux = new tDataset(nullptr, QStringLiteral("QryAux"), this);
    QryMascotas = consulta(this, QStringLiteral("QryMascotas"), selectDe(BdMascotas), true);
    // The working copies get no SQL here; it is left empty at creation.
    QryMascotasVivo = consulta(this, QStringLiteral("QryMascotasVivo"), {}, true);
    QryPpal = consulta(this, QStringLiteral("QryPpal"), selectDe(BdPpal), true);
    QryPpalVivo = consulta(this, QStringLiteral("QryPpalVivo"), {}, true);
    QryFotos = consulta(this, QStringLiteral("QryFotos"), selectDe(BdPpal), true);
    TblEspecies = tablaBd(this, QStringLiteral("TblEspecies"), BdEspecies);
    TblRazas = tablaBd(this, QStringLiteral("TblRazas"), BdRazas);
    TblPaises = tablaBd(this, QStringLiteral("TblPaises"), BdPaises);
    TblBlobs = tablaBd(this, QStringLiteral("TblBlobs"), BdBlobs);
    // The pets by name, for the lookups (read only).
    TblLuMascotas = consulta(this, QStringLiteral("TblLuMascotas"),
                             {QStringLiteral("select Id, sNombre, FechaNacimiento, pEspecie from BdMascotas"),
                              QStringLiteral("order by sNombre NOCASE")},
                             false);
    TblRedUsuarios = tablaBd(this, QStringLiteral("TblRedUsuarios"), BdRedUsuarios);
    TblRedConfig = tablaBd(this, QStringLiteral("TblRedConfig"), BdRedConfig);

    DsMascotas = new tDataSource(QryMascotas, QStringLiteral("DsMascotas"), this);
    DsPpal = new tDataSource(QryPpal, QStringLiteral("DsPpal"), this);
    DsFotos = new tDataSource(QryFotos, QStringLiteral("DsFotos"), this);
    DsEspecies = new tDataSource(TblEspecies, QStringLiteral("DsEspecies"), this);
    DsRazas = new tDataSource(TblRazas, QStringLiteral("DsRazas"), this);
    DsPaises = new tDataSource(TblPaises, QStringLiteral("DsPaises"), this);
    DsLuMascotas = new tDataSource(TblLuMascotas, QStringLiteral("DsLuMascotas"), this);

    // Adds a calculated text field of the given size; the looked-up names get 100 characters and
    // the age and elapsed texts 35.
    const auto texto = [](tDataset *ds, const char *nombre, int tamano) {
        ds->Agregar_Campo_Calculado(QString::fromLatin1(nombre), tTipoCampo::Texto, tamano);
    };
    for (const char *c : {"sEspecie", "sRaza", "sSexo", "sPropietario"})
        texto(QryMascotas, c, 100);
    texto(QryMascotas, "sEdad", 35);
    for (tDataset *ds : {QryPpal, QryFotos}) {
        for (const char *c : {"sMascota", "sGrupo", "sContacto"})
            texto(ds, c, 100);
        texto(ds, "sVinculo", 512);
    }
    QryPpal->Agregar_Campo_Calculado(QStringLiteral("FechaNacimMascota"), tTipoCampo::FechaHora);
    texto(QryPpal, "sEdad", 35);
    texto(QryPpal, "sTranscurrido", 35);
    // Ages and elapsed times are spans between two dates: the grids sort them by days.
    QryMascotas->Buscar_Campo(QStringLiteral("sEdad"))->fijarLapso(QStringLiteral("FechaNacimiento"));
    // The diary age takes two date fields, one of them the calculated FechaNacimMascota added
    // above, where the other spans take one.
    QryPpal->Buscar_Campo(QStringLiteral("sEdad"))->fijarLapso(QStringLiteral("FechaNacimMascota"), QStringLiteral("Fecha"));
    QryPpal->Buscar_Campo(QStringLiteral("sTranscurrido"))->fijarLapso(QStringLiteral("Fecha"));
    texto(TblRazas, "sEspecie", 100);
    texto(TblLuMascotas, "sEspecie", 100);
    // Added on the base table, so TblAgenda receives sPais when prepararCopias copies the base's
    // fields.
    texto(m_aux.TblAgendaBase, "sPais", 25);

    crearEtiquetas(QryMascotas, EtiquetasMascotas, {QryMascotasVivo});
    crearEtiquetas(QryPpal, EtiquetasPpal, {QryPpalVivo});
    crearEtiquetas(QryFotos, EtiquetasFotos);
    crearEtiquetas(TblEspecies, {{"sNombre", "Especie"}});
    crearEtiquetas(TblRazas, {{"sNombre", "Raza"}, {"sEspecie", "Especie"}});
    crearEtiquetas(TblPaises, {{"sNombre", "País"}});
    crearEtiquetas(TblBlobs, {{"sNombre", "Descripción"}});
    // TblGrupos and TblSexos share TblGruposBase's labels, so one translation reaches both copies.
    crearEtiquetas(m_aux.TblGruposBase, {{"sNombre", "Nombre"}}, {m_aux.TblGrupos, m_aux.TblSexos});
    crearEtiquetas(m_aux.TblAgendaBase, EtiquetasAgenda, {m_aux.TblAgenda});
    // TblLuMascotas shows the pets' labels of its three fields.
    for (tEtiquetaCampo *e : QryMascotas->findChildren<tEtiquetaCampo *>())
        if (CamposLuMascotas.contains(e->objectName().mid(QryMascotas->nombre().size())))
            e->Agregar_Destino(TblLuMascotas);
}

void TFormModuloDatos::enlazarEventos()
{
    const auto comunes = [this](tDataset *ds) {
        ds->antesDeGrabar = [this](tDataset &d) { BeforePost_Comun(d); };
        ds->alErrorEdicion = [this](tDataset &d, const tErrorBd &e) { return Rutina_EditError(d, e); };
        ds->alErrorBorrado = [this](tDataset &d, const tErrorBd &e) { return Rutina_DeleteError(d, e); };
    };
    // These seven data sets get the common stamping before post, plus the edit and delete error
    // rules.
    for (tDataset *ds : {QryMascotas, QryPpal, QryFotos, TblEspecies, TblRazas, TblPaises, TblBlobs})
        comunes(ds);
    // The network tables get the error rules but no before-post stamping.
    for (tDataset *ds : {TblRedUsuarios, TblRedConfig}) {
        ds->alErrorEdicion = [this](tDataset &d, const tErrorBd &e) { return Rutina_EditError(d, e); };
        ds->alErrorBorrado = [this](tDataset &d, const tErrorBd &e) { return Rutina_DeleteError(d, e); };
    }
    // Posting or deleting in a module query marks the changes through marcarCambios.
    for (tDataset *ds : {QryMascotas, QryPpal, QryFotos}) {
        ds->despuesDeGrabar = [this](tDataset &d) { marcarCambios(d); };
        ds->despuesDeBorrar = [this](tDataset &d) { marcarCambios(d); };
    }
    // Edits made through a working copy go back into its module query through these three
    // handlers.
    for (tDataset *ds : {QryMascotasVivo, QryPpalVivo}) {
        ds->despuesDeGrabar = [this](tDataset &d) { QryVivo_AfterPost(d); };
        ds->antesDeBorrar = [this](tDataset &d) { QryVivo_BeforeDelete(d); };
        ds->despuesDeBorrar = [this](tDataset &d) { QryVivo_AfterDelete(d); };
    }
    QryMascotas->alCalcularCampos = [this](tDataset &d) { calcularMascotas(d); };
    QryPpal->alCalcularCampos = [this](tDataset &d) { calcularPpal(d, true); };
    QryFotos->alCalcularCampos = [this](tDataset &d) { calcularPpal(d, false); };
    TblRazas->alCalcularCampos = [this](tDataset &d) { calcularRazas(d); };
    // Shares the breeds' calculation, because TblLuMascotas also has a calculated sEspecie and
    // selects pEspecie.
    TblLuMascotas->alCalcularCampos = [this](tDataset &d) { calcularRazas(d); };
    m_aux.TblAgendaBase->alCalcularCampos = [this](tDataset &d) { calcularAgenda(d); };
    // Looked-up names are read again after any change of the data.
    for (tDataset *ds : Datasets())
        connect(ds, &tDataset::datosCambiados, this, [this] { olvidarBusquedas(); });
}

void TFormModuloDatos::registrarEnGrid()
{
    // The grid hands a reference, which is passed on as a pointer to the overload that takes an
    // explicit grid.
    Fijar_Constructor_Query([this](tDataset &ds, const tModeloGrid &grid) { Callback_Construir_Query(ds, &grid); });
    Fijar_Filtro_Externo([this](tDataset &ds) { return Callback_Filtro_Externo(ds); });
}

QList<tDataset *> TFormModuloDatos::datasetsPropios() const
{
    // These are 13 data sets; Datasets() appends the auxiliary module's five, giving 18.
    return {QryAux, QryMascotas, QryMascotasVivo, QryPpal, QryPpalVivo, QryFotos, TblEspecies, TblRazas,
            TblPaises, TblBlobs, TblLuMascotas, TblRedUsuarios, TblRedConfig};
}

QList<tDataset *> TFormModuloDatos::Datasets() const
{
    return datasetsPropios() + m_aux.Datasets();
}

// The fields of every data set as the tables have them, their labels, and the working copies.
void TFormModuloDatos::prepararCampos()
{
    // Without a connection there are no tables to read field definitions from.
    if (!m_conexion)
        return;
    bool todos = true;
    QList<tDataset *> bases = {QryMascotas, QryPpal, QryFotos, TblEspecies, TblRazas, TblPaises,
                               TblBlobs, TblLuMascotas, m_aux.TblAgendaBase, m_aux.TblGruposBase};
    // The network tables exist only on the server engine, so their fields are defined only there.
    if (m_conexion->motor() == tMotorBd::Postgres)
        bases << TblRedUsuarios << TblRedConfig;
    for (tDataset *ds : bases) {
        try {
            // Only closed data sets are redefined, so an open one keeps its fields.
            if (!ds->activo())
                ds->Definir_Campos();
        } catch (const std::exception &) {
            todos = false; // tried again when the databases are opened
        }
    }
    // Labels go on after the fields exist. The copies are prepared again so that they receive the
    // newly defined fields.
    aplicarEtiquetas();
    prepararCopias();
    // When a definition failed, the flag stays false and Abrir_Bases_Datos calls this again.
    m_camposPreparados = todos;
}

void TFormModuloDatos::aplicarEtiquetas()
{
    // Design labels are applied before the defaults. Each default then goes only on a field whose
    // label still equals its name.
    for (tDataset *ds : Datasets())
        for (tEtiquetaCampo *e : ds->findChildren<tEtiquetaCampo *>(QString(), Qt::FindDirectChildrenOnly))
            e->Aplicar();
    for (tDataset *ds : Datasets()) {
        for (const tEtiquetaDefecto &d : EtiquetasDefecto) {
            tCampo *c = ds->Buscar_Campo(QString::fromLatin1(d.campo));
            // For example, TblBlobs's sNombre already carries "Descripción" from its design label,
            // so "Name" is not applied to it.
            if (c && c->etiqueta() == c->nombre())
                c->fijarEtiqueta(QString::fromLatin1(d.texto));
        }
    }
}

// TblAgenda, TblGrupos and TblSexos take the fields and rules of their base tables, with their
// filter; each "Vivo" query takes those of its module query.
void TFormModuloDatos::prepararCopias()
{
    // Two copies share TblGruposBase. Only the module number in their filter tells their rows
    // apart.
    const struct { tDataset *base, *copia; int funcion; } tablas[] = {
        {m_aux.TblAgendaBase, m_aux.TblAgenda, Funcion::Agenda},
        {m_aux.TblGruposBase, m_aux.TblGrupos, Funcion::Eventos},
        {m_aux.TblGruposBase, m_aux.TblSexos, Funcion::Sexos},
    };
    for (const auto &t : tablas) {
        Copiar_Campos_Tabla(*t.base, *t.copia);
        // The filter reads "pFuncion = " followed by the copy's module number, so each copy shows
        // only its own rows of the shared table.
        t.copia->fijarFiltro(QStringLiteral("pFuncion = %1").arg(t.funcion));
        t.copia->fijarFiltrado(true);
    }
    // The working copies are prepared only while both are closed, so an open copy is never rebuilt
    // under an edit.
    if (!QryMascotasVivo->activo() && !QryPpalVivo->activo())
        Preparar_Queries_Vivo(*this);
}

// ---------------------------------------------------------------------------------------------
// Dispatch by module number

tDataset *TFormModuloDatos::Dataset_De_Funcion(int funcion) const
{
    // The working copies are never returned; modules without a data set give null.
    switch (funcion) {
    case Funcion::Mascotas: return QryMascotas;
    case Funcion::Diario: return QryPpal;
    case Funcion::Fotos: return QryFotos;
    case Funcion::Especies: return TblEspecies;
    case Funcion::Razas: return TblRazas;
    case Funcion::Paises: return TblPaises;
    case Funcion::Eventos: return m_aux.TblGrupos;
    case Funcion::Agenda: return m_aux.TblAgenda;
    case Funcion::Sexos: return m_aux.TblSexos;
    default: return nullptr;
    }
}

tDataSource *TFormModuloDatos::DataSource_De_Funcion(int funcion) const
{
    switch (funcion) {
    case Funcion::Mascotas: return DsMascotas;
    case Funcion::Diario: return DsPpal;
    case Funcion::Fotos: return DsFotos;
    case Funcion::Especies: return DsEspecies;
    case Funcion::Razas: return DsRazas;
    case Funcion::Paises: return DsPaises;
    case Funcion::Eventos: return m_aux.DsGrupos;
    case Funcion::Agenda: return m_aux.DsAgenda;
    case Funcion::Sexos: return m_aux.DsSexos;
    default: return nullptr;
    }
}

int TFormModuloDatos::Funcion_De_Dataset(const tDataset *dataset) const
{
    if (!dataset)
        return Funcion::Ninguna;
    // Each working copy maps back to the module of its module query.
    if (dataset == QryMascotasVivo)
        return Funcion::Mascotas;
    if (dataset == QryPpalVivo)
        return Funcion::Diario;
    // The loop covers every module number from Mascotas to Ultima and returns the first module
    // whose data set matches.
    for (int f = Funcion::Mascotas; f <= Funcion::Ultima; ++f)
        if (Dataset_De_Funcion(f) == dataset)
            return f;
    return Funcion::Ninguna;
}

// Every module's name field is sNombre, and every module's notes field is mNotas.
QString TFormModuloDatos::Campo_Nombre(int) { return QStringLiteral("sNombre"); }
QString TFormModuloDatos::Campo_Notas(int) { return QStringLiteral("mNotas"); }

// For example, module Mascotas gives "SNombre", the name field with its first letter raised, while
// the Diary and Pictures modules sort by "Fecha".
QString TFormModuloDatos::Orden_Por_Defecto(int funcion)
{
    if (funcion == Funcion::Diario || funcion == Funcion::Fotos)
        return QStringLiteral("Fecha");
    QString nombre = Campo_Nombre(funcion);
    nombre[0] = nombre[0].toUpper();
    return nombre;
}

// The result points at the module's own filter member, so a caller can change it in place; the
// working copies get null.
QString *TFormModuloDatos::Filtro_Modulo(const tDataset &dataset)
{
    if (&dataset == QryMascotas)
        return &sFiltroMascotas;
    if (&dataset == QryPpal)
        return &sFiltroPpal;
    if (&dataset == QryFotos)
        return &sFiltroFotos;
    return nullptr;
}

void TFormModuloDatos::Permitir_Escritura()
{
    // Clears the read-only flag on all 18 data sets, including those of the auxiliary module.
    for (tDataset *ds : Datasets())
        ds->fijarSoloLectura(false);
}

void TFormModuloDatos::Preparar_Memo(QObject *control)
{
    // Does nothing unless both a control and the windows' memo service are present.
    if (control && Servicios_Modulo_Datos().prepararMemo)
        Servicios_Modulo_Datos().prepararMemo(control);
}

// ---------------------------------------------------------------------------------------------
// Connection

QString TFormModuloDatos::Usuario_Actual() const
{
    // Multi-user installs stamp the server login, single-user ones the system login.
    const QString usuario = Es_Multiusuario() ? m_usuarioServidor.trimmed() : Nombre_Usuario_Sistema().trimmed();
    const auto campo = Definicion_Campo(QString::fromLatin1(Tablas::BdMascotas), QStringLiteral("sModificadoPor"));
    // The name is cut to the size of the sModificadoPor stamp field. With a size of 20, a
    // 25-character name keeps its first 20 characters; with no definition or size 0 the name is
    // kept whole.
    return campo && campo->tamano > 0 ? usuario.left(campo->tamano) : usuario;
}

void TFormModuloDatos::fijarConexionDatasets()
{
    // Only a raw pointer is handed out; ownership stays in m_conexion, or in m_retiradas once the
    // connection is replaced.
    for (tDataset *ds : Datasets())
        ds->fijarConexion(m_conexion.get());
}

void TFormModuloDatos::Usar_Conexion(std::unique_ptr<tConexionBd> conexion)
{
    // Every data set is closed before its connection is swapped.
    for (tDataset *ds : Datasets())
        ds->Cerrar();
    // A connection that other windows may still point at stays alive (closed) until the end.
    if (m_conexion)
        m_retiradas.push_back(std::move(m_conexion));
    m_conexion = std::move(conexion);
    // Only an embedded-engine connection has a folder, so after a server connection the last
    // folder stays remembered.
    if (auto *local = dynamic_cast<tConexionSqlCipher *>(m_conexion.get()))
        m_carpeta = local->carpeta();
    fijarConexionDatasets();
    // The caches and field definitions belong to the old connection: the caches are cleared and
    // the fields defined again.
    olvidarBusquedas();
    m_camposPreparados = false;
    prepararCampos();
}

void TFormModuloDatos::conectarCarpeta(const QString &carpeta)
{
    // The table files are released before a new session opens them.
    Cerrar_Bases_Datos_Permanentes();
    auto conexion = std::make_unique<tConexionSqlCipher>(carpeta);
    // Both the current and the old table passwords may open existing tables; new tables get the
    // current one.
    for (const QString &clave : {Clave_Tablas(), Clave_Tablas_Antigua()})
        if (!clave.isEmpty())
            conexion->Agregar_Clave(clave);
    conexion->Fijar_Clave_Nuevas_Tablas(Clave_Tablas());
    agregarClavesPrograma(*conexion);
    tConexionSqlCipher *sesion = conexion.get();
    // The callback lives inside the connection, so the captured raw pointer is valid whenever the
    // callback runs. With no service set, the request gives up at once.
    conexion->alPedirClave = [sesion](const QString &tabla) {
        const auto &pedir = Servicios_Modulo_Datos().pedirClaveTabla;
        return pedir && pedir(*sesion, tabla);
    };
    Usar_Conexion(std::move(conexion));
}

void TFormModuloDatos::Conectar_Carpeta_Datos()
{
    conectarCarpeta(Carpeta_Datos());
}

void TFormModuloDatos::asegurarConexion()
{
    // A session made before the data folder existed (the first run copies it later) works in
    // memory only: it is made again on the folder.
    const auto *local = dynamic_cast<const tConexionSqlCipher *>(m_conexion.get());
    // Returns early only when the connection is open and is not an in-memory embedded session.
    if (m_conexion && m_conexion->abierta() && !(local && local->Fichero_Sesion().isEmpty()))
        return;
    // With no connection: multi-user throws, and single-user falls through to connect the folder.
    // A closed server connection also throws, while a closed embedded one is made again on the
    // remembered folder.
    if (!m_conexion && Es_Multiusuario())
        throw tErrorBd(QStringLiteral("There is no connection to the database server"), CodigoErrorBd::ConexionPerdida);
    if (m_conexion && m_conexion->motor() == tMotorBd::Postgres)
        throw tErrorBd(QStringLiteral("The connection to the database server is closed"), CodigoErrorBd::ConexionPerdida);
    conectarCarpeta(m_carpeta.isEmpty() ? Carpeta_Datos() : m_carpeta);
}

void TFormModuloDatos::ofrecerClavePrograma()
{
    // The program password is offered again on every open.
    if (auto *local = dynamic_cast<tConexionSqlCipher *>(m_conexion.get()))
        agregarClavesPrograma(*local);
}

void TFormModuloDatos::abrirDatasets(bool abrirActual)
{
    // The network tables open only on a multi-user server connection. m_conexion is set here
    // because asegurarConexion has already run.
    if (Es_Multiusuario() && m_conexion->motor() == tMotorBd::Postgres) {
        TblRedUsuarios->Abrir();
        TblRedConfig->Abrir();
    }
    TblBlobs->Abrir();
    // The active-window service may be unset or may return null; either way nothing more is
    // opened.
    if (abrirActual && Servicios_Modulo_Datos().datasetActivo)
        if (tDataset *ds = Servicios_Modulo_Datos().datasetActivo())
            ds->Abrir();
}

bool TFormModuloDatos::Abrir_Bases_Datos(bool abrirActual)
{
    QString error;
    try {
        asegurarConexion();
        if (!m_camposPreparados)
            prepararCampos();
        ofrecerClavePrograma();
        abrirDatasets(abrirActual);
        return true;
    } catch (const std::exception &e) {
        // Both library errors and unknown throws lead to the same close-and-repair path.
        error = textoError(e);
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    // Closed first, so the repair works on free table files.
    Cerrar_Bases_Datos_Permanentes();
    // A successful repair calls Abrir_Bases_Datos again, which may offer the repair once more;
    // each declined or disabled repair ends the program.
    const bool abiertas = ofrecerReparacion(error);
    if (!abiertas)
        terminarPrograma();
    return abiertas;
}

bool TFormModuloDatos::ofrecerReparacion(const QString &error)
{
    const tServiciosModuloDatos &s = Servicios_Modulo_Datos();
    // When the enabled check is set, both it and the repair action are needed; without it, the
    // repair action alone enables the repair.
    const bool habilitada = s.reparacionHabilitada ? s.reparacionHabilitada() && s.reparar : bool(s.reparar);
    const QString texto = QStringLiteral("The following error has occurred opening the databases: \r\r%1\r\r").arg(error);
    if (!habilitada) {
        Avisar(QString(), texto + QStringLiteral("To repair the databases is necessary to connect to the server as Administrator."),
               TipoAviso::Advertencia);
        return false;
    }
    if (!Confirmar(QString(), texto + QStringLiteral("Do you want to repair the databases now?"), true, BotonesAviso::SiNo,
                   TipoAviso::Advertencia))
        return false;
    s.reparar();
    // After a repair, the active window's data set is always reopened, whatever the first call
    // asked.
    return Abrir_Bases_Datos(true);
}

void TFormModuloDatos::terminarPrograma()
{
    // Nested repair attempts can reach this more than once; the flag ends the program only on the
    // first call.
    if (m_finPedido)
        return;
    m_finPedido = true;
    if (Servicios_Modulo_Datos().terminarPrograma)
        Servicios_Modulo_Datos().terminarPrograma();
    else
        QCoreApplication::exit(1);
}

void TFormModuloDatos::Cerrar_Bases_Datos_Permanentes()
{
    // Failures are logged and never thrown, so callers such as Abrir_Bases_Datos always go on.
    try {
        for (tDataset *ds : Datasets())
            ds->Cerrar();
        // The embedded engine gives the table files free (a server session stays logged in).
        if (m_conexion && m_conexion->motor() == tMotorBd::SqlCipher)
            m_conexion->cerrar();
        // Cached lookups are cleared because the data may change while the databases are closed.
        olvidarBusquedas();
        Procesar_Mensajes_Pendientes();
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("Cerrar_Bases_Datos_Permanentes"));
    }
}

bool TFormModuloDatos::Bases_Datos_Abiertas() const
{
    // True only when the connection is open and at least one of the 18 data sets is active.
    if (!m_conexion || !m_conexion->abierta())
        return false;
    const QList<tDataset *> todos = Datasets();
    return std::any_of(todos.begin(), todos.end(), [](const tDataset *ds) { return ds->activo(); });
}

void TFormModuloDatos::Compactar_Bases_Datos()
{
    // Closed first so that the table files can be compacted.
    Cerrar_Bases_Datos_Permanentes();
    try {
        asegurarConexion();
        Optimizar_Tablas(*m_conexion, QStringLiteral("*.dat"), nullptr, true);
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Compactar_Bases_Datos"));
    }
    // The databases are reopened even after compacting failed.
    Abrir_Bases_Datos(true);
}

bool TFormModuloDatos::Primer_Arranque_Servidor()
{
    // Applies only to an open server connection.
    if (!m_conexion || m_conexion->motor() != tMotorBd::Postgres || !m_conexion->abierta())
        return false;
    try {
        // Any table with at least one row means the server is already in use, and nothing is
        // loaded.
        for (const tDefTabla &t : Definiciones_Tablas_Locales())
            if (m_conexion->ejecutar(QStringLiteral("select count(*) from ") + t.nombre).Escalar().toLongLong() > 0)
                return false;
        Cargar_Datos_Muestra_Red(*m_conexion, Carpeta_Datos_Programa());
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("Primer_Arranque_Servidor"));
        return false;
    }
    olvidarBusquedas();
    // Only active data sets in browse state are refreshed, so a data set being edited is left as
    // it is.
    for (tDataset *ds : Datasets())
        if (ds->activo() && ds->estado() == tEstadoDataset::Navegacion)
            ds->Refrescar();
    return true;
}

} // namespace vandolin

#include "ModuloDatos.moc"

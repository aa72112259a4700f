// The data module: the module queries and the statements each engine receives, the common
// record rules (stamps, copies, conflicts and locks), calculated and looked-up fields, labels,
// the working copies and their replication, attachments, the deletion of the records a window
// shows, and opening, closing and compacting the databases.  What behaves alike on both
// engines runs on both.

#include "MotoresPrueba.h"
#include "support/CapturaAvisos.h"

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "grids/ModeloGrid.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>

using namespace vandolin;
using namespace pruebas;

namespace {

// A connection that keeps every statement it passes on.
class tConexionGrabadora : public tConexionBd
{
public:
    // Takes ownership of another connection and forwards every call to it unchanged. The only
    // addition is that ejecutar records the SQL text, so a test can inspect what the engine
    // received.
    explicit tConexionGrabadora(std::unique_ptr<tConexionBd> interna) : m_interna(std::move(interna)) {}
    // Holds the statement texts in execution order, without their parameters. Tests clear it just
    // before the step they want to inspect.
    QStringList sentencias;

    tMotorBd motor() const override { return m_interna->motor(); }
    const tDialecto &dialecto() const override { return m_interna->dialecto(); }
    bool abierta() const override { return m_interna->abierta(); }
    void cerrar() override { m_interna->cerrar(); }
    tResultadoBd ejecutar(const QString &sql, const QVariantList &parametros = {}) override
    {
        // The text is recorded before it runs, so a statement that fails is still listed.
        sentencias << sql;
        return m_interna->ejecutar(sql, parametros);
    }
    QStringList tablas() override { return m_interna->tablas(); }
    bool existeTabla(const QString &tabla) override { return m_interna->existeTabla(tabla); }
    int versionUsuario(const QString &tabla) override { return m_interna->versionUsuario(tabla); }
    void fijarVersionUsuario(const QString &tabla, int version) override { m_interna->fijarVersionUsuario(tabla, version); }
    void crearTabla(const tDefTabla &definicion) override { m_interna->crearTabla(definicion); }
    tDefTabla leerDefinicion(const QString &tabla) override { return m_interna->leerDefinicion(tabla); }

protected:
    QString sqlEmpezar() const override
    {
        // On SQLCipher the write transaction starts with BEGIN IMMEDIATE, which takes the write
        // lock at once. Other engines get a plain BEGIN.
        return motor() == tMotorBd::SqlCipher ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    }
    void prepararTransaccion() override
    {
        // Only an inner SQLCipher connection has Adjuntar_Todas(false) called on it before a
        // transaction. For any other engine the dynamic_cast yields null and nothing happens.
        if (auto *local = dynamic_cast<tConexionSqlCipher *>(m_interna.get()))
            local->Adjuntar_Todas(false);
    }

private:
    std::unique_ptr<tConexionBd> m_interna;
};

// The progress window of a bulk deletion, as the test sees it.
struct ProgresoVisto
{
    // titulo, texto and maximo take the arguments of the mostrarProgreso service call. pasos
    // collects each Avanzar text in order, completado records Completar, and mantenido holds the
    // last Mantener delay in ms.
    QString titulo, texto;
    int maximo = 0;
    QStringList pasos;
    bool completado = false;
    int mantenido = 0;
};

class ProgresoPrueba : public tProgresoBorrado
{
public:
    // Keeps a reference to the record, so the ProgresoVisto must outlive this object. The test
    // reads it after the deletion has finished with the progress window.
    explicit ProgresoPrueba(ProgresoVisto &visto) : m_visto(visto) {}
    void Avanzar(const QString &texto) override { m_visto.pasos << texto; }
    void Completar() override { m_visto.completado = true; }
    void Mantener(int ms) override { m_visto.mantenido = ms; }

private:
    ProgresoVisto &m_visto;
};

// The fixture's clock starts at this instant. Stamps read back from the tables come without the
// 789 ms, so the tests compare them with AhoraSinMs.
const QDateTime Ahora(QDate(2024, 6, 30), QTime(10, 20, 30, 789));
const QDateTime AhoraSinMs(QDate(2024, 6, 30), QTime(10, 20, 30));
// This name is put into USER for every engine test, so it is the name expected in sCreadoPor and
// sModificadoPor.
const QString Usuario = QStringLiteral("probador");
const QString Mascotas = QString::fromLatin1(Tablas::BdMascotas);
const QString Ppal = QString::fromLatin1(Tablas::BdPpal);
const QString Blobs = QString::fromLatin1(Tablas::BdBlobs);


// =============================================================================================
// Pure pieces

TEST(PruebasModuloDatosSql, ConsultasDeModuloSegunElGrid)
{
    // Each case pairs a module number, the module's own filter and the grid's view with the exact
    // lines Sql_Query_Modulo must return.
    struct Caso
    {
        const char *nombre;
        int funcion;
        QString filtro;
        tVistaQuery vista;
        QStringList lineas;
    };
    const tVistaQuery sinGrid;
    // Builds a view that exists. modoGrid defaults to true because, in these cases, the grid's
    // order and joins are applied only in grid mode.
    const auto grid = [](const QString &orden, const QString &condicion = QString(), bool modoGrid = true) {
        tVistaQuery v;
        v.existe = true;
        v.modoGrid = modoGrid;
        v.orden = orden;
        v.condicion = condicion;
        return v;
    };
    const QString raza = QStringLiteral("left outer join (select Id as IdBusqueda, sNombre as sRaza from BdRazas) as c "
                                        "on (a.pRaza = c.IdBusqueda)");
    const QString mascotaDiario = QStringLiteral(
        "left outer join (select Id as IdBusqueda, FechaNacimiento as FechaNacimMascota, sNombre as sMascota "
        "from BdMascotas) as d on (a.pMascota = d.IdBusqueda)");
    // The expected output has the select, then an optional where line, then an optional order
    // line. Functions 1, 2 and 3 read BdMascotas, BdPpal and BdPpal restricted to entries with a
    // picture.
    const Caso casos[] = {
        {"pets without a grid", 1, QString(), sinGrid, {"select * from BdMascotas"}},
        {"pets sorted by breed alone", 1, QString(), grid("sRaza NOCASE ASC"),
         {"select a.*, c.sRaza from BdMascotas as a " + raza, "order by sRaza NOCASE ASC"}},
        {"pets sorted by a stored field only", 1, QString(), grid("sColor NOCASE DESC"),
         {"select * from BdMascotas", "order by sColor NOCASE DESC"}},
        {"a lookup name is matched with its case and a blank", 1, QString(), grid("sraza ASC, sRazaX ASC"),
         {"select * from BdMascotas", "order by sraza ASC, sRazaX ASC"}},
        {"pets by species, owner and sex, in join order", 1, QString(), grid("sSexo ASC, sPropietario DESC, sEspecie ASC"),
         {"select a.*, b.sEspecie, d.sPropietario, e.sSexo from BdMascotas as a "
          "left outer join (select Id as IdBusqueda, sNombre as sEspecie from BdEspecies) as b on (a.pEspecie = b.IdBusqueda) "
          "left outer join (select Id as IdBusqueda, sNombre as sPropietario from BdAgenda) as d on (a.pPropietario = d.IdBusqueda) "
          "left outer join (select Id as IdBusqueda, sNombre as sSexo from BdGrupos) as e on (a.pSexo = e.IdBusqueda)",
          "order by sSexo ASC, sPropietario DESC, sEspecie ASC"}},
        {"the pets' names order without regard to case", 1, QString(), grid("Fecha DESC, SNOMBRE ASC"),
         {"select * from BdMascotas", "order by Fecha DESC, SNOMBRE ASC NOCASE"}},
        {"a name already without case keeps one NOCASE", 1, QString(), grid("sNombre NOCASE ASC"),
         {"select * from BdMascotas", "order by sNombre NOCASE ASC"}},
        {"a grid that is not in grid mode neither joins nor sorts", 1, QString(), grid("sRaza ASC", QString(), false),
         {"select * from BdMascotas"}},
        {"module filter of two conditions and a grid condition", 1,
         QStringLiteral("(pPropietario = 3) and (upper(sNombre) like '%A%')"), grid(QString(), QStringLiteral("pRaza = 7")),
         {"select * from BdMascotas", "where (pPropietario = 3) and (upper(sNombre) like '%A%') and (pRaza = 7)"}},
        {"module filter alone", 1, QStringLiteral("(pPropietario = 3)"), grid(QString()),
         {"select * from BdMascotas", "where (pPropietario = 3)"}},
        {"grid condition alone", 1, QString(), grid(QString(), QStringLiteral("pRaza = 7")),
         {"select * from BdMascotas", "where pRaza = 7"}},
        {"module filter without a grid", 2, QStringLiteral("(pMascota = 4)"), sinGrid,
         {"select * from BdPpal", "where (pMascota = 4)"}},
        {"diary by pet brings the birth date", 2, QString(), grid("sMascota NOCASE ASC, Fecha DESC"),
         {"select a.*, d.FechaNacimMascota, d.sMascota from BdPpal as a " + mascotaDiario,
          "order by sMascota NOCASE ASC, Fecha DESC"}},
        {"diary by the pet's birth date", 2, QString(), grid("FechaNacimMascota DESC"),
         {"select a.*, d.FechaNacimMascota, d.sMascota from BdPpal as a " + mascotaDiario, "order by FechaNacimMascota DESC"}},
        {"diary by event and contact", 2, QString(), grid("sContacto ASC, sGrupo ASC"),
         {"select a.*, b.sGrupo, c.sContacto from BdPpal as a "
          "left outer join (select Id as IdBusqueda, sNombre as sGrupo from BdGrupos) as b on (a.pGrupo = b.IdBusqueda) "
          "left outer join (select Id as IdBusqueda, sNombre as sContacto from BdAgenda) as c on (a.pContacto = c.IdBusqueda)",
          "order by sContacto ASC, sGrupo ASC"}},
        {"pictures start from the entries with a picture", 3, QString(), sinGrid,
         {"select * from BdPpal", "where not (Imagen is NULL)"}},
        {"pictures with a module filter and a grid condition", 3, QStringLiteral("(pMascota = 4)"),
         grid("sMascota ASC", QStringLiteral("pGrupo = 2")),
         {"select a.*, d.sMascota from BdPpal as a "
          "left outer join (select Id as IdBusqueda, sNombre as sMascota from BdMascotas) as d on (a.pMascota = d.IdBusqueda)",
          "where (not (Imagen is NULL) and (pMascota = 4)) and (pGrupo = 2)", "order by sMascota ASC"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // SCOPED_TRACE labels any mismatch with the case name, because all cases share this one
        // EXPECT.
        EXPECT_EQ(Sql_Query_Modulo(c.funcion, c.filtro, c.vista), c.lineas);
    }
    // These are the looked-up fields a grid may sort by, in join order. Module 12 has none.
    EXPECT_EQ(Campos_Busqueda_Ordenables(1), (QStringList{"sEspecie", "sRaza", "sPropietario", "sSexo"}));
    EXPECT_EQ(Campos_Busqueda_Ordenables(3), (QStringList{"sGrupo", "sContacto", "sMascota"}));
    EXPECT_TRUE(Campos_Busqueda_Ordenables(12).isEmpty());
}

TEST(PruebasModuloDatosSql, FiltroDeNombreSinComodinesNiComillasSueltas)
{
    struct Caso { QString texto; QString sql; };
    // Filtro_Nombre_Sql upper-cases the text, doubles single quotes and escapes %, _ and ! with !.
    // For example, "a_b!" becomes '%A!_B!!%' with escape '!'. An empty text gives an empty
    // condition.
    const Caso casos[] = {
        {"luna", "upper(sNombre) like '%LUNA%' escape '!'"},
        {"o'malley", "upper(sNombre) like '%O''MALLEY%' escape '!'"},
        {"100%", "upper(sNombre) like '%100!%%' escape '!'"},
        {"a_b!", "upper(sNombre) like '%A!_B!!%' escape '!'"},
        {"ñandú", "upper(sNombre) like '%ÑANDÚ%' escape '!'"},
        {"", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(Filtro_Nombre_Sql(QStringLiteral("sNombre"), c.texto), c.sql);
    }
    // A field name that isn't a plain identifier yields no condition at all, so the text is never
    // spliced into the where line.
    EXPECT_TRUE(Filtro_Nombre_Sql(QStringLiteral("sNombre) or (1=1"), QStringLiteral("x")).isEmpty());
}

TEST(PruebasModuloDatosSql, DespachoPorNumeroDeModulo)
{
    // The captures collect the messages the module would show, so they can be checked instead of
    // being displayed.
    Capturas capturas;
    TFormModDatosAux aux;
    // The data module is built on the auxiliary one. Both become reachable through
    // FormModuloDatos() and FormModDatosAux(), which is checked at the end.
    TFormModuloDatos modulo(aux);
    struct Caso { int funcion; tDataset *ds; const char *fuente; const char *orden; };
    // Numbers 1–3 and 11–13 map to the main module's datasets and 14–16 to the auxiliary's.
    // Numbers without a module (0, 4, 10, 17, -1) map to nothing. Every number sorts by SNombre,
    // except 2 and 3, which sort by Fecha.
    const Caso casos[] = {
        {0, nullptr, nullptr, "SNombre"},
        {1, modulo.QryMascotas, "DsMascotas", "SNombre"},
        {2, modulo.QryPpal, "DsPpal", "Fecha"},
        {3, modulo.QryFotos, "DsFotos", "Fecha"},
        {4, nullptr, nullptr, "SNombre"},
        {10, nullptr, nullptr, "SNombre"},
        {11, modulo.TblEspecies, "DsEspecies", "SNombre"},
        {12, modulo.TblRazas, "DsRazas", "SNombre"},
        {13, modulo.TblPaises, "DsPaises", "SNombre"},
        {14, aux.TblGrupos, "DsGrupos", "SNombre"},
        {15, aux.TblAgenda, "DsAgenda", "SNombre"},
        {16, aux.TblSexos, "DsSexos", "SNombre"},
        {17, nullptr, nullptr, "SNombre"},
        {-1, nullptr, nullptr, "SNombre"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.funcion);
        EXPECT_EQ(modulo.Dataset_De_Funcion(c.funcion), c.ds);
        tDataSource *fuente = modulo.DataSource_De_Funcion(c.funcion);
        // The data source's object name is "Ds" plus the dataset's suffix, and automatic editing
        // is off on each of them.
        EXPECT_EQ(fuente ? fuente->objectName() : QString(), c.fuente ? QString::fromLatin1(c.fuente) : QString());
        if (fuente) {
            EXPECT_EQ(fuente->dataset(), c.ds);
            EXPECT_FALSE(fuente->edicionAutomatica());
        }
        // The reverse mapping gives 0 for a null dataset.
        EXPECT_EQ(modulo.Funcion_De_Dataset(c.ds), c.ds ? c.funcion : 0);
        EXPECT_EQ(TFormModuloDatos::Campo_Nombre(c.funcion), QStringLiteral("sNombre"));
        EXPECT_EQ(TFormModuloDatos::Campo_Notas(c.funcion), QStringLiteral("mNotas"));
        EXPECT_EQ(TFormModuloDatos::Orden_Por_Defecto(c.funcion), QString::fromLatin1(c.orden));
    }
    // The live copies map back to their module's number. Helper datasets such as QryAux, TblBlobs
    // and the base working tables map to 0.
    EXPECT_EQ(modulo.Funcion_De_Dataset(modulo.QryMascotasVivo), 1);
    EXPECT_EQ(modulo.Funcion_De_Dataset(modulo.QryPpalVivo), 2);
    for (tDataset *ds : {modulo.QryAux, modulo.TblBlobs, modulo.TblLuMascotas, aux.TblAgendaBase, aux.TblGruposBase})
        EXPECT_EQ(modulo.Funcion_De_Dataset(ds), 0) << ds->nombre().toStdString();
    EXPECT_EQ(FormModuloDatos(), &modulo);
    EXPECT_EQ(FormModDatosAux(), &aux);
    EXPECT_EQ(aux.Modulo_Principal(), &modulo);
}

// =============================================================================================
// Both engines

class PruebasModuloDatos : public PruebaMotores
{
protected:
    void SetUp() override
    {
        PruebaMotores::SetUp();
        // If the base fixture skipped or failed, the rest of the setup is skipped too, and
        // TearDown still runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        Registrar_Tablas_Programa();
        // The previous USER and user folder are kept, so TearDown can restore what the process had
        // before.
        m_usuarioAnterior = qgetenv("USER");
        qputenv("USER", Usuario.toUtf8());
        m_carpetaUsuario = Carpeta_Usuario();
        // On SQLCipher the user folder moves into the fixture's folder, so Carpeta_Datos is
        // created there and the tables are written as encrypted files with Clave_Tablas.
        if (GetParam() == Motor::SqlCipher) {
            Establecer_Carpeta_Usuario(m_carpeta->ruta());
            QDir().mkpath(Carpeta_Datos());
            // This separate connection only creates the tables. It is destroyed at the end of the
            // block, before the module opens its own.
            tConexionSqlCipher bd(Carpeta_Datos());
            bd.Agregar_Clave(Clave_Tablas());
            bd.Fijar_Clave_Nuevas_Tablas(Clave_Tablas());
            for (const tDefTabla &t : Definiciones_Tablas_Locales())
                bd.crearTabla(t);
        } else {
            // On Postgres the tables are created through the base fixture's connection.
            for (const tDefTabla &t : Definiciones_Tablas_Locales())
                m_bd->crearTabla(t);
        }
        crearModulo();
    }

    void TearDown() override
    {
        // The data module is destroyed before the auxiliary module it was built on, then the
        // captures. The shared services that tests replace are reset before the environment is
        // restored.
        m_modulo.reset();
        m_aux.reset();
        m_capturas.reset();
        Servicios_Modulo_Datos() = tServiciosModuloDatos();
        Establecer_Carpeta_Usuario(m_carpetaUsuario);
        qputenv("USER", m_usuarioAnterior);
        PruebaMotores::TearDown();
    }

    void crearModulo(bool conLog = false)
    {
        // Rebuilds both modules from scratch, with or without error logging. On Postgres the
        // module gets a fresh connection; on SQLCipher it keeps its own.
        m_modulo.reset();
        m_aux.reset();
        m_capturas = std::make_unique<Capturas>(conLog);
        m_aux = std::make_unique<TFormModDatosAux>();
        m_modulo = std::make_unique<TFormModuloDatos>(*m_aux);
        if (GetParam() == Motor::Postgres)
            m_modulo->Usar_Conexion(Conectar());
        // The module reads time from m_ahora, so a test moves time just by changing that field.
        m_modulo->reloj = [this] { return m_ahora; };
        // The last error times start a minute back, so the first conflict in a test isn't treated
        // as a repeat within a few seconds.
        m_modulo->FechaUltimoEditError = m_modulo->FechaUltimoDeleteError = m_ahora.addSecs(-60);
    }

    // Records every statement from now on.
    tConexionGrabadora &grabar()
    {
        // Builds a new connection to the same data, wraps it in a recorder and hands it to the
        // module. The returned reference stays valid while the module owns the recorder.
        std::unique_ptr<tConexionBd> interna;
        if (GetParam() == Motor::Postgres) {
            interna = Conectar();
        } else {
            auto local = std::make_unique<tConexionSqlCipher>(Carpeta_Datos());
            local->Agregar_Clave(Clave_Tablas());
            interna = std::move(local);
        }
        auto grabadora = std::make_unique<tConexionGrabadora>(std::move(interna));
        tConexionGrabadora &r = *grabadora;
        m_modulo->Usar_Conexion(std::move(grabadora));
        return r;
    }

    // Another user of the same data.
    std::unique_ptr<tConexionBd> otroUsuario()
    {
        // Returns an independent second connection to the same data. Its changes reach the module
        // only as another user's would, which is what the conflict tests need.
        if (GetParam() == Motor::Postgres)
            return Conectar();
        auto local = std::make_unique<tConexionSqlCipher>(Carpeta_Datos());
        local->Agregar_Clave(Clave_Tablas());
        return local;
    }

    // The module's current connection, which is the recorder after grabar has been called.
    tConexionBd &bd() { return *m_modulo->DbBds(); }
    qint64 insertar(const QString &tabla, const QStringList &campos, const QVariantList &valores)
    {
        return bd().insertar(tabla, campos, valores);
    }
    qint64 especie(const QString &nombre) { return insertar("BdEspecies", {"sNombre"}, {nombre}); }
    qint64 raza(const QString &nombre) { return insertar("BdRazas", {"sNombre"}, {nombre}); }
    qint64 grupo(int funcion, const QString &nombre) { return insertar("BdGrupos", {"pFuncion", "sNombre"}, {funcion, nombre}); }
    // Contacts are stored under module 15, and a zero country is written as NULL.
    qint64 contacto(const QString &nombre, qint64 pais = 0)
    {
        return insertar("BdAgenda", {"pFuncion", "sNombre", "pPais"}, {15, nombre, pais ? QVariant(pais) : QVariant()});
    }
    // Zero keys and an invalid date become NULL. fPrueba is set on each pet inserted here, so a
    // copy made by the module can be told apart by its fPrueba.
    qint64 mascota(const QString &nombre, qint64 raza = 0, qint64 propietario = 0, const QDate &nacimiento = QDate())
    {
        return insertar(Mascotas, {"sNombre", "pRaza", "pPropietario", "FechaNacimiento", "fPrueba"},
                        {nombre, raza ? QVariant(raza) : QVariant(), propietario ? QVariant(propietario) : QVariant(),
                         nacimiento.isValid() ? QVariant(nacimiento) : QVariant(), true});
    }
    qint64 entrada(qint64 mascota, const QString &nombre, const QDateTime &fecha = QDateTime(),
                   const QByteArray &imagen = QByteArray())
    {
        return insertar(Ppal, {"pMascota", "sNombre", "Fecha", "Imagen"},
                        {mascota, nombre, fecha.isValid() ? QVariant(fecha) : QVariant(),
                         imagen.isEmpty() ? QVariant() : QVariant(imagen)});
    }
    // Inserts an attachment of type 1 whose content is the name's UTF-8 bytes plus the bytes 0, 1,
    // 2. For example, "pesos" is stored as 8 bytes.
    qint64 blob(int funcion, qint64 registro, const QString &nombre)
    {
        return insertar(Blobs, {"TipoBlob", "pFuncion", "pRegistro", "sNombre", "Blob"},
                        {1, funcion, registro, nombre, nombre.toUtf8() + QByteArray("\0\1\2", 3)});
    }
    // Counts rows in a table, with an optional where condition and bound parameters.
    qint64 contar(const QString &tabla, const QString &condicion = QString(), const QVariantList &parametros = {})
    {
        return bd().ejecutar(QStringLiteral("select count(*) from ") + tabla
                                 + (condicion.isEmpty() ? QString() : QStringLiteral(" where ") + condicion),
                             parametros).Escalar().toLongLong();
    }
    // Walks the whole dataset from the first row, which leaves the cursor past the last row.
    // Afterwards, field reads refer to the last record.
    QStringList nombres(tDataset &ds)
    {
        QStringList r;
        for (ds.Primero(); !ds.eof(); ds.Siguiente())
            r << ds.Campo(QStringLiteral("sNombre")).comoTexto();
        return r;
    }
    // A grid of the Pets window: the name and the breed, in grid mode.
    std::unique_ptr<tModeloGrid> gridMascotas()
    {
        // Column 0 is sNombre, column 1 is the looked-up sRaza and column 2 is the integer
        // pPropietario. fijarOrden refers to columns by these indexes.
        auto grid = std::make_unique<tModeloGrid>();
        tColumnaGrid nombre, raza, propietario;
        nombre.nombreCampo = QStringLiteral("sNombre");
        raza.nombreCampo = QStringLiteral("sRaza");
        propietario.nombreCampo = QStringLiteral("pPropietario");
        propietario.tipo = tTipoCampo::Entero;
        grid->fijarColumnas({nombre, raza, propietario});
        grid->fijarDataset(m_modulo->QryMascotas);
        return grid;
    }

    // Read by the module's clock, so assigning it moves time for every stamp and conflict check.
    QDateTime m_ahora = Ahora;
    QByteArray m_usuarioAnterior;
    QString m_carpetaUsuario;
    std::unique_ptr<Capturas> m_capturas;
    std::unique_ptr<TFormModDatosAux> m_aux;
    std::unique_ptr<TFormModuloDatos> m_modulo;
};

INSTANTIATE_TEST_SUITE_P(Motores, PruebasModuloDatos, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasModuloDatos, OrdenarLasMascotasPorRazaEnviaLaUnionYElOrden)
{
    // Nube has no breed, and "collie" is lowercase, so the expected order shows both NULL
    // placement and case-insensitive sorting.
    const qint64 boxer = raza(QStringLiteral("Boxer")), akita = raza(QStringLiteral("Akita")), collie = raza(QStringLiteral("collie"));
    mascota(QStringLiteral("Rex"), boxer);
    mascota(QStringLiteral("Kira"), collie);
    mascota(QStringLiteral("Toby"), akita);
    mascota(QStringLiteral("Nube"));
    // The recorder is installed before the grid exists, so every statement sent when the grid
    // rebuilds the query is captured.
    tConexionGrabadora &grabadora = grabar();
    tDataset &qry = *m_modulo->QryMascotas;

    // A new grid model is in grid mode: sorting by the breed rebuilds and reopens the query.
    auto grid = gridMascotas();
    grabadora.sentencias.clear();
    // Column 1 is sRaza, a looked-up field. Sorting by it adds the join to BdRazas and reopens the
    // query as a read-only result.
    grid->fijarOrden({{1, Qt::AscendingOrder}});
    ASSERT_TRUE(qry.activo());
    EXPECT_EQ(qry.sql().first(), QStringLiteral("select a.*, c.sRaza from BdMascotas as a left outer join "
                                                 "(select Id as IdBusqueda, sNombre as sRaza from BdRazas) as c "
                                                 "on (a.pRaza = c.IdBusqueda)"));
    EXPECT_EQ(qry.sql().last(), QStringLiteral("order by sRaza NOCASE ASC"));
    EXPECT_FALSE(qry.editable()); // a joined result is a read-only copy
    // Nube's NULL breed sorts first, then Akita and Boxer. "collie" comes last only because case
    // is ignored.
    EXPECT_EQ(nombres(qry), (QStringList{"Nube", "Toby", "Rex", "Kira"}));
    // nombres left the cursor on the last record, Kira, whose breed is collie.
    EXPECT_EQ(qry.Campo(QStringLiteral("sRaza")).comoTexto(), QStringLiteral("collie"));

    // The statement the engine received for the first page: from the pets joined on the left
    // to the breeds by pRaza, ordered by the breed name (the key breaks ties).
    const QString orden = GetParam() == Motor::SqlCipher ? QStringLiteral("ORDER BY sRaza COLLATE NOCASE ASC, Id ASC")
                                                         : QStringLiteral("ORDER BY upper(sRaza) ASC NULLS FIRST, Id ASC");
    // SQLCipher sorts with COLLATE NOCASE, where NULLs come first ascending. Postgres sorts on
    // upper() and needs NULLS FIRST to give the same order. In both, Id breaks ties.
    const QString union_ = QStringLiteral("from BdMascotas as a left outer join (select Id as IdBusqueda, sNombre as sRaza "
                                          "from BdRazas) as c on (a.pRaza = c.IdBusqueda)");
    const auto pagina = std::find_if(grabadora.sentencias.begin(), grabadora.sentencias.end(), [&](const QString &s) {
        return s.contains(union_) && s.contains(orden);
    });
    // On failure, every recorded statement is printed to show what was sent instead.
    EXPECT_NE(pagina, grabadora.sentencias.end()) << grabadora.sentencias.join(QLatin1Char('\n')).toStdString();
    // Every pet column comes with it.
    const tDefTabla definicion = *Definicion_Tabla(Mascotas);
    // Every stored pet column must still be present in the joined result.
    for (const tDefCampo &campo : definicion.campos)
        EXPECT_NE(qry.Buscar_Campo(campo.nombre), nullptr) << campo.nombre.toStdString();
    // ... with the breed column and the four calculated fields that no column replaces.
    EXPECT_EQ(qry.Num_Campos(), definicion.campos.size() + 5);

    // The column takes the calculated field's place and label: one sRaza, no duplicate.
    int veces = 0;
    // Counts fields named sRaza in any case, to prove the joined column replaced the calculated
    // one instead of being added beside it.
    for (tCampo *c : qry.Campos())
        veces += c->nombre().compare(QLatin1String("sRaza"), Qt::CaseInsensitive) == 0;
    EXPECT_EQ(veces, 1);
    EXPECT_EQ(qry.Campo(QStringLiteral("sRaza")).etiqueta(), QStringLiteral("Raza"));

    // Sorting by the name alone: the plain select, and the breed from the lookup again.
    grabadora.sentencias.clear();
    // Sorting by column 0 uses sNombre, a stored field, so the plain editable select returns and
    // the breed is looked up again.
    grid->fijarOrden({{0, Qt::DescendingOrder}});
    EXPECT_EQ(qry.sql(), (QStringList{"select * from BdMascotas", "order by sNombre NOCASE DESC"}));
    EXPECT_TRUE(qry.editable());
    EXPECT_EQ(nombres(qry), (QStringList{"Toby", "Rex", "Nube", "Kira"}));
    // Key 1 here is Rex, the first pet inserted, whose breed is Boxer. Its sRaza is calculated
    // again, not read from a join.
    ASSERT_TRUE(qry.Localizar_Clave(1));
    EXPECT_EQ(qry.Campo(QStringLiteral("sRaza")).comoTexto(), QStringLiteral("Boxer"));
    EXPECT_TRUE(qry.Campo(QStringLiteral("sRaza")).calculado());
    // If any message was captured, it is printed with the failure.
    EXPECT_TRUE(m_capturas->avisos.isEmpty()) << m_capturas->textos().join(QLatin1Char('\n')).toStdString();
}

TEST_P(PruebasModuloDatos, ElFiltroDelModuloYElDelGridSeUnenSinAmbiguedad)
{
    // Ana owns Luna, Laika, Max and Lúa; Luis owns Lola. Max has no "l", so Ana's pets with an "l"
    // are Luna, Laika and Lúa.
    const qint64 ana = contacto(QStringLiteral("Ana")), luis = contacto(QStringLiteral("Luis"));
    const qint64 boxer = raza(QStringLiteral("Boxer")), akita = raza(QStringLiteral("Akita"));
    mascota(QStringLiteral("Luna"), boxer, ana);
    mascota(QStringLiteral("Laika"), akita, ana);
    mascota(QStringLiteral("Lola"), akita, luis);
    mascota(QStringLiteral("Max"), akita, ana);
    mascota(QStringLiteral("Lúa"), boxer, ana);
    auto grid = gridMascotas();
    tDataset &qry = *m_modulo->QryMascotas;
    // The Pets window's filter: the owner and a name text (both tables have a sNombre).
    m_modulo->sFiltroMascotas = QStringLiteral("(pPropietario = %1) and (%2)").arg(ana).arg(Filtro_Nombre_Sql("sNombre", "l"));
    tCriterioFiltro criterio;
    // The grid condition pRaza <> akita+100 holds for every pet. It checks only that the grid
    // condition is added to the module filter, not what it selects.
    criterio.Agregar(tNodoFiltro::Condicion(QStringLiteral("pRaza"), tOperadorFiltro::Distinto, {QVariant(akita + 100)}));
    grid->fijarFiltro(criterio);
    // Breed descending and then name ascending gives Boxer's Luna and Lúa before Akita's Laika.
    // Both tables have sNombre, so the module filter must still find its column after the join.
    grid->fijarOrden({{1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}});
    ASSERT_TRUE(qry.activo());
    const QString where = qry.sql().at(1);
    // The module filter's two conditions come first, followed by the grid condition in its own
    // parentheses.
    EXPECT_TRUE(where.startsWith(QStringLiteral("where (pPropietario = %1) and (upper(sNombre) like '%L%' escape '!') and (").arg(ana)))
        << where.toStdString();
    EXPECT_EQ(nombres(qry), (QStringList{"Luna", "Lúa", "Laika"}));
    // The external condition of the grid tools is the module filter.
    EXPECT_EQ(m_modulo->Callback_Filtro_Externo(qry), m_modulo->sFiltroMascotas);

    // Rebuilding an open query keeps its record.
    ASSERT_TRUE(qry.Localizar(QStringLiteral("sNombre"), QStringLiteral("Lúa")));
    // Remembers Lúa's key to check that rebuilding the open query puts the cursor back on it.
    const qint64 lua = Clave_Actual(qry);
    int desplazamientos = 0;
    // Counts cursor moves, to check that the rebuild reports exactly one move back to the
    // remembered record.
    qry.despuesDeDesplazar = [&](tDataset &) { ++desplazamientos; };
    // Widening the filter to all of Ana's pets gives 4 rows: Luna, Laika, Max and Lúa.
    m_modulo->sFiltroMascotas = QStringLiteral("(pPropietario = %1)").arg(ana);
    m_modulo->Callback_Construir_Query(qry, grid.get());
    EXPECT_TRUE(qry.activo());
    EXPECT_EQ(Clave_Actual(qry), lua);
    EXPECT_EQ(desplazamientos, 1);
    EXPECT_EQ(qry.Num_Registros(), 4);
    EXPECT_TRUE(m_capturas->avisos.isEmpty()) << m_capturas->textos().join(QLatin1Char('\n')).toStdString();
}

TEST_P(PruebasModuloDatos, UnNombreConComillaOPorcientoEncuentraLoQueDice)
{
    // The names come in pairs that differ only by a quote or a wildcard. An unescaped "0%" would
    // also match "1000 Lucky", "y_" would match "Lucky11", and "o'm" must not match "OMalley".
    for (const char *n : {"O'Malley", "OMalley", "100% Lucky", "1000 Lucky", "Lucky_1", "Lucky11", "Ñandú"})
        mascota(QString::fromUtf8(n));
    tDataset &qry = *m_modulo->QryMascotas;
    struct Caso { const char *texto; QStringList encontradas; };
    const Caso casos[] = {
        {"o'm", {"O'Malley"}},
        {"0%", {"100% Lucky"}},
        {"y_", {"Lucky_1"}},
        {"ñand", {"Ñandú"}},
        {"x'); delete from BdMascotas; --", {}},
        {"' or '1'='1", {}},
    };
    // For each text, the query is rebuilt with only the name filter and read once. The last two
    // texts have SQL syntax in them and must find nothing and change nothing.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        m_modulo->sFiltroMascotas = QLatin1Char('(') + Filtro_Nombre_Sql(QStringLiteral("sNombre"), QString::fromUtf8(c.texto)) + QLatin1Char(')');
        m_modulo->Callback_Construir_Query(qry, nullptr);
        qry.Abrir();
        EXPECT_EQ(nombres(qry), c.encontradas);
        qry.Cerrar();
        // Seven rows remain after every case, so no text ran as a statement of its own.
        EXPECT_EQ(contar(Mascotas), 7);
    }
    EXPECT_TRUE(m_capturas->avisos.isEmpty());
}

TEST_P(PruebasModuloDatos, OtrosDatasetsRecibenElErrorDeQueryEquivocado)
{
    tDataset &vivo = *m_modulo->QryMascotasVivo;
    const QStringList sql = vivo.sql();
    // Both callbacks accept only the module queries. Each dataset here gets one error message from
    // each callback, an empty external condition, and stays closed.
    for (tDataset *ds : {m_modulo->QryMascotasVivo, m_modulo->TblEspecies, m_aux->TblAgenda, m_modulo->QryAux}) {
        SCOPED_TRACE(ds->nombre().toStdString());
        m_capturas->avisos.clear();
        m_modulo->Callback_Construir_Query(*ds);
        EXPECT_TRUE(m_modulo->Callback_Filtro_Externo(*ds).isEmpty());
        ASSERT_EQ(m_capturas->avisos.size(), 2);
        EXPECT_EQ(m_capturas->avisos[0].titulo, QStringLiteral("Error"));
        EXPECT_EQ(m_capturas->avisos[0].tipo, TipoAviso::Error);
        EXPECT_EQ(m_capturas->avisos[0].texto, QStringLiteral("Callback_Construir_Query recibió como parámetro un Query equivocado"));
        EXPECT_EQ(m_capturas->avisos[1].texto, QStringLiteral("Callback_Filtro_Externo recibió como parámetro un Query equivocado"));
        EXPECT_FALSE(ds->activo());
    }
    // A wrong call also leaves the live copy's SQL as it was.
    EXPECT_EQ(vivo.sql(), sql);
    // The module queries' external conditions.
    m_modulo->sFiltroFotos = QStringLiteral("(pMascota = 2)");
    // The pictures' external condition joins the picture rule with the module filter. The diary's
    // filter was never set here, so its condition is empty.
    EXPECT_EQ(m_modulo->Callback_Filtro_Externo(*m_modulo->QryFotos), QStringLiteral("not (Imagen is NULL) and (pMascota = 2)"));
    EXPECT_TRUE(m_modulo->Callback_Filtro_Externo(*m_modulo->QryPpal).isEmpty());
}

TEST_P(PruebasModuloDatos, UnaMascotaCopiadaLlevaSusSellosYSusAdjuntos)
{
    const qint64 original = mascota(QStringLiteral("Rex"));
    // The original gets old creation stamps from another user, so the copy's fresh stamps can be
    // told apart from them.
    bd().ejecutar(QStringLiteral("update BdMascotas set FechaCreacion = ?, sCreadoPor = ? where Id = ?"),
                  {QDateTime(QDate(2020, 1, 1), QTime(9, 0)), QStringLiteral("Vandolin"), original});
    // Two pet attachments of the original are to be copied.
    blob(1, original, QStringLiteral("vacunas"));
    blob(1, original, QStringLiteral("pesos"));
    // An attachment of module 2 on the same key belongs to a diary entry, not to the pet, and must
    // not be copied.
    const qint64 ajeno = blob(2, original, QStringLiteral("de una entrada"));
    tDataset &qry = *m_modulo->QryMascotas;
    qry.Abrir();

    // The Pets dialog copying the current pet.
    tDataset &vivo = *m_modulo->QryMascotasVivo;
    // The dialog's live copy is prepared for adding. copiarAlAnadir is on only around this one
    // insertion, so later insertions start blank.
    m_modulo->Preparar_Query_Vivo(1, tModoDialogo::Anadir, vivo);
    vivo.Abrir();
    ASSERT_TRUE(vivo.Localizar_Clave(original));
    vivo.fijarCopiarAlAnadir(true);
    vivo.Insertar();
    vivo.Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Rex O'Copia"));
    vivo.Grabar();
    vivo.fijarCopiarAlAnadir(false);

    // Finds the new record by its name and save time in the pets table. The key must be newer than
    // the original and must be the one the live copy stands on.
    const qint64 nuevo = m_modulo->Localizar_Registro_Nuevo(1, QStringLiteral("Rex O'Copia"), Ahora);
    ASSERT_GT(nuevo, original);
    EXPECT_EQ(nuevo, Clave_Actual(vivo));
    // Copies the original's module 1 attachments to the new key.
    ASSERT_TRUE(m_modulo->Copiar_Blobs(1, original, nuevo));

    const tResultadoBd copia = bd().ejecutar(QStringLiteral("select * from BdMascotas where Id = ?"), {nuevo});
    ASSERT_EQ(copia.filas.size(), 1);
    // Both stamps carry the clock's time without milliseconds and the test user, and fPrueba is
    // false on the copy.
    EXPECT_EQ(copia.Valor(0, "FechaCreacion").toDateTime(), AhoraSinMs);
    EXPECT_EQ(copia.Valor(0, "FechaModif").toDateTime(), AhoraSinMs);
    EXPECT_EQ(copia.Valor(0, "sCreadoPor").toString(), Usuario);
    EXPECT_EQ(copia.Valor(0, "sModificadoPor").toString(), Usuario);
    EXPECT_FALSE(copia.Valor(0, "fPrueba").toBool());
    // The original is as it was.
    const tResultadoBd viejo = bd().ejecutar(QStringLiteral("select * from BdMascotas where Id = ?"), {original});
    // The original keeps fPrueba and its old creator.
    EXPECT_TRUE(viejo.Valor(0, "fPrueba").toBool());
    EXPECT_EQ(viejo.Valor(0, "sCreadoPor").toString(), QStringLiteral("Vandolin"));

    // Two attachments under the new key, same contents, stamped as new; the originals stay.
    const tResultadoBd adjuntos = bd().ejecutar(
        QStringLiteral("select sNombre, Blob, pFuncion, FechaCreacion, sCreadoPor from BdBlobs where pRegistro = ? order by sNombre"), {nuevo});
    // Sorted by name, "pesos" comes before "vacunas", so row 1 is the copy of "vacunas" with its
    // binary tail.
    ASSERT_EQ(adjuntos.filas.size(), 2);
    EXPECT_EQ(adjuntos.Valor(0, "sNombre").toString(), QStringLiteral("pesos"));
    EXPECT_EQ(adjuntos.Valor(1, "Blob").toByteArray(), QByteArray("vacunas") + QByteArray("\0\1\2", 3));
    EXPECT_EQ(adjuntos.Valor(1, "pFuncion").toLongLong(), 1);
    EXPECT_EQ(adjuntos.Valor(1, "FechaCreacion").toDateTime(), AhoraSinMs);
    EXPECT_EQ(adjuntos.Valor(1, "sCreadoPor").toString(), Usuario);
    // Three attachments remain under the original key: its two pet attachments and the entry's
    // one.
    EXPECT_EQ(contar(Blobs, QStringLiteral("pRegistro = ?"), {original}), 3);
    EXPECT_EQ(contar(Blobs, QStringLiteral("Id = ?"), {ajeno}), 1);
    EXPECT_FALSE(m_modulo->TblBlobs->activo()); // left as it was found
    EXPECT_FALSE(m_modulo->TblBlobs->copiarAlAnadir());

    // The copy reached the Pets list, and both other modules are marked for a refresh.
    EXPECT_TRUE(qry.Localizar_Clave(nuevo));
    // Saving through the pets copy marks the diary and the pictures for a refresh.
    EXPECT_TRUE(m_modulo->fRefrescarDiario);
    EXPECT_TRUE(m_modulo->fRefrescarFotos);
    // -1 means no record is waiting for replication once the copy has been posted.
    EXPECT_EQ(m_modulo->IdRegistroASincronizar, -1);
    EXPECT_TRUE(m_capturas->avisos.isEmpty()) << m_capturas->textos().join(QLatin1Char('\n')).toStdString();
}

TEST_P(PruebasModuloDatos, SellosDeCreacionYModificacion)
{
    // Inserting through the species table sets both creation stamps from the clock and USER.
    tDataset &especies = *m_modulo->TblEspecies;
    especies.Abrir();
    especies.Insertar();
    especies.Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Perro"));
    especies.Grabar();
    const qint64 id = Clave_Actual(especies);
    EXPECT_EQ(especies.Campo(QStringLiteral("FechaCreacion")).comoFechaHora(), AhoraSinMs);
    EXPECT_EQ(especies.Campo(QStringLiteral("sCreadoPor")).comoTexto(), Usuario);

    // An edit later: the change stamps move, the creation stamps stay.
    m_ahora = Ahora.addSecs(3600);
    // The padded login name is trimmed before it is stored, so "  otro  " becomes "otro".
    qputenv("USER", "  otro  ");
    especies.Editar();
    especies.Grabar();
    EXPECT_EQ(especies.Campo(QStringLiteral("FechaCreacion")).comoFechaHora(), AhoraSinMs);
    EXPECT_EQ(especies.Campo(QStringLiteral("FechaModif")).comoFechaHora(), AhoraSinMs.addSecs(3600));
    EXPECT_EQ(especies.Campo(QStringLiteral("sCreadoPor")).comoTexto(), Usuario);
    // The creation stamps keep the first post's values, and only the change stamps follow the new
    // time and user.
    EXPECT_EQ(especies.Campo(QStringLiteral("sModificadoPor")).comoTexto(), QStringLiteral("otro"));

    // A login name longer than the stamp field is cut to it; a blank one leaves the stamps.
    qputenv("USER", "un.nombre.de.usuario.largo");
    especies.Editar();
    especies.Grabar();
    // The 26-character login "un.nombre.de.usuario.largo" is cut to the first 15 characters.
    EXPECT_EQ(especies.Campo(QStringLiteral("sModificadoPor")).comoTexto(), QStringLiteral("un.nombre.de.us"));
    qputenv("USER", "   ");
    // Both USER and LOGNAME are emptied, so no login name is available for this post.
    qputenv("LOGNAME", "");
    especies.Editar();
    especies.Grabar();
    EXPECT_EQ(especies.Campo(QStringLiteral("sModificadoPor")).comoTexto(), QStringLiteral("un.nombre.de.us"));
    // The repeated edits updated one row and never added another.
    EXPECT_EQ(contar("BdEspecies", QStringLiteral("Id = ?"), {id}), 1);
    // Only queries with a live result remember the record for replication.
    EXPECT_EQ(m_modulo->IdRegistroASincronizar, -1);
}

TEST_P(PruebasModuloDatos, UnFalloAlSellarSeAnotaYLaGrabacionSigue)
{
    // Rebuilds the module with logging and removes the old error file, so only this run's messages
    // are read.
    crearModulo(true);
    QFile::remove(Fichero_Errores());
    tDataset &especies = *m_modulo->TblEspecies;
    especies.Abrir();
    // Making FechaModif read-only makes the stamping step fail on this post.
    especies.Campo(QStringLiteral("FechaModif")).fijarSoloLectura(true);
    especies.Insertar();
    especies.Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Gato"));
    especies.Grabar();
    // The row is still saved, and the creation stamp written before the failure stays.
    EXPECT_EQ(contar("BdEspecies", QStringLiteral("sNombre = ?"), {QStringLiteral("Gato")}), 1);
    EXPECT_EQ(especies.Campo(QStringLiteral("FechaCreacion")).comoFechaHora(), AhoraSinMs);
    QFile log(Fichero_Errores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    // The failure goes to the error file, naming BeforePost_Comun and the read-only cause, and no
    // message is shown to the user.
    EXPECT_TRUE(texto.contains(QLatin1String("Error en BeforePost_Comun"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("read-only"))) << texto.toStdString();
    EXPECT_TRUE(m_capturas->avisos.isEmpty());
}

TEST_P(PruebasModuloDatos, DosConflictosEnSeisSegundos)
{
    const qint64 id = mascota(QStringLiteral("Rex"));
    tDataset &vivo = *m_modulo->QryMascotasVivo;
    m_modulo->Preparar_Query_Vivo(1, tModoDialogo::Editar, vivo);
    vivo.Abrir();
    ASSERT_TRUE(vivo.Localizar_Clave(id));
    auto otro = otroUsuario();
    // The other connection renames the pet, which makes the live copy's record stale before each
    // edit.
    const auto cambiar = [&](const char *nombre) {
        otro->ejecutar(QStringLiteral("update BdMascotas set sNombre = ? where Id = ?"), {QString::fromLatin1(nombre), id});
    };

    // The first conflict: read again and retried without a question.
    cambiar("Rex 1");
    // A minute has passed since the last edit error, so the conflict is retried silently. The
    // record is reread, the new name shows, and the conflict time is recorded.
    vivo.Editar();
    EXPECT_EQ(vivo.estado(), tEstadoDataset::Edicion);
    EXPECT_EQ(vivo.Campo(QStringLiteral("sNombre")).comoTexto(), QStringLiteral("Rex 1"));
    EXPECT_TRUE(m_capturas->avisos.isEmpty());
    EXPECT_EQ(m_modulo->FechaUltimoEditError, Ahora);
    vivo.Cancelar();

    // The second, 5.4 seconds later (5 whole seconds): asked; Yes retries.
    m_ahora = Ahora.addMSecs(5400);
    cambiar("Rex 2");
    // The queued Yes answers the retry question, which is asked this time because only 5 rounded
    // seconds passed.
    m_capturas->respuestas << true;
    vivo.Editar();
    ASSERT_EQ(m_capturas->avisos.size(), 1);
    EXPECT_TRUE(m_capturas->avisos[0].pregunta);
    EXPECT_EQ(m_capturas->avisos[0].texto,
              QStringLiteral("The record has been modified or deleted by other user.\r\rDo you want to retry the operation?"));
    EXPECT_EQ(vivo.Campo(QStringLiteral("sNombre")).comoTexto(), QStringLiteral("Rex 2"));
    vivo.Cancelar();

    // Again within 6 seconds, answered No: the edit is abandoned quietly.
    m_ahora = m_ahora.addSecs(2);
    // Two seconds after the last conflict, with no answer queued, the question defaults to No.
    // Editar throws tAbortarBd and the copy stays in navigation.
    cambiar("Rex 3");
    m_capturas->avisos.clear();
    EXPECT_THROW(vivo.Editar(), tAbortarBd);
    EXPECT_EQ(m_capturas->avisos.size(), 1);
    EXPECT_EQ(vivo.estado(), tEstadoDataset::Navegacion);

    // 5.6 seconds rounds to 6: no question.
    m_ahora = m_ahora.addMSecs(5600);
    m_capturas->avisos.clear();
    // 5.6 seconds rounds to 6, so the reread happens without a question. In this test, gaps of 2
    // and 5 rounded seconds asked and 6 did not.
    vivo.Editar();
    EXPECT_TRUE(m_capturas->avisos.isEmpty());
    EXPECT_EQ(vivo.Campo(QStringLiteral("sNombre")).comoTexto(), QStringLiteral("Rex 3"));
    vivo.Cancelar();

    // A record deleted by the other user: warned and abandoned.
    m_ahora = m_ahora.addSecs(60);
    // The other user deletes the record, and a new pet is added so the table still has rows.
    otro->ejecutar(QStringLiteral("delete from BdMascotas where Id = ?"), {id});
    mascota(QStringLiteral("Zeta"));
    // For a deleted record, Editar throws and shows a warning instead of a retry question.
    EXPECT_THROW(vivo.Editar(), tAbortarBd);
    EXPECT_EQ(m_capturas->textos(), QStringList{"The record you are trying to reach has been deleted by another user."});
    EXPECT_EQ(m_capturas->avisos[0].tipo, TipoAviso::Advertencia);
}

TEST_P(PruebasModuloDatos, ConflictosAlBorrar)
{
    const qint64 rex = mascota(QStringLiteral("Rex"));
    mascota(QStringLiteral("Toby"));
    tDataset &vivo = *m_modulo->QryMascotasVivo;
    m_modulo->Preparar_Query_Vivo(1, tModoDialogo::Borrar, vivo);
    vivo.Abrir();
    ASSERT_TRUE(vivo.Localizar_Clave(rex));
    // The other user deletes Rex, so deleting it through the stale copy throws, warns, records the
    // delete-error time and leaves only Toby.
    otroUsuario()->ejecutar(QStringLiteral("delete from BdMascotas where Id = ?"), {rex});
    EXPECT_THROW(vivo.Borrar(), tAbortarBd);
    EXPECT_EQ(m_capturas->textos(), QStringList{"The record you are trying to reach has been deleted by another user."});
    EXPECT_EQ(m_modulo->FechaUltimoDeleteError, Ahora);
    EXPECT_EQ(contar(Mascotas), 1);

    // A record still there: it was changed, not deleted.
    m_capturas->avisos.clear();
    const qint64 toby = Clave_Actual(vivo);
    // The error code says the record was deleted, but Toby's row exists, so the message speaks of
    // a modification. The action is Abortar and the cursor doesn't move.
    const tErrorBd conflicto(QStringLiteral("changed"), CodigoErrorBd::RegistroBorrado);
    EXPECT_EQ(m_modulo->Rutina_DeleteError(vivo, conflicto), tAccionError::Abortar);
    EXPECT_EQ(Clave_Actual(vivo), toby);
    EXPECT_EQ(m_capturas->textos(), QStringList{"The record has been modified by other user."});
}

TEST_P(PruebasModuloDatos, BloqueosPreguntanSiReintentar)
{
    mascota(QStringLiteral("Rex"));
    tDataset &qry = *m_modulo->QryMascotas;
    qry.Abrir();
    const QString registro = QStringLiteral("The record you are trying to modify is locked by another user.\r\rDo you want to retry the operation?");
    const QString base = QStringLiteral("The database you are trying to access is locked by another user.\r\rDo you want to retry the operation?");
    struct Caso { int codigo; bool respuesta; tAccionError accion; QString pregunta; };
    // Both lock codes ask whether to retry, with a record-level or database-level text. Yes gives
    // Reintentar and No gives Abortar, and each case runs through both the edit and the delete
    // handler.
    const Caso casos[] = {
        {CodigoErrorBd::RegistroBloqueado2, true, tAccionError::Reintentar, registro},
        {CodigoErrorBd::RegistroBloqueado2, false, tAccionError::Abortar, registro},
        {CodigoErrorBd::RegistroBloqueado, true, tAccionError::Reintentar, base},
        {CodigoErrorBd::RegistroBloqueado, false, tAccionError::Abortar, base},
    };
    for (const Caso &c : casos) {
        for (const bool borrado : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.codigo).arg(c.respuesta).arg(borrado).toStdString());
            m_capturas->avisos.clear();
            m_capturas->respuestas << c.respuesta;
            // The clock moves one second per call, so each recorded error time is distinct and
            // must equal the current m_ahora.
            m_ahora = m_ahora.addSecs(1);
            const tErrorBd error(QStringLiteral("locked"), c.codigo);
            const tAccionError accion = borrado ? m_modulo->Rutina_DeleteError(qry, error) : m_modulo->Rutina_EditError(qry, error);
            EXPECT_EQ(accion, c.accion);
            ASSERT_EQ(m_capturas->avisos.size(), 1);
            EXPECT_EQ(m_capturas->avisos[0].texto, c.pregunta);
            EXPECT_EQ(m_capturas->avisos[0].tipo, TipoAviso::Confirmacion);
            EXPECT_EQ(borrado ? m_modulo->FechaUltimoDeleteError : m_modulo->FechaUltimoEditError, m_ahora);
        }
    }
    // Any other failure is reported with what was being done, and abandoned.
    for (const bool borrado : {false, true}) {
        m_capturas->avisos.clear();
        // A write failure isn't a lock or a conflict, so it takes the general path: one message
        // naming the operation, then Abortar.
        const tErrorBd error(QStringLiteral("disk full"), CodigoErrorBd::ErrorEscritura);
        EXPECT_EQ(borrado ? m_modulo->Rutina_DeleteError(qry, error) : m_modulo->Rutina_EditError(qry, error),
                  tAccionError::Abortar);
        ASSERT_EQ(m_capturas->avisos.size(), 1);
        EXPECT_TRUE(m_capturas->avisos[0].texto.contains(borrado ? QLatin1String("An error occurred deleting a record.")
                                                                 : QLatin1String("An error occurred editing a record.")))
            << m_capturas->avisos[0].texto.toStdString();
    }
}

TEST_P(PruebasModuloDatos, CamposCalculadosYBuscados)
{
    const qint64 perro = especie(QStringLiteral("Perro"));
    const qint64 boxer = insertar("BdRazas", {"sNombre", "pEspecie"}, {QStringLiteral("Boxer"), perro});
    // Groups of module 16 are sexes and groups of module 14 are event types.
    const qint64 macho = grupo(16, QStringLiteral("Macho"));
    const qint64 vacuna = grupo(14, QStringLiteral("Vacuna"));
    const qint64 espana = insertar("BdPaises", {"sNombre"}, {QStringLiteral("España")});
    const qint64 ana = contacto(QStringLiteral("Ana"), espana);
    const QDate nacimiento(2020, 3, 15);
    const qint64 rex = insertar(Mascotas, {"sNombre", "pEspecie", "pRaza", "pSexo", "pPropietario", "FechaNacimiento"},
                                {QStringLiteral("Rex"), perro, boxer, macho, ana, nacimiento});
    // A sex key that points at an event type is no sex.
    const qint64 raro = insertar(Mascotas, {"sNombre", "pSexo"}, {QStringLiteral("Raro"), vacuna});
    const QDateTime visita(QDate(2023, 5, 20), QTime(17, 30));
    // A link of 600 characters is stored, and only its first 512 characters appear in sVinculo.
    const QString vinculo = QString(600, QLatin1Char('v'));
    // This entry links the pet, an event group and a contact, so every looked-up diary field has a
    // value.
    const qint64 e1 = insertar(Ppal, {"pMascota", "pGrupo", "pContacto", "sNombre", "Fecha", "mVinculo"},
                               {rex, vacuna, ana, QStringLiteral("Rabia"), visita, vinculo});
    // This entry has no date, group or contact, so its derived fields must come out null.
    const qint64 e2 = insertar(Ppal, {"pMascota", "sNombre"}, {raro, QStringLiteral("Sin fecha")});

    tDataset &m = *m_modulo->QryMascotas;
    m.Abrir();
    ASSERT_TRUE(m.Localizar_Clave(rex));
    EXPECT_EQ(m.Campo("sEspecie").comoTexto(), QStringLiteral("Perro"));
    EXPECT_EQ(m.Campo("sRaza").comoTexto(), QStringLiteral("Boxer"));
    EXPECT_EQ(m.Campo("sSexo").comoTexto(), QStringLiteral("Macho"));
    EXPECT_EQ(m.Campo("sPropietario").comoTexto(), QStringLiteral("Ana"));
    // The pet's age is computed against the clock's date.
    EXPECT_EQ(m.Campo("sEdad").comoTexto(), Texto_Edad(nacimiento, Ahora.date()));
    ASSERT_TRUE(m.Localizar_Clave(raro));
    // Raro has no birth date or breed, and its sex key names a group of module 14, so all three
    // fields are null.
    EXPECT_TRUE(m.Campo("sSexo").esNulo());
    EXPECT_TRUE(m.Campo("sEdad").esNulo());
    EXPECT_TRUE(m.Campo("sRaza").esNulo());

    tDataset &p = *m_modulo->QryPpal;
    p.Abrir();
    ASSERT_TRUE(p.Localizar_Clave(e1));
    EXPECT_EQ(p.Campo("sMascota").comoTexto(), QStringLiteral("Rex"));
    EXPECT_EQ(p.Campo("FechaNacimMascota").comoFecha(), nacimiento);
    EXPECT_EQ(p.Campo("sGrupo").comoTexto(), QStringLiteral("Vacuna"));
    EXPECT_EQ(p.Campo("sContacto").comoTexto(), QStringLiteral("Ana"));
    EXPECT_EQ(p.Campo("sEdad").comoTexto(), Texto_Edad(nacimiento, visita.date())); // the age on that day
    // The elapsed time runs from the visit to the clock's current instant.
    EXPECT_EQ(p.Campo("sTranscurrido").comoTexto(), Texto_Transcurrido(visita, Ahora));
    EXPECT_EQ(p.Campo("sVinculo").comoTexto(), vinculo.left(512));
    ASSERT_TRUE(p.Localizar_Clave(e2));
    EXPECT_TRUE(p.Campo("sEdad").esNulo());
    EXPECT_TRUE(p.Campo("sTranscurrido").esNulo());
    EXPECT_TRUE(p.Campo("sGrupo").esNulo());

    // The same values when the query reads the pet through a join.
    tVistaQuery porMascota;
    // Sorting by sMascota makes the pet's name and birth date joined columns instead of calculated
    // ones, and the age must come out the same.
    porMascota.existe = porMascota.modoGrid = true;
    porMascota.orden = QStringLiteral("sMascota NOCASE ASC");
    m_modulo->Construir_Query(p, porMascota);
    ASSERT_TRUE(p.Localizar_Clave(e1));
    EXPECT_FALSE(p.Campo("sMascota").calculado());
    EXPECT_EQ(p.Campo("sMascota").comoTexto(), QStringLiteral("Rex"));
    EXPECT_EQ(p.Campo("FechaNacimMascota").comoFecha(), nacimiento);
    EXPECT_EQ(p.Campo("sEdad").comoTexto(), Texto_Edad(nacimiento, visita.date()));

    // Breeds, the pets' lookup list and the contacts' country.
    m_modulo->TblRazas->Abrir();
    // Each breed shows its species name through pEspecie.
    EXPECT_EQ(m_modulo->TblRazas->Campo("sEspecie").comoTexto(), QStringLiteral("Perro"));
    m_modulo->TblLuMascotas->Abrir();
    // The lookup list is ordered by name: Raro comes before Rex although Rex was inserted first.
    EXPECT_EQ(nombres(*m_modulo->TblLuMascotas), (QStringList{"Raro", "Rex"}));
    m_aux->TblAgenda->Abrir();
    // A contact shows its country's name through pPais.
    EXPECT_EQ(m_aux->TblAgenda->Campo("sPais").comoTexto(), QStringLiteral("España"));

    // A renamed species shows at the next reading.
    m_modulo->TblEspecies->Abrir();
    m_modulo->TblEspecies->Editar();
    m_modulo->TblEspecies->Campo("sNombre").fijarValor(QStringLiteral("Can"));
    m_modulo->TblEspecies->Grabar();
    // Refrescar rereads the query, and with it the looked-up species name.
    m.Refrescar();
    ASSERT_TRUE(m.Localizar_Clave(rex));
    EXPECT_EQ(m.Campo("sEspecie").comoTexto(), QStringLiteral("Can"));
}

TEST_P(PruebasModuloDatos, EtiquetasDeDisenoPorDefectoYCopiasDeTrabajo)
{
    struct Caso { tDataset *ds; const char *campo; const char *etiqueta; };
    // Default labels are Spanish for the program's own fields and English for the shared stamp,
    // image and notes fields. Calculated and looked-up fields have labels too.
    const Caso casos[] = {
        {m_modulo->QryMascotas, "sNombre", "Nombre"},
        {m_modulo->QryMascotas, "FechaNacimiento", "Nacimiento"},
        {m_modulo->QryMascotas, "sIdentificacion", "Identificación"},
        {m_modulo->QryMascotas, "sEdad", "Edad"},
        {m_modulo->QryMascotas, "FechaModif", "Updated"},
        {m_modulo->QryMascotas, "Imagen", "Image"},
        {m_modulo->QryMascotas, "mDocRtf", "RTF document"},
        {m_modulo->QryMascotasVivo, "sCartillaSanitaria", "Cartilla sanitaria"},
        {m_modulo->QryMascotasVivo, "sCreadoPor", "Created by"},
        {m_modulo->QryPpal, "sNombre", "Descripción"},
        {m_modulo->QryPpal, "sGrupo", "Evento"},
        {m_modulo->QryPpal, "sTranscurrido", "Transcurrido"},
        {m_modulo->QryPpalVivo, "mVinculo", "Vínculo"},
        {m_modulo->QryFotos, "sVinculo", "Vínculo"},
        {m_modulo->QryFotos, "mNotas", "Notes"},
        {m_modulo->TblEspecies, "sNombre", "Especie"},
        {m_modulo->TblRazas, "sEspecie", "Especie"},
        {m_modulo->TblPaises, "sNombre", "País"},
        {m_modulo->TblPaises, "FechaCreacion", "Created"},
        {m_modulo->TblBlobs, "sNombre", "Descripción"},
        {m_modulo->TblLuMascotas, "sNombre", "Nombre"},
        {m_modulo->TblLuMascotas, "FechaNacimiento", "Nacimiento"},
        {m_modulo->TblLuMascotas, "sEspecie", "Especie"},
        {m_aux->TblGrupos, "sNombre", "Nombre"},
        {m_aux->TblSexos, "sModificadoPor", "Updated by"},
        {m_aux->TblAgenda, "sFax", "FAX"},
        {m_aux->TblAgenda, "sPais", "País"},
        {m_aux->TblAgenda, "sId", "DNI/NIF"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(c.ds->nombre(), QLatin1String(c.campo)).toStdString());
        // A null field fails this case alone, without reading through the null pointer.
        tCampo *campo = c.ds->Buscar_Campo(QString::fromLatin1(c.campo));
        ASSERT_NE(campo, nullptr);
        EXPECT_EQ(campo->etiqueta(), QString::fromUtf8(c.etiqueta));
    }
    // The working tables keep to their module's rows; the working copies have the rules.
    struct Copia { tDataset *ds; const char *filtro; };
    // The three working tables are filtered to their module number, with filtering switched on.
    // Each one has handlers for before-post, edit errors and delete errors.
    for (const Copia &c : {Copia{m_aux->TblAgenda, "pFuncion = 15"}, Copia{m_aux->TblGrupos, "pFuncion = 14"},
                           Copia{m_aux->TblSexos, "pFuncion = 16"}}) {
        EXPECT_EQ(c.ds->filtro(), QString::fromLatin1(c.filtro));
        EXPECT_TRUE(c.ds->filtrado());
        EXPECT_TRUE(c.ds->antesDeGrabar && c.ds->alErrorEdicion && c.ds->alErrorBorrado);
    }
    // The live pets copy stamps and calculates. The pets lookup list and the network users table
    // don't stamp, although the latter still handles edit errors.
    EXPECT_TRUE(m_modulo->QryMascotasVivo->antesDeGrabar && m_modulo->QryMascotasVivo->alCalcularCampos);
    EXPECT_FALSE(m_modulo->TblLuMascotas->antesDeGrabar);
    EXPECT_FALSE(m_modulo->TblRedUsuarios->antesDeGrabar);
    EXPECT_TRUE(m_modulo->TblRedUsuarios->alErrorEdicion);

    // The language table reaches a label as a component named after its field.
    QObject *etiqueta = m_modulo->findChild<QObject *>(QStringLiteral("QryMascotassNombre"));
    ASSERT_NE(etiqueta, nullptr);
    // Changing displayLabel on the component named dataset plus field relabels every dataset built
    // on that field: the module query, its live copy and the lookup list.
    etiqueta->setProperty("displayLabel", QStringLiteral("Name"));
    for (tDataset *ds : {m_modulo->QryMascotas, m_modulo->QryMascotasVivo, m_modulo->TblLuMascotas})
        EXPECT_EQ(ds->Campo(QStringLiteral("sNombre")).etiqueta(), QStringLiteral("Name")) << ds->nombre().toStdString();
    // The agenda's label component belongs to the auxiliary module and is named after
    // TblAgendaBase, yet it also labels the working table TblAgenda.
    QObject *fax = m_modulo->Aux().findChild<QObject *>(QStringLiteral("TblAgendaBasesFax"));
    ASSERT_NE(fax, nullptr);
    fax->setProperty("displayLabel", QStringLiteral("Fax"));
    EXPECT_EQ(m_aux->TblAgenda->Campo(QStringLiteral("sFax")).etiqueta(), QStringLiteral("Fax"));

    // Contacts of other rows never show.
    contacto(QStringLiteral("Ana"));
    // This row carries module 14 in BdAgenda, so only the contact of module 15 passes TblAgenda's
    // filter.
    insertar("BdAgenda", {"pFuncion", "sNombre"}, {14, QStringLiteral("Otra")});
    m_aux->TblAgenda->Abrir();
    EXPECT_EQ(m_aux->TblAgenda->Num_Registros(), 1);
}

TEST_P(PruebasModuloDatos, LasCopiasDeTrabajoReplicanEnLaConsultaDelModulo)
{
    for (const char *n : {"Akita", "Boxer", "Collie"})
        raza(QString::fromLatin1(n));
    const qint64 rex = mascota(QStringLiteral("Rex"), 2);
    const qint64 toby = mascota(QStringLiteral("Toby"), 1);
    mascota(QStringLiteral("Kira"), 3);
    tDataset &qry = *m_modulo->QryMascotas;
    tDataset &vivo = *m_modulo->QryMascotasVivo;
    struct Caso { const char *nombre; QString orden; bool editable; };
    // The first pass uses the plain editable module query. The second sorts by breed, which makes
    // the query a read-only joined result, and replication must work for both.
    for (const Caso &c : {Caso{"live module query", QString(), true}, Caso{"read-only module query", "sRaza NOCASE ASC", false}}) {
        SCOPED_TRACE(c.nombre);
        tVistaQuery vista;
        vista.existe = vista.modoGrid = true;
        vista.orden = c.orden;
        m_modulo->Construir_Query(qry, vista);
        qry.Abrir();
        ASSERT_EQ(qry.editable(), c.editable);
        int grabados = 0, borrados = 0;
        // The after-post hook also reads the record count, so the module query must be usable from
        // inside it.
        qry.despuesDeGrabar = [&](tDataset &d) { ++grabados; d.Num_Registros(); };
        qry.despuesDeBorrar = [&](tDataset &) { ++borrados; };
        // The refresh marks are cleared so that this pass's own post sets them.
        m_modulo->fRefrescarDiario = m_modulo->fRefrescarFotos = false;

        // An edit through the dialog's copy.
        m_modulo->Preparar_Query_Vivo(1, tModoDialogo::Editar, vivo);
        // The live copy takes the module query's select without an order line; Linea_Order_By
        // gives -1.
        EXPECT_EQ(vivo.sql().first(), QStringLiteral("select * from BdMascotas"));
        EXPECT_EQ(Linea_Order_By(vivo), -1);
        vivo.Abrir();
        ASSERT_TRUE(vivo.Localizar_Clave(toby));
        vivo.Editar();
        vivo.Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Toby %1").arg(c.editable));
        vivo.Grabar();
        // After the post, the module query stands on Toby with the new name, its after-post hook
        // ran once, and no record is left waiting.
        EXPECT_EQ(Clave_Actual(qry), toby);
        EXPECT_EQ(qry.Campo(QStringLiteral("sNombre")).comoTexto(), QStringLiteral("Toby %1").arg(c.editable));
        EXPECT_EQ(grabados, 1);
        EXPECT_EQ(m_modulo->IdRegistroASincronizar, -1);
        EXPECT_TRUE(m_modulo->fRefrescarDiario && m_modulo->fRefrescarFotos);

        // A new record.
        vivo.Insertar();
        vivo.Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Nuevo %1").arg(c.editable));
        vivo.Grabar();
        const qint64 nuevo = Clave_Actual(vivo);
        EXPECT_EQ(Clave_Actual(qry), nuevo);
        // The new record was added to the module query's rows, giving 4.
        EXPECT_EQ(qry.Num_Registros(), 4);
        EXPECT_EQ(grabados, 2);

        // A deletion.
        vivo.Borrar();
        // Deleting through the copy removes the record from the module query too, and its
        // after-delete hook runs once.
        EXPECT_EQ(qry.Num_Registros(), 3);
        EXPECT_FALSE(qry.Localizar_Clave(nuevo));
        EXPECT_EQ(borrados, 1);
        EXPECT_EQ(m_modulo->IdRegistroASincronizar, -1);
        EXPECT_TRUE(m_capturas->avisos.isEmpty()) << m_capturas->textos().join(QLatin1Char('\n')).toStdString();
        // The hooks are removed so the next pass and the later steps don't run them.
        qry.despuesDeGrabar = qry.despuesDeBorrar = nullptr;
        qry.Cerrar();
        vivo.Cerrar();
    }

    // A deletion whose record was never remembered says so.
    m_modulo->IdRegistroASincronizar = -1;
    // Calling the after-delete handler with no remembered record reports the value as a write
    // error.
    m_modulo->QryVivo_AfterDelete(vivo);
    EXPECT_EQ(m_capturas->textos(), QStringList{"The following error occurred writing to the database:\r\rIdRegistroASincronizar = -1"});

    // The copy takes the module query's conditions and filter, never its order; a deletion
    // reads the table whole.
    m_modulo->sFiltroMascotas = QStringLiteral("(pRaza = 2)");
    tVistaQuery vista;
    vista.existe = vista.modoGrid = true;
    vista.orden = QStringLiteral("sNombre NOCASE DESC");
    m_modulo->Construir_Query(qry, vista);
    // A dataset-side filter on the module query passes to the live copy together with its filtrado
    // flag.
    qry.fijarFiltro(QStringLiteral("Id > 0"));
    qry.fijarFiltrado(true);
    qry.Abrir();
    m_modulo->Preparar_Query_Vivo(1, tModoDialogo::Ver, vivo);
    // The where line carries the module filter, but the order by sNombre is dropped. With pRaza =
    // 2 only Rex remains.
    EXPECT_EQ(vivo.sql(), (QStringList{"select * from BdMascotas", "where (pRaza = 2)"}));
    EXPECT_EQ(vivo.filtro(), QStringLiteral("Id > 0"));
    EXPECT_TRUE(vivo.filtrado());
    vivo.Abrir();
    EXPECT_EQ(vivo.Num_Registros(), 1);
    EXPECT_EQ(Clave_Actual(vivo), rex);
    m_modulo->Preparar_Query_Vivo(1, tModoDialogo::Borrar, vivo);
    EXPECT_FALSE(vivo.activo());
    // Preparing for a deletion closes the copy, leaves only the plain select and switches
    // filtering off.
    EXPECT_EQ(vivo.sql(), QStringList{"select * from BdMascotas"});
    EXPECT_FALSE(vivo.filtrado());
}

TEST_P(PruebasModuloDatos, MarcasDeCambio)
{
    struct Caso { tDataset *ds; bool diario; bool fotos; };
    // Saving or deleting in one module marks the other two modules for a refresh. Pets mark both,
    // the diary marks the pictures, and the pictures mark the diary.
    const Caso casos[] = {
        {m_modulo->QryMascotas, true, true}, {m_modulo->QryPpal, false, true}, {m_modulo->QryFotos, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ds->nombre().toStdString());
        m_modulo->fRefrescarDiario = m_modulo->fRefrescarFotos = false;
        // The hooks are called directly, so the marks depend only on which dataset reported the
        // change.
        c.ds->despuesDeGrabar(*c.ds);
        EXPECT_EQ(m_modulo->fRefrescarDiario, c.diario);
        EXPECT_EQ(m_modulo->fRefrescarFotos, c.fotos);
        m_modulo->fRefrescarDiario = m_modulo->fRefrescarFotos = false;
        c.ds->despuesDeBorrar(*c.ds);
        EXPECT_EQ(m_modulo->fRefrescarDiario, c.diario);
        EXPECT_EQ(m_modulo->fRefrescarFotos, c.fotos);
    }
    // An entry posted through the diary's copy marks the pictures.
    const qint64 rex = mascota(QStringLiteral("Rex"));
    m_modulo->fRefrescarDiario = m_modulo->fRefrescarFotos = false;
    tDataset &vivo = *m_modulo->QryPpalVivo;
    // The diary's live copy marks the pictures and leaves the diary's own mark clear.
    m_modulo->Preparar_Query_Vivo(2, tModoDialogo::Anadir, vivo);
    vivo.Abrir();
    vivo.Insertar();
    vivo.Campo(QStringLiteral("pMascota")).fijarValor(rex);
    vivo.Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Paseo"));
    vivo.Grabar();
    EXPECT_FALSE(m_modulo->fRefrescarDiario);
    EXPECT_TRUE(m_modulo->fRefrescarFotos);
}

TEST_P(PruebasModuloDatos, LocalizarElRegistroRecienGrabado)
{
    // Writes a pet with a chosen change time and user directly, so no stamping happens.
    const auto grabada = [&](const QString &nombre, const QDateTime &momento, const QString &usuario) {
        return insertar(Mascotas, {"sNombre", "FechaModif", "sModificadoPor"}, {nombre, momento, usuario});
    };
    // Against the clock's second: Rex at -1 s by the test user, Rex at +2 s by the test user, Rex
    // at +3 s by another user, D'Artagnan at +5 s and Tarde at +6 s.
    grabada(QStringLiteral("Rex"), AhoraSinMs.addSecs(-1), Usuario);
    const qint64 rex = grabada(QStringLiteral("Rex"), AhoraSinMs.addSecs(2), Usuario);
    grabada(QStringLiteral("Rex"), AhoraSinMs.addSecs(3), QStringLiteral("otro"));
    const qint64 comilla = grabada(QStringLiteral("D'Artagnan"), AhoraSinMs.addSecs(5), Usuario);
    grabada(QStringLiteral("Tarde"), AhoraSinMs.addSecs(6), Usuario);

    struct Caso { QString nombre; qint64 clave; };
    // In these cases a match has to be changed by the test user from the clock's second up to 5
    // seconds later. So Rex resolves to the +2 s row, and with no name the latest in range,
    // D'Artagnan, wins.
    const Caso casos[] = {
        {QStringLiteral("Rex"), rex},
        {QStringLiteral("D'Artagnan"), comilla},
        {QString(), comilla},                // no name: the last of the 5 seconds
        {QStringLiteral("Tarde"), 0},        // 6 seconds later
        {QStringLiteral("x' or '1'='1"), 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        m_capturas->avisos.clear();
        // Every miss returns 0 with "Record not found", including a name that carries SQL syntax.
        EXPECT_EQ(m_modulo->Localizar_Registro_Nuevo(1, c.nombre, Ahora), c.clave);
        EXPECT_EQ(m_capturas->textos(), c.clave ? QStringList() : QStringList{"Record not found"});
    }
    m_capturas->avisos.clear();
    // Module 7 has no table, so the search returns 0 with the deleted-record message. No search
    // deleted any row.
    EXPECT_EQ(m_modulo->Localizar_Registro_Nuevo(7, QStringLiteral("Rex"), Ahora), 0);
    EXPECT_EQ(m_capturas->textos(), QStringList{"The record you are trying to reach has been deleted by another user."});
    EXPECT_EQ(contar(Mascotas), 5);
}

TEST_P(PruebasModuloDatos, AdjuntosYAnotacionesDeUnRegistro)
{
    const qint64 rex = mascota(QStringLiteral("Rex")), toby = mascota(QStringLiteral("Toby"));
    // Rex gets three diary entries; the one for Toby must survive Rex's cleanup.
    for (int i = 0; i < 3; ++i)
        entrada(rex, QStringLiteral("Rex %1").arg(i));
    const qint64 deToby = entrada(toby, QStringLiteral("Toby"));
    // Attachments a and b are Rex's pet attachments, c is Toby's, and d uses module 2 on Rex's
    // key.
    blob(1, rex, "a");
    blob(1, rex, "b");
    blob(1, toby, "c");
    blob(2, rex, "d");
    // Annotations are counted from the pet's diary entries: 3 for Rex, 0 for a key that doesn't
    // exist.
    EXPECT_EQ(m_modulo->Num_Anotaciones_Mascota(rex), 3);
    EXPECT_EQ(m_modulo->Num_Anotaciones_Mascota(999), 0);

    // Deleting Rex's module 1 attachments leaves Toby's c and the module 2 attachment d.
    m_modulo->Borrar_Blobs(1, rex);
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 1")), 1);
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 2")), 1);
    // Key 0 removes every remaining attachment of module 1, here Toby's c, and still leaves module
    // 2 alone.
    m_modulo->Borrar_Blobs(1, 0);
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 1")), 0);
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 2")), 1);

    // Deletes Rex's diary entries only. Toby's entry stays.
    m_modulo->Borrar_Anotaciones_Mascota(rex);
    EXPECT_EQ(m_modulo->Num_Anotaciones_Mascota(rex), 0);
    EXPECT_EQ(contar(Ppal, QStringLiteral("Id = ?"), {deToby}), 1);
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 2")), 1); // the entries' attachments stay

    // Nothing to copy to: no key, or the record itself.
    const qint64 antes = contar(Blobs);
    // A target key of 0, or the source key itself, returns true and copies nothing.
    EXPECT_TRUE(m_modulo->Copiar_Blobs(2, rex, 0));
    EXPECT_TRUE(m_modulo->Copiar_Blobs(2, rex, rex));
    EXPECT_EQ(contar(Blobs), antes);
}

TEST_P(PruebasModuloDatos, BorrarLosRegistrosDisponiblesDeUnaListaFiltrada)
{
    const qint64 ana = contacto(QStringLiteral("Ana")), luis = contacto(QStringLiteral("Luis"));
    const qint64 boxer = raza(QStringLiteral("Boxer"));
    QList<qint64> deAna, deLuis, entradasAna, entradasLuis;
    for (const char *n : {"Luna", "Lola", "Max"})
        deAna << mascota(QString::fromLatin1(n), boxer, ana);
    for (const char *n : {"Kira", "Leo"})
        deLuis << mascota(QString::fromLatin1(n), boxer, luis);
    // Each of the five pets gets one pet attachment and one diary entry, and each entry gets one
    // attachment of its own.
    for (qint64 m : deAna + deLuis) {
        blob(1, m, QStringLiteral("de la mascota"));
        const qint64 e = entrada(m, QStringLiteral("Visita"));
        (deAna.contains(m) ? entradasAna : entradasLuis) << e;
        blob(2, e, QStringLiteral("de la entrada"));
    }
    // The Pets window: Ana's pets whose name has an "l", sorted by breed (a read-only result).
    auto grid = gridMascotas();
    // Ana's pets with an "l" are Luna and Lola, and sorting by breed makes the list a read-only
    // joined result.
    m_modulo->sFiltroMascotas = QStringLiteral("(pPropietario = %1) and (%2)").arg(ana).arg(Filtro_Nombre_Sql("sNombre", "l"));
    grid->fijarOrden({{1, Qt::AscendingOrder}});
    tDataset &qry = *m_modulo->QryMascotas;
    ASSERT_EQ(qry.Num_Registros(), 2);
    int despuesDeBorrar = 0;
    // Counts how often the module query's after-delete hook runs for the whole batch.
    qry.despuesDeBorrar = [&](tDataset &) { ++despuesDeBorrar; };

    // Two questions, both answered No by default: nothing happens.
    for (const QList<bool> &respuestas : {QList<bool>{}, QList<bool>{true}}) {
        m_capturas->avisos.clear();
        // The answer queue is emptied before each round. With none queued, the first question is
        // refused; with one Yes, the second is refused, so 1 and then 2 messages are shown.
        m_capturas->respuestas = QQueue<bool>();
        for (bool r : respuestas)
            m_capturas->respuestas << r;
        EXPECT_FALSE(m_modulo->Borrar_Registros_Disponibles(1, grid.get()));
        EXPECT_EQ(m_capturas->avisos.size(), respuestas.size() + 1);
        EXPECT_EQ(contar(Mascotas), 5);
    }
    EXPECT_EQ(m_capturas->avisos[0].titulo, QStringLiteral("Delete available records"));
    EXPECT_EQ(m_capturas->avisos[0].texto,
              QStringLiteral("The 2 available records are going to be deleted.\r\rBefore performing this operation you "
                             "should make a backup of your data.\r\rDo you want to delete the available records now?"));
    EXPECT_EQ(m_capturas->avisos[1].texto, QStringLiteral("DO YOU REALLY WANT TO DELETE THE 2 AVAILABLE RECORDS NOW?"));

    ProgresoVisto visto;
    // The progress service is replaced to capture the window's title, text and maximum, and to
    // hand back an object that records each call.
    Servicios_Modulo_Datos().mostrarProgreso = [&](const QString &titulo, const QString &texto, int maximo) {
        visto.titulo = titulo;
        visto.texto = texto;
        visto.maximo = maximo;
        return std::unique_ptr<tProgresoBorrado>(std::make_unique<ProgresoPrueba>(visto));
    };
    m_capturas->avisos.clear();
    m_capturas->respuestas << true << true;
    // Two Yes answers delete the 2 records with one progress step each. The window is completed
    // and held for 1500 ms.
    ASSERT_TRUE(m_modulo->Borrar_Registros_Disponibles(1, grid.get()));
    EXPECT_EQ(m_capturas->avisos.size(), 2);
    EXPECT_EQ(visto.titulo, QStringLiteral("Deleting available records"));
    EXPECT_EQ(visto.texto, QStringLiteral("Deletion of 2 records"));
    EXPECT_EQ(visto.maximo, 2);
    EXPECT_EQ(visto.pasos, (QStringList{"Deleting available records...", "Deleting available records..."}));
    EXPECT_TRUE(visto.completado);
    EXPECT_EQ(visto.mantenido, 1500);

    // Luna and Lola are gone with their attachments and diary entries; Max and Luis's pets
    // stay whole; the gone entries' attachments stay.
    const QList<qint64> borradas = {deAna[0], deAna[1]};
    for (qint64 m : deAna + deLuis) {
        SCOPED_TRACE(m);
        const bool borrada = borradas.contains(m);
        // Each deleted pet loses its row, its pet attachment and its diary entry. Every other pet
        // keeps all three.
        EXPECT_EQ(contar(Mascotas, QStringLiteral("Id = ?"), {m}), borrada ? 0 : 1);
        EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 1 and pRegistro = ?"), {m}), borrada ? 0 : 1);
        EXPECT_EQ(contar(Ppal, QStringLiteral("pMascota = ?"), {m}), borrada ? 0 : 1);
    }
    // All five entry attachments remain, including the two whose entries were deleted.
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 2")), 5);
    // The module query is left empty, and its after-delete hook ran once for both records.
    EXPECT_EQ(qry.Num_Registros(), 0);
    EXPECT_EQ(despuesDeBorrar, 1);
}

TEST_P(PruebasModuloDatos, BorradoDisponibleQueNoCuadraNoBorraNada)
{
    mascota(QStringLiteral("Rex"));
    mascota(QStringLiteral("Toby"));
    tDataset &qry = *m_modulo->QryMascotas;
    // Neither pet has a breed, so both match the filter.
    m_modulo->sFiltroMascotas = QStringLiteral("(pRaza is NULL)");
    m_modulo->Callback_Construir_Query(qry, nullptr);
    qry.Abrir();
    ASSERT_EQ(qry.Num_Registros(), 2);
    // Another user adds a pet that the list has not shown yet.
    otroUsuario()->ejecutar(QStringLiteral("insert into BdMascotas (sNombre) values ('Nueva')"));
    m_capturas->respuestas << true << true;
    // The list shows 2 records but the table now holds 3 matching rows. After both Yes answers,
    // the third message names the table as unmodifiable, and nothing is deleted.
    EXPECT_FALSE(m_modulo->Borrar_Registros_Disponibles(1, nullptr));
    ASSERT_EQ(m_capturas->avisos.size(), 3);
    EXPECT_EQ(m_capturas->avisos[2].titulo, QStringLiteral("Error"));
    EXPECT_EQ(m_capturas->avisos[2].texto, QStringLiteral("The following database cannot be modified: BdMascotas"));
    EXPECT_EQ(contar(Mascotas), 3);

    // A selection the table cannot answer (the data set's filter names a looked-up column):
    // reported, nothing deleted.
    tVistaQuery porRaza;
    porRaza.existe = porRaza.modoGrid = true;
    porRaza.orden = QStringLiteral("sRaza ASC");
    // Sorting by sRaza makes the query a joined result. Its filter then names sRaza, a column that
    // BdMascotas doesn't have.
    m_modulo->Construir_Query(qry, porRaza);
    qry.fijarFiltro(QStringLiteral("sRaza is NULL"));
    qry.fijarFiltrado(true);
    // Reopened, the list shows all three pets, since none has a breed.
    ASSERT_EQ(qry.Num_Registros(), 3);
    m_capturas->avisos.clear();
    m_capturas->respuestas << true << true;
    // The selection can't be applied to the table, so the error follows the two confirmations and
    // all three pets remain.
    EXPECT_FALSE(m_modulo->Borrar_Registros_Disponibles(1, nullptr));
    ASSERT_EQ(m_capturas->avisos.size(), 3);
    EXPECT_TRUE(m_capturas->avisos[2].texto.contains(QLatin1String("Error deleting the available records")))
        << m_capturas->avisos[2].texto.toStdString();
    EXPECT_EQ(contar(Mascotas), 3);
}

TEST_P(PruebasModuloDatos, BorrarLosRegistrosDisponiblesDeUnaTablaFiltrada)
{
    const qint64 vacuna = grupo(14, QStringLiteral("Vacuna"));
    const qint64 paseo = grupo(14, QStringLiteral("Paseo"));
    const qint64 macho = grupo(16, QStringLiteral("Macho"));
    blob(14, vacuna, "v");
    blob(16, macho, "m");
    // The groups working table shows only module 14 rows: the two event types.
    m_aux->TblGrupos->Abrir();
    m_capturas->respuestas << true << true;
    ASSERT_TRUE(m_modulo->Borrar_Registros_Disponibles(14, nullptr));
    // Both event groups and their attachments are deleted. The sex group and its attachment of
    // module 16 remain.
    EXPECT_EQ(contar("BdGrupos", QStringLiteral("pFuncion = 14")), 0);
    EXPECT_EQ(contar("BdGrupos", QStringLiteral("Id = ?"), {macho}), 1);
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 14")), 0);
    EXPECT_EQ(contar(Blobs, QStringLiteral("pFuncion = 16")), 1);
    // The open working table is left with no records.
    EXPECT_EQ(m_aux->TblGrupos->Num_Registros(), 0);
    // The second event group exists only so that more than one row is deleted.
    Q_UNUSED(paseo);
}

TEST_P(PruebasModuloDatos, AbrirCerrarYCompactarLasBasesDeDatos)
{
    mascota(QStringLiteral("Rex"));
    // The fixture builds the module without opening any database.
    EXPECT_FALSE(m_modulo->Bases_Datos_Abiertas());
    tDataset *activo = m_modulo->QryMascotas;
    // The service names the dataset that opening and compacting reopen along with the attachments
    // table.
    Servicios_Modulo_Datos().datasetActivo = [&] { return activo; };
    ASSERT_TRUE(m_modulo->Abrir_Bases_Datos(true));
    EXPECT_TRUE(m_modulo->TblBlobs->activo());
    EXPECT_TRUE(m_modulo->QryMascotas->activo());
    EXPECT_TRUE(m_modulo->Bases_Datos_Abiertas());

    m_modulo->Cerrar_Bases_Datos_Permanentes();
    EXPECT_FALSE(m_modulo->Bases_Datos_Abiertas());
    for (tDataset *ds : m_modulo->Datasets())
        EXPECT_FALSE(ds->activo()) << ds->nombre().toStdString();
    // Closing closes every dataset. The SQLCipher connection closes too, while the Postgres one
    // stays open.
    EXPECT_EQ(m_modulo->DbBds()->abierta(), GetParam() == Motor::Postgres);

    // Compacting gives the databases back open with the active module's data.
    auto otro = otroUsuario();
    // Another connection inserts 200 pets and deletes them again, so only the deleted rows change.
    // It is released before Compactar_Bases_Datos runs.
    for (int i = 0; i < 200; ++i)
        otro->insertar(Mascotas, {QStringLiteral("sNombre")}, {QStringLiteral("Relleno %1").arg(i)});
    otro->ejecutar(QStringLiteral("delete from BdMascotas where sNombre like 'Relleno%'"));
    otro.reset();
    m_modulo->Compactar_Bases_Datos();
    EXPECT_TRUE(m_modulo->TblBlobs->activo());
    EXPECT_TRUE(m_modulo->QryMascotas->activo());
    // Only Rex is left after compacting, and no exit of the program was requested.
    EXPECT_EQ(m_modulo->QryMascotas->Num_Registros(), 1);
    EXPECT_TRUE(m_capturas->avisos.isEmpty()) << m_capturas->textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(m_modulo->Fin_Programa_Pedido());

    // Writing can be allowed again for every data set.
    m_modulo->QryMascotas->fijarSoloLectura(true);
    // One dataset of each module is set read-only before Permitir_Escritura.
    m_aux->TblAgenda->fijarSoloLectura(true);
    m_modulo->Permitir_Escritura();
    for (tDataset *ds : m_modulo->Datasets())
        EXPECT_FALSE(ds->soloLectura()) << ds->nombre().toStdString();
}

// =============================================================================================
// The embedded engine's files

class PruebasAperturaModuloDatos : public PruebasModuloDatos {};
// These tests work on the data folder's files, so they run on SQLCipher only.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasAperturaModuloDatos, ::testing::Values(Motor::SqlCipher), Nombre_Motor);

TEST_P(PruebasAperturaModuloDatos, LaCarpetaDeDatosPuedeLlegarDespuesDeCrearElModulo)
{
    // The first run copies the sample databases after the data module has been created.
    m_modulo.reset();
    m_aux.reset();
    // The data folder is moved aside, so the module is built while it is missing and can't open
    // anything.
    const QString datos = Carpeta_Datos();
    const QString apartada = datos + QStringLiteral("-apartada");
    ASSERT_TRUE(QDir().rename(datos, apartada));
    crearModulo();
    EXPECT_FALSE(m_modulo->Bases_Datos_Abiertas());
    // With the folder back, opening succeeds and the design labels are in place, with no message
    // shown.
    ASSERT_TRUE(QDir().rename(apartada, datos));
    EXPECT_TRUE(m_modulo->Abrir_Bases_Datos(false));
    EXPECT_TRUE(m_modulo->TblBlobs->activo());
    EXPECT_EQ(m_modulo->QryMascotas->Campo(QStringLiteral("sNombre")).etiqueta(), QStringLiteral("Nombre"));
    EXPECT_TRUE(m_capturas->avisos.isEmpty()) << m_capturas->textos().join(QLatin1Char('\n')).toStdString();
}

TEST_P(PruebasAperturaModuloDatos, UnaTablaQueNoAbreOfreceLaReparacion)
{
    // The encrypted file that holds the attachments table.
    const QString fichero = QDir(Carpeta_Datos()).filePath(QStringLiteral("BdBlobs.dat"));
    // The databases are closed first, so the file can be read and overwritten.
    m_modulo->Cerrar_Bases_Datos_Permanentes();
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray sano = f.readAll();
    f.close();
    // Overwrites the file with as many 'x' bytes as it had, so the table can't be opened.
    const auto danar = [&] {
        QFile d(fichero);
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(QByteArray(sano.size(), 'x'));
    };
    const QString comienzo = QStringLiteral("The following error has occurred opening the databases: \r\r");
    int reparaciones = 0, finales = 0;
    bool habilitada = true;
    // Whether repair is allowed is read through a service, so the test can switch it off later.
    Servicios_Modulo_Datos().reparacionHabilitada = [&] { return habilitada; };
    // The repair counts each call and writes the saved bytes back.
    Servicios_Modulo_Datos().reparar = [&] {
        ++reparaciones;
        QFile d(fichero);
        d.open(QIODevice::WriteOnly | QIODevice::Truncate);
        d.write(sano);
    };
    // Counts the program's exit requests instead of ending the test process.
    Servicios_Modulo_Datos().terminarPrograma = [&] { ++finales; };

    // Yes: the repair runs and the databases open.
    danar();
    // Yes to the repair question: the file is restored, opening succeeds, and the warning opens
    // with the error text and ends with the repair question.
    m_capturas->respuestas << true;
    EXPECT_TRUE(m_modulo->Abrir_Bases_Datos(false));
    EXPECT_EQ(reparaciones, 1);
    EXPECT_EQ(finales, 0);
    ASSERT_EQ(m_capturas->avisos.size(), 1);
    EXPECT_TRUE(m_capturas->avisos[0].pregunta);
    EXPECT_EQ(m_capturas->avisos[0].tipo, TipoAviso::Advertencia);
    EXPECT_TRUE(m_capturas->avisos[0].texto.startsWith(comienzo));
    EXPECT_TRUE(m_capturas->avisos[0].texto.endsWith(QLatin1String("\r\rDo you want to repair the databases now?")));
    EXPECT_TRUE(m_modulo->TblBlobs->activo());

    // No: the program is asked to end, once.
    m_modulo->Cerrar_Bases_Datos_Permanentes();
    danar();
    m_capturas->avisos.clear();
    // With no answer queued, the repair question is refused. Opening fails, no repair runs, and an
    // exit is requested.
    EXPECT_FALSE(m_modulo->Abrir_Bases_Datos(false));
    EXPECT_EQ(reparaciones, 1);
    EXPECT_EQ(finales, 1);
    EXPECT_TRUE(m_modulo->Fin_Programa_Pedido());
    EXPECT_FALSE(m_modulo->Bases_Datos_Abiertas());

    // No repair allowed: the administrator message.
    habilitada = false;
    m_capturas->avisos.clear();
    // With repair disallowed, only an informative message is shown, with no question. No further
    // exit is requested.
    EXPECT_FALSE(m_modulo->Abrir_Bases_Datos(false));
    ASSERT_EQ(m_capturas->avisos.size(), 1);
    EXPECT_FALSE(m_capturas->avisos[0].pregunta);
    EXPECT_TRUE(m_capturas->avisos[0].texto.startsWith(comienzo));
    EXPECT_TRUE(m_capturas->avisos[0].texto.endsWith(
        QLatin1String("\r\rTo repair the databases is necessary to connect to the server as Administrator.")));
    EXPECT_EQ(finales, 1);
}

} // namespace

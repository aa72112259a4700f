// The program's table definitions and the two-step upgrade of a data folder of SQLCipher table
// files: conversion of plain files, the version-2 upgrade of BdMascotas, the all-or-nothing
// safety copy, the backup question and the progress window.

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "data/FormEstructuraBd.h"
#include "data/NombresBd.h"
#include "settings/Secretos.h"
#include "shell/ComunVentanas.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vandolin;

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

// What the progress seam saw of one window.
struct VentanaVista
{
    // Filled in by ProgresoPrueba: paso and maximo are the arguments of mostrarProgreso, avances
    // counts Avanzar calls, mantenidaMs adds up every Mantener delay, and cerrada turns true when
    // the progress object is destroyed.
    tPasoEstructura paso;
    int maximo = 0;
    int avances = 0;
    bool completada = false;
    int mantenidaMs = 0;
    bool cerrada = false;
};

// The progress object that the recording seam returns to the upgrade. It writes every call into a
// VentanaVista held through a shared_ptr, so the test can still read what happened after the
// upgrade has destroyed this object.
class ProgresoPrueba : public tProgresoEstructura
{
public:
    explicit ProgresoPrueba(std::shared_ptr<VentanaVista> v) : m_v(std::move(v)) {}
    // The tests check cerrada to see that the upgrade released its window before it returned, on
    // success and on failure alike.
    ~ProgresoPrueba() override { m_v->cerrada = true; }
    void Avanzar() override { ++m_v->avances; }
    void Completar() override { m_v->completada = true; }
    void Mantener(int ms) override { m_v->mantenidaMs += ms; }

private:
    std::shared_ptr<VentanaVista> m_v;
};

// The tests compare the recorded questions with this text for exact equality, so any change in
// wording or in the \r separators makes them fail.
const QString PreguntaBackup = QStringLiteral(
    "Warning: the structure of the program databases is going to be changed.\r\r"
    "Before performing this operation you should make a backup of your data.\r\r"
    "Do you want to save your data now? (recommended)");

// Looks through the local and then the server definitions for an exact name match. If none
// matches, it records a non-fatal failure and returns a default tDefTabla, so the test keeps
// running and reports the missing table.
tDefTabla definicion(const char *nombre)
{
    for (const tDefTabla &t : Definiciones_Tablas_Locales() + Definiciones_Tablas_Servidor())
        if (t.nombre == QLatin1String(nombre))
            return t;
    ADD_FAILURE() << "no definition " << nombre;
    return {};
}

// BdMascotas as the version-1 files have it: no IndNombre.
tDefTabla mascotasVersion1()
{
    tDefTabla t = definicion(Tablas::BdMascotas);
    // Every index of the current definition is dropped, so the file lacks the IndNombre index that
    // the version-2 upgrade has to add.
    t.indices.clear();
    t.versionUsuario = 1;
    return t;
}

// Maps each plain or hidden file name in the folder to its raw bytes. Subfolders are not listed. A
// file that cannot be opened maps to a placeholder, so a before/after comparison still shows it.
// Byte equality of two such maps is how the tests prove that files were left untouched.
QMap<QString, QByteArray> contenido(const QString &carpeta)
{
    QMap<QString, QByteArray> r;
    for (const QFileInfo &f : QDir(carpeta).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile fichero(f.absoluteFilePath());
        r.insert(f.fileName(), fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray("<unreadable>"));
    }
    return r;
}

// A user folder with its data folder, the upgrade's seams recorded and the user's answers set.
class PruebaEstructura : public ::testing::Test
{
protected:
    // The order matters. The tables are registered and a program file is written before
    // Inicializar_Programa runs, and the user and temporary-folder environment is fixed before the
    // data folder is created. The upgrade's seams are replaced only after the originals have been
    // saved.
    void SetUp() override
    {
        Registrar_Tablas_Programa();
        dir.escribir("prog/vandolin", "binary");
        EntornoPrograma programa;
        programa.ficheroPrograma = dir.fichero("prog/vandolin");
        Inicializar_Programa(programa);
        Establecer_Carpeta_Usuario(dir.fichero("usuario"));
        EntornoPrograma temporales;
        temporales.carpetaDatosAplicacion = dir.fichero("appdata");
        // No path counts as removable media here, so any temporary or safety-copy location is
        // accepted.
        temporales.esExtraible = [](const QString &) { return false; };
        Fijar_Entorno_Temporales(temporales);
        QDir().mkpath(datos());

        // The originals are saved before the lambdas below replace them. TearDown restores them;
        // otherwise later tests would call lambdas that capture this fixture after it has been
        // destroyed.
        m_serviciosOriginales = Servicios_Estructura();
        // Each call adds a new VentanaVista to ventanas, so ventanas.size() is the number of
        // progress windows the upgrade opened, and each entry records its step and maximum.
        Servicios_Estructura().mostrarProgreso = [this](tPasoEstructura paso, int maximo) {
            auto v = std::make_shared<VentanaVista>();
            v->paso = paso;
            v->maximo = maximo;
            ventanas.push_back(v);
            return std::unique_ptr<tProgresoEstructura>(std::make_unique<ProgresoPrueba>(v));
        };
        // Records "absolute folder|table" in place of the real repair, so a test can assert
        // exactly which tables the upgrade tried to repair and in which folder.
        Servicios_Estructura().repararTabla = [this](const QString &carpeta, const QString &tabla) {
            reparadas << QDir(carpeta).absolutePath() + '|' + tabla;
        };
        ManejadorAvisos avisos;
        // Each confirmation text is recorded and answered with respuestaBackup. A case that sets
        // it to false answers No to the backup question.
        avisos.confirmar = [this](const QString &, const QString &texto, bool, BotonesAviso, TipoAviso) {
            preguntas << texto;
            return respuestaBackup;
        };
        // Only Error-type notices are collected. Other notice types are ignored, so errores holds
        // only the failure reports.
        avisos.avisar = [this](const QString &, const QString &texto, TipoAviso tipo) {
            if (tipo == TipoAviso::Error)
                errores << texto;
        };
        Instalar_Manejador_Avisos(avisos);
    }

    void TearDown() override
    {
        // Puts back the seams that SetUp saved, and installing an empty handler drops the notice
        // lambdas that capture this fixture.
        Servicios_Estructura() = m_serviciosOriginales;
        Instalar_Manejador_Avisos({});
    }

    QString datos() const { return dir.fichero("usuario/Datos"); }
    // Only the file name of Fichero_Errores() is used. It is looked up under the fixture's user
    // folder.
    QString log() const { return QString::fromUtf8(dir.leer("usuario/" + QFileInfo(Fichero_Errores()).fileName())); }
    // Each call of the returned action adds one to backups, which is how the tests count the
    // backups that were made.
    tAccionBackup accion() { return [this] { ++backups; }; }

    // By default a session holds both the current and the older table password, so it can open
    // files made under either one. An empty carpeta means the data folder.
    std::unique_ptr<tConexionSqlCipher> sesion(const QStringList &claves = {Clave_Tablas(), Clave_Tablas_Antigua()},
                                               const QString &carpeta = QString()) const
    {
        auto bd = std::make_unique<tConexionSqlCipher>(carpeta.isEmpty() ? datos() : carpeta);
        for (const QString &c : claves)
            bd->Agregar_Clave(c);
        return bd;
    }

    // Creates a table file with the given definition and user version, encrypted with `clave`
    // (empty: a plain file, as older builds wrote them).
    void crear(const tDefTabla &def, int version, const QString &clave, const QString &carpeta = QString()) const
    {
        auto bd = sesion({clave}, carpeta);
        bd->Fijar_Clave_Nuevas_Tablas(clave);
        bd->crearTabla(def);
        // The version is set after creation and apart from the definition, so a test can leave a
        // table behind its expected version, for example BdPpal at 0 or BdMascotas at 3.
        bd->fijarVersionUsuario(def.nombre, version);
    }

    // Every local table at its expected version, BdMascotas at version 1.
    void carpetaVersion1(const QString &carpeta = QString()) const
    {
        for (const tDefTabla &t : Definiciones_Tablas_Locales()) {
            // Only BdMascotas is made at version 1 and without its indexes. Every other local
            // table is current, so only BdMascotas needs the structure step.
            if (t.nombre == QLatin1String(Tablas::BdMascotas))
                crear(mascotasVersion1(), 1, Clave_Tablas(), carpeta);
            else
                crear(t, t.versionUsuario, Clave_Tablas(), carpeta);
        }
    }

    // Pets with awkward values; the last one is deleted so that the auto-increment value runs
    // ahead of the highest key.
    void llenarMascotas(const QString &carpeta = QString()) const
    {
        auto bd = sesion({Clave_Tablas()}, carpeta);
        const QStringList campos = {"sNombre", "FechaNacimiento", "Imagen", "fPrueba", "mNotas", "FechaModif"};
        // The blob is built with an explicit length of 6 because the literal holds a NUL byte.
        // Without the length, the QByteArray constructor would stop at that NUL.
        bd->insertar("BdMascotas", campos, {"bobby", QDate(2015, 3, 1), QByteArray("\0\x01\xFFpng", 6), true,
                                            "line 1\nline 2", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))});
        bd->insertar("BdMascotas", campos, {"Álvaro", QVariant(), QVariant(), false, QVariant(), QVariant()});
        bd->insertar("BdMascotas", campos, {"Ñandú 🐕 'quoted'", QDate(1999, 12, 31), QByteArray(), false, "", QVariant()});
        // Ids run 1 to 4 and the last one is deleted, which leaves 3 rows while the auto-increment
        // counter stays at 4. An upgrade that keeps the counter hands out 5 next, while one that
        // recounts from the highest key would hand out 4.
        const qint64 ultimo = bd->insertar("BdMascotas", campos, {"to delete", QVariant(), QVariant(), false, QVariant(), QVariant()});
        bd->ejecutar("DELETE FROM BdMascotas WHERE Id = ?", {ultimo});
    }

    // All rows in Id order as QVariant vectors, read with the current password by default, so
    // tables can be compared row by row before and after.
    QVector<QVector<QVariant>> filas(const QString &tabla, const QStringList &claves = {Clave_Tablas()}) const
    {
        return sesion(claves)->ejecutar(QStringLiteral("SELECT * FROM %1 ORDER BY Id").arg(tabla)).filas;
    }

    // True only when Clave_De_Tabla reports that exactly this password opens the table. An empty
    // password means a session with no keys, which checks for a plain file. Any tErrorBd counts as
    // not opening.
    bool abreCon(const QString &tabla, const QString &clave) const
    {
        auto bd = sesion(clave.isEmpty() ? QStringList() : QStringList{clave});
        try {
            return Clave_De_Tabla(*bd, tabla, clave.isEmpty() ? QStringList() : QStringList{clave}) == clave;
        } catch (const tErrorBd &) {
            return false;
        }
    }

    pruebas::CarpetaTemporal dir;
    std::vector<std::shared_ptr<VentanaVista>> ventanas;
    QStringList preguntas, errores, reparadas;
    // Starts as a Yes answer. Cases that need No set it before running the upgrade.
    bool respuestaBackup = true;
    int backups = 0;
    tServiciosEstructura m_serviciosOriginales;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Definitions

TEST_F(PruebaEstructura, CadaTablaSeCreaConSusCamposExactos)
{
    // Field lists written out from the description: name, type letter and size.
    // A auto-increment, T text, M memo, E integer, F date, H date-time, B boolean, R real,
    // $ money, O blob.
    struct Caso { const char *tabla; int version; const char *campos; };
    // Each case lists its fields separated by "; ", each field as a name, a space and the type
    // letter followed by the size. The first field's name is the expected key field.
    const QList<Caso> casos = {
        {"BdMascotas", 2, "Id A; sNombre T100; FechaNacimiento F; pEspecie E; pRaza E; pSexo E; sColor T30; "
                          "sIdentificacion T30; sCartillaSanitaria T30; pPropietario E; mNotas M; mDocRtf M; Imagen O; "
                          "FechaModif H; FechaCreacion H; sCreadoPor T15; sModificadoPor T15; fPrueba B"},
        {"BdPpal", 1, "Id A; Fecha H; pMascota E; pGrupo E; sNombre T150; pContacto E; mVinculo M; Entero E; Real R; "
                      "Moneda $; mNotas M; mDocRtf M; Imagen O; FechaModif H; sModificadoPor T15; FechaCreacion H; "
                      "sCreadoPor T15; fPrueba B"},
        {"BdEspecies", 1, "Id A; sNombre T100; mNotas M; FechaModif H; FechaCreacion H; sCreadoPor T15; "
                          "sModificadoPor T15; fPrueba B"},
        {"BdRazas", 1, "Id A; sNombre T100; pEspecie E; mNotas M; FechaModif H; FechaCreacion H; sCreadoPor T15; "
                       "sModificadoPor T15; fPrueba B"},
        {"BdPaises", 1, "Id A; sNombre T25; FechaModif H; FechaCreacion H; sCreadoPor T15; sModificadoPor T15"},
        {"BdGrupos", 1, "Id A; pFuncion E; sNombre T100; mNotas M; FechaModif H; sModificadoPor T15; "
                        "FechaCreacion H; sCreadoPor T15"},
        {"BdAgenda", 1, "Id A; pFuncion E; sNombre T100; sCodigoCliente T30; mDireccion M; sCodigo T15; "
                        "sPoblacion T40; sProvincia T30; pPais E; sTelefono T30; sMovil T30; sFax T30; sEmail T50; "
                        "sWeb T50; sContacto T40; sId T20; mNotas M; FechaModif H; sModificadoPor T15; "
                        "FechaCreacion H; sCreadoPor T15"},
        {"BdBlobs", 1, "Id A; TipoBlob E; pFuncion E; pRegistro E; sNombre T100; Blob O; FechaModif H; "
                       "FechaCreacion H; sCreadoPor T15; sModificadoPor T15; fPrueba B"},
        {"BdConfig", 1, "Id A; pUsuario E; sForm T50; sComponente T50; fUsuario B; fBorrar B; sNombre T100; "
                        "NumCampos E; mNotas M; bConfig O; FechaModif H; FechaCreacion H"},
        {"BdRedUsuarios", 1, "IdRegistro A; sUsuario T15; sNombreCompleto T50; fIpConexion B; sIpConexion T15; "
                             "mNotas M; fAdmin B; fBdsAux B; fCrear B; fModificar B; fEliminar B; fImprimir B"},
        {"BdRedConfig", 1, "IdRegistro A; sVersionAdmin T4; sVersionMinPrograma T4; mNotas M; NumSegRefresco E; "
                           "FechaModif1 H; FechaModif2 H; FechaModif3 H; FechaModif4 H; FechaModif5 H; "
                           "FechaModif6 H; FechaModif7 H; FechaModif8 H; FechaModif9 H; FechaModif10 H"},
    };
    const QMap<QChar, tTipoCampo> tipos = {
        {'A', tTipoCampo::AutoIncremento}, {'T', tTipoCampo::Texto}, {'M', tTipoCampo::Memo},
        {'E', tTipoCampo::Entero},         {'F', tTipoCampo::Fecha}, {'H', tTipoCampo::FechaHora},
        {'B', tTipoCampo::Booleano},       {'R', tTipoCampo::Real},  {'$', tTipoCampo::Moneda},
        {'O', tTipoCampo::Blob},
    };
    // If the number of cases differs from the number of definitions, the test stops, so a new
    // table with no case here makes it fail.
    ASSERT_EQ(Definiciones_Tablas_Locales().size() + Definiciones_Tablas_Servidor().size(), casos.size());
    auto bd = sesion({Clave_Tablas()});
    bd->Fijar_Clave_Nuevas_Tablas(Clave_Tablas());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        const tDefTabla def = definicion(c.tabla);
        EXPECT_EQ(def.versionUsuario, c.version);
        ASSERT_NO_THROW(bd->crearTabla(def));
        // The definition is read back from the file that was just created, so the test checks what
        // creation actually wrote and not the definition in memory.
        const tDefTabla leida = bd->leerDefinicion(c.tabla);
        EXPECT_EQ(leida.versionUsuario, c.version);
        EXPECT_EQ(leida.campoClave, QString::fromLatin1(c.campos).section(' ', 0, 0));
        const QStringList esperados = QString::fromLatin1(c.campos).split(QStringLiteral("; "));
        ASSERT_EQ(leida.campos.size(), esperados.size());
        for (int i = 0; i < esperados.size(); ++i) {
            const QString nombre = esperados[i].section(' ', 0, 0), tipo = esperados[i].section(' ', 1, 1);
            EXPECT_EQ(leida.campos[i].nombre, nombre);
            // tipo[0] is the letter, for example 'T' from "T100", and tipos maps it to the
            // expected field type.
            EXPECT_EQ(leida.campos[i].tipo, tipos.value(tipo[0])) << nombre.toStdString();
            // For "T100" this gives 100. A type with no size, such as "A", gives an empty string,
            // toInt returns 0, and so the expected size is 0.
            EXPECT_EQ(leida.campos[i].tamano, tipo.mid(1).toInt()) << nombre.toStdString();
        }
        bd->Separar_Tabla(c.tabla); // one connection holds only ten table files at a time
    }

    // Indexes: pets and configurations by name without regard to case; countries unique by
    // name without regard to case.
    const auto indice = [&](const char *tabla, const char *nombre) -> tDefIndice {
        // Reads the index list from the file, not from the definition. A missing index records a
        // non-fatal failure and returns a default index, so the expectations that follow fail and
        // name it.
        for (const tDefIndice &i : bd->leerDefinicion(tabla).indices)
            if (i.nombre == QLatin1String(nombre))
                return i;
        ADD_FAILURE() << tabla << " has no index " << nombre;
        return {};
    };
    struct CasoIndice { const char *tabla; const char *indice; QStringList campos; bool unico; bool sinMayusculas; };
    const QList<CasoIndice> indices = {
        {"BdMascotas", "IndNombre", {"sNombre"}, false, true},
        {"BdPaises", "TblProyectosIndex1", {"sNombre"}, true, true},
        {"BdPaises", "IndId", {"Id"}, false, false},
        {"BdConfig", "IndNombre", {"sNombre"}, false, true},
    };
    for (const CasoIndice &c : indices) {
        SCOPED_TRACE(std::string(c.tabla) + "." + c.indice);
        const tDefIndice i = indice(c.tabla, c.indice);
        EXPECT_EQ(i.campos, c.campos);
        EXPECT_EQ(i.unico, c.unico);
        EXPECT_EQ(i.sinMayusculas, c.sinMayusculas);
    }
    // The second name differs only in case, including the non-ASCII letter, so the unique
    // case-insensitive index on sNombre must reject it.
    bd->insertar("BdPaises", {"sNombre"}, {"España"});
    EXPECT_THROW(bd->insertar("BdPaises", {"sNombre"}, {"ESPAÑA"}), tErrorBd);
}

// ---------------------------------------------------------------------------------------------
// Structure step

TEST_F(PruebaEstructura, MascotasVersion1AcabaEnVersion2ConIndNombre)
{
    carpetaVersion1();
    llenarMascotas();
    const auto antes = filas("BdMascotas");
    qint64 secuencia = 0;
    {
        // The table file has to be attached before its sqlite_sequence table, where the
        // auto-increment counter is kept, can be queried by schema name.
        auto bd = sesion();
        bd->Adjuntar_Tabla("BdMascotas");
        secuencia = bd->ejecutar("SELECT seq FROM BdMascotas.sqlite_sequence").Escalar().toLongLong();
    }
    ASSERT_EQ(antes.size(), 3);
    ASSERT_GT(secuencia, antes.last()[0].toLongLong());
    // A snapshot of every file, used to show that the upgrade changed only BdMascotas.dat.
    const auto otras = contenido(datos());

    // Run with the backup question allowed, errors reported and a counting backup action.
    EXPECT_TRUE(Actualizar_Estructura_Bds(datos(), true, true, accion()));

    {
        auto bd = sesion();
        EXPECT_EQ(bd->versionUsuario("BdMascotas"), 2);
        bool hayIndice = false;
        for (const tDefIndice &i : bd->leerDefinicion("BdMascotas").indices)
            hayIndice |= i.nombre == QLatin1String("IndNombre") && i.campos == QStringList{"sNombre"} && i.sinMayusculas;
        EXPECT_TRUE(hayIndice);
        const qint64 nuevo = bd->insertar("BdMascotas", {"sNombre"}, {"after"});
        EXPECT_EQ(nuevo, secuencia + 1); // the last auto-increment value was kept
        // The row inserted to probe the counter is deleted again, so the row comparison that
        // follows still matches the snapshot.
        bd->ejecutar("DELETE FROM BdMascotas WHERE Id = ?", {nuevo});
    }
    EXPECT_EQ(filas("BdMascotas"), antes);
    EXPECT_TRUE(abreCon("BdMascotas", Clave_Tablas()));
    // The upgraded file does not open as a plain file, so it was rewritten encrypted.
    EXPECT_FALSE(abreCon("BdMascotas", QString())); // still encrypted
    const auto despues = contenido(datos());
    for (auto it = otras.cbegin(); it != otras.cend(); ++it) {
        if (it.key() != QLatin1String("BdMascotas.dat")) {
            EXPECT_EQ(despues.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    // The same file names exist before and after, so the upgrade left no extra or temporary files
    // in the data folder.
    EXPECT_EQ(despues.keys(), otras.keys());

    // One structure window with a maximum of 1, the only table upgraded. It advanced once, was
    // completed, was held for 2000 ms in total and then closed.
    ASSERT_EQ(ventanas.size(), 1u);
    EXPECT_EQ(ventanas[0]->paso, tPasoEstructura::Estructura);
    EXPECT_EQ(ventanas[0]->maximo, 1);
    EXPECT_EQ(ventanas[0]->avances, 1);
    EXPECT_TRUE(ventanas[0]->completada);
    EXPECT_EQ(ventanas[0]->mantenidaMs, 2000);
    EXPECT_TRUE(ventanas[0]->cerrada);
    EXPECT_EQ(preguntas, QStringList{PreguntaBackup});
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(errores.isEmpty());
    // After a successful upgrade the temporary folder used for the safety copy is gone.
    EXPECT_FALSE(QFileInfo::exists(Carpeta_Temp()));

    // A second run finds nothing to do.
    const auto actualizada = contenido(datos());
    // With BdMascotas now at version 2, the run opens no window, asks no question and leaves every
    // byte as it was.
    EXPECT_TRUE(Actualizar_Estructura_Bds(datos(), true, true, accion()));
    EXPECT_EQ(ventanas.size(), 1u);
    EXPECT_EQ(preguntas.size(), 1);
    EXPECT_EQ(contenido(datos()), actualizada);
}

TEST_F(PruebaEstructura, UnFalloDevuelveCadaFicheroDesdeLaCopiaDeSeguridad)
{
    // BdPpal at version 0 upgrades fine; BdMascotas lacks the field its new index needs.
    for (const bool informar : {true, false}) {
        SCOPED_TRACE(informar ? "errors reported" : "errors not reported");
        // Each round starts from an empty data folder and empty records, so the second round sees
        // only its own effects.
        QDir(datos()).removeRecursively();
        QDir().mkpath(datos());
        errores.clear();
        reparadas.clear();
        tDefTabla sinNombre = mascotasVersion1();
        // Removing the field at index 1 (sNombre, the one after Id) leaves 17 fields, so building
        // IndNombre on sNombre fails during the upgrade.
        sinNombre.campos.removeAt(1);
        ASSERT_EQ(sinNombre.campos.size(), 17);
        crear(sinNombre, 1, Clave_Tablas());
        crear(definicion(Tablas::BdPpal), 0, Clave_Tablas());
        // A current table under the older password. It must come back byte for byte like the
        // others.
        crear(definicion(Tablas::BdEspecies), 1, Clave_Tablas_Antigua());
        sesion()->insertar("BdPpal", {"sNombre", "Moneda"}, {"entry", QVariant::fromValue(tMoneda::De_Diezmilesimas(12345))});
        dir.escribir("usuario/Temp/BdPpal.dat", "left by an interrupted run");
        const auto antes = contenido(datos());

        // No backup question and no action, so only the upgrade itself and its rollback are being
        // tested.
        EXPECT_FALSE(Actualizar_Estructura_Bds(datos(), false, informar, {}));

        const auto despues = contenido(datos());
        EXPECT_EQ(despues.keys(), antes.keys());
        for (auto it = antes.cbegin(); it != antes.cend(); ++it)
            EXPECT_TRUE(despues.value(it.key()) == it.value()) << it.key().toStdString() << " differs";
        EXPECT_EQ(sesion()->versionUsuario("BdPpal"), 0);
        const QStringList esperados = informar ? QStringList{QStringLiteral(
                                                     "Errors have been found while upgrading the following databases:\r\r"
                                                     "BdMascotas\r\rPlease, to fix this problem contact the author at:\r"
                                                     "support@vandolinsoft.com")}
                                               : QStringList();
        EXPECT_EQ(errores, esperados);
        // The repair seam was called once, only for the table that failed, and with the data
        // folder's absolute path.
        EXPECT_EQ(reparadas, QStringList{QDir(datos()).absolutePath() + "|BdMascotas"});
        EXPECT_FALSE(QFileInfo::exists(Carpeta_Temp()));
        ASSERT_FALSE(ventanas.empty());
        EXPECT_EQ(ventanas.back()->maximo, 3); // BdMascotas, and BdPpal for the diary and the pictures
        // After a failure the window is closed without the hold that follows a success.
        EXPECT_EQ(ventanas.back()->mantenidaMs, 0);
        EXPECT_TRUE(ventanas.back()->cerrada);
        EXPECT_TRUE(log().contains("Upgrading the table BdMascotas"));
    }
}

TEST_F(PruebaEstructura, SinCopiaDeSeguridadNoSeCambiaNada)
{
    carpetaVersion1();
    llenarMascotas();
    // A plain file sits where the Temp folder would go, so the safety copy cannot be made there.
    dir.escribir("usuario/Temp", "a file where the Temp folder should go");
    const auto antes = contenido(datos());

    // The upgrade refuses to start: the data files and the blocking file stay the same, no repair
    // is tried, and the log mentions the safety copy.
    EXPECT_FALSE(Actualizar_Estructura_Bds(datos(), false, true, {}));

    EXPECT_EQ(contenido(datos()), antes);
    EXPECT_EQ(dir.leer("usuario/Temp"), QByteArray("a file where the Temp folder should go"));
    ASSERT_EQ(errores.size(), 1);
    EXPECT_TRUE(errores[0].contains("\r\rBdMascotas\r\r"));
    EXPECT_TRUE(reparadas.isEmpty());
    EXPECT_TRUE(log().contains("safety copy"));
}

TEST_F(PruebaEstructura, CasosSinCambiosEnLosFicheros)
{
    // ventanas is the expected number of windows, and maximo is the expected maximum of the first
    // window when there is one.
    struct Caso { const char *nombre; int versionMascotas; bool mascotasExiste; size_t ventanas; int maximo; };
    // A version above the expected one is still counted in the window's maximum, but its file is
    // not changed. A missing BdMascotas neither opens a window nor creates the file.
    const QList<Caso> casos = {
        {"every table current", 2, true, 0, 0},
        {"a version above the expected one counts but is left alone", 3, true, 1, 1},
        {"a missing table is not upgraded", 0, false, 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(datos()).removeRecursively();
        QDir().mkpath(datos());
        // Windows are cleared for each case, so the count checked below belongs to the current
        // case only.
        ventanas.clear();
        for (const tDefTabla &t : Definiciones_Tablas_Locales()) {
            const bool mascotas = t.nombre == QLatin1String(Tablas::BdMascotas);
            if (!mascotas || c.mascotasExiste)
                crear(t, mascotas ? c.versionMascotas : t.versionUsuario, Clave_Tablas());
        }
        const auto antes = contenido(datos());
        EXPECT_TRUE(Actualizar_Estructura_Bds(datos(), true, true, {}));
        EXPECT_EQ(contenido(datos()), antes);
        ASSERT_EQ(ventanas.size(), c.ventanas);
        if (c.ventanas) {
            EXPECT_EQ(ventanas[0]->maximo, c.maximo);
        }
        EXPECT_TRUE(errores.isEmpty());
    }
}

TEST_F(PruebaEstructura, UnaCarpetaSinUnIndiceLoRecuperaYConservaSusRegistros)
{
    // A folder made before BdPpal had its date index: current versions everywhere, so only the
    // index is missing.  Opening it brings the index back; no window, no question, same rows.
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        crear(t, t.versionUsuario, Clave_Tablas());
    {
        auto bd = sesion();
        for (int i = 0; i < 5; ++i)
            bd->insertar("BdPpal", {"Fecha", "sNombre"}, {QDateTime(QDate(2020, 1, 1 + i), QTime(8, 0)), QString::number(i)});
        bd->Adjuntar_Tabla("BdPpal");
        // The index is dropped through the attached schema name, which leaves the file at its
        // current version with one index missing.
        bd->ejecutar("DROP INDEX BdPpal.IndFecha");
    }
    const auto antes = filas("BdPpal");

    // Restoring the index needs no window, no question and no version change, and the rows compare
    // equal afterwards.
    EXPECT_TRUE(Actualizar_Estructura_Bds(datos(), true, true, accion()));

    auto bd = sesion();
    QStringList nombres;
    for (const tDefIndice &i : bd->leerDefinicion("BdPpal").indices)
        nombres << i.nombre;
    EXPECT_TRUE(nombres.contains("IndFecha")) << nombres.join(',').toStdString();
    EXPECT_EQ(bd->versionUsuario("BdPpal"), 1);
    EXPECT_EQ(filas("BdPpal"), antes);
    EXPECT_TRUE(ventanas.empty());
    EXPECT_TRUE(preguntas.isEmpty());
    EXPECT_TRUE(errores.isEmpty());
}

TEST_F(PruebaEstructura, LaClaveDeCadaTablaSeConserva)
{
    // BdMascotas protected with the program password, BdPpal with the older table password.
    const QString programa = QStringLiteral("program password");
    // The program password is added to the keys the upgrade tries, since neither table password
    // opens BdMascotas here.
    Servicios_Estructura().clavesAdicionales = [&] { return QStringList{programa}; };
    crear(mascotasVersion1(), 1, programa);
    crear(definicion(Tablas::BdPpal), 0, Clave_Tablas_Antigua());

    EXPECT_TRUE(Actualizar_Estructura_Bds(datos(), false, true, {}));

    EXPECT_TRUE(abreCon("BdMascotas", programa));
    EXPECT_FALSE(abreCon("BdMascotas", Clave_Tablas()));
    EXPECT_TRUE(abreCon("BdPpal", Clave_Tablas_Antigua()));
    // A session that holds only the program password reads version 2, so the upgraded file was
    // written again under the password it had before.
    EXPECT_EQ(sesion({programa})->versionUsuario("BdMascotas"), 2);
    EXPECT_EQ(sesion({Clave_Tablas_Antigua()})->versionUsuario("BdPpal"), 1);
}

TEST_F(PruebaEstructura, LaCarpetaTempSeActualizaSinCopiaYSeConserva)
{
    // Here the temporary folder is the target itself. It is upgraded without a safety copy and
    // must survive the run.
    QDir().mkpath(Carpeta_Temp());
    carpetaVersion1(Carpeta_Temp());
    llenarMascotas(Carpeta_Temp());

    EXPECT_TRUE(Actualizar_Estructura_Bds(Carpeta_Temp(), false, true, {}));

    EXPECT_TRUE(QFileInfo(QDir(Carpeta_Temp()).filePath("BdMascotas.dat")).isFile());
    EXPECT_EQ(sesion({Clave_Tablas()}, Carpeta_Temp())->versionUsuario("BdMascotas"), 2);
    // The file count equals the number of local tables, so no copies or extra files are left
    // inside the folder.
    EXPECT_EQ(contenido(Carpeta_Temp()).size(), Definiciones_Tablas_Locales().size());
}

// ---------------------------------------------------------------------------------------------
// Data-version step

TEST_F(PruebaEstructura, LosFicherosSinCifrarSeConviertenConSusDatos)
{
    // One current encrypted table and two plain tables in the older format.
    crear(definicion(Tablas::BdAgenda), 1, Clave_Tablas());
    crear(definicion(Tablas::BdEspecies), 1, QString());
    crear(definicion(Tablas::BdRazas), 1, QString());
    {
        // A session with no keys, which opens the plain files for the inserts.
        auto bd = sesion({});
        bd->insertar("BdEspecies", {"sNombre", "fPrueba"}, {"Perro", true});
        bd->insertar("BdEspecies", {"sNombre", "fPrueba"}, {"Gato", false});
        bd->insertar("BdRazas", {"sNombre", "pEspecie"}, {"Galgo", 1});
    }
    const auto especies = filas("BdEspecies", {});
    const QByteArray agenda = dir.leer("usuario/Datos/BdAgenda.dat");
    // Precondition: the plain file is recognised as the older format before the step runs.
    ASSERT_TRUE(Es_Formato_Antiguo(dir.fichero("usuario/Datos/BdEspecies.dat")));

    // Returns true after converting at least one file. No question is allowed and no action is
    // given.
    EXPECT_TRUE(Actualizar_Version_Datos(datos(), false, {}));

    for (const char *tabla : {"BdEspecies", "BdRazas"}) {
        SCOPED_TRACE(tabla);
        EXPECT_FALSE(Es_Formato_Antiguo(dir.fichero(QStringLiteral("usuario/Datos/%1.dat").arg(tabla))));
        EXPECT_TRUE(abreCon(tabla, Clave_Tablas()));
        EXPECT_FALSE(abreCon(tabla, QString()));
    }
    EXPECT_EQ(filas("BdEspecies"), especies);
    EXPECT_EQ(sesion()->versionUsuario("BdRazas"), 1);
    // The file that was already encrypted keeps every byte.
    EXPECT_EQ(dir.leer("usuario/Datos/BdAgenda.dat"), agenda);
    // Files by name: BdAgenda (current), BdEspecies, BdRazas: the window counts from the first
    // file that needed it to the end of the list.
    ASSERT_EQ(ventanas.size(), 1u);
    EXPECT_EQ(ventanas[0]->paso, tPasoEstructura::VersionDatos);
    EXPECT_EQ(ventanas[0]->maximo, 2);
    EXPECT_EQ(ventanas[0]->avances, 2);
    EXPECT_TRUE(ventanas[0]->cerrada);

    // Nothing plain is left, so the step returns false and opens no window. It asks nothing even
    // though a question and an action are allowed.
    EXPECT_FALSE(Actualizar_Version_Datos(datos(), true, accion()));
    EXPECT_EQ(ventanas.size(), 1u);
    EXPECT_TRUE(preguntas.isEmpty());
}

TEST_F(PruebaEstructura, LaPreguntaDeCopiaSeHaceUnaVezComoMucho)
{
    struct Caso
    {
        const char *nombre;
        bool conFicheroSinCifrar;
        bool conAccion;
        bool respuesta;
        bool pasoVersionAntes; // start-up order: the data-version step first, its result kept
        int preguntas;
        int backups;
    };
    // Each case sets whether a plain file exists, whether a backup action is given, the answer,
    // whether the data-version step runs first, and the expected counts of questions and backups.
    const QList<Caso> casos = {
        {"start-up order with a plain file", true, true, true, true, 1, 1},
        {"structure step alone with a plain file", true, true, true, false, 1, 1},
        {"only the structure needs upgrading", false, true, true, false, 1, 1},
        {"start-up order, only the structure", false, true, true, true, 1, 1},
        {"answered No", true, true, false, false, 1, 0},
        {"no backup action", true, false, true, false, 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(datos()).removeRecursively();
        QDir().mkpath(datos());
        preguntas.clear();
        backups = 0;
        respuestaBackup = c.respuesta;
        crear(mascotasVersion1(), 1, Clave_Tablas());
        // BdBlobs is plain or encrypted depending on the case, which decides whether the
        // data-version step has anything to do.
        crear(definicion(Tablas::BdBlobs), 1, c.conFicheroSinCifrar ? QString() : Clave_Tablas());
        const tAccionBackup hacer = c.conAccion ? accion() : tAccionBackup();

        // In start-up order, a data-version step that did work has already asked, so the structure
        // step is told not to ask again. When it did nothing, for example with no plain file, it
        // returns false, the question stays allowed, and the structure step asks. Either way there
        // is at most one question.
        bool preguntar = true;
        if (c.pasoVersionAntes)
            preguntar = !Actualizar_Version_Datos(datos(), true, hacer);
        // The upgrade succeeds even when the answer is No. The answer only decides whether the
        // backup action runs.
        EXPECT_TRUE(Actualizar_Estructura_Bds(datos(), preguntar, true, hacer));

        EXPECT_EQ(preguntas.size(), c.preguntas);
        EXPECT_EQ(backups, c.backups);
        EXPECT_EQ(sesion()->versionUsuario("BdMascotas"), 2);
        // Also when the structure step runs alone, the plain BdBlobs file ends up converted.
        EXPECT_FALSE(Es_Formato_Antiguo(dir.fichero("usuario/Datos/BdBlobs.dat")));
    }
}

// ---------------------------------------------------------------------------------------------
// Secrets

TEST_F(PruebaEstructura, LasClavesDelFicheroDeSecretosSeUsanYNuncaSeAnotan)
{
    // The built-in passwords are captured before the secrets file is written, so the log check can
    // also look for them.
    const QString incorporada = Clave_Tablas(), antiguaIncorporada = Clave_Tablas_Antigua();
    dir.escribir("prog/Secretos.ini", "[Secretos]\nClaveTablas=\"una clave, propia\"\nClaveTablasAntigua=vieja propia\n");
    ASSERT_EQ(Clave_Tablas(), QStringLiteral("una clave, propia"));
    crear(definicion(Tablas::BdEspecies), 1, QString());
    tDefTabla sinNombre = mascotasVersion1();
    sinNombre.campos.removeAt(1);
    // BdMascotas without sNombre and under the older password from the secrets file, so its
    // upgrade fails and writes to the error log.
    crear(sinNombre, 1, QStringLiteral("vieja propia"));
    // This test uses the real repair, so the integrity check runs and can write to the log as
    // well.
    Servicios_Estructura().repararTabla = m_serviciosOriginales.repararTabla; // the integrity check

    EXPECT_FALSE(Actualizar_Estructura_Bds(datos(), false, true, {}));

    EXPECT_TRUE(abreCon("BdEspecies", QStringLiteral("una clave, propia")));
    EXPECT_FALSE(abreCon("BdEspecies", incorporada));
    ASSERT_EQ(errores.size(), 1);
    const QString texto = log();
    EXPECT_TRUE(texto.contains("BdMascotas"));
    // None of the four passwords, whether from the secrets file or built in, may appear anywhere
    // in the error log.
    for (const QString &clave : {QStringLiteral("una clave, propia"), QStringLiteral("vieja propia"), incorporada,
                                 antiguaIncorporada})
        EXPECT_FALSE(texto.contains(clave)) << "a password reached the error log";
}

// ---------------------------------------------------------------------------------------------
// The progress window

TEST(FormEstructuraBd, TextosBarraYCierre)
{
    struct Caso { tPasoEstructura paso; const char *titulo; };
    const QList<Caso> casos = {
        {tPasoEstructura::VersionDatos, "Vandolin Home, upgrading data version"},
        {tPasoEstructura::Estructura, "Vandolin Home, upgrading data structure"},
    };
    pruebas::CarpetaTemporal dir;
    dir.escribir("prog/vandolin", "binary");
    EntornoPrograma programa;
    programa.ficheroPrograma = dir.fichero("prog/vandolin");
    Inicializar_Programa(programa);
    Reiniciar_Pila_Cursores();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.titulo);
        TFormEstructuraBd ventana;
        ASSERT_NE(ventana.findChild<QLabel *>("LblInfo"), nullptr);
        ASSERT_NE(ventana.findChild<QProgressBar *>("BarraProgreso"), nullptr);
        // The window stays on top and has neither a close button nor a system menu.
        EXPECT_TRUE(ventana.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(ventana.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(ventana.windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_TRUE(ventana.Info()->wordWrap());
        EXPECT_TRUE(ventana.Info()->alignment() & Qt::AlignVCenter);

        // Preparar sets the title for the step and the bar's maximum, here 3.
        ventana.Preparar(c.paso, 3);
        ventana.show();
        EXPECT_EQ(ventana.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(ventana.Info()->text(),
                  "This process is upgrading the structure of your databases to adapt them to the new format "
                  "used by this version of the program.\n\nPlease, wait a moment...");
        EXPECT_EQ(ventana.Barra()->value(), 0);
        EXPECT_EQ(ventana.Barra()->maximum(), 3);
        // Showing the prepared window pushes exactly one busy cursor.
        EXPECT_EQ(Cursores_Apilados(), 1);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

        // Four advances against a maximum of 3 leave the bar at 3.
        for (int i = 0; i < 4; ++i)
            ventana.Avanzar();
        EXPECT_EQ(ventana.Barra()->value(), 3);

        // Before Terminar, both a close request and the Escape key are refused, and the window
        // stays visible.
        EXPECT_FALSE(ventana.close());
        QTest::keyClick(&ventana, Qt::Key_Escape);
        EXPECT_TRUE(ventana.isVisible());

        // Terminar hides the window and pops the busy cursor it pushed.
        ventana.Terminar();
        EXPECT_FALSE(ventana.isVisible());
        EXPECT_EQ(Cursores_Apilados(), 0);
    }
}

TEST(FormEstructuraBd, LaVentanaInstaladaSigueAlPaso)
{
    // The services are copied so that the real window installed below can be taken out again at
    // the end.
    const auto originales = Servicios_Estructura();
    Reiniciar_Pila_Cursores();
    // Replaces the progress seam with one that shows a real TFormEstructuraBd.
    Instalar_Ventana_Estructura();
    const auto visibles = [] {
        QList<TFormEstructuraBd *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TFormEstructuraBd *>(w); v && v->isVisible())
                r << v;
        return r;
    };
    {
        // The returned progress object keeps its window visible for as long as it lives, which is
        // until the end of this block.
        auto progreso = Servicios_Estructura().mostrarProgreso(tPasoEstructura::Estructura, 2);
        ASSERT_EQ(visibles().size(), 1);
        TFormEstructuraBd *ventana = visibles().first();
        EXPECT_TRUE(ventana->windowTitle().endsWith(", upgrading data structure"));
        progreso->Avanzar();
        EXPECT_EQ(ventana->Barra()->value(), 1);
        // Completar fills the bar to its maximum, here 2, without further Avanzar calls.
        progreso->Completar();
        EXPECT_EQ(ventana->Barra()->value(), 2);
        // The window stays visible after a hold of 20 ms.
        progreso->Mantener(20);
        EXPECT_TRUE(ventana->isVisible());
    }
    // Destroying the progress object at the end of the block hides its window and pops the busy
    // cursor.
    EXPECT_TRUE(visibles().isEmpty());
    EXPECT_EQ(Cursores_Apilados(), 0);
    // The saved services are put back, so later tests get the seams as they were.
    Servicios_Estructura() = originales;
}

// The sample databases that come with the program, as the CrearDatosMuestra tool builds them:
// every table file opens with the table password and only with it, carries its definition and
// expected user version, and holds consistent sample records (references to rows of the right
// kind, pictures, RTF documents, one spreadsheet) that come out the same at every build.

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "data/NombresBd.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vandolin;
using namespace pruebas;

namespace {

// Result of one run of the tool: its exit code and what it wrote to standard output and standard
// error, decoded from UTF-8.
struct tEjecucion
{
    // Stays -1 when the tool did not finish or ended abnormally, so it can never match the codes
    // 0, 1 or 2 that the tests expect from a normal exit.
    int codigo = -1;
    QString salida;
    QString errores;
};

// Starts the tool named by the build macro VANDOLIN_CREAR_DATOS_MUESTRA with the given arguments
// and waits up to 120000 ms (two minutes) for it to end.
tEjecucion Ejecutar_Herramienta(const QStringList &argumentos)
{
    QProcess proceso;
    proceso.start(QStringLiteral(VANDOLIN_CREAR_DATOS_MUESTRA), argumentos);
    tEjecucion r;
    // waitForFinished also returns false when the process fails to start. The process is killed
    // and waited for so that it is no longer running when the QProcess is destroyed; the result
    // keeps code -1 with an explanatory error text.
    if (!proceso.waitForFinished(120000)) {
        proceso.kill();
        proceso.waitForFinished();
        r.errores = QStringLiteral("the tool did not finish");
        return r;
    }
    // A crash does not give a meaningful exit code, so it is mapped to -1 and can never pass for
    // success (0).
    r.codigo = proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
    r.salida = QString::fromUtf8(proceso.readAllStandardOutput());
    r.errores = QString::fromUtf8(proceso.readAllStandardError());
    return r;
}

// The table password in force for a program folder (its Secretos.ini, else the built-in one).
QString Clave_Para(const QString &carpetaPrograma)
{
    // Runs the program's own initialization with a program file placed in the given folder, so the
    // password comes out the way the program itself would pick it for that install.
    EntornoPrograma entorno;
    entorno.ficheroPrograma = QDir(carpetaPrograma).filePath(QStringLiteral("vandolin"));
    Inicializar_Programa(entorno);
    return Clave_Tablas();
}

// Opens a connection on a data folder and registers each given password on it. An empty list gives
// a connection with no password at all, which the tests use to check that the files refuse to
// open. Ownership goes to the caller.
std::unique_ptr<tConexionSqlCipher> Abrir(const QString &carpetaDatos, const QStringList &claves)
{
    auto bd = std::make_unique<tConexionSqlCipher>(carpetaDatos);
    for (const QString &c : claves)
        bd->Agregar_Clave(c);
    return bd;
}

// Runs the action and returns the code carried by a tErrorBd it throws. It returns -1 when nothing
// is thrown, so comparing the result with an expected error code fails if the action wrongly
// succeeds. Exceptions of other types propagate.
int Codigo_De(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const tErrorBd &e) {
        return e.Codigo();
    }
    return -1;
}

// Turns one cell into text that can be compared across two databases. Null becomes the marker
// "<null>", so it differs from an empty string. tMoneda is tested before the generic case so that
// money compares by its own text.
QString Texto_Valor(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.userType() == qMetaTypeId<tMoneda>())
        return v.value<tMoneda>().Texto();
    // Byte arrays compare as SHA-256 hex, so large pictures and documents give short, equal-or-not
    // strings.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha256).toHex());
    // Seventeen significant digits are enough to tell any two different doubles apart, so a change
    // in the last bit still shows.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// Every row of every table, as text, by table.
QMap<QString, QStringList> Contenido(tConexionBd &bd)
{
    // Builds, for each local table, one string per row of the form name=value joined by "|".
    // Ordering by Id keeps the row order independent of how the rows are stored.
    QMap<QString, QStringList> r;
    for (const tDefTabla &t : Definiciones_Tablas_Locales()) {
        const tResultadoBd filas = bd.ejecutar(QStringLiteral("SELECT * FROM %1 ORDER BY Id").arg(t.nombre));
        for (const auto &fila : filas.filas) {
            QStringList valores;
            for (int c = 0; c < fila.size(); ++c)
                valores << filas.columnas[c].nombre + QLatin1Char('=') + Texto_Valor(fila[c]);
            // A table's key is created only when it has at least one row. An empty table such as
            // BdConfig therefore has no key, on both sides alike.
            r[t.nombre] << valores.join(QLatin1Char('|'));
        }
    }
    return r;
}

// Compares the table lists first and stops on a mismatch, then the row count of each table, then
// every row with EXPECT so that all differing rows are reported, labelled with their table.
void Esperar_Mismas_Filas(tConexionBd &obtenidas, tConexionBd &esperadas)
{
    const auto obtenido = Contenido(obtenidas), esperado = Contenido(esperadas);
    ASSERT_EQ(obtenido.keys(), esperado.keys());
    for (const QString &tabla : esperado.keys()) {
        SCOPED_TRACE(tabla.toStdString());
        ASSERT_EQ(obtenido[tabla].size(), esperado[tabla].size());
        for (int i = 0; i < esperado[tabla].size(); ++i)
            EXPECT_EQ(obtenido[tabla][i].toStdString(), esperado[tabla][i].toStdString());
    }
}

// Finds a local table definition by name. An unknown name throws runtime_error, which gtest
// reports as a failure of the test that asked.
const tDefTabla &Definicion(const char *tabla)
{
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        if (t.nombre == QLatin1String(tabla))
            return t;
    throw std::runtime_error(std::string("no definition for ") + tabla);
}

// Braces of an RTF text balance (escaped ones aside) and never close more than they opened.
bool Llaves_Equilibradas(const QString &rtf)
{
    int nivel = 0;
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (rtf[i] == QLatin1Char('{'))
            ++nivel;
        else if (rtf[i] == QLatin1Char('}') && --nivel < 0)
            return false;
    }
    return nivel == 0;
}

} // namespace

// One program folder with sample data built by the tool for the whole suite.
class PruebasDatosMuestra : public ::testing::Test
{
protected:
    // Runs once for the whole suite. It registers the tables, makes a temporary program folder,
    // runs the tool once on its Datos subfolder, lists that folder before this suite opens
    // anything there, then opens the shared connection with the password in force for the
    // temporary folder. A failed run is not asserted here; SetUp reports it in each test.
    static void SetUpTestSuite()
    {
        Registrar_Tablas_Programa();
        s_carpeta = new CarpetaTemporal;
        s_ejecucion = Ejecutar_Herramienta({Datos()});
        s_ficheros = QDir(Datos()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                             QDir::Name);
        s_bd = Abrir(Datos(), {Clave_Para(s_carpeta->ruta())}).release();
    }

    // The connection is deleted before the folder it reads from. Both pointers are reset so a
    // later suite start begins clean.
    static void TearDownTestSuite()
    {
        delete s_bd;
        s_bd = nullptr;
        delete s_carpeta;
        s_carpeta = nullptr;
    }

    // Every test stops at once with the tool's error output when the shared run failed, instead of
    // failing later on missing data.
    void SetUp() override
    {
        ASSERT_EQ(s_ejecucion.codigo, 0) << s_ejecucion.errores.toStdString();
    }

    // The tool is given this Datos subfolder, while the temporary folder itself plays the program
    // folder passed to Clave_Para.
    static QString Datos() { return s_carpeta->fichero(QStringLiteral("Datos")); }
    static tResultadoBd Sql(const QString &sql, const QVariantList &parametros = {})
    {
        return s_bd->ejecutar(sql, parametros);
    }
    static qint64 Numero(const QString &sql, const QVariantList &parametros = {})
    {
        return Sql(sql, parametros).Escalar().toLongLong();
    }
    // Id of the BdGrupos row with pFuncion 14 and the given name; rows with pFuncion 14 hold the
    // event names checked in LosCatalogosTienenLosNombresHabituales.
    static qint64 Id_Evento(const QString &nombre)
    {
        return Numero(QStringLiteral("SELECT Id FROM BdGrupos WHERE pFuncion = 14 AND sNombre = ?"), {nombre});
    }

    static inline CarpetaTemporal *s_carpeta = nullptr;
    static inline tEjecucion s_ejecucion;
    static inline QStringList s_ficheros; // what the tool left in the data folder
    static inline tConexionSqlCipher *s_bd = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Files, passwords and definitions

TEST_F(PruebasDatosMuestra, CadaFicheroAbreConLaClaveDeTablasYSinEllaNo)
{
    // Three connections on the same files: one with the right password, one with none and one with
    // a wrong one.
    const QString clave = Clave_Para(s_carpeta->ruta());
    auto conClave = Abrir(Datos(), {clave});
    auto sinClave = Abrir(Datos(), {});
    auto otraClave = Abrir(Datos(), {QStringLiteral("not the table password")});
    for (const tDefTabla &t : Definiciones_Tablas_Locales()) {
        SCOPED_TRACE(t.nombre.toStdString());
        QFile fichero(QDir(Datos()).filePath(t.nombre + QStringLiteral(".dat")));
        ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
        // A plain SQLite file starts with the text "SQLite format 3" in its first 16 bytes, so
        // seeing it means the table was written unencrypted.
        EXPECT_FALSE(fichero.read(16).startsWith("SQLite format 3")) << "stored without encryption";
        EXPECT_NO_THROW(conClave->ejecutar(QStringLiteral("SELECT count(*) FROM %1").arg(t.nombre)));
        // Without the right password the failure comes when the table is attached, and it must
        // carry the specific wrong-password code rather than any other error.
        EXPECT_EQ(Codigo_De([&] { sinClave->Adjuntar_Tabla(t.nombre); }), CodigoPropioBd::ClaveIncorrecta);
        EXPECT_EQ(Codigo_De([&] { otraClave->Adjuntar_Tabla(t.nombre); }), CodigoPropioBd::ClaveIncorrecta);
    }
    QStringList tablas;
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        tablas << t.nombre + QStringLiteral(".dat");
    tablas.sort();
    // The suite listing includes hidden entries and folders, so any extra file or leftover working
    // folder makes the two lists differ.
    EXPECT_EQ(s_ficheros, tablas) << "only the table files belong in the data folder";
}

TEST_F(PruebasDatosMuestra, CadaTablaTieneSuVersionYSuDefinicion)
{
    // Sorts a copy of the index list by name, because the order read back from a file need not
    // match the declared order.
    const auto indices = [](QList<tDefIndice> l) {
        std::sort(l.begin(), l.end(), [](const tDefIndice &a, const tDefIndice &b) { return a.nombre < b.nombre; });
        return l;
    };
    for (const tDefTabla &esperada : Definiciones_Tablas_Locales()) {
        SCOPED_TRACE(esperada.nombre.toStdString());
        EXPECT_EQ(s_bd->versionUsuario(esperada.nombre), esperada.versionUsuario);
        const tDefTabla leida = s_bd->leerDefinicion(esperada.nombre);
        EXPECT_EQ(leida.campoClave, esperada.campoClave);
        ASSERT_EQ(leida.campos.size(), esperada.campos.size());
        for (int i = 0; i < esperada.campos.size(); ++i) {
            const tDefCampo &a = leida.campos[i], &b = esperada.campos[i];
            EXPECT_EQ(a.nombre, b.nombre);
            // The enum is compared as int so that gtest can print both values when they differ.
            EXPECT_EQ(int(a.tipo), int(b.tipo)) << b.nombre.toStdString();
            // Field sizes are compared only for Texto fields; other types are checked by type
            // alone.
            if (b.tipo == tTipoCampo::Texto) {
                EXPECT_EQ(a.tamano, b.tamano) << b.nombre.toStdString();
            }
        }
        const QList<tDefIndice> li = indices(leida.indices), ei = indices(esperada.indices);
        ASSERT_EQ(li.size(), ei.size());
        for (int i = 0; i < ei.size(); ++i) {
            EXPECT_EQ(li[i].nombre, ei[i].nombre);
            EXPECT_EQ(li[i].campos, ei[i].campos) << ei[i].nombre.toStdString();
            EXPECT_EQ(li[i].unico, ei[i].unico) << ei[i].nombre.toStdString();
            // An index is expected to read back as case-insensitive only when it is declared so
            // and has at least one Texto or Memo field. A case-insensitive mark on an index
            // without text fields is expected to come back unset.
            const bool texto = std::any_of(ei[i].campos.begin(), ei[i].campos.end(), [&](const QString &c) {
                const tDefCampo *d = esperada.Campo(c);
                return d && (d->tipo == tTipoCampo::Texto || d->tipo == tTipoCampo::Memo);
            });
            EXPECT_EQ(li[i].sinMayusculas, ei[i].sinMayusculas && texto) << ei[i].nombre.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

TEST_F(PruebasDatosMuestra, CadaTablaTieneSusFilasMarcadasYSelladas)
{
    // Allowed row counts per table: BdMascotas exactly 4, BdBlobs exactly 1, BdConfig empty.
    struct Caso { const char *tabla; int minimo; int maximo; };
    const Caso casos[] = {
        {"BdEspecies", 9, 30}, {"BdRazas", 18, 80}, {"BdPaises", 190, 260}, {"BdGrupos", 14, 40},
        {"BdAgenda", 4, 12}, {"BdMascotas", 4, 4}, {"BdPpal", 50, 80}, {"BdBlobs", 1, 1}, {"BdConfig", 0, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        const tDefTabla &def = Definicion(c.tabla);
        const tResultadoBd filas = Sql(QStringLiteral("SELECT * FROM %1").arg(def.nombre));
        EXPECT_GE(filas.filas.size(), c.minimo);
        EXPECT_LE(filas.filas.size(), c.maximo);
        for (int i = 0; i < filas.filas.size(); ++i) {
            // Only tables that have the fPrueba field are checked, and then every row must have it
            // set.
            if (def.Campo(QStringLiteral("fPrueba"))) {
                EXPECT_TRUE(filas.Valor(i, QStringLiteral("fPrueba")).toBool()) << "row " << i;
            }
            // Tables without sCreadoPor skip the audit checks. The others need a valid creation
            // date, a modification date no earlier than it, and both user names filled in.
            if (!def.Campo(QStringLiteral("sCreadoPor")))
                continue;
            const QDateTime alta = filas.Valor(i, QStringLiteral("FechaCreacion")).toDateTime();
            EXPECT_TRUE(alta.isValid()) << "row " << i;
            EXPECT_GE(filas.Valor(i, QStringLiteral("FechaModif")).toDateTime(), alta) << "row " << i;
            EXPECT_FALSE(filas.Valor(i, QStringLiteral("sCreadoPor")).toString().isEmpty()) << "row " << i;
            EXPECT_FALSE(filas.Valor(i, QStringLiteral("sModificadoPor")).toString().isEmpty()) << "row " << i;
        }
    }
}

TEST_F(PruebasDatosMuestra, LasReferenciasApuntanAFilasDelTipoCorrecto)
{
    // funcion -1 accepts any row of the destination table; otherwise the target must also have
    // that pFuncion. siempre means the field may never be empty.
    struct Caso { const char *tabla; const char *campo; const char *destino; int funcion; bool siempre; };
    const Caso casos[] = {
        {"BdRazas", "pEspecie", "BdEspecies", -1, true},
        {"BdMascotas", "pEspecie", "BdEspecies", -1, true},
        {"BdMascotas", "pRaza", "BdRazas", -1, true},
        {"BdMascotas", "pSexo", "BdGrupos", Funcion::Sexos, true},
        {"BdMascotas", "pPropietario", "BdAgenda", Funcion::Agenda, true},
        {"BdPpal", "pMascota", "BdMascotas", -1, true},
        {"BdPpal", "pGrupo", "BdGrupos", Funcion::Eventos, true},
        {"BdPpal", "pContacto", "BdAgenda", Funcion::Agenda, false},
        {"BdAgenda", "pPais", "BdPaises", -1, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + "." + c.campo);
        // For BdMascotas.pSexo this adds " AND d.pFuncion = " followed by Funcion::Sexos. The
        // query then counts rows whose reference is non-zero but finds no row of that kind.
        const QString deTipo = c.funcion < 0 ? QString() : QStringLiteral(" AND d.pFuncion = %1").arg(c.funcion);
        // coalesce turns NULL into 0, so empty references are left out here and counted separately
        // below.
        EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM %1 t WHERE coalesce(t.%2, 0) <> 0 AND NOT EXISTS "
                                        "(SELECT 1 FROM %3 d WHERE d.Id = t.%2%4)")
                             .arg(c.tabla, c.campo, c.destino, deTipo)),
                  0)
            << "references to missing rows or rows of another kind";
        const qint64 vacias = Numero(QStringLiteral("SELECT count(*) FROM %1 WHERE coalesce(%2, 0) = 0").arg(c.tabla, c.campo));
        if (c.siempre) {
            EXPECT_EQ(vacias, 0);
        } else {
            // An optional reference must still be filled in on at least one row, so the field is
            // exercised.
            EXPECT_LT(vacias, Numero(QStringLiteral("SELECT count(*) FROM %1").arg(c.tabla))) << "never used";
        }
    }
    // Joins each pet to its breed; the breed's species must be the pet's own species.
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdMascotas m JOIN BdRazas r ON r.Id = m.pRaza "
                                    "WHERE r.pEspecie <> m.pEspecie")),
              0)
        << "a pet's breed belongs to another species";
    // All contacts have pFuncion 15, and groups hold only the two kinds 14 and 16 listed in the
    // catalog test.
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdAgenda WHERE pFuncion <> 15")), 0);
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdGrupos WHERE pFuncion NOT IN (14, 16)")), 0);

    // An attachment belongs to an existing record of the module it names.
    const tResultadoBd blobs = Sql(QStringLiteral("SELECT pFuncion, pRegistro FROM BdBlobs"));
    // Nombre_Bd_Funcion turns the attachment's function number into a table name. Only pets and
    // the diary may own attachments, and the owning row must exist exactly once.
    for (int i = 0; i < blobs.filas.size(); ++i) {
        const int funcion = blobs.Valor(i, QStringLiteral("pFuncion")).toInt();
        const QString tabla = Nombre_Bd_Funcion(funcion);
        ASSERT_TRUE(tabla == QLatin1String("BdMascotas") || tabla == QLatin1String("BdPpal")) << funcion;
        EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM %1 WHERE Id = ?").arg(tabla),
                         {blobs.Valor(i, QStringLiteral("pRegistro"))}),
                  1);
    }
}

TEST_F(PruebasDatosMuestra, LosCatalogosTienenLosNombresHabituales)
{
    // Each catalog must contain at least the listed names; extra names are allowed.
    struct Caso { const char *consulta; QStringList nombres; };
    const Caso casos[] = {
        {"SELECT sNombre FROM BdEspecies",
         {"Dog", "Cat", "Bird", "Rabbit", "Fish", "Reptile", "Rodent", "Horse", "Ferret"}},
        {"SELECT sNombre FROM BdGrupos WHERE pFuncion = 14",
         {"Vet visit", "Vaccination", "Deworming", "Weight", "Grooming", "Medication", "Food", "Purchase",
          "Insurance", "Training"}},
        {"SELECT sNombre FROM BdGrupos WHERE pFuncion = 16", {"Male", "Female", "Neutered male", "Spayed female"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.consulta);
        QStringList presentes;
        const tResultadoBd r = Sql(QString::fromLatin1(c.consulta));
        for (const auto &fila : r.filas)
            presentes << fila[0].toString();
        for (const QString &n : c.nombres)
            EXPECT_TRUE(presentes.contains(n)) << n.toStdString();
        // A set drops repeats, so the sizes differ exactly when a name repeats: ["Dog", "Cat",
        // "Dog"] gives 3 against 2.
        EXPECT_EQ(presentes.size(), QSet<QString>(presentes.begin(), presentes.end()).size()) << "repeated names";
    }
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdEspecies e WHERE "
                                    "(SELECT count(*) FROM BdRazas r WHERE r.pEspecie = e.Id) < 2")),
              0)
        << "every species has a few breeds";
    // coalesce(sTelefono, sMovil, '') takes sTelefono whenever it is not NULL, so an empty but
    // non-null sTelefono counts as no telephone, even when sMovil is set.
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdAgenda WHERE coalesce(mDireccion, '') = '' OR "
                                    "coalesce(sEmail, '') = '' OR coalesce(sTelefono, sMovil, '') = ''")),
              0)
        << "every contact has an address, a telephone and an e-mail";
    EXPECT_GE(Numero(QStringLiteral("SELECT count(*) FROM BdAgenda WHERE sWeb LIKE 'https://%'")), 3);
}

TEST_F(PruebasDatosMuestra, LosPaisesSonUnicosSinMirarMayusculasYCaben)
{
    // Names are compared in upper case, so "spain" and "Spain" count as the same country. Each
    // name must be non-blank, have no surrounding spaces and be at most 25 characters long.
    const tResultadoBd r = Sql(QStringLiteral("SELECT sNombre FROM BdPaises"));
    QSet<QString> vistos;
    for (const auto &fila : r.filas) {
        const QString nombre = fila[0].toString();
        EXPECT_FALSE(nombre.trimmed().isEmpty());
        EXPECT_EQ(nombre, nombre.trimmed());
        EXPECT_LE(nombre.size(), 25) << nombre.toStdString();
        EXPECT_FALSE(vistos.contains(nombre.toUpper())) << nombre.toStdString();
        vistos.insert(nombre.toUpper());
    }
    EXPECT_GE(vistos.size(), 190);
    for (const char *pais : {"Spain", "United Kingdom", "United States", "Mexico", "Japan"})
        EXPECT_TRUE(vistos.contains(QString::fromLatin1(pais).toUpper())) << pais;
}

TEST_F(PruebasDatosMuestra, ElDiarioCubreVariosAniosConValoresExactos)
{
    // The join brings in each pet's birth date, and ordering by Fecha makes the first and last
    // rows the ends of the diary.
    const tResultadoBd r = Sql(QStringLiteral("SELECT p.Fecha, p.pGrupo, p.Real, p.Moneda, p.mVinculo, p.Imagen, "
                                              "m.FechaNacimiento FROM BdPpal p JOIN BdMascotas m ON m.Id = p.pMascota "
                                              "ORDER BY p.Fecha"));
    ASSERT_GE(r.filas.size(), 50);
    const QDateTime primera = r.Valor(0, QStringLiteral("Fecha")).toDateTime();
    const QDateTime ultima = r.Valor(int(r.filas.size()) - 1, QStringLiteral("Fecha")).toDateTime();
    // 3 * 365 = 1095 days, so the entries span about three years. No entry may lie in the future.
    EXPECT_GE(primera.daysTo(ultima), 3 * 365);
    EXPECT_LE(ultima, QDateTime::currentDateTime());
    const qint64 peso = Id_Evento(QStringLiteral("Weight"));
    int pesos = 0, costes = 0, vinculos = 0, imagenes = 0;
    for (int i = 0; i < r.filas.size(); ++i) {
        SCOPED_TRACE(r.Valor(i, QStringLiteral("Fecha")).toString().toStdString());
        EXPECT_GE(r.Valor(i, QStringLiteral("Fecha")).toDateTime().date(),
                  r.Valor(i, QStringLiteral("FechaNacimiento")).toDate())
            << "an entry before the pet was born";
        const QVariant real = r.Valor(i, QStringLiteral("Real"));
        // Entries of the Weight event must carry a positive Real value.
        if (r.Valor(i, QStringLiteral("pGrupo")).toLongLong() == peso) {
            ++pesos;
            EXPECT_GT(real.toDouble(), 0.0);
        }
        const QVariant importe = r.Valor(i, QStringLiteral("Moneda"));
        if (!importe.isNull()) {
            ++costes;
            ASSERT_EQ(importe.userType(), qMetaTypeId<tMoneda>());
            // An amount must be positive, and its Diezmilesimas value must be a multiple of 100:
            // 2193600 passes, 2193650 fails.
            EXPECT_GT(importe.value<tMoneda>().Diezmilesimas(), 0);
            EXPECT_EQ(importe.value<tMoneda>().Diezmilesimas() % 100, 0) << "amounts are whole cents";
        }
        const QString vinculo = r.Valor(i, QStringLiteral("mVinculo")).toString();
        if (!vinculo.isEmpty()) {
            ++vinculos;
            EXPECT_TRUE(vinculo.startsWith(QLatin1String("https://"))) << vinculo.toStdString();
        }
        imagenes += r.Valor(i, QStringLiteral("Imagen")).isNull() ? 0 : 1;
    }
    EXPECT_GE(pesos, 10);
    EXPECT_GE(costes, 10);
    EXPECT_GE(vinculos, 2);
    EXPECT_GE(imagenes, 3);
    // Pictures are required on at least three entries but not on all of them.
    EXPECT_LT(imagenes, r.filas.size()) << "only some entries carry a picture";

    // A known amount comes back exactly, never through a binary float.
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdPpal WHERE Moneda = ?"),
                     {QVariant::fromValue(*tMoneda::De_Texto(QStringLiteral("219.36")))}),
              1);
}

// ---------------------------------------------------------------------------------------------
// Pictures, documents and the spreadsheet

TEST_F(PruebasDatosMuestra, LasImagenesSeCarganYCadaMascotaTieneSuColor)
{
    // In both tables, every stored picture must decode as an image at least 100 pixels wide.
    for (const char *tabla : {"BdMascotas", "BdPpal"}) {
        const tResultadoBd r = Sql(QStringLiteral("SELECT Id, Imagen FROM %1 WHERE Imagen IS NOT NULL").arg(tabla));
        EXPECT_FALSE(r.filas.isEmpty()) << tabla;
        for (const auto &fila : r.filas) {
            const QImage imagen = QImage::fromData(fila[1].toByteArray());
            EXPECT_FALSE(imagen.isNull()) << tabla << " " << fila[0].toLongLong();
            EXPECT_GE(imagen.width(), 100);
        }
    }
    // Every pet has a picture, so each pet gets a background sample below.
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdMascotas WHERE Imagen IS NULL")), 0);
    const tResultadoBd mascotas = Sql(QStringLiteral("SELECT Imagen FROM BdMascotas"));
    QList<QColor> fondos;
    for (const auto &fila : mascotas.filas)
        fondos << QImage::fromData(fila[0].toByteArray()).pixelColor(3, 3);
    for (int i = 0; i < fondos.size(); ++i)
        for (int j = i + 1; j < fondos.size(); ++j) {
            // Sum of the RGB differences. For example, (200,100,50) against (210,110,60) gives 30,
            // which fails because it must exceed 30.
            const int distancia = std::abs(fondos[i].red() - fondos[j].red())
                + std::abs(fondos[i].green() - fondos[j].green()) + std::abs(fondos[i].blue() - fondos[j].blue());
            EXPECT_GT(distancia, 30) << "pets " << i << " and " << j << " look alike";
        }
}

TEST_F(PruebasDatosMuestra, LosDocumentosSonTextoRtf)
{
    // Every pet has an RTF document, and at least one diary entry has one.
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdMascotas WHERE coalesce(mDocRtf, '') = ''")), 0);
    EXPECT_GE(Numero(QStringLiteral("SELECT count(*) FROM BdPpal WHERE coalesce(mDocRtf, '') <> ''")), 1);
    for (const char *tabla : {"BdMascotas", "BdPpal"}) {
        const tResultadoBd r = Sql(QStringLiteral("SELECT Id, mDocRtf FROM %1 WHERE coalesce(mDocRtf, '') <> ''").arg(tabla));
        for (const auto &fila : r.filas) {
            SCOPED_TRACE(std::string(tabla) + " " + std::to_string(fila[0].toLongLong()));
            const QString rtf = fila[1].toString();
            EXPECT_TRUE(rtf.startsWith(QLatin1String("{\\rtf")));
            EXPECT_TRUE(rtf.endsWith(QLatin1Char('}')));
            EXPECT_TRUE(Llaves_Equilibradas(rtf));
            // Every character must be below 0x80.
            EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](QChar c) { return c.unicode() < 0x80; }))
                << "RTF text is 7-bit; other characters go escaped";
        }
    }
}

TEST_F(PruebasDatosMuestra, LaHojaDeCalculoEsUnLibroDeUnaMascota)
{
    // Exactly one attachment row is expected, and it must be the spreadsheet.
    const tResultadoBd r = Sql(QStringLiteral("SELECT TipoBlob, pFuncion, pRegistro, sNombre, Blob FROM BdBlobs"));
    ASSERT_EQ(r.filas.size(), 1);
    // TipoBlob 2 marks a spreadsheet.
    EXPECT_EQ(r.Valor(0, QStringLiteral("TipoBlob")).toInt(), 2) << "a spreadsheet";
    EXPECT_EQ(r.Valor(0, QStringLiteral("pFuncion")).toInt(), Funcion::Mascotas);
    EXPECT_EQ(Numero(QStringLiteral("SELECT count(*) FROM BdMascotas WHERE Id = ?"), {r.Valor(0, QStringLiteral("pRegistro"))}), 1);
    const QVariant nombre = r.Valor(0, QStringLiteral("sNombre"));
    // The name must be an empty string, not NULL. The null check is what tells the two apart,
    // because both convert to an empty QString.
    EXPECT_FALSE(nombre.isNull()) << "a record's spreadsheet is found by an empty name";
    EXPECT_EQ(nombre.toString(), QString());
    const QByteArray libro = r.Valor(0, QStringLiteral("Blob")).toByteArray();
    // An xlsx workbook is a zip file, which starts with the local header "PK\x03\x04". Zip headers
    // store part names uncompressed, so a plain byte search finds them.
    EXPECT_TRUE(libro.startsWith("PK\x03\x04"));
    for (const char *parte : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_TRUE(libro.contains(parte)) << parte;
}

// ---------------------------------------------------------------------------------------------
// The tool

TEST_F(PruebasDatosMuestra, OtraEjecucionDaLasMismasFilas)
{
    // A second run into a fresh folder must give row-for-row the same content as the shared run,
    // including picture hashes and money values.
    CarpetaTemporal otra;
    const QString datos = otra.fichero(QStringLiteral("Datos"));
    const tEjecucion e = Ejecutar_Herramienta({datos});
    ASSERT_EQ(e.codigo, 0) << e.errores.toStdString();
    auto bd = Abrir(datos, {Clave_Para(otra.ruta())});
    Esperar_Mismas_Filas(*bd, *s_bd);
}

TEST_F(PruebasDatosMuestra, LaCompilacionDejaLosMismosDatosJuntoAlPrograma)
{
    // VANDOLIN_BIN_DIR is the build output folder. The data there must have every table file and
    // match a fresh run, opened with the password in force for that folder.
    const QString datos = QStringLiteral(VANDOLIN_BIN_DIR "/Datos");
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        EXPECT_TRUE(QFile::exists(QDir(datos).filePath(t.nombre + QStringLiteral(".dat")))) << t.nombre.toStdString();
    auto bd = Abrir(datos, {Clave_Para(QStringLiteral(VANDOLIN_BIN_DIR))});
    Esperar_Mismas_Filas(*bd, *s_bd);
}

TEST_F(PruebasDatosMuestra, UnaCarpetaConTablasSeRechazaSinTocarla)
{
    // One name matches a table exactly and one differs only in case; the tool must refuse the
    // folder in both cases.
    for (const char *existente : {"BdPaises.dat", "bdmascotas.DAT"}) {
        SCOPED_TRACE(existente);
        CarpetaTemporal programa;
        const QString nombre = QStringLiteral("Datos/") + QString::fromLatin1(existente);
        programa.escribir(nombre, "the user's own data");
        programa.escribir(QStringLiteral("Datos/notas.txt"), "kept");
        const tEjecucion e = Ejecutar_Herramienta({programa.fichero(QStringLiteral("Datos"))});
        // Exit code 1, with the offending file named in the error output. The planted file keeps
        // its content byte for byte.
        EXPECT_EQ(e.codigo, 1);
        EXPECT_TRUE(e.errores.contains(QString::fromLatin1(existente))) << e.errores.toStdString();
        EXPECT_EQ(programa.leer(nombre), QByteArray("the user's own data"));
        // Two files are expected: the planted table file and notas.txt.
        EXPECT_EQ(QDir(programa.fichero(QStringLiteral("Datos"))).entryList(QDir::Files).size(), 2)
            << "no table file was added";
        // Only the Datos folder may remain in the program folder after the refusal.
        EXPECT_EQ(QDir(programa.ruta()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Datos")})
            << "no working folder is left behind";
    }
}

TEST_F(PruebasDatosMuestra, SinUnaSolaCarpetaMuestraElUso)
{
    // No arguments and two arguments must both give exit code 2 and a usage message on standard
    // error.
    for (const QStringList &argumentos : {QStringList{}, QStringList{QStringLiteral("a"), QStringLiteral("b")}}) {
        const tEjecucion e = Ejecutar_Herramienta(argumentos);
        EXPECT_EQ(e.codigo, 2);
        EXPECT_TRUE(e.errores.contains(QLatin1String("Usage"))) << e.errores.toStdString();
    }
}

TEST_F(PruebasDatosMuestra, UsaLaClaveDeTablasDeLaCarpetaDelPrograma)
{
    CarpetaTemporal programa;
    // A Secretos.ini in the program folder sets its own table password. The tool must encrypt with
    // it, Clave_Para must read it back, and the built-in password, taken from a folder without
    // Secretos.ini, must be refused.
    programa.escribir(QStringLiteral("Secretos.ini"), "[Secretos]\nClaveTablas=\"a password of this install\"\n");
    const QString datos = programa.fichero(QStringLiteral("Datos"));
    const tEjecucion e = Ejecutar_Herramienta({datos});
    ASSERT_EQ(e.codigo, 0) << e.errores.toStdString();
    ASSERT_EQ(Clave_Para(programa.ruta()), QStringLiteral("a password of this install"));
    auto propia = Abrir(datos, {QStringLiteral("a password of this install")});
    EXPECT_NO_THROW(propia->ejecutar(QStringLiteral("SELECT count(*) FROM BdMascotas")));
    CarpetaTemporal sinSecretos;
    auto incorporada = Abrir(datos, {Clave_Para(sinSecretos.ruta())});
    EXPECT_EQ(Codigo_De([&] { incorporada->Adjuntar_Tabla(QStringLiteral("BdMascotas")); }),
              CodigoPropioBd::ClaveIncorrecta);
}

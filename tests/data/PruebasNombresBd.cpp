// Table names of modules and upgrade slots, the two temporary folders (where they lie, and how
// they are prepared, emptied and removed) and the built-in table passwords with their override
// from Secretos.ini.

#include "data/EstructuraBd.h"
#include "data/NombresBd.h"
#include "settings/Secretos.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// A program folder "prog" with the program file, a user folder "usuario" (not created), an
// application-data root "appdata" and a switch for the removable-drive answer.
class InstalacionPrueba : public ::testing::Test
{
protected:
    // The program file is written before iniciar so the program setup points at a file that
    // exists; the user folder "usuario" is named but never created here, which
    // PrepararCreaLaCarpetaConSusPadres relies on.
    void SetUp() override
    {
        dir.escribir("prog/vandolin", "binary");
        iniciar();
    }

    // An empty handler is installed after each test so that no warning handler set during one test
    // stays in place for the next.
    void TearDown() override { Instalar_Manejador_Avisos({}); }

    // Rebuilds the whole environment on each call: the program file, the user folder (an empty
    // string when conCarpetaUsuario is false, used for the "no user folder" case) and the
    // temporaries environment. The esExtraible callback captures this and reads extraible when it
    // is called, so a test can change extraible after SetUp without calling iniciar again, as
    // EnUnidadExtraibleNadaSeCreaJuntoAlPrograma does.
    void iniciar(bool conCarpetaUsuario = true)
    {
        EntornoPrograma programa;
        programa.ficheroPrograma = dir.fichero("prog/vandolin");
        Inicializar_Programa(programa);
        Establecer_Carpeta_Usuario(conCarpetaUsuario ? dir.fichero("usuario") : QString());
        // A second EntornoPrograma carries only the application-data root and the removable-drive
        // callback for Fijar_Entorno_Temporales.
        EntornoPrograma temporales;
        temporales.carpetaDatosAplicacion = dir.fichero("appdata");
        // Every folder asked about is appended to preguntadas in call order, so tests can check
        // which folder was asked first.
        temporales.esExtraible = [this](const QString &carpeta) {
            preguntadas << carpeta;
            return extraible;
        };
        Fijar_Entorno_Temporales(temporales);
    }

    // cleanPath makes expected paths comparable with those returned by Carpeta_Temp,
    // Carpeta_Datos_Temp and Fichero_Secretos, whatever redundant separators dir.fichero leaves.
    QString ruta(const QString &relativa) const { return QDir::cleanPath(dir.fichero(relativa)); }

    pruebas::CarpetaTemporal dir;
    // False by default, so every test starts in the fixed-drive layout unless it sets this.
    bool extraible = false;
    QStringList preguntadas;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Names

TEST(NombresBd, TablaDeCadaFuncion)
{
    // An empty table name marks module numbers with no table: 0, 4, 10, 17 and the out-of-range -1
    // and 1000. Two modules can share a table: 2 and 3 both give BdPpal, and 14 and 16 both give
    // BdGrupos.
    const QList<QPair<int, QString>> casos = {
        {0, ""},           {1, "BdMascotas"}, {2, "BdPpal"},     {3, "BdPpal"},   {4, ""},
        {10, ""},          {11, "BdEspecies"}, {12, "BdRazas"},  {13, "BdPaises"}, {14, "BdGrupos"},
        {15, "BdAgenda"},  {16, "BdGrupos"},  {17, ""},          {-1, ""},        {1000, ""},
    };
    for (const auto &[funcion, tabla] : casos)
        EXPECT_EQ(Nombre_Bd_Funcion(funcion), tabla) << "module " << funcion;
}

TEST(NombresBd, TablaYVersionDeCadaRanura)
{
    struct Caso { int ranura; const char *tabla; int version; };
    // Slot numbers are offset from module numbers: slot 0 is BdMascotas, where module 1 is, and
    // slot 10 is BdEspecies, where module 11 is. Slot 0 is the only slot that expects version 2,
    // and slots with no table still expect version 1.
    const QList<Caso> casos = {
        {0, "BdMascotas", 2}, {1, "BdPpal", 1},     {2, "BdPpal", 1},   {3, "", 1},         {9, "", 1},
        {10, "BdEspecies", 1}, {11, "BdRazas", 1}, {12, "BdPaises", 1}, {13, "BdGrupos", 1}, {14, "BdAgenda", 1},
        {15, "BdGrupos", 1},  {16, "", 1},         {17, "", 1},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(Nombre_Bd_Ranura(c.ranura), QString::fromLatin1(c.tabla)) << "slot " << c.ranura;
        EXPECT_EQ(Version_Esperada_Ranura(c.ranura), c.version) << "slot " << c.ranura;
    }
    // Both ends just outside the slot range, -1 and NumRanurasBd itself, give no name.
    EXPECT_EQ(Nombre_Bd_Ranura(-1), QString());
    EXPECT_EQ(Nombre_Bd_Ranura(NumRanurasBd), QString());
}

// ---------------------------------------------------------------------------------------------
// Where the temporary folders lie

TEST_F(InstalacionPrueba, CarpetasTemporalesSegunLaUnidadDelPrograma)
{
    // base is the folder under the test directory that is expected to hold both Temp and DatosTemp
    // in that case.
    struct Caso
    {
        const char *nombre;
        bool extraible;
        bool multiusuario;
        bool conCarpetaUsuario;
        const char *base;
    };
    const QList<Caso> casos = {
        {"fixed drive: user folder", false, false, true, "usuario"},
        {"fixed drive, no user folder: program folder", false, false, false, "prog"},
        {"removable drive: application data", true, false, true, "appdata/VandolinSoft/Vandolin_Eng"},
        {"removable drive, multi-user: application data", true, true, true, "appdata/VandolinSoft/VandolinMU_Eng"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The multi-user marker is removed at the start of every case so that the multi-user case
        // cannot leak into a later one. Its presence is what moves the application-data folder
        // from Vandolin_Eng to VandolinMU_Eng.
        QFile::remove(dir.fichero("prog/vandolin.mu"));
        if (c.multiusuario)
            dir.escribir("prog/vandolin.mu", "");
        extraible = c.extraible;
        // iniciar runs after the marker and the flag are in place, so the new environment sees
        // them. preguntadas is cleared afterwards, so only the questions asked by the two lookups
        // below are counted.
        iniciar(c.conCarpetaUsuario);
        preguntadas.clear();
        EXPECT_EQ(Carpeta_Temp(), ruta(QString::fromLatin1(c.base) + "/Temp"));
        EXPECT_EQ(Carpeta_Datos_Temp(), ruta(QString::fromLatin1(c.base) + "/DatosTemp"));
        // The drive question must be asked, and asked first about the program folder, even in the
        // fixed-drive cases. Comparing through QDir tolerates differences in how the path is
        // spelled.
        ASSERT_FALSE(preguntadas.isEmpty());
        EXPECT_TRUE(QDir(preguntadas.first()) == QDir(dir.fichero("prog"))) << preguntadas.first().toStdString();
    }
}

TEST_F(InstalacionPrueba, EnUnidadExtraibleNadaSeCreaJuntoAlPrograma)
{
    extraible = true;
    ASSERT_TRUE(Preparar_Carpeta_Temp());
    ASSERT_TRUE(Preparar_Carpeta_Datos_Temp());
    EXPECT_TRUE(QFileInfo(ruta("appdata/VandolinSoft/Vandolin_Eng/Temp")).isDir());
    EXPECT_TRUE(QFileInfo(ruta("appdata/VandolinSoft/Vandolin_Eng/DatosTemp")).isDir());
    // The only entry left in prog is the program file itself, and usuario is still absent, so
    // nothing was created outside the application-data root.
    EXPECT_EQ(QDir(dir.fichero("prog")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"vandolin"});
    EXPECT_FALSE(QFileInfo::exists(dir.fichero("usuario")));
}

// ---------------------------------------------------------------------------------------------
// Preparing, emptying and removing: the same rules for both folders

namespace {

// Plain function pointers let the same parameterised tests run against both folders. nombre is
// both the folder name under usuario and the test-name suffix.
struct CarpetaTemporalPrograma
{
    const char *nombre;
    QString (*ruta)();
    bool (*preparar)();
    bool (*vaciar)();
    bool (*eliminar)();
};

const CarpetaTemporalPrograma CarpetasTemporales[] = {
    {"Temp", Carpeta_Temp, Preparar_Carpeta_Temp, Vaciar_Carpeta_Temp, Eliminar_Carpeta_Temp},
    {"DatosTemp", Carpeta_Datos_Temp, Preparar_Carpeta_Datos_Temp, Vaciar_Carpeta_Datos_Temp,
     Eliminar_Carpeta_Datos_Temp},
};

// Deriving from InstalacionPrueba puts every case in the fixed-drive layout with a user folder, so
// carpeta() resolves to usuario/<nombre>.
class CicloCarpetaTemporal : public InstalacionPrueba, public ::testing::WithParamInterface<CarpetaTemporalPrograma>
{
protected:
    QString carpeta() const { return GetParam().ruta(); }
    // Three leftovers of different kinds: a table file, a file without an extension and a hidden
    // dot-file. They show that preparing and emptying remove every file, not only *.dat files.
    // Writing them also creates usuario and the folder itself.
    void sembrar() const
    {
        dir.escribir(QStringLiteral("usuario/%1/BdMascotas.dat").arg(GetParam().nombre), "left by an interrupted run");
        dir.escribir(QStringLiteral("usuario/%1/sin_extension").arg(GetParam().nombre), "x");
        dir.escribir(QStringLiteral("usuario/%1/.oculto").arg(GetParam().nombre), "y");
    }
    // QDir::Hidden is needed for .oculto to be counted, so the count is 3 right after sembrar.
    // Folders are never counted.
    int ficheros() const { return int(QDir(carpeta()).entryList(QDir::Files | QDir::Hidden).size()); }
};

// Gives test names such as Carpetas/CicloCarpetaTemporal.PrepararCreaLaCarpetaConSusPadres/Temp.
std::string nombreCarpeta(const ::testing::TestParamInfo<CarpetaTemporalPrograma> &info)
{
    return info.param.nombre;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Carpetas, CicloCarpetaTemporal, ::testing::ValuesIn(CarpetasTemporales), nombreCarpeta);

TEST_P(CicloCarpetaTemporal, PrepararDejaVaciaLaCarpetaDeUnaEjecucionInterrumpida)
{
    sembrar();
    ASSERT_EQ(ficheros(), 3);
    EXPECT_TRUE(GetParam().preparar());
    EXPECT_TRUE(QFileInfo(carpeta()).isDir());
    EXPECT_EQ(ficheros(), 0);
}

TEST_P(CicloCarpetaTemporal, PrepararCreaLaCarpetaConSusPadres)
{
    ASSERT_FALSE(QFileInfo::exists(dir.fichero("usuario")));
    EXPECT_TRUE(GetParam().preparar());
    EXPECT_TRUE(QFileInfo(carpeta()).isDir());
}

// A regular file at the folder's path makes preparar fail and is not overwritten. vaciar and
// eliminar still report success, and the file keeps its bytes.
TEST_P(CicloCarpetaTemporal, UnFicheroQueOcupaElNombreNoSeToca)
{
    dir.escribir(QStringLiteral("usuario/%1").arg(GetParam().nombre), "a user's file");
    EXPECT_FALSE(GetParam().preparar());
    EXPECT_EQ(dir.leer(QStringLiteral("usuario/%1").arg(GetParam().nombre)), QByteArray("a user's file"));
    EXPECT_TRUE(GetParam().vaciar());
    EXPECT_TRUE(GetParam().eliminar());
    EXPECT_EQ(dir.leer(QStringLiteral("usuario/%1").arg(GetParam().nombre)), QByteArray("a user's file"));
}

TEST_P(CicloCarpetaTemporal, VaciarBorraLosFicherosYDejaLaCarpeta)
{
    EXPECT_TRUE(GetParam().vaciar()); // missing: nothing to do, nothing created
    EXPECT_FALSE(QFileInfo::exists(carpeta()));
    sembrar();
    EXPECT_TRUE(GetParam().vaciar());
    EXPECT_TRUE(QFileInfo(carpeta()).isDir());
    EXPECT_EQ(ficheros(), 0);
}

TEST_P(CicloCarpetaTemporal, EliminarQuitaLaCarpetaConSusFicheros)
{
    EXPECT_TRUE(GetParam().eliminar()); // missing: nothing to do
    sembrar();
    // Removal takes the folder and its seeded files, but the parent usuario stays.
    EXPECT_TRUE(GetParam().eliminar());
    EXPECT_FALSE(QFileInfo::exists(carpeta()));
    EXPECT_TRUE(QFileInfo(dir.fichero("usuario")).isDir());
}

// ---------------------------------------------------------------------------------------------
// Table passwords

TEST_F(InstalacionPrueba, ClavesIncorporadasNoSeLeenEnElPrograma)
{
    // Only the form of the built-in passwords is checked: at least 12 characters each, different
    // from each other, and printable ASCII.
    const QString actual = Clave_Tablas(), antigua = Clave_Tablas_Antigua();
    EXPECT_GE(actual.size(), 12);
    EXPECT_GE(antigua.size(), 12);
    EXPECT_NE(actual, antigua);
    for (const QChar c : actual + antigua)
        EXPECT_TRUE(c.isPrint() && c.unicode() < 128) << "unexpected character in a built-in password";

    // This test program holds the masked values; neither password stands in it as text.
    QFile programa(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(programa.open(QIODevice::ReadOnly));
    const QByteArray binario = programa.readAll();
    ASSERT_GT(binario.size(), 0);
    // Each password is searched for in the test executable both as UTF-8 and as its raw UTF-16
    // code units. clave.size() * 2 bytes are taken from utf16(), in host byte order.
    for (const QString &clave : {actual, antigua}) {
        EXPECT_FALSE(binario.contains(clave.toUtf8()));
        const QByteArray utf16(reinterpret_cast<const char *>(clave.utf16()), clave.size() * 2);
        EXPECT_FALSE(binario.contains(utf16));
    }
}

TEST_F(InstalacionPrueba, ClavesDesdeElFicheroDeSecretos)
{
    // The built-in values are read before any Secretos.ini exists. They are the expected values in
    // the cases that keep them.
    const QString actual = Clave_Tablas(), antigua = Clave_Tablas_Antigua();
    struct Caso
    {
        const char *nombre;
        QByteArray ini;
        QString esperadaActual;
        QString esperadaAntigua;
    };
    // The cases cover a non-ASCII character and '#' kept as part of a value, an empty value
    // falling back to the built-in one, a quoted value keeping its comma and semicolon, and a key
    // under another section being ignored.
    const QList<Caso> casos = {
        {"no file", QByteArray(), actual, antigua},
        {"both replaced", "[Secretos]\nClaveTablas=Otra clave ñ 1\nClaveTablasAntigua=vieja#2\n", "Otra clave ñ 1", "vieja#2"},
        {"only the current one", "[Secretos]\nClaveTablas=solo-esta\n", "solo-esta", antigua},
        {"empty value keeps the built-in one", "[Secretos]\nClaveTablas=\n", actual, antigua},
        {"quoted comma", "[Secretos]\nClaveTablas=\"a,b;c\"\n", "a,b;c", antigua},
        {"other section", "[Otros]\nClaveTablas=no\n", actual, antigua},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The file is removed at the start of each case so that an earlier case's file never
        // answers for the next one. The check after the loop shows that it lies in prog, beside
        // the program.
        QFile::remove(Fichero_Secretos());
        // A null ini, used only in the "no file" case, writes no file at all.
        if (!c.ini.isNull())
            dir.escribir("prog/Secretos.ini", c.ini);
        // No re-initialisation happens between cases, so the passwords are expected to follow the
        // file written for this case.
        EXPECT_EQ(Clave_Tablas(), c.esperadaActual);
        EXPECT_EQ(Clave_Tablas_Antigua(), c.esperadaAntigua);
    }
    EXPECT_EQ(Fichero_Secretos(), ruta("prog/Secretos.ini"));
}

TEST_F(InstalacionPrueba, ValorIlegibleSeAnotaSinMostrarlo)
{
    // The user folder is created first because the error log is expected inside it.
    QDir().mkpath(dir.fichero("usuario"));
    const QString actual = Clave_Tablas();
    // The unquoted comma makes the value unreadable, unlike the quoted case above. The built-in
    // password must stay, and the log must name the key without showing either the bad value or
    // the built-in password.
    dir.escribir("prog/Secretos.ini", "[Secretos]\nClaveTablas=parte1, parte2\n");
    EXPECT_EQ(Clave_Tablas(), actual);
    // Only the file name is taken from Fichero_Errores; the log is read from the user folder.
    const QString log = QString::fromUtf8(dir.leer("usuario/" + QFileInfo(Fichero_Errores()).fileName()));
    EXPECT_TRUE(log.contains("ClaveTablas")) << log.toStdString();
    EXPECT_FALSE(log.contains("parte1"));
    EXPECT_FALSE(log.contains(actual));
}

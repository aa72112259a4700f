/*
 * Google Tests for the program-shell functions: product titles and version text, where the user
 * folder goes, paths of the per-user files, database detection, the missing-database warning,
 * folder choosing and the single-instance guard. Most tests build a throwaway install through
 * InstalacionPrueba, whose entorno() gives the program path, arguments, application-data root and
 * removable-drive callback. Inicializar_Programa and Establecer_Carpeta_Usuario set state that
 * later calls such as Titulo_Programa and Carpeta_Usuario read, so tests set them before
 * asserting.
 */
#include "shell/InstanciaUnica.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// A program folder with the program file in it, an application-data root and a switch for the
// removable-drive answer.
struct InstalacionPrueba
{
    pruebas::CarpetaTemporal dir;
    // Read by the lambda in entorno() when it is called, so setting it after construction still
    // changes the removable-drive answer.
    bool extraible = false;

    // Marker files such as vandolin.pt or vandolin.mu are written beside this program file.
    InstalacionPrueba() { dir.escribir("prog/vandolin", "binary"); }

    QString carpetaPrograma() const { return dir.fichero("prog"); }

    EntornoPrograma entorno(const QStringList &args = {}) const
    {
        EntornoPrograma e;
        e.ficheroPrograma = dir.fichero("prog/vandolin");
        e.argumentos = args;
        e.carpetaDatosAplicacion = dir.fichero("xdg");
        // Captures this, so the environment must not outlive the InstalacionPrueba that built it.
        e.esExtraible = [this](const QString &) { return extraible; };
        return e;
    }
};

} // namespace

TEST(Programa, TituloVersionYLeyendas)
{
    InstalacionPrueba inst;
    Inicializar_Programa(inst.entorno());
    // The version text is expected to be exactly four characters long.
    EXPECT_EQ(Texto_Version().size(), 4);
    EXPECT_EQ(Titulo_Producto(), Nombre_Producto() + ' ' + Edicion_Producto());
    EXPECT_EQ(Titulo_Programa(), Titulo_Producto() + ' ' + Texto_Version());
    EXPECT_EQ(Titulo_Ventana_Principal("srv"), Titulo_Producto() + ' ' + Texto_Version() + " [srv]");
    EXPECT_EQ(Nombre_Fichero_Pak(), Titulo_Producto() + ".pak");

    // A vandolin.mu file beside the program turns on multiuser mode after re-initialising, which
    // adds "Multiuser" to the program title but not the window title.
    inst.dir.escribir("prog/vandolin.mu", "");
    Inicializar_Programa(inst.entorno());
    EXPECT_TRUE(Es_Multiusuario());
    EXPECT_EQ(Titulo_Programa(), Titulo_Producto() + " Multiuser " + Texto_Version());
    EXPECT_EQ(Titulo_Ventana_Principal(), Titulo_Producto() + ' ' + Texto_Version());
}

TEST(Programa, ReglaCarpetaUsuario)
{
    struct Caso
    {
        const char *nombre;
        bool marcadorPt;
        bool extraible;
        QStringList args;
        bool juntoAlPrograma;
    };
    // The folder sits beside the program for a .pt marker, a removable drive, or a first argument
    // equal to "local" in any letter case; "local" in second place or "locale" do not count.
    const Caso casos[] = {
        {"normal", false, false, {}, false},
        {"portable marker", true, false, {}, true},
        {"removable drive", false, true, {}, true},
        {"local", false, false, {"local"}, true},
        {"LOCAL in capitals", false, false, {"LoCaL"}, true},
        {"local only as first parameter", false, false, {"x", "local"}, false},
        {"other parameter", false, false, {"locale"}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A fresh install for each case keeps one case's marker file out of the next.
        InstalacionPrueba inst;
        inst.extraible = c.extraible;
        if (c.marcadorPt)
            inst.dir.escribir("prog/vandolin.pt", "");
        const QString carpeta = Calcular_Carpeta_Usuario(inst.entorno(c.args), false);
        if (c.juntoAlPrograma) {
            EXPECT_EQ(carpeta, inst.carpetaPrograma());
        } else {
            // Otherwise the folder is the product folder under the application-data root, and the
            // call is expected to create it.
            EXPECT_EQ(carpeta, inst.dir.fichero("xdg/") + Nombre_Carpeta_Producto(false));
            EXPECT_TRUE(QDir(carpeta).exists());
        }
    }
}

TEST(Programa, CarpetaProductoPorTipoDeInstalacion)
{
    EXPECT_EQ(Nombre_Carpeta_Producto(false), Carpeta_Fabricante() + "/Vandolin_Eng");
    EXPECT_EQ(Nombre_Carpeta_Producto(true), Carpeta_Fabricante() + "/VandolinMU_Eng");
}

TEST(Programa, FicherosDelUsuario)
{
    InstalacionPrueba inst;
    Inicializar_Programa(inst.entorno());
    // Before the user folder is set, the program folder stands in for it.
    EXPECT_EQ(Carpeta_Usuario(), inst.carpetaPrograma());
    // Set with a trailing slash but read back without one; the language file stays in the program
    // folder while the other files follow the user folder.
    Establecer_Carpeta_Usuario(inst.dir.fichero("user/"));
    EXPECT_EQ(Carpeta_Usuario(), inst.dir.fichero("user"));
    EXPECT_EQ(Carpeta_Datos(), inst.dir.fichero("user/Datos"));
    EXPECT_EQ(Fichero_Opciones(), inst.dir.fichero("user/Vandolin.opc"));
    EXPECT_EQ(Fichero_Errores(), inst.dir.fichero("user/Vandolin_errores.txt"));
    EXPECT_EQ(Fichero_Ubicaciones(), inst.dir.fichero("user/vandolin.ini"));
    EXPECT_EQ(Fichero_Idioma(), inst.dir.fichero("prog/vandolin_eng.dat"));
}

TEST(Programa, TieneBasesDeDatos)
{
    pruebas::CarpetaTemporal dir;
    // An empty path, an empty folder and a folder of unrelated files all report no databases; the
    // pak file alone, or a file such as BdMascotas.dat, is enough.
    EXPECT_FALSE(Tiene_Bases_Datos(QString()));
    EXPECT_FALSE(Tiene_Bases_Datos(dir.ruta()));
    dir.escribir("notas.txt", "x");
    EXPECT_FALSE(Tiene_Bases_Datos(dir.ruta()));

    pruebas::CarpetaTemporal soloPak;
    soloPak.escribir(Nombre_Fichero_Pak(), "x");
    EXPECT_TRUE(Tiene_Bases_Datos(soloPak.ruta()));

    pruebas::CarpetaTemporal conBd;
    conBd.escribir("BdMascotas.dat", "x");
    EXPECT_TRUE(Tiene_Bases_Datos(conBd.ruta()));
}

TEST(Programa, ComprobarCarpetaDatosAvisaSinBases)
{
    InstalacionPrueba inst;
    Inicializar_Programa(inst.entorno());
    Establecer_Carpeta_Usuario(inst.dir.fichero("user"));
    QString texto;
    // The handler keeps only the message text, which the check below compares.
    Instalar_Manejador_Avisos({{}, [&](const QString &, const QString &t, TipoAviso) { texto = t; }});
    EXPECT_FALSE(Comprobar_Carpeta_Datos());
    EXPECT_EQ(texto, Titulo_Ventana_Principal() + " can not find databases in this directory:\r\r"
                         + Carpeta_Datos());
    // Clears the handler so later tests do not write into texto after it goes out of scope.
    Instalar_Manejador_Avisos({});
}

TEST(Programa, ElegirCarpeta)
{
    InstalacionPrueba inst;
    Inicializar_Programa(inst.entorno());
    Establecer_Carpeta_Usuario(inst.dir.ruta());
    const QString fichero = inst.dir.escribir("a/b.txt", "x");
    // A file path yields its folder with a trailing slash, surrounding spaces are trimmed, a
    // missing path falls back to the second argument, and empty input gives the user folder.
    EXPECT_EQ(Elegir_Carpeta(fichero), inst.dir.fichero("a/"));
    EXPECT_EQ(Elegir_Carpeta("  " + inst.dir.fichero("a") + "  "), inst.dir.fichero("a/"));
    EXPECT_EQ(Elegir_Carpeta(inst.dir.fichero("none"), inst.dir.fichero("prog")), inst.dir.fichero("prog/"));
    EXPECT_EQ(Elegir_Carpeta("", ""), inst.dir.ruta() + '/');
}

TEST(InstanciaUnica, LaSegundaCopiaPideQueLaPrimeraVuelva)
{
    // The process id in the name keeps concurrent test runs from sharing one instance.
    const QString nombre = InstanciaUnica::Nombre_Para("VandolinTest " + QString::number(QCoreApplication::applicationPid()));
    InstanciaUnica primera(nombre);
    ASSERT_TRUE(primera.Crear());
    EXPECT_FALSE(primera.YaExistia());
    // The spy is attached before the second copy sends its request, so the signal is not missed.
    QSignalSpy restaurar(&primera, &InstanciaUnica::peticionRestaurar);

    InstanciaUnica segunda(nombre);
    EXPECT_FALSE(segunda.Crear());
    EXPECT_TRUE(segunda.YaExistia());
    EXPECT_TRUE(segunda.Avisar_Propietario());
    // Runs the event loop for up to 3000 ms so the first copy can receive the request.
    EXPECT_TRUE(restaurar.wait(3000));
    EXPECT_EQ(restaurar.count(), 1);

    // Once the first copy is gone, a new copy becomes the first.
    primera.Destruir();
    InstanciaUnica tercera(nombre);
    EXPECT_TRUE(tercera.Crear());
}

TEST(InstanciaUnica, NombreSinCaracteresDeRuta)
{
    const QString nombre = InstanciaUnica::Nombre_Para("Vandolin Home/..");
    EXPECT_FALSE(nombre.contains('/'));
    EXPECT_FALSE(nombre.contains(' '));
}

/*
 * Checks the start-up data step against a temporary program folder. SetUp places a program file
 * and two sample databases under prog/Datos, points the program and the user folder at them, and
 * records the text of each warning. The tests then call Preparar_Datos, Completar_Datos,
 * Datos_Al_Dia and Preparar_Datos_Locales, and read back what landed in user/Datos. TearDown
 * installs an empty handler so that no handler is left writing into a destroyed fixture's list.
 */
#include "shell/ArranqueCore.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// A program folder with sample databases beside the program and an empty user folder.
class ArranqueDatos : public ::testing::Test
{
protected:
    // Temporary folder that each test reads and writes by relative paths under prog/ and user/.
    // gtest builds a new fixture for every test, so each test starts from a fresh folder.
    pruebas::CarpetaTemporal dir;
    // Text of every warning raised during a test, in order. Tests that expect no message, or
    // exactly one, check its size.
    QStringList avisos;

    void SetUp() override
    {
        dir.escribir("prog/vandolin", "binary");
        dir.escribir("prog/Datos/BdMascotas.dat", "pets v2");
        dir.escribir("prog/Datos/BdPpal.dat", "diary v2");
        EntornoPrograma e;
        e.ficheroPrograma = dir.fichero("prog/vandolin");
        // The data calls look for samples in the Datos folder beside this program file, as the
        // test that deletes prog/Datos shows.
        Inicializar_Programa(e);
        // The user folder does not exist yet; the first test shows that Preparar_Datos creates
        // user/Datos when it copies.
        Establecer_Carpeta_Usuario(dir.fichero("user"));
        Instalar_Manejador_Avisos({{}, [this](const QString &, const QString &t, TipoAviso) { avisos << t; }});
    }
    void TearDown() override { Instalar_Manejador_Avisos({}); }
};

} // namespace

TEST_F(ArranqueDatos, PrimeraEjecucionCopiaLosDatosDeMuestra)
{
    EXPECT_TRUE(Preparar_Datos());
    EXPECT_EQ(dir.leer("user/Datos/BdMascotas.dat"), "pets v2");
    EXPECT_EQ(dir.leer("user/Datos/BdPpal.dat"), "diary v2");
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_TRUE(Datos_Al_Dia());
}

TEST_F(ArranqueDatos, DatosExistentesNoSeTocan)
{
    dir.escribir("user/Datos/BdMascotas.dat", "my pets");
    EXPECT_TRUE(Preparar_Datos());
    EXPECT_EQ(dir.leer("user/Datos/BdMascotas.dat"), "my pets");
    // One existing database is enough to count as existing data, so the missing sample is not
    // copied in.
    EXPECT_FALSE(QFile::exists(dir.fichero("user/Datos/BdPpal.dat")));
}

TEST_F(ArranqueDatos, SoloElContenedorCifradoCuentaComoDatos)
{
    // The encrypted container on its own also counts as data, so no sample database is copied
    // beside it.
    dir.escribir("user/Datos/" + Nombre_Fichero_Pak(), "packed");
    EXPECT_TRUE(Preparar_Datos());
    EXPECT_FALSE(QFile::exists(dir.fichero("user/Datos/BdMascotas.dat")));
}

TEST_F(ArranqueDatos, SinDatosDeMuestraFallaConSuMensaje)
{
    QDir(dir.fichero("prog/Datos")).removeRecursively();
    EXPECT_FALSE(Preparar_Datos());
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.first().contains("can not find databases in this directory"));
}

TEST_F(ArranqueDatos, ActualizacionCompletaSoloLoQueFalta)
{
    dir.escribir("user/Datos/BdMascotas.dat", "my pets");
    dir.escribir("user/Datos/BdPpal.dat", "my diary");
    dir.escribir("prog/Datos/BdAgenda.dat", "new table");
    dir.escribir("prog/Datos/" + Nombre_Fichero_Pak(), "never copied in a top-up");
    // Datos_Al_Dia stays false while a plain sample table in the program folder is missing from
    // the user folder. It turns true once Completar_Datos has copied that table.
    EXPECT_FALSE(Datos_Al_Dia());
    EXPECT_TRUE(Completar_Datos());
    EXPECT_EQ(dir.leer("user/Datos/BdMascotas.dat"), "my pets");
    EXPECT_EQ(dir.leer("user/Datos/BdPpal.dat"), "my diary");
    EXPECT_EQ(dir.leer("user/Datos/BdAgenda.dat"), "new table");
    EXPECT_FALSE(QFile::exists(dir.fichero("user/Datos/" + Nombre_Fichero_Pak())));
    EXPECT_TRUE(Datos_Al_Dia());
}

TEST_F(ArranqueDatos, AjustesDeUnaVersionMasNuevaRechazanLosDatos)
{
    // The settings file of a newer version raises the obsolete flag on reading; the start-up then
    // refuses the data, names that version, and copies nothing.
    EXPECT_FALSE(Preparar_Datos_Locales(true, "9.99"));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos.first(), "Warning: you are running an obsolete version of the program.\r\r"
                              "To maintain the data integrity you must run version 9.99 or later.");
    EXPECT_FALSE(QDir(dir.fichero("user/Datos")).exists());

    // With the obsolete flag down, the same call copies the samples, even after the refused
    // attempt.
    EXPECT_TRUE(Preparar_Datos_Locales(false, Texto_Version()));
    EXPECT_TRUE(QFile::exists(dir.fichero("user/Datos/BdMascotas.dat")));
}

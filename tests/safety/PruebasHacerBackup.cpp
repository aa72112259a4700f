// Backups of the data folder and their restore, on the sample data of the build, through the
// real dialogs.

#include "data/ConexionSqlCipher.h"
#include "data/NombresBd.h"
#include "safety/HacerBackup.h"
#include "safety/HacerBackupCore.h"
#include "safety/RestaurarBackup.h"
#include "safety/RestaurarBackupCore.h"
#include "security/PalabraAccesoCore.h"
#include "security/Password.h"
#include "security/Seguridad.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/CapturaAvisos.h"
#include "support/Fixtures.h"
#include "support/IdiomaIngles.h"
#include "support/RespuestasPassword.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

using namespace vandolin;

namespace {

// Folder of sample tables given by the build; SetUp fails if it holds no *.dat files.
const QString DatosMuestra = QStringLiteral(VANDOLIN_DATOS_MUESTRA);

// Messages and questions in one list; questions answered Yes unless a case says otherwise.
struct CapturaAvisos : pruebas::AvisosEnTexto
{
    CapturaAvisos()
    {
        // Questions go into the same list as messages, in the order they were shown.
        preguntasEnAvisos = true;
        respuesta = true;
    }
};

using pruebas::RespuestasPassword;

using tContenido = QMap<QString, QByteArray>;

// Only files directly in the folder, keyed by file name; subfolders and their contents are not
// taken in.
tContenido contenido(const QString &carpeta)
{
    tContenido c;
    for (const QFileInfo &i : QDir(carpeta).entryInfoList(QDir::Files)) {
        QFile f(i.filePath());
        f.open(QIODevice::ReadOnly);
        c.insert(i.fileName(), f.readAll());
    }
    return c;
}

// A failed ASSERT here ends only this helper, not the calling test.
void escribir(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A data folder holding the sample data, settings and session as at a fresh start, the
// services of the windows counted.
class PruebasBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The options are saved to be put back in TearDown, then reset to a fresh start.
        m_opciones = Opciones();
        Opciones() = trOpciones();
        // An empty password store, and no passwords carried over from another test.
        Fijar_Almacen_Password(QString());
        Olvidar_Passwords_Anteriores();
        // The data folder is rebuilt from the sample tables for every test.
        QDir(Carpeta_Datos()).removeRecursively();
        QDir().mkpath(Carpeta_Datos());
        const QStringList muestra = QDir(DatosMuestra).entryList({QStringLiteral("*.dat")}, QDir::Files);
        ASSERT_FALSE(muestra.isEmpty()) << "no sample data in " << DatosMuestra.toStdString();
        for (const QString &f : muestra)
            ASSERT_TRUE(QFile::copy(DatosMuestra + "/" + f, datos(f)));
        tServiciosBackup &s = Servicios_Backup();
        s.cerrarModulos = [this] { ++m_cerrarModulos; };
        // The data always counts as open, so the dialogs always close it before copying.
        s.basesAbiertas = [] { return true; };
        s.cerrarBases = [this] { ++m_cerrarBases; };
        // Each reopening records its argument; the tests expect true after a backup and false
        // after a restore.
        s.abrirBases = [this](bool actual) { m_aperturas << actual; };
        // The backup dialog offers this temporary folder by default.
        Opciones().DirBackup = m_destino.ruta();
    }
    void TearDown() override
    {
        Servicios_Backup() = tServiciosBackup();
        Opciones() = m_opciones;
        Fijar_Almacen_Password(QString());
        Olvidar_Passwords_Anteriores();
        QDir(Carpeta_Datos()).removeRecursively();
    }

    static QString datos(const QString &nombre) { return QDir(Carpeta_Datos()).filePath(nombre); }

    // The backup through its dialog into `carpeta`; the path of the archive written.
    QString hacerBackup(const QString &carpeta)
    {
        TFormHacerBackup d;
        d.show();
        d.EdtCarpeta->setText(carpeta);
        // Read before the click, since it is the path the dialog will write to for the folder just
        // set.
        const QString destino = d.Fichero_Destino();
        // The click runs the whole backup before returning.
        QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
        return destino;
    }

    // The restore dialog on a file; whether it restored.
    bool restaurar(const QString &fichero)
    {
        TFormRestaurarBackup d;
        d.show();
        d.EdtFichero->setText(fichero);
        QTest::mouseClick(d.BtnRestaurar, Qt::LeftButton);
        return d.Restaurado();
    }

    // Changes the data: a row deleted from the diary, a table file replaced, a new table.
    void cambiarDatos()
    {
        // The tables are ciphered, so the connection needs the table key to change them.
        tConexionSqlCipher bd(Carpeta_Datos());
        bd.Agregar_Clave(Clave_Tablas());
        bd.ejecutar(QStringLiteral("delete from BdPpal"));
        bd.cerrar();
        escribir(datos("BdNueva.dat"), "no estaba en la copia");
        escribir(datos("Notas.txt"), "tampoco");
    }

    trOpciones m_opciones;
    pruebas::CarpetaTemporal m_destino;
    int m_cerrarModulos = 0, m_cerrarBases = 0;
    QList<bool> m_aperturas;
};

} // namespace

// --- Names, titles and texts ---------------------------------------------------------------------

TEST(HacerBackupCore, NombreTituloYVolumenes)
{
    // Backup name: "Backup ", the product title, and the first four characters of the version
    // text.
    const QString base = "Backup " + Titulo_Producto() + " " + Texto_Version().left(4);
    EXPECT_EQ(Nombre_Fichero_Backup(true, QDate(2024, 3, 7)), base + ".bck");
    EXPECT_EQ(Nombre_Fichero_Backup(false, QDate(2024, 3, 7)), base + " 2024-03-07.bck");

    // The title is the archive's file name encrypted with the program key, so decrypting it gives
    // that name back.
    const QString titulo = Titulo_Archivo_Backup("/una/carpeta/" + base + ".bck");
    EXPECT_EQ(Desencripta(titulo, Clave_Programa()), base + ".bck");
    EXPECT_TRUE(Es_Titulo_Backup(base + ".bck"));
    EXPECT_FALSE(Es_Titulo_Backup("Backup OtroPrograma 1.00.bck"));

    struct Caso { const char *carpeta; qint32 tamano; };
    // Paths naming drive A: or B:, in either case and with leading spaces, get the floppy size.
    // Any other path gives 0.
    for (const Caso &c : {Caso{"A:\\", 1440000}, Caso{"  b:/copias", 1440000}, Caso{"C:\\Copias", 0},
                          Caso{"/home/ana/Backups", 0}, Caso{"Backups", 0}, Caso{"", 0}})
        EXPECT_EQ(Tamano_Maximo_Volumen(c.carpeta), c.tamano) << c.carpeta;

    // A stored date of 0 means no backup was ever made.
    EXPECT_EQ(Texto_Ultimo_Backup(0, QDateTime::currentDateTime()), "No backup available");
    const QDateTime hace = QDateTime(QDate(2024, 3, 1), QTime(10, 30));
    const QString texto = Texto_Ultimo_Backup(Fecha_Opciones(hace), QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
    // The two moments are less than three full days apart but fall on dates three days apart, so
    // the days are counted by calendar date.
    EXPECT_TRUE(texto.endsWith("  (3 days ago)")) << texto.toStdString();
}

// --- Making a backup ---------------------------------------------------------------------------

TEST_F(PruebasBackup, ElDialogoEscribeLaCopiaConLosDatosCerradosYAnotaLaFecha)
{
    CapturaAvisos avisos;
    Opciones().ParamVentanas = true;
    // A fixed name in the options makes the fixed-name choice checked on opening.
    Opciones().NombreBackupFijo = 1;
    TFormHacerBackup d;
    d.show();
    EXPECT_EQ(d.EdtCarpeta->text(), m_destino.ruta());
    EXPECT_TRUE(d.RbNombreFijo->isChecked());
    EXPECT_EQ(d.LblUltimoBackup->text(), "No backup available");
    EXPECT_EQ(d.LblCandado->text(), "The backup will be unprotected");
    // The dated name is chosen: it is stored and shown.
    QTest::mouseClick(d.RbNombreFecha, Qt::LeftButton);
    EXPECT_EQ(d.LblFichero->text(), Nombre_Fichero_Backup(false, QDate::currentDate()));
    // A folder that does not exist is created on Yes.
    d.EdtCarpeta->setText(m_destino.fichero("nueva"));
    const QString destino = d.Fichero_Destino();
    QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);

    EXPECT_EQ(Opciones().NombreBackupFijo, 0);
    ASSERT_TRUE(QFileInfo(destino).isFile());
    EXPECT_EQ(Validar_Backup(destino), tValidacionBackup::Valido);
    // Only the archive is left in the new folder.
    EXPECT_EQ(QDir(m_destino.fichero("nueva")).entryList(QDir::Files), QStringList{QFileInfo(destino).fileName()});
    EXPECT_GT(Opciones().FechaUltimoBackup, 0);
    // The question about the folder, then the success message.
    EXPECT_EQ(avisos.avisos.size(), 2);
    EXPECT_TRUE(avisos.avisos.value(0).startsWith("The following directory does not exist:"));
    EXPECT_EQ(avisos.avisos.value(1), "The backup operation has finished successfully");
    // The modules and the data are closed once, and the data is reopened once, as current.
    EXPECT_EQ(m_cerrarModulos, 1);
    EXPECT_EQ(m_cerrarBases, 1);
    EXPECT_EQ(m_aperturas, QList<bool>{true});
    // The dialog closes after a successful backup.
    EXPECT_FALSE(d.isVisible());
}

TEST_F(PruebasBackup, SinCrearLaCarpetaOSinSobrescribirNoSeHaceNada)
{
    struct Caso { const char *nombre; bool existeCarpeta; };
    for (const Caso c : {Caso{"carpeta sin crear", false}, Caso{"copia sin sobrescribir", true}}) {
        CapturaAvisos avisos;
        // Every question is answered No: either creating the folder or overwriting the earlier
        // copy.
        avisos.respuesta = false;
        const QString carpeta = c.existeCarpeta ? m_destino.ruta() : m_destino.fichero("otra");
        const QString previo = QDir(carpeta).filePath(Nombre_Fichero_Backup(false, QDate::currentDate()));
        if (c.existeCarpeta)
            escribir(previo, "copia anterior");
        TFormHacerBackup d;
        d.show();
        d.EdtCarpeta->setText(carpeta);
        QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
        // The dialog stays open when the user declines.
        EXPECT_TRUE(d.isVisible()) << c.nombre;
        EXPECT_EQ(avisos.avisos.size(), 1) << c.nombre;
        // The data is never closed when nothing is written.
        EXPECT_EQ(m_cerrarBases, 0) << c.nombre;
        // In the folder case the folder was never created; in the overwrite case the earlier copy
        // is still there.
        EXPECT_EQ(QFileInfo::exists(previo), c.existeCarpeta) << c.nombre;
        EXPECT_EQ(Opciones().FechaUltimoBackup, 0) << c.nombre;
    }
}

TEST_F(PruebasBackup, UnaCopiaFallidaNoDejaArchivoParcialYRespetaLaAnterior)
{
    CapturaAvisos avisos;
    avisos.respuestas = {true, false}; // overwrite: Yes; try again: No
    const QString previo = m_destino.fichero(Nombre_Fichero_Backup(false, QDate::currentDate()));
    escribir(previo, "copia anterior");
    TFormHacerBackup d;
    d.show();
    d.EdtCarpeta->setText(m_destino.ruta());
    // The archive is cut off half way, as a full disk would.
    int llamadas = 0;
    // The dialog's own TBackupFile is hooked so that the write stops at the third progress call.
    d.Archivo().OnProgress = [&llamadas](TBackupFile &, const QString &, TPercentage, bool &seguir) {
        if (++llamadas > 2)
            seguir = false;
    };
    QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
    EXPECT_EQ(avisos.avisos.value(1), "The backup has not been completed.\r\rDo you want to make the backup again?");
    // The partial archive is gone and the earlier copy still sits under its name.
    EXPECT_EQ(QDir(m_destino.ruta()).entryList(QDir::Files), QStringList{QFileInfo(previo).fileName()});
    QFile f(previo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "copia anterior");
    EXPECT_EQ(Opciones().FechaUltimoBackup, 0);
    EXPECT_EQ(m_aperturas, QList<bool>{true}); // the data is opened again
}

// --- Restoring -------------------------------------------------------------------------------

TEST_F(PruebasBackup, RestaurarDevuelveLosDatosDeLaCopiaYConservaLosDemasFicheros)
{
    CapturaAvisos avisos;
    // Snapshot of the sample tables before any change.
    const tContenido muestra = contenido(Carpeta_Datos());
    const QString copia = hacerBackup(m_destino.ruta());
    cambiarDatos();
    // Checks that the change really altered the table before restoring.
    ASSERT_NE(contenido(Carpeta_Datos())["BdPpal.dat"], muestra["BdPpal.dat"]);
    // Cleared so that only the restore's messages and reopenings are checked.
    avisos.avisos.clear();
    m_aperturas.clear();

    ASSERT_TRUE(restaurar(copia));
    const tContenido ahora = contenido(Carpeta_Datos());
    for (auto it = muestra.begin(); it != muestra.end(); ++it)
        EXPECT_EQ(ahora.value(it.key()), it.value()) << it.key().toStdString();
    // Files that are not in the backup are kept as they are.
    EXPECT_EQ(ahora.value("BdNueva.dat"), "no estaba en la copia");
    EXPECT_EQ(ahora.value("Notas.txt"), "tampoco");
    // Only the two added files on top of the sample set, so no renamed or set-aside files are
    // left.
    EXPECT_EQ(ahora.size(), muestra.size() + 2); // nothing set aside is left behind
    EXPECT_EQ(avisos.avisos.last(), "The restore operation has finished successfully");
    // After a restore the data is reopened with false.
    EXPECT_EQ(m_aperturas, QList<bool>{false});
    // The temporary folder used during the restore is removed.
    EXPECT_FALSE(QFileInfo::exists(Carpeta_Temp()));
}

TEST_F(PruebasBackup, SoloSeAceptanCopiasDeEstePrograma)
{
    CapturaAvisos avisos;
    const QString copia = hacerBackup(m_destino.ruta());
    // An archive of this program given another name is one.
    const QString renombrada = m_destino.fichero("otro nombre.bck");
    ASSERT_TRUE(QFile::copy(copia, renombrada));
    // Validity comes from the title stored inside, not from the file name.
    EXPECT_EQ(Validar_Backup(renombrada), tValidacionBackup::Valido);

    // Any other file given the extension is refused, and nothing changes.
    TBackupFile ajeno;
    // Encrypted the same way as this program's titles but naming another product, so it is
    // refused.
    ajeno.SetBackupTitle(Encripta("Backup OtroPrograma 1.00.bck", Clave_Programa()));
    ASSERT_TRUE(ajeno.Backup({Carpeta_Datos() + "/BdPaises.dat"}, m_destino.fichero("ajeno.bck")));
    // A table file and an empty file given the archive extension.
    ASSERT_TRUE(QFile::copy(datos("BdPpal.dat"), m_destino.fichero("tabla.bck")));
    escribir(m_destino.fichero("vacio.bck"), "");
    const tContenido antes = contenido(Carpeta_Datos());
    for (const char *nombre : {"ajeno.bck", "tabla.bck", "vacio.bck"}) {
        avisos.avisos.clear();
        EXPECT_FALSE(restaurar(m_destino.fichero(nombre))) << nombre;
        EXPECT_EQ(avisos.avisos, QStringList{"The selected file is not a backup of this program"}) << nombre;
    }
    avisos.avisos.clear();
    EXPECT_FALSE(restaurar(m_destino.fichero("no existe.bck")));
    EXPECT_EQ(avisos.avisos, QStringList{"The backup file does no exist"});
    EXPECT_EQ(contenido(Carpeta_Datos()), antes);
    // Only the backup made at the start closed the data; refused restores never close it.
    EXPECT_EQ(m_cerrarBases, 1); // only the backup's
}

TEST_F(PruebasBackup, UnaCopiaConOtraPasswordLaPideHastaDosVeces)
{
    CapturaAvisos avisos;
    // The backup is made while the main tables carry another program password.
    ASSERT_TRUE(Reproteger_Tablas(Carpeta_Datos(), Password_Tablas_De("Vieja123"), {}));
    TBackupFile archivo;
    archivo.SetCompressionLevel(clNone);
    const QString copia = m_destino.fichero(Nombre_Fichero_Backup(true, QDate::currentDate()));
    // Writes the archive of the folder directly, without the dialog.
    ASSERT_TRUE(Escribir_Backup(archivo, Carpeta_Datos(), copia));
    // Back to the current key, with the old password listed among the previous ones.
    ASSERT_TRUE(Reproteger_Tablas(Carpeta_Datos(), Clave_Tablas(), {Password_Tablas_De("Vieja123")}));
    cambiarDatos();
    const tContenido antes = contenido(Carpeta_Datos());
    {
        // Only two tries are offered; after the second wrong answer access is refused and the
        // third answer is never used.
        RespuestasPassword respuestas({QString("mala1"), QString("mala2"), QString("Vieja123")});
        EXPECT_FALSE(restaurar(copia));
        EXPECT_EQ(respuestas.titulos, (QStringList{"Access to a backup", "Access to a backup"}));
        EXPECT_EQ(avisos.avisos, (QStringList{"The password is not valid", "The password is not valid",
                                              "Access to the selected backup is not granted"}));
        EXPECT_EQ(contenido(Carpeta_Datos()), antes);
    }
    {
        avisos.avisos.clear();
        // The right password on the first try.
        RespuestasPassword respuestas({QString("Vieja123")});
        EXPECT_TRUE(restaurar(copia));
        EXPECT_EQ(respuestas.titulos.size(), 1);
    }
    // The restored tables carry the backup's password, known to the session until re-protected.
    EXPECT_TRUE(Password_Abre_Fichero(datos("BdPpal.dat"), Password_Tablas_De("Vieja123")));
    EXPECT_TRUE(Passwords_Tablas_Conocidas(Opciones(), false).contains(Password_Tablas_De("Vieja123")));
    // A blank answer or Cancel ends the asking at once.
    for (const std::optional<QString> &r : {std::optional<QString>("   "), std::optional<QString>()}) {
        // Forgotten so that the earlier success does not grant access on its own.
        Olvidar_Passwords_Anteriores();
        RespuestasPassword respuestas({r, QString("Vieja123")});
        EXPECT_FALSE(Comprobar_Acceso_Backup(copia, {}, [] { return Pedir_Password("Access to a backup"); }).concedido);
        EXPECT_EQ(respuestas.titulos.size(), 1);
    }
}

TEST_F(PruebasBackup, UnaCopiaSinPasswordOConLaActualNoPreguntaNada)
{
    CapturaAvisos avisos;
    const QString sinPassword = hacerBackup(m_destino.ruta());
    // A current program password is set and the tables are re-ciphered with it, so the second
    // backup carries the current password.
    Fijar_Password(Opciones(), "Actual12", false);
    ASSERT_TRUE(Reproteger_Tablas(Carpeta_Datos(), Password_Tablas_De("Actual12"), {}));
    TBackupFile archivo;
    const QString conActual = m_destino.fichero(Nombre_Fichero_Backup(true, QDate::currentDate()));
    ASSERT_TRUE(Escribir_Backup(archivo, Carpeta_Datos(), conActual));
    for (const QString &copia : {sinPassword, conActual}) {
        RespuestasPassword respuestas({QString("no se usa")});
        EXPECT_TRUE(restaurar(copia));
        // Neither a backup without a password nor one with the current password prompts.
        EXPECT_TRUE(respuestas.titulos.isEmpty());
    }
}

TEST_F(PruebasBackup, UnaCopiaConUnaTablaDanadaNoCambiaNadaAlRestaurar)
{
    CapturaAvisos avisos;
    // The copy holds a good diary table (the access probe passes) and a damaged pets table.
    pruebas::CarpetaTemporal origen;
    ASSERT_TRUE(QFile::copy(datos("BdPpal.dat"), origen.fichero("BdPpal.dat")));
    QByteArray danada = contenido(Carpeta_Datos())["BdMascotas.dat"];
    // The first 4096 bytes are overwritten, which ruins the table's start.
    danada.replace(0, 4096, QByteArray(4096, 'x'));
    escribir(origen.fichero("BdMascotas.dat"), danada);
    TBackupFile archivo;
    const QString copia = m_destino.fichero(Nombre_Fichero_Backup(true, QDate::currentDate()));
    ASSERT_TRUE(Escribir_Backup(archivo, origen.ruta(), copia));
    cambiarDatos();
    const tContenido antes = contenido(Carpeta_Datos());
    EXPECT_FALSE(restaurar(copia));
    EXPECT_EQ(avisos.avisos.last(), "An error has been found while restoring the backup");
    // The failed restore leaves every file exactly as it was before.
    EXPECT_EQ(contenido(Carpeta_Datos()), antes);
    // The data is reopened even though the restore failed.
    EXPECT_EQ(m_aperturas, QList<bool>{false});
}

TEST_F(PruebasBackup, UnaCopiaAnteriorAlUltimoBackupPreguntaDosVeces)
{
    // Its own capture answers the backup's questions and is gone before the cases start.
    const QString copia = [this] {
        CapturaAvisos avisos;
        return hacerBackup(m_destino.ruta());
    }();
    {
        QFile f(copia);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The archive's file time is set ten days back, before the last backup date recorded in
        // the options.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime));
    }
    cambiarDatos();
    const tContenido cambiado = contenido(Carpeta_Datos());
    struct Caso { QList<bool> respuestas; int preguntas; bool restaura; };
    // Yes then No: two questions and no restore. No: one question. Yes twice: the restore happens.
    for (const Caso &c : {Caso{{true, false}, 2, false}, Caso{{false}, 1, false}, Caso{{true, true}, 2, true}}) {
        CapturaAvisos avisos;
        avisos.respuestas = c.respuestas;
        EXPECT_EQ(restaurar(copia), c.restaura);
        // Counts only the two questions about restoring an older backup.
        const int preguntas = int(std::count_if(avisos.avisos.begin(), avisos.avisos.end(), [](const QString &a) {
            return a.startsWith("This backup is going to be restored") || a.startsWith("Do you still want");
        }));
        EXPECT_EQ(preguntas, c.preguntas);
        if (!c.restaura) {
            EXPECT_EQ(contenido(Carpeta_Datos()), cambiado);
        }
    }
}

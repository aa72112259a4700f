// Database maintenance: the compress and repair dialog on real table files, and deleting the
// sample records of the build's sample data.

#include "data/ConexionSqlCipher.h"
#include "data/NombresBd.h"
#include "safety/HacerBackupCore.h"
#include "safety/ReindexarBD.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/CapturaAvisos.h"
#include "support/IdiomaIngles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// Folder of sample .dat tables given by the build; the sample-record test copies them into the
// data folder.
const QString DatosMuestra = QStringLiteral(VANDOLIN_DATOS_MUESTRA);

// Messages and questions in one list; questions answered Yes unless a case says otherwise.
struct CapturaAvisos : pruebas::AvisosEnTexto
{
    // Questions are recorded in the same list as messages and answered Yes; a test sets respuesta
    // to false to answer No.
    CapturaAvisos()
    {
        preguntasEnAvisos = true;
        respuesta = true;
    }
};

// Registers the same table key for opening existing tables and for creating new ones; every helper
// and check here connects through this, so all test connections share that key.
std::unique_ptr<tConexionSqlCipher> conectar()
{
    auto bd = std::make_unique<tConexionSqlCipher>(Carpeta_Datos());
    bd->Agregar_Clave(Clave_Tablas());
    bd->Fijar_Clave_Nuevas_Tablas(Clave_Tablas());
    return bd;
}

// A table of `filas` rows whose notes spread them over many pages.
void crearTablaConFilas(const QString &tabla, int filas)
{
    // The 120-character note in each row makes 600 rows large enough for the damage test's size
    // check. The rows go in under one transaction that confirmar commits, and the connection is
    // closed so the dialog later works on a table no test connection holds.
    auto bd = conectar();
    tDefTabla def;
    def.nombre = tabla;
    def.campos = {{"Id", tTipoCampo::AutoIncremento, 0}, {"sNombre", tTipoCampo::Texto, 40}, {"mNotas", tTipoCampo::Memo, 0}};
    bd->crearTabla(def);
    tTransaccionBd t(*bd);
    for (int i = 1; i <= filas; ++i)
        bd->insertar(tabla, {"sNombre", "mNotas"}, {QString("Fila%1").arg(i), QString(120, 'n')});
    t.confirmar();
    bd->cerrar();
}

// Runs a single-value query and returns it as a 64-bit count.
qint64 cuenta(tConexionBd &bd, const QString &sql) { return bd.ejecutar(sql).Escalar().toLongLong(); }

class PruebasMantenimiento : public ::testing::Test
{
protected:
    // Each test starts from an empty data folder. The backup service hooks only record step names
    // in m_pasos, so tests can check which steps the dialog asks for and in what order without
    // closing real modules or databases.
    void SetUp() override
    {
        QDir(Carpeta_Datos()).removeRecursively();
        QDir().mkpath(Carpeta_Datos());
        tServiciosBackup &s = Servicios_Backup();
        s.cerrarModulos = [this] { m_pasos << "modulos"; };
        s.cerrarBases = [this] { m_pasos << "cerrar"; };
        s.abrirBases = [this](bool actual) { m_pasos << (actual ? "abrir actual" : "abrir"); };
    }
    void TearDown() override
    {
        // Resets the service to its default, so the hooks that capture this fixture do not outlive
        // it.
        Servicios_Backup() = tServiciosBackup();
        QDir(Carpeta_Datos()).removeRecursively();
    }
    QStringList m_pasos;
};

} // namespace

// Both modes take their texts from Textos_Reindexar, and the dialog uses its title and button
// text. Cancel is the default button, so pressing Enter does not start the operation.
TEST(TextosReindexar, CadaModoTieneSusTextos)
{
    const tTextosReindexar c = Textos_Reindexar(tModoReindexar::Compactar);
    EXPECT_EQ(c.titulo, "Compress databases");
    EXPECT_EQ(c.boton, "Co&mpress");
    EXPECT_EQ(c.palabra, "compression");
    EXPECT_EQ(c.contexto, 530);
    EXPECT_TRUE(c.aviso.startsWith("Warning: the databases are going to be compressed"));
    const tTextosReindexar r = Textos_Reindexar(tModoReindexar::Reparar);
    EXPECT_EQ(r.titulo, "Repair databases");
    EXPECT_EQ(r.boton, "&Repair");
    EXPECT_EQ(r.consejo, "Repair corrupted databases");
    EXPECT_EQ(r.palabra, "repairing");
    EXPECT_EQ(r.contexto, 532);
    EXPECT_TRUE(r.aviso.endsWith("Before performing this operation you should make a backup of your data."));

    TFormReindexarBD d(tModoReindexar::Reparar);
    EXPECT_EQ(d.windowTitle(), "Repair databases");
    EXPECT_EQ(d.BtnEjecutar->text(), "&Repair");
    EXPECT_TRUE(d.BtnCancelar->isDefault());
}

// Both modes run in one loop, so both questions must appear in that order. Answering No must
// reject the dialog, call no service step and leave the table file byte-for-byte unchanged.
TEST_F(PruebasMantenimiento, ContestarNoCierraElDialogoSinTocarNada)
{
    CapturaAvisos avisos;
    avisos.respuesta = false;
    crearTablaConFilas("BdPrueba", 50);
    QFile f(Carpeta_Datos() + "/BdPrueba.dat");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    for (tModoReindexar modo : {tModoReindexar::Compactar, tModoReindexar::Reparar}) {
        TFormReindexarBD d(modo);
        d.show();
        QTest::mouseClick(d.BtnEjecutar, Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(avisos.avisos, (QStringList{"Do you want to start the data compression now?",
                                          "Do you want to start the data repairing now?"}));
    EXPECT_TRUE(m_pasos.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
}

TEST_F(PruebasMantenimiento, RepararArreglaUnaTablaDanadaAProposito)
{
    CapturaAvisos avisos;
    crearTablaConFilas("BdPrueba", 600);
    crearTablaConFilas("BdSana", 20);
    {
        QFile f(Carpeta_Datos() + "/BdPrueba.dat");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // With more than 20000 bytes, the 3000 bytes written from the midpoint stay inside the
        // file.
        ASSERT_GT(f.size(), 20000);
        f.seek(f.size() / 2);
        f.write(QByteArray(3000, char(0xAA)));
    }
    {
        auto bd = conectar();
        // The query must fail before the repair, proving the damage is real and reaches the notes
        // column.
        EXPECT_ANY_THROW(bd->ejecutar("select count(*) from BdPrueba where mNotas <> ''"));
        bd->cerrar();
    }
    TFormReindexarBD d(tModoReindexar::Reparar);
    d.show();
    QTest::mouseClick(d.BtnEjecutar, Qt::LeftButton);
    EXPECT_EQ(avisos.avisos.last(), "The data repairing has finished successfully");
    // Repair must close the modules, then close the databases, then reopen the current one, in
    // that order.
    EXPECT_EQ(m_pasos, (QStringList{"modulos", "cerrar", "abrir actual"}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    auto bd = conectar();
    bd->Adjuntar_Tabla("BdPrueba");
    EXPECT_EQ(bd->ejecutar("PRAGMA BdPrueba.integrity_check").Escalar().toString(), "ok");
    // Some rows are expected to be lost to the damage and some kept, so the count must fall
    // strictly between 0 and 600. The untouched table keeps all 20.
    const qint64 filas = cuenta(*bd, "select count(*) from BdPrueba where mNotas <> ''");
    EXPECT_GT(filas, 0);
    EXPECT_LT(filas, 600);
    EXPECT_EQ(cuenta(*bd, "select count(*) from BdSana"), 20);
    bd->cerrar();
}

TEST_F(PruebasMantenimiento, CompactarDevuelveElEspacioDeLosRegistrosBorrados)
{
    CapturaAvisos avisos;
    crearTablaConFilas("BdPrueba", 600);
    {
        auto bd = conectar();
        // 590 of the 600 rows are deleted, so compression must more than halve the file and leave
        // 10 rows.
        bd->ejecutar("delete from BdPrueba where Id > 10");
        bd->cerrar();
    }
    const qint64 antes = QFileInfo(Carpeta_Datos() + "/BdPrueba.dat").size();
    TFormReindexarBD d(tModoReindexar::Compactar);
    d.show();
    QTest::mouseClick(d.BtnEjecutar, Qt::LeftButton);
    EXPECT_EQ(avisos.avisos.last(), "The data compression has finished successfully");
    EXPECT_LT(QFileInfo(Carpeta_Datos() + "/BdPrueba.dat").size(), antes / 2);
    auto bd = conectar();
    EXPECT_EQ(cuenta(*bd, "select count(*) from BdPrueba"), 10);
    bd->cerrar();
}

TEST_F(PruebasMantenimiento, BorrarLosRegistrosDeMuestraDejaSoloLosDelUsuario)
{
    CapturaAvisos avisos;
    const QStringList muestra = QDir(DatosMuestra).entryList({"*.dat"}, QDir::Files);
    ASSERT_FALSE(muestra.isEmpty());
    for (const QString &f : muestra)
        ASSERT_TRUE(QFile::copy(DatosMuestra + "/" + f, Carpeta_Datos() + "/" + f));
    // Records of the user: the flag false, and the flag empty.
    QMap<QString, qint64> delUsuario;
    {
        auto bd = conectar();
        // One user record with the flag 0 and one with the flag NULL.
        bd->ejecutar("update BdEspecies set fPrueba = 0 where Id = (select min(Id) from BdEspecies)");
        bd->ejecutar("update BdRazas set fPrueba = NULL where Id = (select min(Id) from BdRazas)");
        qint64 muestras = 0;
        // Only tables that have an fPrueba field are counted or checked.
        for (const QString &t : bd->tablas()) {
            if (!bd->leerDefinicion(t).Campo("fPrueba"))
                continue;
            muestras += cuenta(*bd, QString("select count(*) from %1 where fPrueba = 1").arg(t));
            // The explicit "is null" is needed because NULL = 1 is NULL in SQL, and not (...)
            // alone would miss the NULL row.
            delUsuario[t] = cuenta(*bd, QString("select count(*) from %1 where not (fPrueba = 1) or fPrueba is null").arg(t));
        }
        ASSERT_GT(muestras, 0);
        EXPECT_GT(delUsuario["BdEspecies"], 0);
        EXPECT_GT(delUsuario["BdRazas"], 0);
        bd->cerrar();
    }
    // Afterwards each table must hold only its user records, and exactly one success message is
    // shown.
    Borrar_Registros_Prueba_Bd();
    EXPECT_EQ(avisos.avisos, QStringList{"The selected records have been deleted successfully"});
    {
        auto bd = conectar();
        for (auto it = delUsuario.begin(); it != delUsuario.end(); ++it) {
            EXPECT_EQ(cuenta(*bd, QString("select count(*) from %1 where fPrueba = 1").arg(it.key())), 0) << it.key().toStdString();
            EXPECT_EQ(cuenta(*bd, QString("select count(*) from %1").arg(it.key())), it.value()) << it.key().toStdString();
        }
        bd->cerrar();
    }
    // With no sample record left it still succeeds.
    avisos.avisos.clear();
    // A second run over tables with no sample record must still report success.
    Borrar_Registros_Prueba_Bd();
    EXPECT_EQ(avisos.avisos, QStringList{"The selected records have been deleted successfully"});
}

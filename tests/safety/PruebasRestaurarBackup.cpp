// Restoring hand-made archives: restore modes, target names, damaged and legacy archives,
// volumes, the title and the file list.

#include "EntornoBackup.h"
#include "FormatoArchivoPrueba.h"

#include <QFileInfo>

using namespace vandolin;
using namespace pruebas;

namespace {

// The stored date is on an exact even second, so the restored file's modification time can compare
// equal to it.
const QDateTime FechaGuardada(QDate(2022, 6, 15), QTime(10, 0, 0));

class LecturaBackup : public EntornoBackup
{
protected:
    // Every archive in these tests is written under this one name, replacing the previous one.
    void escribirArchivo(const QByteArray &bytes) { tmp.escribir("copia.bck", bytes); }

    // An archive of one file with stored data.
    void archivoDeUno(const QByteArray &nombre, const QByteArray &datos, quint32 fecha = Fecha_Dos(FechaGuardada))
    {
        // Header with title "t", a total size equal to the data and one file, then that file's
        // entry and the end mark.
        escribirArchivo(ConstructorArchivo().cabecera("t", datos.size(), 1).fichero(nombre, fecha, datos).fin().resultado());
    }

    QString destino(const QString &relativo) const { return carpetaDestino() + "/" + relativo; }
};

// --- restore modes ---

enum class Estado { Falta, MasViejo, MasNuevo };

// One restore-mode case: the mode, whether the target is missing, older or newer than the stored
// date, and whether the file must be restored.
struct CasoModo
{
    TRestoreMode modo;
    Estado estado;
    bool restaura;
};

void PrintTo(const CasoModo &c, std::ostream *os)
{
    *os << "mode " << int(c.modo) << ", target " << int(c.estado);
}

class ModosRestaurar : public LecturaBackup, public ::testing::WithParamInterface<CasoModo>
{
};

// The existing target is dated 400 days before or after the stored date. The test then checks the
// processed count, the content and, when restored, that the stored date is applied.
TEST_P(ModosRestaurar, DecideSegunExistenciaYFecha)
{
    const CasoModo caso = GetParam();
    archivoDeUno("c:\\datos\\bdppal.dat", "del archivo");
    if (caso.estado != Estado::Falta) {
        tmp.escribir("destino/bdppal.dat", "lo de antes");
        Fijar_Fecha(destino("bdppal.dat"), caso.estado == Estado::MasViejo ? FechaGuardada.addDays(-400)
                                                                           : FechaGuardada.addDays(400));
    }
    componente.SetRestoreMode(caso.modo);

    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(componente.Ficheros_Procesados(), caso.restaura ? 1 : 0);
    const QFileInfo fi(destino("bdppal.dat"));
    if (caso.restaura) {
        EXPECT_EQ(leer(fi.filePath()), QByteArray("del archivo"));
        EXPECT_EQ(fi.lastModified(), FechaGuardada);
    } else if (caso.estado == Estado::Falta) {
        EXPECT_FALSE(fi.exists());
    } else {
        EXPECT_EQ(leer(fi.filePath()), QByteArray("lo de antes"));
    }
}

// rmAll always restores; rmNoOverwrite only when the target is missing; rmNewer when it is missing
// or older; rmExisting only when it exists; rmExistingNewer only when it exists and is older.
INSTANTIATE_TEST_SUITE_P(
    LecturaBackup, ModosRestaurar,
    ::testing::Values(CasoModo{rmAll, Estado::Falta, true}, CasoModo{rmAll, Estado::MasViejo, true},
                      CasoModo{rmAll, Estado::MasNuevo, true},
                      CasoModo{rmNoOverwrite, Estado::Falta, true}, CasoModo{rmNoOverwrite, Estado::MasViejo, false},
                      CasoModo{rmNoOverwrite, Estado::MasNuevo, false},
                      CasoModo{rmNewer, Estado::Falta, true}, CasoModo{rmNewer, Estado::MasViejo, true},
                      CasoModo{rmNewer, Estado::MasNuevo, false},
                      CasoModo{rmExisting, Estado::Falta, false}, CasoModo{rmExisting, Estado::MasViejo, true},
                      CasoModo{rmExisting, Estado::MasNuevo, true},
                      CasoModo{rmExistingNewer, Estado::Falta, false},
                      CasoModo{rmExistingNewer, Estado::MasViejo, true},
                      CasoModo{rmExistingNewer, Estado::MasNuevo, false}));

TEST_F(LecturaBackup, MismaFechaNoEsMasNueva)
{
    archivoDeUno("c:\\datos\\bdppal.dat", "del archivo");
    tmp.escribir("destino/bdppal.dat", "lo de antes");
    // 1500 ms later falls within the same two-second step as the stored date, so rmNewer does not
    // count the target as newer and keeps it.
    Fijar_Fecha(destino("bdppal.dat"), FechaGuardada.addMSecs(1500)); // same 2-second step
    componente.SetRestoreMode(rmNewer);
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(leer(destino("bdppal.dat")), QByteArray("lo de antes"));
}

// --- target names ---

struct CasoRuta
{
    QByteArray guardado;
    bool rutaCompleta;
    // An empty expected name means the stored name must be refused.
    QString esperado; // relative to the target folder; empty: refused
};

void PrintTo(const CasoRuta &c, std::ostream *os)
{
    *os << c.guardado.constData() << (c.rutaCompleta ? " (full path)" : " (flat)");
}

class RutasDestino : public LecturaBackup, public ::testing::WithParamInterface<CasoRuta>
{
};

TEST_P(RutasDestino, NuncaFueraDeLaCarpeta)
{
    const CasoRuta caso = GetParam();
    archivoDeUno(caso.guardado, "dato");
    componente.SetRestoreFullPath(caso.rutaCompleta);
    const bool ok = componente.Restore(archivo(), carpetaDestino());

    // The whole temporary tree must be exactly the archive plus the expected target, so nothing
    // may be written outside the target folder.
    EXPECT_EQ(Ficheros_Bajo(tmp.ruta()), QStringList{"copia.bck"} + [&] {
        QStringList r;
        if (!caso.esperado.isEmpty())
            r << "destino/" + caso.esperado;
        return r;
    }()) << caso.guardado.constData();
    // A refused name fails the restore with exactly one error, code 5.
    if (caso.esperado.isEmpty()) {
        EXPECT_FALSE(ok);
        ASSERT_EQ(errores.size(), 1u);
        EXPECT_EQ(errores[0].codigo, 5);
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(leer(destino(caso.esperado)), QByteArray("dato"));
    }
}

// Flat mode keeps only the last name. Full-path mode drops a drive letter or leading slash and "."
// steps, and drops ".." steps that would climb above the folder, so "c:\datos\..\..\..\fuera.txt"
// becomes "fuera.txt". Names that resolve to no file at all are refused.
INSTANTIATE_TEST_SUITE_P(
    LecturaBackup, RutasDestino,
    ::testing::Values(
        CasoRuta{"c:\\datos\\sub\\bdppal.dat", false, "bdppal.dat"},
        CasoRuta{"c:\\datos\\sub\\bdppal.dat", true, "datos/sub/bdppal.dat"},
        CasoRuta{"/home/ana/datos/bdppal.dat", false, "bdppal.dat"},
        CasoRuta{"/home/ana/datos/bdppal.dat", true, "home/ana/datos/bdppal.dat"},
        CasoRuta{"datos/./bdppal.dat", true, "datos/bdppal.dat"},
        CasoRuta{"..\\..\\fuera.txt", false, "fuera.txt"},
        CasoRuta{"..\\..\\fuera.txt", true, "fuera.txt"},
        CasoRuta{"../../fuera.txt", true, "fuera.txt"},
        CasoRuta{"/../../fuera.txt", true, "fuera.txt"},
        CasoRuta{"c:\\datos\\..\\..\\..\\fuera.txt", true, "fuera.txt"},
        CasoRuta{"a/../../fuera.txt", true, "fuera.txt"},
        CasoRuta{"..", false, ""},
        CasoRuta{"..", true, ""},
        CasoRuta{"c:\\", true, ""},
        CasoRuta{"/", false, ""},
        CasoRuta{"datos/..", true, ""},
        CasoRuta{"datos/../", false, ""}));

// In flat mode, "BdPpal.dat" is overwritten rather than "bdppal.dat" being created, while
// "bdmascotas.dat" is new because no file matches it at the top level. In full-path mode, the
// existing "Datos" folder is reused rather than a "datos" folder being created.
TEST_F(LecturaBackup, NombreQueSoloDifiereEnMayusculasEsElMismo)
{
    tmp.escribir("destino/BdPpal.dat", "lo de antes");
    tmp.escribir("destino/Datos/BdMascotas.dat", "lo de antes");
    escribirArchivo(ConstructorArchivo()
                        .cabecera("t", 0, 2)
                        .fichero("c:\\x\\bdppal.dat", Fecha_Dos(FechaGuardada), "nuevo")
                        .fichero("c:\\datos\\bdmascotas.dat", Fecha_Dos(FechaGuardada), "nuevo")
                        .fin()
                        .resultado());
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(Ficheros_Bajo(carpetaDestino()), (QStringList{"BdPpal.dat", "Datos/BdMascotas.dat", "bdmascotas.dat"}));
    EXPECT_EQ(leer(destino("BdPpal.dat")), QByteArray("nuevo"));

    componente.SetRestoreFullPath(true);
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(leer(destino("Datos/BdMascotas.dat")), QByteArray("nuevo"));
    EXPECT_FALSE(QFileInfo::exists(destino("datos")));
}

// A file named "datos" blocks the folder a.dat needs. That entry is skipped without failing the
// restore, and b.dat is still written.
TEST_F(LecturaBackup, CarpetaQueNoSePuedeCrearSaltaElFichero)
{
    tmp.escribir("destino/datos", "a file where the folder would go");
    escribirArchivo(ConstructorArchivo()
                        .cabecera("t", 0, 2)
                        .fichero("c:\\datos\\a.dat", 0x00210000, "a")
                        .fichero("c:\\b.dat", 0x00210000, "b")
                        .fin()
                        .resultado());
    componente.SetRestoreFullPath(true);
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(Ficheros_Bajo(carpetaDestino()), (QStringList{"b.dat", "datos"}));
}

// A folder sitting where the file must go fails the restore with code 1 and is left in place.
TEST_F(LecturaBackup, DestinoQueNoSePuedeEscribirEsErrorUno)
{
    QDir().mkpath(destino("bdppal.dat"));
    archivoDeUno("c:\\bdppal.dat", "x");
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].codigo, 1);
    EXPECT_TRUE(QFileInfo(destino("bdppal.dat")).isDir());
}

// OnRestoreFile sees every entry with its full target path, its stored date and restaurar set to
// true. Changing the path redirects the file and creates the folders it needs; clearing the flag
// skips the entry, and its zlib data is still read past so c.dat restores. Only written files are
// counted.
TEST_F(LecturaBackup, EventoPorFicheroCambiaNombreODescarta)
{
    escribirArchivo(ConstructorArchivo()
                        .cabecera("t", 0, 3)
                        .fichero("c:\\a.dat", Fecha_Dos(FechaGuardada), "a")
                        .entrada("c:\\b.dat", 0x00210000)
                        .datosZlib(Bytes_Texto(30000))
                        .fichero("c:\\c.dat", 0x00210000, "c")
                        .fin()
                        .resultado());
    QStringList vistos;
    QList<qint32> fechas;
    componente.OnRestoreFile = [&](TBackupFile &, QString &f, qint32 fa, bool &restaurar) {
        vistos << QFileInfo(f).fileName();
        fechas << fa;
        EXPECT_TRUE(restaurar);
        if (f.endsWith("a.dat"))
            f = carpetaDestino() + "/otro/renombrado.dat";
        else if (f.endsWith("b.dat"))
            restaurar = false;
    };
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(vistos, (QStringList{"a.dat", "b.dat", "c.dat"}));
    EXPECT_EQ(fechas.value(0), qint32(Fecha_Dos(FechaGuardada)));
    EXPECT_EQ(Ficheros_Bajo(carpetaDestino()), (QStringList{"c.dat", "otro/renombrado.dat"}));
    EXPECT_EQ(componente.Ficheros_Procesados(), 2);
}

// Stopping once a file name is reported returns false without any error. The old target keeps its
// content and no other file is left behind.
TEST_F(LecturaBackup, CancelarDesdeElProgresoDejaElDestinoComoEstaba)
{
    tmp.escribir("destino/bdppal.dat", "lo de antes");
    archivoDeUno("c:\\bdppal.dat", Bytes_Azar(40000));
    QList<int> porcentajes;
    componente.OnProgress = [&](TBackupFile &, const QString &f, TPercentage p, bool &seguir) {
        porcentajes << p;
        if (!f.isEmpty())
            seguir = false;
    };
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_TRUE(errores.empty());
    EXPECT_EQ(porcentajes, (QList<int>{0, 40, 100}));
    EXPECT_EQ(leer(destino("bdppal.dat")), QByteArray("lo de antes"));
    EXPECT_EQ(Ficheros_Bajo(carpetaDestino()), QStringList{"bdppal.dat"});
}

// --- damaged archives ---

struct CasoDanado
{
    const char *descripcion;
    // Bytes written after the entry's name and date, in place of its data.
    QByteArray trasFecha; // what follows the entry's date
    qint32 codigo;
};

void PrintTo(const CasoDanado &c, std::ostream *os) { *os << c.descripcion; }

class ArchivoDanado : public LecturaBackup, public ::testing::WithParamInterface<CasoDanado>
{
};

// The header claims one file of 10 bytes. Each damaged body must stop the restore with exactly one
// error whose text matches Mensaje_Error_Backup for its code, and leave the existing target as it
// was.
TEST_P(ArchivoDanado, ParaConSuErrorYNoTocaElDestino)
{
    tmp.escribir("destino/bdppal.dat", "lo de antes");
    escribirArchivo(ConstructorArchivo()
                        .cabecera("t", 10, 1)
                        .entrada("c:\\bdppal.dat", 0x00210000)
                        .bytes(GetParam().trasFecha)
                        .resultado());
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    ASSERT_EQ(errores.size(), 1u) << GetParam().descripcion;
    EXPECT_EQ(errores[0].codigo, GetParam().codigo) << GetParam().descripcion;
    EXPECT_EQ(errores[0].texto, Mensaje_Error_Backup(GetParam().codigo));
    EXPECT_EQ(leer(destino("bdppal.dat")), QByteArray("lo de antes")) << GetParam().descripcion;
    EXPECT_EQ(Ficheros_Bajo(carpetaDestino()), QStringList{"bdppal.dat"});
}

// Signature with its terminating zero, given an explicit length so that zero is kept.
const QByteArray Ec2("EC2\0", 4);

// Code 5 covers a wrong or lower-case signature and a block length over 16384 of either sign, even
// when those bytes are not zlib data. Code 6 covers a body zlib cannot inflate or that inflates
// past 16384. Code 3 covers data ending early. The volume tests show that a negative length stores
// its bytes unchanged.
INSTANTIATE_TEST_SUITE_P(
    LecturaBackup, ArchivoDanado,
    ::testing::Values(
        CasoDanado{"unknown signature", ConstructorArchivo().bytes("XYZ\0").entero(0).entero(0).resultado(), 5},
        CasoDanado{"lower-case signature", ConstructorArchivo().bytes(QByteArray("ec2\0", 4)).entero(0).entero(0).resultado(), 5},
        CasoDanado{"cut signature", "EC", 3},
        CasoDanado{"block longer than its area",
                   ConstructorArchivo().bytes(Ec2).entero(-16385).bytes(QByteArray(16385, 'x')).entero(0).entero(0).resultado(), 5},
        CasoDanado{"positive block longer than its area",
                   ConstructorArchivo().bytes(Ec2).entero(20000).bytes(QByteArray(20000, 'x')).entero(0).entero(0).resultado(), 5},
        CasoDanado{"block that is no zlib stream",
                   ConstructorArchivo().bytes(Ec2).entero(5).bytes("hello").entero(0).entero(0).resultado(), 6},
        CasoDanado{"zlib stream larger than a chunk",
                   ConstructorArchivo().bytes(Ec2).texto(Flujo_Zlib(QByteArray(16385, 'a'))).entero(0).entero(0).resultado(), 6},
        CasoDanado{"zlib stream cut short",
                   ConstructorArchivo().bytes(Ec2).texto(Flujo_Zlib(Bytes_Texto(9000)).chopped(4)).entero(0).entero(0).resultado(), 6},
        CasoDanado{"data cut inside a block", ConstructorArchivo().bytes(Ec2).entero(-100).bytes("short").resultado(), 3},
        CasoDanado{"no end of archive", ConstructorArchivo().bytes(Ec2).entero(-1).bytes("z").entero(0).resultado(), 3},
        CasoDanado{"negative name length after the entry",
                   ConstructorArchivo().bytes(Ec2).entero(0).entero(-4).resultado(), 3}));

// Headers that cannot be read: an empty file, three bytes, a title length far past the data, a
// negative length, and a header followed by nothing. All of them give code 3 with the text "Cannot
// read archive".
class CabeceraIlegible : public LecturaBackup, public ::testing::WithParamInterface<QByteArray>
{
};

TEST_P(CabeceraIlegible, NoSePuedeLeerElArchivo)
{
    escribirArchivo(GetParam());
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].codigo, 3);
    EXPECT_EQ(errores[0].texto, "Cannot read archive");
}

INSTANTIATE_TEST_SUITE_P(LecturaBackup, CabeceraIlegible,
                         ::testing::Values(QByteArray(), QByteArray("\x01\0\0", 3),
                                           ConstructorArchivo().entero(1000000).bytes("abc").resultado(),
                                           ConstructorArchivo().entero(-1).entero(0).entero(0).resultado(),
                                           ConstructorArchivo().cabecera("t", 0, 0).resultado()));

// A missing archive returns false without any message and leaves Ultimo_Error at 0, even with no
// OnError handler.
TEST_F(LecturaBackup, ArchivoQueNoExisteDevuelveFalsoSinAvisar)
{
    componente.OnError = nullptr;
    EXPECT_FALSE(componente.Restore(tmp.fichero("no-existe.bck"), carpetaDestino()));
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_EQ(componente.Ultimo_Error(), 0);
}

// Without an OnError handler, the error for a changed signature is shown as an error message
// instead.
TEST_F(LecturaBackup, ErrorSinEventoVaALaCajaDeError)
{
    componente.OnError = nullptr;
    archivoDeUno("c:\\a.dat", "x");
    QByteArray bytes = leer(archivo());
    bytes.replace("EC2", "EC9");
    escribirArchivo(bytes);
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(avisos, QStringList{"Invalid archive type"});
    EXPECT_EQ(tiposAviso.value(0), TipoAviso::Error);
}

// --- legacy data sections ---

// "ECS", the count of the bytes that follow, then each block with its length.
QByteArray seccionLegada(const QList<QByteArray> &bloques)
{
    // The count adds 4 for each block to cover the length that texto writes before the block's
    // bytes; an empty list gives a count of 0.
    ConstructorArchivo c;
    qint32 cuenta = 0;
    for (const QByteArray &b : bloques)
        cuenta += b.size() + 4;
    c.bytes(QByteArray("ECS\0", 4)).entero(cuenta);
    for (const QByteArray &b : bloques)
        c.texto(b);
    return c.resultado();
}

// Copy flag; then literals "ab", a copy of 6 from 2 back and a run of 274 'x'.
const QByteArray LegadoCopia("\x80Hola, ");
// Explicit length because the block holds zero bytes.
const QByteArray LegadoComprimido("\x00\x30\x00" "ab" "\x00\x23" "\x00\x01\x02x", 11);
// The stored block and the decoded block are joined in order into one file.
const QByteArray LegadoEsperado = "Hola, abababab" + QByteArray(274, 'x');

// A legacy section with two blocks, an empty legacy section and a modern entry follow one another.
// The modern entry restoring correctly shows the reader resumes at the right place after each
// legacy section.
TEST_F(LecturaBackup, SeccionLegadaLzrw1kh)
{
    escribirArchivo(ConstructorArchivo()
                        .cabecera("t", 0, 3)
                        .entrada("c:\\viejo.dat", 0x00210000)
                        .bytes(seccionLegada({LegadoCopia, LegadoComprimido}))
                        .entrada("c:\\vacio.dat", 0x00210000)
                        .bytes(seccionLegada({}))
                        .fichero("c:\\nuevo.dat", 0x00210000, "nuevo")
                        .fin()
                        .resultado());
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(leer(destino("viejo.dat")), LegadoEsperado);
    EXPECT_EQ(leer(destino("vacio.dat")), QByteArray());
    EXPECT_EQ(leer(destino("nuevo.dat")), QByteArray("nuevo"));

    // Skipped, a legacy section is read past and the next entry still restores.
    tmp.escribir("destino/viejo.dat", "lo de antes");
    QFile::remove(destino("nuevo.dat"));
    // viejo.dat exists, so it is skipped and its section must be passed over by its byte count;
    // nuevo.dat is missing and is restored.
    componente.SetRestoreMode(rmNoOverwrite);
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(leer(destino("viejo.dat")), QByteArray("lo de antes"));
    EXPECT_EQ(leer(destino("nuevo.dat")), QByteArray("nuevo"));
}

TEST_F(LecturaBackup, BloqueLegadoMalFormadoEsErrorDeCompresion)
{
    tmp.escribir("destino/viejo.dat", "lo de antes");
    const QByteArray atrasFuera("\x00\x80\x00\x00\x53", 5); // copy from 5 back in an empty output
    // Four runs of 4111 bytes each, more than the 16384-byte output area.
    const QByteArray demasiado = QByteArray("\x00\xF0\x00", 3)
                                 + QByteArray("\x00\x0F\xFFy", 4).repeated(4); // 4 x 4111 bytes
    for (const QByteArray &bloque : {atrasFuera, demasiado}) {
        // Errors are cleared on each pass because the fixture is shared across the loop.
        errores.clear();
        escribirArchivo(ConstructorArchivo()
                            .cabecera("t", 0, 1)
                            .entrada("c:\\viejo.dat", 0x00210000)
                            .bytes(seccionLegada({bloque}))
                            .fin()
                            .resultado());
        // Both malformed blocks report code 6 and leave the existing target untouched.
        EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
        ASSERT_EQ(errores.size(), 1u);
        EXPECT_EQ(errores[0].codigo, 6);
        EXPECT_EQ(leer(destino("viejo.dat")), QByteArray("lo de antes"));
    }
}

// --- volumes ---

class VolumenesBackup : public LecturaBackup
{
protected:
    // The first volume's header claims two files. a.dat stores "uno" and then, instead of the end
    // mark, a NEXT:DISK002 mark. The second volume continues a.dat's data and only exists once
    // ponerSegundo writes it.
    VolumenesBackup()
    {
        escribirArchivo(ConstructorArchivo()
                            .cabecera("t", 9, 2)
                            .entrada("c:\\a.dat", Fecha_Dos(FechaGuardada))
                            .bytes(QByteArray("EC2\0", 4))
                            .entero(-3)
                            .bytes("uno")
                            .entero(0)
                            .texto("NEXT:DISK002")
                            .resultado());
        // Has no header: it starts directly with another data block of a.dat, followed by b.dat
        // and the end mark.
        segundo = ConstructorArchivo()
                      .bytes(QByteArray("EC2\0", 4))
                      .entero(-3)
                      .bytes("dos")
                      .entero(0)
                      .fichero("c:\\b.dat", 0x00210000, "bbb")
                      .fin()
                      .resultado();
    }
    // The restore finds the second volume under this name beside the archive.
    void ponerSegundo() { tmp.escribir("copia.002", segundo); }

    QByteArray segundo;
    QList<int> discos;
};

// The request names disk 2. a.dat joins both parts, gets the date from its first entry and is
// counted once alongside b.dat.
TEST_F(VolumenesBackup, ElFicheroCortadoSigueEnElSiguienteVolumen)
{
    ponerSegundo();
    componente.OnNeedDisk = [&](TBackupFile &, quint16 d, bool &) { discos << d; };
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(discos, QList<int>{2});
    EXPECT_EQ(leer(destino("a.dat")), QByteArray("unodos"));
    EXPECT_EQ(QFileInfo(destino("a.dat")).lastModified(), FechaGuardada);
    EXPECT_EQ(leer(destino("b.dat")), QByteArray("bbb"));
    EXPECT_EQ(componente.Ficheros_Procesados(), 2);
}

// While the volume is missing, OnNeedDisk is called again for the same disk; it is written on the
// second request.
TEST_F(VolumenesBackup, PideOtraVezMientrasFalteElVolumen)
{
    componente.OnNeedDisk = [&](TBackupFile &, quint16 d, bool &) {
        discos << d;
        if (discos.size() == 2)
            ponerSegundo();
    };
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(discos, (QList<int>{2, 2}));
    EXPECT_EQ(leer(destino("a.dat")), QByteArray("unodos"));
}

// Refusing the disk returns false without any error and keeps the old a.dat.
TEST_F(VolumenesBackup, CancelarLaPeticionDejaElDestinoComoEstaba)
{
    tmp.escribir("destino/a.dat", "lo de antes");
    componente.OnNeedDisk = [&](TBackupFile &, quint16, bool &seguir) { seguir = false; };
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_TRUE(errores.empty());
    EXPECT_EQ(Ficheros_Bajo(carpetaDestino()), QStringList{"a.dat"});
    EXPECT_EQ(leer(destino("a.dat")), QByteArray("lo de antes"));
}

// A file skipped under rmNoOverwrite also has its continuation skipped in the next volume, and
// b.dat still restores.
TEST_F(VolumenesBackup, FicheroSaltadoSeSaltaTambienEnElSiguienteVolumen)
{
    ponerSegundo();
    tmp.escribir("destino/a.dat", "lo de antes");
    componente.SetRestoreMode(rmNoOverwrite);
    componente.OnNeedDisk = [&](TBackupFile &, quint16, bool &) {};
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(leer(destino("a.dat")), QByteArray("lo de antes"));
    EXPECT_EQ(leer(destino("b.dat")), QByteArray("bbb"));
}

// Without an OnNeedDisk handler, the request becomes an OK/Cancel question.
TEST_F(VolumenesBackup, SinEventoPreguntaPorElDisco)
{
    ponerSegundo();
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(preguntas, QStringList{"Please insert disk 2 and click OK to continue."});
    EXPECT_EQ(botonesPregunta.value(0), BotonesAviso::AceptarCancelar);
}

// A disk number that is not plain digits gives code 5.
TEST_F(VolumenesBackup, MarcaConNumeroInvalido)
{
    QByteArray bytes = leer(archivo());
    bytes.replace("NEXT:DISK002", "NEXT:DISK0x2");
    escribirArchivo(bytes);
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].codigo, 5);
}

// --- title and file list ---

struct CasoTitulo
{
    const char *descripcion;
    // An empty archive means no file is written for the case.
    QByteArray archivo; // empty: no file
    bool ok;
    qint32 codigo;
    QString titulo;
    QStringList lista;
};

void PrintTo(const CasoTitulo &c, std::ostream *os) { *os << c.descripcion; }

class TituloArchivo : public LecturaBackup, public ::testing::WithParamInterface<CasoTitulo>
{
};

// The title and the list start non-empty so each case shows what GetArchiveTitle leaves in them,
// including clearing them on failure. On success, the file count and total size come from the
// header.
TEST_P(TituloArchivo, CabeceraYListaDeFicheros)
{
    const CasoTitulo caso = GetParam();
    if (!caso.archivo.isEmpty())
        escribirArchivo(caso.archivo);
    QString titulo = "previo";
    QStringList lista{"previa"};
    EXPECT_EQ(componente.GetArchiveTitle(archivo(), &lista, titulo), caso.ok) << caso.descripcion;
    EXPECT_EQ(titulo, caso.titulo) << caso.descripcion;
    EXPECT_EQ(lista, caso.lista) << caso.descripcion;
    EXPECT_EQ(componente.Ultimo_Error(), caso.codigo) << caso.descripcion;
    if (caso.ok) {
        EXPECT_EQ(componente.Ficheros_Archivo(), 2);
        EXPECT_EQ(componente.Tamanio_Total(), 300);
    }
}

// Each line of the list ends in CRLF; the expected list holds the lines without their breaks and
// without a trailing empty entry.
const QByteArray TextoLista = "c:\\a.dat\t1234=100\r\nc:\\b.dat\t-5=200\r\n";

// A title byte of 0xF1 is read as "ñ". A list may be stored or zlib-compressed, and a missing list
// entry still succeeds with an empty list. A missing file gives code 3 and a cut header gives code
// 5. A damaged list fails with code 5 but the title is kept.
INSTANTIATE_TEST_SUITE_P(
    LecturaBackup, TituloArchivo,
    ::testing::Values(
        CasoTitulo{"title and list",
                   ConstructorArchivo().cabecera("Copia \xF1", 300, 2).fichero("FILE:LIST", 0, TextoLista).fin().resultado(),
                   true, 0, QStringLiteral("Copia ñ"), {"c:\\a.dat\t1234=100", "c:\\b.dat\t-5=200"}},
        CasoTitulo{"compressed list",
                   ConstructorArchivo().cabecera("x", 300, 2).entrada("FILE:LIST", 0).datosZlib(TextoLista).resultado(),
                   true, 0, "x", {"c:\\a.dat\t1234=100", "c:\\b.dat\t-5=200"}},
        CasoTitulo{"no list entry",
                   ConstructorArchivo().cabecera("x", 300, 2).fichero("c:\\a.dat", 0, "a").fin().resultado(), true, 0,
                   "x", {}},
        CasoTitulo{"no file", QByteArray(), false, 3, QString(), {}},
        CasoTitulo{"cut header", ConstructorArchivo().entero(5).bytes("ab").resultado(), false, 5, QString(), {}},
        CasoTitulo{"damaged list",
                   ConstructorArchivo().cabecera("x", 300, 2).entrada("FILE:LIST", 0).bytes("EC7").resultado(), false, 5,
                   "x", {}}));

// With a null list pointer, the list entry's data and the missing end mark are not read, so they
// do not make the call fail.
TEST_F(LecturaBackup, TituloSinListaPedida)
{
    escribirArchivo(ConstructorArchivo().cabecera("x", 300, 2).fichero("FILE:LIST", 0, "basura").resultado());
    QString titulo;
    EXPECT_TRUE(componente.GetArchiveTitle(archivo(), nullptr, titulo));
    EXPECT_EQ(titulo, "x");
}

} // namespace

// Archives written by the component, taken apart by the tests' own reader.

#include "EntornoBackup.h"
#include "FormatoArchivoPrueba.h"

#include "security/Seguridad.h"

#include <QFileInfo>
#include <QMap>

using namespace vandolin;
using namespace pruebas;

namespace {

// Lower-cases the absolute path and encodes it with the local 8-bit file-name encoding. This gives
// the name the archive stores for a file, so entries can be looked up from their source path.
QByteArray nombreGuardado(const QString &ruta)
{
    return QFile::encodeName(QFileInfo(ruta).absoluteFilePath().toLower());
}

// Indexes the archive's entries by stored name. A repeated name keeps only its last entry, so a
// size check on the map counts distinct names.
QMap<QByteArray, EntradaLeida> porNombre(const ArchivoLeido &a)
{
    QMap<QByteArray, EntradaLeida> m;
    for (const EntradaLeida &e : a.entradas)
        m.insert(e.nombre, e);
    return m;
}

// Names the suite; the component, the data and destination folders, the archive path and the
// captured errors all come from EntornoBackup.
class EscrituraBackup : public EntornoBackup
{
};

TEST_F(EscrituraBackup, CabeceraYEntradasDeFicheros)
{
    const QDateTime fecha(QDate(2021, 3, 4), QTime(5, 6, 9)); // odd seconds: stored as 08
    // 40000 bytes of text are cut into 16384-byte chunks, 16384 + 16384 + 7232, so this entry gets
    // three blocks.
    const QString texto = crearDato("BdPpal.dat", Bytes_Texto(40000), fecha);
    const QString vacio = crearDato("BdVacio.dat", QByteArray());
    const QString azar = crearDato("BdAzar.dat", Bytes_Azar(16384));
    // Does not match "Bd*.*", so it must stay out; the count of 3 proves it.
    crearDato("otro.txt", "no entra");
    componente.SetBackupTitle(QStringLiteral("Copia de Ñandú"));

    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/Bd*.*"}, archivo()));

    const ArchivoLeido a = Leer_Archivo(archivo());
    ASSERT_TRUE(a.completo) << a.fallo.toStdString();
    // The title is stored one byte per character in Latin-1, Ñ as 0xD1 and ú as 0xFA.
    EXPECT_EQ(a.titulo, QByteArray("Copia de \xD1" "and\xFA"));
    EXPECT_EQ(a.cuenta, 3);
    // The total counts the raw file bytes, 40000 + 0 + 16384 = 56384, not the compressed size.
    EXPECT_EQ(a.total, 40000 + 16384);
    // With no maximum size set, the whole archive is one volume and carries no NEXT:DISK markers.
    EXPECT_EQ(a.volumenes, QStringList{archivo()});
    EXPECT_TRUE(a.marcas.isEmpty());
    EXPECT_EQ(componente.Ficheros_Procesados(), 3);
    EXPECT_TRUE(errores.empty());

    const auto entradas = porNombre(a);
    ASSERT_EQ(entradas.size(), 3);
    // QMap::value gives a default entry for a missing name, so a wrongly stored name shows up as
    // failed data comparisons rather than a crash.
    const EntradaLeida &eTexto = entradas.value(nombreGuardado(texto));
    EXPECT_EQ(eTexto.datos, Bytes_Texto(40000));
    // DOS time keeps seconds in two-second steps, so 5:06:09 is stored as 5:06:08, which is the
    // source time minus one second.
    EXPECT_EQ(eTexto.fecha, Fecha_Dos(fecha.addSecs(-1)));
    ASSERT_EQ(eTexto.bloques.size(), 3);
    QList<int> inflados;
    // Each block is inflated on its own, which requires every chunk to be a complete zlib stream.
    for (const BloqueLeido &b : eTexto.bloques) {
        bool ok = false;
        // The inflated size of each block gives the chunk size; the last one is 40000 - 2 * 16384
        // = 7232.
        inflados << int(Inflar(b.bytes, ok).size());
        EXPECT_GT(b.longitud, 0);
    }
    EXPECT_EQ(inflados, (QList<int>{16384, 16384, 40000 - 2 * 16384}));

    // An empty file: the signature followed at once by the end mark.
    const EntradaLeida &eVacio = entradas.value(nombreGuardado(vacio));
    EXPECT_TRUE(eVacio.bloques.isEmpty());
    EXPECT_TRUE(eVacio.datos.isEmpty());
    // Expected bytes of the empty entry, built with the tests' own writer: name and date, the
    // "EC2\0" signature, then a zero 32-bit integer as the end mark, with no block between them.
    const QByteArray seccionVacia = ConstructorArchivo()
                                        .entrada(eVacio.nombre, eVacio.fecha)
                                        .bytes(QByteArray("EC2\0\0\0\0\0", 8))
                                        .resultado();
    // Searched anywhere in the file, because the order of entries is not fixed here.
    EXPECT_TRUE(leer(archivo()).contains(seccionVacia));

    // A chunk of random bytes does not shrink: stored, with its length negative.
    const EntradaLeida &eAzar = entradas.value(nombreGuardado(azar));
    // 16384 random bytes are exactly one chunk, so a single block.
    ASSERT_EQ(eAzar.bloques.size(), 1);
    // A negative length means the chunk is stored raw; its absolute value, 16384, is the byte
    // count.
    EXPECT_EQ(eAzar.bloques[0].longitud, -16384);
    EXPECT_EQ(eAzar.bloques[0].bytes, Bytes_Azar(16384));
}

TEST_F(EscrituraBackup, NombresGuardadosSonRutasCompletasEnMinusculas)
{
    // A mixed-case name inside a subfolder; the mask below is lower case and still matches,
    // because matching ignores case.
    const QString ruta = crearDato("Sub/BdMascotas.DAT", "x");
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/Sub/bd*.dat"}, archivo()));
    const ArchivoLeido a = Leer_Archivo(archivo());
    ASSERT_EQ(a.entradas.size(), 1);
    // The stored name is the full path lower-cased, not the name relative to the mask.
    EXPECT_EQ(a.entradas[0].nombre, QFile::encodeName(ruta.toLower()));
    EXPECT_TRUE(a.entradas[0].nombre.startsWith('/'));
}

// One compression level and what each of the three blocks of a 40000-byte text file must look like
// at that level.
struct CasoNivel
{
    TCompressionLevel nivel;
    char segundoByteCabecera; // zlib's FLEVEL bits tell the level used
    QList<bool> positivos;    // per block: zlib stream (true) or stored (false)
};

// Lets gtest print the parameter as its level number in test names and failures.
void PrintTo(const CasoNivel &c, std::ostream *os) { *os << "level " << int(c.nivel); }

class NivelesCompresion : public EntornoBackup, public ::testing::WithParamInterface<CasoNivel>
{
};

TEST_P(NivelesCompresion, CadaBloqueConElNivelElegido)
{
    const CasoNivel caso = GetParam();
    // 40000 bytes give three chunks: two full ones of 16384 and a last one of 7232.
    crearDato("BdTexto.dat", Bytes_Texto(40000));
    componente.SetCompressionLevel(caso.nivel);
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/*"}, archivo()));

    const ArchivoLeido a = Leer_Archivo(archivo());
    ASSERT_TRUE(a.completo) << a.fallo.toStdString();
    ASSERT_EQ(a.entradas.size(), 1);
    EXPECT_EQ(a.entradas[0].datos, Bytes_Texto(40000));
    const QList<BloqueLeido> &bloques = a.entradas[0].bloques;
    ASSERT_EQ(bloques.size(), caso.positivos.size());
    for (int i = 0; i < bloques.size(); ++i) {
        EXPECT_EQ(bloques[i].longitud > 0, caso.positivos[i]) << "block " << i;
        if (bloques[i].longitud > 0) {
            // 0x78 is the zlib CMF byte for deflate with a 32 KB window; the second byte's top two
            // bits are FLEVEL.
            EXPECT_EQ(bloques[i].bytes[0], '\x78');
            EXPECT_EQ(bloques[i].bytes[1], caso.segundoByteCabecera);
        } else {
            // Stored chunks here are always full ones, 16384 bytes each.
            EXPECT_EQ(bloques[i].longitud, -16384);
        }
    }
    if (caso.nivel == clNone) { // the last, short chunk: a zlib stream of stored deflate data
        // Bits 1-2 of the first deflate byte are BTYPE; 00 marks a stored (uncompressed) deflate
        // block.
        EXPECT_EQ(bloques.last().bytes[2] & 0x06, 0);
    }
}

// zlib writes FLEVEL 0 (second byte 0x01) for levels 0 and 1, so clFastest and clNone share it.
// clDefault gives 0x9C and clMax 0xDA. Under clNone the two full chunks are stored raw and only
// the short last one is a zlib stream.
INSTANTIATE_TEST_SUITE_P(
    EscrituraBackup, NivelesCompresion,
    ::testing::Values(CasoNivel{clFastest, '\x01', {true, true, true}},
                      CasoNivel{clNone, '\x01', {false, false, true}},
                      CasoNivel{clDefault, '\x9C', {true, true, true}},
                      CasoNivel{clMax, '\xDA', {true, true, true}}));

TEST_F(EscrituraBackup, ArchivoSinFicheros)
{
    componente.SetBackupTitle(QStringLiteral("Nada"));
    // The mask matches nothing, yet Backup still succeeds and writes an archive.
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/Bd*.*"}, archivo()));
    // The whole file must be just a header with the title, a count of 0 and a total of 0, followed
    // by the end mark.
    EXPECT_EQ(leer(archivo()), ConstructorArchivo().cabecera("Nada", 0, 0).fin().resultado());

    // Restoring an archive with no entries succeeds and writes nothing.
    EXPECT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(componente.Ficheros_Procesados(), 0);
    EXPECT_TRUE(Ficheros_Bajo(carpetaDestino()).isEmpty());
    EXPECT_TRUE(errores.empty());
}

TEST_F(EscrituraBackup, ListaDeFicherosPrimeraYRestauraLoMismo)
{
    const QDateTime f1(QDate(2019, 12, 31), QTime(23, 59, 58));
    const QString a1 = crearDato("BdA.dat", Bytes_Texto(20000), f1);
    const QString a2 = crearDato("BdB.dat", "bb");
    // Saving file IDs adds a leading "FILE:LIST" entry that lists the real files.
    componente.SetSaveFileID(true);
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/Bd*.*"}, archivo()));

    const ArchivoLeido a = Leer_Archivo(archivo());
    ASSERT_TRUE(a.completo) << a.fallo.toStdString();
    // Three entries: the list plus the two files.
    ASSERT_EQ(a.entradas.size(), 3);
    EXPECT_EQ(a.entradas[0].nombre, QByteArray("FILE:LIST"));
    QByteArray esperado;
    for (const EntradaLeida &e : a.entradas.mid(1)) {
        // Only two files exist, so any entry that is not a1 must be a2.
        const QString ruta = e.nombre == nombreGuardado(a1) ? a1 : a2;
        // Each list line is the stored name, a tab, the DOS date as a signed 32-bit decimal, '=',
        // the size, then CRLF. The qint32 cast prints values above 0x7FFFFFFF as negative numbers.
        esperado += e.nombre + '\t' + QByteArray::number(qint32(Fecha_Dos(QFileInfo(ruta).lastModified())))
                    + '=' + QByteArray::number(QFileInfo(ruta).size()) + "\r\n";
    }
    EXPECT_EQ(a.entradas[0].datos, esperado);
    // The count covers only the real files, not the list entry.
    EXPECT_EQ(a.cuenta, 2);
    // The total does include the list's bytes: 20000 + 2 + the list length.
    EXPECT_EQ(a.total, 20000 + 2 + esperado.size());

    QStringList lineas;
    QString titulo;
    // GetArchiveTitle hands back the list as one string per line.
    ASSERT_TRUE(componente.GetArchiveTitle(archivo(), &lineas, titulo));
    // Splitting on CRLF leaves an empty piece after the last line; SkipEmptyParts drops it.
    EXPECT_EQ(lineas, QString::fromLocal8Bit(esperado).split("\r\n", Qt::SkipEmptyParts));

    // The same files come back as from an archive without the list.
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(componente.Ficheros_Procesados(), 2);
    // Files come back under their lower-cased file names directly in the destination, since
    // full-path restore is off by default.
    EXPECT_EQ(Ficheros_Bajo(carpetaDestino()), (QStringList{"bda.dat", "bdb.dat"}));
    EXPECT_EQ(leer(carpetaDestino() + "/bda.dat"), Bytes_Texto(20000));
    // The source time has even seconds (58), so the restored time matches exactly despite the
    // two-second DOS steps.
    EXPECT_EQ(QFileInfo(carpetaDestino() + "/bda.dat").lastModified(), f1);
}

TEST_F(EscrituraBackup, TresVolumenesDeUnDisqueteDeAltaDensidad)
{
    // Random bytes do not shrink, so 3300000 bytes plus headers need three volumes of at most
    // 1440000 bytes each.
    const QByteArray grande = Bytes_Azar(3300000);
    crearDato("BdGrande.dat", grande);
    crearDato("BdZ.dat", Bytes_Texto(5000));
    QList<int> discos;
    // Records each disk number asked for and leaves the continue flag as it is.
    componente.OnNeedDisk = [&](TBackupFile &, quint16 disco, bool &) { discos << disco; };
    componente.SetMaxSize(1440000);

    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/Bd*.*"}, archivo()));
    // The first volume is never asked for; disks 2 and 3 are asked for in order.
    EXPECT_EQ(discos, (QList<int>{2, 3}));

    const ArchivoLeido a = Leer_Archivo(archivo());
    ASSERT_TRUE(a.completo) << a.fallo.toStdString();
    // Later volumes take the archive's name with its extension replaced by the volume number in
    // three digits.
    EXPECT_EQ(a.volumenes, (QStringList{archivo(), tmp.fichero("copia.002"), tmp.fichero("copia.003")}));
    EXPECT_EQ(a.marcas, (QList<QByteArray>{"NEXT:DISK002", "NEXT:DISK003"}));
    ASSERT_EQ(a.entradas.size(), 2);
    EXPECT_EQ(a.entradas[0].datos, grande);
    EXPECT_EQ(a.entradas[1].datos, Bytes_Texto(5000));
    // No volume may exceed the maximum size, headers and markers included.
    for (const QString &v : a.volumenes)
        EXPECT_LE(QFileInfo(v).size(), 1440000) << v.toStdString();

    // The first volume ends with the cut section's end mark and the marker; the next ones
    // start with a data section.
    const QByteArray primero = leer(archivo());
    // Tail of a cut volume: the zero integer that ends the current data section, then the marker
    // naming the next disk.
    const QByteArray cola = ConstructorArchivo().entero(0).texto("NEXT:DISK002").resultado();
    EXPECT_TRUE(primero.endsWith(cola));
    // Continuation volumes start straight with the "EC2\0" signature of a data section, with no
    // archive header.
    EXPECT_TRUE(leer(tmp.fichero("copia.002")).startsWith(QByteArray("EC2\0", 4)));
    EXPECT_TRUE(leer(tmp.fichero("copia.003")).startsWith(QByteArray("EC2\0", 4)));

    discos.clear();
    // Restore asks for the same disks in the same order while reading.
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(discos, (QList<int>{2, 3}));
    EXPECT_EQ(leer(carpetaDestino() + "/bdgrande.dat"), grande);
    EXPECT_EQ(leer(carpetaDestino() + "/bdz.dat"), Bytes_Texto(5000));
}

TEST_F(EscrituraBackup, VolumenMenorQueUnBloqueSiempreAvanza)
{
    // 49162 random bytes give four chunks, three of 16384 and one of 10, all stored raw.
    const QByteArray datos = Bytes_Azar(3 * 16384 + 10);
    crearDato("BdA.dat", datos);
    // An empty handler means no prompt is shown and the write goes on.
    componente.OnNeedDisk = [](TBackupFile &, quint16, bool &) {};
    // 1000 bytes is smaller than any 16384-byte chunk, so each block must still be written whole
    // into a volume of its own.
    componente.SetMaxSize(1000);
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/*"}, archivo()));
    const ArchivoLeido a = Leer_Archivo(archivo());
    ASSERT_TRUE(a.completo) << a.fallo.toStdString();
    EXPECT_EQ(a.volumenes.size(), 5); // no block fits the first; one block in each of the others
    EXPECT_EQ(a.entradas.value(0).datos, datos);
}

struct CasoDisco
{
    // The answer given to the disk prompt.
    bool respuesta;
    // What Backup must return.
    bool resultado;
    // Volumes expected to exist; only a value of 2 makes the second volume required.
    int volumenes;
};

void PrintTo(const CasoDisco &c, std::ostream *os) { *os << (c.respuesta ? "OK" : "Cancel"); }

class PeticionDisco : public EntornoBackup, public ::testing::WithParamInterface<CasoDisco>
{
};

TEST_P(PeticionDisco, SinEventoPreguntaConAceptarCancelar)
{
    // 1500000 random bytes overflow one 1440000-byte volume, so exactly one prompt, for disk 2, is
    // expected.
    crearDato("BdGrande.dat", Bytes_Azar(1500000));
    componente.SetMaxSize(1440000);
    // With no OnNeedDisk handler, the component asks through the question box and gets this
    // answer.
    respuestaPregunta = GetParam().respuesta;

    EXPECT_EQ(componente.Backup({carpetaDatos() + "/*"}, archivo()), GetParam().resultado);
    EXPECT_EQ(preguntas, QStringList{"Please insert disk 2 and click OK to continue."});
    EXPECT_EQ(botonesPregunta.value(0), BotonesAviso::AceptarCancelar);
    EXPECT_TRUE(errores.empty()); // a cancel is no error
    const ArchivoLeido a = Leer_Archivo(archivo());
    EXPECT_EQ(a.completo, GetParam().resultado) << a.fallo.toStdString();
    // The second volume exists only when the prompt was answered OK.
    EXPECT_EQ(QFileInfo::exists(tmp.fichero("copia.002")), GetParam().volumenes == 2);
}

INSTANTIATE_TEST_SUITE_P(EscrituraBackup, PeticionDisco,
                         ::testing::Values(CasoDisco{true, true, 2}, CasoDisco{false, false, 1}));

TEST_F(EscrituraBackup, ClaveDeBloquesCifraCadaBloque)
{
    const QString clave = QStringLiteral("perro2024");
    crearDato("BdA.dat", Bytes_Texto(30000));
    crearDato("BdB.dat", Bytes_Azar(16384));
    // Each block is ciphered with this key after compression, and stored chunks are ciphered too.
    componente.Fijar_Clave_Bloques(clave);
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/*"}, archivo()));

    EXPECT_FALSE(Leer_Archivo(archivo()).completo); // plain reading fails on the ciphered streams
    // The reader is given a function that deciphers each block's bytes before it inflates them.
    const ArchivoLeido a = Leer_Archivo(archivo(), [&](const QByteArray &b) { return Desencripta_Buffer(b, clave); });
    ASSERT_TRUE(a.completo) << a.fallo.toStdString();
    ASSERT_EQ(a.entradas.size(), 2);
    EXPECT_EQ(a.entradas[0].datos, Bytes_Texto(30000));
    EXPECT_EQ(a.entradas[1].datos, Bytes_Azar(16384));
    EXPECT_EQ(a.entradas[1].bloques[0].longitud, -16384);
    // The stored payload is the cipher of the raw chunk. The same input and key give the same
    // bytes here, so the comparison holds.
    EXPECT_EQ(a.entradas[1].bloques[0].bytes, Encripta_Buffer(Bytes_Azar(16384), clave));

    // The key is still set on the component, so Restore can decipher the blocks.
    ASSERT_TRUE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(leer(carpetaDestino() + "/bda.dat"), Bytes_Texto(30000));
}

TEST_F(EscrituraBackup, ClaveEquivocadaEsUnErrorYNoTocaElDestino)
{
    crearDato("BdA.dat", Bytes_Texto(30000));
    componente.Fijar_Clave_Bloques(QStringLiteral("perro2024"));
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/*"}, archivo()));
    // A file already in the destination, to prove a failed restore leaves it alone.
    tmp.escribir("destino/bda.dat", "lo de antes");

    // First no key, then a different key; each must fail in the same way.
    for (const QString &otra : {QString(), QStringLiteral("gato2024")}) {
        // Cleared on each round so that every round is checked against exactly one error.
        errores.clear();
        componente.Fijar_Clave_Bloques(otra);
        EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
        ASSERT_EQ(errores.size(), 1u);
        // Code 6 is "Compression error": a wrong key shows up as blocks that fail to inflate.
        EXPECT_EQ(errores[0].codigo, 6);
        EXPECT_EQ(errores[0].texto, "Compression error");
        EXPECT_EQ(leer(carpetaDestino() + "/bda.dat"), QByteArray("lo de antes"));
    }
}

TEST_F(EscrituraBackup, ClaveDeLongitudInvalidaNoDejaBloquesEnClaro)
{
    crearDato("BdA.dat", Bytes_Azar(16384));
    componente.Fijar_Clave_Bloques(QStringLiteral("x")); // the cipher takes 2 to 16 characters
    EXPECT_FALSE(componente.Backup({carpetaDatos() + "/*"}, archivo()));
    ASSERT_EQ(errores.size(), 1u);
    // Code 4 is "Cannot write to archive".
    EXPECT_EQ(errores[0].codigo, 4);
    // The raw chunk must not reach the file unciphered.
    EXPECT_FALSE(leer(archivo()).contains(Bytes_Azar(16384)));
}

TEST_F(EscrituraBackup, ProgresoDeCeroACienConElNombreDelFichero)
{
    const QString a = crearDato("BdA.dat", Bytes_Texto(40000));
    QList<QPair<QString, int>> avances;
    componente.OnProgress = [&](TBackupFile &, const QString &f, TPercentage p, bool &) { avances.append({f, p}); };
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/*"}, archivo()));

    // Five calls: a start with an empty name at 0, one after each of the three chunks, and an end
    // with an empty name at 100.
    ASSERT_EQ(avances.size(), 5);
    EXPECT_EQ(avances.first(), qMakePair(QString(), 0));
    // 16384 * 100 / 40000 = 40.96, truncated to 40; after the second chunk 32768 * 100 / 40000 =
    // 81.92 gives 81.
    EXPECT_EQ(avances[1], qMakePair(a, 40));
    EXPECT_EQ(avances[2], qMakePair(a, 81));
    EXPECT_EQ(avances[3], qMakePair(a, 100));
    EXPECT_EQ(avances.last(), qMakePair(QString(), 100));
}

TEST_F(EscrituraBackup, CancelarDejaUnArchivoQueNoPasaPorCompleto)
{
    crearDato("BdA.dat", Bytes_Texto(40000));
    crearDato("BdB.dat", "b");
    // The first progress call that names a file clears the flag, so the copy stops inside BdA.dat.
    componente.OnProgress = [&](TBackupFile &, const QString &f, TPercentage, bool &seguir) {
        if (!f.isEmpty())
            seguir = false;
    };
    EXPECT_FALSE(componente.Backup({carpetaDatos() + "/*"}, archivo()));
    // A cancel is reported only through the return value, not as an error.
    EXPECT_TRUE(errores.empty());
    EXPECT_FALSE(Leer_Archivo(archivo()).completo);

    // Restoring what was written fails and leaves the file that was there.
    tmp.escribir("destino/bda.dat", "lo de antes");
    // The handler is removed so that the restore itself is not cancelled.
    componente.OnProgress = nullptr;
    EXPECT_FALSE(componente.Restore(archivo(), carpetaDestino()));
    EXPECT_EQ(leer(carpetaDestino() + "/bda.dat"), QByteArray("lo de antes"));
    // Reading the truncated archive yields exactly one error.
    EXPECT_EQ(errores.size(), 1u);
}

TEST_F(EscrituraBackup, ArchivoQueNoSePuedeCrear)
{
    crearDato("BdA.dat", "a");
    // The archive's parent folders do not exist, and Backup does not create them.
    EXPECT_FALSE(componente.Backup({carpetaDatos() + "/*"}, tmp.fichero("no/existe/copia.bck")));
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].codigo, 4);
    EXPECT_EQ(errores[0].texto, "Cannot write to archive");
}

TEST_F(EscrituraBackup, FicheroQueNoSePuedeAbrirDetieneLaCopia)
{
    crearDato("BdA.dat", Bytes_Texto(20000));
    const QString b = crearDato("BdB.dat", "b");
    // While the first file is written, the second turns into a folder.
    componente.OnProgress = [&](TBackupFile &, const QString &f, TPercentage, bool &) {
        // The isFile check makes the swap happen only once, at the first progress call for the
        // first file.
        if (!f.isEmpty() && QFileInfo(b).isFile()) {
            QFile::remove(b);
            QDir().mkpath(b);
        }
    };
    componente.OnError = nullptr; // reported in the error box
    EXPECT_FALSE(componente.Backup({carpetaDatos() + "/*"}, archivo()));
    // The text for code 1, in an error box rather than through OnError.
    EXPECT_EQ(avisos, QStringList{"Cannot read file"});
    EXPECT_EQ(tiposAviso.value(0), TipoAviso::Error);
    // Ultimo_Error keeps the code after Backup returns.
    EXPECT_EQ(componente.Ultimo_Error(), 1);
    EXPECT_FALSE(Leer_Archivo(archivo()).completo);
}

TEST_F(EscrituraBackup, FicheroDesaparecidoSeSaltaPeroCuenta)
{
    crearDato("BdA.dat", Bytes_Texto(20000));
    const QString b = crearDato("BdB.dat", "b");
    componente.OnProgress = [&](TBackupFile &, const QString &f, TPercentage, bool &) {
        // BdB.dat is removed while BdA.dat is being written, before BdB.dat is opened.
        if (!f.isEmpty())
            QFile::remove(b);
    };
    ASSERT_TRUE(componente.Backup({carpetaDatos() + "/*"}, archivo()));
    const ArchivoLeido a = Leer_Archivo(archivo());
    EXPECT_TRUE(a.completo);
    // The header count was fixed from the matched list, so it still says 2 while only one entry
    // was written.
    EXPECT_EQ(a.cuenta, 2);
    EXPECT_EQ(a.entradas.size(), 1);
}

struct CasoPatrones
{
    // Shown in the test name and in failure messages.
    const char *descripcion;
    QStringList patrones; // "%D" stands for the data folder
    QStringList esperados; // relative to the data folder, lower case
};

void PrintTo(const CasoPatrones &c, std::ostream *os) { *os << c.descripcion; }

class Patrones : public EntornoBackup, public ::testing::WithParamInterface<CasoPatrones>
{
};

TEST_P(Patrones, ListaDeFicheros)
{
    crearDato("BdA.dat", "a");
    crearDato("Notas.txt", "n");
    crearDato(".oculto.dat", "o");
    crearDato("Sub/BdB.dat", "b");
    crearDato("Sub/Mas/bdc.DAT", "c");
    QFile::link(carpetaDatos() + "/Sub", carpetaDatos() + "/Enlace"); // never walked twice
    crearDato("copia.bck", "an old archive of the same name");
    QStringList patrones;
    // p is a copy, so the replace leaves the parameter untouched.
    for (QString p : GetParam().patrones)
        patrones << p.replace("%D", carpetaDatos());
    const QString dentro = carpetaDatos() + "/copia.bck"; // the archive never archives itself
    ASSERT_TRUE(componente.Backup(patrones, dentro));

    QStringList nombres;
    for (const EntradaLeida &e : Leer_Archivo(dentro).entradas)
        nombres << QString::fromLocal8Bit(e.nombre).mid(carpetaDatos().size() + 1);
    // Sorted because the order in which folders are walked is not fixed.
    nombres.sort();
    EXPECT_EQ(nombres, GetParam().esperados) << GetParam().descripcion;
}

// A " /s" suffix makes a pattern take in subfolders. The link to Sub adds nothing under "enlace/".
// An empty pattern matches nothing.
INSTANTIATE_TEST_SUITE_P(
    EscrituraBackup, Patrones,
    ::testing::Values(
        CasoPatrones{"mask in one folder", {"%D/Bd*.*"}, {"bda.dat"}},
        CasoPatrones{"case of the mask ignored", {"%D/bd*.DAT"}, {"bda.dat"}},
        CasoPatrones{"all subfolders", {"%D/bd*.dat /s"}, {"bda.dat", "sub/bdb.dat", "sub/mas/bdc.dat"}},
        CasoPatrones{"hidden files and every name, not the archive", {"%D/*"}, {".oculto.dat", "bda.dat", "notas.txt"}},
        CasoPatrones{"a file twice is listed once", {"%D/BdA.dat", "%D/Bd*.*", "%D/bda.dat"}, {"bda.dat"}},
        CasoPatrones{"nothing matches", {"%D/Zz*", ""}, {}}));

TEST(FechaHoraDos, ConversionYLimites)
{
    struct Caso
    {
        QDateTime fecha;
        quint32 valor;
    };
    // Fields from high bits to low: year - 1980 at bit 25, month at 21, day at 16, hour at 11,
    // minute at 5, seconds / 2 at 0; 41 is 2021 - 1980, and both 8 and 9 seconds give 4. Dates
    // before 1980 and the invalid date clamp to 1980-01-01 00:00, (1 << 21) | (1 << 16) =
    // 0x00210000. Dates after 2107 clamp to 2107-12-31 23:59:58, which is 0xFF9FBF7D.
    const Caso casos[] = {
        {QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)), (41u << 25) | (3u << 21) | (4u << 16) | (5u << 11) | (6u << 5) | 4u},
        {QDateTime(QDate(2021, 3, 4), QTime(5, 6, 9)), (41u << 25) | (3u << 21) | (4u << 16) | (5u << 11) | (6u << 5) | 4u},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0)), 0x00210000u},
        {QDateTime(QDate(1975, 6, 1), QTime(12, 0)), 0x00210000u},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 59)), 0xFF9FBF7Du},
        {QDateTime(QDate(2200, 1, 1), QTime(0, 0)), 0xFF9FBF7Du},
        {QDateTime(), 0x00210000u},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(Fecha_Hora_Dos(c.fecha), c.valor) << c.fecha.toString().toStdString();
        // The round trip is checked only inside the range that the format can hold.
        if (c.fecha.isValid() && c.fecha.date().year() >= 1980 && c.fecha.date().year() <= 2107) {
            // Converting back loses an odd second, as 5:06:09 returns as 5:06:08.
            EXPECT_EQ(Fecha_Hora_De_Dos(c.valor), c.fecha.addSecs(-(c.fecha.time().second() % 2)));
        }
    }
    EXPECT_FALSE(Fecha_Hora_De_Dos(0).isValid()); // month 0
    // The 1980 base date with hour 24, which is out of range.
    EXPECT_FALSE(Fecha_Hora_De_Dos(0x00210000u | (24u << 11)).isValid());
}

TEST(NombreVolumen, ExtensionCambiadaPorElNumero)
{
    struct Caso
    {
        QString archivo;
        int volumen;
        QString esperado;
    };
    const Caso casos[] = {
        {"/a/copia.bck", 1, "/a/copia.bck"},
        {"/a/copia.bck", 2, "/a/copia.002"},
        {"/a/Backup Vandolin 2.10 2024-01-05.bck", 3, "/a/Backup Vandolin 2.10 2024-01-05.003"},
        {"/a.b/copia", 12, "/a.b/copia.012"},
        {"copia.tar.bck", 1000, "copia.tar.1000"},
    };
    // Volume 1 keeps the name. Others replace only the last extension with the number, padded to
    // three digits, and 1000 takes four. A dot in a folder name is not an extension, so a file
    // with none gets the number appended.
    for (const Caso &c : casos)
        EXPECT_EQ(Nombre_Volumen(c.archivo, c.volumen), c.esperado);
}

TEST(MensajesErrorBackup, TextosPorCodigo)
{
    const QStringList textos{"Cannot read file", "Overwriting file failed", "Cannot read archive",
                             "Cannot write to archive", "Invalid archive type", "Compression error",
                             "Cannot create temporary file to save the file IDs"};
    // Codes 1 to 7 map to these texts in order.
    for (int i = 0; i < textos.size(); ++i)
        EXPECT_EQ(Mensaje_Error_Backup(i + 1), textos[i]);
    // Code 0, no error, has no text.
    EXPECT_TRUE(Mensaje_Error_Backup(0).isEmpty());
}

TEST(PropiedadesBackup, ValoresInicialesYModoIncremental)
{
    TBackupFile b;
    EXPECT_EQ(b.Version(), "3.00");
    b.SetVersion("9.99");
    // The version cannot be changed; SetVersion leaves it as it was.
    EXPECT_EQ(b.Version(), "3.00");
    EXPECT_EQ(b.BackupMode(), bmAll);
    EXPECT_EQ(b.CompressionLevel(), clMax);
    EXPECT_EQ(b.RestoreMode(), rmAll);
    EXPECT_EQ(b.MaxSize(), 0);
    EXPECT_FALSE(b.SetArchiveFlag());
    EXPECT_FALSE(b.RestoreFullPath());
    EXPECT_FALSE(b.SaveFileID());
    EXPECT_TRUE(b.BackupTitle().isEmpty());
    EXPECT_TRUE(b.Clave_Bloques().isEmpty());
    b.SetBackupMode(bmIncremental);
    // Incremental mode turns on the archive flag by itself.
    EXPECT_TRUE(b.SetArchiveFlag());
}

} // namespace

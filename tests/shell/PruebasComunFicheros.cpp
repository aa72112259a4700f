/*
 * Tests the file-path, counting, listing, copying, deleting and secure-wiping helpers against real
 * files in temporary folders. CapturaAvisos replaces the notice and busy-cursor handlers for as
 * long as it lives, so a test can read back every message and question and check that each cursor
 * push was popped. CarpetaDatos builds one fixed tree that the mask, copy and delete tests share.
 * A helper that asks for confirmation is given the answer stored in CapturaAvisos::respuesta,
 * which each test sets before the call.
 */
#include "shell/ComunFicheros.h"
#include "shell/Interaccion.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vandolin;

namespace {

// Records notices and questions, and counts busy-cursor pushes and pops.
struct CapturaAvisos
{
    QStringList avisos;
    QList<TipoAviso> tipos;
    QStringList preguntas;
    // Returned by every confirmation, so a test decides Yes or No before calling the code under
    // test.
    bool respuesta = false;
    // Tests compare empujes with sacadas to show that every busy-cursor push was matched by a pop,
    // including on error paths.
    int empujes = 0;
    int sacadas = 0;

    // Each lambda captures this, so the installed handlers write into this object until the
    // destructor installs default-constructed handlers in their place.
    CapturaAvisos()
    {
        ManejadorAvisos m;
        m.confirmar = [this](const QString &, const QString &texto, bool, BotonesAviso, TipoAviso) {
            preguntas << texto;
            return respuesta;
        };
        m.avisar = [this](const QString &, const QString &texto, TipoAviso tipo) {
            avisos << texto;
            tipos << tipo;
        };
        Instalar_Manejador_Avisos(m);
        ManejadorCursor c;
        c.empujarEspera = [this] { ++empujes; };
        c.sacar = [this] { ++sacadas; };
        // Given an empty body: only pushes and pops are counted here.
        c.procesarPintado = [] {};
        Instalar_Manejador_Cursor(c);
    }
    ~CapturaAvisos()
    {
        Instalar_Manejador_Avisos(ManejadorAvisos());
        Instalar_Manejador_Cursor(ManejadorCursor());
    }
};

// Lists everything under carpeta recursively, hidden entries included, as paths relative to
// carpeta. A folder appears with a trailing "/" and is followed at once by its own contents, so a
// whole tree can be compared with one equality. For the Fotos folder of CarpetaDatos this gives
// "Fotos/", "Fotos/Viejas/", "Fotos/Viejas/gato.jpg", "Fotos/perro.jpg".
QStringList ficherosBajo(const QString &carpeta)
{
    QStringList lista;
    QDir base(carpeta);
    const QFileInfoList todos = QDir(carpeta).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                            QDir::Name);
    for (const QFileInfo &fi : todos) {
        if (fi.isDir()) {
            // For a direct child, relativeFilePath gives just its name; nested entries get the
            // child's name prefixed on the next line.
            lista << base.relativeFilePath(fi.absoluteFilePath()) + "/";
            for (const QString &dentro : ficherosBajo(fi.absoluteFilePath()))
                lista << fi.fileName() + "/" + dentro;
        } else {
            lista << fi.fileName();
        }
    }
    return lista;
}

// An empty array gives true.
bool todosIguales(const QByteArray &bytes, char valor)
{
    for (const char b : bytes)
        if (b != valor)
            return false;
    return true;
}

// Fills the buffer with a repeating a-to-z pattern (index 27 holds 'b'). Such a buffer is neither
// all zero nor all 0xFF, so an overwrite pass can be told apart from the original data.
QByteArray bytesDePrueba(int tamanio)
{
    QByteArray b(tamanio, Qt::Uninitialized);
    for (int i = 0; i < tamanio; ++i)
        b[i] = char('a' + i % 26);
    return b;
}

// A folder with data files, a sub-folder and things that masks must tell apart.
struct CarpetaDatos
{
    pruebas::CarpetaTemporal tmp;
    QString origen;

    // Creates six plain files at the top of Datos: two ".dat" names that differ in case, one
    // without an extension, one hidden, one with a space in its name, and one plain text file. It
    // also creates the folders Fotos (with a nested Viejas), Temp, and BdCarpeta, which is empty.
    // The mask "Bd*" matches two of these files and one folder; the counts below rely on this.
    CarpetaDatos()
    {
        tmp.escribir("Datos/BdMascotas.dat", "mascotas");
        tmp.escribir("Datos/bdppal.DAT", "diario");
        tmp.escribir("Datos/Leeme.txt", "leeme");
        tmp.escribir("Datos/sinextension", "x");
        tmp.escribir("Datos/.oculto", "oculto");
        tmp.escribir("Datos/Vandolin Home.pak", "pak");
        tmp.escribir("Datos/Fotos/perro.jpg", "jpg");
        tmp.escribir("Datos/Fotos/Viejas/gato.jpg", "gato");
        tmp.escribir("Datos/Temp/basura.tmp", "tmp");
        QDir().mkpath(tmp.fichero("Datos/BdCarpeta"));
        origen = tmp.fichero("Datos");
    }
};

} // namespace

// ---- paths --------------------------------------------------------------------------------------

TEST(ComunRutas, UnirYNormalizar)
{
    // Relative folders are resolved against the process's current directory, so the expected
    // result is built from it.
    const QString actual = QDir::currentPath();
    struct Caso { QString carpeta, nombre, resultado; };
    // Spaces around either part are trimmed, repeated slashes collapse, "." and ".." are resolved,
    // a trailing slash on the name is kept, and a blank folder returns the name unchanged.
    const Caso casos[] = {
        {"/a/b", "c.txt", "/a/b/c.txt"},
        {"/a/b/", "c.txt", "/a/b/c.txt"},
        {"/a//b", "/c", "/a/b/c"},
        {"  /a/b", "c  ", "/a/b/c"},
        {"/a/b/../c", "d", "/a/c/d"},
        {"/a/./b", "d", "/a/b/d"},
        {"/a", "sub/", "/a/sub/"},
        {"rel", "x", actual + "/rel/x"},
        {"", "x.txt", "x.txt"},
        {"   ", "x.txt", "x.txt"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Unir_Ruta(c.carpeta, c.nombre), c.resultado) << c.carpeta.toStdString() << " + " << c.nombre.toStdString();
    EXPECT_EQ(Normalizar_Ruta(""), "");
    // Trimming and collapsing also apply on their own, and the trailing slash survives.
    EXPECT_EQ(Normalizar_Ruta(" /x//y/ "), "/x/y/");
}

TEST(ComunRutas, MismaCarpeta)
{
    // Paths are compared after normalising, with a trailing slash ignored. Case matters, and a
    // longer name sharing a prefix is a different folder.
    EXPECT_TRUE(Misma_Carpeta("/a/b", "/a/b/"));
    EXPECT_TRUE(Misma_Carpeta("/a/./b", "/a//b"));
    EXPECT_TRUE(Misma_Carpeta("/a/c/../b", " /a/b "));
    EXPECT_FALSE(Misma_Carpeta("/a/b", "/a/B"));
    EXPECT_FALSE(Misma_Carpeta("/a/b", "/a/bc"));
}

TEST(ComunRutas, ExisteEntrada)
{
    pruebas::CarpetaTemporal tmp;
    const QString fichero = tmp.escribir("a.txt", "x");
    QDir().mkpath(tmp.fichero("carpeta"));
    // A symbolic link whose target does not exist: the link itself is an entry, so it counts as
    // existing.
    ASSERT_TRUE(QFile::link(tmp.fichero("no-existe"), tmp.fichero("roto")));
    EXPECT_TRUE(Existe_Entrada(fichero));
    EXPECT_TRUE(Existe_Entrada("  " + fichero + " "));
    EXPECT_TRUE(Existe_Entrada(tmp.fichero("carpeta")));
    EXPECT_TRUE(Existe_Entrada(tmp.fichero("roto")));
    EXPECT_FALSE(Existe_Entrada(tmp.fichero("no-existe")));
    EXPECT_FALSE(Existe_Entrada(""));
}

// ---- counting, sizes and lists ------------------------------------------------------------------

TEST(ComunListas, ContarFicherosPorMascara)
{
    // Contar_Ficheros counts only plain files directly in the folder, ignoring case in the mask.
    // "*.*" also matches a name without a dot and the hidden file, so it gives the same 6 as "*".
    // A missing folder or an empty path gives 0.
    CarpetaDatos d;
    struct Caso { const char *mascara; int cuenta; };
    const Caso casos[] = {
        {"Bd*", 2},          // folders do not count; case is ignored
        {"*.dat", 2},
        {"*.*", 6},          // every plain file, with or without extension, hidden too
        {"*", 6},
        {"?dppal.dat", 1},
        {"*.jpg", 0},        // not in sub-folders
        {"nada*", 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Contar_Ficheros(d.origen, c.mascara), c.cuenta) << c.mascara;
    EXPECT_EQ(Contar_Ficheros(d.tmp.fichero("no-existe"), "*"), 0);
    EXPECT_EQ(Contar_Ficheros("", "*"), 0);
}

TEST(ComunListas, TamanioDeFichero)
{
    pruebas::CarpetaTemporal tmp;
    // The size is read from the file; a missing file or a folder gives 0 rather than an error.
    EXPECT_EQ(Tamanio_Fichero(tmp.escribir("a.bin", QByteArray(1234, 'x'))), 1234);
    EXPECT_EQ(Tamanio_Fichero(tmp.escribir("vacio", QByteArray())), 0);
    EXPECT_EQ(Tamanio_Fichero(tmp.fichero("no-existe")), 0);
    EXPECT_EQ(Tamanio_Fichero(tmp.ruta()), 0);
}

TEST(ComunListas, ListarFicheros)
{
    CarpetaDatos d;
    // The pre-filled entry shows that results are appended, not that the list is replaced.
    QStringList lista{"previo"};
    Listar_Ficheros(d.origen + "/Bd*", lista);
    EXPECT_EQ(lista, QStringList({"previo", d.origen + "/BdMascotas.dat", d.origen + "/bdppal.DAT"}));

    lista.clear();
    // Going by the results, the third argument chooses full paths over bare names, the fourth adds
    // matching folders (BdCarpeta), and the fifth keeps the extension.
    Listar_Ficheros(d.origen + "/Bd*", lista, false, true);
    EXPECT_EQ(lista, QStringList({"BdCarpeta", "BdMascotas.dat", "bdppal.DAT"}));

    lista.clear();
    Listar_Ficheros(d.origen + "/*.dat", lista, false, false, false);
    EXPECT_EQ(lista, QStringList({"BdMascotas", "bdppal"}));

    lista.clear();
    Listar_Ficheros(d.origen + "/*.dat", lista, true, false, false);
    EXPECT_EQ(lista, QStringList({d.origen + "/BdMascotas", d.origen + "/bdppal"}));
}

TEST(ComunListas, TipoDeUnidad)
{
    pruebas::CarpetaTemporal tmp;
    // The temporary folder must be on a drive whose kind is known.
    const TipoUnidad tipo = Tipo_Unidad(tmp.ruta());
    EXPECT_NE(tipo, TipoUnidad::SinRaiz);
    EXPECT_NE(tipo, TipoUnidad::Desconocida);
    // A path that does not exist yet takes the kind of the drive it would be on.
    EXPECT_EQ(Tipo_Unidad(tmp.fichero("no/existe/aun.txt")), tipo);
    // An empty path has no root to look at.
    EXPECT_EQ(Tipo_Unidad(""), TipoUnidad::SinRaiz);
}

// ---- copying ------------------------------------------------------------------------------------

TEST(ComunCopias, CopiarFichero)
{
    pruebas::CarpetaTemporal tmp;
    const QString origen = tmp.escribir("origen.txt", "nuevo");
    // existe pre-writes "viejo" into the target; preguntar asks before overwriting; respuesta is
    // the answer given; contenido is what the target must hold afterwards; preguntas is how many
    // questions must have been asked.
    struct Caso { const char *nombre; const char *destino; bool existe; bool preguntar; bool respuesta;
                  bool resultado; const char *contenido; int preguntas; };
    // With a missing target there is nothing to overwrite, so no question is asked even when
    // preguntar is true.
    const Caso casos[] = {
        {"target missing", "d1.txt", false, true, false, true, "nuevo", 0},
        {"overwrite without asking", "d2.txt", true, false, false, true, "nuevo", 0},
        {"asked, answered No", "d3.txt", true, true, false, false, "viejo", 1},
        {"asked, answered Yes", "d4.txt", true, true, true, true, "nuevo", 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        CapturaAvisos captura;
        captura.respuesta = c.respuesta;
        if (c.existe)
            tmp.escribir(c.destino, "viejo");
        EXPECT_EQ(Copiar_Fichero(origen, tmp.fichero(c.destino), c.preguntar), c.resultado);
        EXPECT_EQ(tmp.leer(c.destino), QByteArray(c.contenido));
        EXPECT_EQ(captura.preguntas.size(), c.preguntas);
        if (c.preguntas) {
            EXPECT_EQ(captura.preguntas[0],
                      "The file already exists:\r" + tmp.fichero(c.destino) + "\r\rDo you want to overwrite it?");
        }
        EXPECT_EQ(captura.empujes, captura.sacadas);
    }
    // No stray files are left beside the targets.
    EXPECT_EQ(QDir(tmp.ruta()).entryList(QDir::Files).size(), 5);
}

TEST(ComunCopias, CopiarFicheroSobreSiMismoNoPierdeNada)
{
    pruebas::CarpetaTemporal tmp;
    CapturaAvisos captura;
    const QString fichero = tmp.escribir("a.txt", "contenido");
    // Four spellings of the same file, the last through a symbolic link. Each returns false, none
    // asks a question (not even with preguntar true), and the content is untouched.
    EXPECT_FALSE(Copiar_Fichero(fichero, fichero));
    EXPECT_FALSE(Copiar_Fichero(fichero, tmp.ruta() + "/./a.txt"));
    EXPECT_FALSE(Copiar_Fichero(fichero, tmp.ruta() + "//a.txt", true));
    ASSERT_TRUE(QFile::link(fichero, tmp.fichero("enlace.txt")));
    EXPECT_FALSE(Copiar_Fichero(fichero, tmp.fichero("enlace.txt")));
    EXPECT_EQ(tmp.leer("a.txt"), "contenido");
    EXPECT_TRUE(captura.preguntas.isEmpty());
}

TEST(ComunCopias, CopiaFallidaNoCuentaComoHechaNiTocaElDestino)
{
    pruebas::CarpetaTemporal tmp;
    CapturaAvisos captura;
    const QString destino = tmp.escribir("destino.txt", "se queda");
    // A missing source fails without touching an existing target, and a target folder that does
    // not exist is not created for a single file.
    EXPECT_FALSE(Copiar_Fichero(tmp.fichero("no-existe.txt"), destino));
    EXPECT_EQ(tmp.leer("destino.txt"), "se queda");
    EXPECT_FALSE(Copiar_Fichero(tmp.escribir("o.txt", "x"), tmp.fichero("sin/carpeta/d.txt")));
}

TEST(ComunCopias, CopiarCarpetaCompleta)
{
    CarpetaDatos d;
    CapturaAvisos captura;
    const QString destino = d.tmp.fichero("Usuario/Datos");
    // The copy includes the hidden file and the empty BdCarpeta. The parent folder Usuario is
    // created as needed, and the whole tree takes one cursor push and one pop.
    EXPECT_TRUE(Copiar_Carpeta(d.origen, destino));
    EXPECT_EQ(ficherosBajo(destino), ficherosBajo(d.origen));
    EXPECT_EQ(d.tmp.leer("Usuario/Datos/Fotos/Viejas/gato.jpg"), "gato");
    EXPECT_TRUE(captura.avisos.isEmpty());
    EXPECT_EQ(captura.empujes, 1);
    EXPECT_EQ(captura.sacadas, 1);
}

TEST(ComunCopias, CopiarCarpetaConservaOSobrescribe)
{
    for (const bool sobrescribir : {false, true}) {
        SCOPED_TRACE(sobrescribir);
        CarpetaDatos d;
        CapturaAvisos captura;
        d.tmp.escribir("Usuario/Datos/BdMascotas.dat", "mis datos");
        d.tmp.escribir("Usuario/Datos/Fotos/perro.jpg", "mi perro");
        d.tmp.escribir("Usuario/Datos/propio.txt", "propio");
        // With sobrescribir false, files already in the target keep their content and only missing
        // ones are added. Files found only in the target survive in both modes.
        EXPECT_TRUE(Copiar_Carpeta(d.origen, d.tmp.fichero("Usuario/Datos"), "*", sobrescribir));
        EXPECT_EQ(d.tmp.leer("Usuario/Datos/BdMascotas.dat"), sobrescribir ? "mascotas" : "mis datos");
        EXPECT_EQ(d.tmp.leer("Usuario/Datos/Fotos/perro.jpg"), sobrescribir ? "jpg" : "mi perro");
        EXPECT_EQ(d.tmp.leer("Usuario/Datos/bdppal.DAT"), "diario");
        EXPECT_EQ(d.tmp.leer("Usuario/Datos/propio.txt"), "propio");
        EXPECT_TRUE(captura.avisos.isEmpty());
    }
}

TEST(ComunCopias, CopiarCarpetaConMascaraYExclusiones)
{
    CarpetaDatos d;
    CapturaAvisos captura;
    // The mask picks top-level entries; chosen folders are copied whole.
    EXPECT_TRUE(Copiar_Carpeta(d.origen, d.tmp.fichero("A"), "Fotos"));
    EXPECT_EQ(ficherosBajo(d.tmp.fichero("A")), QStringList({"Fotos/", "Fotos/Viejas/", "Fotos/Viejas/gato.jpg",
                                                             "Fotos/perro.jpg"}));
    // Exclusions apply to names at every level.
    EXPECT_TRUE(Copiar_Carpeta(d.origen, d.tmp.fichero("B"), "*", false, "*.pak;temp;viejas;"));
    const QStringList copiados = ficherosBajo(d.tmp.fichero("B"));
    EXPECT_FALSE(copiados.contains("Vandolin Home.pak"));
    EXPECT_FALSE(copiados.contains("Temp/"));
    EXPECT_FALSE(copiados.contains("Fotos/Viejas/"));
    EXPECT_TRUE(copiados.contains("Fotos/perro.jpg"));
    EXPECT_TRUE(copiados.contains("BdMascotas.dat"));
}

TEST(ComunCopias, CopiarCarpetaEnSiMismaOEnSuInterior)
{
    CarpetaDatos d;
    CapturaAvisos captura;
    const QStringList antes = ficherosBajo(d.origen);
    // The same folder with a trailing slash counts as success with nothing done, and the cursor is
    // not even pushed.
    EXPECT_TRUE(Copiar_Carpeta(d.origen, d.origen + "/"));
    EXPECT_EQ(ficherosBajo(d.origen), antes);
    EXPECT_EQ(captura.empujes, 0);

    // A target inside the source is not copied into itself.
    EXPECT_TRUE(Copiar_Carpeta(d.origen, d.origen + "/Copia"));
    const QStringList copia = ficherosBajo(d.origen + "/Copia");
    EXPECT_TRUE(copia.contains("Fotos/Viejas/gato.jpg"));
    EXPECT_FALSE(copia.contains("Copia/"));
}

TEST(ComunCopias, CopiarCarpetaSinPoderCrearElDestino)
{
    CarpetaDatos d;
    CapturaAvisos captura;
    // A regular file in the way means the destination folder under it cannot be made.
    const QString bloqueo = d.tmp.escribir("fichero", "no soy carpeta");
    const QString destino = bloqueo + "/Datos";
    EXPECT_FALSE(Copiar_Carpeta(d.origen, destino));
    ASSERT_EQ(captura.avisos.size(), 1);
    EXPECT_EQ(captura.avisos[0], "This folder could not be created:\r\r" + destino);
    EXPECT_EQ(captura.tipos[0], TipoAviso::Error);
    EXPECT_EQ(captura.empujes, captura.sacadas);

    // A sub-folder that cannot be created stops the walk with the same message.
    captura.avisos.clear();
    // A plain file named Fotos in the target blocks the Fotos sub-folder. Only that one error is
    // reported, which shows that the walk stops there.
    d.tmp.escribir("Destino/Fotos", "tapa la carpeta");
    EXPECT_FALSE(Copiar_Carpeta(d.origen, d.tmp.fichero("Destino")));
    EXPECT_EQ(captura.avisos, QStringList({"This folder could not be created:\r\r" + d.tmp.fichero("Destino/Fotos")}));
}

TEST(ComunCopias, CopiarFicherosACarpeta)
{
    CarpetaDatos d;
    CapturaAvisos captura;
    d.tmp.escribir("Destino/BdMascotas.dat", "vieja");
    // The mask ignores case, matching both ".dat" and ".DAT". An existing target file is replaced,
    // and only the two matching files arrive.
    EXPECT_TRUE(Copiar_Ficheros_A_Carpeta(d.origen, "bd*.dat", d.tmp.fichero("Destino")));
    EXPECT_EQ(d.tmp.leer("Destino/BdMascotas.dat"), "mascotas");
    EXPECT_EQ(d.tmp.leer("Destino/bdppal.DAT"), "diario");
    EXPECT_EQ(QDir(d.tmp.fichero("Destino")).entryList(QDir::Files).size(), 2);
    // Missing levels of the target folder are created.
    EXPECT_TRUE(Copiar_Ficheros_A_Carpeta(d.origen, "*.txt", d.tmp.fichero("Nueva/Sub")));
    EXPECT_EQ(d.tmp.leer("Nueva/Sub/Leeme.txt"), "leeme");
}

// ---- deleting -----------------------------------------------------------------------------------

TEST(ComunBorrado, BorrarFicherosPorMascara)
{
    CarpetaDatos d;
    CapturaAvisos captura;
    // Of the six plain files, two match "Bd*", leaving 4. The folder BdCarpeta also matches the
    // mask but is kept.
    EXPECT_TRUE(Borrar_Ficheros(d.origen, "Bd*"));
    EXPECT_EQ(Contar_Ficheros(d.origen, "Bd*"), 0);
    EXPECT_EQ(Contar_Ficheros(d.origen, "*"), 4);
    EXPECT_TRUE(QFileInfo(d.origen + "/BdCarpeta").isDir());
    // A mask that matches nothing still counts as success.
    EXPECT_TRUE(Borrar_Ficheros(d.origen, "ninguno*"));
    EXPECT_TRUE(captura.avisos.isEmpty());
    EXPECT_EQ(captura.empujes, captura.sacadas);
}

TEST(ComunBorrado, BorradoSeguroAPapeleraSeRechaza)
{
    CarpetaDatos d;
    CapturaAvisos captura;
    // The third argument sends files to the recycle bin and the fourth wipes them first. Both
    // together are refused with a warning, and nothing is deleted.
    EXPECT_FALSE(Borrar_Ficheros(d.origen, "*.dat", true, true));
    EXPECT_EQ(captura.avisos, QStringList({"No se puede hacer un borrado total y enviar los ficheros borrados a la papelera"}));
    EXPECT_EQ(captura.tipos[0], TipoAviso::Advertencia);
    EXPECT_EQ(d.tmp.leer("Datos/BdMascotas.dat"), "mascotas");
}

TEST(ComunBorrado, BorradoSeguroSobrescribeAntesDeBorrar)
{
    pruebas::CarpetaTemporal tmp;
    CapturaAvisos captura;
    const QByteArray original = bytesDePrueba(150000);
    const QString fichero = tmp.escribir("Datos/secreto.dat", original);
    // A second name for the same data shows what was written before the delete.
    ASSERT_EQ(::link(fichero.toLocal8Bit().constData(), tmp.fichero("testigo").toLocal8Bit().constData()), 0);
    EXPECT_TRUE(Borrar_Ficheros(tmp.fichero("Datos"), "*.dat", false, true));
    EXPECT_FALSE(QFileInfo::exists(fichero));
    const QByteArray despues = tmp.leer("testigo");
    EXPECT_EQ(despues.size(), original.size());
    // Same size but different bytes, neither all zero nor all 0xFF: the last pass writes other
    // data over the whole length.
    EXPECT_NE(despues, original);
    EXPECT_FALSE(todosIguales(despues, '\0'));
    EXPECT_FALSE(todosIguales(despues, '\xFF'));
    EXPECT_TRUE(captura.avisos.isEmpty());
}

TEST(ComunBorrado, BorrarAPapelera)
{
    pruebas::CarpetaTemporal tmp;
    pruebas::CarpetaTemporal papelera;
    CapturaAvisos captura;
    const QByteArray antes = qgetenv("XDG_DATA_HOME");
    // The freedesktop trash lives under XDG_DATA_HOME, so pointing it at a temporary folder keeps
    // the real trash untouched. It is restored before any assertion, so a failure cannot leave it
    // changed.
    qputenv("XDG_DATA_HOME", papelera.ruta().toLocal8Bit());
    tmp.escribir("a.tmp", "a");
    tmp.escribir("b.txt", "b");
    const bool ok = Borrar_Ficheros(tmp.ruta(), "*.tmp", true);
    qputenv("XDG_DATA_HOME", antes);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(QFileInfo::exists(tmp.fichero("a.tmp")));
    EXPECT_TRUE(QFileInfo::exists(tmp.fichero("b.txt")));
}

TEST(ComunBorrado, FalloAlBorrarSeAvisa)
{
    // Files of the process information folder cannot be deleted, not even by the superuser.
    if (!QFileInfo("/proc/self/status").isFile())
        GTEST_SKIP() << "no process information folder";
    CapturaAvisos captura;
    // Each file that cannot be deleted is listed after a blank line, and the error is reported
    // once.
    EXPECT_FALSE(Borrar_Ficheros("/proc/self", "status"));
    EXPECT_EQ(captura.avisos, QStringList({"An error has occurred while deleting the following files:\r\r/proc/self/status"}));
    EXPECT_EQ(captura.tipos, QList<TipoAviso>({TipoAviso::Error}));
    EXPECT_EQ(captura.empujes, captura.sacadas);
}

// ---- secure wiping ------------------------------------------------------------------------------

TEST(ComunBorradoSeguro, CadaPasadaSobrescribeTodoElFichero)
{
    pruebas::CarpetaTemporal tmp;
    // 200000 bytes is three 65536-byte blocks plus a final 3392.
    const QByteArray original = bytesDePrueba(200000);  // several 64 KiB blocks and a short one
    const QString ruta = tmp.escribir("a.bin", original);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QList<QByteArray> contenidos;
    QList<int> totales;
    // The callback reads the file after each pass, so contenidos[i] is the content left by pass
    // i+1. hechas counts from 1.
    const bool ok = Borrado_Seguro_Fichero(f, 4, [&](int hechas, int total, bool &) {
        contenidos << tmp.leer("a.bin");
        totales << total;
        EXPECT_EQ(hechas, int(contenidos.size()));
    });
    EXPECT_TRUE(ok);
    ASSERT_EQ(contenidos.size(), 4);
    EXPECT_EQ(totales, QList<int>({4, 4, 4, 4}));
    for (const QByteArray &c : contenidos)
        EXPECT_EQ(c.size(), original.size());
    // The first pass writes zeros and the second writes 0xFF, over the whole file.
    EXPECT_TRUE(todosIguales(contenidos[0], '\0'));
    EXPECT_TRUE(todosIguales(contenidos[1], '\xFF'));
    for (int i : {2, 3}) {
        EXPECT_NE(contenidos[i], original);
        // Checking 70000 bytes at each end covers more than one block, so the patterned passes do
        // not fall back to zeros or 0xFF in any block.
        EXPECT_FALSE(todosIguales(contenidos[i].left(70000), '\0'));
        EXPECT_FALSE(todosIguales(contenidos[i].right(70000), '\xFF'));
    }
    // Every pass starts its buffer at a different place.
    EXPECT_NE(contenidos[2], contenidos[3]);
}

TEST(ComunBorradoSeguro, PasadasLimitadasDeUnoADiez)
{
    struct Caso { int pedidas, hechas; };
    // The pass count is clamped to the range 1 to 10: 0 and -3 become 1, while 11 and 50 become
    // 10. The callback runs once per pass, with total equal to the clamped count.
    const Caso casos[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}, {10, 10}, {11, 10}, {50, 10}};
    pruebas::CarpetaTemporal tmp;
    for (const Caso &c : casos) {
        QFile f(tmp.escribir("p.bin", "abc"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        int llamadas = 0;
        int total = 0;
        EXPECT_TRUE(Borrado_Seguro_Fichero(f, c.pedidas, [&](int, int t, bool &) { ++llamadas; total = t; }));
        EXPECT_EQ(llamadas, c.hechas) << c.pedidas;
        EXPECT_EQ(total, c.hechas) << c.pedidas;
    }
}

TEST(ComunBorradoSeguro, CancelarYFallosDevuelvenFalso)
{
    pruebas::CarpetaTemporal tmp;
    {
        QFile f(tmp.escribir("c.bin", bytesDePrueba(1000)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        int llamadas = 0;
        EXPECT_FALSE(Borrado_Seguro_Fichero(f, 5, [&](int hechas, int, bool &cancelar) {
            ++llamadas;
            // Setting cancelar in the second callback stops the wipe before pass 3 and makes it
            // return false.
            cancelar = hechas == 2;
        }));
        EXPECT_EQ(llamadas, 2);
    }
    {
        QFile f(tmp.escribir("vacio.bin", QByteArray()));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // An empty file has nothing to overwrite and still counts as success.
        EXPECT_TRUE(Borrado_Seguro_Fichero(f, 3));
    }
    {
        // A file that cannot be written is not reported as wiped.
        QFile f(tmp.escribir("solo-lectura.bin", "datos"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(Borrado_Seguro_Fichero(f, 1));
        EXPECT_EQ(tmp.leer("solo-lectura.bin"), "datos");
    }
}

TEST(ComunBorradoSeguro, ListaDeFicherosConProgreso)
{
    pruebas::CarpetaTemporal tmp;
    // The missing middle file gets no callback but still counts toward the progress: after 1 of 3
    // files the percentage is 33, after 3 of 3 it is 100. The call still returns true.
    const QStringList lista{tmp.escribir("1.bin", "uno"), tmp.fichero("falta.bin"), tmp.escribir("3.bin", "tres")};
    QList<QPair<QString, int>> avances;
    EXPECT_TRUE(Borrado_Seguro_Ficheros(lista, 1, [&](const QString &f, int p, bool &) { avances.append({f, p}); }));
    EXPECT_EQ(avances, (QList<QPair<QString, int>>{{lista[0], 33}, {lista[2], 100}}));
    // Wiping leaves the files in place, overwritten.
    EXPECT_EQ(tmp.leer("1.bin"), QByteArray(3, '\0'));
    EXPECT_EQ(tmp.leer("3.bin"), QByteArray(4, '\0'));
}

TEST(ComunBorradoSeguro, CancelarDetieneLaLista)
{
    pruebas::CarpetaTemporal tmp;
    const QStringList lista{tmp.escribir("1.bin", "uno"), tmp.escribir("2.bin", "dos")};
    auto cancelarAlPrimero = [](const QString &, int, bool &cancelar) { cancelar = true; };
    // Cancelling in the first callback leaves the first file wiped and the second untouched.
    EXPECT_FALSE(Borrado_Seguro_Ficheros(lista, 1, cancelarAlPrimero));
    EXPECT_EQ(tmp.leer("1.bin"), QByteArray(3, '\0'));
    EXPECT_EQ(tmp.leer("2.bin"), "dos");

    // Borrar_Lista_Ficheros deletes the first file before honouring the cancel, so the second
    // survives.
    EXPECT_FALSE(Borrar_Lista_Ficheros(lista, cancelarAlPrimero));
    EXPECT_FALSE(QFileInfo::exists(lista[0]));
    EXPECT_TRUE(QFileInfo::exists(lista[1]));

    QList<int> porcentajes;
    // lista[0] is already gone, so only lista[1] reports. It is 2 of 2 files, so the single
    // percentage is 100.
    EXPECT_TRUE(Borrar_Lista_Ficheros(lista, [&](const QString &, int p, bool &) { porcentajes << p; }));
    EXPECT_EQ(porcentajes, QList<int>({100}));
    EXPECT_FALSE(QFileInfo::exists(lista[1]));
}

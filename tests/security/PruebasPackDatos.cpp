// Packing the data folder into the encrypted container at close and restoring it at the next
// start.  Containers are checked with the reader of LectorContenedor.h, written from the layout;
// the unpacker is fed containers built by its writer as well as the program's.

#include "LectorContenedor.h"
#include "security/PackDatos.h"
#include "security/Seguridad.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

using namespace vandolin;

namespace {

// The password as typed; SetUp turns it into the tables password with Encripta and Clave_Programa,
// and the unpacking tests answer with this clear form.
const QString PasswordPrograma = QStringLiteral("secreto1");

QByteArray aleatorios(int n, quint32 semilla)
{
    QRandomGenerator g(semilla);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// contents.
QByteArray leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first. A failed ASSERT here only leaves this helper, not the calling
// test.
void escribir(const QString &ruta, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every call of the progress seam, in order.
class ProgresoAnotado : public tProgresoPackDatos
{
public:
    std::vector<QString> llamadas;
    // Runs on every Mostrar call; the retry test uses it to count write attempts and decide
    // whether each one fails.
    std::function<void()> alMostrar;
    void Mostrar(const QString &t, const QString &x) override
    {
        llamadas.push_back("Mostrar " + t + " | " + x);
        if (alMostrar)
            alMostrar();
    }
    void Poner_Maximo(int m) override { llamadas.push_back(QString("Maximo %1").arg(m)); }
    void Avanzar() override { llamadas.push_back("Avanzar"); }
    void Completar() override { llamadas.push_back("Completar"); }
    // A true argument is recorded as "Cerrar pausa", so the expected call lists tell the two
    // closes apart.
    void Cerrar(bool p) override { llamadas.push_back(p ? "Cerrar pausa" : "Cerrar"); }
    // Counts the recorded calls that start with the given prefix, for example every "Avanzar".
    int veces(const QString &inicio) const
    {
        return int(std::count_if(llamadas.begin(), llamadas.end(),
                                 [&](const QString &l) { return l.startsWith(inicio); }));
    }
};

// One notice captured from the installed handler, kept in the order received.
struct Aviso
{
    QString titulo, texto;
    TipoAviso tipo;
};

class PackDatos : public ::testing::Test
{
protected:
    pruebas::CarpetaTemporal raiz;
    QString datos;
    QString passwordTablas;
    std::vector<Aviso> avisos;
    std::vector<QString> preguntas;
    std::vector<bool> respuestas; // answers to the questions, in order; No when they run out
    QMap<QString, QByteArray> ficheros; // data files written by llenarCarpeta

    void SetUp() override
    {
        // The data folder lives inside the temporary root, so tests can also check that nothing is
        // left beside it.
        datos = raiz.ruta() + "/Datos";
        QDir().mkpath(datos);
        // Every packing call and the container reader take this derived password, never
        // PasswordPrograma itself.
        passwordTablas = Encripta(PasswordPrograma, Clave_Programa());
        // Removing the error log first means log() shows only what this test caused.
        QFile::remove(Fichero_Errores());
        ManejadorAvisos m;
        m.avisar = [this](const QString &t, const QString &x, TipoAviso k) { avisos.push_back({t, x, k}); };
        // Every question must default to No; answers come from respuestas by position, and No is
        // returned once they run out.
        m.confirmar = [this](const QString &, const QString &x, bool defectoNo, BotonesAviso, TipoAviso) {
            EXPECT_TRUE(defectoNo);
            const size_t i = preguntas.size();
            preguntas.push_back(x);
            return i < respuestas.size() && respuestas[i];
        };
        Instalar_Manejador_Avisos(m);
    }
    // Installing an empty handler removes the capturing lambdas, which point into this fixture.
    void TearDown() override { Instalar_Manejador_Avisos({}); }

    QString ruta(const QString &nombre) const { return QDir(datos).filePath(nombre); }
    QString contenedor() const { return Fichero_Contenedor(datos); }
    QString log() const { return QString::fromUtf8(leer(Fichero_Errores())); }
    std::string textosAvisos() const
    {
        QStringList t;
        for (const Aviso &a : avisos)
            t << a.titulo + ": " + a.texto;
        return t.join("\n").toStdString();
    }

    // Only names that Es_Nombre_Fichero_Datos accepts are recorded, so ficheros holds exactly what
    // should go into the container.
    void poner(const QString &nombre, const QByteArray &bytes)
    {
        escribir(ruta(nombre), bytes);
        if (Es_Nombre_Fichero_Datos(nombre))
            ficheros[nombre] = bytes;
    }

    // A data folder with the sizes that matter and a few files that are not data.
    void llenarCarpeta()
    {
        poner("BdPpal.dat", aleatorios(600000, 1));          // three chunks
        poner("BDVACIO.DAT", QByteArray());                  // size 0
        poner("bdExacto.dat", aleatorios(256000, 2));         // one chunk
        poner("BdMasUno.dat", aleatorios(256001, 3));         // two chunks
        poner("BdCeros.dat", QByteArray(300000, '\0'));       // highly repetitive
        poner("BdPeque.dat", QByteArray("tiny"));              // a chunk shorter than 777 bytes
        poner("notas.txt", QByteArray("not data"));
        // Two letters alone are not a data name, so this file must stay in the folder.
        poner("Bd", QByteArray("two characters"));
        QDir().mkpath(ruta("BdCarpeta"));
        // A data-like name inside a subfolder; it is not listed as data and must survive packing.
        escribir(ruta("BdCarpeta/BdDentro.dat"), "inside a folder");
    }

    tOpcionesEmpaquetar opcionesEmpaquetar(tProgresoPackDatos *progreso = nullptr) const
    {
        tOpcionesEmpaquetar o;
        o.carpeta = datos;
        o.passwordTablas = passwordTablas;
        o.progreso = progreso;
        return o;
    }

    // Unpacking with answers given in turn (nothing = cancel).
    tDesempaquetado desempaquetar(std::vector<std::optional<QString>> passwords,
                                  std::function<bool(const QString &, const QString &)> comprobar = {},
                                  tProgresoPackDatos *progreso = nullptr, int *preguntasPassword = nullptr)
    {
        tOpcionesDesempaquetar o;
        o.carpeta = datos;
        // The lambda captures by value and is not mutable, so the counter lives behind a shared
        // pointer that every copy of the std::function increments.
        auto turno = std::make_shared<size_t>(0);
        o.pedirPassword = [passwords, turno, preguntasPassword]() -> std::optional<QString> {
            // Counts every request, including one answered with nullopt.
            if (preguntasPassword)
                ++*preguntasPassword;
            // Once the list is used up, the answer is nullopt, which counts as a cancel.
            return *turno < passwords.size() ? passwords[(*turno)++] : std::nullopt;
        };
        o.comprobarFicheros = comprobar;
        o.progreso = progreso;
        return Desempaquetar_Datos(o);
    }

    pruebas::ContenedorLeido leerContenedor() const
    {
        // The container is read with both the tables password and the secondary key, matching what
        // the program writes with.
        return pruebas::LeerContenedor(leer(contenedor()), Bytes_De_Texto(passwordTablas),
                                       Bytes_De_Texto(Clave_Secundaria()));
    }

    // The selection test expects the names in case-insensitive alphabetical order.
    QStringList nombresDatos() const
    {
        QStringList r;
        for (const QFileInfo &i : Ficheros_Datos(datos))
            r << i.fileName();
        return r;
    }

    // Everything under the data folder except the container, with contents.
    QMap<QString, QByteArray> resto() const
    {
        QMap<QString, QByteArray> r;
        // Hidden files and subfolders are included, so a leftover staging folder or a stray file
        // would show up in the comparison.
        QDirIterator it(datos, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // The container is left out; keys are paths relative to the data folder.
            if (f != contenedor())
                r[QDir(datos).relativeFilePath(f)] = leer(f);
        }
        return r;
    }

    // Only recorded data files are compared; other files are checked separately by the tests that
    // need them.
    void esperarDatosIntactos()
    {
        for (auto it = ficheros.cbegin(); it != ficheros.cend(); ++it)
            EXPECT_EQ(leer(ruta(it.key())), it.value()) << it.key().toStdString();
    }
};

} // namespace

// --- The selection of data files --------------------------------------------------------------

TEST_F(PackDatos, SoloCuentanLosFicherosOrdinariosQueEmpiezanPorBD)
{
    struct Caso { QString nombre; bool datos; };
    // The prefix is matched without regard to case and only at the start; a name must be longer
    // than "Bd" itself, and the container's own name never counts.
    const Caso casos[] = {{"BdPpal.dat", true}, {"bdppal.dat", true}, {"BDX", true}, {"bD.x", true},
                          {"Bd", false}, {"B", false}, {"xBd.dat", false}, {"notas.txt", false},
                          {Nombre_Fichero_Pak(), false}};
    for (const Caso &c : casos)
        EXPECT_EQ(Es_Nombre_Fichero_Datos(c.nombre), c.datos) << c.nombre.toStdString();
    // The folder, the nested file, "Bd" and notas.txt must all be left out of the list.
    llenarCarpeta();
    EXPECT_EQ(nombresDatos(), QStringList({"BdCeros.dat", "bdExacto.dat", "BdMasUno.dat", "BdPeque.dat",
                                           "BdPpal.dat", "BDVACIO.DAT"}));
}

// --- Header -------------------------------------------------------------------------------------

TEST_F(PackDatos, LaCabeceraGuardaUnaComprobacionYNoLaPassword)
{
    QSet<int> offsets;
    // Twelve headers are built so that more than one random offset is almost sure to appear.
    for (int i = 0; i < 12; ++i) {
        const QByteArray cabecera = Cabecera_Contenedor(passwordTablas);
        const pruebas::ContenedorLeido leido = pruebas::LeerContenedor(
            cabecera + QByteArray(4, '\0'), Bytes_De_Texto(passwordTablas), Bytes_De_Texto(Clave_Secundaria()));
        ASSERT_EQ(cabecera.size(), 392);
        // Each offset must fall in 2..255, and the stored check is 48 bytes long.
        EXPECT_GE(leido.offset, 2);
        EXPECT_LE(leido.offset, 255);
        EXPECT_EQ(leido.longitud, 48);
        EXPECT_TRUE(leido.rellenoCorrecto);
        EXPECT_TRUE(leido.passwordCorrecta);
        // The tables password must not appear in the header as plain bytes.
        EXPECT_FALSE(cabecera.contains(Bytes_De_Texto(passwordTablas)));
        offsets.insert(leido.offset);
        if (i < 2) {
            EXPECT_TRUE(Cabecera_Admite_Password(cabecera, passwordTablas));
            EXPECT_FALSE(Cabecera_Admite_Password(cabecera, Encripta("secreto2", Clave_Programa())));
            QByteArray danada = cabecera;
            // Flipping a single bit at offset + 38 + 20 is enough for the right password to be
            // refused.
            danada[leido.offset + 38 + 20] = char(danada[leido.offset + 38 + 20] ^ 1);
            EXPECT_FALSE(Cabecera_Admite_Password(danada, passwordTablas));
            // A header one byte short of 392 is refused too.
            EXPECT_FALSE(Cabecera_Admite_Password(cabecera.left(391), passwordTablas));
        }
    }
    EXPECT_GT(offsets.size(), 1); // the offset is drawn each time
}

// --- Packing --------------------------------------------------------------------------------------

TEST_F(PackDatos, EmpaquetaCadaFicheroYElLectorDescritoLoRecuperaByteAByte)
{
    llenarCarpeta();
    ProgresoAnotado progreso;
    // The first argument switches packing on; ConElEmpaquetadoApagadoNoHaceNada passes false.
    ASSERT_TRUE(EmpaquetarDatos(true, opcionesEmpaquetar(&progreso)));

    const pruebas::ContenedorLeido leido = leerContenedor();
    ASSERT_TRUE(leido.ok) << leido.error.toStdString();
    EXPECT_TRUE(leido.rellenoCorrecto);
    EXPECT_TRUE(leido.passwordCorrecta);
    // Six data files go in; the nested file, "Bd" and notas.txt do not.
    EXPECT_EQ(leido.cuenta, ficheros.size());
    QMap<QString, pruebas::FicheroLeido> porNombre;
    for (const pruebas::FicheroLeido &f : leido.ficheros)
        porNombre[f.nombre] = f;
    ASSERT_EQ(porNombre.keys(), ficheros.keys());
    for (const pruebas::FicheroLeido &f : leido.ficheros) {
        EXPECT_EQ(f.tamano, ficheros[f.nombre].size()) << f.nombre.toStdString();
        EXPECT_TRUE(f.datos == ficheros[f.nombre]) << f.nombre.toStdString();
    }
    struct Trozos { const char *nombre; int cuantos; };
    // Files are split into 256000-byte pieces: 600000 gives 256000 + 256000 + 88000, three chunks;
    // 256000 gives one; 256001 gives two; 0 bytes gives none.
    for (const Trozos &t : {Trozos{"BdPpal.dat", 3}, Trozos{"bdExacto.dat", 1}, Trozos{"BdMasUno.dat", 2},
                            Trozos{"BDVACIO.DAT", 0}, Trozos{"BdPeque.dat", 1}})
        EXPECT_EQ(porNombre[t.nombre].trozos.size(), t.cuantos) << t.nombre;
    EXPECT_FALSE(porNombre["BDVACIO.DAT"].marcaFin); // a 0-byte file: name and size only
    EXPECT_TRUE(porNombre["bdExacto.dat"].marcaFin);
    // "tiny" compresses to far fewer than 777 bytes, so its single chunk stays under that mark.
    EXPECT_LE(porNombre["BdPeque.dat"].trozos[0], 777);

    // The folder keeps the container and what is not data.
    EXPECT_TRUE(nombresDatos().isEmpty());
    EXPECT_TRUE(QFileInfo(contenedor()).isFile());
    EXPECT_EQ(leer(ruta("notas.txt")), QByteArray("not data"));
    EXPECT_EQ(leer(ruta("Bd")), QByteArray("two characters"));
    EXPECT_EQ(leer(ruta("BdCarpeta/BdDentro.dat")), QByteArray("inside a folder"));
    EXPECT_TRUE(preguntas.empty());
    EXPECT_TRUE(avisos.empty());

    // "Maximo 6" is the number of data files, with one Avanzar for each, then Completar and a
    // close with pause.
    const std::vector<QString> esperadas = {"Mostrar Closing " + Titulo_Producto() + " | Encrypting data...",
                                            "Maximo 6", "Avanzar", "Avanzar", "Avanzar", "Avanzar",
                                            "Avanzar", "Avanzar", "Completar", "Cerrar pausa"};
    EXPECT_EQ(progreso.llamadas, esperadas);
}

TEST_F(PackDatos, UnTrozoCortoVaSinCifrarYUnoLargoCifraSoloSus777Primeros)
{
    const QByteArray largo = aleatorios(5000, 8);
    poner("BdLargo.dat", largo);
    poner("BdCorto.dat", QByteArray("hello hello hello"));
    ASSERT_TRUE(EmpaquetarDatos(true, opcionesEmpaquetar()));
    const QByteArray c = leer(contenedor());
    const QByteArray clave = Bytes_De_Texto(passwordTablas);
    // Walk the records by hand: name length, name, size, chunk length, chunk.
    qint64 pos = 392 + 4;
    int vistos = 0;
    while (pos < c.size()) {
        const qint32 ln = qFromLittleEndian<qint32>(c.constData() + pos);
        // The name is stored encrypted with CFB8 under the tables password, so its stored length
        // equals its plain length.
        const QByteArray nombre = pruebas::DescifrarCfb8(clave, c.mid(pos + 4, ln));
        // Skips the name length, the name and the 4-byte file size, leaving pos at the chunk
        // length.
        pos += 4 + ln + 4;
        const qint32 l = qFromLittleEndian<qint32>(c.constData() + pos);
        const QByteArray trozo = c.mid(pos + 4, l);
        const QByteArray original = nombre == "BdLargo.dat" ? largo : QByteArray("hello hello hello");
        // Both files are under 256000 bytes, so each has one chunk, and that chunk is the whole
        // LZW code of the file.
        const QByteArray codigo = pruebas::EscribirLzw(original);
        if (nombre == "BdCorto.dat") {
            // The 17-byte text compresses to fewer than 777 bytes, so its chunk is the plain code
            // with no encryption.
            EXPECT_LE(l, 777);
            EXPECT_EQ(trozo, codigo);
        } else {
            // 5000 random bytes compress to more than 777 bytes; only the first 777 are encrypted
            // and the rest is plain code.
            EXPECT_GT(l, 777);
            EXPECT_EQ(trozo.mid(777), codigo.mid(777));
            EXPECT_EQ(trozo.left(777), pruebas::CifrarCfb8(clave, codigo.left(777)));
        }
        pos += 4 + l + 4; // and the end mark
        ++vistos;
    }
    EXPECT_EQ(vistos, 2);
    // The walk must end exactly at the end of the file, so no bytes follow the last record.
    EXPECT_EQ(pos, c.size());
}

TEST_F(PackDatos, ConElEmpaquetadoApagadoNoHaceNada)
{
    llenarCarpeta();
    bool sesionCerrada = false;
    tOpcionesEmpaquetar o = opcionesEmpaquetar();
    // With packing off, even the session close must not run.
    o.cerrarSesiones = [&] { sesionCerrada = true; };
    EXPECT_TRUE(EmpaquetarDatos(false, o));
    EXPECT_FALSE(sesionCerrada);
    EXPECT_FALSE(QFileInfo::exists(contenedor()));
    esperarDatosIntactos();
}

TEST_F(PackDatos, UnErrorAlCerrarLaSesionSeAnotaYElEmpaquetadoSigue)
{
    poner("BdPpal.dat", aleatorios(1000, 4));
    tOpcionesEmpaquetar o = opcionesEmpaquetar();
    // The thrown error must be caught and logged, and the container is still written and readable.
    o.cerrarSesiones = [] { throw ErrorPrograma(QStringLiteral("session refused to close")); };
    EXPECT_TRUE(EmpaquetarDatos(true, o));
    EXPECT_TRUE(log().contains("Error Empaqueta_Datos al cerrar sesiones")) << log().toStdString();
    EXPECT_TRUE(log().contains("session refused to close"));
    EXPECT_TRUE(leerContenedor().ok);
}

TEST_F(PackDatos, LosFallosSeReintentanYCadaDosSePregunta)
{
    // A folder at the container's path makes each attempt fail. Traced cases: one failure then
    // success, no question; two failures then No, false; Yes after two failures, two more
    // failures, then No, four attempts; Yes after two failures, then the fourth attempt succeeds.
    struct Caso { const char *nombre; std::vector<bool> respuestas; int escriturasQueFallan; bool resultado;
                  int escrituras; int preguntas; };
    const Caso casos[] = {
        {"fails once, good at once", {}, 1, true, 2, 0},
        {"fails twice, No", {false}, 99, false, 2, 1},
        {"fails always, Yes then No", {true, false}, 99, false, 4, 2},
        {"fails three times, Yes", {true}, 3, true, 4, 1},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(datos).removeRecursively();
        QDir().mkpath(datos);
        ficheros.clear();
        preguntas.clear();
        respuestas = c.respuestas;
        poner("BdPpal.dat", aleatorios(3000, 5));
        poner("BdAgenda.dat", aleatorios(10, 6));
        // A folder in the container's place makes a write fail for real.
        ProgresoAnotado progreso;
        int escrituras = 0;
        // Assumes Mostrar is called once per write attempt; the first escriturasQueFallan attempts
        // find a folder in the way.
        progreso.alMostrar = [&] {
            ++escrituras;
            if (escrituras <= c.escriturasQueFallan)
                QDir().mkpath(contenedor());
            else
                QDir(contenedor()).removeRecursively();
        };
        EXPECT_EQ(EmpaquetarDatos(true, opcionesEmpaquetar(&progreso)), c.resultado);
        EXPECT_EQ(escrituras, c.escrituras);
        ASSERT_EQ(int(preguntas.size()), c.preguntas);
        for (const QString &p : preguntas)
            EXPECT_EQ(p, "An error has been found while encrypting program data.\r\r"
                         "Do you want to run the encryption process again?");
        if (c.resultado) {
            EXPECT_TRUE(nombresDatos().isEmpty());
            EXPECT_TRUE(leerContenedor().ok);
        } else {
            // When packing gives up, every data file is left as it was and no container file
            // exists.
            esperarDatosIntactos();
            EXPECT_FALSE(QFileInfo(contenedor()).isFile());
        }
        // The folder left in the container's place is removed before the next case.
        QDir(contenedor()).removeRecursively();
    }
}

TEST_F(PackDatos, LaComprobacionDeLectura)
{
    poner("BdPpal.dat", aleatorios(2000, 7));
    // Writes the container with no progress seam, so only its size and header matter below.
    ASSERT_TRUE(Escribir_Contenedor(datos, passwordTablas, nullptr));
    const qint64 tamano = QFileInfo(contenedor()).size();
    struct Caso { const char *nombre; qint64 escritos; QString password; bool bueno; QString anotado; };
    const Caso casos[] = {
        {"good", tamano, passwordTablas, true, QString()},
        {"size differs", tamano + 1, passwordTablas, false,
         QString("Error encriptando datos: BytesFich=%1, Bytes=%2").arg(tamano + 1).arg(tamano)},
        {"other password", tamano, Encripta("otra1234", Clave_Programa()), false,
         "Error encriptando datos: password"},
    };
    for (const Caso &c : casos) {
        // The log is cleared for each case, so the good case must leave it empty.
        QFile::remove(Fichero_Errores());
        EXPECT_EQ(Comprobar_Contenedor(contenedor(), c.escritos, c.password), c.bueno) << c.nombre;
        const bool anotado = c.bueno ? log().isEmpty() : log().contains(c.anotado);
        EXPECT_TRUE(anotado) << c.nombre << "\n" << log().toStdString();
    }
}

TEST_F(PackDatos, UnaPasswordInservibleNoTocaNadaNiPregunta)
{
    llenarCarpeta();
    // An empty, a one-character and a 17-character password are each refused before anything is
    // written, asked or shown; only the error log records them.
    for (const QString &mala : {QString(), QStringLiteral("x"), QString(17, QChar('k'))}) {
        tOpcionesEmpaquetar o = opcionesEmpaquetar();
        o.passwordTablas = mala;
        EXPECT_FALSE(EmpaquetarDatos(true, o));
        EXPECT_FALSE(QFileInfo::exists(contenedor()));
        esperarDatosIntactos();
    }
    EXPECT_TRUE(preguntas.empty());
    EXPECT_TRUE(avisos.empty());
    EXPECT_TRUE(log().contains("Error encriptando datos"));
}

TEST_F(PackDatos, BorrarSinContenedorAvisaYNoBorra)
{
    llenarCarpeta();
    // Without a container, nothing is deleted and a single warning is shown.
    EXPECT_FALSE(Borrar_Ficheros_Datos(datos, ficheros.keys()));
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].titulo, "Delete data");
    EXPECT_EQ(avisos[0].texto, "Data files can not be deleted because encrypted data file does not exist");
    EXPECT_EQ(avisos[0].tipo, TipoAviso::Advertencia);
    esperarDatosIntactos();
}

TEST_F(PackDatos, ElPrimerFicheroQueNoSeBorraParaYSeAnota)
{
    poner("BdA.dat", "a");
    poner("BdC.dat", "c");
    escribir(contenedor(), "anything");
    // BdB.dat does not exist: BdA.dat is already deleted, deleting stops there, BdC.dat stays and
    // the failing name is logged.
    EXPECT_FALSE(Borrar_Ficheros_Datos(datos, {"BdA.dat", "BdB.dat", "BdC.dat"}));
    EXPECT_FALSE(QFileInfo::exists(ruta("BdA.dat")));
    EXPECT_TRUE(QFileInfo::exists(ruta("BdC.dat")));
    EXPECT_TRUE(log().contains("Deleting data after encryption, file BdB.dat")) << log().toStdString();
}

TEST_F(PackDatos, SoloSeBorranLosFicherosQueEntraronEnElContenedor)
{
    poner("BdPpal.dat", aleatorios(100, 9));
    // A data file that appears once the container is being written is not in it: it stays.
    struct Tarde : ProgresoAnotado
    {
        std::function<void()> alCompletar;
        // The late file is written when Completar runs, after the container already holds its
        // files, so it must not be deleted.
        void Completar() override { ProgresoAnotado::Completar(); alCompletar(); }
    } tarde;
    tarde.alCompletar = [this] { escribir(ruta("BdTarde.dat"), "late"); };
    ASSERT_TRUE(EmpaquetarDatos(true, opcionesEmpaquetar(&tarde)));
    EXPECT_EQ(nombresDatos(), QStringList({"BdTarde.dat"}));
    EXPECT_EQ(leerContenedor().cuenta, 1);
}

// --- Unpacking ------------------------------------------------------------------------------------

TEST_F(PackDatos, EmpaquetarYDesempaquetarDevuelvenCadaFicheroByteAByte)
{
    llenarCarpeta();
    // A snapshot of the non-data files, taken before packing, so the final comparison covers them
    // too.
    const QMap<QString, QByteArray> otros = [this] {
        QMap<QString, QByteArray> r = resto();
        for (const QString &n : ficheros.keys())
            r.remove(n);
        return r;
    }();
    ASSERT_TRUE(EmpaquetarDatos(true, opcionesEmpaquetar()));
    // After packing, Datos_Empaquetados reports a packed folder, which lets unpacking go ahead.
    ASSERT_TRUE(Datos_Empaquetados(datos));

    QString carpetaVista, passwordVista;
    ProgresoAnotado progreso;
    const tDesempaquetado r = desempaquetar({PasswordPrograma},
                                            [&](const QString &c, const QString &p) {
                                                carpetaVista = c;
                                                passwordVista = p;
                                                // The check receives the folder and the tables
                                                // password; when it runs, all six files must already
                                                // be in place, and returning true accepts them.
                                                return nombresDatos().size() == 6;
                                            },
                                            &progreso);
    EXPECT_EQ(r.resultado, tResultadoDesempaquetar::Restaurados) << textosAvisos();
    EXPECT_TRUE(r.Puede_Seguir());
    // The typed password is turned back into the same tables password that packing used.
    EXPECT_EQ(r.passwordTablas, passwordTablas);
    EXPECT_EQ(carpetaVista, datos);
    EXPECT_EQ(passwordVista, passwordTablas);
    esperarDatosIntactos();
    QMap<QString, QByteArray> esperado = otros;
    for (auto it = ficheros.cbegin(); it != ficheros.cend(); ++it)
        esperado[it.key()] = it.value();
    // The folder holds exactly the old non-data files plus the restored data, so no staging files
    // are left and none are missing.
    EXPECT_EQ(resto(), esperado); // nothing else appeared, nothing was left behind
    EXPECT_FALSE(QFileInfo::exists(contenedor()));
    EXPECT_TRUE(avisos.empty());
    // Unpacking shows its own title, advances once per file and closes without a pause.
    EXPECT_EQ(progreso.llamadas.front(), "Mostrar Opening " + Titulo_Producto() + " | Decrypting data...");
    EXPECT_EQ(progreso.veces("Avanzar"), 6);
    EXPECT_EQ(progreso.llamadas.back(), "Cerrar");

    // And the next close packs the same again.
    ASSERT_TRUE(EmpaquetarDatos(true, opcionesEmpaquetar()));
    EXPECT_EQ(leerContenedor().cuenta, 6);
}

TEST_F(PackDatos, RestauraUnContenedorEscritoSegunElFormato)
{
    // The container comes from the layout-based writer: a 700000-byte file spanning three chunks,
    // an empty file and a three-letter name.
    const QByteArray grande = aleatorios(700000, 10);
    const QByteArray escrito = pruebas::EscribirContenedor(
        {{"BdPpal.dat", grande}, {"BdVacio.dat", QByteArray()}, {"BDX", QByteArray("x")}},
        Bytes_De_Texto(passwordTablas), Bytes_De_Texto(Clave_Secundaria()), 255);
    escribir(contenedor(), escrito);
    const tDesempaquetado r = desempaquetar({PasswordPrograma});
    ASSERT_EQ(r.resultado, tResultadoDesempaquetar::Restaurados) << textosAvisos();
    EXPECT_EQ(leer(ruta("BdPpal.dat")), grande);
    // An empty record still creates a 0-byte file.
    EXPECT_TRUE(QFileInfo(ruta("BdVacio.dat")).isFile());
    EXPECT_EQ(QFileInfo(ruta("BdVacio.dat")).size(), 0);
    EXPECT_EQ(leer(ruta("BDX")), QByteArray("x"));
}

TEST_F(PackDatos, LaPasswordSePideDosVecesComoMucho)
{
    struct Caso { const char *nombre; std::vector<std::optional<QString>> passwords;
                  tResultadoDesempaquetar resultado; int noValida; int preguntas; };
    // "Secreto1" differs from the right password only in case and is refused, so the match is case
    // sensitive; each wrong answer gives one "not valid" notice and a second wrong answer ends
    // with PasswordIncorrecta.
    const Caso casos[] = {
        {"right", {PasswordPrograma}, tResultadoDesempaquetar::Restaurados, 0, 1},
        {"wrong then right", {QString("Secreto1"), PasswordPrograma}, tResultadoDesempaquetar::Restaurados, 1, 2},
        {"wrong twice", {QString("nope"), QString("")}, tResultadoDesempaquetar::PasswordIncorrecta, 2, 2},
        {"cancelled", {std::nullopt}, tResultadoDesempaquetar::Cancelado, 0, 1},
        {"wrong then cancelled", {QString("nope"), std::nullopt}, tResultadoDesempaquetar::Cancelado, 1, 2},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(datos).removeRecursively();
        QDir().mkpath(datos);
        ficheros.clear();
        avisos.clear();
        poner("BdPpal.dat", aleatorios(1000, 11));
        ASSERT_TRUE(EmpaquetarDatos(true, opcionesEmpaquetar()));
        const QByteArray antes = leer(contenedor());
        int pedidas = 0;
        const tDesempaquetado r = desempaquetar(c.passwords, {}, nullptr, &pedidas);
        EXPECT_EQ(r.resultado, c.resultado);
        EXPECT_EQ(pedidas, c.preguntas);
        const int noValida = int(std::count_if(avisos.begin(), avisos.end(), [](const Aviso &a) {
            return a.texto == "The password is not valid";
        }));
        EXPECT_EQ(noValida, c.noValida);
        // A restored case ends here; every other outcome must leave the container byte for byte,
        // restore no data and say the container was kept.
        if (c.resultado == tResultadoDesempaquetar::Restaurados) {
            esperarDatosIntactos();
            continue;
        }
        EXPECT_FALSE(r.Puede_Seguir());
        EXPECT_TRUE(r.passwordTablas.isEmpty());
        EXPECT_EQ(leer(contenedor()), antes);
        EXPECT_TRUE(nombresDatos().isEmpty());
        ASSERT_FALSE(avisos.empty());
        EXPECT_TRUE(avisos.back().texto.contains("The encrypted data file has been kept as it was."));
    }
}

TEST_F(PackDatos, UnContenedorDanadoSeQuedaComoEstabaYSeDice)
{
    const QByteArray clave = Bytes_De_Texto(passwordTablas);
    const QByteArray segunda = Bytes_De_Texto(Clave_Secundaria());
    const QByteArray bueno = pruebas::EscribirContenedor(
        {{"BdPpal.dat", aleatorios(300000, 12)}, {"BdB.dat", QByteArray("bee")}}, clave, segunda);
    auto conEntero = [](QByteArray b, qint64 pos, qint32 v) {
        qToLittleEndian(v, b.data() + pos);
        return b;
    };
    // The first record's name length field follows the 392-byte header and the 4-byte count;
    // "BdPpal.dat" is 10 bytes, so its size is at 410 and its first chunk length at 414.
    const qint64 primerNombre = 392 + 4;
    const qint64 primerTamano = primerNombre + 4 + 10;
    const qint64 primerTrozo = primerTamano + 4;
    struct Caso { const char *nombre; QByteArray bytes; };
    const Caso casos[] = {
        {"header only", bueno.left(392)},
        {"short header", bueno.left(100)},
        {"offset out of range", [&] { QByteArray b = bueno; b[38] = 1; return b; }()},
        {"cut inside a chunk", bueno.left(int(primerTrozo) + 2000)},
        {"cut before the last end mark", bueno.left(bueno.size() - 2)},
        {"one file more counted", conEntero(bueno, 392, 3)},
        {"negative count", conEntero(bueno, 392, -1)},
        {"size larger than the data", conEntero(bueno, primerTamano, 300001)},
        {"size smaller than the data", conEntero(bueno, primerTamano, 299999)},
        {"chunk length beyond the area", conEntero(bueno, primerTrozo, 600000)},
        {"bytes after the last file", bueno + QByteArray("junk")},
        {"name that climbs out of the folder",
         pruebas::EscribirContenedor({{"BD/../../fuera.dat", QByteArray("x")}}, clave, segunda)},
        {"name that is not data", pruebas::EscribirContenedor({{"otro.dat", QByteArray("x")}}, clave, segunda)},
        {"the same name twice",
         pruebas::EscribirContenedor({{"BdA.dat", QByteArray("1")}, {"bda.dat", QByteArray("2")}}, clave, segunda)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The whole root is cleared so that a staging folder left beside Datos would show up
        // below.
        QDir(raiz.ruta()).removeRecursively();
        QDir().mkpath(datos);
        avisos.clear();
        escribir(contenedor(), c.bytes);
        int pedidas = 0;
        const tDesempaquetado r = desempaquetar({PasswordPrograma}, {}, nullptr, &pedidas);
        EXPECT_EQ(r.resultado, tResultadoDesempaquetar::Danado);
        EXPECT_EQ(leer(contenedor()), c.bytes);
        // Nothing restored anywhere, no staging folder left behind.
        EXPECT_EQ(QDir(datos).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({Nombre_Fichero_Pak()}));
        EXPECT_EQ(QDir(raiz.ruta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"Datos"}));
        // Every damaged form gives exactly one error notice, and the password is asked for at most
        // as usual.
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].tipo, TipoAviso::Error);
        EXPECT_TRUE(avisos[0].texto.startsWith("The encrypted data file can not be read ("));
    }
}

TEST_F(PackDatos, SiLosFicherosRestauradosNoAbrenSeQuitanYQuedaElContenedor)
{
    llenarCarpeta();
    ASSERT_TRUE(EmpaquetarDatos(true, opcionesEmpaquetar()));
    const QByteArray antes = leer(contenedor());
    const tDesempaquetado r = desempaquetar({PasswordPrograma}, [this](const QString &, const QString &) {
        // The failed check leaves a file whose name also counts as data; the empty list below
        // shows it is removed along with the restored files.
        escribir(ruta("BdPpal.dat-journal"), "left by the failed open");
        return false;
    });
    EXPECT_EQ(r.resultado, tResultadoDesempaquetar::NoAbren);
    EXPECT_TRUE(nombresDatos().isEmpty());
    EXPECT_EQ(leer(contenedor()), antes);
    // Besides the container, the non-data file notas.txt stays where it was.
    EXPECT_TRUE(Datos_Empaquetados(datos)); // the next start tries again
    EXPECT_EQ(leer(ruta("notas.txt")), QByteArray("not data"));
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].tipo, TipoAviso::Error);
}

TEST_F(PackDatos, SinContenedorOConDatosAlLadoNoSeDesempaqueta)
{
    struct Caso { const char *nombre; bool contenedor; bool datosAlLado; };
    const Caso casos[] = {{"no container", false, false},
                          {"data files only", false, true},
                          {"container with data beside it", true, true}};
    // Unpacking goes ahead only with a container and no data files beside it; otherwise neither is
    // touched and the password is never asked for.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(datos).removeRecursively();
        QDir().mkpath(datos);
        if (c.contenedor)
            escribir(contenedor(), "whatever was left");
        if (c.datosAlLado)
            poner("BdPpal.dat", "current data");
        EXPECT_EQ(Datos_Empaquetados(datos), false);
        int pedidas = 0;
        const tDesempaquetado r = desempaquetar({PasswordPrograma}, {}, nullptr, &pedidas);
        EXPECT_EQ(r.resultado, tResultadoDesempaquetar::NoEmpaquetados);
        EXPECT_TRUE(r.Puede_Seguir());
        EXPECT_EQ(pedidas, 0);
        if (c.datosAlLado) {
            EXPECT_EQ(leer(ruta("BdPpal.dat")), QByteArray("current data"));
        }
        if (c.contenedor) {
            EXPECT_EQ(leer(contenedor()), QByteArray("whatever was left"));
        }
    }
    EXPECT_TRUE(avisos.empty());
}

// The program password: its rules and derived values, the dialogs that enter and ask it, the
// engine's password request, re-protecting the main tables (checked with the sqlcipher program
// outside ours) and keeping the data encrypted between runs.

#include "data/ConexionSqlCipher.h"
#include "data/NombresBd.h"
#include "security/AvisoDatosInseguros.h"
#include "security/PackDatos.h"
#include "security/PalabraAcceso.h"
#include "security/PalabraAccesoCore.h"
#include "security/Password.h"
#include "security/RegistroSeguridad.h"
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
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

#include <deque>
#include <functional>

using namespace vandolin;

namespace {

// Messages and questions in one list; questions answered No unless a case says otherwise.
struct CapturaAvisos : pruebas::AvisosEnTexto
{
    CapturaAvisos() { preguntasEnAvisos = true; }
};

using pruebas::RespuestasPassword;

// Settings and session password as a fresh start has them, put back afterwards.
struct OpcionesLimpias
{
    // Member initializers run before the constructor body, so this copy holds the settings as they
    // were before the reset below, and the destructor puts exactly those back.
    trOpciones guardadas = Opciones();
    OpcionesLimpias()
    {
        Opciones() = trOpciones();
        Opciones().ZonaPassword = Relleno_ZonaPassword('x');
        Fijar_Almacen_Password(QString());
        Olvidar_Passwords_Anteriores();
        Reiniciar_Peticion_Clave();
    }
    // Only the settings record is put back. The store and the earlier passwords are emptied again
    // rather than restored, so no password set during a case survives into the next one.
    ~OpcionesLimpias()
    {
        Opciones() = guardadas;
        Fijar_Almacen_Password(QString());
        Olvidar_Passwords_Anteriores();
    }
};

// Every test table has the same two columns. The text column sNombre is the one abreConSqlcipher
// selects and whose "fila de" contents it looks for.
tDefTabla tablaSimple(const QString &nombre)
{
    tDefTabla t;
    t.nombre = nombre;
    t.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0}, {QStringLiteral("sNombre"), tTipoCampo::Texto, 40}};
    return t;
}

// Creates the two main tables (one row each) and BdEspecies in the folder under the fixed
// table password.
void crearTablas(const QString &carpeta)
{
    QDir().mkpath(carpeta);
    tConexionSqlCipher bd(carpeta);
    bd.Agregar_Clave(Clave_Tablas());
    bd.Fijar_Clave_Nuevas_Tablas(Clave_Tablas());
    for (const QString &t : {QStringLiteral("BdPpal"), QStringLiteral("BdMascotas"), QStringLiteral("BdEspecies")}) {
        bd.crearTabla(tablaSimple(t));
        // Each table gets one row reading "fila de " followed by its own name, for example "fila
        // de BdPpal"; that text is what abreConSqlcipher searches the output for.
        bd.ejecutar(QStringLiteral("insert into %1 (sNombre) values (?)").arg(t), {QStringLiteral("fila de ") + t});
    }
    // The connection is closed so later connections and the external sqlcipher process find the
    // files released.
    bd.cerrar();
}

// Opens a table file with the sqlcipher program and a table password: true when a SELECT works.
bool abreConSqlcipher(const QString &fichero, const QString &passwordTablas)
{
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {fichero});
    // If the program cannot be started within ten seconds the check reports false rather than
    // waiting indefinitely.
    if (!p.waitForStarted(10000))
        return false;
    // The table password is turned into the raw key form by the connection class itself, so the
    // external program is given the same key our connection would use.
    const QByteArray clave = tConexionSqlCipher::Clave_Bruta(passwordTablas);
    // The table name is the file's base name, so "BdMascotas.dat" is queried as "select sNombre
    // from BdMascotas".
    p.write("PRAGMA key = \"" + clave + "\";\nSELECT sNombre FROM " + QFileInfo(fichero).baseName().toUtf8() + ";\n");
    // Closing the input tells sqlcipher that no more statements follow, so it can finish after the
    // SELECT.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    // Success needs both a zero exit code and the row text in the output. A zero exit code alone
    // is not taken as proof that the key opened the table.
    return p.exitCode() == 0 && p.readAllStandardOutput().contains("fila de");
}

QString tablas(const QString &password) { return Password_Tablas_De(password); }

// The main tables protected with the password "Buena123", and a session on them that asks for
// the password of a table that none of its known passwords opens.
struct SesionConPeticion
{
    // Members are built in declaration order and destroyed in reverse. The clean settings come
    // first and go last, and carpeta must exist before datos is derived from it.
    OpcionesLimpias limpias;
    CapturaAvisos avisos;
    pruebas::CarpetaTemporal carpeta;
    const QString datos = carpeta.fichero("Datos");
    bool protegidas = false;
    std::unique_ptr<tConexionSqlCipher> bd;

    SesionConPeticion()
    {
        crearTablas(datos);
        // The result is kept rather than asserted here, so each test checks it with ASSERT_TRUE
        // before relying on the protected tables.
        protegidas = Reproteger_Tablas(datos, tablas("Buena123"), {});
        // This connection is given only the fixed key, which no longer opens the re-protected main
        // tables. Its first query on BdPpal therefore falls through to alPedirClave.
        bd = std::make_unique<tConexionSqlCipher>(datos);
        bd->Agregar_Clave(Clave_Tablas());
        tConexionSqlCipher *sesion = bd.get();
        // The lambda captures the raw connection pointer, not the unique_ptr. That pointer stays
        // valid as long as bd owns the connection, which is for the life of the struct.
        bd->alPedirClave = [sesion](const QString &tabla) { return Atender_Peticion_Clave_Sesion(*sesion, tabla); };
    }
};

} // namespace

// --- Rules and derived values ----------------------------------------------------------------

TEST(PalabraAccesoCore, ReglasDeUnaPasswordNueva)
{
    // Each case pairs an entry with its confirmation and the error expected. Four characters is
    // the shortest entry accepted here and fifteen the longest tried.
    struct Caso { const char *password, *confirmacion; tErrorPasswordNueva error; };
    const Caso casos[] = {
        {"abc", "abc", tErrorPasswordNueva::Corta},
        {"", "", tErrorPasswordNueva::Corta},
        {"abc", "abcd", tErrorPasswordNueva::Corta},   // the length is judged first
        {"abcd", "abcd", tErrorPasswordNueva::Ninguno},
        {"Gato2024", "gato2024", tErrorPasswordNueva::Distintas}, // one letter's case
        {"abcdefghijklmno", "abcdefghijklmno", tErrorPasswordNueva::Ninguno},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Comprobar_Password_Nueva(c.password, c.confirmacion), c.error) << c.password << "/" << c.confirmacion;
    EXPECT_EQ(Texto_Error_Password_Nueva(tErrorPasswordNueva::Corta), "The password must have at least 4 characters");
    EXPECT_EQ(Texto_Error_Password_Nueva(tErrorPasswordNueva::Distintas), "The passwords do not match");
}

TEST(PalabraAccesoCore, LaPasswordSeLeeDeVueltaDeLaPasswordDeTablasYDelAlmacen)
{
    // The derived tables password has the same length as the typed one: "Gato2024" gives eight
    // characters. It decrypts back with the program key and changes when only the letter case
    // changes.
    const QString pt = tablas("Gato2024");
    EXPECT_EQ(pt.size(), 8);
    EXPECT_NE(pt, "Gato2024");
    EXPECT_EQ(Desencripta(pt, Clave_Programa()), "Gato2024");
    EXPECT_NE(tablas("gato2024"), pt);
    // The store is a second layer over the tables password, keyed with Clave_Secundaria. An empty
    // tables password yields an empty store instead of an enciphered empty string.
    const QString almacen = Almacen_De_Password_Tablas(pt);
    EXPECT_EQ(Desencripta(almacen, Clave_Secundaria()), pt);
    EXPECT_TRUE(Almacen_De_Password_Tablas(QString()).isEmpty());
}

TEST(PalabraAccesoCore, ZonaPasswordGuardaLaPasswordDeTablasEnSuOffset)
{
    const QString pt = tablas("Secreta15chars!");
    // Offset 2 is the first byte after the two header bytes (offset and length). Offset 18 is the
    // top of the range that the random draws below must respect.
    for (int offset : {2, 9, 18}) {
        const QByteArray zona = Zona_Con_Password(pt, offset);
        ASSERT_EQ(zona.size(), LongitudZonaPassword);
        EXPECT_EQ(quint8(zona[0]), offset);
        // With "Secreta15chars!" the length byte is 15. At offset 18 the password therefore fills
        // bytes 18 to 32, and the filler resumes at byte 33.
        EXPECT_EQ(quint8(zona[1]), pt.size());
        EXPECT_EQ(Texto_De_Bytes(zona.mid(offset, pt.size())), pt);
        EXPECT_EQ(Password_De_Zona(zona, true), pt) << offset;
        // Without PasswordRecordada nothing is read, whatever the zone holds.
        EXPECT_TRUE(Password_De_Zona(zona, false).isEmpty());
    }
    // The filler around the password is the enciphered asterisks.
    const QByteArray relleno = Relleno_ZonaPassword('*');
    EXPECT_EQ(Zona_Con_Password(pt, 18).mid(18 + pt.size()), relleno.mid(18 + pt.size()));
    EXPECT_EQ(Desencripta(Texto_De_Bytes(relleno), Clave_Programa()), QString(50, '*'));
    // A random offset stays inside its range.
    for (int i = 0; i < 50; ++i) {
        // Without an explicit offset one is drawn at random. Fifty draws, each checked against
        // 2..18, give some assurance that the range holds.
        const int o = quint8(Zona_Con_Password(pt)[0]);
        EXPECT_TRUE(o >= 2 && o <= 18) << o;
    }
}

TEST(PalabraAccesoCore, UnaZonaQueNoGuardaPasswordNoDaNinguna)
{
    // Each variant breaks one thing in a valid zone: pure filler, an offset byte of 40 (outside
    // the 2..18 range), a zero length byte, a zone cut to 20 bytes, or an empty array. Every one
    // must yield an empty password.
    QByteArray zona = Zona_Con_Password(tablas("abcd"), 5);
    QByteArray offsetMalo = zona;
    offsetMalo[0] = char(40);
    QByteArray sinLongitud = zona;
    sinLongitud[1] = char(0);
    for (const QByteArray &z : {Relleno_ZonaPassword('q'), offsetMalo, sinLongitud, zona.left(20), QByteArray()})
        EXPECT_TRUE(Password_De_Zona(z, true).isEmpty());
}

TEST(PalabraAccesoCore, FijarYBorrarLaPassword)
{
    OpcionesLimpias limpias;
    trOpciones &o = Opciones();
    // The third argument false is the single-user mode. The store then holds the password, but
    // only in enciphered form, never as typed text.
    Fijar_Password(o, "Perro99", false);
    EXPECT_TRUE(Hay_Password(o));
    EXPECT_EQ(Password_Tablas_Actual(o, false), tablas("Perro99"));
    EXPECT_FALSE(Almacen_Password().contains("Perro99"));

    // Every flag is switched on first, so the checks below show which ones Borrar_Password clears.
    // Four are turned off, while PasswordSeguridad is kept.
    o.EmpaquetarDatos = o.PasswordGeneral = o.PasswordRestaurar = o.PasswordOpciones = o.PasswordSeguridad = true;
    Borrar_Password(o);
    EXPECT_FALSE(Hay_Password(o));
    EXPECT_TRUE(Almacen_Password().isEmpty());
    EXPECT_TRUE(Password_Tablas_Actual(o, false).isEmpty());
    EXPECT_FALSE(o.EmpaquetarDatos || o.PasswordGeneral || o.PasswordRestaurar || o.PasswordOpciones);
    EXPECT_TRUE(o.PasswordSeguridad);
    // The tables still carry the removed password until re-protected: it stays known.
    EXPECT_EQ(Passwords_Tablas_Conocidas(o, false), QStringList{tablas("Perro99")});
}

TEST(PalabraAccesoCore, EnMultiusuarioLaPasswordSeRecuerdaEnZonaPassword)
{
    OpcionesLimpias limpias;
    trOpciones &o = Opciones();
    // With true, the password goes to the zone and PasswordRecordada is set. The store stays empty
    // until it is refreshed from the zone explicitly.
    Fijar_Password(o, "Perro99", true);
    EXPECT_TRUE(o.PasswordRecordada);
    EXPECT_TRUE(Almacen_Password().isEmpty());
    EXPECT_EQ(Password_Tablas_Actual(o, true), tablas("Perro99"));
    Actualizar_Almacen_Desde_Zona(o, true);
    EXPECT_EQ(Desencripta(Almacen_Password(), Clave_Secundaria()), tablas("Perro99"));
    // A settings record whose PasswordRecordada is off yields no password.
    Fijar_Almacen_Password(QString());
    // The store is emptied first so the result below cannot come from it. With PasswordRecordada
    // off, the zone is not read either.
    o.PasswordRecordada = false;
    EXPECT_TRUE(Password_Tablas_Actual(o, true).isEmpty());
}

TEST(PalabraAccesoCore, PasswordEsperada)
{
    const QString clave = Clave_Programa();
    // An empty expected value accepts any entry. Otherwise the entry is compared in its enciphered
    // form, so letter case counts. With an empty key the entry is compared with the expected value
    // as plain text.
    EXPECT_TRUE(Password_Esperada("cualquiera", QString(), clave));
    EXPECT_TRUE(Password_Esperada("Gato", tablas("Gato"), clave));
    EXPECT_FALSE(Password_Esperada("gato", tablas("Gato"), clave));
    EXPECT_TRUE(Password_Esperada("Gato", "Gato", QString()));
}

// --- Engine password request ---------------------------------------------------------------------

TEST(PeticionClave, ElMotorRecibeComoMuchoDosPasswordsTecleadas)
{
    struct Caso
    {
        const char *nombre;
        std::deque<std::optional<QString>> respuestas;
        bool passwordGeneral;
        QString almacen;
        // The engine keeps calling until it gets no answer, so llamadas is always one more than
        // the number of answers given.
        int llamadas;        // requests the engine makes (each refusal brings another)
        int preguntas;       // dialogs shown
        int avisos;          // "The password is not valid"
        QStringList dadas;   // what each request answered (empty: retry with nothing new)
    };
    // The stored password comes from "Guardada", a word that none of the cases type. That makes it
    // clear whether an answer came from the store or from a dialog.
    const QString almacen = Almacen_De_Password_Tablas(tablas("Guardada"));
    const std::vector<Caso> casos = {
        {"dos equivocadas", {QString("uno1"), QString("dos2"), QString("tres")}, false, {}, 3, 2, 2,
         {tablas("uno1"), tablas("dos2")}},
        {"cancelada", {std::nullopt}, false, {}, 2, 1, 0, {QString()}},
        // The stored password is not a typed one: refused, the engine gives up without asking.
        {"almacen con PasswordGeneral", {QString("uno1")}, true, almacen, 2, 0, 0, {tablas("Guardada")}},
        {"almacen sin PasswordGeneral", {QString("uno1"), QString("dos2")}, false, almacen, 3, 2, 2,
         {tablas("uno1"), tablas("dos2")}},
    };
    for (const Caso &c : casos) {
        // A fresh request state per case keeps one case's refusals from counting against the next.
        tEstadoPeticionClave estado;
        std::deque<std::optional<QString>> respuestas = c.respuestas;
        int preguntas = 0, avisos = 0;
        tPeticionClave p;
        p.passwordGeneral = c.passwordGeneral;
        p.almacen = c.almacen;
        // Answers are used in order, one per dialog. In the first case "tres" is never reached,
        // because only two typed passwords are allowed.
        p.pedir = [&](const QString &titulo) {
            EXPECT_EQ(titulo, QString("Access to \"%1\" data").arg(Titulo_Producto()));
            ++preguntas;
            auto r = respuestas.front();
            respuestas.pop_front();
            return r;
        };
        p.avisarNoValida = [&] { ++avisos; };
        QStringList dadas;
        int llamadas = 0;
        // Each pass stands for the engine rejecting the previous answer and asking again. A null
        // answer means the engine gives up.
        for (;;) {
            ++llamadas;
            const auto r = Atender_Peticion_Clave(estado, p);
            if (!r)
                break;
            dadas << *r;
            // The cap of ten turns a request that never gives up into a failed case instead of an
            // endless loop.
            ASSERT_LT(llamadas, 10) << c.nombre;
        }
        EXPECT_EQ(llamadas, c.llamadas) << c.nombre;
        EXPECT_EQ(preguntas, c.preguntas) << c.nombre;
        EXPECT_EQ(avisos, c.avisos) << c.nombre;
        EXPECT_EQ(dadas, c.dadas) << c.nombre;
    }
}

TEST(PeticionClave, LaSesionAbreLasTablasConLaPasswordTecleadaYLaRecuerda)
{
    SesionConPeticion s;
    ASSERT_TRUE(s.protegidas);
    // "mala1" is refused with one notice and "Buena123" opens BdPpal. The session then remembers
    // the password and derives the tables password from it.
    RespuestasPassword respuestas({QString("mala1"), QString("Buena123")});
    const tResultadoBd r = s.bd->ejecutar("select sNombre from BdPpal");
    ASSERT_EQ(r.filas.size(), 1);
    EXPECT_EQ(respuestas.titulos.size(), 2);
    EXPECT_EQ(s.avisos.avisos, QStringList{"The password is not valid"});
    EXPECT_TRUE(Opciones().PasswordRecordada);
    EXPECT_EQ(Password_Tablas_Actual(Opciones(), false), tablas("Buena123"));
    s.bd->cerrar();
}

TEST(PeticionClave, DosPasswordsRechazadasHacenFallarLaApertura)
{
    SesionConPeticion s;
    ASSERT_TRUE(s.protegidas);
    // After two refusals the query throws. "Buena123" is never requested, and the session is left
    // without a remembered password.
    RespuestasPassword respuestas({QString("mala1"), QString("mala2"), QString("Buena123")});
    EXPECT_THROW(s.bd->ejecutar("select sNombre from BdPpal"), tErrorBd);
    EXPECT_EQ(respuestas.titulos.size(), 2);
    EXPECT_EQ(s.avisos.avisos.size(), 2);
    EXPECT_FALSE(Opciones().PasswordRecordada);
    s.bd->cerrar();
}

// --- Re-protecting the tables ---------------------------------------------------------------------

TEST(ReprotegerTablas, LasTablasPrincipalesAbrenSoloConLaPasswordYVuelvenALaFija)
{
    OpcionesLimpias limpias;
    CapturaAvisos avisos;
    // This test uses the program's real data folder, so it is removed before the tables are
    // created and again at the end.
    const QString datos = Carpeta_Datos();
    QDir(datos).removeRecursively();
    crearTablas(datos);
    const QString ppal = datos + "/BdPpal.dat", mascotas = datos + "/BdMascotas.dat", especies = datos + "/BdEspecies.dat";
    ASSERT_TRUE(abreConSqlcipher(ppal, Clave_Tablas()));

    // Setting the password alone does not touch the files; Reencriptar_Datos re-protects them.
    // Afterwards the main tables refuse both the fixed key and the password with different letter
    // case.
    Fijar_Password(Opciones(), "Clave2024", false);
    ASSERT_TRUE(Reencriptar_Datos());
    for (const QString &f : {ppal, mascotas}) {
        EXPECT_TRUE(abreConSqlcipher(f, tablas("Clave2024"))) << f.toStdString();
        EXPECT_FALSE(abreConSqlcipher(f, Clave_Tablas())) << f.toStdString();
        EXPECT_FALSE(abreConSqlcipher(f, tablas("clave2024"))) << f.toStdString();
    }
    // BdEspecies is not one of the main tables, so it keeps the fixed key through every change.
    EXPECT_TRUE(abreConSqlcipher(especies, Clave_Tablas()));

    // A second password replaces the first.
    Fijar_Password(Opciones(), "Otra5678", false);
    ASSERT_TRUE(Reencriptar_Datos());
    EXPECT_TRUE(abreConSqlcipher(ppal, tablas("Otra5678")));
    EXPECT_FALSE(abreConSqlcipher(ppal, tablas("Clave2024")));

    // Once the password is removed and the data re-encrypted, the main tables return to the fixed
    // key and the last password no longer opens them.
    Borrar_Password(Opciones());
    ASSERT_TRUE(Reencriptar_Datos());
    for (const QString &f : {ppal, mascotas}) {
        EXPECT_TRUE(abreConSqlcipher(f, Clave_Tablas())) << f.toStdString();
        EXPECT_FALSE(abreConSqlcipher(f, tablas("Otra5678"))) << f.toStdString();
    }
    // No notice may appear during any of the three re-protections. Any that do are joined with '|'
    // into the failure message.
    EXPECT_TRUE(avisos.avisos.isEmpty()) << avisos.avisos.join('|').toStdString();
    QDir(datos).removeRecursively();
}

TEST(ReprotegerTablas, SinNingunaPasswordQueAbraLasTablasNadaCambia)
{
    CapturaAvisos avisos;
    pruebas::CarpetaTemporal carpeta;
    const QString datos = carpeta.fichero("Datos");
    crearTablas(datos);
    // The first re-protection succeeds because the tables are still under the fixed key. The
    // file's bytes are then saved to compare after the attempt that fails.
    ASSERT_TRUE(Reproteger_Tablas(datos, tablas("Primera1"), {}));
    const QByteArray antes = carpeta.leer("Datos/BdPpal.dat");
    // The tables' password is not among the known ones.
    EXPECT_FALSE(Reproteger_Tablas(datos, tablas("Segunda2"), {}));
    // The file is compared byte for byte, which shows that the failed attempt wrote nothing.
    EXPECT_EQ(carpeta.leer("Datos/BdPpal.dat"), antes);
    EXPECT_TRUE(abreConSqlcipher(datos + "/BdPpal.dat", tablas("Primera1")));
}

TEST(ReprotegerTablas, UnaTablaSinCifrarSeReconstruyeCifrada)
{
    CapturaAvisos avisos;
    pruebas::CarpetaTemporal carpeta;
    const QString datos = carpeta.fichero("Datos");
    QDir().mkpath(datos);
    {
        tConexionSqlCipher bd(datos);
        // An empty key for new tables leaves the file unencrypted, which the next assertion
        // confirms before the re-protection is tried.
        bd.Fijar_Clave_Nuevas_Tablas(QString());
        bd.crearTabla(tablaSimple("BdPpal"));
        bd.ejecutar("insert into BdPpal (sNombre) values ('fila de BdPpal')");
        bd.cerrar();
    }
    ASSERT_TRUE(tConexionSqlCipher::Es_Fichero_Sin_Cifrar(datos + "/BdPpal.dat"));
    ASSERT_TRUE(Reproteger_Tablas(datos, tablas("Nueva123"), {}));
    EXPECT_TRUE(abreConSqlcipher(datos + "/BdPpal.dat", tablas("Nueva123")));
    // After the rebuild an empty key no longer reads the file, so the table really is encrypted
    // and not merely readable under both keys.
    EXPECT_FALSE(abreConSqlcipher(datos + "/BdPpal.dat", QString()));
}

// --- Packing at close and unpacking at start -----------------------------------------------------

TEST(EmpaquetadoDatos, CerrarYVolverAEmpezarDevuelveCadaFicheroByteAByte)
{
    OpcionesLimpias limpias;
    CapturaAvisos avisos;
    const QString datos = Carpeta_Datos();
    QDir(datos).removeRecursively();
    crearTablas(datos);
    Fijar_Password(Opciones(), "Clave2024", false);
    ASSERT_TRUE(Reencriptar_Datos());
    // A file that is not a table and one of zero bytes travel too; other names stay.
    QFile f(datos + "/BdVacio.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile nota(datos + "/Notas.txt");
    ASSERT_TRUE(nota.open(QIODevice::WriteOnly));
    nota.write("no es un fichero de datos");
    nota.close();
    QMap<QString, QByteArray> antes;
    // A snapshot of every file that Ficheros_Datos lists, keyed by file name, is taken for the
    // byte-for-byte comparison after unpacking.
    for (const QFileInfo &i : Ficheros_Datos(datos)) {
        QFile g(i.filePath());
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        antes.insert(i.fileName(), g.readAll());
    }
    // The three tables plus at least one of the added files must be listed, or the comparison
    // would prove too little.
    ASSERT_GE(antes.size(), 4);

    // Packing at close happens only with this flag on. The test below, with no known password,
    // shows that the flag alone is not enough.
    Opciones().EmpaquetarDatos = true;
    Empaquetar_Datos_Al_Cerrar();
    EXPECT_TRUE(Datos_Empaquetados(datos));
    EXPECT_TRUE(QFileInfo::exists(datos + "/Notas.txt"));
    // The container is read inside a lambda so the file is closed before the wrong-password
    // attempts below try to read it again.
    const QByteArray contenedor = [&] {
        QFile c(Fichero_Contenedor(datos));
        c.open(QIODevice::ReadOnly);
        return c.readAll();
    }();

    // The next start: a wrong password twice leaves the container untouched.
    Fijar_Almacen_Password(QString());
    Opciones().PasswordRecordada = false;
    {
        RespuestasPassword respuestas({QString("mala1"), QString("mala2")});
        EXPECT_FALSE(Desempaquetar_Al_Iniciar());
        EXPECT_EQ(respuestas.titulos.size(), 2);
        QFile c(Fichero_Contenedor(datos));
        ASSERT_TRUE(c.open(QIODevice::ReadOnly));
        EXPECT_EQ(c.readAll(), contenedor);
        // After a failed unpack no data files are listed, so nothing half-restored is left beside
        // the container.
        EXPECT_TRUE(Ficheros_Datos(datos).isEmpty());
    }
    {
        RespuestasPassword respuestas({QString("Clave2024")});
        EXPECT_TRUE(Desempaquetar_Al_Iniciar());
    }
    // A successful unpack removes the container, and the restored files must equal the snapshot
    // byte for byte.
    EXPECT_FALSE(QFileInfo::exists(Fichero_Contenedor(datos)));
    QMap<QString, QByteArray> despues;
    for (const QFileInfo &i : Ficheros_Datos(datos)) {
        QFile g(i.filePath());
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        despues.insert(i.fileName(), g.readAll());
    }
    EXPECT_EQ(despues, antes);
    // The session knows the password again: the tables open without another question.
    EXPECT_EQ(Password_Tablas_Actual(Opciones(), false), tablas("Clave2024"));
    EXPECT_TRUE(Opciones().PasswordRecordada);
    QDir(datos).removeRecursively();
}

TEST(EmpaquetadoDatos, SinPasswordConocidaNoSeEmpaquetaNada)
{
    OpcionesLimpias limpias;
    const QString datos = Carpeta_Datos();
    QDir(datos).removeRecursively();
    crearTablas(datos);
    // No password has been set, so packing finds no tables password. It leaves the tables in place
    // and writes no container.
    Opciones().EmpaquetarDatos = true;
    Empaquetar_Datos_Al_Cerrar();
    EXPECT_FALSE(QFileInfo::exists(Fichero_Contenedor(datos)));
    EXPECT_TRUE(QFileInfo::exists(datos + "/BdPpal.dat"));
    // A folder without container is left alone at the next start.
    EXPECT_TRUE(Desempaquetar_Al_Iniciar());
    QDir(datos).removeRecursively();
}

// --- Dialogs ---------------------------------------------------------------------------------------

TEST(FormPalabraAcceso, AceptarSoloConAmbasEntradasYMascaraOpcional)
{
    TFormPalabraAcceso d;
    d.show();
    EXPECT_FALSE(d.ChkEnmascarar->isChecked());
    EXPECT_EQ(d.EdtPassword->echoMode(), QLineEdit::Normal);
    // Accept stays off until both fields hold text. A single character in the confirmation is
    // enough, because the length and match checks run only on accepting.
    EXPECT_FALSE(d.BtnAceptar->isEnabled());
    QTest::keyClicks(d.EdtPassword, "abcd");
    EXPECT_FALSE(d.BtnAceptar->isEnabled());
    QTest::keyClicks(d.EdtConfirmar, "a");
    EXPECT_TRUE(d.BtnAceptar->isEnabled());
    // Space toggles the focused checkbox, and both fields switch to masked input together.
    QTest::keyClick(d.ChkEnmascarar, Qt::Key_Space);
    EXPECT_EQ(d.EdtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.EdtConfirmar->echoMode(), QLineEdit::Password);
    // A 16th character cannot be typed.
    d.EdtPassword->clear();
    // Nineteen characters are typed but only the first fifteen stay.
    QTest::keyClicks(d.EdtPassword, "0123456789abcdefXYZ");
    EXPECT_EQ(d.EdtPassword->text(), "0123456789abcde");
}

TEST(FormPalabraAcceso, ComprobacionesAlAceptar)
{
    struct Caso { const char *password, *confirmacion; const char *aviso; const char *foco; };
    const Caso casos[] = {
        {"abc", "abc", "The password must have at least 4 characters", "EdtPassword"},
        {"Gato", "gato", "The passwords do not match", "EdtConfirmar"},
        {"Gato", "Gato", nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        CapturaAvisos avisos;
        TFormPalabraAcceso d;
        d.show();
        // Making the dialog the active window lets focusWidget report the field that the dialog
        // moves focus to after a failed check.
        QApplication::setActiveWindow(&d);
        QTest::keyClicks(d.EdtPassword, c.password);
        QTest::keyClicks(d.EdtConfirmar, c.confirmacion);
        QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
        if (c.aviso) {
            EXPECT_EQ(avisos.avisos, QStringList{c.aviso}) << c.password;
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget()->objectName(), c.foco);
            auto *edit = d.findChild<QLineEdit *>(c.foco);
            // The faulty field's whole text is selected, so the next entry replaces it.
            EXPECT_EQ(edit->selectedText(), edit->text());
        } else {
            EXPECT_TRUE(avisos.avisos.isEmpty());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            EXPECT_EQ(d.Password(), "Gato");
        }
    }
}

TEST(FormPassword, IntentosContraElValorEsperado)
{
    struct Caso
    {
        const char *nombre;
        QString esperada;
        QStringList tecleadas;
        int resultado;
        int avisos;
    };
    const QString esperada = tablas("Clave1");
    const std::vector<Caso> casos = {
        {"sin valor esperado", QString(), {"loquesea"}, QDialog::Accepted, 0},
        {"acierta a la segunda", esperada, {"clave1", "Clave1"}, QDialog::Accepted, 1},
        {"dos fallos", esperada, {"mala", "otra"}, QDialog::Rejected, 2},
    };
    for (const Caso &c : casos) {
        CapturaAvisos avisos;
        // The dialog compares each entry with the expected value enciphered with the program key
        // and allows two tries before it closes rejected.
        TFormPassword d("Access to program options", c.esperada, 2, Clave_Programa());
        d.show();
        EXPECT_EQ(d.windowTitle(), "Access to program options");
        EXPECT_EQ(d.EdtPassword->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(d.BtnAceptar->isEnabled());
        for (const QString &t : c.tecleadas) {
            ASSERT_TRUE(d.isVisible()) << c.nombre;
            // The field is cleared before each try so entries do not run together, for example
            // "clave1Clave1".
            d.EdtPassword->clear();
            QTest::keyClicks(d.EdtPassword, t);
            QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
        }
        EXPECT_FALSE(d.isVisible()) << c.nombre;
        EXPECT_EQ(d.result(), c.resultado) << c.nombre;
        EXPECT_EQ(avisos.avisos.size(), c.avisos) << c.nombre;
        for (const QString &a : avisos.avisos)
            EXPECT_EQ(a, "The password is not valid");
        if (c.resultado == QDialog::Rejected) {
            // After the last failed try the field is left empty.
            EXPECT_TRUE(d.EdtPassword->text().isEmpty());
        }
    }
}

TEST(FormPassword, PedirPasswordProgramaConLaPasswordDeLaSesion)
{
    OpcionesLimpias limpias;
    CapturaAvisos avisos;
    Fijar_Password(Opciones(), "Clave1", false);
    {
        RespuestasPassword r({QString("Clave1")});
        EXPECT_TRUE(Pedir_Password_Programa("Restore X"));
    }
    {
        RespuestasPassword r({QString("mala"), QString("mala2"), QString("Clave1")});
        EXPECT_FALSE(Pedir_Password_Programa("Restore X"));
        EXPECT_EQ(r.respuestas.size(), 1u); // one dialog, two tries: the third answer is never asked for
    }
    // The security tab without asking empties the store; asking fills it again.
    EXPECT_TRUE(Comprobar_Opciones_Seguridad("Access to security options", false));
    EXPECT_TRUE(Almacen_Password().isEmpty());
    {
        RespuestasPassword r({QString("cualquiera")});
        // The answer "cualquiera" is accepted although it differs from "Clave1", and the session's
        // tables password then follows it.
        EXPECT_TRUE(Comprobar_Opciones_Seguridad("Access to security options", true));
    }
    EXPECT_EQ(Password_Tablas_Actual(Opciones(), false), tablas("cualquiera"));
}

TEST(FormAvisoDatosInseguros, AyudaCancelaLaSalidaYLaCasillaApagaElAviso)
{
    struct Caso { bool marcar; bool ayuda; };
    // Two cases: leaving the box unmarked and pressing help, then marking it and pressing close.
    // Each case starts from clean settings with the warning switched on.
    for (const Caso c : {Caso{false, true}, Caso{true, false}}) {
        OpcionesLimpias limpias;
        Opciones().AvisarDatosInseguros = true;
        TFormAvisoDatosInseguros d;
        d.show();
        EXPECT_TRUE(d.windowTitle().endsWith(" - " + Titulo_Producto()));
        EXPECT_TRUE(d.BtnAyuda->isDefault());
        if (c.marcar)
            QTest::keyClick(d.ChkNoMostrar, Qt::Key_Space);
        QTest::mouseClick(c.ayuda ? d.BtnAyuda : d.BtnCerrar, Qt::LeftButton);
        // Help accepts the dialog and close rejects it. Only the checkbox decides whether the
        // warning stays on.
        EXPECT_EQ(d.result(), c.ayuda ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(Opciones().AvisarDatosInseguros, !c.marcar);
    }
}

/*
 * Tests the error reporter and its helpers. They cover how exceptions are sorted into a kind and a
 * code, how the notice text is built, and how notices go through the installed message handler.
 * They also cover appending CR LF entries to the error log, the retry prompt when the log cannot
 * be written, and which reporter is registered as installed, plus the padding and compacting of
 * dotted addresses. The Reportero fixture starts the program inside a temporary folder and
 * installs a handler that stores every notice and confirmation in vectors, so each test checks
 * what would have been shown without any window.
 */
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QHostInfo>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <system_error>

using namespace vandolin;

namespace {

// One recorded handler call. It is used for both plain notices and confirmation questions.
struct AvisoVisto
{
    QString titulo;
    QString texto;
    TipoAviso tipo;
};

// A program folder in a temporary folder ("local" keeps the user folder there) and a message
// handler that records what would have been shown.
class Reportero : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program file sits inside the temporary folder, so log() and Fichero_Errores() both
        // refer to a file there, and each test starts without a log.
        EntornoPrograma entorno;
        entorno.ficheroPrograma = carpeta.fichero("vandolin");
        entorno.argumentos = {QStringLiteral("local")};
        Inicializar_Programa(entorno);

        ManejadorAvisos m;
        m.avisar = [this](const QString &titulo, const QString &texto, TipoAviso tipo) {
            avisos.push_back({titulo, texto, tipo});
        };
        // The bool and BotonesAviso arguments are ignored. The answer comes from
        // respuestaReintento, so a test chooses whether a retry prompt is accepted.
        m.confirmar = [this](const QString &titulo, const QString &texto, bool, BotonesAviso,
                             TipoAviso tipo) {
            preguntas.push_back({titulo, texto, tipo});
            return respuestaReintento;
        };
        Instalar_Manejador_Avisos(m);
    }
    // The installed lambdas capture this. Installing an empty handler keeps later code from
    // calling into a destroyed fixture.
    void TearDown() override { Instalar_Manejador_Avisos(ManejadorAvisos{}); }

    QString log() const { return QString::fromUtf8(carpeta.leer("Vandolin_errores.txt")); }

    pruebas::CarpetaTemporal carpeta;
    std::vector<AvisoVisto> avisos;
    std::vector<AvisoVisto> preguntas;
    // True means every retry prompt is answered yes.
    bool respuestaReintento = true;
};

} // namespace

TEST_F(Reportero, ClasificaPorTipoDeExcepcion)
{
    struct Caso
    {
        const char *nombre;
        std::shared_ptr<std::exception> excepcion;
        TipoError tipo;
        int codigo;
    };
    // The code depends on the exception type. ErrorBaseDatos takes the first entry of its list
    // (8709 from {8709, 10241}) or 0 when the list is empty. A system_error keeps its errno value
    // (EACCES), except no_such_file_or_directory, which gives 0. Any other exception becomes
    // Sistema with code 0.
    const Caso casos[] = {
        {"motor", std::make_shared<ErrorMotorBd>("Key violation", 9729), TipoError::MotorBd, 9729},
        {"bd con lista", std::make_shared<ErrorBaseDatos>("x", QList<int>{8709, 10241}),
         TipoError::BaseDatos, 8709},
        {"bd sin lista", std::make_shared<ErrorBaseDatos>("x"), TipoError::BaseDatos, 0},
        {"entrada/salida", std::make_shared<ErrorEntradaSalida>("disk", 103), TipoError::Sistema, 103},
        {"sistema", std::make_shared<std::system_error>(std::make_error_code(std::errc::permission_denied)),
         TipoError::Sistema, EACCES},
        {"fichero no encontrado",
         std::make_shared<std::system_error>(std::make_error_code(std::errc::no_such_file_or_directory)),
         TipoError::Sistema, 0},
        {"cualquier otra", std::make_shared<std::runtime_error>("boom"), TipoError::Sistema, 0},
    };
    for (const Caso &c : casos) {
        tExcepcion r;
        r.Clasificar(*c.excepcion, QStringLiteral("Doing it"));
        EXPECT_EQ(r.Tipo(), c.tipo) << c.nombre;
        EXPECT_EQ(r.Codigo(), c.codigo) << c.nombre;
        EXPECT_EQ(r.Mensaje_Usuario(), QStringLiteral("Doing it")) << c.nombre;
        EXPECT_EQ(r.Mensaje_Excepcion(), QString::fromUtf8(c.excepcion->what())) << c.nombre;
    }
    // Clasificar only fills the fields; it never calls the handler.
    EXPECT_TRUE(avisos.empty()) << "classifying shows nothing";
}

// The text is the user message, or the "following error" lead when it is empty, then what(), then
// the friendly text for the code, else " with the error code N", else nothing when the code is 0.
// Friendly texts depend on the kind: 8709 has one only for BaseDatos and 10258 only for MotorBd.
TEST_F(Reportero, TextoDelAvisoSegunTipoYCodigo)
{
    const QString siguiente = QStringLiteral("The following error has occurred:\r\r");
    struct Caso
    {
        const char *nombre;
        std::shared_ptr<std::exception> excepcion;
        QString mensaje;
        QString esperado;
    };
    // The last case shows that percent signs in what() are copied as they are, never replaced by
    // arguments.
    const Caso casos[] = {
        {"motor 9729 con mensaje", std::make_shared<ErrorMotorBd>("Key violation", 9729),
         "Saving the pet",
         "Saving the pet\r\rKey violation\r\rThere is another record with the same key values"},
        {"motor 8709: sin texto para el motor", std::make_shared<ErrorMotorBd>("Not found", 8709), "",
         siguiente + "Not found\r\r with the error code 8709"},
        {"bd 8709: texto amable", std::make_shared<ErrorBaseDatos>("Not found", QList<int>{8709}), "",
         siguiente + "Not found\r\rRecord not found"},
        {"motor 10258", std::make_shared<ErrorMotorBd>("Locked", 10258), "",
         siguiente + "Locked\r\rThis record is being modified by another user"},
        {"bd 10258: solo del motor", std::make_shared<ErrorBaseDatos>("Locked", QList<int>{10258}), "",
         siguiente + "Locked\r\r with the error code 10258"},
        {"motor código desconocido", std::make_shared<ErrorMotorBd>("Odd", 12345), "",
         siguiente + "Odd\r\r with the error code 12345"},
        {"bd sin código", std::make_shared<ErrorBaseDatos>("Table busy"), "", siguiente + "Table busy"},
        {"sin código ni mensaje", std::make_shared<std::runtime_error>("boom"), "", siguiente + "boom"},
        {"entrada/salida con código", std::make_shared<ErrorEntradaSalida>("Disk full", 112), "Copying",
         "Copying\r\rDisk full\r\r with the error code 112"},
        {"marcadores del mensaje intactos", std::make_shared<ErrorMotorBd>("100%1 %2", 77), "",
         siguiente + "100%1 %2\r\r with the error code 77"},
    };
    for (const Caso &c : casos) {
        tExcepcion r;
        r.Clasificar(*c.excepcion, c.mensaje);
        EXPECT_EQ(r.Texto_Aviso(), c.esperado) << c.nombre;
    }

    tExcepcion r;
    // With no message argument the default is used. Only the end of the long 11280 text is
    // checked.
    r.Clasificar(ErrorMotorBd("No server", 11280));
    EXPECT_TRUE(r.Texto_Aviso().endsWith(
        "No server\r\rThe connection to the database server cannot be established due to one of "
        "these reasons:\r\r* The server is not running.\r* The server is not active.\r* Incorrect "
        "IP address or incorrect connection port.\r\rTo get more information, please check the "
        "program help about Connecting to the Server."));
}

// Informar shows one notice titled "Error" with the same text as Texto_Aviso. It writes the log
// entry and then resets the kind to Ninguno.
TEST_F(Reportero, InformarMuestraYAnota)
{
    tExcepcion r;
    r.Instalar(true);
    r.Informar(ErrorMotorBd("Key violation", 9729), QStringLiteral("Saving the pet"));

    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].titulo, QStringLiteral("Error"));
    EXPECT_EQ(avisos[0].tipo, TipoAviso::Error);
    EXPECT_EQ(avisos[0].texto, QStringLiteral("Saving the pet\r\rKey violation\r\r"
                                              "There is another record with the same key values"));
    EXPECT_EQ(r.Tipo(), TipoError::Ninguno) << "the reporter returns to kind 0";
    // The user message line carries an extra "\r" before its CR LF, so the user message is
    // followed by a blank-looking break in the file.
    EXPECT_TRUE(log().contains(QStringLiteral("\r\nMensaje de usuario: Saving the pet\r\r\n"
                                              "Key violation\r\nCódigo de Error: 9729\r\n")));
}

TEST_F(Reportero, FiltroReclamaYSinLogNoSeEscribe)
{
    tExcepcion r;
    // A filter that returns true claims the exception, and a claimed exception is neither shown
    // nor logged.
    r.Instalar(true, [](const std::exception &e) {
        return QString::fromUtf8(e.what()) == QLatin1String("mine");
    });
    r.Informar(std::runtime_error("mine"));
    EXPECT_TRUE(avisos.empty());
    EXPECT_FALSE(QFile::exists(Fichero_Errores())) << "a claimed exception is not logged";

    r.Informar(std::runtime_error("other"));
    EXPECT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(QFile::exists(Fichero_Errores()));

    tExcepcion sinLog;
    // Installing with false still shows the notice but skips the log. The file is removed first so
    // its absence proves nothing was written.
    sinLog.Instalar(false);
    QFile::remove(Fichero_Errores());
    sinLog.Informar(std::runtime_error("quiet"));
    EXPECT_EQ(avisos.size(), 2u);
    EXPECT_FALSE(QFile::exists(Fichero_Errores()));
}

TEST_F(Reportero, LineasDeLaEntrada)
{
    // Day-first regional settings: the program's short date and long time formats.
    Normalizar_Locale(QLocale(QLocale::Spanish, QLocale::Spain));
    // With these settings the header reads "07/03/2024 9:05:04": the day and month are padded but
    // the hour is not.
    const QDateTime momento(QDate(2024, 3, 7), QTime(9, 5, 4));
    const QStringList conTodo =
        Lineas_Entrada_Log(momento, "PC1", "ana", "Saving\r", "Key violation", 9729);
    // An empty user message drops the "Mensaje de usuario" line and code 0 drops the "Código de
    // Error" line, leaving only the header and what().
    const QStringList minimo = Lineas_Entrada_Log(momento, "PC1", "ana", "", "boom", 0);
    Normalizar_Locale();

    const QString cabecera = QStringLiteral("***** 07/03/2024 9:05:04   Pc: PC1, Usuario: ana");
    EXPECT_EQ(conTodo, (QStringList{cabecera, "Mensaje de usuario: Saving\r", "Key violation",
                                    "Código de Error: 9729"}));
    EXPECT_EQ(minimo, (QStringList{cabecera, "boom"}));
}

// Anotar_Error logs without showing anything and appends after the existing content.
TEST_F(Reportero, ElLogSeAnadeConCrLf)
{
    carpeta.escribir("Vandolin_errores.txt", "previous line\r\n");
    Anotar_Error(ErrorBaseDatos("Table busy"), QStringLiteral("Packing"));
    Anotar_Error(ErrorEntradaSalida("Disk full", 112));
    EXPECT_TRUE(avisos.empty()) << "background errors are only logged";

    // Splitting on CR LF gives eight parts. They are the old line, then the first entry (header,
    // user message, text), then the second entry, which has no message (header, text, code), then
    // an empty tail after the final CR LF.
    const QStringList lineas = log().split(QStringLiteral("\r\n"));
    // The date part is only matched loosely, because this test does not fix the regional settings.
    const QRegularExpression cabecera(
        "^\\*\\*\\*\\*\\* \\S.*\\S   Pc: " + QRegularExpression::escape(Nombre_Ordenador())
        + ", Usuario: " + QRegularExpression::escape(Nombre_Usuario_Sistema()) + "$");
    ASSERT_EQ(lineas.size(), 8) << log().toStdString();
    EXPECT_EQ(lineas[0], QStringLiteral("previous line"));
    EXPECT_TRUE(cabecera.match(lineas[1]).hasMatch()) << lineas[1].toStdString();
    // Anotar_Error appends the "\r" to the user message; Lineas_Entrada_Log does not add it, as
    // the "Saving\r" input above shows.
    EXPECT_EQ(lineas[2], QStringLiteral("Mensaje de usuario: Packing\r"));
    EXPECT_EQ(lineas[3], QStringLiteral("Table busy"));
    EXPECT_TRUE(cabecera.match(lineas[4]).hasMatch()) << lineas[4].toStdString();
    EXPECT_EQ(lineas[5], QStringLiteral("Disk full"));
    EXPECT_EQ(lineas[6], QStringLiteral("Código de Error: 112"));
    EXPECT_EQ(lineas[7], QString()) << "the file ends with CR LF";
    // A LF with anything other than CR before it would be a bare line ending.
    EXPECT_FALSE(log().contains(QRegularExpression("[^\r]\n"))) << "every line ends with CR LF";
}

TEST_F(Reportero, LogQueNoSePuedeEscribir)
{
    // A folder where the log file should be: every try fails.
    ASSERT_TRUE(QDir(carpeta.ruta()).mkdir("Vandolin_errores.txt"));
    struct Caso
    {
        bool reintentar;
        size_t preguntasEsperadas;
    };
    // Answering yes every time still gives only two prompts, so a second failure ends the retries.
    // Answering no stops after the first prompt.
    for (const Caso &c : {Caso{true, 2u}, Caso{false, 1u}}) {
        preguntas.clear();
        respuestaReintento = c.reintentar;
        // The function returns false when the entry could not be written.
        EXPECT_FALSE(Escribir_Log_Errores(QString(), "boom", 0));
        ASSERT_EQ(preguntas.size(), c.preguntasEsperadas);
        EXPECT_EQ(preguntas[0].titulo, QStringLiteral("Writing error message to file"));
        EXPECT_EQ(preguntas[0].texto, QStringLiteral("Cannot write to the error messages file.?"
                                                     "Do you want to retry once more?"));
        EXPECT_EQ(preguntas[0].tipo, TipoAviso::Confirmacion);
    }

    // The error box is shown all the same and nothing escapes.
    preguntas.clear();
    respuestaReintento = false;
    // A failing log does not stop the notice, and Informar lets no exception out.
    tExcepcion r;
    r.Instalar(true);
    EXPECT_NO_THROW(r.Informar(std::runtime_error("boom")));
    EXPECT_EQ(avisos.size(), 1u);
}

TEST_F(Reportero, InformarErrorActualUsaElInstalado)
{
    tExcepcion r;
    r.Instalar(false);
    // Instalar registers this reporter as the process-wide one that the free functions use.
    EXPECT_EQ(tExcepcion::Instalada(), &r);
    try {
        // A non-standard exception is reported as "Unknown error" after the user message.
        throw 42;
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Reading"));
    }
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].texto, QStringLiteral("Reading\r\rUnknown error"));
    EXPECT_FALSE(QFile::exists(Fichero_Errores())) << "the installed reporter does not log";

    // With no exception in flight, the call does nothing.
    Informar_Error_Actual(); // outside a catch block: nothing to report
    EXPECT_EQ(avisos.size(), 1u);

    {
        tExcepcion otro;
        // otro replaces r as the installed reporter. Destroying it leaves no reporter installed
        // rather than restoring r.
        otro.Instalar(true);
    }
    EXPECT_EQ(tExcepcion::Instalada(), nullptr) << "a destroyed reporter is no longer installed";
    // With no reporter installed, Informar_Error still shows the notice and writes the log.
    Informar_Error(ErrorMotorBd("Lost", 11276));
    EXPECT_EQ(avisos.size(), 2u);
    EXPECT_TRUE(log().contains("Lost")) << "without an installed reporter errors are still logged";
}

TEST(Direcciones, RellenarYCompactar)
{
    struct Caso
    {
        QString entrada;
        QString rellena;
        QString compacta;
    };
    // Rellenar pads each of four numeric parts to three digits and gives an empty string for an
    // all-zero address. Other shapes are returned unchanged. Compactar drops leading zeros and
    // turns a non-numeric part of a four-part address into 0 ("x" becomes 0). Anything without
    // four parts is left as it is.
    const Caso casos[] = {
        {"192.168.1.5", "192.168.001.005", "192.168.1.5"},
        {"192.168.001.005", "192.168.001.005", "192.168.1.5"},
        {"10.0.0.1", "010.000.000.001", "10.0.0.1"},
        {"0.0.0.0", "", "0.0.0.0"},
        {"000.000.000.000", "", "0.0.0.0"},
        {"192.168.x.5", "192.168.x.5", "192.168.0.5"},
        {"server.local", "server.local", "server.local"},
        {"1.2.3", "1.2.3", "1.2.3"},
        {"", "", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(Rellenar_Direccion(c.entrada), c.rellena) << c.entrada.toStdString();
        EXPECT_EQ(Compactar_Direccion(c.entrada), c.compacta) << c.entrada.toStdString();
    }
}

TEST(Direcciones, HostLocal)
{
    QString nombre, direccion, error;
    // The name must match Qt's local host name. Any address found comes back in the padded
    // three-digit form.
    ASSERT_TRUE(Leer_Host_Local(nombre, direccion, error)) << error.toStdString();
    EXPECT_EQ(nombre, QHostInfo::localHostName());
    EXPECT_TRUE(error.isEmpty());
    if (!direccion.isEmpty()) {
        EXPECT_TRUE(QRegularExpression("^\\d{3}\\.\\d{3}\\.\\d{3}\\.\\d{3}$").match(direccion).hasMatch())
            << direccion.toStdString();
    }
}

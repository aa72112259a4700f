// The main window: its rules without a screen, and the real window driven offscreen (modules,
// action states, start-up module, settings, tray, skins, help, close and SIGTERM).

#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Ayuda.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/FormBase.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/PrincipalCore.h"
#include "shell/Programa.h"
#include "support/EntornoPruebas.h"
#include "support/Fixtures.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <stdexcept>

// PrintTo sits inside Qt's namespace so that googletest finds it through argument-dependent lookup
// whenever a QString appears in EXPECT_EQ. Without it, a failed comparison would print the
// object's raw bytes instead of the quoted text.
QT_BEGIN_NAMESPACE
// Readable values in failure messages.
inline void PrintTo(const QString &texto, std::ostream *salida) { *salida << '"' << texto.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace vandolin;

namespace {

// Folder of the built program, taken from a build-time macro. The help pages, skins and language
// table read below come from there.
const QString kBin = QStringLiteral(VANDOLIN_BIN_DIR);

// Keeps the names of the enabled actions in the order given. The expected lists in the tests must
// therefore follow the same order as the list returned by Acciones_Registro.
QStringList habilitadas(const QList<QPair<QString, bool>> &acciones)
{
    QStringList r;
    for (const auto &[nombre, activa] : acciones)
        if (activa)
            r << nombre;
    return r;
}

// Builds a rights record from the four flags plus an optional administrator flag. For example,
// derechos(true, false, false, true) grants create and print only.
tDerechos derechos(bool crear, bool modificar, bool eliminar, bool imprimir, bool admin = false)
{
    tDerechos d;
    d.crear = crear;
    d.modificar = modificar;
    d.eliminar = eliminar;
    d.imprimir = imprimir;
    d.administrador = admin;
    return d;
}

// =============================================================================================
// Rules without a screen

TEST(ReglasPrincipal, PaginaDeInicioSegunVentanaIni)
{
    // Options 0, 1 and 2 open a fixed page whatever UltimaFuncion holds, so {2, 0} still gives
    // Pictures. Option 3 opens the page stored in UltimaFuncion: 0, 1 and 2 map to the three
    // pages, while -1 or 3 give no page. Any option outside 0-3, such as 4, -1 or 7, opens
    // nothing.
    const struct { int ventanaIni, ultimaFuncion, pagina; } casos[] = {
        {0, -1, PaginaMascotas}, {1, -1, PaginaBdPpal}, {2, 0, PaginaFotos},
        {3, -1, SinPagina},      {3, 0, PaginaMascotas}, {3, 1, PaginaBdPpal}, {3, 2, PaginaFotos},
        {3, 3, SinPagina},       {4, 1, SinPagina},      {-1, 1, SinPagina},   {7, 0, SinPagina},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Pagina_Inicio(c.ventanaIni, c.ultimaFuncion), c.pagina)
            << "VentanaIni " << c.ventanaIni << ", UltimaFuncion " << c.ultimaFuncion;
}

TEST(ReglasPrincipal, VecinoEsElMasBajoDelUltimoTramoAbierto)
{
    // The expected results fit the lowest index of the last run of open pages. Worked cases:
    // {open, closed, open} has last run {2} and gives 2; {open, open, closed} has last run {0, 1}
    // and gives 0; all closed gives SinPagina.
    const struct { std::array<bool, 3> abiertas; int vecina; } casos[] = {
        {{true, false, true}, 2},  // the Diary closed between Pets and Pictures
        {{true, true, false}, 0},  // Pictures closed: the run 0-1 ends at the last open page
        {{false, true, true}, 1},
        {{true, false, false}, 0},
        {{false, false, true}, 2},
        {{true, true, true}, 0},
        {{false, false, false}, SinPagina},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Pagina_Vecina(c.abiertas), c.vecina)
            << c.abiertas[0] << c.abiertas[1] << c.abiertas[2];
}

TEST(ReglasPrincipal, AccionesDeRegistroPorNumeroYDerechos)
{
    const QStringList todas = {"AccVer", "AccCrear", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"};
    // With 0 records, or -1 for an unknown count, only AccCrear is enabled even with every right.
    // When records exist, AccVer needs no right. AccCopiar and AccCrear follow the create right,
    // AccInformes follows print, and AccEditar and AccEliminar follow modify and delete.
    const struct { const char *caso; qint64 registros; tDerechos derechos; QStringList activas; } casos[] = {
        {"no records", 0, tDerechos::Todos(), {"AccCrear"}},
        {"unknown count", -1, tDerechos::Todos(), {"AccCrear"}},
        {"records, every right", 3, tDerechos::Todos(), todas},
        {"records, no rights", 3, tDerechos(), {"AccVer"}},
        {"records, create and print", 3, derechos(true, false, false, true), {"AccVer", "AccCrear", "AccCopiar", "AccInformes"}},
        {"records, edit and delete", 3, derechos(false, true, true, false), {"AccVer", "AccEliminar", "AccEditar"}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(habilitadas(Acciones_Registro(c.registros, c.derechos)), c.activas) << c.caso;
}

TEST(ReglasPrincipal, DerechosSegunInstalacionYConexion)
{
    const tDerechos limitado = derechos(true, false, false, true);
    // When the first flag is false, every right is granted whatever is passed in. When it is true
    // but there is no connection, nothing is granted. When connected, the user's own rights apply,
    // unless the administrator flag is set, which widens them to all rights.
    EXPECT_EQ(Derechos_Efectivos(false, false, tDerechos()), tDerechos::Todos());
    EXPECT_EQ(Derechos_Efectivos(true, false, tDerechos::Todos()), tDerechos()) << "no connection, no rights";
    EXPECT_EQ(Derechos_Efectivos(true, true, limitado), limitado);
    EXPECT_EQ(Derechos_Efectivos(true, true, derechos(false, false, false, false, true)), tDerechos::Todos());
}

TEST(ReglasPrincipal, ComandosSegunModuloActivoYUsuario)
{
    // Close-module commands follow only whether a module is active. Maintenance and clearing the
    // configuration database stay enabled while not connected. Once connected, maintenance needs
    // the administrator flag and clearing needs either the delete right or administrator, as the
    // fourth and fifth cases show.
    const struct { bool activa, conectado; tDerechos usuario; bool cerrar, mantenimiento, limpiar; } casos[] = {
        {false, false, tDerechos(), false, true, true},
        {true, false, tDerechos(), true, true, true},
        {true, true, tDerechos(), true, false, false},
        {true, true, derechos(false, false, true, false), true, false, true},
        {false, true, derechos(false, false, false, false, true), false, true, true},
    };
    for (const auto &c : casos) {
        const tEstadoComandos e = Estado_Comandos(c.activa, c.conectado, c.usuario);
        EXPECT_EQ(e.cerrarFunciones, c.cerrar);
        EXPECT_EQ(e.mantenimiento, c.mantenimiento);
        EXPECT_EQ(e.limpiarBdConfig, c.limpiar);
    }
}

TEST(ReglasPrincipal, TitulosDeVentanaYBandeja)
{
    // The module name is added in brackets only when it is not empty. The user and server part is
    // added only when the third argument is true. The tray title gets just the user name in
    // brackets.
    EXPECT_EQ(Titulo_Principal("Vandolin Home 2.10", "", false, "ana", "srv"), "Vandolin Home 2.10");
    EXPECT_EQ(Titulo_Principal("Vandolin Home 2.10", "Pets", false, "ana", "srv"), "Vandolin Home 2.10 [Pets]");
    EXPECT_EQ(Titulo_Principal("Vandolin Home Multiuser 2.10", "Diary", true, "ana", "srv"),
              "Vandolin Home Multiuser 2.10 [Diary] [ana connected to srv]");
    EXPECT_EQ(Titulo_Bandeja("Vandolin Home 2.10", false, "ana"), "Vandolin Home 2.10");
    EXPECT_EQ(Titulo_Bandeja("Vandolin Home 2.10", true, "ana"), "Vandolin Home 2.10 [ana]");
    // A single '&' marks a shortcut and is dropped, while '&&' stands for a literal ampersand. So
    // "&" alone becomes empty and "Save && close" becomes "Save & close".
    const struct { const char *texto, *limpio; } atajos[] = {
        {"&Pets", "Pets"}, {"E&xit", "Exit"}, {"Save && close", "Save & close"}, {"Plain", "Plain"}, {"&", ""},
    };
    for (const auto &a : atajos)
        EXPECT_EQ(Sin_Atajos(a.texto), a.limpio);
    EXPECT_EQ(Titulo_Menu_Skin("Ocean"), "Skin:  Ocean");
}

TEST(ReglasPrincipal, HintLargoDuraNoventaSegundosSinMarca)
{
    // The marker only chooses the long duration. It is stripped from the text when it ends the
    // hint, but kept in the text when it appears in the middle, which still gets the long
    // duration. An empty hint uses the normal duration.
    const struct { const char *hint, *texto; int ms; } casos[] = {
        {"Save the record", "Save the record", DuracionHintNormal},
        {"Read this carefully{<90>}", "Read this carefully", DuracionHintLargo},
        {"Marked {<90>} inside", "Marked {<90>} inside", DuracionHintLargo},
        {"", "", DuracionHintNormal},
    };
    for (const auto &c : casos) {
        const tHint h = Preparar_Hint(c.hint);
        EXPECT_EQ(h.texto, c.texto);
        EXPECT_EQ(h.duracionMs, c.ms) << c.hint;
    }
}

TEST(ReglasPrincipal, FechaDeLaBarraSegunAnchoDelMonitor)
{
    // Fixes an English (UK) locale so that the date texts compared below do not depend on the
    // machine. It is paired with the call without an argument at the end of the test.
    Normalizar_Locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QDateTime momento(QDate(2017, 3, 3), QTime(14, 5, 9));
    // The switch lies at 1024 pixels: a screen width of 1024 gets the long date with the day name,
    // and 1023 gets the short one.
    EXPECT_EQ(Texto_Fecha_Estado(momento, 1024), Fecha_Larga_Con_Dia(momento));
    EXPECT_EQ(Texto_Fecha_Estado(momento, 1023), Fecha_Corta_Con_Dia(momento));
    EXPECT_TRUE(Texto_Hora_Estado(momento).startsWith("14:05:09")) << Texto_Hora_Estado(momento).toStdString();
    Normalizar_Locale();
}

TEST(ReglasPrincipal, RecordatorioDeBackup)
{
    const QDateTime hoy(QDate(2024, 5, 20), QTime(10, 0));
    // Turns "n days before the fixed 'today'" into the day-count value that the options store, so
    // each case is independent of the real clock.
    auto hace = [&](int dias) { return FechaHora_A_Dias(hoy.addDays(-dias)); };
    // The reminder returns the elapsed days once they reach the limit, so 12 and 10 are returned
    // against a limit of 10 while 9 gives -1. A stored date of 0 (never backed up), a reminder
    // that is switched off, or a multi-user install always gives -1.
    const struct { const char *caso; bool multiusuario, avisar; double fecha; int limite, dias; } casos[] = {
        {"due", false, true, hace(12), 10, 12},
        {"exactly the limit", false, true, hace(10), 10, 10},
        {"not yet", false, true, hace(9), 10, -1},
        {"never made", false, true, 0, 10, -1},
        {"reminder off", false, false, hace(30), 10, -1},
        {"multi-user", true, true, hace(30), 10, -1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Dias_Recordatorio_Backup(c.multiusuario, c.avisar, c.fecha, c.limite, hoy), c.dias) << c.caso;
    EXPECT_EQ(Texto_Recordatorio_Backup(12), "12 days have elapsed since you made the last backup of your local "
                                             "databases.\r\rDo you want to make a backup now?");
}

TEST(ReglasPrincipal, PreguntaAlCerrar)
{
    using C = ConsultaCierre;
    // A forced close never asks. Otherwise a single-user install with packing off and the warning
    // on gets the unsafe-data warning, and turning either of those around gives the ordinary exit
    // question. A multi-user install asks only while it is connected, and closes at once when it
    // is not.
    const struct { bool forzado, multiusuario, conectado, empaquetar, avisar; C consulta; } casos[] = {
        {true, false, false, false, true, C::Permitir},
        {true, true, true, false, true, C::Permitir},
        {false, false, false, false, true, C::AvisoDatosInseguros},
        {false, false, false, true, true, C::PreguntarSalida},
        {false, false, false, false, false, C::PreguntarSalida},
        {false, true, true, false, true, C::PreguntarSalida},
        {false, true, false, false, true, C::Permitir},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Consulta_Cierre(c.forzado, c.multiusuario, c.conectado, c.empaquetar, c.avisar), c.consulta);
    EXPECT_EQ(Titulo_Confirmar_Salida("Vandolin Home"), "Exit Vandolin Home");
}

// Each step records itself. Two of them throw, one a std::exception and one a plain int, and the
// rest of the sequence must still run.
TEST(ReglasPrincipal, SecuenciaDeCierreEnOrdenUnaVezYHastaElFinal)
{
    tSecuenciaCierre secuencia;
    QList<PasoCierre> hechos;
    // Steps given in reverse order still run in the fixed order; a failing step does not stop it.
    const QList<PasoCierre> &orden = Orden_Pasos_Cierre();
    // The steps are registered in reverse so that the check proves Ejecutar uses the fixed order
    // from Orden_Pasos_Cierre, not the order in which the steps were registered.
    for (auto it = orden.rbegin(); it != orden.rend(); ++it) {
        const PasoCierre paso = *it;
        secuencia.Fijar(paso, [&hechos, paso] {
            hechos << paso;
            if (paso == PasoCierre::CerrarDatos)
                throw std::runtime_error("disk gone");
            if (paso == PasoCierre::EmpaquetarDatos)
                throw 42;
        });
    }
    // An empty function replaces the help step's recorder. The step is therefore skipped without
    // error, and the expected list drops it.
    secuencia.Fijar(PasoCierre::CerrarAyuda, {});
    EXPECT_TRUE(secuencia.Ejecutar());
    QList<PasoCierre> esperado = orden;
    esperado.removeAll(PasoCierre::CerrarAyuda);
    EXPECT_EQ(hechos, esperado);
    EXPECT_EQ(hechos.last(), PasoCierre::EscribirOpciones);
    // A second call returns false and runs no step again; the size check on the next line confirms
    // that nothing was appended.
    EXPECT_FALSE(secuencia.Ejecutar()) << "the close work runs once";
    EXPECT_EQ(hechos.size(), esperado.size());
}

TEST(ReglasPrincipal, ErroresDeConexionPerdida)
{
    // Only an ErrorMotorBd carrying the server-unavailable or connection-lost code counts as a
    // lost connection. An ErrorBaseDatos listing the same code, a read error, or an unrelated
    // std::exception does not.
    EXPECT_TRUE(Es_Error_Conexion_Perdida(ErrorMotorBd("down", CodigoErrorBd::ServidorNoDisponible)));
    EXPECT_TRUE(Es_Error_Conexion_Perdida(ErrorMotorBd("lost", CodigoErrorBd::ConexionPerdida)));
    EXPECT_FALSE(Es_Error_Conexion_Perdida(ErrorMotorBd("read", CodigoErrorBd::ErrorLectura)));
    EXPECT_FALSE(Es_Error_Conexion_Perdida(ErrorBaseDatos("general", {CodigoErrorBd::ConexionPerdida})));
    EXPECT_FALSE(Es_Error_Conexion_Perdida(std::runtime_error("other")));
    EXPECT_TRUE(Texto_Conexion_Perdida(true).contains("Please, close all the open windows"));
    EXPECT_FALSE(Texto_Conexion_Perdida(false).contains("close all"));
}

// --- autostart entries ------------------------------------------------------------------------

TEST(Autostart, ArgumentoExecCitadoSinShell)
{
    // Expected Exec values. Paths with spaces or shell-reserved characters are wrapped in double
    // quotes. Inside the quotes, '"', '$', '`' and '\' get a doubled backslash, one level for the
    // quoting and one for the file's string escaping. '%' becomes '%%', and an empty path becomes
    // an empty quoted string.
    const struct { QString argumento, exec; } casos[] = {
        {"/usr/bin/vandolin", "/usr/bin/vandolin"},
        {"/opt/My Apps/vandolin", "\"/opt/My Apps/vandolin\""},
        {"/opt/a\"b/vandolin", "\"/opt/a\\\\\"b/vandolin\""},
        {"/opt/$HOME/`id`/vandolin", "\"/opt/\\\\$HOME/\\\\`id\\\\`/vandolin\""},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
        {"/opt/100%/vandolin", "/opt/100%%/vandolin"},
        {"/opt/x;rm -rf ~/v", "\"/opt/x;rm -rf ~/v\""},
        {"", "\"\""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Argumento_Exec(c.argumento), c.exec) << c.argumento.toStdString();
}

TEST(Autostart, EscribirQuitarYSegunInicioProg)
{
    pruebas::CarpetaTemporal carpeta;
    const QString autostart = carpeta.fichero("autostart");
    const QString programa = "/opt/Vandolin Home/vandolin";
    // The last argument points the entries at a temporary folder, so the desktop's real autostart
    // folder is never touched.
    ASSERT_TRUE(Escribir_Autostart(TipoAutostart::Siempre, programa, nullptr, autostart));
    QFile entrada(Fichero_Autostart(TipoAutostart::Siempre, autostart));
    ASSERT_TRUE(entrada.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(entrada.readAll());
    entrada.close();
    EXPECT_TRUE(texto.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(texto.contains("\nExec=\"/opt/Vandolin Home/vandolin\"\n"));
    // The start-always and start-once entries live in different files, so writing or removing one
    // leaves the other alone.
    EXPECT_NE(Fichero_Autostart(TipoAutostart::Siempre, autostart), Fichero_Autostart(TipoAutostart::UnaVez, autostart));

    QString error;
    // A newline in the program path would start a new key line in the entry. The write is refused,
    // an error text is returned, and no file is left behind.
    EXPECT_FALSE(Escribir_Autostart(TipoAutostart::UnaVez, "/opt/bad\nExec=evil", &error, autostart));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(Fichero_Autostart(TipoAutostart::UnaVez, autostart)));

    // For a normal install, InicioProg 1 writes the start-always entry and 0 or 2 remove it. A
    // portable copy or one on a removable drive leaves whatever is there. An unrecognised value
    // such as 9 also leaves the entry as it is. Aplicar_Inicio_Programa returns true in every
    // case.
    const struct { int inicioProg; bool portable, extraible, existeAntes, existeDespues; } casos[] = {
        {1, false, false, false, true},
        {0, false, false, true, false},
        {2, false, false, true, false},
        {1, true, false, false, false},   // portable: the desktop's entries are left alone
        {0, false, true, true, true},     // removable drive: likewise
        {9, false, false, true, true},
    };
    for (const auto &c : casos) {
        // Each case starts from a removed entry, so existeAntes alone decides the state before the
        // call.
        Quitar_Autostart(TipoAutostart::Siempre, autostart);
        if (c.existeAntes) {
            ASSERT_TRUE(Escribir_Autostart(TipoAutostart::Siempre, programa, nullptr, autostart));
        }
        EXPECT_TRUE(Aplicar_Inicio_Programa(c.inicioProg, c.portable, c.extraible, programa, autostart));
        EXPECT_EQ(QFile::exists(Fichero_Autostart(TipoAutostart::Siempre, autostart)), c.existeDespues)
            << "InicioProg " << c.inicioProg << " portable " << c.portable << " removable " << c.extraible;
    }
}

// --- skins file ---------------------------------------------------------------------------------

TEST(Skins, LeerSeccionesClavesYErrores)
{
    QStringList errores;
    // The text mixes valid and invalid lines on purpose. There is a key before any section, padded
    // "key = value" spacing, a repeated StyleSheet key, an unknown key, the reserved [Default]
    // section, a padded section name with CRLF endings, and a line without '='.
    const QList<tSkin> skins = Leer_Skins("# comment\n"
                                          "Window=#000000\n"
                                          "[Ocean]\n"
                                          "Style=Fusion\n"
                                          "Window = #E9EFF7\n"
                                          "StyleSheet=QToolBar { border: 0; }\n"
                                          "StyleSheet=QStatusBar { border: 0; }\n"
                                          "Colour=#123456\n"
                                          "[Default]\n"
                                          "Window=#FFFFFF\n"
                                          "[ Sand ]\r\n"
                                          "Highlight=#B7772B\r\n"
                                          "garbage\n",
                                          &errores);
    ASSERT_EQ(skins.size(), 2);
    EXPECT_EQ(skins[0].nombre, "Ocean");
    EXPECT_EQ(skins[0].estilo, "Fusion");
    // Style and StyleSheet go to their own fields, so only the palette role Window, trimmed of
    // spaces, ends up among the colours.
    EXPECT_EQ(skins[0].colores, (QList<QPair<QString, QString>>{{"Window", "#E9EFF7"}}));
    // Repeated StyleSheet lines are joined, each one ended by a newline.
    EXPECT_EQ(skins[0].hojaEstilo, "QToolBar { border: 0; }\nQStatusBar { border: 0; }\n");
    EXPECT_EQ(skins[1].nombre, "Sand");
    // "Default" heads the name list although it is not in the parsed skins. The index of a skin in
    // this list is therefore one more than its index in the parsed list.
    EXPECT_EQ(Nombres_Skins(skins), (QStringList{"Default", "Ocean", "Sand"}));
    // Line outside a skin, unknown key, reserved name, its key, and the line without "=".
    EXPECT_EQ(errores.size(), 5) << errores.join(" / ").toStdString();
    // A missing file yields an empty list rather than an error.
    EXPECT_TRUE(Cargar_Skins("/no/such/file.skinres").isEmpty());
}

TEST(Skins, FicheroDelProgramaSinErroresYColoresValidos)
{
    // Checks the skins file the program ships. The file must parse with no error lines, and every
    // colour value must be one QColor accepts.
    QFile fichero(QStringLiteral(VANDOLIN_SOURCE_DIR) + "/resources/skins/FerrolixSoft.skinres");
    ASSERT_TRUE(fichero.open(QIODevice::ReadOnly));
    QStringList errores;
    const QList<tSkin> skins = Leer_Skins(fichero.readAll(), &errores);
    EXPECT_TRUE(errores.isEmpty()) << errores.join(" / ").toStdString();
    EXPECT_GE(skins.size(), 3);
    for (const tSkin &s : skins)
        for (const auto &[rol, color] : s.colores)
            EXPECT_TRUE(QColor(color).isValid()) << s.nombre.toStdString() << " " << rol.toStdString();
}

TEST(Skins, SkinAleatoriaDePrimeraEjecucion)
{
    // The cases fit (aleatorio + 1) modulo cantidad, with 0 for an empty list. For example, {6, 4}
    // gives 5 and {6, 5} wraps to 0.
    const struct { int cantidad, aleatorio, indice; } casos[] = {
        {1, 0, 0}, {0, 0, 0}, {6, 0, 1}, {6, 4, 5}, {6, 5, 0}, {2, 0, 1},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Skin_Aleatoria(c.cantidad, c.aleatorio), c.indice) << c.cantidad << "/" << c.aleatorio;
}

// --- system tools ----------------------------------------------------------------------------

TEST(ProgramasSistema, ComandosPorDefectoYDelEntorno)
{
    QProcessEnvironment vacio;
    // An empty environment gives the built-in default command for each tool.
    EXPECT_EQ(Comando_Sistema(HerramientaSistema::Calculadora, vacio).programa, "gnome-calculator");
    EXPECT_EQ(Comando_Sistema(HerramientaSistema::EditorTextos, vacio).programa, "xdg-open");

    QProcessEnvironment entorno;
    // The variable's value is split into words, and a double-quoted part stays one argument, so
    // "science fiction" arrives as a single argument. A value that is only spaces is ignored, so
    // the default stays.
    entorno.insert("VANDOLIN_CALCULADORA", "kcalc --mode \"science fiction\"");
    entorno.insert("VANDOLIN_EDITOR", "   ");
    const tComandoSistema calculadora = Comando_Sistema(HerramientaSistema::Calculadora, entorno);
    EXPECT_EQ(calculadora.programa, "kcalc");
    EXPECT_EQ(calculadora.argumentos, (QStringList{"--mode", "science fiction"}));
    EXPECT_EQ(Comando_Sistema(HerramientaSistema::EditorTextos, entorno).programa, "xdg-open");

    // Shell characters stay literal arguments: nothing is handed to a shell.
    entorno.insert("VANDOLIN_EDITOR", "gedit; rm -rf ~");
    // The value is only split on spaces, so "gedit;" becomes the program name and the rest become
    // plain arguments.
    const tComandoSistema editor = Comando_Sistema(HerramientaSistema::EditorTextos, entorno);
    EXPECT_EQ(editor.programa, "gedit;");
    EXPECT_EQ(editor.argumentos, (QStringList{"rm", "-rf", "~"}));
}

TEST(ProgramasSistema, IniciaRecuerdaYPideSalir)
{
    QStringList avisos;
    ManejadorAvisos m;
    m.avisar = [&](const QString &, const QString &texto, TipoAviso) { avisos << texto; };
    Instalar_Manejador_Avisos(m);
    // The current value is saved here so that the variable can be restored at the end, including
    // the case where it was unset.
    const QByteArray antes = qgetenv("VANDOLIN_CALCULADORA");

    tProgramasSistema programas;
    // "sleep 30" stands in for the calculator as a long-running child, so the started program can
    // be counted while it is still alive.
    qputenv("VANDOLIN_CALCULADORA", "sleep 30");
    ASSERT_TRUE(programas.Ejecutar(HerramientaSistema::Calculadora));
    EXPECT_EQ(programas.Iniciados_En_Marcha(), 1);
    // Cerrar_Iniciados only asks the children to end. The count is then polled for up to 5 s
    // because the child's exit arrives asynchronously.
    programas.Cerrar_Iniciados();
    QTRY_COMPARE_WITH_TIMEOUT(programas.Iniciados_En_Marcha(), 0, 5000);

    // A path that cannot be started makes Ejecutar return false and raise exactly one warning
    // through the installed handler.
    qputenv("VANDOLIN_CALCULADORA", "/no/such/calculator");
    EXPECT_FALSE(programas.Ejecutar(HerramientaSistema::Calculadora));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0], "The program \"/no/such/calculator\" could not be started.");

    // qgetenv returns a null array when the variable was unset. In that case the variable is
    // removed again rather than set to an empty value.
    if (antes.isNull())
        qunsetenv("VANDOLIN_CALCULADORA");
    else
        qputenv("VANDOLIN_CALCULADORA", antes);
    Instalar_Manejador_Avisos(ManejadorAvisos{});
}

TEST(Terminacion, SigtermLlegaComoSenalEnElHiloPrincipal)
{
    // The handler turns SIGTERM into a Qt signal that is emitted on the main thread. The spy
    // catches it once the event loop runs, which QTRY does while it waits.
    tAvisoTerminacion *aviso = tAvisoTerminacion::Instancia();
    ASSERT_NE(aviso, nullptr);
    QSignalSpy espia(aviso, &tAvisoTerminacion::terminacionPedida);
    std::raise(SIGTERM);
    // Two quick signals may be delivered as one emission, so the check asks for at least one
    // rather than exactly two.
    std::raise(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(espia.count() >= 1, 5000);
}

// --- help pages --------------------------------------------------------------------------------

TEST(Ayuda, CabeceraDeUnaPagina)
{
    // The context number comes from the file name. The title is read case-insensitively and its
    // HTML entities are decoded. Entries in the contexts list that are not numbers, and the "0",
    // are dropped. Keywords are trimmed, and empty ones are dropped.
    const tPaginaAyuda p = Leer_Pagina_Ayuda(
        "/x/420.html", "<html><head><TITLE>Backups &amp; maintenance</TITLE>\n"
                       "<meta name=\"order\" content=\"6\">\n"
                       "<meta name=\"contexts\" content=\"430, 530 x 0\">\n"
                       "<meta name=\"keywords\" content=\"backup, restore,  , compact\"></head></html>");
    EXPECT_EQ(p.contexto, 420);
    EXPECT_EQ(p.titulo, "Backups & maintenance");
    EXPECT_EQ(p.orden, 6);
    EXPECT_EQ(p.contextos, (QList<int>{430, 530}));
    EXPECT_EQ(p.palabras, (QStringList{"backup", "restore", "compact"}));
    // A page with no title falls back to its file's number as its title.
    EXPECT_EQ(Leer_Pagina_Ayuda("/x/77.html", "<p>no head</p>").titulo, "77");
}

TEST(Ayuda, PaginaDeCadaContextoYPaginaInicial)
{
    pruebas::CarpetaTemporal carpeta;
    // Only files named by a number count as pages: "notes.html" and the stylesheet are skipped,
    // which leaves two pages.
    carpeta.escribir("210.html", "<title>Front</title><meta name=\"order\" content=\"1\">");
    carpeta.escribir("420.html", "<title>Backups</title><meta name=\"order\" content=\"2\">"
                                 "<meta name=\"contexts\" content=\"430\">");
    carpeta.escribir("notes.html", "<title>Not a page</title>");
    carpeta.escribir("ayuda.css", "body {}");
    const QList<tPaginaAyuda> paginas = Leer_Paginas_Ayuda(carpeta.ruta());
    ASSERT_EQ(paginas.size(), 2);
    // A context with its own page gets that page, and one listed in a page's contexts meta gets
    // that page (430 gives 420). An unknown context or 0 falls back to the first page, here 210,
    // whose order is 1.
    const struct { int contexto; int pagina; } casos[] = {{210, 210}, {420, 420}, {430, 420}, {99999, 210}, {0, 210}};
    for (const auto &c : casos)
        EXPECT_EQ(Pagina_De_Contexto(paginas, c.contexto)->contexto, c.pagina) << c.contexto;
    EXPECT_EQ(Pagina_De_Contexto({}, 210), nullptr);
}

// The pages shipped with the program: one per context the main window opens, each with a title
// and index words, and every link between them leads to a page that is there.
TEST(Ayuda, PaginasDelProgramaCompletasYEnlazadas)
{
    const QString carpeta = kBin + "/help";
    const QList<tPaginaAyuda> paginas = Leer_Paginas_Ayuda(carpeta);
    ASSERT_GE(paginas.size(), 8);
    EXPECT_EQ(paginas.first().contexto, 210) << "the overview is the front page";
    // Every context the main window opens must have its own page.
    for (int contexto : {210, 32010, 33010, 34010, 510, 420, 15050, 240010})
        EXPECT_EQ(Pagina_De_Contexto(paginas, contexto)->contexto, contexto);
    // These contexts must resolve to a page other than the front page, which is the fallback for
    // an unknown context.
    for (int contexto : {430, 530, 532, 534, 536, 2470})
        EXPECT_NE(Pagina_De_Contexto(paginas, contexto)->contexto, 210) << contexto << " has a page of its own topic";
    for (const tPaginaAyuda &p : paginas) {
        EXPECT_FALSE(p.titulo.isEmpty());
        EXPECT_FALSE(p.palabras.isEmpty()) << p.fichero.toStdString();
        QFile f(p.fichero);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        // Captures relative link targets only: values with '#' or ':' (anchors and absolute URLs)
        // are not matched.
        static const QRegularExpression enlace("href=\"([^\"#:]+)\"");
        for (auto it = enlace.globalMatch(html); it.hasNext();) {
            const QString destino = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(carpeta + "/" + destino)) << p.fichero.toStdString() << " -> " << destino.toStdString();
        }
    }
}

// =============================================================================================
// The real window

// A settings record with its defaults written in the test program's user folder, the program's
// help pages and skins beside the program, the language table open, recorders in place of the
// message box, the help window and the parts of the program not written yet.
class Principal : public ::testing::Test
{
protected:
    // Runs once for all the window tests. It opens the English language table and copies the help
    // and skin files into the folder the program reads them from.
    static void SetUpTestSuite()
    {
        Abrir_Idioma(kBin + "/vandolin_eng.dat");
        for (const char *sub : {"help", "Skins"}) {
            const QDir origen(kBin + "/" + sub);
            QDir().mkpath(Carpeta_Programa() + "/" + sub);
            for (const QString &f : origen.entryList(QDir::Files)) {
                // The old file is removed first because QFile::copy does not overwrite an existing
                // file, so a stale copy would otherwise remain.
                QFile::remove(Carpeta_Programa() + "/" + sub + "/" + f);
                QFile::copy(origen.filePath(f), Carpeta_Programa() + "/" + sub + "/" + f);
            }
        }
    }

    void SetUp() override
    {
        // Fresh default settings for each test. A run count of 5 keeps the first-run notices away,
        // start option 4 opens no module, and both reminders are off so that no question appears
        // at start or close unless a test asks for one.
        Reiniciar_Configuracion(QSize(1280, 800));
        trOpciones &o = Opciones();
        o.NumEjecuciones = 5;
        o.VentanaIni = 4;
        o.AvisarBackup = false;
        o.AvisarDatosInseguros = false;
        // The window services are saved here and put back in TearDown, because the help recorder
        // installed below replaces the real help window.
        serviciosVentanas = Servicios_Ventanas();
        Servicios_Ventanas().mostrarAyuda = [this](int contexto) { ayudas << contexto; };
        Servicios_Principal() = tServiciosPrincipal{};
        Servicios_Principal().bandejaDisponible = [] { return true; };
        // Record counts come from the test's hash, keyed by module number, and are 0 when a module
        // has no entry.
        Servicios_Principal().numeroRegistros = [this](int modulo, QWidget *) { return registros.value(modulo, 0); };

        ManejadorAvisos m;
        m.avisar = [this](const QString &titulo, const QString &texto, TipoAviso) { avisos << titulo + ": " + texto; };
        // Records each question with its default-button flag and answers with respuesta. That
        // field is true unless a test changes it, so exit questions are accepted by default.
        m.confirmar = [this](const QString &titulo, const QString &texto, bool defectoNo, BotonesAviso, TipoAviso) {
            preguntas << titulo + ": " + texto;
            defectos << defectoNo;
            return respuesta;
        };
        Instalar_Manejador_Avisos(m);
    }

    void TearDown() override
    {
        // The window is destroyed first, while the test's services and message handler are still
        // installed, and only then are those restored.
        ventana.reset();
        Servicios_Principal() = tServiciosPrincipal{};
        Servicios_Ventanas() = serviciosVentanas;
        Instalar_Manejador_Avisos(ManejadorAvisos{});
        if (modoMultiusuario)
            fijarMultiusuario(false);
    }

    // The window, shown, with its post-start work done.
    TFormPrincipal *arrancar()
    {
        ventana = std::make_unique<TFormPrincipal>();
        ventana->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return ventana->Arranque_Hecho(); }, 5000));
        return ventana.get();
    }

    // Both helpers search the window's object tree by objectName, so they return null if a name
    // changes.
    QAction *accion(const char *nombre) const { return ventana->findChild<QAction *>(nombre); }
    template <class T>
    T *componente(const char *nombre) const { return ventana->findChild<T *>(nombre); }

    void fijarMultiusuario(bool multiusuario)
    {
        // ASSERT_NO_FATAL_FAILURE stops this helper if switching modes failed. The flag is set
        // only after success, so TearDown switches back only when needed.
        ASSERT_NO_FATAL_FAILURE(pruebas::Fijar_Multiusuario(multiusuario));
        modoMultiusuario = multiusuario;
    }

    // Decodes the settings file as it is on disk, so the checks see what a close actually wrote
    // rather than the options held in memory.
    trOpciones opcionesEnDisco() const
    {
        QFile f(Fichero_Opciones());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return Decodificar_Opciones(f.readAll());
    }

    std::unique_ptr<TFormPrincipal> ventana;
    tServiciosVentanas serviciosVentanas;
    QHash<int, qint64> registros;
    QStringList avisos, preguntas;
    QList<bool> defectos;
    QList<int> ayudas;
    bool respuesta = true;
    bool modoMultiusuario = false;
};

// Main-window actions in page order: Pets, Diary, Pictures.
const char *const accionesModulo[] = {"AccMascotas", "AccBdPpal", "AccFotos"};

TEST_F(Principal, AbrirCadaModuloDesdeSuAccion)
{
    arrancar();
    auto *paginas = componente<QStackedWidget>("PageControl");
    auto *barra = componente<QTabBar>("cxPCModulos");
    const char *const nombres[] = {"Pets", "Diary", "Pictures"};
    // For each page, opening it must switch the stack and the tab bar, check only its own button,
    // and append its name in brackets to the title.
    for (int p = 0; p < NumPaginasModulos; ++p) {
        accion(accionesModulo[p])->trigger();
        EXPECT_EQ(paginas->currentIndex(), p);
        EXPECT_EQ(ventana->Pagina_Activa(), p);
        ASSERT_NE(ventana->Ventana_Modulo(p), nullptr);
        EXPECT_EQ(ventana->Funcion_Activa(), ventana->Ventana_Modulo(p));
        EXPECT_TRUE(paginas->widget(p)->isAncestorOf(ventana->Ventana_Modulo(p)));
        for (int q = 0; q < NumPaginasModulos; ++q)
            EXPECT_EQ(accion(accionesModulo[q])->isChecked(), q == p) << "button of page " << q;
        EXPECT_TRUE(barra->isTabVisible(p));
        EXPECT_EQ(barra->currentIndex(), p);
        EXPECT_EQ(barra->tabText(p), nombres[p]);
        EXPECT_TRUE(barra->isVisible());
        EXPECT_TRUE(ventana->windowTitle().endsWith(QStringLiteral(" [%1]").arg(nombres[p])))
            << ventana->windowTitle().toStdString();
    }
    // Choosing an open module again activates it without a second window.
    QWidget *mascotas = ventana->Ventana_Modulo(PaginaMascotas);
    // Triggering an already open module reuses its window, which the pointer comparison proves.
    accion("AccMascotas")->trigger();
    EXPECT_EQ(ventana->Ventana_Modulo(PaginaMascotas), mascotas);
    EXPECT_EQ(ventana->Pagina_Activa(), PaginaMascotas);
}

TEST_F(Principal, FabricaDeModulosColocaSuVentanaEnLaPagina)
{
    QList<int> pedidos;
    // Module numbers are one more than page numbers: the Diary asks with 2 and Pictures with 3.
    // Returning nullptr keeps the built-in placeholder, which is why Pictures still shows
    // "FormFotos".
    Servicios_Principal().crearModulo = [&](int modulo, QWidget *) -> QWidget * {
        pedidos << modulo;
        if (modulo != 2)
            return nullptr; // the placeholder stays for the others
        auto *propia = new QWidget; // a top-level window of its own: placed inside the page
        propia->setObjectName("FormBdPpalPropia");
        return propia;
    };
    arrancar();
    accion("AccBdPpal")->trigger();
    accion("AccFotos")->trigger();
    EXPECT_EQ(pedidos, (QList<int>{2, 3}));
    QWidget *diario = ventana->Ventana_Modulo(PaginaBdPpal);
    ASSERT_NE(diario, nullptr);
    EXPECT_EQ(diario->objectName(), "FormBdPpalPropia");
    // The factory's widget was created top-level and must now be a child of the Diary page, no
    // longer a window of its own.
    EXPECT_FALSE(diario->isWindow());
    EXPECT_EQ(diario->parentWidget(), componente<QStackedWidget>("PageControl")->widget(PaginaBdPpal));
    EXPECT_EQ(ventana->Ventana_Modulo(PaginaFotos)->objectName(), "FormFotos");
}

TEST_F(Principal, AccionesDeModuloEsperanAlArranque)
{
    // The window is built but never shown, so the start-up work has not run and the module action
    // has no effect.
    ventana = std::make_unique<TFormPrincipal>();
    accion("AccMascotas")->trigger();
    EXPECT_EQ(ventana->Ventana_Modulo(PaginaMascotas), nullptr);
    EXPECT_FALSE(accion("AccMascotas")->isChecked());
}

TEST_F(Principal, CerrarElDiarioActivaUnVecino)
{
    arrancar();
    // The opening order leaves Pets and Pictures open when the Diary closes. Pagina_Vecina({open,
    // closed, open}) then gives Pictures.
    for (const char *a : {"AccMascotas", "AccFotos", "AccBdPpal"})
        accion(a)->trigger();
    ASSERT_EQ(ventana->Pagina_Activa(), PaginaBdPpal);
    QPointer<QWidget> diario = ventana->Ventana_Modulo(PaginaBdPpal);

    accion("AccCerrarFuncionActiva")->trigger();
    EXPECT_EQ(ventana->Ventana_Modulo(PaginaBdPpal), nullptr);
    EXPECT_EQ(ventana->Pagina_Activa(), PaginaFotos);
    EXPECT_EQ(ventana->Funcion_Activa(), ventana->Ventana_Modulo(PaginaFotos));
    EXPECT_EQ(componente<QStackedWidget>("PageControl")->currentIndex(), PaginaFotos);
    EXPECT_TRUE(accion("AccFotos")->isChecked());
    EXPECT_FALSE(accion("AccBdPpal")->isChecked());
    auto *barra = componente<QTabBar>("cxPCModulos");
    EXPECT_FALSE(barra->isTabVisible(PaginaBdPpal));
    EXPECT_TRUE(barra->isTabVisible(PaginaMascotas));
    EXPECT_TRUE(ventana->windowTitle().endsWith(" [Pictures]"));
    // The closed module window is deleted later rather than at once, so its guarded pointer is
    // polled until it becomes null.
    QTRY_VERIFY(diario.isNull());
}

TEST_F(Principal, CerrarElUltimoDejaSinFuncionActiva)
{
    arrancar();
    accion("AccMascotas")->trigger();
    EXPECT_TRUE(accion("AccCerrarFuncionActiva")->isEnabled());
    EXPECT_TRUE(accion("AccCerrarFunciones")->isEnabled());

    accion("AccCerrarFuncionActiva")->trigger();
    EXPECT_EQ(ventana->Funcion_Activa(), nullptr);
    EXPECT_EQ(ventana->Pagina_Activa(), SinPagina);
    // With no module left, every command that acts on a module is disabled and the tab bar is
    // hidden.
    for (const char *a : {"AccCerrarFuncionActiva", "AccCerrarFunciones", "AccCerrarFuncion", "AccVerImagenes"})
        EXPECT_FALSE(accion(a)->isEnabled()) << a;
    EXPECT_FALSE(componente<QTabBar>("cxPCModulos")->isVisible());
    EXPECT_FALSE(ventana->windowTitle().contains('['));
    for (const char *a : accionesModulo)
        EXPECT_FALSE(accion(a)->isChecked());
}

TEST_F(Principal, CerrarTodosLosModulos)
{
    arrancar();
    for (const char *a : accionesModulo)
        accion(a)->trigger();
    // Closes all three modules in one command, after which the command itself is disabled.
    accion("AccCerrarFunciones")->trigger();
    for (int p = 0; p < NumPaginasModulos; ++p)
        EXPECT_EQ(ventana->Ventana_Modulo(p), nullptr);
    EXPECT_EQ(ventana->Funcion_Activa(), nullptr);
    EXPECT_FALSE(accion("AccCerrarFunciones")->isEnabled());
}

TEST_F(Principal, ModuloDeInicioSegunVentanaIni)
{
    // These are the same rules as the screenless table, checked on the real window. The window is
    // recreated for each case, and at most one module may be open after start-up.
    const struct { int ventanaIni, ultimaFuncion, pagina; } casos[] = {
        {3, -1, SinPagina}, {3, 1, PaginaBdPpal}, {0, 2, PaginaMascotas}, {2, -1, PaginaFotos}, {4, 1, SinPagina},
    };
    for (const auto &c : casos) {
        Opciones().VentanaIni = c.ventanaIni;
        Opciones().UltimaFuncion = c.ultimaFuncion;
        arrancar();
        EXPECT_EQ(ventana->Pagina_Activa(), c.pagina) << "VentanaIni " << c.ventanaIni << ", UltimaFuncion " << c.ultimaFuncion;
        int abiertos = 0;
        for (int p = 0; p < NumPaginasModulos; ++p)
            abiertos += ventana->Ventana_Modulo(p) != nullptr;
        EXPECT_EQ(abiertos, c.pagina == SinPagina ? 0 : 1);
        ventana.reset();
    }
}

TEST_F(Principal, AccionesDeRegistroPorNumeroDeRegistros)
{
    const QStringList todas = {"AccVer", "AccCrear", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"};
    const struct { qint64 registros; QStringList activas; } casos[] = {
        {0, {"AccCrear"}},
        {12, todas},
    };
    for (const auto &c : casos) {
        // Key 1 is the Pets module's number, so this sets the count that the window reads when
        // Pets opens.
        registros[1] = c.registros;
        arrancar();
        accion("AccMascotas")->trigger();
        QWidget *modulo = ventana->Ventana_Modulo(PaginaMascotas);
        for (const QString &nombre : todas) {
            QAction *a = modulo->findChild<QAction *>(nombre);
            ASSERT_NE(a, nullptr) << nombre.toStdString();
            EXPECT_EQ(a->isEnabled(), c.activas.contains(nombre)) << nombre.toStdString() << " with " << c.registros;
        }
        // The record-count label shows the number the service returned.
        EXPECT_EQ(modulo->findChild<QLabel *>("PanelNumReg")->text(), QString::number(c.registros));
        // The main window's own shortcuts follow the module's actions.
        EXPECT_EQ(accion("AccVer")->isEnabled(), c.registros > 0);
        EXPECT_EQ(accion("AccInformes")->isEnabled(), c.registros > 0);
        ventana.reset();
    }
}

TEST_F(Principal, MultiusuarioSinConexionNoDejaNiCrear)
{
    // Simulates a multi-user install whose connection is kept in a local flag. Connecting always
    // succeeds, and the user has create, modify and print rights but no delete right.
    fijarMultiusuario(true);
    bool conectado = true;
    registros[2] = 5;
    Servicios_Principal().conectar = [&] { return conectado = true; };
    Servicios_Principal().conectado = [&] { return conectado; };
    Servicios_Principal().desconectar = [&] { conectado = false; };
    Servicios_Principal().usuarioServidor = [] { return QStringLiteral("ana"); };
    Servicios_Principal().nombreServidor = [] { return QStringLiteral("server1"); };
    Servicios_Principal().derechosUsuario = [] { return derechos(true, true, false, true); };
    arrancar();
    accion("AccBdPpal")->trigger();
    QWidget *diario = ventana->Ventana_Modulo(PaginaBdPpal);
    EXPECT_TRUE(diario->findChild<QAction *>("AccCrear")->isEnabled());
    EXPECT_FALSE(diario->findChild<QAction *>("AccEliminar")->isEnabled()) << "no delete right";
    EXPECT_EQ(ventana->windowTitle(), Titulo_Programa() + " [Diary] [ana connected to server1]");
    // Connected and not an administrator, so maintenance is off, as in Estado_Comandos.
    EXPECT_FALSE(accion("AccCompactar")->isEnabled()) << "maintenance is for administrators";
    auto *boton = qobject_cast<QToolButton *>(componente<QToolBar>("dxBarPrincipal")->widgetForAction(accion("AccConectarRed")));
    ASSERT_NE(boton, nullptr);
    EXPECT_EQ(boton->text(), "Disconnect");
    EXPECT_TRUE(boton->isChecked()) << "held down while connected";

    // The service is called directly so that no question is asked. The title and actions are then
    // refreshed, and the Diary is reopened so that its actions are recomputed.
    Servicios_Principal().desconectar(); // the command itself asks first and connects again
    ventana->Refrescar_Titulo();
    ventana->Refrescar_Acciones();
    accion("AccCerrarFuncionActiva")->trigger();
    accion("AccBdPpal")->trigger();
    diario = ventana->Ventana_Modulo(PaginaBdPpal);
    // Not connected means no rights. With 5 records, Acciones_Registro leaves only AccVer enabled.
    for (const char *a : {"AccVer", "AccCrear", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"})
        EXPECT_EQ(diario->findChild<QAction *>(a)->isEnabled(), QByteArray(a) == "AccVer") << a;
    EXPECT_TRUE(accion("AccCompactar")->isEnabled());
    EXPECT_FALSE(ventana->windowTitle().contains("connected"));
    EXPECT_EQ(boton->text(), "Connect");
    EXPECT_FALSE(boton->isChecked());
}

TEST_F(Principal, MultiusuarioSinConexionAlArrancarTermina)
{
    fijarMultiusuario(true);
    // The connection fails at start, so the window closes on its own, without a question, and
    // emits programaCerrado once.
    Servicios_Principal().conectar = [] { return false; };
    ventana = std::make_unique<TFormPrincipal>();
    QSignalSpy cerrado(ventana.get(), &TFormPrincipal::programaCerrado);
    ventana->show();
    QTRY_VERIFY(ventana->Cierre_Hecho());
    EXPECT_EQ(cerrado.count(), 1);
    EXPECT_TRUE(preguntas.isEmpty());
    EXPECT_FALSE(ventana->Arranque_Hecho());
}

TEST_F(Principal, ModulosModalesPorNumero)
{
    QList<int> abiertos;
    // Each modal command passes its own module number, 11 to 16 in menu order, as the expected
    // list shows.
    Servicios_Principal().abrirModuloModal = [&](int modulo) { abiertos << modulo; };
    arrancar();
    for (const char *a : {"AccEspecies", "AccRazas", "AccPaises", "AccGrupos", "AccAgenda", "AccSexos"})
        accion(a)->trigger();
    EXPECT_EQ(abiertos, (QList<int>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(accion("AccGrupos")->text(), "&Events");
    EXPECT_EQ(accion("AccSexos")->statusTip(), "Edit the Sexes database");
}

TEST_F(Principal, TextosTraducidosYConstruidos)
{
    // Every text here comes from the language table opened in SetUpTestSuite, or is built from its
    // entries and the program's state.
    arrancar();
    EXPECT_EQ(componente<QMenu>("OpcFicheros")->title(), "&Files");
    EXPECT_EQ(componente<QMenu>("OpcMantenimiento")->title(), "&Maintenance");
    EXPECT_EQ(accion("AccBorrarRegistrosPrueba")->text(), "&Delete Sample Records");
    EXPECT_EQ(accion("AccLocalizar")->toolTip(), "Locate a record");
    EXPECT_EQ(accion("AccLocalizar")->statusTip(), "Locate a record by its description");
    EXPECT_EQ(accion("AccMascotas")->text(), "&Pets");
    EXPECT_EQ(accion("AccFotos")->statusTip(), "Open the Pictures database");
    EXPECT_EQ(accion("AccOpciones")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(accion("AccBarraTareas")->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_EQ(accion("AccBdPpal")->property("HelpContext").toInt(), 33010);
    EXPECT_EQ(componente<QToolButton>("BtnBdsAux")->text(), "&Aux. DBs");
    EXPECT_EQ(componente<QToolBar>("dxBarPrincipal")->windowTitle(), "Main toolbar");
    EXPECT_EQ(accion("dxBarButtonVerNombresBarraPpal")->text(), "Show captions in \"Main toolbar\"");
    EXPECT_EQ(componente<QLabel>("dxBarUsuario")->statusTip(),
              QStringLiteral("Current Windows user: \"%1\"").arg(Nombre_Usuario_Sistema()));
    // The connect command is hidden because SetUp leaves the install single-user.
    EXPECT_FALSE(accion("AccConectarRed")->isVisible()) << "single-user install";
    EXPECT_EQ(ventana->windowTitle(), Titulo_Programa());
    EXPECT_FALSE(componente<QLabel>("dxBarFecha")->text().isEmpty());
    EXPECT_EQ(componente<QLabel>("dxBarHora")->toolTip(), "Current time");
    EXPECT_EQ(componente<QToolButton>("dxBarButtonImgCandado")->toolTip(), "Program not protected by password");
}

TEST_F(Principal, BarraDeEstadoMuestraLaParteLargaDelHint)
{
    arrancar();
    // A status-tip event carrying the long-hint marker must show in the hint label without the
    // marker.
    QStatusTipEvent largo("Read this before going on{<90>}");
    QApplication::sendEvent(ventana.get(), &largo);
    EXPECT_EQ(componente<QLabel>("dxBarHint")->text(), "Read this before going on");
    QStatusTipEvent normal("Open the Pets database");
    QApplication::sendEvent(ventana.get(), &normal);
    EXPECT_EQ(componente<QLabel>("dxBarHint")->text(), "Open the Pets database");
}

TEST_F(Principal, MenuVerGuardaLasBarras)
{
    arrancar();
    auto *botonera = componente<QToolBar>("dxBarPrincipal");
    auto *estado = componente<QStatusBar>("dxBarEstado");
    // Each View command hides its bar and writes the new state into the options straight away.
    accion("dxBarButtonVerBarraPrincipal")->trigger();
    EXPECT_FALSE(botonera->isVisible());
    EXPECT_FALSE(Opciones().Botonera);
    accion("dxBarButtonVerBarraEstado")->trigger();
    EXPECT_FALSE(estado->isVisible());
    EXPECT_FALSE(Opciones().BarraEstado);
    accion("dxBarButtonVerNombresBarraPpal")->trigger();
    EXPECT_EQ(botonera->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(Opciones().NombresBotones);
    accion("AccMascotas")->trigger();
    accion("dxBarButtonVerBarraModulos")->trigger();
    EXPECT_FALSE(Opciones().BarraModulosAbiertos);
    EXPECT_FALSE(componente<QTabBar>("cxPCModulos")->isVisible());

    // With ParamVentanas on, the next start keeps the bars hidden; with it off they come back.
    const struct { bool paramVentanas, visibles; } casos[] = {{true, false}, {false, true}};
    for (const auto &c : casos) {
        ventana.reset();
        Opciones().Botonera = Opciones().BarraEstado = false;
        Opciones().ParamVentanas = c.paramVentanas;
        arrancar();
        EXPECT_EQ(componente<QToolBar>("dxBarPrincipal")->isVisible(), c.visibles);
        EXPECT_EQ(componente<QStatusBar>("dxBarEstado")->isVisible(), c.visibles);
        EXPECT_EQ(Opciones().Botonera, c.visibles);
        EXPECT_EQ(accion("dxBarButtonVerBarraPrincipal")->isChecked(), c.visibles);
    }
}

TEST_F(Principal, CerrarGuardaModuloYUbicacionEnElFicheroDeOpciones)
{
    // A normal window is saved with state 0 and a maximized one with state 2. In both cases the
    // stored rectangle is the normal geometry, not the maximized one.
    const struct { bool maximizada; int estado; } casos[] = {{false, 0}, {true, 2}};
    for (const auto &c : casos) {
        // Settings are reset on each pass because the previous close wrote them to disk.
        Reiniciar_Configuracion(QSize(1280, 800));
        Opciones().NumEjecuciones = 5;
        Opciones().VentanaIni = 4;
        Opciones().AvisarDatosInseguros = false;
        preguntas.clear();
        arrancar();
        accion("AccBdPpal")->trigger();
        const QRect normal(60, 70, 700, 500);
        ventana->setGeometry(normal);
        if (c.maximizada)
            ventana->showMaximized();
        // Lets the geometry and maximize requests take effect before the normal geometry is read.
        QApplication::processEvents();
        const QRect esperada = ventana->normalGeometry();
        EXPECT_TRUE(ventana->close());
        EXPECT_TRUE(ventana->Cierre_Hecho());
        ASSERT_EQ(preguntas.size(), 1);
        EXPECT_EQ(preguntas[0], "Exit Vandolin Home: Do you want to exit the program?");
        const trOpciones disco = opcionesEnDisco();
        EXPECT_EQ(disco.UltimaFuncion, PaginaBdPpal);
        EXPECT_EQ(disco.EstadoVentanaPpal, c.estado);
        EXPECT_EQ(QRect(disco.PosVentanaPpal.Izquierda, disco.PosVentanaPpal.Arriba, disco.PosVentanaPpal.Ancho,
                        disco.PosVentanaPpal.Alto),
                  esperada);
        // The Diary stays recorded as the last module even though closing shut every module
        // window.
        EXPECT_EQ(ventana->Ventana_Modulo(PaginaBdPpal), nullptr) << "modules are closed";
        ventana.reset();
    }
}

TEST_F(Principal, SinModuloActivoSeGuardaMenosUno)
{
    // Although the settings held module 2, closing with no active module stores -1.
    Opciones().UltimaFuncion = 2;
    arrancar();
    ventana->close();
    EXPECT_EQ(opcionesEnDisco().UltimaFuncion, -1);
}

TEST_F(Principal, CierreRechazadoNoCambiaNada)
{
    arrancar();
    accion("AccMascotas")->trigger();
    respuesta = false;
    // Takes the settings file's bytes before the refused close, so that the comparison proves
    // nothing was written.
    const QByteArray antes = [] {
        QFile f(Fichero_Opciones());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // respuesta is false, so the exit question is declined. The window stays open and the Pets
    // module survives.
    EXPECT_FALSE(ventana->close());
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_FALSE(ventana->Cierre_Hecho());
    EXPECT_NE(ventana->Ventana_Modulo(PaginaMascotas), nullptr);
    QFile f(Fichero_Opciones());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_EQ(defectos.value(0), true) << "the exit question defaults to No";
}

TEST_F(Principal, AvisoDeDatosInsegurosAlCerrar)
{
    Opciones().AvisarDatosInseguros = true;
    Opciones().EmpaquetarDatos = false;
    bool proteger = true;
    int avisosInseguros = 0;
    // The service's return value decides the outcome: true keeps the program open, false lets it
    // close. The counter shows that it ran on both attempts.
    Servicios_Principal().avisoDatosInseguros = [&] {
        ++avisosInseguros;
        return proteger;
    };
    arrancar();
    EXPECT_FALSE(ventana->close()) << "OK in the warning keeps the program open";
    // Keeping the program open also asks for help context 15050. The check is polled because the
    // request may arrive after close returns.
    QTRY_VERIFY(ayudas.contains(15050));
    proteger = false;
    EXPECT_TRUE(ventana->close());
    EXPECT_EQ(avisosInseguros, 2);
    EXPECT_TRUE(preguntas.isEmpty()) << "the warning replaces the exit question";
}

TEST_F(Principal, SigtermCierraSinPreguntarYGuardaTodo)
{
    // Only the data-closing step is observed, and it must run exactly once.
    QStringList pasos;
    Servicios_Principal().cerrarDatos = [&] { pasos << "datos"; };
    arrancar();
    accion("AccFotos")->trigger();
    ventana->setGeometry(QRect(90, 80, 640, 480));
    QApplication::processEvents();
    const QRect esperada = ventana->normalGeometry();
    QSignalSpy cerrado(ventana.get(), &TFormPrincipal::programaCerrado);

    // SIGTERM goes through the termination signal and closes the window as a forced close. It asks
    // nothing and still saves the module and the window position.
    std::raise(SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(ventana->Cierre_Hecho(), 5000);
    EXPECT_EQ(cerrado.count(), 1);
    EXPECT_TRUE(preguntas.isEmpty());
    EXPECT_EQ(pasos, QStringList{"datos"});
    const trOpciones disco = opcionesEnDisco();
    EXPECT_EQ(disco.UltimaFuncion, PaginaFotos);
    EXPECT_EQ(disco.EstadoVentanaPpal, 0);
    EXPECT_EQ(disco.PosVentanaPpal.Ancho, esperada.width());
    EXPECT_EQ(disco.PosVentanaPpal.Izquierda, esperada.x());
}

TEST_F(Principal, FinDeSesionConInicioProgDosArrancaUnaVez)
{
    const QString unaVez = Fichero_Autostart(TipoAutostart::UnaVez);
    // Only an ended session with InicioProg 2 writes the start-once entry. A user's close never
    // writes it. The start-always entry exists only for InicioProg 1, as with
    // Aplicar_Inicio_Programa.
    const struct { int inicioProg; bool finSesion, entrada; } casos[] = {
        {2, true, true}, {0, true, false}, {1, true, false}, {2, false, false},
    };
    for (const auto &c : casos) {
        QFile::remove(unaVez);
        preguntas.clear();
        Opciones().InicioProg = quint8(c.inicioProg);
        arrancar();
        if (c.finSesion) {
            ventana->Fin_Sesion();
            EXPECT_TRUE(preguntas.isEmpty());
        } else {
            ventana->close(); // the user closes the program
        }
        EXPECT_TRUE(ventana->Cierre_Hecho());
        EXPECT_EQ(QFile::exists(unaVez), c.entrada) << "InicioProg " << c.inicioProg << " session end " << c.finSesion;
        EXPECT_EQ(QFile::exists(Fichero_Autostart(TipoAutostart::Siempre)), c.inicioProg == 1);
        ventana.reset();
    }
    // The start-once entry is gone as soon as the program runs again.
    QFile(unaVez).open(QIODevice::WriteOnly);
    ventana = std::make_unique<TFormPrincipal>();
    EXPECT_FALSE(QFile::exists(unaVez));
    // InicioProg is set to 0 before show, so the start-up work removes the start-always entry left
    // by the earlier case with value 1.
    Opciones().InicioProg = 0;
    ventana->show();
    QTRY_VERIFY(ventana->Arranque_Hecho());
    EXPECT_FALSE(QFile::exists(Fichero_Autostart(TipoAutostart::Siempre)));
}

TEST_F(Principal, IniciarEnLaBandejaYVolver)
{
    // Starting in the tray with the taskbar option on and a password required to restore. The
    // password service records each prompt title and answers with the local flag.
    Opciones().IconizarInicio = true;
    Opciones().BarraTareas = true;
    Opciones().PasswordRestaurar = true;
    bool password = false;
    QStringList titulos;
    Servicios_Principal().pedirPassword = [&](const QString &titulo) {
        titulos << titulo;
        return password;
    };
    Opciones().VentanaIni = 0;
    arrancar();
    EXPECT_TRUE(ventana->En_Bandeja());
    EXPECT_FALSE(ventana->isVisible()) << "only the tray icon is shown";
    EXPECT_TRUE(ventana->Icono_Bandeja()->isVisible());
    EXPECT_NE(ventana->Ventana_Modulo(PaginaMascotas), nullptr) << "the start-up module opens in the tray";

    // The password is refused, so the window stays hidden in the tray.
    ventana->Restaurar_De_Bandeja();
    EXPECT_EQ(titulos, QStringList{"Restore Vandolin Home"});
    EXPECT_TRUE(ventana->En_Bandeja()) << "a refused password keeps the program in the tray";
    EXPECT_FALSE(ventana->isVisible());

    password = true;
    ventana->Restaurar_De_Bandeja();
    EXPECT_FALSE(ventana->En_Bandeja());
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_TRUE(ventana->isEnabled());
    EXPECT_FALSE(ventana->Icono_Bandeja()->isVisible());
    const QScreen *monitor = ventana->screen();
    // After restore, the window must overlap its own screen's area and not be placed off-screen.
    EXPECT_TRUE(monitor->geometry().intersects(ventana->geometry())) << "back on its monitor";

    // A later copy of the program brings it back from the tray too.
    accion("AccBarraTareas")->trigger();
    EXPECT_TRUE(ventana->En_Bandeja());
    ventana->Atender_Peticion_Restaurar();
    EXPECT_FALSE(ventana->En_Bandeja());
    EXPECT_TRUE(ventana->isVisible());

    accion("AccBarraTareas")->trigger();
    EXPECT_TRUE(ventana->En_Bandeja());
    // Opening a module from the tray brings the window back first.
    accion("AccFotos")->trigger();
    EXPECT_FALSE(ventana->En_Bandeja()) << "a module command brings the program back";
    EXPECT_EQ(ventana->Pagina_Activa(), PaginaFotos);
}

TEST_F(Principal, SinBandejaSeMinimizaEnVezDeOcultarse)
{
    // When the system reports no tray, hiding to the tray becomes minimizing: no tray icon, and
    // the window stays visible or minimized.
    Servicios_Principal().bandejaDisponible = [] { return false; };
    arrancar();
    accion("AccBarraTareas")->trigger();
    EXPECT_FALSE(ventana->En_Bandeja());
    EXPECT_FALSE(ventana->Icono_Bandeja()->isVisible());
    EXPECT_TRUE(ventana->isVisible() || ventana->isMinimized());
}

TEST_F(Principal, SkinsDelFicheroYVueltaAlAspectoNativo)
{
    arrancar();
    const QStringList skins = ventana->Skins();
    ASSERT_GE(skins.size(), 3);
    EXPECT_EQ(skins.first(), "Default");
    // The menu holds one action per skin name plus one separator.
    EXPECT_EQ(componente<QMenu>("dxBarSubItemAspecto")->actions().size(), skins.size() + 1) << "plus a separator";
    // Selects the native look first so that its Window colour can be compared against later.
    ventana->Elegir_Skin(0);
    const QColor nativo = QApplication::palette().color(QPalette::Window);

    const QList<tSkin> fichero = Cargar_Skins(Fichero_Skins());
    // Menu index 2 is the second skin in the file, fichero[1], because "Default" takes menu index
    // 0.
    ventana->Elegir_Skin(2);
    EXPECT_EQ(Opciones().Skin, 2);
    EXPECT_EQ(Aspecto_Ventanas().indiceSkin, 2);
    EXPECT_EQ(componente<QMenu>("dxBarSubItemAspecto")->title(), "Skin:  " + skins[2]);
    EXPECT_TRUE(accion("dxBarButtonAspecto2")->isChecked());
    for (const auto &[rol, color] : fichero[1].colores)
        if (rol == "Window") {
            EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(color));
        }

    // An index past the list falls back to index 0, the native look, and restores the palette
    // captured earlier.
    ventana->Elegir_Skin(skins.size() + 3);
    EXPECT_EQ(Opciones().Skin, 0) << "a skin that is not in the list gives the native look";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), nativo);
    EXPECT_TRUE(accion("dxBarButtonAspecto0")->isChecked());
}

TEST_F(Principal, RecordatorioDeBackupAlArrancar)
{
    int backups = 0;
    Servicios_Principal().hacerBackup = [&] { ++backups; };
    Opciones().AvisarBackup = true;
    Opciones().DiasBackup = 10;
    // A last backup made 12 days ago against a limit of 10 triggers the start-up question with 12
    // days. The default answer is Yes, and respuesta true runs the backup service once.
    Opciones().FechaUltimoBackup = FechaHora_A_Dias(QDateTime::currentDateTime().addDays(-12));
    arrancar();
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].contains("12 days have elapsed since you made the last backup")) << preguntas[0].toStdString();
    EXPECT_FALSE(defectos[0]) << "Yes is the default";
    EXPECT_EQ(backups, 1);
}

TEST_F(Principal, AvisosDePrimeraEjecucionYDeActualizacion)
{
    // A run count of 1 marks the first run: help context 15010 opens and the sample-records notice
    // appears.
    Opciones().NumEjecuciones = 1;
    arrancar();
    EXPECT_EQ(ayudas, QList<int>{15010});
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith("Deletion of Sample Records: Important Notice about sample records"));
    ventana.reset();

    ayudas.clear();
    avisos.clear();
    Opciones().NumEjecuciones = 7;
    ventana = std::make_unique<TFormPrincipal>();
    // With this flag set before show, the start-up opens help context 180 instead and gives no
    // sample-records notice.
    ventana->Fijar_Datos_Arranque(true);
    ventana->show();
    QTRY_VERIFY(ventana->Arranque_Hecho());
    EXPECT_EQ(ayudas, QList<int>{180});
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(Principal, ComandosSinSuParteAvisanQueNoEstanDisponibles)
{
    arrancar();
    // Both commands raise one "not available" warning each, titled with the program name.
    accion("AccBackup")->trigger();
    accion("AccWPTools")->trigger();
    ASSERT_EQ(avisos.size(), 2);
    EXPECT_EQ(avisos[0], "Vandolin Home: \"Backup...\" is not available in this version of the program.");
    EXPECT_EQ(avisos[1], "Vandolin Home: \"Word processor\" is not available in this version of the program.");
}

TEST_F(Principal, RestaurarBackupReencriptaYRestableceElModulo)
{
    QStringList pasos;
    Servicios_Principal().restaurarBackup = [&] {
        pasos << "restore";
        return true;
    };
    Servicios_Principal().reencriptarDatos = [&] { pasos << "rekey"; };
    arrancar();
    accion("AccBdPpal")->trigger();
    // Restoring closes and re-keys the data. The Diary must be the active module again afterwards.
    accion("AccRestore")->trigger();
    EXPECT_EQ(pasos, (QStringList{"restore", "rekey"}));
    EXPECT_EQ(ventana->Pagina_Activa(), PaginaBdPpal) << "the active module comes back after the re-keying";
}

TEST_F(Principal, PerdidaDeConexionPasaALosDatosLocales)
{
    fijarMultiusuario(true);
    bool conectado = true;
    Servicios_Principal().conectar = [&] { return conectado = true; };
    Servicios_Principal().conectado = [&] { return conectado; };
    Servicios_Principal().desconectar = [&] { conectado = false; };
    arrancar();
    // An ordinary read error is not taken, so Filtrar_Error returns false.
    EXPECT_FALSE(ventana->Filtrar_Error(ErrorMotorBd("read", CodigoErrorBd::ErrorLectura)));
    // A lost connection is taken. The window is disabled while it switches to local data, and one
    // warning is shown.
    EXPECT_TRUE(ventana->Filtrar_Error(ErrorMotorBd("lost", CodigoErrorBd::ConexionPerdida)));
    EXPECT_TRUE(ventana->Conexion_Perdida());
    EXPECT_FALSE(ventana->isEnabled());
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains("the connection to the server has been lost"));
    // While the switch runs, any further error is taken without a second warning.
    EXPECT_TRUE(ventana->Filtrar_Error(std::runtime_error("anything else")))
        << "every error is swallowed while the switch is under way";
    EXPECT_EQ(avisos.size(), 1);
}

TEST_F(Principal, AyudaDelProgramaPorContextoContenidoEIndice)
{
    // The recorder is cleared so that the real help window is exercised directly.
    Servicios_Ventanas().mostrarAyuda = nullptr;
    TFormAyuda ayuda(Carpeta_Ayuda());
    // Context 430 has no page of its own and is listed by 420.html. Context 4242 has no page, so
    // it falls back to the front page.
    ASSERT_TRUE(ayuda.Mostrar_Contexto(430));
    EXPECT_TRUE(ayuda.Fichero_Actual().endsWith("/420.html"));
    ASSERT_TRUE(ayuda.Mostrar_Contexto(4242));
    EXPECT_TRUE(ayuda.Fichero_Actual().endsWith("/210.html"));
    ASSERT_TRUE(ayuda.Mostrar_Indice());
    auto *indice = ayuda.findChild<QListWidget *>("ListaIndice");
    ASSERT_NE(indice, nullptr);
    auto *buscar = ayuda.findChild<QLineEdit *>("edIndice");
    // Typing filters the index to the first matching keyword, and Return opens that keyword's
    // page.
    QTest::keyClicks(buscar, "backu");
    ASSERT_NE(indice->currentItem(), nullptr);
    EXPECT_TRUE(indice->currentItem()->text().startsWith("backup", Qt::CaseInsensitive));
    QTest::keyClick(buscar, Qt::Key_Return);
    EXPECT_TRUE(ayuda.Fichero_Actual().endsWith("/420.html"));

    // A folder without pages makes showing a context fail with one warning.
    TFormAyuda sinPaginas(Carpeta_Programa() + "/no-help-here");
    EXPECT_FALSE(sinPaginas.Mostrar_Contexto(210));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains("The help pages could not be found")) << avisos[0].toStdString();
}

TEST_F(Principal, F1AbreLaAyudaDeLaVentanaPrincipal)
{
    arrancar();
    // F1, the quick guide and the FAQ ask for help contexts 210, 15010 and 15110, in that order.
    accion("AccF1")->trigger();
    accion("AccGuiaRapida")->trigger();
    accion("AccFaq")->trigger();
    EXPECT_EQ(ayudas, (QList<int>{210, 15010, 15110}));
}

} // namespace

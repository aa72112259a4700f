#pragma once
// The main window's decisions that need no widget: which module opens at start, which open
// module takes over when one closes, the record and command action states by record count and
// rights, the captions, the hint and clock texts, the backup reminder, the close question and
// the order of the close work, the desktop autostart entries, the skins file, the system
// calculator and text editor, and the watcher that turns SIGTERM into an orderly close.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <exception>
#include <functional>

class QProcess;
class QSocketNotifier;

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Module pages

// The three main modules live in pages 0 (Pets, module 1), 1 (Diary, 2) and 2 (Pictures, 3).
constexpr int PaginaMascotas = 0;
constexpr int PaginaBdPpal = 1;
constexpr int PaginaFotos = 2;
constexpr int NumPaginasModulos = 3;
constexpr int SinPagina = -1;

// 1, 2 or 3 for a page; 0 for anything else.
int Modulo_De_Pagina(int pagina);
// 0, 1 or 2 for a module; SinPagina for anything else.
int Pagina_De_Modulo(int modulo);

// The page opened at start for `VentanaIni` (0 Pets, 1 Diary, 2 Pictures, 3 the page stored in
// `UltimaFuncion`, 4 none); SinPagina when nothing opens (also for values out of range).
int Pagina_Inicio(int ventanaIni, int ultimaFuncion);

// After a module closes: the page to activate among the pages still open.  The pages are scanned
// from the last to the first; the result is the lowest page of the run of open pages that ends
// at the last open one.  SinPagina when none is open.
int Pagina_Vecina(const std::array<bool, NumPaginasModulos> &abiertas);

// ---------------------------------------------------------------------------------------------
// Rights and action states

struct tDerechos
{
    bool administrador = false;
    bool tablasAuxiliares = false;
    bool crear = false;
    bool modificar = false;
    bool eliminar = false;
    bool exportar = false;
    bool imprimir = false;

    static tDerechos Todos();
    bool operator==(const tDerechos &o) const;
};

// Single-user: every right.  Multi-user: the user's rights while connected (an administrator
// holds them all), none without a connection.
tDerechos Derechos_Efectivos(bool multiusuario, bool conectado, const tDerechos &usuario);

// The record actions of a module window by name ("AccVer", "AccCrear", "AccCopiar",
// "AccEliminar", "AccEditar", "AccInformes") with their enabled state for a record count.
QList<QPair<QString, bool>> Acciones_Registro(qint64 registros, const tDerechos &derechos);

struct tEstadoComandos
{
    bool cerrarFunciones = false;   // close the active module, close all, the image viewer
    bool mantenimiento = false;     // compact, repair, delete the sample records
    bool limpiarBdConfig = false;   // reset the grid settings
};
tEstadoComandos Estado_Comandos(bool hayFuncionActiva, bool conectado, const tDerechos &usuario);

// ---------------------------------------------------------------------------------------------
// Captions

// Program caption, then " [module]" when a module is active, then " [user connected to server]"
// when connected.
QString Titulo_Principal(const QString &programa, const QString &modulo, bool conectado,
                         const QString &usuario, const QString &servidor);
// Tray hint and first tray item: product title and version, then " [user]" when connected.
QString Titulo_Bandeja(const QString &productoVersion, bool conectado, const QString &usuario);
// A caption without its hotkey marks ("&&" stays as one "&").
QString Sin_Atajos(const QString &texto);
// "Skin:  Ocean".
QString Titulo_Menu_Skin(const QString &nombreSkin);

// ---------------------------------------------------------------------------------------------
// Hints and clock

inline constexpr char MarcaHintLargo[] = "{<90>}";
constexpr int DuracionHintNormal = 3000;
constexpr int DuracionHintLargo = 90000;

struct tHint
{
    QString texto;
    int duracionMs = DuracionHintNormal;
};
// A hint that contains the long-hint mark stays 90 seconds; the mark is taken out when it ends
// the hint.  Every other hint stays 3 seconds.
tHint Preparar_Hint(const QString &hint);

// The date of the status bar: the long date with day name on a monitor at least 1024 pixels
// wide, else the short date with day name.
QString Texto_Fecha_Estado(const QDateTime &ahora, int anchoMonitor);
// The time in the locale's long time format.
QString Texto_Hora_Estado(const QDateTime &ahora);

// ---------------------------------------------------------------------------------------------
// Backup reminder

// Days since the last backup when the reminder is due (single-user, reminder on, a backup date
// present and at least `diasBackup` days gone); -1 otherwise.
int Dias_Recordatorio_Backup(bool multiusuario, bool avisarBackup, double fechaUltimoBackup,
                             int diasBackup, const QDateTime &hoy);
QString Texto_Recordatorio_Backup(int dias);

// ---------------------------------------------------------------------------------------------
// Close

enum class ConsultaCierre {
    Permitir,             // close without asking
    AvisoDatosInseguros,  // single-user, data not packed, warning on
    PreguntarSalida       // "Do you want to exit the program?"
};
ConsultaCierre Consulta_Cierre(bool forzado, bool multiusuario, bool conectado, bool empaquetarDatos,
                               bool avisarDatosInseguros);
QString Titulo_Confirmar_Salida(const QString &producto); // "Exit <product>"
QString Texto_Confirmar_Salida();

// The close work, step by step in the order it must run.  The settings are written last, when
// every other step has left its values in the settings record.
enum class PasoCierre {
    GuardarUltimaFuncion,
    CerrarModulos,
    HabilitarVentana,
    Desconectar,
    GuardarUbicacion,
    CerrarCalculadora,
    CerrarDatos,
    BorrarRestosBd,
    EmpaquetarDatos,
    QuitarBandeja,
    CerrarProgramasSistema,
    CerrarAyuda,
    ProcesarMensajes,
    InicioUnaVez,
    EliminarTemporal,
    EscribirOpciones,
};
const QList<PasoCierre> &Orden_Pasos_Cierre();
QString Nombre_Paso_Cierre(PasoCierre paso);

// Runs its steps once, in the order above; a step left empty is skipped.  A failing step is
// logged and the close goes on, so that the program can always close and its settings are
// always written.
class tSecuenciaCierre
{
public:
    void Fijar(PasoCierre paso, std::function<void()> accion);
    // False when the sequence has already run (it runs only once).
    bool Ejecutar();
    bool Ejecutada() const { return m_ejecutada; }

private:
    QHash<int, std::function<void()>> m_pasos;
    bool m_ejecutada = false;
};

// ---------------------------------------------------------------------------------------------
// Lost server connection

bool Es_Error_Conexion_Perdida(const std::exception &e);
QString Texto_Conexion_Perdida(bool otrasVentanasAbiertas);
QString Texto_Desconexion_Terminada();
// The question of the disconnect command.
QString Texto_Pregunta_Desconectar();

// ---------------------------------------------------------------------------------------------
// Start with the desktop session (`InicioProg`): an XDG autostart entry.  The run-once entry is
// written when the session ends with the program running and is removed as soon as the program
// starts again, so it starts the program once.

enum class TipoAutostart { Siempre, UnaVez };

// <XDG config home>/autostart
QString Carpeta_Autostart();
// The entry file: the product title without blanks, "-RunOnce" for the run-once entry.
QString Fichero_Autostart(TipoAutostart tipo, const QString &carpeta = Carpeta_Autostart());
// One argument of an Exec line, quoted and escaped as desktop entries require.
QString Argumento_Exec(const QString &argumento);
// The text of an entry that starts the program; empty when the program path cannot be written
// into an entry (a line break in it).
QByteArray Contenido_Autostart(const QString &programa, const QString &nombre, TipoAutostart tipo);
// Writes the entry (replacing one that is there).  False, with the reason, when it cannot.
bool Escribir_Autostart(TipoAutostart tipo, const QString &programa, QString *error = nullptr,
                        const QString &carpeta = Carpeta_Autostart());
// Removes the entry; true when it is not there afterwards.
bool Quitar_Autostart(TipoAutostart tipo, const QString &carpeta = Carpeta_Autostart());

enum class AccionAutostart { Ninguna, Escribir, Quitar };
// `InicioProg` 1 writes the entry, 0 and 2 remove it; a portable install or one on a removable
// drive leaves the desktop's entries alone.
AccionAutostart Accion_Inicio_Programa(int inicioProg, bool portable, bool extraible);
bool Aplicar_Inicio_Programa(int inicioProg, bool portable, bool extraible, const QString &programa,
                             const QString &carpeta = Carpeta_Autostart());

// ---------------------------------------------------------------------------------------------
// Skins file: sections "[Name]" with "Key=Value" lines; "#" starts a comment.  Keys: "Style"
// (a Qt style name), the palette roles (Window, WindowText, Base, AlternateBase, Text, Button,
// ButtonText, Highlight, HighlightedText, ToolTipBase, ToolTipText, Link, Mid, Dark, Light) as
// colour names, and "StyleSheet" (one line each; repeated keys add lines).

struct tSkin
{
    QString nombre;
    QString estilo;
    QList<QPair<QString, QString>> colores; // palette role, colour
    QString hojaEstilo;
};

QList<tSkin> Leer_Skins(const QByteArray &texto, QStringList *errores = nullptr);
// The skins of a file; an empty list when it is missing or unreadable.
QList<tSkin> Cargar_Skins(const QString &fichero);
const QStringList &Roles_Paleta_Skin();
inline constexpr char NombreSkinDefecto[] = "Default";
// "Default" followed by the skin names.
QStringList Nombres_Skins(const QList<tSkin> &skins);
// The skin picked at the very first run from a random value in [0, cantidad - 1): index
// 1 + aleatorio, wrapped to 0 when it reaches the count; 0 when there is only "Default".
int Skin_Aleatoria(int cantidad, int aleatorio);

// ---------------------------------------------------------------------------------------------
// The desktop's calculator and text editor.  Defaults "gnome-calculator" and "xdg-open"; the
// environment variables VANDOLIN_CALCULADORA and VANDOLIN_EDITOR replace them (split into
// program and arguments the way a command line is, never handed to a shell).

enum class HerramientaSistema { Calculadora, EditorTextos };

struct tComandoSistema
{
    QString programa;
    QStringList argumentos;
};
tComandoSistema Comando_Sistema(HerramientaSistema herramienta,
                                const QProcessEnvironment &entorno = QProcessEnvironment::systemEnvironment());

// Starts the desktop tools and remembers the ones it started, so that they can be asked to quit
// when the program closes.
class tProgramasSistema : public QObject
{
    Q_OBJECT

public:
    explicit tProgramasSistema(QObject *padre = nullptr);
    ~tProgramasSistema() override;

    // Starts the tool with extra arguments (a document) in a working folder.  False, after the
    // message "The program \"%s\" could not be started.", when it does not start.
    bool Ejecutar(HerramientaSistema herramienta, const QStringList &extra = {},
                  const QString &carpeta = QString());
    // Asks every tool started here that still runs to quit.
    void Cerrar_Iniciados();
    int Iniciados_En_Marcha() const;

private:
    QList<QProcess *> m_procesos;
};

// ---------------------------------------------------------------------------------------------
// SIGTERM: the process-wide watcher turns the signal into a queued Qt signal (through a pipe
// written by the signal handler), so the program closes on its own thread without questions.

class tAvisoTerminacion : public QObject
{
    Q_OBJECT

public:
    // The watcher, installed on first call; null where the system has no such signal.
    static tAvisoTerminacion *Instancia();

Q_SIGNALS:
    void terminacionPedida();

private:
    tAvisoTerminacion();
    void leerAviso();

    QSocketNotifier *m_notificador = nullptr;
};

} // namespace vandolin

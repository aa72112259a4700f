#pragma once
// The program's main window and application-wide controller: it hosts the three main modules
// (Pets, Diary, Pictures) in its pages, offers every command through its menu bar, toolbar,
// status bar and tray icon, finishes the start-up, keeps the status clock, hides the program in
// the tray and brings it back, applies the settings and skins, and runs the orderly close.
//
// The work that belongs to other parts of the program (module windows, data module, server
// connection, options, backups, maintenance, the program password ...) reaches the window
// through Servicios_Principal(): every member left empty is a step the window skips, or a
// command that tells the user it is not available.

#include "shell/FormBase.h"
#include "shell/PrincipalCore.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

namespace Ui {
class TFormPrincipal;
}

namespace vandolin {

struct tServiciosPrincipal
{
    // --- Module windows
    // The window of a main module (1 Pets, 2 Diary, 3 Pictures), created for its page (it is
    // placed inside the page); null keeps the page's placeholder window.
    std::function<QWidget *(int modulo, QWidget *pagina)> crearModulo;
    // The available records of a module window (-1: unknown, taken as none).
    std::function<qint64(int modulo, QWidget *ventana)> numeroRegistros;
    // Runs when a module window becomes the active one (data source, lookup refresh).
    std::function<void(int modulo, QWidget *ventana)> alActivarModulo;
    // The modal windows of the Agenda and the lookup tables (11 to 16).
    std::function<void(int modulo)> abrirModuloModal;
    // The shared actions of the shared-services window by name ("AccBuscar", "AccRepBuscar",
    // "AccLocalizar", "AccVerImagenes"); the main window triggers them and mirrors their state.
    std::function<QAction *(const QString &nombre)> accionComun;

    // --- Data
    std::function<bool()> abrirDatos;           // at first show; false stops the start-up
    std::function<void()> cerrarDatos;          // at close
    std::function<void()> comprobarEstructura;  // second stage of the structure check (single-user)
    std::function<void()> vaciarBuffers;        // idle flush of browsed data sets
    std::function<void()> refrescarDatos;       // data changed by another user
    std::function<void()> empaquetarDatos;      // encryption at close (when configured)
    std::function<void()> reencriptarDatos;     // after a password change or a restore
    // The program password the session holds (compared around the Options window to see
    // whether the tables need protecting again); empty when unknown.
    std::function<QString()> passwordSesion;

    // --- Server connection (multi-user)
    std::function<bool()> conectar;             // the connect action; false: not connected
    std::function<void()> desconectar;
    std::function<bool()> conectado;
    std::function<QString()> usuarioServidor;
    std::function<QString()> nombreServidor;
    std::function<tDerechos()> derechosUsuario; // the user's record on the server

    // --- Security
    std::function<bool(const QString &titulo)> pedirPassword; // true: the password was given
    std::function<bool()> avisoDatosInseguros;  // true: the user chose to protect the data (OK)

    // --- Commands
    std::function<bool(const QString &pagina)> abrirOpciones; // true after OK; "Seguridad" page
    std::function<void()> hacerBackup;
    std::function<bool()> restaurarBackup;      // true after a successful restore
    std::function<void(bool compactar)> mantenimientoBd;
    std::function<void()> limpiarBdConfig;
    std::function<void()> borrarRegistrosPrueba;
    std::function<void()> procesadorTextos;
    std::function<void()> hojaCalculo;
    std::function<QWidget *()> calculadora;     // the program's calculator (created on first use)

    // --- Desktop
    std::function<bool()> bandejaDisponible;    // the desktop shows tray icons
};

tServiciosPrincipal &Servicios_Principal();

// Enables a module window's record actions ("AccVer", "AccCrear", "AccCopiar", "AccEliminar",
// "AccEditar", "AccInformes", found by name) for a record count and rights, and shows the count
// in its "PanelNumReg".
void Activar_Acciones_Registro(QWidget *ventana, qint64 registros, const tDerechos &derechos);

class TFormPrincipal : public tFormBase<QMainWindow>
{
    Q_OBJECT

public:
    explicit TFormPrincipal(QWidget *propietario = nullptr);
    ~TFormPrincipal() override;

    // Handed over by the start-up: the settings are used for the first time by this version.
    void Fijar_Datos_Arranque(bool actualizada);

    // --- Modules (pages 0 Pets, 1 Diary, 2 Pictures)
    // The module commands: only after start-up, bringing the program back from the tray first.
    void Accion_Modulo(int pagina);
    void Abrir_Modulo(int pagina);
    void Cerrar_Modulo(int pagina, bool activarVecino);
    void Cerrar_Modulos();
    void Cerrar_Modulo_Activo();
    QWidget *Ventana_Modulo(int pagina) const;
    QWidget *Funcion_Activa() const { return m_funcionActiva; }
    int Pagina_Activa() const;

    // --- State refresh
    void Aplicar_Ajustes();
    void Refrescar_Titulo();
    void Refrescar_Estado();
    void Refrescar_Acciones();
    void Activar_Acciones_Modulo();

    // --- Skins
    QStringList Skins() const;
    void Elegir_Skin(int indice);

    // --- Tray
    void Minimizar_A_Bandeja();
    void Restaurar_De_Bandeja();
    bool En_Bandeja() const { return m_enBandeja; }
    QSystemTrayIcon *Icono_Bandeja() const { return m_bandeja; }
    // A later copy of the program asked this one to come forward.
    void Atender_Peticion_Restaurar();

    // --- Messages from other parts
    void Pedir_Refresco_Datos();        // data changed by another user: refreshed when idle
    void Cerrar_Sin_Preguntar();        // the program closes itself without questions
    void Fin_Sesion();                  // the system ends the session (SIGTERM): closes likewise
    bool Filtrar_Error(const std::exception &e); // lost server connection

    // --- State
    bool Arranque_Hecho() const { return m_arranqueHecho; }
    bool Mostrada() const { return m_mostrada; }
    bool Cierre_Hecho() const { return m_cierre.Ejecutada(); }
    bool Conexion_Perdida() const { return m_conexionPerdida; }
    void Mostrar_Ayuda_Contexto(int contexto);

Q_SIGNALS:
    // The close work has been done: the program can end.
    void programaCerrado();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    void moveEvent(QMoveEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    bool event(QEvent *evento) override;
    QMenu *createPopupMenu() override;

private:
    // Creation
    void crearComponentes();
    void crearBarraEstado();
    void crearBandeja();
    void prepararAcciones();
    void prepararModulos();
    template <class Hacer>
    void alDisparar(QAction *accion, Hacer hacer);
    void conectarAcciones();
    void conectarModulos();
    void conectarComandos();
    void conectarAyudaVistaYBandeja();
    void conectarAplicacion();
    void prepararSecuenciaCierre();

    // First show and post-start work
    void primeraVista();
    bool pasosPrimeraVista();
    void aplicarUbicacionGuardada();
    void trabajoPostArranque();
    void recordarBackup();
    void avisosPrimeraEjecucion();

    // Modules
    void abrirModuloInterno(int pagina);
    QWidget *crearVentanaModulo(int pagina);
    void activarPagina(int pagina);
    void desactivarModulo();
    void fusionarMenus(QWidget *ventana);
    void quitarMenusFusionados();
    void refrescarBarraModulos();
    void marcarBotonesModulo();

    // Settings, view, skins
    void cambiarVista(QAction *item, bool marcado);
    void aplicarVistaBarras();
    void refrescarCandado();
    void llenarMenuSkins();
    void aplicarSkin();
    void refrescarReloj();

    // Commands
    void comandoNoDisponible(const QString &accion);
    bool ejecutarServicio(const std::function<void()> &servicio, QAction *accion);
    void comandoBackup();
    void comandoRestore();
    void comandoMantenimiento(bool compactar);
    void comandoLimpiarBdConfig();
    void comandoBorrarRegistrosPrueba();
    void comandoOpciones(const QString &pagina);
    void comandoConectar();
    void comandoDesconectar();
    void comandoCalculadora();
    void comandoHerramientaSistema(HerramientaSistema herramienta);
    void comandoConfigImpresora();
    void comandoCentrarVentana();
    void comandoAcercaDe();
    void comandoAccionComun(const QString &nombre);
    void comandoAccionModulo(const QString &nombre);
    void reencriptarDatos();

    // Tray and placement
    void enviarABandeja();
    void guardarLimitesNormales();

    // Close
    bool consultarCierre();
    void guardarUbicacion();
    bool ventanaDelProgramaActiva() const;
    void idle();
    void terminarCambioDatosLocales();

    // Services
    bool conectado() const;
    tDerechos derechos() const;
    bool bandejaDisponible() const;
    QAction *accion(const char *nombre) const;

    std::unique_ptr<Ui::TFormPrincipal> ui;
    std::array<QPointer<QWidget>, NumPaginasModulos> m_modulos;
    std::array<QAction *, NumPaginasModulos> m_accionesModulo{};
    QPointer<QWidget> m_funcionActiva;
    QList<QAction *> m_menusFusionados;
    QMenu *m_menuBdAux = nullptr;          // PopupMenuBdAux
    QMenu *m_menuBandeja = nullptr;        // dxPopupBarraTareas
    QToolButton *m_botonBdsAux = nullptr;  // BtnBdsAux
    QAction *m_separadorConexion = nullptr;
    QLabel *m_hint = nullptr;              // dxBarHint
    QLabel *m_usuario = nullptr;           // dxBarUsuario
    QToolButton *m_candado = nullptr;      // dxBarButtonImgCandado
    QLabel *m_fecha = nullptr;             // dxBarFecha
    QLabel *m_hora = nullptr;              // dxBarHora
    QToolButton *m_iconizar = nullptr;     // dxBarButtonIconizar
    QSystemTrayIcon *m_bandeja = nullptr;  // NotifyIcon
    QActionGroup *m_grupoSkins = nullptr;
    QTimer *m_timerHora = nullptr;         // TimerHora
    QTimer *m_timerIdle = nullptr;
    QPointer<QWidget> m_calculadora;
    tProgramasSistema *m_programasSistema = nullptr;
    QList<tSkin> m_skins;
    tSecuenciaCierre m_cierre;

    bool m_arranqueHecho = false;
    bool m_mostrada = false;
    bool m_primeraVistaHecha = false;
    bool m_cerrando = false;
    bool m_forzado = false;
    bool m_finSesion = false;
    bool m_enBandeja = false;
    bool m_menuBandejaUtil = false;
    int m_contadorBandeja = 0;
    bool m_maximizarAlRestaurar = false;
    bool m_calculadoraVisible = false;
    bool m_refrescarDatos = false;
    bool m_conexionPerdida = false;
    bool m_actualizada = false;
    bool m_ubicacionAplicada = false;
    bool m_fueraDeVista = false;           // moved out of sight to start in the tray
    QRect m_geometriaAntesDeBandeja;
    bool m_aplicandoAjustes = false;
    bool m_opcionesAbiertas = false;
    QString m_sufijoTitulo;
};

} // namespace vandolin

#pragma once
// The Options window: the modal window in which the user edits the settings record.  It edits
// the process-wide record (Opciones()) in place and writes the settings file on OK; any other
// close puts the record back as it was when the window was shown (the password store aside).
//
// Pages (objectName, Spanish caption): tsServidor "Servidor" (multi-user installs only),
// tsGeneral, tsVentanas (subpages tsTodas, tsImagenes, tsAgenda, tsCamposReferenciados,
// tsInformes), tsApariencia (subpages tsFuentes, tsColores), tsDirectorios (single-user
// installs only), tsInicio, tsSeguridad.  Every control carries the name of its field with a
// kind prefix: Chk (check box), Ed (edit), Cb (list), Rg (group of choices), Spin, Fnt (font
// box), Clr (colour box), Btn (button).
//
// The common dialogs (font, colour, folder) go through Dialogos_Opciones(), so that tests can
// answer them; the program password through Servicios_Password_Opciones() (OpcionesCore.h).

#include "settings/OpcionesCore.h"
#include "shell/FormBase.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vandolin {

// The dialogs the window opens.  Each defaults to the platform's dialog; a test replaces them.
struct tDialogosOpciones
{
    // Font dialog on a font; efectos: effects (underline, strike-out) allowed, tamanoMin/Max:
    // size range (0: any).  Nothing when cancelled.
    std::function<std::optional<QFont>(QWidget *padre, const QFont &fuente, bool efectos,
                                       int tamanoMin, int tamanoMax)> elegirFuente;
    std::function<std::optional<QColor>(QWidget *padre, const QColor &color)> elegirColor;
    // Folder picker (title, label, start folder); nothing when cancelled.
    std::function<std::optional<QString>(QWidget *padre, const QString &etiqueta,
                                         const QString &inicio)> elegirCarpeta;
    // The countries offered for new contacts: key and name, in the order shown.
    std::function<QList<QPair<qint64, QString>>()> leerPaises;
};
tDialogosOpciones &Dialogos_Opciones();

// A stored font as a QFont (size in points, styles) and back (colour and character set kept
// from `base`).
QFont Fuente_Qt(const trFuente &fuente);
trFuente Fuente_Opciones(const QFont &fuente, const trFuente &base);

class TFormOpciones : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormOpciones(QWidget *propietario = nullptr);
    ~TFormOpciones() override;

    // The page to show first instead of the remembered one (by objectName, e.g. tsSeguridad).
    void Fijar_Pagina_Inicial(const QString &pagina) { m_paginaInicial = pagina; }
    // The current page's objectName.
    QString Pagina_Actual() const;
    // Goes to a page by name (runs the page change: the security check included).
    void Ir_A_Pagina(const QString &pagina);

    // The window's commands, also reachable by their buttons.
    void Aceptar();
    void Valores_Defecto();                       // "De&fecto"
    void Propagar_Fuente();                       // "&Propagar tipo de fuente general"
    void Inicializar_Apariencia(ModoFuentesColores modo);
    void Nueva_Password();
    void Quitar_Password();

    // Page memory of the session (page, Ventanas subpage, Apariencia subpage).
    static void Olvidar_Paginas();

    void AplicarOpciones() override;

protected:
    void showEvent(QShowEvent *evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    struct tCaja;
    // creation
    void crearComponentes();
    QWidget *crearServidor();
    QWidget *crearGeneral();
    QWidget *crearVentanas();
    QWidget *crearTodas();
    QWidget *crearImagenes();
    QWidget *crearAgenda();
    QWidget *crearReferenciados();
    QWidget *crearInformes();
    QWidget *crearApariencia();
    QWidget *crearFuentes();
    QWidget *crearColores();
    QWidget *crearDirectorios();
    QWidget *crearInicio();
    QWidget *crearSeguridad();
    QCheckBox *casilla(const char *nombre, const QString &texto, bool trOpciones::*campo);
    QLineEdit *edicion(const char *nombre, int longitud, QString trOpciones::*campo);
    QGroupBox *grupoOpciones(const char *nombre, const QString &titulo, const QStringList &textos,
                             qint32 trOpciones::*campo, int base);
    QLineEdit *cajaFuente(const char *nombre, trFuente trOpciones::*campo, bool efectos,
                          int tamanoMin = 0, int tamanoMax = 0);
    QLineEdit *cajaColor(const char *nombre, tColor trOpciones::*campo);
    void conectarComandos();

    // show / load / store
    void prepararPaginas();
    void cargarControles();
    void cargarCajas(bool fuentes, bool colores);
    void cargarSeguridad();
    void guardarControles();
    void pintarCaja(const tCaja &caja);
    void refrescarHabilitados();
    void cambioPagina();
    bool concederSeguridad();
    void alCambiarBorrado();
    void alCambiarPasswordExclusiva(QCheckBox *marcada);
    void abrirCaja(tCaja &caja);
    void buscarCarpeta();
    void limpiarPais();
    void cargarPaises();
    int anchoPantalla() const;

    struct tEnlaceBool { QCheckBox *control; bool trOpciones::*campo; };
    struct tEnlaceTexto { QLineEdit *control; QString trOpciones::*campo; };
    struct tEnlaceGrupo { QButtonGroup *grupo; qint32 trOpciones::*campo; int base; };
    struct tCaja
    {
        QLineEdit *control;
        bool fuente;
        trFuente trOpciones::*campoFuente;
        tColor trOpciones::*campoColor;
        bool efectos;
        int tamanoMin, tamanoMax;
        trFuente valorFuente;
        tColor valorColor;
    };

    std::vector<tEnlaceBool> m_bools;
    std::vector<tEnlaceTexto> m_textos;
    std::vector<tEnlaceGrupo> m_grupos;
    std::vector<tCaja> m_cajas;

    QTabWidget *m_paginas = nullptr;
    QTabWidget *m_subVentanas = nullptr;
    QTabWidget *m_subApariencia = nullptr;
    QWidget *m_tsServidor = nullptr;
    QWidget *m_tsDirectorios = nullptr;
    QWidget *m_tsAgenda = nullptr;
    QWidget *m_tsFuentes = nullptr;
    QWidget *m_tsColores = nullptr;
    QComboBox *m_posBotonera = nullptr;
    QComboBox *m_skin = nullptr;
    QComboBox *m_pais = nullptr;
    QLineEdit *m_pixelsDiario = nullptr;
    QLineEdit *m_pixelsMascotas = nullptr;
    QLineEdit *m_usuario = nullptr, *m_direccion = nullptr, *m_puerto = nullptr, *m_host = nullptr;
    QAbstractButton *m_internet = nullptr;
    QLineEdit *m_dirBackup = nullptr;
    QSpinBox *m_diasBackup = nullptr;
    QLabel *m_lblDias1 = nullptr, *m_lblDias2 = nullptr;
    QPushButton *m_btnPassword = nullptr, *m_btnQuitarPassword = nullptr;
    QPushButton *m_btnLimpiar = nullptr, *m_btnBuscar = nullptr, *m_btnApariencia = nullptr;
    QPushButton *m_btnFuentesDefecto = nullptr, *m_btnColoresDefecto = nullptr;
    QPushButton *m_btnAceptar = nullptr;
    QGroupBox *m_grupoBackup = nullptr, *m_grupoEncriptar = nullptr;

    trOpciones m_copia;
    QString m_paginaInicial;
    int m_paginaAnterior = 0;
    bool m_seguridadPedida = false;   // PasswordSeguridad as it was when the window was shown
    bool m_seguridadConcedida = false;
    bool m_cargando = false;
    bool m_preparada = false;
    bool m_terminada = false;
};

// Fills Servicios_Principal().abrirOpciones: the window on the given page ("Seguridad" or
// empty), true after OK.  Call once at start-up.
void Registrar_Opciones();

} // namespace vandolin

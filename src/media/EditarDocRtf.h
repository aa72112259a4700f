#pragma once
// The word processor window (TFormEditarDocRtf): a record's document or a free-standing RTF or
// text file in a QTextEdit, with body, header and footer, the title with its modified and
// auto-saved marks, auto-save with crash recovery, saving into the record or to files,
// printing of selected pages and PDF output.

#include "media/EditarDocRtfCore.h"
#include "media/AccionesProcesador.h"
#include "media/EsquemaDocRtf.h"
#include "shell/FormBase.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMenu;
class QPagedPaintDevice;
class QPrintPreviewDialog;
class QToolBar;
class QTabBar;
class QTextDocument;
class QTextEdit;
class QTimer;

namespace vandolin {

class tDataset;
struct tSeleccionImpresion;
class TFormEditarDocRtfPages;
class tAccionesProcesador;
class tEditorDocRtf;
class tReglaDocRtf;

struct tParametrosDocRtf
{
    int modo = 1;                   // 0 view, 1 and 2 edit, 3 view (grey)
    tDataset *datos = nullptr;      // the record's data set; none: a file document
    QString campo = QStringLiteral("mDocRtf");
    QString titulo;
    bool grabarAlAceptar = false;   // post the record after OK
    bool dobleClicCierra = false;   // a double click closes a record document
    QString fichero;                // a file document to open first
};

class TFormEditarDocRtf : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormEditarDocRtf(const tParametrosDocRtf &parametros, QWidget *padre = nullptr);
    ~TFormEditarDocRtf() override;

    // What the window asks of the outside world; tests replace them.
    std::function<QDateTime()> reloj;
    std::function<QString(const QString &titulo, const QString &inicial, const QString &filtro)> elegirFicheroGuardar;
    std::function<QString(const QString &titulo, const QString &inicial, const QString &filtro)> elegirFicheroAbrir;
    std::function<bool()> esVentanaActiva;
    std::function<bool(const QString &destino)> abrirVinculo;
    // Shows the print-pages dialog; false when cancelled.  Empty: the real dialog.
    std::function<bool(TFormEditarDocRtfPages &dialogo)> mostrarDialogoPaginas;
    // Where printed pages go; empty: the default printer.
    std::function<QPagedPaintDevice *()> impresora;
    // Shows the print preview; empty: runs it modally.
    std::function<void(QPrintPreviewDialog &vista)> mostrarVistaPrevia;

    QTextEdit *Editor() const;
    QTextDocument *Cuerpo() const { return m_documentos[0]; }
    QTextDocument *Cabecera() const { return m_documentos[1]; }
    QTextDocument *Pie() const { return m_documentos[2]; }
    bool Modificado() const { return m_estado.modificado; }
    bool Autoguardado() const { return m_estado.autoguardado; }
    bool Solo_Lectura() const;
    QString Fichero() const { return m_estado.fichero; }
    QString Panel_Estado(int panel) const;
    // The caret's page (1-based) and, in `total`, the page count, on A4 pages.
    int Pagina_Del_Cursor(int *total = nullptr) const;
    // The paper pages are laid out on (document units): the default printer's when it was read.
    QSizeF Papel() const { return m_papel; }
    void Fijar_Papel(QSizeF papel) { m_papel = papel; }
    tAccionesProcesador *Acciones() const { return m_acciones; }
    QToolBar *Barra(tBarraHerramientas barra) const { return m_barras[int(barra)]; }
    // The area the toolbars are docked in (rows of the top edge; a bar can be dragged along
    // its row or to another row).
    QMainWindow *Zona_Barras() const { return m_zonaBarras; }
    tEditorDocRtf *Control_Texto() const { return m_editor; }
    tReglaDocRtf *Regla() const { return m_regla; }

    // The view as the "View" menu sets it; each change shows at once and is kept in the
    // settings block when the window closes.
    const tOpcionesProcesador &Opciones_Procesador() const { return m_opciones; }
    void Fijar_Ver(tVistaProcesador vista, bool valor);
    void Fijar_Disposicion(int disposicion); // 0 normal, 1 with page breaks, 2 page, 3 full page
    void Fijar_Zoom(int zoom);               // 0 100%, 1 page width, 2 full page
    void Fijar_Centimetros(bool centimetros);

    // The commands.
    bool Guardar_Y_Salir();
    bool Guardar();
    bool Guardar_Como();
    bool Nuevo();
    bool Abrir();
    bool Cargar_Fichero(const QString &fichero);
    bool Insertar_Fichero(const QString &fichero); // at the caret; the file name stays
    bool Insertar_Fichero_Elegido();
    bool Imprimir_Paginas();
    bool Crear_Pdf();
    void Editar_Area(int area); // 0 body, 1 header, 2 footer
    void Fijar_Periodo_Autoguardado(int milisegundos);
    // Header and footer: their print mode, and loading or saving one of them (1 header, 2
    // footer) as an RTF file; the commands without a file ask for one.
    tModoCabeceraPie Modo_Cabecera_Pie() const;
    void Fijar_Modo_Cabecera_Pie(tModoCabeceraPie modo);
    bool Cargar_Cabecera_Pie(int area, const QString &fichero);
    bool Guardar_Cabecera_Pie(int area, const QString &fichero);
    bool Cargar_Cabecera_Pie(int area);
    bool Guardar_Cabecera_Pie(int area);
    // The table of contents and the outline numbering, each after its question.
    bool Crear_Actualizar_Indice();
    bool Esquema_Legal();
    bool Esquema_Por_Defecto();
    // The print preview of the body with header and footer, in its stored placement; the
    // placement, state and zoom are stored back when it closes.
    void Vista_Previa();
    int Periodo_Autoguardado() const { return m_periodo; }

    // The timers' work, callable directly.
    void Autoguardar();
    void Refrescar_Titulo();
    // On the first paint: offers to keep a document left by an earlier session.
    void Comprobar_Autoguardado_Previo();

    // The body with its header and footer, as printed.
    tDocumentoImpresion Documento_Impresion() const;

protected:
    void done(int resultado) override;
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void crearComponentes();
    void crearMenus();
    void crearMenuVer(QMenu *ver);
    QActionGroup *crearGrupoVer(QMenu *menu, const QList<std::pair<const char *, const char *>> &opciones,
                                const std::function<void(int)> &elegir);
    void marcarMenuVer();
    void aplicarVista();
    void actualizarRegla();
    void aplicarFuenteDefecto();
    void guardarFilasBarras();
    void aplicarOpciones();
    void guardarOpcionesProcesador();
    void cargarRegistro();
    void crearBarras();
    void colocarBarras();
    void repartirBarrasNuevas(int ancho);
    void despuesDeCargar();
    bool preguntarEsquema(const QString &pregunta, tEstiloEsquema estilo);
    void colocarVistaPrevia(QPrintPreviewDialog &vista);
    void guardarVistaPrevia(const QPrintPreviewDialog &vista);
    void alCambiar();
    void marcarGuardado();
    void terminarAutoguardado();
    void reiniciarTemporizador();
    bool preguntarDescartar(const QString &pregunta);
    bool guardarEn(const QString &fichero);
    bool leerFichero(const QString &fichero, bool insertar);
    QByteArray documentoRtf() const;
    QString carpetaInicial() const;
    void abrirEnlace(const QString &href);
    void actualizarAcciones();
    void mostrarEstado(const QString &texto);
    QDateTime ahora() const;

    tParametrosDocRtf m_parametros;
    tEstadoDocRtf m_estado;
    tOpcionesProcesador m_opciones;
    tEditorDocRtf *m_editor = nullptr;
    tReglaDocRtf *m_regla = nullptr;
    QTextDocument *m_documentos[3] = {};
    int m_area = 0;
    QTabBar *m_areas = nullptr;
    QSizeF m_papel;
    tAccionesProcesador *m_acciones = nullptr;
    QToolBar *m_barras[NumBarrasProcesador] = {};
    QMainWindow *m_zonaBarras = nullptr;
    std::array<QAction *, size_t(tVistaProcesador::Numero)> m_accionesVer{};
    QActionGroup *m_disposiciones = nullptr, *m_zooms = nullptr, *m_unidades = nullptr;
    QActionGroup *m_modosCabeceraPie = nullptr;
    QLabel *m_paneles[4] = {};
    QTimer *m_temporizadorTitulo = nullptr;
    QTimer *m_temporizadorAutoguardado = nullptr;
    QTimer *m_temporizadorPagina = nullptr;
    int m_periodo = 0;
    bool m_cargando = false;
    bool m_primeraVista = true;
    bool m_cerrando = false;
    QActionGroup *m_periodos = nullptr;
    QMenu *m_menuAutoguardado = nullptr;
    QAction *m_accGuardarSalir = nullptr, *m_accGuardar = nullptr, *m_accGuardarComo = nullptr,
            *m_accNuevo = nullptr, *m_accAbrir = nullptr, *m_accInsertar = nullptr,
            *m_accImprimir = nullptr, *m_accPdf = nullptr;
};

// Opens the window modally and frees it; true when it closed with OK.  With a record, OK and
// `grabarAlAceptar`, the record is posted when it is being edited or inserted.  Only one such
// window exists at a time (a second call returns false at once).
bool Abrir_Documento_Rtf(const tParametrosDocRtf &parametros, QWidget *padre = nullptr);
// A record's document: the title from the module's and the record's names.
bool Abrir_Documento_Registro_Rtf(int modo, tDataset *datos, const QString &campo = QStringLiteral("mDocRtf"),
                                  QWidget *padre = nullptr);
// A file document (an empty name: a new document).
bool Abrir_Fichero_Rtf(const QString &fichero = QString(), QWidget *padre = nullptr);
// The live window, or null.
TFormEditarDocRtf *Procesador_Abierto();

// Fills the main window's word-processor command and the shared actions' document hook.
void Registrar_Procesador();

} // namespace vandolin

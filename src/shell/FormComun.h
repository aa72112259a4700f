#pragma once
// The shared-services window: never shown, created once at start and kept for the whole run.
// It holds the record actions and menus every function window links into its toolbars and
// grids (they act on the active function window), the attachment actions behind the
// information tabs (a record's document, spreadsheet and picture), the memo menu, the print
// styles, and the helpers module windows and record dialogs share.
//
// The windows that other parts of the program provide (word processor, spreadsheet editor,
// image viewer and printing, text search, record locate, telephone dialer) come in through
// Servicios_Comun(); an empty member is a step skipped or a command reported as unavailable.

#include "shell/FormBase.h"
#include "shell/FormComunCore.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QTabWidget;
class QTextEdit;

namespace vandolin {

class tDataset;
class tDataSource;
class tFormMdi;
class tVistaHojaCalc;

// What the spreadsheet editor is given for a record's workbook (mode 0 view, 1 edit, 2 new).
struct tParametrosHojaCalc
{
    int usuario = 0;
    QString titulo;
    QObject *estilos = nullptr;
    qint64 registro = 0;
    int funcion = 0;               // the Pictures module is given as the Diary
    tDataset *tabla = nullptr;     // BdBlobs (null without a record)
    int modo = 1;
    std::function<QString()> pie;
    std::function<QString()> cabecera;
};

struct tServiciosComun
{
    // The word processor on a record's document field (`modo` 0 view, 1 edit, with the dataset
    // in edit state); true when it closed with OK.  It writes the field and never posts.  The
    // word processor fills it; until then a plain rich-text window stands in.
    std::function<bool(int modo, tDataset *dataset, const QString &campo, const QString &titulo, bool maximizar)>
        AbrirProcesadorTextos;
    // The spreadsheet editor; true when it closed with OK.  `hojaCalcAbierta`: it is open now.
    std::function<bool(const tParametrosHojaCalc &)> editarHojaCalc;
    std::function<bool()> hojaCalcAbierta;
    // The preview of a window's workbook with a title.
    std::function<void(QWidget *libro, const QString &titulo)> imprimirHojaCalc;
    // The preview of a document with a title.
    std::function<void(const QString &documento, const QString &titulo)> imprimirDocRtf;
    // The image viewer over a module's records and the printing of one picture.
    std::function<void(tDataSource *fuente, const QString &formatoTitulo, const QString &campoNombre,
                       const QString &campoImagen, const QString &cabecera, const QString &pie)>
        verImagenes;
    std::function<void(const QImage &imagen, const QString &titulo, const QString &cabecera, const QString &pie)>
        imprimirImagen;
    // The telephone dialer: dials a number for a party.
    std::function<void(const QString &parte, const QString &numero)> llamarTelefono;
    // The text search over a module's records (`repetir`: the last search again) and its text.
    std::function<void(tDataset &dataset, QAbstractItemView *grid, bool repetir)> buscarTexto;
    std::function<QString()> textoBusqueda;
    // The locate dialog; the key of the chosen record, 0 or less when none.
    std::function<qint64(const QString &campo, const QString &etiqueta, const QString &filtroActivo,
                         const QString &filtroDataset)>
        localizarRegistro;
    // The picture-open dialog (title, initial folder, filter); empty when cancelled.  Empty
    // member: the system's file dialog.
    std::function<QString(const QString &titulo, const QString &carpeta, const QString &filtro)> elegirImagen;
};

tServiciosComun &Servicios_Comun();

class TFormComun : public tFormBase<QWidget>
{
    Q_OBJECT

public:
    explicit TFormComun(QWidget *propietario = nullptr);
    // Writes the print styles back to their file.
    ~TFormComun() override;

    // The shared actions and menus by name (null when there is none of that name).
    QAction *Accion(const QString &nombre) const;
    QMenu *Menu(const QString &nombre) const;
    const QList<tEstiloImpresion> &Estilos_Impresion() const { return m_estilos; }
    // The shared record actions' states for the active window's count and rights.
    void Activar_Acciones_Comunes(qint64 registros, const tDerechos &derechos);

    // --- key forwarding
    // Installs (or removes) the search, repeat-search and locate keys on a window.
    void Instalar_Teclas_Comunes(QWidget *ventana, bool activar);
    // Runs the first of those actions whose shortcut is the key; true when one ran.
    bool Tecla_Comun(const QKeyEvent &evento);

    // --- information tabs
    void Preparar_Tabs_Info(QTabWidget *pagina, bool aplicar);
    void Marcar_Tab_Info(tDataset *dataset, QWidget *tab, const QString &campo);
    void Cambiar_Tab_Info(tDataset *dataset, QTabWidget *pagina);
    static void Marcar_Menu_Info(QMenu *menu, QTabWidget *pagina);
    static void Ajustar_Ancho_Info(QWidget *pagina, QWidget *control);
    static void Ajustar_Alto_Info(QWidget *pagina, QWidget *control);
    // The marker of a tab: 0 content, -1 none.
    static int Marca_Tab(const QWidget *tab);

    // --- documents
    void Preparar_DocRtf_Lectura(QTextEdit *control);
    void Preparar_DocRtf_Edicion(QTextEdit *control);
    bool Abrir_DocRtf(int modo, tDataset *dataset, const QString &campo);
    static void Hint_DocRtf(QWidget *control, tDataset *dataset);
    static void Hint_Memo(QWidget *control, tDataset *dataset, const QString &campo);

    // --- spreadsheets
    bool Existe_Blob(int tipo, tDataset *dataset) const;
    bool Abrir_HojaCalc(int modo, tDataset *dataset);
    // A function window's book: read-only, with the spreadsheet menu as its popup menu.
    void Preparar_HojaCalc(tVistaHojaCalc *libro);

    // --- popup menus of the function windows
    // Gives a control a popup menu: a right click (or the menu key) opens it there.
    static void Asignar_Menu(QWidget *control, QMenu *menu);
    // Attaches the popup menus to a function window's components of conventional names:
    // "pcInfo" gets the window's own "MenuInfo", "mDocRtf" the document menu, "cxSSBook" the
    // spreadsheet menu, "Imagen" and "tsImagen" the picture menu; the window's submenus
    // "OpcVerBarras" (its toolbars) and "OpcMenuVentanaInfo" (the items of "MenuInfo") are
    // filled.  Components in windows hosted by it (its record dialog) are not its own and are
    // left alone; missing components are skipped.  Running it again changes nothing.
    void Enlazar_Menus_Funcion(QWidget *ventana);
    // Fills a window's toolbar submenu from the shared view-toolbars menu: one check item per
    // toolbar the window has (checked while it is visible); choosing one shows or hides that
    // toolbar of this window.
    void Llenar_Menu_Ver_Barras(QMenu *menu, QWidget *ventana);

    // --- pictures
    static void Mostrar_Imagen(tDataset *dataset, QLabel *imagen, QLabel *etiqueta, bool conHint);
    // Loads a picture chosen by the user into the "Imagen" field of a dataset in edit state;
    // the chosen file, empty when none.
    QString Cargar_Imagen(tDataset &dataset, QLabel *imagen, QLabel *etiqueta);
    // The picture stretched so that its largest side is at most `maximo`.
    static QImage Reducir_Imagen(int maximo, const QImage &imagen);
    // The bytes stored for a picture file loaded in a module (the reduction rule and JPEG
    // conversion); throws when the file is not a picture.
    static QByteArray Bytes_Imagen_Para_Guardar(const QByteArray &fichero, int ladoMaximo);

    // --- small helpers
    QString Texto_Cabecera_Informes() const;
    QString Texto_Pie_Informes() const;
    void Poner_Grip(QWidget *panel);
    void Llamar_Telefono(const QString &parte, const QString &numero);
    bool Confirmar_Borrado(const QString &descripcion);
    // Gives a memo control the shared memo menu and its two shortcuts.
    void Preparar_Memo(QWidget *control);

    // --- menu states (run when the menus open)
    void Actualizar_Menu_DocRtf();
    void Actualizar_Menu_HojaCalc();
    void Actualizar_Menu_Imagen();
    void Actualizar_Menu_Memo();
    void Actualizar_Ver_Barras();
    // The memo menu on a control (null: the focused control).
    void Abrir_Menu_Memo(QWidget *control, const QPoint &posicion);

Q_SIGNALS:
    // A record's spreadsheet was added, changed or deleted through the shared actions
    // (`funcion` is the module it is kept under).
    void hojaCalcCambiada(int funcion, qint64 registro);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void crearAcciones();
    void crearMenus();
    void crearMenuMemo();
    void conectarAcciones();
    void cargarEstilos();
    QAction *nuevaAccion(const char *nombre, const char *texto, const char *atajo = nullptr, int tag = 0);
    QMenu *nuevoMenu(const char *nombre, const QList<const char *> &elementos);
    void enviar(int mensaje, int parametro = 0);
    void verBarra(const char *barra);

    // attachments of the active window
    void verDocRtf();
    void editarDocRtf();
    void eliminarDocRtf();
    void imprimirDocRtf();
    void accionHojaCalc(int tag);
    void despuesCambioHojaCalc(tDataset &dataset);
    void nuevaImagen();
    void eliminarImagen();
    void verImagen();
    void imprimirImagen();
    void accionMemo(const QString &nombre);

    QList<tEstiloImpresion> m_estilos;
    QPointer<QWidget> m_destinoMemo;
    QImage m_grip;
};

// The shared-services window of the program (null before it is created and after it goes).
TFormComun *FormComun();

// Fills the main window's hook for the shared actions and the data module's memo hook.
void Registrar_Comun();

// Writes to the current record of a module dataset: through its working copy when the module
// query must not be edited itself (a document always while browsing, a picture only when the
// result is read-only), else directly; nothing when the working copy does not hold the record
// or the module has none.  `escribir` fills the record in edit state; the record is posted
// when it returns true and cancelled otherwise (also when it throws).  True when posted.
bool Escribir_Registro_Modulo(tDataset &modulo, bool imagen, const std::function<bool(tDataset &)> &escribir);

} // namespace vandolin

#pragma once
// The record-module windows of the main window's pages (Pets, Diary, Pictures) share one
// layout: a title bar with the record counter, the record actions, a filter bar and the record
// grid over the module query, optionally with an information panel below it.  tFormModulo
// builds it; each module names its grid columns, adds the lists of its filter bar and opens its
// record dialog.
//
// The filter bar gives the module filter of the data module: each active part in parentheses,
// joined by " and ", in the order lists, year, name.  The module filter never outlives the
// window: closing it empties the filter and leaves the query unfiltered for the next window.
//
// Registrar_Modulos plugs the module windows into the main window and the data module.

#include "grids/ModeloGrid.h"
#include "modules/TablaAuxiliar.h"
#include "shell/FormMdi.h"

#include <QComboBox>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace vandolin {

class tModeloGrid;
class tVistaHojaCalc;
class tVistaTabla;
class tVistaVertical;
struct trEstadoModulo;

// The delay between the last keystroke in a name filter and the filtering.
inline constexpr int RetardoFiltroNombre = 500;
// The delay between the current record settling and the loading of its spreadsheet.
inline constexpr int RetardoHojaCalcInfo = 350;
// The height the information panel starts with.
inline constexpr int AltoPanelInfo = 320;
// The years of the year filters.
inline constexpr int PrimerAnioFiltro = 1900;
inline constexpr int UltimoAnioFiltro = 2099;

// The module filter a name filter gives: the name field contains the text (empty: no filter).
QString Filtro_Modulo_Nombre(const QString &campo, const QString &texto);
// Joins the parts of a module filter: each non-empty part in parentheses, joined by " and ".
QString Unir_Filtro_Modulo(const QStringList &partes);
// The items of a year filter: each year followed by one blank.
QStringList Elementos_Filtro_Anio();
// The size of a picture for the information panels: "%.1f Kbytes", empty for no picture.
QString Texto_Kbytes(qint64 bytes);

// The items of a filter list: name and key.
using tElementosLista = QVector<QPair<QString, qint64>>;
// The names and keys of a module's records, read from its table and sorted by name.
tElementosLista Elementos_Tabla(const QString &tabla, const QString &condicion = QString());

// A drop-down list of the filter bar: Backspace or "." asks for its filter to be removed
// (borrada), and a list that drops down with nothing chosen highlights its preselected row.
class tComboFiltro : public QComboBox
{
    Q_OBJECT

public:
    explicit tComboFiltro(QWidget *padre = nullptr);
    void Fijar_Preseleccion(int fila) { m_preseleccion = fila; }
    void showPopup() override;

Q_SIGNALS:
    void borrada();

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    int m_preseleccion = -1;
};

class tFormModulo : public tFormMdi
{
    Q_OBJECT

public:
    // `campos`: the fields of the grid's columns, in order.
    tFormModulo(QWidget *propietario, int funcion, const QStringList &campos);
    // The columns with their visibility.
    tFormModulo(QWidget *propietario, int funcion, const QVector<tColumnaLista> &columnas);
    ~tFormModulo() override;

    tModeloGrid *Modelo() const { return m_modelo; }
    tVistaTabla *Grid() const { return m_grid; }
    // Filters the module by the text of the name filter now (with the other filters).
    void Aplicar_Filtro_Nombre();

    // --- filter bar
    // The module filter the bar gives now.
    QString Filtro_Barra() const;
    // Makes the bar's filter the module filter; the query is rebuilt only when it changes.
    void Aplicar_Filtros();
    // Removes every filter of the bar at once (after the window's question).
    void Suprimir_Filtros();
    // The key chosen in a filter list (by its objectName), 0 when none.
    qint64 Clave_Filtro(const QString &lista) const;

    // --- records
    void Comando_Registro(ComandoRegistro comando) override;
    // The key of the current record of the grid, -1 when none.
    qint64 Clave_Actual_Grid() const;
    // Moves the grid to a record by key; false when it does not show it.
    bool Ir_A_Clave(qint64 clave);

    // --- information panel (null when the window has none)
    QTabWidget *Paginas_Info() const { return m_paginas; }
    tVistaVertical *Grid_Vertical() const { return m_vertical; }
    void Siguiente_Pagina_Info();
    // Shows the current record in the panel now; its spreadsheet follows once the record has
    // settled (RetardoHojaCalcInfo).
    void Refrescar_Info();
    // The panel's read-only book with the current record's spreadsheet ("cxSSBook").
    tVistaHojaCalc *Libro_Info() const { return m_libro; }
    // The record whose spreadsheet the book shows: -1 while none has been read for the
    // current record yet.
    qint64 Clave_HojaCalc_Info() const { return m_claveHojaCalc; }
    // The information menu ("MenuInfo"): one radio item per page of the panel, its index as tag.
    QMenu *Menu_Info() const { return m_menuInfo; }
    // The window's toolbar submenu ("OpcVerBarras").
    QMenu *Menu_Ver_Barras() const { return m_menuVerBarras; }
    // Opens the current record's link as the information page shows it (nothing when empty).
    void Ejecutar_Vinculo();

protected:
    // Opens the module's dialog (mode 0 view ... 3 delete); the records have been checked.
    virtual void Abrir_Dialogo(int modo, bool copia);
    // Runs after the panel has shown the current record (windows with controls of their own).
    virtual void Info_Refrescada() {}
    // The link's run button on the information page ("BtnAccionInfo"), also on the link row of
    // the vertical grid; enabled while the record has a link.
    void Agregar_Boton_Vinculo();
    // The Diary's information panel (its entries' fields, notes and picture), shared by the Diary
    // and the album; `estado` keeps the panel's state (null: the window keeps its own).
    void Agregar_Panel_Info_Diario(trEstadoModulo *estado);
    // The fields of the information page's labelled rows (field name and caption).
    struct tCampoInfo
    {
        QString campo;
        QString titulo;
    };
    // A filter list of the bar (before the year and the name).
    tComboFiltro *Agregar_Filtro_Lista(const QString &nombre, const QString &ayuda, const QString &nombreBoton,
                                       const QString &ayudaBoton, const QString &campo,
                                       const std::function<tElementosLista()> &elementos);
    // The year filter on a date field.
    tComboFiltro *Agregar_Filtro_Anio(const QString &campo);
    // The information panel: the vertical grid's groups (title, fields), the labelled fields
    // of the information page, and where the window keeps its state.
    void Agregar_Panel_Info(const QVector<QPair<QString, QStringList>> &grupos,
                            const QVector<tCampoInfo> &etiquetados, trEstadoModulo *estado);
    // The labelled page's layout, for windows that add controls (the link button).
    QWidget *Pagina_Etiquetada() const { return m_etiquetada; }
    // Restores the filters and the panel from the saved state (or builds the filter from nothing).
    void Restaurar_Estado();
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    struct tFiltroLista;
    QString textoVinculo() const;
    void construir(const QVector<tColumnaLista> &columnas);
    QWidget *crearBarraTitulo();
    QWidget *crearBarraEdicion();
    QWidget *crearBarraFiltros();
    QToolButton *crearBotonQuitar(const QString &nombre, const QString &ayuda);
    QVector<tColumnaGrid> columnas(const QVector<tColumnaLista> &campos) const;
    void quitarFiltro(QComboBox *lista);
    void refrescarAcciones();
    void cargarHojaCalc();
    void crearMenuInfo();
    void prepararPanel();
    void marcarTabs();
    QVariant valorActual(const QString &campo) const;
    void guardarEstado();
    void olvidarFiltro();

    tVistaTabla *m_grid = nullptr;
    tModeloGrid *m_modelo = nullptr;
    QToolBar *m_barraFiltros = nullptr;
    QAction *m_inicioNombre = nullptr;
    QAction *m_inicioAnio = nullptr;
    QLineEdit *m_filtro = nullptr;
    QToolButton *m_quitarNombre = nullptr;
    QTimer *m_timerFiltro = nullptr;
    std::vector<std::unique_ptr<tFiltroLista>> m_listas;
    tComboFiltro *m_anio = nullptr;
    QToolButton *m_quitarAnio = nullptr;
    QString m_campoAnio;
    bool m_filtroOlvidado = false;

    QSplitter *m_divisor = nullptr;
    QTabWidget *m_paginas = nullptr;
    tVistaVertical *m_vertical = nullptr;
    QWidget *m_etiquetada = nullptr;
    QVector<QPair<QString, QLabel *>> m_etiquetas;
    QLabel *m_imagenFicha = nullptr;
    QLabel *m_tamanoFicha = nullptr;
    QPlainTextEdit *m_notas = nullptr;
    QTextEdit *m_documento = nullptr;
    tVistaHojaCalc *m_libro = nullptr;
    qint64 m_claveHojaCalc = -1;
    QLabel *m_imagen = nullptr;
    QTimer *m_timerHojaCalc = nullptr;
    QTimer *m_timerInfo = nullptr;
    QToolBar *m_barraEdicion = nullptr;
    QMenu *m_menuInfo = nullptr;
    QMenu *m_menuVerBarras = nullptr;
    QMenu *m_menuVentanaInfo = nullptr;
    bool m_panelPreparado = false;
    trEstadoModulo *m_estado = nullptr;
};

// Plugs the Pets, Diary and Pictures windows into the main window (page windows and their
// record counts) and tells the data module which grid shows each module query.
void Registrar_Modulos();

} // namespace vandolin

#pragma once
// The spreadsheet editor: one workbook, either a record's attachment (kept in BdBlobs as .xlsx
// bytes, kind 2) or a file on disk, in a modal window.  Modes: 0 view only, 1 edit an existing
// workbook, 2 create a record's new workbook.  It keeps the modified and changed-since-open
// states, asks before discarding changes, keeps 100 undo steps, writes totals below the
// selection, inserts and deletes cells, and prints through the grid printing.

#include "media/LibroCalculo.h"
#include "shell/FormBase.h"
#include "shell/FormComun.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QPageLayout>

#include <deque>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QToolBar;

namespace vandolin {

class tVistaHojaCalc;
struct tTamanoHoja;

// The dialogs the editor asks through; tests replace them.
struct tServiciosHojaCalc
{
    // A file to open (guardar false) or to save (true); empty when cancelled.
    std::function<QString(QWidget *padre, bool guardar, const QString &carpeta)> elegirFichero;
    // How to insert or delete cells; nullopt when cancelled.
    std::function<std::optional<ModoDesplazamiento>(QWidget *padre, bool insertar)> elegirDesplazamiento;
    // A new name for a sheet; empty when cancelled.
    std::function<QString(QWidget *padre, const QString &actual)> pedirNombreHoja;
    // Prints or previews the current sheet of a view with a title.
    std::function<void(tVistaHojaCalc *vista, const QString &titulo, bool imprimir)> imprimir;
    // A colour (nullopt when cancelled).
    std::function<std::optional<QColor>(QWidget *padre, const QColor &actual)> elegirColor;
    // The "Format cells" dialog on the style of the selection's first cell; nullopt when cancelled.
    std::function<std::optional<tEstiloCelda>(QWidget *padre, const tEstiloCelda &estilo, double ejemplo)> formatoCeldas;
    // The "Move or Copy" dialog: the index to place the sheet before (the number of sheets: at
    // the end) and whether to copy it; nullopt when cancelled.
    std::function<std::optional<std::pair<int, bool>>(QWidget *padre, const tLibroCalculo &libro, int hoja)> moverCopiarHoja;
    // One of the hidden sheets' names to show again; -1 when cancelled.
    std::function<int(QWidget *padre, const QStringList &ocultas)> elegirHojaOculta;
    // The page set-up dialog on a page layout; false when cancelled.
    std::function<bool(QWidget *padre, QPageLayout &pagina)> configurarPagina;
};

// The ready-made borders of the "Borders" drop-down.
enum class TipoBordes { Ninguno, Todos, Exterior, Izquierdo, Superior, Derecho, Inferior, GruesoExterior, DobleInferior };
tServiciosHojaCalc &Servicios_Hoja_Calc();

class TFormEditarHojaCalc : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    static constexpr int PasosHistoria = 100;

    explicit TFormEditarHojaCalc(const tParametrosHojaCalc &parametros, QWidget *padre = nullptr);
    ~TFormEditarHojaCalc() override;

    // The window open now (only one at a time), or null.
    static TFormEditarHojaCalc *Abierta();

    tVistaHojaCalc *Vista() const { return m_vista; }
    QAction *Accion(const QString &nombre) const { return m_acciones.value(nombre); }
    QList<QAction *> Acciones_Edicion() const { return m_edicion; }
    bool Modificado() const { return m_modificado; }
    bool Cambiado_Desde_Apertura() const { return m_cambiado; }
    QString Fichero() const { return m_fichero; }
    int Modo() const { return m_p.modo; }
    bool Es_De_Registro() const { return m_p.tabla != nullptr; }
    QString Titulo() const;
    QString Titulo_Impresion() const;

    // --- commands
    bool Guardar_Y_Cerrar();
    bool Guardar_Disco(bool pedirNombre);
    bool Abrir_Fichero();
    void Nuevo();
    void Deshacer();
    void Rehacer();
    // Undoes or redoes several steps at once (the history drop-downs); in one step of the window.
    void Deshacer_Pasos(int pasos);
    void Rehacer_Pasos(int pasos);
    // The history drop-downs show this many entries at most.
    static constexpr int EntradasListaHistoria = 25;
    void Insertar_Celdas();
    void Borrar_Celdas();
    void Insertar_Entero(ModoDesplazamiento modo);
    void Insertar_Hoja();
    void Renombrar_Hoja();
    void Borrar_Hoja();
    void Total(const QString &funcion);
    void Fijar_Area_Impresion();
    void Quitar_Area_Impresion();
    void Imprimir(bool imprimir);
    void Recalcular();
    // Merges the selection (centred unless `centrar` is false), or splits the merged blocks it touches.
    void Combinar(bool combinar, bool centrar = true);
    void Ordenar(bool ascendente);
    void Cambiar_Estilo(const std::function<void(tEstiloCelda &)> &cambio);
    // Hides or shows the selected rows (filas) or columns; locks or unlocks them as the frozen
    // rows at the top or columns at the left.
    void Ocultar(bool filas, bool ocultar);
    void Fijar(bool filas, bool fijar);
    void Copiar(bool cortar);
    void Pegar();
    int Pasos_Deshacer() const { return int(m_deshacer.size()); }

    // --- formatting and sheets
    void Formato_Celdas();
    void Aplicar_Bordes(TipoBordes tipo);
    void Alinear(AlineacionH alineacion);
    void Fijar_Fuente(const QString &fuente);
    void Fijar_Tamano(double puntos);
    void Elegir_Color_Texto();
    // Fits the selected columns (filas false) or rows to their content; gives them back the
    // default size.
    void Autoajustar(bool filas);
    void Tamano_Defecto(bool filas);
    // Keeps row heights or column widths the user dragged on a header, as one step of the
    // history; in view mode they are only shown, never kept.
    void Guardar_Tamanos(const QList<tTamanoHoja> &tamanos);
    void Mover_Copiar_Hoja();
    void Ocultar_Hoja();
    void Mostrar_Hoja();
    void Configurar_Pagina();
    // The page layout of the window's printer (A4 portrait until set up).
    QPageLayout Pagina() const { return m_pagina; }
    // Selects what a typed reference names; a bad one is refused with a message.
    bool Ir_A_Celda(const QString &referencia);
    QLineEdit *Caja_Celda() const { return m_cajaCelda; }
    QLineEdit *Caja_Seleccion() const { return m_cajaSeleccion; }
    QLineEdit *Caja_Texto() const { return m_cajaTexto; }
    QFontComboBox *Caja_Fuente() const { return m_cajaFuente; }
    QComboBox *Caja_Tamano() const { return m_cajaTamano; }

    // Loads the record's workbook (run once the window is visible).
    void Cargar_Registro();

    // Closing asks before discarding changes; OK when nothing was left unsaved.
    void reject() override;
    void done(int resultado) override;

private:
    QAction *nuevaAccion(const QString &nombre, const QString &texto, void (TFormEditarHojaCalc::*orden)(),
                         bool edicion, const QKeySequence &tecla = {});
    void crearAcciones();
    void crearBarras();
    // The view switches: grid, headers, bevelled look, caption bar, buffered paint.
    void crearInterruptoresVista();
    bool entrarCelda(int fila, int columna, const QString &texto);
    // Keeps the book as it is before a change, then marks the change once it is made.
    void guardarPaso();
    void despuesCambio();
    void actualizarEstado();
    bool grabarEnRegistro();
    void leerOpciones();
    void guardarOpciones();
    void limpiarDespuesCarga(bool marcarModificado);
    void crearAccionesFormato();
    void crearBarraCelda();
    void crearListasHistoria();
    QToolBar *crearBarraFormato();
    // The boxes and buttons follow the current cell.
    void actualizarCajas();
    void entrarTextoCaja();

    tParametrosHojaCalc m_p;
    tVistaHojaCalc *m_vista = nullptr;
    QHash<QString, QAction *> m_acciones;
    QList<QAction *> m_edicion;
    std::deque<tLibroCalculo> m_deshacer, m_rehacer;
    QString m_fichero;
    bool m_modificado = false;
    bool m_cambiado = false;
    bool m_cargando = true;
    QLineEdit *m_cajaCelda = nullptr, *m_cajaSeleccion = nullptr, *m_cajaTexto = nullptr;
    QFontComboBox *m_cajaFuente = nullptr;
    QComboBox *m_cajaTamano = nullptr;
    QObject *m_impresora = nullptr;
    QPageLayout m_pagina;
};

// Creates the window, shows it modally and frees it; true when it closed with OK.  A second
// request while one is open returns false at once.
bool Editar_HojaCalc(const tParametrosHojaCalc &parametros);
// Fills the spreadsheet hooks of the shared services (editor, its open state, printing).
void Registrar_Hoja_Calculo();

} // namespace vandolin

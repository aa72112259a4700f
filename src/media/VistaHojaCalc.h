#pragma once
// The sheet widget: a workbook shown in a table view with a tab per sheet.  The spreadsheet
// editor edits through it; the information panels of the module windows show a record's
// workbook in it read-only.  Also the loading of a record's workbook from the attachments.

#include "media/LibroCalculo.h"
#include "media/PanelesHojaCalc.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <optional>

class QProxyStyle;
class QTabBar;
class QTableView;

namespace vandolin {

class tDataset;

// One sheet of a book as a table model.  Cells show their formatted value (or their formula);
// editing enters text into the book through `alEntrar` when set, else directly.
class tModeloHojaCalc : public QAbstractTableModel
{
    Q_OBJECT

public:
    tModeloHojaCalc(tLibroCalculo *libro, QObject *padre = nullptr);

    void Fijar_Hoja(int hoja);
    int Hoja() const { return m_hoja; }
    // Only this block of the sheet (for printing); nullopt: the whole sheet.
    void Fijar_Rango(const std::optional<tRango> &rango);
    void Fijar_Solo_Lectura(bool valor) { m_soloLectura = valor; }
    bool Solo_Lectura() const { return m_soloLectura; }
    void Fijar_Ver_Formulas(bool valor);
    bool Ver_Formulas() const { return m_verFormulas; }
    // The book changed in some way: everything is read again.
    void Recargar();
    // Shows at least this many rows and columns (for a cell chosen beyond the used block).
    void Ampliar_Hasta(int filas, int columnas);

    // Enters a cell's text; false (nothing changed) to refuse it.
    std::function<bool(int fila, int columna, const QString &texto)> alEntrar;

    int rowCount(const QModelIndex &padre = QModelIndex()) const override;
    int columnCount(const QModelIndex &padre = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int rol) const override;
    bool setData(const QModelIndex &indice, const QVariant &valor, int rol) override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;

    // The book's cell behind an index (null when it is empty) and the book's row and column.
    const tCelda *Celda_En(const QModelIndex &indice) const;
    int Fila_Libro(int fila) const { return filaLibro(fila); }
    int Columna_Libro(int columna) const { return columnaLibro(columna); }
    const tLibroCalculo &Libro() const { return *m_libro; }

private:
    int filaLibro(int fila) const { return m_rango ? m_rango->fila1 + fila : fila; }
    int columnaLibro(int columna) const { return m_rango ? m_rango->columna1 + columna : columna; }

    tLibroCalculo *m_libro;
    int m_hoja = 0;
    std::optional<tRango> m_rango;
    bool m_soloLectura = false;
    bool m_verFormulas = false;
    int m_filas = 0, m_columnas = 0;
    int m_minFilas = 0, m_minColumnas = 0;
};

// A row height (points) or column width (characters) of a sheet, by the book's row or column.
struct tTamanoHoja
{
    bool fila = false;
    int indice = 0;
    double tamano = 0;
};

class tVistaHojaCalc : public QWidget
{
    Q_OBJECT

public:
    explicit tVistaHojaCalc(QWidget *padre = nullptr);

    tLibroCalculo &Libro() { return m_libro; }
    const tLibroCalculo &Libro() const { return m_libro; }
    tModeloHojaCalc *Modelo() const { return m_modelo; }
    QTableView *Tabla() const { return m_tabla; }
    QTabBar *Pestanas() const { return m_pestanas; }

    int Hoja_Actual() const { return m_modelo->Hoja(); }
    void Fijar_Hoja(int hoja);
    // Shows the book again after a change of its content or structure.
    void Actualizar();
    void Fijar_Solo_Lectura(bool valor);
    bool Solo_Lectura() const { return m_modelo->Solo_Lectura(); }
    // The selected block of the current sheet (the current cell when nothing is selected).
    std::optional<tRango> Rango_Seleccionado() const;
    void Seleccionar_Primera_Celda();
    // Selects a block of the current sheet (the first cell becomes current) and brings it into view.
    void Seleccionar(const tRango &rango);
    // Selects what a typed reference names ("B3", "a1:c4", "$B$3"); false when it names nothing.
    bool Ir_A(const QString &referencia);
    // Widens or narrows columns (filas false) or rows of the block to fit what they show; the
    // sizes are kept in the book.
    void Autoajustar(const tRango &rango, bool filas);
    // Keeps these sizes in the current sheet's book and lays the sheet out with them.
    void Fijar_Tamanos(const QList<tTamanoHoja> &tamanos);

    // The locked rows and columns of the current sheet stay in place in these bands.
    tPanelesHojaCalc *Paneles() const { return m_paneles; }
    // View switches: grid lines, row and column headers, and raised (bevelled) header sections
    // instead of flat ones.  They hold for the main view and its bands alike.
    void Fijar_Rejilla(bool ver);
    void Fijar_Cabeceras(bool ver);
    void Fijar_Biselado(bool biselado);
    bool Biselado() const { return m_biselado; }

signals:
    void hojaCambiada(int hoja);
    // The user dragged rows or columns of the current sheet to new sizes on a header (of the
    // main view or of a band).  Emitted once per drag, after the mouse is let go (a resize made
    // without the mouse: right after it, once the event loop turns); the book is not changed:
    // whoever keeps the book stores them (Fijar_Tamanos).
    void tamanosArrastrados(const QList<tTamanoHoja> &tamanos);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void aplicarDimensiones();
    // A section of the main view took a new size: kept when it differs from the book's.
    void seccionRedimensionada(bool fila, int seccion, int pixeles);
    void entregarArrastrados();
    // The size the book gives a row or column of the current sheet, in pixels.
    int pixelesSegunLibro(bool fila, int seccion) const;

    tLibroCalculo m_libro;
    tModeloHojaCalc *m_modelo;
    tTablaHojaCalc *m_tabla;
    tPanelesHojaCalc *m_paneles;
    QProxyStyle *m_estiloCabeceras;
    bool m_biselado = false;
    QTabBar *m_pestanas;
    // Set while the book's sizes are given to the rows and columns.
    bool m_aplicando = false;
    // A mouse button is held on one of the headers.
    bool m_arrastrando = false;
    bool m_entregaPendiente = false;
    QList<tTamanoHoja> m_arrastrados;
};

// Empties the book to one blank sheet, keeping the widget's read-only state.
void Vaciar_HojaCalc(tVistaHojaCalc *vista);
void HojaCalc_SoloLectura(tVistaHojaCalc *vista, bool soloLectura);
// Loads the workbook kept for a record (kind 2, module, record, name) from the attachments
// table.  False when there is none or it cannot be read (then with the message and an empty
// book).
bool Cargar_HojaCalc_Bd(tVistaHojaCalc *vista, tDataset *blobs, int funcion, qint64 registro,
                        const QString &nombre = QString());
// The key of that attachment row, 0 when there is none.
qint64 Buscar_Blob_HojaCalc(tDataset &blobs, int funcion, qint64 registro, const QString &nombre = QString());

} // namespace vandolin

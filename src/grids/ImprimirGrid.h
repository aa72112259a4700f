#pragma once
// Printing of the record grids and record panels: a report painted page by page from what the
// view shows (its visible columns in their order and widths, its group rows, its footer totals),
// with the report title on the first page, the page header (level caption left, header text
// right) and the page footer (footer text left, "Page N of M" centre, date and time right).
// The report is shown in a print preview with the added command that saves it as PDF, printed
// through the print dialog, or written straight into a PDF file.

#include <QDateTime>
#include <QFont>
#include <QModelIndex>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QPagedPaintDevice;
class QPainter;
class QPrintPreviewDialog;
class QPrinter;

namespace vandolin {

// A print of more records than this asks first.
inline constexpr int LimiteRegistrosImpresion = 4000;
// Row headers of a printed record panel are this much wider than on screen.
inline constexpr double AumentoTitulosVertical = 1.15;

// "This database currently contains %d available records. ... build the report now?" when the
// count is above the limit; true when the print may go on.
bool Confirmar_Impresion(qint64 registros);
// "Page 3 of 12".
QString Texto_Numero_Pagina(int pagina, int total);

struct tTextosInforme
{
    QString titulo;            // report title, first page only
    QString cabeceraIzquierda; // level caption of the view, or the control's caption
    QString cabeceraDerecha;
    QString pieIzquierdo;
    QDateTime momento = QDateTime::currentDateTime();
    QFont fuente;              // the font for printed lists
};

// The paper of a report unless it is given another: A4 portrait with 12 mm margins.
QPageLayout Pagina_Informe_Defecto();

// What every printed report shares: its texts and paper, the page header (left and right
// texts over a rule) and footer (left text, "Page N of M", date and time), and painting its
// pages on a printer or into a PDF file.  A report lays itself out on a page and paints one
// page at a time.
class tInforme
{
public:
    explicit tInforme(const tTextosInforme &textos) : m_textos(textos) {}
    virtual ~tInforme() = default;

    // Lays the report out on pages of `pagina` (device coordinates of `pintor`'s device).
    virtual void Paginar(const QPainter &pintor, const QRectF &pagina) = 0;
    // Paints page `numero` (0-based) into the rectangle given to Paginar.
    virtual void Pintar_Pagina(QPainter &pintor, int numero) const = 0;
    int Num_Paginas() const { return m_paginas; }

    // Paints every page on a paged device (a printer or a PDF writer), one page after another.
    void Imprimir(QPagedPaintDevice &dispositivo);
    // Writes the report as a PDF file on its paper; false with the reason when it cannot.
    bool Guardar_Pdf(const QString &fichero, QString *error = nullptr);

    const tTextosInforme &Textos() const { return m_textos; }
    const QPageLayout &Pagina() const { return m_papel; }
    void Fijar_Pagina(const QPageLayout &papel) { m_papel = papel; }

protected:
    void pintarCabeceraPagina(QPainter &p) const;
    void pintarPiePagina(QPainter &p, int numero) const;

    tTextosInforme m_textos;
    QPageLayout m_papel = Pagina_Informe_Defecto();
    QRectF m_pagina;         // the page rectangle of the last layout
    double m_altoLinea = 0;  // one line of the report font on the device
    int m_paginas = 0;
};

// The report of one view.  Rows are read from the view's model as pages are painted, so a long
// list is never copied; every row is one line high.
class tInformeGrid : public tInforme
{
public:
    tInformeGrid(const QAbstractItemView *vista, const tTextosInforme &textos);

    void Paginar(const QPainter &pintor, const QRectF &pagina) override;
    int Num_Filas() const { return m_numFilas; }
    void Pintar_Pagina(QPainter &pintor, int numero) const override;

    QStringList Titulos() const;

    // Widens the first column (the row headers of a record panel).
    void Ensanchar_Primera_Columna(double factor);

private:
    // A row of a tree (a record panel's categories and rows); flat lists need no copy.
    struct tFilaArbol
    {
        int fila = 0;
        QModelIndex padre;
        int nivel = 0;
    };
    void leerColumnas();
    void leerFilas(const QModelIndex &padre, int nivel);
    void leerPie();
    QModelIndex indiceFila(int fila, int columna) const;
    double pintarTitulosColumnas(QPainter &p, double y, const QVector<double> &anchos) const;
    void pintarFila(QPainter &p, int fila, double y, const QVector<double> &anchos) const;
    void pintarTotales(QPainter &p, double y, const QVector<double> &anchos) const;
    QVector<double> anchosEnPagina() const;

    const QAbstractItemView *m_vista;
    const QAbstractItemModel *m_modelo;
    QVector<int> m_columnas;  // model columns in their shown order
    QVector<double> m_anchos; // their widths on screen
    QStringList m_titulos;
    QVector<Qt::Alignment> m_alineacion;
    QStringList m_totales;    // footer texts by shown column (empty: none)
    QVector<tFilaArbol> m_arbol;
    bool m_esArbol = false;
    int m_numFilas = 0;
    double m_escalaDispositivo = 1.0; // device pixels per screen pixel
    double m_altoCuerpo = 0;
    int m_filasPrimera = 0, m_filasPagina = 0;
    bool m_hayTotales = false;
};

// --- the print operations of the grid unit ---
// The view's report as the preview (imprimir false) or through the print dialog (true).  Asks
// first above the record limit; nothing is printed after No.  Returns false when nothing was
// printed or shown.
bool Imprimir_cxGrid(QAbstractItemView *grid, const QString &titulo, bool imprimir);
// The current record of a record panel, its row headers 15% wider for the print only.
bool Imprimir_cxVerticalGrid(QAbstractItemView *grid, const QString &titulo, bool imprimir);
// A spreadsheet's sheet shown in `grid`: no record limit; a title takes the left part of the page
// header instead of being the report title.
bool Imprimir_cxSpreadSheet(QAbstractItemView *grid, const QString &titulo, bool imprimir);
// The texts of a view's report: the caption of its level, the helper's header and footer texts.
tTextosInforme Textos_Informe(const QAbstractItemView *grid, const QString &titulo);

// Shows a report in the print preview (imprimir false) or prints it through the print dialog, on
// the report's paper.  False when the dialog was cancelled.
bool Presentar_Informe(tInforme &informe, QWidget *padre, bool imprimir);
// Adds the "Save the report in PDF format" command to a preview window (once per window).
QAction *Agregar_Comando_Pdf(QPrintPreviewDialog *vista, tInforme *informe);
// The PDF command: asks for the file (the remembered PDF folder first), asks before replacing
// an existing file, writes it and remembers its folder.  True when a file was written.
bool Guardar_Informe_Pdf(tInforme &informe, QWidget *padre);

// Where the preview and the PDF dialog are shown; tests replace them.
struct tServiciosImpresion
{
    // Shows the preview; the default runs the print preview window.
    std::function<void(QPrintPreviewDialog &vista)> mostrarVista;
    // Asks for the PDF file (empty: cancelled); the default is the save dialog.
    std::function<QString(QWidget *padre, const QString &carpeta)> pedirFicheroPdf;
    // Runs the print dialog; false when cancelled.
    std::function<bool(QPrinter &impresora, QWidget *padre)> dialogoImprimir;
};
tServiciosImpresion &Servicios_Impresion();

} // namespace vandolin

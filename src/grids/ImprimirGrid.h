#pragma once
// Printing of the record grids and record panels: a report painted page by page from what the
// view shows (its visible columns in their order and widths, its group rows, its footer totals),
// with the report title on the first page, the page header (level caption left, header text
// right) and the page footer (footer text left, "Page N of M" centre, date and time right).
// The report is shown in a print preview with the added command that saves it as PDF, printed
// through the print dialog, or written straight into a PDF file.

#include <QColor>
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
class QPalette;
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

// The fills of a printed report.  They are the screen grid's colours of the skin (see
// Colores_Informe); these light greys stand when a report is made without a palette.
struct tColoresInforme
{
    QColor titulos = QColor(0xE4, 0xE4, 0xE4); // column captions
    QColor grupo = QColor(0xF2, 0xF2, 0xF2);   // group rows and card captions
    QColor totales = QColor(0xEC, 0xEC, 0xEC); // the totals under the last row
};
// Lightness (0 to 1) that the darkest fill of a report keeps at least, so that a dark skin
// neither wastes ink nor hides the black print.
inline constexpr double ClaridadMinimaImpresion = 0.8;
// The fills of a report from the colours the screen's grid takes from `paleta` (Colores_Grid):
// the column captions those of the darker end of the group band, group rows and card captions
// the middle of the band, the totals the footer's.  When the darkest of them is darker than the
// least printable lightness, all are faded toward white by the same share: hues and the order
// from dark to light stay, and the darkest reaches that lightness.
tColoresInforme Colores_Informe(const QPalette &paleta);

struct tTextosInforme
{
    QString titulo;            // report title, first page only
    QString cabeceraIzquierda; // level caption of the view, or the control's caption
    QString cabeceraDerecha;
    QString pieIzquierdo;
    QDateTime momento = QDateTime::currentDateTime();
    QFont fuente;              // the font for printed lists
    tColoresInforme colores;   // fills, from the skin of the printed view
};

// The paper of a report unless it is given another: A4 portrait with 12 mm margins.
QPageLayout Pagina_Informe_Defecto();

// What every printed report shares: its texts and paper, the page header (left and right
// texts over a rule), the title on the first page, the footer (left text, "Page N of M", date and
// time), and painting its pages on a printer or into a PDF file.  A report lays its body out on
// the pages and paints the body of one page at a time.
class tInforme
{
public:
    explicit tInforme(const tTextosInforme &textos) : m_textos(textos) {}
    virtual ~tInforme() = default;

    // Lays the report out on pages of `pagina` (device coordinates of `pintor`'s device).
    void Paginar(const QPainter &pintor, const QRectF &pagina);
    // Paints page `numero` (0-based) into the rectangle given to Paginar: the page header, the
    // title on the first page, the page's part of the body and the page footer.
    void Pintar_Pagina(QPainter &pintor, int numero) const;
    int Num_Paginas() const { return m_paginas; }

    // Paints every page on a paged device (a printer or a PDF writer), one page after another.
    void Imprimir(QPagedPaintDevice &dispositivo);
    // Writes the report as a PDF file on its paper; false with the reason when it cannot.
    bool Guardar_Pdf(const QString &fichero, QString *error = nullptr);

    const tTextosInforme &Textos() const { return m_textos; }
    const QPageLayout &Pagina() const { return m_papel; }
    void Fijar_Pagina(const QPageLayout &papel) { m_papel = papel; }

protected:
    // Heights of the page header, the page footer and the title, in lines of the report font.
    static constexpr double AltoCabeceraPagina = 1.8;
    static constexpr double AltoPiePagina = 1.8;
    static constexpr double AltoTitulo = 2.2;

    // The first element of a page and one past its last.
    struct tTramo
    {
        int desde = 0;
        int hasta = 0;
    };

    // Lays the body out once the page rectangle and the line height are known; sets m_paginas.
    virtual void repartir(const QPainter &pintor) = 0;
    // Paints the body of page `numero` from `arriba` down.
    virtual void pintarCuerpo(QPainter &p, int numero, double arriba) const = 0;

    // Height of the title on the first page (none without a title).
    double altoTitulo() const;
    // Where the body of page `numero` starts: under the page header, and on the first page under
    // the title.
    double arribaCuerpo(int numero) const;
    // Pages for `elementos` when the first page holds `primera` and every further one `porPagina`
    // (one page when there are none).
    static int paginasPara(int elementos, int primera, int porPagina);
    // The elements of page `numero` in that layout.
    static tTramo tramoPagina(int numero, int elementos, int primera, int porPagina);

    tTextosInforme m_textos;
    QPageLayout m_papel = Pagina_Informe_Defecto();
    QRectF m_pagina;         // the page rectangle of the last layout
    double m_altoLinea = 0;  // one line of the report font on the device
    int m_paginas = 0;

private:
    void pintarCabeceraPagina(QPainter &p) const;
    void pintarTitulo(QPainter &p) const;
    void pintarPiePagina(QPainter &p, int numero) const;
};

// The report of one view.  Rows are read from the view's model as pages are painted, so a long
// list is never copied; every row is one line high.
class tInformeGrid : public tInforme
{
public:
    tInformeGrid(const QAbstractItemView *vista, const tTextosInforme &textos);

    int Num_Filas() const { return m_numFilas; }

    QStringList Titulos() const;

    // Widens the first column (the row headers of a record panel).
    void Ensanchar_Primera_Columna(double factor);

protected:
    void repartir(const QPainter &pintor) override;
    void pintarCuerpo(QPainter &p, int numero, double arriba) const override;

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
    // A band of bold cells across the columns at `y`, filled with `fondo`: the captions or the
    // totals.
    void pintarBanda(QPainter &p, double y, double alto, const QVector<double> &anchos, const QColor &fondo,
                     const QStringList &textos, const QVector<Qt::Alignment> &alineacion) const;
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

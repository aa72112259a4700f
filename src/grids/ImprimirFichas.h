#pragma once
// Printing of a card view: each record as a card (a caption row, its picture, then its fields,
// each with its caption and its value wrapped on a few lines), laid out in a number of cards per line and as many lines as fit on a
// page.  The pages carry the same title, page header and page footer as the printed grids, and
// go the same ways: the print preview with its command that saves the report as PDF, the print
// dialog, or straight into a PDF file.

#include "grids/ImprimirGrid.h"

#include <QRectF>
#include <QVector>

class QAbstractItemModel;
class QImage;
class QPagedPaintDevice;
class QPainter;
class QPrintPreviewDialog;

namespace vandolin {

// What a printed card shows: model columns (-1: none).  The picture is read from the column's
// RolImagen data (the stored picture bytes).
struct tDisenoFichas
{
    int columnaTitulo = -1;
    int columnaImagen = -1;
    QVector<int> columnasCampos;
    int fichasPorLinea = 3;
    // A field's value wraps onto up to this many lines; what does not fit is cut.
    int lineasCampo = 2;
};

class tInformeFichas : public tInforme
{
public:
    tInformeFichas(const QAbstractItemModel *modelo, const tDisenoFichas &diseno, const tTextosInforme &textos);

    int Num_Fichas() const { return m_numFichas; }
    int Fichas_Por_Linea() const { return m_porLinea; }
    // The cards of the first page and of every further page.
    int Fichas_Primera_Pagina() const { return m_lineasPrimera * m_porLinea; }
    int Fichas_Por_Pagina() const { return m_lineasPagina * m_porLinea; }
    // The rectangle of a card (0-based) on its page, and that page.
    QRectF Rect_Ficha(int ficha) const;
    int Pagina_De_Ficha(int ficha) const;

protected:
    void repartir(const QPainter &pintor) override;
    void pintarCuerpo(QPainter &p, int numero, double arriba) const override;

private:
    void pintarFicha(QPainter &p, int ficha, const QRectF &rect) const;
    QImage imagenFicha(int ficha, const QSize &tamano) const;
    double altoCabeceraFicha() const;
    double altoCampo() const;
    double altoCampos() const;

    const QAbstractItemModel *m_modelo;
    tDisenoFichas m_diseno;
    int m_numFichas = 0;
    int m_porLinea = 1;
    double m_anchoFicha = 0, m_altoFicha = 0, m_altoImagen = 0, m_separacion = 0;
    int m_lineasPrimera = 1, m_lineasPagina = 1;
};

// The cards as the preview (imprimir false) or through the print dialog (true).  Asks first
// above the record limit; nothing is printed after No, and nothing without records.  Returns
// false when nothing was printed or shown.
bool Imprimir_Fichas(const QAbstractItemModel *modelo, const tDisenoFichas &diseno, const tTextosInforme &textos,
                     QWidget *padre, bool imprimir);

} // namespace vandolin

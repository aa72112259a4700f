#pragma once
// The card view: every record of a table model is a card with a caption row (the first card
// row) and below it one row per shown column, caption at the left and value at the right.
// Picture columns (those with the picture delegate, see Columna_Imagen) fill the card's width
// at the configured picture height.  Cards flow left to right and the view scrolls down
// through the records; the arrow keys, Page Up/Down, Home and End move the current card.
// Like the table views, a card view can show a navigator bar under the cards and, over a value
// the card cuts, the whole text as a hint.

#include "grids/Navegador.h"

#include <QAbstractItemView>
#include <QVariant>
#include <QVector>

namespace vandolin {

// What is under a point of the card view.
struct tPuntoFicha
{
    int registro = -1;     // model row of the card; -1 outside every card
    int columna = -1;      // model column of the card row hit; -1 on the card's frame
    bool titulo = false;   // on the caption row
    bool etiqueta = false; // on the caption part of a card row (not on its value)
};

class tVistaFichas : public QAbstractItemView, public tVistaNavegable
{
    Q_OBJECT
public:
    explicit tVistaFichas(QWidget *padre = nullptr);

    // --- look ---
    int anchoFicha() const { return m_anchoFicha; }
    void fijarAnchoFicha(int ancho);
    int altoImagen() const { return m_altoImagen; }
    void fijarAltoImagen(int alto);
    int anchoBorde() const { return m_anchoBorde; }
    void fijarAnchoBorde(int ancho);
    // Rows whose value is empty are left out of a card (on by default).
    bool ocultarFilasVacias() const { return m_ocultarVacias; }
    void fijarOcultarFilasVacias(bool valor);
    // Rows grow with their text up to a number of lines (0: no limit).
    bool autoAltura() const { return m_autoAltura; }
    int maxLineas() const { return m_maxLineas; }
    void fijarAutoAltura(bool valor, int maxLineas);
    bool elipsis() const { return m_elipsis; }
    void fijarElipsis(bool valor);
    // Hints on values whose text the card cuts; none on values shown whole.
    bool sugerenciasCeldas() const { return m_sugerencias; }
    void fijarSugerenciasCeldas(bool valor) { m_sugerencias = valor; }
    // The hint of a card row: its whole text when the card cuts it, else empty.
    QString Texto_Sugerencia(const QModelIndex &indice) const;

    // --- navigator (the bar, refreshing and the mark come with tVistaNavegable) ---
    // A move of the current card, and going back to the marked record.
    void Navegar(tMovimiento movimiento) override;
    bool Ir_A_Registro_Marcado() override;

    // --- card rows ---
    // The model columns shown as card rows, in order; the first one is the caption row.  Empty
    // means every column of the model in its order.
    QVector<int> filas() const;
    void fijarFilas(const QVector<int> &columnas);
    bool esFilaImagen(int columna) const;
    // The width of the captions inside a card.
    int anchoEtiquetas() const;

    // --- geometry ---
    int fichasPorLinea() const;
    QRect Rect_Ficha(int registro) const;   // viewport coordinates
    tPuntoFicha Punto_En(const QPoint &punto) const;

    // --- QAbstractItemView ---
    QRect visualRect(const QModelIndex &indice) const override;
    void scrollTo(const QModelIndex &indice, ScrollHint pista = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &punto) const override;
    void setModel(QAbstractItemModel *modelo) override;

protected:
    QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &indice) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection &seleccion) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *evento) override;
    bool viewportEvent(QEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex &desde, const QModelIndex &hasta, const QList<int> &roles) override;
    void rowsInserted(const QModelIndex &padre, int desde, int hasta) override;
    void rowsAboutToBeRemoved(const QModelIndex &padre, int desde, int hasta) override;
    void reset() override;
    QVariant claveActual() const override;
    void colocarNavegador() override;

private:
    struct tLinea { int y = 0; int alto = 0; };
    void invalidar();
    void calcularDisposicion() const;
    int altoTitulo() const;
    int altoFila(int registro, int columna) const;
    bool filaVisible(int registro, int columna) const;
    QRect rectFila(int registro, int columna) const; // viewport coordinates, whole row
    void pintarFicha(QPainter &pintor, int registro, const QRect &ficha);
    QStyleOptionViewItem opcionCelda(const QModelIndex &indice, const QRect &rect) const;
    // Where a card row's text is drawn (the caption row's text, or the value part of a row).
    QRect rectTexto(int registro, int columna) const;
    void irARegistro(int registro);

    int m_anchoFicha = 300;
    int m_altoImagen = 120;
    int m_anchoBorde = 1;
    bool m_ocultarVacias = true;
    bool m_autoAltura = true;
    int m_maxLineas = 10;
    bool m_elipsis = false;
    bool m_sugerencias = true;
    QVector<int> m_filas;

    // Layout cache: the card rectangles in content coordinates, rebuilt when dirty.
    mutable bool m_sucio = true;
    mutable QVector<QRect> m_fichas;
    mutable int m_altoTotal = 0;
    mutable int m_porLinea = 1;
};

} // namespace vandolin

#pragma once
// Picture cells of the grids: a delegate that draws the picture of a blob column stretched into
// the cell (keeping its proportions) and, where the cell can be edited, stores the picture back
// as JPEG bytes.  Table columns, card rows and vertical-grid rows all use it.

#include <QByteArray>
#include <QImage>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace vandolin {

// JPEG bytes of a picture (empty for a null picture).
QByteArray Imagen_A_Jpeg(const QImage &imagen, int calidad = 90);
// The picture held in some bytes, whatever format Qt can read; a null picture when none.
QImage Imagen_De_Bytes(const QByteArray &bytes);
// The picture of a cell: the bytes of RolImagen (or of the edit role), else a QImage or QPixmap
// in the decoration role.  A null picture when the cell has none or it cannot be read.
QImage Imagen_De_Celda(const QModelIndex &indice);
// The rectangle of `tamano` stretched into `destino` keeping proportions, centred.
QRect Rect_Ajustado(const QSize &tamano, const QRect &destino);

class tDelegadoImagen : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit tDelegadoImagen(QObject *padre = nullptr);

    // Height asked for a picture cell (the card view's picture cell height, for instance).
    int altoImagen() const { return m_alto; }
    void fijarAltoImagen(int alto) { m_alto = qMax(16, alto); }

    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
               const QModelIndex &indice) const override;
    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;
    // Editing (only where the model allows it): paste or load a picture; the model receives
    // JPEG bytes in RolImagen.
    QWidget *createEditor(QWidget *padre, const QStyleOptionViewItem &opcion,
                          const QModelIndex &indice) const override;
    void setEditorData(QWidget *editor, const QModelIndex &indice) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *modelo,
                      const QModelIndex &indice) const override;

    // Draws a picture into a rectangle the way the cells do (used by the card view too).
    static void Pintar_Imagen(QPainter *pintor, const QRect &rect, const QImage &imagen);

private:
    int m_alto = 60;
};

// The editor of a picture cell: shows the picture; Ctrl+V pastes one from the clipboard,
// Delete clears it, a double click loads a file.
class tEditorImagen : public QWidget
{
    Q_OBJECT
public:
    explicit tEditorImagen(QWidget *padre = nullptr);
    QImage imagen() const { return m_imagen; }
    void fijarImagen(const QImage &imagen);

signals:
    void imagenCambiada();

protected:
    void paintEvent(QPaintEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void mouseDoubleClickEvent(QMouseEvent *evento) override;

private:
    QImage m_imagen;
};

// Gives a column of a table or card view that has no delegate of its own the picture delegate
// (the delegate is owned by the view).  Returns the delegate in use for the column.
QAbstractItemDelegate *Columna_Imagen(QAbstractItemView *vista, int columna);

} // namespace vandolin

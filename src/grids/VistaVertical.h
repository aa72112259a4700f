#pragma once
// The vertical grid of the record-detail panels: one record of a table model shown as rows of
// caption and value, grouped under category rows that expand and collapse.  Rows are bound to
// a field of the model by name (RolNombreCampo of the header); a row can show its value as
// text, a number or money aligned as asked, a picture, or text with a button at its right
// (the memo button editor: a click reports the row).  Rows with nothing to show for the
// current record can be hidden, and categories without a visible row go with them.

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVector>

class QItemSelectionModel;

namespace vandolin {

enum class tEditorFila { Texto, Numero, Moneda, Imagen, Boton };

struct tFilaVertical
{
    QString nombre;     // the row's name, as layouts store it
    QString titulo;     // the caption at the left
    QString campo;      // the bound field; empty for a category row
    tEditorFila editor = tEditorFila::Texto;
    Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignVCenter;
    // A false value counts as nothing to show (a check shown only when set).
    bool ocultarFalso = false;
    int tag = 0;        // 1 marks a search field
    int categoria = -1; // the category row it sits under (-1: top level)
    bool esCategoria() const { return campo.isEmpty(); }
};

class tModeloFilasVerticales;

// What is under a point of the vertical grid.
struct tPuntoVertical
{
    int fila = -1;          // row number (as returned by Agregar_Fila / Agregar_Categoria)
    bool categoria = false;
    bool etiqueta = false;  // on the caption of an editor row
    bool valor = false;     // on the value cell
    bool boton = false;     // on the button of a button row
};

class tVistaVertical : public QTreeView
{
    Q_OBJECT
public:
    explicit tVistaVertical(QWidget *padre = nullptr);
    ~tVistaVertical() override;

    // --- the record ---
    // The model whose records are shown; a tModeloGrid is followed to its current row.
    void fijarModeloRegistros(QAbstractItemModel *registros);
    QAbstractItemModel *modeloRegistros() const;
    int registro() const;
    void fijarRegistro(int fila);
    // The shown record follows the current row of a selection (of a view of the same model,
    // or of a view that groups it).
    void Seguir_Seleccion(QItemSelectionModel *seleccion);

    // --- rows ---
    int Agregar_Categoria(const QString &titulo, const QString &nombre = QString(), int categoria = -1);
    int Agregar_Fila(const QString &titulo, const QString &campo, int categoria = -1,
                     tEditorFila editor = tEditorFila::Texto, const QString &nombre = QString());
    int numFilas() const;
    const tFilaVertical &fila(int fila) const;
    int Fila_De_Nombre(const QString &nombre) const;
    int Fila_De_Campo(const QString &campo) const;
    // Editors of rows that have none yet.
    void Fila_Numero(int fila, Qt::Alignment alineacion);
    void Fila_Moneda(int fila, Qt::Alignment alineacion);
    void Fila_Imagen(int fila);
    void Fila_Boton(int fila);
    void fijarOcultarFalso(int fila, bool valor);
    // Rows bound to a field of the ";"-separated list get Tag 1 (without regard to case).
    void Marcar_Campos_Busqueda(const QString &lista);

    QModelIndex Indice_Fila(int fila, int columna = 0) const;
    bool filaOculta(int fila) const;
    void fijarFilaOculta(int fila, bool oculta);
    // Hides the rows that have nothing to show for the current record (every row when there
    // is no record) and the categories left without a visible row.
    void Ocultar_Filas_Vacias();
    void Mostrar_Todas_Filas();
    void Expandir_Todo() { expandAll(); }
    void Contraer_Todo() { collapseAll(); }

    // --- look ---
    int anchoTitulos() const { return columnWidth(0); }
    void fijarAnchoTitulos(int ancho) { setColumnWidth(0, ancho); }
    int maxLineas() const { return m_maxLineas; }
    void fijarMaxLineas(int lineas);
    int altoImagen() const { return m_altoImagen; }
    void fijarAltoImagen(int alto);

    // --- hit testing ---
    tPuntoVertical Punto_En(const QPoint &punto) const;
    // The shown text of the value under a point; empty when there is none (the grid menu's
    // "Copy" is enabled only with one).
    QString Texto_Valor_En(const QPoint &punto) const;
    QRect Rect_Boton(const QModelIndex &valor) const;

    QSize sizeHint() const override;

signals:
    void botonPulsado(int fila);

protected:
    void drawRow(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;

private:
    void ajustarCategorias();
    void seguirFila(const QModelIndex &actual);

    tModeloFilasVerticales *m_filas;
    QPointer<QItemSelectionModel> m_seleccion;
    QMetaObject::Connection m_conexionSeleccion;
    int m_maxLineas = 5;
    int m_altoImagen = 96;
};

// Draws the caption and value cells of a vertical grid.
class tDelegadoVertical : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit tDelegadoVertical(tVistaVertical *vista);
    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;
    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;
    bool editorEvent(QEvent *evento, QAbstractItemModel *modelo, const QStyleOptionViewItem &opcion,
                     const QModelIndex &indice) override;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr; // records are edited in the module dialogs
    }

private:
    tVistaVertical *m_vista;
};

} // namespace vandolin

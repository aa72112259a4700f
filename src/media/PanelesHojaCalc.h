#pragma once
// Frozen panes of the sheet widget.  The locked rows at the top and the locked columns at the
// left stay in place while the rest of the sheet scrolls: three views lie over the main view (the
// top band, the left band and the corner where they meet), sharing its model, selection and
// sizes.  Each band needs a delegate of its own, of the main view's kind (a delegate's editor
// signals reach every view it serves).  The main view's scrolling starts after the locked rows
// and columns.

#include <QTableView>

namespace vandolin {

class tPanelesHojaCalc;

// The table of a sheet.  The main view and the bands over it are all of this kind, so that a
// cell is edited in the view that shows it and scrolling always goes through the main view.
class tTablaHojaCalc : public QTableView
{
    Q_OBJECT

public:
    explicit tTablaHojaCalc(QWidget *padre = nullptr);

    // Brings a cell into the part of the main view that the bands leave free.
    void scrollTo(const QModelIndex &indice, ScrollHint pista = EnsureVisible) override;
    // Lays the view (and its bands) out again after a change of headers or look.
    void Recolocar() { updateGeometries(); }

protected:
    bool edit(const QModelIndex &indice, EditTrigger disparo, QEvent *evento) override;
    void updateGeometries() override;
    void wheelEvent(QWheelEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint pista) override;

private:
    friend class tPanelesHojaCalc;
    bool esBanda() const;
    bool editarAqui(const QModelIndex &indice, EditTrigger disparo, QEvent *evento)
    {
        return QTableView::edit(indice, disparo, evento);
    }
    // Scrolls the main view so that a cell clears the bands.
    void llevarFueraDeBandas(const QModelIndex &indice, ScrollHint pista);

    tPanelesHojaCalc *m_paneles = nullptr;
};

class tPanelesHojaCalc : public QObject
{
    Q_OBJECT

public:
    // The bands are made at once, hidden until rows or columns are locked.
    explicit tPanelesHojaCalc(tTablaHojaCalc *principal);

    // Locks this many rows at the top and columns at the left (0 and 0: no bands).
    void Fijar(int filas, int columnas);
    int Filas() const { return m_filas; }
    int Columnas() const { return m_columnas; }

    tTablaHojaCalc *Principal() const { return m_principal; }
    QTableView *Banda_Superior() const { return m_superior; }
    QTableView *Banda_Izquierda() const { return m_izquierda; }
    QTableView *Esquina() const { return m_esquina; }
    // The main view and its bands.
    QList<QTableView *> Tablas() const { return {m_principal, m_superior, m_izquierda, m_esquina}; }

    // Copies the main view's row heights, column widths and hidden rows and columns to the bands.
    void Copiar_Dimensiones();
    // Copies the main view's look (grid, headers and their style sheet, edit triggers).
    void Copiar_Aspecto();
    // Places the bands over the main view.
    void Colocar();
    // The height of the locked rows and the width of the locked columns, in pixels.
    int Alto_Fijo() const;
    int Ancho_Fijo() const;
    // The view that shows a cell: a band for a locked cell, else the main view.
    tTablaHojaCalc *Vista_De(const QModelIndex &indice) const;

private:
    tTablaHojaCalc *crearBanda(const char *nombre);
    void conectarDesplazamiento(tTablaHojaCalc *banda, Qt::Orientations libre);
    void conectarTamanos(tTablaHojaCalc *banda);
    QList<tTablaHojaCalc *> bandas() const { return {m_superior, m_izquierda, m_esquina}; }

    tTablaHojaCalc *m_principal;
    tTablaHojaCalc *m_superior;
    tTablaHojaCalc *m_izquierda;
    tTablaHojaCalc *m_esquina;
    int m_filas = 0;
    int m_columnas = 0;
    // Set while one view's scroll or size is copied to another, so that the copy is not echoed.
    bool m_copiando = false;
};

} // namespace vandolin

/*
 * Keeps the first rows and columns of a QTableView in place while the rest of the sheet scrolls.
 * tPanelesHojaCalc builds three hidden band views of the same table class as children of the main
 * view, each sharing its model and selection model. It ties the bands' scroll bars and header
 * section sizes to the main view's, and uses m_copiando so that a copied value is not copied back.
 * Fijar clamps the locked counts, copies the sizes and places the bands; the main view's
 * updateGeometries, font and style changes, and resizes of locked sections place them again. The
 * table class sends a band's scrolling and wheel to the main view, and sends editing of a locked
 * cell to the band that shows it.
 */
#include "media/PanelesHojaCalc.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <limits>

namespace vandolin {

namespace {

// Where the first `n` sections of a header end (hidden sections take no room).
int finSecciones(const QHeaderView *cabecera, int n)
{
    // Clamping keeps a count larger than the header from asking for a section that does not exist.
    // The end is the last section's position plus its size: three 20 px rows at 0, 20 and 40 end
    // at 60.
    n = qMin(n, cabecera->count());
    return n > 0 ? cabecera->sectionPosition(n - 1) + cabecera->sectionSize(n - 1) : 0;
}

// The scroll value that shows a cell (starting at `inicio`, `tamano` long) in the part of a
// viewport `visible` long that the locked part, `fijo` long, leaves free.
int valorParaMostrar(int actual, int inicio, int tamano, int fijo, int visible, QAbstractItemView::ScrollHint pista)
{
    // All values are in content pixels, and `actual` is the current scroll value. With fijo 40,
    // visible 300, a cell at 500 that is 20 long: primero is 460, which puts the cell at 40 on
    // screen, and ultimo is 220, which puts it at 280..300.
    const int primero = inicio - fijo;                // the cell just below (right of) the locked part
    const int ultimo = inicio + tamano - visible;     // the cell at the far end of the viewport
    switch (pista) {
    case QAbstractItemView::PositionAtTop: return primero;
    // qMax keeps the cell's start out from under the locked part when the cell is longer than the
    // free part.
    case QAbstractItemView::PositionAtBottom: return qMax(primero, ultimo);
    // Puts the cell's centre halfway between the end of the locked part and the end of the
    // viewport, the middle of the free part.
    case QAbstractItemView::PositionAtCenter: return inicio + tamano / 2 - (fijo + visible) / 2;
    default: break;
    }
    // EnsureVisible: a cell that starts under the locked part or above the current view, or that
    // cannot fit in the free part, is aligned just after the locked part. Example: actual 480,
    // cell at 500 with fijo 40 gives 500 < 520, so 460.
    if (inicio < actual + fijo || tamano > visible - fijo)
        return primero;
    // A cell that ends past the viewport is aligned to its far end. Example: actual 0, cell ends
    // at 520 > 300, so 220.
    if (inicio + tamano > actual + visible)
        return ultimo;
    // A cell that is already fully in the free part leaves the scroll unchanged.
    return actual;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The table

tTablaHojaCalc::tTablaHojaCalc(QWidget *padre) : QTableView(padre)
{
    // Pixel scrolling lets the scrolled part start exactly below and right of the locked part.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
}

bool tTablaHojaCalc::esBanda() const
{
    // A view that is not attached to any panels is not a band, and neither is the main view
    // itself.
    return m_paneles && m_paneles->Principal() != this;
}

void tTablaHojaCalc::scrollTo(const QModelIndex &indice, ScrollHint pista)
{
    // Bands have no scroll bars of their own to use; the main view scrolls and the band follows
    // through the scroll-bar connections.
    if (esBanda()) {
        m_paneles->Principal()->scrollTo(indice, pista);
        return;
    }
    // Without panels, with an invalid index, or with nothing locked, the base behaviour is enough.
    if (!m_paneles || !indice.isValid() || (m_paneles->Filas() == 0 && m_paneles->Columnas() == 0)) {
        QTableView::scrollTo(indice, pista);
        return;
    }
    llevarFueraDeBandas(indice, pista);
}

void tTablaHojaCalc::llevarFueraDeBandas(const QModelIndex &indice, ScrollHint pista)
{
    // Each direction is handled on its own, so a cell in a locked row still has its column brought
    // clear of the left band.
    const int fila = indice.row(), columna = indice.column();
    // A locked cell is always in view in its own direction.
    if (fila >= m_paneles->Filas()) {
        const QHeaderView *h = verticalHeader();
        verticalScrollBar()->setValue(valorParaMostrar(verticalScrollBar()->value(), h->sectionPosition(fila),
                                                       h->sectionSize(fila), m_paneles->Alto_Fijo(),
                                                       viewport()->height(), pista));
    }
    if (columna >= m_paneles->Columnas()) {
        const QHeaderView *h = horizontalHeader();
        horizontalScrollBar()->setValue(valorParaMostrar(horizontalScrollBar()->value(), h->sectionPosition(columna),
                                                         h->sectionSize(columna), m_paneles->Ancho_Fijo(),
                                                         viewport()->width(), pista));
    }
}

bool tTablaHojaCalc::edit(const QModelIndex &indice, EditTrigger disparo, QEvent *evento)
{
    // The cell is edited where it can be seen: a locked cell in its band, any other in the main view.
    tTablaHojaCalc *vista = m_paneles ? m_paneles->Vista_De(indice) : this;
    // editarAqui calls the base edit directly, so the band does not ask Vista_De again. A hidden
    // band falls back to the main view.
    if (vista != this && !vista->isHidden())
        return vista->editarAqui(indice, disparo, evento);
    return QTableView::edit(indice, disparo, evento);
}

void tTablaHojaCalc::updateGeometries()
{
    // The base call settles the headers and viewport first, since Colocar reads the viewport
    // geometry. Only the main view places the bands.
    QTableView::updateGeometries();
    if (m_paneles && !esBanda())
        m_paneles->Colocar();
}

void tTablaHojaCalc::wheelEvent(QWheelEvent *evento)
{
    // The wheel over a band scrolls the sheet.
    if (esBanda())
        m_paneles->Principal()->wheelEvent(evento);
    else
        QTableView::wheelEvent(evento);
}

void tTablaHojaCalc::changeEvent(QEvent *evento)
{
    // Only the main view's own look counts. A new font or style can change the header sizes, so
    // the look is copied and the bands are placed again.
    QTableView::changeEvent(evento);
    if (!m_paneles || esBanda())
        return;
    switch (evento->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        m_paneles->Copiar_Aspecto();
        m_paneles->Colocar();
        break;
    default:
        break;
    }
}

void tTablaHojaCalc::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint pista)
{
    // Read before the base call, because closing the editor takes focus away from it.
    const bool teniaFoco = editor && editor->hasFocus();
    QTableView::closeEditor(editor, pista);
    // Only a band whose editor, or which itself, had the keyboard hands it back.
    if (!esBanda() || !(teniaFoco || hasFocus()))
        return;
    // After an edit in a band the keyboard goes back to the sheet, unless the next cell's editor has it.
    const QWidget *foco = QApplication::focusWidget();
    // If the focus is now inside any view's viewport, for example in the editor opened for the
    // next cell, it is left there.
    for (const QTableView *t : m_paneles->Tablas())
        if (foco && t->viewport()->isAncestorOf(foco))
            return;
    // Bands have NoFocus, so the keyboard would otherwise be left nowhere useful.
    m_paneles->Principal()->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The bands

tPanelesHojaCalc::tPanelesHojaCalc(tTablaHojaCalc *principal) : QObject(principal), m_principal(principal)
{
    // The object is a QObject child of the main view, so it is deleted with it.
    setObjectName(QStringLiteral("PanelesHojaCalc"));
    // Set before the bands are made, so the main view already routes through the panels.
    m_principal->m_paneles = this;
    m_superior = crearBanda("BandaFilasFijas");
    m_izquierda = crearBanda("BandaColumnasFijas");
    m_esquina = crearBanda("EsquinaFija");
    // The top band scrolls only sideways with the sheet, the left band only up and down, and the
    // corner not at all.
    conectarDesplazamiento(m_superior, Qt::Horizontal);
    conectarDesplazamiento(m_izquierda, Qt::Vertical);
    conectarDesplazamiento(m_esquina, {});
    for (tTablaHojaCalc *b : bandas())
        conectarTamanos(b);
    // A locked row or column that changes size changes the size of the bands at once.
    connect(m_principal->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i) {
        // Only a locked section changes the bands' size. A resize of any other section reaches the
        // bands through conectarTamanos.
        if (i < m_columnas)
            Colocar();
    });
    connect(m_principal->verticalHeader(), &QHeaderView::sectionResized, this, [this](int i) {
        if (i < m_filas)
            Colocar();
    });
    // The bands start with the main view's look even before anything is locked.
    Copiar_Aspecto();
}

tTablaHojaCalc *tPanelesHojaCalc::crearBanda(const char *nombre)
{
    // A child widget of the main view, so the band is drawn over it and moves with it.
    auto *b = new tTablaHojaCalc(m_principal);
    b->setObjectName(QString::fromLatin1(nombre));
    b->m_paneles = this;
    b->setModel(m_principal->model());
    // The band's own selection model is replaced by the main view's, so that a selection shows
    // alike in all four views. QAbstractItemView does not delete the replaced model, hence the
    // delete.
    QItemSelectionModel *propia = b->selectionModel();
    b->setSelectionModel(m_principal->selectionModel());
    delete propia;
    // The keyboard stays with the main view. closeEditor hands it back there after an edit in a
    // band.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFrameShape(QFrame::NoFrame);
    // Bands scroll only by copying the main view's values, so no bars are shown.
    b->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden until Colocar finds rows or columns to lock.
    b->hide();
    return b;
}

void tPanelesHojaCalc::conectarDesplazamiento(tTablaHojaCalc *banda, Qt::Orientations libre)
{
    // One direction at a time. `sigue` says whether the band follows the main view in that
    // direction.
    const auto unir = [this, banda](QScrollBar *propia, QScrollBar *principal, bool sigue) {
        if (!sigue) {
            // The locked direction never scrolls.
            connect(propia, &QScrollBar::valueChanged, propia, [propia](int v) {
                if (v != 0)
                    propia->setValue(0);
            });
            return;
        }
        // The flag stops the copy's own valueChanged from copying the value straight back.
        const auto copiar = [this](QScrollBar *desde, QScrollBar *hacia) {
            if (m_copiando)
                return;
            m_copiando = true;
            hacia->setValue(desde->value());
            m_copiando = false;
        };
        // The main view's scroll value always reaches the band.
        connect(principal, &QScrollBar::valueChanged, propia, [=] { copiar(principal, propia); });
        connect(propia, &QScrollBar::valueChanged, principal, [=] {
            // A hidden band, whose ranges can change with nothing shown, must not move the main
            // view.
            if (!banda->isHidden())
                copiar(propia, principal);
        });
    };
    unir(banda->horizontalScrollBar(), m_principal->horizontalScrollBar(), libre.testFlag(Qt::Horizontal));
    unir(banda->verticalScrollBar(), m_principal->verticalScrollBar(), libre.testFlag(Qt::Vertical));
}

void tPanelesHojaCalc::conectarTamanos(tTablaHojaCalc *banda)
{
    const auto unir = [this](QHeaderView *principal, QHeaderView *propia) {
        // The main view's sizes go to the band...
        connect(principal, &QHeaderView::sectionResized, propia, [this, propia](int i, int, int tamano) {
            // Section sizes are copied only for sections the band's header has, and not while
            // another copy is running.
            if (m_copiando || i >= propia->count())
                return;
            m_copiando = true;
            propia->resizeSection(i, tamano);
            m_copiando = false;
        });
        // ... and a section the user drags on the band's header resizes the main view's.
        connect(propia, &QHeaderView::sectionResized, principal, [this, principal, propia](int i, int, int tamano) {
            // The flag keeps a size copied from the main view from being echoed back. A section
            // hidden on either side is not passed on, since hiding reports a resize to 0.
            if (m_copiando || i >= principal->count() || principal->isSectionHidden(i) || propia->isSectionHidden(i))
                return;
            principal->resizeSection(i, tamano);
        });
    };
    unir(m_principal->horizontalHeader(), banda->horizontalHeader());
    unir(m_principal->verticalHeader(), banda->verticalHeader());
}

void tPanelesHojaCalc::Fijar(int filas, int columnas)
{
    // The counts are clamped to the model, and with no model they become 0. Example: Fijar(5, 2)
    // on a 3-row model locks 3 rows.
    m_filas = qBound(0, filas, m_principal->model() ? m_principal->model()->rowCount() : 0);
    m_columnas = qBound(0, columnas, m_principal->model() ? m_principal->model()->columnCount() : 0);
    // Sizes are copied before placing, so the band shows the same rows and columns the placement
    // measures.
    Copiar_Dimensiones();
    Colocar();
}

int tPanelesHojaCalc::Alto_Fijo() const
{
    return finSecciones(m_principal->verticalHeader(), m_filas);
}

int tPanelesHojaCalc::Ancho_Fijo() const
{
    return finSecciones(m_principal->horizontalHeader(), m_columnas);
}

tTablaHojaCalc *tPanelesHojaCalc::Vista_De(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return m_principal;
    const bool fila = indice.row() < m_filas, columna = indice.column() < m_columnas;
    // Example with 2 locked rows and 1 locked column: (1,0) is in the corner, (1,3) in the top
    // band, (5,0) in the left band and (5,3) in the main view.
    return fila && columna ? m_esquina : fila ? m_superior : columna ? m_izquierda : m_principal;
}

void tPanelesHojaCalc::Copiar_Dimensiones()
{
    const auto copiar = [this](QHeaderView *desde, QHeaderView *hacia, int hasta) {
        // Limited to the shorter header, so a header with fewer sections is never asked for a
        // missing one.
        hasta = qMin(hasta, qMin(desde->count(), hacia->count()));
        for (int i = 0; i < hasta; ++i) {
            if (desde->isSectionHidden(i)) {
                hacia->setSectionHidden(i, true);
            } else {
                hacia->setSectionHidden(i, false);
                hacia->resizeSection(i, desde->sectionSize(i));
            }
        }
    };
    // Set for the whole copy, so the band headers' sectionResized does not resize the main view in
    // turn.
    m_copiando = true;
    // Stands for all sections; the copier's qMin cuts it down to the real count.
    const int todas = std::numeric_limits<int>::max();
    // Each band needs the sizes of what it shows: the top band all columns and the locked rows,
    // the left band all rows and the locked columns.
    if (m_filas > 0) {
        copiar(m_principal->horizontalHeader(), m_superior->horizontalHeader(), todas);
        copiar(m_principal->verticalHeader(), m_superior->verticalHeader(), m_filas);
    }
    if (m_columnas > 0) {
        copiar(m_principal->horizontalHeader(), m_izquierda->horizontalHeader(), m_columnas);
        copiar(m_principal->verticalHeader(), m_izquierda->verticalHeader(), todas);
    }
    if (m_filas > 0 && m_columnas > 0) {
        copiar(m_principal->horizontalHeader(), m_esquina->horizontalHeader(), m_columnas);
        copiar(m_principal->verticalHeader(), m_esquina->verticalHeader(), m_filas);
    }
    m_copiando = false;
}

void tPanelesHojaCalc::Copiar_Aspecto()
{
    const auto copiarCabecera = [](const QHeaderView *desde, QHeaderView *hacia) {
        // A band header is shown or hidden as the main view's is, so the cells line up under the
        // same offset.
        hacia->setVisible(!desde->isHidden());
        // Compared first, so an unchanged style sheet is not set again.
        if (hacia->styleSheet() != desde->styleSheet())
            hacia->setStyleSheet(desde->styleSheet());
        hacia->setSectionsClickable(desde->sectionsClickable());
        hacia->setHighlightSections(desde->highlightSections());
        hacia->update();
    };
    for (tTablaHojaCalc *b : bandas()) {
        b->setShowGrid(m_principal->showGrid());
        b->setGridStyle(m_principal->gridStyle());
        b->setEditTriggers(m_principal->editTriggers());
        b->setSelectionMode(m_principal->selectionMode());
        b->setSelectionBehavior(m_principal->selectionBehavior());
        b->setWordWrap(m_principal->wordWrap());
        b->setCornerButtonEnabled(m_principal->isCornerButtonEnabled());
        copiarCabecera(m_principal->horizontalHeader(), b->horizontalHeader());
        copiarCabecera(m_principal->verticalHeader(), b->verticalHeader());
    }
}

void tPanelesHojaCalc::Colocar()
{
    // The viewport's geometry is in the main view's coordinates, so its left and top already
    // include the frame and the headers.
    const QRect vp = m_principal->viewport()->geometry();
    const int marco = m_principal->frameWidth();
    // Capped at the viewport, so a band never reaches past the visible area.
    const int alto = qMin(Alto_Fijo(), vp.height()), ancho = qMin(Ancho_Fijo(), vp.width());
    // The bands start at the frame's inner corner, over the main view's headers.
    const QPoint origen(marco, marco);
    const auto colocar = [&](tTablaHojaCalc *b, bool usada, const QPoint &fin) {
        if (!usada) {
            b->hide();
            return;
        }
        // The band covers the main view's headers too, with its own of the same size.
        b->verticalHeader()->setFixedWidth(qMax(0, vp.left() - marco));
        b->horizontalHeader()->setFixedHeight(qMax(0, vp.top() - marco));
        // QRect with two points includes both corners, hence the -1 in the ends. Example: vp.top()
        // 25 with alto 60 gives a bottom of 84.
        b->setGeometry(QRect(origen, fin));
        b->show();
        // Raised in order top, left, corner, so the corner ends up above both other bands where
        // they overlap.
        b->raise();
    };
    colocar(m_superior, m_filas > 0, QPoint(vp.right(), vp.top() + alto - 1));
    colocar(m_izquierda, m_columnas > 0, QPoint(vp.left() + ancho - 1, vp.bottom()));
    colocar(m_esquina, m_filas > 0 && m_columnas > 0, QPoint(vp.left() + ancho - 1, vp.top() + alto - 1));
    // The bands follow where the main view is scrolled to.
    m_copiando = true;
    m_superior->horizontalScrollBar()->setValue(m_principal->horizontalScrollBar()->value());
    m_izquierda->verticalScrollBar()->setValue(m_principal->verticalScrollBar()->value());
    m_copiando = false;
}

} // namespace vandolin

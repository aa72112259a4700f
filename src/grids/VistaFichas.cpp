/*
 * Each model row is laid out as a card whose rows are the columns listed by filas(), the first one
 * drawn as a bold caption band. calcularDisposicion builds a cache of card rectangles in content
 * coordinates whenever m_sucio is set, and invalidar sets that flag from every setter and model
 * notification. Rect_Ficha shifts cached cards by the scroll bar values, and rectFila walks a
 * card's rows with the same visibility and height rules as the layout. Punto_En, painting,
 * selection, scrolling and hints are all built on these two. Hints go through viewportEvent, then
 * Punto_En, then Texto_Sugerencia, which measures the text against rectTexto.
 */
#include "grids/VistaFichas.h"

#include "data/Dataset.h"
#include "grids/Agrupacion.h"
#include "grids/ColumnaImagen.h"
#include "grids/ModeloGrid.h"
#include "grids/UtilDevExpress.h"

#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

namespace vandolin {

namespace {

constexpr int kHueco = 10;       // space between cards and around them
constexpr int kMargenTexto = 4;  // inner margin of a card row

// Invalid display data and text made only of whitespace both count as empty, so such rows are
// dropped when empty rows are hidden.
bool Texto_Vacio(const QModelIndex &indice)
{
    const QVariant v = indice.data(Qt::DisplayRole);
    return !v.isValid() || v.toString().trimmed().isEmpty();
}

} // namespace

// A whole record is selected at a time, one record at most, and values are never edited in place.
tVistaFichas::tVistaFichas(QWidget *padre) : QAbstractItemView(padre), tVistaNavegable(this)
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    navegador()->setAutoFillBackground(true);
}

void tVistaFichas::fijarAnchoFicha(int ancho)
{
    // Every setter that changes sizes or row sets ends in invalidar, so the cached layout is
    // rebuilt before its next use.
    m_anchoFicha = qMax(80, ancho);
    invalidar();
}

void tVistaFichas::fijarAltoImagen(int alto)
{
    m_altoImagen = qMax(16, alto);
    invalidar();
}

void tVistaFichas::fijarAnchoBorde(int ancho)
{
    // A width of 0 leaves the card without any border stroke, since pintarFicha only draws the
    // border when the width is positive.
    m_anchoBorde = qBound(0, ancho, 10);
    invalidar();
}

void tVistaFichas::fijarOcultarFilasVacias(bool valor)
{
    m_ocultarVacias = valor;
    invalidar();
}

void tVistaFichas::fijarAutoAltura(bool valor, int maxLineas)
{
    m_autoAltura = valor;
    // A negative limit becomes 0, which altoFila reads as no limit on the number of lines.
    m_maxLineas = qMax(0, maxLineas);
    invalidar();
}

void tVistaFichas::fijarElipsis(bool valor)
{
    m_elipsis = valor;
    // Eliding only changes the option handed to the delegate in opcionCelda and not any height, so
    // a repaint is enough and no relayout is needed.
    viewport()->update();
}

QVector<int> tVistaFichas::filas() const
{
    // An empty list shows every model column. Otherwise columns out of range are dropped, and so
    // are repeats, keeping the first one. Example: m_filas {3,1,3,9} over 5 columns gives {3,1}.
    const int total = model() ? model()->columnCount(rootIndex()) : 0;
    QVector<int> resultado;
    if (m_filas.isEmpty()) {
        for (int c = 0; c < total; ++c)
            resultado << c;
        return resultado;
    }
    for (int c : m_filas)
        if (c >= 0 && c < total && !resultado.contains(c))
            resultado << c;
    return resultado;
}

void tVistaFichas::fijarFilas(const QVector<int> &columnas)
{
    m_filas = columnas;
    invalidar();
}

bool tVistaFichas::esFilaImagen(int columna) const
{
    // A row counts as a picture row only when its column's delegate is a tDelegadoImagen.
    return qobject_cast<tDelegadoImagen *>(itemDelegateForColumn(columna)) != nullptr;
}

int tVistaFichas::anchoEtiquetas() const
{
    // The widest "header:" text of the non-picture rows after the caption, plus margins, at least
    // 40 and capped at 45% of the card. Example: a card 300 wide caps the captions at 135.
    int ancho = 40;
    const QVector<int> columnas = filas();
    for (int i = 1; i < columnas.size(); ++i)
        if (!esFilaImagen(columnas[i]))
            ancho = qMax(ancho, fontMetrics().horizontalAdvance(
                                    model()->headerData(columnas[i], Qt::Horizontal).toString() + QLatin1Char(':'))
                                    + 2 * kMargenTexto + 4);
    return qMin(ancho, m_anchoFicha * 45 / 100);
}

// --- hints ---

QRect tVistaFichas::rectTexto(int registro, int columna) const
{
    const QRect fila = rectFila(registro, columna);
    const QVector<int> columnas = filas();
    if (fila.isNull() || columnas.isEmpty())
        return {};
    // The caption row's text is inset by 2*kMargenTexto on both sides, the same box pintarFicha
    // draws the caption into.
    if (columna == columnas.first())
        return fila.adjusted(2 * kMargenTexto, 0, -2 * kMargenTexto, 0);
    // Picture rows have no text area, so they never get a hint.
    if (esFilaImagen(columna))
        return {};
    QRect valor = fila;
    valor.setLeft(fila.left() + anchoEtiquetas());
    // The value's first line sits on the caption's.
    return valor.adjusted(0, kMargenTexto, 0, -kMargenTexto / 2);
}

QString tVistaFichas::Texto_Sugerencia(const QModelIndex &indice) const
{
    // A hint is only given for an index of this view's model, and only when the text does not fit
    // the area it is drawn in.
    if (!m_sugerencias || !indice.isValid() || indice.model() != model())
        return QString();
    const QVector<int> columnas = filas();
    if (columnas.isEmpty() || esFilaImagen(indice.column()))
        return QString();
    const QRect zona = rectTexto(indice.row(), indice.column());
    const QString texto = indice.data(Qt::DisplayRole).toString();
    if (zona.isNull() || texto.isEmpty())
        return QString();
    bool cortado = false;
    if (indice.column() == columnas.first()) {
        // The caption is one bold line.
        QFont negrita = font();
        negrita.setBold(true);
        cortado = QFontMetrics(negrita).horizontalAdvance(texto) > zona.width();
    } else {
        // The value wraps inside the cell's own text margins: the lines that do not fit the
        // row's height are cut, and so is a word longer than the row is wide.
        const int margen = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const QRect interior = zona.adjusted(margen, 0, -margen, 0);
        // The measuring box is far taller than any row, so the bounding rect gives the wrapped
        // text's full height to compare with the row's real height.
        const QRect medida = fontMetrics().boundingRect(QRect(0, 0, qMax(1, interior.width()), 1000000),
                                                        Qt::TextWordWrap, texto);
        cortado = medida.width() > interior.width() || medida.height() > interior.height();
    }
    return cortado ? texto : QString();
}

bool tVistaFichas::viewportEvent(QEvent *evento)
{
    if (evento->type() == QEvent::ToolTip) {
        auto *ayuda = static_cast<QHelpEvent *>(evento);
        const tPuntoFicha punto = Punto_En(ayuda->pos());
        // Points on the caption part of a row, or outside every row, build an invalid index, so
        // they show no hint.
        const QModelIndex indice = punto.registro >= 0 && punto.columna >= 0 && !punto.etiqueta && model()
                                       ? model()->index(punto.registro, punto.columna, rootIndex())
                                       : QModelIndex();
        const QString texto = Texto_Sugerencia(indice);
        if (texto.isEmpty()) {
            QToolTip::hideText();
            evento->ignore();
        } else {
            // Passing the row's rectangle keeps the hint up only while the mouse stays inside that
            // card row.
            QToolTip::showText(ayuda->globalPos(), texto, viewport(), rectFila(punto.registro, punto.columna));
        }
        return true;
    }
    return QAbstractItemView::viewportEvent(evento);
}

// --- navigator ---

// The navigator sits in the bottom margin of the viewport, right under the cards.
void tVistaFichas::colocarNavegador()
{
    tNavegador *nav = navegador();
    // The viewport's bottom margin is set to the navigator's height, or 0 when it is hidden. It is
    // only set when it changes, because changing it resizes the viewport.
    const int alto = navegadorVisible() ? nav->sizeHint().height() : 0;
    const QMargins margenes(0, 0, 0, alto);
    if (viewportMargins() != margenes)
        setViewportMargins(margenes);
    nav->setVisible(navegadorVisible());
    if (navegadorVisible()) {
        const QRect vp = viewport()->geometry();
        // The bar sits at the left just below the viewport, at its own hinted width rather than
        // the view's full width.
        nav->setGeometry(frameWidth(), vp.bottom() + 1, nav->sizeHint().width(), alto);
    }
}

void tVistaFichas::irARegistro(int registro)
{
    // Rows out of range are ignored. The current column is kept, so moving between cards stays on
    // the same card row.
    if (!model() || registro < 0 || registro >= model()->rowCount(rootIndex()))
        return;
    const QVector<int> columnas = filas();
    const int columna = currentIndex().isValid() ? currentIndex().column() : (columnas.isEmpty() ? 0 : columnas.first());
    const QModelIndex indice = model()->index(registro, columna, rootIndex());
    setCurrentIndex(indice);
    scrollTo(indice);
}

void tVistaFichas::Navegar(tMovimiento movimiento)
{
    // Navigator moves map onto the view's cursor actions. Mover_Registro gets one lambda that
    // finds the target through moveCursor and one that goes to that index's row.
    static const QHash<int, CursorAction> acciones = {
        {int(tMovimiento::Primero), MoveHome},       {int(tMovimiento::PaginaAnterior), MovePageUp},
        {int(tMovimiento::Anterior), MovePrevious},  {int(tMovimiento::Siguiente), MoveNext},
        {int(tMovimiento::PaginaSiguiente), MovePageDown}, {int(tMovimiento::Ultimo), MoveEnd}};
    Mover_Registro(
        *this, movimiento, [&] { return moveCursor(acciones.value(int(movimiento)), Qt::NoModifier); },
        [this](const QModelIndex &indice) { irARegistro(indice.row()); });
}

// The current record's key is the RolClave data of the current index.
QVariant tVistaFichas::claveActual() const { return currentIndex().data(RolClave); }

bool tVistaFichas::Ir_A_Registro_Marcado()
{
    // Without a model or a valid mark there is nothing to go to, and false is returned.
    if (!model() || !m_marca.isValid())
        return false;
    tModeloGrid *m = qobject_cast<tModeloGrid *>(model());
    if (m && m->modoGrid()) {
        // Only the records in sight are loaded: the data set finds the marked one.
        tDataset *ds = m->dataset();
        if (!ds || !ds->activo() || !ds->Localizar_Clave(m_marca))
            return false;
        irARegistro(m->filaActual());
        return true;
    }
    // Otherwise every row is scanned, comparing column 0's RolClave with the mark, and the first
    // match wins.
    for (int r = 0; r < model()->rowCount(rootIndex()); ++r)
        if (model()->index(r, 0, rootIndex()).data(RolClave) == m_marca) {
            irARegistro(r);
            return true;
        }
    return false;
}

// --- layout ---

void tVistaFichas::invalidar()
{
    // Scroll ranges are recomputed at once only while the view is visible. Otherwise the dirty
    // flag makes the next calcularDisposicion call rebuild the layout.
    m_sucio = true;
    if (isVisible())
        updateGeometries();
    viewport()->update();
}

// The caption band is one line of the view's font plus 10 pixels.
int tVistaFichas::altoTitulo() const { return fontMetrics().lineSpacing() + 10; }

bool tVistaFichas::filaVisible(int registro, int columna) const
{
    // With hiding off, every listed row is shown, even when it is empty. With hiding on, picture
    // rows need an image and text rows need non-blank text.
    if (!m_ocultarVacias)
        return true;
    const QModelIndex indice = model()->index(registro, columna, rootIndex());
    return esFilaImagen(columna) ? !Imagen_De_Celda(indice).isNull() : !Texto_Vacio(indice);
}

int tVistaFichas::altoFila(int registro, int columna) const
{
    // Picture rows take the fixed picture height whatever their content.
    if (esFilaImagen(columna))
        return m_altoImagen;
    const int linea = fontMetrics().lineSpacing();
    if (!m_autoAltura)
        return linea + 2 * kMargenTexto;
    const QString texto = model()->index(registro, columna, rootIndex()).data().toString();
    // The text wraps in the card's width minus both borders, the caption width and the two text
    // margins, the same space the value is painted in.
    const int anchoValor = m_anchoFicha - 2 * m_anchoBorde - anchoEtiquetas() - 2 * kMargenTexto;
    const QRect necesario = fontMetrics().boundingRect(QRect(0, 0, qMax(10, anchoValor), 100000),
                                                       Qt::TextWordWrap, texto);
    // Lines are rounded up. Example: line spacing 16 and a wrapped text 40 high give 3 lines, so
    // 3*16+8 = 56, or 2*16+8 = 40 when m_maxLineas is 2.
    int lineas = qMax(1, (necesario.height() + linea - 1) / linea);
    if (m_maxLineas > 0)
        lineas = qMin(lineas, m_maxLineas);
    return lineas * linea + 2 * kMargenTexto;
}

// The method is const but fills the mutable cache, so const geometry queries can trigger a
// rebuild. It returns at once while the cache is clean.
void tVistaFichas::calcularDisposicion() const
{
    if (!m_sucio)
        return;
    m_sucio = false;
    m_fichas.clear();
    m_altoTotal = 0;
    const int registros = model() ? model()->rowCount(rootIndex()) : 0;
    // Example: a viewport 640 wide with cards 300 wide gives (640-10)/(300+10) = 2 cards per line.
    // A narrower viewport still gets 1.
    m_porLinea = qMax(1, (viewport()->width() - kHueco) / (m_anchoFicha + kHueco));
    const QVector<int> columnas = filas();
    m_fichas.reserve(registros);
    int y = kHueco;
    int altoLinea = 0;
    for (int r = 0; r < registros; ++r) {
        const int enLinea = r % m_porLinea;
        // A new line starts below the tallest card of the previous one. Cards in a line share a
        // top but keep their own heights.
        if (enLinea == 0 && r > 0) {
            y += altoLinea + kHueco;
            altoLinea = 0;
        }
        int alto = 2 * m_anchoBorde + altoTitulo();
        for (int i = 1; i < columnas.size(); ++i)
            if (filaVisible(r, columnas[i]))
                alto += altoFila(r, columnas[i]);
        altoLinea = qMax(altoLinea, alto);
        m_fichas << QRect(kHueco + enLinea * (m_anchoFicha + kHueco), y, m_anchoFicha, alto);
    }
    // The total height includes the bottom gap and is 0 when there are no records.
    // updateGeometries uses it for the vertical scroll range.
    m_altoTotal = registros > 0 ? y + altoLinea + kHueco : 0;
}

int tVistaFichas::fichasPorLinea() const
{
    calcularDisposicion();
    return m_porLinea;
}

QRect tVistaFichas::Rect_Ficha(int registro) const
{
    calcularDisposicion();
    if (registro < 0 || registro >= m_fichas.size())
        return {};
    // Cached cards are in content coordinates. Subtracting the scroll offsets gives viewport
    // coordinates, and rows out of range give a null rect.
    return m_fichas[registro].translated(-horizontalOffset(), -verticalOffset());
}

QRect tVistaFichas::rectFila(int registro, int columna) const
{
    const QRect ficha = Rect_Ficha(registro);
    if (ficha.isNull())
        return {};
    // Rows are stacked in the same order and with the same visibility test as calcularDisposicion,
    // so they land inside the cached card. A hidden row, or a column not in filas, gives a null
    // rect.
    const QRect interior = ficha.adjusted(m_anchoBorde, m_anchoBorde, -m_anchoBorde, -m_anchoBorde);
    const QVector<int> columnas = filas();
    if (columnas.isEmpty())
        return {};
    int y = interior.top();
    if (columna == columnas.first())
        return QRect(interior.left(), y, interior.width(), altoTitulo());
    y += altoTitulo();
    for (int i = 1; i < columnas.size(); ++i) {
        if (!filaVisible(registro, columnas[i]))
            continue;
        const int alto = altoFila(registro, columnas[i]);
        if (columnas[i] == columna)
            return QRect(interior.left(), y, interior.width(), alto);
        y += alto;
    }
    return {};
}

tPuntoFicha tVistaFichas::Punto_En(const QPoint &punto) const
{
    tPuntoFicha resultado;
    calcularDisposicion();
    // Cards are tested in content coordinates, but rows with the original point, because rectFila
    // already returns viewport coordinates.
    const QPoint contenido = punto + QPoint(horizontalOffset(), verticalOffset());
    for (int r = 0; r < m_fichas.size(); ++r) {
        if (!m_fichas[r].contains(contenido))
            continue;
        resultado.registro = r;
        const QVector<int> columnas = filas();
        for (int c : columnas) {
            const QRect fila = rectFila(r, c);
            if (!fila.contains(punto))
                continue;
            resultado.columna = c;
            resultado.titulo = c == columnas.first();
            // A text row splits at anchoEtiquetas: points left of it are on the caption, points
            // right of it are on the value.
            resultado.etiqueta = !resultado.titulo && !esFilaImagen(c)
                                 && punto.x() < fila.left() + anchoEtiquetas();
            break;
        }
        // Cards never overlap, so the first card hit ends the search. columna stays -1 on the
        // card's border.
        break;
    }
    return resultado;
}

// --- QAbstractItemView ---

void tVistaFichas::setModel(QAbstractItemModel *modelo)
{
    QAbstractItemView::setModel(modelo);
    invalidar();
}

void tVistaFichas::reset()
{
    QAbstractItemView::reset();
    invalidar();
}

void tVistaFichas::dataChanged(const QModelIndex &desde, const QModelIndex &hasta, const QList<int> &roles)
{
    QAbstractItemView::dataChanged(desde, hasta, roles);
    invalidar();
}

void tVistaFichas::rowsInserted(const QModelIndex &padre, int desde, int hasta)
{
    QAbstractItemView::rowsInserted(padre, desde, hasta);
    invalidar();
}

void tVistaFichas::rowsAboutToBeRemoved(const QModelIndex &padre, int desde, int hasta)
{
    QAbstractItemView::rowsAboutToBeRemoved(padre, desde, hasta);
    // The rows are still in the model here, so the layout is only marked dirty and rebuilt lazily
    // once they are gone.
    m_sucio = true;
    viewport()->update();
}

QRect tVistaFichas::visualRect(const QModelIndex &indice) const
{
    if (!indice.isValid() || indice.model() != model())
        return {};
    // An index maps to its whole card row, caption part included.
    return rectFila(indice.row(), indice.column());
}

void tVistaFichas::scrollTo(const QModelIndex &indice, ScrollHint pista)
{
    // Only the vertical bar moves. With EnsureVisible it moves only when the card sticks out above
    // or below, leaving kHueco of gap. Example: bar at 200 and card top at -30 give 200-30-10 =
    // 160.
    const QRect ficha = Rect_Ficha(indice.row());
    if (ficha.isNull())
        return;
    QScrollBar *barra = verticalScrollBar();
    const int alto = viewport()->height();
    if (pista == PositionAtTop || (pista == EnsureVisible && ficha.top() < 0))
        barra->setValue(barra->value() + ficha.top() - kHueco);
    else if (pista == PositionAtBottom || (pista == EnsureVisible && ficha.bottom() > alto))
        barra->setValue(barra->value() + ficha.bottom() - alto + kHueco);
    else if (pista == PositionAtCenter)
        barra->setValue(barra->value() + ficha.center().y() - alto / 2);
}

QModelIndex tVistaFichas::indexAt(const QPoint &punto) const
{
    const tPuntoFicha p = Punto_En(punto);
    if (p.registro < 0 || !model())
        return {};
    const QVector<int> columnas = filas();
    const int columna = p.columna >= 0 ? p.columna : (columnas.isEmpty() ? 0 : columnas.first());
    return model()->index(p.registro, columna, rootIndex());
}

QModelIndex tVistaFichas::moveCursor(CursorAction accion, Qt::KeyboardModifiers)
{
    // Records flow in reading order, so left and right step one record while up and down step a
    // whole line of cards.
    const int registros = model() ? model()->rowCount(rootIndex()) : 0;
    if (registros == 0)
        return {};
    const QModelIndex actual = currentIndex();
    const int fila = actual.isValid() ? actual.row() : 0;
    const int porLinea = fichasPorLinea();
    int lineasPagina = 1;
    if (!m_fichas.isEmpty())
        lineasPagina = qMax(1, viewport()->height() / qMax(1, m_fichas.first().height() + kHueco));
    int nueva = fila;
    switch (accion) {
    case MoveLeft: case MovePrevious: nueva = fila - 1; break;
    case MoveRight: case MoveNext: nueva = fila + 1; break;
    case MoveUp: nueva = fila - porLinea; break;
    case MoveDown: nueva = fila + porLinea; break;
    case MovePageUp: nueva = fila - porLinea * lineasPagina; break;
    case MovePageDown: nueva = fila + porLinea * lineasPagina; break;
    case MoveHome: nueva = 0; break;
    case MoveEnd: nueva = registros - 1; break;
    }
    // With no current index, any action lands on the first record.
    if (!actual.isValid())
        nueva = 0;
    nueva = qBound(0, nueva, registros - 1);
    const QVector<int> columnas = filas();
    const int columna = actual.isValid() ? actual.column() : (columnas.isEmpty() ? 0 : columnas.first());
    return model()->index(nueva, columna, rootIndex());
}

int tVistaFichas::horizontalOffset() const { return horizontalScrollBar()->value(); }

int tVistaFichas::verticalOffset() const { return verticalScrollBar()->value(); }

bool tVistaFichas::isIndexHidden(const QModelIndex &indice) const
{
    // Columns not listed by filas are never drawn, so the base class treats them as hidden.
    return !filas().contains(indice.column());
}

void tVistaFichas::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags flags)
{
    if (!model() || !selectionModel())
        return;
    calcularDisposicion();
    QItemSelection seleccion;
    // Every card the rubber band touches is selected as a whole row, from column 0 to the model's
    // last column.
    const int ultima = model()->columnCount(rootIndex()) - 1;
    const QRect normal = rect.normalized();
    for (int r = 0; r < m_fichas.size(); ++r)
        if (Rect_Ficha(r).intersects(normal))
            seleccion.select(model()->index(r, 0, rootIndex()), model()->index(r, ultima, rootIndex()));
    selectionModel()->select(seleccion, flags);
}

QRegion tVistaFichas::visualRegionForSelection(const QItemSelection &seleccion) const
{
    QRegion region;
    // Each selected row contributes its whole card to the region to repaint.
    for (const QItemSelectionRange &rango : seleccion)
        for (int r = rango.top(); r <= rango.bottom(); ++r)
            region += Rect_Ficha(r);
    return region;
}

void tVistaFichas::updateGeometries()
{
    // The viewport width may have changed the cards per line, so the cache is forced dirty before
    // the ranges are computed from m_altoTotal.
    m_sucio = true;
    calcularDisposicion();
    const QSize vista = viewport()->size();
    verticalScrollBar()->setRange(0, qMax(0, m_altoTotal - vista.height()));
    verticalScrollBar()->setPageStep(vista.height());
    verticalScrollBar()->setSingleStep(qMax(20, altoTitulo()));
    // The horizontal bar only has a range when the viewport is narrower than a single card plus
    // its two gaps.
    horizontalScrollBar()->setRange(0, qMax(0, m_anchoFicha + 2 * kHueco - vista.width()));
    horizontalScrollBar()->setPageStep(vista.width());
    QAbstractItemView::updateGeometries();
    // The navigator is placed after the ranges are set, using the viewport geometry as it is now.
    colocarNavegador();
}

void tVistaFichas::resizeEvent(QResizeEvent *evento)
{
    QAbstractItemView::resizeEvent(evento);
    updateGeometries();
}

void tVistaFichas::scrollContentsBy(int dx, int dy)
{
    // Only the pixels are moved. Rect_Ficha reads the scroll bar values, so later painting and hit
    // tests follow the new offsets.
    viewport()->scroll(dx, dy);
}

// --- painting ---

QStyleOptionViewItem tVistaFichas::opcionCelda(const QModelIndex &indice, const QRect &rect) const
{
    // Selection, focus and hover states are cleared so the delegate paints values plainly. The
    // card shows its selection on the caption band and its current state on the border instead.
    QStyleOptionViewItem opcion;
    initViewItemOption(&opcion);
    opcion.rect = rect;
    opcion.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
    opcion.textElideMode = m_elipsis ? Qt::ElideRight : Qt::ElideNone;
    opcion.features |= QStyleOptionViewItem::WrapText;
    opcion.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    // With cell selection the focused cell is drawn as selected.
    if (selectionBehavior() == SelectItems && indice == currentIndex())
        opcion.state |= QStyle::State_Selected;
    return opcion;
}

void tVistaFichas::paintEvent(QPaintEvent *evento)
{
    calcularDisposicion();
    QPainter pintor(viewport());
    const QRect zona = evento->rect();
    for (int r = 0; r < m_fichas.size(); ++r) {
        const QRect ficha = Rect_Ficha(r);
        // Card tops never decrease in record order, so the first card starting below the exposed
        // area ends the loop.
        if (ficha.top() > zona.bottom())
            break;
        if (ficha.intersects(zona))
            pintarFicha(pintor, r, ficha);
    }
}

void tVistaFichas::pintarFicha(QPainter &pintor, int registro, const QRect &ficha)
{
    const QPalette &paleta = palette();
    const tColoresGrid colores = Colores_Grid(paleta);
    const QVector<int> columnas = filas();
    // The current card gets the highlighted border and the focus frame. A selected card gets the
    // highlighted caption band.
    const bool actual = currentIndex().isValid() && currentIndex().row() == registro;
    const bool seleccionada = selectionModel()
                              && selectionModel()->isRowSelected(registro, rootIndex());
    pintor.save();
    pintor.fillRect(ficha, paleta.color(QPalette::Base));
    if (columnas.isEmpty()) {
        pintor.restore();
        return;
    }
    // Caption row.
    const QRect titulo = rectFila(registro, columnas.first());
    if (seleccionada) {
        pintor.fillRect(titulo, paleta.color(QPalette::Highlight));
    } else {
        QLinearGradient degradado(titulo.topLeft(), titulo.bottomLeft());
        degradado.setColorAt(0, colores.bandaArriba);
        degradado.setColorAt(1, colores.bandaAbajo);
        pintor.fillRect(titulo, degradado);
    }
    QFont negrita = font();
    negrita.setBold(true);
    pintor.setFont(negrita);
    pintor.setPen(seleccionada ? paleta.color(QPalette::HighlightedText) : colores.textoBanda);
    const QRect textoTitulo = titulo.adjusted(2 * kMargenTexto, 0, -2 * kMargenTexto, 0);
    pintor.drawText(textoTitulo, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(negrita).elidedText(
                        model()->index(registro, columnas.first(), rootIndex()).data().toString(),
                        Qt::ElideRight, textoTitulo.width()));
    pintor.setFont(font());
    // Card rows: caption at the left, value through the column's delegate.
    const int etiquetas = anchoEtiquetas();
    for (int i = 1; i < columnas.size(); ++i) {
        const int c = columnas[i];
        const QRect fila = rectFila(registro, c);
        // Hidden empty rows come back null and take no space.
        if (fila.isNull())
            continue;
        const QModelIndex indice = model()->index(registro, c, rootIndex());
        QRect valor = fila;
        if (!esFilaImagen(c)) {
            const QRect etiqueta(fila.left(), fila.top(), etiquetas, fila.height());
            pintor.setPen(paleta.color(QPalette::PlaceholderText));
            pintor.drawText(etiqueta.adjusted(2 * kMargenTexto, kMargenTexto, -kMargenTexto, 0),
                            Qt::AlignLeft | Qt::AlignTop,
                            model()->headerData(c, Qt::Horizontal).toString() + QLatin1Char(':'));
            // The value starts just right of the caption column and is moved down to share its
            // first line with the caption.
            valor.setLeft(etiqueta.right() + 1);
            // The value's first line sits on the caption's.
            valor.adjust(0, kMargenTexto, 0, -kMargenTexto / 2);
        }
        itemDelegateForIndex(indice)->paint(&pintor, opcionCelda(indice, valor), indice);
        pintor.setPen(colores.separador);
        // A separator is drawn along the bottom of each row except the last column listed in
        // filas.
        if (i + 1 < columnas.size())
            pintor.drawLine(fila.left() + kMargenTexto, fila.bottom(), fila.right() - kMargenTexto, fila.bottom());
    }
    // Border, and the focus frame of the current card.
    if (m_anchoBorde > 0) {
        QPen borde(actual ? paleta.color(QPalette::Highlight) : colores.lineaBanda, m_anchoBorde);
        borde.setJoinStyle(Qt::MiterJoin);
        pintor.setPen(borde);
        pintor.setBrush(Qt::NoBrush);
        // The pen is centred on the rectangle's edge, so insetting by half its width keeps the
        // whole stroke inside the card.
        const qreal medio = m_anchoBorde / 2.0;
        pintor.drawRect(QRectF(ficha).adjusted(medio, medio, -medio, -medio));
    }
    if (actual && hasFocus()) {
        QStyleOptionFocusRect foco;
        foco.initFrom(this);
        // The focus frame is drawn one pixel inside the border.
        foco.rect = ficha.adjusted(m_anchoBorde + 1, m_anchoBorde + 1, -m_anchoBorde - 1, -m_anchoBorde - 1);
        foco.backgroundColor = paleta.color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &foco, &pintor, this);
    }
    pintor.restore();
}

} // namespace vandolin

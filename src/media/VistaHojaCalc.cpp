/*
 * Shows a spreadsheet book in a table with sheet tabs below it. tModeloHojaCalc presents one sheet
 * of the book, or a fixed block of it, as rows and columns with spare room beyond the used cells.
 * It turns cell styles into fonts, colours and alignment, and it passes edits to the book or to
 * its alEntrar hook. tVistaHojaCalc holds the book, model, table and frozen-pane tables. On every
 * model reset it applies spans, sizes and hidden sections again, and it gathers sizes dragged on
 * the headers into one tamanosArrastrados signal after the mouse is released. The delegate paints
 * borders and the frozen edges, and the free functions fill the view from a spreadsheet blob in
 * the database.
 */
#include "media/VistaHojaCalc.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "media/FicheroXlsx.h"
#include "shell/FormComunCore.h"
#include "shell/Interaccion.h"

#include <QApplication>
#include <QBrush>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vandolin {

namespace {
// Room around the used block, so that the user can type beyond it.
constexpr int FilasExtra = 100;
// These amounts also set the growth threshold: half of each is used by setData and Seleccionar.
constexpr int ColumnasExtra = 26;
// Room a cell's text leaves to the sides and above and below it.
constexpr int MargenAncho = 8;
// These margins are added to measured text in Autoajustar.
constexpr int MargenAlto = 4;

// Column widths are kept in characters of 7 pixels plus 5 pixels of padding; row heights in points.
// Widths read from a file come to the hundredth of a character: the nearest pixel is the one meant.
int pixelesAncho(double caracteres) { return int(std::lround(caracteres * 7 + 5)); }
double caracteresAncho(int pixeles) { return std::ceil(std::max(0, pixeles - 5) / 7.0 * 100) / 100; }
double puntosAlto(int pixeles) { return std::ceil(pixeles * 72.0 / 96 * 4) / 4; }
int pixelesAlto(double puntos) { return int(puntos * 96 / 72); }

QFont fuenteCelda(const tLibroCalculo &libro, const tEstiloCelda &e)
{
    // An empty font name or a size of zero or less falls back to the book's defaults.
    QFont f(e.fuente.isEmpty() ? libro.fuenteDefecto : e.fuente);
    f.setPointSizeF(e.tamano > 0 ? e.tamano : libro.tamanoDefecto);
    f.setBold(e.negrita);
    f.setItalic(e.cursiva);
    f.setUnderline(e.subrayado);
    f.setStrikeOut(e.tachado);
    return f;
}

QPen lapizBorde(const tLineaBorde &l)
{
    // A negative colour means none was set, and black is used. Flat caps keep each line within the
    // corners of its cell.
    QPen lapiz(l.color >= 0 ? QColor(QRgb(l.color)) : QColor(Qt::black));
    lapiz.setCapStyle(Qt::FlatCap);
    switch (l.estilo) {
    case EstiloBorde::Medio: lapiz.setWidth(2); break;
    case EstiloBorde::Grueso: lapiz.setWidth(3); break;
    case EstiloBorde::Discontinuo: lapiz.setStyle(Qt::DashLine); break;
    case EstiloBorde::Punteado: lapiz.setStyle(Qt::DotLine); break;
    // Every other style gets one pixel. That includes double, which pintarBordes draws twice.
    default: lapiz.setWidth(1); break;
    }
    return lapiz;
}

// Paints a cell's borders over its content, keeps text on one line unless the cell wraps it,
// and draws the edge of the frozen rows and columns.
class tDelegadoHojaCalc : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override
    {
        const auto *modelo = qobject_cast<const tModeloHojaCalc *>(indice.model());
        const tCelda *celda = modelo ? modelo->Celda_En(indice) : nullptr;
        QStyleOptionViewItem o(opcion);
        // Text wraps only in cells whose style asks for it; empty cells never wrap.
        if (!celda || !celda->estilo.ajustarTexto)
            o.features &= ~QStyleOptionViewItem::WrapText;
        QStyledItemDelegate::paint(p, o, indice);
        if (!modelo)
            return;
        // The painter is restored afterwards so the border pens do not reach the painting of the
        // next cell.
        p->save();
        const QRect r = opcion.rect;
        if (celda && celda->estilo.bordes)
            pintarBordes(p, r, *modelo, indice, celda->estilo);
        const tHojaCalculo &h = modelo->Libro().Hoja(modelo->Hoja());
        p->setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
        // The frozen edge goes under the last frozen row and right of the last frozen column,
        // compared in book rows and columns. With two frozen rows, the line falls under book row
        // 1.
        if (h.filasFijas > 0 && modelo->Fila_Libro(indice.row()) == h.filasFijas - 1)
            p->drawLine(r.bottomLeft(), r.bottomRight());
        if (h.columnasFijas > 0 && modelo->Columna_Libro(indice.column()) == h.columnasFijas - 1)
            p->drawLine(r.topRight(), r.bottomRight());
        p->restore();
    }

private:
    // Each side with its own line.  An edge two cells share is drawn once, with the heavier of
    // their lines (the cell above or to the left on a tie): the other cell leaves it out.
    static void pintarBordes(QPainter *p, const QRect &r, const tModeloHojaCalc &modelo, const QModelIndex &indice,
                             const tEstiloCelda &e)
    {
        const tHojaCalculo &h = modelo.Libro().Hoja(modelo.Hoja());
        const int fila = modelo.Fila_Libro(indice.row()), columna = modelo.Columna_Libro(indice.column());
        // A cell inside a merged area draws all its own sides and never yields to a neighbour.
        const bool combinada = h.Combinada_En(fila, columna).has_value();
        // The line of the cell across a side, when that cell is shown beside this one.
        const auto vecina = [&](int lado, int df, int dc) -> const tLineaBorde * {
            const int fv = indice.row() + df, cv = indice.column() + dc;
            // The neighbour must be shown in the model, exist in the book, be neither hidden nor
            // merged, and have a line on the side that faces this cell.
            if (combinada || fv < 0 || cv < 0 || fv >= modelo.rowCount() || cv >= modelo.columnCount())
                return nullptr;
            const int f = fila + df, c = columna + dc;
            const tCelda *otra = h.Celda(f, c);
            if (!otra || h.filasOcultas.contains(f) || h.columnasOcultas.contains(c) || h.Combinada_En(f, c))
                return nullptr;
            const int frente = lado == BordeIzquierdo ? BordeDerecho : lado == BordeDerecho ? BordeIzquierdo
                             : lado == BordeSuperior ? BordeInferior : BordeSuperior;
            return otra->estilo.bordes & frente ? &otra->estilo.Linea_Borde(frente) : nullptr;
        };
        // The half-pixel inset puts one-pixel lines on pixel centres inside the cell's rectangle.
        const QRectF c = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        const auto linea = [&](int lado, QPointF a, QPointF b, QPointF haciaDentro) {
            if (!(e.bordes & lado))
                return;
            const tLineaBorde &propia = e.Linea_Borde(lado);
            const bool primero = lado == BordeIzquierdo || lado == BordeSuperior;
            const QPoint paso = lado == BordeIzquierdo ? QPoint(-1, 0) : lado == BordeDerecho ? QPoint(1, 0)
                              : lado == BordeSuperior ? QPoint(0, -1) : QPoint(0, 1);
            if (const tLineaBorde *otra = vecina(lado, paso.y(), paso.x())) {
                const int mia = Peso_Linea_Borde(propia.estilo), suya = Peso_Linea_Borde(otra->estilo);
                // On equal weight the left and top sides give way. So with thin lines on both A1's
                // right and B1's left, B1 skips its left and A1 draws the shared edge.
                if (suya > mia || (suya == mia && primero))
                    return;
            }
            p->setPen(lapizBorde(propia));
            p->drawLine(a, b);
            if (propia.estilo == EstiloBorde::Doble)
                p->drawLine(a + haciaDentro * 2, b + haciaDentro * 2);
        };
        linea(BordeIzquierdo, c.topLeft(), c.bottomLeft(), {1, 0});
        linea(BordeSuperior, c.topLeft(), c.topRight(), {0, 1});
        linea(BordeDerecho, c.topRight(), c.bottomRight(), {-1, 0});
        linea(BordeInferior, c.bottomLeft(), c.bottomRight(), {0, -1});
    }
};

// Flat header sections with a thin line between them (a skin's own header look goes over it).
class tEstiloCabecerasPlanas : public QProxyStyle
{
public:
    void drawControl(ControlElement elemento, const QStyleOption *opcion, QPainter *p,
                     const QWidget *widget) const override
    {
        // Only header sections are painted here; every other element goes to the proxied style.
        if (elemento != CE_HeaderSection) {
            QProxyStyle::drawControl(elemento, opcion, p, widget);
            return;
        }
        const QRect r = opcion->rect;
        p->save();
        p->fillRect(r, opcion->palette.brush(QPalette::Button));
        p->setPen(opcion->palette.color(QPalette::Mid));
        p->drawLine(r.topRight(), r.bottomRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }
};

// Raised sections: light on the top and left edges, dark on the right and bottom.  A style sheet
// of the headers themselves, so that it holds over a skin's header look as well.
const QString HojaCabecerasBiseladas = QStringLiteral(
    "QHeaderView::section { background: palette(button); color: palette(button-text); padding: 1px 4px;"
    " border-style: solid; border-width: 2px;"
    " border-color: palette(light) palette(dark) palette(dark) palette(light); }");

} // namespace

// ---------------------------------------------------------------------------------------------
// The model

tModeloHojaCalc::tModeloHojaCalc(tLibroCalculo *libro, QObject *padre)
    : QAbstractTableModel(padre), m_libro(libro)
{
    // The constructor sizes the model to the book at once.
    Recargar();
}

void tModeloHojaCalc::Fijar_Hoja(int hoja)
{
    // The sheet number is held within the book's sheets before reloading.
    m_hoja = qBound(0, hoja, m_libro->Num_Hojas() - 1);
    Recargar();
}

void tModeloHojaCalc::Fijar_Rango(const std::optional<tRango> &rango)
{
    m_rango = rango;
    Recargar();
}

void tModeloHojaCalc::Fijar_Ver_Formulas(bool valor)
{
    m_verFormulas = valor;
    Recargar();
}

void tModeloHojaCalc::Recargar()
{
    // A reload is a model reset, so every view loses its spans and sizes. The view applies them
    // again on modelReset.
    beginResetModel();
    m_hoja = qBound(0, m_hoja, m_libro->Num_Hojas() - 1);
    if (m_rango) {
        // With a fixed block the model is exactly that block. Otherwise it is the used block plus
        // the extra room, capped at the sheet's maximum and never below the Ampliar_Hasta minimum.
        // A used block ending at row 49 gives 50 + 100 = 150 rows, and an empty sheet gives 100
        // rows by 26 columns.
        m_filas = m_rango->fila2 - m_rango->fila1 + 1;
        m_columnas = m_rango->columna2 - m_rango->columna1 + 1;
    } else {
        const std::optional<tRango> usado = m_libro->Hoja(m_hoja).Rango_Usado();
        m_filas = qMin(MaxFilasHoja, (usado ? usado->fila2 + 1 : 0) + FilasExtra);
        m_columnas = qMin(MaxColumnasHoja, (usado ? usado->columna2 + 1 : 0) + ColumnasExtra);
        m_filas = qMax(m_filas, m_minFilas);
        m_columnas = qMax(m_columnas, m_minColumnas);
    }
    endResetModel();
}

void tModeloHojaCalc::Ampliar_Hasta(int filas, int columnas)
{
    // The minimum sizes only grow and are capped at the sheet's maximum. A reload happens only
    // when the current size falls short and no fixed block is shown.
    m_minFilas = qMin(MaxFilasHoja, qMax(m_minFilas, filas));
    m_minColumnas = qMin(MaxColumnasHoja, qMax(m_minColumnas, columnas));
    if (!m_rango && (m_filas < m_minFilas || m_columnas < m_minColumnas))
        Recargar();
}

int tModeloHojaCalc::rowCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : m_filas;
}

int tModeloHojaCalc::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : m_columnas;
}

QVariant tModeloHojaCalc::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid())
        return {};
    const int fila = filaLibro(indice.row()), columna = columnaLibro(indice.column());
    const tCelda *celda = m_libro->Hoja(m_hoja).Celda(fila, columna);
    switch (rol) {
    case Qt::DisplayRole:
        // Display text follows the show-formulas switch; the editor gets the cell's edit text.
        return m_libro->Texto_Mostrado(m_hoja, fila, columna, m_verFormulas);
    case Qt::EditRole:
        return m_libro->Texto_Edicion(m_hoja, fila, columna);
    case Qt::FontRole:
        return celda ? QVariant(fuenteCelda(*m_libro, celda->estilo)) : QVariant();
    case Qt::ForegroundRole:
        // A style's own text colour wins; otherwise error values are shown in red.
        if (celda && celda->estilo.colorTexto >= 0)
            return QBrush(QColor(QRgb(celda->estilo.colorTexto)));
        if (celda && celda->valor.esError())
            return QBrush(Qt::red);
        return {};
    case Qt::BackgroundRole:
        if (celda && celda->estilo.colorFondo >= 0)
            return QBrush(QColor(QRgb(celda->estilo.colorFondo)));
        return {};
    case Qt::TextAlignmentRole: {
        if (!celda)
            return {};
        // The default alignment follows the value: numbers right, text left, anything else
        // centred. An explicit horizontal style replaces it, and the vertical alignment defaults
        // to the bottom.
        Qt::Alignment h = celda->valor.tipo == tValor::Tipo::Numero ? Qt::AlignRight
                        : celda->valor.tipo == tValor::Tipo::Texto ? Qt::AlignLeft
                                                                   : Qt::AlignHCenter;
        switch (celda->estilo.alineacionH) {
        case AlineacionH::Izquierda: h = Qt::AlignLeft; break;
        case AlineacionH::Centro: h = Qt::AlignHCenter; break;
        case AlineacionH::Derecha: h = Qt::AlignRight; break;
        default: break;
        }
        const Qt::Alignment v = celda->estilo.alineacionV == AlineacionV::Superior ? Qt::AlignTop
                              : celda->estilo.alineacionV == AlineacionV::Centro ? Qt::AlignVCenter
                                                                                 : Qt::AlignBottom;
        return int(h | v);
    }
    default:
        return {};
    }
}

bool tModeloHojaCalc::setData(const QModelIndex &indice, const QVariant &valor, int rol)
{
    // Writes are refused for invalid indexes, for roles other than edit and while the sheet is
    // read-only.
    if (!indice.isValid() || rol != Qt::EditRole || m_soloLectura)
        return false;
    const int fila = filaLibro(indice.row()), columna = columnaLibro(indice.column());
    const QString texto = valor.toString();
    // An editor closed with its text unchanged enters nothing and sends no signal.
    if (texto == m_libro->Texto_Edicion(m_hoja, fila, columna))
        return false;
    if (alEntrar) {
        // When the alEntrar hook is set it replaces the book's own entry, and a false return
        // rejects the edit.
        if (!alEntrar(fila, columna, texto))
            return false;
    } else {
        m_libro->Entrar(m_hoja, fila, columna, texto);
    }
    // A recalculation may change any cell; a cell beyond the block makes the block grow.
    const int filas = m_filas, columnas = m_columnas;
    // An edit within 50 rows or 13 columns of the model's end reloads it larger: with 150 rows, an
    // edit in row 100 reloads because 100 + 50 ≥ 150. Otherwise the whole model is reported
    // changed.
    if (!m_rango && (fila + FilasExtra / 2 >= filas || columna + ColumnasExtra / 2 >= columnas))
        Recargar();
    else
        emit dataChanged(index(0, 0), index(filas - 1, columnas - 1));
    return true;
}

const tCelda *tModeloHojaCalc::Celda_En(const QModelIndex &indice) const
{
    return indice.isValid() ? m_libro->Hoja(m_hoja).Celda(filaLibro(indice.row()), columnaLibro(indice.column())) : nullptr;
}

Qt::ItemFlags tModeloHojaCalc::flags(const QModelIndex &indice) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    // Cells are editable only while the model is not read-only.
    if (indice.isValid() && !m_soloLectura)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant tModeloHojaCalc::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (rol != Qt::DisplayRole)
        return QAbstractTableModel::headerData(seccion, orientacion, rol);
    // Headers show the book's column names and its row numbers counted from 1.
    return orientacion == Qt::Horizontal ? Nombre_Columna(columnaLibro(seccion)) : QString::number(filaLibro(seccion) + 1);
}

// ---------------------------------------------------------------------------------------------
// The widget

tVistaHojaCalc::tVistaHojaCalc(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("cxSSBook"));
    m_modelo = new tModeloHojaCalc(&m_libro, this);
    m_tabla = new tTablaHojaCalc(this);
    m_tabla->setObjectName(QStringLiteral("TablaHojaCalc"));
    m_tabla->setModel(m_modelo);
    m_tabla->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    // The panes are built on the main table, and each of their tables gets the border-painting
    // delegate.
    m_paneles = new tPanelesHojaCalc(m_tabla);
    for (QTableView *t : m_paneles->Tablas())
        t->setItemDelegate(new tDelegadoHojaCalc(t));
    // Made after the tables, so that it goes after them.
    m_estiloCabeceras = new tEstiloCabecerasPlanas;
    // setStyle does not take ownership, so the view's child list keeps the style alive and deletes
    // it.
    m_estiloCabeceras->setParent(this);
    for (QTableView *t : m_paneles->Tablas()) {
        t->horizontalHeader()->setStyle(m_estiloCabeceras);
        t->verticalHeader()->setStyle(m_estiloCabeceras);
    }
    m_paneles->Copiar_Aspecto();
    // Every reload of the sheet gives the rows and columns their sizes, spans and bands again.
    connect(m_modelo, &QAbstractItemModel::modelReset, this, &tVistaHojaCalc::aplicarDimensiones);
    // Sizes the user drags on a header (a band's header resizes the main view's section too).
    connect(m_tabla->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int seccion, int, int pixeles) { seccionRedimensionada(false, seccion, pixeles); });
    // The main table's headers are the ones whose resizes are recorded.
    connect(m_tabla->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int seccion, int, int pixeles) { seccionRedimensionada(true, seccion, pixeles); });
    for (QTableView *t : m_paneles->Tablas()) {
        // Every header viewport of every pane is watched, so that a drag's press and release are
        // seen wherever it happens.
        t->horizontalHeader()->viewport()->installEventFilter(this);
        t->verticalHeader()->viewport()->installEventFilter(this);
    }
    m_pestanas = new QTabBar(this);
    m_pestanas->setObjectName(QStringLiteral("PestanasHojaCalc"));
    m_pestanas->setShape(QTabBar::RoundedSouth);
    m_pestanas->setExpanding(false);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(m_tabla, 1);
    capa->addWidget(m_pestanas);
    // The check stops a loop: Fijar_Hoja sets the tab itself, under a blocker.
    connect(m_pestanas, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i != m_modelo->Hoja())
            Fijar_Hoja(i);
    });
    // Tabs and the first sheet are built for the empty book.
    Actualizar();
}

void tVistaHojaCalc::Fijar_Hoja(int hoja)
{
    m_modelo->Fijar_Hoja(hoja);
    {
        // The tab is set with its signals blocked, so the tab handler does not load the sheet a
        // second time.
        const QSignalBlocker bloqueo(m_pestanas);
        m_pestanas->setCurrentIndex(m_modelo->Hoja());
    }
    // The signal carries the sheet number after the model has held it within range.
    emit hojaCambiada(m_modelo->Hoja());
}

void tVistaHojaCalc::Actualizar()
{
    // The selection survives the model's reset.
    const std::optional<tRango> anterior = m_tabla->selectionModel() ? Rango_Seleccionado() : std::nullopt;
    const bool haySeleccion = anterior.has_value();
    const tRango seleccion = anterior.value_or(tRango{});
    {
        const QSignalBlocker bloqueo(m_pestanas);
        // Tabs are removed or added until they match the sheets. Each tab's name and hidden state
        // is refreshed with its signals blocked.
        while (m_pestanas->count() > m_libro.Num_Hojas())
            m_pestanas->removeTab(m_pestanas->count() - 1);
        for (int i = 0; i < m_libro.Num_Hojas(); ++i) {
            if (i >= m_pestanas->count())
                m_pestanas->addTab(QString());
            m_pestanas->setTabText(i, m_libro.Hoja(i).nombre);
            m_pestanas->setTabVisible(i, !m_libro.Hoja(i).oculta);
        }
    }
    // A hidden sheet is never the one shown.
    Fijar_Hoja(m_libro.Hoja_Visible_Cercana(qBound(0, m_modelo->Hoja(), m_libro.Num_Hojas() - 1)));
    // The selection comes back only if it still fits the reloaded model.
    if (haySeleccion && seleccion.fila2 < m_modelo->rowCount() && seleccion.columna2 < m_modelo->columnCount()) {
        m_tabla->setCurrentIndex(m_modelo->index(seleccion.fila1, seleccion.columna1));
        m_tabla->selectionModel()->select(QItemSelection(m_modelo->index(seleccion.fila1, seleccion.columna1),
                                                         m_modelo->index(seleccion.fila2, seleccion.columna2)),
                                          QItemSelectionModel::ClearAndSelect);
    }
}

void tVistaHojaCalc::aplicarDimensiones()
{
    // Sizes dragged before the sheet was laid out again belong to what was shown then.
    m_arrastrados.clear();
    // While sizes are applied, the resize signals they fire are ignored by seccionRedimensionada.
    // The rollback clears the flag on every exit.
    const QScopedValueRollback<bool> aplicando(m_aplicando, true);
    const tHojaCalculo &h = m_libro.Hoja(m_modelo->Hoja());
    for (QTableView *t : m_paneles->Tablas()) {
        t->clearSpans();
        // Merged ranges that reach beyond the model are not spanned.
        for (const tRango &r : h.combinadas)
            if (r.fila2 < m_modelo->rowCount() && r.columna2 < m_modelo->columnCount())
                t->setSpan(r.fila1, r.columna1, r.fila2 - r.fila1 + 1, r.columna2 - r.columna1 + 1);
    }
    const int ancho = m_tabla->horizontalHeader()->defaultSectionSize();
    const int alto = m_tabla->verticalHeader()->defaultSectionSize();
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        // Every column gets a width: the book's width in characters turned into pixels, or the
        // header's default.
        m_tabla->setColumnWidth(c, h.anchosColumna.contains(c) ? pixelesAncho(h.anchosColumna.value(c)) : ancho);
        m_tabla->setColumnHidden(c, h.columnasOcultas.contains(c));
    }
    for (int f = 0; f < m_modelo->rowCount(); ++f) {
        // A row is resized only when the book gives it a height or its height differs from the
        // default. This spares thousands of calls on rows that are already at the default.
        if (h.altosFila.contains(f) || m_tabla->rowHeight(f) != alto)
            m_tabla->setRowHeight(f, h.altosFila.contains(f) ? pixelesAlto(h.altosFila.value(f)) : alto);
        m_tabla->setRowHidden(f, h.filasOcultas.contains(f));
    }
    // Frozen rows and columns are passed to the panes last, after spans and sizes are in place.
    m_paneles->Fijar(h.filasFijas, h.columnasFijas);
}

void tVistaHojaCalc::Fijar_Rejilla(bool ver)
{
    m_tabla->setShowGrid(ver);
    m_paneles->Copiar_Aspecto();
}

void tVistaHojaCalc::Fijar_Cabeceras(bool ver)
{
    m_tabla->horizontalHeader()->setVisible(ver);
    m_tabla->verticalHeader()->setVisible(ver);
    m_paneles->Copiar_Aspecto();
    m_tabla->Recolocar();
}

void tVistaHojaCalc::Fijar_Biselado(bool biselado)
{
    m_biselado = biselado;
    m_tabla->horizontalHeader()->setStyleSheet(biselado ? HojaCabecerasBiseladas : QString());
    m_tabla->verticalHeader()->setStyleSheet(biselado ? HojaCabecerasBiseladas : QString());
    m_paneles->Copiar_Aspecto();
    m_tabla->Recolocar();
}

void tVistaHojaCalc::Fijar_Solo_Lectura(bool valor)
{
    m_modelo->Fijar_Solo_Lectura(valor);
    m_tabla->setEditTriggers(valor ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed);
    m_paneles->Copiar_Aspecto();
}

std::optional<tRango> tVistaHojaCalc::Rango_Seleccionado() const
{
    // The result is the bounding box of the selected cells, in model rows and columns. Selecting
    // B2 and D5 apart gives B2:D5.
    const QModelIndexList indices = m_tabla->selectionModel()->selectedIndexes();
    if (indices.isEmpty()) {
        const QModelIndex actual = m_tabla->currentIndex();
        // With nothing selected the current cell alone is used, and with no current cell there is
        // no range.
        if (!actual.isValid())
            return std::nullopt;
        return tRango{actual.row(), actual.column(), actual.row(), actual.column()};
    }
    // These starting values are replaced by the first index.
    tRango r{MaxFilasHoja, MaxColumnasHoja, -1, -1};
    for (const QModelIndex &i : indices) {
        r.fila1 = qMin(r.fila1, i.row());
        r.fila2 = qMax(r.fila2, i.row());
        r.columna1 = qMin(r.columna1, i.column());
        r.columna2 = qMax(r.columna2, i.column());
    }
    return r;
}

void tVistaHojaCalc::Seleccionar_Primera_Celda()
{
    const QModelIndex primera = m_modelo->index(0, 0);
    m_tabla->setCurrentIndex(primera);
    // The first cell becomes both current and the only selection.
    m_tabla->selectionModel()->select(primera, QItemSelectionModel::ClearAndSelect);
}

void tVistaHojaCalc::Seleccionar(const tRango &r)
{
    // A block ending at row 299 asks for at least 300 + 50 = 350 rows.
    if (r.fila2 >= m_modelo->rowCount() || r.columna2 >= m_modelo->columnCount()) {
        // A block beyond the rows and columns shown: the model grows to hold it, with room around
        // (its reload sizes the rows and columns again).
        m_modelo->Ampliar_Hasta(r.fila2 + 1 + FilasExtra / 2, r.columna2 + 1 + ColumnasExtra / 2);
    }
    const int filas = m_modelo->rowCount(), columnas = m_modelo->columnCount();
    // A model showing a fixed block does not grow, so a block still out of reach is not selected.
    if (r.fila2 >= filas || r.columna2 >= columnas)
        return;
    const QModelIndex primera = m_modelo->index(r.fila1, r.columna1);
    m_tabla->setCurrentIndex(primera);
    m_tabla->selectionModel()->select(QItemSelection(primera, m_modelo->index(r.fila2, r.columna2)),
                                      QItemSelectionModel::ClearAndSelect);
    // The view scrolls to the block's first cell.
    m_tabla->scrollTo(primera);
}

bool tVistaHojaCalc::Ir_A(const QString &referencia)
{
    // A reference that cannot be read selects nothing and returns false.
    const std::optional<tRango> r = Leer_Referencia(referencia);
    if (!r)
        return false;
    Seleccionar(*r);
    return true;
}

void tVistaHojaCalc::Autoajustar(const tRango &rango, bool filas)
{
    tHojaCalculo &h = m_libro.Hoja(m_modelo->Hoja());
    QHash<int, int> medida; // pixels by row or column
    for (auto it = h.Celdas().cbegin(); it != h.Celdas().cend(); ++it) {
        const int f = tHojaCalculo::Fila_De_Clave(it.key()), c = tHojaCalculo::Columna_De_Clave(it.key());
        // Only one coordinate is tested. Fitting rows checks the row against the range, and
        // fitting columns checks the column. So whole rows or columns are measured, and merged
        // cells are left out.
        if (!rango.contiene(filas ? f : rango.fila1, filas ? rango.columna1 : c) || h.Combinada_En(f, c))
            continue;
        const QString texto = m_libro.Texto_Mostrado(m_modelo->Hoja(), f, c, m_modelo->Ver_Formulas());
        if (texto.isEmpty())
            continue;
        const QFontMetrics fm(fuenteCelda(m_libro, it->estilo));
        int px;
        // A width is the text on one line plus 8. A height is the text wrapped to the column's
        // inner width when the cell wraps, or else on one line, plus 4.
        if (!filas)
            px = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, texto).width() + MargenAncho;
        else if (it->estilo.ajustarTexto)
            px = fm.boundingRect(QRect(0, 0, std::max(1, m_tabla->columnWidth(c) - MargenAncho), 100000),
                                 Qt::TextWordWrap, texto).height() + MargenAlto;
        else
            px = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, texto).height() + MargenAlto;
        // Each row or column keeps the largest size among its cells.
        int &m = medida[filas ? f : c];
        m = std::max(m, px);
    }
    // Row heights are never set below the header default: 14 measured pixels with a default of 20
    // store 20 pixels as 15 points.
    for (int i = filas ? rango.fila1 : rango.columna1; i <= (filas ? rango.fila2 : rango.columna2); ++i) {
        // Empty rows and columns go back to the default size.
        if (filas)
            medida.contains(i) ? void(h.altosFila.insert(i, puntosAlto(std::max(medida[i], m_tabla->verticalHeader()->defaultSectionSize()))))
                               : void(h.altosFila.remove(i));
        else
            medida.contains(i) ? void(h.anchosColumna.insert(i, caracteresAncho(medida[i])))
                               : void(h.anchosColumna.remove(i));
    }
    // The new sizes live in the book, so they are applied to the table again.
    aplicarDimensiones();
}

void tVistaHojaCalc::Fijar_Tamanos(const QList<tTamanoHoja> &tamanos)
{
    tHojaCalculo &h = m_libro.Hoja(m_modelo->Hoja());
    for (const tTamanoHoja &t : tamanos)
        (t.fila ? h.altosFila : h.anchosColumna).insert(t.indice, t.tamano);
    aplicarDimensiones();
}

int tVistaHojaCalc::pixelesSegunLibro(bool fila, int seccion) const
{
    const tHojaCalculo &h = m_libro.Hoja(m_modelo->Hoja());
    if (fila) {
        const int f = m_modelo->Fila_Libro(seccion);
        // This is the pixel size the book gives the section, converted the same way
        // aplicarDimensiones converts it.
        return h.altosFila.contains(f) ? pixelesAlto(h.altosFila.value(f)) : m_tabla->verticalHeader()->defaultSectionSize();
    }
    const int c = m_modelo->Columna_Libro(seccion);
    return h.anchosColumna.contains(c) ? pixelesAncho(h.anchosColumna.value(c))
                                       : m_tabla->horizontalHeader()->defaultSectionSize();
}

void tVistaHojaCalc::seccionRedimensionada(bool fila, int seccion, int pixeles)
{
    const QHeaderView *cabecera = fila ? m_tabla->verticalHeader() : m_tabla->horizontalHeader();
    // Resizes made by aplicarDimensiones are ignored, and so are collapses to zero and hidden
    // sections.
    if (m_aplicando || pixeles <= 0 || cabecera->isSectionHidden(seccion))
        return;
    const int indice = fila ? m_modelo->Fila_Libro(seccion) : m_modelo->Columna_Libro(seccion);
    // A new size for the same row or column replaces the one recorded earlier.
    m_arrastrados.erase(std::remove_if(m_arrastrados.begin(), m_arrastrados.end(),
                                       [&](const tTamanoHoja &t) { return t.fila == fila && t.indice == indice; }),
                        m_arrastrados.end());
    // Dragged back to the size the book already gives it: nothing to keep.
    if (pixeles != pixelesSegunLibro(fila, seccion))
        m_arrastrados.append({fila, indice, fila ? puntosAlto(pixeles) : caracteresAncho(pixeles)});
    // Nothing is delivered while a mouse button is held. A resize made without a drag is delivered
    // once, queued.
    if (!m_arrastrando && !m_entregaPendiente && !m_arrastrados.isEmpty()) {
        // Handed over once the header has finished with the resize.
        m_entregaPendiente = true;
        // Queued, so the header has finished its own resize handling before the sizes are emitted.
        QMetaObject::invokeMethod(this, &tVistaHojaCalc::entregarArrastrados, Qt::QueuedConnection);
    }
}

void tVistaHojaCalc::entregarArrastrados()
{
    // The flag is cleared first so a later resize can queue again. If a drag began meanwhile, the
    // sizes wait for its release.
    m_entregaPendiente = false;
    if (m_arrastrando || m_arrastrados.isEmpty())
        return;
    // The list is emptied before the signal, so resizes made by its handlers start a new list.
    const QList<tTamanoHoja> tamanos = std::exchange(m_arrastrados, {});
    emit tamanosArrastrados(tamanos);
}

bool tVistaHojaCalc::eventFilter(QObject *objeto, QEvent *evento)
{
    // A drag on a header resizes its section at every mouse move: the sizes are handed over
    // once, when the button is let go.
    switch (evento->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press or double-click on any watched header starts a drag.
        m_arrastrando = true;
        break;
    case QEvent::MouseButtonRelease:
        // The drag ends only when the last held button is let go.
        if (static_cast<QMouseEvent *>(evento)->buttons() == Qt::NoButton) {
            m_arrastrando = false;
            if (!m_arrastrados.isEmpty() && !m_entregaPendiente) {
                m_entregaPendiente = true;
                QMetaObject::invokeMethod(this, &tVistaHojaCalc::entregarArrastrados, Qt::QueuedConnection);
            }
        }
        break;
    default:
        break;
    }
    // The event is never consumed; the headers still handle it.
    return QWidget::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------------------------------------
// Loading from the attachments

void Vaciar_HojaCalc(tVistaHojaCalc *vista)
{
    if (!vista)
        return;
    // The book is emptied and the tabs and model are refreshed to match it.
    vista->Libro().Vaciar();
    vista->Actualizar();
}

void HojaCalc_SoloLectura(tVistaHojaCalc *vista, bool soloLectura)
{
    if (vista)
        vista->Fijar_Solo_Lectura(soloLectura);
}

qint64 Buscar_Blob_HojaCalc(tDataset &blobs, int funcion, qint64 registro, const QString &nombre)
{
    if (!blobs.conexion() || registro <= 0)
        return 0;
    // The lowest Id is taken among spreadsheet blobs of this function and record whose name
    // matches without regard to case. A null name counts as empty.
    return blobs.conexion()
        ->ejecutar(QStringLiteral("select Id from %1 where TipoBlob = ? and pFuncion = ? and pRegistro = ? "
                                  "and upper(coalesce(sNombre, '')) = upper(?) order by Id")
                       .arg(QLatin1String(Tablas::BdBlobs)),
                   {TipoBlobHojaCalc, Funcion_Blob(funcion), registro, nombre})
        .Escalar()
        .toLongLong();
}

bool Cargar_HojaCalc_Bd(tVistaHojaCalc *vista, tDataset *blobs, int funcion, qint64 registro, const QString &nombre)
{
    if (!vista)
        return false;
    // The view ends up empty unless a blob is found and read. A blob that cannot be read also
    // raises an error notice.
    QByteArray bytes;
    if (blobs && blobs->conexion()) {
        CursorEspera espera;
        const qint64 id = Buscar_Blob_HojaCalc(*blobs, funcion, registro, nombre);
        if (id > 0) {
            bytes = blobs->conexion()
                        ->ejecutar(QStringLiteral("select Blob from %1 where Id = ?").arg(QLatin1String(Tablas::BdBlobs)), {id})
                        .Escalar()
                        .toByteArray();
            QString error;
            if (Leer_Xlsx(bytes, vista->Libro(), &error)) {
                vista->Actualizar();
                return true;
            }
            // The view is emptied before the notice, so it shows no sheet from the unreadable
            // data.
            Vaciar_HojaCalc(vista);
            Avisar(QString(), QStringLiteral("Invalid or incompatible data has been found in the database spreadsheet."),
                   TipoAviso::Error);
            return false;
        }
    }
    Vaciar_HojaCalc(vista);
    return false;
}

} // namespace vandolin

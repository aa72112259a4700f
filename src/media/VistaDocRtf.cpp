// The word processor's text control with its view switches.

#include "media/VistaDocRtf.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

#include <functional>

namespace vandolin {

namespace {

// The gridlines are a light grey and bookmarks get a pale yellow background. Both are painted only
// in the view, through the painter and extra selections, and are never stored as document formats.
const QColor ColorRejilla(176, 176, 176);
const QColor ColorMarcador(255, 236, 160);

// Every table of the frame and of the frames inside it.
void Recorrer_Tablas(QTextFrame *marco, const std::function<void(QTextTable *)> &hacer)
{
    // The walk is depth first. A table is itself a frame, so a table nested inside a cell of
    // another table is reached through the recursive call on the outer table.
    for (QTextFrame *hijo : marco->childFrames()) {
        if (auto *tabla = qobject_cast<QTextTable *>(hijo))
            hacer(tabla);
        Recorrer_Tablas(hijo, hacer);
    }
}

bool Sin_Bordes(const QTextTable *tabla)
{
    const QTextTableFormat f = tabla->format();
    // A border width of zero or less, or a border style of none, counts as borderless. Only tables
    // that pass this test get the dotted grid.
    return f.border() <= 0 || f.borderStyle() == QTextFrameFormat::BorderStyle_None;
}

} // namespace

tEditorDocRtf::tEditorDocRtf(QWidget *padre) : QTextEdit(padre)
{
    // Bookmark marks are extra selections tied to fixed positions, and every edit moves those
    // positions. They are rebuilt on each text change, and the rebuild is skipped while bookmarks
    // are off.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_vista.marcadores)
            marcarMarcadores();
    });
    // The horizontal range changes when the laid-out width of the document changes. That is one of
    // the moments listeners must measure the text again.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &tEditorDocRtf::geometriaTextoCambiada);
}

void tEditorDocRtf::Fijar_Vista(const tVistaEditorRtf &vista)
{
    // The order matters. The text option comes first because it can lay the text out again. Next
    // the wrap mode and margins, then the bookmark marks, then a repaint for the gridlines and
    // page breaks, and last the signal.
    m_vista = vista;
    aplicarOpcionesTexto();
    colocarPagina();
    marcarMarcadores();
    viewport()->update();
    emit geometriaTextoCambiada();
}

void tEditorDocRtf::Mostrar_Documento(QTextDocument *documento)
{
    setDocument(documento);
    // The text option lives in the document and the extra selections point into the old document.
    // So the stored view is applied again to the new one.
    Fijar_Vista(m_vista);
}

qreal tEditorDocRtf::Origen_Texto() const
{
    // The viewport's left edge already includes the frame and the page margin set as viewport
    // margin. For example, a viewport at 31, a document margin of 4 and a scroll of 10 put the
    // text at 25.
    return viewport()->geometry().left() + document()->documentMargin() - horizontalScrollBar()->value();
}

qreal tEditorDocRtf::Ancho_Texto() const
{
    if (lineWrapMode() == FixedPixelWidth)
        return m_vista.anchoTexto;
    // In window mode the text takes the viewport width less the document margin on both sides. The
    // result is held at zero for very narrow windows.
    return qMax<qreal>(0, viewport()->width() - 2 * document()->documentMargin());
}

// Tabs, spaces and paragraph ends are shown through the document's text option, which is not
// part of its content: nothing is marked as changed.
void tEditorDocRtf::aplicarOpcionesTexto()
{
    constexpr QTextOption::Flags especiales = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    QTextOption opcion = document()->defaultTextOption();
    // Only the tab/space and separator flags are changed; every other flag of the text option is
    // kept.
    QTextOption::Flags banderas = opcion.flags() & ~especiales;
    if (m_vista.caracteresEspeciales)
        banderas |= especiales;
    // Setting the option lays the whole document out again, so it is skipped when the flags would
    // stay the same.
    if (banderas == opcion.flags())
        return;
    opcion.setFlags(banderas);
    document()->setDefaultTextOption(opcion);
}

void tEditorDocRtf::colocarPagina()
{
    // Wrapping falls back to the window when no page width is known, that is, zero or less.
    if (m_vista.ajusteVentana || m_vista.anchoTexto <= 0) {
        setLineWrapMode(WidgetWidth);
        if (viewportMargins() != QMargins())
            setViewportMargins(QMargins());
        return;
    }
    const qreal margenDocumento = document()->documentMargin();
    setLineWrapMode(FixedPixelWidth);
    // The fixed wrap width covers the document margins, so the text itself gets exactly
    // anchoTexto.
    setLineWrapColumnOrWidth(qRound(m_vista.anchoTexto + 2 * margenDocumento));
    int izquierda = qRound(m_vista.margenPagina);
    if (m_vista.centrarPagina) {
        // For example, a width of 1000, a frame of 1, a 16-pixel bar, 600 of text, a document
        // margin of 4 and a page margin of 50 give a page of 708. That leaves 274 free, so the
        // left offset is 50 + 137 = 187. With no free room only the page margin stays.
        const int pagina = qRound(m_vista.anchoTexto + 2 * (margenDocumento + m_vista.margenPagina));
        const int barra = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
        const int libre = width() - 2 * frameWidth() - barra - pagina;
        if (libre > 0)
            izquierda += libre / 2;
    }
    const QMargins margenes(izquierda, 0, 0, 0);
    // New viewport margins move and resize the viewport, so they are set only when they differ.
    if (viewportMargins() != margenes)
        setViewportMargins(margenes);
}

void tEditorDocRtf::marcarMarcadores()
{
    QList<ExtraSelection> marcas;
    if (m_vista.marcadores) {
        // Text with bookmark anchor names is found fragment by fragment. A bookmark split over
        // fragments with different formats gets one mark per fragment.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment trozo = it.fragment();
                if (trozo.charFormat().anchorNames().isEmpty())
                    continue;
                ExtraSelection marca;
                marca.cursor = QTextCursor(document());
                marca.cursor.setPosition(trozo.position());
                marca.cursor.setPosition(trozo.position() + trozo.length(), QTextCursor::KeepAnchor);
                marca.format.setBackground(ColorMarcador);
                marcas << marca;
            }
    }
    // This runs even when bookmarks are off: the empty list clears any marks left from before.
    setExtraSelections(marcas);
}

void tEditorDocRtf::paintEvent(QPaintEvent *evento)
{
    QTextEdit::paintEvent(evento);
    QPainter lienzo(viewport());
    // The base class paints the text first. The translation turns the document coordinates used
    // below into viewport coordinates.
    lienzo.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    if (lineWrapMode() == FixedPixelWidth) {
        // Beyond the page's right margin there is no page.
        const qreal derecha = 2 * document()->documentMargin() + m_vista.anchoTexto + m_vista.margenPagina;
        // The fill reaches the foot of the document or of the visible area, whichever is lower.
        // That way no page shows below short documents either.
        const qreal alto = qMax<qreal>(viewport()->height() + verticalScrollBar()->value(),
                                       document()->size().height());
        lienzo.fillRect(QRectF(derecha, 0, qMax<qreal>(0, viewport()->width() + horizontalScrollBar()->value() - derecha), alto),
                        palette().window());
    }
    if (m_vista.lineasRejilla)
        dibujarRejillas(lienzo);
    if (m_vista.saltosPagina)
        dibujarSaltosPagina(lienzo);
}

// Faint lines along the rows and columns of tables that draw no borders of their own.
void tEditorDocRtf::dibujarRejillas(QPainter &lienzo) const
{
    QAbstractTextDocumentLayout *maqueta = document()->documentLayout();
    // A width of 0 makes a cosmetic pen, one pixel wide whatever the transform.
    QPen pluma(ColorRejilla, 0, Qt::DotLine);
    lienzo.setPen(pluma);
    lienzo.setBrush(Qt::NoBrush);
    Recorrer_Tablas(document()->rootFrame(), [&](QTextTable *tabla) {
        if (!Sin_Bordes(tabla))
            return;
        const QRectF marco = maqueta->frameBoundingRect(tabla);
        const qreal relleno = tabla->format().cellPadding();
        lienzo.drawRect(marco);
        for (int c = 1; c < tabla->columns(); ++c) {
            const QTextTableCell celda = tabla->cellAt(0, c);
            // A column line is placed at the left of the text in the cell that starts in row 0 of
            // that column, less the cell padding. A column covered by a span from the left in row
            // 0 gets no line.
            if (!celda.isValid() || celda.column() != c)
                continue;
            const qreal x = maqueta->blockBoundingRect(celda.firstCursorPosition().block()).left() - relleno;
            lienzo.drawLine(QPointF(x, marco.top()), QPointF(x, marco.bottom()));
        }
        for (int f = 1; f < tabla->rows(); ++f) {
            qreal y = marco.bottom();
            // A row line goes at the highest top among the cells that start in that row. The
            // search starts from the table's bottom edge.
            for (int c = 0; c < tabla->columns(); ++c) {
                const QTextTableCell celda = tabla->cellAt(f, c);
                if (celda.isValid() && celda.row() == f)
                    y = qMin(y, maqueta->blockBoundingRect(celda.firstCursorPosition().block()).top() - relleno);
            }
            lienzo.drawLine(QPointF(marco.left(), y), QPointF(marco.right(), y));
        }
    });
}

// A dashed line where a paragraph asks for a new page.
void tEditorDocRtf::dibujarSaltosPagina(QPainter &lienzo) const
{
    QAbstractTextDocumentLayout *maqueta = document()->documentLayout();
    lienzo.setPen(QPen(palette().color(QPalette::Mid), 0, Qt::DashLine));
    // Break lines run from the left of the document across its margins and the current text width.
    const qreal ancho = 2 * document()->documentMargin() + Ancho_Texto();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        // A paragraph can ask for a break both before and after itself, and then it gets two
        // lines.
        const QTextFormat::PageBreakFlags salto = b.blockFormat().pageBreakPolicy();
        const QRectF r = maqueta->blockBoundingRect(b);
        if (salto & QTextFormat::PageBreak_AlwaysBefore)
            lienzo.drawLine(QPointF(0, r.top()), QPointF(ancho, r.top()));
        if (salto & QTextFormat::PageBreak_AlwaysAfter)
            lienzo.drawLine(QPointF(0, r.bottom()), QPointF(ancho, r.bottom()));
    }
}

void tEditorDocRtf::resizeEvent(QResizeEvent *evento)
{
    QTextEdit::resizeEvent(evento);
    // Only a centred page depends on the control's width; the other placements keep their margins.
    if (m_vista.centrarPagina)
        colocarPagina();
    emit geometriaTextoCambiada();
}

void tEditorDocRtf::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    // Vertical scrolling does not move the text's left edge (Origen_Texto), so only a horizontal
    // scroll is announced.
    if (dx != 0)
        emit geometriaTextoCambiada();
}

} // namespace vandolin

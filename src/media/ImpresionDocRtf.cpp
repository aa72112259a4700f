// Page layout and printing of word-processor documents.

#include "media/ImpresionDocRtf.h"

#include "media/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace vandolin {

namespace {

// Left and right margin of the body on every page, and also the smallest top and bottom margin it
// gets when there is no header or footer.
constexpr qreal Margen = MargenPaginaRtf;
constexpr qreal MargenCabeceraPie = 36; // header and footer stand this far from the paper's edge
constexpr qreal Separacion = 12;       // between header or footer and the body

bool Vacio(const QTextDocument *d) { return !d || d->isEmpty(); }

// A copy of a header or footer laid out on the width of the text.
std::unique_ptr<QTextDocument> Copia_Cabecera_Pie(const QTextDocument *d, qreal ancho)
{
    // A null or empty header or footer yields no copy, so no room is kept for it and nothing is
    // drawn for it.
    if (Vacio(d))
        return nullptr;
    std::unique_ptr<QTextDocument> copia(d->clone());
    // With no document margin, the copy's text starts exactly where the painter is translated, and
    // its width matches the body's text width.
    copia->setDocumentMargin(0);
    copia->setTextWidth(ancho);
    return copia;
}

qreal Alto(const std::unique_ptr<QTextDocument> &d) { return d ? d->documentLayout()->documentSize().height() : 0; }

struct tMaqueta
{
    std::unique_ptr<QTextDocument> cuerpo, cabecera, pie;
    QSizeF papel;
};

// The body's top margin is the larger of the plain margin and the room the header needs: for a
// header 40 units high, 36 + 40 + 12 = 88 beats 72. The bottom margin is worked out the same way
// from the footer.
tMaqueta Maquetar(const tDocumentoImpresion &documento, QSizeF papel)
{
    tMaqueta m;
    m.papel = papel;
    const qreal ancho = Ancho_Texto_Pagina(papel);
    // In the Nunca mode no copies are made, so both margins stay at 72.
    const bool conCabeceraPie = Modo_Cabecera_Pie(*documento.cuerpo) != tModoCabeceraPie::Nunca;
    if (conCabeceraPie) {
        m.cabecera = Copia_Cabecera_Pie(documento.cabecera, ancho);
        m.pie = Copia_Cabecera_Pie(documento.pie, ancho);
    }
    m.cuerpo.reset(documento.cuerpo->clone());
    // Setting a page size makes the layout paginate, so page n fills the heights (n-1)·h to n·h of
    // the one long layout.
    m.cuerpo->setPageSize(papel);
    QTextFrameFormat marco = m.cuerpo->rootFrame()->frameFormat();
    marco.setLeftMargin(Margen);
    marco.setRightMargin(Margen);
    marco.setTopMargin(qMax(Margen, m.cabecera ? MargenCabeceraPie + Alto(m.cabecera) + Separacion : 0));
    marco.setBottomMargin(qMax(Margen, m.pie ? MargenCabeceraPie + Alto(m.pie) + Separacion : 0));
    m.cuerpo->rootFrame()->setFrameFormat(marco);
    return m;
}

void Dibujar_Pagina(QPainter &lienzo, const tMaqueta &m, int pagina, tModoCabeceraPie modo)
{
    const qreal alto = m.papel.height();
    // Page p's slice of the continuous layout: with a paper height of 1123, page 3 starts at 2246.
    // The painter moves up by that much so the slice lands at the top of the sheet.
    const QRectF recorte(0, (pagina - 1) * alto, m.papel.width(), alto);
    lienzo.save();
    lienzo.translate(0, -recorte.top());
    m.cuerpo->drawContents(&lienzo, recorte);
    lienzo.restore();
    if (!Cabecera_Pie_En_Pagina(modo, pagina))
        return;
    if (m.cabecera) {
        lienzo.save();
        // The header starts at the body's left margin and 36 units below the paper's top edge.
        lienzo.translate(Margen, MargenCabeceraPie);
        m.cabecera->drawContents(&lienzo);
        lienzo.restore();
    }
    if (m.pie) {
        lienzo.save();
        // The footer's bottom edge sits 36 units above the paper's bottom edge.
        lienzo.translate(Margen, alto - MargenCabeceraPie - Alto(m.pie));
        m.pie->drawContents(&lienzo);
        lienzo.restore();
    }
}

} // namespace

bool Cabecera_Pie_En_Pagina(tModoCabeceraPie modo, int pagina)
{
    switch (modo) {
    case tModoCabeceraPie::Nunca: return false;
    case tModoCabeceraPie::Todas: return true;
    case tModoCabeceraPie::NoPrimera: return pagina > 1;
    case tModoCabeceraPie::SoloPrimera: return pagina == 1;
    }
    // Reached only for a value outside the four enumerators, which is then treated as all pages.
    return true;
}

tModoCabeceraPie Modo_Cabecera_Pie(const QTextDocument &cuerpo)
{
    bool ok = false;
    const int modo = cuerpo.property(PropiedadModoCabeceraPie).toInt(&ok);
    // An unset property fails toInt, so ok is false and the mode falls back to all pages, just as
    // an out-of-range number does.
    return ok && modo >= 0 && modo < NumModosCabeceraPie ? tModoCabeceraPie(modo) : tModoCabeceraPie::Todas;
}

void Fijar_Modo_Cabecera_Pie(QTextDocument &cuerpo, tModoCabeceraPie modo)
{
    cuerpo.setProperty(PropiedadModoCabeceraPie, int(modo));
}

QSizeF Papel_Impresora_Defecto()
{
    QPageSize papel = QPrinterInfo::defaultPrinter().defaultPageSize();
    if (!papel.isValid())
        papel = QPageSize(QPageSize::A4);
    // Inches times 96 gives document units: A4, about 8.27 × 11.69 inches, comes to about 794 ×
    // 1123.
    return papel.size(QPageSize::Inch) * 96;
}

std::unique_ptr<QTextDocument> Maquetar_Cuerpo(const tDocumentoImpresion &documento, QSizeF papel)
{
    // Only the body is kept; the header and footer copies made for the margins are dropped.
    return std::move(Maquetar(documento, papel).cuerpo);
}

int Pagina_De_Posicion(const QTextDocument &maquetado, int posicion)
{
    const QTextBlock bloque = maquetado.findBlock(posicion);
    const QRectF caja = maquetado.documentLayout()->blockBoundingRect(bloque);
    const qreal alto = maquetado.pageSize().height();
    // The page is found from the top of the block's box, so a block that crosses a page break
    // counts on the page where it starts. A top of 2300 with a page height of 1123 gives 1 + 2 =
    // 3, then it is clamped to the real page count.
    const int pagina = alto > 0 ? 1 + int(caja.top() / alto) : 1;
    return qBound(1, pagina, qMax(1, maquetado.pageCount()));
}

bool Imprimir_Documento_Rtf(const tDocumentoImpresion &documento, QPagedPaintDevice *dispositivo,
                            const QList<int> &paginas, tLadosPaginas lados, int copias, bool espejo)
{
    // Device dots per document unit: a 600 dpi printer gives 6.25. The layout uses the device's
    // size divided by this, so it stays in document units.
    const double escala = dispositivo->logicalDpiX() / 96.0;
    const tMaqueta m = Maquetar(documento, QSizeF(dispositivo->width() / escala, dispositivo->height() / escala));
    const QList<int> lista = Paginas_A_Imprimir(paginas, m.cuerpo->pageCount(), lados);
    if (lista.isEmpty())
        return false;
    const tModoCabeceraPie modo = Modo_Cabecera_Pie(*documento.cuerpo);
    QPainter lienzo(dispositivo);
    bool primera = true;
    // At least one copy is printed. Each copy prints the whole list in order, so the copies come
    // out collated.
    for (int c = 0; c < qMax(1, copias); ++c)
        for (int p : lista) {
            // The device already stands on a fresh page, so a new page is started only before the
            // second and later pages.
            if (!primera)
                dispositivo->newPage();
            primera = false;
            lienzo.save();
            lienzo.scale(escala, escala);
            // Even pages shift 18 units (a quarter of the margin) to the left when mirrored.
            if (espejo && p % 2 == 0)
                lienzo.translate(-Margen / 4, 0); // binding margin on the other side
            Dibujar_Pagina(lienzo, m, p, modo);
            lienzo.restore();
        }
    return true;
}

} // namespace vandolin

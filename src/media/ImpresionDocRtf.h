#pragma once
// Pages of word-processor documents: the paper (the default printer's when it can be read), the
// header and footer print modes, the layout of the body on pages with room for header and footer,
// and printing all three onto a paged device.  Printing, the PDF file, the preview, the page
// count of the status bar and the table of contents all lay pages out through here.

#include "media/EditarDocRtfCore.h"

#include <QList>
#include <QSizeF>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace vandolin {

// "Never", "On all pages", "Not on first page", "Only on first page".
enum class tModoCabeceraPie { Nunca = 0, Todas = 1, NoPrimera = 2, SoloPrimera = 3 };
inline constexpr int NumModosCabeceraPie = 4;

bool Cabecera_Pie_En_Pagina(tModoCabeceraPie modo, int pagina);
// The document's stored mode (the body document's property; unset or out of range: all pages).
tModoCabeceraPie Modo_Cabecera_Pie(const QTextDocument &cuerpo);
void Fijar_Modo_Cabecera_Pie(QTextDocument &cuerpo, tModoCabeceraPie modo);

// The paper of the default printer in document units (pixels at 96 per inch); A4 when there is
// no printer or its paper cannot be read.
QSizeF Papel_Impresora_Defecto();
// The body's left and right margins on the page (document units: three quarters of an inch).
inline constexpr qreal MargenPaginaRtf = 72;
// The width the body's text takes on a page of `papel`.
inline qreal Ancho_Texto_Pagina(QSizeF papel) { return papel.width() - 2 * MargenPaginaRtf; }

// What is printed: the body with its header and footer (each may be empty or null).
struct tDocumentoImpresion
{
    const QTextDocument *cuerpo = nullptr;
    const QTextDocument *cabecera = nullptr;
    const QTextDocument *pie = nullptr;
};

// A copy of the body laid out on pages of `papel` (document units): page n spans the heights
// (n-1)·h to n·h of the copy, h being the paper's height.  The margins leave room for the header
// and the footer whenever the mode prints them on some page.
std::unique_ptr<QTextDocument> Maquetar_Cuerpo(const tDocumentoImpresion &documento, QSizeF papel);
// The 1-based page of a position of the body in a laid-out copy.
int Pagina_De_Posicion(const QTextDocument &maquetado, int posicion);

// Prints pages (1-based; an empty list: all) of the document laid out on the device's pages,
// `copias` times, with the header and footer on the pages the mode gives.  False when no page
// is in range.
bool Imprimir_Documento_Rtf(const tDocumentoImpresion &documento, QPagedPaintDevice *dispositivo,
                            const QList<int> &paginas, tLadosPaginas lados, int copias, bool espejo = false);

} // namespace vandolin

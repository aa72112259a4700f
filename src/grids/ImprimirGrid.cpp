/*
 * Builds paged reports from item views and presents them. tInforme holds the shared page work:
 * Paginar measures the line height on the target device and calls the subclass's repartir, and
 * Pintar_Pagina draws the header, the title on page 0, the body and the footer. Imprimir and
 * Guardar_Pdf run every page onto a printer or a PDF writer. tInformeGrid copies a table or tree
 * view's visible columns, its rows (flattened for trees) and its footer totals at construction,
 * and then paints them as bands of cells. The Imprimir_cx entry points build the texts, confirm
 * large reports and pass the report to Presentar_Informe, which opens the print dialog or a
 * preview with a PDF command; Servicios_Impresion hooks can replace those dialogs.
 */
#include "grids/ImprimirGrid.h"

#include "grids/Agrupacion.h"
#include "grids/UtilDevExpress.h"
#include "settings/AlmacenOpciones.h"
#include "shell/FormBase.h"
#include "shell/Interaccion.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include <cmath>
#include <numeric>

namespace vandolin {

namespace {

// Line heights and gaps, in lines of the report font.
constexpr double AltoFila = 1.3;
constexpr double AltoTitulos = 1.5;
constexpr double AltoTotales = 1.5;
constexpr double Relleno = 0.3; // of a line, inside each cell

// Tables and trees give their column header; any other view gives none, and leerColumnas then
// takes columns in model order.
const QHeaderView *cabeceraDe(const QAbstractItemView *vista)
{
    if (auto *t = qobject_cast<const QTableView *>(vista))
        return t->horizontalHeader();
    if (auto *a = qobject_cast<const QTreeView *>(vista))
        return a->header();
    return nullptr;
}

bool esTabla(const QAbstractItemView *vista)
{
    return qobject_cast<const QTableView *>(vista) != nullptr;
}

// The title font is the report font at 12 points and never bold.
QFont fuenteTitulo(const QFont &base)
{
    QFont f = base;
    f.setBold(false);
    f.setPointSizeF(12);
    return f;
}

QFont negrita(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

int tipoFila(const QAbstractItemModel *m, const QModelIndex &indice)
{
    // A row with no RolTipoFila data counts as a plain record.
    const QVariant v = m->data(indice, RolTipoFila);
    return v.isValid() ? v.toInt() : int(tTipoFilaAgrupada::Registro);
}

QColor haciaBlanco(const QColor &color, double parte)
{
    // Moves each channel the given part of the way to 255, rounding up; 100 with part 0.5 becomes
    // ceil(177.5) = 178.
    const auto canal = [parte](int v) { return qMin(255, int(std::ceil(v + (255 - v) * parte))); };
    return QColor(canal(color.red()), canal(color.green()), canal(color.blue()));
}

QColor mezcla(const QColor &a, const QColor &b)
{
    // Averages each channel with integer division and drops alpha; 200 and 101 give 150.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

bool Confirmar_Impresion(qint64 registros)
{
    // Counts at or below the limit go ahead without asking.
    if (registros <= LimiteRegistrosImpresion)
        return true;
    // Above the limit the user decides, and a refusal returns false so the callers print nothing.
    return Confirmar(QString(),
                     QStringLiteral("This database currently contains %1 available records.\r\r"
                                    "Do you want to build the report now?")
                         .arg(registros),
                     false);
}

QString Texto_Numero_Pagina(int pagina, int total)
{
    return QStringLiteral("Page %1 of %2").arg(pagina).arg(total);
}

tColoresInforme Colores_Informe(const QPalette &paleta)
{
    const tColoresGrid pantalla = Colores_Grid(paleta);
    tColoresInforme c;
    // 8-bit colours: what a page can hold.
    c.titulos = QColor(pantalla.bandaAbajo.rgb());
    c.grupo = mezcla(pantalla.bandaArriba, pantalla.bandaAbajo);
    c.totales = QColor(pantalla.fondoPie.rgb());
    // Finds the darkest of the three colours. If it is below the print minimum, all three move
    // toward white by the part that brings the darkest exactly to the minimum. Example: darkest
    // 0.4 and minimum 0.7 give (0.7 - 0.4) / 0.6 = 0.5, halfway to white.
    double minima = 1.0;
    for (const QColor &color : {c.titulos, c.grupo, c.totales})
        minima = qMin(minima, color.lightnessF());
    if (minima < ClaridadMinimaImpresion) {
        const double parte = (ClaridadMinimaImpresion - minima) / (1.0 - minima);
        for (QColor *color : {&c.titulos, &c.grupo, &c.totales})
            *color = haciaBlanco(*color, parte);
    }
    return c;
}

// ---------------------------------------------------------------------------------------------

tInformeGrid::tInformeGrid(const QAbstractItemView *vista, const tTextosInforme &textos)
    : tInforme(textos), m_vista(vista), m_modelo(vista ? vista->model() : nullptr)
{
    // Without a model nothing is read.
    if (!m_modelo)
        return;
    // Tree views are walked into a flat row list, while a table's rows are counted directly.
    m_esArbol = qobject_cast<const QTreeView *>(vista) != nullptr;
    leerColumnas();
    if (m_esArbol)
        leerFilas(QModelIndex(), 0);
    else
        m_numFilas = m_modelo->rowCount();
    leerPie();
}

void tInformeGrid::leerColumnas()
{
    const QHeaderView *cabecera = cabeceraDe(m_vista);
    const int columnas = m_modelo->columnCount();
    // Columns are walked in their on-screen visual order, so moved columns print where the user
    // placed them.
    for (int visual = 0; visual < columnas; ++visual) {
        const int c = cabecera ? cabecera->logicalIndex(visual) : visual;
        // Skips columns hidden by the header or by the table's own column hiding.
        if (c < 0 || (cabecera && cabecera->isSectionHidden(c)))
            continue;
        if (auto *t = qobject_cast<const QTableView *>(m_vista); t && t->isColumnHidden(c))
            continue;
        m_columnas << c;
        // Uses the screen section width, or 100 when there is no header or the width is 0;
        // anchosEnPagina converts these widths to device units later.
        m_anchos << double(cabecera && cabecera->sectionSize(c) > 0 ? cabecera->sectionSize(c) : 100);
        m_titulos << m_modelo->headerData(c, Qt::Horizontal).toString();
        const QVariant a = m_modelo->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        // The header's alignment is used for the caption band and defaults to left when the header
        // sets none.
        m_alineacion << (a.isValid() ? Qt::Alignment(a.toInt()) : Qt::Alignment(Qt::AlignLeft));
    }
}

void tInformeGrid::leerFilas(const QModelIndex &padre, int nivel)
{
    const int filas = m_modelo->rowCount(padre);
    for (int f = 0; f < filas; ++f) {
        // Depth-first: each row is recorded before its children, with its depth for indentation.
        // Every descendant is included, whether or not it is expanded on screen.
        m_arbol.append({f, padre, nivel});
        const QModelIndex hijo = m_modelo->index(f, 0, padre);
        if (m_modelo->hasChildren(hijo))
            leerFilas(hijo, nivel + 1);
    }
    // Also assigned inside each recursive call; the outermost call's assignment gives the final
    // count.
    m_numFilas = int(m_arbol.size());
}

void tInformeGrid::leerPie()
{
    auto *tabla = qobject_cast<const tVistaTabla *>(m_vista);
    for (int c : m_columnas) {
        // Footer texts come only from a tVistaTabla whose footer is visible; otherwise every entry
        // is empty and no totals band is printed. There is one entry per printed column, which
        // keeps the band aligned with the cells.
        const QString texto = tabla && tabla->pieVisible() ? tabla->Texto_Pie(c) : QString();
        m_totales << texto;
        m_hayTotales = m_hayTotales || !texto.isEmpty();
    }
}

QStringList tInformeGrid::Titulos() const
{
    return m_titulos;
}

void tInformeGrid::Ensanchar_Primera_Columna(double factor)
{
    // Rounded to whole screen units; only the report's copy of the widths changes.
    if (!m_anchos.isEmpty())
        m_anchos[0] = std::round(m_anchos[0] * factor);
}

QModelIndex tInformeGrid::indiceFila(int fila, int columna) const
{
    // Maps a flat report row to a model index, through the stored parent and row for trees and
    // directly for tables.
    if (m_esArbol) {
        const tFilaArbol &f = m_arbol[fila];
        return m_modelo->index(f.fila, columna, f.padre);
    }
    return m_modelo->index(fila, columna);
}

void tInformeGrid::repartir(const QPainter &pintor)
{
    const int pantalla = m_vista ? m_vista->logicalDpiX() : 96;
    // Screen-to-device scale: a 96 dpi view and a 1200 dpi printer give 12.5. With no view 96 is
    // used, and a view dpi of 0 or less gives a scale of 1.
    m_escalaDispositivo = pantalla > 0 ? double(pintor.device()->logicalDpiX()) / pantalla : 1.0;
    // Every page reserves room for the page header, the footer and the column-caption band.
    const double fijo = (AltoCabeceraPagina + AltoPiePagina + AltoTitulos) * m_altoLinea;
    const double fila = AltoFila * m_altoLinea;
    // The body is at least one row high, so even a tiny page holds one row.
    m_altoCuerpo = qMax(fila, m_pagina.height() - fijo);
    m_filasPagina = qMax(1, int(m_altoCuerpo / fila));
    // The first page also carries the title, so it can hold fewer rows. Example: body 700, row 20,
    // title 40 gives 35 rows a page and 33 on the first.
    m_filasPrimera = qMax(1, int((m_altoCuerpo - altoTitulo()) / fila));
    m_paginas = paginasPara(m_numFilas, m_filasPrimera, m_filasPagina);

    // The totals follow the last row; they take a page of their own when it has no room.
    if (m_hayTotales) {
        const tTramo ultima = tramoPagina(m_paginas - 1, m_numFilas, m_filasPrimera, m_filasPagina);
        const double usado = (m_paginas == 1 ? altoTitulo() : 0.0) + (ultima.hasta - ultima.desde) * fila;
        // Example: 50 rows at 33 and then 35 per page make 2 pages, the last with 17 rows using
        // 340. The totals go on a third page, holding only captions and totals, when 340 plus the
        // totals band exceeds the body; the 0.01 absorbs floating-point rounding.
        if (usado + AltoTotales * m_altoLinea > m_altoCuerpo + 0.01)
            ++m_paginas;
    }
}

QVector<double> tInformeGrid::anchosEnPagina() const
{
    // Screen widths become device widths; a report wider than the page shrinks to it, a record
    // panel always takes the page width.
    QVector<double> anchos = m_anchos;
    const double suma = std::accumulate(anchos.begin(), anchos.end(), 0.0);
    // With a zero total width the widths are returned unscaled, which avoids dividing by zero.
    if (suma <= 0)
        return anchos;
    double factor = m_escalaDispositivo;
    if (suma * factor > m_pagina.width() || m_esArbol)
        factor = m_pagina.width() / suma;
    for (double &a : anchos)
        a *= factor;
    return anchos;
}

void tInformeGrid::pintarCuerpo(QPainter &p, int numero, double arriba) const
{
    const QVector<double> anchos = anchosEnPagina();
    // Each page repeats the caption band at its top, and the rows start below it.
    double y = pintarTitulosColumnas(p, arriba, anchos);
    const tTramo filas = tramoPagina(numero, m_numFilas, m_filasPrimera, m_filasPagina);
    for (int f = filas.desde; f < filas.hasta; ++f, y += AltoFila * m_altoLinea)
        pintarFila(p, f, y, anchos);
    // Totals appear only on the last page, directly below its last row and right-aligned.
    if (m_hayTotales && numero == m_paginas - 1) {
        pintarBanda(p, y, AltoTotales * m_altoLinea, anchos, m_textos.colores.totales, m_totales,
                    QVector<Qt::Alignment>(anchos.size(), Qt::AlignRight));
    }
}

double tInformeGrid::pintarTitulosColumnas(QPainter &p, double y, const QVector<double> &anchos) const
{
    // Only tree views (record panels) can drop the caption band.
    if (m_esArbol && !esTabla(m_vista)) {
        // A record panel prints no column captions when its header is hidden.
        const QHeaderView *c = cabeceraDe(m_vista);
        if (!c || c->isHidden())
            return y;
    }
    const double alto = AltoTitulos * m_altoLinea;
    pintarBanda(p, y, alto, anchos, m_textos.colores.titulos, m_titulos, m_alineacion);
    return y + alto;
}

void tInformeGrid::pintarBanda(QPainter &p, double y, double alto, const QVector<double> &anchos, const QColor &fondo,
                               const QStringList &textos, const QVector<Qt::Alignment> &alineacion) const
{
    // Each cell is filled, framed and given text elided to its width less the padding on both
    // sides. Entries missing from textos or alineacion come back as an empty string or as no
    // horizontal flag.
    const double relleno = Relleno * m_altoLinea;
    p.save();
    p.setFont(negrita(m_textos.fuente));
    double x = m_pagina.left();
    for (int i = 0; i < anchos.size(); ++i) {
        const QRectF celda(x, y, anchos[i], alto);
        p.fillRect(celda, fondo);
        p.drawRect(celda);
        const QString texto = p.fontMetrics().elidedText(textos.value(i), Qt::ElideRight, int(anchos[i] - 2 * relleno));
        p.drawText(celda.adjusted(relleno, 0, -relleno, 0), Qt::AlignVCenter | (alineacion.value(i) & Qt::AlignHorizontal_Mask),
                   texto);
        x += anchos[i];
    }
    p.restore();
}

void tInformeGrid::pintarFila(QPainter &p, int fila, double y, const QVector<double> &anchos) const
{
    const double alto = AltoFila * m_altoLinea;
    const double relleno = Relleno * m_altoLinea;
    // The row type and the group data are read from the first printed column; value(0) gives
    // column 0 when no column is printed.
    const QModelIndex primera = indiceFila(fila, m_columnas.value(0));
    const int tipo = tipoFila(m_modelo, primera);
    const double total = std::accumulate(anchos.begin(), anchos.end(), 0.0);
    // A group row prints as one full-width band with its group text, indented 1.5 lines per group
    // level, and with no cells.
    if (tipo == int(tTipoFilaAgrupada::Grupo)) {
        const int nivel = m_modelo->data(primera, RolNivelGrupo).toInt();
        const QRectF celda(m_pagina.left(), y, total, alto);
        p.fillRect(celda, m_textos.colores.grupo);
        p.drawRect(celda);
        p.save();
        p.setFont(negrita(m_textos.fuente));
        const double sangria = relleno + nivel * 1.5 * m_altoLinea;
        p.drawText(celda.adjusted(sangria, 0, -relleno, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   m_modelo->data(primera, RolTextoGrupo).toString());
        p.restore();
        return;
    }
    // Tree rows indent their first cell by depth, and table rows never do.
    const int nivel = m_esArbol ? m_arbol[fila].nivel : 0;
    p.save();
    // Group footer rows are printed in italics.
    if (tipo == int(tTipoFilaAgrupada::PieGrupo)) {
        QFont f = m_textos.fuente;
        f.setItalic(true);
        p.setFont(f);
    }
    double x = m_pagina.left();
    for (int i = 0; i < anchos.size(); ++i) {
        const QModelIndex indice = indiceFila(fila, m_columnas[i]);
        const QRectF celda(x, y, anchos[i], alto);
        p.drawRect(celda);
        const double sangria = relleno + (i == 0 ? nivel * 1.5 * m_altoLinea : 0.0);
        const QVariant a = m_modelo->data(indice, Qt::TextAlignmentRole);
        // Vertical flags from the model are dropped, so every cell is vertically centred.
        const Qt::Alignment alineacion = a.isValid() ? Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        const QString texto = m_modelo->data(indice, Qt::DisplayRole).toString().simplified();
        // The eliding width allows for the first cell's indentation as well as the right padding.
        const QString corto = p.fontMetrics().elidedText(texto, Qt::ElideRight, int(anchos[i] - sangria - relleno));
        p.drawText(celda.adjusted(sangria, 0, -relleno, 0), Qt::AlignVCenter | alineacion, corto);
        x += anchos[i];
    }
    p.restore();
}

QPageLayout Pagina_Informe_Defecto()
{
    // The default page is A4 portrait with 12 mm margins all round.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

void tInforme::Paginar(const QPainter &pintor, const QRectF &pagina)
{
    m_pagina = pagina;
    // The line height is measured on the target device, so every height derived from it is in that
    // device's units; this must run before Pintar_Pagina.
    m_altoLinea = QFontMetricsF(m_textos.fuente, pintor.device()).height();
    repartir(pintor);
}

void tInforme::Pintar_Pagina(QPainter &p, int numero) const
{
    // Page numbers outside the paginated range draw nothing.
    if (numero < 0 || numero >= m_paginas)
        return;
    p.save();
    p.setFont(m_textos.fuente);
    p.setPen(Qt::black);
    pintarCabeceraPagina(p);
    if (numero == 0)
        pintarTitulo(p);
    pintarCuerpo(p, numero, arribaCuerpo(numero));
    pintarPiePagina(p, numero);
    p.restore();
}

double tInforme::altoTitulo() const
{
    return m_textos.titulo.isEmpty() ? 0.0 : AltoTitulo * m_altoLinea;
}

double tInforme::arribaCuerpo(int numero) const
{
    // The body starts below the page header, and on page 0 also below the title.
    return m_pagina.top() + AltoCabeceraPagina * m_altoLinea + (numero == 0 ? altoTitulo() : 0.0);
}

int tInforme::paginasPara(int elementos, int primera, int porPagina)
{
    // Up to primera items make one page, zero included. Otherwise the pages are rounded up: 50
    // items at 33 and then 35 give 1 + (17 + 34) / 35 = 2.
    if (elementos <= primera)
        return 1;
    return 1 + (elementos - primera + porPagina - 1) / porPagina;
}

tInforme::tTramo tInforme::tramoPagina(int numero, int elementos, int primera, int porPagina)
{
    // Page n > 0 starts after the first page's items and n - 1 full pages. Both ends are clamped
    // to the item count, so pages past the end give an empty range.
    const int desde = numero == 0 ? 0 : primera + (numero - 1) * porPagina;
    const int hasta = desde + (numero == 0 ? primera : porPagina);
    return {qMin(desde, elementos), qMin(hasta, elementos)};
}

void tInforme::pintarTitulo(QPainter &p) const
{
    if (m_textos.titulo.isEmpty())
        return;
    p.save();
    p.setFont(fuenteTitulo(m_textos.fuente));
    p.drawText(QRectF(m_pagina.left(), m_pagina.top() + AltoCabeceraPagina * m_altoLinea, m_pagina.width(), altoTitulo()), Qt::AlignHCenter | Qt::AlignVCenter,
               m_textos.titulo);
    p.restore();
}

void tInforme::pintarCabeceraPagina(QPainter &p) const
{
    const QRectF linea(m_pagina.left(), m_pagina.top(), m_pagina.width(), m_altoLinea);
    p.drawText(linea, Qt::AlignLeft | Qt::AlignVCenter, m_textos.cabeceraIzquierda);
    p.drawText(linea, Qt::AlignRight | Qt::AlignVCenter, m_textos.cabeceraDerecha);
    // The rule sits 0.3 of a line below the header text.
    const double y = linea.bottom() + 0.3 * m_altoLinea;
    p.drawLine(QPointF(m_pagina.left(), y), QPointF(m_pagina.right(), y));
}

void tInforme::pintarPiePagina(QPainter &p, int numero) const
{
    const QRectF linea(m_pagina.left(), m_pagina.bottom() - m_altoLinea, m_pagina.width(), m_altoLinea);
    const double y = linea.top() - 0.3 * m_altoLinea;
    p.drawLine(QPointF(m_pagina.left(), y), QPointF(m_pagina.right(), y));
    p.drawText(linea, Qt::AlignLeft | Qt::AlignVCenter, m_textos.pieIzquierdo);
    p.drawText(linea, Qt::AlignHCenter | Qt::AlignVCenter, Texto_Numero_Pagina(numero + 1, m_paginas));
    // The right side shows the report's moment in the locale's short format.
    p.drawText(linea, Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(m_textos.momento, QLocale::ShortFormat));
}

void tInforme::Imprimir(QPagedPaintDevice &dispositivo)
{
    QPainter p(&dispositivo);
    const int ppp = dispositivo.logicalDpiY();
    // The page rectangle is placed at the origin and sized from the layout's paintable area at the
    // device's vertical dpi.
    const QRect pagina(QPoint(0, 0), dispositivo.pageLayout().paintRectPixels(ppp).size());
    Paginar(p, pagina);
    for (int n = 0; n < m_paginas; ++n) {
        // A new page is started only between pages, so no blank page follows the last one.
        if (n > 0)
            dispositivo.newPage();
        Pintar_Pagina(p, n);
    }
}

bool tInforme::Guardar_Pdf(const QString &fichero, QString *error)
{
    {
        QPdfWriter pdf(fichero);
        pdf.setCreator(QStringLiteral("Vandolin"));
        pdf.setTitle(m_textos.titulo.isEmpty() ? m_textos.cabeceraIzquierda : m_textos.titulo);
        // At 300 dpi, Paginar measures every line height and width at this resolution.
        pdf.setResolution(300);
        pdf.setPageLayout(m_papel);
        Imprimir(pdf);
    } // the file is complete once the writer is gone
    // Success is judged by the written file having content.
    const bool correcto = QFileInfo(fichero).size() > 0;
    if (!correcto && error)
        *error = QStringLiteral("The PDF file cannot be written: %1").arg(fichero);
    return correcto;
}

// ---------------------------------------------------------------------------------------------

tServiciosImpresion &Servicios_Impresion()
{
    // Created on first use and shared by every caller; each empty hook leaves its default dialog
    // in place.
    static tServiciosImpresion servicios;
    return servicios;
}

namespace {

QString pedirFicheroPdf(QWidget *padre, const QString &carpeta)
{
    if (Servicios_Impresion().pedirFicheroPdf)
        return Servicios_Impresion().pedirFicheroPdf(padre, carpeta);
    // The plain save dialog is used without its overwrite prompt, because Guardar_Informe_Pdf asks
    // itself.
    return QFileDialog::getSaveFileName(padre, QStringLiteral("Select a PDF file"), carpeta, QStringLiteral("*.pdf"),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

bool mostrarVista(QPrintPreviewDialog &vista)
{
    if (Servicios_Impresion().mostrarVista) {
        Servicios_Impresion().mostrarVista(vista);
        return true;
    }
    // Without a hook the preview runs maximised and modal; both paths report true.
    vista.showMaximized();
    vista.exec();
    return true;
}

bool dialogoImprimir(QPrinter &impresora, QWidget *padre)
{
    if (Servicios_Impresion().dialogoImprimir)
        return Servicios_Impresion().dialogoImprimir(impresora, padre);
    QPrintDialog dialogo(&impresora, padre);
    return dialogo.exec() == QDialog::Accepted;
}

} // namespace

bool Presentar_Informe(tInforme &informe, QWidget *padre, bool imprimir)
{
    QPrinter impresora(QPrinter::HighResolution);
    // The printer takes the report's page set-up and title, and the preview repaints through the
    // same Imprimir whenever it asks.
    impresora.setPageLayout(informe.Pagina());
    impresora.setDocName(informe.Textos().titulo);
    if (imprimir) {
        if (!dialogoImprimir(impresora, padre))
            return false;
        CursorEspera espera;
        informe.Imprimir(impresora);
        return true;
    }
    QPrintPreviewDialog vista(&impresora, padre);
    vista.setWindowTitle(informe.Textos().titulo);
    QObject::connect(&vista, &QPrintPreviewDialog::paintRequested, &vista,
                     [&informe](QPrinter *destino) { informe.Imprimir(*destino); });
    Agregar_Comando_Pdf(&vista, &informe);
    return mostrarVista(vista);
}

namespace {

qint64 registrosVista(const QAbstractItemView *grid)
{
    // Grids with a Modelo_Grid count their records through Contar_Registros_Vista, while other
    // views use the model's top-level row count.
    if (Modelo_Grid(grid))
        return Contar_Registros_Vista(grid);
    return grid->model() ? grid->model()->rowCount() : 0;
}

} // namespace

tTextosInforme Textos_Informe(const QAbstractItemView *grid, const QString &titulo)
{
    tTextosInforme t;
    const tInfocxGrid *info = Info_Grid(grid);
    // The left header uses the level title when one is set, otherwise the grid title, and falls
    // back to the report title when still empty.
    t.cabeceraIzquierda = info ? (info->tituloNivel.isEmpty() ? info->titulo : info->tituloNivel) : QString();
    t.cabeceraDerecha = info && info->textoCabecera ? info->textoCabecera() : QString();
    t.pieIzquierdo = info && info->textoPie ? info->textoPie() : QString();
    // An explicit title takes precedence over the grid's own title.
    t.titulo = !titulo.isEmpty() ? titulo : (info ? info->titulo : QString());
    if (t.cabeceraIzquierda.isEmpty())
        t.cabeceraIzquierda = t.titulo;
    t.fuente = Aspecto_Ventanas().fuenteImpresion;
    if (grid)
        t.colores = Colores_Informe(grid->palette());
    return t;
}

bool Imprimir_cxGrid(QAbstractItemView *grid, const QString &titulo, bool imprimir)
{
    if (!grid || !grid->model())
        return false;
    {
        CursorEspera espera;
        // The wait cursor lasts only through counting and confirming.
        if (!Confirmar_Impresion(registrosVista(grid)))
            return false;
    }
    tInformeGrid informe(grid, Textos_Informe(grid, titulo));
    return Presentar_Informe(informe, grid->window(), imprimir);
}

bool Imprimir_cxVerticalGrid(QAbstractItemView *grid, const QString &titulo, bool imprimir)
{
    if (!grid || !grid->model())
        return false;
    // The row headers are widened for the report only; the panel on screen keeps its widths.
    tInformeGrid informe(grid, Textos_Informe(grid, titulo));
    // Unlike the table path, this path asks for no record-count confirmation.
    informe.Ensanchar_Primera_Columna(AumentoTitulosVertical);
    return Presentar_Informe(informe, grid->window(), imprimir);
}

bool Imprimir_cxSpreadSheet(QAbstractItemView *grid, const QString &titulo, bool imprimir)
{
    if (!grid || !grid->model())
        return false;
    tTextosInforme textos = Textos_Informe(grid, QString());
    // A given title moves into the left header and the centred title is cleared, so the first page
    // has no title band.
    if (!titulo.isEmpty()) {
        textos.cabeceraIzquierda = titulo;
        textos.titulo.clear();
    }
    tInformeGrid informe(grid, textos);
    // The editor keeps its page set-up as the "pagina" property of its printer component.
    const tInfocxGrid *info = Info_Grid(grid);
    const QVariant papel = info && info->impresora ? info->impresora->property("pagina") : QVariant();
    // The editor's page set-up is used only when the property converts to a valid layout;
    // otherwise the report's page is left unchanged.
    if (papel.canConvert<QPageLayout>() && papel.value<QPageLayout>().isValid())
        informe.Fijar_Pagina(papel.value<QPageLayout>());
    return Presentar_Informe(informe, grid->window(), imprimir);
}

QAction *Agregar_Comando_Pdf(QPrintPreviewDialog *vista, tInforme *informe)
{
    const QString nombre = QStringLiteral("BtnCrearPDF");
    // The action is found by its object name, so repeated calls reuse the same action.
    if (QAction *existente = vista->findChild<QAction *>(nombre))
        return existente;
    auto *accion = new QAction(QStringLiteral("Save the report in PDF format"), vista);
    accion->setObjectName(nombre);
    accion->setToolTip(QStringLiteral("Save the report to a file in PDF format"));
    accion->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    // Without a toolbar the action is still created and returned but not placed anywhere.
    if (QToolBar *barra = vista->findChild<QToolBar *>())
        barra->addAction(accion);
    // The action keeps the report pointer, so the report must outlive the preview.
    QObject::connect(accion, &QAction::triggered, vista, [vista, informe] { Guardar_Informe_Pdf(*informe, vista); });
    return accion;
}

bool Guardar_Informe_Pdf(tInforme &informe, QWidget *padre)
{
    QString carpeta = Opciones().DirDocumentos;
    // The starting folder comes from the options and is dropped when it no longer exists.
    if (!carpeta.isEmpty() && !QDir(carpeta).exists())
        carpeta.clear();
    QString fichero = pedirFicheroPdf(padre, carpeta);
    if (fichero.isEmpty())
        return false;
    // A name without an extension gets .pdf, while a name with another extension keeps it.
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".pdf");
    // The folder is remembered before the overwrite question, so it is kept even when the user
    // declines.
    Opciones().DirDocumentos = QDir::toNativeSeparators(QFileInfo(fichero).absolutePath());
    // For an existing file the user is asked, and a refusal returns false without writing
    // anything.
    if (QFileInfo::exists(fichero)
        && !Confirmar(QString(),
                      QStringLiteral("The selected PDF file already exists:\r%1\r\rDo you want to save the report in this PDF file?")
                          .arg(QDir::toNativeSeparators(fichero)),
                      false))
        return false;
    CursorEspera espera;
    QString error;
    if (!informe.Guardar_Pdf(fichero, &error)) {
        Avisar(QString(), error, TipoAviso::Error);
        return false;
    }
    return true;
}

} // namespace vandolin

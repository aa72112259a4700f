#include "grids/ImprimirFichas.h"

#include "grids/ModeloGrid.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Interaccion.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include <cmath>

namespace vandolin {

namespace {

// Heights and gaps, in lines of the report font (those of the printed grids where they meet).
constexpr double AltoCabeceraPagina = 1.8;
constexpr double AltoPiePagina = 1.8;
constexpr double AltoTitulo = 2.2;
constexpr double AltoTituloFicha = 1.5;
constexpr double AltoCampo = 1.3;   // a field of one line; each further line adds one
constexpr double Separacion = 0.8;   // between cards
constexpr double Relleno = 0.3;      // inside a card
constexpr double ProporcionImagen = 0.75; // picture height to card width

QFont fuenteTitulo(const QFont &base)
{
    QFont f = base;
    f.setBold(false);
    f.setPointSizeF(12);
    return f;
}

QPageLayout paginaA4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

} // namespace

tInformeFichas::tInformeFichas(const QAbstractItemModel *modelo, const tDisenoFichas &diseno, const tTextosInforme &textos)
    : m_modelo(modelo), m_diseno(diseno), m_textos(textos)
{
    m_numFichas = m_modelo ? m_modelo->rowCount() : 0;
    m_porLinea = qMax(1, m_diseno.fichasPorLinea);
}

double tInformeFichas::altoCabeceraFicha() const
{
    return m_diseno.columnaTitulo >= 0 ? AltoTituloFicha * m_altoLinea : 0.0;
}

double tInformeFichas::altoCampo() const
{
    return (AltoCampo + qMax(0, m_diseno.lineasCampo - 1)) * m_altoLinea;
}

double tInformeFichas::altoCampos() const
{
    return m_diseno.columnasCampos.size() * altoCampo() + Relleno * m_altoLinea;
}

void tInformeFichas::Paginar(const QPainter &pintor, const QRectF &pagina)
{
    m_pagina = pagina;
    m_altoLinea = QFontMetricsF(m_textos.fuente, pintor.device()).height();
    m_separacion = Separacion * m_altoLinea;
    m_anchoFicha = qMax(1.0, (pagina.width() - (m_porLinea - 1) * m_separacion) / m_porLinea);
    m_cuerpo = pagina.top() + AltoCabeceraPagina * m_altoLinea;
    m_cuerpoPrimera = m_cuerpo + (m_textos.titulo.isEmpty() ? 0.0 : AltoTitulo * m_altoLinea);
    const double fondo = pagina.bottom() - AltoPiePagina * m_altoLinea;
    const double fijo = altoCabeceraFicha() + altoCampos();
    // The picture keeps its proportion unless a single card would not fit on the first page.
    m_altoImagen = m_diseno.columnaImagen >= 0 ? m_anchoFicha * ProporcionImagen : 0.0;
    const double disponible = fondo - m_cuerpoPrimera;
    if (fijo + m_altoImagen > disponible)
        m_altoImagen = qMax(0.0, disponible - fijo);
    m_altoFicha = fijo + m_altoImagen;
    const auto lineas = [this](double alto) {
        return qMax(1, int(std::floor((alto + m_separacion) / (m_altoFicha + m_separacion) + 1e-9)));
    };
    m_lineasPrimera = lineas(disponible);
    m_lineasPagina = lineas(fondo - m_cuerpo);
    const int primera = Fichas_Primera_Pagina();
    m_paginas = 1;
    if (m_numFichas > primera)
        m_paginas += (m_numFichas - primera + Fichas_Por_Pagina() - 1) / Fichas_Por_Pagina();
}

int tInformeFichas::Pagina_De_Ficha(int ficha) const
{
    if (ficha < 0 || ficha >= m_numFichas)
        return -1;
    const int primera = Fichas_Primera_Pagina();
    return ficha < primera ? 0 : 1 + (ficha - primera) / Fichas_Por_Pagina();
}

QRectF tInformeFichas::Rect_Ficha(int ficha) const
{
    const int pagina = Pagina_De_Ficha(ficha);
    if (pagina < 0)
        return {};
    const int enPagina = pagina == 0 ? ficha : (ficha - Fichas_Primera_Pagina()) % Fichas_Por_Pagina();
    const double arriba = pagina == 0 ? m_cuerpoPrimera : m_cuerpo;
    const int linea = enPagina / m_porLinea, columna = enPagina % m_porLinea;
    QRectF r(m_pagina.left() + columna * (m_anchoFicha + m_separacion), arriba + linea * (m_altoFicha + m_separacion),
             m_anchoFicha, m_altoFicha);
    // The last card of a line ends on the page's edge, not a rounding error beyond it.
    r.setRight(qMin(r.right(), m_pagina.right()));
    return r;
}

void tInformeFichas::Pintar_Pagina(QPainter &p, int numero) const
{
    if (numero < 0 || numero >= m_paginas)
        return;
    p.save();
    p.setFont(m_textos.fuente);
    p.setPen(Qt::black);
    pintarCabeceraPagina(p);
    if (numero == 0 && !m_textos.titulo.isEmpty()) {
        p.setFont(fuenteTitulo(m_textos.fuente));
        p.drawText(QRectF(m_pagina.left(), m_cuerpo, m_pagina.width(), AltoTitulo * m_altoLinea),
                   Qt::AlignHCenter | Qt::AlignVCenter, m_textos.titulo);
        p.setFont(m_textos.fuente);
    }
    const int primera = numero == 0 ? 0 : Fichas_Primera_Pagina() + (numero - 1) * Fichas_Por_Pagina();
    const int ultima = qMin(m_numFichas, primera + (numero == 0 ? Fichas_Primera_Pagina() : Fichas_Por_Pagina()));
    for (int f = primera; f < ultima; ++f)
        pintarFicha(p, f, Rect_Ficha(f));
    pintarPiePagina(p, numero);
    p.restore();
}

void tInformeFichas::pintarCabeceraPagina(QPainter &p) const
{
    const QRectF linea(m_pagina.left(), m_pagina.top(), m_pagina.width(), m_altoLinea);
    p.drawText(linea, Qt::AlignLeft | Qt::AlignVCenter, m_textos.cabeceraIzquierda);
    p.drawText(linea, Qt::AlignRight | Qt::AlignVCenter, m_textos.cabeceraDerecha);
    const double y = linea.bottom() + 0.3 * m_altoLinea;
    p.drawLine(QPointF(m_pagina.left(), y), QPointF(m_pagina.right(), y));
}

void tInformeFichas::pintarPiePagina(QPainter &p, int numero) const
{
    const QRectF linea(m_pagina.left(), m_pagina.bottom() - m_altoLinea, m_pagina.width(), m_altoLinea);
    const double y = linea.top() - 0.3 * m_altoLinea;
    p.drawLine(QPointF(m_pagina.left(), y), QPointF(m_pagina.right(), y));
    p.drawText(linea, Qt::AlignLeft | Qt::AlignVCenter, m_textos.pieIzquierdo);
    p.drawText(linea, Qt::AlignHCenter | Qt::AlignVCenter, Texto_Numero_Pagina(numero + 1, m_paginas));
    p.drawText(linea, Qt::AlignRight | Qt::AlignVCenter, QLocale().toString(m_textos.momento, QLocale::ShortFormat));
}

// The picture decoded straight at the size it is printed: a large picture is never held whole.
QImage tInformeFichas::imagenFicha(int ficha, const QSize &tamano) const
{
    if (m_diseno.columnaImagen < 0 || tamano.isEmpty())
        return {};
    QByteArray bytes = m_modelo->index(ficha, m_diseno.columnaImagen).data(RolImagen).toByteArray();
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    lector.setAutoTransform(true);
    const QSize original = lector.size();
    if (original.isValid())
        lector.setScaledSize(original.scaled(tamano, Qt::KeepAspectRatio));
    return lector.read(); // unreadable bytes give an empty cell
}

void tInformeFichas::pintarFicha(QPainter &p, int ficha, const QRectF &rect) const
{
    const double relleno = Relleno * m_altoLinea;
    p.save();
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect);
    double y = rect.top();
    // Caption row.
    if (m_diseno.columnaTitulo >= 0) {
        const QRectF titulo(rect.left(), y, rect.width(), altoCabeceraFicha());
        p.fillRect(titulo, QColor(0xE4, 0xE4, 0xE4));
        p.drawLine(titulo.bottomLeft(), titulo.bottomRight());
        QFont negrita = m_textos.fuente;
        negrita.setBold(true);
        p.setFont(negrita);
        p.setPen(Qt::black);
        const QString texto = m_modelo->index(ficha, m_diseno.columnaTitulo).data(Qt::DisplayRole).toString().simplified();
        p.drawText(titulo.adjusted(relleno, 0, -relleno, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(texto, Qt::ElideRight, int(titulo.width() - 2 * relleno)));
        p.setFont(m_textos.fuente);
        y = titulo.bottom();
    }
    // Picture, centred in its cell.
    if (m_altoImagen > 0) {
        const QRectF celda = QRectF(rect.left(), y, rect.width(), m_altoImagen).adjusted(relleno, relleno, -relleno, -relleno);
        const QImage imagen = imagenFicha(ficha, celda.size().toSize());
        if (!imagen.isNull()) {
            QRectF destino(QPointF(), QSizeF(imagen.size()).scaled(celda.size(), Qt::KeepAspectRatio));
            destino.moveCenter(celda.center());
            p.drawImage(destino, imagen);
        }
        y += m_altoImagen;
    }
    // Fields: the caption, and the value wrapped beside it (cut at the field's last line).
    const double anchoEtiqueta = rect.width() * 0.35;
    const double arribaTexto = (AltoCampo - 1.0) / 2 * m_altoLinea;
    for (int c : m_diseno.columnasCampos) {
        const QRectF campo(rect.left() + relleno, y, rect.width() - 2 * relleno, altoCampo());
        const QString etiqueta = m_modelo->headerData(c, Qt::Horizontal).toString() + QLatin1Char(':');
        const QString valor = m_modelo->index(ficha, c).data(Qt::DisplayRole).toString().simplified();
        const QRectF rectEtiqueta(campo.left(), campo.top() + arribaTexto, anchoEtiqueta - relleno, m_altoLinea);
        const QRectF rectValor(campo.left() + anchoEtiqueta, campo.top() + arribaTexto, campo.width() - anchoEtiqueta,
                               campo.height() - 2 * arribaTexto);
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawText(rectEtiqueta, Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(etiqueta, Qt::ElideRight, int(rectEtiqueta.width())));
        p.setPen(Qt::black);
        p.save();
        p.setClipRect(rectValor, Qt::IntersectClip);
        p.drawText(rectValor, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, valor);
        p.restore();
        y += campo.height();
    }
    p.restore();
}

void tInformeFichas::Imprimir(QPagedPaintDevice &dispositivo)
{
    QPainter p(&dispositivo);
    const int ppp = dispositivo.logicalDpiY();
    const QRect pagina(QPoint(0, 0), dispositivo.pageLayout().paintRectPixels(ppp).size());
    Paginar(p, pagina);
    for (int n = 0; n < m_paginas; ++n) {
        if (n > 0)
            dispositivo.newPage();
        Pintar_Pagina(p, n);
    }
}

bool tInformeFichas::Guardar_Pdf(const QString &fichero, QString *error)
{
    bool correcto = false;
    {
        QPdfWriter pdf(fichero);
        pdf.setCreator(QStringLiteral("Vandolin"));
        pdf.setTitle(m_textos.titulo.isEmpty() ? m_textos.cabeceraIzquierda : m_textos.titulo);
        pdf.setResolution(300);
        pdf.setPageLayout(paginaA4());
        Imprimir(pdf);
    } // the file is complete once the writer is gone
    correcto = QFileInfo(fichero).size() > 0;
    if (!correcto && error)
        *error = QStringLiteral("The PDF file cannot be written: %1").arg(fichero);
    return correcto;
}

// ---------------------------------------------------------------------------------------------

QAction *Agregar_Comando_Pdf_Fichas(QPrintPreviewDialog *vista, tInformeFichas *informe)
{
    const QString nombre = QStringLiteral("BtnCrearPDF");
    if (QAction *existente = vista->findChild<QAction *>(nombre))
        return existente;
    auto *accion = new QAction(QStringLiteral("Save the report in PDF format"), vista);
    accion->setObjectName(nombre);
    accion->setToolTip(QStringLiteral("Save the report to a file in PDF format"));
    accion->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    if (QToolBar *barra = vista->findChild<QToolBar *>())
        barra->addAction(accion);
    QObject::connect(accion, &QAction::triggered, vista, [vista, informe] { Guardar_Informe_Fichas_Pdf(*informe, vista); });
    return accion;
}

bool Guardar_Informe_Fichas_Pdf(tInformeFichas &informe, QWidget *padre)
{
    QString carpeta = Opciones().DirDocumentos;
    if (!carpeta.isEmpty() && !QDir(carpeta).exists())
        carpeta.clear();
    const tServiciosImpresion &s = Servicios_Impresion();
    QString fichero = s.pedirFicheroPdf
        ? s.pedirFicheroPdf(padre, carpeta)
        : QFileDialog::getSaveFileName(padre, QStringLiteral("Select a PDF file"), carpeta, QStringLiteral("*.pdf"),
                                       nullptr, QFileDialog::DontConfirmOverwrite);
    if (fichero.isEmpty())
        return false;
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".pdf");
    Opciones().DirDocumentos = QDir::toNativeSeparators(QFileInfo(fichero).absolutePath());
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

bool Imprimir_Fichas(const QAbstractItemModel *modelo, const tDisenoFichas &diseno, const tTextosInforme &textos,
                     QWidget *padre, bool imprimir)
{
    if (!modelo || modelo->rowCount() <= 0)
        return false;
    {
        CursorEspera espera;
        if (!Confirmar_Impresion(modelo->rowCount()))
            return false;
    }
    tInformeFichas informe(modelo, diseno, textos);
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setPageLayout(paginaA4());
    impresora.setDocName(textos.titulo);
    const tServiciosImpresion &s = Servicios_Impresion();
    if (imprimir) {
        if (s.dialogoImprimir) {
            if (!s.dialogoImprimir(impresora, padre))
                return false;
        } else {
            QPrintDialog dialogo(&impresora, padre);
            if (dialogo.exec() != QDialog::Accepted)
                return false;
        }
        CursorEspera espera;
        informe.Imprimir(impresora);
        return true;
    }
    QPrintPreviewDialog vista(&impresora, padre);
    vista.setWindowTitle(textos.titulo);
    QObject::connect(&vista, &QPrintPreviewDialog::paintRequested, &vista,
                     [&informe](QPrinter *destino) { informe.Imprimir(*destino); });
    Agregar_Comando_Pdf_Fichas(&vista, &informe);
    if (s.mostrarVista) {
        s.mostrarVista(vista);
    } else {
        vista.showMaximized();
        vista.exec();
    }
    return true;
}

} // namespace vandolin

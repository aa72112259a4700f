/*
 * Holds the stateless helpers behind the report preview: zoom steps and scroll positions, page
 * numbers typed or stepped, the window and counter texts, and the choice of save kind, file name
 * and export text. The report file is a QDataStream holding a raw marker, a version, the title and
 * the pages. Codificar_Informe and Decodificar_Informe must keep the same field order and stream
 * version, and the decoder rejects any data that deviates from them. Files are written through
 * QSaveFile and read whole, and both report failures through the optional error string.
 */
#include "media/QRepPreviewCore.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace vandolin {

// --- zoom -----------------------------------------------------------------------------------

int Zoom_Aumentado(int zoom)
{
    // Stepping up from 290 gives min(310, 300) = 300; a zoom of 300 or more comes back unchanged
    // rather than clamped.
    return zoom >= ZoomMaximoPreview ? zoom : std::min(zoom + PasoZoomPreview, ZoomMaximoPreview);
}

int Zoom_Reducido(int zoom)
{
    // Mirrors Zoom_Aumentado: 60 goes to max(40, 50) = 50, and 50 or less stays as it is.
    return zoom <= ZoomMinimoPreview ? zoom : std::max(zoom - PasoZoomPreview, ZoomMinimoPreview);
}

int Posicion_Proporcional(int posicion, int rangoViejo, int rangoNuevo)
{
    if (rangoViejo <= 0 || rangoNuevo <= 0)
        return 0;
    // Computed in double so the product cannot overflow int: position 150 in an old range of 300
    // becomes round(150 × 600 / 300) = 300 in a new range of 600.
    const double nueva = std::round(double(posicion) * rangoNuevo / rangoViejo);
    // The clamp keeps even a position that lay outside the old range inside the new one before the
    // cast back to int.
    return int(std::clamp(nueva, 0.0, double(rangoNuevo)));
}

// --- pages ----------------------------------------------------------------------------------

int Pagina_Pedida(const QString &texto, int actual, int total)
{
    bool ok = false;
    // Surrounding blanks are ignored, so " 3 " reads as 3, while text such as "3a" leaves ok
    // false.
    const int pagina = texto.trimmed().toInt(&ok);
    // With total 0 no number passes the range test, so the current page is kept.
    return ok && pagina >= 1 && pagina <= total ? pagina : actual;
}

int Pagina_Desplazada(int actual, int paso, int total)
{
    // Without pages the current value is kept as it is; otherwise page 5 stepped by 1 with 5 pages
    // stays at 5.
    return total < 1 ? actual : std::clamp(actual + paso, 1, total);
}

// --- texts ----------------------------------------------------------------------------------

QString Titulo_Preview(const QString &tituloInforme, tEstadoInforme estado, int pagina)
{
    // Only the emptiness test uses the trimmed title; a non-empty title is shown untrimmed after
    // the leading blank.
    QString titulo = tituloInforme.trimmed().isEmpty() ? QStringLiteral(" Report without title")
                                                       : QLatin1Char(' ') + tituloInforme;
    titulo += QString(15, QLatin1Char(' '));
    switch (estado) {
    case tEstadoInforme::Generando:
        return titulo + QStringLiteral("(generating the report; please, wait...)");
    case tEstadoInforme::Procesando:
        return titulo + QStringLiteral("(processing page %1)").arg(pagina);
    case tEstadoInforme::Listo:
        break;
    }
    return titulo + QStringLiteral("(ready)");
}

QString Texto_Contador_Paginas(int actual, int total)
{
    return QStringLiteral(" Page %1 of %2").arg(actual).arg(total);
}

QString Titulo_Informe_Cargado(const QString &titulo, int paginas)
{
    // Exactly 1 takes the singular word, while 0 and every other count take the plural.
    return QStringLiteral("%1 - %2%3").arg(titulo).arg(paginas)
        .arg(paginas == 1 ? QStringLiteral(" página") : QStringLiteral(" páginas"));
}

// --- saving ---------------------------------------------------------------------------------

QString Extension_Grabacion(tTipoGrabacion tipo)
{
    switch (tipo) {
    case tTipoGrabacion::Texto: return QStringLiteral(".txt");
    case tTipoGrabacion::Csv: return QStringLiteral(".csv");
    case tTipoGrabacion::Html: return QStringLiteral(".htm");
    case tTipoGrabacion::Qrp: break;
    }
    return QStringLiteral(".qrp");
}

QStringList Filtros_Grabacion()
{
    // Each filter's list position plus one is its tTipoGrabacion value, which Tipo_De_Filtro
    // depends on, so reordering this list changes the kinds the dialog maps to.
    return {QStringLiteral("QuickReport Files (*.qrp)"), QStringLiteral("Text files (*.txt)"),
            QStringLiteral("CSV files (*.csv)"), QStringLiteral("HTML files (*.htm)")};
}

tTipoGrabacion Tipo_De_Filtro(const QString &filtro)
{
    const QStringList filtros = Filtros_Grabacion();
    const int indice = int(filtros.indexOf(filtro));
    // The whole filter string must match: "CSV files (*.csv)" is at index 2 and becomes
    // tTipoGrabacion(3), Csv; an unknown filter falls back to Qrp.
    return indice < 0 ? tTipoGrabacion::Qrp : tTipoGrabacion(indice + 1);
}

QString Nombre_Fichero_Grabacion(const QString &nombre, tTipoGrabacion tipo)
{
    const QString extension = Extension_Grabacion(tipo);
    if (tipo == tTipoGrabacion::Qrp) {
        // Only the last path segment is inspected, so a dot in a folder name, as in
        // "dir.v/informe", does not count and the name gets ".qrp".
        const QString base = nombre.section(QLatin1Char('/'), -1);
        return base.contains(QLatin1Char('.')) ? nombre : nombre + extension;
    }
    // The comparison ignores case, so "lista.TXT" saved as text stays as it is, while "lista.csv"
    // saved as text becomes "lista.csv.txt".
    return nombre.endsWith(extension, Qt::CaseInsensitive) ? nombre : nombre + extension;
}

namespace {

// Every field is quoted and inner quotes are doubled, so a"b becomes "a""b" and commas inside a
// line stay in one field.
QString Campo_Csv(const QString &texto)
{
    QString campo = texto;
    campo.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + campo + QLatin1Char('"');
}

// Each page line becomes one output line ended by CRLF; page boundaries leave no mark in the text
// and CSV exports.
template <class Linea>
QString Unir_Lineas(const QVector<QStringList> &paginas, Linea linea)
{
    QString salida;
    for (const QStringList &pagina : paginas)
        for (const QString &texto : pagina)
            salida += linea(texto) + QStringLiteral("\r\n");
    return salida;
}

} // namespace

QString Exportar_Texto(const QVector<QStringList> &paginas)
{
    return Unir_Lineas(paginas, [](const QString &t) { return t; });
}

QString Exportar_Csv(const QVector<QStringList> &paginas)
{
    return Unir_Lineas(paginas, Campo_Csv);
}

QString Exportar_Html(const QString &titulo, const QVector<QStringList> &paginas)
{
    QString html = QStringLiteral("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>%1</title></head><body>\r\n")
                       .arg(titulo.toHtmlEscaped());
    for (int i = 0; i < paginas.size(); ++i) {
        // A rule goes between pages, never before the first, so a one-page report has none.
        if (i > 0)
            html += QStringLiteral("<hr>\r\n");
        for (const QString &linea : paginas.at(i))
            html += QStringLiteral("<p>%1</p>\r\n").arg(linea.toHtmlEscaped());
    }
    return html + QStringLiteral("</body></html>\r\n");
}

// --- report files ---------------------------------------------------------------------------

namespace {

const QByteArray MarcaInforme("VNDQRP\r\n", 8);
constexpr quint32 VersionInforme = 1;
constexpr quint32 MaximoPaginas = 1000000;
constexpr double MaximoLadoMm = 10000.0;

void Fijar_Error(QString *error, const QString &texto)
{
    if (error)
        *error = texto;
}

} // namespace

QByteArray Codificar_Informe(const tInformeGrabado &informe)
{
    QByteArray datos;
    QDataStream s(&datos, QIODevice::WriteOnly);
    // Pinning the stream version fixes the byte layout of doubles, strings and byte arrays; the
    // decoder sets the same version.
    s.setVersion(QDataStream::Qt_6_0);
    s.writeRawData(MarcaInforme.constData(), int(MarcaInforme.size()));
    s << VersionInforme << informe.titulo << quint32(informe.paginas.size());
    for (const tPaginaGrabada &p : informe.paginas)
        s << p.tamanoMm.width() << p.tamanoMm.height() << p.imagen << p.texto;
    return datos;
}

std::optional<tInformeGrabado> Decodificar_Informe(const QByteArray &datos, QString *error)
{
    if (!datos.startsWith(MarcaInforme)) {
        Fijar_Error(error, QStringLiteral("it is not a report file"));
        return std::nullopt;
    }
    QDataStream s(datos);
    s.setVersion(QDataStream::Qt_6_0);
    s.skipRawData(int(MarcaInforme.size()));
    quint32 version = 0, cuenta = 0;
    tInformeGrabado informe;
    s >> version;
    if (s.status() != QDataStream::Ok || version != VersionInforme) {
        Fijar_Error(error, QStringLiteral("unknown report file version"));
        return std::nullopt;
    }
    s >> informe.titulo >> cuenta;
    // The count is checked before any page is read or stored, and a count over one million is
    // treated as damage.
    if (s.status() != QDataStream::Ok || cuenta > MaximoPaginas) {
        Fijar_Error(error, QStringLiteral("damaged report file"));
        return std::nullopt;
    }
    for (quint32 i = 0; i < cuenta; ++i) {
        tPaginaGrabada p;
        double ancho = 0, alto = 0;
        s >> ancho >> alto >> p.imagen >> p.texto;
        // Written as positive comparisons so that NaN sides fail too; a side of 0 mm or over 10000
        // mm marks the file as damaged.
        const bool medidas = ancho > 0 && alto > 0 && ancho <= MaximoLadoMm && alto <= MaximoLadoMm;
        if (s.status() != QDataStream::Ok || !medidas) {
            Fijar_Error(error, QStringLiteral("damaged report file (page %1)").arg(i + 1));
            return std::nullopt;
        }
        p.tamanoMm = QSizeF(ancho, alto);
        informe.paginas.push_back(std::move(p));
    }
    // Bytes left after the last page mean the count and the data disagree, so the whole file is
    // rejected rather than partly loaded.
    if (!s.atEnd()) {
        Fijar_Error(error, QStringLiteral("damaged report file"));
        return std::nullopt;
    }
    return informe;
}

namespace {

bool Grabar_Bytes(const QString &fichero, const QByteArray &datos, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves any existing file as it was.
    QSaveFile salida(fichero);
    if (!salida.open(QIODevice::WriteOnly) || salida.write(datos) != datos.size() || !salida.commit()) {
        Fijar_Error(error, salida.errorString());
        return false;
    }
    return true;
}

} // namespace

bool Grabar_Fichero_Informe(const QString &fichero, const tInformeGrabado &informe, QString *error)
{
    return Grabar_Bytes(fichero, Codificar_Informe(informe), error);
}

std::optional<tInformeGrabado> Cargar_Fichero_Informe(const QString &fichero, QString *error)
{
    QFile entrada(fichero);
    if (!entrada.open(QIODevice::ReadOnly)) {
        Fijar_Error(error, entrada.errorString());
        return std::nullopt;
    }
    return Decodificar_Informe(entrada.readAll(), error);
}

bool Grabar_Fichero_Texto(const QString &fichero, const QString &texto, QString *error)
{
    return Grabar_Bytes(fichero, texto.toUtf8(), error);
}

} // namespace vandolin

#pragma once
// The arithmetic of the report preview (page numbers typed in the page box, zoom steps, keeping
// the view's place when the zoom changes, titles and counters, the names chosen when a report is
// saved) and the ".qrp" report file: a small header followed by the recorded pages, each with its
// paper size, its vector picture (a QPicture stream, kept here as bytes) and its text lines (for
// the text, CSV and HTML exports).

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vandolin {

// --- zoom -----------------------------------------------------------------------------------

constexpr int ZoomMinimoPreview = 50;
constexpr int ZoomMaximoPreview = 300;
constexpr int PasoZoomPreview = 20;

// Up or down by one step within the limits; a zoom already at (or past) the limit is kept.
int Zoom_Aumentado(int zoom);
int Zoom_Reducido(int zoom);

// The scroll position that keeps the view on the same place when the scroll range changes:
// position x new range / old range, rounded, within 0 and the new range.
int Posicion_Proporcional(int posicion, int rangoViejo, int rangoNuevo);

// --- pages ----------------------------------------------------------------------------------

// The page a typed page-box text asks for: the number when it lies within 1 and the page count,
// otherwise (empty, 0, too large, not a number) the current page.
int Pagina_Pedida(const QString &texto, int actual, int total);
// One page forward or back, kept within 1 and the page count.
int Pagina_Desplazada(int actual, int paso, int total);

// --- texts ----------------------------------------------------------------------------------

enum class tEstadoInforme { Generando, Procesando, Listo };

// " <title>" (or " Report without title"), 15 blanks and the state: "(generating the report;
// please, wait...)", "(processing page %d)" or "(ready)".
QString Titulo_Preview(const QString &tituloInforme, tEstadoInforme estado, int pagina = 0);
// " Page %d of %d".
QString Texto_Contador_Paginas(int actual, int total);
// "<title> - <n> página" / " páginas": the title of a report loaded from a file.
QString Titulo_Informe_Cargado(const QString &titulo, int paginas);

// --- saving ---------------------------------------------------------------------------------

// Kinds of the save dialog, in the order of its filters.
enum class tTipoGrabacion { Qrp = 1, Texto = 2, Csv = 3, Html = 4 };
QString Extension_Grabacion(tTipoGrabacion tipo);   // ".qrp", ".txt", ".csv", ".htm"
QStringList Filtros_Grabacion();                     // one dialog filter per kind, in order
// The kind of a dialog filter (the report file when it matches none).
tTipoGrabacion Tipo_De_Filtro(const QString &filtro);
// The file name a kind saves to: a report file name without "." gets ".qrp"; an export whose
// name does not end with its kind's extension gets that extension.
QString Nombre_Fichero_Grabacion(const QString &nombre, tTipoGrabacion tipo);

// The exports of the pages' text lines (pages follow each other; CSV and HTML have one row or
// paragraph per line).
QString Exportar_Texto(const QVector<QStringList> &paginas);
QString Exportar_Csv(const QVector<QStringList> &paginas);
QString Exportar_Html(const QString &titulo, const QVector<QStringList> &paginas);

// --- report files ---------------------------------------------------------------------------

struct tPaginaGrabada
{
    QSizeF tamanoMm;         // paper width and height in millimetres
    QByteArray imagen;       // the page's QPicture data
    QStringList texto;       // its text lines
};

struct tInformeGrabado
{
    QString titulo;
    QVector<tPaginaGrabada> paginas;
};

QByteArray Codificar_Informe(const tInformeGrabado &informe);
// Nothing (and the reason in `error`) for data that is not a report file of this program or is
// damaged.
std::optional<tInformeGrabado> Decodificar_Informe(const QByteArray &datos, QString *error = nullptr);
// Written whole or not at all (an existing file stays as it was when writing fails).
bool Grabar_Fichero_Informe(const QString &fichero, const tInformeGrabado &informe,
                            QString *error = nullptr);
std::optional<tInformeGrabado> Cargar_Fichero_Informe(const QString &fichero,
                                                      QString *error = nullptr);
// Writes a text file whole or not at all (UTF-8).
bool Grabar_Fichero_Texto(const QString &fichero, const QString &texto, QString *error = nullptr);

} // namespace vandolin

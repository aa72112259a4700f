/*
 * Turns a grid view into a tTablaExportar and hands it to Exportar_Tabla. The columns are the ones
 * the view shows, in its order. The rows are the records in view order, or, for a grouped view,
 * the rows of a separate grouping over the same model with every group expanded. Exportar_Grid
 * asks for the file, builds and writes the table under a wait cursor, then opens the result. The
 * file chooser and the opener are function-local hooks; while they are empty, a save dialog and
 * the desktop's default program are used.
 */
#include "grids/ExportarGrid.h"

#include "grids/Agrupacion.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>

#include <numeric>
#include <optional>
#include <stdexcept>

namespace vandolin {

namespace {

// Function-local static, so the hook exists on first use; it stays empty until
// Fijar_Elegir_Fichero_Exportar sets it.
tElegirFicheroExportar &elegirFichero()
{
    static tElegirFicheroExportar f;
    return f;
}

tAbrirExportado &abrirExportado()
{
    static tAbrirExportado f;
    return f;
}

// Default chooser: a save dialog that returns the chosen path, or an empty string when it is
// cancelled.
QString Elegir_Fichero_Dialogo(QWidget *padre, const QString &titulo, const QString &filtro, const QString &extension)
{
    QFileDialog dialogo(padre, titulo, QString(), filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    // The suffix is given without its dot: ".xlsx" becomes "xlsx", which is added when the typed
    // name has none.
    dialogo.setDefaultSuffix(extension.mid(1));
    dialogo.setSizeGripEnabled(true);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().constFirst();
}

// The model columns a view shows, in the order it shows them.
QVector<int> Columnas_Visibles(QAbstractItemView *vista, const tModeloGrid &m)
{
    QVector<int> columnas;
    // In a table view the header's visual order can differ from the model's; hidden sections and
    // sections beyond the model's columns are skipped.
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        const QHeaderView *cabecera = tabla->horizontalHeader();
        for (int v = 0; v < cabecera->count(); ++v) {
            // For visual position v, logicalIndex gives the model column shown there; for example,
            // after dragging column 2 to the front, v = 0 gives 2.
            const int c = cabecera->logicalIndex(v);
            if (c >= 0 && c < m.columnCount() && !cabecera->isSectionHidden(c))
                columnas << c;
        }
        return columnas;
    }
    if (auto *fichas = qobject_cast<tVistaFichas *>(vista))
        columnas = fichas->filas();
    // No table header and no column list from a card view: every model column is taken in model
    // order, e.g. 0, 1, 2 for three columns.
    if (columnas.isEmpty()) {
        columnas.resize(m.columnCount());
        std::iota(columnas.begin(), columnas.end(), 0);
    }
    return columnas;
}

// Records in the order the view lists them, those under collapsed groups included.
QVector<int> Filas_Exportar(QAbstractItemView *vista, const tModeloGrid &m)
{
    // Only a grouping built directly over this grid model gives the order; any other proxy falls
    // back to the model's own row order.
    if (auto *agrupado = qobject_cast<tModeloAgrupado *>(vista->model()); agrupado && agrupado->sourceModel() == &m)
        return agrupado->Orden_Registros();
    QVector<int> filas(m.rowCount());
    std::iota(filas.begin(), filas.end(), 0);
    return filas;
}

// What the export takes from the grid: the shown columns and whether each exports its text
// (lookup and image-combo columns show a text for a stored key: the text is the value).
struct tColumnasExportar
{
    QVector<int> columnas;
    // Runs parallel to columnas: entry i applies to columnas[i].
    QVector<bool> porTexto;
};

tFilaExportar Fila_Registro(const tModeloGrid &m, int fila, const tColumnasExportar &c, int nivel)
{
    tFilaExportar f;
    f.nivel = nivel;
    for (int i = 0; i < c.columnas.size(); ++i) {
        // The shown text is kept for every cell; text and HTML output use it, and XML and Excel
        // use it as a fallback.
        const QString texto = m.data(m.index(fila, c.columnas[i]), Qt::DisplayRole).toString();
        f.textos << texto;
        // A text-valued cell exports its text, or null when that text is empty; any other cell
        // exports the model's typed value.
        f.valores << (c.porTexto[i] ? (texto.isEmpty() ? QVariant() : QVariant(texto)) : m.Valor(fila, c.columnas[i]));
    }
    return f;
}

tFilaExportar Fila_Grupo(const tModeloAgrupado &grupos, const QModelIndex &i, const tModeloGrid &m)
{
    tFilaExportar f;
    f.tipo = tTipoFilaExportar::Grupo;
    f.nivel = i.data(RolNivelGrupo).toInt();
    f.texto = i.data(RolTextoGrupo).toString();
    const int columna = i.data(RolColumnaGrupo).toInt();
    // The group's value text is read from its first source record; a group with no records gets an
    // empty text.
    const QVector<int> filas = grupos.Filas_Fuente(i);
    const QString texto = filas.isEmpty() ? QString() : m.data(m.index(filas.first(), columna)).toString();
    const tColumnaGrid &col = m.columna(columna);
    // Same rule as in Tabla_Exportar: lookup and item columns export the text, other columns
    // export the group's stored value.
    const bool porTexto = col.busqueda.valida() || !col.elementos.isEmpty();
    f.campo = col.nombreCampo;
    f.textos << texto;
    f.valores << (porTexto ? (texto.isEmpty() ? QVariant() : QVariant(texto)) : i.data(RolValorGrupo));
    return f;
}

// A footer row with the group summaries under the shown columns; none when it shows nothing.
std::optional<tFilaExportar> Fila_Pie(const tModeloAgrupado &grupos, int fila, const tColumnasExportar &c)
{
    tFilaExportar f;
    f.tipo = tTipoFilaExportar::PieGrupo;
    // The footer's level is one below the level the group role reports for its row.
    f.nivel = grupos.index(fila, 0).data(RolNivelGrupo).toInt() - 1;
    bool algo = false;
    for (int columna : c.columnas) {
        f.textos << grupos.index(fila, columna).data(Qt::DisplayRole).toString();
        f.valores << QVariant();
        // Footer cells are blank where no summary is shown; when every cell is blank, the row is
        // left out.
        algo = algo || !f.textos.constLast().isEmpty();
    }
    return algo ? std::optional<tFilaExportar>(f) : std::nullopt;
}

// The rows of a grouped view with every group expanded, without touching the view: a second
// grouping over the same records, set up as the view's.
bool Filas_Agrupadas(const tModeloAgrupado &vista, tModeloGrid &m, const tColumnasExportar &c,
                     QVector<tFilaExportar> &filas)
{
    tModeloAgrupado grupos;
    grupos.setSourceModel(&m);
    // The new grouping is compared right after the source model is set, before any setting is
    // copied. A mismatch returns false with no rows added, so the caller falls back to flat rows.
    if (grupos.columnasAgrupadas() != vista.columnasAgrupadas())
        return false;
    for (int columna : vista.columnasAgrupadas())
        grupos.fijarOrdenGrupo(columna, vista.ordenGrupo(columna));
    grupos.formatoValor = vista.formatoValor;
    grupos.fijarIgnorarVacios(vista.ignorarVacios());
    grupos.fijarResumenes(vista.resumenes());
    grupos.fijarModoPieGrupos(vista.modoPieGrupos());
    // Expanding is done on the copy only, so the view's own collapsed groups stay as they are.
    grupos.Expandir_Todo();
    // A record sits under one group per grouped column, so its level is the number of grouped
    // columns: 2 with two grouped columns.
    const int niveles = int(vista.columnasAgrupadas().size());
    for (int r = 0; r < grupos.rowCount(); ++r) {
        const QModelIndex i = grupos.index(r, 0);
        switch (grupos.tipoFila(i)) {
        case tTipoFilaAgrupada::Grupo:
            filas << Fila_Grupo(grupos, i, m);
            break;
        case tTipoFilaAgrupada::PieGrupo:
            if (const std::optional<tFilaExportar> pie = Fila_Pie(grupos, r, c))
                filas << *pie;
            break;
        case tTipoFilaAgrupada::Registro:
            // The grouped row is mapped back to its source row so that values come from the grid
            // model.
            filas << Fila_Registro(m, grupos.mapToSource(i).row(), c, niveles);
            break;
        }
    }
    return true;
}

} // namespace

tTablaExportar Tabla_Exportar(QAbstractItemView *vista, const QString &titulo)
{
    tTablaExportar tabla;
    tabla.titulo = titulo;
    tModeloGrid *m = Modelo_Grid(vista);
    // Without a grid model, the table carries only its title, with no columns and no rows.
    if (!m)
        return tabla;
    tColumnasExportar c;
    c.columnas = Columnas_Visibles(vista, *m);
    for (int columna : std::as_const(c.columnas)) {
        const tColumnaGrid &col = m->columna(columna);
        tabla.columnas.append({col.nombreCampo, m->headerData(columna, Qt::Horizontal).toString(), col.tipo});
        // A column exports its text when it has a valid lookup or a list of items.
        c.porTexto << (col.busqueda.valida() || !col.elementos.isEmpty());
    }
    // The grouped path needs all three: the view's model is a grouping over this very model,
    // grouping is active, and the copy matches. Otherwise the records go flat at level 0.
    if (auto *agrupado = qobject_cast<tModeloAgrupado *>(vista->model());
        agrupado && agrupado->sourceModel() == m && agrupado->agrupado() && Filas_Agrupadas(*agrupado, *m, c, tabla.filas))
        return tabla;
    for (int fila : Filas_Exportar(vista, *m))
        tabla.filas << Fila_Registro(*m, fila, c, 0);
    return tabla;
}

bool Exportar_Grid(QAbstractItemView *vista, tFormatoExportar formato, const QString &titulo)
{
    // Returns before any dialog when there is nothing to export.
    if (!vista || !Modelo_Grid(vista))
        return false;
    const tElegirFicheroExportar elegir = elegirFichero() ? elegirFichero() : Elegir_Fichero_Dialogo;
    const QString fichero = elegir(vista->window(), QStringLiteral("Select the export file"), Filtro_Exportar(formato),
                                   Extension_Exportar(formato));
    if (fichero.isEmpty())
        return false;
    QString error;
    bool hecho = false;
    {
        // The wait cursor lasts only for building and writing; the block ends before the error
        // message or the opening of the file.
        CursorEspera espera;
        hecho = Exportar_Tabla(formato, Tabla_Exportar(vista, titulo), fichero, error);
    }
    if (!hecho) {
        // The exporter's message travels as a std::runtime_error so that the shared error reporter
        // can show it.
        Informar_Error(std::runtime_error(error.toStdString()), QStringLiteral("Error exporting the table data"));
        return false;
    }
    // The replaceable opener is used when set; otherwise the system opens the file through its
    // local-file URL.
    if (abrirExportado())
        abrirExportado()(fichero);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fichero));
    return true;
}

// Passing an empty function brings the default back, because callers only test whether the hook is
// set.
void Fijar_Elegir_Fichero_Exportar(tElegirFicheroExportar elegir) { elegirFichero() = std::move(elegir); }

void Fijar_Abrir_Exportado(tAbrirExportado abrir) { abrirExportado() = std::move(abrir); }

} // namespace vandolin

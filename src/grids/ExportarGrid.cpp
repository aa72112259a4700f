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
#include <stdexcept>

namespace vandolin {

namespace {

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

QString Elegir_Fichero_Dialogo(QWidget *padre, const QString &titulo, const QString &filtro, const QString &extension)
{
    QFileDialog dialogo(padre, titulo, QString(), filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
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
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        const QHeaderView *cabecera = tabla->horizontalHeader();
        for (int v = 0; v < cabecera->count(); ++v) {
            const int c = cabecera->logicalIndex(v);
            if (c >= 0 && c < m.columnCount() && !cabecera->isSectionHidden(c))
                columnas << c;
        }
        return columnas;
    }
    if (auto *fichas = qobject_cast<tVistaFichas *>(vista))
        columnas = fichas->filas();
    if (columnas.isEmpty()) {
        columnas.resize(m.columnCount());
        std::iota(columnas.begin(), columnas.end(), 0);
    }
    return columnas;
}

// Records in the order the view lists them, those under collapsed groups included.
QVector<int> Filas_Exportar(QAbstractItemView *vista, const tModeloGrid &m)
{
    if (auto *agrupado = qobject_cast<tModeloAgrupado *>(vista->model()); agrupado && agrupado->sourceModel() == &m)
        return agrupado->Orden_Registros();
    QVector<int> filas(m.rowCount());
    std::iota(filas.begin(), filas.end(), 0);
    return filas;
}

} // namespace

tTablaExportar Tabla_Exportar(QAbstractItemView *vista, const QString &titulo)
{
    tTablaExportar tabla;
    tabla.titulo = titulo;
    tModeloGrid *m = Modelo_Grid(vista);
    if (!m)
        return tabla;
    const QVector<int> columnas = Columnas_Visibles(vista, *m);
    // Lookup and image-combo columns show a text for a stored key: the text is the value.
    QVector<bool> porTexto;
    for (int c : columnas) {
        const tColumnaGrid &col = m->columna(c);
        tabla.columnas.append({col.nombreCampo, m->headerData(c, Qt::Horizontal).toString(), col.tipo});
        porTexto << (col.busqueda.valida() || !col.elementos.isEmpty());
    }
    for (int fila : Filas_Exportar(vista, *m)) {
        tFilaExportar f;
        for (int i = 0; i < columnas.size(); ++i) {
            const QString texto = m->data(m->index(fila, columnas[i]), Qt::DisplayRole).toString();
            f.textos << texto;
            f.valores << (porTexto[i] ? (texto.isEmpty() ? QVariant() : QVariant(texto)) : m->Valor(fila, columnas[i]));
        }
        tabla.filas << f;
    }
    return tabla;
}

bool Exportar_Grid(QAbstractItemView *vista, tFormatoExportar formato, const QString &titulo)
{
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
        CursorEspera espera;
        hecho = Exportar_Tabla(formato, Tabla_Exportar(vista, titulo), fichero, error);
    }
    if (!hecho) {
        Informar_Error(std::runtime_error(error.toStdString()), QStringLiteral("Error exporting the table data"));
        return false;
    }
    if (abrirExportado())
        abrirExportado()(fichero);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fichero));
    return true;
}

void Fijar_Elegir_Fichero_Exportar(tElegirFicheroExportar elegir) { elegirFichero() = std::move(elegir); }

void Fijar_Abrir_Exportado(tAbrirExportado abrir) { abrirExportado() = std::move(abrir); }

} // namespace vandolin

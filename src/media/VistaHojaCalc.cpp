#include "media/VistaHojaCalc.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "media/FicheroXlsx.h"
#include "shell/FormComunCore.h"
#include "shell/Interaccion.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace vandolin {

namespace {
// Room around the used block, so that the user can type beyond it.
constexpr int FilasExtra = 100;
constexpr int ColumnasExtra = 26;
} // namespace

// ---------------------------------------------------------------------------------------------
// The model

tModeloHojaCalc::tModeloHojaCalc(tLibroCalculo *libro, QObject *padre)
    : QAbstractTableModel(padre), m_libro(libro)
{
    Recargar();
}

void tModeloHojaCalc::Fijar_Hoja(int hoja)
{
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
    beginResetModel();
    m_hoja = qBound(0, m_hoja, m_libro->Num_Hojas() - 1);
    if (m_rango) {
        m_filas = m_rango->fila2 - m_rango->fila1 + 1;
        m_columnas = m_rango->columna2 - m_rango->columna1 + 1;
    } else {
        const std::optional<tRango> usado = m_libro->Hoja(m_hoja).Rango_Usado();
        m_filas = qMin(MaxFilasHoja, (usado ? usado->fila2 + 1 : 0) + FilasExtra);
        m_columnas = qMin(MaxColumnasHoja, (usado ? usado->columna2 + 1 : 0) + ColumnasExtra);
    }
    endResetModel();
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
        return m_libro->Texto_Mostrado(m_hoja, fila, columna, m_verFormulas);
    case Qt::EditRole:
        return m_libro->Texto_Edicion(m_hoja, fila, columna);
    case Qt::FontRole: {
        if (!celda)
            return {};
        const tEstiloCelda &e = celda->estilo;
        QFont f(e.fuente.isEmpty() ? m_libro->fuenteDefecto : e.fuente);
        f.setPointSizeF(e.tamano > 0 ? e.tamano : m_libro->tamanoDefecto);
        f.setBold(e.negrita);
        f.setItalic(e.cursiva);
        f.setUnderline(e.subrayado);
        f.setStrikeOut(e.tachado);
        return f;
    }
    case Qt::ForegroundRole:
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
    if (!indice.isValid() || rol != Qt::EditRole || m_soloLectura)
        return false;
    const int fila = filaLibro(indice.row()), columna = columnaLibro(indice.column());
    const QString texto = valor.toString();
    if (texto == m_libro->Texto_Edicion(m_hoja, fila, columna))
        return false;
    if (alEntrar) {
        if (!alEntrar(fila, columna, texto))
            return false;
    } else {
        m_libro->Entrar(m_hoja, fila, columna, texto);
    }
    // A recalculation may change any cell; a cell beyond the block makes the block grow.
    const int filas = m_filas, columnas = m_columnas;
    if (!m_rango && (fila + FilasExtra / 2 >= filas || columna + ColumnasExtra / 2 >= columnas))
        Recargar();
    else
        emit dataChanged(index(0, 0), index(filas - 1, columnas - 1));
    return true;
}

Qt::ItemFlags tModeloHojaCalc::flags(const QModelIndex &indice) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    if (indice.isValid() && !m_soloLectura)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant tModeloHojaCalc::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (rol != Qt::DisplayRole)
        return QAbstractTableModel::headerData(seccion, orientacion, rol);
    return orientacion == Qt::Horizontal ? Nombre_Columna(columnaLibro(seccion)) : QString::number(filaLibro(seccion) + 1);
}

// ---------------------------------------------------------------------------------------------
// The widget

tVistaHojaCalc::tVistaHojaCalc(QWidget *padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("cxSSBook"));
    m_modelo = new tModeloHojaCalc(&m_libro, this);
    m_tabla = new QTableView(this);
    m_tabla->setObjectName(QStringLiteral("TablaHojaCalc"));
    m_tabla->setModel(m_modelo);
    m_tabla->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    m_pestanas = new QTabBar(this);
    m_pestanas->setObjectName(QStringLiteral("PestanasHojaCalc"));
    m_pestanas->setShape(QTabBar::RoundedSouth);
    m_pestanas->setExpanding(false);
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    capa->addWidget(m_tabla, 1);
    capa->addWidget(m_pestanas);
    connect(m_pestanas, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && i != m_modelo->Hoja())
            Fijar_Hoja(i);
    });
    Actualizar();
}

void tVistaHojaCalc::Fijar_Hoja(int hoja)
{
    m_modelo->Fijar_Hoja(hoja);
    aplicarDimensiones();
    {
        const QSignalBlocker bloqueo(m_pestanas);
        m_pestanas->setCurrentIndex(m_modelo->Hoja());
    }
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
        while (m_pestanas->count() > m_libro.Num_Hojas())
            m_pestanas->removeTab(m_pestanas->count() - 1);
        for (int i = 0; i < m_libro.Num_Hojas(); ++i) {
            if (i >= m_pestanas->count())
                m_pestanas->addTab(QString());
            m_pestanas->setTabText(i, m_libro.Hoja(i).nombre);
        }
    }
    Fijar_Hoja(m_modelo->Hoja());
    if (haySeleccion && seleccion.fila2 < m_modelo->rowCount() && seleccion.columna2 < m_modelo->columnCount()) {
        m_tabla->setCurrentIndex(m_modelo->index(seleccion.fila1, seleccion.columna1));
        m_tabla->selectionModel()->select(QItemSelection(m_modelo->index(seleccion.fila1, seleccion.columna1),
                                                         m_modelo->index(seleccion.fila2, seleccion.columna2)),
                                          QItemSelectionModel::ClearAndSelect);
    }
}

void tVistaHojaCalc::aplicarDimensiones()
{
    const tHojaCalculo &h = m_libro.Hoja(m_modelo->Hoja());
    m_tabla->clearSpans();
    for (const tRango &r : h.combinadas)
        if (r.fila2 < m_modelo->rowCount() && r.columna2 < m_modelo->columnCount())
            m_tabla->setSpan(r.fila1, r.columna1, r.fila2 - r.fila1 + 1, r.columna2 - r.columna1 + 1);
    const int ancho = m_tabla->horizontalHeader()->defaultSectionSize();
    const int alto = m_tabla->verticalHeader()->defaultSectionSize();
    for (int c = 0; c < m_modelo->columnCount(); ++c) {
        m_tabla->setColumnWidth(c, h.anchosColumna.contains(c) ? int(h.anchosColumna.value(c) * 7 + 5) : ancho);
        m_tabla->setColumnHidden(c, h.columnasOcultas.contains(c));
    }
    for (int f = 0; f < m_modelo->rowCount(); ++f) {
        if (h.altosFila.contains(f) || m_tabla->rowHeight(f) != alto)
            m_tabla->setRowHeight(f, h.altosFila.contains(f) ? int(h.altosFila.value(f) * 96 / 72) : alto);
        m_tabla->setRowHidden(f, h.filasOcultas.contains(f));
    }
}

void tVistaHojaCalc::Fijar_Solo_Lectura(bool valor)
{
    m_modelo->Fijar_Solo_Lectura(valor);
    m_tabla->setEditTriggers(valor ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed);
}

std::optional<tRango> tVistaHojaCalc::Rango_Seleccionado() const
{
    const QModelIndexList indices = m_tabla->selectionModel()->selectedIndexes();
    if (indices.isEmpty()) {
        const QModelIndex actual = m_tabla->currentIndex();
        if (!actual.isValid())
            return std::nullopt;
        return tRango{actual.row(), actual.column(), actual.row(), actual.column()};
    }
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
    m_tabla->selectionModel()->select(primera, QItemSelectionModel::ClearAndSelect);
}

// ---------------------------------------------------------------------------------------------
// Loading from the attachments

void Vaciar_HojaCalc(tVistaHojaCalc *vista)
{
    if (!vista)
        return;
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

/*
 * Stores, shows and edits pictures held as bytes in grid cells. Imagen_De_Celda reads a cell's
 * bytes from RolImagen or the edit role and decodes them through a cost-limited cache; when there
 * are no bytes, it falls back to an image or pixmap decoration. tDelegadoImagen paints the picture
 * scaled into the cell. For editable cells it opens a tEditorImagen, whose picture is written back
 * as JPEG. Columna_Imagen installs the delegate on a view column only when that column has no
 * delegate yet.
 */
#include "grids/ColumnaImagen.h"

#include "grids/ModeloGrid.h"
#include "shell/Interaccion.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCache>
#include <QClipboard>
#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace vandolin {

QByteArray Imagen_A_Jpeg(const QImage &imagen, int calidad)
{
    QByteArray bytes;
    if (imagen.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency: flatten onto white rather than onto black.
    QImage opaca(imagen.size(), QImage::Format_RGB32);
    opaca.fill(Qt::white);
    QPainter pintor(&opaca);
    pintor.drawImage(0, 0, imagen);
    pintor.end();
    // A failed encoding returns empty bytes, which setModelData stores as no value.
    if (!opaca.save(&buffer, "JPG", calidad))
        bytes.clear();
    return bytes;
}

QImage Imagen_De_Bytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    // Auto-transform applies the orientation stored in the file, so photos are shown upright.
    lector.setAutoTransform(true);
    return lector.read();
}

namespace {

// Decoded pictures are kept by the content of their bytes so that painting the same cell again
// (scrolling, hovering) does not decode the JPEG again.
QCache<QByteArray, QImage> &Cache_Imagenes()
{
    // With costs counted in kilobytes, the cache holds about 64 MB of decoded pictures and drops
    // the least recently used ones first.
    static QCache<QByteArray, QImage> cache(64 * 1024); // cost in kilobytes
    return cache;
}

QImage Decodificar_Con_Cache(const QByteArray &bytes)
{
    // The key is the hash of the bytes plus their length; for example, a hash of 12345 over 20480
    // bytes gives "12345/20480". This keeps the bytes themselves out of the key.
    const QByteArray clave = QByteArray::number(qHash(bytes)) + '/' + QByteArray::number(bytes.size());
    if (QImage *guardada = Cache_Imagenes().object(clave))
        return *guardada;
    QImage imagen = Imagen_De_Bytes(bytes);
    // Only pictures that decoded are cached. The cache owns the copy, and the +1 gives even a tiny
    // picture a cost of 1.
    if (!imagen.isNull())
        Cache_Imagenes().insert(clave, new QImage(imagen), int(imagen.sizeInBytes() / 1024) + 1);
    return imagen;
}

QByteArray Bytes_De(const QVariant &valor)
{
    // Any value that is not a byte array counts as having no bytes.
    return valor.typeId() == QMetaType::QByteArray ? valor.toByteArray() : QByteArray();
}

} // namespace

QImage Imagen_De_Celda(const QModelIndex &indice)
{
    if (!indice.isValid())
        return {};
    // The picture role is tried first, then the edit role.
    QByteArray bytes = Bytes_De(indice.data(RolImagen));
    if (bytes.isEmpty())
        bytes = Bytes_De(indice.data(Qt::EditRole));
    if (!bytes.isEmpty())
        return Decodificar_Con_Cache(bytes);
    // Cells without bytes may still carry a picture as their decoration.
    const QVariant decoracion = indice.data(Qt::DecorationRole);
    if (decoracion.typeId() == QMetaType::QImage)
        return decoracion.value<QImage>();
    if (decoracion.typeId() == QMetaType::QPixmap)
        return decoracion.value<QPixmap>().toImage();
    return {};
}

QRect Rect_Ajustado(const QSize &tamano, const QRect &destino)
{
    if (tamano.isEmpty() || destino.isEmpty())
        return {};
    // The picture keeps its proportions, so a 400x200 picture in a 100x100 cell becomes 100x50 and
    // is centred vertically.
    const QSize ajustado = tamano.scaled(destino.size(), Qt::KeepAspectRatio);
    QRect rect(QPoint(0, 0), ajustado);
    rect.moveCenter(destino.center());
    return rect;
}

// ---------------------------------------------------------------------------------------------

tDelegadoImagen::tDelegadoImagen(QObject *padre) : QStyledItemDelegate(padre) {}

void tDelegadoImagen::Pintar_Imagen(QPainter *pintor, const QRect &rect, const QImage &imagen)
{
    const QRect destino = Rect_Ajustado(imagen.size(), rect);
    if (destino.isEmpty())
        return;
    pintor->save();
    pintor->setRenderHint(QPainter::SmoothPixmapTransform, true);
    pintor->drawImage(destino, imagen);
    pintor->restore();
}

void tDelegadoImagen::paint(QPainter *pintor, const QStyleOptionViewItem &opcion,
                            const QModelIndex &indice) const
{
    // Background, selection and focus as any other cell, without the text of the bytes.
    QStyleOptionViewItem fondo = opcion;
    initStyleOption(&fondo, indice);
    fondo.text.clear();
    fondo.icon = QIcon();
    fondo.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = opcion.widget;
    QStyle *estilo = widget ? widget->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &fondo, pintor, widget);
    // The picture is inset 2 pixels from each edge of the cell.
    Pintar_Imagen(pintor, opcion.rect.adjusted(2, 2, -2, -2), Imagen_De_Celda(indice));
}

QSize tDelegadoImagen::sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const
{
    QSize base = QStyledItemDelegate::sizeHint(opcion, indice);
    // Rows are m_alto high, and at least m_alto wide.
    return QSize(qMax(base.width(), m_alto), m_alto);
}

QWidget *tDelegadoImagen::createEditor(QWidget *padre, const QStyleOptionViewItem &,
                                       const QModelIndex &indice) const
{
    // Read-only cells get no editor.
    if (!(indice.flags() & Qt::ItemIsEditable))
        return nullptr;
    return new tEditorImagen(padre);
}

void tDelegadoImagen::setEditorData(QWidget *editor, const QModelIndex &indice) const
{
    if (auto *imagen = qobject_cast<tEditorImagen *>(editor))
        imagen->fijarImagen(Imagen_De_Celda(indice));
}

void tDelegadoImagen::setModelData(QWidget *editor, QAbstractItemModel *modelo,
                                   const QModelIndex &indice) const
{
    auto *imagen = qobject_cast<tEditorImagen *>(editor);
    if (!imagen)
        return;
    const QByteArray jpeg = Imagen_A_Jpeg(imagen->imagen());
    // An empty picture is stored as no value at all.
    const QVariant valor = jpeg.isEmpty() ? QVariant() : QVariant(jpeg);
    // A model that does not accept RolImagen gets the value through the edit role.
    if (!modelo->setData(indice, valor, RolImagen))
        modelo->setData(indice, valor, Qt::EditRole);
}

// ---------------------------------------------------------------------------------------------

tEditorImagen::tEditorImagen(QWidget *padre) : QWidget(padre)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setToolTip(QStringLiteral("Ctrl+V pastes a picture, Delete clears it, a double click loads a file"));
}

void tEditorImagen::fijarImagen(const QImage &imagen)
{
    m_imagen = imagen;
    // imagenCambiada is emitted on every set, clearing included.
    update();
    emit imagenCambiada();
}

void tEditorImagen::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    tDelegadoImagen::Pintar_Imagen(&pintor, rect().adjusted(2, 2, -2, -2), m_imagen);
}

void tEditorImagen::keyPressEvent(QKeyEvent *evento)
{
    // Paste takes only an image from the clipboard; a clipboard without a picture changes nothing.
    if (evento->matches(QKeySequence::Paste)) {
        const QImage pegada = QApplication::clipboard()->image();
        if (!pegada.isNull())
            fijarImagen(pegada);
        return;
    }
    if (evento->key() == Qt::Key_Delete) {
        fijarImagen(QImage());
        return;
    }
    // Other keys are passed on to QWidget.
    QWidget::keyPressEvent(evento);
}

void tEditorImagen::mouseDoubleClickEvent(QMouseEvent *)
{
    const QString fichero = QFileDialog::getOpenFileName(
        this, QStringLiteral("Select a picture"), QString(),
        QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif);;All files (*)"));
    if (fichero.isEmpty())
        return;
    QImageReader lector(fichero);
    lector.setAutoTransform(true);
    const QImage leida = lector.read();
    // An unreadable file shows a warning and keeps the current picture.
    if (leida.isNull()) {
        Avisar(QStringLiteral("Picture"),
               QStringLiteral("The file \"%1\" is not a picture that can be read.").arg(fichero),
               TipoAviso::Error);
        return;
    }
    fijarImagen(leida);
}

// ---------------------------------------------------------------------------------------------

QAbstractItemDelegate *Columna_Imagen(QAbstractItemView *vista, int columna)
{
    if (!vista || columna < 0)
        return nullptr;
    // A column that already has a delegate keeps it, whatever its type, and that delegate is
    // returned.
    if (QAbstractItemDelegate *propio = vista->itemDelegateForColumn(columna))
        return propio;
    // The view owns the new delegate.
    auto *delegado = new tDelegadoImagen(vista);
    vista->setItemDelegateForColumn(columna, delegado);
    return delegado;
}

} // namespace vandolin

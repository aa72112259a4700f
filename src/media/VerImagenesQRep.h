#pragma once
// The printed picture page: 10 mm margins; a page header (the title "Image: %s" on the left, the
// header text on the right, 8-point type, a rule); the picture placed in one of the three sizes;
// a page footer (a rule, the footer text on the left, the date and time on the right).  With
// "only the image" neither header nor footer is printed and the picture may use their space.

#include "media/QRepPreview.h"
#include "media/VerImagenesCore.h"

#include <QDateTime>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>

namespace vandolin {

class TFormVerImagenesQRep : public tOrigenPaginas
{
public:
    QImage imagen;
    QString titulo;          // the picture's title ("Image: " is put before it)
    QString cabecera, pie;
    tModoAjuste modo = tModoAjuste::Proporcional;
    QPageSize papel = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientacion = QPageLayout::Portrait;
    bool soloImagen = false;
    QFont fuente = QFont(QStringLiteral("Arial"), 8);
    QDateTime momento = QDateTime::currentDateTime();

    QString Titulo() const override;
    int Num_Paginas() const override { return 1; }
    QSizeF Tamano_Pagina_Mm(int pagina) const override;
    void Pintar_Pagina(int pagina, QPainter &lienzo) const override;
    QStringList Texto_Pagina(int pagina) const override;

    // Millimetres: the band's width, the height left for the picture, the band's top, and where
    // the picture goes inside the band.
    qreal Ancho_Banda() const;
    qreal Alto_Disponible() const;
    qreal Arriba_Banda() const;
    QRectF Rect_Imagen() const;
    // The picture's natural size in millimetres (its resolution, else 96 dots per inch).
    QSizeF Tamano_Natural_Mm() const;
};

} // namespace vandolin

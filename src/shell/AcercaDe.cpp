/*
 * Builds and shows the About dialog. The constructor loads the designer layout, fixes the size and
 * lets the shared window behaviour finish creation before mostrarDatosPrograma fills the title,
 * icon, logo, version and date, so these built texts replace whatever the creation step set. When
 * the dialog is shown, showEvent moves it to the main monitor and places it there.
 */
#include "shell/AcercaDe.h"

#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/Programa.h"
#include "ui_AcercaDe.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace vandolin {

namespace {

const QColor ColorDescripcion(0x00, 0x00, 0xFF); // blue
const QColor ColorMarca(0x1F, 0x3F, 0x8F);

// The program's icon: the application's window icon, else a drawn paw print.
QPixmap iconoPrograma()
{
    // The window icon is scaled to 64×64; the drawn fallback uses the same size.
    const QSize tamano(64, 64);
    const QIcon icono = QApplication::windowIcon();
    if (!icono.isNull())
        return icono.pixmap(tamano);
    // Fallback picture: a wide pad ellipse with four smaller ellipses above it, on a transparent
    // ground.
    QPixmap pm(tamano);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorMarca);
    p.drawEllipse(QRectF(18, 30, 28, 24));
    const QPointF dedos[] = {{10, 22}, {22, 10}, {38, 10}, {50, 22}};
    for (const QPointF &d : dedos)
        p.drawEllipse(d, 6.5, 8.0);
    return pm;
}

// The program's logo: the product name on a soft band.
QPixmap logoPrograma(const QSize &tamano)
{
    // Sized to the label as the layout left it when called, after setupUi; the band runs left to
    // right, from pale blue to white.
    QPixmap pm(tamano);
    QPainter p(&pm);
    QLinearGradient g(0, 0, tamano.width(), 0);
    g.setColorAt(0.0, QColor(0xE8, 0xF0, 0xFF));
    g.setColorAt(1.0, QColor(0xFF, 0xFF, 0xFF));
    p.fillRect(pm.rect(), g);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(ColorMarca);
    p.setFont(QFont(QStringLiteral("Arial"), 32, QFont::Bold));
    p.drawText(pm.rect(), Qt::AlignCenter, Nombre_Producto());
    return pm;
}

} // namespace

QString Titulo_Acerca_De()
{
    QString titulo = Titulo_Producto();
    // A multi-user install adds " Multiuser" to the product title before "About %1" is formed.
    if (Es_Multiusuario())
        titulo += QStringLiteral(" Multiuser");
    return QStringLiteral("About %1").arg(titulo);
}

QDate Fecha_Programa()
{
    // Fecha_Programa_Texto must be an ISO date such as "YYYY-MM-DD" for the result to be valid.
    return QDate::fromString(Fecha_Programa_Texto(), Qt::ISODate);
}

TFormAcercade::TFormAcercade(QWidget *propietario)
    : tFormBase<QDialog>(propietario), ui(std::make_unique<Ui::TFormAcercade>())
{
    ui->setupUi(this);
    // The size is fixed at 412×412, so the user cannot resize the dialog.
    setFixedSize(412, 412);
    // Translated first: the texts built below are already English.
    Comportamiento()->centradaEnPantalla = true;
    // Needs centradaEnPantalla set before it runs.
    Comportamiento()->Completar_Creacion();
    mostrarDatosPrograma();
    connect(ui->BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

TFormAcercade::~TFormAcercade() = default;

void TFormAcercade::mostrarDatosPrograma()
{
    setWindowTitle(Titulo_Acerca_De());
    ui->ImgIcono->setPixmap(iconoPrograma());
    ui->ImgLogo->setPixmap(logoPrograma(ui->ImgLogo->size()));
    QPalette paleta = ui->LblDescripcion->palette();
    paleta.setColor(QPalette::WindowText, ColorDescripcion);
    ui->LblDescripcion->setPalette(paleta);
    ui->LblVersion->setText(QStringLiteral("Version %1").arg(Texto_Version()));
    // The date is shown at midnight, through the program's long date format.
    ui->LblFecha->setText(Fecha_Larga(QDateTime(Fecha_Programa(), QTime(0, 0))));
}

void TFormAcercade::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // With no main monitor found, the dialog stays on its current screen.
    if (QScreen *monitor = Monitor_Principal())
        setScreen(monitor);
    // Runs after the base showEvent and the screen change, so the placement uses the monitor
    // chosen above.
    Colocar_Ventana(this, 0);
}

} // namespace vandolin

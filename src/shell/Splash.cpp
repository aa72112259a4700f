/*
 * Shows one splash window at a time over a generated gradient background. A single-shot timer,
 * started when the window is first shown, closes it. Mostrar_Splash creates the window if needed
 * and shows it with a title. Esperar_Splash then processes events until the timer has closed the
 * window or the interval has run out, hiding it itself in the second case. Liberar_Splash deletes
 * the window, and the guarded pointer holding it becomes null.
 */
#include "shell/Splash.h"

#include "shell/ComunVentanas.h"
#include "ui_Splash.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace vandolin {

namespace {

const QColor ColorTitulo(0x00, 0x00, 0x80);  // navy
const QColor ColorLinea(0x80, 0x80, 0x80);   // grey

// The splash background: a soft vertical gradient with a thin border.
QPixmap dibujarFondo(const QSize &tamano)
{
    // The gradient paints the whole pixmap, so its uninitialised contents never show.
    QPixmap pm(tamano);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, tamano.height());
    g.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(1.0, QColor(0xD6, 0xE4, 0xF4));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(0x60, 0x78, 0xA8));
    // Shrinking by one pixel keeps the right and bottom border lines inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

QPointer<TFormSplash> &splash()
{
    static QPointer<TFormSplash> s;
    return s;
}

} // namespace

TFormSplash::TFormSplash(QWidget *padre)
    : QWidget(padre, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFormSplash>()),
      m_temporizador(new QTimer(this))
{
    ui->setupUi(this);
    const QSize tamano(600, 350);
    ui->ImgFondo->setPixmap(dibujarFondo(tamano));
    setFixedSize(tamano);

    QPalette paleta = ui->LblTitulo->palette();
    paleta.setColor(QPalette::WindowText, ColorTitulo);
    ui->LblTitulo->setPalette(paleta);
    paleta = ui->LinSeparador->palette();
    paleta.setColor(QPalette::Window, ColorLinea);
    ui->LinSeparador->setPalette(paleta);

    m_temporizador->setObjectName(QStringLiteral("TmrSplash"));
    m_temporizador->setSingleShot(true);
    m_temporizador->setInterval(IntervaloPorDefecto);
    // When the timer fires the window closes, and that ends the wait loop in Esperar.
    connect(m_temporizador, &QTimer::timeout, this, &QWidget::close);
}

TFormSplash::~TFormSplash() = default;

int TFormSplash::Intervalo() const { return m_temporizador->interval(); }
void TFormSplash::Fijar_Intervalo(int ms) { m_temporizador->setInterval(ms); }

void TFormSplash::Mostrar(const QString &titulo)
{
    ui->LblTitulo->setText(titulo);
    if (QScreen *monitor = Monitor_Principal())
        setScreen(monitor);
    Colocar_Ventana(this, 0);
    show();
    repaint();
}

void TFormSplash::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // A window whose flags change is shown again; that does not give the splash more time.
    if (!m_temporizador->isActive())
        m_temporizador->start();
}

void TFormSplash::Esperar()
{
    if (!isVisible())
        return;
    // Integer division drops the remainder: an interval of 3000 ms with 100 ms rounds gives 30
    // rounds, and so does 3050 ms.
    const int rondas = Intervalo() / MsRonda;
    for (int i = 0; i < rondas && isVisible(); ++i) {
        QCoreApplication::processEvents();
        if (isVisible())
            QThread::msleep(MsRonda);
    }
    // The timer did not close the window within the rounds, so it is stopped and the window is
    // hidden here, and it cannot close on its own later.
    if (isVisible()) {
        m_temporizador->stop();
        hide();
    }
    repaint();
}

TFormSplash *Mostrar_Splash(const QString &titulo)
{
    if (!splash())
        splash() = new TFormSplash;
    splash()->Mostrar(titulo);
    return splash();
}

void Esperar_Splash()
{
    if (splash())
        splash()->Esperar();
}

TFormSplash *Splash_Actual() { return splash(); }

void Liberar_Splash()
{
    // Deleting through the raw pointer nulls the guarded pointer. When no splash exists this
    // deletes null and does nothing.
    delete splash().data();
}

} // namespace vandolin

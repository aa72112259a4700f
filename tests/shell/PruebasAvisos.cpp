// Message boxes, splash, progress window and About window, on real widgets.

#include "shell/AcercaDe.h"
#include "shell/Avisos.h"
#include "shell/AvisosCore.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/FormBase.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "shell/Progreso.h"
#include "shell/Splash.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace vandolin;

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

// Stands in for the language table: every designed text of a window's labels and buttons, and
// its title, gets "T:" in front.  Texts the windows build in code must not carry it.
void traduccionDePrueba(QWidget *ventana)
{
    // Only labels with text get the prefix. A test can then tell a designed text (prefixed) from
    // one set in code later (unprefixed), and an empty label stays empty.
    const auto etiquetas = ventana->findChildren<QLabel *>();
    for (QLabel *l : etiquetas)
        if (!l->text().isEmpty())
            l->setText(QStringLiteral("T:") + l->text());
    const auto botones = ventana->findChildren<QPushButton *>();
    // Every button gets the prefix, including one with no text.
    for (QPushButton *b : botones)
        b->setText(QStringLiteral("T:") + b->text());
    ventana->setWindowTitle(QStringLiteral("T:") + ventana->windowTitle());
}

// The program's look is applied, and windows are translated by the stand-in above.
class EntornoVentanas : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Servicios_Ventanas() = tServiciosVentanas{};
        Servicios_Ventanas().traducir = traduccionDePrueba;
        Aspecto_Ventanas() = tAspectoVentanas{};
        Aspecto_Ventanas().opcionesAplicadas = true;
    }
};
::testing::Environment *const entornoVentanas = ::testing::AddGlobalTestEnvironment(new EntornoVentanas);

template <typename T>
T *hijo(const QObject &padre, const char *nombre)
{
    // Finds a child by object name and records a non-fatal failure that names it when it is
    // absent. nullptr is still returned in that case.
    T *w = padre.findChild<T *>(QString::fromLatin1(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
}

// Acts on the message box once it is shown modally (looked for every few milliseconds, since
// showing it may let queued work run first).  A box that does not come, or that the action
// leaves open, fails the test instead of hanging it.
void alMostrarCaja(std::function<void(TFormAvisos &)> accion)
{
    // Both objects live on the heap because the lambda outlives this call. The caller goes on to
    // Confirmar or Avisar, whose modal loop is where the poll fires.
    auto *sondeo = new QTimer;
    auto *espera = new QElapsedTimer;
    espera->start();
    QObject::connect(sondeo, &QTimer::timeout, [sondeo, espera, accion] {
        QPointer<TFormAvisos> caja = qobject_cast<TFormAvisos *>(QApplication::activeModalWidget());
        // Keeps polling while no message box is the active modal widget, for up to 5 seconds after
        // the first poll.
        if (!caja && espera->elapsed() < 5000)
            return;
        sondeo->stop();
        // deleteLater rather than delete, because this timer is still emitting the timeout being
        // handled.
        sondeo->deleteLater();
        delete espera;
        if (!caja) {
            ADD_FAILURE() << "no message box is shown";
            return;
        }
        accion(*caja);
        // The watchdog holds only the QPointer, so a box already closed and destroyed reads as
        // null and nothing happens. A box still visible after 5 s is rejected so that the modal
        // call returns.
        QTimer::singleShot(5000, [caja] {
            if (caja && caja->isVisible()) {
                ADD_FAILURE() << "the message box was left open";
                caja->done(QDialog::Rejected);
            }
        });
    });
    // 10 ms poll. The first check can only run once an event loop is running, which is inside the
    // modal call that follows.
    sondeo->start(10);
}

// Sends a key to the widget that has the box's focus (the box itself when none has).
void pulsarTecla(TFormAvisos &caja, Qt::Key tecla)
{
    // The key goes to the focused child when there is one, as a real key press would, so the box's
    // focus handling is exercised.
    QWidget *destino = caja.focusWidget() ? caja.focusWidget() : &caja;
    QTest::keyClick(destino, tecla);
}

std::unique_ptr<TFormAvisos> prepararCaja(const QString &texto, BotonesAviso botones = BotonesAviso::SiNo,
                                          TipoAviso tipo = TipoAviso::Confirmacion,
                                          bool defectoNo = true)
{
    auto caja = std::make_unique<TFormAvisos>();
    // Preparar lays out the box without showing it, so tests can read sizes at once. The title is
    // left empty.
    caja->Preparar(QString(), texto, defectoNo, botones, tipo);
    return caja;
}

// Words appended until the text is wider than `ancho` pixels in the given font.
QString textoMasAnchoQue(const QFont &fuente, int ancho)
{
    const QFontMetrics fm(fuente);
    QString texto = QStringLiteral("Word");
    // Grows one word at a time, so the result is the first length past ancho. For example, ancho
    // 200 gives the narrowest text that the box wraps.
    while (fm.horizontalAdvance(texto) <= ancho)
        texto += QStringLiteral(" word");
    return texto;
}

// ---------------------------------------------------------------------------------------------
// Box arithmetic

TEST(AritmeticaAviso, RedondeaLasMitadesAlPar)
{
    // Ties go to the even integer for both signs (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Other fractions
    // go to the nearest integer (3.7 -> 4, -3.7 -> -4).
    const struct { double valor; int esperado; } casos[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {42.5, 42}, {43.5, 44},
        {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {3.2, 3}, {3.7, 4}, {-3.7, -4}, {7.0, 7},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Redondear_Par(c.valor), c.esperado) << c.valor;
}

TEST(AritmeticaAviso, FormaDeLaEtiquetaSegunSuAnchoNatural)
{
    // Natural widths under 200 give one centred line, unless the text has breaks, which make it
    // left-aligned. A width of exactly 200 is left-aligned and does not wrap. Past 200 the label
    // wraps at a fixed 500. Empty text behaves as one short centred line.
    const struct {
        int ancho;
        bool saltos;
        Qt::Alignment horizontal;
        bool ajusta;
        int anchoEtiqueta;
    } casos[] = {
        {150, false, Qt::AlignHCenter, false, 150}, // one short line: centred
        {150, true, Qt::AlignLeft, false, 150},     // line breaks: left-aligned
        {0, false, Qt::AlignHCenter, false, 0},     // empty text
        {199, false, Qt::AlignHCenter, false, 199},
        {200, false, Qt::AlignLeft, false, 200},    // exactly 200: left, no wrap
        {200, true, Qt::AlignLeft, false, 200},
        {201, false, Qt::AlignLeft, true, 500},     // wider: wraps at 500
        {1200, true, Qt::AlignLeft, true, 500},
    };
    for (const auto &c : casos) {
        const FormaEtiqueta f = Forma_Etiqueta(c.ancho, c.saltos);
        SCOPED_TRACE(testing::Message() << c.ancho << (c.saltos ? " with breaks" : ""));
        // Only the horizontal bits are compared, so the vertical alignment is left free.
        EXPECT_EQ(f.alineacion & Qt::AlignHorizontal_Mask, c.horizontal);
        EXPECT_EQ(f.ajustaLineas, c.ajusta);
        EXPECT_EQ(f.ancho, c.anchoEtiqueta);
    }
}

TEST(AritmeticaAviso, TamanoDeLaCajaYPosicionDeEtiquetaEIcono)
{
    // Worked widths: short text gives 38 (icon) + 260 = 298, and wrapped text gives 500 + 38 + 60
    // = 598. Heights: 48 + 15 + 80 = 143 is raised to 150, and three wrapped lines give 48 + 45 +
    // 80 = 173.
    const struct {
        const char *caso;
        EntradaAviso entrada; // label width, label height, one-line height
        QSize caja;
        QRect etiqueta;
        QRect icono;
    } casos[] = {
        // Short line: icon + 260 wide, never lower than 150; (102 - 15) / 2 = 43.5 -> 44.
        {"one short line", {150, 15, 15}, {298, 150}, {90, 40, 150, 15}, {42, 28, 38, 38}},
        // (102 - 17) / 2 = 42.5 goes to 42, not 43.
        {"half rounds to even", {150, 17, 17}, {298, 150}, {90, 38, 150, 17}, {42, 28, 38, 38}},
        // (298 - 151) / 2 = 73.5 -> 74; (298 - 153) / 2 = 72.5 -> 72.
        {"odd width up", {151, 15, 15}, {298, 150}, {90, 40, 151, 15}, {42, 28, 38, 38}},
        {"odd width down", {153, 15, 15}, {298, 150}, {88, 40, 153, 15}, {40, 28, 38, 38}},
        // Two lines: taller than the remembered line, the icon aligns with the label's top.
        {"two short lines", {150, 30, 15}, {298, 158}, {90, 36, 150, 30}, {42, 36, 38, 38}},
        {"exactly 200", {200, 15, 15}, {298, 150}, {65, 40, 200, 15}, {17, 28, 38, 38}},
        // Wrapped: 500 + icon + 60 wide; height = bar + label + 80.
        {"wrapped one line", {500, 15, 15}, {598, 150}, {65, 40, 500, 15}, {17, 28, 38, 38}},
        {"wrapped three lines", {500, 45, 15}, {598, 173}, {65, 36, 500, 45}, {17, 36, 38, 38}},
        {"empty text", {0, 0, 15}, {298, 150}, {165, 47, 0, 0}, {117, 28, 38, 38}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The expected rows follow one rule. Label x is Redondear_Par((box width - label width) /
        // 2) + 16, and label y is Redondear_Par((content height - label height) / 2) - 4. For
        // "exactly 200": x = 49 + 16 = 65 and y = 44 - 4 = 40, so the icon lands at 65 - 10 - 38 =
        // 17.
        const DisposicionAviso d = Disponer_Aviso(c.entrada);
        EXPECT_EQ(d.caja, c.caja);
        // The content area is always the box less the 48-pixel button bar at the bottom.
        EXPECT_EQ(d.contenido, QSize(c.caja.width(), c.caja.height() - 48));
        EXPECT_EQ(d.etiqueta, c.etiqueta);
        EXPECT_EQ(d.icono, c.icono);
    }
}

TEST(TextosAviso, TitulosPitidosYBotonesPorTipoYJuego)
{
    const struct { TipoAviso tipo; const char *titulo; bool pita; } tipos[] = {
        {TipoAviso::Error, "Error", true},
        {TipoAviso::Informacion, "Information", false},
        {TipoAviso::Advertencia, "Warning", true},
        {TipoAviso::Confirmacion, "Confirmation", false},
    };
    for (const auto &t : tipos) {
        // An empty title gives the kind's English name, and a given title is kept unchanged. Only
        // Error and Warning beep.
        EXPECT_EQ(Titulo_Aviso(QString(), t.tipo), QString::fromLatin1(t.titulo));
        EXPECT_EQ(Titulo_Aviso(QStringLiteral("Backup"), t.tipo), QStringLiteral("Backup"));
        EXPECT_EQ(Aviso_Con_Pitido(t.tipo), t.pita) << t.titulo;
    }

    // The Yes/No labels carry a leading space and are compared exactly. Only the lone Accept set
    // has no right button, and only there does Esc count as an answer.
    const struct { BotonesAviso juego; const char *izq; const char *der; bool conDerecho; bool esc; } juegos[] = {
        {BotonesAviso::SiNo, " &Yes", " &No", true, false},
        {BotonesAviso::AceptarCancelar, "&Accept", "&Cancel", true, false},
        {BotonesAviso::Aceptar, "&Accept", "", false, true},
    };
    for (const auto &j : juegos) {
        const BotonesDeAviso b = Botones_Aviso(j.juego);
        EXPECT_EQ(b.izquierdo, QString::fromLatin1(j.izq));
        EXPECT_EQ(b.derecho, QString::fromLatin1(j.der));
        EXPECT_EQ(b.conDerecho, j.conDerecho);
        EXPECT_EQ(b.respuestaEsc, j.esc);
    }
}

// ---------------------------------------------------------------------------------------------
// The box window, sized to its real text

TEST(VentanaAviso, LaEtiquetaUsaArialNegritaDeNuevePuntosEnElColorResaltado)
{
    const QColor colores[] = {QColor(0, 0, 128), QColor(200, 0, 0)}; // default, then a setting
    for (const QColor &color : colores) {
        // The highlight colour is read from the shared look when the box is prepared, so each loop
        // pass builds a new box after setting it.
        Aspecto_Ventanas().colorTextoResaltado = color;
        auto caja = prepararCaja(QStringLiteral("Save <b>changes</b>?"));
        QLabel *lbl = hijo<QLabel>(*caja, "LblMensaje");
        const QFontInfo info(lbl->font());
        // A substitute sans family is accepted as well, since the system may replace the requested
        // family.
        EXPECT_TRUE(info.family() == QLatin1String("Arial") || info.family() == QLatin1String("Liberation Sans"))
            << info.family().toStdString();
        EXPECT_TRUE(lbl->font().bold());
        EXPECT_EQ(lbl->font().pointSize(), 9);
        EXPECT_EQ(lbl->palette().color(QPalette::WindowText), color);
        // Shown as typed: the text is never read as markup.
        EXPECT_EQ(lbl->textFormat(), Qt::PlainText);
        EXPECT_EQ(lbl->text(), QStringLiteral("Save <b>changes</b>?"));
    }
    // Aspecto_Ventanas is global state seen by later tests, so the default navy is put back.
    Aspecto_Ventanas().colorTextoResaltado = QColor(0, 0, 128);
}

TEST(VentanaAviso, SeDimensionaSegunElTexto)
{
    // Takes the font from a real box, so the line heights below match what the label draws with.
    const QFont fuente = [] {
        auto c = prepararCaja(QStringLiteral("x"));
        return hijo<QLabel>(*c, "LblMensaje")->font();
    }();
    const int linea = QFontMetrics(fuente).height();
    const struct {
        const char *caso;
        QString texto;
        Qt::Alignment horizontal;
        bool ajusta;
        int anchoCaja;
        int minLineas;
        int maxLineas;
    } casos[] = {
        {"short line", QStringLiteral("Delete the record?"), Qt::AlignHCenter, false, 298, 1, 1},
        {"short lines", QStringLiteral("First line\rSecond"), Qt::AlignLeft, false, 298, 2, 2},
        {"empty line between", QStringLiteral("One\r\rThree"), Qt::AlignLeft, false, 298, 3, 3},
        {"just over 200", textoMasAnchoQue(fuente, 200), Qt::AlignLeft, true, 598, 1, 1},
        {"long", textoMasAnchoQue(fuente, 1400), Qt::AlignLeft, true, 598, 3, 5},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        auto caja = prepararCaja(c.texto);
        QLabel *lbl = hijo<QLabel>(*caja, "LblMensaje");
        QLabel *icono = hijo<QLabel>(*caja, "ImgIcono");
        QWidget *panel = hijo<QWidget>(*caja, "PanelDatos");

        EXPECT_EQ(lbl->alignment() & Qt::AlignHorizontal_Mask, c.horizontal);
        EXPECT_EQ(lbl->wordWrap(), c.ajusta);
        EXPECT_EQ(caja->width(), c.anchoCaja);
        // Unwrapped labels take their natural width, and wrapped labels take the fixed 500.
        EXPECT_EQ(lbl->width(), c.ajusta ? 500 : lbl->sizeHint().width());
        EXPECT_GE(lbl->height(), c.minLineas * linea);
        // The height must hold at least minLineas lines and stay under maxLineas + 1. This lets
        // the long text take 3 to 5 lines, depending on the font.
        EXPECT_LT(lbl->height(), (c.maxLineas + 1) * linea);
        // Bar + label + 80, with a floor of 150, as in the arithmetic table.
        EXPECT_EQ(caja->height(), std::max(150, 48 + lbl->height() + 80));
        EXPECT_EQ(panel->height(), caja->height() - 48);
        // Every line of the text fits in the label.
        EXPECT_GE(lbl->height(), c.ajusta ? lbl->heightForWidth(500) : lbl->sizeHint().height());
        EXPECT_TRUE(panel->rect().contains(lbl->geometry()));
        // The icon sits 10 pixels left of the label: level with its top when the text has
        // several lines, else centred in the content area.
        EXPECT_EQ(icono->size(), QSize(38, 38));
        EXPECT_EQ(icono->geometry().right() + 1 + 10, lbl->x());
        if (c.minLineas > 1) {
            EXPECT_EQ(icono->y(), lbl->y());
        } else {
            // Within a pixel of half the content height less 4, the same offset as the arithmetic
            // rows.
            EXPECT_NEAR(icono->geometry().center().y(), panel->height() / 2 - 4, 1);
        }
    }
}

TEST(VentanaAviso, UnaPalabraLargaSinEspaciosNoSeSaleDeLaEtiqueta)
{
    // A 120-character run with no space cannot be broken at words. The label must still be tall
    // enough when the text is broken anywhere.
    const QString ruta = QStringLiteral("/home/user/") + QString(120, u'x') + QStringLiteral(".bck");
    auto caja = prepararCaja(ruta, BotonesAviso::Aceptar, TipoAviso::Error, false);
    QLabel *lbl = hijo<QLabel>(*caja, "LblMensaje");
    EXPECT_EQ(lbl->width(), 500);
    EXPECT_GE(lbl->height(), lbl->heightForWidth(500));
    EXPECT_LE(QFontMetrics(lbl->font())
                  .boundingRect(QRect(0, 0, 500, 10000), Qt::TextWrapAnywhere, ruta)
                  .height(),
              lbl->height());
    EXPECT_TRUE(hijo<QWidget>(*caja, "PanelDatos")->rect().contains(lbl->geometry()));
}

TEST(VentanaAviso, JuegosDeBotones)
{
    const struct {
        BotonesAviso juego;
        const char *izq;
        const char *der;
        bool conDerecho;
    } casos[] = {
        {BotonesAviso::SiNo, " &Yes", " &No", true},
        {BotonesAviso::AceptarCancelar, "&Accept", "&Cancel", true},
        {BotonesAviso::Aceptar, "&Accept", "", false},
    };
    for (const auto &c : casos) {
        auto caja = prepararCaja(QStringLiteral("Short"), c.juego, TipoAviso::Informacion, false);
        // Shown so that isVisible reports whether the right button is hidden for the set.
        caja->show();
        QWidget *barra = hijo<QWidget>(*caja, "PnlBotones");
        QPushButton *izq = hijo<QPushButton>(*caja, "BtnAceptar");
        QPushButton *der = hijo<QPushButton>(*caja, "BtnCancelar");
        EXPECT_EQ(barra->height(), 48);
        EXPECT_EQ(izq->size(), QSize(100, 30));
        EXPECT_EQ(izq->text(), QString::fromLatin1(c.izq));
        EXPECT_EQ(der->isVisible(), c.conDerecho);
        if (c.conDerecho) {
            EXPECT_EQ(der->text(), QString::fromLatin1(c.der));
            // The two buttons stand 60 pixels apart, and the pair is centred in the bar within a
            // pixel.
            EXPECT_EQ(der->x() - izq->geometry().right() - 1, 60); // the designed gap
            EXPECT_NEAR((izq->x() + der->geometry().right()) / 2.0, barra->width() / 2.0, 1);
        } else {
            EXPECT_NEAR(izq->geometry().center().x(), barra->width() / 2, 1); // centred alone
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Answers through Confirmar and Avisar

class RespuestasAviso : public ::testing::Test
{
protected:
    // Instalar_Avisos routes Confirmar and Avisar to modal message boxes. TearDown installs an
    // empty handler again.
    void SetUp() override { Instalar_Avisos(); }
    void TearDown() override { Instalar_Manejador_Avisos(ManejadorAvisos()); }
};

TEST_F(RespuestasAviso, TeclasYBotonesDeCadaJuego)
{
    enum Accion { Intro, Esc, ClicIzquierdo, ClicDerecho, CerrarVentana };
    const struct {
        const char *caso;
        BotonesAviso juego;
        bool defectoNo;
        Accion accion;
        bool esperado;
        // Default No puts focus on the right button, otherwise on the left one. Enter answers with
        // the focused button. Closing from the window counts as No, even for the lone Accept that
        // Esc would accept.
        const char *enfocado;
    } casos[] = {
        {"Yes/No, default No: Enter", BotonesAviso::SiNo, true, Intro, false, "BtnCancelar"},
        {"Yes/No, default Yes: Enter", BotonesAviso::SiNo, false, Intro, true, "BtnAceptar"},
        {"Yes/No: Esc is No", BotonesAviso::SiNo, false, Esc, false, "BtnAceptar"},
        {"Yes/No: Yes button", BotonesAviso::SiNo, true, ClicIzquierdo, true, "BtnCancelar"},
        {"Yes/No: No button", BotonesAviso::SiNo, false, ClicDerecho, false, "BtnAceptar"},
        {"Accept/Cancel, default No: Enter", BotonesAviso::AceptarCancelar, true, Intro, false, "BtnCancelar"},
        {"Accept/Cancel: Enter", BotonesAviso::AceptarCancelar, false, Intro, true, "BtnAceptar"},
        {"Accept/Cancel: Esc is Cancel", BotonesAviso::AceptarCancelar, false, Esc, false, "BtnAceptar"},
        {"Accept alone: Esc is Accept", BotonesAviso::Aceptar, false, Esc, true, "BtnAceptar"},
        {"Accept alone: Enter", BotonesAviso::Aceptar, false, Intro, true, "BtnAceptar"},
        {"Accept alone: closed from the window", BotonesAviso::Aceptar, false, CerrarVentana, false, "BtnAceptar"},
        {"Yes/No: closed from the window", BotonesAviso::SiNo, false, CerrarVentana, false, "BtnAceptar"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QString enfocado;
        // Queued before the call, because Confirmar blocks in its modal loop and the poll can only
        // act inside it.
        alMostrarCaja([&](TFormAvisos &caja) {
            enfocado = caja.focusWidget() ? caja.focusWidget()->objectName() : QString();
            switch (c.accion) {
            case Intro: pulsarTecla(caja, Qt::Key_Return); break;
            case Esc: pulsarTecla(caja, Qt::Key_Escape); break;
            case ClicIzquierdo: QTest::mouseClick(hijo<QPushButton>(caja, "BtnAceptar"), Qt::LeftButton); break;
            case ClicDerecho: QTest::mouseClick(hijo<QPushButton>(caja, "BtnCancelar"), Qt::LeftButton); break;
            case CerrarVentana: caja.close(); break;
            }
        });
        EXPECT_EQ(Confirmar(QString(), QStringLiteral("Go on?"), c.defectoNo, c.juego,
                            TipoAviso::Confirmacion),
                  c.esperado);
        // Focus is read before the action, so it shows where the box put it when shown.
        EXPECT_EQ(enfocado, QString::fromLatin1(c.enfocado));
    }
}

TEST_F(RespuestasAviso, TitulosPorDefectoYDados)
{
    const struct { QString titulo; TipoAviso tipo; const char *esperado; } casos[] = {
        {QString(), TipoAviso::Confirmacion, "Confirmation"},
        {QString(), TipoAviso::Informacion, "Information"},
        {QString(), TipoAviso::Error, "Error"},
        {QString(), TipoAviso::Advertencia, "Warning"},
        {QStringLiteral("Restore"), TipoAviso::Advertencia, "Restore"},
    };
    for (const auto &c : casos) {
        QString visto;
        alMostrarCaja([&](TFormAvisos &caja) {
            visto = caja.windowTitle();
            // Esc closes each box so the modal call returns before the next case is queued.
            pulsarTecla(caja, Qt::Key_Escape);
        });
        Avisar(c.titulo, QStringLiteral("Done."), c.tipo);
        EXPECT_EQ(visto, QString::fromLatin1(c.esperado));
    }
    QString visto;
    alMostrarCaja([&](TFormAvisos &caja) {
        visto = caja.windowTitle();
        pulsarTecla(caja, Qt::Key_Escape);
    });
    // Confirmar uses the same default title. With default No, Esc answers false.
    EXPECT_FALSE(Confirmar(QString(), QStringLiteral("Delete?"), true, BotonesAviso::SiNo,
                           TipoAviso::Confirmacion));
    EXPECT_EQ(visto, QStringLiteral("Confirmation"));
}

TEST_F(RespuestasAviso, LaCajaQuedaEnteraYCentradaEnElMonitor)
{
    QMainWindow principal;
    principal.setObjectName(QStringLiteral("FormPrincipal"));
    principal.show();
    // Run with the main window shown and then minimised. The box must centre on the monitor either
    // way.
    for (bool minimizada : {false, true}) {
        if (minimizada)
            principal.showMinimized();
        QRect geometria;
        alMostrarCaja([&](TFormAvisos &caja) {
            geometria = caja.frameGeometry();
            pulsarTecla(caja, Qt::Key_Escape);
        });
        // A 3000-pixel text wraps into a tall 598-wide box, which must still fit wholly inside the
        // available area.
        Avisar(QString(), textoMasAnchoQue(QFont(QStringLiteral("Arial"), 9), 3000));
        const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(monitor.contains(geometria)) << minimizada;
        EXPECT_NEAR(geometria.center().x(), monitor.center().x(), 2);
        EXPECT_NEAR(geometria.center().y(), monitor.center().y(), 2);
    }
    EXPECT_EQ(Monitor_De_Avisos(), QGuiApplication::primaryScreen());
}

TEST_F(RespuestasAviso, LasVentanasSiempreEncimaSeNormalizanMientrasSeMuestra)
{
    QWidget encima(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    encima.show();
    QWidget oculta(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);

    bool encimaDuranteLaCaja = true;
    bool visibleDuranteLaCaja = false;
    // Read while the box is up: the stay-on-top flag is gone from the shown window, yet that
    // window stays visible.
    alMostrarCaja([&](TFormAvisos &caja) {
        encimaDuranteLaCaja = encima.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        visibleDuranteLaCaja = encima.isVisible();
        pulsarTecla(caja, Qt::Key_Return);
    });
    EXPECT_TRUE(Confirmar(QString(), QStringLiteral("Continue?"), false));
    EXPECT_FALSE(encimaDuranteLaCaja);
    EXPECT_TRUE(visibleDuranteLaCaja);
    EXPECT_TRUE(encima.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(encima.isVisible());
    // A window never shown keeps its flag and is not shown by the restore.
    EXPECT_TRUE(oculta.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(oculta.isVisible());

    // Restored also when the box fails.
    try {
        // tVentanasEncimaNormales does the normalising as a scoped object. Construction drops the
        // flag, and destruction restores it even when an exception leaves the scope.
        tVentanasEncimaNormales normales;
        EXPECT_FALSE(encima.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        throw std::runtime_error("box failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(encima.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(encima.isVisible());
}

// ---------------------------------------------------------------------------------------------
// What the box shows, read from its rendered picture

int pixelesAzulMarino(const QImage &imagen, const QRect &zona)
{
    int n = 0;
    // Counts pixels mostly blue with little red and green (blue > 90, red and green < 90). The
    // loop bounds include the zone's right and bottom edges.
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            if (c.blue() > 90 && c.red() < 90 && c.green() < 90)
                ++n;
        }
    return n;
}

int pixelesDistintos(const QImage &imagen, const QRect &zona, const QColor &fondo)
{
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            // Summed channel difference from fondo above 60 counts. Against white, (200, 200, 200)
            // differs by 165 and counts, while (240, 240, 240) differs by 45 and does not.
            if (std::abs(c.red() - fondo.red()) + std::abs(c.green() - fondo.green())
                    + std::abs(c.blue() - fondo.blue()) > 60)
                ++n;
        }
    return n;
}

TEST(ImagenAviso, CadaTipoMuestraSuIconoTextoYBotones)
{
    const struct { TipoAviso tipo; BotonesAviso juego; } casos[] = {
        {TipoAviso::Error, BotonesAviso::Aceptar},
        {TipoAviso::Informacion, BotonesAviso::Aceptar},
        {TipoAviso::Advertencia, BotonesAviso::AceptarCancelar},
        {TipoAviso::Confirmacion, BotonesAviso::SiNo},
    };
    QList<QImage> iconos;
    for (const auto &c : casos) {
        SCOPED_TRACE(static_cast<int>(c.tipo));
        auto caja = prepararCaja(QStringLiteral("The record was saved."), c.juego, c.tipo, false);
        caja->show();
        // Waits until the window is exposed, so grab() renders what was painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(caja.get()));
        // Converted to RGB32 so pixelColor reads plain opaque colours.
        const QImage imagen = caja->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(imagen.size(), caja->size() * caja->devicePixelRatio());

        QWidget *panel = hijo<QWidget>(*caja, "PanelDatos");
        const QRect zonaIcono = hijo<QLabel>(*caja, "ImgIcono")->geometry();
        const QRect zonaTexto = hijo<QLabel>(*caja, "LblMensaje")->geometry();
        // Buttons sit inside the bar, so their rectangles are mapped to box coordinates to match
        // the grabbed image.
        auto zonaBoton = [&](const char *nombre) {
            QWidget *b = hijo<QWidget>(*caja, nombre);
            return QRect(b->mapTo(caja.get(), QPoint(0, 0)), b->size());
        };

        // The content area runs from white at the top to the beige tone at the bottom.
        const QColor arriba = imagen.pixelColor(panel->width() / 2, 3);
        const QColor abajo = imagen.pixelColor(panel->width() / 2, panel->height() - 4);
        // Near-white top: a channel sum above 750 out of 765.
        EXPECT_GT(arriba.red() + arriba.green() + arriba.blue(), 750);
        EXPECT_NEAR(abajo.red(), 0xEC, 4);
        EXPECT_NEAR(abajo.blue(), 0xD8, 4);

        // The icon: a picture that stands out from the gradient behind it.
        const QColor fondoIcono = imagen.pixelColor(zonaIcono.left() - 3, zonaIcono.center().y());
        EXPECT_GT(pixelesDistintos(imagen, zonaIcono, fondoIcono), 200);
        // Kept to compare the icons of the four kinds afterwards.
        iconos.append(imagen.copy(zonaIcono));

        // The text, in navy, only inside the label.
        EXPECT_GT(pixelesAzulMarino(imagen, zonaTexto), 40);

        // The buttons are drawn; a missing right button leaves the bar plain there.
        const QRect izq = zonaBoton("BtnAceptar");
        // Bar colour taken near the bottom-left corner, away from any button.
        const QColor fondoBarra = imagen.pixelColor(2, caja->height() - 2);
        EXPECT_GT(pixelesDistintos(imagen, izq, fondoBarra), 50);
        if (c.juego == BotonesAviso::Aceptar) {
            // From 20 pixels right of the Accept button to 5 pixels short of the box edge. With no
            // right button, this strip must be plain bar.
            const QRect derecha(izq.right() + 20, izq.top(), caja->width() - izq.right() - 25, izq.height());
            EXPECT_EQ(pixelesDistintos(imagen, derecha, fondoBarra), 0);
        } else {
            EXPECT_GT(pixelesDistintos(imagen, zonaBoton("BtnCancelar"), fondoBarra), 50);
        }
    }
    // Each kind has its own picture.
    for (int i = 0; i < iconos.size(); ++i)
        for (int j = i + 1; j < iconos.size(); ++j)
            EXPECT_TRUE(iconos[i] != iconos[j]) << "kinds " << i << " and " << j << " share an icon";
}

// ---------------------------------------------------------------------------------------------
// Progress window

class PruebasProgreso : public ::testing::Test
{
protected:
    void SetUp() override
    {
        principal.setObjectName(QStringLiteral("FormPrincipal"));
        principal.resize(400, 300);
        principal.show();
    }
    // Closes any progress window a test left open. With none open the call does nothing, as the
    // first test shows.
    void TearDown() override { Cerrar_Progreso(); }

    QMainWindow principal;
};

TEST_F(PruebasProgreso, MostrarDeshabilitaAlPrincipalYCerrarLoDevuelve)
{
    QPixmap imagen(32, 32);
    imagen.fill(Qt::red);
    // With no window given, the main window from the fixture becomes the owner and is disabled
    // while progress shows.
    Mostrar_Progreso(nullptr, QStringLiteral("Deleting"), QStringLiteral("Deleting the records"), imagen, 40);

    TFormProgreso *ventana = Ventana_Progreso();
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Deleting"));
    EXPECT_EQ(ventana->size(), QSize(622, 198));
    EXPECT_TRUE(ventana->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(hijo<QLabel>(*ventana, "LblInfo")->text(), QStringLiteral("Deleting the records"));
    EXPECT_TRUE(hijo<QLabel>(*ventana, "ImgInfo")->isVisible());
    EXPECT_TRUE(hijo<QLabel>(*ventana, "LblProgreso")->text().isEmpty());
    EXPECT_FALSE(hijo<QPushButton>(*ventana, "BtnCancelar")->isEnabled());
    EXPECT_EQ(hijo<QPushButton>(*ventana, "BtnCancelar")->text(), QStringLiteral("T:&Cancelar"));
    QWidget *info = hijo<QWidget>(*ventana, "PnlInfo");
    EXPECT_EQ(info->palette().color(QPalette::Window), QColor(0xFF, 0xE3, 0xFF)); // title panel
    EXPECT_EQ(info->palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
    EXPECT_TRUE(hijo<QLabel>(*ventana, "LblInfo")->font().bold());
    EXPECT_EQ(ventana->Propietario(), &principal);
    EXPECT_FALSE(principal.isEnabled());
    // The owner is disabled, yet the progress window itself stays usable.
    EXPECT_TRUE(ventana->isEnabled()); // usable although its owner is disabled

    QProgressBar *barra = Barra_Progreso();
    ASSERT_NE(barra, nullptr);
    EXPECT_EQ(barra->width(), 586);
    EXPECT_EQ(barra->minimum(), 0);
    EXPECT_EQ(barra->maximum(), 40);
    // The bar starts at its minimum, 0 here, and the maximum is the given 40.
    EXPECT_EQ(barra->value(), 0);

    // Esc does not cancel it.
    QTest::keyClick(ventana, Qt::Key_Escape);
    EXPECT_TRUE(ventana->isVisible());

    Cerrar_Progreso();
    EXPECT_EQ(Ventana_Progreso(), nullptr);
    EXPECT_EQ(Barra_Progreso(), nullptr);
    EXPECT_TRUE(principal.isEnabled());

    // With no window, advancing and closing do nothing.
    Avanzar_Progreso(QStringLiteral("late"), 5);
    Cerrar_Progreso();
    EXPECT_EQ(Ventana_Progreso(), nullptr);
}

TEST_F(PruebasProgreso, UnaCajaSigueUsableMientrasElPropietarioEstaDeshabilitado)
{
    Instalar_Avisos();
    Mostrar_Progreso(nullptr, QStringLiteral("Deleting"), QString(), QPixmap(), 10);
    ASSERT_FALSE(principal.isEnabled());
    // Activating the disabled owner checks that a box raised from it is still enabled.
    principal.activateWindow(); // the disabled window is the active one
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    bool habilitada = false;
    alMostrarCaja([&](TFormAvisos &caja) {
        habilitada = caja.isEnabled();
        pulsarTecla(caja, Qt::Key_Return);
    });
    EXPECT_TRUE(Confirmar(QString(), QStringLiteral("Stop here?"), false));
    Instalar_Manejador_Avisos(ManejadorAvisos());
    EXPECT_TRUE(habilitada);
    // Answering the box does not re-enable the owner; only Cerrar_Progreso does.
    EXPECT_FALSE(principal.isEnabled()); // still owned by the progress window
}

TEST_F(PruebasProgreso, SoloUnoALaVez)
{
    Mostrar_Progreso(nullptr, QStringLiteral("First"), QStringLiteral("one"), QPixmap(), 10);
    TFormProgreso *primero = Ventana_Progreso();
    EXPECT_FALSE(hijo<QLabel>(*primero, "ImgInfo")->isVisible()); // no picture given
    Avanzar_Progreso(QString(), 4);

    // A second Mostrar_Progreso while one is open changes nothing. The title, maximum and value
    // stay those of the first, and no second window appears.
    Mostrar_Progreso(nullptr, QStringLiteral("Second"), QStringLiteral("two"), QPixmap(), 99, 50);
    EXPECT_EQ(Ventana_Progreso(), primero);
    EXPECT_EQ(primero->windowTitle(), QStringLiteral("First"));
    EXPECT_EQ(Barra_Progreso()->maximum(), 10);
    EXPECT_EQ(Barra_Progreso()->value(), 4);
    int ventanasProgreso = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        ventanasProgreso += qobject_cast<TFormProgreso *>(w) ? 1 : 0;
    EXPECT_EQ(ventanasProgreso, 1);
}

TEST_F(PruebasProgreso, AvanzarCambiaElTextoYNoPasaDelMaximo)
{
    Mostrar_Progreso(nullptr, QStringLiteral("Work"), QString(), QPixmap(), 10);
    QLabel *texto = hijo<QLabel>(*Ventana_Progreso(), "LblProgreso");
    const struct { const char *texto; int paso; int valor; } pasos[] = {
        {"only the text", 0, 0},
        {"three", 3, 3},
        {"backwards is ignored", -2, 3},
        {"six more", 6, 9},
        {"past the maximum", 5, 10},
        {"still at the maximum", 2147483647, 10},
    };
    // Each step sets the text and adds paso to the value. Negative steps are ignored, and the
    // value clamps at the maximum. For example, 9 + 5 gives 10, and 2147483647 added at 10 still
    // reads 10.
    for (const auto &p : pasos) {
        Avanzar_Progreso(QString::fromLatin1(p.texto), p.paso);
        EXPECT_EQ(texto->text(), QString::fromLatin1(p.texto));
        EXPECT_EQ(Barra_Progreso()->value(), p.valor) << p.texto;
    }
}

TEST_F(PruebasProgreso, UnMinimoMayorQueCeroEmpiezaEnElMinimo)
{
    // A minimum of 5 starts the bar at 5, and advancing 3 gives 8.
    Mostrar_Progreso(nullptr, QStringLiteral("Work"), QString(), QPixmap(), 20, 5);
    EXPECT_EQ(Barra_Progreso()->minimum(), 5);
    EXPECT_EQ(Barra_Progreso()->value(), 5);
    Avanzar_Progreso(QString(), 3);
    EXPECT_EQ(Barra_Progreso()->value(), 8);
}

TEST_F(PruebasProgreso, ElPropietarioEsLaVentanaModalDadaSiNoElPrincipal)
{
    QDialog modal(&principal);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QWidget sinModal;
    sinModal.show();

    // Only a window shown modally becomes the owner; any other falls back to the main window. The
    // owner is disabled while progress shows and enabled again on close.
    const struct { QWidget *dada; QWidget *esperado; } casos[] = {
        {&modal, &modal},
        {&sinModal, &principal}, // shown, but not modally
        {nullptr, &principal},
    };
    for (const auto &c : casos) {
        Mostrar_Progreso(c.dada, QStringLiteral("Work"), QString(), QPixmap(), 5);
        EXPECT_EQ(Ventana_Progreso()->Propietario(), c.esperado);
        EXPECT_FALSE(c.esperado->isEnabled());
        Cerrar_Progreso();
        EXPECT_TRUE(c.esperado->isEnabled());
    }
}

TEST_F(PruebasProgreso, MinimizarSoloCuandoElPrincipalEstaActivo)
{
    principal.activateWindow();
    const bool activo = QTest::qWaitForWindowActive(&principal);
    // If the platform cannot activate the main window, the first half is skipped. The second half
    // still runs before the final assertion reports it.
    if (activo) {
        Mostrar_Progreso(nullptr, QStringLiteral("Work"), QString(), QPixmap(), 5);
        EXPECT_TRUE(hijo<QPushButton>(*Ventana_Progreso(), "BtnMinimizar")->isEnabled());
        Cerrar_Progreso();
    }
    QWidget otra;
    otra.show();
    otra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otra));
    Mostrar_Progreso(nullptr, QStringLiteral("Work"), QString(), QPixmap(), 5);
    // With another window active, the minimise button is disabled.
    EXPECT_FALSE(hijo<QPushButton>(*Ventana_Progreso(), "BtnMinimizar")->isEnabled());
    ASSERT_TRUE(activo) << "the platform did not activate the main window";
}

// ---------------------------------------------------------------------------------------------
// Splash

TEST(PruebasSplash, AspectoYCierrePorSuTemporizador)
{
    TFormSplash splash;
    // A short interval lets the timer close the splash within the test. The 5 s wait below allows
    // for a slow event loop.
    splash.Fijar_Intervalo(300);
    splash.Mostrar(QStringLiteral("Vandolin Home 2.10"));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(600, 350));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QLabel *titulo = hijo<QLabel>(splash, "LblTitulo");
    EXPECT_EQ(titulo->text(), QStringLiteral("Vandolin Home 2.10"));
    EXPECT_EQ(titulo->geometry().size(), QSize(585, 50));
    EXPECT_EQ(titulo->y(), 51);
    EXPECT_EQ(titulo->font().pointSize(), 15);
    EXPECT_EQ(hijo<QWidget>(splash, "LinSeparador")->geometry(), QRect(8, 283, 585, 1));
    const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(splash.frameGeometry().center().x(), monitor.center().x(), 1);
    EXPECT_NEAR(splash.frameGeometry().center().y(), monitor.center().y(), 1);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 5000));
}

TEST(PruebasSplash, EsperarTerminaCuandoSeCierraOAlAgotarLasRondas)
{
    {
        TFormSplash splash;
        splash.Fijar_Intervalo(500);
        splash.Mostrar(QStringLiteral("Start"));
        splash.Esperar(); // the timer closes it during the rounds
        EXPECT_FALSE(splash.isVisible());
    }
    {
        TFormSplash splash;
        splash.Fijar_Intervalo(500);
        splash.Mostrar(QStringLiteral("Start"));
        // With the timer stopped, only the rounds end the wait, and Esperar hides the splash after
        // them.
        hijo<QTimer>(splash, "TmrSplash")->stop();
        splash.Esperar(); // 2 rounds, then hidden all the same
        EXPECT_FALSE(splash.isVisible());
    }
    {
        TFormSplash splash;
        splash.Mostrar(QStringLiteral("Start"));
        splash.close();
        QElapsedTimer reloj;
        reloj.start();
        splash.Esperar(); // already closed: no round at all
        // Already closed: Esperar returns in less than one round.
        EXPECT_LT(reloj.elapsed(), TFormSplash::MsRonda);
        EXPECT_FALSE(splash.isVisible());
    }
}

TEST(PruebasSplash, FuncionesDelArranque)
{
    // Called before any splash exists: no effect.
    Esperar_Splash(); // none yet: nothing happens
    TFormSplash *splash = Mostrar_Splash(QStringLiteral("Vandolin"));
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(Splash_Actual(), splash);
    // Mostrar_Splash keeps one splash for the run, with a 3000 ms interval, and returns that same
    // splash on later calls.
    EXPECT_EQ(splash->Intervalo(), 3000);
    EXPECT_TRUE(splash->isVisible());
    splash->Fijar_Intervalo(250);
    // Restarted so the shorter interval takes effect on the running timer.
    hijo<QTimer>(*splash, "TmrSplash")->start();
    Esperar_Splash();
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(Mostrar_Splash(QStringLiteral("Again")), splash); // one splash for the run
    // Liberar_Splash clears the current splash, so Splash_Actual is null again.
    Liberar_Splash();
    EXPECT_EQ(Splash_Actual(), nullptr);
}

TEST(PruebasSplash, NoTapaUnaCajaMostradaMientrasEsta)
{
    Instalar_Avisos();
    TFormSplash splash;
    splash.Mostrar(QStringLiteral("Start"));
    bool encima = true;
    alMostrarCaja([&](TFormAvisos &caja) {
        // Read while the box is up: the splash loses its stay-on-top flag so it does not cover the
        // box. The flag comes back afterwards, and the splash timer keeps running.
        encima = splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        pulsarTecla(caja, Qt::Key_Escape);
    });
    Avisar(QString(), QStringLiteral("Data folder missing"), TipoAviso::Error);
    Instalar_Manejador_Avisos(ManejadorAvisos());
    EXPECT_FALSE(encima);
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(hijo<QTimer>(splash, "TmrSplash")->isActive());
}

// ---------------------------------------------------------------------------------------------
// About window

class PruebasAcercaDe : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Restores the default locale and a single-user program for the tests that follow.
        Normalizar_Locale();
        iniciarPrograma(false);
    }

    // Writes the program file and sets whether vandolin.mu sits beside it before
    // Inicializar_Programa. The presence of that file gives the Multiuser suffix in the title.
    void iniciarPrograma(bool multiusuario)
    {
        EntornoPrograma e;
        e.ficheroPrograma = carpeta.fichero(QStringLiteral("vandolin"));
        e.carpetaDatosAplicacion = carpeta.fichero(QStringLiteral("datos"));
        carpeta.escribir(QStringLiteral("vandolin"), "");
        // Removed first, because the same folder serves every call within a test.
        QFile::remove(carpeta.fichero(QStringLiteral("vandolin.mu")));
        if (multiusuario)
            carpeta.escribir(QStringLiteral("vandolin.mu"), "");
        Inicializar_Programa(e);
    }

    pruebas::CarpetaTemporal carpeta;
};

TEST_F(PruebasAcercaDe, TituloSegunLaInstalacion)
{
    const struct { bool multiusuario; QString esperado; } casos[] = {
        {false, QStringLiteral("About ") + Titulo_Producto()},
        {true, QStringLiteral("About ") + Titulo_Producto() + QStringLiteral(" Multiuser")},
    };
    for (const auto &c : casos) {
        iniciarPrograma(c.multiusuario);
        TFormAcercade ventana;
        EXPECT_EQ(ventana.windowTitle(), c.esperado);
    }
}

TEST_F(PruebasAcercaDe, ContenidoVersionYFechaLarga)
{
    // The program date is fixed. The long date is formatted per locale, month first for the US and
    // day first otherwise, always with English month names.
    EXPECT_EQ(Fecha_Programa(), QDate(2017, 3, 3));
    const struct { QLocale local; const char *fecha; } casos[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "March 3, 2017"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "3 March 2017"},
        {QLocale(QLocale::Spanish, QLocale::Spain), "3 March 2017"},
    };
    for (const auto &c : casos) {
        Normalizar_Locale(c.local);
        TFormAcercade ventana;
        EXPECT_EQ(hijo<QLabel>(ventana, "LblFecha")->text(), QString::fromUtf8(c.fecha));
        EXPECT_EQ(hijo<QLabel>(ventana, "LblVersion")->text(), QStringLiteral("Version ") + Texto_Version());
    }

    TFormAcercade ventana;
    // Fixed window size, and a 64x64 icon that must have a picture.
    EXPECT_EQ(ventana.size(), QSize(412, 412));
    QLabel *icono = hijo<QLabel>(ventana, "ImgIcono");
    EXPECT_EQ(icono->size(), QSize(64, 64));
    EXPECT_FALSE(icono->pixmap().isNull());
    EXPECT_EQ(hijo<QLabel>(ventana, "ImgLogo")->height(), 135);
    // Designed texts go through the language table; the caption, version and date are built
    // in English after it.
    QLabel *descripcion = hijo<QLabel>(ventana, "LblDescripcion");
    EXPECT_EQ(descripcion->text(), QString::fromUtf8("T:Gestor de información sobre Mascotas"));
    EXPECT_TRUE(descripcion->font().bold());
    EXPECT_EQ(descripcion->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(hijo<QPushButton>(ventana, "BtnAceptar")->text(), QStringLiteral("T:&Aceptar"));
    // The title is built in code, so it carries no translation prefix.
    EXPECT_FALSE(ventana.windowTitle().startsWith(QStringLiteral("T:")));
    EXPECT_EQ(hijo<QLabel>(ventana, "LblVersion")->text(), QStringLiteral("Version ") + Texto_Version());
}

TEST_F(PruebasAcercaDe, AceptarCierraLaVentanaModal)
{
    TFormAcercade ventana;
    // Runs once exec() has started its loop, so the window is visible when clicked.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(ventana.isVisible());
        QTest::mouseClick(hijo<QPushButton>(ventana, "BtnAceptar"), Qt::LeftButton);
    });
    // Rejects after 5 s, so a click that fails makes the Accepted check fail instead of hanging.
    QTimer::singleShot(5000, &ventana, &QDialog::reject); // never hang
    EXPECT_EQ(ventana.exec(), QDialog::Accepted);
    const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
    // After exec the window is centred on the primary monitor's available area, within 2 pixels.
    EXPECT_NEAR(ventana.frameGeometry().center().x(), monitor.center().x(), 2);
    EXPECT_NEAR(ventana.frameGeometry().center().y(), monitor.center().y(), 2);
}

} // namespace

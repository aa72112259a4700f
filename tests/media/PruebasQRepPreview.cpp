// The report preview: its page and zoom arithmetic, the report file, and the real window driven
// through its keys, page box and commands (saving, loading and PDF output checked on disk).

#include "media/QRepPreview.h"
#include "media/QRepPreviewCore.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "support/Fixtures.h"
#include "support/IdiomaIngles.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// A report of n A4 pages; each page has a frame, its number in large type and a bar whose
// length depends on the number, so that pages differ when rendered.
class InformePrueba : public tOrigenPaginas
{
public:
    explicit InformePrueba(int paginas, QString titulo = QStringLiteral("Test report"))
        : m_paginas(paginas), m_titulo(std::move(titulo)) {}
    QString Titulo() const override { return m_titulo; }
    int Num_Paginas() const override { return m_paginas; }
    // Sizes are in millimetres per page, and only page 2 is landscape. So the reload test compares
    // a portrait and a landscape page, and pages 1 and 3 can differ only in what is drawn on them.
    QSizeF Tamano_Pagina_Mm(int pagina) const override
    {
        return pagina == 2 ? QSizeF(297, 210) : QSizeF(210, 297); // page 2 landscape
    }
    // The bar is 100 units wide per page number: page 1 gets 100 and page 3 gets 300. This is what
    // makes the rendered images of two portrait pages unequal in the reload test.
    void Pintar_Pagina(int pagina, QPainter &lienzo) const override
    {
        lienzo.setPen(QPen(Qt::black, 5));
        lienzo.drawRect(100, 100, 1800, 2000);
        lienzo.fillRect(200, 300, 100 * pagina, 100, Qt::blue);
        lienzo.setFont(Fuente_Pagina(QFont(QStringLiteral("Liberation Sans")), 20));
        // This drawn text is what pdftotext must find in the PDF and printing tests.
        lienzo.drawText(QPointF(200, 1000), QStringLiteral("Page number %1").arg(pagina));
    }
    // Each page gives two lines. The first starts the CSV export checked after a reload. The
    // second holds quotes, a comma and angle brackets, so CSV and HTML output has something to
    // escape.
    QStringList Texto_Pagina(int pagina) const override
    {
        return {QStringLiteral("Page number %1").arg(pagina), QStringLiteral("a \"quoted\", <b>")};
    }

private:
    int m_paginas;
    QString m_titulo;
};

// Answers the preview's dialogs in code and catches its messages.
class Entorno
{
public:
    // Saves the current dialog hooks before replacing them, so the destructor can put them back.
    // Each hook reads the public fields at call time, so a test can change a file name or the
    // answer between two triggers of the same action.
    Entorno()
    {
        m_anteriores = Dialogos_Preview();
        auto &d = Dialogos_Preview();
        d.elegirPdf = [this](QWidget *, const QString &) { return ficheroPdf; };
        // The filter written back through the pointer decides the kind of file saved. The tests
        // pass entry 0 of Filtros_Grabacion for a report file and entry 2 for CSV.
        d.elegirGrabar = [this](QWidget *, const QString &, QString *filtro) {
            *filtro = filtroGrabar;
            return ficheroGrabar;
        };
        d.elegirCargar = [this](QWidget *, const QString &) { return ficheroCargar; };
        // Records each path the preview asks to open instead of showing it, so the PDF test can
        // check that exactly one file was handed over.
        d.abrirPdf = [this](const QString &f) { abiertos << f; };
        // A printer is reported by default; PrintWithoutPrinterSaysSo replaces this hook after
        // construction.
        d.hayImpresora = [] { return true; };
        ManejadorAvisos m;
        // Only the message text is kept; the title and kind are dropped.
        m.avisar = [this](const QString &, const QString &texto, TipoAviso) { avisos << texto; };
        // Each question is recorded and answered with the current value of respuesta, so a test
        // sets No or Yes before triggering the action.
        m.confirmar = [this](const QString &, const QString &texto, bool, BotonesAviso, TipoAviso) {
            preguntas << texto;
            return respuesta;
        };
        Instalar_Manejador_Avisos(m);
    }
    // Restores the saved hooks and installs an empty handler, so no later test reaches lambdas
    // that capture this destroyed object.
    ~Entorno()
    {
        Dialogos_Preview() = m_anteriores;
        Instalar_Manejador_Avisos({});
    }
    QString ficheroPdf, ficheroGrabar, filtroGrabar, ficheroCargar;
    // Confirmations are accepted unless a test sets this to false.
    bool respuesta = true;
    QStringList avisos, preguntas, abiertos;

private:
    tDialogosPreview m_anteriores;
};

// The window has no parent and is closed by each test. The first window test shows that closing it
// leads to deletion. With generar false the test drives generation page by page.
TFormQRepPreview *Abrir_Preview(int paginas, bool generar = true)
{
    auto *p = new TFormQRepPreview(std::make_unique<InformePrueba>(paginas));
    p->resize(900, 700);
    p->show();
    if (generar)
        p->Generar_Todo();
    return p;
}

// Widgets are found by object name; findChild gives null if the name does not match, and the
// calling test then fails.
QLineEdit *Caja(TFormQRepPreview *p) { return p->findChild<QLineEdit *>(QStringLiteral("sePage")); }
QLabel *Contador(TFormQRepPreview *p) { return p->findChild<QLabel *>(QStringLiteral("PanelNumPag")); }

// Only a release is sent. The preview's key commands act on release, as every key test here shows.
void Soltar(QWidget *w, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
{
    QTest::keyRelease(w, tecla, mod);
}

// Runs the external pdfinfo tool and waits up to 30 seconds. It returns -1 when the tool is
// missing, times out or prints no "Pages:" line, so a missing tool fails the test instead of
// passing it.
int Paginas_Pdf(const QString &fichero)
{
    QProcess proceso;
    proceso.start(QStringLiteral("pdfinfo"), {fichero});
    proceso.waitForFinished(30000);
    const QString salida = QString::fromUtf8(proceso.readAllStandardOutput());
    // mid(6) skips the six characters of "Pages:" before reading the number.
    for (const QString &linea : salida.split(QLatin1Char('\n')))
        if (linea.startsWith(QLatin1String("Pages:")))
            return linea.mid(6).trimmed().toInt();
    return -1;
}

// The "-" argument sends the extracted text to standard output. The result is empty if the tool
// cannot run.
QString Texto_Pdf(const QString &fichero)
{
    QProcess proceso;
    proceso.start(QStringLiteral("pdftotext"), {fichero, QStringLiteral("-")});
    proceso.waitForFinished(30000);
    return QString::fromUtf8(proceso.readAllStandardOutput());
}

} // namespace

// --- arithmetic ------------------------------------------------------------------------------

TEST(PreviewCalculos, ZoomStepsStopAtTheLimits)
{
    // Each row gives a start zoom, the expected zoom one step up and one step down. Steps are 20,
    // and the result is clamped to 50 to 300: 290 goes up to 300, not 310, and 55 goes down to 50.
    // Out-of-range starts such as 320 and 40 only move back toward the range.
    const struct { int desde, arriba, abajo; } casos[] = {
        {100, 120, 80}, {290, 300, 270}, {300, 300, 280}, {60, 80, 50},
        {50, 70, 50}, {55, 75, 50}, {320, 320, 300}, {40, 60, 40},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(Zoom_Aumentado(c.desde), c.arriba) << c.desde;
        EXPECT_EQ(Zoom_Reducido(c.desde), c.abajo) << c.desde;
    }
}

TEST(PreviewCalculos, TypedPageFallsBackToTheCurrentOne)
{
    // With current page 2 of 5, any typed text that is not a whole number from 1 to 5 (0, 6, a
    // huge number, empty, letters, negative) gives back the current page 2.
    const struct { const char *texto; int esperado; } casos[] = {
        {"3", 3}, {"1", 1}, {"5", 5}, {"0", 2}, {"6", 2}, {"99999", 2}, {"", 2}, {"x", 2}, {"-1", 2},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Pagina_Pedida(QString::fromLatin1(c.texto), 2, 5), c.esperado) << c.texto;
    // Moving by one step is clamped to 1..total: back from page 1 stays at 1, forward from page 5
    // stays at 5.
    EXPECT_EQ(Pagina_Desplazada(1, -1, 5), 1);
    EXPECT_EQ(Pagina_Desplazada(5, 1, 5), 5);
    EXPECT_EQ(Pagina_Desplazada(3, 1, 5), 4);
}

TEST(PreviewCalculos, ScrollPositionKeepsItsPlaceWithinTheNewRange)
{
    // The position keeps its share of the range and is rounded: 50 of 100 becomes 150 of 300, and
    // 1 of 3 becomes 3.33, which rounds to 3. The result never exceeds the new maximum, and an old
    // range of 0 gives 0.
    EXPECT_EQ(Posicion_Proporcional(50, 100, 300), 150);
    EXPECT_EQ(Posicion_Proporcional(1, 3, 10), 3);   // 3.33 rounded
    EXPECT_EQ(Posicion_Proporcional(2, 3, 10), 7);   // 6.67 rounded
    EXPECT_EQ(Posicion_Proporcional(100, 100, 40), 40);
    EXPECT_EQ(Posicion_Proporcional(120, 100, 40), 40); // never past the new range
    EXPECT_EQ(Posicion_Proporcional(10, 0, 40), 0);     // nothing to scroll before
    EXPECT_EQ(Posicion_Proporcional(10, 40, 0), 0);
}

TEST(PreviewCalculos, TitlesAndNames)
{
    // The expected title is a leading space, the report name (or "Report without title" when
    // empty), 15 spaces and the state in brackets.
    const QString blancos(15, QLatin1Char(' '));
    EXPECT_EQ(Titulo_Preview(QStringLiteral("Pets"), tEstadoInforme::Listo), " Pets" + blancos + "(ready)");
    EXPECT_EQ(Titulo_Preview(QString(), tEstadoInforme::Procesando, 4),
              " Report without title" + blancos + "(processing page 4)");
    EXPECT_EQ(Texto_Contador_Paginas(2, 7), QStringLiteral(" Page 2 of 7"));
    // Loaded-report titles use the singular "página" for one page and "páginas" otherwise.
    EXPECT_EQ(Titulo_Informe_Cargado(QStringLiteral("Pets"), 1), QStringLiteral("Pets - 1 página"));
    EXPECT_EQ(Titulo_Informe_Cargado(QStringLiteral("Pets"), 3), QStringLiteral("Pets - 3 páginas"));

    // The expected results: Qrp adds ".qrp" only when the last path part has no dot, so
    // "/t.d/informe" still gets it and ".v2" is kept. Csv keeps ".CSV" whatever its case. Html
    // appends ".htm" even after ".txt".
    const struct { const char *nombre; tTipoGrabacion tipo; const char *esperado; } casos[] = {
        {"/t/informe", tTipoGrabacion::Qrp, "/t/informe.qrp"},
        {"/t/informe.v2", tTipoGrabacion::Qrp, "/t/informe.v2"},
        {"/t.d/informe", tTipoGrabacion::Qrp, "/t.d/informe.qrp"}, // a dot in the folder only
        {"/t/informe", tTipoGrabacion::Csv, "/t/informe.csv"},
        {"/t/informe.CSV", tTipoGrabacion::Csv, "/t/informe.CSV"},
        {"/t/informe.txt", tTipoGrabacion::Html, "/t/informe.txt.htm"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Nombre_Fichero_Grabacion(QString::fromLatin1(c.nombre), c.tipo), QString::fromLatin1(c.esperado));
    // Entry 2 of the filter list means CSV, and a filter string that is not in the list falls back
    // to the report format.
    EXPECT_EQ(Tipo_De_Filtro(Filtros_Grabacion().at(2)), tTipoGrabacion::Csv);
    EXPECT_EQ(Tipo_De_Filtro(QStringLiteral("anything")), tTipoGrabacion::Qrp);
}

TEST(PreviewCalculos, ExportsEscapeTheirText)
{
    // Two pages of one line each. Plain text joins lines with CRLF unchanged. CSV quotes each line
    // and doubles inner quotes. HTML escapes both the title and the lines, and the two pages
    // produce an <hr>.
    const QVector<QStringList> paginas = {{QStringLiteral("a \"b\", c")}, {QStringLiteral("<x&y>")}};
    EXPECT_EQ(Exportar_Texto(paginas), QStringLiteral("a \"b\", c\r\n<x&y>\r\n"));
    EXPECT_EQ(Exportar_Csv(paginas), QStringLiteral("\"a \"\"b\"\", c\"\r\n\"<x&y>\"\r\n"));
    const QString html = Exportar_Html(QStringLiteral("T<1>"), paginas);
    EXPECT_TRUE(html.contains(QStringLiteral("<title>T&lt;1&gt;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>&lt;x&amp;y&gt;</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<hr>")));
}

TEST(PreviewFichero, RoundTripAndDamagedFilesAreRefused)
{
    // The first page's picture bytes begin with a NUL and its text has one line. The second page
    // is landscape with no picture and no text, so empty fields must survive the round trip too.
    tInformeGrabado informe;
    informe.titulo = QStringLiteral("Título");
    informe.paginas.push_back({QSizeF(210, 297), QByteArray("\x00\x01picture", 9), {QStringLiteral("l1")}});
    informe.paginas.push_back({QSizeF(297, 210), QByteArray(), {}});
    const QByteArray datos = Codificar_Informe(informe);
    const auto leido = Decodificar_Informe(datos);
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->titulo, informe.titulo);
    ASSERT_EQ(leido->paginas.size(), 2);
    EXPECT_EQ(leido->paginas[0].imagen, informe.paginas[0].imagen);
    EXPECT_EQ(leido->paginas[0].texto, informe.paginas[0].texto);
    EXPECT_EQ(leido->paginas[1].tamanoMm, QSizeF(297, 210));

    // Damaged inputs: empty data, data with another format's header, the encoding cut by 3 bytes,
    // one trailing byte too many, and bytes 8 to 11 overwritten with a 4-byte value. Each must be
    // refused with a non-empty error.
    const QByteArray danados[] = {QByteArray(), QByteArray("PK\x03\x04 not ours"), datos.left(datos.size() - 3),
                                  datos + QByteArray("x"), QByteArray(datos).replace(8, 4, QByteArray("\0\0\0\x09", 4))};
    for (const QByteArray &d : danados) {
        QString error;
        EXPECT_FALSE(Decodificar_Informe(d, &error)) << d.size();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PreviewFichero, FailedWriteKeepsTheExistingFile)
{
    pruebas::CarpetaTemporal carpeta;
    const QString fichero = carpeta.escribir(QStringLiteral("r.qrp"), "old");
    QString error;
    // The target sits in a folder that does not exist, so the write fails. The sibling file with
    // "old" must stay as it was, and loading that non-report file must fail as well.
    EXPECT_FALSE(Grabar_Fichero_Informe(carpeta.fichero(QStringLiteral("missing/r.qrp")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(carpeta.leer(QStringLiteral("r.qrp")), QByteArray("old"));
    EXPECT_FALSE(Cargar_Fichero_Informe(fichero, &error));
}

// --- the window ------------------------------------------------------------------------------

TEST(PreviewVentana, FirstPageSetsUpBoxZoomAndTitleAndCloseWaitsForPageTwo)
{
    // Entorno is declared first, so its hooks exist before the window opens and are restored only
    // after the window's test code ends. QPointer shows when the window has been deleted.
    Entorno entorno;
    QPointer<TFormQRepPreview> p = Abrir_Preview(4, false);
    // Before any page exists, the page box is disabled and the title says the report is being
    // generated.
    EXPECT_FALSE(Caja(p)->isEnabled());
    EXPECT_TRUE(p->windowTitle().endsWith(QLatin1String("(generating the report; please, wait...)")));
    // The first page enables the box showing "1", selects fit-to-width zoom with its action
    // checked, and switches the title to the processing state.
    ASSERT_TRUE(p->Generar_Siguiente_Pagina());
    EXPECT_EQ(Caja(p)->text(), QStringLiteral("1"));
    EXPECT_TRUE(Caja(p)->isEnabled());
    EXPECT_EQ(p->Modo_Zoom(), TFormQRepPreview::tModoZoom::Ancho);
    EXPECT_TRUE(p->AccZoomToWidth->isChecked());
    EXPECT_TRUE(p->windowTitle().endsWith(QLatin1String("(processing page 1)")));
    // While only page 1 exists, Exit is disabled and close() is ignored. After page 2, closing is
    // allowed. The page counter stays empty and PDF output stays disabled until every page is
    // generated.
    EXPECT_FALSE(p->AccSalir->isEnabled());
    p->close(); // refused: only the first page exists
    EXPECT_TRUE(p && p->isVisible());
    p->Generar_Siguiente_Pagina();
    EXPECT_TRUE(p->AccSalir->isEnabled());
    EXPECT_TRUE(Contador(p)->text().isEmpty());
    EXPECT_FALSE(p->AccGrabarPDF->isEnabled());
    p->Generar_Todo();
    EXPECT_EQ(p->Num_Paginas(), 4);
    EXPECT_EQ(p->windowTitle(), Titulo_Preview(QStringLiteral("Test report"), tEstadoInforme::Listo));
    EXPECT_EQ(Contador(p)->text(), QStringLiteral(" Page 1 of 4"));
    EXPECT_TRUE(p->AccGrabarPDF->isEnabled());
    // After generation the window deletes itself on close. qWait and the DeferredDelete dispatch
    // run the pending deletion, so the QPointer becomes null.
    p->close();
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST(PreviewVentana, PageKeysAndTypedPages)
{
    Entorno entorno;
    TFormQRepPreview *p = Abrir_Preview(5);
    // Two PageDown releases go from page 1 to page 3. End jumps to 5, PageDown on the last page
    // stays at 5, and PageUp after Home stays at 1.
    Soltar(p, Qt::Key_PageDown);
    Soltar(p, Qt::Key_PageDown);
    EXPECT_EQ(p->Pagina_Actual(), 3);
    EXPECT_EQ(Contador(p)->text(), QStringLiteral(" Page 3 of 5"));
    Soltar(p, Qt::Key_End);
    EXPECT_EQ(p->Pagina_Actual(), 5);
    Soltar(p, Qt::Key_PageDown);
    EXPECT_EQ(p->Pagina_Actual(), 5);
    Soltar(p, Qt::Key_Home);
    Soltar(p, Qt::Key_PageUp);
    EXPECT_EQ(p->Pagina_Actual(), 1);

    QLineEdit *caja = Caja(p);
    // P moves to the page box with the current page number selected, ready to be typed over.
    Soltar(p, Qt::Key_P);
    EXPECT_EQ(caja->selectedText(), QStringLiteral("1"));
    // Each row gives the typed text, the page expected and the text the box then shows. The page
    // changes while typing, without Enter. Out-of-range input such as 0, 9 or 6 keeps the current
    // page and puts its number back in the box.
    const struct { const char *tecleado; int pagina; const char *caja; } casos[] = {
        {"4", 4, "4"}, {"0", 4, "4"}, {"9", 4, "4"}, {"2", 2, "2"}, {"6", 2, "2"},
    };
    for (const auto &c : casos) {
        caja->selectAll();
        QTest::keyClicks(caja, QString::fromLatin1(c.tecleado));
        EXPECT_EQ(p->Pagina_Actual(), c.pagina) << c.tecleado;
        EXPECT_EQ(caja->text(), QString::fromLatin1(c.caja)) << c.tecleado;
    }
    // An empty box, once editing finishes, is refilled with the current page number, 2.
    caja->clear();
    emit caja->editingFinished();
    EXPECT_EQ(caja->text(), QStringLiteral("2"));
    p->close();
}

TEST(PreviewVentana, ZoomStepsLeaveTheModeAndKeepThePlace)
{
    Entorno entorno;
    TFormQRepPreview *p = Abrir_Preview(2);
    tVistaPaginas *vista = p->Vista();
    // Normal mode is 100 %. A keypad plus release steps to 120 and drops the fit mode, so none of
    // the three zoom actions stays checked.
    p->Fijar_Modo_Zoom(TFormQRepPreview::tModoZoom::Normal);
    EXPECT_EQ(vista->Zoom(), 100);
    QTest::keyRelease(p, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(vista->Zoom(), 120);
    EXPECT_EQ(p->Modo_Zoom(), TFormQRepPreview::tModoZoom::Ninguno);
    EXPECT_FALSE(p->AccZoomTo100->isChecked() || p->AccZoomToFit->isChecked() || p->AccZoomToWidth->isChecked());

    // At 290 one step up reaches the 300 limit and a second step stays there. Likewise 60 steps
    // down to 50 and then stays.
    vista->Fijar_Zoom(290);
    p->AccZoomIn->trigger();
    EXPECT_EQ(vista->Zoom(), 300);
    p->AccZoomIn->trigger();
    EXPECT_EQ(vista->Zoom(), 300);
    vista->Fijar_Zoom(60);
    QTest::keyRelease(p, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(vista->Zoom(), 50);
    p->AccZoomOut->trigger();
    EXPECT_EQ(vista->Zoom(), 50);

    // Halfway down the page at 100 % stays halfway down at 200 %.
    vista->Fijar_Zoom(100);
    // At 100 % the 900 by 700 window must scroll vertically, otherwise the proportion check below
    // would divide by zero.
    QScrollBar *v = vista->verticalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    v->setValue(v->maximum() / 2);
    const double antes = double(v->value()) / v->maximum();
    vista->Fijar_Zoom(200);
    EXPECT_NEAR(double(v->value()) / v->maximum(), antes, 0.01);

    // Down scrolls by 30 steps, Up back, never below 0; the wheel acts as Up and Down.
    v->setValue(0);
    // Down moves 30. The second Up would go to -30, but the value stops at 0, which the scroll bar
    // clamps to.
    Soltar(p, Qt::Key_Down);
    EXPECT_EQ(v->value(), 30);
    Soltar(p, Qt::Key_Up);
    Soltar(p, Qt::Key_Up);
    EXPECT_EQ(v->value(), 0);
    // Only the vertical angle delta is set. -120 is one notch toward the user, which must scroll
    // down by the same 30 as the Down key.
    const auto rueda = [&](int delta) {
        QWheelEvent evento(QPointF(50, 50), vista->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                           QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vista->viewport(), &evento);
    };
    rueda(-120);
    rueda(-120);
    EXPECT_EQ(v->value(), 60);
    rueda(120);
    EXPECT_EQ(v->value(), 30);
    p->close();
}

TEST(PreviewVentana, DraggingPansThePage)
{
    Entorno entorno;
    TFormQRepPreview *p = Abrir_Preview(1);
    tVistaPaginas *vista = p->Vista();
    vista->Fijar_Zoom(300);
    QWidget *vp = vista->viewport();
    // At 300 % both bars have room. Starting from 100 and 100, the pointer moves 30 left and 50
    // up, so the page follows it: the bars rise to 130 and 150.
    vista->horizontalScrollBar()->setValue(100);
    vista->verticalScrollBar()->setValue(100);
    // While the button is held, the viewport shows the four-way move cursor.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(vp->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(vp, QPoint(170, 150));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(170, 150));
    EXPECT_EQ(vista->horizontalScrollBar()->value(), 130);
    EXPECT_EQ(vista->verticalScrollBar()->value(), 150);
    p->close();
}

TEST(PreviewVentana, EscThatCancelsTheDialogOnlyRearms)
{
    Entorno entorno;
    QPointer<TFormQRepPreview> p = Abrir_Preview(2);
    // The real file dialog, cancelled with Esc; the release of that Esc reaches the preview.
    Dialogos_Preview().elegirPdf = [](QWidget *padre, const QString &) {
        // A real, non-native file dialog is used so that cancelling it produces a real Esc key
        // event.
        QFileDialog d(padre, QStringLiteral("Select a PDF file"));
        d.setOption(QFileDialog::DontUseNativeDialog);
        // The timer is tied to the dialog, so it fires inside exec() and presses Esc there. The
        // cancelled dialog returns an empty name.
        QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
        return d.exec() == QDialog::Accepted ? d.selectedFiles().value(0) : QString();
    };
    // The first Esc release after the cancelled dialog must leave the window open. Only a second
    // Esc release closes it and schedules its deletion.
    p->AccGrabarPDF->trigger();
    Soltar(p, Qt::Key_Escape);
    ASSERT_FALSE(p.isNull());
    EXPECT_TRUE(p->isVisible());
    Soltar(p, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST(PreviewVentana, SavedReportLoadsBackWithTheSamePages)
{
    Entorno entorno;
    pruebas::CarpetaTemporal carpeta;
    TFormQRepPreview *p = Abrir_Preview(3);
    // A name without extension plus the report filter must produce "informe.qrp".
    entorno.ficheroGrabar = carpeta.fichero(QStringLiteral("informe"));
    entorno.filtroGrabar = Filtros_Grabacion().at(0);
    p->AccGrabar->trigger();
    const QString fichero = carpeta.fichero(QStringLiteral("informe.qrp"));
    ASSERT_TRUE(QFileInfo::exists(fichero));

    // Loading into a one-page window replaces its pages with the three saved ones. It also sets
    // the loaded-report title and the counter.
    TFormQRepPreview *q = Abrir_Preview(1);
    entorno.ficheroCargar = fichero;
    q->AccCargar->trigger();
    ASSERT_EQ(q->Num_Paginas(), 3);
    EXPECT_EQ(q->windowTitle(), QStringLiteral("Test report - 3 páginas"));
    EXPECT_EQ(Contador(q)->text(), QStringLiteral(" Page 1 of 3"));
    // Each reloaded page must match the original in size and rendered image. It must also differ
    // from another portrait page (3, or 1 when i is 3), which proves the content survived and not
    // just blank pages.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(q->Pagina(i).tamanoMm, p->Pagina(i).tamanoMm);
        const QImage original = Imagen_Pagina(p->Pagina(i), 50);
        EXPECT_EQ(Imagen_Pagina(q->Pagina(i), 50), original) << i;
        EXPECT_NE(Imagen_Pagina(q->Pagina(i), 50), Imagen_Pagina(q->Pagina(i == 3 ? 1 : 3), 50));
    }
    // The text exports carry the pages' lines.
    entorno.ficheroGrabar = carpeta.fichero(QStringLiteral("informe"));
    // Filter 2 writes CSV, whose first line is page 1's first text line, quoted and ending in
    // CRLF.
    entorno.filtroGrabar = Filtros_Grabacion().at(2);
    q->AccGrabar->trigger();
    EXPECT_TRUE(carpeta.leer(QStringLiteral("informe.csv")).startsWith("\"Page number 1\"\r\n"));

    // A missing file: the message, and the pages stay.
    entorno.ficheroCargar = carpeta.fichero(QStringLiteral("nada.qrp"));
    // A missing file gives exactly one message naming the path in quotes, and the three pages stay
    // loaded.
    q->AccCargar->trigger();
    ASSERT_EQ(entorno.avisos.size(), 1) << entorno.avisos.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entorno.avisos.at(0), QStringLiteral("This file can not be loaded: \"%1\"").arg(entorno.ficheroCargar));
    EXPECT_EQ(q->Num_Paginas(), 3);
    // A damaged file: a message too, pages kept.
    entorno.ficheroCargar = carpeta.escribir(QStringLiteral("roto.qrp"), Codificar_Informe({}).left(10));
    // The first 10 bytes of an encoded empty report are refused with a second message, and the
    // pages stay.
    q->AccCargar->trigger();
    EXPECT_EQ(entorno.avisos.size(), 2);
    EXPECT_EQ(q->Num_Paginas(), 3);
    p->close();
    q->close();
}

TEST(PreviewVentana, OneUntitledPageLoadedShowsTheFileName)
{
    Entorno entorno;
    pruebas::CarpetaTemporal carpeta;
    tInformeGrabado informe;
    informe.paginas.push_back({QSizeF(210, 297), QByteArray(), {}});
    // A one-page report with no title loaded into a two-page window must be titled with the file
    // name and the singular word.
    const QString fichero = carpeta.escribir(QStringLiteral("uno.qrp"), Codificar_Informe(informe));
    TFormQRepPreview *p = Abrir_Preview(2);
    ASSERT_TRUE(p->Cargar_Desde(fichero));
    EXPECT_EQ(p->windowTitle(), QStringLiteral("uno.qrp - 1 página"));
    p->close();
}

TEST(PreviewVentana, PdfHasEveryPageAndAsksBeforeOverwriting)
{
    Entorno entorno;
    pruebas::CarpetaTemporal carpeta;
    TFormQRepPreview *p = Abrir_Preview(3);
    // The name has no extension, so ".pdf" is added. The PDF must have 3 pages and include page
    // 2's drawn text, be handed once to the open hook and make its folder the remembered documents
    // folder. No question is asked, because the file did not exist.
    entorno.ficheroPdf = carpeta.fichero(QStringLiteral("salida"));
    p->AccGrabarPDF->trigger();
    const QString pdf = carpeta.fichero(QStringLiteral("salida.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(Paginas_Pdf(pdf), 3);
    EXPECT_TRUE(Texto_Pdf(pdf).contains(QStringLiteral("Page number 2"))) << Texto_Pdf(pdf).toStdString();
    EXPECT_EQ(entorno.abiertos, QStringList{pdf});
    EXPECT_EQ(QDir(Opciones().DirDocumentos), QDir(carpeta.ruta()));
    EXPECT_TRUE(entorno.preguntas.isEmpty());

    // Existing file, answer No: nothing is written.
    carpeta.escribir(QStringLiteral("salida.pdf"), "keep");
    // With an existing file and the answer No, one question with the full path is asked, and the
    // file keeps its "keep" bytes. With Yes, the next trigger overwrites it with the 3-page PDF.
    entorno.respuesta = false;
    p->AccGrabarPDF->trigger();
    ASSERT_EQ(entorno.preguntas.size(), 1);
    EXPECT_EQ(entorno.preguntas.at(0),
              QStringLiteral("The selected PDF file already exists:\r%1\r\rDo you want to save the report in this PDF file?").arg(pdf));
    EXPECT_EQ(carpeta.leer(QStringLiteral("salida.pdf")), QByteArray("keep"));
    entorno.respuesta = true;
    p->AccGrabarPDF->trigger();
    EXPECT_EQ(Paginas_Pdf(pdf), 3);
    p->close();
}

TEST(PreviewImpresion, PrinterSetupPrintsEveryPageAndCancelOnlyRearmsEsc)
{
    Entorno entorno;
    pruebas::CarpetaTemporal carpeta;
    const QString fichero = carpeta.fichero(QStringLiteral("impreso.pdf"));
    QPointer<TFormQRepPreview> p = Abrir_Preview(3);
    // A printer that writes a PDF file stands for the real one.
    Dialogos_Preview().configurarImpresora = [&](QWidget *, QPrinter &impresora) {
        // The hook points the printer at a PDF file and accepts. Print setup then prints all 3
        // pages and leaves Print and PDF enabled.
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(fichero);
        return true;
    };
    p->AccPrintSetup->trigger();
    EXPECT_EQ(Paginas_Pdf(fichero), 3);
    EXPECT_TRUE(Texto_Pdf(fichero).contains(QStringLiteral("Page number 2")));
    EXPECT_TRUE(p->AccPrint->isEnabled());
    EXPECT_TRUE(p->AccGrabarPDF->isEnabled());

    // A refused setup behaves like the cancelled file dialog: the first Esc release only rearms,
    // and the second closes the window.
    Dialogos_Preview().configurarImpresora = [](QWidget *, QPrinter &) { return false; };
    p->AccPrintSetup->trigger();
    Soltar(p, Qt::Key_Escape);
    ASSERT_FALSE(p.isNull());
    Soltar(p, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST(PreviewImpresion, PrintWithoutPrinterSaysSo)
{
    Entorno entorno;
    // This replaces the default set by Entorno, so Print must show only the no-printer message.
    Dialogos_Preview().hayImpresora = [] { return false; };
    TFormQRepPreview *p = Abrir_Preview(1);
    p->AccPrint->trigger();
    EXPECT_EQ(entorno.avisos, QStringList{QStringLiteral("There is no printer installed in the system")});
    p->close();
}

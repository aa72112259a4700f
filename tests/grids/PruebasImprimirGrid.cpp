// Printing of grids: the question above the record limit, the pages of a report (title on the
// first page only, totals after the last row, "Page N of M"), what the PDF holds (read back with
// pdftotext and pdfinfo), a record panel's wider row headers for the print only, and the PDF
// command of the preview with its overwrite question and remembered folder; the fills of a
// printed grid or card report follow the skin of the view, lightened to print.

#include "support/CapturaAvisos.h"
#include "support/Fixtures.h"

#include "grids/Agrupacion.h"
#include "grids/ImprimirFichas.h"
#include "grids/ImprimirGrid.h"
#include "grids/UtilDevExpress.h"
#include "settings/AlmacenOpciones.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;
using namespace pruebas;

namespace {

// Builds a model with `filas` rows of Name, Species and Weight. Row f=3 gives "Pet 4", "Cat" and
// "1.5". Tests declare it before their view, so the view is destroyed first while the model still
// exists.
std::unique_ptr<QStandardItemModel> lista(int filas)
{
    auto m = std::make_unique<QStandardItemModel>(filas, 3);
    m->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Species"), QStringLiteral("Weight")});
    for (int f = 0; f < filas; ++f) {
        m->setItem(f, 0, new QStandardItem(QStringLiteral("Pet %1").arg(f + 1)));
        // Odd rows are "Cat" and even rows "Dog", so row 0 is a dog. With the Species column
        // hidden, "Dog" must not appear in the PDF text.
        m->setItem(f, 1, new QStandardItem(f % 2 ? QStringLiteral("Cat") : QStringLiteral("Dog")));
        // Weight is half the row index with one decimal: row 0 gives "0.0" and row 299 gives
        // "149.5".
        m->setItem(f, 2, new QStandardItem(QString::number(f * 0.5, 'f', 1)));
    }
    return m;
}

// What pdftotext reads in a file (empty when the tool is missing).
QString textoPdf(const QString &fichero)
{
    QProcess p;
    // `-layout` keeps the table columns on their lines, and "-" sends the text to standard output.
    // pdftotext also puts a form feed between pages, which the tests split on.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fichero, QStringLiteral("-")});
    // If the tool cannot start or runs past thirty seconds, the result is empty. Text checks on it
    // then fail; the test does not hang.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A line of what pdfinfo says about a file ("Pages:", "Page size:"), without its label.
QString datoPdf(const QString &fichero, const QString &etiqueta)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {fichero});
    // The result of the wait is not checked: when pdfinfo is missing, the output is empty and the
    // loop finds no label.
    p.waitForFinished(30000);
    // A line such as "Pages:          3" matches the label "Pages:", and the rest trimmed gives
    // "3".
    for (const QString &linea : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (linea.startsWith(etiqueta))
            return linea.mid(etiqueta.size()).trimmed();
    return QString();
}

int paginasPdf(const QString &fichero)
{
    const QString paginas = datoPdf(fichero, QStringLiteral("Pages:"));
    // Returns -1 when pdfinfo gave no "Pages:" line, so a missing answer never equals a real page
    // count.
    return paginas.isEmpty() ? -1 : paginas.toInt();
}

class PruebasImprimirGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only pdftotext is looked up; pdfinfo is assumed to come with it, as the skip message
        // says.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";
        // The preview is never shown on screen. The hook counts each preview and records how many
        // actions named "BtnCrearPDF" that dialog holds; the last preview's count is what remains.
        Servicios_Impresion().mostrarVista = [this](QPrintPreviewDialog &v) {
            ++m_vistas;
            m_comandosPdf = int(v.findChildren<QAction *>(QStringLiteral("BtnCrearPDF")).size());
        };
        // Stands in for the save dialog. It records the folder offered and returns
        // `m_ficheroElegido`; an empty string acts as a cancelled dialog.
        Servicios_Impresion().pedirFicheroPdf = [this](QWidget *, const QString &carpeta) {
            m_carpetaOfrecida = carpeta;
            return m_ficheroElegido;
        };
    }
    // Resets the service hooks to their defaults, so the lambdas that capture `this` are not
    // called after the fixture is gone.
    void TearDown() override { Servicios_Impresion() = tServiciosImpresion(); }

    // Fills every text the tests later search for in the extracted PDF: title, both header sides
    // and the left footer.
    tTextosInforme textos(const QString &titulo = QStringLiteral("Pets report"))
    {
        tTextosInforme t;
        t.titulo = titulo;
        t.cabeceraIzquierda = QStringLiteral("Pets (table)");
        t.cabeceraDerecha = QStringLiteral("Home records");
        t.pieIzquierdo = QStringLiteral("Printed by the tests");
        t.fuente = QFont(QStringLiteral("Liberation Sans"), 9);
        return t;
    }

    // Joins a name onto the fixture's temporary folder, e.g. "lista.pdf" becomes
    // "<temp>/lista.pdf".
    QString ruta(const QString &nombre) const { return QDir(m_carpeta.ruta()).filePath(nombre); }

    CarpetaTemporal m_carpeta;
    // Tests queue answers to questions in `respuestas` and read the texts of the questions asked
    // from `avisos`.
    Capturas m_capturas;
    int m_vistas = 0;
    int m_comandosPdf = 0;
    QString m_ficheroElegido;
    QString m_carpetaOfrecida;
};

} // namespace

TEST_F(PruebasImprimirGrid, PreguntaSoloPorEncimaDeCuatroMilRegistros)
{
    struct Caso
    {
        int filas;
        QList<bool> respuestas;
        bool pregunta;
        bool mostrada;
    };
    // 4000 rows print with no question. 4001 rows ask one question: "no" shows no preview and
    // returns false, "yes" shows it and returns true.
    const Caso casos[] = {{4000, {}, false, true}, {4001, {false}, true, false}, {4001, {true}, true, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.filas << " rows");
        // Clears the captures and the preview count each time, so one case's answers and questions
        // cannot leak into the next.
        m_capturas.avisos.clear();
        m_capturas.respuestas.clear();
        for (bool r : c.respuestas)
            m_capturas.respuestas << r;
        m_vistas = 0;
        auto modelo = lista(c.filas);
        QTableView vista;
        vista.setModel(modelo.get());
        EXPECT_EQ(Imprimir_cxGrid(&vista, QString(), false), c.mostrada);
        EXPECT_EQ(m_vistas, c.mostrada ? 1 : 0);
        ASSERT_EQ(m_capturas.avisos.size(), c.pregunta ? 1 : 0);
        if (c.pregunta) {
            // The question states the actual record count, so 4001 must appear in its text.
            EXPECT_TRUE(m_capturas.avisos[0].texto.startsWith(
                QStringLiteral("This database currently contains 4001 available records.")));
        }
    }
    // The preview window carries the PDF command once.
    EXPECT_EQ(m_comandosPdf, 1);
}

TEST_F(PruebasImprimirGrid, ElPdfTieneLosTitulosLasFilasYLosNumerosDePagina)
{
    auto modelo = lista(300);
    QTableView vista;
    vista.setModel(modelo.get());
    // Species is hidden and Weight is moved to the first visual position. `Titulos` must follow
    // the on-screen order and leave out hidden columns.
    vista.setColumnHidden(1, true);
    // `moveSection` takes visual indexes: the section at visual 2 (logical 2, Weight) goes to
    // visual 0, and Name shifts to 1.
    vista.horizontalHeader()->moveSection(2, 0); // Weight shown first
    tInformeGrid informe(&vista, textos());
    EXPECT_EQ(informe.Titulos(), (QStringList{QStringLiteral("Weight"), QStringLiteral("Name")}));

    const QString fichero = ruta(QStringLiteral("lista.pdf"));
    ASSERT_TRUE(informe.Guardar_Pdf(fichero));
    const int paginas = paginasPdf(fichero);
    // 300 rows must take more than one page, or `hojas[1]` below would not be a second page.
    EXPECT_GT(paginas, 1);
    // The page count the report computes for "Page N of M" must equal what pdfinfo counts.
    EXPECT_EQ(paginas, informe.Num_Paginas());
    const QString texto = textoPdf(fichero);
    const QStringList hojas = texto.split(QLatin1Char('\f'));
    // `ASSERT_GE` rather than `EQ`, because a form feed after the last page leaves one more,
    // empty, piece after the split.
    ASSERT_GE(hojas.size(), paginas);
    // The title only on the first page; captions, header and footer on every page.
    EXPECT_TRUE(hojas[0].contains(QStringLiteral("Pets report")));
    EXPECT_FALSE(hojas[1].contains(QStringLiteral("Pets report")));
    for (int n = 0; n < paginas; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(hojas[n].contains(QStringLiteral("Page %1 of %2").arg(n + 1).arg(paginas)));
        EXPECT_TRUE(hojas[n].contains(QStringLiteral("Weight")));
        EXPECT_TRUE(hojas[n].contains(QStringLiteral("Pets (table)")));
        EXPECT_TRUE(hojas[n].contains(QStringLiteral("Printed by the tests")));
    }
    // Every row, in order, and nothing of the hidden column.
    EXPECT_TRUE(texto.contains(QStringLiteral("Pet 1\n")) || texto.contains(QStringLiteral("Pet 1 ")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Pet 300")));
    // Row order is checked on the last two rows only. 299 must come before 300 even when they fall
    // on different pages.
    EXPECT_LT(texto.indexOf(QStringLiteral("Pet 299")), texto.indexOf(QStringLiteral("Pet 300")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Species")));
    // "Dog" only ever appears in the hidden Species column, so finding it would mean hidden data
    // was printed.
    EXPECT_FALSE(texto.contains(QStringLiteral("Dog")));
}

TEST_F(PruebasImprimirGrid, UnaListaVaciaImprimeUnaPaginaConLosTitulos)
{
    auto modelo = lista(0);
    QTableView vista;
    vista.setModel(modelo.get());
    // An empty model with an empty title must still give one page, and the footer counter must
    // read "Page 1 of 1".
    tInformeGrid informe(&vista, textos(QString()));
    const QString fichero = ruta(QStringLiteral("vacia.pdf"));
    ASSERT_TRUE(informe.Guardar_Pdf(fichero));
    EXPECT_EQ(paginasPdf(fichero), 1);
    EXPECT_TRUE(textoPdf(fichero).contains(QStringLiteral("Page 1 of 1")));
}

TEST_F(PruebasImprimirGrid, ElPanelDeRegistroSeImprimeConTitulosMasAnchosSinCambiarLaPantalla)
{
    QStandardItemModel modelo(0, 2);
    auto *general = new QStandardItem(QStringLiteral("General"));
    // One group row "General" with two child rows of label and value. `expandAll` makes the
    // children visible to the print.
    general->appendRow({new QStandardItem(QStringLiteral("Name")), new QStandardItem(QStringLiteral("Coco"))});
    general->appendRow({new QStandardItem(QStringLiteral("Species")), new QStandardItem(QStringLiteral("Dog"))});
    modelo.appendRow({general, new QStandardItem()});
    QTreeView panel;
    panel.setModel(&modelo);
    // The label column is fixed at 100 pixels. The print may widen it, but the panel's own width
    // must be the same afterwards.
    panel.header()->resizeSection(0, 100);
    panel.expandAll();
    const int antes = panel.header()->sectionSize(0);

    const QString fichero = ruta(QStringLiteral("registro.pdf"));
    m_ficheroElegido = fichero;
    // The preview hook presses the PDF command at once. The file is then written to
    // `m_ficheroElegido` through the save-dialog hook.
    Servicios_Impresion().mostrarVista = [&](QPrintPreviewDialog &v) {
        v.findChild<QAction *>(QStringLiteral("BtnCrearPDF"))->trigger();
    };
    EXPECT_TRUE(Imprimir_cxVerticalGrid(&panel, QStringLiteral("Coco"), false));
    EXPECT_EQ(panel.header()->sectionSize(0), antes);
    const QString texto = textoPdf(fichero);
    for (const char *t : {"General", "Name", "Coco", "Species", "Dog", "Page 1 of 1"})
        EXPECT_TRUE(texto.contains(QString::fromLatin1(t))) << t;

    tInformeGrid informe(&panel, textos());
    const QStringList titulos = informe.Titulos();
    // The record panel's report has one title per model column, here label and value.
    ASSERT_EQ(titulos.size(), 2);
}

TEST_F(PruebasImprimirGrid, ElComandoPdfPreguntaAntesDeSustituirYRecuerdaLaCarpeta)
{
    auto modelo = lista(5);
    QTableView vista;
    vista.setModel(modelo.get());
    tInformeGrid informe(&vista, textos());
    const QString fichero = ruta(QStringLiteral("sub/informe.pdf"));
    QDir().mkpath(ruta(QStringLiteral("sub")));
    // Seeds an existing file with known bytes, so the test can tell whether an answer of "no" left
    // it untouched.
    m_carpeta.escribir(QStringLiteral("sub/informe.pdf"), QByteArray("previous"));
    // The remembered folder points to a folder that does not exist, so the first call must offer
    // no folder at all.
    Opciones().DirDocumentos = ruta(QStringLiteral("no-such-folder"));

    // Cancelled dialog: nothing written.
    m_ficheroElegido.clear();
    EXPECT_FALSE(Guardar_Informe_Pdf(informe, nullptr));
    EXPECT_TRUE(m_carpetaOfrecida.isEmpty()) << "a missing folder is not offered";

    // No to the overwrite question leaves the file as it was; the folder is remembered anyway.
    m_ficheroElegido = ruta(QStringLiteral("sub/informe")); // the extension is added
    m_capturas.respuestas << false;
    EXPECT_FALSE(Guardar_Informe_Pdf(informe, nullptr));
    EXPECT_EQ(m_carpeta.leer(QStringLiteral("sub/informe.pdf")), QByteArray("previous"));
    ASSERT_EQ(m_capturas.avisos.size(), 1);
    EXPECT_TRUE(m_capturas.avisos[0].texto.startsWith(QStringLiteral("The selected PDF file already exists:")));
    // The folder is stored even though the save was refused. `fromNativeSeparators` lets the check
    // pass when it is stored with backslashes.
    EXPECT_EQ(QDir::fromNativeSeparators(Opciones().DirDocumentos), ruta(QStringLiteral("sub")));

    m_capturas.respuestas << true;
    EXPECT_TRUE(Guardar_Informe_Pdf(informe, nullptr));
    EXPECT_TRUE(m_carpeta.leer(QStringLiteral("sub/informe.pdf")).startsWith("%PDF"));
    // The third call is offered the folder remembered by the second.
    EXPECT_EQ(QDir::fromNativeSeparators(m_carpetaOfrecida), ruta(QStringLiteral("sub")));
    Q_UNUSED(fichero);
}

TEST_F(PruebasImprimirGrid, UnaHojaDeCalculoSeImprimeSinLimiteYConSuTituloEnLaCabecera)
{
    // 4001 rows is above the list limit, yet a spreadsheet must print with no question and exactly
    // one preview.
    auto modelo = lista(4001);
    QTableView hoja;
    hoja.setModel(modelo.get());
    const QString fichero = ruta(QStringLiteral("hoja.pdf"));
    m_ficheroElegido = fichero;
    Servicios_Impresion().mostrarVista = [&](QPrintPreviewDialog &v) {
        ++m_vistas;
        v.findChild<QAction *>(QStringLiteral("BtnCrearPDF"))->trigger();
    };
    EXPECT_TRUE(Imprimir_cxSpreadSheet(&hoja, QStringLiteral("Weights 2024"), false));
    EXPECT_EQ(m_vistas, 1);
    EXPECT_TRUE(m_capturas.avisos.isEmpty()) << "no record-limit question for a spreadsheet";
    const QStringList hojas = textoPdf(fichero).split(QLatin1Char('\f'));
    // At least two pages are needed to check that the title heads the second page too.
    ASSERT_GE(hojas.size(), 2);
    // The title heads every page instead of standing once on the first.
    EXPECT_TRUE(hojas[0].contains(QStringLiteral("Weights 2024")));
    EXPECT_TRUE(hojas[1].contains(QStringLiteral("Weights 2024")));
}

// The spreadsheet editor's page set-up (the "pagina" property of its printer component) is the
// paper of the printed sheet; without one the report is A4 portrait.
TEST_F(PruebasImprimirGrid, UnaHojaDeCalculoSeImprimeEnElPapelDeSuConfiguracion)
{
    auto modelo = lista(20);
    QWidget ventana;
    auto *hoja = new QTableView(&ventana);
    hoja->setModel(modelo.get());
    QObject impresora;
    // The printer component is a bare QObject; the report reads only its "pagina" property.
    Inicializar_cxSpreadSheet(hoja, &ventana, 0, QStringLiteral("Weights"), &impresora, {}, {});
    Servicios_Impresion().mostrarVista = [&](QPrintPreviewDialog &v) {
        v.findChild<QAction *>(QStringLiteral("BtnCrearPDF"))->trigger();
    };
    const struct
    {
        const char *nombre;
        QVariant pagina;
        QString tamano;
    } casos[] = {
        {"sin-configurar.pdf", QVariant(), QStringLiteral("595 x 842 pts (A4)")},
        {"apaisada.pdf",
         QVariant::fromValue(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter)),
         QStringLiteral("842 x 595 pts (A4)")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Setting an invalid QVariant removes the dynamic property. The first case therefore runs
        // with no page set-up and must fall back to A4 portrait.
        impresora.setProperty("pagina", c.pagina);
        m_ficheroElegido = ruta(QString::fromLatin1(c.nombre));
        EXPECT_TRUE(Imprimir_cxSpreadSheet(hoja, QString(), false));
        // pdfinfo gives the size in points: A4 portrait is 595 x 842, and landscape swaps the two.
        EXPECT_EQ(datoPdf(m_ficheroElegido, QStringLiteral("Page size:")), c.tamano);
    }
}

// ---------------------------------------------------------------------------------------------
// The colours of printed reports

namespace {

// Only Button and Window carry the skin's colours. White text makes the palette look like a dark
// skin.
QPalette paletaPiel(const QColor &boton, const QColor &ventana)
{
    QPalette p;
    p.setColor(QPalette::Button, boton);
    p.setColor(QPalette::Window, ventana);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::WindowText, Qt::white);
    return p;
}

// A grouped list: one group row over two records, and a total under them.
std::unique_ptr<QStandardItemModel> listaAgrupada()
{
    // Row 0 is a group row at level 0 in both columns with the caption "Species: Dog". Rows 1 and
    // 2 are records whose Weight cells are empty.
    auto m = std::make_unique<QStandardItemModel>(3, 2);
    m->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Weight")});
    for (int c = 0; c < 2; ++c) {
        auto *grupo = new QStandardItem;
        // Both cells of row 0 are marked as a group row, so the band spans the whole printed
        // width.
        grupo->setData(int(tTipoFilaAgrupada::Grupo), RolTipoFila);
        grupo->setData(0, RolNivelGrupo);
        grupo->setData(QStringLiteral("Species: Dog"), RolTextoGrupo);
        m->setItem(0, c, grupo);
    }
    m->setItem(1, 0, new QStandardItem(QStringLiteral("Coco")));
    m->setItem(2, 0, new QStandardItem(QStringLiteral("Toby")));
    return m;
}

// How many pixels of the first page of `informe` have exactly `color`.
int pixelesDeColor(tInforme &informe, const QColor &color)
{
    QImage pagina(700, 900, QImage::Format_RGB32);
    // A white canvas, so only what the report paints differs from the background.
    pagina.fill(Qt::white);
    {
        QPainter p(&pagina);
        // `Paginar` lays the report out on the rectangle before page 0 is painted. The painter
        // ends when its scope closes, before any pixel is read.
        informe.Paginar(p, QRectF(0, 0, pagina.width(), pagina.height()));
        informe.Pintar_Pagina(p, 0);
    }
    int n = 0;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x)
            n += pagina.pixelColor(x, y) == color ? 1 : 0;
    return n;
}

} // namespace

TEST(PruebasColoresInforme, LasFilasDeGrupoYLosTitulosSeRellenanConLosColoresDeLaPiel)
{
    struct Caso
    {
        const char *piel;
        QColor boton, ventana;
    };
    // One dark skin and one light one. The dark blue button has HSL lightness (0x70+0x10)/2 = 64
    // of 255, about 0.25, so it must be lightened to print.
    const Caso casos[] = {
        {"dark blue", QColor(0x10, 0x30, 0x70), QColor(0x0C, 0x1C, 0x3C)},
        {"light green", QColor(0xE4, 0xF0, 0xDC), QColor(0xF0, 0xF6, 0xEC)},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.piel);
        auto modelo = listaAgrupada();
        QTableView vista;
        vista.setModel(modelo.get());
        vista.setPalette(paletaPiel(c.boton, c.ventana));
        const tTextosInforme textos = Textos_Informe(&vista, QStringLiteral("Pets"));
        const tColoresInforme &colores = textos.colores;

        // The group row keeps the skin's hue, light enough to print; captions are not lighter.
        EXPECT_NEAR(colores.grupo.hslHueF(), c.boton.hslHueF(), 0.05);
        EXPECT_NE(colores.grupo.red(), colores.grupo.blue()) << "not a neutral grey";
        // The 0.005 allows for rounding of the colour to 8-bit channels.
        EXPECT_GE(colores.titulos.lightnessF(), ClaridadMinimaImpresion - 0.005);
        EXPECT_LE(colores.titulos.lightness(), colores.grupo.lightness());
        // Only a button already at least as light as the print minimum is expected back unchanged,
        // within 3 per channel.
        if (c.boton.lightnessF() >= ClaridadMinimaImpresion) {
            // A light skin prints its own band colour.
            EXPECT_NEAR(colores.grupo.red(), c.boton.red(), 3);
            EXPECT_NEAR(colores.grupo.green(), c.boton.green(), 3);
            EXPECT_NEAR(colores.grupo.blue(), c.boton.blue(), 3);
        }

        // The painted page fills the group row and the captions with those colours, and no
        // longer with the fixed greys (the edges of black text may hit a grey pixel or two).
        tInformeGrid informe(&vista, textos);
        // Two columns at the default width. More than eight pixels of fill per pixel of that width
        // means a band at least about eight pixels tall across the table.
        const int anchoFilas = 2 * vista.horizontalHeader()->defaultSectionSize();
        EXPECT_GT(pixelesDeColor(informe, colores.grupo), anchoFilas * 8);
        EXPECT_GT(pixelesDeColor(informe, colores.titulos), anchoFilas * 8);
        // A quarter of one row's width leaves room for stray pixels at text edges, but not for a
        // whole band of either grey.
        EXPECT_LT(pixelesDeColor(informe, QColor(0xF2, 0xF2, 0xF2)), anchoFilas / 4);
        EXPECT_LT(pixelesDeColor(informe, QColor(0xE4, 0xE4, 0xE4)), anchoFilas / 4);
    }
}

TEST(PruebasColoresInforme, LaCabeceraDeLasFichasImpresasTomaElColorDeLaPiel)
{
    auto modelo = listaAgrupada();
    QTableView vista;
    vista.setModel(modelo.get());
    vista.setPalette(paletaPiel(QColor(0x50, 0x1E, 0x1E), QColor(0x30, 0x14, 0x14)));
    const tTextosInforme textos = Textos_Informe(&vista, QStringLiteral("Album"));
    tDisenoFichas diseno;
    // Column 0 gives each card's caption and column 1 its only field. The three model rows make
    // three cards.
    diseno.columnaTitulo = 0;
    diseno.columnasCampos = {1};
    tInformeFichas informe(modelo.get(), diseno, textos);
    // More than 100 pixels of the skin's colour for each of the three card captions.
    EXPECT_GT(pixelesDeColor(informe, textos.colores.grupo), 3 * 100) << "three card captions";
    EXPECT_LT(pixelesDeColor(informe, QColor(0xE4, 0xE4, 0xE4)), 100) << "no caption band of the fixed grey";
}

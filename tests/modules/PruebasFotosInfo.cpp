// The Pictures album over the sample data: its information panel (the Diary's pages plus the
// basic information, the entry's Diary workbook once the entry has settled, the shared menus),
// the printed cards (layout arithmetic, and the PDF of the preview's command), the report
// command of an empty album, and the filter rule it shares with the Diary.

#include "modules/EntornoModulos.h"

#include "grids/ImprimirFichas.h"
#include "grids/ModeloGrid.h"
#include "grids/VistaFichas.h"
#include "media/FicheroXlsx.h"
#include "media/LibroCalculo.h"
#include "media/VistaHojaCalc.h"
#include "modules/BdPpal.h"
#include "modules/Fotos.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>

using namespace vandolin;

namespace {

// Fixture for the album tests. Every test starts with the album's hints switched on, and every
// test ends with the printing services reset, so substitutes installed by one test cannot reach
// the next.
class PruebasFotosInfo : public pruebas::EntornoModulos
{
protected:
    void SetUp() override
    {
        EntornoModulos::SetUp();
        // Set once the environment is up and before any test body opens an album, so the window
        // reads it when it is built.
        Opciones().VerHintsModuloFotos = true;
    }
    void TearDown() override
    {
        // The substitutes the report tests install capture the test's locals by reference.
        // Replacing them with a default-constructed set before the environment is torn down keeps
        // them from being called once those locals are gone.
        Servicios_Impresion() = tServiciosImpresion();
        EntornoModulos::TearDown();
    }

    // Every test opens the album through this, so each starts from the same settled entry rather
    // than from the state the window has while its opening events are still queued.
    TFormFotos *album()
    {
        TFormFotos *v = abrir<TFormFotos>();
        QCoreApplication::processEvents(); // the first layout and the move to the newest picture
        return v;
    }
    // Makes the entry with a key the album's current one.
    static void irA(TFormFotos &v, qint64 clave)
    {
        // Linear search over the model's rows, comparing keys as integers. The first matching row
        // becomes current, and processing events afterwards lets the panel react to the change
        // before the caller looks at it.
        for (int fila = 0; fila < v.Modelo()->rowCount(); ++fila)
            if (v.Modelo()->Clave(fila).toLongLong() == clave) {
                v.Modelo()->fijarFilaActual(fila);
                QCoreApplication::processEvents();
                return;
            }
        // A non-fatal failure: the test goes on with the current row unchanged, and its later
        // expectations report what that row shows.
        ADD_FAILURE() << "the album does not show entry " << clave;
    }
    // Lowest and highest key among entries with a picture. With two or more pictures in the sample
    // data these are two different entries, which the tests use as a pair to move between. When no
    // picture exists, the null result converts to 0.
    qint64 primeraFoto() { return valor(QStringLiteral("select min(Id) from BdPpal where Imagen is not null")).toLongLong(); }
    qint64 ultimaFoto() { return valor(QStringLiteral("select max(Id) from BdPpal where Imagen is not null")).toLongLong(); }
    void adjuntarHojaCalc(qint64 entrada, const QByteArray &bytes)
    {
        // The empty name and the two constants are the values the count queries of the tests below
        // look for (TipoBlob = 2, pFuncion = 2), so a row added here is the one they count and
        // delete.
        ejecutar(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre, Blob) values (2, 2, ?, '', ?)"),
                 {entrada, bytes});
    }
    // A one-sheet workbook serialised as xlsx bytes, ready to be stored as a blob. The text in
    // cell (0, 0, 0) is what the tests read back to know the workbook was loaded.
    static QByteArray libroPesos()
    {
        tLibroCalculo libro;
        libro.Entrar(0, 0, 0, QStringLiteral("Weight log"));
        libro.Entrar(0, 1, 0, QStringLiteral("12.5"));
        return Bytes_Xlsx(libro);
    }
    // Removes every whitespace character, so text that pdftotext breaks over lines or spaces
    // differently still compares equal: "Walk in\nthe  park" becomes "Walkinthepark".
    static QString sinEspacios(QString texto) { return texto.remove(QRegularExpression(QStringLiteral("\\s"))); }
};

// --- information panel --------------------------------------------------------------------

TEST_F(PruebasFotosInfo, PanelConLasPaginasDelDiarioYLaBasicaTrasLosCampos)
{
    TFormFotos *v = album();
    QTabWidget *paginas = v->pcInfo;
    ASSERT_NE(paginas, nullptr);
    QStringList nombres;
    // Object names in tab order, so both the presence and the relative position of the pages can
    // be checked.
    for (int i = 0; i < paginas->count(); ++i)
        nombres << paginas->widget(i)->objectName();
    for (const char *pagina : {"cxVerticalGrid", "tsInformacion", "tsInfoBasica", "tsNotas", "tsDocRtf", "tsHojaCalc",
                               "tsImagen"})
        EXPECT_TRUE(nombres.contains(QString::fromLatin1(pagina))) << pagina << " in " << nombres.join(", ").toStdString();
    // The basic page must come right after the information page: its index is the information
    // page's plus one.
    EXPECT_EQ(nombres.indexOf(QStringLiteral("tsInfoBasica")), nombres.indexOf(QStringLiteral("tsInformacion")) + 1);
    // Without a remembered state the basic information is shown, in the program's language.
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tsInfoBasica"));
    EXPECT_EQ(paginas->tabText(paginas->currentIndex()), QStringLiteral("Basic information"));
    // The spreadsheet page's tab is found by its object name, not by a fixed position.
    EXPECT_EQ(paginas->tabText(nombres.indexOf(QStringLiteral("tsHojaCalc"))), QStringLiteral("Spreadsheet"));
    EXPECT_NE(v->findChild<QWidget *>(QStringLiteral("BtnAccionInfo")), nullptr);
}

// The information menu keeps one item per page in the pages' order, the basic page's included.
TEST_F(PruebasFotosInfo, ElMenuDeInformacionLlevaACadaPagina)
{
    TFormFotos *v = album();
    QMenu *menu = v->Menu_Info();
    ASSERT_NE(menu, nullptr);
    // Item names and the page each must select. The position check below needs each item to sit at
    // the same index in the menu as its page in the tab widget.
    const struct { const char *item, *pagina; } casos[] = {
        {"OpcInfoDatos", "cxVerticalGrid"}, {"OpcInfoInformacion", "tsInformacion"}, {"OpcInfoBasica", "tsInfoBasica"},
        {"OpcInfoNotas", "tsNotas"},        {"OpcInfoHojaCalc", "tsHojaCalc"},       {"OpcInfoImagen", "tsImagen"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.item);
        QAction *item = menu->findChild<QAction *>(QString::fromLatin1(c.item));
        if (!item) // the items may belong to the window
            item = v->findChild<QAction *>(QString::fromLatin1(c.item));
        // An ASSERT failure here ends the whole test, not just this case; the trace names the item
        // that was not found.
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(v->pcInfo->currentWidget()->objectName(), QString::fromLatin1(c.pagina));
        EXPECT_TRUE(item->isChecked());
        // An item at position 2 of the menu must have opened the page at index 2 of the tab
        // widget, and so on for each item.
        EXPECT_EQ(menu->actions().indexOf(item), v->pcInfo->currentIndex());
    }
}

TEST_F(PruebasFotosInfo, PanelMuestraDescripcionEventoYTamanoDeLaImagen)
{
    TFormFotos *v = album();
    // The album opens on the newest picture, so the first move goes away from it; checking both
    // ends shows the panel following a change of entry.
    for (const qint64 clave : {primeraFoto(), ultimaFoto()}) {
        SCOPED_TRACE(clave);
        irA(*v, clave);
        const QString descripcion = valor(QStringLiteral("select sNombre from BdPpal where Id = ?"), {clave}).toString();
        // The event shown is the name of the entry's group, read through the join on pGrupo.
        const QString evento = valor(QStringLiteral("select g.sNombre from BdPpal p join BdGrupos g on g.Id = p.pGrupo where p.Id = ?"),
                                     {clave}).toString();
        const qint64 bytes = valor(QStringLiteral("select length(Imagen) from BdPpal where Id = ?"), {clave}).toLongLong();
        // A zero length would make the expected size text empty (Texto_Kbytes(0) is empty), so the
        // size check would prove nothing; the entry must hold picture bytes.
        ASSERT_GT(bytes, 0);
        EXPECT_EQ(v->edInfoNombre->text(), descripcion);
        EXPECT_EQ(v->edInfoGrupo->text(), evento);
        auto *etiquetaDescripcion = v->findChild<QLabel *>(QStringLiteral("LblsNombreInfo"));
        auto *tamano = v->findChild<QLabel *>(QStringLiteral("LblTamanoImagenInfo"));
        auto *imagen = v->pcInfo->findChild<QLabel *>(QStringLiteral("Imagen"));
        // All three labels must exist before any of them is dereferenced below.
        ASSERT_TRUE(etiquetaDescripcion && tamano && imagen);
        EXPECT_EQ(etiquetaDescripcion->text(), descripcion);
        // The size label must hold exactly the text Texto_Kbytes gives for the stored byte count.
        EXPECT_EQ(tamano->text(), Texto_Kbytes(bytes));
        EXPECT_FALSE(imagen->pixmap().isNull());
    }
}

// A workbook attached in the Diary (stored under the Diary's module number) is the album's:
// it is read once the entry has settled, read-only, and the next entry never shows it.
TEST_F(PruebasFotosInfo, HojaCalcDelDiarioTrasAsentarseLaEntrada)
{
    // Only the newest picture gets the workbook and the oldest stays without one, so moving
    // between them switches between a loaded viewer and an empty one.
    const qint64 conHoja = ultimaFoto(), sinHoja = primeraFoto();
    adjuntarHojaCalc(conHoja, libroPesos());
    TFormFotos *v = album();
    tVistaHojaCalc *hoja = v->HojaCalc_Info();
    ASSERT_NE(hoja, nullptr);
    // The accessor must return the same widget the panel holds under the object name "cxSSBook".
    EXPECT_EQ(hoja, v->findChild<tVistaHojaCalc *>(QStringLiteral("cxSSBook")));
    EXPECT_TRUE(hoja->Solo_Lectura());

    // The album opens on the newest picture, so it first moves away and then comes back. This
    // makes the arrival at the entry with the workbook a fresh change of entry, whose delayed read
    // can be observed.
    irA(*v, sinHoja);
    irA(*v, conHoja);
    // Right after the move, before the entry has settled, the viewer must still be empty.
    EXPECT_TRUE(hoja->Libro().Esta_Vacio()) << "read before the entry settled";
    // Polls for up to three seconds, processing events, until the delayed read fills the viewer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hoja->Libro().Esta_Vacio(); }, 3000));
    EXPECT_EQ(hoja->Libro().Texto_Mostrado(0, 0, 0), QStringLiteral("Weight log"));

    // Passing over the entry on the way to another leaves nothing of it behind.
    irA(*v, sinHoja);
    // Leaving the entry empties the viewer at once, without waiting for any delay.
    EXPECT_TRUE(hoja->Libro().Esta_Vacio());
    irA(*v, conHoja);
    irA(*v, sinHoja);
    // The entry with the workbook is only passed through. Waiting the full delay plus 200 ms gives
    // a pending read time to fire, and the viewer must still be empty afterwards.
    QTest::qWait(RetardoHojaCalcInfo + 200);
    EXPECT_TRUE(hoja->Libro().Esta_Vacio());
    // None of these moves may raise a warning.
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

// The album's entries keep their spreadsheets under the Diary: the shared commands delete and
// print them from the album as from the Diary.
TEST_F(PruebasFotosInfo, LaHojaCalcDeUnaEntradaSeBorraYSeImprimeDesdeElAlbum)
{
    const qint64 entrada = ultimaFoto();
    adjuntarHojaCalc(entrada, libroPesos());
    TFormFotos *v = album();
    // Away and back, then wait until the workbook is loaded, so the shared commands below act on a
    // viewer that holds it.
    irA(*v, primeraFoto());
    irA(*v, entrada);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v->HojaCalc_Info()->Libro().Esta_Vacio(); }, 3000));

    QStringList impresos;
    // The print service is replaced by a recorder that also checks it receives the album's own
    // viewer.
    Servicios_Comun().imprimirHojaCalc = [&](QWidget *libro, const QString &titulo) {
        EXPECT_EQ(libro, v->HojaCalc_Info());
        impresos << titulo;
    };
    m_comun->Accion(QStringLiteral("AccImprimirHojaCalc"))->trigger();
    ASSERT_EQ(impresos.size(), 1);
    // Only the fixed start of the title is checked; what follows the bracket is not.
    EXPECT_TRUE(impresos[0].startsWith(QStringLiteral("DB Spreadsheet ["))) << impresos[0].toStdString();

    // The deletion asks for confirmation, and this queued answer is yes.
    m_respuestas = {true};
    m_comun->Accion(QStringLiteral("AccEliminarHojaCalc"))->trigger();
    // The workbook's blob row for the entry must be gone from the database.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdBlobs where TipoBlob = 2 and pRegistro = ?"), {entrada}).toInt(), 0);
    // The viewer may empty on a later event, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->HojaCalc_Info()->Libro().Esta_Vacio(); }, 3000));
}

TEST_F(PruebasFotosInfo, HojaCalcIlegibleAvisaYNoSePierde)
{
    const qint64 entrada = ultimaFoto();
    // Bytes that are not an xlsx file, stored as the entry's workbook.
    adjuntarHojaCalc(entrada, QByteArray("not a workbook"));
    TFormFotos *v = album();
    irA(*v, primeraFoto());
    irA(*v, entrada);
    // The failed read is reported through a warning that arrives after the settling delay, hence
    // the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_avisos.isEmpty(); }, 3000));
    EXPECT_TRUE(m_avisos.join('\n').contains(QStringLiteral("Invalid or incompatible data"))) << m_avisos.join('\n').toStdString();
    EXPECT_TRUE(v->HojaCalc_Info()->Libro().Esta_Vacio());
    // A failed read leaves the stored row in place: the count is still one.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdBlobs where pFuncion = 2 and pRegistro = ?"), {entrada}).toInt(), 1);
}

TEST_F(PruebasFotosInfo, LosControlesDelPanelAbrenLosMenusComunes)
{
    TFormFotos *v = album();
    const struct { const char *control, *menu; } casos[] = {
        {"mDocRtf", "MenuDocRtf"}, {"cxSSBook", "MenuHojaCalc"}, {"tsImagen", "MenuImagen"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.control);
        auto *control = v->findChild<QWidget *>(QString::fromLatin1(c.control));
        QMenu *menu = m_comun->Menu(QString::fromLatin1(c.menu));
        ASSERT_NE(control, nullptr);
        ASSERT_NE(menu, nullptr);
        // The control must ask for its menu through the customContextMenuRequested signal.
        EXPECT_EQ(control->contextMenuPolicy(), Qt::CustomContextMenu);
        // Emitting the signal directly has the same effect as a right click at (5, 5) inside the
        // control.
        emit control->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(menu->isVisible());
        // Hidden again so the next case starts with no menu open.
        menu->hide();
    }
}

// The module window's bar and the album's own bar do not both offer the same command.
TEST_F(PruebasFotosInfo, UnaSolaAccionVisiblePorOrden)
{
    TFormFotos *v = album();
    for (const char *nombre : {"AccVerFotos", "AccSupFiltrosCategorias", "AccVentanaInfo"}) {
        int visibles = 0;
        // Every action with that object name is looked at, since the window's bar and the album's
        // bar can each hold one; only their visibility is counted.
        for (QAction *a : v->findChildren<QAction *>(QString::fromLatin1(nombre)))
            visibles += a->isVisible() ? 1 : 0;
        EXPECT_EQ(visibles, 1) << nombre;
    }
}

// --- printed cards ------------------------------------------------------------------------

// Cards fill each line and as many lines as fit; the first page leaves room for the title;
// no card runs into another, the header, the footer or off the page.
TEST(InformeFichas, PaginacionSinSolapes)
{
    // No rows yet. The three columns are used below as the title, the picture and a single field.
    QStandardItemModel modelo(0, 3);
    tTextosInforme textos;
    textos.titulo = QStringLiteral("Pictures");
    textos.fuente = QFont(QStringLiteral("Liberation Sans"), 8);
    // The painter gives the layout a paint device to measure text against; nothing drawn on it is
    // checked.
    QImage lienzo(800, 1100, QImage::Format_RGB32);
    QPainter pintor(&lienzo);
    // A 760 by 1060 page, inset 20 units on every side of the image.
    const QRectF pagina(20, 20, 760, 1060);
    // Two, five and fifteen cards per line cover both wide and narrow cards.
    for (int columnas : {2, 5, 15}) {
        tDisenoFichas diseno;
        diseno.columnaTitulo = 0;
        diseno.columnaImagen = 1;
        diseno.columnasCampos = {2};
        diseno.fichasPorLinea = columnas;
        // A first pass over the empty model, only to learn the capacities: the cards on the first
        // page and the cards on each later page.
        tInformeFichas sondeo(&modelo, diseno, textos);
        sondeo.Paginar(pintor, pagina);
        const int primera = sondeo.Fichas_Primera_Pagina(), resto = sondeo.Fichas_Por_Pagina();
        ASSERT_GT(primera, 0);
        // The first page holds whole lines of cards only.
        EXPECT_EQ(primera % columnas, 0);
        EXPECT_GE(resto, primera) << "the first page holds the title as well";
        // Counts on each side of every page boundary. With 6 cards on the first page and 8 on the
        // others, 1 and 6 cards need one page, 7 and 14 need two, and 15 need three.
        const struct { int fichas, paginas; } casos[] = {
            {1, 1}, {primera, 1}, {primera + 1, 2}, {primera + resto, 2}, {primera + resto + 1, 3}};
        for (const auto &c : casos) {
            SCOPED_TRACE(testing::Message() << columnas << " columns, " << c.fichas << " cards");
            // The model is resized and a new report built for each count, so no layout is reused
            // between cases.
            modelo.setRowCount(c.fichas);
            tInformeFichas informe(&modelo, diseno, textos);
            informe.Paginar(pintor, pagina);
            EXPECT_EQ(informe.Num_Paginas(), c.paginas);
            for (int f = 0; f < c.fichas; ++f) {
                const QRectF r = informe.Rect_Ficha(f);
                // Card rectangles are compared with the single page rectangle, so they are
                // expected in the coordinates of their own page.
                EXPECT_TRUE(pagina.contains(r)) << f;
                // The page starts at 20, so a card must start below 40 and end above 1060 (1080
                // minus 20), leaving room for the header and the footer.
                EXPECT_GT(r.top(), pagina.top() + 20) << "below the page header";
                EXPECT_LT(r.bottom(), pagina.bottom() - 20) << "above the page footer";
                // Only consecutive cards on the same page are checked for overlap; the last card,
                // and a card followed by a page break, have no partner.
                const bool mismaPagina = f + 1 < c.fichas && informe.Pagina_De_Ficha(f + 1) == informe.Pagina_De_Ficha(f);
                EXPECT_FALSE(mismaPagina && r.intersects(informe.Rect_Ficha(f + 1))) << f;
            }
        }
    }
}

// The report command previews the cards; the preview's PDF command writes a file that holds
// every entry's description, its pictures and the page texts.
TEST_F(PruebasFotosInfo, ElInformeDeFichasEnPdf)
{
    // The PDF's text is read with the external pdftotext program; without it the test is skipped
    // rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString fichero = m_carpeta.fichero(QStringLiteral("album.pdf"));
    int vistas = 0;
    // The file chooser is replaced, so the PDF goes to a file in the test's folder without a
    // dialog.
    Servicios_Impresion().pedirFicheroPdf = [&](QWidget *, const QString &) { return fichero; };
    // Instead of showing the preview, the substitute counts the call and presses the preview's PDF
    // button, which writes the file. An ASSERT failure inside the lambda returns only from the
    // lambda.
    Servicios_Impresion().mostrarVista = [&](QPrintPreviewDialog &vista) {
        ++vistas;
        QAction *pdf = vista.findChild<QAction *>(QStringLiteral("BtnCrearPDF"));
        ASSERT_NE(pdf, nullptr);
        pdf->trigger();
    };
    TFormFotos *v = album();
    v->Fijar_Columnas(2);
    QAction *informes = v->findChild<QAction *>(QStringLiteral("AccInformes"));
    // A non-empty album offers the report command.
    ASSERT_TRUE(informes->isEnabled());
    informes->trigger();
    EXPECT_EQ(vistas, 1);
    // The file must exist and not be empty before its text is read.
    ASSERT_TRUE(QFileInfo(fichero).size() > 0);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
    // Kept beside the test program, with the screenshots, for a look at the printed cards.
    const QString capturas = QCoreApplication::applicationDirPath() + QStringLiteral("/capturas");
    QDir().mkpath(capturas);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(capturas + QStringLiteral("/album-fichas.pdf"));
    QFile::copy(fichero, capturas + QStringLiteral("/album-fichas.pdf"));

    QProcess p;
    // With "-" as the output file, pdftotext writes the text to standard output.
    p.start(QStringLiteral("pdftotext"), {fichero, QStringLiteral("-")});
    // Waits up to thirty seconds for the program to finish.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    const QString compacto = sinEspacios(texto);
    // Each row's description must appear somewhere in the text. Both sides lose their whitespace,
    // so a description wrapped over lines still matches.
    const int descripcion = v->Modelo()->Columna_De_Campo(QStringLiteral("sNombre"));
    ASSERT_GT(v->Modelo()->rowCount(), 0);
    for (int fila = 0; fila < v->Modelo()->rowCount(); ++fila) {
        const QString d = v->Modelo()->Valor(fila, descripcion).toString();
        EXPECT_TRUE(compacto.contains(sinEspacios(d))) << fila << ": " << d.toStdString();
    }
    // The page footer's text, as the English program writes it.
    EXPECT_TRUE(texto.contains(QStringLiteral("Page 1 of"))) << texto.left(400).toStdString();
    // The module's name appears in the printed text as the report's title.
    EXPECT_TRUE(texto.contains(Nombre_Modulo(Funcion::Fotos)));

    // The image check runs only when pdfimages is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty()) {
        QProcess imagenes;
        imagenes.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), fichero});
        ASSERT_TRUE(imagenes.waitForFinished(30000));
        // The output is trimmed first, so a final newline does not count as a line.
        const int lineas = QString::fromUtf8(imagenes.readAllStandardOutput()).trimmed().split('\n').size();
        EXPECT_GE(lineas - 2, v->Modelo()->rowCount()) << "a picture on every card"; // two heading lines
    }
}

TEST_F(PruebasFotosInfo, ElAlbumVacioNoOfreceElInforme)
{
    int vistas = 0;
    // Counts any preview that would be shown.
    Servicios_Impresion().mostrarVista = [&](QPrintPreviewDialog &) { ++vistas; };
    TFormFotos *v = album();
    QAction *informes = v->findChild<QAction *>(QStringLiteral("AccInformes"));
    ASSERT_TRUE(informes->isEnabled());
    // A text that no description contains, so the filter leaves the album empty.
    v->edFiltroCampo->setText(QStringLiteral("no entry is called this"));
    v->Aplicar_Filtros();
    ASSERT_EQ(v->Modelo()->rowCount(), 0);
    // With no rows, the report command is switched off.
    EXPECT_FALSE(informes->isEnabled());
    // Even when asked directly, an empty album prints nothing and asks nothing.
    v->Comando_Registro(ComandoRegistro::Informe);
    EXPECT_EQ(vistas, 0);
    // No question is asked either.
    EXPECT_TRUE(m_preguntas.isEmpty());

    // Taking the filters away refills the album and turns the command back on.
    v->Suprimir_Filtros();
    EXPECT_TRUE(informes->isEnabled());
}

// The commands of the record dialogs do nothing in the album.
TEST_F(PruebasFotosInfo, SinEdicionDeRegistros)
{
    TFormFotos *v = album();
    const qint64 antes = valor(QStringLiteral("select count(*) from BdPpal")).toLongLong();
    // Each command is sent straight to the window, bypassing any button or menu item that might be
    // disabled.
    for (auto comando : {ComandoRegistro::Anadir, ComandoRegistro::Editar, ComandoRegistro::Copiar, ComandoRegistro::Eliminar})
        v->Comando_Registro(comando);
    // The number of Diary rows is unchanged after all four commands.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdPpal")).toLongLong(), antes);
    EXPECT_TRUE(m_preguntas.isEmpty()) << m_preguntas.join('\n').toStdString();
    // None of the commands left a dialog open.
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
}

// --- the filter rule shared with the Diary --------------------------------------------------

TEST_F(PruebasFotosInfo, ReglaDeFiltroDelDiario)
{
    const tDialecto &d = m_datos->DbBds()->dialecto();
    // The expected strings write %Y where the dialect's expression for the year of Fecha goes, so
    // the cases hold for whichever dialect the database uses.
    const QString anio = d.Extraer_Anio(QStringLiteral("Fecha"));
    // A zero pet, group or year and an empty text each add no condition. The conditions present
    // are joined with " and ", each in parentheses, in the order pet, group, year, text. The text
    // is upper-cased and matched anywhere, a quote in it is doubled, and a % in it is escaped with
    // ! and an escape clause added.
    const struct { qint64 mascota, grupo; int anio; const char *texto, *esperado; } casos[] = {
        {0, 0, 0, "", ""},
        {3, 0, 0, "", "(pMascota = 3)"},
        {3, 7, 0, "", "(pMascota = 3) and (pGrupo = 7)"},
        {0, 0, 2020, "", "(%Y = 2020)"},
        {0, 7, 0, "vac", "(pGrupo = 7) and (upper(sNombre) like '%VAC%')"},
        {0, 0, 0, "o'Brien", "(upper(sNombre) like '%O''BRIEN%')"},
        {0, 0, 0, "50%", "(upper(sNombre) like '%50!%%' escape '!')"},
    };
    for (const auto &c : casos) {
        // Only "%Y" is replaced; the % signs of the like patterns stay as they are.
        const QString esperado = QString::fromLatin1(c.esperado).replace(QStringLiteral("%Y"), anio);
        EXPECT_EQ(Filtro_Modulo_Diario(d, c.mascota, c.grupo, c.anio, QString::fromLatin1(c.texto)), esperado) << c.esperado;
    }
}

// The same choices in the Diary's filter bar and in the album's give the same condition.
TEST_F(PruebasFotosInfo, ElAlbumYElDiarioFiltranIgual)
{
    // A pet and a group taken from entries with a picture, so both keys exist in the sample data
    // and the filter lists offer them.
    const qint64 mascota = valor(QStringLiteral("select pMascota from BdPpal where Imagen is not null limit 1")).toLongLong();
    const qint64 grupo =
        valor(QStringLiteral("select pGrupo from BdPpal where Imagen is not null and pMascota = ? limit 1"), {mascota}).toLongLong();
    // The text holds both wildcards of like, so both windows must escape _ and % in the same way.
    const QString texto = QStringLiteral("a_b%");

    auto *diario = abrir<TFormBdPpal>();
    // Sets the Diary's pet and group lists by their keys. An index of -1 from findData would leave
    // nothing selected, which the ASSERT catches.
    for (const auto &[nombre, clave] : {std::pair{"luFiltroMascota", mascota}, std::pair{"luFiltroGrupo", grupo}}) {
        auto *lista = diario->findChild<QComboBox *>(QString::fromLatin1(nombre));
        ASSERT_NE(lista, nullptr);
        lista->setCurrentIndex(lista->findData(clave));
        ASSERT_GE(lista->currentIndex(), 0) << nombre;
    }
    auto *anios = diario->findChild<QComboBox *>(QStringLiteral("cbFiltroAnio"));
    // The Diary's year list is chosen by position, PrimerAnioFiltro being the year of its first
    // item, while the album's is found by its data.
    anios->setCurrentIndex(2020 - PrimerAnioFiltro);
    diario->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"))->setText(texto);
    diario->Aplicar_Filtros();
    // The condition the Diary built, kept to compare with the album's.
    const QString delDiario = m_datos->sFiltroPpal;
    ASSERT_FALSE(delDiario.isEmpty());

    TFormFotos *v = album();
    v->luFiltroMascota->setCurrentIndex(v->luFiltroMascota->findData(mascota));
    v->luFiltroGrupo->setCurrentIndex(v->luFiltroGrupo->findData(grupo));
    v->cbFiltroAnio->setCurrentIndex(v->cbFiltroAnio->findData(2020));
    v->edFiltroCampo->setText(texto);
    v->Aplicar_Filtros();
    EXPECT_EQ(m_datos->sFiltroFotos, delDiario);
}

} // namespace

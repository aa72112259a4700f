// The popup menus and the information panel of the Pets and Diary windows over a copy of the
// sample databases: which menu each control opens and which of its items are offered (records,
// content, rights of a multi-user install), the spreadsheet page that reads the record's workbook
// once the record has settled and again after the workbook changes, a workbook attached through
// the Pictures query that the Diary finds, and the window's own toolbar submenu.

#include "modules/EntornoModulos.h"

#include "grids/ModeloGrid.h"
#include "grids/VistaVertical.h"
#include "media/FicheroXlsx.h"
#include "media/VistaHojaCalc.h"
#include "modules/BdPpal.h"
#include "modules/Mascotas.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace vandolin;

// Takes the links the program hands to the desktop.
class ReceptorVinculos : public QObject
{
    Q_OBJECT
public:
    // Each link handed to abrir is appended in order of arrival, so the last test can compare the
    // whole list, duplicates included.
    QList<QUrl> vinculos;
public Q_SLOTS:
    // QDesktopServices::setUrlHandler is given this method by its name "abrir" and calls it by
    // that name, so it must stay a slot with a single const QUrl & parameter.
    void abrir(const QUrl &vinculo) { vinculos << vinculo; }
};

namespace {

// Adds to the module test environment some helpers to open popup menus, switch the install kind,
// write workbook attachments and read the information panel's spreadsheet page.
class PruebasMenusModulos : public pruebas::EntornoModulos
{
protected:
    void TearDown() override
    {
        // Runs before the base TearDown so that a test that switched to a multi-user install does
        // not leave the marker file behind for later tests. For a single-user install the call
        // returns at once.
        fijarMultiusuario(false);
        pruebas::EntornoModulos::TearDown();
    }

    // Reads the first value of a query as an integer. A null result, such as min(Id) over no rows,
    // reads as 0, which is why some tests assert the key is above 0.
    qint64 clave(const QString &sql) { return valor(sql).toLongLong(); }

    // Right-clicks a control; the popup menu it opened (null when none), closed again.
    static QMenu *clicDerecho(QWidget *control)
    {
        if (!control)
            return nullptr;
        // Scroll areas such as QTextEdit and QTableView take context menu events on their viewport
        // and not on the frame, so the event goes there.
        auto *area = qobject_cast<QAbstractScrollArea *>(control);
        QWidget *destino = area ? area->viewport() : control;
        // A point just inside the top-left corner, in the target's own coordinates. Its global
        // position is derived with mapToGlobal, as a real right-click would carry both.
        const QPoint punto(5, 5);
        QContextMenuEvent evento(QContextMenuEvent::Mouse, punto, destino->mapToGlobal(punto));
        // sendEvent delivers the event synchronously, so any menu the handler popped up is already
        // the active popup on the next line.
        QApplication::sendEvent(destino, &evento);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Hiding only closes the popup: the pointer stays usable for reading its name and actions,
        // and the next right-click starts with no popup open.
        if (menu)
            menu->hide();
        return menu;
    }

    // The items of a menu that were enabled when it opened, by action name.
    static QStringList ofrecidos(const QMenu *menu)
    {
        QStringList r;
        // A null menu yields an empty list, so "no menu" and "a menu with nothing enabled" compare
        // the same. The menu's own action order is kept, so comparisons are order-sensitive.
        if (menu)
            for (const QAction *a : menu->actions())
                if (!a->isSeparator() && a->isEnabled() && a->isVisible())
                    r << a->objectName();
        return r;
    }

    // Switches the install kind by the marker file beside the program.
    void fijarMultiusuario(bool activo)
    {
        // The marker is named after the program with a ".mu" suffix and sits in the program's
        // folder.
        const QString marcador = Carpeta_Programa() + QLatin1Char('/') + Nombre_Programa(false) + QStringLiteral(".mu");
        // When the install is already of the requested kind nothing is done, which makes repeated
        // calls and the call in TearDown cheap.
        if (activo == Es_Multiusuario())
            return;
        if (activo)
            QFile(marcador).open(QIODevice::WriteOnly);
        else
            QFile::remove(marcador);
        // The install kind is only read during program initialisation, so it is run again. The
        // user folder is saved before and set back after, so the test keeps working in the folder
        // it had.
        const QString usuario = Carpeta_Usuario();
        EntornoPrograma entorno;
        entorno.ficheroPrograma = Fichero_Programa();
        Inicializar_Programa(entorno);
        Establecer_Carpeta_Usuario(usuario);
        // Fails the test when the marker was not honoured after initialisation.
        ASSERT_EQ(Es_Multiusuario(), activo);
    }

    // A small workbook as stored in the attachments.
    static QByteArray libro(const QString &a1, double b1)
    {
        tLibroCalculo l;
        // Puts the text in A1 (sheet 0, row 0, column 0) and the number in B1. For example,
        // libro("Vacuna", 42.5) is read back as "Vacuna" and "42.5".
        l.Entrar(0, 0, 0, a1);
        l.Entrar(0, 0, 1, QString::number(b1));
        // Recalculates before serialising, so the stored file holds computed values.
        l.Recalcular();
        return Bytes_Xlsx(l);
    }

    void adjuntar(int funcion, qint64 registro, const QByteArray &bytes)
    {
        // The three values are bound in order to the three placeholders.
        ejecutar(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre, Blob) values (2, ?, ?, '', ?)"),
                 {funcion, registro, bytes});
    }

    // The cells the panel's book shows, compared with the record's stored workbook.
    static void esperarLibro(tFormModulo &v)
    {
        // Waits the panel's read delay plus a 150 ms margin, so the delayed read has run before
        // the book is checked.
        QTest::qWait(RetardoHojaCalcInfo + 150);
        ASSERT_NE(v.Libro_Info(), nullptr);
    }

    static void mostrarPagina(tFormModulo &v, const char *nombre)
    {
        QTabWidget *p = v.Paginas_Info();
        // The page is looked up by object name among the tab widget's descendants.
        p->setCurrentWidget(p->findChild<QWidget *>(QString::fromLatin1(nombre)));
    }

    // A control of the window itself: the panel's first (the record dialog, a child of the
    // window, has controls of the same names).
    static QWidget *control(const tFormModulo &v, const char *nombre)
    {
        const QString n = QString::fromLatin1(nombre);
        if (QWidget *w = v.Paginas_Info()->findChild<QWidget *>(n))
            return w;
        // Falls back to the whole window for controls outside the panel, such as the edition and
        // filter toolbars.
        return v.findChild<QWidget *>(n);
    }

    static QString celda(const tFormModulo &v, int fila, int columna)
    {
        const tModeloHojaCalc *m = v.Libro_Info()->Modelo();
        // Reads the display text from the book's model, so what is compared is the shown text,
        // e.g. "42.5" for the number 42.5.
        return m->data(m->index(fila, columna), Qt::DisplayRole).toString();
    }
};

// Every cell of the stored workbook of a record, as its text.
QMap<QPair<int, int>, QString> Celdas_Guardadas(const QByteArray &bytes)
{
    tLibroCalculo l;
    QMap<QPair<int, int>, QString> r;
    // Bytes that cannot be read as a workbook give an empty map.
    if (!Leer_Xlsx(bytes, l))
        return r;
    // Only the first sheet is walked. Its keys are visited in sorted order, and each key packs a
    // row and a column that the two static helpers unpack.
    for (qint64 k : l.Hoja(0).Claves_Ordenadas()) {
        const int f = tHojaCalculo::Fila_De_Clave(k), c = tHojaCalculo::Columna_De_Clave(k);
        const QString t = l.Texto_Mostrado(0, f, c);
        // Cells whose shown text is empty are left out, so only visible cells are compared.
        if (!t.isEmpty())
            r.insert({f, c}, t);
    }
    return r;
}

} // namespace

TEST_F(PruebasMenusModulos, CadaControlAbreSuMenu)
{
    auto *v = abrir<TFormMascotas>();
    // Toolbars have no panel page. Both of them open the same menu, the one that shows or hides
    // bars.
    const struct { const char *control; const char *pagina; const char *menu; } casos[] = {
        {"mDocRtf", "tsDocRtf", "MenuDocRtf"},
        {"cxSSBook", "tsHojaCalc", "MenuHojaCalc"},
        {"Imagen", "tsImagen", "MenuImagen"},
        {"dxBarEdicion", nullptr, "OpcVerBarras"},
        {"dxBarFiltros", nullptr, "OpcVerBarras"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.control);
        // The page is brought to the front first so its control is on show when clicked.
        if (c.pagina)
            mostrarPagina(*v, c.pagina);
        // Qualified because the local variable's name is already in scope in its own initializer.
        // An unqualified call would refer to the variable being declared.
        QWidget *control = PruebasMenusModulos::control(*v, c.control);
        // The book is clicked on its cells, as the user does.
        if (auto *libro = qobject_cast<tVistaHojaCalc *>(control))
            control = libro->Tabla();
        const QMenu *menu = clicDerecho(control);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(c.menu));
    }
    // The tabs of the panel open the information menu.
    const QMenu *info = clicDerecho(v->Paginas_Info()->tabBar());
    ASSERT_NE(info, nullptr);
    // Compares pointers: the tab bar must open the window's own information menu, not some other
    // menu with the same items.
    EXPECT_EQ(info, v->Menu_Info());
}

TEST_F(PruebasMenusModulos, MenuDelDocumentoSegunRegistroYContenido)
{
    const qint64 conDocumento = clave(QStringLiteral("select min(Id) from BdMascotas"));
    const qint64 sinDocumento = clave(QStringLiteral("select max(Id) from BdMascotas"));
    // Two distinct records are needed: the lowest id gets a short RTF document and the highest has
    // its document cleared.
    ASSERT_NE(conDocumento, sinDocumento);
    ejecutar(QStringLiteral("update BdMascotas set mDocRtf = ? where Id = ?"),
             {QByteArray("{\\rtf1\\ansi Vacunas al dia\\par}"), conDocumento});
    ejecutar(QStringLiteral("update BdMascotas set mDocRtf = null where Id = ?"), {sinDocumento});
    auto *v = abrir<TFormMascotas>();
    mostrarPagina(*v, "tsDocRtf");
    auto *doc = qobject_cast<QTextEdit *>(control(*v, "mDocRtf"));
    ASSERT_NE(doc, nullptr);
    // The panel's document cannot be typed into; changes go through the menu's actions.
    EXPECT_TRUE(doc->isReadOnly());
    const QStringList todos{QStringLiteral("AccVerDocRtf"), QStringLiteral("AccEditarDocRtf"),
                            QStringLiteral("AccEliminarDocRtf"), QStringLiteral("AccImprimirDocRtf")};
    const struct { const char *caso; qint64 mascota; QStringList esperados; } casos[] = {
        {"no document: only edit", sinDocumento, {QStringLiteral("AccEditarDocRtf")}},
        {"a document: everything", conDocumento, todos}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Moving the current record first, since the offered items are expected to follow that
        // record's content.
        ASSERT_TRUE(v->Ir_A_Clave(c.mascota));
        EXPECT_EQ(ofrecidos(clicDerecho(doc)), c.esperados);
    }
    // After the loop the current record is the one with a document, so the panel must show its
    // text.
    EXPECT_FALSE(doc->toPlainText().isEmpty()) << "the panel shows the pet's document";

    // No records left by the filter: nothing is offered.
    QTest::keyClicks(v->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo")), QStringLiteral("zzqxw"));
    // Waits out the name filter's delay plus 200 ms, so the filter has been applied before the row
    // count is read.
    QTest::qWait(RetardoFiltroNombre + 200);
    ASSERT_EQ(v->Modelo()->rowCount(), 0);
    // With no rows left there is no current record, and the menu offers nothing at all.
    EXPECT_EQ(ofrecidos(clicDerecho(doc)), QStringList());
}

TEST_F(PruebasMenusModulos, DerechosDeUnaInstalacionMultiusuario)
{
    const qint64 toby = clave(QStringLiteral("select Id from BdMascotas where sNombre = 'Toby'"));
    ejecutar(QStringLiteral("update BdMascotas set mDocRtf = ? where Id = ?"), {QByteArray("{\\rtf1 Peso\\par}"), toby});
    auto *v = abrir<TFormMascotas>();
    ASSERT_TRUE(v->Ir_A_Clave(toby));
    bool conectado = true;
    tDerechos derechos;
    // Both services capture the locals by reference, so each pass only changes conectado and
    // derechos, and the next menu sees the new values.
    Servicios_Principal().conectado = [&] { return conectado; };
    Servicios_Principal().derechosUsuario = [&] { return derechos; };
    // The switch happens after the services are set; TearDown switches back.
    fijarMultiusuario(true);

    const struct { const char *caso; bool conectado; bool modificar, imprimir; QStringList esperados; } casos[] = {
        {"print right only", true, false, true, {QStringLiteral("Imprimir")}},
        {"modify right only", true, true, false, {QStringLiteral("Ver"), QStringLiteral("Editar"), QStringLiteral("Eliminar")}},
        {"not connected", false, true, true, {}}};
    const struct { const char *control, *pagina, *sufijo; } menus[] = {{"mDocRtf", "tsDocRtf", "DocRtf"},
                                                                      {"cxSSBook", "tsHojaCalc", "HojaCalc"}};
    for (const auto &c : casos)
        for (const auto &m : menus) {
            SCOPED_TRACE(std::string(c.caso) + " / " + m.control);
            conectado = c.conectado;
            // Rights are reset to their defaults each pass and only the two tested rights are then
            // set.
            derechos = tDerechos();
            derechos.modificar = c.modificar;
            derechos.imprimir = c.imprimir;
            mostrarPagina(*v, m.pagina);
            QWidget *objetivo = control(*v, m.control);
            if (auto *libro = qobject_cast<tVistaHojaCalc *>(objetivo))
                objetivo = libro->Tabla();
            QStringList esperados;
            for (const QString &e : c.esperados)
                esperados << QStringLiteral("Acc") + e + QString::fromLatin1(m.sufijo);
            EXPECT_EQ(ofrecidos(clicDerecho(objetivo)), esperados);
        }
}

TEST_F(PruebasMenusModulos, HojaDeCalculoDelPanelTrasLaPausa)
{
    const qint64 toby = clave(QStringLiteral("select Id from BdMascotas where sNombre = 'Toby'"));
    // Toby's stored workbook is read directly from the attachments table, independently of the
    // window.
    const QMap<QPair<int, int>, QString> guardadas = Celdas_Guardadas(
        valor(QStringLiteral("select Blob from BdBlobs where TipoBlob = 2 and pFuncion = 1 and pRegistro = ?"), {toby})
            .toByteArray());
    ASSERT_FALSE(guardadas.isEmpty()) << "the sample pet keeps a workbook";
    // The lowest pet id with no attachment under the same function, used as the pet without a
    // workbook.
    const qint64 otra = clave(QStringLiteral("select min(Id) from BdMascotas where Id not in "
                                             "(select pRegistro from BdBlobs where pFuncion = 1)"));
    auto *v = abrir<TFormMascotas>();
    mostrarPagina(*v, "tsHojaCalc");
    tVistaHojaCalc *libro = v->Libro_Info();
    ASSERT_NE(libro, nullptr);
    EXPECT_TRUE(libro->Solo_Lectura());

    // Stepping through the records reads no workbook until the list rests.
    ASSERT_TRUE(v->Ir_A_Clave(otra));
    QTest::qWait(RetardoHojaCalcInfo / 3);
    ASSERT_TRUE(v->Ir_A_Clave(toby));
    QTest::qWait(RetardoHojaCalcInfo / 3);
    EXPECT_EQ(v->Clave_HojaCalc_Info(), -1);
    EXPECT_TRUE(libro->Libro().Esta_Vacio());
    esperarLibro(*v);
    EXPECT_EQ(v->Clave_HojaCalc_Info(), toby);
    // Every visible stored cell must show the same text in the panel. A failure names the cell by
    // its reference.
    for (auto it = guardadas.cbegin(); it != guardadas.cend(); ++it)
        EXPECT_EQ(celda(*v, it.key().first, it.key().second), it.value())
            << Referencia_Celda(it.key().first, it.key().second).toStdString();
    const QModelIndex a1 = libro->Modelo()->index(0, 0);
    // The panel's book is read-only down to its model: A1 has no editable flag.
    EXPECT_FALSE(libro->Modelo()->flags(a1) & Qt::ItemIsEditable);
    // The tab's mark is 0 here, with a workbook, and -1 below for the pet without one.
    EXPECT_EQ(TFormComun::Marca_Tab(v->findChild<QWidget *>(QStringLiteral("tsHojaCalc"))), 0);

    // A pet without one: an empty page, no marker.
    ASSERT_TRUE(v->Ir_A_Clave(otra));
    // Checked right after the move, before the delay, so the previous pet's cells are already
    // cleared.
    EXPECT_TRUE(libro->Libro().Esta_Vacio()) << "the other pet's workbook is not left on show";
    esperarLibro(*v);
    EXPECT_EQ(v->Clave_HojaCalc_Info(), otra);
    EXPECT_TRUE(libro->Libro().Esta_Vacio());
    EXPECT_EQ(TFormComun::Marca_Tab(v->findChild<QWidget *>(QStringLiteral("tsHojaCalc"))), -1);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasMenusModulos, HojaAdjuntadaDesdeFotosSeVeEnElDiario)
{
    // An entry with an image, so the Pictures query can be positioned on it. The check on the next
    // line guards against a null min reading as 0.
    const qint64 entrada = clave(QStringLiteral("select min(Id) from BdPpal where Imagen is not null"));
    ASSERT_GT(entrada, 0);
    // The editor stores what it is given, as the spreadsheet editor does.
    tParametrosHojaCalc recibidos;
    // Stands in for the spreadsheet editor: it records the parameters it gets and stores a fixed
    // workbook for that function and record, as a save would.
    Servicios_Comun().editarHojaCalc = [&](const tParametrosHojaCalc &p) {
        recibidos = p;
        adjuntar(p.funcion, p.registro, libro(QStringLiteral("Vacuna"), 42.5));
        return true;
    };
    tDataset *fotos = m_datos->QryFotos;
    // The Pictures query is opened only if needed, then placed on the entry. The record given to
    // the editor is expected to be the located one.
    if (!fotos->activo())
        fotos->Abrir();
    ASSERT_TRUE(fotos->Localizar_Clave(entrada));
    ASSERT_TRUE(m_comun->Abrir_HojaCalc(2, fotos));
    // Attachments made from Pictures are filed under the Diary, so the Diary window must find
    // them.
    EXPECT_EQ(recibidos.funcion, Funcion::Diario) << "the Pictures module keeps its attachments under the Diary";
    EXPECT_EQ(recibidos.registro, entrada);

    auto *v = abrir<TFormBdPpal>();
    mostrarPagina(*v, "tsHojaCalc");
    ASSERT_TRUE(v->Ir_A_Clave(entrada));
    esperarLibro(*v);
    EXPECT_EQ(celda(*v, 0, 0), QStringLiteral("Vacuna"));
    EXPECT_EQ(celda(*v, 0, 1), QStringLiteral("42.5"));
    EXPECT_EQ(TFormComun::Marca_Tab(v->findChild<QWidget *>(QStringLiteral("tsHojaCalc"))), 0);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasMenusModulos, ElPanelSigueAlEditarYBorrarLaHoja)
{
    const qint64 entrada = clave(QStringLiteral("select min(Id) from BdPpal"));
    auto *v = abrir<TFormBdPpal>();
    mostrarPagina(*v, "tsHojaCalc");
    ASSERT_TRUE(v->Ir_A_Clave(entrada));
    esperarLibro(*v);
    // The first entry starts with no workbook, so the edit below creates one.
    ASSERT_TRUE(v->Libro_Info()->Libro().Esta_Vacio());

    int modo = -1;
    Servicios_Comun().editarHojaCalc = [&](const tParametrosHojaCalc &p) {
        modo = p.modo;
        adjuntar(p.funcion, p.registro, libro(QStringLiteral("Peso"), 7));
        return true;
    };
    // Cleared first, so the later check proves the edit set it.
    m_datos->fRefrescarFotos = false;
    m_comun->Accion(QStringLiteral("AccEditarHojaCalc"))->trigger();
    EXPECT_EQ(modo, 2) << "a record without a spreadsheet gets a new one";
    esperarLibro(*v);
    EXPECT_EQ(celda(*v, 0, 0), QStringLiteral("Peso"));
    EXPECT_TRUE(m_datos->fRefrescarFotos) << "the Pictures window reads the change when it is shown";

    // Deleting it (after the question) empties the page; a No keeps it.
    m_respuestas = {false};
    m_comun->Accion(QStringLiteral("AccEliminarHojaCalc"))->trigger();
    esperarLibro(*v);
    EXPECT_EQ(celda(*v, 0, 0), QStringLiteral("Peso"));
    m_respuestas = {true};
    m_comun->Accion(QStringLiteral("AccEliminarHojaCalc"))->trigger();
    // The last question asked must be the delete confirmation.
    EXPECT_EQ(m_preguntas.last(), QStringLiteral("Do you want to delete the spreadsheet?"));
    esperarLibro(*v);
    EXPECT_TRUE(v->Libro_Info()->Libro().Esta_Vacio());
    // No attachment rows remain for the entry under that function.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdBlobs where pFuncion = 2 and pRegistro = ?"), {entrada}).toLongLong(), 0);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasMenusModulos, VerBarrasOcultaYMuestraLaBarra)
{
    auto *v = abrir<TFormBdPpal>();
    QMenu *menu = v->Menu_Ver_Barras();
    ASSERT_NE(menu, nullptr);
    // The menu is filled when it is about to show, so the signal is emitted by hand before reading
    // its items.
    emit menu->aboutToShow();
    QStringList items;
    for (const QAction *a : menu->actions())
        items << a->text();
    // Exactly three items, in this order.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Title toolbar"), QStringLiteral("Edition toolbar"),
                                  QStringLiteral("Filters toolbar")}))
        << "the window has no groups toolbar";
    const struct { const char *item, *barra; } casos[] = {{"OpcVerBarraTitulo", "dxBarTitulo"},
                                                          {"OpcVerBarraEdicion", "dxBarEdicion"},
                                                          {"OpcVerBarraFiltros", "dxBarFiltros"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.item);
        auto *barra = v->findChild<QToolBar *>(QString::fromLatin1(c.barra));
        ASSERT_NE(barra, nullptr);
        // Twice: hidden then shown again, or the other way round for a bar hidden by the settings.
        for (int vez = 0; vez < 2; ++vez) {
            // The bar's own hidden flag gives the state before the toggle.
            const bool visible = !barra->isHidden();
            // Emitted again on each pass so the checks are rebuilt from the bars' current state.
            emit menu->aboutToShow();
            QAction *item = menu->findChild<QAction *>(QString::fromLatin1(c.item));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isChecked(), visible) << "the check shows the bar's state";
            // Triggering flips the bar and its check. Two passes bring the bar back to where it
            // started.
            item->trigger();
            EXPECT_EQ(barra->isVisible(), !visible);
            EXPECT_EQ(item->isChecked(), !visible);
        }
    }
}

TEST_F(PruebasMenusModulos, MenuDeInformacionYPaginas)
{
    auto *v = abrir<TFormMascotas>();
    QMenu *info = v->Menu_Info();
    auto *submenu = v->findChild<QMenu *>(QStringLiteral("OpcMenuVentanaInfo"));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(submenu, nullptr);
    // Both menus hold the very same QAction objects.
    EXPECT_EQ(submenu->actions(), info->actions());
    QTabWidget *paginas = v->Paginas_Info();
    // One item per panel page.
    ASSERT_EQ(info->actions().size(), paginas->count());
    EXPECT_EQ(paginas->tabText(2), QStringLiteral("Notes")) << "tab captions come from the menu";
    for (int i = 0; i < paginas->count(); ++i) {
        SCOPED_TRACE(i);
        QAction *item = info->actions().at(i);
        // Each item's tag is its page index.
        EXPECT_EQ(Tag_Componente(item), i);
        item->trigger();
        EXPECT_EQ(paginas->currentIndex(), i);
        EXPECT_TRUE(item->isChecked());
    }
    // Changing the page checks its item.
    paginas->setCurrentIndex(1);
    EXPECT_TRUE(info->actions().at(1)->isChecked());
    EXPECT_FALSE(info->actions().at(0)->isChecked());
    // Triggering this action from page 1 leaves item 2, the Notes page, checked.
    v->findChild<QAction *>(QStringLiteral("AccVentanaInfo"))->trigger();
    EXPECT_TRUE(info->actions().at(2)->isChecked());
}

TEST_F(PruebasMenusModulos, ElVinculoDelPanelSeAbreDesdeSuBotonYDesdeElGridVertical)
{
    ReceptorVinculos receptor;
    // Links with this scheme go to the receiver instead of the desktop. The handler is removed
    // again before the check, while the receiver still exists.
    QDesktopServices::setUrlHandler(QStringLiteral("vandolinprueba"), &receptor, "abrir");
    const qint64 conVinculo = clave(QStringLiteral("select min(Id) from BdPpal"));
    const qint64 sinVinculo = clave(QStringLiteral("select max(Id) from BdPpal"));
    ejecutar(QStringLiteral("update BdPpal set mVinculo = 'vandolinprueba://vacunas' where Id = ?"), {conVinculo});
    ejecutar(QStringLiteral("update BdPpal set mVinculo = null where Id = ?"), {sinVinculo});
    auto *v = abrir<TFormBdPpal>();
    auto *boton = v->findChild<QToolButton *>(QStringLiteral("BtnAccionInfo"));
    ASSERT_NE(boton, nullptr);
    tVistaVertical *vertical = v->Grid_Vertical();
    const int fila = vertical->Fila_De_Campo(QStringLiteral("mVinculo"));
    ASSERT_GE(fila, 0);
    // The link field's row in the vertical grid is edited with a button.
    EXPECT_EQ(vertical->fila(fila).editor, tEditorFila::Boton);

    ASSERT_TRUE(v->Ir_A_Clave(sinVinculo));
    // The panel's button is disabled for a record whose link is null.
    EXPECT_FALSE(boton->isEnabled()) << "nothing to run without a link";
    ASSERT_TRUE(v->Ir_A_Clave(conVinculo));
    EXPECT_TRUE(boton->isEnabled());
    // The panel button and the link row's button each open the link once, giving two entries. The
    // signal for a different row adds nothing.
    boton->click();
    emit vertical->botonPulsado(fila);
    emit vertical->botonPulsado(fila == 0 ? 1 : 0); // another row's button runs nothing
    QDesktopServices::unsetUrlHandler(QStringLiteral("vandolinprueba"));
    EXPECT_EQ(receptor.vinculos, (QList<QUrl>{QUrl(QStringLiteral("vandolinprueba://vacunas")),
                                              QUrl(QStringLiteral("vandolinprueba://vacunas"))}));
}

#include "PruebasMenusModulos.moc"

// The grid menu on the Diary window: which menu a right click opens where, the items' enabled
// and checked rules, and the commands on columns, groups, the preview and the totals; and the
// menu of a record-detail panel.

#include "VentanaDiarioPrueba.h"

#include "grids/Agrupacion.h"
#include "grids/Config.h"
#include "grids/MenucxGrid.h"
#include "grids/MenucxVerticalGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaVertical.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QTest>

using namespace vandolin;

namespace {

// Fixture for the grid menu. It opens the Diary window before each test and replaces the menu's
// abrirMenuRegistro callback with one that only appends the global point to m_menuRegistro. Tests
// can then count how many clicks asked for the record menu.
class PruebasMenucxGrid : public pruebas::PruebaVentanaDiario
{
protected:
    void SetUp() override
    {
        PruebaVentanaDiario::SetUp();
        // Returning here keeps Abrir_Diario from running after the base setup failed fatally.
        // gtest also skips the test body after a fatal failure in SetUp.
        if (HasFatalFailure())
            return;
        Abrir_Diario();
        // Set after Abrir_Diario, so every record-menu request made during the test is captured as
        // its global point.
        Menu()->abrirMenuRegistro = [this](const QPoint &global) { m_menuRegistro << global; };
    }
    void Clic_Derecho(QWidget *parte, const QPoint &local)
    {
        // The event carries both the local point and its global mapping, the way a real right
        // click does. sendEvent delivers it synchronously, so the menu state can be checked on the
        // next line without an event loop.
        QContextMenuEvent evento(QContextMenuEvent::Mouse, local, parte->mapToGlobal(local));
        QApplication::sendEvent(parte, &evento);
    }
    QPoint Centro_Cabecera(int columna) const
    {
        const QHeaderView *h = Grid()->horizontalHeader();
        // x is the section's left edge in header-viewport coordinates plus half its width. For
        // example, a section starting at 120 and 80 wide gives x = 160. y is half the header's
        // height. Callers run Mostrar_Columna first so the point lands on that section.
        return {h->sectionViewportPosition(columna) + h->sectionSize(columna) / 2, h->height() / 2};
    }
    void Cerrar_Menus()
    {
        // Hides both the main menu and the totals menu, so the next isVisible check starts from a
        // closed state.
        Menu()->menu()->hide();
        Menu()->menuResumen()->hide();
    }
    // Prepares the menu as a right click on a column's header does.
    void Preparar_En_Columna(int columna)
    {
        QHeaderView *h = Grid()->horizontalHeader();
        Mostrar_Columna(columna);
        // Preparar takes a point in the grid's coordinates, so the header-viewport centre is
        // mapped up to Grid() first. A failed ASSERT here only returns from this helper; the
        // calling test goes on.
        Menu()->Preparar(h->viewport()->mapTo(Grid(), Centro_Cabecera(columna)));
        ASSERT_EQ(Menu()->columna(), columna);
    }
    void Elegir(const char *item)
    {
        QAction *a = Menu()->Opcion(QString::fromLatin1(item));
        // Fails on a missing or disabled item before triggering it, so a test cannot run an item
        // the menu has greyed out.
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
    }
    // Activa and Marcada read the item state left by the last Preparar. After a command, call
    // Preparar again to see the new enabled or checked state.
    bool Activa(const char *item) const { return Menu()->Opcion(QString::fromLatin1(item))->isEnabled(); }
    bool Marcada(const char *item) const { return Menu()->Opcion(QString::fromLatin1(item))->isChecked(); }
    // The grouping state of the grid's view. Tests read its model's grouped columns and its box
    // through it.
    tAgrupacion *Agrupacion() const { return Estado_Vista(Grid())->agrupacion(); }

    QList<QPoint> m_menuRegistro;
};

TEST_F(PruebasMenucxGrid, CadaZonaAbreSuMenu)
{
    tVistaTabla *g = Grid();
    const int nombre = Columna("sNombre");
    const QString titulo = Modelo()->headerData(nombre, Qt::Horizontal).toString();
    ASSERT_GT(Modelo()->rowCount(), 0);

    // A data cell goes to the record-menu callback, not the grid menu: exactly one captured point,
    // and the main menu stays hidden.
    Clic_Derecho(g->viewport(), g->visualRect(g->model()->index(0, nombre)).center());
    EXPECT_EQ(m_menuRegistro.size(), 1) << "data cell";
    EXPECT_FALSE(Menu()->menu()->isVisible());

    Mostrar_Columna(nombre);
    Clic_Derecho(g->horizontalHeader()->viewport(), Centro_Cabecera(nombre));
    EXPECT_TRUE(Menu()->menu()->isVisible()) << "header";
    QAction *columna = Menu()->Opcion(QStringLiteral("OpcColumnaSeleccionada"));
    EXPECT_TRUE(columna->isVisible());
    // The column item is shown only for a header click and takes the clicked column's header text
    // as its suffix.
    EXPECT_EQ(columna->text(), QStringLiteral("Column: ") + titulo);
    Cerrar_Menus();

    const QHeaderView *h = g->horizontalHeader();
    // The footer shares the header's horizontal layout, so the section's middle also falls under
    // the same column in the footer.
    const int xPie = h->sectionViewportPosition(nombre) + h->sectionSize(nombre) / 2;
    Clic_Derecho(g->pie(), QPoint(xPie, g->pie()->height() / 2));
    // The footer opens the totals menu alone; the main menu must stay closed.
    EXPECT_TRUE(Menu()->menuResumen()->isVisible()) << "footer";
    EXPECT_FALSE(Menu()->menu()->isVisible());
    Cerrar_Menus();

    // The row indicator belongs to the table, not to a record; it has no column.
    Clic_Derecho(g->verticalHeader()->viewport(), QPoint(4, g->rowHeight(0) / 2));
    EXPECT_TRUE(Menu()->menu()->isVisible()) << "indicator";
    EXPECT_FALSE(Menu()->Opcion(QStringLiteral("OpcColumnaSeleccionada"))->isVisible());
    Cerrar_Menus();
    // The header, footer and indicator clicks left the count at one: only the data cell reached
    // the record callback.
    EXPECT_EQ(m_menuRegistro.size(), 1);
}

TEST_F(PruebasMenucxGrid, AgruparYDesagruparConSusReglas)
{
    const int mascota = Columna("sMascota");
    Preparar_En_Columna(mascota);
    // Before grouping, the group-box item is on, while expand, collapse and ungroup-column are off
    // because there is no group yet.
    EXPECT_TRUE(Activa("OpcBandaAgrupacion"));
    EXPECT_FALSE(Activa("OpcExpandir"));
    EXPECT_FALSE(Activa("OpcContraer"));
    EXPECT_FALSE(Activa("OpcEliminarAgrupacionColumna"));
    // With the hide-grouped option unchecked, grouping keeps the column shown and makes the
    // grouping box appear.
    Elegir("OpcAgruparColumna");
    EXPECT_EQ(Agrupacion()->modelo()->columnasAgrupadas(), QVector<int>{mascota});
    ASSERT_NE(Agrupacion()->caja(), nullptr);
    EXPECT_TRUE(Agrupacion()->caja()->isVisible());
    EXPECT_FALSE(Grid()->isColumnHidden(mascota));

    Preparar_En_Columna(mascota);
    // Once the column is grouped, the rules flip: expand and collapse become available, while
    // grouping it again, hiding it and the group-box item are refused.
    EXPECT_FALSE(Activa("OpcBandaAgrupacion"));
    EXPECT_TRUE(Activa("OpcExpandir"));
    EXPECT_TRUE(Activa("OpcContraer"));
    EXPECT_FALSE(Activa("OpcAgruparColumna"));
    EXPECT_FALSE(Activa("OpcOcultarColumna")) << "a grouped column cannot be hidden";
    Elegir("OpcContraer");
    // After collapsing, each visible row is a group header, so the view's row count equals the
    // number of groups.
    EXPECT_EQ(Grid()->model()->rowCount(), Agrupacion()->modelo()->Numero_Grupos());
    Elegir("OpcEliminarAgrupacionColumna");
    EXPECT_TRUE(Agrupacion()->modelo()->columnasAgrupadas().isEmpty());
}

TEST_F(PruebasMenucxGrid, ConOcultarAgrupadasLaColumnaSeVaYVuelve)
{
    const int grupo = Columna("sGrupo");
    Preparar_En_Columna(grupo);
    EXPECT_FALSE(Marcada("OpcOcultarCamposAgrupados"));
    // Elegir triggers the checkable item, switching the option on. The following Preparar then
    // shows it checked.
    Elegir("OpcOcultarCamposAgrupados");
    Preparar_En_Columna(grupo);
    EXPECT_TRUE(Marcada("OpcOcultarCamposAgrupados"));
    Elegir("OpcAgruparColumna");
    // With the option on, grouping hides the column in two places: in the view and in the model's
    // column settings.
    EXPECT_TRUE(Grid()->isColumnHidden(grupo));
    EXPECT_FALSE(Modelo()->columna(grupo).visible);
    Preparar_En_Columna(Columna("sNombre"));
    Menu()->Agrupar_Columna(false); // on sNombre: not grouped, nothing changes
    EXPECT_TRUE(Grid()->isColumnHidden(grupo));
    // Ungrouping through the grouping object, not the menu, still shows the column again.
    Agrupacion()->Desagrupar_Columna(grupo);
    EXPECT_FALSE(Grid()->isColumnHidden(grupo));
}

TEST_F(PruebasMenucxGrid, OrdenarOcultarYQuitarElOrden)
{
    const int nombre = Columna("sNombre");
    Preparar_En_Columna(nombre);
    Elegir("OpcOrdenDescendente");
    ASSERT_FALSE(Modelo()->orden().isEmpty());
    // The chosen column becomes the last sort level, with descending order.
    EXPECT_EQ(Modelo()->orden().last(), (tOrdenColumna{nombre, Qt::DescendingOrder}));
    Preparar_En_Columna(nombre);
    EXPECT_TRUE(Marcada("OpcOrdenDescendente"));
    EXPECT_FALSE(Marcada("OpcOrdenAscendente"));
    const int registros = Modelo()->rowCount();
    ASSERT_GT(registros, 1);
    // Sorted descending by name, the first row compares greater than or equal to the last one. The
    // check uses the grid's own value comparison.
    EXPECT_GE(Comparar_Valores_Grid(Modelo()->Valor(0, nombre), Modelo()->Valor(registros - 1, nombre)), 0);

    // Removing the order clears every level, not only the one on this column.
    Elegir("OpcEliminarOrden");
    EXPECT_TRUE(Modelo()->orden().isEmpty());

    Preparar_En_Columna(nombre);
    Elegir("OpcOcultarColumna");
    // Hiding an ungrouped column is allowed and is recorded both in the view and in the model's
    // column.
    EXPECT_TRUE(Grid()->isColumnHidden(nombre));
    EXPECT_FALSE(Modelo()->columna(nombre).visible);
}

// The alignment items move the column's cells; its footer follows.
TEST_F(PruebasMenucxGrid, AlinearColumnaMueveLasCeldasYElPie)
{
    const int nombre = Columna("sNombre");
    const struct
    {
        const char *item;
        Qt::Alignment horizontal;
    } casos[] = {{"OpcAlinearDerecha", Qt::AlignRight}, {"OpcAlinearCentro", Qt::AlignHCenter},
                 {"OpcAlinearIzquierda", Qt::AlignLeft}};
    // Each case prepares on the column, applies one alignment and reads the cell's alignment role.
    // The role is masked to its horizontal bits because it can also carry vertical flags.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.item);
        Preparar_En_Columna(nombre);
        Elegir(c.item);
        const auto celda = Qt::Alignment(Modelo()->data(Modelo()->index(0, nombre), Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(celda & Qt::AlignHorizontal_Mask, c.horizontal);
        // After each choice, the footer alignment must match the column alignment just set.
        EXPECT_EQ(Modelo()->columna(nombre).alineacionPie, Modelo()->columna(nombre).alineacion);
        Preparar_En_Columna(nombre);
        EXPECT_TRUE(Marcada(c.item));
    }
}

TEST_F(PruebasMenucxGrid, LaVistaPreviaSigueAlCampoDeNotas)
{
    // The Diary's window names no notes field: the submenu stays off.
    Menu()->Preparar(QPoint(-1, -1));
    EXPECT_FALSE(Activa("OpcPreview"));

    // A second menu over the same grid, naming mNotas as the notes field. With a notes field the
    // preview submenu is enabled, and before any choice the not-visible item is checked.
    TFormMenucxGrid *conNotas = Inicializar_MenucxGrid(m_ventana.get(), Grid(), nullptr, -1, nullptr, 0,
                                                       QStringLiteral("mNotas"));
    conNotas->Preparar(QPoint(-1, -1));
    ASSERT_TRUE(conNotas->Opcion(QStringLiteral("OpcPreview"))->isEnabled());
    EXPECT_TRUE(conNotas->Opcion(QStringLiteral("OpcPreviewNoVisible"))->isChecked());
    // The 10-line item stores both the field and the line count in the view's options, and the
    // grid reads the same two values.
    conNotas->Opcion(QStringLiteral("OpcPreviewVisible10"))->trigger();
    const tOpcionesVista &o = Estado_Vista(Grid())->opciones;
    EXPECT_EQ(o.previewField, QStringLiteral("mNotas"));
    EXPECT_EQ(o.previewMaxLineCount, 10);
    EXPECT_EQ(Grid()->campoPrevia(), QStringLiteral("mNotas")) << "the view draws what the menu chose";
    EXPECT_EQ(Grid()->lineasPrevia(), 10);
    conNotas->Preparar(QPoint(-1, -1));
    EXPECT_TRUE(conNotas->Opcion(QStringLiteral("OpcPreviewVisible10"))->isChecked());
    EXPECT_FALSE(conNotas->Opcion(QStringLiteral("OpcPreviewNoVisible"))->isChecked());
    // o is a reference into the view's options, so it sees the change without being read again.
    // Turning the preview off clears the field and sets the count to -1.
    conNotas->Opcion(QStringLiteral("OpcPreviewNoVisible"))->trigger();
    EXPECT_TRUE(o.previewField.isEmpty());
    EXPECT_EQ(o.previewMaxLineCount, -1);
}

TEST_F(PruebasMenucxGrid, OpcionesDeAspectoSeAplicanYSeMarcan)
{
    struct Caso
    {
        const char *item;
        std::function<bool()> aplicada;
    };
    tVistaTabla *g = Grid();
    // Each case pairs an item with a check on the grid. The loop requires the check to agree with
    // the item's mark, toggles the item, and expects both the grid and the mark to flip.
    const Caso casos[] = {
        {"OpcIndicador", [g] { return !g->verticalHeader()->isHidden(); }},
        {"OpcPie", [g] { return g->pieVisible(); }},
        {"OpcCabecera", [g] { return !g->horizontalHeader()->isHidden(); }},
        {"OpcSelecColumna", [g] { return g->selectionBehavior() == QAbstractItemView::SelectRows; }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.item);
        Menu()->Preparar(QPoint(-1, -1));
        const bool antes = Marcada(c.item);
        EXPECT_EQ(c.aplicada(), antes);
        Elegir(c.item);
        EXPECT_EQ(c.aplicada(), !antes);
        Menu()->Preparar(QPoint(-1, -1));
        EXPECT_EQ(Marcada(c.item), !antes);
    }
    // Grid lines: one choice among four; "Ninguna" hides them and unchecks the parent.
    Elegir("OpcGridsNinguna");
    EXPECT_FALSE(g->showGrid());
    Menu()->Preparar(QPoint(-1, -1));
    EXPECT_TRUE(Marcada("OpcGridsNinguna"));
    EXPECT_FALSE(Marcada("OpcGridsAmbas"));
    Elegir("OpcGridsAmbas");
    EXPECT_TRUE(g->showGrid());
    // Inverting the selection needs cell selection.
    EXPECT_EQ(Activa("OpcInvertirSeleccion"), Estado_Vista(g)->opciones.cellSelect);
}

TEST_F(PruebasMenucxGrid, ElMenuDeTotalesOfreceLoQueLaColumnaAdmite)
{
    tVistaTabla *g = Grid();
    const int nombre = Columna("sNombre");
    const QHeaderView *h = g->horizontalHeader();
    // Clicks 5 px inside the left edge of the name column in the footer, so the totals menu is
    // built for sNombre.
    Clic_Derecho(g->pie(), QPoint(h->sectionViewportPosition(nombre) + 5, g->pie()->height() / 2));
    QMenu *resumen = Menu()->menuResumen();
    ASSERT_TRUE(resumen->isVisible());
    QMap<QString, QAction *> acciones;
    // Actions are keyed by their visible text, so the lookups below depend on these English
    // labels. A changed label makes QMap's operator[] insert a null entry.
    for (QAction *a : resumen->actions())
        acciones[a->text()] = a;
    EXPECT_FALSE(acciones["Sum"]->isEnabled()) << "no sum of texts";
    EXPECT_FALSE(acciones["Average"]->isEnabled());
    EXPECT_TRUE(acciones["Max"]->isEnabled());
    EXPECT_TRUE(acciones["None"]->isChecked());
    // Count is accepted on a text column. The footer then shows the number of rows.
    acciones["Count"]->trigger();
    Cerrar_Menus();
    EXPECT_EQ(Modelo()->columna(nombre).resumen, tTipoResumen::Cuenta);
    EXPECT_EQ(g->Texto_Pie(nombre).toInt(), Modelo()->rowCount());
}

TEST_F(PruebasMenucxGrid, LosTextosSalenDeLaTablaDeIdiomaYDelPrograma)
{
    EXPECT_EQ(Menu()->Opcion(QStringLiteral("OpcOrdenAscendente"))->text(), QStringLiteral("Ascending order"));
    EXPECT_EQ(Menu()->Opcion(QStringLiteral("OpcExportarTexto"))->text(), QStringLiteral("Export data in Text format"));
    // The export submenu is found by its object name and checked by its title; the items above are
    // checked by their texts.
    EXPECT_EQ(Menu()->menu()->findChild<QMenu *>(QStringLiteral("OpcExportar"))->title(),
              QStringLiteral("Export table data"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The menu of a record-detail panel

namespace {

// Reuses the Diary fixture; the record-detail panel and its menu are built inside the test.
class PruebasMenucxVerticalGrid : public PruebasMenucxGrid
{
};

TEST_F(PruebasMenucxVerticalGrid, CopiaElValorBajoElRatonYNoOfreceInformeSinImpresora)
{
    auto *detalle = new tVistaVertical(m_ventana.get());
    detalle->setObjectName(QStringLiteral("cxVerticalGrid"));
    detalle->fijarModeloRegistros(Modelo());
    const int categoria = detalle->Agregar_Categoria(QStringLiteral("Datos"));
    const int fila = detalle->Agregar_Fila(QStringLiteral("Name"), QStringLiteral("sNombre"), categoria);
    // The panel gets one category with a Name row on sNombre. It is added to the window's layout
    // and expanded before Inicializar_cxVerticalGrid attaches the menu, which is then found as a
    // child of the window.
    m_ventana->layout()->addWidget(detalle);
    detalle->expandAll();
    Inicializar_cxVerticalGrid(detalle, m_ventana.get(), 0, QStringLiteral("Diary"), nullptr, {}, {}, {}, QString());
    auto *menu = m_ventana->findChild<TFormMenucxVerticalGrid *>();
    ASSERT_NE(menu, nullptr);
    detalle->show();
    // The short wait lets the shown panel lay out, so visualRect returns a real rectangle.
    QTest::qWait(10);

    const QRect valor = detalle->visualRect(detalle->Indice_Fila(fila, 1));
    ASSERT_TRUE(valor.isValid());
    // The expected text is read from the panel at the same point that is clicked, so the check
    // does not depend on which record is current.
    const QString esperado = detalle->Texto_Valor_En(valor.center());
    ASSERT_FALSE(esperado.isEmpty());
    QContextMenuEvent evento(QContextMenuEvent::Mouse, valor.center(), detalle->viewport()->mapToGlobal(valor.center()));
    QApplication::sendEvent(detalle->viewport(), &evento);
    EXPECT_TRUE(menu->menu()->isVisible());
    // In this setup the report item is expected to be hidden.
    EXPECT_FALSE(menu->Opcion(QStringLiteral("OpcInforme"))->isVisible());
    ASSERT_TRUE(menu->Opcion(QStringLiteral("OpcCopiar"))->isEnabled());
    menu->Opcion(QStringLiteral("OpcCopiar"))->trigger();
    menu->menu()->hide();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), esperado);

    // On a caption there is nothing to copy.
    const QRect titulo = detalle->visualRect(detalle->Indice_Fila(fila, 0));
    // Preparing on column 0 (the caption) disables copy. The collapse and expand items still act
    // on the category row.
    menu->Preparar(titulo.center());
    EXPECT_FALSE(menu->Opcion(QStringLiteral("OpcCopiar"))->isEnabled());
    menu->Opcion(QStringLiteral("OpcContraer"))->trigger();
    EXPECT_FALSE(detalle->isExpanded(detalle->Indice_Fila(categoria, 0)));
    menu->Opcion(QStringLiteral("OpcExpandir"))->trigger();
    EXPECT_TRUE(detalle->isExpanded(detalle->Indice_Fila(categoria, 0)));
}

} // namespace

// What the view options draw on a real table view: cell alignment, the preview under each
// record, the navigator, header auto height and hints on cut cells; each kept through a
// stored layout; and the skin's palette in the grids' own parts (group rows).  Card views get
// the navigator and the hints on cut values the same way.

#include "DatosPruebaGrid.h"
#include "support/DialogoModal.h"

#include "grids/Agrupacion.h"
#include "grids/Config.h"
#include "grids/DisenoVista.h"
#include "grids/FiltroConstructor.h"
#include "grids/ModoGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "grids/ZonaGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QToolTip>

using namespace vandolin;
using namespace pruebas;

namespace {

// sNombre is aliased as nombre, so these tests look that column up as "nombre".
const QString SqlDiario = QStringLiteral("select Id, Fecha, sNombre AS nombre, Entero, Importe, mNotas from BdPrueba");
// A five-line note. SetUp writes it to row Id 1 for the preview and hint tests.
const QString NotaLarga = QStringLiteral("uno\ndos\ntres\ncuatro\ncinco");

// The navigator's rules that do not depend on the kind of view run on a table and on cards.
struct CasoVista
{
    const char *nombre;
    bool fichas;
};
const CasoVista CasosVista[] = {{"table", false}, {"cards", true}};

} // namespace

// Each test starts with a shown window holding a registered table view over the diary query, with
// every row loaded in key order.
class PruebasOpcionesVista : public PruebaGrid
{
protected:
    void SetUp() override
    {
        PruebaGrid::SetUp();
        // When the base setup skipped or failed the test, no window or view is built.
        if (IsSkipped() || HasFailure())
            return;
        Llenar_Grid();
        m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET mNotas = ? WHERE Id = 1"), {NotaLarga});
        m_ventana = std::make_unique<QWidget>();
        // The views inside this fixed-size window use fixed geometries, so scrolling, cut text and
        // row heights are measured against known sizes.
        m_ventana->resize(700, 420);
        vista = Nueva_Vista(ds, m);
        m_ventana->show();
        // Waits until the window is exposed, so that geometry, help events and grabs act on a real
        // on-screen view.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_ventana.get()));
    }
    void TearDown() override
    {
        // Deleting the window first removes its child views before the fixture's model and data
        // set they show are destroyed.
        m_ventana.reset();
        PruebaGrid::TearDown();
    }
    // A registered table view over the diary query, every row loaded, in key order.
    tVistaTabla *Nueva_Vista(std::unique_ptr<tDataset> &d, std::unique_ptr<tModeloGrid> &modelo)
    {
        // The data set and model are written into the caller's pointers, which own them. The view
        // belongs to the window.
        d = Consulta(SqlDiario);
        modelo = Modelo(*d);
        auto *v = new tVistaTabla(m_ventana.get());
        v->setObjectName(QStringLiteral("GrdPrueba"));
        v->setModel(modelo.get());
        v->setGeometry(0, 0, 680, 400);
        tParametrosGrid p;
        p.ordenDefecto = QStringLiteral("Id");
        // Registration with a default sort on Id gives rows in key order, which the Fila_De_Clave
        // and row-number checks rely on.
        Inicializar_cxGrid(v, m_ventana.get(), QStringLiteral("Diary"), p);
        // Switched to load-all after registration, so every row of the table is in the model.
        Cambiar_Modo_Carga(*modelo, false);
        v->show();
        return v;
    }
    // A registered card view over the diary query beside the table, every row loaded.
    tVistaFichas *Nuevas_Fichas(std::unique_ptr<tDataset> &d, std::unique_ptr<tModeloGrid> &modelo)
    {
        // The cards get key order from the query's own ORDER BY, because no default sort is passed
        // at registration.
        d = Consulta(SqlDiario + QStringLiteral(" order by Id"));
        modelo = Modelo(*d);
        auto *f = new tVistaFichas(m_ventana.get());
        f->setObjectName(QStringLiteral("GrdFichas"));
        f->setModel(modelo.get());
        f->setGeometry(0, 0, 680, 400);
        Inicializar_cxGrid(f, m_ventana.get(), QStringLiteral("Pictures"), tParametrosGrid());
        Cambiar_Modo_Carga(*modelo, false);
        // The fixture's table is hidden so that the cards are the only view shown.
        vista->hide();
        f->show();
        return f;
    }
    // A registered view of either kind over the diary query, the only one shown; the caller
    // deletes it.
    QAbstractItemView *Vista_De_Tipo(bool fichas, std::unique_ptr<tDataset> &d, std::unique_ptr<tModeloGrid> &modelo)
    {
        vista->hide();
        if (fichas)
            return Nuevas_Fichas(d, modelo);
        return Nueva_Vista(d, modelo);
    }
    // Returns null for a view that has no navigator.
    static tNavegador *Navegador_De(QAbstractItemView *v)
    {
        auto *navegable = dynamic_cast<tVistaNavegable *>(v);
        return navegable ? navegable->navegador() : nullptr;
    }
    static void Pulsar(QAbstractItemView *v, const char *boton)
    {
        QAbstractButton *b = Navegador_De(v)->boton(QString::fromLatin1(boton));
        // A missing button fails the test and returns from this helper before the click.
        ASSERT_NE(b, nullptr) << boton;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Hiding the navigator through the view options gives its room to the records; showing it
    // again takes the room back.
    static void Comprobar_Ocultar_Navegador(QAbstractItemView *v)
    {
        tNavegador *nav = Navegador_De(v);
        ASSERT_TRUE(nav->isVisible());
        // Viewport height with the navigator shown, taken before hiding it so the room it used can
        // be compared both ways.
        const int conNavegador = v->viewport()->height();
        tOpcionesVista o;
        o.navigator = false;
        Aplicar_Opciones_Vista(v, o);
        EXPECT_FALSE(nav->isVisible());
        EXPECT_GT(v->viewport()->height(), conNavegador); // the records take its room
        o.navigator = true;
        Aplicar_Opciones_Vista(v, o);
        EXPECT_TRUE(nav->isVisible());
        EXPECT_EQ(v->viewport()->height(), conNavegador);
    }
    // Finds a record's row by key, or -1 if absent. This is needed where a refresh has moved
    // records.
    static int Fila_En(const tModeloGrid &modelo, qint64 clave)
    {
        for (int f = 0; f < modelo.rowCount(); ++f)
            if (modelo.Clave(f).toLongLong() == clave)
                return f;
        return -1;
    }
    // The layout descriptor that Guardar_Diseno and Restaurar_Diseno take: the header, the model,
    // a null third member and the options.
    tVistaDiseno Diseno(tVistaTabla *v, tModeloGrid *modelo, tOpcionesVista &o)
    {
        return {v->horizontalHeader(), modelo, nullptr, &o, {}};
    }
    int Fila_De_Clave(qint64 clave) const
    {
        for (int f = 0; f < m->rowCount(); ++f)
            if (m->Clave(f).toLongLong() == clave)
                return f;
        return -1;
    }

    // Parent of every view the tests create, so deleting it removes them all.
    std::unique_ptr<QWidget> m_ventana;
    std::unique_ptr<tDataset> ds;
    std::unique_ptr<tModeloGrid> m;
    // The fixture's table view, owned by m_ventana.
    tVistaTabla *vista = nullptr;
};

// These view tests run on one engine only.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasOpcionesVista, ::testing::Values(Motor::SqlCipher), Nombre_Motor);

TEST_P(PruebasOpcionesVista, LaAlineacionDeUnaColumnaLlegaALasCeldasYAlPieYSeGuarda)
{
    const int nombre = m->Columna_De_Campo(QStringLiteral("nombre"));
    const int importe = m->Columna_De_Campo(QStringLiteral("Importe"));
    // Only the horizontal part of row 0's alignment role is compared, so vertical flags do not
    // matter.
    const auto alineacion = [&](tModeloGrid &modelo, int c) {
        return Qt::Alignment(modelo.index(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    // By the kind of value until the user aligns the column.
    EXPECT_EQ(alineacion(*m, nombre), Qt::AlignLeft);
    // Numbers lean right and text leans left until a column is aligned by hand.
    EXPECT_EQ(alineacion(*m, importe), Qt::AlignRight);

    struct Caso { int codigo; Qt::Alignment esperada; };
    // Code 1 aligns right, 2 centres and 0 aligns left. The same code is stored as the footer
    // alignment.
    for (const Caso &c : {Caso{1, Qt::AlignRight}, Caso{2, Qt::AlignHCenter}, Caso{0, Qt::AlignLeft}}) {
        SCOPED_TRACE(c.codigo);
        m->Alinear_Columna(nombre, c.codigo);
        EXPECT_EQ(alineacion(*m, nombre), c.esperada);
        EXPECT_EQ(m->columna(nombre).alineacionPie, c.codigo);
    }
    // Both columns are left on values different from their defaults, so a restore that did nothing
    // would be seen.
    m->Alinear_Columna(nombre, 2);
    m->Alinear_Columna(importe, 0);

    // A stored layout brings the alignment back on a fresh view.
    tOpcionesVista o;
    // The layout is saved to bytes and restored onto a second table built over its own data set.
    const QByteArray bytes = Guardar_Diseno(Diseno(vista, m.get(), o));
    std::unique_ptr<tDataset> ds2;
    std::unique_ptr<tModeloGrid> m2;
    tVistaTabla *otra = Nueva_Vista(ds2, m2);
    tOpcionesVista o2;
    QString error;
    ASSERT_TRUE(Restaurar_Diseno(Diseno(otra, m2.get(), o2), bytes, error)) << error.toStdString();
    EXPECT_EQ(alineacion(*m2, nombre), Qt::AlignHCenter);
    EXPECT_EQ(alineacion(*m2, importe), Qt::AlignLeft);
    EXPECT_EQ(m2->columna(nombre).alineacionPie, 2);
}

TEST_P(PruebasOpcionesVista, LaFilaDeNotasCreceHastaSuLimiteYSeQuita)
{
    // Expected heights are the base row height plus note lines times the font's line spacing plus
    // 4. For example, with a base of 20 and a spacing of 15, a two-line cap gives 54 for the long
    // note.
    const int fm = vista->fontMetrics().lineSpacing();
    const int base = vista->altoBaseFila();
    const int larga = Fila_De_Clave(1);   // five lines of notes
    const int vacia = Fila_De_Clave(3);   // no notes
    ASSERT_GE(larga, 0);
    ASSERT_GE(vacia, 0);
    struct Caso { int lineas; int altoLarga; int altoVacia; };
    // A cap of 2 cuts the five-line note to two lines, while a row with no note still gets one
    // preview line. A cap of 0 shows the whole note. A cap of -1 removes the preview and leaves
    // base rows.
    const QList<Caso> casos = {
        {2, base + 2 * fm + 4, base + fm + 4},
        {0, base + 5 * fm + 4, base + fm + 4}, // full height: the whole note
        {-1, base, base},                       // no preview
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.lineas);
        tOpcionesVista o;
        o.previewField = QStringLiteral("mNotas");
        o.previewMaxLineCount = c.lineas;
        Aplicar_Opciones_Vista(vista, o);
        // Events are processed so that the options' row heights take effect before they are
        // measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(vista->rowHeight(larga), c.altoLarga);
        EXPECT_EQ(vista->rowHeight(vacia), c.altoVacia);
        // The preview text is the whole note even when its height is capped.
        EXPECT_EQ(vista->textoPrevia(larga), c.lineas < 0 ? QString() : NotaLarga);
    }
    // The lower part of a row with its preview is the preview zone; the upper part its cells.
    tOpcionesVista o;
    o.previewField = QStringLiteral("mNotas");
    o.previewMaxLineCount = 5;
    Aplicar_Opciones_Vista(vista, o);
    const QRect fila = vista->visualRect(m->index(larga, 1));
    // A point 3 px above the row's bottom falls in the preview, and one 3 px below its top falls
    // in the cells. Zona_Grid takes view coordinates, so viewport points are mapped first.
    const QPoint enViewport(fila.center().x(), fila.bottom() - 3);
    const tPuntoGrid abajo = Zona_Grid(vista, vista->viewport()->mapTo(vista, enViewport));
    EXPECT_STREQ(Nombre_Zona(abajo.zona), "Preview");
    const tPuntoGrid arriba = Zona_Grid(vista, vista->viewport()->mapTo(vista, QPoint(fila.center().x(), fila.top() + 3)));
    EXPECT_STREQ(Nombre_Zona(arriba.zona), "CeldaDatos");
}

TEST_P(PruebasOpcionesVista, ElNavegadorSeOcultaYSusBotonesMuevenElRegistro)
{
    tNavegador *nav = vista->navegador();
    ASSERT_TRUE(nav->isVisible()); // shown by registration
    // The tooltips are checked by their exact English text.
    EXPECT_EQ(nav->boton(QStringLiteral("BtnPrimero"))->toolTip(), QStringLiteral("Go to the first record"));
    EXPECT_EQ(nav->boton(QStringLiteral("BtnRefrescar"))->toolTip(), QStringLiteral("Refresh the table information"));
    EXPECT_EQ(nav->boton(QStringLiteral("BtnIrAMarca"))->toolTip(), QStringLiteral("Go to the last marked record"));

    // The test goes to the last record, marks it, returns to the first and steps to the next.
    // Going to the mark then returns to the last row.
    QTest::mouseClick(nav->boton(QStringLiteral("BtnUltimo")), Qt::LeftButton);
    EXPECT_EQ(vista->currentIndex().row(), m->rowCount() - 1);
    QTest::mouseClick(nav->boton(QStringLiteral("BtnMarcar")), Qt::LeftButton);
    QTest::mouseClick(nav->boton(QStringLiteral("BtnPrimero")), Qt::LeftButton);
    EXPECT_EQ(vista->currentIndex().row(), 0);
    QTest::mouseClick(nav->boton(QStringLiteral("BtnSiguiente")), Qt::LeftButton);
    EXPECT_EQ(vista->currentIndex().row(), 1);
    QTest::mouseClick(nav->boton(QStringLiteral("BtnIrAMarca")), Qt::LeftButton);
    EXPECT_EQ(vista->currentIndex().row(), m->rowCount() - 1);

    Comprobar_Ocultar_Navegador(vista);
}

TEST_P(PruebasOpcionesVista, LaCabeceraCreceConSuTituloSoloConAlturaAutomatica)
{
    const int nombre = m->Columna_De_Campo(QStringLiteral("nombre"));
    tColumnaGrid col = m->columna(nombre);
    col.titulo = QStringLiteral("A rather long caption for a narrow column");
    m->fijarColumna(nombre, col);
    // Stretch is turned off so that the narrow width of 60 px is kept.
    vista->horizontalHeader()->setStretchLastSection(false);
    vista->setColumnWidth(nombre, 60);
    const int normal = vista->horizontalHeader()->height();

    tOpcionesVista o;
    o.headerAutoHeight = true;
    Aplicar_Opciones_Vista(vista, o);
    QCoreApplication::processEvents();
    const int alta = vista->horizontalHeader()->height();
    // At 60 px the long caption wraps, so the automatic height must add at least two lines of
    // text.
    EXPECT_GE(alta, normal + 2 * vista->fontMetrics().lineSpacing());

    o.headerAutoHeight = false;
    Aplicar_Opciones_Vista(vista, o);
    QCoreApplication::processEvents();
    // With automatic height off the header returns to exactly its first height.
    EXPECT_EQ(vista->horizontalHeader()->height(), normal);
}

TEST_P(PruebasOpcionesVista, SoloLasCeldasCortadasMuestranSuTextoAlPasarElRaton)
{
    const int nombre = m->Columna_De_Campo(QStringLiteral("nombre"));
    const int fila = Fila_De_Clave(2); // "Álvaro"
    // The name is lengthened and the data set refreshed, so the cell holds a text wider than the
    // column.
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET sNombre = ? WHERE Id = 2"), {QStringLiteral("Maximiliano Segundo")});
    ds->Refrescar();
    // A narrow column without word wrap makes the long name cut, while "alba" still fits.
    vista->horizontalHeader()->setStretchLastSection(false);
    vista->setColumnWidth(nombre, 60);
    vista->setWordWrap(false);
    const QModelIndex cortada = m->index(fila, nombre);
    const QModelIndex entera = m->index(Fila_De_Clave(1), nombre); // "alba"
    EXPECT_EQ(vista->Texto_Sugerencia(cortada), QStringLiteral("Maximiliano Segundo"));
    EXPECT_EQ(vista->Texto_Sugerencia(entera), QString());

    // The hint event over the cut cell shows the tooltip; over the whole one it is refused.
    const auto pasar = [&](const QModelIndex &i) {
        const QPoint p = vista->visualRect(i).center();
        QHelpEvent ayuda(QEvent::ToolTip, p, vista->viewport()->mapToGlobal(p));
        QApplication::sendEvent(vista->viewport(), &ayuda);
        return ayuda.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(pasar(cortada), QStringLiteral("Maximiliano Segundo"));
    EXPECT_EQ(pasar(entera), QString());

    // Captions: the cut one gives its hint, a whole one none.
    auto *cabecera = static_cast<tCabeceraOrden *>(vista->horizontalHeader());
    tColumnaGrid col = m->columna(nombre);
    col.titulo = QStringLiteral("A caption far wider than its column");
    m->fijarColumna(nombre, col);
    // Only a caption wider than its column gives a hint. The mNotas caption fits and gives none.
    EXPECT_EQ(cabecera->Texto_Sugerencia(nombre), QStringLiteral("A caption far wider than its column"));
    EXPECT_EQ(cabecera->Texto_Sugerencia(m->Columna_De_Campo(QStringLiteral("mNotas"))), QString());

    // With cell and header hints off, neither the hint text nor the help event shows anything,
    // even for a cut cell.
    tOpcionesVista o;
    o.cellHints = false;
    o.headerHints = false;
    o.cellAutoHeight = false;
    Aplicar_Opciones_Vista(vista, o);
    EXPECT_EQ(vista->Texto_Sugerencia(cortada), QString());
    EXPECT_EQ(pasar(cortada), QString());
    EXPECT_EQ(cabecera->Texto_Sugerencia(nombre), QString());
}

TEST_P(PruebasOpcionesVista, UnDisenoGuardadoDevuelveLoQueLaVistaDibuja)
{
    tOpcionesVista o;
    o.navigator = false;
    o.headerAutoHeight = true;
    o.cellHints = false;
    o.previewField = QStringLiteral("mNotas");
    o.previewMaxLineCount = 3;
    Aplicar_Opciones_Vista(vista, o);
    // The saved layout holds the options as applied: navigator hidden, automatic header height, no
    // cell hints and a three-line preview.
    const QByteArray bytes = Guardar_Diseno(Diseno(vista, m.get(), o));

    std::unique_ptr<tDataset> ds2;
    std::unique_ptr<tModeloGrid> m2;
    tVistaTabla *otra = Nueva_Vista(ds2, m2);
    tOpcionesVista o2;
    QString error;
    ASSERT_TRUE(Restaurar_Diseno(Diseno(otra, m2.get(), o2), bytes, error)) << error.toStdString();
    QCoreApplication::processEvents();
    // Each option is read back from what the restored view actually uses, not from o2.
    EXPECT_FALSE(otra->navegador()->isVisible());
    EXPECT_TRUE(static_cast<tCabeceraOrden *>(otra->horizontalHeader())->autoAltura());
    EXPECT_FALSE(otra->sugerenciasCeldas());
    EXPECT_EQ(otra->campoPrevia(), QStringLiteral("mNotas"));
    EXPECT_EQ(otra->lineasPrevia(), 3);
    // The five-line note is capped at three lines, so its row is the base height plus three line
    // spacings plus 4.
    EXPECT_EQ(otra->rowHeight(Fila_De_Clave(1)), otra->altoBaseFila() + 3 * otra->fontMetrics().lineSpacing() + 4);
}

TEST_P(PruebasOpcionesVista, LaPaletaDeLaSkinPintaLasFilasDeGrupo)
{
    // Grouping by Entero makes the proxy's first row a group row, whose painting depends on the
    // palette.
    auto *agrupacion = new tAgrupacion(vista, nullptr, vista);
    agrupacion->Agrupar_Columna(m->Columna_De_Campo(QStringLiteral("Entero")));
    tModeloAgrupado *proxy = agrupacion->modelo();
    ASSERT_EQ(proxy->tipoFila(proxy->index(0, 0)), tTipoFilaAgrupada::Grupo);
    const QPalette original = QApplication::palette();
    // A pixel of the first group row, away from its text and expand button.
    const auto colorGrupo = [&] {
        // Selection and current index are cleared so the pixel shows the group band and not a
        // highlight.
        vista->clearSelection();
        vista->setCurrentIndex(QModelIndex());
        const QRect r = vista->visualRect(proxy->index(0, m->Columna_De_Campo(QStringLiteral("Importe"))));
        const QImage imagen = vista->viewport()->grab().toImage();
        // The pixel is taken 4 px inside the right edge of the Importe cell on the group row, away
        // from text and the expand button.
        return imagen.pixelColor(r.right() - 4, r.center().y());
    };
    // A tolerance of 12 per channel, so that gradients and rounding do not fail the check.
    const auto cerca = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    };
    QColor vistos[2];
    // Two clearly different button colours, so that the painted band must follow the palette.
    const QColor botones[2] = {QColor(0xC0, 0x30, 0x30), QColor(0x30, 0x50, 0xC0)};
    for (int i = 0; i < 2; ++i) {
        // The skin changes only the Button colour and is set application-wide, as a skin would be.
        QPalette skin = original;
        skin.setColor(QPalette::Button, botones[i]);
        QApplication::setPalette(skin);
        QCoreApplication::processEvents();
        // The expected band tones are derived from the view's palette by the same function the
        // grid paints with.
        const tColoresGrid colores = Colores_Grid(vista->palette());
        vistos[i] = colorGrupo();
        // The band runs between the two tones that the palette's button colour gives.
        const QColor medio((colores.bandaArriba.red() + colores.bandaAbajo.red()) / 2,
                           (colores.bandaArriba.green() + colores.bandaAbajo.green()) / 2,
                           (colores.bandaArriba.blue() + colores.bandaAbajo.blue()) / 2);
        // The sampled pixel must be close to the midpoint of the band's two tones.
        EXPECT_TRUE(cerca(vistos[i], medio)) << vistos[i].name().toStdString() << " vs " << medio.name().toStdString();
    }
    // The original palette is restored so that later tests paint with it.
    QApplication::setPalette(original);
    // The two skins must give visibly different group rows.
    EXPECT_FALSE(cerca(vistos[0], vistos[1]));
}

TEST_P(PruebasOpcionesVista, LasFichasTienenElNavegadorDeLasTablasYSusBotonesMuevenElRegistro)
{
    std::unique_ptr<tDataset> dsFichas;
    std::unique_ptr<tModeloGrid> mFichas;
    tVistaFichas *fichas = Nuevas_Fichas(dsFichas, mFichas);
    tNavegador *nav = fichas->navegador();
    ASSERT_TRUE(nav->isVisible()); // shown by registration
    // The cards end above the navigator, so it takes room instead of covering cards.
    EXPECT_LE(fichas->viewport()->geometry().bottom(), nav->geometry().top()) << "the cards end above it";
    // The same buttons and hints as the navigator of a table view.
    for (const char *nombre : {"BtnPrimero", "BtnPaginaAnterior", "BtnAnterior", "BtnSiguiente", "BtnPaginaSiguiente",
                               "BtnUltimo", "BtnRefrescar", "BtnMarcar", "BtnIrAMarca", "BtnFiltro"}) {
        // Each button must exist on the cards, with the same tooltip as on the fixture table's
        // navigator.
        const QString n = QString::fromLatin1(nombre);
        ASSERT_NE(nav->boton(n), nullptr) << nombre;
        EXPECT_EQ(nav->boton(n)->toolTip(), vista->navegador()->boton(n)->toolTip()) << nombre;
    }

    const int ultima = mFichas->rowCount() - 1;
    // The steps below use rows up to 2 and the last row, and need them all to be different.
    ASSERT_GT(ultima, 3);
    struct Paso
    {
        const char *boton;
        int fila;
    };
    // With no current card, Next goes to the first card and then moves on to row 1. Next on the
    // last card and Previous on the first do not move.
    const Paso pasos[] = {{"BtnSiguiente", 1}, // from no current card: the first, then the next
                          {"BtnUltimo", ultima},   {"BtnMarcar", ultima}, {"BtnPrimero", 0},
                          {"BtnSiguiente", 1},     {"BtnSiguiente", 2},   {"BtnAnterior", 1},
                          {"BtnIrAMarca", ultima}, {"BtnSiguiente", ultima}, {"BtnPrimero", 0},
                          {"BtnAnterior", 0}};
    for (const Paso &p : pasos) {
        QTest::mouseClick(nav->boton(QString::fromLatin1(p.boton)), Qt::LeftButton);
        EXPECT_EQ(fichas->currentIndex().row(), p.fila) << p.boton;
        // Each move also selects the card's row, not just the current index.
        EXPECT_TRUE(fichas->selectionModel()->isRowSelected(p.fila, QModelIndex())) << p.boton;
    }
    // A page moves on by whole lines of cards, and back.
    QTest::mouseClick(nav->boton(QStringLiteral("BtnPaginaSiguiente")), Qt::LeftButton);
    // A page moves by at least one whole line of cards, and the page back returns to row 0 here.
    EXPECT_GE(fichas->currentIndex().row(), fichas->fichasPorLinea());
    QTest::mouseClick(nav->boton(QStringLiteral("BtnPaginaAnterior")), Qt::LeftButton);
    EXPECT_EQ(fichas->currentIndex().row(), 0);

    // The mark follows the record, not its place: after a refresh that adds records before it
    // the mark still finds it.
    fichas->setCurrentIndex(mFichas->index(2, 0));
    // The mark is checked by key, because the refresh below moves records.
    const qint64 marcada = mFichas->Clave(2).toLongLong();
    QTest::mouseClick(nav->boton(QStringLiteral("BtnMarcar")), Qt::LeftButton);
    QTest::mouseClick(nav->boton(QStringLiteral("BtnPrimero")), Qt::LeftButton);
    // Renumbering the first two keys changes their order by Id, so the marked record no longer
    // sits on row 2.
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET Id = Id + 100 WHERE Id <= 2"));
    QTest::mouseClick(nav->boton(QStringLiteral("BtnRefrescar")), Qt::LeftButton);
    QTest::mouseClick(nav->boton(QStringLiteral("BtnIrAMarca")), Qt::LeftButton);
    // Go to mark finds the record by its key at its new row.
    EXPECT_EQ(mFichas->Clave(fichas->currentIndex().row()).toLongLong(), marcada);
    EXPECT_EQ(fichas->currentIndex().row(), Fila_En(*mFichas, marcada));
    EXPECT_NE(fichas->currentIndex().row(), 2);

    Comprobar_Ocultar_Navegador(fichas);
}

TEST_P(PruebasOpcionesVista, SinRegistrosElNavegadorNoMueveNiMarcaNada)
{
    // The table is emptied before any view is built, so each view opens with no rows.
    m_bd->ejecutar(QStringLiteral("DELETE FROM BdPrueba"));
    for (const CasoVista &caso : CasosVista) {
        SCOPED_TRACE(caso.nombre);
        std::unique_ptr<tDataset> d;
        std::unique_ptr<tModeloGrid> modelo;
        // The unique_ptr deletes the view at the end of each case, as Vista_De_Tipo requires.
        std::unique_ptr<QAbstractItemView> v(Vista_De_Tipo(caso.fichas, d, modelo));
        ASSERT_EQ(modelo->rowCount(), 0);
        // Every button, including Mark and Go to mark, must leave the view without a current
        // record.
        for (const char *boton : {"BtnPrimero", "BtnPaginaAnterior", "BtnAnterior", "BtnSiguiente", "BtnPaginaSiguiente",
                                  "BtnUltimo", "BtnMarcar", "BtnIrAMarca", "BtnRefrescar"}) {
            Pulsar(v.get(), boton);
            EXPECT_FALSE(v->currentIndex().isValid()) << boton;
        }
        // No mark is set, and going to the mark reports failure.
        auto *navegable = dynamic_cast<tVistaNavegable *>(v.get());
        EXPECT_FALSE(navegable->hayMarca());
        EXPECT_FALSE(navegable->Ir_A_Registro_Marcado());
    }
}

TEST_P(PruebasOpcionesVista, ElPrimerRegistroSinRegistroActualQuedaALaVista)
{
    for (const CasoVista &caso : CasosVista) {
        SCOPED_TRACE(caso.nombre);
        std::unique_ptr<tDataset> d;
        std::unique_ptr<tModeloGrid> modelo;
        std::unique_ptr<QAbstractItemView> v(Vista_De_Tipo(caso.fichas, d, modelo));
        // At 200 px high not every record fits, so the view can scroll.
        v->resize(v->width(), 200); // too low for every record
        QCoreApplication::processEvents();
        v->setCurrentIndex(QModelIndex());
        QScrollBar *barra = v->verticalScrollBar();
        ASSERT_GT(barra->maximum(), 0);
        // Scrolling to the bottom with no current record puts row 0 out of sight before First is
        // pressed.
        barra->setValue(barra->maximum());
        ASSERT_FALSE(v->currentIndex().isValid());

        Pulsar(v.get(), "BtnPrimero");
        ASSERT_TRUE(v->currentIndex().isValid());
        EXPECT_EQ(v->currentIndex().row(), 0);
        // First must select row 0 and also scroll it back into the viewport.
        const QRect primero = v->visualRect(v->currentIndex());
        EXPECT_TRUE(v->viewport()->rect().intersects(primero))
            << "row 0 at y " << primero.y() << ", scrolled to " << barra->value();
    }
}

TEST_P(PruebasOpcionesVista, ElBotonDeFiltroFiltraLosRegistrosDeSuVista)
{
    // The expected keys come straight from SQL, and the guard makes sure the seed rows give
    // exactly two.
    const QList<qint64> esperadas = Claves_Sql(QStringLiteral("select Id from BdPrueba where Entero = 2 order by Id"));
    ASSERT_EQ(esperadas.size(), 2);
    for (const CasoVista &caso : CasosVista) {
        SCOPED_TRACE(caso.nombre);
        std::unique_ptr<tDataset> d;
        std::unique_ptr<tModeloGrid> modelo;
        std::unique_ptr<QAbstractItemView> v(Vista_De_Tipo(caso.fichas, d, modelo));
        // The first lambda opens the filter builder through the navigator's button. The second
        // works on the modal dialog: it adds one condition under the root group and accepts. The
        // result says whether the dialog appeared.
        const bool visto = En_Dialogo_Modal<tConstructorFiltro>(
            [&] { Pulsar(v.get(), "BtnFiltro"); },
            [](tConstructorFiltro &dialogo) {
                dialogo.arbol()->setCurrentItem(dialogo.grupoRaiz());
                QTest::mouseClick(dialogo.findChild<QPushButton *>(QStringLiteral("BtnAgregarCondicion")), Qt::LeftButton);
                // A failed check here ends only the dialog lambda, and then the row checks below
                // report it.
                ASSERT_EQ(dialogo.grupoRaiz()->childCount(), 1);
                dialogo.Fijar_Condicion(dialogo.grupoRaiz()->child(0), QStringLiteral("Entero"), tOperadorFiltro::Igual,
                                        {QStringLiteral("2")});
                dialogo.accept();
            });
        ASSERT_TRUE(visto);
        // The model and the view both show exactly the rows with Entero = 2.
        EXPECT_EQ(Claves(*modelo), esperadas);
        EXPECT_EQ(v->model()->rowCount(v->rootIndex()), 2);
    }
}

TEST_P(PruebasOpcionesVista, UnaFichaQueCortaSuTextoLoMuestraEnteroAlPasarElRaton)
{
    // The name is long enough to be wider than a card.
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET sNombre = ? WHERE Id = 2"),
                   {QStringLiteral("Maximiliano Segundo de la Casa de los Montes Altos y del Valle Bajo")});
    std::unique_ptr<tDataset> dsFichas;
    std::unique_ptr<tModeloGrid> mFichas;
    tVistaFichas *fichas = Nuevas_Fichas(dsFichas, mFichas);
    const int nombre = mFichas->Columna_De_Campo(QStringLiteral("nombre"));
    const int notas = mFichas->Columna_De_Campo(QStringLiteral("mNotas"));
    // Each card shows only the name row and then the notes row.
    fichas->fijarFilas({nombre, notas});
    const QModelIndex notaLarga = mFichas->index(Fila_En(*mFichas, 1), notas);     // five lines
    const QModelIndex notaCorta = mFichas->index(Fila_En(*mFichas, 4), notas);     // two lines
    const QModelIndex tituloLargo = mFichas->index(Fila_En(*mFichas, 2), nombre);  // wider than a card
    const QModelIndex tituloCorto = mFichas->index(Fila_En(*mFichas, 1), nombre);  // "alba"
    const QString larga = notaLarga.data().toString();
    const QString corta = notaCorta.data().toString();
    // Checks that the long note really has five lines, which the cases below depend on.
    ASSERT_EQ(larga.count(QLatin1Char('\n')), 4);

    // The hint event over a point of the view: the tooltip it shows, empty when refused.
    const auto pasar = [&](const QPoint &p) {
        // Sends a tooltip help event at a viewport point. It returns the shown text, or an empty
        // string when the event is refused or no tooltip shows.
        QHelpEvent ayuda(QEvent::ToolTip, p, fichas->viewport()->mapToGlobal(p));
        QApplication::sendEvent(fichas->viewport(), &ayuda);
        return ayuda.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Scrolls the card into view, then points 6 px inside the top-right corner of the value, away
    // from the row's caption.
    const auto sobreValor = [&](const QModelIndex &i) {
        fichas->scrollTo(i);
        const QRect r = fichas->visualRect(i);
        return pasar(QPoint(r.right() - 6, r.top() + 6));
    };

    struct Caso
    {
        const char *nombre;
        bool autoAltura;
        int lineas;
        bool cortaLarga, cortaCorta;
    };
    // A cap of ten lines fits both notes. A cap of two cuts only the five-line note. Single-line
    // rows cut both.
    const Caso casos[] = {
        {"rows grow to ten lines", true, 10, false, false},
        {"rows grow to two lines", true, 2, true, false},
        {"rows of one line", false, 1, true, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The hint text and the hover tooltip must agree for each note in each setting.
        fichas->fijarAutoAltura(c.autoAltura, c.lineas);
        EXPECT_EQ(fichas->Texto_Sugerencia(notaLarga), c.cortaLarga ? larga : QString());
        EXPECT_EQ(fichas->Texto_Sugerencia(notaCorta), c.cortaCorta ? corta : QString());
        EXPECT_EQ(sobreValor(notaLarga), c.cortaLarga ? larga : QString());
        EXPECT_EQ(sobreValor(notaCorta), c.cortaCorta ? corta : QString());
    }
    // Over the caption of a cut row there is no hint: its caption is shown whole.
    fichas->scrollTo(notaLarga);
    const QRect fila = fichas->visualRect(notaLarga);
    // A point near the row's left edge falls on its caption, which is shown whole and gives no
    // hint.
    EXPECT_EQ(pasar(QPoint(fila.left() + 6, fila.top() + 6)), QString());

    // The caption row of a card is one line.
    EXPECT_EQ(fichas->Texto_Sugerencia(tituloLargo), tituloLargo.data().toString());
    // A name wider than the card is cut even though the notes rows may grow, while "alba" fits and
    // gives no hint.
    EXPECT_EQ(sobreValor(tituloLargo), tituloLargo.data().toString());
    EXPECT_EQ(fichas->Texto_Sugerencia(tituloCorto), QString());

    // Without hints nothing is shown, cut or not.
    tOpcionesVista o;
    // With cell hints off, nothing is shown for a note or a caption, whether cut or not.
    o.cellHints = false;
    o.cellAutoHeight = false;
    Aplicar_Opciones_Vista(fichas, o);
    EXPECT_EQ(fichas->Texto_Sugerencia(notaLarga), QString());
    EXPECT_EQ(sobreValor(notaLarga), QString());
    EXPECT_EQ(sobreValor(tituloLargo), QString());
}

TEST_P(PruebasOpcionesVista, ElNavegadorYLasSugerenciasDeLasFichasVuelvenConSuDiseno)
{
    std::unique_ptr<tDataset> dsFichas;
    std::unique_ptr<tModeloGrid> mFichas;
    tVistaFichas *fichas = Nuevas_Fichas(dsFichas, mFichas);
    // The view's stored state, whose options are what a saved layout holds.
    tEstadoVista *estado = Estado_Vista(fichas);
    ASSERT_NE(estado, nullptr);
    // The view's state starts from what registration shows.
    EXPECT_TRUE(estado->opciones.navigator);
    // The stored options start as registration shows the view: navigator visible and cell hints
    // on.
    EXPECT_TRUE(estado->opciones.cellHints);

    // Config element 0 of the cards. Its saved bytes are taken while both options are off.
    const tElementoConfig e = Elemento_Config(fichas, 0);
    estado->opciones.navigator = false;
    estado->opciones.cellHints = false;
    const QByteArray sinNada = e.guardar();
    estado->opciones.navigator = true;
    estado->opciones.cellHints = true;
    // Both options are turned back on and applied, so the restore below has a visible change to
    // undo.
    estado->Aplicar_Opciones();
    ASSERT_TRUE(fichas->navegador()->isVisible());

    QString error;
    // Restoring must apply the saved options to the view itself as well as to its stored state.
    ASSERT_TRUE(e.restaurar(sinNada, error)) << error.toStdString();
    EXPECT_FALSE(fichas->navegador()->isVisible());
    EXPECT_FALSE(fichas->sugerenciasCeldas());
    EXPECT_FALSE(estado->opciones.navigator);
}

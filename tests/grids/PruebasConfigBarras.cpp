// Stored toolbar layouts: windows with real toolbars (in a plain layout and in a main window)
// closed and opened again through the base window's show and close, over a real BdConfig.

#include "BdConfigPrueba.h"

#include "support/CapturaAvisos.h"
#include "support/Fixtures.h"

#include "grids/Config.h"
#include "grids/ConfigBarras.h"
#include "shell/FormBase.h"

#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableView>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// Finds a toolbar of the window by object name anywhere among its descendants, or null when there
// is none.
QToolBar *Barra(QWidget *ventana, const char *nombre)
{
    return ventana->findChild<QToolBar *>(QString::fromLatin1(nombre));
}

// The names of a bar's named items in order.
QStringList Elementos(QToolBar *barra)
{
    // Each action adds at most one entry: its own object name, else the name of the widget shown
    // for it (this is how edFiltro appears), else "|" for a separator. Plain actions without a
    // name are left out.
    QStringList r;
    for (QAction *a : barra->actions())
        if (!a->objectName().isEmpty())
            r << a->objectName();
        else if (QWidget *w = barra->widgetForAction(a); w && !w->objectName().isEmpty())
            r << w->objectName();
        else if (a->isSeparator())
            r << QStringLiteral("|");
    return r;
}

QAction *Accion(QToolBar *barra, const char *nombre)
{
    // Parented to the bar. Its object name equals its text, and that name is what Elementos and
    // findChild go by.
    auto *a = new QAction(QString::fromLatin1(nombre), barra);
    a->setObjectName(QString::fromLatin1(nombre));
    barra->addAction(a);
    return a;
}

// A module-like window: two toolbars and a grid in a column.
class VentanaBarras : public tFormBase<QWidget>
{
public:
    // accionNueva appends AccNueva to the edit bar. That raises the window's item count from 6 to
    // 7: five edit-bar entries, counting the separator and the filter widget, plus the filter
    // bar's single action.
    explicit VentanaBarras(bool accionNueva = false)
    {
        setObjectName(QStringLiteral("FormPruebaBarras"));
        Fijar_Ignorar_Idioma(true);
        auto *columna = new QVBoxLayout(this);
        auto *edicion = new QToolBar(this);
        edicion->setObjectName(QStringLiteral("dxBarEdicion"));
        edicion->setWindowTitle(QStringLiteral("Edicion"));
        Accion(edicion, "AccCrear");
        Accion(edicion, "AccEditar");
        edicion->addSeparator();
        Accion(edicion, "AccEliminar");
        auto *filtro = new QLineEdit(edicion);
        filtro->setObjectName(QStringLiteral("edFiltro"));
        edicion->addWidget(filtro);
        if (accionNueva)
            Accion(edicion, "AccNueva");
        auto *filtros = new QToolBar(this);
        filtros->setObjectName(QStringLiteral("dxBarFiltros"));
        filtros->setWindowTitle(QStringLiteral("Filtros"));
        Accion(filtros, "AccFiltrar");
        columna->addWidget(edicion);
        columna->addWidget(filtros);
        // Stretch factor 1 gives the spare height to the grid. The two bars stay at indices 0 and
        // 1 of the column, which are the places Lugar reports.
        columna->addWidget(new QTableView(this), 1);
    }
    // Index of the named bar among the window layout's items, or -1 when the bar is not in it.
    int Lugar(const char *barra) { return layout()->indexOf(Barra(this, barra)); }
};

class VentanaPrincipalBarras : public tFormBase<QMainWindow>
{
public:
    VentanaPrincipalBarras()
    {
        setObjectName(QStringLiteral("FormPruebaPrincipal"));
        Fijar_Ignorar_Idioma(true);
        setCentralWidget(new QTableView(this));
        for (const char *nombre : {"dxBarPrincipal", "dxBarHerramientas"}) {
            // addToolBar with a title places the bar in the top area, which the main-window test
            // checks before show.
            auto *b = addToolBar(QString::fromLatin1(nombre));
            b->setObjectName(QString::fromLatin1(nombre));
            // Character 5 is 'P' only in dxBarPrincipal, so each of the two bars gets its own
            // distinct action.
            Accion(b, nombre[5] == 'P' ? "AccMascotas" : "AccCalculadora");
        }
    }
};

class PruebasConfigBarras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database and its store are created inside the temporary folder and moved into the
        // fixture so they outlive SetUp.
        pruebas::BdConfigPrueba bd = pruebas::Crear_Bd_Config(m_carpeta.ruta());
        m_bd = std::move(bd.bd);
        m_almacen = std::move(bd.almacen);
        // The hook returns the fixture's raw pointer on every call, so it has to be cleared in
        // TearDown before m_bd is destroyed.
        Fijar_Conexion_Config([this] { return m_bd.get(); });
        Registrar_Config_Barras();
    }
    void TearDown() override
    {
        // Empties the store and restore hooks and the config connection, so nothing keeps pointing
        // at this fixture's database after the test.
        Servicios_Ventanas().guardarBarras = {};
        Servicios_Ventanas().restaurarBarras = {};
        Fijar_Conexion_Config({});
    }

    // Gives nullopt when the store has no record under that key, so ASSERT_TRUE(Registro(...))
    // works as an existence check. form defaults to the column window's name.
    std::optional<tRegistroConfig> Registro(const char *nombre, const char *form = "FormPruebaBarras")
    {
        return m_almacen->Buscar(
            {0, QString::fromLatin1(form), false, NombreGestorBarras, QString::fromLatin1(nombre)});
    }
    // Shows a window as the program does and closes it (its toolbars are stored).
    template <class Ventana>
    void Abrir_Y_Cerrar(Ventana &v, const std::function<void(Ventana &)> &cambiar = {})
    {
        // The changes are made only after show, so whatever show restores cannot overwrite them,
        // and close then stores them.
        v.show();
        if (cambiar)
            cambiar(v);
        v.close();
    }
    // The user's changes: the filter bar moved above and hidden, the items of the edit bar reordered.
    static void Cambiar(VentanaBarras &v)
    {
        auto *columna = static_cast<QBoxLayout *>(v.layout());
        // takeAt removes the filter bar's layout item, and insertItem puts that same item at the
        // top. This swaps the bars' places to 0 and 1.
        columna->insertItem(0, columna->takeAt(v.Lugar("dxBarFiltros")));
        Barra(&v, "dxBarFiltros")->hide();
        QToolBar *edicion = Barra(&v, "dxBarEdicion");
        QAction *eliminar = edicion->findChild<QAction *>(QStringLiteral("AccEliminar"));
        edicion->removeAction(eliminar);
        // Reinserted before the current first action. When the window closes, the bar reads
        // AccEliminar, AccCrear, AccEditar, separator, edFiltro.
        edicion->insertAction(edicion->actions().first(), eliminar);
    }
    // Checks the layout exactly as the constructor builds it, which is what a window shows when no
    // stored layout has been applied.
    static void Comprobar_Diseno(VentanaBarras &v)
    {
        EXPECT_EQ(v.Lugar("dxBarEdicion"), 0);
        EXPECT_EQ(v.Lugar("dxBarFiltros"), 1);
        // isVisibleTo checks the bar's own hidden state relative to the window, so it gives an
        // answer even before the window is shown.
        EXPECT_TRUE(Barra(&v, "dxBarFiltros")->isVisibleTo(&v));
        EXPECT_EQ(Elementos(Barra(&v, "dxBarEdicion")).mid(0, 5),
                  (QStringList{"AccCrear", "AccEditar", "|", "AccEliminar", "edFiltro"}));
    }

    // Declared first, so it is destroyed last, after the database members whose files live inside
    // it.
    pruebas::CarpetaTemporal m_carpeta;
    pruebas::Capturas m_capturas;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tAlmacenConfig> m_almacen;
};

TEST_F(PruebasConfigBarras, LasBarrasVuelvenComoSeDejaron)
{
    {
        VentanaBarras v;
        Abrir_Y_Cerrar<VentanaBarras>(v, Cambiar);
    }
    // Closing the changed window must have stored both a Defecto and an Ultima record for it.
    ASSERT_TRUE(Registro("Defecto"));
    ASSERT_TRUE(Registro("Ultima"));

    VentanaBarras v;
    // Nothing stored has been applied yet, because restoring happens when the window is shown.
    Comprobar_Diseno(v);
    // Showing applies Ultima: the filter bar comes first and hidden, and the edit bar's items are
    // reordered. Cambiar had left the separator fourth, yet it is expected back in third place.
    v.show();
    EXPECT_EQ(v.Lugar("dxBarFiltros"), 0);
    EXPECT_EQ(v.Lugar("dxBarEdicion"), 1);
    EXPECT_FALSE(Barra(&v, "dxBarFiltros")->isVisibleTo(&v));
    EXPECT_TRUE(Barra(&v, "dxBarEdicion")->isVisible());
    // The separator stays in its place; the widget item keeps working after the reorder.
    EXPECT_EQ(Elementos(Barra(&v, "dxBarEdicion")),
              (QStringList{"AccEliminar", "AccCrear", "|", "AccEditar", "edFiltro"}));
    auto *filtro = v.findChild<QLineEdit *>(QStringLiteral("edFiltro"));
    ASSERT_NE(filtro, nullptr);
    // The filter widget must still belong to the edit bar after its action has been moved.
    EXPECT_EQ(filtro->parentWidget(), Barra(&v, "dxBarEdicion"));
    EXPECT_TRUE(filtro->isVisible());
    EXPECT_TRUE(m_capturas.avisos.isEmpty()) << m_capturas.textos().join('\n').toStdString();
    v.close();
}

TEST_F(PruebasConfigBarras, LaVentanaPrincipalRecuperaZonaYBarrasOcultas)
{
    {
        VentanaPrincipalBarras v;
        // While the window is shown, the tools bar is moved to the left area and the main bar is
        // hidden.
        Abrir_Y_Cerrar<VentanaPrincipalBarras>(v, [](VentanaPrincipalBarras &v) {
            v.addToolBar(Qt::LeftToolBarArea, Barra(&v, "dxBarHerramientas"));
            Barra(&v, "dxBarPrincipal")->hide();
        });
    }
    VentanaPrincipalBarras v;
    // Before show, the bar is still where the constructor's addToolBar put it.
    ASSERT_EQ(v.toolBarArea(Barra(&v, "dxBarHerramientas")), Qt::TopToolBarArea);
    v.show();
    EXPECT_EQ(v.toolBarArea(Barra(&v, "dxBarHerramientas")), Qt::LeftToolBarArea);
    EXPECT_FALSE(Barra(&v, "dxBarPrincipal")->isVisible());
    EXPECT_TRUE(Barra(&v, "dxBarHerramientas")->isVisible());
    v.close();
}

TEST_F(PruebasConfigBarras, OtroNumeroDeElementosGuardaElNuevoDefecto)
{
    {
        VentanaBarras v;
        // Called directly, with no show or close. Afterwards a Defecto record must exist.
        Restaurar_Config_Barras(&v, true, false, 0);
    }
    ASSERT_TRUE(Registro("Defecto"));
    const int antes = Registro("Defecto")->numCampos;
    // 6 is the window's item count: five edit-bar entries plus the one action on the filter bar.
    EXPECT_EQ(antes, 6);

    // The same count without forcing: the stored design stays, whatever the window shows now.
    {
        VentanaBarras v;
        // The bar is hidden before the call, yet the stored second bar must stay visible, since
        // the item count still matches.
        Barra(&v, "dxBarFiltros")->hide();
        Restaurar_Config_Barras(&v, true, false, 0);
        tDisenoBarras d;
        QString error;
        ASSERT_TRUE(Leer_Diseno_Barras(Registro("Defecto")->config, QStringLiteral("FormPruebaBarras"),
                                       NombreGestorBarras, d, error));
        EXPECT_TRUE(d.barras.value(1).visible);
    }
    // One item more: the design is taken again with the new count.
    {
        // AccNueva makes the count 7, so the Defecto is taken again and must now name the new
        // action.
        VentanaBarras v(true);
        Restaurar_Config_Barras(&v, true, false, 0);
    }
    EXPECT_EQ(Registro("Defecto")->numCampos, antes + 1);
    EXPECT_TRUE(Registro("Defecto")->config.contains("AccNueva"));
}

// The last layout is applied whatever its count, and keeps the largest count seen.
TEST_F(PruebasConfigBarras, LaUltimaGuardaElMayorNumeroYSeAplicaSinComparar)
{
    {
        // Ultima is written from a 7-item window whose filter bar is hidden.
        VentanaBarras v(true);
        Abrir_Y_Cerrar<VentanaBarras>(v, [](VentanaBarras &v) { Barra(&v, "dxBarFiltros")->hide(); });
    }
    EXPECT_EQ(Registro("Ultima")->numCampos, 7);
    // A 6-item window still gets the hidden filter bar from Ultima, and closing it leaves the
    // stored count at 7.
    VentanaBarras v;
    v.show();
    EXPECT_FALSE(Barra(&v, "dxBarFiltros")->isVisibleTo(&v));
    v.close();
    EXPECT_EQ(Registro("Ultima")->numCampos, 7);
}

TEST_F(PruebasConfigBarras, UnaUltimaDanadaAvisaYDejaElDefecto)
{
    // A valid header shared by the later cases. Each of those cases breaks only the part that
    // follows it.
    const QString cabecera = QStringLiteral("[FormPruebaBarras.dxBarManager]\nFormat=VandolinToolbars\nVersion=1\n");
    struct Caso
    {
        const char *nombre;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {"bytes sin sentido", QByteArray("\xff\xfe\x00\x01garbage", 11)},
        {"otro formato", "[General]\nnot=a layout\n"},
        {"linea suelta", (cabecera + "Bars=0\nsin igual\n").toUtf8()},
        {"seccion de barra danada",
         (cabecera + "Bars=1\n[FormPruebaBarras.dxBarManager.Bar0]\nName=dxBarFiltros\nVisible=quizas\n").toUtf8()},
        {"faltan barras", (cabecera + "Bars=2\n").toUtf8()},
        {"estado ilegible", (cabecera + "Bars=0\nState=***\n").toUtf8()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every case starts from an empty table, so its Defecto and Ultima come only from the
        // close just below.
        m_bd->ejecutar(QStringLiteral("delete from BdConfig"));
        {
            VentanaBarras v;
            Abrir_Y_Cerrar<VentanaBarras>(v, Cambiar);
        }
        // Only the Ultima record is overwritten with the case's bytes. Defecto stays as it was
        // stored.
        m_bd->ejecutar(QStringLiteral("update BdConfig set bConfig = ? where sNombre = 'Ultima'"), {c.bytes});
        // Drops the warnings raised by the first window, so only those from this show are counted.
        m_capturas.avisos.clear();
        VentanaBarras v;
        v.show();
        // The window must show the layout as built, which the message calls the default
        // configuration.
        Comprobar_Diseno(v);
        ASSERT_EQ(m_capturas.avisos.size(), 1) << m_capturas.textos().join('\n').toStdString();
        EXPECT_TRUE(m_capturas.avisos[0].texto.contains(QStringLiteral(
            "An error has occurred while restoring the configuration for the toolbars of current module. "
            "The default configuration has been restored.")))
            << m_capturas.avisos[0].texto.toStdString();
        v.close();
    }
}

TEST_F(PruebasConfigBarras, UnEstadoDeVentanaPrincipalInvalidoAvisa)
{
    {
        VentanaPrincipalBarras v;
        Abrir_Y_Cerrar<VentanaPrincipalBarras>(v);
    }
    // Well-formed layout text whose State is valid base64, but of bytes that are not a window
    // state.
    const QByteArray danado = QStringLiteral("[FormPruebaPrincipal.dxBarManager]\nFormat=VandolinToolbars\nVersion=1\n"
                                             "Bars=0\nState=%1\n")
                                  .arg(QString::fromLatin1(QByteArray("not a window state").toBase64()))
                                  .toUtf8();
    m_bd->ejecutar(QStringLiteral("update BdConfig set bConfig = ? where sNombre = 'Ultima'"), {danado});
    VentanaPrincipalBarras v;
    v.show();
    ASSERT_EQ(m_capturas.avisos.size(), 1) << m_capturas.textos().join('\n').toStdString();
    EXPECT_TRUE(m_capturas.avisos[0].texto.contains(QStringLiteral("toolbars of current module")));
    // Since the state is rejected, the tools bar stays in its built top area.
    EXPECT_EQ(v.toolBarArea(Barra(&v, "dxBarHerramientas")), Qt::TopToolBarArea);
    v.close();
}

TEST_F(PruebasConfigBarras, TrasRestaurarLaUltimaLlevaLosTitulosActuales)
{
    {
        VentanaBarras v;
        Abrir_Y_Cerrar<VentanaBarras>(v);
    }
    // The first close stores the edit bar's title as its Caption.
    ASSERT_TRUE(Registro("Ultima")->config.contains("Caption=Edicion"));
    VentanaBarras v;
    // The title is changed before show, which is when Ultima is applied.
    Barra(&v, "dxBarEdicion")->setWindowTitle(QStringLiteral("Edition toolbar"));
    v.show();
    // Applying the stored layout does not bring back the stored title.
    EXPECT_EQ(Barra(&v, "dxBarEdicion")->windowTitle(), QStringLiteral("Edition toolbar"));
    // Read before close, so the record must already carry the current title after show alone.
    const QByteArray ultima = Registro("Ultima")->config;
    // The new Caption must fall inside the Bar0 section, after its header and before Bar1's.
    const int seccion = int(ultima.indexOf("[FormPruebaBarras.dxBarManager.Bar0]"));
    ASSERT_GE(seccion, 0);
    EXPECT_GT(ultima.indexOf("Caption=Edition toolbar\n"), seccion);
    EXPECT_LT(ultima.indexOf("Caption=Edition toolbar\n"), ultima.indexOf("[FormPruebaBarras.dxBarManager.Bar1]"));
    v.close();
}

TEST_F(PruebasConfigBarras, SoloCuentanLasBarrasPropiasConTagCero)
{
    VentanaPrincipalBarras principal;
    // A module window inside the main window keeps its own bars; a bar with Tag 1 is left out.
    auto *modulo = new VentanaBarras;
    modulo->setParent(&principal);
    principal.setCentralWidget(modulo);
    auto *marcada = principal.addToolBar(QStringLiteral("dxBarMarcada"));
    marcada->setObjectName(QStringLiteral("dxBarMarcada"));
    // A bar marked with Tag 1, which the listing must skip.
    marcada->setProperty(PROP_TAG, 1);
    QStringList nombres;
    for (QToolBar *b : Barras_Ventana(&principal))
        nombres << b->objectName();
    // Only the main window's own two bars are listed. The module's bars and the marked bar are
    // excluded.
    EXPECT_EQ(nombres, (QStringList{"dxBarPrincipal", "dxBarHerramientas"}));
    EXPECT_EQ(Barras_Ventana(modulo).size(), 2);
    // 2 means one action on each main-window bar. The module's six items are not counted.
    EXPECT_EQ(Numero_Elementos_Barras(&principal), 2);
}

TEST_F(PruebasConfigBarras, ElDisenoEnTextoIdaYVuelta)
{
    tDisenoBarras d;
    // The titles hold a line break, a backslash, "=", ";" and brackets. Item names hold ";", a
    // space and non-ASCII letters. The second bar is visible, has no title, sits at position -1
    // and has no items.
    d.barras = {{QStringLiteral("dxBar Uno"), QStringLiteral("Línea 1\nlínea 2 \\ = ; [x]"), false, 3,
                 {QStringLiteral("Acc;Uno"), QStringLiteral("con espacio"), QStringLiteral("ñ%")}},
                {QStringLiteral("dxBarDos"), QString(), true, -1, {}}};
    // The length is passed explicitly, so every byte of the literal is kept.
    d.estadoVentana = QByteArray("\x00\x01\xff estado", 10);
    const QByteArray bytes = Escribir_Diseno_Barras(d, QStringLiteral("FormX"), NombreGestorBarras);
    // Bar sections are numbered from 0, so the second bar is written as Bar1.
    EXPECT_TRUE(bytes.contains("[FormX.dxBarManager.Bar1]"));
    tDisenoBarras leido;
    QString error;
    // Read with the form name in lower case, and still expected to match.
    ASSERT_TRUE(Leer_Diseno_Barras(bytes, QStringLiteral("formx"), NombreGestorBarras, leido, error))
        << error.toStdString();
    ASSERT_EQ(leido.barras.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(leido.barras[i].nombre, d.barras[i].nombre);
        EXPECT_EQ(leido.barras[i].titulo, d.barras[i].titulo);
        EXPECT_EQ(leido.barras[i].visible, d.barras[i].visible);
        EXPECT_EQ(leido.barras[i].posicion, d.barras[i].posicion);
        EXPECT_EQ(leido.barras[i].elementos, d.barras[i].elementos);
    }
    EXPECT_EQ(leido.estadoVentana, d.estadoVentana);
    // The layout of another window is not taken.
    EXPECT_FALSE(Leer_Diseno_Barras(bytes, QStringLiteral("FormY"), NombreGestorBarras, leido, error));
}

} // namespace

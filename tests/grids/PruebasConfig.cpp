// Stored table layouts: the rules that choose what is written and applied (over a small fake
// component and a real BdConfig), and the Diary window keeping the user's layout across a
// close, falling back to its design, and the named layouts with their dialogs.

#include "VentanaDiarioPrueba.h"

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "grids/Agrupacion.h"
#include "grids/Config.h"
#include "grids/EditarConfig.h"
#include "grids/MenucxGrid.h"
#include "grids/UtilDevExpress.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Principal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace vandolin;

namespace {

// A component whose layout is a text and whose item count the test sets.
struct tComponenteFalso
{
    int elementos = 5;
    QByteArray diseno = "diseno";
    QByteArray aplicado;           // the last layout given back
    QByteArray rechazar;           // a layout that cannot be applied

    tElementoConfig Elemento(int usuario = 0, const char *componente = "cxGridVista")
    {
        tElementoConfig e;
        e.usuario = usuario;
        e.form = QStringLiteral("FormPrueba");
        e.componente = QString::fromLatin1(componente);
        e.numElementos = [this] { return elementos; };
        e.guardar = [this] { return diseno; };
        e.restaurar = [this](const QByteArray &b, QString &error) {
            if (b == rechazar) {
                error = QStringLiteral("damaged");
                return false;
            }
            aplicado = b;
            return true;
        };
        return e;
    }
};

class PruebasAlmacenConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Registrar_Tablas_Programa();
        m_bd = std::make_unique<tConexionSqlCipher>(m_carpeta.ruta());
        m_bd->Agregar_Clave(QStringLiteral("clave"));
        m_bd->Fijar_Clave_Nuevas_Tablas(QStringLiteral("clave"));
        for (const tDefTabla &t : Definiciones_Tablas_Locales())
            if (t.nombre == QLatin1String("BdConfig"))
                m_bd->crearTabla(t);
        m_almacen = std::make_unique<tAlmacenConfig>(*m_bd);
    }

    tRegistroConfig Registro(const tElementoConfig &e, const QString &nombre)
    {
        const auto r = m_almacen->Buscar(e.Clave(nombre));
        EXPECT_TRUE(r.has_value()) << nombre.toStdString();
        return r.value_or(tRegistroConfig());
    }
    qint64 Contar(const QString &condicion = QStringLiteral("1 = 1"))
    {
        return m_bd->ejecutar(QStringLiteral("select count(*) from BdConfig where ") + condicion).Escalar().toLongLong();
    }

    pruebas::CarpetaTemporal m_carpeta;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tAlmacenConfig> m_almacen;
    tComponenteFalso m_comp;
};

TEST_F(PruebasAlmacenConfig, ElDefectoSeGuardaUnaVezYSeReescribeConOtroDisenoOForzado)
{
    const tElementoConfig e = m_comp.Elemento();
    EXPECT_TRUE(Guardar_Defecto(*m_almacen, e, false));
    EXPECT_EQ(Registro(e, NombreConfigDefecto).config, QByteArray("diseno"));
    EXPECT_EQ(Registro(e, NombreConfigDefecto).numCampos, 5);

    // The same design again: the first stored layout stays (it is the design, not later changes).
    m_comp.diseno = "cambiado por el usuario";
    EXPECT_FALSE(Guardar_Defecto(*m_almacen, e, false));
    EXPECT_EQ(Registro(e, NombreConfigDefecto).config, QByteArray("diseno"));

    // The first run of the program takes the design afresh.
    EXPECT_TRUE(Guardar_Defecto(*m_almacen, e, true));
    EXPECT_EQ(Registro(e, NombreConfigDefecto).config, QByteArray("cambiado por el usuario"));

    // A design with another item count replaces it.
    m_comp.elementos = 6;
    m_comp.diseno = "diseno nuevo";
    EXPECT_TRUE(Guardar_Defecto(*m_almacen, e, false));
    EXPECT_EQ(Registro(e, NombreConfigDefecto).config, QByteArray("diseno nuevo"));
    EXPECT_EQ(Registro(e, NombreConfigDefecto).numCampos, 6);
    EXPECT_EQ(Contar(), 1);
}

TEST_F(PruebasAlmacenConfig, RestaurarEligeUltimaODefectoPorElNumeroDeElementos)
{
    struct Caso
    {
        const char *nombre;
        bool conUltima;
        int elementosAlAbrir;
        bool ultimaDanada;
        tRestauracion esperado;
        const char *aplicado;
    };
    const Caso casos[] = {
        {"sin registros", false, 5, false, tRestauracion::Ninguna, ""},
        {"mismo diseno", true, 5, false, tRestauracion::Ultima, "del usuario"},
        {"columna anadida", true, 6, false, tRestauracion::Defecto, "diseno"},
        {"columna quitada", true, 4, false, tRestauracion::Defecto, "diseno"},
        {"ultima danada", true, 5, true, tRestauracion::ErrorUltima, "diseno"},
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        tComponenteFalso comp;
        const QByteArray componente = "vista" + QByteArray::number(++n);
        const tElementoConfig e = comp.Elemento(0, componente.constData());
        Guardar_Defecto(*m_almacen, e, false);
        if (c.conUltima) {
            comp.diseno = "del usuario";
            Guardar_Ultima(*m_almacen, e);
        }
        comp.elementos = c.elementosAlAbrir;
        if (c.ultimaDanada)
            comp.rechazar = "del usuario";
        QString error;
        EXPECT_EQ(Restaurar_Ultima(*m_almacen, e, error), c.esperado);
        EXPECT_EQ(comp.aplicado, QByteArray(c.aplicado));
        EXPECT_EQ(!error.isEmpty(), c.ultimaDanada) << error.toStdString();
    }
}

// After a column goes from the design, the layout stored at the next close must come back at
// the following open: the stored count is the current one, never a larger one seen before.
TEST_F(PruebasAlmacenConfig, TrasQuitarUnaColumnaLaUltimaVuelveAAplicarse)
{
    const tElementoConfig e = m_comp.Elemento();
    Guardar_Defecto(*m_almacen, e, false);
    Guardar_Ultima(*m_almacen, e);
    m_comp.elementos = 4;
    QString error;
    ASSERT_EQ(Restaurar_Ultima(*m_almacen, e, error), tRestauracion::Defecto);
    m_comp.diseno = "ultima con cuatro";
    Guardar_Ultima(*m_almacen, e);
    EXPECT_EQ(Registro(e, NombreConfigUltima).numCampos, 4);
    EXPECT_EQ(Restaurar_Ultima(*m_almacen, e, error), tRestauracion::Ultima);
    EXPECT_EQ(m_comp.aplicado, QByteArray("ultima con cuatro"));
}

TEST_F(PruebasAlmacenConfig, LaBusquedaIgnoraMayusculasYSeparaUsuariosYNombrados)
{
    const tElementoConfig e = m_comp.Elemento(3);
    Guardar_Defecto(*m_almacen, e, false);
    tClaveConfig otraCaja = e.Clave(QStringLiteral("DEFECTO"));
    otraCaja.form = QStringLiteral("formprueba");
    otraCaja.componente = QStringLiteral("CXGRIDVISTA");
    EXPECT_TRUE(m_almacen->Buscar(otraCaja).has_value());
    EXPECT_FALSE(m_almacen->Buscar(m_comp.Elemento(4).Clave(NombreConfigDefecto)).has_value());
    EXPECT_FALSE(m_almacen->Buscar(e.Clave(NombreConfigDefecto, true)).has_value());
}

TEST_F(PruebasAlmacenConfig, BorrarConfigsQuitaLasPropiasYGuardaLasNombradas)
{
    struct Caso
    {
        int usuario;
        qint64 quedanPropias;
    };
    for (const Caso c : {Caso{0, 0}, Caso{1, 2}}) {
        SCOPED_TRACE(c.usuario);
        m_bd->ejecutar(QStringLiteral("delete from BdConfig"));
        for (int usuario : {1, 2}) {
            tComponenteFalso comp;
            const tElementoConfig e = comp.Elemento(usuario);
            Guardar_Defecto(*m_almacen, e, false);
            Guardar_Ultima(*m_almacen, e);
            tRegistroConfig nombrado;
            nombrado.clave = e.Clave(QStringLiteral("Mi vista"), true);
            nombrado.config = "nombrado";
            m_almacen->Insertar(nombrado);
        }
        m_almacen->Borrar_Propias(c.usuario);
        EXPECT_EQ(Contar(QStringLiteral("fUsuario = 0")), c.quedanPropias);
        EXPECT_EQ(Contar(QStringLiteral("fUsuario = 1")), 2);
    }
}

// ---------------------------------------------------------------------------------------------
// The Diary window

class PruebasConfigDiario : public pruebas::PruebaVentanaDiario
{
protected:
    qint64 Registros(const char *nombre)
    {
        return Contar(QStringLiteral("select count(*) from BdConfig where sForm = 'FormBdPpal' and sNombre = '%1'")
                          .arg(QString::fromLatin1(nombre)));
    }
    // The user's changes: a hidden column, a width, a sort and a grouping.
    void Cambiar_Diseno()
    {
        tVistaTabla *g = Grid();
        tModeloGrid *m = Modelo();
        g->setColumnWidth(Columna("sNombre"), 321);
        const auto enColumna = [&](const char *campo, const char *item) {
            const QHeaderView *h = g->horizontalHeader();
            Mostrar_Columna(Columna(campo));
            Menu()->Preparar(h->viewport()->mapTo(g, QPoint(h->sectionViewportPosition(Columna(campo)) + 3, 3)));
            ASSERT_EQ(Menu()->columna(), Columna(campo));
            Menu()->Opcion(QString::fromLatin1(item))->trigger();
        };
        enColumna("sContacto", "OpcOcultarColumna");
        enColumna("sNombre", "OpcOrdenDescendente");
        enColumna("sMascota", "OpcAgruparColumna");
        m->fijarOrden({{Columna("sNombre"), Qt::DescendingOrder}});
    }
    void Comprobar_Diseno_Usuario()
    {
        tVistaTabla *g = Grid();
        EXPECT_TRUE(g->isColumnHidden(Columna("sContacto")));
        EXPECT_EQ(g->columnWidth(Columna("sNombre")), 321);
        ASSERT_EQ(Modelo()->orden().size(), 1);
        EXPECT_EQ(Modelo()->orden()[0], (tOrdenColumna{Columna("sNombre"), Qt::DescendingOrder}));
        EXPECT_EQ(Estado_Vista(g)->agrupacion()->modelo()->columnasAgrupadas(), QVector<int>{Columna("sMascota")});
    }
    void Comprobar_Diseno_Original()
    {
        tVistaTabla *g = Grid();
        EXPECT_FALSE(g->isColumnHidden(Columna("sContacto")));
        EXPECT_NE(g->columnWidth(Columna("sNombre")), 321);
        EXPECT_TRUE(Estado_Vista(g)->agrupacion()->modelo()->columnasAgrupadas().isEmpty());
        for (const tOrdenColumna &o : Modelo()->orden())
            EXPECT_NE(o.columna, Columna("sNombre"));
    }
};

TEST_F(PruebasConfigDiario, ElDisenoDelUsuarioVuelveAlReabrir)
{
    Abrir_Diario();
    EXPECT_EQ(Registros("Defecto"), 1);
    EXPECT_EQ(Registros("Ultima"), 0);
    Cambiar_Diseno();
    Cerrar_Diario();
    EXPECT_EQ(Registros("Ultima"), 1);

    Abrir_Diario();
    Comprobar_Diseno_Usuario();
    // The records follow the restored sort.
    ASSERT_GT(Modelo()->rowCount(), 1);
    const int c = Columna("sNombre");
    EXPECT_GE(Comparar_Valores_Grid(Modelo()->Valor(0, c), Modelo()->Valor(1, c)), 0);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasConfigDiario, SinRecordarVentanasSeAbreConElDiseno)
{
    Abrir_Diario();
    Cambiar_Diseno();
    Cerrar_Diario();
    Opciones().ParamVentanas = false;
    Abrir_Diario();
    Comprobar_Diseno_Original();
}

TEST_F(PruebasConfigDiario, OtroNumeroDeColumnasAbreConElDiseno)
{
    Abrir_Diario();
    Cambiar_Diseno();
    Cerrar_Diario();
    // The stored layout was taken from a design with one column more.
    m_datos->DbBds()->ejecutar(
        QStringLiteral("update BdConfig set NumCampos = NumCampos + 1 where sNombre = 'Ultima'"));
    Abrir_Diario();
    Comprobar_Diseno_Original();
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasConfigDiario, UnaUltimaDanadaAvisaYAbreConElDiseno)
{
    Abrir_Diario();
    Cambiar_Diseno();
    Cerrar_Diario();
    m_datos->DbBds()->ejecutar(QStringLiteral("update BdConfig set bConfig = ? where sNombre = 'Ultima'"),
                               {QByteArray("[General]\nnot=a layout\n")});
    Abrir_Diario();
    Comprobar_Diseno_Original();
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_TRUE(m_avisos[0].startsWith(QStringLiteral(
        "An error has occurred while restoring a configuration for the following table (its default "
        "configuration will be restored instead):\r\r")))
        << m_avisos[0].toStdString();
}

TEST_F(PruebasConfigDiario, RestaurarElDefectoDevuelveElDiseno)
{
    Abrir_Diario();
    Cambiar_Diseno();
    m_respuesta = true;
    Menu()->Opcion(QStringLiteral("OpcRestaurarConfigDefecto"))->trigger();
    ASSERT_FALSE(m_avisos.isEmpty());
    EXPECT_EQ(m_avisos[0], QStringLiteral("Do you want to restore the default configuration of this table?"));
    Comprobar_Diseno_Original();

    // Answering No changes nothing.
    Cambiar_Diseno();
    m_respuesta = false;
    Menu()->Opcion(QStringLiteral("OpcRestaurarConfigDefecto"))->trigger();
    Comprobar_Diseno_Usuario();
}

TEST_F(PruebasConfigDiario, BorrarConfigsDesdeLaVentanaPrincipal)
{
    Abrir_Diario();
    Cambiar_Diseno();
    Cerrar_Diario();
    Registrar_Configuraciones();
    ASSERT_TRUE(Servicios_Principal().limpiarBdConfig);
    Servicios_Principal().limpiarBdConfig();
    EXPECT_EQ(Registros("Defecto") + Registros("Ultima"), 0);
    Abrir_Diario();
    Comprobar_Diseno_Original();
}

// --- named layouts ---

class PruebasConfigNombrada : public PruebasConfigDiario
{
protected:
    // Runs the naming dialog from the menu; `accion` drives it once it is open.
    void Guardar_Con(const std::function<void(TFormEditarConfig &)> &accion)
    {
        QTimer::singleShot(0, [accion] {
            auto *d = qobject_cast<TFormEditarConfig *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            accion(*d);
            if (d->isVisible())
                d->reject();
        });
        Menu()->Opcion(QStringLiteral("OpcGrabarConfiguracion"))->trigger();
    }
    static void Escribir(TFormEditarConfig &d, const QString &nombre, const QString &notas)
    {
        d.findChild<QComboBox *>(QStringLiteral("luNombre"))->setEditText(nombre);
        d.findChild<QPlainTextEdit *>(QStringLiteral("mNotas"))->setPlainText(notas);
    }
    static QPushButton *Aceptar(TFormEditarConfig &d) { return d.findChild<QPushButton *>(QStringLiteral("BtnAceptar")); }
    qint64 Nombradas() { return Contar(QStringLiteral("select count(*) from BdConfig where fUsuario = 1")); }
};

TEST_F(PruebasConfigNombrada, GuardarConNombreYRestaurarlaDesdeLaLista)
{
    Abrir_Diario();
    Cambiar_Diseno();
    Guardar_Con([](TFormEditarConfig &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add table configuration"));
        EXPECT_FALSE(Aceptar(d)->isEnabled());
        Escribir(d, QStringLiteral("Por mascota"), QStringLiteral("agrupado"));
        EXPECT_TRUE(Aceptar(d)->isEnabled());
        Escribir(d, QStringLiteral("   "), QString());
        EXPECT_FALSE(Aceptar(d)->isEnabled()) << "a name of spaces is no name";
        Escribir(d, QStringLiteral("Por mascota"), QStringLiteral("agrupado"));
        QTest::mouseClick(Aceptar(d), Qt::LeftButton);
    });
    EXPECT_EQ(Nombradas(), 1);

    Menu()->Opcion(QStringLiteral("OpcRestaurarConfigDefecto"))->trigger();
    Comprobar_Diseno_Original();

    const QString titulo = QStringLiteral("Table configurations: ") + Info_Grid(Grid())->tituloNivel;
    QTimer::singleShot(0, [titulo] {
        auto *v = qobject_cast<TFormConfig *>(QApplication::activeModalWidget());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->windowTitle(), titulo);
        ASSERT_EQ(v->grid()->rowCount(), 1);
        EXPECT_EQ(v->grid()->item(0, 0)->text(), QStringLiteral("Por mascota"));
        EXPECT_EQ(v->grid()->item(0, 1)->text(), QStringLiteral("agrupado"));
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("BtnRestaurar")), Qt::LeftButton);
    });
    m_avisos.clear();
    Menu()->Opcion(QStringLiteral("OpcRestaurarConfigGrabada"))->trigger();
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_EQ(m_avisos[0], QStringLiteral("Do you want to restore this table configuration?\r\r\"Por mascota\""));
    Comprobar_Diseno_Usuario();
}

TEST_F(PruebasConfigNombrada, UnNombreExistentePreguntaAntesDeSobrescribir)
{
    Abrir_Diario();
    Guardar_Con([](TFormEditarConfig &d) {
        Escribir(d, QStringLiteral("Vista"), QStringLiteral("primera"));
        QTest::mouseClick(Aceptar(d), Qt::LeftButton);
    });
    ASSERT_EQ(Nombradas(), 1);

    // "No" keeps the dialog open and writes nothing.
    m_respuesta = false;
    m_avisos.clear();
    Guardar_Con([](TFormEditarConfig &d) {
        Escribir(d, QStringLiteral("VISTA"), QStringLiteral("segunda"));
        QTest::mouseClick(Aceptar(d), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_EQ(m_avisos[0], QStringLiteral("The table configuration is going to be saved in the following record:"
                                          "\r\r\"VISTA\"\r\rDo you want to overwrite it?"));
    EXPECT_EQ(Contar(QStringLiteral("select count(*) from BdConfig where mNotas = 'primera'")), 1);

    m_respuesta = true;
    Guardar_Con([](TFormEditarConfig &d) {
        Escribir(d, QStringLiteral("Vista"), QStringLiteral("segunda"));
        QTest::mouseClick(Aceptar(d), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(Nombradas(), 1);
    EXPECT_EQ(Contar(QStringLiteral("select count(*) from BdConfig where mNotas = 'segunda'")), 1);
}

TEST_F(PruebasConfigNombrada, CancelarNoDejaNingunRegistro)
{
    Abrir_Diario();
    Guardar_Con([](TFormEditarConfig &d) { Escribir(d, QStringLiteral("Nueva"), QStringLiteral("notas")); });
    EXPECT_EQ(Nombradas(), 0);
}

TEST_F(PruebasConfigNombrada, LaVentanaDeConfiguracionesEditaYBorra)
{
    Abrir_Diario();
    for (const char *nombre : {"Una", "Otra"})
        Guardar_Con([nombre](TFormEditarConfig &d) {
            Escribir(d, QString::fromLatin1(nombre), QString());
            QTest::mouseClick(Aceptar(d), Qt::LeftButton);
        });
    const tElementoConfig e = Elemento_Config(Grid(), 0);
    tAlmacenConfig almacen(*m_datos->DbBds());
    TFormConfig ventana(almacen, e, QStringLiteral("Table configurations: Diary (table)"));
    ASSERT_EQ(ventana.grid()->rowCount(), 2);
    EXPECT_EQ(ventana.grid()->item(0, 0)->text(), QStringLiteral("Otra")); // by name

    // Renaming to the name of the other layout is refused; a free name is taken.
    ventana.grid()->selectRow(0);
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TFormEditarConfig *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit table configuration"));
        d->findChild<QLineEdit *>(QStringLiteral("edNombre"))->setText(QStringLiteral("una"));
        QTest::mouseClick(Aceptar(*d), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        d->findChild<QLineEdit *>(QStringLiteral("edNombre"))->setText(QStringLiteral("Tercera"));
        QTest::mouseClick(Aceptar(*d), Qt::LeftButton);
    });
    ventana.Editar_Seleccionada();
    EXPECT_EQ(ventana.grid()->item(0, 0)->text(), QStringLiteral("Tercera"));
    EXPECT_EQ(ventana.grid()->item(1, 0)->text(), QStringLiteral("Una"));

    const trOpciones antes = Opciones();
    Opciones().VerRegBorrar = false;
    Opciones().ConfirmarBorrar = false;
    ventana.grid()->selectRow(0);
    ventana.Borrar_Seleccionada();
    Opciones().VerRegBorrar = antes.VerRegBorrar;
    Opciones().ConfirmarBorrar = antes.ConfirmarBorrar;
    ASSERT_EQ(ventana.grid()->rowCount(), 1);
    EXPECT_EQ(ventana.grid()->item(0, 0)->text(), QStringLiteral("Una"));
    EXPECT_EQ(Nombradas(), 1);
}

} // namespace

// Stored table layouts: the rules that choose what is written and applied (over a small fake
// component and a real BdConfig), and the Diary window keeping the user's layout across a
// close, falling back to its design, and the named layouts with their dialogs.

#include "BdConfigPrueba.h"
#include "VentanaDiarioPrueba.h"

#include "support/DialogoModal.h"

#include "grids/Agrupacion.h"
#include "grids/BuscarTexto.h"
#include "grids/Config.h"
#include "grids/EditarConfig.h"
#include "grids/LocalizarRegistro.h"
#include "grids/MenucxGrid.h"
#include "grids/UtilDevExpress.h"
#include "settings/AlmacenOpciones.h"
#include "shell/FormBase.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QMenu>
#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QToolBar>
#include <QTest>
#include <QTimer>

using namespace vandolin;

namespace {

// A component whose layout is a text and whose item count the test sets.
struct tComponenteFalso
{
    // Item count that numElementos reports. Tests change it after saving to stand for a design
    // that gained or lost columns; the stored count is then compared with it on restore.
    int elementos = 5;
    // Layout that guardar hands out. Tests change it between saves so that the default, last and
    // named records can be told apart by their text.
    QByteArray diseno = "diseno";
    QByteArray aplicado;           // the last layout given back
    QByteArray rechazar;           // a layout that cannot be applied

    // The three callbacks capture this, not copies of the fields. Changes made to the component
    // after the element is built (diseno, elementos, rechazar) are seen at call time, and the
    // element must not outlive the component.
    tElementoConfig Elemento(int usuario = 0, const char *componente = "cxGridVista")
    {
        tElementoConfig e;
        e.usuario = usuario;
        e.form = QStringLiteral("FormPrueba");
        e.componente = QString::fromLatin1(componente);
        e.numElementos = [this] { return elementos; };
        e.guardar = [this] { return diseno; };
        // Restore fails, with a message in error, only when the layout equals rechazar; any other
        // layout is recorded in aplicado. That lets a test tell which stored record was applied,
        // and whether one was applied at all.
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

// Each test gets a fresh BdConfig in its own temporary folder, so record counts start from an
// empty table.
class PruebasAlmacenConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The helper returns the connection and the store together; both are moved into the
        // fixture so they live as long as the test.
        pruebas::BdConfigPrueba bd = pruebas::Crear_Bd_Config(m_carpeta.ruta());
        m_bd = std::move(bd.bd);
        m_almacen = std::move(bd.almacen);
    }

    // Reads the record of this element under the given name. A missing record fails the test but
    // yields a default record, so the following checks still run and report.
    tRegistroConfig Registro(const tElementoConfig &e, const QString &nombre)
    {
        const auto r = m_almacen->Buscar(e.Clave(nombre));
        EXPECT_TRUE(r.has_value()) << nombre.toStdString();
        return r.value_or(tRegistroConfig());
    }
    // The condition is appended to the SQL as it stands. The default "1 = 1" counts every row,
    // which is how a test checks that a rewrite replaced a record instead of adding one.
    qint64 Contar(const QString &condicion = QStringLiteral("1 = 1"))
    {
        return m_bd->ejecutar(QStringLiteral("select count(*) from BdConfig where ") + condicion).Escalar().toLongLong();
    }

    // Members are destroyed in reverse order: the store goes before the connection, and both
    // before the temporary folder that holds the database file.
    pruebas::CarpetaTemporal m_carpeta;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tAlmacenConfig> m_almacen;
    tComponenteFalso m_comp;
};

// Guardar_Defecto returns true only when it writes. First call: no record, so "diseno" is stored
// with 5 items. Second call: same count and not forced, so nothing is written and "diseno" stays.
// Forced call: the current text is written. Count 6: replaced again with 6. A single row remains
// throughout.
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

// One component per case over the same database. The case picks whether a last layout exists, the
// item count at opening and whether applying the last layout fails. The result and the applied
// text show which record won.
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
    // Example: "columna anadida" stores both records with 5 items and opens with 6. The counts
    // differ, so the default "diseno" is applied and the result is Defecto. "ultima danada" has
    // matching counts, but applying "del usuario" fails, so ErrorUltima is returned, "diseno" is
    // applied instead and error is filled.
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
        // Names "vista1" to "vista5" keep each case's records apart in the shared table; with one
        // name, a later case would find an earlier case's last layout.
        const QByteArray componente = "vista" + QByteArray::number(++n);
        const tElementoConfig e = comp.Elemento(0, componente.constData());
        // The default is always stored with 5 items and the text "diseno"; only the last layout
        // differs per case.
        Guardar_Defecto(*m_almacen, e, false);
        if (c.conUltima) {
            // The last layout is given its own text so that applying it can be told from applying
            // the default.
            comp.diseno = "del usuario";
            Guardar_Ultima(*m_almacen, e);
        }
        // The count is changed only after both saves, so the stored records keep 5 while the
        // opening sees the case's count.
        comp.elementos = c.elementosAlAbrir;
        // Makes the stored last layout fail on apply, standing for a damaged record.
        if (c.ultimaDanada)
            comp.rechazar = "del usuario";
        QString error;
        EXPECT_EQ(Restaurar_Ultima(*m_almacen, e, error), c.esperado);
        EXPECT_EQ(comp.aplicado, QByteArray(c.aplicado));
        // The error text is expected only in the damaged case; a mere count mismatch falls back to
        // the default without a message.
        EXPECT_EQ(!error.isEmpty(), c.ultimaDanada) << error.toStdString();
    }
}

// After a column goes from the design, the layout stored at the next close must come back at
// the following open: the stored count is the current one, never a larger one seen before.
TEST_F(PruebasAlmacenConfig, TrasQuitarUnaColumnaLaUltimaVuelveAAplicarse)
{
    // Trace: both records are stored with 5 items. Opening with 4 falls back to Defecto. Saving
    // the last layout now writes 4, so the next opening matches the count and applies "ultima con
    // cuatro".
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

// Records are stored for user 3. The lookup must still find them when form, component and name
// differ only in case. It must not find them for user 4, or under the named flag, where the same
// name is a separate record.
TEST_F(PruebasAlmacenConfig, LaBusquedaIgnoraMayusculasYSeparaUsuariosYNombrados)
{
    const tElementoConfig e = m_comp.Elemento(3);
    Guardar_Defecto(*m_almacen, e, false);
    // Only letter case differs from the stored key, so a match shows the comparison ignores case.
    tClaveConfig otraCaja = e.Clave(QStringLiteral("DEFECTO"));
    otraCaja.form = QStringLiteral("formprueba");
    otraCaja.componente = QStringLiteral("CXGRIDVISTA");
    EXPECT_TRUE(m_almacen->Buscar(otraCaja).has_value());
    EXPECT_FALSE(m_almacen->Buscar(m_comp.Elemento(4).Clave(NombreConfigDefecto)).has_value());
    EXPECT_FALSE(m_almacen->Buscar(e.Clave(NombreConfigDefecto, true)).has_value());
}

// The fUsuario column separates the program's own records (0) from named ones (1); the usuario of
// each key is a separate field. Case 0: Borrar_Propias(0) leaves no own records of either user.
// Case 1: only user 1's two own records go, so user 2's default and last remain. In both cases the
// two named records stay.
TEST_F(PruebasAlmacenConfig, BorrarConfigsQuitaLasPropiasYGuardaLasNombradas)
{
    struct Caso
    {
        int usuario;
        qint64 quedanPropias;
    };
    for (const Caso c : {Caso{0, 0}, Caso{1, 2}}) {
        SCOPED_TRACE(c.usuario);
        // The table is emptied per case because the fixture's database lives across the loop.
        m_bd->ejecutar(QStringLiteral("delete from BdConfig"));
        // Each user gets a default, a last and a named layout: six rows, four own and two named.
        for (int usuario : {1, 2}) {
            tComponenteFalso comp;
            const tElementoConfig e = comp.Elemento(usuario);
            Guardar_Defecto(*m_almacen, e, false);
            Guardar_Ultima(*m_almacen, e);
            tRegistroConfig nombrado;
            nombrado.clave = e.Clave(QStringLiteral("Mi vista"), true);
            nombrado.config = "nombrado";
            // The named record is inserted straight into the store, without the naming dialog.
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
    // Counts the Diary form's records under one name. The name is spliced into the SQL text, so it
    // is only given fixed literals here.
    qint64 Registros(const char *nombre)
    {
        return Contar(QStringLiteral("select count(*) from BdConfig where sForm = 'FormBdPpal' and sNombre = '%1'")
                          .arg(QString::fromLatin1(nombre)));
    }
    // The user's changes: a hidden column, a width, a sort and a grouping.
    void Cambiar_Diseno()
    {
        // Makes four changes through the grid's context menu, as a user would, so they pass
        // through the same paths that save and restore the layout.
        tVistaTabla *g = Grid();
        tModeloGrid *m = Modelo();
        g->setColumnWidth(Columna("sNombre"), 321);
        // Opens the column menu on the header of the given column and runs one of its options by
        // object name.
        const auto enColumna = [&](const char *campo, const char *item) {
            const QHeaderView *h = g->horizontalHeader();
            // A hidden column has no header section to click on, so the column is shown first.
            Mostrar_Columna(Columna(campo));
            // A point 3 pixels inside the column's header section, mapped into grid coordinates.
            // The assert below checks that the menu resolved it to that column.
            Menu()->Preparar(h->viewport()->mapTo(g, QPoint(h->sectionViewportPosition(Columna(campo)) + 3, 3)));
            ASSERT_EQ(Menu()->columna(), Columna(campo));
            Menu()->Opcion(QString::fromLatin1(item))->trigger();
        };
        enColumna("sContacto", "OpcOcultarColumna");
        enColumna("sNombre", "OpcOrdenDescendente");
        enColumna("sMascota", "OpcAgruparColumna");
        // The model's sort is then set to exactly one descending key on sNombre, which is the
        // single entry Comprobar_Diseno_Usuario expects.
        m->fijarOrden({{Columna("sNombre"), Qt::DescendingOrder}});
    }
    // Checks all four changes made by Cambiar_Diseno; used after a reopen or a named restore to
    // show the whole user layout came back.
    void Comprobar_Diseno_Usuario()
    {
        tVistaTabla *g = Grid();
        EXPECT_TRUE(g->isColumnHidden(Columna("sContacto")));
        EXPECT_EQ(g->columnWidth(Columna("sNombre")), 321);
        ASSERT_EQ(Modelo()->orden().size(), 1);
        EXPECT_EQ(Modelo()->orden()[0], (tOrdenColumna{Columna("sNombre"), Qt::DescendingOrder}));
        EXPECT_EQ(Estado_Vista(g)->agrupacion()->modelo()->columnasAgrupadas(), QVector<int>{Columna("sMascota")});
    }
    // The opposite of each change. For the sort, it only requires that no key is on sNombre, since
    // the design may carry its own sort.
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

// The first opening stores only the design (Defecto); closing adds the user's layout (Ultima); the
// next opening applies it.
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
    // With a descending sort on sNombre, the first row's value compares greater than or equal to
    // the second's.
    EXPECT_GE(Comparar_Valores_Grid(Modelo()->Valor(0, c), Modelo()->Valor(1, c)), 0);
    // m_avisos collects every message the window shows; a clean restore shows none.
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

// With ParamVentanas off, the stored last layout is ignored on opening even though it exists.
TEST_F(PruebasConfigDiario, SinRecordarVentanasSeAbreConElDiseno)
{
    Abrir_Diario();
    Cambiar_Diseno();
    Cerrar_Diario();
    Opciones().ParamVentanas = false;
    Abrir_Diario();
    Comprobar_Diseno_Original();
}

// Closing stored the last layout with the current count. Adding one makes the counts differ, which
// is treated as a changed design: the default is applied without any message.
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

// The stored text is replaced by something that does not apply as a layout. The opening shows
// exactly one warning and falls back to the design.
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

// m_respuesta is the answer given to the confirmation; the question itself is recorded in
// m_avisos. Yes brings back the design. A second run with No leaves the user's changes in place.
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

// Registrar_Configuraciones makes the main window's clean-up service available. Calling it removes
// the Diary's default and last records, so the next opening uses the design.
TEST_F(PruebasConfigDiario, BorrarConfigsDesdeLaVentanaPrincipal)
{
    Abrir_Diario();
    Cambiar_Diseno();
    Cerrar_Diario();
    Registrar_Configuraciones();
    // The service is a callable that may be empty; the test requires it to be set before calling
    // it.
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
        // trigger() blocks while the modal dialog runs. A zero-delay timer fires inside that
        // dialog's event loop, finds the dialog and drives it. If the action leaves it open, it is
        // rejected so trigger() can return. An ASSERT here only leaves the lambda.
        QTimer::singleShot(0, [accion] {
            auto *d = qobject_cast<TFormEditarConfig *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            accion(*d);
            if (d->isVisible())
                d->reject();
        });
        Menu()->Opcion(QStringLiteral("OpcGrabarConfiguracion"))->trigger();
    }
    // The add dialog takes the name from an editable combo box and the notes from a plain text
    // box.
    static void Escribir(TFormEditarConfig &d, const QString &nombre, const QString &notas)
    {
        d.findChild<QComboBox *>(QStringLiteral("luNombre"))->setEditText(nombre);
        d.findChild<QPlainTextEdit *>(QStringLiteral("mNotas"))->setPlainText(notas);
    }
    static QPushButton *Aceptar(TFormEditarConfig &d) { return d.findChild<QPushButton *>(QStringLiteral("BtnAceptar")); }
    // Named layouts are the rows with fUsuario = 1.
    qint64 Nombradas() { return Contar(QStringLiteral("select count(*) from BdConfig where fUsuario = 1")); }
    // Stores a named layout of a table straight into BdConfig; its key.
    static qint64 Nombrada(tAlmacenConfig &almacen, const tElementoConfig &de, const char *nombre,
                           const char *notas = "", int usuario = 0)
    {
        tRegistroConfig r;
        r.clave = de.Clave(QString::fromUtf8(nombre), true);
        r.clave.usuario = usuario;
        r.notas = QString::fromUtf8(notas);
        r.config = "x";
        return almacen.Insertar(r);
    }
    // The list of a table-configurations window: "name|notes" per row, in order.
    static QStringList Lista(const TFormConfig &v)
    {
        QStringList r;
        const tModeloGrid *m = v.modelo();
        for (int f = 0; f < m->rowCount(); ++f)
            r << m->data(m->index(f, m->Columna_De_Campo(QStringLiteral("sNombre")))).toString() + QLatin1Char('|')
                     + m->data(m->index(f, m->Columna_De_Campo(QStringLiteral("mNotas")))).toString();
        return r;
    }
};

// OK is disabled while the name is empty or only spaces. The saved layout is then restored from
// the list after the design was brought back: the list shows it, the restore asks with its name
// quoted, and the user's changes return.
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

    // The list window's title is built from the grid's level title, so the check follows whatever
    // title the Diary's grid has.
    const QString titulo = QStringLiteral("Table configurations: ") + Info_Grid(Grid())->tituloNivel;
    QTimer::singleShot(0, [titulo] {
        auto *v = qobject_cast<TFormConfig *>(QApplication::activeModalWidget());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->windowTitle(), titulo);
        EXPECT_EQ(Lista(*v), QStringList{"Por mascota|agrupado"});
        QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("BtnRestaurar")), Qt::LeftButton);
    });
    // Earlier confirmations are cleared so only the restore question is counted.
    m_avisos.clear();
    Menu()->Opcion(QStringLiteral("OpcRestaurarConfigGrabada"))->trigger();
    ASSERT_EQ(m_avisos.size(), 1) << m_avisos.join('\n').toStdString();
    EXPECT_EQ(m_avisos[0], QStringLiteral("Do you want to restore this table configuration?\r\r\"Por mascota\""));
    Comprobar_Diseno_Usuario();
}

// The name check ignores case: "VISTA" clashes with "Vista". Answering No keeps the dialog open
// and leaves the first notes. Answering Yes closes it and overwrites, so there is still one named
// row, now with the second notes.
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

// The action only types; Guardar_Con then rejects the still-open dialog, and nothing is written.
TEST_F(PruebasConfigNombrada, CancelarNoDejaNingunRegistro)
{
    Abrir_Diario();
    Guardar_Con([](TFormEditarConfig &d) { Escribir(d, QStringLiteral("Nueva"), QStringLiteral("notas")); });
    EXPECT_EQ(Nombradas(), 0);
}

// Two layouts are saved through the dialog, then handled in a list window built straight over the
// Diary's store. The list is ordered by name, so row 0 is "Otra".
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
    EXPECT_EQ(Lista(ventana), (QStringList{"Otra|", "Una|"})); // by name

    // Renaming to the name of the other layout is refused; a free name is taken.
    ventana.modelo()->fijarFilaActual(0);
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TFormEditarConfig *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit table configuration"));
        // The edit dialog takes the name from a line edit, not the add dialog's combo box.
        d->findChild<QLineEdit *>(QStringLiteral("edNombre"))->setText(QStringLiteral("una"));
        QTest::mouseClick(Aceptar(*d), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        d->findChild<QLineEdit *>(QStringLiteral("edNombre"))->setText(QStringLiteral("Tercera"));
        QTest::mouseClick(Aceptar(*d), Qt::LeftButton);
    });
    ventana.Editar_Seleccionada();
    EXPECT_EQ(Lista(ventana), (QStringList{"Tercera|", "Una|"}));

    // With both options off, the delete runs without showing the record or asking. The two flags
    // are put back afterwards because the options outlive this test.
    const trOpciones antes = Opciones();
    Opciones().VerRegBorrar = false;
    Opciones().ConfirmarBorrar = false;
    ventana.modelo()->fijarFilaActual(0);
    ventana.Borrar_Seleccionada();
    Opciones().VerRegBorrar = antes.VerRegBorrar;
    Opciones().ConfirmarBorrar = antes.ConfirmarBorrar;
    EXPECT_EQ(Lista(ventana), QStringList{"Una|"});
    EXPECT_EQ(Nombradas(), 1);
    // The record-count panel follows the delete.
    EXPECT_EQ(ventana.findChild<QLabel *>(QStringLiteral("PanelNumReg"))->text(), QStringLiteral("1"));
}

// The window lists the named layouts of its table in a registered grid with the grid menu, and
// its commands follow the record count.
TEST_F(PruebasConfigNombrada, LaVentanaDeConfiguracionesTieneSuGridYSuMenu)
{
    Abrir_Diario();
    const tElementoConfig e = Elemento_Config(Grid(), 0);
    tAlmacenConfig almacen(*m_datos->DbBds());
    // Inserts a named layout with config "x" for the given element and user, without notes.
    const auto nombrado = [&](const tElementoConfig &de, const char *nombre, int usuario = 0) {
        tRegistroConfig r;
        r.clave = de.Clave(QString::fromLatin1(nombre), true);
        r.clave.usuario = usuario;
        r.config = "x";
        almacen.Insertar(r);
    };
    const QString titulo = QStringLiteral("Table configurations: Diary (table)");
    {
        TFormConfig vacia(almacen, e, titulo);
        EXPECT_EQ(vacia.Numero_Registros(), 0);
        // With no records, every record command is disabled, along with the restore button.
        for (const char *nombre : {"AccRestaurar", "AccEditar", "AccEliminar", "AccInformes"})
            EXPECT_FALSE(vacia.findChild<QAction *>(QString::fromLatin1(nombre))->isEnabled()) << nombre;
        EXPECT_FALSE(vacia.findChild<QPushButton *>(QStringLiteral("BtnRestaurar"))->isEnabled());
    }
    // Only this user's named layouts of this table are listed; the program's own are not.
    nombrado(e, "zeta");
    nombrado(e, "Alfa");
    nombrado(e, "de otro usuario", 3);
    tElementoConfig otra = e;
    otra.componente = QStringLiteral("otraVista");
    nombrado(otra, "de otra tabla");
    TFormConfig ventana(almacen, e, titulo);
    EXPECT_EQ(Lista(ventana), (QStringList{"Alfa|", "zeta|"}));
    EXPECT_EQ(ventana.findChild<QLabel *>(QStringLiteral("PanelNumReg"))->text(), QStringLiteral("2"));
    EXPECT_TRUE(ventana.findChild<QAction *>(QStringLiteral("AccRestaurar"))->isEnabled());
    ASSERT_NE(ventana.findChild<QToolBar *>(QStringLiteral("tbPpal")), nullptr);

    // The grid is registered with the window's title as its caption, and has the grid menu,
    // without the commands that save or pick named layouts.
    ASSERT_NE(Info_Grid(ventana.grid()), nullptr);
    EXPECT_EQ(Titulo_Grid(ventana.grid()), titulo);
    TFormMenucxGrid *menu = MenucxGrid_De(ventana.grid());
    ASSERT_NE(menu, nullptr);
    // Preparar computes which options are visible before they are checked.
    menu->Preparar(QPoint(-1, -1));
    EXPECT_FALSE(menu->Opcion(QStringLiteral("OpcGrabarConfiguracion"))->isVisible());
    EXPECT_FALSE(menu->Opcion(QStringLiteral("OpcRestaurarConfigGrabada"))->isVisible());
    EXPECT_TRUE(menu->Opcion(QStringLiteral("OpcRestaurarConfigDefecto"))->isVisible());
    // The grid menu's record submenu is the window's own MenuGrid, so the record commands are the
    // same actions in both places.
    EXPECT_EQ(menu->menuRegistro(), ventana.findChild<QMenu *>(QStringLiteral("MenuGrid")));
    QStringList registro;
    for (QAction *a : menu->menuRegistro()->actions())
        if (!a->isSeparator())
            registro << a->objectName();
    EXPECT_EQ(registro, (QStringList{"AccRestaurar", "AccEditar", "AccEliminar", "AccInformes", "AccCerrar"}));

    // A double click on a layout edits it, once.
    ventana.show();
    int ediciones = 0;
    // Polls at every event-loop turn for a modal edit dialog. Each one found is counted, checked
    // to hold the clicked layout and rejected; a second edit from one double click would show as a
    // count of 2.
    QTimer cerrar;
    cerrar.setInterval(0);
    QObject::connect(&cerrar, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<TFormEditarConfig *>(QApplication::activeModalWidget())) {
            ++ediciones;
            EXPECT_EQ(d->nombre(), QStringLiteral("Alfa"));
            d->reject();
        }
    });
    cerrar.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // Row 0 is "Alfa" because the list is sorted by name.
    const QRect celda = ventana.grid()->visualRect(ventana.grid()->model()->index(0, 0));
    ASSERT_FALSE(celda.isEmpty());
    // (QTest's double click is only the second click: the first comes before it.)
    QTest::mouseClick(ventana.grid()->viewport(), Qt::LeftButton, {}, celda.center());
    QTest::mouseDClick(ventana.grid()->viewport(), Qt::LeftButton, {}, celda.center());
    // Gives the timer time to catch and close the dialog the double click opened.
    QTest::qWait(50);
    cerrar.stop();
    EXPECT_EQ(ediciones, 1);

    // Restoring asks with the selected name; OK closes the window with that layout chosen.
    ASSERT_TRUE(ventana.Seleccionar(almacen.Buscar(e.Clave(QStringLiteral("zeta"), true))->id));
    m_respuesta = true;
    m_avisos.clear();
    ventana.findChild<QAction *>(QStringLiteral("AccRestaurar"))->trigger();
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_EQ(m_avisos[0], QStringLiteral("Do you want to restore this table configuration?\r\r\"zeta\""));
    // After Yes the window closes accepted, and Id_Seleccionado gives the chosen layout's record.
    EXPECT_EQ(ventana.result(), int(QDialog::Accepted));
    EXPECT_EQ(almacen.Leer(ventana.Id_Seleccionado())->clave.nombre, QStringLiteral("zeta"));
}

// Names of windows and tables are written into the list's SQL as literals: a quote in them is
// data, never SQL.
TEST_F(PruebasConfigNombrada, UnaComillaEnElNombreNoRompeLaLista)
{
    // The form and component hold quotes and an SQL fragment. The list must still show only the
    // record stored under that exact key, and not "Ajena", which has the Diary's real key.
    Abrir_Diario();
    tAlmacenConfig almacen(*m_datos->DbBds());
    tElementoConfig e = Elemento_Config(Grid(), 0);
    e.form = QStringLiteral("Form'X");
    e.componente = QStringLiteral("vista') or 1=1 --");
    tRegistroConfig r;
    r.clave = e.Clave(QStringLiteral("Con comilla"), true);
    almacen.Insertar(r);
    tRegistroConfig otro;
    otro.clave = Elemento_Config(Grid(), 0).Clave(QStringLiteral("Ajena"), true);
    almacen.Insertar(otro);
    TFormConfig ventana(almacen, e, QStringLiteral("Table configurations: X"));
    EXPECT_EQ(Lista(ventana), QStringList{"Con comilla|"});
}

} // namespace

namespace {

// The table-configurations window of the Diary's grid over three named layouts, with a layout of
// another user and one of another table beside them that it must not list.
class PruebasVentanaConfig : public PruebasConfigNombrada
{
protected:
    // The base SetUp runs first, then the Diary is opened so its grid and database exist before
    // the store and the records are made over them. Only alfa, beta and gamma are this user's
    // layouts of this table.
    void SetUp() override
    {
        PruebasConfigNombrada::SetUp();
        Abrir_Diario();
        m_almacen = std::make_unique<tAlmacenConfig>(*m_datos->DbBds());
        const tElementoConfig e = Elemento_Config(Grid(), 0);
        alfa = Nombrada(*m_almacen, e, "Alfa");
        beta = Nombrada(*m_almacen, e, "Beta", "por mascota");
        gamma = Nombrada(*m_almacen, e, "Gamma", "por mascota y fecha");
        Nombrada(*m_almacen, e, "Gamma de otro usuario", "por mascota", 3);
        tElementoConfig otra = e;
        otra.componente = QStringLiteral("otraVista");
        Nombrada(*m_almacen, otra, "Gamma de otra tabla", "por mascota");
        m_config = std::make_unique<TFormConfig>(*m_almacen, e, QStringLiteral("Table configurations: Diary (table)"));
    }
    // The window goes first, then the store, both before the base tears down the Diary and its
    // database.
    void TearDown() override
    {
        m_config.reset();
        m_almacen.reset();
        PruebasConfigNombrada::TearDown();
    }
    QAction *Accion(const char *nombre) const { return m_config->findChild<QAction *>(QString::fromLatin1(nombre)); }
    // Name of the layout the window has selected, or an empty string when reading its id finds no
    // record.
    QString Seleccionada() const
    {
        const auto r = m_almacen->Leer(m_config->Id_Seleccionado());
        return r ? r->clave.nombre : QString();
    }

    std::unique_ptr<tAlmacenConfig> m_almacen;
    std::unique_ptr<TFormConfig> m_config;
    qint64 alfa = 0, beta = 0, gamma = 0;
};

} // namespace

// Locate lists only the three layouts the window shows. "GAM" narrows them to Gamma, ignoring
// case. Closing without OK leaves Alfa selected. "amm" also matches only Gamma; OK selects it, and
// it sits at row 2 after Alfa and Beta.
TEST_F(PruebasVentanaConfig, LocalizarVaALaConfiguracionElegida)
{
    m_config->show();
    ASSERT_TRUE(m_config->Seleccionar(alfa));
    QAction *localizar = Accion("AccLocalizar");
    ASSERT_NE(localizar, nullptr);
    EXPECT_TRUE(localizar->isEnabled());
    EXPECT_EQ(localizar->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));

    // Only the layouts the window lists are offered; the list narrows by the typed text,
    // without regard to case. Cancelling leaves the selection where it was.
    EXPECT_TRUE(pruebas::En_Dialogo_Modal<TFormLocalizarRegistro>(
        [&] { localizar->trigger(); },
        [](TFormLocalizarRegistro &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Locating table configuration"));
            ASSERT_TRUE(d.Abrir_Query());
            EXPECT_EQ(d.Query()->Num_Registros(), 3);
            d.edTexto->setText(QStringLiteral("GAM"));
            d.Aplicar_Texto();
            EXPECT_EQ(d.Query()->Num_Registros(), 1);
        }));
    EXPECT_EQ(m_config->Id_Seleccionado(), alfa);

    EXPECT_TRUE(pruebas::En_Dialogo_Modal<TFormLocalizarRegistro>(
        [&] { localizar->trigger(); },
        [](TFormLocalizarRegistro &d) {
            ASSERT_TRUE(d.Abrir_Query());
            d.edTexto->setText(QStringLiteral("amm"));
            d.Aplicar_Texto();
            ASSERT_EQ(d.Query()->Num_Registros(), 1);
            QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
        }));
    EXPECT_EQ(Seleccionada(), QStringLiteral("Gamma"));
    EXPECT_EQ(m_config->grid()->currentIndex().row(), 2);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

// The search runs over all fields, not case-sensitive, from the start. Alfa has no notes, so
// "MASCOTA" first hits Beta's notes "por mascota". A repeat moves on to Gamma. A second repeat
// finds nothing further, keeps Gamma and reports once. The other user's and other table's rows are
// not in the list, so they are never reached.
TEST_F(PruebasVentanaConfig, BuscarTextoYRepetirRecorrenLaListaEnSuOrden)
{
    m_config->show();
    ASSERT_TRUE(m_config->Seleccionar(alfa));
    QAction *buscar = Accion("AccBuscar");
    QAction *repetir = Accion("AccRepBuscar");
    ASSERT_NE(buscar, nullptr);
    ASSERT_NE(repetir, nullptr);
    EXPECT_EQ(buscar->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_EQ(repetir->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

    EXPECT_TRUE(pruebas::En_Dialogo_Modal<TFormBuscarTexto>(
        [&] { buscar->trigger(); },
        [](TFormBuscarTexto &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Searching table configuration"));
            d.cbCampoBusqueda->setCurrentIndex(0); // in all fields
            d.chbTextoExacto->setChecked(false);
            d.chbCaseSensitive->setChecked(false);
            d.chbBuscarDesdeInicio->setChecked(true);
            d.cbTextoBuscado->setEditText(QStringLiteral("MASCOTA"));
            QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
        }));
    EXPECT_EQ(Seleccionada(), QStringLiteral("Beta"));
    EXPECT_TRUE(repetir->isEnabled());

    // A repeat runs by itself from the next layout; past the last one it says so and stays.
    repetir->trigger();
    EXPECT_EQ(Seleccionada(), QStringLiteral("Gamma"));
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
    repetir->trigger();
    EXPECT_EQ(Seleccionada(), QStringLiteral("Gamma"));
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_EQ(m_avisos[0], QStringLiteral("The text \"MASCOTA\"\rhas not been found again in any field"));
}

// With the named rows deleted and the window reloaded, the search, repeat and locate commands are
// disabled.
TEST_F(PruebasVentanaConfig, SinConfiguracionesNoSeBuscaNiSeLocaliza)
{
    m_datos->DbBds()->ejecutar(QStringLiteral("delete from BdConfig where fUsuario = 1"));
    m_config->Recargar();
    ASSERT_EQ(m_config->Numero_Registros(), 0);
    for (const char *nombre : {"AccBuscar", "AccRepBuscar", "AccLocalizar"})
        EXPECT_FALSE(Accion(nombre)->isEnabled()) << nombre;
    // Called anyway, nothing opens.
    EXPECT_FALSE(pruebas::En_Dialogo_Modal<QDialog>([&] { m_config->Localizar(); }, [](QDialog &) {}));
    EXPECT_FALSE(pruebas::En_Dialogo_Modal<QDialog>([&] { m_config->Buscar_Texto(false); }, [](QDialog &) {}));
}

// The previous window settings are kept and put back at the end, since they outlive the test.
// Storing and reusing locations are switched on, and a rectangle different from the opening one is
// set before closing. It is written to the locations file under "FormConfig", a key without the
// table's name, so the window of another table opens at the same rectangle.
TEST_F(PruebasVentanaConfig, SeAbreDondeSeCerro)
{
    const tAspectoVentanas antes = Aspecto_Ventanas();
    Aspecto_Ventanas().persistenciaUbicaciones = true;
    Aspecto_Ventanas().recordarUbicacion = true;
    const QRect dejada(130, 110, 520, 330);
    m_config->show();
    // If the window already opened at this rectangle, the test would prove nothing.
    ASSERT_NE(m_config->geometry(), dejada);
    m_config->setGeometry(dejada);
    m_config->reject(); // as its close command does
    // Destroying the window after reject leaves only the locations file to carry the geometry to
    // the next window.
    m_config.reset();
    QSettings ini(Fichero_Ubicaciones(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("FormConfig/Width")).toInt(), dejada.width());

    // Every table's configurations window opens there.
    tElementoConfig otra = Elemento_Config(Grid(), 0);
    otra.componente = QStringLiteral("otraVista");
    TFormConfig otraVentana(*m_almacen, otra, QStringLiteral("Table configurations: other"));
    otraVentana.show();
    EXPECT_EQ(otraVentana.geometry(), dejada);
    otraVentana.reject();
    Aspecto_Ventanas() = antes;
}

// The lookup-table windows and dialogs over a copy of the sample databases, driven as a user
// drives them: typed names added on the spot, sexes kept apart from event types, duplicate
// countries refused without losing anything, deletion by the settings, and the Cancel rules.

#include "support/DatosMuestra.h"
#include "support/DialogoModal.h"
#include "support/Fixtures.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "grids/ModeloGrid.h"
#include "modules/EditarRaza.h"
#include "modules/Grupos.h"
#include "modules/Mascotas.h"
#include "modules/Modulos.h"
#include "modules/Especies.h"
#include "modules/Paises.h"
#include "modules/Razas.h"
#include "modules/TablaAuxiliar.h"
#include "modules/TablasAuxiliares.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vandolin;

namespace {

// Drives the lookup-table windows, their edit dialogs and the typed-name lookup lists the way a
// user does, over sample databases that SetUp prepares afresh for each test. The language table is
// loaded once per suite; each test then gets fresh sample data, registered modules and lookup
// tables, and has both deletion settings turned off, so only the tests that need a deletion dialog
// or question switch them on. The sample data object records warnings and questions into lists and
// answers each question with the value that m_respuesta refers to, so tests set it before acting.
// Windows opened with abrir belong to m_ventana and are destroyed before the sample data.
class PruebasTablasAuxiliares : public ::testing::Test
{
protected:
    // Loaded once for the whole suite; the titles the tests compare, such as "New Species" or
    // "Delete Species", are the English texts from this table.
    static void SetUpTestSuite() { Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { Cerrar_Idioma(); }

    void SetUp() override
    {
        // Every test starts with questions answered Yes; the cases that need No set it themselves
        // before acting.
        m_respuesta = true;
        // A fatal failure while preparing the data ends SetUp here, so the test body never runs
        // over missing tables.
        ASSERT_NO_FATAL_FAILURE(m_muestra.Preparar());
        Registrar_Modulos();
        Registrar_Tablas_Auxiliares();
        // With both settings off, Eliminar deletes at once without a dialog or question;
        // BorrarSigueLosAjustes sets them per case.
        Opciones().VerRegBorrar = false;
        Opciones().ConfirmarBorrar = false;
    }

    void TearDown() override
    {
        // Runs before any member is destroyed, so the window goes while the databases it reads are
        // still open.
        m_ventana.reset();
    }

    // An absent row gives a null QVariant, which callers turn into 0 or an empty string.
    QVariant valor(const QString &sql, const QVariantList &parametros = {}) { return m_muestra.Valor(sql, parametros); }
    // The table name is concatenated into the SQL, so only fixed table names are passed here.
    qint64 contar(const QString &tabla) { return valor(QStringLiteral("select count(*) from ") + tabla).toLongLong(); }

    // Runs `accion` on the modal dialog that `abrir` opens, once it is up.
    void EnDialogo(const std::function<void(tFormEditarTablaAuxiliar &)> &accion, const std::function<void()> &abrir)
    {
        // A false result means no dialog of that type appeared; EXPECT rather than ASSERT lets the
        // test's later checks still run and report.
        EXPECT_TRUE(pruebas::En_Dialogo_Modal<tFormEditarTablaAuxiliar>(abrir, accion)) << "no dialog was shown";
    }

    // Found by object name; the tests dereference the result directly, so every dialog used here
    // must have this child.
    static QLineEdit *Nombre(QWidget &d) { return d.findChild<QLineEdit *>(QStringLiteral("edNombre")); }
    static void Teclear(QLineEdit *e, const QString &texto)
    {
        // Selecting first makes the typing replace the whole text: with "Abc" in the field, typing
        // "Xy" leaves "Xy", not "AbcXy".
        e->selectAll();
        QTest::keyClicks(e, texto);
    }

    template <class Ventana, class... Args>
    Ventana *abrir(Args... args)
    {
        // Extra arguments, such as the module function, go after the null parent; handing the
        // pointer to m_ventana destroys any window opened before.
        auto *v = new Ventana(nullptr, args...);
        m_ventana.reset(v);
        // The table windows are created application-modal (CadaModuloAbreSuVentana checks it), so
        // this is switched off for show() to return and the test to keep driving the window.
        v->setWindowModality(Qt::NonModal);
        v->show();
        // EXPECT because a function returning a pointer cannot use ASSERT.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
        return v;
    }

    static QStringList Nombres(const tFormTablaAuxiliar &v)
    {
        QStringList r;
        // Reads the names from the window's grid model row by row, so the list is what the window
        // shows, not what the table holds.
        const int c = v.Modelo()->Columna_De_Campo(QStringLiteral("sNombre"));
        for (int f = 0; f < v.Modelo()->rowCount(); ++f)
            r << v.Modelo()->Valor(f, c).toString();
        return r;
    }

    pruebas::DatosMuestra m_muestra; // first in, last out: the windows go before the data
    // These references point into m_muestra, which is declared and therefore built before them, so
    // they stay valid for the fixture's life.
    QStringList &m_avisos = m_muestra.avisos;
    QStringList &m_preguntas = m_muestra.preguntas;
    bool &m_respuesta = m_muestra.capturas.respuesta;
    std::unique_ptr<TFormModDatosAux> &m_aux = m_muestra.aux;
    std::unique_ptr<TFormModuloDatos> &m_datos = m_muestra.datos;
    std::unique_ptr<QWidget> m_ventana;
};

} // namespace

// A name typed in a species list opens "New Species" with the name; saving selects the new
// species, cancelling gives the list its previous species back and stores nothing.
TEST_F(PruebasTablasAuxiliares, UnaEspecieTecleadaSeAnadeOSeDeshace)
{
    // Both cases share one data copy; the save case deletes its new row at the end, so the cancel
    // case starts from the same species count.
    const struct { const char *caso; bool guardar; } casos[] = {{"save", true}, {"cancel", false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QWidget ventana;
        // The list is owned by the local parent widget and goes with it at the end of each pass.
        auto *lista = new tComboLookup(&ventana, Funcion::Especies, true);
        ASSERT_GT(lista->count(), 0);
        // A known first selection gives the cancel case a key and text to expect back.
        lista->fijarClave(lista->itemData(0).toLongLong());
        const qint64 anterior = lista->clave();
        const QString nombreAnterior = lista->currentText();
        const qint64 especies = contar(QStringLiteral("BdEspecies"));
        lista->lineEdit()->selectAll();
        QTest::keyClicks(lista->lineEdit(), QStringLiteral("Hamster"));
        m_respuesta = true; // "cancel the modifications?" Yes
        // Return on the typed name is what raises the dialog, which is checked and closed by the
        // first lambda before EnDialogo returns.
        EnDialogo(
            [&](tFormEditarTablaAuxiliar &d) {
                EXPECT_EQ(d.windowTitle(), QStringLiteral("New Species"));
                EXPECT_EQ(Nombre(d)->text(), QStringLiteral("Hamster"));
                EXPECT_TRUE(d.BtnAceptar()->isEnabled());
                // On Cancel the question is answered Yes (set above), so the dialog closes in both
                // cases and isVisible is false.
                QTest::mouseClick(c.guardar ? d.BtnAceptar() : d.BtnCancelar(), Qt::LeftButton);
                EXPECT_FALSE(d.isVisible());
            },
            [&] { QTest::keyClick(lista, Qt::Key_Return); });
        // When the cancel case stored nothing, the query returns no row and toLongLong gives 0,
        // which the else branch expects.
        const qint64 hamster =
            valor(QStringLiteral("select Id from BdEspecies where sNombre = 'Hamster'")).toLongLong();
        if (c.guardar) {
            EXPECT_EQ(contar(QStringLiteral("BdEspecies")), especies + 1);
            EXPECT_GT(hamster, 0);
            EXPECT_EQ(lista->clave(), hamster);
            EXPECT_EQ(lista->currentText(), QStringLiteral("Hamster"));
            EXPECT_GT(lista->findText(QStringLiteral("Hamster")), -1);
            // Removed straight from the database and the species table refreshed, so the next case
            // and the final warning check see the original data.
            m_datos->DbBds()->ejecutar(QStringLiteral("delete from BdEspecies where Id = ?"), {hamster});
            m_datos->TblEspecies->Refrescar();
        } else {
            EXPECT_EQ(contar(QStringLiteral("BdEspecies")), especies);
            EXPECT_EQ(hamster, 0);
            EXPECT_EQ(lista->clave(), anterior);
            EXPECT_EQ(lista->currentText(), nombreAnterior);
        }
    }
    // Checked once after both cases, so a warning from either fails the test.
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

// The lookup edit mode of the settings: 1 offers to add a typed name, 0 only lets the typing
// choose among the names (an unknown name is undone), 2 gives a fixed list.
TEST_F(PruebasTablasAuxiliares, ElModoDeEdicionDeLookupsDecideQueSeOfrece)
{
    // The setting is global, so it is saved here and put back after the loop for the tests that
    // follow.
    const int modoAnterior = Aspecto_Ventanas().edicionLookup;
    // Mode 1 is editable and offers, 0 is editable and does not offer, 2 is not editable at all.
    const struct { int modo; bool editable, ofrece; } casos[] = {{1, true, true}, {0, true, false}, {2, false, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modo);
        Aspecto_Ventanas().edicionLookup = c.modo;
        QWidget ventana;
        auto *lista = new tComboLookup(&ventana, Funcion::Especies, true);
        EXPECT_EQ(lista->isEditable(), c.editable);
        // A fixed list takes no typing, so there is nothing further to check for mode 2.
        if (!c.editable)
            continue;
        lista->fijarClave(lista->itemData(0).toLongLong());
        int ofrecido = 0;
        // Replacing the hook with a counter records whether an offer is made without opening any
        // dialog.
        lista->alTextoNuevo = [&](tComboLookup &) { ++ofrecido; };
        lista->setEditText(QStringLiteral("Hamster"));
        QTest::keyClick(lista, Qt::Key_Return);
        EXPECT_EQ(ofrecido, c.ofrece ? 1 : 0);
        if (!c.ofrece) {
            // Without an offer the unknown text is undone back to the first item, which fijarClave
            // selected above.
            EXPECT_EQ(lista->currentText(), lista->itemText(0));
        }
    }
    Aspecto_Ventanas().edicionLookup = modoAnterior;
    // Built after the setting is restored; the country list is not editable when its third
    // argument is false.
    tComboLookup fija(nullptr, Funcion::Paises, false);
    EXPECT_FALSE(fija.isEditable()) << "the country list never takes typed names";
}

// Typing an existing name in upper case selects that item: the match ignores case, so the offer
// hook is never called and the key becomes that of item 1, which needs at least two species.
TEST_F(PruebasTablasAuxiliares, UnNombreExistenteSeEligeSinAbrirDialogo)
{
    QWidget ventana;
    auto *lista = new tComboLookup(&ventana, Funcion::Especies, true);
    ASSERT_GT(lista->count(), 1);
    const QString segundo = lista->itemText(1);
    int dialogos = 0;
    lista->alTextoNuevo = [&](tComboLookup &) { ++dialogos; };
    lista->lineEdit()->selectAll();
    QTest::keyClicks(lista->lineEdit(), segundo.toUpper());
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(lista->clave(), lista->itemData(1).toLongLong());
}

// A new breed typed while the species is known starts with that species (any case).
TEST_F(PruebasTablasAuxiliares, UnaRazaNuevaEmpiezaConLaEspecieDada)
{
    QWidget ventana;
    auto *lista = new tComboLookup(&ventana, Funcion::Razas, true);
    // A separate species list gives a known species name and key to hand to the breed dialog.
    tComboLookup especies(nullptr, Funcion::Especies, true);
    ASSERT_GT(especies.count(), 0);
    const QString especie = especies.itemText(0);
    const qint64 claveEspecie = especies.itemData(0).toLongLong();
    lista->setEditText(QStringLiteral("Ratonero bodeguero"));
    EnDialogo(
        [&](tFormEditarTablaAuxiliar &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("New Breed"));
            auto *raza = qobject_cast<TFormEditarRaza *>(&d);
            ASSERT_NE(raza, nullptr);
            EXPECT_EQ(raza->Lista_Especies()->clave(), claveEspecie);
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        },
        [&] { Nuevo_Valor_Lookup(*lista, especie.toLower()); });
    // The saved breed row carries the key of the species that was given.
    EXPECT_EQ(valor(QStringLiteral("select pEspecie from BdRazas where sNombre = 'Ratonero bodeguero'")).toLongLong(),
              claveEspecie);
    EXPECT_EQ(lista->currentText(), QStringLiteral("Ratonero bodeguero"));
}

// A sex added from a list is stored with module 16 and is listed only among the sexes.
TEST_F(PruebasTablasAuxiliares, UnSexoNuevoNoapareceEntreLosEventos)
{
    QWidget ventana;
    auto *lista = new tComboLookup(&ventana, Funcion::Sexos, true);
    lista->setEditText(QStringLiteral("Hermafrodita"));
    EnDialogo(
        [&](tFormEditarTablaAuxiliar &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("New Sex"));
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        },
        [&] { QTest::keyClick(lista, Qt::Key_Return); });
    // The group row is stored with the sexes function as its pFuncion, which is what keeps it out
    // of the events list.
    EXPECT_EQ(valor(QStringLiteral("select pFuncion from BdGrupos where sNombre = 'Hermafrodita'")).toInt(),
              Funcion::Sexos);
    EXPECT_EQ(lista->currentText(), QStringLiteral("Hermafrodita"));

    tComboLookup eventos(nullptr, Funcion::Eventos, true);
    EXPECT_EQ(eventos.findText(QStringLiteral("Hermafrodita")), -1);
    // The events window opened here is destroyed by the next abrir, which replaces m_ventana.
    EXPECT_FALSE(Nombres(*abrir<TFormGrupos>(Funcion::Eventos)).contains(QStringLiteral("Hermafrodita")));
    auto *sexos = abrir<TFormGrupos>(Funcion::Sexos);
    EXPECT_TRUE(Nombres(*sexos).contains(QStringLiteral("Hermafrodita")));
    // The object name tells the sexes window apart from the events window, named FormGrupos14 in
    // CadaModuloAbreSuVentana.
    EXPECT_EQ(sexos->objectName(), QStringLiteral("FormGrupos16"));
    EXPECT_EQ(sexos->Modelo()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sex"));
}

// A country whose name exists (whatever the case) is refused by the database; the error is
// reported, the dialog stays open with what was typed, and the next name is saved.
TEST_F(PruebasTablasAuxiliares, UnPaisDuplicadoSeRechazaSinPerderNada)
{
    auto *v = abrir<TFormPaises>();
    // The first country by Id; the same query after the test shows it was left unchanged.
    const QString existente = valor(QStringLiteral("select sNombre from BdPaises order by Id")).toString();
    ASSERT_FALSE(existente.isEmpty());
    const qint64 paises = contar(QStringLiteral("BdPaises"));
    EnDialogo(
        [&](tFormEditarTablaAuxiliar &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("New Country"));
            // The exact name and its lower-case form must both be refused.
            for (const QString &nombre : {existente, existente.toLower()}) {
                Teclear(Nombre(d), nombre);
                // Cleared before each try, so exactly one warning must come from each refused
                // save.
                m_avisos.clear();
                QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
                EXPECT_TRUE(d.isVisible());
                EXPECT_EQ(m_avisos.size(), 1) << nombre.toStdString();
                EXPECT_EQ(Nombre(d)->text(), nombre);
                // The dataset stays inserting, so the typed name can be corrected and saved again
                // without reopening the dialog.
                EXPECT_EQ(d.Dataset()->estado(), tEstadoDataset::Insercion);
            }
            Teclear(Nombre(d), QStringLiteral("Ruritania"));
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
        },
        [&] { v->Comando_Registro(ComandoRegistro::Anadir); });
    // Only the last name was stored: two refusals, one insert.
    EXPECT_EQ(contar(QStringLiteral("BdPaises")), paises + 1);
    EXPECT_EQ(valor(QStringLiteral("select sNombre from BdPaises order by Id")).toString(), existente);
    EXPECT_TRUE(Nombres(*v).contains(QStringLiteral("Ruritania")));
}

// Deletion follows the two settings: shown first or not, confirmed or not.  What refers to a
// deleted species keeps its key and shows an empty name.
TEST_F(PruebasTablasAuxiliares, BorrarSigueLosAjustes)
{
    // ver shows the delete dialog first, confirmar asks the question, respuesta answers it,
    // borrado is whether the species must be gone.
    const struct {
        const char *caso;
        bool ver, confirmar, respuesta, borrado;
    } casos[] = {
        {"at once", false, false, true, true},
        {"confirmation refused", false, true, false, false},
        {"shown and confirmed", true, true, true, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The first pet whose species still exists; after a deletion that species no longer
        // matches, so the next case takes another pet's species, while a refused case leaves the
        // same one for the next.
        const qint64 especie = valor(QStringLiteral(
            "select pEspecie from BdMascotas where pEspecie in (select Id from BdEspecies) order by Id")).toLongLong();
        ASSERT_GT(especie, 0) << "the sample pets have species";
        const QString nombre = valor(QStringLiteral("select sNombre from BdEspecies where Id = ?"), {especie}).toString();
        const qint64 mascotas = contar(QStringLiteral("BdMascotas"));
        Opciones().VerRegBorrar = c.ver;
        Opciones().ConfirmarBorrar = c.confirmar;
        m_respuesta = c.respuesta;
        m_preguntas.clear();
        auto *v = abrir<TFormEspecies>();
        ASSERT_TRUE(v->Dataset()->Localizar_Clave(especie));
        // When shown, OK in the read-only dialog is what carries the deletion on.
        if (c.ver)
            EnDialogo(
                [&](tFormEditarTablaAuxiliar &d) {
                    EXPECT_EQ(d.windowTitle(), QStringLiteral("Delete Species"));
                    EXPECT_TRUE(Nombre(d)->isReadOnly());
                    EXPECT_TRUE(d.BtnAceptar()->isEnabled());
                    QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
                },
                [&] { v->Comando_Registro(ComandoRegistro::Eliminar); });
        else
            v->Comando_Registro(ComandoRegistro::Eliminar);
        if (c.confirmar)
            EXPECT_EQ(m_preguntas, QStringList{QStringLiteral("Do you want to DELETE this record?\r\r\"") + nombre + '"'});
        else
            EXPECT_TRUE(m_preguntas.isEmpty());
        EXPECT_EQ(valor(QStringLiteral("select count(*) from BdEspecies where Id = ?"), {especie}).toInt(),
                  c.borrado ? 0 : 1);
        // Deleting a species deletes no pets.
        EXPECT_EQ(contar(QStringLiteral("BdMascotas")), mascotas);
        EXPECT_EQ(Nombres(*v).contains(nombre), !c.borrado);
        if (c.borrado) {
            // The pets query is opened here only to show that a pet still holds the deleted key
            // and its joined species name reads empty.
            tDataset &q = *m_datos->QryMascotas;
            q.Abrir();
            ASSERT_TRUE(q.Localizar(QStringLiteral("pEspecie"), especie));
            EXPECT_EQ(q.Campo(QStringLiteral("sEspecie")).comoTexto(), QString());
            q.Cerrar();
        }
        // Closed before the next case so it opens a fresh window with the new settings.
        m_ventana.reset();
    }
}

// Cancel asks only when something would be lost; the event, country and contact dialogs also
// whenever OK is enabled.  OK follows the name.
TEST_F(PruebasTablasAuxiliares, CancelarPreguntaSegunElDialogo)
{
    const struct {
        int funcion;
        bool cambiar, pregunta;
    } casos[] = {
        {Funcion::Especies, false, false}, {Funcion::Especies, true, true}, {Funcion::Paises, false, true},
        {Funcion::Eventos, false, true},   {Funcion::Sexos, false, true},   {Funcion::Razas, true, true},
    };
    for (const auto &c : casos) {
        // Labels each case with the function times ten, plus one when the name is changed.
        SCOPED_TRACE(c.funcion * 10 + c.cambiar);
        // The dialog is created on its own, with no table window behind it.
        std::unique_ptr<tFormEditarTablaAuxiliar> d = Crear_Dialogo_Funcion(c.funcion, nullptr);
        ASSERT_NE(d, nullptr);
        // The first name of the dialog's table, to check later that Cancel wrote nothing.
        const QString antes = valor(QStringLiteral("select sNombre from %1 order by Id")
                                        .arg(d->Dataset()->tabla())).toString();
        // Editar loads the current record into the dialog.
        ASSERT_TRUE(d->Preparar(ModoRegistro::Editar));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Edit ") + Nombre_Modulo_Singular(c.funcion));
        d->show();
        const QString nombre = Nombre(*d)->text();
        // An empty name disables OK and putting the name back enables it again, with no change
        // left behind.
        Nombre(*d)->setText(QString());
        EXPECT_FALSE(d->BtnAceptar()->isEnabled());
        Nombre(*d)->setText(nombre);
        EXPECT_TRUE(d->BtnAceptar()->isEnabled());
        // Appending one letter is the change that makes Cancel ask for the species and breed
        // dialogs.
        if (c.cambiar)
            QTest::keyClicks(Nombre(*d), QStringLiteral("x"));
        m_preguntas.clear();
        // Answering No first shows that a question keeps the dialog open.
        m_respuesta = false;
        QTest::mouseClick(d->BtnCancelar(), Qt::LeftButton);
        EXPECT_EQ(!m_preguntas.isEmpty(), c.pregunta);
        EXPECT_EQ(d->isVisible(), c.pregunta) << "No keeps the dialog open";
        // The second Cancel is answered Yes and must close the dialog.
        m_respuesta = true;
        if (d->isVisible())
            QTest::mouseClick(d->BtnCancelar(), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        // Cancelling leaves the dataset browsing and the stored name as before.
        EXPECT_EQ(d->Dataset()->estado(), tEstadoDataset::Navegacion);
        EXPECT_EQ(valor(QStringLiteral("select sNombre from %1 order by Id").arg(d->Dataset()->tabla())).toString(),
                  antes);
    }
}

// Copy starts "Copy Species" from the current record and leaves copy-on-append off.
TEST_F(PruebasTablasAuxiliares, CopiarCreaUnaCopiaYApagaLaCopia)
{
    auto *v = abrir<TFormEspecies>();
    // The copy starts from the first record, whose name the dialog must show.
    v->Dataset()->Primero();
    const QString nombre = v->Dataset()->Campo(QStringLiteral("sNombre")).comoTexto();
    const qint64 especies = contar(QStringLiteral("BdEspecies"));
    EnDialogo(
        [&](tFormEditarTablaAuxiliar &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Copy Species"));
            EXPECT_EQ(Nombre(d)->text(), nombre);
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        },
        [&] { v->Comando_Registro(ComandoRegistro::Copiar); });
    EXPECT_EQ(contar(QStringLiteral("BdEspecies")), especies + 1);
    // Both the original and the copy carry the same name.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdEspecies where sNombre = ?"), {nombre}).toInt(), 2);
    // The flag is off once the copy is saved.
    EXPECT_FALSE(v->Dataset()->copiarAlAnadir());
}

// The Breeds window shows every breed even when the table was left filtered, and gives the
// filter back when it goes.
TEST_F(PruebasTablasAuxiliares, RazasMuestraTodasYDevuelveElFiltro)
{
    // The shared breeds table is filtered so that no row passes, leaving it open and empty.
    tDataset &razas = *m_datos->TblRazas;
    razas.fijarFiltro(QStringLiteral("Id < 0"));
    razas.fijarFiltrado(true);
    razas.Abrir();
    ASSERT_EQ(razas.Num_Registros(), 0);
    auto *v = abrir<TFormRazas>();
    // The window shows every stored breed despite the filter.
    EXPECT_EQ(Nombres(*v).size(), contar(QStringLiteral("BdRazas")));
    m_ventana.reset();
    // Destroying the window restores the filtered table with no rows, as it was left.
    EXPECT_TRUE(razas.filtrado());
    EXPECT_EQ(razas.Num_Registros(), 0);
}

TEST_F(PruebasTablasAuxiliares, CadaModuloAbreSuVentana)
{
    // The last test of this file calls this hook, so it must be set.
    ASSERT_TRUE(Servicios_Principal().abrirModuloModal);
    const struct { int funcion; const char *clase, *nombre; } casos[] = {
        {Funcion::Especies, "vandolin::TFormEspecies", "FormEspecies"},
        {Funcion::Razas, "vandolin::TFormRazas", "FormRazas"},
        {Funcion::Paises, "vandolin::TFormPaises", "FormPaises"},
        {Funcion::Eventos, "vandolin::TFormGrupos", "FormGrupos14"},
        {Funcion::Agenda, "vandolin::TFormAgenda", "FormAgenda15"},
        {Funcion::Sexos, "vandolin::TFormGrupos", "FormGrupos16"},
    };
    for (const auto &c : casos) {
        // Created with no parent and owned by the unique_ptr, so each window is freed at the end
        // of its pass.
        std::unique_ptr<tFormTablaAuxiliar> v = Crear_Ventana_Tabla(c.funcion, nullptr);
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->metaObject()->className(), c.clase);
        EXPECT_EQ(v->objectName(), QString::fromLatin1(c.nombre));
        EXPECT_EQ(v->windowTitle(), Nombre_Modulo(c.funcion));
        // Application-modal by default, which is why abrir switches modality off.
        EXPECT_EQ(v->windowModality(), Qt::ApplicationModal);
    }
    // The pets module has no lookup-table window, so null is returned.
    EXPECT_EQ(Crear_Ventana_Tabla(Funcion::Mascotas, nullptr), nullptr);
}

// Closing the sexes (or events, countries, contacts) window makes the active module window read
// its records again, so that a renamed item shows its new name there.
TEST_F(PruebasTablasAuxiliares, CerrarUnaTablaRefrescaLosNombresDeLaVentanaActiva)
{
    // The sex of the first pet whose group exists.
    const qint64 sexo = valor(QStringLiteral(
        "select pSexo from BdMascotas where pSexo in (select Id from BdGrupos) order by Id")).toLongLong();
    ASSERT_GT(sexo, 0) << "the sample pets have sexes";
    // The pets window lives on the stack and, once shown, is the active function window the
    // refresh must reach.
    TFormMascotas mascotas;
    mascotas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mascotas));
    ASSERT_EQ(tFormMdi::Funcion_Activa(), &mascotas);
    tDataset &q = *mascotas.Dataset();
    ASSERT_TRUE(q.Localizar(QStringLiteral("pSexo"), sexo));
    const QString antes = q.Campo(QStringLiteral("sSexo")).comoTexto();
    ASSERT_FALSE(antes.isEmpty());

    auto *v = abrir<TFormGrupos>(Funcion::Sexos);
    ASSERT_TRUE(v->Dataset()->Localizar_Clave(sexo));
    // The current sex is renamed through the edit dialog.
    EnDialogo(
        [&](tFormEditarTablaAuxiliar &d) {
            Teclear(Nombre(d), QStringLiteral("Renamed"));
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        },
        [&] { v->Comando_Registro(ComandoRegistro::Editar); });
    // Closing the sexes window is what makes the active window read its records again.
    v->close();
    EXPECT_EQ(tFormMdi::Funcion_Activa(), &mascotas);
    // Located again because the pets records were read anew.
    ASSERT_TRUE(q.Localizar(QStringLiteral("pSexo"), sexo));
    EXPECT_EQ(q.Campo(QStringLiteral("sSexo")).comoTexto(), QStringLiteral("Renamed"));
    // Destroyed here while the pets window on the stack still exists.
    m_ventana.reset();
}

// The main window's command shows the window modally and frees it once the user closes it.
TEST_F(PruebasTablasAuxiliares, ElModuloModalSeMuestraYSeLiberaAlCerrar)
{
    QPointer<QWidget> vista;
    bool mostrada = false;
    // A zero-delay timer runs inside the modal loop that the command below starts, finds the
    // countries window and closes it to end that loop.
    QTimer::singleShot(0, [&] {
        vista = qobject_cast<TFormPaises *>(QApplication::activeModalWidget());
        mostrada = vista && vista->isVisible();
        if (vista)
            vista->close();
    });
    // Returns only after the window has been closed.
    Servicios_Principal().abrirModuloModal(Funcion::Paises);
    ASSERT_TRUE(mostrada) << "no modal window was shown";
    // Processing the pending deferred deletions lets a window freed with deleteLater be destroyed
    // before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vista.isNull()) << "the window was not freed";
    EXPECT_EQ(tFormMdi::Funcion_Activa(), nullptr);
}

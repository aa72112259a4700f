// The text search (its field test, its walk and its dialog) and the record locate dialog over
// a small table of five records.

#include "support/Fixtures.h"

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "grids/BuscarTexto.h"
#include "grids/BuscarTextoCore.h"
#include "grids/LocalizarRegistro.h"
#include "grids/ModeloGrid.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// --- the field test -------------------------------------------------------------------------

TEST(CampoCoincide, TextosYBooleanos)
{
    // Per this table, a non-exact search matches any part of the text, and ignores case unless
    // mayusculas is set. Exact needs the whole value. Accented letters fold case, as in canción in
    // LA CANCIÓN. Integers match on their digits, as 12 does in 3125. Booleans match only the
    // whole words yes, true, no or false, in either case. Null values and blobs never match.
    const struct {
        const char *buscado;
        bool exacto, mayusculas;
        tTipoCampo tipo;
        QVariant valor;
        bool coincide;
    } casos[] = {
        {"abc", false, false, tTipoCampo::Texto, QStringLiteral("XABCY"), true},
        {"abc", false, true, tTipoCampo::Texto, QStringLiteral("XABCY"), false},
        {"ABC", false, true, tTipoCampo::Texto, QStringLiteral("XABCY"), true},
        {"abc", true, false, tTipoCampo::Texto, QStringLiteral("XABCY"), false},
        {"xabcy", true, false, tTipoCampo::Memo, QStringLiteral("XABCY"), true},
        {"canción", false, false, tTipoCampo::Texto, QStringLiteral("LA CANCIÓN"), true},
        {"12", false, false, tTipoCampo::Entero, qint64(3125), true},
        {"yes", false, false, tTipoCampo::Booleano, true, true},
        {"TRUE", true, true, tTipoCampo::Booleano, true, true},
        {"yes", false, false, tTipoCampo::Booleano, false, false},
        {"no", false, false, tTipoCampo::Booleano, false, true},
        {"False", false, false, tTipoCampo::Booleano, false, true},
        {"no", false, false, tTipoCampo::Booleano, true, false},
        {"si", false, false, tTipoCampo::Booleano, true, false},
        {"si", false, false, tTipoCampo::Booleano, false, false},
        {"t", false, false, tTipoCampo::Booleano, true, false}, // words, not parts of them
        {"no", false, false, tTipoCampo::Booleano, QVariant(), false},
        {"a", false, false, tTipoCampo::Blob, QByteArray("abc"), false},
        {"a", false, false, tTipoCampo::Texto, QVariant(), false},
    };
    for (const auto &c : casos) {
        const tCondicionBusqueda condicion{QString::fromUtf8(c.buscado), c.exacto, c.mayusculas};
        // The message names the searched text, the value and the flags, so a failing row of the
        // table can be told apart.
        EXPECT_EQ(Campo_Coincide(condicion, c.tipo, c.valor), c.coincide)
            << c.buscado << " in " << c.valor.toString().toStdString() << (c.exacto ? " exact" : "")
            << (c.mayusculas ? " case" : "");
    }
}

TEST(CampoCoincide, MensajesDeNoEncontrado)
{
    // A search in one field names that field; the other form says again and any field. Both break
    // the line with a carriage return.
    EXPECT_EQ(Mensaje_Texto_No_Encontrado("abc", true, "Name"),
              QStringLiteral("The text \"abc\"\rhas not been found in field \"Name\""));
    EXPECT_EQ(Mensaje_Texto_No_Encontrado("abc", false, QString()),
              QStringLiteral("The text \"abc\"\rhas not been found again in any field"));
}

// --- a small table --------------------------------------------------------------------------

class PruebasBusqueda : public ::testing::Test
{
protected:
    // The windows are translated by the program's language table.
    static void SetUpTestSuite() { Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { Cerrar_Idioma(); }

    void SetUp() override
    {
        tDefTabla t;
        t.nombre = QStringLiteral("BdBusqueda");
        t.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0},
                    {QStringLiteral("sNombre"), tTipoCampo::Texto, 40},
                    {QStringLiteral("fActivo"), tTipoCampo::Booleano, 0},
                    {QStringLiteral("Entero"), tTipoCampo::Entero, 0},
                    {QStringLiteral("mNotas"), tTipoCampo::Memo, 0},
                    {QStringLiteral("Imagen"), tTipoCampo::Blob, 0}};
        Registrar_Tabla(t);
        m_bd = std::make_unique<tConexionSqlCipher>(m_carpeta.ruta());
        m_bd->crearTabla(t);
        // The Ids come out as 1 to 5 in this order. Delta has a null fActivo, XABCY and abc have
        // null notes, and Gamma'O's notes are exactly abc.
        const struct { const char *nombre; QVariant activo; int entero; QVariant notas; } filas[] = {
            {"Alfa", true, 1, QStringLiteral("primera")},
            {"XABCY", false, 0, QVariant()},
            {"Gamma'O", true, 3, QStringLiteral("abc")},
            {"Delta", QVariant(), 4, QStringLiteral("Delta")},
            {"abc", false, 0, QVariant()},
        };
        // Every row gets the same picture bytes, which hold texts the tests search for. They show
        // that a Blob field is never searched.
        for (const auto &f : filas)
            m_bd->ejecutar(QStringLiteral("insert into BdBusqueda (sNombre, fActivo, Entero, mNotas, Imagen) "
                                          "values (?, ?, ?, ?, ?)"),
                           {QString::fromUtf8(f.nombre), f.activo, f.entero, f.notas, QByteArray("abc yes")});
        m_ds = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("QryBusqueda"));
        // The rows are ordered by Id, so record numbers 1 to 5 follow the insert order.
        m_ds->fijarSql({QStringLiteral("select * from BdBusqueda order by Id")});
        m_ds->Abrir();
        // Counts each move notification, so a test can check that the search holds them back while
        // it walks.
        m_ds->despuesDeDesplazar = [this](tDataset &) { ++m_desplazamientos; };

        // Warnings the code under test shows go into m_avisos instead of a window. The old handler
        // is kept so TearDown can put it back.
        ManejadorAvisos avisos;
        avisos.avisar = [this](const QString &, const QString &texto, TipoAviso) { m_avisos << texto; };
        m_avisosAnteriores = Manejador_Avisos();
        Instalar_Manejador_Avisos(avisos);
    }

    void TearDown() override
    {
        // The warning handler is restored first. The data set is released before the connection it
        // reads from.
        Instalar_Manejador_Avisos(m_avisosAnteriores);
        m_ds.reset();
        m_bd.reset();
    }

    QString nombreActual() { return m_ds->Campo(QStringLiteral("sNombre")).comoTexto(); }

    pruebas::CarpetaTemporal m_carpeta;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tDataset> m_ds;
    ManejadorAvisos m_avisosAnteriores;
    QStringList m_avisos;
    int m_desplazamientos = 0;
};

// --- the walk -------------------------------------------------------------------------------

TEST_F(PruebasBusqueda, ElPrimerRegistroSoloSePruebaDesdeElPrincipio)
{
    tFuenteDataset fuente(*m_ds);
    m_ds->Primero();
    tResultadoBusqueda r = Buscar_En_Fuente(fuente, {QStringLiteral("alfa")}, -1, tInicioBusqueda::Primero);
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(m_ds->Num_Registro(), 1);
    // Siguiente starts after the current record, so record 1 is not tried again, and no later
    // record holds alfa.
    r = Buscar_En_Fuente(fuente, {QStringLiteral("alfa")}, -1, tInicioBusqueda::Siguiente);
    EXPECT_FALSE(r.encontrado);
    EXPECT_TRUE(r.alFinal);
    EXPECT_EQ(m_ds->Num_Registro(), 1); // back where it started
}

TEST_F(PruebasBusqueda, ExactoEnTodosLosCamposParaEnElPrimeroIgual)
{
    tFuenteDataset fuente(*m_ds);
    // Passing -1 searches every field. With exact on and case ignored, the first whole-value match
    // from record 1 is Gamma'O's notes, which come before record 5's name abc.
    const tResultadoBusqueda r =
        Buscar_En_Fuente(fuente, {QStringLiteral("ABC"), true, false}, -1, tInicioBusqueda::Primero);
    ASSERT_TRUE(r.encontrado);
    EXPECT_EQ(nombreActual(), QStringLiteral("Gamma'O")); // its notes equal the text
    // The picture's bytes hold the text but never match.
    EXPECT_FALSE(Buscar_En_Fuente(fuente, {QStringLiteral("abc yes")}, -1, tInicioBusqueda::Primero).encontrado);
}

TEST_F(PruebasBusqueda, CancelarVuelveAlPuntoDePartida)
{
    tFuenteDataset fuente(*m_ds);
    // The search starts on record 2, so the test can check that cancelling returns to it.
    m_ds->Ir_A_Registro(2);
    int pasos = 0;
    // The callback returns true to go on. On its second call pasos reaches 2 and it returns false,
    // so the walk stops with cancelado set and alFinal not set.
    const tResultadoBusqueda r = Buscar_En_Fuente(fuente, {QStringLiteral("nothing")}, -1, tInicioBusqueda::Primero,
                                                  [&](int, int) { return ++pasos < 2; });
    EXPECT_TRUE(r.cancelado);
    EXPECT_FALSE(r.alFinal);
    EXPECT_EQ(pasos, 2);
    EXPECT_EQ(m_ds->Num_Registro(), 2);
}

// --- the dialog -----------------------------------------------------------------------------

class PruebasDialogoBuscar : public PruebasBusqueda
{
protected:
    void SetUp() override
    {
        // The dialog is made after the base fixture and released before it, so it never outlives
        // the data set it was prepared over.
        PruebasBusqueda::SetUp();
        m_dialogo = std::make_unique<TFormBuscarTexto>();
    }
    void TearDown() override
    {
        m_dialogo.reset();
        PruebasBusqueda::TearDown();
    }
    // Prepares a new search as the user would fill it in and presses OK.
    bool buscar(const QString &texto, const QString &campo, bool mayusculas, bool desdeInicio)
    {
        // Each call prepares the dialog afresh as a new search, not a repeat, with the caption
        // Test Records and no grid view.
        m_dialogo->Preparar(*m_ds, false, QStringLiteral("Test Records"), nullptr);
        m_dialogo->cbTextoBuscado->setEditText(texto);
        // An empty field name picks item 0, the all-fields entry.
        m_dialogo->cbCampoBusqueda->setCurrentIndex(campo.isEmpty() ? 0 : m_dialogo->cbCampoBusqueda->findText(campo));
        m_dialogo->chbCaseSensitive->setChecked(mayusculas);
        m_dialogo->chbBuscarDesdeInicio->setChecked(desdeInicio);
        m_dialogo->chbTextoExacto->setChecked(false);
        // OK is enabled only while there is a search text, as ListaDeCamposYTipo shows; without it
        // the click would do nothing.
        EXPECT_TRUE(m_dialogo->BtnAceptar->isEnabled());
        QTest::mouseClick(m_dialogo->BtnAceptar, Qt::LeftButton);
        return m_dialogo->Encontrado();
    }
    std::unique_ptr<TFormBuscarTexto> m_dialogo;
};

TEST_F(PruebasDialogoBuscar, ListaDeCamposYTipo)
{
    m_dialogo->Preparar(*m_ds, false, QStringLiteral("Test Records"), nullptr);
    EXPECT_EQ(m_dialogo->windowTitle(), QStringLiteral("Searching test records"));
    QComboBox *campos = m_dialogo->cbCampoBusqueda;
    EXPECT_EQ(campos->itemText(0), QStringLiteral("In all fields"));
    EXPECT_EQ(campos->count(), 1 + 5); // every field but the picture
    // Picking a field shows its type name, and the all-fields item shows none.
    campos->setCurrentIndex(campos->findText(QStringLiteral("fActivo")));
    EXPECT_EQ(m_dialogo->PanelTipoCampo->text(), QStringLiteral("Boolean"));
    campos->setCurrentIndex(0);
    EXPECT_TRUE(m_dialogo->PanelTipoCampo->text().isEmpty());
    m_dialogo->cbTextoBuscado->setEditText(QString());
    EXPECT_FALSE(m_dialogo->BtnAceptar->isEnabled());

    // The chosen field stays for the next search over the same data set.
    campos->setCurrentIndex(2);
    // A later Preparar over the same data set, even with an empty caption, keeps the field index
    // chosen before.
    m_dialogo->Preparar(*m_ds, false, QString(), nullptr);
    EXPECT_EQ(campos->currentIndex(), 2);
}

TEST_F(PruebasDialogoBuscar, MayusculasSoloCuandoSePide)
{
    // The test starts on the last record, but from-the-start is checked. So the walk begins at
    // record 1 and, ignoring case, stops on XABCY, record 2, before it reaches abc.
    m_ds->Ultimo();
    m_desplazamientos = 0;
    EXPECT_TRUE(buscar(QStringLiteral("abc"), QStringLiteral("sNombre"), false, true));
    EXPECT_EQ(nombreActual(), QStringLiteral("XABCY"));
    EXPECT_TRUE(m_avisos.isEmpty());
    EXPECT_EQ(m_desplazamientos, 1); // held back during the walk, run once at the end

    m_ds->Primero();
    // Case-sensitive: the last record "abc" is the only one.
    EXPECT_TRUE(buscar(QStringLiteral("abc"), QStringLiteral("sNombre"), true, true));
    EXPECT_EQ(nombreActual(), QStringLiteral("abc"));
    // From record 2, a case-sensitive aBc matches no name. The record stays at 2 and exactly one
    // not-found warning names the field.
    m_ds->Ir_A_Registro(2);
    EXPECT_FALSE(buscar(QStringLiteral("aBc"), QStringLiteral("sNombre"), true, true));
    EXPECT_EQ(m_ds->Num_Registro(), 2);
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_EQ(m_avisos.first(), QStringLiteral("The text \"aBc\"\rhas not been found in field \"sNombre\""));
    // Typed texts are offered again.
    EXPECT_GE(m_dialogo->cbTextoBuscado->findText(QStringLiteral("aBc")), 0);
}

TEST_F(PruebasDialogoBuscar, SiNuncaCoincideConUnBooleano)
{
    // From the start, the first true fActivo is Alfa. Without from-the-start, the next one after
    // Alfa is Gamma'O.
    EXPECT_TRUE(buscar(QStringLiteral("yes"), QStringLiteral("fActivo"), false, true));
    EXPECT_EQ(nombreActual(), QStringLiteral("Alfa"));
    EXPECT_TRUE(buscar(QStringLiteral("yes"), QStringLiteral("fActivo"), false, false));
    EXPECT_EQ(nombreActual(), QStringLiteral("Gamma'O"));
    // The word false finds the first false value, XABCY. Delta's null never matches.
    EXPECT_TRUE(buscar(QStringLiteral("false"), QStringLiteral("fActivo"), false, true));
    EXPECT_EQ(nombreActual(), QStringLiteral("XABCY"));
    m_ds->Primero();
    // si is not a boolean word, so nothing is found and the data set stays on record 1.
    EXPECT_FALSE(buscar(QStringLiteral("si"), QStringLiteral("fActivo"), false, true));
    EXPECT_EQ(m_ds->Num_Registro(), 1);
}

TEST_F(PruebasDialogoBuscar, RepetirEnElUltimoRegistro)
{
    // This first search for a in all fields stores the conditions that the repeats below reuse.
    EXPECT_TRUE(buscar(QStringLiteral("a"), QString(), false, true));
    m_ds->Ultimo();
    m_avisos.clear();
    // The repeat runs by itself and closes the dialog: exec returns without user input.
    m_dialogo->Buscar_Texto(*m_ds, true, QString(), nullptr);
    EXPECT_FALSE(m_dialogo->isVisible());
    // Nothing follows the last record, so the record stays at 5 and one not-found-again warning
    // appears.
    EXPECT_EQ(m_ds->Num_Registro(), 5);
    ASSERT_EQ(m_avisos.size(), 1);
    EXPECT_EQ(m_avisos.first(), QStringLiteral("The text \"a\"\rhas not been found again in any field"));

    // Repeating from the middle moves on to the next match.
    m_ds->Ir_A_Registro(2);
    m_dialogo->Buscar_Texto(*m_ds, true, QString(), nullptr);
    // From record 2 the next record holding a is Gamma'O, record 3.
    EXPECT_EQ(m_ds->Num_Registro(), 3);
}

TEST_F(PruebasDialogoBuscar, RecorreLaRejillaEnSuOrden)
{
    // A grid that holds all its rows, sorted by name descending: the search follows it.
    tModeloGrid modelo;
    modelo.fijarModoGrid(false);
    modelo.fijarDataset(m_ds.get());
    modelo.fijarOrden({{modelo.Columna_De_Campo(QStringLiteral("sNombre")), Qt::DescendingOrder}});
    QTableView vista;
    vista.setModel(&modelo);
    m_ds->Primero();
    // The view is passed so the walk follows the grid's row order. Every name holds an a, so the
    // hit is simply the first row of the descending order.
    m_dialogo->Preparar(*m_ds, false, QString(), &vista);
    m_dialogo->cbTextoBuscado->setEditText(QStringLiteral("a"));
    m_dialogo->cbCampoBusqueda->setCurrentIndex(m_dialogo->cbCampoBusqueda->findText(QStringLiteral("sNombre")));
    m_dialogo->chbBuscarDesdeInicio->setChecked(true);
    m_dialogo->chbCaseSensitive->setChecked(false);
    QTest::mouseClick(m_dialogo->BtnAceptar, Qt::LeftButton);
    ASSERT_TRUE(m_dialogo->Encontrado());
    EXPECT_EQ(nombreActual(), QStringLiteral("XABCY")); // first of the grid's order
    modelo.fijarDataset(nullptr);
}

// --- locate ---------------------------------------------------------------------------------

tParametrosLocalizar Parametros(tConexionBd *bd)
{
    // No condition and no filter: the plain case.
    tParametrosLocalizar p;
    p.conexion = bd;
    p.titulo = QStringLiteral("Test Records");
    p.tabla = QStringLiteral("BdBusqueda");
    p.etiqueta = QStringLiteral("Name");
    return p;
}

TEST(SqlLocalizar, SentenciaIntervaloYFiltro)
{
    tParametrosLocalizar p = Parametros(nullptr);
    // Without a condition, the query selects only the labelled field and the key, ordered by name
    // ignoring case, and the typing pause is 200 ms.
    EXPECT_EQ(Sql_Localizar(p), QStringList({"select sNombre, Id from BdBusqueda", "order by sNombre NOCASE"}));
    EXPECT_EQ(Intervalo_Localizar(p), 200);
    EXPECT_TRUE(Filtro_Localizar(p, QString()).isEmpty());

    p.condicion = QStringLiteral("Entero > 0");
    // With a condition, the query selects every column and adds the condition in parentheses, and
    // the pause grows to 500 ms.
    EXPECT_EQ(Sql_Localizar(p),
              QStringList({"select * from BdBusqueda", "where (Entero > 0)", "order by sNombre NOCASE"}));
    EXPECT_EQ(Intervalo_Localizar(p), 500);

    p.filtrado = true;
    p.filtro = QStringLiteral("Entero < 4");
    EXPECT_EQ(Filtro_Localizar(p, QString()), QStringLiteral("Entero < 4"));
    // The typed text is upper-cased, its quote doubled and its underscore escaped with an
    // exclamation mark, then wrapped in % for a contains match and joined by and to the caller's
    // filter.
    const QString filtro = Filtro_Localizar(p, QStringLiteral("o'_"));
    EXPECT_TRUE(filtro.startsWith(QStringLiteral("(upper(sNombre) like '%O''!_%' escape '!') and (Entero < 4)")))
        << filtro.toStdString();

    // A table name that is not a plain identifier makes Sql_Localizar throw a database error
    // instead of building a statement.
    p.tabla = QStringLiteral("BdBusqueda; drop table BdBusqueda");
    EXPECT_THROW(Sql_Localizar(p), tErrorBd);
}

class PruebasLocalizar : public PruebasBusqueda
{
protected:
    std::unique_ptr<TFormLocalizarRegistro> abrir(const tParametrosLocalizar &p)
    {
        // open() shows the dialog and returns at once. The helper then waits up to two seconds for
        // the dialog's query to become active.
        auto d = std::make_unique<TFormLocalizarRegistro>(p);
        d->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->Query() && d->Query()->activo(); }, 2000));
        return d;
    }
    // The record count shown in PanelNumReg.
    static int numero(const TFormLocalizarRegistro &d) { return d.PanelNumReg->text().toInt(); }
    static QString nombreFila(const TFormLocalizarRegistro &d, int fila)
    {
        return d.GridDatos->model()->index(fila, 0).data().toString();
    }
};

TEST_F(PruebasLocalizar, LaListaSeEstrechaAlTeclearYDevuelveLaClave)
{
    auto d = abrir(Parametros(m_bd.get()));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Locating test records"));
    EXPECT_EQ(d->LblInfo->text(),
              QStringLiteral("Enter some text that could be found in the field \"Name\" of the record to be located."));
    // The timer uses the pause that Intervalo_Localizar gives for plain parameters.
    EXPECT_EQ(d->Timer->interval(), 200);
    EXPECT_EQ(numero(*d), 5);
    EXPECT_EQ(nombreFila(*d, 0), QStringLiteral("abc")); // by name, without regard to case

    // Typing only restarts the timer. The list is filtered again when it fires, so at first the
    // count is still 5, and within two seconds it drops to the two names holding AB.
    QTest::keyClicks(d->edTexto, QStringLiteral("AB"));
    EXPECT_EQ(numero(*d), 5); // not before the pause
    EXPECT_TRUE(QTest::qWaitFor([&] { return numero(*d) == 2; }, 2000));
    EXPECT_EQ(nombreFila(*d, 0), QStringLiteral("abc"));
    EXPECT_EQ(nombreFila(*d, 1), QStringLiteral("XABCY"));

    // Down goes to the list and its next record; a double click there chooses it.
    QTest::keyClick(d->edTexto, Qt::Key_Down);
    // Focus cannot be checked while the window is not active, so in that case either outcome is
    // accepted.
    EXPECT_TRUE(d->GridDatos->hasFocus() || !d->isActiveWindow());
    EXPECT_EQ(d->GridDatos->currentIndex().row(), 1);
    const QRect celda = d->GridDatos->visualRect(d->GridDatos->model()->index(1, 0));
    // A single click selects the row, and the double click accepts the dialog. Resultado then
    // gives the chosen key.
    QTest::mouseClick(d->GridDatos->viewport(), Qt::LeftButton, {}, celda.center());
    QTest::mouseDClick(d->GridDatos->viewport(), Qt::LeftButton, {}, celda.center());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->Resultado(), 2); // XABCY
}

TEST_F(PruebasLocalizar, UnaComillaTecleadaEsTexto)
{
    auto d = abrir(Parametros(m_bd.get()));
    QTest::keyClicks(d->edTexto, QStringLiteral("'"));
    // Aplicar_Texto filters at once instead of waiting for the timer.
    d->Aplicar_Texto();
    ASSERT_EQ(numero(*d), 1);
    EXPECT_EQ(nombreFila(*d, 0), QStringLiteral("Gamma'O"));
    d->edTexto->setText(QStringLiteral("%"));
    d->Aplicar_Texto();
    EXPECT_EQ(numero(*d), 0); // a wildcard typed is a character to find
    // A search that leaves no rows disables OK.
    EXPECT_FALSE(d->BtnAceptar->isEnabled());
    d->edTexto->clear();
    d->Aplicar_Texto();
    EXPECT_EQ(numero(*d), 5);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
    // Cancel leaves Resultado at -1, meaning no key was chosen.
    QTest::mouseClick(d->BtnCancelar, Qt::LeftButton);
    EXPECT_EQ(d->Resultado(), -1);
}

TEST_F(PruebasLocalizar, CondicionYFiltroDelLlamante)
{
    tParametrosLocalizar p = Parametros(m_bd.get());
    p.condicion = QStringLiteral("Entero > 0");
    p.filtrado = true;
    p.filtro = QStringLiteral("Entero < 4");
    auto d = abrir(p);
    EXPECT_EQ(d->Timer->interval(), 500);
    // The condition and the filter together keep Entero 1 and 3. Typing alf keeps only Alfa, so OK
    // returns its key, 1.
    EXPECT_EQ(numero(*d), 2); // Alfa and Gamma'O
    d->edTexto->setText(QStringLiteral("alf"));
    d->Aplicar_Texto();
    ASSERT_EQ(numero(*d), 1);
    QTest::mouseClick(d->BtnAceptar, Qt::LeftButton);
    EXPECT_EQ(d->Resultado(), 1);
}

} // namespace

/*
 * Checks the language-table module from its text sources through to translated windows.
 * Tab-separated source files are parsed into FilaIdioma rows (form, component, property, optional
 * text). Escribir_Tabla_Idioma writes those rows into a table file and Abrir_Idioma opens it.
 * Traducir_Formulario and Traducir_Modulo_Datos then walk an object's children, look up rows by
 * the object's class name and set each component's texts. TFormPrueba is a window built with
 * Spanish texts so that every kind of component can be checked. The Idioma fixture collects the
 * program's messages into a list and closes the open table after each test, because the open table
 * is shared state that Idioma_Abierto reports.
 */
#include "settings/Idioma.h"
#include "settings/Traductor.h"
#include "shell/Interaccion.h"
#include "support/Fixtures.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace vandolin;

namespace vandolin::pruebas_idioma {

// A small window designed with Spanish texts, as a designer form would build it.
class TFormPrueba : public QWidget
{
    Q_OBJECT
public:
    // Builds one component of each kind the translator handles and gives each an object name,
    // because table rows find components by object name and never by their texts.
    TFormPrueba()
    {
        setObjectName("FormPrueba");
        setWindowTitle("Ventana de prueba");
        // The layout is parented to the window, so every widget added through anadir becomes a
        // descendant of the window that findChild can reach.
        auto *capa = new QVBoxLayout(this);
        auto *barra = new QMenuBar(this);
        // addMenu creates the QMenu itself; naming it afterwards is what lets OpcArchivo rows
        // reach the menu title and its menuAction status tip.
        auto *menu = barra->addMenu("Archivo");
        menu->setObjectName("OpcArchivo");
        // The action's parent is the window, not the menu, so it is still found by name when
        // searching from the window.
        auto *abrir = new QAction("Abrir", this);
        abrir->setObjectName("AccAbrir");
        menu->addAction(abrir);
        anadir(capa, new QLabel("Nombre:"), "LblNombre");
        anadir(capa, new QPushButton("Aceptar"), "BtnAceptar");
        // The editor starts with "Toby" so the test can show that a Caption row does not replace
        // an editor's contents.
        anadir(capa, new QLineEdit("Toby"), "EdNombre");
        // The "..." button carries a dynamic "titulo" property; the test expects a Titulo row to
        // set that property and a Caption row to leave the button text alone.
        auto *fecha = anadir(capa, new QPushButton("..."), "BtnFecha");
        fecha->setProperty("titulo", "Fecha");

        // Item data 1 and 2 let the test check that translated items keep their data; only the
        // texts are replaced.
        auto *combo = anadir(capa, new QComboBox, "CbTipo");
        combo->addItem("Uno", 1);
        combo->addItem("Dos", 2);
        auto *lista = anadir(capa, new QListWidget, "LwLista");
        lista->addItems({"a", "b", "c"});
        // Row 1 is selected before translation, so the test can check that replacing the list
        // items keeps the current row.
        lista->setCurrentRow(1);

        // The pages are named so that a page's own Caption row can reach its tab text, while the
        // tab widget's Items row sets tab texts by position.
        auto *paginas = anadir(capa, new QTabWidget, "PcPaginas");
        paginas->addTab(nombrado(new QWidget, "tsDatos"), "Datos");
        paginas->addTab(nombrado(new QWidget, "tsNotas"), "Notas");

        auto *sexo = anadir(capa, new QGroupBox("Sexo"), "RgSexo");
        auto *capaSexo = new QVBoxLayout(sexo);
        // These three radios have no names; they are reached only through the group's children, in
        // creation order.
        for (const char *t : {"Macho", "Hembra", "Desconocido"})
            capaSexo->addWidget(new QRadioButton(t));
        // The nested group adds a fourth radio under RgSexo that findChildren also returns, but
        // the translator is expected not to count it among RgSexo's items.
        auto *dentro = new QGroupBox("Dentro");
        dentro->setObjectName("GbDentro");
        (new QVBoxLayout(dentro))->addWidget(new QRadioButton("Interno"));
        capaSexo->addWidget(dentro);

        // QButtonGroup is not a widget; its buttons are placed in the main layout and belong to it
        // only through the group.
        auto *modo = new QButtonGroup(this);
        modo->setObjectName("BgModo");
        for (const char *t : {"Rápido", "Lento"})
            modo->addButton(anadir(capa, new QRadioButton(t), QString()));

        // No rows and two columns; an Items row gives one header text per line.
        auto *tabla = anadir(capa, new QTableWidget(0, 2), "TblDatos");
        tabla->setHorizontalHeaderLabels({"Col1", "Col2"});

        // The child dialog is a window of its own, so its label must keep "Hija" even though a row
        // names LblHija.
        auto *hijo = nombrado(new QDialog(this), "DlgHijo");
        nombrado(new QLabel("Hija", hijo), "LblHija");
    }

    // Searches by object name at any depth and returns null when no child has that name and type.
    template <typename W>
    W *hijo(const QString &nombre) const { return findChild<W *>(nombre); }
    // findChildren is recursive, so the list holds the three direct radios and then the nested
    // "Interno" as its fourth element.
    QList<QRadioButton *> radiosSexo() const { return hijo<QGroupBox>("RgSexo")->findChildren<QRadioButton *>(); }
    // Buttons come back in the order they were added to the group.
    QList<QAbstractButton *> radiosModo() const { return hijo<QButtonGroup>("BgModo")->buttons(); }

private:
    // Returns its argument, so that creating, naming and using a widget fit in one expression.
    template <typename W>
    static W *nombrado(W *w, const QString &nombre)
    {
        w->setObjectName(nombre);
        return w;
    }
    // The widget is added to the layout first, which reparents it to the window, and is named
    // afterwards.
    template <typename W>
    static W *anadir(QVBoxLayout *capa, W *w, const QString &nombre)
    {
        capa->addWidget(w);
        return nombrado(w, nombre);
    }
};

} // namespace vandolin::pruebas_idioma

using vandolin::pruebas_idioma::TFormPrueba;

// Readable failure output.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace vandolin {
// Prints a row as form.control.field = "text" or null, so a failed list comparison shows which row
// differs.
static void PrintTo(const FilaIdioma &f, std::ostream *os)
{
    *os << (f.sForm + '.' + f.sControl + '.' + f.sCampo + " = "
            + (f.sTraduccion ? '"' + *f.sTraduccion + '"' : QString("null"))).toStdString();
}
} // namespace vandolin

namespace {

// The row belongs to TFormPrueba unless another form is given; a nullopt texto stands for a null
// translation in the table.
FilaIdioma fila(const QString &control, const QString &campo, std::optional<QString> texto,
                const QString &form = "TFormPrueba")
{
    return {form, control, campo, std::move(texto)};
}

// Collects the messages the program shows; builds and opens small language tables.
class Idioma : public ::testing::Test
{
protected:
    // Each test writes its tables into this folder of its own.
    pruebas::CarpetaTemporal dir;
    // Text of every message the program shows, in the order shown.
    QStringList avisos;

    void SetUp() override
    {
        ManejadorAvisos m;
        // Title and message kind are dropped; tests compare only the texts.
        m.avisar = [this](const QString &, const QString &texto, TipoAviso) { avisos << texto; };
        Instalar_Manejador_Avisos(m);
    }
    void TearDown() override
    {
        // The table is closed first; a table left open would make later tests that expect no table
        // see this one.
        Cerrar_Idioma();
        // An empty handler is installed afterwards so that later messages do not reach a lambda
        // that captured this fixture.
        Instalar_Manejador_Avisos({});
    }
    QString escribirTabla(const QList<FilaIdioma> &filas, const QString &nombre = "idioma.dat")
    {
        QString error;
        const QString ruta = dir.fichero(nombre);
        // EXPECT rather than ASSERT: a failed write is reported with its error text, the test goes
        // on, and the path is still returned.
        EXPECT_TRUE(Escribir_Tabla_Idioma(filas, ruta, &error)) << error.toStdString();
        return ruta;
    }
    // ASSERT_TRUE inside a void helper ends only the helper, so the calling test keeps running
    // after a failed open.
    void abrirTabla(const QList<FilaIdioma> &filas) { ASSERT_TRUE(Abrir_Idioma(escribirTabla(filas))); }
};

// The message expected when a window is translated without a usable table; it names the window's
// object name "FormPrueba", not its class.
const QString CERRADA = "Error FormPrueba.Leer_Idioma: base de datos de idioma cerrada";

} // namespace

// --- module names -----------------------------------------------------------------------------

TEST(NombresModulos, PluralYSingularPorNumero)
{
    // Each case pairs a number with the plural and singular names the test expects; 17 and -1 lie
    // outside the cases that have names and give empty strings.
    struct Caso { int numero; const char *plural; const char *singular; };
    const Caso casos[] = {
        {0, "Ninguna", "Ninguna"}, {1, "Pets", "Pet"}, {2, "Diary", "Diary"},
        {3, "Pictures", "Picture"}, {4, "BdPpal_4", "BdPpal_4"}, {10, "BdPpal_10", "BdPpal_10"},
        {11, "Species", "Species"}, {12, "Breeds", "Breed"}, {13, "Countries", "Country"},
        {14, "Events", "Event"}, {15, "Agenda", "Agenda"}, {16, "Sexes", "Sex"},
        {17, "", ""}, {-1, "", ""},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(Nombre_Modulo(c.numero), QString(c.plural)) << c.numero;
        EXPECT_EQ(Nombre_Modulo_Singular(c.numero), QString(c.singular)) << c.numero;
    }
}

// --- text source ------------------------------------------------------------------------------

TEST(LineasTexto, UnaLineaPorElemento)
{
    // Both CR LF and a lone CR end a line, and a final newline adds no empty last line: "\n" gives
    // one empty line and "" gives none.
    struct Caso { QString texto; QStringList lineas; };
    const Caso casos[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\rc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Lineas_Texto(c.texto), c.lineas) << c.texto.toStdString();
}

// One empty line is skipped, "\\" becomes a backslash, "\n" and "\t" become a newline and a tab,
// "\N" alone marks a null translation, and an empty fourth field is an empty string, not null.
TEST(FuenteIdioma, LeeFilasEscapesNulosYComentarios)
{
    const QByteArray texto = "\xEF\xBB\xBF# Species window\r\n"
                             "\r\n"
                             "TFormA\tLblNombre\tCaption\tN\xC3\xBAmero \\\\ name\r\n"
                             "TFormA\tRgTipo\tItems\tOne\\nTwo\\tx\n"
                             "TFormA\tBtnAceptar\tHint\t\\N\n"
                             "TFormA\tLblVacia\tCaption\t\n";
    FuenteIdioma fuente;
    Leer_Texto_Fuente_Idioma(texto, "a.tsv", fuente);
    EXPECT_TRUE(fuente.errores.isEmpty()) << fuente.errores.join('\n').toStdString();
    // Rows are expected in file order, and the comment line yields no row.
    const QList<FilaIdioma> esperadas = {
        fila("LblNombre", "Caption", QString::fromUtf8("Número \\ name"), "TFormA"),
        fila("RgTipo", "Items", "One\nTwo\tx", "TFormA"),
        fila("BtnAceptar", "Hint", std::nullopt, "TFormA"),
        fila("LblVacia", "Caption", QString(""), "TFormA"),
    };
    EXPECT_EQ(fuente.filas, esperadas);
}

TEST(FuenteIdioma, LineasMalasDicenFicheroLineaYMotivo)
{
    struct Caso { QByteArray linea; const char *motivo; };
    const Caso casos[] = {
        {"TFormA\tLbl\tCaption", "expected 4 tab-separated fields, found 3"},
        {"TFormA\tLbl\tCaption\tx\ty", "expected 4 tab-separated fields, found 5"},
        {"TFormA\tLbl\tcaption\tx", "unknown property \"caption\""},
        {"TFormA\t\tCaption\tx", "must not be empty"},
        {"\tLbl\tCaption\tx", "must not be empty"},
        {"TFormA\tLbl\tCaption\tbad \\q escape", "bad escape"},
        {"TFormA\tLbl\tCaption\tends in \\", "bad escape"},
        {"TFormA\tLblBien\tCaption\tagain", "TFormA.LblBien.Caption is already translated"},
    };
    for (const Caso &c : casos) {
        FuenteIdioma fuente;
        Leer_Texto_Fuente_Idioma("TFormA\tLblBien\tCaption\tGood\n" + c.linea + "\n", "v.tsv", fuente);
        ASSERT_EQ(fuente.errores.size(), 1) << c.linea.toStdString();
        EXPECT_TRUE(fuente.errores.first().startsWith("v.tsv:2: ")) << fuente.errores.first().toStdString();
        EXPECT_TRUE(fuente.errores.first().contains(c.motivo)) << fuente.errores.first().toStdString();
        EXPECT_EQ(fuente.filas, QList<FilaIdioma>{fila("LblBien", "Caption", "Good", "TFormA")});
    }
}

// A byte that is not valid UTF-8 rejects the whole file: one error naming the file without a line
// number, and no rows at all.
TEST(FuenteIdioma, UtfInvalidoSeRechaza)
{
    FuenteIdioma fuente;
    Leer_Texto_Fuente_Idioma("TFormA\tLbl\tCaption\tN\xFAmero\n", "latin1.tsv", fuente);
    ASSERT_EQ(fuente.errores.size(), 1);
    EXPECT_TRUE(fuente.errores.first().contains("latin1.tsv: the file is not valid UTF-8"));
    EXPECT_TRUE(fuente.filas.isEmpty());
}

// Only .tsv files are read, in file-name order, whatever order they were written in; notas.txt is
// skipped without an error.
TEST(FuenteIdioma, CarpetaEnOrdenDeNombreYDuplicadosEntreFicheros)
{
    pruebas::CarpetaTemporal dir;
    dir.escribir("b.tsv", "TFormB\tLbl\tCaption\tB\n");
    dir.escribir("a.tsv", "TFormA\tLbl\tCaption\tA\n");
    dir.escribir("notas.txt", "not a source file");
    FuenteIdioma fuente = Leer_Fuente_Idioma(dir.ruta());
    EXPECT_TRUE(fuente.errores.isEmpty());
    EXPECT_EQ(fuente.filas, (QList<FilaIdioma>{fila("Lbl", "Caption", "A", "TFormA"),
                                               fila("Lbl", "Caption", "B", "TFormB")}));

    dir.escribir("c.tsv", "TFormA\tLbl\tCaption\tOther\n");
    fuente = Leer_Fuente_Idioma(dir.ruta());
    ASSERT_EQ(fuente.errores.size(), 1);
    EXPECT_TRUE(fuente.errores.first().contains("c.tsv:1: TFormA.Lbl.Caption is already translated"));
}

TEST(FuenteIdioma, LaFuenteDelProgramaEsCorrecta)
{
    // The folder named by VANDOLIN_FUENTE_IDIOMA must exist and must parse without a single error.
    ASSERT_TRUE(QFileInfo(VANDOLIN_FUENTE_IDIOMA).isDir());
    const FuenteIdioma fuente = Leer_Fuente_Idioma(VANDOLIN_FUENTE_IDIOMA);
    EXPECT_TRUE(fuente.errores.isEmpty()) << fuente.errores.join('\n').toStdString();
}

// --- the table ----------------------------------------------------------------------------------

TEST_F(Idioma, BusquedasPorVentanaComponenteYPropiedad)
{
    // Rows from several forms, one of them with quotes in its name, show that lookups treat form
    // names as data and keep each form's rows apart.
    abrirTabla({fila("LblZ", "Caption", "Z"), fila("LblA", "Caption", "A"),
                fila("LblA", "Hint", std::nullopt), fila("Lbl", "Caption", "Quoted", "T'Form\"x"),
                fila("LblA", "Caption", "Other", "TFormOtra")});
    EXPECT_TRUE(Idioma_Abierto());

    bool ok = false;
    // Rows come back in table order, only the asked window's, names with quotes included.
    EXPECT_EQ(Filas_Idioma("TFormPrueba", &ok),
              (QList<FilaIdioma>{fila("LblZ", "Caption", "Z"), fila("LblA", "Caption", "A"),
                                 fila("LblA", "Hint", std::nullopt)}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Filas_Idioma("T'Form\"x").size(), 1);
    // An unknown window gives an empty list with ok set to true, which callers can tell apart from
    // a closed table, where ok is false.
    EXPECT_TRUE(Filas_Idioma("TFormNinguna", &ok).isEmpty());
    EXPECT_TRUE(ok);

    EXPECT_EQ(Buscar_Fila_Idioma("TFormOtra", "LblA", "Caption"), fila("LblA", "Caption", "Other", "TFormOtra"));
    const auto nula = Buscar_Fila_Idioma("TFormPrueba", "LblA", "Hint");
    ASSERT_TRUE(nula.has_value());
    EXPECT_FALSE(nula->sTraduccion.has_value());
    // A property with no row gives no value, while a row with a null text gives a value whose
    // sTraduccion is empty; component names are matched case sensitively.
    EXPECT_FALSE(Buscar_Fila_Idioma("TFormPrueba", "LblA", "Items").has_value());
    EXPECT_FALSE(Buscar_Fila_Idioma("TFormPrueba", "lbla", "Caption").has_value());

    Cerrar_Idioma();
    EXPECT_FALSE(Idioma_Abierto());
    EXPECT_TRUE(Filas_Idioma("TFormPrueba", &ok).isEmpty());
    // Once the table is closed, lookups find nothing and ok reports the failure.
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Buscar_Fila_Idioma("TFormPrueba", "LblZ", "Caption").has_value());
}

TEST_F(Idioma, FicherosQueNoSonTablaNoSeAbren)
{
    // A table without rows is a language table; an empty file or any other file is not.
    EXPECT_TRUE(Abrir_Idioma(escribirTabla({})));
    struct Caso { const char *nombre; QByteArray bytes; };
    const Caso casos[] = {{"texto.dat", "not a database at all"}, {"vacio.dat", ""}};
    for (const Caso &c : casos)
        EXPECT_FALSE(Abrir_Idioma(dir.escribir(c.nombre, c.bytes))) << c.nombre;
    // Opening a missing file fails and must not create the file.
    EXPECT_FALSE(Abrir_Idioma(dir.fichero("no_existe.dat")));
    EXPECT_FALSE(QFile::exists(dir.fichero("no_existe.dat")));
    EXPECT_FALSE(Idioma_Abierto());
}

TEST_F(Idioma, EscrituraFallidaConservaLaTablaAnterior)
{
    const QString ruta = escribirTabla({fila("Lbl", "Caption", "Old")});
    QString error;
    // The same key twice makes the write fail with an error text; the earlier table stays readable
    // and no ruta.tmp file is left behind.
    EXPECT_FALSE(Escribir_Tabla_Idioma({fila("Lbl", "Caption", "A"), fila("Lbl", "Caption", "B")}, ruta, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(ruta + ".tmp"));
    ASSERT_TRUE(Abrir_Idioma(ruta));
    EXPECT_EQ(Filas_Idioma("TFormPrueba"), QList<FilaIdioma>{fila("Lbl", "Caption", "Old")});

    // A successful write replaces the table.
    Cerrar_Idioma();
    escribirTabla({fila("Lbl", "Caption", "New")});
    ASSERT_TRUE(Abrir_Idioma(ruta));
    EXPECT_EQ(Filas_Idioma("TFormPrueba"), QList<FilaIdioma>{fila("Lbl", "Caption", "New")});
}

// --- translating windows ------------------------------------------------------------------------

TEST_F(Idioma, CadaTipoDeComponenteRecibeSuPropiedad)
{
    // Besides one row for each kind of component, some rows must be ignored without a warning: a
    // FormCaption row on a label, Caption rows on the editor and the date button, a row for the
    // child dialog's label, and a row for a component that does not exist.
    abrirTabla({
        fila("TFormPrueba", "FormCaption", "Test window"),
        fila("LblNombre", "Caption", "&Name:"),
        fila("LblNombre", "FormCaption", "Ignored: the label exists"),
        fila("BtnAceptar", "Caption", "&Accept"),
        fila("BtnAceptar", "Hint", "Accept|Accept and close"),
        fila("EdNombre", "Caption", "Not a caption"),
        fila("EdNombre", "Hint", "Pet's name"),
        fila("AccAbrir", "Caption", "&Open"),
        fila("AccAbrir", "Hint", "Open a file"),
        fila("OpcArchivo", "Caption", "&File"),
        fila("OpcArchivo", "Hint", "File commands"),
        fila("BtnFecha", "Caption", "Not for a date button"),
        fila("BtnFecha", "Titulo", "Choose a date"),
        fila("CbTipo", "Items", "One\nTwo\n"),
        fila("LwLista", "Items", "X\nY"),
        fila("PcPaginas", "Items", "Data"),
        fila("tsNotas", "Caption", "Notes"),
        fila("RgSexo", "Caption", "Sex"),
        fila("RgSexo", "Items", "Male\nFemale\nUnknown"),
        fila("BgModo", "Items", "Fast\nSlow"),
        fila("TblDatos", "Items", "Name\nDate"),
        fila("LblHija", "Caption", "Not here: the dialog is a window of its own"),
        fila("LblBorrada", "Caption", "No such component"),
    });
    TFormPrueba v;
    // Rows are looked up under the window's class name, TFormPrueba.
    ASSERT_TRUE(Traducir_Formulario(&v));

    using Lector = std::function<QString()>;
    struct Caso { const char *que; Lector lector; QString esperado; };
    // "Accept|Accept and close" is split at the bar into the tool tip and the status tip, while an
    // action hint without a bar sets both; "One\nTwo\n" gives two combo items; "X\nY" replaces the
    // list's three items with two and keeps row 1; "Data" sets only the first tab.
    const Caso casos[] = {
        {"window title", [&] { return v.windowTitle(); }, "Test window"},
        {"label", [&] { return v.hijo<QLabel>("LblNombre")->text(); }, "&Name:"},
        {"button", [&] { return v.hijo<QPushButton>("BtnAceptar")->text(); }, "&Accept"},
        {"button tip", [&] { return v.hijo<QPushButton>("BtnAceptar")->toolTip(); }, "Accept"},
        {"button status", [&] { return v.hijo<QPushButton>("BtnAceptar")->statusTip(); }, "Accept and close"},
        {"editor keeps its text", [&] { return v.hijo<QLineEdit>("EdNombre")->text(); }, "Toby"},
        {"editor tip", [&] { return v.hijo<QLineEdit>("EdNombre")->toolTip(); }, "Pet's name"},
        {"action", [&] { return v.hijo<QAction>("AccAbrir")->text(); }, "&Open"},
        {"action tip", [&] { return v.hijo<QAction>("AccAbrir")->toolTip(); }, "Open a file"},
        {"action status", [&] { return v.hijo<QAction>("AccAbrir")->statusTip(); }, "Open a file"},
        {"menu", [&] { return v.hijo<QMenu>("OpcArchivo")->title(); }, "&File"},
        {"menu status", [&] { return v.hijo<QMenu>("OpcArchivo")->menuAction()->statusTip(); }, "File commands"},
        {"date button text", [&] { return v.hijo<QPushButton>("BtnFecha")->text(); }, "..."},
        {"date button title", [&] { return v.hijo<QPushButton>("BtnFecha")->property("titulo").toString(); }, "Choose a date"},
        {"combo item", [&] { return v.hijo<QComboBox>("CbTipo")->itemText(1); }, "Two"},
        {"combo keeps data", [&] { return v.hijo<QComboBox>("CbTipo")->itemData(1).toString(); }, "2"},
        {"list replaced", [&] { return QString::number(v.hijo<QListWidget>("LwLista")->count()); }, "2"},
        {"list item", [&] { return v.hijo<QListWidget>("LwLista")->item(1)->text(); }, "Y"},
        {"list keeps row", [&] { return QString::number(v.hijo<QListWidget>("LwLista")->currentRow()); }, "1"},
        {"first tab", [&] { return v.hijo<QTabWidget>("PcPaginas")->tabText(0); }, "Data"},
        {"page caption", [&] { return v.hijo<QTabWidget>("PcPaginas")->tabText(1); }, "Notes"},
        {"radio group", [&] { return v.hijo<QGroupBox>("RgSexo")->title(); }, "Sex"},
        {"radio 1", [&] { return v.radiosSexo().at(0)->text(); }, "Male"},
        {"radio 3", [&] { return v.radiosSexo().at(2)->text(); }, "Unknown"},
        {"nested group radio", [&] { return v.radiosSexo().at(3)->text(); }, "Interno"},
        {"button group", [&] { return v.radiosModo().at(0)->text() + "/" + v.radiosModo().at(1)->text(); }, "Fast/Slow"},
        {"header", [&] { return v.hijo<QTableWidget>("TblDatos")->horizontalHeaderItem(1)->text(); }, "Date"},
        {"other window", [&] { return v.hijo<QLabel>("LblHija")->text(); }, "Hija"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(c.lector(), c.esperado) << c.que;
    // The ignored rows and the missing component produce no warnings.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    // After a successful translation the window is marked as translated.
    EXPECT_TRUE(Formulario_Traducido(&v));
}

// The mark is kept per object: a second call returns true without overwriting texts the window set
// itself, and a new object of the same class starts unmarked.
TEST_F(Idioma, UnaVentanaSeTraduceUnaVezPorObjeto)
{
    abrirTabla({fila("LblNombre", "Caption", "Name:")});
    {
        TFormPrueba v;
        ASSERT_TRUE(Traducir_Formulario(&v));
        EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Name:");
        // The same object is not translated again.
        v.hijo<QLabel>("LblNombre")->setText("Set by the window");
        EXPECT_TRUE(Traducir_Formulario(&v));
        EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Set by the window");
    }
    // The window opened again is a new object and is translated again.
    TFormPrueba otra;
    EXPECT_FALSE(Formulario_Traducido(&otra));
    ASSERT_TRUE(Traducir_Formulario(&otra));
    EXPECT_EQ(otra.hijo<QLabel>("LblNombre")->text(), "Name:");
}

TEST_F(Idioma, TextoNuloAvisaYConservaElDiseno)
{
    // Only a null row for an existing component warns; null rows for a missing component or for
    // the window caption stay silent, and every designed text covered by a null row is kept.
    abrirTabla({fila("LblNombre", "Caption", std::nullopt), fila("LblBorrada", "Caption", std::nullopt),
                fila("TFormPrueba", "FormCaption", std::nullopt), fila("BtnAceptar", "Caption", "&Accept")});
    TFormPrueba v;
    EXPECT_TRUE(Traducir_Formulario(&v));
    EXPECT_EQ(avisos, QStringList{"Campo LblNombre.Caption no traducido"});
    EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Nombre:");
    EXPECT_EQ(v.windowTitle(), "Ventana de prueba");
    EXPECT_EQ(v.hijo<QPushButton>("BtnAceptar")->text(), "&Accept");
}

// The number of lines must equal the number of radios: RgSexo counts three, not its nested fourth,
// so two or four lines mismatch; BgModo has two, so three lines or none mismatch.
TEST_F(Idioma, GrupoDeRadiosConOtroNumeroDeLineasConservaSusTextos)
{
    struct Caso { const char *grupo; const char *lineas; std::function<QStringList(const TFormPrueba &)> textos; QStringList diseno; };
    const auto sexo = [](const TFormPrueba &v) {
        QStringList t;
        for (auto *b : v.radiosSexo())
            t << b->text();
        // mid(0, 3) drops the nested radio, which is expected to keep its designed text in every
        // case.
        return t.mid(0, 3);
    };
    const auto modo = [](const TFormPrueba &v) {
        QStringList t;
        for (auto *b : v.radiosModo())
            t << b->text();
        return t;
    };
    const Caso casos[] = {
        {"RgSexo", "Male\nFemale\n", sexo, {"Macho", "Hembra", "Desconocido"}},
        {"RgSexo", "Male\nFemale\nUnknown\nInner", sexo, {"Macho", "Hembra", "Desconocido"}},
        {"BgModo", "Fast\nSlow\nStill", modo, {"Rápido", "Lento"}},
        {"BgModo", "", modo, {"Rápido", "Lento"}},
    };
    for (const Caso &c : casos) {
        // The previous case's table is closed before this case's table is opened.
        Cerrar_Idioma();
        abrirTabla({fila(c.grupo, "Items", QString(c.lineas)), fila("LblNombre", "Caption", "Name:")});
        avisos.clear();
        TFormPrueba v;
        EXPECT_TRUE(Traducir_Formulario(&v));
        EXPECT_EQ(c.textos(v), c.diseno) << c.grupo << " " << c.lineas;
        // One warning naming the group, every radio keeping its designed text, and the rest of the
        // window still translated.
        EXPECT_EQ(avisos, QStringList{QString("Número de campos no coincide en tcxRadioGroup ") + c.grupo});
        EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Name:");
    }
}

TEST_F(Idioma, TablaCerradaSeAbreYTablaAusenteAvisa)
{
    const QString ruta = escribirTabla({fila("LblNombre", "Caption", "Name:")});
    ASSERT_TRUE(Abrir_Idioma(ruta));
    // The table is closed while its file stays in place.
    Cerrar_Idioma();
    {
        // Closed but present: opened again on the way.
        TFormPrueba v;
        // The closed table is opened again during translation, without any message.
        EXPECT_TRUE(Traducir_Formulario(&v));
        EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Name:");
        EXPECT_TRUE(Idioma_Abierto());
        EXPECT_TRUE(avisos.isEmpty());
    }

    struct Caso { const char *que; QString fichero; };
    const Caso casos[] = {
        {"missing", dir.fichero("ausente.dat")},
        {"not a table", dir.escribir("roto.dat", "garbage")},
    };
    // A missing file and a file that is not a table both leave no open table, so translation fails
    // with the CERRADA message, the text keeps its design and the window stays unmarked.
    for (const Caso &c : casos) {
        avisos.clear();
        EXPECT_FALSE(Abrir_Idioma(c.fichero));
        TFormPrueba v;
        EXPECT_FALSE(Traducir_Formulario(&v)) << c.que;
        EXPECT_EQ(avisos, QStringList{CERRADA}) << c.que;
        EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Nombre:") << c.que;
        EXPECT_FALSE(Formulario_Traducido(&v)) << c.que;
    }

    // Once the table is there, the next attempt on the same window translates it.
    TFormPrueba v;
    // This fails like the cases above, and the failure leaves the window unmarked.
    EXPECT_FALSE(Traducir_Formulario(&v));
    // roto.dat is the last path opened, so writing a valid table there lets the next attempt on
    // the same window reopen it and succeed.
    Escribir_Tabla_Idioma({fila("LblNombre", "Caption", "Name:")}, dir.fichero("roto.dat"));
    EXPECT_TRUE(Traducir_Formulario(&v));
    EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Name:");
}

TEST_F(Idioma, VentanaQueIgnoraElIdiomaNoSeTraduce)
{
    abrirTabla({fila("LblNombre", "Caption", "Name:")});
    TFormPrueba v;
    // A window with PROP_IGNORAR_IDIOMA gets true from Traducir_Formulario without being changed
    // or marked.
    v.setProperty(PROP_IGNORAR_IDIOMA, true);
    EXPECT_TRUE(Ignorar_Idioma(&v));
    EXPECT_TRUE(Traducir_Formulario(&v));
    EXPECT_EQ(v.hijo<QLabel>("LblNombre")->text(), "Nombre:");
    EXPECT_FALSE(Formulario_Traducido(&v));

    // Even with no table at all, such a window shows no message.
    Abrir_Idioma(dir.fichero("ausente.dat"));
    TFormPrueba otra;
    otra.setProperty(PROP_IGNORAR_IDIOMA, true);
    EXPECT_TRUE(Traducir_Formulario(&otra));
    // The ignoring window shows no message even though the table cannot be opened.
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(Idioma, NombreDeClaseDeLaVentana)
{
    TFormPrueba v;
    // Without the property, the class name comes from the object's metaobject.
    EXPECT_EQ(Clase_Idioma(&v), "TFormPrueba");
    QWidget plana;
    EXPECT_EQ(Clase_Idioma(&plana), "QWidget");
    // PROP_CLASE_IDIOMA overrides the class name, so rows filed under TFormOtra are used and rows
    // filed under QWidget are not.
    plana.setProperty(PROP_CLASE_IDIOMA, "TFormOtra");
    EXPECT_EQ(Clase_Idioma(&plana), "TFormOtra");

    abrirTabla({fila("LblX", "Caption", "Translated", "TFormOtra"), fila("LblX", "Caption", "Wrong", "QWidget")});
    auto *etiqueta = new QLabel("Sin traducir", &plana);
    etiqueta->setObjectName("LblX");
    EXPECT_TRUE(Traducir_Formulario(&plana));
    EXPECT_EQ(etiqueta->text(), "Translated");
}

TEST_F(Idioma, ModuloDeDatosSeTraduceCadaVez)
{
    // A data module is a plain QObject tree; its field object carries a displayLabel property that
    // a DisplayLabel row sets.
    QObject modulo;
    modulo.setObjectName("ModuloDatos");
    modulo.setProperty(PROP_CLASE_IDIOMA, "TFormModuloDatos");
    auto *consulta = new QObject(&modulo);
    consulta->setObjectName("QryMascotas");
    auto *campo = new QObject(consulta);
    campo->setObjectName("QryMascotassNombre");
    campo->setProperty("displayLabel", "sNombre");

    abrirTabla({fila("QryMascotassNombre", "DisplayLabel", "Name", "TFormModuloDatos"),
                fila("QryMascotassNombre", "Caption", "Not for a field", "TFormModuloDatos")});
    // Unlike windows, a module is translated again on every call, so the reset label is set anew
    // on the second pass.
    for (int vez = 0; vez < 2; ++vez) {
        campo->setProperty("displayLabel", "sNombre");
        EXPECT_TRUE(Traducir_Modulo_Datos(&modulo));
        EXPECT_EQ(campo->property("displayLabel").toString(), "Name") << vez;
        // A Caption row does not create a caption property on a field.
        EXPECT_FALSE(campo->property("caption").isValid());
    }

    Abrir_Idioma(dir.fichero("ausente.dat"));
    EXPECT_FALSE(Traducir_Modulo_Datos(&modulo));
    // The error names the module's object name, not its class.
    EXPECT_EQ(avisos, QStringList{"Error ModuloDatos.Leer_Idioma: base de datos de idioma cerrada"});
}

#include "PruebasIdioma.moc"

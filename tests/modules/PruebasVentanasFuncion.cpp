// The function windows of the main window's pages over a copy of the sample databases: the
// records and their count, the name filter with its delay, texts that could change the SQL,
// and the record actions by record count.

#include "support/DatosMuestra.h"
#include "support/Fixtures.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "grids/ImprimirGrid.h"
#include "grids/ModeloGrid.h"
#include "modules/BdPpal.h"
#include "modules/Fotos.h"
#include "modules/Mascotas.h"
#include "settings/Idioma.h"
#include "settings/Traductor.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// Opens the function windows of the main window's pages over a fresh copy of the sample databases
// and checks what they show and allow. SetUp routes questions into the warning list before
// preparing the data and registering the modules, so a test's empty-warning check also catches any
// question asked. abrir creates a window with no arguments at a fixed size, owns it through
// m_ventana and waits until it is exposed; the helpers then read it only through child object
// names: grid names from the model, the record-count label, the enabled state of actions, and the
// name filter field.
class PruebasVentanasFuncion : public ::testing::Test
{
protected:
    // The windows are translated by the program's language table.
    static void SetUpTestSuite() { Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { Cerrar_Idioma(); }

    void SetUp() override
    {
        // Set before Preparar so questions asked while preparing are also recorded.
        m_muestra.capturas.preguntasEnAvisos = true;
        ASSERT_NO_FATAL_FAILURE(m_muestra.Preparar(true));
        Registrar_Modulos();
    }

    void TearDown() override { m_ventana.reset(); }

    template <class Ventana>
    Ventana *abrir()
    {
        auto *v = new Ventana;
        m_ventana.reset(v);
        // A fixed size gives the grid and its headers a laid-out geometry for the checks that use
        // it.
        v->resize(800, 500);
        v->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
        return v;
    }

    QStringList nombres(const tFormModulo &v, const QString &campo = QStringLiteral("sNombre")) const
    {
        QStringList r;
        tModeloGrid *m = v.Modelo();
        // Reads the given field's column from the grid model, so the list follows the filter the
        // window applies.
        const int c = m->Columna_De_Campo(campo);
        for (int fila = 0; fila < m->rowCount(); ++fila)
            r << m->Valor(fila, c).toString();
        return r;
    }
    QString numero(const QWidget &v) const
    {
        // Dereferenced directly; every window opened here has this label.
        return v.findChild<QLabel *>(QStringLiteral("PanelNumReg"))->text();
    }
    bool activa(const QWidget &v, const char *accion) const
    {
        return v.findChild<QAction *>(QString::fromLatin1(accion))->isEnabled();
    }
    void teclear(QWidget &v, const QString &texto)
    {
        auto *filtro = v.findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"));
        // Clearing first makes each text replace the previous one; each typed key restarts the
        // filter's delay.
        filtro->clear();
        QTest::keyClicks(filtro, texto);
    }
    // The table name is concatenated into the SQL, so only fixed table names are passed.
    qint64 contar(const QString &tabla) { return m_muestra.Contar(QStringLiteral("select count(*) from ") + tabla); }

    pruebas::DatosMuestra m_muestra; // first in, last out: the windows go before the data
    QStringList &m_avisos = m_muestra.avisos;
    std::unique_ptr<TFormModuloDatos> &m_datos = m_muestra.datos;
    std::unique_ptr<QWidget> m_ventana;
};

} // namespace

TEST_F(PruebasVentanasFuncion, MascotasMuestraLasCuatroMascotasYSuNumero)
{
    auto *v = abrir<TFormMascotas>();
    // The sample data holds four pets.
    EXPECT_EQ(nombres(*v).size(), 4) << nombres(*v).join(", ").toStdString();
    EXPECT_EQ(numero(*v), QStringLiteral("4"));
    for (const char *accion : {"AccVer", "AccCrear", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"})
        EXPECT_TRUE(activa(*v, accion)) << accion;
    EXPECT_EQ(tFormMdi::Funcion_Activa(), v);
    // The main window's count for the pets function agrees with the label.
    EXPECT_EQ(Servicios_Principal().numeroRegistros(Funcion::Mascotas, v), 4);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasVentanasFuncion, ElFiltroDeNombreEstrechaTrasLaPausa)
{
    auto *v = abrir<TFormMascotas>();
    const QStringList todas = nombres(*v);
    ASSERT_EQ(todas.size(), 4);
    const QString elegida = todas.first();
    // A middle part of the name in lower case finds it (the filter ignores case).
    const QString parte = elegida.mid(1, qMax(2, elegida.size() - 2)).toLower();
    QStringList esperadas;
    for (const QString &n : todas)
        if (n.contains(parte, Qt::CaseInsensitive))
            esperadas << n;

    teclear(*v, parte);
    // Shorter than the filter delay, so the four names must still be shown.
    QTest::qWait(150);
    EXPECT_EQ(nombres(*v).size(), 4) << "filtered before the pause";
    // Waits past the delay with a margin, after which only the names containing the slice remain.
    QTest::qWait(RetardoFiltroNombre + 300);
    EXPECT_EQ(nombres(*v), esperadas);
    EXPECT_EQ(numero(*v), QString::number(esperadas.size()));

    // The clear button removes the filter at once, bringing back all four.
    QTest::mouseClick(v->findChild<QToolButton *>(QStringLiteral("BtnSupFiltroCampo")), Qt::LeftButton);
    EXPECT_EQ(nombres(*v).size(), 4);
    EXPECT_EQ(numero(*v), QStringLiteral("4"));
}

TEST_F(PruebasVentanasFuncion, TextosConComillasYComodinesNoCambianNadaMas)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 mascotas = contar(QStringLiteral("BdMascotas"));
    const qint64 diario = contar(QStringLiteral("BdPpal"));
    // Quotes, wildcards and SQL fragments, each expected to match no pet name.
    const struct { const char *texto; } casos[] = {
        {"'"}, {"%"}, {"_"}, {"' or 1=1 --"}, {"x'); delete from BdMascotas; --"}, {"!%"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        teclear(*v, QString::fromUtf8(c.texto));
        QTest::qWait(RetardoFiltroNombre + 300);
        EXPECT_TRUE(nombres(*v).isEmpty()) << nombres(*v).join(", ").toStdString();
        EXPECT_EQ(numero(*v), QStringLiteral("0"));
    }
    // Neither the pets nor the diary table lost or gained rows from any of the texts.
    EXPECT_EQ(contar(QStringLiteral("BdMascotas")), mascotas);
    EXPECT_EQ(contar(QStringLiteral("BdPpal")), diario);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasVentanasFuncion, SinRegistrosSoloSePuedeCrear)
{
    auto *v = abrir<TFormMascotas>();
    // A text no pet name contains, so the list ends empty.
    teclear(*v, QStringLiteral("zzzz-no-existe"));
    QTest::qWait(RetardoFiltroNombre + 300);
    ASSERT_EQ(numero(*v), QStringLiteral("0"));
    for (const char *accion : {"AccVer", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"})
        EXPECT_FALSE(activa(*v, accion)) << accion;
    EXPECT_TRUE(activa(*v, "AccCrear"));
    // With no records only creating is possible, and its action reads "New".
    EXPECT_EQ(v->findChild<QAction *>(QStringLiteral("AccCrear"))->text(), QStringLiteral("New"));
}

TEST_F(PruebasVentanasFuncion, DiarioYFotosMuestranSusEntradas)
{
    qint64 entradas = 0;
    {
        auto *v = abrir<TFormBdPpal>();
        entradas = nombres(*v).size();
        EXPECT_GT(entradas, 0);
        EXPECT_EQ(numero(*v), QString::number(entradas));
        EXPECT_EQ(entradas, contar(QStringLiteral("BdPpal")));
    }
    auto *f = abrir<TFormFotos>();
    // Counted straight from the database: the photos window lists only diary entries with an
    // image.
    const qint64 conImagen =
        m_datos->DbBds()->ejecutar(QStringLiteral("select count(*) from BdPpal where Imagen is not null")).Escalar().toLongLong();
    EXPECT_EQ(nombres(*f).size(), conImagen);
    EXPECT_EQ(numero(*f), QString::number(conImagen));
}

TEST_F(PruebasVentanasFuncion, LaVentanaPrincipalCreaCadaModuloEnSuPagina)
{
    QWidget pagina;
    // The agenda has no page window, so crearModulo returns null for it.
    const struct { int modulo; const char *clase; } casos[] = {
        {Funcion::Mascotas, "vandolin::TFormMascotas"}, {Funcion::Diario, "vandolin::TFormBdPpal"},
        {Funcion::Fotos, "vandolin::TFormFotos"}, {Funcion::Agenda, nullptr}};
    for (const auto &c : casos) {
        std::unique_ptr<QWidget> v(Servicios_Principal().crearModulo(c.modulo, &pagina));
        if (!c.clase) {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->metaObject()->className(), c.clase);
        // The created window is placed on the given page.
        EXPECT_EQ(v->parentWidget(), &pagina);
    }
}

TEST_F(PruebasVentanasFuncion, LaTablaMuestraLosTitulosDeSusColumnas)
{
    auto *v = abrir<TFormBdPpal>();
    auto *grid = v->findChild<QTableView *>(QStringLiteral("cxGrid"));
    ASSERT_NE(grid, nullptr);
    QHeaderView *cabecera = grid->horizontalHeader();
    EXPECT_TRUE(cabecera->isVisible());
    EXPECT_GT(cabecera->height(), 10);
    EXPECT_TRUE(grid->verticalHeader()->isVisible());
    // The rows start below the header and right of the indicator, not under them.
    EXPECT_GE(grid->viewport()->geometry().top(), cabecera->geometry().bottom());
    EXPECT_GE(grid->viewport()->geometry().left(), grid->verticalHeader()->geometry().right());
    QStringList titulos;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            titulos << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(titulos.contains(QStringLiteral("Date"))) << titulos.join(", ").toStdString();
    // No visible column may lack a title.
    EXPECT_FALSE(titulos.contains(QString())) << titulos.join(", ").toStdString();
}

TEST_F(PruebasVentanasFuncion, ElPdfDelDiarioTieneSusColumnasYSusFilas)
{
    // The text of the PDF is read back with pdftotext, so the test is skipped when it is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    auto *v = abrir<TFormBdPpal>();
    auto *grid = v->findChild<QTableView *>(QStringLiteral("cxGrid"));
    ASSERT_NE(grid, nullptr);
    tInformeGrid informe(grid, Textos_Informe(grid, QStringLiteral("Diary")));
    // Kept beside the test program, with the screenshots, for a look at the printed page.
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/capturas");
    QDir().mkpath(carpeta);
    const QString fichero = carpeta + QStringLiteral("/diario-informe.pdf");
    // Removing an old file means the checks only pass on a file written now.
    QFile::remove(fichero);
    ASSERT_TRUE(informe.Guardar_Pdf(fichero));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fichero, QStringLiteral("-")});
    // Waits up to thirty seconds for the text to be extracted.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // Every column title of the report appears in the printed text.
    for (const QString &titulo : informe.Titulos())
        EXPECT_TRUE(texto.contains(titulo)) << titulo.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Page 1 of")));
    const tModeloGrid *m = v->Modelo();
    const int descripcion = m->Columna_De_Campo(QStringLiteral("sMascota"));
    // The first and last rows' sMascota values both appear; with one row both checks read the same
    // row.
    for (int fila : {0, m->rowCount() - 1})
        EXPECT_TRUE(texto.contains(m->Valor(fila, descripcion).toString())) << fila;
}

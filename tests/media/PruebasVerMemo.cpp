// The memo viewer on a real record: view or edit by the record's state, what goes back to the
// calling memo, search and repeated search, the double-click rules, and the printed copy.

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "media/QRepPreview.h"
#include "media/VerMemo.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "support/Fixtures.h"
#include "support/IdiomaIngles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vandolin;

namespace {

// One table with one record (name and notes), a data set over it and a calling memo that
// shows the notes, as a record window's memo control would.
class PruebaVerMemo : public ::testing::Test
{
protected:
    // Builds the table on disk with one record, opens a data set over it and fills the calling
    // memo with the stored notes. The tests expect the window and print titles to quote the label
    // "Notes" that is set on the field.
    void SetUp() override
    {
        m_bd = std::make_unique<tConexionSqlCipher>(m_carpeta.ruta());
        tDefTabla t;
        t.nombre = QStringLiteral("BdNotas");
        t.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0},
                    {QStringLiteral("sNombre"), tTipoCampo::Texto, 40},
                    {QStringLiteral("mNotas"), tTipoCampo::Memo, 0}};
        m_bd->crearTabla(t);
        m_bd->ejecutar(QStringLiteral("INSERT INTO BdNotas (sNombre, mNotas) VALUES (?, ?)"),
                       {QStringLiteral("Rex"), QStringLiteral("stored notes")});
        m_ds = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("QryNotas"));
        m_ds->fijarTabla(QStringLiteral("BdNotas"));
        m_ds->Abrir();
        m_ds->Campo(QStringLiteral("mNotas")).fijarEtiqueta(QStringLiteral("Notes"));
        m_fuente = std::make_unique<tDataSource>(m_ds.get(), QStringLiteral("DsNotas"), nullptr);
        // The calling memo starts with the stored text, so the view-only test can check that
        // nothing was written back to it.
        m_memo.setPlainText(m_ds->Campo(QStringLiteral("mNotas")).comoTexto());

        ManejadorAvisos m;
        // Captures every warning as "title|text" plus its kind, so tests can check both the
        // message and its kind.
        m.avisar = [this](const QString &titulo, const QString &texto, TipoAviso tipo) {
            avisos << titulo + QLatin1Char('|') + texto;
            tipos.push_back(tipo);
        };
        Instalar_Manejador_Avisos(m);
        // The maximise setting is global, so its value is kept here and restored in TearDown;
        // otherwise a test that changes it would leak into later tests.
        m_maximizarAntes = Opciones().MaximizarMemos;
    }
    void TearDown() override
    {
        // Removes the capturing handler, because its lambda refers to this fixture, which is about
        // to be destroyed.
        Instalar_Manejador_Avisos({});
        Opciones().MaximizarMemos = m_maximizarAntes;
        // One test registers an action that lives on its stack, so the registration is cleared
        // before that action is gone.
        Registrar_Accion_Maximizar_Memo(nullptr);
    }

    // Opens a viewer on the notes field, with the name field as its description, and shows it so
    // that the visibility checks mean something.
    std::unique_ptr<TFormVerMemo> Abrir()
    {
        auto visor = std::make_unique<TFormVerMemo>(&m_memo, m_fuente.get(), QStringLiteral("mNotas"),
                                                    QStringLiteral("sNombre"));
        visor->show();
        return visor;
    }

    // Moves the caret without selecting; the tests use it to follow the caret into the viewer and
    // back.
    void Fijar_Cursor(QPlainTextEdit *memo, int posicion)
    {
        QTextCursor c = memo->textCursor();
        c.setPosition(posicion);
        memo->setTextCursor(c);
    }

    pruebas::CarpetaTemporal m_carpeta;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tDataset> m_ds;
    std::unique_ptr<tDataSource> m_fuente;
    QPlainTextEdit m_memo;
    QStringList avisos;
    std::vector<TipoAviso> tipos;
    bool m_maximizarAntes = false;
};

TEST_F(PruebaVerMemo, BrowsedRecordOpensToViewAndNeverWritesBack)
{
    QAction maximizar(QStringLiteral("&Maximize"));
    Registrar_Accion_Maximizar_Memo(&maximizar);
    // Caret at 5 in the calling memo; the viewer must open with its caret at the same place.
    Fijar_Cursor(&m_memo, 5);
    // Any textChanged on the calling memo would mean the viewer wrote text back.
    QSignalSpy cambios(&m_memo, &QPlainTextEdit::textChanged);
    auto visor = Abrir();
    EXPECT_EQ(visor->windowTitle(), QStringLiteral("View field \"Notes\""));
    EXPECT_EQ(visor->Titulo_Impresion(), QStringLiteral("Content of field \"Notes\""));
    EXPECT_TRUE(visor->DbMemo->isReadOnly());
    EXPECT_EQ(visor->DbMemo->toPlainText(), QStringLiteral("stored notes"));
    EXPECT_EQ(visor->edDescripcion->text(), QStringLiteral("Rex"));
    EXPECT_EQ(visor->DbMemo->textCursor().position(), 5);
    // While the viewer is open, the registered maximise action reads "Restore"; closing the viewer
    // gives back "Maximize".
    EXPECT_EQ(maximizar.text(), QStringLiteral("&Restore"));

    // Typing into the read-only control changes nothing, but the caret moved to 2 still travels
    // back on close.
    QTest::keyClicks(visor->DbMemo, QStringLiteral("typed"));
    Fijar_Cursor(visor->DbMemo, 2);
    visor->AccCerrar->trigger();
    EXPECT_EQ(cambios.count(), 0);
    EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("stored notes"));
    // From a view-only viewer only the caret position returns.
    EXPECT_EQ(m_memo.textCursor().position(), 2);
    EXPECT_EQ(maximizar.text(), QStringLiteral("&Maximize"));
}

TEST_F(PruebaVerMemo, EditedRecordStartsFromTheUnsavedTextAndWritesBackOnlyAfterAChange)
{
    // In edit state the viewer opens for editing. The calling memo's text differs from the stored
    // value, which shows that the viewer starts from the memo and not from the field.
    m_ds->Editar();
    m_memo.setPlainText(QStringLiteral("stored notes and unsaved typing"));
    Fijar_Cursor(&m_memo, 7);
    QSignalSpy cambios(&m_memo, &QPlainTextEdit::textChanged);
    {
        auto visor = Abrir();
        EXPECT_EQ(visor->windowTitle(), QStringLiteral("Edit field \"Notes\""));
        EXPECT_FALSE(visor->DbMemo->isReadOnly());
        EXPECT_EQ(visor->DbMemo->toPlainText(), QStringLiteral("stored notes and unsaved typing"));
        // Nothing typed yet, so closing must leave the memo's text alone and return only the
        // caret.
        EXPECT_FALSE(visor->Cambiado());
        Fijar_Cursor(visor->DbMemo, 3);
        visor->AccCerrar->trigger();
    }
    EXPECT_EQ(cambios.count(), 0);
    EXPECT_EQ(m_memo.textCursor().position(), 3);

    auto visor = Abrir();
    visor->DbMemo->moveCursor(QTextCursor::End);
    QTest::keyClicks(visor->DbMemo, QStringLiteral("!"));
    EXPECT_TRUE(visor->Cambiado());
    visor->AccCerrar->trigger();
    EXPECT_EQ(m_memo.toPlainText(), QStringLiteral("stored notes and unsaved typing!"));
    // The text has 31 characters, so after "!" is typed at the end the caret comes back at 32.
    EXPECT_EQ(m_memo.textCursor().position(), 32);
    // Storing the record is the record window's business.
    EXPECT_EQ(m_ds->estado(), tEstadoDataset::Edicion);
    // The field still holds the stored value, and the data set stays in edit state.
    EXPECT_EQ(m_ds->Campo(QStringLiteral("mNotas")).comoTexto(), QStringLiteral("stored notes"));
}

TEST_F(PruebaVerMemo, SearchAndRepeatedSearch)
{
    m_ds->Editar();
    m_memo.setPlainText(QStringLiteral("cat dog cats Cat"));
    auto visor = Abrir();
    // The same dialog is reused across searches and keeps its text and boxes between them.
    tDialogoBuscar *dialogo = visor->Dialogo_Buscar();

    // Repeating before any search opens the dialog.
    visor->AccRepBuscar->trigger();
    EXPECT_TRUE(dialogo->isVisible());
    dialogo->hide();

    // With no options, "cat" in "cat dog cats Cat" matches at 0, 8 ("cats") and 13 ("Cat"). Each
    // repeat continues after the current selection.
    dialogo->Fijar_Texto(QStringLiteral("cat"));
    ASSERT_TRUE(visor->Buscar(false));
    EXPECT_EQ(visor->DbMemo->textCursor().selectionStart(), 0);
    EXPECT_EQ(visor->DbMemo->textCursor().selectedText(), QStringLiteral("cat"));
    visor->AccRepBuscar->trigger();
    EXPECT_EQ(visor->DbMemo->textCursor().selectionStart(), 8);
    visor->AccRepBuscar->trigger();
    EXPECT_EQ(visor->DbMemo->textCursor().selectionStart(), 13);
    EXPECT_TRUE(avisos.isEmpty());
    // A fourth repeat finds nothing after 13, warns with the "again" wording and leaves the
    // selection where it was.
    visor->AccRepBuscar->trigger();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos.at(0), QStringLiteral("Warning|The text \"cat\"\rhas not been found again "));
    EXPECT_EQ(tipos.at(0), TipoAviso::Advertencia);
    EXPECT_EQ(visor->DbMemo->textCursor().selectionStart(), 13); // the selection stays

    // Whole word and match case from the dialog's boxes: a search from the dialog starts at the
    // beginning of the text.
    const struct { bool palabra, mayusculas; int esperado; } casos[] = {
        {false, true, 0}, {true, false, 0}, {true, true, 0},
    };
    // Each combination finds "cat" at 0, because a dialog search starts at the beginning. Whole
    // word would reject 8 and match case would reject 13, but 0 passes both. The last case leaves
    // both boxes checked.
    for (const auto &c : casos) {
        // The test takes the first box as whole word and the second as match case.
        dialogo->findChildren<QCheckBox *>().at(0)->setChecked(c.palabra);
        dialogo->findChildren<QCheckBox *>().at(1)->setChecked(c.mayusculas);
        ASSERT_TRUE(visor->Buscar(false));
        EXPECT_EQ(visor->DbMemo->textCursor().selectionStart(), c.esperado);
    }
    // Whole word and match case: "Cat" only at 13.
    dialogo->Fijar_Texto(QStringLiteral("Cat"));
    // Both boxes are still on from the loop, so "Cat" matches only at 13.
    ASSERT_TRUE(visor->Buscar(false));
    EXPECT_EQ(visor->DbMemo->textCursor().selectionStart(), 13);
    dialogo->Fijar_Texto(QStringLiteral("cats"));
    dialogo->findChildren<QCheckBox *>().at(1)->setChecked(false);
    // Whole word only: "cats" is a word at 8.
    ASSERT_TRUE(visor->Buscar(false));
    EXPECT_EQ(visor->DbMemo->textCursor().selectionStart(), 8);

    // A text that is never found warns without "again", and the dialog stays open.
    dialogo->Fijar_Texto(QStringLiteral("horse"));
    dialogo->show();
    EXPECT_FALSE(visor->Buscar(false));
    EXPECT_EQ(avisos.last(), QStringLiteral("Warning|The text \"horse\"\rhas not been found "));
    EXPECT_TRUE(dialogo->isVisible()); // only a found text closes the dialog
    // An empty search text returns false with no warning, so the count stays at 2.
    dialogo->Fijar_Texto(QString());
    EXPECT_FALSE(visor->Buscar(false));
    EXPECT_EQ(avisos.size(), 2); // an empty text does nothing
    visor->AccCerrar->trigger();
}

TEST_F(PruebaVerMemo, DoubleClickClosesOnlyWithTheSettingButRestoreAlwaysDoes)
{
    // With the setting off, a double-click on the viewer is ignored, but the Restore command still
    // closes it.
    Opciones().MaximizarMemos = false;
    auto visor = Abrir();
    QTest::mouseDClick(visor->DbMemo->viewport(), Qt::LeftButton);
    EXPECT_TRUE(visor->isVisible());
    visor->OpcRestaurar->trigger();
    EXPECT_FALSE(visor->isVisible());
    EXPECT_FALSE(Peticion_Maximizar_Memo());

    // With the setting on, a double-click closes the viewer.
    Opciones().MaximizarMemos = true;
    auto otro = Abrir();
    QTest::mouseDClick(otro->DbMemo->viewport(), Qt::LeftButton);
    EXPECT_FALSE(otro->isVisible());
}

TEST_F(PruebaVerMemo, MemoControlsOpenTheViewerOnDoubleClickWithTheSetting)
{
    // Keeps the data module's memo-preparation hook and puts it back at the end, so what
    // Registrar_Visor_Memo installs does not reach later tests.
    const auto anterior = Servicios_Modulo_Datos().prepararMemo;
    Registrar_Visor_Memo();
    // The memo is bound to the data source and field through properties, as a record window's
    // control would be, and is then prepared.
    m_memo.setProperty(PROP_DATA_SOURCE, QVariant::fromValue<QObject *>(m_fuente.get()));
    m_memo.setProperty(PROP_DATA_FIELD, QStringLiteral("mNotas"));
    Servicios_Modulo_Datos().prepararMemo(&m_memo);
    QStringList abiertos;
    // The viewer runs modally, so a zero timer queued before the click runs while it is open,
    // records its title and closes it.
    const auto cerrarVisor = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *visor = qobject_cast<TFormVerMemo *>(QApplication::activeModalWidget())) {
                abiertos << visor->windowTitle();
                visor->AccCerrar->trigger();
            }
        });
    };
    Opciones().MaximizarMemos = false;
    cerrarVisor();
    QTest::mouseDClick(m_memo.viewport(), Qt::LeftButton);
    // With the setting off nothing opens; processEvents runs the queued timer, which finds no
    // modal viewer.
    QCoreApplication::processEvents();
    EXPECT_TRUE(abiertos.isEmpty());

    // The memo menu's maximise command asks for this control alone.
    m_memo.setProperty(PROP_MAXIMIZAR_FORZADO_MEMO, true);
    // The forcing property opens the viewer for this one control even with the setting off, and it
    // is cleared right after.
    cerrarVisor();
    QTest::mouseDClick(m_memo.viewport(), Qt::LeftButton);
    m_memo.setProperty(PROP_MAXIMIZAR_FORZADO_MEMO, QVariant());
    EXPECT_EQ(abiertos.size(), 1);

    Opciones().MaximizarMemos = true;
    cerrarVisor();
    QTest::mouseDClick(m_memo.viewport(), Qt::LeftButton);
    // The data set is browsing, so both opened viewers carry the view-mode title.
    EXPECT_EQ(abiertos, QStringList(2, QStringLiteral("View field \"Notes\"")));
    Servicios_Modulo_Datos().prepararMemo = anterior;
}

TEST(VerMemoImpresion, LinesLoseOnlyTheirClosingCrLf)
{
    // Only a closing CR LF or LF ends a line: a bare CR stays inside "x\ry", a final newline
    // leaves an empty last line, and empty text gives one empty line.
    const struct { const char *texto; QStringList lineas; } casos[] = {
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"x\ry\n", {"x\ry", ""}},
        {"", {""}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Lineas_Memo_Impresion(QString::fromLatin1(c.texto)), c.lineas) << c.texto;
}

TEST_F(PruebaVerMemo, PrintedCopyCarriesTitlesTextsAndEveryLine)
{
    // The header and footer hooks return known text so it can be found in the PDF. They are reset
    // to empty at the end.
    Servicios_Informes().textoCabecera = [] { return QStringLiteral("Header text"); };
    Servicios_Informes().textoPie = [] { return QStringLiteral("Footer text"); };
    QString texto;
    // 150 lines that each end in CR LF give 151 printed lines with the last one empty, enough for
    // at least two pages.
    for (int i = 1; i <= 150; ++i)
        texto += QStringLiteral("Line %1\r\n").arg(i);
    m_ds->Editar();
    m_memo.setPlainText(texto);
    auto visor = Abrir();
    auto informe = visor->Crear_Informe();
    informe->Preparar();
    ASSERT_GE(informe->Num_Paginas(), 2);
    EXPECT_EQ(informe->Titulo(), QStringLiteral("Content of field \"Notes\""));
    QStringList todas;
    // Pages are numbered from 1.
    for (int p = 1; p <= informe->Num_Paginas(); ++p)
        todas += informe->Texto_Pagina(p);
    EXPECT_EQ(todas.size(), 151);
    EXPECT_EQ(todas.at(0), QStringLiteral("Line 1"));
    EXPECT_EQ(todas.at(149), QStringLiteral("Line 150"));

    // Through the preview and into a PDF.
    pruebas::CarpetaTemporal carpeta;
    // Keeps the preview's dialog hooks. Here the PDF path comes from the hook and opening the PDF
    // does nothing, so no dialog appears.
    auto anteriores = Dialogos_Preview();
    const QString pdf = carpeta.fichero(QStringLiteral("memo.pdf"));
    Dialogos_Preview().elegirPdf = [&](QWidget *, const QString &) { return pdf; };
    Dialogos_Preview().abrirPdf = [](const QString &) {};
    // Printing opens the preview as a child of the viewer, where it is found by type.
    visor->AccImprimir->trigger();
    auto *preview = visor->findChild<TFormQRepPreview *>();
    ASSERT_NE(preview, nullptr);
    // All pages are generated first, so the count can be compared with the prepared report.
    preview->Generar_Todo();
    EXPECT_EQ(preview->Num_Paginas(), informe->Num_Paginas());
    preview->AccGrabarPDF->trigger();
    QProcess proceso;
    // pdftotext with "-" writes the text to standard output. The record's name and the page
    // numbers must appear in the printed copy.
    proceso.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    proceso.waitForFinished(30000);
    const QString salida = QString::fromUtf8(proceso.readAllStandardOutput());
    for (const char *esperado : {"Content of field \"Notes\"", "Header text", "Footer text", "Page 1", "Page 2",
                                 "Rex", "Line 150"})
        EXPECT_TRUE(salida.contains(QString::fromUtf8(esperado))) << esperado;
    // Restores the dialog hooks that were kept above.
    Dialogos_Preview() = anteriores;
    Servicios_Informes() = {};
    preview->close();
    visor->AccCerrar->trigger();
}

} // namespace

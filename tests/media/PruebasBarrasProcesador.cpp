// The word processor's toolbars on the real window: each action works on the selection and the
// result is checked in the saved RTF; the enabled rules follow selection, caret, undo stack and
// read-only state; the toolbars' visibility is remembered; the in-place toolbar shares the actions.

#include "support/IdiomaIngles.h"
#include "media/AccionesProcesador.h"
#include "media/BotoneraWpTools.h"
#include "media/EditarDocRtf.h"
#include "media/Rtf.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "RespuestasProcesador.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vandolin;
using pruebas::Respuestas;

namespace {

// A window with "uno dos tres" in the body and "dos" selected.
class BarrasProcesador : public ::testing::Test
{
protected:
    // Each test starts on a new, shown window holding typed text, with the word "dos" selected.
    // The global options are copied first, so TearDown can put back whatever a test or the closing
    // window changed.
    void SetUp() override
    {
        m_opciones = Opciones();
        ventana = std::make_unique<TFormEditarDocRtf>(tParametrosDocRtf());
        ventana->show();
        // Typing through key events, rather than setPlainText, leaves steps on the undo stack.
        // ReglasDeHabilitado relies on this when it expects undo to be enabled from the start.
        QTest::keyClicks(ventana->Editor(), QStringLiteral("uno dos tres"));
        // Positions 4 to 7 span "dos": u0 n1 o2, the space at 3, then d4 o5 s6; the space at 7 is
        // left out.
        Seleccionar(4, 7);
    }
    void TearDown() override
    {
        // The typed text leaves the window modified, so any question its destruction asks is
        // answered Yes here.
        Respuestas r({true});
        ventana.reset();
        // The options are restored only after the window is gone, so settings it stores while
        // closing do not leak into the next test.
        Opciones() = m_opciones;
    }
    // The anchor goes to desde and the caret to hasta; equal values leave a bare caret with no
    // selection.
    void Seleccionar(int desde, int hasta)
    {
        QTextCursor c(ventana->Editor()->document());
        c.setPosition(desde);
        c.setPosition(hasta, QTextCursor::KeepAnchor);
        ventana->Editor()->setTextCursor(c);
    }
    // Looks an action up by its object name; a null result means the window has no such action.
    QAction *Accion(const char *nombre) const { return ventana->findChild<QAction *>(QString::fromLatin1(nombre)); }
    // The body as saved and read back.
    std::unique_ptr<QTextDocument> Guardado() const
    {
        auto doc = std::make_unique<QTextDocument>();
        // Saving to RTF and reading it back makes every check see only what survives a save.
        // EXPECT_TRUE records a failed read, but the document is still returned.
        EXPECT_TRUE(Rtf_A_Documento(Documento_A_Rtf(*ventana->Cuerpo()), doc.get()));
        return doc;
    }
    // Gives the format of the character at posicion. A cursor reports the format of the character
    // before it, hence the +1, so Formato_En(doc, 5) reads the "o" of "dos". The const_cast only
    // lets QTextCursor take the document; this cursor just reads.
    static QTextCharFormat Formato_En(const QTextDocument &doc, int posicion)
    {
        QTextCursor c(const_cast<QTextDocument *>(&doc));
        c.setPosition(posicion + 1);
        return c.charFormat();
    }
    std::unique_ptr<TFormEditarDocRtf> ventana;
    trOpciones m_opciones;
};

// Every toolbar of the list exists, with its title, and holds its actions.
TEST_F(BarrasProcesador, LasDiezBarras)
{
    // The titles follow the order of the tBarraHerramientas values, so titulos[i] belongs to
    // tBarraHerramientas(i).
    const char *titulos[] = {"File", "Edit Tools", "View", "Links", "Table", "ParStyles", "Text Attributes",
                             "Font Style", "Paragraph", "Bookmarks"};
    for (int i = 0; i < NumBarrasProcesador; ++i) {
        QToolBar *barra = ventana->Barra(tBarraHerramientas(i));
        ASSERT_NE(barra, nullptr) << i;
        EXPECT_EQ(barra->windowTitle(), QString::fromLatin1(titulos[i]));
        EXPECT_FALSE(barra->actions().isEmpty()) << titulos[i];
        EXPECT_TRUE(barra->isVisible()) << titulos[i];
    }
    // Every non-separator action of the text-attributes toolbar must carry a tooltip.
    for (QAction *a : ventana->Barra(tBarraHerramientas::Atributos)->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
        }
    }
}

// Character attributes reach only the selected word, in the saved RTF.
TEST_F(BarrasProcesador, AtributosDeTextoSobreLaSeleccion)
{
    // Each case pairs an action's object name with a test on a character format that says whether
    // the attribute is present.
    struct Caso { const char *accion; std::function<bool(const QTextCharFormat &)> tiene; };
    const Caso casos[] = {
        {"AccNegrita", [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; }},
        {"AccCursiva", [](const QTextCharFormat &f) { return f.fontItalic(); }},
        {"AccSubrayado", [](const QTextCharFormat &f) { return f.fontUnderline(); }},
        {"AccTachado", [](const QTextCharFormat &f) { return f.fontStrikeOut(); }},
        {"AccSuperindice", [](const QTextCharFormat &f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"AccSubindice", [](const QTextCharFormat &f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.accion);
        // Each case selects "dos" again, so it starts from the same selection whatever the
        // previous action left.
        Seleccionar(4, 7);
        QAction *a = Accion(c.accion);
        // A missing or disabled action makes ASSERT end the whole test, not only this case.
        ASSERT_TRUE(a && a->isEnabled());
        a->trigger();
        // The checked state follows the selection, which now carries the attribute.
        EXPECT_TRUE(a->isChecked());
        auto doc = Guardado();
        // Index 5 is inside "dos". Indexes 1 (the "n" of "uno") and 9 (the "r" of "tres") are
        // outside and must stay plain.
        EXPECT_TRUE(c.tiene(Formato_En(*doc, 5)));
        EXPECT_FALSE(c.tiene(Formato_En(*doc, 1)));
        EXPECT_FALSE(c.tiene(Formato_En(*doc, 9)));
        // Triggering again removes the attribute, so the next case starts from plain text.
        a->trigger(); // off again
        EXPECT_FALSE(c.tiene(Formato_En(*Guardado(), 5)));
    }
    // The colour comes from the elegirColor hook, set here to answer red whatever colour it is
    // given.
    ventana->Acciones()->elegirColor = [](const QColor &) { return QColor(Qt::red); };
    Seleccionar(4, 7);
    Accion("AccColorTexto")->trigger();
    EXPECT_EQ(Formato_En(*Guardado(), 5).foreground().color(), QColor(Qt::red));
    EXPECT_NE(Formato_En(*Guardado(), 1).foreground().color(), QColor(Qt::red));
    QComboBox *tamano = ventana->findChild<QComboBox *>(QStringLiteral("CmbTamano"));
    // The size box is driven as a user drives it: the text is typed in, and textActivated is
    // emitted as pressing Enter would emit it.
    tamano->setEditText(QStringLiteral("20"));
    emit tamano->textActivated(QStringLiteral("20"));
    EXPECT_EQ(Formato_En(*Guardado(), 5).fontPointSize(), 20);
}

// Alignment and lists work on the caret's paragraph; the alignment buttons are exclusive and
// follow the caret.
TEST_F(BarrasProcesador, ParrafoAlineacionYListas)
{
    // A second paragraph, "segundo", goes after the first. "uno dos tres" has 12 characters plus
    // the block break, so the new paragraph starts at position 13.
    QTextCursor c = ventana->Editor()->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText(QStringLiteral("segundo"));
    // The caret is put back in the first paragraph, with "dos" selected, before the alignments are
    // tried.
    Seleccionar(4, 7);
    const std::pair<const char *, Qt::Alignment> alineaciones[] = {
        {"AccCentrar", Qt::AlignHCenter}, {"AccAlinearDerecha", Qt::AlignRight}, {"AccJustificar", Qt::AlignJustify},
        {"AccAlinearIzquierda", Qt::AlignLeft}};
    // Each alignment must change only the caret's paragraph, the first, while the second stays
    // left. The list ends on left, so the first paragraph is plain again afterwards.
    for (const auto &[accion, alineacion] : alineaciones) {
        SCOPED_TRACE(accion);
        Accion(accion)->trigger();
        auto doc = Guardado();
        // The horizontal mask drops any vertical alignment bits before the comparison.
        EXPECT_EQ(doc->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, alineacion);
        EXPECT_EQ(doc->begin().next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        EXPECT_TRUE(Accion(accion)->isChecked());
    }
    // The first paragraph is centred, then the caret moves into "segundo" (position 15 is its
    // "g"). The checked button must move to left alignment, because the buttons follow the caret,
    // not the last action.
    Accion("AccCentrar")->trigger();
    Seleccionar(15, 15); // the second paragraph
    EXPECT_TRUE(Accion("AccAlinearIzquierda")->isChecked());
    EXPECT_FALSE(Accion("AccCentrar")->isChecked());

    // Numbering applies to the caret's paragraph, the second. It gives a decimal list, and the
    // first paragraph is not part of it.
    Accion("AccNumeracion")->trigger();
    auto doc = Guardado();
    ASSERT_NE(doc->begin().next().textList(), nullptr);
    EXPECT_EQ(doc->begin().next().textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(doc->begin().textList(), nullptr);
    EXPECT_TRUE(Accion("AccNumeracion")->isChecked());
    Accion("AccNumeracion")->trigger(); // out of the list again
    EXPECT_EQ(Guardado()->begin().next().textList(), nullptr);
    // Bullets give a disc-style list.
    Accion("AccVinetas")->trigger();
    EXPECT_EQ(Guardado()->begin().next().textList()->format().style(), QTextListFormat::ListDisc);
}

// A paragraph style makes a heading, kept in the RTF; links go on the selection and off again;
// tables grow and shrink by the caret.
TEST_F(BarrasProcesador, EstilosVinculosYTablas)
{
    // Item 1 of the style box is "Heading 1". Activating item 2 must store heading level 2 and a
    // bold font, and both must survive the RTF.
    QComboBox *estilos = ventana->findChild<QComboBox *>(QStringLiteral("CmbEstiloParrafo"));
    ASSERT_NE(estilos, nullptr);
    EXPECT_EQ(estilos->itemText(1), QStringLiteral("Heading 1"));
    emit estilos->activated(2);
    EXPECT_EQ(Guardado()->begin().blockFormat().headingLevel(), 2);
    EXPECT_GE(Formato_En(*Guardado(), 1).fontWeight(), QFont::Bold);
    // With the caret back in that paragraph, the box shows its style at the same index.
    Seleccionar(1, 1);
    EXPECT_EQ(estilos->currentIndex(), 2);

    Seleccionar(4, 7);
    // The link address comes from the pedirTexto hook, which answers one fixed address whatever it
    // is asked.
    ventana->Acciones()->pedirTexto = [](const QString &, const QString &) { return QStringLiteral("https://vandolin.example/"); };
    ASSERT_TRUE(Accion("AccInsertarVinculo")->isEnabled());
    Accion("AccInsertarVinculo")->trigger();
    // The raw RTF holds the link as a HYPERLINK field with the address in quotes. Read back, only
    // the selected word carries it.
    EXPECT_TRUE(Documento_A_Rtf(*ventana->Cuerpo()).contains("HYPERLINK \"https://vandolin.example/\""));
    EXPECT_EQ(Formato_En(*Guardado(), 5).anchorHref(), QStringLiteral("https://vandolin.example/"));
    EXPECT_TRUE(Formato_En(*Guardado(), 1).anchorHref().isEmpty());
    // A bare caret inside the link is enough to enable removing it. Once it is removed, the RTF
    // has no link field left, and the action disables because the caret no longer sits on a link.
    Seleccionar(5, 5);
    ASSERT_TRUE(Accion("AccQuitarVinculo")->isEnabled());
    Accion("AccQuitarVinculo")->trigger();
    EXPECT_FALSE(Documento_A_Rtf(*ventana->Cuerpo()).contains("HYPERLINK"));
    EXPECT_FALSE(Accion("AccQuitarVinculo")->isEnabled());

    // At the end of the text the caret is outside any table, so row insertion is disabled.
    QTextCursor fin = ventana->Editor()->textCursor();
    fin.movePosition(QTextCursor::End);
    ventana->Editor()->setTextCursor(fin);
    EXPECT_FALSE(Accion("AccInsertarFila")->isEnabled());
    // pedirTabla answers 3 columns by 2 rows. Adding a row and dropping a column leaves 3 rows of
    // 2 cells: 3 \row words and 6 cell ends.
    ventana->Acciones()->pedirTabla = [] { return QSize(3, 2); };
    Accion("AccInsertarTabla")->trigger();
    ASSERT_NE(ventana->Editor()->textCursor().currentTable(), nullptr);
    ASSERT_TRUE(Accion("AccInsertarFila")->isEnabled());
    Accion("AccInsertarFila")->trigger();
    Accion("AccBorrarColumna")->trigger();
    const QByteArray rtf = Documento_A_Rtf(*ventana->Cuerpo());
    // \cell is matched only where a line break follows it, which leaves out the \cellx column-edge
    // words.
    EXPECT_EQ(rtf.count("\\row"), 3);
    EXPECT_EQ(rtf.count("\\cell\r\n"), 6);
}

// Enabled rules: cut and copy need a selection; undo follows the undo stack; a read-only record
// document disables every editing action but copy.
TEST_F(BarrasProcesador, ReglasDeHabilitado)
{
    // Cut is on because "dos" is selected from SetUp; undo is on because the text was typed.
    EXPECT_TRUE(Accion("AccCortar")->isEnabled());
    EXPECT_TRUE(Accion("AccDeshacer")->isEnabled());
    // A bare caret turns off cut, copy and link insertion, which all need a selection.
    Seleccionar(2, 2);
    EXPECT_FALSE(Accion("AccCortar")->isEnabled());
    EXPECT_FALSE(Accion("AccCopiar")->isEnabled());
    EXPECT_FALSE(Accion("AccInsertarVinculo")->isEnabled());
    // Undo makes redo available, and redoing brings back the full typed text.
    Accion("AccDeshacer")->trigger();
    EXPECT_TRUE(Accion("AccRehacer")->isEnabled());
    Accion("AccRehacer")->trigger();
    EXPECT_EQ(ventana->Cuerpo()->toPlainText(), QStringLiteral("uno dos tres"));

    // In read-only mode every editing action and the style box switch off, while the selection
    // still allows copy.
    ventana->Acciones()->Fijar_Solo_Lectura(true);
    Seleccionar(4, 7);
    for (const char *n : {"AccCortar", "AccPegar", "AccNegrita", "AccCentrar", "AccVinetas", "AccInsertarTabla",
                          "AccInsertarVinculo", "AccDeshacer"})
        EXPECT_FALSE(Accion(n)->isEnabled()) << n;
    EXPECT_TRUE(Accion("AccCopiar")->isEnabled());
    EXPECT_FALSE(ventana->findChild<QComboBox *>(QStringLiteral("CmbEstiloParrafo"))->isEnabled());
}

// A toolbar hidden when the window closes stays hidden at the next opening when parameters are
// remembered; rows and positions come back as they were.
TEST_F(BarrasProcesador, VisibilidadDeLasBarrasRecordada)
{
    // ParamVentanas makes windows store their layout. An all-zero block counts as never written,
    // so the first window opens with the defaults.
    Opciones().ParamVentanas = true;
    Opciones().OpcionesProcesador = QByteArray(TamanoOpcionesProcesador, '\0');
    {
        Respuestas r({true});
        TFormEditarDocRtf otra{tParametrosDocRtf()};
        otra.show();
        otra.Barra(tBarraHerramientas::Tabla)->hide();
        otra.close();
    }
    // The block now holds the hidden Table toolbar, while File stays visible.
    const tOpcionesProcesador guardadas = Leer_Opciones_Procesador(Opciones().OpcionesProcesador);
    EXPECT_FALSE(guardadas.barras[size_t(tBarraHerramientas::Tabla)].visible);
    EXPECT_TRUE(guardadas.barras[size_t(tBarraHerramientas::Archivo)].visible);
    // The stored block is edited by hand to move Bookmarks to row 1. The next window must place it
    // below the File toolbar, and must store the row again when it closes.
    tOpcionesProcesador filas = guardadas;
    filas.barras[size_t(tBarraHerramientas::Marcadores)].fila = 1;
    Guardar_Opciones_Procesador(filas, Opciones().OpcionesProcesador);
    Respuestas r({true});
    TFormEditarDocRtf otra{tParametrosDocRtf()};
    otra.show();
    EXPECT_FALSE(otra.Barra(tBarraHerramientas::Tabla)->isVisible());
    EXPECT_TRUE(otra.Barra(tBarraHerramientas::Ver)->isVisible());
    EXPECT_GT(otra.Barra(tBarraHerramientas::Marcadores)->y(), otra.Barra(tBarraHerramientas::Archivo)->y());
    otra.close();
    EXPECT_EQ(Leer_Opciones_Procesador(Opciones().OpcionesProcesador).barras[size_t(tBarraHerramientas::Marcadores)].fila, 1);
}

// The in-place toolbar of a record dialog shares the actions: bold and centring work on the
// dialog's control, and in view mode they are off.
TEST(BotoneraWpToolsAcciones, AccionesSobreElControlDelDialogo)
{
    // Mode 1 edits and mode 0 only views; the toolbar and its actions are built afresh for each
    // mode on a new tab.
    for (const int modo : {1, 0}) {
        SCOPED_TRACE(modo);
        // The tab widget owns the page, and the layout reparents the control to the page, so
        // everything goes with pestanas at the end of each round.
        QTabWidget pestanas;
        auto *pagina = new QWidget;
        auto *capa = new QVBoxLayout(pagina);
        auto *control = new QTextEdit;
        capa->addWidget(control);
        pestanas.addTab(pagina, QStringLiteral("Documento"));
        control->setPlainText(QStringLiteral("uno dos"));
        // Both hooks, for changes and for opening, are left empty, and no dataset is passed.
        TFormBotoneraWpTools barra(pagina, control, modo, {}, {});
        QTextCursor c(control->document());
        c.setPosition(4);
        c.setPosition(7, QTextCursor::KeepAnchor);
        control->setTextCursor(c);
        QToolBar *tb = barra.findChild<QToolBar *>(QStringLiteral("TbFormato"));
        ASSERT_NE(tb, nullptr);
        QAction *negrita = barra.findChild<QAction *>(QStringLiteral("AccNegrita"));
        QAction *centrar = barra.findChild<QAction *>(QStringLiteral("AccCentrar"));
        ASSERT_TRUE(negrita && centrar);
        // The bold action found by name is the one the TbFormato toolbar holds, so the toolbar and
        // the lookup share one action.
        EXPECT_TRUE(tb->actions().contains(negrita));
        EXPECT_EQ(negrita->isEnabled(), modo == 1);
        // In view mode only the disabled state is checked.
        if (modo != 1)
            continue;
        negrita->trigger();
        centrar->trigger();
        QTextDocument leido;
        ASSERT_TRUE(Rtf_A_Documento(Documento_A_Rtf(*control->document()), &leido));
        QTextCursor l(&leido);
        // Position 6 reads the character at index 5, the "o" of "dos", which must be bold.
        // Position 2 reads the "n" of "uno", which must not.
        l.setPosition(6);
        EXPECT_GE(l.charFormat().fontWeight(), QFont::Bold);
        l.setPosition(2);
        EXPECT_LT(l.charFormat().fontWeight(), QFont::Bold);
        // Centring applies to the control's only paragraph.
        EXPECT_EQ(leido.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
}

} // namespace

// The in-place word-processor toolbar's context menu on the document control: on a pet's real
// edit dialog the bold item works on the selection in an edit mode and is disabled in view mode;
// the items follow every mode; removing the toolbar gives the control back its own menu.

#include "modules/EntornoModulos.h"

#include "PestanaDocumento.h"
#include "media/BotoneraWpTools.h"
#include "modules/Mascotas.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace vandolin;

namespace {

// Asks for the control's context menu as a right click at the middle of its text area does and
// returns the menu that opened.
QMenu *Pedir_Menu(QTextEdit *control)
{
    QWidget *area = control->viewport();
    const QPoint punto = area->rect().center();
    QContextMenuEvent evento(QContextMenuEvent::Mouse, punto, area->mapToGlobal(punto));
    QApplication::sendEvent(area, &evento);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *Opcion(QMenu *menu, const char *nombre)
{
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(nombre))
            return a;
    return nullptr;
}

void Seleccionar(QTextEdit *control, int desde, int hasta)
{
    QTextCursor c = control->textCursor();
    c.setPosition(desde);
    c.setPosition(hasta, QTextCursor::KeepAnchor);
    control->setTextCursor(c);
}

// The text of the bold runs of the control.
QString Negritas(const QTextEdit *control)
{
    QString r;
    for (QTextBlock b = control->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::DemiBold)
                r += it.fragment().text();
    return r;
}

class BotoneraEnDialogo : public pruebas::EntornoModulos
{
};

TEST_F(BotoneraEnDialogo, NegritaDelMenuSegunElModo)
{
    const struct { const char *accion; bool editable; } casos[] = {{"AccEditar", true}, {"AccVer", false}};
    auto *v = abrir<TFormMascotas>();
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.accion);
        enDialogo<TFormEditarMascota>(*v, caso.accion, [&](TFormEditarMascota &d) {
            d.Paginas()->setCurrentWidget(d.findChild<QWidget *>(QStringLiteral("tsDocumento")));
            QTextEdit *control = d.Documento();
            control->setPlainText(QStringLiteral("hola mundo"));
            Seleccionar(control, 5, 10);
            ASSERT_NE(d.Botonera(), nullptr);
            QMenu *menu = Pedir_Menu(control);
            ASSERT_NE(menu, nullptr) << "no context menu opened";
            EXPECT_EQ(menu, d.Botonera()->Menu_Contextual());
            QAction *negrita = Opcion(menu, "AccNegrita");
            ASSERT_NE(negrita, nullptr);
            EXPECT_EQ(negrita->text(), QStringLiteral("Bold")) << "the menu shows the full text";
            auto *boton = qobject_cast<QToolButton *>(
                d.Botonera()->findChild<QToolBar *>(QStringLiteral("TbFormato"))->widgetForAction(negrita));
            ASSERT_NE(boton, nullptr);
            EXPECT_EQ(boton->text(), QStringLiteral("B")) << "the toolbar keeps its short label";
            EXPECT_EQ(negrita->isEnabled(), caso.editable);
            EXPECT_TRUE(Opcion(menu, "AccCopiar")->isEnabled());
            EXPECT_EQ(Opcion(menu, "AccCortar")->isEnabled(), caso.editable);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(negrita).center());
            EXPECT_EQ(Negritas(control), caso.editable ? QStringLiteral("mundo") : QString());
            EXPECT_EQ(control->toPlainText(), QStringLiteral("hola mundo"));
            menu->close();
        });
    }
}

// The document tab with "uno dos" in it, on screen.
struct PestanaDocumento : pruebas::PestanaDocumento
{
    PestanaDocumento()
    {
        control->setPlainText(QStringLiteral("uno dos"));
        pestanas.show();
    }
};

// Which items each mode allows, with a selection and something to paste.
TEST(BotoneraWpToolsMenu, OpcionesSegunElModo)
{
    QApplication::clipboard()->setText(QStringLiteral("pegado"));
    for (int modo = 0; modo <= 3; ++modo) {
        SCOPED_TRACE(modo);
        PestanaDocumento p;
        TFormBotoneraWpTools barra(p.pagina, p.control, modo, {}, {});
        Seleccionar(p.control, 0, 3);
        const bool editable = modo == 1 || modo == 2;
        QMenu *menu = Pedir_Menu(p.control);
        ASSERT_EQ(menu, barra.Menu_Contextual());
        for (const char *nombre : {"AccCortar", "AccPegar", "AccNegrita", "AccCursiva", "AccSubrayado", "AccCentrar",
                                   "AccJustificar", "AccVinetas", "AccNumeracion", "AccAumentarSangria", "AccColorTexto"}) {
            QAction *a = Opcion(menu, nombre);
            ASSERT_NE(a, nullptr) << nombre;
            EXPECT_EQ(a->isEnabled(), editable) << nombre;
        }
        EXPECT_TRUE(Opcion(menu, "AccCopiar")->isEnabled());
        EXPECT_TRUE(Opcion(menu, "AccSeleccionarTodo")->isEnabled());
        if (editable) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Opcion(menu, "AccPegar")).center());
            EXPECT_EQ(p.control->toPlainText(), QStringLiteral("pegado dos"));
        }
        menu->close();
    }
}

// Removing the toolbar gives the control its own menu back, also when the control went first.
TEST(BotoneraWpToolsMenu, QuitarLaBarraDevuelveElMenuPropio)
{
    PestanaDocumento p;
    auto *barra = new TFormBotoneraWpTools(p.pagina, p.control, 1, {}, {});
    EXPECT_EQ(p.control->contextMenuPolicy(), Qt::CustomContextMenu);
    delete barra;
    EXPECT_EQ(p.control->contextMenuPolicy(), Qt::DefaultContextMenu);
    QMenu *propio = Pedir_Menu(p.control);
    ASSERT_NE(propio, nullptr) << "the control's own menu opens again";
    EXPECT_EQ(Opcion(propio, "AccNegrita"), nullptr);
    propio->close();

    auto *otra = new TFormBotoneraWpTools(p.pagina, p.control, 2, {}, {});
    delete p.control;
    delete otra; // must not touch the control that is gone
}

} // namespace

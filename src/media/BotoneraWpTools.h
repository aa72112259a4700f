#pragma once
// The in-place toolbar of a record dialog's document tab: the word processor's undo, text
// attribute, alignment and list actions working on the dialog's own document control, the
// document's size, "Delete" and the button that opens the document in the full word processor.
// While it is attached, the control's context menu is the word processor's (clipboard, undo,
// text attributes and paragraph actions, enabled by the mode); removing the toolbar gives the
// control back its own menu.

#include "shell/FormBase.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;
class QTimer;
class QToolBar;

namespace vandolin {

class tAccionesProcesador;
class tDataset;

class TFormBotoneraWpTools : public tFormBase<QWidget>
{
    Q_OBJECT

public:
    // Attaches to the document control inside `panel` (the toolbar goes at the top of the
    // panel's layout).  With a data set, its after-scroll event is chained to refresh the
    // size (and given back when the toolbar goes); `campo` is then the document field that
    // "Delete" empties.
    TFormBotoneraWpTools(QWidget *panel, QTextEdit *control, int modo, std::function<void()> alCambiar,
                         std::function<void()> abrirCompleto, tDataset *datos = nullptr,
                         const QString &campo = QStringLiteral("mDocRtf"));
    ~TFormBotoneraWpTools() override;

    // Recomputes the size label and the buttons' state.
    void Actualizar();
    // While the user types only the buttons follow at once; the size (the whole document
    // written as RTF) is recomputed once typing pauses.
    static constexpr int PausaTamanoMs = 400;
    // "  Size: %d bytes" with the size of the document as stored (RTF; 0 when empty).
    QString Texto_Tamano() const;
    bool Editable() const { return m_modo == 1 || m_modo == 2; }

    void Eliminar();       // asks, then empties the document
    void Abrir_Completo(); // the open-full-window callback, then the size again

    // The context menu of the control (its actions are the toolbar's); shown at a point of the
    // control's viewport.
    QMenu *Menu_Contextual() const { return m_menu; }
    void Mostrar_Menu_Contextual(const QPoint &posicion);

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool pestanaActiva() const;
    bool documentoVacio() const;
    void crearMenuContextual();
    void actualizarBotones();
    void alCambiarTexto();

    QPointer<QTextEdit> m_control;
    Qt::ContextMenuPolicy m_politicaMenuAnterior;
    int m_modo;
    std::function<void()> m_alCambiar, m_abrirCompleto;
    tDataset *m_datos;
    QString m_campo;
    std::function<void(tDataset &)> m_desplazarAnterior;
    bool m_encadenado = false;
    tAccionesProcesador *m_acciones;
    QToolBar *m_barra;
    QLabel *m_tamano;
    QPushButton *m_editar, *m_eliminar;
    QMenu *m_menu = nullptr;
    QTimer *m_pausaTamano = nullptr;
};

} // namespace vandolin

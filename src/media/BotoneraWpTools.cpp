// The in-place toolbar of record dialogs' document tabs.

#include "media/BotoneraWpTools.h"

#include "data/Dataset.h"
#include "media/AccionesProcesador.h"
#include "media/Rtf.h"
#include "shell/ComunVentanas.h"
#include "shell/Interaccion.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace vandolin {

// The control's own context menu policy is saved before crearMenuContextual replaces it, so the
// destructor can hand it back; the tool set must exist before the toolbar and the menu, which are
// both filled from its actions.
TFormBotoneraWpTools::TFormBotoneraWpTools(QWidget *panel, QTextEdit *control, int modo, std::function<void()> alCambiar,
                                           std::function<void()> abrirCompleto, tDataset *datos, const QString &campo)
    : tFormBase<QWidget>(panel), m_control(control), m_politicaMenuAnterior(control->contextMenuPolicy()), m_modo(modo),
      m_alCambiar(std::move(alCambiar)),
      m_abrirCompleto(std::move(abrirCompleto)), m_datos(datos), m_campo(campo)
{
    setObjectName(QStringLiteral("FormBotoneraWpTools"));
    auto *capa = new QHBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    // The toolbar and the context menu hold these same QAction objects, so enabling or checking
    // one of them shows in both places.
    m_acciones = new tAccionesProcesador(control, this);
    m_barra = new QToolBar(this);
    m_barra->setObjectName(QStringLiteral("TbFormato"));
    // the toolbar's buttons show short labels; the menu shows the actions' full texts
    for (const auto &[nombre, corto] : {std::pair{"AccNegrita", "B"}, std::pair{"AccCursiva", "I"}, std::pair{"AccSubrayado", "U"}})
        m_acciones->Accion(QString::fromLatin1(nombre))->setIconText(QString::fromLatin1(corto));
    // Any name for which Accion gives no action, such as "|", becomes a separator.
    for (const char *nombre : {"AccDeshacer", "AccRehacer", "|", "AccNegrita", "AccCursiva", "AccSubrayado", "|",
                               "AccAlinearIzquierda", "AccCentrar", "AccAlinearDerecha", "AccJustificar", "|",
                               "AccVinetas", "AccNumeracion"}) {
        if (QAction *a = m_acciones->Accion(QString::fromLatin1(nombre)))
            m_barra->addAction(a);
        else
            m_barra->addSeparator();
    }
    capa->addWidget(m_barra);
    crearMenuContextual();
    m_tamano = new QLabel(this);
    m_tamano->setObjectName(QStringLiteral("LblTamano"));
    capa->addWidget(m_tamano, 1);
    m_eliminar = new QPushButton(QStringLiteral("Eli&minar"), this);
    m_eliminar->setObjectName(QStringLiteral("BtnEliminar"));
    capa->addWidget(m_eliminar);
    // The caption, objectName and "imagen" property all follow Editable(): modes 1 and 2 edit the
    // document, and every other mode only views it.
    m_editar = new QPushButton(Editable() ? QStringLiteral("&Editar con el procesador de textos")
                                          : QStringLiteral("&Ver con el procesador de textos"),
                               this);
    m_editar->setObjectName(Editable() ? QStringLiteral("BtnEditarProcesador") : QStringLiteral("BtnVerProcesador"));
    m_editar->setProperty("imagen", Editable() ? 0 : 1);
    capa->addWidget(m_editar);
    connect(m_eliminar, &QPushButton::clicked, this, &TFormBotoneraWpTools::Eliminar);
    connect(m_editar, &QPushButton::clicked, this, &TFormBotoneraWpTools::Abrir_Completo);
    m_tamano->installEventFilter(this);

    // The toolbar is put first in the panel only when the panel's layout is a box layout; with any
    // other layout it is not inserted.
    if (auto *caja = qobject_cast<QBoxLayout *>(panel->layout()))
        caja->insertWidget(0, this);
    // Read-only is applied to the control, to the toolbar and to the actions, so the context menu
    // also obeys it; among the non-editable modes, mode 3 gets the grey look and the rest get the
    // read-only look.
    m_control->setReadOnly(!Editable());
    m_barra->setEnabled(Editable());
    m_acciones->Fijar_Solo_Lectura(!Editable());
    Aspecto_Control(m_control, Editable() ? TipoAspecto::Editable : m_modo == 3 ? TipoAspecto::Gris : TipoAspecto::SoloLectura);
    // Single shot: each text change restarts it, so the size is recomputed only after
    // PausaTamanoMs pass with no change; Actualizar stops it because it computes the size itself.
    m_pausaTamano = new QTimer(this);
    m_pausaTamano->setSingleShot(true);
    m_pausaTamano->setInterval(PausaTamanoMs);
    connect(m_pausaTamano, &QTimer::timeout, this, &TFormBotoneraWpTools::Actualizar);
    connect(m_control, &QTextEdit::textChanged, this, &TFormBotoneraWpTools::alCambiarTexto);
    // Finds the nearest QTabWidget above the control; a tab switch refreshes the buttons, which
    // depend on pestanaActiva. With no tab widget above, nothing is connected.
    if (auto *tabs = [this]() -> QTabWidget * {
            for (QWidget *w = m_control->parentWidget(); w; w = w->parentWidget())
                if (auto *t = qobject_cast<QTabWidget *>(w))
                    return t;
            return nullptr;
        }())
        connect(tabs, &QTabWidget::currentChanged, this, &TFormBotoneraWpTools::Actualizar);
    // The previous after-scroll handler is saved and still called before Actualizar, and
    // m_encadenado tells the destructor to put it back.
    if (m_datos) {
        m_desplazarAnterior = m_datos->despuesDeDesplazar;
        m_datos->despuesDeDesplazar = [this](tDataset &d) {
            if (m_desplazarAnterior)
                m_desplazarAnterior(d);
            Actualizar();
        };
        m_encadenado = true;
    }
    Comportamiento()->Completar_Creacion();
    Actualizar();
}

TFormBotoneraWpTools::~TFormBotoneraWpTools()
{
    // The handler is given back only if this toolbar chained one, and the menu policy only while
    // the control still exists, since the QPointer becomes null once the control is deleted.
    if (m_encadenado && m_datos)
        m_datos->despuesDeDesplazar = m_desplazarAnterior;
    if (m_control)
        m_control->setContextMenuPolicy(m_politicaMenuAnterior);
}

// The control's context menu: the clipboard and undo actions, then the text attributes and the
// paragraph actions of the word processor.  The actions are shared with the toolbar, so what
// the mode forbids is disabled in both.
void TFormBotoneraWpTools::crearMenuContextual()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenuProcesador"));
    for (const char *nombre : {"AccDeshacer", "AccRehacer", "|", "AccCortar", "AccCopiar", "AccPegar", "|", "AccSeleccionarTodo", "|",
                               "AccNegrita", "AccCursiva", "AccSubrayado", "AccTachado", "AccSuperindice", "AccSubindice", "|",
                               "AccColorTexto", "AccColorFondo", "|", "AccAlinearIzquierda", "AccCentrar", "AccAlinearDerecha",
                               "AccJustificar", "|", "AccVinetas", "AccNumeracion", "AccReducirSangria", "AccAumentarSangria"}) {
        if (QAction *a = m_acciones->Accion(QString::fromLatin1(nombre)))
            m_menu->addAction(a);
        else
            m_menu->addSeparator();
    }
    // With CustomContextMenu the control emits customContextMenuRequested instead of showing its
    // own menu.
    m_control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_control, &QWidget::customContextMenuRequested, this, &TFormBotoneraWpTools::Mostrar_Menu_Contextual);
}

void TFormBotoneraWpTools::Mostrar_Menu_Contextual(const QPoint &posicion)
{
    if (!m_control)
        return;
    m_acciones->Actualizar(); // the clipboard may have changed since the last caret move
    // The point arrives relative to the viewport, so it is mapped from the viewport, not from the
    // control, to screen coordinates.
    m_menu->popup(m_control->viewport()->mapToGlobal(posicion));
}

bool TFormBotoneraWpTools::documentoVacio() const { return m_control->document()->isEmpty(); }

QString TFormBotoneraWpTools::Texto_Tamano() const
{
    // An empty document counts as 0 bytes without being converted; otherwise the whole document is
    // written as RTF just to measure it, which is why typing defers this to the timer.
    const qsizetype bytes = documentoVacio() ? 0 : Documento_A_Rtf(*m_control->document()).size();
    return QStringLiteral("  Size: %1 bytes").arg(bytes);
}

bool TFormBotoneraWpTools::pestanaActiva() const
{
    // Walks up from the control; at each QStackedWidget that is a tab widget's page stack, the
    // page on the path must be the current one, or the tab is hidden. With no such stack above,
    // the control counts as active.
    for (QWidget *w = m_control; w && w->parentWidget(); w = w->parentWidget())
        if (auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget()))
            if (qobject_cast<QTabWidget *>(pila->parentWidget()) && pila->currentWidget() != w)
                return false;
    return true;
}

void TFormBotoneraWpTools::alCambiarTexto()
{
    if (m_alCambiar)
        m_alCambiar();
    actualizarBotones();
    m_pausaTamano->start();
}

void TFormBotoneraWpTools::Actualizar()
{
    if (m_pausaTamano)
        m_pausaTamano->stop();
    m_tamano->setText(Texto_Tamano());
    actualizarBotones();
}

// Delete needs an editable mode, some text and an active tab; the open button needs an active tab
// and, in a view-only mode, some text. Example: mode 3 with an empty document disables both.
void TFormBotoneraWpTools::actualizarBotones()
{
    const bool activa = pestanaActiva();
    m_eliminar->setEnabled(Editable() && !documentoVacio() && activa);
    m_editar->setEnabled(activa && (Editable() || !documentoVacio()));
}

void TFormBotoneraWpTools::Eliminar()
{
    // The enabled check also stops direct calls to this public method when the button could not be
    // clicked.
    if (!m_eliminar->isEnabled() || !Confirmar(QString(), QStringLiteral("Do you want to delete the document text?")))
        return;
    m_control->clear();
    // The field is emptied only while the data set is in edit or insert state and the field is
    // found; otherwise only the control is cleared.
    if (m_datos && (m_datos->estado() == tEstadoDataset::Edicion || m_datos->estado() == tEstadoDataset::Insercion))
        if (tCampo *campo = m_datos->Buscar_Campo(m_campo))
            campo->limpiar();
    Actualizar();
}

void TFormBotoneraWpTools::Abrir_Completo()
{
    if (m_abrirCompleto)
        m_abrirCompleto();
    Actualizar();
}

// A click on the size label recomputes it.
bool TFormBotoneraWpTools::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_tamano && evento->type() == QEvent::MouseButtonPress)
        Actualizar();
    // The base result is returned, so the click still reaches the label.
    return tFormBase<QWidget>::eventFilter(objeto, evento);
}

void TFormBotoneraWpTools::showEvent(QShowEvent *evento)
{
    tFormBase<QWidget>::showEvent(evento);
    // The size and buttons are recomputed each time the toolbar is shown.
    Actualizar();
}

} // namespace vandolin

/*
 * Keeps a hidden helper widget that owns the context menu of a vertical grid and opens it when the
 * grid's viewport receives a context-menu event. The constructor builds the menu's actions and
 * connects them to the grid's expand and collapse, the clipboard, and a report handler shared by
 * the whole process that Fijar_Informe_Vertical sets. On each right-click, eventFilter first calls
 * Preparar with the click point, which stores the text to copy and updates which items are shown
 * and enabled, and then opens the menu.
 */
#include "grids/MenucxVerticalGrid.h"

#include "grids/ModeloGrid.h"
#include "grids/VistaVertical.h"
#include "data/Dataset.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

namespace vandolin {

namespace {

tInformeVertical &informeVertical()
{
    // A function-local static, so every menu shares one handler; it stays empty until
    // Fijar_Informe_Vertical sets it, and while it is empty the report item does nothing.
    static tInformeVertical f;
    return f;
}

} // namespace

void Fijar_Informe_Vertical(tInformeVertical informe) { informeVertical() = std::move(informe); }

TFormMenucxVerticalGrid::TFormMenucxVerticalGrid(QWidget *ventana, tVistaVertical *grid, QObject *impresora,
                                                 std::function<QString()> tituloImpresion)
    : QWidget(ventana, Qt::Window), m_grid(grid), m_impresora(impresora), m_titulo(std::move(tituloImpresion)),
      m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("FormMenucxVerticalGrid") + (grid ? grid->objectName() : QString()));
    // The widget only carries the menu and the event filter, so this attribute keeps its
    // Qt::Window from appearing on screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    m_menu->setObjectName(QStringLiteral("MenucxVerticalGrid"));
    QAction *informe = opcion("OpcInforme", "Report of current record", "Show a report with the information of current record");
    m_menu->addSeparator();
    QAction *expandir = opcion("OpcExpandir", "Expand all groups");
    QAction *contraer = opcion("OpcContraer", "Collapse all groups");
    m_menu->addSeparator();
    QAction *copiar = opcion("OpcCopiar", "Copy");
    connect(informe, &QAction::triggered, this, [this] {
        // Both are checked when the item fires: m_grid is a QPointer and becomes null once the
        // grid is destroyed.
        if (informeVertical() && m_grid)
            informeVertical()(m_grid, m_titulo ? m_titulo() : QString());
    });
    connect(expandir, &QAction::triggered, this, [this] {
        if (m_grid)
            m_grid->Expandir_Todo();
    });
    connect(contraer, &QAction::triggered, this, [this] {
        if (m_grid)
            m_grid->Contraer_Todo();
    });
    connect(copiar, &QAction::triggered, this, [this] {
        // Copies the text captured by the last Preparar, not whatever is under the mouse now.
        if (!m_texto.isEmpty())
            QGuiApplication::clipboard()->setText(m_texto);
    });
    if (grid)
        grid->viewport()->installEventFilter(this);
}

QAction *TFormMenucxVerticalGrid::opcion(const char *nombre, const char *texto, const char *pista)
{
    QAction *a = m_menu->addAction(QString::fromLatin1(texto));
    a->setObjectName(QString::fromLatin1(nombre));
    if (pista)
        a->setStatusTip(QString::fromLatin1(pista));
    return a;
}

QAction *TFormMenucxVerticalGrid::Opcion(const QString &nombre) const
{
    // Looks the item up by the object name that opcion gave it; an unknown name gives null.
    return m_menu->findChild<QAction *>(nombre);
}

void TFormMenucxVerticalGrid::Preparar(const QPoint &punto)
{
    m_texto = m_grid ? m_grid->Texto_Valor_En(punto) : QString();
    const auto *registros = m_grid ? qobject_cast<const tModeloGrid *>(m_grid->modeloRegistros()) : nullptr;
    const tDataset *ds = registros ? registros->dataset() : nullptr;
    QAction *informe = Opcion(QStringLiteral("OpcInforme"));
    // The item is hidden without a printer. It is disabled when the model is not a tModeloGrid, or
    // when its data set is missing, inactive or has no records.
    informe->setVisible(m_impresora != nullptr);
    informe->setEnabled(ds && ds->activo() && ds->Num_Registros() > 0);
    Opcion(QStringLiteral("OpcCopiar"))->setEnabled(!m_texto.isEmpty());
}

bool TFormMenucxVerticalGrid::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::ContextMenu || !m_grid || objeto != m_grid->viewport())
        return false;
    const auto *menuEvento = static_cast<QContextMenuEvent *>(evento);
    Preparar(menuEvento->pos());
    m_menu->popup(menuEvento->globalPos());
    // Returning true consumes the event, so the grid shows no other context menu.
    return true;
}

} // namespace vandolin

/*
 * Builds the navigator bar from a list of button descriptions, each turned into a flat tool button
 * laid out in one row. The move buttons call the view's Navegar, and the refresh, mark and
 * go-to-mark buttons call its other operations, all through the tVistaNavegable the bar is given.
 * The filter button opens the filter builder on the grid model found under the view.
 * Mover_Registro holds the move rule that every view's Navegar shares. tVistaNavegable creates its
 * bar hidden, and the bar only appears through fijarNavegadorVisible, which asks the view to lay
 * out again.
 */
#include "grids/Navegador.h"

#include "data/Dataset.h"
#include "grids/FiltroConstructor.h"
#include "grids/UtilDevExpress.h"
#include "shell/Excepcion.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QToolButton>

namespace vandolin {

namespace {

// One button of the bar: nombre becomes the button's object name, which tNavegador::boton looks
// up, and simbolo is the text shown on the button.
struct tBotonNavegador
{
    const char *nombre;
    QString simbolo;
    QString ayuda;
    std::function<void()> accion;
};

QVector<tBotonNavegador> Botones_Navegador(QAbstractItemView *vista, tVistaNavegable *operaciones)
{
    using M = tVistaNavegable::tMovimiento;
    // For a given move, this returns a callback that captures the operations pointer and the move
    // by value, so each button keeps its own move.
    const auto mover = [operaciones](M movimiento) { return [operaciones, movimiento] { operaciones->Navegar(movimiento); }; };
    return {
        {"BtnPrimero", QStringLiteral("|◀"), QStringLiteral("Go to the first record"), mover(M::Primero)},
        {"BtnPaginaAnterior", QStringLiteral("◀◀"), QStringLiteral("Go to the previous page"), mover(M::PaginaAnterior)},
        {"BtnAnterior", QStringLiteral("◀"), QStringLiteral("Go to the previous record"), mover(M::Anterior)},
        {"BtnSiguiente", QStringLiteral("▶"), QStringLiteral("Go to the next record"), mover(M::Siguiente)},
        {"BtnPaginaSiguiente", QStringLiteral("▶▶"), QStringLiteral("Go to the next page"), mover(M::PaginaSiguiente)},
        {"BtnUltimo", QStringLiteral("▶|"), QStringLiteral("Go to the last record"), mover(M::Ultimo)},
        {"BtnRefrescar", QStringLiteral("⟳"), QStringLiteral("Refresh the table information"),
         [operaciones] { operaciones->Refrescar_Datos(); }},
        {"BtnMarcar", QStringLiteral("☆"), QStringLiteral("Mark current record"),
         [operaciones] { operaciones->Marcar_Registro(); }},
        {"BtnIrAMarca", QStringLiteral("★"), QStringLiteral("Go to the last marked record"),
         [operaciones] { operaciones->Ir_A_Registro_Marcado(); }},
        {"BtnFiltro", QStringLiteral("ƒ"), QStringLiteral("Show the filter builder dialog"),
         [vista] {
             // A view with no grid model anywhere in its chain of models opens no dialog.
             if (tModeloGrid *m = Modelo_Grid(vista))
                 Abrir_Constructor_Filtro(*m, vista->window());
         }},
    };
}

} // namespace

tNavegador::tNavegador(QAbstractItemView *vista, tVistaNavegable *operaciones) : QWidget(vista)
{
    setObjectName(QStringLiteral("Navegador"));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(1, 1, 1, 1);
    fila->setSpacing(0);
    // Buttons appear on screen in the order of the list.
    for (const tBotonNavegador &datos : Botones_Navegador(vista, operaciones)) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(datos.nombre));
        b->setText(datos.simbolo);
        b->setToolTip(datos.ayuda);
        b->setAutoRaise(true);
        // Without focus, a click on a button leaves the keyboard focus on the grid, so key
        // navigation keeps working on the current cell.
        b->setFocusPolicy(Qt::NoFocus);
        // The bar is the context of the connection, so the callback is dropped when the bar is
        // destroyed.
        connect(b, &QToolButton::clicked, this, datos.accion);
        fila->addWidget(b);
    }
    fila->addStretch();
}

QAbstractButton *tNavegador::boton(const QString &nombre) const
{
    // Only direct children are searched, by the names of the list, e.g. "BtnFiltro"; an unknown
    // name gives null.
    return findChild<QAbstractButton *>(nombre, Qt::FindDirectChildrenOnly);
}

void Mover_Registro(QAbstractItemView &vista, tVistaNavegable::tMovimiento movimiento,
                    const std::function<QModelIndex()> &destino,
                    const std::function<void(const QModelIndex &)> &ir)
{
    const QAbstractItemModel *modelo = vista.model();
    if (!modelo || modelo->rowCount(vista.rootIndex()) == 0)
        return;
    // Without a current index, the first row under the root becomes current. For Primero that is
    // the whole move; any other move then steps from it, so Siguiente goes from row 0 to row 1.
    if (!vista.currentIndex().isValid()) {
        ir(modelo->index(0, 0, vista.rootIndex()));
        if (movimiento == tVistaNavegable::tMovimiento::Primero)
            return;
    }
    // destino runs after ir, so it computes from the current index that was just set.
    const QModelIndex hacia = destino();
    if (hacia.isValid())
        ir(hacia);
}

tVistaNavegable::tVistaNavegable(QAbstractItemView *vista)
    : m_vista(vista), m_navegador(new tNavegador(vista, this))
{
    // The bar is only hidden here: colocarNavegador is pure virtual and the deriving view is not
    // built yet, so layout waits for fijarNavegadorVisible.
    m_navegador->hide();
}

void tVistaNavegable::fijarNavegadorVisible(bool valor)
{
    m_navegadorVisible = valor;
    // The view decides where the bar sits and how its other parts make room for it.
    colocarNavegador();
}

void tVistaNavegable::Refrescar_Datos()
{
    tModeloGrid *m = Modelo_Grid(m_vista);
    tDataset *ds = m ? m->dataset() : nullptr;
    // A missing or closed data set is left alone.
    if (!ds || !ds->activo())
        return;
    try {
        ds->Refrescar();
    } catch (...) {
        // The exception is reported to the user and does not reach the button's click handler.
        Informar_Error_Actual(QStringLiteral("Error refreshing the records"));
    }
}

void tVistaNavegable::Marcar_Registro()
{
    const QVariant clave = claveActual();
    // An invalid key, which means no current record, keeps the previous mark.
    if (clave.isValid())
        m_marca = clave;
}

} // namespace vandolin

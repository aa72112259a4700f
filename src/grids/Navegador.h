#pragma once
// The navigator bar under a grid view, the same for table views and card views: first,
// previous page, previous, next, next page and last record, refresh, mark the current record,
// go back to the marked one and the filter builder.  The bar keeps the list of its buttons; the
// view lends it the operations that depend on how the view shows its records.

#include <QModelIndex>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAbstractItemView;

namespace vandolin {

class tNavegador;

// The navigator's side of a view: a view derives from this (after its Qt view class) to get the
// bar, the mark of a record and the commands of the buttons.  The view gives what depends on how
// it shows its records: the moves, the key of the current record, going back to the mark and
// where the bar sits.
class tVistaNavegable
{
public:
    enum class tMovimiento { Primero, PaginaAnterior, Anterior, Siguiente, PaginaSiguiente, Ultimo };

    tNavegador *navegador() const { return m_navegador; }
    bool navegadorVisible() const { return m_navegadorVisible; }
    void fijarNavegadorVisible(bool valor);

    // Moves the current record; nothing happens without records.
    virtual void Navegar(tMovimiento movimiento) = 0;
    // Re-reads the records from the database.
    void Refrescar_Datos();
    // Remembers the current record by its key, so that the mark survives a refresh; without a
    // current record the mark stays as it was.
    void Marcar_Registro();
    bool hayMarca() const { return m_marca.isValid(); }
    // Makes the marked record current; false when there is no mark or it is no longer there.
    virtual bool Ir_A_Registro_Marcado() = 0;

protected:
    // Puts the bar, hidden, on `vista`: the view that derives from this.
    explicit tVistaNavegable(QAbstractItemView *vista);
    ~tVistaNavegable() = default;
    tVistaNavegable(const tVistaNavegable &) = delete;
    tVistaNavegable &operator=(const tVistaNavegable &) = delete;

    // The key of the current record; invalid without one.
    virtual QVariant claveActual() const = 0;
    // Lays the view's parts out again once the bar was shown or hidden.
    virtual void colocarNavegador() = 0;

    QVariant m_marca; // key of the marked record

private:
    QAbstractItemView *m_vista;
    tNavegador *m_navegador;
    bool m_navegadorVisible = false;
};

class tNavegador : public QWidget
{
    Q_OBJECT
public:
    // The bar sits on `vista` (its parent); `operaciones` is the view's side of the buttons and
    // the filter button edits the filter of the grid model under `vista`.  Views get theirs from
    // tVistaNavegable.
    tNavegador(QAbstractItemView *vista, tVistaNavegable *operaciones);
    // The buttons by name ("BtnPrimero" ... "BtnFiltro").
    QAbstractButton *boton(const QString &nombre) const;
};

// The common rule of a move of the navigator.  Without records nothing happens.  Without a
// current record the first one becomes current first (and for Primero that is the move);
// then `destino` gives the record to move to (from the current one) and `ir` makes it current.
// An invalid destination leaves the current record.
void Mover_Registro(QAbstractItemView &vista, tVistaNavegable::tMovimiento movimiento,
                    const std::function<QModelIndex()> &destino,
                    const std::function<void(const QModelIndex &)> &ir);

} // namespace vandolin

#pragma once
// The Diary window: the diary entries in a grid over the module query, a filter bar (pet, event
// type, year, description), the information panel of the current entry (with the link's run
// button) and the entry dialog behind the record actions.  A new entry takes the pet of the
// pet filter.  Shown sorted ascending by a date, the list starts at its newest entry.  The
// filters, the information page and the panel height are kept in EstadoDiario.

#include "modules/Modulos.h"

#include <memory>

namespace vandolin {

class TFormEditarBdPpal;

class TFormBdPpal : public tFormModulo
{
    Q_OBJECT

public:
    explicit TFormBdPpal(QWidget *propietario = nullptr);
    ~TFormBdPpal() override;

    TFormEditarBdPpal *Dialogo() const { return m_dialogo.get(); }
    // Moves to the last record when the grid is sorted ascending by a date.
    void Ir_A_Recientes();

protected:
    void Abrir_Dialogo(int modo, bool copia) override;
    void showEvent(QShowEvent *evento) override;

private:
    std::unique_ptr<TFormEditarBdPpal> m_dialogo;
    bool m_mostrada = false;
};

} // namespace vandolin

#pragma once
// The Pets window: the pets in a grid over the module query, a filter bar (owner, year of
// birth, name), the information panel of the current pet and the pet dialog behind the record
// actions.  The filters, the information page and the panel height are kept in EstadoMascotas
// when the user keeps the windows' basic parameters.

#include "modules/Modulos.h"

#include <memory>

namespace vandolin {

class TFormEditarMascota;

class TFormMascotas : public tFormModulo
{
    Q_OBJECT

public:
    explicit TFormMascotas(QWidget *propietario = nullptr);
    ~TFormMascotas() override;

    // The window's pet dialog (created with the window).
    TFormEditarMascota *Dialogo() const { return m_dialogo.get(); }

protected:
    void Abrir_Dialogo(int modo, bool copia) override;

private:
    std::unique_ptr<TFormEditarMascota> m_dialogo;
};

} // namespace vandolin

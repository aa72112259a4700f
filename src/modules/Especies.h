#pragma once
// The Species window: the species in a grid, edited through the species dialog.

#include "modules/TablaAuxiliar.h"

namespace vandolin {

class TFormEspecies : public tFormTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormEspecies(QWidget *propietario = nullptr);

protected:
    tFormEditarTablaAuxiliar *Crear_Dialogo() override;
};

} // namespace vandolin

#pragma once
// The Breeds window: every breed with its species, edited through the breed dialog.

#include "modules/TablaAuxiliar.h"

namespace vandolin {

class TFormRazas : public tFormTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormRazas(QWidget *propietario = nullptr);

protected:
    tFormEditarTablaAuxiliar *Crear_Dialogo() override;
};

} // namespace vandolin

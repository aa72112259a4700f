#pragma once
// The Countries window: the countries of the contacts, edited through the country dialog.

#include "modules/TablaAuxiliar.h"

namespace vandolin {

class TFormPaises : public tFormTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormPaises(QWidget *propietario = nullptr);

protected:
    tFormEditarTablaAuxiliar *Crear_Dialogo() override;
};

} // namespace vandolin

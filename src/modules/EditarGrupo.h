#pragma once
// The dialog of an event type (module 14) or a sex (module 16): one class, created for a module
// number and bound to that module's table.  New records carry the module number in pFuncion.

#include "modules/TablaAuxiliar.h"

namespace vandolin {

class TFormEditarGrupo : public tFormEditarTablaAuxiliar
{
    Q_OBJECT

public:
    TFormEditarGrupo(QWidget *propietario, int funcion);

protected:
    void Al_Insertar(tDataset &dataset) override;
};

} // namespace vandolin

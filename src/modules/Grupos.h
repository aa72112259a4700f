#pragma once
// The window of the event types (module 14) and of the sexes (module 16): one class, created
// for a module number.  Its component name carries the number, so that the stored layouts of
// the two lists are kept apart, and its name column is captioned with the module's name.

#include "modules/TablaAuxiliar.h"

namespace vandolin {

class TFormGrupos : public tFormTablaAuxiliar
{
    Q_OBJECT

public:
    TFormGrupos(QWidget *propietario, int funcion);

protected:
    tFormEditarTablaAuxiliar *Crear_Dialogo() override;
};

} // namespace vandolin

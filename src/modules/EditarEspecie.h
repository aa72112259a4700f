#pragma once
// The species dialog: name and notes of one species.

#include "modules/TablaAuxiliar.h"

namespace vandolin {

class TFormEditarEspecie : public tFormEditarTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormEditarEspecie(QWidget *propietario = nullptr);
};

} // namespace vandolin

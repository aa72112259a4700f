#pragma once
// The country dialog: the name of one country (unique whatever the case).

#include "modules/TablaAuxiliar.h"

namespace vandolin {

class TFormEditarPais : public tFormEditarTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormEditarPais(QWidget *propietario = nullptr);
};

} // namespace vandolin

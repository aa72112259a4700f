#pragma once
// The Pictures window: its records in a grid over the module query, with a name filter.

#include "modules/Modulos.h"

namespace vandolin {

class TFormFotos : public tFormModulo
{
    Q_OBJECT

public:
    explicit TFormFotos(QWidget *propietario = nullptr);
};

} // namespace vandolin

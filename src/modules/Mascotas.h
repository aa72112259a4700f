#pragma once
// The Pets window: its records in a grid over the module query, with a name filter.

#include "modules/Modulos.h"

namespace vandolin {

class TFormMascotas : public tFormModulo
{
    Q_OBJECT

public:
    explicit TFormMascotas(QWidget *propietario = nullptr);
};

} // namespace vandolin

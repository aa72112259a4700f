#pragma once
// The Diary window: its records in a grid over the module query, with a name filter.

#include "modules/Modulos.h"

namespace vandolin {

class TFormBdPpal : public tFormModulo
{
    Q_OBJECT

public:
    explicit TFormBdPpal(QWidget *propietario = nullptr);
};

} // namespace vandolin

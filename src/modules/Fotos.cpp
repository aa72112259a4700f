#include "modules/Fotos.h"

#include "data/EstructuraBd.h"

namespace vandolin {

TFormFotos::TFormFotos(QWidget *propietario)
    : tFormModulo(propietario, Funcion::Fotos,
                  {QStringLiteral("Fecha"), QStringLiteral("sMascota"), QStringLiteral("sGrupo"),
                   QStringLiteral("sNombre"), QStringLiteral("sContacto")})
{
    setObjectName(QStringLiteral("FormFotos"));
}

} // namespace vandolin

#include "modules/Mascotas.h"

#include "data/EstructuraBd.h"

namespace vandolin {

TFormMascotas::TFormMascotas(QWidget *propietario)
    : tFormModulo(propietario, Funcion::Mascotas,
                  {QStringLiteral("sNombre"), QStringLiteral("sEspecie"), QStringLiteral("sRaza"),
                   QStringLiteral("sSexo"), QStringLiteral("FechaNacimiento"), QStringLiteral("sEdad"),
                   QStringLiteral("sColor"), QStringLiteral("sPropietario")})
{
    setObjectName(QStringLiteral("FormMascotas"));
}

} // namespace vandolin

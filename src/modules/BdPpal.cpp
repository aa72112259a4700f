#include "modules/BdPpal.h"

#include "data/EstructuraBd.h"

namespace vandolin {

TFormBdPpal::TFormBdPpal(QWidget *propietario)
    : tFormModulo(propietario, Funcion::Diario,
                  {QStringLiteral("Fecha"), QStringLiteral("sMascota"), QStringLiteral("sGrupo"),
                   QStringLiteral("sNombre"), QStringLiteral("sContacto"), QStringLiteral("sTranscurrido")})
{
    setObjectName(QStringLiteral("FormBdPpal"));
}

} // namespace vandolin

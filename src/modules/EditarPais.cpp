/*
 * Builds the country dialog: one name box bound to sNombre that drives OK, with Cancel asking
 * whenever OK is enabled while editing or adding.
 */
#include "modules/EditarPais.h"

#include "data/EstructuraBd.h"

#include <QLineEdit>

namespace vandolin {

TFormEditarPais::TFormEditarPais(QWidget *propietario) : tFormEditarTablaAuxiliar(propietario, Funcion::Paises)
{
    setObjectName(QStringLiteral("FormEditarPais"));
    Fijar_Editor_Nombre(Agregar_Texto(QStringLiteral("edNombre"), QStringLiteral("&País"), QStringLiteral("sNombre")));
    Fijar_Preguntar_Con_Ok_Activo(true);
}

} // namespace vandolin

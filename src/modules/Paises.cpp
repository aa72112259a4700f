/*
 * Builds the Countries list window over the countries table: the name, change date and creation
 * date are shown, the two user columns stay hidden, and the country dialog is its editor.
 */
#include "modules/Paises.h"

#include "data/EstructuraBd.h"
#include "modules/EditarPais.h"

namespace vandolin
{

TFormPaises::TFormPaises(QWidget *propietario)
    : tFormTablaAuxiliar(propietario, Funcion::Paises,
                         {{QStringLiteral("sNombre")},
                          {QStringLiteral("FechaModif")},
                          {QStringLiteral("sModificadoPor"), false},
                          {QStringLiteral("FechaCreacion")},
                          {QStringLiteral("sCreadoPor"), false}})
{
    setObjectName(QStringLiteral("FormPaises"));
    Fijar_Refrescar_Lookups_Al_Cerrar(true);
    Completar_Funcion();
}

tFormEditarTablaAuxiliar *TFormPaises::Crear_Dialogo()
{
    // Called once per window by Dialogo, which keeps the dialog until the window closes.
    return new TFormEditarPais(this);
}

} // namespace vandolin

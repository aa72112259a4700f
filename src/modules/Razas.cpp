#include "modules/Razas.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "modules/EditarRaza.h"

namespace vandolin {

TFormRazas::TFormRazas(QWidget *propietario)
    : tFormTablaAuxiliar(propietario, Funcion::Razas,
                         {{QStringLiteral("sNombre")}, {QStringLiteral("sEspecie")}, {QStringLiteral("mNotas")},
                          {QStringLiteral("FechaModif")}, {QStringLiteral("sModificadoPor"), false},
                          {QStringLiteral("FechaCreacion")}, {QStringLiteral("sCreadoPor"), false}})
{
    setObjectName(QStringLiteral("FormRazas"));
    // The breeds table may have been left filtered by a species list: this window shows all.
    // The filter comes back when the window goes (the data set's state is kept).
    if (tDataset *ds = Dataset(); ds && ds->filtrado())
        ds->fijarFiltrado(false);
    Completar_Funcion();
}

tFormEditarTablaAuxiliar *TFormRazas::Crear_Dialogo() { return new TFormEditarRaza(this); }

} // namespace vandolin

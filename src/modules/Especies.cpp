/*
 * Builds the Species window on the lookup-table window base, with columns for the name, notes and
 * the change and creation stamps, and supplies the species dialog as the editor of its records.
 */
#include "modules/Especies.h"

#include "data/EstructuraBd.h"
#include "modules/EditarEspecie.h"

namespace vandolin
{

TFormEspecies::TFormEspecies(QWidget *propietario)
    : tFormTablaAuxiliar(propietario, Funcion::Especies,
                         {{QStringLiteral("sNombre")},
                          {QStringLiteral("mNotas")},
                          {QStringLiteral("FechaModif")},
                          {QStringLiteral("sModificadoPor"), false},
                          {QStringLiteral("FechaCreacion")},
                          {QStringLiteral("sCreadoPor"), false}})
{
    setObjectName(QStringLiteral("FormEspecies"));
    Completar_Funcion();
}

tFormEditarTablaAuxiliar *TFormEspecies::Crear_Dialogo()
{
    // Each call makes a new dialog, owned by this window as its Qt parent.
    return new TFormEditarEspecie(this);
}

} // namespace vandolin

/*
 * Builds the window of a group list for a module number: a six-column auxiliary-table grid whose
 * name column is captioned with the module's singular name, and whose record dialog is a group
 * editor opened for the same module.
 */
#include "modules/Grupos.h"

#include "grids/ModeloGrid.h"
#include "modules/EditarGrupo.h"
#include "settings/Idioma.h"

namespace vandolin {

TFormGrupos::TFormGrupos(QWidget *propietario, int funcion)
    : tFormTablaAuxiliar(propietario, funcion,
                         {{QStringLiteral("sNombre")}, {QStringLiteral("mNotas")}, {QStringLiteral("FechaModif")},
                          {QStringLiteral("sModificadoPor"), false}, {QStringLiteral("FechaCreacion")},
                          {QStringLiteral("sCreadoPor"), false}})
{
    setObjectName(QStringLiteral("FormGrupos") + QString::number(funcion));
    Fijar_Refrescar_Lookups_Al_Cerrar(true);
    // The column is taken by value, recaptioned and set back, so the model applies the new
    // caption.
    tColumnaGrid nombre = Modelo()->columna(0);
    nombre.titulo = Nombre_Modulo_Singular(funcion);
    Modelo()->fijarColumna(0, nombre);
    Completar_Funcion();
}

tFormEditarTablaAuxiliar *TFormGrupos::Crear_Dialogo() { return new TFormEditarGrupo(this, Funcion()); }

} // namespace vandolin

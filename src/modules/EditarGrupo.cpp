/*
 * Builds a group dialog for whichever module is passed in. The name row is labelled with that
 * module's singular name, so one class serves the group tables of several modules.
 */
#include "modules/EditarGrupo.h"

#include "data/Dataset.h"
#include "settings/Idioma.h"

#include <QLineEdit>

namespace vandolin {

TFormEditarGrupo::TFormEditarGrupo(QWidget *propietario, int funcion)
    : tFormEditarTablaAuxiliar(propietario, funcion)
{
    setObjectName(QStringLiteral("FormEditarGrupo"));
    Fijar_Editor_Nombre(Agregar_Texto(QStringLiteral("edNombre"), QStringLiteral("&") + Nombre_Modulo_Singular(funcion),
                                      QStringLiteral("sNombre")));
    Agregar_Memo(QStringLiteral("mNotas"), QStringLiteral("&Notas"), QStringLiteral("mNotas"));
    Fijar_Preguntar_Con_Ok_Activo(true);
}

void TFormEditarGrupo::Al_Insertar(tDataset &dataset)
{
    // Each new group is stamped with the constructor's module. Group filters select on this value,
    // for example pFuncion = Eventos in the Diary window.
    dataset.Campo(QStringLiteral("pFuncion")).fijarValor(Funcion());
}

} // namespace vandolin

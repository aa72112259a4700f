/*
 * Builds the species dialog on the auxiliary-table editor with two rows: the species name, which
 * also becomes the dialog's name editor, and free-form notes.
 */
#include "modules/EditarEspecie.h"

#include "data/EstructuraBd.h"

#include <QLineEdit>

namespace vandolin {

TFormEditarEspecie::TFormEditarEspecie(QWidget *propietario) : tFormEditarTablaAuxiliar(propietario, Funcion::Especies)
{
    setObjectName(QStringLiteral("FormEditarEspecie"));
    Fijar_Editor_Nombre(Agregar_Texto(QStringLiteral("edNombre"), QStringLiteral("&Especie"), QStringLiteral("sNombre")));
    Agregar_Memo(QStringLiteral("mNotas"), QStringLiteral("&Notas"), QStringLiteral("mNotas"));
}

} // namespace vandolin

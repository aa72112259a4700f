/*
 * Prepares the single-user data folder at start-up from the sample databases kept in the Datos
 * folder beside the program. Preparar_Datos_Locales refuses data from a newer version before any
 * copy is made. Preparar_Datos copies only when no databases are present yet, and Datos_Al_Dia
 * with Completar_Datos handle the later top-up.
 */
#include "shell/ArranqueCore.h"

#include "shell/ComunFicheros.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QDir>

namespace vandolin {

namespace {
const QString kMascaraBds = QStringLiteral("Bd*");
}

QString Carpeta_Datos_Programa() { return QDir(Carpeta_Programa()).filePath(QStringLiteral("Datos")); }

bool Preparar_Datos()
{
    if (Tiene_Bases_Datos(Carpeta_Datos()))
        return true;
    Copiar_Carpeta(Carpeta_Datos_Programa(), Carpeta_Datos(), QStringLiteral("*"), false);
    return Comprobar_Carpeta_Datos();
}

// This compares counts only: a folder with as many Bd* files as the program's counts as up to
// date, whatever those files are named.
bool Datos_Al_Dia()
{
    return Contar_Ficheros(Carpeta_Datos_Programa(), kMascaraBds)
           == Contar_Ficheros(Carpeta_Datos(), kMascaraBds);
}

bool Completar_Datos()
{
    return Copiar_Carpeta(Carpeta_Datos_Programa(), Carpeta_Datos(), QStringLiteral("*"), false,
                          Nombre_Fichero_Pak());
}

void Avisar_Version_Obsoleta(const QString &versionDatos)
{
    Avisar(Titulo_Programa(),
           QStringLiteral("Warning: you are running an obsolete version of the program.\r\r"
                          "To maintain the data integrity you must run version %1 or later.")
               .arg(versionDatos),
           TipoAviso::Advertencia);
}

bool Preparar_Datos_Locales(bool versionObsoleta, const QString &versionDatos)
{
    if (versionObsoleta) {
        Avisar_Version_Obsoleta(versionDatos);
        return false;
    }
    return Preparar_Datos();
}

} // namespace vandolin

#include "shell/ArranqueCore.h"

#include "shell/ComunFicheros.h"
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

} // namespace vandolin

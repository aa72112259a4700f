/*
 * Turns a call request into a "tel:" URL and hands it to QDesktopServices. Registration installs
 * one static desktop carrier that lives until the program ends.
 */
#include "tools/TapiDialerEscritorio.h"

#include <QDesktopServices>

namespace vandolin {

QUrl Direccion_Telefono(const QString &numero)
{
    if (numero.trimmed().isEmpty())
        return QUrl();
    QUrl direccion;
    direccion.setScheme(QStringLiteral("tel"));
    // DecodedMode lets QUrl percent-encode whatever the path text needs.
    direccion.setPath(numero, QUrl::DecodedMode);
    return direccion;
}

bool tPortadorEscritorio::Pedir_Llamada(const tPeticionLlamada &peticion)
{
    const QUrl direccion = Direccion_Telefono(peticion.numero);
    return direccion.isValid() && QDesktopServices::openUrl(direccion);
}

void Registrar_Marcador_Telefono()
{
    static tPortadorEscritorio escritorio;
    Instalar_Portador_Llamadas(&escritorio);
}

} // namespace vandolin

#pragma once
// The desktop as the carrier of call requests: the number goes to the desktop's handler of
// "tel:" addresses (a softphone or a call manager).  Only the number can travel in such an
// address; the other texts of the request stay with the program.

#include "tools/TapiDialer.h"

#include <QUrl>

namespace vandolin {

// The "tel:" address of a number.  The number only ever becomes the address's path, so no
// text in it can change the kind of address or reach another handler; an empty or unusable
// number gives an invalid address.
QUrl Direccion_Telefono(const QString &numero);

class tPortadorEscritorio : public tPortadorLlamadas
{
public:
    bool Disponible() override { return true; }
    // True when the desktop took the address.
    bool Pedir_Llamada(const tPeticionLlamada &peticion) override;
};

// Makes the desktop the carrier of every dialer (called once at start-up).
void Registrar_Marcador_Telefono();

} // namespace vandolin

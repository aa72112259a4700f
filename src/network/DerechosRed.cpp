/*
 * Builds the rights set from a user's stored flags and reads it back: De_Flags sets one bit per
 * granted element, Contiene tests a single bit, and Como_Derechos copies each element into the
 * main window's record.
 */
#include "network/DerechosRed.h"

#include "shell/PrincipalCore.h"

namespace vandolin {

tConjuntoDerechos tConjuntoDerechos::De_Flags(const tFlagsUsuarioRed &f)
{
    namespace E = ElementoDerecho;
    tConjuntoDerechos d;
    const bool admin = f.fAdmin;
    // For example, flags with only fCrear and fImprimir set bits 2 and 7, so Bits() gives 132;
    // with fAdmin, the other flags no longer matter.
    if (admin)
        d.poner(E::Administrador);
    if (admin || f.fBdsAux)
        d.poner(E::TablasAuxiliares);
    if (admin || f.fCrear)
        d.poner(E::Crear);
    if (admin || f.fModificar)
        d.poner(E::Modificar);
    if (admin || f.fEliminar)
        d.poner(E::Eliminar);
    if (admin || f.fImprimir)
        d.poner(E::Imprimir);
    return d;
}

bool tConjuntoDerechos::Contiene(int elemento) const
{
    // The range test comes first so that the shift never runs with a negative or too large count,
    // which would be undefined.
    return elemento >= 0 && elemento <= ElementoDerecho::Ultimo && (m_bits & (1u << elemento)) != 0;
}

tDerechos tConjuntoDerechos::Como_Derechos() const
{
    namespace E = ElementoDerecho;
    tDerechos d;
    d.administrador = Contiene(E::Administrador);
    d.tablasAuxiliares = Contiene(E::TablasAuxiliares);
    d.crear = Contiene(E::Crear);
    d.modificar = Contiene(E::Modificar);
    d.eliminar = Contiene(E::Eliminar);
    // De_Flags never sets this bit, so exportar stays false for any set built from flags.
    d.exportar = Contiene(E::Exportar);
    d.imprimir = Contiene(E::Imprimir);
    return d;
}

} // namespace vandolin

#pragma once
// The rights of a server user: the six flags of the user's row in BdRedUsuarios and the rights
// set the program works with (eight elements, numbered as bits: 0 administrator, 1 lookup
// tables, 2 create, 3 modify, 4 delete, 5 unused, 6 export, 7 print).  An administrator holds
// every element but 5 and 6, whatever the other flags say.

#include <QtGlobal>

namespace vandolin {

struct tDerechos;

// The flags as stored in the user's row.
struct tFlagsUsuarioRed
{
    bool fAdmin = false;
    bool fBdsAux = false;
    bool fCrear = false;
    bool fModificar = false;
    bool fEliminar = false;
    bool fImprimir = false;
};

namespace ElementoDerecho {
constexpr int Administrador = 0;
constexpr int TablasAuxiliares = 1;
constexpr int Crear = 2;
constexpr int Modificar = 3;
constexpr int Eliminar = 4;
constexpr int Exportar = 6; // never granted: the users table has no field for it
constexpr int Imprimir = 7;
constexpr int Ultimo = 7;
} // namespace ElementoDerecho

class tConjuntoDerechos
{
public:
    tConjuntoDerechos() = default;
    static tConjuntoDerechos De_Flags(const tFlagsUsuarioRed &flags);

    // False for an element outside 0 to 7.
    bool Contiene(int elemento) const;
    bool Vacio() const { return m_bits == 0; }
    quint8 Bits() const { return m_bits; }
    // The same rights as the main window's record of them.
    tDerechos Como_Derechos() const;
    bool operator==(const tConjuntoDerechos &o) const { return m_bits == o.m_bits; }
    bool operator!=(const tConjuntoDerechos &o) const { return m_bits != o.m_bits; }

private:
    void poner(int elemento) { m_bits = quint8(m_bits | (1u << elemento)); }
    quint8 m_bits = 0;
};

} // namespace vandolin

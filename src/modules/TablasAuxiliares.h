#pragma once
// The modal windows of the lookup tables (11 Species, 12 Breeds, 13 Countries, 14 Events,
// 16 Sexes) and of the Agenda (15): created on demand by module number, shown modally and
// freed when closed.  Registrar_Tablas_Auxiliares makes them the main window's modal modules.

#include <memory>

class QWidget;

namespace vandolin {

class tFormTablaAuxiliar;

// The list window of a module (null for a number that has none).
std::unique_ptr<tFormTablaAuxiliar> Crear_Ventana_Tabla(int funcion, QWidget *propietario);
// Creates the module's window, shows it modally and frees it once closed.
void Abrir_Modulo_Modal(int funcion);
// Fills Servicios_Principal().abrirModuloModal with Abrir_Modulo_Modal.
void Registrar_Tablas_Auxiliares();

} // namespace vandolin

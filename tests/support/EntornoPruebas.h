#pragma once
// Every test program runs in a program folder and a user folder of its own under a temporary
// folder, so that nothing a test writes (settings, error log, placement file) lands in the
// working folder or the developer's home.

namespace pruebas {

void Preparar_Entorno_Pruebas();

} // namespace pruebas

#pragma once
// Every test program runs in a program folder and a user folder of its own under a temporary
// folder, so that nothing a test writes (settings, error log, placement file) lands in the
// working folder or the developer's home.

namespace pruebas {

void Preparar_Entorno_Pruebas();

// Makes the test program a multi-user or a single-user install (the ".mu" marker beside the
// program) and starts it again as such; the user folder stays where it is. Use with
// ASSERT_NO_FATAL_FAILURE.
void Fijar_Multiusuario(bool multiusuario);

} // namespace pruebas

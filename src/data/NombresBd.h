#pragma once
// Program-wide names: the table of a module number or of an upgrade slot, the two temporary
// folders ("Temp": safety copies of the structure upgrade and working space of a restore;
// "DatosTemp": the database engine's private folder) and the two fixed table passwords.
// Other units never build these names or paths themselves.

#include "shell/Programa.h"

#include <QString>

namespace vandolin {

// The table of a module: 1 BdMascotas; 2 and 3 BdPpal; 11 BdEspecies; 12 BdRazas; 13 BdPaises;
// 14 and 16 BdGrupos; 15 BdAgenda; empty for any other number.
QString Nombre_Bd_Funcion(int funcion);
// The table of upgrade slot n, that is of module n + 1 (slots 0, 1, 2 and 10 to 15); empty
// for the other slots.
QString Nombre_Bd_Ranura(int ranura);

// Both temporary folders lie in one base folder: when the program folder is on a removable
// drive, the per-user application-data folder joined with the product folder name; otherwise
// the user folder (the program folder when no user folder was set).  The drive test and the
// application-data root come from the environment given here (by default the system's).
void Fijar_Entorno_Temporales(const EntornoPrograma &entorno);
QString Carpeta_Base_Temporales();
QString Carpeta_Temp();
QString Carpeta_Datos_Temp();

// Make sure the folder exists and holds no files: an existing one is emptied, a missing one is
// created with any missing parents.  True when the folder is there and empty of files.
bool Preparar_Carpeta_Temp();
bool Preparar_Carpeta_Datos_Temp();
// When the folder exists, delete every file in it without confirmation (failures are shown by
// the file-deletion helper).  True when no file is left.
bool Vaciar_Carpeta_Temp();
bool Vaciar_Carpeta_Datos_Temp();
// When the folder exists, empty it and remove it.  True when it is gone; a folder that cannot
// be removed stays and is emptied again at the next preparation.
bool Eliminar_Carpeta_Temp();
bool Eliminar_Carpeta_Datos_Temp();

// The current table password and the older one offered in addition (from the secrets
// settings; never log or show them).
QString Clave_Tablas();
QString Clave_Tablas_Antigua();

} // namespace vandolin

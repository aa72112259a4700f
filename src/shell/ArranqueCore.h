#pragma once
// The data side of the start-up: the first-run copy of the sample databases into the user's
// data folder and the top-up copy after an update that ships new database files.

#include <QString>

namespace vandolin {

// The sample databases beside the program: <program folder>/Datos.
QString Carpeta_Datos_Programa();

// First run: when the data folder has no databases, copies the program's Datos into the user
// folder (never overwriting) and checks again.  False, with its message shown, when there are
// still no databases.
bool Preparar_Datos();

// True when the user's data folder holds as many "Bd*" files as the program's Datos.
bool Datos_Al_Dia();

// After an update: copies the program's Datos again without overwriting anything and leaving
// the encrypted container out.  False when the copy failed (its message has been shown).
bool Completar_Datos();

// The refusal to open data last used by a newer program version (its version in the message).
void Avisar_Version_Obsoleta(const QString &versionDatos);

// Single-user start: settings last written by a newer version refuse the data (false, after
// the warning naming that version); otherwise the first-run preparation.
bool Preparar_Datos_Locales(bool versionObsoleta, const QString &versionDatos);

} // namespace vandolin

#pragma once
// Maintenance of every table at once: compress (release the space of deleted records), repair
// (check every table and rebuild the damaged ones) and deleting the sample records.

#include "data/UtilDbIsam.h"

#include <QString>

#include <functional>

namespace vandolin {

class tConexionBd;

enum class tModoReindexar { Compactar, Reparar };

// What the maintenance window shows for a mode.
struct tTextosReindexar
{
    QString titulo;   // window caption
    QString aviso;    // warning text of the information panel
    QString boton;    // caption of the button that runs the mode
    QString consejo;  // its hint
    int contexto = 0; // help context
    QString palabra;  // the word in the messages ("compression", "repairing")
};
tTextosReindexar Textos_Reindexar(tModoReindexar modo);

// Runs a connection over the tables of the data: the server session when the program is
// connected to one, otherwise a session of its own on the data folder with every password the
// tables may carry (closed afterwards).  The databases must be closed.
bool Con_Conexion_Mantenimiento(const std::function<bool(tConexionBd &)> &trabajo);

// Compress or repair every table ("*.dat" of the folder, or the server's table list); the
// per-table errors are reported by the operation.  True when every table was handled.
bool Ejecutar_Mantenimiento(tConexionBd &bd, tModoReindexar modo, const tBarraProgreso *barra);

// Deletes the records whose fPrueba is true from every table that has the field, with the
// report of the result.  True when the statement succeeded on at least one table.
bool Borrar_Registros_Prueba(tConexionBd &bd);

} // namespace vandolin

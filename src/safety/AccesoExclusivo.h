#pragma once
// Maintenance needs the tables for itself.  On local data nothing else can be using them while
// the program runs; on a server every other user must be disconnected first, or a compression,
// repair or sample-record deletion would run under their feet.

#include <QString>

namespace vandolin {

class tConexionBd;

// The sessions of other clients on the server database of the connection (this session and the
// server's own background processes left out).
int Otras_Sesiones_Servidor(tConexionBd &bd);

// The server connection the data module works on; null when the program works on local data.
tConexionBd *Conexion_Servidor_En_Uso();

enum class tAccesoExclusivo { Concedido, OtrosUsuarios, Error };

// The warning shown when other users are connected.
QString Texto_Acceso_Exclusivo_Denegado();

// Whether this session may have the tables of its server to itself: granted on local data and
// on a server when no other session is connected.  A refusal is shown to the user (the warning
// above, or the error reporter with "An error occurred opening the databases exclusively.").
tAccesoExclusivo Pedir_Acceso_Exclusivo(tConexionBd *servidor);
// The same for the connection the data module works on.
bool Acceso_Exclusivo_Concedido();

} // namespace vandolin

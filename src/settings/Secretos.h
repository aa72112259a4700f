#pragma once
// The one place that keeps the program's built-in secrets (the table passwords and the texts the
// program key and the second key are built from, the credentials proposed at the first connection
// to a server).  Each
// has a built-in value, kept masked in the program file and unmasked only when asked for, which
// the install can replace from the section [Secretos] of the file "Secretos.ini" in the program
// folder:
//
//     [Secretos]
//     ClaveTablas="..."
//
// (quote a value that holds a comma).  An empty or unreadable value leaves the built-in one in
// force.  A secret is never logged or shown: callers hand it straight to what needs it.

#include <QString>

namespace vandolin {

enum class tSecreto {
    ClaveTablas,        // password of the table files for normal work
    ClaveTablasAntigua, // older table password, offered in addition when opening older files
    ClavePrograma,      // text whose first 14 characters, enciphered, make the program key
    ClaveSecundaria,    // text whose first 10 characters, enciphered, make the second key
    ClaveDeClaves,      // key text under which the two texts above are enciphered
    UsuarioPrimeraConexion,  // user name proposed at the first connection to a server (5 characters)
    PasswordPrimeraConexion  // its password (4 characters)
};

// The key of a secret in the [Secretos] section ("ClaveTablas", "ClaveTablasAntigua",
// "ClavePrograma", "ClaveSecundaria", "ClaveDeClaves", "UsuarioPrimeraConexion",
// "PasswordPrimeraConexion").
QString Nombre_Secreto(tSecreto secreto);
// Program folder + "Secretos.ini".
QString Fichero_Secretos();
// The value in force: the settings file's when it gives one, else the built-in one.
QString Secreto(tSecreto secreto);

} // namespace vandolin

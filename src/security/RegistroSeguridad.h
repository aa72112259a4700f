#pragma once
// Wiring of the program password into the rest of the program.

#include <QString>
#include <QStringList>

namespace vandolin {

class tConexionSqlCipher;

// Fills the main window's hooks pedirPassword, avisoDatosInseguros, reencriptarDatos and
// empaquetarDatos, the data module's password request, the passwords offered to the sessions,
// the settings defaults of ZonaPassword and the refresh of the store on each settings write.
// Call once at start-up, before the settings are read.
void Registrar_Seguridad();

// At start-up, before the first-run copy: when the data folder holds the encrypted container
// and no data file, asks the program password, restores the files, checks that they open and
// only then deletes the container.  False (the user has been told why) when the program must
// end; the container is then as it was.
bool Desempaquetar_Al_Iniciar();

// --- The pieces behind the hooks -------------------------------------------------------------

// Asks the program password with a title (2 tries against the current table password); true
// when it was given.  With no password known in this session any entry is accepted.
bool Pedir_Password_Programa(const QString &titulo);
// The check before the Security tab: with `preguntar` off the store is emptied and access
// granted; otherwise the password is asked (2 tries) and, when given, becomes the store.
bool Comprobar_Opciones_Seguridad(const QString &titulo, bool preguntar);
// Re-protects BdPpal and BdMascotas of the data folder with the current table password (the
// fixed table password when no program password is set), the databases closed meanwhile and
// opened again afterwards.  False, after a warning, when a table could not be re-encrypted.
bool Reencriptar_Datos();
// Packing at close (when EmpaquetarDatos is on) with the progress window.
void Empaquetar_Datos_Al_Cerrar();
// The engine's password request for a table of a session (two typed passwords at most).
bool Atender_Peticion_Clave_Sesion(tConexionSqlCipher &conexion, const QString &tabla);
// Starts the request counter afresh (the data module's counter at its creation).
void Reiniciar_Peticion_Clave();
// Whether the restored data files of a folder open: every "*.dat" file opens with the table
// password, a fixed table password or none.
bool Ficheros_Datos_Abren(const QString &carpeta, const QString &passwordTablas);

} // namespace vandolin

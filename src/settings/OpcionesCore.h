#pragma once
// The rules of the Options window that need no screen: the texts it shows, the help context of
// each page, how typed values become settings, the font propagation, the record part of
// removing the program password, and the hooks through which the window reaches the program
// password (whose dialogs live in the security unit).

#include "settings/AlmacenOpciones.h"

#include <QString>
#include <functional>
#include <optional>

namespace vandolin {

// Page names (objectName of each page of the window).
inline constexpr char PaginaServidor[] = "tsServidor";
inline constexpr char PaginaGeneral[] = "tsGeneral";
inline constexpr char PaginaVentanas[] = "tsVentanas";
inline constexpr char PaginaApariencia[] = "tsApariencia";
inline constexpr char PaginaDirectorios[] = "tsDirectorios";
inline constexpr char PaginaInicio[] = "tsInicio";
inline constexpr char PaginaSeguridad[] = "tsSeguridad";

// Help context of a page by its name; 4105 for any other.
int Contexto_Ayuda_Pagina_Opciones(const QString &pagina);

// The smallest side a stored picture may be given.
constexpr qint32 MinimoPixelsImagen = 32;
// A typed picture size: not a number, or below the minimum, gives the minimum.
qint32 Pixels_Imagen_Desde_Texto(const QString &texto);

// The server block as the window stores it: host trimmed, address padded (an address with no
// digit at all, as an empty mask gives it, is empty), port 0 when not a number, the user as
// typed, an empty password and kind 6 (Internet) or 0 (local network).
void Guardar_Servidor(trServidor &servidor, const QString &host, const QString &direccion,
                      const QString &puerto, const QString &usuario, bool internet);
QString Direccion_Desde_Mascara(const QString &texto);

// The face name and character set of the window font go to the other five screen fonts, which
// keep their sizes, colours and styles.  Order: FontCabeceraGrids, FontGrids, FontEdicion,
// FontInfo, FontEdicionMemo.
void Propagar_Fuente_General(const trFuente &general, trFuente *const pantalla[5]);

// The record part of removing the program password: the password is no longer set and the
// encryption, ask-at-start, ask-on-restore and ask-before-options choices are cleared; the
// ask-before-security choice stays as it was.
void Quitar_Password_Registro(trOpciones &opciones);

// What Cancel does to the record: the copy taken at the showing comes back; when no password
// is set afterwards, the password is removed again (the password store through the hook).
void Restaurar_Opciones_Guardadas(trOpciones &opciones, const trOpciones &copia);

// --- The program password, as the window needs it -------------------------------------------
// Filled by the security unit; the window works without them (see each member).
struct tServiciosPasswordOpciones
{
    // Asks for a new password (the new-password dialog); nothing when cancelled.  Empty: the
    // password buttons tell the user that the command is not available.
    std::function<std::optional<QString>()> pedirNuevaPassword;
    // Sets the program password (password store, PasswordRecordada and, in a multi-user
    // install, ZonaPassword).  Empty: only PasswordRecordada is set.
    std::function<void(const QString &password)> fijarPassword;
    // Empties the password store of the session (the record part is Quitar_Password_Registro).
    std::function<void()> vaciarAlmacen;
};
tServiciosPasswordOpciones &Servicios_Password_Opciones();

// Texts the window builds.
namespace textos_opciones {
inline constexpr char Titulo[] = "Program options - %1";
inline constexpr char AvisoBorrado[] =
    "Warning: if both deletion verification checkboxes are unchecked, the program will delete the "
    "active record of any function when the DELETE key is pressed without asking for "
    "confirmation.\r\rThis configuration may cause the accidental deletion of some record if the "
    "DELETE key is pressed unintentionally. Please, use this configuration with caution.";
inline constexpr char PreguntaPropagar[] =
    "Do you want to assign General font to all screen fonts? (sizes, colors and styles will not be "
    "changed)";
inline constexpr char TituloApariencia[] = "Assign default appearance options";
inline constexpr char PreguntaApariencia[] =
    "Warning: default appearance values are going to be assigned to the program.\r\rDo you want to "
    "get default appearance values?";
inline constexpr char PreguntaFuentes[] =
    "Warning: default fonts are going to be assigned to the program.\r\rDo you want get default "
    "fonts?";
inline constexpr char PreguntaColores[] =
    "Warning: default colors are going to be assigned to the program.\r\rDo you want to get "
    "default colors?";
inline constexpr char TituloDefecto[] = "Assign default options";
inline constexpr char PreguntaDefecto[] =
    "Warning: default values are going to be assigned to the program options and to all the "
    "windows.\r\rThis action may change current options values, but will maintain security "
    "information, the program password and data encryption.\r\rDo you want to get default values "
    "now?";
inline constexpr char TituloQuitarPassword[] = "Remove program password";
inline constexpr char PreguntaQuitarPassword[] =
    "Warning: if you remove the program password, your information will be unprotected against "
    "unauthorized access.\r\rDo you want to remove the password?";
inline constexpr char TextoEncriptar[] =
    "Specify if you want the data to be encrypted after closing the program.\r\rData encryption "
    "will prevent unauthorized access.";
inline constexpr char NuevaPassword[] = "Enter a new pass&word";
inline constexpr char ModificarPassword[] = "Modify current pass&word";
inline constexpr char AccesoSeguridad[] = "Access to security options";
inline constexpr char EtiquetaBackup[] = "Select the destination directory for backup files";
inline constexpr char TituloCarpeta[] = "Directory selection";
inline constexpr char HintBuscar[] = "Select a directory";
} // namespace textos_opciones

} // namespace vandolin

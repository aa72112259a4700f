#pragma once
// Program-wide values set once at start: product names and captions, the install kind
// (multi-user and portable markers) and the program, user, data and shared folders.

#include <QString>
#include <QStringList>
#include <functional>

namespace vandolin {

// Product identity.
QString Nombre_Producto();      // "Vandolin"
QString Edicion_Producto();     // the edition word
QString Titulo_Producto();      // name, a blank and the edition word
QString Texto_Version();        // four characters, recorded in the settings file
QString Carpeta_Fabricante();   // maker folder name used in per-user and shared paths
QString Nombre_Fichero_Pak();   // the encrypted-data container: product title + ".pak"
QString Fecha_Programa_Texto(); // program date, shown in the About window

// What the folder rules need to know about the running program and its machine.  Tests fill
// it by hand; Entorno_Sistema() reads the real one.
struct EntornoPrograma
{
    QString ficheroPrograma;             // absolute path of the program file
    QStringList argumentos;              // command-line parameters, without the program
    QString carpetaDatosAplicacion;      // per-user application data root (XDG data home)
    std::function<bool(const QString &)> esExtraible; // drive of a folder is removable
};
EntornoPrograma Entorno_Sistema(const QStringList &argumentos);

// Applies the user-folder rule: portable marker, removable drive, first parameter "local",
// else the per-user application-data folder with the product folder name (created if missing).
QString Calcular_Carpeta_Usuario(const EntornoPrograma &entorno, bool multiusuario);
QString Nombre_Carpeta_Producto(bool multiusuario);

// Sets the program file, its folder and the install-kind markers (once at start; tests may call
// it again).  Touches no file: a second copy that ends at once must leave everything as it was.
void Inicializar_Programa(const EntornoPrograma &entorno);
// Sets the user folder computed by Calcular_Carpeta_Usuario (an empty text resets it).
void Establecer_Carpeta_Usuario(const QString &carpeta);

bool Es_Multiusuario();
bool Es_Portable();
QString Fichero_Programa();          // absolute path of the program file
QString Nombre_Programa(bool conExtension = true);
QString Carpeta_Programa();          // without trailing separator
QString Carpeta_Usuario();           // the program folder when never set
QString Carpeta_Datos();             // user folder + "Datos"
QString Fichero_Opciones();          // user folder + settings file name (".opc")
QString Fichero_Ubicaciones();       // user folder + placement file name (".ini")
QString Fichero_Errores();           // user folder + error log name ("_Errores.txt")
QString Fichero_Idioma();            // program folder + the language table
QString Nombre_Con_Extension(const QString &extension); // lower-cased, first letter upper-cased
QString Carpeta_Compartida();        // "Shared" beside the program folder, else install root, else cwd
QString Carpeta_Iconos();
QString Carpeta_Skins();
QString Fichero_Skins();

// Captions.
QString Titulo_Programa();           // product title [+ " Multiuser"] + blank + version
QString Titulo_Ventana_Principal(const QString &servidor = QString());

// Data-folder checks.
bool Tiene_Bases_Datos(const QString &carpeta);
bool Comprobar_Carpeta_Datos();      // shows the "can not find databases" message when false

// Removable-drive test through sysfs: the block device behind the folder is removable, or its
// sysfs path runs through a USB bus.  Unknown counts as not removable.
bool Unidad_Extraible(const QString &carpeta);

// For dialogs that accept a typed folder or file: the first candidate that names an existing
// folder (a file gives its folder), else the user folder; absolute, with a trailing separator.
QString Elegir_Carpeta(const QString &a, const QString &b = QString());

} // namespace vandolin

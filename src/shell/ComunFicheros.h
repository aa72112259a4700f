#pragma once
// File and folder helpers: path joining and normalisation, listing and counting by mask, drive
// kind, copying of files and folders, deletion (to the trash, plain or with secure wiping).
// Masks are file-name wildcards matched without regard to case; "*.*" matches every name.

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

namespace vandolin {

// Trimmed, doubled separators removed, "." and ".." resolved, made absolute (against the
// current folder).  A trailing separator is kept.  An empty text stays empty.
QString Normalizar_Ruta(const QString &ruta);
// The folder and the name joined with "/" and normalised; an empty folder gives the name alone.
QString Unir_Ruta(const QString &carpeta, const QString &nombre);
// The normalised absolute forms are equal (trailing separators ignored).
bool Misma_Carpeta(const QString &a, const QString &b);
// Any file-system entry (file, folder, link, even a broken link) at the trimmed path.
bool Existe_Entrada(const QString &ruta);
// Plain files in the folder matching the mask; 0 when the folder does not exist.
int Contar_Ficheros(const QString &carpeta, const QString &mascara);
// Bytes; 0 when the file cannot be opened.
qint64 Tamanio_Fichero(const QString &fichero);
// Adds the entries matching a mask that may carry a folder ("/data/Bd*.dat") to the list:
// with full paths or names only, folders too when asked, names with or without extension.
void Listar_Ficheros(const QString &mascara, QStringList &lista, bool rutasCompletas = true,
                     bool incluirCarpetas = false, bool conExtension = true);

// Drive kinds (numbered as the program has always stored them).
enum class TipoUnidad { Desconocida = 0, SinRaiz = 1, Extraible = 2, Fija = 3, Red = 4,
                        CdRom = 5, RamDisk = 6 };
// The kind of the drive holding a path; a fixed disk on a USB bus counts as removable.
TipoUnidad Tipo_Unidad(const QString &ruta);

// Copies one file over any existing target.  False without copying when source and target
// are the same file; with preguntar set an existing target needs the overwrite confirmation.
// True only when the target now holds the copy.
bool Copiar_Fichero(const QString &origen, const QString &destino, bool preguntar = false);
// Copies the entries of a folder matching the mask, folders recursively with every entry,
// leaving out names that match one of the ";"-separated exclusion masks.  Existing target
// files are kept unless sobrescribir is set; a file that cannot be copied is not a failure.
// Fails (with its message) when a target folder cannot be created.
bool Copiar_Carpeta(const QString &origen, const QString &destino, const QString &mascara = "*",
                    bool sobrescribir = false, const QString &exclusiones = QString());
// Copies every plain file of the folder matching the mask into the target folder (created
// when missing), replacing existing files.  True when every file was copied.
bool Copiar_Ficheros_A_Carpeta(const QString &carpeta, const QString &mascara,
                               const QString &destino);

// Deletes the plain files of the folder matching the mask: to the trash when asked,
// otherwise permanently, or wiped (3 passes) and then deleted when seguro is set.  Secure
// deletion to the trash is refused with a warning.  Failures are shown; true when all went.
bool Borrar_Ficheros(const QString &carpeta, const QString &mascara, bool aPapelera = false,
                     bool seguro = false);

// Progress of the wipe of one file: passes done, pass total; set cancelar to stop.
using ProgresoPasadas = std::function<void(int hechas, int total, bool &cancelar)>;
// Progress of a list: the file just handled, rounded percentage of files done; set cancelar
// to stop the list.
using ProgresoFicheros = std::function<void(const QString &fichero, int porcentaje, bool &cancelar)>;

// Overwrites the whole content of an open (read-write) file pasada by pasada: zero bytes, then
// 0xFF bytes, then random bytes; passes are clamped to 1..10 (0 counts as 1).  False when a
// write fails or the progress asks to cancel.
bool Borrado_Seguro_Fichero(QFile &fichero, int pasadas, const ProgresoPasadas &progreso = {});
// Wipes a list of files one by one (missing files skipped); a failed or cancelled file stops
// the list.  The files stay in place; Borrar_Lista_Ficheros deletes them.
bool Borrado_Seguro_Ficheros(const QStringList &ficheros, int pasadas,
                             const ProgresoFicheros &progreso = {});
// Deletes a list of files one by one (missing files skipped); a failed delete or a cancel
// stops the list.
bool Borrar_Lista_Ficheros(const QStringList &ficheros, const ProgresoFicheros &progreso = {});

} // namespace vandolin

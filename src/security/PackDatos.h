#pragma once
// Keeping the data encrypted while the program is closed.
//
// At close (when the user chose so) every data file of the data folder (ordinary files whose
// name is longer than two characters and starts with "BD" in any letter case) is written into
// one container, product title + ".pak", in the same folder; the container is read back and
// checked, and only then are the plain files deleted.  At the next start, a data folder that
// holds the container and no data file is restored from it before the databases are opened.
//
// Container layout (little-endian, counts are signed 32-bit):
//
//   header      392 bytes: Encripta of 392 asterisks under the second key, with three places
//               overwritten: byte 38 holds a random offset o (2..255), byte 39 the length n of
//               the password check, bytes o + 38 .. o + 38 + n - 1 the password check itself.
//               The check is 16 random salt bytes followed by the 32 bytes of
//               PBKDF2-HMAC-SHA256(table password, salt, 100000 iterations): the table password
//               never stands in the file.
//   file count  4 bytes
//   records     one per file: name length (4), the name enciphered with Encripta under the table
//               password, size (4); when the size is above 0, chunks and an end mark (4 bytes, 0).
//   chunk       a 4-byte length L and L bytes: the LZW code (security/Lzw.h) of the next 256000
//               bytes of the file (fewer for the last).  When L is above 777 the first 777 bytes
//               are enciphered with the buffer form of Encripta under the table password; the
//               rest is stored as it is.

#include <QFileInfoList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vandolin {

constexpr int TamCabeceraPack = 392;
constexpr int TamTrozoPack = 256000;
constexpr int TamAreaSalidaPack = 512000;
constexpr int BytesCifradosTrozoPack = 777;
constexpr int PosOffsetPack = 38;     // byte holding the offset o
constexpr int PosLongitudPack = 39;   // byte holding the length n
constexpr int TamSalPack = 16;
constexpr int TamDerivadaPack = 32;
constexpr int IteracionesPack = 100000;

// What packing and unpacking show while they work (the window layer gives the progress window;
// null shows nothing).
class tProgresoPackDatos
{
public:
    virtual ~tProgresoPackDatos() = default;
    // Shows the window with its caption and panel text, the bar at 0.
    virtual void Mostrar(const QString &titulo, const QString &texto) = 0;
    virtual void Poner_Maximo(int maximo) = 0;
    // Advances the bar by one and lets pending paint work through.
    virtual void Avanzar() = 0;
    virtual void Completar() = 0;
    // Closes the window, after a pause of one second when asked.
    virtual void Cerrar(bool conPausa) = 0;
};

// --- Shared rules --------------------------------------------------------------------------------

// Data folder + product title + ".pak".
QString Fichero_Contenedor(const QString &carpeta);
// A name packing takes: longer than two characters, starting with "BD" in any letter case, not
// the container's.
bool Es_Nombre_Fichero_Datos(const QString &nombre);
// The ordinary files of the folder that packing takes, by name.
QFileInfoList Ficheros_Datos(const QString &carpeta);
// The folder holds the container and no data file: the state packing leaves.
bool Datos_Empaquetados(const QString &carpeta);
// The header of a new container for a table password (random offset and salt).
QByteArray Cabecera_Contenedor(const QString &passwordTablas);
// The header is whole and its password check accepts the table password.
bool Cabecera_Admite_Password(const QByteArray &cabecera, const QString &passwordTablas);

// --- Packing at close ----------------------------------------------------------------------------

struct tOpcionesEmpaquetar
{
    QString carpeta;                      // the data folder
    QString passwordTablas;               // current table password (2 to 16 characters)
    std::function<void()> cerrarSesiones; // closes the data module's session; may throw
    tProgresoPackDatos *progreso = nullptr;
};

// The whole packing when `empaquetar` is on (settings field EmpaquetarDatos): closes the
// session, writes and checks the container (again at once after the 1st, 3rd ... failure; after
// the 2nd, 4th ... the user is asked whether to try again, default No), then deletes the plain
// files that went into it.  True when the container was written and checked, or when packing
// is off.  Failures are logged, never shown; a refused retry leaves the plain files in place.
bool EmpaquetarDatos(bool empaquetar, const tOpcionesEmpaquetar &opciones);

// One try at the container: written, read back and checked; on failure it is deleted and false
// returned (the reason goes to the error log).  `empaquetados` receives the names written.
bool Escribir_Contenedor(const QString &carpeta, const QString &passwordTablas,
                         tProgresoPackDatos *progreso, QStringList *empaquetados = nullptr);
// The read-back check: the file has `bytesEscritos` bytes and its header accepts the password.
bool Comprobar_Contenedor(const QString &fichero, qint64 bytesEscritos, const QString &passwordTablas);
// Deletes the named plain files of the folder once the container exists (warning "Delete data"
// when it does not).  Stops at the first file that cannot be deleted (logged); false then.
bool Borrar_Ficheros_Datos(const QString &carpeta, const QStringList &nombres);

// --- Unpacking at start --------------------------------------------------------------------------

enum class tResultadoDesempaquetar {
    NoEmpaquetados,     // no container, or data files beside it: nothing was done
    Restaurados,        // every file restored, opened and the container removed
    Cancelado,          // the user gave no password
    PasswordIncorrecta, // two wrong passwords
    Danado,             // the container cannot be read
    ErrorEscritura,     // the files could not be written into the folder
    NoAbren             // the restored files did not open; they were removed again
};

struct tOpcionesDesempaquetar
{
    QString carpeta; // the data folder
    // Asks the program password; nothing when the user cancels.  Called at most twice.
    std::function<std::optional<QString>()> pedirPassword;
    // Opens the restored data files of the folder with the table password; true when they open.
    std::function<bool(const QString &carpeta, const QString &passwordTablas)> comprobarFicheros;
    tProgresoPackDatos *progreso = nullptr;
};

struct tDesempaquetado
{
    tResultadoDesempaquetar resultado = tResultadoDesempaquetar::NoEmpaquetados;
    QString passwordTablas; // the table password that opened the container (Restaurados only)

    // Start-up may open the databases: nothing was packed, or everything came back.
    bool Puede_Seguir() const
    {
        return resultado == tResultadoDesempaquetar::NoEmpaquetados
               || resultado == tResultadoDesempaquetar::Restaurados;
    }
};

// Restores the data files when the folder holds the container and no data file.  Every outcome
// other than NoEmpaquetados and Restaurados leaves the container as it was and the folder
// without data files, and has told the user why.
tDesempaquetado Desempaquetar_Datos(const tOpcionesDesempaquetar &opciones);

} // namespace vandolin

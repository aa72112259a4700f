#pragma once
// The program's backup archive (".bck") and the component that writes and reads it.
//
// Layout (little-endian; counts and lengths are signed 32-bit; texts are preceded by their
// length and have no terminator):
//   header    title length, title, total size (for progress only), file count
//   entries   name length (0 ends the archive), name, then by kind:
//               file        lower-case full path, MS-DOS date-time, data section
//               file list   "FILE:LIST" (first entry when present), date, data section whose
//                           text has one CR LF line per file: path TAB date "=" size
//               volume end  "NEXT:DISK" + three digits: the archive goes on in the next
//                           volume, which starts with the rest of the cut data section
//   data      "EC2\0", blocks (length L, |L| bytes; L > 0 a zlib stream of one chunk,
//             L < 0 the chunk stored), 0.  Chunks hold at most 16384 bytes.
//             Old archives may hold "ECS\0", a byte count and LZRW1-KH blocks (read only).
// Volume n (from 2) is the archive's name with its extension replaced by n in three digits.
//
// Titles are kept one byte per character (as the cipher texts are); names and the file list
// text use the system's 8-bit encoding for file names.  On systems without drive letters the
// stored path is the absolute path in lower case, and a restore with full paths drops its
// root.  A restore into a folder never writes outside it: a stored name with ".." parts is
// flattened to its file name, one without a usable file name is refused.  An existing file
// or folder whose name differs from the stored one only in case is the one written.  A
// restored file replaces its target only once all its data has been read without error.  A
// cancelled or failed backup leaves its archive without the end marks, so that it can never
// be read as a complete one.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QTemporaryFile;

namespace vandolin {

enum TBackupMode { bmAll, bmIncremental };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
using TPercentage = int; // 0..100

// Error codes reported at the end of an operation.
enum TErrorBackup : qint32 {
    beNinguno = 0,
    beLeerFichero = 1,       // "Cannot read file"
    beSobrescribir = 2,      // "Overwriting file failed"
    beLeerArchivo = 3,       // "Cannot read archive"
    beEscribirArchivo = 4,   // "Cannot write to archive"
    beTipoArchivo = 5,       // "Invalid archive type"
    beCompresion = 6,        // "Compression error"
    beFicheroTemporal = 7    // "Cannot create temporary file to save the file IDs"
};
QString Mensaje_Error_Backup(qint32 codigo);

// Largest chunk of a file held by one block.
constexpr int Tamanio_Bloque_Backup = 16384;

// MS-DOS date-time of a local time (date in the high 16 bits); times outside 1980..2107 are
// clamped to that range.  The reverse gives an invalid QDateTime for a value that is no date.
quint32 Fecha_Hora_Dos(const QDateTime &fecha);
QDateTime Fecha_Hora_De_Dos(quint32 valor);

// The file of volume n: the archive itself for 1, else its name with the extension replaced
// by n in three digits ("copia.bck" -> "copia.002").
QString Nombre_Volumen(const QString &archivo, int volumen);

class TBackupFile
{
public:
    // Continue / DoRestore come in true (the file's decision for DoRestore); set them to
    // false to cancel the operation / to skip the file.
    using TProgressEvent = std::function<void(TBackupFile &Sender, const QString &Filename,
                                              TPercentage Percent, bool &Continue)>;
    using TNeedDiskEvent = std::function<void(TBackupFile &Sender, quint16 DiskID, bool &Continue)>;
    using TRestoreFileEvent = std::function<void(TBackupFile &Sender, QString &Filename, qint32 FA,
                                                 bool &DoRestore)>;
    using TBackupErrorEvent = std::function<void(TBackupFile &Sender, qint32 Error,
                                                 const QString &ErrString)>;

    TBackupFile() = default;
    TBackupFile(const TBackupFile &) = delete;
    TBackupFile &operator=(const TBackupFile &) = delete;

    // --- settings ---
    QString Version() const { return QStringLiteral("3.00"); }
    void SetVersion(const QString &) {} // read-only
    QString BackupTitle() const { return m_titulo; }
    void SetBackupTitle(const QString &titulo) { m_titulo = titulo; }
    TBackupMode BackupMode() const { return m_modoBackup; }
    void SetBackupMode(TBackupMode modo); // bmIncremental also sets SetArchiveFlag
    TCompressionLevel CompressionLevel() const { return m_nivel; }
    void SetCompressionLevel(TCompressionLevel nivel) { m_nivel = nivel; }
    TRestoreMode RestoreMode() const { return m_modoRestaurar; }
    void SetRestoreMode(TRestoreMode modo) { m_modoRestaurar = modo; }
    // Size limit of one volume in bytes; 0: one volume of any size.
    qint32 MaxSize() const { return m_tamanioMaximo; }
    void SetMaxSize(qint32 bytes) { m_tamanioMaximo = bytes; }
    // Clear a file's archive attribute once it is in the archive (systems without the
    // attribute treat every file as having it set, and clear nothing).
    bool SetArchiveFlag() const { return m_quitarAtributo; }
    void SetSetArchiveFlag(bool valor) { m_quitarAtributo = valor; }
    bool RestoreFullPath() const { return m_rutaCompleta; }
    void SetRestoreFullPath(bool valor) { m_rutaCompleta = valor; }
    bool SaveFileID() const { return m_guardarLista; }
    void SetSaveFileID(bool valor) { m_guardarLista = valor; }
    // Key of the block cipher; empty (the default) leaves the blocks plain.  Blocks are
    // enciphered with Encripta_Buffer as written and deciphered with Desencripta_Buffer as read.
    QString Clave_Bloques() const { return m_clave; }
    void Fijar_Clave_Bloques(const QString &clave) { m_clave = clave; }

    // --- events ---
    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TBackupErrorEvent OnError;

    // --- operations ---
    // Writes a new archive (replacing a file of that name) from the files the patterns match:
    // file masks with an optional folder, a trailing " /s" searching all subfolders too.
    // True when the whole archive was written.
    bool Backup(const QStringList &patrones, const QString &archivo);
    // Restores the files of an archive into a folder, or to their stored paths when the folder
    // is empty.  True when no error occurred and nothing cancelled.  A missing archive gives
    // false at once, with no report.
    bool Restore(const QString &archivo, const QString &carpeta);
    // Reads the header: the title, the file count and the total size; with a list given and a
    // file list entry first in the archive, its lines.  True when read.
    bool GetArchiveTitle(const QString &archivo, QStringList *listaFicheros, QString &titulo);
    // Stops the running operation at its next check (between blocks and between files).
    void Cancelar() { m_continuar = false; }

    // --- state after an operation ---
    qint32 Ficheros_Archivo() const { return m_ficherosArchivo; } // from the header
    qint32 Ficheros_Procesados() const { return m_ficherosProcesados; }
    qint64 Tamanio_Total() const { return m_tamanioTotal; }       // from the header
    qint32 Ultimo_Error() const { return m_error; }
    bool Ocupado() const { return m_ocupado; }

private:
    class tEscritor;
    class tLector;
    struct tFicheroLista;
    struct tDestino;
    struct tRestaurado;

    bool Empezar_Operacion();
    void Terminar_Operacion();
    void Fijar_Error(qint32 codigo);
    bool Continuar() const { return m_continuar && m_error == beNinguno; }
    void Notificar_Progreso(const QString &fichero, TPercentage porcentaje);
    bool Pedir_Disco(int volumen);
    int Nivel_Zlib() const;

    QList<tFicheroLista> Listar_Ficheros_Backup(const QStringList &patrones,
                                                const QString &archivo) const;
    bool Escribir_Ficheros(tEscritor &escritor, const QList<tFicheroLista> &ficheros,
                           const QString &ficheroLista);
    bool Preparar_Totales(const QList<tFicheroLista> &ficheros, QTemporaryFile &lista);
    bool Restaurar_Entradas(tLector &lector, const QString &carpeta);
    bool Cerrar_Restaurado(tRestaurado &restaurado);
    bool Preparar_Restaurado(const QByteArray &nombre, quint32 fecha, const QString &carpeta,
                             tRestaurado &pendiente);
    QString Ruta_Destino(const QString &guardado, const QString &carpeta) const;
    bool Decidir_Restaurar(const QString &destino, quint32 fecha) const;
    void Leer_Lista_Ficheros(tLector &lector, QStringList &lineas);

    QString m_titulo;
    TBackupMode m_modoBackup = bmAll;
    TCompressionLevel m_nivel = clMax;
    TRestoreMode m_modoRestaurar = rmAll;
    qint32 m_tamanioMaximo = 0;
    bool m_quitarAtributo = false;
    bool m_rutaCompleta = false;
    bool m_guardarLista = false;
    QString m_clave;

    bool m_ocupado = false;
    bool m_continuar = true;
    qint32 m_error = beNinguno;
    qint32 m_ficherosArchivo = 0;
    qint32 m_ficherosProcesados = 0;
    qint64 m_tamanioTotal = 0;
    qint64 m_bytesHechos = 0;
};

} // namespace vandolin

/*
 * Path handling, wildcard listing, copying, deletion and drive classification for files and
 * folders. Listings go through entradas, which filters a folder's entries with coincideMascara,
 * and the copy and delete functions work on those lists. Copies that replace a target write beside
 * it first and swap it in afterwards. Secure deletion overwrites each file with zeros, then 0xFF
 * bytes, then random bytes, starting each pass at a different offset and forcing it to disk before
 * the next. recorrerLista runs a per-file action and a progress callback that can cancel the run.
 */
#include "shell/ComunFicheros.h"

#include "shell/Comun.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <exception>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vandolin {

namespace {

// Hidden and system entries are included so masks see every file, while "." and ".." are left out
// so recursion never revisits a folder or its parent.
const QDir::Filters todasLasEntradas =
    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// File-name wildcard match: "*" any run, "?" one character, case ignored, "*.*" everything.
bool coincideMascara(const QString &nombre, const QString &mascara)
{
    // An empty mask matches everything, like "*"; "*.*" also matches names without a dot.
    if (mascara.isEmpty() || mascara == QLatin1String("*") || mascara == QLatin1String("*.*"))
        return true;
    // estrella holds the last "*" seen and vuelta the name position it was tried from; on a
    // mismatch the star takes one more character and matching resumes after it. Example: "ab.txt"
    // against "*.txt": the star is met, "a" and then "b" fail against ".", n moves to 2, "."
    // matches and "txt" follows, ending with m equal to 5.
    int n = 0, m = 0, estrella = -1, vuelta = 0;
    while (n < nombre.size()) {
        if (m < mascara.size() && (mascara.at(m) == QLatin1Char('?')
                                   || mascara.at(m).toCaseFolded() == nombre.at(n).toCaseFolded())) {
            ++n;
            ++m;
        } else if (m < mascara.size() && mascara.at(m) == QLatin1Char('*')) {
            estrella = m++;
            vuelta = n;
        } else if (estrella >= 0) {
            m = estrella + 1;
            n = ++vuelta;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty remainder, so "abc" matches "abc*".
    while (m < mascara.size() && mascara.at(m) == QLatin1Char('*'))
        ++m;
    return m == mascara.size();
}

// Masks are trimmed and blank ones never match, so an empty exclusion list excludes nothing.
bool coincideAlguna(const QString &nombre, const QStringList &mascaras)
{
    for (const QString &mascara : mascaras)
        if (!mascara.trimmed().isEmpty() && coincideMascara(nombre, mascara.trimmed()))
            return true;
    return false;
}

// Entries of a folder whose name matches the mask, in name order.
QFileInfoList entradas(const QString &carpeta, const QString &mascara)
{
    QFileInfoList resultado;
    const QFileInfoList todas = QDir(carpeta).entryInfoList(todasLasEntradas, QDir::Name);
    for (const QFileInfo &fi : todas)
        if (coincideMascara(fi.fileName(), mascara))
            resultado << fi;
    return resultado;
}

// Only files directly in the folder, as absolute paths in name order; subfolders are not searched.
QStringList ficherosPlanos(const QString &carpeta, const QString &mascara)
{
    QStringList lista;
    for (const QFileInfo &fi : entradas(carpeta, mascara))
        if (fi.isFile())
            lista << fi.absoluteFilePath();
    return lista;
}

// A lone "/" is kept, so the root stays a path.
QString sinSeparadorFinal(QString ruta)
{
    while (ruta.size() > 1 && ruta.endsWith(QLatin1Char('/')))
        ruta.chop(1);
    return ruta;
}

// Equal normalized paths match first; otherwise canonical paths, which resolve links, are
// compared, and an empty canonical path (no such file) never matches.
bool mismoFichero(const QString &a, const QString &b)
{
    if (Normalizar_Ruta(a) == Normalizar_Ruta(b))
        return true;
    const QString ca = QFileInfo(a.trimmed()).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b.trimmed()).canonicalFilePath();
}

// Tries "<destino>.~0", ".~1" and so on until a name with no entry turns up.
QString nombreTemporalJunto(const QString &destino)
{
    for (int n = 0;; ++n) {
        const QString candidato = destino + QStringLiteral(".~%1").arg(n);
        if (!Existe_Entrada(candidato))
            return candidato;
    }
}

// Copies a file over any existing target.  The copy is made beside the target first, so a
// failed copy never costs the file that was there.
bool copiarSobre(const QString &origen, const QString &destino)
{
    if (!QFileInfo(origen).isFile())
        return false;
    // With no target the copy goes straight to it.
    if (!Existe_Entrada(destino))
        return QFile::copy(origen, destino);
    const QString temporal = nombreTemporalJunto(destino);
    // A partial temporary copy is removed, so nothing stray is left.
    if (!QFile::copy(origen, temporal)) {
        QFile::remove(temporal);
        return false;
    }
    // QFile::copy and rename do not overwrite, so the old target must go before the temporary
    // takes its name.
    if (!QFile::remove(destino)) {
        QFile::remove(temporal);
        return false;
    }
    if (QFile::rename(temporal, destino))
        return true;
    // When the rename fails, the temporary is copied into place and then removed; the result is
    // that copy's.
    const bool copiado = QFile::copy(temporal, destino);
    QFile::remove(temporal);
    return copiado;
}

void avisarCarpetaNoCreada(const QString &carpeta)
{
    Avisar(QString(), QStringLiteral("This folder could not be created:\r\r%1").arg(carpeta),
           TipoAviso::Error);
}

// State of one recursive copy: destinoRaiz is the top target, skipped when met inside the source;
// sobrescribir decides whether existing files are replaced; exclusiones are name masks skipped at
// every level, for files and folders alike.
struct CopiaCarpeta
{
    QString destinoRaiz;
    bool sobrescribir = false;
    QStringList exclusiones;

    // The mask applies only at this call's level; subfolders are copied with "*.*". Returns false
    // only when a folder cannot be created (after a message); failed file copies are not reported.
    bool copiar(const QString &origen, const QString &destino, const QString &mascara) const
    {
        if (!QDir().mkpath(destino)) {
            avisarCarpetaNoCreada(destino);
            return false;
        }
        for (const QFileInfo &fi : entradas(origen, mascara)) {
            if (coincideAlguna(fi.fileName(), exclusiones))
                continue;
            const QString objetivo = Unir_Ruta(destino, fi.fileName());
            if (fi.isDir()) {
                // A linked folder could lead back up the tree; the target, when it lies inside
                // the source, is not copied into itself.
                if (fi.isSymLink() || Misma_Carpeta(fi.absoluteFilePath(), destinoRaiz))
                    continue;
                if (!copiar(fi.absoluteFilePath(), objetivo, QStringLiteral("*.*")))
                    return false;
            } else if (!Existe_Entrada(objetivo)) {
                QFile::copy(fi.absoluteFilePath(), objetivo);
            } else if (sobrescribir) {
                copiarSobre(fi.absoluteFilePath(), objetivo);
            }
        }
        return true;
    }
};

// Flushes Qt's buffer and then has the system write the file's data to the device, so a pass
// reaches the disk before the next one overwrites it.
bool sincronizarDisco(QFile &fichero)
{
    if (!fichero.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(fichero.handle()) == 0;
#else
    return ::fsync(fichero.handle()) == 0;
#endif
}

constexpr int tamanioBloque = 65536;
// bounded(65436) gives offsets 0 to 65435, so the first block of a pass is at least 65536 - 65435
// = 101 bytes.
constexpr int limiteDesplazamiento = 65436;

// Built once per file: a zero block, a 0xFF block and a block filled with 16384 random 32-bit
// words.
struct BuffersBorrado
{
    QByteArray ceros{tamanioBloque, '\0'};
    QByteArray unos{tamanioBloque, '\xFF'};
    QByteArray aleatorio{tamanioBloque, Qt::Uninitialized};

    BuffersBorrado()
    {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(aleatorio.data()),
                                              tamanioBloque / int(sizeof(quint32)));
    }

    // Pass 1 uses zeros, pass 2 ones, and pass 3 and every later pass the same random block.
    const QByteArray &paraPasada(int pasada) const
    {
        return pasada == 1 ? ceros : pasada == 2 ? unos : aleatorio;
    }
};

// Writes one pass over the whole file: the first block from the offset to the buffer's end,
// then full buffers; pending painting runs at most every 3 seconds.
bool escribirPasada(QFile &fichero, const QByteArray &buffer, int desplazamiento, QElapsedTimer &reloj)
{
    // The size is taken before writing, so a pass overwrites exactly the existing bytes from the
    // start and never grows the file. Example: 200 bytes at offset 65400 write 136 bytes from the
    // buffer's tail, then 64 from its start.
    const qint64 tamanio = fichero.size();
    if (!fichero.seek(0))
        return false;
    qint64 escrito = 0;
    int inicio = desplazamiento;
    while (escrito < tamanio) {
        const qint64 bloque = qMin<qint64>(tamanioBloque - inicio, tamanio - escrito);
        if (fichero.write(buffer.constData() + inicio, bloque) != bloque)
            return false;
        escrito += bloque;
        inicio = 0;
        if (reloj.elapsed() >= 3000) {
            Procesar_Mensajes_Pendientes();
            reloj.restart();
        }
    }
    return true;
}

// Entries that no longer exist are skipped without failing. The percentage counts list positions:
// four files report 25, 50, 75 and 100. The run stops at the first failed action or when the
// callback sets cancelar; an empty list gives true.
template <typename Accion>
bool recorrerLista(const QStringList &ficheros, const ProgresoFicheros &progreso, Accion accion)
{
    for (int i = 0; i < ficheros.size(); ++i) {
        const QString &nombre = ficheros.at(i);
        if (!Existe_Entrada(nombre))
            continue;
        if (!accion(nombre))
            return false;
        bool cancelar = false;
        if (progreso)
            progreso(nombre, qRound(100.0 * (i + 1) / ficheros.size()), cancelar);
        if (cancelar)
            return false;
    }
    return true;
}

bool todosAPapelera(const QStringList &ficheros)
{
    bool ok = true;
    for (const QString &f : ficheros)
        ok = QFile::moveToTrash(f) && ok;
    return ok;
}

// File system type names, as QStorageInfo reports them, that count as network drives; Tipo_Unidad
// compares them in lower case.
const char *tiposRed[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "afs",
                          "ceph", "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2", "9p",
                          "fuse.rclone", "ncpfs", "coda"};

bool esTipoRed(const QByteArray &tipo)
{
    for (const char *t : tiposRed)
        if (tipo == t)
            return true;
    return false;
}

} // namespace

// A relative path is resolved against the current folder. cleanPath removes "." and ".." and drops
// a trailing "/", which is restored when the typed path had one. Example: "docs/../a/" becomes
// "<current folder>/a/". A blank path gives an empty text.
QString Normalizar_Ruta(const QString &ruta)
{
    const QString t = ruta.trimmed();
    if (t.isEmpty())
        return t;
    const bool separadorFinal = t.size() > 1 && t.endsWith(QLatin1Char('/'));
    QString r = QDir::cleanPath(QDir::isAbsolutePath(t) ? t : QDir::current().absoluteFilePath(t));
    if (separadorFinal && !r.endsWith(QLatin1Char('/')))
        r += QLatin1Char('/');
    return r;
}

QString Unir_Ruta(const QString &carpeta, const QString &nombre)
{
    // A blank folder returns the name unchanged, not made absolute.
    if (carpeta.trimmed().isEmpty())
        return nombre;
    return Normalizar_Ruta(carpeta + QLatin1Char('/') + nombre);
}

// Trailing separators are ignored, so "/a/b/" and "/a/b" are the same folder; links are not
// resolved.
bool Misma_Carpeta(const QString &a, const QString &b)
{
    return sinSeparadorFinal(Normalizar_Ruta(a)) == sinSeparadorFinal(Normalizar_Ruta(b));
}

bool Existe_Entrada(const QString &ruta)
{
    const QString t = ruta.trimmed();
    if (t.isEmpty())
        return false;
    const QFileInfo fi(t);
    // exists() follows links, so the isSymLink test lets a broken link still count as an entry.
    return fi.exists() || fi.isSymLink();
}

int Contar_Ficheros(const QString &carpeta, const QString &mascara)
{
    // A blank path, or one that is not a folder, gives 0.
    if (carpeta.trimmed().isEmpty() || !QFileInfo(carpeta.trimmed()).isDir())
        return 0;
    return int(ficherosPlanos(carpeta.trimmed(), mascara).size());
}

qint64 Tamanio_Fichero(const QString &fichero)
{
    QFile f(fichero);
    // Gives 0 both for an empty file and for one that cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.size() : 0;
}

void Listar_Ficheros(const QString &mascara, QStringList &lista, bool rutasCompletas,
                     bool incluirCarpetas, bool conExtension)
{
    const QString t = mascara.trimmed();
    const int barra = int(t.lastIndexOf(QLatin1Char('/')));
    const QString carpeta = barra < 0 ? QStringLiteral(".") : (barra == 0 ? QStringLiteral("/") : t.left(barra));
    const QString patron = barra < 0 ? t : t.mid(barra + 1);
    for (const QFileInfo &fi : entradas(carpeta, patron)) {
        if (!fi.isFile() && !(incluirCarpetas && fi.isDir()))
            continue;
        // completeBaseName drops only the last suffix; with full paths the joined path lacks it
        // too.
        const QString nombre = conExtension ? fi.fileName() : fi.completeBaseName();
        lista << (rutasCompletas ? Unir_Ruta(fi.absolutePath(), nombre) : nombre);
    }
}

TipoUnidad Tipo_Unidad(const QString &ruta)
{
    QString existente = Normalizar_Ruta(ruta);
    // Climbs to the nearest existing ancestor, so a path yet to be created still gets its drive;
    // when absolutePath stops changing, the search ends empty and gives SinRaiz.
    while (!existente.isEmpty() && !QFileInfo::exists(existente)) {
        const QString padre = QFileInfo(sinSeparadorFinal(existente)).absolutePath();
        existente = padre == existente ? QString() : padre;
    }
    if (existente.isEmpty())
        return TipoUnidad::SinRaiz;
    const QStorageInfo info(existente);
    if (!info.isValid())
        return TipoUnidad::Desconocida;
    const QByteArray tipo = info.fileSystemType().toLower();
    if (tipo == "iso9660" || tipo == "udf")
        return TipoUnidad::CdRom;
    if (esTipoRed(tipo))
        return TipoUnidad::Red;
    if (tipo == "tmpfs" || tipo == "ramfs")
        return TipoUnidad::RamDisk;
    if (Unidad_Extraible(existente))
        return TipoUnidad::Extraible;
    return TipoUnidad::Fija;
}

bool Copiar_Fichero(const QString &origen, const QString &destino, bool preguntar)
{
    // A file copied onto itself gives false without any question; with preguntar an existing
    // target is replaced only after confirmation.
    if (mismoFichero(origen, destino))
        return false;
    if (preguntar && Existe_Entrada(destino) && !Confirmar_Sobrescribir_Fichero(destino))
        return false;
    CursorEspera espera;
    return copiarSobre(origen, destino);
}

bool Copiar_Carpeta(const QString &origen, const QString &destino, const QString &mascara,
                    bool sobrescribir, const QString &exclusiones)
{
    // The same folder as source and target gives true with nothing copied.
    if (Misma_Carpeta(origen, destino))
        return true;
    CursorEspera espera;
    CopiaCarpeta copia;
    copia.destinoRaiz = destino;
    copia.sobrescribir = sobrescribir;
    // Exclusions come as one text split at ";".
    copia.exclusiones = Separar_Texto(exclusiones);
    try {
        return copia.copiar(origen, destino, mascara);
    } catch (const std::exception &) {
        Avisar(QString(),
               QStringLiteral("An error has occurred while copying files from the first folder to "
                              "the second folder:\r\r%1\r\r%2").arg(origen, destino),
               TipoAviso::Error);
        return false;
    }
}

bool Copiar_Ficheros_A_Carpeta(const QString &carpeta, const QString &mascara,
                               const QString &destino)
{
    CursorEspera espera;
    // Failing to create the target gives false with no message. Files are copied from carpeta's
    // top level only, replacing existing ones, and a failed copy does not stop the rest.
    if (!QDir().mkpath(destino))
        return false;
    bool ok = true;
    for (const QString &fichero : ficherosPlanos(carpeta, mascara))
        ok = copiarSobre(fichero, Unir_Ruta(destino, QFileInfo(fichero).fileName())) && ok;
    return ok;
}

bool Borrar_Ficheros(const QString &carpeta, const QString &mascara, bool aPapelera, bool seguro)
{
    CursorEspera espera;
    const QStringList ficheros = ficherosPlanos(carpeta, mascara);
    // No matching file counts as success.
    if (ficheros.isEmpty())
        return true;
    // Secure deletion and the trash together are refused before any file is touched.
    if (seguro && aPapelera) {
        Avisar(QString(),
               QStringLiteral("No se puede hacer un borrado total y enviar los ficheros borrados "
                              "a la papelera"),
               TipoAviso::Advertencia);
        return false;
    }
    bool ok;
    if (seguro)
        ok = Borrado_Seguro_Ficheros(ficheros, 3) && Borrar_Lista_Ficheros(ficheros);
    else if (aPapelera)
        ok = todosAPapelera(ficheros);
    else
        ok = Borrar_Lista_Ficheros(ficheros);
    if (!ok)
        Avisar(QString(),
               QStringLiteral("An error has occurred while deleting the following files:\r\r%1")
                   .arg(Unir_Ruta(carpeta, mascara)),
               TipoAviso::Error);
    return ok;
}

bool Borrado_Seguro_Fichero(QFile &fichero, int pasadas, const ProgresoPasadas &progreso)
{
    // Passes are clamped to 1 to 10. The file must be open for writing, and each pass starts at a
    // new offset that differs from the previous one. A cancel after a pass leaves the file partly
    // overwritten.
    const int total = qBound(1, pasadas, 10);
    const BuffersBorrado buffers;
    QElapsedTimer reloj;
    reloj.start();
    int desplazamientoAnterior = -1;
    for (int pasada = 1; pasada <= total; ++pasada) {
        int desplazamiento;
        do
            desplazamiento = int(QRandomGenerator::global()->bounded(limiteDesplazamiento));
        while (desplazamiento == desplazamientoAnterior);
        desplazamientoAnterior = desplazamiento;
        if (!escribirPasada(fichero, buffers.paraPasada(pasada), desplazamiento, reloj)
            || !sincronizarDisco(fichero))
            return false;
        Procesar_Mensajes_Pendientes();
        bool cancelar = false;
        if (progreso)
            progreso(pasada, total, cancelar);
        if (cancelar)
            return false;
    }
    return true;
}

bool Borrado_Seguro_Ficheros(const QStringList &ficheros, int pasadas,
                             const ProgresoFicheros &progreso)
{
    return recorrerLista(ficheros, progreso, [pasadas](const QString &nombre) {
        QFile f(nombre);
        // A file that cannot be opened for reading and writing stops the run with false; progress
        // is reported per file, not per pass.
        if (!f.open(QIODevice::ReadWrite))
            return false;
        const bool ok = Borrado_Seguro_Fichero(f, pasadas);
        f.close();
        return ok;
    });
}

bool Borrar_Lista_Ficheros(const QStringList &ficheros, const ProgresoFicheros &progreso)
{
    // Files are removed in list order, stopping at the first that cannot be removed.
    return recorrerLista(ficheros, progreso, [](const QString &nombre) { return QFile::remove(nombre); });
}

} // namespace vandolin

/*
 * Keeps the program's folder layout in one process-wide state record. Inicializar_Programa fixes
 * the program file, its folder and the multi-user and portable markers. Calcular_Carpeta_Usuario
 * picks the user folder from an EntornoPrograma, and Establecer_Carpeta_Usuario stores it. Every
 * settings, log, data and resource path is then built on demand from those stored folders, so
 * calls made before Inicializar_Programa see empty folders. Marker files sit beside the program,
 * with the same base name and their own extension.
 */
#include "shell/Programa.h"

#include "shell/Interaccion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

namespace vandolin {

namespace {

// Read by every accessor below. Inicializar_Programa fills all fields and clears carpetaUsuario,
// which only Establecer_Carpeta_Usuario sets to a value.
struct EstadoPrograma
{
    QString ficheroPrograma;
    QString carpetaPrograma;
    QString carpetaUsuario;
    bool multiusuario = false;
    bool portable = false;
};

EstadoPrograma &estado()
{
    // A function-local static is built on first use, so static-initialisation order across files
    // does not matter.
    static EstadoPrograma e;
    return e;
}

QString sinSeparadorFinal(QString ruta)
{
    // Strips every trailing slash or backslash but keeps a lone one, so "/a//" becomes "/a" and
    // "/" stays "/".
    while (ruta.size() > 1 && (ruta.endsWith('/') || ruta.endsWith('\\')))
        ruta.chop(1);
    return ruta;
}

// The program file's name with its extension replaced (an extensionless name gets it appended).
QString nombreConMarcador(const QString &ficheroPrograma, const QString &extension)
{
    const QFileInfo fi(ficheroPrograma);
    // completeBaseName drops only the last suffix. With ".pt", "/p/app.x" gives "/p/app.pt" and
    // "/p/a.b.x" gives "/p/a.b.pt".
    return fi.absolutePath() + '/' + fi.completeBaseName() + extension;
}

bool existeEntrada(const QString &ruta)
{
    const QFileInfo fi(ruta.trimmed());
    // The path is trimmed first. A symbolic link counts even when its target is gone, so a
    // dangling link still works as a marker.
    return fi.exists() || fi.isSymLink();
}

// Reads a small sysfs attribute, trimmed; empty when missing.
QString leerSysfs(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Trimming drops the trailing newline that sysfs attributes end with.
    return QString::fromLatin1(f.readAll()).trimmed();
}

} // namespace

QString Nombre_Producto() { return QStringLiteral("Vandolin"); }
QString Edicion_Producto() { return QStringLiteral("Home"); }
QString Titulo_Producto() { return Nombre_Producto() + ' ' + Edicion_Producto(); }
QString Texto_Version() { return QStringLiteral("2.10"); }
QString Carpeta_Fabricante() { return QStringLiteral("VandolinSoft"); }
QString Nombre_Fichero_Pak() { return Titulo_Producto() + QStringLiteral(".pak"); }
QString Fecha_Programa_Texto() { return QStringLiteral("2017-03-03"); }

EntornoPrograma Entorno_Sistema(const QStringList &argumentos)
{
    EntornoPrograma e;
    e.ficheroPrograma = QCoreApplication::applicationFilePath();
    e.argumentos = argumentos;
    e.carpetaDatosAplicacion = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Tests can replace this with their own predicate; Calcular_Carpeta_Usuario skips the
    // removable check when it is left empty.
    e.esExtraible = Unidad_Extraible;
    return e;
}

QString Nombre_Carpeta_Producto(bool multiusuario)
{
    QString titulo = Titulo_Producto();
    // Removes the edition word and then every blank from the title. A title "Name Ed" with edition
    // "Ed" gives maker/Name_Eng, or maker/NameMU_Eng when multi-user.
    titulo.remove(Edicion_Producto());
    titulo.remove(' ');
    return (Carpeta_Fabricante() + '/' + titulo + (multiusuario ? "MU" : "") + "_Eng").trimmed();
}

QString Calcular_Carpeta_Usuario(const EntornoPrograma &entorno, bool multiusuario)
{
    const QString carpetaPrograma = sinSeparadorFinal(QFileInfo(entorno.ficheroPrograma).absolutePath());
    // The first match wins, and each of these three cases keeps user files in the program folder:
    // first a portable marker beside the program, then a removable drive, then a first parameter
    // "local" in any case ("LOCAL" matches too).
    if (existeEntrada(nombreConMarcador(entorno.ficheroPrograma, ".pt")))
        return carpetaPrograma;
    if (entorno.esExtraible && entorno.esExtraible(carpetaPrograma))
        return carpetaPrograma;
    if (!entorno.argumentos.isEmpty() && entorno.argumentos.first().toLower() == QLatin1String("local"))
        return carpetaPrograma;
    // Otherwise the folder is the application-data root plus the product folder name, created with
    // any missing parents. cleanPath removes the doubled separator when the root already ends in
    // one.
    const QString carpeta = QDir::cleanPath(entorno.carpetaDatosAplicacion + '/'
                                            + Nombre_Carpeta_Producto(multiusuario));
    QDir().mkpath(carpeta);
    return carpeta;
}

void Inicializar_Programa(const EntornoPrograma &entorno)
{
    EstadoPrograma &e = estado();
    // Only marker files are tested and nothing is created. The user folder is cleared, so
    // Carpeta_Usuario falls back to the program folder until Establecer_Carpeta_Usuario runs.
    e.ficheroPrograma = QFileInfo(entorno.ficheroPrograma).absoluteFilePath();
    e.carpetaPrograma = sinSeparadorFinal(QFileInfo(e.ficheroPrograma).absolutePath());
    e.multiusuario = existeEntrada(nombreConMarcador(e.ficheroPrograma, ".mu"));
    e.portable = existeEntrada(nombreConMarcador(e.ficheroPrograma, ".pt"));
    e.carpetaUsuario.clear();
}

void Establecer_Carpeta_Usuario(const QString &carpeta)
{
    // An empty argument stays empty, which restores the fallback to the program folder.
    estado().carpetaUsuario = carpeta.isEmpty() ? QString() : sinSeparadorFinal(carpeta);
}

bool Es_Multiusuario() { return estado().multiusuario; }
bool Es_Portable() { return estado().portable; }
QString Fichero_Programa() { return estado().ficheroPrograma; }

QString Nombre_Programa(bool conExtension)
{
    const QFileInfo fi(estado().ficheroPrograma);
    return conExtension ? fi.fileName() : fi.completeBaseName();
}

QString Carpeta_Programa() { return estado().carpetaPrograma; }

QString Carpeta_Usuario()
{
    return estado().carpetaUsuario.isEmpty() ? estado().carpetaPrograma : estado().carpetaUsuario;
}

QString Carpeta_Datos() { return QDir(Carpeta_Usuario()).filePath(QStringLiteral("Datos")); }

QString Nombre_Con_Extension(const QString &extension)
{
    // "MyProg" with ".opc" gives "myprog.opc" and then "Myprog.opc". Fichero_Ubicaciones and
    // Fichero_Idioma instead keep the program name's own case.
    QString nombre = (Nombre_Programa(false) + extension).toLower();
    if (!nombre.isEmpty())
        nombre[0] = nombre[0].toUpper();
    return nombre;
}

QString Fichero_Opciones() { return QDir(Carpeta_Usuario()).filePath(Nombre_Con_Extension(".opc")); }
QString Fichero_Ubicaciones() { return QDir(Carpeta_Usuario()).filePath(Nombre_Programa(false) + ".ini"); }
QString Fichero_Errores() { return QDir(Carpeta_Usuario()).filePath(Nombre_Con_Extension("_Errores.txt")); }
QString Fichero_Idioma() { return QDir(Carpeta_Programa()).filePath(Nombre_Programa(false) + "_eng.dat"); }

QString Carpeta_Compartida()
{
    // Tried in order: a Shared folder beside the program folder, then the share tree under the
    // install prefix. The last resort is the current working directory, returned without checking
    // its contents.
    const QString junto = QDir::cleanPath(Carpeta_Programa() + "/../Shared");
    if (QFileInfo(junto).isDir())
        return junto;
    // The install root of this platform is the prefix above bin/: <prefix>/share/<maker>/Shared.
    const QString raiz = QDir::cleanPath(Carpeta_Programa() + "/../share/" + Carpeta_Fabricante() + "/Shared");
    if (QFileInfo(raiz).isDir())
        return raiz;
    return QDir::currentPath();
}

namespace {
// Looks for the named subfolder in the program folder, then in the shared folder. When neither
// exists it returns the program folder itself rather than a missing path.
QString carpetaRecursos(const QString &nombre)
{
    const QString propia = QDir(Carpeta_Programa()).filePath(nombre);
    if (QFileInfo(propia).isDir())
        return propia;
    const QString compartida = QDir(Carpeta_Compartida()).filePath(nombre);
    if (QFileInfo(compartida).isDir())
        return compartida;
    return Carpeta_Programa();
}
} // namespace

QString Carpeta_Iconos() { return carpetaRecursos(QStringLiteral("Icons")); }
QString Carpeta_Skins() { return carpetaRecursos(QStringLiteral("Skins")); }
QString Fichero_Skins() { return QDir(Carpeta_Skins()).filePath(QStringLiteral("FerrolixSoft.skinres")); }

QString Titulo_Programa()
{
    return Titulo_Producto() + (Es_Multiusuario() ? " Multiuser" : "") + ' ' + Texto_Version();
}

QString Titulo_Ventana_Principal(const QString &servidor)
{
    QString titulo = Titulo_Producto() + ' ' + Texto_Version();
    if (!servidor.isEmpty())
        titulo += " [" + servidor + ']';
    return titulo;
}

bool Tiene_Bases_Datos(const QString &carpeta)
{
    // Needed because a QDir on an empty path means the current directory, which would otherwise be
    // searched.
    if (carpeta.isEmpty())
        return false;
    const QDir dir(carpeta);
    // Either the container file or any file matching BD*.dat is enough, and the container is
    // tested first.
    if (QFileInfo(dir.filePath(Nombre_Fichero_Pak())).isFile())
        return true;
    // Database file names are matched without regard to case, as on the original file system.
    const QStringList bds = dir.entryList({QStringLiteral("BD*.dat")}, QDir::Files,
                                         QDir::NoSort);
    return !bds.isEmpty();
}

bool Comprobar_Carpeta_Datos()
{
    if (Tiene_Bases_Datos(Carpeta_Datos()))
        return true;
    // The message names the data folder; the two \r characters separate the sentence from the
    // path.
    Avisar(QString(),
           QStringLiteral("%1 can not find databases in this directory:\r\r%2")
               .arg(Titulo_Ventana_Principal(), Carpeta_Datos()),
           TipoAviso::Error);
    return false;
}

bool Unidad_Extraible(const QString &carpeta)
{
    const QStorageInfo info(carpeta);
    if (!info.isValid())
        return false;
    const QString dispositivo = QString::fromLocal8Bit(info.device());
    // Only mounts backed by a /dev node can be traced; anything else answers false.
    if (!dispositivo.startsWith(QLatin1String("/dev/")))
        return false;
    // /sys/class/block/<name> links into the device tree; a partition's parent holds "removable".
    const QString nombre = QFileInfo(QFileInfo(dispositivo).canonicalFilePath()).fileName();
    const QString enlace = "/sys/class/block/" + nombre;
    const QString real = QFileInfo(enlace).canonicalFilePath();
    if (real.isEmpty())
        return false;
    // A device whose sysfs path runs through a USB bus counts as removable without reading the
    // flag.
    if (real.contains(QLatin1String("/usb")))
        return true;
    // For a partition such as sdb1 the flag lives on the disk, which is the parent directory of
    // its sysfs path. A whole disk reads its own flag.
    const QString disco = QFileInfo(enlace + "/partition").exists() ? QFileInfo(real).absolutePath() : real;
    return leerSysfs(disco + "/removable") == QLatin1String("1");
}

QString Elegir_Carpeta(const QString &a, const QString &b)
{
    for (const QString &candidato : {a, b}) {
        // Each candidate is trimmed, and a path naming an existing file is replaced by that file's
        // folder. Relative paths resolve against the current directory.
        QString c = candidato.trimmed();
        const QFileInfo fi(c);
        if (fi.isFile())
            c = fi.absolutePath();
        if (!c.isEmpty() && QFileInfo(c).isDir())
            return QDir(c).absolutePath() + '/';
    }
    // Reached when neither candidate named an existing folder.
    return QDir(Carpeta_Usuario()).absolutePath() + '/';
}

} // namespace vandolin

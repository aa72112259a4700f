/*
 * Maps module and upgrade-slot numbers to table names, finds the two temporary folders and
 * prepares, empties or removes them, and passes on the table passwords from the secrets settings.
 * Both folders hang off Carpeta_Base_Temporales. It reads an environment that
 * Fijar_Entorno_Temporales can replace for the rest of the process. The folder helpers treat a
 * missing folder as already empty or already removed.
 */
#include "data/NombresBd.h"

#include "data/EstructuraBd.h"
#include "settings/Secretos.h"
#include "shell/ComunFicheros.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace vandolin {

namespace {

// Function-local static, so the override exists before its first use. It stays empty until
// Fijar_Entorno_Temporales stores an environment.
std::optional<EntornoPrograma> &entornoTemporales()
{
    static std::optional<EntornoPrograma> e;
    return e;
}

EntornoPrograma entornoEnUso()
{
    // A stored environment wins over the system default and is used whole, so both its data root
    // and its drive test apply.
    if (entornoTemporales())
        return *entornoTemporales();
    EntornoPrograma e;
    e.carpetaDatosAplicacion = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    e.esExtraible = Unidad_Extraible;
    return e;
}

const QString NombreTemp = QStringLiteral("Temp");
const QString NombreDatosTemp = QStringLiteral("DatosTemp");

QString carpetaTemporal(const QString &nombre)
{
    return Unir_Ruta(Carpeta_Base_Temporales(), nombre);
}

bool vaciar(const QString &carpeta)
{
    // A missing folder has nothing to empty and counts as success.
    if (!QFileInfo(carpeta).isDir())
        return true;
    Borrar_Ficheros(carpeta, QStringLiteral("*.*"));
    // Success is judged by recounting, so a file that the deletion helper could not remove makes
    // the result false.
    return Contar_Ficheros(carpeta, QStringLiteral("*.*")) == 0;
}

bool preparar(const QString &carpeta)
{
    if (QFileInfo(carpeta).isDir())
        return vaciar(carpeta);
    // mkpath also creates missing parents, and the isDir check confirms that the path ended up as
    // a directory.
    return QDir().mkpath(carpeta) && QFileInfo(carpeta).isDir();
}

bool eliminar(const QString &carpeta)
{
    if (!QFileInfo(carpeta).isDir())
        return true;
    // Its result is ignored: rmdir fails anyway while a file remains, so the folder stays and the
    // call returns false.
    vaciar(carpeta);
    return QDir().rmdir(carpeta);
}

} // namespace

QString Nombre_Bd_Funcion(int funcion)
{
    switch (funcion) {
    case Funcion::Mascotas: return QString::fromLatin1(Tablas::BdMascotas);
    case Funcion::Diario:
    case Funcion::Fotos: return QString::fromLatin1(Tablas::BdPpal);
    case Funcion::Especies: return QString::fromLatin1(Tablas::BdEspecies);
    case Funcion::Razas: return QString::fromLatin1(Tablas::BdRazas);
    case Funcion::Paises: return QString::fromLatin1(Tablas::BdPaises);
    case Funcion::Eventos:
    case Funcion::Sexos: return QString::fromLatin1(Tablas::BdGrupos);
    case Funcion::Agenda: return QString::fromLatin1(Tablas::BdAgenda);
    default: return QString();
    }
}

QString Nombre_Bd_Ranura(int ranura)
{
    // Out-of-range slots give an empty name instead of reaching some other module number.
    if (ranura < 0 || ranura >= NumRanurasBd)
        return QString();
    // Slot n is module n + 1, so slot 0 asks Nombre_Bd_Funcion for module 1.
    return Nombre_Bd_Funcion(ranura + 1);
}

void Fijar_Entorno_Temporales(const EntornoPrograma &entorno)
{
    entornoTemporales() = entorno;
}

QString Carpeta_Base_Temporales()
{
    const EntornoPrograma entorno = entornoEnUso();
    // An empty drive test counts as not removable, so the user folder is used.
    if (entorno.esExtraible && entorno.esExtraible(Carpeta_Programa()))
        return Unir_Ruta(entorno.carpetaDatosAplicacion, Nombre_Carpeta_Producto(Es_Multiusuario()));
    return Carpeta_Usuario();
}

QString Carpeta_Temp() { return carpetaTemporal(NombreTemp); }
QString Carpeta_Datos_Temp() { return carpetaTemporal(NombreDatosTemp); }

bool Preparar_Carpeta_Temp() { return preparar(Carpeta_Temp()); }
bool Preparar_Carpeta_Datos_Temp() { return preparar(Carpeta_Datos_Temp()); }
bool Vaciar_Carpeta_Temp() { return vaciar(Carpeta_Temp()); }
bool Vaciar_Carpeta_Datos_Temp() { return vaciar(Carpeta_Datos_Temp()); }
bool Eliminar_Carpeta_Temp() { return eliminar(Carpeta_Temp()); }
bool Eliminar_Carpeta_Datos_Temp() { return eliminar(Carpeta_Datos_Temp()); }

QString Clave_Tablas() { return Secreto(tSecreto::ClaveTablas); }
QString Clave_Tablas_Antigua() { return Secreto(tSecreto::ClaveTablasAntigua); }

} // namespace vandolin

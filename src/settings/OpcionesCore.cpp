/*
 * Turns what the Options window's controls hold into settings records, and carries out the record
 * side of the password commands. The helpers work on their own, with two exceptions:
 * Guardar_Servidor builds the address through Direccion_Desde_Mascara, and
 * Restaurar_Opciones_Guardadas reuses Quitar_Password_Registro and calls the vaciarAlmacen hook of
 * the single shared services object, which the security unit fills.
 */
#include "settings/OpcionesCore.h"

#include "shell/Excepcion.h"

#include <QHash>
#include <QRegularExpression>

namespace vandolin {

int Contexto_Ayuda_Pagina_Opciones(const QString &pagina)
{
    // Built once, on the first call; a name that is not in the table falls to the default given to
    // value().
    static const QHash<QString, int> contextos = {
        {QLatin1String(PaginaServidor), 41102},   {QLatin1String(PaginaGeneral), 4110},
        {QLatin1String(PaginaVentanas), 4112},    {QLatin1String(PaginaApariencia), 4113},
        {QLatin1String(PaginaDirectorios), 4114}, {QLatin1String(PaginaInicio), 4120},
        {QLatin1String(PaginaSeguridad), 4150},
    };
    return contextos.value(pagina, 4105);
}

qint32 Pixels_Imagen_Desde_Texto(const QString &texto)
{
    bool ok = false;
    const qint32 valor = texto.trimmed().toInt(&ok);
    // Examples: " 100 " gives 100, "10" gives 32 and "abc" gives 32.
    return ok && valor >= MinimoPixelsImagen ? valor : MinimoPixelsImagen;
}

QString Direccion_Desde_Mascara(const QString &texto)
{
    QString limpio = texto;
    // Spaces and underscores are dropped before the digit test, so a mask left with only those
    // characters gives an empty address.
    limpio.remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    if (!limpio.contains(QRegularExpression(QStringLiteral("\\d"))))
        return QString();
    return Rellenar_Direccion(limpio);
}

void Guardar_Servidor(trServidor &servidor, const QString &host, const QString &direccion,
                      const QString &puerto, const QString &usuario, bool internet)
{
    servidor.NombreOrdenador = host.trimmed();
    servidor.DireccionIP = Direccion_Desde_Mascara(direccion);
    bool ok = false;
    const int valor = puerto.trimmed().toInt(&ok);
    // Any text that is not a whole number, such as "80x" or "", stores port 0.
    servidor.Puerto = ok ? valor : 0;
    servidor.Usuario = usuario;
    // The password is never taken from the window, so each save leaves it empty.
    servidor.Password.clear();
    servidor.TipoConexion = internet ? 6 : 0;
}

void Propagar_Fuente_General(const trFuente &general, trFuente *const pantalla[5])
{
    // All five pointers must be non-null; nothing is checked before they are used.
    for (int i = 0; i < 5; ++i) {
        pantalla[i]->Nombre = general.Nombre;
        pantalla[i]->JuegoCaracteres = general.JuegoCaracteres;
    }
}

void Quitar_Password_Registro(trOpciones &o)
{
    o.PasswordRecordada = false;
    o.EmpaquetarDatos = false;
    o.PasswordGeneral = false;
    o.PasswordRestaurar = false;
    o.PasswordOpciones = false;
}

void Restaurar_Opciones_Guardadas(trOpciones &opciones, const trOpciones &copia)
{
    opciones = copia;
    // The restored copy still has a password, so the record and the store are left as the copy
    // gives them.
    if (opciones.PasswordRecordada)
        return;
    Quitar_Password_Registro(opciones);
    // With no hook set, only the record is cleared.
    if (const auto &vaciar = Servicios_Password_Opciones().vaciarAlmacen)
        vaciar();
}

tServiciosPasswordOpciones &Servicios_Password_Opciones()
{
    // Function-local static: a single instance for the whole program, built on first use, which
    // callers fill and read by reference.
    static tServiciosPasswordOpciones servicios;
    return servicios;
}

} // namespace vandolin

/*
 * Connects the password logic to the program's hooks and dialogs. Registrar_Seguridad fills the
 * hooks; they then call the wrappers here, which read the current settings and the session store
 * and pass them to the password code. One static attempt state is shared by every engine password
 * request until Reiniciar_Peticion_Clave or a successful typed password resets it.
 */
#include "security/RegistroSeguridad.h"

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "security/AvisoDatosInseguros.h"
#include "security/PackDatos.h"
#include "security/PalabraAccesoCore.h"
#include "security/Password.h"
#include "security/ProgresoPackDatos.h"
#include "security/Seguridad.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QDir>
#include <QRandomGenerator>

#include <stdexcept>

namespace vandolin {

namespace {

// Shared across calls so the two-entry limit counts over the engine's repeated requests, not per
// call.
tEstadoPeticionClave &estadoPeticion()
{
    static tEstadoPeticionClave estado;
    return estado;
}

QString passwordTablasActual() { return Password_Tablas_Actual(Opciones(), Es_Multiusuario()); }

void avisarNoValida() { Avisar(QString(), QStringLiteral("The password is not valid"), TipoAviso::Advertencia); }

} // namespace

bool Pedir_Password_Programa(const QString &titulo)
{
    // The entry is checked by enciphering it under the program key and comparing it with the
    // current table password. When no table password is known, any entry is accepted.
    return Pedir_Password(titulo, passwordTablasActual(), 2, Clave_Programa()).has_value();
}

bool Comprobar_Opciones_Seguridad(const QString &titulo, bool preguntar)
{
    if (!preguntar) {
        Fijar_Almacen_Password(QString());
        return true;
    }
    const auto password = Pedir_Password(titulo, passwordTablasActual(), 2, Clave_Programa());
    if (!password)
        return false;
    Fijar_Almacen_Password(Almacen_De_Password_Tablas(Password_Tablas_De(*password)));
    return true;
}

void Reiniciar_Peticion_Clave() { estadoPeticion() = tEstadoPeticionClave(); }

// The key is added to the connection in any case; the typed password only becomes the session's
// password after the table file is seen to open with it. That success also resets the counter, so
// a later request starts again with two entries.
bool Atender_Peticion_Clave_Sesion(tConexionSqlCipher &conexion, const QString &tabla)
{
    tPeticionClave peticion;
    peticion.passwordGeneral = Opciones().PasswordGeneral;
    peticion.almacen = Almacen_Password();
    peticion.pedir = [](const QString &titulo) { return Pedir_Password(titulo); };
    peticion.avisarNoValida = avisarNoValida;
    tEstadoPeticionClave &estado = estadoPeticion();
    const std::optional<QString> respuesta = Atender_Peticion_Clave(estado, peticion);
    if (!respuesta)
        return false;
    if (!respuesta->isEmpty()) {
        conexion.Agregar_Clave(*respuesta);
        // The tables open with the typed password: it becomes the session's password.
        if (!estado.tecleada.isEmpty() && Password_Abre_Fichero(conexion.Fichero_Tabla(tabla), *respuesta)) {
            Recordar_Password_Tecleada(Opciones(), estado.tecleada);
            Reiniciar_Peticion_Clave();
        }
    }
    return true;
}

bool Reencriptar_Datos()
{
    TFormModuloDatos *datos = FormModuloDatos();
    CursorEspera espera;
    if (datos)
        datos->Cerrar_Bases_Datos_Permanentes();
    const trOpciones &o = Opciones();
    // Without a program password the tables go back to the fixed table password. The databases are
    // reopened whether or not re-protection worked; on failure the earlier passwords are kept, as
    // they may still be on the tables.
    const QString nueva = Hay_Password(o) ? passwordTablasActual() : Clave_Tablas();
    const bool hecho = !nueva.isEmpty()
                       && Reproteger_Tablas(Carpeta_Datos(), nueva, Passwords_Tablas_Conocidas(o, false));
    if (hecho)
        Olvidar_Passwords_Anteriores();
    else
        Avisar(QString(), QStringLiteral("The main tables could not be protected with the new password; they keep "
                                         "the password they had.\r\rThe error has been written to the error log."),
               TipoAviso::Error);
    if (datos)
        datos->Abrir_Bases_Datos(true);
    return hecho;
}

void Empaquetar_Datos_Al_Cerrar()
{
    const trOpciones &o = Opciones();
    if (!o.EmpaquetarDatos)
        return;
    const QString tablas = passwordTablasActual();
    // This covers an empty table password as well as a one-character one.
    if (tablas.size() < 2) {
        // Without a known password nothing could ever open the container: the files stay.
        Anotar_Error(std::runtime_error("no program password is known in this session"),
                     QStringLiteral("Error Empaqueta_Datos"));
        return;
    }
    TFormProgresoPackDatos progreso;
    tOpcionesEmpaquetar opciones;
    opciones.carpeta = Carpeta_Datos();
    opciones.passwordTablas = tablas;
    opciones.progreso = &progreso;
    opciones.cerrarSesiones = [] {
        if (TFormModuloDatos *datos = FormModuloDatos())
            datos->Cerrar_Bases_Datos_Permanentes();
    };
    EmpaquetarDatos(true, opciones);
}

// Each ".dat" file must open with one of the candidates: the given table password, either fixed
// one, or none (unencrypted). Other files are ignored, and a folder without ".dat" files passes.
bool Ficheros_Datos_Abren(const QString &carpeta, const QString &passwordTablas)
{
    const QStringList candidatas{passwordTablas, Clave_Tablas(), Clave_Tablas_Antigua(), QString()};
    for (const QFileInfo &info : Ficheros_Datos(carpeta)) {
        if (info.suffix().compare(QStringLiteral("dat"), Qt::CaseInsensitive) != 0)
            continue;
        const bool abre = std::any_of(candidatas.begin(), candidatas.end(), [&info](const QString &c) {
            return Password_Abre_Fichero(info.filePath(), c);
        });
        if (!abre)
            return false;
    }
    return true;
}

bool Desempaquetar_Al_Iniciar()
{
    tOpcionesDesempaquetar opciones;
    opciones.carpeta = Carpeta_Datos();
    opciones.pedirPassword = [] {
        return Pedir_Password(QStringLiteral("Access to \"%1\" data").arg(Titulo_Producto()));
    };
    opciones.comprobarFicheros = Ficheros_Datos_Abren;
    TFormProgresoPackDatos progreso;
    // No closing pause at start-up, unlike the packing window.
    progreso.Poner_Pausa_Cierre(0);
    opciones.progreso = &progreso;
    const tDesempaquetado r = Desempaquetar_Datos(opciones);
    if (r.resultado == tResultadoDesempaquetar::Restaurados) {
        Fijar_Almacen_Password(Almacen_De_Password_Tablas(r.passwordTablas));
        Opciones().PasswordRecordada = true;
    }
    return r.Puede_Seguir();
}

void Registrar_Seguridad()
{
    // The default zone is the filler of one random character, so it holds no password until one is
    // set.
    Registrar_Defectos_Opciones([](trOpciones &o, const QSize &) {
        o.ZonaPassword = Relleno_ZonaPassword(char(QRandomGenerator::global()->bounded(256)));
    });
    Registrar_Al_Escribir_Opciones([](const trOpciones &o) { Actualizar_Almacen_Desde_Zona(o, Es_Multiusuario()); });
    Servicios_Estructura().clavesAdicionales = [] { return Passwords_Tablas_Conocidas(Opciones(), Es_Multiusuario()); };
    Servicios_Modulo_Datos().pedirClaveTabla = Atender_Peticion_Clave_Sesion;

    tServiciosPrincipal &s = Servicios_Principal();
    s.pedirPassword = Pedir_Password_Programa;
    s.avisoDatosInseguros = [] { return Mostrar_Aviso_Datos_Inseguros(); };
    s.reencriptarDatos = [] { Reencriptar_Datos(); };
    s.empaquetarDatos = Empaquetar_Datos_Al_Cerrar;
}

} // namespace vandolin

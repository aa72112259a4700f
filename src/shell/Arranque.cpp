#include "shell/Arranque.h"

#include "data/EstructuraBd.h"
#include "data/FormEstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "grids/BuscarTexto.h"
#include "grids/Config.h"
#include "grids/ConfigBarras.h"
#include "grids/UtilDevExpress.h"
#include "media/EditarDocRtf.h"
#include "media/EditarHojaCalc.h"
#include "media/QRepPreview.h"
#include "media/VerImagenes.h"
#include "media/VerMemo.h"
#include "modules/Agenda.h"
#include "network/ConexionServidor.h"
#include "safety/HacerBackup.h"
#include "safety/ReindexarBD.h"
#include "security/PalabraAccesoCore.h"
#include "security/RegistroSeguridad.h"
#include "modules/Modulos.h"
#include "modules/TablasAuxiliares.h"
#include "data/NombresBd.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Traductor.h"
#include "shell/ArranqueCore.h"
#include "shell/Avisos.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/FormBase.h"
#include "shell/InstanciaUnica.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"
#include "settings/Opciones.h"
#include "shell/FormComun.h"
#include "shell/Splash.h"
#include "tools/TapiDialer.h"
#include "tools/TapiDialerEscritorio.h"
#include "tools/BotonCalculadora.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace vandolin {

namespace {

QSize Tamano_Pantalla()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla ? pantalla->size() : QSize(1024, 768);
}

// The program's main window.  Closing it ends the program: a window hidden in the tray must not
// count as the last window closed, so the end comes from the window itself.
TFormPrincipal *Crear_Ventana_Principal(const ResultadoLecturaOpciones &lectura)
{
    QApplication::setQuitOnLastWindowClosed(false);
    auto *ventana = new TFormPrincipal;
    ventana->Fijar_Datos_Arranque(lectura.actualizada);
    QObject::connect(ventana, &TFormPrincipal::programaCerrado, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return ventana;
}

// A later copy tells the user and asks the running one to come forward.  It touches no file.
bool Es_Segunda_Copia(InstanciaUnica &instancia)
{
    if (instancia.Crear())
        return false;
    Avisar(Titulo_Programa(), QStringLiteral("The program is already running."), TipoAviso::Advertencia);
    instancia.Avisar_Propietario();
    return true;
}

void Fijar_Valores_Iniciales(const QStringList &argumentos)
{
    const EntornoPrograma entorno = Entorno_Sistema(argumentos);
    Establecer_Carpeta_Usuario(Calcular_Carpeta_Usuario(entorno, Es_Multiusuario()));
    Fijar_Entorno_Temporales(entorno);
    QDir::setCurrent(Carpeta_Usuario());
}

// Brings local tables written by an older version up to date; the backup question is put at
// most once over both steps.
void Comprobar_Estructura_Datos()
{
    if (Es_Multiusuario())
        return;
    const bool preguntado = Actualizar_Version_Datos(Carpeta_Datos(), true, tAccionBackup());
    Actualizar_Estructura_Bds(Carpeta_Datos(), !preguntado, true, tAccionBackup());
}

// After a successful start: the top-up copy of database files that an update added.
bool Completar_Datos_Locales()
{
    if (Es_Multiusuario() || Datos_Al_Dia())
        return true;
    return Completar_Datos();
}

// The module windows and the main window reach the data module through their hooks.
void Conectar_Modulo_Datos(TFormModuloDatos &datos)
{
    Registrar_Modulos();
    tServiciosPrincipal &s = Servicios_Principal();
    s.abrirDatos = [&datos] { return datos.Bases_Datos_Abiertas() || datos.Abrir_Bases_Datos(true); };
    s.cerrarDatos = [&datos] { datos.Cerrar_Bases_Datos_Permanentes(); };
}

// The commands and shared services that windows of other subsystems give the main window and
// each other.
void Conectar_Servicios_Ventanas(TFormPrincipal *principal)
{
    Registrar_Comun();
    Registrar_Calculadora(principal);
    Registrar_Marcador_Telefono();
    Servicios_Comun().llamarTelefono = [](const QString &parte, const QString &numero) {
        Llamar_Telefono(numero, parte);
    };
    Servicio_Llamar_Telefono() = [](const QString &numero, const QString &nombre) { Llamar_Telefono(numero, nombre); };
    Registrar_Tablas_Auxiliares();
    Registrar_Opciones();
    Registrar_Backup();
    Registrar_Mantenimiento();
    Servicios_Principal().passwordSesion = Almacen_Password;
    Registrar_Visor_Imagenes();
    Registrar_Procesador();
    Fijar_Enganche_Grid(Enganchar_Configuracion_Grid);
    Registrar_Configuraciones();
    Registrar_Config_Barras();
    Registrar_Busqueda();
    Registrar_Hoja_Calculo();
    // The main window's spreadsheet command edits workbooks on disk.
    Servicios_Principal().hojaCalculo = [] { Editar_HojaCalc(tParametrosHojaCalc()); };
    if (Es_Multiusuario())
        Registrar_Red();
    Servicios_Informes().textoCabecera = [] { return FormComun() ? FormComun()->Texto_Cabecera_Informes() : QString(); };
    Servicios_Informes().textoPie = [] { return FormComun() ? FormComun()->Texto_Pie_Informes() : QString(); };
}

} // namespace

int Ejecutar_Programa(QApplication &app)
{
    const QStringList argumentos = app.arguments().mid(1);
    Normalizar_Locale();
    Inicializar_Programa(Entorno_Sistema(argumentos));
    Instalar_Avisos();
    Instalar_Pila_Cursores();
    Instalar_Ventana_Estructura();
    Registrar_Tablas_Programa();

    InstanciaUnica instancia(InstanciaUnica::Nombre_Para(Titulo_Producto()));
    if (Es_Segunda_Copia(instancia))
        return 0;

    Fijar_Valores_Iniciales(argumentos);
    // The password's settings defaults are registered before the settings are read.
    Registrar_Seguridad();
    const ResultadoLecturaOpciones lectura = Leer_Opciones(Tamano_Pantalla());
    Aplicar_Opciones(Tamano_Pantalla().width());
    const trOpciones &op = Opciones();
    Aplicar_Ajustes_Inicio_Ventanas(op.PosicionVentanas, op.EdicionLookup, op.FiltroLookup,
                                    op.GridsBold, op.Skin);

    Mostrar_Splash(Titulo_Programa());
    TFormPrincipal *principal = nullptr;
    std::unique_ptr<TFormComun> comun;
    {
        CursorEspera espera;
        principal = Crear_Ventana_Principal(lectura);
        comun = std::make_unique<TFormComun>();
        Conectar_Servicios_Ventanas(principal);
    }
    QObject::connect(&instancia, &InstanciaUnica::peticionRestaurar, principal,
                     &TFormPrincipal::Atender_Peticion_Restaurar);
    std::unique_ptr<TFormModDatosAux> datosAux;
    std::unique_ptr<TFormModuloDatos> datos;
    {
        CursorEspera espera;
        datosAux = std::make_unique<TFormModDatosAux>();
        datos = std::make_unique<TFormModuloDatos>(*datosAux);
        // The data modules' field labels (the grids' column captions) in the program's language.
        Traducir_Modulo_Datos(datosAux.get());
        Traducir_Modulo_Datos(datos.get());
        Conectar_Modulo_Datos(*datos);
        Servicios_Modulo_Datos().reparar = [] { Mantenimiento_Bd(false); };
        // A memo control gets the shared memo menu and the memo viewer on double click.
        const auto menuMemo = Servicios_Modulo_Datos().prepararMemo;
        Registrar_Visor_Memo();
        const auto visorMemo = Servicios_Modulo_Datos().prepararMemo;
        Servicios_Modulo_Datos().prepararMemo = [menuMemo, visorMemo](QObject *control) {
            if (menuMemo)
                menuMemo(control);
            visorMemo(control);
        };
    }
    Esperar_Splash();

    // Data packed into the encrypted container at the last close is unpacked before anything
    // looks at the data folder; without it the program cannot go on.
    bool correcto = Es_Multiusuario()
        || (Desempaquetar_Al_Iniciar() && Preparar_Datos_Locales(lectura.obsoleta, Opciones().VersionDatos));
    if (correcto && !Es_Multiusuario())
        correcto = datos->Abrir_Bases_Datos(false) && !datos->Fin_Programa_Pedido();
    int resultado = 1;
    if (correcto && Completar_Datos_Locales()) {
        principal->setWindowTitle(Titulo_Ventana_Principal());
        // The main window's first show runs the structure check before its post-start work.
        Servicios_Principal().comprobarEstructura = Comprobar_Estructura_Datos;
        principal->show();
        resultado = app.exec();
        Escribir_Opciones();
    }
    delete principal;
    comun.reset();
    Servicios_Principal().abrirDatos = nullptr;
    Servicios_Principal().cerrarDatos = nullptr;
    datos.reset();
    datosAux.reset();
    Liberar_Splash();
    instancia.Destruir();
    return resultado;
}

} // namespace vandolin

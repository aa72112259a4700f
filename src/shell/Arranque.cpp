#include "shell/Arranque.h"

#include "data/EstructuraBd.h"
#include "data/FormEstructuraBd.h"
#include "data/NombresBd.h"
#include "settings/AlmacenOpciones.h"
#include "shell/ArranqueCore.h"
#include "shell/Avisos.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/FormBase.h"
#include "shell/InstanciaUnica.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "shell/Splash.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

namespace vandolin {

namespace {

QSize Tamano_Pantalla()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla ? pantalla->size() : QSize(1024, 768);
}

// The main window stands here until the program's own main window takes its place.
QMainWindow *Crear_Ventana_Principal()
{
    auto *ventana = new tFormBase<QMainWindow>;
    ventana->setObjectName(QStringLiteral("FormPrincipal"));
    ventana->setWindowTitle(Titulo_Ventana_Principal());
    ventana->resize(900, 600);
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

// Brings the window back from minimised or hidden, or to the front.
void Restaurar_Ventana(QWidget *ventana)
{
    if (ventana->isMinimized())
        ventana->showNormal();
    else if (!ventana->isVisible())
        ventana->show();
    ventana->raise();
    ventana->activateWindow();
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
    const ResultadoLecturaOpciones lectura = Leer_Opciones(Tamano_Pantalla());
    Aplicar_Opciones(Tamano_Pantalla().width());
    const trOpciones &op = Opciones();
    Aplicar_Ajustes_Inicio_Ventanas(op.PosicionVentanas, op.EdicionLookup, op.FiltroLookup,
                                    op.GridsBold, op.Skin);

    Mostrar_Splash(Titulo_Programa());
    QMainWindow *principal = nullptr;
    {
        CursorEspera espera;
        principal = Crear_Ventana_Principal();
    }
    QObject::connect(&instancia, &InstanciaUnica::peticionRestaurar, principal,
                     [principal] { Restaurar_Ventana(principal); });
    Esperar_Splash();

    const bool correcto = Es_Multiusuario() || Preparar_Datos_Locales(lectura.obsoleta, Opciones().VersionDatos);
    int resultado = 1;
    if (correcto && Completar_Datos_Locales()) {
        principal->setWindowTitle(Titulo_Ventana_Principal());
        principal->show();
        Comprobar_Estructura_Datos();
        resultado = app.exec();
        Escribir_Opciones();
    }
    delete principal;
    Liberar_Splash();
    instancia.Destruir();
    return resultado;
}

} // namespace vandolin

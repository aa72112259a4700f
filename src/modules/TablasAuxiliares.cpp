/*
 * Builds the list windows and edit dialogs of the lookup tables and the Agenda by module number,
 * and hooks the modal opener into the main window's services. Nuevo_Valor_Lookup joins both halves
 * for a drop-down list: it opens the table's edit dialog in add mode with the typed text, then
 * selects the saved record or goes back to the previous key. The right to add is checked first, so
 * without it the dialog never opens.
 */
#include "modules/TablasAuxiliares.h"

#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "modules/Agenda.h"
#include "modules/EditarAgenda.h"
#include "modules/EditarEspecie.h"
#include "modules/EditarGrupo.h"
#include "modules/EditarPais.h"
#include "modules/EditarRaza.h"
#include "modules/Especies.h"
#include "modules/Grupos.h"
#include "modules/Paises.h"
#include "modules/Razas.h"
#include "shell/FormMdi.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

namespace vandolin {

std::unique_ptr<tFormTablaAuxiliar> Crear_Ventana_Tabla(int funcion, QWidget *propietario)
{
    // Without the data module no window is built, and callers get null just as for a number with
    // no window.
    if (!FormModuloDatos())
        return nullptr;
    switch (funcion) {
    case Funcion::Especies: return std::make_unique<TFormEspecies>(propietario);
    case Funcion::Razas: return std::make_unique<TFormRazas>(propietario);
    case Funcion::Paises: return std::make_unique<TFormPaises>(propietario);
    case Funcion::Eventos:
    // Events and sexes share one window class, which takes the number to know which table it
    // shows.
    case Funcion::Sexos: return std::make_unique<TFormGrupos>(propietario, funcion);
    case Funcion::Agenda: return std::make_unique<TFormAgenda>(propietario);
    default: return nullptr;
    }
}

void Abrir_Modulo_Modal(int funcion)
{
    // release hands ownership to Mostrar_Modal, which frees the window once it has closed; an
    // unknown number opens nothing.
    if (std::unique_ptr<tFormTablaAuxiliar> ventana = Crear_Ventana_Tabla(funcion, Ventana_Principal()))
        Mostrar_Modal(ventana.release());
}

void Registrar_Tablas_Auxiliares()
{
    // From here on, the main window's requests for a modal module come to Abrir_Modulo_Modal.
    Servicios_Principal().abrirModuloModal = Abrir_Modulo_Modal;
}

std::unique_ptr<tFormEditarTablaAuxiliar> Crear_Dialogo_Funcion(int funcion, QWidget *propietario)
{
    if (!FormModuloDatos())
        return nullptr;
    switch (funcion) {
    case Funcion::Especies: return std::make_unique<TFormEditarEspecie>(propietario);
    case Funcion::Razas: return std::make_unique<TFormEditarRaza>(propietario);
    case Funcion::Paises: return std::make_unique<TFormEditarPais>(propietario);
    case Funcion::Eventos:
    // As for the windows, events and sexes share one dialog class that takes the module number.
    case Funcion::Sexos: return std::make_unique<TFormEditarGrupo>(propietario, funcion);
    case Funcion::Agenda: return std::make_unique<TFormEditarAgenda>(propietario);
    default: return nullptr;
    }
}

namespace {

// The auxiliary-tables right: always in a single-user install; in a multi-user one the user's
// while connected.
bool Derecho_Tablas_Auxiliares()
{
    if (!Es_Multiusuario())
        return true;
    const tServiciosPrincipal &s = Servicios_Principal();
    // Either service may be unset; an unset one counts as not connected, and the user's rights
    // then fall back to a default tDerechos.
    const bool conectado = s.conectado && s.conectado();
    const tDerechos usuario = conectado && s.derechosUsuario ? s.derechosUsuario() : tDerechos();
    return Derechos_Efectivos(true, conectado, usuario).tablasAuxiliares;
}

} // namespace

void Nuevo_Valor_Lookup(tComboLookup &lista, const QString &especie)
{
    const QString texto = lista.currentText();
    if (texto.isEmpty() || !Derecho_Tablas_Auxiliares())
        return;
    // Kept so the list can go back to this key when no new record is saved.
    const qint64 anterior = lista.clave();
    // The drop-down is closed before the modal dialog opens over it.
    lista.hidePopup();
    qint64 nueva = 0;
    try {
        std::unique_ptr<tFormEditarTablaAuxiliar> dialogo = Crear_Dialogo_Funcion(lista.Funcion(), lista.window());
        if (dialogo) {
            // Only the breeds dialog takes the initial species; every other dialog ignores the
            // argument.
            if (auto *raza = dynamic_cast<TFormEditarRaza *>(dialogo.get()))
                raza->Fijar_Especie_Inicial(especie);
            // The key is read only when a record was saved and the dialog has a dataset; otherwise
            // nueva stays 0.
            if (dialogo->Editar_Registro(ModoRegistro::Anadir, texto) && dialogo->Dataset())
                nueva = Clave_Actual(*dialogo->Dataset());
        }
    } catch (...) {
        // The list simply keeps its previous value.
    }
    // The names are reloaded before selecting, so fijarClave can find the new key in the list.
    // Example: the previous key is 3 and the dialog is cancelled, so nueva is 0 and key 3 is
    // selected again, dropping the typed text.
    if (nueva > 0 && nueva != anterior) {
        lista.Recargar();
        lista.fijarClave(nueva);
    } else {
        lista.fijarClave(anterior);
    }
}

} // namespace vandolin

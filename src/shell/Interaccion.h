#pragma once
// The few ways core code reaches the user: message boxes, confirmations, the busy cursor and
// letting pending paint work through during long operations.  Core code calls these free
// functions; the window layer installs the real handlers at start-up (the message box window,
// the application's override cursor).  Without a handler, messages go to the error stream and
// questions take their default answer, so core code and its tests run without a screen.

#include <QString>
#include <functional>

namespace vandolin {

// Message kinds and button sets of the program's message box.
enum class TipoAviso { Error = 0, Informacion = 1, Advertencia = 2, Confirmacion = 3 };
enum class BotonesAviso { SiNo = 0, AceptarCancelar = 1, Aceptar = 2 };

struct ManejadorAvisos
{
    // Returns true for Yes or Accept.
    std::function<bool(const QString &titulo, const QString &texto, bool defectoNo,
                       BotonesAviso botones, TipoAviso tipo)> confirmar;
    std::function<void(const QString &titulo, const QString &texto, TipoAviso tipo)> avisar;
};

// Installs the handler used from now on; an empty member keeps the fallback for that call.
void Instalar_Manejador_Avisos(const ManejadorAvisos &manejador);
const ManejadorAvisos &Manejador_Avisos();

// Asks a question; true for Yes or Accept.
bool Confirmar(const QString &titulo, const QString &texto, bool defectoNo = true,
               BotonesAviso botones = BotonesAviso::SiNo,
               TipoAviso tipo = TipoAviso::Confirmacion);
// Shows a notice with one Accept button.
void Avisar(const QString &titulo, const QString &texto, TipoAviso tipo = TipoAviso::Informacion);

// Busy-cursor stack hooks (the window layer keeps the real stack of saved cursors).
struct ManejadorCursor
{
    std::function<void()> empujarEspera;   // push the hourglass
    std::function<void()> sacar;           // pop the last pushed cursor
    std::function<void()> procesarPintado; // let pending paint work through
};
void Instalar_Manejador_Cursor(const ManejadorCursor &manejador);
void Empujar_Cursor_Espera();
void Sacar_Cursor();
void Procesar_Mensajes_Pendientes();

// Pushes the hourglass for the life of the object (popped also when an exception passes).
class CursorEspera
{
public:
    CursorEspera() { Empujar_Cursor_Espera(); }
    ~CursorEspera() { Sacar_Cursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

} // namespace vandolin

#pragma once
// The Agenda window: the contacts in a grid over TblAgenda, with an information panel (every
// field of the current contact in a grouped vertical grid, with buttons that call its numbers
// and open its mail and web addresses; its notes; an empty page that collapses the panel).
// The selected page and the panel's height are kept in the settings (EstadoAgenda) when the
// user keeps the windows' basic parameters.
//
// The calls, mails and web visits of the window and of the contact dialog go through the
// helpers below.

#include "modules/TablaAuxiliar.h"

#include <functional>

class QPlainTextEdit;
class QSplitter;
class QTabWidget;

namespace vandolin {

class tVistaVertical;

// The phone dialer: dials a number for a party (installed by the dialer; empty: the number is
// handed to the desktop as a "tel:" link).
std::function<void(const QString &numero, const QString &nombre)> &Servicio_Llamar_Telefono();
// Dials a number for a contact (its name trimmed); an empty number does nothing.
void Llamar_Contacto(const QString &nombre, const QString &numero);
// Opens a mail to an address in the desktop's mail program; only as a mail link, so that an
// address can never open a file or a program.  An empty address does nothing; false when
// nothing was opened.
bool Enviar_Email(const QString &direccion);
// Opens a web page (an address without scheme is taken as http).  Only http and https
// addresses are opened; any other is refused with a message.  An empty address does nothing.
bool Visitar_Web(const QString &direccion);

class TFormAgenda : public tFormTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormAgenda(QWidget *propietario = nullptr);

    tVistaVertical *Grid_Vertical() const { return m_vertical; }
    QTabWidget *Paginas_Info() const { return m_paginas; }
    QWidget *Panel_Info() const { return m_panel; }
    // Runs the button of a vertical-grid row of the current contact (by field name).
    void Pulsar_Boton_Info(const QString &campo);

protected:
    tFormEditarTablaAuxiliar *Crear_Dialogo() override;
    void Despues_De_Comando() override;
    void closeEvent(QCloseEvent *evento) override;

private:
    QWidget *crearPanelInfo();
    void crearFilasVerticales();
    void refrescarInfo();
    void alCambiarPagina(int pagina);
    void restaurarEstado();
    void guardarEstado();

    QSplitter *m_divisor = nullptr;
    QWidget *m_panel = nullptr;
    QTabWidget *m_paginas = nullptr;
    tVistaVertical *m_vertical = nullptr;
    QPlainTextEdit *m_notas = nullptr;
    int m_altoPanel = 320;
};

} // namespace vandolin

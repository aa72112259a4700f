#pragma once
// The maintenance dialog of the compress and repair commands: the warning of its mode, a
// progress bar, the button that runs the mode over every table and Cancel (the default).

#include "safety/DialogoOcupado.h"
#include "safety/ReindexarBDCore.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vandolin {

class TFormReindexarBD : public tDialogoOcupado
{
    Q_OBJECT

public:
    explicit TFormReindexarBD(tModoReindexar modo, QWidget *propietario = nullptr);

    tModoReindexar Modo() const { return m_modo; }

    QLabel *LblAviso;
    QProgressBar *BarraProgreso;
    QPushButton *BtnEjecutar;
    QPushButton *BtnCancelar;

private:
    void ejecutar();
    bool trabajar();

    tModoReindexar m_modo;
};

// The compress (true) or repair command: the dialog in its mode, shown modally.  On a server
// it is refused, with a warning, while another user is connected.
void Mantenimiento_Bd(bool compactar, QWidget *propietario = nullptr);
// Deletes the sample records of every table, then compresses the databases (the main window
// has asked and closed the module windows).  Refused like the maintenance dialog on a server
// with other users connected.
void Borrar_Registros_Prueba_Bd();

// Fills the main window's hooks mantenimientoBd and borrarRegistrosPrueba.
void Registrar_Mantenimiento();

} // namespace vandolin

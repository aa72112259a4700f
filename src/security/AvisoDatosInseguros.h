#pragma once
// The warning at exit that the data is not kept encrypted.  "Obtener ayuda" (the default)
// closes it with OK: the exit is cancelled and the caller shows how to protect the data;
// "Cerrar el programa" closes it as cancelled: the program may close.  However it closes,
// AvisarDatosInseguros becomes the opposite of "No volver a mostrar este mensaje".

#include "shell/FormBase.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vandolin {

class TFormAvisoDatosInseguros : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormAvisoDatosInseguros(QWidget *propietario = nullptr);

    QCheckBox *ChkNoMostrar;
    QPushButton *BtnAyuda;
    QPushButton *BtnCerrar;
    QLabel *LblAviso;

public slots:
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent *evento) override;
};

// Shows the warning modally; true when the user asked for help (the exit is cancelled).
bool Mostrar_Aviso_Datos_Inseguros(QWidget *propietario = nullptr);

} // namespace vandolin

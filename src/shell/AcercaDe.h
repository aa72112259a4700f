#pragma once
// The About window: product title and install kind in the caption, the program's icon and
// logo, its description, version and date, and an Accept button.  The main window creates it
// and shows it modally.

#include "shell/FormBase.h"

#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class TFormAcercade;
}

namespace vandolin {

class TFormAcercade : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormAcercade(QWidget *propietario = nullptr);
    ~TFormAcercade() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void mostrarDatosPrograma();

    std::unique_ptr<Ui::TFormAcercade> ui;
};

// "About <product title>", with " Multiuser" in a multi-user install.
QString Titulo_Acerca_De();
// The program's date, 3 March 2017.
QDate Fecha_Programa();

} // namespace vandolin

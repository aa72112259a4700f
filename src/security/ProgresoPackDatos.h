#pragma once
// The progress window of packing and unpacking the data: a borderless, stay-on-top dialog with
// a panel text and a group " Datos procesados " holding a progress bar that steps by one.

#include "security/PackDatos.h"
#include "shell/FormBase.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class TFormProgresoPackDatos;
}

namespace vandolin {

class TFormProgresoPackDatos : public tFormBase<QDialog>, public tProgresoPackDatos
{
    Q_OBJECT

public:
    explicit TFormProgresoPackDatos(QWidget *propietario = nullptr);
    ~TFormProgresoPackDatos() override;

    void Mostrar(const QString &titulo, const QString &texto) override;
    void Poner_Maximo(int maximo) override;
    void Avanzar() override;
    void Completar() override;
    void Cerrar(bool conPausa) override;

    // The pause before closing (one second unless changed).
    void Poner_Pausa_Cierre(int milisegundos) { m_pausaMs = milisegundos; }

    QLabel *Texto() const;
    QProgressBar *Barra() const;

public slots:
    // The window cannot be cancelled: Esc does nothing.
    void reject() override {}

private:
    std::unique_ptr<Ui::TFormProgresoPackDatos> ui;
    int m_pausaMs = 1000;
};

} // namespace vandolin

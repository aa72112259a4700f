#pragma once
// The small dialog that asks how cells are inserted or deleted: shift cells sideways, shift
// them up or down, or take entire rows or columns.

#include "media/LibroCalculo.h"
#include "shell/FormBase.h"

#include <QDialog>

#include <optional>

class QRadioButton;

namespace vandolin {

class TFormEditarHojaCalcModif : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    // `insertar`: the insert wording ("Shift cells right" ...), else the delete wording.
    explicit TFormEditarHojaCalcModif(bool insertar, QWidget *padre = nullptr);

    // The chosen way (valid after OK).
    ModoDesplazamiento Modo() const;
    QRadioButton *Opcion(ModoDesplazamiento modo) const;

    // Shows the dialog modally; nullopt when cancelled.
    static std::optional<ModoDesplazamiento> Elegir(bool insertar, QWidget *padre);

private:
    QRadioButton *m_opciones[4];
};

} // namespace vandolin

/*
 * Builds and runs the modal dialog that picks how cells are inserted or deleted. The constructor
 * creates four radio buttons stored at the index of their mode and a button box wired to accept
 * and reject. Modo turns the checked button back into a mode, Opcion hands out a button by mode,
 * and Elegir runs the dialog and returns the mode only when it was accepted.
 */
#include "media/EditarHojaCalcModif.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vandolin {

TFormEditarHojaCalcModif::TFormEditarHojaCalcModif(bool insertar, QWidget *padre) : tFormBase<QDialog>(padre)
{
    setObjectName(QStringLiteral("FormEditarHojaCalcModif"));
    Fijar_Ignorar_Idioma(true);
    setWindowTitle(insertar ? QStringLiteral("Insert") : QStringLiteral("Delete"));
    auto *grupo = new QGroupBox(insertar ? QStringLiteral("Insert") : QStringLiteral("Delete"), this);
    grupo->setObjectName(QStringLiteral("GrupoModo"));
    auto *capaGrupo = new QVBoxLayout(grupo);
    // In the order of the modes: 0 sideways, 1 up or down, 2 columns, 3 rows.
    const struct { const char *nombre, *insertar, *borrar; } textos[] = {
        {"RbHorizontal", "Shift cells right", "Shift cells left"},
        {"RbVertical", "Shift cells bottom", "Shift cells top"},
        {"RbColumnas", "Entire column", "Entire column"},
        {"RbFilas", "Entire row", "Entire row"},
    };
    // The array slot i is the mode value itself, which Modo and Opcion both rely on; the display
    // order below does not change it.
    for (int i = 0; i < 4; ++i) {
        m_opciones[i] = new QRadioButton(QString::fromUtf8(insertar ? textos[i].insertar : textos[i].borrar), grupo);
        m_opciones[i]->setObjectName(QString::fromLatin1(textos[i].nombre));
    }
    // Shown as the component lists them: the two shifts, then row, then column.
    for (int i : {0, 1, 3, 2})
        capaGrupo->addWidget(m_opciones[i]);
    // The sideways shift is checked from the start, so OK without any click returns Horizontal.
    m_opciones[0]->setChecked(true);
    auto *botones = new QDialogButtonBox(this);
    auto *ok = botones->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    botones->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *capa = new QVBoxLayout(this);
    capa->addWidget(grupo);
    capa->addWidget(botones);
    Comportamiento()->Completar_Creacion();
}

// Returns the index of the first checked button as the mode; the Horizontal fall-back only applies
// when no button is checked.
ModoDesplazamiento TFormEditarHojaCalcModif::Modo() const
{
    for (int i = 0; i < 4; ++i)
        if (m_opciones[i]->isChecked())
            return ModoDesplazamiento(i);
    return ModoDesplazamiento::Horizontal;
}

QRadioButton *TFormEditarHojaCalcModif::Opcion(ModoDesplazamiento modo) const
{
    // There is no range check: the mode must convert to 0..3.
    return m_opciones[int(modo)];
}

std::optional<ModoDesplazamiento> TFormEditarHojaCalcModif::Elegir(bool insertar, QWidget *padre)
{
    // The dialog lives on the stack and is destroyed when Elegir returns, so its mode is read
    // before that.
    TFormEditarHojaCalcModif dialogo(insertar, padre);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.Modo();
}

} // namespace vandolin

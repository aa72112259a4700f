#pragma once
// The breed dialog: name, species (a list of the species that accepts a new species typed in,
// with a button that opens the Species window and a clear button) and notes.

#include "modules/TablaAuxiliar.h"

class QToolButton;

namespace vandolin {

class TFormEditarRaza : public tFormEditarTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormEditarRaza(QWidget *propietario = nullptr);

    // Editar_Registro with the species a new breed starts with (found by name, whatever the
    // case; an unknown name leaves the species empty).
    bool Editar_Registro(int modo, const QString &nombreInicial, const QString &especieInicial);
    void Fijar_Especie_Inicial(const QString &especie) { m_especieInicial = especie; }
    tComboLookup *Lista_Especies() const { return m_especie; }

protected:
    void Al_Preparar(int modo) override;

private:
    void abrirEspecies();

    tComboLookup *m_especie = nullptr;
    QToolButton *m_abrirEspecies = nullptr;
    QToolButton *m_limpiar = nullptr;
    QString m_especieInicial;
};

} // namespace vandolin

#pragma once
// The contact dialog: name, numbers with their call buttons, contact person, tax number, mail
// and web addresses with their buttons, address, town, province, country (a list of the
// countries), postal code, the user's own code and notes.  A new contact starts with the
// default town, province and country of the settings.

#include "modules/TablaAuxiliar.h"

class QLineEdit;
class QToolButton;

namespace vandolin {

class TFormEditarAgenda : public tFormEditarTablaAuxiliar
{
    Q_OBJECT

public:
    explicit TFormEditarAgenda(QWidget *propietario = nullptr);

    tComboLookup *Lista_Paises() const { return m_pais; }

protected:
    void Al_Insertar(tDataset &dataset) override;
    void Al_Preparar(int modo) override;
    bool Aceptar() override;

private:
    QToolButton *boton(const char *nombre, const QString &ayuda);
    QLineEdit *m_telefono = nullptr;
    QLineEdit *m_movil = nullptr;
    QLineEdit *m_fax = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_web = nullptr;
    tComboLookup *m_pais = nullptr;
    QList<QToolButton *> m_botones;
};

} // namespace vandolin

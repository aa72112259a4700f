#pragma once
// Asking for the program password: one edit shown as asterisks, OK while it holds text.
// Without an expected value OK closes at once with the text.  With one, each OK is a try: the
// text (enciphered under the key when one is given) must equal the expected value; a wrong
// text shows "The password is not valid" and, on the last try, empties the edit and closes the
// dialog as cancelled.

#include "shell/FormBase.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vandolin {

class TFormPassword : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    TFormPassword(const QString &titulo, const QString &esperada = QString(), int intentos = 1,
                  const QString &clave = QString(), QWidget *propietario = nullptr);

    QString Password() const;
    int Intentos_Hechos() const { return m_hechos; }

    QLineEdit *EdtPassword;
    QPushButton *BtnAceptar;
    QPushButton *BtnCancelar;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QString m_esperada;
    QString m_clave;
    int m_intentos;
    int m_hechos = 0;
};

// Shows the dialog modally: the text entered, or nothing when cancelled or refused.
std::optional<QString> Pedir_Password(const QString &titulo, const QString &esperada = QString(),
                                      int intentos = 1, const QString &clave = QString(),
                                      QWidget *propietario = nullptr);

} // namespace vandolin

#pragma once
// Entering a new program password: two edits of at most 15 characters (shown in clear unless
// the mask box is checked), OK only while both hold text; OK checks the length and that both
// entries are equal before the dialog closes.

#include "shell/FormBase.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vandolin {

class TFormPalabraAcceso : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit TFormPalabraAcceso(QWidget *propietario = nullptr);

    // The password entered (valid once the dialog closed with OK).
    QString Password() const;

    QLineEdit *EdtPassword;
    QLineEdit *EdtConfirmar;
    QCheckBox *ChkEnmascarar;
    QPushButton *BtnAceptar;
    QPushButton *BtnCancelar;
    QLabel *LblInfo;

public slots:
    void accept() override;

private:
    void actualizarAceptar();
    void actualizarMascara();
    void rechazarEdit(QLineEdit *edit, const QString &aviso);
};

// Shows the dialog modally; the new password, or nothing when cancelled.
std::optional<QString> Pedir_Password_Nueva(QWidget *propietario = nullptr);

} // namespace vandolin

/*
 * Builds the dialog that asks for a new program password twice and hands it back to the caller.
 * Two length-limited edits drive actualizarAceptar, which keeps OK enabled only while both hold
 * text, and the mask box switches both edits between clear and hidden echo together. OK runs
 * accept, which passes both entries to Comprobar_Password_Nueva and then either warns and sends
 * focus back to the edit at fault or closes the dialog. Pedir_Password_Nueva runs the dialog
 * modally and reads the entry only after an accepted close.
 */
#include "security/PalabraAcceso.h"

#include "security/PalabraAccesoCore.h"
#include "shell/Interaccion.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

QLineEdit *editPassword(QWidget *padre, const char *nombre)
{
    auto *edit = new QLineEdit(padre);
    edit->setObjectName(QString::fromLatin1(nombre));
    // The limit comes from the shared password rules, so the edit cannot take more characters than
    // the checks allow.
    edit->setMaxLength(LongitudMaximaPassword);
    return edit;
}

QLabel *etiqueta(QWidget *padre, const char *nombre, const QString &texto, QWidget *companero = nullptr)
{
    auto *lbl = new QLabel(texto, padre);
    lbl->setObjectName(QString::fromLatin1(nombre));
    lbl->setWordWrap(true);
    // With a buddy, the label's mnemonic (the letter after "&") moves focus to its edit.
    if (companero)
        lbl->setBuddy(companero);
    return lbl;
}

} // namespace

TFormPalabraAcceso::TFormPalabraAcceso(QWidget *propietario) : tFormBase<QDialog>(propietario)
{
    setObjectName(QStringLiteral("FormPalabraAcceso"));
    setWindowTitle(QStringLiteral("Clave de acceso al programa"));
    EdtPassword = editPassword(this, "EdtPassword");
    EdtConfirmar = editPassword(this, "EdtConfirmar");
    LblInfo = etiqueta(this, "LblInfo",
                       QStringLiteral("Enter the password that will allow you to access program and data. Please, take note "
                                      "of your password, because you will have to remember it exactly as you type it now, "
                                      "taking into account it is case sensitive. If you forget the password, you will not "
                                      "be able to gain access to your program and data."));
    ChkEnmascarar = new QCheckBox(QStringLiteral("&Enmascarar la clave de acceso"), this);
    ChkEnmascarar->setObjectName(QStringLiteral("ChkEnmascarar"));
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(LblInfo);
    columna->addWidget(etiqueta(this, "LblPassword", QStringLiteral("I&ntroduzca la clave de acceso"), EdtPassword));
    columna->addWidget(EdtPassword);
    columna->addWidget(etiqueta(this, "LblConfirmar", QStringLiteral("C&onfirme la clave de acceso"), EdtConfirmar));
    columna->addWidget(EdtConfirmar);
    columna->addWidget(ChkEnmascarar);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    columna->addLayout(botones);

    connect(EdtPassword, &QLineEdit::textChanged, this, [this] { actualizarAceptar(); });
    connect(EdtConfirmar, &QLineEdit::textChanged, this, [this] { actualizarAceptar(); });
    connect(ChkEnmascarar, &QCheckBox::toggled, this, [this] { actualizarMascara(); });
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormPalabraAcceso::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormPalabraAcceso::reject);
    // Run once by hand, because the signals only fire on later changes. With both edits empty, OK
    // starts disabled, and with the box unchecked, the entries start in clear.
    actualizarAceptar();
    actualizarMascara();
    ChkEnmascarar->setFocus();
}

QString TFormPalabraAcceso::Password() const { return EdtPassword->text(); }

void TFormPalabraAcceso::actualizarAceptar()
{
    // Only emptiness is checked here. Length and equality wait for accept, so the user is not
    // warned while still typing.
    BtnAceptar->setEnabled(!EdtPassword->text().isEmpty() && !EdtConfirmar->text().isEmpty());
}

void TFormPalabraAcceso::actualizarMascara()
{
    const auto modo = ChkEnmascarar->isChecked() ? QLineEdit::Password : QLineEdit::Normal;
    EdtPassword->setEchoMode(modo);
    EdtConfirmar->setEchoMode(modo);
}

void TFormPalabraAcceso::rechazarEdit(QLineEdit *edit, const QString &aviso)
{
    // The warning is shown with no caption. Selecting the text then lets the next keystrokes
    // replace the rejected entry, and the dialog stays open.
    Avisar(QString(), aviso, TipoAviso::Advertencia);
    edit->selectAll();
    edit->setFocus();
}

void TFormPalabraAcceso::accept()
{
    // accept is a public slot and can be reached without clicking the button, so it keeps the same
    // rule that both edits hold text.
    if (!BtnAceptar->isEnabled())
        return;
    // A short password sends focus to the first edit, and a mismatch sends it to the confirmation.
    // Any other result closes the dialog with OK.
    const tErrorPasswordNueva error = Comprobar_Password_Nueva(EdtPassword->text(), EdtConfirmar->text());
    if (error == tErrorPasswordNueva::Corta)
        rechazarEdit(EdtPassword, Texto_Error_Password_Nueva(error));
    else if (error == tErrorPasswordNueva::Distintas)
        rechazarEdit(EdtConfirmar, Texto_Error_Password_Nueva(error));
    else
        QDialog::accept();
}

std::optional<QString> Pedir_Password_Nueva(QWidget *propietario)
{
    TFormPalabraAcceso dialogo(propietario);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog lives on the stack until return, so its text is read after exec ends and before
    // it is destroyed.
    return dialogo.Password();
}

} // namespace vandolin

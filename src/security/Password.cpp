/*
 * Modal dialog that asks for the program password and, when given an expected value, checks each
 * entry against it. The constructor builds the label, the masked edit and the buttons, and wires
 * OK to the accept override, which counts tries and decides whether to close, warn or cancel.
 * Pedir_Password wraps one dialog on the stack and turns its result into an optional text.
 */
#include "security/Password.h"

#include "security/PalabraAccesoCore.h"
#include "shell/Interaccion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vandolin {

// A try count below 1 becomes 1, so at least one entry is always allowed.
TFormPassword::TFormPassword(const QString &titulo, const QString &esperada, int intentos, const QString &clave,
                             QWidget *propietario)
    : tFormBase<QDialog>(propietario), m_esperada(esperada), m_clave(clave), m_intentos(std::max(1, intentos))
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowTitle(titulo);
    // The title is given by the caller in the user's language.
    EdtPassword = new QLineEdit(this);
    EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    EdtPassword->setEchoMode(QLineEdit::Password);
    // The same upper limit that the password rules use, so no longer password can be typed.
    EdtPassword->setMaxLength(LongitudMaximaPassword);
    auto *lbl = new QLabel(QStringLiteral("&Introduzca la clave de acceso"), this);
    lbl->setObjectName(QStringLiteral("LblPassword"));
    lbl->setBuddy(EdtPassword);
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(lbl);
    columna->addWidget(EdtPassword);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    columna->addLayout(botones);

    // OK is enabled only while the edit holds text; it starts disabled because textChanged does
    // not fire for the initial empty text.
    connect(EdtPassword, &QLineEdit::textChanged, this,
            [this](const QString &texto) { BtnAceptar->setEnabled(!texto.isEmpty()); });
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormPassword::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormPassword::reject);
    BtnAceptar->setEnabled(false);
    EdtPassword->setFocus();
}

QString TFormPassword::Password() const { return EdtPassword->text(); }

// Focus is set again when the dialog is shown, and it is brought to the front, so typing goes to
// the edit even when another window was active.
void TFormPassword::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    raise();
    activateWindow();
    EdtPassword->setFocus();
}

// The empty-text guard stops a way round the disabled button from closing the dialog or using up a
// try. Only wrong entries against an expected value are counted in m_hechos. Example: with 2
// tries, the first wrong entry warns and selects the text for retyping; the second warns, clears
// the edit and cancels.
void TFormPassword::accept()
{
    if (EdtPassword->text().isEmpty())
        return;
    if (m_esperada.isEmpty()) {
        QDialog::accept();
        return;
    }
    ++m_hechos;
    if (Password_Esperada(EdtPassword->text(), m_esperada, m_clave)) {
        QDialog::accept();
        return;
    }
    Avisar(QString(), QStringLiteral("The password is not valid"), TipoAviso::Advertencia);
    if (m_hechos >= m_intentos) {
        EdtPassword->clear();
        reject();
        return;
    }
    EdtPassword->selectAll();
    EdtPassword->setFocus();
}

std::optional<QString> Pedir_Password(const QString &titulo, const QString &esperada, int intentos,
                                      const QString &clave, QWidget *propietario)
{
    TFormPassword dialogo(titulo, esperada, intentos, clave, propietario);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.Password();
}

} // namespace vandolin

/*
 * Shows a modal warning when the program closes without a password protecting its data: a warning
 * icon beside wrapped text, a "don't show again" checkbox, and two buttons. Help accepts the
 * dialog and Close rejects it. Every way of closing passes through done, which saves the checkbox
 * into the options before the dialog ends. Mostrar_Aviso_Datos_Inseguros turns the dialog's result
 * into a yes or no for its caller.
 */
#include "security/AvisoDatosInseguros.h"

#include "settings/AlmacenOpciones.h"
#include "shell/Programa.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vandolin {

TFormAvisoDatosInseguros::TFormAvisoDatosInseguros(QWidget *propietario) : tFormBase<QDialog>(propietario)
{
    setObjectName(QStringLiteral("FormAvisoDatosInseguros"));
    setWindowTitle(QStringLiteral("Aviso de seguridad"));
    auto *grupo = new QGroupBox(QStringLiteral(" Cerrar el programa con los datos inseguros "), this);
    grupo->setObjectName(QStringLiteral("GrpAviso"));
    auto *imagen = new QLabel(grupo);
    imagen->setObjectName(QStringLiteral("ImgAviso"));
    imagen->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    LblAviso = new QLabel(QStringLiteral("The program is not protected by a password.\n\nThis means that anyone with access "
                                         "to your computer could have a look at your information.\n\nIf you want to keep "
                                         "the information of this program private, press the Help button and follow the "
                                         "instructions that will be shown."),
                          grupo);
    LblAviso->setObjectName(QStringLiteral("LblAviso"));
    LblAviso->setWordWrap(true);
    auto *filaGrupo = new QHBoxLayout(grupo);
    // Top alignment keeps the icon level with the first line of text, and stretch factor 1 gives
    // the label all the spare width, so the text wraps there.
    filaGrupo->addWidget(imagen, 0, Qt::AlignTop);
    filaGrupo->addWidget(LblAviso, 1);

    ChkNoMostrar = new QCheckBox(QStringLiteral("&No volver a mostrar este mensaje"), this);
    ChkNoMostrar->setObjectName(QStringLiteral("ChkNoMostrar"));
    BtnAyuda = new QPushButton(QStringLiteral("Obtener &ayuda "), this);
    BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
    BtnAyuda->setDefault(true);
    BtnCerrar = new QPushButton(QStringLiteral("&Cerrar el programa"), this);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(grupo);
    columna->addWidget(ChkNoMostrar);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnAyuda);
    botones->addWidget(BtnCerrar);
    columna->addLayout(botones);

    // The caller reads only this accepted or rejected result.
    connect(BtnAyuda, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAvisoDatosInseguros::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // The caption is translated with the window; the product title follows it.
    const QString sufijo = QStringLiteral(" - ") + Titulo_Producto();
    // showEvent runs on every show, so this check stops a second show from adding the product
    // title twice.
    if (!windowTitle().endsWith(sufijo))
        setWindowTitle(windowTitle() + sufijo);
    BtnAyuda->setFocus();
}

void TFormAvisoDatosInseguros::done(int resultado)
{
    // QDialog also sends Escape and the window's close box through reject and done, so the option
    // is saved on every path. An unchecked box keeps the warning on.
    Opciones().AvisarDatosInseguros = !ChkNoMostrar->isChecked();
    tFormBase<QDialog>::done(resultado);
}

bool Mostrar_Aviso_Datos_Inseguros(QWidget *propietario)
{
    TFormAvisoDatosInseguros aviso(propietario);
    // exec blocks in a local event loop, and the dialog on the stack is destroyed when the
    // function returns.
    return aviso.exec() == QDialog::Accepted;
}

} // namespace vandolin

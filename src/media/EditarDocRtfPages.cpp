// The print-pages dialog of the word processor, built in code with its design texts.

#include "media/EditarDocRtfPages.h"

#include "shell/Interaccion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vandolin {

// A caret page below 1 is taken as page 1, so "current page" never asks for page 0, which lies
// outside 1..total.
TFormEditarDocRtfPages::TFormEditarDocRtfPages(int paginaActual, QWidget *padre)
    : tFormBase<QDialog>(padre), m_paginaActual(qMax(1, paginaActual))
{
    setObjectName(QStringLiteral("FormEditarDocRtfPages"));
    setWindowTitle(QStringLiteral("Imprimir páginas seleccionadas"));
    auto *raiz = new QVBoxLayout(this);
    auto *caja = new QGroupBox(QStringLiteral("Páginas"), this);
    caja->setObjectName(QStringLiteral("GbPaginas"));
    auto *capa = new QVBoxLayout(caja);
    m_todas = new QRadioButton(QStringLiteral("&Todas las páginas"), caja);
    m_todas->setObjectName(QStringLiteral("RbTodas"));
    m_actual = new QRadioButton(QStringLiteral("Página act&ual"), caja);
    m_actual->setObjectName(QStringLiteral("RbActual"));
    m_lista = new QRadioButton(QStringLiteral("Páginas &seleccionadas (como 1, 3, 5, 8-13)"), caja);
    m_lista->setObjectName(QStringLiteral("RbSeleccion"));
    m_paginas = new QLineEdit(caja);
    m_paginas->setObjectName(QStringLiteral("EdPaginas"));
    // The group is what buttonToggled is connected to, so any change of choice re-enables or
    // disables the list box.
    m_grupo = new QButtonGroup(this);
    for (QRadioButton *b : {m_todas, m_actual, m_lista}) {
        m_grupo->addButton(b);
        capa->addWidget(b);
    }
    capa->addWidget(m_paginas);
    raiz->addWidget(caja);

    auto *formulario = new QFormLayout;
    m_copias = new QLineEdit(this);
    m_copias->setObjectName(QStringLiteral("EdCopias"));
    // 0 to 4 digits are accepted, so the box may be empty or hold up to 9999; Seleccion turns an
    // empty box or 0 into 1 copy.
    m_copias->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), m_copias));
    auto *etiquetaCopias = new QLabel(QStringLiteral("&Copias:"), this);
    etiquetaCopias->setObjectName(QStringLiteral("LblCopias"));
    etiquetaCopias->setBuddy(m_copias);
    formulario->addRow(etiquetaCopias, m_copias);
    m_lados = new QComboBox(this);
    m_lados->setObjectName(QStringLiteral("CbLados"));
    // The item order must match tLadosPaginas (0, 1, 2), since Seleccion casts the index straight
    // to it.
    m_lados->addItems({QStringLiteral("Todas las páginas seleccionadas"), QStringLiteral("Sólo páginas pares"),
                       QStringLiteral("Sólo páginas impares")});
    auto *etiquetaLados = new QLabel(QStringLiteral("I&mprimir:"), this);
    etiquetaLados->setObjectName(QStringLiteral("LblLados"));
    etiquetaLados->setBuddy(m_lados);
    formulario->addRow(etiquetaLados, m_lados);
    raiz->addLayout(formulario);
    m_espejo = new QCheckBox(QStringLiteral("&Márgenes simétricos en las páginas pares para encuadernar"), this);
    m_espejo->setObjectName(QStringLiteral("ChkEspejo"));
    raiz->addWidget(m_espejo);

    auto *botones = new QHBoxLayout;
    m_imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("BtnImprimir"));
    m_imprimir->setDefault(true);
    auto *cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("BtnCancelar"));
    botones->addStretch();
    botones->addWidget(m_imprimir);
    botones->addWidget(cancelar);
    raiz->addLayout(botones);
    connect(m_imprimir, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Toggling fires for the button turning off and for the one turning on; actualizarLista only
    // reads the current state, so both calls agree.
    connect(m_grupo, &QButtonGroup::buttonToggled, this, [this] { actualizarLista(); });
    // Sets the defaults and the initial enabled state of the list box.
    Reiniciar();
    Comportamiento()->Completar_Creacion();
}

void TFormEditarDocRtfPages::Reiniciar()
{
    m_todas->setChecked(true);
    m_copias->setText(QStringLiteral("1"));
    m_lados->setCurrentIndex(0);
    m_espejo->setChecked(false);
    actualizarLista();
}

// The list box can only be edited while "selected pages" is chosen.
void TFormEditarDocRtfPages::actualizarLista() { m_paginas->setEnabled(m_lista->isChecked()); }

tSeleccionImpresion TFormEditarDocRtfPages::Seleccion() const
{
    // An empty page list means all pages. The parser's result is not checked here, because
    // accept() keeps the dialog open while the list is empty or rejected.
    tSeleccionImpresion s;
    if (m_actual->isChecked())
        s.paginas = {m_paginaActual};
    else if (m_lista->isChecked())
        Analizar_Lista_Paginas(m_paginas->text(), &s.paginas);
    bool ok = false;
    const int copias = m_copias->text().toInt(&ok);
    // "" or "0" gives 1 copy, and "3" gives 3.
    s.copias = ok && copias > 0 ? copias : 1;
    // Index 2 becomes Impares, through the item order set in the constructor.
    s.lados = tLadosPaginas(m_lados->currentIndex());
    s.espejo = m_espejo->isChecked();
    return s;
}

void TFormEditarDocRtfPages::accept()
{
    if (m_lista->isChecked()) {
        // Checked before the parser, which would show a message for an empty list; here the box
        // only takes the focus.
        if (m_paginas->text().trimmed().isEmpty()) {
            m_paginas->setFocus();
            return; // an empty list keeps the dialog open
        }
        QString error;
        // No page list is wanted, only the check and its message; Seleccion parses the text again.
        if (!Analizar_Lista_Paginas(m_paginas->text(), nullptr, &error)) {
            Avisar(windowTitle(), error, TipoAviso::Advertencia);
            m_paginas->setFocus();
            return;
        }
    }
    QDialog::accept();
}

} // namespace vandolin

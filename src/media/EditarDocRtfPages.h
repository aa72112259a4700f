#pragma once
// "Print selected pages": which pages (all, the current one or a list like "1, 3, 5, 8-13"),
// how many copies, which sides and whether even pages mirror their margins.

#include "media/EditarDocRtfCore.h"
#include "shell/FormBase.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vandolin {

// What the dialog hands to printing.
struct tSeleccionImpresion
{
    QList<int> paginas; // empty: all pages
    int copias = 1;
    tLadosPaginas lados = tLadosPaginas::Todas;
    bool espejo = false;
};

class TFormEditarDocRtfPages : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    // paginaActual: 1-based page of the caret.
    explicit TFormEditarDocRtfPages(int paginaActual, QWidget *padre = nullptr);

    tSeleccionImpresion Seleccion() const;
    // Back to all pages, 1 copy, all sides and no mirror.
    void Reiniciar();

    void accept() override; // refuses an empty or wrong page list, with a message

private:
    void actualizarLista();

    int m_paginaActual;
    QRadioButton *m_todas, *m_actual, *m_lista;
    QButtonGroup *m_grupo;
    QLineEdit *m_paginas, *m_copias;
    QComboBox *m_lados;
    QCheckBox *m_espejo;
    QPushButton *m_imprimir;
};

} // namespace vandolin

#pragma once
// A record dialog's document tab, made by hand for the in-place toolbar's tests: a tab widget
// with a data page and the document page (the current one).

#include <QString>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace pruebas {

struct PestanaDocumento
{
    QTabWidget pestanas;
    QWidget *pagina = new QWidget;
    QVBoxLayout *capa = new QVBoxLayout(pagina);
    QTextEdit *control = new QTextEdit(pagina);

    PestanaDocumento()
    {
        capa->addWidget(control);
        pestanas.addTab(new QWidget, QStringLiteral("Datos"));
        pestanas.addTab(pagina, QStringLiteral("Documento"));
        pestanas.setCurrentIndex(1);
    }
};

} // namespace pruebas

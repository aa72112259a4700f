/*
 * Builds the pieces the list windows share: grid columns described from a field list, and a title
 * bar whose labels carry fixed object names.
 */
#include "modules/PiezasListas.h"

#include "data/Dataset.h"

#include <QLabel>
#include <QToolBar>

namespace vandolin {

QVector<tColumnaGrid> Columnas_Grid(const QVector<tColumnaLista> &campos, tDataset *dataset)
{
    QVector<tColumnaGrid> r;
    for (const tColumnaLista &col : campos) {
        tColumnaGrid c;
        c.nombreCampo = col.campo;
        c.visible = col.visible;
        // Without a data set, or for a field the data set lacks, the column keeps the default type
        // and calculated mark of tColumnaGrid.
        if (tCampo *campo = dataset ? dataset->Buscar_Campo(col.campo) : nullptr) {
            c.tipo = campo->tipo();
            c.calculado = campo->calculado();
        }
        r << c;
    }
    return r;
}

QToolBar *Crear_Barra_Titulo(QWidget *ventana, bool conFecha)
{
    auto *barra = new QToolBar(ventana);
    barra->setObjectName(QStringLiteral("dxBarTitulo"));
    const auto etiqueta = [barra](const char *nombre) {
        auto *l = new QLabel(barra);
        l->setObjectName(QString::fromLatin1(nombre));
        return l;
    };
    barra->addWidget(etiqueta("dxBarStaticTitulo"));
    // The expanding spacer pushes the date and the record count to the right edge while the title
    // stays on the left.
    auto *espacio = new QWidget(barra);
    espacio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barra->addWidget(espacio);
    if (conFecha)
        barra->addWidget(etiqueta("dxBarStaticFecha"));
    barra->addWidget(etiqueta("PanelNumReg"));
    return barra;
}

} // namespace vandolin

#pragma once
// Helpers of the workbook tests: filling a book from a short table of cells, and the borders of
// a cell as a text that a failing check shows at a glance.

#include "media/LibroCalculo.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace pruebas {

// Enters each {"B3", "text"} pair into a sheet, as the user would type it.
inline void Entrar_Celdas(vandolin::tLibroCalculo &libro, int hoja,
                          std::initializer_list<std::pair<const char *, const char *>> celdas)
{
    for (const auto &[referencia, texto] : celdas) {
        const std::optional<vandolin::tRango> r = vandolin::Leer_Referencia(QString::fromLatin1(referencia));
        if (r)
            libro.Entrar(hoja, r->fila1, r->columna1, QString::fromUtf8(texto));
        else
            ADD_FAILURE() << "not a cell reference: " << referencia;
    }
}

// "left thick, top thin #FF0000, bottom double": the sides that carry a border, each with its
// line and, when it is not automatic, its colour; "none" without borders.
inline QString Describir_Bordes(const vandolin::tEstiloCelda &e)
{
    using namespace vandolin;
    static const char *const lados[] = {"left", "top", "right", "bottom"};
    static const char *const lineas[] = {"thin", "medium", "thick", "dashed", "dotted", "double"};
    QStringList partes;
    for (int i = 0; i < 4; ++i) {
        if (!(e.bordes & LadosBorde[i]))
            continue;
        const tLineaBorde &l = e.Linea_Borde(LadosBorde[i]);
        QString parte = QStringLiteral("%1 %2").arg(QLatin1String(lados[i]), QLatin1String(lineas[int(l.estilo)]));
        if (l.color >= 0)
            parte += QLatin1String(" #") + QString::number(l.color, 16).rightJustified(6, QLatin1Char('0')).toUpper();
        partes << parte;
    }
    return partes.isEmpty() ? QStringLiteral("none") : partes.join(QLatin1String(", "));
}

inline QString Describir_Bordes(const vandolin::tCelda *c)
{
    return c ? Describir_Bordes(c->estilo) : QStringLiteral("none");
}

} // namespace pruebas

// Sheets of a workbook: copies are whole and independent and take a free name, moves keep the
// references that name a sheet working, and a book always keeps one visible sheet.

#include "media/HojaCalcPrueba.h"
#include "media/LibroCalculo.h"

#include <gtest/gtest.h>

using namespace vandolin;

namespace {

tLibroCalculo Libro_Dos_Hojas()
{
    tLibroCalculo l;
    l.Renombrar_Hoja(0, "Pesos");
    pruebas::Entrar_Celdas(l, 0, {{"A1", "2"}, {"A2", "=A1*3"}, {"B1", "=SUM(A1:A2)"}});
    l.Hoja(0).Celda_Editable(0, 0).estilo.negrita = true;
    l.Hoja(0).anchosColumna.insert(0, 20);
    l.Hoja(0).combinadas.append({3, 0, 3, 2});
    l.Hoja(0).areaImpresion = tRango{0, 0, 1, 1};
    const int dos = l.Anadir_Hoja("Resumen");
    l.Entrar(dos, 0, 0, "=Pesos!B1+1");
    return l;
}

TEST(HojasLibro, UnaCopiaTieneLoMismoYEsIndependiente)
{
    tLibroCalculo l = Libro_Dos_Hojas();
    const int copia = l.Copiar_Hoja(0);
    ASSERT_EQ(copia, 2);
    const tHojaCalculo &c = l.Hoja(copia);
    EXPECT_EQ(c.nombre, "Pesos (2)");
    EXPECT_EQ(l.Texto_Edicion(copia, 1, 0), "=A1*3");
    EXPECT_EQ(l.Texto_Edicion(copia, 0, 1), "=SUM(A1:A2)");
    EXPECT_EQ(Texto_Valor(l.Valor(copia, 0, 1)), "8");
    EXPECT_TRUE(c.Celda(0, 0)->estilo.negrita);
    EXPECT_EQ(c.anchosColumna, l.Hoja(0).anchosColumna);
    EXPECT_EQ(c.combinadas, l.Hoja(0).combinadas);
    ASSERT_TRUE(c.areaImpresion.has_value());

    // The copy's formulas read the copy; the original does not follow it.
    l.Entrar(copia, 0, 0, "10");
    EXPECT_EQ(Texto_Valor(l.Valor(copia, 0, 1)), "40");
    EXPECT_EQ(Texto_Valor(l.Valor(0, 0, 1)), "8");
    EXPECT_EQ(Texto_Valor(l.Valor(1, 0, 0)), "9");
}

TEST(HojasLibro, UnaCopiaTomaUnNombreLibreDeTreintaYUnCaracteresComoMucho)
{
    tLibroCalculo l = Libro_Dos_Hojas();
    EXPECT_EQ(l.Hoja(l.Copiar_Hoja(0, 1)).nombre, "Pesos (2)");
    EXPECT_EQ(l.Hoja(l.Copiar_Hoja(0, 1)).nombre, "Pesos (3)");
    const QString largo(31, 'x');
    ASSERT_TRUE(l.Renombrar_Hoja(0, largo));
    const int copia = l.Copiar_Hoja(0);
    EXPECT_EQ(l.Hoja(copia).nombre, QString(27, 'x') + " (2)");
    EXPECT_EQ(l.Copiar_Hoja(-1), -1);
    EXPECT_EQ(l.Copiar_Hoja(l.Num_Hojas()), -1);
    // A hidden sheet's copy is shown.
    l.Ocultar_Hoja(1, true);
    EXPECT_FALSE(l.Hoja(l.Copiar_Hoja(1)).oculta);
}

TEST(HojasLibro, MoverUnaHojaMantieneLasReferenciasPorNombre)
{
    tLibroCalculo l = Libro_Dos_Hojas();
    ASSERT_TRUE(l.Mover_Hoja(1, 0));
    EXPECT_EQ(l.Hoja(0).nombre, "Resumen");
    EXPECT_EQ(l.Hoja(1).nombre, "Pesos");
    l.Entrar(1, 0, 0, "4");
    EXPECT_EQ(Texto_Valor(l.Valor(0, 0, 0)), "17");
    for (auto [origen, destino] : {std::pair{-1, 0}, {0, 2}, {2, 0}, {0, -1}})
        EXPECT_FALSE(l.Mover_Hoja(origen, destino)) << origen << " -> " << destino;
    EXPECT_EQ(l.Hoja(0).nombre, "Resumen");
}

TEST(HojasLibro, LaUltimaHojaVisibleNoSeOculta)
{
    tLibroCalculo l = Libro_Dos_Hojas();
    EXPECT_TRUE(l.Ocultar_Hoja(0, true));
    EXPECT_EQ(l.Num_Hojas_Visibles(), 1);
    EXPECT_EQ(l.Hoja_Visible_Cercana(0), 1);
    EXPECT_FALSE(l.Ocultar_Hoja(1, true));
    EXPECT_FALSE(l.Hoja(1).oculta);
    // Hiding a sheet that is already hidden is no change and is allowed.
    EXPECT_TRUE(l.Ocultar_Hoja(0, true));
    EXPECT_TRUE(l.Ocultar_Hoja(0, false));
    EXPECT_EQ(l.Num_Hojas_Visibles(), 2);
    EXPECT_FALSE(l.Ocultar_Hoja(5, true));
}

} // namespace

/*
 * Test fixture for a TFormBdPpal window and its grid. The suite loads the English language file
 * once. Each test prepares the sample data, enables window parameters, registers modules and
 * installs a grid configuration hook. Teardown destroys the window and then clears the hook.
 * Helpers open a fresh window, reach its grid, model and menu, read the visible column titles and
 * count rows with SQL.
 */
#include "VentanaDiarioPrueba.h"

#include "data/EstructuraBd.h"
#include "grids/Config.h"
#include "grids/MenucxGrid.h"
#include "grids/UtilDevExpress.h"
#include "modules/Modulos.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using namespace vandolin;

namespace pruebas {

void PruebaVentanaDiario::SetUpTestSuite()
{
    Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat"));
}

void PruebaVentanaDiario::TearDownTestSuite() { Cerrar_Idioma(); }

void PruebaVentanaDiario::SetUp()
{
    m_muestra.capturas.preguntasEnAvisos = true;
    m_respuesta = true;
    ASSERT_NO_FATAL_FAILURE(m_muestra.Preparar());
    Opciones().ParamVentanas = true;
    Registrar_Modulos();
    Fijar_Enganche_Grid(Enganchar_Configuracion_Grid);
}

void PruebaVentanaDiario::TearDown()
{
    m_ventana.reset();
    Fijar_Enganche_Grid({});
}

TFormBdPpal *PruebaVentanaDiario::Abrir_Diario()
{
    // Closing first keeps at most one window alive before the pointer is replaced.
    Cerrar_Diario();
    m_ventana = std::make_unique<TFormBdPpal>(nullptr);
    m_ventana->resize(900, 500);
    m_ventana->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_ventana.get()));
    return m_ventana.get();
}

void PruebaVentanaDiario::Cerrar_Diario()
{
    if (!m_ventana)
        return;
    m_ventana->close();
    m_ventana.reset();
}

tVistaTabla *PruebaVentanaDiario::Grid() const
{
    // Returns null when no window is open, and Menu passes that result straight on.
    return m_ventana ? m_ventana->findChild<tVistaTabla *>(QStringLiteral("cxGrid")) : nullptr;
}

tModeloGrid *PruebaVentanaDiario::Modelo() const { return m_ventana ? m_ventana->Modelo() : nullptr; }

TFormMenucxGrid *PruebaVentanaDiario::Menu() const { return MenucxGrid_De(Grid()); }

int PruebaVentanaDiario::Columna(const char *campo) const
{
    return Modelo()->Columna_De_Campo(QString::fromLatin1(campo));
}

void PruebaVentanaDiario::Mostrar_Columna(int columna) const
{
    tVistaTabla *g = Grid();
    const QHeaderView *h = g->horizontalHeader();
    // Per-item scrolling counts columns, so the visual index is used; per-pixel scrolling needs
    // the section's pixel offset. For example, logical column 5 shown at visual position 2 scrolls
    // to 2.
    g->horizontalScrollBar()->setValue(g->horizontalScrollMode() == QAbstractItemView::ScrollPerItem
                                           ? h->visualIndex(columna)
                                           : h->sectionPosition(columna));
}

QStringList PruebaVentanaDiario::Titulos_Visibles() const
{
    QStringList titulos;
    const QHeaderView *cabecera = Grid()->horizontalHeader();
    // Walks visual order so titles come out as displayed, mapping each position to its logical
    // column.
    for (int v = 0; v < cabecera->count(); ++v) {
        const int c = cabecera->logicalIndex(v);
        if (!cabecera->isSectionHidden(c))
            titulos << Modelo()->headerData(c, Qt::Horizontal).toString();
    }
    return titulos;
}

qint64 PruebaVentanaDiario::Contar(const QString &sql) const
{
    // The query must return a single scalar value.
    return m_datos->DbBds()->ejecutar(sql).Escalar().toLongLong();
}

} // namespace pruebas

#pragma once
// Fixture of the grid-menu, layout and export suites: the Diary window over a copy of the sample
// databases, with the grid menu and the stored layouts attached to its grid as the program
// attaches them, the messages collected and the questions answered as the test says.

#include "support/DatosMuestra.h"
#include "support/Fixtures.h"

#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "grids/ModeloGrid.h"
#include "modules/BdPpal.h"
#include "shell/Interaccion.h"

#include <gtest/gtest.h>

#include <memory>

namespace vandolin {
class tVistaTabla;
class TFormMenucxGrid;
} // namespace vandolin

namespace pruebas {

class PruebaVentanaDiario : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Opens (creates and shows) the Diary window; closes the one open first.
    vandolin::TFormBdPpal *Abrir_Diario();
    // Closes the window as the user does (its layout is stored) and frees it.
    void Cerrar_Diario();

    vandolin::tVistaTabla *Grid() const;
    vandolin::tModeloGrid *Modelo() const;
    vandolin::TFormMenucxGrid *Menu() const;
    int Columna(const char *campo) const;
    // Scrolls the grid so that a column's header is in view.
    void Mostrar_Columna(int columna) const;
    // The captions of the shown columns in the order they are shown.
    QStringList Titulos_Visibles() const;
    qint64 Contar(const QString &sql) const;

    DatosMuestra m_muestra; // first in, last out: the window goes before the data
    CarpetaTemporal &m_carpeta = m_muestra.carpeta;
    QStringList &m_avisos = m_muestra.avisos; // every message and question text, in order
    bool &m_respuesta = m_muestra.capturas.respuesta; // the answer to every question
    std::unique_ptr<vandolin::TFormModDatosAux> &m_aux = m_muestra.aux;
    std::unique_ptr<vandolin::TFormModuloDatos> &m_datos = m_muestra.datos;
    std::unique_ptr<vandolin::TFormBdPpal> m_ventana;
};

} // namespace pruebas

#pragma once
// The window fixture of the spreadsheet editor tests on a disk workbook: a temporary folder with
// the file that the open and save dialogs answer with, the settings and the editor's dialogs
// put back after each test, captured messages, and the window itself.

#include "support/CapturaAvisos.h"
#include "support/Fixtures.h"

#include "media/EditarHojaCalc.h"
#include "settings/AlmacenOpciones.h"

#include <QCoreApplication>
#include <QSize>
#include <gtest/gtest.h>

#include <memory>

namespace pruebas {

class VentanaHojaCalc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_opciones = vandolin::Opciones();
        m_servicios = vandolin::Servicios_Hoja_Calc();
        m_fichero = m_carpeta.fichero("libro.xlsx");
        vandolin::Servicios_Hoja_Calc().elegirFichero = [this](QWidget *, bool, const QString &) { return m_fichero; };
    }

    void TearDown() override
    {
        m_ventana.reset();
        vandolin::Servicios_Hoja_Calc() = m_servicios;
        vandolin::Opciones() = m_opciones;
    }

    // A disk spreadsheet on a new workbook (at this size when one is given).
    vandolin::TFormEditarHojaCalc *abrir(const QSize &tamano = QSize())
    {
        m_ventana = std::make_unique<vandolin::TFormEditarHojaCalc>(vandolin::tParametrosHojaCalc());
        if (tamano.isValid())
            m_ventana->resize(tamano);
        m_ventana->open();
        QCoreApplication::processEvents();
        return m_ventana.get();
    }

    // Saves the window's book to the test's file and opens it again in a new window.
    vandolin::TFormEditarHojaCalc *guardarYReabrir()
    {
        EXPECT_TRUE(m_ventana->Guardar_Disco(false));
        m_ventana.reset();
        vandolin::TFormEditarHojaCalc *v = abrir();
        EXPECT_TRUE(v->Abrir_Fichero());
        return v;
    }

    CarpetaTemporal m_carpeta;
    Capturas m_capturas;
    std::unique_ptr<vandolin::TFormEditarHojaCalc> m_ventana;
    vandolin::trOpciones m_opciones;
    vandolin::tServiciosHojaCalc m_servicios;
    QString m_fichero;
};

} // namespace pruebas

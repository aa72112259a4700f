#pragma once
// The Pets and Diary suites: a copy of the sample databases, the data modules, the shared-services
// window, the messages and questions taken by the test (each question answered from a list of
// answers, then No), and a helper that acts on the modal record dialog once it is shown.

#include "support/DatosMuestra.h"
#include "support/DialogoModal.h"
#include "support/Fixtures.h"

#include "data/ConexionBd.h"
#include "data/Dialecto.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "modules/EditarMascota.h"
#include "modules/Modulos.h"
#include "modules/TablasAuxiliares.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "settings/Traductor.h"
#include "shell/Comun.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pruebas {

class EntornoModulos : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vandolin::Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { vandolin::Cerrar_Idioma(); }

    void SetUp() override
    {
        using namespace vandolin;
        ASSERT_NO_FATAL_FAILURE(m_muestra.Preparar(true));
        m_comun = std::make_unique<TFormComun>();
        Registrar_Modulos();
        Registrar_Tablas_Auxiliares();
        Opciones().VerRegBorrar = false;
        Opciones().ConfirmarBorrar = false;
        Opciones().ParamVentanas = false;
    }

    void TearDown() override
    {
        m_ventana.reset();
        m_comun.reset();
    }

    template <class Ventana>
    Ventana *abrir()
    {
        m_ventana.reset();
        auto *v = new Ventana;
        m_ventana.reset(v);
        v->resize(900, 640);
        v->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
        return v;
    }

    QVariant valor(const QString &sql, const QVariantList &parametros = {})
    {
        return m_muestra.Valor(sql, parametros);
    }
    void ejecutar(const QString &sql, const QVariantList &parametros = {}) { m_muestra.Ejecutar(sql, parametros); }

    // Triggers a window action and runs `accion` on the modal dialog it shows; the dialog is
    // cancelled afterwards if the action left it open.
    template <class Dialogo>
    void enDialogo(QWidget &ventana, const char *accion, const std::function<void(Dialogo &)> &hacer)
    {
        const bool visto = En_Dialogo_Modal<Dialogo>(
            [&] { ventana.findChild<QAction *>(QString::fromLatin1(accion))->trigger(); }, hacer,
            [this](Dialogo &d) {
                m_respuestas = {true}; // yes to the cancel question
                d.reject();
                m_respuestas.clear();
            });
        EXPECT_TRUE(visto) << "no dialog was shown for " << accion;
    }

    // Keeps a picture of a widget beside the test program, in "capturas/".
    static void capturar(QWidget &w, const QString &nombre)
    {
        const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/capturas");
        QDir().mkpath(carpeta);
        EXPECT_TRUE(w.grab().save(carpeta + QLatin1Char('/') + nombre));
    }

    DatosMuestra m_muestra; // first in, last out: the windows go before the data
    CarpetaTemporal &m_carpeta = m_muestra.carpeta;
    QStringList &m_avisos = m_muestra.avisos;
    QStringList &m_preguntas = m_muestra.preguntas;
    QList<bool> &m_respuestas = m_muestra.respuestas; // answers to the next questions; No once they run out
    std::unique_ptr<vandolin::TFormModDatosAux> &m_aux = m_muestra.aux;
    std::unique_ptr<vandolin::TFormModuloDatos> &m_datos = m_muestra.datos;
    std::unique_ptr<vandolin::TFormComun> m_comun;
    std::unique_ptr<QWidget> m_ventana;
};

} // namespace pruebas

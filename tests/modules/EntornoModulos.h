#pragma once
// The Pets and Diary suites: a copy of the sample databases, the data modules, the shared-services
// window, the messages and questions taken by the test (each question answered from a list of
// answers, then No), and a helper that acts on the modal record dialog once it is shown.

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
        m_opciones = Opciones();
        m_usuarioAnterior = Carpeta_Usuario();
        Establecer_Carpeta_Usuario(m_carpeta.ruta());
        const QDir origen(QStringLiteral(VANDOLIN_BIN_DIR "/Datos"));
        ASSERT_TRUE(origen.exists());
        QDir().mkpath(Carpeta_Datos());
        for (const QString &f : origen.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(origen.filePath(f), QDir(Carpeta_Datos()).filePath(f)));
        ManejadorAvisos avisos;
        avisos.avisar = [this](const QString &, const QString &texto, TipoAviso) { m_avisos << texto; };
        avisos.confirmar = [this](const QString &, const QString &texto, bool, BotonesAviso, TipoAviso) {
            m_preguntas << texto;
            return !m_respuestas.isEmpty() && m_respuestas.takeFirst();
        };
        m_avisosAnteriores = Manejador_Avisos();
        Instalar_Manejador_Avisos(avisos);
        Registrar_Tablas_Programa();
        m_aux = std::make_unique<TFormModDatosAux>();
        m_datos = std::make_unique<TFormModuloDatos>(*m_aux);
        Traducir_Modulo_Datos(m_aux.get());
        Traducir_Modulo_Datos(m_datos.get());
        ASSERT_TRUE(m_datos->Abrir_Bases_Datos(false)) << m_avisos.join('\n').toStdString();
        m_comun = std::make_unique<TFormComun>();
        Registrar_Modulos();
        Registrar_Tablas_Auxiliares();
        Opciones().VerRegBorrar = false;
        Opciones().ConfirmarBorrar = false;
        Opciones().ParamVentanas = false;
    }

    void TearDown() override
    {
        using namespace vandolin;
        m_ventana.reset();
        m_comun.reset();
        m_datos.reset();
        m_aux.reset();
        Servicios_Principal() = tServiciosPrincipal();
        Servicios_Modulo_Datos() = tServiciosModuloDatos();
        Servicios_Comun() = tServiciosComun();
        Instalar_Manejador_Avisos(m_avisosAnteriores);
        Establecer_Carpeta_Usuario(m_usuarioAnterior);
        Opciones() = m_opciones;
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
        return m_datos->DbBds()->ejecutar(sql, parametros).Escalar();
    }
    void ejecutar(const QString &sql, const QVariantList &parametros = {})
    {
        m_datos->DbBds()->ejecutar(sql, parametros);
    }

    // Triggers a window action and runs `accion` on the modal dialog it shows; the dialog is
    // cancelled afterwards if the action left it open.
    template <class Dialogo>
    void enDialogo(QWidget &ventana, const char *accion, const std::function<void(Dialogo &)> &hacer)
    {
        bool visto = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<Dialogo *>(QApplication::activeModalWidget());
            if (!d)
                return;
            visto = true;
            hacer(*d);
            if (d->isVisible()) {
                m_respuestas = {true};
                d->reject();
                m_respuestas.clear();
            }
        });
        ventana.findChild<QAction *>(QString::fromLatin1(accion))->trigger();
        EXPECT_TRUE(visto) << "no dialog was shown for " << accion;
    }

    // Keeps a picture of a widget beside the test program, in "capturas/".
    static void capturar(QWidget &w, const QString &nombre)
    {
        const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/capturas");
        QDir().mkpath(carpeta);
        EXPECT_TRUE(w.grab().save(carpeta + QLatin1Char('/') + nombre));
    }

    CarpetaTemporal m_carpeta;
    QString m_usuarioAnterior;
    vandolin::trOpciones m_opciones;
    vandolin::ManejadorAvisos m_avisosAnteriores;
    QStringList m_avisos;
    QStringList m_preguntas;
    QList<bool> m_respuestas; // answers to the next questions; No once they run out
    std::unique_ptr<vandolin::TFormModDatosAux> m_aux;
    std::unique_ptr<vandolin::TFormModuloDatos> m_datos;
    std::unique_ptr<vandolin::TFormComun> m_comun;
    std::unique_ptr<QWidget> m_ventana;
};

} // namespace pruebas

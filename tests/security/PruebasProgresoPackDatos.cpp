// The progress window of packing, on a real widget driven by a real packing run.

#include "security/PackDatos.h"
#include "security/ProgresoPackDatos.h"
#include "security/Seguridad.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

using namespace vandolin;

namespace {

// The real window, noting what it shows at each step.
class VentanaAnotada : public TFormProgresoPackDatos
{
public:
    struct Paso { bool visible; QString titulo, texto; int valor, maximo; };
    std::vector<Paso> pasos;
    // Each step is recorded after the base class advances, so the recorded bar value includes that
    // step.
    void Avanzar() override
    {
        TFormProgresoPackDatos::Avanzar();
        pasos.push_back({isVisible(), windowTitle(), Texto()->text(), Barra()->value(), Barra()->maximum()});
    }
};

} // namespace

TEST(ProgresoPackDatos, EsUnaVentanaSinBordeEncimaConSuGrupoYSuBarra)
{
    TFormProgresoPackDatos ventana;
    EXPECT_TRUE(ventana.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(ventana.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto *grupo = ventana.findChild<QGroupBox *>("GrpDatos");
    ASSERT_NE(grupo, nullptr);
    EXPECT_EQ(grupo->title(), " Datos procesados ");
    EXPECT_EQ(ventana.Barra()->parentWidget(), grupo);
    EXPECT_EQ(ventana.Barra()->objectName(), "BarraProgreso");
    EXPECT_EQ(ventana.Texto()->objectName(), "PnlTexto");
}

TEST(ProgresoPackDatos, SigueElEmpaquetadoPasoAPaso)
{
    pruebas::CarpetaTemporal carpeta;
    // Three files of 5000 bytes each give the packing run three steps to report.
    for (const char *nombre : {"BdA.dat", "BdB.dat", "BdC.dat"})
        carpeta.escribir(QString("Datos/") + nombre, QByteArray(5000, 'q'));
    VentanaAnotada ventana;
    // A pause of zero lets the window close at once; the third test shows that a close with the
    // pause takes about a second.
    ventana.Poner_Pausa_Cierre(0);
    tOpcionesEmpaquetar o;
    o.carpeta = carpeta.fichero("Datos");
    // The tables password is given in enciphered form, as Password_Tablas_De produces it from a
    // typed password.
    o.passwordTablas = Encripta("clave1", Clave_Programa());
    o.progreso = &ventana;
    ASSERT_TRUE(EmpaquetarDatos(true, o));
    // One step per file, with the bar at 1, 2 and 3 out of a maximum of 3 and the window shown
    // throughout.
    ASSERT_EQ(ventana.pasos.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(ventana.pasos[i].visible);
        EXPECT_EQ(ventana.pasos[i].titulo, "Closing " + Titulo_Producto());
        EXPECT_EQ(ventana.pasos[i].texto, "Encrypting data...");
        EXPECT_EQ(ventana.pasos[i].valor, int(i) + 1);
        EXPECT_EQ(ventana.pasos[i].maximo, 3);
    }
    EXPECT_EQ(ventana.Barra()->value(), 3);
    EXPECT_FALSE(ventana.isVisible());
}

TEST(ProgresoPackDatos, NoSeCancelaYSeCierraTrasUnSegundo)
{
    TFormProgresoPackDatos ventana;
    ventana.Mostrar("Closing", "Encrypting data...");
    ventana.Poner_Maximo(2);
    // Escape does not close the window.
    QTest::keyClick(&ventana, Qt::Key_Escape);
    EXPECT_TRUE(ventana.isVisible());
    bool visibleDurante = false;
    // The timer fires at 500 ms while Cerrar(true) is still waiting. For it to fire, events must
    // keep running during the pause, and the window must still be visible at that point.
    QTimer::singleShot(500, &ventana, [&] { visibleDurante = ventana.isVisible(); });
    QElapsedTimer reloj;
    reloj.start();
    ventana.Cerrar(true);
    // The bound is 990 ms, not a full second, to allow for timer slack.
    EXPECT_GE(reloj.elapsed(), 990);
    EXPECT_TRUE(visibleDurante);
    EXPECT_FALSE(ventana.isVisible());

    ventana.Mostrar("Opening", "Decrypting data...");
    reloj.restart();
    // Without the pause the window closes well within half a second.
    ventana.Cerrar(false);
    EXPECT_LT(reloj.elapsed(), 500);
    EXPECT_FALSE(ventana.isVisible());
}

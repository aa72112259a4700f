// The Diary window and the entry dialog over a copy of the sample databases, acting as a user:
// the pet a new entry starts with, the time kept on edit, the link filled by a loaded picture,
// and deleting an entry.

#include "modules/EntornoModulos.h"

#include "grids/ModeloGrid.h"
#include "modules/BdPpal.h"
#include "modules/EditarBdPpal.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace vandolin;

namespace {

// This fixture adds a count helper and a picture file to EntornoModulos.
class PruebasBdPpal : public pruebas::EntornoModulos
{
protected:
    // A null result, for example from an empty table, converts to 0.
    qint64 contar(const QString &sql, const QVariantList &parametros = {}) { return valor(sql, parametros).toLongLong(); }
    // The picture is written as a 40×30 PNG into the test's temporary folder. A failed save is
    // only an EXPECT, so the path is returned anyway.
    QString imagenPrueba()
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString ruta = m_carpeta.fichero(QStringLiteral("foto.png"));
        EXPECT_TRUE(img.save(ruta));
        return ruta;
    }
};

} // namespace

TEST_F(PruebasBdPpal, UnaEntradaNuevaEmpiezaConLaMascotaQueCorresponde)
{
    const qint64 primera = valor(QStringLiteral("select min(Id) from BdMascotas")).toLongLong();
    const qint64 segunda = valor(QStringLiteral("select max(Id) from BdMascotas")).toLongLong();
    // The test needs two different pets, so that the filter case differs from the one-pet case.
    ASSERT_NE(primera, segunda);
    // Case order matters: the one-pet case deletes the other pets for good, so it must run last.
    const struct { const char *caso; qint64 filtro; bool unaSola; qint64 esperada; } casos[] = {
        {"pet filter", segunda, false, segunda},
        {"no filter, several pets", 0, false, 0},
        {"no filter, one pet", 0, true, primera},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        if (c.unaSola)
            ejecutar(QStringLiteral("delete from BdMascotas where Id <> ?"), {primera});
        auto *v = abrir<TFormBdPpal>();
        if (c.filtro > 0) {
            auto *lista = v->findChild<QComboBox *>(QStringLiteral("luFiltroMascota"));
            // setCurrentIndex does not emit activated, so the user's choice is signalled by hand.
            lista->setCurrentIndex(lista->findData(c.filtro));
            emit lista->activated(lista->currentIndex());
            EXPECT_EQ(m_datos->sFiltroPpal, QStringLiteral("(pMascota = %1)").arg(c.filtro));
        }
        enDialogo<TFormEditarBdPpal>(*v, "AccCrear", [&](TFormEditarBdPpal &d) {
            EXPECT_EQ(d.Mascota(), c.esperada);
            EXPECT_EQ(d.Fecha()->text(), QDate::currentDate().toString(Valores_Locale().formatoFechaQt));
            QTest::keyClicks(d.findChild<QLineEdit *>(QStringLiteral("edNombre")), QStringLiteral("Vacuna anual"));
            // With no pet, OK stays disabled. The dialog is then left open, and enDialogo cancels
            // it and answers yes to the cancel question.
            EXPECT_EQ(d.BtnAceptar()->isEnabled(), c.esperada > 0) << "OK needs a pet and a description";
            if (c.esperada > 0)
                QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        });
        // For the no-pet case, pMascota is 0, so no saved row is expected.
        const qint64 guardadas = contar(QStringLiteral("select count(*) from BdPpal where sNombre = 'Vacuna anual' and pMascota = ?"),
                                        {c.esperada});
        EXPECT_EQ(guardadas, c.esperada > 0 ? 1 : 0);
        // Removing the entry keeps the next case's count starting from zero.
        ejecutar(QStringLiteral("delete from BdPpal where sNombre = 'Vacuna anual'"));
    }
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasBdPpal, CambiarSoloLaHoraConservaLaFecha)
{
    const qint64 entrada = valor(QStringLiteral("select min(Id) from BdPpal")).toLongLong();
    // The first entry gets a fixed date and time, so the check can show that the date survives a
    // change to the time alone.
    ejecutar(QStringLiteral("update BdPpal set Fecha = ? where Id = ?"), {QDateTime(QDate(2024, 3, 5), QTime(10, 30)), entrada});
    auto *v = abrir<TFormBdPpal>();
    ASSERT_TRUE(v->Ir_A_Clave(entrada));
    enDialogo<TFormEditarBdPpal>(*v, "AccEditar", [&](TFormEditarBdPpal &d) {
        EXPECT_EQ(d.Fecha()->text(), QDate(2024, 3, 5).toString(Valores_Locale().formatoFechaQt));
        EXPECT_EQ(d.Hora()->time(), QTime(10, 30));
        // Hours and minutes are typed into their own sections, as a user would type them.
        d.Hora()->setFocus();
        d.Hora()->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(d.Hora(), QStringLiteral("11"));
        d.Hora()->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(d.Hora(), QStringLiteral("00"));
        EXPECT_EQ(d.Hora()->time(), QTime(11, 0));
        QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // The stored date is unchanged and only the time moved to 11:00.
    EXPECT_EQ(valor(QStringLiteral("select Fecha from BdPpal where Id = ?"), {entrada}).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(11, 0)));
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasBdPpal, UnaImagenCargadaRellenaElVinculo)
{
    Opciones().GuardarPathImgDiario = true;
    const QString ruta = imagenPrueba();
    // The image picker returns the test's file without opening a dialog.
    Servicios_Comun().elegirImagen = [&](const QString &, const QString &, const QString &) { return ruta; };
    const qint64 entrada = valor(QStringLiteral("select min(Id) from BdPpal")).toLongLong();
    // An empty link is filled without a question. An existing link brings one question: No keeps
    // the link, and Yes replaces it with the native-separator path.
    const struct { const char *caso; QVariant vinculo; QList<bool> respuestas; QString esperado; int preguntas; } casos[] = {
        {"empty link", QVariant(), {}, QDir::toNativeSeparators(ruta), 0},
        {"another link, No", QStringLiteral("http://ejemplo.org"), {false}, QStringLiteral("http://ejemplo.org"), 1},
        {"another link, Yes", QStringLiteral("http://ejemplo.org"), {true}, QDir::toNativeSeparators(ruta), 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from the case's link and no stored picture.
        ejecutar(QStringLiteral("update BdPpal set mVinculo = ?, Imagen = NULL where Id = ?"), {c.vinculo, entrada});
        auto *v = abrir<TFormBdPpal>();
        ASSERT_TRUE(v->Ir_A_Clave(entrada));
        m_preguntas.clear();
        enDialogo<TFormEditarBdPpal>(*v, "AccEditar", [&](TFormEditarBdPpal &d) {
            m_respuestas = c.respuestas;
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("BtnCargarImagen")), Qt::LeftButton);
            EXPECT_EQ(m_preguntas.size(), c.preguntas) << m_preguntas.join('\n').toStdString();
            EXPECT_EQ(d.Vinculo()->text(), c.esperado);
            EXPECT_TRUE(d.findChild<QPushButton *>(QStringLiteral("BtnEliminarImagen"))->isEnabled());
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        });
        EXPECT_EQ(valor(QStringLiteral("select mVinculo from BdPpal where Id = ?"), {entrada}).toString(), c.esperado);
        // The picture is stored in every case, even when the old link is kept.
        EXPECT_EQ(contar(QStringLiteral("select count(*) from BdPpal where Id = ? and Imagen is not null"), {entrada}), 1);
    }
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasBdPpal, BorrarUnaEntradaPreguntaConSuDescripcion)
{
    // With confirmation on, deleting asks one question, answered from m_respuestas.
    Opciones().ConfirmarBorrar = true;
    auto *v = abrir<TFormBdPpal>();
    const qint64 entrada = v->Clave_Actual_Grid();
    ASSERT_GT(entrada, 0);
    const QString descripcion = valor(QStringLiteral("select sNombre from BdPpal where Id = ?"), {entrada}).toString();
    const qint64 antes = contar(QStringLiteral("select count(*) from BdPpal"));
    // No comes first, so the same entry is still current when Yes is given.
    for (bool si : {false, true}) {
        m_preguntas.clear();
        m_respuestas = {si};
        v->findChild<QAction *>(QStringLiteral("AccEliminar"))->trigger();
        ASSERT_EQ(m_preguntas.size(), 1);
        // The question contains two \r and the entry's description in quotes.
        EXPECT_EQ(m_preguntas[0], QStringLiteral("Do you want to DELETE this record?\r\r\"%1\"").arg(descripcion));
        EXPECT_EQ(contar(QStringLiteral("select count(*) from BdPpal")), si ? antes - 1 : antes);
        EXPECT_EQ(v->Modelo()->rowCount(), si ? antes - 1 : antes);
    }
}

TEST_F(PruebasBdPpal, FiltrosDeMascotaEventoYTexto)
{
    auto *v = abrir<TFormBdPpal>();
    // The test uses the first entry that has both a pet and a group, so both filters can match it
    // together.
    const auto par = m_datos->DbBds()->ejecutar(QStringLiteral("select pMascota, pGrupo from BdPpal where pMascota > 0 and pGrupo > 0"));
    ASSERT_FALSE(par.filas.isEmpty());
    const qint64 mascota = par.filas[0].value(0).toLongLong(), grupo = par.filas[0].value(1).toLongLong();
    for (const char *nombre : {"luFiltroMascota", "luFiltroGrupo"}) {
        auto *lista = v->findChild<QComboBox *>(QString::fromLatin1(nombre));
        lista->setCurrentIndex(lista->findData(QByteArray(nombre) == "luFiltroMascota" ? mascota : grupo));
        emit lista->activated(lista->currentIndex());
    }
    // The two filters are joined with " and ", pet first.
    EXPECT_EQ(m_datos->sFiltroPpal, QStringLiteral("(pMascota = %1) and (pGrupo = %2)").arg(mascota).arg(grupo));
    EXPECT_EQ(v->Modelo()->rowCount(),
              contar(QStringLiteral("select count(*) from BdPpal where pMascota = ? and pGrupo = ?"), {mascota, grupo}));
    // One action clears both filters and brings back every row.
    v->findChild<QAction *>(QStringLiteral("AccSupFiltrosCategorias"))->trigger();
    EXPECT_TRUE(m_datos->sFiltroPpal.isEmpty());
    EXPECT_EQ(v->Modelo()->rowCount(), contar(QStringLiteral("select count(*) from BdPpal")));
}

TEST_F(PruebasBdPpal, OrdenadoPorFechaAscendenteEmpiezaEnLaMasReciente)
{
    auto *v = abrir<TFormBdPpal>();
    // The window's queued events get 50 ms to run before its order and current row are read.
    QTest::qWait(50);
    const QString orden = Vista_Query(v->Modelo(), Funcion::Diario).orden;
    ASSERT_TRUE(orden.contains(QLatin1String("Fecha ASC"))) << orden.toStdString();
    ASSERT_GT(v->Modelo()->rowCount(), 1);
    // With dates ascending, the most recent entry is the last row, and the grid starts there.
    EXPECT_EQ(v->Modelo()->filaActual(), v->Modelo()->rowCount() - 1);
}

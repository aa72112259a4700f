// The diary entry's date and time in its dialog, over a copy of the sample databases: the date
// box shows the date alone (the time goes to the time box) in every mode and while stepping
// through the entries, the module's list keeps showing date and time, and a changed date keeps
// the entry's time.

#include "modules/EntornoModulos.h"

#include "grids/ModeloGrid.h"
#include "modules/BdPpal.h"
#include "modules/EditarBdPpal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

using namespace vandolin;

namespace {

class PruebasDialogosFecha : public pruebas::EntornoModulos
{
protected:
    void SetUp() override
    {
        EntornoModulos::SetUp();
        m_primera = valor(QStringLiteral("select min(Id) from BdPpal")).toLongLong();
        m_segunda = valor(QStringLiteral("select max(Id) from BdPpal")).toLongLong();
        ASSERT_NE(m_primera, m_segunda);
        fijarFecha(m_primera, QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        fijarFecha(m_segunda, QDateTime(QDate(2023, 11, 20), QTime(18, 45)));
    }
    void fijarFecha(qint64 id, const QDateTime &fecha)
    {
        ejecutar(QStringLiteral("update BdPpal set Fecha = ? where Id = ?"), {fecha, id});
    }
    QDateTime fechaGuardada(qint64 id)
    {
        return valor(QStringLiteral("select Fecha from BdPpal where Id = ?"), {id}).toDateTime();
    }
    static QString textoFecha(const QDate &d) { return d.toString(Valores_Locale().formatoFechaQt); }
    // The text the Diary's list shows for an entry's date.
    static QString textoLista(TFormBdPpal &v, qint64 id)
    {
        EXPECT_TRUE(v.Ir_A_Clave(id));
        const int c = v.Modelo()->Columna_De_Campo(QStringLiteral("Fecha"));
        return v.Modelo()->Texto_Valor(c, v.Modelo()->Valor(v.Modelo()->filaActual(), c));
    }

    qint64 m_primera = 0, m_segunda = 0;
};

} // namespace

TEST_F(PruebasDialogosFecha, LaCajaDeFechaMuestraSoloLaFechaEnCadaModo)
{
    const QString hora = QLocale().toString(QTime(10, 30), QLocale::ShortFormat);
    for (const char *accion : {"AccVer", "AccEditar", "AccCopiar"}) {
        SCOPED_TRACE(accion);
        auto *v = abrir<TFormBdPpal>();
        ASSERT_TRUE(v->Ir_A_Clave(m_primera));
        ASSERT_TRUE(textoLista(*v, m_primera).contains(hora)) << textoLista(*v, m_primera).toStdString();
        enDialogo<TFormEditarBdPpal>(*v, accion, [&](TFormEditarBdPpal &d) {
            EXPECT_EQ(d.Fecha()->text(), textoFecha(QDate(2024, 3, 5)));
            EXPECT_EQ(d.Hora()->time(), QTime(10, 30));
            // The module's list behind the dialog still shows the time.
            EXPECT_EQ(fechaGuardada(m_primera), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        });
        EXPECT_TRUE(textoLista(*v, m_primera).contains(hora)) << "the list lost the time of the entry";
    }
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasDialogosFecha, RecorrerEnModoVerCambiaFechaYHoraPorSeparado)
{
    auto *v = abrir<TFormBdPpal>();
    ASSERT_TRUE(v->Ir_A_Clave(m_primera));
    enDialogo<TFormEditarBdPpal>(*v, "AccVer", [&](TFormEditarBdPpal &d) {
        // Ctrl+End and Ctrl+Home reach the two ends of the list: every entry shown has its date
        // alone in the date box and its time in the time box.
        for (const auto tecla : {Qt::Key_Home, Qt::Key_End, Qt::Key_Home}) {
            QTest::keyClick(&d, tecla, Qt::ControlModifier);
            const QDateTime fecha = d.Vivo()->Campo(QStringLiteral("Fecha")).comoFechaHora();
            EXPECT_EQ(d.Fecha()->text(), textoFecha(fecha.date()));
            EXPECT_EQ(d.Hora()->time(), QTime(fecha.time().hour(), fecha.time().minute()));
        }
        bool vistas[2] = {false, false};
        for (int paso = 0; paso < v->Modelo()->rowCount(); ++paso) {
            const qint64 id = d.Vivo()->Campo(QStringLiteral("Id")).comoEntero();
            if (id == m_primera || id == m_segunda) {
                const bool primera = id == m_primera;
                vistas[primera ? 0 : 1] = true;
                EXPECT_EQ(d.Fecha()->text(), textoFecha(primera ? QDate(2024, 3, 5) : QDate(2023, 11, 20)));
                EXPECT_EQ(d.Hora()->time(), primera ? QTime(10, 30) : QTime(18, 45));
            }
            QTest::keyClick(&d, Qt::Key_PageDown);
        }
        EXPECT_TRUE(vistas[0] && vistas[1]);
    });
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasDialogosFecha, CambiarLaFechaConservaLaHora)
{
    const struct { const char *caso; QString fecha; QDateTime esperada; bool cerrado; } casos[] = {
        {"another day", textoFecha(QDate(2024, 3, 7)), QDateTime(QDate(2024, 3, 7), QTime(10, 30)), true},
        {"no date", QString(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)), false},
        {"not a date", QStringLiteral("31/31/2024"), QDateTime(QDate(2024, 3, 5), QTime(10, 30)), false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        fijarFecha(m_primera, QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        auto *v = abrir<TFormBdPpal>();
        ASSERT_TRUE(v->Ir_A_Clave(m_primera));
        m_avisos.clear();
        enDialogo<TFormEditarBdPpal>(*v, "AccEditar", [&](TFormEditarBdPpal &d) {
            d.Fecha()->setText(c.fecha);
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
            EXPECT_EQ(d.isVisible(), !c.cerrado);
            if (!c.cerrado) { // the warning leaves what was typed in place
                EXPECT_EQ(d.Fecha()->text(), c.fecha);
            }
        });
        EXPECT_EQ(fechaGuardada(m_primera), c.esperada);
        EXPECT_EQ(m_avisos.isEmpty(), c.cerrado) << m_avisos.join('\n').toStdString();
    }
}

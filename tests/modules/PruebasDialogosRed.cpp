// The record dialogs on a server session, against a real PostgreSQL server: editing takes the
// record's lock and closing gives it back; a record that another user holds asks whether to
// retry and, answered No, is left as it was; saving and deleting write the module's change
// stamp that the other users' windows poll.

#include "network/ServidorPrueba.h"
#include "support/DatosMuestra.h"
#include "support/EntornoPruebas.h"

#include "data/ConexionPostgres.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "modules/EditarBdPpal.h"
#include "modules/EditarEspecie.h"
#include "modules/EditarMascota.h"
#include "network/ConexionServidorCore.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/FormComun.h"
#include "shell/Programa.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace vandolin;

namespace {

// Both server users created in SetUp get these same flags, so the only thing that tells the two
// sessions apart is which of them holds a record's lock.
const tFlagsUsuarioRed Administrador{true, false, true, false, false, false};
// The exact text the tests expect in m_muestra->preguntas each time a lock is refused; it only
// matches once the English language file from SetUpTestSuite is open, and the \r\r breaks are part
// of the text.
const QString PreguntaBloqueado =
    QStringLiteral("The record you are trying to modify is locked by another user.\r\rDo you want to retry the operation?");

// One record dialog of the suite: how it is made, the table and record it edits.
struct tCasoDialogo
{
    const char *nombre;
    // A factory rather than an object, so each case builds a fresh dialog that the test owns and
    // destroys at the end of its loop pass.
    std::function<std::unique_ptr<tFormEditarRegistroBase>()> crear;
    // Used both as the lock key in otroPuedeBloquear and to read the record's name back in SQL.
    QString tabla;
    // The n of the FechaModifN column in BdRedConfig that saving must change; the edit "Yes then
    // No" step also runs only for the case with slot 1.
    int ranura; // the change stamp it writes, 0 for none
};

class PruebasDialogosRed : public pruebas::PruebaServidor
{
protected:
    // Loaded once for the whole suite so dialog texts such as PreguntaBloqueado compare in
    // English.
    static void SetUpTestSuite() { Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { Cerrar_Idioma(); }

    void SetUp() override
    {
        PruebaServidor::SetUp();
        // When the server fixture skipped or failed, m_muestra stays null, and TearDown uses that
        // to skip the steps that undo a session that was never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_muestra = std::make_unique<pruebas::DatosMuestra>();
        // Multi-user mode is switched on before any module or session exists, and TearDown
        // switches it back off.
        ASSERT_NO_FATAL_FAILURE(pruebas::Fijar_Multiusuario(true));
        trOpciones &o = Opciones();
        o.FechaUltimaConexion = 1;
        o.ParamVentanas = false;
        o.VerRegBorrar = false;
        o.ConfirmarBorrar = false;
        // Two distinct roles: ana is the session the program itself opens, luis is the other user
        // behind m_otro.
        const QString ana = Rol(QStringLiteral("ana")), luis = Rol(QStringLiteral("luis"));
        Crear_Usuario(ana, Administrador);
        Crear_Usuario(luis, Administrador);
        Registrar_Tablas_Programa();
        // The aux module is built first because the data module takes a reference to it; both live
        // in m_muestra.
        m_muestra->aux = std::make_unique<TFormModDatosAux>();
        m_muestra->datos = std::make_unique<TFormModuloDatos>(*m_muestra->aux);
        m_comun = std::make_unique<TFormComun>();
        tServiciosRed &s = Servicios_Red();
        // Services are reset to their defaults first, so no callback left from an earlier test
        // survives; then the connection dialog is answered in code with ana's credentials and the
        // host and port from the environment.
        s = tServiciosRed();
        s.dialogo = [this, ana](tBloqueConexion &bloque, const tOpcionesDialogoConexion &) {
            bloque.usuario = ana;
            bloque.password = QStringLiteral("clave1");
            bloque.nombreOrdenador = qEnvironmentVariable("VANDOLIN_PG_HOST");
            bloque.puerto = qEnvironmentVariableIntValue("VANDOLIN_PG_PORT");
            return Abrir_Sesion_Servidor(bloque, m_base);
        };
        // The password store is stubbed out: nothing is read and nothing is saved.
        s.leerPassword = [](const QString &, const QString &) { return QString(); };
        s.guardarPassword = [](const QString &, const QString &, const QString &) {};
        // Conectar_Servidor goes through s.dialogo above; on failure the warnings gathered so far
        // are printed.
        ASSERT_EQ(Conectar_Servidor(false), tResultadoConexion::Conectado) << m_muestra->avisos.join('\n').toStdString();
        // Every later read and lock probe runs on this second connection, so the tests see the
        // server as another user does.
        m_otro = Como(luis);
        m_mascota = insertar(QStringLiteral("BdMascotas"), QStringLiteral("Luna"));
        m_entrada = insertar(QStringLiteral("BdPpal"), QStringLiteral("Vacuna"));
        m_especie = insertar(QStringLiteral("BdEspecies"), QStringLiteral("Perro"));
        // Links the diary entry to the pet and gives it a date and time.
        m_admin->ejecutar(QStringLiteral("UPDATE BdPpal SET pMascota = ?, Fecha = ? WHERE Id = ?"),
                          {m_mascota, QDateTime(QDate(2024, 3, 5), QTime(10, 30)), m_entrada});
    }

    void TearDown() override
    {
        // Only what SetUp did is undone: the server is disconnected before the common form is
        // dropped and multi-user mode is switched off.
        if (m_muestra) {
            Desconectar_Servidor();
            Servicios_Red() = tServiciosRed();
            m_comun.reset();
            pruebas::Fijar_Multiusuario(false);
        }
        // Both are released before the base fixture's TearDown, so no connection of this fixture
        // outlives it.
        m_otro.reset();
        m_muestra.reset();
        PruebaServidor::TearDown();
    }

    qint64 insertar(const QString &tabla, const QString &nombre)
    {
        // The table name is pasted into the SQL text because it is an identifier, while the name
        // is bound as a parameter; RETURNING Id gives the new key as the scalar.
        return m_admin->ejecutar(QStringLiteral("INSERT INTO %1 (sNombre) VALUES (?) RETURNING Id").arg(tabla), {nombre})
            .Escalar()
            .toLongLong();
    }

    QVariant valor(const QString &sql, const QVariantList &parametros = {})
    {
        // Runs as luis, not as the program's session.
        return m_otro->ejecutar(sql, parametros).Escalar();
    }

    // Whether the other user could lock the record now (the lock is given back at once).
    bool otroPuedeBloquear(const QString &tabla, qint64 id)
    {
        // A session-level advisory lock keyed on hashtext of the lowercased table name and the id
        // as an integer; true means luis took it, so the record was free.
        const bool libre =
            valor(QStringLiteral("SELECT pg_try_advisory_lock(hashtext(lower(?)), CAST(? AS integer))"), {tabla, id}).toBool();
        // Given back at once, so probing never leaves the record locked; when the lock was refused
        // there is nothing to give back.
        if (libre)
            Desbloquear_Registro_Red(*m_otro, tabla, id);
        return libre;
    }

    // Moves the module's data set to the record the dialog is to open.
    void irA(int funcion, qint64 id)
    {
        tDataset *ds = m_muestra->datos->Dataset_De_Funcion(funcion);
        ASSERT_NE(ds, nullptr);
        // An open data set is refreshed so that it also holds the records SetUp inserted after it
        // was opened.
        if (ds->activo())
            ds->Refrescar();
        else
            ds->Abrir();
        // A failed ASSERT only leaves this void helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(ds->Localizar_Clave(id)) << funcion;
    }

    // The three kinds of dialog the suite drives, each on its record.
    std::vector<std::pair<tCasoDialogo, qint64>> casos()
    {
        // The pet writes slot 1, the diary entry slot 2, and the species none; each case is paired
        // with the id SetUp inserted for it.
        return {
            {{"pet", [] { return std::make_unique<TFormEditarMascota>(); }, QStringLiteral("BdMascotas"), 1}, m_mascota},
            {{"diary entry", [] { return std::make_unique<TFormEditarBdPpal>(); }, QStringLiteral("BdPpal"), 2}, m_entrada},
            {{"species", [] { return std::make_unique<TFormEditarEspecie>(); }, QStringLiteral("BdEspecies"), 0}, m_especie},
        };
    }

    static int funcionDe(const tFormEditarRegistroBase &d) { return d.Funcion(); }

    // Puts a dialog in a mode as its window does.
    static bool preparar(tFormEditarRegistroBase &d, int modo)
    {
        // Record dialogs take an extra false argument; any other dialog is treated as an
        // auxiliary-table dialog.
        if (auto *r = dynamic_cast<tFormEditarRegistro *>(&d))
            return r->Preparar(modo, false);
        return static_cast<tFormEditarTablaAuxiliar &>(d).Preparar(modo);
    }

    // Null until SetUp has got past the server check; TearDown reads it as that flag.
    std::unique_ptr<pruebas::DatosMuestra> m_muestra;
    std::unique_ptr<TFormComun> m_comun;
    std::unique_ptr<tConexionPostgres> m_otro; // another user of the server
    qint64 m_mascota = 0, m_entrada = 0, m_especie = 0;
};

} // namespace

TEST_F(PruebasDialogosRed, EditarTomaElBloqueoDelRegistroYCerrarLoDevuelve)
{
    for (auto &[caso, id] : casos()) {
        SCOPED_TRACE(caso.nombre);
        auto d = caso.crear();
        ASSERT_NO_FATAL_FAILURE(irA(funcionDe(*d), id));
        // The baseline: proves that no lock is left over before the dialog opens.
        ASSERT_TRUE(otroPuedeBloquear(caso.tabla, id));
        ASSERT_TRUE(preparar(*d, ModoRegistro::Editar)) << m_muestra->avisos.join('\n').toStdString();
        EXPECT_TRUE(d->Registro_Bloqueado());
        EXPECT_FALSE(otroPuedeBloquear(caso.tabla, id)) << "the record is not locked while it is edited";
        m_muestra->respuestas = {true}; // yes to the cancel question of the pet and diary dialogs
        // Cancelling must give the lock back; the queued answers are cleared afterwards, so an
        // answer the species dialog never used does not carry over to the next case.
        d->reject();
        m_muestra->respuestas.clear();
        EXPECT_FALSE(d->Registro_Bloqueado());
        EXPECT_TRUE(otroPuedeBloquear(caso.tabla, id)) << "the lock outlived the dialog";
        // Viewing a record takes no lock.
        if (dynamic_cast<tFormEditarRegistro *>(d.get())) {
            ASSERT_TRUE(preparar(*d, ModoRegistro::Ver));
            EXPECT_TRUE(otroPuedeBloquear(caso.tabla, id));
            d->reject();
        }
    }
    EXPECT_TRUE(m_muestra->avisos.isEmpty()) << m_muestra->avisos.join('\n').toStdString();
}

TEST_F(PruebasDialogosRed, UnRegistroQueOtroEditaPreguntaYNoSeToca)
{
    for (auto &[caso, id] : casos()) {
        SCOPED_TRACE(caso.nombre);
        auto d = caso.crear();
        ASSERT_NO_FATAL_FAILURE(irA(funcionDe(*d), id));
        // luis holds the record's lock for the rest of this case, through every step below.
        tBloqueoRegistroRed bloqueoDelOtro(*m_otro, caso.tabla, id);
        // Each refusal waits for the lock's 15 tries: the retry is asked of one dialog only.
        const struct { const char *paso; int modo; QList<bool> respuestas; int preguntas; bool todos; } pasos[] = {
            {"edit, No", ModoRegistro::Editar, {false}, 1, true},
            {"edit, Yes then No", ModoRegistro::Editar, {true, false}, 2, false},
            {"delete, No", ModoRegistro::Borrar, {false}, 1, true},
        };
        for (const auto &p : pasos) {
            // The "Yes then No" step runs only for the dialog with slot 1.
            if (!p.todos && caso.ranura != 1)
                continue;
            SCOPED_TRACE(p.paso);
            m_muestra->preguntas.clear();
            m_muestra->respuestas = p.respuestas;
            EXPECT_FALSE(preparar(*d, p.modo));
            EXPECT_FALSE(d->Resultado());
            EXPECT_FALSE(d->Registro_Bloqueado());
            // One copy of the lock question per answer given: "Yes" retries and asks again, "No"
            // gives up.
            EXPECT_EQ(m_muestra->preguntas, QStringList(QList<QString>(p.preguntas, PreguntaBloqueado)));
            // A refused lock must leave the data set out of edit mode, and the name unchanged as
            // luis reads it.
            EXPECT_FALSE(En_Edicion(d->Dataset()));
            EXPECT_EQ(valor(QStringLiteral("SELECT sNombre FROM %1 WHERE Id = ?").arg(caso.tabla), {id}).toString(),
                      QString::fromLatin1(caso.tabla == QLatin1String("BdPpal") ? "Vacuna"
                                          : caso.tabla == QLatin1String("BdMascotas") ? "Luna" : "Perro"));
        }
    }
    EXPECT_TRUE(m_muestra->avisos.isEmpty()) << m_muestra->avisos.join('\n').toStdString();
}

TEST_F(PruebasDialogosRed, GrabarEscribeElSelloDelModuloParaLosDemas)
{
    for (auto &[caso, id] : casos()) {
        SCOPED_TRACE(caso.nombre);
        // Reads all ten change stamps as luis, in order from FechaModif1 to FechaModif10.
        const auto sellos = [this] {
            QVariantList r;
            for (int n = 1; n <= 10; ++n)
                r << valor(QStringLiteral("SELECT FechaModif%1 FROM BdRedConfig").arg(n));
            return r;
        };
        const QVariantList antes = sellos();
        auto d = caso.crear();
        ASSERT_NO_FATAL_FAILURE(irA(funcionDe(*d), id));
        ASSERT_TRUE(preparar(*d, ModoRegistro::Editar));
        d->show();
        auto *nombre = d->findChild<QLineEdit *>(QStringLiteral("edNombre"));
        // Appending " 2" makes sure the save really changes sNombre, which is checked below.
        nombre->setText(nombre->text() + QStringLiteral(" 2"));
        QTest::mouseClick(d->BtnAceptar(), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible()) << m_muestra->avisos.join('\n').toStdString();
        EXPECT_TRUE(d->Resultado());
        // Saving gives the lock back just as cancelling does.
        EXPECT_TRUE(otroPuedeBloquear(caso.tabla, id));
        EXPECT_TRUE(valor(QStringLiteral("SELECT sNombre FROM %1 WHERE Id = ?").arg(caso.tabla), {id}).toString().endsWith(" 2"));
        const QVariantList despues = sellos();
        for (int n = 1; n <= 10; ++n) {
            // Only the dialog's own slot may change; for the species, with slot 0, all ten must
            // stay the same.
            if (n == caso.ranura) {
                EXPECT_NE(despues[n - 1], antes[n - 1]) << "slot " << n << " was not stamped";
                EXPECT_EQ(Sesion_Red().ultimosSellos[size_t(n)], despues[n - 1].toDateTime())
                    << "this copy's own window would re-read its own change";
            } else {
                EXPECT_EQ(despues[n - 1], antes[n - 1]) << "slot " << n;
            }
        }
    }
    EXPECT_TRUE(m_muestra->avisos.isEmpty()) << m_muestra->avisos.join('\n').toStdString();
}

TEST_F(PruebasDialogosRed, BorrarUnaEntradaEscribeElSelloDelDiario)
{
    TFormEditarBdPpal d;
    ASSERT_NO_FATAL_FAILURE(irA(Funcion::Diario, m_entrada));
    const QVariant antes = valor(QStringLiteral("SELECT FechaModif2 FROM BdRedConfig"));
    // The -1 is passed as it stands; the delete goes straight through, so the dialog reports a
    // result without being shown.
    EXPECT_FALSE(d.Preparar(ModoRegistro::Borrar, false, -1)); // deleted at once: nothing to show
    EXPECT_TRUE(d.Resultado());
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM BdPpal WHERE Id = ?"), {m_entrada}).toInt(), 0);
    // Deleting a diary entry stamps slot 2, the same slot that saving a diary entry stamps.
    EXPECT_NE(valor(QStringLiteral("SELECT FechaModif2 FROM BdRedConfig")), antes);
    EXPECT_TRUE(otroPuedeBloquear(QStringLiteral("BdPpal"), m_entrada));
    EXPECT_TRUE(m_muestra->avisos.isEmpty()) << m_muestra->avisos.join('\n').toStdString();
}

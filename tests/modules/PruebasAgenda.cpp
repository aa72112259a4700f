// The Agenda window and the contact dialog over a copy of the sample databases: defaults of a
// new contact, deletion of an owner, the call, mail and web buttons (nothing opened for an
// empty value, never anything but a mail or web link), OK with the country list open, and the
// information panel with its saved page.

#include "support/DatosMuestra.h"
#include "support/DialogoModal.h"
#include "support/Fixtures.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "grids/ImprimirGrid.h"
#include "grids/ModeloGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaVertical.h"
#include "modules/Agenda.h"
#include "modules/EditarAgenda.h"
#include "modules/Modulos.h"
#include "modules/TablasAuxiliares.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vandolin;

// Takes the links the program hands to the desktop.
class ReceptorEnlaces : public QObject
{
    Q_OBJECT
public:
    // Links in the order the desktop handlers passed them; each test clears the list before acting
    // or checks that it stayed empty.
    QList<QUrl> enlaces;
public Q_SLOTS:
    // QDesktopServices::setUrlHandler calls this method by the name "abrir" through the
    // meta-object system, so it must stay a slot with this exact name, and the class needs
    // Q_OBJECT plus the moc include at the end of the file.
    void abrir(const QUrl &enlace) { enlaces << enlace; }
};

namespace {

// Each test gets a fresh copy of the sample databases, and the phone service, the print preview
// and the desktop link handlers are replaced, so that every call, report and link is recorded
// instead of reaching the system.
class PruebasAgenda : public ::testing::Test
{
protected:
    // The English language file is loaded once for the whole suite, because the tests compare
    // English titles and texts such as "New Agenda" and "Communication".
    static void SetUpTestSuite() { Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { Cerrar_Idioma(); }

    void SetUp() override
    {
        // The report command shows its preview without waiting for a user.
        Servicios_Impresion().mostrarVista = [this](QPrintPreviewDialog &) { ++m_informes; };
        // These two flags are set before Preparar, so they are already in place when the sample
        // data and its captures are set up.
        m_muestra.capturas.preguntasEnAvisos = true;
        m_muestra.capturas.respuesta = true;
        // If preparing the data fails fatally, SetUp stops here and gtest skips the test body.
        ASSERT_NO_FATAL_FAILURE(m_muestra.Preparar());
        // The modules and auxiliary tables are registered before any window opens, since the
        // windows and dialogs below are created from them.
        Registrar_Modulos();
        Registrar_Tablas_Auxiliares();
        // Deletion needs no record preview and no confirmation, so ComandoRegistro::Eliminar
        // deletes at once in the owner test.
        Opciones().VerRegBorrar = false;
        Opciones().ConfirmarBorrar = false;
        // Each call is stored as "name|number", the form that the call tests compare against.
        Servicio_Llamar_Telefono() = [this](const QString &numero, const QString &nombre) {
            m_llamadas << nombre + QLatin1Char('|') + numero;
        };
        // Every scheme the buttons could produce, including file and tel, goes to m_enlaces, so a
        // link of the wrong kind shows up in the list instead of opening anything.
        for (const char *esquema : {"mailto", "http", "https", "file", "tel"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(esquema), &m_enlaces, "abrir");
    }

    void TearDown() override
    {
        // The print services go back to their defaults, so no later suite inherits the counting
        // lambda that captures this fixture.
        Servicios_Impresion() = tServiciosImpresion();
        // The handlers hold a pointer to m_enlaces, which dies with the fixture, so they must be
        // removed before it goes.
        for (const char *esquema : {"mailto", "http", "https", "file", "tel"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(esquema));
        Servicio_Llamar_Telefono() = nullptr;
        m_ventana.reset();
    }

    QVariant valor(const QString &sql, const QVariantList &parametros = {}) { return m_muestra.Valor(sql, parametros); }

    // The arguments come in the order (dialog action, opener), the reverse of En_Dialogo_Modal's.
    // The opener must show the dialog modally, and the test fails if no tEditarTablaAuxiliar
    // dialog appears.
    void EnDialogo(const std::function<void(tFormEditarTablaAuxiliar &)> &accion, const std::function<void()> &abrir)
    {
        EXPECT_TRUE(pruebas::En_Dialogo_Modal<tFormEditarTablaAuxiliar>(abrir, accion)) << "no dialog was shown";
    }

    // A new window replaces the previous one, which reset deletes. The window is owned by
    // m_ventana before it is shown, so it is still deleted in TearDown if the exposure check
    // fails.
    TFormAgenda *abrirAgenda()
    {
        auto *v = new TFormAgenda;
        m_ventana.reset(v);
        v->setWindowModality(Qt::NonModal);
        v->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
        return v;
    }

    // A dialog in edit mode on the first contact, with its fields set.
    std::unique_ptr<TFormEditarAgenda> dialogoEditar(const QList<QPair<const char *, QString>> &campos = {})
    {
        // The dialog is created before the table is opened and moved to its first row. Preparar in
        // edit mode then works on that first contact.
        auto d = std::make_unique<TFormEditarAgenda>();
        m_aux->TblAgenda->Abrir();
        m_aux->TblAgenda->Primero();
        EXPECT_TRUE(d->Preparar(ModoRegistro::Editar));
        d->show();
        // Each name must match a QLineEdit in the dialog; findChild returns null for an unknown
        // name.
        for (const auto &c : campos)
            d->findChild<QLineEdit *>(QString::fromLatin1(c.first))->setText(c.second);
        return d;
    }

    // Both helpers return null when the dialog has no child of that type and name.
    static QLineEdit *Editor(QWidget &d, const char *nombre) { return d.findChild<QLineEdit *>(QString::fromLatin1(nombre)); }
    static QToolButton *Boton(QWidget &d, const char *nombre)
    {
        return d.findChild<QToolButton *>(QString::fromLatin1(nombre));
    }

    pruebas::DatosMuestra m_muestra; // first in, last out: the windows go before the data
    QStringList &m_avisos = m_muestra.avisos;
    // Calls recorded by the phone service, each as "name|number".
    QStringList m_llamadas;
    ReceptorEnlaces m_enlaces;
    std::unique_ptr<TFormModDatosAux> &m_aux = m_muestra.aux;
    std::unique_ptr<TFormModuloDatos> &m_datos = m_muestra.datos;
    std::unique_ptr<QWidget> m_ventana;
    // The number of report previews the print hook has received.
    int m_informes = 0;
};

} // namespace

TEST_F(PruebasAgenda, UnContactoNuevoEmpiezaConLosValoresPorDefecto)
{
    // The country is taken as the first Id. The check comes after the name query, so an empty
    // country table gives 0 and fails at the ASSERT.
    const qint64 pais = valor(QStringLiteral("select Id from BdPaises order by Id")).toLongLong();
    const QString nombrePais = valor(QStringLiteral("select sNombre from BdPaises where Id = ?"), {pais}).toString();
    ASSERT_GT(pais, 0);
    Opciones().PoblacionDef = QStringLiteral("Ferrol");
    Opciones().ProvinciaDef = QStringLiteral("A Coruña");
    // PaisDef holds a qint16, so this test needs the first country Id to fit in 16 bits.
    Opciones().PaisDef = qint16(pais);
    auto *v = abrirAgenda();
    EnDialogo(
        [&](tFormEditarTablaAuxiliar &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("New Agenda"));
            EXPECT_EQ(Editor(d, "edPoblacion")->text(), QStringLiteral("Ferrol"));
            EXPECT_EQ(Editor(d, "edProvincia")->text(), QStringLiteral("A Coruña"));
            auto *paises = d.findChild<tComboLookup *>(QStringLiteral("luPais"));
            ASSERT_NE(paises, nullptr);
            EXPECT_EQ(paises->currentText(), nombrePais);
            // OK starts disabled while the name is empty; typing a name is what lets the click
            // below save.
            EXPECT_FALSE(d.BtnAceptar()->isEnabled());
            QTest::keyClicks(Editor(d, "edNombre"), QStringLiteral("Clinica Nova"));
            QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        },
        [&] { v->Comando_Registro(ComandoRegistro::Anadir); });
    // %1 is replaced by each column name in turn, and the saved row is found by the name typed in
    // the dialog.
    const QString sql = QStringLiteral("select %1 from BdAgenda where sNombre = 'Clinica Nova'");
    EXPECT_EQ(valor(sql.arg(QStringLiteral("pFuncion"))).toInt(), Funcion::Agenda);
    EXPECT_EQ(valor(sql.arg(QStringLiteral("sPoblacion"))).toString(), QStringLiteral("Ferrol"));
    EXPECT_EQ(valor(sql.arg(QStringLiteral("sProvincia"))).toString(), QStringLiteral("A Coruña"));
    EXPECT_EQ(valor(sql.arg(QStringLiteral("pPais"))).toLongLong(), pais);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

// The pet keeps its owner's key; the owner's name simply shows empty.
TEST_F(PruebasAgenda, BorrarUnPropietarioDejaLaMascotaSinNombreDePropietario)
{
    // This finds a pet whose owner still exists in the agenda. With no such pet, the null result
    // converts to 0.
    qint64 dueno = valor(QStringLiteral("select pPropietario from BdMascotas where pPropietario in "
                                        "(select Id from BdAgenda) order by Id")).toLongLong();
    const qint64 mascota = valor(QStringLiteral("select Id from BdMascotas order by Id")).toLongLong();
    if (dueno <= 0) { // give the first pet the first contact as its owner
        // The first contact matching the filter becomes the first pet's owner, so the test always
        // has an owner to delete.
        dueno = valor(QStringLiteral("select Id from BdAgenda where pFuncion = 15 order by Id")).toLongLong();
        m_datos->DbBds()->ejecutar(QStringLiteral("update BdMascotas set pPropietario = ? where Id = ?"), {dueno, mascota});
    }
    ASSERT_GT(dueno, 0);
    const qint64 mascotas = valor(QStringLiteral("select count(*) from BdMascotas")).toLongLong();
    auto *v = abrirAgenda();
    // The owner's row must be current, because Eliminar deletes the current record.
    ASSERT_TRUE(v->Dataset()->Localizar_Clave(dueno));
    v->Comando_Registro(ComandoRegistro::Eliminar);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdAgenda where Id = ?"), {dueno}).toInt(), 0);
    // No pet is deleted along with its owner, and the pet rows still hold the deleted key.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdMascotas")).toLongLong(), mascotas);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from BdMascotas where pPropietario = ?"), {dueno}).toInt() > 0, true);
    tDataset &q = *m_datos->QryMascotas;
    q.Abrir();
    ASSERT_TRUE(q.Localizar(QStringLiteral("pPropietario"), dueno));
    // The query still finds the pet by its dangling key, but the joined owner name comes back
    // empty.
    EXPECT_EQ(q.Campo(QStringLiteral("sPropietario")).comoTexto(), QString());
}

// Call buttons dial the number for the trimmed name; an empty number does nothing.
TEST_F(PruebasAgenda, LosBotonesDeLlamadaMarcanSoloConNumero)
{
    // The last case has an empty number and must produce no call.
    const struct { const char *boton, *editor, *numero; } casos[] = {
        {"BtnLlamarTelefono", "edTelefono", "981 000 111"},
        {"BtnLlamarMovil", "edMovil", "600 123 456"},
        {"BtnLlamarFax", "edFax", "+34 981 222 333"},
        {"BtnLlamarMovil", "edMovil", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.boton);
        // Each case gets a new dialog, so no field carries over from the previous case. The name
        // has outer spaces so the test can check that they are trimmed.
        auto d = dialogoEditar({{"edNombre", QStringLiteral("  Ana Pérez ")}, {c.editor, QString::fromUtf8(c.numero)}});
        m_llamadas.clear();
        QTest::mouseClick(Boton(*d, c.boton), Qt::LeftButton);
        // A non-empty C string starts with a non-zero character.
        if (*c.numero)
            EXPECT_EQ(m_llamadas, QStringList{QStringLiteral("Ana Pérez|") + QString::fromUtf8(c.numero)});
        else
            EXPECT_TRUE(m_llamadas.isEmpty());
        // Rejected closes the dialog without saving the typed fields.
        d->done(QDialog::Rejected);
    }
    // Calls go only through the phone service, never through a tel: link to the desktop.
    EXPECT_TRUE(m_enlaces.enlaces.isEmpty());
}

// Mail and web open only mail and web links: an empty address does nothing, and an address that
// would open a file, or add to the mail, is never handed over as such.
TEST_F(PruebasAgenda, CorreoYWebSoloAbrenEnlacesDeCorreoYWeb)
{
    // A null enlace means no link may be opened; aviso means exactly one message is expected.
    const struct { const char *boton, *editor, *texto, *enlace; bool aviso; } casos[] = {
        {"BtnEmail", "edEmail", "", nullptr, false},
        {"BtnWeb", "edWeb", "", nullptr, false},
        {"BtnEmail", "edEmail", "ana@example.com", "mailto:ana@example.com", false},
        {"BtnEmail", "edEmail", "ana@example.com?attach=/etc/passwd", "mailto:ana@example.com%3Fattach=/etc/passwd", false},
        {"BtnWeb", "edWeb", "www.example.com", "http://www.example.com", false},
        {"BtnWeb", "edWeb", "https://example.com/a", "https://example.com/a", false},
        {"BtnWeb", "edWeb", "file:///etc/passwd", nullptr, true},
        {"BtnWeb", "edWeb", "/usr/bin/xterm", nullptr, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        auto d = dialogoEditar({{c.editor, QString::fromUtf8(c.texto)}});
        m_enlaces.enlaces.clear();
        m_avisos.clear();
        QTest::mouseClick(Boton(*d, c.boton), Qt::LeftButton);
        if (c.enlace) {
            ASSERT_EQ(m_enlaces.enlaces.size(), 1);
            // The link is compared fully encoded, so in the attach case the ? has to appear as
            // %3F, inside the address rather than as a query separator.
            EXPECT_EQ(m_enlaces.enlaces.first().toString(QUrl::FullyEncoded), QString::fromLatin1(c.enlace));
            // No link may carry a query, which is how the attach text is kept out of the mail.
            EXPECT_FALSE(m_enlaces.enlaces.first().hasQuery());
        } else {
            EXPECT_TRUE(m_enlaces.enlaces.isEmpty());
        }
        // Only the rejected file URL and the bare path raise a message; the empty fields do
        // nothing at all.
        EXPECT_EQ(m_avisos.size(), c.aviso ? 1 : 0);
        d->done(QDialog::Rejected);
    }
}

TEST_F(PruebasAgenda, EnModoBorrarLosBotonesEstanDesactivados)
{
    // With VerRegBorrar on, deleting shows the record first, so Preparar can open the dialog in
    // delete mode.
    Opciones().VerRegBorrar = true;
    auto d = std::make_unique<TFormEditarAgenda>();
    m_aux->TblAgenda->Abrir();
    ASSERT_TRUE(d->Preparar(ModoRegistro::Borrar));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Delete Agenda"));
    // The dialog is never shown; isEnabled is checked on the hidden widgets.
    for (const char *b : {"BtnLlamarTelefono", "BtnLlamarMovil", "BtnLlamarFax", "BtnEmail", "BtnWeb"})
        EXPECT_FALSE(Boton(*d, b)->isEnabled()) << b;
    EXPECT_TRUE(Editor(*d, "edNombre")->isReadOnly());
    EXPECT_FALSE(d->Lista_Paises()->isEnabled());
}

// OK with the country list dropped down takes the highlighted country and closes the list only.
TEST_F(PruebasAgenda, AceptarConLaListaDePaisesAbiertaSoloCierraLaLista)
{
    auto d = dialogoEditar();
    // The name is read now so that, after cancelling, the stored row can be compared with it.
    const QString antes = d->Dataset()->Campo(QStringLiteral("sNombre")).comoTexto();
    tComboLookup *paises = d->Lista_Paises();
    ASSERT_GT(paises->count(), 1);
    // The list starts from key 0, so the row-1 item chosen below is a real change.
    paises->fijarClave(0);
    paises->showPopup();
    ASSERT_TRUE(paises->view()->isVisible());
    // This only highlights row 1 in the open popup; nothing is committed yet.
    paises->view()->setCurrentIndex(paises->model()->index(1, 0));
    // With the popup open, OK must take the highlighted country and close the popup. The dialog
    // stays open and the dataset remains in edit state.
    d->BtnAceptar()->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(paises->view()->isVisible());
    EXPECT_EQ(paises->clave(), paises->itemData(1).toLongLong());
    EXPECT_EQ(d->Dataset()->estado(), tEstadoDataset::Edicion);
    // Backspace clears the country.
    QTest::keyClick(paises, Qt::Key_Backspace);
    EXPECT_EQ(paises->clave(), 0);
    d->done(QDialog::Rejected);
    // Because the dialog was rejected, the stored name must be unchanged.
    EXPECT_EQ(valor(QStringLiteral("select sNombre from BdAgenda where Id = ?"), {Clave_Actual(*m_aux->TblAgenda)}).toString(),
              antes);
}

// The information page shows the contact in groups; its buttons act on the current contact.
TEST_F(PruebasAgenda, ElPanelDeInformacionLlamaAlContactoActual)
{
    auto *v = abrirAgenda();
    tDataset &ds = *v->Dataset();
    ASSERT_FALSE(ds.vacio());
    // The phone and web values are written straight into the database. Refrescar reloads them into
    // the window's dataset.
    m_datos->DbBds()->ejecutar(QStringLiteral("update BdAgenda set sTelefono = '981 555 000', sWeb = 'www.example.org' "
                                              "where Id = ?"), {Clave_Actual(ds)});
    ds.Refrescar();
    // The preview goes to the counting hook from SetUp, so exactly one report is expected.
    v->Comando_Registro(ComandoRegistro::Informe); // previews the contacts and refreshes the panel
    EXPECT_EQ(m_informes, 1);
    tVistaVertical *vg = v->Grid_Vertical();
    QStringList categorias;
    // Category rows are collected in display order, so the expectation also checks that order.
    for (int f = 0; f < vg->numFilas(); ++f)
        if (vg->fila(f).esCategoria())
            categorias << vg->fila(f).titulo;
    EXPECT_EQ(categorias, (QStringList{QStringLiteral("Agenda"), QStringLiteral("Communication"),
                                       QStringLiteral("Address"), QStringLiteral("Miscelaneous")}));
    EXPECT_EQ(vg->anchoTitulos(), 150);
    const QString nombre = ds.Campo(QStringLiteral("sNombre")).comoTexto();
    m_llamadas.clear();
    // Emitting the signal for the sTelefono row acts like pressing that row's button in the grid.
    emit vg->botonPulsado(vg->Fila_De_Campo(QStringLiteral("sTelefono")));
    // The call uses the trimmed name and the number written above.
    EXPECT_EQ(m_llamadas, QStringList{nombre.trimmed() + QStringLiteral("|981 555 000")});
    v->Pulsar_Boton_Info(QStringLiteral("sWeb"));
    ASSERT_EQ(m_enlaces.enlaces.size(), 1);
    EXPECT_EQ(m_enlaces.enlaces.first().host(), QStringLiteral("www.example.org"));
}

// With the basic window parameters kept, the page and the panel height come back.
TEST_F(PruebasAgenda, LaPaginaYElAltoDelPanelSeRecuerdan)
{
    // When the state is remembered, the reopened window returns to page 1; otherwise it starts on
    // page 0.
    const struct { bool recordar; int paginaEsperada; } casos[] = {{true, 1}, {false, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.recordar);
        Opciones().ParamVentanas = c.recordar;
        // Each case starts from an empty saved state, so the first case cannot leak into the
        // second.
        Opciones().EstadoAgenda = trEstadoModulo();
        auto *v = abrirAgenda();
        v->Paginas_Info()->setCurrentIndex(1);
        v->close();
        // Closing the window writes the state. Marcador reads 255 only when ParamVentanas is on.
        EXPECT_EQ(Opciones().EstadoAgenda.Marcador, c.recordar ? 255 : 0);
        // The old window is deleted before the new one opens and reads the saved state.
        m_ventana.reset();
        v = abrirAgenda();
        EXPECT_EQ(v->Paginas_Info()->currentIndex(), c.paginaEsperada);
        if (c.recordar) {
            EXPECT_GT(Opciones().EstadoAgenda.AltoPanelInfo, 0);
        }
        m_ventana.reset();
    }
}

#include "PruebasAgenda.moc"

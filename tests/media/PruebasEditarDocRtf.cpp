// The word processor: its title, page-list and settings rules, and the real window driven as a
// user would (typing, the menu commands, the auto-save tick, the print-pages dialog).

#include "support/IdiomaIngles.h"
#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/TiposBd.h"
#include "media/BotoneraWpTools.h"
#include "media/EditarDocRtf.h"
#include "media/EditarDocRtfCore.h"
#include "media/EditarDocRtfPages.h"
#include "media/Rtf.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "support/Fixtures.h"
#include "PestanaDocumento.h"
#include "RespuestasProcesador.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace vandolin;
using pruebas::Respuestas;

// Lets googletest print a QString as quoted text, so failing EXPECT_EQ checks on QString values
// show readable text.
inline void PrintTo(const QString &texto, std::ostream *salida) { *salida << '"' << texto.toStdString() << '"'; }

namespace {

// ---- title ----

TEST(TituloDocRtf, MarcasDeModificadoYAutoguardado)
{
    // All ages in the cases are measured from this fixed moment: each case's segundos is added to
    // it to give the time at which the title is made.
    const QDateTime t0(QDate(2026, 5, 1), QTime(10, 0, 0));
    struct Caso { const char *nombre; tEstadoDocRtf estado; int segundos; const char *titulo; };
    // Builds a record document titled "Pets: Toby"; soloLectura picks the View or the Edit
    // wording.
    const auto registro = [](bool soloLectura) {
        tEstadoDocRtf e;
        e.documentoRegistro = true;
        e.soloLectura = soloLectura;
        e.titulo = QStringLiteral("Pets: Toby");
        return e;
    };
    // Builds a file document with its own title and file name; when both are empty, the title is
    // just "Edit file document".
    const auto fichero = [](const char *titulo, const char *nombre) {
        tEstadoDocRtf e;
        e.titulo = QString::fromUtf8(titulo);
        e.fichero = QString::fromUtf8(nombre);
        return e;
    };
    // Modified, with the first change at t0, so segundos is the age of the change.
    const auto modificado = [&](tEstadoDocRtf e) {
        e.modificado = e.cambiadoDesdeAutoguardado = true;
        e.primerCambio = t0;
        return e;
    };
    // Modified ten minutes before t0 and auto-saved at t0, so the age shown is counted from the
    // auto-save, not from the first change.
    const auto autoguardado = [&](tEstadoDocRtf e, bool cambiado) {
        e.modificado = true;
        e.primerCambio = t0.addSecs(-600);
        e.autoguardado = true;
        e.horaAutoguardado = t0;
        e.cambiadoDesdeAutoguardado = cambiado;
        return e;
    };
    // Under 60 seconds no age is shown; from 60 seconds on it is whole minutes. So 60 s gives 1
    // min, 300 s gives 5 min, and 120 s after the auto-save gives 2 min. A document unchanged
    // since the auto-save still shows "(autosaved)" alone after 600 s.
    const Caso casos[] = {
        {"view", registro(true), 0, "View database document [Pets: Toby]"},
        {"edit", registro(false), 0, "Edit database document [Pets: Toby]"},
        {"file, nothing", fichero("", ""), 0, "Edit file document"},
        {"file, both", fichero("Notes", "/tmp/a.rtf"), 0, "Edit file document Notes [/tmp/a.rtf]"},
        {"modified, 59 s", modificado(registro(false)), 59, "Edit database document [Pets: Toby] - (modified)"},
        {"modified, 60 s", modificado(registro(false)), 60, "Edit database document [Pets: Toby] - (modified 1 min. ago)"},
        {"modified, 5 min", modificado(fichero("", "x.rtf")), 300, "Edit file document [x.rtf] - (modified 5 min. ago)"},
        {"autosaved, changed, 30 s", autoguardado(fichero("", ""), true), 30, "Edit file document - (autosaved)"},
        {"autosaved, changed, 2 min", autoguardado(fichero("", ""), true), 120, "Edit file document - (autosaved 2 min. ago)"},
        {"autosaved, unchanged", autoguardado(fichero("", ""), false), 600, "Edit file document - (autosaved)"},
    };
    for (const Caso &c : casos) {
        // The state is copied because the title function takes it by reference and may update it,
        // as the check below shows.
        tEstadoDocRtf e = c.estado;
        EXPECT_EQ(Titulo_Documento_Rtf(e, t0.addSecs(c.segundos)), QString::fromUtf8(c.titulo)) << c.nombre;
    }
    // unchanged since the auto-save: the count starts again from now
    tEstadoDocRtf e = autoguardado(fichero("", ""), false);
    // In the unchanged auto-save case, horaAutoguardado moves to the time passed in, which is why
    // its age never grows.
    Titulo_Documento_Rtf(e, t0.addSecs(600));
    EXPECT_EQ(e.horaAutoguardado, t0.addSecs(600));
    // A record title joins the table and record names with ": "; without a table name, only the
    // record name is left.
    EXPECT_EQ(Titulo_Documento_Registro(QStringLiteral("Pets"), QStringLiteral("Toby")), QStringLiteral("Pets: Toby"));
    EXPECT_EQ(Titulo_Documento_Registro(QString(), QStringLiteral("Toby")), QStringLiteral("Toby"));
}

// ---- page lists ----

TEST(PaginasDocRtf, ListasValidasYErroneas)
{
    // Items are single pages or inclusive ranges, separated by commas, with spaces allowed around
    // numbers and dashes. "4-4,2, 2" gives {4, 2}: a one-page range, then 2 kept once, in
    // first-seen order.
    const struct { const char *texto; QList<int> paginas; } buenas[] = {
        {"1, 3, 5, 8-13", {1, 3, 5, 8, 9, 10, 11, 12, 13}},
        {" 7 ", {7}},
        {"4-4,2, 2", {4, 2}},
        {"10 - 12", {10, 11, 12}},
    };
    for (const auto &c : buenas) {
        QList<int> paginas;
        EXPECT_TRUE(Analizar_Lista_Paginas(QString::fromUtf8(c.texto), &paginas)) << c.texto;
        EXPECT_EQ(paginas, c.paginas) << c.texto;
    }
    // Rejected lists are empty or blank text, page 0, a falling range, letters, an empty item,
    // open ranges and other separators. Each one fills the error text and leaves the output list
    // as it was.
    for (const char *mala : {"", "  ", "0", "5-3", "a", "1,,2", "1-", "-3", "1;2"}) {
        QList<int> paginas{99};
        QString error;
        EXPECT_FALSE(Analizar_Lista_Paginas(QString::fromUtf8(mala), &paginas, &error)) << mala;
        EXPECT_FALSE(error.isEmpty()) << mala;
        EXPECT_EQ(paginas, QList<int>{99}) << "a wrong list changes nothing";
    }
}

TEST(PaginasDocRtf, PaginasAImprimirPorLados)
{
    // An empty list means every page up to the total, and Pares keeps the even ones, 2 and 4 of 5.
    // From {1, 3, 4, 9} with 5 pages, Impares keeps 1 and 3: 4 is even and 9 is past the last
    // page. {7, 8} gives nothing.
    EXPECT_EQ(Paginas_A_Imprimir({}, 4, tLadosPaginas::Todas), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(Paginas_A_Imprimir({}, 5, tLadosPaginas::Pares), (QList<int>{2, 4}));
    EXPECT_EQ(Paginas_A_Imprimir({1, 3, 4, 9}, 5, tLadosPaginas::Impares), (QList<int>{1, 3}));
    EXPECT_EQ(Paginas_A_Imprimir({7, 8}, 5, tLadosPaginas::Todas), QList<int>{});
}

// ---- settings block ----

TEST(OpcionesProcesador, BloqueConSusPosiciones)
{
    // A block never written (empty or zeros only) reads as the defaults; once written, its zeros
    // are values.
    for (const QByteArray &nuevo : {QByteArray(), QByteArray(TamanoOpcionesProcesador, '\0')}) {
        // Both forms read as the defaults: first toolbar shown, rulers on, and an auto-save period
        // of 300000 ms (five minutes).
        const tOpcionesProcesador defecto = Leer_Opciones_Procesador(nuevo);
        EXPECT_TRUE(defecto.barras[0].visible);
        EXPECT_TRUE(defecto.Ver(tVistaProcesador::Reglas));
        EXPECT_EQ(defecto.periodoAutoguardado, 300000);
    }
    // One nonzero byte marks the block as written, so its zeros are then taken as stored values:
    // toolbar 1 is hidden and auto-save is off.
    QByteArray escrito(TamanoOpcionesProcesador, '\0');
    escrito[0] = 1;
    const tOpcionesProcesador leido = Leer_Opciones_Procesador(escrito);
    EXPECT_TRUE(leido.barras[0].visible);
    EXPECT_FALSE(leido.barras[1].visible);
    EXPECT_EQ(leido.periodoAutoguardado, 0);
    // Default-constructed options hold the same defaults, among them the last toolbar (index 9)
    // visible, grid lines and rulers on, line wrap off and layout 3.
    const tOpcionesProcesador nuevas;
    EXPECT_TRUE(nuevas.barras[9].visible);
    EXPECT_TRUE(nuevas.Ver(tVistaProcesador::LineasRejilla));
    EXPECT_TRUE(nuevas.Ver(tVistaProcesador::Reglas));
    EXPECT_FALSE(nuevas.Ver(tVistaProcesador::AjusteLinea));
    EXPECT_EQ(nuevas.disposicion, 3);
    EXPECT_EQ(nuevas.periodoAutoguardado, 300000);

    // Writing keeps the block's size and leaves bytes outside the stored fields, such as byte 100,
    // untouched.
    QByteArray bloque(TamanoOpcionesProcesador, '\0');
    bloque[100] = 'x'; // an unused byte stays as it was
    tOpcionesProcesador o;
    // Toolbar index 2 is hidden, on row 3, at position -7; each value is looked for at its own
    // place in the block below.
    o.barras[2] = {false, 3, -7};
    o.Fijar_Ver(tVistaProcesador::TextoOculto, true);
    o.zoom = 2;
    o.centimetros = true;
    o.periodoAutoguardado = 120000;
    o.rectVistaPrevia = {10, 20, 640, 480};
    o.zoomVistaPrevia = 2;
    Guardar_Opciones_Procesador(o, bloque);
    EXPECT_EQ(bloque.size(), TamanoOpcionesProcesador);
    EXPECT_EQ(bloque[100], 'x');
    // Multi-byte numbers are stored little-endian in four bytes, which is how qFromLittleEndian
    // reads them back.
    EXPECT_EQ(bloque[18], 0);                                                   // toolbar 3 hidden
    EXPECT_EQ(qFromLittleEndian<qint32>(bloque.constData() + 23), -7);        // its position
    EXPECT_EQ(bloque[291], 1);                                                  // hidden text
    EXPECT_EQ(qFromLittleEndian<qint32>(bloque.constData() + 302), 120000);   // auto-save
    EXPECT_EQ(qFromLittleEndian<qint32>(bloque.constData() + 316), 640);      // preview width
    EXPECT_EQ(bloque[374], 2);
    // Reading the written block gives back the toolbars, view flags, period, preview rectangle and
    // centimetre choice that were set.
    const tOpcionesProcesador leidas = Leer_Opciones_Procesador(bloque);
    EXPECT_EQ(leidas.barras, o.barras);
    EXPECT_EQ(leidas.vista, o.vista);
    EXPECT_EQ(leidas.periodoAutoguardado, 120000);
    EXPECT_EQ(leidas.rectVistaPrevia, o.rectVistaPrevia);
    EXPECT_TRUE(leidas.centimetros);
}

TEST(OpcionesProcesador, PeriodosYFormatos)
{
    // Periods of two and thirty minutes are kept as given; one minute and negative values come
    // back as 0, which means disabled.
    EXPECT_EQ(Periodo_Autoguardado_Valido(120000), 120000);
    EXPECT_EQ(Periodo_Autoguardado_Valido(1800000), 1800000);
    EXPECT_EQ(Periodo_Autoguardado_Valido(60000), 0);
    EXPECT_EQ(Periodo_Autoguardado_Valido(-5), 0);
    // The menu shows the period in minutes, so 600000 ms reads as 10 min; a value that is not a
    // valid period reads as disabled.
    EXPECT_EQ(Texto_Menu_Autoguardado(600000), QStringLiteral("Auto save (10 min)"));
    EXPECT_EQ(Texto_Menu_Autoguardado(7), QStringLiteral("Auto save (disabled)"));
    // RTF and plain text are the program's own formats, whatever the letter case. Only the last
    // extension counts, so "d.rtf.bak" is a foreign format.
    for (const auto &[fichero, propio] : {std::pair{"a.rtf", true}, {"A.RTF", true}, {"b.txt", true},
                                          {"c.doc", false}, {"sin", false}, {"d.rtf.bak", false}})
        EXPECT_EQ(Es_Formato_Propio(QString::fromUtf8(fichero)), propio) << fichero;
    // 1234 ms is shown as 1.2 seconds.
    EXPECT_EQ(Texto_Pdf_Creado(1234), QStringLiteral("Created PDF file in 1.2 seconds"));
}

// ---- the window ----

const QString Descartar = QStringLiteral("The document has been modified.\r\rDo you want to DISCARD the changes and %1?");

// A record in a small table of its own with a document field.
class RegistroConDocumento : public ::testing::Test
{
protected:
    // Registers a table with an auto-increment key, a 40-character name and a memo field for the
    // document, and creates it in an encrypted database in the temporary folder. It then stores
    // one record, "Toby", whose document is the RTF of "Vacunado en mayo". Tests that need the
    // record in edit state call Editar themselves.
    void SetUp() override
    {
        tDefTabla t;
        t.nombre = QStringLiteral("BdDocPrueba");
        t.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0},
                    {QStringLiteral("sNombre"), tTipoCampo::Texto, 40},
                    {QStringLiteral("mDocRtf"), tTipoCampo::Memo, 0}};
        Registrar_Tabla(t);
        m_bd = std::make_unique<tConexionSqlCipher>(m_carpeta.ruta());
        m_bd->Agregar_Clave(QStringLiteral("k"));
        m_bd->Fijar_Clave_Nuevas_Tablas(QStringLiteral("k"));
        m_bd->crearTabla(t);
        datos = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("TblDocPrueba"));
        datos->fijarTabla(QStringLiteral("BdDocPrueba"));
        datos->Abrir();
        datos->Insertar();
        datos->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Toby"));
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("Vacunado en mayo"));
        datos->Campo(QStringLiteral("mDocRtf")).fijarValor(QString::fromLatin1(Documento_A_Rtf(doc)));
        datos->Grabar();
    }
    // Builds the window's parameters for the record: the mode the test chooses, the dataset to
    // read and write, and the title.
    tParametrosDocRtf parametros(int modo)
    {
        tParametrosDocRtf p;
        p.modo = modo;
        p.datos = datos.get();
        p.titulo = QStringLiteral("Pets: Toby");
        return p;
    }
    pruebas::CarpetaTemporal m_carpeta;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tDataset> datos;
};

// Finds a window's action by object name; the result is null when there is none.
QAction *Accion(QWidget *w, const char *nombre) { return w->findChild<QAction *>(QString::fromLatin1(nombre)); }

TEST_F(RegistroConDocumento, ModoVerRechazaLaEscritura)
{
    // Questions and notices are collected in r, no answer is given, and the test expects no
    // question to be asked.
    Respuestas r;
    TFormEditarDocRtf ventana(parametros(0));
    ventana.show();
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("View database document [Pets: Toby]"));
    EXPECT_EQ(ventana.Cuerpo()->toPlainText(), QStringLiteral("Vacunado en mayo"));
    // Typing in view mode must leave the text, the modified flag and the save action as they were.
    ventana.Editor()->setFocus();
    QTest::keyClicks(ventana.Editor(), QStringLiteral("xyz"));
    EXPECT_EQ(ventana.Cuerpo()->toPlainText(), QStringLiteral("Vacunado en mayo"));
    EXPECT_FALSE(ventana.Modificado());
    EXPECT_FALSE(Accion(&ventana, "AccGuardarSalir")->isEnabled());
    ventana.close();
    // Closing an unmodified view asks nothing.
    EXPECT_TRUE(r.preguntas.isEmpty());
}

TEST_F(RegistroConDocumento, ModoEdicionGuardaEnElRegistro)
{
    Respuestas r;
    // The record goes into edit state first, so the window may write its document field.
    datos->Editar();
    // The window reads the time from the reloj hook, so the title's age can be moved forward by
    // hand.
    QDateTime reloj(QDate(2026, 5, 1), QTime(9, 0));
    TFormEditarDocRtf ventana(parametros(2));
    ventana.reloj = [&] { return reloj; };
    ventana.show();
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Edit database document [Pets: Toby]"));
    QAction *guardarSalir = Accion(&ventana, "AccGuardarSalir");
    EXPECT_EQ(guardarSalir->text(), QStringLiteral("Save and exit"));
    EXPECT_FALSE(guardarSalir->isEnabled()) << "nothing to save yet";
    ventana.Editor()->setFocus();
    ventana.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(ventana.Editor(), QStringLiteral(" y junio"));
    // A character sent as the text of a key event with no key code must still reach the document;
    // the saved text below ends with it.
    QTest::sendKeyEvent(QTest::Click, ventana.Editor(), Qt::Key_unknown, QStringLiteral("ñ"), Qt::NoModifier);
    EXPECT_TRUE(guardarSalir->isEnabled());
    EXPECT_TRUE(ventana.windowTitle().endsWith(QStringLiteral(" - (modified)")));
    // One minute later, refreshing the title shows the age of the change.
    reloj = reloj.addSecs(60);
    ventana.Refrescar_Titulo();
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Edit database document [Pets: Toby] - (modified 1 min. ago)"));
    // Save and exit accepts and hides the dialog without asking anything.
    guardarSalir->trigger();
    EXPECT_EQ(ventana.result(), QDialog::Accepted);
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_TRUE(r.preguntas.isEmpty()) << "saving asks nothing";
    // Grabar posts the record, after which the field's bytes are the RTF the window stored.
    datos->Grabar();
    QTextDocument leido;
    ASSERT_TRUE(Rtf_A_Documento(datos->Campo(QStringLiteral("mDocRtf")).comoBytes(), &leido));
    EXPECT_EQ(leido.toPlainText(), QStringLiteral("Vacunado en mayo y junioñ"));
}

// A record that is not being edited cannot take the document: the window says so and stays.
TEST_F(RegistroConDocumento, SinEdicionNoSeCierraPerdiendoCambios)
{
    Respuestas r;
    // In mode 1 with the record not in edit state, the window can edit the text but cannot store
    // it.
    TFormEditarDocRtf ventana(parametros(1));
    ventana.show();
    QTest::keyClicks(ventana.Editor(), QStringLiteral("cambio"));
    // Saving fails with one notice, and the window keeps both itself and the change.
    EXPECT_FALSE(ventana.Guardar_Y_Salir());
    EXPECT_TRUE(ventana.isVisible());
    ASSERT_EQ(r.avisos.size(), 1) << r.avisos.join('|').toStdString();
    EXPECT_TRUE(ventana.Modificado());
    // closing now asks before the change is dropped; No keeps the window
    ventana.close();
    EXPECT_TRUE(ventana.isVisible());
    // The only question is the discard text, with "exit" filled in.
    EXPECT_EQ(r.preguntas, QStringList{Descartar.arg(QStringLiteral("exit"))});
}

// The configured font reaches an empty record document only when it can be edited; a document
// with text keeps its own fonts.
TEST_F(RegistroConDocumento, FuenteConfiguradaSoloEnDocumentoVacioEditable)
{
    // The global options are copied and put back at the end, since the test sets the record-editor
    // font in them.
    const trOpciones guardadas = Opciones();
    Opciones().FontEdicionMemo.Nombre = QStringLiteral("Liberation Serif");
    Opciones().FontEdicionMemo.Tamano = 15;
    struct Caso
    {
        int modo;
        bool vacio;
        bool conFuente;
    };
    // Empty documents in modes 1 and 2 take the configured font. Modes 0 and 3 do not, and neither
    // does a mode-2 document that already has text.
    const Caso casos[] = {{1, true, true}, {2, true, true}, {0, true, false}, {3, true, false}, {2, false, false}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(testing::Message() << "modo " << caso.modo << (caso.vacio ? " vacio" : " con texto"));
        // Each round puts the record in edit state, and Cancelar drops the emptied field
        // afterwards, so the next case starts from the stored text.
        datos->Editar();
        if (caso.vacio)
            datos->Campo(QStringLiteral("mDocRtf")).fijarValor(QString());
        TFormEditarDocRtf ventana(parametros(caso.modo));
        ventana.show();
        // Only the document's default family is compared here; the size is checked on typed text.
        EXPECT_EQ(ventana.Cuerpo()->defaultFont().family() == QStringLiteral("Liberation Serif"), caso.conFuente);
        EXPECT_FALSE(ventana.Modificado());
        // Setting the font must neither mark the document modified nor leave a step to undo.
        EXPECT_FALSE(ventana.Cuerpo()->isUndoAvailable()) << "the font is no change to undo";
        if (caso.conFuente) {
            ventana.Editor()->setFocus();
            // Text typed into the empty document carries the font into the RTF. Position 2 reads
            // the second character, "b", which must be 15 pt Liberation Serif.
            QTest::keyClicks(ventana.Editor(), QStringLiteral("abc"));
            QTextDocument leido;
            ASSERT_TRUE(Rtf_A_Documento(Documento_A_Rtf(*ventana.Cuerpo()), &leido));
            QTextCursor c(&leido);
            c.setPosition(2);
            EXPECT_EQ(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
            EXPECT_EQ(c.charFormat().fontPointSize(), 15);
        }
        {
            // Yes answers the discard question that the typed text may raise on closing.
            Respuestas r({true});
            ventana.close();
        }
        datos->Cancelar();
    }
    Opciones() = guardadas;
}

class Procesador : public ::testing::Test
{
protected:
    // The auto-save file is removed before and after each test, because a leftover file would be
    // offered for recovery when the next window opens.
    void SetUp() override { QFile::remove(Fichero_Autoguardado_Rtf()); }
    void TearDown() override { QFile::remove(Fichero_Autoguardado_Rtf()); }
    pruebas::CarpetaTemporal carpeta;
};

TEST_F(Procesador, AutoguardadoDejaElFicheroYCerrarLoBorra)
{
    Respuestas r({true});
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    bool activa = false;
    // The window asks esVentanaActiva whether it is the active window, and the test switches the
    // answer by hand.
    ventana.esVentanaActiva = [&] { return activa; };
    ventana.show();
    ventana.Fijar_Periodo_Autoguardado(120000);
    EXPECT_EQ(ventana.Periodo_Autoguardado(), 120000);
    QTest::keyClicks(ventana.Editor(), QStringLiteral("borrador"));
    ventana.Autoguardar(); // not the active window: tried again later
    EXPECT_FALSE(QFile::exists(Fichero_Autoguardado_Rtf()));
    activa = true;
    // Once the window is active, the auto-save writes the typed text as RTF to DocRtf.tmp, and the
    // title gains "(autosaved)" with no age.
    ventana.Autoguardar();
    ASSERT_TRUE(QFile::exists(Fichero_Autoguardado_Rtf()));
    EXPECT_EQ(QFileInfo(Fichero_Autoguardado_Rtf()).fileName(), QStringLiteral("DocRtf.tmp"));
    EXPECT_TRUE(ventana.windowTitle().endsWith(QStringLiteral(" - (autosaved)")));
    QFile f(Fichero_Autoguardado_Rtf());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument guardado;
    ASSERT_TRUE(Rtf_A_Documento(f.readAll(), &guardado));
    EXPECT_EQ(guardado.toPlainText(), QStringLiteral("borrador"));
    ventana.close(); // discards with Yes
    EXPECT_FALSE(ventana.isVisible());
    // Closing the window also removes the auto-save file.
    EXPECT_FALSE(QFile::exists(Fichero_Autoguardado_Rtf()));
}

TEST_F(Procesador, AutoguardadoQueFallaSeDesactiva)
{
    Respuestas r;
    QDir().mkpath(Fichero_Autoguardado_Rtf()); // a folder where the file should go
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    // The window is reported as active, so the auto-save runs at once.
    ventana.esVentanaActiva = [] { return true; };
    ventana.Fijar_Periodo_Autoguardado(300000);
    QTest::keyClicks(ventana.Editor(), QStringLiteral("x"));
    ventana.Autoguardar();
    // The folder is removed before any ASSERT can end the test. The fixture's QFile::remove does
    // not remove folders, so the next test would find it.
    QDir().rmdir(Fichero_Autoguardado_Rtf());
    // The failure gives one notice ending in the disabled message. The period then drops to 0, the
    // "off" menu item is checked and the text is kept.
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_TRUE(r.avisos[0].endsWith(QStringLiteral("\r\rAuto-Save disabled!")));
    EXPECT_EQ(ventana.Periodo_Autoguardado(), 0);
    EXPECT_TRUE(Accion(&ventana, "AccAutoguardadoNo")->isChecked());
    EXPECT_EQ(ventana.Cuerpo()->toPlainText(), QStringLiteral("x"));
}

// A document left by a session that ended without closing the window is offered on the next
// opening; a cancelled save dialog asks again.
TEST_F(Procesador, RecuperaElAutoguardadoDeUnaSesionAnterior)
{
    // The auto-save file is written before the window exists, as an unclosed window of an earlier
    // session would leave it.
    QTextDocument previo;
    previo.setPlainText(QStringLiteral("texto perdido"));
    pruebas::CarpetaTemporal otra;
    QFile f(Fichero_Autoguardado_Rtf());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Documento_A_Rtf(previo));
    f.close();
    // Both questions are answered Yes: the recovery offer, and the question asked again after the
    // first save dialog is cancelled.
    Respuestas r({true, true});
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    QStringList dialogos;
    const QString destino = carpeta.fichero(QStringLiteral("rescatado.rtf"));
    // The save-dialog hook returns an empty name the first time, as a cancel does, and the
    // destination the second time; each call logs its filter.
    ventana.elegirFicheroGuardar = [&](const QString &, const QString &, const QString &filtro) {
        dialogos << filtro;
        return dialogos.size() == 1 ? QString() : destino;
    };
    ventana.show();
    // A short wait lets the event loop run, so the offer made after showing takes place before the
    // checks.
    QTest::qWait(20);
    EXPECT_EQ(r.preguntas.size(), 2);
    EXPECT_EQ(r.preguntas.value(0), QStringLiteral("There is a previous text document not saved.\r\r"
                                                   "Do you want to save it to disk in order to edit it later?"));
    // Both dialogs ask for RTF files. The rescued file holds the lost text, and the auto-save file
    // is gone.
    EXPECT_EQ(dialogos, (QStringList{QStringLiteral("RTF Files (*.rtf)"), QStringLiteral("RTF Files (*.rtf)")}));
    QFile rescatado(destino);
    ASSERT_TRUE(rescatado.open(QIODevice::ReadOnly));
    QTextDocument leido;
    ASSERT_TRUE(Rtf_A_Documento(rescatado.readAll(), &leido));
    EXPECT_EQ(leido.toPlainText(), QStringLiteral("texto perdido"));
    EXPECT_FALSE(QFile::exists(Fichero_Autoguardado_Rtf()));
}

TEST_F(Procesador, GuardarPreguntaPorFormatosAjenos)
{
    // Each case gives the answer to the foreign-format question, how many questions saving asks,
    // and whether the file changes. RTF and text files save without asking; for .doc, No keeps the
    // file and Yes writes it.
    const struct { const char *fichero; bool respuesta; int preguntas; bool cambiado; } casos[] = {
        {"a.rtf", false, 0, true}, {"b.txt", false, 0, true}, {"c.doc", false, 1, false}, {"d.doc", true, 1, true}};
    for (const auto &c : casos) {
        const QString ruta = carpeta.escribir(QString::fromUtf8(c.fichero), "original");
        Respuestas r({c.respuesta});
        TFormEditarDocRtf ventana{tParametrosDocRtf()};
        // A loaded file starts unmodified, and the typed words go at the caret, in front of the
        // loaded text.
        ASSERT_TRUE(ventana.Cargar_Fichero(ruta));
        EXPECT_FALSE(ventana.Modificado());
        QTest::keyClicks(ventana.Editor(), QStringLiteral("nuevo "));
        EXPECT_EQ(ventana.Guardar(), c.cambiado) << c.fichero;
        EXPECT_EQ(r.preguntas.size(), c.preguntas) << c.fichero;
        const QByteArray guardado = carpeta.leer(QString::fromUtf8(c.fichero));
        EXPECT_EQ(guardado != "original", c.cambiado) << c.fichero;
        if (QString::fromUtf8(c.fichero).endsWith(QLatin1String(".txt"))) {
            // A .txt file is written as plain text, so its bytes are exactly the new text.
            EXPECT_EQ(guardado, "nuevo original");
        }
        // A successful save clears the modified flag; a refused one keeps it.
        EXPECT_EQ(ventana.Modificado(), !c.cambiado);
        ventana.Nuevo(); // asks only while modified
        // So only the refused .doc case adds one question.
        EXPECT_EQ(r.preguntas.size(), c.preguntas + (c.cambiado ? 0 : 1)) << c.fichero;
    }
}

TEST_F(Procesador, NuevoYAbrirPreguntanAntesDeDescartar)
{
    // The file holds RTF whose text is "de disco".
    const QString ruta = carpeta.escribir(QStringLiteral("otro.rtf"), "{\\rtf1 de disco\\par}");
    // The answers, in order: No to the discard question of Nuevo, No to the first Abrir, and Yes
    // to the second.
    Respuestas r({false, false, true});
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    // The open-dialog hook returns the file at once.
    ventana.elegirFicheroAbrir = [&](const QString &, const QString &, const QString &) { return ruta; };
    QTest::keyClicks(ventana.Editor(), QStringLiteral("mio"));
    EXPECT_FALSE(ventana.Nuevo());
    EXPECT_FALSE(ventana.Abrir());
    // Both refusals keep the typed text.
    EXPECT_EQ(ventana.Cuerpo()->toPlainText(), QStringLiteral("mio"));
    EXPECT_TRUE(ventana.Abrir());
    EXPECT_EQ(ventana.Cuerpo()->toPlainText(), QStringLiteral("de disco"));
    EXPECT_EQ(r.preguntas, (QStringList{Descartar.arg(QStringLiteral("edit a new document")),
                                        Descartar.arg(QStringLiteral("load a document from disk")),
                                        Descartar.arg(QStringLiteral("load a document from disk"))}));
    EXPECT_FALSE(ventana.Modificado());
    // Loading records the file's absolute path and clears the modified flag; the title ends with
    // the file name in brackets.
    EXPECT_EQ(ventana.Fichero(), QFileInfo(ruta).absoluteFilePath());
    EXPECT_TRUE(ventana.windowTitle().endsWith(QStringLiteral("otro.rtf]")));
    // inserting a file puts its text at the caret and keeps the document's own file
    const QString insertado = carpeta.escribir(QStringLiteral("trozo.txt"), "[trozo]");
    ventana.Editor()->moveCursor(QTextCursor::End);
    ASSERT_TRUE(ventana.Insertar_Fichero(insertado));
    EXPECT_EQ(ventana.Cuerpo()->toPlainText(), QStringLiteral("de disco[trozo]"));
    // Inserting leaves the document's file unchanged but marks the document modified.
    EXPECT_EQ(ventana.Fichero(), QFileInfo(ruta).absoluteFilePath());
    EXPECT_TRUE(ventana.Modificado());
}

TEST(DialogoPaginas, ListaDePaginasYListaVacia)
{
    Respuestas r;
    // The argument is the current page: choosing RbActual at the end yields {4}.
    TFormEditarDocRtfPages dialogo(4);
    dialogo.show();
    auto *lista = dialogo.findChild<QRadioButton *>(QStringLiteral("RbSeleccion"));
    auto *paginas = dialogo.findChild<QLineEdit *>(QStringLiteral("EdPaginas"));
    auto *imprimir = dialogo.findChild<QPushButton *>(QStringLiteral("BtnImprimir"));
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Print selected pages"));
    EXPECT_EQ(lista->text(), QStringLiteral("&Selected pages (like 1, 3, 5, 8-13)"));
    EXPECT_FALSE(paginas->isEnabled()) << "the list is for the list choice only";
    QTest::mouseClick(lista, Qt::LeftButton);
    EXPECT_TRUE(paginas->isEnabled());
    // Printing with the list still empty keeps the dialog open and shows no notice.
    QTest::mouseClick(imprimir, Qt::LeftButton);
    EXPECT_TRUE(dialogo.isVisible()) << "an empty list keeps the dialog open";
    EXPECT_TRUE(r.avisos.isEmpty()) << r.avisos.join('|').toStdString();
    QTest::keyClicks(paginas, QStringLiteral("1, 3, 5, 8-13"));
    auto *copias = dialogo.findChild<QLineEdit *>(QStringLiteral("EdCopias"));
    copias->clear();
    QTest::keyClicks(copias, QStringLiteral("x2"));
    // Sides index 2 selects the odd pages.
    dialogo.findChild<QComboBox *>(QStringLiteral("CbLados"))->setCurrentIndex(2);
    QTest::mouseClick(imprimir, Qt::LeftButton);
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    const tSeleccionImpresion s = dialogo.Seleccion();
    EXPECT_EQ(s.paginas, (QList<int>{1, 3, 5, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(s.copias, 2) << "copies take digits only";
    EXPECT_EQ(s.lados, tLadosPaginas::Impares);
    // Reiniciar returns the dialog to its start: no pages, one copy, and both sides.
    dialogo.Reiniciar();
    EXPECT_TRUE(dialogo.Seleccion().paginas.isEmpty());
    EXPECT_EQ(dialogo.Seleccion().copias, 1);
    EXPECT_EQ(dialogo.Seleccion().lados, tLadosPaginas::Todas);
    dialogo.findChild<QRadioButton *>(QStringLiteral("RbActual"))->setChecked(true);
    EXPECT_EQ(dialogo.Seleccion().paginas, QList<int>{4});
}

// Counts a PDF's pages by its page objects; the result is -1 when the file cannot be opened.
int Paginas_Pdf(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The line break after "/Page" keeps the "/Type /Pages" tree node out of the count.
    return int(f.readAll().count("/Type /Page\n")) + int(QFile(fichero).size() == 0);
}

// Fifteen pages, one per page break; printing "1, 3, 5, 8-13" gives those nine pages.
TEST_F(Procesador, ImprimeLasPaginasElegidas)
{
    Respuestas r;
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    // Fifteen paragraphs, "Página 1" to "Página 15", are written. The first reuses the document's
    // empty block, and each later one starts with a forced page break.
    QTextCursor c(ventana.Cuerpo());
    for (int p = 1; p <= 15; ++p) {
        QTextBlockFormat f;
        if (p > 1)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        p > 1 ? c.insertBlock(f) : c.setBlockFormat(f);
        c.insertText(QStringLiteral("Página %1").arg(p));
    }
    const QString pdf = carpeta.fichero(QStringLiteral("paginas.pdf"));
    std::unique_ptr<QPdfWriter> escritor;
    // The impresora hook gives a PDF writer owned by the test, so the printed pages land in a
    // file.
    ventana.impresora = [&] {
        escritor = std::make_unique<QPdfWriter>(pdf);
        return escritor.get();
    };
    // The pages-dialog hook fills in the list and accepts it without showing the dialog.
    ventana.mostrarDialogoPaginas = [](TFormEditarDocRtfPages &d) {
        d.findChild<QRadioButton *>(QStringLiteral("RbSeleccion"))->setChecked(true);
        d.findChild<QLineEdit *>(QStringLiteral("EdPaginas"))->setText(QStringLiteral("1, 3, 5, 8-13"));
        d.accept();
        return d.result() == QDialog::Accepted;
    };
    ventana.Editor()->moveCursor(QTextCursor::End);
    int total = 0;
    // With the caret at the end of the text, it is on page 15 of 15.
    EXPECT_EQ(ventana.Pagina_Del_Cursor(&total), 15);
    EXPECT_EQ(total, 15);
    ASSERT_TRUE(ventana.Imprimir_Paginas());
    // Destroying the writer finishes the file before its pages are counted. Pages 1, 3 and 5 plus
    // 8 to 13 make 9.
    escritor.reset();
    EXPECT_EQ(Paginas_Pdf(pdf), 9);
}

TEST_F(Procesador, PdfPreguntaAntesDeSobrescribir)
{
    // With no documents folder set, choosing a PDF path stores the path's folder there, whether or
    // not the file is then overwritten.
    Opciones().DirDocumentos.clear();
    const QString pdf = carpeta.escribir(QStringLiteral("doc.pdf"), "anterior");
    // The overwrite question on an existing file is answered No first, then Yes.
    for (const bool respuesta : {false, true}) {
        Respuestas r({respuesta});
        TFormEditarDocRtf ventana{tParametrosDocRtf()};
        ventana.Cuerpo()->setPlainText(QStringLiteral("Para el PDF"));
        QStringList abiertos;
        // abrirVinculo logs each path it is asked to open.
        ventana.abrirVinculo = [&](const QString &d) { abiertos << d; return true; };
        ventana.elegirFicheroGuardar = [&](const QString &titulo, const QString &, const QString &filtro) {
            EXPECT_EQ(titulo, QStringLiteral("Select a PDF file"));
            EXPECT_EQ(filtro, QStringLiteral("*.pdf"));
            return pdf;
        };
        // Crear_Pdf returns the answer. With No the old bytes stay; with Yes a one-page PDF is
        // written, opened, and its time reported in status panel 3.
        EXPECT_EQ(ventana.Crear_Pdf(), respuesta);
        ASSERT_EQ(r.preguntas.size(), 1);
        EXPECT_TRUE(r.preguntas[0].startsWith(QStringLiteral("The selected PDF file already exists:\r")));
        EXPECT_EQ(carpeta.leer(QStringLiteral("doc.pdf")) == "anterior", !respuesta);
        EXPECT_EQ(Opciones().DirDocumentos, carpeta.ruta());
        if (respuesta) {
            EXPECT_EQ(abiertos, QStringList{pdf});
            EXPECT_TRUE(ventana.Panel_Estado(3).startsWith(QStringLiteral("Created PDF file in ")));
            EXPECT_EQ(Paginas_Pdf(pdf), 1);
        }
    }
}

// "Save and exit" on a new file document asks for a name (RTF when it has no extension), saves
// and closes with OK; a cancelled name keeps the window and the text.
TEST_F(Procesador, GuardarYSalirDeUnFicheroNuevo)
{
    Respuestas r;
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    ventana.show();
    // This is the name the save-dialog hook returns; an empty name acts as a cancel.
    QString nombre;
    ventana.elegirFicheroGuardar = [&](const QString &, const QString &, const QString &) { return nombre; };
    QTest::keyClicks(ventana.Editor(), QStringLiteral("notas"));
    // After a cancelled name, the window stays open with its change.
    EXPECT_FALSE(ventana.Guardar_Y_Salir());
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_TRUE(ventana.Modificado());
    nombre = carpeta.fichero(QStringLiteral("notas"));
    // A name without an extension is saved with .rtf added, and the dialog is accepted without any
    // question.
    EXPECT_TRUE(ventana.Guardar_Y_Salir());
    EXPECT_EQ(ventana.result(), QDialog::Accepted);
    EXPECT_EQ(ventana.Fichero(), nombre + QStringLiteral(".rtf"));
    QTextDocument leido;
    ASSERT_TRUE(Rtf_A_Documento(carpeta.leer(QStringLiteral("notas.rtf")), &leido));
    EXPECT_EQ(leido.toPlainText(), QStringLiteral("notas"));
    EXPECT_TRUE(r.preguntas.isEmpty());
}

// Links open with the desktop: a plain click edits an editable document, Ctrl+click follows.
TEST_F(Procesador, EnlacesSeAbrenConElEscritorioYSoloHayUnaVentana)
{
    Respuestas r({true});
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    // The open window is the one the program reports, and opening a second window is refused.
    EXPECT_EQ(Procesador_Abierto(), &ventana);
    EXPECT_FALSE(Abrir_Documento_Rtf(tParametrosDocRtf())) << "one window at a time";
    // The link covers "un enlace bastante largo", which starts at position 4, after "ver ".
    ventana.Cuerpo()->setHtml(QStringLiteral("<p>ver <a href=\"https://example.org/x\">un enlace bastante largo</a></p>"));
    QStringList abiertos;
    ventana.abrirVinculo = [&](const QString &d) { abiertos << d; return true; };
    ventana.show();
    // The window must be on screen before cursorRect can give the point that a click will hit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QTextCursor c(ventana.Cuerpo());
    // Position 10 falls inside the link text.
    c.setPosition(10);
    const QPoint punto = ventana.Editor()->cursorRect(c).center();
    // A plain click in a new, editable document opens nothing; Ctrl+click follows the link through
    // abrirVinculo.
    QTest::mouseClick(ventana.Editor()->viewport(), Qt::LeftButton, {}, punto);
    EXPECT_TRUE(abiertos.isEmpty());
    QTest::mouseClick(ventana.Editor()->viewport(), Qt::LeftButton, Qt::ControlModifier, punto);
    EXPECT_EQ(abiertos, QStringList{QStringLiteral("https://example.org/x")});
}

// ---- the in-place toolbar ----

using pruebas::PestanaDocumento;

TEST(BotoneraWpTools, ModosYBotones)
{
    // Modes 0 and 3 view and modes 1 and 2 edit; the button's name and label follow the mode.
    const struct { int modo; const char *boton; const char *texto; bool editable; } casos[] = {
        {0, "BtnVerProcesador", "&View with the wordprocessor", false},
        {1, "BtnEditarProcesador", "&Edit with the wordprocessor", true},
        {2, "BtnEditarProcesador", "&Edit with the wordprocessor", true},
        {3, "BtnVerProcesador", "&View with the wordprocessor", false}};
    for (const auto &c : casos) {
        PestanaDocumento p;
        TFormBotoneraWpTools barra(p.pagina, p.control, c.modo, {}, {});
        p.pestanas.show();
        auto *boton = barra.findChild<QPushButton *>(QString::fromLatin1(c.boton));
        ASSERT_TRUE(boton) << c.modo;
        EXPECT_EQ(boton->text(), QString::fromUtf8(c.texto)) << c.modo;
        // Viewing makes the control read-only and disables the formatting toolbar.
        EXPECT_EQ(p.control->isReadOnly(), !c.editable) << c.modo;
        EXPECT_EQ(barra.findChild<QToolBar *>()->isEnabled(), c.editable) << c.modo;
        // an empty document can be opened only to be written
        EXPECT_EQ(boton->isEnabled(), c.editable) << c.modo;
        // With an empty document there is nothing to delete, and the size reads 0 bytes.
        EXPECT_FALSE(barra.findChild<QPushButton *>(QStringLiteral("BtnEliminar"))->isEnabled()) << c.modo;
        EXPECT_EQ(barra.findChild<QLabel *>(QStringLiteral("LblTamano"))->text(), QStringLiteral("  Size: 0 bytes"));
    }
}

TEST(BotoneraWpTools, TamanoEliminarYVentanaCompleta)
{
    // The first delete is answered No, the second Yes.
    Respuestas r({false, true});
    PestanaDocumento p;
    int cambios = 0, aperturas = 0;
    // The change hook counts its calls, one per key. The open hook writes text into the control,
    // as the full window would.
    TFormBotoneraWpTools barra(p.pagina, p.control, 1, [&] { ++cambios; }, [&] {
        ++aperturas;
        p.control->setPlainText(QStringLiteral("escrito en la ventana completa"));
    });
    p.pestanas.show();
    auto *tamano = barra.findChild<QLabel *>(QStringLiteral("LblTamano"));
    auto *eliminar = barra.findChild<QPushButton *>(QStringLiteral("BtnEliminar"));
    QTest::keyClicks(p.control, QStringLiteral("hola"));
    EXPECT_EQ(cambios, 4);
    EXPECT_TRUE(eliminar->isEnabled()) << "the buttons follow each key at once";
    // The size label shows the byte length of the control's document as RTF, and it updates only
    // once typing pauses.
    const QString esperado = QStringLiteral("  Size: %1 bytes").arg(Documento_A_Rtf(*p.control->document()).size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tamano->text() == esperado; })) << "the size follows once typing pauses";
    EXPECT_TRUE(eliminar->isEnabled());
    // Switching to the data tab disables both the delete button and the edit button.
    p.pestanas.setCurrentIndex(0);
    EXPECT_FALSE(eliminar->isEnabled()) << "only while its tab is the active one";
    EXPECT_FALSE(barra.findChild<QPushButton *>(QStringLiteral("BtnEditarProcesador"))->isEnabled());
    p.pestanas.setCurrentIndex(1);
    QTest::mouseClick(eliminar, Qt::LeftButton); // answered No
    EXPECT_EQ(p.control->toPlainText(), QStringLiteral("hola"));
    QTest::mouseClick(eliminar, Qt::LeftButton); // answered Yes
    EXPECT_TRUE(p.control->toPlainText().isEmpty());
    EXPECT_EQ(r.preguntas, (QStringList{QStringLiteral("Do you want to delete the document text?"),
                                        QStringLiteral("Do you want to delete the document text?")}));
    EXPECT_EQ(tamano->text(), QStringLiteral("  Size: 0 bytes"));
    // The edit button calls the open hook once, and the size updates at once for the text the hook
    // wrote.
    QTest::mouseClick(barra.findChild<QPushButton *>(QStringLiteral("BtnEditarProcesador")), Qt::LeftButton);
    EXPECT_EQ(aperturas, 1);
    EXPECT_NE(tamano->text(), QStringLiteral("  Size: 0 bytes"));
}

TEST_F(RegistroConDocumento, BotoneraEncadenaElDesplazamientoYLoDevuelve)
{
    int anteriores = 0;
    // despuesDeDesplazar is the dataset's hook after a move; this one counts its calls.
    datos->despuesDeDesplazar = [&](tDataset &) { ++anteriores; };
    PestanaDocumento p;
    datos->Editar();
    {
        // Given the dataset, the toolbar installs its own hook, which still calls the previous
        // one, so the call below counts once.
        TFormBotoneraWpTools barra(p.pagina, p.control, 2, {}, {}, datos.get());
        p.control->setPlainText(QStringLiteral("texto"));
        datos->despuesDeDesplazar(*datos);
        EXPECT_EQ(anteriores, 1);
        Respuestas r({true});
        // Deleting with Yes empties the control and sets the record's document field to null.
        barra.Eliminar();
        EXPECT_TRUE(datos->Campo(QStringLiteral("mDocRtf")).esNulo()) << "the field is emptied too";
    }
    // Once the toolbar is destroyed, calling the hook reaches the counting one directly, because
    // it is back in place.
    datos->despuesDeDesplazar(*datos);
    EXPECT_EQ(anteriores, 2) << "the original event is back";
    // Cancelar drops the record's emptied field.
    datos->Cancelar();
}

} // namespace

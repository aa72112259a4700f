// The spreadsheet editor on real widgets over a real attachments table: a record's new
// workbook saved and opened again, view mode, the discard questions, a failed write that keeps
// the window, damaged workbooks, disk files, totals, history, the insert/delete dialog, the
// print area and the read-only sheet of the information panels.

#include "media/TecladoHojaCalc.h"
#include "support/CapturaAvisos.h"
#include "support/Fixtures.h"

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "media/EditarHojaCalc.h"
#include "media/EditarHojaCalcModif.h"
#include "media/FicheroXlsx.h"
#include "media/VistaHojaCalc.h"
#include "settings/AlmacenOpciones.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// Shared first part of the discard questions: the tests append the question that fits the action
// and compare the whole text.
const QString Modificada = QStringLiteral("The spreadsheet has been modified.\r\r");

// Fixture that keeps a SQLCipher database in a temporary folder with only the attachments table,
// opens a dataset on it, and swaps the editor's file, shift and print hooks for lambdas that
// record each call and return the answers the test set.
class EditorHojaCalc : public ::testing::Test
{
protected:
    // The options and the services are copied before the lambdas are installed, so TearDown can
    // put the global state back exactly as it was.
    void SetUp() override
    {
        m_opciones = Opciones();
        m_servicios = Servicios_Hoja_Calc();
        // The connection lives inside the temporary folder, so every test starts with a fresh
        // database.
        m_bd = std::make_unique<tConexionSqlCipher>(m_carpeta.ruta());
        // Only the BdBlobs definition is created; the editor needs no other table here.
        for (const tDefTabla &t : Definiciones_Tablas_Locales())
            if (t.nombre == QLatin1String(Tablas::BdBlobs))
                m_bd->crearTabla(t);
        m_blobs = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("TblBlobs"));
        m_blobs->fijarTabla(QStringLiteral("BdBlobs"));
        m_blobs->Abrir();
        // The file dialog hook counts how many times it is called and remembers whether it was a
        // save dialog, then returns the path the test put in m_ficheroElegido.
        Servicios_Hoja_Calc().elegirFichero = [this](QWidget *, bool guardar, const QString &) {
            ++m_dialogosFichero;
            m_ultimoDialogoGuardar = guardar;
            return m_ficheroElegido;
        };
        // An empty optional acts as a cancelled insert/delete dialog; a set value acts as the
        // radio button chosen.
        Servicios_Hoja_Calc().elegirDesplazamiento = [this](QWidget *, bool) { return m_desplazamiento; };
        // Each call adds "print " or "preview " plus the title, so a test can check both the order
        // of the calls and the title used.
        Servicios_Hoja_Calc().imprimir = [this](tVistaHojaCalc *, const QString &titulo, bool imprimir) {
            m_impresiones << (imprimir ? "print " : "preview ") + titulo;
        };
    }

    // The window goes first because its parameters point at m_blobs, and the dataset goes before
    // the connection it runs on; only then are the globals restored.
    void TearDown() override
    {
        m_ventana.reset();
        m_blobs.reset();
        m_bd.reset();
        Servicios_Hoja_Calc() = m_servicios;
        Opciones() = m_opciones;
    }

    // Function 1 and record 7 match the row that guardarBlob inserts, so the window reads and
    // writes that same row. The tests use mode 2 for a new record workbook, 1 to edit the stored
    // one and 0 to view it.
    tParametrosHojaCalc parametros(int modo)
    {
        tParametrosHojaCalc p;
        p.titulo = QStringLiteral("Pets: Rex");
        p.tabla = m_blobs.get();
        p.funcion = 1;
        p.registro = 7;
        p.modo = modo;
        return p;
    }

    // Assigning m_ventana destroys any earlier window, which lets a test reopen the editor and see
    // what the previous one wrote.
    TFormEditarHojaCalc *abrir(const tParametrosHojaCalc &p)
    {
        m_ventana = std::make_unique<TFormEditarHojaCalc>(p);
        m_ventana->open();
        QCoreApplication::processEvents(); // the record's workbook loads once the window shows
        return m_ventana.get();
    }

    // Runs a query that returns one value and reads it as a count.
    qint64 contar(const QString &sql, const QVariantList &parametros = {})
    {
        return m_bd->ejecutar(sql, parametros).Escalar().toLongLong();
    }

    // The row is inserted with raw SQL, outside the dataset, so Refrescar is needed before the
    // dataset can see it.
    void guardarBlob(const QByteArray &bytes)
    {
        m_bd->ejecutar(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre, Blob) values (2, 1, 7, '', ?)"),
                       {bytes});
        m_blobs->Refrescar();
    }

    // Builds a one-sheet workbook whose cell A1 (sheet 0, row 0, column 0) holds the given text.
    static tLibroCalculo libroCon(const QString &a1)
    {
        tLibroCalculo l;
        l.Entrar(0, 0, 0, a1);
        return l;
    }

    // Types through the real table widget; the result is false when the cell cannot be edited, as
    // in view mode.
    static bool teclear(TFormEditarHojaCalc *v, int fila, int columna, const QString &texto)
    {
        return pruebas::Teclear_Celda(v->Vista()->Tabla(), fila, columna, texto);
    }

    // The current index is set to the top-left cell before the range is selected, so the current
    // cell and the selection agree. For example {0, 0, 2, 0} selects A1:A3.
    static void seleccionar(TFormEditarHojaCalc *v, const tRango &r)
    {
        QTableView *t = v->Vista()->Tabla();
        const QItemSelection s(t->model()->index(r.fila1, r.columna1), t->model()->index(r.fila2, r.columna2));
        t->setCurrentIndex(t->model()->index(r.fila1, r.columna1));
        t->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    }

    // Reads the computed value, not the text typed in, so a formula cell gives its result.
    static QString celda(TFormEditarHojaCalc *v, int fila, int columna, int hoja = 0)
    {
        return Texto_Valor(v->Vista()->Libro().Valor(hoja, fila, columna));
    }

    pruebas::CarpetaTemporal m_carpeta;
    // Collects the messages shown and supplies the queued answers to questions, one per question,
    // in order.
    pruebas::Capturas m_capturas;
    std::unique_ptr<tConexionSqlCipher> m_bd;
    std::unique_ptr<tDataset> m_blobs;
    std::unique_ptr<TFormEditarHojaCalc> m_ventana;
    trOpciones m_opciones;
    tServiciosHojaCalc m_servicios;
    QString m_ficheroElegido;
    int m_dialogosFichero = 0;
    bool m_ultimoDialogoGuardar = false;
    // Answer returned by the insert/delete dialog hook.
    std::optional<ModoDesplazamiento> m_desplazamiento;
    QStringList m_impresiones;
};

// Covers a whole cycle: create the record's workbook in mode 2, save it as one row, reopen it in
// mode 1 and write a change over that same row.
TEST_F(EditorHojaCalc, UnaHojaNuevaDeRegistroSeAnadeYSeVuelveAAbrir)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    EXPECT_EQ(v->windowTitle(), "Edit DB spreadsheet [Pets: Rex]");
    // Save and close stays disabled until something changes.
    EXPECT_FALSE(v->Accion("AccGuardarCerrar")->isEnabled());
    // While a window is open, asking for another one fails.
    EXPECT_FALSE(Editar_HojaCalc(parametros(1))) << "a second window while one is open";

    teclear(v, 0, 0, "12");
    // A1 holds 12, so A2 = A1*2 shows 24.
    teclear(v, 1, 0, "=A1*2");
    EXPECT_EQ(celda(v, 1, 0), "24");
    EXPECT_TRUE(v->Modificado());
    EXPECT_EQ(v->windowTitle(), "Edit DB spreadsheet [Pets: Rex] (modified)");
    ASSERT_TRUE(v->Accion("AccGuardarCerrar")->isEnabled());
    v->Accion("AccGuardarCerrar")->trigger();
    EXPECT_EQ(v->result(), QDialog::Accepted);
    EXPECT_FALSE(v->isVisible());
    // Saving inserts exactly one row, with the record's keys and an empty name.
    EXPECT_EQ(contar("select count(*) from BdBlobs"), 1);
    EXPECT_EQ(contar("select count(*) from BdBlobs where TipoBlob = 2 and pFuncion = 1 and pRegistro = 7 "
                     "and coalesce(sNombre, '') = ''"), 1);

    // Mode 1 finds it; a change is written over the same row.
    v = abrir(parametros(1));
    EXPECT_EQ(celda(v, 1, 0), "24");
    // The formula itself is stored, not only its result.
    EXPECT_EQ(v->Vista()->Libro().Texto_Edicion(0, 1, 0), "=A1*2");
    EXPECT_FALSE(v->Modificado());
    // With A1 set to 5, A2 recalculates to 10. The count staying at 1 shows the row was
    // overwritten and no second row was added.
    teclear(v, 0, 0, "5");
    EXPECT_EQ(celda(v, 1, 0), "10");
    ASSERT_TRUE(v->Guardar_Y_Cerrar());
    EXPECT_EQ(contar("select count(*) from BdBlobs"), 1);
    tLibroCalculo leido;
    // The stored bytes are read back as a workbook, so the test checks the database rather than
    // the screen.
    ASSERT_TRUE(Leer_Xlsx(m_bd->ejecutar("select Blob from BdBlobs").Escalar().toByteArray(), leido));
    EXPECT_EQ(Texto_Valor(leido.Valor(0, 1, 0)), "10");
    EXPECT_TRUE(m_capturas.avisos.isEmpty());
}

// View mode disables all editing, both through the actions and through the model, and closing asks
// nothing.
TEST_F(EditorHojaCalc, ElModoVerDesactivaLaEdicionYNoPreguntaAlCerrar)
{
    guardarBlob(Bytes_Xlsx(libroCon("41")));
    TFormEditarHojaCalc *v = abrir(parametros(0));
    EXPECT_EQ(v->windowTitle(), "View DB spreadsheet [Pets: Rex]");
    EXPECT_EQ(celda(v, 0, 0), "41");
    ASSERT_FALSE(v->Acciones_Edicion().isEmpty());
    for (QAction *a : v->Acciones_Edicion())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // On the information and format toolbars every action is either a separator or disabled.
    for (const char *barra : {"BarraInformacion", "BarraFormato"})
        for (QAction *a : v->findChild<QToolBar *>(barra)->actions())
            EXPECT_TRUE(a->isSeparator() || !a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(v->Accion("AccGuardarCerrar")->isEnabled());
    // Copy stays enabled because it does not change the workbook.
    EXPECT_TRUE(v->Accion("AccCopiar")->isEnabled());
    const QModelIndex a1 = v->Vista()->Modelo()->index(0, 0);
    EXPECT_FALSE(v->Vista()->Modelo()->flags(a1) & Qt::ItemIsEditable);
    EXPECT_FALSE(v->Vista()->Modelo()->setData(a1, "1", Qt::EditRole));
    EXPECT_FALSE(teclear(v, 0, 0, "99"));
    // Calling the methods directly, without the disabled actions, still leaves the workbook
    // unchanged.
    v->Total("SUM");
    v->Insertar_Hoja();
    EXPECT_EQ(celda(v, 0, 0), "41");
    EXPECT_EQ(v->Vista()->Libro().Num_Hojas(), 1);
    v->reject();
    EXPECT_FALSE(v->isVisible());
    // Closing a view-mode window counts as accepted even though reject was called.
    EXPECT_EQ(v->result(), QDialog::Accepted);
    EXPECT_TRUE(m_capturas.avisos.isEmpty());
}

TEST_F(EditorHojaCalc, UnaColumnaEnsanchadaSeGuardaEnElRegistroYEnModoVerNo)
{
    // A new record workbook with column B widened by hand is written to the record.
    TFormEditarHojaCalc *v = abrir(parametros(2));
    QHeaderView *h = v->Vista()->Tabla()->horizontalHeader();
    // The normal width of column B is taken so both windows can be compared against it.
    const int normal = h->sectionSize(1);
    h->resizeSection(1, normal + 60);
    QCoreApplication::processEvents();
    // A width change alone marks the workbook as modified.
    EXPECT_EQ(v->windowTitle(), "Edit DB spreadsheet [Pets: Rex] (modified)");
    ASSERT_TRUE(v->Guardar_Y_Cerrar());

    // View mode shows it; a drag there widens the column on screen only.
    v = abrir(parametros(0));
    h = v->Vista()->Tabla()->horizontalHeader();
    EXPECT_EQ(h->sectionSize(1), normal + 60);
    // Only one column has a stored width: the one widened before saving.
    const QMap<int, double> anchos = v->Vista()->Libro().Hoja(0).anchosColumna;
    ASSERT_EQ(anchos.size(), 1);
    // In view mode these drags change only what is on screen. The stored widths, the undo history
    // and the title all stay the same.
    h->resizeSection(1, normal + 100);
    h->resizeSection(2, normal + 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).anchosColumna, anchos);
    EXPECT_FALSE(v->Modificado());
    EXPECT_EQ(v->Pasos_Deshacer(), 0);
    EXPECT_EQ(v->windowTitle(), "View DB spreadsheet [Pets: Rex]");
    v->reject();
    EXPECT_EQ(v->result(), QDialog::Accepted);
    EXPECT_TRUE(m_capturas.avisos.isEmpty());
}

TEST_F(EditorHojaCalc, CerrarModificadaPreguntaYConNoSigueAbierta)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    teclear(v, 0, 0, "1");
    // The queued "No" answers the discard question, so the window stays open with its changes.
    m_capturas.respuestas << false;
    v->reject();
    EXPECT_TRUE(v->isVisible());
    ASSERT_EQ(m_capturas.textos(), QStringList{Modificada + "Do you want to DISCARD the changes and exit?"});
    m_capturas.respuestas << true;
    v->reject();
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->result(), QDialog::Rejected);
    // Discarding the changes writes nothing.
    EXPECT_EQ(contar("select count(*) from BdBlobs"), 0);
}

TEST_F(EditorHojaCalc, UnFalloAlGrabarAvisaYDejaLaVentanaConSuContenido)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    teclear(v, 0, 0, "keep me");
    // Closing the dataset makes the database write fail.
    m_blobs->Cerrar();
    EXPECT_FALSE(v->Guardar_Y_Cerrar());
    ASSERT_EQ(m_capturas.textos(), QStringList{"An error has occurred while writing the spreadsheet into the database.\r\r"
                                               "If you do not want to lose its contents, please save it to a disk file."});
    // After the failure the window stays open and keeps its modified contents, so the user can
    // still save them to disk.
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(v->Modificado());
    EXPECT_EQ(celda(v, 0, 0), "keep me");
}

TEST_F(EditorHojaCalc, UnaHojaDanadaEnLaBaseAvisaYEmpiezaVacia)
{
    // These bytes are not a workbook, so reading them must fail.
    guardarBlob("PK this is not a workbook");
    TFormEditarHojaCalc *v = abrir(parametros(1));
    EXPECT_EQ(m_capturas.textos(), QStringList{"Invalid or incompatible data has been found in the database spreadsheet."});
    EXPECT_TRUE(v->Vista()->Libro().Esta_Vacio());
    // The empty workbook after the warning does not count as a change.
    EXPECT_FALSE(v->Modificado());
}

TEST_F(EditorHojaCalc, UnFicheroDanadoAvisaYDejaUnLibroVacio)
{
    // Default parameters, with no table, open the editor on disk files.
    tParametrosHojaCalc disco;
    TFormEditarHojaCalc *v = abrir(disco);
    EXPECT_EQ(v->windowTitle(), "Edit disk spreadsheet");
    // Cutting the valid bytes down to 200 gives a damaged file, and its path becomes the answer of
    // the file dialog.
    m_ficheroElegido = m_carpeta.escribir("roto.xlsx", Bytes_Xlsx(libroCon("1")).left(200));
    EXPECT_FALSE(v->Abrir_Fichero());
    EXPECT_EQ(m_capturas.textos().join('|').toStdString(),
              ("Invalid or incompatible data has been found in this file::\r\r" + m_ficheroElegido).toStdString());
    EXPECT_TRUE(v->Vista()->Libro().Esta_Vacio());
    // The failed open leaves the damaged file untouched on disk.
    EXPECT_EQ(QFile(m_ficheroElegido).size(), 200) << "the file itself is left alone";
}

TEST_F(EditorHojaCalc, UnLibroDeDiscoSeAbreYSeGuardaSinDialogoSiTieneNombre)
{
    m_ficheroElegido = m_carpeta.escribir("gatos.xlsx", Bytes_Xlsx(libroCon("3")));
    TFormEditarHojaCalc *v = abrir(tParametrosHojaCalc());
    ASSERT_TRUE(v->Abrir_Fichero());
    EXPECT_EQ(v->windowTitle(), "Edit disk spreadsheet [gatos.xlsx]");
    EXPECT_TRUE(v->Cambiado_Desde_Apertura());
    // Save stays disabled until the first edit.
    EXPECT_FALSE(v->Accion("AccGuardar")->isEnabled());
    // A1 holds 3, so B1 = A1+1 is saved as 4.
    teclear(v, 0, 1, "=A1+1");
    ASSERT_TRUE(v->Accion("AccGuardar")->isEnabled());
    // The dialog count is taken before saving; an unchanged count shows that Save reused the known
    // file name.
    const int dialogos = m_dialogosFichero;
    v->Accion("AccGuardar")->trigger();
    EXPECT_EQ(m_dialogosFichero, dialogos) << "no dialog with a file name";
    EXPECT_FALSE(v->Modificado());
    tLibroCalculo leido;
    ASSERT_TRUE(Cargar_Libro(m_ficheroElegido, leido));
    EXPECT_EQ(Texto_Valor(leido.Valor(0, 0, 1)), "4");

    // Opening another file after a change asks first; No keeps everything.
    teclear(v, 0, 0, "9");
    // Answering "No" to the discard question cancels the open, so Abrir_Fichero fails and the
    // typed 9 stays.
    m_capturas.respuestas << false;
    EXPECT_FALSE(v->Abrir_Fichero());
    EXPECT_EQ(m_capturas.textos().last(), Modificada + "Do you want to DISCARD the changes and open a spreadsheet?");
    EXPECT_EQ(celda(v, 0, 0), "9");

    // Save As asks for the name and remembers the folder.
    m_ficheroElegido = m_carpeta.fichero("copia");
    ASSERT_TRUE(v->Guardar_Disco(true));
    EXPECT_TRUE(m_ultimoDialogoGuardar);
    EXPECT_TRUE(QFile::exists(m_carpeta.fichero("copia.xlsx")));
    EXPECT_EQ(Opciones().DirHojaCalc, m_carpeta.ruta());
    EXPECT_EQ(v->windowTitle(), "Edit disk spreadsheet [copia.xlsx]");
}

TEST_F(EditorHojaCalc, LosTotalesVanDebajoDeLaSeleccionYSeDeshacen)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    // A1, A2 and A3 get 10, 20 and 30.
    for (int f = 0; f < 3; ++f)
        teclear(v, f, 0, QString::number((f + 1) * 10));
    seleccionar(v, {0, 0, 2, 0});
    // The total goes in the first row under the selection: =SUM(A1:A3) in A4, which shows 60.
    v->Accion("AccSuma")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Texto_Edicion(0, 3, 0), "=SUM(A1:A3)");
    EXPECT_EQ(celda(v, 3, 0), "60");
    EXPECT_EQ(v->Vista()->Rango_Seleccionado(), (tRango{0, 0, 2, 0})) << "the selection stays";
    seleccionar(v, {0, 0, 1, 0});
    // The average of A1:A2 goes in A3: (10+20)/2 = 15. A4 then sums 10+20+15 and shows 45.
    v->Accion("AccPromedio")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Texto_Edicion(0, 2, 0), "=AVERAGE(A1:A2)");
    EXPECT_EQ(celda(v, 3, 0), "45");

    // One undo removes only the average, so A3 goes back to 30 and A4 to 60.
    v->Accion("AccDeshacer")->trigger();
    EXPECT_EQ(celda(v, 2, 0), "30");
    EXPECT_EQ(celda(v, 3, 0), "60");
    v->Accion("AccRehacer")->trigger();
    EXPECT_EQ(celda(v, 2, 0), "15");
    // After redoing the one step there is nothing left to redo.
    EXPECT_FALSE(v->Accion("AccRehacer")->isEnabled());
}

TEST_F(EditorHojaCalc, LaHistoriaGuardaCienPasos)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    // Makes five more edits than the history can hold, writing 1, 2, and so on into A1.
    for (int i = 1; i <= TFormEditarHojaCalc::PasosHistoria + 5; ++i)
        v->Vista()->Modelo()->setData(v->Vista()->Modelo()->index(0, 0), QString::number(i), Qt::EditRole);
    EXPECT_EQ(v->Pasos_Deshacer(), TFormEditarHojaCalc::PasosHistoria);
    while (v->Accion("AccDeshacer")->isEnabled())
        v->Accion("AccDeshacer")->trigger();
    // The five oldest steps fell out of the history, so undoing everything stops at the value
    // written by the fifth edit.
    EXPECT_EQ(celda(v, 0, 0), "5");
}

TEST_F(EditorHojaCalc, UnaFormulaMalEscritaSeRechazaSinPerderLaCelda)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    teclear(v, 0, 0, "7");
    // The unclosed formula is refused with a single warning, and the 7 already in the cell stays.
    teclear(v, 0, 0, "=SUM(1");
    ASSERT_EQ(m_capturas.avisos.size(), 1);
    EXPECT_TRUE(m_capturas.avisos[0].texto.startsWith("The formula is not valid:\r\r=SUM(1"));
    EXPECT_EQ(celda(v, 0, 0), "7");
}

TEST_F(EditorHojaCalc, InsertarYBorrarCeldasSiguenLaEleccionDelDialogo)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    teclear(v, 0, 0, "1");
    teclear(v, 1, 0, "2");
    // B1 refers to A2 so the test can check that references follow the moved cells.
    teclear(v, 0, 1, "=A2");
    seleccionar(v, {0, 0, 0, 0});
    m_desplazamiento = ModoDesplazamiento::Filas;
    // Inserting whole rows at A1 pushes 1 down to A2 and 2 down to A3. The formula moves to B2 and
    // becomes =A3.
    v->Accion("AccInsertarCeldas")->trigger();
    EXPECT_EQ(celda(v, 1, 0), "1");
    EXPECT_EQ(v->Vista()->Libro().Texto_Edicion(0, 1, 1), "=A3");
    // With the hook returning no choice, the delete does nothing.
    m_desplazamiento.reset(); // cancelled: nothing moves
    v->Accion("AccBorrarCeldas")->trigger();
    EXPECT_EQ(celda(v, 1, 0), "1");
    m_desplazamiento = ModoDesplazamiento::Vertical;
    seleccionar(v, {1, 0, 1, 0});
    // Deleting A2 and shifting cells up brings the 2 from A3 into A2, and A1 stays empty.
    v->Accion("AccBorrarCeldas")->trigger();
    EXPECT_EQ(celda(v, 0, 0), "");
    EXPECT_EQ(celda(v, 1, 0), "2");
    seleccionar(v, {0, 0, 0, 0});
    // Inserting a column at A moves the 2 from A2 to B2.
    v->Accion("AccInsertarColumna")->trigger();
    EXPECT_EQ(celda(v, 1, 1), "2");
    v->Accion("AccNuevaHoja")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Num_Hojas(), 2);
    // A new sheet is added after the others and becomes the current sheet.
    EXPECT_EQ(v->Vista()->Hoja_Actual(), 1);
}

TEST_F(EditorHojaCalc, OcultarYFijarFilasYColumnasSeDeshacen)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    // The selection covers rows 2 to 3 and columns 1 to 2, and these are what get hidden.
    seleccionar(v, {2, 1, 3, 2});
    v->Accion("AccOcultarFilas")->trigger();
    v->Accion("AccOcultarColumnas")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).filasOcultas, QSet<int>({2, 3}));
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).columnasOcultas, QSet<int>({1, 2}));
    EXPECT_TRUE(v->Vista()->Tabla()->isRowHidden(3));
    EXPECT_TRUE(v->Modificado());
    // With the current cell at row 3 and column 2, showing rows unhides only row 3. Fixing then
    // freezes 3 rows and 2 columns, the counts before that cell.
    seleccionar(v, {3, 2, 3, 2});
    v->Accion("AccMostrarFilas")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).filasOcultas, QSet<int>({2}));
    v->Accion("AccFijarFilas")->trigger();
    v->Accion("AccFijarColumnas")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).filasFijas, 3);
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).columnasFijas, 2);
    v->Accion("AccLiberarFilas")->trigger();
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).filasFijas, 0);
    // Six undos reverse the six actions triggered above, which leaves nothing hidden and the table
    // showing row 3 again.
    for (int i = 0; i < 6; ++i)
        v->Deshacer();
    EXPECT_TRUE(v->Vista()->Libro().Hoja(0).filasOcultas.isEmpty());
    EXPECT_TRUE(v->Vista()->Libro().Hoja(0).columnasOcultas.isEmpty());
    EXPECT_FALSE(v->Vista()->Tabla()->isRowHidden(3));
}

TEST_F(EditorHojaCalc, ElDialogoDeInsertarDevuelveLaEleccion)
{
    // Each radio button's object name paired with the mode it must return.
    const struct { const char *boton; ModoDesplazamiento modo; } casos[] = {
        {"RbHorizontal", ModoDesplazamiento::Horizontal}, {"RbVertical", ModoDesplazamiento::Vertical},
        {"RbFilas", ModoDesplazamiento::Filas}, {"RbColumnas", ModoDesplazamiento::Columnas}};
    for (const auto &c : casos) {
        // The true argument gives the insert version of the dialog; the false version below offers
        // the delete texts.
        TFormEditarHojaCalcModif d(true);
        d.open();
        auto *boton = d.findChild<QRadioButton *>(c.boton);
        ASSERT_NE(boton, nullptr) << c.boton;
        QTest::mouseClick(boton, Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>("BtnOk"), Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.Modo(), c.modo) << c.boton;
    }
    TFormEditarHojaCalcModif borrar(false);
    EXPECT_EQ(borrar.Opcion(ModoDesplazamiento::Horizontal)->text(), "Shift cells left");
    EXPECT_EQ(borrar.Opcion(ModoDesplazamiento::Vertical)->text(), "Shift cells top");
    borrar.open();
    QTest::mouseClick(borrar.findChild<QPushButton *>("BtnCancel"), Qt::LeftButton);
    EXPECT_EQ(borrar.result(), QDialog::Rejected);
}

TEST_F(EditorHojaCalc, ElAreaDeImpresionDeUnaCeldaSePreguntaYLaDeUnRangoNo)
{
    TFormEditarHojaCalc *v = abrir(parametros(2));
    seleccionar(v, {0, 0, 0, 0});
    // A single cell asks for confirmation; the queued "No" leaves the sheet without a print area.
    m_capturas.respuestas << false;
    v->Accion("AccAreaImpresion")->trigger();
    EXPECT_TRUE(m_capturas.avisos.last().texto.startsWith("You've selected a single cell for print area."));
    EXPECT_FALSE(v->Vista()->Libro().Hoja(0).areaImpresion.has_value());
    EXPECT_FALSE(v->Accion("AccQuitarArea")->isEnabled());

    m_capturas.avisos.clear();
    // A range is set without a question. Only an informative notice is shown, and removing the
    // area becomes possible.
    seleccionar(v, {0, 0, 3, 1});
    v->Accion("AccAreaImpresion")->trigger();
    EXPECT_EQ(m_capturas.textos(), QStringList{"Only the selected print area will be shown in the reports."});
    EXPECT_EQ(v->Vista()->Libro().Hoja(0).areaImpresion, (tRango{0, 0, 3, 1}));
    EXPECT_TRUE(v->Accion("AccQuitarArea")->isEnabled());
    v->Accion("AccQuitarArea")->trigger();
    EXPECT_FALSE(v->Vista()->Libro().Hoja(0).areaImpresion.has_value());

    v->Accion("AccVistaPrevia")->trigger();
    v->Accion("AccImprimir")->trigger();
    // Preview and print go through the hook in that order, each with the "DB Spreadsheet" title.
    EXPECT_EQ(m_impresiones, QStringList({"preview DB Spreadsheet [Pets: Rex]", "print DB Spreadsheet [Pets: Rex]"}));
}

// The panel view loads the record's workbook read-only and fails when there is no row, when the
// row belongs to another function, or when there is no table.
TEST_F(EditorHojaCalc, LaVistaDeLosPanelesCargaLaHojaDelRegistroSoloLectura)
{
    tVistaHojaCalc vista;
    HojaCalc_SoloLectura(&vista, true);
    // No row exists yet, so the load fails and the view stays empty.
    EXPECT_FALSE(Cargar_HojaCalc_Bd(&vista, m_blobs.get(), 1, 7));
    EXPECT_TRUE(vista.Libro().Esta_Vacio());
    tLibroCalculo l = libroCon("hello");
    l.Anadir_Hoja("Second");
    guardarBlob(Bytes_Xlsx(l));
    ASSERT_TRUE(Cargar_HojaCalc_Bd(&vista, m_blobs.get(), 1, 7));
    EXPECT_EQ(vista.Modelo()->data(vista.Modelo()->index(0, 0), Qt::DisplayRole).toString(), "hello");
    // One tab is shown for each sheet in the stored workbook.
    EXPECT_EQ(vista.Pestanas()->count(), 2);
    EXPECT_TRUE(vista.Solo_Lectura());
    EXPECT_FALSE(Cargar_HojaCalc_Bd(&vista, m_blobs.get(), 2, 7)) << "another module's record";
    EXPECT_FALSE(Cargar_HojaCalc_Bd(&vista, nullptr, 1, 7));
    // A failed load leaves the view empty even though a workbook was loaded just before.
    EXPECT_TRUE(vista.Libro().Esta_Vacio());
}

TEST_F(EditorHojaCalc, LaUbicacionYLaVistaSeGuardanAlCerrar)
{
    // Both options are switched on so that the window's place and its view settings are stored
    // when it closes.
    Opciones().PosicionVentanas = true;
    Opciones().ParamVentanas = true;
    TFormEditarHojaCalc *v = abrir(parametros(2));
    v->Accion("AccVerFormulas")->setChecked(true);
    v->setGeometry(40, 50, 600, 400);
    v->reject();
    // The reopened window gets back the formula view and the size set before the previous one
    // closed.
    v = abrir(parametros(2));
    EXPECT_TRUE(v->Accion("AccVerFormulas")->isChecked());
    EXPECT_EQ(v->size(), QSize(600, 400));
}

} // namespace

// The Pets window and the pet dialog over a copy of the sample databases, acting as a user:
// adding and copying a pet (with its attachments), the owner, year and name filters, the fault of
// a name filter that outlived its window, the breed list that follows the species, the cancel
// question, deleting a pet with its diary entries, and the document page's word-processor toolbar.

#include "modules/EntornoModulos.h"

#include "grids/ModeloGrid.h"
#include "media/BotoneraWpTools.h"
#include "media/Rtf.h"
#include "modules/Mascotas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

using namespace vandolin;

namespace {

// Fixture with helpers that read counts, read the grid's row count, and act on the window's filter
// lists and the dialog's edits.
class PruebasMascotas : public pruebas::EntornoModulos
{
protected:
    // Runs a query expected to return one number, such as a count, and gives it as a 64-bit
    // integer.
    qint64 contar(const QString &sql, const QVariantList &parametros = {}) { return valor(sql, parametros).toLongLong(); }
    // The rows the window's grid shows, which follow the active filter.
    int filas(const TFormMascotas &v) const { return v.Modelo()->rowCount(); }
    // Chooses an item of a filter list as the user does (the list's activation).
    static void elegir(QComboBox *lista, int indice)
    {
        lista->setCurrentIndex(indice);
        // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice;
        // emitting it lets the window react as it does to a click.
        emit lista->activated(indice);
    }
    // Looks up an edit of the dialog by object name; the result is null when the dialog has none.
    QLineEdit *editor(QWidget &d, const char *nombre) { return d.findChild<QLineEdit *>(QString::fromLatin1(nombre)); }
};

} // namespace

TEST_F(PruebasMascotas, AnadirUnaMascotaPorElDialogo)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 antes = contar(QStringLiteral("select count(*) from BdMascotas"));
    // The checks run inside the dialog that the window's AccCrear action opens.
    enDialogo<TFormEditarMascota>(*v, "AccCrear", [&](TFormEditarMascota &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add ") + Nombre_Modulo_Singular(Funcion::Mascotas).toLower());
        // The OK button stays disabled while the name is empty.
        EXPECT_FALSE(d.BtnAceptar()->isEnabled()) << "OK before a name";
        QTest::keyClicks(editor(d, "edNombre"), QStringLiteral("Rocky"));
        EXPECT_TRUE(d.BtnAceptar()->isEnabled());
        // The date is typed in the locale's own date format, the one the edit parses.
        QTest::keyClicks(editor(d, "edFechaNacimiento"), QDate(2020, 2, 1).toString(Valores_Locale().formatoFechaQt));
        QTest::keyClicks(editor(d, "edColor"), QStringLiteral("Canela"));
        // Picks the species of the list's first item, by its key.
        d.Lista_Especies()->fijarClave(d.Lista_Especies()->itemData(0).toLongLong());
        QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas")), antes + 1);
    // The new pet is found by the name typed above.
    const auto fila = m_datos->DbBds()->ejecutar(
        QStringLiteral("select FechaNacimiento, sColor, pEspecie, FechaCreacion from BdMascotas where sNombre = 'Rocky'"));
    ASSERT_EQ(fila.filas.size(), 1);
    EXPECT_EQ(fila.filas[0].value(0).toDate(), QDate(2020, 2, 1));
    EXPECT_EQ(fila.filas[0].value(1).toString(), QStringLiteral("Canela"));
    EXPECT_GT(fila.filas[0].value(2).toLongLong(), 0);
    // The creation date was filled in when the record was saved.
    EXPECT_FALSE(fila.filas[0].value(3).isNull()) << "the record was stamped";
    // With no filter active, the grid shows the new pet as one more row.
    EXPECT_EQ(filas(*v), antes + 1);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasMascotas, ElNombreVacioNoSeGrabaYCancelarPregunta)
{
    auto *v = abrir<TFormMascotas>();
    // The colour of the grid's current pet before the dialog opens, to confirm that cancelling
    // changed nothing.
    const QString colorAntes = valor(QStringLiteral("select sColor from BdMascotas where Id = ?"), {v->Clave_Actual_Grid()}).toString();
    enDialogo<TFormEditarMascota>(*v, "AccEditar", [&](TFormEditarMascota &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit ") + Nombre_Modulo_Singular(Funcion::Mascotas).toLower());
        QLineEdit *color = editor(d, "edColor");
        color->clear();
        QTest::keyClicks(color, QStringLiteral("Verde"));
        // Cancel asks; No keeps the dialog and what was typed.
        m_respuestas = {false};
        QTest::mouseClick(d.BtnCancelar(), Qt::LeftButton);
        // Exactly one question was asked, with this text.
        ASSERT_EQ(m_preguntas.size(), 1);
        EXPECT_EQ(m_preguntas[0], QStringLiteral("Do you want to CANCEL the modifications made to this record?"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(color->text(), QStringLiteral("Verde"));
        // Yes closes without saving.
        m_respuestas = {true};
        QTest::mouseClick(d.BtnCancelar(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // The stored colour is still the old one.
    EXPECT_EQ(valor(QStringLiteral("select sColor from BdMascotas where Id = ?"), {v->Clave_Actual_Grid()}).toString(), colorAntes);
}

TEST_F(PruebasMascotas, CopiarUnaMascotaCopiaSusAdjuntos)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 origen = v->Clave_Actual_Grid();
    ASSERT_GT(origen, 0);
    // The source carries the test flag, so the copy can be seen not to inherit it.
    ejecutar(QStringLiteral("update BdMascotas set fPrueba = 1 where Id = ?"), {origen});
    // Two attachments of the source, stored under pFuncion 1, the value the counts below use for
    // this window's records.
    for (const char *nombre : {"uno", "dos"})
        ejecutar(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre, Blob) values (2, 1, ?, ?, ?)"),
                 {origen, QString::fromLatin1(nombre), QByteArray("datos ") + nombre});
    const auto original = m_datos->DbBds()->ejecutar(
        QStringLiteral("select sColor, pEspecie, pRaza, pPropietario, FechaNacimiento from BdMascotas where Id = ?"), {origen});
    enDialogo<TFormEditarMascota>(*v, "AccCopiar", [&](TFormEditarMascota &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Copy ") + Nombre_Modulo_Singular(Funcion::Mascotas).toLower());
        // The copy dialog opens on its first page.
        EXPECT_EQ(d.Paginas()->currentIndex(), 0);
        QLineEdit *nombre = editor(d, "edNombre");
        nombre->clear();
        QTest::keyClicks(nombre, QStringLiteral("Copia de prueba"));
        QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
    });
    const qint64 nuevo = valor(QStringLiteral("select Id from BdMascotas where sNombre = 'Copia de prueba'")).toLongLong();
    // The copy is a new record, and its key is greater than the source's.
    ASSERT_GT(nuevo, origen);
    const auto copia = m_datos->DbBds()->ejecutar(
        QStringLiteral("select sColor, pEspecie, pRaza, pPropietario, FechaNacimiento from BdMascotas where Id = ?"), {nuevo});
    // Every listed field holds the source's value; the name, which was changed, is not in the
    // list.
    EXPECT_EQ(copia.filas, original.filas);
    // The test flag is not copied.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas where Id = ? and fPrueba"), {nuevo}), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdBlobs where pFuncion = 1 and pRegistro = ?"), {nuevo}), 2);
    // Both attachments are copied, and the source keeps its own two.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdBlobs where pFuncion = 1 and pRegistro = ?"), {origen}), 2);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasMascotas, FiltrosDePropietarioYAnio)
{
    // 200 items from 1900 to 2099, each text ending in a space.
    const QStringList anios = Elementos_Filtro_Anio();
    ASSERT_EQ(anios.size(), 200);
    EXPECT_EQ(anios.first(), QStringLiteral("1900 "));
    EXPECT_EQ(anios.last(), QStringLiteral("2099 "));

    auto *v = abrir<TFormMascotas>();
    const auto mascota = m_datos->DbBds()->ejecutar(
        QStringLiteral("select pPropietario, FechaNacimiento from BdMascotas where pPropietario > 0 and FechaNacimiento is not null"));
    ASSERT_FALSE(mascota.filas.isEmpty()) << "the sample data has a pet with owner and birth date";
    const qint64 propietario = mascota.filas[0].value(0).toLongLong();
    const int anio = mascota.filas[0].value(1).toDate().year();
    auto *accionTodos = v->findChild<QAction *>(QStringLiteral("AccSupFiltrosCategorias"));
    // With no filter set, the command that removes all filters is disabled.
    EXPECT_FALSE(accionTodos->isEnabled());

    auto *listaPropietario = v->findChild<QComboBox *>(QStringLiteral("luFiltroPropietario"));
    elegir(listaPropietario, listaPropietario->findData(propietario));
    // Choosing an owner gives a single condition on pPropietario and narrows the grid to that
    // owner's pets.
    EXPECT_EQ(m_datos->sFiltroMascotas, QStringLiteral("(pPropietario = %1)").arg(propietario));
    EXPECT_EQ(filas(*v), contar(QStringLiteral("select count(*) from BdMascotas where pPropietario = ?"), {propietario}));
    EXPECT_TRUE(accionTodos->isEnabled());

    auto *listaAnio = v->findChild<QComboBox *>(QStringLiteral("cbFiltroAnio"));
    // The year list starts at 1900, so a year's index is the year minus 1900: 2015 is index 115.
    elegir(listaAnio, anio - 1900);
    // The expected count uses the dialect's own year expression, as the window's filter does.
    const qint64 esperadas = contar(QStringLiteral("select count(*) from BdMascotas where pPropietario = ? and ")
                                        + m_datos->DbBds()->dialecto().Extraer_Anio(QStringLiteral("FechaNacimiento"))
                                        + QStringLiteral(" = ?"),
                                    {propietario, anio});
    EXPECT_GE(esperadas, 1);
    EXPECT_EQ(filas(*v), esperadas);
    // The year condition is added after the owner's. Only its two ends are checked, because its
    // middle is the dialect's expression.
    EXPECT_TRUE(m_datos->sFiltroMascotas.startsWith(QStringLiteral("(pPropietario = %1) and (").arg(propietario)));
    EXPECT_TRUE(m_datos->sFiltroMascotas.endsWith(QStringLiteral(" = %1)").arg(anio)));

    // Backspace in the year list takes the year filter away and leaves the owner's.
    QTest::keyClick(listaAnio, Qt::Key_Backspace);
    EXPECT_EQ(m_datos->sFiltroMascotas, QStringLiteral("(pPropietario = %1)").arg(propietario));

    // Removing all filters empties the condition, shows every pet, disables the command again and
    // clears the owner list.
    accionTodos->trigger();
    EXPECT_TRUE(m_datos->sFiltroMascotas.isEmpty());
    EXPECT_EQ(filas(*v), contar(QStringLiteral("select count(*) from BdMascotas")));
    EXPECT_FALSE(accionTodos->isEnabled());
    EXPECT_EQ(listaPropietario->currentIndex(), -1);
}

TEST_F(PruebasMascotas, ElFiltroDeNombreNoSobreviveASuVentana)
{
    auto *v = abrir<TFormMascotas>();
    QTest::keyClicks(v->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo")), QStringLiteral("ab"));
    // The name filter applies after a delay; waiting that delay plus a margin lets it run.
    QTest::qWait(RetardoFiltroNombre + 300);
    // The typed text is upper-cased and matched anywhere in the name.
    EXPECT_EQ(m_datos->sFiltroMascotas, QStringLiteral("(upper(sNombre) like '%AB%')"));
    v->close();
    // Closing the window clears the shared name condition.
    EXPECT_TRUE(m_datos->sFiltroMascotas.isEmpty());

    auto *otra = abrir<TFormMascotas>();
    // A window opened afterwards starts with an empty name edit and shows every pet.
    EXPECT_TRUE(otra->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"))->text().isEmpty());
    EXPECT_EQ(filas(*otra), contar(QStringLiteral("select count(*) from BdMascotas")));
}

TEST_F(PruebasMascotas, LosFiltrosSeRecuerdanCuandoSeGuardanLosParametros)
{
    // With window parameters saved, the filters and the information page chosen below must come
    // back in the next window.
    Opciones().ParamVentanas = true;
    auto *v = abrir<TFormMascotas>();
    auto *anio = v->findChild<QComboBox *>(QStringLiteral("cbFiltroAnio"));
    // Index 100 is the year 2000.
    elegir(anio, 2000 - 1900);
    QTest::keyClicks(v->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo")), QStringLiteral("x"));
    // The information page is among what is remembered.
    v->Paginas_Info()->setCurrentIndex(2);
    v->close();

    auto *otra = abrir<TFormMascotas>();
    EXPECT_EQ(otra->findChild<QComboBox *>(QStringLiteral("cbFiltroAnio"))->currentText(), QStringLiteral("2000 "));
    EXPECT_EQ(otra->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"))->text(), QStringLiteral("x"));
    EXPECT_EQ(otra->Paginas_Info()->currentIndex(), 2);
    // The shared condition is the one the reopened window's bar builds from the restored filters.
    EXPECT_EQ(m_datos->sFiltroMascotas, otra->Filtro_Barra());
    // The name condition comes last.
    EXPECT_TRUE(m_datos->sFiltroMascotas.endsWith(QStringLiteral("(upper(sNombre) like '%X%')")));
}

TEST_F(PruebasMascotas, LaRazaSigueALaEspecie)
{
    auto *v = abrir<TFormMascotas>();
    // A pet whose breed belongs to a species.
    const auto pareja = m_datos->DbBds()->ejecutar(QStringLiteral(
        "select m.Id, r.pEspecie from BdMascotas m join BdRazas r on r.Id = m.pRaza where r.pEspecie > 0"));
    ASSERT_FALSE(pareja.filas.isEmpty()) << "the sample data has a pet with a breed";
    const qint64 mascota = pareja.filas[0].value(0).toLongLong();
    const qint64 especieRaza = pareja.filas[0].value(1).toLongLong();
    // Another species: the one with the lowest key.
    const qint64 otraEspecie = valor(QStringLiteral("select Id from BdEspecies where Id <> ? order by Id"), {especieRaza}).toLongLong();
    ASSERT_GT(otraEspecie, 0);
    // The grid must move to that pet so the edit dialog opens on it.
    ASSERT_TRUE(v->Ir_A_Clave(mascota));
    enDialogo<TFormEditarMascota>(*v, "AccEditar", [&](TFormEditarMascota &d) {
        tComboLookup *razas = d.Lista_Razas();
        EXPECT_GT(razas->clave(), 0);
        // Every breed offered belongs to the pet's species.
        for (int i = 0; i < razas->count(); ++i)
            EXPECT_EQ(valor(QStringLiteral("select pEspecie from BdRazas where Id = ?"), {razas->itemData(i)}).toLongLong(),
                      especieRaza);
        d.Lista_Especies()->fijarClave(otraEspecie);
        // A breed of another species cannot stay chosen.
        EXPECT_EQ(razas->clave(), 0) << "the breed of another species is cleared";
        for (int i = 0; i < razas->count(); ++i)
            EXPECT_EQ(valor(QStringLiteral("select pEspecie from BdRazas where Id = ?"), {razas->itemData(i)}).toLongLong(),
                      otraEspecie);
        // With no species chosen, the list offers every breed.
        d.Lista_Especies()->fijarClave(0);
        EXPECT_EQ(razas->count(), contar(QStringLiteral("select count(*) from BdRazas")));
    });
}

TEST_F(PruebasMascotas, BorrarUnaMascotaConTresAnotaciones)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 mascota = v->Clave_Actual_Grid();
    const qint64 otra = valor(QStringLiteral("select Id from BdMascotas where Id <> ?"), {mascota}).toLongLong();
    ASSERT_GT(otra, 0);
    // Exactly three entries for the pet, and an attachment.
    ejecutar(QStringLiteral("update BdPpal set pMascota = ? where pMascota = ?"), {otra, mascota});
    ejecutar(QStringLiteral("update BdPpal set pMascota = ? where Id in (select Id from BdPpal order by Id limit 3)"), {mascota});
    // An attachment with no data, which the deletion must remove too.
    ejecutar(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre) values (2, 1, ?, 'hoja')"), {mascota});
    const qint64 mascotas = contar(QStringLiteral("select count(*) from BdMascotas"));
    const qint64 entradas = contar(QStringLiteral("select count(*) from BdPpal"));
    const QString nombre = valor(QStringLiteral("select sNombre from BdMascotas where Id = ?"), {mascota}).toString();

    // The question is answered no.
    m_respuestas = {false};
    v->findChild<QAction *>(QStringLiteral("AccEliminar"))->trigger();
    ASSERT_EQ(m_preguntas.size(), 1);
    // The question names the pet and its number of entries; \r\r separates the two sentences.
    EXPECT_EQ(m_preguntas[0], QStringLiteral("\"%1\" has got 3 annotations on the Diary.\r\rDo you want to delete this pet and "
                                             "all its annotations on the Diary?")
                                  .arg(nombre));
    // After a no, nothing is deleted and the grid keeps every pet.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas")), mascotas);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdPpal")), entradas);
    EXPECT_EQ(filas(*v), mascotas);

    // The deletion is asked again and answered yes.
    m_respuestas = {true};
    v->findChild<QAction *>(QStringLiteral("AccEliminar"))->trigger();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas where Id = ?"), {mascota}), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdPpal where pMascota = ?"), {mascota}), 0);
    // Exactly the three entries go, and the pet and its attachment go with them.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdPpal")), entradas - 3);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdBlobs where pFuncion = 1 and pRegistro = ?"), {mascota}), 0);
    EXPECT_EQ(filas(*v), mascotas - 1);
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasMascotas, UnaMascotaBorradaPorOtroNoSeAbre)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 mascota = v->Clave_Actual_Grid();
    // The record is removed behind the window's back, while its grid still shows it.
    ejecutar(QStringLiteral("delete from BdMascotas where Id = ?"), {mascota});
    v->findChild<QAction *>(QStringLiteral("AccEditar"))->trigger();
    // Exactly one warning, and no dialog opens.
    EXPECT_EQ(m_avisos, QStringList{QStringLiteral("The record you are trying to access has been deleted")});
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PruebasMascotas, CapturasDeLaVentanaYDelDialogo)
{
    auto *v = abrir<TFormMascotas>();
    v->Paginas_Info()->setCurrentIndex(1);
    // Waits past the spreadsheet delay, so the page shown has been filled before the capture.
    QTest::qWait(RetardoHojaCalcInfo + 100);
    capturar(*v, QStringLiteral("mascotas.png"));
    enDialogo<TFormEditarMascota>(*v, "AccEditar", [&](TFormEditarMascota &d) {
        // The dialog shows the pet's name before it is captured.
        EXPECT_FALSE(d.findChild<QLineEdit *>(QStringLiteral("edNombre"))->text().isEmpty());
        capturar(d, QStringLiteral("editar-mascota.png"));
    });
}

TEST_F(PruebasMascotas, EditarConUnFiltroActivoGraba)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 mascota = v->Clave_Actual_Grid();
    const QString nombre = valor(QStringLiteral("select sNombre from BdMascotas where Id = ?"), {mascota}).toString();
    // Filtering by the pet's own name keeps it among the visible rows.
    QTest::keyClicks(v->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo")), nombre);
    QTest::qWait(RetardoFiltroNombre + 300);
    ASSERT_FALSE(m_datos->sFiltroMascotas.isEmpty());
    ASSERT_TRUE(v->Ir_A_Clave(mascota));
    enDialogo<TFormEditarMascota>(*v, "AccEditar", [&](TFormEditarMascota &d) {
        QLineEdit *color = editor(d, "edColor");
        color->clear();
        QTest::keyClicks(color, QStringLiteral("Atigrado"));
        QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // The change is saved although a filter was active.
    EXPECT_EQ(valor(QStringLiteral("select sColor from BdMascotas where Id = ?"), {mascota}).toString(), QStringLiteral("Atigrado"));
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST(FiltrosDeModulo, PartesYNombre)
{
    // The text is upper-cased and wrapped in %, and a quote is doubled. A % or an _, the wildcards
    // of like, gets ! before it, and the escape clause is added only then.
    const struct { const char *texto; const char *esperado; } nombres[] = {
        {"", ""},
        {"ab", "(upper(sNombre) like '%AB%')"},
        {"o'k", "(upper(sNombre) like '%O''K%')"},
        {"5%", "(upper(sNombre) like '%5!%%' escape '!')"},
        {"a_b", "(upper(sNombre) like '%A!_B%' escape '!')"},
    };
    for (const auto &c : nombres)
        EXPECT_EQ(Filtro_Modulo_Nombre(QStringLiteral("sNombre"), QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado))
            << c.texto;
    // Empty parts are skipped; the others are wrapped in parentheses and joined with " and ".
    EXPECT_EQ(Unir_Filtro_Modulo({QStringLiteral("pMascota = 3"), QString(), QStringLiteral("pGrupo = 7")}),
              QStringLiteral("(pMascota = 3) and (pGrupo = 7)"));
    // When every part is empty, the condition is empty.
    EXPECT_TRUE(Unir_Filtro_Modulo({QString(), QString()}).isEmpty());
    // 8195 bytes is 8195 / 1024 = 8.003 Kbytes, written with one decimal; no bytes give an empty
    // text.
    EXPECT_EQ(Texto_Kbytes(8195), QStringLiteral("8.0 Kbytes"));
    EXPECT_TRUE(Texto_Kbytes(0).isEmpty());
}

TEST_F(PruebasMascotas, EnModoVerLasTeclasRecorrenLosRegistros)
{
    auto *v = abrir<TFormMascotas>();
    // The pets' names in the grid's order, gathered by a lambda that is called at once.
    const QStringList orden = [&] {
        QStringList r;
        const int c = v->Modelo()->Columna_De_Campo(QStringLiteral("sNombre"));
        for (int f = 0; f < v->Modelo()->rowCount(); ++f)
            r << v->Modelo()->Valor(f, c).toString();
        return r;
    }();
    // At least three rows are needed, since the steps below reach row 2.
    ASSERT_GE(orden.size(), 3);
    enDialogo<TFormEditarMascota>(*v, "AccVer", [&](TFormEditarMascota &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("View ") + Nombre_Modulo(Funcion::Mascotas).toLower());
        QLineEdit *nombre = editor(d, "edNombre");
        // In view mode the edits are read-only and no picture can be loaded.
        EXPECT_TRUE(nombre->isReadOnly());
        EXPECT_FALSE(d.findChild<QPushButton *>(QStringLiteral("BtnCargarImagen"))->isEnabled());
        // Each key, and the grid row whose name the dialog must show after it. PageDown and PageUp
        // move one row, Ctrl+End goes to the last row and Ctrl+Home to the first.
        const struct { Qt::Key tecla; Qt::KeyboardModifiers mod; int fila; } pasos[] = {
            {Qt::Key_PageDown, Qt::NoModifier, 1}, {Qt::Key_PageDown, Qt::NoModifier, 2},
            {Qt::Key_PageUp, Qt::NoModifier, 1},   {Qt::Key_End, Qt::ControlModifier, int(orden.size()) - 1},
            {Qt::Key_Home, Qt::ControlModifier, 0}};
        for (const auto &p : pasos) {
            QTest::keyClick(&d, p.tecla, p.mod);
            EXPECT_EQ(nombre->text(), orden[p.fila]) << p.fila;
        }
        QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // Closing a view asks nothing.
    EXPECT_TRUE(m_preguntas.isEmpty());
}

TEST_F(PruebasMascotas, UnBorradoQueFallaADiarioNoBorraNada)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 mascota = v->Clave_Actual_Grid();
    const qint64 entradas = contar(QStringLiteral("select count(*) from BdPpal where pMascota = ?"), {mascota});
    // The current pet must have entries, or the deletion would never touch the Diary.
    ASSERT_GT(entradas, 0) << "the sample pet has diary entries";
    const qint64 mascotas = contar(QStringLiteral("select count(*) from BdMascotas"));
    // The diary refuses deletions: the pet's deletion fails after the pet itself has gone.
    ejecutar(QStringLiteral("create temp trigger NoBorrarDiario before delete on BdPpal "
                            "begin select raise(abort, 'diary locked'); end"));
    m_respuestas = {true};
    v->findChild<QAction *>(QStringLiteral("AccEliminar"))->trigger();
    // Dropped at once, before the checks, so that later statements can delete from the Diary
    // again.
    ejecutar(QStringLiteral("drop trigger NoBorrarDiario"));
    // The pet, its entries and the grid are all as before, and the failure gives a single warning
    // about deleting a pet.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas where Id = ?"), {mascota}), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdPpal where pMascota = ?"), {mascota}), entradas);
    EXPECT_EQ(v->Modelo()->rowCount(), mascotas);
    ASSERT_EQ(m_avisos.size(), 1) << m_avisos.join('\n').toStdString();
    EXPECT_TRUE(m_avisos[0].contains(QStringLiteral("deleting a pet"))) << m_avisos[0].toStdString();
}

TEST_F(PruebasMascotas, LaPaginaDocumentoLlevaLaBarraDelProcesadorSegunElModo)
{
    // Needed for the AccEliminar case, which is expected to open the dialog.
    Opciones().VerRegBorrar = true;
    const struct { const char *accion; bool editable; } casos[] = {
        {"AccVer", false}, {"AccEditar", true}, {"AccCrear", true}, {"AccEliminar", false}};
    auto *v = abrir<TFormMascotas>();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.accion);
        // Kept so the dialog can be checked again after it closes.
        TFormEditarMascota *dialogo = nullptr;
        enDialogo<TFormEditarMascota>(*v, c.accion, [&](TFormEditarMascota &d) {
            dialogo = &d;
            TFormBotoneraWpTools *barra = d.Botonera();
            ASSERT_NE(barra, nullptr);
            EXPECT_EQ(barra->parentWidget(), d.findChild<QWidget *>(QStringLiteral("tsDocumento")));
            EXPECT_EQ(barra->Editable(), c.editable);
            EXPECT_EQ(barra->findChild<QToolBar *>(QStringLiteral("TbFormato"))->isEnabled(), c.editable);
            // The button that edits in the processor exists only in the editable modes.
            EXPECT_EQ(barra->findChild<QPushButton *>(QStringLiteral("BtnEditarProcesador")) != nullptr, c.editable);
            EXPECT_EQ(d.Documento()->isReadOnly(), !c.editable);
            // A single-user session takes no record locks.
            EXPECT_FALSE(d.Registro_Bloqueado());
        });
        ASSERT_NE(dialogo, nullptr);
        // Once the dialog has closed, its toolbar is gone: the accessor returns null and no
        // toolbar child remains.
        EXPECT_EQ(dialogo->Botonera(), nullptr) << "the toolbar outlived the dialog's opening";
        EXPECT_EQ(dialogo->findChildren<TFormBotoneraWpTools *>().size(), 0);
    }
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasMascotas, ElProcesadorYBorrarTrabajanSobreElDocumentoDelRegistro)
{
    const qint64 id = valor(QStringLiteral("select min(Id) from BdMascotas")).toLongLong();
    // The pet starts with no document, so the text the processor sees is only what the test types.
    ejecutar(QStringLiteral("update BdMascotas set mDocRtf = NULL where Id = ?"), {id});
    // Turns the RTF of the field into plain text for comparison.
    const auto textoCampo = [](const QByteArray &rtf) {
        QTextDocument doc;
        Rtf_A_Documento(rtf, &doc);
        return doc.toPlainText();
    };
    QList<int> modos;
    QString vistoPorElProcesador;
    // The processor is replaced by one that records each mode and what the record's field holds.
    // In mode 1 it stores its own text in the field and returns true; in any other mode it changes
    // nothing and returns false.
    Servicios_Comun().AbrirProcesadorTextos = [&](int modo, tDataset *ds, const QString &campo, const QString &, bool) {
        modos << modo;
        vistoPorElProcesador = textoCampo(ds->Campo(campo).comoBytes());
        if (modo != 1)
            return false;
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("Texto del procesador"));
        ds->Campo(campo).fijarValor(Documento_A_Rtf(doc));
        return true;
    };
    auto *v = abrir<TFormMascotas>();
    const auto boton = [](TFormEditarMascota &d, const char *nombre) {
        return d.Botonera()->findChild<QPushButton *>(QString::fromLatin1(nombre));
    };
    // Edit: the typed text reaches the processor, and what it saved comes back into the page.
    ASSERT_TRUE(v->Ir_A_Clave(id));
    enDialogo<TFormEditarMascota>(*v, "AccEditar", [&](TFormEditarMascota &d) {
        // Page 2 is the document page.
        d.Paginas()->setCurrentIndex(2);
        QTest::keyClicks(d.Documento(), QStringLiteral("Hola"));
        QTest::mouseClick(boton(d, "BtnEditarProcesador"), Qt::LeftButton);
        EXPECT_EQ(modos, QList<int>{1});
        // The typed text was already in the field when the processor opened.
        EXPECT_EQ(vistoPorElProcesador, QStringLiteral("Hola"));
        // What the processor stored comes back into the page.
        EXPECT_EQ(d.Documento()->toPlainText(), QStringLiteral("Texto del procesador"));
        QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // The processor's text reached the database when the dialog was accepted.
    EXPECT_EQ(textoCampo(valor(QStringLiteral("select mDocRtf from BdMascotas where Id = ?"), {id}).toByteArray()),
              QStringLiteral("Texto del procesador"));
    // View: the processor opens read-only and the record stays as it is.
    ASSERT_TRUE(v->Ir_A_Clave(id));
    enDialogo<TFormEditarMascota>(*v, "AccVer", [&](TFormEditarMascota &d) {
        d.Paginas()->setCurrentIndex(2);
        QPushButton *ver = boton(d, "BtnVerProcesador");
        ASSERT_TRUE(ver->isEnabled());
        QTest::mouseClick(ver, Qt::LeftButton);
        // The view button's call is expected in mode 0.
        EXPECT_EQ(modos.value(1), 0);
        // Deleting the text is not offered in view mode.
        EXPECT_FALSE(boton(d, "BtnEliminar")->isEnabled());
        EXPECT_EQ(d.Documento()->toPlainText(), QStringLiteral("Texto del procesador"));
    });
    // Delete the text: after the question the document and the field are emptied.
    ASSERT_TRUE(v->Ir_A_Clave(id));
    enDialogo<TFormEditarMascota>(*v, "AccEditar", [&](TFormEditarMascota &d) {
        d.Paginas()->setCurrentIndex(2);
        // The deletion's question is answered yes.
        m_respuestas = {true};
        QTest::mouseClick(boton(d, "BtnEliminar"), Qt::LeftButton);
        EXPECT_TRUE(d.Documento()->toPlainText().isEmpty());
        QTest::mouseClick(d.BtnAceptar(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    // The field is stored as NULL, not as an empty RTF document.
    EXPECT_TRUE(valor(QStringLiteral("select mDocRtf from BdMascotas where Id = ?"), {id}).isNull());
    // The only question of the whole test was the deletion's: editing, viewing and accepting asked
    // nothing.
    EXPECT_EQ(m_preguntas, QStringList{QStringLiteral("Do you want to delete the document text?")});
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

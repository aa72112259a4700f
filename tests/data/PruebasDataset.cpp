// The data set on both engines: paging, locating in sorted results, editing with its events,
// conflicts with another user, filters, read-only results, calculated fields and copies.

#include "MotoresPrueba.h"

#include "data/Dataset.h"
#include "data/Dialecto.h"

#include <QSignalSpy>

using namespace vandolin;
using namespace pruebas;

// Fixture whose tests run once per engine. Its helpers build data sets over the fixture's
// connection m_bd, so each data set sees the rows that Llenar wrote into BdPrueba.
class PruebasDataset : public PruebaMotores
{
protected:
    // Builds a data set named QryPrueba from SQL given as separate lines, with vivo on unless
    // asked otherwise. The read-only test shows that vivo false makes even a plain select
    // non-editable. The caller owns the result, so it is destroyed at the end of each test or loop
    // pass.
    std::unique_ptr<tDataset> consulta(const QStringList &sql, bool vivo = true)
    {
        auto d = std::make_unique<tDataset>(m_bd.get(), QStringLiteral("QryPrueba"));
        d->fijarSql(sql);
        d->fijarVivo(vivo);
        return d;
    }
    // Keys in the order the data set walks them.
    static QList<qint64> recorrer(tDataset &d)
    {
        QList<qint64> claves;
        // Starts at Primero and stops once eof is true, so an empty result gives an empty list.
        // The walk leaves the data set at eof, which the first test relies on when it checks
        // Num_Registro afterwards.
        for (d.Primero(); !d.eof(); d.Siguiente())
            claves << d.Campo(QStringLiteral("Id")).comoEntero();
        return claves;
    }
};

// Each TEST_P below runs twice, once on SqlCipher and once on Postgres. Nombre_Motor names each
// instance so a failure shows which engine produced it.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasDataset, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasDataset, RecorreMilesDeFilasPorPaginasSinSaltosNiRepeticiones)
{
    Llenar(2500);
    auto d = consulta({QStringLiteral("select * from BdPrueba"), QStringLiteral("order by Entero DESC")});
    // Pages of 64 rows spread 2500 rows over 40 page loads (39 full pages plus one of 4 rows). A
    // page boundary that skipped or repeated a row would show up in the checks below.
    d->fijarTamanoPagina(64, 3);
    d->Abrir();
    // The row count is known straight after Abrir, before any row is walked, and the cursor starts
    // at bof.
    ASSERT_EQ(d->Num_Registros(), 2500);
    EXPECT_TRUE(d->bof());
    const QList<qint64> claves = recorrer(*d);
    ASSERT_EQ(claves.size(), 2500);
    // The size check alone would pass if one row were repeated and another lost; the set collapses
    // repeats, so both checks together prove each key appears exactly once.
    EXPECT_EQ(QSet<qint64>(claves.begin(), claves.end()).size(), 2500);
    // Ties on Entero are broken by the key, so the walk is the full sort.
    const tResultadoBd esperado = m_bd->ejecutar(QStringLiteral("SELECT Id FROM BdPrueba ORDER BY Entero DESC, Id"));
    for (int i = 0; i < claves.size(); ++i)
        ASSERT_EQ(claves[i], esperado.filas[i][0].toLongLong()) << "row " << i;
    EXPECT_TRUE(d->eof());
    // Num_Registro is 1-based, so at eof after the walk it reports 2500, the number of the last
    // row.
    EXPECT_EQ(d->Num_Registro(), 2500);
    // Far rows read out of order give the same values.
    EXPECT_EQ(d->Valor_En_Fila(1999, 0).toLongLong(), esperado.filas[1999][0].toLongLong());
    EXPECT_EQ(d->Valor_En_Fila(3, 0).toLongLong(), esperado.filas[3][0].toLongLong());
}

TEST_P(PruebasDataset, LocalizaUnaClaveEnCualquierOrden)
{
    Llenar(300);
    // Rows with Entero 3 get NULL in Importe and Fecha, so the orders on those columns must place
    // NULLs consistently.
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET Importe = NULL, Fecha = NULL WHERE Entero = 3"));
    // A lowercase and an uppercase ñ test how each engine's collation and NOCASE place accented
    // names against the plain Nombre rows.
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET sNombre = ? WHERE Id = 5"), {QStringLiteral("ñandú")});
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET sNombre = ? WHERE Id = 6"), {QStringLiteral("Ñu")});
    // The orders cover ascending, descending, mixed directions, the NOCASE word and a column
    // qualified by the alias a, which only resolves because the select names BdPrueba as a.
    const QStringList ordenes = {QStringLiteral("order by sNombre"), QStringLiteral("order by sNombre DESC"),
                                 QStringLiteral("order by Fecha DESC, sNombre"), QStringLiteral("order by Fecha, Entero DESC"),
                                 QStringLiteral("order by sNombre NOCASE"), QStringLiteral("order by a.Importe")};
    for (const QString &orden : ordenes) {
        SCOPED_TRACE(orden.toStdString());
        auto d = consulta({QStringLiteral("select * from BdPrueba a"), orden});
        d->fijarTamanoPagina(16, 2);
        d->Abrir();
        const QList<qint64> claves = recorrer(*d);
        ASSERT_EQ(claves.size(), 300);
        // Probes cover the first key, the two renamed rows and keys from the middle and the end of
        // the table.
        for (qint64 clave : {qint64(1), qint64(5), qint64(6), qint64(3), qint64(150), qint64(300), qint64(297)}) {
            d->fijarTamanoPagina(16, 2); // forget the pages: the position comes from SQL
            ASSERT_TRUE(d->Localizar_Clave(clave)) << clave;
            // The expected position is the key's index in the walk plus one, because Num_Registro
            // is 1-based: a key walked third must be record 3.
            EXPECT_EQ(d->Num_Registro(), claves.indexOf(clave) + 1) << clave;
            EXPECT_EQ(d->Campo(QStringLiteral("Id")).comoEntero(), clave);
        }
        // A key that does not exist gives false rather than an error.
        EXPECT_FALSE(d->Localizar_Clave(9999));
    }
}

TEST_P(PruebasDataset, LocalizarPorCampoYMarcadores)
{
    Llenar(40);
    auto d = consulta({QStringLiteral("select * from BdPrueba order by sNombre DESC")});
    d->Abrir();
    // Stored names start with a capital, as Nombre00001 shows further down. The third argument
    // true is what lets the lowercase text match, since the same search without it fails on the
    // next line.
    EXPECT_TRUE(d->Localizar(QStringLiteral("sNombre"), QStringLiteral("nombre00007"), true));
    EXPECT_EQ(d->Campo(QStringLiteral("Id")).comoEntero(), 7);
    EXPECT_FALSE(d->Localizar(QStringLiteral("sNombre"), QStringLiteral("nombre00007")));
    // The fourth argument makes this a prefix search. Nombre0001 matches Nombre00010 to
    // Nombre00019, and the descending order meets Nombre00019, Id 19, first.
    EXPECT_TRUE(d->Localizar(QStringLiteral("sNombre"), QStringLiteral("Nombre0001"), false, true));
    EXPECT_EQ(d->Campo(QStringLiteral("Id")).comoEntero(), 19); // first in descending order
    // If the text reached LIKE unescaped, "_" would match the 0 in every name and the search would
    // succeed.
    EXPECT_FALSE(d->Localizar(QStringLiteral("sNombre"), QStringLiteral("Nombre_"), false, true)); // "_" is literal
    // The bookmark is taken after the failed search and still points at Id 19, so a failed
    // Localizar leaves the current record where it was.
    const tMarcadorBd m = d->Marcador();
    d->Ultimo();
    EXPECT_TRUE(d->Ir_A_Marcador(m));
    EXPECT_EQ(d->Campo(QStringLiteral("Id")).comoEntero(), 19);
}

TEST_P(PruebasDataset, EditarInsertarYBorrarEscribenYDisparanLosEventosEnOrden)
{
    Llenar(5);
    auto d = consulta({QStringLiteral("select * from BdPrueba"), QStringLiteral("order by sNombre")});
    QStringList eventos;
    // The handler reads the field while the event runs. It logs "Zorro", so the new values are
    // already in the fields before the write.
    d->antesDeGrabar = [&](tDataset &x) { eventos << QStringLiteral("antesDeGrabar:") + x.Campo(QStringLiteral("sNombre")).comoTexto(); };
    d->despuesDeGrabar = [&](tDataset &) { eventos << QStringLiteral("despuesDeGrabar"); };
    d->antesDeBorrar = [&](tDataset &x) { eventos << QStringLiteral("antesDeBorrar:%1").arg(x.Campo(QStringLiteral("Id")).comoEntero()); };
    d->despuesDeBorrar = [&](tDataset &) { eventos << QStringLiteral("despuesDeBorrar"); };
    d->Abrir();
    ASSERT_TRUE(d->editable());

    d->Localizar_Clave(2);
    d->Editar();
    EXPECT_EQ(d->estado(), tEstadoDataset::Edicion);
    d->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Zorro"));
    d->Campo(QStringLiteral("Importe")).fijarValor(QStringLiteral("10.25"));
    d->Grabar();
    EXPECT_EQ(d->estado(), tEstadoDataset::Navegacion);
    // "Zorro" sorts after every Nombre row, so it becomes row 5 of 5.
    EXPECT_EQ(d->Num_Registro(), 5); // the record moved to its sorted place and stays current
    EXPECT_EQ(d->Campo(QStringLiteral("Id")).comoEntero(), 2);

    d->Insertar();
    // A record being inserted has number 0 because it is not yet part of the ordered result.
    EXPECT_EQ(d->Num_Registro(), 0);
    d->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Alce"));
    d->Campo(QStringLiteral("Fecha")).fijarValor(QDate(2021, 3, 4));
    // "Alce" sorts before every Nombre row, so after the save it is record 1. Its Id comes from
    // the autoincrement, above the existing keys 1 to 5.
    d->Grabar();
    const qint64 nuevo = d->Campo(QStringLiteral("Id")).comoEntero();
    EXPECT_GT(nuevo, 5);
    EXPECT_EQ(d->Num_Registro(), 1);
    EXPECT_EQ(d->Num_Registros(), 6);

    d->Localizar_Clave(3);
    // The delete event logs the Id read before the row goes, and the count falls from 6 to 5.
    d->Borrar();
    EXPECT_EQ(d->Num_Registros(), 5);

    d->Editar();
    d->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Descartado"));
    // Cancelar brings back the value from before Editar and fires no save events; the event list
    // below has no entry for it.
    d->Cancelar();
    EXPECT_NE(d->Campo(QStringLiteral("sNombre")).comoTexto(), QStringLiteral("Descartado"));

    // Only saves and deletes log events, each as a before and after pair. Editar, Insertar,
    // Cancelar and navigation add nothing.
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("antesDeGrabar:Zorro"), QStringLiteral("despuesDeGrabar"),
                                    QStringLiteral("antesDeGrabar:Alce"), QStringLiteral("despuesDeGrabar"),
                                    QStringLiteral("antesDeBorrar:3"), QStringLiteral("despuesDeBorrar")}));
    // Reads through a new connection from Conectar, so the values come from the database and not
    // from the data set's own buffers.
    const tResultadoBd r = Conectar()->ejecutar(QStringLiteral("SELECT sNombre, Importe, Fecha FROM BdPrueba WHERE Id IN (2, ?) ORDER BY Id"), {nuevo});
    ASSERT_EQ(r.filas.size(), 2);
    EXPECT_EQ(r.filas[0][0].toString(), QStringLiteral("Zorro"));
    // "10.25" comes back as a tMoneda whose text has four decimals.
    EXPECT_EQ(r.filas[0][1].value<tMoneda>().Texto(), QStringLiteral("10.2500"));
    EXPECT_EQ(r.filas[1][2].toDate(), QDate(2021, 3, 4));
    EXPECT_EQ(Conectar()->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba WHERE Id = 3")).Escalar().toInt(), 0);
}

TEST_P(PruebasDataset, UnTextoMasLargoQueSuCampoSeRechazaSinCortarlo)
{
    Llenar(1);
    auto d = consulta({QStringLiteral("select * from BdPrueba")});
    d->Abrir();
    d->Editar();
    // sNombre has size 20, as a later test checks, so 21 characters are refused with
    // TextoDemasiadoLargo. The next check shows the old value is kept rather than cut down.
    EXPECT_EQ(codigoDe([&] { d->Campo(QStringLiteral("sNombre")).fijarValor(QString(21, QLatin1Char('x'))); }),
              CodigoPropioBd::TextoDemasiadoLargo);
    EXPECT_EQ(d->Campo(QStringLiteral("sNombre")).comoTexto(), QStringLiteral("Nombre00001"));
    // Twenty ñ are accepted and stored whole, so the limit counts characters, not the bytes each
    // engine stores.
    d->Campo(QStringLiteral("sNombre")).fijarValor(QString(20, QChar(0x00F1)));
    d->Grabar();
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT sNombre FROM BdPrueba")).Escalar().toString(), QString(20, QChar(0x00F1)));
    d->Editar();
    // An unreadable date and an amount with more decimals than the four shown above must both
    // fail. The checks only require some code other than -1.
    EXPECT_NE(codigoDe([&] { d->Campo(QStringLiteral("Fecha")).fijarValor(QStringLiteral("mañana")); }), -1);
    EXPECT_NE(codigoDe([&] { d->Campo(QStringLiteral("Importe")).fijarValor(QStringLiteral("1.23456")); }), -1);
}

TEST_P(PruebasDataset, UnRegistroQueOtroBorroDa8708)
{
    Llenar(3);
    // A second connection plays the other user. Its changes are made behind the open data set.
    auto otro = Conectar();
    auto d = consulta({QStringLiteral("select * from BdPrueba order by Id")});
    d->Abrir();
    d->Localizar_Clave(2);

    // Deleted before editing starts: the edit error event decides.
    otro->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE Id = 2"));
    // With no alErrorEdicion handler set, Editar fails with RegistroBorrado.
    EXPECT_EQ(codigoDe([&] { d->Editar(); }), CodigoErrorBd::RegistroBorrado);
    int avisos = 0;
    // The handler must be called exactly once. Returning Abortar makes Editar throw tAbortarBd and
    // leaves the data set in Navegacion.
    d->alErrorEdicion = [&](tDataset &, const tErrorBd &e) {
        EXPECT_EQ(e.Codigo(), CodigoErrorBd::RegistroBorrado);
        ++avisos;
        return tAccionError::Abortar;
    };
    EXPECT_THROW(d->Editar(), tAbortarBd);
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(d->estado(), tEstadoDataset::Navegacion);

    // Deleted while being edited: the post finds no row.
    d->Refrescar();
    d->Localizar_Clave(3);
    d->Editar();
    otro->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE Id = 3"));
    d->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Tarde"));
    // The failed save keeps the data set in Edicion, so the typed values are not lost. Cancelar is
    // needed to leave that state.
    EXPECT_EQ(codigoDe([&] { d->Grabar(); }), CodigoErrorBd::RegistroBorrado);
    EXPECT_EQ(d->estado(), tEstadoDataset::Edicion);
    d->Cancelar();

    // Deleting a row that is gone goes through the delete error event.
    d->Primero();
    otro->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE Id = 1"));
    // A handler returning Fallar lets the error out with its code rather than aborting.
    d->alErrorBorrado = [](tDataset &, const tErrorBd &) { return tAccionError::Fallar; };
    EXPECT_EQ(codigoDe([&] { d->Borrar(); }), CodigoErrorBd::RegistroBorrado);
}

TEST_P(PruebasDataset, UnRegistroQueOtroCambioSeReleeYSeReintenta)
{
    Llenar(3);
    auto otro = Conectar();
    auto d = consulta({QStringLiteral("select * from BdPrueba order by Id")});
    d->Abrir();
    d->Localizar_Clave(2);
    otro->ejecutar(QStringLiteral("UPDATE BdPrueba SET sNombre = 'Cambiado' WHERE Id = 2"));
    int intentos = 0;
    // The handler rereads the changed row and then asks for a retry. Editar then succeeds on the
    // second attempt, and the handler has run once.
    d->alErrorEdicion = [&](tDataset &x, const tErrorBd &) {
        ++intentos;
        x.Refrescar();
        return tAccionError::Reintentar;
    };
    d->Editar();
    EXPECT_EQ(intentos, 1);
    // The edit starts from the other user's value, not from the stale copy read at Abrir.
    EXPECT_EQ(d->Campo(QStringLiteral("sNombre")).comoTexto(), QStringLiteral("Cambiado"));
    d->Campo(QStringLiteral("Entero")).fijarValor(99);
    d->Grabar();
    // The row ends with the other user's name and this edit's Entero, so the retry did not write
    // back the old name.
    EXPECT_EQ(otro->ejecutar(QStringLiteral("SELECT sNombre, Entero FROM BdPrueba WHERE Id = 2")).filas.value(0),
              (QVector<QVariant>{QStringLiteral("Cambiado"), qint64(99)}));
}

TEST_P(PruebasDataset, ElFiltroEsUnaCondicionMasDelSql)
{
    Llenar(70);
    // A data set built from a table name through fijarTabla rather than from SQL text.
    tDataset t(m_bd.get(), QStringLiteral("TblPrueba"));
    t.fijarTabla(QStringLiteral("BdPrueba"));
    // Setting the filter text alone changes nothing. The count stays 70 until fijarFiltrado(true),
    // and then it becomes 10.
    t.fijarFiltro(QStringLiteral("Entero = 3"));
    t.Abrir();
    EXPECT_EQ(t.Num_Registros(), 70);
    t.fijarFiltrado(true);
    EXPECT_EQ(t.Num_Registros(), 10);
    // Localizar_Clave only finds rows that pass the active filter: Id 10 passes, Id 11 does not.
    EXPECT_TRUE(t.Localizar_Clave(10));
    EXPECT_FALSE(t.Localizar_Clave(11));
    t.Editar();
    t.Campo(QStringLiteral("Entero")).fijarValor(4);
    // Once saved with Entero 4 the row no longer passes the filter, so the count drops from 10 to
    // 9 without reopening.
    t.Grabar(); // the record leaves the filter
    EXPECT_EQ(t.Num_Registros(), 9);
    // Changing the filter text while filtering is on applies at once. The pattern matches only
    // Nombre00069.
    t.fijarFiltro(QStringLiteral("upper(sNombre) like '%00069'"));
    EXPECT_EQ(t.Num_Registros(), 1);
}

TEST_P(PruebasDataset, UnaConsultaQueUneTablasEsDeSoloLectura)
{
    m_bd->crearTabla(Tabla_Prueba(QStringLiteral("BdOtra")));
    Llenar(4);
    struct Caso { QStringList sql; bool vivo; bool editable; };
    // A join or a group by makes the result read-only, and so does vivo false on a plain select. A
    // single-table select with a where stays editable, even with the parenthesis written against
    // where.
    const QList<Caso> casos = {
        {{QStringLiteral("select a.*, b.sNombre as sOtra from BdPrueba a"), QStringLiteral("left outer join BdOtra b on (a.Entero = b.Id)")}, true, false},
        {{QStringLiteral("select * from BdPrueba"), QStringLiteral("where Entero > 1")}, true, true},
        // A working copy narrowed to one key, as the record dialogs build it.
        {{QStringLiteral("select * from BdPrueba where (Entero = 4)")}, true, true},
        {{QStringLiteral("select * from BdPrueba where(Entero = 4)")}, true, true},
        {{QStringLiteral("select * from BdPrueba")}, false, false},
        {{QStringLiteral("select Entero, count(*) as n from BdPrueba group by Entero")}, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql.join(' ').toStdString());
        auto d = consulta(c.sql, c.vivo);
        d->Abrir();
        EXPECT_EQ(d->editable(), c.editable);
        if (!c.editable) {
            // Trying to edit a read-only result fails with SinPermisoModificar.
            EXPECT_EQ(codigoDe([&] { d->Editar(); }), CodigoErrorBd::SinPermisoModificar);
        }
    }
}

TEST_P(PruebasDataset, LosCamposCalculadosSeRellenanPorFilaYUnFalloLosDejaVacios)
{
    Llenar(30);
    auto d = consulta({QStringLiteral("select * from BdPrueba order by Id")});
    // The calculated field is declared before Abrir as text of size 10. It is filled only by
    // alCalcularCampos.
    d->Agregar_Campo_Calculado(QStringLiteral("sDoble"), tTipoCampo::Texto, 10);
    // The handler runs for each row it is asked for. It throws for Entero 0, to show what a
    // failing calculation leaves behind.
    d->alCalcularCampos = [](tDataset &x) {
        const qint64 n = x.Campo(QStringLiteral("Entero")).comoEntero();
        if (n == 0)
            throw std::runtime_error("cannot");
        x.Campo(QStringLiteral("sDoble")).fijarValor(QString::number(n * 2));
    };
    d->fijarTamanoPagina(8);
    d->Abrir();
    // Looking the field up as SDOBLE finds sDoble, so field names ignore case here too.
    tCampo &doble = d->Campo(QStringLiteral("SDOBLE"));
    EXPECT_TRUE(doble.calculado());
    d->Localizar_Clave(3);
    // Id 3 has Entero 3, so the handler writes 3 * 2 = "6".
    EXPECT_EQ(doble.comoTexto(), QStringLiteral("6"));
    d->Localizar_Clave(7); // Entero 0
    // The exception from the handler does not escape Localizar_Clave; the field is simply left
    // null.
    EXPECT_TRUE(doble.esNulo());
    // Calculated fields follow the table's columns, so the last column is sDoble. Row 25 (0-based)
    // is Id 26, and "10" means its Entero doubled. With pages of 8, that row sits in the fourth
    // page, rows 24 to 31, which was not loaded near Id 7.
    EXPECT_EQ(d->Valor_En_Fila(25, d->Num_Campos() - 1).toString(), QStringLiteral("10")); // Id 26
    EXPECT_EQ(d->Valor_En_Fila(25, 0).toLongLong(), 26);
}

TEST_P(PruebasDataset, CopiarAlAnadirCopiaTodoMenosLaClave)
{
    Llenar(2);
    auto d = consulta({QStringLiteral("select * from BdPrueba order by Id")});
    d->Abrir();
    // The last record, Id 2, is the source of the copy.
    d->Ultimo();
    d->fijarCopiarAlAnadir(true);
    d->Insertar();
    EXPECT_TRUE(d->insertandoCopia());
    // The copy clears the key and carries the other fields, here Id 2's date.
    EXPECT_TRUE(d->Campo(QStringLiteral("Id")).esNulo());
    EXPECT_EQ(d->Campo(QStringLiteral("Fecha")).comoFecha(), QDate(2020, 1, 3));
    d->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Copia"));
    d->Grabar();
    // The copy flag ends with the save. Entero 2 was copied, and the new row gets Id 3 from the
    // autoincrement.
    EXPECT_FALSE(d->insertandoCopia());
    EXPECT_EQ(d->Num_Registros(), 3);
    EXPECT_EQ(d->Campo(QStringLiteral("Entero")).comoEntero(), 2);
    EXPECT_EQ(d->Campo(QStringLiteral("Id")).comoEntero(), 3);
}

TEST_P(PruebasDataset, ConLosControlesDesactivadosSoloSeAvisaUnaVezAlFinal)
{
    Llenar(10);
    auto d = consulta({QStringLiteral("select * from BdPrueba")});
    d->Abrir();
    // QSignalSpy counts the Qt signals the data set emits while the controls are off.
    QSignalSpy datos(d.get(), &tDataset::datosCambiados);
    QSignalSpy registro(d.get(), &tDataset::registroCambiado);
    int desplazamientos = 0;
    d->despuesDeDesplazar = [&](tDataset &) { ++desplazamientos; };
    // Called twice, so the controls stay off until Activar_Controles has been called twice as
    // well.
    d->Desactivar_Controles();
    d->Desactivar_Controles();
    d->Siguiente();
    d->Refrescar();
    d->Activar_Controles();
    // One Activar is not enough, and nothing has been emitted yet.
    EXPECT_EQ(datos.count(), 0);
    d->Activar_Controles();
    // The move and the refresh are reported together as one datosCambiados, and no
    // registroCambiado is emitted, even though the record moved.
    EXPECT_EQ(datos.count(), 1);
    EXPECT_EQ(registro.count(), 0);
    EXPECT_EQ(desplazamientos, 2); // events still run; only the controls wait
}

TEST_P(PruebasDataset, LosCamposSeBuscanSinMirarMayusculas)
{
    Llenar(1);
    tDataset t(m_bd.get(), QStringLiteral("TblPrueba"));
    t.fijarTabla(QStringLiteral("BdPrueba"));
    // Before Definir_Campos or Abrir the data set has no fields, so Campo throws tErrorBd.
    EXPECT_THROW(t.Campo(QStringLiteral("sNombre")), tErrorBd);
    // Definir_Campos creates the fields early, so a label can be set before Abrir, and Abrir keeps
    // it.
    t.Definir_Campos();
    t.Campo(QStringLiteral("sNombre")).fijarEtiqueta(QStringLiteral("Nombre"));
    t.Abrir();
    // Both spellings return the same tCampo object.
    EXPECT_EQ(&t.Campo(QStringLiteral("SNOMBRE")), &t.Campo(QStringLiteral("snombre")));
    // nombre keeps the column's own spelling, whatever case was used to look it up.
    EXPECT_EQ(t.Campo(QStringLiteral("sNombre")).nombre(), QStringLiteral("sNombre"));
    EXPECT_EQ(t.Campo(QStringLiteral("sNombre")).etiqueta(), QStringLiteral("Nombre"));
    EXPECT_EQ(t.Campo(QStringLiteral("Id")).tipo(), tTipoCampo::AutoIncremento);
    EXPECT_EQ(t.Campo(QStringLiteral("sNombre")).tamano(), 20);
    // Buscar_Campo gives nullptr for an unknown name, while Campo throws.
    EXPECT_EQ(t.Buscar_Campo(QStringLiteral("sNada")), nullptr);
    EXPECT_THROW(t.Campo(QStringLiteral("sNada")), tErrorBd);
    t.Cerrar();
    // After Cerrar the fields still exist but read as null.
    EXPECT_TRUE(t.Campo(QStringLiteral("sNombre")).esNulo());
}

// ---------------------------------------------------------------------------------------------
// Pages read from the end and joins left out

namespace {

// BdOtra: what BdPrueba's Entero points at by key (Entero 0 points at nothing, Entero 6 at a
// row without a name).
void llenarOtra(tConexionBd &bd)
{
    // Six rows with Ids 1 to 6. The five named ones get Entero i % 3, that is 0, 1, 2, 0, 1, so
    // BdOtra's own Entero repeats. The join tests use that repetition to make a join multiply
    // rows.
    bd.crearTabla(Tabla_Prueba(QStringLiteral("BdOtra")));
    const QStringList nombres = {QStringLiteral("pardo"), QStringLiteral("Azul"), QStringLiteral("ámbar"),
                                 QStringLiteral("Zinc"), QStringLiteral("bruma")};
    for (int i = 0; i < nombres.size(); ++i)
        bd.insertar(QStringLiteral("BdOtra"), {QStringLiteral("sNombre"), QStringLiteral("Entero")}, {nombres[i], i % 3});
    // The sixth row sets only Entero, so its name is NULL.
    bd.insertar(QStringLiteral("BdOtra"), {QStringLiteral("Entero")}, {0});
}

// Joins the SQL lines with line breaks, so the expected query is built from the same text the data
// set receives.
QString unir(const QStringList &lineas) { return lineas.join(QLatin1Char('\n')); }

// One reading case: the data set's SQL and filter, and the full ordered query that serves as the
// reference for that data set.
struct CasoLectura
{
    const char *nombre;
    QStringList base;        // the data set's SQL text without its ORDER BY line
    QString orden;           // its ORDER BY line
    QString filtro;          // the data set's filter, on when not empty
    QString ordenSqlite;     // the ORDER BY of the full ordered read (key last), per engine
    QString ordenPostgres;
};

} // namespace

TEST_P(PruebasDataset, CadaFilaSaleComoEnLaLecturaOrdenadaCompletaLeaseDesdeDondeSeLea)
{
    Llenar(150);
    llenarOtra(*m_bd);
    // Lists its columns explicitly, so a join that only adds sOtro can be dropped without changing
    // which rows exist.
    const QString unida = QStringLiteral("select a.Id, a.Fecha, a.Entero, b.sNombre as sOtro from BdPrueba a\n"
                                         "left outer join BdOtra b on (a.Entero = b.Id)");
    // For NOCASE DESC, SQLite treats NULL as the smallest value, so DESC already puts the empty
    // names last. Postgres needs upper() and NULLS LAST to give the same order.
    const QList<CasoLectura> casos = {
        {"non-unique column", {QStringLiteral("select * from BdPrueba")}, QStringLiteral("order by Entero"), {},
         QStringLiteral("Entero, Id"), QStringLiteral("Entero, Id")},
        {"two columns, one descending", {QStringLiteral("select * from BdPrueba")}, QStringLiteral("order by Fecha DESC, Entero"),
         {}, QStringLiteral("Fecha DESC, Entero, Id"), QStringLiteral("Fecha DESC, Entero, Id")},
        {"by the joined name, with empty names",
         {QStringLiteral("select a.*, b.sNombre as sOtro from BdPrueba a"), QStringLiteral("left outer join BdOtra b on (a.Entero = b.Id)")},
         QStringLiteral("order by sOtro NOCASE DESC"), {}, QStringLiteral("sOtro COLLATE NOCASE DESC, Id"),
         QStringLiteral("upper(sOtro) DESC NULLS LAST, Id")},
        {"join left out for the keys", {unida}, QStringLiteral("order by a.Fecha"), {}, QStringLiteral("Fecha, Id"),
         QStringLiteral("Fecha, Id")},
        {"by column number", {unida}, QStringLiteral("order by 3 DESC"), {}, QStringLiteral("3 DESC, Id"),
         QStringLiteral("3 DESC, Id")},
        {"join kept for the filter", {unida}, QStringLiteral("order by Entero DESC"), QStringLiteral("sOtro IS NOT NULL"),
         QStringLiteral("Entero DESC, Id"), QStringLiteral("Entero DESC, Id")},
        {"wrapped with a condition",
         {QStringLiteral("SELECT * FROM ("), unida, QStringLiteral(") q WHERE Entero > 1")}, QStringLiteral("ORDER BY Entero DESC"),
         {}, QStringLiteral("Entero DESC, Id"), QStringLiteral("Entero DESC, Id")},
        {"join on a subquery left out",
         {QStringLiteral("select a.*, c.sOtro from BdPrueba as a left outer join (select Id as IdBusqueda, sNombre as sOtro from BdOtra) as c"),
          QStringLiteral("on (a.Entero = c.IdBusqueda)")},
         QStringLiteral("order by Entero DESC, sNombre"), {}, QStringLiteral("Entero DESC, sNombre, Id"),
         QStringLiteral("Entero DESC, sNombre, Id")},
    };
    for (const CasoLectura &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The filter goes into a WHERE on the outer query, matching the one extra condition the
        // data set adds.
        const QString filtro = c.filtro.isEmpty() ? QString() : QStringLiteral(" WHERE (") + c.filtro + QLatin1Char(')');
        // The reference reads every row in the case's order with Id last as the tie-break. The
        // data set must produce exactly this order wherever it starts reading.
        const tResultadoBd esperado = m_bd->ejecutar(QStringLiteral("SELECT * FROM (\n") + unir(c.base) + QStringLiteral("\n) q")
                                                     + filtro + QStringLiteral(" ORDER BY ")
                                                     + (GetParam() == Motor::SqlCipher ? c.ordenSqlite : c.ordenPostgres));
        const int n = int(esperado.filas.size());
        // More than 40 rows make at least 6 pages of 7, enough for far and near pages to differ.
        ASSERT_GT(n, 40);
        QList<qint64> claves;
        for (const auto &f : esperado.filas)
            claves << f.value(0).toLongLong();

        // vivo false, so every case is read-only and only reading is tested.
        auto d = consulta(c.base + QStringList{c.orden}, false);
        d->fijarFiltro(c.filtro);
        d->fijarFiltrado(!c.filtro.isEmpty());
        d->fijarTamanoPagina(7, 3);
        d->Abrir();
        ASSERT_EQ(d->Num_Registros(), n);
        ASSERT_EQ(d->Num_Campos(), esperado.columnas.size());
        // From the last row back to the first: far pages come first, then the near ones.
        for (int i = n - 1; i >= 0; --i)
            for (int k = 0; k < d->Num_Campos(); ++k)
                ASSERT_EQ(d->Valor_En_Fila(i, k), esperado.filas[i][k]) << "row " << i << ", column " << k;
        QList<qint64> haciaAtras;
        // Walks from Ultimo back with Anterior until bof. prepend rebuilds the forward order so it
        // can be compared with claves.
        for (d->Ultimo(); !d->bof(); d->Anterior())
            haciaAtras.prepend(d->Campo(QStringLiteral("Id")).comoEntero());
        EXPECT_EQ(haciaAtras, claves);
        // Dropping the pages makes the forward walk start with nothing in memory.
        d->fijarTamanoPagina(7, 3);
        EXPECT_EQ(recorrer(*d), claves);
        // Locating near the end, with no page in memory.
        for (int i : {n - 1, n - 2, n - 9, n / 2}) {
            d->fijarTamanoPagina(7, 3);
            // Checks the last row, the one before it, one nine rows from the end and the middle
            // one. Each starts with no page loaded, so the position must come from SQL.
            ASSERT_TRUE(d->Localizar_Clave(claves[i])) << claves[i];
            EXPECT_EQ(d->Num_Registro(), i + 1);
            EXPECT_EQ(d->Campo(QStringLiteral("Id")).comoEntero(), claves[i]);
        }
    }
}

TEST_P(PruebasDataset, UnaUnionQuePuedeCambiarLasFilasNuncaSeDejaFuera)
{
    Llenar(60);
    llenarOtra(*m_bd);
    struct Caso
    {
        const char *nombre;
        QString sql;
        QStringList usados;   // what a statement on the result needs
        bool seQuita;         // every join can be left out for it
    };
    const QString izquierda = QStringLiteral("select a.Id, a.Entero, b.sNombre as sOtro from BdPrueba a "
                                             "left outer join BdOtra b on (a.Entero = b.Id)");
    const QList<Caso> casos = {
        {"left join on the key, unused", izquierda + QStringLiteral(" order by sOtro"), {QStringLiteral("Id")}, true},
        {"left join on the key, its name read", izquierda, {QStringLiteral("sOtro")}, false},
        {"left join on the key, in a condition", izquierda, {QStringLiteral("upper(sOtro) like 'A%'")}, false},
        {"left join on the key, in the select's condition", izquierda + QStringLiteral(" where b.Entero = 1"),
         {QStringLiteral("Id")}, false},
        {"left join on the key, in a wrapper's condition",
         QStringLiteral("SELECT * FROM (") + izquierda + QStringLiteral(") q WHERE sOtro IS NULL"), {QStringLiteral("Id")}, false},
        {"inner join takes rows away",
         QStringLiteral("select a.Id, a.Entero from BdPrueba a inner join BdOtra b on (a.Entero = b.Id)"), {QStringLiteral("Id")}, false},
        {"join on a column that repeats",
         QStringLiteral("select a.Id, b.sNombre as sOtro from BdPrueba a left outer join BdOtra b on (a.Entero = b.Entero)"),
         {QStringLiteral("Id")}, false},
        {"subquery joined on a column that repeats",
         QStringLiteral("select a.Id, b.sNombre from BdPrueba a left outer join (select Entero as IdB, sNombre from BdOtra) b "
                        "on (a.Entero = b.IdB)"),
         {QStringLiteral("Id")}, false},
        {"distinct rows",
         QStringLiteral("select distinct a.Entero from BdPrueba a left outer join BdOtra b on (a.Entero = b.Id)"),
         {QStringLiteral("Entero")}, false},
        {"grouped rows",
         QStringLiteral("select a.Entero, count(b.Id) as n from BdPrueba a left outer join BdOtra b on (a.Entero = b.Id) "
                        "group by a.Entero"),
         {QStringLiteral("Entero")}, false},
        {"an aggregate without groups", QStringLiteral("select count(*) as n from BdPrueba a left outer join BdOtra b on (a.Entero = b.Id)"),
         {QStringLiteral("n")}, true},
        {"a join that another join needs",
         QStringLiteral("select a.Id, c.sNombre as sTercera from BdPrueba a left outer join BdOtra b on (a.Entero = b.Id) "
                        "left outer join BdOtra c on (b.Entero = c.Id)"),
         {QStringLiteral("sTercera")}, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Quitar_Orden strips the ORDER BY. Counting the stripped query directly gives the true
        // row count.
        const QString base = tDataset::Quitar_Orden(c.sql);
        const qint64 filas = m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM (") + base + QStringLiteral(") q")).Escalar().toLongLong();
        // Reducir_Sql is given what a statement on the result needs. It may drop a join only when
        // seQuita says every join can go, it must drop the ORDER BY, and it must never change the
        // row count.
        const QString reducida = tDataset::Reducir_Sql(c.sql, c.usados);
        EXPECT_EQ(!reducida.contains(QLatin1String("join"), Qt::CaseInsensitive), c.seQuita) << reducida.toStdString();
        EXPECT_FALSE(reducida.contains(QLatin1String("order by"), Qt::CaseInsensitive));
        EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM (") + reducida + QStringLiteral(") q")).Escalar().toLongLong(), filas);
        auto d = consulta({c.sql}, false);
        d->Abrir();
        // The data set's own count must match the direct count as well.
        EXPECT_EQ(d->Num_Registros(), filas);
    }
    // The filter of the data set counts as used: a filter on the joined name keeps the join.
    auto d = consulta({izquierda}, false);
    d->fijarFiltro(QStringLiteral("sOtro = 'Azul'"));
    d->fijarFiltrado(true);
    d->Abrir();
    // Azul is BdOtra row 2, so only rows whose Entero is 2 pass the filter. The filter uses sOtro,
    // which only the join provides.
    EXPECT_EQ(d->Num_Registros(), 9); // Entero 2 among 1..60
}

TEST_P(PruebasDataset, LiteralesDeMonedaYCaracteresDelMotor)
{
    Llenar(1);
    // Each engine supplies its own dialect for money literals and character expressions.
    const tDialecto &d = m_bd->dialecto();
    for (const QString &texto : {QStringLiteral("0"), QStringLiteral("-12.3456"), QStringLiteral("1234567.89")}) {
        SCOPED_TRACE(texto.toStdString());
        // The three texts are valid amounts, so De_Texto always has a value to dereference here.
        const tMoneda m = *tMoneda::De_Texto(texto);
        m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET Importe = ") + d.Literal_Moneda(m));
        EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT Importe FROM BdPrueba")).Escalar().value<tMoneda>(), m);
        // Reading the value back checks how it was stored. The WHERE check also requires the
        // literal to compare equal to the stored column.
        EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba WHERE Importe = ") + d.Literal_Moneda(m)).Escalar().toInt(), 1);
    }
    // Caracter gives the engine's expression for a character code. Codes 13, 10 and 241 must
    // produce CR, LF and ñ.
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT 'a' || ") + d.Caracter(13) + QStringLiteral(" || ") + d.Caracter(10)
                             + QStringLiteral(" || ") + d.Caracter(241)).Escalar().toString(),
              QStringLiteral("a\r\n\u00F1"));
}

// Date-times read from text, as the server sends them: the fraction of a second has one to three
// digits (trailing zeros left out); a date alone is midnight; a time that cannot be read is no
// value rather than midnight.
TEST(ConvertirValor, FechaHoraDesdeTextoConFraccionesCortas)
{
    const QDate dia(2026, 12, 13);
    const struct
    {
        const char *texto;
        QDateTime esperada;
    } casos[] = {
        {"2026-12-13 21:16:28.36", QDateTime(dia, QTime(21, 16, 28, 360))},
        {"2026-12-13 21:16:28.3", QDateTime(dia, QTime(21, 16, 28, 300))},
        {"2026-12-13 21:16:28.365", QDateTime(dia, QTime(21, 16, 28, 365))},
        {"2026-12-13T21:16:28", QDateTime(dia, QTime(21, 16, 28))},
        {"2026-12-13 21:16", QDateTime(dia, QTime(21, 16))},
        {"2026-12-13", QDateTime(dia, QTime(0, 0))},
        {"2026-12-13 25:99:00", QDateTime()},
    };
    // The call must succeed exactly when a valid date-time is expected. Like the header comment
    // says, ".36" becomes 360 ms, and "25:99:00" must fail rather than give midnight.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        QVariant convertido;
        // Writes the result into convertido and returns whether the text could be read.
        const bool correcto = Convertir_Valor(QString::fromLatin1(c.texto), tTipoCampo::FechaHora, convertido);
        EXPECT_EQ(correcto, c.esperada.isValid());
        if (correcto) {
            EXPECT_EQ(convertido.toDateTime(), c.esperada);
        }
    }
}

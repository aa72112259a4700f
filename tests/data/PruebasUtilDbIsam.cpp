// The database utilities: repair and compaction of table files and what they leave behind,
// re-encryption of a table, data set state, re-reading and replication into module queries,
// the SQL line helpers and the working-copy helpers.  Whatever behaves alike on both engines
// runs on both.

#include "MotoresPrueba.h"
#include "support/CapturaAvisos.h"

#include "data/ConexionSqlCipher.h"
#include "data/Dataset.h"
#include "data/Dialecto.h"
#include "data/UtilDbIsam.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace vandolin;
using namespace pruebas;

namespace {

// Returns an empty array when the file cannot be opened, so a file that does not exist compares
// equal to an empty one.
QByteArray leerFichero(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escribirFichero(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    // A failing ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Overwrites bytes in the middle of a file, as a failing disk would.
void danarMitad(const QString &ruta)
{
    // The file must be over 20000 bytes so that the 3000 bytes written at the midpoint stay inside
    // it. For a 24000-byte file, bytes 12000 to 14999 become 0xAA and the size stays the same.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), 20000);
    f.seek(f.size() / 2);
    f.write(QByteArray(3000, char(0xAA)));
}

QString nombreFila(qint64 id)
{
    // The key is zero-padded to five digits, so 7 gives "Nombre00007" and names sort in key order.
    return QStringLiteral("Nombre%1").arg(id, 5, 10, QLatin1Char('0'));
}

// Creates a test table with `filas` rows named after their key, with notes long enough to
// spread them over many pages.
void crearTablaConFilas(tConexionBd &bd, const QString &tabla, int filas)
{
    // All rows go into one transaction. Entero is i % 7, so row 10 gets 3, and each row has 120
    // characters of notes.
    bd.crearTabla(Tabla_Prueba(tabla));
    tTransaccionBd t(bd);
    for (int i = 1; i <= filas; ++i)
        bd.insertar(tabla, {QStringLiteral("sNombre"), QStringLiteral("Entero"), QStringLiteral("mNotas")},
                    {nombreFila(i), i % 7, QString(120, QLatin1Char('n'))});
    t.confirmar();
}

QList<qint64> claves(tConexionBd &bd, const QString &sql)
{
    // Takes the first column of each row as an integer, in result order.
    QList<qint64> r;
    for (const auto &f : bd.ejecutar(sql).filas)
        r << f.first().toLongLong();
    return r;
}

qint64 cuenta(tConexionBd &bd, const QString &tabla)
{
    return bd.ejecutar(QStringLiteral("SELECT count(*) FROM %1").arg(tabla)).Escalar().toLongLong();
}

// A folder of table files with its own connection (the embedded engine only).
struct CarpetaTablas
{
    // With an empty clave the files are plain. Otherwise the password is used both to read
    // existing tables and for any new ones.
    explicit CarpetaTablas(const QString &clave = QString()) { abrir(clave); }
    void abrir(const QString &clave)
    {
        // Assigning to bd destroys the previous connection, if any. Tests call bd.reset() before
        // touching files on disk and abrir again afterwards.
        bd = std::make_unique<tConexionSqlCipher>(dir.ruta());
        if (!clave.isEmpty()) {
            bd->Agregar_Clave(clave);
            bd->Fijar_Clave_Nuevas_Tablas(clave);
        }
    }
    // A table's file is <tabla>.dat in this folder.
    QString fichero(const QString &tabla) const { return dir.fichero(tabla + QStringLiteral(".dat")); }
    QStringList ficheros() const { return QDir(dir.ruta()).entryList(QDir::Files, QDir::Name); }

    CarpetaTemporal dir;
    std::unique_ptr<tConexionSqlCipher> bd;
};

// The keys of a table that can be read one by one, through a connection of its own.
QSet<qint64> clavesLegibles(const QString &carpeta, const QString &clave, const QString &tabla, qint64 hasta)
{
    // Opens a separate connection and asks for each rowid from 1 to hasta on its own, with NOT
    // INDEXED so that no index is used. A read that throws tErrorBd only leaves that key out, so
    // the set holds exactly the rows still readable after damage.
    tConexionSqlCipher bd(carpeta);
    bd.Agregar_Clave(clave);
    QSet<qint64> r;
    for (qint64 id = 1; id <= hasta; ++id) {
        try {
            if (!bd.ejecutar(QStringLiteral("SELECT Id FROM %1 NOT INDEXED WHERE rowid = ?").arg(tabla), {id}).filas.isEmpty())
                r.insert(id);
        } catch (const tErrorBd &) {
        }
    }
    return r;
}

bool esFicheroEnClaro(const QString &ruta)
{
    // The 16-byte literal includes the terminating NUL, which matches the standard SQLite header;
    // an encrypted file does not start with it.
    return leerFichero(ruta).startsWith(QByteArray("SQLite format 3", 16));
}

} // namespace

// =============================================================================================
// SQL text and names (no engine)

TEST(PruebasTextoSql, UnirCondicionesComoEnLosFiltrosDeLosModulos)
{
    struct Caso
    {
        QString condicion, combinada, esperada;
    };
    // Each case gives the condition to add, the prior text of combinada and the expected result.
    // Blank parts are dropped, and the prior text is wrapped in parentheses unless it is one
    // parenthesised group or an "and" chain of such groups. A top-level or/OR forces the wrap, but
    // one inside a quoted string does not, as "(sNombre = 'x) or (y')" shows. Placeholders such as
    // %1 are kept as literal text.
    const QList<Caso> casos = {
        {"a = 1", "", "a = 1"},
        {"a = 1", "(b = 2)", "(b = 2) and (a = 1)"},
        {"a = 1", "b = 2", "(b = 2) and (a = 1)"},
        {"   ", "(b = 2)", "(b = 2)"},
        {"", "", ""},
        {"a = 1", "   ", "a = 1"},
        // two parenthesised conditions joined by and: each keeps its parentheses
        {"c = 3", "(a = 1) and (b = 2)", "(a = 1) and (b = 2) and (c = 3)"},
        // an outer "or" must stay together, or the new condition binds to its last term only
        {"c = 3", "(a = 1) or (b = 2)", "((a = 1) or (b = 2)) and (c = 3)"},
        {"c = 3", "(a = 1) OR (b = 2)", "((a = 1) OR (b = 2)) and (c = 3)"},
        {"c = 3", "(a = 1 or b = 2)", "(a = 1 or b = 2) and (c = 3)"},
        {"c = 3", "(sNombre = 'x) or (y')", "(sNombre = 'x) or (y') and (c = 3)"},
        {"c = 3", "(sColor = 1) and (nOrden = 2)", "(sColor = 1) and (nOrden = 2) and (c = 3)"},
        {"c = '%1'", "(b = '%2')", "(b = '%2') and (c = '%1')"},
    };
    for (const Caso &c : casos) {
        QString combinada = c.combinada;
        // The result is written back into the second argument.
        Unir_Condiciones(c.condicion, combinada);
        EXPECT_EQ(combinada, c.esperada) << "condition \"" << c.condicion.toStdString() << "\", combined \""
                                         << c.combinada.toStdString() << "\"";
    }
}

TEST(PruebasTextoSql, LineasWhereYOrderByYTablaDeLaConsulta)
{
    struct Caso
    {
        QStringList sql;
        int lineaWhere, lineaOrden;
        QString condicion, tabla;
    };
    // A where or order by counts only as the start of its own line: case and leading spaces are
    // ignored, but a where inside the select line or glued to "(" gives -1. The condition is the
    // rest of the where line. The table is the lower-cased name after from, even when from stands
    // on its own line, and columns such as sFromage or sDesde are not mistaken for it.
    const QList<Caso> casos = {
        {{"select * from BdPpal"}, -1, -1, "", "bdppal"},
        {{"select * from BdPpal", "where pMascota = 3", "order by Fecha"}, 1, 2, "pMascota = 3", "bdppal"},
        {{"select a.*, b.sNombre as sGrupo, ", "from BdPpal as a left outer join BdGrupos as b on (a.pGrupo = b.Id) ",
          "  WHERE (a.Imagen is not NULL) and (x = 'where ')", "   ORDER BY sGrupo DESC"},
         2, 3, "(a.Imagen is not NULL) and (x = 'where ')", "bdppal"},
        {{"SELECT *", "FROM", "   BdMascotas", "where(x)"}, -1, -1, "", "bdmascotas"},
        {{"select sFromage, sDesde from BdRazas"}, -1, -1, "", "bdrazas"},
        {{"select 1"}, -1, -1, "", ""},
        {{"select * from BdPpal where x = 1 order by y"}, -1, -1, "", "bdppal"},
        {{}, -1, -1, "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql.join(QLatin1String(" | ")).toStdString());
        EXPECT_EQ(Linea_Where(c.sql), c.lineaWhere);
        EXPECT_EQ(Linea_Order_By(c.sql), c.lineaOrden);
        EXPECT_EQ(Condicion_Where(c.sql), c.condicion);
        EXPECT_EQ(Tabla_De_Sql(c.sql), c.tabla);
        // The same expectations are repeated through a data set without a connection, so the data
        // set overloads must read the SQL lines set with fijarSql.
        tDataset consulta(nullptr, QStringLiteral("QryCaso"));
        consulta.fijarSql(c.sql);
        EXPECT_EQ(Linea_Where(consulta), c.lineaWhere);
        EXPECT_EQ(Linea_Order_By(consulta), c.lineaOrden);
        EXPECT_EQ(Condicion_Where(consulta), c.condicion);
        EXPECT_EQ(Tabla_De_Sql(consulta), c.tabla);
    }
}

TEST(PruebasTextoSql, NombreDeLaTablaDeUnDataset)
{
    struct Caso
    {
        QString nombre, tabla, esperado;
    };
    // With no table set, the Qry or Tbl prefix of the data set name becomes Bd and a .DAT suffix
    // is dropped. With a table set, its name is used without any .dat extension, in either case.
    const QList<Caso> casos = {
        {"QryPpal", "", "BdPpal"},
        {"QryMascotas", "", "BdMascotas"},
        {"QryFotos", "", "BdFotos"},
        {"QryAgenda.DAT", "", "BdAgenda"},
        {"TblEspecies", "BdEspecies", "BdEspecies"},
        {"TblRazas", "BdRazas.dat", "BdRazas"},
        {"TblPaises", "BdPaises.DAT", "BdPaises"},
    };
    for (const Caso &c : casos) {
        tDataset d(nullptr, c.nombre);
        if (!c.tabla.isEmpty())
            d.fijarTabla(c.tabla);
        EXPECT_EQ(Nombre_Tabla_Dataset(d), c.esperado) << c.nombre.toStdString();
    }
}

TEST(PruebasTextoSql, NombresDeTiposYFechaHoraSql)
{
    const QList<QPair<tTipoCampo, QString>> tipos = {
        {tTipoCampo::Texto, "String"},     {tTipoCampo::Memo, "Memo"},
        {tTipoCampo::Entero, "Integer"},   {tTipoCampo::AutoIncremento, "Autoincremental"},
        {tTipoCampo::Booleano, "Boolean"}, {tTipoCampo::Real, "Real"},
        {tTipoCampo::Moneda, "Currency"},  {tTipoCampo::Fecha, "Date"},
        {tTipoCampo::Hora, "Time"},        {tTipoCampo::FechaHora, "Date and Time"},
        {tTipoCampo::Blob, "Binary"},
    };
    for (const auto &t : tipos)
        EXPECT_EQ(Nombre_Tipo_Campo(t.first), t.second);
    // 99 lies outside the enumeration and gives "Unknown".
    EXPECT_EQ(Nombre_Tipo_Campo(static_cast<tTipoCampo>(99)), QStringLiteral("Unknown"));

    // Milliseconds are dropped, not rounded: 14:07:09.870 gives "14:07:09".
    EXPECT_EQ(Fecha_Hora_Sql(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 870))), QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_EQ(Fecha_Hora_Sql(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1))), QStringLiteral("1999-12-31 00:00:01"));
}

// =============================================================================================
// Both engines

class PruebasUtilDbIsam : public PruebaMotores
{
protected:
    // The data set is built on the fixture's connection and returned closed.
    std::unique_ptr<tDataset> consulta(const QString &nombre, const QStringList &sql, bool vivo)
    {
        auto d = std::make_unique<tDataset>(m_bd.get(), nombre);
        d->fijarSql(sql);
        d->fijarVivo(vivo);
        return d;
    }
    std::unique_ptr<tDataset> tabla(const QString &nombre, const QString &tabla)
    {
        auto d = std::make_unique<tDataset>(m_bd.get(), nombre);
        d->fijarTabla(tabla);
        return d;
    }
    static qint64 id(tDataset &d) { return d.Campo(QStringLiteral("Id")).comoEntero(); }

    // Records the warnings shown, and counts how often the wait pointer is pushed (empujados) and
    // popped (sacados).
    Capturas m_capturas;
};

// Every TEST_P below runs once on each engine, and the test name carries the engine.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasUtilDbIsam, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasUtilDbIsam, NombresDeTiposDeLosCamposDeUnaTablaYFechasEnSql)
{
    m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre"), QStringLiteral("Momento")},
                   {QStringLiteral("uno"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))});
    auto d = tabla(QStringLiteral("TblPrueba"), QStringLiteral("BdPrueba"));
    d->Abrir();
    const QList<QPair<QString, QString>> esperados = {
        {"Id", "Autoincremental"}, {"sNombre", "String"}, {"Fecha", "Date"},       {"Momento", "Date and Time"},
        {"Hora", "Time"},          {"Importe", "Currency"}, {"Real", "Real"},       {"Entero", "Integer"},
        {"fActivo", "Boolean"},    {"mNotas", "Memo"},     {"Imagen", "Binary"},
    };
    for (const auto &e : esperados)
        EXPECT_EQ(Nombre_Tipo_Campo(d->Campo(e.first)), e.second) << e.first.toStdString();

    // The text compares with the stored date-times to the second on both engines.
    const auto contar = [this](const QString &condicion) {
        return m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba WHERE ") + condicion).Escalar().toLongLong();
    };
    // The 500 ms are dropped by Fecha_Hora_Sql, so both bounds equal the stored 14:07:09 and one
    // row matches. One second later gives 14:07:10, which no stored row reaches.
    const QDateTime momento(QDate(2024, 3, 5), QTime(14, 7, 9, 500));
    EXPECT_EQ(contar(QStringLiteral("Momento >= '%1' AND Momento <= '%1'").arg(Fecha_Hora_Sql(momento))), 1);
    EXPECT_EQ(contar(QStringLiteral("Momento >= '%1'").arg(Fecha_Hora_Sql(momento.addSecs(1)))), 0);
}

TEST_P(PruebasUtilDbIsam, RestaurarElEstadoDejaElDatasetComoSeGuardo)
{
    Llenar(30);
    struct Caso
    {
        const char *nombre;
        bool esTabla;
        bool abierto;
    };
    // Every combination of query or table with open or closed at the moment of saving.
    const Caso casos[] = {{"query open", false, true}, {"query closed", false, false},
                          {"table open", true, true},  {"table closed", true, false}};
    const QStringList sqlGuardado = {QStringLiteral("select * from BdPrueba"), QStringLiteral("order by sNombre DESC")};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        auto d = c.esTabla ? tabla(QStringLiteral("TblPrueba"), QStringLiteral("BdPrueba"))
                           : consulta(QStringLiteral("QryPrueba"), sqlGuardado, true);
        int abiertos = 0, desplazados = 0, grabados = 0, otros = 0;
        d->despuesDeAbrir = [&](tDataset &) { ++abiertos; };
        d->despuesDeDesplazar = [&](tDataset &) { ++desplazados; };
        d->despuesDeGrabar = [&](tDataset &) { ++grabados; };
        // The filter is set before saving, so restoring must bring it back over the changes made
        // below.
        d->fijarFiltro(QStringLiteral("Entero <> 3"));
        d->fijarFiltrado(true);
        qint64 claveGuardada = -1;
        if (c.abierto) {
            d->Abrir();
            // In the open cases the data set stands on record 10, and its key is kept for
            // comparison after the restore.
            d->Ir_A_Registro(10);
            claveGuardada = id(*d);
        }
        trParamBd estado;
        Guardar_Estado_Dataset(*d, estado);

        // Temporary work on the data set: other handlers, SQL, filter, state and record.
        d->despuesDeAbrir = d->despuesDeDesplazar = d->despuesDeGrabar = [&](tDataset &) { ++otros; };
        d->Cerrar();
        if (!c.esTabla)
            d->fijarSql({QStringLiteral("select * from BdPrueba where Entero = 1")});
        d->fijarFiltro(QStringLiteral("Id > 20"));
        d->fijarFiltrado(false);
        // A data set saved closed is opened and moved here, so that the restore has to close it
        // again.
        if (!c.abierto) {
            d->Abrir();
            d->Ultimo();
        }
        // The counters are reset so that only events fired by the restore are counted.
        abiertos = desplazados = grabados = otros = 0;

        // A state kept for another data set changes nothing.
        tDataset otro(m_bd.get(), QStringLiteral("QryOtro"));
        // The state belongs to d, so this call must leave both the other data set and estado as
        // they were.
        Restaurar_Estado_Dataset(otro, estado);
        EXPECT_EQ(estado.dataset.data(), d.get());

        Restaurar_Estado_Dataset(*d, estado);
        // A successful restore clears the data set pointer kept in estado.
        EXPECT_TRUE(estado.dataset.isNull());
        EXPECT_EQ(d->activo(), c.abierto);
        EXPECT_EQ(d->filtro(), QStringLiteral("Entero <> 3"));
        EXPECT_TRUE(d->filtrado());
        if (!c.esTabla) {
            EXPECT_EQ(d->sql(), sqlGuardado);
        }
        EXPECT_FALSE(d->Controles_Desactivados());
        EXPECT_EQ(otros, 0);
        // When saved open, the data set is back on the saved key, and one open and one scroll
        // event fired through the restored handlers. When saved closed, it stands on record 0 and
        // no event fired.
        if (c.abierto) {
            EXPECT_EQ(id(*d), claveGuardada);
            EXPECT_EQ(desplazados, 1);
            EXPECT_EQ(abiertos, 1);
        } else {
            EXPECT_EQ(d->Num_Registro(), 0);
            EXPECT_EQ(desplazados, 0);
            EXPECT_EQ(abiertos, 0);
        }
        // The handlers are the saved ones again.
        d->despuesDeGrabar(*d);
        EXPECT_EQ(grabados, 1);
    }
}

TEST_P(PruebasUtilDbIsam, RestaurarUnEstadoCerradoNoAbreNiMueveNada)
{
    Llenar(5);
    auto d = consulta(QStringLiteral("QryPrueba"), {QStringLiteral("select * from BdPrueba")}, true);
    int eventos = 0;
    d->despuesDeAbrir = d->despuesDeDesplazar = [&](tDataset &) { ++eventos; };
    trParamBd estado;
    // The state is saved from a data set that was never opened and has no filter.
    Guardar_Estado_Dataset(*d, estado);
    d->fijarFiltro(QStringLiteral("Id = 2"));
    Restaurar_Estado_Dataset(*d, estado);
    EXPECT_FALSE(d->activo());
    EXPECT_EQ(d->Num_Registro(), 0);
    EXPECT_EQ(d->filtro(), QString());
    EXPECT_EQ(eventos, 0);
}

TEST_P(PruebasUtilDbIsam, ReleerVuelveAlRegistroYAvisaUnaVez)
{
    Llenar(20);
    struct Caso
    {
        const char *nombre;
        bool soloLectura;
    };
    // The same re-read rules are checked on a read-only result and on an editable one.
    for (const Caso &c : {Caso{"read-only result", true}, Caso{"live result", false}}) {
        SCOPED_TRACE(c.nombre);
        auto d = consulta(QStringLiteral("QryPrueba"), {QStringLiteral("select * from BdPrueba"), QStringLiteral("order by sNombre DESC")}, true);
        d->fijarSoloLectura(c.soloLectura);
        int desplazados = 0;
        d->despuesDeDesplazar = [&](tDataset &) { ++desplazados; };
        d->Abrir();
        ASSERT_EQ(d->editable(), !c.soloLectura);
        ASSERT_TRUE(d->Localizar_Clave(7));
        const int antes = d->Num_Registros();
        auto otro = Conectar();
        // The row is inserted through another connection, so d can only show it after being
        // re-read.
        otro->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("Zzz %1").arg(int(c.soloLectura))});

        desplazados = 0;
        m_capturas.empujados = m_capturas.sacados = 0;
        // -1 means the key of the current record, so the data set returns to Id 7. It sees one
        // more row, fires after-scroll once, and with the last argument true pushes and pops the
        // wait pointer once each.
        Releer_Dataset(*d, QStringLiteral("Id"), -1, true);
        EXPECT_EQ(d->Num_Registros(), antes + 1);
        EXPECT_EQ(id(*d), 7);
        EXPECT_EQ(desplazados, 1);
        EXPECT_EQ(m_capturas.empujados, 1);
        EXPECT_EQ(m_capturas.sacados, 1);

        desplazados = 0;
        // An explicit value moves to Id 3. Without the last argument, the wait pointer is not
        // pushed.
        Releer_Dataset(*d, QStringLiteral("Id"), 3);
        EXPECT_EQ(id(*d), 3);
        EXPECT_EQ(desplazados, 1);
        EXPECT_EQ(m_capturas.empujados, 1); // no wait pointer unless asked

        // By another field than the key.
        Releer_Dataset(*d, QStringLiteral("Entero"), 5);
        EXPECT_EQ(d->Campo(QStringLiteral("Entero")).comoEntero(), 5);

        // A query is refreshed on its current record, with the wait pointer.
        ASSERT_TRUE(d->Localizar_Clave(12));
        // Refrescar_Dataset stays on the current record, Id 12, and pushes the wait pointer, so
        // the count rises to 2.
        Refrescar_Dataset(*d, QStringLiteral("Id"));
        EXPECT_EQ(id(*d), 12);
        EXPECT_EQ(m_capturas.empujados, 2);

        d->Cerrar();
        desplazados = 0;
        // A closed data set is left closed even when the wait pointer is asked for. No scroll
        // event fires and nothing is pushed.
        Releer_Dataset(*d, QStringLiteral("Id"), 3, true);
        EXPECT_FALSE(d->activo());
        EXPECT_EQ(desplazados, 0);
        EXPECT_EQ(m_capturas.empujados, 2);
    }

    auto t = tabla(QStringLiteral("TblPrueba"), QStringLiteral("BdPrueba"));
    t->Abrir();
    const int antes = t->Num_Registros();
    Conectar()->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("otra fila")});
    // A table data set also picks up the row inserted through the other connection. The final
    // check shows that pushes and pops balance over the whole test.
    Refrescar_Dataset(*t, QStringLiteral("Id"));
    EXPECT_EQ(t->Num_Registros(), antes + 1);
    EXPECT_EQ(m_capturas.sacados, m_capturas.empujados);
}

TEST_P(PruebasUtilDbIsam, ReplicaEnDestinosVivosYDeSoloLectura)
{
    Llenar(12);
    struct Caso
    {
        const char *nombre;
        bool soloLectura;
    };
    for (const Caso &c : {Caso{"live target", false}, Caso{"read-only target", true}}) {
        SCOPED_TRACE(c.nombre);
        // The source is the live query; the target is the query of the same name without the Vivo
        // suffix.
        auto origen = consulta(QStringLiteral("QryPruebaVivo"), {QStringLiteral("select * from BdPrueba")}, true);
        // The target never shows record 5.
        auto destino = consulta(QStringLiteral("QryPrueba"), {QStringLiteral("select * from BdPrueba"), QStringLiteral("order by sNombre")}, true);
        destino->fijarSoloLectura(c.soloLectura);
        destino->fijarFiltro(QStringLiteral("Id <> 5"));
        destino->fijarFiltrado(true);
        int grabados = 0, borrados = 0, desplazados = 0;
        destino->despuesDeGrabar = [&](tDataset &) { ++grabados; };
        destino->despuesDeBorrar = [&](tDataset &) { ++borrados; };
        destino->despuesDeDesplazar = [&](tDataset &) { ++desplazados; };
        origen->Abrir();
        destino->Abrir();
        ASSERT_EQ(destino->editable(), !c.soloLectura);
        const int filas = destino->Num_Registros();
        // Reset after opening, so only scroll events fired by replication are counted.
        desplazados = 0;

        // An edited record: the target shows the new values and stands on it.
        ASSERT_TRUE(origen->Localizar_Clave(3));
        origen->Editar();
        origen->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Zzz editado %1").arg(int(c.soloLectura)));
        origen->Grabar();
        // After replicating key 3, the target stands on Id 3 with the edited name, and its
        // after-post handler fired once.
        Replicar_Registro_Queries_Similares(*origen, *destino, QStringLiteral("Id"), 3);
        EXPECT_EQ(id(*destino), 3);
        EXPECT_TRUE(destino->Campo(QStringLiteral("sNombre")).comoTexto().startsWith(QLatin1String("Zzz editado")));
        EXPECT_EQ(grabados, 1);

        // A new record.
        origen->Insertar();
        origen->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("Aaa nuevo %1").arg(int(c.soloLectura)));
        origen->Grabar();
        const qint64 nuevo = id(*origen);
        // A new key adds one row to the target and moves it there, with a second after-post.
        Replicar_Registro_Queries_Similares(*origen, *destino, QStringLiteral("Id"), nuevo);
        EXPECT_EQ(destino->Num_Registros(), filas + 1);
        EXPECT_EQ(id(*destino), nuevo);
        EXPECT_EQ(grabados, 2);

        // A deleted record.
        ASSERT_TRUE(origen->Localizar_Clave(4));
        origen->Borrar();
        // The deleted row leaves the target, after-delete fires once, and no warning is shown.
        Replicar_Registro_Queries_Similares(*origen, *destino, QStringLiteral("Id"), 4);
        EXPECT_EQ(destino->Num_Registros(), filas);
        EXPECT_FALSE(destino->Localizar_Clave(4));
        EXPECT_EQ(borrados, 1);
        EXPECT_TRUE(m_capturas.avisos.isEmpty());

        // A deleted record that the target never showed: a live target is re-read as usual, a
        // read-only one warns.
        ASSERT_TRUE(origen->Localizar_Clave(5));
        origen->Borrar();
        Replicar_Registro_Queries_Similares(*origen, *destino, QStringLiteral("Id"), 5);
        // A read-only target cannot be re-read to drop the row, so only a warning with this exact
        // text is shown and borrados stays at 1.
        if (c.soloLectura) {
            EXPECT_EQ(borrados, 1);
            ASSERT_EQ(m_capturas.avisos.size(), 1);
            EXPECT_EQ(m_capturas.avisos[0].texto,
                      QStringLiteral("Error Replicar_Registro_Queries_Similares: QryOut.Id no encontrado para borrarlo"));
            EXPECT_EQ(m_capturas.avisos[0].tipo, TipoAviso::Advertencia);
        } else {
            EXPECT_EQ(borrados, 2);
            EXPECT_TRUE(m_capturas.avisos.isEmpty());
        }
        // The target's after-scroll handler stayed quiet and is back.
        EXPECT_EQ(desplazados, 0);
        ASSERT_TRUE(destino->despuesDeDesplazar);

        // A closed target is left alone.
        destino->Cerrar();
        // Replicating into a closed target neither opens it nor fires any handler.
        Replicar_Registro_Queries_Similares(*origen, *destino, QStringLiteral("Id"), 3);
        EXPECT_FALSE(destino->activo());
        EXPECT_EQ(grabados, 2);
        m_capturas.avisos.clear();
        // Put back the two deleted rows for the next case.
        for (qint64 k : {4, 5})
            m_bd->ejecutar(QStringLiteral("INSERT INTO BdPrueba (Id, sNombre) VALUES (?, ?)"), {k, nombreFila(k)});
    }
}

TEST_P(PruebasUtilDbIsam, RegistrosFisicosSinContarLosFiltros)
{
    Llenar(10);
    auto q = consulta(QStringLiteral("QryPrueba"), {QStringLiteral("select *"), QStringLiteral("from BdPrueba"),
                                                    QStringLiteral("where Entero = 1")}, false);
    q->fijarFiltro(QStringLiteral("Id < 3"));
    q->fijarFiltrado(true);
    q->Abrir();
    // The count is taken from the table behind the query: 10, despite the where line and the Id <
    // 3 filter. For a table data set it is taken even when the data set is not open.
    EXPECT_EQ(Num_Registros_Fisicos_Bd(*q), 10);
    auto t = tabla(QStringLiteral("TblPrueba"), QStringLiteral("BdPrueba"));
    t->fijarFiltro(QStringLiteral("Id = 1"));
    t->fijarFiltrado(true);
    EXPECT_EQ(Num_Registros_Fisicos_Bd(*t), 10);
    EXPECT_TRUE(m_capturas.avisos.isEmpty());

    // A table that is not there counts -1 quietly; no table name at all also warns.
    auto falta = consulta(QStringLiteral("QryFalta"), {QStringLiteral("select * from BdNoExiste")}, false);
    EXPECT_EQ(Num_Registros_Fisicos_Bd(*falta), -1);
    EXPECT_TRUE(m_capturas.avisos.isEmpty());
    auto sinTabla = consulta(QStringLiteral("QrySinTabla"), {QStringLiteral("select 1")}, false);
    // With no table in the SQL, the result is -1 and one warning names the data set after a "\r".
    EXPECT_EQ(Num_Registros_Fisicos_Bd(*sinTabla), -1);
    ASSERT_EQ(m_capturas.avisos.size(), 1);
    EXPECT_EQ(m_capturas.avisos[0].texto, QStringLiteral("UtilDbisam.Num_Registros_Fisicos_Bd no encontramos nombre de Bd:\rQrySinTabla"));
}

TEST_P(PruebasUtilDbIsam, BorradoMasivoSaltaLasTablasSinElCampo)
{
    Llenar(6);
    tDefTabla muestras;
    // Both sample tables have fPrueba. BdPrueba does not, so it must be skipped rather than make
    // the whole deletion fail.
    muestras.campos = {{QStringLiteral("Id"), tTipoCampo::AutoIncremento, 0},
                       {QStringLiteral("sNombre"), tTipoCampo::Texto, 20},
                       {QStringLiteral("fPrueba"), tTipoCampo::Booleano, 0}};
    for (const QString &nombre : {QStringLiteral("BdUno"), QStringLiteral("BdDos")}) {
        muestras.nombre = nombre;
        m_bd->crearTabla(muestras);
        // fPrueba is true for i = 0 and 2, so each sample table has 2 rows of each kind.
        for (int i = 0; i < 4; ++i)
            m_bd->insertar(nombre, {QStringLiteral("sNombre"), QStringLiteral("fPrueba")},
                           {QStringLiteral("fila %1").arg(i), i % 2 == 0});
    }
    // The literal comes from the connection's dialect, so the same condition text works on both
    // engines.
    const QString sonDePrueba = QStringLiteral("fPrueba = ") + m_bd->dialecto().Literal_Booleano(true);

    // Each sample table keeps its 2 false rows. BdPrueba keeps all 6, and the last argument true
    // shows one information message.
    EXPECT_TRUE(Borrar_Registros_Todas_Tablas(*m_bd, sonDePrueba, true));
    for (const QString &nombre : {QStringLiteral("BdUno"), QStringLiteral("BdDos")}) {
        EXPECT_EQ(cuenta(*m_bd, nombre), 2) << nombre.toStdString();
        EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(nombre, sonDePrueba)).Escalar().toLongLong(), 0);
    }
    EXPECT_EQ(cuenta(*m_bd, QStringLiteral("BdPrueba")), 6); // no such field: left alone
    ASSERT_EQ(m_capturas.avisos.size(), 1);
    EXPECT_EQ(m_capturas.avisos[0].texto, QStringLiteral("The selected records have been deleted successfully"));
    EXPECT_EQ(m_capturas.avisos[0].tipo, TipoAviso::Informacion);

    // Nothing left to delete still succeeds; a condition no table can take fails.
    EXPECT_TRUE(Borrar_Registros_Todas_Tablas(*m_bd, sonDePrueba, false));
    EXPECT_FALSE(Borrar_Registros_Todas_Tablas(*m_bd, QStringLiteral("sCampoQueNoHay = 1"), true));
    ASSERT_EQ(m_capturas.avisos.size(), 2);
    EXPECT_EQ(m_capturas.avisos[1].texto, QStringLiteral("An error has occurred while deleting the selected records"));
    EXPECT_EQ(m_capturas.avisos[1].tipo, TipoAviso::Advertencia);
    EXPECT_EQ(cuenta(*m_bd, QStringLiteral("BdPrueba")), 6);
    EXPECT_EQ(m_capturas.sacados, m_capturas.empujados);
}

TEST_P(PruebasUtilDbIsam, RepararYCompactarConservanTodasLasFilas)
{
    Llenar(300);
    // 40 rows remain, while the key sequence has already reached 300. The insert after compaction
    // getting 301 shows that repair and compaction keep the sequence.
    m_bd->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE Id > 40"));
    const QList<qint64> antes = claves(*m_bd, QStringLiteral("SELECT Id FROM BdPrueba ORDER BY Id"));
    QList<int> posiciones;
    tBarraProgreso barra;
    // A reset is recorded as minus its maximum and a move as its position. Each of the two calls
    // resets to a maximum of 1 and moves to 1 twice.
    barra.reiniciar = [&](int maximo) { posiciones << -maximo; };
    barra.mover = [&](int posicion) { posiciones << posicion; };

    EXPECT_TRUE(Reparar_Tablas(*m_bd, QStringLiteral("*.dat"), &barra));
    EXPECT_TRUE(Optimizar_Tablas(*m_bd, QStringLiteral("*.dat"), &barra, true));
    EXPECT_EQ(claves(*m_bd, QStringLiteral("SELECT Id FROM BdPrueba ORDER BY Id")), antes);
    EXPECT_EQ(posiciones, (QList<int>{-1, 1, 1, -1, 1, 1}));
    EXPECT_TRUE(m_capturas.avisos.isEmpty());
    EXPECT_EQ(m_capturas.sacados, m_capturas.empujados);
    // The next key goes on from where it was.
    EXPECT_EQ(m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("otra")}), 301);
}

TEST_P(PruebasUtilDbIsam, CambiarIdiomaNoTocaNadaYNoDetieneAlLlamador)
{
    Llenar(5);
    const QList<qint64> antes = claves(*m_bd, QStringLiteral("SELECT Id FROM BdPrueba ORDER BY Id"));
    // None of these calls may throw: not for an existing table, not for a table that does not
    // exist, and not for a name holding SQL. BdPrueba's rows stay the same, and no warning is
    // shown.
    EXPECT_NO_THROW(Cambiar_Idioma_Tabla(*m_bd, QStringLiteral("BdPrueba"), QStringLiteral("Spanish"), true));
    EXPECT_NO_THROW(Cambiar_Idioma_Tabla(*m_bd, QStringLiteral("BdNoExiste"), QStringLiteral("Spanish"), false));
    EXPECT_NO_THROW(Cambiar_Idioma_Tabla(*m_bd, QStringLiteral("Bd; drop table BdPrueba"), QStringLiteral("Spanish"), false));
    EXPECT_EQ(claves(*m_bd, QStringLiteral("SELECT Id FROM BdPrueba ORDER BY Id")), antes);
    EXPECT_TRUE(m_capturas.avisos.isEmpty()); // failures are only logged
}

TEST_P(PruebasUtilDbIsam, CopiasDeTrabajoDeLasConsultasDeModulo)
{
    Llenar(4);
    QObject propietario;
    // The owner deletes all five data sets when it goes out of scope. Base and Vivo copies are
    // found by name among its children.
    auto *base = new tDataset(m_bd.get(), QStringLiteral("QryPrueba"), &propietario);
    auto *vivo = new tDataset(m_bd.get(), QStringLiteral("QryPruebaVivo"), &propietario);
    auto *sinVivo = new tDataset(m_bd.get(), QStringLiteral("QryOtra"), &propietario);
    auto *tblBase = new tDataset(m_bd.get(), QStringLiteral("TblPruebaBase"), &propietario);
    auto *tbl = new tDataset(m_bd.get(), QStringLiteral("TblPrueba"), &propietario);

    const QStringList sql = {QStringLiteral("select * from BdPrueba"), QStringLiteral("order by sNombre")};
    base->fijarSql(sql);
    // The base carries everything Preparar_Queries_Vivo is expected to pass on: a label, a
    // read-only field, a calculated field filled by alCalcularCampos, the before-post handler and
    // both error handlers.
    base->Definir_Campos();
    base->Campo(QStringLiteral("sNombre")).fijarEtiqueta(QStringLiteral("Nombre"));
    base->Campo(QStringLiteral("Entero")).fijarSoloLectura(true);
    base->Agregar_Campo_Calculado(QStringLiteral("sDoble"), tTipoCampo::Memo);
    base->alCalcularCampos = [](tDataset &d) {
        d.Campo(QStringLiteral("sDoble")).fijarValor(d.Campo(QStringLiteral("sNombre")).comoTexto().repeated(2));
    };
    int antesBase = 0, despuesBase = 0, despuesVivo = 0;
    base->antesDeGrabar = [&](tDataset &) { ++antesBase; };
    base->despuesDeGrabar = [&](tDataset &) { ++despuesBase; };
    base->alErrorEdicion = [](tDataset &, const tErrorBd &) { return tAccionError::Abortar; };
    base->alErrorBorrado = [](tDataset &, const tErrorBd &) { return tAccionError::Abortar; };
    vivo->despuesDeGrabar = [&](tDataset &) { ++despuesVivo; };

    // A Vivo name maps to the sibling without the suffix, and back again. A query with no Vivo
    // sibling, or a stray data set with no base, gets nullptr.
    EXPECT_EQ(Query_Base_De_Vivo(*vivo), base);
    EXPECT_EQ(Query_Vivo_De(*base), vivo);
    EXPECT_EQ(Query_Vivo_De(*sinVivo), nullptr);
    EXPECT_EQ(Query_Base_De_Vivo(*base), nullptr);
    tDataset suelto(m_bd.get(), QStringLiteral("QrySueltoVivo"));
    EXPECT_EQ(Query_Base_De_Vivo(suelto), nullptr);

    // The live copy receives the base's SQL, the live flag, the error handlers, the labels, the
    // read-only flags and the calculated field. The query without a copy is left without SQL.
    Preparar_Queries_Vivo(propietario);
    EXPECT_EQ(vivo->sql(), sql);
    EXPECT_TRUE(vivo->vivo());
    EXPECT_TRUE(sinVivo->sql().isEmpty());
    ASSERT_TRUE(vivo->alErrorEdicion);
    ASSERT_TRUE(vivo->alErrorBorrado);
    vivo->Abrir();
    ASSERT_TRUE(vivo->editable());
    EXPECT_EQ(vivo->Campo(QStringLiteral("sNombre")).etiqueta(), QStringLiteral("Nombre"));
    EXPECT_TRUE(vivo->Campo(QStringLiteral("Entero")).soloLectura());
    ASSERT_TRUE(vivo->Localizar_Clave(2));
    EXPECT_EQ(vivo->Campo(QStringLiteral("sDoble")).comoTexto(), nombreFila(2).repeated(2));
    vivo->Editar();
    vivo->Campo(QStringLiteral("sNombre")).fijarValor(QStringLiteral("cambiado"));
    vivo->Grabar();
    // Posting on the copy runs the base's before-post handler but the copy's own after-post
    // handler, never the base's.
    EXPECT_EQ(antesBase, 1);   // the base query's before-post rule
    EXPECT_EQ(despuesVivo, 1); // its own after-post handler
    EXPECT_EQ(despuesBase, 0);

    tblBase->fijarTabla(QStringLiteral("BdPrueba"));
    tblBase->Definir_Campos();
    tblBase->Campo(QStringLiteral("sNombre")).fijarEtiqueta(QStringLiteral("Especie"));
    tblBase->antesDeGrabar = base->antesDeGrabar;
    tbl->fijarTabla(QStringLiteral("BdPrueba"));
    // Copiar_Campos_Tabla passes on the labels and the before-post handler, so posting on tbl
    // raises antesBase to 2. It sets no SQL.
    Copiar_Campos_Tabla(*tblBase, *tbl);
    tbl->Abrir();
    EXPECT_EQ(tbl->Campo(QStringLiteral("sNombre")).etiqueta(), QStringLiteral("Especie"));
    EXPECT_TRUE(tbl->sql().isEmpty());
    tbl->Editar();
    tbl->Grabar();
    EXPECT_EQ(antesBase, 2);
}

// =============================================================================================
// Table files of the embedded engine

class PruebasFicherosTabla : public ::testing::Test
{
protected:
    Capturas m_capturas;
    // The same password is used for every table folder in this fixture.
    static inline const QString Clave = QStringLiteral("clave de las tablas");
};

TEST_F(PruebasFicherosTabla, UnFalloEnLaSegundaDeCincoTablasDejaIntactasLasDemas)
{
    struct Caso
    {
        const char *nombre;
        bool reparar;
        QString contexto;
    };
    const Caso casos[] = {{"repair", true, QStringLiteral("Error repairing the file \"BdT2\"")},
                          {"compress", false, QStringLiteral("Error compressing the file \"BdT2\"")}};
    const QStringList nombres = {"BdT1", "BdT2", "BdT3", "BdT4", "BdT5"};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        m_capturas.avisos.clear();
        CarpetaTablas carpeta(Clave);
        for (const QString &t : nombres) {
            // 600 rows make each file large enough for danarMitad.
            crearTablaConFilas(*carpeta.bd, t, 600);
            // Work the operation would do on every table: space to give back (damage to mend
            // comes below).
            if (!c.reparar)
                carpeta.bd->ejecutar(QStringLiteral("DELETE FROM %1 WHERE Id > 100").arg(t));
        }
        carpeta.bd.reset();
        // When repairing, every table except BdT2 is damaged, so each would be rewritten if it
        // were processed.
        for (const QString &t : nombres)
            if (c.reparar && t != QLatin1String("BdT2"))
                danarMitad(carpeta.fichero(t));
        // BdT2 is overwritten with 8192 'z' bytes and cannot be read as a table, so the run fails
        // on the second table.
        escribirFichero(carpeta.fichero(QStringLiteral("BdT2")), QByteArray(8192, 'z'));
        QHash<QString, QByteArray> antes;
        for (const QString &t : nombres)
            antes[t] = leerFichero(carpeta.fichero(t));
        carpeta.abrir(Clave);

        QList<int> posiciones;
        tBarraProgreso barra;
        barra.reiniciar = [&](int maximo) { posiciones << -maximo; };
        barra.mover = [&](int posicion) { posiciones << posicion; };
        const bool correcto = c.reparar ? Reparar_Tablas(*carpeta.bd, QStringLiteral("*.dat"), &barra)
                                        : Optimizar_Tablas(*carpeta.bd, QStringLiteral("*.dat"), &barra, true);
        // BdT1 was processed and changed. BdT2 through BdT5 are byte for byte what they were, so
        // the run stops at the first failure.
        EXPECT_FALSE(correcto);
        EXPECT_NE(leerFichero(carpeta.fichero(QStringLiteral("BdT1"))), antes["BdT1"]); // done
        for (const QString &t : {QStringLiteral("BdT2"), QStringLiteral("BdT3"), QStringLiteral("BdT4"), QStringLiteral("BdT5")})
            EXPECT_EQ(leerFichero(carpeta.fichero(t)), antes[t]) << t.toStdString() << " was touched";
        ASSERT_EQ(m_capturas.avisos.size(), 1);
        EXPECT_EQ(m_capturas.avisos[0].titulo, QStringLiteral("Error"));
        EXPECT_TRUE(m_capturas.avisos[0].texto.startsWith(c.contexto)) << m_capturas.avisos[0].texto.toStdString();
        // The bar gets a maximum of 5, moves to 1 and 2, and then to the end, 5, once the run
        // stops. No rebuild work file is left for BdT1.
        EXPECT_EQ(posiciones, (QList<int>{-5, 1, 2, 5}));
        EXPECT_EQ(m_capturas.sacados, m_capturas.empujados);
        EXPECT_FALSE(carpeta.ficheros().contains(QStringLiteral("Reconstruir_BdT1.dat")));
    }
}

TEST_F(PruebasFicherosTabla, UnaMascaraSinFicherosLoDiceYFalla)
{
    CarpetaTablas carpeta(Clave);
    crearTablaConFilas(*carpeta.bd, QStringLiteral("BdPrueba"), 3);
    int llamadas = 0;
    tBarraProgreso barra;
    barra.reiniciar = barra.mover = [&](int) { ++llamadas; };
    // A mask that matches no file makes both calls fail with the same message, and the progress
    // bar is never touched.
    EXPECT_FALSE(Reparar_Tablas(*carpeta.bd, QStringLiteral("Nada*.dat"), &barra));
    EXPECT_FALSE(Optimizar_Tablas(*carpeta.bd, QStringLiteral("Nada*.dat"), &barra, false));
    const QString texto = QStringLiteral("There are no files associated with the following mask:\r\"Nada*.dat\"");
    EXPECT_EQ(m_capturas.textos(), (QStringList{texto, texto}));
    EXPECT_EQ(llamadas, 0);
    // Folders and rebuild work files are not tables.
    QDir(carpeta.dir.ruta()).mkdir(QStringLiteral("BdCarpeta.dat"));
    escribirFichero(carpeta.dir.fichero(QStringLiteral("Reconstruir_BdPrueba.dat")), "x");
    EXPECT_EQ(Tablas_Segun_Mascara(*carpeta.bd, QStringLiteral("*.DAT")), QStringList{QStringLiteral("BdPrueba")});
}

TEST_F(PruebasFicherosTabla, UnaTablaDanadaSeReparaConTodasSusFilasLegibles)
{
    CarpetaTablas carpeta(Clave);
    crearTablaConFilas(*carpeta.bd, QStringLiteral("BdPrueba"), 2000);
    // Deleting Ids above 1995 leaves the key sequence at 2000, so the insert after the repair must
    // get 2001.
    carpeta.bd->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE Id > 1995"));
    crearTablaConFilas(*carpeta.bd, QStringLiteral("BdSana"), 50);
    carpeta.bd.reset();
    danarMitad(carpeta.fichero(QStringLiteral("BdPrueba")));
    const QByteArray sana = leerFichero(carpeta.fichero(QStringLiteral("BdSana")));
    const QByteArray danada = leerFichero(carpeta.fichero(QStringLiteral("BdPrueba")));
    // The reference set of readable keys is taken before the repair, through a separate
    // connection.
    const QSet<qint64> legibles = clavesLegibles(carpeta.dir.ruta(), Clave, QStringLiteral("BdPrueba"), 2000);
    // The damage must cost rows but leave over 1000 readable, so that the comparison below means
    // something.
    ASSERT_LT(legibles.size(), 1995) << "the damage must cost rows";
    ASSERT_GT(legibles.size(), 1000);
    carpeta.abrir(Clave);

    ASSERT_TRUE(Reparar_Tablas(*carpeta.bd, QStringLiteral("*.dat")));
    EXPECT_TRUE(m_capturas.avisos.isEmpty());

    auto &bd = *carpeta.bd;
    bd.Adjuntar_Tabla(QStringLiteral("BdPrueba"));
    EXPECT_EQ(bd.ejecutar(QStringLiteral("PRAGMA BdPrueba.integrity_check")).Escalar().toString(), QStringLiteral("ok"));
    const tResultadoBd filas = bd.ejecutar(QStringLiteral("SELECT Id, sNombre, Entero FROM BdPrueba ORDER BY Id"));
    QSet<qint64> reparadas;
    // Every surviving row keeps its name and Entero, and the set of keys equals the readable set
    // exactly: no readable row is lost and none is added.
    for (const auto &f : filas.filas) {
        const qint64 k = f[0].toLongLong();
        reparadas.insert(k);
        ASSERT_EQ(f[1].toString(), nombreFila(k));
        ASSERT_EQ(f[2].toLongLong(), k % 7);
    }
    EXPECT_EQ(reparadas, legibles);
    // Structure, user version and key sequence are those of the table.
    EXPECT_EQ(bd.versionUsuario(QStringLiteral("BdPrueba")), 3);
    // A lower-cased copy of row 1's name is rejected as a duplicate, so the case-insensitive
    // unique rule on sNombre survives the rebuild.
    EXPECT_EQ(codigoDe([&] {
                  bd.insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {nombreFila(1).toLower()});
              }),
              CodigoErrorBd::ClaveDuplicada);
    EXPECT_EQ(bd.insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("nueva")}), 2001);
    // Still under its key; the damaged file is kept beside it; the sound table was not rewritten.
    bd.cerrar();
    {
        // A wrong password fails, so the rebuilt file is still encrypted under the old one.
        tConexionSqlCipher otra(carpeta.dir.ruta());
        otra.Agregar_Clave(QStringLiteral("otra clave"));
        EXPECT_EQ(codigoDe([&] { otra.ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba")); }),
                  CodigoPropioBd::ClaveIncorrecta);
    }
    // The damaged bytes are kept in the copy file. BdSana is byte for byte what it was and gets no
    // copy.
    EXPECT_EQ(leerFichero(Fichero_Copia_Tabla(carpeta.dir.ruta(), QStringLiteral("BdPrueba"))), danada);
    EXPECT_EQ(leerFichero(carpeta.fichero(QStringLiteral("BdSana"))), sana);
    EXPECT_FALSE(QFileInfo::exists(Fichero_Copia_Tabla(carpeta.dir.ruta(), QStringLiteral("BdSana"))));
    EXPECT_FALSE(carpeta.ficheros().contains(QStringLiteral("Reconstruir_BdPrueba.dat")));
}

TEST_F(PruebasFicherosTabla, CompactarDevuelveEspacioYGuardaCopiaSiSePide)
{
    for (const bool sinCopia : {true, false}) {
        SCOPED_TRACE(sinCopia ? "no copy" : "with copy");
        CarpetaTablas carpeta(Clave);
        crearTablaConFilas(*carpeta.bd, QStringLiteral("BdPrueba"), 1500);
        // Keeping 100 of 1500 rows must shrink the file below a quarter of its former size.
        carpeta.bd->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE Id > 100"));
        const QByteArray antes = leerFichero(carpeta.fichero(QStringLiteral("BdPrueba")));
        // No progress bar is passed here.
        ASSERT_TRUE(Optimizar_Tablas(*carpeta.bd, QStringLiteral("Bd*.dat"), nullptr, sinCopia));
        EXPECT_LT(QFileInfo(carpeta.fichero(QStringLiteral("BdPrueba"))).size(), antes.size() / 4);
        EXPECT_EQ(cuenta(*carpeta.bd, QStringLiteral("BdPrueba")), 100);
        const QString copia = Fichero_Copia_Tabla(carpeta.dir.ruta(), QStringLiteral("BdPrueba"));
        // The copy exists only when sinCopia is false, and it then holds the bytes from before
        // compaction.
        EXPECT_EQ(QFileInfo::exists(copia), !sinCopia);
        if (!sinCopia) {
            EXPECT_EQ(leerFichero(copia), antes);
        }
    }
}

TEST_F(PruebasFicherosTabla, CambiarLaClaveDeUnaTabla)
{
    struct Caso
    {
        const char *nombre;
        QString claveInicial;
        bool encriptar;
        QString clave;
        bool sinCopias;
        bool quedaEnClaro;
    };
    // With encriptar false the file is decrypted whatever clave holds. With encriptar true, an
    // empty password also decrypts. Only the re-key case keeps a copy.
    const Caso casos[] = {
        {"re-key", Clave, true, QStringLiteral("clave nueva"), false, false},
        {"decrypt", Clave, false, QStringLiteral("clave nueva"), true, true},
        {"an empty password decrypts", Clave, true, QString(), true, true},
        {"encrypt a plain file", QString(), true, QStringLiteral("clave nueva"), true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        CarpetaTablas carpeta(c.claveInicial);
        crearTablaConFilas(*carpeta.bd, QStringLiteral("BdPrueba"), 60);
        // Deleting rows 59 and 60 leaves 58 rows, with the key sequence at 60, so the next insert
        // gets 61.
        carpeta.bd->ejecutar(QStringLiteral("DELETE FROM BdPrueba WHERE Id > 58"));
        ASSERT_EQ(esFicheroEnClaro(carpeta.fichero(QStringLiteral("BdPrueba"))), c.claveInicial.isEmpty());
        const QByteArray antes = leerFichero(carpeta.fichero(QStringLiteral("BdPrueba")));

        ASSERT_TRUE(Cambiar_Encriptacion_Tabla(*carpeta.bd, QStringLiteral("BdPrueba"), c.encriptar, c.sinCopias, c.clave));
        EXPECT_TRUE(m_capturas.avisos.isEmpty());
        EXPECT_EQ(cuenta(*carpeta.bd, QStringLiteral("BdPrueba")), 58); // the same connection goes on
        carpeta.bd.reset();

        const QString fichero = carpeta.fichero(QStringLiteral("BdPrueba"));
        EXPECT_EQ(esFicheroEnClaro(fichero), c.quedaEnClaro);
        // While the file is still encrypted, the starting password, or none for a file that was
        // plain, must now fail.
        if (!c.quedaEnClaro) {
            tConexionSqlCipher vieja(carpeta.dir.ruta());
            if (!c.claveInicial.isEmpty())
                vieja.Agregar_Clave(c.claveInicial);
            EXPECT_EQ(codigoDe([&] { vieja.ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba")); }),
                      CodigoPropioBd::ClaveIncorrecta);
        }
        tConexionSqlCipher nueva(carpeta.dir.ruta());
        if (!c.quedaEnClaro)
            nueva.Agregar_Clave(c.clave);
        EXPECT_EQ(claves(nueva, QStringLiteral("SELECT Id FROM BdPrueba ORDER BY Id")).size(), 58);
        EXPECT_EQ(nueva.ejecutar(QStringLiteral("SELECT sNombre FROM BdPrueba WHERE Id = 17")).Escalar().toString(), nombreFila(17));
        EXPECT_EQ(nueva.versionUsuario(QStringLiteral("BdPrueba")), 3);
        EXPECT_EQ(codigoDe([&] {
                      // An upper-cased copy of row 3's name is still rejected, so the unique rule
                      // survives the change.
                      nueva.insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {nombreFila(3).toUpper()});
                  }),
                  CodigoErrorBd::ClaveDuplicada);
        EXPECT_EQ(nueva.insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("otra")}), 61);
        const QString copia = Fichero_Copia_Tabla(carpeta.dir.ruta(), QStringLiteral("BdPrueba"));
        EXPECT_EQ(QFileInfo::exists(copia), !c.sinCopias);
        if (!c.sinCopias) {
            EXPECT_EQ(leerFichero(copia), antes);
        }
        EXPECT_FALSE(carpeta.ficheros().contains(QStringLiteral("Reconstruir_BdPrueba.dat")));
    }
}

TEST_F(PruebasFicherosTabla, UnCambioDeClaveQueFallaLoDiceYNoTocaElFichero)
{
    CarpetaTablas carpeta(Clave);
    crearTablaConFilas(*carpeta.bd, QStringLiteral("BdPrueba"), 5);
    // A stale work file of an interrupted rebuild is no obstacle.
    escribirFichero(carpeta.dir.fichero(QStringLiteral("Reconstruir_BdPrueba.dat")), QByteArray(4096, 'q'));
    // The connection goes on under the new password, as the count at the end shows.
    ASSERT_TRUE(Cambiar_Encriptacion_Tabla(*carpeta.bd, QStringLiteral("BdPrueba"), true, true, QStringLiteral("otra")));

    const QByteArray antes = leerFichero(carpeta.fichero(QStringLiteral("BdPrueba")));
    EXPECT_FALSE(Cambiar_Encriptacion_Tabla(*carpeta.bd, QStringLiteral("BdNoExiste"), true, true, QStringLiteral("x")));
    {
        // Inside a transaction nothing may be rebuilt.
        tTransaccionBd t(*carpeta.bd);
        EXPECT_FALSE(Cambiar_Encriptacion_Tabla(*carpeta.bd, QStringLiteral("BdPrueba"), false, true, QString()));
    }
    // One warning is shown for each failure, and the table file keeps its bytes. No Reconstruir_
    // file is left, not even the stale one written earlier.
    ASSERT_EQ(m_capturas.avisos.size(), 2);
    EXPECT_TRUE(m_capturas.avisos[0].texto.startsWith(QStringLiteral("Error changing the encryption of file \"BdNoExiste\"")));
    EXPECT_TRUE(m_capturas.avisos[1].texto.startsWith(QStringLiteral("Error changing the encryption of file \"BdPrueba\"")));
    EXPECT_EQ(leerFichero(carpeta.fichero(QStringLiteral("BdPrueba"))), antes);
    EXPECT_EQ(cuenta(*carpeta.bd, QStringLiteral("BdPrueba")), 5);
    EXPECT_EQ(carpeta.ficheros().filter(QStringLiteral("Reconstruir_")), QStringList());
}

TEST_F(PruebasFicherosTabla, BorrarFicherosObsoletosSoloBorraLosRestos)
{
    struct Caso
    {
        QString fichero;
        bool borrado;
    };
    // Backup extensions in any case and Reconstruir_ work files are removed, but only for names
    // matching Bd*. The live table file and its journal stay, and so do other prefixes and other
    // extensions.
    const QList<Caso> casos = {
        {"BdPpal.DBK", true},
        {"BdMascotas.dbk", true},
        {"BdPpal.BBK", true},
        {"BdPpal.IBK", true},
        {"BdPpal.BUP", true},
        {"BdPpal.IUP", true},
        {"BdPpal.DUP", true},
        {"Reconstruir_BdPpal.dat", true},
        {"Reconstruir_BdPpal.dat-journal", true},
        {"BdPpal.dat", false},
        {"BdPpal.dat-journal", false}, // rolls back an interrupted write: never deleted
        {"Otro.DBK", false},
        {"Reconstruir_Otro.dat", false},
        {"BdPpal.txt", false},
    };
    // Both deletion modes must remove exactly the same set of files.
    for (const bool seguro : {false, true}) {
        SCOPED_TRACE(seguro ? "wiped" : "plain deletion");
        CarpetaTemporal dir;
        for (const Caso &c : casos)
            dir.escribir(c.fichero, QByteArray(300, 's'));
        Borrar_Ficheros_Obsoletos(dir.ruta(), QStringLiteral("Bd*"), seguro);
        for (const Caso &c : casos)
            EXPECT_EQ(QFileInfo::exists(dir.fichero(c.fichero)), !c.borrado) << c.fichero.toStdString();
    }
    EXPECT_TRUE(m_capturas.avisos.isEmpty());
    // A folder that does not exist raises no exception.
    EXPECT_NO_THROW(Borrar_Ficheros_Obsoletos(QStringLiteral("/no/such/folder"), QStringLiteral("Bd*")));
}

TEST_F(PruebasFicherosTabla, BorrarElFicheroDeBloqueoDejaLasSesionesVivas)
{
    CarpetaTablas carpeta(Clave);
    crearTablaConFilas(*carpeta.bd, QStringLiteral("BdPrueba"), 2);
    const QString propia = QFileInfo(carpeta.bd->Fichero_Sesion()).fileName();
    ASSERT_TRUE(QFileInfo::exists(carpeta.bd->Fichero_Sesion()));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The lock files carrying process number 999999999 must go. The super-journal beside one of
    // them, the lock file with this process's number and the connection's own session file must
    // stay.
    carpeta.dir.escribir(QStringLiteral("vandolin-999999999-1.lck"), QByteArray());
    carpeta.dir.escribir(QStringLiteral("vandolin-999999999-2.lck"), QByteArray());
    carpeta.dir.escribir(QStringLiteral("vandolin-999999999-2.lck-mj0A1B2C3D"), "super-journal");
    carpeta.dir.escribir(QStringLiteral("vandolin-%1-77.lck").arg(pid), QByteArray());

    Borrar_Fichero_Bloqueo(carpeta.dir.ruta());
    const QStringList quedan = carpeta.ficheros();
    EXPECT_FALSE(quedan.contains(QStringLiteral("vandolin-999999999-1.lck")));
    EXPECT_FALSE(quedan.contains(QStringLiteral("vandolin-999999999-2.lck")));
    EXPECT_TRUE(quedan.contains(QStringLiteral("vandolin-999999999-2.lck-mj0A1B2C3D")));
    EXPECT_TRUE(quedan.contains(QStringLiteral("vandolin-%1-77.lck").arg(pid)));
    EXPECT_TRUE(quedan.contains(propia));
    EXPECT_TRUE(quedan.contains(QStringLiteral("BdPrueba.dat")));
    // The open connection still reads its table after the lock files are removed.
    EXPECT_EQ(cuenta(*carpeta.bd, QStringLiteral("BdPrueba")), 2);
    EXPECT_NO_THROW(Borrar_Fichero_Bloqueo(QStringLiteral("/no/such/folder")));
}

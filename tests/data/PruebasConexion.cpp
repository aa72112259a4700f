// The connection layer on both engines: typed values, errors mapped onto the program's codes,
// text rules for á é í ó ú ñ, transactions, table bookkeeping; and what only one engine has:
// encrypted table files and their passwords, crash safety, server login and lost connections.

#include "MotoresPrueba.h"

#include "data/ConexionPostgres.h"
#include "data/ConexionSqlCipher.h"
#include "data/Dialecto.h"
#include "shell/Comun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vandolin;
using namespace pruebas;

class PruebasConexion : public PruebaMotores {};

// Each TEST_P of this suite runs twice, named .../SqlCipher and .../Postgres, and each run starts
// from the empty table that PruebaMotores::SetUp creates.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasConexion, ::testing::Values(Motor::SqlCipher, Motor::Postgres), Nombre_Motor);

TEST_P(PruebasConexion, CadaTipoVuelveIgualQueEntro)
{
    struct Caso { const char *campo; QVariant valor; };
    // The explicit size makes the array hold all 9 bytes rather than stop at the first zero byte.
    const QByteArray binario("\0\x01\xFFimagen", 9);
    // Each case fills one column only, so every other column of its row is null; the list covers a
    // leap day, the calendar's first year, the largest 32-bit integer, a negative and a large
    // amount with four decimals, text beyond the Texto size and null values.
    const QList<Caso> casos = {
        {"sNombre", QStringLiteral("Piña ñandú 🐕")},
        {"Fecha", QDate(2024, 2, 29)},
        {"Fecha", QDate(1900, 1, 1)},
        {"Momento", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58))},
        {"Hora", QTime(7, 5, 3)},
        {"Importe", QVariant::fromValue(*tMoneda::De_Texto(QStringLiteral("-12.3456")))},
        {"Importe", QVariant::fromValue(*tMoneda::De_Texto(QStringLiteral("922337203685.4775")))},
        {"Real", 0.1},
        {"Entero", qint64(2147483647)},
        {"fActivo", true},
        {"fActivo", false},
        {"mNotas", QString(5000, QLatin1Char('x'))},
        {"Imagen", binario},
        {"sNombre", QVariant()},
        {"Importe", QVariant()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        // insertar returns the new Id, which the read-back then binds as a parameter.
        const qint64 id = m_bd->insertar(QStringLiteral("BdPrueba"), {QString::fromLatin1(c.campo)}, {c.valor});
        ASSERT_GT(id, 0);
        const QVariant leido = m_bd->ejecutar(QStringLiteral("SELECT %1 FROM BdPrueba WHERE Id = ?").arg(QString::fromLatin1(c.campo)),
                                              {id}).Escalar();
        // Nulls must come back null, and other values must match in Qt type as well as value, so a
        // date that came back as text would fail.
        EXPECT_EQ(leido.isNull(), c.valor.isNull());
        if (!c.valor.isNull()) {
            EXPECT_EQ(leido.userType(), c.valor.userType()) << leido.typeName();
            EXPECT_EQ(leido, c.valor) << leido.toString().toStdString();
        }
    }
}

TEST_P(PruebasConexion, LaMonedaSumaExactaYSeComparaEnSql)
{
    // 0.1 and 0.2 do not add up to exactly 0.3 as doubles; the money type has to give "0.3000".
    const auto decima = *tMoneda::De_Texto(QStringLiteral("0.1"));
    const auto dosDecimas = *tMoneda::De_Texto(QStringLiteral("0.2"));
    m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("Importe")}, {QVariant::fromValue(decima)});
    m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("Importe")}, {QVariant::fromValue(dosDecimas)});
    const tResultadoBd r = m_bd->ejecutar(QStringLiteral("SELECT Importe FROM BdPrueba ORDER BY Importe"));
    ASSERT_EQ(r.filas.size(), 2);
    EXPECT_EQ((r.filas[0][0].value<tMoneda>() + r.filas[1][0].value<tMoneda>()).Texto(), QStringLiteral("0.3000"));
    // The comparison binds a money value as the parameter; only the 0.2 row is greater than it.
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba WHERE Importe > ?"),
                             {QVariant::fromValue(decima)}).Escalar().toInt(), 1);
}

TEST_P(PruebasConexion, LaClaveRepetidaDaElCodigo9729SinImportarMayusculas)
{
    struct Caso { QString primero, segundo; bool repetida; };
    // The first two pairs differ only in case, accented letters and ñ included, so the
    // case-insensitive unique index must reject the second name of each; "Gatos" differs by a
    // letter and is accepted.
    const QList<Caso> casos = {{QStringLiteral("Perro"), QStringLiteral("PERRO"), true},
                               {QStringLiteral("Ñandú"), QStringLiteral("ñANDÚ"), true},
                               {QStringLiteral("Gato"), QStringLiteral("Gatos"), false}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.segundo.toStdString());
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {c.primero});
        // The expected -1 for the accepted pair is what codigoDe gives when the call throws
        // nothing.
        const int codigo = codigoDe([&] { m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {c.segundo}); });
        EXPECT_EQ(codigo, c.repetida ? CodigoErrorBd::ClaveDuplicada : -1);
    }
    // Perro, Ñandú, Gato and the accepted Gatos make 4 rows.
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba")).Escalar().toInt(), 4);
}

TEST_P(PruebasConexion, UpperYOrdenSinMayusculasTratanLasVocalesAcentuadasYLaEnie)
{
    // The engine's upper() must agree with the program's Mayusculas on accented vowels and ñ.
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT upper(?)"), {QStringLiteral("áéíóúñ abc")}).Escalar().toString(),
              Mayusculas(QStringLiteral("áéíóúñ abc")));
    const QStringList nombres = {QStringLiteral("beta"), QStringLiteral("Álamo"), QStringLiteral("alfa"), QStringLiteral("Zeta"),
                                 QStringLiteral("ñu"), QStringLiteral("Nube"), QStringLiteral("árbol"), QStringLiteral("piña")};
    for (const QString &n : nombres)
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {n});

    // Only "piña" contains ÑA once uppercased; "ñu" has the Ñ but no A after it.
    const tResultadoBd con = m_bd->ejecutar(QStringLiteral("SELECT sNombre FROM BdPrueba WHERE upper(sNombre) LIKE ? ORDER BY sNombre"),
                                            {QStringLiteral("%ÑA%")});
    ASSERT_EQ(con.filas.size(), 1);
    EXPECT_EQ(con.filas[0][0].toString(), QStringLiteral("piña"));
    // LIKE itself does not ignore case, as on the server.
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba WHERE sNombre LIKE 'ZETA'")).Escalar().toInt(), 0);

    QStringList esperado = nombres;
    // QString's < compares UTF-16 code units, so uppercased names that start with Á or Ñ sort
    // after ZETA; the dialect's case-insensitive order must give that same sequence on both
    // engines.
    std::sort(esperado.begin(), esperado.end(), [](const QString &a, const QString &b) { return Mayusculas(a) < Mayusculas(b); });
    const tResultadoBd orden = m_bd->ejecutar(QStringLiteral("SELECT sNombre FROM BdPrueba ORDER BY ")
                                              + m_bd->dialecto().Orden_Sin_Mayusculas(QStringLiteral("sNombre")));
    QStringList obtenido;
    for (const auto &f : orden.filas)
        obtenido << f[0].toString();
    EXPECT_EQ(obtenido, esperado);
}

TEST_P(PruebasConexion, LasTransaccionesAnidadasDeshacenSoloSuNivel)
{
    {
        // The inner guard ends without confirmar, so only its insert is undone while the outer
        // level commits; the later guard is abandoned whole and loses its row.
        tTransaccionBd exterior(*m_bd);
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("fuera")});
        {
            tTransaccionBd interior(*m_bd);
            m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("dentro")});
        } // not confirmed: undone
        exterior.confirmar();
    }
    {
        tTransaccionBd sinConfirmar(*m_bd);
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("perdido")});
    }
    const tResultadoBd r = m_bd->ejecutar(QStringLiteral("SELECT sNombre FROM BdPrueba"));
    ASSERT_EQ(r.filas.size(), 1);
    EXPECT_EQ(r.filas[0][0].toString(), QStringLiteral("fuera"));
    // Every guard has closed, so the connection is back at level 0.
    EXPECT_EQ(m_bd->nivelTransaccion(), 0);
}

TEST_P(PruebasConexion, UnErrorDentroDeUnaTransaccionNoDejaNadaAMedias)
{
    // The second insert differs only in case and breaks the unique index; the guard then unwinds
    // without confirmar and takes "uno" with it.
    const int codigo = codigoDe([&] {
        tTransaccionBd t(*m_bd);
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("uno")});
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("UNO")});
        t.confirmar();
    });
    EXPECT_EQ(codigo, CodigoErrorBd::ClaveDuplicada);
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba")).Escalar().toInt(), 0);
    EXPECT_EQ(m_bd->nivelTransaccion(), 0);
}

TEST_P(PruebasConexion, LaDefinicionYLaVersionDeUsuarioSeLeenComoSeCrearon)
{
    const tDefTabla creada = Tabla_Prueba();
    // The existence check ignores case: the lowercase name still finds BdPrueba.
    EXPECT_TRUE(m_bd->existeTabla(QStringLiteral("bdprueba")));
    EXPECT_FALSE(m_bd->existeTabla(QStringLiteral("BdOtra")));
    EXPECT_EQ(m_bd->tablas(), QStringList{QStringLiteral("BdPrueba")});
    EXPECT_EQ(m_bd->versionUsuario(QStringLiteral("BdPrueba")), 3);
    m_bd->fijarVersionUsuario(QStringLiteral("BdPrueba"), 7);
    // The version is read through a new connection, which shows that it was stored and is not just
    // held by m_bd.
    EXPECT_EQ(Conectar()->versionUsuario(QStringLiteral("BdPrueba")), 7);

    const tDefTabla leida = m_bd->leerDefinicion(QStringLiteral("BdPrueba"));
    // The autoincrement Id must come back as the key field, and every field must keep its order,
    // type and size.
    EXPECT_EQ(leida.campoClave, QStringLiteral("Id"));
    ASSERT_EQ(leida.campos.size(), creada.campos.size());
    for (int i = 0; i < creada.campos.size(); ++i) {
        SCOPED_TRACE(creada.campos[i].nombre.toStdString());
        EXPECT_EQ(leida.campos[i].nombre, creada.campos[i].nombre);
        EXPECT_EQ(leida.campos[i].tipo, creada.campos[i].tipo);
        EXPECT_EQ(leida.campos[i].tamano, creada.campos[i].tamano);
    }
    ASSERT_EQ(leida.indices.size(), 1);
    EXPECT_EQ(leida.indices[0].nombre, QStringLiteral("IndNombre"));
    EXPECT_EQ(leida.indices[0].campos, QStringList{QStringLiteral("sNombre")});
    EXPECT_TRUE(leida.indices[0].unico);
    EXPECT_TRUE(leida.indices[0].sinMayusculas);
}

TEST_P(PruebasConexion, SoloSeEjecutaUnaSentenciaYLosParametrosDebenCuadrar)
{
    // A second statement after the semicolon must be refused with some error code, and the table
    // must still exist afterwards.
    EXPECT_NE(codigoDe([&] { m_bd->ejecutar(QStringLiteral("SELECT 1; DROP TABLE BdPrueba")); }), -1);
    EXPECT_TRUE(m_bd->existeTabla(QStringLiteral("BdPrueba")));
    // Two markers with only one value must also be refused.
    EXPECT_NE(codigoDe([&] { m_bd->ejecutar(QStringLiteral("SELECT ? + ?"), {1}); }), -1);
    // A value that looks like SQL stays a value.
    const QString trampa = QStringLiteral("x'); DROP TABLE BdPrueba; --");
    // Passed as a bound value, the text is stored and read back unchanged.
    m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("mNotas")}, {trampa});
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT mNotas FROM BdPrueba")).Escalar().toString(), trampa);
}

TEST_P(PruebasConexion, LosNombresDeColumnaSonLosRegistrados)
{
    // Result columns take their names from the table or the alias, and Columna finds them whatever
    // the case; a table column also carries its registered type and size.
    const tResultadoBd r = m_bd->ejecutar(QStringLiteral("SELECT Id, sNombre, Entero AS eAlias FROM BdPrueba"));
    ASSERT_EQ(r.columnas.size(), 3);
    EXPECT_EQ(r.columnas[1].nombre, QStringLiteral("sNombre"));
    EXPECT_EQ(r.columnas[2].nombre, QStringLiteral("eAlias"));
    EXPECT_EQ(r.Columna(QStringLiteral("SNOMBRE")), 1);
    EXPECT_TRUE(r.columnas[1].deTabla);
    EXPECT_EQ(r.columnas[1].tipo, tTipoCampo::Texto);
    EXPECT_EQ(r.columnas[1].tamano, 20);
}

TEST_P(PruebasConexion, ElAnioSeExtraeIgualEnAmbosMotores)
{
    m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("Fecha"), QStringLiteral("Momento")},
                   {QDate(1999, 12, 31), QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1))});
    const tDialecto &d = m_bd->dialecto();
    // Both the year expressions and the boolean literal come from the dialect of the engine in
    // use; the row's fActivo is null, so the row is selected.
    const tResultadoBd r = m_bd->ejecutar(QStringLiteral("SELECT %1, %2 FROM BdPrueba WHERE fActivo IS NULL OR fActivo = %3")
                                              .arg(d.Extraer_Anio(QStringLiteral("Fecha")), d.Extraer_Anio(QStringLiteral("Momento")),
                                                   d.Literal_Booleano(false)));
    ASSERT_EQ(r.filas.size(), 1);
    EXPECT_EQ(r.filas[0][0].toInt(), 1999);
    EXPECT_EQ(r.filas[0][1].toInt(), 2001);
}

TEST_P(PruebasConexion, UnRegistroBloqueadoPorOtroSeRechazaTrasEsperar)
{
    m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("compartido")});
    auto otro = Conectar();
    // The guard keeps the main connection's update uncommitted until confirmar.
    tTransaccionBd bloqueo(*m_bd);
    m_bd->ejecutar(QStringLiteral("UPDATE BdPrueba SET Entero = 1"));
    // The second connection's update must wait for the lock and then fail with a lock code.
    const int codigo = codigoDe([&] { otro->ejecutar(QStringLiteral("UPDATE BdPrueba SET Entero = 2")); });
    // SQLite locks the whole file, the server the row.
    EXPECT_EQ(codigo, GetParam() == Motor::SqlCipher ? CodigoErrorBd::RegistroBloqueado : CodigoErrorBd::RegistroBloqueado2);
    bloqueo.confirmar();
    // Once the lock is released, the same update goes through and the main connection sees 2.
    otro->ejecutar(QStringLiteral("UPDATE BdPrueba SET Entero = 2"));
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("SELECT Entero FROM BdPrueba")).Escalar().toInt(), 2);
}

// ---------------------------------------------------------------------------------------------
// Pure pieces

TEST(PruebasDialecto, LasMarcasSeNumeranFueraDeTextosYComentarios)
{
    int n = 0;
    // Only the markers outside quoted strings, quoted identifiers, line comments and block
    // comments become $1, $2 and $3, and n counts them.
    EXPECT_EQ(tConexionPostgres::Marcas_Numeradas(QStringLiteral("a = ? and b = '?''?' and \"?\" = ? -- ?\n and c = ? /* ? */"), n),
              QStringLiteral("a = $1 and b = '?''?' and \"?\" = $2 -- ?\n and c = $3 /* ? */"));
    EXPECT_EQ(n, 3);
}

TEST(PruebasDialecto, LaMonedaSeLeeYSeEscribeExacta)
{
    struct Caso { const char *texto; const char *canonico; };
    // A comma separator and a leading plus are accepted; the output always has four decimals, a
    // point and no plus sign.
    for (const Caso &c : {Caso{"0.1", "0.1000"}, Caso{"-0,05", "-0.0500"}, Caso{"12", "12.0000"}, Caso{"+3.1415", "3.1415"},
                          Caso{"-922337203685.4775", "-922337203685.4775"}}) {
        const auto m = tMoneda::De_Texto(QString::fromLatin1(c.texto));
        ASSERT_TRUE(m) << c.texto;
        EXPECT_EQ(m->Texto(), QString::fromLatin1(c.canonico));
    }
    // Empty text, a fifth decimal, letters, an exponent and a second point are all rejected.
    for (const char *malo : {"", "1.23456", "abc", "1e5", "1.2.3"})
        EXPECT_FALSE(tMoneda::De_Texto(QString::fromLatin1(malo))) << malo;
    // De_Real rounds to four decimals, so the error of 0.1 + 0.2 as doubles disappears.
    EXPECT_EQ(tMoneda::De_Real(0.1 + 0.2).Texto(), QStringLiteral("0.3000"));
}

TEST(PruebasDialecto, LosNombresQueNoSonIdentificadoresNoLleganAlSql)
{
    tDefTabla t = Tabla_Prueba(QStringLiteral("BdMala"));
    // A field name that is not an identifier must make the SQLCipher dialect throw instead of
    // building the CREATE text, and the PostgreSQL dialect must refuse a temporary table name that
    // contains a blank.
    t.campos[1].nombre = QStringLiteral("x; DROP TABLE y");
    EXPECT_THROW(Dialecto_De(tMotorBd::SqlCipher).Sentencias_Crear_Tabla(t), tErrorBd);
    EXPECT_THROW(Dialecto_De(tMotorBd::Postgres).Crear_Tabla_Temporal(QStringLiteral("a b"), QStringLiteral("SELECT 1")), tErrorBd);
    // A text literal doubles each single quote inside it.
    EXPECT_EQ(tDialecto::Literal_Texto(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
}

// ---------------------------------------------------------------------------------------------
// SQLCipher table files

class PruebasSqlCipher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from an encrypted BdPrueba keyed with "primera" that holds one row with
        // a known name.
        m_bd = abrir({QStringLiteral("primera")});
        m_bd->Fijar_Clave_Nuevas_Tablas(QStringLiteral("primera"));
        m_bd->crearTabla(Tabla_Prueba());
        m_bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("sNombre")}, {QStringLiteral("SecretoVisible")});
    }
    std::unique_ptr<tConexionSqlCipher> abrir(const QStringList &claves)
    {
        auto c = std::make_unique<tConexionSqlCipher>(m_carpeta.ruta());
        for (const QString &k : claves)
            c->Agregar_Clave(k);
        return c;
    }
    // Each table is a file of its own, named after the table with ".dat", inside the folder.
    QString fichero() const { return m_carpeta.fichero(QStringLiteral("BdPrueba.dat")); }

    CarpetaTemporal m_carpeta;
    std::unique_ptr<tConexionSqlCipher> m_bd;
};

TEST_F(PruebasSqlCipher, ElFicheroNoSeLeeSinSuClave)
{
    // The connection is closed before the file is read; its raw bytes must not contain the stored
    // name, and the sqlcipher tool with no key must fail with "not a database".
    m_bd.reset();
    EXPECT_FALSE(m_carpeta.leer(QStringLiteral("BdPrueba.dat")).contains("SecretoVisible"));
    QProcess sqlcipher;
    sqlcipher.start(QStringLiteral("sqlcipher"), {fichero(), QStringLiteral("SELECT count(*) FROM sqlite_master;")});
    // Ten seconds at most; a tool that cannot be started also fails here.
    ASSERT_TRUE(sqlcipher.waitForFinished(10000)) << "the sqlcipher command-line tool is missing";
    EXPECT_NE(sqlcipher.exitCode(), 0);
    EXPECT_TRUE(sqlcipher.readAllStandardError().contains("not a database"));
}

TEST_F(PruebasSqlCipher, UnaClaveDesconocidaSePideYSinEllaSeRechaza)
{
    auto otra = abrir({QStringLiteral("otra")});
    // With only a wrong key and no callback set, the read fails with ClaveIncorrecta.
    EXPECT_EQ(codigoDe([&] { otra->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba")); }), CodigoPropioBd::ClaveIncorrecta);

    int peticiones = 0;
    // The callback adds a wrong key first and the right one second, returning true each time to
    // ask for another try, so the read succeeds after exactly two requests.
    otra->alPedirClave = [&](const QString &tabla) {
        EXPECT_EQ(tabla, QStringLiteral("BdPrueba"));
        if (++peticiones == 1)
            otra->Agregar_Clave(QStringLiteral("mala"));
        else
            otra->Agregar_Clave(QStringLiteral("primera"));
        return true;
    };
    EXPECT_EQ(otra->ejecutar(QStringLiteral("SELECT sNombre FROM BdPrueba")).Escalar().toString(), QStringLiteral("SecretoVisible"));
    EXPECT_EQ(peticiones, 2);
    // The table stays attached afterwards, and the lookup ignores case.
    EXPECT_TRUE(otra->Tabla_Adjunta(QStringLiteral("bdprueba")));
}

TEST_F(PruebasSqlCipher, CambiarLaClaveDejaFueraALaAntigua)
{
    m_bd->Cambiar_Clave_Tabla(QStringLiteral("BdPrueba"), QStringLiteral("segunda"));
    // An empty new key is refused for an encrypted table.
    EXPECT_THROW(m_bd->Cambiar_Clave_Tabla(QStringLiteral("BdPrueba"), QString()), tErrorBd);
    m_bd.reset();
    // After the change the old key alone cannot attach the table; with both keys offered the read
    // succeeds.
    EXPECT_EQ(codigoDe([&] { abrir({QStringLiteral("primera")})->Adjuntar_Tabla(QStringLiteral("BdPrueba")); }),
              CodigoPropioBd::ClaveIncorrecta);
    EXPECT_EQ(abrir({QStringLiteral("primera"), QStringLiteral("segunda")})->ejecutar(QStringLiteral("SELECT sNombre FROM BdPrueba")).Escalar(),
              QStringLiteral("SecretoVisible"));
}

TEST_F(PruebasSqlCipher, UnFicheroSinCifrarSeAbreSinClaves)
{
    // An empty key for new tables creates a plain file, which a connection with no keys at all can
    // read.
    m_bd->Fijar_Clave_Nuevas_Tablas(QString());
    m_bd->crearTabla(Tabla_Prueba(QStringLiteral("BdLibre")));
    m_bd->insertar(QStringLiteral("BdLibre"), {QStringLiteral("sNombre")}, {QStringLiteral("abierto")});
    m_bd.reset();
    EXPECT_EQ(abrir({})->ejecutar(QStringLiteral("SELECT sNombre FROM BdLibre")).Escalar().toString(), QStringLiteral("abierto"));
}

TEST_F(PruebasSqlCipher, CadaFicheroEscribeConDiarioYSincronizacionCompleta)
{
    // Each attached file must use journal_mode delete and synchronous 2 (FULL).
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("PRAGMA BdPrueba.journal_mode")).Escalar().toString(), QStringLiteral("delete"));
    EXPECT_EQ(m_bd->ejecutar(QStringLiteral("PRAGMA BdPrueba.synchronous")).Escalar().toInt(), 2);
    auto *cifrada = dynamic_cast<tConexionSqlCipher *>(m_bd.get());
    ASSERT_NE(cifrada, nullptr);
    // The connection keeps a session file in the folder whose name matches the connection's
    // session file mask.
    const QString sesion = cifrada->Fichero_Sesion();
    EXPECT_TRUE(QFile::exists(sesion));
    EXPECT_TRUE(QDir::match(tConexionSqlCipher::Mascara_Ficheros_Sesion(), QFileInfo(sesion).fileName()));
    // A second connection on the same folder has a session file of its own: closing either
    // leaves the other's in place.
    tConexionSqlCipher otra(m_carpeta.ruta());
    EXPECT_NE(otra.Fichero_Sesion(), sesion);
    otra.cerrar();
    EXPECT_TRUE(QFile::exists(sesion));
    // Closing the connection that owns the session file removes it.
    m_bd->cerrar();
    EXPECT_FALSE(QFile::exists(sesion));
}

TEST_F(PruebasSqlCipher, LaClaveBrutaSeDerivaUnaVezYNoContieneLaClave)
{
    const QByteArray a = tConexionSqlCipher::Clave_Bruta(QStringLiteral("primera"));
    // The raw key is x'...' with 64 lowercase hex digits; it is the same for the same password,
    // differs when only case changes, and is empty for an empty password.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^x'[0-9a-f]{64}'$")).match(QString::fromLatin1(a)).hasMatch());
    EXPECT_EQ(a, tConexionSqlCipher::Clave_Bruta(QStringLiteral("primera")));
    EXPECT_NE(a, tConexionSqlCipher::Clave_Bruta(QStringLiteral("Primera")));
    EXPECT_TRUE(tConexionSqlCipher::Clave_Bruta(QString()).isEmpty());
}

// A writer killed in the middle of its work leaves files that reopen with every row it had
// committed, and a transaction over two table files is never half there.
TEST_F(PruebasSqlCipher, UnEscritorMatadoNoPierdeNadaConfirmado)
{
    m_bd->crearTabla(Tabla_Prueba(QStringLiteral("BdPareja")));
    // The main connection is closed before the fork, so only the child writes to the files.
    m_bd.reset();
    int tuberia[2];
    ASSERT_EQ(pipe(tuberia), 0);
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        close(tuberia[0]);
        try {
            auto bd = abrir({QStringLiteral("primera")});
            // Each pass commits one row in both tables and only then reports i on the pipe; _exit
            // ends the child without running destructors or atexit handlers.
            for (int i = 1;; ++i) {
                tTransaccionBd t(*bd);
                bd->insertar(QStringLiteral("BdPrueba"), {QStringLiteral("Entero")}, {i});
                bd->insertar(QStringLiteral("BdPareja"), {QStringLiteral("Entero")}, {i});
                t.confirmar();
                if (write(tuberia[1], &i, sizeof i) != sizeof i)
                    _exit(2);
            }
        } catch (const std::exception &e) {
            fprintf(stderr, "writer: %s\n", e.what());
            _exit(3);
        }
    }
    close(tuberia[1]);
    int confirmadas = 0, leida = 0;
    // The parent reads until at least 40 commits are reported, kills the child while it is
    // working, and then drains the reports written before the kill.
    while (confirmadas < 40 && read(tuberia[0], &leida, sizeof leida) == sizeof leida)
        confirmadas = leida;
    kill(hijo, SIGKILL);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    while (read(tuberia[0], &leida, sizeof leida) == sizeof leida)
        confirmadas = leida;
    close(tuberia[0]);
    // The child must have died from the signal, not from one of its own _exit codes.
    ASSERT_TRUE(WIFSIGNALED(estado)) << "the writer stopped on its own with " << WEXITSTATUS(estado);

    auto bd = abrir({QStringLiteral("primera")});
    const int filas = bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPrueba WHERE Entero IS NOT NULL")).Escalar().toInt();
    // A commit can land before its report reaches the pipe, so at most one more row than reported
    // may exist.
    EXPECT_GE(filas, confirmadas);
    EXPECT_LE(filas, confirmadas + 1);
    // Both tables must hold the same count, which means no transaction is found in only one file.
    EXPECT_EQ(bd->ejecutar(QStringLiteral("SELECT count(*) FROM BdPareja")).Escalar().toInt(), filas);
    EXPECT_EQ(bd->ejecutar(QStringLiteral("PRAGMA BdPrueba.integrity_check")).Escalar().toString(), QStringLiteral("ok"));
}

// ---------------------------------------------------------------------------------------------
// PostgreSQL server connection

class PruebasServidor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the port variable the whole fixture is skipped, or fails when CI is "true".
        if (!qEnvironmentVariableIsSet("VANDOLIN_PG_PORT")) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                FAIL() << "no PostgreSQL test server";
            GTEST_SKIP() << "no PostgreSQL test server (run scripts/pg-test-server.sh, or scripts/test.sh)";
        }
        m_p.servidor = qEnvironmentVariable("VANDOLIN_PG_HOST", QStringLiteral("127.0.0.1"));
        m_p.puerto = qEnvironmentVariableIntValue("VANDOLIN_PG_PORT");
        m_p.usuario = qEnvironmentVariable("VANDOLIN_PG_USER");
        m_p.clave = qEnvironmentVariable("VANDOLIN_PG_PASSWORD");
        m_p.baseDatos = QStringLiteral("postgres");
        // SSL is turned off for the connection to the test server.
        m_p.modoSsl = QStringLiteral("disable");
    }
    tParametrosPostgres m_p;
};

TEST_F(PruebasServidor, LosFallosDeConexionLlevanSuCodigo)
{
    struct Caso { const char *que; std::function<void(tParametrosPostgres &)> cambio; int codigo; };
    // Each case changes one parameter of a working login; nothing listens on port 1.
    const QList<Caso> casos = {
        {"wrong password", [](tParametrosPostgres &p) { p.clave += QStringLiteral("x"); }, CodigoErrorBd::UsuarioOPasswordIncorrectos},
        {"unknown user", [](tParametrosPostgres &p) { p.usuario = QStringLiteral("nadie"); }, CodigoErrorBd::UsuarioOPasswordIncorrectos},
        {"nothing listening", [](tParametrosPostgres &p) { p.puerto = 1; }, CodigoErrorBd::ServidorNoDisponible},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        tParametrosPostgres p = m_p;
        c.cambio(p);
        // Building the connection is what connects, so the constructor's failure carries the code.
        EXPECT_EQ(codigoDe([&] { tConexionPostgres x(p); }), c.codigo);
    }
}

TEST_F(PruebasServidor, UnaConexionCortadaDaElCodigo11276)
{
    tConexionPostgres victima(m_p), verdugo(m_p);
    // The other connection ends the victim's server process by its pid, and the victim's next
    // statement must report the lost connection.
    const QVariant pid = victima.ejecutar(QStringLiteral("SELECT pg_backend_pid()")).Escalar();
    verdugo.ejecutar(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER))"), {pid});
    EXPECT_EQ(codigoDe([&] { victima.ejecutar(QStringLiteral("SELECT 1")); }), CodigoErrorBd::ConexionPerdida);
}

// A plain table file cannot be "re-keyed" into an encrypted one: the engine would leave it plain
// and answer success, so the connection refuses and the file stays readable as it was.
TEST(ConexionSqlCipherSinCifrar, CambiarLaClaveDeUnFicheroSinCifrarSeRechaza)
{
    pruebas::CarpetaTemporal carpeta;
    {
        tConexionSqlCipher bd(carpeta.ruta());
        // Empty keys: no key is needed to open, and new tables are created as plain files.
        bd.Agregar_Clave(QString());
        bd.Fijar_Clave_Nuevas_Tablas(QString());
        bd.crearTabla(Tabla_Prueba(QStringLiteral("BdPlana")));
        bd.insertar(QStringLiteral("BdPlana"), {QStringLiteral("sNombre")}, {QStringLiteral("uno")});
        ASSERT_TRUE(tConexionSqlCipher::Es_Fichero_Sin_Cifrar(bd.Fichero_Tabla(QStringLiteral("BdPlana"))));
        try {
            bd.Cambiar_Clave_Tabla(QStringLiteral("BdPlana"), QStringLiteral("nueva"));
            // Reaching this line means the re-key did not throw, and that fails the test.
            FAIL() << "a plain file was re-keyed";
        } catch (const tErrorBd &e) {
            EXPECT_EQ(e.Codigo(), int(CodigoPropioBd::OperacionNoValida));
        }
    }
    // A fresh connection still reads the row, so the file stayed plain and readable.
    tConexionSqlCipher bd(carpeta.ruta());
    bd.Agregar_Clave(QString());
    EXPECT_EQ(bd.ejecutar(QStringLiteral("SELECT sNombre FROM BdPlana")).Escalar().toString(), QStringLiteral("uno"));
}

// Work files of an interrupted rebuild are not listed as tables.
TEST(ConexionSqlCipherSinCifrar, LosFicherosDeReconstruccionNoSonTablas)
{
    pruebas::CarpetaTemporal carpeta;
    // The contents do not matter here: tables are listed by file name, and the Reconstruir_ file
    // must be left out.
    carpeta.escribir(QStringLiteral("BdUno.dat"), "x");
    carpeta.escribir(QStringLiteral("Reconstruir_BdUno.dat"), "x");
    tConexionSqlCipher bd(carpeta.ruta());
    EXPECT_EQ(bd.tablas(), QStringList{QStringLiteral("BdUno")});
}

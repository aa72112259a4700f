// Data written by an older version gets the indexes of the current definitions on opening, on
// both engines, and keeps every row.

#include "MotoresPrueba.h"

#include "data/ConexionBd.h"
#include "data/EstructuraBd.h"

#include <gtest/gtest.h>

using namespace vandolin;
using namespace pruebas;

namespace {

// Searches the program's local table definitions for an exact name match. An unknown name records
// a non-fatal test failure and returns an empty definition, so the test keeps running and fails at
// its own checks.
tDefTabla definicion(const char *nombre)
{
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        if (t.nombre == QLatin1String(nombre))
            return t;
    ADD_FAILURE() << "no definition " << nombre;
    return {};
}

// Reads back the indexes the engine really holds for the table and sorts their names without
// regard to case, so a comparison doesn't depend on the order or case the engine reports.
QStringList nombresIndices(tConexionBd &bd, const QString &tabla)
{
    QStringList nombres;
    for (const tDefIndice &i : bd.leerDefinicion(tabla).indices)
        nombres << i.nombre;
    nombres.sort(Qt::CaseInsensitive);
    return nombres;
}

// The two engines name an index differently. For BdMascotas and IndNombre, SQLCipher receives
// "DROP INDEX BdMascotas.IndNombre" and Postgres receives "DROP INDEX BdMascotas_IndNombre".
QString dropIndice(Motor motor, const QString &tabla, const QString &indice)
{
    return motor == Motor::SqlCipher ? QStringLiteral("DROP INDEX %1.%2").arg(tabla, indice)
                                     : QStringLiteral("DROP INDEX %1_%2").arg(tabla, indice);
}

class PruebaIndices : public PruebaMotores
{
protected:
    void SetUp() override
    {
        // Registers the program's tables first, then lets the base fixture prepare the connection
        // for the engine under test.
        Registrar_Tablas_Programa();
        PruebaMotores::SetUp();
    }

    QVector<QVector<QVariant>> filas(const QString &tabla)
    {
        // Rows are ordered by Id so that two snapshots of the same table compare equal row by row.
        return m_bd->ejecutar(QStringLiteral("SELECT * FROM %1 ORDER BY Id").arg(tabla)).filas;
    }
};

} // namespace

TEST_P(PruebaIndices, UnIndiceBorradoVuelveYLosRegistrosSeQuedan)
{
    const tDefTabla mascotas = definicion(Tablas::BdMascotas);
    m_bd->crearTabla(mascotas);
    // The four names differ only in case or use non-ASCII letters, and all share breed 3, so the
    // case-insensitive name index and the breed index both meet repeated values.
    for (const char *nombre : {"Rex", "rex", "Álvaro", "Ñandú"})
        m_bd->insertar("BdMascotas", {"sNombre", "pRaza"}, {QString::fromUtf8(nombre), 3});
    // Both indexes are dropped directly on the engine, so the table now lacks two of the indexes
    // its definition asks for.
    m_bd->ejecutar(dropIndice(GetParam(), "BdMascotas", "IndNombre"));
    m_bd->ejecutar(dropIndice(GetParam(), "BdMascotas", "IndRaza"));
    const auto antes = filas("BdMascotas");
    ASSERT_EQ(Indices_Que_Faltan(*m_bd, mascotas).size(), 2);

    // Each index that Completar_Indices creates is reported as "table.index". Running it a second
    // time must report none.
    EXPECT_EQ(Completar_Indices(*m_bd), (QStringList{"BdMascotas.IndNombre", "BdMascotas.IndRaza"}));

    EXPECT_TRUE(Indices_Que_Faltan(*m_bd, mascotas).isEmpty());
    const tDefTabla leida = m_bd->leerDefinicion("BdMascotas");
    // Each defined index must be found by name without regard to case, because Postgres folds
    // unquoted names to lowercase. It must also match in fields, case rule and uniqueness.
    for (const tDefIndice &esperado : mascotas.indices) {
        const auto it = std::find_if(leida.indices.begin(), leida.indices.end(), [&](const tDefIndice &i) {
            return i.nombre.compare(esperado.nombre, Qt::CaseInsensitive) == 0;
        });
        ASSERT_NE(it, leida.indices.end()) << esperado.nombre.toStdString();
        EXPECT_EQ(it->campos, esperado.campos) << esperado.nombre.toStdString();
        EXPECT_EQ(it->sinMayusculas, esperado.sinMayusculas) << esperado.nombre.toStdString();
        EXPECT_EQ(it->unico, esperado.unico) << esperado.nombre.toStdString();
    }
    EXPECT_EQ(filas("BdMascotas"), antes);
    // Nothing left to do the second time.
    EXPECT_TRUE(Completar_Indices(*m_bd).isEmpty());
}

TEST_P(PruebaIndices, UnIndiceUnicoImposibleSeOmiteSinTocarDatos)
{
    // Two countries that differ only in case: the unique, case-insensitive index cannot be
    // built; the other index still is, and both rows stay.
    tDefTabla paises = definicion(Tablas::BdPaises);
    // The table is created with no indexes at all, so every index in the full definition has to be
    // built afterwards.
    paises.indices.clear();
    m_bd->crearTabla(paises);
    m_bd->insertar("BdPaises", {"sNombre"}, {"Spain"});
    m_bd->insertar("BdPaises", {"sNombre"}, {"SPAIN"});
    const auto antes = filas("BdPaises");

    // Only IndId comes back. The unique case-insensitive name index can't be built over "Spain"
    // and "SPAIN", and no row is removed to make it fit.
    EXPECT_EQ(Crear_Indices_Que_Faltan(*m_bd, definicion(Tablas::BdPaises)), QStringList{"IndId"});

    EXPECT_EQ(nombresIndices(*m_bd, "BdPaises"), QStringList{"IndId"});
    EXPECT_EQ(filas("BdPaises"), antes);
}

TEST_P(PruebaIndices, TablasAusentesOMasNuevasNoSeTocan)
{
    // A table written by a newer version keeps its own indexes; tables that are not there are
    // not created.
    tDefTabla especies = definicion(Tablas::BdEspecies);
    // With its indexes cleared and a user version one above the definition, the table counts as
    // newer than the program, so any index found later would have come from Completar_Indices.
    especies.indices.clear();
    especies.versionUsuario += 1;
    m_bd->crearTabla(especies);

    EXPECT_TRUE(Completar_Indices(*m_bd).isEmpty());
    EXPECT_TRUE(nombresIndices(*m_bd, "BdEspecies").isEmpty());
    EXPECT_FALSE(m_bd->existeTabla("BdPpal"));
}

// Each test runs once per engine, and Nombre_Motor names each run.
INSTANTIATE_TEST_SUITE_P(Motores, PruebaIndices, ::testing::Values(Motor::SqlCipher, Motor::Postgres),
                         pruebas::Nombre_Motor);

// The grid views on real widgets: the grouping proxy under a model tester (groups, counts and
// sums, footers, expanding and collapsing, changes of the source), grouping a table view
// (group rows, the group-by box, header drags), layouts stored as INI bytes and restored
// (order, widths, visibility, sort, grouping, filter, options; damaged bytes change nothing),
// hit testing at known points, the filter builder and the filter box, the card view, the
// vertical grid, picture cells, indexes taken through the grouping proxy, and screenshots of
// the views.

#include "DatosPruebaGrid.h"

#include "grids/Agrupacion.h"
#include "grids/ColumnaImagen.h"
#include "grids/DisenoVista.h"
#include "grids/FiltroConstructor.h"
#include "grids/ModoGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"
#include "grids/ZonaGrid.h"
#include "shell/Comun.h"
#include "shell/Interaccion.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Drives the grid code through real Qt widgets and models under GoogleTest. A small pets
// QStandardItemModel keeps typed values in RolValor and field names in its header, and each test
// builds views over it and checks rows, indexes, signals, stored layouts and hit-test zones. The
// PruebaVistas fixture gathers model-tester warnings during each test and fails the test in
// TearDown if there are any, so every tModeloAgrupado made through Proxy() is checked for its
// whole life. GridAgrupado, Fichas and Vertical build the table, card and vertical views the later
// tests share, and Filas() flattens a grouping proxy to a short string so a whole layout compares
// in one assertion. PrintTo is declared inside Qt's namespace so that GoogleTest finds it by
// argument-dependent lookup and prints QStrings as quoted text.
QT_BEGIN_NAMESPACE
// Readable texts in the failure messages.
inline void PrintTo(const QString &texto, std::ostream *salida) { *salida << '"' << texto.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace vandolin;

namespace {

// ---------------------------------------------------------------------------------------------
// A small pets model with the grid roles: typed values in RolValor, field names in the header.

enum Col { CNombre, CEspecie, CSexo, CPeso, CImporte, CFecha, CNotas, CFoto, NumCols };
// Indexed by Col, one entry per column. These are the field names stored under RolNombreCampo in
// the header. Layouts, filter criteria and the vertical grid find columns by them, and several
// tests look them up in another case ("SESPECIE", "FECHA") and still expect a match.
const char *const kCampos[NumCols] = {"sNombre", "sEspecie", "sSexo", "Peso", "Importe", "Fecha", "mNotas", "bFoto"};
// Display titles for the header, indexed the same way. They appear in texts the tests compare,
// such as the group row "Species: Perro (...)" and the filter box text "Species = 'Perro'".
const char *const kTitulos[NumCols] = {"Name", "Species", "Sex", "Weight", "Price", "Date", "Notes", "Picture"};

// Parses the literal through tMoneda::De_Texto and dereferences the result at once, so callers
// only pass amounts written as plain decimal text. Building money from text keeps amounts such as
// 0.1 and 0.2 exact, which the summary cases rely on when they expect 0.3.
QVariant Dinero(const char *texto) { return QVariant::fromValue(*tMoneda::De_Texto(QString::fromLatin1(texto))); }

// Display text for a cell, chosen by the value's type. Invalid gives an empty string. Money gives
// its Real() value with two decimals in the default locale. A double uses the locale's default
// format, a date is written day/month/year, and anything else uses QVariant::toString. The money
// check comes before the double check because tMoneda is a user type. Example: Dinero("12") shows
// as 12 with two decimals, using the decimal mark of the current default locale.
QString Texto_De(const QVariant &v)
{
    if (!v.isValid())
        return QString();
    if (v.userType() == qMetaTypeId<tMoneda>())
        return QLocale().toString(v.value<tMoneda>().Real(), 'f', 2);
    if (v.typeId() == QMetaType::Double)
        return QLocale().toString(v.toDouble());
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

// Draws a 160 by 120 picture: a vertical gradient from lighter to darker of the given colour, a
// translucent white ellipse when forma is 0 and a rounded rectangle otherwise, and two dark dots.
// The result is returned as the bytes Imagen_A_Jpeg makes, the form picture cells keep under
// RolImagen.
QByteArray Foto(const QColor &color, int forma)
{
    QImage imagen(160, 120, QImage::Format_RGB32);
    QPainter p(&imagen);
    QLinearGradient fondo(0, 0, 0, 120);
    fondo.setColorAt(0, color.lighter(150));
    fondo.setColorAt(1, color.darker(130));
    p.fillRect(imagen.rect(), fondo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 255, 255, 200));
    p.setPen(Qt::NoPen);
    if (forma == 0)
        p.drawEllipse(QPoint(80, 66), 34, 30);
    else
        p.drawRoundedRect(QRect(46, 34, 68, 58), 14, 14);
    p.setBrush(QColor(40, 40, 40, 180));
    p.drawEllipse(QPoint(68, 60), 5, 5);
    p.drawEllipse(QPoint(92, 60), 5, 5);
    // The painter is ended before the image is encoded, so no painter is still active on the image
    // while it is read.
    p.end();
    return Imagen_A_Jpeg(imagen);
}

// One row of test data. The QVariant fields may be invalid to mean a missing value (Kiwi's price,
// Nala's date, Rocky's weight), and Celda stores them that way. The colour is used only to draw
// the picture.
struct Mascota
{
    const char *nombre, *especie, *sexo;
    QVariant peso, importe, fecha;
    const char *notas;
    QColor color;
};

// The six pets that every fixed expectation in this file is written against. Changing a row
// changes counts, sums and row orders throughout.
std::vector<Mascota> Mascotas()
{
    // Facts the tests rely on. There are three Perro (Luna, Max, Rocky), Misi as "Gato" and Nala
    // as lower-case "gato", which group together, and Kiwi as the only Ave; three are Hembra and
    // three Macho. Perro weights add to 12.5 + 30 + empty = 42.5, and Perro prices to 30.10 +
    // 45.20 + 15 = 90.30. Empty notes are passed as "" and turned into invalid cells by
    // Agregar_Mascota.
    return {
        {"Luna", "Perro", "Hembra", 12.5, Dinero("30.10"), QDate(2021, 3, 1), "Very playful, loves the park", QColor(0xC9, 0x8B, 0x4E)},
        {"Max", "Perro", "Macho", 30.0, Dinero("45.20"), QDate(2020, 1, 15), "", QColor(0x6E, 0x8F, 0xB8)},
        {"Misi", "Gato", "Hembra", 4.2, Dinero("12"), QDate(2019, 12, 31), "Sleeps all day", QColor(0x9A, 0x9A, 0x9A)},
        {"Kiwi", "Ave", "Macho", 0.1, QVariant(), QDate(2022, 7, 4), "", QColor(0x7C, 0xB3, 0x5A)},
        {"Nala", "gato", "Hembra", 3.8, Dinero("20.70"), QVariant(), "Adopted in 2020", QColor(0xD8, 0xB0, 0x6A)},
        {"Rocky", "Perro", "Macho", QVariant(), Dinero("15"), QDate(2018, 5, 5), "", QColor(0x8C, 0x6A, 0x5A)},
    };
}

// An item holding both faces of a grid cell: DisplayRole text for the views, and the typed value
// in RolValor, which grouping, summaries and the vertical grid read.
QStandardItem *Celda(const QVariant &valor)
{
    // The display text is derived from the value only once, when the item is made. A test that
    // later changes RolValor alone leaves the shown text as it was; the tests that move a record
    // to another group change both.
    auto *item = new QStandardItem(Texto_De(valor));
    item->setData(valor, RolValor);
    return item;
}

// Appends one pet as a single row in Col order, so the model emits one row insertion for it. Empty
// notes become an invalid value, so they count as empty in summaries and as empty rows in the card
// and vertical views. The picture column is always an empty item, and it gets JPEG bytes under
// RolImagen only when conFoto is set.
void Agregar_Mascota(QStandardItemModel &modelo, const Mascota &m, bool conFoto = false)
{
    const QString notas = QString::fromUtf8(m.notas);
    QList<QStandardItem *> fila{Celda(QString::fromUtf8(m.nombre)), Celda(QString::fromUtf8(m.especie)),
                                Celda(QString::fromUtf8(m.sexo)),  Celda(m.peso),
                                Celda(m.importe),                  Celda(m.fecha),
                                Celda(notas.isEmpty() ? QVariant() : QVariant(notas)), new QStandardItem};
    if (conFoto)
        fila.last()->setData(Foto(m.color, modelo.rowCount() % 2), RolImagen);
    modelo.appendRow(fila);
}

// Builds the pets model with NumCols columns. The header carries the title for display and the
// field name under RolNombreCampo, which the grid code uses to find columns. The caller owns the
// model and keeps it alive for as long as the views and proxies made over it.
std::unique_ptr<QStandardItemModel> Modelo_Mascotas(bool conFotos = false)
{
    auto modelo = std::make_unique<QStandardItemModel>(0, NumCols);
    for (int c = 0; c < NumCols; ++c) {
        modelo->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kTitulos[c]));
        modelo->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kCampos[c]), RolNombreCampo);
    }
    for (const Mascota &m : Mascotas())
        Agregar_Mascota(*modelo, m, conFotos);
    return modelo;
}

// The rows of a grouping proxy in short: G<level>:<value>(<count>), R:<name>, P (footer).
QString Filas(const tModeloAgrupado &m)
{
    // Walks only the top-level rows of column 0, because the grouping proxy lists groups, records
    // and footers as one flat list. Group values are printed with toString, so a date group reads
    // 2018-05-05 and an empty value prints nothing, as in G0:(1). Records are named from the
    // CNombre column. Example: grouping by species with footers on and all groups expanded gives
    // "G0:Ave(1) R:Kiwi P G0:Gato(2) ...".
    QStringList partes;
    for (int f = 0; f < m.rowCount(); ++f) {
        const QModelIndex i = m.index(f, 0);
        switch (m.tipoFila(i)) {
        case tTipoFilaAgrupada::Grupo:
            partes << QStringLiteral("G%1:%2(%3)")
                          .arg(i.data(RolNivelGrupo).toInt())
                          .arg(i.data(RolValorGrupo).toString())
                          .arg(i.data(RolCuentaGrupo).toInt());
            break;
        case tTipoFilaAgrupada::Registro:
            partes << QStringLiteral("R:") + m.index(f, CNombre).data().toString();
            break;
        case tTipoFilaAgrupada::PieGrupo:
            partes << QStringLiteral("P");
            break;
        }
    }
    return partes.join(QLatin1Char(' '));
}

QModelIndex Grupo(const tModeloAgrupado &m, const char *valor)
{
    // Finds a group by the exact, case-sensitive text of its value among all group rows, at any
    // level. The first match wins, and no match returns an invalid index, which callers check.
    // After a source sort the Gato group may report "gato", so the name searched must match what
    // the group currently shows.
    for (const QModelIndex &g : m.Filas_Grupo())
        if (g.data(RolValorGrupo).toString() == QString::fromUtf8(valor))
            return g;
    return {};
}

// Model-tester complaints fail the test that caused them.
QStringList &Quejas()
{
    // A function-local static, so one list serves every test. SetUp empties it and TearDown reads
    // it.
    static QStringList quejas;
    return quejas;
}

// The handler that was installed before Recoger_Quejas. It is kept so messages can be passed on to
// it and so it can be put back in TearDown.
QtMessageHandler g_anterior = nullptr;

void Recoger_Quejas(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    // Keeps only warnings and worse in a category containing "modeltest", which is where
    // QAbstractItemModelTester reports in Warning mode. Other messages are not collected.
    if (tipo != QtDebugMsg && tipo != QtInfoMsg && contexto.category
        && QByteArray(contexto.category).contains("modeltest"))
        Quejas() << texto;
    // Every message, kept or not, still goes to the previous handler, so the normal log output is
    // unchanged.
    if (g_anterior)
        g_anterior(tipo, contexto, texto);
}

// Fixture that turns model-tester warnings into test failures. SetUp installs the collecting
// handler, and TearDown restores the old one and fails the test if anything was collected. Models
// made inside a test body are destroyed before TearDown runs, so complaints raised while proxies
// are torn down are counted too.
class PruebaVistas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the handler goes in, so complaints left by an earlier test never fail
        // this one.
        Quejas().clear();
        g_anterior = qInstallMessageHandler(Recoger_Quejas);
    }
    void TearDown() override
    {
        // Restored first, so later tests and the program's own output no longer pass through
        // Recoger_Quejas.
        qInstallMessageHandler(g_anterior);
        g_anterior = nullptr;
        // All complaints are joined, one per line, into the failure message.
        EXPECT_TRUE(Quejas().isEmpty()) << Quejas().join(QLatin1Char('\n')).toStdString();
    }
    // A grouping proxy over the pets model, watched by a model tester for its whole life.
    tModeloAgrupado *Proxy(QAbstractItemModel *fuente)
    {
        // The proxy is a child of its source model, so it is deleted with that model at the end of
        // the test.
        auto *proxy = new tModeloAgrupado(fuente);
        // The tester is a child of the proxy and is attached before setSourceModel, so it checks
        // the proxy from its first population onward. Its failures become warning messages that
        // Recoger_Quejas collects.
        new QAbstractItemModelTester(proxy, QAbstractItemModelTester::FailureReportingMode::Warning, proxy);
        proxy->setSourceModel(fuente);
        return proxy;
    }
};

// Strict comparison for expected values: both invalid, or the same user type and equal. Money
// compares as tMoneda, doubles within 1e-9 (so 42.5 / 3 matches a computed average), and
// everything else with QVariant equality. Because the types must match, an int fails where a
// qint64 is expected, which is why expected counts are written as qint64.
bool Mismo_Valor(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid() || a.userType() != b.userType())
        return false;
    if (a.userType() == qMetaTypeId<tMoneda>())
        return a.value<tMoneda>() == b.value<tMoneda>();
    if (a.typeId() == QMetaType::Double)
        return qAbs(a.toDouble() - b.toDouble()) < 1e-9;
    return a == b;
}

std::string Describir(const QVariant &v)
{
    // Text for failure messages: "(null)" for an invalid value, "money" plus tMoneda::Texto for
    // money, and otherwise the type name followed by the value as text.
    if (!v.isValid())
        return "(null)";
    if (v.userType() == qMetaTypeId<tMoneda>())
        return "money " + v.value<tMoneda>().Texto().toStdString();
    return std::string(v.typeName()) + " " + v.toString().toStdString();
}

} // namespace

// =============================================================================================
// Summaries

TEST(ResumenesGrupo, CalculanCuentasSumasExtremosYMediasComoElGrid)
{
    // The cases use two kinds of empty value, an invalid QVariant and an empty QString. Both count
    // as empty wherever ignorarVacios is set.
    const QVariant nulo;
    const QVariant vacio = QString();
    struct Caso
    {
        const char *nombre;
        QVector<QVariant> valores;
        tTipoResumen tipo;
        bool ignorarVacios;
        QVariant esperado;
    };
    // Worked values behind the cases. With empty values kept, the average of 10, empty and 20 is
    // 30 / 3 = 10; with them ignored it is 30 / 2 = 15. The money average of 0.0001 and 0.0002 is
    // 0.00015, expected to round to 0.0002, and its negative twin to -0.0002. Counts are qint64;
    // whole numbers sum to qint64 but average to a double; whole numbers and money sum to money.
    // With no values there is no average, but the count is 0. The text maximum is Zoe, ahead of
    // carmen, only because case is ignored.
    const Caso casos[] = {
        {"count keeps empty values", {1, nulo, vacio, 3}, tTipoResumen::Cuenta, false, qint64(4)},
        {"count ignoring empty values", {1, nulo, vacio, 3}, tTipoResumen::Cuenta, true, qint64(2)},
        {"whole numbers sum whole", {qint64(1), 2, nulo, qint64(3)}, tTipoResumen::Suma, false, qint64(6)},
        {"money sums exactly", {Dinero("0.1"), Dinero("0.2"), nulo}, tTipoResumen::Suma, false, Dinero("0.3")},
        {"whole and money stay money", {Dinero("1.25"), qint64(2)}, tTipoResumen::Suma, false, Dinero("3.25")},
        {"whole and real sum real", {qint64(1), 2.5}, tTipoResumen::Suma, false, 3.5},
        {"nothing to sum is empty", {nulo, vacio}, tTipoResumen::Suma, false, nulo},
        {"an empty value weighs zero in the average", {10.0, nulo, 20.0}, tTipoResumen::Media, false, 10.0},
        {"average over the values there", {10.0, nulo, 20.0}, tTipoResumen::Media, true, 15.0},
        {"money average rounds half away from zero", {Dinero("0.0001"), Dinero("0.0002")}, tTipoResumen::Media, false,
         Dinero("0.0002")},
        {"negative money average rounds away from zero", {Dinero("-0.0001"), Dinero("-0.0002")}, tTipoResumen::Media,
         false, Dinero("-0.0002")},
        {"whole numbers average real", {qint64(1), qint64(2)}, tTipoResumen::Media, false, 1.5},
        {"no values, no average", {}, tTipoResumen::Media, false, nulo},
        {"no values count zero", {}, tTipoResumen::Cuenta, false, qint64(0)},
        {"minimum date skips empty", {QDate(2021, 3, 1), nulo, QDate(2019, 12, 31)}, tTipoResumen::Minimo, false,
         QDate(2019, 12, 31)},
        {"maximum text without regard to case", {QStringLiteral("bruno"), QStringLiteral("Zoe"), QStringLiteral("carmen")},
         tTipoResumen::Maximo, false, QStringLiteral("Zoe")},
        {"maximum of money", {Dinero("9.99"), Dinero("10"), Dinero("-20")}, tTipoResumen::Maximo, false, Dinero("10")},
        {"minimum of nothing", {nulo, vacio}, tTipoResumen::Minimo, false, nulo},
    };
    for (const Caso &c : casos) {
        // Mismo_Valor checks the result's type as well as its value, so each case also fixes the
        // type Calcular_Resumen returns.
        const QVariant r = Calcular_Resumen(c.valores, c.tipo, c.ignorarVacios);
        EXPECT_TRUE(Mismo_Valor(r, c.esperado)) << c.nombre << ": got " << Describir(r) << ", expected "
                                                 << Describir(c.esperado);
    }
}

TEST(ResumenesGrupo, TextosDeCadaTipo)
{
    // The value arrives already formatted. Texto_Resumen only adds the label and " = ", as the
    // footers and group rows show it.
    EXPECT_EQ(Texto_Resumen(tTipoResumen::Cuenta, QStringLiteral("3")), QStringLiteral("Count = 3"));
    EXPECT_EQ(Texto_Resumen(tTipoResumen::Suma, QStringLiteral("1.50")), QStringLiteral("Sum = 1.50"));
    EXPECT_EQ(Texto_Resumen(tTipoResumen::Minimo, QStringLiteral("a")), QStringLiteral("Min = a"));
    EXPECT_EQ(Texto_Resumen(tTipoResumen::Maximo, QStringLiteral("b")), QStringLiteral("Max = b"));
    EXPECT_EQ(Texto_Resumen(tTipoResumen::Media, QStringLiteral("2")), QStringLiteral("Average = 2"));
}

// =============================================================================================
// The grouping proxy

TEST_F(PruebaVistas, SinAgruparEsUnPasoDirectoQueReenviaCadaCambio)
{
    // With no grouping the proxy must pass everything through: the same shape, the same display
    // text and typed values, and a one-to-one mapToSource for every cell.
    auto modelo = Modelo_Mascotas();
    tModeloAgrupado *proxy = Proxy(modelo.get());
    ASSERT_EQ(proxy->rowCount(), modelo->rowCount());
    ASSERT_EQ(proxy->columnCount(), NumCols);
    for (int f = 0; f < modelo->rowCount(); ++f)
        for (int c = 0; c < NumCols; ++c) {
            EXPECT_EQ(proxy->index(f, c).data(), modelo->index(f, c).data());
            EXPECT_TRUE(Mismo_Valor(proxy->index(f, c).data(RolValor), modelo->index(f, c).data(RolValor)));
            EXPECT_EQ(proxy->mapToSource(proxy->index(f, c)), modelo->index(f, c));
        }
    // The spies are attached after the first population, so they see only the changes below. Those
    // changes must arrive as row insertions and removals, never as a reset.
    QSignalSpy insertadas(proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy quitadas(proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reinicios(proxy, &QAbstractItemModel::modelReset);
    Agregar_Mascota(*modelo, {"Tico", "Ave", "Macho", 0.2, Dinero("8"), QDate(2023, 1, 2), "", Qt::green});
    ASSERT_EQ(insertadas.count(), 1);
    // Argument 1 of rowsInserted is the first row. The new pet is the seventh row, index 6.
    EXPECT_EQ(insertadas.at(0).at(1).toInt(), 6);
    // Removing Max (row 1) must come through as one removal starting at row 1. Misi then moves up
    // to row 1 of the proxy.
    modelo->removeRow(1);
    ASSERT_EQ(quitadas.count(), 1);
    EXPECT_EQ(quitadas.at(0).at(1).toInt(), 1);
    EXPECT_EQ(reinicios.count(), 0);
    EXPECT_EQ(proxy->index(1, CNombre).data().toString(), QStringLiteral("Misi"));
}

TEST_F(PruebaVistas, AgrupaPorUnaOVariasColumnasConGruposOrdenadosYTextosSinMayusculas)
{
    struct Caso
    {
        const char *nombre;
        QVector<int> columnas;
        Qt::SortOrder orden;
        const char *filas;
    };
    // Nala's "gato" falls into Misi's "Gato" group because grouping ignores case, and the group
    // shows the value of its first record. Records inside a group keep the source order. With two
    // columns, the second one gives nested level-1 groups. An empty date forms its own group,
    // printed empty and placed first when ascending.
    const Caso casos[] = {
        {"by species", {CEspecie}, Qt::AscendingOrder,
         "G0:Ave(1) R:Kiwi G0:Gato(2) R:Misi R:Nala G0:Perro(3) R:Luna R:Max R:Rocky"},
        {"by species, descending", {CEspecie}, Qt::DescendingOrder,
         "G0:Perro(3) R:Luna R:Max R:Rocky G0:Gato(2) R:Misi R:Nala G0:Ave(1) R:Kiwi"},
        {"by sex, then species", {CSexo, CEspecie}, Qt::AscendingOrder,
         "G0:Hembra(3) G1:Gato(2) R:Misi R:Nala G1:Perro(1) R:Luna G0:Macho(3) G1:Ave(1) R:Kiwi G1:Perro(2) R:Max R:Rocky"},
        {"by a column with empty values, empty first", {CFecha}, Qt::AscendingOrder,
         "G0:(1) R:Nala G0:2018-05-05(1) R:Rocky G0:2019-12-31(1) R:Misi G0:2020-01-15(1) R:Max "
         "G0:2021-03-01(1) R:Luna G0:2022-07-04(1) R:Kiwi"},
    };
    for (const Caso &c : casos) {
        auto modelo = Modelo_Mascotas();
        tModeloAgrupado *proxy = Proxy(modelo.get());
        // Footers are off so that Filas lists only group and record rows.
        proxy->fijarModoPieGrupos(tModoPieGrupos::Nunca);
        // The group order is set on the column before grouping by it, and each case expects the
        // top level to use it.
        proxy->fijarOrdenGrupo(c.columnas.first(), c.orden);
        // The spy starts here so that only the fijarAgrupacion call is counted, and it must be
        // counted exactly once. The setters above are not counted.
        QSignalSpy cambios(proxy, &tModeloAgrupado::agrupacionCambiada);
        proxy->fijarAgrupacion(c.columnas);
        // Groups start collapsed, so everything is expanded before the rows are listed.
        proxy->Expandir_Todo();
        EXPECT_EQ(Filas(*proxy), QString::fromUtf8(c.filas)) << c.nombre;
        EXPECT_EQ(cambios.count(), 1) << c.nombre;
        EXPECT_EQ(proxy->columnasAgrupadas(), c.columnas) << c.nombre;
    }
}

TEST_F(PruebaVistas, LasFilasDeGrupoMuestranValorCuentaYResumenesYLosPiesSusTotales)
{
    auto modelo = Modelo_Mascotas();
    tModeloAgrupado *proxy = Proxy(modelo.get());
    // FilaGrupo summaries go into the group row's text and into Valor_Resumen. PieGrupo summaries
    // fill the footer cells of their columns. Two summaries may share a column, as the price sum
    // and maximum do.
    const tResumenGrupo cuenta{CNombre, tTipoResumen::Cuenta, tPosicionResumen::FilaGrupo};
    const tResumenGrupo media{CPeso, tTipoResumen::Media, tPosicionResumen::FilaGrupo};
    const tResumenGrupo pesos{CPeso, tTipoResumen::Suma, tPosicionResumen::PieGrupo};
    const tResumenGrupo importes{CImporte, tTipoResumen::Suma, tPosicionResumen::PieGrupo};
    const tResumenGrupo maximo{CImporte, tTipoResumen::Maximo, tPosicionResumen::PieGrupo};
    proxy->fijarResumenes({cuenta, media, pesos, importes, maximo});
    proxy->fijarAgrupacion({CEspecie});
    proxy->Expandir_Todo();

    // Perro holds Luna, Max and Rocky. Their weights are 12.5, 30 and empty, so the sum is 42.5,
    // and with empty values kept the average is 42.5 / 3, about 14.17. Their prices sum to 30.10 +
    // 45.20 + 15 = 90.30, and the count of names is 3.
    const QModelIndex perro = Grupo(*proxy, "Perro");
    ASSERT_TRUE(perro.isValid());
    EXPECT_EQ(perro.data(RolCuentaGrupo).toInt(), 3);
    EXPECT_EQ(perro.data(RolColumnaGrupo).toInt(), int(CEspecie));
    EXPECT_TRUE(Mismo_Valor(proxy->Valor_Resumen(perro, cuenta), qint64(3)));
    EXPECT_TRUE(Mismo_Valor(proxy->Valor_Resumen(perro, pesos), 42.5));
    EXPECT_TRUE(Mismo_Valor(proxy->Valor_Resumen(perro, importes), Dinero("90.30")));
    EXPECT_TRUE(Mismo_Valor(proxy->Valor_Resumen(perro, media), 42.5 / 3));
    // The group text is "title: value" followed by the FilaGrupo summaries in brackets, each as
    // Texto_Resumen gives it. The average is formatted with two decimals in the current locale.
    EXPECT_EQ(perro.data(RolTextoGrupo).toString(),
              QStringLiteral("Species: Perro (Count = 3, Average = %1)").arg(QLocale().toString(42.5 / 3, 'f', 2)));
    // Every column of a group row carries the same group text for whichever column draws it.
    EXPECT_EQ(proxy->index(perro.row(), CFecha).data(RolTextoGrupo), perro.data(RolTextoGrupo));
    // Filas_Fuente lists the source rows of the group's records: Luna 0, Max 1, Rocky 5.
    EXPECT_EQ(proxy->Filas_Fuente(perro), (QVector<int>{0, 1, 5}));

    // The footer under the group totals its columns, aligned as the footer of the grid.
    const QModelIndex pie = proxy->Pie_De_Grupo(perro);
    ASSERT_TRUE(pie.isValid());
    EXPECT_EQ(proxy->tipoFila(pie), tTipoFilaAgrupada::PieGrupo);
    // The footer comes right after the group row and its three records, at Perro's row plus 4.
    EXPECT_EQ(pie.row(), perro.row() + 4);
    EXPECT_EQ(proxy->index(pie.row(), CPeso).data().toString(), QStringLiteral("Sum = %1").arg(QLocale().toString(42.5, 'f', 2)));
    // Two footer summaries on one column are joined with a line break, in the order they were
    // given: the sum 90.30, then the maximum, Max's 45.20.
    EXPECT_EQ(proxy->index(pie.row(), CImporte).data().toString(),
              QStringLiteral("Sum = %1\nMax = %2").arg(QLocale().toString(90.3, 'f', 2), QLocale().toString(45.2, 'f', 2)));
    // A column with no footer summary gives an empty footer cell. The footer covers the same
    // source rows as its group.
    EXPECT_TRUE(proxy->index(pie.row(), CNombre).data().toString().isEmpty());
    EXPECT_EQ(proxy->Filas_Fuente(pie), proxy->Filas_Fuente(perro));

    // Empty values: the average over the weights there, once the view asks so.
    proxy->fijarIgnorarVacios(true);
    // Ignoring empty values, Rocky's missing weight leaves 42.5 / 2 = 21.25. Ave's only price is
    // Kiwi's empty one, so its sum is an invalid value rather than zero.
    EXPECT_TRUE(Mismo_Valor(proxy->Valor_Resumen(perro, media), 21.25));
    EXPECT_TRUE(Mismo_Valor(proxy->Valor_Resumen(Grupo(*proxy, "Ave"), importes), QVariant()));
}

TEST_F(PruebaVistas, LosPiesDeGrupoSeMuestranSegunSuModo)
{
    struct Caso
    {
        tModoPieGrupos modo;
        bool expandir;
        const char *filas;
    };
    // AlExpandir adds a footer only under expanded groups, Siempre under every group even when
    // collapsed, and Nunca never. The mode is set after grouping, so changing it must rebuild the
    // rows already listed.
    const Caso casos[] = {
        {tModoPieGrupos::AlExpandir, true, "G0:Ave(1) R:Kiwi P G0:Gato(2) R:Misi R:Nala P G0:Perro(3) R:Luna R:Max R:Rocky P"},
        {tModoPieGrupos::AlExpandir, false, "G0:Ave(1) G0:Gato(2) G0:Perro(3)"},
        {tModoPieGrupos::Siempre, false, "G0:Ave(1) P G0:Gato(2) P G0:Perro(3) P"},
        {tModoPieGrupos::Siempre, true, "G0:Ave(1) R:Kiwi P G0:Gato(2) R:Misi R:Nala P G0:Perro(3) R:Luna R:Max R:Rocky P"},
        {tModoPieGrupos::Nunca, true, "G0:Ave(1) R:Kiwi G0:Gato(2) R:Misi R:Nala G0:Perro(3) R:Luna R:Max R:Rocky"},
    };
    for (const Caso &c : casos) {
        auto modelo = Modelo_Mascotas();
        tModeloAgrupado *proxy = Proxy(modelo.get());
        proxy->fijarAgrupacion({CEspecie});
        proxy->fijarModoPieGrupos(c.modo);
        if (c.expandir)
            proxy->Expandir_Todo();
        EXPECT_EQ(Filas(*proxy), QString::fromUtf8(c.filas)) << int(c.modo) << " " << c.expandir;
    }
}

TEST_F(PruebaVistas, ExpandirYContraerInsertanYQuitanLasFilasDelGrupo)
{
    auto modelo = Modelo_Mascotas();
    tModeloAgrupado *proxy = Proxy(modelo.get());
    proxy->fijarModoPieGrupos(tModoPieGrupos::Nunca);
    proxy->fijarAgrupacion({CSexo, CEspecie});
    // Two levels, by sex and then by species. Groups start collapsed, so only the two level-0 rows
    // exist.
    ASSERT_EQ(Filas(*proxy), QStringLiteral("G0:Hembra(3) G0:Macho(3)"));

    QSignalSpy insertadas(proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy quitadas(proxy, &QAbstractItemModel::rowsRemoved);
    // Expanding Macho inserts its two level-1 children, Ave and Perro, as a single block: rows 2
    // to 3 in the signal's first and last arguments.
    proxy->Expandir(Grupo(*proxy, "Macho"));
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Hembra(3) G0:Macho(3) G1:Ave(1) G1:Perro(2)"));
    ASSERT_EQ(insertadas.count(), 1);
    EXPECT_EQ(insertadas.at(0).at(1).toInt(), 2);
    EXPECT_EQ(insertadas.at(0).at(2).toInt(), 3);

    // A nested group keeps its own state while its parent is collapsed and expanded again.
    proxy->Expandir(proxy->index(3, 0));
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Hembra(3) G0:Macho(3) G1:Ave(1) G1:Perro(2) R:Max R:Rocky"));
    // Collapsing Macho removes its two subgroups and two records in one signal, so last minus
    // first plus one is 4. The subgroup keeps its expanded state, so toggling Macho open again
    // brings Max and Rocky back.
    proxy->Contraer(Grupo(*proxy, "Macho"));
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Hembra(3) G0:Macho(3)"));
    ASSERT_EQ(quitadas.count(), 1);
    EXPECT_EQ(quitadas.at(0).at(2).toInt() - quitadas.at(0).at(1).toInt() + 1, 4);
    proxy->Alternar(proxy->index(1, 0));
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Hembra(3) G0:Macho(3) G1:Ave(1) G1:Perro(2) R:Max R:Rocky"));
    EXPECT_TRUE(proxy->estaExpandido(proxy->index(1, 0)));
    EXPECT_TRUE(proxy->index(1, 0).data(RolExpandido).toBool());

    // A record under a collapsed group has no row.
    EXPECT_FALSE(proxy->mapFromSource(modelo->index(0, CNombre)).isValid());
    EXPECT_EQ(proxy->mapFromSource(modelo->index(1, CNombre)).data().toString(), QStringLiteral("Max"));

    // Grupos_Expandidos records the expanded groups by their value paths, so Expandir_Grupos can
    // restore the same state after Contraer_Todo.
    const QList<QVariantList> expandidos = proxy->Grupos_Expandidos();
    proxy->Contraer_Todo();
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Hembra(3) G0:Macho(3)"));
    proxy->Expandir_Grupos(expandidos);
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Hembra(3) G0:Macho(3) G1:Ave(1) G1:Perro(2) R:Max R:Rocky"));
    proxy->Expandir_Todo();
    // Fully expanded, 2 top groups, 4 subgroups (Hembra: Gato, Perro; Macho: Ave, Perro) and 6
    // records make 12 rows. Numero_Grupos counts all 6 groups at both levels.
    EXPECT_EQ(proxy->rowCount(), 2 + 4 + 6);
    EXPECT_EQ(proxy->Numero_Grupos(), 6);
}

TEST_F(PruebaVistas, GruposSiempreExpandidosYExpandirAlAgrupar)
{
    auto modelo = Modelo_Mascotas();
    tModeloAgrupado *proxy = Proxy(modelo.get());
    proxy->fijarModoPieGrupos(tModoPieGrupos::Nunca);
    // With expand-on-grouping on, the new grouping opens every group: 3 species groups plus 6
    // records. A single group can still be collapsed; Gato's 2 records go, leaving 7.
    proxy->fijarExpandirAlAgrupar(true);
    proxy->fijarAgrupacion({CEspecie});
    EXPECT_EQ(proxy->rowCount(), 3 + 6) << "grouping expands every group";
    proxy->Contraer(Grupo(*proxy, "Gato"));
    EXPECT_EQ(proxy->rowCount(), 3 + 4);

    proxy->fijarExpandirAlAgrupar(false);
    // Always-expanded groups open every group at once and ignore Contraer and Contraer_Todo. A
    // later grouping by sex also comes open: 2 groups and 6 records.
    proxy->fijarGruposSiempreExpandidos(true);
    EXPECT_EQ(proxy->rowCount(), 3 + 6) << "every group opens at once";
    proxy->Contraer(Grupo(*proxy, "Gato"));
    proxy->Contraer_Todo();
    EXPECT_EQ(proxy->rowCount(), 3 + 6) << "groups that are always expanded do not collapse";
    proxy->fijarAgrupacion({CSexo});
    EXPECT_EQ(proxy->rowCount(), 2 + 6) << "a new grouping comes expanded";
}

TEST_F(PruebaVistas, LosCambiosDeLaFuenteMantienenGruposExpandidosYRegistrosSeguidos)
{
    auto modelo = Modelo_Mascotas();
    tModeloAgrupado *proxy = Proxy(modelo.get());
    proxy->fijarModoPieGrupos(tModoPieGrupos::Nunca);
    // A group-row sum on weight, checked after a value changes.
    proxy->fijarResumenes({{CPeso, tTipoResumen::Suma, tPosicionResumen::FilaGrupo}});
    proxy->fijarAgrupacion({CEspecie});
    // Only Perro is expanded, so Max is at row 4: Ave, Gato, Perro, Luna, Max.
    proxy->Expandir(Grupo(*proxy, "Perro"));
    ASSERT_EQ(Filas(*proxy), QStringLiteral("G0:Ave(1) G0:Gato(2) G0:Perro(3) R:Luna R:Max R:Rocky"));

    // A record whose grouped value changes moves to its new group; the current row follows it.
    const QPersistentModelIndex max = proxy->index(4, CNombre);
    ASSERT_EQ(max.data().toString(), QStringLiteral("Max"));
    proxy->Expandir(Grupo(*proxy, "Gato"));
    // Both the display text and RolValor change, and the grouping follows RolValor. Max then joins
    // Gato and lists first there, since records keep the source order (Max row 1, Misi row 2, Nala
    // row 4).
    modelo->item(1, CEspecie)->setText(QStringLiteral("Gato"));
    modelo->item(1, CEspecie)->setData(QStringLiteral("Gato"), RolValor);
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Ave(1) G0:Gato(3) R:Max R:Misi R:Nala G0:Perro(2) R:Luna R:Rocky"));
    ASSERT_TRUE(max.isValid());
    EXPECT_EQ(max.data().toString(), QStringLiteral("Max"));

    // A value that is summed: the group's total follows.
    modelo->item(0, CPeso)->setData(20.0, RolValor);
    EXPECT_TRUE(Mismo_Valor(proxy->Valor_Resumen(Grupo(*proxy, "Perro"), {CPeso, tTipoResumen::Suma, tPosicionResumen::FilaGrupo}), 20.0));

    // Rows in and out reload the groups; the expanded ones stay expanded.
    Agregar_Mascota(*modelo, {"Tico", "Ave", "Macho", 0.2, Dinero("8"), QDate(2023, 1, 2), "", Qt::green});
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Ave(2) G0:Gato(3) R:Max R:Misi R:Nala G0:Perro(2) R:Luna R:Rocky"));
    // Removing Luna (row 0) leaves Perro with Rocky only.
    modelo->removeRow(0);
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Ave(2) G0:Gato(3) R:Max R:Misi R:Nala G0:Perro(1) R:Rocky"));

    // Sorting the source orders the records inside their groups, not the groups (a group shows
    // the value of its first record: Nala's "gato" now).
    modelo->sort(CNombre, Qt::DescendingOrder);
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Ave(2) G0:gato(3) R:Nala R:Misi R:Max G0:Perro(1) R:Rocky"));
    // The header of a grouped column orders the groups.
    proxy->sort(CEspecie, Qt::DescendingOrder);
    EXPECT_EQ(Filas(*proxy), QStringLiteral("G0:Perro(1) R:Rocky G0:gato(3) R:Nala R:Misi R:Max G0:Ave(2)"));
}

TEST_F(PruebaVistas, AgruparYDesagruparColumnasEnSuSitio)
{
    auto modelo = Modelo_Mascotas();
    tModeloAgrupado *proxy = Proxy(modelo.get());
    // Agrupar_Columna appends by default. Given a position, it inserts there, moving a column that
    // is already grouped rather than adding it twice.
    proxy->Agrupar_Columna(CEspecie);
    proxy->Agrupar_Columna(CSexo);
    EXPECT_EQ(proxy->columnasAgrupadas(), (QVector<int>{CEspecie, CSexo}));
    proxy->Agrupar_Columna(CSexo, 0);
    EXPECT_EQ(proxy->columnasAgrupadas(), (QVector<int>{CSexo, CEspecie})) << "a grouped column moves";
    // Column 99 does not exist and must change nothing. fijarAgrupacion keeps only the first of
    // repeated columns and drops -1.
    proxy->Agrupar_Columna(99);
    proxy->fijarAgrupacion({CFecha, CFecha, -1});
    EXPECT_EQ(proxy->columnasAgrupadas(), (QVector<int>{CFecha})) << "unknown and repeated columns are left out";
    // Ungrouping the last column returns the proxy to the flat six rows.
    proxy->Desagrupar_Columna(CFecha);
    EXPECT_FALSE(proxy->agrupado());
    EXPECT_EQ(proxy->rowCount(), 6);
}

TEST_F(PruebaVistas, LosIndicesPasanPorLaAgrupacionYLosProxiesHastaLosRegistros)
{
    auto modelo = Modelo_Mascotas();
    // A Qt filter and sort sit between the pets and the grouping proxy. The pattern drops the row
    // named exactly Rocky, and names are sorted descending, so the proxy's source is filtrado, not
    // the pets model.
    QSortFilterProxyModel filtrado;
    filtrado.setSourceModel(modelo.get());
    filtrado.setFilterKeyColumn(CNombre);
    filtrado.setFilterRegularExpression(QRegularExpression(QStringLiteral("^(?!Rocky$)")));
    filtrado.sort(CNombre, Qt::DescendingOrder);
    tModeloAgrupado *proxy = Proxy(&filtrado);
    proxy->Agrupar_Columna(CEspecie);
    // Modelo_Fuente goes down one level per call and gives null for a model that is not a proxy.
    ASSERT_EQ(Modelo_Fuente(proxy), &filtrado);
    ASSERT_EQ(Modelo_Fuente(&filtrado), modelo.get());
    ASSERT_EQ(Modelo_Fuente(modelo.get()), nullptr);

    // Every group starts collapsed: a record has a row only once its group is expanded.
    for (int f = 0; f < modelo->rowCount(); ++f) {
        const QModelIndex registro = modelo->index(f, CPeso);
        const QString nombre = registro.siblingAtColumn(CNombre).data().toString();
        SCOPED_TRACE(nombre.toStdString());
        const bool filtrada = nombre == QStringLiteral("Rocky");
        // Collapsed on each pass so every record starts without a row. Without the third argument,
        // Indice_Desde_Fuente answers invalid for a hidden record. With it set, the groups on the
        // path are expanded and the record's row is returned at the same column, CPeso. Rocky,
        // being filtered out, gets no row either way.
        proxy->Contraer_Todo();
        EXPECT_FALSE(Indice_Desde_Fuente(registro, proxy).isValid());
        const QModelIndex fila = Indice_Desde_Fuente(registro, proxy, true);
        ASSERT_EQ(fila.isValid(), !filtrada);
        if (filtrada)
            continue;
        EXPECT_EQ(fila.column(), CPeso);
        EXPECT_EQ(proxy->tipoFila(fila), tTipoFilaAgrupada::Registro);
        // Indice_En_Fuente maps back through as many proxies as needed to reach the model it is
        // given, whether pets or filtrado.
        EXPECT_EQ(Indice_En_Fuente(fila, modelo.get()), registro);
        EXPECT_EQ(Indice_En_Fuente(fila, &filtrado), filtrado.mapFromSource(registro));
        // Grupo_De_Ruta takes the group values from the top level down; here there is one level,
        // the species value.
        const QModelIndex grupo = proxy->Grupo_De_Ruta({registro.siblingAtColumn(CEspecie).data(RolValor)});
        EXPECT_TRUE(proxy->estaExpandido(grupo));
        EXPECT_FALSE(Indice_En_Fuente(grupo, modelo.get()).isValid()) << "a group row is no record";
    }
    // A model outside the chain gives invalid indexes both ways. Asking for the model an index
    // already belongs to returns the index unchanged.
    QStandardItemModel otro(2, 2);
    EXPECT_FALSE(Indice_Desde_Fuente(otro.index(0, 0), proxy, true).isValid());
    EXPECT_FALSE(Indice_En_Fuente(proxy->index(0, 0), &otro).isValid());
    EXPECT_EQ(Indice_Desde_Fuente(modelo->index(1, 1), modelo.get()), modelo->index(1, 1));

    // The records in the order the groups list them, collapsed ones included.
    proxy->Contraer_Todo();
    QStringList nombres;
    // Orden_Registros gives filtrado rows in the order the groups list them, collapsed groups
    // included: Ave (Kiwi), Gato (Nala, Misi, descending by name), Perro (Max, Luna; Rocky is
    // filtered out).
    for (int f : proxy->Orden_Registros())
        nombres << filtrado.index(f, CNombre).data().toString();
    EXPECT_EQ(nombres.join(QLatin1Char(' ')), QStringLiteral("Kiwi Nala Misi Max Luna"));
}

// =============================================================================================
// A table view grouped: the grid as a window shows it (group-by box, view, footer, filter box)

namespace {

// The footer row under the table: the grid totals of each column, aligned with the header.
// (The program's own footer belongs to its table view; this one stands in for it here.)
class PieTotales : public QWidget
{
public:
    // Totals are computed over the source model, not the grouping proxy, so they cover every
    // record whatever is expanded.
    PieTotales(QTableView *vista, QAbstractItemModel *fuente, QWidget *padre)
        : QWidget(padre), m_vista(vista), m_fuente(fuente)
    {
        // One line of text plus 10 pixels for the frame drawn around each total.
        setFixedHeight(fontMetrics().height() + 10);
        // Hit testing for the footer. A point becomes a header column once the offset between this
        // widget and the table's viewport is taken away, so each footer cell answers with the
        // column drawn above it.
        Registrar_Zona(this, tZonaGrid::CeldaPie, [this](const QPoint &p) {
            return m_vista->horizontalHeader()->logicalIndexAt(p.x() - desplazamiento());
        });
        // Repaints when sections are resized or moved, since each total is drawn at its header
        // section's position.
        connect(vista->horizontalHeader(), &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(vista->horizontalHeader(), &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    }
    // The columns that have a total, with the kind of summary for each. Tests set it directly
    // before showing the window; columns not in the map draw nothing.
    QMap<int, tTipoResumen> totales;

protected:
    // The horizontal distance from this widget's left edge to the table viewport's left edge,
    // measured in the shared parent. Adding it to a section's viewport position gives the
    // section's x here. This needs the viewport to lie inside this widget's parent.
    int desplazamiento() const { return m_vista->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xEC, 0xEE, 0xF2));
        p.setPen(QColor(0xB0, 0xB6, 0xC0));
        p.drawLine(rect().topLeft(), rect().topRight());
        const QHeaderView *cabecera = m_vista->horizontalHeader();
        for (auto it = totales.constBegin(); it != totales.constEnd(); ++it) {
            const int c = it.key();
            // Hidden columns get no total box.
            if (cabecera->isSectionHidden(c))
                continue;
            QVector<QVariant> valores;
            // Each paint recomputes the total from the RolValor of every source row, keeping empty
            // values.
            for (int f = 0; f < m_fuente->rowCount(); ++f)
                valores << m_fuente->index(f, c).data(RolValor);
            const QVariant total = Calcular_Resumen(valores, it.value(), false);
            // Money and doubles are shown with two decimals in the locale, other results as plain
            // text. Texto_Resumen then adds the label.
            QString texto = total.userType() == qMetaTypeId<tMoneda>()
                                ? QLocale().toString(total.value<tMoneda>().Real(), 'f', 2)
                                : total.typeId() == QMetaType::Double ? QLocale().toString(total.toDouble(), 'f', 2)
                                                                      : total.toString();
            // The cell spans the section's width at its current viewport position, shifted by the
            // offset, so totals follow columns that are moved or scrolled. It leaves 2 pixels
            // above and below.
            const QRect celda(cabecera->sectionViewportPosition(c) + desplazamiento(), 2, cabecera->sectionSize(c), height() - 4);
            const QRect marco = celda.adjusted(2, 0, -3, -1);
            p.setPen(QColor(0xA8, 0xB0, 0xBC));
            p.setBrush(Qt::white);
            p.drawRect(marco);
            p.setPen(palette().color(QPalette::Text));
            // The name column is aligned left and every other total right.
            p.drawText(marco.adjusted(4, 0, -4, 0), (c == CNombre ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                       Texto_Resumen(it.value(), texto));
        }
    }

private:
    QTableView *m_vista;
    QAbstractItemModel *m_fuente;
};

// A window laid out like a grid form: the group-by box on top, the table in the middle, and the
// totals footer and filter box below. modelo is declared before ventana, so the window and the
// views it owns are destroyed before the model they show. The child widgets are owned by ventana.
struct GridAgrupado
{
    std::unique_ptr<QStandardItemModel> modelo;
    QWidget ventana;
    tCajaAgrupacion *caja;
    QTableView *vista;
    PieTotales *pie;
    tCajaFiltro *filtro;
    tAgrupacion *agrupacion;
    tOpcionesVista opciones;
    tCriterioFiltro criterio;

    explicit GridAgrupado(bool conFotos = false) : modelo(Modelo_Mascotas(conFotos))
    {
        // A fixed font for every child, so header heights, row heights and footer height come from
        // the same metrics on each run.
        ventana.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        caja = new tCajaAgrupacion(&ventana);
        vista = new QTableView(&ventana);
        vista->setObjectName(QStringLiteral("GrdPrueba"));
        vista->setModel(modelo.get());
        vista->setSelectionBehavior(QAbstractItemView::SelectRows);
        vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
        vista->verticalHeader()->setDefaultSectionSize(22);
        // A narrow, fixed row indicator, which the hit test finds as tZonaGrid::Indicador at x =
        // 3.
        vista->verticalHeader()->setFixedWidth(14);
        vista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        vista->horizontalHeader()->setStretchLastSection(false);
        // Sections are movable, which the tests that drag or move header sections need.
        vista->horizontalHeader()->setSectionsMovable(true);
        // The picture column starts hidden. The layout round trip shows it to check that
        // visibility is restored.
        vista->setColumnHidden(CFoto, true);
        // Created once the view has its model. From then on the view shows the grouping proxy,
        // g.proxy(), whose indexes the tests pass to visualRect and setCurrentIndex.
        agrupacion = new tAgrupacion(vista, caja, &ventana);
        // The footer is given the pets model directly, not the proxy.
        pie = new PieTotales(vista, modelo.get(), &ventana);
        filtro = new tCajaFiltro(&ventana);
        // The filter box reads and writes the criterio member through these callbacks, and takes
        // its fields and titles from the pets model. Nothing here applies the criterion to the
        // rows, so the tests check criterio itself.
        filtro->Enlazar([this] { return criterio; }, [this](const tCriterioFiltro &c) { criterio = c; },
                        [this] { return Campos_Filtro(modelo.get()); },
                        [this](const QString &campo) { return Titulo_Campo(modelo.get(), campo); });
        auto *capas = new QVBoxLayout(&ventana);
        capas->setContentsMargins(0, 0, 0, 0);
        capas->setSpacing(0);
        capas->addWidget(caja);
        capas->addWidget(vista, 1);
        capas->addWidget(pie);
        capas->addWidget(filtro);
        ventana.resize(760, 440);
        // Column widths in Col order.
        const int anchos[NumCols] = {110, 90, 80, 92, 92, 92, 190, 60};
        for (int c = 0; c < NumCols; ++c)
            vista->setColumnWidth(c, anchos[c]);
    }
    void Mostrar()
    {
        ventana.show();
        // Waits until the window is on screen, then handles pending events, so queries that depend
        // on geometry, such as visualRect, return final values.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&ventana));
        QApplication::processEvents();
    }
    tModeloAgrupado *proxy() const { return agrupacion->modelo(); }
    // Describes the table for Guardar_Diseno and Restaurar_Diseno: the header, the pets model, the
    // grouping, and the opciones member, which a restore writes into. The last field stays empty
    // here; one test fills it as alAplicarOpciones.
    tVistaDiseno diseno()
    {
        return {vista->horizontalHeader(), modelo.get(), agrupacion, &opciones, {}};
    }
    // Maps a point of a child widget into window coordinates, which is what Zona_Grid takes.
    QPoint En_Ventana(QWidget *w, const QPoint &p) const { return w->mapTo(const_cast<QWidget *>(&ventana), p); }
};

// Sends a mouse event straight to the widget with sendEvent, bypassing QTest, so a move can carry
// a held left button. Only presses and releases name the left button as the event's button; moves
// name none.
void Enviar_Raton(QWidget *destino, QEvent::Type tipo, const QPoint &punto, Qt::MouseButtons botones)
{
    QMouseEvent evento(tipo, punto, destino->mapToGlobal(punto), tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       botones, Qt::NoModifier);
    QApplication::sendEvent(destino, &evento);
}

// Simulates dropping a header column on the group-by box, with the column number as the MIME
// payload, under the grid's own format by default. If the drag-enter is refused, it returns false
// and sends no drop; otherwise it returns whether the drop was accepted.
bool Soltar_Columna(tCajaAgrupacion *caja, int columna, const QPoint &punto, const QString &formato = QString::fromLatin1(kMimeColumnaGrid))
{
    QMimeData mime;
    mime.setData(formato, QByteArray::number(columna));
    QDragEnterEvent entrar(punto, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caja, &entrar);
    if (!entrar.isAccepted())
        return false;
    QDropEvent soltar(QPointF(punto), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(caja, &soltar);
    return soltar.isAccepted();
}

} // namespace

TEST_F(PruebaVistas, LasFilasDeGrupoOcupanTodoElAnchoDesdeLaPrimeraColumnaMostrada)
{
    GridAgrupado g;
    g.Mostrar();
    // Each group row spans all NumCols columns, starting at the first visible one, so its visual
    // rect covers the whole header length less one pixel.
    g.agrupacion->Agrupar_Columna(CEspecie);
    const QHeaderView *cabecera = g.vista->horizontalHeader();
    for (const QModelIndex &grupo : g.proxy()->Filas_Grupo()) {
        EXPECT_EQ(g.vista->columnSpan(grupo.row(), CNombre), NumCols);
        EXPECT_EQ(g.vista->visualRect(grupo).width(), cabecera->length() - 1);
    }
    // Moving another column to the front: the group rows start there.
    g.vista->horizontalHeader()->moveSection(cabecera->visualIndex(CPeso), 0);
    EXPECT_EQ(g.agrupacion->primeraColumnaVisible(), int(CPeso));
    const QModelIndex primero = g.proxy()->Filas_Grupo().first();
    EXPECT_EQ(g.vista->columnSpan(primero.row(), CPeso), NumCols);
    EXPECT_EQ(g.vista->visualRect(g.proxy()->index(primero.row(), CPeso)).left(), 0);
    EXPECT_EQ(g.vista->visualRect(g.proxy()->index(primero.row(), CPeso)).width(), cabecera->length() - 1);
    // Hiding it: the next column shown takes over (by the next paint at the latest).
    g.vista->setColumnHidden(CPeso, true);
    // A repaint is forced because, after a column is hidden, the span may only move on the next
    // paint.
    g.vista->viewport()->repaint();
    EXPECT_EQ(g.agrupacion->primeraColumnaVisible(), int(CNombre));
    EXPECT_EQ(g.vista->columnSpan(primero.row(), CNombre), NumCols);
    // Expanding adds record rows under the groups, which keep their spans.
    g.agrupacion->Expandir_Todo();
    for (const QModelIndex &grupo : g.proxy()->Filas_Grupo())
        EXPECT_EQ(g.vista->columnSpan(grupo.row(), CNombre), NumCols);
    EXPECT_EQ(g.vista->columnSpan(1, CNombre), 1) << "records are not spanned";
}

TEST_F(PruebaVistas, ClicEnElBotonDobleClicYTeclasExpandenYContraenGrupos)
{
    GridAgrupado g;
    g.Mostrar();
    g.proxy()->fijarModoPieGrupos(tModoPieGrupos::Nunca);
    g.agrupacion->Agrupar_Columna(CEspecie);
    ASSERT_EQ(Filas(*g.proxy()), QStringLiteral("G0:Ave(1) G0:Gato(2) G0:Perro(3)"));
    QWidget *vp = g.vista->viewport();

    const QRect gato = g.vista->visualRect(Grupo(*g.proxy(), "Gato"));
    // Rect_Expansor gives the expander button inside a level-0 group rect, and clicking it expands
    // Gato.
    QTest::mouseClick(vp, Qt::LeftButton, {}, Rect_Expansor(gato, 0).center());
    EXPECT_EQ(Filas(*g.proxy()), QStringLiteral("G0:Ave(1) G0:Gato(2) R:Misi R:Nala G0:Perro(3)"));
    // A single click on the text only selects the group.
    const QRect perro = g.vista->visualRect(Grupo(*g.proxy(), "Perro"));
    // A single click on the text only selects the group, so there are still 5 rows: Ave, Gato,
    // Misi, Nala, Perro.
    QTest::mouseClick(vp, Qt::LeftButton, {}, perro.center());
    EXPECT_EQ(g.proxy()->rowCount(), 5);
    EXPECT_EQ(g.vista->currentIndex().row(), Grupo(*g.proxy(), "Perro").row());
    QTest::mouseDClick(vp, Qt::LeftButton, {}, perro.center());
    EXPECT_EQ(Filas(*g.proxy()), QStringLiteral("G0:Ave(1) G0:Gato(2) R:Misi R:Nala G0:Perro(3) R:Luna R:Max R:Rocky"));

    g.vista->setFocus();
    g.vista->setCurrentIndex(Grupo(*g.proxy(), "Gato"));
    // Minus collapses the current group and plus expands it again: 3 groups plus Gato's 2 and
    // Perro's 3 records make 8.
    QTest::keyClick(g.vista, Qt::Key_Minus);
    EXPECT_EQ(Filas(*g.proxy()), QStringLiteral("G0:Ave(1) G0:Gato(2) G0:Perro(3) R:Luna R:Max R:Rocky"));
    QTest::keyClick(g.vista, Qt::Key_Plus);
    EXPECT_EQ(g.proxy()->rowCount(), 8);
    g.vista->setCurrentIndex(Grupo(*g.proxy(), "Ave"));
    // On a group row, Right expands it (Kiwi added, 9 rows) and Left collapses it (back to 8).
    QTest::keyClick(g.vista, Qt::Key_Right);
    EXPECT_EQ(g.proxy()->rowCount(), 9);
    QTest::keyClick(g.vista, Qt::Key_Left);
    EXPECT_EQ(g.proxy()->rowCount(), 8);
    // On a record the keys move as always.
    g.vista->setCurrentIndex(g.proxy()->index(2, CNombre));
    QTest::keyClick(g.vista, Qt::Key_Right);
    EXPECT_EQ(g.proxy()->rowCount(), 8);
    EXPECT_EQ(g.vista->currentIndex().column(), int(CEspecie));
}

TEST_F(PruebaVistas, OcultarColumnasAgrupadasLasQuitaYDesagruparLasDevuelve)
{
    GridAgrupado g;
    // Hiding grouped columns is off until set. Switching it on hides columns already grouped and
    // those grouped later; ungrouping shows a column again, and switching the option off shows
    // them all.
    g.agrupacion->Agrupar_Columna(CEspecie);
    EXPECT_FALSE(g.vista->isColumnHidden(CEspecie)) << "shown while the option is off";
    g.agrupacion->fijarOcultarColumnasAgrupadas(true);
    EXPECT_TRUE(g.vista->isColumnHidden(CEspecie));
    g.agrupacion->Agrupar_Columna(CSexo);
    EXPECT_TRUE(g.vista->isColumnHidden(CSexo));
    g.agrupacion->Desagrupar_Columna(CEspecie);
    EXPECT_FALSE(g.vista->isColumnHidden(CEspecie));
    EXPECT_TRUE(g.vista->isColumnHidden(CSexo));
    g.agrupacion->fijarOcultarColumnasAgrupadas(false);
    EXPECT_FALSE(g.vista->isColumnHidden(CSexo));
}

TEST_F(PruebaVistas, SoltarUnaCabeceraEnLaCajaAgrupaEnElSitioDondeCae)
{
    GridAgrupado g;
    g.Mostrar();
    tCajaAgrupacion *caja = g.caja;
    // Drop points: near the left edge puts Sex first, and near the right edge appends Species.
    EXPECT_TRUE(Soltar_Columna(caja, CSexo, QPoint(20, caja->height() / 2)));
    EXPECT_EQ(g.proxy()->columnasAgrupadas(), (QVector<int>{CSexo}));
    EXPECT_TRUE(Soltar_Columna(caja, CEspecie, QPoint(caja->width() - 10, caja->height() / 2)));
    EXPECT_EQ(g.proxy()->columnasAgrupadas(), (QVector<int>{CSexo, CEspecie}));
    // Dropping a grouped column before the first button moves it there.
    EXPECT_TRUE(Soltar_Columna(caja, CEspecie, caja->Rect_Columna(CSexo).topLeft() + QPoint(2, 2)));
    EXPECT_EQ(g.proxy()->columnasAgrupadas(), (QVector<int>{CEspecie, CSexo}));
    // Something that is not a column is refused.
    EXPECT_FALSE(Soltar_Columna(caja, CPeso, QPoint(5, 5), QStringLiteral("text/plain")));
    EXPECT_FALSE(Soltar_Columna(caja, 99, QPoint(5, 5)));
    EXPECT_EQ(g.proxy()->columnasAgrupadas(), (QVector<int>{CEspecie, CSexo}));
    // The box grows a step for each level.
    EXPECT_GT(caja->sizeHint().height(), tCajaAgrupacion().sizeHint().height());
}

TEST_F(PruebaVistas, LosBotonesDeLaCajaCambianElOrdenOQuitanLaAgrupacion)
{
    GridAgrupado g;
    g.Mostrar();
    g.agrupacion->Agrupar_Columna(CEspecie);
    g.agrupacion->Agrupar_Columna(CSexo);
    QApplication::processEvents();
    // Rect_Columna gives a button's rect in the box, and Columna_En answers -1 for empty space.
    const QRect especie = g.caja->Rect_Columna(CEspecie);
    ASSERT_FALSE(especie.isEmpty());
    EXPECT_EQ(g.caja->Columna_En(especie.center()), int(CEspecie));
    EXPECT_EQ(g.caja->Columna_En(QPoint(g.caja->width() - 2, 2)), -1);
    // A click 10 pixels left of the button's centre changes the group order to descending. A click
    // 8 pixels inside its right edge removes the column from the grouping, leaving Sex.
    QTest::mouseClick(g.caja, Qt::LeftButton, {}, especie.center() - QPoint(10, 0));
    EXPECT_EQ(g.proxy()->ordenGrupo(CEspecie), Qt::DescendingOrder);
    QTest::mouseClick(g.caja, Qt::LeftButton, {}, QPoint(especie.right() - 8, especie.center().y()));
    EXPECT_EQ(g.proxy()->columnasAgrupadas(), (QVector<int>{CSexo}));
}

TEST_F(PruebaVistas, ArrastrarUnaCabeceraHaciaArribaLaLlevaALaCaja)
{
    GridAgrupado g;
    g.Mostrar();
    QList<int> arrastradas;
    // A callback that records the columns handed to arrastrarColumna.
    g.agrupacion->arrastrarColumna = [&](int columna) { arrastradas << columna; };
    QHeaderView *cabecera = g.vista->horizontalHeader();
    QWidget *vp = cabecera->viewport();
    const QPoint centro(cabecera->sectionViewportPosition(CEspecie) + cabecera->sectionSize(CEspecie) / 2, cabecera->height() / 2);
    Enviar_Raton(vp, QEvent::MouseButtonPress, centro, Qt::LeftButton);
    // A 4-pixel move along the header stays a section move and must not reach the callback.
    Enviar_Raton(vp, QEvent::MouseMove, centro + QPoint(4, 0), Qt::LeftButton);
    EXPECT_TRUE(arrastradas.isEmpty()) << "moving along the header still moves sections";
    // Moving 30 pixels above the header hands Species to the callback once, and the section keeps
    // its place.
    Enviar_Raton(vp, QEvent::MouseMove, QPoint(centro.x(), -30), Qt::LeftButton);
    EXPECT_EQ(arrastradas, (QList<int>{CEspecie}));
    EXPECT_EQ(cabecera->visualIndex(CEspecie), int(CEspecie)) << "the header did not move the section";
}

// =============================================================================================
// Layouts as INI bytes

namespace {

// Compares the per-column layouts pairwise by position in the list. Width is compared only for
// visible columns, sort order only for sorted ones and group order only for grouped ones, so
// values that do not apply may differ. ASSERT_EQ here returns only from this helper, not from the
// calling test.
void Comparar_Columnas(const tDisenoVista &a, const tDisenoVista &b, const char *donde)
{
    ASSERT_EQ(a.columnas.size(), b.columnas.size()) << donde;
    for (int i = 0; i < a.columnas.size(); ++i) {
        const tColumnaDiseno &x = a.columnas[i], &y = b.columnas[i];
        SCOPED_TRACE(std::string(donde) + " column " + x.campo.toStdString());
        EXPECT_EQ(x.campo, y.campo);
        EXPECT_EQ(x.posicion, y.posicion);
        EXPECT_EQ(x.visible, y.visible);
        if (x.visible) {
            EXPECT_EQ(x.ancho, y.ancho);
        }
        EXPECT_EQ(x.indiceOrden, y.indiceOrden);
        if (x.indiceOrden >= 0) {
            EXPECT_EQ(x.orden, y.orden);
        }
        EXPECT_EQ(x.indiceGrupo, y.indiceGrupo);
        if (x.indiceGrupo >= 0) {
            EXPECT_EQ(x.ordenGrupo, y.ordenGrupo);
        }
        EXPECT_EQ(x.resumen, y.resumen);
        EXPECT_EQ(x.alineacionPie, y.alineacionPie);
    }
}

QByteArray Cambiar_Linea(const QByteArray &ini, const QByteArray &empieza, const QByteArray &nueva)
{
    // Replaces every line that starts with the given prefix, in any section, and keeps the rest
    // byte for byte. It is used to damage one key of a good layout.
    QList<QByteArray> lineas = ini.split('\n');
    for (QByteArray &l : lineas)
        if (l.startsWith(empieza))
            l = nueva;
    return lineas.join('\n');
}

} // namespace

TEST_F(PruebaVistas, GuardarYRestaurarUnaTablaDevuelveOrdenAnchosVisibilidadOrdenacionYAgrupacion)
{
    // The source table has moved, resized, hidden and shown columns; a descending name sort on
    // both the indicator and the model; two grouping levels; summaries; footers always shown; and
    // every option changed from its default.
    GridAgrupado origen;
    QHeaderView *cabecera = origen.vista->horizontalHeader();
    cabecera->moveSection(cabecera->visualIndex(CPeso), 0);
    cabecera->moveSection(cabecera->visualIndex(CFecha), 2);
    cabecera->resizeSection(CNombre, 141);
    cabecera->resizeSection(CImporte, 77);
    origen.vista->setColumnHidden(CNotas, true);
    origen.vista->setColumnHidden(CFoto, false);
    cabecera->setSortIndicatorShown(true);
    cabecera->setSortIndicator(CNombre, Qt::DescendingOrder);
    origen.modelo->sort(CNombre, Qt::DescendingOrder);
    // The group order is set before grouping, as in the proxy tests.
    origen.proxy()->fijarOrdenGrupo(CEspecie, Qt::DescendingOrder);
    origen.agrupacion->Agrupar_Columna(CEspecie);
    origen.agrupacion->Agrupar_Columna(CSexo);
    origen.proxy()->fijarResumenes({{CNombre, tTipoResumen::Cuenta, tPosicionResumen::FilaGrupo},
                                    {CPeso, tTipoResumen::Suma, tPosicionResumen::PieGrupo}});
    origen.proxy()->fijarModoPieGrupos(tModoPieGrupos::Siempre);
    origen.agrupacion->fijarOcultarColumnasAgrupadas(true);
    origen.agrupacion->fijarGruposSiempreExpandidos(true);
    origen.opciones.levelActive = 1;
    origen.opciones.indicator = false;
    origen.opciones.gridLines = 2;
    origen.opciones.cellAutoHeight = false;
    origen.opciones.cellTextMaxLineCount = 5;
    origen.opciones.cellHints = false;
    origen.opciones.previewField = QStringLiteral("mNotas");
    origen.opciones.previewMaxLineCount = 10;
    origen.opciones.navigator = false;
    origen.opciones.headerAutoHeight = true;
    // Diseno_Tabla captures the layout as data before saving, for a column-by-column comparison
    // with the restored table.
    const tDisenoVista antes = Diseno_Tabla(origen.diseno());
    const QByteArray bytes = Guardar_Diseno(origen.diseno());
    ASSERT_FALSE(bytes.isEmpty());

    GridAgrupado destino;
    int aplicadas = 0;
    tVistaDiseno vista = destino.diseno();
    // Counts how many times the restore applies options; it must be once.
    vista.alAplicarOpciones = [&] { ++aplicadas; };
    QString error;
    ASSERT_TRUE(Restaurar_Diseno(vista, bytes, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(aplicadas, 1);

    const tDisenoVista despues = Diseno_Tabla(destino.diseno());
    Comparar_Columnas(antes, despues, "restored table");
    QHeaderView *restaurada = destino.vista->horizontalHeader();
    for (int c = 0; c < NumCols; ++c) {
        EXPECT_EQ(restaurada->visualIndex(c), cabecera->visualIndex(c)) << kCampos[c];
        EXPECT_EQ(restaurada->isSectionHidden(c), cabecera->isSectionHidden(c)) << kCampos[c];
    }
    EXPECT_TRUE(restaurada->isSectionHidden(CEspecie)) << "grouped and hidden";
    EXPECT_EQ(restaurada->sectionSize(CNombre), 141);
    EXPECT_EQ(restaurada->sectionSize(CImporte), 77);
    EXPECT_EQ(restaurada->sortIndicatorSection(), int(CNombre));
    EXPECT_EQ(restaurada->sortIndicatorOrder(), Qt::DescendingOrder);
    // The restore sorts the records too: by name descending, Rocky is first.
    EXPECT_EQ(destino.modelo->index(0, CNombre).data().toString(), QStringLiteral("Rocky")) << "the records were sorted";
    EXPECT_EQ(destino.proxy()->columnasAgrupadas(), (QVector<int>{CEspecie, CSexo}));
    EXPECT_EQ(destino.proxy()->ordenGrupo(CEspecie), Qt::DescendingOrder);
    EXPECT_EQ(destino.proxy()->resumenes(), origen.proxy()->resumenes());
    EXPECT_EQ(destino.proxy()->modoPieGrupos(), tModoPieGrupos::Siempre);
    EXPECT_TRUE(destino.agrupacion->gruposSiempreExpandidos());
    EXPECT_TRUE(destino.agrupacion->ocultarColumnasAgrupadas());
    // The same grouped rows, footers and expansion as the source.
    EXPECT_EQ(Filas(*destino.proxy()), Filas(*origen.proxy()));

    // The options expected after the restore: the source's, plus the ones derived on restore.
    tOpcionesVista esperadas = origen.opciones;
    esperadas.personalizacionRapida = false; // follows the indicator
    esperadas.headerHints = false;           // follows the cell hints
    esperadas.groupsAlwaysExpanded = true;
    esperadas.columnHidingOnGrouping = true;
    EXPECT_TRUE(destino.opciones == esperadas);
    EXPECT_EQ(destino.opciones.gridLines, 2);
    EXPECT_EQ(destino.opciones.previewField, QStringLiteral("mNotas"));
}

TEST_F(PruebaVistas, ElIniLlevaLasClavesDeLaVistaYDeCadaColumna)
{
    GridAgrupado tabla;
    // Each key is looked for as text with its '='. NombreColumna appears once per column, NumCols
    // times.
    const QString ini = QString::fromUtf8(Guardar_Diseno(tabla.diseno()));
    for (const char *clave : {"LevelActive=", "Indicator=", "ColumnAutoWidth=", "CellEndEllipsis=", "CellAutoHeight=",
                              "CellTextMaxLineCount=", "GridLines=", "CellHints=", "PreviewField=",
                              "PreviewMaxLineCount=", "ColumnFiltering=", "GroupsAlwaysExpanded=", "CellSelect=",
                              "InvertSelect=", "EmptyRows=", "ColumnHidingOnGrouping=", "SumariosNoVacios=",
                              "Navigator=", "HeaderAutoHeight=", "NombreColumna=", "FooterAlignmentHorz="})
        EXPECT_TRUE(ini.contains(QString::fromLatin1(clave))) << clave;
    EXPECT_EQ(ini.count(QStringLiteral("NombreColumna=")), NumCols);
    EXPECT_TRUE(ini.contains(QStringLiteral("NombreColumna=sEspecie")));

    auto modelo = Modelo_Mascotas();
    tVistaFichas fichas;
    fichas.setModel(modelo.get());
    // A card view's layout has the per-column keys and EmptyRows, but no footer alignment.
    const QString deFichas = QString::fromUtf8(Guardar_Diseno(fichas, tOpcionesVista()));
    EXPECT_TRUE(deFichas.contains(QStringLiteral("NombreColumna=")));
    EXPECT_FALSE(deFichas.contains(QStringLiteral("FooterAlignmentHorz="))) << "a table view's key only";
    EXPECT_TRUE(deFichas.contains(QStringLiteral("EmptyRows=")));
}

TEST_F(PruebaVistas, UnDisenoDanadoODeOtraVistaNoCambiaNadaYDiceQuePasa)
{
    GridAgrupado fuente;
    // Good bytes to damage line by line, plus a layout carrying a filter, so that a Filter key
    // exists to damage.
    const QByteArray buenos = Guardar_Diseno(fuente.diseno());
    tDisenoVista conFiltro;
    conFiltro.conFiltro = true;
    conFiltro.filtro.Agregar(tNodoFiltro::Condicion(QStringLiteral("sNombre"), tOperadorFiltro::Igual, {QStringLiteral("Luna")}));
    const QByteArray filtrados = Escribir_Diseno_Ini(conFiltro);
    struct Caso
    {
        const char *nombre;
        QByteArray bytes;
    };
    // Each case is a different kind of damage: no bytes, non-INI bytes, another program's INI, a
    // wrong format mark, a non-number, grid lines out of range, an unknown summary kind on the
    // first column, an absurd column count, and a broken filter text. All must be refused with the
    // same message.
    const Caso casos[] = {
        {"no bytes", QByteArray()},
        {"not an INI file", QByteArray("\x01\x02 not a layout at all \xff")},
        {"another program's INI", QByteArray("[General]\nfoo=bar\n")},
        {"another format", Cambiar_Linea(buenos, "Formato=", "Formato=Otro")},
        {"a number that is not one", Cambiar_Linea(buenos, "GridLines=", "GridLines=abc")},
        {"grid lines out of range", Cambiar_Linea(buenos, "GridLines=", "GridLines=7")},
        {"a summary kind out of range", Cambiar_Linea(buenos, "1\\Summary=", "1\\Summary=42")},
        {"a column count beyond reason", Cambiar_Linea(buenos, "size=", "size=99999")},
        {"a damaged filter", Cambiar_Linea(filtrados, "Filter=", "Filter={broken")},
    };
    for (const Caso &c : casos) {
        GridAgrupado g;
        g.vista->horizontalHeader()->resizeSection(CNombre, 133);
        g.agrupacion->Agrupar_Columna(CSexo);
        g.opciones.gridLines = 3;
        const tDisenoVista antes = Diseno_Tabla(g.diseno());
        QString error;
        EXPECT_FALSE(Restaurar_Diseno(g.diseno(), c.bytes, error)) << c.nombre;
        EXPECT_EQ(error, QStringLiteral("The stored layout is damaged or was not written by this program.")) << c.nombre;
        Comparar_Columnas(antes, Diseno_Tabla(g.diseno()), c.nombre);
        EXPECT_EQ(g.opciones.gridLines, 3) << c.nombre;
        EXPECT_EQ(g.proxy()->columnasAgrupadas(), (QVector<int>{CSexo})) << c.nombre;
    }

    // A layout of a card view does not go into a table view.
    auto modelo = Modelo_Mascotas();
    tVistaFichas fichas;
    fichas.setModel(modelo.get());
    GridAgrupado tabla;
    QString error;
    // A card layout is well formed, so it is refused with a different message, one naming the kind
    // of view.
    EXPECT_FALSE(Restaurar_Diseno(tabla.diseno(), Guardar_Diseno(fichas, tOpcionesVista()), error));
    EXPECT_EQ(error, QStringLiteral("The stored layout belongs to another kind of view."));
}

TEST_F(PruebaVistas, LasColumnasSeReconocenPorSuCampoAunqueElDisenoCambie)
{
    // Makes a one-row model whose header titles and field names are the given strings.
    auto hacer = [](const QStringList &campos) {
        auto m = std::make_unique<QStandardItemModel>(1, int(campos.size()));
        for (int c = 0; c < campos.size(); ++c) {
            m->setHeaderData(c, Qt::Horizontal, campos[c]);
            m->setHeaderData(c, Qt::Horizontal, campos[c], RolNombreCampo);
        }
        return m;
    };
    auto viejo = hacer({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QTableView vistaVieja;
    vistaVieja.setModel(viejo.get());
    // Old layout: C moved to the front (C A B), and A, logical column 0, set 123 pixels wide.
    vistaVieja.horizontalHeader()->moveSection(2, 0); // C A B
    vistaVieja.setColumnWidth(0, 123);
    const QByteArray bytes = Guardar_Diseno(tVistaDiseno{vistaVieja.horizontalHeader(), viejo.get(), nullptr, nullptr, {}});

    // A newer design: D added, the columns in another order.
    auto nuevo = hacer({QStringLiteral("a"), QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("C")});
    QTableView vistaNueva;
    vistaNueva.setModel(nuevo.get());
    QString error;
    ASSERT_TRUE(Restaurar_Diseno(tVistaDiseno{vistaNueva.horizontalHeader(), nuevo.get(), nullptr, nullptr, {}}, bytes, error));
    QStringList orden;
    for (int v = 0; v < 4; ++v)
        orden << nuevo->headerData(vistaNueva.horizontalHeader()->logicalIndex(v), Qt::Horizontal).toString();
    // Columns are matched by field: C, a and B take their stored order, and D, which has no entry,
    // ends last.
    EXPECT_EQ(orden, (QStringList{QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(vistaNueva.columnWidth(0), 123) << "field names match without regard to case";
    // Numero_Elementos counts the model's columns; no header is needed for that.
    EXPECT_EQ(Numero_Elementos(tVistaDiseno{nullptr, nuevo.get(), nullptr, nullptr, {}}), 4);
}

TEST_F(PruebaVistas, OpcionesQueSeRestauranConSusReglas)
{
    struct Caso
    {
        int guardado, actual, esperado;
    };
    // For previewMaxLineCount, a stored -1 leaves the current value (5 stays 5), and any other
    // stored value replaces it, 0 included (20 becomes 0).
    for (const Caso &c : {Caso{-1, 5, 5}, Caso{10, 5, 10}, Caso{0, 20, 0}}) {
        GridAgrupado origen, destino;
        origen.opciones.previewMaxLineCount = c.guardado;
        destino.opciones.previewMaxLineCount = c.actual;
        QString error;
        ASSERT_TRUE(Restaurar_Diseno(destino.diseno(), Guardar_Diseno(origen.diseno()), error));
        EXPECT_EQ(destino.opciones.previewMaxLineCount, c.esperado) << "stored " << c.guardado;
    }
    // The restored personalizacionRapida follows the stored indicator, and headerHints follows the
    // stored cellHints, whatever the target had before.
    for (bool valor : {false, true}) {
        GridAgrupado origen, destino;
        origen.opciones.indicator = valor;
        origen.opciones.cellHints = valor;
        destino.opciones.personalizacionRapida = !valor;
        destino.opciones.headerHints = !valor;
        QString error;
        ASSERT_TRUE(Restaurar_Diseno(destino.diseno(), Guardar_Diseno(origen.diseno()), error));
        EXPECT_EQ(destino.opciones.personalizacionRapida, valor);
        EXPECT_EQ(destino.opciones.headerHints, valor);
    }
}

TEST_F(PruebaVistas, ElCriterioDeFiltroViajaComoTextoConTodosSusTiposDeValor)
{
    tCriterioFiltro c;
    // A criterion switched off, to check that the flag survives the text form.
    c.activo = false;
    // A like pattern with characters that need quoting or escaping in text: single and double
    // quotes, a backslash and a non-ASCII letter.
    c.Agregar(tNodoFiltro::Condicion(QStringLiteral("sNombre"), tOperadorFiltro::Como, {QStringLiteral("L%'\"\\ñ")}));
    // An or-group holding one condition for each kind of value: dates, money with four decimals, a
    // double, 64-bit integers (9007199254740993 cannot be held exactly by a double), a bool, a
    // time, a date-time, a list value with its display text, and a condition with no value.
    c.Agregar(tNodoFiltro::Grupo(
        tEnlaceFiltro::O,
        {tNodoFiltro::Condicion(QStringLiteral("Fecha"), tOperadorFiltro::Entre, {QDate(2020, 1, 1), QDate(2021, 12, 31)}),
         tNodoFiltro::Condicion(QStringLiteral("Importe"), tOperadorFiltro::Mayor, {Dinero("12.3456")}),
         tNodoFiltro::Condicion(QStringLiteral("Peso"), tOperadorFiltro::MenorIgual, {2.5}),
         tNodoFiltro::Condicion(QStringLiteral("Entero"), tOperadorFiltro::EnLista, {qint64(1), qint64(9007199254740993)}),
         tNodoFiltro::Condicion(QStringLiteral("fActivo"), tOperadorFiltro::Igual, {true}),
         tNodoFiltro::Condicion(QStringLiteral("Hora"), tOperadorFiltro::Distinto, {QTime(8, 30, 15)}),
         tNodoFiltro::Condicion(QStringLiteral("Momento"), tOperadorFiltro::Menor, {QDateTime(QDate(2021, 3, 1), QTime(8, 30))}),
         tNodoFiltro::Condicion(QStringLiteral("sSexo"), tOperadorFiltro::EnLista, {QStringLiteral("M")}, {QStringLiteral("Macho")}),
         tNodoFiltro::Condicion(QStringLiteral("mNotas"), tOperadorFiltro::EsNulo)},
        true));
    tCriterioFiltro leido;
    // Writes the criterion as text and reads it back; equality covers the whole tree.
    ASSERT_TRUE(Criterio_De_Texto(Criterio_A_Texto(c), leido));
    EXPECT_TRUE(leido == c);
    EXPECT_FALSE(leido.activo);
    // The second child of the root is the or-group. Its second child is the money condition, and
    // its fourth is the integer list.
    const tNodoFiltro &importe = leido.raiz.hijos[1].hijos[1];
    EXPECT_EQ(importe.valores.value(0).value<tMoneda>().Diezmilesimas(), 123456) << "money exactly";
    EXPECT_EQ(leido.raiz.hijos[1].hijos[3].valores.value(1).toLongLong(), 9007199254740993LL) << "64-bit integers exactly";

    // Damaged texts: empty, unclosed, an array instead of an object, an operator out of range, and
    // a value entry that cannot be read. Each must be refused and leave the target as it was.
    for (const char *danado : {"", "{", "[]", "{\"raiz\":{\"campo\":\"x\",\"operador\":99}}",
                               "{\"raiz\":{\"campo\":\"x\",\"operador\":0,\"valores\":[{\"t\":\"f\",\"v\":\"nope\"}]}}"}) {
        tCriterioFiltro intacto = c;
        EXPECT_FALSE(Criterio_De_Texto(QString::fromLatin1(danado), intacto)) << danado;
        EXPECT_TRUE(intacto == c) << danado;
    }
}

// =============================================================================================
// Hit testing

TEST_F(PruebaVistas, ZonaDeUnGridAgrupadoEnPuntosConocidos)
{
    GridAgrupado g;
    // The filter box is always shown, so its label and button exist to be hit.
    g.filtro->fijarModo(tModoCajaFiltro::Siempre);
    // Totals under Name and Weight, so a footer cell can be hit.
    g.pie->totales = {{CNombre, tTipoResumen::Cuenta}, {CPeso, tTipoResumen::Suma}};
    // A wider window leaves room past the last column.
    g.ventana.resize(960, 440); // room past the last column
    g.Mostrar();
    g.proxy()->fijarModoPieGrupos(tModoPieGrupos::AlExpandir);
    g.agrupacion->Agrupar_Columna(CEspecie);
    g.agrupacion->Expandir_Todo();
    // Declares which cells count as preview: any cell of the Notes column.
    Registrar_Preview(g.vista, [](const QModelIndex &i, const QPoint &) { return i.column() == CNotas; });
    QApplication::processEvents();

    const QHeaderView *cabecera = g.vista->horizontalHeader();
    // A point 10 pixels into a header section, in window coordinates.
    auto enCabecera = [&](int columna) {
        return g.En_Ventana(cabecera->viewport(),
                            QPoint(cabecera->sectionViewportPosition(columna) + 10, cabecera->height() / 2));
    };
    // A cell's centre, or a point dx pixels in from its left edge at mid height.
    auto enCelda = [&](int fila, int columna, int dx = 0) {
        const QRect r = g.vista->visualRect(g.proxy()->index(fila, columna));
        return g.En_Ventana(g.vista->viewport(), dx ? QPoint(r.left() + dx, r.center().y()) : r.center());
    };
    const QModelIndex ave = Grupo(*g.proxy(), "Ave");
    const int kiwi = ave.row() + 1;
    const QModelIndex pieAve = g.proxy()->Pie_De_Grupo(ave);
    ASSERT_TRUE(pieAve.isValid());
    const QRect especie = g.caja->Rect_Columna(CEspecie);
    const int yPie = g.pie->height() / 2;
    const int ultimaFila = g.proxy()->rowCount() - 1;
    const QRect ultima = g.vista->visualRect(g.proxy()->index(ultimaFila, CNombre));

    struct Caso
    {
        const char *nombre;
        QPoint punto;
        tZonaGrid zona;
        int columna;
    };
    // Expected zones and columns. A group row answers with its grouping column, whatever column is
    // hit. A record's first cell answers Registro within the group indentation and CeldaDatos past
    // it. Places with no column answer -1.
    const Caso casos[] = {
        {"column header", enCabecera(CPeso), tZonaGrid::Cabecera, CPeso},
        {"header past the last column", g.En_Ventana(cabecera->viewport(), QPoint(cabecera->length() + 20, 5)),
         tZonaGrid::Cabecera, -1},
        {"grouped column in the box", g.En_Ventana(g.caja, especie.center()), tZonaGrid::CajaAgrupacion, CEspecie},
        {"empty part of the box", g.En_Ventana(g.caja, QPoint(g.caja->width() - 5, 5)), tZonaGrid::CajaAgrupacion, -1},
        {"group row", enCelda(ave.row(), CPeso), tZonaGrid::FilaGrupo, CEspecie},
        {"data cell", enCelda(kiwi, CPeso), tZonaGrid::CeldaDatos, CPeso},
        {"indentation of a record", enCelda(kiwi, CNombre, 4), tZonaGrid::Registro, CNombre},
        {"first cell past the indentation", enCelda(kiwi, CNombre, kSangriaGrupo + 10), tZonaGrid::CeldaDatos, CNombre},
        {"preview of a record", enCelda(kiwi, CNotas), tZonaGrid::Preview, CNotas},
        {"group footer", enCelda(pieAve.row(), CPeso), tZonaGrid::PieGrupo, CPeso},
        {"below the last row", g.En_Ventana(g.vista->viewport(), QPoint(30, ultima.bottom() + 15)), tZonaGrid::Ninguna, -1},
        {"footer cell", g.En_Ventana(g.pie, QPoint(g.vista->viewport()->mapTo(&g.ventana, QPoint(0, 0)).x()
                                                        + cabecera->sectionViewportPosition(CPeso) + 10, yPie)),
         tZonaGrid::CeldaPie, CPeso},
        {"filter box text", g.En_Ventana(g.filtro->etiquetaTexto(), QPoint(5, 5)), tZonaGrid::CajaFiltro, -1},
        {"filter box button", g.En_Ventana(g.filtro->botonPersonalizar(), QPoint(5, 5)), tZonaGrid::CajaFiltro, -1},
        {"row indicator", g.En_Ventana(g.vista->verticalHeader(), QPoint(3, g.vista->visualRect(g.proxy()->index(kiwi, 0)).center().y())),
         tZonaGrid::Indicador, -1},
        {"outside the grid", QPoint(-5, -5), tZonaGrid::Ninguna, -1},
    };
    for (const Caso &c : casos) {
        const tPuntoGrid p = Zona_Grid(&g.ventana, c.punto);
        EXPECT_STREQ(Nombre_Zona(p.zona), Nombre_Zona(c.zona)) << c.nombre;
        EXPECT_EQ(p.columna, c.columna) << c.nombre;
    }
    // The record hit is the model's: through the proxy to the source row.
    const tPuntoGrid celda = Zona_Grid(&g.ventana, enCelda(kiwi, CPeso));
    EXPECT_EQ(g.proxy()->mapToSource(celda.indice).row(), 3);
    EXPECT_EQ(celda.parte, g.vista);
}

TEST(ZonaGrid, MenuQueAbreCadaZona)
{
    struct Caso
    {
        tZonaGrid zona;
        bool registro, resumen;
    };
    // The record menu opens for Ninguna, Registro, CeldaDatos and Preview; the summary menu for
    // the grid footer and group footers. No other zone opens either menu.
    const Caso casos[] = {
        {tZonaGrid::Ninguna, true, false},       {tZonaGrid::Registro, true, false},
        {tZonaGrid::CeldaDatos, true, false},    {tZonaGrid::Preview, true, false},
        {tZonaGrid::Cabecera, false, false},     {tZonaGrid::CajaAgrupacion, false, false},
        {tZonaGrid::CajaFiltro, false, false},   {tZonaGrid::FilaGrupo, false, false},
        {tZonaGrid::Indicador, false, false},    {tZonaGrid::Navegador, false, false},
        {tZonaGrid::EtiquetaFicha, false, false}, {tZonaGrid::CeldaPie, false, true},
        {tZonaGrid::PieGrupo, false, true},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(Abre_Menu_Registro(c.zona), c.registro) << Nombre_Zona(c.zona);
        EXPECT_EQ(Abre_Menu_Resumen(c.zona), c.resumen) << Nombre_Zona(c.zona);
    }
}

TEST_F(PruebaVistas, ZonaDeFichasYDeUnaRejillaVertical)
{
    auto modelo = Modelo_Mascotas();
    QWidget ventana;
    auto *fichas = new tVistaFichas(&ventana);
    fichas->setModel(modelo.get());
    // Card rows: name, species, sex, weight.
    fichas->fijarFilas({CNombre, CEspecie, CSexo, CPeso});
    fichas->setGeometry(0, 0, 700, 300);
    auto *vertical = new tVistaVertical(&ventana);
    // A vertical grid with one category and one row under it. The ids returned by
    // Agregar_Categoria and Agregar_Fila identify the rows.
    const int mascota = vertical->Agregar_Categoria(QStringLiteral("Pet"));
    const int nombre = vertical->Agregar_Fila(QStringLiteral("Name"), QStringLiteral("sNombre"), mascota);
    vertical->fijarModeloRegistros(modelo.get());
    vertical->setGeometry(0, 300, 400, 200);
    ventana.resize(700, 500);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QApplication::processEvents();

    const QRect ficha = fichas->Rect_Ficha(0);
    const QRect especie = fichas->visualRect(modelo->index(0, CEspecie));
    auto enFichas = [&](const QPoint &p) { return fichas->viewport()->mapTo(&ventana, p); };
    auto enVertical = [&](const QModelIndex &i) { return vertical->viewport()->mapTo(&ventana, vertical->visualRect(i).center()); };
    struct Caso
    {
        const char *nombre;
        QPoint punto;
        tZonaGrid zona;
        int columna;
    };
    // On a card, the caption at the top counts as the name cell; the left part of a card row is
    // its label and the right part its value; the card's left edge is the record itself; the gap
    // between cards is nothing. In the vertical grid, column 0 is the category or caption and
    // column 1 the value.
    const Caso casos[] = {
        {"card caption", enFichas(QPoint(ficha.left() + 30, ficha.top() + 6)), tZonaGrid::CeldaDatos, CNombre},
        {"caption of a card row", enFichas(QPoint(especie.left() + 6, especie.center().y())), tZonaGrid::EtiquetaFicha, CEspecie},
        {"value of a card row", enFichas(QPoint(especie.right() - 6, especie.center().y())), tZonaGrid::CeldaDatos, CEspecie},
        {"card frame", enFichas(QPoint(ficha.left(), ficha.center().y())), tZonaGrid::Registro, -1},
        {"between cards", enFichas(QPoint(ficha.right() + 4, ficha.top() + 10)), tZonaGrid::Ninguna, -1},
        {"vertical-grid category", enVertical(vertical->Indice_Fila(mascota, 0)), tZonaGrid::CategoriaVertical, -1},
        {"vertical-grid caption", enVertical(vertical->Indice_Fila(nombre, 0)), tZonaGrid::TituloVertical, -1},
        {"vertical-grid value", enVertical(vertical->Indice_Fila(nombre, 1)), tZonaGrid::ValorVertical, -1},
    };
    for (const Caso &c : casos) {
        const tPuntoGrid p = Zona_Grid(&ventana, c.punto);
        EXPECT_STREQ(Nombre_Zona(p.zona), Nombre_Zona(c.zona)) << c.nombre;
        EXPECT_EQ(p.columna, c.columna) << c.nombre;
    }
    // filaVertical reports the id of the vertical-grid row that was hit.
    EXPECT_EQ(Zona_Grid(&ventana, enVertical(vertical->Indice_Fila(nombre, 1))).filaVertical, nombre);
}

// =============================================================================================
// The filter builder and the filter box

namespace {

QVector<tCampoFiltro> Campos_Prueba()
{
    // Seven fields, one for each type the filter reads. sSexo carries a list of code and text
    // pairs, so its value may be typed as either.
    return {{QStringLiteral("sNombre"), QStringLiteral("Name"), tTipoCampo::Texto, {}},
            {QStringLiteral("Fecha"), QStringLiteral("Date"), tTipoCampo::Fecha, {}},
            {QStringLiteral("Importe"), QStringLiteral("Price"), tTipoCampo::Moneda, {}},
            {QStringLiteral("Peso"), QStringLiteral("Weight"), tTipoCampo::Real, {}},
            {QStringLiteral("Entero"), QStringLiteral("Count"), tTipoCampo::Entero, {}},
            {QStringLiteral("fActivo"), QStringLiteral("Active"), tTipoCampo::Booleano, {}},
            {QStringLiteral("sSexo"), QStringLiteral("Sex"), tTipoCampo::Texto,
             {{QStringLiteral("H"), QStringLiteral("Hembra")}, {QStringLiteral("M"), QStringLiteral("Macho")}}}};
}

std::unique_ptr<QStandardItemModel> Modelo_De_Campos()
{
    // An empty model whose header gives each field's title and name, so filter texts can show
    // titles.
    const QVector<tCampoFiltro> campos = Campos_Prueba();
    auto m = std::make_unique<QStandardItemModel>(0, int(campos.size()));
    for (int c = 0; c < campos.size(); ++c) {
        m->setHeaderData(c, Qt::Horizontal, campos[c].titulo);
        m->setHeaderData(c, Qt::Horizontal, campos[c].campo, RolNombreCampo);
    }
    return m;
}

// Messages of the program's message box, caught for the life of the object.
struct Avisos
{
    // The text of every message shown while the object lives.
    QStringList textos;
    Avisos()
    {
        ManejadorAvisos m;
        // The handler only collects the message text; title and kind are ignored.
        m.avisar = [this](const QString &, const QString &texto, TipoAviso) { textos << texto; };
        Instalar_Manejador_Avisos(m);
    }
    // Installs a default-constructed ManejadorAvisos, not the handler that was in place before.
    ~Avisos() { Instalar_Manejador_Avisos(ManejadorAvisos()); }
};

class PruebaFiltros : public PruebaVistas
{
protected:
    void SetUp() override
    {
        PruebaVistas::SetUp();
        // Spanish locale for the filter tests, so dates are typed day first and the comma is the
        // decimal mark. It is reset before the base TearDown checks for complaints.
        Normalizar_Locale(QLocale(QLocale::Spanish, QLocale::Spain));
    }
    void TearDown() override
    {
        Normalizar_Locale();
        PruebaVistas::TearDown();
    }
};

} // namespace

TEST_F(PruebaFiltros, LosValoresEscritosSeLeenEnElTipoDelCampo)
{
    const QVector<tCampoFiltro> campos = Campos_Prueba();
    // Finds a test field by name. An unknown name gives a default tCampoFiltro.
    auto campo = [&](const char *nombre) {
        for (const tCampoFiltro &c : campos)
            if (c.campo == QLatin1String(nombre))
                return c;
        return tCampoFiltro();
    };
    struct Caso
    {
        const char *campo, *texto;
        QVariant esperado; // invalid: the text is refused
    };
    // Dates are read in both the local and the ISO form, and month 13 or empty text is refused.
    // Both comma and point work as decimals. Money 12,30 reads as 12.3, while 1.23456 is refused.
    // Bools are read from words and digits. A list field accepts its text in any case, giving the
    // code, or the code itself. Text is kept exactly, spaces and wildcard included.
    const Caso casos[] = {
        {"Fecha", "31/12/2019", QDate(2019, 12, 31)},
        {"Fecha", "2019-12-31", QDate(2019, 12, 31)},
        {"Fecha", "31/13/2019", QVariant()},
        {"Fecha", "", QVariant()},
        {"Entero", "42", qint64(42)},
        {"Entero", "4x", QVariant()},
        {"Peso", "3,5", 3.5},
        {"Peso", "3.5", 3.5},
        {"Peso", "tres", QVariant()},
        {"Importe", "12,30", Dinero("12.3")},
        {"Importe", "1.23456", QVariant()},
        {"fActivo", "Yes", true},
        {"fActivo", "0", false},
        {"fActivo", "maybe", QVariant()},
        {"sSexo", "macho", QStringLiteral("M")},
        {"sSexo", "H", QStringLiteral("H")},
        {"sNombre", " L% ", QStringLiteral(" L% ")},
    };
    for (const Caso &c : casos) {
        QVariant valor;
        QString error;
        const bool ok = Leer_Valor_Filtro(QString::fromUtf8(c.texto), campo(c.campo), valor, error);
        EXPECT_EQ(ok, c.esperado.isValid()) << c.campo << " '" << c.texto << "'";
        if (ok) {
            EXPECT_TRUE(Mismo_Valor(valor, c.esperado)) << c.campo << " '" << c.texto << "' gave " << Describir(valor);
            EXPECT_TRUE(error.isEmpty());
        } else {
            // Every refusal has the same message, quoting the typed text and the field's title.
            EXPECT_EQ(error, QStringLiteral("\"%1\" is not a valid value for the field \"%2\".")
                                 .arg(QString::fromUtf8(c.texto), campo(c.campo).titulo));
        }
    }
    // Each value is edited as the text it is read from.
    for (const tCampoFiltro &c : campos) {
        // Each sample value that converts to the field's type is turned into its edit text and
        // read back to the same value. Text fields are skipped.
        const QVariant ejemplos[] = {QDate(2021, 3, 1), Dinero("12.5"), 2.75, qint64(7), true, QStringLiteral("M")};
        for (const QVariant &v : ejemplos) {
            QVariant convertido;
            if (!Convertir_Valor(v, c.tipo, convertido) || c.tipo == tTipoCampo::Texto)
                continue;
            QVariant leido;
            QString error;
            EXPECT_TRUE(Leer_Valor_Filtro(Texto_Valor_Filtro(convertido, c), c, leido, error)) << c.campo.toStdString();
            EXPECT_TRUE(Mismo_Valor(leido, convertido)) << c.campo.toStdString() << " " << Describir(convertido);
        }
    }
}

TEST_F(PruebaFiltros, ElConstructorProduceElCriterioYSuTexto)
{
    tConstructorFiltro dialogo(Campos_Prueba());
    // The dialog is shown so the tree's cell editors exist.
    dialogo.show();
    QTreeWidget *arbol = dialogo.arbol();
    auto *agregarCondicion = dialogo.findChild<QPushButton *>(QStringLiteral("BtnAgregarCondicion"));
    auto *agregarGrupo = dialogo.findChild<QPushButton *>(QStringLiteral("BtnAgregarGrupo"));
    ASSERT_TRUE(agregarCondicion && agregarGrupo);

    // A condition is added to the current group or, when a condition is current, to the group
    // holding it.
    arbol->setCurrentItem(dialogo.grupoRaiz());
    QTest::mouseClick(agregarCondicion, Qt::LeftButton);
    ASSERT_EQ(dialogo.grupoRaiz()->childCount(), 1);
    dialogo.Fijar_Condicion(dialogo.grupoRaiz()->child(0), QStringLiteral("sNombre"), tOperadorFiltro::Como,
                            {QStringLiteral("L%")});
    arbol->setCurrentItem(dialogo.grupoRaiz());
    // A new group arrives with one empty condition already inside.
    QTest::mouseClick(agregarGrupo, Qt::LeftButton);
    ASSERT_EQ(dialogo.grupoRaiz()->childCount(), 2);
    QTreeWidgetItem *grupo = dialogo.grupoRaiz()->child(1);
    ASSERT_EQ(grupo->childCount(), 1) << "a new group comes with a condition to fill in";
    dialogo.Fijar_Condicion(grupo->child(0), QStringLiteral("Fecha"), tOperadorFiltro::Entre,
                            {QStringLiteral("01/01/2020"), QStringLiteral("31/12/2021")});
    arbol->setCurrentItem(grupo->child(0));
    QTest::mouseClick(agregarCondicion, Qt::LeftButton);
    ASSERT_EQ(grupo->childCount(), 2) << "added to the group of the selected condition";
    dialogo.Fijar_Condicion(grupo->child(1), QStringLiteral("sSexo"), tOperadorFiltro::EnLista, {QStringLiteral("Macho")});
    // The second value is used only by "between".
    auto *segundo = qobject_cast<QLineEdit *>(arbol->itemWidget(grupo->child(1), 3));
    ASSERT_TRUE(segundo);
    EXPECT_FALSE(segundo->isEnabled());

    tCriterioFiltro criterio;
    QString error;
    ASSERT_TRUE(dialogo.Leer_Criterio(criterio, error)) << error.toStdString();
    // The expected tree is an and-root holding the name condition and an or-group. The date texts
    // have become QDate values, and the list text Macho has become the code M, with Macho kept as
    // its text.
    tCriterioFiltro esperado;
    esperado.raiz = tNodoFiltro::Grupo(
        tEnlaceFiltro::Y,
        {tNodoFiltro::Condicion(QStringLiteral("sNombre"), tOperadorFiltro::Como, {QStringLiteral("L%")}),
         tNodoFiltro::Grupo(tEnlaceFiltro::O,
                            {tNodoFiltro::Condicion(QStringLiteral("Fecha"), tOperadorFiltro::Entre,
                                                    {QDate(2020, 1, 1), QDate(2021, 12, 31)}),
                             tNodoFiltro::Condicion(QStringLiteral("sSexo"), tOperadorFiltro::EnLista, {QStringLiteral("M")},
                                                    {QStringLiteral("Macho")})})});
    EXPECT_TRUE(criterio == esperado);
    auto modelo = Modelo_De_Campos();
    // The box text uses field titles, ISO dates and the list's display text, and puts the nested
    // group in brackets.
    EXPECT_EQ(Texto_Caja_Filtro(criterio, modelo.get()),
              QStringLiteral("Name like 'L%' and (Date between 2020-01-01 and 2021-12-31 or Sex in (Macho))"));

    // OK keeps what it read; the dialog closes accepted.
    dialogo.accept();
    EXPECT_EQ(dialogo.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dialogo.criterio() == esperado);
}

TEST_F(PruebaFiltros, UnValorQueNoSePuedeLeerDejaElDialogoAbiertoConLoEscrito)
{
    // Collects the message the dialog shows for a bad value.
    Avisos avisos;
    tConstructorFiltro dialogo(Campos_Prueba());
    dialogo.show();
    QTreeWidgetItem *fila = dialogo.Agregar_Condicion(dialogo.grupoRaiz());
    dialogo.Fijar_Condicion(fila, QStringLiteral("Fecha"), tOperadorFiltro::Mayor, {QStringLiteral("32/01/2020")});
    // Accepting with an unreadable date is refused: the dialog stays open, shows one message, and
    // the editor in column 2 keeps what was typed.
    dialogo.accept();
    EXPECT_TRUE(dialogo.isVisible());
    EXPECT_NE(dialogo.result(), int(QDialog::Accepted));
    ASSERT_EQ(avisos.textos.size(), 1);
    EXPECT_EQ(avisos.textos.first(), QStringLiteral("\"32/01/2020\" is not a valid value for the field \"Date\"."));
    auto *valor = qobject_cast<QLineEdit *>(dialogo.arbol()->itemWidget(fila, 2));
    ASSERT_TRUE(valor);
    EXPECT_EQ(valor->text(), QStringLiteral("32/01/2020"));

    struct Caso
    {
        const char *campo;
        tOperadorFiltro operador;
        QStringList valores;
        const char *mensaje;
    };
    // Other refusals from Leer_Criterio: a blank value, a list with no values, and a list with one
    // bad entry, each with its own message.
    const Caso casos[] = {
        {"Importe", tOperadorFiltro::Igual, {QStringLiteral(" ")}, "The condition on \"Price\" needs a value."},
        {"Entero", tOperadorFiltro::EnLista, {}, "The condition on \"Count\" needs at least one value."},
        {"Entero", tOperadorFiltro::EnLista, {QStringLiteral("1"), QStringLiteral("dos")},
         "\"dos\" is not a valid value for the field \"Count\"."},
    };
    for (const Caso &c : casos) {
        dialogo.Fijar_Condicion(fila, QString::fromLatin1(c.campo), c.operador, c.valores);
        tCriterioFiltro criterio;
        QString error;
        EXPECT_FALSE(dialogo.Leer_Criterio(criterio, error)) << c.mensaje;
        EXPECT_EQ(error, QString::fromUtf8(c.mensaje));
    }
    // Operators without values need none; an empty text is a value for a text field.
    dialogo.Fijar_Condicion(fila, QStringLiteral("Fecha"), tOperadorFiltro::EsNulo, {});
    tCriterioFiltro criterio;
    QString error;
    EXPECT_TRUE(dialogo.Leer_Criterio(criterio, error)) << error.toStdString();
    dialogo.Fijar_Condicion(fila, QStringLiteral("sNombre"), tOperadorFiltro::Igual, {QString()});
    EXPECT_TRUE(dialogo.Leer_Criterio(criterio, error)) << error.toStdString();
}

TEST_F(PruebaFiltros, UnCriterioCargadoEnElDialogoSeLeeIgual)
{
    auto cond = [](const char *campo, tOperadorFiltro op, const QVariantList &valores, const QStringList &textos = {}) {
        return tNodoFiltro::Condicion(QString::fromLatin1(campo), op, valores, textos);
    };
    // criterios[0] stays empty, so an empty criterion is also carried through the dialog.
    std::vector<tCriterioFiltro> criterios(4);
    criterios[1].Agregar(cond("Importe", tOperadorFiltro::MayorIgual, {Dinero("12.5")}));
    criterios[2].Agregar(cond("Peso", tOperadorFiltro::NoEntre, {1.5, 2.75}));
    criterios[2].Agregar(cond("Entero", tOperadorFiltro::NoEnLista, {qint64(1), qint64(3)}));
    criterios[3].raiz = tNodoFiltro::Grupo(
        tEnlaceFiltro::O,
        {cond("fActivo", tOperadorFiltro::Igual, {true}),
         tNodoFiltro::Grupo(tEnlaceFiltro::Y, {cond("sSexo", tOperadorFiltro::Distinto, {QStringLiteral("H")}, {QStringLiteral("Hembra")}),
                                               cond("Fecha", tOperadorFiltro::NoEsNulo, {})},
                            true)});
    // Each criterion is loaded into a fresh dialog and read back equal, list codes and texts
    // included.
    for (size_t i = 0; i < criterios.size(); ++i) {
        tConstructorFiltro dialogo(Campos_Prueba());
        dialogo.fijarCriterio(criterios[i]);
        tCriterioFiltro leido;
        QString error;
        ASSERT_TRUE(dialogo.Leer_Criterio(leido, error)) << i << " " << error.toStdString();
        EXPECT_TRUE(leido == criterios[i]) << "criteria " << i;
    }
    // A field the model no longer has is kept by name rather than lost.
    tCriterioFiltro viejo;
    // sRetirado is not among the dialog's fields.
    viejo.Agregar(cond("sRetirado", tOperadorFiltro::Igual, {QStringLiteral("x")}));
    tConstructorFiltro dialogo(Campos_Prueba());
    dialogo.fijarCriterio(viejo);
    tCriterioFiltro leido;
    QString error;
    ASSERT_TRUE(dialogo.Leer_Criterio(leido, error));
    EXPECT_TRUE(leido == viejo);
    // Removing the root group empties it.
    dialogo.Quitar_Elemento(dialogo.grupoRaiz());
    ASSERT_TRUE(dialogo.Leer_Criterio(leido, error));
    EXPECT_TRUE(leido.vacio());
}

TEST_F(PruebaFiltros, LaCajaDeFiltroMuestraElTextoYLoActivaQuitaOPersonaliza)
{
    GridAgrupado g;
    g.Mostrar();
    tCajaFiltro *caja = g.filtro;
    // In the default mode the box is hidden while there is no criterion.
    EXPECT_FALSE(caja->isVisible()) << "no filter, nothing to show";
    g.criterio.Agregar(tNodoFiltro::Condicion(QStringLiteral("sEspecie"), tOperadorFiltro::Igual, {QStringLiteral("Perro")}));
    caja->Actualizar();
    EXPECT_TRUE(caja->isVisible());
    EXPECT_EQ(caja->texto(), QStringLiteral("Species = 'Perro'"));
    EXPECT_TRUE(caja->casillaActivo()->isChecked());

    QSignalSpy cambios(caja, &tCajaFiltro::criterioCambiado);
    // The check box switches the criterion off and on without clearing it, and the text stays the
    // same.
    QTest::mouseClick(caja->casillaActivo(), Qt::LeftButton);
    EXPECT_FALSE(g.criterio.activo);
    EXPECT_FALSE(g.criterio.vacio()) << "switched off, not lost";
    EXPECT_EQ(caja->texto(), QStringLiteral("Species = 'Perro'"));
    QTest::mouseClick(caja->casillaActivo(), Qt::LeftButton);
    EXPECT_TRUE(g.criterio.activo);

    int abiertos = 0;
    // The customise button calls abrirConstructor.
    caja->abrirConstructor = [&] { ++abiertos; };
    QTest::mouseClick(caja->botonPersonalizar(), Qt::LeftButton);
    EXPECT_EQ(abiertos, 1);

    QTest::mouseClick(caja->botonQuitar(), Qt::LeftButton);
    EXPECT_TRUE(g.criterio.vacio());
    EXPECT_FALSE(caja->isVisible());
    // Three changes are signalled: off, on, and the removal. The customise click adds none.
    EXPECT_EQ(cambios.count(), 3);
    // Siempre shows the box even without a criterion, with the check box disabled. Nunca hides it
    // even when there is one.
    caja->fijarModo(tModoCajaFiltro::Siempre);
    EXPECT_TRUE(caja->isVisible());
    EXPECT_FALSE(caja->casillaActivo()->isEnabled());
    caja->fijarModo(tModoCajaFiltro::Nunca);
    g.criterio.Agregar(tNodoFiltro::Condicion(QStringLiteral("sNombre"), tOperadorFiltro::EsNulo));
    caja->Actualizar();
    EXPECT_FALSE(caja->isVisible());
}

TEST(CamposFiltro, SalenDeLasColumnasConNombreDeCampo)
{
    auto modelo = Modelo_Mascotas();
    // One field per column that has a field name, in column order, titled from the header.
    const QVector<tCampoFiltro> campos = Campos_Filtro(modelo.get());
    ASSERT_EQ(campos.size(), NumCols);
    EXPECT_EQ(campos[CEspecie].campo, QStringLiteral("sEspecie"));
    EXPECT_EQ(campos[CEspecie].titulo, QStringLiteral("Species"));
    // Titulo_Campo matches the field name in any case, and returns the name itself when no column
    // has it.
    EXPECT_EQ(Titulo_Campo(modelo.get(), QStringLiteral("SESPECIE")), QStringLiteral("Species"));
    EXPECT_EQ(Titulo_Campo(modelo.get(), QStringLiteral("sOtro")), QStringLiteral("sOtro"));
    // The number of values each operator takes: 2 for between, 0 for is-null, 1 for like, and -1
    // for a list of any length.
    EXPECT_EQ(Valores_Operador(tOperadorFiltro::Entre), 2);
    EXPECT_EQ(Valores_Operador(tOperadorFiltro::EnLista), -1);
    EXPECT_EQ(Valores_Operador(tOperadorFiltro::EsNulo), 0);
    EXPECT_EQ(Valores_Operador(tOperadorFiltro::Como), 1);
}

// =============================================================================================
// The card view

namespace {

// A card view over the pets with pictures, plus extra copies of one pet when the cards must
// scroll. Each card shows six rows, with the picture as an image row, at 220 pixels per card and
// 110 per picture.
struct Fichas
{
    std::unique_ptr<QStandardItemModel> modelo;
    tVistaFichas vista;
    explicit Fichas(int extra = 0) : modelo(Modelo_Mascotas(true))
    {
        for (int i = 0; i < extra; ++i)
            Agregar_Mascota(*modelo, {"Extra", "Perro", "Macho", 1.0, Dinero("1"), QDate(2020, 1, 1), "", Qt::gray}, true);
        vista.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        vista.setModel(modelo.get());
        // Marks CFoto as a picture column on the card view, as for a table.
        Columna_Imagen(&vista, CFoto);
        vista.fijarFilas({CNombre, CFoto, CEspecie, CSexo, CFecha, CNotas});
        vista.fijarAnchoFicha(220);
        vista.fijarAltoImagen(110);
    }
    void Mostrar(const QSize &tamano)
    {
        vista.resize(tamano);
        vista.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&vista));
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(PruebaVistas, LasFichasSeRepartenEnLineasYLasTeclasRecorrenLosRegistros)
{
    Fichas f;
    f.Mostrar(QSize(720, 420));
    const int porLinea = f.vista.fichasPorLinea();
    // Cards per line are the viewport width less 10, divided by the card width plus 10; for
    // example, a 700-pixel viewport gives 690 / 230 = 3.
    EXPECT_EQ(porLinea, (f.vista.viewport()->width() - 10) / (220 + 10));
    ASSERT_GE(porLinea, 2);
    EXPECT_EQ(f.vista.Rect_Ficha(0).width(), 220);
    EXPECT_EQ(f.vista.Rect_Ficha(1).top(), f.vista.Rect_Ficha(0).top());
    EXPECT_GT(f.vista.Rect_Ficha(porLinea).top(), f.vista.Rect_Ficha(0).bottom());

    f.vista.setFocus();
    f.vista.setCurrentIndex(f.modelo->index(0, CNombre));
    struct Paso
    {
        Qt::Key tecla;
        int fila;
    };
    // Starting at card 0: Right goes to 1, Down a line further to 1 + porLinea, Left back one, Up
    // a line to 0, End to the last of the six, Home to 0, and Left on the first card stays there.
    const Paso pasos[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 1 + porLinea}, {Qt::Key_Left, porLinea},
                          {Qt::Key_Up, 0},    {Qt::Key_End, 5},             {Qt::Key_Home, 0},
                          {Qt::Key_Left, 0}};
    for (const Paso &p : pasos) {
        QTest::keyClick(&f.vista, p.tecla);
        EXPECT_EQ(f.vista.currentIndex().row(), p.fila) << "key " << int(p.tecla);
    }
    EXPECT_TRUE(f.vista.selectionModel()->isRowSelected(0, QModelIndex()));
    // A click selects the card under the mouse.
    QTest::mouseClick(f.vista.viewport(), Qt::LeftButton, {}, f.vista.Rect_Ficha(2).center());
    EXPECT_EQ(f.vista.currentIndex().row(), 2);
}

TEST_F(PruebaVistas, LasFichasSeDesplazanHastaElRegistroActual)
{
    // 36 pets in a small window, so the cards scroll.
    Fichas f(30);
    f.Mostrar(QSize(500, 300));
    QScrollBar *barra = f.vista.verticalScrollBar();
    EXPECT_GT(barra->maximum(), 0);
    f.vista.setFocus();
    f.vista.setCurrentIndex(f.modelo->index(0, CNombre));
    // End scrolls to the last card and shows it whole, PageUp moves up, and Home scrolls back to
    // the top.
    QTest::keyClick(&f.vista, Qt::Key_End);
    const int ultima = f.modelo->rowCount() - 1;
    EXPECT_EQ(f.vista.currentIndex().row(), ultima);
    EXPECT_GT(barra->value(), 0);
    EXPECT_TRUE(f.vista.viewport()->rect().contains(f.vista.Rect_Ficha(ultima)));
    QTest::keyClick(&f.vista, Qt::Key_PageUp);
    EXPECT_LT(f.vista.currentIndex().row(), ultima);
    QTest::keyClick(&f.vista, Qt::Key_Home);
    EXPECT_EQ(barra->value(), 0);
}

TEST_F(PruebaVistas, LasFilasVaciasSeOcultanYLasImagenesOcupanSuAltura)
{
    Fichas f;
    // Fixed row heights, so two cards differ only by the rows they show.
    f.vista.fijarAutoAltura(false, 0);
    f.Mostrar(QSize(720, 420));
    EXPECT_TRUE(f.vista.esFilaImagen(CFoto));
    EXPECT_FALSE(f.vista.esFilaImagen(CNotas));
    // The picture row is exactly the picture height, 110.
    EXPECT_EQ(f.vista.visualRect(f.modelo->index(0, CFoto)).height(), 110);
    // Max has no notes: with empty rows hidden his card is a row shorter than Luna's.
    const int conNotas = f.vista.Rect_Ficha(0).height();
    const int sinNotas = f.vista.Rect_Ficha(1).height();
    EXPECT_EQ(conNotas - sinNotas, f.vista.visualRect(f.modelo->index(0, CNotas)).height());
    EXPECT_TRUE(f.vista.visualRect(f.modelo->index(1, CNotas)).isNull());
    f.vista.fijarOcultarFilasVacias(false);
    EXPECT_EQ(f.vista.Rect_Ficha(0).height(), f.vista.Rect_Ficha(1).height());
    // Columns that are not card rows are hidden indexes.
    f.vista.fijarFilas({CNombre, CPeso});
    EXPECT_FALSE(f.vista.visualRect(f.modelo->index(0, CPeso)).isNull());
    EXPECT_TRUE(f.vista.visualRect(f.modelo->index(0, CFecha)).isNull());
    f.vista.fijarAltoImagen(80);
    EXPECT_EQ(f.vista.altoImagen(), 80);
}

TEST_F(PruebaVistas, GuardarYRestaurarFichas)
{
    // A card layout that differs from the defaults in every stored setting.
    Fichas origen;
    origen.vista.fijarFilas({CNombre, CFecha, CFoto, CPeso});
    origen.vista.fijarAnchoFicha(260);
    origen.vista.fijarAltoImagen(90);
    origen.vista.fijarOcultarFilasVacias(false);
    origen.vista.fijarAutoAltura(true, 3);
    tOpcionesVista opciones;
    opciones.navigator = false;
    const QByteArray bytes = Guardar_Diseno(origen.vista, opciones);

    Fichas destino;
    tOpcionesVista restauradas;
    QString error;
    // Restores into the view and into restauradas.
    ASSERT_TRUE(Restaurar_Diseno(destino.vista, restauradas, bytes, error)) << error.toStdString();
    EXPECT_EQ(destino.vista.filas(), (QVector<int>{CNombre, CFecha, CFoto, CPeso}));
    EXPECT_EQ(destino.vista.anchoFicha(), 260);
    EXPECT_EQ(destino.vista.altoImagen(), 90);
    EXPECT_FALSE(destino.vista.ocultarFilasVacias());
    EXPECT_EQ(destino.vista.maxLineas(), 3);
    EXPECT_FALSE(restauradas.navigator);
    // emptyRows comes out set because the saved card view was told not to hide empty rows.
    EXPECT_TRUE(restauradas.emptyRows);
    EXPECT_EQ(Numero_Elementos(destino.vista), NumCols);
    Comparar_Columnas(Diseno_Fichas(origen.vista, opciones), Diseno_Fichas(destino.vista, restauradas), "cards");
}

// =============================================================================================
// The vertical grid

namespace {

// A vertical grid of the pets. Pet holds Name, Species, a nested Details category with Sex and
// Birth date, and a picture row. Health and costs holds a right-aligned Weight and Price. Notes
// holds a notes row with a button. The ids of the rows and categories are kept to address them
// later.
struct Vertical
{
    std::unique_ptr<QStandardItemModel> modelo = Modelo_Mascotas(true);
    tVistaVertical vista;
    int mascota, nombre, especie, detalles, sexo, fecha, foto, dinero, peso, importe, notas, seguro;
    Vertical()
    {
        vista.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
        mascota = vista.Agregar_Categoria(QStringLiteral("Pet"), QStringLiteral("CatMascota"));
        nombre = vista.Agregar_Fila(QStringLiteral("Name"), QStringLiteral("sNombre"), mascota);
        // The field is written in capitals to check that fields match without regard to case.
        especie = vista.Agregar_Fila(QStringLiteral("Species"), QStringLiteral("SESPECIE"), mascota);
        detalles = vista.Agregar_Categoria(QStringLiteral("Details"), QStringLiteral("CatDetalles"), mascota);
        sexo = vista.Agregar_Fila(QStringLiteral("Sex"), QStringLiteral("sSexo"), detalles);
        fecha = vista.Agregar_Fila(QStringLiteral("Birth date"), QStringLiteral("Fecha"), detalles);
        foto = vista.Agregar_Fila(QStringLiteral("Picture"), QStringLiteral("bFoto"), mascota);
        vista.Fila_Imagen(foto);
        dinero = vista.Agregar_Categoria(QStringLiteral("Health and costs"), QStringLiteral("CatDinero"));
        peso = vista.Agregar_Fila(QStringLiteral("Weight"), QStringLiteral("Peso"), dinero);
        vista.Fila_Numero(peso, Qt::AlignRight);
        importe = vista.Agregar_Fila(QStringLiteral("Price"), QStringLiteral("Importe"), dinero);
        vista.Fila_Moneda(importe, Qt::AlignRight);
        notas = vista.Agregar_Categoria(QStringLiteral("Notes"), QStringLiteral("CatNotas"));
        seguro = vista.Agregar_Fila(QStringLiteral("Notes"), QStringLiteral("mNotas"), notas);
        vista.Fila_Boton(seguro);
    }
    // Titles of the rows that are not hidden, in id order from 0 to numFilas.
    QStringList Visibles() const
    {
        QStringList filas;
        for (int i = 0; i < vista.numFilas(); ++i)
            if (!vista.filaOculta(i))
                filas << vista.fila(i).titulo;
        return filas;
    }
};

} // namespace

TEST_F(PruebaVistas, LaRejillaVerticalMuestraElRegistroYOcultaLasFilasVacias)
{
    Vertical v;
    // With no record model, every row is hidden, categories included.
    v.vista.Ocultar_Filas_Vacias();
    EXPECT_TRUE(v.Visibles().isEmpty()) << "no records, no rows";

    v.vista.fijarModeloRegistros(v.modelo.get());
    EXPECT_EQ(v.vista.registro(), 0);
    EXPECT_EQ(v.vista.Indice_Fila(v.nombre, 1).data().toString(), QStringLiteral("Luna"));
    EXPECT_EQ(v.vista.Indice_Fila(v.especie, 1).data().toString(), QStringLiteral("Perro")) << "fields without regard to case";
    // Price shows with two decimals in the locale and is right-aligned, as Fila_Moneda set.
    EXPECT_EQ(v.vista.Indice_Fila(v.importe, 1).data().toString(), QLocale().toString(30.1, 'f', 2));
    EXPECT_EQ(Qt::Alignment(v.vista.Indice_Fila(v.importe, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    struct Caso
    {
        int registro;
        QStringList visibles;
    };
    // Record 0, Luna, has every value. Max (1) has no notes, so the Notes category and row go.
    // Kiwi (3) has no price and no notes. Rocky (5) has no weight and no notes. Hiding is
    // recomputed on each Ocultar_Filas_Vacias call, after fijarRegistro.
    const Caso casos[] = {
        {0, {"Pet", "Name", "Species", "Details", "Sex", "Birth date", "Picture", "Health and costs", "Weight", "Price", "Notes", "Notes"}},
        {1, {"Pet", "Name", "Species", "Details", "Sex", "Birth date", "Picture", "Health and costs", "Weight", "Price"}},
        {3, {"Pet", "Name", "Species", "Details", "Sex", "Birth date", "Picture", "Health and costs", "Weight"}},
        {5, {"Pet", "Name", "Species", "Details", "Sex", "Birth date", "Picture", "Health and costs", "Price"}},
    };
    for (const Caso &c : casos) {
        v.vista.fijarRegistro(c.registro);
        v.vista.Ocultar_Filas_Vacias();
        EXPECT_EQ(v.Visibles(), c.visibles) << "record " << c.registro;
    }
    // A category whose rows are all empty goes with them, also nested ones.
    v.modelo->item(5, CSexo)->setData(QVariant(), RolValor);
    v.modelo->item(5, CSexo)->setText(QString());
    v.modelo->item(5, CFecha)->setData(QVariant(), RolValor);
    v.modelo->item(5, CFecha)->setText(QString());
    v.vista.Ocultar_Filas_Vacias();
    EXPECT_EQ(v.Visibles(), (QStringList{"Pet", "Name", "Species", "Picture", "Health and costs", "Price"}));
    v.vista.Mostrar_Todas_Filas();
    EXPECT_EQ(v.Visibles().size(), v.vista.numFilas());
    // A record number past the last row gives -1, and then every row is hidden.
    v.vista.fijarRegistro(99);
    EXPECT_EQ(v.vista.registro(), -1);
    v.vista.Ocultar_Filas_Vacias();
    EXPECT_TRUE(v.Visibles().isEmpty());
}

TEST_F(PruebaVistas, LaRejillaVerticalSigueLaFilaActualYOcultaLoFalsoSiSeLePide)
{
    Vertical v;
    v.vista.fijarModeloRegistros(v.modelo.get());
    QItemSelectionModel seleccion(v.modelo.get());
    // The grid follows the current index of this selection model, so moving to row 2 shows Misi.
    v.vista.Seguir_Seleccion(&seleccion);
    seleccion.setCurrentIndex(v.modelo->index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(v.vista.registro(), 2);
    EXPECT_EQ(v.vista.Indice_Fila(v.nombre, 1).data().toString(), QStringLiteral("Misi"));

    auto modelo = std::make_unique<QStandardItemModel>(1, 1);
    modelo->setHeaderData(0, Qt::Horizontal, QStringLiteral("fActivo"), RolNombreCampo);
    modelo->setItem(0, 0, new QStandardItem);
    // A false bool is a value and keeps its row visible. fijarOcultarFalso makes false count as
    // empty for that row.
    modelo->item(0, 0)->setData(false, RolValor);
    tVistaVertical vertical;
    const int activo = vertical.Agregar_Fila(QStringLiteral("Active"), QStringLiteral("fActivo"));
    vertical.fijarModeloRegistros(modelo.get());
    vertical.Ocultar_Filas_Vacias();
    EXPECT_FALSE(vertical.filaOculta(activo)) << "false is a value";
    vertical.fijarOcultarFalso(activo, true);
    vertical.Ocultar_Filas_Vacias();
    EXPECT_TRUE(vertical.filaOculta(activo)) << "a check shown only when set";

    // Field names separated by ';' and matched in any case mark their rows with tag 1; unmarked
    // rows have 0. Fila_De_Campo and Fila_De_Nombre also match in any case.
    v.vista.Marcar_Campos_Busqueda(QStringLiteral("sNombre;FECHA"));
    EXPECT_EQ(v.vista.fila(v.nombre).tag, 1);
    EXPECT_EQ(v.vista.fila(v.fecha).tag, 1);
    EXPECT_EQ(v.vista.fila(v.especie).tag, 0);
    EXPECT_EQ(v.vista.Fila_De_Campo(QStringLiteral("importe")), v.importe);
    EXPECT_EQ(v.vista.Fila_De_Nombre(QStringLiteral("catnotas")), v.notas);
}

TEST_F(PruebaVistas, LaRejillaVerticalSigueLaFilaDeUnaTablaAgrupada)
{
    GridAgrupado g;
    Vertical v;
    // The vertical grid reads the pets model while following the selection of the table, which
    // shows the grouping proxy.
    v.vista.fijarModeloRegistros(g.modelo.get());
    g.agrupacion->Agrupar_Columna(CEspecie);
    g.agrupacion->Expandir_Todo();
    v.vista.Seguir_Seleccion(g.vista->selectionModel());
    struct Paso
    {
        const char *nombre;
        std::function<QModelIndex()> fila;
        int registro; // the record the vertical grid shows
        const char *muestra;
    };
    // The row of a source record in the proxy, valid here because every group is expanded.
    auto registro = [&](int fila) { return Indice_Desde_Fuente(g.modelo->index(fila, CNombre), g.proxy()); };
    // Group rows and footers have no record, so the grid keeps showing the last record selected.
    const Paso pasos[] = {
        {"a record", [&] { return registro(4); }, 4, "Nala"},
        {"a group row keeps the record", [&] { return Grupo(*g.proxy(), "Perro"); }, 4, "Nala"},
        {"a record of another group", [&] { return registro(1); }, 1, "Max"},
        {"the footer of a group", [&] { return g.proxy()->Pie_De_Grupo(Grupo(*g.proxy(), "Ave")); }, 1, "Max"},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(p.nombre);
        const QModelIndex fila = p.fila();
        ASSERT_TRUE(fila.isValid());
        g.vista->setCurrentIndex(fila);
        EXPECT_EQ(v.vista.registro(), p.registro);
        EXPECT_EQ(v.vista.Indice_Fila(v.nombre, 1).data().toString(), QString::fromLatin1(p.muestra));
    }
}

TEST_F(PruebaVistas, ElBotonDeUnaFilaAvisaYElValorBajoElRatonSePuedeCopiar)
{
    Vertical v;
    v.vista.fijarModeloRegistros(v.modelo.get());
    v.vista.resize(420, 520);
    v.vista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.vista));
    QApplication::processEvents();
    QSignalSpy botones(&v.vista, &tVistaVertical::botonPulsado);
    const QModelIndex valorNotas = v.vista.Indice_Fila(v.seguro, 1);
    // Rect_Boton gives the button inside the notes value cell, and Punto_En reports that point as
    // a button hit.
    const QRect boton = v.vista.Rect_Boton(valorNotas);
    ASSERT_FALSE(boton.isEmpty());
    EXPECT_TRUE(v.vista.Punto_En(boton.center()).boton);
    QTest::mouseClick(v.vista.viewport(), Qt::LeftButton, {}, boton.center());
    ASSERT_EQ(botones.count(), 1);
    // botonPulsado carries the id of the row whose button was pressed.
    EXPECT_EQ(botones.at(0).at(0).toInt(), v.seguro);
    QTest::mouseClick(v.vista.viewport(), Qt::LeftButton, {}, v.vista.visualRect(valorNotas).topLeft() + QPoint(5, 5));
    EXPECT_EQ(botones.count(), 1) << "only the button reports";

    // The centre of a row's caption (column 0) or value (column 1). Only value cells that hold
    // text give text; captions, categories, pictures and Max's empty notes give none.
    auto centro = [&](int fila, int columna) { return v.vista.visualRect(v.vista.Indice_Fila(fila, columna)).center(); };
    EXPECT_EQ(v.vista.Texto_Valor_En(centro(v.nombre, 1)), QStringLiteral("Luna"));
    EXPECT_TRUE(v.vista.Texto_Valor_En(centro(v.nombre, 0)).isEmpty()) << "a caption is not a value";
    EXPECT_TRUE(v.vista.Texto_Valor_En(centro(v.mascota, 0)).isEmpty());
    EXPECT_TRUE(v.vista.Texto_Valor_En(centro(v.foto, 1)).isEmpty()) << "a picture has no text";
    v.vista.fijarRegistro(1);
    EXPECT_TRUE(v.vista.Texto_Valor_En(centro(v.seguro, 1)).isEmpty()) << "an empty value";
}

TEST_F(PruebaVistas, GuardarYRestaurarUnaRejillaVertical)
{
    Vertical origen;
    origen.vista.fijarModeloRegistros(origen.modelo.get());
    // Stored state: Weight hidden, Details collapsed, 180-pixel captions, and 3 lines per value.
    origen.vista.fijarFilaOculta(origen.peso, true);
    origen.vista.setExpanded(origen.vista.Indice_Fila(origen.detalles), false);
    origen.vista.fijarAnchoTitulos(180);
    origen.vista.fijarMaxLineas(3);
    const QByteArray bytes = Guardar_Diseno(origen.vista);

    Vertical destino;
    destino.vista.fijarModeloRegistros(destino.modelo.get());
    QString error;
    ASSERT_TRUE(Restaurar_Diseno(destino.vista, bytes, error)) << error.toStdString();
    EXPECT_TRUE(destino.vista.filaOculta(destino.peso));
    EXPECT_FALSE(destino.vista.filaOculta(destino.importe));
    EXPECT_FALSE(destino.vista.isExpanded(destino.vista.Indice_Fila(destino.detalles)));
    EXPECT_TRUE(destino.vista.isExpanded(destino.vista.Indice_Fila(destino.mascota)));
    EXPECT_EQ(destino.vista.anchoTitulos(), 180);
    EXPECT_EQ(destino.vista.maxLineas(), 3);
    // Numero_Elementos counts every vertical-grid row, categories included.
    EXPECT_EQ(Numero_Elementos(destino.vista), destino.vista.numFilas());
    Comparar_Columnas(Diseno_Vertical(origen.vista), Diseno_Vertical(destino.vista), "vertical grid");

    QString otro;
    auto modelo = Modelo_Mascotas();
    tVistaFichas fichas;
    fichas.setModel(modelo.get());
    // The vertical grid refuses a card layout and gives a message.
    EXPECT_FALSE(Restaurar_Diseno(destino.vista, Guardar_Diseno(fichas, tOpcionesVista()), otro));
    EXPECT_FALSE(otro.isEmpty());
}

// =============================================================================================
// Picture cells

TEST(ColumnaImagen, GuardaJpegYLoLeeDeVuelta)
{
    // A fully transparent image encodes to bytes that begin with the JPEG marker, and reads back
    // at the same size, near white where it was transparent. An empty image encodes to nothing,
    // and bytes that are not a picture, or no bytes, read back as a null image.
    QImage transparente(40, 20, QImage::Format_ARGB32);
    transparente.fill(Qt::transparent);
    const QByteArray jpeg = Imagen_A_Jpeg(transparente);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8")) << "JPEG bytes";
    const QImage leida = Imagen_De_Bytes(jpeg);
    ASSERT_EQ(leida.size(), QSize(40, 20));
    EXPECT_GT(qGray(leida.pixel(20, 10)), 240) << "transparency turns white, not black";
    EXPECT_TRUE(Imagen_A_Jpeg(QImage()).isEmpty());
    EXPECT_TRUE(Imagen_De_Bytes(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(Imagen_De_Bytes(QByteArray()).isNull());

    struct Caso
    {
        QSize tamano;
        QRect destino, esperado;
    };
    // Rect_Ajustado fits a size into a target, keeping its proportions, and centres it. 200 by 100
    // into 100 by 100 gives 100 by 50 at y 25; 50 by 100 gives 50 by 100 at x 25; 10 by 10 into 40
    // by 20 at (5, 5) is scaled up to 20 by 20 and centred at x 15; a zero width gives a null
    // rect.
    const Caso casos[] = {
        {QSize(200, 100), QRect(0, 0, 100, 100), QRect(0, 25, 100, 50)},
        {QSize(50, 100), QRect(0, 0, 100, 100), QRect(25, 0, 50, 100)},
        {QSize(10, 10), QRect(5, 5, 40, 20), QRect(15, 5, 20, 20)},
        {QSize(0, 10), QRect(0, 0, 40, 20), QRect()},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Rect_Ajustado(c.tamano, c.destino), c.esperado);
}

TEST(ColumnaImagen, ElDelegadoGuardaJpegEnLaCeldaYSeInstalaUnaVez)
{
    QStandardItemModel modelo(1, 2);
    modelo.setItem(0, 1, new QStandardItem);
    QTableView vista;
    vista.setModel(&modelo);
    // Installs the picture delegate on column 1. Asking again returns the same delegate, and -1
    // installs none.
    QAbstractItemDelegate *delegado = Columna_Imagen(&vista, 1);
    ASSERT_TRUE(qobject_cast<tDelegadoImagen *>(delegado));
    EXPECT_EQ(Columna_Imagen(&vista, 1), delegado) << "a column keeps the delegate it has";
    EXPECT_EQ(Columna_Imagen(&vista, -1), nullptr);

    QImage imagen(30, 30, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    // The editor is a tEditorImagen. setModelData writes the picture as JPEG bytes under
    // RolImagen, and Imagen_De_Celda reads them back at the original size.
    std::unique_ptr<QWidget> editor(delegado->createEditor(vista.viewport(), QStyleOptionViewItem(), modelo.index(0, 1)));
    auto *deImagen = qobject_cast<tEditorImagen *>(editor.get());
    ASSERT_TRUE(deImagen);
    deImagen->fijarImagen(imagen);
    delegado->setModelData(editor.get(), &modelo, modelo.index(0, 1));
    const QByteArray guardado = modelo.index(0, 1).data(RolImagen).toByteArray();
    EXPECT_TRUE(guardado.startsWith("\xFF\xD8"));
    EXPECT_EQ(Imagen_De_Celda(modelo.index(0, 1)).size(), QSize(30, 30));
    // Setting no picture clears the value instead of storing empty bytes.
    deImagen->fijarImagen(QImage());
    delegado->setModelData(editor.get(), &modelo, modelo.index(0, 1));
    EXPECT_FALSE(modelo.index(0, 1).data(RolImagen).isValid()) << "no picture is no value";
    // A cell that cannot be edited gets no editor.
    modelo.item(0, 1)->setEditable(false);
    EXPECT_EQ(delegado->createEditor(vista.viewport(), QStyleOptionViewItem(), modelo.index(0, 1)), nullptr);
}

// =============================================================================================
// Screenshots (offscreen grabs in the test's output folder, to look at)

namespace {

QString Carpeta_Capturas()
{
    // The capturas folder next to the test executable, created when missing.
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/capturas");
    QDir().mkpath(carpeta);
    return carpeta;
}

// Saves a grab and checks that it shows something (not one flat colour).
void Capturar(QWidget *w, const QString &nombre)
{
    // Events are processed first, so pending layout and paints are in the grab.
    QApplication::processEvents();
    const QImage imagen = w->grab().toImage();
    const QString ruta = Carpeta_Capturas() + QLatin1Char('/') + nombre;
    ASSERT_TRUE(imagen.save(ruta)) << ruta.toStdString();
    // Samples every 7th pixel in both directions. More than 20 distinct colours counts as a real
    // picture.
    QSet<QRgb> colores;
    for (int y = 0; y < imagen.height(); y += 7)
        for (int x = 0; x < imagen.width(); x += 7)
            colores.insert(imagen.pixel(x, y));
    EXPECT_GT(colores.size(), 20) << nombre.toStdString();
}

} // namespace

TEST_F(PruebaVistas, CapturaDeUnaTablaAgrupadaConTotales)
{
    GridAgrupado g;
    g.ventana.setWindowTitle(QStringLiteral("Pets"));
    // Grouped by species with its column hidden, Ave collapsed, totals below, a count in the group
    // rows, footer sums, and a two-condition filter in the box.
    g.pie->totales = {{CNombre, tTipoResumen::Cuenta}, {CPeso, tTipoResumen::Suma}, {CImporte, tTipoResumen::Suma}};
    g.proxy()->fijarResumenes({{CNombre, tTipoResumen::Cuenta, tPosicionResumen::FilaGrupo},
                               {CPeso, tTipoResumen::Suma, tPosicionResumen::PieGrupo},
                               {CImporte, tTipoResumen::Suma, tPosicionResumen::PieGrupo}});
    g.agrupacion->fijarOcultarColumnasAgrupadas(true);
    g.agrupacion->Agrupar_Columna(CEspecie);
    g.agrupacion->Expandir_Todo();
    g.proxy()->Contraer(Grupo(*g.proxy(), "Ave"));
    g.criterio.Agregar(tNodoFiltro::Condicion(QStringLiteral("Fecha"), tOperadorFiltro::MayorIgual, {QDate(2018, 1, 1)}));
    g.criterio.Agregar(tNodoFiltro::Condicion(QStringLiteral("sNombre"), tOperadorFiltro::NoEsNulo));
    g.filtro->Actualizar();
    g.Mostrar();
    // Selects the first record under Gato.
    g.vista->selectRow(Grupo(*g.proxy(), "Gato").row() + 1);
    Capturar(&g.ventana, QStringLiteral("tabla_agrupada.png"));
}

TEST_F(PruebaVistas, CapturaDeUnaVistaDeFichas)
{
    Fichas f;
    f.vista.setCurrentIndex(f.modelo->index(1, CNombre));
    f.Mostrar(QSize(720, 470));
    Capturar(&f.vista, QStringLiteral("fichas.png"));
}

TEST_F(PruebaVistas, CapturaDeUnaRejillaVertical)
{
    Vertical v;
    v.vista.fijarModeloRegistros(v.modelo.get());
    v.vista.fijarAltoImagen(110);
    v.vista.resize(420, 460);
    v.vista.Ocultar_Filas_Vacias();
    v.vista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.vista));
    Capturar(&v.vista, QStringLiteral("rejilla_vertical.png"));
}

// =============================================================================================
// Over the program's grid model on a real database

class PruebasVistasModelo : public pruebas::PruebaGrid
{
protected:
    void SetUp() override
    {
        PruebaGrid::SetUp();
        // Fills the grid data only when the database setup neither skipped nor failed the test.
        if (!IsSkipped() && !HasFailure())
            Llenar_Grid();
    }
    // One grid view over a query. Members are destroyed in reverse order: the table before the
    // model, and the model before the dataset.
    struct Vista
    {
        std::unique_ptr<tDataset> ds;
        std::unique_ptr<tModeloGrid> modelo;
        std::unique_ptr<QTableView> tabla;
        tAgrupacion *agrupacion = nullptr;
        tOpcionesVista opciones;
        tVistaDiseno diseno() { return {tabla->horizontalHeader(), modelo.get(), agrupacion, &opciones, {}}; }
        // The column of a field in the grid model.
        int col(const char *campo) const { return modelo->Columna_De_Campo(QString::fromLatin1(campo)); }
    };
    Vista Nueva()
    {
        Vista v;
        v.ds = Consulta();
        v.modelo = Modelo(*v.ds);
        // The model leaves grid mode before the grouping is made, since that mode removes
        // grouping.
        Cambiar_Modo_Carga(*v.modelo, false);
        v.tabla = std::make_unique<QTableView>();
        v.tabla->setModel(v.modelo.get());
        // These tests give no group-by box.
        v.agrupacion = new tAgrupacion(v.tabla.get(), nullptr, v.tabla.get());
        // These tests derive from PruebaGrid, not PruebaVistas, so the tester's warnings are
        // logged but not collected as failures.
        new QAbstractItemModelTester(v.agrupacion->modelo(), QAbstractItemModelTester::FailureReportingMode::Warning,
                                     v.agrupacion->modelo());
        return v;
    }
};

// One database engine, named in the test names by Nombre_Motor.
INSTANTIATE_TEST_SUITE_P(Motores, PruebasVistasModelo, ::testing::Values(pruebas::Motor::SqlCipher), pruebas::Nombre_Motor);

TEST_P(PruebasVistasModelo, LaAgrupacionSeCompartenConElModeloDelGrid)
{
    Vista v = Nueva();
    tModeloAgrupado *proxy = v.agrupacion->modelo();
    // Grouping set through tAgrupacion shows in the grid model, and grouping set on the model
    // shows in the proxy; the two share one list.
    v.agrupacion->Agrupar_Columna(v.col("fActivo"));
    EXPECT_EQ(v.modelo->agrupacion(), (QVector<int>{v.col("fActivo")}));
    v.modelo->fijarAgrupacion({v.col("Entero"), v.col("fActivo")});
    EXPECT_EQ(proxy->columnasAgrupadas(), (QVector<int>{v.col("Entero"), v.col("fActivo")})) << "the proxy follows the model";
    proxy->Expandir_Todo();
    // Every record of the model shows once under its groups.
    QList<qint64> vistas;
    // Counts only Registro rows. Every model record must appear once, so the count equals the
    // model's row count.
    for (int f = 0; f < proxy->rowCount(); ++f)
        if (proxy->tipoFila(proxy->index(f, 0)) == tTipoFilaAgrupada::Registro)
            vistas << proxy->mapToSource(proxy->index(f, 0)).data(RolClave).toLongLong();
    EXPECT_EQ(vistas.size(), v.modelo->rowCount());
    // Entering grid mode removes the grouping, and the proxy with it.
    Cambiar_Modo_Carga(*v.modelo, true);
    EXPECT_TRUE(proxy->columnasAgrupadas().isEmpty());
    EXPECT_EQ(proxy->rowCount(), v.modelo->rowCount());
}

TEST_P(PruebasVistasModelo, ElDisenoGuardaOrdenFiltroTotalesYAgrupacionDelModelo)
{
    Vista origen = Nueva();
    // A two-key sort, a price filter, a footer sum on Importe with its alignment, grouping on
    // fActivo with grouped columns hidden, and a name width, all kept in the grid model.
    origen.modelo->fijarOrden({{origen.col("Fecha"), Qt::DescendingOrder}, {origen.col("sNombre"), Qt::AscendingOrder}});
    tCriterioFiltro filtro;
    filtro.Agregar(tNodoFiltro::Condicion(QStringLiteral("Importe"), tOperadorFiltro::Mayor, {Dinero("1")}));
    origen.modelo->fijarFiltro(filtro);
    tColumnaGrid importe = origen.modelo->columna(origen.col("Importe"));
    importe.resumen = tTipoResumen::Suma;
    importe.alineacionPie = 1;
    origen.modelo->fijarColumna(origen.col("Importe"), importe);
    origen.agrupacion->Agrupar_Columna(origen.col("fActivo"));
    origen.agrupacion->fijarOcultarColumnasAgrupadas(true);
    origen.tabla->setColumnWidth(origen.col("sNombre"), 155);
    const QByteArray bytes = Guardar_Diseno(origen.diseno());
    // Hiding the grouped column is written into the grid model's column, not only into the header.
    EXPECT_FALSE(origen.modelo->columna(origen.col("fActivo")).visible) << "the grid model keeps the visibility";

    Vista destino = Nueva();
    QString error;
    ASSERT_TRUE(Restaurar_Diseno(destino.diseno(), bytes, error)) << error.toStdString();
    EXPECT_EQ(destino.modelo->orden(), origen.modelo->orden());
    EXPECT_TRUE(destino.modelo->filtro() == origen.modelo->filtro());
    EXPECT_EQ(destino.modelo->columna(destino.col("Importe")).resumen, tTipoResumen::Suma);
    EXPECT_EQ(destino.modelo->columna(destino.col("Importe")).alineacionPie, 1);
    EXPECT_EQ(destino.modelo->agrupacion(), origen.modelo->agrupacion());
    EXPECT_FALSE(destino.modelo->columna(destino.col("fActivo")).visible);
    EXPECT_EQ(destino.modelo->columna(destino.col("sNombre")).ancho, 155);
    // Claves gives the same result on both models, and the grouped rows match too.
    EXPECT_EQ(Claves(*destino.modelo), Claves(*origen.modelo));
    EXPECT_EQ(Filas(*destino.agrupacion->modelo()), Filas(*origen.agrupacion->modelo()));
}

TEST_P(PruebasVistasModelo, CapturaDeUnaTablaDelGridAgrupadaConSuPieYSuCajaDeFiltro)
{
    // A query with a few columns, grouped by Entero with price sums in the footers, the Entero 2
    // group collapsed, a non-null date filter, and the current record moved to key 7.
    auto ds = Consulta(QStringLiteral("select Id, Fecha, sNombre, Entero, Importe, mNotas from BdPrueba"));
    auto modelo = Modelo(*ds);
    QWidget ventana;
    ventana.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    ventana.setWindowTitle(QStringLiteral("Diary"));
    auto *caja = new tCajaAgrupacion(&ventana);
    auto *vista = new tVistaTabla(&ventana);
    vista->setObjectName(QStringLiteral("GrdDiario"));
    vista->setModel(modelo.get());
    auto *agrupacion = new tAgrupacion(vista, caja, &ventana);
    auto *capas = new QVBoxLayout(&ventana);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(caja);
    capas->addWidget(vista, 1);
    ventana.resize(760, 440);
    const int importe = modelo->Columna_De_Campo(QStringLiteral("Importe"));
    const int entero = modelo->Columna_De_Campo(QStringLiteral("Entero"));
    tColumnaGrid col = modelo->columna(importe);
    col.resumen = tTipoResumen::Suma;
    col.alineacionPie = 1;
    // The footer sum on Importe is set on the model column before the grid is initialised; the
    // checks below expect a footer text for it and a visible filter box.
    modelo->fijarColumna(importe, col);
    Inicializar_cxGrid(vista, &ventana, QStringLiteral("Diary"), tParametrosGrid());
    // Grid mode is left before grouping, since that mode removes grouping.
    Cambiar_Modo_Carga(*modelo, false);
    agrupacion->modelo()->fijarResumenes({{importe, tTipoResumen::Suma, tPosicionResumen::PieGrupo}});
    agrupacion->fijarOcultarColumnasAgrupadas(true);
    agrupacion->Agrupar_Columna(entero);
    agrupacion->Expandir_Todo();
    agrupacion->modelo()->Contraer(agrupacion->modelo()->Grupo_De_Ruta({2}));
    tCriterioFiltro filtro;
    filtro.Agregar(tNodoFiltro::Condicion(QStringLiteral("Fecha"), tOperadorFiltro::NoEsNulo));
    modelo->fijarFiltro(filtro);
    ASSERT_TRUE(ds->Localizar_Clave(7));
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    EXPECT_TRUE(vista->cajaFiltro()->isVisible());
    EXPECT_FALSE(vista->Texto_Pie(importe).isEmpty());
    Capturar(&ventana, QStringLiteral("tabla_grid_agrupada.png"));
}

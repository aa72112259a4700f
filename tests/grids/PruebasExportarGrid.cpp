// Exports of a grid read back by readers that share nothing with the writers: a small CSV
// parser for the text, QXmlStreamReader for HTML and XML, and libzip plus the sheet's XML for
// the workbook.  First over a small table with awkward values, then over the sample Diary.

#include "VentanaDiarioPrueba.h"

#include "grids/ExportarGrid.h"
#include "grids/MenucxGrid.h"
#include "grids/UtilDevExpress.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

using namespace vandolin;

namespace {

// --- independent readers ---

// Fields of a ";"-separated text with values in double quotes (quotes inside doubled).
QVector<QStringList> Leer_Csv(const QString &texto)
{
    QVector<QStringList> filas;
    QStringList fila;
    QString campo;
    bool entreComillas = false, enCampo = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (entreComillas) {
            if (c == QLatin1Char('"') && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('"')) {
                campo += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                entreComillas = false;
            } else {
                campo += c;
            }
        } else if (c == QLatin1Char('"')) {
            entreComillas = enCampo = true;
        } else if (c == QLatin1Char(';')) {
            fila << campo;
            campo.clear();
        } else if (c == QLatin1Char('\n')) {
            if (enCampo || !fila.isEmpty())
                fila << campo;
            filas << fila;
            fila.clear();
            campo.clear();
            enCampo = false;
        } else if (c != QLatin1Char('\r')) {
            ADD_FAILURE() << "text outside quotes: " << QString(c).toStdString();
        }
    }
    EXPECT_FALSE(entreComillas) << "unterminated quote";
    return filas;
}

// The text of every element named `celda` grouped by the element named `fila`.
QVector<QStringList> Leer_Tabla_Xml(const QByteArray &bytes, const QStringList &celdas, const QString &fila)
{
    QVector<QStringList> filas;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == fila)
            filas.append(QStringList());
        else if (celdas.contains(xml.name().toString()) && !filas.isEmpty())
            filas.last() << xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return filas;
}

QByteArray Leer_Zip(const QString &fichero, const char *entrada)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(fichero).constData(), ZIP_RDONLY, &error);
    if (!z) {
        ADD_FAILURE() << "not a zip file: " << fichero.toStdString();
        return {};
    }
    QByteArray bytes;
    zip_stat_t st;
    if (zip_stat(z, entrada, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, entrada, 0)) {
            bytes.resize(qsizetype(st.size));
            bytes.resize(qsizetype(qMax<zip_int64_t>(0, zip_fread(f, bytes.data(), st.size))));
            zip_fclose(f);
        }
    } else {
        ADD_FAILURE() << "no " << entrada << " in the workbook";
    }
    zip_close(z);
    return bytes;
}

// One cell of a sheet: its type attribute, its style and its value (shared strings resolved).
struct tCelda
{
    QString tipo;
    int estilo = 0;
    QString valor;
};

struct tHoja
{
    QMap<QString, tCelda> celdas;      // by reference ("B3")
    QVector<QString> formatosEstilo;   // number format of each cell style
    tCelda operator()(int fila, int columna) const
    {
        return celdas.value(QString(QChar('A' + columna)) + QString::number(fila + 1));
    }
    bool esFecha(const tCelda &c) const
    {
        const QString f = formatosEstilo.value(c.estilo);
        return c.tipo.isEmpty() && f.contains(QLatin1String("yy"));
    }
};

tHoja Leer_Hoja(const QString &fichero)
{
    tHoja hoja;
    QStringList compartidas;
    QXmlStreamReader cadenas(Leer_Zip(fichero, "xl/sharedStrings.xml"));
    while (!cadenas.atEnd()) {
        cadenas.readNext();
        if (cadenas.isStartElement() && cadenas.name() == QLatin1String("si"))
            compartidas << cadenas.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    QMap<int, QString> formatos = {{14, QStringLiteral("mm-dd-yy")}, {22, QStringLiteral("m/d/yy h:mm")}};
    QXmlStreamReader estilos(Leer_Zip(fichero, "xl/styles.xml"));
    bool enCeldas = false;
    while (!estilos.atEnd()) {
        estilos.readNext();
        if (estilos.isStartElement() && estilos.name() == QLatin1String("numFmt"))
            formatos[estilos.attributes().value(QLatin1String("numFmtId")).toInt()] =
                estilos.attributes().value(QLatin1String("formatCode")).toString();
        else if (estilos.isStartElement() && estilos.name() == QLatin1String("cellXfs"))
            enCeldas = true;
        else if (estilos.isEndElement() && estilos.name() == QLatin1String("cellXfs"))
            enCeldas = false;
        else if (enCeldas && estilos.isStartElement() && estilos.name() == QLatin1String("xf"))
            hoja.formatosEstilo << formatos.value(estilos.attributes().value(QLatin1String("numFmtId")).toInt());
    }
    QXmlStreamReader xml(Leer_Zip(fichero, "xl/worksheets/sheet1.xml"));
    QString referencia;
    tCelda celda;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            referencia = xml.attributes().value(QLatin1String("r")).toString();
            celda = tCelda{xml.attributes().value(QLatin1String("t")).toString(),
                           xml.attributes().value(QLatin1String("s")).toInt(), QString()};
        } else if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
            celda.valor = xml.readElementText();
            if (celda.tipo == QLatin1String("s"))
                celda.valor = compartidas.value(celda.valor.toInt());
            hoja.celdas[referencia] = celda;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return hoja;
}

double Serie_Excel(const QDateTime &momento)
{
    return double(QDate(1899, 12, 30).daysTo(momento.date())) + momento.time().msecsSinceStartOfDay() / 86400000.0;
}

// --- a small table with awkward values ---

tTablaExportar Tabla_Pequena()
{
    tTablaExportar t;
    t.titulo = QStringLiteral("Prueba <1> & \"2\"");
    t.columnas = {{QStringLiteral("sNombre"), QStringLiteral("Name"), tTipoCampo::Texto},
                  {QStringLiteral("Fecha"), QStringLiteral("Date \"of\" visit"), tTipoCampo::FechaHora},
                  {QStringLiteral("Entero"), QStringLiteral("Integer"), tTipoCampo::Entero},
                  {QStringLiteral("Moneda"), QStringLiteral("Money"), tTipoCampo::Moneda},
                  {QStringLiteral("Real"), QStringLiteral("Real"), tTipoCampo::Real}};
    const auto fila = [](const QString &nombre, const QVariant &fecha, const QVariant &entero, const QVariant &moneda,
                         const QVariant &real, const QStringList &textos) {
        return tFilaExportar{{nombre.isEmpty() ? QVariant() : QVariant(nombre), fecha, entero, moneda, real}, textos};
    };
    const QDateTime momento(QDate(2021, 3, 14), QTime(15, 9, 26));
    t.filas = {
        fila(QStringLiteral("Rex \"el\" grande; <b>&amp;</b>"), momento, qint64(42),
             QVariant::fromValue(tMoneda::De_Diezmilesimas(123450)), 2.5,
             {QStringLiteral("Rex \"el\" grande; <b>&amp;</b>"), QStringLiteral("14/03/2021 15:09"),
              QStringLiteral("42"), QStringLiteral("12,35"), QStringLiteral("2,50")}),
        fila(QStringLiteral("línea 1\nlínea 2\x01"), QDateTime(QDate(1850, 1, 2), QTime(0, 0)), QVariant(), QVariant(),
             QVariant(), {QStringLiteral("línea 1\nlínea 2\x01"), QStringLiteral("02/01/1850 00:00"), QString(),
                          QString(), QString()}),
        fila(QString(), QVariant(), qint64(-7), QVariant(), QVariant(),
             {QString(), QString(), QStringLiteral("-7"), QString(), QString()}),
    };
    return t;
}

class PruebasExportarTabla : public ::testing::Test
{
protected:
    QString Exportar(tFormatoExportar formato, const tTablaExportar &t = Tabla_Pequena())
    {
        const QString fichero = m_carpeta.fichero(QStringLiteral("salida") + Extension_Exportar(formato));
        QString error;
        EXPECT_TRUE(Exportar_Tabla(formato, t, fichero, error)) << error.toStdString();
        return fichero;
    }
    QByteArray Leer(const QString &fichero)
    {
        QFile f(fichero);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    pruebas::CarpetaTemporal m_carpeta;
};

TEST_F(PruebasExportarTabla, ElTextoLeidoDevuelveCadaValorTalCual)
{
    const tTablaExportar t = Tabla_Pequena();
    const QByteArray bytes = Leer(Exportar(tFormatoExportar::Texto));
    EXPECT_TRUE(bytes.startsWith("\"Name\";\"Date \"\"of\"\" visit\";")) << bytes.left(60).toStdString();
    const QVector<QStringList> filas = Leer_Csv(QString::fromUtf8(bytes));
    ASSERT_EQ(filas.size(), t.filas.size() + 1);
    EXPECT_EQ(filas[0], (QStringList{"Name", "Date \"of\" visit", "Integer", "Money", "Real"}));
    for (int f = 0; f < t.filas.size(); ++f)
        EXPECT_EQ(filas[f + 1], t.filas[f].textos) << f;
}

TEST_F(PruebasExportarTabla, HtmlYXmlSonDocumentosBienFormadosConLosTextos)
{
    const tTablaExportar t = Tabla_Pequena();
    // Control characters cannot stand in XML: they are the only thing left out.
    const auto sinControl = [](QString s) { return s.remove(QChar(1)); };

    const QVector<QStringList> html = Leer_Tabla_Xml(Leer(Exportar(tFormatoExportar::Html)), {"th", "td"}, "tr");
    ASSERT_EQ(html.size(), t.filas.size() + 1);
    EXPECT_EQ(html[0], (QStringList{"Name", "Date \"of\" visit", "Integer", "Money", "Real"}));
    for (int f = 0; f < t.filas.size(); ++f)
        for (int c = 0; c < t.columnas.size(); ++c) {
            const QString esperado = sinControl(t.filas[f].textos[c]);
            // An empty cell holds a non-breaking space so that it is drawn.
            EXPECT_EQ(html[f + 1][c], esperado.isEmpty() ? QString(QChar(0xA0)) : esperado) << f << "," << c;
        }

    const QVector<QStringList> xml = Leer_Tabla_Xml(Leer(Exportar(tFormatoExportar::Xml)),
                                                    {"sNombre", "Fecha", "Entero", "Moneda", "Real"}, "Registro");
    ASSERT_EQ(xml.size(), t.filas.size());
    EXPECT_EQ(xml[0], (QStringList{"Rex \"el\" grande; <b>&amp;</b>", "2021-03-14T15:09:26", "42", "12.3450", "2.5"}));
    EXPECT_EQ(xml[1][0], sinControl(t.filas[1].textos[0]));
    EXPECT_EQ(xml[2], (QStringList{"", "", "-7", "", ""}));
}

TEST_F(PruebasExportarTabla, ElLibroTieneCeldasTipadas)
{
    const tHoja hoja = Leer_Hoja(Exportar(tFormatoExportar::Excel));
    EXPECT_EQ(hoja(0, 1).valor, QStringLiteral("Date \"of\" visit"));
    EXPECT_EQ(hoja(1, 0).valor, QStringLiteral("Rex \"el\" grande; <b>&amp;</b>"));
    const tCelda fecha = hoja(1, 1);
    EXPECT_TRUE(hoja.esFecha(fecha)) << fecha.tipo.toStdString() << " " << fecha.estilo;
    EXPECT_NEAR(fecha.valor.toDouble(), Serie_Excel(QDateTime(QDate(2021, 3, 14), QTime(15, 9, 26))), 1e-6);
    for (const auto &[columna, valor] : {std::pair{2, 42.0}, std::pair{3, 12.345}, std::pair{4, 2.5}}) {
        const tCelda c = hoja(1, columna);
        EXPECT_TRUE(c.tipo.isEmpty() || c.tipo == QLatin1String("n")) << columna << " " << c.tipo.toStdString();
        EXPECT_DOUBLE_EQ(c.valor.toDouble(), valor) << columna;
    }
    // A date Excel cannot count goes as its text; empty values leave the cell empty.
    EXPECT_EQ(hoja(2, 1).valor, QStringLiteral("02/01/1850 00:00"));
    EXPECT_FALSE(hoja.celdas.contains(QStringLiteral("D3")));
    EXPECT_EQ(hoja(3, 2).valor.toDouble(), -7.0);
}

TEST_F(PruebasExportarTabla, UnFalloNoEstropeaElFicheroQueHabia)
{
    const QString fichero = m_carpeta.escribir(QStringLiteral("previo.txt"), "contenido anterior");
    QString error;
    // A table too wide for a sheet fails before anything is written.
    tTablaExportar ancha;
    ancha.columnas.resize(20000);
    EXPECT_FALSE(Exportar_Tabla(tFormatoExportar::Excel, ancha, fichero, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Leer(fichero), QByteArray("contenido anterior"));
    EXPECT_FALSE(Exportar_Tabla(tFormatoExportar::Texto, Tabla_Pequena(),
                                m_carpeta.fichero(QStringLiteral("no/existe/salida.txt")), error));
    EXPECT_TRUE(error.contains(QLatin1String("no/existe/salida.txt"))) << error.toStdString();
    // Only the file itself is left in the folder (no temporary file behind).
    EXPECT_EQ(QDir(m_carpeta.ruta()).entryList(QDir::Files), QStringList{"previo.txt"});
}

// ---------------------------------------------------------------------------------------------
// The sample Diary through the grid menu

class PruebasExportarDiario : public pruebas::PruebaVentanaDiario
{
protected:
    void SetUp() override
    {
        PruebaVentanaDiario::SetUp();
        Fijar_Elegir_Fichero_Exportar([this](QWidget *, const QString &titulo, const QString &, const QString &ext) {
            m_tituloDialogo = titulo;
            return m_carpeta.fichero(QStringLiteral("diario") + ext);
        });
        Fijar_Abrir_Exportado([this](const QString &f) { m_abiertos << f; });
    }
    void TearDown() override
    {
        Fijar_Elegir_Fichero_Exportar({});
        Fijar_Abrir_Exportado({});
        PruebaVentanaDiario::TearDown();
    }
    // The Diary with its integer, real and money fields shown, one column hidden and one moved:
    // the export follows what is shown.
    void Preparar_Diario()
    {
        Abrir_Diario();
        for (const char *campo : {"Entero", "Real", "Moneda"}) {
            const int c = Columna(campo);
            ASSERT_GE(c, 0) << campo;
            tColumnaGrid col = Modelo()->columna(c);
            col.visible = true;
            Modelo()->fijarColumna(c, col);
            Grid()->setColumnHidden(c, false);
        }
        Grid()->setColumnHidden(Columna("sContacto"), true);
        Grid()->horizontalHeader()->moveSection(Grid()->horizontalHeader()->visualIndex(Columna("sNombre")), 0);
    }
    QString Exportar(const char *item)
    {
        m_abiertos.clear();
        Menu()->Preparar(QPoint(-1, -1));
        QAction *a = Menu()->Opcion(QString::fromLatin1(item));
        EXPECT_TRUE(a && a->isEnabled()) << item;
        if (a)
            a->trigger();
        EXPECT_EQ(m_abiertos.size(), 1) << item;
        return m_abiertos.value(0);
    }
    // The records as the grid holds them: shown columns in shown order.
    QVector<int> Columnas() const
    {
        QVector<int> r;
        const QHeaderView *h = Grid()->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                r << h->logicalIndex(v);
        return r;
    }
    QStringList Textos(int fila) const
    {
        QStringList r;
        for (int c : Columnas())
            r << Modelo()->data(Modelo()->index(fila, c)).toString();
        return r;
    }

    QString m_tituloDialogo;
    QStringList m_abiertos;
};

TEST_F(PruebasExportarDiario, TextoYHtmlDelDiarioDeMuestra)
{
    Preparar_Diario();
    const int registros = m_ventana->Dataset()->Num_Registros();
    ASSERT_GT(registros, 10);

    QFile texto(Exportar("OpcExportarTexto"));
    EXPECT_EQ(m_tituloDialogo, QStringLiteral("Select the export file"));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QVector<QStringList> csv = Leer_Csv(QString::fromUtf8(texto.readAll()));
    ASSERT_EQ(csv.size(), registros + 1);
    EXPECT_EQ(csv[0], Titulos_Visibles());
    EXPECT_EQ(csv[0].value(0), Modelo()->headerData(Columna("sNombre"), Qt::Horizontal).toString());
    for (int f = 0; f < registros; ++f)
        ASSERT_EQ(csv[f + 1], Textos(f)) << f;

    QFile html(Exportar("OpcExportarHtml"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QVector<QStringList> tabla = Leer_Tabla_Xml(html.readAll(), {"th", "td"}, "tr");
    ASSERT_EQ(tabla.size(), registros + 1);
    EXPECT_EQ(tabla[0], Titulos_Visibles());
    EXPECT_TRUE(html.fileName().endsWith(QLatin1String(".html")));
}

TEST_F(PruebasExportarDiario, XmlYLibroDelDiarioDeMuestra)
{
    Preparar_Diario();
    tDataset *ds = m_ventana->Dataset();
    const int registros = ds->Num_Registros();

    QFile xml(Exportar("OpcExportarXml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QVector<QStringList> filas = Leer_Tabla_Xml(xml.readAll(), {"sNombre", "Fecha", "Moneda"}, "Registro");
    ASSERT_EQ(filas.size(), registros);
    EXPECT_EQ(filas[0].value(0), Modelo()->Valor(0, Columna("sNombre")).toString());

    const tHoja hoja = Leer_Hoja(Exportar("OpcExportarExcel"));
    const QVector<int> columnas = Columnas();
    const int cFecha = int(columnas.indexOf(Columna("Fecha")));
    const int cMoneda = int(columnas.indexOf(Columna("Moneda")));
    const int cEntero = int(columnas.indexOf(Columna("Entero")));
    int fechas = 0, importes = 0;
    for (int f = 0; f < registros; ++f) {
        const QVariant fecha = Modelo()->Valor(f, Columna("Fecha"));
        if (!fecha.isNull()) {
            const tCelda c = hoja(f + 1, cFecha);
            ASSERT_TRUE(hoja.esFecha(c)) << f;
            EXPECT_NEAR(c.valor.toDouble(), Serie_Excel(fecha.toDateTime()), 1e-6) << f;
            ++fechas;
        }
        const QVariant moneda = Modelo()->Valor(f, Columna("Moneda"));
        if (!moneda.isNull()) {
            const tCelda c = hoja(f + 1, cMoneda);
            EXPECT_TRUE(c.tipo.isEmpty()) << f;
            EXPECT_NEAR(c.valor.toDouble(), moneda.value<tMoneda>().Real(), 1e-9) << f;
            ++importes;
        }
        const QVariant entero = Modelo()->Valor(f, Columna("Entero"));
        if (!entero.isNull()) {
            EXPECT_EQ(hoja(f + 1, cEntero).valor.toLongLong(), entero.toLongLong()) << f;
        }
    }
    EXPECT_GT(fechas, 0);
    EXPECT_GT(importes, 0) << "the sample diary should carry money values";
}

TEST_F(PruebasExportarDiario, UnaTablaVaciaNoSePuedeExportar)
{
    Abrir_Diario();
    m_ventana->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"))->setText(QStringLiteral("zzzz-no-existe"));
    m_ventana->Aplicar_Filtro_Nombre();
    ASSERT_EQ(Modelo()->rowCount(), 0);
    Menu()->Preparar(QPoint(-1, -1));
    EXPECT_FALSE(Menu()->Opcion(QStringLiteral("OpcExportar"))->isEnabled());
}

} // namespace

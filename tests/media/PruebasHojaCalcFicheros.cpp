// Workbook files: what we write reads back whole, LibreOffice reads our files with the same
// values and formula results, workbooks made by LibreOffice (.xlsx and .xls) load, and damaged
// files give a reason and an empty book.

#include "media/FicheroXlsx.h"
#include "media/FormulasHojaCalc.h"
#include "media/LibroCalculo.h"
#include "media/HojaCalcPrueba.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <zip.h>

#include <cmath>

using namespace vandolin;

namespace {

// A book with a little of everything a file must keep.
tLibroCalculo Libro_Completo()
{
    // The book mixes texts, numbers and formulas on a renamed first sheet, one fully styled cell,
    // number formats, a merged block, sizes, hidden and frozen rows and columns, a print area and
    // a second sheet that refers back to the first by name, so one round trip touches each of
    // these.
    tLibroCalculo l;
    l.Renombrar_Hoja(0, "Pesos");
    // Cells are given as A1 references. A4 holds &, quotes and angle brackets, which XML must
    // escape. The formulas cover arithmetic, SUM and AVERAGE, IF with text results, a division by
    // zero (B8), a comparison giving a logical (B9), a leap-day DATE (B10), ROUND and nested text
    // functions.
    pruebas::Entrar_Celdas(l, 0, {
        {"A1", "Name"}, {"B1", "Kg"},
        {"A2", "Rex"}, {"B2", "12.5"}, {"C2", "=B2*2"},
        {"A3", "Luna"}, {"B3", "4.25"}, {"C3", "=B3*2"},
        {"A4", "Tom & \"Jerry\" <3>"}, {"B4", "7"}, {"C4", "=B4*2"},
        {"B5", "=SUM(B2:B4)"}, {"B6", "=AVERAGE(B2:B4)"}, {"B7", "=IF(B5>20,\"heavy\",\"light\")"},
        {"B8", "=B2/0"}, {"B9", "=B2>B3"}, {"B10", "=DATE(2024,2,29)"}, {"B11", "=ROUND(B6,2)"},
        {"B12", "=CONCATENATE(UPPER(A2),\"-\",LEN(A4))"}});
    tHojaCalculo &h = l.Hoja(0);
    // Celda_Editable takes a zero-based row and column, so (0, 0) is A1. Every style field is set
    // here, so any field the file loses makes the style comparison fail.
    tCelda &cabecera = h.Celda_Editable(0, 0);
    cabecera.estilo.negrita = true;
    cabecera.estilo.cursiva = true;
    cabecera.estilo.colorTexto = 0xC00000;
    cabecera.estilo.colorFondo = 0xFFFF00;
    cabecera.estilo.fuente = "Tahoma";
    cabecera.estilo.tamano = 14;
    cabecera.estilo.alineacionH = AlineacionH::Centro;
    cabecera.estilo.bordes = BordeInferior | BordeIzquierdo;
    // (9, 1) is B10, the DATE result, so its number is shown as a date; (1, 1) is B2.
    h.Celda_Editable(9, 1).estilo.formatoNumero = "yyyy-mm-dd";
    h.Celda_Editable(1, 1).estilo.formatoNumero = "0.00";
    // Ranges are {fila1, columna1, fila2, columna2}, so this merges A13:C14, and the text goes
    // into its top-left cell A13.
    h.combinadas.append({12, 0, 13, 2});
    l.Entrar(0, 12, 0, "merged");
    // Column A and row 1 get sizes of their own; row index 3 (row 4) and column index 4 (column E)
    // are hidden.
    h.anchosColumna.insert(0, 20);
    h.altosFila.insert(0, 30);
    h.filasOcultas.insert(3);
    h.columnasOcultas.insert(4);
    // One frozen row and one frozen column, and a print area of A1:C11.
    h.filasFijas = 1;
    h.columnasFijas = 1;
    h.areaImpresion = tRango{0, 0, 10, 2};
    // Anadir_Hoja returns the new sheet's index, which the entries that follow use.
    const int dos = l.Anadir_Hoja("Otra hoja");
    // These formulas refer to the first sheet by the name it got above.
    l.Entrar(dos, 0, 0, "=Pesos!B5+1");
    l.Entrar(dos, 1, 0, "=SUM(Pesos!C2:C4)");
    l.Entrar(dos, 2, 0, "=TRIM(\"  a   b \")");
    return l;
}

// Compares two books sheet by sheet: names, the set of occupied cells, each cell's formula, value
// and style, then the sheet-level layout fields. A fatal failure here ends only this helper; tests
// learn of it through ASSERT_NO_FATAL_FAILURE.
void Esperar_Libros_Iguales(const tLibroCalculo &a, const tLibroCalculo &b)
{
    ASSERT_EQ(a.Num_Hojas(), b.Num_Hojas());
    for (int i = 0; i < a.Num_Hojas(); ++i) {
        const tHojaCalculo &x = a.Hoja(i), &y = b.Hoja(i);
        EXPECT_EQ(x.nombre, y.nombre);
        // Equal sorted key lists mean the same cells exist on both sides, so the loop below can
        // look each of a's cells up in b; the sheet name is printed on failure.
        EXPECT_EQ(x.Claves_Ordenadas(), y.Claves_Ordenadas()) << x.nombre.toStdString();
        // Each key packs a row and a column, unpacked with Fila_De_Clave and Columna_De_Clave to
        // find the matching cell and to name it, e.g. "C2", in messages.
        for (qint64 k : x.Claves_Ordenadas()) {
            const tCelda &c = x.Celdas()[k];
            const tCelda *d = y.Celda(tHojaCalculo::Fila_De_Clave(k), tHojaCalculo::Columna_De_Clave(k));
            const std::string donde = Referencia_Celda(tHojaCalculo::Fila_De_Clave(k), tHojaCalculo::Columna_De_Clave(k)).toStdString();
            ASSERT_NE(d, nullptr) << donde;
            EXPECT_EQ(c.formula, d->formula) << donde;
            // Values are compared with == and both are printed through Texto_Valor, so a mismatch
            // shows readable text.
            EXPECT_TRUE(c.valor == d->valor) << donde << ": " << Texto_Valor(c.valor).toStdString() << " / "
                                              << Texto_Valor(d->valor).toStdString();
            EXPECT_TRUE(c.estilo == d->estilo) << donde;
        }
        EXPECT_EQ(x.combinadas, y.combinadas);
        EXPECT_EQ(x.anchosColumna, y.anchosColumna);
        EXPECT_EQ(x.altosFila, y.altosFila);
        EXPECT_EQ(x.filasOcultas, y.filasOcultas);
        EXPECT_EQ(x.columnasOcultas, y.columnasOcultas);
        EXPECT_EQ(x.filasFijas, y.filasFijas);
        EXPECT_EQ(x.columnasFijas, y.columnasFijas);
        // The print area is optional: presence must match first, and contents are compared only
        // when both books have one.
        EXPECT_EQ(x.areaImpresion.has_value(), y.areaImpresion.has_value());
        if (x.areaImpresion && y.areaImpresion) {
            EXPECT_EQ(*x.areaImpresion, *y.areaImpresion);
        }
    }
}

// Writes the book as .xlsx bytes, reads them into `leido` and expects the same book back.
void Escribir_Y_Leer(const tLibroCalculo &libro, tLibroCalculo &leido)
{
    // Bytes_Xlsx signals failure by returning no bytes and filling `error`; Leer_Xlsx returns
    // false along with its reason.
    QString error;
    const QByteArray bytes = Bytes_Xlsx(libro, &error);
    ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
    ASSERT_TRUE(Leer_Xlsx(bytes, leido, &error)) << error.toStdString();
    Esperar_Libros_Iguales(libro, leido);
}

TEST(FicheroXlsx, LoQueEscribimosSeLeeEntero)
{
    const tLibroCalculo libro = Libro_Completo();
    // Before writing, B8 (=B2/0, row 7, column 1) must already evaluate to the #DIV/0! error, so
    // the file has to carry an error result as well.
    ASSERT_EQ(Texto_Valor(libro.Valor(0, 7, 1)), "#DIV/0!");
    tLibroCalculo leido;
    // Stops the test when any ASSERT inside the helpers failed.
    ASSERT_NO_FATAL_FAILURE(Escribir_Y_Leer(libro, leido));
}

TEST(FicheroXlsx, UnFicheroQueNoSePuedeCrearLoDice)
{
    pruebas::CarpetaTemporal carpeta;
    QString error;
    // The file would go into folders that do not exist. The save is expected to fail and say why.
    EXPECT_FALSE(Guardar_Xlsx(Libro_Completo(), carpeta.fichero("no/existe/libro.xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// --- damaged files

// An .xlsx of ours with one part replaced (or removed when `contenido` is null).
QByteArray Xlsx_Cambiado(const QString &parte, const char *contenido)
{
    // Writes a good book into a temporary folder and edits that zip in place with libzip. The
    // folder and its file go away when this function returns, after the edited bytes have been
    // read back.
    pruebas::CarpetaTemporal carpeta;
    const QString fichero = carpeta.escribir("libro.xlsx", Bytes_Xlsx(Libro_Completo()));
    int err = 0;
    // Flags 0 opens an existing archive without creating or truncating it. On failure the caller
    // gets empty bytes.
    zip_t *z = zip_open(QFile::encodeName(fichero).constData(), 0, &err);
    if (!z)
        return {};
    const QByteArray nombre = parte.toUtf8();
    if (contenido) {
        // With freep 0, libzip does not free `contenido`. The data is read when zip_close writes
        // the archive, so the buffer must stay alive until then, as string literals do.
        zip_source_t *s = zip_source_buffer(z, contenido, strlen(contenido), 0);
        // ZIP_FL_OVERWRITE replaces an entry of the same name instead of failing on the duplicate.
        zip_file_add(z, nombre.constData(), s, ZIP_FL_OVERWRITE);
    } else {
        // Removes the entry found by name, leaving a package without that part.
        zip_delete(z, zip_name_locate(z, nombre.constData(), 0));
    }
    // Changes are written to disk only here.
    zip_close(z);
    return carpeta.leer("libro.xlsx");
}

TEST(FicheroXlsx, UnLibroDanadoDaSuMotivoYUnLibroVacio)
{
    // One good file, cut two ways below: to half its size, and without its last ten bytes, which
    // takes away part of the end record that closes every zip.
    const QByteArray bueno = Bytes_Xlsx(Libro_Completo());
    // Each case names what is wrong: no bytes, bytes that are not a zip, truncated zips, a sheet
    // whose XML is cut off, a shared-string index (999) past the book's few strings, a reference
    // with the digit first, a value that is not a number, a cell outside any row, a package
    // without its workbook part or with no sheets, and a broken styles part.
    const struct
    {
        const char *caso;
        QByteArray bytes;
    } casos[] = {
        {"vacio", QByteArray()},
        {"no es un zip", QByteArray("esto no es un libro")},
        {"zip cortado", bueno.left(bueno.size() / 2)},
        {"zip sin final", bueno.left(bueno.size() - 10)},
        {"XML roto", Xlsx_Cambiado("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"")},
        {"cadena que falta",
         Xlsx_Cambiado("xl/worksheets/sheet1.xml",
                       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>999</v></c></row></sheetData></worksheet>")},
        {"referencia mala",
         Xlsx_Cambiado("xl/worksheets/sheet1.xml",
                       "<worksheet><sheetData><row r=\"1\"><c r=\"1A\"><v>1</v></c></row></sheetData></worksheet>")},
        {"numero malo",
         Xlsx_Cambiado("xl/worksheets/sheet1.xml",
                       "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>uno</v></c></row></sheetData></worksheet>")},
        {"celda sin fila", Xlsx_Cambiado("xl/worksheets/sheet1.xml", "<worksheet><sheetData><c><v>1</v></c></sheetData></worksheet>")},
        {"sin libro", Xlsx_Cambiado("xl/workbook.xml", nullptr)},
        {"sin hojas", Xlsx_Cambiado("xl/workbook.xml", "<workbook><sheets/></workbook>")},
        {"estilos rotos", Xlsx_Cambiado("xl/styles.xml", "<styleSheet><fonts>")},
    };
    for (const auto &c : casos) {
        // Each read starts from a full book, so the checks show that a failed read leaves a single
        // empty sheet instead of old or half-read content.
        tLibroCalculo libro = Libro_Completo();
        QString error;
        // The case name is printed with each failure to tell which input broke.
        EXPECT_FALSE(Leer_Xlsx(c.bytes, libro, &error)) << c.caso;
        EXPECT_FALSE(error.isEmpty()) << c.caso;
        EXPECT_EQ(libro.Num_Hojas(), 1) << c.caso;
        EXPECT_TRUE(libro.Esta_Vacio()) << c.caso;
    }
}

TEST(FicheroXlsx, CargarUnFicheroQueNoEsUnLibroLoDice)
{
    pruebas::CarpetaTemporal carpeta;
    tLibroCalculo libro;
    QString error;
    // A .xlsx name over plain text must be refused with a reason.
    EXPECT_FALSE(Cargar_Libro(carpeta.escribir("nota.xlsx", "hola"), libro, &error));
    EXPECT_FALSE(error.isEmpty());
    // A missing file is refused too; only the first call's message is checked.
    EXPECT_FALSE(Cargar_Libro(carpeta.fichero("no-existe.xlsx"), libro, &error));
    // A file named .xls that starts with the given eight header bytes and then holds 100 bytes of
    // 'x' cannot be read as a workbook.
    EXPECT_FALSE(Cargar_Libro(carpeta.escribir("roto.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(100, 'x')),
                              libro, &error));
    // The book passed to all three failed loads ends up empty.
    EXPECT_TRUE(libro.Esta_Vacio());
}

TEST(FicheroXlsx, LasFormulasCompartidasSeDesplazanACadaCelda)
{
    // Only B1 carries the formula text and its range B1:B3. B2 and B3 point to it through si="0"
    // and must get it shifted to their own row.
    const char *hoja =
        "<worksheet><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*$A$1+10</f><v>11</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>12</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>13</v></c></row>"
        "</sheetData></worksheet>";
    tLibroCalculo libro;
    QString error;
    ASSERT_TRUE(Leer_Xlsx(Xlsx_Cambiado("xl/worksheets/sheet1.xml", hoja), libro, &error)) << error.toStdString();
    // B3 is row 2, column 1: the relative A1 moves down two rows to A3, while the absolute $A$1
    // stays.
    EXPECT_EQ(libro.Texto_Edicion(0, 2, 1), "=A3*$A$1+10");
    // Recalculating the shifted formula gives A3*A1+10 = 3*1+10 = 13, the same as the value stored
    // in the file.
    libro.Recalcular();
    EXPECT_EQ(Texto_Valor(libro.Valor(0, 2, 1)), "13");
}

// --- LibreOffice

// Runs LibreOffice's converter in a profile of its own that recalculates every formula on
// load, so that what it shows is its own arithmetic and not the results stored in the file.
class LibreOffice
{
public:
    // Looks for soffice on PATH; the tests skip themselves when it is missing.
    static bool Disponible() { return !QStandardPaths::findExecutable("soffice").isEmpty(); }

    // Converts a file into `formato` ("csv", "xlsx", "xls") in `salida`; false when it failed.
    bool Convertir(const QString &fichero, const QString &formato, const QString &salida)
    {
        // Each conversion gets a fresh profile folder under a random name, so settings and locks
        // from another run are never shared.
        const QString perfil = m_carpeta.fichero("perfil-" + QUuid::createUuid().toString(QUuid::Id128));
        // escribir takes a path relative to the temporary folder, hence relativeFilePath. The
        // registry file sets both load recalculation settings, the one for OOXML files and the one
        // for ODF files.
        m_carpeta.escribir(QDir(m_carpeta.ruta()).relativeFilePath(perfil) + "/user/registrymodifications.xcu",
                           R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>)");
        // CSV needs an explicit filter with options; other formats are passed through as the
        // converter's target name.
        const QString filtro = formato == "csv"
                                 ? "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1"
                                 : formato;
        QProcess p;
        // UserInstallation expects a URL, so the profile path is turned into a file URL. Output
        // goes to `salida` under the input's base name.
        p.start(QStringLiteral("soffice"), QStringList{"--headless", "-env:UserInstallation=" + QUrl::fromLocalFile(perfil).toString(),
                            "--convert-to", filtro, "--outdir", salida, fichero});
        // Waits up to 180 seconds; a timeout, a crash or a non-zero exit code all count as
        // failure.
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    // Holds the profiles, which live as long as this object.
    pruebas::CarpetaTemporal m_carpeta;
};

// Parses a CSV file into rows of fields. Quotes open and close a field's quoted part, commas split
// fields, newlines end rows, and carriage returns outside quotes are dropped. A file that cannot
// be opened gives no rows.
QList<QStringList> Leer_Csv(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(f.readAll());
    // Starts with one empty row so the first field has somewhere to go.
    QList<QStringList> filas{{}};
    QString campo;
    bool comillas = false;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (comillas) {
            // Inside quotes, "" stands for one quote and the second is skipped, while commas and
            // newlines stay in the field. For a,"x,""y""" the fields are a and x,"y".
            if (c == '"' && i + 1 < texto.size() && texto[i + 1] == '"')
                campo += c, ++i;
            else if (c == '"')
                comillas = false;
            else
                campo += c;
        } else if (c == '"') {
            comillas = true;
        } else if (c == ',') {
            filas.last() << campo;
            campo.clear();
        } else if (c == '\n') {
            filas.last() << campo;
            campo.clear();
            filas.append(QStringList());
        } else if (c != '\r') {
            campo += c;
        }
    }
    // Closes the last row when the text did not end with a newline. When it did, the trailing row
    // is empty and is dropped, so "a,b\n" gives one row [a, b], not two.
    if (!campo.isEmpty() || !filas.last().isEmpty())
        filas.last() << campo;
    else
        filas.removeLast();
    return filas;
}

// The value of a cell as LibreOffice writes it to CSV: numbers bare, dates as they are shown.
bool Mismo_Valor(const tValor &nuestro, const QString &mostrado, const QString &suyo)
{
    // Our value's type decides how their text is read.
    switch (nuestro.tipo) {
    // An empty cell of ours must be an empty field.
    case tValor::Tipo::Vacio: return suyo.isEmpty();
    // A number is compared numerically. When their text is not a number, as for a date written as
    // shown, it must equal our displayed text instead.
    case tValor::Tipo::Numero: {
        bool ok = false;
        const double d = suyo.toDouble(&ok);
        if (!ok)
            return suyo == mostrado;
        // The tolerance is relative, 1e-9 of the larger of 1 and |d|: for d = 1000 the allowed
        // difference is 1e-6, and for small numbers it is 1e-9.
        return std::abs(d - nuestro.numero) <= 1e-9 * std::max(1.0, std::abs(d));
    }
    // Logicals match case-insensitively, so TRUE and true are the same.
    case tValor::Tipo::Logico: return suyo.compare(Texto_Valor(nuestro), Qt::CaseInsensitive) == 0;
    // Every other type compares the exact text.
    default: return suyo == nuestro.texto;
    }
}

TEST(LibreOfficeLee, NuestroLibroConLosMismosValoresYResultados)
{
    if (!LibreOffice::Disponible())
        GTEST_SKIP() << "LibreOffice is not installed";
    pruebas::CarpetaTemporal carpeta;
    tLibroCalculo libro = Libro_Completo();
    const QString fichero = carpeta.fichero("nuestro.xlsx");
    // Our file is converted to CSV by LibreOffice, which recalculates on load, so each CSV field
    // is LibreOffice's own result.
    ASSERT_TRUE(Guardar_Xlsx(libro, fichero));
    LibreOffice lo;
    ASSERT_TRUE(lo.Convertir(fichero, "csv", carpeta.ruta()));
    for (int h = 0; h < libro.Num_Hojas(); ++h) {
        const QString nombre = libro.Hoja(h).nombre;
        // The test expects one CSV per sheet, named after the file and the sheet.
        const QList<QStringList> csv = Leer_Csv(carpeta.fichero("nuestro-" + nombre + ".csv"));
        ASSERT_FALSE(csv.isEmpty()) << nombre.toStdString();
        // The book has cells, so the used range exists. Every cell from A1 to its bottom-right
        // corner is checked, empty ones included.
        const tRango usado = *libro.Hoja(h).Rango_Usado();
        for (int f = 0; f <= usado.fila2; ++f) {
            for (int c = 0; c <= usado.columna2; ++c) {
                // A row or field the CSV leaves out counts as empty.
                const QString suyo = f < csv.size() && c < csv[f].size() ? csv[f][c] : QString();
                const tValor nuestro = libro.Valor(h, f, c);
                EXPECT_TRUE(Mismo_Valor(nuestro, libro.Texto_Mostrado(h, f, c), suyo))
                    << nombre.toStdString() << "!" << Referencia_Celda(f, c).toStdString() << ": ours "
                    << Texto_Valor(nuestro).toStdString() << ", LibreOffice " << suyo.toStdString();
            }
        }
    }
}

// A small LibreOffice document: two sheets, formulas, bold text, a number format, a merged
// cell and a wide column.
const char *const DocumentoLibreOffice = R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-integer-digits="1"/></number:number-style>
 <style:style style:name="ce1" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
 <style:style style:name="ce3" style:family="table-cell"><style:table-cell-properties fo:border-left="2.49pt solid #000000" fo:border-top="0.74pt solid #ff0000" fo:border-right="none" fo:border-bottom="0.74pt dashed #00ff00"/></style:style>
 <style:style style:name="ce4" style:family="table-cell"><style:table-cell-properties fo:border-bottom="1.74pt solid #0000ff"/></style:style>
 <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="2in"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Datos">
 <table:table-column table:style-name="co1"/><table:table-column table:number-columns-repeated="2"/>
 <table:table-row>
  <table:table-cell table:style-name="ce1" office:value-type="string"><text:p>Name</text:p></table:table-cell>
  <table:table-cell table:style-name="ce3" office:value-type="string"><text:p>Kg</text:p></table:table-cell></table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>Rex</text:p></table:table-cell>
  <table:table-cell table:style-name="ce2" office:value-type="float" office:value="12.5"/></table:table-row>
 <table:table-row>
  <table:table-cell office:value-type="string"><text:p>Luna</text:p></table:table-cell>
  <table:table-cell table:style-name="ce4" office:value-type="float" office:value="4.25"/></table:table-row>
 <table:table-row>
  <table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="1" office:value-type="string"><text:p>merged</text:p></table:table-cell>
  <table:covered-table-cell/></table:table-row>
</table:table>
<table:table table:name="Calculo">
 <table:table-row>
  <table:table-cell table:formula="of:=SUM([Datos.B2:.B3])" office:value-type="float" office:value="0"/>
  <table:table-cell table:formula="of:=[.A1]*2-1" office:value-type="float" office:value="0"/>
  <table:table-cell table:formula="of:=IF([.A1]&gt;10;&quot;big&quot;;&quot;small&quot;)" office:value-type="string" office:string-value=""/>
  <table:table-cell table:formula="of:=CONCATENATE([Datos.A2];&quot;-&quot;;LEN([Datos.A3]))" office:value-type="string" office:string-value=""/>
  <table:table-cell table:formula="of:=ROUND([.A1]/3;2)" office:value-type="float" office:value="0"/>
  <table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0"/>
  <table:table-cell table:formula="of:=AND([.A1]&gt;1;NOT([.A1]&gt;100))" office:value-type="float" office:value="0"/>
  <table:table-cell table:formula="of:=YEAR(DATE(2024;13;1))+MONTH(DATE(2024;2;29))" office:value-type="float" office:value="0"/>
 </table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)FODS";

// LibreOffice's own file, made from DocumentoLibreOffice; the tests skip without LibreOffice.
class LibreOfficeEscribe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running.
        if (!LibreOffice::Disponible())
            GTEST_SKIP() << "LibreOffice is not installed";
    }

    // Has LibreOffice write the document as `formato` ("xlsx", "xls") and loads what it wrote.
    void Cargar_Suyo(const QString &formato, tLibroCalculo &libro)
    {
        // The flat document is written afresh and converted into the same folder, so the output is
        // suyo.<formato>.
        const QString fuente = m_carpeta.escribir("suyo.fods", DocumentoLibreOffice);
        LibreOffice lo;
        ASSERT_TRUE(lo.Convertir(fuente, formato, m_carpeta.ruta()));
        QString error;
        // Cargar_Libro takes either format here. The document has two sheets, so any other count
        // means the load went wrong.
        ASSERT_TRUE(Cargar_Libro(m_carpeta.fichero("suyo." + formato), libro, &error)) << error.toStdString();
        ASSERT_EQ(libro.Num_Hojas(), 2);
    }

    pruebas::CarpetaTemporal m_carpeta;
};

TEST_F(LibreOfficeEscribe, SuXlsxCargaConFormulasEstilosYDosHojas)
{
    tLibroCalculo libro;
    ASSERT_NO_FATAL_FAILURE(Cargar_Suyo("xlsx", libro));
    EXPECT_EQ(libro.Hoja(0).nombre, "Datos");
    EXPECT_EQ(libro.Hoja(1).nombre, "Calculo");
    EXPECT_EQ(Texto_Valor(libro.Valor(0, 1, 0)), "Rex");
    // B2 uses the two-decimal style N2, so 12.5 shows as 12.50.
    EXPECT_EQ(libro.Texto_Mostrado(0, 1, 1), "12.50");
    ASSERT_NE(libro.Hoja(0).Celda(0, 0), nullptr);
    EXPECT_TRUE(libro.Hoja(0).Celda(0, 0)->estilo.negrita);
    // number-columns-spanned="2" on A4 becomes the merged range A4:B4.
    EXPECT_EQ(libro.Hoja(0).combinadas, QList<tRango>({tRango{3, 0, 3, 1}}));
    // Column A is 2 inches wide in the document; only a lower bound is checked.
    EXPECT_GT(libro.Hoja(0).anchosColumna.value(0), 15.0);
    // LibreOffice's [Datos.B2:.B3] comes in as the cross-sheet reference Datos!B2:B3.
    EXPECT_EQ(libro.Texto_Edicion(1, 0, 0), "=SUM(Datos!B2:B3)");

    // The stored results are LibreOffice's; ours must agree with them.
    const QStringList suyos = {"16.75", "32.5", "big", "Rex-4", "5.58", "#DIV/0!", "TRUE", "2027"};
    // With A1 = 12.5+4.25 = 16.75: B1 = 16.75*2-1 = 32.5; C1 is big since 16.75>10; D1 is "Rex",
    // "-" and LEN("Luna"), giving Rex-4; E1 = ROUND(5.583…,2) = 5.58; F1 is #DIV/0!; G1 is TRUE;
    // and H1 is the YEAR of month 13 of 2024, which rolls into 2025, plus MONTH 2, giving 2027.
    // `guardados` holds the values read from the file before Recalcular, and `nuestros` the values
    // after it.
    QStringList guardados, nuestros;
    for (int c = 0; c < suyos.size(); ++c)
        guardados << Texto_Valor(libro.Valor(1, 0, c));
    libro.Recalcular();
    for (int c = 0; c < suyos.size(); ++c)
        nuestros << Texto_Valor(libro.Valor(1, 0, c));
    EXPECT_EQ(guardados, suyos);
    EXPECT_EQ(nuestros, suyos);
}

// The .xls reader takes the values of a file; formula results are not read from it.
TEST_F(LibreOfficeEscribe, LosValoresDeUnXlsCargan)
{
    tLibroCalculo libro;
    ASSERT_NO_FATAL_FAILURE(Cargar_Suyo("xls", libro));
    EXPECT_EQ(libro.Hoja(1).nombre, "Calculo");
    // Plain values come through: the A1 text, B3's number 4.25, and the merged cell's text in A4.
    EXPECT_EQ(Texto_Valor(libro.Valor(0, 0, 0)), "Name");
    EXPECT_EQ(Texto_Valor(libro.Valor(0, 2, 1)), "4.25");
    EXPECT_EQ(Texto_Valor(libro.Valor(0, 1, 0)), "Rex");
    EXPECT_EQ(Texto_Valor(libro.Valor(0, 3, 0)), "merged");
}

// Each side of a cell keeps the line and colour LibreOffice gave it (black comes as automatic).
TEST_F(LibreOfficeEscribe, LosLadosDeUnaCeldaTraenCadaUnoSuLinea)
{
    tLibroCalculo libro;
    ASSERT_NO_FATAL_FAILURE(Cargar_Suyo("xlsx", libro));
    // B1 (ce3): the 2.49pt black left side comes back as thick with no colour, the red top as thin
    // and the green dashed bottom as dashed. The right side has none.
    EXPECT_EQ(pruebas::Describir_Bordes(libro.Hoja(0).Celda(0, 1)), "left thick, top thin #FF0000, bottom dashed #00FF00");
    // B3 (ce4): the 1.74pt blue bottom reads as medium.
    EXPECT_EQ(pruebas::Describir_Bordes(libro.Hoja(0).Celda(2, 1)), "bottom medium #0000FF");
    // B2 has only a number style, so it has no sides.
    EXPECT_EQ(pruebas::Describir_Bordes(libro.Hoja(0).Celda(1, 1)), "none");
}

// --- formats and sheets

// A book whose first sheet is hidden and whose cells carry every kind of border line, a border
// colour, wrapped text and both protection flags.
tLibroCalculo Libro_Formatos()
{
    tLibroCalculo l;
    l.Renombrar_Hoja(0, "Oculta");
    l.Entrar(0, 0, 0, "hidden");
    // The formats go on sheet index 1; sheet 0 is hidden at the end.
    const int hoja = l.Anadir_Hoja("Formatos");
    const EstiloBorde lineas[] = {EstiloBorde::Fino, EstiloBorde::Medio, EstiloBorde::Grueso,
                                  EstiloBorde::Discontinuo, EstiloBorde::Punteado, EstiloBorde::Doble};
    // Row i holds i + 0.1 (0.1 to 5.1), with its bottom and right sides in lineas[i].
    for (int i = 0; i < 6; ++i) {
        l.Entrar(hoja, i, 0, QString::number(i + 0.1));
        tEstiloCelda &e = l.Hoja(hoja).Celda_Editable(i, 0).estilo;
        e.Poner_Bordes(BordeInferior | BordeDerecho, lineas[i]);
        // Odd rows also get a red left side in the next line and a top side in the one after,
        // wrapping at six. For i = 5, left is red Fino, top is Medio, and bottom and right are
        // Doble.
        if (i % 2) {
            // Four sides, three lines and a colour of their own.
            e.Poner_Bordes(BordeIzquierdo, lineas[(i + 1) % 6], 0xFF0000);
            e.Poner_Bordes(BordeSuperior, lineas[(i + 2) % 6]);
        }
        e.formatoNumero = "0.00";
    }
    // B1 gets a blue thin top, an explicitly black medium bottom and wrapped text, and is unlocked
    // with its formula hidden.
    tEstiloCelda &b1 = l.Hoja(hoja).Celda_Editable(0, 1).estilo;
    b1.Poner_Bordes(BordeSuperior, EstiloBorde::Fino, 0x0000FF);
    b1.Poner_Bordes(BordeInferior, EstiloBorde::Medio, 0x000000); // black, not automatic
    b1.ajustarTexto = true;
    b1.bloqueada = false;
    b1.formulaOculta = true;
    l.Entrar(hoja, 0, 1, "a long text that wraps");
    // Hoja(1) is the same sheet as `hoja`; B2 is bold and holds a formula.
    l.Hoja(1).Celda_Editable(1, 1).estilo.negrita = true;
    l.Entrar(hoja, 1, 1, "=A1*2");
    // Hidden last, so the first sheet is the hidden one.
    l.Hoja(0).oculta = true;
    return l;
}

TEST(FicheroXlsx, BordesProteccionYHojasOcultasSeLeenEnteros)
{
    const tLibroCalculo libro = Libro_Formatos();
    tLibroCalculo leido;
    ASSERT_NO_FATAL_FAILURE(Escribir_Y_Leer(libro, leido));
    EXPECT_TRUE(leido.Hoja(0).oculta);
    EXPECT_FALSE(leido.Hoja(1).oculta);
    // A1 of the second sheet, 0.1 in format 0.00, shows 0.10 after reading back.
    EXPECT_EQ(leido.Texto_Mostrado(1, 0, 0), "0.10");
}

// A hidden first sheet must not be the sheet the file opens on, or other programs refuse it
// or show the hidden sheet.
TEST(LibreOfficeLee, FormatosYHojaOcultaSobrevivenSuConversion)
{
    if (!LibreOffice::Disponible())
        GTEST_SKIP() << "LibreOffice is not installed";
    pruebas::CarpetaTemporal carpeta;
    const tLibroCalculo libro = Libro_Formatos();
    const QString fichero = carpeta.fichero("formatos.xlsx");
    ASSERT_TRUE(Guardar_Xlsx(libro, fichero));
    // LibreOffice names its output after the input, so it writes into a subfolder and leaves our
    // formatos.xlsx untouched.
    const QString salida = carpeta.ruta() + "/lo";
    LibreOffice lo;
    ASSERT_TRUE(lo.Convertir(fichero, "xlsx", salida));
    tLibroCalculo suyo;
    QString error;
    ASSERT_TRUE(Cargar_Libro(salida + "/formatos.xlsx", suyo, &error)) << error.toStdString();
    ASSERT_EQ(suyo.Num_Hojas(), 2);
    EXPECT_TRUE(suyo.Hoja(0).oculta);
    EXPECT_FALSE(suyo.Hoja(1).oculta);
    // For each row: the same set of sides, the same line on each side, the same colour where ours
    // is non-negative, and the same shown text.
    for (int i = 0; i < 6; ++i) {
        const tCelda *c = suyo.Hoja(1).Celda(i, 0);
        ASSERT_NE(c, nullptr) << i;
        const tEstiloCelda &nuestro = libro.Hoja(1).Celda(i, 0)->estilo;
        EXPECT_EQ(c->estilo.bordes, nuestro.bordes) << i;
        for (BordeCelda lado : LadosBorde) {
            EXPECT_EQ(int(c->estilo.Linea_Borde(lado).estilo), int(nuestro.Linea_Borde(lado).estilo)) << i << " " << lado;
            if (nuestro.Linea_Borde(lado).color >= 0) {
                EXPECT_EQ(c->estilo.Linea_Borde(lado).color, nuestro.Linea_Borde(lado).color) << i << " " << lado;
            }
        }
        EXPECT_EQ(suyo.Texto_Mostrado(1, i, 0), libro.Texto_Mostrado(1, i, 0)) << i;
    }
    const tCelda *b1 = suyo.Hoja(1).Celda(0, 1);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->estilo.Linea_Borde(BordeSuperior).color, 0x0000FF);
    // LibreOffice writes black as the automatic colour.
    EXPECT_LE(b1->estilo.Linea_Borde(BordeInferior).color, 0x000000);
    EXPECT_EQ(b1->estilo.Linea_Borde(BordeInferior).estilo, EstiloBorde::Medio);
    EXPECT_TRUE(b1->estilo.ajustarTexto);
    EXPECT_FALSE(b1->estilo.bloqueada);
    EXPECT_TRUE(b1->estilo.formulaOculta);
    // B2's formula text survives the conversion.
    EXPECT_EQ(suyo.Texto_Edicion(1, 1, 1), "=A1*2");
}

} // namespace

// Builds the sample databases that come with the program: every table file of a single-user
// data folder, created from the program's table definitions at their expected user versions,
// encrypted with the table password and filled with sample records: species and their common
// breeds, the countries, event types, sexes, a handful of contacts, four pets with their
// pictures and documents, their diary over several years and one spreadsheet attachment.
//
// Usage: CrearDatosMuestra <data folder>
//
// The rows depend on nothing but this file: every date is fixed within the four years before
// one reference date, and the pictures and the spreadsheet are drawn the same way each time, so
// the same build gives the same rows.  The table password is the one in force for the program
// folder, the folder that holds the data folder (its Secretos.ini when it gives one, else the
// built-in value), so the files open in the program they are shipped with.
//
// The tables are built in a working folder beside the data folder and moved in only when all of
// them are complete.  A data folder that already holds any of the table files is refused: the
// tool never overwrites a table file.

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "data/NombresBd.h"
#include "shell/Excepcion.h"
#include "shell/Programa.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTextStream>

#include <xlsxwriter.h>

#include <algorithm>
#include <optional>

namespace vandolin {

namespace {

// ---------------------------------------------------------------------------------------------
// Fixed moments

const QDate FechaReferencia(2024, 6, 30);
// This name fills the created-by and changed-by stamps of every row that has them. It is also the
// spreadsheet's author.
const QString UsuarioMuestra = QStringLiteral("Vandolin");
// All catalogue rows (species, breeds, countries, groups) share one stamp and all contacts share
// another. Pets and diary rows carry their own moments.
const QDateTime AltaCatalogos(QDate(2020, 6, 1), QTime(9, 0));
const QDateTime AltaAgenda(QDate(2020, 6, 15), QTime(10, 0));
// Diary entries are typed in a couple of hours after the event.
constexpr int SegundosHastaAnotar = 2 * 3600;

// Local date and time from plain fields, so every sample moment is a fixed literal.
QDateTime momento(int anio, int mes, int dia, int hora, int minuto)
{
    return QDateTime(QDate(anio, mes, dia), QTime(hora, minuto));
}

// ---------------------------------------------------------------------------------------------
// Pictures: a friendly face of each kind of pet, painted in flat shapes

enum class tAnimal { Perro, Gato, Pajaro, Conejo };
// Decoration drawn over the animal; Ninguno draws nothing.
enum class tAdorno { Ninguno, Pelota, Lazo, Sol, Corazones };

// Fixed per pet, so every picture of that pet shows the same animal with the same fur colour.
struct tRetrato
{
    tAnimal animal;
    QRgb pelo;
};

// The parts that vary between pictures of one pet: the decoration and the background colour.
struct tFoto
{
    tAdorno adorno;
    QRgb fondo;
};

constexpr int AnchoFoto = 320;
constexpr int AltoFoto = 240;
// Quality passed to QImage::save, on its 0 to 100 scale.
constexpr int CalidadJpeg = 88;
// Half of the 320-pixel width, so 160. Every face is drawn symmetric about x = 160.
constexpr qreal Centro = AnchoFoto / 2.0;
const QColor Rosa(0xF4, 0xB6, 0xC2);

// Fill only, no outline. It leaves the painter's pen and brush changed for later calls.
void pintarElipse(QPainter &p, const QColor &color, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(r);
}

void pintarPoligono(QPainter &p, const QColor &color, const QPolygonF &puntos)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(puntos);
}

// An ellipse around (0, 0) of a frame turned by `grados` and moved to `centro`.
void pintarElipseGirada(QPainter &p, const QColor &color, QPointF centro, qreal grados, const QRectF &r)
{
    // save and restore keep the translation and rotation from reaching the shapes drawn
    // afterwards.
    p.save();
    p.translate(centro);
    p.rotate(grados);
    pintarElipse(p, color, r);
    p.restore();
}

void pintarOjos(QPainter &p, qreal y, qreal separacion)
{
    // Eyes sit at Centro ± separacion; separacion 32 puts them at x = 128 and 192. Each is a black
    // 16x18 ellipse with a 5x5 white highlight up and to the left.
    for (const qreal x : {Centro - separacion, Centro + separacion}) {
        pintarElipse(p, Qt::black, QRectF(x - 8, y - 9, 16, 18));
        pintarElipse(p, Qt::white, QRectF(x - 3, y - 6, 5, 5));
    }
}

void pintarSonrisa(QPainter &p, qreal y)
{
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree. Start 180° (left) and span 180°
    // counterclockwise sweep through the bottom when y grows downward, so two lower half-arcs side
    // by side form the mouth.
    p.drawArc(QRectF(Centro - 20, y - 10, 20, 16), 180 * 16, 180 * 16);
    p.drawArc(QRectF(Centro, y - 10, 20, 16), 180 * 16, 180 * 16);
}

void pintarPerro(QPainter &p, const QColor &pelo)
{
    // Ears come first so the head painted next covers their tops. They turn ±20° about x = 95 and
    // 225, which is Centro ∓ 65.
    pintarElipseGirada(p, pelo.darker(140), QPointF(95, 100), 20, QRectF(-25, -20, 50, 100));
    pintarElipseGirada(p, pelo.darker(140), QPointF(225, 100), -20, QRectF(-25, -20, 50, 100));
    // Later shapes paint over earlier ones, so this order (head, lighter muzzle, eyes, tongue,
    // nose, mouth) decides what stays visible.
    pintarElipse(p, pelo, QRectF(85, 55, 150, 140));
    pintarElipse(p, pelo.lighter(125), QRectF(120, 118, 80, 62));
    pintarOjos(p, 105, 32);
    pintarElipse(p, QColor(0xE8, 0x6A, 0x7A), QRectF(150, 150, 20, 26));
    pintarElipse(p, Qt::black, QRectF(145, 122, 30, 20));
    pintarSonrisa(p, 152);
}

void pintarGato(QPainter &p, const QColor &pelo)
{
    // lado is -1 for the left and +1 for the right, so one loop mirrors each ear about Centro: a
    // darker outer triangle, then a smaller pink inner one.
    for (const int lado : {-1, 1}) {
        pintarPoligono(p, pelo.darker(170), {QPointF(Centro + lado * 72, 35), QPointF(Centro + lado * 22, 80),
                                             QPointF(Centro + lado * 80, 112)});
        pintarPoligono(p, Rosa, {QPointF(Centro + lado * 67, 52), QPointF(Centro + lado * 34, 82),
                                 QPointF(Centro + lado * 72, 102)});
    }
    pintarElipse(p, pelo, QRectF(85, 60, 150, 135));
    pintarElipse(p, pelo.darker(150), QRectF(125, 118, 70, 55));
    for (const int lado : {-1, 1}) {
        pintarElipse(p, QColor(0x4A, 0x90, 0xD9), QRectF(Centro + lado * 32 - 14, 96, 28, 22));
        pintarElipse(p, Qt::black, QRectF(Centro + lado * 32 - 3, 97, 6, 20));
    }
    pintarPoligono(p, Rosa, {QPointF(150, 130), QPointF(170, 130), QPointF(Centro, 142)});
    pintarSonrisa(p, 150);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    // Three whiskers per side. Inner ends step 6 pixels apart and outer ends 14, so the whiskers
    // fan out.
    for (const int lado : {-1, 1})
        for (const int k : {-1, 0, 1})
            p.drawLine(QPointF(Centro + lado * 30, 142 + k * 6), QPointF(Centro + lado * 98, 134 + k * 14));
}

void pintarPajaro(QPainter &p, const QColor &plumas)
{
    // The tail comes first so the body covers its top end.
    pintarPoligono(p, plumas.darker(150), {QPointF(150, 185), QPointF(172, 185), QPointF(188, 236), QPointF(164, 236)});
    pintarElipse(p, plumas, QRectF(105, 95, 120, 110));
    pintarElipseGirada(p, plumas.darker(130), QPointF(188, 150), -25, QRectF(-20, -40, 40, 80));
    // The head is painted over the body, then the eye and its highlight, and the beak last.
    pintarElipse(p, QColor(0xF7, 0xE0, 0x4A), QRectF(115, 35, 90, 85));
    pintarElipse(p, QColor(0x3A, 0x6E, 0xC8), QRectF(136, 96, 11, 11));
    pintarElipse(p, Qt::black, QRectF(166, 60, 13, 13));
    pintarElipse(p, Qt::white, QRectF(170, 62, 4, 4));
    pintarPoligono(p, QColor(0xF0, 0x9A, 0x3E), {QPointF(148, 84), QPointF(168, 84), QPointF(157, 106)});
}

void pintarConejo(QPainter &p, const QColor &pelo)
{
    for (const int lado : {-1, 1}) {
        // Ears turn ±12° about (128, 80) and (192, 80). Their rectangle runs from -78 to 22 in y,
        // so most of each ear stands above the head; the pink inner ear is narrower and shorter.
        pintarElipseGirada(p, pelo, QPointF(Centro + lado * 32, 80), lado * 12, QRectF(-20, -78, 40, 100));
        pintarElipseGirada(p, Rosa, QPointF(Centro + lado * 32, 80), lado * 12, QRectF(-10, -64, 20, 76));
    }
    pintarElipse(p, pelo, QRectF(95, 70, 130, 120));
    pintarElipse(p, pelo.lighter(135), QRectF(125, 128, 70, 46));
    pintarOjos(p, 112, 30);
    pintarPoligono(p, Rosa.darker(120), {QPointF(152, 132), QPointF(168, 132), QPointF(Centro, 142)});
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // Teeth: a white rectangle with a black outline, split by a vertical line at Centro.
    p.drawRect(QRectF(153, 150, 14, 12));
    p.drawLine(QPointF(Centro, 150), QPointF(Centro, 162));
}

void pintarAnimal(QPainter &p, const tRetrato &retrato)
{
    const QColor pelo(retrato.pelo);
    // Each of the four animals paints on the same centred 320x240 frame.
    switch (retrato.animal) {
    case tAnimal::Perro: pintarPerro(p, pelo); return;
    case tAnimal::Gato: pintarGato(p, pelo); return;
    case tAnimal::Pajaro: pintarPajaro(p, pelo); return;
    case tAnimal::Conejo: pintarConejo(p, pelo); return;
    }
}

// Heart with its notch at `arriba` and its tip at `arriba` + (0, tamano). The first cubic goes
// round the left lobe to the tip, and its mirror image returns up the right.
QPainterPath corazon(QPointF arriba, qreal tamano)
{
    QPainterPath camino(arriba);
    const qreal t = tamano;
    camino.cubicTo(arriba + QPointF(-t, -t), arriba + QPointF(-t * 1.4, t * 0.4), arriba + QPointF(0, t));
    camino.cubicTo(arriba + QPointF(t * 1.4, t * 0.4), arriba + QPointF(t, -t), arriba);
    return camino;
}

void pintarSol(QPainter &p)
{
    const QPointF centro(42, 40);
    p.setPen(QPen(QColor(0xF5, 0xB8, 0x2E), 4, Qt::SolidLine, Qt::RoundCap));
    // Eight rays at 45° steps about (42, 40), each from radius 30 to 42. The disc of radius 24
    // painted after them leaves a gap between the disc and the rays.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(centro);
        p.rotate(i * 45);
        p.drawLine(QPointF(30, 0), QPointF(42, 0));
        p.restore();
    }
    pintarElipse(p, QColor(0xFF, 0xD3, 0x4E), QRectF(centro.x() - 24, centro.y() - 24, 48, 48));
}

void pintarAdorno(QPainter &p, tAdorno adorno)
{
    switch (adorno) {
    case tAdorno::Ninguno:
        return;
    case tAdorno::Pelota:
        pintarElipse(p, QColor(0xC8, 0xE6, 0x3C), QRectF(248, 170, 56, 56));
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        // The white seam is the right-hand part of an ellipse set to the left of the ball, from
        // -60° to +60°, so it curves across the ball's left side.
        p.drawArc(QRectF(236, 170, 40, 56), -60 * 16, 120 * 16);
        return;
    case tAdorno::Lazo:
        // Two triangles meet at (122, 62), and the darker knot disc covers the meeting point.
        pintarPoligono(p, QColor(0xD9, 0x3A, 0x4A), {QPointF(92, 48), QPointF(122, 62), QPointF(92, 76)});
        pintarPoligono(p, QColor(0xD9, 0x3A, 0x4A), {QPointF(152, 48), QPointF(122, 62), QPointF(152, 76)});
        pintarElipse(p, QColor(0xA8, 0x22, 0x30), QRectF(114, 54, 16, 16));
        return;
    case tAdorno::Sol:
        pintarSol(p);
        return;
    case tAdorno::Corazones:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE2, 0x4A, 0x6A));
        // Three hearts of falling size spread over the top right corner.
        p.drawPath(corazon(QPointF(268, 30), 16));
        p.drawPath(corazon(QPointF(292, 70), 11));
        p.drawPath(corazon(QPointF(250, 84), 8));
        return;
    }
}

// The JPEG bytes of a picture of the pet, as the program stores pictures.
QByteArray Pintar_Foto(const tRetrato &retrato, const tFoto &foto)
{
    // RGB32 has no alpha, and JPEG keeps none. The background fills the whole frame before
    // anything is painted.
    QImage imagen(AnchoFoto, AltoFoto, QImage::Format_RGB32);
    imagen.fill(QColor(foto.fondo));
    {
        // The painter lives in its own block, so it has finished before the image is encoded.
        QPainter p(&imagen);
        p.setRenderHint(QPainter::Antialiasing);
        // The ground is the bottom 40 rows (y 200 to 240), in a darker shade of the background.
        p.fillRect(QRectF(0, 200, AnchoFoto, AltoFoto - 200), QColor(foto.fondo).darker(112));
        pintarAnimal(p, retrato);
        pintarAdorno(p, foto.adorno);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The JPEG goes into `bytes` through the buffer. A failed encoding throws instead of storing
    // an empty picture.
    buffer.open(QIODevice::WriteOnly);
    if (!imagen.save(&buffer, "JPG", CalidadJpeg))
        throw ErrorPrograma(QStringLiteral("A sample picture cannot be encoded as JPEG"));
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Documents: a title and short paragraphs as RTF text

struct tDocumento
{
    QString titulo;
    QStringList parrafos;
};

QString textoRtf(const QString &texto)
{
    QString r;
    for (const QChar c : texto) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            r += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\line ");
        else if (c.unicode() < 0x80)
            r += c;
        else // RTF writes a character as a signed 16-bit number with a one-character fallback
            r += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    return r;
}

QString Documento_Rtf(const tDocumento &documento)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                                 "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
                                 "\\pard\\sa120\\f0\\fs28\\b ")
        + textoRtf(documento.titulo) + QStringLiteral("\\b0\\fs20\\par\n");
    // Each paragraph ends with \par; an empty list gives a document with only the title.
    for (const QString &parrafo : documento.parrafos)
        rtf += textoRtf(parrafo) + QStringLiteral("\\par\n");
    // Closes the group opened by {\rtf1.
    return rtf + QLatin1Char('}');
}

// ---------------------------------------------------------------------------------------------
// The spreadsheet: a weight log written as an .xlsx workbook

struct tPeso
{
    QDate fecha;
    double kg;
};

void escribirPesos(lxw_workbook *libro, const QList<tPeso> &pesos)
{
    // Row 0 is the bold header and rows 1 to n hold one date and weight each. The row after the
    // last weight holds the average.
    lxw_worksheet *hoja = workbook_add_worksheet(libro, "Weight");
    lxw_format *negrita = workbook_add_format(libro);
    format_set_bold(negrita);
    lxw_format *fecha = workbook_add_format(libro);
    format_set_num_format(fecha, "dd/mm/yyyy");
    lxw_format *kilos = workbook_add_format(libro);
    format_set_num_format(kilos, "0.00");
    // Columns A and B are 14 wide; nullptr leaves their cell format unset.
    worksheet_set_column(hoja, 0, 1, 14, nullptr);
    worksheet_write_string(hoja, 0, 0, "Date", negrita);
    worksheet_write_string(hoja, 0, 1, "Weight (kg)", negrita);
    // suma feeds the average cached with the formula.
    double suma = 0;
    for (int i = 0; i < pesos.size(); ++i) {
        const QDate d = pesos[i].fecha;
        // The time is zero, so cells hold plain dates shown as dd/mm/yyyy.
        lxw_datetime dia = {d.year(), d.month(), d.day(), 0, 0, 0.0};
        worksheet_write_datetime(hoja, lxw_row_t(i + 1), 0, &dia, fecha);
        worksheet_write_number(hoja, lxw_row_t(i + 1), 1, pesos[i].kg, kilos);
        suma += pesos[i].kg;
    }
    // libxlsxwriter rows start at 0 and formulas count from 1, so fin is both the last data row in
    // formula terms and the index of the Average row. With 10 weights, data sits in B2:B11 and row
    // index 11 (sheet row 12) gets =AVERAGE(B2:B11).
    const int fin = int(pesos.size()) + 1;
    const QByteArray formula = QStringLiteral("=AVERAGE(B2:B%1)").arg(fin).toLatin1();
    worksheet_write_string(hoja, lxw_row_t(fin), 0, "Average", negrita);
    // The formula is stored with a precomputed result, so viewers that do not recalculate still
    // show the mean; an empty list caches 0.
    worksheet_write_formula_num(hoja, lxw_row_t(fin), 1, formula.constData(), kilos,
                                pesos.isEmpty() ? 0.0 : suma / double(pesos.size()));
}

QByteArray Libro_Pesos(const QString &titulo, const QList<tPeso> &pesos)
{
    // libxlsxwriter writes to a path, so the workbook goes into a temporary folder and is read
    // back as bytes. The folder is removed when carpeta goes out of scope, even after a throw.
    const QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw ErrorPrograma(QStringLiteral("No working folder for the sample spreadsheet: %1").arg(carpeta.errorString()));
    const QString ruta = carpeta.filePath(QStringLiteral("pesos.xlsx"));
    // temporal holds the bytes that opciones.tmpdir points to and lives to the end of the
    // function. The library's own working files go into the same temporary folder.
    QByteArray temporal = QFile::encodeName(carpeta.path());
    lxw_workbook_options opciones = {};
    opciones.tmpdir = temporal.data();
    lxw_workbook *libro = workbook_new_opt(QFile::encodeName(ruta).constData(), &opciones);
    if (!libro)
        throw ErrorPrograma(QStringLiteral("The sample spreadsheet cannot be started"));
    // A fixed creation date keeps the workbook the same from one build to the next.
    QByteArray tituloUtf8 = titulo.toUtf8(), autor = UsuarioMuestra.toUtf8();
    // propiedades points into tituloUtf8 and autor, which stay alive until workbook_close has run.
    lxw_doc_properties propiedades = {};
    propiedades.title = tituloUtf8.data();
    propiedades.author = autor.data();
    // The reference date at noon UTC, in seconds since the epoch.
    propiedades.created = time_t(QDateTime(FechaReferencia, QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
    workbook_set_properties(libro, &propiedades);
    escribirPesos(libro, pesos);
    // The file is written on close, and any error code is thrown with the library's text for it.
    const lxw_error error = workbook_close(libro);
    if (error != LXW_NO_ERROR)
        throw ErrorPrograma(QStringLiteral("The sample spreadsheet cannot be written: %1")
                                .arg(QString::fromUtf8(lxw_strerror(error))));
    // Reading back can still fail; the folder's only file is returned whole.
    QFile fichero(ruta);
    if (!fichero.open(QIODevice::ReadOnly))
        throw ErrorPrograma(QStringLiteral("The sample spreadsheet cannot be read back: %1").arg(fichero.errorString()));
    return fichero.readAll();
}

// ---------------------------------------------------------------------------------------------
// Writing rows

using tValores = QList<QPair<QString, QVariant>>;

// A null or empty C string gives a null QVariant, so the field is stored as null. Any other text
// is read as UTF-8.
QVariant opcional(const char *texto)
{
    return texto && *texto ? QVariant(QString::fromUtf8(texto)) : QVariant();
}

// An empty optional gives a null QVariant; otherwise the held value is wrapped as is.
template <typename T>
QVariant opcional(const std::optional<T> &valor)
{
    return valor ? QVariant::fromValue(*valor) : QVariant();
}

// Amounts stay text until tMoneda::De_Texto parses them, e.g. "48.50". Text that is not an amount
// throws with that text; a null pointer gives a null field.
QVariant moneda(const char *texto)
{
    if (!texto)
        return QVariant();
    const auto importe = tMoneda::De_Texto(QString::fromLatin1(texto));
    if (!importe)
        throw ErrorPrograma(QStringLiteral("\"%1\" is not a money amount").arg(QString::fromLatin1(texto)));
    return QVariant::fromValue(*importe);
}

// Every field must exist in the table definition. Text fields are also held to their size, counted
// in UTF-16 units; other types are not checked here.
void comprobarValor(const tDefTabla &tabla, const QString &campo, const QVariant &valor)
{
    const tDefCampo *def = tabla.Campo(campo);
    if (!def)
        throw ErrorPrograma(QStringLiteral("The table %1 has no field %2").arg(tabla.nombre, campo));
    if (def->tipo == tTipoCampo::Texto && valor.toString().size() > def->tamano)
        throw ErrorPrograma(QStringLiteral("The sample text \"%1\" is longer than the %2 characters of %3.%4")
                                .arg(valor.toString()).arg(def->tamano).arg(tabla.nombre, campo));
}

// Every sample insert goes through this writer, which checks each value against the table
// definition and counts the rows written.
class tEscritorMuestra
{
public:
    explicit tEscritorMuestra(tConexionBd &bd) : m_bd(bd) {}

    // Inserts one sample row and returns its Id.  Where the table has them, the row gets its
    // stamps (created and last changed at `alta` by the sample user) and the sample flag.
    qint64 Agregar(const QString &tabla, const QDateTime &alta, const tValores &valores)
    {
        // An unknown table throws before anything is written.
        const auto def = Definicion_Tabla(tabla);
        if (!def)
            throw ErrorPrograma(QStringLiteral("The table %1 has no definition").arg(tabla));
        tValores todos = valores;
        // The stamps go after the caller's values and only for fields the table defines. A table
        // without fPrueba gets the four date and user stamps alone.
        const tValores comunes = {{QStringLiteral("FechaCreacion"), alta}, {QStringLiteral("sCreadoPor"), UsuarioMuestra},
                                  {QStringLiteral("FechaModif"), alta}, {QStringLiteral("sModificadoPor"), UsuarioMuestra},
                                  {QStringLiteral("fPrueba"), true}};
        for (const auto &c : comunes)
            if (def->Campo(c.first))
                todos << c;
        QStringList campos;
        QVariantList datos;
        // Every value, stamps included, is checked before the insert, so a bad value throws with
        // nothing written for this row.
        for (const auto &c : todos) {
            comprobarValor(*def, c.first, c.second);
            campos << c.first;
            datos << c.second;
        }
        // The count rises just before the insert, whose return value is the new row's Id.
        ++m_filas;
        return m_bd.insertar(tabla, campos, datos);
    }

    // Rows over all tables together; main prints this total.
    int Filas() const { return m_filas; }

private:
    tConexionBd &m_bd;
    int m_filas = 0;
};

// Ids of the sample rows by name, for the references between them.
class tIds
{
public:
    // The kind only appears in error messages.
    explicit tIds(const char *tipo) : m_tipo(QString::fromLatin1(tipo)) {}
    // QHash::insert replaces an existing entry, so a repeated name keeps only the last Id.
    void Poner(const QString &nombre, qint64 id) { m_ids.insert(nombre, id); }
    // An unknown name throws with its kind, so a misspelt reference stops the build instead of
    // storing a wrong Id.
    qint64 operator()(const QString &nombre) const
    {
        const auto it = m_ids.constFind(nombre);
        if (it == m_ids.constEnd())
            throw ErrorPrograma(QStringLiteral("The sample %1 \"%2\" does not exist").arg(m_tipo, nombre));
        return *it;
    }
    // A null pointer means no reference and gives a null field. Any name given must exist.
    QVariant Opcional(const char *nombre) const
    {
        return nombre ? QVariant((*this)(QString::fromUtf8(nombre))) : QVariant();
    }

private:
    QString m_tipo;
    QHash<QString, qint64> m_ids;
};

struct tIdsMuestra
{
    // One map per kind. Crear_Tablas_Llenas fills them in dependency order, and each filler reads
    // the maps filled before it.
    tIds especies{"species"}, razas{"breed"}, paises{"country"}, eventos{"event type"}, sexos{"sex"},
        contactos{"contact"}, mascotas{"pet"};
};

// ---------------------------------------------------------------------------------------------
// Lookup tables

struct tEspecieMuestra
{
    const char *nombre;
    const char *notas;
    QList<const char *> razas;
};

// Breeds are keyed by name alone, so breed names must differ across all species or a later breed
// would take the earlier one's entry.
QList<tEspecieMuestra> especiesMuestra()
{
    return {
        {"Dog", "Domestic dog (Canis familiaris).",
         {"Labrador Retriever", "German Shepherd", "Golden Retriever", "Beagle", "Yorkshire Terrier",
          "Border Collie", "French Bulldog"}},
        {"Cat", "Domestic cat (Felis catus).",
         {"European Shorthair", "Siamese", "Persian", "Maine Coon", "British Shorthair", "Sphynx"}},
        {"Bird", "Cage and aviary birds.", {"Budgerigar", "Canary", "Cockatiel", "Lovebird", "African Grey Parrot"}},
        {"Rabbit", "Domestic rabbit (Oryctolagus cuniculus).", {"Dwarf Lop", "Netherland Dwarf", "Lionhead", "English Angora"}},
        {"Fish", "Aquarium and pond fish.", {"Goldfish", "Betta", "Guppy", "Koi"}},
        {"Reptile", "Lizards, snakes and turtles.", {"Leopard Gecko", "Bearded Dragon", "Corn Snake", "Red-eared Slider"}},
        {"Rodent", "Hamsters, guinea pigs, rats, mice and chinchillas.",
         {"Syrian Hamster", "Guinea Pig", "Chinchilla", "Fancy Rat"}},
        {"Horse", "Horses and ponies.", {"Andalusian", "Arabian", "Shetland Pony", "Friesian"}},
        {"Ferret", "Domestic ferret (Mustela furo).", {"Standard Ferret", "Angora Ferret"}},
    };
}

// Every country, by its short English name (at most 25 characters).
const char *const Paises[] = {
    "Afghanistan", "Albania", "Algeria", "Andorra", "Angola", "Antigua and Barbuda", "Argentina",
    "Armenia", "Australia", "Austria", "Azerbaijan", "Bahamas", "Bahrain", "Bangladesh", "Barbados",
    "Belarus", "Belgium", "Belize", "Benin", "Bhutan", "Bolivia", "Bosnia and Herzegovina", "Botswana",
    "Brazil", "Brunei", "Bulgaria", "Burkina Faso", "Burundi", "Cabo Verde", "Cambodia", "Cameroon",
    "Canada", "Central African Republic", "Chad", "Chile", "China", "Colombia", "Comoros", "Congo",
    "Congo (Dem. Rep.)", "Costa Rica", "Croatia", "Cuba", "Cyprus", "Czechia", "Denmark", "Djibouti",
    "Dominica", "Dominican Republic", "Ecuador", "Egypt", "El Salvador", "Equatorial Guinea", "Eritrea",
    "Estonia", "Eswatini", "Ethiopia", "Fiji", "Finland", "France", "Gabon", "Gambia", "Georgia",
    "Germany", "Ghana", "Greece", "Grenada", "Guatemala", "Guinea", "Guinea-Bissau", "Guyana", "Haiti",
    "Honduras", "Hungary", "Iceland", "India", "Indonesia", "Iran", "Iraq", "Ireland", "Israel", "Italy",
    "Ivory Coast", "Jamaica", "Japan", "Jordan", "Kazakhstan", "Kenya", "Kiribati", "Kosovo", "Kuwait",
    "Kyrgyzstan", "Laos", "Latvia", "Lebanon", "Lesotho", "Liberia", "Libya", "Liechtenstein",
    "Lithuania", "Luxembourg", "Madagascar", "Malawi", "Malaysia", "Maldives", "Mali", "Malta",
    "Marshall Islands", "Mauritania", "Mauritius", "Mexico", "Micronesia", "Moldova", "Monaco",
    "Mongolia", "Montenegro", "Morocco", "Mozambique", "Myanmar", "Namibia", "Nauru", "Nepal",
    "Netherlands", "New Zealand", "Nicaragua", "Niger", "Nigeria", "North Korea", "North Macedonia",
    "Norway", "Oman", "Pakistan", "Palau", "Palestine", "Panama", "Papua New Guinea", "Paraguay", "Peru",
    "Philippines", "Poland", "Portugal", "Qatar", "Romania", "Russia", "Rwanda", "Saint Kitts and Nevis",
    "Saint Lucia", "St Vincent and Grenadines", "Samoa", "San Marino", "Sao Tome and Principe",
    "Saudi Arabia", "Senegal", "Serbia", "Seychelles", "Sierra Leone", "Singapore", "Slovakia",
    "Slovenia", "Solomon Islands", "Somalia", "South Africa", "South Korea", "South Sudan", "Spain",
    "Sri Lanka", "Sudan", "Suriname", "Sweden", "Switzerland", "Syria", "Taiwan", "Tajikistan",
    "Tanzania", "Thailand", "Timor-Leste", "Togo", "Tonga", "Trinidad and Tobago", "Tunisia", "Turkey",
    "Turkmenistan", "Tuvalu", "Uganda", "Ukraine", "United Arab Emirates", "United Kingdom",
    "United States", "Uruguay", "Uzbekistan", "Vanuatu", "Vatican City", "Venezuela", "Vietnam",
    "Yemen", "Zambia", "Zimbabwe",
};

struct tGrupoMuestra
{
    const char *nombre;
    const char *notas;
};

// Diary entries and series name these groups. "Weight" is also the name pesosDe filters on.
const tGrupoMuestra Eventos[] = {
    {"Vet visit", "Check-ups, illnesses and injuries."},
    {"Vaccination", nullptr},
    {"Deworming", "Internal and external parasites."},
    {"Weight", "The weight goes in the real value, in kilograms."},
    {"Grooming", nullptr},
    {"Medication", "The number of days of treatment goes in the integer value."},
    {"Food", nullptr},
    {"Purchase", nullptr},
    {"Insurance", nullptr},
    {"Training", nullptr},
    {"Surgery", nullptr},
    {"Other", nullptr},
};

// The group names that pets refer to in their sex field.
const tGrupoMuestra Sexos[] = {
    {"Male", nullptr}, {"Female", nullptr}, {"Neutered male", nullptr}, {"Spayed female", nullptr}, {"Unknown", nullptr},
};

// All species are inserted first because each breed row needs its species' Id.
void Llenar_Especies_Y_Razas(tEscritorMuestra &escritor, tIdsMuestra &ids)
{
    const QList<tEspecieMuestra> especies = especiesMuestra();
    for (const tEspecieMuestra &e : especies)
        ids.especies.Poner(e.nombre, escritor.Agregar(Tablas::BdEspecies, AltaCatalogos,
                                                      {{"sNombre", e.nombre}, {"mNotas", e.notas}}));
    for (const tEspecieMuestra &e : especies)
        for (const char *raza : e.razas)
            ids.razas.Poner(raza, escritor.Agregar(Tablas::BdRazas, AltaCatalogos,
                                                   {{"sNombre", raza}, {"pEspecie", ids.especies(e.nombre)}}));
}

void Llenar_Paises(tEscritorMuestra &escritor, tIdsMuestra &ids)
{
    // Contacts later refer to these rows by country name.
    for (const char *pais : Paises)
        ids.paises.Poner(pais, escritor.Agregar(Tablas::BdPaises, AltaCatalogos, {{"sNombre", pais}}));
}

// The array's size N is kept in the type, so range-for walks the whole array.
template <std::size_t N>
void llenarGrupos(tEscritorMuestra &escritor, tIds &ids, int funcion, const tGrupoMuestra (&grupos)[N])
{
    for (const tGrupoMuestra &g : grupos)
        ids.Poner(g.nombre, escritor.Agregar(Tablas::BdGrupos, AltaCatalogos,
                                             {{"pFuncion", funcion}, {"sNombre", g.nombre}, {"mNotas", opcional(g.notas)}}));
}

// Event types and sexes share BdGrupos and are told apart by pFuncion. Each kind keeps its own Id
// map, so the same name could appear in both.
void Llenar_Grupos(tEscritorMuestra &escritor, tIdsMuestra &ids)
{
    llenarGrupos(escritor, ids.eventos, Funcion::Eventos, Eventos);
    llenarGrupos(escritor, ids.sexos, Funcion::Sexos, Sexos);
}

// ---------------------------------------------------------------------------------------------
// Contacts.  Telephone numbers are from the ranges kept for fiction; mail and web addresses are
// on the reserved example domains.

struct tContactoMuestra
{
    // A nullptr member gives a null field through opcional.
    const char *nombre, *codigoCliente, *direccion, *codigo, *poblacion, *provincia, *pais;
    const char *telefono, *movil, *fax, *email, *web, *contacto, *id, *notas;
};

const tContactoMuestra Contactos[] = {
    {"Laura Bennett", "OWN-001", "14 Willow Lane", "BS6 5QA", "Bristol", "City of Bristol", "United Kingdom",
     "0117 496 0142", "07700 900142", nullptr, "laura.bennett@example.com", nullptr, nullptr, nullptr,
     "Owner of Toby, Luna and Coco."},
    {"Daniel Bennett", "OWN-002", "14 Willow Lane", "BS6 5QA", "Bristol", "City of Bristol", "United Kingdom",
     nullptr, "07700 900387", nullptr, "daniel.bennett@example.com", nullptr, nullptr, nullptr, "Owner of Kiwi."},
    {"Riverside Veterinary Clinic", "VET-001", "Unit 3, Riverside Court\n120 Harbour Road", "BS1 6TH", "Bristol",
     "City of Bristol", "United Kingdom", "0117 496 0350", "07700 900350", "0117 496 0351",
     "reception@riverside-vets.example.com", "https://riverside-vets.example.com", "Dr. Emma Hughes",
     "GB 123 4567 89", "Open Monday to Saturday, 8:30 to 19:00.\nEmergency line 24 hours a day."},
    {"Happy Paws Grooming", "GRM-001", "7 Mill Street", "BS3 4LX", "Bristol", "City of Bristol", "United Kingdom",
     "0117 496 0678", "07700 900678", nullptr, "hello@happypaws.example.com", "https://happypaws.example.com",
     "Sophie Clarke", nullptr, "Book two weeks ahead in spring."},
    {"The Pet Corner", "SHP-001", "58 Gloucester Road", "BS7 8BH", "Bristol", "City of Bristol", "United Kingdom",
     "0117 496 0915", nullptr, "0117 496 0916", "orders@petcorner.example.com", "https://petcorner.example.com",
     "Mark Evans", "GB 987 6543 21", "Loyalty card 4471."},
    {"Good Dog Training Club", "TRN-001", "Community Hall\nPark Row", "BS1 5LJ", "Bristol", "City of Bristol",
     "United Kingdom", "0117 496 0233", "07700 900233", nullptr, "info@gooddogclub.example.com",
     "https://gooddogclub.example.com", "James Whitaker", nullptr, "Saturday morning classes."},
    {"PetCare Insurance", "INS-001", "PO Box 4021", "LS1 4AP", "Leeds", "West Yorkshire", "United Kingdom",
     "0113 496 0500", nullptr, nullptr, "claims@petcare-insurance.example.com",
     "https://petcare-insurance.example.com", "Claims department", "PC-7781-TB",
     "Policy PC-7781-TB covers Toby; excess 99.00 per claim."},
};

void Llenar_Agenda(tEscritorMuestra &escritor, tIdsMuestra &ids)
{
    // Countries are looked up by name, so Llenar_Paises must run first. A contact without a
    // country gets a null pPais.
    for (const tContactoMuestra &c : Contactos)
        ids.contactos.Poner(c.nombre, escritor.Agregar(Tablas::BdAgenda, AltaAgenda, {
            {"pFuncion", Funcion::Agenda}, {"sNombre", c.nombre}, {"sCodigoCliente", opcional(c.codigoCliente)},
            {"mDireccion", opcional(c.direccion)}, {"sCodigo", opcional(c.codigo)},
            {"sPoblacion", opcional(c.poblacion)}, {"sProvincia", opcional(c.provincia)},
            {"pPais", ids.paises.Opcional(c.pais)}, {"sTelefono", opcional(c.telefono)},
            {"sMovil", opcional(c.movil)}, {"sFax", opcional(c.fax)}, {"sEmail", opcional(c.email)},
            {"sWeb", opcional(c.web)}, {"sContacto", opcional(c.contacto)}, {"sId", opcional(c.id)},
            {"mNotas", opcional(c.notas)}}));
}

// ---------------------------------------------------------------------------------------------
// Pets

struct tMascotaMuestra
{
    const char *nombre;
    QDate nacimiento;
    const char *especie, *raza, *sexo, *color, *identificacion, *cartilla, *propietario, *notas;
    tRetrato retrato;
    tFoto foto;
    tDocumento documento;
    // The stamp time of the pet's own row.
    QDateTime alta;
};

QList<tMascotaMuestra> mascotasMuestra()
{
    // Pet names are what diary entries refer to, and each retrato is reused for that pet's diary
    // photos.
    return {
        {"Toby", QDate(2016, 4, 12), "Dog", "Labrador Retriever", "Male", "Yellow", "941000024680135",
         "PB-2016-0412", "Laura Bennett", "Loves swimming and tennis balls. Allergic to chicken.",
         {tAnimal::Perro, 0xE3B65C}, {tAdorno::Pelota, 0xBFE3F5},
         {"Toby: care sheet",
          {"Food: 350 g of adult dry food a day, in two meals. No chicken (allergy).",
           "Exercise: two walks a day; loves swimming.",
           "Vet: Riverside Veterinary Clinic, Dr. Emma Hughes."}},
         momento(2020, 7, 1, 10, 0)},
        {"Luna", QDate(2018, 9, 3), "Cat", "Siamese", "Spayed female", "Seal point", "941000013572468",
         "PB-2018-0903", "Laura Bennett", "Indoor cat. Shy with visitors.",
         {tAnimal::Gato, 0xF2E6D0}, {tAdorno::Lazo, 0xE4D7F5},
         {"Luna: care sheet",
          {"Food: wet food morning and evening, dry food always available.",
           "Indoor only; brush once a week.",
           "She hides when there are visitors: leave her be."}},
         momento(2020, 7, 1, 10, 20)},
        {"Kiwi", QDate(2021, 2, 20), "Bird", "Budgerigar", "Female", "Green and yellow", "Ring BB21-0457",
         nullptr, "Daniel Bennett", "Says \"hello\" and \"good bird\".",
         {tAnimal::Pajaro, 0x6CC24A}, {tAdorno::Sol, 0xFFF4C2},
         {"Kiwi: care sheet",
          {"Seed mix and fresh greens every day; cuttlebone always in the cage.",
           "One hour of free flight a day, with the windows closed.",
           "Cover the cage at night."}},
         momento(2021, 2, 27, 14, 0)},
        {"Coco", QDate(2019, 5, 10), "Rabbit", "Dwarf Lop", "Neutered male", "Chocolate brown", "941000035791357",
         "PB-2019-0510", "Laura Bennett", "Free-roaming in the living room; litter trained.",
         {tAnimal::Conejo, 0x8B5A3C}, {tAdorno::Corazones, 0xCDEFD9},
         {"Coco: care sheet",
          {"Unlimited hay, a handful of pellets and fresh greens every day.",
           "Litter tray in the corner of the living room.",
           "Nail trim every two months."}},
         momento(2020, 7, 1, 10, 40)},
    };
}

void Llenar_Mascotas(tEscritorMuestra &escritor, tIdsMuestra &ids)
{
    // Species, breed, sex and owner are looked up by name and throw if missing. The care sheet and
    // the picture are produced fresh for each row.
    for (const tMascotaMuestra &m : mascotasMuestra())
        ids.mascotas.Poner(m.nombre, escritor.Agregar(Tablas::BdMascotas, m.alta, {
            {"sNombre", m.nombre}, {"FechaNacimiento", m.nacimiento}, {"pEspecie", ids.especies(m.especie)},
            {"pRaza", ids.razas(m.raza)}, {"pSexo", ids.sexos(m.sexo)}, {"sColor", opcional(m.color)},
            {"sIdentificacion", opcional(m.identificacion)}, {"sCartillaSanitaria", opcional(m.cartilla)},
            {"pPropietario", ids.contactos(m.propietario)}, {"mNotas", opcional(m.notas)},
            {"mDocRtf", Documento_Rtf(m.documento)}, {"Imagen", Pintar_Foto(m.retrato, m.foto)}}));
}

// ---------------------------------------------------------------------------------------------
// The diary: regular series (weights, vaccinations ...) and one-off entries

struct tEntradaMuestra
{
    QString mascota, evento;
    // Null means the entry has no contact.
    const char *contacto = nullptr;
    QDateTime fecha;
    QString descripcion;
    std::optional<qint64> entero;
    std::optional<double> real;
    const char *moneda = nullptr; // exact amount as text
    const char *notas = nullptr;
    const char *vinculo = nullptr;
    std::optional<tFoto> foto;
    std::optional<tDocumento> documento;

    // Each setter returns the entry so calls can chain after entrada().
    tEntradaMuestra &Entero(qint64 v) { entero = v; return *this; }
    tEntradaMuestra &Coste(const char *importe) { moneda = importe; return *this; }
    tEntradaMuestra &Notas(const char *texto) { notas = texto; return *this; }
    tEntradaMuestra &Vinculo(const char *direccion) { vinculo = direccion; return *this; }
    tEntradaMuestra &Foto(tAdorno adorno, QRgb fondo) { foto = tFoto{adorno, fondo}; return *this; }
    tEntradaMuestra &Documento(const QString &titulo, const QStringList &parrafos)
    {
        documento = tDocumento{titulo, parrafos};
        return *this;
    }
};

tEntradaMuestra entrada(const char *mascota, const char *evento, const char *contacto, const QDateTime &fecha,
                        const char *descripcion)
{
    // Only the required parts are set; the number, cost, notes, link, photo and document stay
    // empty until a setter fills them.
    tEntradaMuestra e;
    e.mascota = QString::fromUtf8(mascota);
    e.evento = QString::fromUtf8(evento);
    e.contacto = contacto;
    e.fecha = fecha;
    e.descripcion = QString::fromUtf8(descripcion);
    return e;
}

struct tSerieMuestra
{
    // An entry is made every cadaMeses months from primera.
    const char *mascota, *evento, *contacto;
    QDateTime primera;
    int cadaMeses;
    const char *descripcion;
    QList<double> pesos;       // kilograms, one entry each
    QList<const char *> costes; // one entry each
};

const char *const Veterinario = "Riverside Veterinary Clinic";
const char *const Peluqueria = "Happy Paws Grooming";
const char *const Tienda = "The Pet Corner";

// Each series shares pet, event, contact and description; only the date, weight and cost vary
// between its entries.
QList<tSerieMuestra> seriesMuestra()
{
    return {
        {"Toby", "Weight", Veterinario, momento(2021, 1, 5, 10, 15), 4, "Weight check",
         {31.2, 31.6, 32.1, 31.8, 32.4, 32.9, 32.5, 32.0, 32.3, 31.9}, {}},
        {"Toby", "Vaccination", Veterinario, momento(2020, 10, 14, 11, 0), 12,
         "Annual vaccination (rabies and DHPP booster)", {}, {"48.50", "49.90", "52.00", "54.75"}},
        {"Toby", "Deworming", Tienda, momento(2021, 1, 20, 18, 30), 6, "Deworming tablet",
         {}, {"12.95", "12.95", "13.49", "13.49", "13.99"}},
        {"Toby", "Insurance", "PetCare Insurance", momento(2022, 1, 10, 9, 0), 12,
         "Annual insurance premium (policy PC-7781-TB)", {}, {"189.60", "204.00", "219.36"}},
        {"Luna", "Weight", Veterinario, momento(2020, 11, 10, 17, 0), 6, "Weight check",
         {3.9, 4.0, 4.2, 4.1, 4.3, 4.2, 4.4, 4.3}, {}},
        {"Luna", "Vaccination", Veterinario, momento(2021, 3, 2, 9, 45), 12, "Annual vaccination (feline RCP)",
         {}, {"42.00", "43.50", "45.00", "46.80"}},
        {"Kiwi", "Weight", "Daniel Bennett", momento(2021, 6, 15, 12, 0), 6, "Weight on the kitchen scale",
         {0.033, 0.035, 0.036, 0.034, 0.035, 0.036}, {}},
        {"Coco", "Weight", Veterinario, momento(2020, 8, 1, 10, 0), 6, "Weight check",
         {1.45, 1.52, 1.60, 1.58, 1.63, 1.61, 1.65}, {}},
    };
}

QList<tEntradaMuestra> entradasSueltas()
{
    // One-off entries, each built with entrada() and the chained setters.
    return {
        entrada("Toby", "Training", "Good Dog Training Club", momento(2021, 3, 6, 10, 0),
                "Basic obedience course (8 Saturday sessions)")
            .Entero(8).Coste("120.00").Vinculo("https://en.wikipedia.org/wiki/Dog_training"),
        entrada("Toby", "Grooming", Peluqueria, momento(2021, 5, 22, 10, 30), "Spring bath and de-shedding")
            .Coste("35.00").Notas("Coat much lighter afterwards.").Foto(tAdorno::Corazones, 0xD6EEF8),
        entrada("Toby", "Grooming", Peluqueria, momento(2023, 6, 10, 11, 0), "Summer trim and nail clipping")
            .Coste("38.50").Foto(tAdorno::Sol, 0xFCE7C8),
        entrada("Toby", "Vet visit", Veterinario, momento(2023, 11, 8, 16, 20), "Limping on the front left leg")
            .Coste("62.30").Notas("X-ray clear; mild sprain.")
            .Documento("Visit report: front left leg",
                       {"Reason: limping after a run in the park.",
                        "Findings: the X-ray of the wrist shows no fracture; mild sprain of the soft tissue.",
                        "Treatment: meloxicam for 7 days and short walks on the lead. Come back if there is no "
                        "improvement in 10 days."}),
        entrada("Toby", "Medication", Veterinario, momento(2023, 11, 8, 16, 45), "Meloxicam oral suspension")
            .Entero(7).Coste("21.90").Notas("Once a day with food."),
        entrada("Luna", "Purchase", Tienda, momento(2021, 12, 18, 13, 10), "Scratching post with sisal rope")
            .Entero(1).Coste("64.99").Foto(tAdorno::Lazo, 0xF7D9E3),
        entrada("Luna", "Vet visit", Veterinario, momento(2022, 9, 14, 8, 30), "Dental cleaning under anaesthetic")
            .Coste("145.00").Vinculo("https://en.wikipedia.org/wiki/Veterinary_dentistry")
            .Documento("Dental cleaning",
                       {"Scale and polish under general anaesthetic. One loose premolar taken out.",
                        "Soft food for 3 days. Check-up in 6 months."}),
        entrada("Luna", "Other", nullptr, momento(2024, 4, 21, 15, 30), "Sunny afternoon nap on the windowsill")
            .Foto(tAdorno::Sol, 0xFFF1D6),
        entrada("Kiwi", "Purchase", Tienda, momento(2021, 2, 27, 12, 0), "Flight cage, perches and first seed mix")
            .Entero(1).Coste("89.90").Vinculo("https://en.wikipedia.org/wiki/Budgerigar")
            .Foto(tAdorno::Ninguno, 0xE2F0FB),
        entrada("Kiwi", "Grooming", nullptr, momento(2022, 8, 13, 9, 20), "Bath in the water dish")
            .Foto(tAdorno::Corazones, 0xD3F1F4),
        entrada("Kiwi", "Vet visit", Veterinario, momento(2023, 4, 5, 17, 15), "Claw trim and general check")
            .Coste("25.00"),
        entrada("Coco", "Surgery", Veterinario, momento(2020, 9, 15, 8, 0), "Neutering")
            .Coste("95.00")
            .Documento("Neutering: care at home",
                       {"Keep him indoors on a clean towel for 48 hours.",
                        "Check the wound every day; call the clinic if it swells.",
                        "Help him eat: fresh greens and hay."}),
        entrada("Coco", "Medication", Veterinario, momento(2022, 7, 19, 18, 0), "Ear drops for a mild infection")
            .Entero(10).Coste("18.40")
            .Documento("Ear infection",
                       {"Two drops in the left ear twice a day for 10 days.",
                        "Clean the outer ear gently; do not use cotton buds."}),
        entrada("Coco", "Other", nullptr, momento(2023, 3, 26, 14, 0), "First afternoon in the garden run")
            .Foto(tAdorno::Pelota, 0xDDF5C8),
        entrada("Coco", "Food", Tienda, momento(2024, 2, 3, 11, 40), "Timothy hay and pellets")
            .Entero(3).Coste("32.75").Vinculo("https://en.wikipedia.org/wiki/Domestic_rabbit"),
    };
}

QList<tEntradaMuestra> entradasDeSerie(const tSerieMuestra &serie)
{
    QList<tEntradaMuestra> r;
    // The longer of the two lists sets the count. Toby's vaccinations have no weights and 4 costs,
    // so 4 entries.
    const int n = int(std::max(serie.pesos.size(), serie.costes.size()));
    for (int i = 0; i < n; ++i) {
        // Entry i falls i × cadaMeses months after the first. Toby's vaccinations fall on 14
        // October of 2020, 2021, 2022 and 2023.
        tEntradaMuestra e = entrada(serie.mascota, serie.evento, serie.contacto,
                                    serie.primera.addMonths(serie.cadaMeses * i), serie.descripcion);
        // The weight and cost lists may differ in length; each is applied only while it has a
        // value for i.
        if (i < serie.pesos.size())
            e.real = serie.pesos[i];
        if (i < serie.costes.size())
            e.moneda = serie.costes[i];
        r << e;
    }
    return r;
}

// Every diary entry, oldest first.
QList<tEntradaMuestra> entradasDiario()
{
    // One-off entries go first, then each series in list order.
    QList<tEntradaMuestra> r = entradasSueltas();
    for (const tSerieMuestra &s : seriesMuestra())
        r << entradasDeSerie(s);
    // A stable sort keeps that order among entries with the same moment, so the row order and the
    // Ids come out the same on every build.
    std::stable_sort(r.begin(), r.end(),
                     [](const tEntradaMuestra &a, const tEntradaMuestra &b) { return a.fecha < b.fecha; });
    return r;
}

const tRetrato &retratoDe(const QList<tMascotaMuestra> &mascotas, const QString &nombre)
{
    // Linear search by name; an unknown pet throws. A diary photo shows the pet's own animal and
    // fur with the entry's decoration and background.
    for (const tMascotaMuestra &m : mascotas)
        if (nombre == QLatin1String(m.nombre))
            return m.retrato;
    throw ErrorPrograma(QStringLiteral("The sample pet \"%1\" does not exist").arg(nombre));
}

void Llenar_Diario(tEscritorMuestra &escritor, const tIdsMuestra &ids)
{
    // The pet list is built once here, not for every entry.
    const QList<tMascotaMuestra> mascotas = mascotasMuestra();
    for (const tEntradaMuestra &e : entradasDiario()) {
        // The picture is painted only when the entry has a photo; otherwise the image field is
        // null.
        const QVariant imagen = e.foto ? QVariant(Pintar_Foto(retratoDe(mascotas, e.mascota), *e.foto)) : QVariant();
        const QVariant documento = e.documento ? QVariant(Documento_Rtf(*e.documento)) : QVariant();
        // Stamps fall two hours after the event: an entry at 10:15 is stamped 12:15.
        escritor.Agregar(Tablas::BdPpal, e.fecha.addSecs(SegundosHastaAnotar), {
            {"Fecha", e.fecha}, {"pMascota", ids.mascotas(e.mascota)}, {"pGrupo", ids.eventos(e.evento)},
            {"sNombre", e.descripcion}, {"pContacto", ids.contactos.Opcional(e.contacto)},
            {"mVinculo", opcional(e.vinculo)}, {"Entero", opcional(e.entero)}, {"Real", opcional(e.real)},
            {"Moneda", moneda(e.moneda)}, {"mNotas", opcional(e.notas)}, {"mDocRtf", documento},
            {"Imagen", imagen}});
    }
}

// ---------------------------------------------------------------------------------------------
// Attachments: the weight log of one pet as its spreadsheet

const char *const MascotaHojaPesos = "Toby";
constexpr int TipoBlobHojaCalc = 2;

// The diary is rebuilt, and only this pet's "Weight" entries with a real value are kept, oldest
// first because entradasDiario is sorted. For Toby that is ten weights, every four months from 5
// January 2021 to 5 January 2024.
QList<tPeso> pesosDe(const QString &mascota)
{
    QList<tPeso> r;
    for (const tEntradaMuestra &e : entradasDiario())
        if (e.mascota == mascota && e.evento == QLatin1String("Weight") && e.real)
            r << tPeso{e.fecha.date(), *e.real};
    return r;
}

void Llenar_Blobs(tEscritorMuestra &escritor, const tIdsMuestra &ids)
{
    const QString mascota = QString::fromLatin1(MascotaHojaPesos);
    const QList<tPeso> pesos = pesosDe(mascota);
    // A pet without weights throws rather than attaching an empty log.
    if (pesos.isEmpty())
        throw ErrorPrograma(QStringLiteral("The sample pet \"%1\" has no weights").arg(mascota));
    // Stamped the day after the last weight at 19:00, which for Toby is 6 January 2024 at 19:00.
    const QDateTime alta(pesos.last().fecha.addDays(1), QTime(19, 0));
    // A record's spreadsheet has no name of its own.
    escritor.Agregar(Tablas::BdBlobs, alta, {
        {"TipoBlob", TipoBlobHojaCalc}, {"pFuncion", Funcion::Mascotas}, {"pRegistro", ids.mascotas(mascota)},
        {"sNombre", QStringLiteral("")}, {"Blob", Libro_Pesos(mascota + QStringLiteral(": weight log"), pesos)}});
}

// ---------------------------------------------------------------------------------------------
// The data folder

// The program folder is the one that holds the data folder: its table password is used.
void Fijar_Programa_Junto_A(const QString &carpetaDatos)
{
    EntornoPrograma entorno;
    // The path of a file named after the lower-cased product name, in the data folder's parent. A
    // data folder /x/app/Datos gives /x/app/ followed by that name.
    entorno.ficheroPrograma = QDir(QFileInfo(carpetaDatos).absolutePath()).filePath(Nombre_Producto().toLower());
    // The program is initialised with that path before Clave_Tablas is read.
    Inicializar_Programa(entorno);
}

QStringList ficherosTablas()
{
    // One "<table>.dat" per local table definition. Both the free-folder check and the move use
    // this list.
    QStringList r;
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        r << t.nombre + QStringLiteral(".dat");
    return r;
}

void Comprobar_Destino_Libre(const QString &carpeta)
{
    // Name filters ignore case, as table files are found.
    const QStringList presentes = QDir(carpeta).entryList(ficherosTablas(), QDir::Files | QDir::Hidden);
    // The refusal comes before any folder is created or any file is written.
    if (!presentes.isEmpty())
        throw ErrorPrograma(QStringLiteral("The folder %1 already holds table files (%2); remove them or choose "
                                           "another folder. Nothing has been changed.")
                                .arg(QDir::toNativeSeparators(carpeta), presentes.join(QStringLiteral(", "))));
}

int Crear_Tablas_Llenas(const QString &carpeta)
{
    // An empty password throws before any table file is created.
    const QString clave = Clave_Tablas();
    if (clave.isEmpty())
        throw ErrorPrograma(QStringLiteral("No table password is set"));
    tConexionSqlCipher bd(carpeta);
    // The same password opens the connection and encrypts every table created through it.
    bd.Agregar_Clave(clave);
    bd.Fijar_Clave_Nuevas_Tablas(clave);
    // Every table is created before the transaction starts.
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        bd.crearTabla(t);
    tEscritorMuestra escritor(bd);
    tIdsMuestra ids;
    tTransaccionBd transaccion(bd);
    // Each filler needs the Ids of those before it: breeds need species, contacts need countries,
    // pets need breeds, sexes and contacts, the diary needs pets, event types and contacts, and
    // the attachment needs pets.
    Llenar_Especies_Y_Razas(escritor, ids);
    Llenar_Paises(escritor, ids);
    Llenar_Grupos(escritor, ids);
    Llenar_Agenda(escritor, ids);
    Llenar_Mascotas(escritor, ids);
    Llenar_Diario(escritor, ids);
    Llenar_Blobs(escritor, ids);
    // The inserts are confirmed only after every filler has succeeded.
    transaccion.confirmar();
    // The connection is closed before the count is returned, so the files are complete by the time
    // they are moved.
    bd.cerrar();
    return escritor.Filas();
}

// Moves every table file from the working folder into the data folder; on a failure the files
// already moved are taken out again, so the data folder is left as it was.
void Mover_Tablas(const QString &origen, const QString &destino)
{
    // Paths already placed in the data folder, removed again if a later move fails.
    QStringList movidos;
    for (const QString &f : ficherosTablas()) {
        const QString a = QDir(destino).filePath(f);
        // Source and destination share a parent, so each file is renamed within one folder tree.
        if (!QFile::rename(QDir(origen).filePath(f), a)) {
            for (const QString &m : movidos)
                QFile::remove(m);
            throw ErrorPrograma(QStringLiteral("The table file %1 cannot be written").arg(QDir::toNativeSeparators(a)));
        }
        movidos << a;
    }
}

int Crear_Datos_Muestra(const QString &carpeta)
{
    // An absolute path, so a relative argument such as "Datos" resolves against the current
    // directory before its parent is taken.
    const QString destino = QFileInfo(carpeta).absoluteFilePath();
    Fijar_Programa_Junto_A(destino);
    // The program's tables are registered before the free-folder check, which builds its file
    // names from Definiciones_Tablas_Locales.
    Registrar_Tablas_Programa();
    Comprobar_Destino_Libre(destino);
    // Missing parents are created too; an existing, empty folder is accepted.
    if (!QDir().mkpath(destino))
        throw ErrorPrograma(QStringLiteral("The folder %1 cannot be created").arg(QDir::toNativeSeparators(destino)));
    // A hidden, uniquely named folder in the data folder's parent. QTemporaryDir deletes it and
    // anything left inside when it goes out of scope, on success or on a throw.
    const QTemporaryDir trabajo(QFileInfo(destino).absolutePath() + QStringLiteral("/.CrearDatosMuestra-XXXXXX"));
    if (!trabajo.isValid())
        throw ErrorPrograma(QStringLiteral("No working folder beside %1: %2")
                                .arg(QDir::toNativeSeparators(destino), trabajo.errorString()));
    // The tables are built in the working folder and reach the data folder only once all of them
    // are complete.
    const int filas = Crear_Tablas_Llenas(trabajo.path());
    Mover_Tablas(trabajo.path(), destino);
    return filas;
}

} // namespace

} // namespace vandolin

int main(int argc, char *argv[])
{
    // The application object comes first, since arguments() reads from it.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // Exactly one argument after the program name is accepted; any other count prints the usage
    // and exits with 2.
    if (args.size() != 2) {
        err << "Usage: CrearDatosMuestra <data folder>" << Qt::endl;
        return 2;
    }
    // A std::exception from any step is printed and exits with 1. Success prints the table count
    // and the rows written, then exits with 0.
    try {
        const int filas = vandolin::Crear_Datos_Muestra(args.at(1));
        QTextStream(stdout) << "Sample databases: " << vandolin::Definiciones_Tablas_Locales().size()
                            << " tables, " << filas << " rows in " << args.at(1) << Qt::endl;
        return 0;
    } catch (const std::exception &e) {
        err << "Sample databases not written: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}

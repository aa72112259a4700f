/*
 * Exercises the options store, which keeps the program's settings as one fixed-size little-endian
 * binary record on disk. Records are built byte by byte with helpers that do not use the store's
 * writer, then read through TAlmacenOpciones, and the decoded trOpciones fields are checked. The
 * PruebaAlmacen fixture gives each test a temporary folder, a store bound to Vandolin.opc inside
 * it, and a warning handler that collects every warning so tests can expect none or exactly one.
 * The tests cover the field layout, Windows-1252 text, clamped length bytes, round trips of bytes
 * with no meaning, the start-up read (missing, short and unreadable files, version stamp, run
 * counter), writes, resets, screen-based defaults, day-count dates and the applied look.
 */
#include "settings/AlmacenOpciones.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace vandolin;

namespace {

// Screen size passed to every read in the fixture; defaults that depend on the screen, such as
// font sizes and the image viewer's geometry, are computed from it.
const QSize Pantalla(1280, 1024);

// --- Bytes built by hand, independently of the record writer ---------------------------------

QByteArray bytes(std::initializer_list<int> valores)
{
    // Each int is cut to its low byte by char(v), so bytes({255}) appends 0xFF.
    QByteArray b;
    for (int v : valores)
        b.append(char(v));
    return b;
}

// Two's complement, least significant byte first: i32(5432) gives 38 15 00 00 and i32(-1) gives FF
// FF FF FF.
QByteArray i32(qint32 v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((quint32(v) >> (8 * i)) & 0xFF));
    return b;
}

// Keeps the first two little-endian bytes, so it holds only for values that fit 16 bits: i16(300)
// gives 2C 01.
QByteArray i16(qint16 v) { return i32(v).left(2); }

QByteArray f64(double v)
{
    // memcpy takes the IEEE-754 bit pattern without breaking aliasing rules; the shifts then emit
    // it little-endian whatever the host byte order.
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    QByteArray b;
    for (int i = 0; i < 8; ++i)
        b.append(char((bits >> (8 * i)) & 0xFF));
    return b;
}

// Length-prefixed text as the record stores it: one length byte, then the characters. txt("0.00")
// is 04 followed by the four characters.
QByteArray txt(const QByteArray &caracteres) { return char(caracteres.size()) + caracteres; }

// Overwrites in place with a block of the same length, so a record built this way keeps its size
// as long as offset plus width stays inside it.
void poner(QByteArray &f, int offset, const QByteArray &b) { f.replace(offset, b.size(), b); }

// The stamp field holds four characters, so the program's version text is cut to that width.
QString versionPrograma() { return Texto_Version().left(4); }

// A record of zeros stamped with the program's own version (so that reading it changes no stamp).
QByteArray ficheroBase()
{
    // Zeros everywhere else, so any field a test does not set reads as zero, false or an empty
    // text.
    QByteArray f(TamanoRegistroOpciones, '\0');
    // With the stamp equal to the program's, a read reports neither actualizada nor obsoleta, as
    // SelloDeVersion shows.
    poner(f, 0, txt(versionPrograma().toLatin1()));
    return f;
}

// Offsets of the eight fonts in the record.
const int OffsetsFuentes[] = {974, 3306, 3422, 3538, 3654, 3770, 3886, 4258};

// Draws n uniform bytes from the given generator; a seeded generator makes each run reproducible.
QByteArray aleatorios(QRandomGenerator &gen, int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(gen.bounded(256));
    return b;
}

// Bytes that no field gives a meaning to: reserved ranges, unused bytes of the fonts, the
// blocks kept for other parts of the program and the bytes after the length of some texts.
QByteArray conBytesSinSignificado(QByteArray f, quint32 semilla)
{
    // Seeded per call, so the same seed always gives the same filler and a failing case can be
    // repeated.
    QRandomGenerator gen(semilla);
    // Pairs of offset and width. Module states skip their first four bytes (marker, page, 16-bit
    // panel height) and texts skip their length byte, which stays zero so the 255 characters after
    // it mean nothing.
    const std::pair<int, int> rangos[] = {
        {14, 4}, {86, 77}, {179, 515}, {717, 256}, {1090, 256}, {2274, 256}, {2806, 500},
        {4391, 50}, {6106, 4},
        {4445, 1378}, {5823, 170}, {5993, 112}, {7050, 67}, {7117, 508},  // blocks
        {6454 + 4, 592}, {7881 + 4, 592}, {8477 + 4, 592}, {9073 + 4, 592}, // module states
        {1914 + 1, 255}, {6198 + 1, 255}, {1346 + 1, 255}};                 // empty texts
    for (const auto &[offset, ancho] : rangos)
        poner(f, offset, aleatorios(gen, ancho));
    // Inside each font: the byte after the name's 50 characters, the three bytes after the style
    // byte, and the 51 bytes from the charset to the end of the font.
    for (int fuente : OffsetsFuentes) {
        poner(f, fuente + 51, aleatorios(gen, 1));
        poner(f, fuente + 57, aleatorios(gen, 3));
        poner(f, fuente + 65, aleatorios(gen, 3 + 48));
    }
    return f;
}

// Everything but the run counter and the last start stamps, which every read changes.
QByteArray sinSellosEjecucion(QByteArray f)
{
    // Offset 10 is the int32 NumEjecuciones and offset 18 the two doubles of the last start's date
    // and time; a read updates both, so comparisons blank them on both sides.
    poner(f, 10, QByteArray(4, '\0'));
    poner(f, 18, QByteArray(16, '\0'));
    return f;
}

// One warning as the installed handler received it.
struct Aviso
{
    QString titulo;
    QString texto;
    TipoAviso tipo;
};

class PruebaAlmacen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler is installed globally; TearDown puts back an empty one so later tests do not
        // push into this fixture's vector after it is destroyed.
        ManejadorAvisos m;
        m.avisar = [this](const QString &t, const QString &x, TipoAviso k) { avisos.push_back({t, x, k}); };
        Instalar_Manejador_Avisos(m);
    }
    void TearDown() override { Instalar_Manejador_Avisos(ManejadorAvisos{}); }

    QString ruta() const { return dir.fichero("Vandolin.opc"); }
    QByteArray enDisco() const { return dir.leer("Vandolin.opc"); }
    // Writes the file and reads it with a fresh store.
    ResultadoLecturaOpciones leerFichero(const QByteArray &f)
    {
        // Reuses the fixture's store, so each call replaces its record with what the file holds.
        dir.escribir("Vandolin.opc", f);
        return almacen.Leer(Pantalla);
    }

    // Declared before almacen so it is built first; the store's initializer asks it for the file
    // path.
    pruebas::CarpetaTemporal dir;
    TAlmacenOpciones almacen{dir.fichero("Vandolin.opc")};
    std::vector<Aviso> avisos;
};

} // namespace

// --- Layout ----------------------------------------------------------------------------------

TEST(CamposOpciones, CubrenElRegistroSinHuecosNiSolapes)
{
    // Walks the fields in their listed order: each must start where the previous ended, the last
    // must end at the record size, and one field must start exactly at the header size so the
    // header never splits a field.
    int siguiente = 0;
    bool cabeceraEnLimite = false;
    for (const CampoOpciones &c : Campos_Opciones()) {
        EXPECT_EQ(c.offset, siguiente) << c.nombre;
        cabeceraEnLimite = cabeceraEnLimite || c.offset == TamanoCabeceraOpciones;
        siguiente = c.offset + c.ancho;
    }
    EXPECT_EQ(siguiente, TamanoRegistroOpciones);
    EXPECT_TRUE(cabeceraEnLimite);
}

// --- Reading files built byte by byte -----------------------------------------------------------

TEST_F(PruebaAlmacen, FicheroConstruidoAManoDaLosValoresDeCadaCampo)
{
    // One field written over the base record: its name for the trace, where it goes, the raw
    // bytes, and the check on the decoded record.
    struct Caso
    {
        const char *campo;
        int offset;
        QByteArray valor;
        std::function<void(const trOpciones &)> comprobar;
    };
    const QByteArray nombreFuente = txt("Tahoma");
    // Each case sets only its own bytes, so a wrong offset in the reader shows up as a zero or
    // default value rather than the one written.
    const Caso casos[] = {
        {"EmpaquetarDatos", 5, bytes({1}), [](const trOpciones &o) { EXPECT_TRUE(o.EmpaquetarDatos); }},
        {"PasswordSeguridad, any non-zero byte", 9, bytes({7}),
         [](const trOpciones &o) { EXPECT_TRUE(o.PasswordSeguridad); EXPECT_FALSE(o.PasswordOpciones); }},
        {"NumEjecuciones (counted once more)", 10, i32(41),
         [](const trOpciones &o) { EXPECT_EQ(o.NumEjecuciones, 42); }},
        {"ZonaPassword", 34, bytes({1}) + txt(QByteArray(50, '\xA7')),
         [](const trOpciones &o) {
             // Byte 34 is the remembered-password flag; the 50-byte zone follows as a
             // length-prefixed block at 35 and is kept as raw bytes, not decoded as text.
             EXPECT_TRUE(o.PasswordRecordada);
             EXPECT_EQ(o.ZonaPassword, QByteArray(50, '\xA7'));
         }},
        {"FechaUltimoBackup", 163, f64(45000.5),
         [](const trOpciones &o) {
             // Dates are stored as a double count of days; the .5 fraction is half a day, which
             // the conversion turns into 12:00.
             EXPECT_EQ(o.FechaUltimoBackup, 45000.5);
             EXPECT_EQ(Dias_A_FechaHora(o.FechaUltimoBackup), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
         }},
        {"FechaUltimaConexion", 171, f64(43831.25),
         [](const trOpciones &o) {
             // The .25 fraction is a quarter of a day, 06:00.
             EXPECT_EQ(Dias_A_FechaHora(o.FechaUltimaConexion), QDateTime(QDate(2020, 1, 1), QTime(6, 0)));
         }},
        {"InicioProg", 694, bytes({2}), [](const trOpciones &o) { EXPECT_EQ(o.InicioProg, 2); }},
        {"DiasBackup", 711, i32(99), [](const trOpciones &o) { EXPECT_EQ(o.DiasBackup, 99); }},
        {"PosBotonera", 715, bytes({3}), [](const trOpciones &o) { EXPECT_EQ(o.PosBotonera, 3); }},
        {"FontImp", 974,
         nombreFuente + QByteArray(51 - nombreFuente.size() + 1, '\0') + i32(11) + bytes({0x0F, 0, 0, 0})
             + bytes({0x40, 0x80, 0xFF, 0}) + bytes({0xEE}),
         [](const trOpciones &o) {
             // The name text plus padding fills 52 bytes ("Tahoma" is 7 bytes with its length,
             // then 45 zeros), so the size lands at +52.
             EXPECT_EQ(o.FontImp.Nombre, "Tahoma");
             EXPECT_EQ(o.FontImp.Tamano, 11);
             // Style 0x0F sets the four low bits, one per style flag.
             EXPECT_EQ(o.FontImp.Estilo, EstiloNegrita | EstiloCursiva | EstiloSubrayado | EstiloTachado);
             // Colour bytes 40 80 FF 00 are read little-endian as 0x00FF8040.
             EXPECT_EQ(o.FontImp.Color, 0x00FF8040);
             EXPECT_EQ(o.FontImp.JuegoCaracteres, 0xEE);
         }},
        {"Servidor", 1346,
         txt("srv.example") + QByteArray(255 - 11, '\0') + txt("192.168.1.10") + QByteArray(3, '\0')
             + i32(5432) + txt("ana") + QByteArray(12, '\0') + txt(bytes({0x01, 0xFE, 0x80}))
             + QByteArray(12, '\0') + i32(6),
         [](const trOpciones &o) {
             // Server block: a 256-byte name text, a 16-byte address text at +256 (padded by three
             // zeros here), an int32 port at +272, 16-byte user and password texts, then the int32
             // connection type.
             EXPECT_EQ(o.Servidor.NombreOrdenador, "srv.example");
             EXPECT_EQ(o.Servidor.DireccionIP, "192.168.1.10");
             EXPECT_EQ(o.Servidor.Puerto, 5432);
             EXPECT_EQ(o.Servidor.Usuario, "ana");
             // The password bytes come back as written, including bytes above 0x7F, without any
             // text decoding.
             EXPECT_EQ(o.Servidor.Password, bytes({0x01, 0xFE, 0x80}));
             EXPECT_EQ(o.Servidor.TipoConexion, 6);
         }},
        {"DirIconos", 1658, txt("/opt/iconos"), [](const trOpciones &o) { EXPECT_EQ(o.DirIconos, "/opt/iconos"); }},
        {"TextoCabInformes", 2171, txt("Cl\xEDnica \xD1" "and\xFA"),
         [](const trOpciones &o) { EXPECT_EQ(o.TextoCabInformes, QString::fromUtf8("Clínica Ñandú")); }},
        {"ColorTextoResaltado", 2786, bytes({0x11, 0x22, 0x33, 0}),
         [](const trOpciones &o) {
             // Bytes 11 22 33 00 read little-endian give 0x332211, so red sits in the lowest byte
             // and blue in the third.
             EXPECT_EQ(o.ColorTextoResaltado, 0x332211);
             EXPECT_EQ(Color_Rojo(o.ColorTextoResaltado), 0x11);
             EXPECT_EQ(Color_Verde(o.ColorTextoResaltado), 0x22);
             EXPECT_EQ(Color_Azul(o.ColorTextoResaltado), 0x33);
         }},
        {"ColorGrids, system colour", 2790, bytes({0x0F, 0, 0, 0xFF}),
         [](const trOpciones &o) {
             // A top byte of 0xFF marks a system colour; the low byte 0x0F stays as given.
             EXPECT_TRUE(Es_Color_Sistema(o.ColorGrids));
             EXPECT_EQ(quint32(o.ColorGrids), 0xFF00000Fu);
         }},
        {"FontEdicionMemo", 4258, txt("Verdana") + QByteArray(44, '\0') + i32(12),
         [](const trOpciones &o) {
             // "Verdana" with its length byte is 8 bytes; 44 zeros bring the size field to +52 as
             // in every font.
             EXPECT_EQ(o.FontEdicionMemo.Nombre, "Verdana");
             EXPECT_EQ(o.FontEdicionMemo.Tamano, 12);
         }},
        {"EstadoVentanaPpal, PosVentanaPpal", 4374, bytes({2}) + i32(-8) + i32(10) + i32(1600) + i32(900),
         [](const trOpciones &o) {
             // State byte at 4374, then four int32 values for left, top, width and height; a
             // negative left edge is kept as is.
             EXPECT_EQ(o.EstadoVentanaPpal, 2);
             EXPECT_EQ(o.PosVentanaPpal.Izquierda, -8);
             EXPECT_EQ(o.PosVentanaPpal.Arriba, 10);
             EXPECT_EQ(o.PosVentanaPpal.Ancho, 1600);
             EXPECT_EQ(o.PosVentanaPpal.Alto, 900);
         }},
        {"VentanaIni, OpcionesProcesador", 4441, i32(3) + bytes({0xAB}) + QByteArray(1376, '\0') + bytes({0xCD}),
         [](const trOpciones &o) {
             // VentanaIni is an int32 at 4441; the 1378-byte block after it is kept opaque, and
             // its first and last bytes show where it starts and ends.
             EXPECT_EQ(o.VentanaIni, 3);
             ASSERT_EQ(o.OpcionesProcesador.size(), 1378);
             EXPECT_EQ(quint8(o.OpcionesProcesador.front()), 0xAB);
             EXPECT_EQ(quint8(o.OpcionesProcesador.back()), 0xCD);
         }},
        {"OpcionesVisorImagenes fit mode", 5823 + 68, bytes({1}),
         [](const trOpciones &o) {
             // The fit mode sits at offset 68 inside the 170-byte viewer block that starts at
             // 5823.
             ASSERT_EQ(o.OpcionesVisorImagenes.size(), 170);
             EXPECT_EQ(Leer_Byte(o.OpcionesVisorImagenes, 68), 1);
         }},
        {"UltimaFuncion", 6110, bytes({0xFF, 0xFF, 0xFF, 0xFF}),
         [](const trOpciones &o) { EXPECT_EQ(o.UltimaFuncion, -1); }},
        {"PoblacionDef, ProvinciaDef, PaisDef", 6123,
         txt("A Coru\xF1" "a") + QByteArray(32, '\0') + txt("Lugo") + QByteArray(26, '\0') + i16(300),
         [](const trOpciones &o) {
             // Texts of 41 bytes at 6123 and 31 bytes at 6164, then PaisDef as an int16 at 6195;
             // 300 needs both of its bytes.
             EXPECT_EQ(o.PoblacionDef, QString::fromUtf8("A Coruña"));
             EXPECT_EQ(o.ProvinciaDef, "Lugo");
             EXPECT_EQ(o.PaisDef, 300);
         }},
        {"EstadoMascotas", 7881, bytes({255, 2, 0x96, 0x00, 0x01}),
         [](const trOpciones &o) {
             // Marker byte, page byte, 16-bit panel height (96 00 is 150), then the 592-byte Resto
             // from +4; the next module's state stays zero.
             EXPECT_EQ(o.EstadoMascotas.Marcador, 255);
             EXPECT_EQ(o.EstadoMascotas.PaginaInfo, 2);
             EXPECT_EQ(o.EstadoMascotas.AltoPanelInfo, 150);
             ASSERT_EQ(o.EstadoMascotas.Resto.size(), 592);
             EXPECT_EQ(o.EstadoMascotas.Resto.front(), 1);
             EXPECT_EQ(o.EstadoDiario.Marcador, 0);
         }},
        {"EstadoFotos, last byte", 9073 + 595, bytes({0x77}),
         [](const trOpciones &o) { EXPECT_EQ(o.EstadoFotos.Resto.back(), 0x77); }},
        {"Skin .. VerHintsModuloFotos", 9675,
         i32(4) + bytes({1}) + i32(64) + bytes({0}) + i32(800) + bytes({1, 1}),
         [](const trOpciones &o) {
             // Skin int32 at 9675, then bool, int32, bool, int32, bool, bool, ending at 9691; the
             // int32 at 9680 is NumaxPixelsImgMascotas.
             EXPECT_EQ(o.Skin, 4);
             EXPECT_TRUE(o.ReducirImgMascotas);
             EXPECT_EQ(o.NumaxPixelsImgMascotas, 64);
             EXPECT_FALSE(o.ReducirImgDiario);
             EXPECT_EQ(o.NumaxPixelsImgDiario, 800);
             EXPECT_TRUE(o.GuardarPathImgDiario);
             EXPECT_TRUE(o.VerHintsModuloFotos);
         }},
    };
    // Every case starts from a fresh base record, so fields set by earlier cases never leak into
    // later ones.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.campo);
        QByteArray f = ficheroBase();
        poner(f, caso.offset, caso.valor);
        // Checks that the case's bytes fit, since replace would grow the array if they ran past
        // the end.
        ASSERT_EQ(f.size(), TamanoRegistroOpciones);
        const ResultadoLecturaOpciones r = leerFichero(f);
        EXPECT_FALSE(r.actualizada || r.obsoleta);
        // NumEjecuciones is raised by one in memory during the read, which is why the counter case
        // writes 41 and expects 42.
        caso.comprobar(almacen.Registro());
        // A normal read writes nothing.
        EXPECT_EQ(enDisco(), f);
    }
    // None of the reads above may raise a warning.
    EXPECT_TRUE(avisos.empty());
}

// --- Windows-1252 ------------------------------------------------------------------------------

TEST(Windows1252, CaracteresYBytes)
{
    struct Caso
    {
        QString texto;
        QByteArray bytes;
    };
    // Pairs that must map both ways; bytes 0x80 to 0x9F carry the typographic characters, and
    // 0x81, which has no character, decodes to the control character U+0081 and encodes back.
    const Caso casos[] = {
        {"abc 09", "abc 09"},
        {QString::fromUtf8("é"), bytes({0xE9})},
        {QString::fromUtf8("ñÑ"), bytes({0xF1, 0xD1})},
        {QString::fromUtf8("€"), bytes({0x80})},
        {QString::fromUtf8("Œœ"), bytes({0x8C, 0x9C})},
        {QString::fromUtf8("“…”"), bytes({0x93, 0x85, 0x94})},
        {QString::fromUtf8("Ÿÿ"), bytes({0x9F, 0xFF})},
        {QString(QChar(0x81)), bytes({0x81})},   // undefined byte, kept as its control character
        {QString::fromUtf8("ª¿"), bytes({0xAA, 0xBF})},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(Codificar_Windows1252(c.texto), c.bytes);
        EXPECT_EQ(Decodificar_Windows1252(c.bytes), c.texto);
    }
}

// A character with no byte becomes one '?', even a surrogate pair like the emoji; U+0080 also
// gives '?' because byte 0x80 decodes to the euro sign.
TEST(Windows1252, SinByteDaInterrogacionUnaPorCaracter)
{
    EXPECT_EQ(Codificar_Windows1252(QString::fromUtf8("a中b")), QByteArray("a?b"));
    EXPECT_EQ(Codificar_Windows1252(QString::fromUtf8("😀")), QByteArray("?"));
    EXPECT_EQ(Codificar_Windows1252(QString(QChar(0x80))), QByteArray("?"));
}

TEST(Windows1252, TodoByteVuelveASiMismo)
{
    // All 256 byte values; decoding then encoding must return each one, so no stored byte is lost.
    QByteArray todos;
    for (int i = 0; i < 256; ++i)
        todos.append(char(i));
    EXPECT_EQ(Codificar_Windows1252(Decodificar_Windows1252(todos)), todos);
}

TEST_F(PruebaAlmacen, TextosSeEscribenEnWindows1252)
{
    // Loads first, because Escribir does nothing until the store has a record.
    almacen.Leer(Pantalla);
    almacen.Registro().DirImagenes = QString::fromUtf8("Fotos de Ñuño € café");
    ASSERT_TRUE(almacen.Escribir());
    // DirImagenes starts at 1914; its 20 characters take 21 bytes with the length byte, and Ñ, ñ,
    // € and é become D1, F1, 80 and E9.
    EXPECT_EQ(enDisco().mid(1914, 21), txt("Fotos de \xD1u\xF1o \x80 caf\xE9"));

    TAlmacenOpciones otro(ruta());
    otro.Leer(Pantalla);
    EXPECT_EQ(otro.Registro().DirImagenes, QString::fromUtf8("Fotos de Ñuño € café"));
}

TEST_F(PruebaAlmacen, TextoLargoSeCortaASuAnchoSinTocarElCampoSiguiente)
{
    almacen.Leer(Pantalla);
    // Eighty characters into a field whose text holds 50.
    almacen.Registro().TextoCabInformes = QString(80, QChar('x'));
    almacen.Registro().TextoUsrPieInformes = true;
    ASSERT_TRUE(almacen.Escribir());
    const QByteArray f = enDisco();
    // Byte 2171 is the length, cut to 50; the characters fill 2172 to 2221 and byte 2222,
    // TextoUsrPieInformes, still holds the 1 set above.
    EXPECT_EQ(quint8(f[2171]), 50);
    EXPECT_EQ(f.mid(2172, 50), QByteArray(50, 'x'));
    EXPECT_EQ(quint8(f[2222]), 1);
}

// --- Clamped length bytes and written-back normalisation ---------------------------------------

TEST_F(PruebaAlmacen, LongitudMayorQueElCampoSeRecorta)
{
    // A length byte larger than the field's width: the reader takes only width characters, and on
    // writing the length byte becomes the width while every other byte stays as read.
    struct Caso
    {
        const char *campo;
        int offset;
        int ancho;
        int longitud;
        std::function<QByteArray(const trOpciones &)> valor;
    };
    const auto w1252 = [](const QString &s) { return Codificar_Windows1252(s); };
    const Caso casos[] = {
        {"VersionDatos", 0, 4, 9, [&](const trOpciones &o) { return w1252(o.VersionDatos); }},
        {"ZonaPassword", 35, 50, 60, [](const trOpciones &o) { return o.ZonaPassword; }},
        {"Servidor address", 1346 + 256, 15, 16, [&](const trOpciones &o) { return w1252(o.Servidor.DireccionIP); }},
        {"TextoCabInformes", 2171, 50, 255, [&](const trOpciones &o) { return w1252(o.TextoCabInformes); }},
        {"FontForms name", 3306, 50, 51, [&](const trOpciones &o) { return w1252(o.FontForms.Nombre); }},
        {"PoblacionDef", 6123, 40, 41, [&](const trOpciones &o) { return w1252(o.PoblacionDef); }},
        {"ProvinciaDef", 6164, 30, 200, [&](const trOpciones &o) { return w1252(o.ProvinciaDef); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        QByteArray f = ficheroBase();
        QByteArray caracteres;
        // For VersionDatos this gives "ABCD", which compares above any version of digits, so the
        // read keeps it and reports it obsolete instead of restamping it.
        for (int i = 0; i < c.ancho; ++i)
            caracteres.append(char('A' + i % 26)); // as a stamp, newer than the program
        poner(f, c.offset, char(c.longitud) + caracteres);
        leerFichero(f);
        EXPECT_EQ(c.valor(almacen.Registro()), caracteres);

        ASSERT_TRUE(almacen.Escribir());
        QByteArray esperado = f;
        // Only the length byte differs, for example 60 written back as 50 for the password zone.
        esperado[c.offset] = char(c.ancho);
        EXPECT_EQ(sinSellosEjecucion(enDisco()), sinSellosEjecucion(esperado));
    }
}

// Any non-zero byte reads as true and is written back as 1.
TEST_F(PruebaAlmacen, BooleanoDistintoDeUnoSeEscribeComoUno)
{
    QByteArray f = ficheroBase();
    poner(f, 697, bytes({0x07}));  // Botonera
    poner(f, 9690, bytes({0xFF})); // VerHintsModuloFotos
    leerFichero(f);
    EXPECT_TRUE(almacen.Registro().Botonera);
    ASSERT_TRUE(almacen.Escribir());
    EXPECT_EQ(enDisco()[697], 1);
    EXPECT_EQ(enDisco()[9690], 1);
}

// --- Round trip of bytes without a meaning -------------------------------------------------------

TEST(CodecOpciones, BytesSinSignificadoVuelvenTalCual)
{
    // Works on the codec functions alone, without a file: three seeds fill every meaningless byte
    // of the encoded defaults, and decoding then encoding must return them unchanged.
    for (quint32 semilla : {1u, 2u, 3u}) {
        SCOPED_TRACE(semilla);
        const QByteArray f = conBytesSinSignificado(Codificar_Opciones(Opciones_Defecto(Pantalla)), semilla);
        EXPECT_EQ(Codificar_Opciones(Decodificar_Opciones(f)), f);
    }
}

TEST_F(PruebaAlmacen, LeerYEscribirDevuelveElFicheroTalCual)
{
    QByteArray f = conBytesSinSignificado(ficheroBase(), 7);
    // A counter of 5, which the read raises to 6 before the write.
    poner(f, 10, i32(5));
    // The server name's length byte at 1346 is zero, so these characters carry no meaning and must
    // still come back.
    poner(f, 1346 + 1, "host.local"); // bytes beyond a text's length (its length byte is 0)
    leerFichero(f);
    ASSERT_TRUE(almacen.Escribir());
    const QByteArray escrito = enDisco();
    ASSERT_EQ(escrito.size(), TamanoRegistroOpciones);
    EXPECT_EQ(sinSellosEjecucion(escrito), sinSellosEjecucion(f));
    EXPECT_EQ(Leer_Int32(escrito, 10), 6);
}

TEST_F(PruebaAlmacen, FicheroMasLargoConservaLoQueSigueAlRegistro)
{
    QByteArray f = ficheroBase();
    poner(f, 711, i32(42));
    const QByteArray cola = "fields of a newer version";
    // The bytes after the record are neither read as fields nor cut off by the read.
    leerFichero(f + cola);
    EXPECT_EQ(almacen.Registro().DiasBackup, 42);
    EXPECT_EQ(enDisco(), f + cola); // not cut at the read
    ASSERT_TRUE(almacen.Escribir());
    const QByteArray escrito = enDisco();
    // The write keeps the tail after the rewritten record.
    EXPECT_EQ(escrito.mid(TamanoRegistroOpciones), cola);
    EXPECT_EQ(sinSellosEjecucion(escrito.left(TamanoRegistroOpciones)), sinSellosEjecucion(f));
}

// --- Start-up read ---------------------------------------------------------------------------

TEST_F(PruebaAlmacen, SinFicheroSeEscribenLosValoresPorDefecto)
{
    // With no file, the read builds the defaults, writes them out and then counts the start in
    // memory.
    const ResultadoLecturaOpciones r = almacen.Leer(Pantalla);
    EXPECT_TRUE(almacen.Cargado());
    // Default records carry the stamp "0.00", so they are always reported as updated to the
    // program's version.
    EXPECT_TRUE(r.actualizada); // "0.00" is older than any program
    EXPECT_FALSE(r.obsoleta);
    const trOpciones &o = almacen.Registro();
    EXPECT_EQ(o.NumEjecuciones, 1);
    EXPECT_EQ(o.VersionDatos, versionPrograma());
    EXPECT_EQ(o.DirBackup, Carpeta_Usuario());
    EXPECT_EQ(o.DirIconos, Carpeta_Iconos());

    // The file holds the defaults as they were before the start was counted.
    const QByteArray f = enDisco();
    ASSERT_EQ(f.size(), TamanoRegistroOpciones);
    struct Caso
    {
        const char *campo;
        int offset;
        QByteArray valor;
    };
    // Expected default bytes on a 1280x1024 screen. The viewer takes 5% and 90% of each side, cut
    // toward zero: 1280 gives 64 and 1152, 1024 gives 51 and 921.
    const Caso casos[] = {
        {"VersionDatos", 0, txt("0.00")},
        {"NumEjecuciones", 10, i32(0)},
        {"FechaUltimoBackup", 163, f64(0)},
        {"InicioProg .. BarraEstado", 694, bytes({0, 1, 1, 1, 1, 1})},
        {"GridsBold .. VerTabsInfo", 700, bytes({1, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1})},
        {"DiasBackup, PosBotonera, WrapToolBars", 711, i32(10) + bytes({1, 1})},
        {"ConfirmarBorrar, FontImp", 973, bytes({1}) + txt("Arial")},
        {"FontImp size", 974 + 52, i32(9)},
        {"Servidor port", 1346 + 272, i32(12019)},
        {"colours", 2786, i32(0x800000) + i32(0xFFFFFF) + i32(0xFFF9FF) + i32(0xFFFFFF) + i32(0xFFFFE0)},
        {"FontEdicion style", 3654 + 56, bytes({1})},
        {"FontInfo size, style, colour, charset", 3770 + 52,
         i32(10) + bytes({1, 0, 0, 0}) + i32(0x800000) + bytes({1})},
        {"VentanaIni", 4441, i32(1)},
        {"visor: valid, state, left, top, width, height, flag", 5823,
         bytes({1, 0}) + i32(64) + i32(51) + i32(1152) + i32(921) + bytes({1})},
        {"visor fit mode", 5823 + 68, i32(2)},
        {"CambiarVentanaInfo, reserved, UltimaFuncion, EdicionLookup, FiltroLookup", 6105,
         bytes({1}) + i32(1200) + i32(-1) + i32(1) + i32(0)},
        {"PintarBarras", 6197, bytes({1})},
        {"OpcionGrids .. BarraModulosAbiertos", 9669, bytes({1, 0, 0, 0, 0, 1})},
        {"Skin .. VerHintsModuloFotos", 9675, i32(0) + bytes({1}) + i32(200) + bytes({1}) + i32(500) + bytes({1, 1})},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(f.mid(c.offset, c.valor.size()), c.valor) << c.campo;

    // The default password zone is 50 copies of a single filler byte; the test fixes the count,
    // not which byte.
    const QByteArray zona = Leer_Texto_Bruto(f, 35, 50);
    ASSERT_EQ(zona.size(), 50);
    EXPECT_EQ(zona.count(zona[0]), 50) << "50 copies of one filler byte";

    // Only this write stores the counter of 1 and the program's stamp.
    ASSERT_TRUE(almacen.Escribir());
    EXPECT_EQ(Leer_Int32(enDisco(), 10), 1);
    EXPECT_EQ(Leer_Texto(enDisco(), 0, 4), versionPrograma());
}

TEST_F(PruebaAlmacen, FicheroCortoConservaLoLeidoYRecibeLosValoresPorDefecto)
{
    // Files cut at several sizes: a field whose bytes are all present keeps its value, and one
    // missing any byte takes its default.
    struct Caso
    {
        int tamano;
        bool conservaCabecera;
        quint8 inicioProg;  // byte 694
        qint32 diasBackup;  // bytes 711..714
        quint8 posBotonera; // byte 715
    };
    // Size 0 keeps nothing; 694 keeps the header; 713 holds InicioProg but only two of
    // DiasBackup's four bytes; 716 and 2000 keep both.
    const Caso casos[] = {
        {0, false, 0, 10, 1},
        {694, true, 0, 10, 1},
        {713, true, 2, 10, 1},   // DiasBackup cut in two keeps its default
        {716, true, 2, 99, 3},
        {2000, true, 2, 99, 3},
    };
    QByteArray completo = ficheroBase();
    poner(completo, 0, txt("2.00"));
    poner(completo, 6, bytes({1}));
    poner(completo, 10, i32(41));
    poner(completo, 35, txt(QByteArray(50, 'Z')));
    poner(completo, 163, f64(44000.75));
    poner(completo, 694, bytes({2}));
    poner(completo, 711, i32(99) + bytes({3}));
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tamano);
        const QByteArray corto = completo.left(c.tamano);
        const ResultadoLecturaOpciones r = leerFichero(corto);
        const trOpciones &o = almacen.Registro();
        // With the header present, the flags, counter (41 becomes 42), password zone and backup
        // date come from the file.
        if (c.conservaCabecera) {
            EXPECT_TRUE(r.actualizada);
            EXPECT_TRUE(o.PasswordGeneral);
            EXPECT_EQ(o.NumEjecuciones, 42);
            EXPECT_EQ(o.ZonaPassword, QByteArray(50, 'Z'));
            EXPECT_EQ(o.FechaUltimoBackup, 44000.75);
        } else {
            EXPECT_EQ(o.NumEjecuciones, 1);
        }
        EXPECT_EQ(o.InicioProg, c.inicioProg);
        EXPECT_EQ(o.DiasBackup, c.diasBackup);
        EXPECT_EQ(o.PosBotonera, c.posBotonera);
        EXPECT_EQ(o.FontInfo.Nombre, "Arial");
        EXPECT_EQ(o.FontInfo.Tamano, 10);
        EXPECT_EQ(o.NumaxPixelsImgDiario, 500);
        EXPECT_TRUE(o.VerHintsModuloFotos);
        EXPECT_EQ(o.DirBackup, Carpeta_Usuario());

        // Rewritten at full size during the read, with the file's bytes at its start.
        const QByteArray f = enDisco();
        ASSERT_EQ(f.size(), TamanoRegistroOpciones);
        if (c.conservaCabecera) {
            // The rewrite during the read copies the file's header bytes verbatim.
            EXPECT_EQ(f.left(TamanoCabeceraOpciones), corto.left(TamanoCabeceraOpciones));
        }
        // The default 200 of NumaxPixelsImgMascotas, far past any cut, shows the rewrite filled
        // the rest with defaults.
        EXPECT_EQ(Leer_Int32(f, 9680), 200);
        EXPECT_TRUE(avisos.empty());
    }
}

TEST_F(PruebaAlmacen, SelloDeVersion)
{
    const QString v = versionPrograma();
    ASSERT_EQ(v.size(), 4);
    // Checked first, because the cases below depend on "0.00" sorting before the program's version
    // and "9.99" after it.
    ASSERT_TRUE(v > "0.00" && v < "9.99");
    struct Caso
    {
        QString sello;
        bool actualizada;
        bool obsoleta;
        QString selloDespues;
    };
    // Stamps compare as text: empty, "0.00" and a three-character prefix sort before the program's
    // version and are updated in memory; an equal stamp changes nothing; "9.99" and "~", which
    // sorts after digits, are obsolete and kept.
    const Caso casos[] = {
        {"0.00", true, false, v},
        {"", true, false, v},
        {v.left(3), true, false, v},
        {v, false, false, v},
        {"9.99", false, true, "9.99"},
        {"~", false, true, "~"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sello.toStdString());
        // An all-zero record apart from the stamp, so only the stamp decides the result.
        QByteArray f(TamanoRegistroOpciones, '\0');
        poner(f, 0, txt(c.sello.toLatin1()));
        const ResultadoLecturaOpciones r = leerFichero(f);
        EXPECT_EQ(r.actualizada, c.actualizada);
        EXPECT_EQ(r.obsoleta, c.obsoleta);
        EXPECT_EQ(almacen.Registro().VersionDatos, c.selloDespues);
        // Even an updated stamp is held in memory until the next write.
        EXPECT_EQ(enDisco(), f) << "the stamp reaches the file only with the next write";
    }
}

TEST_F(PruebaAlmacen, ContadorYSellosDeArranque)
{
    struct Caso
    {
        qint32 antes;
        qint32 despues;
    };
    // The counter rises by one, also from negative values, but stays put at the largest int32
    // instead of wrapping.
    const Caso casos[] = {{0, 1}, {41, 42}, {-5, -4}, {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max()}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.antes);
        QByteArray f = ficheroBase();
        poner(f, 10, i32(c.antes));
        poner(f, 18, f64(1000.0) + f64(0.5));
        const QDateTime antes = QDateTime::currentDateTime();
        leerFichero(f);
        const QDateTime despues = QDateTime::currentDateTime();
        const trOpciones &o = almacen.Registro();
        EXPECT_EQ(o.NumEjecuciones, c.despues);
        // The date part is a whole number of days; the time of day is kept apart in
        // HoraUltimaEjecucion.
        EXPECT_EQ(o.FechaUltimaEjecucion, std::trunc(o.FechaUltimaEjecucion));
        const QDateTime arranque = Dias_A_FechaHora(o.FechaUltimaEjecucion + o.HoraUltimaEjecucion);
        // The start time must fall inside the read, widened by a millisecond each way for rounding
        // in the day conversion.
        EXPECT_GE(arranque, antes.addMSecs(-1));
        EXPECT_LE(arranque, despues.addMSecs(1));
    }
}

TEST_F(PruebaAlmacen, ErrorDeLecturaAvisaGuardaElFicheroYReinicia)
{
    // A folder where the file should be makes the read fail.
    QDir().mkpath(ruta()); // a folder where the file should be: exists, can not be read
    dir.escribir("Vandolin.opc/dentro.txt", "data");
    const ResultadoLecturaOpciones r = almacen.Leer(Pantalla);

    // Exactly one error warning, titled with the product name, whose text names the path the
    // failed file was moved to.
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].tipo, TipoAviso::Error);
    EXPECT_EQ(avisos[0].titulo, Titulo_Producto());
    EXPECT_TRUE(avisos[0].texto.startsWith("The program configuration has been reset because of a read error."));
    EXPECT_TRUE(avisos[0].texto.contains("Vandolin.opc.bad"));

    // What was there is kept aside; the new file holds the defaults; the head was reset too.
    EXPECT_EQ(dir.leer("Vandolin.opc.bad/dentro.txt"), "data");
    EXPECT_EQ(enDisco().size(), TamanoRegistroOpciones);
    EXPECT_TRUE(almacen.Cargado());
    EXPECT_TRUE(r.actualizada);
    EXPECT_EQ(almacen.Registro().NumEjecuciones, 1);
    // The record is rebuilt from defaults, header included, so the counter restarts at 1 and
    // DiasBackup is 10.
    EXPECT_EQ(almacen.Registro().DiasBackup, 10);
}

TEST_F(PruebaAlmacen, ErrorDeLecturaNoPisaUnFicheroApartadoAntes)
{
    // An earlier .bad file already exists, so the new one is moved to .bad2 instead.
    dir.escribir("Vandolin.opc.bad", "earlier");
    QDir().mkpath(ruta());
    almacen.Leer(Pantalla);
    EXPECT_EQ(dir.leer("Vandolin.opc.bad"), "earlier");
    EXPECT_TRUE(QFileInfo(ruta() + ".bad2").isDir());
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].texto.contains("Vandolin.opc.bad2"));
}

// --- Writing ---------------------------------------------------------------------------------

TEST_F(PruebaAlmacen, EscribirAntesDeCargarNoHaceNada)
{
    // Nothing has been loaded, so Escribir returns false and creates no file.
    EXPECT_FALSE(almacen.Escribir());
    EXPECT_FALSE(QFileInfo::exists(ruta()));
}

TEST_F(PruebaAlmacen, ErrorAlEscribirSeTragaYSeAvisaALosRegistrados)
{
    // Static so the captureless lambda can reach them.
    static int escrituras = 0;
    static int diasVistos = 0;
    // The listener receives the record being written on each write attempt, including the one
    // inside a reset and ones that fail.
    Registrar_Al_Escribir_Opciones([](const trOpciones &o) {
        ++escrituras;
        diasVistos = o.DiasBackup;
    });
    almacen.Leer(Pantalla);
    const int antes = escrituras;
    almacen.Registro().DiasBackup = 33;

    // A path whose folders do not exist, so the write must fail.
    TAlmacenOpciones sinCarpeta(dir.fichero("no/existe/Vandolin.opc"));
    sinCarpeta.Reiniciar_Configuracion(Pantalla);
    sinCarpeta.Registro().DiasBackup = 34;
    // The failure is reported by the return value alone: no warning, and the record keeps its
    // value.
    EXPECT_FALSE(sinCarpeta.Escribir());
    EXPECT_EQ(sinCarpeta.Registro().DiasBackup, 34);
    EXPECT_EQ(diasVistos, 34);

    ASSERT_TRUE(almacen.Escribir());
    EXPECT_EQ(diasVistos, 33);
    // Three calls after the count was taken: the reset of sinCarpeta, its failed write and the
    // successful write.
    EXPECT_EQ(escrituras, antes + 3); // reset + failed write + write
    EXPECT_TRUE(avisos.empty());
    // Only the options file remains in the folder, so writing leaves no other file behind.
    EXPECT_EQ(QDir(dir.ruta()).entryList(QDir::Files), QStringList{"Vandolin.opc"}); // no leftovers
}

// --- Resets ----------------------------------------------------------------------------------

TEST_F(PruebaAlmacen, ReiniciarOpcionesConservaLaCabeceraYLosReservados)
{
    // Meaningless bytes are random, so the reserved ranges checked below are not trivially zero.
    QByteArray f = conBytesSinSignificado(ficheroBase(), 11);
    // The five header flags at 5 to 9, then a counter of 77 that the read turns into 78.
    poner(f, 5, bytes({1, 1, 0, 1, 1}) + i32(77));
    poner(f, 34, bytes({1}) + txt(QByteArray(50, 'P')));
    poner(f, 163, f64(44500.0) + f64(44600.0));
    poner(f, 711, i32(45));
    poner(f, 2786, i32(0x123456));
    poner(f, 6198, txt("/docs"));
    leerFichero(f);

    // A smaller screen, so fields derived from the screen visibly change.
    almacen.Reiniciar_Opciones(QSize(800, 600));
    const trOpciones &o = almacen.Registro();
    EXPECT_TRUE(o.EmpaquetarDatos);
    EXPECT_TRUE(o.PasswordGeneral);
    EXPECT_FALSE(o.PasswordRestaurar);
    EXPECT_TRUE(o.PasswordOpciones);
    EXPECT_TRUE(o.PasswordSeguridad);
    EXPECT_EQ(o.NumEjecuciones, 78);
    EXPECT_TRUE(o.PasswordRecordada);
    EXPECT_EQ(o.ZonaPassword, QByteArray(50, 'P'));
    EXPECT_EQ(o.FechaUltimoBackup, 44500.0);
    EXPECT_EQ(o.FechaUltimaConexion, 44600.0);

    // Fields outside the header go back to their defaults: DiasBackup 10, the highlight colour, an
    // empty documents folder, font size 8 for 800 wide, and a viewer width of 720, 90% of 800.
    EXPECT_EQ(o.DiasBackup, 10);
    EXPECT_EQ(o.ColorTextoResaltado, 0x800000);
    EXPECT_EQ(o.DirDocumentos, "");
    EXPECT_EQ(o.FontForms.Tamano, 8); // the 800-wide screen of the reset
    EXPECT_EQ(Leer_Int32(o.OpcionesVisorImagenes, 10), 720);

    const QByteArray r = sinSellosEjecucion(Codificar_Opciones(o));
    const QByteArray leido = sinSellosEjecucion(f);
    // The header and three reserved ranges must match what was read byte for byte.
    const std::pair<int, int> conservados[] = {{0, TamanoCabeceraOpciones}, {717, 256}, {2806, 500}, {6106, 4}};
    for (const auto &[offset, ancho] : conservados)
        EXPECT_EQ(r.mid(offset, ancho), leido.mid(offset, ancho)) << offset;
    EXPECT_EQ(enDisco(), f) << "the reset alone writes nothing";
}

TEST_F(PruebaAlmacen, ReiniciarFuentesYColoresSegunModo)
{
    struct Caso
    {
        ModoFuentesColores modo;
        bool fuentes;
        bool colores;
    };
    const Caso casos[] = {
        {ModoFuentesColores::Todo, true, true},
        {ModoFuentesColores::Fuentes, true, false},
        {ModoFuentesColores::Colores, false, true},
    };
    const trOpciones defecto = Opciones_Defecto(Pantalla);
    trFuente rara;
    rara.Nombre = "Courier";
    rara.Tamano = 20;
    for (const Caso &c : casos) {
        SCOPED_TRACE(int(c.modo));
        // Reloaded on every case, so each mode starts from the file's record.
        almacen.Leer(Pantalla);
        trOpciones &o = almacen.Registro();
        trFuente *fuentes[] = {&o.FontImp, &o.FontForms, &o.FontCabeceraGrids, &o.FontGrids,
                               &o.FontEdicion, &o.FontInfo, &o.FontMemoImp, &o.FontEdicionMemo};
        const trFuente *fuentesDefecto[] = {&defecto.FontImp, &defecto.FontForms, &defecto.FontCabeceraGrids,
                                            &defecto.FontGrids, &defecto.FontEdicion, &defecto.FontInfo,
                                            &defecto.FontMemoImp, &defecto.FontEdicionMemo};
        tColor *colores[] = {&o.ColorTextoResaltado, &o.ColorGrids, &o.ColorEspecialGrids,
                             &o.ColorControlesInfo, &o.ColorCamposConFoco};
        const tColor coloresDefecto[] = {0x800000, 0xFFFFFF, 0xFFF9FF, 0xFFFFFF, 0xFFFFE0};
        for (trFuente *f : fuentes)
            *f = rara;
        for (tColor *k : colores)
            *k = 0x123456;
        // A field outside fonts and colours, which no mode may touch.
        o.DiasBackup = 50;

        // Only the screen width is passed.
        almacen.Reiniciar_Fuentes_Colores(c.modo, Pantalla.width());
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(*fuentes[i], c.fuentes ? *fuentesDefecto[i] : rara) << i;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(*colores[i], c.colores ? coloresDefecto[i] : 0x123456) << i;
        EXPECT_EQ(o.DiasBackup, 50);
    }
}

// --- Defaults --------------------------------------------------------------------------------

TEST(DefectosOpciones, SegunLaPantalla)
{
    struct Caso
    {
        QSize pantalla;
        bool gridsBold;
        bool wrapToolBars;
        bool ocultarTituloMdi;
        int tamano;
        bool infoNegrita;
        qint32 visor[4]; // left, top, width, height
    };
    // Width thresholds: above 640 wraps toolbars, above 800 turns on bold grids, size 9 and a bold
    // info font, and from 1024 shows the MDI title. The viewer takes 5% and 90% of each side cut
    // toward zero, so 1023 gives width 920 and 1024 gives 921.
    const Caso casos[] = {
        {{640, 480}, false, false, true, 8, false, {32, 24, 576, 432}},
        {{641, 480}, false, true, true, 8, false, {32, 24, 576, 432}},
        {{800, 600}, false, true, true, 8, false, {40, 30, 720, 540}},
        {{801, 600}, true, true, true, 9, true, {40, 30, 720, 540}},
        {{1023, 768}, true, true, true, 9, true, {51, 38, 920, 691}},
        {{1024, 768}, true, true, false, 9, true, {51, 38, 921, 691}},
        {{1920, 1080}, true, true, false, 9, true, {96, 54, 1728, 972}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pantalla.width());
        const trOpciones o = Opciones_Defecto(c.pantalla);
        EXPECT_EQ(o.GridsBold, c.gridsBold);
        EXPECT_EQ(o.WrapToolBars, c.wrapToolBars);
        EXPECT_EQ(o.OcultarTituloMdi, c.ocultarTituloMdi);

        const trFuente &forms = o.FontForms;
        EXPECT_EQ(forms.Nombre, "Arial");
        EXPECT_EQ(forms.Tamano, c.tamano);
        EXPECT_EQ(forms.Estilo, 0);
        EXPECT_EQ(forms.Color, 0);
        EXPECT_EQ(forms.JuegoCaracteres, JuegoCaracteresDefecto);
        EXPECT_EQ(o.FontImp, forms);
        EXPECT_EQ(o.FontGrids, forms);
        EXPECT_EQ(o.FontCabeceraGrids, forms);
        EXPECT_EQ(o.FontEdicion.Estilo, EstiloNegrita);
        EXPECT_EQ(o.FontEdicion.Tamano, c.tamano);
        // The info, memo print and memo edit fonts are one point larger than the form font.
        EXPECT_EQ(o.FontInfo.Tamano, c.tamano + 1);
        EXPECT_EQ(o.FontInfo.Color, 0x800000);
        EXPECT_EQ(o.FontInfo.Estilo, c.infoNegrita ? EstiloNegrita : 0);
        EXPECT_EQ(o.FontMemoImp.Tamano, c.tamano + 1);
        EXPECT_EQ(o.FontMemoImp.Color, 0);
        EXPECT_EQ(o.FontMemoImp.Estilo, 0);
        EXPECT_EQ(o.FontEdicionMemo.Tamano, c.tamano + 1);
        EXPECT_EQ(o.FontEdicionMemo.Estilo, EstiloNegrita);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Leer_Int32(o.OpcionesVisorImagenes, 2 + 4 * i), c.visor[i]) << i;
    }
}

TEST(DefectosOpciones, LosBloquesDeOtrasPartesSeRegistran)
{
    // Gates the hook so the last Opciones_Defecto call shows the block as 508 zero bytes when the
    // hook does nothing.
    static bool activo = false;
    Registrar_Defectos_Opciones([](trOpciones &o, const QSize &pantalla) {
        if (activo) {
            // The hook writes a bool at offset 0 and the screen width as an int32 at offset 1 of
            // the block.
            Escribir_Bool(o.OpcionesHojaCalc2, 0, true);
            Escribir_Int32(o.OpcionesHojaCalc2, 1, pantalla.width());
        }
    });
    activo = true;
    const trOpciones o = Opciones_Defecto(QSize(1100, 700));
    activo = false;
    ASSERT_EQ(o.OpcionesHojaCalc2.size(), 508);
    EXPECT_TRUE(Leer_Bool(o.OpcionesHojaCalc2, 0));
    EXPECT_EQ(Leer_Int32(o.OpcionesHojaCalc2, 1), 1100);
    EXPECT_EQ(Opciones_Defecto(Pantalla).OpcionesHojaCalc2, QByteArray(508, '\0'));
}

// --- Dates -----------------------------------------------------------------------------------

TEST(FechasOpciones, DiasDesde1899)
{
    struct Caso
    {
        double dias;
        QDateTime fecha;
    };
    // Day 0 is midnight at the count's origin; the fraction is the time of day. For negatives the
    // integer part picks the day and the fraction is read forward from it: -1.25 is 06:00 on the
    // day before the origin, not 18:00.
    const Caso casos[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {1.0, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},
        {2.75, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {36526.0, QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
        {45000.5, QDateTime(QDate(2023, 3, 15), QTime(12, 0))},
        {45000.0 + (13 * 3600 + 14 * 60 + 15) / 86400.0, QDateTime(QDate(2023, 3, 15), QTime(13, 14, 15))},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dias);
        EXPECT_EQ(Dias_A_FechaHora(c.dias), c.fecha);
        EXPECT_NEAR(FechaHora_A_Dias(c.fecha), c.dias, 1e-9);
    }
    // An invalid QDateTime converts to 0 days.
    EXPECT_EQ(FechaHora_A_Dias(QDateTime()), 0.0);
    // A fraction this close to one rounds up to midnight of the next day.
    EXPECT_EQ(Dias_A_FechaHora(45000.99999999999), QDateTime(QDate(2023, 3, 16), QTime(0, 0)));
    // NaN and values far out of range give an invalid QDateTime.
    EXPECT_FALSE(Dias_A_FechaHora(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_FALSE(Dias_A_FechaHora(1e300).isValid());
}

// --- Applying --------------------------------------------------------------------------------

TEST(AplicarOpciones, ValoresDeAspecto)
{
    struct Caso
    {
        int ancho;
        bool confirmar;
        bool verRegistro;
        int filas;
        bool confirmarAplicado;
    };
    // Row counts: 15 below 800, 20 from 800 to 1024, 25 above. In every case shown the applied
    // ConfirmarBorrar equals ConfirmarBorrar or VerRegBorrar.
    const Caso casos[] = {
        {640, false, false, 15, false},
        {799, true, false, 15, true},
        {800, false, true, 20, true},
        {1024, true, true, 20, true},
        {1025, false, false, 25, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ancho);
        trOpciones o = Opciones_Defecto(Pantalla);
        o.ConfirmarBorrar = c.confirmar;
        o.VerRegBorrar = c.verRegistro;
        o.FontGrids.Nombre = "Grids";
        o.FontImp.Nombre = "Imp";
        o.ColorCamposConFoco = 0x010203;
        const trAspectoOpciones a = Aspecto_Opciones(o, c.ancho);
        EXPECT_EQ(a.FilasMinimasDesplegables, c.filas);
        EXPECT_EQ(a.ConfirmarBorrar, c.confirmarAplicado);
        EXPECT_EQ(a.FuenteGrids.Nombre, "Grids");
        EXPECT_EQ(a.FuenteImpresion.Nombre, "Imp");
        EXPECT_EQ(a.FuenteEdicion, o.FontEdicion);
        EXPECT_EQ(a.ColorCamposConFoco, 0x010203);
    }
}

TEST(AplicarOpciones, EntregaLosValoresDelRegistroDelProgramaAlReceptor)
{
    // The receiver gets the look computed from the program-wide record returned by Opciones().
    trAspectoOpciones recibido;
    int veces = 0;
    Instalar_Receptor_Aspecto([&](const trAspectoOpciones &a) {
        recibido = a;
        ++veces;
    });
    // The program-wide record and the receiver are restored after the call, so other tests see
    // them unchanged.
    const trOpciones antes = Opciones();
    Opciones().ColorGrids = 0x00ABCDEF;
    Opciones().PintarBarras = false;
    Aplicar_Opciones(900);
    Instalar_Receptor_Aspecto(nullptr);
    Opciones() = antes;
    EXPECT_EQ(veces, 1);
    EXPECT_EQ(recibido.ColorGrids, 0x00ABCDEF);
    EXPECT_FALSE(recibido.PintarBarras);
    // Width 900 falls in the 800 to 1024 band, which gives 20 rows.
    EXPECT_EQ(recibido.FilasMinimasDesplegables, 20);
}

// Byte layout of the settings record: the Windows-1252 texts, little-endian numbers, dates,
// fonts and blocks, and the table of fields that reads and writes the record over its raw bytes.

#include "settings/AlmacenOpciones.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace vandolin {

namespace {

// Characters of the bytes 0x80..0x9F.  The five bytes Windows-1252 leaves undefined map to the
// control characters of the same number, so that every byte reads back to itself.
constexpr char16_t Tabla80a9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A code point below 0x80 or in 0xA0..0xFF is its own byte, one found in the table becomes 0x80
// plus its index, and anything else becomes '?': U+00E9 gives 0xE9, U+4E2D gives '?'.
char byteWindows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (Tabla80a9F[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

// Every reader and writer below checks this first, so a short buffer yields zeros or no write
// instead of an access past the end.
bool dentro(const QByteArray &b, int offset, int ancho)
{
    return offset >= 0 && ancho >= 0 && offset + ancho <= b.size();
}

template <typename T>
T leerLE(const QByteArray &b, int offset)
{
    // Out of range reads give zero: a 4-byte read at offset 10 of a 12-byte buffer returns 0.
    if (!dentro(b, offset, int(sizeof(T))))
        return T(0);
    return qFromLittleEndian<T>(b.constData() + offset);
}

template <typename T>
void escribirLE(QByteArray &b, int offset, T valor)
{
    // A write that does not fit is dropped without any signal.
    if (dentro(b, offset, int(sizeof(T))))
        qToLittleEndian<T>(valor, b.data() + offset);
}

// Copies at most maximo bytes; a shorter source leaves the rest of the slot with its previous
// bytes, and an empty source writes nothing.
void copiarEn(QByteArray &b, int offset, const QByteArray &origen, int maximo)
{
    const int n = qMin(int(origen.size()), maximo);
    if (n > 0 && dentro(b, offset, n))
        std::memcpy(b.data() + offset, origen.constData(), size_t(n));
}

// Truncates or zero-pads to the record size, so every offset in the table lies inside the result;
// a 10-byte input keeps those 10 bytes followed by zeros.
QByteArray ajustarAlRegistro(const QByteArray &bytes)
{
    QByteArray r = bytes.left(TamanoRegistroOpciones);
    if (r.size() < TamanoRegistroOpciones)
        r.append(QByteArray(TamanoRegistroOpciones - r.size(), '\0'));
    return r;
}

// --- Values of each member type at an offset --------------------------------------------------

template <typename T>
struct AnchoValor;
// The width a table entry records for each member type; a new member type needs an entry here plus
// a leerValor and escribirValor overload.
template <> struct AnchoValor<bool> { static constexpr int v = 1; };
template <> struct AnchoValor<quint8> { static constexpr int v = 1; };
template <> struct AnchoValor<qint16> { static constexpr int v = 2; };
template <> struct AnchoValor<qint32> { static constexpr int v = 4; };
template <> struct AnchoValor<double> { static constexpr int v = 8; };
template <> struct AnchoValor<trFuente> { static constexpr int v = TamanoFuente; };
template <> struct AnchoValor<trServidor> { static constexpr int v = TamanoBloqueServidor; };
// Four 32-bit numbers: left, top, width, height.
template <> struct AnchoValor<trPosVentana> { static constexpr int v = 16; };
template <> struct AnchoValor<trEstadoModulo> { static constexpr int v = TamanoEstadoModulo; };

// campo() reaches these overloads through the member's type; a double member is stored as an
// 8-byte date.
void leerValor(const QByteArray &b, int o, bool &v) { v = Leer_Bool(b, o); }
void leerValor(const QByteArray &b, int o, quint8 &v) { v = Leer_Byte(b, o); }
void leerValor(const QByteArray &b, int o, qint16 &v) { v = Leer_Int16(b, o); }
void leerValor(const QByteArray &b, int o, qint32 &v) { v = Leer_Int32(b, o); }
void leerValor(const QByteArray &b, int o, double &v) { v = Leer_Fecha(b, o); }
void escribirValor(QByteArray &b, int o, bool v) { Escribir_Bool(b, o, v); }
void escribirValor(QByteArray &b, int o, quint8 v) { Escribir_Byte(b, o, v); }
void escribirValor(QByteArray &b, int o, qint16 v) { Escribir_Int16(b, o, v); }
void escribirValor(QByteArray &b, int o, qint32 v) { Escribir_Int32(b, o, v); }
void escribirValor(QByteArray &b, int o, double v) { Escribir_Fecha(b, o, v); }

// Font: text[50] name, 1 unused byte, size, style byte + 3 unused, colour, character set + 3
// unused, 48 unused.
void leerValor(const QByteArray &b, int o, trFuente &f)
{
    // The name's length byte is at o and its characters at o+1..o+50. Bytes from o+65 on are never
    // touched, so they keep whatever RegistroBruto held.
    f.Nombre = Leer_Texto(b, o, 50);
    f.Tamano = Leer_Int32(b, o + 52);
    f.Estilo = Leer_Byte(b, o + 56);
    f.Color = Leer_Int32(b, o + 60);
    f.JuegoCaracteres = Leer_Byte(b, o + 64);
}

void escribirValor(QByteArray &b, int o, const trFuente &f)
{
    Escribir_Texto(b, o, 50, f.Nombre);
    Escribir_Int32(b, o + 52, f.Tamano);
    Escribir_Byte(b, o + 56, f.Estilo);
    Escribir_Int32(b, o + 60, f.Color);
    Escribir_Byte(b, o + 64, f.JuegoCaracteres);
}

// Server block: text[255] host, text[15] address, port, text[15] user, text[15] password,
// connection kind.
void leerValor(const QByteArray &b, int o, trServidor &s)
{
    // The password is read as raw bytes without Windows-1252 conversion, so its bytes survive a
    // round trip exactly.
    s.NombreOrdenador = Leer_Texto(b, o, 255);
    s.DireccionIP = Leer_Texto(b, o + 256, 15);
    s.Puerto = Leer_Int32(b, o + 272);
    s.Usuario = Leer_Texto(b, o + 276, 15);
    s.Password = Leer_Texto_Bruto(b, o + 292, 15);
    s.TipoConexion = Leer_Int32(b, o + 308);
}

void escribirValor(QByteArray &b, int o, const trServidor &s)
{
    Escribir_Texto(b, o, 255, s.NombreOrdenador);
    Escribir_Texto(b, o + 256, 15, s.DireccionIP);
    Escribir_Int32(b, o + 272, s.Puerto);
    Escribir_Texto(b, o + 276, 15, s.Usuario);
    Escribir_Texto_Bruto(b, o + 292, 15, s.Password);
    Escribir_Int32(b, o + 308, s.TipoConexion);
}

void leerValor(const QByteArray &b, int o, trPosVentana &p)
{
    p.Izquierda = Leer_Int32(b, o);
    p.Arriba = Leer_Int32(b, o + 4);
    p.Ancho = Leer_Int32(b, o + 8);
    p.Alto = Leer_Int32(b, o + 12);
}

void escribirValor(QByteArray &b, int o, const trPosVentana &p)
{
    Escribir_Int32(b, o, p.Izquierda);
    Escribir_Int32(b, o + 4, p.Arriba);
    Escribir_Int32(b, o + 8, p.Ancho);
    Escribir_Int32(b, o + 12, p.Alto);
}

void leerValor(const QByteArray &b, int o, trEstadoModulo &e)
{
    e.Marcador = Leer_Byte(b, o);
    e.PaginaInfo = Leer_Byte(b, o + 1);
    e.AltoPanelInfo = Leer_Int16(b, o + 2);
    // Resto holds the bytes after the first four; near the end of a short buffer mid returns
    // fewer.
    e.Resto = b.mid(o + 4, TamanoEstadoModulo - 4);
}

void escribirValor(QByteArray &b, int o, const trEstadoModulo &e)
{
    Escribir_Byte(b, o, e.Marcador);
    Escribir_Byte(b, o + 1, e.PaginaInfo);
    Escribir_Int16(b, o + 2, e.AltoPanelInfo);
    // If Resto is shorter than the slot, the slot's trailing bytes keep their RegistroBruto
    // values.
    copiarEn(b, o + 4, e.Resto, TamanoEstadoModulo - 4);
}

// --- Field table builders --------------------------------------------------------------------

template <typename T>
CampoOpciones campo(const char *nombre, int offset, T trOpciones::*m)
{
    // The width comes from the member type. Both lambdas capture the offset and member pointer by
    // value, so the entry stands on its own.
    return {nombre, offset, AnchoValor<T>::v, false,
            [offset, m](const QByteArray &b, trOpciones &o) { leerValor(b, offset, o.*m); },
            [offset, m](QByteArray &b, const trOpciones &o) { escribirValor(b, offset, o.*m); }};
}

CampoOpciones texto(const char *nombre, int offset, int n, QString trOpciones::*m)
{
    // The width n+1 counts the length byte in front of the n characters: VersionDatos at 0 with 4
    // characters covers 0..4, and the next field starts at 5.
    return {nombre, offset, n + 1, false,
            [=](const QByteArray &b, trOpciones &o) { o.*m = Leer_Texto(b, offset, n); },
            [=](QByteArray &b, const trOpciones &o) { Escribir_Texto(b, offset, n, o.*m); }};
}

CampoOpciones textoBruto(const char *nombre, int offset, int n, QByteArray trOpciones::*m)
{
    // As texto, but the bytes are kept without code page conversion.
    return {nombre, offset, n + 1, false,
            [=](const QByteArray &b, trOpciones &o) { o.*m = Leer_Texto_Bruto(b, offset, n); },
            [=](QByteArray &b, const trOpciones &o) { Escribir_Texto_Bruto(b, offset, n, o.*m); }};
}

// A block owned by another part of the program, kept as its bytes.
CampoOpciones bloque(const char *nombre, int offset, int ancho, QByteArray trOpciones::*m)
{
    // Reads exactly ancho bytes and writes back at most ancho.
    return {nombre, offset, ancho, false,
            [=](const QByteArray &b, trOpciones &o) { o.*m = b.mid(offset, ancho); },
            [=](QByteArray &b, const trOpciones &o) { copiarEn(b, offset, o.*m, ancho); }};
}

CampoOpciones reservado(int offset, int ancho)
{
    // Reserved entries have null callbacks; Codificar_Opciones and Decodificar_Opciones test the
    // flag before calling, so any other walk over Campos_Opciones must do the same.
    return {"reservado", offset, ancho, true, nullptr, nullptr};
}

std::vector<CampoOpciones> construirCampos()
{
    using O = trOpciones;
    // Entries run in ascending offset order, and each offset fixes where existing data is found,
    // so moving one misreads stored records. A campo entry's width follows its member's type, so
    // changing a type changes the bytes it covers. Consecutive fonts sit 116 apart (3306, 3422).
    // Bytes no entry covers still round-trip through RegistroBruto.
    return {
        texto("VersionDatos", 0, 4, &O::VersionDatos),
        campo("EmpaquetarDatos", 5, &O::EmpaquetarDatos),
        campo("PasswordGeneral", 6, &O::PasswordGeneral),
        campo("PasswordRestaurar", 7, &O::PasswordRestaurar),
        campo("PasswordOpciones", 8, &O::PasswordOpciones),
        campo("PasswordSeguridad", 9, &O::PasswordSeguridad),
        campo("NumEjecuciones", 10, &O::NumEjecuciones),
        reservado(14, 4),
        campo("FechaUltimaEjecucion", 18, &O::FechaUltimaEjecucion),
        campo("HoraUltimaEjecucion", 26, &O::HoraUltimaEjecucion),
        campo("PasswordRecordada", 34, &O::PasswordRecordada),
        textoBruto("ZonaPassword", 35, LongitudZonaPassword, &O::ZonaPassword),
        reservado(86, 77),
        campo("FechaUltimoBackup", 163, &O::FechaUltimoBackup),
        campo("FechaUltimaConexion", 171, &O::FechaUltimaConexion),
        reservado(179, 515),
        campo("InicioProg", 694, &O::InicioProg),
        campo("PosicionVentanas", 695, &O::PosicionVentanas),
        campo("ParamVentanas", 696, &O::ParamVentanas),
        campo("Botonera", 697, &O::Botonera),
        campo("NombresBotones", 698, &O::NombresBotones),
        campo("BarraEstado", 699, &O::BarraEstado),
        campo("GridsBold", 700, &O::GridsBold),
        campo("MaximizarMemos", 701, &O::MaximizarMemos),
        campo("NombreBackupFijo", 702, &O::NombreBackupFijo),
        campo("VerRegBorrar", 703, &O::VerRegBorrar),
        campo("AvisarDatosInseguros", 704, &O::AvisarDatosInseguros),
        campo("ShowHint", 705, &O::ShowHint),
        campo("AvisarBackup", 706, &O::AvisarBackup),
        campo("BarraTareas", 707, &O::BarraTareas),
        campo("IconizarInicio", 708, &O::IconizarInicio),
        campo("PanelTitulo", 709, &O::PanelTitulo),
        campo("VerTabsInfo", 710, &O::VerTabsInfo),
        campo("DiasBackup", 711, &O::DiasBackup),
        campo("PosBotonera", 715, &O::PosBotonera),
        campo("WrapToolBars", 716, &O::WrapToolBars),
        reservado(717, 256),
        campo("ConfirmarBorrar", 973, &O::ConfirmarBorrar),
        campo("FontImp", 974, &O::FontImp),
        reservado(1090, 256),
        campo("Servidor", 1346, &O::Servidor),
        texto("DirIconos", 1658, 255, &O::DirIconos),
        texto("DirImagenes", 1914, 255, &O::DirImagenes),
        campo("TextoUsrCabInformes", 2170, &O::TextoUsrCabInformes),
        texto("TextoCabInformes", 2171, 50, &O::TextoCabInformes),
        campo("TextoUsrPieInformes", 2222, &O::TextoUsrPieInformes),
        texto("TextoPieInformes", 2223, 50, &O::TextoPieInformes),
        reservado(2274, 256),
        texto("DirFicheros", 2530, 255, &O::DirFicheros),
        campo("ColorTextoResaltado", 2786, &O::ColorTextoResaltado),
        campo("ColorGrids", 2790, &O::ColorGrids),
        campo("ColorEspecialGrids", 2794, &O::ColorEspecialGrids),
        campo("ColorControlesInfo", 2798, &O::ColorControlesInfo),
        campo("ColorCamposConFoco", 2802, &O::ColorCamposConFoco),
        reservado(2806, 500),
        campo("FontForms", 3306, &O::FontForms),
        campo("FontCabeceraGrids", 3422, &O::FontCabeceraGrids),
        campo("FontGrids", 3538, &O::FontGrids),
        campo("FontEdicion", 3654, &O::FontEdicion),
        campo("FontInfo", 3770, &O::FontInfo),
        campo("FontMemoImp", 3886, &O::FontMemoImp),
        texto("DirBackup", 4002, 255, &O::DirBackup),
        campo("FontEdicionMemo", 4258, &O::FontEdicionMemo),
        campo("EstadoVentanaPpal", 4374, &O::EstadoVentanaPpal),
        campo("PosVentanaPpal", 4375, &O::PosVentanaPpal),
        reservado(4391, 50),
        campo("VentanaIni", 4441, &O::VentanaIni),
        bloque("OpcionesProcesador", 4445, 1378, &O::OpcionesProcesador),
        bloque("OpcionesVisorImagenes", 5823, 170, &O::OpcionesVisorImagenes),
        bloque("OpcionesImprimirImagenes", 5993, 112, &O::OpcionesImprimirImagenes),
        campo("CambiarVentanaInfo", 6105, &O::CambiarVentanaInfo),
        reservado(6106, 4),
        campo("UltimaFuncion", 6110, &O::UltimaFuncion),
        campo("EdicionLookup", 6114, &O::EdicionLookup),
        campo("FiltroLookup", 6118, &O::FiltroLookup),
        campo("TabsMultilinea", 6122, &O::TabsMultilinea),
        texto("PoblacionDef", 6123, 40, &O::PoblacionDef),
        texto("ProvinciaDef", 6164, 30, &O::ProvinciaDef),
        campo("PaisDef", 6195, &O::PaisDef),
        campo("PintarBarras", 6197, &O::PintarBarras),
        texto("DirDocumentos", 6198, 255, &O::DirDocumentos),
        campo("EstadoAgenda", 6454, &O::EstadoAgenda),
        bloque("OpcionesHojaCalc", 7050, 67, &O::OpcionesHojaCalc),
        bloque("OpcionesHojaCalc2", 7117, 508, &O::OpcionesHojaCalc2),
        texto("DirHojaCalc", 7625, 255, &O::DirHojaCalc),
        campo("EstadoMascotas", 7881, &O::EstadoMascotas),
        campo("EstadoDiario", 8477, &O::EstadoDiario),
        campo("EstadoFotos", 9073, &O::EstadoFotos),
        campo("OpcionGrids", 9669, &O::OpcionGrids),
        campo("OcultarTituloMdi", 9670, &O::OcultarTituloMdi),
        campo("OcultarBarraEdicion", 9671, &O::OcultarBarraEdicion),
        campo("OcultarBarraGrupos", 9672, &O::OcultarBarraGrupos),
        campo("OcultarBarraFiltros", 9673, &O::OcultarBarraFiltros),
        campo("BarraModulosAbiertos", 9674, &O::BarraModulosAbiertos),
        campo("Skin", 9675, &O::Skin),
        campo("ReducirImgMascotas", 9679, &O::ReducirImgMascotas),
        campo("NumaxPixelsImgMascotas", 9680, &O::NumaxPixelsImgMascotas),
        campo("ReducirImgDiario", 9684, &O::ReducirImgDiario),
        campo("NumaxPixelsImgDiario", 9685, &O::NumaxPixelsImgDiario),
        campo("GuardarPathImgDiario", 9689, &O::GuardarPathImgDiario),
        campo("VerHintsModuloFotos", 9690, &O::VerHintsModuloFotos),
    };
}

} // namespace

// Never fails: each byte becomes one character, 0x80..0x9F through the table and every other byte
// the code point of the same number, so 0x41 gives 'A' and 0xE9 gives U+00E9.
QString Decodificar_Windows1252(const QByteArray &bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = quint8(c);
        texto.append(u >= 0x80 && u <= 0x9F ? QChar(Tabla80a9F[u - 0x80]) : QChar(u));
    }
    return texto;
}

QByteArray Codificar_Windows1252(const QString &texto)
{
    QByteArray bytes;
    // toUcs4 joins surrogate pairs, so a character outside the Basic Multilingual Plane becomes
    // one '?' rather than two.
    const QList<uint> puntos = texto.toUcs4();
    bytes.reserve(puntos.size());
    for (const uint c : puntos)
        bytes.append(byteWindows1252(char32_t(c)));
    return bytes;
}

// Any nonzero byte reads as true.
bool Leer_Bool(const QByteArray &b, int offset) { return Leer_Byte(b, offset) != 0; }
quint8 Leer_Byte(const QByteArray &b, int offset) { return leerLE<quint8>(b, offset); }
qint16 Leer_Int16(const QByteArray &b, int offset) { return leerLE<qint16>(b, offset); }
qint32 Leer_Int32(const QByteArray &b, int offset) { return leerLE<qint32>(b, offset); }

double Leer_Fecha(const QByteArray &b, int offset)
{
    // The 8 bytes are read as a little-endian integer and their bits copied into the double, so
    // the layout does not depend on the host's byte order; out of range gives bits of zero, which
    // is 0.0.
    const quint64 bits = leerLE<quint64>(b, offset);
    double valor;
    std::memcpy(&valor, &bits, sizeof valor);
    return valor;
}

QByteArray Leer_Texto_Bruto(const QByteArray &b, int offset, int ancho)
{
    // Reads a length byte followed by the characters. The length is capped at ancho, so a stored
    // 200 with ancho 50 returns 50 bytes, and mid returns fewer if the buffer ends first.
    if (!dentro(b, offset, 1))
        return QByteArray();
    const int longitud = qMin(int(Leer_Byte(b, offset)), ancho);
    return b.mid(offset + 1, longitud);
}

QString Leer_Texto(const QByteArray &b, int offset, int ancho)
{
    return Decodificar_Windows1252(Leer_Texto_Bruto(b, offset, ancho));
}

void Escribir_Bool(QByteArray &b, int offset, bool valor) { Escribir_Byte(b, offset, valor ? 1 : 0); }
void Escribir_Byte(QByteArray &b, int offset, quint8 valor) { escribirLE<quint8>(b, offset, valor); }
void Escribir_Int16(QByteArray &b, int offset, qint16 valor) { escribirLE<qint16>(b, offset, valor); }
void Escribir_Int32(QByteArray &b, int offset, qint32 valor) { escribirLE<qint32>(b, offset, valor); }

void Escribir_Fecha(QByteArray &b, int offset, double valor)
{
    quint64 bits;
    // The same bit copy as Leer_Fecha, run in reverse.
    std::memcpy(&bits, &valor, sizeof bits);
    escribirLE<quint64>(b, offset, bits);
}

void Escribir_Texto_Bruto(QByteArray &b, int offset, int ancho, const QByteArray &caracteres)
{
    // The whole slot of ancho+1 bytes must fit or nothing is written, not even the length. Longer
    // input is cut: 60 bytes into ancho 50 store a length of 50. Bytes past the written length
    // keep their old contents.
    if (!dentro(b, offset, ancho + 1))
        return;
    const QByteArray parte = caracteres.left(ancho);
    Escribir_Byte(b, offset, quint8(parte.size()));
    copiarEn(b, offset + 1, parte, ancho);
}

// Characters with no Windows-1252 byte are stored as '?' and read back as '?'.
void Escribir_Texto(QByteArray &b, int offset, int ancho, const QString &texto)
{
    Escribir_Texto_Bruto(b, offset, ancho, Codificar_Windows1252(texto));
}

// Counts days from 1899-12-30, with the fraction as the time of day; a value that is not finite or
// has a magnitude above 3.0e6 gives an invalid QDateTime. For example, 1.5 gives 1899-12-31 12:00.
QDateTime Dias_A_FechaHora(double dias)
{
    if (!std::isfinite(dias) || std::fabs(dias) > 3.0e6)
        return QDateTime();
    const double entero = std::trunc(dias);
    // The fraction's sign is dropped, so for negative values the time counts forward from that
    // day's start: -1.25 gives day -1 plus 6 hours, 1899-12-29 06:00.
    qint64 ms = qRound64(std::fabs(dias - entero) * 86400000.0);
    qint64 dia = qint64(entero);
    // Rounding can reach a full day: 2.99999999999 rounds to 86400000 ms and becomes day 3 at
    // 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        dia += dias < 0 ? -1 : 1;
    }
    const QDate fecha = QDate(1899, 12, 30).addDays(dia);
    return QDateTime(fecha, QTime(0, 0).addMSecs(int(ms)));
}

// An invalid value gives 0. Before the epoch the fraction is subtracted, so 1899-12-29 06:00 gives
// -1.25, matching Dias_A_FechaHora.
double FechaHora_A_Dias(const QDateTime &fechaHora)
{
    if (!fechaHora.isValid())
        return 0;
    const double dia = double(QDate(1899, 12, 30).daysTo(fechaHora.date()));
    const double fraccion = fechaHora.time().msecsSinceStartOfDay() / 86400000.0;
    return dia < 0 ? dia - fraccion : dia + fraccion;
}

const std::vector<CampoOpciones> &Campos_Opciones()
{
    // Built on the first call only; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<CampoOpciones> campos = construirCampos();
    return campos;
}

QByteArray Codificar_Opciones(const trOpciones &opciones)
{
    // Starting from the stored bytes writes reserved ranges and any bytes no entry covers back
    // unchanged; an empty RegistroBruto gives zeros there.
    QByteArray bytes = ajustarAlRegistro(opciones.RegistroBruto);
    for (const CampoOpciones &c : Campos_Opciones()) {
        if (!c.reservado)
            c.escribir(bytes, opciones);
    }
    return bytes;
}

trOpciones Decodificar_Opciones(const QByteArray &bytes)
{
    trOpciones opciones;
    // The padded copy is kept so a later Codificar_Opciones reproduces unlisted bytes; short input
    // is zero-padded, so missing fields read as 0 or empty text.
    opciones.RegistroBruto = ajustarAlRegistro(bytes);
    for (const CampoOpciones &c : Campos_Opciones()) {
        if (!c.reservado)
            c.leer(opciones.RegistroBruto, opciones);
    }
    return opciones;
}

} // namespace vandolin

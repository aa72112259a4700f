#pragma once
// The program settings: one fixed-size record, trOpciones, held in memory for the whole run and
// stored as the settings file of the user folder (9691 bytes, little-endian, no header).
//
// The record keeps the raw bytes it was read from (RegistroBruto) and lays its fields over them
// when it is written, so reserved bytes, unused bytes of fonts and blocks, and bytes beyond a
// text's length go back to the file exactly as they came.  Blocks whose contents belong to
// other parts of the program (word processor, picture viewer, spreadsheet, module windows) are
// kept here as fixed-size byte arrays; the Leer_* / Escribir_* helpers read and write values
// inside them at block offsets.
//
// Texts are stored as a length byte followed by Windows-1252 characters; dates as days since
// 30 December 1899 (fraction = time of day, 0 = never); colours as 0x00BBGGRR, system colours as
// negative values.

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace vandolin {

constexpr int TamanoRegistroOpciones = 9691;
constexpr int TamanoCabeceraOpciones = 694;   // program state kept by the reset of the options
constexpr int TamanoFuente = 116;
constexpr int TamanoBloqueServidor = 312;
constexpr int TamanoEstadoModulo = 596;
constexpr int LongitudZonaPassword = 50;

using tColor = qint32; // 0x00BBGGRR; negative values are system colour codes

// Style bits of a font.
constexpr quint8 EstiloNegrita = 0x01;
constexpr quint8 EstiloCursiva = 0x02;
constexpr quint8 EstiloSubrayado = 0x04;
constexpr quint8 EstiloTachado = 0x08;

constexpr quint8 JuegoCaracteresDefecto = 1;

// A font as stored: 116 bytes (face name text[50], size, style byte, colour, character set).
struct trFuente
{
    QString Nombre;                 // face name, up to 50 characters
    qint32 Tamano = 0;              // points
    quint8 Estilo = 0;              // Estilo* bits
    tColor Color = 0;
    quint8 JuegoCaracteres = 0;

    bool operator==(const trFuente &o) const
    {
        return Nombre == o.Nombre && Tamano == o.Tamano && Estilo == o.Estilo && Color == o.Color
               && JuegoCaracteres == o.JuegoCaracteres;
    }
    bool operator!=(const trFuente &o) const { return !(*this == o); }
};

// Database server connection (312 bytes).
struct trServidor
{
    QString NombreOrdenador;        // host name, up to 255 characters
    QString DireccionIP;            // up to 15 characters
    qint32 Puerto = 0;
    QString Usuario;                // up to 15 characters
    QByteArray Password;            // enciphered characters as stored, up to 15 bytes
    qint32 TipoConexion = 0;        // 0 local network, 6 Internet
};

struct trPosVentana
{
    qint32 Izquierda = 0;
    qint32 Arriba = 0;
    qint32 Ancho = 0;
    qint32 Alto = 0;
};

// State of a module window (596 bytes).  The first four bytes are common to every module; the
// rest (Resto, 592 bytes, block offset 4 onwards) belongs to the module windows themselves.
struct trEstadoModulo
{
    quint8 Marcador = 0;            // 255 once the window has saved its state
    quint8 PaginaInfo = 0;          // active information tab
    qint16 AltoPanelInfo = 0;       // height of the information panel
    QByteArray Resto = QByteArray(TamanoEstadoModulo - 4, '\0');
};

struct trOpciones
{
    // Record head (bytes 0..693): program state that survives the reset of the options.
    QString VersionDatos;
    bool EmpaquetarDatos = false;
    bool PasswordGeneral = false;
    bool PasswordRestaurar = false;
    bool PasswordOpciones = false;
    bool PasswordSeguridad = false;
    qint32 NumEjecuciones = 0;
    double FechaUltimaEjecucion = 0;
    double HoraUltimaEjecucion = 0;
    bool PasswordRecordada = false;
    QByteArray ZonaPassword;        // the 50 stored characters, enciphered
    double FechaUltimoBackup = 0;
    double FechaUltimaConexion = 0;

    // Options.
    quint8 InicioProg = 0;
    bool PosicionVentanas = false;
    bool ParamVentanas = false;
    bool Botonera = false;
    bool NombresBotones = false;
    bool BarraEstado = false;
    bool GridsBold = false;
    bool MaximizarMemos = false;
    quint8 NombreBackupFijo = 0;
    bool VerRegBorrar = false;
    bool AvisarDatosInseguros = false;
    bool ShowHint = false;
    bool AvisarBackup = false;
    bool BarraTareas = false;
    bool IconizarInicio = false;
    bool PanelTitulo = false;
    bool VerTabsInfo = false;
    qint32 DiasBackup = 0;
    quint8 PosBotonera = 0;
    bool WrapToolBars = false;
    bool ConfirmarBorrar = false;
    trFuente FontImp;
    trServidor Servidor;
    QString DirIconos;
    QString DirImagenes;
    bool TextoUsrCabInformes = false;
    QString TextoCabInformes;
    bool TextoUsrPieInformes = false;
    QString TextoPieInformes;
    QString DirFicheros;
    tColor ColorTextoResaltado = 0;
    tColor ColorGrids = 0;
    tColor ColorEspecialGrids = 0;
    tColor ColorControlesInfo = 0;
    tColor ColorCamposConFoco = 0;
    trFuente FontForms;
    trFuente FontCabeceraGrids;
    trFuente FontGrids;
    trFuente FontEdicion;
    trFuente FontInfo;
    trFuente FontMemoImp;
    QString DirBackup;
    trFuente FontEdicionMemo;
    quint8 EstadoVentanaPpal = 0;
    trPosVentana PosVentanaPpal;
    qint32 VentanaIni = 0;
    QByteArray OpcionesProcesador = QByteArray(1378, '\0');
    QByteArray OpcionesVisorImagenes = QByteArray(170, '\0');
    QByteArray OpcionesImprimirImagenes = QByteArray(112, '\0');
    bool CambiarVentanaInfo = false;
    qint32 UltimaFuncion = 0;
    qint32 EdicionLookup = 0;
    qint32 FiltroLookup = 0;
    bool TabsMultilinea = false;
    QString PoblacionDef;
    QString ProvinciaDef;
    qint16 PaisDef = 0;
    bool PintarBarras = false;
    QString DirDocumentos;
    trEstadoModulo EstadoAgenda;
    QByteArray OpcionesHojaCalc = QByteArray(67, '\0');
    QByteArray OpcionesHojaCalc2 = QByteArray(508, '\0');
    QString DirHojaCalc;
    trEstadoModulo EstadoMascotas;
    trEstadoModulo EstadoDiario;
    trEstadoModulo EstadoFotos;
    bool OpcionGrids = false;
    bool OcultarTituloMdi = false;
    bool OcultarBarraEdicion = false;
    bool OcultarBarraGrupos = false;
    bool OcultarBarraFiltros = false;
    bool BarraModulosAbiertos = false;
    qint32 Skin = 0;
    bool ReducirImgMascotas = false;
    qint32 NumaxPixelsImgMascotas = 0;
    bool ReducirImgDiario = false;
    qint32 NumaxPixelsImgDiario = 0;
    bool GuardarPathImgDiario = false;
    bool VerHintsModuloFotos = false;

    // The bytes under the fields, as last read (zeros for a fresh record).
    QByteArray RegistroBruto = QByteArray(TamanoRegistroOpciones, '\0');
};

// --- Byte codec ------------------------------------------------------------------------------

QString Decodificar_Windows1252(const QByteArray &bytes);
// Characters without a Windows-1252 byte become '?'.
QByteArray Codificar_Windows1252(const QString &texto);

// Values at an offset of a byte array (a record or a block).  Reads outside the array give
// zero / empty; writes outside it are dropped.  A text's length byte above its width is clamped.
bool Leer_Bool(const QByteArray &b, int offset);
quint8 Leer_Byte(const QByteArray &b, int offset);
qint16 Leer_Int16(const QByteArray &b, int offset);
qint32 Leer_Int32(const QByteArray &b, int offset);
double Leer_Fecha(const QByteArray &b, int offset);
QByteArray Leer_Texto_Bruto(const QByteArray &b, int offset, int ancho);
QString Leer_Texto(const QByteArray &b, int offset, int ancho);
void Escribir_Bool(QByteArray &b, int offset, bool valor);
void Escribir_Byte(QByteArray &b, int offset, quint8 valor);
void Escribir_Int16(QByteArray &b, int offset, qint16 valor);
void Escribir_Int32(QByteArray &b, int offset, qint32 valor);
void Escribir_Fecha(QByteArray &b, int offset, double valor);
// Writes the length byte and the characters (at most ancho); bytes after them stay as they are.
void Escribir_Texto_Bruto(QByteArray &b, int offset, int ancho, const QByteArray &caracteres);
void Escribir_Texto(QByteArray &b, int offset, int ancho, const QString &texto);

// Dates as days since 30 December 1899, local time.  A negative value counts its whole days
// backwards and its fraction forwards from midnight.  An invalid date-time gives 0.
QDateTime Dias_A_FechaHora(double dias);
double FechaHora_A_Dias(const QDateTime &fechaHora);

// Colour parts of a 0x00BBGGRR value.
inline bool Es_Color_Sistema(tColor c) { return c < 0; }
inline quint8 Color_Rojo(tColor c) { return quint8(c & 0xFF); }
inline quint8 Color_Verde(tColor c) { return quint8((c >> 8) & 0xFF); }
inline quint8 Color_Azul(tColor c) { return quint8((c >> 16) & 0xFF); }

// One field of the record: where it lies and how it is read and written.  Reserved ranges are
// listed too, so that the table covers the whole record.
struct CampoOpciones
{
    const char *nombre;
    int offset;
    int ancho;
    bool reservado;
    std::function<void(const QByteArray &, trOpciones &)> leer;
    std::function<void(QByteArray &, const trOpciones &)> escribir;
};
const std::vector<CampoOpciones> &Campos_Opciones();

// The 9691 bytes of a record: its raw bytes with every field laid over them.
QByteArray Codificar_Opciones(const trOpciones &opciones);
// A record from 9691 bytes (a shorter array is padded with zeros, a longer one cut).
trOpciones Decodificar_Opciones(const QByteArray &bytes);

// --- Defaults --------------------------------------------------------------------------------

// Screen size is that of the monitor showing the active window, taken by the caller.
trOpciones Opciones_Defecto(const QSize &pantalla);

enum class ModoFuentesColores { Todo = 0, Fuentes = 1, Colores = 2 };
void Poner_Fuentes_Colores_Defecto(trOpciones &opciones, ModoFuentesColores modo,
                                   int anchoPantalla);

// Default content of ZonaPassword until the program password unit registers its own: 50 copies
// of one random byte (not enciphered).
QByteArray Relleno_ZonaPassword_Defecto();

// Parts of the program that own a block (or the enciphered password filler) register here the
// defaults of their bytes; they run, in order of registration, at the end of every defaults.
// Register before the settings are read.
using tDefectosOpciones = std::function<void(trOpciones &, const QSize &pantalla)>;
void Registrar_Defectos_Opciones(const tDefectosOpciones &defectos);

// Called with the record on every write of the loaded settings, whether the file could be
// written or not (the multi-user password store is refreshed from ZonaPassword this way).
using tAlEscribirOpciones = std::function<void(const trOpciones &)>;
void Registrar_Al_Escribir_Opciones(const tAlEscribirOpciones &alEscribir);

// --- Store -----------------------------------------------------------------------------------

struct ResultadoLecturaOpciones
{
    bool actualizada = false;  // first start of a newer program version on these settings
    bool obsoleta = false;     // the settings were last used by a newer version
};

class TAlmacenOpciones
{
public:
    // An empty file name means the program's settings file (Fichero_Opciones()) at each use.
    explicit TAlmacenOpciones(const QString &fichero = QString());

    trOpciones &Registro() { return m_opciones; }
    const trOpciones &Registro() const { return m_opciones; }
    bool Cargado() const { return m_cargado; }
    QString Fichero() const;

    // The start-up read: defaults, then the file (missing: defaults written; other size: taken
    // over as far as it goes and written back; read error: the user is told, the unreadable
    // file is kept aside and defaults are written); then the run counter, the last start stamps
    // and the version stamp.  Marks the record as loaded.
    ResultadoLecturaOpciones Leer(const QSize &pantalla);
    // Replaces the file with the record (only once loaded).  Errors are swallowed: false.
    bool Escribir();
    // Defaults, marked as loaded, written.
    void Reiniciar_Configuracion(const QSize &pantalla);
    // Every field after the record head back to its default; reserved bytes stay.
    void Reiniciar_Opciones(const QSize &pantalla);
    void Reiniciar_Fuentes_Colores(ModoFuentesColores modo, int anchoPantalla);

private:
    bool leerFichero(QByteArray &bytes, QString &error) const;
    void tomarFichero(const QByteArray &bytes, const QSize &pantalla);
    void reiniciarPorErrorLectura(const QString &error, const QSize &pantalla);
    void sellarEjecucion();
    ResultadoLecturaOpciones sellarVersion();

    QString m_fichero;
    trOpciones m_opciones;
    QByteArray m_cola;      // bytes after the record in a longer file, written back as read
    bool m_cargado = false;
};

// The process-wide store and its record; every part of the program reads its settings here.
TAlmacenOpciones &Almacen_Opciones();
trOpciones &Opciones();

ResultadoLecturaOpciones Leer_Opciones(const QSize &pantalla);
bool Escribir_Opciones();
void Reiniciar_Configuracion(const QSize &pantalla);
void Reiniciar_Opciones(const QSize &pantalla);
void Reiniciar_Fuentes_Colores(ModoFuentesColores modo, int anchoPantalla);

// --- Applying the settings -------------------------------------------------------------------

// The settings the base window behaviour keeps in its shared look values.
struct trAspectoOpciones
{
    trFuente FuenteVentanas;        // FontForms
    trFuente FuenteCabeceraGrids;   // FontCabeceraGrids
    trFuente FuenteGrids;           // FontGrids
    trFuente FuenteEdicion;         // FontEdicion
    trFuente FuenteImpresion;       // FontImp
    trFuente FuenteMemoImpresion;   // FontMemoImp
    tColor ColorGrids = 0;
    tColor ColorTextoResaltado = 0;
    tColor ColorCamposConFoco = 0;
    bool GridsBold = false;
    bool WrapToolBars = false;
    bool ConfirmarBorrar = false;   // confirm before deleting, or show the record to delete
    bool PintarBarras = false;
    int FilasMinimasDesplegables = 0;
};

trAspectoOpciones Aspecto_Opciones(const trOpciones &opciones, int anchoPantalla);

// The window layer installs the receiver of the look values.
using tReceptorAspecto = std::function<void(const trAspectoOpciones &)>;
void Instalar_Receptor_Aspecto(const tReceptorAspecto &receptor);
// Hands the look values of the process-wide record to the installed receiver.
trAspectoOpciones Aplicar_Opciones(int anchoPantalla);

} // namespace vandolin

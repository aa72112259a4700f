// The settings store: defaults, the start-up read of the settings file, writing it back, the
// resets of the Options window and the look values handed to the windows.

#include "settings/AlmacenOpciones.h"

#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <limits>

namespace vandolin {

namespace {

constexpr tColor ColorNegro = 0x000000;
constexpr tColor ColorAzulMarino = 0x800000;
constexpr int OffsetReservadoDefecto = 6106;   // reserved int32 that the defaults set to 1200
const QSize PantallaInicial(1024, 768);         // until the start-up read knows the real one

// Function-local statics, so registrations made during other files' static initialisation find the
// list already built.
std::vector<tDefectosOpciones> &defectosRegistrados()
{
    static std::vector<tDefectosOpciones> lista;
    return lista;
}

std::vector<tAlEscribirOpciones> &alEscribirRegistrados()
{
    static std::vector<tAlEscribirOpciones> lista;
    return lista;
}

// Empty until Instalar_Receptor_Aspecto; Aplicar_Opciones tests it before calling.
tReceptorAspecto &receptorAspecto()
{
    static tReceptorAspecto receptor;
    return receptor;
}

// Copies the range [offset, offset+ancho) of origen over the same range of destino; both arrays
// must hold the whole range, or mid returns fewer bytes and replace shrinks destino.
void copiarRango(QByteArray &destino, const QByteArray &origen, int offset, int ancho)
{
    destino.replace(offset, ancho, origen.mid(offset, ancho));
}

// Picture viewer: valid, normal state, a window of 90% of the screen centred on it, fit mode 2.
QByteArray visorImagenesDefecto(const QSize &pantalla)
{
    // For a 1920x1080 screen: a 1728x972 window at left (1920-1728)/2 = 96, top (1080-972)/2 = 54.
    // Byte 0 is the valid flag, 1 the state, 2 to 17 the rectangle, 18 a flag, 68 the fit mode.
    QByteArray b(170, '\0');
    const int ancho = pantalla.width() * 90 / 100;
    const int alto = pantalla.height() * 90 / 100;
    Escribir_Bool(b, 0, true);
    Escribir_Byte(b, 1, 0);
    Escribir_Int32(b, 2, (pantalla.width() - ancho) / 2);
    Escribir_Int32(b, 6, (pantalla.height() - alto) / 2);
    Escribir_Int32(b, 10, ancho);
    Escribir_Int32(b, 14, alto);
    Escribir_Bool(b, 18, true);
    Escribir_Int32(b, 68, 2);
    return b;
}

void ponerCabeceraDefecto(trOpciones &o)
{
    o.VersionDatos = QStringLiteral("0.00");
    // A new random filler on every defaults build; registered defaults run later and may replace
    // it.
    o.ZonaPassword = Relleno_ZonaPassword_Defecto();
    Escribir_Int32(o.RegistroBruto, OffsetReservadoDefecto, 1200);
}

void ponerVentanasDefecto(trOpciones &o, int ancho)
{
    o.PosicionVentanas = true;
    o.ParamVentanas = true;
    o.Botonera = true;
    o.NombresBotones = true;
    o.BarraEstado = true;
    // Width thresholds: at 800 wide GridsBold is false, WrapToolBars true (above 640) and
    // OcultarTituloMdi true (below 1024); at 1024 the first two are true and OcultarTituloMdi
    // false.
    o.GridsBold = ancho > 800;
    o.MaximizarMemos = true;
    o.AvisarDatosInseguros = true;
    o.ShowHint = true;
    o.AvisarBackup = true;
    o.BarraTareas = true;
    o.PanelTitulo = true;
    o.VerTabsInfo = true;
    o.DiasBackup = 10;
    o.PosBotonera = 1;
    o.WrapToolBars = ancho > 640;
    o.ConfirmarBorrar = true;
    o.VentanaIni = 1;
    o.CambiarVentanaInfo = true;
    o.UltimaFuncion = -1;
    o.EdicionLookup = 1;
    o.PintarBarras = true;
    o.OpcionGrids = true;
    o.OcultarTituloMdi = ancho < 1024;
    o.BarraModulosAbiertos = true;
}

void ponerDatosDefecto(trOpciones &o, const QSize &pantalla)
{
    o.Servidor.Puerto = 12019;
    o.DirIconos = Carpeta_Iconos();
    o.DirBackup = Carpeta_Usuario();
    o.OpcionesVisorImagenes = visorImagenesDefecto(pantalla);
    o.ReducirImgMascotas = true;
    o.NumaxPixelsImgMascotas = 200;
    o.ReducirImgDiario = true;
    o.NumaxPixelsImgDiario = 500;
    o.GuardarPathImgDiario = true;
    o.VerHintsModuloFotos = true;
}

void ponerFuentesDefecto(trOpciones &o, int ancho)
{
    // At 1024 wide the forms size is 9 and FontInfo is navy, bold, size 10; at 800 the forms size
    // is 8 and FontInfo is navy, not bold, size 9.
    const bool ancha = ancho > 800;
    trFuente forms;
    forms.Nombre = QStringLiteral("Arial");
    forms.Tamano = ancha ? 9 : 8;
    forms.Color = ColorNegro;
    forms.JuegoCaracteres = JuegoCaracteresDefecto;

    o.FontForms = forms;
    o.FontImp = forms;
    o.FontCabeceraGrids = forms;
    o.FontGrids = forms;
    o.FontEdicion = forms;
    o.FontEdicion.Estilo = EstiloNegrita;
    o.FontInfo = forms;
    o.FontInfo.Tamano = forms.Tamano + 1;
    o.FontInfo.Color = ColorAzulMarino;
    o.FontInfo.Estilo = ancha ? EstiloNegrita : 0;
    o.FontMemoImp = forms;
    o.FontMemoImp.Tamano = forms.Tamano + 1;
    // Copied after FontEdicion became bold, so the memo editing font is bold and one point larger.
    o.FontEdicionMemo = o.FontEdicion;
    o.FontEdicionMemo.Tamano = o.FontEdicion.Tamano + 1;
}

void ponerColoresDefecto(trOpciones &o)
{
    o.ColorTextoResaltado = ColorAzulMarino;
    o.ColorGrids = 0xFFFFFF;
    o.ColorEspecialGrids = 0xFFF9FF;
    o.ColorControlesInfo = 0xFFFFFF;
    o.ColorCamposConFoco = 0xFFFFE0;
}

// A short file from an older version over the defaults: its bytes as far as they go, except
// that a field the file cuts in two keeps its default whole.
QByteArray mezclarFicheroCorto(const QByteArray &defectos, const QByteArray &fichero)
{
    QByteArray r = defectos;
    // The count is clamped, so at most the record's bytes are taken from the file.
    const int n = qMin(int(fichero.size()), TamanoRegistroOpciones);
    r.replace(0, n, fichero.left(n));
    // Example: a 100-byte file and a 4-byte field at offset 98 give n = 100; that field is cut, so
    // all four default bytes are restored. Reserved ranges are never restored and keep whatever
    // part the file supplied.
    for (const CampoOpciones &c : Campos_Opciones()) {
        if (!c.reservado && c.offset < n && c.offset + c.ancho > n)
            copiarRango(r, defectos, c.offset, c.ancho);
    }
    return r;
}

// Where an unreadable settings file is kept: the first free "<file>.bad", "<file>.bad2", ...
QString apartarFichero(const QString &fichero)
{
    // Tries ".bad", then ".bad2" up to ".bad99", skipping names that exist. A failed rename
    // returns empty without trying the next name, and empty is also returned when every name is
    // taken.
    for (int i = 1; i < 100; ++i) {
        const QString destino = fichero + QStringLiteral(".bad") + (i > 1 ? QString::number(i) : QString());
        if (QFileInfo::exists(destino))
            continue;
        return QDir().rename(fichero, destino) ? destino : QString();
    }
    return QString();
}

} // namespace

QByteArray Relleno_ZonaPassword_Defecto()
{
    // bounded(256) yields 0 to 255, so any byte value can be the filler.
    const char relleno = char(QRandomGenerator::global()->bounded(256));
    return QByteArray(LongitudZonaPassword, relleno);
}

void Registrar_Defectos_Opciones(const tDefectosOpciones &defectos)
{
    // Empty callables are dropped, so the loops never call an empty function.
    if (defectos)
        defectosRegistrados().push_back(defectos);
}

void Registrar_Al_Escribir_Opciones(const tAlEscribirOpciones &alEscribir)
{
    if (alEscribir)
        alEscribirRegistrados().push_back(alEscribir);
}

trOpciones Opciones_Defecto(const QSize &pantalla)
{
    trOpciones o;
    ponerCabeceraDefecto(o);
    ponerVentanasDefecto(o, pantalla.width());
    ponerDatosDefecto(o, pantalla);
    Poner_Fuentes_Colores_Defecto(o, ModoFuentesColores::Todo, pantalla.width());
    // Run after the built-in defaults, in registration order, so a part can override any built-in
    // value.
    for (const tDefectosOpciones &defectos : defectosRegistrados())
        defectos(o, pantalla);
    // Through the bytes once, so that every text holds only what its field can store.
    return Decodificar_Opciones(Codificar_Opciones(o));
}

void Poner_Fuentes_Colores_Defecto(trOpciones &opciones, ModoFuentesColores modo,
                                   int anchoPantalla)
{
    if (modo != ModoFuentesColores::Colores)
        ponerFuentesDefecto(opciones, anchoPantalla);
    if (modo != ModoFuentesColores::Fuentes)
        ponerColoresDefecto(opciones);
}

// --- Store -----------------------------------------------------------------------------------

TAlmacenOpciones::TAlmacenOpciones(const QString &fichero)
    : m_fichero(fichero), m_opciones(Opciones_Defecto(PantallaInicial))
{
}

QString TAlmacenOpciones::Fichero() const
{
    // Resolved at every call, so an empty name follows whatever Fichero_Opciones returns at that
    // moment.
    return m_fichero.isEmpty() ? Fichero_Opciones() : m_fichero;
}

ResultadoLecturaOpciones TAlmacenOpciones::Leer(const QSize &pantalla)
{
    // Starts from fresh defaults, with no tail, so a repeated Leer keeps nothing from the previous
    // read. The loaded flag stays false until a branch sets it, so Escribir does nothing before
    // that.
    m_opciones = Opciones_Defecto(pantalla);
    m_cola.clear();
    m_cargado = false;
    if (!QFileInfo::exists(Fichero())) {
        Reiniciar_Configuracion(pantalla);
    } else {
        QByteArray bytes;
        QString error;
        if (leerFichero(bytes, error))
            tomarFichero(bytes, pantalla);
        else
            reiniciarPorErrorLectura(error, pantalla);
    }
    // Runs after every branch, including the resets. Leer does not write the stamps itself; a
    // full-size file only gets them at a later Escribir.
    sellarEjecucion();
    const ResultadoLecturaOpciones resultado = sellarVersion();
    m_cargado = true;
    return resultado;
}

bool TAlmacenOpciones::leerFichero(QByteArray &bytes, QString &error) const
{
    QFile f(Fichero());
    if (f.open(QIODevice::ReadOnly)) {
        bytes = f.readAll();
        // readAll can stop on an error, so the device error is checked after reading, not only the
        // open.
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    error = f.errorString();
    return false;
}

// A file of the record's size is the record; a longer one gives the record and a tail kept for
// the writes; a shorter one (an older version) is laid over the defaults and written back.
void TAlmacenOpciones::tomarFichero(const QByteArray &bytes, const QSize &pantalla)
{
    // With an exact-size file the tail is empty; with a longer one the extra bytes are kept as
    // they are.
    if (bytes.size() >= TamanoRegistroOpciones) {
        m_opciones = Decodificar_Opciones(bytes.left(TamanoRegistroOpciones));
        m_cola = bytes.mid(TamanoRegistroOpciones);
        return;
    }
    const QByteArray defectos = Codificar_Opciones(Opciones_Defecto(pantalla));
    m_opciones = Decodificar_Opciones(mezclarFicheroCorto(defectos, bytes));
    // Set before Escribir so the merged record is written. The write comes before the stamps, so
    // the file gets them only at a later write.
    m_cargado = true;
    Escribir();
}

void TAlmacenOpciones::reiniciarPorErrorLectura(const QString &error, const QSize &pantalla)
{
    // The file is moved aside before the reset, because Reiniciar_Configuracion writes over this
    // name.
    const QString apartado = apartarFichero(Fichero());
    QString texto = QStringLiteral("The program configuration has been reset because of a read error.\r\r"
                                   "The settings file \"%1\" could not be read (%2).")
                        .arg(QDir::toNativeSeparators(Fichero()), error);
    if (!apartado.isEmpty())
        texto += QStringLiteral(" It has been kept as \"%1\".").arg(QDir::toNativeSeparators(apartado));
    Avisar(Titulo_Producto(), texto, TipoAviso::Error);
    Reiniciar_Configuracion(pantalla);
}

void TAlmacenOpciones::sellarEjecucion()
{
    // Saturates at the int32 maximum instead of wrapping to negative.
    if (m_opciones.NumEjecuciones < std::numeric_limits<qint32>::max())
        ++m_opciones.NumEjecuciones;
    const QDateTime ahora = QDateTime::currentDateTime();
    // The date at midnight gives whole days, and the time is the day's fraction: 18:00 gives
    // 64800000 / 86400000 = 0.75.
    m_opciones.FechaUltimaEjecucion = FechaHora_A_Dias(QDateTime(ahora.date(), QTime(0, 0)));
    m_opciones.HoraUltimaEjecucion = ahora.time().msecsSinceStartOfDay() / 86400000.0;
}

ResultadoLecturaOpciones TAlmacenOpciones::sellarVersion()
{
    ResultadoLecturaOpciones r;
    // A text comparison of four characters: stored "1.05" against "1.10" marks the record updated
    // and stamps "1.10"; stored "1.10" against "1.05" marks it obsolete and leaves it.
    const QString version = Texto_Version().left(4);
    if (m_opciones.VersionDatos < version) {
        r.actualizada = true;
        m_opciones.VersionDatos = version;
    } else if (m_opciones.VersionDatos > version) {
        r.obsoleta = true;
    }
    return r;
}

bool TAlmacenOpciones::Escribir()
{
    if (!m_cargado)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file in place.
    QSaveFile f(Fichero());
    bool escrito = f.open(QIODevice::WriteOnly);
    if (escrito) {
        const QByteArray bytes = Codificar_Opciones(m_opciones) + m_cola;
        // On a short write commit is not called, and the temporary file is discarded with f.
        escrito = f.write(bytes) == bytes.size() && f.commit();
    }
    // Listeners run even when the write failed.
    for (const tAlEscribirOpciones &alEscribir : alEscribirRegistrados())
        alEscribir(m_opciones);
    return escrito;
}

void TAlmacenOpciones::Reiniciar_Configuracion(const QSize &pantalla)
{
    m_opciones = Opciones_Defecto(pantalla);
    m_cargado = true;
    Escribir();
}

void TAlmacenOpciones::Reiniciar_Opciones(const QSize &pantalla)
{
    // Starts from fresh defaults, then copies the head (bytes 0 to 693) and every reserved range
    // from the current record. The result changes only memory; a caller that wants it on disk must
    // call Escribir.
    const QByteArray actual = Codificar_Opciones(m_opciones);
    QByteArray nuevo = Codificar_Opciones(Opciones_Defecto(pantalla));
    copiarRango(nuevo, actual, 0, TamanoCabeceraOpciones);
    for (const CampoOpciones &c : Campos_Opciones()) {
        if (c.reservado)
            copiarRango(nuevo, actual, c.offset, c.ancho);
    }
    m_opciones = Decodificar_Opciones(nuevo);
}

void TAlmacenOpciones::Reiniciar_Fuentes_Colores(ModoFuentesColores modo, int anchoPantalla)
{
    // Changes the in-memory record only; nothing is written.
    Poner_Fuentes_Colores_Defecto(m_opciones, modo, anchoPantalla);
}

TAlmacenOpciones &Almacen_Opciones()
{
    // Built on first use with an empty name, so it uses the program's settings file. It holds
    // defaults for a 1024x768 screen until Leer runs.
    static TAlmacenOpciones almacen;
    return almacen;
}

trOpciones &Opciones() { return Almacen_Opciones().Registro(); }

ResultadoLecturaOpciones Leer_Opciones(const QSize &pantalla) { return Almacen_Opciones().Leer(pantalla); }
bool Escribir_Opciones() { return Almacen_Opciones().Escribir(); }
void Reiniciar_Configuracion(const QSize &pantalla) { Almacen_Opciones().Reiniciar_Configuracion(pantalla); }
void Reiniciar_Opciones(const QSize &pantalla) { Almacen_Opciones().Reiniciar_Opciones(pantalla); }

void Reiniciar_Fuentes_Colores(ModoFuentesColores modo, int anchoPantalla)
{
    Almacen_Opciones().Reiniciar_Fuentes_Colores(modo, anchoPantalla);
}

// --- Applying the settings -------------------------------------------------------------------

trAspectoOpciones Aspecto_Opciones(const trOpciones &o, int anchoPantalla)
{
    trAspectoOpciones a;
    a.FuenteVentanas = o.FontForms;
    a.FuenteCabeceraGrids = o.FontCabeceraGrids;
    a.FuenteGrids = o.FontGrids;
    a.FuenteEdicion = o.FontEdicion;
    a.FuenteImpresion = o.FontImp;
    a.FuenteMemoImpresion = o.FontMemoImp;
    a.ColorGrids = o.ColorGrids;
    a.ColorTextoResaltado = o.ColorTextoResaltado;
    a.ColorCamposConFoco = o.ColorCamposConFoco;
    a.GridsBold = o.GridsBold;
    a.WrapToolBars = o.WrapToolBars;
    // Either option turns confirmation on.
    a.ConfirmarBorrar = o.ConfirmarBorrar || o.VerRegBorrar;
    a.PintarBarras = o.PintarBarras;
    // 799 or less gives 15 rows, 800 to 1024 gives 20, and wider gives 25.
    a.FilasMinimasDesplegables = anchoPantalla <= 799 ? 15 : anchoPantalla <= 1024 ? 20 : 25;
    return a;
}

void Instalar_Receptor_Aspecto(const tReceptorAspecto &receptor) { receptorAspecto() = receptor; }

trAspectoOpciones Aplicar_Opciones(int anchoPantalla)
{
    const trAspectoOpciones aspecto = Aspecto_Opciones(Opciones(), anchoPantalla);
    // With no receiver installed, the values are only returned.
    if (receptorAspecto())
        receptorAspecto()(aspecto);
    return aspecto;
}

} // namespace vandolin

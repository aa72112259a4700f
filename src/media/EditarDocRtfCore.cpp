// Rules of the word processor window that are kept apart from it (see EditarDocRtfCore.h).

#include "media/EditarDocRtfCore.h"

#include "shell/Comun.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

namespace vandolin {

// Builds the window title from the state and, as a side effect, may move e.horaAutoguardado
// forward, so it takes the state by non-const reference. A record document shows its title in
// brackets; a file document shows the title and then the file name in brackets.
QString Titulo_Documento_Rtf(tEstadoDocRtf &e, const QDateTime &ahora)
{
    QString t;
    if (e.documentoRegistro) {
        t = e.soloLectura ? QStringLiteral("View database document") : QStringLiteral("Edit database document");
        t += QStringLiteral(" [%1]").arg(e.titulo);
    } else {
        t = QStringLiteral("Edit file document");
        if (!e.titulo.isEmpty())
            t += QLatin1Char(' ') + e.titulo;
        if (!e.fichero.isEmpty())
            t += QStringLiteral(" [%1]").arg(e.fichero);
    }
    if (e.autoguardado) {
        const qint64 segundos = e.horaAutoguardado.secsTo(ahora);
        // The age of an autosave is shown only once the text has changed since that save and at
        // least 60 seconds have passed. Otherwise the plain "(autosaved)" mark stays.
        if (e.cambiadoDesdeAutoguardado && segundos >= 60) {
            t += QStringLiteral(" - (autosaved %1 min. ago)").arg(Minutos_Entre(ahora, e.horaAutoguardado));
        } else {
            t += QStringLiteral(" - (autosaved)");
            // With no change since the autosave, its time is moved to now, so the minutes of a
            // later change count from the last unchanged refresh.
            if (!e.cambiadoDesdeAutoguardado)
                e.horaAutoguardado = ahora;
        }
    } else if (e.modificado) {
        // Within the first minute after the first change, only "(modified)" is shown. For example,
        // a first change at 10:00 and a refresh at 10:00:40 gives the plain mark.
        if (e.primerCambio.secsTo(ahora) < 60)
            t += QStringLiteral(" - (modified)");
        else
            t += QStringLiteral(" - (modified %1 min. ago)").arg(Minutos_Entre(ahora, e.primerCambio));
    }
    return t;
}

QString Titulo_Documento_Registro(const QString &modulo, const QString &nombre)
{
    return modulo.isEmpty() ? nombre : QStringLiteral("%1: %2").arg(modulo, nombre);
}

// Parses comma-separated items, each a page or a "from-to" range of up to six digits, into
// distinct pages in first-seen order. For example, "1, 3-5, 4" gives 1, 3, 4, 5. On failure only
// `error` is set and `paginas` is left as it was.
bool Analizar_Lista_Paginas(const QString &texto, QList<int> *paginas, QString *error)
{
    static const QRegularExpression elemento(QStringLiteral("^\\s*(\\d{1,6})\\s*(?:-\\s*(\\d{1,6})\\s*)?$"));
    const auto fallo = [&](const QString &mensaje) {
        if (error)
            *error = mensaje;
        return false;
    };
    QList<int> r;
    const QStringList partes = texto.split(QLatin1Char(','));
    // An empty or whitespace-only text gets its own message. An empty item inside a list, as in
    // "1,,2", fails the pattern below.
    if (texto.trimmed().isEmpty())
        return fallo(QStringLiteral("Type the pages to print, like 1, 3, 5, 8-13."));
    for (const QString &parte : partes) {
        const QRegularExpressionMatch m = elemento.match(parte);
        if (!m.hasMatch())
            return fallo(QStringLiteral("\"%1\" is not a page or a range of pages.").arg(parte.trimmed()));
        const int desde = m.captured(1).toInt();
        const int hasta = m.captured(2).isEmpty() ? desde : m.captured(2).toInt();
        // Page 0 and reversed ranges such as "5-3" are rejected.
        if (desde < 1 || hasta < desde)
            return fallo(QStringLiteral("\"%1\" is not a page or a range of pages.").arg(parte.trimmed()));
        // The 100000 cap bounds the list for input like "1-999999". The contains() check drops
        // duplicates.
        for (int p = desde; p <= hasta && r.size() < 100000; ++p)
            if (!r.contains(p))
                r << p;
    }
    if (paginas)
        *paginas = r;
    return true;
}

// An empty list stands for every page from 1 to `total`. Pages out of range, or of the wrong
// parity for Pares or Impares, are dropped. For example, {2, 3, 9} with total 8 and Impares gives
// {3}.
QList<int> Paginas_A_Imprimir(const QList<int> &lista, int total, tLadosPaginas lados)
{
    QList<int> base = lista;
    if (base.isEmpty())
        for (int p = 1; p <= total; ++p)
            base << p;
    QList<int> r;
    for (int p : base) {
        if (p < 1 || p > total)
            continue;
        if ((lados == tLadosPaginas::Pares && p % 2 != 0) || (lados == tLadosPaginas::Impares && p % 2 == 0))
            continue;
        r << p;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------

namespace {

// These are byte offsets into the settings block. The toolbar records come first, 9 bytes each: a
// visible byte, then the row and the position as little-endian 32-bit integers.
constexpr int PosVista = 279, PosDisposicion = 292, PosZoom = 296, PosUnidades = 300,
              PosIncrustadas = 301, PosAutoguardado = 302, PosWysiwyg = 306,
              PosEstadoVistaPrevia = 307, PosRectVistaPrevia = 308, PosZoomVistaPrevia = 374;

qint32 Leer32(const QByteArray &b, int pos) { return qFromLittleEndian<qint32>(b.constData() + pos); }
void Escribir32(QByteArray &b, int pos, qint32 v) { qToLittleEndian(v, b.data() + pos); }

} // namespace

tOpcionesProcesador::tOpcionesProcesador()
{
    Fijar_Ver(tVistaProcesador::LineasRejilla, true);
    Fijar_Ver(tVistaProcesador::Reglas, true);
}

tOpcionesProcesador Leer_Opciones_Procesador(const QByteArray &bloque)
{
    // A short or empty block is padded with zeros to the full size, so every fixed offset below
    // reads inside the buffer.
    QByteArray b = bloque.left(TamanoOpcionesProcesador);
    b.append(QByteArray(TamanoOpcionesProcesador - b.size(), '\0'));
    tOpcionesProcesador o;
    if (b.count('\0') == b.size())
        return o; // never written: a fresh settings record gets the defaults, not hidden toolbars
    for (int i = 0; i < NumBarrasProcesador; ++i) {
        // Toolbar i's record starts at i*9.
        const int pos = i * 9;
        o.barras[i] = {b[pos] != 0, Leer32(b, pos + 1), Leer32(b, pos + 5)};
    }
    for (size_t i = 0; i < o.vista.size(); ++i)
        o.vista[i] = b[PosVista + int(i)] != 0;
    o.disposicion = Leer32(b, PosDisposicion);
    o.zoom = Leer32(b, PosZoom);
    o.centimetros = b[PosUnidades] != 0;
    o.imagenesIncrustadas = b[PosIncrustadas] != 0;
    o.periodoAutoguardado = Leer32(b, PosAutoguardado);
    o.wysiwyg = b[PosWysiwyg] != 0;
    // The quint8 cast reads the byte as 0 to 255 rather than as a signed char.
    o.estadoVistaPrevia = quint8(b[PosEstadoVistaPrevia]);
    for (int i = 0; i < 4; ++i)
        o.rectVistaPrevia[i] = Leer32(b, PosRectVistaPrevia + 4 * i);
    o.zoomVistaPrevia = quint8(b[PosZoomVistaPrevia]);
    return o;
}

// Writes only the listed offsets. A short block is grown with zeros, and any other bytes,
// including those past TamanoOpcionesProcesador, are kept.
void Guardar_Opciones_Procesador(const tOpcionesProcesador &o, QByteArray &b)
{
    if (b.size() < TamanoOpcionesProcesador)
        b.append(QByteArray(TamanoOpcionesProcesador - b.size(), '\0'));
    for (int i = 0; i < NumBarrasProcesador; ++i) {
        const int pos = i * 9;
        b[pos] = o.barras[i].visible ? 1 : 0;
        Escribir32(b, pos + 1, o.barras[i].fila);
        Escribir32(b, pos + 5, o.barras[i].posicion);
    }
    for (size_t i = 0; i < o.vista.size(); ++i)
        b[PosVista + int(i)] = o.vista[i] ? 1 : 0;
    Escribir32(b, PosDisposicion, o.disposicion);
    Escribir32(b, PosZoom, o.zoom);
    b[PosUnidades] = o.centimetros ? 1 : 0;
    b[PosIncrustadas] = o.imagenesIncrustadas ? 1 : 0;
    Escribir32(b, PosAutoguardado, o.periodoAutoguardado);
    b[PosWysiwyg] = o.wysiwyg ? 1 : 0;
    b[PosEstadoVistaPrevia] = char(o.estadoVistaPrevia);
    for (int i = 0; i < 4; ++i)
        Escribir32(b, PosRectVistaPrevia + 4 * i, o.rectVistaPrevia[i]);
    b[PosZoomVistaPrevia] = char(o.zoomVistaPrevia);
}

// Accepts only a period that equals one of MinutosAutoguardado in milliseconds. Any other value,
// including 0 or a near miss, returns 0, which the menu text shows as disabled.
int Periodo_Autoguardado_Valido(int milisegundos)
{
    for (int minutos : MinutosAutoguardado)
        if (milisegundos == minutos * 60000)
            return milisegundos;
    return 0;
}

QString Texto_Menu_Autoguardado(int milisegundos)
{
    const int periodo = Periodo_Autoguardado_Valido(milisegundos);
    return periodo > 0 ? QStringLiteral("Auto save (%1 min)").arg(periodo / 60000)
                       : QStringLiteral("Auto save (disabled)");
}

bool Es_Formato_Propio(const QString &fichero)
{
    // The suffix is lower-cased and checked with contains(), so "A.RTF" matches. A name with no
    // suffix gives "." and does not match.
    const QString extension = QLatin1Char('.') + QFileInfo(fichero).suffix().toLower();
    return extension.contains(QLatin1String(".rtf")) || extension.contains(QLatin1String(".txt"));
}

QString Fichero_Autoguardado_Rtf()
{
    // The name is fixed, so every document autosaves to the same file in the user folder.
    return QDir(Carpeta_Usuario()).filePath(QStringLiteral("DocRtf.tmp"));
}

QString Texto_Pdf_Creado(qint64 milisegundos)
{
    // Shows seconds with one decimal; for example, 1530 ms gives "1.5".
    return QStringLiteral("Created PDF file in %1 seconds").arg(milisegundos / 1000.0, 0, 'f', 1);
}

} // namespace vandolin

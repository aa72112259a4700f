/*
 * Widget-free rules for the shared-services window and the module windows, each a function that
 * takes plain values and returns a size, text, flag set or decision. Print styles go to and from a
 * JSON array in the user folder: reading accepts the whole file or nothing, and writing replaces
 * the old file only when the new one is complete. The attachment helpers query the BdBlobs table
 * through tConexionBd with bound parameters, after mapping the Pictures module to the Diary. The
 * enabled-state functions turn a record count or presence flags plus the user's rights into
 * per-action flags.
 */
#include "shell/FormComunCore.h"

#include "data/ConexionBd.h"
#include "data/EstructuraBd.h"
#include "shell/AvisosCore.h"
#include "shell/Programa.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Pictures

QSize Tamano_Reducido(const QSize &tamano, int maximo)
{
    // A non-positive limit means no reduction. For example, 800x600 with limit 1000 comes back
    // unchanged.
    if (maximo <= 0 || (tamano.width() <= maximo && tamano.height() <= maximo))
        return tamano;
    // A zero side would make the width/height division meaningless, so the ratio falls back to 1.
    const double ratio = tamano.height() > 0 && tamano.width() > 0
        ? double(tamano.width()) / double(tamano.height()) : 1.0;
    // Landscape pictures fix the width: 4000x3000 with limit 1000 gives a ratio of 1.333 and a
    // size of 1000x750.
    if (tamano.height() < tamano.width())
        return QSize(maximo, int(Redondear_Par(maximo / ratio)));
    // Portrait and square pictures fix the height: 1001x2000 with limit 1000 gives width
    // 1000*0.5005 = 500.5, which rounds to the even 500.
    return QSize(int(Redondear_Par(maximo * ratio)), maximo);
}

// The flag and maximum of the module's own option decide. A negative maximum is clamped to 0,
// which Tamano_Reducido treats as "keep the size".
int Lado_Maximo_Imagen(int funcion, bool reducirMascotas, int maximoMascotas, bool reducirDiario,
                       int maximoDiario)
{
    if (funcion == Funcion::Mascotas)
        return reducirMascotas ? qMax(0, maximoMascotas) : 0;
    if (funcion == Funcion::Diario)
        return reducirDiario ? qMax(0, maximoDiario) : 0;
    return 0;
}

bool Es_Jpeg(const QByteArray &bytes)
{
    // Checks the JPEG start-of-image marker (FF D8) followed by the FF that opens the next marker.
    // Anything shorter than three bytes is not JPEG.
    return bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 && quint8(bytes[2]) == 0xFF;
}

QString Hint_Imagen(qint64 bytes)
{
    // Zero or negative sizes drop the byte count rather than showing "(0 bytes)".
    return bytes <= 0 ? QStringLiteral("Image") : QStringLiteral("Image (%1 bytes)").arg(bytes);
}

QString Texto_Tamano_Imagen(qint64 bytes)
{
    // Unlike the hint, the count is always shown, with negatives clamped to 0.
    return QStringLiteral("Image size: %1 bytes").arg(qMax<qint64>(bytes, 0));
}

QString Hint_Texto_Documento(qint64 bytes)
{
    return bytes <= 0 ? QStringLiteral("Text document") : QStringLiteral("Text document (%1 bytes)").arg(bytes);
}

QString Hint_Texto_Memo(const QString &etiqueta, qint64 longitud)
{
    // A memo with no text shows just its label.
    return longitud <= 0 ? etiqueta : etiqueta + QStringLiteral(" (%1 bytes)").arg(longitud);
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Print styles

bool tEstiloImpresion::operator==(const tEstiloImpresion &o) const
{
    // Floating-point sizes and margins are compared exactly, so a style read back from the file
    // equals the saved one only when the JSON round trip keeps the same doubles.
    return titulo == o.titulo && papelMm == o.papelMm && apaisado == o.apaisado && margenMm == o.margenMm
        && cabeceraMm == o.cabeceraMm;
}

QList<tEstiloImpresion> Estilos_Impresion_Defecto()
{
    // Paper sizes are portrait width by height in millimetres; orientation is carried only by the
    // apaisado flag.
    const struct { const char *papel; QSizeF mm; } papeles[] = {
        {"A4", {210, 297}}, {"A5", {148, 210}}, {"A3", {297, 420}}, {"Carta", {215.9, 279.4}}};
    QList<tEstiloImpresion> estilos;
    // Four papers times two orientations give eight styles in the order A4 vertical, A4 apaisado,
    // A5 vertical, and so on. Margin and header keep the struct defaults.
    for (const auto &p : papeles)
        for (bool apaisado : {false, true}) {
            tEstiloImpresion e;
            e.titulo = QString::fromLatin1(p.papel) + (apaisado ? QStringLiteral(" apaisado") : QStringLiteral(" vertical"));
            e.papelMm = p.mm;
            e.apaisado = apaisado;
            estilos << e;
        }
    return estilos;
}

QString Traducir_Titulo_Estilo(const QString &titulo)
{
    QString r = titulo;
    // Matching ignores case, so the built-in lowercase captions are translated too: "Carta
    // apaisado" becomes "Letter Landscape".
    r.replace(QStringLiteral("Vertical"), QStringLiteral("Portrait"), Qt::CaseInsensitive);
    r.replace(QStringLiteral("Apaisado"), QStringLiteral("Landscape"), Qt::CaseInsensitive);
    r.replace(QStringLiteral("Carta"), QStringLiteral("Letter"), Qt::CaseInsensitive);
    return r;
}

QString Fichero_Estilos_Impresion()
{
    return QDir(Carpeta_Usuario()).filePath(Nombre_Programa(false) + QStringLiteral(".psm"));
}

bool Leer_Estilos_Impresion(const QString &fichero, QList<tEstiloImpresion> &estilos)
{
    QFile f(fichero);
    // A missing or unopenable file returns false and leaves the caller's list untouched.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    // The top level must be an array; an object or a parse error is rejected.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    QList<tEstiloImpresion> leidos;
    for (const QJsonValue &v : doc.array()) {
        // A non-object entry becomes an empty object, so its empty title rejects the file below.
        const QJsonObject o = v.toObject();
        tEstiloImpresion e;
        e.titulo = o.value(QStringLiteral("titulo")).toString();
        e.papelMm = QSizeF(o.value(QStringLiteral("ancho")).toDouble(), o.value(QStringLiteral("alto")).toDouble());
        e.apaisado = o.value(QStringLiteral("apaisado")).toBool();
        // Missing margin and header distances take the same defaults as tEstiloImpresion.
        e.margenMm = o.value(QStringLiteral("margen")).toDouble(12.7);
        e.cabeceraMm = o.value(QStringLiteral("cabecera")).toDouble(6.35);
        // One invalid entry rejects the whole file, with no partial list returned.
        if (e.titulo.isEmpty() || e.papelMm.width() <= 0 || e.papelMm.height() <= 0 || e.margenMm < 0 || e.cabeceraMm < 0)
            return false;
        leidos << e;
    }
    // An empty array also counts as unreadable, so the caller keeps at least its current styles.
    if (leidos.isEmpty())
        return false;
    // Assigned only after every entry has passed the checks.
    estilos = leidos;
    return true;
}

bool Guardar_Estilos_Impresion(const QString &fichero, const QList<tEstiloImpresion> &estilos)
{
    QJsonArray lista;
    // The key names must match those that Leer_Estilos_Impresion reads.
    for (const tEstiloImpresion &e : estilos)
        lista.append(QJsonObject{{QStringLiteral("titulo"), e.titulo},
                                 {QStringLiteral("ancho"), e.papelMm.width()},
                                 {QStringLiteral("alto"), e.papelMm.height()},
                                 {QStringLiteral("apaisado"), e.apaisado},
                                 {QStringLiteral("margen"), e.margenMm},
                                 {QStringLiteral("cabecera"), e.cabeceraMm}});
    QSaveFile f(fichero);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(lista).toJson());
    // QSaveFile writes to a temporary file; commit replaces the target only when everything was
    // written and reports whether it did.
    return f.commit();
}

// ---------------------------------------------------------------------------------------------
// Report texts

QString Texto_Cabecera_Informes(const tTextosInformes &t, bool conectado, const QString &usuario)
{
    // The user's header is used verbatim, even when empty.
    if (t.usuarioCabecera)
        return t.cabecera;
    // Gives, for example, "<title> <version> [ana]" when connected as ana.
    QString texto = Titulo_Producto() + QLatin1Char(' ') + Texto_Version();
    if (conectado)
        texto += QStringLiteral(" [") + usuario + QLatin1Char(']');
    return texto;
}

QString Texto_Pie_Informes(const tTextosInformes &t)
{
    return t.usuarioPie ? t.pie : Edicion_Producto();
}

QString Titulo_Adjunto(const QString &modulo, const QString &nombre)
{
    // For example, module "Diaries" with name "Trip" gives "Diaries: Trip".
    return modulo.isEmpty() ? nombre : QStringLiteral("%1: %2").arg(modulo, nombre);
}

// ---------------------------------------------------------------------------------------------
// Memo menu

tTextoMemo Eliminar_Texto_Memo(const QString &texto, int inicio, int longitud)
{
    // The caret is clamped into [0, size], and the returned cursor is always this clamped
    // position.
    inicio = qBound(0, inicio, int(texto.size()));
    if (longitud > 0) {
        // A selection running past the end is cut short: "abc" with start 1 and length 10 removes
        // "bc", leaving "a" with cursor 1.
        longitud = qMin(longitud, int(texto.size()) - inicio);
        return {QString(texto).remove(inicio, longitud), inicio};
    }
    // A zero or negative length at the end of the text deletes nothing.
    if (inicio >= texto.size())
        return {texto, inicio};
    // In "a\r\nb" with the caret at 1, both characters of the line break go, giving "ab".
    const bool finDeLinea = texto.mid(inicio, 2) == QLatin1String("\r\n");
    return {QString(texto).remove(inicio, finDeLinea ? 2 : 1), inicio};
}

// ---------------------------------------------------------------------------------------------
// Enabled states

tEstadoMenuAdjunto Estado_Menu_Adjunto(bool hayRegistros, bool hayContenido, bool multiusuario,
                                       const tDerechos &derechos)
{
    // In a single-user install every action is allowed regardless of the rights passed in.
    const bool modificar = !multiusuario || derechos.modificar || derechos.administrador;
    const bool imprimir = !multiusuario || derechos.imprimir || derechos.administrador;
    tEstadoMenuAdjunto e;
    e.editar = hayRegistros && modificar;
    // Records without content enable only editing; view and delete then stay off.
    e.ver = hayRegistros && hayContenido && modificar;
    e.eliminar = e.ver;
    e.imprimir = hayRegistros && hayContenido && imprimir;
    return e;
}

tEstadoMenuImagen Estado_Menu_Imagen(bool hayRegistros, bool hayImagen, bool multiusuario,
                                     const tDerechos &derechos)
{
    const bool modificar = !multiusuario || derechos.modificar || derechos.administrador;
    const bool imprimir = !multiusuario || derechos.imprimir || derechos.administrador;
    tEstadoMenuImagen e;
    e.ver = hayRegistros;
    // Add and delete are mutually exclusive on hayImagen. View ignores rights and content.
    e.anadir = hayRegistros && !hayImagen && modificar;
    e.eliminar = hayRegistros && hayImagen && modificar;
    e.imprimir = hayRegistros && hayImagen && imprimir;
    return e;
}

QList<QPair<QString, bool>> Estado_Acciones_Comunes(qint64 registros, const tDerechos &d, bool hayTextoBusqueda)
{
    // The rights are used as given, with no multi-user check, so the caller passes
    // already-effective rights. Only creating works with zero records.
    const bool hay = registros > 0;
    return {{QStringLiteral("AccCrear"), d.crear},
            {QStringLiteral("AccCopiar"), hay && d.crear},
            {QStringLiteral("AccEliminar"), hay && d.eliminar},
            {QStringLiteral("AccBorrarDisponibles"), hay && d.eliminar},
            {QStringLiteral("AccEditar"), hay && d.modificar},
            {QStringLiteral("AccInformes"), hay && d.imprimir},
            {QStringLiteral("AccLocalizar"), hay},
            {QStringLiteral("AccBuscar"), hay},
            {QStringLiteral("AccRepBuscar"), hay && hayTextoBusqueda}};
}

// ---------------------------------------------------------------------------------------------
// Attachments

int Funcion_Blob(int funcion)
{
    // Every other module, including Ninguna, maps to itself.
    return funcion == Funcion::Fotos ? Funcion::Diario : funcion;
}

bool Existe_Blob_Bd(tConexionBd &bd, int tipo, int funcion, qint64 registro)
{
    // With no module or no saved record (key 0 or below) the query is skipped.
    if (funcion == Funcion::Ninguna || registro <= 0)
        return false;
    // Only the table name is formatted into the SQL; the three values are bound parameters.
    return bd.ejecutar(QStringLiteral("select count(*) from %1 where TipoBlob = ? and pFuncion = ? and pRegistro = ?")
                           .arg(QLatin1String(Tablas::BdBlobs)),
                       {tipo, Funcion_Blob(funcion), registro})
               .Escalar()
               .toLongLong()
        > 0;
}

bool Borrar_Blob_Bd(tConexionBd &bd, int tipo, int funcion, qint64 registro, const QString &nombre)
{
    if (funcion == Funcion::Ninguna || registro <= 0)
        return false;
    // The name comparison ignores case, and coalesce makes a null stored name equal to an empty
    // one. Several matching rows are all deleted.
    const tResultadoBd r = bd.ejecutar(
        QStringLiteral("delete from %1 where TipoBlob = ? and pFuncion = ? and pRegistro = ? "
                       "and upper(coalesce(sNombre, '')) = upper(?)")
            .arg(QLatin1String(Tablas::BdBlobs)),
        {tipo, Funcion_Blob(funcion), registro, nombre});
    // The result is true when at least one row went.
    return r.filasAfectadas > 0;
}

// ---------------------------------------------------------------------------------------------
// Function windows

QString Texto_Pregunta_Filtros(qint64 registros)
{
    // The paragraphs are separated with bare carriage returns.
    return QStringLiteral("The database contains %1 records.\r\rIf all the global filters are cancelled, the "
                          "performance of the program will be affected.\r\rDo you want to cancel all the global "
                          "filters now?")
        .arg(registros);
}

PreguntaFiltros Decidir_Pregunta_Filtros(bool omitir, bool siempre, int filtrosActivos,
                                         const std::function<qint64()> &contar)
{
    // Cancelar means "cancel the filters without asking". omitir forces it, and so does any
    // active-filter count other than two unless siempre is set.
    if (omitir || (!siempre && filtrosActivos != 2))
        return PreguntaFiltros::Cancelar;
    // The count runs only here. With two filters, 2500 records asks the question, while 1999
    // records or a missing counter cancels at once.
    return contar && contar() >= RegistrosPreguntaFiltros ? PreguntaFiltros::Preguntar : PreguntaFiltros::Cancelar;
}

} // namespace vandolin

#pragma once
// The decisions of the shared-services window that need no widget: the picture reduction
// arithmetic, the backup file name, the print styles and their file, the report header and
// footer texts, the memo menu's delete rule, the enabled states of the shared menus and record
// actions, the attachment rows of a record (spreadsheets in BdBlobs) and the function windows'
// question before all global filters are cancelled.

#include "shell/PrincipalCore.h"

#include <QList>
#include <QPair>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>

namespace vandolin {

class tConexionBd;

// ---------------------------------------------------------------------------------------------
// Messages of the shared actions (0x80B4 search / repeat search, 0x80B6 locate, 0x80C8 after
// delete, 0x81A9 delete the available records, 0x81C7 record command, 0x81CC close, 0x81D1
// refresh a module's query).

namespace MensajeComun {
constexpr int Buscar = 0x80B4;
constexpr int Localizar = 0x80B6;
constexpr int DespuesBorrar = 0x80C8;
constexpr int BorrarDisponibles = 0x81A9;
constexpr int ComandoRegistro = 0x81C7;
constexpr int CerrarFuncion = 0x81CC;
constexpr int RefrescarQuery = 0x81D1;
} // namespace MensajeComun

// Parameters of the record command.
enum class ComandoRegistro { Anadir = 0, Editar = 1, Copiar = 2, Eliminar = 3, Informe = 4 };

// ---------------------------------------------------------------------------------------------
// Pictures

// The size a picture takes when its largest side may not exceed `maximo`: unchanged when
// neither side exceeds it (or `maximo` is not positive); otherwise the longer side becomes
// `maximo` (the height when both are equal) and the other keeps the ratio, rounded half to even
// (Redondear_Par, shell/AvisosCore.h).
QSize Tamano_Reducido(const QSize &tamano, int maximo);
// The largest side for pictures loaded in a module (0: stored as they come).
int Lado_Maximo_Imagen(int funcion, bool reducirMascotas, int maximoMascotas, bool reducirDiario,
                       int maximoDiario);
// True when the bytes are a JPEG image (by their signature).
bool Es_Jpeg(const QByteArray &bytes);

// "Image" / "Image (%d bytes)" and "Image size: %d bytes".
QString Hint_Imagen(qint64 bytes);
QString Texto_Tamano_Imagen(qint64 bytes);
// "Text document" / "Text document (%d bytes)".
QString Hint_Texto_Documento(qint64 bytes);
// The memo's label, with " (%d bytes)" when it has text.
QString Hint_Texto_Memo(const QString &etiqueta, qint64 longitud);

// ---------------------------------------------------------------------------------------------
// Print styles

struct tEstiloImpresion
{
    QString titulo;
    QSizeF papelMm;       // portrait width and height
    bool apaisado = false;
    double margenMm = 12.7;
    double cabeceraMm = 6.35; // header and footer distances
    bool operator==(const tEstiloImpresion &o) const;
};

// The eight built-in styles with their design captions; the first is the current one.
QList<tEstiloImpresion> Estilos_Impresion_Defecto();
// "Vertical" -> "Portrait", "Apaisado" -> "Landscape", "Carta" -> "Letter", ignoring case.
QString Traducir_Titulo_Estilo(const QString &titulo);
// The style file of the user folder: the program's name followed by ".psm".
QString Fichero_Estilos_Impresion();
// The styles kept in a file; nothing when it is missing or unreadable (the caller keeps its own).
bool Leer_Estilos_Impresion(const QString &fichero, QList<tEstiloImpresion> &estilos);
// Writes them (through a temporary file, so that a failed write leaves the old file whole).
bool Guardar_Estilos_Impresion(const QString &fichero, const QList<tEstiloImpresion> &estilos);

// ---------------------------------------------------------------------------------------------
// Report texts

struct tTextosInformes
{
    bool usuarioCabecera = false;
    QString cabecera;
    bool usuarioPie = false;
    QString pie;
};
// The header: the user's text when chosen, else "<product title> <version>", with
// " [<user>]" while connected to a server.
QString Texto_Cabecera_Informes(const tTextosInformes &t, bool conectado, const QString &usuario);
// The footer: the user's text when chosen, else the edition word.
QString Texto_Pie_Informes(const tTextosInformes &t);

// "%s: %s" of the plural module name and the record's name (the name alone without a module name).
QString Titulo_Adjunto(const QString &modulo, const QString &nombre);

// ---------------------------------------------------------------------------------------------
// Memo menu

struct tTextoMemo
{
    QString texto;
    int cursor = 0;
};
// "&Eliminar" on a text with a selection [inicio, inicio + longitud) or, without one, at the
// caret: the selection goes; without one, a carriage return followed by a line feed goes
// whole, any other character alone.  At the end of the text nothing changes.
tTextoMemo Eliminar_Texto_Memo(const QString &texto, int inicio, int longitud);

// ---------------------------------------------------------------------------------------------
// Enabled states

struct tEstadoMenuAdjunto
{
    bool ver = false;
    bool editar = false;
    bool eliminar = false;
    bool imprimir = false;
};
// Document and spreadsheet menus: edit with records; view, delete and print with records and
// content.  In a multi-user install view, edit and delete also need the modify right and
// print the print right.
tEstadoMenuAdjunto Estado_Menu_Adjunto(bool hayRegistros, bool hayContenido, bool multiusuario,
                                       const tDerechos &derechos);

struct tEstadoMenuImagen
{
    bool ver = false;
    bool anadir = false;
    bool eliminar = false;
    bool imprimir = false;
};
// Picture menu: view with records; add with records and no picture; delete and print with
// records and a picture; multi-user: add and delete need the modify right, print the print right.
tEstadoMenuImagen Estado_Menu_Imagen(bool hayRegistros, bool hayImagen, bool multiusuario,
                                     const tDerechos &derechos);

// The shared record actions by name ("AccCrear", "AccCopiar", "AccEliminar",
// "AccBorrarDisponibles", "AccEditar", "AccInformes", "AccLocalizar", "AccBuscar",
// "AccRepBuscar") with their enabled state.
QList<QPair<QString, bool>> Estado_Acciones_Comunes(qint64 registros, const tDerechos &derechos,
                                                    bool hayTextoBusqueda);

// ---------------------------------------------------------------------------------------------
// Attachments (BdBlobs)

constexpr int TipoBlobHojaCalc = 2;

// The module under which a record's attachments are kept: the Pictures module shows diary
// entries, so its attachments go under the Diary.
int Funcion_Blob(int funcion);
// True when the record has an attachment of that kind.
bool Existe_Blob_Bd(tConexionBd &bd, int tipo, int funcion, qint64 registro);
// Deletes the record's attachment of that kind with that name (compared without regard to
// case; an empty name also matches a null one).  True when a row was deleted.
bool Borrar_Blob_Bd(tConexionBd &bd, int tipo, int funcion, qint64 registro, const QString &nombre);

// ---------------------------------------------------------------------------------------------
// Function windows

// From this many records on, cancelling all global filters is asked first.
constexpr qint64 RegistrosPreguntaFiltros = 2000;
QString Texto_Pregunta_Filtros(qint64 registros);
enum class PreguntaFiltros { Cancelar, Preguntar };
// Whether cancelling every global filter needs the question: `omitir` cancels at once; unless
// `siempre`, only exactly two active filters ask; then a count from 2000 on asks.
// The records are counted only when the count decides.
PreguntaFiltros Decidir_Pregunta_Filtros(bool omitir, bool siempre, int filtrosActivos,
                                         const std::function<qint64()> &contar);

} // namespace vandolin

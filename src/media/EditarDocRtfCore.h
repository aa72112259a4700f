#pragma once
// The word processor's rules that need no window: the title with its modified and auto-saved
// marks, the page lists of the print dialog, the settings block the window keeps in the
// settings record, the auto-save periods and the file-format check of "Save".

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

namespace vandolin {

// What the title shows of a document.
struct tEstadoDocRtf
{
    bool documentoRegistro = false; // a record's document, else a file document
    bool soloLectura = false;
    QString titulo;                 // the opener's title text
    QString fichero;                // file documents: the file's name, when there is one
    bool modificado = false;
    QDateTime primerCambio;         // time of the first change since the last save
    bool cambiadoDesdeAutoguardado = false;
    bool autoguardado = false;
    QDateTime horaAutoguardado;
};

// The window title at `ahora`.  When auto-saved and nothing changed since, the auto-save time
// moves to `ahora` (so the count starts again at the next change).
QString Titulo_Documento_Rtf(tEstadoDocRtf &estado, const QDateTime &ahora);
// "%s: %s" with the module's name and the record's name, or just the name without a module.
QString Titulo_Documento_Registro(const QString &modulo, const QString &nombre);

// A page list like "1, 3, 5, 8-13": the pages in the order given, without repeats.  False with
// a message for anything else (an empty list, 0, a reversed range, letters).
bool Analizar_Lista_Paginas(const QString &texto, QList<int> *paginas, QString *error = nullptr);
// Sides of the print dialog.
enum class tLadosPaginas { Todas = 0, Pares = 1, Impares = 2 };
// The pages to print out of `total`: the list (all pages when empty) within 1..total, filtered
// by sides.
QList<int> Paginas_A_Imprimir(const QList<int> &lista, int total, tLadosPaginas lados);

// ---------------------------------------------------------------------------------------------
// The settings block `OpcionesProcesador` (1378 bytes, little-endian).

inline constexpr int TamanoOpcionesProcesador = 1378;
inline constexpr int NumBarrasProcesador = 10;

struct tBarraProcesador
{
    bool visible = true;
    qint32 fila = 0;
    qint32 posicion = 0;
    bool operator==(const tBarraProcesador &o) const
    {
        return visible == o.visible && fila == o.fila && posicion == o.posicion;
    }
};

// The view switches at offsets 279 to 291, in that order.
enum class tVistaProcesador {
    Marcadores, LineasRejilla, CaracteresEspeciales, Anclas, AjusteLinea, MarcaAgua,
    ImagenFondo, Reglas, Miniaturas, Medianil, PestanasEdicion, Etiquetas, TextoOculto, Numero
};

struct tOpcionesProcesador
{
    std::array<tBarraProcesador, NumBarrasProcesador> barras{};
    std::array<bool, int(tVistaProcesador::Numero)> vista{};
    qint32 disposicion = 3;           // 0 normal, 1 with page breaks, 2 page, 3 full page
    qint32 zoom = 0;                  // 0 100%, 1 page width, 2 full page
    bool centimetros = false;
    bool imagenesIncrustadas = false;
    qint32 periodoAutoguardado = 300000; // milliseconds; 0 disabled
    bool wysiwyg = false;
    quint8 estadoVistaPrevia = 0;
    std::array<qint32, 4> rectVistaPrevia{}; // left, top, width, height
    quint8 zoomVistaPrevia = 0;

    tOpcionesProcesador();
    bool Ver(tVistaProcesador v) const { return vista[size_t(v)]; }
    void Fijar_Ver(tVistaProcesador v, bool valor) { vista[size_t(v)] = valor; }
};

// Reads the block (a short block reads as zeros beyond its end; a block of zeros only, never
// written, reads as the defaults).
tOpcionesProcesador Leer_Opciones_Procesador(const QByteArray &bloque);
// Writes the values into the block, keeping its unused bytes; the block grows to its size.
void Guardar_Opciones_Procesador(const tOpcionesProcesador &opciones, QByteArray &bloque);

// The auto-save periods the menu offers, in minutes.
inline constexpr std::array<int, 7> MinutosAutoguardado = {2, 5, 10, 15, 20, 25, 30};
// A stored period in milliseconds that matches none of the menu's becomes 0 (disabled).
int Periodo_Autoguardado_Valido(int milisegundos);
// "Auto save (5 min)" or "Auto save (disabled)".
QString Texto_Menu_Autoguardado(int milisegundos);

// "Save" keeps the file's format without asking for RTF and text files only.
bool Es_Formato_Propio(const QString &fichero);
// The auto-save file: "DocRtf.tmp" in the user folder.
QString Fichero_Autoguardado_Rtf();
// "Created PDF file in %s seconds" with one decimal.
QString Texto_Pdf_Creado(qint64 milisegundos);

} // namespace vandolin

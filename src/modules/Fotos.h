#pragma once
// The Pictures window: an album over the diary entries that carry a picture (QryFotos), shown
// as picture cards laid out in a chosen number of columns and rows, with page navigation, the
// Diary's filters (pet, event type, year, description), a hint per card (pet, date,
// description and notes) and a double click that opens the image viewer.  It edits nothing:
// entries change in the Diary.
//
// The window keeps the module grid of tFormModulo (hidden) as the registered grid, so that
// counting, searching, locating and the query rebuild work as in every module window; the card
// view shows the same model.  Card pictures are decoded only when a card is painted, at the
// card's size, and kept in a bounded cache, so that the album scrolls smoothly over thousands
// of pictures.
//
// The information panel is that of the Diary (data, labelled fields with the link's run button,
// notes, document, spreadsheet, picture) with one more page after the labelled fields: the
// basic information (event type and description).  The spreadsheet page shows, read-only, the
// workbook attached to the entry in the Diary, loaded once the current entry has settled.  The
// report command prints the cards.

#include "grids/ColumnaImagen.h"
#include "modules/Modulos.h"

#include <QCache>

class QAction;
class QComboBox;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace vandolin {

class tDialecto;
class tVistaFichas;
class tVistaHojaCalc;
struct tDisenoFichas;

// The space the card view leaves before and between cards.
inline constexpr int SangriaFichas = 10;
// Layout lists and defaults.
inline constexpr int MinColumnasFotos = 2, MaxColumnasFotos = 15, ColumnasFotosDefecto = 5;
inline constexpr int MinFilasFotos = 2, MaxFilasFotos = 10, FilasFotosDefecto = 3;
// The information panel's height when no state is remembered.
inline constexpr int AltoPanelFotosDefecto = 90;

// Card width for a grid `ancho` pixels wide and `columnas` columns (integer arithmetic).
int Ancho_Ficha_Fotos(int ancho, int columnas);
// Picture cell height for a grid `alto` pixels high and `filas` rows.
int Alto_Imagen_Fotos(int alto, int filas);
// The row a page move goes to from `actual` over `total` rows in pages of `porPagina`: one
// page forward or back, to the last or first row of the list when the page is not whole; on
// the last page going forward, or on the first going back, the row stays where it is.
int Fila_Pagina_Fotos(int actual, int total, int porPagina, bool adelante);
// The hint of a card: pet, four blanks, date, a line break and the description; with notes, a
// line break, the dashed line, a line break and the notes.
QString Hint_Foto(const QString &mascota, const QString &fecha, const QString &descripcion, const QString &notas);
// The Diary's module filter: each active part in parentheses, joined by " and ": the pet
// (key > 0), the event type (key > 0), the year of the date (> 0) and the description text.
// Joined and worded by the rules every module filter bar uses, so that the album and the Diary
// give the same condition for the same choices.
QString Filtro_Modulo_Diario(const tDialecto &dialecto, qint64 mascota, qint64 grupo, int anio, const QString &texto);

// The card pictures: each decoded once at the size it is drawn and kept while the cache has
// room (bounded by memory, least recently used first out).
class tCacheMiniaturas
{
public:
    explicit tCacheMiniaturas(int maxKb = 48 * 1024) : m_cache(maxKb) {}
    // The picture of some bytes fitted into `tamano`; `clave` names the record.
    QImage Miniatura(qint64 clave, const QByteArray &bytes, const QSize &tamano);
    int Num_Decodificadas() const { return m_decodificadas; }
    int Num_Guardadas() const { return m_cache.count(); }
    int Kb_Usados() const { return int(m_cache.totalCost()); }
    void Vaciar() { m_cache.clear(); }

private:
    QCache<QByteArray, QImage> m_cache;
    int m_decodificadas = 0;
};

// The picture cell of the album's cards, drawn from the thumbnail cache.
class tDelegadoMiniatura : public tDelegadoImagen
{
    Q_OBJECT
public:
    explicit tDelegadoMiniatura(QObject *padre = nullptr) : tDelegadoImagen(padre) {}
    void paint(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override;
    tCacheMiniaturas &Cache() const { return m_cache; }

private:
    mutable tCacheMiniaturas m_cache;
};

class TFormFotos : public tFormModulo
{
    Q_OBJECT

public:
    explicit TFormFotos(QWidget *propietario = nullptr);

    tVistaFichas *Vista_Fichas() const { return m_fichas; }
    tDelegadoMiniatura *Delegado_Miniaturas() const { return m_delegado; }
    int Columnas() const;
    int Filas() const;
    // A value set by program is also selected in its list and applied at once.
    void Fijar_Columnas(int columnas);
    void Fijar_Filas(int filas);
    // Applies both lists' values to the card view.
    void Aplicar_Disposicion();

    // Navigation (nothing without records).
    void Primera_Foto();
    void Pagina_Anterior();
    void Pagina_Siguiente();
    void Ultima_Foto();
    // The image viewer on the current entry's picture.
    void Ver_Fotos();
    // The hint of the card of a model row (empty when hints are off or the row has none).
    QString Hint_Ficha(int fila) const;
    // Rebuilds the module filter from the filter bar; the query is re-read when it changed.
    void Aplicar_Filtros();
    // Removes every filter of the filter bar.
    void Suprimir_Filtros();

    // The report command: the cards as the preview (imprimir false) or through the print dialog.
    bool Imprimir_Fichas(bool imprimir = false);
    // What a printed card shows: the card's caption row, the picture and the entry's fields.
    tDisenoFichas Diseno_Fichas_Informe() const;
    // The spreadsheet page's workbook (read-only).
    tVistaHojaCalc *HojaCalc_Info() const { return Libro_Info(); }

    void ActivarAcciones(int numero) override;
    // Only the report command does something: the album edits nothing.
    void Comando_Registro(ComandoRegistro comando) override;

    QComboBox *cbColumnas = nullptr;
    QComboBox *cbFilas = nullptr;
    QComboBox *luFiltroMascota = nullptr;
    QComboBox *luFiltroGrupo = nullptr;
    QComboBox *cbFiltroAnio = nullptr;
    QLineEdit *edFiltroCampo = nullptr;
    QTabWidget *pcInfo = nullptr;
    QLineEdit *edInfoGrupo = nullptr;
    QLineEdit *edInfoNombre = nullptr;
    QAction *AccVerFotos = nullptr, *AccPrimeraFoto = nullptr, *AccPagFotoAnt = nullptr,
            *AccPagFotoSig = nullptr, *AccUltimaFoto = nullptr, *AccSupFiltrosCategorias = nullptr,
            *AccVentanaInfo = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void crearVista();
    QWidget *crearBarraFotos();
    void crearFiltros();
    void crearPanelInfo();
    QWidget *crearPaginaBasica();
    void agregarPaginaBasica();
    QAction *accionPropia(const char *nombre, const char *texto);
    QToolButton *botonQuitar(const char *nombre, const char *hint, QComboBox *lista);
    QAction *nuevaAccion(const char *nombre, const char *texto);
    void llenarListasFiltro();
    void irAFila(int fila);
    void seguirFilaModelo(int fila);
    void mostrarInfo();
    void restaurarEstado();
    void guardarEstado();
    void refrescarSiMarcada();

    tVistaFichas *m_fichas = nullptr;
    tDelegadoMiniatura *m_delegado = nullptr;
    QSplitter *m_divisor = nullptr;
    QTimer *m_timerTexto = nullptr;
    int m_altoPanel = AltoPanelFotosDefecto;
    bool m_lista = false;        // the window is ready for layout changes
    bool m_siguiendo = false;    // the card view is following the model's current row
};

} // namespace vandolin

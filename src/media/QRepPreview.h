#pragma once
// The program's report preview: the pages a report paints are recorded one by one into the
// preview's page store (vector pictures), shown with page moves, zoom and panning, printed,
// saved as a ".qrp" report file or exported to text, CSV and HTML, loaded back from a report
// file and saved as PDF.
//
// A report is anything that can say how many pages it has, how large each is and paint one of
// them (tOrigenPaginas): grid printing, the picture page and the printed memo all use it.  Pages
// are painted in tenths of a millimetre from the paper's top-left corner; fonts made by
// Fuente_Pagina keep their point size on every device.

#include "media/QRepPreviewCore.h"
#include "shell/FormBase.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPicture>
#include <QPoint>
#include <QSizeF>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QTimer;
class QToolBar;

namespace vandolin {


// Page units per millimetre (tenths of a millimetre: 254 units per inch).
constexpr double UnidadesPaginaPorMm = 10.0;

// A font for a page painter: the point size of `fuente` (or `puntos` when given) turned into
// the pixel size of the page units, so that it prints at that size whatever the device.
QFont Fuente_Pagina(const QFont &fuente, qreal puntos = 0);

// A report the preview can show.
class tOrigenPaginas
{
public:
    virtual ~tOrigenPaginas() = default;
    virtual QString Titulo() const = 0;
    // Runs once before the pages are generated (the report's before-print work); the page count
    // is asked afterwards.
    virtual void Preparar() {}
    virtual int Num_Paginas() const = 0;
    // Pages are numbered from 1.
    virtual QSizeF Tamano_Pagina_Mm(int pagina) const = 0;
    virtual void Pintar_Pagina(int pagina, QPainter &lienzo) const = 0;
    // The page's text lines, for the text exports (none by default).
    virtual QStringList Texto_Pagina(int pagina) const;
};

// The report texts written elsewhere (the header and footer texts of the program's reports).
struct tServiciosInformes
{
    std::function<QString()> textoCabecera;
    std::function<QString()> textoPie;
};
tServiciosInformes &Servicios_Informes();
QString Texto_Cabecera_Informes(); // empty while nobody provides it
QString Texto_Pie_Informes();

// The dialogs and outside steps of the preview, replaceable (tests answer them in code).
struct tDialogosPreview
{
    // The PDF file to write (empty when cancelled).
    std::function<QString(QWidget *padre, const QString &carpeta)> elegirPdf;
    // The file to save and the chosen filter (empty when cancelled).
    std::function<QString(QWidget *padre, const QString &carpeta, QString *filtro)> elegirGrabar;
    // The report file to load (empty when cancelled).
    std::function<QString(QWidget *padre, const QString &carpeta)> elegirCargar;
    // The printer set-up; false when cancelled.
    std::function<bool(QWidget *padre, QPrinter &impresora)> configurarImpresora;
    // Whether a printer is installed.
    std::function<bool()> hayImpresora;
    // Opens a finished PDF file with the desktop's program.
    std::function<void(const QString &fichero)> abrirPdf;
};
tDialogosPreview &Dialogos_Preview();

// One recorded page of the store.
struct tPaginaPreview
{
    QSizeF tamanoMm;
    QPicture imagen;
    QStringList texto;
};

// Draws a stored page into a painter whose units are page units.
void Dibujar_Pagina(QPainter &lienzo, const tPaginaPreview &pagina);
// Renders a page to an image at a resolution (dots per inch), white paper.
QImage Imagen_Pagina(const tPaginaPreview &pagina, int ppp);

// The page view: one page centred on a grey background, zoomed, scrolled and panned.
class tVistaPaginas : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit tVistaPaginas(QWidget *padre = nullptr);
    // The page shown (a shared copy: the store may grow meanwhile); none clears the view.
    void Fijar_Pagina(const std::optional<tPaginaPreview> &pagina);
    int Zoom() const { return m_zoom; }
    void Fijar_Zoom(int zoom);          // percent; keeps the view's place
    int Zoom_Pagina_Entera() const;     // the zoom that shows the whole page
    int Zoom_Ancho() const;             // the zoom that fits the page's width
    QSize Tamano_Mostrado() const;      // the page's size on screen at the current zoom

signals:
    void panoramicaCambiada(bool activa);

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void mouseMoveEvent(QMouseEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void wheelEvent(QWheelEvent *evento) override;

private:
    double pixelesPorMm() const;
    void actualizarBarras();
    QRect rectanguloPagina() const;

    std::optional<tPaginaPreview> m_pagina;
    int m_zoom = 100;
    bool m_panoramica = false;
    QPoint m_pulsacion;
};

class TFormQRepPreview : public tFormBase<QDialog>
{
    Q_OBJECT
public:
    enum class tModoZoom { Ninguno, PaginaEntera, Normal, Ancho };

    // Takes the report; generation starts when the window is shown (or on Generar_Todo).
    explicit TFormQRepPreview(std::unique_ptr<tOrigenPaginas> informe, QWidget *padre = nullptr);
    ~TFormQRepPreview() override;

    // --- state, for the program and its tests ---
    int Num_Paginas() const { return int(m_paginas.size()); }
    int Pagina_Actual() const { return m_pagina; }
    bool Generando() const;
    const tPaginaPreview &Pagina(int numero) const { return m_paginas.at(numero - 1); }
    QString Titulo_Informe() const { return m_titulo; }
    tVistaPaginas *Vista() const { return m_vista; }
    tModoZoom Modo_Zoom() const { return m_modoZoom; }
    bool En_Segundo_Plano() const { return m_segundoPlano; }

    // Generates the next page (false when none is left) / every page left.
    bool Generar_Siguiente_Pagina();
    void Generar_Todo();

    // --- commands ---
    void Ir_A_Pagina(int numero);
    void Pagina_Primera();
    void Pagina_Anterior();
    void Pagina_Siguiente();
    void Pagina_Ultima();
    void Fijar_Modo_Zoom(tModoZoom modo);
    void Aumentar_Zoom();
    void Reducir_Zoom();
    void Grabar_Informe();
    bool Grabar_Como(const QString &fichero, tTipoGrabacion tipo);
    void Cargar_Informe();
    bool Cargar_Desde(const QString &fichero);
    void Grabar_Pdf();
    bool Escribir_Pdf(const QString &fichero);   // no question, no dialog
    void Imprimir();
    void Configurar_E_Imprimir();

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void keyReleaseEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void reject() override;

private:
    void crearAcciones();
    void crearBarra();
    QAction *accion(const char *nombre, const QString &texto, const QString &pista,
                    void (TFormQRepPreview::*metodo)());
    void paginaLlegada(int numero);
    void actualizarTitulo();
    void actualizarContador();
    void actualizarComandos();
    void mostrarPagina();
    void pasoTeclado(int dx, int dy);
    void enfocarCajaPagina();
    void imprimirEn(QPrinter &impresora);
    bool puedeCerrar() const;
    void trasDialogoCancelado() { m_escCierra = false; }
    tInformeGrabado informeGrabado() const;
    QVector<QStringList> textos() const;

    std::unique_ptr<tOrigenPaginas> m_informe;
    QVector<tPaginaPreview> m_paginas;
    QString m_titulo;
    int m_total = 0;          // pages the report will have
    int m_pagina = 0;
    bool m_preparado = false;
    bool m_segundoPlano = false;
    bool m_imprimiendo = false;
    bool m_escCierra = true;
    tModoZoom m_modoZoom = tModoZoom::Ancho;

    tVistaPaginas *m_vista = nullptr;
    QToolBar *m_barra = nullptr;
    QLabel *m_etiquetaPagina = nullptr;
    QLineEdit *m_cajaPagina = nullptr;
    QLabel *m_contador = nullptr;
    QMenu *m_menu = nullptr;
    QTimer *m_generador = nullptr;
    QActionGroup *m_grupoZoom = nullptr;

public:
    QAction *AccPagPrimera = nullptr, *AccPagAnterior = nullptr, *AccPagSiguiente = nullptr,
            *AccPagUltima = nullptr, *AccZoomToFit = nullptr, *AccZoomTo100 = nullptr,
            *AccZoomToWidth = nullptr, *AccZoomOut = nullptr, *AccZoomIn = nullptr,
            *AccGrabar = nullptr, *AccCargar = nullptr, *AccGrabarPDF = nullptr,
            *AccPrintSetup = nullptr, *AccPrint = nullptr, *AccSalir = nullptr;
};

// Opens the preview of a report (not modal; it frees itself when closed) and returns it.
TFormQRepPreview *Presentar_Informe(std::unique_ptr<tOrigenPaginas> informe, QWidget *padre = nullptr);

} // namespace vandolin

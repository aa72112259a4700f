#pragma once
// The image viewer: the picture of a record's image field, one record at a time, moving through
// the module's records and skipping those without a picture; three fit modes, 18 zoom steps,
// panning, full screen, saving as JPEG and printing through the picture print dialog.  It shows
// pictures only: its load and delete commands stay disabled.

#include "media/VerImagenesCore.h"
#include "shell/FormBase.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QToolBar;

namespace vandolin {

class tDataSource;
class tDataset;

// The save dialog of the viewer (title, initial folder) → the chosen file, empty when
// cancelled; replaceable (tests answer it in code).
std::function<QString(QWidget *padre, const QString &titulo, const QString &carpeta)> &Dialogo_Salvar_Imagen();

// The picture panel: black, with the picture drawn in its rectangle.
class tPanelImagen : public QWidget
{
    Q_OBJECT
public:
    explicit tPanelImagen(QWidget *padre);
    void Fijar(const QImage &imagen, const QRect &rect);
    QRect Rect() const { return m_rect; }

signals:
    void redimensionado();

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;

private:
    QImage m_imagen;
    QRect m_rect;
};

class TFormVerImagenes : public tFormBase<QDialog>
{
    Q_OBJECT
public:
    TFormVerImagenes(tDataSource *fuente, const QString &formatoTitulo, const QString &campoTitulo,
                     const QString &campoImagen, const QString &cabecera, const QString &pie,
                     QWidget *padre = nullptr);
    ~TFormVerImagenes() override;

    // --- state ---
    const QImage &Imagen() const { return m_imagen; }
    QRect Rect_Imagen() const { return PnlImagen->Rect(); }
    int Paso_Zoom() const { return m_paso; }
    tModoAjuste Modo() const { return m_modo; }
    bool Pantalla_Completa() const { return m_pantallaCompleta; }
    QString Titulo_Registro() const;

    // --- commands ---
    void Mostrar_Registro();
    void Fijar_Modo(tModoAjuste modo);
    void Aumentar_Zoom();
    void Reducir_Zoom();
    void Eliminar_Zoom();
    void Imagen_Anterior();
    void Imagen_Siguiente();
    void Desplazar(int dx, int dy);       // moves the picture (clamped)
    void Cambiar_Pantalla_Completa();
    bool Salvar_En(const QString &fichero);
    void Salvar_Imagen();
    void Imprimir();

    QToolBar *ToolBarVerImagenes = nullptr;
    tPanelImagen *PnlImagen = nullptr;
    QWidget *PnlBarraEstado = nullptr;
    QLabel *PnlZoom = nullptr, *PnlFormato = nullptr, *PnlTamano = nullptr;
    QAction *AccPrimero = nullptr, *AccAnterior = nullptr, *AccSiguiente = nullptr, *AccUltimo = nullptr,
            *AccImgAnterior = nullptr, *AccImgSiguiente = nullptr, *AccTamanoReal = nullptr,
            *AccAjustarStretch = nullptr, *AccAjustarAspectRatio = nullptr, *AccCargarImagen = nullptr,
            *AccBorrarImagen = nullptr, *AccSalvarImagen = nullptr, *AccSalir = nullptr,
            *AccAumentarZoom = nullptr, *AccReducirZoom = nullptr, *AccEliminarZoom = nullptr,
            *AccPantallaCompleta = nullptr, *AccImprimir = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;
    void done(int resultado) override;
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void crearAcciones();
    void crearControles();
    QAction *accion(const char *nombre, const QString &texto, const QString &pista,
                    const QKeySequence &tecla, const std::function<void()> &trabajo);
    tDataset *dataset() const;
    bool campoNulo() const;
    void leerImagen();
    void aplicarAjuste();
    void mostrarZoom();
    void actualizarEstado();
    void actualizarAcciones();
    void buscarImagen(int paso);
    void moverRegistro(const std::function<void(tDataset &)> &mover);
    void guardarOpciones();
    void aplicarOpcionesIniciales();

    QPointer<tDataSource> m_fuente;
    QString m_formatoTitulo, m_campoTitulo, m_campoImagen, m_cabecera, m_pie;
    std::function<void(tDataset &)> m_despuesDeDesplazar; // the data set's own handler, held back
    QImage m_imagen;
    qint64 m_bytes = 0;
    tModoAjuste m_modo = tModoAjuste::TamanoReal;
    int m_paso = 0;
    int m_inicioZoom = 100;
    bool m_pantallaCompleta = false;
    bool m_primeraVista = true;
    bool m_cerrado = false;
    bool m_arrastrando = false;
    QPoint m_pulsacion;
    Qt::WindowStates m_estadoGuardado;
    QRect m_posicionGuardada;
    QActionGroup *m_grupoAjuste = nullptr;
};

// Opens the viewer modally on a data source's data set (one viewer at a time; a second call
// while one is open does nothing).  Without a data source or an image field of that name, the
// message "Current database does not contain an image field" is shown instead.
void Ver_Imagenes(tDataSource *fuente, const QString &formatoTitulo, const QString &campoTitulo,
                  const QString &campoImagen, const QString &cabecera, const QString &pie);
// Makes Ver_Imagenes and Imprimir_Imagen the shared services' image viewer and picture printing.
void Registrar_Visor_Imagenes();

} // namespace vandolin

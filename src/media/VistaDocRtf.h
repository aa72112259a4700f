#pragma once
// The word processor's text control: a QTextEdit that shows the view switches of the window.
// Tables without borders get faint gridlines, tabs, spaces and paragraph ends can be shown,
// bookmarked text is marked, text wraps at the window or at the page's text width with the
// page's margin beside it, and manual page breaks are drawn as dashed lines.  None of this
// touches the document.

#include <QTextEdit>

namespace vandolin {

struct tVistaEditorRtf
{
    bool lineasRejilla = true;
    bool caracteresEspeciales = false;
    bool marcadores = false;
    bool saltosPagina = false;
    bool ajusteVentana = true;  // wrap at the window; else at anchoTexto with the page's margin
    qreal anchoTexto = 0;       // the page's text width (document units)
    qreal margenPagina = 0;     // the page's left margin shown beside the text
    bool centrarPagina = false; // the page in the middle of a wider window
};

class tEditorDocRtf : public QTextEdit
{
    Q_OBJECT

public:
    explicit tEditorDocRtf(QWidget *padre = nullptr);

    void Fijar_Vista(const tVistaEditorRtf &vista);
    const tVistaEditorRtf &Vista() const { return m_vista; }
    // Shows another document with the same view.
    void Mostrar_Documento(QTextDocument *documento);
    // The left edge of the text (in the control) and the width text takes now.
    qreal Origen_Texto() const;
    qreal Ancho_Texto() const;

signals:
    // The text moved or changed width: scrolled, resized or laid out again.
    void geometriaTextoCambiada();

protected:
    void paintEvent(QPaintEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void aplicarOpcionesTexto();
    void colocarPagina();
    void marcarMarcadores();
    void dibujarRejillas(QPainter &lienzo) const;
    void dibujarSaltosPagina(QPainter &lienzo) const;

    tVistaEditorRtf m_vista;
};

} // namespace vandolin

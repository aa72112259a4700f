#pragma once
// The context menu of the record-detail panels (vertical grids): a report of the current
// record, expanding and collapsing the category rows, and copying the value under the mouse.

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace vandolin {

class tVistaVertical;

// Previews the current record of a vertical grid under a title (the printing unit sets it).
using tInformeVertical = std::function<void(tVistaVertical *grid, const QString &titulo)>;
void Fijar_Informe_Vertical(tInformeVertical informe);

class TFormMenucxVerticalGrid : public QWidget
{
    Q_OBJECT
public:
    // `impresora`: the window's report printer (no report item without one); `tituloImpresion`
    // gives the report's title.
    TFormMenucxVerticalGrid(QWidget *ventana, tVistaVertical *grid, QObject *impresora,
                            std::function<QString()> tituloImpresion);

    QMenu *menu() const { return m_menu; }
    QAction *Opcion(const QString &nombre) const;
    // Prepares the items for a point of the grid's viewport (the text to copy is taken there).
    void Preparar(const QPoint &punto);
    QString textoCopiar() const { return m_texto; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QAction *opcion(const char *nombre, const char *texto, const char *pista = nullptr);

    QPointer<tVistaVertical> m_grid;
    QPointer<QObject> m_impresora;
    std::function<QString()> m_titulo;
    QMenu *m_menu;
    QString m_texto;
};

} // namespace vandolin

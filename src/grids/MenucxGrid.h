#pragma once
// The configuration menu of every registered grid view.  A right click on the grid opens, by
// what lies under the mouse: the window's record menu (on a record, a data cell, the preview or
// no element), the summary menu of the footer (on footer and group-footer cells, to choose the
// column's total), or this menu (headers, group-by box, filter box, indicator, group rows ...).
// The menu shapes the column under the mouse (grouping, sorting, alignment, width, hiding), the
// parts and look of the table, opens the column chooser and the filter builder, expands and
// collapses groups, saves and restores table layouts and exports the table to a file.
//
// Items are named and designed as the language table knows them (Spanish design captions); the
// Tag of an item of a choice is its data().

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QMenu;

namespace vandolin {

class tEstadoVista;
class tModeloGrid;

class TFormMenucxGrid : public QWidget
{
    Q_OBJECT
public:
    TFormMenucxGrid(QWidget *ventana, QAbstractItemView *grid, QMenu *menuRegistro, int usuario,
                    const QString &campoPrevia);

    QAbstractItemView *grid() const { return m_grid; }
    QMenu *menu() const { return m_menu; }
    QMenu *menuResumen() const { return m_menuResumen; }
    QMenu *menuRegistro() const { return m_menuRegistro; }
    // Opens the window's record menu at a screen point; replaces the record menu when set.
    std::function<void(const QPoint &global)> abrirMenuRegistro;
    // An item (or submenu's action) by its name; null when there is none.
    QAction *Opcion(const QString &nombre) const;
    // The column the menu was last prepared for (-1 none).
    int columna() const { return m_columna; }

    // Opens the menu that answers for a point of the grid (grid coordinates); `parte`, the
    // part of the grid that got the click, decides where the grid's hit test finds nothing.
    void Abrir_Menu_En(const QPoint &punto, QWidget *parte = nullptr);
    // Prepares the items for the column under a point of the grid (the menu's OnPopup).
    void Preparar(const QPoint &punto);

    // Commands that the items run (also usable on their own).
    void Agrupar_Columna(bool agrupar);
    void Ordenar_Columna(Qt::SortOrder orden);
    void Ocultar_Columna();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void construirMenu();
    void construirMenuResumen();
    QAction *opcion(QMenu *menu, const char *nombre, const char *texto, int tag = -1, bool marcable = true);
    QMenu *submenu(QMenu *menu, const char *nombre, const char *texto);
    void vigilar(QWidget *parte);
    void alPrepararResumen();
    void habilitar(const char *nombre, bool valor);
    void marcar(const char *nombre, bool valor);
    void marcarTag(const char *submenu, int tag);
    void prepararColumna();
    void prepararVista();
    void alElegir(QAction *accion);
    void ejecutarAspecto(const QString &nombre, QAction *accion);
    void alinear(int tag);
    void abrirSelectorColumnas();
    void abrirConstructorFiltro();
    tModeloGrid *modelo() const;

    QPointer<QWidget> m_ventana;
    QPointer<QAbstractItemView> m_grid;
    QPointer<QMenu> m_menuRegistro;
    QMenu *m_menu = nullptr;
    QMenu *m_menuResumen = nullptr;
    tEstadoVista *m_estado = nullptr;
    int m_usuario = 0;
    QString m_campoPrevia;
    int m_columna = -1;
    int m_columnaResumen = -1;
    bool m_preparado = false;   // prepared for a right click: the popup keeps that column
};

// Creates the grid menu of a grid view, owned by its window, and wires the right clicks and the
// toolbar button (its drop-down menu, hint "Table configuration menu", image when >= 0).
TFormMenucxGrid *Inicializar_MenucxGrid(QWidget *ventana, QAbstractItemView *grid, QAbstractButton *boton,
                                        int imagen, QMenu *menuRegistro, int usuario, const QString &campoPrevia);
// The grid menu of a view (null when it has none).
TFormMenucxGrid *MenucxGrid_De(const QAbstractItemView *grid);

} // namespace vandolin

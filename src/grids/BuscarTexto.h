#pragma once
// The text search dialog: created once and kept for the whole run, so that the typed texts and
// the check boxes keep their state from one search to the next.  It walks the records in the
// order the grid shows them (the grid's rows when the grid holds all its rows, else the data
// set, whose order is then the grid's) and stops on the first record whose chosen field, or
// any field, contains or equals the text.  Repeating continues from the record after the
// current one.  A search that finds nothing goes back to the record it started on and says so;
// a cancelled one goes back silently.
//
// Registrar_Busqueda fills the shared search and locate hooks of the function windows.

#include "grids/BuscarTextoCore.h"
#include "shell/FormBase.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vandolin {

class tDataset;

class TFormBuscarTexto : public tFormBase<QDialog>
{
    Q_OBJECT
public:
    explicit TFormBuscarTexto(QWidget *propietario = nullptr);

    // Shows the dialog modally over a data set (a repeat runs at once, without user input).
    // `titulo` names what is searched (empty: the data set's module); `grid` may be null.
    void Buscar_Texto(tDataset &dataset, bool repetir, const QString &titulo, QAbstractItemView *grid);
    // The preparation Buscar_Texto does before showing the dialog.
    void Preparar(tDataset &dataset, bool repetir, const QString &titulo, QAbstractItemView *grid);
    // The OK button: runs the search and closes the dialog; true when a record was found.
    bool Ejecutar_Busqueda();

    QString Texto_Buscado() const;
    bool Encontrado() const { return m_encontrado; }
    bool Buscando() const { return m_buscando; }

    QComboBox *cbCampoBusqueda = nullptr;
    QComboBox *cbTextoBuscado = nullptr;
    QCheckBox *chbTextoExacto = nullptr;
    QCheckBox *chbCaseSensitive = nullptr;
    QCheckBox *chbBuscarDesdeInicio = nullptr;
    QLabel *PanelTipoCampo = nullptr;
    QProgressBar *BarraProgreso = nullptr;
    QLabel *ImgInfo = nullptr;
    QLabel *LblInfo = nullptr;
    QWidget *PanelEntrada = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;

protected:
    void reject() override;

private:
    void crearControles();
    void rellenarCampos(tDataset &dataset);
    void alElegirCampo(int indice);
    void activarAceptar();
    void recordarTexto(const QString &texto);
    std::unique_ptr<tFuenteBusqueda> crearFuente();
    bool avanzar(int fila, int total);
    void terminar(const tResultadoBusqueda &resultado, const tCondicionBusqueda &condicion, bool desdePrimero);

    QPointer<tDataset> m_dataset;
    QPointer<QAbstractItemView> m_grid;
    QStringList m_nombresCampos; // parallel to the field chooser; entry 0 stands for all fields
    bool m_repetir = false;
    bool m_encontrado = false;
    bool m_cancelado = false;
    bool m_buscando = false;
};

// The program's search dialog, created on first use and freed when the application ends.
TFormBuscarTexto *FormBuscarTexto();

// Fills the search and locate hooks of the shared actions (Servicios_Comun).
void Registrar_Busqueda();

} // namespace vandolin

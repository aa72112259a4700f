#pragma once
// The base of every record-module ("function") window.  It binds the window to its module's
// data set in the data module, gives the components of conventional names their shared look
// and behaviour (record counter, title bar, filter controls, toolbars, the record grid),
// enables the record actions by record count and the user's rights, and keeps track of the
// active function window.  Components that a window does not have are simply skipped.
//
// A derived window builds its components in its constructor and then calls
// Completar_Funcion(), which wires them.

#include "data/Dataset.h"
#include "shell/FormBase.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace vandolin {

class tInfocxGrid;

// The help context of a function window that gives none of its own.
inline constexpr int ContextoAyudaFunciones = 510;

class tFormMdi : public tFormBase<QWidget>
{
    Q_OBJECT

public:
    // `mantenerParametros`: the data set's state is saved now and given back when the window
    // goes, so that a modal window leaves a shared data set as it found it.
    tFormMdi(QWidget *propietario, bool mantenerParametros, int icono, int funcion);
    ~tFormMdi() override;

    int Funcion() const { return m_funcion; }
    tDataset *Dataset() const { return m_dataset; }
    // The helper of the "cxGrid" grid (null when the window has none).
    tInfocxGrid *Info_Grid_Funcion() const;
    // The available records: those the grid shows, else those of the open data set.
    qint64 Num_Registros_Disponibles() const;

    // Shows a record count in "PanelNumReg" and enables the actions for it.
    virtual void MostrarNumRegistros(qint64 numero);
    // Enables the record actions for a count; -1 takes the count now.
    Q_INVOKABLE virtual void ActivarAcciones(int numero);

    void AplicarOpciones() override;

    // The function window shown last and not yet closed (null when none).
    static tFormMdi *Funcion_Activa();

protected:
    // Wires the conventional components; derived windows call it once they are built.
    void Completar_Funcion();

    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    struct tParametrosDataset;
    void prepararEtiquetas();
    void prepararFiltros();
    void prepararBarras();
    void prepararGrid();
    void alPrimeraVista();

    int m_funcion;
    QPointer<tDataset> m_dataset;
    std::unique_ptr<tParametrosDataset> m_parametros;
    QPointer<tFormMdi> m_anterior;
    bool m_primeraVista = false;
};

} // namespace vandolin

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
#include "shell/FormComunCore.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class QTimer;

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

    // --- Messages of the shared actions (numbers in MensajeComun, shell/FormComunCore.h)
    // Handles one message; unknown numbers are ignored.
    void Recibir_Mensaje(int mensaje, int parametro);
    // The record command (add, edit, copy, delete, report), answered by each module window.
    virtual void Comando_Registro(ComandoRegistro comando);
    // Search (repetir false) or repeat the search over the module's records.
    void Mensaje_Buscar(bool repetir);
    // The locate dialog; the chosen record becomes the current one.
    void Mensaje_Localizar();
    // Runs the data set's after-delete handler.
    void Mensaje_Despues_Borrar();
    // Deletes the records the window shows (after the data module's questions).
    void Mensaje_Borrar_Disponibles();
    // Re-reads the module's query, keeping the current record, when `funcion` is 0 or this
    // window's module and the main window is the active window.
    void Mensaje_Refrescar_Query(int funcion);
    // True when the caller may cancel all global filters: asks first when both filters are
    // active (or always with `siempre`) and the module has 2000 records or more.
    bool Cancelar_Filtros_Globales(bool omitir, bool siempre);

    // --- Network refresh (multi-user, the modules of Pets, Diary and Pictures)
    // The window's poll timer "TimerActualizarRed" (null when the window does not poll).
    QTimer *Timer_Red() const { return m_timerRed; }
    // One poll: when another user changed the module's records since the window last looked,
    // the module's query is re-read keeping the current record.  Nothing happens while a
    // dialog or another window is in front; without a connection the polling stops for good.
    void Sondear_Red();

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
    // In a connected multi-user session the query is re-read first; false, after the
    // no-records message, when the window shows no records.
    bool prepararBusqueda();
    void prepararTimerRed();
    static bool sesionRedViva();
    // The window's top-level window is the active one and no dialog is in front of it.
    bool enPrimerPlano() const;

    int m_funcion;
    QPointer<tDataset> m_dataset;
    std::unique_ptr<tParametrosDataset> m_parametros;
    QPointer<tFormMdi> m_anterior;
    bool m_primeraVista = false;
    QTimer *m_timerRed = nullptr;
};

} // namespace vandolin

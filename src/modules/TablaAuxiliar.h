#pragma once
// What the lookup-table windows (species, breeds, countries, event types, sexes) and the Agenda
// share:
//
// - tFormTablaAuxiliar, the list window: a modal function window over the module's table with
//   its grid, the record counter and the five record commands (add, edit, copy, delete,
//   report), each of which goes through the module's edit dialog;
// - tFormEditarTablaAuxiliar, the edit dialog: a record dialog (EditarRegistroBase.h) whose
//   fields stand in one form;
// - tComboLookup, the drop-down list of a lookup table (key and name of each record) that other
//   dialogs use, and Nuevo_Valor_Lookup, which adds a typed name to the table on the spot.

#include "modules/EditarRegistroBase.h"
#include "shell/FormMdi.h"

#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vandolin {

class tDataset;
class tModeloGrid;
class tVistaTabla;
class tInfocxGrid;

// ---------------------------------------------------------------------------------------------

class tComboLookup;

// The edit dialog of a lookup table or of the Agenda: modes 1 edit, 2 add (with an initial
// name), 3 delete; the bound fields in one form.
class tFormEditarTablaAuxiliar : public tFormEditarRegistroBase
{
    Q_OBJECT

public:
    tFormEditarTablaAuxiliar(QWidget *propietario, int funcion);
    ~tFormEditarTablaAuxiliar() override;

    // Opens the dialog modally for the current record (edit, delete) or a new one (add, with
    // the initial name when given).  True when a record was saved or deleted.  In delete mode
    // without the setting to show the record first, the deletion runs at once.
    bool Editar_Registro(int modo, const QString &nombreInicial = QString());
    // The first half of Editar_Registro: puts the record and the dialog in the mode.  True when
    // the dialog is to be shown; false when there is nothing to show (the deletion ran at once,
    // or the record could not be edited: see Resultado()).
    bool Preparar(int modo, const QString &nombreInicial = QString());

protected:
    // Builders of the bound fields (name and caption of the control, the field).
    QLineEdit *Agregar_Texto(const QString &nombre, const QString &etiqueta, const QString &campo,
                             QWidget *boton = nullptr);
    QPlainTextEdit *Agregar_Memo(const QString &nombre, const QString &etiqueta, const QString &campo,
                                 bool ajustarLineas = true);
    tComboLookup *Agregar_Lista(const QString &nombre, const QString &etiqueta, const QString &campo,
                                int funcionLista, QWidget *extra = nullptr);
    QFormLayout *Disposicion() const { return m_disposicion; }

    // A new record starts with the initial name.
    void Insertar_Registro(tDataset &dataset) override;

private:
    void agregarFila(const QString &campo, const QString &etiqueta, QWidget *control, QWidget *extra);

    QString m_nombreInicial;
    QFormLayout *m_disposicion = nullptr;
};

// ---------------------------------------------------------------------------------------------

// One column of a list window's grid.
struct tColumnaLista
{
    QString campo;
    bool visible = true;
};

class tFormTablaAuxiliar : public tFormMdi
{
    Q_OBJECT

public:
    tFormTablaAuxiliar(QWidget *propietario, int funcion, const QVector<tColumnaLista> &columnas);
    ~tFormTablaAuxiliar() override;

    tModeloGrid *Modelo() const { return m_modelo; }
    tVistaTabla *Grid() const { return m_grid; }
    // The window's dialog (created on first use, freed when the window closes).
    tFormEditarTablaAuxiliar *Dialogo();

    // Runs a record command and gives the focus back to the grid.
    void Comando_Registro(ComandoRegistro comando) override;

Q_SIGNALS:
    // The window has closed (the modal opener stops waiting).
    void cerrada();

protected:
    virtual tFormEditarTablaAuxiliar *Crear_Dialogo() = 0;
    // After every command (the Agenda refreshes its information panel).
    virtual void Despues_De_Comando() {}
    // The window tells the active module window to refresh its lookups when it closes.
    void Fijar_Refrescar_Lookups_Al_Cerrar(bool valor) { m_refrescarLookups = valor; }
    // The layout the derived window may add to below the grid.
    QVBoxLayout *Disposicion() const { return m_disposicion; }
    void closeEvent(QCloseEvent *evento) override;

private:
    QWidget *crearBarraTitulo();
    QWidget *crearBarraEdicion();
    void ejecutarComando(ComandoRegistro comando);

    tVistaTabla *m_grid = nullptr;
    tModeloGrid *m_modelo = nullptr;
    QVBoxLayout *m_disposicion = nullptr;
    std::unique_ptr<tFormEditarTablaAuxiliar> m_dialogo;
    bool m_refrescarLookups = false;
};

// Shows a list window modally and frees it once it has closed.
void Mostrar_Modal(tFormTablaAuxiliar *ventana);

// ---------------------------------------------------------------------------------------------

// The drop-down list of a lookup table: the names of the module's records, each with its key.
// A list that offers new values follows the lookup edit mode of the settings: 1, typed text
// that matches no name offers to add that name when the list is left (Nuevo_Valor_Lookup);
// 0, typed text only chooses among the names; 2, a fixed list.  A fixed list is cleared with
// Backspace or ".".
class tComboLookup : public QComboBox
{
    Q_OBJECT

public:
    tComboLookup(QWidget *padre, int funcion, bool ofreceNuevos);

    int Funcion() const { return m_funcion; }
    // Reads the names again, keeping the selected key.
    void Recargar();
    // The selected key, 0 when none.
    qint64 clave() const;
    // Selects a key (0 or an unknown key: nothing selected) and reports the change.
    void fijarClave(qint64 clave);
    // The key of a name, without regard to case; 0 when none.
    qint64 Clave_De_Nombre(const QString &nombre) const;
    // Writes the selected key to a field of a record being edited (null when none).
    void Enlazar_Campo(tDataset *dataset, const QString &campo);
    // The text typed matches no name: offers to add it (editable lists only).
    void Comprobar_Texto();
    // What the list offers for a typed name that matches none (Nuevo_Valor_Lookup by default).
    std::function<void(tComboLookup &)> alTextoNuevo;

Q_SIGNALS:
    void claveCambiada(qint64 clave);

protected:
    void focusOutEvent(QFocusEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void alCambiarIndice(int indice);

    int m_funcion;
    bool m_crear = false;
    qint64 m_clave = 0;
    bool m_comprobando = false;
    QPointer<tDataset> m_enlazado;
    QString m_campo;
};

// The edit dialog of a lookup table or of the Agenda, for a module number (null for others).
std::unique_ptr<tFormEditarTablaAuxiliar> Crear_Dialogo_Funcion(int funcion, QWidget *propietario);

// Adds the typed text of a list to its table through the table's edit dialog in add mode (for
// breeds, `especie` is the initial species).  When a record is saved, the list selects it;
// otherwise it goes back to its previous value.  Nothing happens without the auxiliary-tables
// right of a multi-user install, or with an empty text.
void Nuevo_Valor_Lookup(tComboLookup &lista, const QString &especie = QString());

} // namespace vandolin

#pragma once
// What the lookup-table windows (species, breeds, countries, event types, sexes) and the Agenda
// share:
//
// - tFormTablaAuxiliar, the list window: a modal function window over the module's table with
//   its grid, the record counter and the five record commands (add, edit, copy, delete,
//   report), each of which goes through the module's edit dialog;
// - tFormEditarTablaAuxiliar, the edit dialog: its fields bound to the table by field name, the
//   edit, add and delete modes with their captions, the OK and Cancel rules and the deletion
//   with its setting-dependent confirmation;
// - tComboLookup, the drop-down list of a lookup table (key and name of each record) that other
//   dialogs use, and Nuevo_Valor_Lookup, which adds a typed name to the table on the spot.

#include "shell/FormBase.h"
#include "shell/FormMdi.h"

#include <QComboBox>
#include <QDialog>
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

// The modes of an edit dialog.
namespace ModoRegistro {
constexpr int Editar = 1;
constexpr int Anadir = 2;
constexpr int Borrar = 3;
} // namespace ModoRegistro

// ---------------------------------------------------------------------------------------------

class tComboLookup;

class tFormEditarTablaAuxiliar : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    tFormEditarTablaAuxiliar(QWidget *propietario, int funcion);
    ~tFormEditarTablaAuxiliar() override;

    int Funcion() const { return m_funcion; }
    tDataset *Dataset() const { return m_dataset; }
    int Modo() const { return m_modo; }

    // Opens the dialog modally for the current record (edit, delete) or a new one (add, with
    // the initial name when given).  True when a record was saved or deleted.  In delete mode
    // without the setting to show the record first, the deletion runs at once.
    bool Editar_Registro(int modo, const QString &nombreInicial = QString());
    // The first half of Editar_Registro: puts the record and the dialog in the mode.  True when
    // the dialog is to be shown; false when there is nothing to show (the deletion ran at once,
    // or the record could not be edited: see Resultado()).
    bool Preparar(int modo, const QString &nombreInicial = QString());
    bool Resultado() const { return m_resultado; }

    QPushButton *BtnAceptar() const { return m_aceptar; }
    QPushButton *BtnCancelar() const { return m_cancelar; }

    void done(int resultado) override;
    void reject() override;

protected:
    // Builders of the bound fields (name and caption of the control, the field).
    QLineEdit *Agregar_Texto(const QString &nombre, const QString &etiqueta, const QString &campo,
                             QWidget *boton = nullptr);
    QPlainTextEdit *Agregar_Memo(const QString &nombre, const QString &etiqueta, const QString &campo,
                                 bool ajustarLineas = true);
    tComboLookup *Agregar_Lista(const QString &nombre, const QString &etiqueta, const QString &campo,
                                int funcionLista, QWidget *extra = nullptr);
    // The name field's editor: OK follows whether it is empty.
    void Fijar_Editor_Nombre(QLineEdit *editor);
    QLineEdit *Editor_Nombre() const { return m_nombre; }
    QFormLayout *Disposicion() const { return m_disposicion; }

    // Cancel also asks when OK is enabled in edit or add mode (not only with unsaved changes).
    void Fijar_Preguntar_Con_Ok_Activo(bool valor) { m_preguntarConOk = valor; }
    // Steps of the modes for derived dialogs: a new record has just been inserted (before the
    // initial name is set), and the fields have been loaded in a mode.
    virtual void Al_Insertar(tDataset &) {}
    virtual void Al_Preparar(int) {}
    // Runs OK: in delete mode the deletion, otherwise the post.  True when the dialog closes.
    virtual bool Aceptar();

    void Refrescar_Aceptar();

private:
    struct tEnlace
    {
        QWidget *control;
        QString campo;
    };
    void cargarCampos();
    void guardarCampos();
    void fijarSoloLectura(bool valor);
    bool borrarRegistro();
    bool cambiosPendientes() const;
    void cancelarEdicion();
    void marcarModificado();

    int m_funcion;
    QPointer<tDataset> m_dataset;
    int m_modo = 0;
    bool m_resultado = false;
    bool m_modificado = false;
    bool m_cargando = false;
    bool m_preguntarConOk = false;
    bool m_cerradoConOk = false;
    QVector<tEnlace> m_enlaces;
    QLineEdit *m_nombre = nullptr;
    QFormLayout *m_disposicion = nullptr;
    QPushButton *m_aceptar = nullptr;
    QPushButton *m_cancelar = nullptr;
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

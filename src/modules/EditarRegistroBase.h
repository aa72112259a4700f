#pragma once
// What every record dialog shares, the pet and diary dialogs as well as the lookup-table and
// Agenda dialogs: one record of a data set edited through controls bound to its fields by name,
// in a mode (0 view, 1 edit, 2 add, 3 delete) with its caption; OK enabled by the mode and the
// name; OK posting the record or running the deletion (with its setting-dependent
// confirmation); the question before cancelling changes; pending changes cancelled on closing.
//
// In a multi-user install, connected to the server, editing a record takes its record lock
// before the record goes into edition and holds it until the dialog closes (a deletion holds it
// while it runs); a lock held by another user asks whether to retry and, answered No, leaves
// the record untouched.  Each save or deletion writes the module's change stamp, so that the
// other users' windows re-read their lists.

#include "shell/FormBase.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

#include <memory>

class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace vandolin {

class tBloqueoRegistroRed;
class tDataset;

// The modes of an edit dialog.
namespace ModoRegistro {
constexpr int Ver = 0;
constexpr int Editar = 1;
constexpr int Anadir = 2;
constexpr int Borrar = 3;
} // namespace ModoRegistro

// True while the data set's record is being edited or inserted.
bool En_Edicion(const tDataset *dataset);

class tFormEditarRegistroBase : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    // Captions: the record dialogs say "Add" and lower-case the module name ("Edit pet"); the
    // lookup dialogs say "New" and keep its capitals ("Edit Species").
    enum class tEstiloTitulo { Registro, TablaAuxiliar };

    tFormEditarRegistroBase(QWidget *propietario, int funcion, tDataset *dataset, tEstiloTitulo estilo);
    ~tFormEditarRegistroBase() override;

    int Funcion() const { return m_funcion; }
    tDataset *Dataset() const { return m_dataset; }
    int Modo() const { return m_modo; }
    bool Copiando() const { return m_copiando; }
    // True when the dialog saved or deleted a record.
    bool Resultado() const { return m_resultado; }
    // True while this dialog holds the server lock of its record.
    bool Registro_Bloqueado() const { return m_bloqueo != nullptr; }

    QPushButton *BtnAceptar() const { return m_aceptar; }
    QPushButton *BtnCancelar() const { return m_cancelar; }

    void done(int resultado) override;
    void reject() override;

protected:
    enum class tTipoControl { Texto, Fecha, Memo, Lista, Entero, Real, Moneda };

    // The OK and Cancel row, at the end of the dialog's main layout.
    void Agregar_Botones(QBoxLayout *principal);
    // Binds a control to a field: loaded and saved with the record, read-only outside the
    // editing modes, and every change marks the record modified.
    void Enlazar(QWidget *control, const QString &campo, tTipoControl tipo);
    // The name control: OK follows whether it is empty.
    void Fijar_Editor_Nombre(QLineEdit *editor);
    QLineEdit *Editor_Nombre() const { return m_nombre; }
    // Cancel also asks when OK is enabled in edit or add mode (not only with unsaved changes).
    void Fijar_Preguntar_Con_Ok_Activo(bool valor) { m_preguntarConOk = valor; }

    // Puts the record and the dialog in the mode.  True when the dialog is to be shown; false
    // when there is nothing to show (the deletion ran at once, the lock was refused, the record
    // could not be reached: see Resultado()).
    bool Poner_En_Modo(int modo, bool copia);
    // Shows the dialog modally after Poner_En_Modo; true when a record was saved or deleted.
    bool Ejecutar_Modo(int modo, bool copia);

    bool Modo_Editable() const { return m_modo == ModoRegistro::Editar || m_modo == ModoRegistro::Anadir; }
    bool Cargando() const { return m_cargando; }
    void Marcar_Modificado();
    void Refrescar_Aceptar();
    // The name of the current record (for the deletion question).
    QString Nombre_Registro() const;
    void Cargar_Campos();
    void Guardar_Campos();
    // Writes the module's change stamp for the other users (nothing outside a server session).
    void Grabar_Sello_Red();

    // --- steps for the derived dialogs
    // Opens the data set on the record to show; false (after its message) when there is none.
    virtual bool Abrir_Registro(int modo);
    // Inserts the new record; the default inserts and runs Al_Insertar.
    virtual void Insertar_Registro(tDataset &dataset);
    virtual void Al_Insertar(tDataset &) {}
    // The fields have been loaded in a mode.
    virtual void Al_Preparar(int) {}
    // Loading, saving and read-only state of what the bound controls do not cover.
    virtual void Al_Cargar_Campos() {}
    virtual void Al_Guardar_Campos() {}
    virtual void Al_Fijar_Solo_Lectura(bool) {}
    virtual bool Ok_Posible() const;
    // Checks the record before posting; false after its warning.
    virtual bool Validar() { return true; }
    // Writes what the bound controls do not (the date and time of an entry).
    virtual void Antes_De_Grabar(tDataset &) {}
    // Posts the record (errors reach Aceptar, which reports them and keeps the dialog open).
    virtual void Grabar_Registro(tDataset &dataset);
    // After a successful post (attachments of a copy); reports its own errors.
    virtual void Despues_De_Grabar() {}
    // Deletes the current record after the confirmation; true when deleted.
    virtual bool Borrar_Registro();
    // After the record (its key given) has been deleted by Borrar_Registro.
    virtual void Despues_De_Borrar(qint64) {}
    // Runs OK: the deletion in delete mode, otherwise the post.  True when the dialog closes.
    virtual bool Aceptar();

private:
    struct tEnlace
    {
        QWidget *control;
        QString campo;
        tTipoControl tipo;
        QString cargado; // the text shown when the record was loaded
    };
    QString tituloModo(int modo) const;
    void fijarSoloLectura(bool valor);
    bool bloquearRegistro();
    bool ejecutarBorrado();
    bool cambiosPendientes() const;
    void cancelarEdicion();

    int m_funcion;
    QPointer<tDataset> m_dataset;
    tEstiloTitulo m_estilo;
    int m_modo = ModoRegistro::Ver;
    bool m_copiando = false;
    bool m_resultado = false;
    bool m_modificado = false;
    bool m_cargando = false;
    bool m_preguntarConOk = false;
    bool m_cerradoConOk = false;
    QVector<tEnlace> m_enlaces;
    QLineEdit *m_nombre = nullptr;
    QPushButton *m_aceptar = nullptr;
    QPushButton *m_cancelar = nullptr;
    std::unique_ptr<tBloqueoRegistroRed> m_bloqueo;
};

} // namespace vandolin

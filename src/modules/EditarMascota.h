#pragma once
// The record dialogs of the Pets and Diary modules.
//
// tFormEditarRegistro is what both share: one record of the module edited through its working
// copy ("Vivo" query), in four modes (0 view, 1 edit, 2 add, 3 delete) with their captions, the
// OK and Cancel rules, the copy of a record with its attachments, the pages Datos, Notas,
// Documento and Imagen, the picture buttons and the navigation keys of view mode.
//
// TFormEditarMascota is the pet dialog: name, birth date with its date button, species, breed
// (restricted to the breeds of the chosen species), sex and owner lists that accept new names,
// colour, identification and health booklet.  Deleting a pet with diary entries asks first and
// deletes the pet, its attachments and its entries in one transaction.

#include "modules/TablaAuxiliar.h"
#include "shell/FormBase.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QVector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace vandolin {

class tBotonFecha;
class tDataset;

namespace ModoRegistro {
constexpr int Ver = 0;
} // namespace ModoRegistro

class tFormEditarRegistro : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    tFormEditarRegistro(QWidget *propietario, int funcion);
    ~tFormEditarRegistro() override;

    int Funcion() const { return m_funcion; }
    int Modo() const { return m_modo; }
    bool Copiando() const { return m_copiando; }
    tDataset *Vivo() const { return m_vivo; }

    // Opens the dialog modally on the current record of the module query (or a new one, a copy
    // of the current one with `copia`).  True when a record was saved or deleted.
    bool Editar_Registro(int modo, bool copia);
    // The first half of Editar_Registro: puts the record and the dialog in the mode.  False
    // when there is nothing to show (the record is gone, or the deletion ran at once).
    bool Preparar(int modo, bool copia);
    bool Resultado() const { return m_resultado; }

    QPushButton *BtnAceptar() const { return m_aceptar; }
    QPushButton *BtnCancelar() const { return m_cancelar; }
    QTabWidget *Paginas() const { return m_paginas; }
    QLabel *Imagen() const { return m_imagen; }

    // Loads a picture chosen by the user into the record (edit and add modes).
    void Cargar_Imagen();
    // Clears the record's picture after the question.
    void Eliminar_Imagen();

    void done(int resultado) override;
    void reject() override;

protected:
    enum class tTipoControl { Texto, Fecha, Memo, Lista, Entero, Real, Moneda };
    // Bound controls of the Datos page (name and caption of the control, the field).
    QLineEdit *Agregar_Texto(const QString &nombre, const QString &etiqueta, const QString &campo,
                             tTipoControl tipo = tTipoControl::Texto);
    QLineEdit *Agregar_Fecha(const QString &nombre, const QString &etiqueta, const QString &campo);
    // A lookup list with its buttons (open the module window, clear).
    tComboLookup *Agregar_Lista(const QString &nombre, const QString &etiqueta, const QString &campo, int funcionLista,
                                bool ofreceNuevos = true);
    // A row of the Datos page with any control.
    void Agregar_Fila(const QString &etiqueta, QWidget *control, QWidget *buddy = nullptr);
    // The name control: OK follows it; the Notas page shows it read-only.
    void Fijar_Editor_Nombre(QLineEdit *editor);
    QLineEdit *Editor_Nombre() const { return m_nombre; }
    // Binds a control built by the derived dialog.
    void Enlazar(QWidget *control, const QString &campo, tTipoControl tipo);

    // --- steps for the derived dialogs
    virtual bool Ok_Posible() const;
    // Checks the record before posting; false after its warning.
    virtual bool Validar();
    // Writes what the bound controls do not (the date and time of an entry).
    virtual void Antes_De_Grabar(tDataset &) {}
    virtual void Al_Insertar(tDataset &) {}
    virtual void Al_Preparar(int) {}
    // Deletes the current record of the working copy; true when deleted.
    virtual bool Borrar_Registro();
    // A picture file has been loaded into the record.
    virtual void Al_Cargar_Imagen(const QString &) {}
    // The name of the record being deleted in the confirmation.
    QString Nombre_Registro() const;
    // Warns that a field is empty and focuses its control on the Datos page.
    void Avisar_Campo_Vacio(QWidget *control);
    void Refrescar_Aceptar();
    void Marcar_Modificado();
    void Marcar_Pagina(int pagina, bool contenido);
    void keyPressEvent(QKeyEvent *evento) override;

private:
    struct tEnlace
    {
        QWidget *control;
        QString campo;
        tTipoControl tipo;
    };
    void crearPaginas();
    QWidget *crearPaginaImagen();
    QToolButton *botonLista(tComboLookup *lista, int funcionLista);
    bool aceptar();
    void cargarCampos();
    void guardarCampos();
    void fijarSoloLectura(bool valor);
    void mostrarImagen();
    bool cambiosPendientes() const;
    void cancelarEdicion();
    void moverRegistro(int paso);

    int m_funcion;
    QPointer<tDataset> m_vivo;
    int m_modo = 0;
    bool m_copiando = false;
    qint64 m_idOrigen = 0;
    bool m_resultado = false;
    bool m_modificado = false;
    bool m_cargando = false;
    bool m_cerradoConOk = false;
    QVector<tEnlace> m_enlaces;
    QList<QWidget *> m_botonesEdicion;
    QLineEdit *m_nombre = nullptr;
    QLineEdit *m_nombreNotas = nullptr;
    QPlainTextEdit *m_notas = nullptr;
    QTextEdit *m_documento = nullptr;
    QTabWidget *m_paginas = nullptr;
    QFormLayout *m_disposicion = nullptr;
    QLabel *m_imagen = nullptr;
    QLabel *m_tamano = nullptr;
    QLabel *m_imagenGrande = nullptr;
    QLabel *m_tamanoGrande = nullptr;
    QPushButton *m_cargarImagen = nullptr;
    QPushButton *m_eliminarImagen = nullptr;
    QToolButton *m_buscarGrande = nullptr;
    QToolButton *m_eliminarGrande = nullptr;
    QPushButton *m_aceptar = nullptr;
    QPushButton *m_cancelar = nullptr;
};

class TFormEditarMascota : public tFormEditarRegistro
{
    Q_OBJECT

public:
    explicit TFormEditarMascota(QWidget *propietario = nullptr);

    tComboLookup *Lista_Especies() const { return m_especie; }
    tComboLookup *Lista_Razas() const { return m_raza; }
    // Restricts the breed list to the chosen species (all breeds without one); a chosen breed
    // that is not among them is cleared.
    void Restringir_Razas();

protected:
    void Al_Preparar(int modo) override;
    bool Borrar_Registro() override;

private:
    tComboLookup *m_especie = nullptr;
    tComboLookup *m_raza = nullptr;
};

} // namespace vandolin

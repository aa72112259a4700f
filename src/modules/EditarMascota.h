#pragma once
// The record dialogs of the Pets and Diary modules.
//
// tFormEditarRegistro is what both share beyond every record dialog's modes and rules
// (EditarRegistroBase.h): one record of the module edited through its working copy ("Vivo"
// query), the copy of a record with its attachments, the pages Datos, Notas, Documento (with
// the word-processor toolbar, editable in edit and add modes) and Imagen, the picture buttons
// and the navigation keys of view mode.
//
// TFormEditarMascota is the pet dialog: name, birth date with its date button, species, breed
// (restricted to the breeds of the chosen species), sex and owner lists that accept new names,
// colour, identification and health booklet.  Deleting a pet with diary entries asks first and
// deletes the pet, its attachments and its entries in one transaction.

#include "media/BotoneraWpTools.h"
#include "modules/EditarRegistroBase.h"
#include "modules/TablaAuxiliar.h"

#include <QDateTime>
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

class tFormEditarRegistro : public tFormEditarRegistroBase
{
    Q_OBJECT

public:
    tFormEditarRegistro(QWidget *propietario, int funcion);
    ~tFormEditarRegistro() override;

    tDataset *Vivo() const { return Dataset(); }

    // Opens the dialog modally on the current record of the module query (or a new one, a copy
    // of the current one with `copia`).  True when a record was saved or deleted.
    bool Editar_Registro(int modo, bool copia);
    // The first half of Editar_Registro: puts the record and the dialog in the mode.  False
    // when there is nothing to show (the record is gone, or the deletion ran at once).
    bool Preparar(int modo, bool copia);

    QTabWidget *Paginas() const { return m_paginas; }
    QLabel *Imagen() const { return m_imagen; }
    QTextEdit *Documento() const { return m_documento; }
    // The word-processor toolbar of the Documento page while the dialog is open (null otherwise).
    TFormBotoneraWpTools *Botonera() const { return m_botonera; }

    // Loads a picture chosen by the user into the record (edit and add modes).
    void Cargar_Imagen();
    // Clears the record's picture after the question.
    void Eliminar_Imagen();

    void done(int resultado) override;

protected:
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

    bool Validar() override;
    // A picture file has been loaded into the record.
    virtual void Al_Cargar_Imagen(const QString &) {}
    // Warns that a field is empty and focuses its control on the Datos page.
    void Avisar_Campo_Vacio(QWidget *control);
    void Marcar_Pagina(int pagina, bool contenido);
    void keyPressEvent(QKeyEvent *evento) override;

    bool Abrir_Registro(int modo) override;
    void Insertar_Registro(tDataset &dataset) override;
    void Al_Cargar_Campos() override;
    void Al_Guardar_Campos() override;
    void Al_Fijar_Solo_Lectura(bool valor) override;
    bool Aceptar() override;
    void Grabar_Registro(tDataset &dataset) override;
    void Despues_De_Grabar() override;
    void Despues_De_Borrar(qint64 clave) override;

private:
    void crearPaginas();
    QWidget *crearPaginaImagen();
    QToolButton *botonLista(tComboLookup *lista, int funcionLista);
    void colocarBotonera();
    void quitarBotonera();
    void abrirProcesador();
    void cargarDocumento();
    void mostrarImagen();
    void moverRegistro(int paso);

    qint64 m_idOrigen = 0;
    QString m_nombreCopia;
    QDateTime m_momentoCopia;
    QList<QWidget *> m_botonesEdicion;
    QList<QLineEdit *> m_fechas;
    QLineEdit *m_nombreNotas = nullptr;
    QPlainTextEdit *m_notas = nullptr;
    QWidget *m_paginaDocumento = nullptr;
    QTextEdit *m_documento = nullptr;
    QPointer<TFormBotoneraWpTools> m_botonera;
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

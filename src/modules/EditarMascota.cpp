/*
 * Builds the record dialog shared by the Pets and Diary modules, plus the pet dialog on top of it,
 * and binds the controls of four tab pages to the fields of the module's working-copy dataset.
 * Preparar hands the mode to the base class and then rebuilds the document page's word-processor
 * toolbar, which done() and the destructor remove again. When the fields are loaded, the RTF
 * document, the picture and the page marks are refreshed. When they are saved, only a modified
 * document is written back. A copy records its source key, name and moment so that, after the
 * post, the new record can be found and given the source's attachments. In view mode the paging
 * keys move the module's own query, and the working copy follows by key.
 */
#include "modules/EditarMascota.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "media/BotoneraWpTools.h"
#include "media/Rtf.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/FormComun.h"
#include "shell/FormComunCore.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "modules/Modulos.h"
#include "tools/BotonFecha.h"

#include <QAction>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// The working copy through which a module's dialog edits its record.
tDataset *Vivo_De_Funcion(int funcion)
{
    // There may be no data module; the base class is then given a null working copy.
    TFormModuloDatos *datos = FormModuloDatos();
    if (!datos)
        return nullptr;
    // Only the Pets module edits through QryMascotasVivo; every other function number shares
    // QryPpalVivo.
    return funcion == Funcion::Mascotas ? datos->QryMascotasVivo : datos->QryPpalVivo;
}

// The main window's action that opens a module's window (species, breeds, sexes, events, Agenda).
QString Accion_Modulo(int funcion)
{
    // A function number with no module window gets an empty name, and botonLista then adds no open
    // button for that list.
    switch (funcion) {
    case Funcion::Especies: return QStringLiteral("AccEspecies");
    case Funcion::Razas: return QStringLiteral("AccRazas");
    case Funcion::Sexos: return QStringLiteral("AccSexos");
    case Funcion::Eventos: return QStringLiteral("AccGrupos");
    case Funcion::Agenda: return QStringLiteral("AccAgenda");
    default: return QString();
    }
}

QString Texto_Tamano(const QByteArray &bytes)
{
    // An empty blob gives an empty caption, so the size label stays blank; otherwise two spaces
    // separate the size from the buttons.
    return bytes.isEmpty() ? QString() : QStringLiteral("  ") + Texto_Tamano_Imagen(bytes.size());
}

} // namespace

tFormEditarRegistro::tFormEditarRegistro(QWidget *propietario, int funcion)
    : tFormEditarRegistroBase(propietario, funcion, Vivo_De_Funcion(funcion), tEstiloTitulo::Registro)
{
    // The tabs take all spare height (stretch 1), and the dialog's buttons go below them, after
    // the pages exist.
    Fijar_Preguntar_Con_Ok_Activo(true);
    auto *principal = new QVBoxLayout(this);
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("PageControl"));
    principal->addWidget(m_paginas, 1);
    // The pages are built in the base constructor, so the Datos form layout exists before a
    // derived constructor adds its rows.
    crearPaginas();
    Agregar_Botones(principal);
    resize(620, 520);
}

tFormEditarRegistro::~tFormEditarRegistro() { quitarBotonera(); }

void tFormEditarRegistro::crearPaginas()
{
    auto *datos = new QWidget(m_paginas);
    datos->setObjectName(QStringLiteral("tsDatos"));
    auto *fila = new QHBoxLayout(datos);
    // Agregar_Fila appends every bound row here, to the left of the picture column.
    m_disposicion = new QFormLayout;
    fila->addLayout(m_disposicion, 1);
    auto *columna = new QVBoxLayout;
    m_imagen = new QLabel(datos);
    m_imagen->setObjectName(QStringLiteral("Imagen"));
    m_imagen->setFixedSize(140, 140);
    m_imagen->setAlignment(Qt::AlignCenter);
    m_imagen->setFrameShape(QFrame::StyledPanel);
    m_tamano = new QLabel(datos);
    m_tamano->setObjectName(QStringLiteral("LblTamanoImagen"));
    m_cargarImagen = new QPushButton(QStringLiteral("Cargar &Imagen"), datos);
    m_cargarImagen->setObjectName(QStringLiteral("BtnCargarImagen"));
    m_eliminarImagen = new QPushButton(QStringLiteral("Eliminar Imagen"), datos);
    m_eliminarImagen->setObjectName(QStringLiteral("BtnEliminarImagen"));
    // The casts give the initializer list one element type; otherwise the QLabel and QPushButton
    // pointers cannot be deduced together.
    for (QWidget *w : {static_cast<QWidget *>(m_imagen), static_cast<QWidget *>(m_tamano),
                       static_cast<QWidget *>(m_cargarImagen), static_cast<QWidget *>(m_eliminarImagen)})
        columna->addWidget(w);
    columna->addStretch(1);
    fila->addLayout(columna);
    // The small buttons here and the big ones on the Imagen page call the same two slots.
    connect(m_cargarImagen, &QPushButton::clicked, this, &tFormEditarRegistro::Cargar_Imagen);
    connect(m_eliminarImagen, &QPushButton::clicked, this, &tFormEditarRegistro::Eliminar_Imagen);

    auto *notas = new QWidget(m_paginas);
    notas->setObjectName(QStringLiteral("tsNotas"));
    auto *dispNotas = new QVBoxLayout(notas);
    m_nombreNotas = new QLineEdit(notas);
    m_nombreNotas->setObjectName(QStringLiteral("edNombreNotas"));
    // This is a read-only copy of the record's name, kept current by Fijar_Editor_Nombre.
    m_nombreNotas->setReadOnly(true);
    m_notas = new QPlainTextEdit(notas);
    m_notas->setObjectName(QStringLiteral("mNotas"));
    dispNotas->addWidget(m_nombreNotas);
    dispNotas->addWidget(m_notas, 1);
    // Only the notes go through the generic binding. The document page is loaded and saved by hand
    // in cargarDocumento and Al_Guardar_Campos.
    Enlazar(m_notas, TFormModuloDatos::Campo_Notas(Funcion()), tTipoControl::Memo);
    if (TFormModuloDatos *d = FormModuloDatos())
        d->Preparar_Memo(m_notas);

    auto *documento = new QWidget(m_paginas);
    documento->setObjectName(QStringLiteral("tsDocumento"));
    // This page is kept as the parent of the word-processor toolbar that colocarBotonera creates.
    m_paginaDocumento = documento;
    auto *dispDoc = new QVBoxLayout(documento);
    m_documento = new QTextEdit(documento);
    m_documento->setObjectName(QStringLiteral("mDocRtf"));
    dispDoc->addWidget(m_documento, 1);
    // Any change of the rich text, typed or loaded, marks the dialog modified; abrirProcesador
    // blocks this signal while it reloads.
    connect(m_documento, &QTextEdit::textChanged, this, &tFormEditarRegistro::Marcar_Modificado);

    // The tab order fixes the indices used elsewhere: 0 is Datos for warnings, 1 is Notas and 2 is
    // Documento for the marks, and the last tab is Imagen.
    m_paginas->addTab(datos, QStringLiteral("Datos"));
    m_paginas->addTab(notas, QStringLiteral("Notas"));
    m_paginas->addTab(documento, QStringLiteral("Documento"));
    m_paginas->addTab(crearPaginaImagen(), QStringLiteral("Imagen"));
}

QWidget *tFormEditarRegistro::crearPaginaImagen()
{
    auto *pagina = new QWidget(m_paginas);
    pagina->setObjectName(QStringLiteral("tsImagen"));
    auto *disp = new QVBoxLayout(pagina);
    auto *barra = new QToolBar(pagina);
    barra->setObjectName(QStringLiteral("BarraImagen"));
    m_buscarGrande = new QToolButton(barra);
    m_buscarGrande->setObjectName(QStringLiteral("BtnBuscarImagen"));
    m_buscarGrande->setText(QStringLiteral("&Buscar"));
    m_buscarGrande->setToolTip(QStringLiteral("Select an image"));
    m_eliminarGrande = new QToolButton(barra);
    m_eliminarGrande->setObjectName(QStringLiteral("BtnEliminarImagenGrande"));
    m_eliminarGrande->setText(QStringLiteral("&Eliminar"));
    m_eliminarGrande->setToolTip(QStringLiteral("Eliminar el gráfico"));
    m_tamanoGrande = new QLabel(barra);
    m_tamanoGrande->setObjectName(QStringLiteral("LblTamanoImagenGrande"));
    barra->addWidget(m_buscarGrande);
    barra->addWidget(m_eliminarGrande);
    barra->addWidget(m_tamanoGrande);
    auto *desplazable = new QScrollArea(pagina);
    desplazable->setObjectName(QStringLiteral("ScrollBox"));
    m_imagenGrande = new QLabel(desplazable);
    m_imagenGrande->setObjectName(QStringLiteral("ImagenGrande"));
    m_imagenGrande->setAlignment(Qt::AlignCenter);
    desplazable->setWidget(m_imagenGrande);
    // Resizable, so the centred label fills the view and a small picture sits in the middle.
    desplazable->setWidgetResizable(true);
    disp->addWidget(barra);
    disp->addWidget(desplazable, 1);
    connect(m_buscarGrande, &QToolButton::clicked, this, &tFormEditarRegistro::Cargar_Imagen);
    connect(m_eliminarGrande, &QToolButton::clicked, this, &tFormEditarRegistro::Eliminar_Imagen);
    return pagina;
}

void tFormEditarRegistro::Agregar_Fila(const QString &etiqueta, QWidget *control, QWidget *buddy)
{
    // "edNombre" -> "LblNombre", "luEspecie" -> "LblEspecie".
    QString nombre = (buddy ? buddy : control)->objectName();
    // The prefix is cut only when the third character is uppercase, e.g. "edad" gives "Lbledad",
    // while a name with neither prefix such as "BtnX" gives "LblBtnX".
    if (nombre.size() > 2 && nombre.at(2).isUpper() && (nombre.startsWith(QLatin1String("ed")) || nombre.startsWith(QLatin1String("lu"))))
        nombre = nombre.mid(2);
    auto *lbl = new QLabel(etiqueta, this);
    lbl->setObjectName(QStringLiteral("Lbl") + nombre);
    // With a container row, the buddy makes the caption's & mnemonic focus the real control
    // instead of the container.
    lbl->setBuddy(buddy ? buddy : control);
    m_disposicion->addRow(lbl, control);
}

QLineEdit *tFormEditarRegistro::Agregar_Texto(const QString &nombre, const QString &etiqueta, const QString &campo,
                                              tTipoControl tipo)
{
    auto *editor = new QLineEdit(this);
    editor->setObjectName(nombre);
    // A length limit is applied only to plain text fields whose column reports a positive size;
    // numeric, date and list fields, or a missing working copy, get none.
    if (Vivo())
        if (tCampo *c = Vivo()->Buscar_Campo(campo); c && c->tamano() > 0 && tipo == tTipoControl::Texto)
            editor->setMaxLength(c->tamano());
    // Moneda shares the double validator of Real; numeric kinds are right-aligned.
    if (tipo == tTipoControl::Entero)
        editor->setValidator(new QIntValidator(editor));
    else if (tipo == tTipoControl::Real || tipo == tTipoControl::Moneda)
        editor->setValidator(new QDoubleValidator(editor));
    if (tipo == tTipoControl::Entero || tipo == tTipoControl::Real || tipo == tTipoControl::Moneda)
        editor->setAlignment(Qt::AlignRight);
    Agregar_Fila(etiqueta, editor);
    Enlazar(editor, campo, tipo);
    return editor;
}

QLineEdit *tFormEditarRegistro::Agregar_Fecha(const QString &nombre, const QString &etiqueta, const QString &campo)
{
    auto *editor = new QLineEdit(this);
    editor->setObjectName(nombre);
    auto *boton = new tBotonFecha(this);
    boton->setObjectName(QStringLiteral("BtnFecha") + campo);
    boton->Fijar_EditComp(editor);
    boton->Fijar_Vacia(true);
    // The date button is bound to the same field as the editor, so both edit one value.
    boton->Enlazar_Campo(Vivo(), campo, false);
    auto *contenedor = new QWidget(this);
    auto *fila = new QHBoxLayout(contenedor);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(editor, 1);
    fila->addWidget(boton);
    // The editor is the buddy, so the caption is named from it (e.g. "LblFechaNacimiento") and its
    // mnemonic focuses the text.
    Agregar_Fila(etiqueta, contenedor, editor);
    Enlazar(editor, campo, tTipoControl::Fecha);
    // Validar checks every date editor collected here, in the order they were added.
    m_fechas << editor;
    return editor;
}

QToolButton *tFormEditarRegistro::botonLista(tComboLookup *lista, int funcionLista)
{
    auto *limpiar = new QToolButton(this);
    limpiar->setObjectName(QStringLiteral("BtnLimpiar") + lista->objectName());
    limpiar->setText(QStringLiteral("X"));
    limpiar->setToolTip(QStringLiteral("Clear the content of the field"));
    connect(limpiar, &QToolButton::clicked, this, [lista] {
        // Key 0 stands for no value; the focus returns to the list afterwards.
        lista->fijarClave(0);
        lista->setFocus();
    });
    // These buttons are enabled and disabled together in Al_Fijar_Solo_Lectura.
    m_botonesEdicion << limpiar;
    const QString accion = Accion_Modulo(funcionLista);
    // An open button exists only when the main window has an action of that name; it reuses the
    // action, so its icon and enabled state follow it.
    if (!accion.isEmpty())
        if (auto *principal = Ventana_Principal())
            if (auto *a = principal->findChild<QAction *>(accion)) {
                auto *abrir = new QToolButton(this);
                abrir->setObjectName(QStringLiteral("BtnAbrir") + lista->objectName());
                abrir->setDefaultAction(a);
                abrir->setToolButtonStyle(Qt::ToolButtonIconOnly);
                // Triggering the module window reloads the list, so records added there can be
                // picked.
                connect(a, &QAction::triggered, lista, [lista] { lista->Recargar(); });
                m_botonesEdicion << abrir;
                // The function returns one button, so the optional open button travels to
                // Agregar_Lista as a dynamic property.
                limpiar->setProperty("abrir", QVariant::fromValue<QObject *>(abrir));
            }
    return limpiar;
}

tComboLookup *tFormEditarRegistro::Agregar_Lista(const QString &nombre, const QString &etiqueta, const QString &campo,
                                                 int funcionLista, bool ofreceNuevos)
{
    auto *lista = new tComboLookup(this, funcionLista, ofreceNuevos);
    lista->setObjectName(nombre);
    auto *contenedor = new QWidget(this);
    auto *fila = new QHBoxLayout(contenedor);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(lista, 1);
    QToolButton *limpiar = botonLista(lista, funcionLista);
    // Here the property holds null when no open button was made, and the row is then just the list
    // and the clear button.
    if (auto *abrir = qobject_cast<QToolButton *>(limpiar->property("abrir").value<QObject *>()))
        fila->addWidget(abrir);
    fila->addWidget(limpiar);
    Agregar_Fila(etiqueta, contenedor, lista);
    Enlazar(lista, campo, tTipoControl::Lista);
    return lista;
}

void tFormEditarRegistro::Fijar_Editor_Nombre(QLineEdit *editor)
{
    tFormEditarRegistroBase::Fijar_Editor_Nombre(editor);
    connect(editor, &QLineEdit::textChanged, m_nombreNotas, &QLineEdit::setText);
}

void tFormEditarRegistro::Avisar_Campo_Vacio(QWidget *control)
{
    // Bound fields live on the Datos page, so it is brought to the front before the control is
    // focused.
    Avisar(QString(), QStringLiteral("This field can not be empty"), TipoAviso::Advertencia);
    m_paginas->setCurrentIndex(0);
    if (control)
        control->setFocus();
}

bool tFormEditarRegistro::Validar()
{
    // The name is required only when a name editor has been set.
    if (Editor_Nombre() && Editor_Nombre()->text().isEmpty()) {
        Avisar_Campo_Vacio(Editor_Nombre());
        return false;
    }
    // The first date that fails Validar_Fecha stops the check, with its own title and message.
    for (QLineEdit *ed : qAsConst(m_fechas)) {
        const ResultadoValidacion r = Validar_Fecha(ed->text(), false);
        if (!r.valido) {
            Avisar(r.titulo, r.mensaje, TipoAviso::Advertencia);
            m_paginas->setCurrentIndex(0);
            ed->setFocus();
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Modes

bool tFormEditarRegistro::Editar_Registro(int modo, bool copia)
{
    // When preparation fails the dialog is not shown, and the current result is returned
    // unchanged.
    if (!Preparar(modo, copia))
        return Resultado();
    exec();
    return Resultado();
}

bool tFormEditarRegistro::Preparar(int modo, bool copia)
{
    // The source key is cleared so that a previous copy's source never reaches Despues_De_Grabar.
    m_idOrigen = 0;
    // The old toolbar goes first and the new one is built only after the mode is set, so it
    // matches the new mode.
    quitarBotonera();
    if (!Poner_En_Modo(modo, copia))
        return false;
    colocarBotonera();
    return true;
}

// The working copy is prepared for the mode and moved to the module's current record (a new
// record only needs it open; a copy starts from the current one).
bool tFormEditarRegistro::Abrir_Registro(int modo)
{
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *vivo = Vivo();
    tDataset *modulo = datos ? datos->Dataset_De_Funcion(Funcion()) : nullptr;
    if (!modulo)
        return false;
    // The key is read before the working copy is re-prepared. A closed module query gives -1,
    // which fails the check below for every mode that needs a record.
    const qint64 actual = modulo->activo() ? Clave_Actual(*modulo) : -1;
    datos->Preparar_Query_Vivo(Funcion(), tModoDialogo(modo), *vivo);
    vivo->Abrir();
    if (!vivo->editable() && modo != ModoRegistro::Ver) {
        // The working copy of a filtered module query can come out read-only; the record is
        // reached by its key, so the whole table serves as well.
        vivo->Cerrar();
        vivo->fijarSql({QStringLiteral("select * from ") + Nombre_Bd_Funcion(Funcion())});
        vivo->fijarFiltrado(false);
        vivo->Abrir();
    }
    // A plain new record needs no positioning; edit, view, delete and copy do. For example, an
    // empty module query gives -1, which produces the warning and false.
    if (modo != ModoRegistro::Anadir || Copiando()) {
        if (actual <= 0 || !vivo->Localizar_Clave(actual)) {
            vivo->Cerrar();
            Avisar(QString(), QStringLiteral("The record you are trying to access has been deleted"), TipoAviso::Advertencia);
            return false;
        }
    }
    // Despues_De_Grabar copies the attachments from this key to the new record.
    if (Copiando())
        m_idOrigen = actual;
    return true;
}

void tFormEditarRegistro::Insertar_Registro(tDataset &dataset)
{
    m_paginas->setCurrentIndex(0);
    dataset.fijarCopiarAlAnadir(Copiando());
    // The guard resets the copy flag on leaving, even when the base insertion throws.
    struct tApagar { tDataset &ds; ~tApagar() { ds.fijarCopiarAlAnadir(false); } } apagar{dataset};
    tFormEditarRegistroBase::Insertar_Registro(dataset);
}

void tFormEditarRegistro::Al_Cargar_Campos()
{
    m_nombreNotas->setText(Editor_Nombre() ? Editor_Nombre()->text() : QString());
    cargarDocumento();
    mostrarImagen();
    Marcar_Pagina(1, !m_notas->toPlainText().isEmpty());
}

void tFormEditarRegistro::cargarDocumento()
{
    m_documento->clear();
    if (tCampo *doc = Vivo()->Buscar_Campo(QStringLiteral("mDocRtf"))) {
        const QByteArray rtf = doc->comoBytes();
        // When the bytes are not readable RTF they are shown as local 8-bit plain text instead.
        if (!rtf.isEmpty() && !Rtf_A_Documento(rtf, m_documento->document()))
            m_documento->setPlainText(QString::fromLocal8Bit(rtf));
        // A fresh load does not count as an edit, so Al_Guardar_Campos will not write it back
        // unchanged.
        m_documento->document()->setModified(false);
    }
    Marcar_Pagina(2, !m_documento->document()->isEmpty());
}

void tFormEditarRegistro::Al_Guardar_Campos()
{
    // Only a document edited since loading is written; clearing all text stores a null value
    // rather than empty RTF.
    if (m_documento->document()->isModified())
        if (tCampo *doc = Vivo()->Buscar_Campo(QStringLiteral("mDocRtf")))
            doc->fijarValor(m_documento->toPlainText().isEmpty() ? QVariant() : QVariant(Documento_A_Rtf(*m_documento->document())));
}

void tFormEditarRegistro::Al_Fijar_Solo_Lectura(bool valor)
{
    m_documento->setReadOnly(valor);
    // The edit buttons and every date button follow the read-only state; mostrarImagen recomputes
    // the picture buttons.
    for (QWidget *b : qAsConst(m_botonesEdicion))
        b->setEnabled(!valor);
    for (QWidget *b : findChildren<tBotonFecha *>())
        b->setEnabled(!valor);
    mostrarImagen();
}

// ---------------------------------------------------------------------------------------------
// The document page's word-processor toolbar: made for the mode each time the dialog opens
// (editable in edit and add modes only) and removed when it closes.

void tFormEditarRegistro::colocarBotonera()
{
    // Removing first guarantees that only one toolbar ever hangs on the page.
    quitarBotonera();
    m_botonera = new TFormBotoneraWpTools(m_paginaDocumento, m_documento, Modo(), {}, [this] { abrirProcesador(); },
                                          Vivo(), QStringLiteral("mDocRtf"));
}

// m_botonera is a QPointer, so it reads null once the toolbar is gone, and the repeated calls from
// Preparar, done and the destructor delete nothing twice.
void tFormEditarRegistro::quitarBotonera() { delete m_botonera; }

// The full word processor works on the record's field: the document typed so far goes into it
// first, and what the processor saved comes back into the page.
void tFormEditarRegistro::abrirProcesador()
{
    TFormComun *comun = FormComun();
    tDataset *vivo = Vivo();
    if (!comun || !vivo)
        return;
    // Editing in the processor needs both an editable mode and a working copy in edit state;
    // otherwise it opens read-only (0).
    const bool editable = Modo_Editable() && En_Edicion(vivo);
    try {
        // The typed text is stored in the field first, so the processor starts from what the page
        // shows.
        if (editable)
            Al_Guardar_Campos();
        if (comun->Abrir_DocRtf(editable ? 1 : 0, vivo, QStringLiteral("mDocRtf")) && editable) {
            {
                // Signals are blocked while reloading, so the load itself does not mark the
                // dialog; Marcar_Modificado then marks it once.
                const QSignalBlocker bloqueo(m_documento);
                cargarDocumento();
            }
            Marcar_Modificado();
            if (m_botonera)
                m_botonera->Actualizar();
        }
    } catch (...) {
        Informar_Error_Actual();
    }
}

void tFormEditarRegistro::mostrarImagen()
{
    // Without a working copy the bytes are empty, which leaves both pictures blank.
    const QByteArray bytes = Vivo() ? Vivo()->Campo(QStringLiteral("Imagen")).comoBytes() : QByteArray();
    QImage img;
    // Empty or unreadable bytes leave a null image, and both labels are cleared.
    img.loadFromData(bytes);
    // The thumbnail keeps its aspect within 140×140, e.g. 700×350 becomes 140×70; the Imagen page
    // shows the full size.
    m_imagen->setPixmap(img.isNull() ? QPixmap()
                                     : QPixmap::fromImage(img.scaled(m_imagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_imagenGrande->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
    m_tamano->setText(Texto_Tamano(bytes));
    m_tamanoGrande->setText(Texto_Tamano(bytes));
    const bool editable = En_Edicion(Vivo()) && Modo_Editable();
    m_cargarImagen->setEnabled(editable);
    m_buscarGrande->setEnabled(editable);
    // Delete is offered only when a picture exists and the record is editable.
    m_eliminarImagen->setEnabled(editable && !bytes.isEmpty());
    m_eliminarGrande->setEnabled(editable && !bytes.isEmpty());
    Marcar_Pagina(m_paginas->count() - 1, !bytes.isEmpty());
}

// A page's tab carries a mark while its field has content.
void tFormEditarRegistro::Marcar_Pagina(int pagina, bool contenido)
{
    QString texto = m_paginas->tabText(pagina);
    // The old mark is removed first so repeated calls never stack it, e.g. "Notas *" with no
    // content becomes "Notas".
    if (texto.endsWith(QLatin1String(" *")))
        texto.chop(2);
    m_paginas->setTabText(pagina, contenido ? texto + QStringLiteral(" *") : texto);
}

void tFormEditarRegistro::Cargar_Imagen()
{
    TFormComun *comun = FormComun();
    if (!comun || !En_Edicion(Vivo()))
        return;
    // A throwaway label receives what Cargar_Imagen shows; the dialog's own pictures are redrawn
    // from the field by mostrarImagen.
    QLabel oculta;
    const QString fichero = comun->Cargar_Imagen(*Vivo(), &oculta, nullptr);
    // An empty file name means nothing was loaded, so nothing is marked.
    if (fichero.isEmpty())
        return;
    Marcar_Modificado();
    mostrarImagen();
    Al_Cargar_Imagen(fichero);
}

void tFormEditarRegistro::Eliminar_Imagen()
{
    // The question is asked only while the working copy is in edit state.
    if (!En_Edicion(Vivo()) || !Confirmar(QString(), QStringLiteral("Do you want to delete the image from current record?")))
        return;
    Vivo()->Campo(QStringLiteral("Imagen")).limpiar();
    Marcar_Modificado();
    mostrarImagen();
}

// ---------------------------------------------------------------------------------------------
// OK, closing and deletion

// The focus moves to OK first, so that a control's pending edit is taken.
bool tFormEditarRegistro::Aceptar()
{
    BtnAceptar()->setFocus();
    return tFormEditarRegistroBase::Aceptar();
}

// A copy remembers its name and moment before the post, to find the new record afterwards.
void tFormEditarRegistro::Grabar_Registro(tDataset &dataset)
{
    TFormModuloDatos *datos = FormModuloDatos();
    // Both values are taken before the post; the data module's clock is used when set, the system
    // time otherwise.
    m_nombreCopia = Nombre_Registro();
    m_momentoCopia = datos && datos->reloj ? datos->reloj() : QDateTime::currentDateTime();
    dataset.Grabar();
}

// A copy takes the attachments of its source.  The record is saved by then: a failure here is
// reported and the dialog closes all the same.
void tFormEditarRegistro::Despues_De_Grabar()
{
    TFormModuloDatos *datos = FormModuloDatos();
    if (!Copiando() || !datos)
        return;
    try {
        // A result of zero or less means the new record was not found, so no attachments are
        // copied.
        const qint64 nuevo = datos->Localizar_Registro_Nuevo(Funcion(), m_nombreCopia, m_momentoCopia);
        if (nuevo > 0)
            datos->Copiar_Blobs(Funcion(), m_idOrigen, nuevo);
    } catch (...) {
        Informar_Error_Actual();
    }
}

void tFormEditarRegistro::Despues_De_Borrar(qint64 clave)
{
    // The attachments are deleted under the key of the record that was just deleted.
    if (TFormModuloDatos *datos = FormModuloDatos())
        datos->Borrar_Blobs(Funcion(), clave);
}

void tFormEditarRegistro::done(int resultado)
{
    tFormEditarRegistroBase::done(resultado);
    // The toolbar goes after the base has closed the dialog, so it lives as long as the dialog is
    // shown.
    quitarBotonera();
}

// In view mode Page Up / Page Down step through the records; with Ctrl also End and Home.
void tFormEditarRegistro::keyPressEvent(QKeyEvent *evento)
{
    // Keys are handled here only in view mode with an open working copy; unmatched keys may still
    // be taken by FormComun's shared keys.
    if (Modo() == ModoRegistro::Ver && Vivo() && Vivo()->activo()) {
        const bool ctrl = evento->modifiers() & Qt::ControlModifier;
        switch (evento->key()) {
        case Qt::Key_PageUp: moverRegistro(-1); return;
        case Qt::Key_PageDown: moverRegistro(1); return;
        case Qt::Key_Home:
            if (ctrl) {
                moverRegistro(-2);
                return;
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                moverRegistro(2);
                return;
            }
            break;
        default: break;
        }
        if (TFormComun *comun = FormComun(); comun && comun->Tecla_Comun(*evento))
            return;
    }
    // Every key not consumed above reaches the standard dialog handling.
    tFormBase<QDialog>::keyPressEvent(evento);
}

// The records are stepped through in the order the module window shows them (its query); the
// working copy follows by key.
void tFormEditarRegistro::moverRegistro(int paso)
{
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *modulo = datos ? datos->Dataset_De_Funcion(Funcion()) : nullptr;
    // The module query is first placed on the working copy's record; if that key is not there,
    // nothing moves.
    if (!modulo || !modulo->activo() || !modulo->Localizar_Clave(Clave_Actual(*Vivo())))
        return;
    // The steps -2, -1 and 1 mean first, previous and next; any other step, as 2 from Ctrl+End,
    // means last.
    switch (paso) {
    case -2: modulo->Primero(); break;
    case -1: modulo->Anterior(); break;
    case 1: modulo->Siguiente(); break;
    default: modulo->Ultimo(); break;
    }
    // When the working copy cannot find the new key it stays on its record, and the fields are not
    // reloaded.
    if (!Vivo()->Localizar_Clave(Clave_Actual(*modulo)))
        return;
    Cargar_Campos();
    // Al_Preparar reapplies the per-mode set-up for the newly shown record, e.g. the pet's breed
    // restriction.
    Al_Preparar(Modo());
}


// ---------------------------------------------------------------------------------------------
// The pet dialog

TFormEditarMascota::TFormEditarMascota(QWidget *propietario) : tFormEditarRegistro(propietario, Funcion::Mascotas)
{
    setObjectName(QStringLiteral("FormEditarMascota"));
    // The name editor drives OK and the Notas page; it is also the only field Validar requires.
    Fijar_Editor_Nombre(Agregar_Texto(QStringLiteral("edNombre"), QStringLiteral("&Nombre"), QStringLiteral("sNombre")));
    Agregar_Fecha(QStringLiteral("edFechaNacimiento"), QStringLiteral("&Fecha nacimiento"), QStringLiteral("FechaNacimiento"));
    m_especie = Agregar_Lista(QStringLiteral("luEspecie"), QStringLiteral("&Especie"), QStringLiteral("pEspecie"), Funcion::Especies);
    m_raza = Agregar_Lista(QStringLiteral("luRaza"), QStringLiteral("&Raza"), QStringLiteral("pRaza"), Funcion::Razas);
    Agregar_Lista(QStringLiteral("luSexo"), QStringLiteral("&Sexo"), QStringLiteral("pSexo"), Funcion::Sexos);
    Agregar_Texto(QStringLiteral("edColor"), QStringLiteral("&Color"), QStringLiteral("sColor"));
    Agregar_Texto(QStringLiteral("edIdentificacion"), QStringLiteral("&Identificación"), QStringLiteral("sIdentificacion"));
    Agregar_Texto(QStringLiteral("edCartillaSanitaria"), QStringLiteral("&Cartilla sanitaria"), QStringLiteral("sCartillaSanitaria"));
    // The owner is chosen from the Agenda module's records.
    Agregar_Lista(QStringLiteral("luPropietario"), QStringLiteral("&Propietario"), QStringLiteral("pPropietario"), Funcion::Agenda);
    // A new breed typed in the list starts with the chosen species.
    m_raza->alTextoNuevo = [this](tComboLookup &lista) {
        // The species name is passed only when a species is chosen (key > 0); otherwise the new
        // breed gets an empty one.
        Nuevo_Valor_Lookup(lista, m_especie->clave() > 0 ? m_especie->currentText() : QString());
    };
    // Every species change refilters the breed list.
    connect(m_especie, &tComboLookup::claveCambiada, this, &TFormEditarMascota::Restringir_Razas);
    connect(Editor_Nombre(), &QLineEdit::textChanged, this, &TFormEditarMascota::Refrescar_Aceptar);
}

// Each time the dialog is prepared or moves to another record, the breeds are restricted for the
// shown species.
void TFormEditarMascota::Al_Preparar(int) { Restringir_Razas(); }

void TFormEditarMascota::Restringir_Razas()
{
    // Outside edit state, as in view mode, the breed list is left as loaded.
    if (!En_Edicion(Vivo()))
        return;
    // Both keys are read before Recargar refills the list, so the chosen breed can be restored
    // afterwards.
    const qint64 especie = m_especie->clave();
    const qint64 elegida = m_raza->clave();
    m_raza->Recargar();
    if (especie > 0) {
        QSet<qint64> razas;
        for (const auto &e : Elementos_Tabla(QLatin1String(Tablas::BdRazas), QStringLiteral("pEspecie = %1").arg(especie)))
            razas.insert(e.second);
        // Blocking stops the removals from emitting list-change signals.
        const QSignalBlocker bloqueo(m_raza);
        // Removing from the end keeps the indices still to be visited valid.
        for (int i = m_raza->count() - 1; i >= 0; --i)
            if (!razas.contains(m_raza->itemData(i).toLongLong()))
                m_raza->removeItem(i);
    }
    // For example, a chosen breed 7 that is not among species 3's breeds is cleared to 0; with no
    // species every breed stays, and so does the choice.
    m_raza->fijarClave(m_raza->findData(elegida) >= 0 ? elegida : 0);
}

bool TFormEditarMascota::Borrar_Registro()
{
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *ds = Vivo();
    // Deletion needs the database connection and a current record.
    if (!datos || !datos->DbBds() || !ds || ds->vacio())
        return false;
    const QString nombre = Nombre_Registro();
    // The name question is asked only when the ConfirmarBorrar option is on.
    if (Opciones().ConfirmarBorrar && !Confirmar_Borrar_Registro(nombre))
        return false;
    const qint64 clave = Clave_Actual(*ds);
    qint64 anotaciones = 0;
    try {
        // If the count fails, the error is reported and nothing is deleted.
        anotaciones = datos->Num_Anotaciones_Mascota(clave);
    } catch (...) {
        Informar_Error_Actual();
        return false;
    }
    // The second question appears only when the pet has diary annotations, e.g. "Rex" with 3.
    if (anotaciones > 0
        && !Confirmar(QString(),
                      QStringLiteral("\"%1\" has got %2 annotations on the Diary.\r\rDo you want to delete this pet and "
                                     "all its annotations on the Diary?")
                          .arg(nombre)
                          .arg(anotaciones),
                      true, BotonesAviso::SiNo, TipoAviso::Advertencia))
        return false;
    CursorEspera espera;
    bool borrada = false;
    try {
        // The three deletions stick only through confirmar(); any exception leaves the block
        // before it.
        tTransaccionBd transaccion(*datos->DbBds());
        ds->Borrar();
        datos->Borrar_Blobs(Funcion::Mascotas, clave);
        datos->Borrar_Anotaciones_Mascota(clave);
        transaccion.confirmar();
        borrada = true;
    } catch (const tAbortarBd &) {
    } catch (const std::exception &e) {
        // The user is told as well: nothing was deleted.
        Informar_Error_Actual(QStringLiteral("The following error occurred deleting a pet:\r\r\"%1\"").arg(QString::fromUtf8(e.what())));
    }
    if (borrada) {
        // The Diary and photo views are flagged for reloading, since the pet's entries and
        // attachments are gone.
        datos->fRefrescarDiario = true;
        datos->fRefrescarFotos = true;
    } else {
        // Another user's window may already show the pet gone: its list is re-read anyway.
        Grabar_Sello_Red();
        // The rollback brought the pet back: the queries show it again.
        for (tDataset *d : {ds, datos->QryMascotas})
            try {
                if (d->activo())
                    d->Refrescar();
            } catch (const std::exception &e) {
                Anotar_Error(e, QStringLiteral("TFormEditarMascota"));
            }
    }
    return borrada;
}

} // namespace vandolin

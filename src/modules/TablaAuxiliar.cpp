/*
 * Provides the lookup-table list windows, their edit dialog and the drop-down lookup list used by
 * dialogs. The list window shows the table's grid under a title bar and an action toolbar. Each
 * action runs through Comando_Registro, which opens the subclass's dialog in add, edit, copy or
 * delete mode; the dialog is created on first use and kept until the window closes. The dialog
 * lays out labelled rows bound to fields of its function's data set. tComboLookup lists a table's
 * names with their keys, writes the chosen key into a bound field while that data set is editing,
 * and checks typed text against the names.
 */
#include "modules/TablaAuxiliar.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "grids/ImprimirGrid.h"
#include "grids/ModeloGrid.h"
#include "grids/UtilDevExpress.h"
#include "modules/PiezasListas.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/Interaccion.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Edit dialog

tFormEditarTablaAuxiliar::tFormEditarTablaAuxiliar(QWidget *propietario, int funcion)
    : tFormEditarRegistroBase(propietario, funcion, FormModuloDatos() ? FormModuloDatos()->Dataset_De_Funcion(funcion) : nullptr,
                              tEstiloTitulo::TablaAuxiliar)
{
    // Stretch 1 gives the form rows the spare height, so whatever Agregar_Botones adds after them
    // stays at the bottom.
    auto *principal = new QVBoxLayout(this);
    m_disposicion = new QFormLayout;
    principal->addLayout(m_disposicion, 1);
    Agregar_Botones(principal);
}

tFormEditarTablaAuxiliar::~tFormEditarTablaAuxiliar() = default;

// Each row's label is named "Lbl" plus the field, e.g. "LblsNombre", and is the control's buddy so
// its mnemonic focuses the control. An optional extra widget sits to the right, and the control
// takes the spare width.
void tFormEditarTablaAuxiliar::agregarFila(const QString &campo, const QString &etiqueta, QWidget *control, QWidget *extra)
{
    auto *lbl = new QLabel(etiqueta, this);
    lbl->setObjectName(QStringLiteral("Lbl") + campo);
    lbl->setBuddy(control);
    if (extra) {
        auto *fila = new QHBoxLayout;
        fila->addWidget(control, 1);
        fila->addWidget(extra);
        m_disposicion->addRow(lbl, fila);
    } else {
        m_disposicion->addRow(lbl, control);
    }
}

QLineEdit *tFormEditarTablaAuxiliar::Agregar_Texto(const QString &nombre, const QString &etiqueta,
                                                   const QString &campo, QWidget *boton)
{
    auto *editor = new QLineEdit(this);
    editor->setObjectName(nombre);
    // The length is capped only when the data set has the field and it reports a positive size;
    // otherwise input is unlimited.
    if (Dataset())
        if (tCampo *c = Dataset()->Buscar_Campo(campo); c && c->tamano() > 0)
            editor->setMaxLength(c->tamano());
    agregarFila(campo, etiqueta, editor, boton);
    Enlazar(editor, campo, tTipoControl::Texto);
    return editor;
}

QPlainTextEdit *tFormEditarTablaAuxiliar::Agregar_Memo(const QString &nombre, const QString &etiqueta,
                                                       const QString &campo, bool ajustarLineas)
{
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(nombre);
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(ajustarLineas ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Memos are held to 90 pixels high, and Tab moves to the next control instead of inserting a
    // tab character.
    memo->setMaximumHeight(90);
    agregarFila(campo, etiqueta, memo, nullptr);
    Enlazar(memo, campo, tTipoControl::Memo);
    if (TFormModuloDatos *datos = FormModuloDatos())
        datos->Preparar_Memo(memo);
    return memo;
}

tComboLookup *tFormEditarTablaAuxiliar::Agregar_Lista(const QString &nombre, const QString &etiqueta,
                                                      const QString &campo, int funcionLista, QWidget *extra)
{
    // Countries lists never allow typing new names; for other tables it depends on the appearance
    // setting read by tComboLookup.
    auto *lista = new tComboLookup(this, funcionLista, funcionLista != Funcion::Paises);
    lista->setObjectName(nombre);
    agregarFila(campo, etiqueta, lista, extra);
    Enlazar(lista, campo, tTipoControl::Lista);
    return lista;
}

bool tFormEditarTablaAuxiliar::Editar_Registro(int modo, const QString &nombreInicial)
{
    // The name is stored before the mode runs so that Insertar_Registro can use it if the mode
    // inserts a record.
    m_nombreInicial = nombreInicial;
    return Ejecutar_Modo(modo, false);
}

bool tFormEditarTablaAuxiliar::Preparar(int modo, const QString &nombreInicial)
{
    // Same as Editar_Registro, but it goes through Poner_En_Modo rather than Ejecutar_Modo.
    m_nombreInicial = nombreInicial;
    return Poner_En_Modo(modo, false);
}

void tFormEditarTablaAuxiliar::Insertar_Registro(tDataset &dataset)
{
    tFormEditarRegistroBase::Insertar_Registro(dataset);
    // A non-empty initial name is written into the new record's name field, and the record is
    // marked modified so the name counts as a change.
    if (!m_nombreInicial.isEmpty()) {
        dataset.Campo(TFormModuloDatos::Campo_Nombre(Funcion())).fijarValor(m_nombreInicial);
        Marcar_Modificado();
    }
}

// ---------------------------------------------------------------------------------------------
// List window

tFormTablaAuxiliar::tFormTablaAuxiliar(QWidget *propietario, int funcion, const QVector<tColumnaLista> &columnas)
    : tFormMdi(propietario, true, funcion - 1, funcion)
{
    // The list runs as a separate application-modal window; Mostrar_Modal waits for it to close.
    setWindowFlag(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    m_disposicion = new QVBoxLayout(this);
    m_disposicion->setContentsMargins(0, 0, 0, 0);
    m_disposicion->setSpacing(0);
    m_disposicion->addWidget(crearBarraTitulo());
    m_disposicion->addWidget(crearBarraEdicion());

    // Columns are described from the data set's fields, and then the grid hides each column listed
    // as not visible.
    const QVector<tColumnaGrid> cols = Columnas_Grid(columnas, Dataset());
    m_modelo = new tModeloGrid(this);
    m_modelo->fijarColumnas(cols);
    m_modelo->fijarDataset(Dataset());
    m_grid = new tVistaTabla(this);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_grid->setModel(m_modelo);
    for (int c = 0; c < cols.size(); ++c)
        m_grid->setColumnHidden(c, !cols[c].visible);
    m_disposicion->addWidget(m_grid, 1);
    resize(640, 420);
}

tFormTablaAuxiliar::~tFormTablaAuxiliar() = default;

QWidget *tFormTablaAuxiliar::crearBarraTitulo()
{
    return Crear_Barra_Titulo(this, false);
}

// The record actions, designed with their Spanish captions (the language table translates them).
QWidget *tFormTablaAuxiliar::crearBarraEdicion()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("dxBarEdicion"));
    const struct { const char *nombre, *texto; ComandoRegistro comando; } acciones[] = {
        {"AccCrear", "Nuevo", ComandoRegistro::Anadir},     {"AccCopiar", "Copiar", ComandoRegistro::Copiar},
        {"AccEditar", "Modificar", ComandoRegistro::Editar}, {"AccEliminar", "Eliminar", ComandoRegistro::Eliminar},
        {"AccInformes", "Informes", ComandoRegistro::Informe}};
    for (const auto &a : acciones) {
        auto *accion = new QAction(QString::fromUtf8(a.texto), this);
        accion->setObjectName(QString::fromLatin1(a.nombre));
        const ComandoRegistro comando = a.comando;
        // Each action captures its own command by value. The actions are also added to the window
        // itself, so their shortcuts work even when the toolbar has no focus.
        connect(accion, &QAction::triggered, this, [this, comando] { Comando_Registro(comando); });
        addAction(accion);
        barra->addAction(accion);
    }
    return barra;
}

tFormEditarTablaAuxiliar *tFormTablaAuxiliar::Dialogo()
{
    // Created on first use and reused by later commands; closeEvent destroys it.
    if (!m_dialogo)
        m_dialogo.reset(Crear_Dialogo());
    return m_dialogo.get();
}

void tFormTablaAuxiliar::Comando_Registro(ComandoRegistro comando)
{
    // An exception from the command is reported, and the steps after it still run:
    // Despues_De_Comando, the action update, and focus back to the grid.
    try {
        ejecutarComando(comando);
    } catch (...) {
        Informar_Error_Actual();
    }
    Despues_De_Comando();
    ActivarAcciones(-1);
    m_grid->setFocus();
}

void tFormTablaAuxiliar::ejecutarComando(ComandoRegistro comando)
{
    tDataset *ds = Dataset();
    switch (comando) {
    case ComandoRegistro::Anadir:
        Dialogo()->Editar_Registro(ModoRegistro::Anadir);
        break;
    case ComandoRegistro::Editar:
        // Edit, copy and delete need a current record, so they do nothing on an empty or absent
        // data set. Adding needs nothing.
        if (ds && !ds->vacio())
            Dialogo()->Editar_Registro(ModoRegistro::Editar);
        break;
    case ComandoRegistro::Copiar:
        if (ds && !ds->vacio()) {
            // Copy is an add with the data set's copy-on-add mark set. The guard clears the mark
            // when the dialog returns or throws, so a later plain add is unaffected.
            ds->fijarCopiarAlAnadir(true);
            struct tApagar { tDataset *ds; ~tApagar() { if (ds) ds->fijarCopiarAlAnadir(false); } } apagar{ds};
            Dialogo()->Editar_Registro(ModoRegistro::Anadir);
        }
        break;
    case ComandoRegistro::Eliminar:
        if (ds && !ds->vacio())
            Dialogo()->Editar_Registro(ModoRegistro::Borrar);
        break;
    case ComandoRegistro::Informe:
        // Prints the grid registered for the window's function; without one, nothing happens.
        if (tInfocxGrid *info = Info_Grid_Funcion(); info && info->grid())
            Imprimir_cxGrid(info->grid(), QString(), false);
        break;
    }
}

void tFormTablaAuxiliar::closeEvent(QCloseEvent *evento)
{
    // The dialog is destroyed after the base close. When lookups are to be refreshed, the open
    // data set of the active window (if it is not this one) is re-read so its lists see the
    // table's changes. A failure is reported and the close continues. cerrada is emitted last,
    // which ends Mostrar_Modal's loop.
    tFormMdi::closeEvent(evento);
    m_dialogo.reset();
    if (m_refrescarLookups)
        if (tFormMdi *activa = Funcion_Activa(); activa && activa != this)
            if (tDataset *ds = activa->Dataset(); ds && ds->activo()) {
                try {
                    ds->Refrescar();
                } catch (...) {
                    Informar_Error_Actual();
                }
            }
    emit cerrada();
}

void Mostrar_Modal(tFormTablaAuxiliar *ventana)
{
    // Takes ownership, so the window is deleted when Mostrar_Modal returns. The loop is skipped
    // when show left the window hidden, because no close would then end it.
    std::unique_ptr<tFormTablaAuxiliar> propia(ventana);
    QEventLoop bucle;
    QObject::connect(ventana, &tFormTablaAuxiliar::cerrada, &bucle, &QEventLoop::quit);
    ventana->show();
    if (ventana->isVisible())
        bucle.exec();
}

// ---------------------------------------------------------------------------------------------
// Lookup list

tComboLookup::tComboLookup(QWidget *padre, int funcion, bool ofreceNuevos) : QComboBox(padre), m_funcion(funcion)
{
    // edicionLookup 2 never allows typing; 1 allows typing and creating new names; other values
    // allow typing only names of the list. With ofreceNuevos false, typing is never allowed.
    const int modo = Aspecto_Ventanas().edicionLookup;
    setEditable(ofreceNuevos && modo != 2);
    m_crear = ofreceNuevos && modo == 1;
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &tComboLookup::alCambiarIndice);
    alTextoNuevo = [](tComboLookup &lista) { Nuevo_Valor_Lookup(lista); };
    // The fill runs with signals blocked, so construction emits no claveCambiada.
    Recargar();
}

// The names are read from the open rows of the module's table, sorted without regard to case.
void tComboLookup::Recargar()
{
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *ds = datos ? datos->Dataset_De_Funcion(m_funcion) : nullptr;
    QVector<QPair<QString, qint64>> filas;
    if (ds) {
        try {
            // The table is opened if it is closed. A failure is reported and leaves only the rows
            // read so far.
            if (!ds->activo())
                ds->Abrir();
            const QList<tCampo *> campos = ds->Campos();
            const int nombre = campos.indexOf(ds->Buscar_Campo(TFormModuloDatos::Campo_Nombre(m_funcion)));
            const int clave = campos.indexOf(ds->Buscar_Campo(ds->campoClave()));
            // Rows are read only when both the name field and the key field are among the data
            // set's fields.
            for (int f = 0; nombre >= 0 && clave >= 0 && f < ds->Num_Registros(); ++f)
                filas.append({ds->Valor_En_Fila(f, nombre).toString(), ds->Valor_En_Fila(f, clave).toLongLong()});
        } catch (...) {
            Informar_Error_Actual();
        }
    }
    std::sort(filas.begin(), filas.end(), [](const auto &a, const auto &b) {
        return Comparar_Valores_Grid(a.first, b.first) < 0;
    });
    // The previous key survives the refill only if it is still listed; e.g. key 7 whose row is
    // gone gives index -1, clears the text and sets the key to 0, with no signal and no write to
    // the field.
    const qint64 anterior = m_clave;
    const QSignalBlocker bloqueo(this);
    clear();
    for (const auto &f : filas)
        addItem(f.first, f.second);
    const int indice = findData(anterior);
    setCurrentIndex(indice);
    if (indice < 0 && isEditable())
        setEditText(QString());
    m_clave = indice >= 0 ? anterior : 0;
}

qint64 tComboLookup::clave() const { return m_clave; }

void tComboLookup::fijarClave(qint64 clave)
{
    // Keys of 0 or less clear the choice. Index and text are set with signals blocked, then
    // alCambiarIndice runs once by hand so the bound field and claveCambiada follow exactly once.
    const int indice = clave > 0 ? findData(clave) : -1;
    {
        const QSignalBlocker bloqueo(this);
        setCurrentIndex(indice);
        if (isEditable())
            setEditText(indice >= 0 ? itemText(indice) : QString());
    }
    alCambiarIndice(indice);
}

qint64 tComboLookup::Clave_De_Nombre(const QString &nombre) const
{
    // Both sides go through Mayusculas before comparing. The first match wins, and 0 means no
    // match.
    for (int i = 0; i < count(); ++i)
        if (Mayusculas(itemText(i)) == Mayusculas(nombre))
            return itemData(i).toLongLong();
    return 0;
}

void tComboLookup::Enlazar_Campo(tDataset *dataset, const QString &campo)
{
    // Only stores the target; alCambiarIndice writes to it while that data set is editing.
    m_enlazado = dataset;
    m_campo = campo;
}

void tComboLookup::alCambiarIndice(int indice)
{
    // No item means key 0, and the bound field then gets null rather than 0. The field is written
    // on every call, but claveCambiada is sent only when the key changes.
    const qint64 nueva = indice >= 0 ? itemData(indice).toLongLong() : 0;
    const bool cambio = nueva != m_clave;
    m_clave = nueva;
    if (En_Edicion(m_enlazado) && !m_campo.isEmpty())
        if (tCampo *c = m_enlazado->Buscar_Campo(m_campo))
            c->fijarValor(nueva > 0 ? QVariant(nueva) : QVariant());
    if (cambio)
        emit claveCambiada(nueva);
}

void tComboLookup::Comprobar_Texto()
{
    // A listed name selects its key and empty text clears it. Other text either restores the
    // current name or goes to alTextoNuevo. m_comprobando stops a nested check while that handler
    // runs.
    if (!isEditable() || m_comprobando)
        return;
    const QString texto = currentText();
    const qint64 encontrada = Clave_De_Nombre(texto);
    if (encontrada > 0) {
        if (encontrada != m_clave)
            fijarClave(encontrada);
        return;
    }
    if (texto.isEmpty()) {
        fijarClave(0);
        return;
    }
    if (!m_crear) { // only the names of the list: the typing is undone
        // Setting the current key again resets the edit text to the current name.
        fijarClave(m_clave);
        return;
    }
    m_comprobando = true;
    if (alTextoNuevo)
        alTextoNuevo(*this);
    m_comprobando = false;
}

void tComboLookup::focusOutEvent(QFocusEvent *evento)
{
    QComboBox::focusOutEvent(evento);
    // Leaving the list for another control of the window; not its own drop-down, nor the
    // window losing the focus as a whole.
    if (evento->reason() != Qt::PopupFocusReason && evento->reason() != Qt::ActiveWindowFocusReason)
        Comprobar_Texto();
}

void tComboLookup::keyPressEvent(QKeyEvent *evento)
{
    // Read-only lists clear their key on Backspace or "." and consume the key. Editable lists
    // check the text on Enter and still pass the key to QComboBox.
    if (!isEditable() && (evento->key() == Qt::Key_Backspace || evento->text() == QLatin1String("."))) {
        fijarClave(0);
        return;
    }
    if (isEditable() && (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter))
        Comprobar_Texto();
    QComboBox::keyPressEvent(evento);
}

} // namespace vandolin

/*
 * Implements the shared record dialog. Poner_En_Modo opens the data set, takes the server lock for
 * an edit, puts the record into edit or insert, loads the bound controls and sets their read-only
 * state. OK (Aceptar) copies the controls into the fields, posts the record and writes the change
 * stamp, or runs ejecutarBorrado in delete mode. Each binding in m_enlaces keeps its control,
 * field name, kind and the text shown at load; cambiosPendientes compares against that text to
 * decide whether Cancel asks. m_cargando stops change tracking while fields load, and every close
 * through done or the destructor cancels a pending edit and releases the lock.
 */
#include "modules/EditarRegistroBase.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "modules/TablaAuxiliar.h"
#include "network/ConexionServidorCore.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vandolin {

namespace {

// The text of a text control; empty for other controls.
QString Texto_Control(const QWidget *control)
{
    // Lookup lists give no text here, so their changes are seen only through m_modificado.
    if (auto *e = qobject_cast<const QLineEdit *>(control))
        return e->text();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(control))
        return m->toPlainText();
    return QString();
}

} // namespace

bool En_Edicion(const tDataset *dataset)
{
    // A null data set counts as not being edited.
    return dataset && (dataset->estado() == tEstadoDataset::Edicion || dataset->estado() == tEstadoDataset::Insercion);
}

tFormEditarRegistroBase::tFormEditarRegistroBase(QWidget *propietario, int funcion, tDataset *dataset, tEstiloTitulo estilo)
    : tFormBase<QDialog>(propietario), m_funcion(funcion), m_dataset(dataset), m_estilo(estilo)
{
    setModal(true);
}

tFormEditarRegistroBase::~tFormEditarRegistroBase()
{
    // The edit is cancelled first and the lock dropped afterwards, so the record leaves edition
    // while it is still locked.
    cancelarEdicion();
    m_bloqueo.reset();
}

void tFormEditarRegistroBase::Agregar_Botones(QBoxLayout *principal)
{
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    m_aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_aceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_aceptar->setDefault(true);
    m_cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("BtnCancelar"));
    botones->addWidget(m_aceptar);
    botones->addWidget(m_cancelar);
    principal->addLayout(botones);
    // m_cerradoConOk is set only when Aceptar succeeds; from then on cambiosPendientes reports
    // nothing pending.
    connect(m_aceptar, &QPushButton::clicked, this, [this] {
        if (Aceptar()) {
            m_cerradoConOk = true;
            accept();
        }
    });
    // Cancel goes through the overridden reject, which asks before discarding changes.
    connect(m_cancelar, &QPushButton::clicked, this, &tFormEditarRegistroBase::reject);
}

// ---------------------------------------------------------------------------------------------
// Bound controls

void tFormEditarRegistroBase::Enlazar(QWidget *control, const QString &campo, tTipoControl tipo)
{
    // The loaded text stays empty until Cargar_Campos fills it in.
    m_enlaces.append({control, campo, tipo, QString()});
    // A text counts as changed while it differs from the text loaded (cambiosPendientes).
    const auto alCambiarTexto = [this] {
        if (!m_cargando)
            Refrescar_Aceptar();
    };
    // Text edits only refresh OK, since their changes are found by text comparison. A lookup's key
    // change sets m_modificado directly, because Texto_Control gives lists no text.
    if (auto *e = qobject_cast<QLineEdit *>(control))
        connect(e, &QLineEdit::textChanged, this, alCambiarTexto);
    else if (auto *m = qobject_cast<QPlainTextEdit *>(control))
        connect(m, &QPlainTextEdit::textChanged, this, alCambiarTexto);
    else if (auto *l = qobject_cast<tComboLookup *>(control))
        connect(l, &tComboLookup::claveCambiada, this, &tFormEditarRegistroBase::Marcar_Modificado);
}

void tFormEditarRegistroBase::Fijar_Editor_Nombre(QLineEdit *editor)
{
    m_nombre = editor;
    // This connection has no m_cargando check, so OK follows the name even while the fields load;
    // Ok_Posible reads this box.
    connect(editor, &QLineEdit::textChanged, this, &tFormEditarRegistroBase::Refrescar_Aceptar);
}

void tFormEditarRegistroBase::Cargar_Campos()
{
    // While this flag is set, the signals raised by setText and fijarClave mark nothing as
    // modified.
    m_cargando = true;
    for (tEnlace &e : m_enlaces) {
        tCampo *c = m_dataset->Buscar_Campo(e.campo);
        if (auto *l = qobject_cast<tComboLookup *>(e.control)) {
            // The list is reloaded before its key is set, so a key added since the last load can
            // be shown.
            l->Recargar();
            // A field missing from the data set loads as key 0 or as empty text.
            l->fijarClave(c ? c->comoEntero() : 0);
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(e.control)) {
            m->setPlainText(c ? c->comoTexto() : QString());
        } else if (auto *ed = qobject_cast<QLineEdit *>(e.control)) {
            QString texto = c ? c->comoTexto() : QString();
            // A date box shows the date alone, whatever time the field holds.
            if (e.tipo == tTipoControl::Fecha)
                texto = c && !c->esNulo() ? c->comoFecha().toString(Valores_Locale().formatoFechaQt) : QString();
            else if (e.tipo == tTipoControl::Moneda && c && !c->esNulo())
                texto = QString::number(c->comoMoneda().Real(), 'f', 2);
            // A currency field is shown with two decimals and a dot whatever the locale: 12.5
            // shows as "12.50".
            ed->setText(texto);
        }
        // The loaded text is read back from the control after it is set, so later comparisons are
        // against exactly what was shown.
        e.cargado = Texto_Control(e.control);
    }
    // The hook runs while the loading flag is still set, so its own control changes mark nothing
    // either.
    Al_Cargar_Campos();
    m_cargando = false;
}

void tFormEditarRegistroBase::Guardar_Campos()
{
    for (const tEnlace &e : qAsConst(m_enlaces)) {
        tCampo *c = m_dataset->Buscar_Campo(e.campo);
        // Bindings whose field the data set lacks are skipped.
        if (!c)
            continue;
        QVariant valor;
        if (auto *l = qobject_cast<tComboLookup *>(e.control)) {
            // A key of zero or less leaves the value null, so a cleared list writes a null field.
            if (l->clave() > 0)
                valor = l->clave();
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(e.control)) {
            const QString texto = m->toPlainText();
            // A memo is written only when its text differs from the field, with empty text stored
            // as null; the continue skips the shared comparison below.
            if (texto != c->comoTexto())
                c->fijarValor(texto.isEmpty() ? QVariant() : QVariant(texto));
            continue;
        } else if (auto *ed = qobject_cast<QLineEdit *>(e.control)) {
            const QString texto = ed->text().trimmed();
            switch (e.tipo) {
            // The trimmed text becomes whatever value Validar_Fecha yields for it.
            case tTipoControl::Fecha: valor = Validar_Fecha(texto, false).valor; break;
            case tTipoControl::Moneda:
                // Empty text stays null; text that tMoneda::De_Texto cannot read is stored as a
                // default tMoneda.
                if (!texto.isEmpty())
                    valor = QVariant::fromValue(tMoneda::De_Texto(texto).value_or(tMoneda()));
                break;
            case tTipoControl::Real:
                // Parsed with the default QLocale, so "1,5" reads as 1.5 under a comma-decimal
                // locale.
                if (!texto.isEmpty())
                    valor = QLocale().toDouble(texto);
                break;
            case tTipoControl::Entero:
                // Text that is not a whole number gives 0, as QString::toLongLong does on failure.
                if (!texto.isEmpty())
                    valor = texto.toLongLong();
                break;
            default:
                // Plain text is compared untrimmed with the field's text and written only when it
                // differs, with empty text stored as null.
                if (ed->text() != c->comoTexto())
                    c->fijarValor(ed->text().isEmpty() ? QVariant() : QVariant(ed->text()));
                continue;
            }
        }
        // Typed values are written only when they differ from the field, so unchanged fields stay
        // untouched.
        if (valor != c->valor())
            c->fijarValor(valor);
    }
    Al_Guardar_Campos();
}

void tFormEditarRegistroBase::fijarSoloLectura(bool valor)
{
    for (const tEnlace &e : qAsConst(m_enlaces)) {
        // Text boxes become read-only, so their text can still be selected; every other control is
        // disabled instead.
        if (auto *ed = qobject_cast<QLineEdit *>(e.control))
            ed->setReadOnly(valor);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(e.control))
            m->setReadOnly(valor);
        else
            e.control->setEnabled(!valor);
    }
    Al_Fijar_Solo_Lectura(valor);
}

// ---------------------------------------------------------------------------------------------
// OK state and the record's name

void tFormEditarRegistroBase::Marcar_Modificado()
{
    // Ignored while loading, so a key set by Cargar_Campos is not taken as a user change.
    if (m_cargando)
        return;
    m_modificado = true;
    Refrescar_Aceptar();
}

// By default OK needs a non-empty name; a dialog without a name box can never enable OK in edit or
// add mode.
bool tFormEditarRegistroBase::Ok_Posible() const { return m_nombre && !m_nombre->text().isEmpty(); }

// View and delete: OK closes (or deletes) at any time; edit and add: only with what a record needs.
void tFormEditarRegistroBase::Refrescar_Aceptar()
{
    // The button may not exist yet when this runs before Agregar_Botones, for example when the
    // name box changes.
    if (m_aceptar)
        m_aceptar->setEnabled(Modo_Editable() ? Ok_Posible() : true);
}

QString tFormEditarRegistroBase::Nombre_Registro() const
{
    // The name field is the module's own, as given by TFormModuloDatos::Campo_Nombre.
    tCampo *c = m_dataset ? m_dataset->Buscar_Campo(TFormModuloDatos::Campo_Nombre(m_funcion)) : nullptr;
    return c ? c->comoTexto() : QString();
}

// ---------------------------------------------------------------------------------------------
// Modes

QString tFormEditarRegistroBase::tituloModo(int modo) const
{
    // In the Registro style the singular name is lower-cased ("Edit pet"); the lookup style keeps
    // its capitals ("Edit Species"). View mode always lower-cases the module name.
    const bool registro = m_estilo == tEstiloTitulo::Registro;
    const QString singular = registro ? Nombre_Modulo_Singular(m_funcion).toLower() : Nombre_Modulo_Singular(m_funcion);
    switch (modo) {
    case ModoRegistro::Ver: return QStringLiteral("View ") + Nombre_Modulo(m_funcion).toLower();
    case ModoRegistro::Editar: return QStringLiteral("Edit ") + singular;
    case ModoRegistro::Anadir:
        // Add mode says "Copy" when copying, otherwise "Add" or "New" by style. Any mode value
        // other than 0, 1 or 2 gets the "Delete" caption.
        return (m_copiando ? QStringLiteral("Copy ") : registro ? QStringLiteral("Add ") : QStringLiteral("New ")) + singular;
    default: return QStringLiteral("Delete ") + singular;
    }
}

bool tFormEditarRegistroBase::Ejecutar_Modo(int modo, bool copia)
{
    // When the dialog is not shown, m_resultado can still be true after an immediate deletion.
    if (!Poner_En_Modo(modo, copia))
        return m_resultado;
    exec();
    return m_resultado;
}

bool tFormEditarRegistroBase::Poner_En_Modo(int modo, bool copia)
{
    m_modo = modo;
    // Every flag is reset on each call, so a reused dialog starts clean.
    m_resultado = m_modificado = m_cerradoConOk = false;
    // Any lock left from an earlier mode is dropped before a new one can be taken.
    m_bloqueo.reset();
    tDataset *ds = m_dataset;
    if (!ds)
        return false;
    // Only add mode can copy: a copy is made when asked for or when the data set itself copies on
    // add.
    m_copiando = modo == ModoRegistro::Anadir && (copia || ds->copiarAlAnadir());
    try {
        if (!Abrir_Registro(modo))
            return false;
        switch (modo) {
        case ModoRegistro::Ver: break;
        case ModoRegistro::Editar:
            // The lock is taken before Editar, so a refused lock leaves the record out of edition
            // and untouched.
            if (!bloquearRegistro())
                return false;
            ds->Editar();
            break;
        case ModoRegistro::Anadir: Insertar_Registro(*ds); break;
        default:
            // With VerRegBorrar off, the deletion runs at once without showing the dialog; false
            // is returned and Resultado() tells whether the record was deleted.
            if (!Opciones().VerRegBorrar) {
                m_resultado = ejecutarBorrado();
                return false;
            }
            break;
        }
        // The caption is set after the mode step, once m_copiando is known.
        setWindowTitle(tituloModo(modo));
    } catch (const tAbortarBd &) {
        cancelarEdicion();
        m_bloqueo.reset();
        return false;
    } catch (...) {
        cancelarEdicion();
        m_bloqueo.reset();
        Informar_Error_Actual(QStringLiteral("Error preparing the record"));
        return false;
    }
    // The controls load only after the record is in its mode, so they show the new or current
    // record.
    Cargar_Campos();
    fijarSoloLectura(!Modo_Editable());
    // Al_Preparar runs after loading, so it can replace loaded values (as the breed dialog does
    // with its starting species).
    Al_Preparar(modo);
    Refrescar_Aceptar();
    if (m_nombre && Modo_Editable())
        m_nombre->setFocus();
    else
        m_aceptar->setFocus();
    return true;
}

bool tFormEditarRegistroBase::Abrir_Registro(int)
{
    // The default never fails: it opens an inactive data set and leaves an active one as it is.
    if (!m_dataset->activo())
        m_dataset->Abrir();
    return true;
}

void tFormEditarRegistroBase::Insertar_Registro(tDataset &dataset)
{
    dataset.Insertar();
    Al_Insertar(dataset);
}

// ---------------------------------------------------------------------------------------------
// Record lock and change stamp of a server session

// Takes the server lock of the current record; single-user sessions take none.  A record that
// another user holds asks whether to retry (the data module's question for a locked record).
bool tFormEditarRegistroBase::bloquearRegistro()
{
    // Any earlier lock is released first; m_bloqueo is set only when a new lock is taken.
    m_bloqueo.reset();
    tDataset *ds = m_dataset;
    // Without a server session or a connection no lock is needed, and editing goes ahead.
    if (!Conectado_Servidor() || !ds || !ds->conexion())
        return true;
    // The lock is taken on the editable table when the data set names one, otherwise on its main
    // table.
    const QString tabla = ds->tablaEditable().isEmpty() ? ds->tabla() : ds->tablaEditable();
    try {
        // The key is read once, outside the retry loop; errors there reach the outer handler and
        // are reported.
        const qint64 clave = Clave_Actual(*ds);
        // The loop repeats until the lock is taken, another error occurs, or the answer to the
        // question is not Retry.
        for (;;) {
            try {
                m_bloqueo = std::make_unique<tBloqueoRegistroRed>(*ds->conexion(), tabla, clave);
                return true;
            } catch (const tErrorBd &e) {
                TFormModuloDatos *datos = FormModuloDatos();
                // Errors other than a refused lock, or a missing data module, are rethrown to the
                // outer handler, which reports them and returns false.
                if (e.Codigo() != CodigoErrorBd::RegistroBloqueado || !datos)
                    throw;
                // The lock of one record refused: the record-lock question, not the database one.
                const tErrorBd bloqueado(e.Mensaje(), CodigoErrorBd::RegistroBloqueado2);
                // The data module's answer decides: Retry tries the lock again, and any other
                // answer leaves the record unlocked.
                if (datos->Rutina_EditError(*ds, bloqueado) != tAccionError::Reintentar)
                    return false;
            }
        }
    } catch (...) {
        Informar_Error_Actual();
    }
    return false;
}

// The stamp is written for this dialog's module function.
void tFormEditarRegistroBase::Grabar_Sello_Red() { Grabar_Fecha_Modif_Red(m_funcion); }

// ---------------------------------------------------------------------------------------------
// OK, Cancel and deletion

bool tFormEditarRegistroBase::Aceptar()
{
    if (!m_dataset)
        return false;
    // View mode closes on OK without saving, and m_resultado stays false.
    if (m_modo == ModoRegistro::Ver)
        return true;
    if (m_modo == ModoRegistro::Borrar) {
        m_resultado = ejecutarBorrado();
        return m_resultado;
    }
    // Edit and add go on only with OK enabled and Validar passing; a false result keeps the dialog
    // open.
    if (!m_aceptar->isEnabled() || !Validar())
        return false;
    // A failed post (a duplicate name, a lock) is reported; the record stays in edition and
    // the dialog stays open, so that nothing typed is lost.
    try {
        // The order matters: controls into fields first, then the hook that writes the rest, then
        // the post.
        Guardar_Campos();
        Antes_De_Grabar(*m_dataset);
        Grabar_Registro(*m_dataset);
    } catch (const tAbortarBd &) {
        return false;
    } catch (...) {
        Informar_Error_Actual();
        return false;
    }
    // The result and the change stamp are set only after a successful post; Despues_De_Grabar
    // reports its own errors.
    m_resultado = true;
    Despues_De_Grabar();
    Grabar_Sello_Red();
    return true;
}

void tFormEditarRegistroBase::Grabar_Registro(tDataset &dataset) { dataset.Grabar(); }

bool tFormEditarRegistroBase::ejecutarBorrado()
{
    // There is nothing to delete in an empty data set; the lock is taken first, which single-user
    // sessions skip.
    if (!m_dataset || m_dataset->vacio() || !bloquearRegistro())
        return false;
    const bool borrado = Borrar_Registro();
    // The lock is released right after the attempt, whether or not the record was deleted.
    m_bloqueo.reset();
    if (borrado)
        Grabar_Sello_Red();
    return borrado;
}

bool tFormEditarRegistroBase::Borrar_Registro()
{
    tDataset *ds = m_dataset;
    if (!ds || ds->vacio())
        return false;
    // With the ConfirmarBorrar option set, a declined question cancels the deletion.
    if (Opciones().ConfirmarBorrar && !Confirmar_Borrar_Registro(Nombre_Registro()))
        return false;
    // The key is read before Borrar, while the deleted record is still the current one.
    const qint64 clave = Clave_Actual(*ds);
    try {
        ds->Borrar();
    } catch (const tAbortarBd &) {
        return false;
    } catch (...) {
        Informar_Error_Actual();
        return false;
    }
    Despues_De_Borrar(clave);
    return true;
}

bool tFormEditarRegistroBase::cambiosPendientes() const
{
    // Nothing counts as pending after a successful OK, in delete mode, or when the record is not
    // in edition.
    if (m_cerradoConOk || m_modo == ModoRegistro::Borrar || !En_Edicion(m_dataset))
        return false;
    // With Fijar_Preguntar_Con_Ok_Activo set, an enabled OK in edit or add mode counts as a
    // pending change.
    if (m_modificado || (m_preguntarConOk && Modo_Editable() && m_aceptar->isEnabled()))
        return true;
    // Text controls count as changed while they differ from their loaded text; lists compare empty
    // with empty.
    for (const tEnlace &e : m_enlaces)
        if (Texto_Control(e.control) != e.cargado)
            return true;
    return false;
}

void tFormEditarRegistroBase::reject()
{
    // A declined question keeps the dialog open with the edit intact.
    if (cambiosPendientes() && !Confirmar_Cancelar_Modificaciones())
        return;
    tFormBase<QDialog>::reject();
}

void tFormEditarRegistroBase::done(int resultado)
{
    // Every way of closing passes here, so a record left in edition is cancelled and its lock
    // released.
    cancelarEdicion();
    m_bloqueo.reset();
    tFormBase<QDialog>::done(resultado);
}

void tFormEditarRegistroBase::cancelarEdicion()
{
    if (!En_Edicion(m_dataset))
        return;
    try {
        // A failing cancel is reported instead of thrown, so closing goes on.
        m_dataset->Cancelar();
    } catch (...) {
        Informar_Error_Actual();
    }
}

} // namespace vandolin

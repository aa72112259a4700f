/*
 * A dialog that adds, overwrites, renames or deletes a stored table configuration record in a
 * tAlmacenConfig, depending on the mode set by the constructor. The element constructor opens in
 * save mode with an editable list of the names already stored for the element's user, form and
 * component. The record constructor opens for editing or deleting with a plain name field. On OK,
 * accept runs the mode's action and closes only when it succeeds, leaving the affected record's id
 * in m_id.
 */
#include "grids/EditarConfig.h"

#include "settings/Traductor.h"
#include "shell/Comun.h"
#include "shell/Interaccion.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Caps the typed name in both the combo's line edit and the plain name field.
constexpr int kLargoNombre = 100;   // the size of sNombre
const QString kTabla = QStringLiteral("Table configuration");

// Builds the window title from the mode, e.g. Editar gives "Edit " followed by kTabla in lower
// case; a value outside the switch falls back to kTabla itself.
QString Titulo_Modo(tModoEditarConfig modo)
{
    switch (modo) {
    case tModoEditarConfig::Guardar: return QStringLiteral("Add ") + Minusculas(kTabla);
    case tModoEditarConfig::Editar: return QStringLiteral("Edit ") + Minusculas(kTabla);
    case tModoEditarConfig::Borrar: return QStringLiteral("Delete ") + Minusculas(kTabla);
    }
    return kTabla;
}

} // namespace

TFormEditarConfig::TFormEditarConfig(tAlmacenConfig &almacen, const tElementoConfig &elemento, QWidget *padre)
    : QDialog(padre), m_almacen(almacen), m_elemento(elemento), m_modo(tModoEditarConfig::Guardar)
{
    construir();
    // Each item shows the stored name and carries the record id as data, which the activated
    // handler reads back to load that record's notes.
    for (const tRegistroConfig &r : m_almacen.Nombrados(elemento.usuario, elemento.form, elemento.componente))
        m_lista->addItem(r.clave.nombre, r.id);
    // Starts with nothing chosen and no text, so OK stays disabled until a name is picked or
    // typed.
    m_lista->setCurrentIndex(-1);
    m_lista->setEditText(QString());
    alCambiarNombre();
}

TFormEditarConfig::TFormEditarConfig(tAlmacenConfig &almacen, const tRegistroConfig &registro,
                                     tModoEditarConfig modo, QWidget *padre)
    : QDialog(padre), m_almacen(almacen), m_registro(registro), m_modo(modo)
{
    construir();
    m_nombre->setText(registro.clave.nombre);
    m_notas->setPlainText(registro.notas);
    // Deleting shows the record without letting it change; alCambiarNombre keeps OK enabled in
    // this mode.
    const bool soloLectura = modo == tModoEditarConfig::Borrar;
    m_nombre->setReadOnly(soloLectura);
    m_notas->setReadOnly(soloLectura);
    alCambiarNombre();
}

void TFormEditarConfig::construir()
{
    setObjectName(QStringLiteral("FormEditarConfig"));
    setWindowTitle(Titulo_Modo(m_modo));
    auto *formulario = new QFormLayout;
    // Only save mode creates m_lista and only the other modes create m_nombre; nombre() picks the
    // field by testing m_lista.
    if (m_modo == tModoEditarConfig::Guardar) {
        m_lista = new QComboBox(this);
        m_lista->setObjectName(QStringLiteral("luNombre"));
        m_lista->setEditable(true);
        // Typing a new name does not add it to the list; a record is made only when accept inserts
        // it.
        m_lista->setInsertPolicy(QComboBox::NoInsert);
        m_lista->lineEdit()->setMaxLength(kLargoNombre);
        connect(m_lista, &QComboBox::editTextChanged, this, &TFormEditarConfig::alCambiarNombre);
        // Choosing an existing name loads its notes, so they can be kept or edited before
        // overwriting.
        connect(m_lista, qOverload<int>(&QComboBox::activated), this, [this](int i) {
            if (const auto r = m_almacen.Leer(m_lista->itemData(i).toLongLong()))
                m_notas->setPlainText(r->notas);
        });
        formulario->addRow(etiqueta("LblNombre", "&Nombre:", m_lista), m_lista);
    } else {
        m_nombre = new QLineEdit(this);
        m_nombre->setObjectName(QStringLiteral("edNombre"));
        m_nombre->setMaxLength(kLargoNombre);
        connect(m_nombre, &QLineEdit::textChanged, this, &TFormEditarConfig::alCambiarNombre);
        formulario->addRow(etiqueta("LblNombre", "&Nombre:", m_nombre), m_nombre);
    }
    m_notas = new QPlainTextEdit(this);
    m_notas->setObjectName(QStringLiteral("mNotas"));
    formulario->addRow(etiqueta("LblNotas", "N&otas:", m_notas), m_notas);
    m_botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_botones->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnAceptar"));
    m_botones->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancelar"));
    connect(m_botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *disposicion = new QVBoxLayout(this);
    disposicion->addLayout(formulario);
    disposicion->addWidget(m_botones);
    // Runs after every widget and label has its object name.
    Traducir_Formulario(this);
}

QLabel *TFormEditarConfig::etiqueta(const char *nombre, const char *texto, QWidget *amigo)
{
    auto *l = new QLabel(QString::fromUtf8(texto), this);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setBuddy(amigo);
    return l;
}

QString TFormEditarConfig::nombre() const
{
    // Trimming makes a name of only spaces count as empty.
    return (m_lista ? m_lista->currentText() : m_nombre->text()).trimmed();
}

// OK only while there is a name (deleting needs none typed).
void TFormEditarConfig::alCambiarNombre()
{
    m_botones->button(QDialogButtonBox::Ok)->setEnabled(m_modo == tModoEditarConfig::Borrar || !nombre().isEmpty());
}

void TFormEditarConfig::accept()
{
    const QString n = nombre();
    bool hecho = false;
    switch (m_modo) {
    case tModoEditarConfig::Guardar:
        if (n.isEmpty())
            return;
        // A record already stored under the element's key for this name is overwritten after
        // confirmation; otherwise a new record is inserted.
        if (const auto existente = m_almacen.Buscar(m_elemento.Clave(n, true)))
            hecho = sobrescribir(*existente, n);
        else
            hecho = grabarNuevo(n);
        break;
    case tModoEditarConfig::Editar:
        hecho = grabarEdicion(n);
        break;
    case tModoEditarConfig::Borrar:
        // Deletion needs no check, and m_id reports which record went.
        m_almacen.Borrar(m_registro.id);
        m_id = m_registro.id;
        hecho = true;
        break;
    }
    // A declined overwrite or a clashing name returns false, so the dialog stays open for another
    // try.
    if (hecho)
        QDialog::accept();
}

bool TFormEditarConfig::grabarNuevo(const QString &n)
{
    tRegistroConfig r;
    r.clave = m_elemento.Clave(n, true);
    r.notas = m_notas->toPlainText();
    r.numCampos = m_elemento.numElementos();
    r.config = m_elemento.guardar();
    // A new record gets the same moment as both creation and modification time.
    r.fechaCreacion = r.fechaModif = QDateTime::currentDateTime();
    m_id = m_almacen.Insertar(r);
    return true;
}

// "No" keeps the dialog open on the name.
bool TFormEditarConfig::sobrescribir(tRegistroConfig existente, const QString &n)
{
    if (!Confirmar(windowTitle(),
                   QStringLiteral("The table configuration is going to be saved in the following record:\r\r\"%1\"\r\r"
                                  "Do you want to overwrite it?")
                       .arg(n))) {
        m_lista->setFocus();
        return false;
    }
    // The item count and config are taken again from the current element, replacing what the
    // record held.
    existente.clave.nombre = n;
    existente.notas = m_notas->toPlainText();
    existente.numCampos = m_elemento.numElementos();
    existente.config = m_elemento.guardar();
    existente.fechaModif = QDateTime::currentDateTime();
    m_almacen.Grabar(existente);
    m_id = existente.id;
    return true;
}

// A new name must not be that of another named layout of the same table.
bool TFormEditarConfig::grabarEdicion(const QString &n)
{
    if (n.isEmpty())
        return false;
    tClaveConfig clave = m_registro.clave;
    clave.nombre = n;
    // The clash counts only for a different id, so saving under the record's own name is allowed.
    if (const auto otro = m_almacen.Buscar(clave); otro && otro->id != m_registro.id) {
        Avisar(windowTitle(), QStringLiteral("There is already a table configuration named \"%1\".").arg(n),
               TipoAviso::Advertencia);
        m_nombre->setFocus();
        return false;
    }
    // Editing changes only the name, notes and modification time; the stored layout and item count
    // stay as they were.
    m_registro.clave.nombre = n;
    m_registro.notas = m_notas->toPlainText();
    m_registro.fechaModif = QDateTime::currentDateTime();
    m_almacen.Grabar(m_registro);
    m_id = m_registro.id;
    return true;
}

} // namespace vandolin

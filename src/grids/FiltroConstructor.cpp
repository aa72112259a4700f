/*
 * Implements the grid filter builder dialog and the filter box that shows a grid's filter. The
 * free functions list a model's filterable fields and turn typed text into values of a field's
 * type and back again. tConstructorFiltro shows a tCriterioFiltro as a QTreeWidget of group rows
 * and condition rows whose editors are item widgets. fijarCriterio loads the tree through
 * cargarNodo, and Leer_Criterio reads it back through leerNodo; OK and Apply store the result in
 * m_criterio only when every value can be read. tCajaFiltro reaches its criterion only through the
 * callbacks set by Enlazar, and rereads it in Actualizar after each change it writes.
 */
#include "grids/FiltroConstructor.h"

#include "shell/Comun.h"
#include "shell/Interaccion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Used both as the dialog's window title and as the title of the warning shown when a value cannot
// be read.
const QString kTitulo = QStringLiteral("Filter builder");

// Kinds of the builder's rows, kept in the first column's user role.
constexpr int kRolTipo = Qt::UserRole;
// Group rows carry this tag; leerNodo and grupoDe read any row without it as a condition.
const QString kGrupo = QStringLiteral("grupo");
const QString kCondicion = QStringLiteral("condicion");

// Columns of the builder's tree.
enum { ColCampo = 0, ColOperador = 1, ColValor = 2, ColValor2 = 3 };

// The operator combo lists the operators in this order, with each entry's data set to the enum's
// int. Fijar_Condicion finds an operator by that data, so an operator left out here leaves the
// combo with no selection.
const tOperadorFiltro kOperadores[] = {
    tOperadorFiltro::Igual,     tOperadorFiltro::Distinto,   tOperadorFiltro::Menor,
    tOperadorFiltro::MenorIgual, tOperadorFiltro::Mayor,     tOperadorFiltro::MayorIgual,
    tOperadorFiltro::Como,      tOperadorFiltro::NoComo,     tOperadorFiltro::Entre,
    tOperadorFiltro::NoEntre,   tOperadorFiltro::EnLista,    tOperadorFiltro::NoEnLista,
    tOperadorFiltro::EsNulo,    tOperadorFiltro::NoEsNulo};

// Money is tested by its registered metatype id, because it is not one of the built-in type ids
// switched on in Texto_Valor_Filtro.
bool esMoneda(const QVariant &v) { return v.userType() == qMetaTypeId<tMoneda>(); }

// A tModeloGrid answers this itself. Other models are searched through the header's
// RolNombreCampo, ignoring case, and the first match wins; -1 when there is no model or no match.
int Columna_De_Campo(const QAbstractItemModel *modelo, const QString &campo)
{
    if (!modelo)
        return -1;
    if (auto *grid = qobject_cast<const tModeloGrid *>(modelo))
        return grid->Columna_De_Campo(campo);
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal, RolNombreCampo).toString().compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString Mensaje_Valor(const QString &texto, const tCampoFiltro &campo)
{
    // Quotes the text as it was passed in, before trimming, along with the field's caption.
    return QStringLiteral("\"%1\" is not a valid value for the field \"%2\".").arg(texto, campo.titulo);
}

// A value from a validation of the common checks, or from the ISO forms the data layer reads.
bool Leer_Por_Validacion(const ResultadoValidacion &r, const QString &texto, tTipoCampo tipo, QVariant &valor)
{
    // When the validator accepted a non-empty value, its parsed value is converted to the field's
    // type. Otherwise the raw text is converted directly, and it counts only if that yields a
    // valid variant.
    if (r.valido && !r.vacio && r.valor.isValid())
        return Convertir_Valor(r.valor, tipo, valor);
    return Convertir_Valor(texto, tipo, valor) && valor.isValid();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fields, operators and values

QVector<tCampoFiltro> Campos_Filtro(const QAbstractItemModel *modelo)
{
    QVector<tCampoFiltro> campos;
    if (!modelo)
        return campos;
    // Grid columns are skipped when they cannot be filtered or hold blobs. The caption comes from
    // the display header, and the column's list items are copied so that image-combo values can be
    // typed by their description.
    if (auto *grid = qobject_cast<const tModeloGrid *>(modelo)) {
        for (int c = 0; c < grid->columnas().size(); ++c) {
            const tColumnaGrid &col = grid->columna(c);
            if (!grid->sePuedeFiltrar(c) || col.tipo == tTipoCampo::Blob)
                continue;
            campos.push_back({col.nombreCampo, grid->headerData(c, Qt::Horizontal).toString(), col.tipo, col.elementos});
        }
        return campos;
    }
    // Other models give no types, so each column with a non-empty field name is offered as text
    // with no list items.
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const QString campo = modelo->headerData(c, Qt::Horizontal, RolNombreCampo).toString();
        if (!campo.isEmpty())
            campos.push_back({campo, modelo->headerData(c, Qt::Horizontal).toString(), tTipoCampo::Texto, {}});
    }
    return campos;
}

QString Titulo_Campo(const QAbstractItemModel *modelo, const QString &campo)
{
    const int c = Columna_De_Campo(modelo, campo);
    const QString titulo = c >= 0 ? modelo->headerData(c, Qt::Horizontal).toString() : QString();
    // Falls back to the field name when there is no column or the header is empty.
    return titulo.isEmpty() ? campo : titulo;
}

QString Texto_Operador(tOperadorFiltro operador)
{
    switch (operador) {
    case tOperadorFiltro::Igual: return QStringLiteral("equals");
    case tOperadorFiltro::Distinto: return QStringLiteral("does not equal");
    case tOperadorFiltro::Menor: return QStringLiteral("is less than");
    case tOperadorFiltro::MenorIgual: return QStringLiteral("is less than or equal to");
    case tOperadorFiltro::Mayor: return QStringLiteral("is greater than");
    case tOperadorFiltro::MayorIgual: return QStringLiteral("is greater than or equal to");
    case tOperadorFiltro::Como: return QStringLiteral("is like");
    case tOperadorFiltro::NoComo: return QStringLiteral("is not like");
    case tOperadorFiltro::Entre: return QStringLiteral("is between");
    case tOperadorFiltro::NoEntre: return QStringLiteral("is not between");
    case tOperadorFiltro::EnLista: return QStringLiteral("is any of");
    case tOperadorFiltro::NoEnLista: return QStringLiteral("is none of");
    case tOperadorFiltro::EsNulo: return QStringLiteral("is blank");
    case tOperadorFiltro::NoEsNulo: return QStringLiteral("is not blank");
    }
    // Reached only for a value outside the enumeration; it gives an empty caption.
    return QString();
}

// Example: Igual gives 1, Entre gives 2, EsNulo gives 0 and EnLista gives -1; ajustarValores,
// Fijar_Condicion and leerNodo all branch on these four results.
int Valores_Operador(tOperadorFiltro operador)
{
    switch (operador) {
    case tOperadorFiltro::EsNulo: case tOperadorFiltro::NoEsNulo: return 0;
    case tOperadorFiltro::Entre: case tOperadorFiltro::NoEntre: return 2;
    case tOperadorFiltro::EnLista: case tOperadorFiltro::NoEnLista: return -1;
    default: return 1;
    }
}

bool Leer_Valor_Filtro(const QString &texto, const tCampoFiltro &campo, QVariant &valor, QString &error)
{
    const QString limpio = texto.trimmed();
    valor = QVariant();
    error.clear();
    // List items come first: the trimmed text matches an item's description or its value's text,
    // ignoring case. A match that cannot be converted falls through to parsing by type.
    for (const tElementoColumna &e : campo.elementos)
        if (e.descripcion.compare(limpio, Qt::CaseInsensitive) == 0
            || e.valor.toString().compare(limpio, Qt::CaseInsensitive) == 0) {
            if (Convertir_Valor(e.valor, campo.tipo, valor))
                return true;
        }
    bool ok = false;
    switch (campo.tipo) {
    // Text fields never fail, not even on an empty string, so leerNodo has to check for empty
    // values itself.
    case tTipoCampo::Texto:
    case tTipoCampo::Memo:
        valor = texto; // texts as typed (a like pattern keeps its spaces, % and _)
        return true;
    // Dates and date-times go through the same date validator, and the result is then converted to
    // the field's own type.
    case tTipoCampo::Fecha:
        ok = !limpio.isEmpty() && Leer_Por_Validacion(Validar_Fecha(limpio, true), limpio, campo.tipo, valor);
        break;
    case tTipoCampo::FechaHora:
        ok = !limpio.isEmpty() && Leer_Por_Validacion(Validar_Fecha(limpio, true), limpio, campo.tipo, valor);
        break;
    case tTipoCampo::Hora:
        ok = !limpio.isEmpty() && Leer_Por_Validacion(Validar_Hora(limpio), limpio, campo.tipo, valor);
        break;
    case tTipoCampo::Entero:
    case tTipoCampo::AutoIncremento:
        ok = !limpio.isEmpty() && Leer_Por_Validacion(Validar_Entero(limpio), limpio, campo.tipo, valor);
        break;
    case tTipoCampo::Real:
        ok = !limpio.isEmpty() && Leer_Por_Validacion(Validar_Real(limpio), limpio, campo.tipo, valor);
        break;
    // Money is parsed only by tMoneda::De_Texto; when it gives no value, the failure branch below
    // runs.
    case tTipoCampo::Moneda:
        if (const auto m = tMoneda::De_Texto(limpio)) {
            valor = QVariant::fromValue(*m);
            ok = true;
        }
        break;
    // Flags take yes/true/1 or no/false/0 in any letter case. Anything else is an error, including
    // an empty string.
    case tTipoCampo::Booleano: {
        const QString t = limpio.toLower();
        if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("1"))
            valor = true, ok = true;
        else if (t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("0"))
            valor = false, ok = true;
        break;
    }
    // Blob fields are never readable and always end with the error message.
    case tTipoCampo::Blob:
        break;
    }
    // Every failure clears the value, so the caller never receives a partial result, and builds
    // the message from the untrimmed text.
    if (!ok) {
        valor = QVariant();
        error = Mensaje_Valor(texto, campo);
    }
    return ok;
}

QString Texto_Valor_Filtro(const QVariant &valor, const tCampoFiltro &campo)
{
    // Both an invalid and a null variant show as an empty box.
    if (!valor.isValid() || valor.isNull())
        return QString();
    // A value that matches a list item, once converted to the field's type, shows as that item's
    // description, which Leer_Valor_Filtro reads back.
    for (const tElementoColumna &e : campo.elementos) {
        QVariant v;
        if (Convertir_Valor(e.valor, campo.tipo, v) && v == valor)
            return e.descripcion;
    }
    const ValoresLocale &locale = Valores_Locale();
    // Money is checked before the switch on type id, which has no case for it.
    if (esMoneda(valor))
        return valor.value<tMoneda>().Texto();
    switch (valor.typeId()) {
    case QMetaType::QDate: return valor.toDate().toString(locale.formatoFechaQt);
    // A date-time at midnight shows as a date in the locale format. Any other time uses a fixed
    // year-month-day form with seconds, so the time part is kept.
    case QMetaType::QDateTime: {
        const QDateTime d = valor.toDateTime();
        return d.time() == QTime(0, 0) ? d.date().toString(locale.formatoFechaQt)
                                       : d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QTime: return valor.toTime().toString(locale.formatoHoraCorta);
    // Up to 15 significant digits with the locale's decimal mark, so a reloaded real keeps its
    // precision when it is read back.
    case QMetaType::Double: return locale.locale.toString(valor.toDouble(), 'g', 15);
    // These words lower-case to "yes" and "no", which Leer_Valor_Filtro accepts.
    case QMetaType::Bool: return valor.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    default: return valor.toString();
    }
}

QString Texto_Caja_Filtro(const tCriterioFiltro &criterio, const QAbstractItemModel *modelo)
{
    if (criterio.vacio())
        return QString();
    // Field names in the criterion's text are replaced by the model's captions through
    // Titulo_Campo.
    return criterio.Texto([modelo](const QString &campo) { return Titulo_Campo(modelo, campo); });
}

// ---------------------------------------------------------------------------------------------
// The builder

tConstructorFiltro::tConstructorFiltro(const QVector<tCampoFiltro> &campos, QWidget *padre)
    : QDialog(padre), m_campos(campos), m_arbol(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("FormConstructorFiltro"));
    setWindowTitle(kTitulo);
    resize(640, 360);
    m_arbol->setObjectName(QStringLiteral("ArbolFiltro"));
    // Condition rows use all four columns. Group rows use only ColCampo, for their join combo.
    m_arbol->setColumnCount(4);
    m_arbol->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Operator"), QStringLiteral("Value"),
                              QStringLiteral("and")});
    m_arbol->setRootIsDecorated(true);
    m_arbol->setSelectionMode(QAbstractItemView::SingleSelection);
    m_arbol->header()->setStretchLastSection(false);
    m_arbol->setColumnWidth(ColCampo, 190);
    m_arbol->setColumnWidth(ColOperador, 180);
    m_arbol->setColumnWidth(ColValor, 140);
    m_arbol->setColumnWidth(ColValor2, 100);

    auto *agregarCondicion = new QPushButton(QStringLiteral("Add &condition"), this);
    agregarCondicion->setObjectName(QStringLiteral("BtnAgregarCondicion"));
    auto *agregarGrupo = new QPushButton(QStringLiteral("Add &group"), this);
    agregarGrupo->setObjectName(QStringLiteral("BtnAgregarGrupo"));
    auto *quitar = new QPushButton(QStringLiteral("&Remove"), this);
    quitar->setObjectName(QStringLiteral("BtnQuitar"));
    connect(agregarCondicion, &QPushButton::clicked, this, [this] { Agregar_Condicion(); });
    connect(agregarGrupo, &QPushButton::clicked, this, [this] { Agregar_Grupo(); });
    // Acts on the selected row; nothing happens when no row is selected.
    connect(quitar, &QPushButton::clicked, this, [this] { Quitar_Elemento(m_arbol->currentItem()); });

    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    botones->setObjectName(QStringLiteral("Botones"));
    // OK goes to the overridden accept, which closes only after a successful read.
    connect(botones, &QDialogButtonBox::accepted, this, &tConstructorFiltro::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &tConstructorFiltro::reject);
    // Apply reads and stores the criterion the same way, then emits it while the dialog stays
    // open; a failed read shows the warning and emits nothing.
    connect(botones->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] {
        if (validarYGuardar())
            emit aplicado(m_criterio);
    });

    auto *edicion = new QHBoxLayout;
    edicion->addWidget(agregarCondicion);
    edicion->addWidget(agregarGrupo);
    edicion->addWidget(quitar);
    edicion->addStretch();
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(m_arbol);
    principal->addLayout(edicion);
    principal->addWidget(botones);

    // The tree always starts with one root group (And, not negated) as top-level item 0. grupoRaiz
    // and Quitar_Elemento rely on that row.
    nuevoGrupo(nullptr, tEnlaceFiltro::Y, false);
}

const tCampoFiltro *tConstructorFiltro::campoDe(const QString &campo) const
{
    // Linear search that ignores case. The pointer returned points into m_campos and stays valid
    // while m_campos is unchanged.
    for (const tCampoFiltro &c : m_campos)
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QTreeWidgetItem *tConstructorFiltro::grupoRaiz() const { return m_arbol->topLevelItem(0); }

QTreeWidgetItem *tConstructorFiltro::nuevoGrupo(QTreeWidgetItem *padre, tEnlaceFiltro enlace, bool negado)
{
    // A null parent makes a top-level row, which is how root groups are created.
    auto *item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(m_arbol);
    item->setData(ColCampo, kRolTipo, kGrupo);
    item->setFirstColumnSpanned(false);
    auto *combo = new QComboBox(m_arbol);
    combo->setObjectName(QStringLiteral("CbEnlace"));
    // The order of these entries is the encoding index = (Or ? 1 : 0) + (negated ? 2 : 0). For
    // example, "Not or" is index 3, which leerNodo decodes as Or (3 % 2 == 1) and negated (3 >=
    // 2).
    combo->addItems({QStringLiteral("And"), QStringLiteral("Or"), QStringLiteral("Not and"), QStringLiteral("Not or")});
    combo->setToolTip(QStringLiteral("How the conditions of this group are joined"));
    m_arbol->setItemWidget(item, ColCampo, combo);
    Fijar_Enlace(item, enlace, negado);
    item->setExpanded(true);
    if (padre)
        padre->setExpanded(true);
    return item;
}

QTreeWidgetItem *tConstructorFiltro::nuevaCondicion(QTreeWidgetItem *padre)
{
    // padre must be a non-null group row; it is used without a check below.
    auto *item = new QTreeWidgetItem(padre);
    item->setData(ColCampo, kRolTipo, kCondicion);
    auto *campo = new QComboBox(m_arbol);
    campo->setObjectName(QStringLiteral("CbCampo"));
    for (const tCampoFiltro &c : std::as_const(m_campos))
        campo->addItem(c.titulo, c.campo);
    auto *operador = new QComboBox(m_arbol);
    operador->setObjectName(QStringLiteral("CbOperador"));
    for (tOperadorFiltro o : kOperadores)
        operador->addItem(Texto_Operador(o), int(o));
    auto *valor = new QLineEdit(m_arbol);
    valor->setObjectName(QStringLiteral("EdValor"));
    auto *valor2 = new QLineEdit(m_arbol);
    valor2->setObjectName(QStringLiteral("EdValor2"));
    m_arbol->setItemWidget(item, ColCampo, campo);
    m_arbol->setItemWidget(item, ColOperador, operador);
    m_arbol->setItemWidget(item, ColValor, valor);
    m_arbol->setItemWidget(item, ColValor2, valor2);
    connect(operador, &QComboBox::currentIndexChanged, this, [this, item] { ajustarValores(item); });
    // Called once here so that a new row starts with editors that match the default first
    // operator.
    ajustarValores(item);
    padre->setExpanded(true);
    return item;
}

void tConstructorFiltro::ajustarValores(QTreeWidgetItem *fila)
{
    auto *operador = qobject_cast<QComboBox *>(m_arbol->itemWidget(fila, ColOperador));
    auto *valor = qobject_cast<QLineEdit *>(m_arbol->itemWidget(fila, ColValor));
    auto *valor2 = qobject_cast<QLineEdit *>(m_arbol->itemWidget(fila, ColValor2));
    if (!operador || !valor || !valor2)
        return;
    // 0 disables both boxes, 1 enables the first, 2 enables both, and -1 enables the first with a
    // hint to separate values by semicolons.
    const int n = Valores_Operador(tOperadorFiltro(operador->currentData().toInt()));
    valor->setEnabled(n != 0);
    valor2->setEnabled(n == 2);
    valor->setPlaceholderText(n == -1 ? QStringLiteral("values separated by ;") : QString());
}

QTreeWidgetItem *tConstructorFiltro::grupoDe(QTreeWidgetItem *item) const
{
    // No row selected means the root. A group row is its own group, and a condition row belongs to
    // its parent.
    if (!item)
        return grupoRaiz();
    return item->data(ColCampo, kRolTipo).toString() == kGrupo ? item : item->parent();
}

QTreeWidgetItem *tConstructorFiltro::Agregar_Condicion(QTreeWidgetItem *grupo)
{
    // An explicit group takes precedence over the selection, and the new row becomes the current
    // one.
    QTreeWidgetItem *item = nuevaCondicion(grupo ? grupo : grupoDe(m_arbol->currentItem()));
    m_arbol->setCurrentItem(item);
    return item;
}

QTreeWidgetItem *tConstructorFiltro::Agregar_Grupo(QTreeWidgetItem *grupo)
{
    // Nested groups start as Or, unlike the root's And.
    QTreeWidgetItem *nuevo = nuevoGrupo(grupo ? grupo : grupoDe(m_arbol->currentItem()), tEnlaceFiltro::O, false);
    // A new group starts with one condition to fill in.
    nuevaCondicion(nuevo);
    m_arbol->setCurrentItem(nuevo);
    return nuevo;
}

void tConstructorFiltro::Quitar_Elemento(QTreeWidgetItem *elemento)
{
    if (!elemento)
        return;
    // The root group stays; removing it empties it.
    if (elemento == grupoRaiz()) {
        // takeChildren detaches the child rows, and qDeleteAll then deletes them, so the root row
        // itself stays in place.
        qDeleteAll(elemento->takeChildren());
        return;
    }
    // Deleting a QTreeWidgetItem removes it from the tree together with its children.
    delete elemento;
}

void tConstructorFiltro::Fijar_Condicion(QTreeWidgetItem *fila, const QString &campo, tOperadorFiltro operador,
                                         const QStringList &valores)
{
    auto *cbCampo = qobject_cast<QComboBox *>(m_arbol->itemWidget(fila, ColCampo));
    auto *cbOperador = qobject_cast<QComboBox *>(m_arbol->itemWidget(fila, ColOperador));
    auto *valor = qobject_cast<QLineEdit *>(m_arbol->itemWidget(fila, ColValor));
    auto *valor2 = qobject_cast<QLineEdit *>(m_arbol->itemWidget(fila, ColValor2));
    if (!cbCampo || !cbOperador || !valor || !valor2)
        return;
    int i = -1;
    // The first entry whose data equals the field name, ignoring case, is selected.
    for (int k = 0; k < cbCampo->count() && i < 0; ++k)
        if (cbCampo->itemData(k).toString().compare(campo, Qt::CaseInsensitive) == 0)
            i = k;
    if (i < 0) {
        // A field the model no longer offers is kept by name so that nothing is lost.
        cbCampo->addItem(campo, campo);
        i = cbCampo->count() - 1;
    }
    cbCampo->setCurrentIndex(i);
    cbOperador->setCurrentIndex(cbOperador->findData(int(operador)));
    const int n = Valores_Operador(operador);
    // List operators join their values with "; ". leerNodo splits that text on ';' and trims each
    // part, so the values can be read back.
    valor->setText(n == -1 ? valores.join(QStringLiteral("; ")) : valores.value(0));
    valor2->setText(n == 2 ? valores.value(1) : QString());
    // Called directly because setCurrentIndex emits no change when the operator was already
    // selected.
    ajustarValores(fila);
}

void tConstructorFiltro::Fijar_Enlace(QTreeWidgetItem *grupo, tEnlaceFiltro enlace, bool negado)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_arbol->itemWidget(grupo, ColCampo)))
        combo->setCurrentIndex((enlace == tEnlaceFiltro::Y ? 0 : 1) + (negado ? 2 : 0));
}

void tConstructorFiltro::fijarCriterio(const tCriterioFiltro &criterio)
{
    // Cancel leaves criterio() returning this input; only a successful OK or Apply replaces it.
    m_criterio = criterio;
    m_arbol->clear();
    const tNodoFiltro &raiz = criterio.raiz;
    // A group at the root becomes the root row. A single condition at the root is wrapped in an
    // And group, keeping the invariant that the root row is a group.
    if (raiz.esGrupo()) {
        QTreeWidgetItem *item = nuevoGrupo(nullptr, raiz.enlace, raiz.negado);
        for (const tNodoFiltro &h : raiz.hijos)
            cargarNodo(item, h);
    } else {
        cargarNodo(nuevoGrupo(nullptr, tEnlaceFiltro::Y, false), raiz);
    }
    m_arbol->expandAll();
}

void tConstructorFiltro::cargarNodo(QTreeWidgetItem *padre, const tNodoFiltro &nodo)
{
    if (nodo.esGrupo()) {
        QTreeWidgetItem *grupo = nuevoGrupo(padre, nodo.enlace, nodo.negado);
        for (const tNodoFiltro &h : nodo.hijos)
            cargarNodo(grupo, h);
        return;
    }
    // A field the dialog does not offer is shown as plain text under its own name, and
    // Fijar_Condicion adds it to the field combo.
    const tCampoFiltro *campo = campoDe(nodo.campo);
    const tCampoFiltro anonimo{nodo.campo, nodo.campo, tTipoCampo::Texto, {}};
    QStringList textos;
    for (const QVariant &v : nodo.valores)
        textos << Texto_Valor_Filtro(v, campo ? *campo : anonimo);
    Fijar_Condicion(nuevaCondicion(padre), nodo.campo, nodo.operador, textos);
}

bool tConstructorFiltro::leerNodo(QTreeWidgetItem *item, tNodoFiltro &nodo, QString &error) const
{
    // Reads groups recursively; the first child that fails stops the read and keeps that child's
    // message in error.
    if (item->data(ColCampo, kRolTipo).toString() == kGrupo) {
        const auto *combo = qobject_cast<QComboBox *>(m_arbol->itemWidget(item, ColCampo));
        // A group with no combo is read as index 0, that is And and not negated.
        const int indice = combo ? combo->currentIndex() : 0;
        std::vector<tNodoFiltro> hijos;
        for (int i = 0; i < item->childCount(); ++i) {
            tNodoFiltro hijo;
            if (!leerNodo(item->child(i), hijo, error))
                return false;
            hijos.push_back(hijo);
        }
        nodo = tNodoFiltro::Grupo(indice % 2 == 0 ? tEnlaceFiltro::Y : tEnlaceFiltro::O, std::move(hijos), indice >= 2);
        return true;
    }
    const auto *cbCampo = qobject_cast<QComboBox *>(m_arbol->itemWidget(item, ColCampo));
    const auto *cbOperador = qobject_cast<QComboBox *>(m_arbol->itemWidget(item, ColOperador));
    const auto *valor = qobject_cast<QLineEdit *>(m_arbol->itemWidget(item, ColValor));
    const auto *valor2 = qobject_cast<QLineEdit *>(m_arbol->itemWidget(item, ColValor2));
    if (!cbCampo || cbCampo->currentIndex() < 0) {
        error = QStringLiteral("Choose the field of every condition.");
        return false;
    }
    const QString nombre = cbCampo->currentData().toString();
    const tCampoFiltro *encontrado = campoDe(nombre);
    // A field that is not offered is read as text.
    const tCampoFiltro campo = encontrado ? *encontrado : tCampoFiltro{nombre, nombre, tTipoCampo::Texto, {}};
    const auto operador = tOperadorFiltro(cbOperador->currentData().toInt());
    const int n = Valores_Operador(operador);
    QStringList escritos;
    // For example, "1; 2;;3" splits into "1", " 2" and "3", because empty parts are skipped; each
    // part is trimmed before it is read.
    if (n == -1)
        escritos = valor->text().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    else if (n >= 1)
        escritos << valor->text();
    if (n == 2)
        escritos << valor2->text();
    // A list needs at least one value. Operators that take no values produce an empty list here
    // and pass through.
    if (n == -1 && escritos.isEmpty()) {
        error = QStringLiteral("The condition on \"%1\" needs at least one value.").arg(campo.titulo);
        return false;
    }
    QVariantList valores;
    QStringList textos;
    for (const QString &escrito : std::as_const(escritos)) {
        const bool esTexto = campo.tipo == tTipoCampo::Texto || campo.tipo == tTipoCampo::Memo;
        // Empty values are rejected for every type except text, where an empty string is a valid
        // comparison value.
        if (!esTexto && escrito.trimmed().isEmpty()) {
            error = QStringLiteral("The condition on \"%1\" needs a value.").arg(campo.titulo);
            return false;
        }
        QVariant leido;
        // Single values are passed untrimmed, so a text pattern keeps its spaces; for other types
        // Leer_Valor_Filtro trims them itself.
        if (!Leer_Valor_Filtro(n == -1 ? escrito.trimmed() : escrito, campo, leido, error))
            return false;
        valores << leido;
        // Image-combo values show their description in the filter text.
        textos << (campo.elementos.isEmpty() ? QString() : Texto_Valor_Filtro(leido, campo));
    }
    // Without list items, the empty placeholder texts are dropped, so the condition carries no
    // texts at all.
    if (campo.elementos.isEmpty())
        textos.clear();
    nodo = tNodoFiltro::Condicion(campo.campo, operador, valores, textos);
    return true;
}

bool tConstructorFiltro::Leer_Criterio(tCriterioFiltro &criterio, QString &error) const
{
    tNodoFiltro raiz;
    if (!grupoRaiz() || !leerNodo(grupoRaiz(), raiz, error))
        return false;
    // Starts from a default criterion, so only the tree and the active flag are set; nothing else
    // from m_criterio carries over.
    criterio = tCriterioFiltro();
    criterio.raiz = raiz;
    criterio.activo = true;
    return true;
}

bool tConstructorFiltro::validarYGuardar()
{
    tCriterioFiltro leido;
    QString error;
    // On failure the warning shows the first unreadable value, and both m_criterio and the typed
    // rows stay as they were.
    if (!Leer_Criterio(leido, error)) {
        Avisar(kTitulo, error, TipoAviso::Advertencia);
        return false;
    }
    m_criterio = leido;
    return true;
}

void tConstructorFiltro::accept()
{
    if (validarYGuardar())
        QDialog::accept();
}

bool Abrir_Constructor_Filtro(tModeloGrid &modelo, QWidget *padre)
{
    // The snapshot is compared at the end, so a filter set through Apply and then cancelled still
    // counts as a change.
    const tCriterioFiltro antes = modelo.filtro();
    tConstructorFiltro dialogo(Campos_Filtro(&modelo), padre);
    dialogo.fijarCriterio(antes);
    // Apply sets the model's filter at once. The connection ends when the dialog on the stack is
    // destroyed.
    QObject::connect(&dialogo, &tConstructorFiltro::aplicado, &modelo,
                     [&modelo](const tCriterioFiltro &c) { modelo.fijarFiltro(c); });
    // After OK the filter is set only if it differs from the model's current one, which avoids a
    // second update after an Apply.
    if (dialogo.exec() == QDialog::Accepted && dialogo.criterio() != modelo.filtro())
        modelo.fijarFiltro(dialogo.criterio());
    return modelo.filtro() != antes;
}

// ---------------------------------------------------------------------------------------------
// The filter box

tCajaFiltro::tCajaFiltro(QWidget *padre)
    : QWidget(padre), m_quitar(new QToolButton(this)), m_activo(new QCheckBox(this)), m_texto(new QLabel(this)),
      m_personalizar(new QPushButton(QStringLiteral("Customize..."), this))
{
    setObjectName(QStringLiteral("CajaFiltro"));
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColor(0xEC, 0xEF, 0xF4));
    setPalette(paleta);
    m_quitar->setObjectName(QStringLiteral("BtnQuitarFiltro"));
    m_quitar->setText(QStringLiteral("✕"));
    m_quitar->setAutoRaise(true);
    m_quitar->setToolTip(QStringLiteral("Remove the filter"));
    m_activo->setObjectName(QStringLiteral("ChkFiltroActivo"));
    m_activo->setToolTip(QStringLiteral("Apply the filter"));
    m_texto->setObjectName(QStringLiteral("LblFiltro"));
    m_texto->setMinimumWidth(20);
    // Ignored width keeps long filter text from widening the box; mostrarTexto elides the text to
    // the label's width instead.
    m_texto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_personalizar->setObjectName(QStringLiteral("BtnPersonalizarFiltro"));
    m_personalizar->setToolTip(QStringLiteral("Show the filter builder dialog"));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(4, 2, 4, 2);
    fila->setSpacing(6);
    fila->addWidget(m_quitar);
    fila->addWidget(m_activo);
    fila->addWidget(m_texto, 1);
    fila->addWidget(m_personalizar);
    connect(m_quitar, &QToolButton::clicked, this, &tCajaFiltro::quitar);
    // clicked fires only on user interaction, not when Actualizar calls setChecked, so refreshing
    // the box never writes the criterion back.
    connect(m_activo, &QCheckBox::clicked, this, &tCajaFiltro::activar);
    connect(m_personalizar, &QPushButton::clicked, this, &tCajaFiltro::personalizar);
    // Does nothing unless both read and write callbacks are bound. Apply and OK each write,
    // refresh and signal the change; Cancel writes nothing, but an earlier Apply stays in effect.
    abrirConstructor = [this] {
        if (!m_leer || !m_escribir)
            return;
        tConstructorFiltro dialogo(m_campos ? m_campos() : QVector<tCampoFiltro>(), window());
        dialogo.fijarCriterio(m_leer());
        connect(&dialogo, &tConstructorFiltro::aplicado, this, [this](const tCriterioFiltro &c) {
            m_escribir(c);
            Actualizar();
            emit criterioCambiado();
        });
        if (dialogo.exec() == QDialog::Accepted) {
            m_escribir(dialogo.criterio());
            Actualizar();
            emit criterioCambiado();
        }
    };
    // With no callbacks bound yet, the box shows "(No filter)" and disables its check and its
    // remove button.
    Actualizar();
}

void tCajaFiltro::Enlazar(tModeloGrid *modelo)
{
    // Drops the connection to the previously bound model so that its changes stop refreshing this
    // box.
    if (m_conexion)
        disconnect(m_conexion);
    // A null model unbinds every callback, leaving an empty box.
    if (!modelo) {
        Enlazar({}, {}, {});
        return;
    }
    // Through the QPointer, a destroyed model reads as an empty criterion and ignores writes.
    QPointer<tModeloGrid> p(modelo);
    Enlazar([p] { return p ? p->filtro() : tCriterioFiltro(); },
            [p](const tCriterioFiltro &c) { if (p) p->fijarFiltro(c); },
            [p] { return Campos_Filtro(p); },
            [p](const QString &campo) { return Titulo_Campo(p, campo); });
    // Stored so that the next Enlazar can disconnect it.
    m_conexion = connect(modelo, &tModeloGrid::filtroCambiado, this, &tCajaFiltro::Actualizar);
}

void tCajaFiltro::Enlazar(std::function<tCriterioFiltro()> leer, std::function<void(const tCriterioFiltro &)> escribir,
                          std::function<QVector<tCampoFiltro>()> campos, std::function<QString(const QString &)> titulo)
{
    // Replaces every callback, including with empty ones, then refreshes the box.
    m_leer = std::move(leer);
    m_escribir = std::move(escribir);
    m_campos = std::move(campos);
    m_titulo = std::move(titulo);
    Actualizar();
}

void tCajaFiltro::fijarModo(tModoCajaFiltro modo)
{
    m_modo = modo;
    Actualizar();
}

QString tCajaFiltro::texto() const { return m_textoCompleto; }

void tCajaFiltro::Actualizar()
{
    const tCriterioFiltro criterio = m_leer ? m_leer() : tCriterioFiltro();
    // The text is empty for an empty criterion; otherwise it is built with the caption callback.
    m_textoCompleto = criterio.vacio() ? QString() : criterio.Texto(m_titulo);
    // The check is set before mostrarTexto because the text colour depends on it.
    m_activo->setChecked(criterio.activo && !criterio.vacio());
    m_activo->setEnabled(!criterio.vacio());
    m_quitar->setEnabled(!criterio.vacio());
    mostrarTexto();
    // Nunca always hides the box, SiHayFiltro shows it only while a condition exists, and Siempre
    // always shows it.
    const bool visible = m_modo == tModoCajaFiltro::Siempre
                         || (m_modo == tModoCajaFiltro::SiHayFiltro && !criterio.vacio());
    // Only hide or show inside a parent that is shown: a box on its own keeps its own state.
    if (parentWidget())
        setVisible(visible);
}

void tCajaFiltro::mostrarTexto()
{
    const QString mostrado = m_textoCompleto.isEmpty() ? QStringLiteral("(No filter)") : m_textoCompleto;
    // Elided on the right to the label's width, with at least 20 pixels; the tooltip keeps the
    // full text.
    m_texto->setText(m_texto->fontMetrics().elidedText(mostrado, Qt::ElideRight, qMax(20, m_texto->width())));
    m_texto->setToolTip(m_textoCompleto);
    QPalette paleta = m_texto->palette();
    // Dark text while the filter is on, grey while it is off.
    paleta.setColor(QPalette::WindowText, m_activo->isChecked() ? QColor(0x1F, 0x2D, 0x45) : QColor(0x80, 0x80, 0x80));
    m_texto->setPalette(paleta);
}

void tCajaFiltro::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    // The label's width changed, so the text is elided again.
    mostrarTexto();
}

void tCajaFiltro::quitar()
{
    if (!m_escribir)
        return;
    // Writes an empty criterion, which turns the filter off and removes its conditions.
    m_escribir(tCriterioFiltro());
    Actualizar();
    emit criterioCambiado();
}

void tCajaFiltro::activar(bool activo)
{
    if (!m_leer || !m_escribir)
        return;
    // Keeps the conditions and changes only the active flag.
    tCriterioFiltro criterio = m_leer();
    criterio.activo = activo;
    m_escribir(criterio);
    Actualizar();
    emit criterioCambiado();
}

void tCajaFiltro::personalizar()
{
    // Goes through the replaceable member, so a test that replaces it controls what Customize
    // does.
    if (abrirConstructor)
        abrirConstructor();
}

} // namespace vandolin

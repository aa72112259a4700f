/*
 * Builds and runs the record locate dialog. Sql_Localizar, Intervalo_Localizar and
 * Filtro_Localizar turn the caller's parameters into the statement, the typing pause and the
 * filter, and TFormLocalizarRegistro uses all three. The dialog builds its widgets in the
 * constructor and opens the data set once, in a call queued after its first show. Each text change
 * restarts a single-shot timer, and its timeout filters the open data set again rather than
 * querying the database again. mostrarNumero keeps the count panel and the accept button in step
 * after every open or filter, and accept stores the key of the current row before the dialog
 * closes.
 */
#include "grids/LocalizarRegistro.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "grids/ModeloGrid.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Milliseconds to wait after the last keystroke when the list is a whole table; the next constant
// is the wait when a condition or filter narrows it.
constexpr int IntervaloTabla = 200;
constexpr int IntervaloCondicion = 500;

// Table and field names are pasted into the SQL text unquoted, so each one must pass
// Es_Identificador; a failure leaves Sql_Localizar as a thrown tErrorBd.
void Exigir_Identificador(const QString &nombre)
{
    if (!Es_Identificador(nombre))
        throw tErrorBd(QStringLiteral("\"%1\" is not a valid name").arg(nombre), CodigoPropioBd::OperacionNoValida);
}

// True when the list rests on a non-blank condition or on an active, non-blank filter; blank-only
// text counts as none. Such a list reads every field instead of only the name and key, and it
// waits longer after typing.
bool Hay_Base(const tParametrosLocalizar &p)
{
    return !p.condicion.trimmed().isEmpty() || (p.filtrado && !p.filtro.trimmed().isEmpty());
}

} // namespace

QStringList Sql_Localizar(const tParametrosLocalizar &p)
{
    // All three names are checked before any text is built, so a bad name throws before a
    // statement exists.
    for (const QString &nombre : {p.tabla, p.campoNombre, p.campoClave})
        Exigir_Identificador(nombre);
    QStringList sql;
    // Example: for table Pets with no condition or filter, the lines are "select sNombre, Id from
    // Pets" and "order by sNombre NOCASE"; with condition "Tipo = 1" they are "select * from
    // Pets", "where (Tipo = 1)" and the same order line.
    if (Hay_Base(p))
        sql << QStringLiteral("select * from %1").arg(p.tabla);
    else
        sql << QStringLiteral("select %1, %2 from %3").arg(p.campoNombre, p.campoClave, p.tabla);
    // The condition goes in untrimmed and inside parentheses; the caller's filter never enters the
    // statement and is applied to the data set through Filtro_Localizar.
    if (!p.condicion.trimmed().isEmpty())
        sql << QStringLiteral("where (") + p.condicion + QLatin1Char(')');
    sql << QStringLiteral("order by ") + p.campoNombre + QStringLiteral(" NOCASE");
    return sql;
}

int Intervalo_Localizar(const tParametrosLocalizar &p) { return Hay_Base(p) ? IntervaloCondicion : IntervaloTabla; }

QString Filtro_Localizar(const tParametrosLocalizar &p, const QString &texto)
{
    // An empty result means the typed text sets no condition, and the caller's filter alone (or
    // nothing) is left.
    QString condicion = Filtro_Nombre_Sql(p.campoNombre, texto);
    // For a name field that is not text, the first campo.size() characters are replaced, so the
    // condition must begin with exactly upper(name); that prefix becomes upper(cast(name as
    // varchar(15))).
    if (!condicion.isEmpty() && !p.nombreEsTexto) {
        // A name that is not text is compared as its text.
        const QString campo = QStringLiteral("upper(") + p.campoNombre + QLatin1Char(')');
        condicion.replace(0, campo.size(), QStringLiteral("upper(cast(%1 as varchar(15)))").arg(p.campoNombre));
    }
    // The caller's filter counts only while filtrado is set, and once trimmed a blank filter drops
    // out.
    const QString filtro = p.filtrado ? p.filtro.trimmed() : QString();
    if (condicion.isEmpty())
        return filtro;
    if (filtro.isEmpty())
        return condicion;
    // Example: a text condition C and a filter F give "(C) and (F)".
    return QLatin1Char('(') + condicion + QStringLiteral(") and (") + filtro + QLatin1Char(')');
}

// ---------------------------------------------------------------------------------------------

TFormLocalizarRegistro::TFormLocalizarRegistro(const tParametrosLocalizar &parametros, QWidget *propietario)
    : tFormBase<QDialog>(propietario), m_p(parametros)
{
    setObjectName(QStringLiteral("FormLocalizarRegistro"));
    crearControles();
    Comportamiento()->Completar_Creacion();
    // Texts built here are English and set after the translation of the design texts.
    setWindowTitle(QStringLiteral("Locating ") + Minusculas(m_p.titulo));
    LblInfo->setText(QStringLiteral("Enter some text that could be found in the field \"%1\" of the record to be located.")
                         .arg(m_p.etiqueta));
    // This replaces the 500 ms that crearControles set, so the wait depends on whether the list
    // has a base condition.
    Timer->setInterval(Intervalo_Localizar(m_p));
}

// The model and the data set are both children of the dialog; the model is unhooked from the data
// set while both still exist.
TFormLocalizarRegistro::~TFormLocalizarRegistro()
{
    if (m_modelo)
        m_modelo->fijarDataset(nullptr);
}

void TFormLocalizarRegistro::crearControles()
{
    auto *disposicion = new QVBoxLayout(this);
    LblInfo = new QLabel(this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setWordWrap(true);
    edTexto = new QLineEdit(this);
    edTexto->setObjectName(QStringLiteral("edTexto"));
    // The filter lets Down in the text box move into the list (see eventFilter).
    edTexto->installEventFilter(this);
    GridDatos = new QTableView(this);
    GridDatos->setObjectName(QStringLiteral("GridDatos"));
    GridDatos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDatos->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDatos->verticalHeader()->hide();
    GridDatos->horizontalHeader()->setStretchLastSection(true);
    GridDatos->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PanelNumReg = new QLabel(this);
    PanelNumReg->setObjectName(QStringLiteral("PanelNumReg"));
    PanelNumReg->setMinimumWidth(55);
    PanelNumReg->setAlignment(Qt::AlignCenter);
    PanelNumReg->setStyleSheet(QStringLiteral("background-color: #FFFFE3; font-weight: bold;"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // Single-shot, so only the pause after the last keystroke fires Aplicar_Texto.
    Timer->setSingleShot(true);
    Timer->setInterval(IntervaloCondicion);
    BtnAceptar = new QPushButton(QString::fromUtf8("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setToolTip(QString::fromUtf8("Localizar el registro marcado"));
    BtnAceptar->setDefault(true);
    // The button stays disabled until mostrarNumero counts at least one record.
    BtnAceptar->setEnabled(false);
    BtnCancelar = new QPushButton(QString::fromUtf8("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setToolTip(QString::fromUtf8("Cancelar la búsqueda"));

    disposicion->addWidget(LblInfo);
    disposicion->addWidget(edTexto);
    disposicion->addWidget(GridDatos, 1);
    auto *pie = new QHBoxLayout;
    pie->addWidget(PanelNumReg);
    pie->addStretch(1);
    pie->addWidget(BtnAceptar);
    pie->addWidget(BtnCancelar);
    disposicion->addLayout(pie);
    resize(420, 420);

    // Calling start() on a running timer restarts its countdown, so fast typing keeps putting the
    // filter off.
    connect(edTexto, &QLineEdit::textChanged, Timer, qOverload<>(&QTimer::start));
    connect(Timer, &QTimer::timeout, this, &TFormLocalizarRegistro::Aplicar_Texto);
    // A double click accepts only while the button is enabled, that is, while the list has
    // records.
    connect(GridDatos, &QTableView::doubleClicked, this, [this] {
        if (BtnAceptar->isEnabled())
            BtnAceptar->click();
    });
    // The overridden accept may refuse to close the dialog.
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormLocalizarRegistro::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormLocalizarRegistro::reject);
}

void TFormLocalizarRegistro::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // Opening is queued so that it runs after the show event returns; m_abierta keeps a later show
    // from queuing it again.
    if (!m_abierta)
        QMetaObject::invokeMethod(this, &TFormLocalizarRegistro::Abrir_Query, Qt::QueuedConnection);
}

bool TFormLocalizarRegistro::Abrir_Query()
{
    // A second call only reports whether the first call left an active data set; the query is
    // never opened again.
    if (m_abierta)
        return m_query && m_query->activo();
    // The flag is set before anything can fail, so a failed open is not retried.
    m_abierta = true;
    CursorEspera espera;
    try {
        if (!m_p.conexion)
            throw tErrorBd(QStringLiteral("There is no database connection"), CodigoPropioBd::OperacionNoValida);
        m_query = new tDataset(m_p.conexion, QStringLiteral("query"), this);
        m_query->fijarSql(Sql_Localizar(m_p));
        m_query->fijarCampoClave(m_p.campoClave);
        // The filter for an empty text is just the caller's filter, if there is one; filtering is
        // switched on only when a filter exists.
        const QString filtro = Filtro_Localizar(m_p, QString());
        m_query->fijarFiltro(filtro);
        m_query->fijarFiltrado(!filtro.isEmpty());
        m_query->Abrir();
        m_modelo = new tModeloGrid(this);
        tColumnaGrid columna;
        columna.nombreCampo = m_p.campoNombre;
        columna.titulo = m_p.etiqueta.isEmpty() ? m_p.campoNombre : m_p.etiqueta;
        // The column takes the field's type when the data set has the field; otherwise the default
        // type of tColumnaGrid stays.
        if (tCampo *campo = m_query->Buscar_Campo(m_p.campoNombre))
            columna.tipo = campo->tipo();
        m_modelo->fijarColumnas({columna});
        m_modelo->fijarDataset(m_query);
        GridDatos->setModel(m_modelo);
        // The first row is made current, so accepting takes it without a click.
        if (m_modelo->rowCount() > 0)
            GridDatos->setCurrentIndex(m_modelo->index(0, 0));
    } catch (...) {
        // After the message, mostrarNumero shows 0 and disables accepting unless the data set
        // ended up active.
        Informar_Error_Actual(QStringLiteral("Error reading the records to locate"));
        mostrarNumero();
        return false;
    }
    mostrarNumero();
    edTexto->setFocus();
    return true;
}

void TFormLocalizarRegistro::Aplicar_Texto()
{
    // Stopping the timer means a direct call also cancels a pending timeout for the same text.
    Timer->stop();
    // Before the list is open, or after the open failed, typing changes nothing.
    if (!m_query || !m_query->activo())
        return;
    CursorEspera espera;
    try {
        const QString filtro = Filtro_Localizar(m_p, edTexto->text());
        // The open data set is filtered in place; the statement is not run again.
        m_query->fijarFiltro(filtro);
        m_query->fijarFiltrado(!filtro.isEmpty());
        // After each narrowing, the current row goes back to the first record that remains.
        if (m_modelo->rowCount() > 0)
            GridDatos->setCurrentIndex(m_modelo->index(0, 0));
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error filtering the records to locate"));
    }
    mostrarNumero();
}

void TFormLocalizarRegistro::mostrarNumero()
{
    // A missing or inactive data set counts as 0 records, which also disables the accept button.
    const int numero = m_query && m_query->activo() ? m_query->Num_Registros() : 0;
    PanelNumReg->setText(QString::number(numero));
    BtnAceptar->setEnabled(numero > 0);
}

void TFormLocalizarRegistro::accept()
{
    // On an empty list the dialog stays open and the result stays -1.
    if (!m_modelo || m_modelo->rowCount() == 0)
        return;
    const QModelIndex actual = GridDatos->currentIndex();
    // Without a current index, the first row is taken.
    const int fila = actual.isValid() ? actual.row() : 0;
    bool ok = false;
    const qint64 clave = m_modelo->Clave(fila).toLongLong(&ok);
    // When the key does not convert to a 64-bit integer, the dialog stays open and the result
    // stays -1.
    if (!ok)
        return;
    m_resultado = clave;
    tFormBase<QDialog>::accept();
}

// Down in the text box moves to the list and to its next record.
bool TFormLocalizarRegistro::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only Down in the text box is taken, and only while the list has rows; every other key
    // reaches the line edit.
    if (objeto == edTexto && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Down && m_modelo && m_modelo->rowCount() > 0) {
        GridDatos->setFocus();
        const QModelIndex actual = GridDatos->currentIndex();
        // From row r the current row moves to r+1, kept at the last row; without a current index
        // it goes to row 0. Example: with 5 rows and row 4 current, it stays at 4.
        const int fila = actual.isValid() ? qMin(actual.row() + 1, m_modelo->rowCount() - 1) : 0;
        GridDatos->setCurrentIndex(m_modelo->index(fila, 0));
        // Returning true keeps the key from the line edit.
        return true;
    }
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

qint64 Localizar_Registro(const tParametrosLocalizar &parametros, QWidget *propietario)
{
    TFormLocalizarRegistro dialogo(parametros, propietario);
    // The dialog reaches Accepted only through accept, after a key has been stored; cancelling
    // gives -1.
    return dialogo.exec() == QDialog::Accepted ? dialogo.Resultado() : -1;
}

} // namespace vandolin

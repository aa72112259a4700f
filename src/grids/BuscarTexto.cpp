/*
 * Runs the text search dialog. Preparar fills the field chooser, the title and the icon, and
 * Buscar_Texto shows the dialog modally. The OK button runs Ejecutar_Busqueda, which builds a
 * tFuenteGrid or a tFuenteDataset and hands it to Buscar_En_Fuente together with a progress
 * callback. That callback, avanzar, lets window messages through every 40 ms, so that Cancel,
 * routed to reject, can set m_cancelado while m_buscando is true. After the walk, terminar records
 * the result, reports a text that was not found and calls the data set's scroll hook once; the
 * dialog then closes. FormBuscarTexto keeps a single dialog, and Registrar_Busqueda puts search
 * and locate lambdas into the shared services.
 */
#include "grids/BuscarTexto.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "data/UtilDbIsam.h"
#include "grids/LocalizarRegistro.h"
#include "grids/ModeloGrid.h"
#include "grids/UtilDevExpress.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/FormComun.h"
#include "shell/FormMdi.h"
#include "shell/Interaccion.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Pending window messages are let through at most this often while a search walks.
constexpr int IntervaloMensajesMs = 40;

// The rows of a grid that holds all its rows, in the grid's order (sort and filter applied);
// moving a row makes its record the data set's current one.
class tFuenteGrid : public tFuenteBusqueda
{
public:
    // Collects the grid column and the type of each non-binary field, in the data set's field
    // order, so that field index i here is the same as in tFuenteDataset and as chooser entry i +
    // 1.
    tFuenteGrid(tModeloGrid &modelo, tDataset &dataset) : m_modelo(modelo)
    {
        for (tCampo *campo : dataset.Campos())
            if (campo->tipo() != tTipoCampo::Blob) {
                m_columnas << modelo.Columna_De_Campo(campo->nombre());
                m_tipos << campo->tipo();
            }
    }
    int Num_Filas() override { return m_modelo.rowCount(); }
    // Before the first Ir_A_Fila this is the grid model's own current row, which Buscar_En_Fuente
    // takes as its starting point.
    int Fila_Actual() override { return m_fila >= 0 ? m_fila : m_modelo.filaActual(); }
    // Only remembers the row; the grid itself follows only through Fijar_Fila_Actual, after a
    // match.
    void Ir_A_Fila(int fila) override { m_fila = fila; }
    int Num_Campos() override { return int(m_columnas.size()); }
    tTipoCampo Tipo_Campo(int campo) override { return m_tipos.at(campo); }
    QVariant Valor_Campo(int campo) override
    {
        const int columna = m_columnas.at(campo);
        // A field with no grid column gives a null value, which never matches a non-empty search
        // text.
        return columna < 0 ? QVariant() : m_modelo.Valor(m_fila, columna);
    }
    // The row the walk stopped on becomes the grid's current row.
    void Fijar_Fila_Actual()
    {
        // The row is checked against the current row count, since m_fila is still -1 before any
        // move.
        if (m_fila >= 0 && m_fila < m_modelo.rowCount())
            m_modelo.fijarFilaActual(m_fila);
    }

private:
    tModeloGrid &m_modelo;
    QVector<int> m_columnas; // -1: the field has no column in the grid
    QVector<tTipoCampo> m_tipos;
    int m_fila = -1;
};

// Guarded pointer: it becomes null once the dialog is deleted, so FormBuscarTexto and the
// textoBusqueda hook can tell that the dialog is gone.
QPointer<TFormBuscarTexto> s_formulario;

// Looks up the icon of a shared action by its object name; gives an empty icon when the common
// form or the action does not exist.
QIcon Icono_Accion(const char *nombre)
{
    if (TFormComun *comun = FormComun())
        if (QAction *accion = comun->Accion(QString::fromLatin1(nombre)))
            return accion->icon();
    return QIcon();
}

} // namespace

TFormBuscarTexto::TFormBuscarTexto(QWidget *propietario) : tFormBase<QDialog>(propietario)
{
    setObjectName(QStringLiteral("FormBuscarTexto"));
    setWindowTitle(QString::fromUtf8("Buscar texto"));
    crearControles();
    Comportamiento()->Completar_Creacion();
}

// Designed with the Spanish texts; the language table gives the English ones.
void TFormBuscarTexto::crearControles()
{
    auto *disposicion = new QVBoxLayout(this);
    auto *info = new QHBoxLayout;
    ImgInfo = new QLabel(this);
    ImgInfo->setObjectName(QStringLiteral("ImgInfo"));
    LblInfo = new QLabel(QString::fromUtf8("Seleccione las condiciones de búsqueda que se aplicarán a la base de datos."), this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setWordWrap(true);
    info->addWidget(ImgInfo);
    info->addWidget(LblInfo, 1);
    disposicion->addLayout(info);

    PanelEntrada = new QWidget(this);
    PanelEntrada->setObjectName(QStringLiteral("PanelEntrada"));
    auto *rejilla = new QGridLayout(PanelEntrada);
    rejilla->setContentsMargins(0, 0, 0, 0);
    auto *lblTexto = new QLabel(QString::fromUtf8("&Texto a buscar:"), PanelEntrada);
    lblTexto->setObjectName(QStringLiteral("LblTextoBuscado"));
    cbTextoBuscado = new QComboBox(PanelEntrada);
    cbTextoBuscado->setObjectName(QStringLiteral("cbTextoBuscado"));
    cbTextoBuscado->setEditable(true);
    // With no insert policy, typed texts enter the history only through recordarTexto, when a
    // search runs.
    cbTextoBuscado->setInsertPolicy(QComboBox::NoInsert);
    lblTexto->setBuddy(cbTextoBuscado);
    auto *lblCampo = new QLabel(QString::fromUtf8("&Campo:"), PanelEntrada);
    lblCampo->setObjectName(QStringLiteral("LblCampoBusqueda"));
    cbCampoBusqueda = new QComboBox(PanelEntrada);
    cbCampoBusqueda->setObjectName(QStringLiteral("cbCampoBusqueda"));
    cbCampoBusqueda->setMaxVisibleItems(12);
    lblCampo->setBuddy(cbCampoBusqueda);
    PanelTipoCampo = new QLabel(PanelEntrada);
    PanelTipoCampo->setObjectName(QStringLiteral("PanelTipoCampo"));
    PanelTipoCampo->setFrameShape(QFrame::StyledPanel);
    PanelTipoCampo->setMinimumWidth(110);
    chbTextoExacto = new QCheckBox(QString::fromUtf8("&Buscar la coincidencia exacta del texto"), PanelEntrada);
    chbTextoExacto->setObjectName(QStringLiteral("chbTextoExacto"));
    chbCaseSensitive = new QCheckBox(QString::fromUtf8("&Tener en cuenta mayúsculas y minúsculas"), PanelEntrada);
    chbCaseSensitive->setObjectName(QStringLiteral("chbCaseSensitive"));
    chbBuscarDesdeInicio = new QCheckBox(QString::fromUtf8("C&omenzar la búsqueda desde el primer registro"), PanelEntrada);
    chbBuscarDesdeInicio->setObjectName(QStringLiteral("chbBuscarDesdeInicio"));
    rejilla->addWidget(lblTexto, 0, 0);
    rejilla->addWidget(cbTextoBuscado, 0, 1, 1, 2);
    rejilla->addWidget(lblCampo, 1, 0);
    rejilla->addWidget(cbCampoBusqueda, 1, 1);
    rejilla->addWidget(PanelTipoCampo, 1, 2);
    rejilla->addWidget(chbTextoExacto, 2, 0, 1, 3);
    rejilla->addWidget(chbCaseSensitive, 3, 0, 1, 3);
    rejilla->addWidget(chbBuscarDesdeInicio, 4, 0, 1, 3);
    disposicion->addWidget(PanelEntrada);

    BarraProgreso = new QProgressBar(this);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setTextVisible(false);
    disposicion->addWidget(BarraProgreso);

    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    BtnAceptar = new QPushButton(QString::fromUtf8("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setToolTip(QString::fromUtf8("Comenzar la búsqueda"));
    BtnAceptar->setDefault(true);
    BtnCancelar = new QPushButton(QString::fromUtf8("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setToolTip(QString::fromUtf8("Cancelar la búsqueda"));
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    disposicion->addLayout(botones);

    // Choosing a field updates the type panel, and editing the text turns OK on or off.
    connect(cbCampoBusqueda, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFormBuscarTexto::alElegirCampo);
    connect(cbTextoBuscado, &QComboBox::editTextChanged, this, &TFormBuscarTexto::activarAceptar);
    // OK runs the search directly; Cancel goes through the overridden reject, which during a
    // search only asks the search to stop.
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormBuscarTexto::Ejecutar_Busqueda);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormBuscarTexto::reject);
}

QString TFormBuscarTexto::Texto_Buscado() const { return cbTextoBuscado->currentText(); }

// --- preparation ---

void TFormBuscarTexto::rellenarCampos(tDataset &dataset)
{
    // Signals are blocked while the list is rebuilt, so alElegirCampo runs only once, explicitly
    // at the end, for entry 0.
    QSignalBlocker bloqueo(cbCampoBusqueda);
    cbCampoBusqueda->clear();
    m_nombresCampos.clear();
    // Entry 0 means all fields and is paired with an empty name in m_nombresCampos, which keeps
    // both lists the same length.
    cbCampoBusqueda->addItem(QStringLiteral("In all fields"));
    m_nombresCampos << QString();
    // Binary fields are skipped exactly as both search sources skip them, so chooser entry k is
    // source field k - 1.
    for (tCampo *campo : dataset.Campos()) {
        if (campo->tipo() == tTipoCampo::Blob)
            continue;
        cbCampoBusqueda->addItem(campo->etiqueta());
        m_nombresCampos << campo->nombre();
    }
    cbCampoBusqueda->setCurrentIndex(0);
    alElegirCampo(0);
}

void TFormBuscarTexto::alElegirCampo(int indice)
{
    // Entry 0 (all fields), or having no data set, leaves the type panel empty.
    tCampo *campo = m_dataset && indice > 0 ? m_dataset->Buscar_Campo(m_nombresCampos.value(indice)) : nullptr;
    PanelTipoCampo->setText(campo ? Nombre_Tipo_Campo(*campo) : QString());
}

void TFormBuscarTexto::activarAceptar()
{
    // While a search runs the button stays disabled, whatever the text.
    if (!m_buscando)
        BtnAceptar->setEnabled(!cbTextoBuscado->currentText().isEmpty());
}

void TFormBuscarTexto::Preparar(tDataset &dataset, bool repetir, const QString &titulo, QAbstractItemView *grid)
{
    // The field list is rebuilt only for another data set (or when its fields changed), so
    // that the chosen field stays from one search to the next.
    QStringList nombres{QString()};
    // Builds the same name list that rellenarCampos would build, leading empty entry included, so
    // it can be compared with the current list.
    for (tCampo *campo : dataset.Campos())
        if (campo->tipo() != tTipoCampo::Blob)
            nombres << campo->nombre();
    // m_dataset is a guarded pointer, so a data set that has been deleted reads as null and forces
    // a rebuild.
    if (m_dataset != &dataset || nombres != m_nombresCampos) {
        m_dataset = &dataset;
        rellenarCampos(dataset);
    }
    m_grid = grid;
    m_repetir = repetir;
    m_encontrado = m_cancelado = false;
    QString nombre = titulo;
    // Without a title, the module name of the data set is used, when the data module form exists.
    if (nombre.isEmpty())
        if (TFormModuloDatos *datos = FormModuloDatos())
            nombre = Nombre_Modulo(datos->Funcion_De_Dataset(&dataset));
    setWindowTitle(QStringLiteral("Searching ") + Minusculas(nombre));
    BarraProgreso->setValue(0);
    // A repeat shows the icon of the repeat-search action, a new search the icon of the search
    // action.
    const QIcon icono = Icono_Accion(repetir ? "AccRepBuscar" : "AccBuscar");
    ImgInfo->setPixmap(icono.isNull() ? QPixmap() : icono.pixmap(32, 32));
    activarAceptar();
}

void TFormBuscarTexto::Buscar_Texto(tDataset &dataset, bool repetir, const QString &titulo, QAbstractItemView *grid)
{
    Preparar(dataset, repetir, titulo, grid);
    // A repeat queues a click on OK, so the search starts as soon as the event loop of exec is
    // running, using the text and options left from the last search.
    if (repetir)
        QMetaObject::invokeMethod(BtnAceptar, &QPushButton::click, Qt::QueuedConnection);
    else
        cbTextoBuscado->setFocus();
    // Modal: returns when Ejecutar_Busqueda accepts or when the user cancels.
    exec();
}

// --- the search ---

void TFormBuscarTexto::recordarTexto(const QString &texto)
{
    // The lookup is exact and case-sensitive, so a text that differs only in case is stored as a
    // new entry.
    if (cbTextoBuscado->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Signals are blocked so that making the new entry current does not run activarAceptar again.
    QSignalBlocker bloqueo(cbTextoBuscado);
    cbTextoBuscado->insertItem(0, texto);
    cbTextoBuscado->setCurrentIndex(0);
}

std::unique_ptr<tFuenteBusqueda> TFormBuscarTexto::crearFuente()
{
    // A grid model that holds all its rows (modoGrid false) is walked in its sorted and filtered
    // order; in every other case the data set is walked.
    tModeloGrid *modelo = m_grid ? Modelo_Grid(m_grid) : nullptr;
    if (modelo && !modelo->modoGrid())
        return std::make_unique<tFuenteGrid>(*modelo, *m_dataset);
    return std::make_unique<tFuenteDataset>(*m_dataset);
}

// One record passed: the bar follows and, now and then, pending messages (the Cancel button).
bool TFormBuscarTexto::avanzar(int fila, int total)
{
    // The timer is static, so the 40 ms spacing carries on from one call, and one search, to the
    // next; the timer is invalid on the very first call, which lets messages through at once.
    static QElapsedTimer reloj;
    if (BarraProgreso->maximum() != total)
        BarraProgreso->setMaximum(total);
    // fila is counted from 0, so after row 4 of 10 the bar shows 5 of 10.
    BarraProgreso->setValue(fila + 1);
    if (!reloj.isValid() || reloj.elapsed() >= IntervaloMensajesMs) {
        // Letting messages through allows a click on Cancel to reach reject, which sets the
        // m_cancelado read just below.
        QCoreApplication::processEvents();
        reloj.restart();
    }
    return !m_cancelado;
}

bool TFormBuscarTexto::Ejecutar_Busqueda()
{
    const QString texto = Texto_Buscado();
    // m_buscando also stops a second search from starting while processEvents runs inside the
    // first one.
    if (!m_dataset || !m_dataset->activo() || texto.isEmpty() || m_buscando)
        return false;
    recordarTexto(texto);
    tCondicionBusqueda condicion{texto, chbTextoExacto->isChecked(), chbCaseSensitive->isChecked()};
    const int indice = cbCampoBusqueda->currentIndex();
    // A repeat always continues after the current record, whatever the check box says.
    const bool desdePrimero = !m_repetir && chbBuscarDesdeInicio->isChecked();
    tResultadoBusqueda resultado;
    {
        PanelEntrada->setEnabled(false);
        BtnAceptar->setEnabled(false);
        m_buscando = true;
        m_cancelado = false;
        CursorEspera espera;
        // The data set's scroll hook is given to a tSinEvento for the duration of the walk;
        // terminar calls that hook once, after this block.
        tSinEvento desplazar(m_dataset->despuesDeDesplazar);
        std::unique_ptr<tFuenteBusqueda> fuente = crearFuente();
        // Field index of the source: the chooser lists the same fields in the same order.
        const int campo = indice <= 0 ? -1 : indice - 1;
        // qMax keeps the bar's range at 1 or more, even for an empty source.
        BarraProgreso->setMaximum(qMax(1, fuente->Num_Filas()));
        BarraProgreso->setValue(qMax(0, fuente->Fila_Actual()));
        try {
            tControlesQuietos quietos(*m_dataset);
            resultado = Buscar_En_Fuente(*fuente, condicion, campo,
                                         desdePrimero ? tInicioBusqueda::Primero : tInicioBusqueda::Siguiente,
                                         [this](int fila, int total) { return avanzar(fila, total); });
            // Only a grid source moves the grid's current row, and only on a match; a data set
            // source is already standing on the matching record.
            if (auto *grid = dynamic_cast<tFuenteGrid *>(fuente.get()); grid && resultado.encontrado)
                grid->Fijar_Fila_Actual();
        } catch (...) {
            // After an exception, resultado keeps its defaults: not found and not cancelled.
            Informar_Error_Actual(QStringLiteral("Error searching the text"));
        }
        // Cleared before terminar runs, so that its activarAceptar call can enable OK again.
        m_buscando = false;
        PanelEntrada->setEnabled(true);
    }
    // terminar runs after the block, once the wait cursor, the source and the other scoped objects
    // have been destroyed.
    terminar(resultado, condicion, desdePrimero);
    // The dialog closes whether or not anything was found.
    accept();
    return m_encontrado;
}

void TFormBuscarTexto::terminar(const tResultadoBusqueda &resultado, const tCondicionBusqueda &condicion,
                                bool desdePrimero)
{
    m_encontrado = resultado.encontrado;
    m_cancelado = resultado.cancelado;
    // A walk that went past the last row shows a full bar.
    if (resultado.alFinal)
        BarraProgreso->setValue(BarraProgreso->maximum());
    activarAceptar();
    // Only a search that ended without a match and without Cancel says so; the message names the
    // chosen field, unless all fields were searched.
    if (!m_encontrado && !m_cancelado) {
        const int indice = cbCampoBusqueda->currentIndex();
        Avisar(QString(), Mensaje_Texto_No_Encontrado(condicion.texto, desdePrimero,
                                                      indice > 0 ? cbCampoBusqueda->itemText(indice) : QString()),
               TipoAviso::Informacion);
    }
    // The scroll hook runs once here, whether a record was found or not.
    if (m_dataset && m_dataset->despuesDeDesplazar)
        m_dataset->despuesDeDesplazar(*m_dataset);
}

// Cancel stops a running search; otherwise it closes the dialog.
void TFormBuscarTexto::reject()
{
    // Cancel or Escape during the walk only sets the flag; avanzar returns false on its next call
    // and the walk stops.
    if (m_buscando) {
        m_cancelado = true;
        return;
    }
    tFormBase<QDialog>::reject();
}

// ---------------------------------------------------------------------------------------------

TFormBuscarTexto *FormBuscarTexto()
{
    // The dialog is created on the first call, or again after it has been deleted; the deleteLater
    // on aboutToQuit frees it when the application ends.
    if (!s_formulario) {
        s_formulario = new TFormBuscarTexto;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, s_formulario.data(), &QObject::deleteLater);
    }
    return s_formulario;
}

namespace {

// The table a module's records live in (the pictures are diary entries).
QString Tabla_Modulo(int funcion, const tDataset &dataset)
{
    // Both of these modules keep their records in the main table.
    if (funcion == Funcion::Fotos || funcion == Funcion::Diario)
        return QStringLiteral("BdPpal");
    if (!dataset.tabla().isEmpty())
        return dataset.tabla();
    return Nombre_Tabla_Dataset(dataset);
}

} // namespace

void Registrar_Busqueda()
{
    tServiciosComun &s = Servicios_Comun();
    // Every search uses the one shared dialog; the grid may be null.
    s.buscarTexto = [](tDataset &dataset, QAbstractItemView *grid, bool repetir) {
        FormBuscarTexto()->Buscar_Texto(dataset, repetir, QString(), grid);
    };
    // Gives an empty text until the dialog has been created.
    s.textoBusqueda = []() { return s_formulario ? s_formulario->Texto_Buscado() : QString(); };
    s.localizarRegistro = [](const QString &campo, const QString &etiqueta, const QString &filtroActivo,
                             const QString &filtroDataset) -> qint64 {
        tFormMdi *f = tFormMdi::Funcion_Activa();
        tDataset *ds = f ? f->Dataset() : nullptr;
        // Returns -1 when there is no active function window, no data set or no connection.
        if (!ds || !ds->conexion())
            return -1;
        // A module query is located within its module condition (its filters, and for the
        // pictures only entries with a picture) besides the grid's condition.
        QStringList partes;
        if (TFormModuloDatos *datos = FormModuloDatos(); datos && datos->Filtro_Modulo(*ds))
            partes << datos->Callback_Filtro_Externo(*ds);
        partes << filtroActivo;
        // Empty parts are dropped. A module filter A and a grid condition B give "(A) and (B)", a
        // single part is used as it is, and no parts give an empty condition.
        partes.removeAll(QString());
        const QString condicion = partes.size() > 1 ? QLatin1Char('(') + partes.join(QStringLiteral(") and (")) + QLatin1Char(')')
                                                    : partes.value(0);
        tParametrosLocalizar p;
        p.conexion = ds->conexion();
        p.titulo = Nombre_Modulo(f->Funcion());
        p.tabla = Tabla_Modulo(f->Funcion(), *ds);
        p.campoClave = QStringLiteral("Id");
        p.campoNombre = campo;
        p.etiqueta = etiqueta;
        p.condicion = condicion;
        // The data set filter is applied only when it is not empty.
        p.filtrado = !filtroDataset.isEmpty();
        p.filtro = filtroDataset;
        p.nombreEsTexto = true;
        return Localizar_Registro(p, f);
    };
}

} // namespace vandolin

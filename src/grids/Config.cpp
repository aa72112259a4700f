#include "grids/Config.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "grids/Agrupacion.h"
#include "grids/EditarConfig.h"
#include "grids/MenucxGrid.h"
#include "grids/MenucxVerticalGrid.h"
#include "grids/ModoGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Traductor.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>

#include <stdexcept>

namespace vandolin {

namespace {

const QString kErrorRestaurar = QStringLiteral(
    "An error has occurred while restoring a configuration for the following table (its default configuration "
    "will be restored instead):\r\r%1");
const QString kErrorDefecto =
    QStringLiteral("An error has occurred while restoring the default configuration for this table:\r\r%1");

std::function<tConexionBd *()> &conexionConfig()
{
    static std::function<tConexionBd *()> c;
    return c;
}

tConexionBd *Conexion_Config()
{
    if (conexionConfig())
        return conexionConfig()();
    TFormModuloDatos *datos = FormModuloDatos();
    return datos ? datos->DbBds() : nullptr;
}

// Shows a restore failure with the program's message and the reason underneath.
void Informar_Restauracion(const QString &plantilla, const QString &titulo, const QString &motivo)
{
    Informar_Error(std::runtime_error(motivo.toStdString()), plantilla.arg(titulo));
}

// Runs an operation on the configuration table; failures (a read-only table, a lost
// connection) change nothing and are only logged.
void Con_Almacen(const char *operacion, const std::function<void(tAlmacenConfig &)> &accion)
{
    tConexionBd *bd = Conexion_Config();
    if (!bd)
        return;
    try {
        tAlmacenConfig almacen(*bd);
        accion(almacen);
    } catch (const std::exception &e) {
        Anotar_Error(e, QString::fromLatin1(operacion));
    } catch (...) {
        Anotar_Error(std::runtime_error("unknown error"), QString::fromLatin1(operacion));
    }
}

// Holds the grid-mode SQL handlers back while a layout is applied.
class tSinEventosGrid
{
public:
    tSinEventosGrid() : m_antes(Eventos_Grid_Activos()) { Fijar_Eventos_Grid_Activos(false); }
    ~tSinEventosGrid() { Fijar_Eventos_Grid_Activos(m_antes); }

private:
    bool m_antes;
};

QString Titulo_Control(const QWidget *control)
{
    const tInfocxGrid *info = Info_Grid(control);
    if (info && !info->tituloNivel.isEmpty())
        return info->tituloNivel;
    return Titulo_Grid(control);
}

tModeloGrid *Modelo_De(QWidget *control)
{
    auto *vista = qobject_cast<QAbstractItemView *>(control);
    return vista && !qobject_cast<tVistaVertical *>(control) ? Modelo_Grid(vista) : nullptr;
}

// After a restore the view starts on its first record.
void Primera_Fila(QWidget *control)
{
    tModeloGrid *m = Modelo_De(control);
    if (!m || m->rowCount() == 0 || !m->dataset() || !m->dataset()->activo())
        return;
    try {
        m->fijarFilaActual(0);
    } catch (...) {
        // A view that cannot move keeps its current record.
    }
}

tVistaDiseno Diseno_De_Tabla(QTableView *tabla, tEstadoVista *estado)
{
    return {tabla->horizontalHeader(), Modelo_Grid(tabla), estado->agrupacion(), &estado->opciones,
            [estado] { estado->Aplicar_Opciones(); }};
}

// The group-by box of a table view sits above it in its parent's layout (above the splitter
// that holds it, when it shares one with a detail panel).
tCajaAgrupacion *Crear_Caja_Agrupacion(QTableView *tabla)
{
    for (QWidget *w = tabla; w && w->parentWidget(); w = w->parentWidget()) {
        QWidget *padre = w->parentWidget();
        if (auto *disposicion = qobject_cast<QBoxLayout *>(padre->layout())) {
            const int lugar = disposicion->indexOf(w);
            if (lugar < 0)
                return nullptr;
            auto *caja = new tCajaAgrupacion(padre);
            caja->setObjectName(tabla->objectName() + QStringLiteral("CajaAgrupacion"));
            caja->hide();
            disposicion->insertWidget(lugar, caja);
            return caja;
        }
        if (!qobject_cast<QSplitter *>(padre))
            return nullptr;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------

tEstadoVista::tEstadoVista(QAbstractItemView *vista) : QObject(vista), m_vista(vista)
{
    setObjectName(QStringLiteral("EstadoVista"));
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        opciones.indicator = !tabla->verticalHeader()->isHidden();
        opciones.personalizacionRapida = opciones.indicator;
        opciones.gridLines = tabla->showGrid() ? 0 : 1;
        opciones.cellSelect = tabla->selectionBehavior() == QAbstractItemView::SelectItems;
        opciones.cellAutoHeight = tabla->wordWrap();
        opciones.columnAutoWidth = tabla->horizontalHeader()->stretchLastSection();
        // The view lays its columns out again from the model after every reload: a width the
        // user gives a column goes into the model so that it is not lost then.
        connect(tabla->horizontalHeader(), &QHeaderView::sectionResized, this, [tabla](int c, int, int ancho) {
            tModeloGrid *m = Modelo_Grid(tabla);
            if (!m || ancho <= 0 || c < 0 || c >= m->columnCount() || m->columna(c).ancho == ancho)
                return;
            tColumnaGrid col = m->columna(c);
            col.ancho = ancho;
            m->fijarColumna(c, col);
        });
    } else if (auto *fichas = qobject_cast<tVistaFichas *>(vista)) {
        opciones.cellAutoHeight = fichas->autoAltura();
        opciones.cellTextMaxLineCount = fichas->maxLineas();
        opciones.cellEndEllipsis = fichas->elipsis();
        opciones.emptyRows = !fichas->ocultarFilasVacias();
    }
    if (tModeloGrid *m = Modelo_Grid(vista))
        opciones.sumariosNoVacios = m->resumenesIgnoranVacios();
}

void tEstadoVista::Aplicar_Opciones()
{
    if (auto *tabla = qobject_cast<QTableView *>(m_vista.data())) {
        tabla->verticalHeader()->setVisible(opciones.indicator);
        tabla->setShowGrid(opciones.gridLines != 1);
        tabla->setSelectionBehavior(opciones.cellSelect ? QAbstractItemView::SelectItems
                                                        : QAbstractItemView::SelectRows);
        tabla->setWordWrap(opciones.cellAutoHeight);
        tabla->setTextElideMode(opciones.cellEndEllipsis ? Qt::ElideRight : Qt::ElideNone);
        tabla->horizontalHeader()->setStretchLastSection(opciones.columnAutoWidth);
        if (m_agrupacion) {
            m_agrupacion->fijarGruposSiempreExpandidos(opciones.groupsAlwaysExpanded);
            m_agrupacion->fijarOcultarColumnasAgrupadas(opciones.columnHidingOnGrouping);
        }
    } else if (auto *fichas = qobject_cast<tVistaFichas *>(m_vista.data())) {
        fichas->fijarAutoAltura(opciones.cellAutoHeight, opciones.cellTextMaxLineCount);
        fichas->fijarElipsis(opciones.cellEndEllipsis);
        fichas->fijarOcultarFilasVacias(!opciones.emptyRows);
    }
    if (tModeloGrid *m = Modelo_Grid(m_vista))
        if (m->resumenesIgnoranVacios() != opciones.sumariosNoVacios)
            m->fijarResumenesIgnoranVacios(opciones.sumariosNoVacios);
}

tEstadoVista *Estado_Vista(QAbstractItemView *vista)
{
    if (!vista || qobject_cast<tVistaVertical *>(vista))
        return nullptr;
    if (auto *estado = vista->findChild<tEstadoVista *>(QStringLiteral("EstadoVista"), Qt::FindDirectChildrenOnly))
        return estado;
    auto *estado = new tEstadoVista(vista);
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        tAgrupacion *agrupacion = vista->findChild<tAgrupacion *>();
        if (!agrupacion)
            agrupacion = new tAgrupacion(tabla, Crear_Caja_Agrupacion(tabla), vista);
        estado->fijarAgrupacion(agrupacion);
        estado->opciones.groupsAlwaysExpanded = agrupacion->gruposSiempreExpandidos();
        estado->opciones.columnHidingOnGrouping = agrupacion->ocultarColumnasAgrupadas();
    }
    return estado;
}

QString Form_Config(const QWidget *control)
{
    if (!control)
        return QString();
    const tInfocxGrid *info = Info_Grid(control);
    const QWidget *ventana = info && info->ventana() ? info->ventana() : control->window();
    QString nombre = ventana->objectName();
    if (nombre.isEmpty()) {
        nombre = QString::fromLatin1(ventana->metaObject()->className()).section(QStringLiteral("::"), -1);
        if (nombre.startsWith(QLatin1Char('T')))
            nombre.remove(0, 1);
    }
    return nombre;
}

QString Componente_Config(const QWidget *control)
{
    return control ? control->objectName() : QString();
}

tElementoConfig Elemento_Config(QWidget *control, int usuario)
{
    tElementoConfig e;
    e.usuario = usuario;
    e.form = Form_Config(control);
    e.componente = Componente_Config(control);
    if (auto *vertical = qobject_cast<tVistaVertical *>(control)) {
        e.numElementos = [vertical] { return Numero_Elementos(*vertical); };
        e.guardar = [vertical] { return Guardar_Diseno(*vertical); };
        e.restaurar = [vertical](const QByteArray &b, QString &error) { return Restaurar_Diseno(*vertical, b, error); };
    } else if (auto *fichas = qobject_cast<tVistaFichas *>(control)) {
        tEstadoVista *estado = Estado_Vista(fichas);
        e.numElementos = [fichas] { return Numero_Elementos(*fichas); };
        e.guardar = [fichas, estado] { return Guardar_Diseno(*fichas, estado->opciones); };
        e.restaurar = [fichas, estado](const QByteArray &b, QString &error) {
            const bool ok = Restaurar_Diseno(*fichas, estado->opciones, b, error);
            estado->Aplicar_Opciones();
            return ok;
        };
    } else if (auto *tabla = qobject_cast<QTableView *>(control)) {
        tEstadoVista *estado = Estado_Vista(tabla);
        e.numElementos = [tabla, estado] { return Numero_Elementos(Diseno_De_Tabla(tabla, estado)); };
        e.guardar = [tabla, estado] { return Guardar_Diseno(Diseno_De_Tabla(tabla, estado)); };
        e.restaurar = [tabla, estado](const QByteArray &b, QString &error) {
            return Restaurar_Diseno(Diseno_De_Tabla(tabla, estado), b, error);
        };
    }
    return e;
}

void Fijar_Conexion_Config(std::function<tConexionBd *()> conexion)
{
    conexionConfig() = std::move(conexion);
}

// ---------------------------------------------------------------------------------------------

void Guardar_Config_Defecto(QWidget *control, bool forzar, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    Con_Almacen("Guardar_Config_Defecto", [&](tAlmacenConfig &a) { Guardar_Defecto(a, e, forzar); });
}

void Restaurar_Config_Inicial(QWidget *control, bool recordar, bool forzar, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    CursorEspera espera;
    {
        tSinEventosGrid sinEventos;
        Con_Almacen("Restaurar_Config_Inicial", [&](tAlmacenConfig &a) {
            Guardar_Defecto(a, e, forzar);
            if (!recordar)
                return;
            QString error;
            if (Restaurar_Ultima(a, e, error) == tRestauracion::ErrorUltima)
                Informar_Restauracion(kErrorRestaurar, Titulo_Control(control), error);
        });
    }
    // A view whose records are open already shows them in the restored order and filter now;
    // otherwise the first opening does.
    tInfocxGrid *info = Info_Grid(control);
    if (info && info->dataset() && info->dataset()->activo())
        info->Evento_ActiveTabChanged();
    if (tEstadoVista *estado = Estado_Vista(qobject_cast<QAbstractItemView *>(control)))
        if (estado->agrupacion() && estado->agrupacion()->modelo()->agrupado() && !estado->opciones.groupsAlwaysExpanded)
            estado->agrupacion()->Expandir_Todo();
    Primera_Fila(control);
}

void Guardar_Config_Ultima(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    CursorEspera espera;
    Con_Almacen("Guardar_Config_Ultima", [&](tAlmacenConfig &a) { Guardar_Ultima(a, e); });
}

void Restaurar_Config_Defecto(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    if (!e.guardar)
        return;
    CursorEspera espera;
    {
        tSinEventosGrid sinEventos;
        Con_Almacen("Restaurar_Config_Defecto", [&](tAlmacenConfig &a) {
            const std::optional<tRegistroConfig> defecto = a.Buscar(e.Clave(NombreConfigDefecto));
            QString error;
            if (defecto && !e.restaurar(defecto->config, error))
                Informar_Restauracion(kErrorDefecto, Titulo_Control(control), error);
        });
    }
    Primera_Fila(control);
    tModeloGrid *m = Modelo_De(control);
    if (m && m->modoGrid() && m->enlazadoAQuery() && m->dataset() && m->dataset()->activo()) {
        try {
            Reconstruir_Query_Vista(*m);
        } catch (...) {
            Informar_Error_Actual(QStringLiteral("Error opening the records of %1").arg(Titulo_Grid(control)));
        }
    }
}

void Guardar_Config_Usuario(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    tConexionBd *bd = Conexion_Config();
    if (!e.guardar || !bd)
        return;
    try {
        tAlmacenConfig almacen(*bd);
        TFormEditarConfig dialogo(almacen, e, control ? control->window() : nullptr);
        dialogo.exec();
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error saving the table configuration"));
    }
}

void Restaurar_Config_Usuario(QWidget *control, int usuario)
{
    const tElementoConfig e = Elemento_Config(control, usuario);
    tConexionBd *bd = Conexion_Config();
    if (!e.guardar || !bd)
        return;
    try {
        tAlmacenConfig almacen(*bd);
        TFormConfig ventana(almacen, e, Titulo_Configs(control), control ? control->window() : nullptr);
        if (ventana.exec() != QDialog::Accepted)
            return;
        const std::optional<tRegistroConfig> elegido = almacen.Leer(ventana.Id_Seleccionado());
        CursorEspera espera;
        tSinEventosGrid sinEventos;
        QString error;
        if (elegido && !e.restaurar(elegido->config, error)) {
            Informar_Restauracion(kErrorRestaurar, ventana.windowTitle(), error);
            QString otro;
            Restaurar_Registro(almacen.Buscar(e.Clave(NombreConfigDefecto)), e, otro);
        }
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error restoring the table configuration"));
    }
    Primera_Fila(control);
}

void Borrar_Configs(int usuario)
{
    Con_Almacen("Borrar_Configs", [&](tAlmacenConfig &a) { a.Borrar_Propias(usuario); });
}

QString Titulo_Configs(const QWidget *control)
{
    return QStringLiteral("Table configurations: %1").arg(Titulo_Control(control));
}

// ---------------------------------------------------------------------------------------------

TFormConfig::TFormConfig(tAlmacenConfig &almacen, const tElementoConfig &elemento, const QString &titulo,
                         QWidget *padre)
    : QDialog(padre), m_almacen(almacen), m_elemento(elemento)
{
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(titulo);
    setMinimumSize(300, 200);
    m_grid = new QTableWidget(0, 4, this);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Notes"), QStringLiteral("Modified"),
                                       QStringLiteral("Created")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_numero = new QLabel(this);
    m_numero->setObjectName(QStringLiteral("PanelNumReg"));
    m_numero->setToolTip(QStringLiteral("Número de registros"));
    m_numero->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 227);"));
    m_restaurar = new QPushButton(QStringLiteral("&Restaurar la configuración seleccionada"), this);
    m_restaurar->setObjectName(QStringLiteral("BtnRestaurar"));
    m_editar = new QPushButton(QStringLiteral("Modificar"), this);
    m_editar->setObjectName(QStringLiteral("BtnEditar"));
    m_borrar = new QPushButton(QStringLiteral("Eliminar"), this);
    m_borrar->setObjectName(QStringLiteral("BtnEliminar"));
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("BtnCerrar"));
    connect(m_restaurar, &QPushButton::clicked, this, &TFormConfig::Restaurar_Seleccionada);
    connect(m_editar, &QPushButton::clicked, this, &TFormConfig::Editar_Seleccionada);
    connect(m_borrar, &QPushButton::clicked, this, &TFormConfig::Borrar_Seleccionada);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &TFormConfig::Editar_Seleccionada);
    auto *barra = new QHBoxLayout;
    barra->addWidget(m_numero);
    barra->addWidget(m_editar);
    barra->addWidget(m_borrar);
    barra->addStretch();
    barra->addWidget(cerrar);
    auto *pie = new QHBoxLayout;
    pie->setContentsMargins(5, 5, 5, 5);
    pie->addStretch();
    pie->addWidget(m_restaurar);
    pie->addStretch();
    auto *disposicion = new QVBoxLayout(this);
    disposicion->addLayout(barra);
    disposicion->addWidget(m_grid, 1);
    disposicion->addLayout(pie);
    Traducir_Formulario(this);
    Recargar();
}

void TFormConfig::Recargar()
{
    const qint64 antes = Id_Seleccionado();
    const QVector<tRegistroConfig> lista = m_almacen.Nombrados(m_elemento.usuario, m_elemento.form, m_elemento.componente);
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(lista.size()));
    int seleccion = lista.isEmpty() ? -1 : 0;
    for (int f = 0; f < lista.size(); ++f) {
        const tRegistroConfig &r = lista[f];
        const QStringList textos = {r.clave.nombre, r.notas, QLocale().toString(r.fechaModif, QLocale::ShortFormat),
                                    QLocale().toString(r.fechaCreacion, QLocale::ShortFormat)};
        for (int c = 0; c < textos.size(); ++c) {
            auto *item = new QTableWidgetItem(textos[c]);
            item->setData(Qt::UserRole, r.id);
            m_grid->setItem(f, c, item);
        }
        if (r.id == antes)
            seleccion = f;
    }
    if (seleccion >= 0)
        m_grid->selectRow(seleccion);
    alCambiarNumero();
}

void TFormConfig::alCambiarNumero()
{
    const int n = m_grid->rowCount();
    m_numero->setText(QString::number(n));
    for (QPushButton *b : {m_restaurar, m_editar, m_borrar})
        b->setEnabled(n > 0);
}

qint64 TFormConfig::Id_Seleccionado() const
{
    const int f = m_grid->currentRow();
    const QTableWidgetItem *item = f >= 0 ? m_grid->item(f, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void TFormConfig::Restaurar_Seleccionada()
{
    const qint64 id = Id_Seleccionado();
    if (id == 0)
        return;
    const QString nombre = m_grid->item(m_grid->currentRow(), 0)->text();
    if (Confirmar(windowTitle(), QStringLiteral("Do you want to restore this table configuration?\r\r\"%1\"").arg(nombre)))
        accept();
}

void TFormConfig::Editar_Seleccionada()
{
    const auto registro = m_almacen.Leer(Id_Seleccionado());
    if (!registro)
        return;
    TFormEditarConfig dialogo(m_almacen, *registro, tModoEditarConfig::Editar, this);
    if (dialogo.exec() == QDialog::Accepted)
        Recargar();
    m_grid->setFocus();
}

void TFormConfig::Borrar_Seleccionada()
{
    const auto registro = m_almacen.Leer(Id_Seleccionado());
    if (!registro)
        return;
    if (Opciones().VerRegBorrar) {
        TFormEditarConfig dialogo(m_almacen, *registro, tModoEditarConfig::Borrar, this);
        if (dialogo.exec() != QDialog::Accepted)
            return;
    } else {
        if (Opciones().ConfirmarBorrar && !Confirmar_Borrar_Registro(registro->clave.nombre))
            return;
        m_almacen.Borrar(registro->id);
    }
    Recargar();
    m_grid->setFocus();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Restores the layout on the window's first show and stores it on every close.
class tVigiaConfig : public QObject
{
public:
    tVigiaConfig(QWidget *ventana, QWidget *control, int usuario)
        : QObject(control), m_ventana(ventana), m_control(control), m_usuario(usuario)
    {
        ventana->installEventFilter(this);
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto != m_ventana || !m_control)
            return false;
        if (evento->type() == QEvent::Show && !m_mostrada) {
            m_mostrada = true;
            const trOpciones &o = Opciones();
            Restaurar_Config_Inicial(m_control, o.ParamVentanas, o.NumEjecuciones == 1, m_usuario);
        } else if (evento->type() == QEvent::Close && m_mostrada) {
            m_mostrada = false;
            Guardar_Config_Ultima(m_control, m_usuario);
        }
        return false;
    }

private:
    QPointer<QWidget> m_ventana, m_control;
    int m_usuario;
    bool m_mostrada = false;
};

} // namespace

void Enganchar_Configuracion_Grid(tInfocxGrid &info, const tParametrosGrid &parametros)
{
    QWidget *control = info.control();
    if (!control || !info.ventana())
        return;
    if (auto *vista = qobject_cast<QAbstractItemView *>(control); vista && !qobject_cast<tVistaVertical *>(control)) {
        Estado_Vista(vista);
        Inicializar_MenucxGrid(info.ventana(), vista, parametros.botonMenu, parametros.imagenMenu,
                               parametros.menuRegistro, parametros.usuario, parametros.campoPrevia);
    } else if (auto *vertical = qobject_cast<tVistaVertical *>(control)) {
        new TFormMenucxVerticalGrid(info.ventana(), vertical, info.impresora, info.tituloImpresion);
    }
    if (Elemento_Config(control, parametros.usuario).guardar)
        new tVigiaConfig(info.ventana(), control, parametros.usuario);
}

void Registrar_Configuraciones()
{
    Servicios_Principal().limpiarBdConfig = [] { Borrar_Configs(0); };
}

} // namespace vandolin

/*
 * The base of the module ("function") windows: it finds the module's shared data set, prepares the
 * standard labels, filter controls, toolbars and grid, and keeps the record count and action
 * states in step with the data and the user's rights. A file-wide QPointer marks the active
 * function window; each window remembers the one active before it and hands the role back when it
 * closes or is destroyed. When asked at construction, the data set's query, filter, position,
 * events and control state are captured and put back in the destructor, so a modal window leaves
 * the shared set as it found it. The shared actions reach the window as numbered messages in
 * Recibir_Mensaje. In a multi-user install a timer polls the server for changes and refreshes the
 * data set while the window is in front.
 */
#include "shell/FormMdi.h"

#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "grids/UtilDevExpress.h"
#include "network/ConexionServidorCore.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/PrincipalCore.h"
#include "shell/Programa.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

namespace vandolin {

namespace {

// A QPointer, so the pointer becomes null by itself when the active window is destroyed.
QPointer<tFormMdi> s_funcionActiva;

template <class T>
T *Componente(const QWidget *ventana, const char *nombre)
{
    // Searches all descendants by object name. It returns null when no such child exists, so every
    // caller tests the result.
    return ventana->findChild<T *>(QString::fromLatin1(nombre));
}

void Fijar_Ayuda(QWidget *ventana, const char *nombre, const QString &texto)
{
    // A window lacking the named control simply gets no tooltip.
    if (auto *w = Componente<QWidget>(ventana, nombre))
        w->setToolTip(texto);
}

// The rights of the current user: every right in a single-user install; in a multi-user one
// those of the user's record while connected, none without a connection.
tDerechos Derechos_Actuales()
{
    const tServiciosPrincipal &s = Servicios_Principal();
    // Either service function may be unset, so its presence is checked before it is called.
    const bool conectado = s.conectado && s.conectado();
    const tDerechos usuario = conectado && s.derechosUsuario ? s.derechosUsuario() : tDerechos();
    return Derechos_Efectivos(Es_Multiusuario(), conectado, usuario);
}

} // namespace

// The state of a shared data set that a modal window gives back when it goes.
struct tFormMdi::tParametrosDataset
{
    bool activo = false;
    // -1 means no current record, so Restaurar then skips repositioning.
    qint64 clave = -1;
    bool controlesDesactivados = false;
    // Only a query-based set (one without a table) has its SQL captured; table-based sets keep
    // theirs.
    QStringList sql;
    QString filtro;
    bool filtrado = false;
    tDataset::Evento despuesDeAbrir, despuesDeGrabar, despuesDeBorrar, despuesDeDesplazar;

    explicit tParametrosDataset(tDataset &ds)
        : activo(ds.activo()), clave(Clave_Actual(ds)), controlesDesactivados(ds.Controles_Desactivados()),
          sql(ds.tabla().isEmpty() ? ds.sql() : QStringList()), filtro(ds.filtro()), filtrado(ds.filtrado()),
          despuesDeAbrir(ds.despuesDeAbrir), despuesDeGrabar(ds.despuesDeGrabar),
          despuesDeBorrar(ds.despuesDeBorrar), despuesDeDesplazar(ds.despuesDeDesplazar)
    {
    }

    // The open, post and delete handlers go back first. The scroll handler is reinstalled only
    // after the reopen and relocation, which run under a tSinEvento guard on it.
    void Restaurar(tDataset &ds) const
    {
        ds.despuesDeAbrir = despuesDeAbrir;
        ds.despuesDeGrabar = despuesDeGrabar;
        ds.despuesDeBorrar = despuesDeBorrar;
        // The set is closed and reopened only when its filter, filtered flag, query SQL or open
        // state differ from the snapshot.
        const bool cambiado = ds.filtro() != filtro || ds.filtrado() != filtrado
            || (ds.tabla().isEmpty() && ds.sql() != sql) || ds.activo() != activo;
        if (cambiado) {
            tSinEvento desplazar(ds.despuesDeDesplazar);
            ds.Cerrar();
            if (ds.tabla().isEmpty())
                ds.fijarSql(sql);
            ds.fijarFiltro(filtro);
            ds.fijarFiltrado(filtrado);
            if (activo)
                ds.Abrir();
        }
        // Repositioning needs an open set, a saved key above 0 and a different current key.
        if (activo && clave > 0 && Clave_Actual(ds) != clave) {
            tSinEvento desplazar(ds.despuesDeDesplazar);
            ds.Localizar_Clave(clave);
        }
        ds.despuesDeDesplazar = despuesDeDesplazar;
        // Activar_Controles is called until Controles_Desactivados is false, so nested disables
        // are all undone; a saved disabled state is re-applied only once.
        if (controlesDesactivados && !ds.Controles_Desactivados())
            ds.Desactivar_Controles();
        else if (!controlesDesactivados)
            while (ds.Controles_Desactivados())
                ds.Activar_Controles();
    }
};

tFormMdi::tFormMdi(QWidget *propietario, bool mantenerParametros, int icono, int funcion)
    : tFormBase<QWidget>(propietario), m_funcion(funcion)
{
    Q_UNUSED(icono); // the main image list of the shared-services window is not there yet
    // Without the data module m_dataset stays null, and the methods below check it before use.
    if (TFormModuloDatos *datos = FormModuloDatos())
        m_dataset = datos->Dataset_De_Funcion(funcion);
    // The snapshot is taken now, before the window alters the set, and restored in the destructor.
    if (mantenerParametros && m_dataset)
        m_parametros = std::make_unique<tParametrosDataset>(*m_dataset);
    // Only an unset or default help context is replaced; a context already set on the window is
    // kept.
    const int contexto = property(PROP_CONTEXTO_AYUDA).isValid() ? property(PROP_CONTEXTO_AYUDA).toInt() : 0;
    if (contexto == 0 || contexto == ContextoAyudaDefecto)
        setProperty(PROP_CONTEXTO_AYUDA, ContextoAyudaFunciones);
    setMinimumSize(300, 200);
    setWindowTitle(Nombre_Modulo(funcion));
    // Runs after m_funcion is set, because the timer depends on the module's slot.
    prepararTimerRed();
}

tFormMdi::~tFormMdi()
{
    // Hands the active role back in case closeEvent did not already.
    if (s_funcionActiva == this)
        s_funcionActiva = m_anterior;
    if (m_parametros && m_dataset) {
        // Exceptions may not leave a destructor, so restore errors are reported instead.
        try {
            m_parametros->Restaurar(*m_dataset);
        } catch (...) {
            Informar_Error_Actual(QStringLiteral("tFormMdi"));
        }
    }
}

tFormMdi *tFormMdi::Funcion_Activa() { return s_funcionActiva; }

void tFormMdi::Completar_Funcion()
{
    // Labels, filters and toolbars are set up before the grid and shared keys; AplicarOpciones
    // then styles the labels and title toolbar created by these steps.
    prepararEtiquetas();
    prepararFiltros();
    prepararBarras();
    prepararGrid();
    if (TFormComun *comun = FormComun())
        comun->Instalar_Teclas_Comunes(this, true);
    AplicarOpciones();
}

void tFormMdi::prepararEtiquetas()
{
    if (auto *numero = Componente<QLabel>(this, "PanelNumReg")) {
        numero->setFixedWidth(55);
        numero->setAlignment(Qt::AlignCenter);
        numero->setToolTip(QStringLiteral("Number of available records"));
        numero->setText(QStringLiteral("0"));
    }
    if (auto *titulo = Componente<QLabel>(this, "dxBarStaticTitulo"))
        titulo->setText(QStringLiteral(" %1 management").arg(Nombre_Modulo(m_funcion)).trimmed() + QLatin1Char(' '));
    if (auto *fecha = Componente<QLabel>(this, "dxBarStaticFecha"))
        fecha->setText(Fecha_Larga_Con_Dia(QDateTime::currentDateTime()));
}

void tFormMdi::prepararFiltros()
{
    // Starts with the module's name field and switches to the data set field's display label when
    // that field exists; filter label and tooltips share it.
    QString etiqueta = TFormModuloDatos::Campo_Nombre(m_funcion);
    if (m_dataset)
        if (tCampo *campo = m_dataset->Buscar_Campo(etiqueta))
            etiqueta = campo->etiqueta();
    if (auto *lbl = Componente<QLabel>(this, "LblFiltroCampo"))
        lbl->setText(etiqueta + QLatin1Char(' '));
    Fijar_Ayuda(this, "edFiltroCampo", QStringLiteral("Filter records by the content of field %1").arg(etiqueta));
    Fijar_Ayuda(this, "BtnSupFiltroCampo", QStringLiteral("Cancel the filter of field %1").arg(etiqueta));
    Fijar_Ayuda(this, "cbFiltroAnio", QStringLiteral("Filter records by year"));
    Fijar_Ayuda(this, "BtnSupFiltroAnio", QStringLiteral("Cancel the year filter"));
    if (auto *copiar = Componente<QAction>(this, "AccCopiar"))
        copiar->setShortcut(QKeySequence(QStringLiteral("Alt+Ins")));
}

void tFormMdi::prepararBarras()
{
    const struct { const char *nombre; const char *titulo; } barras[] = {
        {"dxBarFiltros", "Filters toolbar"}, {"dxBarEdicion", "Edition toolbar"}, {"dxBarTitulo", "Title toolbar"}};
    for (const auto &b : barras)
        if (auto *barra = Componente<QToolBar>(this, b.nombre)) {
            barra->setWindowTitle(QString::fromLatin1(b.titulo));
            // The toolbars may dock only at the top or bottom.
            barra->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        }
}

void tFormMdi::prepararGrid()
{
    auto *grid = Componente<QAbstractItemView>(this, "cxGrid");
    if (!grid)
        return;
    tParametrosGrid p;
    // The grid reports its visible count here, which updates both the panel and the action states.
    p.numRegistros = [this](int numero) { MostrarNumRegistros(numero); };
    // Double click edits: the window's own edit action, else the shared one.
    p.dobleClic = [this](const QModelIndex &) {
        QAction *editar = Componente<QAction>(this, "AccEditar");
        if (!editar && FormComun())
            editar = FormComun()->Accion(QStringLiteral("AccEditar"));
        if (editar && editar->isEnabled())
            editar->trigger();
    };
    if (TFormComun *comun = FormComun()) {
        auto *propio = Componente<QMenu>(this, "MenucxGrid");
        // A window-specific grid menu wins over the shared edit menu.
        p.menuRegistro = propio ? propio : comun->Menu(QStringLiteral("MenuEdicion"));
        // Header and footer are read at print time, so later changes to the report texts apply.
        p.textoCabecera = [comun] { return comun->Texto_Cabecera_Informes(); };
        p.textoPie = [comun] { return comun->Texto_Pie_Informes(); };
    }
    p.camposBusqueda = TFormModuloDatos::Campo_Nombre(m_funcion);
    p.ordenDefecto = TFormModuloDatos::Orden_Por_Defecto(m_funcion);
    Inicializar_cxGrid(grid, this, Nombre_Modulo(m_funcion), p);
}

tInfocxGrid *tFormMdi::Info_Grid_Funcion() const
{
    auto *grid = Componente<QAbstractItemView>(this, "cxGrid");
    return grid ? Info_Grid(grid) : nullptr;
}

qint64 tFormMdi::Num_Registros_Disponibles() const
{
    // The grid's count wins when it has a model, because it reflects the grid's own filtering.
    if (auto *grid = Componente<QAbstractItemView>(this, "cxGrid"))
        if (Modelo_Grid(grid))
            return Contar_Registros_Vista(grid);
    // Without a grid model the data set's count is used, and 0 when it is closed or missing.
    return m_dataset && m_dataset->activo() ? m_dataset->Num_Registros() : 0;
}

void tFormMdi::MostrarNumRegistros(qint64 numero)
{
    if (auto *panel = Componente<QLabel>(this, "PanelNumReg"))
        panel->setText(QString::number(qMax<qint64>(numero, 0)));
    ActivarAcciones(int(numero));
}

void tFormMdi::ActivarAcciones(int numero)
{
    // -1 asks for a fresh count: for example the first show passes -1 and gets
    // Num_Registros_Disponibles().
    const qint64 registros = numero < 0 ? Num_Registros_Disponibles() : numero;
    const tDerechos derechos = Derechos_Actuales();
    Activar_Acciones_Registro(this, registros, derechos);
    // Only the active function window drives the shared actions, so a background window cannot
    // overwrite them.
    if (TFormComun *comun = FormComun(); comun && s_funcionActiva == this)
        comun->Activar_Acciones_Comunes(registros, derechos);
}

// ---------------------------------------------------------------------------------------------
// Messages of the shared actions

void tFormMdi::Recibir_Mensaje(int mensaje, int parametro)
{
    switch (mensaje) {
    // A parameter of 1 means "repeat the last search".
    case MensajeComun::Buscar: Mensaje_Buscar(parametro == 1); break;
    case MensajeComun::Localizar: Mensaje_Localizar(); break;
    case MensajeComun::DespuesBorrar: Mensaje_Despues_Borrar(); break;
    case MensajeComun::BorrarDisponibles: Mensaje_Borrar_Disponibles(); break;
    case MensajeComun::ComandoRegistro:
        // Parameters outside 0..4 are ignored instead of being cast to an undefined command.
        if (parametro >= 0 && parametro <= int(ComandoRegistro::Informe))
            Comando_Registro(ComandoRegistro(parametro));
        break;
    // The parameter is a module number, with 0 meaning every module.
    case MensajeComun::RefrescarQuery: Mensaje_Refrescar_Query(parametro); break;
    case MensajeComun::CerrarFuncion: close(); break;
    default: break;
    }
}

// The base window ignores every record command.
void tFormMdi::Comando_Registro(ComandoRegistro) {}

bool tFormMdi::prepararBusqueda()
{
    const tServiciosPrincipal &s = Servicios_Principal();
    // In a connected multi-user session the set is refreshed first, so the search also sees other
    // users' changes.
    if (m_dataset && m_dataset->activo() && Es_Multiusuario() && s.conectado && s.conectado())
        m_dataset->Refrescar();
    // False without a data set or without available records, which ends the calling search or
    // locate.
    return m_dataset && Hay_Registros_Disponibles(Num_Registros_Disponibles());
}

void tFormMdi::Mensaje_Buscar(bool repetir)
{
    if (!prepararBusqueda())
        return;
    const tServiciosComun &s = Servicios_Comun();
    if (!s.buscarTexto) {
        Avisar(QString(), QStringLiteral("The text search is not available."), TipoAviso::Informacion);
        return;
    }
    s.buscarTexto(*m_dataset, Componente<QAbstractItemView>(this, "cxGrid"), repetir);
    // After the search, repeat-search is enabled only while a search text remains.
    const bool hayTexto = s.textoBusqueda && !s.textoBusqueda().isEmpty();
    if (TFormComun *comun = FormComun())
        if (QAction *rep = comun->Accion(QStringLiteral("AccRepBuscar")))
            rep->setEnabled(hayTexto);
    if (auto *principal = qobject_cast<TFormPrincipal *>(Ventana_Principal()))
        principal->Refrescar_Acciones();
    // The scroll handler is called explicitly for whatever record the search left current.
    if (m_dataset->despuesDeDesplazar)
        m_dataset->despuesDeDesplazar(*m_dataset);
}

void tFormMdi::Mensaje_Localizar()
{
    if (!prepararBusqueda())
        return;
    const auto &localizar = Servicios_Comun().localizarRegistro;
    if (!localizar) {
        Avisar(QString(), QStringLiteral("Locating records is not available."), TipoAviso::Informacion);
        return;
    }
    const QString campo = TFormModuloDatos::Campo_Nombre(m_funcion);
    tCampo *c = m_dataset->Buscar_Campo(campo);
    auto *grid = Componente<QAbstractItemView>(this, "cxGrid");
    // The lookup receives the name field, its display label, the grid's SQL filter and the set's
    // own filter only while filtering is on.
    const qint64 clave = localizar(campo, c ? c->etiqueta() : campo, grid ? Filtro_SQL_Vista(grid) : QString(),
                                   m_dataset->filtrado() ? m_dataset->filtro() : QString());
    // A key of 0 or below means nothing was chosen.
    if (clave <= 0)
        return;
    {
        // The move runs with the scroll handler guarded; the handler is then called once, after
        // the guard's scope has ended.
        tSinEvento desplazar(m_dataset->despuesDeDesplazar);
        m_dataset->Localizar_Clave(clave);
    }
    if (m_dataset->despuesDeDesplazar)
        m_dataset->despuesDeDesplazar(*m_dataset);
}

void tFormMdi::Mensaje_Despues_Borrar()
{
    if (m_dataset && m_dataset->despuesDeBorrar)
        m_dataset->despuesDeBorrar(*m_dataset);
}

void tFormMdi::Mensaje_Borrar_Disponibles()
{
    TFormModuloDatos *datos = FormModuloDatos();
    auto *grid = Componente<QAbstractItemView>(this, "cxGrid");
    if (!datos || !m_dataset)
        return;
    // The panel is zeroed and the actions disabled only when the deletion reports success.
    if (datos->Borrar_Registros_Disponibles(m_funcion, grid ? Modelo_Grid(grid) : nullptr)) {
        if (auto *numero = Componente<QLabel>(this, "PanelNumReg"))
            numero->setText(QStringLiteral("0"));
        ActivarAcciones(0);
    }
}

void tFormMdi::Mensaje_Refrescar_Query(int funcion)
{
    // Ignored for another module's number, a missing set or a closed one.
    if ((funcion != 0 && funcion != m_funcion) || !m_dataset || !m_dataset->activo())
        return;
    QWidget *principal = Ventana_Principal();
    // Refreshes only while the main window is the application's active window.
    if (!principal || QApplication::activeWindow() != principal)
        return;
    m_dataset->Refrescar();
}

// ---------------------------------------------------------------------------------------------
// Network refresh

void tFormMdi::prepararTimerRed()
{
    // Single-user installs and modules without a slot get no timer, which leaves m_timerRed null.
    if (!Es_Multiusuario() || Ranura_De_Funcion(m_funcion) == 0)
        return;
    m_timerRed = new QTimer(this);
    m_timerRed->setObjectName(QStringLiteral("TimerActualizarRed"));
    m_timerRed->setInterval(Intervalo_Refresco_Red());
    connect(m_timerRed, &QTimer::timeout, this, &tFormMdi::Sondear_Red);
    m_timerRed->start();
}

// Connected to the server, and no switch to the local data under way.
bool tFormMdi::sesionRedViva()
{
    const auto *principal = qobject_cast<const TFormPrincipal *>(Ventana_Principal());
    return Conectado_Servidor() && !(principal && principal->Conexion_Perdida());
}

bool tFormMdi::enPrimerPlano() const
{
    // Both conditions must hold: no modal dialog is open, and this window's top-level window is
    // the active one.
    return !QApplication::activeModalWidget() && QApplication::activeWindow() == window();
}

void tFormMdi::Sondear_Red()
{
    if (!m_timerRed)
        return;
    // A lost session stops polling for good; only the next first show restarts it.
    if (!sesionRedViva()) {
        m_timerRed->stop();
        return;
    }
    const TFormModuloDatos *datos = FormModuloDatos();
    // These cases skip just this round, and the timer keeps running.
    if (!enPrimerPlano() || !m_dataset || !m_dataset->activo() || !datos || !datos->TblRedConfig->activo())
        return;
    // The timer is stopped while the check and refresh run, so no further timeout arrives in the
    // meantime.
    m_timerRed->stop();
    // The refresh or an error report may destroy the window, so the restart below first checks
    // that it still exists.
    const QPointer<tFormMdi> vivo(this);
    try {
        if (Hay_Cambios_Red(m_funcion))
            Refrescar_Dataset(*m_dataset, m_dataset->campoClave());
    } catch (const std::exception &e) {
        // Only std::exception is caught and reported; the timer is still restarted afterwards.
        Informar_Error_Red(e, QStringLiteral("Error TimerActualizarRed"));
    }
    if (vivo && sesionRedViva())
        m_timerRed->start();
}

bool tFormMdi::Cancelar_Filtros_Globales(bool omitir, bool siempre)
{
    int activos = 0;
    // Each visible child whose name starts with "BtnSupFiltro", in any case, counts as one active
    // filter.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->objectName().toUpper().startsWith(QLatin1String("BTNSUPFILTRO")) && w->isVisibleTo(this))
            ++activos;
    const auto contar = [this]() -> qint64 {
        TFormModuloDatos *datos = FormModuloDatos();
        const QString tabla = Nombre_Bd_Funcion(m_funcion);
        if (!datos || !datos->DbBds() || tabla.isEmpty())
            return 0;
        // Counts the rows of the whole module table, ignoring every filter.
        return datos->DbBds()->ejecutar(QStringLiteral("select count(*) from ") + tabla).Escalar().toLongLong();
    };
    qint64 registros = 0;
    // Saves the count for the question text; when no count is made it stays 0, but no question is
    // then asked.
    const auto contarGuardando = [&] { return registros = contar(); };
    if (Decidir_Pregunta_Filtros(omitir, siempre, activos, contarGuardando) == PreguntaFiltros::Cancelar)
        return true;
    // With two cancel buttons visible and 3000 rows, the user is asked, and the answer decides.
    return Confirmar(QString(), Texto_Pregunta_Filtros(registros), true, BotonesAviso::SiNo, TipoAviso::Confirmacion);
}

void tFormMdi::AplicarOpciones()
{
    // Base options first; the styles set below then override them for these controls.
    tFormBase<QWidget>::AplicarOpciones();
    const tAspectoVentanas &aspecto = Aspecto_Ventanas();
    if (auto *numero = Componente<QLabel>(this, "PanelNumReg")) {
        // With bold grids the count uses the highlight colour in bold, otherwise the palette's
        // text colour at normal weight.
        const QString color = aspecto.gridsNegrita ? aspecto.colorTextoResaltado.name() : QStringLiteral("palette(text)");
        numero->setStyleSheet(QStringLiteral("background: #FFFFE3; color: %1; font-weight: %2;")
                                  .arg(color, aspecto.gridsNegrita ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
    for (const char *nombre : {"dxBarStaticTitulo", "dxBarStaticFecha"})
        if (auto *lbl = Componente<QLabel>(this, nombre)) {
            QFont f = aspecto.fuenteVentanas;
            f.setPointSize(9);
            // Both labels get 9-point type, but only the title is bold.
            f.setBold(qstrcmp(nombre, "dxBarStaticTitulo") == 0);
            lbl->setFont(f);
            lbl->setStyleSheet(QStringLiteral("color: #000080;"));
        }
    if (auto *titulo = Componente<QToolBar>(this, "dxBarTitulo"))
        titulo->setVisible(!Opciones().OcultarTituloMdi);
}

void tFormMdi::showEvent(QShowEvent *evento)
{
    tFormBase<QWidget>::showEvent(evento);
    // m_primeraVista limits the set-up to the first show after creation or after a close, which
    // resets it.
    if (m_primeraVista)
        return;
    m_primeraVista = true;
    alPrimeraVista();
}

// The first show after creation: this window becomes the active one and its data are opened.
void tFormMdi::alPrimeraVista()
{
    // Not taking itself as the previous window avoids a self-loop when already active.
    if (s_funcionActiva != this)
        m_anterior = s_funcionActiva;
    s_funcionActiva = this;
    // The report action reads like the shared one (after the window's texts are translated).
    if (auto *informes = Componente<QAction>(this, "AccInformes"); informes && FormComun()) {
        const QAction *comun = FormComun()->Accion(QStringLiteral("AccInformes"));
        // Copies the text, tooltip and status tip from the shared report action.
        informes->setText(comun->text());
        informes->setToolTip(comun->toolTip());
        informes->setStatusTip(comun->statusTip());
    }
    // With a grid, the grid's tab event handles loading; only without one is the set opened
    // directly.
    if (tInfocxGrid *info = Info_Grid_Funcion())
        info->Evento_ActiveTabChanged();
    else if (m_dataset && !m_dataset->activo())
        m_dataset->Abrir();
    // -1 makes the action states use a fresh record count.
    ActivarAcciones(-1);
    // Restarts a timer stopped by an earlier close or session loss, once the session is live
    // again.
    if (m_timerRed && !m_timerRed->isActive() && sesionRedViva())
        m_timerRed->start();
}

// A function window never refuses to close: its state goes and the previous window is active again.
void tFormMdi::closeEvent(QCloseEvent *evento)
{
    tFormBase<QWidget>::closeEvent(evento);
    // The event is accepted whatever the base handler did.
    evento->accept();
    if (s_funcionActiva == this)
        s_funcionActiva = m_anterior;
    // Cleared so that a later show runs alPrimeraVista again.
    m_primeraVista = false;
    if (m_timerRed)
        m_timerRed->stop();
}

} // namespace vandolin

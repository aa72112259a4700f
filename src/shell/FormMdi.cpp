#include "shell/FormMdi.h"

#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "grids/UtilDevExpress.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/Principal.h"
#include "shell/PrincipalCore.h"
#include "shell/Programa.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace vandolin {

namespace {

QPointer<tFormMdi> s_funcionActiva;

template <class T>
T *Componente(const QWidget *ventana, const char *nombre)
{
    return ventana->findChild<T *>(QString::fromLatin1(nombre));
}

void Fijar_Ayuda(QWidget *ventana, const char *nombre, const QString &texto)
{
    if (auto *w = Componente<QWidget>(ventana, nombre))
        w->setToolTip(texto);
}

// The rights of the current user: every right in a single-user install; in a multi-user one
// those of the user's record while connected, none without a connection.
tDerechos Derechos_Actuales()
{
    const tServiciosPrincipal &s = Servicios_Principal();
    const bool conectado = s.conectado && s.conectado();
    const tDerechos usuario = conectado && s.derechosUsuario ? s.derechosUsuario() : tDerechos();
    return Derechos_Efectivos(Es_Multiusuario(), conectado, usuario);
}

} // namespace

// The state of a shared data set that a modal window gives back when it goes.
struct tFormMdi::tParametrosDataset
{
    bool activo = false;
    qint64 clave = -1;
    bool controlesDesactivados = false;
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

    void Restaurar(tDataset &ds) const
    {
        ds.despuesDeAbrir = despuesDeAbrir;
        ds.despuesDeGrabar = despuesDeGrabar;
        ds.despuesDeBorrar = despuesDeBorrar;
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
        if (activo && clave > 0 && Clave_Actual(ds) != clave) {
            tSinEvento desplazar(ds.despuesDeDesplazar);
            ds.Localizar_Clave(clave);
        }
        ds.despuesDeDesplazar = despuesDeDesplazar;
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
    if (TFormModuloDatos *datos = FormModuloDatos())
        m_dataset = datos->Dataset_De_Funcion(funcion);
    if (mantenerParametros && m_dataset)
        m_parametros = std::make_unique<tParametrosDataset>(*m_dataset);
    const int contexto = property(PROP_CONTEXTO_AYUDA).isValid() ? property(PROP_CONTEXTO_AYUDA).toInt() : 0;
    if (contexto == 0 || contexto == ContextoAyudaDefecto)
        setProperty(PROP_CONTEXTO_AYUDA, ContextoAyudaFunciones);
    setMinimumSize(300, 200);
    setWindowTitle(Nombre_Modulo(funcion));
}

tFormMdi::~tFormMdi()
{
    if (s_funcionActiva == this)
        s_funcionActiva = m_anterior;
    if (m_parametros && m_dataset) {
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
    prepararEtiquetas();
    prepararFiltros();
    prepararBarras();
    prepararGrid();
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
            barra->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        }
}

void tFormMdi::prepararGrid()
{
    auto *grid = Componente<QAbstractItemView>(this, "cxGrid");
    if (!grid)
        return;
    tParametrosGrid p;
    p.numRegistros = [this](int numero) { MostrarNumRegistros(numero); };
    p.dobleClic = [this](const QModelIndex &) {
        if (auto *editar = Componente<QAction>(this, "AccEditar"); editar && editar->isEnabled())
            editar->trigger();
    };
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
    if (auto *grid = Componente<QAbstractItemView>(this, "cxGrid"))
        if (Modelo_Grid(grid))
            return Contar_Registros_Vista(grid);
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
    const qint64 registros = numero < 0 ? Num_Registros_Disponibles() : numero;
    Activar_Acciones_Registro(this, registros, Derechos_Actuales());
}

void tFormMdi::AplicarOpciones()
{
    tFormBase<QWidget>::AplicarOpciones();
    const tAspectoVentanas &aspecto = Aspecto_Ventanas();
    if (auto *numero = Componente<QLabel>(this, "PanelNumReg")) {
        const QString color = aspecto.gridsNegrita ? aspecto.colorTextoResaltado.name() : QStringLiteral("palette(text)");
        numero->setStyleSheet(QStringLiteral("background: #FFFFE3; color: %1; font-weight: %2;")
                                  .arg(color, aspecto.gridsNegrita ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
    for (const char *nombre : {"dxBarStaticTitulo", "dxBarStaticFecha"})
        if (auto *lbl = Componente<QLabel>(this, nombre)) {
            QFont f = aspecto.fuenteVentanas;
            f.setPointSize(9);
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
    if (m_primeraVista)
        return;
    m_primeraVista = true;
    alPrimeraVista();
}

// The first show after creation: this window becomes the active one and its data are opened.
void tFormMdi::alPrimeraVista()
{
    if (s_funcionActiva != this)
        m_anterior = s_funcionActiva;
    s_funcionActiva = this;
    if (tInfocxGrid *info = Info_Grid_Funcion())
        info->Evento_ActiveTabChanged();
    else if (m_dataset && !m_dataset->activo())
        m_dataset->Abrir();
    ActivarAcciones(-1);
}

// A function window never refuses to close: its state goes and the previous window is active again.
void tFormMdi::closeEvent(QCloseEvent *evento)
{
    tFormBase<QWidget>::closeEvent(evento);
    evento->accept();
    if (s_funcionActiva == this)
        s_funcionActiva = m_anterior;
    m_primeraVista = false;
}

} // namespace vandolin

#include "modules/Modulos.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "grids/UtilDevExpress.h"
#include "modules/BdPpal.h"
#include "modules/Fotos.h"
#include "modules/Mascotas.h"
#include "shell/Principal.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandolin {

QString Filtro_Modulo_Nombre(const QString &campo, const QString &texto)
{
    const QString condicion = Filtro_Nombre_Sql(campo, texto);
    return condicion.isEmpty() ? QString() : QLatin1Char('(') + condicion + QLatin1Char(')');
}

tFormModulo::tFormModulo(QWidget *propietario, int funcion, const QStringList &campos)
    : tFormMdi(propietario, false, funcion - 1, funcion)
{
    auto *disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->setSpacing(0);
    disposicion->addWidget(crearBarraTitulo());
    disposicion->addWidget(crearBarraEdicion());
    disposicion->addWidget(crearBarraFiltros());

    m_modelo = new tModeloGrid(this);
    m_modelo->fijarColumnas(columnas(campos));
    m_modelo->fijarDataset(Dataset());
    m_grid = new tVistaTabla(this);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_grid->setModel(m_modelo);
    disposicion->addWidget(m_grid, 1);

    m_timerFiltro = new QTimer(this);
    m_timerFiltro->setObjectName(QStringLiteral("TimerFiltro"));
    m_timerFiltro->setSingleShot(true);
    m_timerFiltro->setInterval(RetardoFiltroNombre);
    connect(m_timerFiltro, &QTimer::timeout, this, &tFormModulo::Aplicar_Filtro_Nombre);
    connect(m_filtro, &QLineEdit::textChanged, m_timerFiltro, qOverload<>(&QTimer::start));

    Completar_Funcion();
}

QWidget *tFormModulo::crearBarraTitulo()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("dxBarTitulo"));
    auto *titulo = new QLabel(barra);
    titulo->setObjectName(QStringLiteral("dxBarStaticTitulo"));
    auto *espacio = new QWidget(barra);
    espacio->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *fecha = new QLabel(barra);
    fecha->setObjectName(QStringLiteral("dxBarStaticFecha"));
    auto *numero = new QLabel(barra);
    numero->setObjectName(QStringLiteral("PanelNumReg"));
    for (QWidget *w : {static_cast<QWidget *>(titulo), espacio, static_cast<QWidget *>(fecha),
                       static_cast<QWidget *>(numero)})
        barra->addWidget(w);
    return barra;
}

// The record actions, designed with their Spanish captions (the language table translates them).
QWidget *tFormModulo::crearBarraEdicion()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("dxBarEdicion"));
    const struct { const char *nombre, *texto; } acciones[] = {
        {"AccVer", "Ver"},           {"AccCrear", "Nuevo"},    {"AccCopiar", "Copiar"},
        {"AccEditar", "Modificar"},  {"AccEliminar", "Eliminar"}, {"AccInformes", "Informes"}};
    for (const auto &a : acciones) {
        auto *accion = new QAction(QString::fromUtf8(a.texto), this);
        accion->setObjectName(QString::fromLatin1(a.nombre));
        addAction(accion);
        barra->addAction(accion);
    }
    return barra;
}

QWidget *tFormModulo::crearBarraFiltros()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("dxBarFiltros"));
    auto *etiqueta = new QLabel(barra);
    etiqueta->setObjectName(QStringLiteral("LblFiltroCampo"));
    m_filtro = new QLineEdit(barra);
    m_filtro->setObjectName(QStringLiteral("edFiltroCampo"));
    m_filtro->setMaximumWidth(200);
    auto *quitar = new QToolButton(barra);
    quitar->setObjectName(QStringLiteral("BtnSupFiltroCampo"));
    quitar->setText(QStringLiteral("X"));
    connect(quitar, &QToolButton::clicked, this, [this] {
        m_filtro->clear();
        m_timerFiltro->stop();
        Aplicar_Filtro_Nombre();
    });
    barra->addWidget(etiqueta);
    barra->addWidget(m_filtro);
    barra->addWidget(quitar);
    return barra;
}

QVector<tColumnaGrid> tFormModulo::columnas(const QStringList &campos) const
{
    QVector<tColumnaGrid> r;
    for (const QString &nombre : campos) {
        tColumnaGrid c;
        c.nombreCampo = nombre;
        if (Dataset())
            if (tCampo *campo = Dataset()->Buscar_Campo(nombre)) {
                c.tipo = campo->tipo();
                c.calculado = campo->calculado();
            }
        r << c;
    }
    return r;
}

// The name filter becomes the module filter; the query is rebuilt only when it changes.
void tFormModulo::Aplicar_Filtro_Nombre()
{
    m_timerFiltro->stop();
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *ds = Dataset();
    if (!datos || !ds)
        return;
    QString *filtro = datos->Filtro_Modulo(*ds);
    const QString nuevo = Filtro_Modulo_Nombre(TFormModuloDatos::Campo_Nombre(Funcion()), m_filtro->text());
    if (!filtro || *filtro == nuevo)
        return;
    *filtro = nuevo;
    try {
        datos->Callback_Construir_Query(*ds, m_modelo);
        if (ds->activo() && ds->despuesDeDesplazar)
            ds->despuesDeDesplazar(*ds);
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error filtering the records"));
    }
    Actualizar_NumRegistros(Info_Grid_Funcion());
}

// ---------------------------------------------------------------------------------------------

namespace {

QWidget *Crear_Modulo(int modulo, QWidget *pagina)
{
    if (!FormModuloDatos())
        return nullptr;
    switch (modulo) {
    case Funcion::Mascotas: return new TFormMascotas(pagina);
    case Funcion::Diario: return new TFormBdPpal(pagina);
    case Funcion::Fotos: return new TFormFotos(pagina);
    default: return nullptr;
    }
}

// The live module window that shows a data set (null when none).
tFormModulo *Ventana_De_Dataset(const tDataset &dataset)
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<tFormModulo *>(w); f && f->Dataset() == &dataset)
            return f;
    return nullptr;
}

} // namespace

void Registrar_Modulos()
{
    tServiciosPrincipal &p = Servicios_Principal();
    p.crearModulo = Crear_Modulo;
    p.numeroRegistros = [](int, QWidget *ventana) -> qint64 {
        auto *f = qobject_cast<tFormMdi *>(ventana);
        return f ? f->Num_Registros_Disponibles() : -1;
    };
    tServiciosModuloDatos &d = Servicios_Modulo_Datos();
    d.gridDe = [](const tDataset &ds) -> const tModeloGrid * {
        tFormModulo *f = Ventana_De_Dataset(ds);
        return f ? f->Modelo() : nullptr;
    };
    d.datasetActivo = []() -> tDataset * {
        tFormMdi *f = tFormMdi::Funcion_Activa();
        return f ? f->Dataset() : nullptr;
    };
}

} // namespace vandolin

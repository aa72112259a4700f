/*
 * Agenda module window, plus helpers that hand a phone number, a mail address or a web address to
 * a calling service or to the desktop. The window sets the base form's grid in a vertical splitter
 * above an information panel with three pages: the record's fields, its notes, and an empty page.
 * The field view reads the grid's record model and follows its selection. Its buttons on the
 * communication rows lead to the helpers. The notes are filled on every change of current row and
 * after every command. The panel's height and page are stored in the options on close and restored
 * on open.
 */
#include "modules/Agenda.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "grids/ModeloGrid.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaVertical.h"
#include "modules/EditarAgenda.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Interaccion.h"

#include <QDesktopServices>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace vandolin {

std::function<void(const QString &numero, const QString &nombre)> &Servicio_Llamar_Telefono()
{
    // Function-local static shared by every caller; it stays empty until something assigns it
    // through the returned reference, and from then on Llamar_Contacto uses it instead of a tel:
    // link.
    static std::function<void(const QString &, const QString &)> servicio;
    return servicio;
}

void Llamar_Contacto(const QString &nombre, const QString &numero)
{
    // Only an empty number is ignored; a number made only of spaces goes on.
    if (numero.isEmpty())
        return;
    // The service gets the number untrimmed and the name trimmed; the fallback trims the number
    // and builds a tel: link in tolerant mode.
    if (Servicio_Llamar_Telefono())
        Servicio_Llamar_Telefono()(numero, nombre.trimmed());
    else
        QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + numero.trimmed(), QUrl::TolerantMode));
}

bool Enviar_Email(const QString &direccion)
{
    QString destino = direccion.trimmed();
    if (destino.isEmpty())
        return false;
    if (destino.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        destino = destino.mid(7);
    // The address is the path of a mail link: "?" and "&" are escaped, so that nothing typed in
    // the field can add headers or attachments to the mail.
    QUrl enlace;
    enlace.setScheme(QStringLiteral("mailto"));
    enlace.setPath(destino, QUrl::DecodedMode);
    // The result is what openUrl reports, false when no handler opened the link.
    return QDesktopServices::openUrl(enlace);
}

bool Visitar_Web(const QString &direccion)
{
    const QString destino = direccion.trimmed();
    if (destino.isEmpty())
        return false;
    // fromUserInput gives a bare host name the http scheme, so it passes; a local path or any
    // other scheme keeps its own and is refused with a warning.
    const QUrl enlace = QUrl::fromUserInput(destino);
    const QString esquema = enlace.scheme().toLower();
    if (!enlace.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))) {
        Avisar(QStringLiteral("Web"), QStringLiteral("\"%1\" is not the address of a web page.").arg(destino),
               TipoAviso::Advertencia);
        return false;
    }
    return QDesktopServices::openUrl(enlace);
}

// ---------------------------------------------------------------------------------------------

TFormAgenda::TFormAgenda(QWidget *propietario)
    : tFormTablaAuxiliar(propietario, Funcion::Agenda,
                         {{QStringLiteral("sNombre")},
                          {QStringLiteral("sCodigoCliente"), false},
                          {QStringLiteral("sId"), false},
                          {QStringLiteral("sContacto"), false},
                          {QStringLiteral("sTelefono")},
                          {QStringLiteral("sMovil")},
                          {QStringLiteral("sFax")},
                          {QStringLiteral("sEmail")},
                          {QStringLiteral("sWeb"), false},
                          {QStringLiteral("mDireccion"), false},
                          {QStringLiteral("sCodigo"), false},
                          {QStringLiteral("sPoblacion"), false},
                          {QStringLiteral("sProvincia"), false},
                          {QStringLiteral("sPais"), false},
                          {QStringLiteral("mNotas"), false},
                          {QStringLiteral("FechaModif")},
                          {QStringLiteral("sModificadoPor"), false},
                          {QStringLiteral("FechaCreacion")},
                          {QStringLiteral("sCreadoPor"), false}})
{
    setObjectName(QStringLiteral("FormAgenda") + QString::number(Funcion::Agenda));
    Fijar_Refrescar_Lookups_Al_Cerrar(true);
    m_divisor = new QSplitter(Qt::Vertical, this);
    m_divisor->setObjectName(QStringLiteral("Splitter"));
    m_divisor->setChildrenCollapsible(false);
    // The grid leaves the base form's layout and goes into the splitter, which takes its place
    // with stretch 1.
    Disposicion()->removeWidget(Grid());
    m_divisor->addWidget(Grid());
    m_divisor->addWidget(crearPanelInfo());
    // Only the grid grows with the window; the panel keeps its height.
    m_divisor->setStretchFactor(0, 1);
    m_divisor->setHandleWidth(2);
    Disposicion()->addWidget(m_divisor, 1);
    resize(760, 640);
    Completar_Funcion();
    m_vertical->Seguir_Seleccion(Grid()->selectionModel());
    connect(Modelo(), &tModeloGrid::filaActualCambiada, this, &TFormAgenda::refrescarInfo);
    // Runs last because it reads height() after the resize to size the splitter.
    restaurarEstado();
}

QWidget *TFormAgenda::crearPanelInfo()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PanelInfo"));
    auto *disposicion = new QVBoxLayout(m_panel);
    disposicion->setContentsMargins(0, 0, 0, 0);
    m_paginas = new QTabWidget(m_panel);
    m_paginas->setObjectName(QStringLiteral("pcInfo"));
    disposicion->addWidget(m_paginas);

    m_vertical = new tVistaVertical(m_paginas);
    m_vertical->setObjectName(QStringLiteral("cxVerticalGrid"));
    m_vertical->fijarModeloRegistros(Modelo());
    crearFilasVerticales();
    m_vertical->fijarAnchoTitulos(150);
    m_vertical->setColumnWidth(1, 200);
    m_vertical->Expandir_Todo();
    // The signal gives a row of the vertical view; that row's field chooses the action.
    connect(m_vertical, &tVistaVertical::botonPulsado, this,
            [this](int fila) { Pulsar_Boton_Info(m_vertical->fila(fila).campo); });

    m_notas = new QPlainTextEdit(m_paginas);
    m_notas->setObjectName(QStringLiteral("mNotasInfo"));
    m_notas->setReadOnly(true);
    auto *vacia = new QWidget(m_paginas);
    vacia->setObjectName(QStringLiteral("tsVacio"));
    m_paginas->addTab(m_vertical, QStringLiteral("Datos"));
    m_paginas->addTab(m_notas, QStringLiteral("Notas"));
    // The untitled last page is the one alCambiarPagina treats as empty and collapses the panel
    // for.
    m_paginas->addTab(vacia, QString());
    connect(m_paginas, &QTabWidget::currentChanged, this, &TFormAgenda::alCambiarPagina);
    // A first height only; restaurarEstado sets the splitter sizes later.
    m_panel->resize(m_panel->width(), m_altoPanel);
    return m_panel;
}

// The rows of the information page, grouped as the contact dialog groups its fields.
void TFormAgenda::crearFilasVerticales()
{
    // Label from the dataset's field when found, else the field name itself (with no dataset the
    // row shows "sTelefono").
    auto etiqueta = [this](const QString &campo) {
        tCampo *c = Dataset() ? Dataset()->Buscar_Campo(campo) : nullptr;
        return c ? c->etiqueta() : campo;
    };
    const struct { QString titulo; QStringList campos; } grupos[] = {
        {Nombre_Modulo_Singular(Funcion::Agenda),
         {QStringLiteral("sNombre"), QStringLiteral("sContacto"), QStringLiteral("sId"),
          QStringLiteral("sCodigoCliente")}},
        {QStringLiteral("Communication"),
         {QStringLiteral("sTelefono"), QStringLiteral("sMovil"), QStringLiteral("sFax"), QStringLiteral("sEmail"),
          QStringLiteral("sWeb")}},
        {QStringLiteral("Address"),
         {QStringLiteral("mDireccion"), QStringLiteral("sCodigo"), QStringLiteral("sPoblacion"),
          QStringLiteral("sProvincia"), QStringLiteral("sPais")}},
        {QStringLiteral("Miscelaneous"),
         {QStringLiteral("mNotas"), QStringLiteral("FechaModif"), QStringLiteral("sModificadoPor"),
          QStringLiteral("FechaCreacion"), QStringLiteral("sCreadoPor")}},
    };
    // Only these rows get a button.
    const QStringList conBoton = {QStringLiteral("sTelefono"), QStringLiteral("sMovil"), QStringLiteral("sFax"),
                                  QStringLiteral("sEmail"), QStringLiteral("sWeb")};
    for (const auto &g : grupos) {
        // Each group becomes a category holding its fields in the listed order.
        const int categoria = m_vertical->Agregar_Categoria(g.titulo);
        for (const QString &campo : g.campos)
            m_vertical->Agregar_Fila(etiqueta(campo), campo, categoria,
                                     conBoton.contains(campo) ? tEditorFila::Boton : tEditorFila::Texto,
                                     QStringLiteral("Fila") + campo);
    }
}

tFormEditarTablaAuxiliar *TFormAgenda::Crear_Dialogo() { return new TFormEditarAgenda(this); }

void TFormAgenda::Despues_De_Comando() { refrescarInfo(); }

void TFormAgenda::refrescarInfo()
{
    const int fila = Modelo()->filaActual();
    m_vertical->fijarRegistro(fila);
    const int columna = Modelo()->Columna_De_Campo(QStringLiteral("mNotas"));
    // Notes are cleared when there is no current row or the model has no mNotas column.
    m_notas->setPlainText(fila >= 0 && columna >= 0 ? Modelo()->Valor(fila, columna).toString() : QString());
}

void TFormAgenda::Pulsar_Boton_Info(const QString &campo)
{
    // The record shown in the vertical view, not the grid's current row.
    const int fila = m_vertical->registro();
    const int columna = Modelo()->Columna_De_Campo(campo);
    if (fila < 0 || columna < 0)
        return;
    const QString valor = Modelo()->Valor(fila, columna).toString();
    // Mail goes to the mail client, web to the browser; phone, mobile and fax all go to
    // Llamar_Contacto with the record's name.
    if (campo == QLatin1String("sEmail"))
        Enviar_Email(valor);
    else if (campo == QLatin1String("sWeb"))
        Visitar_Web(valor);
    else
        Llamar_Contacto(Modelo()->Valor(fila, Modelo()->Columna_De_Campo(QStringLiteral("sNombre"))).toString(),
                        valor);
}

// The empty page collapses the panel to its tabs; the other pages give it its height back.
void TFormAgenda::alCambiarPagina(int pagina)
{
    const QList<int> tamanos = m_divisor->sizes();
    const bool vacia = pagina == m_paginas->count() - 1;
    if (vacia) {
        // The height is kept only while the panel is not collapsed, so a collapsed height never
        // overwrites the remembered one.
        if (tamanos.size() > 1 && m_panel->maximumHeight() == QWIDGETSIZE_MAX)
            m_altoPanel = tamanos[1];
        // Collapsed height: the tab bar's height plus 4 pixels.
        m_panel->setMaximumHeight(m_paginas->tabBar()->sizeHint().height() + 4);
    } else if (m_panel->maximumHeight() != QWIDGETSIZE_MAX) {
        m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        const int total = tamanos.value(0) + tamanos.value(1);
        // The panel regains its remembered height and the grid the rest, not below 0: total 600
        // and m_altoPanel 220 give {380, 220}.
        m_divisor->setSizes({qMax(0, total - m_altoPanel), m_altoPanel});
    }
}

void TFormAgenda::restaurarEstado()
{
    const trEstadoModulo &estado = Opciones().EstadoAgenda;
    // Stored state is used only with window parameters on and Marcador 255, the value
    // guardarEstado writes; a page index past the tabs is ignored.
    if (Opciones().ParamVentanas && estado.Marcador == 255) {
        if (estado.AltoPanelInfo > 0)
            m_altoPanel = estado.AltoPanelInfo;
        if (estado.PaginaInfo < m_paginas->count())
            m_paginas->setCurrentIndex(estado.PaginaInfo);
    }
    // Height 640 gives alto 540; with m_altoPanel 200 the grid gets 340, and never less than 100.
    const int alto = qMax(200, height() - 100);
    m_divisor->setSizes({qMax(100, alto - m_altoPanel), m_altoPanel});
    // Called directly because the signal from setCurrentIndex came before these sizes, or never
    // came when the page was already current.
    alCambiarPagina(m_paginas->currentIndex());
}

void TFormAgenda::guardarEstado()
{
    if (!Opciones().ParamVentanas)
        return;
    // While collapsed the splitter's size is the collapsed one, so the height remembered before
    // collapsing is kept.
    if (m_panel->maximumHeight() == QWIDGETSIZE_MAX && m_divisor->sizes().size() > 1)
        m_altoPanel = m_divisor->sizes()[1];
    trEstadoModulo &estado = Opciones().EstadoAgenda;
    estado.Marcador = 255;
    estado.PaginaInfo = quint8(m_paginas->currentIndex());
    // The page is stored in 8 bits and the height in 16.
    estado.AltoPanelInfo = qint16(m_altoPanel);
}

void TFormAgenda::closeEvent(QCloseEvent *evento)
{
    // State is stored before the base close runs.
    guardarEstado();
    tFormTablaAuxiliar::closeEvent(evento);
}

} // namespace vandolin

/*
 * Connects a date box to a data-set field through a small button: a left click opens the calendar
 * on the box's date, a right click takes today, and escribirFecha writes the chosen date both into
 * the field through the link and into the box's text. tEnlaceFechaDataset is the link for a
 * data-set field and forwards the data set's state signal, so the button can re-check whether the
 * box is editable and the record is being edited or inserted. An event filter on the box reports
 * enabled and read-only changes, and the button places itself beside the box on its first paint.
 */
#include "tools/BotonFecha.h"

#include "shell/Comun.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"
#include "tools/Calendario.h"
#include "tools/CalendarioCore.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

namespace vandolin {

// ---- the field of a data set ------------------------------------------------------------------

tEnlaceFechaDataset::tEnlaceFechaDataset(tDataset *dataset, const QString &campo,
                                         bool edicionAutomatica, QObject *padre)
    : tEnlaceCampoFecha(padre)
    , m_dataset(dataset)
    , m_campo(campo)
    , m_edicionAutomatica(edicionAutomatica)
{
    // The data set's state changes are forwarded so the button re-checks its enabled state;
    // without a data set no signal ever comes.
    if (dataset)
        connect(dataset, &tDataset::estadoCambiado, this, &tEnlaceCampoFecha::estadoCambiado);
}

tEstadoDataset tEnlaceFechaDataset::Estado() const
{
    // The QPointer is null once the data set is destroyed, which reads as Inactivo, so the button
    // disables itself.
    return m_dataset ? m_dataset->estado() : tEstadoDataset::Inactivo;
}

void tEnlaceFechaDataset::Editar()
{
    if (m_dataset)
        m_dataset->Editar();
}

void tEnlaceFechaDataset::Escribir(const QDate &fecha)
{
    if (!m_dataset)
        return;
    tCampo &campo = m_dataset->Campo(m_campo);
    // A date-and-time field gets the date at midnight; any other field type gets the plain date.
    if (campo.tipo() == tTipoCampo::FechaHora)
        campo.fijarValor(QDateTime(fecha, QTime(0, 0)));
    else
        campo.fijarValor(fecha);
}

// ---- the button -------------------------------------------------------------------------------

namespace {

bool editando(tEstadoDataset estado)
{
    return estado == tEstadoDataset::Edicion || estado == tEstadoDataset::Insercion;
}

} // namespace

tBotonFecha::tBotonFecha(QWidget *padre)
    : QToolButton(padre)
{
    // NoFocus keeps a click on the button from taking the focus away from the box.
    setFocusPolicy(Qt::NoFocus);
    setText(QStringLiteral("..."));
    setToolTip(QStringLiteral("Select a date"));
    setStatusTip(QStringLiteral("Select a date (right click to get current date)"));
    connect(this, &QToolButton::clicked, this, &tBotonFecha::Seleccionar_Fecha);
    // Starts disabled, as there is neither a box nor a link yet.
    Actualizar_Estado();
}

tBotonFecha::~tBotonFecha()
{
    if (m_edicion)
        m_edicion->removeEventFilter(this);
}

void tBotonFecha::Fijar_EditComp(QLineEdit *edicion)
{
    if (m_edicion)
        m_edicion->removeEventFilter(this);
    m_edicion = edicion;
    // A new box must be placed again, which happens on the next paint.
    m_colocado = false;
    if (edicion)
        edicion->installEventFilter(this);
    Actualizar_Estado();
    update();
}

void tBotonFecha::Fijar_Enlace(std::unique_ptr<tEnlaceCampoFecha> enlace)
{
    // The previous link, if any, is destroyed here, and its connection goes with it.
    m_enlace = std::move(enlace);
    if (m_enlace)
        connect(m_enlace.get(), &tEnlaceCampoFecha::estadoCambiado, this, &tBotonFecha::Actualizar_Estado);
    Actualizar_Estado();
}

void tBotonFecha::Enlazar_Campo(tDataset *dataset, const QString &campo, bool edicionAutomatica)
{
    Fijar_Enlace(std::make_unique<tEnlaceFechaDataset>(dataset, campo, edicionAutomatica));
}

void tBotonFecha::Actualizar_Estado()
{
    setEnabled(m_edicion && m_edicion->isEnabled() && !m_edicion->isReadOnly() && m_enlace
               && editando(m_enlace->Estado()));
}

bool tBotonFecha::enfocarEdicion()
{
    if (!m_edicion || !m_edicion->isEnabled())
        return false;
    m_edicion->setFocus(Qt::OtherFocusReason);
    // A control left with a bad value takes the focus back through a queued call; let it run
    // before looking, so that the box counts as focused only when it kept the focus.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // m_edicion is tested again because the posted calls just run may have destroyed the box.
    return m_edicion && m_edicion->window()->focusWidget() == m_edicion;
}

void tBotonFecha::Seleccionar_Fecha()
{
    if (!enfocarEdicion())
        return;
    const QString texto = m_edicion->displayText();
    // Today is the fallback date passed in; any warning from reading the text is shown before the
    // calendar opens.
    const tFechaInicial inicial = Fecha_Inicial_Calendario(texto, QDate::currentDate());
    TFmCalendario calendario(window());
    if (!m_titulo.isEmpty())
        calendario.setWindowTitle(m_titulo);
    if (!inicial.aviso.isEmpty())
        Avisar(Titulo_Producto(), inicial.aviso, TipoAviso::Advertencia);
    calendario.Fijar_Fecha(inicial.fecha);
    // The calendar runs modally, and the field is written only when it is accepted.
    if (calendario.exec() == QDialog::Accepted)
        escribirFecha(calendario.Fecha());
}

void tBotonFecha::Poner_Fecha_Hoy()
{
    if (enfocarEdicion())
        escribirFecha(QDate::currentDate());
}

void tBotonFecha::escribirFecha(const QDate &fecha)
{
    // An invalid date, or a missing box or link, writes nothing.
    if (!m_enlace || !m_edicion || !fecha.isValid())
        return;
    const tEstadoDataset estado = m_enlace->Estado();
    if (estado == tEstadoDataset::Inactivo)
        return;
    // A browsing record is put into editing only when the link allows it, and nothing is written
    // unless it then ends up in Edicion or Insercion.
    if (estado == tEstadoDataset::Navegacion) {
        if (!m_enlace->Edicion_Automatica())
            return;
        m_enlace->Editar();
        if (!editando(m_enlace->Estado()))
            return;
    }
    m_enlace->Escribir(fecha);
    // The box shows the date in the program's locale date format, the same text a user would type.
    m_edicion->setText(fecha.toString(Valores_Locale().formatoFechaQt));
    // As if typed: the box's own check takes the new date when the box is left.
    m_edicion->setModified(true);
}

void tBotonFecha::colocar()
{
    // Once, beside the box, when both share a parent.
    if (m_colocado || !m_edicion || m_edicion->parentWidget() != parentWidget())
        return;
    // Placement happens on the first paint, when the box has its geometry; later moves of the box
    // are not followed. Example: a box at (100, 10) of 80 by 20 puts the button at (182, 10), 24
    // wide and 20 high.
    m_colocado = true;
    const QRect caja = m_edicion->geometry();
    setGeometry(caja.x() + caja.width() + 2, caja.y(), qMax(caja.height(), 24), caja.height());
}

void tBotonFecha::paintEvent(QPaintEvent *evento)
{
    colocar();
    QToolButton::paintEvent(evento);
}

bool tBotonFecha::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edicion
        && (evento->type() == QEvent::EnabledChange || evento->type() == QEvent::ReadOnlyChange))
        Actualizar_Estado();
    // The event is never consumed, so the box still handles it.
    return QToolButton::eventFilter(objeto, evento);
}

void tBotonFecha::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::RightButton) {
        // A disabled button gets no mouse events, so today's date is only written while editing is
        // allowed; a right release outside the button does nothing.
        if (rect().contains(evento->position().toPoint()))
            Poner_Fecha_Hoy();
        return;
    }
    QToolButton::mouseReleaseEvent(evento);
}

} // namespace vandolin

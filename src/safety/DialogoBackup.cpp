/*
 * A busy dialog for backups: a progress bar follows the backup file's progress callback, and one
 * line edit can run a chooser on a double click while the dialog is not busy.
 */
#include "safety/DialogoBackup.h"

#include "shell/Interaccion.h"

#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>

namespace vandolin {

tDialogoBackup::tDialogoBackup(QWidget *propietario) : tDialogoOcupado(propietario)
{
    BarraProgreso = new QProgressBar(this);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setRange(0, 100);
    // Pending events are processed after each update, so the bar repaints during a long backup;
    // the bar's range of 0 to 100 takes the percentage as it comes.
    m_archivo.OnProgress = [this](TBackupFile &, const QString &, TPercentage porcentaje, bool &) {
        BarraProgreso->setValue(porcentaje);
        Procesar_Mensajes_Pendientes();
    };
}

void tDialogoBackup::Elegir_Con_Doble_Clic(QLineEdit *edicion, std::function<void()> elegir)
{
    m_edicionElegir = edicion;
    m_elegir = std::move(elegir);
    edicion->installEventFilter(this);
}

bool tDialogoBackup::eventFilter(QObject *objeto, QEvent *evento)
{
    // The chooser runs only for the registered edit, only when one was given, and never while
    // busy; the event still goes on to the base filter.
    if (objeto == m_edicionElegir && evento->type() == QEvent::MouseButtonDblClick && !m_ocupado && m_elegir)
        m_elegir();
    return tDialogoOcupado::eventFilter(objeto, evento);
}

} // namespace vandolin

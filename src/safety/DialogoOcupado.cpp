/*
 * Refuses cancel, Escape and window close while m_ocupado is set; when it is clear, both act as a
 * plain dialog's.
 */
#include "safety/DialogoOcupado.h"

#include <QCloseEvent>

namespace vandolin {

void tDialogoOcupado::reject()
{
    if (!m_ocupado)
        QDialog::reject();
}

void tDialogoOcupado::closeEvent(QCloseEvent *evento)
{
    if (m_ocupado)
        evento->ignore();
    else
        tFormBase<QDialog>::closeEvent(evento);
}

} // namespace vandolin

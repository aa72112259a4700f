#pragma once
// A dialog that runs a long piece of work (backup, restore, compress, repair): while it is busy
// it can neither be cancelled nor closed.

#include "shell/FormBase.h"

#include <QDialog>

namespace vandolin {

class tDialogoOcupado : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    explicit tDialogoOcupado(QWidget *propietario = nullptr) : tFormBase<QDialog>(propietario) {}

    bool Ocupado() const { return m_ocupado; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *evento) override;

    bool m_ocupado = false;
};

} // namespace vandolin

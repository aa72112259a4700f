#pragma once
// The auxiliary data module: the contacts, event types and sexes.  TblAgendaBase and
// TblGruposBase are never opened; they carry the field definitions that the working tables
// TblAgenda (contacts, pFuncion 15), TblGrupos (event types, pFuncion 14) and TblSexos (sexes,
// pFuncion 16) receive when the main data module is created.  The module's before-post and
// error events go to the main data module's common rules.

#include "data/Dataset.h"

#include <QObject>
#include <QPointer>

namespace vandolin {

class TFormModuloDatos;
class tDataSource;

class TFormModDatosAux : public QObject
{
    Q_OBJECT
public:
    explicit TFormModDatosAux(QObject *padre = nullptr);
    ~TFormModDatosAux() override;

    tDataset *TblAgendaBase;
    tDataset *TblGruposBase;
    tDataset *TblAgenda;
    tDataset *TblGrupos;
    tDataset *TblSexos;
    tDataSource *DsAgenda;
    tDataSource *DsGrupos;
    tDataSource *DsSexos;

    // Every data set of the module.
    QList<tDataset *> Datasets() const;

    // The main module whose rules the events forward to (set by the main module).
    void Fijar_Modulo_Principal(TFormModuloDatos *modulo);
    TFormModuloDatos *Modulo_Principal() const { return m_principal; }

    // The forwarded events (nothing happens while no main module is set).
    void BeforePost(tDataset &dataset);
    tAccionError EditError(tDataset &dataset, const tErrorBd &error);
    tAccionError DeleteError(tDataset &dataset, const tErrorBd &error);

private:
    QPointer<TFormModuloDatos> m_principal;
};

// The auxiliary data module of the program (null before it is created and after it goes).
TFormModDatosAux *FormModDatosAux();

} // namespace vandolin

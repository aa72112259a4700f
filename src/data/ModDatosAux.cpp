/*
 * Builds the auxiliary module's five data sets and three data sources as children of the module
 * object, and records the object in a guarded static pointer that FormModDatosAux() returns, null
 * before construction and after destruction. Only TblAgendaBase and TblGruposBase get before-post
 * and error handlers. Those handlers forward to the main module once Fijar_Modulo_Principal has
 * named it. Until then before-post does nothing and both error handlers answer Fallar.
 */
#include "data/ModDatosAux.h"

#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"

namespace vandolin {

namespace {

QPointer<TFormModDatosAux> &instancia()
{
    // A QPointer turns null when the module is destroyed, so FormModDatosAux() never returns a
    // dangling pointer.
    static QPointer<TFormModDatosAux> modulo;
    return modulo;
}

tDataset *tabla(QObject *dueno, const QString &nombre, const char *tablaBd)
{
    auto *ds = new tDataset(nullptr, nombre, dueno);
    ds->fijarTabla(QString::fromLatin1(tablaBd));
    return ds;
}

} // namespace

TFormModDatosAux *FormModDatosAux() { return instancia(); }

TFormModDatosAux::TFormModDatosAux(QObject *padre) : QObject(padre)
{
    setObjectName(QStringLiteral("FormModDatosAux"));
    TblAgendaBase = tabla(this, QStringLiteral("TblAgendaBase"), Tablas::BdAgenda);
    TblGruposBase = tabla(this, QStringLiteral("TblGruposBase"), Tablas::BdGrupos);
    TblAgenda = tabla(this, QStringLiteral("TblAgenda"), Tablas::BdAgenda);
    TblGrupos = tabla(this, QStringLiteral("TblGrupos"), Tablas::BdGrupos);
    // TblSexos reads the same table as TblGrupos; the main module's prepararCopias filters the two
    // apart by pFuncion.
    TblSexos = tabla(this, QStringLiteral("TblSexos"), Tablas::BdGrupos);
    DsAgenda = new tDataSource(TblAgenda, QStringLiteral("DsAgenda"), this);
    DsGrupos = new tDataSource(TblGrupos, QStringLiteral("DsGrupos"), this);
    DsSexos = new tDataSource(TblSexos, QStringLiteral("DsSexos"), this);
    // Handlers go on the base tables only; the working copies take their rules from these bases
    // when the main module copies fields and rules.
    for (tDataset *ds : {TblAgendaBase, TblGruposBase}) {
        ds->antesDeGrabar = [this](tDataset &d) { BeforePost(d); };
        ds->alErrorEdicion = [this](tDataset &d, const tErrorBd &e) { return EditError(d, e); };
        ds->alErrorBorrado = [this](tDataset &d, const tErrorBd &e) { return DeleteError(d, e); };
    }
    // Registered last, once every member is set, so a caller of FormModDatosAux() never sees a
    // half-built module.
    instancia() = this;
}

TFormModDatosAux::~TFormModDatosAux()
{
    for (tDataset *ds : Datasets()) {
        try {
            // A failure on one data set must not stop the others from being closed.
            ds->Cerrar();
        } catch (...) {
            // Going away: nothing more to do with a data set that cannot close.
        }
    }
}

QList<tDataset *> TFormModDatosAux::Datasets() const
{
    return {TblAgendaBase, TblGruposBase, TblAgenda, TblGrupos, TblSexos};
}

void TFormModDatosAux::Fijar_Modulo_Principal(TFormModuloDatos *modulo)
{
    m_principal = modulo;
}

void TFormModDatosAux::BeforePost(tDataset &dataset)
{
    // m_principal is a QPointer, so forwarding stops by itself once the main module is destroyed.
    if (m_principal)
        m_principal->BeforePost_Comun(dataset);
}

tAccionError TFormModDatosAux::EditError(tDataset &dataset, const tErrorBd &error)
{
    // With no main module the error is left to fail, since there is no rule to ask the user.
    return m_principal ? m_principal->Rutina_EditError(dataset, error) : tAccionError::Fallar;
}

tAccionError TFormModDatosAux::DeleteError(tDataset &dataset, const tErrorBd &error)
{
    return m_principal ? m_principal->Rutina_DeleteError(dataset, error) : tAccionError::Fallar;
}

} // namespace vandolin

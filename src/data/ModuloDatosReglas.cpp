// The rules every record of the data module follows: the before-post stamps, the edit and
// delete errors, the calculated and looked-up fields, the change marks and the replication of
// the working copies into the module queries.

#include "data/ModuloDatos.h"

#include "data/ConexionBd.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/UtilDbIsam.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QHash>

#include <cmath>

namespace vandolin {

namespace {

// A field of the open result that the tables store (not calculated); null when missing.
tCampo *almacenado(tDataset &ds, const QString &nombre)
{
    // Returns the first field whose name matches without regard to case. Calculated fields are
    // skipped, so a calculated field with a stamp's name is never stamped.
    for (tCampo *c : ds.Campos())
        if (!c->calculado() && c->nombre().compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// Fills a calculated field of the record being calculated; a failure leaves it empty.  A
// field that the query reads as a column (through a join) is left as it is.
void poner(tDataset &ds, const char *nombre, const std::function<QVariant()> &valor)
{
    tCampo *c = ds.Buscar_Campo(QString::fromLatin1(nombre));
    // A missing field and a stored column both return here untouched, and the value function is
    // not even called.
    if (!c || !c->calculado())
        return;
    try {
        c->fijarValor(valor());
    } catch (...) {
        // The field stays empty.
    }
}

// A missing field gives a null QVariant. buscar reads that as "no key" and returns empty.
QVariant valorDe(tDataset &ds, const char *campo)
{
    const tCampo *c = ds.Buscar_Campo(QString::fromLatin1(campo));
    return c ? c->valor() : QVariant();
}

// Both moments become second-precision text, so a QDateTime and a value read back from the field
// compare equal when they name the same second. A value that fails to convert, or converts to
// null, gives the empty string.
QString momentoTexto(const QVariant &v)
{
    QVariant m;
    return Convertir_Valor(v, tTipoCampo::FechaHora, m) && !m.isNull()
        ? m.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Subtracts only the millisecond part: 12:00:00.750 becomes 12:00:00.000. The stamps written by
// BeforePost_Comun therefore have whole seconds.
QDateTime sinMilisegundos(const QDateTime &momento)
{
    return momento.addMSecs(-momento.time().msec());
}

bool reintentar(const QString &texto)
{
    // True only when the user answers Yes.
    return Confirmar(QString(), texto + QStringLiteral("\r\rDo you want to retry the operation?"), true,
                     BotonesAviso::SiNo, TipoAviso::Confirmacion);
}

// A record or a table locked by another user: asks whether to try again.
tAccionError reintentarBloqueo(int codigo)
{
    // Only RegistroBloqueado2 speaks of a record; RegistroBloqueado speaks of the database.
    const QString texto = codigo == CodigoErrorBd::RegistroBloqueado2
        ? QStringLiteral("The record you are trying to modify is locked by another user.")
        : QStringLiteral("The database you are trying to access is locked by another user.");
    return reintentar(texto) ? tAccionError::Reintentar : tAccionError::Abortar;
}

const QString TextoBorradoPorOtro = QStringLiteral("The record you are trying to reach has been deleted by another user.");
const QString TextoModificadoOBorrado = QStringLiteral("The record has been modified or deleted by other user.");

} // namespace

// Gives -1 for a closed or empty data set, a missing or null key field, or any std::exception
// while reading. Callers treat any value of 0 or less as "no record".
qint64 Clave_Actual(tDataset &dataset)
{
    try {
        if (!dataset.activo() || dataset.vacio())
            return -1;
        const tCampo *c = dataset.Buscar_Campo(dataset.campoClave());
        return c && !c->esNulo() ? c->comoEntero() : -1;
    } catch (const std::exception &) {
        return -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Before post

void TFormModuloDatos::BeforePost_Comun(tDataset &dataset)
{
    // The cached looked-up names are dropped before every post, so names shown afterwards are read
    // again from the tables.
    olvidarBusquedas();
    try {
        // One moment serves every stamp of this post, so FechaCreacion and FechaModif of a new
        // record are equal.
        const QDateTime ahora = sinMilisegundos(reloj());
        const bool insertando = dataset.estado() == tEstadoDataset::Insercion;
        // FechaCreacion and sCreadoPor are set only on insert. FechaModif and sModificadoPor are
        // set on every post.
        if (tCampo *c = almacenado(dataset, QStringLiteral("FechaCreacion")); c && insertando)
            c->fijarValor(ahora);
        if (tCampo *c = almacenado(dataset, QStringLiteral("FechaModif"))) {
            c->fijarValor(ahora);
            // Only for an editable data set with no table name. The key and stamp are kept for
            // QryVivo_AfterPost. A key of 0 or less (a record without one yet) is kept as -1.
            if (dataset.tabla().isEmpty() && dataset.editable()) {
                const qint64 clave = Clave_Actual(dataset);
                IdRegistroASincronizar = clave > 0 ? clave : -1;
                FechaModifASincronizar = ahora;
            }
        }
        const QString usuario = Usuario_Actual();
        // With no current user, both author fields keep their values.
        if (!usuario.isEmpty()) {
            if (tCampo *c = almacenado(dataset, QStringLiteral("sCreadoPor")); c && insertando)
                c->fijarValor(usuario);
            if (tCampo *c = almacenado(dataset, QStringLiteral("sModificadoPor")))
                c->fijarValor(usuario);
        }
        // A copy being inserted always starts with fPrueba false.
        if (tCampo *c = almacenado(dataset, QStringLiteral("fPrueba")); c && dataset.insertandoCopia())
            c->fijarValor(false);
    } catch (const std::exception &e) {
        // Stamping is background work: the post goes on.
        Anotar_Error(e, QStringLiteral("Error en BeforePost_Comun"));
    }
}

// ---------------------------------------------------------------------------------------------
// Edit and delete errors

tAccionError TFormModuloDatos::Rutina_EditError(tDataset &dataset, const tErrorBd &error)
{
    // Abortar stays the answer for any code not handled below, after the error is shown.
    tAccionError accion = tAccionError::Abortar;
    switch (error.Codigo()) {
    case CodigoErrorBd::RegistroBloqueado2:
    case CodigoErrorBd::RegistroBloqueado:
        accion = reintentarBloqueo(error.Codigo());
        break;
    case CodigoErrorBd::RegistroBorrado:
        accion = conflictoEdicion(dataset);
        break;
    default:
        Informar_Error(error, QStringLiteral("An error occurred editing a record."));
        break;
    }
    // conflictoEdicion reads this time on the next conflict to judge whether 6 seconds have
    // passed.
    FechaUltimoEditError = reloj();
    return accion;
}

// The record changed since it was read: it is read again and the edit retried, silently the
// first time; a second conflict within 6 seconds asks first.
tAccionError TFormModuloDatos::conflictoEdicion(tDataset &dataset)
{
    // The seconds are rounded before the test. A gap of 5.4 s rounds to 5 and asks; 5.6 s rounds
    // to 6 and retries without asking.
    const double segundos = FechaUltimoEditError.msecsTo(reloj()) / 1000.0;
    if (std::llround(segundos) < 6 && !reintentar(TextoModificadoOBorrado))
        return tAccionError::Abortar;
    // The key is taken before the reread. A different key afterwards means the record is no longer
    // there.
    const qint64 clave = Clave_Actual(dataset);
    try {
        Releer_Dataset(dataset, dataset.campoClave(), clave);
    } catch (const std::exception &) {
        // A failed reread still returns Reintentar, leaving the data set as the reread left it.
        return tAccionError::Reintentar;
    }
    if (Clave_Actual(dataset) != clave) {
        Avisar(QString(), TextoBorradoPorOtro, TipoAviso::Advertencia);
        return tAccionError::Abortar;
    }
    return tAccionError::Reintentar;
}

tAccionError TFormModuloDatos::Rutina_DeleteError(tDataset &dataset, const tErrorBd &error)
{
    // A delete error ends in Abortar in every case except a lock the user chooses to retry.
    tAccionError accion = tAccionError::Abortar;
    switch (error.Codigo()) {
    case CodigoErrorBd::RegistroBloqueado2:
    case CodigoErrorBd::RegistroBloqueado:
        accion = reintentarBloqueo(error.Codigo());
        break;
    case CodigoErrorBd::RegistroBorrado: {
        const qint64 clave = Clave_Actual(dataset);
        QString texto;
        try {
            Releer_Dataset(dataset, dataset.campoClave(), clave);
            // The reread is only used to choose the message: the same key found again means
            // modified, not deleted.
            texto = Clave_Actual(dataset) == clave ? QStringLiteral("The record has been modified by other user.")
                                                   : TextoBorradoPorOtro;
        } catch (const std::exception &) {
            texto = TextoModificadoOBorrado;
        }
        Avisar(QString(), texto, TipoAviso::Advertencia);
        break;
    }
    default:
        Informar_Error(error, QStringLiteral("An error occurred deleting a record."));
        break;
    }
    FechaUltimoDeleteError = reloj();
    return accion;
}

// ---------------------------------------------------------------------------------------------
// Calculated and looked-up fields

void TFormModuloDatos::olvidarBusquedas()
{
    m_busquedas.clear();
}

// Each table, function and field trio is read in full once and kept in m_busquedas, for example
// "BdRazas.0.sNombre". Later calls answer from the hash, and an unknown Id gives a null QVariant.
// A null, non-integer or non-positive key, or no connection, returns empty without touching the
// cache.
QVariant TFormModuloDatos::buscar(const QString &tabla, int funcion, const QString &campo, const QVariant &clave)
{
    bool ok = false;
    const qint64 id = clave.toLongLong(&ok);
    if (clave.isNull() || !ok || id <= 0 || !m_conexion)
        return QVariant();
    const QString nombre = QStringLiteral("%1.%2.%3").arg(tabla).arg(funcion).arg(campo);
    auto it = m_busquedas.find(nombre);
    if (it == m_busquedas.end()) {
        QHash<qint64, QVariant> valores;
        try {
            // A positive funcion keeps only that function's rows of the table, passed as a
            // parameter. Table and field are placed in the text as given.
            const QString sql = QStringLiteral("select Id, %1 from %2").arg(campo, tabla)
                + (funcion > 0 ? QStringLiteral(" where pFuncion = ?") : QString());
            const tResultadoBd r = m_conexion->ejecutar(sql, funcion > 0 ? QVariantList{funcion} : QVariantList{});
            for (const auto &fila : r.filas)
                valores.insert(fila.value(0).toLongLong(), fila.value(1));
        } catch (const std::exception &) {
            // A table that cannot be read shows no names until the data changes.
        }
        // The hash is stored even when the read failed, so the failure is not retried until
        // olvidarBusquedas runs.
        it = m_busquedas.insert(nombre, valores);
    }
    return it->value(id);
}

void TFormModuloDatos::calcularMascotas(tDataset &ds)
{
    using namespace Tablas;
    const QString nombre = QStringLiteral("sNombre");
    poner(ds, "sEspecie", [&] { return buscar(BdEspecies, 0, nombre, valorDe(ds, "pEspecie")); });
    poner(ds, "sRaza", [&] { return buscar(BdRazas, 0, nombre, valorDe(ds, "pRaza")); });
    poner(ds, "sSexo", [&] { return buscar(BdGrupos, Funcion::Sexos, nombre, valorDe(ds, "pSexo")); });
    poner(ds, "sPropietario", [&] { return buscar(BdAgenda, Funcion::Agenda, nombre, valorDe(ds, "pPropietario")); });
    // Age from the birth date to today's date; an invalid birth date leaves sEdad empty.
    poner(ds, "sEdad", [&] {
        const QDate nacimiento = ds.Campo(QStringLiteral("FechaNacimiento")).comoFecha();
        return nacimiento.isValid() ? QVariant(Texto_Edad(nacimiento, reloj().date())) : QVariant();
    });
}

void TFormModuloDatos::calcularPpal(tDataset &ds, bool conEdad)
{
    using namespace Tablas;
    const QString nombre = QStringLiteral("sNombre");
    poner(ds, "sMascota", [&] { return buscar(BdMascotas, 0, nombre, valorDe(ds, "pMascota")); });
    // FechaNacimMascota must be filled before sEdad below, which reads it.
    poner(ds, "FechaNacimMascota",
          [&] { return buscar(BdMascotas, 0, QStringLiteral("FechaNacimiento"), valorDe(ds, "pMascota")); });
    poner(ds, "sGrupo", [&] { return buscar(BdGrupos, Funcion::Eventos, nombre, valorDe(ds, "pGrupo")); });
    poner(ds, "sContacto", [&] { return buscar(BdAgenda, Funcion::Agenda, nombre, valorDe(ds, "pContacto")); });
    // The link text is cut to its first 512 characters.
    poner(ds, "sVinculo", [&] { return QVariant(ds.Campo(QStringLiteral("mVinculo")).comoTexto().left(512)); });
    if (!conEdad)
        return;
    // Fecha is read once and shared by sEdad and sTranscurrido. Neither is filled when conEdad is
    // false.
    const QDateTime fecha = ds.Campo(QStringLiteral("Fecha")).comoFechaHora();
    poner(ds, "sEdad", [&] {
        // This is the value filled above, or the column a join brought in.
        const QDate nacimiento = ds.Campo(QStringLiteral("FechaNacimMascota")).comoFecha();
        return nacimiento.isValid() && fecha.isValid() ? QVariant(Texto_Edad(nacimiento, fecha.date())) : QVariant();
    });
    poner(ds, "sTranscurrido", [&] {
        return fecha.isValid() ? QVariant(Texto_Transcurrido(fecha, reloj())) : QVariant();
    });
}

void TFormModuloDatos::calcularRazas(tDataset &ds)
{
    poner(ds, "sEspecie", [&] {
        return buscar(QString::fromLatin1(Tablas::BdEspecies), 0, QStringLiteral("sNombre"), valorDe(ds, "pEspecie"));
    });
}

void TFormModuloDatos::calcularAgenda(tDataset &ds)
{
    poner(ds, "sPais", [&] {
        return buscar(QString::fromLatin1(Tablas::BdPaises), 0, QStringLiteral("sNombre"), valorDe(ds, "pPais"));
    });
}

// ---------------------------------------------------------------------------------------------
// Change marks and working copies

void TFormModuloDatos::marcarCambios(const tDataset &ds)
{
    // Data sets are matched by address. A pet change marks both the diary and the photos for
    // refresh. A diary change marks the photos, and a photo change marks the diary.
    if (&ds == QryMascotas || &ds == QryMascotasVivo) {
        fRefrescarDiario = true;
        fRefrescarFotos = true;
    } else if (&ds == QryPpal || &ds == QryPpalVivo) {
        fRefrescarFotos = true;
    } else if (&ds == QryFotos) {
        fRefrescarDiario = true;
    }
}

void TFormModuloDatos::replicar(tDataset &vivo, qint64 clave)
{
    tDataset *modulo = Query_Base_De_Vivo(vivo);
    // Nothing is replicated without a module query, when it is closed, or for a key of 0 or less.
    if (!modulo || !modulo->activo() || clave <= 0)
        return;
    // The module query's controls stay quiet while the record is copied over, until this object
    // goes out of scope.
    tControlesQuietos controles(*modulo);
    Replicar_Registro_Queries_Similares(vivo, *modulo, vivo.campoClave(), clave);
}

void TFormModuloDatos::QryVivo_AfterPost(tDataset &vivo)
{
    // The two stamps compare as second-precision text, so the millisecond part of the field's
    // value cannot cause a mismatch.
    qint64 clave = Clave_Actual(vivo);
    // The working copy moved off the record it posted (a filter no longer lets it in): the
    // record remembered before the post is the one to bring over.
    if (momentoTexto(valorDe(vivo, "FechaModif")) != momentoTexto(FechaModifASincronizar))
        clave = IdRegistroASincronizar;
    replicar(vivo, clave);
    // Cleared after each post so a stale key never reaches a later post or delete.
    IdRegistroASincronizar = -1;
    marcarCambios(vivo);
}

void TFormModuloDatos::QryVivo_BeforeDelete(tDataset &vivo)
{
    // The key must be read before the delete, since the record is gone afterwards.
    IdRegistroASincronizar = Clave_Actual(vivo);
}

void TFormModuloDatos::QryVivo_AfterDelete(tDataset &vivo)
{
    // -1 here means BeforeDelete found no key (closed, empty or null key), so nothing is
    // replicated and a warning is shown.
    if (IdRegistroASincronizar == -1) {
        Avisar(QString(), QStringLiteral("The following error occurred writing to the database:\r\r%1")
                              .arg(QStringLiteral("IdRegistroASincronizar = -1")),
               TipoAviso::Advertencia);
    } else {
        replicar(vivo, IdRegistroASincronizar);
        IdRegistroASincronizar = -1;
    }
    marcarCambios(vivo);
}

} // namespace vandolin

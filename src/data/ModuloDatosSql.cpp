// The SQL the data module runs: the module queries, the name filters, finding a record just
// posted, the attachments and diary entries of a record, and the deletion of the records a
// module window shows.

#include "data/ModuloDatos.h"

#include "data/ConexionBd.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "grids/ModeloGrid.h"
#include "grids/ModoGrid.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QRegularExpression>

namespace vandolin {

namespace {

// A looked-up name that a module query reads through a left outer join when its grid sorts
// by it: the joined table's columns under their names in the result.
struct tUnionBusqueda
{
    QStringList marcas; // the result columns whose sort asks for the join
    // One letter per join, so the joined tables of one query never share an alias.
    QString alias;
    QString tabla;
    QString clave;      // the reference field of the module's table
    QList<QPair<QString, QString>> columnas; // joined table's field -> name in the result
};

// The common join has one mark and one column: the joined table's sNombre shown under the mark's
// name, for example sRaza.
tUnionBusqueda unionBusqueda(const QString &nombre, const char *alias, const char *tabla, const char *clave)
{
    return {{nombre}, QString::fromLatin1(alias), QString::fromLatin1(tabla), QString::fromLatin1(clave),
            {{QStringLiteral("sNombre"), nombre}}};
}

// The lists are built once. The diary's pet join is asked for by sMascota or FechaNacimMascota and
// brings both columns. Functions without a list get the empty one and never join.
const QList<tUnionBusqueda> &unionesDe(int funcion)
{
    using namespace Tablas;
    static const QList<tUnionBusqueda> mascotas = {
        unionBusqueda(QStringLiteral("sEspecie"), "b", BdEspecies, "pEspecie"),
        unionBusqueda(QStringLiteral("sRaza"), "c", BdRazas, "pRaza"),
        unionBusqueda(QStringLiteral("sPropietario"), "d", BdAgenda, "pPropietario"),
        unionBusqueda(QStringLiteral("sSexo"), "e", BdGrupos, "pSexo"),
    };
    static const QList<tUnionBusqueda> diario = {
        unionBusqueda(QStringLiteral("sGrupo"), "b", BdGrupos, "pGrupo"),
        unionBusqueda(QStringLiteral("sContacto"), "c", BdAgenda, "pContacto"),
        {{QStringLiteral("sMascota"), QStringLiteral("FechaNacimMascota")}, QStringLiteral("d"),
         QString::fromLatin1(BdMascotas), QStringLiteral("pMascota"),
         {{QStringLiteral("FechaNacimiento"), QStringLiteral("FechaNacimMascota")},
          {QStringLiteral("sNombre"), QStringLiteral("sMascota")}}},
    };
    static const QList<tUnionBusqueda> fotos = {
        unionBusqueda(QStringLiteral("sGrupo"), "b", BdGrupos, "pGrupo"),
        unionBusqueda(QStringLiteral("sContacto"), "c", BdAgenda, "pContacto"),
        unionBusqueda(QStringLiteral("sMascota"), "d", BdMascotas, "pMascota"),
    };
    static const QList<tUnionBusqueda> ninguna;
    switch (funcion) {
    case Funcion::Mascotas: return mascotas;
    case Funcion::Diario: return diario;
    case Funcion::Fotos: return fotos;
    default: return ninguna;
    }
}

bool pideUnion(const tUnionBusqueda &u, const QString &orden)
{
    // A trailing space on both sides makes "sRaza DESC, sNombre" match "sRaza " and the final
    // "sNombre ". A mark followed directly by a comma, as in "sRaza,", is not matched. The match
    // is case-sensitive.
    const QString texto = orden + QLatin1Char(' ');
    return std::any_of(u.marcas.begin(), u.marcas.end(),
                       [&](const QString &m) { return texto.contains(m + QLatin1Char(' '), Qt::CaseSensitive); });
}

// " left outer join (select Id as IdBusqueda, sNombre as sRaza from BdRazas) as c on
// (a.pRaza = c.IdBusqueda)": the joined table shows only the looked-up names.
QString textoUnion(const tUnionBusqueda &u)
{
    QStringList campos{QStringLiteral("Id as IdBusqueda")};
    for (const auto &c : u.columnas)
        campos << c.first + QStringLiteral(" as ") + c.second;
    return QStringLiteral("left outer join (select %1 from %2) as %3 on (a.%4 = %3.IdBusqueda)")
        .arg(campos.join(QStringLiteral(", ")), u.tabla, u.alias, u.clave);
}

// The pets' names order without regard to case: every sort item on the name field says so.
QString nombresSinMayusculas(const QString &orden)
{
    // The pattern is compiled once. The word-boundary match keeps an item that already has NOCASE
    // from getting it twice.
    static const QRegularExpression nocase(QStringLiteral("\\bNOCASE\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList items = orden.split(QLatin1Char(','));
    for (QString &item : items) {
        item = item.trimmed();
        // The field is the first word of the trimmed item. "sNombre DESC" becomes "sNombre DESC
        // NOCASE", and "sRaza" stays as it is.
        const QString campo = item.section(QLatin1Char(' '), 0, 0);
        if (campo.compare(QLatin1String("sNombre"), Qt::CaseInsensitive) == 0 && !nocase.match(item).hasMatch())
            item += QStringLiteral(" NOCASE");
    }
    return items.join(QStringLiteral(", "));
}

QString ordenTarjetas(int funcion)
{
    // The default order for the card view: Fotos by FECHA, every other function by SNOMBRE.
    return funcion == Funcion::Fotos ? QStringLiteral("FECHA") : QStringLiteral("SNOMBRE");
}

void desplazado(tDataset &ds)
{
    if (ds.activo() && ds.despuesDeDesplazar)
        ds.despuesDeDesplazar(ds);
}

bool preguntarBorrado(int numero)
{
    const QString titulo = QStringLiteral("Delete available records");
    // The second question appears only after a Yes to the first, and both must be Yes.
    return Confirmar(titulo,
                     QStringLiteral("The %1 available records are going to be deleted.\r\rBefore performing this operation "
                                    "you should make a backup of your data.\r\rDo you want to delete the available records now?")
                         .arg(numero),
                     true, BotonesAviso::SiNo, TipoAviso::Confirmacion)
        && Confirmar(titulo, QStringLiteral("DO YOU REALLY WANT TO DELETE THE %1 AVAILABLE RECORDS NOW?").arg(numero), true,
                     BotonesAviso::SiNo, TipoAviso::Confirmacion);
}

// The conditions that define what a module window shows: those of the module query's own SQL,
// or the grid's condition on a table; with the data set's own filter when it is on.
QString condicionMostrada(const tDataset &ds, const tModeloGrid *grid)
{
    // A query with no table name uses its own SQL's WHERE, and a table uses the grid's filter. The
    // data set's filter joins in only while it is on.
    QString condicion = ds.tabla().isEmpty() ? Condicion_Where(ds) : Filtro_SQL_Vista(grid);
    if (ds.filtrado())
        Unir_Condiciones(ds.filtro(), condicion);
    return condicion;
}

QVector<qint64> clavesQueCumplen(tConexionBd &bd, const QString &tabla, const QString &condicion)
{
    // An empty or blank condition leaves out the where clause, so every Id of the table is
    // returned.
    const QString sql = QStringLiteral("select Id from ") + tabla
        + (condicion.trimmed().isEmpty() ? QString() : QStringLiteral("\nwhere ") + condicion);
    QVector<qint64> claves;
    for (const auto &fila : bd.ejecutar(sql).filas)
        claves << fila.value(0).toLongLong();
    return claves;
}

// Reads a data set again where it stands, without its after-scroll handler.
void releerSinDesplazar(tDataset &ds)
{
    // The after-scroll handler stays off for the whole function, including the early return.
    tSinEvento desplazar(ds.despuesDeDesplazar);
    if (!ds.activo())
        return;
    // An editable data set is refreshed in place. A read-only one is closed and opened again.
    if (ds.editable()) {
        ds.Refrescar();
    } else {
        ds.Cerrar();
        ds.Abrir();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Module queries as text

tVistaQuery Vista_Query(const tModeloGrid *grid, int funcion)
{
    tVistaQuery v;
    // Without a grid, existe stays false, so Sql_Query_Modulo adds neither the view's order nor
    // its condition.
    if (!grid)
        return v;
    v.existe = true;
    v.modoGrid = grid->modoGrid();
    // The view's order applies only in grid mode.
    if (v.modoGrid)
        v.orden = Orden_SQL_Vista(grid, ordenTarjetas(funcion));
    v.condicion = Filtro_SQL_Vista(grid);
    return v;
}

QString Condicion_Modulo(int funcion, const QString &filtroModulo)
{
    // Only Fotos adds a condition of its own. A module filter "pGrupo = 3" becomes "not (Imagen is
    // NULL) and pGrupo = 3".
    if (funcion != Funcion::Fotos)
        return filtroModulo;
    QString condicion = QStringLiteral("not (Imagen is NULL)");
    if (!filtroModulo.isEmpty())
        condicion += QStringLiteral(" and ") + filtroModulo;
    return condicion;
}

QStringList Sql_Query_Modulo(int funcion, const QString &filtroModulo, const tVistaQuery &vista)
{
    // Returns the select line, then an optional where line and an optional order by line. Joins
    // are added only for looked-up names the order sorts by. For Mascotas ordered by "sRaza", the
    // first line is "select a.*, c.sRaza from <table> as a left outer join ...".
    const QString tabla = Nombre_Bd_Funcion(funcion);
    QString orden = vista.existe && vista.modoGrid ? vista.orden.trimmed() : QString();
    QStringList columnas, uniones;
    for (const tUnionBusqueda &u : unionesDe(funcion)) {
        if (orden.isEmpty() || !pideUnion(u, orden))
            continue;
        for (const auto &c : u.columnas)
            columnas << u.alias + QLatin1Char('.') + c.second;
        uniones << textoUnion(u);
    }
    // The test is on upper case, so any spelling of sNombre in the order brings in NOCASE.
    if (funcion == Funcion::Mascotas && orden.toUpper().contains(QLatin1String("SNOMBRE")))
        orden = nombresSinMayusculas(orden);

    QStringList lineas;
    if (columnas.isEmpty())
        lineas << QStringLiteral("select * from ") + tabla;
    else
        lineas << QStringLiteral("select a.*, %1 from %2 as a %3").arg(columnas.join(QStringLiteral(", ")), tabla,
                                                                      uniones.join(QLatin1Char(' ')));
    QString condicion = Condicion_Modulo(funcion, filtroModulo);
    // The view's condition is merged only when there is a view.
    if (vista.existe)
        Unir_Condiciones(vista.condicion, condicion);
    if (!condicion.trimmed().isEmpty())
        lineas << QStringLiteral("where ") + condicion;
    if (!orden.isEmpty())
        lineas << QStringLiteral("order by ") + orden;
    return lineas;
}

QStringList Campos_Busqueda_Ordenables(int funcion)
{
    // The result columns whose sort makes the module query join a looked-up table.
    QStringList campos;
    for (const tUnionBusqueda &u : unionesDe(funcion))
        campos << u.marcas;
    return campos;
}

QString Filtro_Nombre_Sql(const QString &campo, const QString &texto)
{
    // A non-identifier field or an empty text gives no condition at all.
    if (!Es_Identificador(campo) || texto.isEmpty())
        return QString();
    // "!" escapes the wildcards: no backslash, whose reading differs between server settings.
    QString patron = Mayusculas(texto);
    // The "!" is doubled first, so the escapes added next are not doubled. "50%_A" becomes
    // "50!%!_A", and the text is matched anywhere in the field.
    patron.replace(QLatin1Char('!'), QStringLiteral("!!"))
        .replace(QLatin1Char('%'), QStringLiteral("!%"))
        .replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QStringLiteral("upper(%1) like %2 escape '!'")
        .arg(campo, tDialecto::Literal_Texto(QLatin1Char('%') + patron + QLatin1Char('%')));
}

// ---------------------------------------------------------------------------------------------
// Module queries

void TFormModuloDatos::Callback_Construir_Query(tDataset &dataset)
{
    const auto &gridDe = Servicios_Modulo_Datos().gridDe;
    // Without the grid hook, the query is built with no view.
    Callback_Construir_Query(dataset, gridDe ? gridDe(dataset) : nullptr);
}

void TFormModuloDatos::Callback_Construir_Query(tDataset &dataset, const tModeloGrid *grid)
{
    // A data set that has no module filter is not a module query: it gets an error and nothing is
    // built.
    if (!Filtro_Modulo(dataset)) {
        Avisar(QStringLiteral("Error"), QStringLiteral("Callback_Construir_Query recibió como parámetro un Query equivocado"),
               TipoAviso::Error);
        return;
    }
    Construir_Query(dataset, Vista_Query(grid, Funcion_De_Dataset(&dataset)));
}

void TFormModuloDatos::Construir_Query(tDataset &dataset, const tVistaQuery &vista)
{
    const QString *filtro = Filtro_Modulo(dataset);
    if (!filtro) {
        Avisar(QStringLiteral("Error"), QStringLiteral("Callback_Construir_Query recibió como parámetro un Query equivocado"),
               TipoAviso::Error);
        return;
    }
    CursorEspera espera;
    {
        tControlesQuietos controles(dataset);
        tSinEvento desplazar(dataset.despuesDeDesplazar);
        const bool abierto = dataset.activo();
        // The key is taken before closing so the reopened query returns to the same record. A
        // closed query stays closed with its new SQL.
        const qint64 clave = Clave_Actual(dataset);
        dataset.Cerrar();
        dataset.fijarSql(Sql_Query_Modulo(Funcion_De_Dataset(&dataset), *filtro, vista));
        if (abierto) {
            dataset.Abrir();
            if (clave > 0)
                dataset.Localizar_Clave(clave);
        }
    }
    desplazado(dataset);
}

QString TFormModuloDatos::Callback_Filtro_Externo(tDataset &dataset)
{
    const QString *filtro = Filtro_Modulo(dataset);
    if (!filtro) {
        Avisar(QStringLiteral("Error"), QStringLiteral("Callback_Filtro_Externo recibió como parámetro un Query equivocado"),
               TipoAviso::Error);
        return QString();
    }
    // The same condition Sql_Query_Modulo uses, without the view's part.
    return Condicion_Modulo(Funcion_De_Dataset(&dataset), *filtro);
}

// ---------------------------------------------------------------------------------------------
// Working copies

void TFormModuloDatos::Preparar_Query_Vivo(int funcion, tModoDialogo modo, tDataset &vivo)
{
    tDataset *modulo = Dataset_De_Funcion(funcion);
    const QString select = QStringLiteral("select * from ") + Nombre_Bd_Funcion(funcion);
    vivo.Cerrar();
    vivo.fijarVivo(true);
    // In Borrar mode, or without an active module query, the data set reads the whole table
    // unfiltered. Otherwise it takes the module's SQL with a plain first line (no joins) and no
    // order by, and copies its filter and filter state.
    if (modo != tModoDialogo::Borrar && modulo && modulo->activo()) {
        QStringList sql = modulo->sql();
        if (sql.isEmpty())
            sql << select;
        sql[0] = select;
        // Only a line after the first is removed, so the select line always stays.
        const int orden = Linea_Order_By(sql);
        if (orden > 0)
            sql.removeAt(orden);
        vivo.fijarSql(sql);
        vivo.fijarFiltro(modulo->filtro());
        vivo.fijarFiltrado(modulo->filtrado());
    } else {
        vivo.fijarSql({select});
        vivo.fijarFiltrado(false);
    }
}

qint64 TFormModuloDatos::Localizar_Registro_Nuevo(int funcion, const QString &nombre, const QDateTime &momento)
{
    try {
        const QString tabla = Nombre_Bd_Funcion(funcion);
        if (!DbBds() || !Es_Identificador(tabla))
            throw tErrorBd(QStringLiteral("The module %1 has no table").arg(funcion), CodigoErrorBd::RegistroNoEncontrado);
        // The window runs from the moment cut to whole seconds to 5 seconds later, matching the
        // stamps of BeforePost_Comun.
        const QDateTime desde = momento.addMSecs(-momento.time().msec());
        QStringList condiciones;
        QVariantList parametros;
        if (!nombre.isEmpty()) {
            condiciones << QStringLiteral("(%1 = ?)").arg(Campo_Nombre(funcion));
            parametros << nombre;
        }
        condiciones << QStringLiteral("(FechaModif >= ?)") << QStringLiteral("(FechaModif <= ?)");
        parametros << desde << desde.addSecs(5);
        const QString usuario = Usuario_Actual();
        if (!usuario.isEmpty()) {
            condiciones << QStringLiteral("(sModificadoPor = ?)");
            parametros << usuario;
        }
        const tResultadoBd r = DbBds()->ejecutar(QStringLiteral("select Id from %1\nwhere %2\norder by Id")
                                                     .arg(tabla, condiciones.join(QStringLiteral(" and "))),
                                                 parametros);
        // With several matches the highest Id wins, since the rows are ordered by Id. 0 means none
        // was found.
        const qint64 clave = r.filas.isEmpty() ? 0 : r.filas.last().value(0).toLongLong();
        if (clave == 0)
            Avisar(QString(), QStringLiteral("Record not found"), TipoAviso::Advertencia);
        return clave;
    } catch (const std::exception &) {
        // Any failure, including a module without a table, gives 0 and this warning.
        Avisar(QString(), QStringLiteral("The record you are trying to reach has been deleted by another user."),
               TipoAviso::Advertencia);
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Attachments and diary entries

bool TFormModuloDatos::Copiar_Blobs(int funcion, qint64 registroViejo, qint64 registroNuevo)
{
    // A missing or repeated target, or no connection, counts as success with nothing copied.
    if (registroNuevo <= 0 || registroNuevo == registroViejo || !DbBds())
        return true;
    tDataset &blobs = *TblBlobs;
    trParamBd estado;
    // The saved state is restored after the copy, whether it succeeded or failed.
    Guardar_Estado_Dataset(blobs, estado);
    bool copiados = true;
    try {
        // The transaction is confirmed only after every attachment has been copied.
        tTransaccionBd transaccion(*DbBds());
        blobs.fijarCopiarAlAnadir(true);
        blobs.fijarFiltro(QStringLiteral("pFuncion = %1 and pRegistro = %2").arg(funcion).arg(registroViejo));
        blobs.fijarFiltrado(true);
        blobs.Abrir();
        // Each copy carries the new record number, which the filter does not let in. The loop ends
        // when the old attachments run out.
        for (blobs.Primero(); !blobs.eof();) {
            const QVariant original = blobs.Campo(blobs.campoClave()).valor();
            blobs.Insertar();
            blobs.Campo(QStringLiteral("pRegistro")).fijarValor(registroNuevo);
            blobs.Grabar();
            // After the post the cursor is on the copy, so it returns to the original before
            // moving to the next.
            if (!blobs.Localizar_Clave(original))
                throw tErrorBd(QStringLiteral("The attachment being copied has been deleted by another user"),
                               CodigoErrorBd::RegistroBorrado);
            blobs.Siguiente();
        }
        transaccion.confirmar();
    } catch (...) {
        copiados = false;
        Informar_Error_Actual(QStringLiteral("Error copying the attachments of the record"));
    }
    // Copy mode is switched off on both success and failure.
    blobs.fijarCopiarAlAnadir(false);
    try {
        Restaurar_Estado_Dataset(blobs, estado);
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("Copiar_Blobs"));
    }
    return copiados;
}

void TFormModuloDatos::Borrar_Blobs(int funcion, qint64 registro)
{
    if (!DbBds())
        return;
    try {
        // A savepoint of its own: an ignored failure never spoils the caller's transaction.
        tTransaccionBd transaccion(*DbBds());
        // Record 0 deletes every attachment of the function.
        if (registro == 0)
            DbBds()->ejecutar(QStringLiteral("delete from %1 where pFuncion = ?").arg(QLatin1String(Tablas::BdBlobs)),
                              {funcion});
        else
            DbBds()->ejecutar(QStringLiteral("delete from %1 where pFuncion = ? and pRegistro = ?").arg(QLatin1String(Tablas::BdBlobs)),
                              {funcion, registro});
        transaccion.confirmar();
    } catch (const std::exception &) {
        // The attachments stay; nothing else depends on them going.
    }
}

qint64 TFormModuloDatos::Num_Anotaciones_Mascota(qint64 mascota)
{
    // Counts the diary entries (BdPpal) that point at the pet.
    return DbBds()->ejecutar(QStringLiteral("select count(*) from %1 where pMascota = ?").arg(QLatin1String(Tablas::BdPpal)),
                             {mascota}).Escalar().toLongLong();
}

void TFormModuloDatos::Borrar_Anotaciones_Mascota(qint64 mascota)
{
    DbBds()->ejecutar(QStringLiteral("delete from %1 where pMascota = ?").arg(QLatin1String(Tablas::BdPpal)), {mascota});
}

// ---------------------------------------------------------------------------------------------
// Deleting the records a module window shows

bool TFormModuloDatos::Borrar_Registros_Disponibles(int funcion, const tModeloGrid *grid)
{
    tDataset *ds = Dataset_De_Funcion(funcion);
    if (!ds || !DbBds())
        return false;
    // The number comes from the grid's view when there is one, otherwise from the open data set,
    // and is 0 when it is closed.
    const int mostrados = grid ? Contar_Registros_Vista(grid) : (ds->activo() ? ds->Num_Registros() : 0);
    if (!preguntarBorrado(mostrados))
        return false;
    // Pending messages are handled so the questions have closed before the wait cursor appears.
    Procesar_Mensajes_Pendientes();
    CursorEspera espera;
    std::unique_ptr<tProgresoBorrado> progreso;
    if (Servicios_Modulo_Datos().mostrarProgreso)
        progreso = Servicios_Modulo_Datos().mostrarProgreso(QStringLiteral("Deleting available records"),
                                                            QStringLiteral("Deletion of %1 records").arg(mostrados), mostrados);
    // A read-only module query is compared with its own record count.
    const bool esQuery = ds->tabla().isEmpty();
    // borrarSeleccion deletes nothing unless the records meeting the condition number exactly this
    // many.
    const int esperados = esQuery && ds->activo() && !ds->editable() ? ds->Num_Registros() : mostrados;
    {
        tControlesQuietos controles(*ds);
        bool borrados = false;
        try {
            borrados = borrarSeleccion(funcion, condicionMostrada(*ds, grid), esperados, progreso.get());
        } catch (...) {
            // The progress window is closed before any message is shown.
            progreso.reset();
            Informar_Error_Actual(QStringLiteral("Error deleting the available records"));
            return false;
        }
        // False means a count mismatch or a module without a valid table name.
        if (!borrados) {
            progreso.reset();
            Avisar(QStringLiteral("Error"),
                   QStringLiteral("The following database cannot be modified: %1").arg(Nombre_Bd_Funcion(funcion)),
                   TipoAviso::Error);
            return false;
        }
        if (progreso) {
            progreso->Completar();
            // The finished progress window is kept on screen briefly before it closes.
            progreso->Mantener(1500);
            progreso.reset();
        }
        // The data set is read again, cached names are dropped, and the after-delete handler runs.
        // The after-scroll handler runs once, after the scope.
        releerSinDesplazar(*ds);
        olvidarBusquedas();
        if (ds->despuesDeBorrar)
            ds->despuesDeBorrar(*ds);
    }
    desplazado(*ds);
    return true;
}

// Deletes, in one transaction, the records of the module's table that meet the condition,
// with their attachments (and a pet's diary entries), when there are as many as expected;
// false, with nothing deleted, when there are not.  Throws when the deletion fails (then
// nothing is deleted either).
bool TFormModuloDatos::borrarSeleccion(int funcion, const QString &condicion, int esperados,
                                       tProgresoBorrado *progreso)
{
    const QString tabla = Nombre_Bd_Funcion(funcion);
    if (!Es_Identificador(tabla))
        return false;
    tConexionBd &bd = *DbBds();
    tTransaccionBd transaccion(bd);
    // The keys are read inside the transaction. If the window showed 10 records and 11 now meet
    // the condition, nothing is deleted and false is returned.
    const QVector<qint64> claves = clavesQueCumplen(bd, tabla, condicion);
    if (claves.size() != esperados)
        return false;
    for (qint64 clave : claves) {
        if (progreso)
            progreso->Avanzar(QStringLiteral("Deleting available records..."));
        Procesar_Mensajes_Pendientes();
        // A failing row delete throws and leaves the loop before confirmar. Borrar_Blobs uses its
        // own savepoint and never throws from a database error.
        bd.ejecutar(QStringLiteral("delete from %1 where Id = ?").arg(tabla), {clave});
        Borrar_Blobs(funcion, clave);
        // A pet's diary entries are deleted with it, though not the attachments of those entries.
        if (funcion == Funcion::Mascotas)
            Borrar_Anotaciones_Mascota(clave);
    }
    transaccion.confirmar();
    return true;
}

} // namespace vandolin

/*
 * Supplies the per-mode texts of the maintenance dialog and the connection its work runs on. A
 * Postgres data module lends its open connection. Otherwise a separate SQLCipher connection on the
 * data folder is opened with every known table key. The mode is then dispatched to table
 * optimisation or repair, and sample records are deleted through the engine's own boolean literal.
 */
#include "safety/ReindexarBDCore.h"

#include "data/ConexionSqlCipher.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "shell/Excepcion.h"
#include "shell/Programa.h"

namespace vandolin {

namespace {

// The common tail of both warnings.
const QString Aviso_Final = QStringLiteral("\r\rThis process may last several seconds and should not be interrupted to avoid "
                                           "data corruption.\r\rBefore performing this operation you should make a backup "
                                           "of your data.");

} // namespace

// Any mode other than Compactar gets the repair texts.
tTextosReindexar Textos_Reindexar(tModoReindexar modo)
{
    if (modo == tModoReindexar::Compactar)
        return {QStringLiteral("Compress databases"),
                QStringLiteral("Warning: the databases are going to be compressed by releasing the unused space left by "
                               "deleted records.") + Aviso_Final,
                QStringLiteral("Co&mpress"), QStringLiteral("Compress the databases"), 530, QStringLiteral("compression")};
    return {QStringLiteral("Repair databases"),
            QStringLiteral("Warning: the program is going to analyze the databases and will repair those found corrupted.")
                + Aviso_Final,
            QStringLiteral("&Repair"), QStringLiteral("Repair corrupted databases"), 532, QStringLiteral("repairing")};
}

// The Postgres case uses the data module's open connection as it is and never closes it.
bool Con_Conexion_Mantenimiento(const std::function<bool(tConexionBd &)> &trabajo)
{
    TFormModuloDatos *datos = FormModuloDatos();
    if (datos && datos->DbBds() && datos->DbBds()->motor() == tMotorBd::Postgres)
        return trabajo(*datos->DbBds());
    try {
        tConexionSqlCipher bd(Carpeta_Datos());
        // The current key, the old key and any extra keys are all added so that tables under any
        // of them can be opened. Empty keys are skipped, and new tables get the current key.
        QStringList claves{Clave_Tablas(), Clave_Tablas_Antigua()};
        if (Servicios_Estructura().clavesAdicionales)
            claves += Servicios_Estructura().clavesAdicionales();
        for (const QString &clave : claves)
            if (!clave.isEmpty())
                bd.Agregar_Clave(clave);
        bd.Fijar_Clave_Nuevas_Tablas(Clave_Tablas());
        const bool hecho = trabajo(bd);
        bd.cerrar();
        return hecho;
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Con_Conexion_Mantenimiento"));
    }
    return false;
}

// Only the "*.dat" tables are processed, and Compactar maps to optimisation while every other mode
// maps to repair.
bool Ejecutar_Mantenimiento(tConexionBd &bd, tModoReindexar modo, const tBarraProgreso *barra)
{
    const QString mascara = QStringLiteral("*.dat");
    return modo == tModoReindexar::Compactar ? Optimizar_Tablas(bd, mascara, barra, false)
                                             : Reparar_Tablas(bd, mascara, barra);
}

bool Borrar_Registros_Prueba(tConexionBd &bd)
{
    // The true literal as the engine writes it (the embedded engine has no keyword True).
    return Borrar_Registros_Todas_Tablas(bd, QStringLiteral("fPrueba = ") + bd.dialecto().Literal_Booleano(true), true);
}

} // namespace vandolin

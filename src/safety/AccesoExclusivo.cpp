/*
 * Decides whether maintenance may have the server's tables to itself by counting the other client
 * sessions in pg_stat_activity. Acceso_Exclusivo_Concedido takes the data module's open PostgreSQL
 * connection and passes it to Pedir_Acceso_Exclusivo. That grants access when there is no
 * connection, warns when other sessions remain, and reports a failed query.
 */
#include "safety/AccesoExclusivo.h"

#include "data/ConexionBd.h"
#include "data/ModuloDatos.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

namespace vandolin {

int Otras_Sesiones_Servidor(tConexionBd &bd)
{
    // Sessions of other users show neither their kind nor their query; background processes
    // of the server carry no user, which is what tells them apart.
    return int(bd.ejecutar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND pid <> pg_backend_pid() AND usesysid IS NOT NULL"))
                   .Escalar()
                   .toLongLong());
}

tConexionBd *Conexion_Servidor_En_Uso()
{
    TFormModuloDatos *datos = FormModuloDatos();
    tConexionBd *bd = datos ? datos->DbBds() : nullptr;
    // Another engine, or a closed connection, counts as local data, so the caller grants access
    // without asking the server.
    return bd && bd->motor() == tMotorBd::Postgres && bd->abierta() ? bd : nullptr;
}

QString Texto_Acceso_Exclusivo_Denegado()
{
    return QStringLiteral("The server databases cannot be exclusively opened.\r\rTo perform this operation no other "
                          "user should be connected to the server.");
}

tAccesoExclusivo Pedir_Acceso_Exclusivo(tConexionBd *servidor)
{
    if (!servidor)
        return tAccesoExclusivo::Concedido;
    try {
        // With only this session connected the count is 0 and access is granted; a single other
        // client is enough to show the warning and refuse.
        if (Otras_Sesiones_Servidor(*servidor) == 0)
            return tAccesoExclusivo::Concedido;
        Avisar(QString(), Texto_Acceso_Exclusivo_Denegado(), TipoAviso::Advertencia);
        return tAccesoExclusivo::OtrosUsuarios;
    } catch (const std::exception &e) {
        // A failed count is reported here and falls through to Error.
        Informar_Error(e, QStringLiteral("An error occurred opening the databases exclusively."));
    }
    return tAccesoExclusivo::Error;
}

bool Acceso_Exclusivo_Concedido()
{
    // Only Concedido gives true: OtrosUsuarios and Error both refuse.
    return Pedir_Acceso_Exclusivo(Conexion_Servidor_En_Uso()) == tAccesoExclusivo::Concedido;
}

} // namespace vandolin

/*
 * Keeps the process-wide carrier in a function-local static pointer and turns each dial into a
 * request to the dialer's own carrier or, lacking one, the installed carrier. The private request
 * step throws ETapiDialError when no carrier is available or the carrier refuses. Marcar catches
 * that and any other std::exception, shows it as an error and returns false. The contact helpers
 * skip empty numbers and set the dialer's properties before dialling.
 */
#include "tools/TapiDialer.h"

#include "shell/Interaccion.h"
#include "shell/Programa.h"

namespace vandolin {

namespace {

tPortadorLlamadas *&portadorInstalado()
{
    static tPortadorLlamadas *portador = nullptr;
    return portador;
}

} // namespace

void Instalar_Portador_Llamadas(tPortadorLlamadas *portador) { portadorInstalado() = portador; }

tPortadorLlamadas *Portador_Llamadas() { return portadorInstalado(); }

TTapiDialer::TTapiDialer(QObject *padre, tPortadorLlamadas *portador)
    : QObject(padre)
    , m_portador(portador)
{
}

void TTapiDialer::pedirLlamada()
{
    // The carrier is looked up afresh for every call, so one that failed is tried again.
    tPortadorLlamadas *portador = m_portador ? m_portador : Portador_Llamadas();
    if (!portador || !portador->Disponible())
        throw ETapiDialError(QStringLiteral("Error loading TAPI32.DLL library"));
    const tPeticionLlamada peticion{m_numero, Titulo_Programa(), m_destinatario, QString()};
    if (!portador->Pedir_Llamada(peticion))
        throw ETapiDialError(QStringLiteral("The phone call has not been successful"));
}

bool TTapiDialer::Marcar()
{
    try {
        pedirLlamada();
        return true;
    } catch (const ETapiDialError &e) {
        // Both handlers fall through to the false return, so neither kind of exception leaves
        // Marcar.
        Avisar(QString::fromLatin1(TituloMarcador), e.Mensaje(), TipoAviso::Error);
    } catch (const std::exception &e) {
        Avisar(QString::fromLatin1(TituloMarcador), QString::fromLocal8Bit(e.what()), TipoAviso::Error);
    }
    return false;
}

bool Llamar_Telefono(TTapiDialer &marcador, const QString &numero, const QString &nombre)
{
    if (numero.isEmpty())
        return false;
    marcador.setPartyToCall(nombre.trimmed());
    marcador.setPhoneNumber(numero);
    return marcador.Marcar();
}

bool Llamar_Telefono(const QString &numero, const QString &nombre)
{
    TTapiDialer marcador;
    return Llamar_Telefono(marcador, numero, nombre);
}

} // namespace vandolin

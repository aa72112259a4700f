#pragma once
// The phone dialer: hands a request to place a voice call to whatever carries calls on this
// system and tells the user when the request could not be made.  The call itself is made by
// the desktop's call manager; the dialer only reports whether the request was accepted.
//
// The carrier is one small interface (tPortadorLlamadas).  The window layer installs the
// desktop's at start-up (tools/TapiDialerEscritorio.h); tests install their own.

#include <QObject>
#include <QString>

#include <stdexcept>

namespace vandolin {

// The four texts of a call request.
struct tPeticionLlamada
{
    QString numero;       // the number to call, exactly as given
    QString aplicacion;   // the requesting program (its current title)
    QString destinatario; // the person or firm being called
    QString comentario;   // always empty
};

class tPortadorLlamadas
{
public:
    virtual ~tPortadorLlamadas() = default;
    // Whether the carrier can take requests now (asked again before every call).
    virtual bool Disponible() = 0;
    // Hands the request over; true when it was accepted.
    virtual bool Pedir_Llamada(const tPeticionLlamada &peticion) = 0;
};

// The carrier used by dialers that were not given one (nullptr: none; the dialer then reports
// that the telephony service cannot be loaded).  Not owned.
void Instalar_Portador_Llamadas(tPortadorLlamadas *portador);
tPortadorLlamadas *Portador_Llamadas();

// A failure of a call request (caught and shown by the dial operation).
class ETapiDialError : public std::runtime_error
{
public:
    explicit ETapiDialError(const QString &mensaje)
        : std::runtime_error(mensaje.toStdString()), m_mensaje(mensaje) {}
    QString Mensaje() const { return m_mensaje; }

private:
    QString m_mensaje;
};

inline constexpr char TituloMarcador[] = "Phone Dialer";

class TTapiDialer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString PhoneNumber READ PhoneNumber WRITE setPhoneNumber)
    Q_PROPERTY(QString PartyToCall READ PartyToCall WRITE setPartyToCall)

public:
    // portador: the carrier of this dialer; nullptr uses the installed one at each call.
    explicit TTapiDialer(QObject *padre = nullptr, tPortadorLlamadas *portador = nullptr);

    QString PhoneNumber() const { return m_numero; }
    void setPhoneNumber(const QString &numero) { m_numero = numero; }
    QString PartyToCall() const { return m_destinatario; }
    void setPartyToCall(const QString &destinatario) { m_destinatario = destinatario; }

    // Places the request.  A failure is shown as an error titled "Phone Dialer" and never
    // leaves the operation; returns whether the request was accepted.
    bool Marcar();

private:
    void pedirLlamada();

    QString m_numero;
    QString m_destinatario;
    tPortadorLlamadas *m_portador;
};

// Calls a contact: an empty number does nothing; otherwise the name loses its surrounding
// blanks, the number is kept as it stands and the dialer dials.  True when a request was made
// and accepted.
bool Llamar_Telefono(TTapiDialer &marcador, const QString &numero, const QString &nombre);
// The same with a dialer of its own over the installed carrier.
bool Llamar_Telefono(const QString &numero, const QString &nombre);

} // namespace vandolin

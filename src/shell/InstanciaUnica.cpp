/*
 * Keeps one running copy per user through a named local socket. Crear probes the name, removes a
 * stale socket and listens; a later copy finds the probe answered, records it in m_yaExistia and
 * sends the restore line with Avisar_Propietario. The first copy reads incoming lines in
 * atenderConexion and queues peticionRestaurar for each exact match.
 */
#include "shell/InstanciaUnica.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

namespace vandolin {

namespace {
// The request is compared as one whole line, newline included.
constexpr char kPeticionRestaurar[] = "RESTORE 8005\n";
constexpr int kEsperaMs = 1000;
} // namespace

InstanciaUnica::InstanciaUnica(const QString &nombre, QObject *parent)
    : QObject(parent), m_nombre(nombre)
{
}

InstanciaUnica::~InstanciaUnica() { Destruir(); }

QString InstanciaUnica::Nombre_Para(const QString &tituloProducto)
{
    // USER, else USERNAME, so each user gets a separate socket.
    QString usuario = qEnvironmentVariable("USER");
    if (usuario.isEmpty())
        usuario = qEnvironmentVariable("USERNAME");
    QString nombre = tituloProducto + '-' + usuario;
    // Any character but letters, digits, '_', '.' and '-' becomes '_': title "My App" and user
    // "user1" give "My_App-user1".
    nombre.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return nombre;
}

bool InstanciaUnica::Crear()
{
    QLocalSocket sonda;
    sonda.connectToServer(m_nombre);
    // An answer within one second means another copy is running.
    if (sonda.waitForConnected(kEsperaMs)) {
        sonda.disconnectFromServer();
        m_yaExistia = true;
        return false;
    }
    // Nobody answers: a socket left by a copy that died is stale and may be replaced.
    QLocalServer::removeServer(m_nombre);
    m_servidor = new QLocalServer(this);
    // Only the current user may connect to the socket.
    m_servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_servidor->listen(m_nombre)) {
        // Another copy won the race between our probe and our listen.
        delete m_servidor;
        m_servidor = nullptr;
        m_yaExistia = true;
        return false;
    }
    connect(m_servidor, &QLocalServer::newConnection, this, &InstanciaUnica::atenderConexion);
    m_yaExistia = false;
    return true;
}

bool InstanciaUnica::Avisar_Propietario()
{
    // Only a copy whose Crear found an owner sends.
    if (!m_yaExistia)
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_nombre);
    if (!socket.waitForConnected(kEsperaMs))
        return false;
    socket.write(kPeticionRestaurar);
    const bool enviado = socket.waitForBytesWritten(kEsperaMs);
    socket.disconnectFromServer();
    return enviado;
}

void InstanciaUnica::atenderConexion()
{
    while (QLocalSocket *socket = m_servidor->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                // readLine keeps the newline, so only an exact line matches; the signal is queued
                // and emitted after this handler returns.
                if (socket->readLine() == kPeticionRestaurar)
                    QMetaObject::invokeMethod(this, &InstanciaUnica::peticionRestaurar,
                                              Qt::QueuedConnection);
            }
        });
    }
}

void InstanciaUnica::Destruir()
{
    if (m_servidor) {
        m_servidor->close();
        delete m_servidor;
        m_servidor = nullptr;
    }
}

} // namespace vandolin

#pragma once
// Single running copy per user: a local socket named after the product title and the user.
// The first copy listens; a later copy finds it, asks it to come forward and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace vandolin {

class InstanciaUnica : public QObject
{
    Q_OBJECT
public:
    explicit InstanciaUnica(const QString &nombre, QObject *parent = nullptr);
    ~InstanciaUnica() override;

    // Tries to become the first copy.  False when another copy already runs.
    bool Crear();
    bool YaExistia() const { return m_yaExistia; }
    // From a later copy: posts the restore request to the first copy (never waits for it to act).
    bool Avisar_Propietario();
    void Destruir();

    // The socket name for a product title and the current user.
    static QString Nombre_Para(const QString &tituloProducto);

Q_SIGNALS:
    // In the first copy: a later copy asked it to come forward.
    void peticionRestaurar();

private:
    void atenderConexion();

    QString m_nombre;
    QLocalServer *m_servidor = nullptr;
    bool m_yaExistia = false;
};

} // namespace vandolin

#pragma once
// The connection dialog of a multi-user install (TFormConexionServidor): user and password,
// the server's address, port, host name and connection kind, and the connect button that logs
// in.  Registrar_Red() hands the connect procedure, the session and the user's rights to the
// main window, and keeps the remembered server password in the desktop's secret store (never
// in the settings file); without a secret store the password is asked at each connection.

#include "network/ConexionServidorCore.h"
#include "shell/FormBase.h"

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vandolin {

// The connect button is enabled while user and password are not blank, the host or the address
// is not blank, and the port is not blank.
bool Conectar_Habilitado(const QString &usuario, const QString &password, const QString &host,
                         const QString &direccion, const QString &puerto);
// The address edit takes digits, and "." except where a group starts (positions 0, 4, 8, 12).
bool Tecla_Direccion_Admitida(QChar caracter, int posicion);
// The notice of a first connection with its credentials.
QString Texto_Primera_Conexion(const QString &usuario, const QString &password);

class TFormConexionServidor : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    TFormConexionServidor(tBloqueConexion &bloque, const tOpcionesDialogoConexion &opciones,
                          QWidget *propietario = nullptr);
    ~TFormConexionServidor() override;

    // The session opened by the connect button (null until then); the caller takes it.
    std::unique_ptr<tConexionPostgres> Tomar_Sesion();
    // The server database the dialog logs in to ("VandolinMU").
    void Fijar_Base_Datos(const QString &base) { m_base = base; }

    QLabel *LblInfo;
    QGroupBox *GrpUsuario;
    QLineEdit *EdtUsuario;
    QLineEdit *EdtPassword;
    QGroupBox *GrpServidor;
    QLineEdit *EdtDireccionIP;
    QLineEdit *EdtPuerto;
    QLineEdit *EdtNombreOrdenador;
    QGroupBox *GrpTipoConexion;
    QRadioButton *RbRedLocal;
    QRadioButton *RbInternet;
    QPushButton *BtnConfigurar;
    QPushButton *BtnConectar;
    QPushButton *BtnCancelar;

public slots:
    void Conectar();
    void Alternar_Servidor();

protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void crearComponentes();
    void rellenar();
    void actualizarBoton();
    void primeraVista();
    QString direccion() const;

    tBloqueConexion &m_bloque;
    tOpcionesDialogoConexion m_opciones;
    QString m_base = QString::fromLatin1(BaseDatosServidor);
    std::unique_ptr<tConexionPostgres> m_sesion;
    bool m_vista = false;
};

// Fills the main window's server hooks and the connection services (dialog, secret store,
// module windows).  Called once at start-up in a multi-user install.
void Registrar_Red();

} // namespace vandolin

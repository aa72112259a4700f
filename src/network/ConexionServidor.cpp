/*
 * Builds the connection dialog and hooks it into the connection services. The free functions at
 * the top hold the dialog's rules and take plain strings, so they need no widgets. The dialog
 * fills its edits from the caller's tBloqueConexion and re-checks the Connect button on every text
 * change. On Connect it opens a session with Abrir_Sesion_Servidor, and only on success does it
 * write the edited values back into that block and accept, leaving the session for Tomar_Sesion.
 * Registrar_Red stores lambdas in Servicios_Red and Servicios_Principal, and the core connection
 * code reaches this dialog, the main window and the secret store only through those hooks.
 */
#include "network/ConexionServidor.h"

#include "data/ConexionPostgres.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <qt6keychain/keychain.h>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Rules

namespace {

// Text made only of whitespace counts as blank, so a user name of "  " keeps Connect disabled.
bool enBlanco(const QString &texto) { return texto.trimmed().isEmpty(); }

// An address edit's text without its mask: blank when it holds no digit.
bool direccionEnBlanco(const QString &texto)
{
    // A masked edit's text still holds the dots and the '_' placeholders, so it is never empty;
    // finding a digit is what tells "___.___.___.___" apart from a typed address.
    return std::none_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

bool Conectar_Habilitado(const QString &usuario, const QString &password, const QString &host, const QString &direccion,
                         const QString &puerto)
{
    return !enBlanco(usuario) && !enBlanco(password) && (!enBlanco(host) || !direccionEnBlanco(direccion)) && !enBlanco(puerto);
}

bool Tecla_Direccion_Admitida(QChar c, int posicion)
{
    if (c.isDigit())
        return true;
    return c == QLatin1Char('.') && posicion != 0 && posicion != 4 && posicion != 8 && posicion != 12;
}

QString Texto_Primera_Conexion(const QString &usuario, const QString &password)
{
    // Both credentials fill %1 and %2 in one arg() call before the address notice is appended, so
    // a '%' inside the user or password is not read as a placeholder by a later substitution.
    return QStringLiteral("In this First Connection to the Server the following credentials will be used:\r\r"
                          "Username:    %1\r\rPassword:    %2\r\r"
                          "Find more default users in the file Readme.rtf\r\r\r"
                          "In future connections use the credentials provided by the Server Administrator.")
               .arg(usuario, password)
        + QStringLiteral("\r\r")
        + QStringLiteral("IMPORTANT: enter the Name or IP Address of the computer where the Program Server has been installed.");
}

// ---------------------------------------------------------------------------------------------
// Dialog

TFormConexionServidor::TFormConexionServidor(tBloqueConexion &bloque, const tOpcionesDialogoConexion &opciones,
                                             QWidget *propietario)
    : tFormBase<QDialog>(propietario), m_bloque(bloque), m_opciones(opciones)
{
    setObjectName(QStringLiteral("TFormConexionServidor"));
    setWindowTitle(QStringLiteral("Conexión con el servidor de datos"));
    // The widgets must exist before rellenar fills them.
    crearComponentes();
    rellenar();
    // Called explicitly because setText emits no textChanged when an edit's text stays empty, so
    // without it the button would keep its default enabled state on an all-blank block.
    actualizarBoton();
}

TFormConexionServidor::~TFormConexionServidor() = default;

// Moves the session out, so a second call returns null and the dialog keeps no handle on it.
std::unique_ptr<tConexionPostgres> TFormConexionServidor::Tomar_Sesion() { return std::move(m_sesion); }

void TFormConexionServidor::crearComponentes()
{
    const auto nombrar = [](QWidget *w, const char *nombre) { w->setObjectName(QString::fromLatin1(nombre)); };
    // The buddy makes the '&' mnemonic in each label text move the focus to its edit.
    const auto etiqueta = [&](const char *nombre, const QString &texto, QWidget *companero, QWidget *padre) {
        auto *l = new QLabel(texto, padre);
        nombrar(l, nombre);
        l->setBuddy(companero);
        return l;
    };
    LblInfo = new QLabel(QStringLiteral("Introduzca la información necesaria para establecer una conexión con el servidor "
                                        "donde se encuentran las bases de datos a las que desea acceder."), this);
    nombrar(LblInfo, "LblInfo");
    LblInfo->setWordWrap(true);

    GrpUsuario = new QGroupBox(QStringLiteral(" Información de conexión del usuario "), this);
    nombrar(GrpUsuario, "GrpUsuario");
    EdtUsuario = new QLineEdit(GrpUsuario);
    nombrar(EdtUsuario, "EdtUsuario");
    // The same length limits the server-side user rules declare for names and passwords.
    EdtUsuario->setMaxLength(LongitudMaximaUsuario);
    EdtPassword = new QLineEdit(GrpUsuario);
    nombrar(EdtPassword, "EdtPassword");
    EdtPassword->setEchoMode(QLineEdit::Password);
    EdtPassword->setMaxLength(LongitudMaximaClave);
    auto *rejillaUsuario = new QGridLayout(GrpUsuario);
    rejillaUsuario->addWidget(etiqueta("LblUsuario", QStringLiteral("&Nombre de usuario"), EdtUsuario, GrpUsuario), 0, 0);
    rejillaUsuario->addWidget(EdtUsuario, 0, 1);
    rejillaUsuario->addWidget(etiqueta("LblPassword", QStringLiteral("&Palabra de acceso"), EdtPassword, GrpUsuario), 1, 0);
    rejillaUsuario->addWidget(EdtPassword, 1, 1);

    GrpServidor = new QGroupBox(QStringLiteral(" Información de conexión del servidor "), this);
    nombrar(GrpServidor, "GrpServidor");
    EdtDireccionIP = new QLineEdit(GrpServidor);
    nombrar(EdtDireccionIP, "EdtDireccionIP");
    EdtDireccionIP->setInputMask(QStringLiteral("000.000.000.000;_"));
    // Key presses on the address edit reach eventFilter first, which drops the characters
    // Tecla_Direccion_Admitida refuses.
    EdtDireccionIP->installEventFilter(this);
    EdtPuerto = new QLineEdit(GrpServidor);
    nombrar(EdtPuerto, "EdtPuerto");
    EdtPuerto->setMaxLength(5);
    // Only digits and at most five of them; the value is not range-checked here, so "99999"
    // reaches toInt in Conectar as it is.
    EdtPuerto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), EdtPuerto));
    EdtNombreOrdenador = new QLineEdit(GrpServidor);
    nombrar(EdtNombreOrdenador, "EdtNombreOrdenador");
    EdtNombreOrdenador->setMaxLength(255);
    // Parented inside GrpServidor, so hiding the server group hides the connection kind too.
    GrpTipoConexion = new QGroupBox(QStringLiteral(" Tipo de conexión "), GrpServidor);
    nombrar(GrpTipoConexion, "GrpTipoConexion");
    RbRedLocal = new QRadioButton(QStringLiteral("&Red local"), GrpTipoConexion);
    nombrar(RbRedLocal, "RbRedLocal");
    RbInternet = new QRadioButton(QStringLiteral("&Internet"), GrpTipoConexion);
    nombrar(RbInternet, "RbInternet");
    auto *tipos = new QHBoxLayout(GrpTipoConexion);
    tipos->addWidget(RbRedLocal);
    tipos->addWidget(RbInternet);
    auto *rejillaServidor = new QGridLayout(GrpServidor);
    rejillaServidor->addWidget(etiqueta("LblDireccionIP", QStringLiteral("&Dirección IP"), EdtDireccionIP, GrpServidor), 0, 0);
    rejillaServidor->addWidget(EdtDireccionIP, 0, 1);
    rejillaServidor->addWidget(etiqueta("LblPuerto", QStringLiteral("P&uerto de acceso"), EdtPuerto, GrpServidor), 1, 0);
    rejillaServidor->addWidget(EdtPuerto, 1, 1);
    rejillaServidor->addWidget(etiqueta("LblNombreOrdenador", QStringLiteral("No&mbre del ordenador"), EdtNombreOrdenador,
                                        GrpServidor), 2, 0);
    rejillaServidor->addWidget(EdtNombreOrdenador, 2, 1);
    rejillaServidor->addWidget(GrpTipoConexion, 3, 0, 1, 2);

    BtnConfigurar = new QPushButton(QStringLiteral("Con&figurar"), this);
    nombrar(BtnConfigurar, "BtnConfigurar");
    BtnConectar = new QPushButton(QStringLiteral("C&onectar"), this);
    nombrar(BtnConectar, "BtnConectar");
    BtnConectar->setDefault(true);
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    nombrar(BtnCancelar, "BtnCancelar");

    auto *columna = new QVBoxLayout(this);
    columna->addWidget(LblInfo);
    columna->addWidget(GrpUsuario);
    columna->addWidget(GrpServidor);
    auto *botones = new QHBoxLayout;
    botones->addWidget(BtnConfigurar);
    botones->addStretch();
    botones->addWidget(BtnConectar);
    botones->addWidget(BtnCancelar);
    columna->addLayout(botones);
    // A fixed-size constraint makes the dialog shrink or grow to fit each time Alternar_Servidor
    // shows or hides the server group.
    columna->setSizeConstraint(QLayout::SetFixedSize);

    // textChanged also fires when the mask edit changes, so every edit that Conectar_Habilitado
    // reads keeps the button current.
    for (QLineEdit *e : {EdtUsuario, EdtPassword, EdtDireccionIP, EdtPuerto, EdtNombreOrdenador})
        connect(e, &QLineEdit::textChanged, this, &TFormConexionServidor::actualizarBoton);
    connect(BtnConectar, &QPushButton::clicked, this, &TFormConexionServidor::Conectar);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormConexionServidor::reject);
    // Configure only toggles whether the server fields are visible; their values are kept either
    // way.
    connect(BtnConfigurar, &QPushButton::clicked, this, &TFormConexionServidor::Alternar_Servidor);
}

void TFormConexionServidor::rellenar()
{
    const tBloqueConexion &b = m_bloque;
    EdtUsuario->setText(b.usuario);
    // The block holds a password only when the secret store remembered it, or on a first
    // connection: either way it fills the edit.
    EdtPassword->setText(b.password);
    EdtDireccionIP->setText(Rellenar_Direccion(b.direccionIP));
    // A port of 0 or less shows as blank, which keeps Connect disabled until a port is typed.
    EdtPuerto->setText(b.puerto > 0 ? QString::number(b.puerto) : QString());
    EdtNombreOrdenador->setText(b.nombreOrdenador);
    (b.tipoConexion == TipoConexionInternet ? RbInternet : RbRedLocal)->setChecked(true);
    // The server fields are shown on a first connection, or when neither a host name nor an
    // address is known; otherwise they stay behind the Configure button.
    GrpServidor->setVisible(m_opciones.primeraConexion || (enBlanco(b.nombreOrdenador) && direccionEnBlanco(b.direccionIP)));
    // The focus goes to the user edit when a password is already filled (Connect is the default
    // button, so Enter logs in) or when the user is empty; it goes to the password edit only when
    // a user is known without a password.
    QLineEdit *foco = !EdtPassword->text().isEmpty() || EdtUsuario->text().isEmpty() ? EdtUsuario : EdtPassword;
    foco->setFocus();
}

QString TFormConexionServidor::direccion() const
{
    // Blank gives an empty string, so Abrir_Sesion_Servidor falls back to the host name.
    return direccionEnBlanco(EdtDireccionIP->text()) ? QString() : Rellenar_Direccion(EdtDireccionIP->text());
}

void TFormConexionServidor::actualizarBoton()
{
    // The host argument is the computer-name edit, passed before the address, matching the
    // parameter order of Conectar_Habilitado.
    BtnConectar->setEnabled(Conectar_Habilitado(EdtUsuario->text(), EdtPassword->text(), EdtNombreOrdenador->text(),
                                                EdtDireccionIP->text(), EdtPuerto->text()));
}

void TFormConexionServidor::Alternar_Servidor()
{
    GrpServidor->setVisible(!GrpServidor->isVisible());
}

bool TFormConexionServidor::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == EdtDireccionIP && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        // Only single printable characters are checked, so Backspace, Delete and the arrow keys
        // always pass. Returning true swallows the key, and the cursor position is where the
        // character would land.
        if (texto.size() == 1 && texto[0].isPrint() && !Tecla_Direccion_Admitida(texto[0], EdtDireccionIP->cursorPosition()))
            return true;
    }
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

void TFormConexionServidor::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // m_vista makes the first-view work run only once, even if the dialog is hidden and shown
    // again.
    if (!m_vista) {
        m_vista = true;
        // A zero-time timer defers the work until after the show event returns, so the dialog is
        // on screen before the notice or the automatic connect.
        QTimer::singleShot(0, this, &TFormConexionServidor::primeraVista);
    }
}

void TFormConexionServidor::primeraVista()
{
    // On a first connection the notice replaces the automatic connect, so the user sees the
    // credentials and the address reminder first.
    if (m_opciones.primeraConexion)
        Avisar(QStringLiteral("Warning"), Texto_Primera_Conexion(m_bloque.usuario, m_bloque.password), TipoAviso::Informacion);
    else if (m_opciones.autoConectar && BtnConectar->isEnabled())
        BtnConectar->click();
}

void TFormConexionServidor::Conectar()
{
    // Conectar is a public slot that can be invoked directly, so the same rule that disables the
    // button is checked here too.
    if (!BtnConectar->isEnabled())
        return;
    // The attempt works on a copy; m_bloque changes only on success, so a failed or cancelled
    // attempt leaves the caller's block as it was.
    tBloqueConexion b = m_bloque;
    b.usuario = EdtUsuario->text();
    b.password = EdtPassword->text();
    b.nombreOrdenador = EdtNombreOrdenador->text().trimmed();
    b.direccionIP = direccion();
    b.puerto = EdtPuerto->text().toInt();
    b.tipoConexion = RbInternet->isChecked() ? TipoConexionInternet : TipoConexionRedLocal;
    // Disabling the whole dialog during the blocking connect prevents a second click or edits in
    // the middle of an attempt.
    setEnabled(false);
    try {
        // The wait cursor lives inside the try block, so it is restored during unwinding, before
        // the error message appears.
        CursorEspera cursor;
        m_sesion = Abrir_Sesion_Servidor(b, m_base);
    } catch (...) {
        // Any exception is reported, and m_sesion stays null.
        Informar_Error_Actual();
    }
    setEnabled(true);
    // On failure the dialog stays open with the focus on the user edit, ready for another attempt.
    if (!m_sesion) {
        EdtUsuario->setFocus();
        return;
    }
    m_bloque = b;
    // accept ends exec() in the dialog lambda of Registrar_Red, which then takes the session with
    // Tomar_Sesion.
    accept();
}

// ---------------------------------------------------------------------------------------------
// Secret store

namespace {

QString claveAlmacen(const QString &usuario, const QString &servidor)
{
    // The entry key joins user and server, e.g. "admin@srv", so each user keeps a separate
    // password for each server.
    return usuario + QLatin1Char('@') + servidor;
}

// Runs a job of the secret store to its end; false when it failed (no store, no entry ...).
bool ejecutarTrabajo(QKeychain::Job &trabajo)
{
    QEventLoop bucle;
    // Connected before start, so a job that finishes at once still ends the loop.
    QObject::connect(&trabajo, &QKeychain::Job::finished, &bucle, &QEventLoop::quit);
    // The job is a stack object that is destroyed when its scope ends; with auto-delete on it
    // would also be deleted after finishing.
    trabajo.setAutoDelete(false);
    trabajo.start();
    // A local event loop waits for the asynchronous job, which makes reading and writing the store
    // synchronous for the callers.
    bucle.exec();
    return trabajo.error() == QKeychain::NoError;
}

QString leerPasswordGuardada(const QString &usuario, const QString &servidor)
{
    QKeychain::ReadPasswordJob trabajo(Nombre_Producto());
    trabajo.setKey(claveAlmacen(usuario, servidor));
    // Any failure, including a missing entry, gives an empty password, and the user types it in
    // the dialog.
    return ejecutarTrabajo(trabajo) ? trabajo.textData() : QString();
}

void guardarPassword(const QString &usuario, const QString &servidor, const QString &password)
{
    QKeychain::WritePasswordJob trabajo(Nombre_Producto());
    trabajo.setKey(claveAlmacen(usuario, servidor));
    trabajo.setTextData(password);
    ejecutarTrabajo(trabajo); // without a store the password is asked at each connection
}

// Null when there is no main window or it is not a TFormPrincipal; each hook below checks for
// that.
TFormPrincipal *principal() { return qobject_cast<TFormPrincipal *>(Ventana_Principal()); }

} // namespace

void Registrar_Red()
{
    tServiciosRed &r = Servicios_Red();
    // The block is passed by reference, so the values of an accepted dialog return to
    // Conectar_Servidor, which saves them.
    r.dialogo = [](tBloqueConexion &bloque, const tOpcionesDialogoConexion &opciones) -> std::unique_ptr<tConexionPostgres> {
        TFormConexionServidor f(bloque, opciones, Ventana_Principal());
        if (f.exec() != QDialog::Accepted)
            return nullptr;
        return f.Tomar_Sesion();
    };
    r.cerrarModulos = [] {
        if (TFormPrincipal *p = principal())
            p->Cerrar_Modulos();
    };
    r.refrescarPrincipal = [] {
        if (TFormPrincipal *p = principal()) {
            p->Refrescar_Titulo();
            p->Refrescar_Acciones();
        }
    };
    r.leerPassword = leerPasswordGuardada;
    r.guardarPassword = guardarPassword;

    tServiciosPrincipal &s = Servicios_Principal();
    s.conectar = [] {
        // The static flag makes only the first call, at start-up, allow an automatic connect;
        // later calls wait for the user.
        static bool arrancando = true;
        const bool conectado = Conectar_Servidor_Hasta_Fin(arrancando);
        arrancando = false;
        return conectado;
    };
    s.desconectar = [] { Desconectar_Servidor(); };
    s.conectado = [] { return Conectado_Servidor(); };
    // These read the session that Conectar_Servidor fills; after Desconectar_Servidor they return
    // empty values.
    s.usuarioServidor = [] { return Sesion_Red().usuario; };
    s.nombreServidor = [] { return Sesion_Red().servidor; };
    s.derechosUsuario = [] { return Sesion_Red().derechos.Como_Derechos(); };
}

} // namespace vandolin

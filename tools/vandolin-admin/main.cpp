// vandolin-admin: sets up the database server of a multi-user install.
//
// The administrator's own login comes from the usual PostgreSQL places (PGPASSWORD, the
// password file ~/.pgpass) or is asked for on a terminal; a user's new password is read from
// standard input (asked twice without echo on a terminal).  Passwords are never taken from the
// command line, where other users of the machine could read them.

#include "data/ConexionPostgres.h"
#include "network/AdminServidor.h"
#include "shell/Excepcion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace vandolin;

namespace {

// Function-local static created on first use, so every result line goes through one shared stdout
// stream and its buffer.
QTextStream &salida()
{
    static QTextStream s(stdout);
    return s;
}

// Prompts and messages go to stderr through this single shared stream, which keeps stdout for
// command results alone.
QTextStream &errores()
{
    static QTextStream s(stderr);
    return s;
}

// One line of standard input, without echo when it is a terminal.
QString leerLinea(const QString &pregunta)
{
    // Echo is turned off only when stdin is a terminal. The saved settings are put back right
    // after the read, and a newline is written because the user's Enter was not echoed. With piped
    // input there is no prompt and the line is read as is.
    const bool terminal = isatty(STDIN_FILENO);
    termios antes {};
    if (terminal) {
        errores() << pregunta << Qt::flush;
        tcgetattr(STDIN_FILENO, &antes);
        termios sinEco = antes;
        sinEco.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
    }
    QTextStream entrada(stdin);
    const QString linea = entrada.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        errores() << Qt::endl;
    }
    return linea;
}

// The password is confirmed only on a terminal. Piped input gives a single line, so a script
// supplies the password once. A mismatch throws before anything reaches the server.
QString leerClaveNueva()
{
    const QString clave = leerLinea(QStringLiteral("New password: "));
    if (isatty(STDIN_FILENO) && leerLinea(QStringLiteral("Repeat the password: ")) != clave)
        throw ErrorPrograma(QStringLiteral("The two passwords differ."));
    return clave;
}

// Splits on commas, skips empty pieces and compares trimmed, lower-cased names. For example, "
// Create,,PRINT" sets only fCrear and fImprimir. Repeated names are harmless. An unknown name
// throws with the text as typed, and an empty list leaves the default-constructed flags.
tFlagsUsuarioRed leerDerechos(const QString &lista)
{
    tFlagsUsuarioRed f;
    for (const QString &d : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = d.trimmed().toLower();
        if (n == QLatin1String("admin")) f.fAdmin = true;
        else if (n == QLatin1String("aux")) f.fBdsAux = true;
        else if (n == QLatin1String("create")) f.fCrear = true;
        else if (n == QLatin1String("modify")) f.fModificar = true;
        else if (n == QLatin1String("delete")) f.fEliminar = true;
        else if (n == QLatin1String("print")) f.fImprimir = true;
        else
            throw ErrorPrograma(QStringLiteral("Unknown right \"%1\" (use admin, aux, create, modify, delete, print).").arg(d));
    }
    return f;
}

// Writes the names in a fixed order with the same spellings leerDerechos accepts, so a listed
// value can be passed back to --rights unchanged.
QString textoDerechos(const tFlagsUsuarioRed &f)
{
    QStringList d;
    if (f.fAdmin) d << QStringLiteral("admin");
    if (f.fBdsAux) d << QStringLiteral("aux");
    if (f.fCrear) d << QStringLiteral("create");
    if (f.fModificar) d << QStringLiteral("modify");
    if (f.fEliminar) d << QStringLiteral("delete");
    if (f.fImprimir) d << QStringLiteral("print");
    return d.join(QLatin1Char(','));
}

struct tOrden
{
    QCommandLineParser opciones;
    QStringList argumentos; // command and its arguments
};

// The database is a parameter so create-database can connect to "postgres" first and then to the
// new database. toInt gives 0 for a non-numeric --port. The password is asked only when PGPASSWORD
// is empty, stdin is a terminal and --no-password is absent; otherwise clave stays unset. Each
// call may prompt, so create-database can ask twice.
tParametrosPostgres parametros(const QCommandLineParser &o, const QString &base)
{
    tParametrosPostgres p;
    p.servidor = o.value(QStringLiteral("host"));
    p.puerto = o.value(QStringLiteral("port")).toInt();
    p.usuario = o.value(QStringLiteral("admin"));
    p.modoSsl = o.value(QStringLiteral("ssl"));
    p.baseDatos = base;
    if (qEnvironmentVariableIsEmpty("PGPASSWORD") && isatty(STDIN_FILENO) && !o.isSet(QStringLiteral("no-password")))
        p.clave = leerLinea(QStringLiteral("Password of %1: ").arg(p.usuario));
    return p;
}

// The list holds the command at index 0, so the expected size is cuantos + 1. For example,
// set-versions needs three elements. The message shows only the usage of that command.
void necesita(const QStringList &a, int cuantos, const char *uso)
{
    if (a.size() != cuantos + 1)
        throw ErrorPrograma(QStringLiteral("Usage: vandolin-admin [options] %1").arg(QString::fromLatin1(uso)));
}

// Starts from the given record, so options left out keep their current values in set-user.
// --any-address is applied after --address, so it wins when both are given.
tUsuarioRed usuarioDeOpciones(const QCommandLineParser &o, const QString &nombre, const tUsuarioRed &base)
{
    tUsuarioRed u = base;
    u.usuario = nombre;
    if (o.isSet(QStringLiteral("full-name")))
        u.nombreCompleto = o.value(QStringLiteral("full-name"));
    if (o.isSet(QStringLiteral("address")))
        u.direccionIP = o.value(QStringLiteral("address"));
    if (o.isSet(QStringLiteral("any-address")))
        u.direccionIP.clear();
    if (o.isSet(QStringLiteral("rights")))
        u.flags = leerDerechos(o.value(QStringLiteral("rights")));
    return u;
}

// create-database is handled before the shared connection is opened because the target database
// may not exist yet. Every other command connects straight to the database named by --database.
int ejecutar(const QCommandLineParser &o, const QStringList &a)
{
    const QString orden = a.value(0);
    const QString base = o.value(QStringLiteral("database"));
    if (orden == QLatin1String("create-database")) {
        necesita(a, 0, "create-database");
        {
            // The inner scope closes this first connection before the second one opens on the new
            // database.
            tConexionPostgres servidor(parametros(o, QStringLiteral("postgres")));
            salida() << (Crear_Base_Datos_Red(servidor, base) ? "Database created: " : "Database exists already: ") << base << Qt::endl;
        }
        tConexionPostgres bd(parametros(o, base));
        // This runs even when the database already existed.
        Preparar_Tablas_Red(bd, base);
        salida() << "Tables ready." << Qt::endl;
        return 0;
    }
    tConexionPostgres bd(parametros(o, base));
    if (orden == QLatin1String("add-user")) {
        necesita(a, 1, "add-user NAME [--full-name TEXT] [--address IP] [--rights LIST]");
        // Starts from an empty record, so options that are not given take the default values of
        // tUsuarioRed.
        const tUsuarioRed u = usuarioDeOpciones(o, a[1], {});
        // The user is checked before the password prompt, so a bad user fails without asking for a
        // password.
        const QString error = Comprobar_Usuario_Red(u);
        if (!error.isEmpty())
            throw ErrorPrograma(error);
        Crear_Usuario_Red(bd, base, u, leerClaveNueva());
        salida() << "User added: " << u.usuario << Qt::endl;
    } else if (orden == QLatin1String("set-user")) {
        necesita(a, 1, "set-user NAME [--full-name TEXT] [--address IP | --any-address] [--rights LIST]");
        tUsuarioRed actual;
        bool hallado = false;
        // The loop does not stop at the first match. If the name appears more than once, the last
        // record found is the one used.
        for (const tUsuarioRed &u : Usuarios_Red(bd))
            if (u.usuario == a[1]) {
                actual = u;
                hallado = true;
            }
        if (!hallado)
            throw ErrorPrograma(QStringLiteral("The user \"%1\" cannot be found in the server.").arg(a[1]));
        // Only the options given replace fields of the stored record, because the current values
        // are merged in by usuarioDeOpciones.
        Cambiar_Usuario_Red(bd, usuarioDeOpciones(o, a[1], actual));
        salida() << "User changed: " << a[1] << Qt::endl;
    } else if (orden == QLatin1String("set-password")) {
        necesita(a, 1, "set-password NAME");
        Cambiar_Clave_Usuario_Red(bd, a[1], leerClaveNueva());
        salida() << "Password changed: " << a[1] << Qt::endl;
    } else if (orden == QLatin1String("remove-user")) {
        necesita(a, 1, "remove-user NAME");
        Quitar_Usuario_Red(bd, base, a[1]);
        salida() << "User removed: " << a[1] << Qt::endl;
    } else if (orden == QLatin1String("list-users")) {
        necesita(a, 0, "list-users");
        for (const tUsuarioRed &u : Usuarios_Red(bd))
            salida() << u.usuario << '\t' << u.nombreCompleto << '\t'
                     << (u.direccionIP.isEmpty() ? QStringLiteral("any address") : u.direccionIP) << '\t'
                     << textoDerechos(u.flags) << Qt::endl;
    } else if (orden == QLatin1String("set-versions")) {
        necesita(a, 2, "set-versions SERVER_VERSION MINIMUM_PROGRAM_VERSION");
        Fijar_Versiones_Red(bd, a[1], a[2]);
        salida() << "Versions set." << Qt::endl;
    } else if (orden == QLatin1String("set-refresh")) {
        necesita(a, 1, "set-refresh SECONDS");
        bool numero = false;
        // The whole text must be an integer. "30s" is rejected, while "-5" passes this check.
        const int segundos = a[1].toInt(&numero);
        if (!numero)
            throw ErrorPrograma(QStringLiteral("\"%1\" is not a number of seconds.").arg(a[1]));
        Fijar_Refresco_Red(bd, segundos);
        salida() << "Refresh period set." << Qt::endl;
    } else if (orden == QLatin1String("load-sample")) {
        necesita(a, 1, "load-sample DATA_FOLDER");
        // The folder is resolved against the current working directory before it is passed on, and
        // the count it returns is printed.
        salida() << "Sample rows loaded: " << Cargar_Datos_Muestra_Red(bd, QDir(a[1]).absolutePath()) << Qt::endl;
    } else {
        throw ErrorPrograma(QStringLiteral("Unknown command \"%1\". Run vandolin-admin --help.").arg(orden));
    }
    return 0;
}

} // namespace

// The connection options default to a local server on port 5432 with the postgres role. The user
// options matter only to add-user and set-user, and are ignored by the other commands.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser o;
    o.setApplicationDescription(QStringLiteral(
        "Sets up the database server of a Vandolin multi-user install.\n\nCommands:\n"
        "  create-database            creates the database, its tables and its configuration record\n"
        "  add-user NAME              adds a user (password read from standard input)\n"
        "  set-user NAME              changes a user's full name, address or rights\n"
        "  set-password NAME          changes a user's password (read from standard input)\n"
        "  remove-user NAME           removes a user and its server login\n"
        "  list-users                 lists the users and their rights\n"
        "  set-versions SERVER MIN    sets the server data version and the lowest program version\n"
        "  set-refresh SECONDS        sets how often the program's windows look for changes\n"
        "  load-sample FOLDER         copies the sample databases of a folder into empty tables\n"
        "Rights: a comma list of admin, aux, create, modify, delete, print."));
    o.addHelpOption();
    o.addOptions({
        {QStringLiteral("host"), QStringLiteral("Server host name or address."), QStringLiteral("host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("port"), QStringLiteral("5432")},
        {QStringLiteral("admin"), QStringLiteral("Server administrator role."), QStringLiteral("role"), QStringLiteral("postgres")},
        {QStringLiteral("database"), QStringLiteral("Database name."), QStringLiteral("name"), QString::fromLatin1(BaseDatosServidor)},
        {QStringLiteral("ssl"), QStringLiteral("libpq sslmode (prefer, require, verify-full ...)."), QStringLiteral("mode"), QStringLiteral("prefer")},
        {QStringLiteral("no-password"), QStringLiteral("Never ask for the administrator's password.")},
        {QStringLiteral("full-name"), QStringLiteral("The user's full name."), QStringLiteral("text")},
        {QStringLiteral("address"), QStringLiteral("The only network address the user may connect from."), QStringLiteral("ip")},
        {QStringLiteral("any-address"), QStringLiteral("The user may connect from any address.")},
        {QStringLiteral("rights"), QStringLiteral("The user's rights."), QStringLiteral("list")},
    });
    o.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."));
    // process() handles --help itself and ends the program on an unknown option or a missing
    // option value.
    o.process(app);
    // With no command, help is printed to stderr and the exit code is 2, the same code as a usage
    // error.
    if (o.positionalArguments().isEmpty()) {
        errores() << o.helpText() << Qt::endl;
        return 2;
    }
    try {
        // The positional list starts with the command, followed by its arguments. A std::exception
        // from any command is reported with the program name prefix and gives exit code 1.
        return ejecutar(o, o.positionalArguments());
    } catch (const std::exception &e) {
        errores() << "vandolin-admin: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}

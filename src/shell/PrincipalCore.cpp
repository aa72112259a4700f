/*
 * Helpers here work out what the main window shows and decides without touching any widget: the
 * start and neighbour pages, the effective rights and enabled actions, the captions, hint
 * durations, the backup reminder and the close question. The close work goes through
 * tSecuenciaCierre, which callers fill with Fijar and run once with Ejecutar in the fixed order of
 * Orden_Pasos_Cierre, logging each failure and carrying on. The autostart helpers build an XDG
 * desktop entry: Fichero_Autostart names it, Argumento_Exec escapes the Exec value and
 * Contenido_Autostart assembles the text, and then Escribir_Autostart or Quitar_Autostart apply
 * what Accion_Inicio_Programa decides. Leer_Skins parses the skins text into tSkin records,
 * tProgramasSistema starts and tracks calculator or editor processes, and tAvisoTerminacion relays
 * SIGTERM through a socket pair into a Qt signal on the event loop.
 */
#include "shell/PrincipalCore.h"

#include "settings/AlmacenOpciones.h"
#include "shell/Comun.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Module pages

int Modulo_De_Pagina(int pagina)
{
    // Pages 0..2 map to modules 1..3, so page 2 gives 3, while page 3 or -1 gives 0, the value
    // meaning no module.
    return pagina >= 0 && pagina < NumPaginasModulos ? pagina + 1 : 0;
}

int Pagina_De_Modulo(int modulo)
{
    // Inverse of Modulo_De_Pagina: module 2 gives page 1, while module 0 or 4 gives SinPagina.
    return modulo >= 1 && modulo <= NumPaginasModulos ? modulo - 1 : SinPagina;
}

int Pagina_Inicio(int ventanaIni, int ultimaFuncion)
{
    // Values 0 to 2 pick a fixed page; 3 uses the stored last page only when it is a valid page
    // index, so a stored 5 opens nothing instead of indexing out of range.
    switch (ventanaIni) {
    case 0:
        return PaginaMascotas;
    case 1:
        return PaginaBdPpal;
    case 2:
        return PaginaFotos;
    case 3:
        return ultimaFuncion >= 0 && ultimaFuncion < NumPaginasModulos ? ultimaFuncion : SinPagina;
    default:
        return SinPagina;
    }
}

int Pagina_Vecina(const std::array<bool, NumPaginasModulos> &abiertas)
{
    // The first loop stops at the highest open page, and the second walks down while the page
    // below is also open. Example: {true,false,true} stops at 2, and page 1 is closed, so the
    // result is 2. With {true,true,false} it stops at 1, then steps to 0. All false ends at -1,
    // which becomes SinPagina.
    int pagina = NumPaginasModulos - 1;
    while (pagina >= 0 && !abiertas[pagina])
        --pagina;
    while (pagina > 0 && abiertas[pagina - 1])
        --pagina;
    return pagina >= 0 ? pagina : SinPagina;
}

// ---------------------------------------------------------------------------------------------
// Rights and action states

tDerechos tDerechos::Todos()
{
    tDerechos d;
    d.administrador = d.tablasAuxiliares = d.crear = d.modificar = d.eliminar = d.exportar = d.imprimir = true;
    return d;
}

bool tDerechos::operator==(const tDerechos &o) const
{
    // Every field is compared, so a field added to tDerechos must be added here as well, or two
    // different right sets would compare equal.
    return administrador == o.administrador && tablasAuxiliares == o.tablasAuxiliares && crear == o.crear
           && modificar == o.modificar && eliminar == o.eliminar && exportar == o.exportar
           && imprimir == o.imprimir;
}

tDerechos Derechos_Efectivos(bool multiusuario, bool conectado, const tDerechos &usuario)
{
    // A single-user setup grants everything whatever the user record holds. Multi-user without a
    // connection grants nothing (every field false). An administrator flag expands to every right,
    // so its other flags are ignored.
    if (!multiusuario)
        return tDerechos::Todos();
    if (!conectado)
        return tDerechos();
    return usuario.administrador ? tDerechos::Todos() : usuario;
}

QList<QPair<QString, bool>> Acciones_Registro(qint64 registros, const tDerechos &d)
{
    // Viewing, copying, deleting, editing and reports all need at least one record, and copying
    // also needs the create right; creating needs only the right, so an empty table still allows a
    // first record.
    const bool hay = registros > 0;
    return {
        {QStringLiteral("AccVer"), hay},
        {QStringLiteral("AccCrear"), d.crear},
        {QStringLiteral("AccCopiar"), hay && d.crear},
        {QStringLiteral("AccEliminar"), hay && d.eliminar},
        {QStringLiteral("AccEditar"), hay && d.modificar},
        {QStringLiteral("AccInformes"), hay && d.imprimir},
    };
}

tEstadoComandos Estado_Comandos(bool hayFuncionActiva, bool conectado, const tDerechos &usuario)
{
    tEstadoComandos e;
    e.cerrarFunciones = hayFuncionActiva;
    // Offline, both maintenance and the grid reset are enabled whatever the rights. Connected,
    // maintenance needs the administrator flag, and the grid reset needs administrator or the
    // delete right.
    e.mantenimiento = !conectado || usuario.administrador;
    e.limpiarBdConfig = !conectado || usuario.administrador || usuario.eliminar;
    return e;
}

// ---------------------------------------------------------------------------------------------
// Captions

QString Titulo_Principal(const QString &programa, const QString &modulo, bool conectado,
                         const QString &usuario, const QString &servidor)
{
    // Example: programa "P", module "Diary", connected as "user1" to "srv" gives "P [Diary] [user1
    // connected to srv]"; an empty module adds no brackets.
    QString titulo = programa;
    if (!modulo.isEmpty())
        titulo += QStringLiteral(" [%1]").arg(modulo);
    if (conectado)
        titulo += QStringLiteral(" [%1 connected to %2]").arg(usuario, servidor);
    return titulo;
}

QString Titulo_Bandeja(const QString &productoVersion, bool conectado, const QString &usuario)
{
    return conectado ? QStringLiteral("%1 [%2]").arg(productoVersion, usuario) : productoVersion;
}

QString Sin_Atajos(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    // Each lone '&' is dropped and "&&" keeps one '&' by consuming the second one. "Save && &Exit"
    // becomes "Save & Exit", and a trailing lone '&' simply disappears.
    for (int i = 0; i < texto.size(); ++i) {
        if (texto[i] == QLatin1Char('&')) {
            if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('&'))
                r += texto[++i];
            continue;
        }
        r += texto[i];
    }
    return r;
}

QString Titulo_Menu_Skin(const QString &nombreSkin)
{
    return QStringLiteral("%1:  %2").arg(QStringLiteral("Skin"), nombreSkin);
}

// ---------------------------------------------------------------------------------------------
// Hints and clock

tHint Preparar_Hint(const QString &hint)
{
    // Any occurrence of the mark lengthens the hint to DuracionHintLargo, but only a mark at the
    // very end is chopped; a mark in the middle stays in the text.
    const QString marca = QString::fromLatin1(MarcaHintLargo);
    tHint h;
    h.texto = hint;
    if (hint.contains(marca)) {
        h.duracionMs = DuracionHintLargo;
        if (hint.endsWith(marca))
            h.texto.chop(marca.size());
    }
    return h;
}

QString Texto_Fecha_Estado(const QDateTime &ahora, int anchoMonitor)
{
    // The threshold is inclusive: a width of 1024 gets the long date and 1023 the short one.
    return anchoMonitor >= 1024 ? Fecha_Larga_Con_Dia(ahora) : Fecha_Corta_Con_Dia(ahora);
}

QString Texto_Hora_Estado(const QDateTime &ahora)
{
    return ahora.time().toString(Valores_Locale().formatoHoraLarga);
}

// ---------------------------------------------------------------------------------------------
// Backup reminder

int Dias_Recordatorio_Backup(bool multiusuario, bool avisarBackup, double fechaUltimoBackup,
                             int diasBackup, const QDateTime &hoy)
{
    // A stored backup date of 0 means no backup is recorded, so there is no reminder; -1 is the
    // "no reminder" result.
    if (multiusuario || !avisarBackup || fechaUltimoBackup == 0)
        return -1;
    const int dias = Dias_Entre(hoy, Dias_A_FechaHora(fechaUltimoBackup));
    // With diasBackup 7, a Dias_Entre result of 10 returns 10 and 6 returns -1; a diasBackup of 0
    // reminds for any non-negative count.
    return dias >= diasBackup ? dias : -1;
}

QString Texto_Recordatorio_Backup(int dias)
{
    return QStringLiteral("%1 days have elapsed since you made the last backup of your local "
                          "databases.\r\rDo you want to make a backup now?")
        .arg(dias);
}

// ---------------------------------------------------------------------------------------------
// Close

ConsultaCierre Consulta_Cierre(bool forzado, bool multiusuario, bool conectado, bool empaquetarDatos,
                               bool avisarDatosInseguros)
{
    // A forced close never asks. Multi-user asks only while connected. Single-user warns about
    // unpacked data when packing is off and the warning is on, and otherwise asks the exit
    // question.
    if (forzado)
        return ConsultaCierre::Permitir;
    if (multiusuario)
        return conectado ? ConsultaCierre::PreguntarSalida : ConsultaCierre::Permitir;
    if (!empaquetarDatos && avisarDatosInseguros)
        return ConsultaCierre::AvisoDatosInseguros;
    return ConsultaCierre::PreguntarSalida;
}

QString Titulo_Confirmar_Salida(const QString &producto) { return QStringLiteral("Exit %1").arg(producto); }

QString Texto_Confirmar_Salida() { return QStringLiteral("Do you want to exit the program?"); }

const QList<PasoCierre> &Orden_Pasos_Cierre()
{
    // Ejecutar follows this list: modules close before the disconnect, the databases close before
    // their leftover files are deleted and the data packed, and EscribirOpciones comes last.
    static const QList<PasoCierre> orden = {
        PasoCierre::GuardarUltimaFuncion, PasoCierre::CerrarModulos,    PasoCierre::HabilitarVentana,
        PasoCierre::Desconectar,          PasoCierre::GuardarUbicacion, PasoCierre::CerrarCalculadora,
        PasoCierre::CerrarDatos,          PasoCierre::BorrarRestosBd,   PasoCierre::EmpaquetarDatos,
        PasoCierre::QuitarBandeja,        PasoCierre::CerrarProgramasSistema, PasoCierre::CerrarAyuda,
        PasoCierre::ProcesarMensajes,     PasoCierre::InicioUnaVez,     PasoCierre::EliminarTemporal,
        PasoCierre::EscribirOpciones,
    };
    return orden;
}

QString Nombre_Paso_Cierre(PasoCierre paso)
{
    // Each name fills the "%1" in Ejecutar's log message; the empty string after the switch is
    // reached only for a value outside the enum.
    switch (paso) {
    case PasoCierre::GuardarUltimaFuncion: return QStringLiteral("storing the active module");
    case PasoCierre::CerrarModulos: return QStringLiteral("closing the modules");
    case PasoCierre::HabilitarVentana: return QStringLiteral("enabling the main window");
    case PasoCierre::Desconectar: return QStringLiteral("disconnecting from the server");
    case PasoCierre::GuardarUbicacion: return QStringLiteral("storing the window placement");
    case PasoCierre::CerrarCalculadora: return QStringLiteral("closing the calculator");
    case PasoCierre::CerrarDatos: return QStringLiteral("closing the databases");
    case PasoCierre::BorrarRestosBd: return QStringLiteral("deleting obsolete database files");
    case PasoCierre::EmpaquetarDatos: return QStringLiteral("encrypting the data");
    case PasoCierre::QuitarBandeja: return QStringLiteral("removing the tray icon");
    case PasoCierre::CerrarProgramasSistema: return QStringLiteral("closing the system tools");
    case PasoCierre::CerrarAyuda: return QStringLiteral("closing the help window");
    case PasoCierre::ProcesarMensajes: return QStringLiteral("handling pending messages");
    case PasoCierre::InicioUnaVez: return QStringLiteral("writing the start-once entry");
    case PasoCierre::EliminarTemporal: return QStringLiteral("removing the temporary folder");
    case PasoCierre::EscribirOpciones: return QStringLiteral("writing the settings");
    }
    return QString();
}

void tSecuenciaCierre::Fijar(PasoCierre paso, std::function<void()> accion)
{
    // insert replaces an action already set for the same step, so each step holds at most one
    // action. An empty std::function is stored but skipped when the sequence runs.
    m_pasos.insert(int(paso), std::move(accion));
}

bool tSecuenciaCierre::Ejecutar()
{
    if (m_ejecutada)
        return false;
    // The flag is set before any step runs, so a call made from inside a step gets false instead
    // of starting the sequence again.
    m_ejecutada = true;
    for (PasoCierre paso : Orden_Pasos_Cierre()) {
        const auto it = m_pasos.constFind(int(paso));
        if (it == m_pasos.constEnd() || !*it)
            continue;
        const QString mensaje = QStringLiteral("Error %1 while closing the program").arg(Nombre_Paso_Cierre(paso));
        // Both std::exception and any other throw are caught and logged, so one failing step never
        // stops the later ones, including EscribirOpciones.
        try {
            (*it)();
        } catch (const std::exception &e) {
            Anotar_Error(e, mensaje);
        } catch (...) {
            Anotar_Error(ErrorPrograma(QStringLiteral("Unknown error")), mensaje);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lost server connection

bool Es_Error_Conexion_Perdida(const std::exception &e)
{
    // Only engine errors count: the two codes for an unavailable server or a lost connection give
    // true, and any other exception type or code gives false.
    const auto *motor = dynamic_cast<const ErrorMotorBd *>(&e);
    return motor
           && (motor->Codigo() == CodigoErrorBd::ServidorNoDisponible
               || motor->Codigo() == CodigoErrorBd::ConexionPerdida);
}

QString Texto_Conexion_Perdida(bool otrasVentanasAbiertas)
{
    const QString inicio = QStringLiteral("The program is going to connect to your local data because the "
                                          "connection to the server has been lost.\r\r");
    const QString cerrar = QStringLiteral("Please, close all the open windows to complete the disconnection "
                                          "from the server.\r\r");
    const QString fin = QStringLiteral("The disconnection from the server can take some time; please wait...");
    // The paragraph asking to close the open windows appears only when other windows are open.
    return inicio + (otrasVentanasAbiertas ? cerrar : QString()) + fin;
}

QString Texto_Desconexion_Terminada()
{
    return QStringLiteral("The automatic server disconnection has finished.\r\rThe program is now connected "
                          "to your local data.");
}

QString Texto_Pregunta_Desconectar()
{
    return QStringLiteral("Do you want to disconnect from the server and use your local data?");
}

// ---------------------------------------------------------------------------------------------
// Autostart entries

QString Carpeta_Autostart()
{
    // The folder is not created here; Escribir_Autostart creates it before writing.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

QString Fichero_Autostart(TipoAutostart tipo, const QString &carpeta)
{
    // Blanks are removed from the product title, so a title "My App" gives "MyApp.desktop", or
    // "MyApp-RunOnce.desktop" for the run-once entry, inside the given folder.
    QString nombre = Titulo_Producto();
    nombre.remove(QLatin1Char(' '));
    if (tipo == TipoAutostart::UnaVez)
        nombre += QStringLiteral("-RunOnce");
    return QDir(carpeta).filePath(nombre + QStringLiteral(".desktop"));
}

QString Argumento_Exec(const QString &argumento)
{
    static const QString reservados = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument or one with any reserved character gets quoted. Inside quotes, '"', '`',
    // '$' and '\' get a backslash, and '%' is always doubled. Example: a\b is quoted as "a\\b" and
    // then doubled by the replace below to four backslashes, while 50% gives 50%% without quotes.
    bool comillas = argumento.isEmpty();
    for (QChar c : argumento)
        comillas = comillas || reservados.contains(c);
    QString r;
    if (comillas)
        r += QLatin1Char('"');
    for (QChar c : argumento) {
        if (c == QLatin1Char('%'))
            r += QStringLiteral("%%");
        else if (comillas && QStringLiteral("\"`$\\").contains(c))
            r += QLatin1Char('\\') + c;
        else
            r += c;
    }
    if (comillas)
        r += QLatin1Char('"');
    // The value of a desktop entry escapes its backslashes once more.
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return r;
}

QByteArray Contenido_Autostart(const QString &programa, const QString &nombre, TipoAutostart tipo)
{
    // An empty path is rejected, and so is one with CR or LF, which would end the Exec line and
    // add lines of its own to the entry. Either way the result is empty, which Escribir_Autostart
    // reports as a failure.
    if (programa.isEmpty() || programa.contains(QLatin1Char('\n')) || programa.contains(QLatin1Char('\r')))
        return QByteArray();
    const bool unaVez = tipo == TipoAutostart::UnaVez;
    QStringList lineas = {
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=") + nombre,
        unaVez ? QStringLiteral("Comment=Starts %1 once at the next log-on").arg(nombre)
               : QStringLiteral("Comment=Starts %1 with the desktop session").arg(nombre),
        QStringLiteral("Exec=") + Argumento_Exec(programa),
        QStringLiteral("Terminal=false"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    // The extra key marks the run-once entry. The text ends with a newline after the last key.
    if (unaVez)
        lineas << QStringLiteral("X-Vandolin-RunOnce=true");
    return (lineas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool Escribir_Autostart(TipoAutostart tipo, const QString &programa, QString *error, const QString &carpeta)
{
    // The reason is stored only when a pointer was given, and the lambda always returns false, so
    // each failure path is a single return.
    auto fallo = [error](const QString &texto) {
        if (error)
            *error = texto;
        return false;
    };
    const QByteArray contenido = Contenido_Autostart(programa, Titulo_Producto(), tipo);
    if (contenido.isEmpty())
        return fallo(QStringLiteral("The program path cannot be written into a start-up entry: %1").arg(programa));
    if (!QDir().mkpath(carpeta))
        return fallo(QStringLiteral("This folder could not be created: %1").arg(carpeta));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed or
    // short write leaves any previous entry as it was.
    QSaveFile fichero(Fichero_Autostart(tipo, carpeta));
    if (!fichero.open(QIODevice::WriteOnly) || fichero.write(contenido) != contenido.size() || !fichero.commit())
        return fallo(fichero.errorString());
    return true;
}

bool Quitar_Autostart(TipoAutostart tipo, const QString &carpeta)
{
    const QString fichero = Fichero_Autostart(tipo, carpeta);
    // This also returns true when there was nothing to remove; it returns false only when the file
    // still exists after the removal attempt.
    if (QFile::exists(fichero))
        QFile::remove(fichero);
    return !QFile::exists(fichero);
}

AccionAutostart Accion_Inicio_Programa(int inicioProg, bool portable, bool extraible)
{
    // Portable or removable installs never touch the entries. Values other than 0, 1 and 2 do
    // nothing.
    if (portable || extraible)
        return AccionAutostart::Ninguna;
    switch (inicioProg) {
    case 1:
        return AccionAutostart::Escribir;
    case 0:
    case 2:
        return AccionAutostart::Quitar;
    default:
        return AccionAutostart::Ninguna;
    }
}

bool Aplicar_Inicio_Programa(int inicioProg, bool portable, bool extraible, const QString &programa,
                             const QString &carpeta)
{
    // Only the Siempre entry is managed here, and a Ninguna decision counts as success. No error
    // pointer is passed, so the reason for a failed write is dropped.
    switch (Accion_Inicio_Programa(inicioProg, portable, extraible)) {
    case AccionAutostart::Escribir:
        return Escribir_Autostart(TipoAutostart::Siempre, programa, nullptr, carpeta);
    case AccionAutostart::Quitar:
        return Quitar_Autostart(TipoAutostart::Siempre, carpeta);
    case AccionAutostart::Ninguna:
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Skins file

const QStringList &Roles_Paleta_Skin()
{
    // These are the keys Leer_Skins accepts as palette colours. QStringList::contains matches them
    // case-sensitively by default, so "window" is reported as an unknown key.
    static const QStringList roles = {
        QStringLiteral("Window"),    QStringLiteral("WindowText"),      QStringLiteral("Base"),
        QStringLiteral("AlternateBase"), QStringLiteral("Text"),        QStringLiteral("Button"),
        QStringLiteral("ButtonText"), QStringLiteral("Highlight"),      QStringLiteral("HighlightedText"),
        QStringLiteral("ToolTipBase"), QStringLiteral("ToolTipText"),   QStringLiteral("Link"),
        QStringLiteral("Mid"),       QStringLiteral("Dark"),            QStringLiteral("Light"),
    };
    return roles;
}

QList<tSkin> Leer_Skins(const QByteArray &texto, QStringList *errores)
{
    QList<tSkin> skins;
    auto error = [errores](int linea, const QString &mensaje) {
        if (errores)
            *errores << QStringLiteral("%1: %2").arg(linea).arg(mensaje);
    };
    // enSeccion is true only right after a valid section has appended its skin. After a missing or
    // reserved name it is false, so the following keys are reported as outside a skin instead of
    // landing in the previous skin.
    bool enSeccion = false;
    const QList<QByteArray> lineas = texto.split('\n');
    for (int i = 0; i < lineas.size(); ++i) {
        const QString linea = QString::fromUtf8(lineas[i]).trimmed();
        const int n = i + 1;
        // Lines are trimmed first, so blank lines, indented comments and the CR of CRLF files
        // cause no errors; both '#' and ';' start a comment.
        if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')) || linea.startsWith(QLatin1Char(';')))
            continue;
        if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
            // "[ Ocean ]" names the skin Ocean. "[default]" matches the reserved name
            // case-insensitively and is rejected, as is "[]".
            const QString nombre = linea.mid(1, linea.size() - 2).trimmed();
            enSeccion = !nombre.isEmpty()
                        && nombre.compare(QLatin1String(NombreSkinDefecto), Qt::CaseInsensitive) != 0;
            if (!enSeccion)
                error(n, QStringLiteral("skin name missing or reserved: \"%1\"").arg(nombre));
            else
                skins.append(tSkin{nombre, {}, {}, {}});
            continue;
        }
        const int igual = linea.indexOf(QLatin1Char('='));
        // igual <= 0 rejects both a line without '=' and one starting with '=', which has an empty
        // key.
        if (!enSeccion || igual <= 0) {
            error(n, enSeccion ? QStringLiteral("\"Key=Value\" expected") : QStringLiteral("line outside a skin"));
            continue;
        }
        const QString clave = linea.left(igual).trimmed();
        const QString valor = linea.mid(igual + 1).trimmed();
        // skins.last() exists here because enSeccion is true only after a skin was appended.
        tSkin &skin = skins.last();
        // A later Style line replaces an earlier one. StyleSheet lines accumulate, each with a
        // newline. Palette pairs keep duplicates in file order.
        if (clave == QLatin1String("Style"))
            skin.estilo = valor;
        else if (clave == QLatin1String("StyleSheet"))
            skin.hojaEstilo += valor + QLatin1Char('\n');
        else if (Roles_Paleta_Skin().contains(clave))
            skin.colores.append({clave, valor});
        else
            error(n, QStringLiteral("unknown key \"%1\"").arg(clave));
    }
    return skins;
}

QList<tSkin> Cargar_Skins(const QString &fichero)
{
    QFile f(fichero);
    // A missing file gives an empty list, and so does a file with no valid sections; parse errors
    // are not collected on this path.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Leer_Skins(f.readAll());
}

QStringList Nombres_Skins(const QList<tSkin> &skins)
{
    // "Default" is always index 0, ahead of the parsed skins, which is the layout Skin_Aleatoria
    // relies on.
    QStringList nombres{QString::fromLatin1(NombreSkinDefecto)};
    for (const tSkin &s : skins)
        nombres << s.nombre;
    return nombres;
}

int Skin_Aleatoria(int cantidad, int aleatorio)
{
    if (cantidad <= 1)
        return 0;
    // With cantidad 4, aleatorio 2 gives 3, while aleatorio 3 reaches 4 and wraps to 0. A negative
    // aleatorio also gives 0.
    const int indice = 1 + aleatorio;
    return indice >= cantidad || indice < 1 ? 0 : indice;
}

// ---------------------------------------------------------------------------------------------
// System tools

tComandoSistema Comando_Sistema(HerramientaSistema herramienta, const QProcessEnvironment &entorno)
{
    const bool calculadora = herramienta == HerramientaSistema::Calculadora;
    const QString variable = calculadora ? QStringLiteral("VANDOLIN_CALCULADORA") : QStringLiteral("VANDOLIN_EDITOR");
    // QProcess::splitCommand splits on blanks and honours quotes without starting a shell. For
    // example, "myeditor --new" gives program myeditor with argument --new. An unset or blank
    // variable yields no parts and the default program.
    QStringList partes = QProcess::splitCommand(entorno.value(variable).trimmed());
    if (partes.isEmpty())
        return {calculadora ? QStringLiteral("gnome-calculator") : QStringLiteral("xdg-open"), {}};
    tComandoSistema comando;
    comando.programa = partes.takeFirst();
    comando.argumentos = partes;
    return comando;
}

tProgramasSistema::tProgramasSistema(QObject *padre) : QObject(padre) {}

// Tools still running when the program goes away end with it (QProcess stops its process).
tProgramasSistema::~tProgramasSistema() = default;

bool tProgramasSistema::Ejecutar(HerramientaSistema herramienta, const QStringList &extra, const QString &carpeta)
{
    const tComandoSistema comando = Comando_Sistema(herramienta);
    // The process is parented to this object, so Qt deletes it with the object. ForwardedChannels
    // passes the tool's output to this program's own output.
    auto *proceso = new QProcess(this);
    proceso->setProgram(comando.programa);
    proceso->setArguments(comando.argumentos + extra);
    proceso->setProcessChannelMode(QProcess::ForwardedChannels);
    if (!carpeta.isEmpty())
        proceso->setWorkingDirectory(carpeta);
    proceso->start();
    // The wait lasts up to five seconds. On failure the process is deleted at once and never
    // listed, the user is told, and the call returns false.
    if (!proceso->waitForStarted(5000)) {
        delete proceso;
        Avisar(Titulo_Producto(), QStringLiteral("The program \"%1\" could not be started.").arg(comando.programa),
               TipoAviso::Error);
        return false;
    }
    m_procesos << proceso;
    // On exit the tool leaves the list and is deleted later, outside its own signal emission, so
    // m_procesos holds the tools started here that have not yet finished.
    connect(proceso, &QProcess::finished, this, [this, proceso] {
        m_procesos.removeAll(proceso);
        proceso->deleteLater();
    });
    return true;
}

void tProgramasSistema::Cerrar_Iniciados()
{
    // terminate only asks each tool to quit and does not wait for it, so tools can still be
    // running afterwards, as Iniciados_En_Marcha would show.
    for (QProcess *p : std::as_const(m_procesos))
        if (p->state() != QProcess::NotRunning)
            p->terminate();
}

int tProgramasSistema::Iniciados_En_Marcha() const
{
    int n = 0;
    // Listed processes count as long as they are starting or running.
    for (const QProcess *p : m_procesos)
        n += p->state() != QProcess::NotRunning;
    return n;
}

// ---------------------------------------------------------------------------------------------
// SIGTERM watcher

#ifdef Q_OS_UNIX
namespace {
// These are the read and write ends of the socket pair, -1 until the constructor creates them.
// They are global so the signal handler can reach the write end.
int g_tuberiaTerminacion[2] = {-1, -1};

void manejadorTerminacion(int)
{
    // The handler only calls write, which can be called from a signal handler; leerAviso ignores
    // the byte's value.
    const char c = 1;
    if (::write(g_tuberiaTerminacion[1], &c, 1) < 0) {
        // Nothing can be done inside a signal handler; a full pipe already holds a request.
    }
}
} // namespace
#endif

tAvisoTerminacion *tAvisoTerminacion::Instancia()
{
#ifdef Q_OS_UNIX
    // The instance is created once, on the first call, and kept for the rest of the process, so
    // the handler's socket pair stays open.
    static tAvisoTerminacion *instancia = new tAvisoTerminacion;
    return instancia;
#else
    return nullptr;
#endif
}

tAvisoTerminacion::tAvisoTerminacion()
{
#ifdef Q_OS_UNIX
    // When the pair cannot be created, no notifier and no handler are installed, so SIGTERM keeps
    // its default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_tuberiaTerminacion) != 0)
        return;
    // Non-blocking ends keep the handler from blocking on a full buffer and let leerAviso read
    // until nothing is left. FD_CLOEXEC keeps both ends out of started programs.
    for (int fd : g_tuberiaTerminacion) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    m_notificador = new QSocketNotifier(g_tuberiaTerminacion[0], QSocketNotifier::Read, this);
    connect(m_notificador, &QSocketNotifier::activated, this, &tAvisoTerminacion::leerAviso);
    struct sigaction accion = {};
    accion.sa_handler = manejadorTerminacion;
    sigemptyset(&accion.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of failing them with
    // EINTR.
    accion.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &accion, nullptr);
#endif
}

void tAvisoTerminacion::leerAviso()
{
#ifdef Q_OS_UNIX
    char buffer[32];
    // All pending bytes are drained, so several SIGTERMs that arrive together raise a single
    // terminacionPedida. The loop ends when read finds no more data.
    while (::read(g_tuberiaTerminacion[0], buffer, sizeof buffer) > 0) {
    }
#endif
    emit terminacionPedida();
}

} // namespace vandolin

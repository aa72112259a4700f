/*
 * Keeps the installed handlers in function-local statics, made on first use. Each entry point
 * calls its handler when set and otherwise falls back to the error stream or the default answer.
 */
#include "shell/Interaccion.h"

#include <QCoreApplication>
#include <QTextStream>

namespace vandolin {

namespace {

ManejadorAvisos &avisos()
{
    static ManejadorAvisos m;
    return m;
}

ManejadorCursor &cursor()
{
    static ManejadorCursor m;
    return m;
}

void escribirError(const QString &titulo, const QString &texto)
{
    QTextStream err(stderr);
    QString limpio = texto;
    // Texts use '\r' as the line break, so it becomes '\n' for the stream.
    limpio.replace('\r', '\n');
    err << (titulo.isEmpty() ? QString() : titulo + ": ") << limpio << Qt::endl;
}

} // namespace

void Instalar_Manejador_Avisos(const ManejadorAvisos &manejador) { avisos() = manejador; }
const ManejadorAvisos &Manejador_Avisos() { return avisos(); }

bool Confirmar(const QString &titulo, const QString &texto, bool defectoNo, BotonesAviso botones,
               TipoAviso tipo)
{
    if (avisos().confirmar)
        return avisos().confirmar(titulo, texto, defectoNo, botones, tipo);
    escribirError(titulo, texto);
    // With no handler the default answer is returned: defectoNo true gives false.
    return !defectoNo;
}

void Avisar(const QString &titulo, const QString &texto, TipoAviso tipo)
{
    if (avisos().avisar)
        avisos().avisar(titulo, texto, tipo);
    else
        escribirError(titulo, texto);
}

void Instalar_Manejador_Cursor(const ManejadorCursor &manejador) { cursor() = manejador; }

void Empujar_Cursor_Espera()
{
    if (cursor().empujarEspera)
        cursor().empujarEspera();
}

void Sacar_Cursor()
{
    if (cursor().sacar)
        cursor().sacar();
}

void Procesar_Mensajes_Pendientes()
{
    if (cursor().procesarPintado)
        cursor().procesarPintado();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace vandolin

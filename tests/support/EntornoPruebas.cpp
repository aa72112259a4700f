/*
 * Gives every test run a temporary program folder and user folder and starts the program on them.
 * Fijar_Multiusuario restarts it the same way after it adds or removes the multi-user marker
 * beside the program file.
 */
#include "support/EntornoPruebas.h"

#include "shell/Programa.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pruebas {

void Preparar_Entorno_Pruebas()
{
    // Static, so the folder is made once, lives for the whole run and is removed at exit.
    static QTemporaryDir raiz(QDir::tempPath() + "/vandolin-tests-XXXXXX");
    const QString base = raiz.path();
    QDir().mkpath(base + "/prog");
    QDir().mkpath(base + "/user");
    // Creates an empty file so the program file path points at something that exists.
    QFile(base + "/prog/vandolin").open(QIODevice::WriteOnly);
    // Points Qt's per-user data and settings paths into the temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + "/xdg-data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + "/xdg-config"));

    vandolin::EntornoPrograma entorno;
    entorno.ficheroPrograma = base + "/prog/vandolin";
    entorno.carpetaDatosAplicacion = base + "/xdg-data";
    vandolin::Inicializar_Programa(entorno);
    vandolin::Establecer_Carpeta_Usuario(base + "/user");
}

void Fijar_Multiusuario(bool multiusuario)
{
    const QString marcador =
        vandolin::Carpeta_Programa() + QLatin1Char('/') + vandolin::Nombre_Programa(false) + QStringLiteral(".mu");
    // The user folder is read before the restart and set again after it.
    const QString usuario = vandolin::Carpeta_Usuario();
    if (multiusuario)
        QFile(marcador).open(QIODevice::WriteOnly);
    else
        QFile::remove(marcador);
    vandolin::EntornoPrograma entorno;
    entorno.ficheroPrograma = vandolin::Fichero_Programa();
    // Reuses the data path that Preparar_Entorno_Pruebas placed in the environment.
    entorno.carpetaDatosAplicacion = qEnvironmentVariable("XDG_DATA_HOME");
    vandolin::Inicializar_Programa(entorno);
    vandolin::Establecer_Carpeta_Usuario(usuario);
    ASSERT_EQ(vandolin::Es_Multiusuario(), multiusuario);
}

} // namespace pruebas

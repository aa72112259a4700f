/*
 * Sets up the sample-data world for window tests. The constructor saves the user folder and
 * settings, then points the user folder at a fresh temporary folder. Copiar fills that folder's
 * data folder with the built sample databases, and Abrir registers the tables and builds the
 * auxiliary and main data modules on it. The destructor frees the modules before it resets the
 * service hooks and puts back the user folder and settings. Preparar is Copiar then Abrir, and the
 * query helpers all go through the main module's database, so they need a successful Abrir first.
 */
#include "support/DatosMuestra.h"

#include "data/ConexionBd.h"
#include "data/EstructuraBd.h"
#include "settings/Traductor.h"
#include "shell/FormComun.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vandolin;

namespace pruebas {

// Both saved values are read before the body moves the user folder, so the destructor can put back
// what was there before.
DatosMuestra::DatosMuestra()
    : m_usuarioAnterior(Carpeta_Usuario()), m_opcionesAnteriores(Opciones())
{
    Establecer_Carpeta_Usuario(carpeta.ruta());
}

DatosMuestra::~DatosMuestra()
{
    // The data modules are freed first, before any hook, folder or setting they were built with is
    // reset.
    Cerrar();
    Servicios_Principal() = tServiciosPrincipal();
    Servicios_Modulo_Datos() = tServiciosModuloDatos();
    Servicios_Comun() = tServiciosComun();
    Establecer_Carpeta_Usuario(m_usuarioAnterior);
    Opciones() = m_opcionesAnteriores;
}

void DatosMuestra::Copiar()
{
    const QDir origen(QStringLiteral(VANDOLIN_BIN_DIR "/Datos"));
    ASSERT_TRUE(origen.exists()) << "the sample databases are built with the program";
    // Creates the data folder, and any missing parent folder, under the user folder set in the
    // constructor.
    QDir().mkpath(Carpeta_Datos());
    for (const QString &f : origen.entryList(QDir::Files)) {
        const QString destino = QDir(Carpeta_Datos()).filePath(f);
        // QFile::copy refuses to overwrite, so a copy left by an earlier Copiar is removed first.
        QFile::remove(destino);
        ASSERT_TRUE(QFile::copy(origen.filePath(f), destino)) << f.toStdString();
    }
}

void DatosMuestra::Abrir(bool traducir)
{
    Registrar_Tablas_Programa();
    // The main module is built on the auxiliary one, so aux must exist first and outlive it;
    // Cerrar frees them in the reverse order.
    aux = std::make_unique<TFormModDatosAux>();
    datos = std::make_unique<TFormModuloDatos>(*aux);
    if (traducir) {
        Traducir_Modulo_Datos(aux.get());
        Traducir_Modulo_Datos(datos.get());
    }
    // On failure, the messages the program showed while opening are printed with the assertion.
    ASSERT_TRUE(datos->Abrir_Bases_Datos(false)) << avisos.join('\n').toStdString();
}

void DatosMuestra::Preparar(bool traducir)
{
    // An ASSERT inside a helper only returns from that helper, so this stops Preparar from opening
    // when the copy failed.
    ASSERT_NO_FATAL_FAILURE(Copiar());
    ASSERT_NO_FATAL_FAILURE(Abrir(traducir));
}

void DatosMuestra::Cerrar()
{
    datos.reset();
    aux.reset();
}

QVariant DatosMuestra::Valor(const QString &sql, const QVariantList &parametros) const
{
    return datos->DbBds()->ejecutar(sql, parametros).Escalar();
}

qint64 DatosMuestra::Contar(const QString &sql, const QVariantList &parametros) const
{
    // A NULL or empty result converts to 0.
    return Valor(sql, parametros).toLongLong();
}

void DatosMuestra::Ejecutar(const QString &sql, const QVariantList &parametros) const
{
    datos->DbBds()->ejecutar(sql, parametros);
}

} // namespace pruebas

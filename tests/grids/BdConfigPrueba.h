#pragma once
// A BdConfig of its own for a test: a new encrypted database in a folder with only the table
// of stored layouts, and the store over it.

#include "data/ConexionSqlCipher.h"
#include "data/EstructuraBd.h"
#include "grids/ConfigCore.h"

#include <QString>

#include <memory>

namespace pruebas {

struct BdConfigPrueba
{
    std::unique_ptr<vandolin::tConexionSqlCipher> bd;
    std::unique_ptr<vandolin::tAlmacenConfig> almacen;
};

inline BdConfigPrueba Crear_Bd_Config(const QString &carpeta)
{
    using namespace vandolin;
    Registrar_Tablas_Programa();
    BdConfigPrueba r;
    r.bd = std::make_unique<tConexionSqlCipher>(carpeta);
    r.bd->Agregar_Clave(QStringLiteral("clave"));
    r.bd->Fijar_Clave_Nuevas_Tablas(QStringLiteral("clave"));
    for (const tDefTabla &t : Definiciones_Tablas_Locales())
        if (t.nombre == QLatin1String("BdConfig"))
            r.bd->crearTabla(t);
    r.almacen = std::make_unique<tAlmacenConfig>(*r.bd);
    return r;
}

} // namespace pruebas

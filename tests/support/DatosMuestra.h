#pragma once
// The world of a window test: a temporary user folder holding a copy of the sample databases,
// the data modules opened on it as the program opens them, and the program's messages taken by
// the test. Everything it changes (user folder, settings, message handler, service hooks) is put
// back when it goes away.

#include "support/CapturaAvisos.h"
#include "support/Fixtures.h"

#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Interaccion.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace pruebas {

class DatosMuestra
{
public:
    DatosMuestra();
    ~DatosMuestra();
    DatosMuestra(const DatosMuestra &) = delete;
    DatosMuestra &operator=(const DatosMuestra &) = delete;

    // Copies the sample databases into the user's data folder (use with ASSERT_NO_FATAL_FAILURE).
    void Copiar();
    // Opens the data modules on the data folder; `traducir` gives their fields the English labels.
    void Abrir(bool traducir = false);
    // Copies and opens in one step, as most suites want.
    void Preparar(bool traducir = false);
    // Frees the data modules (windows using them must be gone first).
    void Cerrar();

    QVariant Valor(const QString &sql, const QVariantList &parametros = {}) const;
    qint64 Contar(const QString &sql, const QVariantList &parametros = {}) const;
    void Ejecutar(const QString &sql, const QVariantList &parametros = {}) const;

    CarpetaTemporal carpeta;
    AvisosEnTexto capturas;           // the messages and questions (No once the answers run out)
    QStringList &avisos = capturas.avisos;
    QStringList &preguntas = capturas.preguntas;
    QList<bool> &respuestas = capturas.respuestas;
    std::unique_ptr<vandolin::TFormModDatosAux> aux;
    std::unique_ptr<vandolin::TFormModuloDatos> datos;

private:
    QString m_usuarioAnterior;
    vandolin::trOpciones m_opcionesAnteriores;
};

} // namespace pruebas

#pragma once
// The word processor's questions and messages in tests: answered in order and recorded.

#include "shell/Interaccion.h"

#include <QList>
#include <QStringList>

namespace pruebas {

// Answers the questions the window asks, in order, and records them.
class Respuestas
{
public:
    explicit Respuestas(QList<bool> respuestas = {}) : m_respuestas(std::move(respuestas))
    {
        vandolin::ManejadorAvisos m;
        m.confirmar = [this](const QString &, const QString &texto, bool, vandolin::BotonesAviso, vandolin::TipoAviso) {
            preguntas << texto;
            return m_respuestas.isEmpty() ? false : m_respuestas.takeFirst();
        };
        m.avisar = [this](const QString &, const QString &texto, vandolin::TipoAviso) { avisos << texto; };
        vandolin::Instalar_Manejador_Avisos(m);
    }
    ~Respuestas() { vandolin::Instalar_Manejador_Avisos({}); }
    QStringList preguntas, avisos;

private:
    QList<bool> m_respuestas;
};

} // namespace pruebas

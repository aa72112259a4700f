#pragma once
// Takes the program's message boxes and busy cursor for the life of a test: every message is
// kept in `avisos`, questions are answered from `respuestas` (No when it is empty), and errors
// go to a reporter that writes the error log only when asked.

#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace pruebas {

struct Aviso
{
    QString titulo;
    QString texto;
    vandolin::TipoAviso tipo;
    bool pregunta;
};

class Capturas
{
public:
    explicit Capturas(bool conLog = false) : m_anteriores(vandolin::Manejador_Avisos()), m_reportero(conLog)
    {
        m_reportero.Instalar(conLog);
        vandolin::ManejadorAvisos m;
        m.avisar = [this](const QString &titulo, const QString &texto, vandolin::TipoAviso tipo) {
            avisos << Aviso{titulo, texto, tipo, false};
        };
        m.confirmar = [this](const QString &titulo, const QString &texto, bool, vandolin::BotonesAviso,
                             vandolin::TipoAviso tipo) {
            avisos << Aviso{titulo, texto, tipo, true};
            return respuestas.isEmpty() ? false : respuestas.dequeue();
        };
        vandolin::Instalar_Manejador_Avisos(m);
        vandolin::ManejadorCursor c;
        c.empujarEspera = [this] { ++empujados; };
        c.sacar = [this] { ++sacados; };
        vandolin::Instalar_Manejador_Cursor(c);
    }
    ~Capturas()
    {
        vandolin::Instalar_Manejador_Avisos(m_anteriores);
        vandolin::Instalar_Manejador_Cursor({});
    }
    Capturas(const Capturas &) = delete;
    Capturas &operator=(const Capturas &) = delete;

    QStringList textos() const
    {
        QStringList t;
        for (const Aviso &a : avisos)
            t << a.texto;
        return t;
    }

    QList<Aviso> avisos;
    QQueue<bool> respuestas;
    int empujados = 0;
    int sacados = 0;

private:
    vandolin::ManejadorAvisos m_anteriores;
    vandolin::tExcepcion m_reportero;
};

// The plainer form for suites that look only at the texts: messages in `avisos` (with their
// titles and kinds beside them), questions in `preguntas`, answered from `respuestas` and then
// with `respuesta`. The previous handler is put back at the end.
class AvisosEnTexto
{
public:
    AvisosEnTexto() : m_anteriores(vandolin::Manejador_Avisos())
    {
        vandolin::ManejadorAvisos m;
        m.avisar = [this](const QString &titulo, const QString &texto, vandolin::TipoAviso tipo) {
            titulos << titulo;
            avisos << texto;
            tipos << tipo;
        };
        m.confirmar = [this](const QString &, const QString &texto, bool, vandolin::BotonesAviso,
                             vandolin::TipoAviso) {
            preguntas << texto;
            if (preguntasEnAvisos)
                avisos << texto;
            return respuestas.isEmpty() ? respuesta : respuestas.takeFirst();
        };
        vandolin::Instalar_Manejador_Avisos(m);
    }
    ~AvisosEnTexto() { vandolin::Instalar_Manejador_Avisos(m_anteriores); }
    AvisosEnTexto(const AvisosEnTexto &) = delete;
    AvisosEnTexto &operator=(const AvisosEnTexto &) = delete;

    QStringList avisos;
    QStringList titulos;
    QList<vandolin::TipoAviso> tipos;
    QStringList preguntas;
    bool preguntasEnAvisos = false; // questions are also kept among the messages
    QList<bool> respuestas;         // answers to the next questions
    bool respuesta = false;         // the answer once `respuestas` is used up

private:
    vandolin::ManejadorAvisos m_anteriores;
};

} // namespace pruebas

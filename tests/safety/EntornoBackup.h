#pragma once
// What the backup suites share: a temporary folder with a data folder and an archive path,
// sample bytes, a component whose errors and notices are recorded, and a file scan.

#include "safety/backup.h"
#include "shell/Interaccion.h"
#include "support/Fixtures.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace pruebas {

// Bytes that do not compress (fixed seed, so every run writes the same archive).
inline QByteArray Bytes_Azar(int cuantos, quint32 semilla = 7)
{
    QRandomGenerator azar(semilla);
    QByteArray b(cuantos, Qt::Uninitialized);
    for (char &c : b)
        c = char(azar.bounded(256));
    return b;
}

// Text-like bytes that compress well.
inline QByteArray Bytes_Texto(int cuantos)
{
    QByteArray b;
    for (int i = 0; b.size() < cuantos; ++i)
        b += "Firulais, perro mestizo, vacuna " + QByteArray::number(i % 97) + ";\r\n";
    return b.left(cuantos);
}

// Every file below a folder, as paths relative to it, sorted.
inline QStringList Ficheros_Bajo(const QString &carpeta)
{
    QStringList r;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(carpeta).relativeFilePath(it.next());
    r.sort();
    return r;
}

struct ErrorRecibido
{
    qint32 codigo;
    QString texto;
};

class EntornoBackup : public ::testing::Test
{
protected:
    EntornoBackup()
    {
        QDir().mkpath(carpetaDatos());
        QDir().mkpath(carpetaDestino());
        componente.OnError = [this](vandolin::TBackupFile &, qint32 codigo, const QString &texto) {
            errores.push_back({codigo, texto});
        };
        vandolin::ManejadorAvisos m;
        m.avisar = [this](const QString &, const QString &texto, vandolin::TipoAviso tipo) {
            avisos << texto;
            tiposAviso << tipo;
        };
        m.confirmar = [this](const QString &, const QString &texto, bool, vandolin::BotonesAviso botones,
                             vandolin::TipoAviso) {
            preguntas << texto;
            botonesPregunta << botones;
            return respuestaPregunta;
        };
        vandolin::Instalar_Manejador_Avisos(m);
    }
    ~EntornoBackup() override { vandolin::Instalar_Manejador_Avisos(vandolin::ManejadorAvisos()); }

    QString carpetaDatos() const { return tmp.fichero("Datos"); }
    QString carpetaDestino() const { return tmp.fichero("destino"); }
    QString archivo() const { return tmp.fichero("copia.bck"); }

    // A file in the data folder with the given last-write time.
    QString crearDato(const QString &nombre, const QByteArray &bytes,
                      const QDateTime &fecha = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)))
    {
        const QString ruta = tmp.escribir("Datos/" + nombre, bytes);
        QFile f(ruta);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(fecha, QFileDevice::FileModificationTime);
        return ruta;
    }

    QByteArray leer(const QString &ruta) const
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    CarpetaTemporal tmp;
    vandolin::TBackupFile componente;
    std::vector<ErrorRecibido> errores;
    QStringList avisos;
    QList<vandolin::TipoAviso> tiposAviso;
    QStringList preguntas;
    QList<vandolin::BotonesAviso> botonesPregunta;
    bool respuestaPregunta = true;
};

} // namespace pruebas

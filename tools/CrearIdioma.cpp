// Builds the language table from its reviewed text source.
// Usage: CrearIdioma <source folder or file> <table file>
// Every problem in the source is listed as "file:line: message"; the table is written only when
// the whole source is sound, so a bad edit never replaces a good table.

#include "settings/Idioma.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "Usage: CrearIdioma <source folder or file> <table file>" << Qt::endl;
        return 2;
    }
    const vandolin::FuenteIdioma fuente = vandolin::Leer_Fuente_Idioma(args.at(1));
    for (const QString &e : fuente.errores)
        err << e << Qt::endl;
    if (!fuente.errores.isEmpty()) {
        err << "Language table not written: " << fuente.errores.size() << " problem(s) in the source"
            << Qt::endl;
        return 1;
    }
    QString error;
    if (!vandolin::Escribir_Tabla_Idioma(fuente.filas, args.at(2), &error)) {
        err << "Language table not written: " << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "Language table: " << fuente.filas.size() << " rows in " << args.at(2)
                        << Qt::endl;
    return 0;
}

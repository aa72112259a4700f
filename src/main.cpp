// Vandolin: records for pet owners.  The entry hands over to the start-up sequence.
#include "shell/Arranque.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return vandolin::Ejecutar_Programa(app);
}

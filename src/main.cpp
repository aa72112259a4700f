// Vandolin: records for pet owners.  The entry hands over to the start-up sequence.
#include "shell/Arranque.h"
#include "shell/FormBase.h"

int main(int argc, char *argv[])
{
    vandolin::tAplicacion app(argc, argv);
    return vandolin::Ejecutar_Programa(app);
}

#include "shell/Arranque.h"

#include "shell/Programa.h"

#include <QApplication>
#include <QMainWindow>

namespace vandolin {

int Ejecutar_Programa(QApplication &app)
{
    Inicializar_Programa(Entorno_Sistema(app.arguments().mid(1)));
    QMainWindow ventana;
    ventana.setWindowTitle(Titulo_Ventana_Principal());
    ventana.show();
    return app.exec();
}

} // namespace vandolin

#pragma once
// The start-up sequence: single instance, user folder, settings, splash, long-lived windows,
// data preparation, the message loop and the orderly stop.

class QApplication;

namespace vandolin {

int Ejecutar_Programa(QApplication &app);

} // namespace vandolin

#pragma once
// Stored toolbar layouts.  The toolbars of a window (its bar manager: every QToolBar of the
// window whose Tag is 0, leaving out those of windows inside it) keep their layout in BdConfig
// like the grids: "Defecto" is the design, stored on every first show, and "Ultima" the layout
// at the last close, applied on the next show.  A layout holds, per bar, whether it is shown,
// its place (its area and row in a main window, its place in the parent's layout otherwise)
// and the order of its named items; the bars' captions are written beside them.

#include "grids/ConfigCore.h"

#include <QList>
#include <QString>

class QToolBar;
class QWidget;

namespace vandolin {

// The name the toolbars of a window are stored under (their "bar manager").
inline const QString NombreGestorBarras = QStringLiteral("dxBarManager");

// The toolbars a window handles, in the order it holds them.
QList<QToolBar *> Barras_Ventana(QWidget *ventana);
// The items of all those bars.
int Numero_Elementos_Barras(QWidget *ventana);
// The current layout of the bars, and a layout given back to them (bars and items the window
// no longer has are skipped; items it has and the layout does not know keep their place).
tDisenoBarras Diseno_Barras(QWidget *ventana);
bool Aplicar_Diseno_Barras(QWidget *ventana, const tDisenoBarras &diseno, QString &error);
// The stored element of a window's toolbars (without `guardar` when it has none).
tElementoConfig Elemento_Barras(QWidget *ventana, int usuario);

// --- operations ---
// Stores the toolbars as "Ultima" (its count is the largest seen).
void Guardar_Config_Barras(QWidget *ventana, int usuario);
// Stores the design as "Defecto" (when forced or when the item count changed) and, with
// `recordar`, applies "Ultima" whatever its count; a layout that cannot be applied is reported
// and the default applied instead.  After a restore the bars' current captions are written
// into the stored layout.
void Restaurar_Config_Barras(QWidget *ventana, bool recordar, bool forzar, int usuario);

// Makes every window store its toolbars on close and restore them on its first show (user 0,
// remember and force on), through the window services of the base window.
void Registrar_Config_Barras();

} // namespace vandolin

#pragma once
// Applies the language table (settings/Idioma.h) to a window or a data module.
//
// The table knows a window by its class name: the value of the property "sClaseIdioma" when the
// window sets one, else the class name of its meta-object without namespace
// ("vandolin::TFormPrincipal" -> "TFormPrincipal").  Each row names a component by objectName;
// the component is searched in the whole object tree of the window, without entering other
// windows (dialogs and main windows parented to it) that are translated on their own.  A row whose
// component is missing is ignored, except "FormCaption", which then sets the window title.
//
// What each property name does, by kind of component (names a kind does not accept are ignored):
//
//   QAction                       Caption -> text;  Hint -> toolTip / statusTip
//   QMenu (submenu)               Caption -> title; Hint -> its menu action's toolTip / statusTip
//   QComboBox                     Items -> the items, one per line; Hint
//   QListWidget                   Items -> the items, one per line; Hint
//   QTabWidget, QTabBar           Items -> the tab texts, one per line, over the existing tabs; Hint
//   QTableWidget, QTreeWidget     Items -> the column header labels, one per line; Hint
//   radio group                   Caption -> title; Items -> the buttons' texts; Hint
//   data field                    DisplayLabel -> its "displayLabel" property (nothing else)
//   date / calculator button      Titulo -> its "titulo" property (nothing else)
//   QLabel, QAbstractButton       Caption -> text; Hint
//   QGroupBox                     Caption -> title; Hint
//   QDockWidget                   Caption -> windowTitle; Hint
//   page of a QTabWidget/QToolBox Caption -> its tab / item text; Hint
//   object with a "caption" prop. Caption -> that property (report labels and our own controls)
//   any other widget              Hint (editors keep their contents: Caption is ignored)
//
// Hint: a text "short|long" gives the short part as tool tip and the long part as status tip;
// without "|" both get the whole text.
//
// Items of combo and list boxes: when the line count equals the item count, each item gets its
// line and keeps its data and icon; otherwise the items are replaced, and the current index is
// kept when still in range.
//
// Radio group: a QButtonGroup (its buttons in the order they were added), or a QGroupBox holding
// QRadioButtons (the buttons whose nearest group box it is, in creation order).  Items are
// applied one line per button only when the counts agree; otherwise the buttons keep their texts
// and "Número de campos no coincide en tcxRadioGroup <name>" is shown.
//
// A data field is any object with a "displayLabel" property; a date or calculator button any
// object with a "titulo" property (declared or dynamic).

#include <QString>

class QObject;
class QWidget;

namespace vandolin {

// Window property (bool) that keeps a window out of translation; the window base declares it.
inline constexpr char PROP_IGNORAR_IDIOMA[] = "fIgnorarIdioma";
// Window property (bool) set once the table has been applied to that window object.
inline constexpr char PROP_TRADUCIDA[] = "fTraducida";
// Optional window property (string): the name under which the table knows the window.
inline constexpr char PROP_CLASE_IDIOMA[] = "sClaseIdioma";

// The window's ignore-language flag.
bool Ignorar_Idioma(const QObject *ventana);
// True once the table has been applied to this window object.
bool Formulario_Traducido(const QObject *ventana);
// The name under which the table knows a window or data module.
QString Clase_Idioma(const QObject *componente);

// Translates a window when it is created: skipped when its ignore-language flag is set or it
// has already been translated.  A closed table is opened first; when it is missing or cannot be
// opened, "Error <name>.Leer_Idioma: base de datos de idioma cerrada" is shown, the window keeps
// its texts and stays untranslated (a later call tries again).  Missing translations and radio
// groups whose line count does not match show their messages; none of them stops the window.
// False only when the table could not be read.
bool Traducir_Formulario(QWidget *ventana);

// Translates a data module (the display labels of its fields); every call translates again.
bool Traducir_Modulo_Datos(QObject *modulo);

} // namespace vandolin

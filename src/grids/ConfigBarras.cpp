/*
 * Saves and restores the layout of a window's toolbars through the shared configuration store.
 * Barras_Ventana picks the bars. Diseno_Barras reads into a tDisenoBarras each bar's visibility,
 * its place in its parent's box layout and its named items, plus a main window's state, and
 * Aplicar_Diseno_Barras gives such a layout back. Elemento_Barras wraps both in a tElementoConfig
 * whose closures reach the window through a QPointer, so the generic Defecto/Ultima operations can
 * count, store and restore the bars. Guardar_Config_Barras and Restaurar_Config_Barras run those
 * operations, and Registrar_Config_Barras installs them in the window services.
 */
#include "grids/ConfigBarras.h"

#include "grids/Config.h"
#include "shell/Excepcion.h"
#include "shell/FormBase.h"
#include "shell/Interaccion.h"

#include <QAction>
#include <QBoxLayout>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>
#include <stdexcept>

namespace vandolin {

namespace {

// Shown beside the error when the stored "Ultima" cannot be applied; by then Restaurar_Ultima has
// already put "Defecto" back.
const QString kErrorBarras = QStringLiteral(
    "An error has occurred while restoring the configuration for the toolbars of current module. The default "
    "configuration has been restored.");

// The window a bar belongs to: the nearest window, or window with the base behaviour, above it.
const QWidget *Ventana_De_Barra(const QToolBar *barra, const QWidget *ventana)
{
    // The walk stops at the first window boundary or base-behaviour widget, so a bar inside an
    // embedded window answers that window, not `ventana`, and Barras_Ventana leaves it out; null
    // when no ancestor qualifies.
    for (const QWidget *w = barra->parentWidget(); w; w = w->parentWidget())
        if (w == ventana || w->isWindow() || tComportamientoBase::De(w))
            return w;
    return nullptr;
}

// An item is known by its action's name, or by the name of the widget it stands for.
QString Nombre_Elemento(const QAction *accion)
{
    // The action's own name wins; a nameless widget action falls back to its default widget's
    // name. An empty result means the item is neither stored nor reordered.
    if (!accion->objectName().isEmpty())
        return accion->objectName();
    if (const auto *widget = qobject_cast<const QWidgetAction *>(accion))
        if (const QWidget *w = widget->defaultWidget())
            return w->objectName();
    return QString();
}

// Only a parent whose layout is a QBoxLayout gives a bar a place; a parent with no layout or
// another kind of layout gives null.
QBoxLayout *Disposicion_De(const QToolBar *barra)
{
    const QWidget *padre = barra->parentWidget();
    return padre ? qobject_cast<QBoxLayout *>(padre->layout()) : nullptr;
}

// A bar outside a box layout (index -1) is left alone. The target is clamped to the last index, so
// a stored position of 7 in a layout of 4 items becomes 3; the same QLayoutItem is taken out and
// reinserted.
void Mover_En_Disposicion(QToolBar *barra, int posicion)
{
    QBoxLayout *disposicion = Disposicion_De(barra);
    const int actual = disposicion ? disposicion->indexOf(barra) : -1;
    if (actual < 0)
        return;
    const int destino = qMin(posicion, disposicion->count() - 1);
    if (destino == actual)
        return;
    QLayoutItem *item = disposicion->takeAt(actual);
    disposicion->insertItem(destino, item);
}

// The named items take the stored order in the places named items hold; unnamed items
// (separators, spacers) stay where they are, and named items the layout does not know follow
// the known ones.
void Ordenar_Elementos(QToolBar *barra, const QStringList &nombres)
{
    // Example: actions [A, separator, B, C] with stored names [C, A] give places {0, 2, 3} and
    // named [A, B, C]; the stored order yields [C, A], B is appended as unknown, and the wanted
    // list is [C, separator, A, B].
    const QList<QAction *> actuales = barra->actions();
    QVector<int> lugares;
    QList<QAction *> nombradas;
    for (int i = 0; i < actuales.size(); ++i)
        if (!Nombre_Elemento(actuales[i]).isEmpty()) {
            lugares << i;
            nombradas << actuales[i];
        }
    QList<QAction *> ordenadas;
    // The contains test keeps one action from being taken twice when a name repeats in the stored
    // list; each name takes the first unused action bearing it.
    for (const QString &nombre : nombres)
        for (QAction *a : std::as_const(nombradas))
            if (Nombre_Elemento(a) == nombre && !ordenadas.contains(a)) {
                ordenadas << a;
                break;
            }
    for (QAction *a : std::as_const(nombradas))
        if (!ordenadas.contains(a))
            ordenadas << a;
    QList<QAction *> deseadas = actuales;
    for (int k = 0; k < lugares.size(); ++k)
        deseadas[lugares[k]] = ordenadas[k];
    // The bar is rebuilt one slot at a time, reading its actions again each step because remove
    // and insert shift the indices; inserting before the action now at i, or appending when i is
    // past the end (a null `before`), puts the wanted action at i and leaves earlier slots as they
    // are.
    for (int i = 0; i < deseadas.size(); ++i) {
        const QList<QAction *> ahora = barra->actions();
        if (ahora.value(i) == deseadas[i])
            continue;
        barra->removeAction(deseadas[i]);
        barra->insertAction(barra->actions().value(i, nullptr), deseadas[i]);
    }
}

// Names are compared exactly; the first bar with the name wins.
QToolBar *Barra_De_Nombre(const QList<QToolBar *> &barras, const QString &nombre)
{
    for (QToolBar *b : barras)
        if (b->objectName() == nombre)
            return b;
    return nullptr;
}

// The stored "Ultima" gets the bars' current captions.
void Escribir_Titulos(tAlmacenConfig &almacen, const tElementoConfig &e, QWidget *ventana)
{
    // A missing or unreadable "Ultima" is left as it is, and the record is written back only when
    // some bar's caption differs from the stored one.
    std::optional<tRegistroConfig> ultima = almacen.Buscar(e.Clave(NombreConfigUltima));
    tDisenoBarras diseno;
    QString error;
    if (!ultima || !Leer_Diseno_Barras(ultima->config, e.form, e.componente, diseno, error))
        return;
    const QList<QToolBar *> barras = Barras_Ventana(ventana);
    bool cambia = false;
    for (tBarraDiseno &b : diseno.barras)
        if (const QToolBar *barra = Barra_De_Nombre(barras, b.nombre); barra && barra->windowTitle() != b.titulo) {
            b.titulo = barra->windowTitle();
            cambia = true;
        }
    if (!cambia)
        return;
    ultima->config = Escribir_Diseno_Barras(diseno, e.form, e.componente);
    almacen.Grabar(*ultima);
}

} // namespace

// A null window gives an empty list; the order is that of findChildren, and bars without an object
// name are skipped because the layout is keyed by name.
QList<QToolBar *> Barras_Ventana(QWidget *ventana)
{
    QList<QToolBar *> barras;
    if (!ventana)
        return barras;
    for (QToolBar *b : ventana->findChildren<QToolBar *>())
        if (Tag_Componente(b) == 0 && !b->objectName().isEmpty() && Ventana_De_Barra(b, ventana) == ventana)
            barras << b;
    return barras;
}

// Every action counts, separators and unnamed items included; this is the count compared with the
// stored numCampos of "Defecto".
int Numero_Elementos_Barras(QWidget *ventana)
{
    int n = 0;
    for (const QToolBar *b : Barras_Ventana(ventana))
        n += int(b->actions().size());
    return n;
}

tDisenoBarras Diseno_Barras(QWidget *ventana)
{
    tDisenoBarras diseno;
    for (QToolBar *b : Barras_Ventana(ventana)) {
        tBarraDiseno d;
        d.nombre = b->objectName();
        d.titulo = b->windowTitle();
        // Visibility relative to the window, so a window not yet shown still reports whether each
        // bar would be visible.
        d.visible = b->isVisibleTo(ventana);
        const QBoxLayout *disposicion = Disposicion_De(b);
        // -1 marks a bar with no box-layout place; Aplicar_Diseno_Barras skips such positions.
        d.posicion = disposicion ? disposicion->indexOf(b) : -1;
        for (const QAction *a : b->actions())
            if (const QString nombre = Nombre_Elemento(a); !nombre.isEmpty())
                d.elementos << nombre;
        diseno.barras << d;
    }
    // A main window's state is kept only when it has at least one handled bar.
    if (auto *principal = qobject_cast<QMainWindow *>(ventana); principal && !diseno.barras.isEmpty())
        diseno.estadoVentana = principal->saveState();
    return diseno;
}

bool Aplicar_Diseno_Barras(QWidget *ventana, const tDisenoBarras &diseno, QString &error)
{
    // The main window's state is restored first; when it cannot be read the error is set and
    // nothing else is applied.
    if (!diseno.estadoVentana.isEmpty())
        if (auto *principal = qobject_cast<QMainWindow *>(ventana); principal && !principal->restoreState(diseno.estadoVentana)) {
            error = QStringLiteral("The state of the window's toolbars cannot be read.");
            return false;
        }
    const QList<QToolBar *> barras = Barras_Ventana(ventana);
    // Bars are moved in ascending stored position, keeping the stored order for equal positions;
    // bars the window lacks or with position -1 are skipped.
    QVector<tBarraDiseno> porPosicion = diseno.barras;
    std::stable_sort(porPosicion.begin(), porPosicion.end(),
                     [](const tBarraDiseno &a, const tBarraDiseno &b) { return a.posicion < b.posicion; });
    for (const tBarraDiseno &d : std::as_const(porPosicion))
        if (QToolBar *b = Barra_De_Nombre(barras, d.nombre); b && d.posicion >= 0)
            Mover_En_Disposicion(b, d.posicion);
    // Items and visibility follow the stored bar order; bars of the window the layout does not
    // name keep everything they have.
    for (const tBarraDiseno &d : diseno.barras)
        if (QToolBar *b = Barra_De_Nombre(barras, d.nombre)) {
            Ordenar_Elementos(b, d.elementos);
            b->setVisible(d.visible);
        }
    return true;
}

// Without bars the element has no closures, and the callers below test `guardar` to do nothing.
// The closures hold the window by QPointer and the names by value: once the window is destroyed
// `guardar` gives empty bytes, which the store treats as nothing to write, `restaurar` fails with
// an error and the count is 0.
tElementoConfig Elemento_Barras(QWidget *ventana, int usuario)
{
    tElementoConfig e;
    e.usuario = usuario;
    e.form = Nombre_Ventana_Config(ventana);
    e.componente = NombreGestorBarras;
    if (Barras_Ventana(ventana).isEmpty())
        return e;
    const QPointer<QWidget> v(ventana);
    const QString form = e.form, gestor = e.componente;
    e.numElementos = [v] { return Numero_Elementos_Barras(v); };
    e.guardar = [v, form, gestor] {
        return v ? Escribir_Diseno_Barras(Diseno_Barras(v), form, gestor) : QByteArray();
    };
    e.restaurar = [v, form, gestor](const QByteArray &bytes, QString &error) {
        tDisenoBarras diseno;
        if (!v) {
            error = QStringLiteral("The window is gone.");
            return false;
        }
        return Leer_Diseno_Barras(bytes, form, gestor, diseno, error) && Aplicar_Diseno_Barras(v, diseno, error);
    };
    return e;
}

// ---------------------------------------------------------------------------------------------

void Guardar_Config_Barras(QWidget *ventana, int usuario)
{
    const tElementoConfig e = Elemento_Barras(ventana, usuario);
    if (!e.guardar)
        return;
    // The CursorEspera object lives for the whole store operation.
    CursorEspera espera;
    Con_Almacen_Config("Guardar_Config_Barras",
                       [&](tAlmacenConfig &a) { Guardar_Ultima(a, e, tCuentaUltima::Mayor); });
}

void Restaurar_Config_Barras(QWidget *ventana, bool recordar, bool forzar, int usuario)
{
    const tElementoConfig e = Elemento_Barras(ventana, usuario);
    if (!e.guardar)
        return;
    CursorEspera espera;
    Con_Almacen_Config("Restaurar_Config_Barras", [&](tAlmacenConfig &a) {
        // "Defecto" is written before restoring so the fallback has the design even on the first
        // run; `forzar` rewrites it even when the item count is unchanged.
        Guardar_Defecto(a, e, forzar);
        if (!recordar)
            return;
        QString error;
        // With the count comparison off, "Ultima" is applied whatever its item count. On
        // ErrorUltima the default is already applied and the error is only reported; Ninguna and
        // Defecto need nothing more here.
        switch (Restaurar_Ultima(a, e, error, false)) {
        case tRestauracion::ErrorUltima:
            Informar_Error(std::runtime_error(error.toStdString()), kErrorBarras);
            break;
        case tRestauracion::Ultima:
            Escribir_Titulos(a, e, ventana);
            break;
        default:
            break;
        }
    });
}

void Registrar_Config_Barras()
{
    // Every window uses user 0, and its restore both remembers and forces.
    Servicios_Ventanas().guardarBarras = [](QWidget *ventana) { Guardar_Config_Barras(ventana, 0); };
    Servicios_Ventanas().restaurarBarras = [](QWidget *ventana) { Restaurar_Config_Barras(ventana, true, true, 0); };
}

} // namespace vandolin

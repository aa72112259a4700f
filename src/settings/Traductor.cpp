/*
 * Applies the language table's rows to a window or data module. Traducir_Formulario or
 * Traducir_Modulo_Datos reads the rows for the object's table name through leerFilas, which opens
 * the table first; aplicarFilas then finds the component for each row by objectName and hands it
 * to aplicarFila. aplicarFila sends the row to one setter by field name: own properties first,
 * then Caption, Hint or Items, each dispatching on the component's Qt class. The only state kept
 * between calls is the PROP_TRADUCIDA flag on a window, which stops a second translation of the
 * same object.
 */
#include "settings/Traductor.h"

#include "settings/Idioma.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>

namespace vandolin {

namespace {

// Field names from the table are compared to these with exact case.
const QString CAMPO_CAPTION = QStringLiteral("Caption");
const QString CAMPO_HINT = QStringLiteral("Hint");
const QString CAMPO_ITEMS = QStringLiteral("Items");
const QString CAMPO_DISPLAY_LABEL = QStringLiteral("DisplayLabel");
const QString CAMPO_TITULO = QStringLiteral("Titulo");
const QString CAMPO_FORM_CAPTION = QStringLiteral("FormCaption");

// Qt property names checked with tienePropiedad and written with setProperty.
const char PROP_DISPLAY_LABEL[] = "displayLabel";
const char PROP_TITULO[] = "titulo";
const char PROP_CAPTION[] = "caption";

// The language messages use the program's plain notice.
void avisarIdioma(const QString &texto) { Avisar(Titulo_Producto(), texto, TipoAviso::Informacion); }

QString nombreParaAviso(const QObject *componente)
{
    // Used only in notices, so an unnamed window is still identified by its table name.
    return componente->objectName().isEmpty() ? Clase_Idioma(componente) : componente->objectName();
}

bool tienePropiedad(const QObject *o, const char *nombre)
{
    // indexOfProperty covers properties declared in the class; dynamicPropertyNames covers those
    // added at run time with setProperty.
    return o->metaObject()->indexOfProperty(nombre) >= 0 || o->dynamicPropertyNames().contains(nombre);
}

// Dialogs and main windows parented to a window are translated on their own.
bool esVentanaAparte(const QObject *o)
{
    const auto *w = qobject_cast<const QWidget *>(o);
    // Only top-level windows count; child widgets and non-widget objects are always searched into.
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType tipo = w->windowType();
    // Top-level widgets of other kinds, such as tool windows or popups, are still searched into.
    return tipo == Qt::Window || tipo == Qt::Dialog || tipo == Qt::Sheet;
}

QObject *buscarComponente(QObject *raiz, const QString &nombre)
{
    if (nombre.isEmpty())
        return nullptr;
    // Breadth-first search over a list that grows while it is scanned, so the shallowest match
    // wins. The root itself is never compared, and the children of a skipped window are never
    // added.
    QObjectList pendientes = raiz->children();
    for (qsizetype i = 0; i < pendientes.size(); ++i) {
        QObject *o = pendientes.at(i);
        if (esVentanaAparte(o))
            continue;
        if (o->objectName() == nombre)
            return o;
        pendientes.append(o->children());
    }
    return nullptr;
}

// --- Hint ------------------------------------------------------------------------------------

void ponerPista(QObject *c, const QString &texto)
{
    // Only the first '|' splits: "Save|Saves the record" gives tool tip "Save" and status tip
    // "Saves the record"; "Save" gives "Save" to both.
    const qsizetype barra = texto.indexOf('|');
    const QString corta = barra < 0 ? texto : texto.left(barra);
    const QString larga = barra < 0 ? texto : texto.mid(barra + 1);
    // A submenu's hint goes on the action that shows it in the parent menu.
    if (auto *m = qobject_cast<QMenu *>(c))
        c = m->menuAction();
    if (auto *a = qobject_cast<QAction *>(c)) {
        a->setToolTip(corta);
        a->setStatusTip(larga);
    } else if (auto *w = qobject_cast<QWidget *>(c)) {
        w->setToolTip(corta);
        w->setStatusTip(larga);
    }
}

// --- Caption ---------------------------------------------------------------------------------

// A page of a tab widget or tool box shows its caption as the tab or item text.
bool ponerTituloPagina(QObject *c, const QString &texto)
{
    auto *pagina = qobject_cast<QWidget *>(c);
    if (!pagina)
        return false;
    QWidget *p = pagina->parentWidget();
    // Climbs up to three parents because a tab widget keeps its pages inside an inner stacked
    // widget; indexOf checks that the widget really is one of that container's pages before its
    // text is set.
    for (int nivel = 0; p && nivel < 3; ++nivel, p = p->parentWidget()) {
        if (auto *tw = qobject_cast<QTabWidget *>(p); tw && tw->indexOf(pagina) >= 0) {
            tw->setTabText(tw->indexOf(pagina), texto);
            return true;
        }
        if (auto *tb = qobject_cast<QToolBox *>(p); tb && tb->indexOf(pagina) >= 0) {
            tb->setItemText(tb->indexOf(pagina), texto);
            return true;
        }
    }
    return false;
}

void ponerTitulo(QObject *c, const QString &texto)
{
    // A QMenu is not a QAction, so it reaches its own branch. Radio and push buttons take the
    // QAbstractButton branch. A widget that matches no class and is neither a page nor has a
    // caption property, such as an editor, is left unchanged.
    if (auto *a = qobject_cast<QAction *>(c))
        a->setText(texto);
    else if (auto *m = qobject_cast<QMenu *>(c))
        m->setTitle(texto);
    else if (auto *b = qobject_cast<QAbstractButton *>(c))
        b->setText(texto);
    else if (auto *l = qobject_cast<QLabel *>(c))
        l->setText(texto);
    else if (auto *g = qobject_cast<QGroupBox *>(c))
        g->setTitle(texto);
    else if (auto *d = qobject_cast<QDockWidget *>(c))
        d->setWindowTitle(texto);
    else if (!ponerTituloPagina(c, texto) && tienePropiedad(c, PROP_CAPTION))
        c->setProperty(PROP_CAPTION, texto);
}

// --- Items -----------------------------------------------------------------------------------

// The radio buttons of a group box are those whose nearest group box it is.
QList<QAbstractButton *> botonesDeGrupo(QObject *c)
{
    // A QButtonGroup is not a widget, so it is handled before the group box test.
    if (auto *bg = qobject_cast<QButtonGroup *>(c))
        return bg->buttons();
    QList<QAbstractButton *> botones;
    auto *grupo = qobject_cast<QGroupBox *>(c);
    if (!grupo)
        return botones;
    // findChildren searches at every depth; the climb to the nearest group box excludes buttons
    // that sit in a nested group box.
    for (QRadioButton *rb : grupo->findChildren<QRadioButton *>()) {
        QWidget *p = rb->parentWidget();
        while (p && !qobject_cast<QGroupBox *>(p))
            p = p->parentWidget();
        if (p == grupo)
            botones.append(rb);
    }
    return botones;
}

void ponerElementosGrupo(QObject *grupo, const QList<QAbstractButton *> &botones, const QStringList &lineas)
{
    // On a mismatch no button is changed, so the texts are applied to all buttons or to none.
    if (botones.size() != lineas.size()) {
        avisarIdioma(QStringLiteral("Número de campos no coincide en tcxRadioGroup ") + grupo->objectName());
        return;
    }
    for (qsizetype i = 0; i < botones.size(); ++i)
        botones.at(i)->setText(lineas.at(i));
}

// Same count: each item takes its line (keeping data and icon); else the items are replaced.
void ponerElementosCombo(QComboBox *cb, const QStringList &lineas)
{
    if (cb->count() == lineas.size()) {
        for (int i = 0; i < cb->count(); ++i)
            cb->setItemText(i, lineas.at(i));
        return;
    }
    // Example: a combo of 3 items with index 2 given 2 lines is rebuilt with 2 items, and index 2
    // is not restored because it is out of range.
    const int actual = cb->currentIndex();
    cb->clear();
    cb->addItems(lineas);
    if (actual >= 0 && actual < cb->count())
        cb->setCurrentIndex(actual);
}

void ponerElementosLista(QListWidget *lw, const QStringList &lineas)
{
    if (lw->count() == lineas.size()) {
        for (int i = 0; i < lw->count(); ++i)
            lw->item(i)->setText(lineas.at(i));
        return;
    }
    const int actual = lw->currentRow();
    lw->clear();
    lw->addItems(lineas);
    if (actual >= 0 && actual < lw->count())
        lw->setCurrentRow(actual);
}

template <typename Pestanas>
void ponerPestanas(Pestanas *p, const QStringList &lineas)
{
    // Extra lines are ignored and extra tabs keep their texts; tabs are never added or removed.
    for (int i = 0; i < p->count() && i < lineas.size(); ++i)
        p->setTabText(i, lineas.at(i));
}

void ponerCabecerasTabla(QTableWidget *tabla, const QStringList &lineas)
{
    for (int i = 0; i < tabla->columnCount() && i < lineas.size(); ++i) {
        // A column with no header item gets a new one; the table takes ownership of it.
        if (QTableWidgetItem *item = tabla->horizontalHeaderItem(i))
            item->setText(lineas.at(i));
        else
            tabla->setHorizontalHeaderItem(i, new QTableWidgetItem(lineas.at(i)));
    }
}

void ponerCabecerasArbol(QTreeWidget *arbol, const QStringList &lineas)
{
    for (int i = 0; i < arbol->columnCount() && i < lineas.size(); ++i)
        arbol->headerItem()->setText(i, lineas.at(i));
}

void ponerElementos(QObject *c, const QString &texto)
{
    const QStringList lineas = Lineas_Texto(texto);
    if (auto *cb = qobject_cast<QComboBox *>(c))
        ponerElementosCombo(cb, lineas);
    else if (auto *lw = qobject_cast<QListWidget *>(c))
        ponerElementosLista(lw, lineas);
    else if (auto *tw = qobject_cast<QTabWidget *>(c))
        ponerPestanas(tw, lineas);
    else if (auto *tb = qobject_cast<QTabBar *>(c))
        ponerPestanas(tb, lineas);
    else if (auto *tabla = qobject_cast<QTableWidget *>(c))
        ponerCabecerasTabla(tabla, lineas);
    else if (auto *arbol = qobject_cast<QTreeWidget *>(c))
        ponerCabecerasArbol(arbol, lineas);
    else if (const auto botones = botonesDeGrupo(c); !botones.isEmpty() || qobject_cast<QButtonGroup *>(c))
        ponerElementosGrupo(c, botones, lineas);
}

// --- one row ---------------------------------------------------------------------------------

// Fields and date/calculator buttons accept only their own property.
bool ponerPropiedadPropia(QObject *c, const QString &campo, const QString &texto)
{
    // An object with "displayLabel" consumes every row: only DisplayLabel is applied, and Caption,
    // Hint and Items are dropped. "displayLabel" is tested before "titulo".
    if (tienePropiedad(c, PROP_DISPLAY_LABEL)) {
        if (campo == CAMPO_DISPLAY_LABEL)
            c->setProperty(PROP_DISPLAY_LABEL, texto);
        return true;
    }
    if (tienePropiedad(c, PROP_TITULO)) {
        if (campo == CAMPO_TITULO)
            c->setProperty(PROP_TITULO, texto);
        return true;
    }
    return false;
}

void aplicarFila(QObject *c, const QString &campo, const QString &texto)
{
    if (ponerPropiedadPropia(c, campo, texto))
        return;
    // Any other field name is ignored.
    if (campo == CAMPO_CAPTION)
        ponerTitulo(c, texto);
    else if (campo == CAMPO_HINT)
        ponerPista(c, texto);
    else if (campo == CAMPO_ITEMS)
        ponerElementos(c, texto);
}

// --- the walk --------------------------------------------------------------------------------

// Reads the rows of a window or data module; a missing or unreadable table shows its message.
bool leerFilas(const QObject *raiz, QList<FilaIdioma> &filas)
{
    // When the table cannot be opened, filas is left as the caller passed it.
    bool ok = Asegurar_Idioma_Abierto();
    if (ok)
        filas = Filas_Idioma(Clase_Idioma(raiz), &ok);
    // Both a table that stays closed and a failed read give this same notice.
    if (!ok)
        avisarIdioma(QStringLiteral("Error %1.Leer_Idioma: base de datos de idioma cerrada")
                         .arg(nombreParaAviso(raiz)));
    return ok;
}

void aplicarFilas(QObject *raiz, const QList<FilaIdioma> &filas)
{
    // The lookup is cached only across consecutive rows for the same control; rows for that
    // control further on search the tree again.
    QString nombreUltimo;
    QObject *ultimo = nullptr;
    for (const FilaIdioma &f : filas) {
        if (f.sControl != nombreUltimo) {
            nombreUltimo = f.sControl;
            ultimo = buscarComponente(raiz, f.sControl);
        }
        // A missing component drops every row, even an untranslated one, except a translated
        // FormCaption. A FormCaption naming an existing component goes to aplicarFila instead.
        if (!ultimo) {
            auto *ventana = qobject_cast<QWidget *>(raiz);
            if (ventana && f.sCampo == CAMPO_FORM_CAPTION && f.sTraduccion)
                ventana->setWindowTitle(*f.sTraduccion);
        } else if (!f.sTraduccion) {
            avisarIdioma(QStringLiteral("Campo ") + f.sControl + '.' + f.sCampo + QStringLiteral(" no traducido"));
        } else {
            aplicarFila(ultimo, f.sCampo, *f.sTraduccion);
        }
    }
}

} // namespace

// A null object, or one without the property, counts as not ignored.
bool Ignorar_Idioma(const QObject *ventana) { return ventana && ventana->property(PROP_IGNORAR_IDIOMA).toBool(); }

bool Formulario_Traducido(const QObject *ventana) { return ventana && ventana->property(PROP_TRADUCIDA).toBool(); }

QString Clase_Idioma(const QObject *componente)
{
    if (!componente)
        return QString();
    // An explicit name wins even over the class name.
    const QString explicita = componente->property(PROP_CLASE_IDIOMA).toString();
    if (!explicita.isEmpty())
        return explicita;
    const QString clase = QString::fromLatin1(componente->metaObject()->className());
    const qsizetype separador = clase.lastIndexOf(QLatin1String("::"));
    // Only the last "::" counts: "a::b::TForm" gives "TForm".
    return separador < 0 ? clase : clase.mid(separador + 2);
}

bool Traducir_Formulario(QWidget *ventana)
{
    if (!ventana)
        return false;
    // Ignored and already translated windows both report success without reading the table.
    if (Ignorar_Idioma(ventana) || Formulario_Traducido(ventana))
        return true;
    QList<FilaIdioma> filas;
    if (!leerFilas(ventana, filas))
        return false;
    // Set only after the rows were read, and before they are applied, so notices shown while
    // applying do not let a later call translate the window again.
    ventana->setProperty(PROP_TRADUCIDA, true);
    aplicarFilas(ventana, filas);
    return true;
}

bool Traducir_Modulo_Datos(QObject *modulo)
{
    if (!modulo)
        return false;
    QList<FilaIdioma> filas;
    if (!leerFilas(modulo, filas))
        return false;
    // No flag is kept, so each call reads and applies the rows again.
    aplicarFilas(modulo, filas);
    return true;
}

} // namespace vandolin

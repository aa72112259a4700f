/*
 * A hidden shared widget that owns the program-wide actions and popup menus (record commands,
 * toolbar visibility, document, spreadsheet, picture and memo menus) and applies them to whichever
 * function window is active at the moment. Actions and menus are direct children found by object
 * name through Accion and Menu; record commands go to the active tFormMdi as messages, while
 * attachment commands change the current record through Escribir_Registro_Modulo, which may reopen
 * a live twin query when the module query cannot be edited in place. Optional outside services in
 * tServiciosComun do the heavy work (word processor, spreadsheet editor, printing, viewers,
 * dialer), and a missing one gives a notice instead. The first instance becomes FormComun();
 * Registrar_Comun then hooks it into the main window and the data module. The memo menu keeps its
 * target control in m_destinoMemo from the moment it opens until the chosen item has run.
 */
#include "shell/FormComun.h"

#include "data/Dataset.h"
#include "media/VistaHojaCalc.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "data/NombresBd.h"
#include "data/UtilDbIsam.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/Excepcion.h"
#include "shell/FormMdi.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// A QPointer, so FormComun() reads null once the shared form has been destroyed. Only the first
// constructed instance is stored here.
QPointer<TFormComun> s_formComun;

// Tab content mark kept as a dynamic property on each tab page: 0 means the tab has content and
// gets the marker icon, -1 means it has none. Marca_Tab reads a missing property as -1.
constexpr char PROP_MARCA_TAB[] = "ImageIndex";
// Set on windows whose key releases this form filters. eventFilter checks it on the object itself,
// because the same filter is also installed on memo controls and document viewports, whose keys
// must not be treated as common keys.
constexpr char PROP_TECLAS_COMUNES[] = "fTeclasComunes";
// Set only while a synthetic double click is being delivered, so the document viewer opens even
// when the MaximizarMemos option is off.
constexpr char PROP_MAXIMIZAR_FORZADO[] = "fMaximizarForzado";

// May return null when there is no data module; every caller checks the result.
TFormModuloDatos *Datos() { return FormModuloDatos(); }

// Rights only count while connected. When not connected an empty tDerechos is passed, and
// Derechos_Efectivos combines it with the multi-user mode.
tDerechos Derechos_Usuario()
{
    const tServiciosPrincipal &s = Servicios_Principal();
    const bool conectado = s.conectado && s.conectado();
    return Derechos_Efectivos(Es_Multiusuario(), conectado,
                              conectado && s.derechosUsuario ? s.derechosUsuario() : tDerechos());
}

// Null, closed and empty datasets all count as having no current record, so callers use this check
// before they read any field.
bool Tiene_Registros(tDataset *ds) { return ds && ds->activo() && !ds->vacio(); }

// The bytes of a field of the current record (empty when missing, closed or null).
QByteArray Bytes_Campo(tDataset *ds, const QString &campo)
{
    if (!Tiene_Registros(ds))
        return {};
    // Field lookup errors turn into empty bytes, so menu updates and hints never throw because of
    // a missing field.
    try {
        tCampo *c = ds->Buscar_Campo(campo);
        return c && !c->esNulo() ? c->comoBytes() : QByteArray();
    } catch (const std::exception &) {
        return {};
    }
}

// Null when no function window is active; callers then do nothing.
tDataset *Dataset_Activo()
{
    tFormMdi *f = tFormMdi::Funcion_Activa();
    return f ? f->Dataset() : nullptr;
}

// Whether a component belongs to a window itself rather than to a window hosted by it (a
// record dialog is a child of its module window but has components of the same names).  The
// component may be a window of its own (a popup menu).
bool Propio_De(const QObject *componente, const QObject *ventana)
{
    // Walks up from the component's parent toward the window. Any top-level widget met on the way
    // means the component sits in a hosted window such as a record dialog. The component itself is
    // not tested, so a popup menu, which is a window of its own, still counts as the window's.
    for (const QObject *o = componente->parent(); o && o != ventana; o = o->parent())
        if (auto *w = qobject_cast<const QWidget *>(o); w && w->isWindow())
            return false;
    // Reaching the window, or the root when the window is not an ancestor at all, without passing
    // another window means the component is the window's own.
    return true;
}

// findChildren searches the whole tree, so the first match by name that passes Propio_De is taken,
// and a same-named component of a hosted dialog is skipped. A null window gives null, which lets
// callers pass Funcion_Activa() straight in without checking it.
template <class T>
T *Componente(const QObject *ventana, const char *nombre)
{
    if (!ventana)
        return nullptr;
    for (T *c : ventana->findChildren<T *>(QString::fromLatin1(nombre)))
        if (Propio_De(c, ventana))
            return c;
    return nullptr;
}

// The title of a record's attachment: plural module name and the record's name.
QString Titulo_Adjunto_Dataset(tDataset *ds)
{
    // Without a data module or a dataset the title is empty. The record's name part is left empty
    // when the dataset has no current record.
    TFormModuloDatos *datos = Datos();
    if (!ds || !datos)
        return {};
    // Errors from the function lookup or the field lookup give an empty title instead of stopping
    // the command.
    try {
        const int funcion = datos->Funcion_De_Dataset(ds);
        tCampo *nombre = ds->Buscar_Campo(TFormModuloDatos::Campo_Nombre(funcion));
        return Titulo_Adjunto(Nombre_Modulo(funcion), nombre && Tiene_Registros(ds) ? nombre->comoTexto() : QString());
    } catch (const std::exception &) {
        return {};
    }
}

// Compares identity with the three module queries of the data module; only these may be written
// through their live twin in Escribir_Registro_Modulo.
bool Es_Query_Modulo(const tDataset &ds)
{
    TFormModuloDatos *datos = Datos();
    return datos && (&ds == datos->QryMascotas || &ds == datos->QryPpal || &ds == datos->QryFotos);
}

// Whether the target is a control of the memo menu that may be changed.
bool Memo_Editable(const QWidget *w)
{
    // Disabled or read-only controls, and widgets of any other kind, get no editing items in the
    // memo menu.
    if (!w || !w->isEnabled())
        return false;
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return !p->isReadOnly();
    if (auto *l = qobject_cast<const QLineEdit *>(w))
        return !l->isReadOnly();
    return false;
}

// A null widget or an unknown kind gives false, because qobject_cast of null is null.
bool Tiene_Seleccion(const QWidget *w)
{
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->textCursor().hasSelection();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->textCursor().hasSelection();
    if (auto *l = qobject_cast<const QLineEdit *>(w))
        return l->hasSelectedText();
    return false;
}

// Each kind keeps its undo stack in its own place: the document for the two text edits, the line
// edit itself otherwise.
bool Puede_Deshacer(const QWidget *w)
{
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return t->document()->isUndoAvailable();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(w))
        return p->document()->isUndoAvailable();
    if (auto *l = qobject_cast<const QLineEdit *>(w))
        return l->isUndoAvailable();
    return false;
}

// "&Eliminar" on a text control: the selection, else CR LF together, else one character.
template <class Edit>
void Eliminar_En_Texto(Edit *e)
{
    // With a selection the selection is removed as it stands. Without one, Eliminar_Texto_Memo is
    // asked what the text looks like after a delete at the cursor, and the drop in length says how
    // many characters to select from the cursor.
    QTextCursor c = e->textCursor();
    if (!c.hasSelection()) {
        const QString texto = e->toPlainText();
        const tTextoMemo r = Eliminar_Texto_Memo(texto, c.position(), 0);
        // Puts the anchor on the cursor so the following move selects forward from it. Example:
        // "ab\r\ncd" with the cursor at 2 and a result of 4 characters gives 6 − 4 = 2, and the CR
        // LF pair is selected; a result of the same length selects nothing, so nothing is removed.
        c.setPosition(c.position());
        c.setPosition(c.position() + int(texto.size() - r.texto.size()), QTextCursor::KeepAnchor);
    }
    c.removeSelectedText();
    e->setTextCursor(c);
}

// The plain rich-text window that stands in for the word processor.  A document stored as
// RTF is shown read-only: this window cannot write RTF back without losing its formatting.
bool Procesador_Basico(int modo, tDataset *ds, const QString &campo, const QString &titulo, bool)
{
    // The field bytes are read as UTF-8, whatever the field holds.
    const QByteArray bytes = Bytes_Campo(ds, campo);
    const QString texto = QString::fromUtf8(bytes);
    // Decided only by the text prefix. RTF is shown as plain text and, by the rule below, can
    // never be edited here.
    const bool rtf = texto.startsWith(QLatin1String("{\\rtf"));
    QDialog ventana(Ventana_Principal());
    ventana.setObjectName(QStringLiteral("FormDocumentoBasico"));
    ventana.setWindowTitle(titulo);
    auto *disposicion = new QVBoxLayout(&ventana);
    auto *edicion = new QTextEdit(&ventana);
    edicion->setObjectName(QStringLiteral("mDocRtf"));
    // Text that Qt takes for rich text is loaded as HTML, everything else as plain text.
    if (!rtf && Qt::mightBeRichText(texto))
        edicion->setHtml(texto);
    else
        edicion->setPlainText(texto);
    // Editing needs mode 1, text that is not RTF and a dataset already out of browse state, so the
    // caller must have put the record into edit; Escribir_Registro_Modulo does this before it
    // calls the writer.
    const bool editable = modo == 1 && !rtf && ds && ds->estado() != tEstadoDataset::Navegacion;
    edicion->setReadOnly(!editable);
    disposicion->addWidget(edicion);
    auto *botones = new QDialogButtonBox(editable ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                                  : QDialogButtonBox::Close, &ventana);
    QObject::connect(botones, &QDialogButtonBox::accepted, &ventana, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &ventana, &QDialog::reject);
    disposicion->addWidget(botones);
    ventana.resize(640, 480);
    // Cancelling or a read-only view returns false, and Escribir_Registro_Modulo then cancels the
    // edit it started.
    if (ventana.exec() != QDialog::Accepted || !editable)
        return false;
    // The format is chosen from the original text, so a plain-text document stays plain text after
    // editing.
    const QString nuevo = Qt::mightBeRichText(texto) ? edicion->toHtml() : edicion->toPlainText();
    // An emptied document is stored as a null field rather than an empty string.
    ds->Campo(campo).fijarValor(nuevo.isEmpty() ? QVariant() : QVariant(nuevo));
    return true;
}

QString Elegir_Imagen(const QString &titulo, const QString &carpeta, const QString &filtro)
{
    // An installed chooser replaces the standard file dialog. Both return an empty string when the
    // user cancels.
    const auto &elegir = Servicios_Comun().elegirImagen;
    if (elegir)
        return elegir(titulo, carpeta, filtro);
    return QFileDialog::getOpenFileName(Ventana_Principal(), titulo, carpeta, filtro);
}

// Every picture format the program reads, first all together, then each one.
QString Filtro_Imagenes()
{
    // For reader formats "png" and "jpg" the result is "Pictures (*.png *.jpg);;PNG (*.png);;JPG
    // (*.jpg)": the combined entry first, then one entry per format in the reader's order.
    QStringList patrones, entradas;
    for (const QByteArray &f : QImageReader::supportedImageFormats()) {
        const QString p = QStringLiteral("*.") + QString::fromLatin1(f).toLower();
        patrones << p;
        entradas << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(f).toUpper(), p);
    }
    return QStringLiteral("Pictures (%1)").arg(patrones.join(QLatin1Char(' '))) + QStringLiteral(";;")
        + entradas.join(QStringLiteral(";;"));
}

void Escribir_Imagen_Etiqueta(QLabel *imagen, const QImage &img)
{
    // A null label is ignored. The label is resized to the image, so a preview label shows it at
    // full size.
    if (!imagen)
        return;
    imagen->setPixmap(QPixmap::fromImage(img));
    imagen->resize(img.size());
}

} // namespace

tServiciosComun &Servicios_Comun()
{
    // Built once on first use with the basic rich-text window as word processor; every other
    // member stays empty until some component installs it.
    static tServiciosComun servicios = [] {
        tServiciosComun s;
        s.AbrirProcesadorTextos = Procesador_Basico;
        return s;
    }();
    return servicios;
}

// Null before the first TFormComun is built and after it is destroyed.
TFormComun *FormComun() { return s_formComun; }

// ---------------------------------------------------------------------------------------------
// Editing the current record of a module

bool Escribir_Registro_Modulo(tDataset &modulo, bool imagen, const std::function<bool(tDataset &)> &escribir)
{
    // Without a data module or a current record nothing is written and the callback is never run.
    TFormModuloDatos *datos = Datos();
    if (!datos || !modulo.activo() || modulo.vacio())
        return false;
    // The key is taken from the module dataset before any reopening, and the twin is then filtered
    // on it.
    const qint64 clave = Clave_Actual(modulo);
    const bool esModulo = Es_Query_Modulo(modulo);
    // Only the module queries use the twin. For pictures it is used when the query is not
    // editable; for other fields when the query is in browse state. Example: a browsing, editable
    // module query goes through the twin for a document but is written directly for a picture.
    const bool porGemelo = esModulo && (imagen ? !modulo.editable() : modulo.estado() == tEstadoDataset::Navegacion);
    tDataset *destino = &modulo;
    trParamBd estado;
    if (porGemelo) {
        // The live twin of the module query; its state is saved here and restored on every exit
        // path below.
        destino = Query_Vivo_De(modulo);
        // No twin or a key of 0 or less gives false before the twin has been touched.
        if (!destino || clave <= 0)
            return false;
        Guardar_Estado_Dataset(*destino, estado);
        destino->Cerrar();
        destino->fijarVivo(true);
        // Reopened as "select * from" the function's table, filtered to "Id = key", so the twin
        // holds only the current record.
        destino->fijarSql({QStringLiteral("select * from ") + Nombre_Bd_Funcion(datos->Funcion_De_Dataset(&modulo))});
        destino->fijarFiltro(QStringLiteral("Id = %1").arg(clave));
        destino->fijarFiltrado(true);
    }
    bool grabado = false;
    try {
        if (porGemelo)
            destino->Abrir();
        // When the record cannot be found in the twin, grabado stays false and nothing is written.
        if (!porGemelo || destino->Localizar_Clave(clave)) {
            // Only a dataset in browse state is put into edit here. One that is already being
            // edited is left to its owner to post, and only the callback's result is returned.
            const bool empezado = destino->estado() == tEstadoDataset::Navegacion;
            if (empezado)
                destino->Editar();
            bool escrito = false;
            // If the callback throws, the edit started here is cancelled before the exception goes
            // on, so the dataset is not left half-edited.
            try {
                escrito = escribir(*destino);
            } catch (...) {
                if (empezado && destino->estado() != tEstadoDataset::Navegacion)
                    destino->Cancelar();
                throw;
            }
            // The record is posted only when the callback reports a change; otherwise the edit
            // started here is cancelled.
            if (empezado && escrito)
                destino->Grabar();
            else if (empezado)
                destino->Cancelar();
            grabado = escrito;
        }
    } catch (...) {
        // The twin is restored before any exception goes on, also one thrown by Abrir or Grabar.
        if (porGemelo)
            Restaurar_Estado_Dataset(*destino, estado);
        throw;
    }
    if (porGemelo)
        Restaurar_Estado_Dataset(*destino, estado);
    // After a successful write the module dataset's own after-scroll callback is run, also when
    // the write went through the twin.
    if (grabado && modulo.despuesDeDesplazar)
        modulo.despuesDeDesplazar(modulo);
    return grabado;
}

// ---------------------------------------------------------------------------------------------
// Creation

TFormComun::TFormComun(QWidget *propietario) : tFormBase<QWidget>(propietario)
{
    // The object name the rest of the program uses to find this form.
    setObjectName(QStringLiteral("FormComun"));
    // Actions are created first because the menus look them up by name; the connections come after
    // both, since they look up actions and menus in turn.
    crearAcciones();
    crearMenus();
    crearMenuMemo();
    conectarAcciones();
    cargarEstilos();
    // A 16×16 transparent picture with three diagonal strokes, from (4,15) to (15,4), (8,15) to
    // (15,8) and (12,15) to (15,12), in the palette's dark colour; Poner_Grip shows it as the
    // resize grip.
    m_grip = QImage(16, 16, QImage::Format_ARGB32);
    m_grip.fill(Qt::transparent);
    {
        QPainter p(&m_grip);
        p.setPen(palette().color(QPalette::Dark));
        for (int i = 4; i < 16; i += 4)
            p.drawLine(i, 15, 15, i);
    }
    // Translation of the design texts runs here, so the English texts set just below are not
    // overwritten by it.
    Comportamiento()->Completar_Creacion();
    // Texts set at run time, after the translation of the design texts.
    Accion(QStringLiteral("AccLocalizar"))->setText(QStringLiteral("&Locate a record"));
    Accion(QStringLiteral("AccLocalizar"))->setToolTip(QStringLiteral("Locate a record"));
    Accion(QStringLiteral("AccLocalizar"))->setStatusTip(QStringLiteral("Locate a record by its description"));
    const struct { const char *accion, *texto; } textos[] = {
        {"AccVerBarras", "View toolbars"},        {"AccVerBarraTitulo", "Title toolbar"},
        {"AccVerBarraEdicion", "Edition toolbar"}, {"AccVerBarraFiltros", "Filters toolbar"},
        {"AccVerBarraGrupos", "Groups toolbar"}};
    for (const auto &t : textos)
        Accion(QString::fromLatin1(t.accion))->setText(QString::fromLatin1(t.texto));
    if (QMenu *sub = Menu(QStringLiteral("OpcVerBarras")))
        sub->setTitle(QStringLiteral("View toolbars"));
    // Only the first instance becomes the shared form; a later one leaves the pointer as it is.
    if (!s_formComun)
        s_formComun = this;
}

TFormComun::~TFormComun()
{
    // The print styles are written when the form goes away. A failed write is logged through
    // Anotar_Error rather than thrown out of the destructor.
    if (!Guardar_Estilos_Impresion(Fichero_Estilos_Impresion(), m_estilos))
        Anotar_Error(ErrorPrograma(QStringLiteral("The print styles could not be written")), QStringLiteral("TFormComun"));
    // Cleared only when this instance is the one stored.
    if (s_formComun == this)
        s_formComun = nullptr;
}

QAction *TFormComun::nuevaAccion(const char *nombre, const char *texto, const char *atajo, int tag)
{
    // Texts are UTF-8 because the design texts carry accented letters.
    auto *a = new QAction(QString::fromUtf8(texto), this);
    a->setObjectName(QString::fromLatin1(nombre));
    if (atajo)
        a->setShortcut(QKeySequence(QString::fromLatin1(atajo)));
    // With WidgetShortcut the key only fires while this form itself has focus; keys typed in
    // function windows reach the search actions through Instalar_Teclas_Comunes and Tecla_Comun.
    a->setShortcutContext(Qt::WidgetShortcut);
    // The tag is kept as a dynamic property; accionHojaCalc dispatches on it for the spreadsheet
    // actions.
    a->setProperty(PROP_TAG, tag);
    addAction(a);
    return a;
}

void TFormComun::crearAcciones()
{
    // Each action is a direct child of the form and is reached again only by its name, so renaming
    // one here means changing every lookup of that name.
    nuevaAccion("AccEditar", "Editar registro", "Return");
    nuevaAccion("AccCrear", "Añadir registro", "Ins");
    nuevaAccion("AccCopiar", "Copiar registro", "Alt+Ins");
    nuevaAccion("AccEliminar", "Eliminar registro", "Del");
    nuevaAccion("AccInformes", "Presentar informe", "Ctrl+P");
    nuevaAccion("AccBorrarDisponibles", "Eliminar registros disponibles");
    nuevaAccion("AccBuscar", "Buscar texto", "Ctrl+F");
    nuevaAccion("AccRepBuscar", "Repetir búsqueda", "Ctrl+R");
    nuevaAccion("AccLocalizar", "Localizar registro", "Ctrl+L");
    nuevaAccion("AccCerrarFuncion", "Cerrar", "Esc");
    nuevaAccion("AccVerBarras", "Ver barras");
    // The four toolbar items get their own name as a placeholder text; the constructor gives them
    // their English text after translation.
    for (const char *n : {"AccVerBarraTitulo", "AccVerBarraEdicion", "AccVerBarraFiltros", "AccVerBarraGrupos"})
        nuevaAccion(n, n)->setCheckable(true);
    nuevaAccion("AccVerDocRtf", "Ver documento");
    nuevaAccion("AccEditarDocRtf", "Editar documento");
    nuevaAccion("AccEliminarDocRtf", "Eliminar documento");
    nuevaAccion("AccImprimirDocRtf", "Imprimir documento");
    // Tags 1 to 4 select view, edit, delete and print in accionHojaCalc.
    nuevaAccion("AccVerHojaCalc", "Ver hoja de cálculo", nullptr, 1);
    nuevaAccion("AccEditarHojaCalc", "Editar hoja de cálculo", nullptr, 2);
    nuevaAccion("AccEliminarHojaCalc", "Eliminar hoja de cálculo", nullptr, 3);
    nuevaAccion("AccImprimirHojaCalc", "Imprimir hoja de cálculo", nullptr, 4);
    nuevaAccion("AccVerImagen", "Ver imagen")->setStatusTip(QString::fromUtf8("Ver la imagen en una ventana independiente"));
    nuevaAccion("AccNuevaImagen", "Añadir imagen")->setStatusTip(QString::fromUtf8("Añadir una imagen al registro actual"));
    nuevaAccion("AccEliminarImagen", "Eliminar imagen")->setStatusTip(QString::fromUtf8("Eliminar la imagen del registro actual"));
    nuevaAccion("AccImprimirImagen", "Imprimir imagen")->setStatusTip(QString::fromUtf8("Imprimir la imagen del registro actual"));
}

// A menu of actions by name; "|" is a separator, ">Name" a submenu made before.
QMenu *TFormComun::nuevoMenu(const char *nombre, const QList<const char *> &elementos)
{
    // Each element names an action created earlier, "|" adds a separator, and ">Name" adds a menu
    // that must already exist as a direct child.
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(nombre));
    for (const char *e : elementos) {
        if (qstrcmp(e, "|") == 0)
            menu->addSeparator();
        else if (e[0] == '>')
            menu->addMenu(Menu(QString::fromLatin1(e + 1)));
        else
            menu->addAction(Accion(QString::fromLatin1(e)));
    }
    return menu;
}

void TFormComun::crearMenus()
{
    QMenu *verBarras = nuevoMenu("MenuVerBarras", {"AccVerBarraTitulo", "AccVerBarraEdicion", "AccVerBarraFiltros",
                                                   "AccVerBarraGrupos"});
    // The toolbar checks are refreshed each time the menu opens, since the active function window
    // may have changed since the last time.
    connect(verBarras, &QMenu::aboutToShow, this, &TFormComun::Actualizar_Ver_Barras);
    // The submenu of the record menu: a copy of the view-toolbars menu.
    auto *sub = new QMenu(this);
    sub->setObjectName(QStringLiteral("OpcVerBarras"));
    sub->menuAction()->setObjectName(QStringLiteral("OpcVerBarrasItem"));
    sub->addActions(verBarras->actions());
    // Opening the submenu triggers AccVerBarras, whose connection runs Actualizar_Ver_Barras
    // before the items appear.
    connect(sub, &QMenu::aboutToShow, this, [this] { Accion(QStringLiteral("AccVerBarras"))->trigger(); });
    // Refers to ">OpcVerBarras", so the submenu above must be created before this menu.
    nuevoMenu("MenuEdicion", {"AccEditar", "AccCrear", "AccCopiar", "|", "AccEliminar", "AccBorrarDisponibles", "|",
                              "AccInformes", "|", ">OpcVerBarras", "|", "AccCerrarFuncion"});
    // Each attachment menu recomputes which items are enabled just before it opens.
    connect(nuevoMenu("MenuDocRtf", {"AccVerDocRtf", "AccEditarDocRtf", "|", "AccEliminarDocRtf", "|", "AccImprimirDocRtf"}),
            &QMenu::aboutToShow, this, &TFormComun::Actualizar_Menu_DocRtf);
    connect(nuevoMenu("MenuHojaCalc", {"AccVerHojaCalc", "AccEditarHojaCalc", "|", "AccEliminarHojaCalc", "|",
                                       "AccImprimirHojaCalc"}),
            &QMenu::aboutToShow, this, &TFormComun::Actualizar_Menu_HojaCalc);
    connect(nuevoMenu("MenuImagen", {"AccVerImagen", "|", "AccNuevaImagen", "AccEliminarImagen", "|", "AccImprimirImagen"}),
            &QMenu::aboutToShow, this, &TFormComun::Actualizar_Menu_Imagen);
}

void TFormComun::crearMenuMemo()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("dxMenuMemo"));
    const struct { const char *nombre, *texto, *atajo; } items[] = {
        {"OpcMemoMaximizar", "&Maximizar", "Alt+Return"}, {"|", nullptr, nullptr},
        {"OpcMemoDeshacer", "&Deshacer", nullptr},        {"|", nullptr, nullptr},
        {"OpcMemoCortar", "C&ortar", nullptr},            {"OpcMemoCopiar", "&Copiar", nullptr},
        {"OpcMemoPegar", "&Pegar", nullptr},              {"OpcMemoEliminar", "&Eliminar", nullptr},
        {"|", nullptr, nullptr},                          {"OpcMemoSeleccionarTodo", "Seleccionar &todo", "Ctrl+E"}};
    for (const auto &i : items) {
        // The separator test comes first because separator rows have no text to pass to addAction.
        if (qstrcmp(i.nombre, "|") == 0) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(QString::fromUtf8(i.texto));
        a->setObjectName(QString::fromLatin1(i.nombre));
        if (i.atajo)
            a->setShortcut(QKeySequence(QString::fromLatin1(i.atajo)));
        const QString nombre = a->objectName();
        // The name is captured by value and accionMemo dispatches on it.
        connect(a, &QAction::triggered, this, [this, nombre] { accionMemo(nombre); });
    }
    connect(menu, &QMenu::aboutToShow, this, &TFormComun::Actualizar_Menu_Memo);
    // aboutToHide is emitted before the chosen item's triggered signal, so the target is cleared
    // through a queued call; clearing it at once would leave accionMemo without its control.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // The target is cleared once the chosen item has run.
        QMetaObject::invokeMethod(this, [this] { m_destinoMemo = nullptr; }, Qt::QueuedConnection);
    });
    // The plain menu memo controls get: two hidden items that only carry the shortcuts.
    auto *memo = new QMenu(this);
    // A second menu of two hidden items that only carry the shortcuts for controls given this
    // plainer menu.
    memo->setObjectName(QStringLiteral("MenuMemo"));
    for (const char *n : {"OpcMemoMaximizar", "OpcMemoSeleccionarTodo"}) {
        // The memo actions are children of dxMenuMemo, not of the form, so they are found with
        // Componente; Accion would not see them.
        QAction *original = Componente<QAction>(menu, n);
        QAction *a = memo->addAction(original->text());
        a->setObjectName(QString::fromLatin1(n) + QStringLiteral("Atajo"));
        a->setShortcut(original->shortcut());
        a->setVisible(false);
    }
}

void TFormComun::conectarAcciones()
{
    // Maps each record command to the message and parameter sent to the active function window.
    // Search and repeat search share one message, with 0 and 1 as the parameter.
    const struct { const char *accion; int mensaje; int parametro; } mensajes[] = {
        {"AccEditar", MensajeComun::ComandoRegistro, int(ComandoRegistro::Editar)},
        {"AccCrear", MensajeComun::ComandoRegistro, int(ComandoRegistro::Anadir)},
        {"AccCopiar", MensajeComun::ComandoRegistro, int(ComandoRegistro::Copiar)},
        {"AccEliminar", MensajeComun::ComandoRegistro, int(ComandoRegistro::Eliminar)},
        {"AccInformes", MensajeComun::ComandoRegistro, int(ComandoRegistro::Informe)},
        {"AccBorrarDisponibles", MensajeComun::BorrarDisponibles, 0},
        {"AccBuscar", MensajeComun::Buscar, 0},
        {"AccRepBuscar", MensajeComun::Buscar, 1},
        {"AccLocalizar", MensajeComun::Localizar, 0},
        {"AccCerrarFuncion", MensajeComun::CerrarFuncion, 0}};
    for (const auto &m : mensajes) {
        // The values are copied into locals because the table lives only during this call and the
        // lambdas outlive it.
        const int mensaje = m.mensaje, parametro = m.parametro;
        connect(Accion(QString::fromLatin1(m.accion)), &QAction::triggered, this,
                [this, mensaje, parametro] { enviar(mensaje, parametro); });
    }
    connect(Accion(QStringLiteral("AccVerBarras")), &QAction::triggered, this, &TFormComun::Actualizar_Ver_Barras);
    const struct { const char *accion, *barra; } barras[] = {{"AccVerBarraTitulo", "dxBarTitulo"},
                                                              {"AccVerBarraEdicion", "dxBarEdicion"},
                                                              {"AccVerBarraFiltros", "dxBarFiltros"},
                                                              {"AccVerBarraGrupos", "dxBarGrupos"}};
    for (const auto &b : barras) {
        // The toolbar name points to a string literal, which stays valid for as long as the
        // connection exists.
        const char *barra = b.barra;
        connect(Accion(QString::fromLatin1(b.accion)), &QAction::triggered, this, [this, barra] { verBarra(barra); });
    }
    // Attachment handlers are wrapped so an exception is reported where it happens instead of
    // escaping the signal.
    const struct { const char *accion; void (TFormComun::*metodo)(); } adjuntos[] = {
        {"AccVerDocRtf", &TFormComun::verDocRtf},          {"AccEditarDocRtf", &TFormComun::editarDocRtf},
        {"AccEliminarDocRtf", &TFormComun::eliminarDocRtf}, {"AccImprimirDocRtf", &TFormComun::imprimirDocRtf},
        {"AccVerImagen", &TFormComun::verImagen},          {"AccNuevaImagen", &TFormComun::nuevaImagen},
        {"AccEliminarImagen", &TFormComun::eliminarImagen}, {"AccImprimirImagen", &TFormComun::imprimirImagen}};
    for (const auto &a : adjuntos) {
        auto metodo = a.metodo;
        connect(Accion(QString::fromLatin1(a.accion)), &QAction::triggered, this, [this, metodo] {
            try {
                (this->*metodo)();
            } catch (...) {
                Informar_Error_Actual();
            }
        });
    }
    for (const char *n : {"AccVerHojaCalc", "AccEditarHojaCalc", "AccEliminarHojaCalc", "AccImprimirHojaCalc"}) {
        QAction *a = Accion(QString::fromLatin1(n));
        // The action's own tag selects the operation in accionHojaCalc.
        connect(a, &QAction::triggered, this, [this, a] {
            try {
                accionHojaCalc(Tag_Componente(a));
            } catch (...) {
                Informar_Error_Actual();
            }
        });
    }
}

void TFormComun::cargarEstilos()
{
    // Defaults first, then the stored file read over them, so styles missing from the file keep
    // their default values.
    m_estilos = Estilos_Impresion_Defecto();
    Leer_Estilos_Impresion(Fichero_Estilos_Impresion(), m_estilos); // an unreadable file is ignored
    for (tEstiloImpresion &e : m_estilos)
        e.titulo = Traducir_Titulo_Estilo(e.titulo);
}

QAction *TFormComun::Accion(const QString &nombre) const
{
    // Only direct children match, so same-named items inside menus or function windows are never
    // returned by mistake.
    return findChild<QAction *>(nombre, Qt::FindDirectChildrenOnly);
}

QMenu *TFormComun::Menu(const QString &nombre) const
{
    return findChild<QMenu *>(nombre, Qt::FindDirectChildrenOnly);
}

void TFormComun::enviar(int mensaje, int parametro)
{
    // Nothing happens when no function window is active.
    if (tFormMdi *f = tFormMdi::Funcion_Activa())
        f->Recibir_Mensaje(mensaje, parametro);
}

void TFormComun::Activar_Acciones_Comunes(qint64 registros, const tDerechos &derechos)
{
    // The search text only tells Estado_Acciones_Comunes whether some search text exists; names it
    // returns that have no action here are skipped.
    const QString texto = Servicios_Comun().textoBusqueda ? Servicios_Comun().textoBusqueda() : QString();
    for (const auto &[nombre, activa] : Estado_Acciones_Comunes(registros, derechos, !texto.isEmpty()))
        if (QAction *a = Accion(nombre))
            a->setEnabled(activa);
}

// ---------------------------------------------------------------------------------------------
// Toolbars of the active function window

void TFormComun::Actualizar_Ver_Barras()
{
    // With no active function window every toolbar lookup is null and all four items are hidden.
    tFormMdi *f = tFormMdi::Funcion_Activa();
    // The same pairs as in conectarAcciones and BarrasFuncion; a new toolbar needs an entry in
    // each of these tables.
    const struct { const char *accion, *barra; } barras[] = {{"AccVerBarraTitulo", "dxBarTitulo"},
                                                              {"AccVerBarraFiltros", "dxBarFiltros"},
                                                              {"AccVerBarraEdicion", "dxBarEdicion"},
                                                              {"AccVerBarraGrupos", "dxBarGrupos"}};
    for (const auto &b : barras) {
        QAction *a = Accion(QString::fromLatin1(b.accion));
        auto *barra = Componente<QWidget>(f, b.barra);
        // An item is shown only when the active window has that toolbar. isHidden is used rather
        // than isVisible, so a toolbar counts as shown even while its window is not visible.
        a->setVisible(barra != nullptr);
        a->setChecked(barra && !barra->isHidden());
    }
}

void TFormComun::verBarra(const char *nombre)
{
    auto *barra = Componente<QWidget>(tFormMdi::Funcion_Activa(), nombre);
    if (!barra)
        return;
    // Flips the toolbar's own hidden state, then refreshes the checks of the shared menu.
    barra->setVisible(barra->isHidden());
    Actualizar_Ver_Barras();
}

// ---------------------------------------------------------------------------------------------
// Popup menus of the function windows

namespace {
// The menu's object name is stored on the control, so assigning the same menu again makes no
// second connection.
constexpr char PROP_MENU_ASIGNADO[] = "sMenuEmergente";
// Set on a function window's own toolbar submenu once it has been hooked, so Enlazar_Menus_Funcion
// hooks it only once.
constexpr char PROP_MENU_LLENADO[] = "fMenuLlenado";

// The shared toolbar items and the toolbars they show or hide.
const struct { const char *accion, *barra; } BarrasFuncion[] = {{"AccVerBarraTitulo", "dxBarTitulo"},
                                                                {"AccVerBarraEdicion", "dxBarEdicion"},
                                                                {"AccVerBarraFiltros", "dxBarFiltros"},
                                                                {"AccVerBarraGrupos", "dxBarGrupos"}};
} // namespace

void TFormComun::Asignar_Menu(QWidget *control, QMenu *menu)
{
    // A null control or null menu is ignored, and so is a menu with the same name as the one
    // already assigned.
    if (!control || !menu || control->property(PROP_MENU_ASIGNADO).toString() == menu->objectName())
        return;
    control->setProperty(PROP_MENU_ASIGNADO, menu->objectName());
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in its viewport.
    auto *area = qobject_cast<QAbstractScrollArea *>(control);
    // A scroll area reports the request position in its viewport, so the viewport maps it to
    // global coordinates.
    QWidget *origen = area ? area->viewport() : control;
    QPointer<QMenu> destino(menu);
    // The connection's context is the menu, and the lambda also checks the guarded pointer before
    // it pops up.
    connect(control, &QWidget::customContextMenuRequested, menu, [destino, origen](const QPoint &posicion) {
        if (destino)
            destino->popup(origen->mapToGlobal(posicion));
    });
}

void TFormComun::Enlazar_Menus_Funcion(QWidget *ventana)
{
    if (!ventana)
        return;
    // The window's own page menu; the pcInfo control gets it as its popup, and the window's page
    // submenu is filled from it below.
    QMenu *info = Componente<QMenu>(ventana, "MenuInfo");
    Asignar_Menu(Componente<QWidget>(ventana, "pcInfo"), info);
    Asignar_Menu(Componente<QWidget>(ventana, "mDocRtf"), Menu(QStringLiteral("MenuDocRtf")));
    Asignar_Menu(Componente<QWidget>(ventana, "cxSSBook"), Menu(QStringLiteral("MenuHojaCalc")));
    for (const char *n : {"Imagen", "tsImagen"})
        Asignar_Menu(Componente<QWidget>(ventana, n), Menu(QStringLiteral("MenuImagen")));
    // Hooked once per window: the submenu is refilled on every opening, so it only lists toolbars
    // that window actually has.
    if (QMenu *barras = Componente<QMenu>(ventana, "OpcVerBarras"); barras && !barras->property(PROP_MENU_LLENADO).toBool()) {
        barras->setProperty(PROP_MENU_LLENADO, true);
        barras->setTitle(Accion(QStringLiteral("AccVerBarras"))->text());
        // Guarded, so a submenu opened after its window is gone ends up empty instead of touching
        // a deleted window.
        QPointer<QWidget> propia(ventana);
        connect(barras, &QMenu::aboutToShow, this, [this, barras, propia] { Llenar_Menu_Ver_Barras(barras, propia); });
        Llenar_Menu_Ver_Barras(barras, ventana);
    }
    if (QMenu *paginas = Componente<QMenu>(ventana, "OpcMenuVentanaInfo"); paginas && info) {
        // Cleared first, so repeated linking does not add the page items twice.
        paginas->clear();
        paginas->addActions(info->actions());
    }
}

void TFormComun::Llenar_Menu_Ver_Barras(QMenu *menu, QWidget *ventana)
{
    if (!menu)
        return;
    // Cleared before anything else, so a vanished window leaves an empty menu.
    menu->clear();
    if (!ventana)
        return;
    // Follows the order of the shared MenuVerBarras menu and maps each item to its toolbar name
    // through BarrasFuncion.
    for (QAction *comun : Menu(QStringLiteral("MenuVerBarras"))->actions()) {
        const char *nombreBarra = nullptr;
        for (const auto &b : BarrasFuncion)
            if (comun->objectName() == QLatin1String(b.accion))
                nombreBarra = b.barra;
        QWidget *barra = nombreBarra ? Componente<QWidget>(ventana, nombreBarra) : nullptr;
        if (!barra)
            continue;
        QAction *a = menu->addAction(comun->text());
        // "AccVerBarraTitulo" becomes "OpcVerBarraTitulo": the first three characters are swapped
        // for "Opc".
        a->setObjectName(QStringLiteral("Opc") + comun->objectName().mid(3));
        a->setCheckable(true);
        a->setChecked(!barra->isHidden());
        QPointer<QWidget> destino(barra);
        // The context is the new action, so the connection ends when clear() deletes the action on
        // the next refill.
        connect(a, &QAction::triggered, a, [a, destino] {
            if (!destino)
                return;
            destino->setVisible(destino->isHidden());
            a->setChecked(!destino->isHidden());
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Key forwarding

void TFormComun::Instalar_Teclas_Comunes(QWidget *ventana, bool activar)
{
    if (!ventana)
        return;
    // Read before the branch so that a second installation can be told apart from the first.
    const bool instaladas = ventana->property(PROP_TECLAS_COMUNES).toBool();
    // Turning off always removes the filter and the flag, also when they were never set.
    if (!activar) {
        ventana->removeEventFilter(this);
        ventana->setProperty(PROP_TECLAS_COMUNES, false);
        return;
    }
    // A second installation only raises a warning and changes nothing.
    if (instaladas) {
        Avisar(QStringLiteral("Error"), QStringLiteral("Form.OnKeyUp asignado"), TipoAviso::Advertencia);
        return;
    }
    ventana->installEventFilter(this);
    ventana->setProperty(PROP_TECLAS_COMUNES, true);
}

bool TFormComun::Tecla_Comun(const QKeyEvent &evento)
{
    // The keypad modifier is dropped so that keypad keys match the same shortcuts as the main
    // keys.
    const QKeySequence tecla(QKeyCombination(evento.modifiers() & ~Qt::KeypadModifier, Qt::Key(evento.key())));
    for (const char *n : {"AccBuscar", "AccRepBuscar", "AccLocalizar"}) {
        QAction *a = Accion(QString::fromLatin1(n));
        // A matching key is consumed even when the action is disabled, so the window does not
        // handle it as well.
        if (a->shortcut() == tecla) {
            if (a->isEnabled())
                a->trigger();
            return true;
        }
    }
    return false;
}

bool TFormComun::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only key releases of flagged windows are handled, and auto-repeats are skipped, so one press
    // triggers once.
    if (evento->type() == QEvent::KeyRelease && objeto->property(PROP_TECLAS_COMUNES).toBool()) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if (!tecla->isAutoRepeat() && Tecla_Comun(*tecla))
            return true;
    }
    // Document viewports get this filter from Preparar_DocRtf_*; the double click arrives on the
    // viewport, and its parent is the text edit flagged as a document.
    if (evento->type() == QEvent::MouseButtonDblClick) {
        auto *visor = qobject_cast<QWidget *>(objeto);
        auto *doc = visor ? qobject_cast<QTextEdit *>(visor->parentWidget()) : nullptr;
        if (doc && doc->property("fDocRtf").toBool()
            && (Opciones().MaximizarMemos || doc->property(PROP_MAXIMIZAR_FORZADO).toBool())) {
            // A read-only document opens for viewing, an editable one for editing.
            Accion(doc->isReadOnly() ? QStringLiteral("AccVerDocRtf") : QStringLiteral("AccEditarDocRtf"))->trigger();
            return true;
        }
    }
    if (evento->type() == QEvent::ContextMenu) {
        // Memo controls flagged by Preparar_Memo get the shared memo menu instead of their own
        // context menu.
        if (auto *control = qobject_cast<QWidget *>(objeto); control && control->property("fMenuMemo").toBool()) {
            Abrir_Menu_Memo(control, static_cast<QContextMenuEvent *>(evento)->globalPos());
            return true;
        }
    }
    return tFormBase<QWidget>::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------------------------------------
// Information tabs

int TFormComun::Marca_Tab(const QWidget *tab)
{
    // Returns -1 for a null tab or when no mark was ever set.
    const QVariant v = tab ? tab->property(PROP_MARCA_TAB) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

namespace {

void Poner_Marca(QWidget *tab, int marca)
{
    // A tab page's parent is the QTabWidget's internal stack, whose parent is the QTabWidget
    // itself, hence the two steps up.
    auto *pagina = tab ? qobject_cast<QTabWidget *>(tab->parentWidget() ? tab->parentWidget()->parentWidget() : nullptr)
                       : nullptr;
    // The mark is stored even when the page is not inside a QTabWidget, so Marca_Tab still reads
    // it.
    tab->setProperty(PROP_MARCA_TAB, marca);
    if (!pagina)
        return;
    // Built once: a 4×4 filled square used as the tab's marker icon.
    static const QIcon marcador = [] {
        QPixmap p(4, 4);
        p.fill(QColor(0x00, 0x00, 0x80));
        return QIcon(p);
    }();
    // Only mark 0 shows the icon; any other mark removes it.
    pagina->setTabIcon(pagina->indexOf(tab), marca == 0 ? marcador : QIcon());
}

// The content tabs, in the order Cambiar_Tab_Info tries them.
const char *const TabsContenido[] = {"tsNotas", "tsDocRtf", "tsHojaCalc", "tsImagen"};

} // namespace

void TFormComun::Preparar_Tabs_Info(QTabWidget *pagina, bool aplicar)
{
    // Does nothing before the window is shown.
    if (!pagina || !pagina->window()->isVisible())
        return;
    const trOpciones &o = Opciones();
    QWidget *foco = QApplication::focusWidget();
    const bool visible = pagina->isVisible();
    // Hidden while its tabs change, then restored to the visibility it had before.
    pagina->setVisible(false);
    pagina->tabBar()->setExpanding(false);
    // With multi-line tabs switched on, scroll buttons are turned off.
    pagina->setUsesScrollButtons(!o.TabsMultilinea);
    const int activa = pagina->currentIndex();
    const int ultima = pagina->count() - 1;
    // Every tab but the last loses its mark and, when aplicar is set, is shown or hidden by the
    // VerTabsInfo option.
    for (int i = 0; i < ultima; ++i) {
        Poner_Marca(pagina->widget(i), -1);
        if (aplicar)
            pagina->setTabVisible(i, o.VerTabsInfo);
    }
    // The last tab is shown only when it holds child widgets.
    if (aplicar && ultima >= 0)
        pagina->setTabVisible(ultima, !pagina->widget(ultima)->findChildren<QWidget *>().isEmpty());
    // Hiding tabs may move the current tab, so the one active before is set again.
    pagina->setCurrentIndex(activa);
    pagina->setVisible(visible);
    // Focus goes back to the widget that had it, when that widget can still take focus.
    if (foco && foco->isVisible() && foco->isEnabled() && foco->focusPolicy() != Qt::NoFocus)
        foco->setFocus();
}

void TFormComun::Marcar_Tab_Info(tDataset *dataset, QWidget *tab, const QString &campo)
{
    if (!tab)
        return;
    // A missing or closed dataset clears the mark.
    if (!dataset || !dataset->activo()) {
        Poner_Marca(tab, -1);
        return;
    }
    // The spreadsheet tab is marked by the blob table, not by a field of the record.
    if (tab->objectName().compare(QLatin1String("tsHojaCalc"), Qt::CaseInsensitive) == 0) {
        Poner_Marca(tab, Existe_Blob(TipoBlobHojaCalc, dataset) ? 0 : -1);
        return;
    }
    // An unknown field leaves the mark as it was.
    tCampo *c = dataset->Buscar_Campo(campo);
    if (!c)
        return;
    int marca = -1;
    // A numeric zero counts as no content, and so does a non-numeric value with empty bytes.
    // Example: a Real field holding 0 gives -1, one holding 3 gives 0, an empty text field gives
    // -1.
    if (!dataset->vacio() && !c->esNulo()) {
        const bool numerico = c->tipo() == tTipoCampo::Entero || c->tipo() == tTipoCampo::Real
            || c->tipo() == tTipoCampo::Moneda;
        marca = numerico && c->comoReal() == 0 ? -1 : 0;
        if (!numerico && c->valor().toByteArray().isEmpty())
            marca = -1;
    }
    Poner_Marca(tab, marca);
}

void TFormComun::Cambiar_Tab_Info(tDataset *, QTabWidget *pagina)
{
    // Works only while the CambiarVentanaInfo option is on.
    if (!pagina || !Opciones().CambiarVentanaInfo)
        return;
    QWidget *actual = pagina->currentWidget();
    // Switches away only from an unmarked content tab; a tab with content, or one that is not a
    // content tab, stays current.
    if (!actual || Marca_Tab(actual) != -1)
        return;
    const auto esContenido = [](const QWidget *w) {
        for (const char *n : TabsContenido)
            if (w->objectName().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!esContenido(actual))
        return;
    // The first marked tab in TabsContenido order wins. Example: on an empty tsNotas, with
    // tsDocRtf unmarked and tsImagen marked, the page moves to tsImagen.
    for (const char *n : TabsContenido)
        for (int i = 0; i < pagina->count(); ++i) {
            QWidget *w = pagina->widget(i);
            if (w->objectName().compare(QLatin1String(n), Qt::CaseInsensitive) == 0 && Marca_Tab(w) == 0) {
                pagina->setCurrentIndex(i); // the page control's change handler runs with it
                return;
            }
        }
}

void TFormComun::Marcar_Menu_Info(QMenu *menu, QTabWidget *pagina)
{
    if (!menu || !pagina)
        return;
    // Separators are skipped in the count, so the nth real item is checked when the nth tab is
    // current.
    int posicion = 0;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        a->setCheckable(true);
        a->setChecked(posicion++ == pagina->currentIndex());
    }
}

namespace {
bool Es_Memo(const QWidget *w) { return qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w); }
} // namespace

void TFormComun::Ajustar_Ancho_Info(QWidget *pagina, QWidget *control)
{
    if (!pagina || !control)
        return;
    // Width to the page's right edge, less 10. A positive Tag below that caps a non-memo control.
    // Example: page 400 wide and control at x 100 give 290; Tag 200 gives 200; Tag 350 is ignored.
    int ancho = pagina->width() - control->x() - 10;
    const int tag = Tag_Componente(control);
    if (!Es_Memo(control) && tag > 0 && tag < ancho)
        ancho = tag;
    // The result is kept within the control's own minimum and maximum width; 0 or less is not
    // applied.
    ancho = qBound(control->minimumWidth(), ancho, control->maximumWidth());
    if (ancho > 0)
        control->resize(ancho, control->height());
}

void TFormComun::Ajustar_Alto_Info(QWidget *, QWidget *control)
{
    if (!control || !control->parentWidget())
        return;
    // Height from the control's top to the bottom of its parent's contents area.
    const int alto = control->parentWidget()->contentsRect().height() - control->y();
    // A non-memo control whose Tag is at least that height keeps its size. Example: 300 of
    // contents and y 50 give 250; Tag 260 keeps the control as it is, Tag 0 resizes it to 250.
    if (alto <= 0 || (!Es_Memo(control) && Tag_Componente(control) >= alto))
        return;
    control->resize(control->width(), alto);
}

// ---------------------------------------------------------------------------------------------
// Documents

void TFormComun::Preparar_DocRtf_Lectura(QTextEdit *control)
{
    if (!control)
        return;
    // Read-only, links clickable, no keyboard focus.
    control->setReadOnly(true);
    control->setTextInteractionFlags(Qt::TextBrowserInteraction);
    control->setFocusPolicy(Qt::NoFocus);
    control->document()->setDefaultStyleSheet(QStringLiteral("a { color: #000080; }"));
    control->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The viewport gets the filter so that a double click opens the document window.
    control->viewport()->installEventFilter(this);
    // eventFilter checks this flag on the viewport's parent.
    control->setProperty("fDocRtf", true);
}

void TFormComun::Preparar_DocRtf_Edicion(QTextEdit *control)
{
    if (!control)
        return;
    control->setLineWrapMode(QTextEdit::WidgetWidth);
    control->document()->setDefaultStyleSheet(QStringLiteral("a { color: #000080; }"));
    // Focus follows the read-only state at the time of this call; a later change of that state is
    // not reflected.
    control->setFocusPolicy(control->isReadOnly() ? Qt::NoFocus : Qt::StrongFocus);
    control->setAcceptDrops(true);
    control->viewport()->installEventFilter(this);
    control->setProperty("fDocRtf", true);
}

bool TFormComun::Abrir_DocRtf(int modo, tDataset *dataset, const QString &campo)
{
    // Without a word processor nothing opens and false is returned.
    const auto &procesador = Servicios_Comun().AbrirProcesadorTextos;
    if (!procesador)
        return false;
    // Mode 0 views and mode 1 edits. The title is empty without a dataset, and the MaximizarMemos
    // option is passed along; the basic processor ignores that value.
    return procesador(modo, dataset, campo, dataset ? Titulo_Adjunto_Dataset(dataset) : QString(),
                      Opciones().MaximizarMemos);
}

void TFormComun::Hint_DocRtf(QWidget *control, tDataset *dataset)
{
    if (!control)
        return;
    try {
        // The tooltip only reflects the document's size in bytes; any error leaves it empty.
        control->setToolTip(Hint_Texto_Documento(Bytes_Campo(dataset, QStringLiteral("mDocRtf")).size()));
    } catch (...) {
        control->setToolTip(QString());
    }
}

void TFormComun::Hint_Memo(QWidget *control, tDataset *dataset, const QString &campo)
{
    if (!control)
        return;
    // An unknown field clears the tooltip; without a current record the length passed is 0.
    tCampo *c = dataset ? dataset->Buscar_Campo(campo) : nullptr;
    if (!c) {
        control->setToolTip(QString());
        return;
    }
    control->setToolTip(Hint_Texto_Memo(c->etiqueta(), Tiene_Registros(dataset) ? c->comoTexto().size() : 0));
}

void TFormComun::Actualizar_Menu_DocRtf()
{
    tDataset *ds = Dataset_Activo();
    const bool hay = Tiene_Registros(ds);
    // Enabled items follow the current record, whether a document exists, the multi-user mode and
    // the user's rights.
    const tEstadoMenuAdjunto e = Estado_Menu_Adjunto(hay, !Bytes_Campo(ds, QStringLiteral("mDocRtf")).isEmpty(),
                                                     Es_Multiusuario(), Derechos_Usuario());
    Accion(QStringLiteral("AccVerDocRtf"))->setEnabled(e.ver);
    Accion(QStringLiteral("AccEditarDocRtf"))->setEnabled(e.editar);
    Accion(QStringLiteral("AccEliminarDocRtf"))->setEnabled(e.eliminar);
    Accion(QStringLiteral("AccImprimirDocRtf"))->setEnabled(e.imprimir);
}

void TFormComun::verDocRtf()
{
    tDataset *ds = Dataset_Activo();
    // Opens only when the active window has its own document control.
    if (ds && Componente<QTextEdit>(tFormMdi::Funcion_Activa(), "mDocRtf"))
        Abrir_DocRtf(0, ds, QStringLiteral("mDocRtf"));
}

void TFormComun::editarDocRtf()
{
    // Inside a record dialog the dialog's record is being edited: the document goes into it.
    QWidget *activa = QApplication::activeWindow();
    // A base-behaviour window that is neither the main window nor a function window is taken as a
    // record dialog.
    if (activa && activa != Ventana_Principal() && !qobject_cast<tFormMdi *>(activa) && tComportamientoBase::De(activa)) {
        // That dialog's record is already being edited, so the document opens on it directly and
        // the dialog posts it.
        if (auto *dialogo = activa->property("datasetDialogo").value<tDataset *>()) {
            Abrir_DocRtf(1, dialogo, QStringLiteral("mDocRtf"));
            return;
        }
    }
    tDataset *ds = Dataset_Activo();
    if (!ds || !Componente<QTextEdit>(tFormMdi::Funcion_Activa(), "mDocRtf"))
        return;
    // Otherwise the module's current record is edited, and it is posted only when the word
    // processor reports an accepted change.
    Escribir_Registro_Modulo(*ds, false, [this](tDataset &d) { return Abrir_DocRtf(1, &d, QStringLiteral("mDocRtf")); });
}

void TFormComun::eliminarDocRtf()
{
    tDataset *ds = Dataset_Activo();
    // Nothing happens without an active dataset or when the user declines.
    if (!ds || !Confirmar(QString(), QStringLiteral("Do you want to delete the document text?")))
        return;
    // Clearing the field always counts as a change, so the record is posted.
    Escribir_Registro_Modulo(*ds, false, [](tDataset &d) {
        d.Campo(QStringLiteral("mDocRtf")).limpiar();
        return true;
    });
}

void TFormComun::imprimirDocRtf()
{
    tDataset *ds = Dataset_Activo();
    auto *control = Componente<QTextEdit>(tFormMdi::Funcion_Activa(), "mDocRtf");
    if (!ds || !control)
        return;
    // Without a print service the user is told and nothing is printed.
    if (!Servicios_Comun().imprimirDocRtf) {
        Avisar(QString(), QStringLiteral("Printing documents is not available."), TipoAviso::Informacion);
        return;
    }
    Servicios_Comun().imprimirDocRtf(QString::fromUtf8(Bytes_Campo(ds, QStringLiteral("mDocRtf"))),
                                     Titulo_Adjunto_Dataset(ds));
}

// ---------------------------------------------------------------------------------------------
// Spreadsheets

bool TFormComun::Existe_Blob(int tipo, tDataset *dataset) const
{
    TFormModuloDatos *datos = Datos();
    // No data module, no blob database or no current record means no blob.
    if (!datos || !datos->DbBds() || !Tiene_Registros(dataset))
        return false;
    try {
        return Existe_Blob_Bd(*datos->DbBds(), tipo, datos->Funcion_De_Dataset(dataset), Clave_Actual(*dataset));
    } catch (const std::exception &e) {
        Anotar_Error(e, QStringLiteral("Existe_Blob"));
        return false;
    }
}

bool TFormComun::Abrir_HojaCalc(int modo, tDataset *dataset)
{
    const tServiciosComun &s = Servicios_Comun();
    // When a spreadsheet editor is already open, no second one starts.
    if (s.hojaCalcAbierta && s.hojaCalcAbierta())
        return false;
    if (!s.editarHojaCalc) {
        Avisar(QString(), QStringLiteral("The spreadsheet editor is not available."), TipoAviso::Informacion);
        return false;
    }
    tParametrosHojaCalc p;
    // Footer and header are passed as functions, so the editor reads them only when it needs them.
    p.pie = [this] { return Texto_Pie_Informes(); };
    p.cabecera = [this] { return Texto_Cabecera_Informes(); };
    TFormModuloDatos *datos = Datos();
    // Without a dataset or data module the parameters keep their defaults.
    if (dataset && datos) {
        p.titulo = Nombre_Modulo(datos->Funcion_De_Dataset(dataset));
        // A negative key is passed as 0.
        p.registro = qMax<qint64>(Clave_Actual(*dataset), 0);
        p.funcion = Funcion_Blob(datos->Funcion_De_Dataset(dataset));
        p.tabla = datos->TblBlobs;
        p.modo = modo;
    }
    return s.editarHojaCalc(p);
}

void TFormComun::Actualizar_Menu_HojaCalc()
{
    tFormMdi *f = tFormMdi::Funcion_Activa();
    // Returns with the items unchanged when the active window has no spreadsheet view.
    if (!Componente<QWidget>(f, "cxSSBook"))
        return;
    tDataset *ds = f->Dataset();
    const tEstadoMenuAdjunto e = Estado_Menu_Adjunto(Tiene_Registros(ds), Existe_Blob(TipoBlobHojaCalc, ds),
                                                     Es_Multiusuario(), Derechos_Usuario());
    Accion(QStringLiteral("AccVerHojaCalc"))->setEnabled(e.ver);
    Accion(QStringLiteral("AccEditarHojaCalc"))->setEnabled(e.editar);
    Accion(QStringLiteral("AccEliminarHojaCalc"))->setEnabled(e.eliminar);
    Accion(QStringLiteral("AccImprimirHojaCalc"))->setEnabled(e.imprimir);
}

void TFormComun::accionHojaCalc(int tag)
{
    tFormMdi *f = tFormMdi::Funcion_Activa();
    QWidget *libro = Componente<QWidget>(f, "cxSSBook");
    tDataset *ds = f ? f->Dataset() : nullptr;
    TFormModuloDatos *datos = Datos();
    // Requires an active function window with its own spreadsheet view, its dataset and the data
    // module.
    if (!ds || !libro || !datos)
        return;
    bool cambiada = false;
    switch (tag) {
    case 1:
        Abrir_HojaCalc(0, ds);
        break;
    case 2:
        // Opens in mode 1 when the record already has a spreadsheet, in mode 2 otherwise.
        cambiada = Abrir_HojaCalc(Existe_Blob(TipoBlobHojaCalc, ds) ? 1 : 2, ds);
        break;
    case 3:
        if (Confirmar(QString(), QStringLiteral("Do you want to delete the spreadsheet?")) && datos->DbBds())
            cambiada = Borrar_Blob_Bd(*datos->DbBds(), TipoBlobHojaCalc, Funcion_Blob(f->Funcion()), Clave_Actual(*ds), QString());
        break;
    case 4:
        // Printing needs the window's printer component and the print service.
        if (Componente<QObject>(f, "dxPrinter") && Servicios_Comun().imprimirHojaCalc)
            Servicios_Comun().imprimirHojaCalc(
                libro, QStringLiteral("%1 [%2]").arg(QStringLiteral("DB Spreadsheet"), Titulo_Adjunto_Dataset(ds)));
        break;
    default: break;
    }
    // Only a successful edit or delete goes on to the refresh.
    if (!cambiada)
        return;
    // The windows that show the record's spreadsheet read it again, also when the post fails.
    const int funcion = Funcion_Blob(f->Funcion());
    // Function and key are taken before the refresh writes the record, so the signal carries them
    // on both paths.
    const qint64 clave = Clave_Actual(*ds);
    try {
        despuesCambioHojaCalc(*ds);
    } catch (...) {
        // The signal is emitted even when the refresh throws, and the exception then goes on.
        emit hojaCalcCambiada(funcion, clave);
        throw;
    }
    emit hojaCalcCambiada(funcion, clave);
}

void TFormComun::Preparar_HojaCalc(tVistaHojaCalc *libro)
{
    if (!libro)
        return;
    // The view is read-only; changes go through the spreadsheet editor.
    HojaCalc_SoloLectura(libro, true);
    Asignar_Menu(libro, Menu(QStringLiteral("MenuHojaCalc")));
}

// The record shows the new attachment state; the sister module re-reads before it is shown.
void TFormComun::despuesCambioHojaCalc(tDataset &ds)
{
    TFormModuloDatos *datos = Datos();
    // Only a browsing record that has an fHojaCalc field is rewritten, through an empty write that
    // is posted, so the record shows the new attachment state.
    if (ds.estado() == tEstadoDataset::Navegacion && ds.Buscar_Campo(QStringLiteral("fHojaCalc"))) {
        const bool cambiar = Opciones().CambiarVentanaInfo;
        // Automatic tab switching is off during the write and restored on both paths, so the
        // rewrite does not move the information tab.
        Opciones().CambiarVentanaInfo = false;
        try {
            Escribir_Registro_Modulo(ds, false, [](tDataset &) { return true; });
        } catch (...) {
            Opciones().CambiarVentanaInfo = cambiar;
            throw;
        }
        Opciones().CambiarVentanaInfo = cambiar;
    }
    // Marks the sister module for a re-read: the main query flags the photos module and the photos
    // query flags the diary.
    if (&ds == datos->QryPpal)
        datos->fRefrescarFotos = true;
    else if (&ds == datos->QryFotos)
        datos->fRefrescarDiario = true;
}

// ---------------------------------------------------------------------------------------------
// Pictures

QImage TFormComun::Reducir_Imagen(int maximo, const QImage &imagen)
{
    // Tamano_Reducido gives the target size. When it equals the original, the picture is returned
    // untouched; otherwise it is scaled to exactly that size.
    const QSize tamano = Tamano_Reducido(imagen.size(), maximo);
    if (tamano == imagen.size())
        return imagen;
    return imagen.scaled(tamano, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray TFormComun::Bytes_Imagen_Para_Guardar(const QByteArray &fichero, int ladoMaximo)
{
    QImage imagen;
    // Data that cannot be read as a picture throws.
    if (!imagen.loadFromData(fichero) || imagen.isNull())
        throw ErrorPrograma(QStringLiteral("The file is not a picture that can be read"));
    const bool jpeg = Es_Jpeg(fichero);
    const QImage reducida = Reducir_Imagen(ladoMaximo, imagen);
    // A JPEG that needs no reduction is stored byte for byte.
    if (jpeg && reducida.size() == imagen.size())
        return fichero; // stored as it came
    QImage lienzo = reducida;
    int calidad = -1;
    // A reduced JPEG is re-encoded with the default quality (-1). Any other format is drawn onto
    // white, so transparent parts become white, and stored as JPEG at quality 25.
    if (!jpeg) {
        // Drawn onto an opaque bitmap (transparent parts become white) and stored as JPEG.
        lienzo = QImage(reducida.size(), QImage::Format_RGB32);
        lienzo.fill(Qt::white);
        QPainter p(&lienzo);
        p.drawImage(0, 0, reducida);
        calidad = 25;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An encoding failure throws instead of storing empty data.
    if (!lienzo.save(&buffer, "JPEG", calidad))
        throw ErrorPrograma(QStringLiteral("The picture could not be converted to JPEG"));
    return bytes;
}

void TFormComun::Mostrar_Imagen(tDataset *dataset, QLabel *imagen, QLabel *etiqueta, bool conHint)
{
    const QByteArray bytes = Bytes_Campo(dataset, QStringLiteral("Imagen"));
    // Tooltip and size text follow the field even when there is no picture label.
    if (conHint && imagen)
        imagen->setToolTip(Hint_Imagen(bytes.size()));
    if (etiqueta)
        etiqueta->setText(Texto_Tamano_Imagen(bytes.size()));
    if (!imagen)
        return;
    // An empty field clears the picture.
    if (bytes.isEmpty()) {
        imagen->clear();
        return;
    }
    QImage img;
    // JPEG is tried first, then format detection.
    if (img.loadFromData(bytes, "JPEG") || img.loadFromData(bytes))
        Escribir_Imagen_Etiqueta(imagen, img); // read errors leave the picture as it was
}

QString TFormComun::Cargar_Imagen(tDataset &dataset, QLabel *imagen, QLabel *etiqueta)
{
    trOpciones &o = Opciones();
    tFormMdi *f = tFormMdi::Funcion_Activa();
    // The largest side depends on the active function and on the reduction options for pets and
    // for the diary.
    const int lado = Lado_Maximo_Imagen(f ? f->Funcion() : 0, o.ReducirImgMascotas, o.NumaxPixelsImgMascotas,
                                        o.ReducirImgDiario, o.NumaxPixelsImgDiario);
    // The stored picture folder is used only when window parameters are on and the folder exists;
    // the program folder otherwise.
    const QString carpeta = o.ParamVentanas && QFileInfo(o.DirImagenes).isDir() ? o.DirImagenes : Carpeta_Programa();
    const QString fichero = Elegir_Imagen(QStringLiteral("Select an image"), carpeta, Filtro_Imagenes());
    // Cancelling, or a name that is not a file, returns empty and writes nothing.
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile())
        return {};
    // The folder is remembered as soon as a file is chosen, even if reading it fails below.
    o.DirImagenes = QFileInfo(fichero).absolutePath();
    try {
        QFile f(fichero);
        if (!f.open(QIODevice::ReadOnly))
            throw ErrorPrograma(QStringLiteral("The file %1 cannot be read").arg(fichero));
        const QByteArray bytes = Bytes_Imagen_Para_Guardar(f.readAll(), lado);
        QImage img;
        img.loadFromData(bytes);
        Escribir_Imagen_Etiqueta(imagen, img);
        // The dataset must already be in edit state; Escribir_Registro_Modulo arranges this.
        dataset.Campo(QStringLiteral("Imagen")).fijarValor(bytes);
        if (etiqueta)
            etiqueta->setText(Texto_Tamano_Imagen(bytes.size()));
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error reading a picture"));
    }
    return fichero;
}

void TFormComun::Actualizar_Menu_Imagen()
{
    tDataset *ds = Dataset_Activo();
    // Enabled items follow the current record, whether a picture exists, the multi-user mode and
    // the user's rights.
    const tEstadoMenuImagen e = Estado_Menu_Imagen(Tiene_Registros(ds), !Bytes_Campo(ds, QStringLiteral("Imagen")).isEmpty(),
                                                   Es_Multiusuario(), Derechos_Usuario());
    Accion(QStringLiteral("AccVerImagen"))->setEnabled(e.ver);
    Accion(QStringLiteral("AccNuevaImagen"))->setEnabled(e.anadir);
    Accion(QStringLiteral("AccEliminarImagen"))->setEnabled(e.eliminar);
    Accion(QStringLiteral("AccImprimirImagen"))->setEnabled(e.imprimir);
}

void TFormComun::nuevaImagen()
{
    tDataset *ds = Dataset_Activo();
    if (!ds)
        return;
    // A hidden label takes the preview that Cargar_Imagen draws, since here only the field
    // matters.
    QLabel oculta;
    Escribir_Registro_Modulo(*ds, true, [this, &oculta](tDataset &d) {
        Cargar_Imagen(d, &oculta, nullptr);
        return true;
    });
}

void TFormComun::eliminarImagen()
{
    tDataset *ds = Dataset_Activo();
    if (!ds || !Confirmar(QString(), QStringLiteral("Do you want to delete the image from current record?")))
        return;
    // Clearing the field always counts as a change, so the record is posted.
    Escribir_Registro_Modulo(*ds, true, [](tDataset &d) {
        d.Campo(QStringLiteral("Imagen")).limpiar();
        return true;
    });
}

void TFormComun::verImagen()
{
    tFormMdi *f = tFormMdi::Funcion_Activa();
    TFormModuloDatos *datos = Datos();
    // The viewer works on the function's data source rather than on one record.
    tDataSource *fuente = f && datos ? datos->DataSource_De_Funcion(f->Funcion()) : nullptr;
    if (!fuente)
        return;
    if (!Servicios_Comun().verImagenes) {
        Avisar(QString(), QStringLiteral("The image viewer is not available."), TipoAviso::Informacion);
        return;
    }
    // The title pattern holds a "%s" placeholder that the viewer fills in; the name field and the
    // "Imagen" field are passed by name.
    Servicios_Comun().verImagenes(fuente, QStringLiteral("[") + Nombre_Modulo(f->Funcion()) + QStringLiteral(": %s]"),
                                  TFormModuloDatos::Campo_Nombre(f->Funcion()), QStringLiteral("Imagen"),
                                  Texto_Cabecera_Informes(), Texto_Pie_Informes());
}

void TFormComun::imprimirImagen()
{
    tFormMdi *f = tFormMdi::Funcion_Activa();
    tDataset *ds = f ? f->Dataset() : nullptr;
    if (!ds)
        return;
    if (!Servicios_Comun().imprimirImagen) {
        Avisar(QString(), QStringLiteral("Printing pictures is not available."), TipoAviso::Informacion);
        return;
    }
    QImage img;
    // The picture is decoded from the field, which may be empty, before it goes to the print
    // service.
    img.loadFromData(Bytes_Campo(ds, QStringLiteral("Imagen")));
    tCampo *nombre = ds->Buscar_Campo(TFormModuloDatos::Campo_Nombre(f->Funcion()));
    Servicios_Comun().imprimirImagen(img, nombre && Tiene_Registros(ds) ? nombre->comoTexto() : QString(),
                                     Texto_Cabecera_Informes(), Texto_Pie_Informes());
}

// ---------------------------------------------------------------------------------------------
// Memo menu

void TFormComun::Preparar_Memo(QWidget *control)
{
    // Prepared once per control; the flag also tells eventFilter to open the memo menu.
    if (!control || control->property("fMenuMemo").toBool())
        return;
    control->setProperty("fMenuMemo", true);
    control->setContextMenuPolicy(Qt::DefaultContextMenu);
    control->installEventFilter(this);
    // Each control gets its own copies of the two shortcuts, with WidgetShortcut, so they act only
    // on the focused control.
    for (const char *n : {"OpcMemoMaximizar", "OpcMemoSeleccionarTodo"}) {
        QAction *original = Componente<QAction>(Menu(QStringLiteral("dxMenuMemo")), n);
        auto *atajo = new QAction(control);
        atajo->setShortcut(original->shortcut());
        atajo->setShortcutContext(Qt::WidgetShortcut);
        const QString nombre = original->objectName();
        // The target is set for this one synchronous call and cleared right after it.
        connect(atajo, &QAction::triggered, this, [this, control, nombre] {
            m_destinoMemo = control;
            accionMemo(nombre);
            m_destinoMemo = nullptr;
        });
        control->addAction(atajo);
    }
}

void TFormComun::Abrir_Menu_Memo(QWidget *control, const QPoint &posicion)
{
    // The memo menu acts on the given control, else on the focused widget. popup does not block,
    // so the target stays until the menu has closed.
    m_destinoMemo = control ? control : QApplication::focusWidget();
    Menu(QStringLiteral("dxMenuMemo"))->popup(posicion);
}

void TFormComun::Actualizar_Menu_Memo()
{
    QWidget *w = m_destinoMemo;
    const bool editable = Memo_Editable(w);
    const bool seleccion = Tiene_Seleccion(w);
    QMenu *menu = Menu(QStringLiteral("dxMenuMemo"));
    // Items are found inside dxMenuMemo with Componente, since they are not direct children of the
    // form.
    const auto poner = [menu](const char *n, bool activa) { Componente<QAction>(menu, n)->setEnabled(activa); };
    poner("OpcMemoDeshacer", editable && Puede_Deshacer(w));
    poner("OpcMemoCortar", editable && seleccion);
    // Copying needs only a selection, so it stays available on read-only controls.
    poner("OpcMemoCopiar", seleccion);
    const QClipboard *portapapeles = QGuiApplication::clipboard();
    // Pasting needs an editable control and text on the clipboard.
    poner("OpcMemoPegar", editable && portapapeles && !portapapeles->text().isEmpty());
    poner("OpcMemoEliminar", editable);
}

void TFormComun::accionMemo(const QString &nombre)
{
    // Shortcuts and menu items set the target; otherwise the focused widget is used.
    QWidget *w = m_destinoMemo ? m_destinoMemo.data() : QApplication::focusWidget();
    if (!w)
        return;
    auto *texto = qobject_cast<QTextEdit *>(w);
    auto *plano = qobject_cast<QPlainTextEdit *>(w);
    auto *linea = qobject_cast<QLineEdit *>(w);
    // The memo viewer is opened through a synthetic double click on the viewport, which is where
    // eventFilter looks for it.
    if (nombre == QLatin1String("OpcMemoMaximizar")) {
        // The control's double click with maximising forced: the memo viewer opens.
        w->setProperty(PROP_MAXIMIZAR_FORZADO, true);
        QMouseEvent doble(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent is synchronous, so the forced flag is removed only after the click has been
        // handled; an empty QVariant removes the property.
        QApplication::sendEvent(texto ? texto->viewport() : plano ? plano->viewport() : w, &doble);
        w->setProperty(PROP_MAXIMIZAR_FORZADO, QVariant());
        return;
    }
    // Deleting follows the rule of Eliminar_En_Texto for the two text edits.
    if (nombre == QLatin1String("OpcMemoEliminar")) {
        if (!Memo_Editable(w))
            return;
        if (texto)
            Eliminar_En_Texto(texto);
        else if (plano)
            Eliminar_En_Texto(plano);
        else if (linea)
            linea->del(); // the selection, else the next character
        return;
    }
    // Undo, cut and paste need an editable control; copy and select-all work on any control.
    const bool editable = Memo_Editable(w);
    if (nombre == QLatin1String("OpcMemoDeshacer") && editable) {
        if (linea) linea->undo(); else if (texto) texto->undo(); else if (plano) plano->undo();
    } else if (nombre == QLatin1String("OpcMemoCortar") && editable) {
        if (linea) linea->cut(); else if (texto) texto->cut(); else if (plano) plano->cut();
    } else if (nombre == QLatin1String("OpcMemoCopiar")) {
        if (linea) linea->copy(); else if (texto) texto->copy(); else if (plano) plano->copy();
    } else if (nombre == QLatin1String("OpcMemoPegar") && editable) {
        if (linea) linea->paste(); else if (texto) texto->paste(); else if (plano) plano->paste();
    } else if (nombre == QLatin1String("OpcMemoSeleccionarTodo")) {
        if (linea) linea->selectAll(); else if (texto) texto->selectAll(); else if (plano) plano->selectAll();
    }
}

// ---------------------------------------------------------------------------------------------
// Small helpers

QString TFormComun::Texto_Cabecera_Informes() const
{
    const trOpciones &o = Opciones();
    const tServiciosPrincipal &s = Servicios_Principal();
    const bool conectado = s.conectado && s.conectado();
    // The server user's name is passed only while connected.
    return vandolin::Texto_Cabecera_Informes({o.TextoUsrCabInformes, o.TextoCabInformes, o.TextoUsrPieInformes,
                                              o.TextoPieInformes},
                                             conectado, conectado && s.usuarioServidor ? s.usuarioServidor() : QString());
}

QString TFormComun::Texto_Pie_Informes() const
{
    const trOpciones &o = Opciones();
    // Built from the same four option texts as the header.
    return vandolin::Texto_Pie_Informes({o.TextoUsrCabInformes, o.TextoCabInformes, o.TextoUsrPieInformes,
                                         o.TextoPieInformes});
}

void TFormComun::Poner_Grip(QWidget *panel)
{
    if (!panel)
        return;
    auto *grip = new QLabel(panel);
    grip->setObjectName(QStringLiteral("ImgGripEd"));
    grip->setAttribute(Qt::WA_TranslucentBackground);
    grip->setPixmap(QPixmap::fromImage(m_grip));
    grip->setFixedSize(16, 16);
    grip->setToolTip(QStringLiteral("The size of the dialog can be changed"));
    // The 16-pixel grip sits 1 pixel in from the right and bottom edges.
    const auto colocar = [panel, grip] { grip->move(panel->width() - 17, panel->height() - 17); };
    colocar();
    grip->show();
    // Anchored to the right and bottom edges.
    struct Ancla : QObject
    {
        std::function<void()> colocar;
        // Returns false, so the panel still receives its own resize events.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                colocar();
            return false;
        }
    };
    auto *ancla = new Ancla;
    // The filter object belongs to the grip, so it goes away together with the grip.
    ancla->setParent(grip);
    ancla->colocar = colocar;
    panel->installEventFilter(ancla);
}

void TFormComun::Llamar_Telefono(const QString &parte, const QString &numero)
{
    // An empty number is ignored.
    if (numero.isEmpty())
        return;
    if (!Servicios_Comun().llamarTelefono) {
        Avisar(QString(), QStringLiteral("The telephone dialer is not available."), TipoAviso::Informacion);
        return;
    }
    // The name part is trimmed before it is passed to the dialer.
    Servicios_Comun().llamarTelefono(parte.trimmed(), numero);
}

bool TFormComun::Confirmar_Borrado(const QString &descripcion)
{
    // With the option off, deletion proceeds without asking.
    return !Opciones().ConfirmarBorrar || Confirmar_Borrar_Registro(descripcion);
}

// ---------------------------------------------------------------------------------------------

void Registrar_Comun()
{
    // The main window finds shared actions through this lookup; it returns null when there is no
    // shared form.
    Servicios_Principal().accionComun = [](const QString &nombre) -> QAction * {
        TFormComun *c = FormComun();
        if (!c)
            return nullptr;
        // The main window's image-viewer command runs the shared picture viewer.
        return c->Accion(nombre == QLatin1String("AccVerImagenes") ? QStringLiteral("AccVerImagen") : nombre);
    };
    // An existing memo preparer is kept; this one is installed only when none is set.
    tServiciosModuloDatos &d = Servicios_Modulo_Datos();
    if (!d.prepararMemo)
        d.prepararMemo = [](QObject *control) {
            // The shared form is looked up at call time, so a call made after it is destroyed does
            // nothing.
            if (TFormComun *c = FormComun())
                c->Preparar_Memo(qobject_cast<QWidget *>(control));
        };
}

} // namespace vandolin

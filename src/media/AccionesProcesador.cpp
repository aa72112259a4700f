// The word processor's toolbar actions.

#include "media/AccionesProcesador.h"

#include "shell/Interaccion.h"

#include <QAction>
#include <QActionGroup>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>

#include <tuple>

namespace vandolin {

namespace {

// Number of heading levels: it sizes TamanosTitulo, adds Heading 1 to 6 after Normal in the style
// combo, and is the upper bound when Actualizar turns a heading level into a combo index.
constexpr int TitulosEnEstilos = 6; // "Heading 1" to "Heading 6"
// Steps passed to each zoomIn or zoomOut call, so one click changes the view by one step.
constexpr int SaltosZoom = 1;
// Sizes listed in the editable size combo; the user may type other sizes, which are accepted from
// 1 to 1638 points.
const int TamanosFuente[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 36, 48, 72};
// Point sizes of headings 1 to 6.
const qreal TamanosTitulo[TitulosEnEstilos] = {20, 16, 14, 13, 12, 11};

// One toolbar: the object name, the title, and its entries in order, which Crear_Barra turns into
// separators, combo boxes or actions.
struct tDefinicionBarra
{
    // Becomes the QToolBar's objectName.
    const char *nombreObjeto;
    // Both the toolbar's window title and what Nombre_Barra_Procesador returns.
    const char *titulo;
    QList<const char *> acciones; // "|" a separator; "#..." a combo box
};

// Row i of the table belongs to the enumerator whose integer value is i. The index is not checked,
// so `barra` must be a value that has a row.
const tDefinicionBarra &Definicion(tBarraHerramientas barra)
{
    // Built once on the first call. TbArchivo has no entries, so its toolbar comes out empty.
    static const tDefinicionBarra barras[] = {
        {"TbArchivo", "File", {}},
        {"TbEdicion", "Edit Tools", {"AccDeshacer", "AccRehacer", "|", "AccCortar", "AccCopiar", "AccPegar", "|", "AccSeleccionarTodo"}},
        {"TbVer", "View", {"AccAumentarZoom", "AccReducirZoom", "AccZoomNormal"}},
        {"TbVinculos", "Links", {"AccInsertarVinculo", "AccQuitarVinculo"}},
        {"TbTabla", "Table", {"AccInsertarTabla", "|", "AccInsertarFila", "AccInsertarColumna", "|", "AccBorrarFila", "AccBorrarColumna"}},
        {"TbEstilosParrafo", "ParStyles", {"#estilos"}},
        {"TbAtributos", "Text Attributes", {"AccNegrita", "AccCursiva", "AccSubrayado", "AccTachado", "|", "AccSuperindice",
                                            "AccSubindice", "|", "AccColorTexto", "AccColorFondo"}},
        {"TbFuente", "Font Style", {"#fuente", "#tamano"}},
        {"TbParrafo", "Paragraph", {"AccAlinearIzquierda", "AccCentrar", "AccAlinearDerecha", "AccJustificar", "|",
                                    "AccVinetas", "AccNumeracion", "|", "AccReducirSangria", "AccAumentarSangria"}},
        {"TbMarcadores", "Bookmarks", {"AccInsertarMarcador", "AccIrMarcador"}},
    };
    return barras[int(barra)];
}

} // namespace

// The title is stored as Latin-1 text, so it is converted with fromLatin1.
QString Nombre_Barra_Procesador(tBarraHerramientas barra) { return QString::fromLatin1(Definicion(barra).titulo); }

// Installs the default dialogs behind pedirTexto, elegirColor and pedirTabla, builds the actions
// and combos, then ties the refresh to the editor's signals.
tAccionesProcesador::tAccionesProcesador(QTextEdit *editor, QWidget *propietario)
    : QObject(propietario), m_editor(editor), m_propietario(propietario)
{
    setObjectName(QStringLiteral("AccionesProcesador"));
    // A cancelled QInputDialog returns an empty string; callers trim or simplify the answer and
    // treat empty as "give up".
    pedirTexto = [this](const QString &pregunta, const QString &inicial) {
        return QInputDialog::getText(m_propietario, QString(), pregunta, QLineEdit::Normal, inicial);
    };
    // On cancel QColorDialog returns an invalid colour, which color() checks with isValid.
    elegirColor = [this](const QColor &inicial) { return QColorDialog::getColor(inicial, m_propietario); };
    // Parses "rows x columns". For "3x2" the parts are "3" and "2", giving QSize(2, 3). "3x",
    // "3x2x1", text that is not a number, and a cancelled dialog (a single empty part) all yield
    // an empty QSize.
    pedirTabla = [this] {
        const QString texto = QInputDialog::getText(m_propietario, QString(), QStringLiteral("Rows and columns (like 3x2):"),
                                                    QLineEdit::Normal, QStringLiteral("2x2"));
        const QStringList partes = texto.split(QLatin1Char('x'));
        if (partes.size() != 2)
            return QSize();
        const int filas = partes[0].trimmed().toInt(), columnas = partes[1].trimmed().toInt();
        // Width holds the columns and height the rows, which is the order insertTarget's
        // insertTable(height, width) reads them in. Sizes above 500 rows or 63 columns are
        // refused.
        return filas > 0 && columnas > 0 && filas <= 500 && columnas <= 63 ? QSize(columnas, filas) : QSize();
    };
    // Must run before the first Actualizar, which dereferences the three combo boxes created here.
    crearAcciones();
    // The flags are kept because Actualizar reads them to enable Undo and Redo.
    connect(editor, &QTextEdit::undoAvailable, this, [this](bool si) { m_deshacer = si; Actualizar(); });
    connect(editor, &QTextEdit::redoAvailable, this, [this](bool si) { m_rehacer = si; Actualizar(); });
    // A caret move, a selection change or a format change re-syncs every action's enabled and
    // checked state.
    connect(editor, &QTextEdit::cursorPositionChanged, this, &tAccionesProcesador::Actualizar);
    connect(editor, &QTextEdit::selectionChanged, this, &tAccionesProcesador::Actualizar);
    connect(editor, &QTextEdit::currentCharFormatChanged, this, &tAccionesProcesador::Actualizar);
    Actualizar();
}

// Each action is owned by this object. Its object name is the key that Accion searches for.
QAction *tAccionesProcesador::crear(const char *nombre, const QString &texto, const QString &pista,
                                    std::function<void()> hacer, bool marcable)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nombre));
    a->setToolTip(pista);
    a->setStatusTip(pista);
    a->setCheckable(marcable);
    // The work runs only while m_editor is set. Actualizar then runs in every case, so a checkable
    // action's state, already flipped by Qt, is reset to what the document now holds.
    connect(a, &QAction::triggered, this, [this, hacer = std::move(hacer)] {
        if (m_editor)
            hacer();
        Actualizar();
    });
    m_acciones << a;
    return a;
}

void tAccionesProcesador::crearAcciones()
{
    // Raw editor pointer captured by the simple lambdas below; crear's guard checks m_editor
    // before calling any of them.
    QTextEdit *e = m_editor;
    crear("AccDeshacer", QStringLiteral("Undo"), QStringLiteral("Undo the last change"), [e] { e->undo(); })->setShortcut(QKeySequence::Undo);
    crear("AccRehacer", QStringLiteral("Redo"), QStringLiteral("Redo the last change undone"), [e] { e->redo(); })->setShortcut(QKeySequence::Redo);
    crear("AccCortar", QStringLiteral("Cut"), QStringLiteral("Cut the selection to the clipboard"), [e] { e->cut(); });
    crear("AccCopiar", QStringLiteral("Copy"), QStringLiteral("Copy the selection to the clipboard"), [e] { e->copy(); });
    crear("AccPegar", QStringLiteral("Paste"), QStringLiteral("Paste the clipboard's contents"), [e] { e->paste(); });
    // The editor's own save knows nothing of records or of the window's file: the window's
    // commands save, this one only says so.
    crear("AccGuardarGenerico", QStringLiteral("Save"), QStringLiteral("Save the document"), [] {
        Avisar(QString(), QStringLiteral("Esta acción no debería ejecutarse"), TipoAviso::Advertencia);
    });
    crear("AccSeleccionarTodo", QStringLiteral("Select all"), QStringLiteral("Select the whole text"), [e] { e->selectAll(); });
    crear("AccAumentarZoom", QStringLiteral("Zoom in"), QStringLiteral("Enlarge the view"), [e] { e->zoomIn(SaltosZoom); });
    crear("AccReducirZoom", QStringLiteral("Zoom out"), QStringLiteral("Reduce the view"), [e] { e->zoomOut(SaltosZoom); });
    // zoomIn and zoomOut change the editor font's size, so resetting it to a default QFont's point
    // size undoes every zoom step.
    crear("AccZoomNormal", QStringLiteral("Zoom 100%"), QStringLiteral("View the text at its normal size"), [e] {
        QFont f = e->font();
        f.setPointSizeF(QFont().pointSizeF());
        e->setFont(f);
    });
    crear("AccInsertarVinculo", QStringLiteral("Insert link"), QStringLiteral("Make the selected text a link"),
          [this] { insertarVinculo(); });
    crear("AccQuitarVinculo", QStringLiteral("Remove link"), QStringLiteral("Remove the link under the caret"),
          [this] { quitarVinculo(); });
    crear("AccInsertarTabla", QStringLiteral("Insert table"), QStringLiteral("Insert a table at the caret"),
          [this] { insertarTabla(); });
    // cellAt(caret) gives the caret's cell; inserting at row + 1 places the new row below it. The
    // null check makes the action do nothing outside a table.
    crear("AccInsertarFila", QStringLiteral("Insert row"), QStringLiteral("Insert a row below the caret's row"), [e] {
        if (QTextTable *t = e->textCursor().currentTable())
            t->insertRows(t->cellAt(e->textCursor()).row() + 1, 1);
    });
    crear("AccInsertarColumna", QStringLiteral("Insert column"), QStringLiteral("Insert a column after the caret's column"), [e] {
        if (QTextTable *t = e->textCursor().currentTable())
            t->insertColumns(t->cellAt(e->textCursor()).column() + 1, 1);
    });
    crear("AccBorrarFila", QStringLiteral("Delete row"), QStringLiteral("Delete the caret's row"), [e] {
        if (QTextTable *t = e->textCursor().currentTable())
            t->removeRows(t->cellAt(e->textCursor()).row(), 1);
    });
    crear("AccBorrarColumna", QStringLiteral("Delete column"), QStringLiteral("Delete the caret's column"), [e] {
        if (QTextTable *t = e->textCursor().currentTable())
            t->removeColumns(t->cellAt(e->textCursor()).column(), 1);
    });
    // Helper for the toggles. When triggered, Qt has already flipped the checked state, so
    // isChecked gives the wanted state; aplicar writes it into an empty format that formato merges
    // in.
    const auto marca = [this](const char *nombre, const QString &texto, const QString &pista, auto aplicar) {
        crear(nombre, texto, pista, [this, aplicar, nombre] {
            const bool activo = Accion(QString::fromLatin1(nombre))->isChecked();
            formato([&](QTextCharFormat &f) { aplicar(f, activo); });
        }, true);
    };
    marca("AccNegrita", QStringLiteral("Bold"), QStringLiteral("Bold text"),
          [](QTextCharFormat &f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    marca("AccCursiva", QStringLiteral("Italic"), QStringLiteral("Italic text"), [](QTextCharFormat &f, bool on) { f.setFontItalic(on); });
    marca("AccSubrayado", QStringLiteral("Underline"), QStringLiteral("Underlined text"),
          [](QTextCharFormat &f, bool on) { f.setFontUnderline(on); });
    marca("AccTachado", QStringLiteral("Strikeout"), QStringLiteral("Struck-out text"),
          [](QTextCharFormat &f, bool on) { f.setFontStrikeOut(on); });
    // Superscript and subscript share verticalAlignment, so turning one on replaces the other, and
    // turning either off sets AlignNormal.
    marca("AccSuperindice", QStringLiteral("Superscript"), QStringLiteral("Superscript text"), [](QTextCharFormat &f, bool on) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    });
    marca("AccSubindice", QStringLiteral("Subscript"), QStringLiteral("Subscript text"), [](QTextCharFormat &f, bool on) {
        f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    });
    crear("AccColorTexto", QStringLiteral("Text colour"), QStringLiteral("Colour of the text"), [this] { color(false); });
    crear("AccColorFondo", QStringLiteral("Highlight"), QStringLiteral("Background colour of the text"), [this] { color(true); });
    // A QActionGroup is exclusive by default, so only one alignment stays checked.
    m_alineacion = new QActionGroup(this);
    // AlignAbsolute keeps left and right literal in right-to-left text instead of following the
    // layout direction.
    const std::tuple<const char *, const char *, const char *, Qt::Alignment> alineaciones[] = {
        {"AccAlinearIzquierda", "Align left", "Align the paragraph to the left", Qt::AlignLeft | Qt::AlignAbsolute},
        {"AccCentrar", "Center", "Center the paragraph", Qt::AlignHCenter},
        {"AccAlinearDerecha", "Align right", "Align the paragraph to the right", Qt::AlignRight | Qt::AlignAbsolute},
        {"AccJustificar", "Justify", "Justify the paragraph", Qt::AlignJustify}};
    // The init-capture copies the binding into the lambda, because C++17 cannot capture a
    // structured binding by name.
    for (const auto &[nombre, texto, pista, alineacion] : alineaciones)
        m_alineacion->addAction(crear(nombre, QString::fromLatin1(texto), QString::fromLatin1(pista),
                                      [this, alineacion = alineacion] { alinear(alineacion); }, true));
    // Checkable, but not grouped: lista decides itself whether to add or remove the list.
    crear("AccVinetas", QStringLiteral("Bullets"), QStringLiteral("Bulleted list"), [this] { lista(QTextListFormat::ListDisc); }, true);
    crear("AccNumeracion", QStringLiteral("Numbering"), QStringLiteral("Numbered list"),
          [this] { lista(QTextListFormat::ListDecimal); }, true);
    crear("AccAumentarSangria", QStringLiteral("Increase indent"), QStringLiteral("Indent the paragraph more"), [this] { sangrar(1); });
    crear("AccReducirSangria", QStringLiteral("Decrease indent"), QStringLiteral("Indent the paragraph less"), [this] { sangrar(-1); });
    crear("AccInsertarMarcador", QStringLiteral("Insert bookmark"), QStringLiteral("Mark the selected text with a bookmark"),
          [this] { insertarMarcador(); });
    crear("AccIrMarcador", QStringLiteral("Go to bookmark"), QStringLiteral("Move to a bookmark"), [this] { irAMarcador(); });

    // Parented to the owner widget because a widget's parent must be a widget. They stay hidden
    // until Crear_Barra puts them in a toolbar; each combo appears in the toolbar table only once.
    m_estilos = new QComboBox(m_propietario);
    m_estilos->setObjectName(QStringLiteral("CmbEstiloParrafo"));
    m_estilos->setToolTip(QStringLiteral("Paragraph style"));
    // Index 0 is Normal and index i is Heading i, so the activated index is passed straight on as
    // the heading level.
    m_estilos->addItem(QStringLiteral("Normal"));
    for (int i = 1; i <= TitulosEnEstilos; ++i)
        m_estilos->addItem(QStringLiteral("Heading %1").arg(i));
    // activated fires only on a user choice, not on the setCurrentIndex calls made by Actualizar.
    connect(m_estilos, qOverload<int>(&QComboBox::activated), this, [this](int nivel) { fijarEstiloParrafo(nivel); });
    m_fuente = new QFontComboBox(m_propietario);
    m_fuente->setObjectName(QStringLiteral("CmbFuente"));
    m_fuente->setToolTip(QStringLiteral("Font"));
    connect(m_fuente, &QFontComboBox::textActivated, this, [this](const QString &familia) {
        formato([&](QTextCharFormat &f) { f.setFontFamilies(QStringList{familia}); });
    });
    m_tamano = new QComboBox(m_propietario);
    m_tamano->setObjectName(QStringLiteral("CmbTamano"));
    m_tamano->setToolTip(QStringLiteral("Font size"));
    // Editable so that sizes not in the list can be typed in.
    m_tamano->setEditable(true);
    for (int t : TamanosFuente)
        m_tamano->addItem(QString::number(t));
    // "10.5" applies 10.5 points; "abc", "0" or "2000" are ignored, leaving the format as it was.
    connect(m_tamano, &QComboBox::textActivated, this, [this](const QString &texto) {
        bool ok = false;
        const qreal puntos = texto.toDouble(&ok);
        if (ok && puntos >= 1 && puntos <= 1638)
            formato([&](QTextCharFormat &f) { f.setFontPointSize(puntos); });
    });
    // Crear_Barra makes them visible through the action that addWidget returns.
    for (QWidget *w : {static_cast<QWidget *>(m_estilos), static_cast<QWidget *>(m_fuente), static_cast<QWidget *>(m_tamano)})
        w->hide(); // shown inside their toolbars
}

// Linear search for the first action with that object name. An unknown name gives nullptr, which
// Crear_Barra and fijar skip.
QAction *tAccionesProcesador::Accion(const QString &nombre) const
{
    for (QAction *a : m_acciones)
        if (a->objectName() == nombre)
            return a;
    return nullptr;
}

// Builds a new toolbar on each call. Actions may sit in several toolbars at once, and a name with
// no matching action is skipped without notice.
QToolBar *tAccionesProcesador::Crear_Barra(tBarraHerramientas barra, QWidget *padre)
{
    const tDefinicionBarra &d = Definicion(barra);
    auto *tb = new QToolBar(QString::fromLatin1(d.titulo), padre);
    tb->setObjectName(QString::fromLatin1(d.nombreObjeto));
    for (const char *nombre : d.acciones) {
        const QString n = QString::fromLatin1(nombre);
        if (n == QLatin1String("|"))
            tb->addSeparator();
        else if (n == QLatin1String("#estilos"))
            tb->addWidget(m_estilos)->setVisible(true);
        else if (n == QLatin1String("#fuente"))
            tb->addWidget(m_fuente)->setVisible(true);
        else if (n == QLatin1String("#tamano"))
            tb->addWidget(m_tamano)->setVisible(true);
        else if (QAction *a = Accion(n))
            tb->addAction(a);
    }
    return tb;
}

// This flag adds to the editor's own isReadOnly: either one disables every editing action.
void tAccionesProcesador::Fijar_Solo_Lectura(bool soloLectura)
{
    m_soloLectura = soloLectura;
    Actualizar();
}

// Derives every action's enabled and checked state, and the combos' shown values, from the caret's
// character, block and list formats.
void tAccionesProcesador::Actualizar()
{
    if (!m_editor)
        return;
    const QTextCursor c = m_editor->textCursor();
    const bool editable = !m_soloLectura && !m_editor->isReadOnly();
    const bool seleccion = c.hasSelection();
    const bool enTabla = c.currentTable() != nullptr;
    // The format of the character before the caret, which is the one that typed text would take.
    const QTextCharFormat f = c.charFormat();
    const QTextBlockFormat b = c.blockFormat();
    const QTextList *l = c.currentList();
    // A marcado of -1 leaves the checked state alone; 0 or 1 sets it with the action's signals
    // blocked, so mirroring the document does not reach toggled listeners.
    const auto fijar = [this](const char *nombre, bool activo, int marcado = -1) {
        if (QAction *a = Accion(QString::fromLatin1(nombre))) {
            a->setEnabled(activo);
            if (marcado >= 0) {
                const QSignalBlocker bloqueo(a);
                a->setChecked(marcado);
            }
        }
    };
    fijar("AccDeshacer", editable && m_deshacer);
    fijar("AccRehacer", editable && m_rehacer);
    fijar("AccCortar", editable && seleccion);
    // Copying changes nothing, so it only needs a selection, even when the text is read-only.
    fijar("AccCopiar", seleccion);
    fijar("AccPegar", editable && m_editor->canPaste());
    fijar("AccSeleccionarTodo", true);
    // Zooming and jumping to a bookmark change no text, so they stay enabled.
    for (const char *n : {"AccAumentarZoom", "AccReducirZoom", "AccZoomNormal", "AccIrMarcador"})
        fijar(n, true);
    fijar("AccInsertarVinculo", editable && seleccion);
    // A bookmark is an anchor with names and no href, so it does not enable Remove link.
    fijar("AccQuitarVinculo", editable && f.isAnchor() && !f.anchorHref().isEmpty());
    fijar("AccInsertarTabla", editable);
    for (const char *n : {"AccInsertarFila", "AccInsertarColumna", "AccBorrarFila", "AccBorrarColumna"})
        fijar(n, editable && enTabla);
    // DemiBold (600) and anything heavier show as bold.
    fijar("AccNegrita", editable, f.fontWeight() >= QFont::DemiBold);
    fijar("AccCursiva", editable, f.fontItalic());
    fijar("AccSubrayado", editable, f.fontUnderline());
    fijar("AccTachado", editable, f.fontStrikeOut());
    fijar("AccSuperindice", editable, f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    fijar("AccSubindice", editable, f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    fijar("AccColorTexto", editable);
    fijar("AccColorFondo", editable);
    // With only the horizontal bits kept, a block with no alignment set (0) checks Align left,
    // since none of center, right or justify is present.
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    fijar("AccAlinearIzquierda", editable, !(a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
    fijar("AccCentrar", editable, bool(a & Qt::AlignHCenter));
    fijar("AccAlinearDerecha", editable, bool(a & Qt::AlignRight) && !(a & Qt::AlignJustify));
    fijar("AccJustificar", editable, (a & Qt::AlignJustify) == Qt::AlignJustify);
    fijar("AccVinetas", editable, l && l->format().style() == QTextListFormat::ListDisc);
    // A numbered list is shown as checked only when the block is not a heading.
    fijar("AccNumeracion", editable, l && l->format().style() == QTextListFormat::ListDecimal && b.headingLevel() == 0);
    fijar("AccAumentarSangria", editable);
    // Enabled when there is something to reduce: a block indent, a left margin, or membership in a
    // list.
    fijar("AccReducirSangria", editable && (b.indent() > 0 || b.leftMargin() > 0 || l));
    fijar("AccInsertarMarcador", editable && seleccion);
    for (QWidget *w : {static_cast<QWidget *>(m_estilos), static_cast<QWidget *>(m_fuente), static_cast<QWidget *>(m_tamano)})
        w->setEnabled(editable);
    // The combos are set to mirror the caret with their signals blocked, so this refresh triggers
    // no format change.
    const QSignalBlocker b1(m_estilos), b2(m_fuente), b3(m_tamano);
    // The heading level becomes the combo index, clamped to 0..6; a level of 7 shows Heading 6.
    m_estilos->setCurrentIndex(qBound(0, b.headingLevel(), TitulosEnEstilos));
    const QStringList familias = f.fontFamilies().toStringList();
    // With no family in the caret's format, the document's default family is shown.
    m_fuente->setCurrentFont(QFont(familias.isEmpty() ? m_editor->document()->defaultFont().family() : familias.first()));
    // A point size of 0 means it is unset, so the document's default size is shown instead.
    const qreal puntos = f.fontPointSize() > 0 ? f.fontPointSize() : m_editor->document()->defaultFont().pointSizeF();
    m_tamano->setEditText(QString::number(puntos));
}

// Applies a change of character format to the selection, or to the word under the caret, or to
// what is typed next.
void tAccionesProcesador::formato(const std::function<void(QTextCharFormat &)> &cambio)
{
    QTextCursor c = m_editor->textCursor();
    // Starts empty, so merging touches only the properties that `cambio` sets and keeps the
    // others.
    QTextCharFormat f;
    cambio(f);
    // `c` is a copy of the editor's cursor, so selecting the word here does not move the visible
    // selection.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    // Also sets the format of the text typed next at the caret, the case where no word lies under
    // it.
    m_editor->mergeCurrentCharFormat(f);
}

// QTextEdit applies this to the paragraph or paragraphs of the current selection.
void tAccionesProcesador::alinear(Qt::Alignment alineacion) { m_editor->setAlignment(alineacion); }

// Puts the selected paragraphs in a list of the style, or takes them out when they already are.
void tAccionesProcesador::lista(int estilo)
{
    QTextCursor c = m_editor->textCursor();
    // A single edit block makes the whole toggle one undo step.
    c.beginEditBlock();
    const QTextList *actual = c.currentList();
    // An int compared with the list style: switching from bullets to numbering goes to the else
    // branch and builds a new list.
    if (actual && actual->format().style() == estilo) {
        const QTextBlock fin = c.document()->findBlock(c.selectionEnd());
        // Walks from the selection's first block to its last; the isValid test stops at the end of
        // the document.
        for (QTextBlock b = c.document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList *l = b.textList())
                l->remove(b);
            QTextCursor cb(b);
            QTextBlockFormat f = cb.blockFormat();
            f.setIndent(0);
            cb.setBlockFormat(f);
            if (b == fin)
                break;
        }
    } else {
        QTextListFormat f;
        f.setStyle(QTextListFormat::Style(estilo));
        // The list indent is one more than the block's indent, at least 1. A block at indent 0
        // gets list indent 1; one at indent 2 gets 3.
        f.setIndent(qMax(1, c.blockFormat().indent() + 1));
        c.createList(f);
    }
    c.endEditBlock();
}

void tAccionesProcesador::sangrar(int pasos)
{
    QTextCursor c = m_editor->textCursor();
    // Inside a list the list's own indent changes, which moves all its items, and it is never
    // taken below 1.
    if (QTextList *l = c.currentList()) {
        QTextListFormat f = l->format();
        f.setIndent(qMax(1, f.indent() + pasos));
        l->setFormat(f);
        return;
    }
    QTextBlockFormat f = c.blockFormat();
    // Outside a list, the block indent is kept at 0 or above: indent 0 with pasos -1 stays 0.
    f.setIndent(qMax(0, f.indent() + pasos));
    c.setBlockFormat(f);
}

// 0 normal; 1 to 6 a heading of that level (bold, its size).
void tAccionesProcesador::fijarEstiloParrafo(int nivel)
{
    // The style combo is also disabled while read-only, through Actualizar.
    if (!m_editor || m_editor->isReadOnly())
        return;
    QTextCursor c = m_editor->textCursor();
    c.beginEditBlock();
    QTextBlockFormat b;
    b.setHeadingLevel(nivel);
    c.mergeBlockFormat(b);
    QTextCharFormat f;
    f.setFontWeight(nivel > 0 ? QFont::Bold : QFont::Normal);
    // Level 1 gives 20 points and level 6 gives 11 (TamanosTitulo[nivel - 1]); Normal goes back to
    // the document's default size.
    f.setFontPointSize(nivel > 0 ? TamanosTitulo[nivel - 1] : m_editor->document()->defaultFont().pointSizeF());
    // Widens the range to whole paragraphs, from the start of the first selected block to the end
    // of the last, so the whole heading changes and not just the selected words.
    QTextCursor parrafos = c;
    parrafos.setPosition(c.selectionStart());
    parrafos.movePosition(QTextCursor::StartOfBlock);
    parrafos.setPosition(c.selectionEnd(), QTextCursor::KeepAnchor);
    parrafos.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    parrafos.mergeCharFormat(f);
    // Also merged into the paragraphs' block character format, not only into their text.
    parrafos.mergeBlockCharFormat(f);
    c.endEditBlock();
    // Optional callback, called once the edit block has closed.
    if (alCambiarTitulos)
        alCambiarTitulos();
    Actualizar();
}

void tAccionesProcesador::insertarVinculo()
{
    QTextCursor c = m_editor->textCursor();
    if (!c.hasSelection())
        return;
    const QString destino = pedirTexto(QStringLiteral("Link address:"), QStringLiteral("https://")).trimmed();
    if (destino.isEmpty())
        return;
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(destino);
    f.setFontUnderline(true);
    f.setForeground(QColor(Qt::blue));
    c.mergeCharFormat(f);
}

// The whole link under the caret goes back to plain text.
void tAccionesProcesador::quitarVinculo()
{
    QTextCursor c = m_editor->textCursor();
    // An empty href means the caret is not on a link, so there is nothing to remove.
    const QString href = c.charFormat().anchorHref();
    if (href.isEmpty())
        return;
    const QTextBlock bloque = c.block();
    // Only the caret's paragraph is scanned. Every fragment in it with the same href is cleared,
    // so two links to one address in the same paragraph both go.
    for (auto it = bloque.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        if (fr.charFormat().anchorHref() != href)
            continue;
        // setCharFormat replaces rather than merges, which is needed to actually drop the anchor,
        // the colour and the underline.
        QTextCursor t(m_editor->document());
        t.setPosition(fr.position());
        t.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
        QTextCharFormat f = fr.charFormat();
        f.setAnchor(false);
        f.setAnchorHref(QString());
        // Removes the property itself rather than leaving an empty href behind.
        f.clearProperty(QTextFormat::AnchorHref);
        f.clearForeground();
        f.setFontUnderline(false);
        t.setCharFormat(f);
    }
}

void tAccionesProcesador::insertarTabla()
{
    // With no pedirTabla, or an answer of zero rows or columns, QSize::isEmpty is true and nothing
    // is inserted.
    const QSize tamano = pedirTabla ? pedirTabla() : QSize();
    if (tamano.isEmpty())
        return;
    QTextTableFormat f;
    f.setBorder(1);
    f.setCellPadding(2);
    f.setCellSpacing(0);
    QTextCursor c = m_editor->textCursor();
    // Rows come from the height and columns from the width. insertTable leaves `c` at the start of
    // the first cell.
    c.insertTable(tamano.height(), tamano.width(), f);
    m_editor->setTextCursor(c); // in the first cell
}

void tAccionesProcesador::insertarMarcador()
{
    QTextCursor c = m_editor->textCursor();
    if (!c.hasSelection())
        return;
    // simplified() trims the name and collapses inner runs of whitespace to single spaces;
    // irAMarcador does the same, so "  my   mark " and "my mark" match.
    const QString nombre = pedirTexto(QStringLiteral("Bookmark name:"), QString()).simplified();
    if (nombre.isEmpty())
        return;
    QTextCharFormat f;
    f.setAnchor(true);
    // Marks the text with a name only, with no href, so it is neither styled nor treated as a link
    // by Actualizar.
    f.setAnchorNames({nombre});
    c.mergeCharFormat(f);
}

void tAccionesProcesador::irAMarcador()
{
    const QString nombre = pedirTexto(QStringLiteral("Go to bookmark:"), QString()).simplified();
    if (nombre.isEmpty())
        return;
    QTextDocument *doc = m_editor->document();
    // Scans every fragment of the document in order and jumps to the start of the first one whose
    // anchor names hold the name; with no match nothing happens.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(nombre)) {
                QTextCursor c(doc);
                c.setPosition(it.fragment().position());
                m_editor->setTextCursor(c);
                m_editor->ensureCursorVisible();
                return;
            }
}

void tAccionesProcesador::color(bool fondo)
{
    const QTextCharFormat actual = m_editor->textCursor().charFormat();
    // The picker opens on the caret's current text or background colour.
    const QColor inicial = fondo ? actual.background().color() : actual.foreground().color();
    const QColor elegido = elegirColor ? elegirColor(inicial) : QColor();
    // A cancelled picker, or no elegirColor at all, gives an invalid colour and leaves the text
    // unchanged.
    if (!elegido.isValid())
        return;
    // Goes through formato, so the colour applies to the selection, or to the word under the
    // caret, and to what is typed next.
    formato([&](QTextCharFormat &f) { fondo ? f.setBackground(elegido) : f.setForeground(elegido); });
}

} // namespace vandolin

/*
 * Shows a memo field's text in a resizable window opened from a calling memo control, and lets the
 * user edit, search and print it. Editing is allowed only while the dataset is in edit or insert
 * state, and on close the viewer writes the changed text and the caret back to the caller.
 * Double-clicking a prepared memo opens the viewer through Dobleclic_Memo when maximizing is asked
 * for by the global request, the option or the memo's property. Inside the viewer the same
 * double-click closes it. Text and caret are read from and written to a plain or rich edit.
 * Printing builds a tInformeMemo, whose Preparar splits the text into A4 pages before
 * Pintar_Pagina draws them. The request flag and the registered maximize action are process-wide
 * state that the viewer sets and resets.
 */
#include "media/VerMemo.h"

#include "data/Dataset.h"
#include "data/ModuloDatos.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/ComunVentanas.h"
#include "shell/Interaccion.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace vandolin {

namespace {

// Holds the maximize action stored by Registrar_Accion_Maximizar_Memo. QPointer becomes null if
// the action is deleted, which is why every use tests it first.
QPointer<QAction> &Accion_Maximizar()
{
    static QPointer<QAction> accion;
    return accion;
}

// The text and caret of the calling memo, plain or rich.
QString Texto_Memo(const QWidget *memo)
{
    if (auto *p = qobject_cast<const QPlainTextEdit *>(memo))
        return p->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(memo))
        return t->toPlainText();
    // Any other widget kind, or a null widget, yields empty text.
    return QString();
}

void Fijar_Texto_Memo(QWidget *memo, const QString &texto)
{
    // A widget of any other kind is left unchanged.
    if (auto *p = qobject_cast<QPlainTextEdit *>(memo))
        p->setPlainText(texto);
    else if (auto *t = qobject_cast<QTextEdit *>(memo))
        t->setPlainText(texto);
}

int Cursor_Memo(const QWidget *memo)
{
    if (auto *p = qobject_cast<const QPlainTextEdit *>(memo))
        return p->textCursor().position();
    if (auto *t = qobject_cast<const QTextEdit *>(memo))
        return t->textCursor().position();
    // A widget of any other kind reports the caret at 0.
    return 0;
}

void Fijar_Cursor(QTextCursor cursor, int posicion, const std::function<void(const QTextCursor &)> &fijar)
{
    // characterCount includes the document's final paragraph separator, so the last valid caret is
    // characterCount − 1. For example, "abc" counts 4, so positions run from 0 to 3, and a caret
    // of 9 becomes 3.
    cursor.setPosition(std::clamp(posicion, 0, cursor.document()->characterCount() - 1));
    // The cursor is a copy, so the setter lambda puts it back into its widget.
    fijar(cursor);
}

void Fijar_Cursor_Memo(QWidget *memo, int posicion)
{
    if (auto *p = qobject_cast<QPlainTextEdit *>(memo))
        Fijar_Cursor(p->textCursor(), posicion, [p](const QTextCursor &c) { p->setTextCursor(c); });
    else if (auto *t = qobject_cast<QTextEdit *>(memo))
        Fijar_Cursor(t->textCursor(), posicion, [t](const QTextCursor &c) { t->setTextCursor(c); });
}

QFont Fuente_Ajustes(const trFuente &f, const QFont &defecto)
{
    // An empty name or a non-positive size falls back to the widget's current font, so unset
    // settings change nothing.
    if (f.Nombre.isEmpty() || f.Tamano <= 0)
        return defecto;
    QFont fuente(f.Nombre, f.Tamano);
    // Each style bit sets one font attribute independently.
    fuente.setBold(f.Estilo & EstiloNegrita);
    fuente.setItalic(f.Estilo & EstiloCursiva);
    fuente.setUnderline(f.Estilo & EstiloSubrayado);
    fuente.setStrikeOut(f.Estilo & EstiloTachado);
    return fuente;
}

// ---------------------------------------------------------------------------------------------
// The printed memo: A4 portrait with 10 mm margins; a page header (title left, header text
// right, a rule), on the first page a title band with the record's name, the memo's lines
// wrapped to the width, and a page footer (a rule, footer text, "Page n", date and time).

constexpr qreal AnchoA4 = 2100, AltoA4 = 2970, Margen = 100;
// The text width between the margins: 2100 − 2 × 100 = 1900 units.
constexpr qreal Contenido = AnchoA4 - 2 * Margen;
constexpr qreal EspacioCabecera = 26;  // the 10-pixel spacer
constexpr qreal EspacioTitulo = 21;    // the 8-pixel spacer

// Page source for the printed memo. Preparar must run before Num_Paginas, Texto_Pagina or
// Pintar_Pagina, because those read m_paginas, which Preparar fills with each wrapped line and its
// top y.
class tInformeMemo : public tOrigenPaginas
{
public:
    QString titulo, cabecera, pie, descripcion, texto;
    QFont fuenteInforme, fuenteMemo;
    QDateTime momento = QDateTime::currentDateTime();

    QString Titulo() const override { return titulo; }
    int Num_Paginas() const override { return int(m_paginas.size()); }
    QSizeF Tamano_Pagina_Mm(int) const override { return QSizeF(210, 297); }
    QStringList Texto_Pagina(int pagina) const override
    {
        // Page numbers are 1-based, so page n reads entry n − 1.
        QStringList lineas;
        for (const auto &l : m_paginas.at(pagina - 1))
            lineas << l.texto;
        return lineas;
    }

    void Preparar() override
    {
        CursorEspera espera;
        // Starts with one empty page, so an empty memo still prints one page with its header,
        // title and footer.
        m_paginas.assign(1, {});
        const QFont memo = Fuente_Pagina(fuenteMemo);
        const QFontMetricsF medidas(memo);
        qreal y = inicioDetalle(1);
        // The detail stops where the footer's rule begins, the same height Pintar_Pagina uses.
        const qreal limite = AltoA4 - Margen - altoPie();
        for (const QString &linea : Lineas_Memo_Impresion(texto)) {
            QTextLayout composicion(linea, memo);
            composicion.beginLayout();
            // Every layout line gets the text width, so a long memo line is broken into as many
            // pieces as needed.
            for (QTextLine l = composicion.createLine(); l.isValid(); l = composicion.createLine())
                l.setLineWidth(Contenido);
            composicion.endLayout();
            // Takes at least one part, so a line that yields no layout lines still occupies one
            // line of height.
            const int partes = std::max(1, composicion.lineCount());
            for (int i = 0; i < partes; ++i) {
                const QString parte = composicion.lineCount() == 0 ? QString()
                    : linea.mid(composicion.lineAt(i).textStart(), composicion.lineAt(i).textLength());
                // A new page starts only when the next line would cross the limit and the current
                // page already holds a line. A single line never leaves a page empty.
                if (y + medidas.lineSpacing() > limite && !m_paginas.back().empty()) {
                    m_paginas.push_back({});
                    // Later pages start right under the page header, since only page 1 carries the
                    // title band.
                    y = inicioDetalle(int(m_paginas.size()));
                }
                m_paginas.back().push_back({parte, y});
                y += medidas.lineSpacing();
            }
        }
    }

    void Pintar_Pagina(int pagina, QPainter &lienzo) const override
    {
        const QFont pequena = Fuente_Pagina(fuenteInforme, 8);
        const QFontMetricsF medidas(pequena);
        lienzo.setPen(QPen(Qt::black, 3));
        lienzo.setFont(pequena);
        // page header
        const QRectF cabeceraRect(Margen, Margen, Contenido, medidas.height());
        lienzo.drawText(cabeceraRect, Qt::AlignLeft | Qt::AlignVCenter, titulo);
        lienzo.drawText(cabeceraRect, Qt::AlignRight | Qt::AlignVCenter, cabecera);
        // The header rule is drawn 5 units under the header text, inside the 10 units that
        // altoCabecera reserves.
        lienzo.drawLine(QPointF(Margen, cabeceraRect.bottom() + 5), QPointF(AnchoA4 - Margen, cabeceraRect.bottom() + 5));
        // title band
        if (pagina == 1) {
            QFont fuenteTitulo = Fuente_Pagina(fuenteInforme, 14);
            fuenteTitulo.setBold(true);
            lienzo.setFont(fuenteTitulo);
            lienzo.setPen(QColor(0, 0, 0x80));
            // The title box subtracts the spacer and the 10-unit rule gap from altoTitulo, leaving
            // just the measured text height.
            const QRectF rect(Margen, inicioTitulo(), Contenido, altoTitulo() - EspacioTitulo - 10);
            lienzo.drawText(rect, Qt::AlignHCenter | Qt::TextWordWrap, descripcion);
            lienzo.setPen(QPen(Qt::black, 3));
            lienzo.drawLine(QPointF(Margen, rect.bottom() + 5), QPointF(AnchoA4 - Margen, rect.bottom() + 5));
        }
        // detail
        const QFont memo = Fuente_Pagina(fuenteMemo);
        lienzo.setFont(memo);
        lienzo.setPen(Qt::black);
        const qreal ascenso = QFontMetricsF(memo).ascent();
        // drawText at a point places the baseline, so each stored top y is moved down by the
        // font's ascent.
        for (const auto &l : m_paginas.at(pagina - 1))
            lienzo.drawText(QPointF(Margen, l.y + ascenso), l.texto);
        // page footer
        lienzo.setFont(pequena);
        // This is the same footer top that Preparar used as its limit, so no detail line overlaps
        // the rule.
        const qreal arriba = AltoA4 - Margen - altoPie();
        lienzo.drawLine(QPointF(Margen, arriba), QPointF(AnchoA4 - Margen, arriba));
        const QRectF pieRect(Margen, arriba + 10, Contenido, medidas.height());
        lienzo.drawText(pieRect, Qt::AlignLeft | Qt::AlignVCenter, pie);
        lienzo.drawText(pieRect, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Page %1").arg(pagina));
        lienzo.drawText(pieRect, Qt::AlignRight | Qt::AlignVCenter,
                        QLocale().toString(momento, QLocale::ShortFormat));
    }

private:
    struct tLinea { QString texto; qreal y; };

    // The header height is the 8-point text height, plus 10 units for the rule gap, plus the
    // spacer.
    qreal altoCabecera() const { return QFontMetricsF(Fuente_Pagina(fuenteInforme, 8)).height() + 10 + EspacioCabecera; }
    qreal altoPie() const { return QFontMetricsF(Fuente_Pagina(fuenteInforme, 8)).height() + 10; }
    qreal inicioTitulo() const { return Margen + altoCabecera(); }
    qreal altoTitulo() const
    {
        QFont fuente = Fuente_Pagina(fuenteInforme, 14);
        fuente.setBold(true);
        // Measuring inside a practically unbounded height gives the wrapped title's height. An
        // empty description is measured as one space, so the band keeps one line's height.
        const QRectF rect = QFontMetricsF(fuente).boundingRect(QRectF(0, 0, Contenido, 1e6),
                                                               Qt::AlignHCenter | Qt::TextWordWrap,
                                                               descripcion.isEmpty() ? QStringLiteral(" ") : descripcion);
        return rect.height() + 10 + EspacioTitulo;
    }
    qreal inicioDetalle(int pagina) const
    {
        // Page 1 starts below the title band, and every other page starts directly below the page
        // header.
        return pagina == 1 ? inicioTitulo() + altoTitulo() : Margen + altoCabecera();
    }

    std::vector<std::vector<tLinea>> m_paginas;
};

} // namespace

// A process-wide request for double-click maximizing that works regardless of the option. The
// context menu's Restore sets it, and llenar and alCerrar clear it.
bool &Peticion_Maximizar_Memo()
{
    static bool peticion = false;
    return peticion;
}

void Registrar_Accion_Maximizar_Memo(QAction *accion)
{
    Accion_Maximizar() = accion;
}

QStringList Lineas_Memo_Impresion(const QString &texto)
{
    QStringList lineas;
    // Splits on LF only, so "a\r\nb" gives "a" and "b", while a lone CR stays inside its line.
    // Text ending in LF yields a final empty line.
    for (const QString &linea : texto.split(QLatin1Char('\n'))) {
        // A line of CR LF text keeps its CR here: that CR and its LF are the line's end.
        lineas << (linea.endsWith(QLatin1Char('\r')) ? linea.chopped(1) : linea);
    }
    return lineas;
}

// ---------------------------------------------------------------------------------------------
// Find dialog

tDialogoBuscar::tDialogoBuscar(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("Find"));
    m_texto = new QLineEdit(this);
    m_texto->setObjectName(QStringLiteral("edTextoBuscar"));
    m_palabra = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_mayusculas = new QCheckBox(QStringLiteral("Match &case"), this);
    auto *buscarBtn = new QPushButton(QStringLiteral("&Find Next"), this);
    buscarBtn->setObjectName(QStringLiteral("BtnBuscar"));
    buscarBtn->setDefault(true);
    auto *cancelar = new QPushButton(QStringLiteral("Cancel"), this);
    auto *capas = new QVBoxLayout(this);
    auto *fila = new QHBoxLayout;
    fila->addWidget(new QLabel(QStringLiteral("Fi&nd what:"), this));
    fila->addWidget(m_texto, 1);
    fila->addWidget(buscarBtn);
    capas->addLayout(fila);
    auto *opciones = new QHBoxLayout;
    opciones->addWidget(m_palabra);
    opciones->addWidget(m_mayusculas);
    opciones->addStretch();
    opciones->addWidget(cancelar);
    capas->addLayout(opciones);
    // Find Next re-emits as the dialog's buscar signal, which the viewer connects to its own
    // search.
    connect(buscarBtn, &QPushButton::clicked, this, &tDialogoBuscar::buscar);
    // Cancel rejects, which hides the dialog. The text and options stay for the next search.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QString tDialogoBuscar::Texto() const { return m_texto->text(); }
void tDialogoBuscar::Fijar_Texto(const QString &texto) { m_texto->setText(texto); }
bool tDialogoBuscar::Palabra_Completa() const { return m_palabra->isChecked(); }
bool tDialogoBuscar::Mayusculas() const { return m_mayusculas->isChecked(); }

// ---------------------------------------------------------------------------------------------
// The viewer

TFormVerMemo::TFormVerMemo(QWidget *memoLlamador, tDataSource *fuente, const QString &campoMemo,
                           const QString &campoNombre, QWidget *padre)
    : tFormBase<QDialog>(padre, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                                    | Qt::WindowCloseButtonHint),
      m_llamador(memoLlamador), m_fuente(fuente), m_campoMemo(campoMemo), m_campoNombre(campoNombre)
{
    setObjectName(QStringLiteral("FormVerMemo"));
    setProperty(PROP_CONTEXTO_AYUDA, 2494);
    setMinimumSize(600, 400);
    // The caption uses the field's label when the data source has the field, and otherwise the
    // field's name.
    if (tDataset *ds = fuente ? fuente->dataset() : nullptr)
        if (tCampo *campo = ds->Buscar_Campo(campoMemo))
            m_tituloCampo = campo->etiqueta();
    if (m_tituloCampo.isEmpty())
        m_tituloCampo = campoMemo;
    crearAcciones();
    crearControles();

    if (QScreen *monitor = screen()) {
        const QSize area = monitor->availableGeometry().size();
        // Takes 60 % of the available width and 90 % of the height. For example, 1920 × 1040 gives
        // 1152 × 936.
        resize(int(std::lround(area.width() * 0.6)), int(std::lround(area.height() * 0.9)));
    }
    Comportamiento()->noRecordarUbicacion = true;
    // While the viewer is open the registered maximize action reads "&Restore". Its own text is
    // kept so that alCerrar can put it back.
    if (QAction *maximizar = Accion_Maximizar()) {
        m_textoMaximizar = maximizar->text();
        maximizar->setText(QStringLiteral("&Restore"));
    }
    QWidget *principal = Ventana_Principal();
    // With the main window hidden or minimized, the viewer is kept above other windows.
    if (principal && (!principal->isVisible() || principal->isMinimized()))
        setWindowFlag(Qt::WindowStaysOnTopHint);
    Comportamiento()->Completar_Creacion();
}

TFormVerMemo::~TFormVerMemo()
{
    // alCerrar is guarded by m_cerrado, so after done has run, destruction writes nothing back a
    // second time.
    alCerrar();
}

void TFormVerMemo::crearAcciones()
{
    // A hint is "tool tip|status tip". Without a bar, both tips get the same text.
    const struct { QAction **a; const char *nombre; const char *texto; const char *pista; QKeySequence tecla; } acciones[] = {
        {&AccBuscar, "AccBuscar", "", "Buscar texto|Buscar una línea con un texto concreto", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {&AccRepBuscar, "AccRepBuscar", "", "Repetir búsqueda|Repetir la última búsqueda", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {&AccImprimir, "AccImprimir", "Imprimir", "Imprimir el contenido del campo", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {&AccCerrar, "AccCerrar", "", "Cerrar|Cerrar la ventana", QKeySequence(Qt::Key_Escape)},
    };
    for (const auto &d : acciones) {
        auto *a = new QAction(QString::fromUtf8(d.texto), this);
        a->setObjectName(QString::fromLatin1(d.nombre));
        const QStringList partes = QString::fromUtf8(d.pista).split(QLatin1Char('|'));
        a->setToolTip(partes.first());
        a->setStatusTip(partes.last());
        a->setShortcut(d.tecla);
        // WindowShortcut makes the keys work anywhere in the viewer, including Escape for closing
        // it.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        *d.a = a;
    }
    AccBuscar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    AccRepBuscar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    AccCerrar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(AccBuscar, &QAction::triggered, this, [this] { m_buscar->show(); m_buscar->raise(); });
    connect(AccRepBuscar, &QAction::triggered, this, [this] {
        // Repeating with no search text opens the find dialog instead.
        if (m_buscar->Texto().isEmpty())
            AccBuscar->trigger();
        else
            Buscar(true);
    });
    connect(AccImprimir, &QAction::triggered, this, &TFormVerMemo::imprimir);
    connect(AccCerrar, &QAction::triggered, this, &QDialog::reject);
    OpcRestaurar = new QAction(QStringLiteral("&Restore"), this);
    OpcRestaurar->setObjectName(QStringLiteral("OpcMemoMaximizar"));
    // Setting the global request first makes dobleClic's test pass, so Restore always closes the
    // viewer.
    connect(OpcRestaurar, &QAction::triggered, this, [this] {
        Peticion_Maximizar_Memo() = true;
        dobleClic();
    });
}

void TFormVerMemo::crearControles()
{
    tbPrincipal = new QToolBar(this);
    tbPrincipal->setObjectName(QStringLiteral("tbPrincipal"));
    edDescripcion = new QLineEdit(tbPrincipal);
    edDescripcion->setObjectName(QStringLiteral("edDescripcion"));
    edDescripcion->setReadOnly(true);
    tbPrincipal->addWidget(edDescripcion);
    tbPrincipal->addSeparator();
    tbPrincipal->addActions({AccBuscar, AccRepBuscar});
    tbPrincipal->addSeparator();
    tbPrincipal->addAction(AccImprimir);
    tbPrincipal->addSeparator();
    tbPrincipal->addAction(AccCerrar);

    PanelInterior = new QWidget(this);
    PanelInterior->setObjectName(QStringLiteral("PanelInterior"));
    PanelInterior->setAutoFillBackground(true);
    DbMemo = new QPlainTextEdit(PanelInterior);
    DbMemo->setObjectName(QStringLiteral("DbMemo"));
    DbMemo->setFrameShape(QFrame::NoFrame);
    DbMemo->setTabChangesFocus(false);
    DbMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DbMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DbMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sits on the viewport, because mouse events reach the viewport rather than the
    // edit.
    DbMemo->viewport()->installEventFilter(this);
    connect(DbMemo, &QWidget::customContextMenuRequested, this, &TFormVerMemo::menuContextual);
    // setPlainText in llenar fires this while m_mostrado is false, so only later edits mark the
    // memo as changed.
    connect(DbMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (m_mostrado)
            m_cambiado = true;
    });
    auto *interior = new QVBoxLayout(PanelInterior);
    interior->setContentsMargins(0, 0, 0, 0);
    interior->addWidget(DbMemo);

    auto *capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(tbPrincipal);
    capas->addWidget(PanelInterior, 1);

    // One find dialog is kept for the viewer's lifetime. Hiding it between searches keeps its text
    // for repeats.
    m_buscar = new tDialogoBuscar(this);
    connect(m_buscar, &tDialogoBuscar::buscar, this, [this] { Buscar(false); });
}

void TFormVerMemo::menuContextual(const QPoint &punto)
{
    // The menu is owned here and deleted once exec returns, while the shared OpcRestaurar action
    // survives.
    std::unique_ptr<QMenu> menu(DbMemo->createStandardContextMenu());
    menu->addSeparator();
    menu->addAction(OpcRestaurar);
    menu->exec(DbMemo->mapToGlobal(punto));
}

bool TFormVerMemo::Solo_Lectura() const
{
    const tDataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    // With no data source or dataset the viewer is read-only. It is editable only in edit or
    // insert state.
    return !ds || (ds->estado() != tEstadoDataset::Edicion && ds->estado() != tEstadoDataset::Insercion);
}

void TFormVerMemo::showEvent(QShowEvent *evento)
{
    tFormBase<QDialog>::showEvent(evento);
    // The viewer is filled only on its first show. Later shows keep the user's text and caret.
    if (!m_mostrado)
        llenar();
}

void TFormVerMemo::llenar()
{
    m_mostrado = false;
    tDataset *ds = m_fuente ? m_fuente->dataset() : nullptr;
    // The function is 0 when there is no data module or dataset, and then the caption leaves out
    // the module name.
    m_funcion = FormModuloDatos() && ds ? FormModuloDatos()->Funcion_De_Dataset(ds) : 0;
    m_nombreModulo = m_funcion ? Nombre_Modulo(m_funcion) : QString();

    const bool soloLectura = Solo_Lectura();
    DbMemo->setReadOnly(soloLectura);
    DbMemo->viewport()->setCursor(soloLectura ? Qt::ArrowCursor : Qt::IBeamCursor);
    const QString palabra = soloLectura ? QStringLiteral("View") : QStringLiteral("Edit");
    setWindowTitle(m_funcion ? QStringLiteral("%1 field \"%2\" in \"%3\"").arg(palabra, m_tituloCampo, m_nombreModulo)
                             : QStringLiteral("%1 field \"%2\"").arg(palabra, m_tituloCampo));

    tCampo *nombre = ds ? ds->Buscar_Campo(m_campoNombre) : nullptr;
    // The description comes only from an active dataset, and is empty otherwise.
    edDescripcion->setText(nombre && ds->activo() ? nombre->comoTexto() : QString());

    // Colours and fonts: the panel shows on the calling memo's colour.
    QPalette paleta = DbMemo->palette();
    if (m_llamador) {
        const QPalette origen = m_llamador->palette();
        paleta.setColor(QPalette::Base, origen.color(QPalette::Base));
        paleta.setColor(QPalette::Text, origen.color(QPalette::Text));
    }
    DbMemo->setPalette(paleta);
    PanelInterior->setPalette(paleta);
    QPalette info = edDescripcion->palette();
    info.setColor(QPalette::Base, Color_BGR(quint32(Opciones().ColorControlesInfo)));
    edDescripcion->setPalette(info);
    DbMemo->setFont(Fuente_Ajustes(Opciones().FontEdicionMemo, DbMemo->font()));

    m_cambiado = false;
    tCampo *campo = ds ? ds->Buscar_Campo(m_campoMemo) : nullptr;
    // Takes the field text of an active dataset, and the caller's text otherwise.
    QString texto = campo && ds->activo() ? campo->comoTexto() : Texto_Memo(m_llamador);
    // When editable, the caller's text wins even over the field, since the caller may hold typing
    // not yet posted.
    if (!soloLectura && m_llamador)
        texto = Texto_Memo(m_llamador); // typing not yet stored shows too
    DbMemo->setPlainText(texto);
    QTextCursor cursor = DbMemo->textCursor();
    // The caller's caret is clamped to the new document, as in Fijar_Cursor.
    cursor.setPosition(std::clamp(Cursor_Memo(m_llamador), 0, DbMemo->document()->characterCount() - 1));
    DbMemo->setTextCursor(cursor);
    m_mostrado = true;
    // The maximize request is used up once the viewer is filled.
    Peticion_Maximizar_Memo() = false;
}

void TFormVerMemo::done(int resultado)
{
    alCerrar();
    tFormBase<QDialog>::done(resultado);
}

void TFormVerMemo::alCerrar()
{
    if (m_cerrado)
        return;
    m_cerrado = true;
    // Text goes back only when editable and changed after filling, so a read-only view never
    // alters the caller.
    if (m_llamador && !Solo_Lectura() && m_cambiado)
        Fijar_Texto_Memo(m_llamador, DbMemo->toPlainText());
    if (QAction *maximizar = Accion_Maximizar())
        maximizar->setText(m_textoMaximizar);
    // The caret is returned only when llenar has completed, so an unfilled viewer leaves the
    // caller's caret alone.
    if (m_llamador && m_mostrado)
        Fijar_Cursor_Memo(m_llamador, DbMemo->textCursor().position());
    Peticion_Maximizar_Memo() = false;
}

bool TFormVerMemo::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == DbMemo->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        // Without a maximize request or the option, the double-click goes on to the edit's normal
        // word selection.
        if (Peticion_Maximizar_Memo() || Opciones().MaximizarMemos) {
            dobleClic();
            return true;
        }
    }
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

void TFormVerMemo::dobleClic()
{
    if (Peticion_Maximizar_Memo() || Opciones().MaximizarMemos)
        AccCerrar->trigger();
}

bool TFormVerMemo::Buscar(bool repetir)
{
    const QString texto = m_buscar->Texto();
    if (texto.isEmpty())
        return false;
    QTextDocument::FindFlags banderas;
    if (m_buscar->Palabra_Completa())
        banderas |= QTextDocument::FindWholeWords;
    if (m_buscar->Mayusculas())
        banderas |= QTextDocument::FindCaseSensitively;
    // A repeat starts one past the current selection's start, so the same hit is not found again.
    // For example, a selection at 10 searches from 11. A new search starts at 0.
    const int desde = repetir ? DbMemo->textCursor().selectionStart() + 1 : 0;
    const QTextCursor hallado = DbMemo->document()->find(texto, desde, banderas);
    if (hallado.isNull()) {
        Avisar(QStringLiteral("Warning"),
               (repetir ? QStringLiteral("The text \"%1\"\rhas not been found again %2")
                        : QStringLiteral("The text \"%1\"\rhas not been found %2"))
                   .arg(texto, QString()),
               TipoAviso::Advertencia);
        return false;
    }
    QTextCursor cursor = DbMemo->textCursor();
    cursor.setPosition(hallado.selectionStart());
    // The selection spans the search text's length, starting at the hit.
    cursor.setPosition(hallado.selectionStart() + int(texto.size()), QTextCursor::KeepAnchor);
    DbMemo->setTextCursor(cursor);
    DbMemo->setFocus();
    // A first search hides the dialog, while a repeat leaves the dialog as it is.
    if (!repetir)
        m_buscar->hide();
    return true;
}

QString TFormVerMemo::Titulo_Impresion() const
{
    return m_funcion ? QStringLiteral("Content of field \"%1\" in \"%2\"").arg(m_tituloCampo, m_nombreModulo)
                     : QStringLiteral("Content of field \"%1\"").arg(m_tituloCampo);
}

std::unique_ptr<tOrigenPaginas> TFormVerMemo::Crear_Informe() const
{
    // The page list is empty until Preparar runs, so the report is usable only after that call.
    auto informe = std::make_unique<tInformeMemo>();
    informe->titulo = Titulo_Impresion();
    informe->cabecera = Texto_Cabecera_Informes();
    informe->pie = Texto_Pie_Informes();
    informe->descripcion = edDescripcion->text();
    informe->texto = DbMemo->toPlainText();
    informe->fuenteInforme = Aspecto_Ventanas().fuenteImpresion;
    informe->fuenteMemo = Aspecto_Ventanas().fuenteMemoImpresion;
    return informe;
}

void TFormVerMemo::imprimir()
{
    // The report's ownership moves to Presentar_Informe. The preview blocks only this viewer.
    TFormQRepPreview *preview = Presentar_Informe(Crear_Informe(), this);
    preview->setWindowModality(Qt::WindowModal);
}

// ---------------------------------------------------------------------------------------------

void Ver_Memo(QWidget *memoLlamador, tDataSource *fuente, const QString &campoMemo,
              const QString &campoNombre)
{
    // The viewer lives on the stack, and exec blocks until it closes. Its destructor then calls
    // alCerrar, which is a no-op if done already ran.
    TFormVerMemo visor(memoLlamador, fuente, campoMemo, campoNombre);
    visor.exec();
}

namespace {
bool Maximizar_Pedido(const QWidget *memo)
{
    // Maximizing is asked for by the global request, the option or the memo's forced property, any
    // one of them.
    return Peticion_Maximizar_Memo() || Opciones().MaximizarMemos
           || memo->property(PROP_MAXIMIZAR_FORZADO_MEMO).toBool();
}
} // namespace

void Dobleclic_Memo(QWidget *memo)
{
    if (!memo || !Maximizar_Pedido(memo))
        return;
    // The data source and field come from the memo's properties. The name field follows the data
    // module's function for that dataset, which is 0 when there is none.
    auto *fuente = qobject_cast<tDataSource *>(memo->property(PROP_DATA_SOURCE).value<QObject *>());
    const QString campo = memo->property(PROP_DATA_FIELD).toString();
    int funcion = 0;
    if (fuente && FormModuloDatos())
        funcion = FormModuloDatos()->Funcion_De_Dataset(fuente->dataset());
    Ver_Memo(memo, fuente, campo, TFormModuloDatos::Campo_Nombre(funcion));
}

namespace {

class tFiltroDobleclicMemo : public QObject
{
public:
    // Parenting to the memo deletes the filter together with the memo.
    explicit tFiltroDobleclicMemo(QWidget *memo) : QObject(memo), m_memo(memo) {}

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        // The double-click is consumed only when maximizing is asked for. Otherwise it passes on
        // to the memo.
        if (evento->type() == QEvent::MouseButtonDblClick && Maximizar_Pedido(m_memo)) {
            Dobleclic_Memo(m_memo);
            return true;
        }
        return false;
    }

private:
    QWidget *m_memo;
};

} // namespace

void Registrar_Visor_Memo()
{
    Servicios_Modulo_Datos().prepararMemo = [](QObject *control) {
        // The hook accepts only plain or rich text edits. Any other control is left untouched.
        auto *memo = qobject_cast<QAbstractScrollArea *>(control);
        if (!memo || (!qobject_cast<QPlainTextEdit *>(memo) && !qobject_cast<QTextEdit *>(memo)))
            return;
        // The filter goes on the viewport, because that is where the memo's mouse events arrive.
        memo->viewport()->installEventFilter(new tFiltroDobleclicMemo(memo));
    };
}

} // namespace vandolin

/*
 * Builds the spreadsheet's "Format cells" and "Move or Copy" dialogs and merges a style change
 * field by field. The format dialog builds its six pages, fills them from the initial style with
 * mostrar, and Estilo reads them back onto a copy of that style; colours are kept in qint64
 * members where a negative value means none, and pintarColor draws them on tool buttons.
 * Aplicar_Cambios_Estilo compares a before and an after style and copies only the differing fields
 * onto a third style. The sheet dialog lists the sheets plus an end row and reports the chosen row
 * and the copy flag.
 */
#include "media/DialogosHojaCalc.h"

#include "media/EditarHojaCalc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandolin {

void Aplicar_Cambios_Estilo(const tEstiloCelda &a, const tEstiloCelda &d, tEstiloCelda &e)
{
    // Takes a pointer to a member, so one lambda serves every field type that has !=. Example:
    // before bold false, after bold true, target false gives target true; if before and after both
    // have size 10, a target with size 12 keeps 12.
    const auto copiar = [&](auto campo) {
        if (a.*campo != d.*campo)
            e.*campo = d.*campo;
    };
    copiar(&tEstiloCelda::formatoNumero);
    copiar(&tEstiloCelda::fuente);
    copiar(&tEstiloCelda::tamano);
    copiar(&tEstiloCelda::negrita);
    copiar(&tEstiloCelda::cursiva);
    copiar(&tEstiloCelda::subrayado);
    copiar(&tEstiloCelda::tachado);
    copiar(&tEstiloCelda::colorTexto);
    copiar(&tEstiloCelda::colorFondo);
    copiar(&tEstiloCelda::alineacionH);
    copiar(&tEstiloCelda::alineacionV);
    // Each side on its own: a side the change did not touch keeps its line.
    for (BordeCelda lado : LadosBorde) {
        // A side equal in both styles is skipped; otherwise the target gets the after style's line
        // for that side, or loses that side when the after style has no bit for it. Example:
        // removing only the left border leaves the target's top border as it was.
        if (a.Mismo_Borde(d, lado))
            continue;
        if (d.bordes & lado)
            e.Poner_Bordes(lado, d.Linea_Borde(lado));
        else
            e.Quitar_Bordes(lado);
    }
    copiar(&tEstiloCelda::ajustarTexto);
    copiar(&tEstiloCelda::bloqueada);
    copiar(&tEstiloCelda::formulaOculta);
}

// ---------------------------------------------------------------------------------------------
// Format cells

namespace {

// "General" is stored as an empty format (see Estilo); the combo is editable, so formats outside
// this list can be typed.
const QStringList FormatosNumero = {
    QStringLiteral("General"), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("#,##0"),
    QStringLiteral("#,##0.00"), QStringLiteral("0%"), QStringLiteral("0.00%"), QStringLiteral("0.00E+00"),
    QStringLiteral("dd/mm/yyyy"), QStringLiteral("yyyy-mm-dd"), QStringLiteral("hh:mm"), QStringLiteral("hh:mm:ss"),
    QStringLiteral("dd/mm/yyyy hh:mm"), QStringLiteral("@")};

QCheckBox *casilla(const char *nombre, const QString &texto, QWidget *padre)
{
    auto *c = new QCheckBox(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

// Items are added in the given order, so an item's index is the value used for the alignment and
// border-style enums.
QComboBox *lista(const char *nombre, const QStringList &elementos, QWidget *padre)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->addItems(elementos);
    return c;
}

} // namespace

// The pages are built before mostrar, which writes into their widgets.
TFormFormatoCeldas::TFormFormatoCeldas(const tEstiloCelda &estilo, double ejemplo, QWidget *padre)
    : tFormBase<QDialog>(padre), m_inicial(estilo), m_ejemplo(ejemplo)
{
    setObjectName(QStringLiteral("FormFormatoCeldas"));
    Fijar_Ignorar_Idioma(true);
    setWindowTitle(QStringLiteral("Format cells"));
    auto *paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("PaginasFormato"));
    paginas->addTab(paginaNumero(), QStringLiteral("Number"));
    paginas->addTab(paginaAlineacion(), QStringLiteral("Alignment"));
    paginas->addTab(paginaFuente(), QStringLiteral("Font"));
    paginas->addTab(paginaBorde(), QStringLiteral("Border"));
    paginas->addTab(paginaRelleno(), QStringLiteral("Fill"));
    paginas->addTab(paginaProteccion(), QStringLiteral("Protection"));
    auto *botones = new QDialogButtonBox(this);
    botones->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BtnOk"));
    botones->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *capa = new QVBoxLayout(this);
    capa->addWidget(paginas);
    capa->addWidget(botones);
    mostrar(estilo);
    Comportamiento()->Completar_Creacion();
}

QWidget *TFormFormatoCeldas::paginaNumero()
{
    auto *p = new QWidget(this);
    auto *capa = new QFormLayout(p);
    CbFormato = lista("CbFormato", FormatosNumero, p);
    CbFormato->setEditable(true);
    LblVistaPrevia = new QLabel(p);
    LblVistaPrevia->setObjectName(QStringLiteral("LblVistaPrevia"));
    // The preview follows every text change, including typing in the editable field.
    connect(CbFormato, &QComboBox::currentTextChanged, this, [this] { LblVistaPrevia->setText(Vista_Previa()); });
    capa->addRow(QStringLiteral("Format:"), CbFormato);
    capa->addRow(QStringLiteral("Sample:"), LblVistaPrevia);
    return p;
}

QWidget *TFormFormatoCeldas::paginaAlineacion()
{
    auto *p = new QWidget(this);
    auto *capa = new QFormLayout(p);
    // In the order of AlineacionH and AlineacionV.
    CbAlineacionH = lista("CbAlineacionH", {"General", "Left", "Center", "Right"}, p);
    CbAlineacionV = lista("CbAlineacionV", {"Bottom", "Center", "Top"}, p);
    ChkAjustar = casilla("ChkAjustar", QStringLiteral("Wrap text"), p);
    capa->addRow(QStringLiteral("Horizontal:"), CbAlineacionH);
    capa->addRow(QStringLiteral("Vertical:"), CbAlineacionV);
    capa->addRow(ChkAjustar);
    return p;
}

QWidget *TFormFormatoCeldas::paginaFuente()
{
    auto *p = new QWidget(this);
    auto *capa = new QFormLayout(p);
    CbFuente = new QFontComboBox(p);
    CbFuente->setObjectName(QStringLiteral("CbFuente"));
    EdTamano = new QDoubleSpinBox(p);
    EdTamano->setObjectName(QStringLiteral("EdTamano"));
    // Sizes from 1 to 409 points, with one decimal.
    EdTamano->setRange(1, 409);
    EdTamano->setDecimals(1);
    ChkNegrita = casilla("ChkNegrita", QStringLiteral("Bold"), p);
    ChkCursiva = casilla("ChkCursiva", QStringLiteral("Italic"), p);
    ChkSubrayado = casilla("ChkSubrayado", QStringLiteral("Underline"), p);
    ChkTachado = casilla("ChkTachado", QStringLiteral("Strikeout"), p);
    // The button is bound to the member it edits; the same helper serves the fill and border
    // buttons.
    BtnColorTexto = botonColor(QStringLiteral("BtnColorTexto"), &m_colorTexto);
    capa->addRow(QStringLiteral("Font:"), CbFuente);
    capa->addRow(QStringLiteral("Size:"), EdTamano);
    for (QCheckBox *c : {ChkNegrita, ChkCursiva, ChkSubrayado, ChkTachado})
        capa->addRow(c);
    capa->addRow(QStringLiteral("Color:"), BtnColorTexto);
    return p;
}

QWidget *TFormFormatoCeldas::paginaBorde()
{
    auto *p = new QWidget(this);
    auto *capa = new QGridLayout(p);
    const char *const nombres[] = {"Izquierdo", "Superior", "Derecho", "Inferior"};
    const char *const textos[] = {"Left", "Top", "Right", "Bottom"};
    capa->addWidget(new QLabel(QStringLiteral("Line:"), p), 0, 1);
    capa->addWidget(new QLabel(QStringLiteral("Color:"), p), 0, 2);
    // One row per side under the header row, with names built from the side, e.g.
    // "ChkBordeIzquierdo", "CbEstiloBordeIzquierdo" and "BtnColorBordeIzquierdo".
    for (int i = 0; i < 4; ++i) {
        const QByteArray nombre(nombres[i]);
        ChkBordes[i] = casilla(("ChkBorde" + nombre).constData(), QString::fromLatin1(textos[i]), p);
        // In the order of EstiloBorde.
        CbEstilosBorde[i] = lista(("CbEstiloBorde" + nombre).constData(), {"Thin", "Medium", "Thick", "Dashed", "Dotted", "Double"}, p);
        BtnColoresBorde[i] = botonColor(QStringLiteral("BtnColorBorde") + QLatin1String(nombre), &m_coloresBorde[i]);
        // Choosing a line or a colour for a side means that side gets a border.
        QCheckBox *lado = ChkBordes[i];
        // activated fires only on a user choice, not on the setCurrentIndex in mostrar, so filling
        // the dialog never ticks a side.
        connect(CbEstilosBorde[i], qOverload<int>(&QComboBox::activated), lado, [lado] { lado->setChecked(true); });
        capa->addWidget(ChkBordes[i], i + 1, 0);
        capa->addWidget(CbEstilosBorde[i], i + 1, 1);
        capa->addWidget(BtnColoresBorde[i], i + 1, 2);
    }
    // The stretch goes below the four side rows so they stay at the top.
    capa->setRowStretch(5, 1);
    // These named checkboxes are the same objects as ChkBordes.
    ChkBordeIzquierdo = ChkBordes[0];
    ChkBordeSuperior = ChkBordes[1];
    ChkBordeDerecho = ChkBordes[2];
    ChkBordeInferior = ChkBordes[3];
    return p;
}

QWidget *TFormFormatoCeldas::paginaRelleno()
{
    auto *p = new QWidget(this);
    auto *capa = new QFormLayout(p);
    BtnColorFondo = botonColor(QStringLiteral("BtnColorFondo"), &m_colorFondo);
    ChkSinRelleno = casilla("ChkSinRelleno", QStringLiteral("No fill"), p);
    // Unticking does not bring back the previous colour; the fill stays at -1 until a colour is
    // picked.
    connect(ChkSinRelleno, &QCheckBox::toggled, this, [this](bool si) {
        if (si) {
            m_colorFondo = -1;
            pintarColor(BtnColorFondo, -1);
        }
    });
    capa->addRow(QStringLiteral("Background:"), BtnColorFondo);
    capa->addRow(ChkSinRelleno);
    return p;
}

QWidget *TFormFormatoCeldas::paginaProteccion()
{
    auto *p = new QWidget(this);
    auto *capa = new QVBoxLayout(p);
    ChkBloqueada = casilla("ChkBloqueada", QStringLiteral("Locked"), p);
    ChkOculta = casilla("ChkOculta", QStringLiteral("Hidden"), p);
    capa->addWidget(ChkBloqueada);
    capa->addWidget(ChkOculta);
    capa->addStretch();
    return p;
}

QToolButton *TFormFormatoCeldas::botonColor(const QString &nombre, qint64 *color)
{
    auto *b = new QToolButton(this);
    b->setObjectName(nombre);
    b->setMinimumWidth(60);
    connect(b, &QToolButton::clicked, this, [this, b, color] {
        // With no colour set, the chooser starts at black; an empty answer leaves the colour and
        // the checkboxes unchanged.
        const std::optional<QColor> c = Servicios_Hoja_Calc().elegirColor(this, *color >= 0 ? QColor(QRgb(*color)) : QColor(Qt::black));
        if (!c)
            return;
        *color = qint64(c->rgb() & 0xFFFFFF);
        pintarColor(b, *color);
        // Picking a fill colour unticks "No fill"; picking a border colour ticks that side.
        if (b == BtnColorFondo)
            ChkSinRelleno->setChecked(false);
        for (int i = 0; i < 4; ++i)
            if (b == BtnColoresBorde[i])
                ChkBordes[i]->setChecked(true);
    });
    return b;
}

void TFormFormatoCeldas::pintarColor(QToolButton *boton, qint64 color)
{
    QPixmap muestra(40, 12);
    // A negative colour gets a transparent swatch and shows the text "Automatic" instead of the
    // icon.
    muestra.fill(color >= 0 ? QColor(QRgb(color)) : QColor(Qt::transparent));
    boton->setIcon(QIcon(muestra));
    boton->setText(color >= 0 ? QString() : QStringLiteral("Automatic"));
    boton->setToolButtonStyle(color >= 0 ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
}

void TFormFormatoCeldas::mostrar(const tEstiloCelda &e)
{
    // Empty format shows "General", empty font Tahoma and a size of 0 or less shows 10; Estilo
    // compares against these same defaults.
    CbFormato->setCurrentText(e.formatoNumero.isEmpty() ? QStringLiteral("General") : e.formatoNumero);
    LblVistaPrevia->setText(Vista_Previa());
    CbAlineacionH->setCurrentIndex(int(e.alineacionH));
    CbAlineacionV->setCurrentIndex(int(e.alineacionV));
    ChkAjustar->setChecked(e.ajustarTexto);
    CbFuente->setCurrentFont(QFont(e.fuente.isEmpty() ? QStringLiteral("Tahoma") : e.fuente));
    EdTamano->setValue(e.tamano > 0 ? e.tamano : 10);
    ChkNegrita->setChecked(e.negrita);
    ChkCursiva->setChecked(e.cursiva);
    ChkSubrayado->setChecked(e.subrayado);
    ChkTachado->setChecked(e.tachado);
    for (int i = 0; i < 4; ++i) {
        const tLineaBorde &linea = e.Linea_Borde(LadosBorde[i]);
        // The side's bit in the mask converts to the checked state.
        ChkBordes[i]->setChecked(e.bordes & LadosBorde[i]);
        CbEstilosBorde[i]->setCurrentIndex(int(linea.estilo));
        m_coloresBorde[i] = linea.color;
        pintarColor(BtnColoresBorde[i], linea.color);
    }
    m_colorTexto = e.colorTexto;
    m_colorFondo = e.colorFondo;
    pintarColor(BtnColorTexto, m_colorTexto);
    pintarColor(BtnColorFondo, m_colorFondo);
    // When this ticks the box, its toggled handler sets the fill to -1 again, which matches a
    // colour that is already negative.
    ChkSinRelleno->setChecked(e.colorFondo < 0);
    ChkBloqueada->setChecked(e.bloqueada);
    ChkOculta->setChecked(e.formulaOculta);
}

tEstiloCelda TFormFormatoCeldas::Estilo() const
{
    // Starting from the initial style keeps the fields this dialog does not show.
    tEstiloCelda e = m_inicial;
    const QString formato = CbFormato->currentText().trimmed();
    // Any case of "General" and a blank entry both end up as an empty format; " general " gives an
    // empty string.
    e.formatoNumero = formato.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 ? QString() : formato;
    e.alineacionH = AlineacionH(CbAlineacionH->currentIndex());
    e.alineacionV = AlineacionV(CbAlineacionV->currentIndex());
    e.ajustarTexto = ChkAjustar->isChecked();
    // The font and size stay "the book's default" unless they were changed here.
    const QString fuente = CbFuente->currentFont().family();
    const QString fuenteInicial = m_inicial.fuente.isEmpty() ? QStringLiteral("Tahoma") : m_inicial.fuente;
    // The initial family is resolved through QFont first, so a font that shows unchanged leaves
    // e.fuente as it was, even empty.
    if (fuente.compare(QFont(fuenteInicial).family(), Qt::CaseInsensitive) != 0)
        e.fuente = fuente;
    // The size is compared exactly with the initial size, or 10 when that is 0 or less; only a
    // different value is written.
    if (EdTamano->value() != (m_inicial.tamano > 0 ? m_inicial.tamano : 10))
        e.tamano = EdTamano->value();
    e.negrita = ChkNegrita->isChecked();
    e.cursiva = ChkCursiva->isChecked();
    e.subrayado = ChkSubrayado->isChecked();
    e.tachado = ChkTachado->isChecked();
    e.colorTexto = m_colorTexto;
    // "No fill" wins over any chosen background colour.
    e.colorFondo = ChkSinRelleno->isChecked() ? -1 : m_colorFondo;
    for (int i = 0; i < 4; ++i) {
        // A ticked side takes its combo index as the line style and its stored colour; an unticked
        // side loses its border.
        if (ChkBordes[i]->isChecked())
            e.Poner_Bordes(LadosBorde[i], EstiloBorde(CbEstilosBorde[i]->currentIndex()), m_coloresBorde[i]);
        else
            e.Quitar_Bordes(LadosBorde[i]);
    }
    e.bloqueada = ChkBloqueada->isChecked();
    e.formulaOculta = ChkOculta->isChecked();
    return e;
}

QString TFormFormatoCeldas::Vista_Previa() const
{
    const QString formato = CbFormato->currentText().trimmed();
    // Formats the sample number with the combo's trimmed text as typed, so the preview changes
    // before the dialog is accepted.
    return Formatear_Numero(m_ejemplo, formato);
}

// ---------------------------------------------------------------------------------------------
// Move or copy a sheet

TFormMoverCopiarHoja::TFormMoverCopiarHoja(const tLibroCalculo &libro, int hoja, QWidget *padre)
    : tFormBase<QDialog>(padre)
{
    setObjectName(QStringLiteral("FormMoverCopiarHoja"));
    Fijar_Ignorar_Idioma(true);
    setWindowTitle(QStringLiteral("Move or Copy"));
    // The label names the sheet at index `hoja`, the one being moved.
    auto *titulo = new QLabel(QStringLiteral("Move selected sheet \"%1\" before sheet:").arg(libro.Hoja(hoja).nombre), this);
    LstHojas = new QListWidget(this);
    LstHojas->setObjectName(QStringLiteral("LstHojas"));
    for (int i = 0; i < libro.Num_Hojas(); ++i)
        LstHojas->addItem(libro.Hoja(i).nombre);
    // The extra row's index equals Num_Hojas, so choosing it means the end.
    LstHojas->addItem(QStringLiteral("(move to end)"));
    // Preselects the sheet after the moved one, capped at the end row: with 3 sheets, hoja 0 gives
    // row 1 and hoja 2 gives row 3, the end row.
    LstHojas->setCurrentRow(std::min(hoja + 1, libro.Num_Hojas()));
    ChkCopia = casilla("ChkCopia", QStringLiteral("Create a copy"), this);
    auto *botones = new QDialogButtonBox(this);
    botones->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("BtnOk"));
    botones->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("BtnCancel"));
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click accepts with the row just clicked.
    connect(LstHojas, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *capa = new QVBoxLayout(this);
    capa->addWidget(titulo);
    capa->addWidget(LstHojas);
    capa->addWidget(ChkCopia);
    capa->addWidget(botones);
    Comportamiento()->Completar_Creacion();
}

int TFormMoverCopiarHoja::Destino() const
{
    // With no current row, currentRow is -1, which becomes 0, the first position.
    return std::max(0, LstHojas->currentRow());
}

bool TFormMoverCopiarHoja::Copia() const
{
    return ChkCopia->isChecked();
}

} // namespace vandolin

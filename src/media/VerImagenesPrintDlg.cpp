/*
 * A print dialog for one picture lets the user pick a printer, a paper, an orientation, one of the
 * three fit modes and whether header and footer are left out, and a thumbnail redraws the picture
 * in the chosen fit mode. The preview and print buttons both go through trabajar, which saves the
 * choices, runs the job and reports any exception. Each job builds a fresh report from the held
 * image and texts plus the current controls. Saved choices are read back at construction, once the
 * controls exist.
 */
#include "media/VerImagenesPrintDlg.h"

#include "settings/AlmacenOpciones.h"
#include "shell/Interaccion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Each radio button gets its position as its id, so in the size group ids 0, 1 and 2 line up with
// the tModoAjuste values, and orientation id 1 is landscape.
QGroupBox *Grupo_Radio(QWidget *padre, const char *nombre, const QString &titulo,
                       const QStringList &textos, QButtonGroup *&grupo)
{
    auto *caja = new QGroupBox(titulo, padre);
    caja->setObjectName(QString::fromLatin1(nombre));
    auto *capas = new QVBoxLayout(caja);
    grupo = new QButtonGroup(caja);
    for (int i = 0; i < textos.size(); ++i) {
        auto *boton = new QRadioButton(textos.at(i), caja);
        capas->addWidget(boton);
        grupo->addButton(boton, i);
    }
    return caja;
}

} // namespace

TFormVerImagenesPrintDlg::TFormVerImagenesPrintDlg(const QImage &imagen, const QString &titulo,
                                                   const QString &cabecera, const QString &pie,
                                                   QWidget *padre)
    : tFormBase<QDialog>(padre), m_imagen(imagen), m_titulo(titulo), m_cabecera(cabecera), m_pie(pie)
{
    setObjectName(QStringLiteral("FormVerImagenesPrintDlg"));
    setWindowTitle(QStringLiteral("Imprimir imagen"));
    crearControles();
    Comportamiento()->Completar_Creacion();
    // A blank or whitespace-only title leaves the plain caption.
    if (!titulo.trimmed().isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(": ") + titulo);
    // Options are applied before the first thumbnail is drawn, so it already shows the restored
    // fit mode.
    leerOpciones();
    actualizarMuestra();
}

// Order matters: Tamano_Papel and the stored paper setting both address this list by position, and
// index 9 (A4) is the default chosen in crearControles and in tOpcionesImprimirImagen.
QStringList TFormVerImagenesPrintDlg::Papeles()
{
    return {QStringLiteral("Default"), QStringLiteral("Letter"), QStringLiteral("LetterSmall"),
            QStringLiteral("Tabloid"), QStringLiteral("Ledger"), QStringLiteral("Legal"),
            QStringLiteral("Statement"), QStringLiteral("Executive"), QStringLiteral("A3"),
            QStringLiteral("A4"), QStringLiteral("A4Small"), QStringLiteral("A5"), QStringLiteral("B4"),
            QStringLiteral("B5"), QStringLiteral("Folio"), QStringLiteral("Quarto"),
            QStringLiteral("qr10X14"), QStringLiteral("qr11X17"), QStringLiteral("Note"),
            QStringLiteral("Env9"), QStringLiteral("Env10"), QStringLiteral("Env11"),
            QStringLiteral("Env12"), QStringLiteral("Env14"), QStringLiteral("CSheet"),
            QStringLiteral("DSheet"), QStringLiteral("ESheet")};
}

QPageSize TFormVerImagenesPrintDlg::Tamano_Papel(int indice)
{
    using P = QPageSize;
    // Parallel to Papeles entry by entry (27 each); Default, LetterSmall and A4Small reuse A4,
    // Letter and A4, and an index outside the table also gives A4.
    static const P::PageSizeId tamanos[] = {
        P::A4, P::Letter, P::Letter, P::Tabloid, P::Ledger, P::Legal, P::Statement, P::Executive,
        P::A3, P::A4, P::A4, P::A5, P::B4, P::B5, P::Folio, P::Quarto, P::Imperial10x14,
        P::AnsiB, P::Note, P::Envelope9, P::Envelope10, P::Envelope11, P::Envelope12,
        P::Envelope14, P::AnsiC, P::AnsiD, P::AnsiE};
    return QPageSize(indice >= 0 && indice < int(std::size(tamanos)) ? tamanos[indice] : P::A4);
}

void TFormVerImagenesPrintDlg::crearControles()
{
    cbImpresora = new QComboBox(this);
    cbImpresora->setObjectName(QStringLiteral("cbImpresora"));
    cbImpresora->addItems(QPrinterInfo::availablePrinterNames());
    cbImpresora->setCurrentText(QPrinterInfo::defaultPrinterName());
    cbPapel = new QComboBox(this);
    cbPapel->setObjectName(QStringLiteral("cbPapel"));
    cbPapel->addItems(Papeles());
    cbPapel->setCurrentIndex(9);
    rgOrientacion = Grupo_Radio(this, "rgOrientacion", QStringLiteral("Orientación"),
                                {QStringLiteral("V&ertical"), QStringLiteral("&Horizontal")}, m_orientacion);
    rgTamano = Grupo_Radio(this, "rgTamano", QStringLiteral("Tamaño"),
                           {QStringLiteral("Tamaño &real"), QStringLiteral("Aj&ustada al máximo"),
                            QStringLiteral("Aju&stada proporcional")}, m_tamano);
    m_orientacion->button(0)->setChecked(true);
    m_tamano->button(2)->setChecked(true);
    chbSoloImagen = new QCheckBox(QStringLiteral("Imprimir sól&o la imagen"), this);
    chbSoloImagen->setObjectName(QStringLiteral("chbSoloImagen"));
    auto *nota = new QLabel(QStringLiteral("(sin cabecera ni pie)"), this);
    nota->setObjectName(QStringLiteral("LblSoloImagen"));
    ImgPreview = new QLabel(this);
    ImgPreview->setObjectName(QStringLiteral("ImgPreview"));
    ImgPreview->setMinimumSize(160, 160);
    ImgPreview->setFrameShape(QFrame::Box);
    BtnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), this);
    BtnVisualizar->setObjectName(QStringLiteral("BtnVisualizar"));
    BtnVisualizar->setToolTip(QStringLiteral("Visualizar la imagen"));
    BtnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnImprimir->setToolTip(QStringLiteral("Imprimir la imagen"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    // The printer probe is called only when one is installed; otherwise, or when it answers false,
    // both job buttons stay disabled and only Cancelar works.
    const bool hayImpresora = Dialogos_Preview().hayImpresora && Dialogos_Preview().hayImpresora();
    BtnVisualizar->setEnabled(hayImpresora);
    BtnImprimir->setEnabled(hayImpresora);

    auto *formulario = new QFormLayout;
    auto *lblImpresora = new QLabel(QStringLiteral("Impresora:"), this);
    lblImpresora->setObjectName(QStringLiteral("LblImpresora"));
    auto *lblPapel = new QLabel(QStringLiteral("Papel:"), this);
    lblPapel->setObjectName(QStringLiteral("LblPapel"));
    formulario->addRow(lblImpresora, cbImpresora);
    formulario->addRow(lblPapel, cbPapel);
    auto *izquierda = new QVBoxLayout;
    izquierda->addLayout(formulario);
    auto *grupos = new QHBoxLayout;
    grupos->addWidget(rgOrientacion);
    grupos->addWidget(rgTamano);
    izquierda->addLayout(grupos);
    izquierda->addWidget(chbSoloImagen);
    izquierda->addWidget(nota);
    auto *arriba = new QHBoxLayout;
    arriba->addLayout(izquierda, 1);
    arriba->addWidget(ImgPreview);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnVisualizar);
    botones->addWidget(BtnImprimir);
    botones->addWidget(BtnCancelar);
    auto *capas = new QVBoxLayout(this);
    capas->addLayout(arriba);
    capas->addLayout(botones);

    // Only the fit mode changes the thumbnail; orientation, paper and the check box affect the
    // printed page alone, so they trigger no redraw.
    connect(m_tamano, &QButtonGroup::idClicked, this, [this] { actualizarMuestra(); });
    connect(BtnVisualizar, &QPushButton::clicked, this, [this] { Visualizar(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormVerImagenesPrintDlg::leerOpciones()
{
    const tOpcionesImprimirImagen o = Leer_Opciones_Imprimir_Imagen(Opciones().OpcionesImprimirImagenes);
    // Nothing is restored unless window parameters are on and the block was written with valido
    // set; otherwise the controls keep the defaults from crearControles.
    if (!Opciones().ParamVentanas || !o.valido)
        return;
    // Printer and paper are stored as positions, not names; an index beyond the current list is
    // ignored, and a printer list that changed between runs can select whichever printer now holds
    // that position.
    if (o.impresora >= 0 && o.impresora < cbImpresora->count())
        cbImpresora->setCurrentIndex(o.impresora);
    if (o.papel >= 0 && o.papel < cbPapel->count())
        cbPapel->setCurrentIndex(o.papel);
    // Both ids exist because the reader turns the orientation into 0 or 1 and the mode into 0..2,
    // so button() finds a button here.
    m_orientacion->button(o.orientacion)->setChecked(true);
    m_tamano->button(int(o.modo))->setChecked(true);
    chbSoloImagen->setChecked(o.soloImagen);
}

void TFormVerImagenesPrintDlg::guardarOpciones() const
{
    tOpcionesImprimirImagen o;
    o.valido = true;
    // An empty printer list gives -1, which is stored as 0.
    o.impresora = std::max(0, cbImpresora->currentIndex());
    o.papel = cbPapel->currentIndex();
    o.orientacion = quint8(m_orientacion->checkedId() == 1 ? 1 : 0);
    o.modo = modo();
    o.soloImagen = chbSoloImagen->isChecked();
    Escribir_Opciones_Imprimir_Imagen(Opciones().OpcionesImprimirImagenes, o);
}

tModoAjuste TFormVerImagenesPrintDlg::modo() const
{
    const int id = m_tamano->checkedId();
    // With no button checked, checkedId is -1, which is read as proportional.
    return id >= 0 && id <= 2 ? tModoAjuste(id) : tModoAjuste::Proporcional;
}

void TFormVerImagenesPrintDlg::actualizarMuestra()
{
    const QSize caja = ImgPreview->contentsRect().size();
    // A null image or a box with no room yet clears the label instead of painting into an empty
    // pixmap.
    if (m_imagen.isNull() || caja.isEmpty()) {
        ImgPreview->clear();
        return;
    }
    QPixmap muestra(caja);
    muestra.fill(Qt::white);
    QPainter lienzo(&muestra);
    // Same placement as the viewer's panel, in the thumbnail's pixels; real size on a large
    // picture gives a rectangle bigger than the box with a negative corner, which the clip cuts
    // down to the visible centre.
    const QRect destino = Rect_Ajuste(modo(), m_imagen.size(), caja);
    lienzo.setClipRect(QRect(QPoint(0, 0), caja));
    lienzo.drawImage(destino, m_imagen);
    lienzo.end();
    ImgPreview->setPixmap(muestra);
}

void TFormVerImagenesPrintDlg::resizeEvent(QResizeEvent *evento)
{
    tFormBase<QDialog>::resizeEvent(evento);
    // The thumbnail is sized to the label, so it is rebuilt whenever the layout resizes the
    // dialog.
    actualizarMuestra();
}

// A new report on each call, from the held picture and texts and the controls' current values; the
// caller owns it.
std::unique_ptr<TFormVerImagenesQRep> TFormVerImagenesPrintDlg::Crear_Informe() const
{
    auto informe = std::make_unique<TFormVerImagenesQRep>();
    informe->imagen = m_imagen;
    informe->titulo = m_titulo;
    informe->cabecera = m_cabecera;
    informe->pie = m_pie;
    informe->modo = modo();
    informe->papel = Tamano_Papel(cbPapel->currentIndex());
    informe->orientacion = m_orientacion->checkedId() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    informe->soloImagen = chbSoloImagen->isChecked();
    informe->fuente = Aspecto_Ventanas().fuenteImpresion;
    return informe;
}

void TFormVerImagenesPrintDlg::trabajar(const std::function<void()> &trabajo)
{
    // Disabling first keeps a second click from starting another job while this one runs; options
    // are saved before the job, so they persist even when it fails.
    setEnabled(false);
    guardarOpciones();
    try {
        trabajo();
    } catch (...) {
        // Any exception, including the failed printer start thrown by Imprimir, is reported under
        // the dialog's caption, and the dialog stays open.
        Informar_Error_Actual(windowTitle());
    }
    // The page is given a moment before the dialog takes commands again.
    QTimer::singleShot(1000, this, [this] { setEnabled(true); });
}

TFormQRepPreview *TFormVerImagenesPrintDlg::Visualizar()
{
    // Stays null if the job throws before Presentar_Informe returns, so callers must check it; the
    // lambda runs synchronously inside trabajar, which keeps the capture by reference valid.
    TFormQRepPreview *preview = nullptr;
    trabajar([&] {
        preview = Presentar_Informe(Crear_Informe(), this);
        preview->setWindowModality(Qt::WindowModal);
    });
    return preview;
}

void TFormVerImagenesPrintDlg::Imprimir()
{
    trabajar([this] {
        auto informe = Crear_Informe();
        QPrinter impresora(QPrinter::HighResolution);
        // With no printers listed the name is empty, and the printer keeps the one Qt chooses by
        // default.
        if (!cbImpresora->currentText().isEmpty())
            impresora.setPrinterName(cbImpresora->currentText());
        // Full page with the page size taken from the report's first page in millimetres, so the
        // report's coordinates start at the sheet's corner rather than inside the printable
        // margin.
        impresora.setFullPage(true);
        impresora.setDocName(informe->Titulo());
        impresora.setPageSize(QPageSize(informe->Tamano_Pagina_Mm(1), QPageSize::Millimeter));
        QPainter lienzo;
        if (!lienzo.begin(&impresora))
            throw std::runtime_error("The printer could not be started");
        // Printer dots per inch divided by page units per inch (25.4 mm times UnidadesPaginaPorMm)
        // gives dots per report unit, so the report paints in its own units at any printer
        // resolution.
        const double escala = impresora.resolution() / (25.4 * UnidadesPaginaPorMm);
        lienzo.scale(escala, escala);
        informe->Pintar_Pagina(1, lienzo);
    });
}

void Imprimir_Imagen(const QImage &imagen, const QString &titulo, const QString &cabecera,
                     const QString &pie)
{
    // Modal on the stack and with no parent; it returns when the dialog closes and reports nothing
    // back to the caller.
    TFormVerImagenesPrintDlg dialogo(imagen, titulo, cabecera, pie);
    dialogo.exec();
}

} // namespace vandolin

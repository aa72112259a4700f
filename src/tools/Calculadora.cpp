/*
 * Builds the calculator dialog around a tCalculadora. Each keypad button is wired by object name
 * to its key, and keys typed anywhere in the window are caught by an event filter and passed to
 * the same object. After every key, paste or reset, mostrarPaneles copies the calculator's panel
 * texts and hints into the labels, so the calculator object holds all the state. The display's
 * context menu offers copy and paste through the clipboard. Each showing places the window again
 * and resets the send button and its hints.
 */
#include "tools/Calculadora.h"

#include "shell/ComunVentanas.h"
#include "ui_Calculadora.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyle>

namespace vandolin {

namespace {

// Pairs a keypad button's object name in the form with the key it sends.
struct tTeclaBoton
{
    const char *boton;
    TeclaCalculadora tecla;
};

using T = TeclaCalculadora;
// Every name here must match a button in the form, as conectarTeclas looks each one up by name and
// connects to it.
const tTeclaBoton TeclasBotones[] = {
    {"Btn0", T::Cero}, {"Btn1", T::Uno}, {"Btn2", T::Dos}, {"Btn3", T::Tres},
    {"Btn4", T::Cuatro}, {"Btn5", T::Cinco}, {"Btn6", T::Seis}, {"Btn7", T::Siete},
    {"Btn8", T::Ocho}, {"Btn9", T::Nueve}, {"BtnPunto", T::Punto},
    {"BtnSumar", T::Sumar}, {"BtnRestar", T::Restar}, {"BtnMultiplicar", T::Multiplicar},
    {"BtnDividir", T::Dividir}, {"BtnPorcentaje", T::Porcentaje}, {"BtnIgual", T::Igual},
    {"BtnRetroceso", T::Retroceso}, {"BtnSigno", T::Signo}, {"BtnInverso", T::Inverso},
    {"BtnRaiz", T::Raiz}, {"BtnCL", T::BorrarUltimo}, {"BtnCA", T::BorrarTodo},
    {"BtnMS", T::MemoriaGuardar}, {"BtnMR", T::MemoriaRecuperar}, {"BtnMC", T::MemoriaBorrar},
    {"BtnMMas", T::MemoriaSumar}, {"BtnMMenos", T::MemoriaRestar},
    {"BtnMPor", T::MemoriaMultiplicar}, {"BtnMDiv", T::MemoriaDividir},
    {"BtnKS", T::ConstanteGuardar}, {"BtnKR", T::ConstanteRecuperar},
    {"BtnKC", T::ConstanteBorrar}, {"BtnKMas", T::ConstanteSumar},
    {"BtnKMenos", T::ConstanteRestar}, {"BtnKPor", T::ConstanteMultiplicar},
    {"BtnKDiv", T::ConstanteDividir},
};

// A "short|long" hint as the tool tip and the status text.
void ponerPista(QWidget *w, const QString &pista)
{
    // Without a bar the whole text is used for both; "Empty|The calculator memory is empty" gives
    // the tip "Empty" and the longer text in the status bar.
    const int barra = pista.indexOf(QLatin1Char('|'));
    w->setToolTip(barra < 0 ? pista : pista.left(barra));
    w->setStatusTip(barra < 0 ? pista : pista.mid(barra + 1));
}

// Return and the numeric keypad's Enter both count.
bool esIntro(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

TFmCalculadora::TFmCalculadora(QWidget *propietario)
    : tFormBase<QDialog>(propietario, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                          | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFmCalculadora>())
{
    ui->setupUi(this);
    setProperty(PROP_CONTEXTO_AYUDA, ContextoAyudaCalculadora);
    setModal(false);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // fixed dialog border
    Comportamiento()->noRecordarUbicacion = true;      // centred at every showing instead
    connect(ui->BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    conectarTeclas();
    prepararTeclado();
    prepararMenuDisplay();
    // The currency conversion buttons start blank and disabled; only their tool tips are set.
    for (QPushButton *b : {ui->BtnConvMonedaPropia, ui->BtnConvMonedaDivisa}) {
        b->setText(QString());
        b->setEnabled(false);
    }
    ui->BtnConvMonedaPropia->setToolTip(QStringLiteral("Convert to %1").arg(QStringLiteral("local currency")));
    ui->BtnConvMonedaDivisa->setToolTip(QStringLiteral("Convert to %1").arg(QStringLiteral("foreign currency")));
    ui->BtnEnviar->setEnabled(false);
    // Runs after every child widget exists, the display menu included, since it only watches
    // widgets present at that moment.
    vigilarTeclado(this);
    mostrarPaneles();
    Comportamiento()->Completar_Creacion();
}

TFmCalculadora::~TFmCalculadora() = default;

void TFmCalculadora::conectarTeclas()
{
    for (const tTeclaBoton &t : TeclasBotones) {
        auto *boton = findChild<QPushButton *>(QLatin1String(t.boton));
        const TeclaCalculadora tecla = t.tecla;
        // The key is captured by value, so each button sends its own key through Pulsar, which
        // also refreshes the panels.
        connect(boton, &QPushButton::clicked, this, [this, tecla] { Pulsar(tecla); });
    }
}

// Every keypad control takes the window font's face; digits are bold navy.
void TFmCalculadora::prepararTeclado()
{
    // Only the family is copied, so each control keeps its own size and weight.
    for (QWidget *w : ui->PnlTeclado->findChildren<QWidget *>()) {
        QFont f = w->font();
        f.setFamily(font().family());
        w->setFont(f);
    }
    for (int d = 0; d <= 9; ++d) {
        // Digit buttons are found by the names Btn0 to Btn9, the same names as in TeclasBotones.
        auto *boton = findChild<QPushButton *>(QStringLiteral("Btn%1").arg(d));
        QFont f = boton->font();
        f.setBold(true);
        boton->setFont(f);
        QPalette p = boton->palette();
        p.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x80));
        boton->setPalette(p);
    }
    ui->BtnRetroceso->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    ui->BtnEnviar->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->BtnCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
}

void TFmCalculadora::prepararMenuDisplay()
{
    m_menuDisplay = new QMenu(this);
    m_menuDisplay->setObjectName(QStringLiteral("MenuDisplay"));
    QAction *copiar = m_menuDisplay->addAction(QStringLiteral("&Copiar"), this,
                                               &TFmCalculadora::Copiar_Display);
    copiar->setObjectName(QStringLiteral("OpcCopiar"));
    QAction *pegar = m_menuDisplay->addAction(QStringLiteral("&Pegar"), this,
                                              &TFmCalculadora::Pegar_Display);
    pegar->setObjectName(QStringLiteral("OpcPegar"));
    ui->PnlDisplay->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->PnlDisplay, &QWidget::customContextMenuRequested, this,
            [this, copiar](const QPoint &punto) {
                // Copy is enabled at each popup only when the display holds text; Paste stays
                // enabled and Pegar_Display ignores text that is not a number.
                copiar->setEnabled(!m_calculadora.Paneles().display.isEmpty());
                m_menuDisplay->popup(ui->PnlDisplay->mapToGlobal(punto));
            });
}

// Keys are seen before any control of the window gets them.
void TFmCalculadora::vigilarTeclado(QObject *objeto)
{
    // Only the window and the widgets existing now are watched; a widget added later would not
    // pass its keys to the calculator.
    objeto->installEventFilter(this);
    for (QWidget *w : objeto->findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TFmCalculadora::Pulsar(TeclaCalculadora tecla)
{
    m_calculadora.Pulsar(tecla);
    mostrarPaneles();
}

void TFmCalculadora::Copiar_Display()
{
    const QString texto = m_calculadora.Paneles().display;
    // The display text is copied as shown, with the locale's decimal separator.
    if (!texto.isEmpty())
        QGuiApplication::clipboard()->setText(texto);
}

void TFmCalculadora::Pegar_Display()
{
    const QMimeData *datos = QGuiApplication::clipboard()->mimeData();
    // The panels are refreshed only when the clipboard text was accepted as a number.
    if (datos && datos->hasText() && m_calculadora.Pegar(datos->text()))
        mostrarPaneles();
}

void TFmCalculadora::Reiniciar()
{
    m_calculadora.Reiniciar();
    mostrarPaneles();
}

bool TFmCalculadora::eventFilter(QObject *objeto, QEvent *evento)
{
    // Every key press in any watched widget goes to teclaPulsada, and its result decides whether
    // that widget still sees the key.
    if (evento->type() == QEvent::KeyPress)
        return teclaPulsada(static_cast<QKeyEvent *>(evento));
    if (evento->type() == QEvent::KeyRelease) {
        auto *e = static_cast<QKeyEvent *>(evento);
        // Enter acts on release and auto-repeat is skipped, so holding Enter gives one = only. Its
        // press was consumed by teclaPulsada, so it never reaches the focused button or the
        // dialog's default button.
        if (esIntro(e) && !e->isAutoRepeat()) {
            Pulsar(TeclaCalculadora::Igual);
            return true;
        }
    }
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

// Typed characters go to the calculator and are consumed; Enter waits for its release.  Escape,
// Tab and the shortcuts with Ctrl or Alt keep their usual meaning.
bool TFmCalculadora::teclaPulsada(QKeyEvent *e)
{
    // Shortcuts pass through untouched. Shift and the keypad modifier are not in the list, so
    // characters such as + and * typed with Shift, and keys on the numeric keypad, still reach the
    // calculator.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (esIntro(e))
        return true;
    // Backspace's text is not printable, so it is handled before the print check would let it
    // pass.
    if (e->key() == Qt::Key_Backspace) {
        Pulsar(TeclaCalculadora::Retroceso);
        return true;
    }
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab
        || e->text().isEmpty() || !e->text().at(0).isPrint())
        return false;
    // Only the first character counts; printable characters that Teclear does not map are still
    // consumed and do nothing.
    m_calculadora.Teclear(e->text().at(0));
    mostrarPaneles();
    return true;
}

void TFmCalculadora::showEvent(QShowEvent *evento)
{
    // The base handling runs first, then the window is placed again at every showing, since
    // remembering its place is turned off.
    tFormBase<QDialog>::showEvent(evento);
    Colocar_Ventana(this, 0);
    // The send button is disabled and both buttons' hints are cleared on every showing.
    ui->BtnEnviar->setEnabled(false);
    for (QPushButton *b : {ui->BtnEnviar, ui->BtnCancelar}) {
        b->setToolTip(QString());
        b->setStatusTip(QString());
    }
}

void TFmCalculadora::mostrarPaneles()
{
    // Called after every change of the calculator; the labels hold no state of their own.
    const tPanelesCalculadora &p = m_calculadora.Paneles();
    ui->PnlOperando1->setText(p.operando1);
    ui->PnlOperacion->setText(p.operacion);
    ui->PnlOperando2->setText(p.operando2);
    ui->PnlDisplay->setText(p.display);
    ui->PnlOperacionNueva->setText(p.operacionNueva);
    ui->PnlMemoria->setText(p.memoria);
    ui->PnlConstante->setText(p.constante);
    ponerPista(ui->PnlMemoria, p.pistaMemoria);
    ponerPista(ui->PnlConstante, p.pistaConstante);
}

} // namespace vandolin

/*
 * A month grid widget (tCalendario2000) and a modal date-picking dialog (TFmCalendario) built
 * around it. The grid rebuilds every cell whenever the shown month, the first weekday or the
 * holiday colour changes, then moves its current cell to the held date. A guard flag keeps these
 * programmatic cell moves from coming back as user choices. In the dialog, the step buttons, the
 * today button and the drop-down month and year lists all end in Fijar_Fecha, which passes the
 * date to the grid and refreshes the long-date label. An event filter on every child widget opens
 * a list on its button's shortcut letter and makes an open list take its keyboard choice when it
 * loses the focus.
 */
#include "tools/Calendario.h"

#include "shell/Comun.h"
#include "tools/CalendarioCore.h"
#include "tools/RepButton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandolin {

namespace {

// Data role that marks today's cell; rellenar sets it and the delegate reads it. Starting above
// Qt::UserRole keeps it clear of Qt's own roles.
constexpr int RolHoy = Qt::UserRole + 1;
const QColor ColorCabecera(0xE7, 0xE7, 0xE7);

// The platform's drawing of each cell, with today's cell circled in red.
class tDelegadoCalendario : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The platform drawing comes first and the circle goes on top. save/restore stops the pen and
    // brush from leaking into the next cell painted with the same painter, and the 1-pixel inset
    // keeps the 2-pixel pen inside the cell.
    void paint(QPainter *lienzo, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override
    {
        QStyledItemDelegate::paint(lienzo, opcion, indice);
        if (!indice.data(RolHoy).toBool())
            return;
        lienzo->save();
        lienzo->setRenderHint(QPainter::Antialiasing);
        lienzo->setPen(QPen(Qt::red, 2));
        lienzo->setBrush(Qt::NoBrush);
        lienzo->drawEllipse(QRectF(opcion.rect).adjusted(1, 1, -1, -1));
        lienzo->restore();
    }
};

// A "short|long" hint as the tool tip and the status text.
void ponerPista(QWidget *w, const QString &pista)
{
    // For example, "Año anterior" has no bar and becomes both texts, while "Mes|Cambiar el mes"
    // gives the tool tip "Mes" and the status text "Cambiar el mes".
    const int barra = pista.indexOf(QLatin1Char('|'));
    w->setToolTip(barra < 0 ? pista : pista.left(barra));
    w->setStatusTip(barra < 0 ? pista : pista.mid(barra + 1));
}

// Only dia 0 needs mapping: 0 becomes Qt's 7, and 1 to 6 already match Qt's Monday to Saturday.
QString nombreDiaCorto(int dia)
{
    // 0 Sunday ... 6 Saturday; Qt numbers 1 Monday ... 7 Sunday.
    return Valores_Locale().locale.dayName(dia == 0 ? 7 : dia, QLocale::ShortFormat);
}

} // namespace

// ---- the grid ---------------------------------------------------------------------------------

tCalendario2000::tCalendario2000(QWidget *padre)
    : QTableWidget(FilasSemanasCalendario, 7, padre)
    , m_primerDia(Valores_Locale().primerDiaSemana)
{
    setItemDelegate(new tDelegadoCalendario(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; "
                                                     "font-weight: normal; border: none; }")
                                          .arg(ColorCabecera.name()));
    // Seven 34-pixel columns wide; six 24-pixel rows plus 24 pixels for the header row.
    setMinimumSize(7 * 34, 6 * 24 + 24);
    // Only the new cell matters; the previous row and column are ignored.
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int fila, int columna, int, int) { celdaActualCambiada(fila, columna); });
    // m_fecha must be set before rellenar, because the shown year and month are taken from it.
    m_fecha = QDate::currentDate();
    rellenar();
    marcarFecha();
}

// Invalid dates are ignored, and the grid is rebuilt only when the month or year changes. The
// signal fires only for a different date, so setting the same date again re-marks the cell
// silently.
void tCalendario2000::Fijar_Fecha(const QDate &fecha)
{
    if (!fecha.isValid())
        return;
    const bool cambia = fecha != m_fecha;
    m_fecha = fecha;
    if (fecha.year() != m_anioMostrado || fecha.month() != m_mesMostrado)
        rellenar();
    marcarFecha();
    if (cambia)
        emit fechaCambiada(m_fecha);
}

// The colour is applied only while cells are built, so the whole grid is rebuilt.
void tCalendario2000::Fijar_ColorFontFiesta(const QColor &color)
{
    m_colorFiesta = color;
    rellenar();
    marcarFecha();
}

void tCalendario2000::Fijar_MarcarDiaSelec(bool valor)
{
    m_marcarSeleccion = valor;
    marcarFecha();
}

// Any integer is brought into 0..6: -1 gives ((-1 % 7) + 7) % 7 = 6, and 8 gives 1.
void tCalendario2000::Fijar_Primer_Dia_Semana(int dia)
{
    m_primerDia = ((dia % 7) + 7) % 7;
    rellenar();
    marcarFecha();
}

int tCalendario2000::Dia_De_Celda(int fila, int columna) const
{
    // Gives 0 for cells outside the shown month; rellenar and celdaActualCambiada treat 0 as an
    // empty cell.
    return vandolin::Dia_De_Celda(m_anioMostrado, m_mesMostrado, {fila, columna}, m_primerDia);
}

QModelIndex tCalendario2000::Indice_Del_Dia(int dia) const
{
    const tCeldaCalendario celda = Celda_Del_Dia(m_anioMostrado, m_mesMostrado, dia, m_primerDia);
    // An invalid index when the day has no cell in the shown month.
    return celda.valida() ? model()->index(celda.fila, celda.columna) : QModelIndex();
}

QModelIndex tCalendario2000::Indice_Hoy() const
{
    const QDate hoy = QDate::currentDate();
    // Today gets a cell only while its own month is shown.
    if (hoy.year() != m_anioMostrado || hoy.month() != m_mesMostrado)
        return QModelIndex();
    return Indice_Del_Dia(hoy.day());
}

void tCalendario2000::rellenar()
{
    // The guard stays on while cells are replaced, so any currentCellChanged this causes is not
    // taken as a user choice.
    m_rellenando = true;
    m_anioMostrado = m_fecha.year();
    m_mesMostrado = m_fecha.month();
    QStringList cabecera;
    for (int c = 0; c < 7; ++c)
        cabecera << nombreDiaCorto((m_primerDia + c) % 7);
    setHorizontalHeaderLabels(cabecera);
    // Only the Sunday column gets the holiday colour.
    const int domingo = Columna_Domingo(m_primerDia);
    const QDate hoy = QDate::currentDate();
    for (int fila = 0; fila < rowCount(); ++fila) {
        for (int columna = 0; columna < 7; ++columna) {
            const int dia = Dia_De_Celda(fila, columna);
            auto *item = new QTableWidgetItem(dia ? QString::number(dia) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            // Empty cells can be neither clicked nor reached with the keys.
            item->setFlags(dia ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
            if (dia && columna == domingo)
                item->setForeground(m_colorFiesta);
            // dia is tested first so no QDate is built for day 0; only the cell equal to today's
            // date is flagged.
            item->setData(RolHoy, dia && QDate(m_anioMostrado, m_mesMostrado, dia) == hoy);
            setItem(fila, columna, item);
        }
    }
    m_rellenando = false;
}

void tCalendario2000::marcarFecha()
{
    // A day with no cell in the shown month leaves the grid untouched.
    const QModelIndex indice = Indice_Del_Dia(m_fecha.day());
    if (!indice.isValid())
        return;
    m_rellenando = true;
    // With marking on, the cell is selected as well as made current. Otherwise the selection is
    // cleared and the cell becomes current with NoUpdate, so nothing is highlighted. The guard
    // keeps either move from calling Fijar_Fecha again.
    if (m_marcarSeleccion) {
        setCurrentCell(indice.row(), indice.column());
    } else {
        clearSelection();
        setCurrentCell(indice.row(), indice.column(), QItemSelectionModel::NoUpdate);
    }
    m_rellenando = false;
}

void tCalendario2000::celdaActualCambiada(int fila, int columna)
{
    // Moves made by rellenar or marcarFecha are skipped; only mouse and key moves reach
    // Fijar_Fecha.
    if (m_rellenando)
        return;
    const int dia = Dia_De_Celda(fila, columna);
    if (dia)
        Fijar_Fecha(QDate(m_anioMostrado, m_mesMostrado, dia));
}

void tCalendario2000::mouseDoubleClickEvent(QMouseEvent *evento)
{
    // The base handler runs first so the clicked cell is already current. Only cells holding a day
    // emit diaActivado, which the dialog wires to Aceptar.
    QTableWidget::mouseDoubleClickEvent(evento);
    const QModelIndex indice = indexAt(evento->position().toPoint());
    if (indice.isValid() && Dia_De_Celda(indice.row(), indice.column()))
        emit diaActivado();
}

// ---- the dialog -------------------------------------------------------------------------------

TFmCalendario::TFmCalendario(QWidget *propietario)
    : tFormBase<QDialog>(propietario ? propietario : QApplication::activeWindow(),
                         Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The owner falls back to the active window. Widgets are created before conectar and
    // vigilarTeclado so that both reach every child. Completar_Creacion runs last, after the
    // behaviour flags are set.
    setObjectName(QStringLiteral("FmCalendario"));
    setWindowTitle(QStringLiteral("Seleccionar una fecha"));
    setModal(true);
    crearComponentes();
    conectar();
    Comportamiento()->noRecordarUbicacion = true;
    Comportamiento()->centradaEnPantalla = true;
    vigilarTeclado(this);
    mostrarFechaLarga(m_calendario->Fecha());
    mostrarHoy();
    Comportamiento()->Completar_Creacion();
}

void TFmCalendario::crearComponentes()
{
    auto *principal = new QVBoxLayout(this);
    // SetFixedSize locks the dialog to its layout's size hint, so it cannot be resized.
    principal->setSizeConstraint(QLayout::SetFixedSize);

    m_panelFecha = new QFrame(this);
    m_panelFecha->setObjectName(QStringLiteral("PnlFecha"));
    // Without auto-fill the palette's navy Window colour would not be painted behind the label.
    m_panelFecha->setAutoFillBackground(true);
    QPalette paleta = m_panelFecha->palette();
    paleta.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    m_panelFecha->setPalette(paleta);
    auto *capaPanel = new QHBoxLayout(m_panelFecha);
    m_lblFecha = new QLabel(m_panelFecha);
    m_lblFecha->setObjectName(QStringLiteral("LblFecha"));
    m_lblFecha->setAlignment(Qt::AlignCenter);
    capaPanel->addWidget(m_lblFecha);
    principal->addWidget(m_panelFecha);

    // Builds an auto-repeating step button: arrow buttons when no text is given, text buttons
    // otherwise. NoFocus keeps the keyboard focus on the grid while the button is clicked.
    auto paso = [this](const char *nombre, Qt::ArrowType flecha, const QString &texto, const QString &pista) {
        auto *b = new tRepButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        if (texto.isEmpty())
            b->setArrowType(flecha);
        else
            b->setText(texto);
        b->setFocusPolicy(Qt::NoFocus);
        b->Fijar_Repeticion(true);
        b->Fijar_RepeatPause(100);
        ponerPista(b, pista);
        return b;
    };
    // The checked state of these toggle buttons decides whether their list is shown; see the
    // toggled handlers in conectar.
    auto conmutador = [this](const char *nombre, const QString &texto, const QString &pista) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(texto);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ponerPista(b, pista);
        return b;
    };
    m_btnAnoAnt = paso("BtnAnoAnt", Qt::NoArrow, QStringLiteral("<<"), QStringLiteral("Año anterior"));
    m_btnMesAnt = paso("BtnMesAnt", Qt::LeftArrow, QString(), QStringLiteral("Mes anterior"));
    // The character after '&' is what Letra_Atajo reads in teclaSoltada to open the list on that
    // key.
    m_btnMes = conmutador("BtnMes", QStringLiteral("&Mes"), QStringLiteral("Cambiar el mes"));
    m_btnAnio = conmutador("BtnAnio", QStringLiteral("Añ&o"), QStringLiteral("Cambiar el año"));
    m_btnMesSig = paso("BtnMesSig", Qt::RightArrow, QString(), QStringLiteral("Mes siguiente"));
    m_btnAnoSig = paso("BtnAnoSig", Qt::NoArrow, QStringLiteral(">>"), QStringLiteral("Año siguiente"));
    auto *fila = new QHBoxLayout;
    fila->addWidget(m_btnAnoAnt);
    fila->addWidget(m_btnMesAnt);
    fila->addStretch();
    fila->addWidget(m_btnMes);
    fila->addWidget(m_btnAnio);
    fila->addStretch();
    fila->addWidget(m_btnMesSig);
    fila->addWidget(m_btnAnoSig);
    principal->addLayout(fila);

    m_calendario = new tCalendario2000(this);
    m_calendario->setObjectName(QStringLiteral("Calendario"));
    m_calendario->Fijar_ColorFontFiesta(Qt::red);
    m_calendario->Fijar_MarcarDiaSelec(true);
    principal->addWidget(m_calendario);

    m_btnFechaHoy = new QPushButton(this);
    m_btnFechaHoy->setObjectName(QStringLiteral("BtnFechaHoy"));
    // Neither focusable nor auto-default, so Enter still reaches Aceptar, the default button.
    m_btnFechaHoy->setFocusPolicy(Qt::NoFocus);
    m_btnFechaHoy->setAutoDefault(false);
    ponerPista(m_btnFechaHoy, QStringLiteral("Seleccionar la fecha de hoy"));
    principal->addWidget(m_btnFechaHoy);

    m_btnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_btnAceptar->setDefault(true);
    m_btnAceptar->setEnabled(true);
    m_btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    m_btnCancelar->setAutoDefault(false);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(m_btnAceptar);
    botones->addWidget(m_btnCancelar);
    principal->addLayout(botones);

    // The lists drop over the grid, below their buttons; they are placed when shown.
    m_lbMeses = new QListWidget(this);
    m_lbMeses->setObjectName(QStringLiteral("lbMeses"));
    for (int mes = 1; mes <= 12; ++mes)
        m_lbMeses->addItem(Capitalizar(Valores_Locale().locale.monthName(mes, QLocale::LongFormat)));
    m_lbAnios = new QListWidget(this);
    m_lbAnios->setObjectName(QStringLiteral("lbAnios"));
    // Row r holds the year AnioMinimoCalendario + r; tomarAnio and the year toggle handler rely on
    // this mapping.
    for (int anio = AnioMinimoCalendario; anio <= AnioMaximoCalendario; ++anio)
        m_lbAnios->addItem(QString::number(anio));
    // Both lists stay hidden until toggled. No horizontal bar is needed because mostrarLista makes
    // each list wide enough for its text.
    for (QListWidget *lista : {m_lbMeses, m_lbAnios}) {
        lista->hide();
        lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void TFmCalendario::conectar()
{
    connect(m_calendario, &tCalendario2000::fechaCambiada, this, &TFmCalendario::mostrarFechaLarga);
    // A double-click on a day goes through the same path as pressing Aceptar.
    connect(m_calendario, &tCalendario2000::diaActivado, m_btnAceptar, &QPushButton::click);
    connect(m_btnMesAnt, &QToolButton::clicked, this, [this] { Paso_Mes(-1); });
    connect(m_btnMesSig, &QToolButton::clicked, this, [this] { Paso_Mes(1); });
    connect(m_btnAnoAnt, &QToolButton::clicked, this, [this] { Paso_Anio(-1); });
    connect(m_btnAnoSig, &QToolButton::clicked, this, [this] { Paso_Anio(1); });
    connect(m_btnFechaHoy, &QPushButton::clicked, this, &TFmCalendario::Ir_A_Hoy);
    // Checking one toggle unchecks the other, which fires its own toggled(false) and hides its
    // list, so at most one list is open. The current month gives the row, month - 1.
    connect(m_btnMes, &QToolButton::toggled, this, [this](bool abajo) {
        if (abajo)
            m_btnAnio->setChecked(false);
        mostrarLista(m_lbMeses, m_btnMes, Fecha().month() - 1, abajo);
    });
    connect(m_btnAnio, &QToolButton::toggled, this, [this](bool abajo) {
        if (abajo)
            m_btnMes->setChecked(false);
        // A year outside the list's range gives a row that mostrarLista turns into no current row.
        mostrarLista(m_lbAnios, m_btnAnio, Fecha().year() - AnioMinimoCalendario, abajo);
    });
    connect(m_lbMeses, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { tomarMes(m_lbMeses->row(item)); });
    connect(m_lbAnios, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { tomarAnio(m_lbAnios->row(item)); });
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFmCalendario::aceptar);
    connect(m_btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QDate TFmCalendario::Fecha() const { return m_calendario->Fecha(); }

void TFmCalendario::Fijar_Fecha(const QDate &fecha)
{
    m_calendario->Fijar_Fecha(fecha);
    // The label is refreshed here as well, because fechaCambiada fires only when the grid's date
    // actually changes.
    mostrarFechaLarga(m_calendario->Fecha());
}

void TFmCalendario::Paso_Mes(int meses)
{
    // Any open list is closed first so it does not stay over a month it no longer matches.
    Cerrar_Listas();
    Fijar_Fecha(Sumar_Meses_Calendario(Fecha(), meses));
}

void TFmCalendario::Paso_Anio(int anios)
{
    Cerrar_Listas();
    Fijar_Fecha(Sumar_Anios_Calendario(Fecha(), anios));
}

void TFmCalendario::Ir_A_Hoy()
{
    Cerrar_Listas();
    Fijar_Fecha(QDate::currentDate());
}

// Only the button state is set; the toggled handler shows or hides the list.
void TFmCalendario::Mostrar_Lista_Meses(bool mostrar) { m_btnMes->setChecked(mostrar); }

void TFmCalendario::Mostrar_Lista_Anios(bool mostrar) { m_btnAnio->setChecked(mostrar); }

void TFmCalendario::Cerrar_Listas()
{
    m_btnMes->setChecked(false);
    m_btnAnio->setChecked(false);
}

void TFmCalendario::mostrarLista(QListWidget *lista, QToolButton *boton, int fila, bool mostrar)
{
    if (!mostrar) {
        // Before hiding, the list's focus is handed back to the grid, so the keys keep working.
        const bool teniaFoco = lista->hasFocus();
        lista->hide();
        if (teniaFoco)
            m_calendario->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A row outside the list leaves it with no current item.
    lista->setCurrentRow(fila >= 0 && fila < lista->count() ? fila : -1);
    // Twelve and a half items tall: twelve whole items show.
    const int alto = qRound(lista->sizeHintForRow(0) * 12.5) + 2 * lista->frameWidth();
    // The width is the widest of: the content plus frames, the scroll bar and 4 pixels; or the
    // button's own width. Height example: a 20-pixel row and a 1-pixel frame give qRound(250) + 2
    // = 252.
    const int ancho = qMax(lista->sizeHintForColumn(0) + 2 * lista->frameWidth()
                               + lista->verticalScrollBar()->sizeHint().width() + 4,
                           boton->width());
    // The button's bottom-left corner in dialog coordinates; raise keeps the list above the grid.
    const QPoint bajoBoton = boton->mapTo(this, QPoint(0, boton->height()));
    lista->setGeometry(bajoBoton.x(), bajoBoton.y(), ancho, alto);
    lista->show();
    lista->raise();
    if (lista->currentItem())
        lista->scrollToItem(lista->currentItem(), QAbstractItemView::PositionAtCenter);
    lista->setFocus(Qt::OtherFocusReason);
}

void TFmCalendario::tomarMes(int fila)
{
    // Row -1 (nothing chosen) keeps the date. Unchecking afterwards fires toggled(false), which
    // hides the list.
    if (fila >= 0 && fila < 12)
        Fijar_Fecha(Fecha_En_Mes(Fecha(), fila + 1));
    m_btnMes->setChecked(false);
}

void TFmCalendario::tomarAnio(int fila)
{
    // Like tomarMes, but bounded by the list's length because the year range is not fixed here.
    if (fila >= 0 && fila < m_lbAnios->count())
        Fijar_Fecha(Fecha_En_Anio(Fecha(), AnioMinimoCalendario + fila));
    m_btnAnio->setChecked(false);
}

bool TFmCalendario::teclaSoltada(int tecla)
{
    const QChar letraMes = Letra_Atajo(m_btnMes->text());
    const QChar letraAnio = Letra_Atajo(m_btnAnio->text());
    // A shortcut letter opens its list only while that list is hidden; returning true lets the
    // filter consume the key.
    if (!letraMes.isNull() && tecla == letraMes.unicode() && !m_lbMeses->isVisible()) {
        Mostrar_Lista_Meses(true);
        return true;
    }
    if (!letraAnio.isNull() && tecla == letraAnio.unicode() && !m_lbAnios->isVisible()) {
        Mostrar_Lista_Anios(true);
        return true;
    }
    return false;
}

void TFmCalendario::aceptar()
{
    // Moving the focus first lets a list in use take its choice as it loses the focus.
    m_btnAceptar->setFocus(Qt::OtherFocusReason);
    // accept runs only if the focus really reached the button.
    if (focusWidget() == m_btnAceptar)
        accept();
}

void TFmCalendario::mostrarFechaLarga(const QDate &fecha)
{
    // Midnight is added only to build the QDateTime that Fecha_Larga takes.
    m_lblFecha->setText(Fecha_Larga(QDateTime(fecha, QTime(0, 0))));
}

void TFmCalendario::mostrarHoy()
{
    // Called again on show and on activation, so the text follows the current day while the dialog
    // lives.
    m_btnFechaHoy->setText(QStringLiteral("Today's date: %1")
                               .arg(QDate::currentDate().toString(Valores_Locale().formatoFechaQt)));
}

void TFmCalendario::vigilarTeclado(QObject *objeto)
{
    // Recursive: every widget below the dialog gets the filter. Widgets added later are not
    // covered.
    objeto->installEventFilter(this);
    for (QObject *hijo : objeto->children())
        if (hijo->isWidgetType())
            vigilarTeclado(hijo);
}

bool TFmCalendario::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyRelease) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        // Only plain, non-repeated key releases count, so Alt and Ctrl shortcuts still work as
        // usual.
        const bool conModificador = tecla->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
        if (!tecla->isAutoRepeat() && !conModificador && teclaSoltada(tecla->key()))
            return true;
    } else if (evento->type() == QEvent::FocusOut && (objeto == m_lbMeses || objeto == m_lbAnios)) {
        const Qt::FocusReason razon = static_cast<QFocusEvent *>(evento)->reason();
        const bool mes = objeto == m_lbMeses;
        QToolButton *boton = mes ? m_btnMes : m_btnAnio;
        // A list left while open takes the item chosen with the keys; switching to another
        // program or a menu does not leave it.
        if (boton->isChecked() && razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason) {
            QListWidget *lista = mes ? m_lbMeses : m_lbAnios;
            mes ? tomarMes(lista->currentRow()) : tomarAnio(lista->currentRow());
            // The deferred step runs after the focus change has settled. QPointer skips it if the
            // dialog has gone, and the isVisible test skips it once hidden. Focus that landed on a
            // push button such as Aceptar stays there; anywhere else it returns to the grid.
            QPointer<TFmCalendario> yo(this);
            QTimer::singleShot(0, this, [yo] {
                if (!yo || !yo->isVisible())
                    return;
                const QWidget *foco = yo->focusWidget();
                if (!foco || !foco->inherits("QPushButton"))
                    yo->m_calendario->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    // Every event, consumed or not here, still reaches the base form's filter unless a key was
    // taken above.
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

void TFmCalendario::showEvent(QShowEvent *evento)
{
    // Styling runs after the base show. The toggle buttons become bold in the highlight colour,
    // the grid's day numbers bold but its header normal, and the date label bold yellow on the
    // navy panel. The grid then takes the focus.
    tFormBase<QDialog>::showEvent(evento);
    const QColor resaltado = Aspecto_Ventanas().colorTextoResaltado;
    for (QToolButton *b : {m_btnMes, m_btnAnio}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, resaltado);
        b->setPalette(p);
    }
    QFont fuenteGrid = m_calendario->font();
    fuenteGrid.setBold(true);
    m_calendario->setFont(fuenteGrid);
    fuenteGrid.setBold(false);
    m_calendario->horizontalHeader()->setFont(fuenteGrid);
    QFont fuenteFecha = m_lblFecha->font();
    fuenteFecha.setBold(true);
    m_lblFecha->setFont(fuenteFecha);
    QPalette p = m_lblFecha->palette();
    p.setColor(QPalette::WindowText, Qt::yellow);
    m_lblFecha->setPalette(p);
    mostrarHoy();
    m_calendario->setFocus(Qt::OtherFocusReason);
}

void TFmCalendario::changeEvent(QEvent *evento)
{
    tFormBase<QDialog>::changeEvent(evento);
    // Refreshing on each activation keeps the today button correct after the day changes while the
    // dialog is open.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow())
        mostrarHoy();
}

} // namespace vandolin

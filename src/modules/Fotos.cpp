/*
 * Implements the photo album window: a module window on the Diary's fields whose hidden grid model
 * feeds a card view of dates and thumbnails. The constructor builds, in order, the Diary's
 * information panel with an extra basic page, the card view with its toolbar, and the pet,
 * event-type, year and text filters. The filters are folded into the data set's module filter and
 * reapplied through the data module. The card view and the model's current row follow each other,
 * with m_siguiendo stopping the echo. The column and row counts size the cards, and the window's
 * state is read from and written to a byte block at fixed offsets in the options.
 */
#include "modules/Fotos.h"

#include "data/ConexionBd.h"
#include "data/Dialecto.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "grids/ImprimirFichas.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"
#include "media/VistaHojaCalc.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/ComunVentanas.h"
#include "shell/Excepcion.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace vandolin {

// Column counts below 1 count as 1. Example: width 900 and 3 columns give 900/3 = 300, minus
// SangriaFichas, minus (30-3)/3 = 9.
int Ancho_Ficha_Fotos(int ancho, int columnas)
{
    const int c = qMax(1, columnas);
    return ancho / c - SangriaFichas - (30 - c) / c;
}

// Example: height 600 and 2 rows give 300 - 25/2 (12) - 2 - 7 = 279; row counts below 1 count as
// 1.
int Alto_Imagen_Fotos(int alto, int filas)
{
    const int r = qMax(1, filas);
    return alto / r - 25 / r - r - 7;
}

// Returns -1 for an empty list, which irAFila ignores. Example with 20 rows and 6 per page:
// forward from 14 goes to min(20, 19) = 19; from 18, already on the last page (18/6 == 19/6 == 3),
// it stays at 18. Backward from 10 goes to 4, and from 4 (inside the first page) it stays at 4.
int Fila_Pagina_Fotos(int actual, int total, int porPagina, bool adelante)
{
    if (total <= 0)
        return -1;
    const int pagina = qMax(1, porPagina);
    const int fila = qBound(0, actual, total - 1);
    if (adelante)
        return fila / pagina == (total - 1) / pagina ? fila : qMin(fila + pagina, total - 1);
    return fila < pagina ? fila : fila - pagina;
}

QString Hint_Foto(const QString &mascota, const QString &fecha, const QString &descripcion, const QString &notas)
{
    // The pet and the date are separated by four spaces; the notes follow a dashed line, and only
    // when they are not empty.
    QString hint = mascota + QStringLiteral("    ") + fecha + QLatin1Char('\n') + descripcion;
    if (!notas.isEmpty())
        hint += QStringLiteral("\n---------------\n") + notas;
    return hint;
}

QString Filtro_Modulo_Diario(const tDialecto &dialecto, qint64 mascota, qint64 grupo, int anio, const QString &texto)
{
    // The name part comes joined already; its parentheses are put back by the join.
    QString nombre = Filtro_Modulo_Nombre(TFormModuloDatos::Campo_Nombre(Funcion::Diario), texto);
    if (!nombre.isEmpty())
        nombre = nombre.mid(1, nombre.size() - 2);
    // A filter with no choice (key 0 or less, year 0) adds an empty part, and the year is compared
    // with the dialect's year extraction from Fecha.
    return Unir_Filtro_Modulo(
        {mascota > 0 ? QStringLiteral("pMascota = %1").arg(mascota) : QString(),
         grupo > 0 ? QStringLiteral("pGrupo = %1").arg(grupo) : QString(),
         anio > 0 ? QStringLiteral("%1 = %2").arg(dialecto.Extraer_Anio(QStringLiteral("Fecha"))).arg(anio) : QString(),
         nombre});
}

// ---------------------------------------------------------------------------------------------

QImage tCacheMiniaturas::Miniatura(qint64 clave, const QByteArray &bytes, const QSize &tamano)
{
    // Empty bytes or an empty size give a null image, and nothing is cached.
    if (bytes.isEmpty() || tamano.isEmpty())
        return {};
    // The record, the size drawn and a fingerprint of the bytes: a changed picture is new.
    const QByteArray nombre = QByteArray::number(clave) + '/' + QByteArray::number(tamano.width()) + 'x'
                              + QByteArray::number(tamano.height()) + '/' + QByteArray::number(bytes.size()) + '/'
                              + QByteArray::number(qHash(QByteArrayView(bytes).first(qMin<qsizetype>(bytes.size(), 4096))));
    // A cache hit returns a copy of the stored image without decoding.
    if (QImage *guardada = m_cache.object(nombre))
        return *guardada;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    // Orientation metadata in the file is applied while reading.
    lector.setAutoTransform(true);
    const QSize original = lector.size();
    // Large pictures are only scaled down, never enlarged, keeping their proportions: 4000x3000
    // drawn into 200x200 is read at 200x150.
    if (original.isValid() && (original.width() > tamano.width() || original.height() > tamano.height()))
        lector.setScaledSize(original.scaled(tamano, Qt::KeepAspectRatio));
    QImage imagen = lector.read();
    // The counter also counts decodes that fail.
    ++m_decodificadas;
    if (imagen.isNull())
        return {};
    // The cache takes ownership of the copy, at a cost of its size in KiB plus one: an image of
    // 120000 bytes costs 118.
    m_cache.insert(nombre, new QImage(imagen), int(imagen.sizeInBytes() / 1024) + 1);
    return imagen;
}

void tDelegadoMiniatura::paint(QPainter *pintor, const QStyleOptionViewItem &opcion, const QModelIndex &indice) const
{
    // The picture's bytes and the record key come from the model's custom roles.
    const QByteArray bytes = indice.data(RolImagen).toByteArray();
    const QImage imagen = m_cache.Miniatura(indice.data(RolClave).toLongLong(), bytes, opcion.rect.size());
    Pintar_Imagen(pintor, opcion.rect, imagen);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The fields of the album's records: those of the Diary, which the information panel shows; the
// cards show the date and the picture, the pet, description and notes feed the hint.
QVector<tColumnaLista> Columnas_Fotos()
{
    QVector<tColumnaLista> columnas;
    // Only the fields are named here; each column keeps the defaults of tColumnaLista.
    for (const char *campo : {"Fecha", "Imagen", "sMascota", "sNombre", "sEdad", "sGrupo", "sContacto", "mVinculo",
                              "Entero", "Real", "Moneda", "mNotas", "sTranscurrido", "FechaModif", "sModificadoPor",
                              "FechaCreacion", "sCreadoPor"})
        columnas.append({QString::fromLatin1(campo)});
    return columnas;
}

// The fields under the picture of a printed card.
const char *const CamposFichaImpresa[] = {"sMascota", "sNombre", "sGrupo"};

// The year filter offers these years, inclusive.
constexpr int PrimerAnio = 1900, UltimoAnio = 2099;
// The delay, in milliseconds, from the last change of the text filter to its application.
constexpr int RetardoFiltroTexto = 500;
// Both the text box's maximum length and the width of the text stored in the state block.
constexpr int LargoFiltroTexto = 50;

// Where the window's state lies in the rest of its settings block.
namespace Estado {
constexpr int BarraVisible = 0;   // bool
constexpr int Mascota = 1;        // int32, -1 none
constexpr int Anio = 5;           // int16 index in the year list, -1 none
constexpr int Texto = 7;          // text[50]
constexpr int Grupo = 58;         // int32, -1 none
constexpr int Columnas = 62;      // byte
constexpr int Filas = 63;         // byte
} // namespace Estado

qint64 Clave_Lista(const QComboBox *lista)
{
    // Index 0 is the blank "no filter" entry, which gives -1.
    return lista->currentIndex() > 0 ? lista->currentData().toLongLong() : -1;
}

void Elegir_Clave(QComboBox *lista, qint64 clave)
{
    // A key of zero or less, a key not in the list, or a match on the blank entry all select the
    // blank entry.
    const int i = clave > 0 ? lista->findData(clave) : -1;
    lista->setCurrentIndex(i > 0 ? i : 0);
}

int Numero_Lista(const QComboBox *lista, int defecto)
{
    bool ok = false;
    // Text that is not a number gives the default.
    const int n = lista->currentText().toInt(&ok);
    return ok ? n : defecto;
}

} // namespace

TFormFotos::TFormFotos(QWidget *propietario) : tFormModulo(propietario, Funcion::Fotos, Columnas_Fotos())
{
    setObjectName(QStringLiteral("FormFotos"));
    // The panel comes first because crearVista puts the cards into the panel's splitter; the
    // filters come before restaurarEstado, which sets them; m_lista is set last, so restoring does
    // not trigger filtering or layout.
    crearPanelInfo();
    crearVista();
    crearFiltros();
    Completar_Funcion();
    restaurarEstado();
    m_lista = true;
}

// The album's own actions.  An action of the module window's edition bar with the same name is
// taken out of sight and of use: it acts on the module bar's filters, which the album does not
// use, and two buttons for one command would be one too many.
QAction *TFormFotos::accionPropia(const char *nombre, const char *texto)
{
    if (auto *comun = findChild<QAction *>(QString::fromLatin1(nombre))) {
        // Every triggered connection of the shared action is cut as well as the action being
        // hidden, so it runs nothing even if triggered some other way.
        disconnect(comun, &QAction::triggered, nullptr, nullptr);
        comun->setVisible(false);
    }
    return nuevaAccion(nombre, texto);
}

QAction *TFormFotos::nuevaAccion(const char *nombre, const char *texto)
{
    auto *accion = new QAction(QString::fromUtf8(texto), this);
    accion->setObjectName(QString::fromLatin1(nombre));
    // The action belongs to the window, so findChild finds it by its name.
    addAction(accion);
    return accion;
}

// The card view takes the module grid's place above the information panel; the grid stays,
// hidden, as the registered grid.
void TFormFotos::crearVista()
{
    auto *disposicion = qobject_cast<QVBoxLayout *>(layout());
    QAbstractItemView *tabla = Grid();
    // The grid is taken out of the layout and hidden, and the model is switched to the card view
    // type.
    tabla->setParent(this);
    tabla->hide();
    Modelo()->fijarTipoVista(tTipoVista::Tarjetas);

    m_fichas = new tVistaFichas(this);
    m_fichas->setObjectName(QStringLiteral("cxGridFichas"));
    m_fichas->fijarOcultarFilasVacias(false);
    m_fichas->fijarAutoAltura(false, 1);
    // A fixed scroll bar keeps the width the cards are computed from steady.
    m_fichas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_fichas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fichas->setModel(Modelo());
    m_delegado = new tDelegadoMiniatura(m_fichas);
    const int imagen = Modelo()->Columna_De_Campo(QStringLiteral("Imagen"));
    // Only the Imagen column is drawn by the thumbnail delegate.
    m_fichas->setItemDelegateForColumn(imagen, m_delegado);
    // Each card shows the date and then the picture; the report takes the first of these rows as
    // the card title.
    m_fichas->fijarFilas({Modelo()->Columna_De_Campo(QStringLiteral("Fecha")), imagen});
    // The viewport filter handles resizing, double clicks and tooltips (see eventFilter).
    m_fichas->viewport()->installEventFilter(this);
    connect(m_fichas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &actual) {
                // While the window itself moves the view (m_siguiendo), the model is not set
                // again, which avoids a loop.
                if (!m_siguiendo && actual.isValid())
                    Modelo()->fijarFilaActual(actual.row());
            });
    connect(Modelo(), &tModeloGrid::filaActualCambiada, this, &TFormFotos::seguirFilaModelo);
    // After a reset, the view goes back to the model's current row.
    connect(Modelo(), &QAbstractItemModel::modelReset, this, [this] { seguirFilaModelo(Modelo()->filaActual()); });

    // The cards take the top of the splitter and all extra height, while the panel keeps its size.
    m_divisor->insertWidget(0, m_fichas);
    m_divisor->setStretchFactor(0, 1);
    m_divisor->setStretchFactor(1, 0);
    // The album's toolbar goes just above the splitter, when the main layout is a vertical box.
    if (disposicion)
        disposicion->insertWidget(disposicion->indexOf(m_divisor), crearBarraFotos());
}

QWidget *TFormFotos::crearBarraFotos()
{
    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("dxBarFotos"));
    AccVerFotos = accionPropia("AccVerFotos", "Ver fotos");
    AccPrimeraFoto = nuevaAccion("AccPrimeraFoto", "Primera foto");
    AccPagFotoAnt = nuevaAccion("AccPagFotoAnt", "Página anterior");
    AccPagFotoSig = nuevaAccion("AccPagFotoSig", "Página siguiente");
    AccUltimaFoto = nuevaAccion("AccUltimaFoto", "Última foto");
    AccSupFiltrosCategorias = accionPropia("AccSupFiltrosCategorias", "Suprimir filtros globales");
    // The module window's own: it shows the next page, and its button carries the page menu.
    AccVentanaInfo = findChild<QAction *>(QStringLiteral("AccVentanaInfo"));
    connect(AccVerFotos, &QAction::triggered, this, &TFormFotos::Ver_Fotos);
    connect(AccPrimeraFoto, &QAction::triggered, this, &TFormFotos::Primera_Foto);
    connect(AccPagFotoAnt, &QAction::triggered, this, &TFormFotos::Pagina_Anterior);
    connect(AccPagFotoSig, &QAction::triggered, this, &TFormFotos::Pagina_Siguiente);
    connect(AccUltimaFoto, &QAction::triggered, this, &TFormFotos::Ultima_Foto);
    connect(AccSupFiltrosCategorias, &QAction::triggered, this, [this] {
        // Only when the global filters are cancelled are the album's own filters cleared too.
        if (Cancelar_Filtros_Globales(false, true))
            Suprimir_Filtros();
    });
    for (QAction *a : {AccVerFotos, AccPrimeraFoto, AccPagFotoAnt, AccPagFotoSig, AccUltimaFoto})
        barra->addAction(a);
    barra->addSeparator();

    // Makes a labelled list of the numbers from desde to hasta; a choice there resizes the cards
    // once m_lista is set.
    const auto lista = [this, barra](const char *nombre, const char *titulo, int desde, int hasta) {
        auto *etiqueta = new QLabel(QString::fromUtf8(titulo), barra);
        etiqueta->setObjectName(QStringLiteral("Lbl") + QString::fromLatin1(nombre));
        auto *cb = new QComboBox(barra);
        cb->setObjectName(QString::fromLatin1(nombre));
        for (int n = desde; n <= hasta; ++n)
            cb->addItem(QString::number(n));
        barra->addWidget(etiqueta);
        barra->addWidget(cb);
        connect(cb, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            if (m_lista)
                Aplicar_Disposicion();
        });
        return cb;
    };
    cbColumnas = lista("Columnas", "Columnas:", MinColumnasFotos, MaxColumnasFotos);
    cbFilas = lista("Filas", "Filas:", MinFilasFotos, MaxFilasFotos);
    barra->addSeparator();
    barra->addAction(AccSupFiltrosCategorias);
    barra->addAction(AccVentanaInfo);
    return barra;
}

// The Diary's panel, with the basic-information page after the labelled fields and the link's
// run button.  The panel's spreadsheet page reads the entry's workbook from the Diary's
// attachments, since the album's entries are Diary entries.
void TFormFotos::crearPanelInfo()
{
    Agregar_Panel_Info_Diario(nullptr); // the album keeps its own state (EstadoFotos)
    pcInfo = Paginas_Info();
    // The splitter is the parent widget of the page control.
    m_divisor = qobject_cast<QSplitter *>(pcInfo->parentWidget());
    agregarPaginaBasica();

    Agregar_Boton_Vinculo();
}

// The basic-information page goes after the labelled fields: its item takes the same place in
// the information menu, whose items stand for the pages by position.
void TFormFotos::agregarPaginaBasica()
{
    // The page goes right after the labelled-fields page; if that page is missing, indexOf gives
    // -1 and the position is 0.
    const int posicion = pcInfo->indexOf(Pagina_Etiquetada()) + 1;
    pcInfo->insertTab(posicion, crearPaginaBasica(), QString::fromUtf8("Información básica"));
    QMenu *menu = Menu_Info();
    if (!menu)
        return;
    auto *basica = new QAction(QString::fromUtf8("Información &básica"), menu);
    basica->setObjectName(QStringLiteral("OpcInfoBasica"));
    basica->setCheckable(true);
    const QList<QAction *> items = menu->actions();
    // The new item joins the exclusive group of the menu's first item, if that item has one.
    if (QActionGroup *grupo = items.isEmpty() ? nullptr : items.first()->actionGroup())
        grupo->addAction(basica);
    // A position past the last item gives a null action, and the item is then appended.
    menu->insertAction(items.value(posicion), basica);
    int pagina = 0;
    // Renumbers the menu after the insertion: each item that is not a separator gets its page
    // index in PROP_TAG, loses this window's earlier connections, and opens page k when it is the
    // k-th such item.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        a->setProperty(PROP_TAG, pagina);
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this, pagina] { pcInfo->setCurrentIndex(pagina); });
        ++pagina;
    }
}

QWidget *TFormFotos::crearPaginaBasica()
{
    auto *basica = new QWidget(pcInfo);
    basica->setObjectName(QStringLiteral("tsInfoBasica"));
    auto *fila = new QHBoxLayout(basica);
    edInfoGrupo = new QLineEdit(basica);
    edInfoGrupo->setObjectName(QStringLiteral("edInfoGrupo"));
    // Display only: the group and the name of the current entry, filled in by mostrarInfo.
    edInfoGrupo->setReadOnly(true);
    edInfoGrupo->setMaximumWidth(220);
    edInfoNombre = new QLineEdit(basica);
    edInfoNombre->setObjectName(QStringLiteral("edInfoNombre"));
    edInfoNombre->setReadOnly(true);
    fila->addWidget(edInfoGrupo);
    fila->addWidget(edInfoNombre, 1);
    return basica;
}

// --- filter bar: the Diary's pet, event type, year and text filters ---

QToolButton *TFormFotos::botonQuitar(const char *nombre, const char *hint, QComboBox *lista)
{
    auto *boton = new QToolButton(this);
    boton->setObjectName(QString::fromLatin1(nombre));
    boton->setText(QStringLiteral("X"));
    boton->setToolTip(QString::fromUtf8(hint));
    // Choosing the blank entry fires the list's change handler and so reapplies the filters.
    connect(boton, &QToolButton::clicked, this, [lista] { lista->setCurrentIndex(0); });
    return boton;
}

void TFormFotos::crearFiltros()
{
    auto *barra = findChild<QToolBar *>(QStringLiteral("dxBarFiltros"));
    edFiltroCampo = findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"));
    auto *quitarTexto = findChild<QToolButton *>(QStringLiteral("BtnSupFiltroCampo"));
    auto *timerNombre = findChild<QTimer *>(QStringLiteral("TimerFiltro"));
    // The name filter of the module window becomes the text part of the Diary's filter.
    if (timerNombre)
        timerNombre->disconnect(this);
    if (quitarTexto)
        quitarTexto->disconnect(this);
    m_timerTexto = timerNombre ? timerNombre : new QTimer(this);
    // Single-shot with RetardoFiltroTexto, so only the last change within half a second applies
    // the filter.
    m_timerTexto->setSingleShot(true);
    m_timerTexto->setInterval(RetardoFiltroTexto);
    connect(m_timerTexto, &QTimer::timeout, this, &TFormFotos::Aplicar_Filtros);
    if (edFiltroCampo)
        edFiltroCampo->setMaxLength(LargoFiltroTexto);
    if (quitarTexto)
        connect(quitarTexto, &QToolButton::clicked, this, [this] {
            edFiltroCampo->clear();
            Aplicar_Filtros();
        });

    const auto lista = [this](const char *nombre, const char *hint) {
        auto *cb = new QComboBox(this);
        cb->setObjectName(QString::fromLatin1(nombre));
        cb->setToolTip(QString::fromUtf8(hint));
        cb->setMinimumWidth(120);
        // The blank first entry means no filter.
        cb->addItem(QString());
        connect(cb, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            if (m_lista)
                Aplicar_Filtros();
        });
        return cb;
    };
    luFiltroMascota = lista("luFiltroMascota", "Filtrar registros por mascota");
    luFiltroGrupo = lista("luFiltroGrupo", "Filtrar registros por grupo");
    cbFiltroAnio = lista("cbFiltroAnio", "Filtrar registros por año");
    for (int anio = PrimerAnio; anio <= UltimoAnio; ++anio)
        cbFiltroAnio->addItem(QString::number(anio), anio);
    // The lists are filled even when there is no filter bar to show them in.
    llenarListasFiltro();
    if (!barra)
        return;
    // The lists go in front of the bar's first action, in call order; on an empty bar the null
    // action makes them appended.
    QAction *antes = barra->actions().value(0);
    const auto poner = [&](QWidget *w) { barra->insertWidget(antes, w); };
    poner(luFiltroMascota);
    poner(botonQuitar("BtnSupFiltroMascota", "Suprimir el filtro de mascota", luFiltroMascota));
    poner(luFiltroGrupo);
    poner(botonQuitar("BtnSupFiltroGrupo", "Suprimir el filtro de grupo", luFiltroGrupo));
    poner(cbFiltroAnio);
    poner(botonQuitar("BtnSupFiltroAnio", "Suprimir el filtro de año", cbFiltroAnio));
}

// The pets and event types offered by the filter lists (fixed statements, no outside text).
void TFormFotos::llenarListasFiltro()
{
    TFormModuloDatos *datos = FormModuloDatos();
    if (!datos || !datos->DbBds())
        return;
    const auto llenar = [datos](QComboBox *cb, const QString &sql) {
        // The selection is remembered and the list refilled with signals blocked, keeping the
        // blank entry; a key that no longer exists falls back to blank.
        const qint64 elegida = Clave_Lista(cb);
        QSignalBlocker bloqueo(cb);
        while (cb->count() > 1)
            cb->removeItem(1);
        try {
            const tResultadoBd r = datos->DbBds()->ejecutar(sql);
            // Column 0 of each row is the key and column 1 the shown name.
            for (const QVector<QVariant> &fila : r.filas)
                cb->addItem(fila.value(1).toString(), fila.value(0).toLongLong());
        } catch (...) {
            // Without the lists the filters are simply not offered.
        }
        Elegir_Clave(cb, elegida);
    };
    llenar(luFiltroMascota, QStringLiteral("select Id, sNombre from BdMascotas order by sNombre"));
    // Only the groups of the Eventos function are offered.
    llenar(luFiltroGrupo, QStringLiteral("select Id, sNombre from BdGrupos where pFuncion = %1 order by sNombre")
                              .arg(Funcion::Eventos));
}

void TFormFotos::Aplicar_Filtros()
{
    // A pending timer is stopped, so an explicit application does not run twice.
    m_timerTexto->stop();
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *ds = Dataset();
    if (!datos || !ds || !datos->DbBds())
        return;
    QString *filtro = datos->Filtro_Modulo(*ds);
    // The blank year entry gives 0, which means no year filter.
    const int anio = cbFiltroAnio->currentIndex() > 0 ? cbFiltroAnio->currentData().toInt() : 0;
    const QString nuevo = Filtro_Modulo_Diario(datos->DbBds()->dialecto(), Clave_Lista(luFiltroMascota),
                                               Clave_Lista(luFiltroGrupo), anio,
                                               edFiltroCampo ? edFiltroCampo->text() : QString());
    // An unchanged filter does not query again.
    if (!filtro || *filtro == nuevo)
        return;
    *filtro = nuevo;
    // The new filter is kept even on an inactive data set, ready for its next opening.
    if (!ds->activo())
        return;
    try {
        // Rebuilds the query with the new filter, then runs the data set's after-move callback,
        // since the current record may have changed.
        datos->Callback_Construir_Query(*ds, Modelo());
        if (ds->activo() && ds->despuesDeDesplazar)
            ds->despuesDeDesplazar(*ds);
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error filtering the records"));
    }
    // The record count and the enabled state of the actions follow the new result.
    Actualizar_NumRegistros(Info_Grid_Funcion());
    ActivarAcciones(-1);
}

void TFormFotos::Suprimir_Filtros()
{
    // m_lista is off so that each reset does not filter on its own; the text is cleared with
    // signals blocked, and a single application follows.
    m_lista = false;
    luFiltroMascota->setCurrentIndex(0);
    luFiltroGrupo->setCurrentIndex(0);
    cbFiltroAnio->setCurrentIndex(0);
    if (edFiltroCampo) {
        QSignalBlocker bloqueo(edFiltroCampo);
        edFiltroCampo->clear();
    }
    m_lista = true;
    Aplicar_Filtros();
}

// --- layout ---

int TFormFotos::Columnas() const { return Numero_Lista(cbColumnas, ColumnasFotosDefecto); }
// Text that is not a number falls back to the default.
int TFormFotos::Filas() const { return Numero_Lista(cbFilas, FilasFotosDefecto); }

void TFormFotos::Fijar_Columnas(int columnas)
{
    // A value that is not offered leaves the list as it is; the layout is reapplied either way.
    const int i = cbColumnas->findText(QString::number(columnas));
    if (i >= 0)
        cbColumnas->setCurrentIndex(i);
    Aplicar_Disposicion();
}

void TFormFotos::Fijar_Filas(int filas)
{
    const int i = cbFilas->findText(QString::number(filas));
    if (i >= 0)
        cbFilas->setCurrentIndex(i);
    Aplicar_Disposicion();
}

void TFormFotos::Aplicar_Disposicion()
{
    // Card sizes come from the viewport, which has a fixed vertical scroll bar.
    const QSize area = m_fichas->viewport()->size();
    m_fichas->fijarAltoImagen(Alto_Imagen_Fotos(area.height(), Filas()));
    m_fichas->fijarAnchoFicha(Ancho_Ficha_Fotos(area.width(), Columnas()));
}

// --- navigation ---

void TFormFotos::irAFila(int fila)
{
    // Rows out of range, -1 included, are ignored.
    if (fila < 0 || fila >= Modelo()->rowCount())
        return;
    Modelo()->fijarFilaActual(fila);
    // The view and the panel are brought to the row here directly as well.
    seguirFilaModelo(fila);
}

void TFormFotos::seguirFilaModelo(int fila)
{
    // Out of range only the panel is refreshed, from the model's current row.
    if (fila < 0 || fila >= Modelo()->rowCount()) {
        mostrarInfo();
        return;
    }
    // While the flag is set, the view's current-row handler leaves the model alone.
    m_siguiendo = true;
    const QModelIndex indice = Modelo()->index(fila, 0);
    m_fichas->setCurrentIndex(indice);
    m_fichas->scrollTo(indice);
    m_siguiendo = false;
    mostrarInfo();
}

void TFormFotos::Primera_Foto() { irAFila(0); }
void TFormFotos::Ultima_Foto() { irAFila(Modelo()->rowCount() - 1); }

void TFormFotos::Pagina_Anterior()
{
    // A page is columns times rows: 4 columns and 3 rows move 12 cards.
    irAFila(Fila_Pagina_Fotos(Modelo()->filaActual(), Modelo()->rowCount(), Columnas() * Filas(), false));
}

void TFormFotos::Pagina_Siguiente()
{
    irAFila(Fila_Pagina_Fotos(Modelo()->filaActual(), Modelo()->rowCount(), Columnas() * Filas(), true));
}

void TFormFotos::Ver_Fotos()
{
    TFormModuloDatos *datos = FormModuloDatos();
    if (!datos || Modelo()->rowCount() == 0)
        return;
    const tServiciosComun &s = Servicios_Comun();
    // The viewer service may be absent; then a notice is shown instead.
    if (!s.verImagenes) {
        Avisar(QString(), QStringLiteral("The image viewer is not available."), TipoAviso::Informacion);
        return;
    }
    TFormComun *comun = FormComun();
    // The viewer gets the photos data set, a caption pattern "[Module: %s]", the name field, the
    // Imagen field, and the report header and footer when the common form exists.
    s.verImagenes(datos->DsFotos, QStringLiteral("[") + Nombre_Modulo(Funcion()) + QStringLiteral(": %s]"),
                  TFormModuloDatos::Campo_Nombre(Funcion()), QStringLiteral("Imagen"),
                  comun ? comun->Texto_Cabecera_Informes() : QString(), comun ? comun->Texto_Pie_Informes() : QString());
}

// --- hints and information ---

QString TFormFotos::Hint_Ficha(int fila) const
{
    // With the option off, or the point off any card, the text is empty and the tooltip is hidden.
    if (!Opciones().VerHintsModuloFotos || fila < 0 || fila >= Modelo()->rowCount())
        return QString();
    const auto texto = [this, fila](const char *campo) {
        const int c = Modelo()->Columna_De_Campo(QString::fromLatin1(campo));
        return c < 0 ? QString() : Modelo()->index(fila, c).data(Qt::DisplayRole).toString();
    };
    return Hint_Foto(texto("sMascota"), texto("Fecha"), texto("sNombre"), texto("mNotas"));
}

bool TFormFotos::eventFilter(QObject *objeto, QEvent *evento)
{
    // Resizes reapply the layout only once m_lista is set, that is, after construction.
    if (m_fichas && objeto == m_fichas->viewport() && evento->type() == QEvent::Resize && m_lista)
        Aplicar_Disposicion();
    // A double click on a card opens the viewer on it.
    if (m_fichas && objeto == m_fichas->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        const int fila = m_fichas->Punto_En(static_cast<QMouseEvent *>(evento)->position().toPoint()).registro;
        if (fila >= 0) {
            irAFila(fila);
            Ver_Fotos();
        }
        // A double click on the viewport is consumed even when it misses every card.
        return true;
    }
    if (m_fichas && objeto == m_fichas->viewport() && evento->type() == QEvent::ToolTip) {
        auto *ayuda = static_cast<QHelpEvent *>(evento);
        QString hint;
        try {
            hint = Hint_Ficha(m_fichas->Punto_En(ayuda->pos()).registro);
        } catch (...) {
            return true; // the hint stays as it was
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(ayuda->globalPos(), hint, m_fichas->viewport());
        return true;
    }
    // Other objects and events go to the module window.
    return tFormModulo::eventFilter(objeto, evento);
}

void TFormFotos::mostrarInfo()
{
    const int fila = Modelo()->filaActual();
    const auto texto = [this, fila](const char *campo) {
        const int c = Modelo()->Columna_De_Campo(QString::fromLatin1(campo));
        // With no current row, the panel shows empty boxes.
        return c < 0 || fila < 0 ? QString() : Modelo()->index(fila, c).data(Qt::DisplayRole).toString();
    };
    edInfoGrupo->setText(texto("sGrupo"));
    edInfoNombre->setText(texto("sNombre"));
}

// --- report ---

tDisenoFichas TFormFotos::Diseno_Fichas_Informe() const
{
    tDisenoFichas d;
    const QVector<int> filas = m_fichas->filas();
    // The title is the first card row (the date), or -1 when the cards have no rows.
    d.columnaTitulo = filas.value(0, -1);
    d.columnaImagen = Modelo()->Columna_De_Campo(QStringLiteral("Imagen"));
    // Only the fields present in the model are printed.
    for (const char *campo : CamposFichaImpresa)
        if (const int c = Modelo()->Columna_De_Campo(QString::fromLatin1(campo)); c >= 0)
            d.columnasCampos << c;
    // The report puts as many cards on a line as the window shows columns.
    d.fichasPorLinea = Columnas();
    return d;
}

bool TFormFotos::Imprimir_Fichas(bool imprimir)
{
    // With no records nothing is printed, and false is returned.
    if (Modelo()->rowCount() == 0)
        return false;
    tTextosInforme textos = Textos_Informe(Grid(), Nombre_Modulo(Funcion()));
    textos.cabeceraIzquierda = Nombre_Modulo(Funcion()); // the cards, not the hidden table's level
    // Qualified with the namespace so that the free function is called and not this member.
    return vandolin::Imprimir_Fichas(Modelo(), Diseno_Fichas_Informe(), textos, this, imprimir);
}

void TFormFotos::Comando_Registro(ComandoRegistro comando)
{
    // Only the report command is handled here; others are ignored.
    if (comando != ComandoRegistro::Informe)
        return;
    try {
        Imprimir_Fichas(false);
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error printing the pictures"));
    }
}

void TFormFotos::ActivarAcciones(int numero)
{
    tFormModulo::ActivarAcciones(numero);
    // Before the album's toolbar exists, only the base actions are updated.
    if (!AccVerFotos)
        return;
    // -1 stands for the number of records available.
    const bool hay = (numero < 0 ? Num_Registros_Disponibles() : numero) > 0;
    for (QAction *a : {AccVerFotos, AccPrimeraFoto, AccPagFotoAnt, AccPagFotoSig, AccUltimaFoto})
        a->setEnabled(hay);
}

// --- opening and closing ---

void TFormFotos::refrescarSiMarcada()
{
    TFormModuloDatos *datos = FormModuloDatos();
    tDataset *ds = Dataset();
    if (!datos || !datos->fRefrescarFotos || !ds || !ds->activo())
        return;
    // The flag is cleared before refreshing, so a failing refresh is not retried on every show.
    datos->fRefrescarFotos = false;
    try {
        ds->Refrescar();
    } catch (...) {
        Informar_Error_Actual(QStringLiteral("Error refreshing the pictures"));
    }
}

void TFormFotos::showEvent(QShowEvent *evento)
{
    tFormModulo::showEvent(evento);
    refrescarSiMarcada();
    // After the window is laid out: the cards take their size and the newest are in view.
    QTimer::singleShot(0, this, [this] {
        Aplicar_Disposicion();
        Ultima_Foto();
        ActivarAcciones(-1);
    });
}

void TFormFotos::restaurarEstado()
{
    const trEstadoModulo &estado = Opciones().EstadoFotos;
    int columnas = ColumnasFotosDefecto, filas = FilasFotosDefecto;
    // The saved block is used only with window settings on and the marker 255 that guardarEstado
    // writes.
    if (Opciones().ParamVentanas && estado.Marcador == 255) {
        const QByteArray &r = estado.Resto;
        if (auto *barra = findChild<QToolBar *>(QStringLiteral("dxBarFiltros")))
            barra->setVisible(Leer_Bool(r, Estado::BarraVisible));
        Elegir_Clave(luFiltroMascota, Leer_Int32(r, Estado::Mascota));
        Elegir_Clave(luFiltroGrupo, Leer_Int32(r, Estado::Grupo));
        const int anio = Leer_Int16(r, Estado::Anio);
        // The stored index leaves out the blank entry, hence +1: a stored 0 selects 1900 (index
        // 1), while -1 or an index past the list selects blank.
        cbFiltroAnio->setCurrentIndex(anio >= 0 && anio + 1 < cbFiltroAnio->count() ? anio + 1 : 0);
        if (edFiltroCampo) {
            QSignalBlocker bloqueo(edFiltroCampo);
            edFiltroCampo->setText(Leer_Texto(r, Estado::Texto, LargoFiltroTexto));
        }
        // Stored counts are clamped to the ranges offered by the lists.
        columnas = qBound(MinColumnasFotos, int(Leer_Byte(r, Estado::Columnas)), MaxColumnasFotos);
        filas = qBound(MinFilasFotos, int(Leer_Byte(r, Estado::Filas)), MaxFilasFotos);
        // A stored page beyond the panel's pages is ignored.
        if (estado.PaginaInfo < pcInfo->count())
            pcInfo->setCurrentIndex(estado.PaginaInfo);
        if (estado.AltoPanelInfo > 0)
            m_altoPanel = estado.AltoPanelInfo;
    } else if (auto *basica = pcInfo->findChild<QWidget *>(QStringLiteral("tsInfoBasica"))) {
        pcInfo->setCurrentWidget(basica);
    }
    // m_lista is still off here, so these choices do not apply the layout yet.
    cbColumnas->setCurrentText(QString::number(columnas));
    cbFilas->setCurrentText(QString::number(filas));
    // The cards get the window height minus the panel, but at least 100 pixels.
    m_divisor->setSizes({qMax(100, height() - m_altoPanel), m_altoPanel});
    // The filters apply from the first opening of the query.
    if (TFormModuloDatos *datos = FormModuloDatos(); datos && Dataset() && datos->DbBds())
        if (QString *filtro = datos->Filtro_Modulo(*Dataset())) {
            // Built as Aplicar_Filtros builds it, but stored straight into the filter without
            // querying.
            const int anio = cbFiltroAnio->currentIndex() > 0 ? cbFiltroAnio->currentData().toInt() : 0;
            *filtro = Filtro_Modulo_Diario(datos->DbBds()->dialecto(), Clave_Lista(luFiltroMascota),
                                           Clave_Lista(luFiltroGrupo), anio,
                                           edFiltroCampo ? edFiltroCampo->text() : QString());
        }
}

void TFormFotos::guardarEstado()
{
    if (!Opciones().ParamVentanas)
        return;
    trEstadoModulo &estado = Opciones().EstadoFotos;
    QByteArray &r = estado.Resto;
    // The marker tells restaurarEstado that the block holds saved state.
    estado.Marcador = 255;
    // No current page (-1) is stored as 0.
    estado.PaginaInfo = quint8(qMax(0, pcInfo->currentIndex()));
    if (m_divisor->sizes().size() > 1)
        estado.AltoPanelInfo = qint16(m_divisor->sizes().at(1));
    auto *barra = findChild<QToolBar *>(QStringLiteral("dxBarFiltros"));
    // A missing filter bar is stored as visible.
    Escribir_Bool(r, Estado::BarraVisible, !barra || !barra->isHidden());
    Escribir_Int32(r, Estado::Mascota, qint32(Clave_Lista(luFiltroMascota)));
    Escribir_Int32(r, Estado::Grupo, qint32(Clave_Lista(luFiltroGrupo)));
    // Stored without the blank entry, so no year becomes -1.
    Escribir_Int16(r, Estado::Anio, qint16(cbFiltroAnio->currentIndex() - 1));
    Escribir_Texto(r, Estado::Texto, LargoFiltroTexto, edFiltroCampo ? edFiltroCampo->text() : QString());
    Escribir_Byte(r, Estado::Columnas, quint8(Columnas()));
    Escribir_Byte(r, Estado::Filas, quint8(Filas()));
}

void TFormFotos::closeEvent(QCloseEvent *evento)
{
    // State is saved before the base close, and the data set is closed after it.
    guardarEstado();
    tFormModulo::closeEvent(evento);
    if (tDataset *ds = Dataset())
        ds->Cerrar();
}

} // namespace vandolin

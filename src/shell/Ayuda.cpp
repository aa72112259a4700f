/*
 * Reads the help pages of a folder into tPaginaAyuda records and shows them in a window with a
 * contents list, a keyword index and a text browser. Leer_Paginas_Ayuda scans and sorts the pages.
 * Pagina_De_Contexto and Indice_Ayuda return pointers into the list they are given, so that list
 * must stay alive and unchanged while those pointers are used. TFormAyuda reads its list once, in
 * its constructor, and never changes it. One window per program is kept in a QPointer; it is
 * created by the first Mostrar_* call and shown only when that call's step succeeds.
 */
#include "shell/Ayuda.h"

#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Pages

QString Carpeta_Ayuda() { return QDir(Carpeta_Programa()).filePath(QStringLiteral("help")); }

namespace {

// Decodes entities and tags of an HTML fragment and collapses whitespace, e.g. "Saving &amp;\n
// loading" becomes "Saving & loading".
QString textoPlano(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

QList<int> numeros(const QString &texto)
{
    QList<int> lista;
    // Splits on runs of whitespace, commas and semicolons. "430, 530;x 0" gives [430, 530]: "x"
    // fails toInt, and 0 is dropped because only positive numbers are kept.
    const QStringList partes = texto.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    for (const QString &p : partes) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (ok && n > 0)
            lista << n;
    }
    return lista;
}

} // namespace

tPaginaAyuda Leer_Pagina_Ayuda(const QString &fichero, const QByteArray &html)
{
    tPaginaAyuda pagina;
    pagina.fichero = fichero;
    // "12.html" gives 12. A base name that is not a number gives 0, but Leer_Paginas_Ayuda only
    // passes names made of digits.
    pagina.contexto = QFileInfo(fichero).completeBaseName().toInt();
    const QString texto = QString::fromUtf8(html);
    // Non-greedy and dot-matches-everything, so a title split over lines is taken whole and stops
    // at the first closing tag.
    static const QRegularExpression reTitulo(QStringLiteral("<title>(.*?)</title>"),
                                             QRegularExpression::CaseInsensitiveOption
                                                 | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch titulo = reTitulo.match(texto);
    pagina.titulo = titulo.hasMatch() ? textoPlano(titulo.captured(1)) : QString();
    // A page without a title, or with one that is empty as plain text, is listed under its file's
    // base name.
    if (pagina.titulo.isEmpty())
        pagina.titulo = QFileInfo(fichero).completeBaseName();

    // Matches only name before content, each in double quotes; a meta tag written with content
    // first is ignored.
    static const QRegularExpression reMeta(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"([^\"]*)\"\\s+content\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    auto it = reMeta.globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The name is compared trimmed and lower-cased; the value is used as written.
        const QString nombre = m.captured(1).trimmed().toLower();
        const QString valor = m.captured(2);
        if (nombre == QLatin1String("keywords")) {
            // Each comma-separated keyword becomes plain text, so entities are decoded; keywords
            // that end up empty are skipped.
            for (const QString &p : valor.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!textoPlano(p).isEmpty())
                    pagina.palabras << textoPlano(p);
        } else if (nombre == QLatin1String("order")) {
            bool ok = false;
            // A value that is not a number leaves the default order of 1000.
            const int orden = valor.trimmed().toInt(&ok);
            if (ok)
                pagina.orden = orden;
        } else if (nombre == QLatin1String("contexts")) {
            // If a page has several "contexts" tags, the last one replaces the earlier ones.
            pagina.contextos = numeros(valor);
        }
    }
    return pagina;
}

QList<tPaginaAyuda> Leer_Paginas_Ayuda(const QString &carpeta)
{
    QList<tPaginaAyuda> paginas;
    const QDir dir(carpeta);
    // The "*.html" filter also lets through names such as "a1.html"; this pattern keeps only names
    // made entirely of digits.
    static const QRegularExpression reNombre(QStringLiteral("^[0-9]+\\.html$"));
    for (const QString &nombre : dir.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        if (!reNombre.match(nombre).hasMatch())
            continue;
        QFile f(dir.filePath(nombre));
        // Only the first 16384 bytes are read, so the title and meta tags must fit there. Files
        // that cannot be opened are left out without a message.
        if (f.open(QIODevice::ReadOnly))
            paginas << Leer_Pagina_Ayuda(dir.absoluteFilePath(nombre), f.read(16384));
    }
    // Lowest order first, ties broken by context number. Two pages with the default order 1000 and
    // numbers 7 and 12 come out 7 then 12. The first page is the front page that the other
    // functions fall back on.
    std::sort(paginas.begin(), paginas.end(), [](const tPaginaAyuda &a, const tPaginaAyuda &b) {
        return a.orden != b.orden ? a.orden < b.orden : a.contexto < b.contexto;
    });
    return paginas;
}

const tPaginaAyuda *Pagina_De_Contexto(const QList<tPaginaAyuda> &paginas, int contexto)
{
    if (paginas.isEmpty())
        return nullptr;
    // A page's own number wins over another page's extra contexts. Among the extras, the first
    // page in sorted order wins.
    for (const tPaginaAyuda &p : paginas)
        if (p.contexto == contexto)
            return &p;
    for (const tPaginaAyuda &p : paginas)
        if (p.contextos.contains(contexto))
            return &p;
    // An unknown number shows the front page instead of failing.
    return &paginas.first();
}

QList<QPair<QString, const tPaginaAyuda *>> Indice_Ayuda(const QList<tPaginaAyuda> &paginas)
{
    QList<QPair<QString, const tPaginaAyuda *>> indice;
    for (const tPaginaAyuda &p : paginas)
        for (const QString &palabra : p.palabras)
            indice.append({palabra, &p});
    // The stable sort keeps keywords that compare equal without regard to case in contents order,
    // so a keyword shared by several pages lists those pages in the order of the contents.
    std::stable_sort(indice.begin(), indice.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return indice;
}

// ---------------------------------------------------------------------------------------------
// Window

namespace {
// Item data role that holds a page's absolute file path in the tree and in the list.
constexpr int RolFichero = Qt::UserRole + 1;
}

TFormAyuda::TFormAyuda(const QString &carpeta, QWidget *padre)
    : tFormBase<QWidget>(padre, Qt::Window), m_carpeta(carpeta)
{
    setObjectName(QStringLiteral("FormAyuda"));
    Fijar_Ignorar_Idioma(true);
    setWindowTitle(QStringLiteral("Help - %1").arg(Titulo_Producto()));
    resize(900, 620);
    // The widgets must exist before the pages are read, because llenarContenido and llenarIndice
    // fill them.
    construir();
    m_paginas = Leer_Paginas_Ayuda(m_carpeta);
    llenarContenido();
    llenarIndice();
}

void TFormAyuda::construir()
{
    auto *disposicion = new QVBoxLayout(this);
    disposicion->setContentsMargins(0, 0, 0, 0);
    disposicion->setSpacing(0);

    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("BarraAyuda"));
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disposicion->addWidget(barra);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    disposicion->addWidget(divisor, 1);

    m_pestanas = new QTabWidget(divisor);
    m_pestanas->setObjectName(QStringLiteral("pcAyuda"));
    m_contenido = new QTreeWidget;
    m_contenido->setObjectName(QStringLiteral("ArbolContenido"));
    m_contenido->setHeaderHidden(true);
    m_contenido->setRootIsDecorated(false);
    m_pestanas->addTab(m_contenido, QStringLiteral("Contents"));

    auto *paginaIndice = new QWidget;
    auto *disposicionIndice = new QVBoxLayout(paginaIndice);
    m_buscar = new QLineEdit(paginaIndice);
    m_buscar->setObjectName(QStringLiteral("edIndice"));
    m_buscar->setPlaceholderText(QStringLiteral("Type the word you are looking for"));
    m_buscar->setClearButtonEnabled(true);
    m_indice = new QListWidget(paginaIndice);
    m_indice->setObjectName(QStringLiteral("ListaIndice"));
    disposicionIndice->addWidget(m_buscar);
    disposicionIndice->addWidget(m_indice, 1);
    m_pestanas->addTab(paginaIndice, QStringLiteral("Index"));

    m_navegador = new QTextBrowser(divisor);
    m_navegador->setObjectName(QStringLiteral("NavegadorAyuda"));
    m_navegador->setOpenExternalLinks(true);
    // Relative links and images inside a page resolve against the help folder.
    m_navegador->setSearchPaths({m_carpeta});
    divisor->setStretchFactor(0, 0);
    divisor->setStretchFactor(1, 1);
    divisor->setSizes({240, 660});

    QAction *atras = barra->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    QAction *adelante = barra->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    QAction *inicio = barra->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    atras->setObjectName(QStringLiteral("AccAtras"));
    adelante->setObjectName(QStringLiteral("AccAdelante"));
    inicio->setObjectName(QStringLiteral("AccInicioAyuda"));
    // Both start disabled; the browser's backwardAvailable and forwardAvailable signals switch
    // them afterwards.
    atras->setEnabled(false);
    adelante->setEnabled(false);
    connect(atras, &QAction::triggered, m_navegador, &QTextBrowser::backward);
    connect(adelante, &QAction::triggered, m_navegador, &QTextBrowser::forward);
    connect(inicio, &QAction::triggered, this, &TFormAyuda::Mostrar_Contenido);
    connect(m_navegador, &QTextBrowser::backwardAvailable, atras, &QAction::setEnabled);
    connect(m_navegador, &QTextBrowser::forwardAvailable, adelante, &QAction::setEnabled);
    // Fires for every page change, including back, forward and links inside pages, so the contents
    // selection follows the browser.
    connect(m_navegador, &QTextBrowser::sourceChanged, this,
            [this](const QUrl &url) { seleccionarEnContenido(url.toLocalFile()); });

    connect(m_contenido, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        m_navegador->setSource(QUrl::fromLocalFile(item->data(0, RolFichero).toString()));
    });
    // Connected to both itemActivated and itemClicked, so a single click and a keyboard activation
    // both open the page.
    connect(m_contenido, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        m_navegador->setSource(QUrl::fromLocalFile(item->data(0, RolFichero).toString()));
    });
    auto abrirEntrada = [this](QListWidgetItem *item) {
        if (item)
            m_navegador->setSource(QUrl::fromLocalFile(item->data(RolFichero).toString()));
    };
    connect(m_indice, &QListWidget::itemActivated, this, abrirEntrada);
    connect(m_indice, &QListWidget::itemClicked, this, abrirEntrada);
    connect(m_buscar, &QLineEdit::textChanged, this, &TFormAyuda::buscarEnIndice);
    // Return opens the index entry that buscarEnIndice has selected; abrirEntrada ignores a null
    // item when nothing is selected.
    connect(m_buscar, &QLineEdit::returnPressed, this, [this, abrirEntrada] { abrirEntrada(m_indice->currentItem()); });
}

void TFormAyuda::llenarContenido()
{
    m_contenido->clear();
    // A flat list of top-level items, one per page, in contents order.
    for (const tPaginaAyuda &p : std::as_const(m_paginas)) {
        auto *item = new QTreeWidgetItem(m_contenido, {p.titulo});
        item->setData(0, RolFichero, p.fichero);
        item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    }
}

void TFormAyuda::llenarIndice()
{
    m_indice->clear();
    // One item per keyword and page pair, so a keyword found on three pages appears three times,
    // each with its own page's title as the tooltip.
    for (const auto &entrada : Indice_Ayuda(m_paginas)) {
        auto *item = new QListWidgetItem(entrada.first, m_indice);
        item->setData(RolFichero, entrada.second->fichero);
        item->setToolTip(entrada.second->titulo);
    }
}

void TFormAyuda::buscarEnIndice(const QString &texto)
{
    // Selects the first entry that starts with the typed text. Because the list is sorted without
    // regard to case, that entry is the first alphabetical match. With no match the previous
    // selection stays. An empty text matches the first entry.
    const QString buscado = texto.trimmed();
    for (int i = 0; i < m_indice->count(); ++i) {
        if (m_indice->item(i)->text().startsWith(buscado, Qt::CaseInsensitive)) {
            m_indice->setCurrentRow(i);
            m_indice->scrollToItem(m_indice->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void TFormAyuda::seleccionarEnContenido(const QString &fichero)
{
    for (int i = 0; i < m_contenido->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_contenido->topLevelItem(i);
        // Both sides are absolute paths built by Leer_Paginas_Ayuda. A URL that matches no page
        // leaves the current selection as it is.
        if (item->data(0, RolFichero).toString() == fichero) {
            m_contenido->setCurrentItem(item);
            return;
        }
    }
}

bool TFormAyuda::hayPaginas()
{
    // The message is shown on every call while the list is empty, and every Mostrar_* call checks
    // here first.
    if (!m_paginas.isEmpty())
        return true;
    Avisar(Titulo_Producto(),
           QStringLiteral("The help pages could not be found in this folder:\r\r%1").arg(QDir::toNativeSeparators(m_carpeta)),
           TipoAviso::Error);
    return false;
}

void TFormAyuda::mostrarPagina(const tPaginaAyuda *pagina)
{
    if (pagina)
        m_navegador->setSource(QUrl::fromLocalFile(pagina->fichero));
}

bool TFormAyuda::Mostrar_Contexto(int contexto)
{
    if (!hayPaginas())
        return false;
    mostrarPagina(Pagina_De_Contexto(m_paginas, contexto));
    return true;
}

bool TFormAyuda::Mostrar_Contenido()
{
    if (!hayPaginas())
        return false;
    // Tab 0 is the contents and tab 1 the index, in the order construir adds them.
    m_pestanas->setCurrentIndex(0);
    mostrarPagina(&m_paginas.first());
    return true;
}

bool TFormAyuda::Mostrar_Indice()
{
    if (!hayPaginas())
        return false;
    m_pestanas->setCurrentIndex(1);
    // The front page is loaded only when the browser has shown nothing yet; otherwise the current
    // page stays.
    if (m_navegador->source().isEmpty())
        mostrarPagina(&m_paginas.first());
    m_buscar->setFocus();
    return true;
}

void TFormAyuda::AplicarOpciones()
{
    tFormBase<QWidget>::AplicarOpciones();
    // Takes the window font as refreshed by the base class and drops bold before giving it to the
    // browser.
    QFont fuente = font();
    fuente.setBold(false);
    m_navegador->setFont(fuente);
}

QString TFormAyuda::Fichero_Actual() const { return m_navegador->source().toLocalFile(); }

// ---------------------------------------------------------------------------------------------
// The program's help window

namespace {

QPointer<TFormAyuda> &ventanaAyuda()
{
    // A QPointer becomes null when the window is destroyed, so the next request builds a new
    // window.
    static QPointer<TFormAyuda> ventana;
    return ventana;
}

template <class Paso>
void mostrarConVentana(Paso paso)
{
    if (!ventanaAyuda())
        ventanaAyuda() = new TFormAyuda;
    TFormAyuda *ventana = ventanaAyuda();
    // When the step fails because there are no pages, the window is kept but not shown.
    if (!paso(ventana))
        return;
    ventana->show();
    // show() does not restore a minimized window, so showNormal is called for that case.
    if (ventana->isMinimized())
        ventana->showNormal();
    ventana->raise();
    ventana->activateWindow();
}

} // namespace

void Mostrar_Ayuda(int contexto)
{
    mostrarConVentana([contexto](TFormAyuda *v) { return v->Mostrar_Contexto(contexto); });
}

void Mostrar_Contenido_Ayuda()
{
    mostrarConVentana([](TFormAyuda *v) { return v->Mostrar_Contenido(); });
}

void Mostrar_Indice_Ayuda()
{
    mostrarConVentana([](TFormAyuda *v) { return v->Mostrar_Indice(); });
}

TFormAyuda *Ventana_Ayuda() { return ventanaAyuda(); }

void Cerrar_Ayuda()
{
    if (TFormAyuda *ventana = ventanaAyuda()) {
        ventana->close();
        // Deleting after closing destroys the window, which resets the QPointer so that
        // Ventana_Ayuda returns null.
        delete ventana;
    }
}

} // namespace vandolin

/*
 * Builds and runs the modal dialog that edits the program's options, kept in the live structure
 * returned by Opciones(). While the pages are built, each bound control is recorded with a pointer
 * to its trOpciones field in one of four lists: check boxes, edits, radio groups, and font or
 * colour boxes. The recorded controls are filled from the options on the first show and written
 * back by Aceptar(). Some commands change the live options while the window is open, so a copy
 * taken at the first show is put back on cancel, or when the window is destroyed without closing.
 * The file dialogs and the country reader sit behind replaceable function objects, and the page
 * last shown is remembered in file statics for the next window of the session.
 */
#include "settings/Opciones.h"

#include "data/ModuloDatos.h"
#include "shell/ComunVentanas.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/PrincipalCore.h"
#include "shell/Programa.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace vandolin {

namespace {

// Page memory of the session.
int s_pagina = 0;
// Index of the sub-page last shown in the Windows and Appearance tab sets. They are saved by
// done() and clamped to the tab count when the next window shows.
int s_subVentanas = 0;
int s_subApariencia = 0;

// The window texts are Spanish literals with accented letters, so they are decoded as UTF-8 and
// not as Latin-1.
QString S(const char *texto) { return QString::fromUtf8(texto); }

// Packs red into the low byte, green into the next and blue into the third, with the top byte
// zero. For example, QColor(255, 128, 0) gives 255 | 128<<8 = 33023.
tColor Color_Opciones(const QColor &c)
{
    return tColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Every page and group gets its vertical layout here. The builders later cast layout() to
// QVBoxLayout to add the closing stretch, and that cast relies on this.
QVBoxLayout *columna(QWidget *w)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(8, 8, 8, 8);
    l->setSpacing(4);
    return l;
}

// The object name is what the later findChild lookups use, for example "GrpCopiaSeguridad".
QGroupBox *grupo(QWidget *padre, const char *nombre, const QString &titulo)
{
    auto *g = new QGroupBox(titulo, padre);
    g->setObjectName(QLatin1String(nombre));
    columna(g);
    return g;
}

// The page is tagged with the help context of its own name, and cambioPagina later copies that
// context onto the window. The page has no parent until a tab widget adopts it.
QWidget *pagina(const char *nombre)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(nombre));
    w->setProperty(PROP_CONTEXTO_AYUDA, Contexto_Ayuda_Pagina_Opciones(QLatin1String(nombre)));
    columna(w);
    return w;
}

// The buddy makes the "&" mnemonic in the label text move focus to the control.
QLabel *etiqueta(const QString &texto, QWidget *companero, const QString &nombre)
{
    auto *l = new QLabel(texto);
    l->setObjectName(nombre);
    l->setBuddy(companero);
    return l;
}

// A label and its control on one line.
QWidget *linea(QWidget *padre, QLabel *lbl, QWidget *control, QWidget *tras = nullptr)
{
    // Lays out the label, the control and an optional trailing widget left to right. The stretch
    // added last keeps them packed to the left, and a null label is simply skipped.
    auto *w = new QWidget(padre);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    if (lbl)
        l->addWidget(lbl);
    l->addWidget(control);
    if (tras)
        l->addWidget(tras);
    l->addStretch();
    return w;
}

// Reads the countries from the data module's table, leaving the table as it was found.
QList<QPair<qint64, QString>> Paises_Modulo_Datos()
{
    // An empty list comes back when there is no data module or no country table.
    QList<QPair<qint64, QString>> paises;
    TFormModuloDatos *modulo = FormModuloDatos();
    tDataset *tabla = modulo ? modulo->TblPaises : nullptr;
    if (!tabla)
        return paises;
    // Remembers whether the table was already open, so it is neither closed under another user nor
    // left open by this read.
    const bool activa = tabla->activo();
    try {
        if (!activa)
            tabla->Abrir();
        // The bookmark is taken before the walk moves the cursor. It is only used to put an
        // already open table back where it was.
        const tMarcadorBd marcador = tabla->Marcador();
        for (tabla->Primero(); !tabla->eof(); tabla->Siguiente())
            paises.append({tabla->Campo(QStringLiteral("Id")).comoEntero(),
                           tabla->Campo(QStringLiteral("sNombre")).comoTexto()});
        if (activa)
            tabla->Ir_A_Marcador(marcador);
    } catch (const std::exception &e) {
        // On a read error the error is reported, and the countries read before it are still
        // returned.
        Informar_Error(e);
    }
    // This runs after the try block, so a table opened here is closed even when the walk threw.
    if (!activa && tabla->activo())
        tabla->Cerrar();
    // Countries are shown in the user's locale order by name, whatever the table order is.
    std::sort(paises.begin(), paises.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a.second, b.second) < 0;
    });
    return paises;
}

// Shows the standard font dialog, returning no value when the user cancels.
std::optional<QFont> Dialogo_Fuente(QWidget *padre, const QFont &fuente, bool efectos, int minimo, int maximo)
{
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, fuente, padre);
    if (!ok)
        return std::nullopt;
    // Fonts without effects lose underline and strike-out even if the user picked them.
    if (!efectos) {
        f.setUnderline(false);
        f.setStrikeOut(false);
    }
    // The size is clamped only when a valid range is given, which the printer font box does with 8
    // and 10. A pick of 12 becomes 10 and a pick of 6 becomes 8. A font with no point size (-1)
    // also becomes 8.
    if (minimo > 0 && maximo >= minimo)
        f.setPointSize(qBound(minimo, f.pointSize(), maximo));
    return f;
}

// QColorDialog returns an invalid colour on cancel, and that becomes no value.
std::optional<QColor> Dialogo_Color(QWidget *padre, const QColor &color)
{
    const QColor c = QColorDialog::getColor(color, padre);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

// Lets the user choose a folder, with hidden folders shown. It returns the first selected path
// with native separators, or no value on cancel or empty selection.
std::optional<QString> Dialogo_Carpeta(QWidget *padre, const QString &etiquetaTexto, const QString &inicio)
{
    QFileDialog d(padre, QLatin1String(textos_opciones::TituloCarpeta), inicio);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.setFilter(d.filter() | QDir::Hidden);
    d.setLabelText(QFileDialog::LookIn, etiquetaTexto);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(d.selectedFiles().constFirst());
}

} // namespace

// The single set of dialog hooks, returned by non-const reference so a caller can replace any of
// them. Each caller checks its hook, so an empty one just disables that command.
tDialogosOpciones &Dialogos_Opciones()
{
    static tDialogosOpciones dialogos{Dialogo_Fuente, Dialogo_Color, Dialogo_Carpeta, Paises_Modulo_Datos};
    return dialogos;
}

// A size of 0 or less keeps QFont's default size. Each style bit maps to one QFont flag.
QFont Fuente_Qt(const trFuente &f)
{
    QFont q(f.Nombre);
    if (f.Tamano > 0)
        q.setPointSize(f.Tamano);
    q.setBold(f.Estilo & EstiloNegrita);
    q.setItalic(f.Estilo & EstiloCursiva);
    q.setUnderline(f.Estilo & EstiloSubrayado);
    q.setStrikeOut(f.Estilo & EstiloTachado);
    return q;
}

// Starts from `base`, so fields QFont does not carry, such as the colour, are kept. The family is
// cut to 50 characters. A pixel-sized font (pointSize -1) keeps the base size, so base 10 stays
// 10.
trFuente Fuente_Opciones(const QFont &q, const trFuente &base)
{
    trFuente f = base;
    f.Nombre = q.family().left(50);
    if (q.pointSize() > 0)
        f.Tamano = q.pointSize();
    f.Estilo = quint8((q.bold() ? EstiloNegrita : 0) | (q.italic() ? EstiloCursiva : 0)
                      | (q.underline() ? EstiloSubrayado : 0) | (q.strikeOut() ? EstiloTachado : 0));
    return f;
}

// ---------------------------------------------------------------------------------------------
// Creation

TFormOpciones::TFormOpciones(QWidget *propietario)
    : tFormBase<QDialog>(propietario)
{
    // The steps must run in this order. conectarComandos looks up check boxes by name, so the
    // pages must exist first. prepararPaginas then drops one of the two pages that were kept by
    // pointer.
    setObjectName(QStringLiteral("FormOpciones"));
    setModal(true);
    crearComponentes();
    conectarComandos();
    prepararPaginas();
    Comportamiento()->Completar_Creacion();
    // The title text takes the product title as its %1 argument.
    setWindowTitle(QString::fromLatin1(textos_opciones::Titulo).arg(Titulo_Producto()));
}

// Some commands write the live options directly. If the window was shown but done() never ran,
// those changes are rolled back to the copy taken at the first show.
TFormOpciones::~TFormOpciones()
{
    // A window that goes without being closed counts as cancelled.
    if (m_preparada && !m_terminada)
        Restaurar_Opciones_Guardadas(Opciones(), m_copia);
}

// A null field makes a check box that is not bound; its state is then read only by name elsewhere.
QCheckBox *TFormOpciones::casilla(const char *nombre, const QString &texto, bool trOpciones::*campo)
{
    auto *c = new QCheckBox(texto);
    c->setObjectName(QLatin1String(nombre));
    if (campo)
        m_bools.push_back({c, campo});
    return c;
}

// The edit's length limit is set here. A bound edit is loaded from and stored to the given QString
// field.
QLineEdit *TFormOpciones::edicion(const char *nombre, int longitud, QString trOpciones::*campo)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(nombre));
    e->setMaxLength(longitud);
    if (campo)
        m_textos.push_back({e, campo});
    return e;
}

// Buttons get ids 0..n-1 and names nombre+index, and the QButtonGroup is named nombre+"Botones".
// The stored value is id + base: with base 1, the first button stands for 1 and the second for 2.
QGroupBox *TFormOpciones::grupoOpciones(const char *nombre, const QString &titulo, const QStringList &textos,
                                        qint32 trOpciones::*campo, int base)
{
    QGroupBox *g = grupo(nullptr, nombre, titulo);
    auto *botones = new QButtonGroup(g);
    botones->setObjectName(QLatin1String(nombre) + QStringLiteral("Botones"));
    for (int i = 0; i < textos.size(); ++i) {
        auto *r = new QRadioButton(textos[i], g);
        r->setObjectName(QLatin1String(nombre) + QString::number(i));
        botones->addButton(r, i);
        g->layout()->addWidget(r);
    }
    if (campo)
        m_grupos.push_back({botones, campo, base});
    return g;
}

// The box is read-only and never typed into. The event filter opens the font dialog on a click or
// on Tab focus, and the chosen font is held in the box's own entry until guardarControles copies
// it to the options.
QLineEdit *TFormOpciones::cajaFuente(const char *nombre, trFuente trOpciones::*campo, bool efectos, int tamanoMin,
                                     int tamanoMax)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(nombre));
    e->setReadOnly(true);
    e->setMinimumWidth(220);
    e->installEventFilter(this);
    m_cajas.push_back({e, true, campo, nullptr, efectos, tamanoMin, tamanoMax, {}, 0});
    return e;
}

// A colour box works the same way as a font box, but keeps a tColor value and shows it as the
// box's background.
QLineEdit *TFormOpciones::cajaColor(const char *nombre, tColor trOpciones::*campo)
{
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(nombre));
    e->setReadOnly(true);
    e->setFixedWidth(80);
    e->installEventFilter(this);
    m_cajas.push_back({e, false, nullptr, campo, false, 0, 0, {}, 0});
    return e;
}

// The Server and Directories pages are kept by pointer because prepararPaginas removes one of
// them. Tab order here is the index order remembered in s_pagina.
void TFormOpciones::crearComponentes()
{
    auto *principal = new QVBoxLayout(this);
    m_paginas = new QTabWidget(this);
    m_paginas->setObjectName(QStringLiteral("PageControl"));
    m_tsServidor = crearServidor();
    m_paginas->addTab(m_tsServidor, S("Servidor"));
    m_paginas->addTab(crearGeneral(), S("General"));
    m_paginas->addTab(crearVentanas(), S("Ventanas"));
    m_paginas->addTab(crearApariencia(), S("Apariencia"));
    m_tsDirectorios = crearDirectorios();
    m_paginas->addTab(m_tsDirectorios, S("Directorios"));
    m_paginas->addTab(crearInicio(), S("Inicio"));
    m_paginas->addTab(crearSeguridad(), S("Seguridad"));
    principal->addWidget(m_paginas);

    auto *botones = new QHBoxLayout;
    auto *defecto = new QPushButton(S("De&fecto"), this);
    defecto->setObjectName(QStringLiteral("BtnDefecto"));
    m_btnAceptar = new QPushButton(S("&Aceptar"), this);
    m_btnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    // Accept is the default button, so Enter in any field runs Aceptar, which first closes an open
    // country list.
    m_btnAceptar->setDefault(true);
    auto *cancelar = new QPushButton(S("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("BtnCancelar"));
    botones->addWidget(defecto);
    botones->addStretch();
    botones->addWidget(m_btnAceptar);
    botones->addWidget(cancelar);
    principal->addLayout(botones);
    connect(defecto, &QPushButton::clicked, this, &TFormOpciones::Valores_Defecto);
    connect(m_btnAceptar, &QPushButton::clicked, this, &TFormOpciones::Aceptar);
    // Cancel goes through reject() and so through done(), which restores the saved options.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// None of the connection fields is bound. cargarControles and guardarControles move them to and
// from o.Servidor, and only in multi-user installs.
QWidget *TFormOpciones::crearServidor()
{
    QWidget *p = pagina(PaginaServidor);
    QGroupBox *usuario = grupo(p, "GrpUsuario", S(" Información de conexión del usuario "));
    m_usuario = edicion("EdUsuario", 15, nullptr);
    m_usuario->setFixedWidth(160);
    usuario->layout()->addWidget(
        linea(usuario, etiqueta(S("&Nombre de usuario"), m_usuario, QStringLiteral("LblUsuario")), m_usuario));
    QGroupBox *servidor = grupo(p, "GrpServidor", S(" Información de conexión del servidor remoto "));
    m_direccion = edicion("EdDireccionIP", 15, nullptr);
    // The mask allows four dot-separated groups of up to three digits each, with "_" as the blank.
    m_direccion->setInputMask(QStringLiteral("999.999.999.999;_"));
    m_direccion->setFixedWidth(140);
    m_puerto = edicion("EdPuerto", 5, nullptr);
    m_puerto->setFixedWidth(70);
    // The port accepts only up to five digits; the value is not range-checked here.
    m_puerto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_puerto));
    m_host = edicion("EdNombreOrdenador", 255, nullptr);
    m_host->setMinimumWidth(320);
    servidor->layout()->addWidget(
        linea(servidor, etiqueta(S("&Dirección IP"), m_direccion, QStringLiteral("LblDireccionIP")), m_direccion));
    servidor->layout()->addWidget(
        linea(servidor, etiqueta(S("&Puerto de acceso"), m_puerto, QStringLiteral("LblPuerto")), m_puerto));
    servidor->layout()->addWidget(
        linea(servidor, etiqueta(S("No&mbre del ordenador"), m_host, QStringLiteral("LblNombreOrdenador")), m_host));
    // The connection type group is not bound. Its second button is kept as m_internet, and its
    // checked state is passed to Guardar_Servidor.
    QGroupBox *tipo = grupoOpciones("RgTipoConexion", S(" Tipo de conexión "), {S("&Red local"), S("&Internet")},
                                    nullptr, 0);
    m_internet = tipo->findChild<QAbstractButton *>(QStringLiteral("RgTipoConexion1"));
    servidor->layout()->addWidget(tipo);
    p->layout()->addWidget(usuario);
    p->layout()->addWidget(servidor);
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearGeneral()
{
    QWidget *p = pagina(PaginaGeneral);
    QGroupBox *g = grupo(p, "GrpPantallaPrincipal", S(" Configuración de la pantalla principal "));
    g->layout()->addWidget(casilla("ChkBotonera", S("&Presentar la botonera principal"), &trOpciones::Botonera));
    m_posBotonera = new QComboBox;
    m_posBotonera->setObjectName(QStringLiteral("CbPosBotonera"));
    // The combo index is the stored PosBotonera minus 1, so index 0 ("Top") is value 1.
    m_posBotonera->addItems({S("Top"), S("Bottom"), S("Left"), S("Right")});
    g->layout()->addWidget(
        linea(g, etiqueta(S("P&osición"), m_posBotonera, QStringLiteral("LblPosBotonera")), m_posBotonera));
    g->layout()->addWidget(
        casilla("ChkNombresBotones", S("Presenta&r los nombres de los botones"), &trOpciones::NombresBotones));
    g->layout()->addWidget(casilla("ChkBarraModulosAbiertos", S("Presentar la barra de mód&ulos abiertos"),
                                   &trOpciones::BarraModulosAbiertos));
    g->layout()->addWidget(casilla("ChkBarraEstado", S("Presen&tar la barra de estado"), &trOpciones::BarraEstado));
    g->layout()->addWidget(casilla("ChkBarraTareas", S("Per&mitir iconizar el programa"), &trOpciones::BarraTareas));
    g->layout()->addWidget(
        casilla("ChkIconizarInicio", S("Arrancar el programa &iconizado"), &trOpciones::IconizarInicio));
    g->layout()->addWidget(casilla("ChkShowHint", S("Presentar ayu&da sensible al ratón"), &trOpciones::ShowHint));
    g->layout()->addWidget(casilla(
        "ChkAvisarDatosInseguros",
        S("Presentar un a&viso al cerrar el programa si los datos no se guardan encriptados"),
        &trOpciones::AvisarDatosInseguros));
    m_skin = new QComboBox;
    m_skin->setObjectName(QStringLiteral("CbSkin"));
    m_skin->addItems(Nombres_Skins(Cargar_Skins(Fichero_Skins())));
    g->layout()->addWidget(
        linea(g, etiqueta(S("Interfa&z de las ventanas del programa"), m_skin, QStringLiteral("LblSkin")), m_skin));
    p->layout()->addWidget(g);
    // VentanaIni uses base 0, so the stored value is the index of the chosen button.
    p->layout()->addWidget(grupoOpciones(
        "RgVentanaIni", S(" Presentar la siguiente ventana al abrir el programa "),
        {S("Mascotas"), S("Diario"), S("Fotos"), S("&La que se estuviera presentando al cerrar el programa"),
         S("&Ninguna")},
        &trOpciones::VentanaIni, 0));
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearVentanas()
{
    QWidget *p = pagina(PaginaVentanas);
    m_subVentanas = new QTabWidget(p);
    m_subVentanas->setObjectName(QStringLiteral("PageControlVentanas"));
    m_subVentanas->addTab(crearTodas(), S("Todas"));
    m_subVentanas->addTab(crearImagenes(), S("Imágenes"));
    // The Agenda sub-page is kept so the Clear button can be enabled only while it is showing.
    m_tsAgenda = crearAgenda();
    m_subVentanas->addTab(m_tsAgenda, S("Agenda"));
    m_subVentanas->addTab(crearReferenciados(), S("Campos referenciados"));
    m_subVentanas->addTab(crearInformes(), S("Informes"));
    p->layout()->addWidget(m_subVentanas);
    return p;
}

QWidget *TFormOpciones::crearTodas()
{
    QWidget *p = pagina("tsTodas");
    QGroupBox *g = grupo(p, "GrpConfigVentanas", S(" Configuración de las ventanas "));
    // One row per bound check box, in screen order.
    const struct
    {
        const char *nombre;
        const char *texto;
        bool trOpciones::*campo;
    } casillas[] = {
        {"ChkPosicionVentanas", "&Recordar su posición y tamaño", &trOpciones::PosicionVentanas},
        {"ChkParamVentanas", "R&ecordar sus parámetros básicos", &trOpciones::ParamVentanas},
        {"ChkGridsBold", "Resaltar te&xto importante en las zonas de datos", &trOpciones::GridsBold},
        {"ChkWrapToolBars", "&Barras de herramientas autoajustables", &trOpciones::WrapToolBars},
        {"ChkPanelTitulo", "&Presentar un panel con el título de las bases de datos principales",
         &trOpciones::PanelTitulo},
        {"ChkVerTabsInfo", "Presen&tar el nombre de las ventanas de información", &trOpciones::VerTabsInfo},
        {"ChkMaximizarMemos", "Maximizar l&os campos memo con doble click del ratón", &trOpciones::MaximizarMemos},
        {"ChkCambiarVentanaInfo", "Ca&mbiar de ventana de información según el contenido del registro actual",
         &trOpciones::CambiarVentanaInfo},
    };
    for (const auto &c : casillas)
        g->layout()->addWidget(casilla(c.nombre, S(c.texto), c.campo));
    p->layout()->addWidget(g);
    QGroupBox *b = grupo(p, "GrpBorrado", S(" Confirmación de borrado de registros "));
    QCheckBox *ver = casilla("ChkVerRegBorrar", S("Pre&sentar los datos del registro a borrar"), &trOpciones::VerRegBorrar);
    QCheckBox *confirmar = casilla("ChkConfirmarBorrar", S("Pe&dir confirmación antes de borrar un registro"),
                                   &trOpciones::ConfirmarBorrar);
    b->layout()->addWidget(ver);
    b->layout()->addWidget(confirmar);
    // `clicked` fires only on user action, not on setChecked. Loading the values therefore never
    // raises the deletion warning, and m_cargando guards it as well.
    connect(ver, &QCheckBox::clicked, this, &TFormOpciones::alCambiarBorrado);
    connect(confirmar, &QCheckBox::clicked, this, &TFormOpciones::alCambiarBorrado);
    p->layout()->addWidget(b);
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearImagenes()
{
    QWidget *p = pagina("tsImagenes");
    // The pixel edits are not bound. They are read and written through NumaxPixelsImgDiario and
    // NumaxPixelsImgMascotas, with the text converted by Pixels_Imagen_Desde_Texto.
    auto numero = [](const char *nombre) {
        auto *e = new QLineEdit;
        e->setObjectName(QLatin1String(nombre));
        e->setMaxLength(4);
        e->setFixedWidth(60);
        Asignar_Control_Numerico(e, false, false);
        return e;
    };
    const QString textoPixels = S("píxels como máximo en la altura o anchura de las imágenes");
    QGroupBox *diario = grupo(p, "GrpImgDiario", S(" Módulo Diario: configuración de imágenes "));
    diario->layout()->addWidget(casilla("ChkReducirImgDiario",
                                        S("R&educir el tamaño de las imágenes al grabarlas en la base de datos"),
                                        &trOpciones::ReducirImgDiario));
    m_pixelsDiario = numero("EdNumaxPixelsImgDiario");
    // Each pixel label is named so refrescarHabilitados can enable it with its check box.
    auto *lblDiario = new QLabel(textoPixels);
    lblDiario->setObjectName(QStringLiteral("LblPixelsImgDiario"));
    diario->layout()->addWidget(linea(diario, nullptr, m_pixelsDiario, lblDiario));
    diario->layout()->addWidget(casilla("ChkGuardarPathImgDiario",
                                        S("&Guardar el nombre de las imágenes en el campo Vínculo"),
                                        &trOpciones::GuardarPathImgDiario));
    QGroupBox *mascotas = grupo(p, "GrpImgMascotas", S(" Módulo Mascotas: configuración de imágenes "));
    mascotas->layout()->addWidget(casilla("ChkReducirImgMascotas",
                                          S("&Reducir el tamaño de las imágenes al grabarlas en la base de datos"),
                                          &trOpciones::ReducirImgMascotas));
    m_pixelsMascotas = numero("EdNumaxPixelsImgMascotas");
    auto *lblMascotas = new QLabel(textoPixels);
    lblMascotas->setObjectName(QStringLiteral("LblPixelsImgMascotas"));
    mascotas->layout()->addWidget(linea(mascotas, nullptr, m_pixelsMascotas, lblMascotas));
    QGroupBox *fotos = grupo(p, "GrpImgFotos", S(" Módulo Fotos: configuración de imágenes "));
    fotos->layout()->addWidget(casilla("ChkVerHintsModuloFotos",
                                       S("&Ver información básica de las fotos al pasar el ratón sobre ellas"),
                                       &trOpciones::VerHintsModuloFotos));
    p->layout()->addWidget(diario);
    p->layout()->addWidget(mascotas);
    p->layout()->addWidget(fotos);
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearAgenda()
{
    QWidget *p = pagina("tsAgenda");
    QGroupBox *g = grupo(p, "GrpValoresIniciales", S(" Valores iniciales para nuevos contactos y clientes "));
    // The country combo is not bound: each item holds the country Id as its data, and PaisDef is
    // stored from it. The event filter lets Backspace or "." clear the choice.
    m_pais = new QComboBox;
    m_pais->setObjectName(QStringLiteral("CbPaisDef"));
    m_pais->setMaxVisibleItems(10);
    m_pais->setMinimumWidth(200);
    m_pais->installEventFilter(this);
    m_btnLimpiar = new QPushButton(S("&Limpiar"));
    m_btnLimpiar->setObjectName(QStringLiteral("BtnLimpiar"));
    connect(m_btnLimpiar, &QPushButton::clicked, this, &TFormOpciones::limpiarPais);
    // The Clear button sets no selection, which is stored as PaisDef 0.
    g->layout()->addWidget(linea(g, etiqueta(S("&País"), m_pais, QStringLiteral("LblPais")), m_pais, m_btnLimpiar));
    QLineEdit *poblacion = edicion("EdPoblacionDef", 40, &trOpciones::PoblacionDef);
    g->layout()->addWidget(linea(g, etiqueta(S("P&oblación"), poblacion, QStringLiteral("LblPoblacion")), poblacion));
    QLineEdit *provincia = edicion("EdProvinciaDef", 30, &trOpciones::ProvinciaDef);
    g->layout()->addWidget(
        linea(g, etiqueta(S("P&rovincia"), provincia, QStringLiteral("LblProvincia")), provincia));
    p->layout()->addWidget(g);
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearReferenciados()
{
    QWidget *p = pagina("tsCamposReferenciados");
    // EdicionLookup uses base 1, so the first button stands for 1; FiltroLookup below uses base 0.
    QGroupBox *edicionLookup = grupoOpciones(
        "RgEdicionLookup", S(" Modo de edición "),
        {S("&Se puede editar el campo y se puede introducir cualquier valor. Si el valor introducido no existe en "
           "la base de datos referenciada, se presentará un diálogo que permitirá crear dicho valor sobre la "
           "marcha."),
         S("Sól&o se puede seleccionar un valor entre los existentes en la base de datos referenciada")},
        &trOpciones::EdicionLookup, 1);
    p->layout()->addWidget(edicionLookup);
    p->layout()->addWidget(grupoOpciones(
        "RgFiltroLookup", S(" Filtrado incremental de datos "),
        {S("&El campo presentará todos los valores disponibles"),
         S("E&l campo presentará los valores cuyo contenido vaya coincidiendo con el texto introducido")},
        &trOpciones::FiltroLookup, 0));
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearInformes()
{
    QWidget *p = pagina("tsInformes");
    QGroupBox *cab = grupo(p, "GrpCabInformes", S(" Texto en la cabecera de página de los informes "));
    cab->layout()->addWidget(casilla("ChkTextoUsrCabInformes",
                                     S("&Presentar este texto en la parte superior derecha de los informes"),
                                     &trOpciones::TextoUsrCabInformes));
    QLineEdit *textoCab = edicion("EdTextoCabInformes", 50, &trOpciones::TextoCabInformes);
    textoCab->setMinimumWidth(300);
    cab->layout()->addWidget(linea(cab, etiqueta(S("&Texto"), textoCab, QStringLiteral("LblTextoCab")), textoCab));
    QGroupBox *pie = grupo(p, "GrpPieInformes", S(" Texto en el pie de página de los informes "));
    pie->layout()->addWidget(casilla("ChkTextoUsrPieInformes",
                                     S("P&resentar este texto en la parte inferior izquierda de los informes"),
                                     &trOpciones::TextoUsrPieInformes));
    QLineEdit *textoPie = edicion("EdTextoPieInformes", 50, &trOpciones::TextoPieInformes);
    textoPie->setMinimumWidth(300);
    pie->layout()->addWidget(linea(pie, etiqueta(S("Te&xto"), textoPie, QStringLiteral("LblTextoPie")), textoPie));
    p->layout()->addWidget(cab);
    p->layout()->addWidget(pie);
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearApariencia()
{
    QWidget *p = pagina(PaginaApariencia);
    m_subApariencia = new QTabWidget(p);
    m_subApariencia->setObjectName(QStringLiteral("PageControlApariencia"));
    m_tsFuentes = crearFuentes();
    m_tsColores = crearColores();
    m_subApariencia->addTab(m_tsFuentes, S("Fuentes"));
    m_subApariencia->addTab(m_tsColores, S("Colores"));
    p->layout()->addWidget(m_subApariencia);
    // This button resets both fonts and colours; the buttons on the two sub-pages reset one kind
    // each.
    m_btnApariencia = new QPushButton(S("&Inicializar apariencia por defecto"), p);
    m_btnApariencia->setObjectName(QStringLiteral("BtnAparienciaDefecto"));
    connect(m_btnApariencia, &QPushButton::clicked, this, [this] { Inicializar_Apariencia(ModoFuentesColores::Todo); });
    p->layout()->addWidget(linea(p, nullptr, m_btnApariencia));
    return p;
}

QWidget *TFormOpciones::crearFuentes()
{
    QWidget *p = pagina("tsFuentes");
    QGroupBox *pantalla = grupo(p, "GrpFuentesPantalla", S(" En pantalla "));
    // The last column says whether underline and strike-out may be kept. Only the expanded memo
    // font drops them.
    const struct
    {
        const char *nombre;
        const char *texto;
        trFuente trOpciones::*campo;
        bool efectos;
    } fuentes[] = {
        {"FntGrids", "Fu&ente de los grids de datos", &trOpciones::FontGrids, true},
        {"FntForms", "F&uente general de todas las ventanas", &trOpciones::FontForms, true},
        {"FntEdicion", "Fue&nte de los campos de edición", &trOpciones::FontEdicion, true},
        {"FntInfo", "Fuente de &los campos de información", &trOpciones::FontInfo, true},
        {"FntEdicionMemo", "Fuen&te de los campos memo ampliados", &trOpciones::FontEdicionMemo, false},
        {"FntCabeceraGrids", "Fuente de las ca&beceras de los grids de datos", &trOpciones::FontCabeceraGrids, true},
    };
    for (const auto &f : fuentes) {
        QLineEdit *caja = cajaFuente(f.nombre, f.campo, f.efectos);
        pantalla->layout()->addWidget(
            linea(pantalla, etiqueta(S(f.texto), caja, QStringLiteral("Lbl") + QLatin1String(f.nombre)), caja));
    }
    auto *propagar = new QPushButton(S("&Propagar tipo de fuente general"));
    propagar->setObjectName(QStringLiteral("BtnPropagarFuente"));
    connect(propagar, &QPushButton::clicked, this, &TFormOpciones::Propagar_Fuente);
    pantalla->layout()->addWidget(linea(pantalla, nullptr, propagar));
    QGroupBox *impresora = grupo(p, "GrpFuentesImpresora", S(" En impresora "));
    QLineEdit *memoImp = cajaFuente("FntMemoImp", &trOpciones::FontMemoImp, true);
    impresora->layout()->addWidget(
        linea(impresora, etiqueta(S("Fuente de l&os campos Notas en los informes"), memoImp,
                                  QStringLiteral("LblFntMemoImp")), memoImp));
    // The general printer font takes no effects and is held to 8..10 points by Dialogo_Fuente.
    QLineEdit *imp = cajaFuente("FntImp", &trOpciones::FontImp, false, 8, 10);
    impresora->layout()->addWidget(
        linea(impresora, etiqueta(S("Fuente general de los infor&mes"), imp, QStringLiteral("LblFntImp")), imp));
    m_btnFuentesDefecto = new QPushButton(S("Iniciali&zar fuentes por defecto"));
    m_btnFuentesDefecto->setObjectName(QStringLiteral("BtnFuentesDefecto"));
    connect(m_btnFuentesDefecto, &QPushButton::clicked, this,
            [this] { Inicializar_Apariencia(ModoFuentesColores::Fuentes); });
    p->layout()->addWidget(pantalla);
    p->layout()->addWidget(impresora);
    p->layout()->addWidget(linea(p, nullptr, m_btnFuentesDefecto));
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearColores()
{
    QWidget *p = pagina("tsColores");
    QGroupBox *g = grupo(p, "GrpColores", S(" Colores de los controles del programa "));
    const struct
    {
        const char *nombre;
        const char *texto;
        tColor trOpciones::*campo;
    } colores[] = {
        {"ClrTextoResaltado", "C&olor para resaltar el texto importante", &trOpciones::ColorTextoResaltado},
        {"ClrGrids", "Co&lor de los grids de datos", &trOpciones::ColorGrids},
        {"ClrEspecialGrids", "Colo&r de columnas especiales en grids de datos", &trOpciones::ColorEspecialGrids},
        {"ClrCamposConFoco", "Color &de los campos de edición con foco", &trOpciones::ColorCamposConFoco},
        {"ClrControlesInfo", "Color de los ca&mpos de información", &trOpciones::ColorControlesInfo},
    };
    for (const auto &c : colores) {
        QLineEdit *caja = cajaColor(c.nombre, c.campo);
        g->layout()->addWidget(
            linea(g, etiqueta(S(c.texto), caja, QStringLiteral("Lbl") + QLatin1String(c.nombre)), caja));
    }
    m_btnColoresDefecto = new QPushButton(S("Iniciali&zar colores por defecto"));
    m_btnColoresDefecto->setObjectName(QStringLiteral("BtnColoresDefecto"));
    connect(m_btnColoresDefecto, &QPushButton::clicked, this,
            [this] { Inicializar_Apariencia(ModoFuentesColores::Colores); });
    p->layout()->addWidget(g);
    p->layout()->addWidget(linea(p, nullptr, m_btnColoresDefecto));
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearDirectorios()
{
    QWidget *p = pagina(PaginaDirectorios);
    QGroupBox *g = grupo(p, "GrpDirectorios", S(" Directorios iniciales "));
    m_dirBackup = edicion("EdDirBackup", 255, &trOpciones::DirBackup);
    m_dirBackup->setMinimumWidth(320);
    m_btnBuscar = new QPushButton(S("B&uscar"));
    m_btnBuscar->setObjectName(QStringLiteral("BtnBuscar"));
    m_btnBuscar->setToolTip(QLatin1String(textos_opciones::HintBuscar));
    connect(m_btnBuscar, &QPushButton::clicked, this, &TFormOpciones::buscarCarpeta);
    g->layout()->addWidget(etiqueta(S("&Directorio de las copias de seguridad"), m_dirBackup,
                                    QStringLiteral("LblDirBackup")));
    g->layout()->addWidget(linea(g, nullptr, m_dirBackup, m_btnBuscar));
    // The data folder is only shown and is never stored.
    auto *datos = new QLineEdit(QDir::toNativeSeparators(Carpeta_Datos()));
    datos->setObjectName(QStringLiteral("EdDirDatos"));
    datos->setReadOnly(true);
    datos->setMinimumWidth(320);
    g->layout()->addWidget(etiqueta(S("Directorio donde están los datos del programa"), datos,
                                    QStringLiteral("LblDirDatos")));
    g->layout()->addWidget(datos);
    p->layout()->addWidget(g);
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearInicio()
{
    QWidget *p = pagina(PaginaInicio);
    // The start-up group is not bound through m_grupos. cargarControles and guardarControles reach
    // it by the name "RgInicioProgBotones" and store its id directly.
    p->layout()->addWidget(grupoOpciones(
        "RgInicioProg", S(" Arrancar el programa "),
        {S("Cuando &sea ejecutado desde el menú de inicio de Windows"), S("Ca&da vez que se inicie Windows"),
         S("C&uando se inicie Windows si el programa estaba ejecutándose al cerrar Windows")},
        nullptr, 0));
    m_grupoBackup = grupo(p, "GrpCopiaSeguridad", S(" Copia de seguridad "));
    m_grupoBackup->layout()->addWidget(
        casilla("ChkAvisarBackup", S("Avisar al i&nicio del programa para hacer una copia de seguridad de los datos"),
                &trOpciones::AvisarBackup));
    m_diasBackup = new QSpinBox;
    m_diasBackup->setObjectName(QStringLiteral("SpinDiasBackup"));
    // The spin box limits the backup warning to 1..99 days, in steps of 5.
    m_diasBackup->setRange(1, 99);
    m_diasBackup->setSingleStep(5);
    m_lblDias1 = etiqueta(S("&Presentar el aviso si han pasado más de"), m_diasBackup, QStringLiteral("LblDias1"));
    m_lblDias2 = new QLabel(S("días desde la última copia de seguridad"));
    m_lblDias2->setObjectName(QStringLiteral("LblDias2"));
    m_grupoBackup->layout()->addWidget(linea(m_grupoBackup, m_lblDias1, m_diasBackup, m_lblDias2));
    p->layout()->addWidget(m_grupoBackup);
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

QWidget *TFormOpciones::crearSeguridad()
{
    QWidget *p = pagina(PaginaSeguridad);
    QGroupBox *g = grupo(p, "GrpSolicitarClave", S(" Solicitar la clave de acceso "));
    g->layout()->addWidget(casilla("ChkPasswordGeneral", S("Al arra&ncar el programa"), &trOpciones::PasswordGeneral));
    g->layout()->addWidget(casilla("ChkPasswordRestaurar", S("Al &restaurar el programa desde la barra de tareas"),
                                   &trOpciones::PasswordRestaurar));
    QCheckBox *opciones = casilla("ChkPasswordOpciones", S("Para cam&biar las opciones del programa"),
                                  &trOpciones::PasswordOpciones);
    QCheckBox *seguridad = casilla("ChkPasswordSeguridad", S("Para cambiar las opciones de seg&uridad"),
                                   &trOpciones::PasswordSeguridad);
    g->layout()->addWidget(opciones);
    g->layout()->addWidget(seguridad);
    // These two check boxes exclude each other, and only when the user ticks one.
    connect(opciones, &QCheckBox::clicked, this, [this, opciones] { alCambiarPasswordExclusiva(opciones); });
    connect(seguridad, &QCheckBox::clicked, this, [this, seguridad] { alCambiarPasswordExclusiva(seguridad); });
    m_grupoEncriptar = grupo(p, "GrpEncriptar", S(" Encriptar datos "));
    // Carriage returns in the text are turned into line feeds so the word-wrapped label breaks its
    // lines.
    auto *texto = new QLabel(QString::fromLatin1(textos_opciones::TextoEncriptar).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    texto->setObjectName(QStringLiteral("LblEncriptar"));
    texto->setWordWrap(true);
    m_grupoEncriptar->layout()->addWidget(texto);
    m_grupoEncriptar->layout()->addWidget(
        casilla("ChkEmpaquetarDatos", S("&Guardar los datos encriptados"), &trOpciones::EmpaquetarDatos));
    m_btnPassword = new QPushButton(QLatin1String(textos_opciones::NuevaPassword));
    m_btnPassword->setObjectName(QStringLiteral("BtnPassword"));
    m_btnQuitarPassword = new QPushButton(S("Eli&minar la clave de acceso"));
    m_btnQuitarPassword->setObjectName(QStringLiteral("BtnQuitarPassword"));
    connect(m_btnPassword, &QPushButton::clicked, this, &TFormOpciones::Nueva_Password);
    connect(m_btnQuitarPassword, &QPushButton::clicked, this, &TFormOpciones::Quitar_Password);
    p->layout()->addWidget(g);
    p->layout()->addWidget(m_grupoEncriptar);
    p->layout()->addWidget(linea(p, nullptr, m_btnPassword, m_btnQuitarPassword));
    static_cast<QVBoxLayout *>(p->layout())->addStretch();
    return p;
}

void TFormOpciones::conectarComandos()
{
    // Every change of the main tab goes through cambioPagina, which may refuse the Security page.
    // Sub-tab changes only refresh the page-dependent buttons.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this] { cambioPagina(); });
    connect(m_subVentanas, &QTabWidget::currentChanged, this, [this] { refrescarHabilitados(); });
    connect(m_subApariencia, &QTabWidget::currentChanged, this, [this] { refrescarHabilitados(); });
    // Check boxes that govern others.
    for (const char *nombre : {"ChkBotonera", "ChkBarraTareas", "ChkReducirImgDiario", "ChkReducirImgMascotas",
                               "ChkTextoUsrCabInformes", "ChkTextoUsrPieInformes", "ChkAvisarBackup"})
        connect(findChild<QCheckBox *>(QLatin1String(nombre)), &QCheckBox::clicked, this,
                [this] { refrescarHabilitados(); });
}

// The page that does not apply to the install goes; the window keeps its controls (hidden).
void TFormOpciones::prepararPaginas()
{
    // Signals are blocked so removing a tab does not run cambioPagina on a half-built window.
    const QSignalBlocker bloqueo(m_paginas);
    // A multi-user install loses the Directories page; any other install loses the Server page.
    QWidget *quitar = Es_Multiusuario() ? m_tsDirectorios : m_tsServidor;
    m_paginas->removeTab(m_paginas->indexOf(quitar));
    // removeTab does not delete the page. Re-parenting it to the window keeps it alive, hidden,
    // and still reachable by findChild, so the name lookups that read its controls keep working.
    quitar->setParent(this);
    quitar->hide();
}

// ---------------------------------------------------------------------------------------------
// Show

void TFormOpciones::showEvent(QShowEvent *evento)
{
    // Only the first show prepares the window. Later shows, such as after minimising, keep the
    // user's edits.
    tFormBase<QDialog>::showEvent(evento);
    if (m_preparada)
        return;
    // The copy taken here is what cancel restores. Whether the Security page asks for the password
    // is fixed now, so ticking that box during this session does not lock the page.
    m_copia = Opciones();
    m_seguridadPedida = m_copia.PasswordSeguridad;
    m_paginaAnterior = 0;
    // The countries must be in the combo before cargarControles looks up PaisDef with findData.
    cargarPaises();
    cargarControles();
    {
        // Signals are blocked so the page changes below run no cambioPagina before m_preparada is
        // set. It runs once, just after.
        const QSignalBlocker b1(m_paginas), b2(m_subVentanas), b3(m_subApariencia);
        int indice = s_pagina;
        // A requested page may be named with or without the "ts" prefix. An unknown name, or a
        // page that was removed, falls back to the remembered index.
        if (!m_paginaInicial.isEmpty()) {
            const QString nombre = m_paginaInicial.startsWith(QLatin1String("ts")) ? m_paginaInicial
                                                                                   : QStringLiteral("ts") + m_paginaInicial;
            QWidget *p = findChild<QWidget *>(nombre);
            if (p && m_paginas->indexOf(p) >= 0)
                indice = m_paginas->indexOf(p);
        }
        // The index is clamped to the tabs present: a remembered 6 with only six tabs becomes 5.
        m_paginas->setCurrentIndex(qBound(0, indice, m_paginas->count() - 1));
        m_subVentanas->setCurrentIndex(qBound(0, s_subVentanas, m_subVentanas->count() - 1));
        m_subApariencia->setCurrentIndex(qBound(0, s_subApariencia, m_subApariencia->count() - 1));
    }
    m_preparada = true;
    cambioPagina();
}

// Returns the object name of the current page, which is compared with the page-name constants; it
// is empty when there is no page.
QString TFormOpciones::Pagina_Actual() const
{
    const QWidget *p = m_paginas->currentWidget();
    return p ? p->objectName() : QString();
}

// Only pages that are tabs of the main tab set are reached; sub-page names and removed pages are
// ignored.
void TFormOpciones::Ir_A_Pagina(const QString &nombre)
{
    QWidget *p = findChild<QWidget *>(nombre);
    const int indice = p ? m_paginas->indexOf(p) : -1;
    if (indice >= 0)
        m_paginas->setCurrentIndex(indice);
}

int TFormOpciones::anchoPantalla() const
{
    const QScreen *s = screen();
    // Falls back to a width of 1024 when the window has no screen.
    return s ? s->geometry().width() : 1024;
}

// The list is rebuilt each time, with the name as the item text and the Id as its data. It stays
// empty when no reader is set.
void TFormOpciones::cargarPaises()
{
    m_pais->clear();
    if (const auto &leer = Dialogos_Opciones().leerPaises)
        for (const auto &pais : leer())
            m_pais->addItem(pais.second, pais.first);
}

// ---------------------------------------------------------------------------------------------
// Load and store

void TFormOpciones::cargarControles()
{
    // The flag stays set while controls are filled, so handlers that check it stay quiet.
    m_cargando = true;
    const trOpciones &o = Opciones();
    for (const tEnlaceBool &e : m_bools)
        e.control->setChecked(o.*(e.campo));
    for (const tEnlaceTexto &e : m_textos)
        e.control->setText(o.*(e.campo));
    for (const tEnlaceGrupo &e : m_grupos) {
        // The button id is the value minus base. A value outside the group's range checks no
        // button, and guardarControles then leaves the field as it was.
        QAbstractButton *b = e.grupo->button(o.*(e.campo) - e.base);
        if (b)
            b->setChecked(true);
    }
    // The start-up group is looked up by name and must exist; InicioProg is the button id itself.
    if (QAbstractButton *b = findChild<QButtonGroup *>(QStringLiteral("RgInicioProgBotones"))->button(o.InicioProg))
        b->setChecked(true);
    // PosBotonera runs from 1, so 1 selects "Top". A value of 0 gives index -1, which is no
    // selection.
    m_posBotonera->setCurrentIndex(o.PosBotonera - 1);
    m_skin->setCurrentIndex(o.Skin);
    m_pixelsDiario->setText(QString::number(o.NumaxPixelsImgDiario));
    m_pixelsMascotas->setText(QString::number(o.NumaxPixelsImgMascotas));
    // A PaisDef of 0, or an Id not in the list, leaves the combo with no selection.
    m_pais->setCurrentIndex(o.PaisDef == 0 ? -1 : m_pais->findData(qint64(o.PaisDef)));
    m_diasBackup->setValue(o.DiasBackup);
    if (Es_Multiusuario()) {
        m_host->setText(o.Servidor.NombreOrdenador);
        m_direccion->setText(Rellenar_Direccion(o.Servidor.DireccionIP));
        m_puerto->setText(QString::number(o.Servidor.Puerto));
        m_usuario->setText(o.Servidor.Usuario);
        // A connection type of 6 checks the Internet button; any other value checks the local
        // network button.
        findChild<QAbstractButton *>(QLatin1String(o.Servidor.TipoConexion == 6 ? "RgTipoConexion1" : "RgTipoConexion0"))
            ->setChecked(true);
    }
    cargarCajas(true, true);
    m_cargando = false;
    // Loading uses setChecked, which does not fire the `clicked` handlers, so the enabled states
    // are refreshed once here.
    refrescarHabilitados();
}

// The flags choose which kind of box is reloaded from the options. A box of the kind not chosen
// keeps its unsaved value and is not repainted.
void TFormOpciones::cargarCajas(bool fuentes, bool colores)
{
    const trOpciones &o = Opciones();
    for (tCaja &c : m_cajas) {
        if (c.fuente && fuentes)
            c.valorFuente = o.*(c.campoFuente);
        else if (!c.fuente && colores)
            c.valorColor = o.*(c.campoColor);
        else
            continue;
        pintarCaja(c);
    }
}

// Reloads only the password and encryption check boxes, so unsaved edits elsewhere in the window
// survive.
void TFormOpciones::cargarSeguridad()
{
    m_cargando = true;
    const trOpciones &o = Opciones();
    for (const tEnlaceBool &e : m_bools)
        if (e.control->objectName().startsWith(QLatin1String("ChkPassword")) || e.control->objectName() == QLatin1String("ChkEmpaquetarDatos"))
            e.control->setChecked(o.*(e.campo));
    m_cargando = false;
}

void TFormOpciones::guardarControles()
{
    // Writes into the live options; Aceptar then saves them and done() does not restore the copy.
    trOpciones &o = Opciones();
    for (const tEnlaceBool &e : m_bools)
        o.*(e.campo) = e.control->isChecked();
    for (const tEnlaceTexto &e : m_textos)
        o.*(e.campo) = e.control->text();
    // A group with no button checked leaves its field unchanged.
    for (const tEnlaceGrupo &e : m_grupos)
        if (e.grupo->checkedId() >= 0)
            o.*(e.campo) = e.grupo->checkedId() + e.base;
    const int inicio = findChild<QButtonGroup *>(QStringLiteral("RgInicioProgBotones"))->checkedId();
    if (inicio >= 0)
        o.InicioProg = quint8(inicio);
    // Combo index 0 is stored as 1, the inverse of the load above.
    if (m_posBotonera->currentIndex() >= 0)
        o.PosBotonera = quint8(m_posBotonera->currentIndex() + 1);
    if (m_skin->currentIndex() >= 0)
        o.Skin = m_skin->currentIndex();
    o.NumaxPixelsImgDiario = Pixels_Imagen_Desde_Texto(m_pixelsDiario->text());
    o.NumaxPixelsImgMascotas = Pixels_Imagen_Desde_Texto(m_pixelsMascotas->text());
    // No selection stores 0; otherwise the item's Id is cut to qint16.
    o.PaisDef = m_pais->currentIndex() < 0 ? 0 : qint16(m_pais->currentData().toLongLong());
    o.DiasBackup = m_diasBackup->value();
    // Each box's working value, changed only through its dialog, is copied to its field.
    for (const tCaja &c : m_cajas) {
        if (c.fuente)
            o.*(c.campoFuente) = c.valorFuente;
        else
            o.*(c.campoColor) = c.valorColor;
    }
    // Server fields are stored only in multi-user installs, where the Server page stays.
    if (Es_Multiusuario())
        Guardar_Servidor(o.Servidor, m_host->text(), m_direccion->text(), m_puerto->text(), m_usuario->text(),
                         m_internet->isChecked());
}

// A font box shows "name, size" (for example "Arial, 10") in the font itself, with the font's
// colour as text colour. A colour box shows its colour as the background. An invalid colour falls
// back to the window palette.
void TFormOpciones::pintarCaja(const tCaja &c)
{
    QPalette p = c.control->palette();
    if (c.fuente) {
        c.control->setFont(Fuente_Qt(c.valorFuente));
        c.control->setText(QStringLiteral("%1, %2").arg(c.valorFuente.Nombre).arg(c.valorFuente.Tamano));
        // The cursor goes back to the start so a long font name shows its beginning.
        c.control->setCursorPosition(0);
        const QColor color = Color_Desde_Valor(c.valorFuente.Color);
        p.setColor(QPalette::Text, color.isValid() ? color : palette().color(QPalette::Text));
    } else {
        const QColor color = Color_Desde_Valor(c.valorColor);
        p.setColor(QPalette::Base, color.isValid() ? color : palette().color(QPalette::Base));
    }
    c.control->setPalette(p);
}

// The base class applies the program's fonts and colours to the window. The boxes are then
// repainted so each again shows its own value.
void TFormOpciones::AplicarOpciones()
{
    tFormBase<QDialog>::AplicarOpciones();
    // The font and colour boxes show their own font and colour, not the program's.
    for (const tCaja &c : m_cajas)
        pintarCaja(c);
}

// ---------------------------------------------------------------------------------------------
// Enabled states and page changes

void TFormOpciones::refrescarHabilitados()
{
    // Both helpers use findChild without a null check, so every name used below must exist in the
    // window.
    auto marcada = [this](const char *nombre) { return findChild<QCheckBox *>(QLatin1String(nombre))->isChecked(); };
    auto activar = [this](const char *nombre, bool activo) {
        findChild<QWidget *>(QLatin1String(nombre))->setEnabled(activo);
    };
    const bool botonera = marcada("ChkBotonera");
    m_posBotonera->setEnabled(botonera);
    activar("LblPosBotonera", botonera);
    activar("ChkNombresBotones", botonera);
    activar("ChkIconizarInicio", marcada("ChkBarraTareas"));
    m_pixelsDiario->setEnabled(marcada("ChkReducirImgDiario"));
    activar("LblPixelsImgDiario", marcada("ChkReducirImgDiario"));
    m_pixelsMascotas->setEnabled(marcada("ChkReducirImgMascotas"));
    activar("LblPixelsImgMascotas", marcada("ChkReducirImgMascotas"));
    activar("EdTextoCabInformes", marcada("ChkTextoUsrCabInformes"));
    activar("LblTextoCab", marcada("ChkTextoUsrCabInformes"));
    activar("EdTextoPieInformes", marcada("ChkTextoUsrPieInformes"));
    activar("LblTextoPie", marcada("ChkTextoUsrPieInformes"));
    const bool avisarBackup = marcada("ChkAvisarBackup");
    m_diasBackup->setEnabled(avisarBackup);
    m_lblDias1->setEnabled(avisarBackup);
    m_lblDias2->setEnabled(avisarBackup);

    // In multi-user installs the unsafe-data warning, the start-up password, encryption and backup
    // warning are hidden but stay loaded and stored.
    const bool multiusuario = Es_Multiusuario();
    findChild<QWidget *>(QStringLiteral("ChkAvisarDatosInseguros"))->setVisible(!multiusuario);
    findChild<QWidget *>(QStringLiteral("ChkPasswordGeneral"))->setVisible(!multiusuario);
    m_grupoEncriptar->setVisible(!multiusuario);
    m_grupoBackup->setVisible(!multiusuario);

    // The password options can be changed only while a password is stored. The value is read from
    // the live options, so it follows Nueva_Password and Quitar_Password at once.
    const bool password = Opciones().PasswordRecordada;
    for (const char *nombre : {"ChkPasswordGeneral", "ChkPasswordRestaurar", "ChkPasswordOpciones",
                               "ChkPasswordSeguridad", "ChkEmpaquetarDatos"})
        activar(nombre, password);
    m_btnPassword->setText(QLatin1String(password ? textos_opciones::ModificarPassword : textos_opciones::NuevaPassword));
    m_btnQuitarPassword->setEnabled(password);

    const QString actual = Pagina_Actual();
    // Page-specific buttons are enabled only on their own page and sub-page. For example, Clear
    // needs the Windows page with its Agenda sub-page showing.
    m_btnLimpiar->setEnabled(actual == QLatin1String(PaginaVentanas) && m_subVentanas->currentWidget() == m_tsAgenda);
    m_btnBuscar->setEnabled(actual == QLatin1String(PaginaDirectorios));
    m_btnApariencia->setEnabled(actual == QLatin1String(PaginaApariencia));
    m_btnFuentesDefecto->setEnabled(m_btnApariencia->isEnabled() && m_subApariencia->currentWidget() == m_tsFuentes);
    m_btnColoresDefecto->setEnabled(m_btnApariencia->isEnabled() && m_subApariencia->currentWidget() == m_tsColores);
}

bool TFormOpciones::concederSeguridad()
{
    // With no password stored there is nothing to check: the password store is emptied and access
    // is granted.
    if (!Opciones().PasswordRecordada) {
        if (const auto &vaciar = Servicios_Password_Opciones().vaciarAlmacen)
            vaciar();
        return true;
    }
    // Without the password dialog the page stays closed: it is never opened unchecked.
    const auto &pedir = Servicios_Principal().pedirPassword;
    // A missing password service counts as a refusal.
    return pedir && pedir(QLatin1String(textos_opciones::AccesoSeguridad));
}

void TFormOpciones::cambioPagina()
{
    // Tab changes made while building or preparing the window are ignored.
    if (!m_preparada)
        return;
    const bool seguridad = Pagina_Actual() == QLatin1String(PaginaSeguridad);
    // The Security page asks once per window, and only when it was protected at the first show. If
    // the user is refused, the previous tab is selected again with signals blocked, so the check
    // does not re-enter.
    if (seguridad && m_seguridadPedida && !m_seguridadConcedida && !concederSeguridad()) {
        const QSignalBlocker bloqueo(m_paginas);
        m_paginas->setCurrentIndex(m_paginaAnterior);
    } else {
        // Only accepted pages become the page to go back to.
        m_paginaAnterior = m_paginas->currentIndex();
        if (seguridad)
            m_seguridadConcedida = true;
    }
    refrescarHabilitados();
    // The window's help context follows the current page.
    setProperty(PROP_CONTEXTO_AYUDA, Contexto_Ayuda_Pagina_Opciones(Pagina_Actual()));
}

void TFormOpciones::alCambiarBorrado()
{
    if (m_cargando)
        return;
    // The warning appears when the user leaves both deletion safeguards off. It is only a warning;
    // the change stands.
    if (!findChild<QCheckBox *>(QStringLiteral("ChkVerRegBorrar"))->isChecked()
        && !findChild<QCheckBox *>(QStringLiteral("ChkConfirmarBorrar"))->isChecked())
        Avisar(QString(), QLatin1String(textos_opciones::AvisoBorrado), TipoAviso::Advertencia);
}

void TFormOpciones::alCambiarPasswordExclusiva(QCheckBox *marcada)
{
    // Unticking never touches the other box, so both may end up clear.
    if (!marcada->isChecked())
        return;
    const QString otra = marcada->objectName() == QLatin1String("ChkPasswordOpciones")
                             ? QStringLiteral("ChkPasswordSeguridad")
                             : QStringLiteral("ChkPasswordOpciones");
    findChild<QCheckBox *>(otra)->setChecked(false);
}

// ---------------------------------------------------------------------------------------------
// Boxes, folders, country

bool TFormOpciones::eventFilter(QObject *objeto, QEvent *evento)
{
    // Backspace or "." clears the country, and the key is consumed so the combo does not act on
    // it.
    if (objeto == m_pais && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->key() == Qt::Key_Backspace || tecla->text() == QLatin1String(".")) {
            limpiarPais();
            return true;
        }
    }
    for (tCaja &c : m_cajas) {
        if (objeto != c.control)
            continue;
        const bool clic = evento->type() == QEvent::MouseButtonPress;
        // Only keyboard focus from Tab or Shift+Tab opens a box. Focus coming back from a closed
        // dialog has another reason, so it does not open the box again.
        const bool entrada = evento->type() == QEvent::FocusIn
                             && (static_cast<QFocusEvent *>(evento)->reason() == Qt::TabFocusReason
                                 || static_cast<QFocusEvent *>(evento)->reason() == Qt::BacktabFocusReason);
        if (clic || entrada) {
            abrirCaja(c);
            // A click is consumed; a focus-in is passed on so the box still takes the focus.
            return clic;
        }
    }
    return tFormBase<QDialog>::eventFilter(objeto, evento);
}

void TFormOpciones::abrirCaja(tCaja &c)
{
    const tDialogosOpciones &d = Dialogos_Opciones();
    // A box whose dialog hook is empty does nothing but repaint.
    if (c.fuente && d.elegirFuente) {
        // Cancelling keeps the old value. A chosen font is merged into the old one, so its colour
        // survives.
        if (const auto f = d.elegirFuente(this, Fuente_Qt(c.valorFuente), c.efectos, c.tamanoMin, c.tamanoMax))
            c.valorFuente = Fuente_Opciones(*f, c.valorFuente);
    } else if (!c.fuente && d.elegirColor) {
        if (const auto color = d.elegirColor(this, Color_Desde_Valor(c.valorColor)))
            c.valorColor = Color_Opciones(*color);
    }
    pintarCaja(c);
    // Focus moves off the box, so a later Tab into it counts as a new entry and opens the dialog
    // again.
    m_subApariencia->setFocus(Qt::OtherFocusReason);
}

void TFormOpciones::buscarCarpeta()
{
    const auto &elegir = Dialogos_Opciones().elegirCarpeta;
    if (!elegir)
        return;
    // The dialog starts from a folder derived from the current text. The result is cut to the
    // edit's 255-character limit.
    if (const auto carpeta = elegir(this, QLatin1String(textos_opciones::EtiquetaBackup), Elegir_Carpeta(m_dirBackup->text())))
        m_dirBackup->setText(carpeta->left(255));
}

void TFormOpciones::limpiarPais() { m_pais->setCurrentIndex(-1); }

// ---------------------------------------------------------------------------------------------
// Commands

void TFormOpciones::Aceptar()
{
    // Accept is the default button, so Enter with the country list open only closes the list.
    if (m_pais->view()->isVisible()) {
        m_pais->hidePopup();
        return;
    }
    // Validation is re-armed and focus moved to Accept so the control being edited is left. If the
    // last validation failed, validation is re-armed and the window stays open.
    Rearmar_Validacion();
    m_btnAceptar->setFocus(Qt::OtherFocusReason);
    if (!Ultima_Validacion_Correcta()) {
        Rearmar_Validacion();
        return;
    }
    // Controls are stored into the options, the options are written out, and the window closes as
    // accepted.
    guardarControles();
    Escribir_Opciones();
    accept();
}

void TFormOpciones::done(int resultado)
{
    // Every way of closing the window passes through here. Setting the flag keeps the destructor
    // from restoring a second time.
    m_terminada = true;
    // Any result but Accepted restores the copy from the first show, which also undoes commands
    // that changed the live options.
    if (resultado != QDialog::Accepted && m_preparada)
        Restaurar_Opciones_Guardadas(Opciones(), m_copia);
    // The current page and sub-pages are remembered for the next window of this session.
    s_pagina = m_paginas->currentIndex();
    s_subVentanas = m_subVentanas->currentIndex();
    s_subApariencia = m_subApariencia->currentIndex();
    m_pais->hidePopup();
    tFormBase<QDialog>::done(resultado);
}

// The next window opens on the first page and the first sub-pages.
void TFormOpciones::Olvidar_Paginas() { s_pagina = s_subVentanas = s_subApariencia = 0; }

void TFormOpciones::Valores_Defecto()
{
    if (!Confirmar(QLatin1String(textos_opciones::TituloDefecto), QLatin1String(textos_opciones::PreguntaDefecto)))
        return;
    const QScreen *s = screen();
    // The options are reset on the live structure using the screen size, or 1024x768 without a
    // screen. All controls are then reloaded, discarding unsaved edits; cancel still restores the
    // copy.
    Reiniciar_Opciones(s ? s->geometry().size() : QSize(1024, 768));
    cargarControles();
}

void TFormOpciones::Inicializar_Apariencia(ModoFuentesColores modo)
{
    const char *pregunta = modo == ModoFuentesColores::Fuentes   ? textos_opciones::PreguntaFuentes
                           : modo == ModoFuentesColores::Colores ? textos_opciones::PreguntaColores
                                                                 : textos_opciones::PreguntaApariencia;
    if (!Confirmar(QLatin1String(textos_opciones::TituloApariencia), QLatin1String(pregunta)))
        return;
    Reiniciar_Fuentes_Colores(modo, anchoPantalla());
    // Only the boxes that were reset: other unsaved changes of the window stay.
    cargarCajas(modo != ModoFuentesColores::Colores, modo != ModoFuentesColores::Fuentes);
    refrescarHabilitados();
}

void TFormOpciones::Propagar_Fuente()
{
    if (!Confirmar(QString(), QLatin1String(textos_opciones::PreguntaPropagar)))
        return;
    // Finds a box by its object name.
    auto caja = [this](const char *nombre) -> tCaja & {
        for (tCaja &c : m_cajas)
            if (c.control->objectName() == QLatin1String(nombre))
                return c;
        return m_cajas.front();
    };
    // The five screen font slots and the general font are taken from the boxes, not from the
    // options. The change stays unsaved until Accept.
    trFuente *pantalla[5] = {&caja("FntCabeceraGrids").valorFuente, &caja("FntGrids").valorFuente,
                             &caja("FntEdicion").valorFuente, &caja("FntInfo").valorFuente,
                             &caja("FntEdicionMemo").valorFuente};
    Propagar_Fuente_General(caja("FntForms").valorFuente, pantalla);
    for (const tCaja &c : m_cajas)
        pintarCaja(c);
}

void TFormOpciones::Nueva_Password()
{
    const tServiciosPasswordOpciones &s = Servicios_Password_Opciones();
    // Without both password services, the user is told the password cannot be changed, and nothing
    // else happens.
    if (!s.pedirNuevaPassword || !s.fijarPassword) {
        Avisar(QString(), QStringLiteral("The program password cannot be changed in this installation."),
               TipoAviso::Informacion);
        return;
    }
    const std::optional<QString> password = s.pedirNuevaPassword();
    // Cancelling the new-password prompt changes nothing.
    if (!password)
        return;
    s.fijarPassword(*password);
    // After a new password is set, the start-up password is ticked (except in multi-user installs)
    // and security protection is ticked. The exclusivity handler then clears the options password.
    if (!Es_Multiusuario())
        findChild<QCheckBox *>(QStringLiteral("ChkPasswordGeneral"))->setChecked(true);
    QCheckBox *seguridad = findChild<QCheckBox *>(QStringLiteral("ChkPasswordSeguridad"));
    seguridad->setChecked(true);
    alCambiarPasswordExclusiva(seguridad);
    // refrescarHabilitados re-reads the stored-password state, enabling the password options and
    // relabelling the button.
    refrescarHabilitados();
}

void TFormOpciones::Quitar_Password()
{
    if (!Confirmar(QLatin1String(textos_opciones::TituloQuitarPassword),
                   QLatin1String(textos_opciones::PreguntaQuitarPassword)))
        return;
    // The password is removed from the live options and the password store is emptied.
    Quitar_Password_Registro(Opciones());
    if (const auto &vaciar = Servicios_Password_Opciones().vaciarAlmacen)
        vaciar();
    // Only the security check boxes are reloaded to match, and other unsaved edits stay.
    cargarSeguridad();
    refrescarHabilitados();
}

// ---------------------------------------------------------------------------------------------

void Registrar_Opciones()
{
    // Installs the service that opens the options. Each call builds a new modal window on the main
    // window, starts it on the requested page, and returns true only when the user accepts.
    Servicios_Principal().abrirOpciones = [](const QString &pagina) {
        TFormOpciones ventana(Ventana_Principal());
        ventana.Fijar_Pagina_Inicial(pagina);
        return ventana.exec() == QDialog::Accepted;
    };
}

} // namespace vandolin

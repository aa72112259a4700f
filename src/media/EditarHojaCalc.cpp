#include "media/EditarHojaCalc.h"

#include "data/Dataset.h"
#include "grids/ImprimirGrid.h"
#include "media/EditarHojaCalcModif.h"
#include "media/FicheroXlsx.h"
#include "media/FormulasHojaCalc.h"
#include "media/VistaHojaCalc.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Excepcion.h"
#include "shell/FormComunCore.h"
#include "shell/Interaccion.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtEndian>

namespace vandolin {

namespace {

QPointer<TFormEditarHojaCalc> g_abierta;

const QString TextoModificada = QStringLiteral("The spreadsheet has been modified.\r\r");

// The settings block: placement (state byte, then left, top, width, height as 32-bit integers)
// followed by the view block (255 once written, then buffered paint, look, caption bar, grid,
// headers, formulas, automatic calculation).
constexpr int PosVista = 17;

qint32 leerEntero(const QByteArray &b, int pos)
{
    return qFromLittleEndian<qint32>(b.constData() + pos);
}

void escribirEntero(QByteArray &b, int pos, qint32 valor)
{
    qToLittleEndian<qint32>(valor, b.data() + pos);
}

void imprimirVista(tVistaHojaCalc *vista, const QString &titulo, bool imprimir)
{
    const tLibroCalculo &libro = vista->Libro();
    const tHojaCalculo &hoja = libro.Hoja(vista->Hoja_Actual());
    const std::optional<tRango> rango = hoja.areaImpresion ? hoja.areaImpresion : hoja.Rango_Usado();
    tModeloHojaCalc modelo(const_cast<tLibroCalculo *>(&libro));
    modelo.Fijar_Hoja(vista->Hoja_Actual());
    modelo.Fijar_Rango(rango.value_or(tRango{}));
    QTableView tabla;
    tabla.setObjectName(QStringLiteral("TablaImpresionHojaCalc"));
    tabla.setModel(&modelo);
    for (int c = 0; c < modelo.columnCount(); ++c)
        tabla.setColumnWidth(c, vista->Tabla()->columnWidth(rango.value_or(tRango{}).columna1 + c));
    Imprimir_cxSpreadSheet(&tabla, titulo, imprimir);
}

} // namespace

tServiciosHojaCalc &Servicios_Hoja_Calc()
{
    static tServiciosHojaCalc s = [] {
        tServiciosHojaCalc d;
        d.elegirFichero = [](QWidget *padre, bool guardar, const QString &carpeta) {
            return guardar ? QFileDialog::getSaveFileName(padre, QString(), carpeta, QStringLiteral("Excel workbook (*.xlsx)"))
                           : QFileDialog::getOpenFileName(padre, QString(), carpeta,
                                                          QStringLiteral("Excel workbook (*.xlsx *.xls)"));
        };
        d.elegirDesplazamiento = [](QWidget *padre, bool insertar) {
            return TFormEditarHojaCalcModif::Elegir(insertar, padre);
        };
        d.pedirNombreHoja = [](QWidget *padre, const QString &actual) {
            return QInputDialog::getText(padre, QStringLiteral("Rename sheet"), QStringLiteral("Sheet name:"),
                                         QLineEdit::Normal, actual);
        };
        d.imprimir = imprimirVista;
        return d;
    }();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Building the window

TFormEditarHojaCalc::TFormEditarHojaCalc(const tParametrosHojaCalc &parametros, QWidget *padre)
    : tFormBase<QDialog>(padre), m_p(parametros)
{
    setObjectName(QStringLiteral("FormEditarHojaCalc"));
    Fijar_Ignorar_Idioma(true);
    if (!Es_De_Registro())
        m_p.modo = 1;
    g_abierta = this;
    m_vista = new tVistaHojaCalc(this);
    m_vista->Libro().fuenteDefecto = QStringLiteral("Tahoma");
    m_vista->Libro().tamanoDefecto = 10;
    m_vista->Modelo()->alEntrar = [this](int fila, int columna, const QString &texto) {
        return entrarCelda(fila, columna, texto);
    };
    crearAcciones();
    auto *capa = new QVBoxLayout(this);
    capa->setContentsMargins(2, 2, 2, 2);
    crearBarras();
    capa->addWidget(m_vista, 1);
    leerOpciones();
    HojaCalc_SoloLectura(m_vista, m_p.modo == 0);
    Comportamiento()->Completar_Creacion();
    m_cargando = true;
    if (Es_De_Registro() && m_p.modo != 2) {
        // Loaded once the window is visible.
        QMetaObject::invokeMethod(this, &TFormEditarHojaCalc::Cargar_Registro, Qt::QueuedConnection);
    } else {
        m_vista->Seleccionar_Primera_Celda();
        m_cargando = false;
    }
    actualizarEstado();
    m_vista->Tabla()->setFocus();
}

TFormEditarHojaCalc::~TFormEditarHojaCalc()
{
    if (g_abierta == this)
        g_abierta = nullptr;
}

TFormEditarHojaCalc *TFormEditarHojaCalc::Abierta()
{
    return g_abierta;
}

QAction *TFormEditarHojaCalc::nuevaAccion(const QString &nombre, const QString &texto,
                                          void (TFormEditarHojaCalc::*orden)(), bool edicion,
                                          const QKeySequence &tecla)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(nombre);
    if (!tecla.isEmpty())
        a->setShortcut(tecla);
    if (orden)
        connect(a, &QAction::triggered, this, [this, orden] { (this->*orden)(); });
    m_acciones.insert(nombre, a);
    if (edicion)
        m_edicion.append(a);
    addAction(a);
    return a;
}

void TFormEditarHojaCalc::crearAcciones()
{
    using T = TFormEditarHojaCalc;
    connect(nuevaAccion("AccGuardarCerrar", "&Save and Close", nullptr, false), &QAction::triggered, this,
            [this] { Guardar_Y_Cerrar(); });
    connect(nuevaAccion("AccGuardar", "Save SpreadSheet", nullptr, false, QKeySequence::Save), &QAction::triggered,
            this, [this] { Guardar_Disco(false); });
    connect(nuevaAccion("AccGuardarComo", "Save SpreadSheet As...", nullptr, false), &QAction::triggered, this,
            [this] { Guardar_Disco(true); });
    connect(nuevaAccion("AccAbrir", "Open SpreadSheet", nullptr, true, QKeySequence(Qt::CTRL | Qt::Key_O)),
            &QAction::triggered, this, [this] { Abrir_Fichero(); });
    nuevaAccion("AccNuevo", "New ", &T::Nuevo, true);
    nuevaAccion("AccDeshacer", "Undo", &T::Deshacer, true, QKeySequence::Undo);
    nuevaAccion("AccRehacer", "Redo", &T::Rehacer, true, QKeySequence::Redo);
    nuevaAccion("AccBorrarCeldas", "Delete cells", &T::Borrar_Celdas, true);
    nuevaAccion("AccInsertarCeldas", "Insert cells", &T::Insertar_Celdas, true);
    nuevaAccion("AccCeldas", "Cells...", &T::Insertar_Celdas, true);
    connect(nuevaAccion("AccInsertarFila", "Row", nullptr, true), &QAction::triggered, this,
            [this] { Insertar_Entero(ModoDesplazamiento::Filas); });
    connect(nuevaAccion("AccInsertarColumna", "Column", nullptr, true), &QAction::triggered, this,
            [this] { Insertar_Entero(ModoDesplazamiento::Columnas); });
    nuevaAccion("AccNuevaHoja", "&Insert new sheet", &T::Insertar_Hoja, true);
    nuevaAccion("AccRenombrarHoja", "&Rename current sheet", &T::Renombrar_Hoja, true);
    nuevaAccion("AccBorrarHoja", "&Delete current sheet", &T::Borrar_Hoja, true);
    connect(nuevaAccion("AccCombinar", "Merge and center", nullptr, true), &QAction::triggered, this,
            [this] { Combinar(true); });
    connect(nuevaAccion("AccSeparar", "Split cells", nullptr, true), &QAction::triggered, this,
            [this] { Combinar(false); });
    const struct { const char *nombre, *texto, *funcion; } totales[] = {
        {"AccSuma", "&Sum", "SUM"}, {"AccPromedio", "&Average", "AVERAGE"}, {"AccCuenta", "&Count", "COUNT"},
        {"AccMaximo", "&Max", "MAX"}, {"AccMinimo", "M&in", "MIN"}};
    for (const auto &t : totales) {
        const QString funcion = QString::fromLatin1(t.funcion);
        connect(nuevaAccion(t.nombre, t.texto, nullptr, true), &QAction::triggered, this, [this, funcion] { Total(funcion); });
    }
    connect(nuevaAccion("AccOrdenAscendente", "Sort Ascending", nullptr, true), &QAction::triggered, this,
            [this] { Ordenar(true); });
    connect(nuevaAccion("AccOrdenDescendente", "Sort Descending", nullptr, true), &QAction::triggered, this,
            [this] { Ordenar(false); });
    const struct { const char *nombre, *texto; bool tEstiloCelda::*campo; } estilos[] = {
        {"AccNegrita", "Bold", &tEstiloCelda::negrita}, {"AccCursiva", "Italic", &tEstiloCelda::cursiva},
        {"AccSubrayado", "Underline", &tEstiloCelda::subrayado}, {"AccTachado", "Strikeout", &tEstiloCelda::tachado}};
    for (const auto &e : estilos) {
        auto campo = e.campo;
        connect(nuevaAccion(e.nombre, e.texto, nullptr, true), &QAction::triggered, this, [this, campo] {
            const std::optional<tRango> r = m_vista->Rango_Seleccionado();
            const tCelda *c = r ? m_vista->Libro().Hoja(m_vista->Hoja_Actual()).Celda(r->fila1, r->columna1) : nullptr;
            const bool nuevo = !(c && c->estilo.*campo);
            Cambiar_Estilo([campo, nuevo](tEstiloCelda &s) { s.*campo = nuevo; });
        });
    }
    const struct { const char *nombre, *texto; bool filas, si, ocultar; } filasColumnas[] = {
        {"AccOcultarFilas", "Hide rows", true, true, true},       {"AccMostrarFilas", "Unhide rows", true, false, true},
        {"AccOcultarColumnas", "Hide columns", false, true, true}, {"AccMostrarColumnas", "Unhide columns", false, false, true},
        {"AccFijarFilas", "Lock rows", true, true, false},        {"AccLiberarFilas", "Unlock rows", true, false, false},
        {"AccFijarColumnas", "Lock columns", false, true, false}, {"AccLiberarColumnas", "Unlock columns", false, false, false}};
    for (const auto &o : filasColumnas) {
        const bool filas = o.filas, si = o.si, ocultar = o.ocultar;
        connect(nuevaAccion(o.nombre, o.texto, nullptr, true), &QAction::triggered, this,
                [this, filas, si, ocultar] { ocultar ? Ocultar(filas, si) : Fijar(filas, si); });
    }
    nuevaAccion("AccAreaImpresion", "Set Print &Area", &T::Fijar_Area_Impresion, false);
    nuevaAccion("AccQuitarArea", "&Clear Print Area", &T::Quitar_Area_Impresion, false);
    connect(nuevaAccion("AccVistaPrevia", "Print Preview", nullptr, false), &QAction::triggered, this,
            [this] { Imprimir(false); });
    connect(nuevaAccion("AccImprimir", "&Print...", nullptr, false, QKeySequence::Print), &QAction::triggered, this,
            [this] { Imprimir(true); });
    nuevaAccion("AccRecalcular", "Recalculate formulas ", &T::Recalcular, false, QKeySequence(Qt::Key_F9));
    QAction *automatico = nuevaAccion("AccCalculoAutomatico", "Automatic calculation", nullptr, false);
    automatico->setCheckable(true);
    automatico->setChecked(true);
    connect(automatico, &QAction::toggled, this, [this](bool si) {
        m_vista->Libro().calculoAutomatico = si;
        if (si)
            Recalcular();
    });
    QAction *formulas = nuevaAccion("AccVerFormulas", "Show formulas", nullptr, false);
    formulas->setCheckable(true);
    connect(formulas, &QAction::toggled, this, [this](bool si) { m_vista->Modelo()->Fijar_Ver_Formulas(si); });
    QAction *rejilla = nuevaAccion("AccVerRejilla", "Show grid", nullptr, false);
    rejilla->setCheckable(true);
    rejilla->setChecked(true);
    connect(rejilla, &QAction::toggled, this, [this](bool si) { m_vista->Tabla()->setShowGrid(si); });
    QAction *cabeceras = nuevaAccion("AccVerCabeceras", "Show headers", nullptr, false);
    cabeceras->setCheckable(true);
    cabeceras->setChecked(true);
    connect(cabeceras, &QAction::toggled, this, [this](bool si) {
        m_vista->Tabla()->horizontalHeader()->setVisible(si);
        m_vista->Tabla()->verticalHeader()->setVisible(si);
    });
    connect(nuevaAccion("AccCopiar", "Copy", nullptr, false, QKeySequence::Copy), &QAction::triggered, this,
            [this] { Copiar(false); });
    connect(nuevaAccion("AccCortar", "Cut", nullptr, false, QKeySequence::Cut), &QAction::triggered, this,
            [this] { Copiar(true); });
    nuevaAccion("AccPegar", "Paste", &T::Pegar, false, QKeySequence::Paste);
}

void TFormEditarHojaCalc::crearBarras()
{
    auto barra = [this](const QString &nombre, const QString &titulo, const QStringList &acciones) {
        auto *b = new QToolBar(titulo, this);
        b->setObjectName(nombre);
        for (const QString &a : acciones)
            a == QLatin1String("|") ? void(b->addSeparator()) : b->addAction(m_acciones.value(a));
        layout()->addWidget(b);
        return b;
    };
    barra(QStringLiteral("BarraArchivo"), QStringLiteral("File"),
          {"AccGuardarCerrar", "|", "AccNuevo", "AccAbrir", "AccGuardar", "AccGuardarComo", "|", "AccVistaPrevia",
           "AccImprimir", "AccAreaImpresion", "AccQuitarArea", "|", "AccDeshacer", "AccRehacer", "|", "AccCortar",
           "AccCopiar", "AccPegar"});
    // In view mode every item of the information and format bars is off.
    for (QAction *a : barra(QStringLiteral("BarraInformacion"), QStringLiteral("SpreadSheet information"),
          {"AccSuma", "AccPromedio", "AccCuenta", "AccMaximo", "AccMinimo", "|", "AccInsertarCeldas", "AccBorrarCeldas",
           "AccInsertarFila", "AccInsertarColumna", "|", "AccNuevaHoja", "AccRenombrarHoja", "AccBorrarHoja", "|",
           "AccOrdenAscendente", "AccOrdenDescendente", "|", "AccOcultarFilas", "AccMostrarFilas", "AccOcultarColumnas",
           "AccMostrarColumnas", "AccFijarFilas", "AccLiberarFilas", "AccFijarColumnas", "AccLiberarColumnas", "|", "AccRecalcular", "AccCalculoAutomatico", "AccVerFormulas",
           "AccVerRejilla", "AccVerCabeceras"})->actions()
                            + barra(QStringLiteral("BarraFormato"), QStringLiteral("Format"),
                                    {"AccNegrita", "AccCursiva", "AccSubrayado", "AccTachado", "|", "AccCombinar",
                                     "AccSeparar"})->actions())
        if (!a->isSeparator() && !m_edicion.contains(a))
            m_edicion.append(a);
}

// ---------------------------------------------------------------------------------------------
// State

QString TFormEditarHojaCalc::Titulo() const
{
    QString t;
    if (Es_De_Registro()) {
        t = m_p.modo == 0 ? QStringLiteral("View DB spreadsheet") : QStringLiteral("Edit DB spreadsheet");
        if (!m_p.titulo.isEmpty())
            t += QStringLiteral(" [%1]").arg(m_p.titulo);
    } else {
        t = QStringLiteral("Edit disk spreadsheet");
        if (!m_p.titulo.isEmpty())
            t += ' ' + m_p.titulo;
        if (!m_fichero.isEmpty())
            t += QStringLiteral(" [%1]").arg(QFileInfo(m_fichero).fileName());
    }
    if (m_modificado)
        t += QStringLiteral(" (modified)");
    return t;
}

QString TFormEditarHojaCalc::Titulo_Impresion() const
{
    if (Es_De_Registro())
        return m_p.titulo.isEmpty() ? QStringLiteral("DB Spreadsheet")
                                    : QStringLiteral("%1 [%2]").arg(QStringLiteral("DB Spreadsheet"), m_p.titulo);
    const QString detalle = !m_fichero.isEmpty() ? QFileInfo(m_fichero).fileName() : m_p.titulo;
    return detalle.isEmpty() ? QStringLiteral("Disk Spreadsheet")
                             : QStringLiteral("%1 [%2]").arg(QStringLiteral("Disk Spreadsheet"), detalle);
}

void TFormEditarHojaCalc::actualizarEstado()
{
    setWindowTitle(Titulo());
    const bool edicion = m_p.modo != 0;
    for (QAction *a : std::as_const(m_edicion))
        a->setEnabled(edicion);
    Accion("AccDeshacer")->setEnabled(edicion && !m_deshacer.empty());
    Accion("AccRehacer")->setEnabled(edicion && !m_rehacer.empty());
    Accion("AccGuardarCerrar")->setEnabled(edicion && m_modificado);
    Accion("AccGuardar")->setEnabled(!Es_De_Registro() && m_modificado);
    Accion("AccQuitarArea")->setEnabled(m_vista->Libro().Hoja(m_vista->Hoja_Actual()).areaImpresion.has_value());
}

void TFormEditarHojaCalc::guardarPaso()
{
    m_deshacer.push_back(m_vista->Libro());
    while (m_deshacer.size() > size_t(PasosHistoria))
        m_deshacer.pop_front();
    m_rehacer.clear();
}

void TFormEditarHojaCalc::despuesCambio()
{
    m_vista->Actualizar();
    if (!m_cargando) {
        if (m_p.modo != 0)
            m_modificado = true;
        m_cambiado = true;
    }
    actualizarEstado();
}

bool TFormEditarHojaCalc::entrarCelda(int fila, int columna, const QString &texto)
{
    if (m_p.modo == 0)
        return false;
    QString error;
    if (texto.size() > 1 && texto.startsWith('=') && !Validar_Formula(texto.mid(1), &error)) {
        Avisar(QString(), QStringLiteral("The formula is not valid:\r\r%1\r\r%2").arg(texto, error), TipoAviso::Error);
        return false;
    }
    guardarPaso();
    m_vista->Libro().Entrar(m_vista->Hoja_Actual(), fila, columna, texto);
    if (!m_cargando) {
        m_modificado = true;
        m_cambiado = true;
    }
    actualizarEstado();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

void TFormEditarHojaCalc::limpiarDespuesCarga(bool marcarModificado)
{
    m_vista->Actualizar();
    m_vista->Fijar_Hoja(0);
    m_vista->Seleccionar_Primera_Celda();
    m_modificado = marcarModificado && m_p.modo != 0;
    actualizarEstado();
}

void TFormEditarHojaCalc::Cargar_Registro()
{
    m_cargando = true;
    try {
        Cargar_HojaCalc_Bd(m_vista, m_p.tabla, m_p.funcion, m_p.registro, QString());
    } catch (...) {
        // A database failure is reported; the window goes on with an empty book.
        Vaciar_HojaCalc(m_vista);
        Informar_Error_Actual();
    }
    HojaCalc_SoloLectura(m_vista, m_p.modo == 0);
    m_cargando = false;
    limpiarDespuesCarga(false);
}

bool TFormEditarHojaCalc::grabarEnRegistro()
{
    tDataset &ds = *m_p.tabla;
    QString error;
    try {
        CursorEspera espera;
        const QByteArray bytes = Bytes_Xlsx(m_vista->Libro(), &error);
        if (bytes.isEmpty())
            throw std::runtime_error(error.toStdString());
        // A row that went away meanwhile is written anew rather than losing the workbook.
        const qint64 id = m_p.modo == 2 ? 0 : Buscar_Blob_HojaCalc(ds, m_p.funcion, m_p.registro);
        if (id > 0 && ds.Localizar_Clave(id)) {
            ds.Editar();
        } else {
            ds.Insertar();
            ds.Campo(QStringLiteral("TipoBlob")).fijarValor(TipoBlobHojaCalc);
            ds.Campo(QStringLiteral("pFuncion")).fijarValor(Funcion_Blob(m_p.funcion));
            ds.Campo(QStringLiteral("pRegistro")).fijarValor(m_p.registro);
            ds.Campo(QStringLiteral("sNombre")).fijarValor(QString(""));
        }
        ds.Campo(QStringLiteral("Blob")).fijarValor(bytes);
        ds.Grabar();
        return true;
    } catch (...) {
        try {
            if (ds.estado() == tEstadoDataset::Edicion || ds.estado() == tEstadoDataset::Insercion)
                ds.Cancelar();
        } catch (...) {
        }
        Avisar(QString(),
               QStringLiteral("An error has occurred while writing the spreadsheet into the database.\r\r"
                              "If you do not want to lose its contents, please save it to a disk file."),
               TipoAviso::Error);
        return false;
    }
}

bool TFormEditarHojaCalc::Guardar_Y_Cerrar()
{
    if (Es_De_Registro()) {
        if (m_p.modo == 0 || !grabarEnRegistro())
            return false;
        m_modificado = false;
        done(QDialog::Accepted);
        return true;
    }
    if (!Guardar_Disco(false))
        return false;
    done(QDialog::Accepted);
    return true;
}

bool TFormEditarHojaCalc::Guardar_Disco(bool pedirNombre)
{
    QString fichero = m_fichero;
    if (pedirNombre || fichero.isEmpty()) {
        const QString carpeta = QDir(Opciones().DirHojaCalc).exists() ? Opciones().DirHojaCalc : QString();
        fichero = Servicios_Hoja_Calc().elegirFichero(this, true, carpeta);
        if (fichero.isEmpty())
            return false;
        if (QFileInfo(fichero).suffix().isEmpty())
            fichero += QStringLiteral(".xlsx");
        Opciones().DirHojaCalc = QFileInfo(fichero).absolutePath();
    }
    QString error;
    bool hecho = false;
    {
        CursorEspera espera;
        hecho = Guardar_Xlsx(m_vista->Libro(), fichero, &error);
    }
    if (!hecho) {
        Avisar(QString(), QStringLiteral("The spreadsheet could not be saved:\r\r%1").arg(error), TipoAviso::Error);
        return false;
    }
    m_fichero = fichero;
    if (!Es_De_Registro())
        m_modificado = false;
    actualizarEstado();
    return true;
}

bool TFormEditarHojaCalc::Abrir_Fichero()
{
    if (m_p.modo == 0)
        return false;
    if (m_cambiado && !Confirmar(QString(), TextoModificada + QStringLiteral("Do you want to DISCARD the changes and open a spreadsheet?")))
        return false;
    const QString carpeta = QDir(Opciones().DirHojaCalc).exists() ? Opciones().DirHojaCalc : QString();
    const QString fichero = Servicios_Hoja_Calc().elegirFichero(this, false, carpeta);
    if (fichero.isEmpty())
        return false;
    Opciones().DirHojaCalc = QFileInfo(fichero).absolutePath();
    guardarPaso();
    QString error;
    bool leido = false;
    {
        CursorEspera espera;
        leido = Cargar_Libro(fichero, m_vista->Libro(), &error);
    }
    m_fichero = fichero;
    m_cambiado = true;
    for (int i = 0; i < m_vista->Libro().Num_Hojas(); ++i)
        m_vista->Libro().Hoja(i).areaImpresion.reset();
    limpiarDespuesCarga(Es_De_Registro());
    if (!leido)
        Avisar(QString(), QStringLiteral("%1:\r\r%2").arg(QStringLiteral("Invalid or incompatible data has been found in this file:"), fichero),
               TipoAviso::Error);
    return leido;
}

void TFormEditarHojaCalc::Nuevo()
{
    if (m_p.modo == 0)
        return;
    if (m_cambiado && !Confirmar(QString(), TextoModificada + QStringLiteral("Do you want to DISCARD the changes and edit a new spreadsheet?")))
        return;
    m_fichero.clear();
    guardarPaso();
    m_vista->Libro().Vaciar();
    m_vista->Libro().Renombrar_Hoja(0, QStringLiteral("Sheet 1"));
    despuesCambio();
    m_vista->Seleccionar_Primera_Celda();
}

// ---------------------------------------------------------------------------------------------
// History

void TFormEditarHojaCalc::Deshacer()
{
    if (m_p.modo == 0 || m_deshacer.empty())
        return;
    m_rehacer.push_back(m_vista->Libro());
    m_vista->Libro() = m_deshacer.back();
    m_deshacer.pop_back();
    despuesCambio();
}

void TFormEditarHojaCalc::Rehacer()
{
    if (m_p.modo == 0 || m_rehacer.empty())
        return;
    m_deshacer.push_back(m_vista->Libro());
    m_vista->Libro() = m_rehacer.back();
    m_rehacer.pop_back();
    despuesCambio();
}

// ---------------------------------------------------------------------------------------------
// Structure

void TFormEditarHojaCalc::Insertar_Celdas()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    if (const auto modo = Servicios_Hoja_Calc().elegirDesplazamiento(this, true)) {
        guardarPaso();
        m_vista->Libro().Insertar_Celdas(m_vista->Hoja_Actual(), *r, *modo);
        despuesCambio();
    }
}

void TFormEditarHojaCalc::Borrar_Celdas()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    if (const auto modo = Servicios_Hoja_Calc().elegirDesplazamiento(this, false)) {
        guardarPaso();
        m_vista->Libro().Borrar_Celdas(m_vista->Hoja_Actual(), *r, *modo);
        despuesCambio();
    }
}

void TFormEditarHojaCalc::Insertar_Entero(ModoDesplazamiento modo)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    m_vista->Libro().Insertar_Celdas(m_vista->Hoja_Actual(), *r, modo);
    despuesCambio();
}

void TFormEditarHojaCalc::Insertar_Hoja()
{
    if (m_p.modo == 0)
        return;
    guardarPaso();
    const int nueva = m_vista->Libro().Anadir_Hoja();
    despuesCambio();
    m_vista->Fijar_Hoja(nueva);
    actualizarEstado();
}

void TFormEditarHojaCalc::Renombrar_Hoja()
{
    if (m_p.modo == 0)
        return;
    const int hoja = m_vista->Hoja_Actual();
    const QString nombre = Servicios_Hoja_Calc().pedirNombreHoja(this, m_vista->Libro().Hoja(hoja).nombre).trimmed();
    if (nombre.isEmpty() || nombre == m_vista->Libro().Hoja(hoja).nombre)
        return;
    tLibroCalculo antes = m_vista->Libro();
    if (!m_vista->Libro().Renombrar_Hoja(hoja, nombre)) {
        Avisar(QString(), QStringLiteral("\"%1\" cannot be the name of a sheet: it is already in use, it is longer than "
                                         "31 characters or it holds one of : \\ / ? * [ ]").arg(nombre),
               TipoAviso::Advertencia);
        return;
    }
    m_deshacer.push_back(antes);
    m_rehacer.clear();
    despuesCambio();
}

void TFormEditarHojaCalc::Borrar_Hoja()
{
    if (m_p.modo == 0 || m_vista->Libro().Num_Hojas() < 2)
        return;
    guardarPaso();
    m_vista->Libro().Borrar_Hoja(m_vista->Hoja_Actual());
    despuesCambio();
}

void TFormEditarHojaCalc::Combinar(bool combinar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    guardarPaso();
    // Any merged block that touches the selection goes; a new one is made for the selection.
    for (int i = h.combinadas.size() - 1; i >= 0; --i) {
        const tRango &m = h.combinadas[i];
        if (m.fila1 <= r->fila2 && m.fila2 >= r->fila1 && m.columna1 <= r->columna2 && m.columna2 >= r->columna1)
            h.combinadas.removeAt(i);
    }
    if (combinar && !r->esCelda()) {
        h.combinadas.append(*r);
        h.Celda_Editable(r->fila1, r->columna1).estilo.alineacionH = AlineacionH::Centro;
    }
    despuesCambio();
}

void TFormEditarHojaCalc::Ordenar(bool ascendente)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    m_vista->Libro().Ordenar(m_vista->Hoja_Actual(), *r, ascendente);
    despuesCambio();
}

void TFormEditarHojaCalc::Cambiar_Estilo(const std::function<void(tEstiloCelda &)> &cambio)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    for (int f = r->fila1; f <= r->fila2; ++f)
        for (int c = r->columna1; c <= r->columna2; ++c)
            cambio(h.Celda_Editable(f, c).estilo);
    despuesCambio();
}

void TFormEditarHojaCalc::Ocultar(bool filas, bool ocultar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    QSet<int> &conjunto = filas ? h.filasOcultas : h.columnasOcultas;
    for (int i = filas ? r->fila1 : r->columna1; i <= (filas ? r->fila2 : r->columna2); ++i)
        ocultar ? void(conjunto.insert(i)) : void(conjunto.remove(i));
    despuesCambio();
}

void TFormEditarHojaCalc::Fijar(bool filas, bool fijar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r)
        return;
    guardarPaso();
    tHojaCalculo &h = m_vista->Libro().Hoja(m_vista->Hoja_Actual());
    // Locking keeps everything above (or left of) the selection in place.
    (filas ? h.filasFijas : h.columnasFijas) = fijar ? (filas ? r->fila1 : r->columna1) : 0;
    despuesCambio();
}

// ---------------------------------------------------------------------------------------------
// Totals, calculation, clipboard

void TFormEditarHojaCalc::Total(const QString &funcion)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (m_p.modo == 0 || !r || r->fila2 + 1 >= MaxFilasHoja)
        return;
    guardarPaso();
    tLibroCalculo &libro = m_vista->Libro();
    libro.Entrar(m_vista->Hoja_Actual(), r->fila2 + 1, r->columna1,
                 QStringLiteral("=%1(%2)").arg(funcion, Referencia_Rango(*r)));
    libro.Recalcular();
    despuesCambio();
}

void TFormEditarHojaCalc::Recalcular()
{
    m_vista->Libro().Recalcular();
    m_vista->Modelo()->Recargar();
}

void TFormEditarHojaCalc::Copiar(bool cortar)
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (!r)
        return;
    QStringList filas;
    for (int f = r->fila1; f <= r->fila2; ++f) {
        QStringList celdas;
        for (int c = r->columna1; c <= r->columna2; ++c)
            celdas << m_vista->Libro().Texto_Mostrado(m_vista->Hoja_Actual(), f, c);
        filas << celdas.join('\t');
    }
    QApplication::clipboard()->setText(filas.join('\n'));
    if (cortar && m_p.modo != 0) {
        guardarPaso();
        for (int f = r->fila1; f <= r->fila2; ++f)
            for (int c = r->columna1; c <= r->columna2; ++c)
                m_vista->Libro().Entrar(m_vista->Hoja_Actual(), f, c, QString());
        despuesCambio();
    }
}

void TFormEditarHojaCalc::Pegar()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    const QString texto = QApplication::clipboard()->text();
    if (m_p.modo == 0 || !r || texto.isEmpty())
        return;
    guardarPaso();
    tLibroCalculo &libro = m_vista->Libro();
    const bool automatico = libro.calculoAutomatico;
    libro.calculoAutomatico = false;
    const QStringList filas = texto.split('\n');
    for (int i = 0; i < filas.size() && r->fila1 + i < MaxFilasHoja; ++i) {
        if (i == filas.size() - 1 && filas[i].isEmpty())
            break;
        const QStringList celdas = filas[i].split('\t');
        for (int j = 0; j < celdas.size() && r->columna1 + j < MaxColumnasHoja; ++j) {
            const QString valor = celdas[j].trimmed().startsWith('=') && !Validar_Formula(celdas[j].trimmed().mid(1))
                                    ? '\'' + celdas[j] : celdas[j];
            libro.Entrar(m_vista->Hoja_Actual(), r->fila1 + i, r->columna1 + j, QString(valor).remove('\r'));
        }
    }
    libro.calculoAutomatico = automatico;
    if (automatico)
        libro.Recalcular();
    despuesCambio();
}

// ---------------------------------------------------------------------------------------------
// Printing

void TFormEditarHojaCalc::Fijar_Area_Impresion()
{
    const std::optional<tRango> r = m_vista->Rango_Seleccionado();
    if (!r)
        return;
    if (r->esCelda()
        && !Confirmar(QString(),
                      QStringLiteral("You've selected a single cell for print area.\r\n\r\nIf this is correct, click Accept."
                                     "\r\n\r\nIf you selected a single cell by mistake, click Cancel, select the cells you "
                                     "want to include, and then click \"Set Print Area\" again."),
                      true, BotonesAviso::AceptarCancelar, TipoAviso::Confirmacion))
        return;
    m_vista->Libro().Hoja(m_vista->Hoja_Actual()).areaImpresion = *r;
    Avisar(QString(), QStringLiteral("Only the selected print area will be shown in the reports."), TipoAviso::Informacion);
    actualizarEstado();
}

void TFormEditarHojaCalc::Quitar_Area_Impresion()
{
    m_vista->Libro().Hoja(m_vista->Hoja_Actual()).areaImpresion.reset();
    actualizarEstado();
}

void TFormEditarHojaCalc::Imprimir(bool imprimir)
{
    if (Servicios_Hoja_Calc().imprimir)
        Servicios_Hoja_Calc().imprimir(m_vista, Titulo_Impresion(), imprimir);
}

// ---------------------------------------------------------------------------------------------
// Closing and settings

void TFormEditarHojaCalc::reject()
{
    if (m_modificado
        && !Confirmar(QString(), TextoModificada + QStringLiteral("Do you want to DISCARD the changes and exit?")))
        return;
    done(m_modificado ? QDialog::Rejected : QDialog::Accepted);
}

void TFormEditarHojaCalc::done(int resultado)
{
    guardarOpciones();
    tFormBase<QDialog>::done(resultado);
}

void TFormEditarHojaCalc::leerOpciones()
{
    const QByteArray &b = Opciones().OpcionesHojaCalc;
    const QRect pantalla = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    if (b.size() >= PosVista + 8 && Opciones().PosicionVentanas && leerEntero(b, 9) + leerEntero(b, 13) > 0) {
        setGeometry(leerEntero(b, 1), leerEntero(b, 5), leerEntero(b, 9), leerEntero(b, 13));
        if (quint8(b[0]) == 2)
            setWindowState(Qt::WindowMaximized);
    } else {
        const QSize tamano(pantalla.width() * 9 / 10, pantalla.height() * 9 / 10);
        setGeometry(QRect(pantalla.center() - QPoint(tamano.width() / 2, tamano.height() / 2), tamano));
    }
    if (b.size() >= PosVista + 8 && Opciones().ParamVentanas && quint8(b[PosVista]) == 255) {
        Accion("AccVerRejilla")->setChecked(b[PosVista + 4] != 0);
        Accion("AccVerCabeceras")->setChecked(b[PosVista + 5] != 0);
        Accion("AccVerFormulas")->setChecked(b[PosVista + 6] != 0);
        Accion("AccCalculoAutomatico")->setChecked(b[PosVista + 7] != 0);
    }
}

void TFormEditarHojaCalc::guardarOpciones()
{
    QByteArray &b = Opciones().OpcionesHojaCalc;
    if (b.size() < PosVista + 8)
        b.resize(PosVista + 8, '\0');
    const bool maximizada = isMaximized();
    b[0] = char(maximizada ? 2 : 0);
    if (!maximizada && !isMinimized()) {
        const QRect g = geometry();
        escribirEntero(b, 1, g.x());
        escribirEntero(b, 5, g.y());
        escribirEntero(b, 9, g.width());
        escribirEntero(b, 13, g.height());
    }
    b[PosVista] = char(255);
    b[PosVista + 1] = 1;
    b[PosVista + 2] = 1;
    b[PosVista + 3] = 1;
    b[PosVista + 4] = Accion("AccVerRejilla")->isChecked();
    b[PosVista + 5] = Accion("AccVerCabeceras")->isChecked();
    b[PosVista + 6] = Accion("AccVerFormulas")->isChecked();
    b[PosVista + 7] = Accion("AccCalculoAutomatico")->isChecked();
}

// ---------------------------------------------------------------------------------------------

bool Editar_HojaCalc(const tParametrosHojaCalc &parametros)
{
    if (TFormEditarHojaCalc::Abierta())
        return false;
    TFormEditarHojaCalc ventana(parametros, QApplication::activeWindow());
    return ventana.exec() == QDialog::Accepted;
}

void Registrar_Hoja_Calculo()
{
    tServiciosComun &s = Servicios_Comun();
    s.editarHojaCalc = Editar_HojaCalc;
    s.hojaCalcAbierta = [] { return TFormEditarHojaCalc::Abierta() != nullptr; };
    s.imprimirHojaCalc = [](QWidget *libro, const QString &titulo) {
        if (auto *vista = qobject_cast<tVistaHojaCalc *>(libro); vista && Servicios_Hoja_Calc().imprimir)
            Servicios_Hoja_Calc().imprimir(vista, titulo, false);
    };
}

} // namespace vandolin

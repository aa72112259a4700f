/*
 * Turns the layout of three kinds of view into INI bytes and back: table views (a header, an
 * optional grouping and a model), card views and vertical grids. For each kind a Diseno_ function
 * reads the widgets into a tDisenoVista, and Escribir_Diseno_Ini writes that through QSettings and
 * a temporary file. Leer_Diseno_Ini checks and reads such bytes back, and an Aplicar_Diseno_
 * function puts the result on a live view. Table and card columns are matched to the model by
 * field name without regard to case, so stored columns the model lacks are skipped and model
 * columns the layout lacks keep their current state. Filters travel inside the INI as compact JSON
 * text.
 */
#include "grids/DisenoVista.h"

#include "grids/UtilDevExpress.h"

#include "grids/VistaFichas.h"
#include "grids/VistaVertical.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>

namespace vandolin {

// Compares the options field by field. A field added to tOpcionesVista but not listed here makes
// two option sets that differ only in it compare equal.
bool tOpcionesVista::operator==(const tOpcionesVista &o) const
{
    return levelActive == o.levelActive && indicator == o.indicator
           && personalizacionRapida == o.personalizacionRapida && columnAutoWidth == o.columnAutoWidth
           && cellEndEllipsis == o.cellEndEllipsis && cellAutoHeight == o.cellAutoHeight
           && cellTextMaxLineCount == o.cellTextMaxLineCount && gridLines == o.gridLines
           && cellHints == o.cellHints && headerHints == o.headerHints && previewField == o.previewField
           && previewMaxLineCount == o.previewMaxLineCount && columnFiltering == o.columnFiltering
           && groupsAlwaysExpanded == o.groupsAlwaysExpanded && cellSelect == o.cellSelect
           && invertSelect == o.invertSelect && emptyRows == o.emptyRows
           && columnHidingOnGrouping == o.columnHidingOnGrouping && sumariosNoVacios == o.sumariosNoVacios
           && navigator == o.navigator && headerAutoHeight == o.headerAutoHeight;
}

namespace {

// Written into the Vista group and checked on reading. Bytes whose Formato is not exactly this
// text are rejected as damaged, and any integer Version of 1 or more is accepted.
const QString kFormato = QStringLiteral("Vandolin.Diseno");
constexpr int kVersion = 1;
// Bounds what is read back. A Columnas array longer than this rejects the whole layout, while
// group summaries past this count are simply not read.
constexpr int kMaxColumnas = 2000;

// The one message for any reading failure, whichever check failed.
const QString kDanado = QStringLiteral("The stored layout is damaged or was not written by this program.");
const QString kOtraVista = QStringLiteral("The stored layout belongs to another kind of view.");

// The text stored under Tipo. It is empty for a value outside the three kinds.
QString Nombre_Tipo(tTipoDiseno tipo)
{
    switch (tipo) {
    case tTipoDiseno::Tabla: return QStringLiteral("Tabla");
    case tTipoDiseno::Fichas: return QStringLiteral("Fichas");
    case tTipoDiseno::Vertical: return QStringLiteral("Vertical");
    }
    return QString();
}

// The reverse of Nombre_Tipo, by exact case-sensitive comparison. On a miss `tipo` is left as it
// was and the result is false, which Leer_Diseno_Ini treats as damage.
bool Tipo_De_Nombre(const QString &nombre, tTipoDiseno &tipo)
{
    for (tTipoDiseno t : {tTipoDiseno::Tabla, tTipoDiseno::Fichas, tTipoDiseno::Vertical})
        if (Nombre_Tipo(t) == nombre) {
            tipo = t;
            return true;
        }
    return false;
}

// --- values of a filter as JSON ---

QJsonObject Valor_A_Json(const QVariant &v)
{
    // Each value becomes {"t": tag, "v": text} so that its type survives JSON. Integers and
    // doubles are kept as strings because JSON numbers are doubles: the integer 9007199254740993
    // stays exact as text, and 17 significant digits bring a double back bit for bit. A null or
    // invalid value writes only "t".
    QJsonObject o;
    if (!v.isValid() || v.isNull()) {
        o[QStringLiteral("t")] = QStringLiteral("n");
    } else if (v.userType() == qMetaTypeId<tMoneda>()) {
        o[QStringLiteral("t")] = QStringLiteral("m");
        o[QStringLiteral("v")] = v.value<tMoneda>().Texto();
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            o[QStringLiteral("t")] = QStringLiteral("b");
            o[QStringLiteral("v")] = v.toBool();
            break;
        // All four integer types share one tag, so on reading every one of them comes back as a
        // qlonglong.
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
            o[QStringLiteral("t")] = QStringLiteral("i");
            o[QStringLiteral("v")] = QString::number(v.toLongLong());
            break;
        case QMetaType::Double: case QMetaType::Float:
            o[QStringLiteral("t")] = QStringLiteral("d");
            o[QStringLiteral("v")] = QString::number(v.toDouble(), 'g', 17);
            break;
        case QMetaType::QDate:
            o[QStringLiteral("t")] = QStringLiteral("f");
            o[QStringLiteral("v")] = v.toDate().toString(Qt::ISODate);
            break;
        case QMetaType::QTime:
            o[QStringLiteral("t")] = QStringLiteral("h");
            o[QStringLiteral("v")] = v.toTime().toString(Qt::ISODateWithMs);
            break;
        case QMetaType::QDateTime:
            o[QStringLiteral("t")] = QStringLiteral("fh");
            o[QStringLiteral("v")] = v.toDateTime().toString(Qt::ISODateWithMs);
            break;
        case QMetaType::QByteArray:
            o[QStringLiteral("t")] = QStringLiteral("x");
            o[QStringLiteral("v")] = QString::fromLatin1(v.toByteArray().toBase64());
            break;
        // Any other type is stored as its toString text and comes back as a QString, so its
        // original type is lost.
        default:
            o[QStringLiteral("t")] = QStringLiteral("s");
            o[QStringLiteral("v")] = v.toString();
        }
    }
    return o;
}

// The reverse of Valor_A_Json. It is false for a non-object, an unknown tag, or text that does not
// parse for its tag, and a filter with any such value is rejected as a whole.
bool Valor_De_Json(const QJsonValue &j, QVariant &v)
{
    if (!j.isObject())
        return false;
    const QJsonObject o = j.toObject();
    const QString t = o.value(QStringLiteral("t")).toString();
    const QString s = o.value(QStringLiteral("v")).toString();
    // Starts true so that the tags whose reading cannot fail ("n", "s", "b", "x") succeed.
    bool ok = true;
    if (t == QLatin1String("n")) {
        v = QVariant();
    } else if (t == QLatin1String("s")) {
        v = s;
    } else if (t == QLatin1String("b")) {
        v = o.value(QStringLiteral("v")).toBool();
    } else if (t == QLatin1String("i")) {
        v = s.toLongLong(&ok);
    } else if (t == QLatin1String("d")) {
        v = s.toDouble(&ok);
    } else if (t == QLatin1String("m")) {
        const auto m = tMoneda::De_Texto(s);
        ok = m.has_value();
        if (ok)
            v = QVariant::fromValue(*m);
    } else if (t == QLatin1String("f")) {
        // `v` is set even when the date is invalid, but the false result makes the caller drop it.
        const QDate d = QDate::fromString(s, Qt::ISODate);
        ok = d.isValid();
        v = d;
    } else if (t == QLatin1String("h")) {
        const QTime h = QTime::fromString(s, Qt::ISODateWithMs);
        ok = h.isValid();
        v = h;
    } else if (t == QLatin1String("fh")) {
        const QDateTime d = QDateTime::fromString(s, Qt::ISODateWithMs);
        ok = d.isValid();
        v = d;
    } else if (t == QLatin1String("x")) {
        v = QByteArray::fromBase64(s.toLatin1());
    } else {
        ok = false;
    }
    return ok;
}

// A leaf holds field, operator as an int, values and display texts. A group holds the link (0 for
// Y, 1 for O), the negation and its children, written by recursion. Only leaves carry "campo",
// which is how Nodo_De_Json tells the two apart.
QJsonObject Nodo_A_Json(const tNodoFiltro &n)
{
    QJsonObject o;
    if (!n.esGrupo()) {
        o[QStringLiteral("campo")] = n.campo;
        o[QStringLiteral("operador")] = int(n.operador);
        QJsonArray valores;
        for (const QVariant &v : n.valores)
            valores << Valor_A_Json(v);
        o[QStringLiteral("valores")] = valores;
        o[QStringLiteral("textos")] = QJsonArray::fromStringList(n.textos);
        return o;
    }
    o[QStringLiteral("enlace")] = n.enlace == tEnlaceFiltro::Y ? 0 : 1;
    o[QStringLiteral("negado")] = n.negado;
    QJsonArray hijos;
    for (const tNodoFiltro &h : n.hijos)
        hijos << Nodo_A_Json(h);
    o[QStringLiteral("hijos")] = hijos;
    return o;
}

// The depth limit of 64 makes a filter nested deeper than that fail instead of recursing without
// bound. `n` is reset first so that nothing from an earlier read is left in it.
bool Nodo_De_Json(const QJsonObject &o, tNodoFiltro &n, int profundidad = 0)
{
    if (profundidad > 64)
        return false;
    n = tNodoFiltro();
    if (o.contains(QStringLiteral("campo"))) {
        n.campo = o.value(QStringLiteral("campo")).toString();
        const int operador = o.value(QStringLiteral("operador")).toInt(-1);
        // A missing operator reads as -1 and fails. The operator must lie between Igual and
        // NoEsNulo, and an empty field name fails too.
        if (n.campo.isEmpty() || operador < int(tOperadorFiltro::Igual) || operador > int(tOperadorFiltro::NoEsNulo))
            return false;
        n.operador = tOperadorFiltro(operador);
        for (const QJsonValue &j : o.value(QStringLiteral("valores")).toArray()) {
            QVariant v;
            if (!Valor_De_Json(j, v))
                return false;
            n.valores << v;
        }
        // Texts are not checked: an entry that is not a string becomes an empty string.
        for (const QJsonValue &j : o.value(QStringLiteral("textos")).toArray())
            n.textos << j.toString();
        return true;
    }
    // Any link other than 1 reads as Y. A group with no "hijos" array reads as an empty group.
    n.enlace = o.value(QStringLiteral("enlace")).toInt() == 1 ? tEnlaceFiltro::O : tEnlaceFiltro::Y;
    n.negado = o.value(QStringLiteral("negado")).toBool();
    for (const QJsonValue &j : o.value(QStringLiteral("hijos")).toArray()) {
        tNodoFiltro h;
        if (!j.isObject() || !Nodo_De_Json(j.toObject(), h, profundidad + 1))
            return false;
        n.hijos.push_back(h);
    }
    return true;
}

// --- INI through a temporary file (QSettings only reads and writes files) ---

QByteArray Escribir_Con_Settings(const std::function<void(QSettings &)> &escribir)
{
    // The temporary file only reserves a unique path. It is closed so that QSettings can write it,
    // and it is removed when `fichero` goes out of scope, after its bytes have been read back. Any
    // failure gives empty bytes.
    QTemporaryFile fichero;
    if (!fichero.open())
        return {};
    const QString ruta = fichero.fileName();
    fichero.close();
    {
        QSettings ini(ruta, QSettings::IniFormat);
        escribir(ini);
        // sync() writes now, so that status() reports a failed write before the bytes are taken.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return {};
    }
    QFile leido(ruta);
    return leido.open(QIODevice::ReadOnly) ? leido.readAll() : QByteArray();
}

// The bytes are written whole to a temporary file and closed so they are flushed, then QSettings
// parses them. The result is false when the write is short, when QSettings reports a format error,
// or when `leer` rejects the contents.
bool Leer_Con_Settings(const QByteArray &bytes, const std::function<bool(QSettings &)> &leer)
{
    QTemporaryFile fichero;
    if (!fichero.open() || fichero.write(bytes) != bytes.size())
        return false;
    fichero.close();
    QSettings ini(fichero.fileName(), QSettings::IniFormat);
    return ini.status() == QSettings::NoError && leer(ini);
}

// Reads an integer key; false when it is there but is not a number.
bool Leer_Entero(const QSettings &ini, const QString &clave, int &valor)
{
    // An absent key keeps the default already in `valor` and counts as success. A present key that
    // is not a number fails and leaves `valor` as it was, so "Width=abc" makes the whole layout
    // damaged.
    if (!ini.contains(clave))
        return true;
    bool ok = false;
    const int leido = ini.value(clave).toInt(&ok);
    if (ok)
        valor = leido;
    return ok;
}

// An absent key keeps the current value. A present one is converted by QVariant::toBool and never
// fails.
void Leer_Logico(const QSettings &ini, const QString &clave, bool &valor)
{
    if (ini.contains(clave))
        valor = ini.value(clave).toBool();
}

// personalizacionRapida and headerHints are not written: Opciones_Restauradas rebuilds them from
// indicator and cellHints. All keys go into the group the caller has open.
void Escribir_Opciones(QSettings &ini, const tOpcionesVista &o)
{
    ini.setValue(QStringLiteral("LevelActive"), o.levelActive);
    ini.setValue(QStringLiteral("Indicator"), o.indicator);
    ini.setValue(QStringLiteral("ColumnAutoWidth"), o.columnAutoWidth);
    ini.setValue(QStringLiteral("CellEndEllipsis"), o.cellEndEllipsis);
    ini.setValue(QStringLiteral("CellAutoHeight"), o.cellAutoHeight);
    ini.setValue(QStringLiteral("CellTextMaxLineCount"), o.cellTextMaxLineCount);
    ini.setValue(QStringLiteral("GridLines"), o.gridLines);
    ini.setValue(QStringLiteral("CellHints"), o.cellHints);
    ini.setValue(QStringLiteral("PreviewField"), o.previewField);
    ini.setValue(QStringLiteral("PreviewMaxLineCount"), o.previewMaxLineCount);
    ini.setValue(QStringLiteral("ColumnFiltering"), o.columnFiltering);
    ini.setValue(QStringLiteral("GroupsAlwaysExpanded"), o.groupsAlwaysExpanded);
    ini.setValue(QStringLiteral("CellSelect"), o.cellSelect);
    ini.setValue(QStringLiteral("InvertSelect"), o.invertSelect);
    ini.setValue(QStringLiteral("EmptyRows"), o.emptyRows);
    ini.setValue(QStringLiteral("ColumnHidingOnGrouping"), o.columnHidingOnGrouping);
    ini.setValue(QStringLiteral("SumariosNoVacios"), o.sumariosNoVacios);
    ini.setValue(QStringLiteral("Navigator"), o.navigator);
    ini.setValue(QStringLiteral("HeaderAutoHeight"), o.headerAutoHeight);
}

// The four integer keys are checked first and short-circuit on the first bad one. GridLines must
// end up between 0 and 3, so a stored 5 rejects the layout.
bool Leer_Opciones(const QSettings &ini, tOpcionesVista &o)
{
    bool ok = Leer_Entero(ini, QStringLiteral("LevelActive"), o.levelActive)
              && Leer_Entero(ini, QStringLiteral("CellTextMaxLineCount"), o.cellTextMaxLineCount)
              && Leer_Entero(ini, QStringLiteral("GridLines"), o.gridLines)
              && Leer_Entero(ini, QStringLiteral("PreviewMaxLineCount"), o.previewMaxLineCount);
    Leer_Logico(ini, QStringLiteral("Indicator"), o.indicator);
    Leer_Logico(ini, QStringLiteral("ColumnAutoWidth"), o.columnAutoWidth);
    Leer_Logico(ini, QStringLiteral("CellEndEllipsis"), o.cellEndEllipsis);
    Leer_Logico(ini, QStringLiteral("CellAutoHeight"), o.cellAutoHeight);
    Leer_Logico(ini, QStringLiteral("CellHints"), o.cellHints);
    // An absent PreviewField keeps the current one.
    o.previewField = ini.value(QStringLiteral("PreviewField"), o.previewField).toString();
    Leer_Logico(ini, QStringLiteral("ColumnFiltering"), o.columnFiltering);
    Leer_Logico(ini, QStringLiteral("GroupsAlwaysExpanded"), o.groupsAlwaysExpanded);
    Leer_Logico(ini, QStringLiteral("CellSelect"), o.cellSelect);
    Leer_Logico(ini, QStringLiteral("InvertSelect"), o.invertSelect);
    Leer_Logico(ini, QStringLiteral("EmptyRows"), o.emptyRows);
    Leer_Logico(ini, QStringLiteral("ColumnHidingOnGrouping"), o.columnHidingOnGrouping);
    Leer_Logico(ini, QStringLiteral("SumariosNoVacios"), o.sumariosNoVacios);
    Leer_Logico(ini, QStringLiteral("Navigator"), o.navigator);
    Leer_Logico(ini, QStringLiteral("HeaderAutoHeight"), o.headerAutoHeight);
    return ok && o.gridLines >= 0 && o.gridLines <= 3;
}

// The options a restore gives a view: the stored ones, with the rules that tie some together.
tOpcionesVista Opciones_Restauradas(const tOpcionesVista &actuales, const tOpcionesVista &guardadas)
{
    // Starts from the stored options and derives the two options that are never written from their
    // partners. A negative stored preview line count is replaced by the view's current count:
    // stored -1 with a current 3 gives 3.
    tOpcionesVista o = guardadas;
    o.personalizacionRapida = guardadas.indicator;
    o.headerHints = guardadas.cellHints;
    if (guardadas.previewMaxLineCount < 0)
        o.previewMaxLineCount = actuales.previewMaxLineCount;
    return o;
}

// --- columns of a model ---

QString Campo_Columna(const QAbstractItemModel *modelo, int columna)
{
    // The field name comes from the RolNombreCampo header role, with the display header as a
    // fallback. This name is what stored columns are matched by.
    QString campo = modelo->headerData(columna, Qt::Horizontal, RolNombreCampo).toString();
    if (campo.isEmpty())
        campo = modelo->headerData(columna, Qt::Horizontal).toString();
    return campo;
}

int Columna_De_Campo(const QAbstractItemModel *modelo, const QString &campo)
{
    // Returns the first column whose field equals `campo` without regard to case, so of two
    // columns with the same field only the first can be matched. The result is -1 for a null
    // model, an empty field or no match.
    if (!modelo || campo.isEmpty())
        return -1;
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (Campo_Columna(modelo, c).compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Stored columns matched with the model's: model column of each stored one (-1 unknown).
QVector<int> Columnas_Del_Modelo(const QAbstractItemModel *modelo, const tDisenoVista &diseno)
{
    // Entry i is the model column of stored column i. For example, stored [Nombre, Edad] against
    // model columns Edad(0), Nombre(1), Raza(2) gives [1, 0], and a stored field the model lacks
    // gives -1.
    QVector<int> columnas;
    for (const tColumnaDiseno &c : diseno.columnas)
        columnas << Columna_De_Campo(modelo, c.campo);
    return columnas;
}

// Records-level state that a tModeloGrid keeps: sort, filter and footer.
void Guardar_Estado_Modelo(const QAbstractItemModel *modelo, tDisenoVista &diseno)
{
    // Only a tModeloGrid holds sort, filter and footer state; with any other model these stay at
    // their defaults. diseno.columnas is indexed here by model column, which holds because
    // Diseno_Tabla and Diseno_Fichas add one entry per model column in model order.
    auto *grid = qobject_cast<const tModeloGrid *>(modelo);
    if (!grid)
        return;
    const QVector<tOrdenColumna> &orden = grid->orden();
    // The position in the sort list becomes the sort index. orden [{2, Desc}, {0, Asc}] gives
    // column 2 index 0 descending and column 0 index 1 ascending, and entries outside the stored
    // columns are skipped.
    for (int i = 0; i < orden.size(); ++i)
        if (orden[i].columna >= 0 && orden[i].columna < diseno.columnas.size()) {
            diseno.columnas[orden[i].columna].indiceOrden = i;
            diseno.columnas[orden[i].columna].orden = orden[i].orden;
        }
    for (int c = 0; c < grid->columnas().size() && c < diseno.columnas.size(); ++c) {
        diseno.columnas[c].resumen = grid->columna(c).resumen;
        diseno.columnas[c].alineacionPie = grid->columna(c).alineacionPie;
        diseno.columnas[c].alineacion = grid->columna(c).alineacion;
    }
    // Because conFiltro is set, the filter is always written, even an empty one. On restore it
    // then replaces whatever filter the model has at that time.
    diseno.conFiltro = true;
    diseno.filtro = grid->filtro();
    diseno.opciones.sumariosNoVacios = grid->resumenesIgnoranVacios();
}

// `columnasDeTabla`: the model's columns are those of a table view, so their visibility and
// width are the layout's too (a card view keeps its rows itself).
void Aplicar_Estado_Modelo(QAbstractItemModel *modelo, const tDisenoVista &diseno, const QVector<int> &columnas,
                           bool columnasDeTabla)
{
    // `columnas` comes from Columnas_Del_Modelo. A column is only passed to fijarColumna when one
    // of the fields taken from the layout differs, and a stored width of 0 or less keeps the
    // current one. With `columnasDeTabla` false, alignment, visibility and width stay as they are.
    auto *grid = qobject_cast<tModeloGrid *>(modelo);
    if (!grid)
        return;
    for (int i = 0; i < columnas.size(); ++i) {
        const int c = columnas[i];
        if (c < 0 || c >= grid->columnas().size())
            continue;
        const tColumnaDiseno &guardada = diseno.columnas[i];
        tColumnaGrid col = grid->columna(c);
        const bool cambia = col.resumen != guardada.resumen || col.alineacionPie != guardada.alineacionPie
                            || (columnasDeTabla && col.alineacion != guardada.alineacion)
                            || (columnasDeTabla && (col.visible != guardada.visible
                                                    || (guardada.ancho > 0 && col.ancho != guardada.ancho)));
        if (!cambia)
            continue;
        col.resumen = guardada.resumen;
        col.alineacionPie = guardada.alineacionPie;
        if (columnasDeTabla) {
            col.alineacion = guardada.alineacion;
            col.visible = guardada.visible;
            if (guardada.ancho > 0)
                col.ancho = guardada.ancho;
        }
        grid->fijarColumna(c, col);
    }
    grid->fijarResumenesIgnoranVacios(diseno.opciones.sumariosNoVacios);
    // The sort list is rebuilt ordered by stored sort index. The sort is stable, so equal indices
    // keep their stored column order, and columns not sorted (-1) or unknown to the model are left
    // out. For example, Edad with 1 and Nombre with 0 give [Nombre, Edad].
    QVector<std::pair<int, tOrdenColumna>> orden;
    for (int i = 0; i < columnas.size(); ++i)
        if (columnas[i] >= 0 && diseno.columnas[i].indiceOrden >= 0)
            orden.push_back({diseno.columnas[i].indiceOrden, tOrdenColumna{columnas[i], diseno.columnas[i].orden}});
    std::stable_sort(orden.begin(), orden.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVector<tOrdenColumna> lista;
    for (const auto &o : orden)
        lista << o.second;
    // The model is only given a new sort when the list differs from its current one.
    if (lista != grid->orden())
        grid->fijarOrden(lista);
    // A layout without a filter leaves the model's filter unchanged. A layout with one replaces it
    // only when the two differ.
    if (diseno.conFiltro && diseno.filtro != grid->filtro())
        grid->fijarFiltro(diseno.filtro);
}

// The header's order: the stored columns by their place, then the columns the layout does not
// know in their current order.
void Aplicar_Orden_Cabecera(QHeaderView *cabecera, const tDisenoVista &diseno, const QVector<int> &columnas)
{
    // Builds the wanted visual order, keeping one entry when two stored columns map to the same
    // model column. It then moves sections one at a time: step i brings the wanted section to
    // place i, and places below i are already settled. Current [A, B, C] with wanted [C, A, B]:
    // step 0 moves C from 2 to 0 and leaves [C, A, B], so later steps move nothing.
    QVector<std::pair<int, int>> guardadas; // (place, logical)
    for (int i = 0; i < columnas.size(); ++i)
        if (columnas[i] >= 0 && columnas[i] < cabecera->count())
            guardadas.push_back({diseno.columnas[i].posicion, columnas[i]});
    std::stable_sort(guardadas.begin(), guardadas.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVector<int> deseado;
    for (const auto &g : guardadas)
        if (!deseado.contains(g.second))
            deseado << g.second;
    for (int v = 0; v < cabecera->count(); ++v) {
        const int logica = cabecera->logicalIndex(v);
        if (!deseado.contains(logica))
            deseado << logica;
    }
    for (int i = 0; i < deseado.size(); ++i)
        cabecera->moveSection(cabecera->visualIndex(deseado[i]), i);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filter criteria as text

QString Criterio_A_Texto(const tCriterioFiltro &criterio)
{
    // One compact JSON object holding the active flag and the root node of the filter tree.
    QJsonObject o;
    o[QStringLiteral("activo")] = criterio.activo;
    o[QStringLiteral("raiz")] = Nodo_A_Json(criterio.raiz);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Reads into a local and copies it only on success, so `criterio` is unchanged on failure. A
// missing "activo" reads as true.
bool Criterio_De_Texto(const QString &texto, tCriterioFiltro &criterio)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    tCriterioFiltro leido;
    if (!o.value(QStringLiteral("raiz")).isObject() || !Nodo_De_Json(o.value(QStringLiteral("raiz")).toObject(), leido.raiz))
        return false;
    leido.activo = o.value(QStringLiteral("activo")).toBool(true);
    criterio = leido;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The bytes

QByteArray Escribir_Diseno_Ini(const tDisenoVista &diseno)
{
    // Writes the Vista group (marker, version, kind, options, group footer mode, the sizes of the
    // kind and the filter), then the Columnas array, then the ResumenesGrupo array. Keys written
    // for only one kind are optional on reading, so a missing key simply keeps its default.
    return Escribir_Con_Settings([&](QSettings &ini) {
        ini.beginGroup(QStringLiteral("Vista"));
        ini.setValue(QStringLiteral("Formato"), kFormato);
        ini.setValue(QStringLiteral("Version"), kVersion);
        ini.setValue(QStringLiteral("Tipo"), Nombre_Tipo(diseno.tipo));
        Escribir_Opciones(ini, diseno.opciones);
        ini.setValue(QStringLiteral("GroupFooters"), int(diseno.modoPieGrupos));
        // PictureHeight is shared by card views and vertical grids; HeaderWidth and CardWidth
        // belong to one kind each.
        if (diseno.tipo == tTipoDiseno::Fichas) {
            ini.setValue(QStringLiteral("CardWidth"), diseno.anchoFicha);
            ini.setValue(QStringLiteral("PictureHeight"), diseno.altoImagen);
        }
        if (diseno.tipo == tTipoDiseno::Vertical) {
            ini.setValue(QStringLiteral("HeaderWidth"), diseno.anchoTitulos);
            ini.setValue(QStringLiteral("PictureHeight"), diseno.altoImagen);
        }
        if (diseno.conFiltro)
            ini.setValue(QStringLiteral("Filter"), Criterio_A_Texto(diseno.filtro));
        ini.endGroup();

        ini.beginWriteArray(QStringLiteral("Columnas"), int(diseno.columnas.size()));
        for (int i = 0; i < diseno.columnas.size(); ++i) {
            const tColumnaDiseno &c = diseno.columnas[i];
            ini.setArrayIndex(i);
            ini.setValue(QStringLiteral("Name"), c.nombre);
            ini.setValue(QStringLiteral("NombreColumna"), c.campo);
            ini.setValue(QStringLiteral("Index"), c.posicion);
            ini.setValue(QStringLiteral("Width"), c.ancho);
            ini.setValue(QStringLiteral("Visible"), c.visible);
            ini.setValue(QStringLiteral("SortIndex"), c.indiceOrden);
            ini.setValue(QStringLiteral("SortOrder"), int(c.orden));
            ini.setValue(QStringLiteral("GroupIndex"), c.indiceGrupo);
            ini.setValue(QStringLiteral("GroupSortOrder"), int(c.ordenGrupo));
            ini.setValue(QStringLiteral("Summary"), int(c.resumen));
            // Alignments are written for tables only, so for other kinds reading keeps the
            // tColumnaDiseno defaults.
            if (diseno.tipo == tTipoDiseno::Tabla) {
                ini.setValue(QStringLiteral("FooterAlignmentHorz"), c.alineacionPie);
                ini.setValue(QStringLiteral("AlignmentHorz"), c.alineacion);
            }
            if (diseno.tipo == tTipoDiseno::Vertical)
                ini.setValue(QStringLiteral("Expanded"), c.expandida);
        }
        ini.endArray();

        ini.beginWriteArray(QStringLiteral("ResumenesGrupo"), int(diseno.resumenesGrupo.size()));
        for (int i = 0; i < diseno.resumenesGrupo.size(); ++i) {
            const tResumenGrupo &r = diseno.resumenesGrupo[i];
            ini.setArrayIndex(i);
            // By the column's field, so that the summary follows its column.
            const bool conocida = r.columna >= 0 && r.columna < diseno.columnas.size();
            // A summary whose column index is outside the stored columns gets an empty name. On
            // reading this can only match a stored column whose own field is empty; otherwise the
            // summary is dropped.
            ini.setValue(QStringLiteral("Column"), conocida ? diseno.columnas[r.columna].campo : QString());
            ini.setValue(QStringLiteral("Kind"), int(r.tipo));
            ini.setValue(QStringLiteral("Position"), int(r.posicion));
        }
        ini.endArray();
    });
}

// Everything is read into `leido`, and it is copied to `diseno` only when every check passes. A
// damaged layout therefore leaves the caller's design untouched, and every failure reports the
// same kDanado text.
bool Leer_Diseno_Ini(const QByteArray &bytes, tDisenoVista &diseno, QString &error)
{
    tDisenoVista leido;
    const bool ok = Leer_Con_Settings(bytes, [&](QSettings &ini) {
        ini.beginGroup(QStringLiteral("Vista"));
        bool version = false;
        // Marker, version and kind come first, so bytes of any other origin fail before any option
        // is read.
        if (ini.value(QStringLiteral("Formato")).toString() != kFormato
            || ini.value(QStringLiteral("Version")).toInt(&version) < 1 || !version
            || !Tipo_De_Nombre(ini.value(QStringLiteral("Tipo")).toString(), leido.tipo)
            || !Leer_Opciones(ini, leido.opciones))
            return false;
        // `pie` starts at the default, so a missing GroupFooters keeps it. Values outside 0 to 2
        // reject the layout.
        int pie = int(leido.modoPieGrupos);
        if (!Leer_Entero(ini, QStringLiteral("GroupFooters"), pie) || pie < 0 || pie > 2
            || !Leer_Entero(ini, QStringLiteral("CardWidth"), leido.anchoFicha)
            || !Leer_Entero(ini, QStringLiteral("PictureHeight"), leido.altoImagen)
            || !Leer_Entero(ini, QStringLiteral("HeaderWidth"), leido.anchoTitulos))
            return false;
        leido.modoPieGrupos = tModoPieGrupos(pie);
        // A present Filter sets conFiltro, so applying the layout will replace the view's filter.
        // A filter that does not parse rejects the whole layout.
        if (ini.contains(QStringLiteral("Filter"))) {
            leido.conFiltro = true;
            if (!Criterio_De_Texto(ini.value(QStringLiteral("Filter")).toString(), leido.filtro))
                return false;
        }
        ini.endGroup();

        const int n = ini.beginReadArray(QStringLiteral("Columnas"));
        // A count above kMaxColumnas rejects the layout rather than reading part of it.
        if (n < 0 || n > kMaxColumnas)
            return false;
        for (int i = 0; i < n; ++i) {
            ini.setArrayIndex(i);
            tColumnaDiseno c;
            c.nombre = ini.value(QStringLiteral("Name")).toString();
            c.campo = ini.value(QStringLiteral("NombreColumna")).toString();
            // The defaults 0 mean ascending and the first tTipoResumen when the keys are missing.
            int orden = 0, ordenGrupo = 0, resumen = 0;
            // Every integer key must parse. Summary must lie between 0 and Media, the footer
            // alignment between 0 and 2, and the alignment between -1 and 2.
            if (!Leer_Entero(ini, QStringLiteral("Index"), c.posicion) || !Leer_Entero(ini, QStringLiteral("Width"), c.ancho)
                || !Leer_Entero(ini, QStringLiteral("SortIndex"), c.indiceOrden)
                || !Leer_Entero(ini, QStringLiteral("SortOrder"), orden)
                || !Leer_Entero(ini, QStringLiteral("GroupIndex"), c.indiceGrupo)
                || !Leer_Entero(ini, QStringLiteral("GroupSortOrder"), ordenGrupo)
                || !Leer_Entero(ini, QStringLiteral("Summary"), resumen)
                || !Leer_Entero(ini, QStringLiteral("FooterAlignmentHorz"), c.alineacionPie)
                || !Leer_Entero(ini, QStringLiteral("AlignmentHorz"), c.alineacion)
                || resumen < 0 || resumen > int(tTipoResumen::Media) || c.alineacionPie < 0 || c.alineacionPie > 2
                || c.alineacion < -1 || c.alineacion > 2)
                return false;
            Leer_Logico(ini, QStringLiteral("Visible"), c.visible);
            Leer_Logico(ini, QStringLiteral("Expanded"), c.expandida);
            // Any sort order other than 1 reads as ascending, and so does any group order other
            // than 1.
            c.orden = orden == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
            c.ordenGrupo = ordenGrupo == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
            c.resumen = tTipoResumen(resumen);
            leido.columnas << c;
        }
        ini.endArray();

        // Each summary's field is matched back to the first stored column with that field, without
        // regard to case. A summary whose column is not found is dropped silently, but a bad Kind
        // or Position rejects the layout. Position 1 means the group footer; any other value means
        // the group row.
        const int r = ini.beginReadArray(QStringLiteral("ResumenesGrupo"));
        for (int i = 0; i < r && i < kMaxColumnas; ++i) {
            ini.setArrayIndex(i);
            const QString campo = ini.value(QStringLiteral("Column")).toString();
            int columna = -1;
            for (int k = 0; k < leido.columnas.size() && columna < 0; ++k)
                if (leido.columnas[k].campo.compare(campo, Qt::CaseInsensitive) == 0)
                    columna = k;
            int tipo = 0, posicion = 0;
            if (!Leer_Entero(ini, QStringLiteral("Kind"), tipo) || !Leer_Entero(ini, QStringLiteral("Position"), posicion)
                || tipo < 0 || tipo > int(tTipoResumen::Media))
                return false;
            if (columna >= 0)
                leido.resumenesGrupo.push_back({columna, tTipoResumen(tipo),
                                                posicion == 1 ? tPosicionResumen::PieGrupo : tPosicionResumen::FilaGrupo});
        }
        ini.endArray();
        return true;
    });
    if (!ok) {
        error = kDanado;
        return false;
    }
    diseno = leido;
    error.clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Table views

tDisenoVista Diseno_Tabla(const tVistaDiseno &vista)
{
    // Stores one column per model column in model order, so here the stored index equals the model
    // column. Guardar_Estado_Modelo, the sort indicator and the grouping code below all rely on
    // this. Without a model only the options are stored.
    tDisenoVista diseno;
    diseno.tipo = tTipoDiseno::Tabla;
    if (vista.opciones)
        diseno.opciones = *vista.opciones;
    const QAbstractItemModel *modelo = vista.modelo;
    if (!modelo)
        return diseno;
    const auto *grid = qobject_cast<const tModeloGrid *>(modelo);
    for (int c = 0; c < modelo->columnCount(); ++c) {
        tColumnaDiseno col;
        col.campo = Campo_Columna(modelo, c);
        col.nombre = col.campo;
        // The place is the header's visual index, or model order when there is no header.
        col.posicion = vista.cabecera ? vista.cabecera->visualIndex(c) : c;
        col.visible = !vista.cabecera || !vista.cabecera->isSectionHidden(c);
        // A hidden section reports no size: its design width is kept instead.
        col.ancho = vista.cabecera && col.visible ? vista.cabecera->sectionSize(c)
                    : grid && grid->columna(c).ancho > 0 ? grid->columna(c).ancho
                    : vista.cabecera ? vista.cabecera->defaultSectionSize() : 0;
        diseno.columnas << col;
    }
    Guardar_Estado_Modelo(modelo, diseno);
    // For a model that is not a tModeloGrid, the header's sort indicator is the only sort there
    // is, and it is stored as sort index 0.
    if (!grid && vista.cabecera && vista.cabecera->isSortIndicatorShown()) {
        const int c = vista.cabecera->sortIndicatorSection();
        if (c >= 0 && c < diseno.columnas.size()) {
            diseno.columnas[c].indiceOrden = 0;
            diseno.columnas[c].orden = vista.cabecera->sortIndicatorOrder();
        }
    }
    // The place of a column in the proxy's grouped list becomes its group index. The proxy's
    // summaries are stored as they are, and their column numbers are taken as stored-column
    // indices when written, which lines up because stored index equals model column here.
    if (vista.agrupacion) {
        const tModeloAgrupado *proxy = vista.agrupacion->modelo();
        const QVector<int> &grupos = proxy->columnasAgrupadas();
        for (int i = 0; i < grupos.size(); ++i)
            if (grupos[i] < diseno.columnas.size()) {
                diseno.columnas[grupos[i]].indiceGrupo = i;
                diseno.columnas[grupos[i]].ordenGrupo = proxy->ordenGrupo(grupos[i]);
            }
        diseno.resumenesGrupo = proxy->resumenes();
        diseno.modoPieGrupos = proxy->modoPieGrupos();
        diseno.opciones.groupsAlwaysExpanded = vista.agrupacion->gruposSiempreExpandidos();
        diseno.opciones.columnHidingOnGrouping = vista.agrupacion->ocultarColumnasAgrupadas();
    }
    return diseno;
}

// Applies in this order: options, grouping, header visibility and widths, header order, model
// state, view options, then the callback. A layout of another kind fails with kOtraVista, and a
// view without a model applies nothing and succeeds.
bool Aplicar_Diseno_Tabla(const tVistaDiseno &vista, const tDisenoVista &diseno, QString &error)
{
    if (diseno.tipo != tTipoDiseno::Tabla) {
        error = kOtraVista;
        return false;
    }
    if (!vista.modelo) {
        error.clear();
        return true;
    }
    const QVector<int> columnas = Columnas_Del_Modelo(vista.modelo, diseno);
    // The merged options are stored first so that Aplicar_Opciones_Vista at the end applies the
    // restored values.
    if (vista.opciones)
        *vista.opciones = Opciones_Restauradas(*vista.opciones, diseno.opciones);

    if (vista.agrupacion) {
        tModeloAgrupado *proxy = vista.agrupacion->modelo();
        // Grouping first: the stored visibility below has the last word over hidden groups.
        vista.agrupacion->fijarOcultarColumnasAgrupadas(false);
        // Groups are ordered by stored group index, and each gets its stored group sort order.
        // Summaries are remapped from stored column to model column: a summary on stored column 1
        // that maps to model column 0 gets column 0, and one whose column the model lacks is
        // dropped.
        QVector<std::pair<int, int>> grupos;
        for (int i = 0; i < columnas.size(); ++i)
            if (columnas[i] >= 0 && diseno.columnas[i].indiceGrupo >= 0) {
                grupos.push_back({diseno.columnas[i].indiceGrupo, columnas[i]});
                proxy->fijarOrdenGrupo(columnas[i], diseno.columnas[i].ordenGrupo);
            }
        std::stable_sort(grupos.begin(), grupos.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QVector<int> agrupadas;
        for (const auto &g : grupos)
            agrupadas << g.second;
        QVector<tResumenGrupo> resumenes;
        for (tResumenGrupo r : diseno.resumenesGrupo)
            if (r.columna >= 0 && r.columna < columnas.size() && columnas[r.columna] >= 0) {
                r.columna = columnas[r.columna];
                resumenes << r;
            }
        proxy->fijarResumenes(resumenes);
        proxy->fijarModoPieGrupos(diseno.modoPieGrupos);
        proxy->fijarIgnorarVacios(diseno.opciones.sumariosNoVacios);
        proxy->fijarAgrupacion(agrupadas);
        vista.agrupacion->fijarGruposSiempreExpandidos(diseno.opciones.groupsAlwaysExpanded);
        // Hiding of grouped columns is switched back to its stored setting only after the new
        // grouping is in place.
        vista.agrupacion->fijarOcultarColumnasAgrupadas(diseno.opciones.columnHidingOnGrouping);
    }

    // Only sections the layout knows are shown, hidden or resized, and a stored width of 0 or less
    // keeps the current size. The visual order is applied afterwards, once every known section is
    // in its final state.
    if (QHeaderView *cabecera = vista.cabecera) {
        for (int i = 0; i < columnas.size(); ++i) {
            const int c = columnas[i];
            if (c < 0 || c >= cabecera->count())
                continue;
            cabecera->setSectionHidden(c, !diseno.columnas[i].visible);
            if (diseno.columnas[i].ancho > 0)
                cabecera->resizeSection(c, diseno.columnas[i].ancho);
        }
        Aplicar_Orden_Cabecera(cabecera, diseno, columnas);
    }

    // A tModeloGrid takes the full stored state. Any other model gets only the column stored with
    // sort index 0, through QAbstractItemModel::sort and the header's indicator, so further sort
    // levels are not restored.
    if (qobject_cast<tModeloGrid *>(vista.modelo)) {
        Aplicar_Estado_Modelo(vista.modelo, diseno, columnas, true);
    } else {
        for (int i = 0; i < columnas.size(); ++i)
            if (columnas[i] >= 0 && diseno.columnas[i].indiceOrden == 0) {
                if (vista.cabecera) {
                    vista.cabecera->setSortIndicatorShown(true);
                    vista.cabecera->setSortIndicator(columnas[i], diseno.columnas[i].orden);
                }
                vista.modelo->sort(columnas[i], diseno.columnas[i].orden);
            }
    }
    // View options are applied to the view that owns the header, when that owner is an item view.
    if (vista.opciones && vista.cabecera)
        if (auto *tabla = qobject_cast<QAbstractItemView *>(vista.cabecera->parentWidget()))
            Aplicar_Opciones_Vista(tabla, *vista.opciones, vista.agrupacion);
    // The caller's hook runs last, after every part of the layout is applied.
    if (vista.alAplicarOpciones)
        vista.alAplicarOpciones();
    error.clear();
    return true;
}

void Aplicar_Opciones_Vista(QAbstractItemView *vista, const tOpcionesVista &o, tAgrupacion *agrupacion)
{
    // A grid-lines value of 1 hides the grid and any other value shows it. cellSelect chooses
    // selection by cell instead of by row, and columnAutoWidth stretches the last section.
    if (auto *tabla = qobject_cast<QTableView *>(vista)) {
        tabla->verticalHeader()->setVisible(o.indicator);
        tabla->setShowGrid(o.gridLines != 1);
        tabla->setSelectionBehavior(o.cellSelect ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
        tabla->setWordWrap(o.cellAutoHeight);
        tabla->setTextElideMode(o.cellEndEllipsis ? Qt::ElideRight : Qt::ElideNone);
        tabla->horizontalHeader()->setStretchLastSection(o.columnAutoWidth);
        if (agrupacion) {
            agrupacion->fijarGruposSiempreExpandidos(o.groupsAlwaysExpanded);
            agrupacion->fijarOcultarColumnasAgrupadas(o.columnHidingOnGrouping);
        }
        if (auto *propia = qobject_cast<tVistaTabla *>(tabla)) {
            propia->fijarSugerenciasCeldas(o.cellHints);
            if (auto *cabecera = qobject_cast<tCabeceraOrden *>(propia->horizontalHeader()))
                cabecera->fijarSugerencias(o.headerHints);
            propia->fijarNavegadorVisible(o.navigator);
            propia->fijarCabeceraAutoAltura(o.headerAutoHeight);
            // A stored negative line count shows no preview.
            propia->fijarPrevia(o.previewField, o.previewField.isEmpty() ? -1 : o.previewMaxLineCount);
        }
    } else if (auto *fichas = qobject_cast<tVistaFichas *>(vista)) {
        // Card views take the same options through their own setters. The emptyRows option is
        // inverted because the view's setting hides empty rows.
        fichas->fijarAutoAltura(o.cellAutoHeight, o.cellTextMaxLineCount);
        fichas->fijarElipsis(o.cellEndEllipsis);
        fichas->fijarOcultarFilasVacias(!o.emptyRows);
        fichas->fijarSugerenciasCeldas(o.cellHints);
        fichas->fijarNavegadorVisible(o.navigator);
    }
    // For any kind of view, the tModeloGrid returned by Modelo_Grid gets the empty-values rule for
    // summaries, and only when it differs from the current one.
    if (tModeloGrid *m = Modelo_Grid(vista))
        if (m->resumenesIgnoranVacios() != o.sumariosNoVacios)
            m->fijarResumenesIgnoranVacios(o.sumariosNoVacios);
}

// Reads the table view's layout and writes it as INI bytes.
QByteArray Guardar_Diseno(const tVistaDiseno &vista) { return Escribir_Diseno_Ini(Diseno_Tabla(vista)); }

// Reads, then applies. The && stops at the first failure, so `error` holds the reason from
// whichever step failed.
bool Restaurar_Diseno(const tVistaDiseno &vista, const QByteArray &bytes, QString &error)
{
    tDisenoVista diseno;
    return Leer_Diseno_Ini(bytes, diseno, error) && Aplicar_Diseno_Tabla(vista, diseno, error);
}

// A table view's item count is its model's column count, or 0 without a model.
int Numero_Elementos(const tVistaDiseno &vista) { return vista.modelo ? vista.modelo->columnCount() : 0; }

// ---------------------------------------------------------------------------------------------
// Card views

tDisenoVista Diseno_Fichas(const tVistaFichas &vista, const tOpcionesVista &opciones)
{
    // Starts from the given options and overwrites those the card view holds itself. Rows shown
    // keep their place in vista.filas(), and columns not shown are placed after them at
    // filas.size() + c. With filas [3, 0] and four columns: column 3 gets 0, column 0 gets 1, and
    // the hidden columns 1 and 2 get 3 and 4.
    tDisenoVista diseno;
    diseno.tipo = tTipoDiseno::Fichas;
    diseno.opciones = opciones;
    diseno.opciones.emptyRows = !vista.ocultarFilasVacias();
    diseno.opciones.cellAutoHeight = vista.autoAltura();
    diseno.opciones.cellTextMaxLineCount = vista.maxLineas();
    diseno.opciones.cellEndEllipsis = vista.elipsis();
    diseno.opciones.cellSelect = vista.selectionBehavior() == QAbstractItemView::SelectItems;
    diseno.anchoFicha = vista.anchoFicha();
    diseno.altoImagen = vista.altoImagen();
    const QAbstractItemModel *modelo = vista.model();
    if (!modelo)
        return diseno;
    const QVector<int> filas = vista.filas();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        tColumnaDiseno col;
        col.campo = Campo_Columna(modelo, c);
        col.nombre = col.campo;
        const int posicion = int(filas.indexOf(c));
        col.visible = posicion >= 0;
        col.posicion = col.visible ? posicion : int(filas.size()) + c;
        diseno.columnas << col;
    }
    // The stored index equals the model column here, as Guardar_Estado_Modelo needs.
    Guardar_Estado_Modelo(modelo, diseno);
    return diseno;
}

// Fails with kOtraVista for another kind. Card width and picture height change only when stored
// positive, while the empty-rows, auto-height, ellipsis and selection settings are always applied.
bool Aplicar_Diseno_Fichas(tVistaFichas &vista, tOpcionesVista &opciones, const tDisenoVista &diseno, QString &error)
{
    if (diseno.tipo != tTipoDiseno::Fichas) {
        error = kOtraVista;
        return false;
    }
    opciones = Opciones_Restauradas(opciones, diseno.opciones);
    if (diseno.anchoFicha > 0)
        vista.fijarAnchoFicha(diseno.anchoFicha);
    if (diseno.altoImagen > 0)
        vista.fijarAltoImagen(diseno.altoImagen);
    vista.fijarOcultarFilasVacias(!diseno.opciones.emptyRows);
    vista.fijarAutoAltura(diseno.opciones.cellAutoHeight, diseno.opciones.cellTextMaxLineCount);
    vista.fijarElipsis(diseno.opciones.cellEndEllipsis);
    vista.setSelectionBehavior(diseno.opciones.cellSelect ? QAbstractItemView::SelectItems
                                                          : QAbstractItemView::SelectRows);
    QAbstractItemModel *modelo = vista.model();
    if (modelo) {
        const QVector<int> columnas = Columnas_Del_Modelo(modelo, diseno);
        QVector<std::pair<int, int>> visibles;
        QVector<int> conocidas;
        // Known columns that are stored visible become rows, ordered by stored position. Known
        // columns stored hidden are left out, and columns unknown to the layout are kept through
        // the loop below.
        for (int i = 0; i < columnas.size(); ++i) {
            if (columnas[i] < 0)
                continue;
            conocidas << columnas[i];
            if (diseno.columnas[i].visible)
                visibles.push_back({diseno.columnas[i].posicion, columnas[i]});
        }
        std::stable_sort(visibles.begin(), visibles.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QVector<int> filas;
        for (const auto &v : visibles)
            filas << v.second;
        // Rows the layout does not know keep showing at the end.
        for (int c : vista.filas())
            if (!conocidas.contains(c))
                filas << c;
        vista.fijarFilas(filas);
        // false: a card view keeps visibility in its row list, so the model's column visibility,
        // width and alignment are not taken from the layout.
        Aplicar_Estado_Modelo(modelo, diseno, columnas, false);
    }
    error.clear();
    return true;
}

QByteArray Guardar_Diseno(const tVistaFichas &vista, const tOpcionesVista &opciones)
{
    return Escribir_Diseno_Ini(Diseno_Fichas(vista, opciones));
}

bool Restaurar_Diseno(tVistaFichas &vista, tOpcionesVista &opciones, const QByteArray &bytes, QString &error)
{
    tDisenoVista diseno;
    return Leer_Diseno_Ini(bytes, diseno, error) && Aplicar_Diseno_Fichas(vista, opciones, diseno, error);
}

int Numero_Elementos(const tVistaFichas &vista) { return vista.model() ? vista.model()->columnCount() : 0; }

// ---------------------------------------------------------------------------------------------
// Vertical grids

tDisenoVista Diseno_Vertical(const tVistaVertical &vista)
{
    // Rows are stored by name and field, with their index as place. Rows that are not categories
    // are always stored as expanded. Only the line limit, header width and picture height go in
    // besides the rows.
    tDisenoVista diseno;
    diseno.tipo = tTipoDiseno::Vertical;
    diseno.opciones.cellTextMaxLineCount = vista.maxLineas();
    diseno.anchoTitulos = vista.anchoTitulos();
    diseno.altoImagen = vista.altoImagen();
    for (int i = 0; i < vista.numFilas(); ++i) {
        const tFilaVertical &f = vista.fila(i);
        tColumnaDiseno col;
        col.nombre = f.nombre;
        col.campo = f.campo;
        col.posicion = i;
        col.visible = !vista.filaOculta(i);
        col.expandida = !f.esCategoria() || vista.isExpanded(vista.Indice_Fila(i));
        diseno.columnas << col;
    }
    return diseno;
}

// Fails with kOtraVista for another kind. Rows are found by their name through Fila_De_Nombre, and
// a stored row the grid lacks is skipped. Each found row gets its stored visibility, and category
// rows also get their stored expanded state.
bool Aplicar_Diseno_Vertical(tVistaVertical &vista, const tDisenoVista &diseno, QString &error)
{
    if (diseno.tipo != tTipoDiseno::Vertical) {
        error = kOtraVista;
        return false;
    }
    if (diseno.anchoTitulos > 0)
        vista.fijarAnchoTitulos(diseno.anchoTitulos);
    if (diseno.altoImagen > 0)
        vista.fijarAltoImagen(diseno.altoImagen);
    // The line limit is applied whatever its value, unlike the two sizes, which need a positive
    // value.
    vista.fijarMaxLineas(diseno.opciones.cellTextMaxLineCount);
    for (const tColumnaDiseno &c : diseno.columnas) {
        const int fila = vista.Fila_De_Nombre(c.nombre);
        if (fila < 0)
            continue;
        vista.fijarFilaOculta(fila, !c.visible);
        if (vista.fila(fila).esCategoria())
            vista.setExpanded(vista.Indice_Fila(fila), c.expandida);
    }
    error.clear();
    return true;
}

QByteArray Guardar_Diseno(const tVistaVertical &vista) { return Escribir_Diseno_Ini(Diseno_Vertical(vista)); }

bool Restaurar_Diseno(tVistaVertical &vista, const QByteArray &bytes, QString &error)
{
    tDisenoVista diseno;
    return Leer_Diseno_Ini(bytes, diseno, error) && Aplicar_Diseno_Vertical(vista, diseno, error);
}

// A vertical grid's item count is its number of rows.
int Numero_Elementos(const tVistaVertical &vista) { return vista.numFilas(); }

} // namespace vandolin

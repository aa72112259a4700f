/*
 * Keeps the workbook: the cell styles with their borders, the A1-style reference texts, and the
 * sheets as hashes of cells keyed by position. Every edit to the book goes through here: renaming,
 * deleting, copying and moving sheets, entering cells, inserting and deleting cells, and sorting.
 * Each operation that moves or removes cells first rewrites the book's formulas through
 * Reescribir_Referencias and resets their compiled form. When calculoAutomatico is set, these
 * edits end with Recalcular. That call evaluates every formula in dependency order, marks cycles
 * in m_circulares and evaluates the formulas that read them last. Number formatting turns values
 * into the shown text, including dates from their serial numbers.
 */
#include "media/LibroCalculo.h"

#include "media/FormulasHojaCalc.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <deque>

namespace vandolin {

// Borders are compared through Mismo_Borde, so line data on a side that is not set takes no part
// in equality.
bool tEstiloCelda::operator==(const tEstiloCelda &o) const
{
    return formatoNumero == o.formatoNumero && fuente == o.fuente && tamano == o.tamano && negrita == o.negrita
        && cursiva == o.cursiva && subrayado == o.subrayado && tachado == o.tachado && colorTexto == o.colorTexto
        && colorFondo == o.colorFondo && alineacionH == o.alineacionH && alineacionV == o.alineacionV
        && bordes == o.bordes && Mismo_Borde(o, BordeIzquierdo) && Mismo_Borde(o, BordeSuperior)
        && Mismo_Borde(o, BordeDerecho) && Mismo_Borde(o, BordeInferior)
        && ajustarTexto == o.ajustarTexto && bloqueada == o.bloqueada && formulaOculta == o.formulaOculta;
}

namespace {
// Maps a side flag to its slot in lineasBorde. The left side and any unknown value share slot 0.
int indiceLado(int lado)
{
    switch (lado) {
    case BordeSuperior: return 1;
    case BordeDerecho: return 2;
    case BordeInferior: return 3;
    default: return 0;
    }
}
} // namespace

const tLineaBorde &tEstiloCelda::Linea_Borde(int lado) const
{
    return lineasBorde[indiceLado(lado)];
}

tLineaBorde &tEstiloCelda::Linea_Borde(int lado)
{
    return lineasBorde[indiceLado(lado)];
}

// lados is a mask: each side set in it gets its flag and the same line style and colour.
void tEstiloCelda::Poner_Bordes(int lados, EstiloBorde estilo, qint64 color)
{
    for (BordeCelda lado : LadosBorde) {
        if (lados & lado) {
            bordes |= lado;
            Linea_Borde(lado) = tLineaBorde{estilo, color};
        }
    }
}

void tEstiloCelda::Quitar_Bordes(int lados)
{
    for (BordeCelda lado : LadosBorde) {
        if (lados & lado) {
            bordes &= ~lado;
            Linea_Borde(lado) = tLineaBorde();
        }
    }
}

// Two styles match on a side when neither has it, or both have it with equal lines.
bool tEstiloCelda::Mismo_Borde(const tEstiloCelda &o, int lado) const
{
    const bool tiene = bordes & lado;
    if (tiene != bool(o.bordes & lado))
        return false;
    return !tiene || Linea_Borde(lado) == o.Linea_Borde(lado);
}

// Ranks the styles from thick (5) down to dotted (0); any other value ranks 0.
int Peso_Linea_Borde(EstiloBorde estilo)
{
    switch (estilo) {
    case EstiloBorde::Grueso: return 5;
    case EstiloBorde::Doble: return 4;
    case EstiloBorde::Medio: return 3;
    case EstiloBorde::Fino: return 2;
    case EstiloBorde::Discontinuo: return 1;
    case EstiloBorde::Punteado: return 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Reference texts

QString Nombre_Columna(int columna)
{
    QString r;
    // Bijective base 26 with no zero digit. Column index 27 gives c = 28, so the last letter is
    // 'B'; then c = 1 gives 'A', making "AB".
    for (int c = columna + 1; c > 0; c = (c - 1) / 26)
        r.prepend(QChar('A' + (c - 1) % 26));
    return r;
}

int Columna_De_Nombre(const QString &letras)
{
    // Takes at most three letters, in either case. "AA" gives 1·26 + 1 = 27, so index 26; a column
    // at or past MaxColumnasHoja gives -1.
    if (letras.isEmpty() || letras.size() > 3)
        return -1;
    int n = 0;
    for (QChar ch : letras) {
        const QChar c = ch.toUpper();
        if (c < 'A' || c > 'Z')
            return -1;
        n = n * 26 + (c.unicode() - 'A' + 1);
    }
    return n - 1 < MaxColumnasHoja ? n - 1 : -1;
}

// Turns 0-based indexes into 1-based text: (0, 0) becomes "A1".
QString Referencia_Celda(int fila, int columna)
{
    return Nombre_Columna(columna) + QString::number(fila + 1);
}

// A one-cell range is written without a colon.
QString Referencia_Rango(const tRango &r)
{
    if (r.esCelda())
        return Referencia_Celda(r.fila1, r.columna1);
    return Referencia_Celda(r.fila1, r.columna1) + ':' + Referencia_Celda(r.fila2, r.columna2);
}

std::optional<tRango> Leer_Referencia(const QString &texto)
{
    // '$' markers are accepted but dropped, and surrounding spaces are trimmed. Row "0" becomes -1
    // and is rejected, and the corners are put in order, so "B2:A1" reads as A1:B2.
    static const QRegularExpression patron(
        QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d{1,7})(?::\\$?([A-Za-z]{1,3})\\$?(\\d{1,7}))?$"));
    const QRegularExpressionMatch m = patron.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int c1 = Columna_De_Nombre(m.captured(1)), f1 = m.captured(2).toInt() - 1;
    const int c2 = m.captured(3).isEmpty() ? c1 : Columna_De_Nombre(m.captured(3));
    const int f2 = m.captured(4).isEmpty() ? f1 : m.captured(4).toInt() - 1;
    for (int f : {f1, f2})
        if (f < 0 || f >= MaxFilasHoja)
            return std::nullopt;
    if (c1 < 0 || c2 < 0)
        return std::nullopt;
    return tRango{std::min(f1, f2), std::min(c1, c2), std::max(f1, f2), std::max(c1, c2)};
}

// ---------------------------------------------------------------------------------------------
// Sheets

const tCelda *tHojaCalculo::Celda(int fila, int columna) const
{
    // Null for a cell that is not stored. The pointer points into the hash, so an insertion or
    // removal may leave it dangling.
    auto it = m_celdas.constFind(Clave(fila, columna));
    return it == m_celdas.cend() ? nullptr : &*it;
}

tCelda &tHojaCalculo::Celda_Editable(int fila, int columna)
{
    // operator[] stores a default cell when none is there yet.
    return m_celdas[Clave(fila, columna)];
}

void tHojaCalculo::Borrar_Celda(int fila, int columna)
{
    m_celdas.remove(Clave(fila, columna));
}

QList<qint64> tHojaCalculo::Claves_Ordenadas() const
{
    QList<qint64> claves = m_celdas.keys();
    std::sort(claves.begin(), claves.end());
    return claves;
}

std::optional<tRango> tHojaCalculo::Rango_Usado() const
{
    if (m_celdas.isEmpty())
        return std::nullopt;
    // The bounds start from sentinels, so the first cell sets all four of them.
    tRango r{MaxFilasHoja, MaxColumnasHoja, -1, -1};
    for (auto it = m_celdas.cbegin(); it != m_celdas.cend(); ++it) {
        const int f = Fila_De_Clave(it.key()), c = Columna_De_Clave(it.key());
        r.fila1 = std::min(r.fila1, f);
        r.fila2 = std::max(r.fila2, f);
        r.columna1 = std::min(r.columna1, c);
        r.columna2 = std::max(r.columna2, c);
    }
    return r;
}

// The first merged range in list order that holds the cell.
std::optional<tRango> tHojaCalculo::Combinada_En(int fila, int columna) const
{
    for (const tRango &r : combinadas)
        if (r.contiene(fila, columna))
            return r;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The book

tLibroCalculo::tLibroCalculo()
{
    // A new book is the same as an emptied one: a single sheet named "Sheet1".
    Vaciar();
}

// Names match without regard to case; -1 when no sheet has the name.
int tLibroCalculo::Indice_Hoja(const QString &nombre) const
{
    for (int i = 0; i < m_hojas.size(); ++i)
        if (m_hojas[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {
bool nombreHojaValido(const QString &nombre)
{
    static const QString prohibidos = QStringLiteral(":\\/?*[]");
    if (nombre.trimmed().isEmpty() || nombre.size() > 31 || nombre.startsWith('\'') || nombre.endsWith('\''))
        return false;
    for (QChar c : nombre)
        if (prohibidos.contains(c))
            return false;
    return true;
}
} // namespace

int tLibroCalculo::Anadir_Hoja(const QString &nombre, int posicion)
{
    QString n = nombre;
    // An invalid or taken name is replaced by SheetN, counting up from the number of sheets plus
    // one. With three sheets and "Sheet4" taken, the new sheet is "Sheet5".
    if (!nombreHojaValido(n) || Indice_Hoja(n) >= 0) {
        int i = m_hojas.size() + 1;
        while (Indice_Hoja(QStringLiteral("Sheet%1").arg(i)) >= 0)
            ++i;
        n = QStringLiteral("Sheet%1").arg(i);
    }
    // A position out of range appends the sheet; the index it really got is returned.
    if (posicion < 0 || posicion > m_hojas.size())
        posicion = m_hojas.size();
    m_hojas.insert(posicion, tHojaCalculo(n));
    return posicion;
}

namespace {
// Applies a reference rewrite to every formula of the book.
void reescribirLibro(QList<tHojaCalculo> &hojas, const std::function<std::optional<tRefFormula>(int hoja, const tRefFormula &)> &cambio,
                     std::function<tCelda &(tHojaCalculo &, qint64)> celda)
{
    // Only formulas whose text changes lose their compiled form, so Recalcular compiles just those
    // again. The celda callback gives the mutable cell, while the formula check reads through the
    // const Celdas().
    for (int h = 0; h < hojas.size(); ++h) {
        const auto claves = hojas[h].Celdas().keys();
        for (qint64 k : claves) {
            if (!hojas[h].Celdas()[k].esFormula())
                continue;
            tCelda &c = celda(hojas[h], k);
            const QString nueva = Reescribir_Referencias(c.formula, [&](const tRefFormula &r) { return cambio(h, r); });
            if (nueva != c.formula) {
                c.formula = nueva;
                c.compilada.reset();
            }
        }
    }
}
} // namespace

bool tLibroCalculo::Renombrar_Hoja(int indice, const QString &nombre)
{
    if (indice < 0 || indice >= m_hojas.size() || !nombreHojaValido(nombre))
        return false;
    // A sheet may take its own name, for instance to change only the case of its letters.
    const int otra = Indice_Hoja(nombre);
    if (otra >= 0 && otra != indice)
        return false;
    const QString antiguo = m_hojas[indice].nombre;
    // Only references that name the old sheet, in any case, are renamed. Unqualified references
    // stay as they are, and no recalculation is needed because the same cells are meant.
    reescribirLibro(
        m_hojas,
        [&](int, const tRefFormula &r) -> std::optional<tRefFormula> {
            tRefFormula n = r;
            if (!r.hoja.isEmpty() && r.hoja.compare(antiguo, Qt::CaseInsensitive) == 0)
                n.hoja = nombre;
            return n;
        },
        [](tHojaCalculo &h, qint64 k) -> tCelda & { return h.m_celdas[k]; });
    m_hojas[indice].nombre = nombre;
    return true;
}

bool tLibroCalculo::Borrar_Hoja(int indice)
{
    // The book's last sheet cannot be deleted.
    if (indice < 0 || indice >= m_hojas.size() || m_hojas.size() == 1)
        return false;
    const QString nombre = m_hojas[indice].nombre;
    // The sheet is removed before rewriting, so only the other sheets' formulas are rewritten.
    // Their references to it become #REF!.
    m_hojas.removeAt(indice);
    reescribirLibro(
        m_hojas,
        [&](int, const tRefFormula &r) -> std::optional<tRefFormula> {
            if (!r.hoja.isEmpty() && r.hoja.compare(nombre, Qt::CaseInsensitive) == 0)
                return std::nullopt;
            return r;
        },
        [](tHojaCalculo &h, qint64 k) -> tCelda & { return h.m_celdas[k]; });
    if (calculoAutomatico)
        Recalcular();
    return true;
}

bool tLibroCalculo::Mover_Hoja(int origen, int destino)
{
    if (origen < 0 || origen >= m_hojas.size() || destino < 0 || destino >= m_hojas.size())
        return false;
    m_hojas.move(origen, destino);
    return true;
}

int tLibroCalculo::Copiar_Hoja(int origen, int destino)
{
    if (origen < 0 || origen >= m_hojas.size())
        return -1;
    // "Name (2)", cut so that the whole name keeps within the 31 characters a sheet name allows.
    const QString base = m_hojas[origen].nombre;
    QString nombre;
    // "Data" becomes "Data (2)", or "(3)" and so on while the name is taken. The base is cut to 31
    // minus the suffix length and trailing spaces are trimmed.
    for (int n = 2;; ++n) {
        const QString sufijo = QStringLiteral(" (%1)").arg(n);
        nombre = base.left(31 - sufijo.size()).trimmed() + sufijo;
        if (Indice_Hoja(nombre) < 0)
            break;
    }
    tHojaCalculo copia = m_hojas[origen];
    copia.nombre = nombre;
    // A copy is always visible, even when its source is hidden.
    copia.oculta = false;
    if (destino < 0 || destino > m_hojas.size())
        destino = m_hojas.size();
    m_hojas.insert(destino, copia);
    // The copy's unqualified references now point at its own sheet, so its values need working
    // out.
    if (calculoAutomatico)
        Recalcular();
    return destino;
}

bool tLibroCalculo::Ocultar_Hoja(int indice, bool ocultar)
{
    if (indice < 0 || indice >= m_hojas.size())
        return false;
    // The last visible sheet cannot be hidden. Hiding a sheet that is already hidden is still
    // accepted.
    if (ocultar && !m_hojas[indice].oculta && Num_Hojas_Visibles() <= 1)
        return false;
    m_hojas[indice].oculta = ocultar;
    return true;
}

int tLibroCalculo::Num_Hojas_Visibles() const
{
    return int(std::count_if(m_hojas.cbegin(), m_hojas.cend(), [](const tHojaCalculo &h) { return !h.oculta; }));
}

int tLibroCalculo::Hoja_Visible_Cercana(int indice) const
{
    // Searches outward from indice, trying the right before the left at each distance. Gives 0
    // when every sheet is hidden.
    for (int d = 0; d < m_hojas.size(); ++d)
        for (int i : {indice + d, indice - d})
            if (i >= 0 && i < m_hojas.size() && !m_hojas[i].oculta)
                return i;
    return 0;
}

void tLibroCalculo::Vaciar()
{
    m_hojas.clear();
    // The book always keeps at least one sheet.
    m_hojas.append(tHojaCalculo(QStringLiteral("Sheet1")));
    m_circulares.clear();
}

bool tLibroCalculo::Esta_Vacio() const
{
    // Only cells and merged ranges count; the sheet's name and other settings are not looked at.
    return m_hojas.size() == 1 && m_hojas[0].Celdas().isEmpty() && m_hojas[0].combinadas.isEmpty();
}

void tLibroCalculo::Entrar(int hoja, int fila, int columna, const QString &entrada)
{
    tHojaCalculo &h = m_hojas[hoja];
    // Clearing a cell: an unstyled cell is removed, a styled one keeps its style and loses its
    // content, and a missing cell stays missing.
    if (entrada.isEmpty()) {
        if (const tCelda *c = h.Celda(fila, columna); c && c->estilo.esDefecto())
            h.Borrar_Celda(fila, columna);
        else if (c) {
            tCelda &e = h.Celda_Editable(fila, columna);
            e.formula.clear();
            e.compilada.reset();
            e.valor = tValor();
        }
    } else {
        tCelda &c = h.Celda_Editable(fila, columna);
        c.compilada.reset();
        c.formula.clear();
        // A lone "=" needs more than one character to be a formula, so it is stored as text. A
        // leading apostrophe forces text and is dropped.
        if (entrada.size() > 1 && entrada.startsWith('=')) {
            c.formula = entrada.mid(1);
            // The value stays empty until Recalcular evaluates the formula.
            c.valor = tValor();
        } else if (entrada.startsWith('\'')) {
            c.valor = tValor::Texto(entrada.mid(1));
        } else {
            bool ok = false;
            const QString t = entrada.trimmed();
            double d = t.toDouble(&ok);
            if (!ok && t.endsWith('%')) {
                d = t.chopped(1).trimmed().toDouble(&ok) / 100;
            }
            if (ok && std::isfinite(d))
                c.valor = tValor::Numero(d);
            else if (t.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
                c.valor = tValor::Logico(true);
            else if (t.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
                c.valor = tValor::Logico(false);
            else
                c.valor = tValor::Texto(entrada);
        }
    }
    if (calculoAutomatico)
        Recalcular();
}

QString tLibroCalculo::Texto_Edicion(int hoja, int fila, int columna) const
{
    const tCelda *c = m_hojas[hoja].Celda(fila, columna);
    if (!c)
        return QString();
    if (c->esFormula())
        return '=' + c->formula;
    // A number is given with 15 significant digits and without its format, for editing.
    if (c->valor.tipo == tValor::Tipo::Numero)
        return QString::number(c->valor.numero, 'g', 15);
    return Texto_Valor(c->valor);
}

QString tLibroCalculo::Texto_Mostrado(int hoja, int fila, int columna, bool verFormulas) const
{
    const tCelda *c = m_hojas[hoja].Celda(fila, columna);
    if (!c)
        return QString();
    if (verFormulas && c->esFormula())
        return '=' + c->formula;
    if (c->valor.tipo == tValor::Tipo::Numero)
        return Formatear_Numero(c->valor.numero, c->estilo.formatoNumero);
    return Texto_Valor(c->valor);
}

tValor tLibroCalculo::Valor(int hoja, int fila, int columna) const
{
    // A sheet out of range, or a cell that is not stored, gives an empty value.
    if (hoja < 0 || hoja >= m_hojas.size())
        return tValor();
    const tCelda *c = m_hojas[hoja].Celda(fila, columna);
    return c ? c->valor : tValor();
}

// ---------------------------------------------------------------------------------------------
// Recalculation in dependency order

namespace {

// A cell pointer into the sheet's hash. Recalcular only changes values and never adds or removes
// cells, so the pointers stay valid.
struct tNodoCalculo
{
    int hoja;
    qint64 clave;
    tCelda *celda;
};

// Edges between formulas in compressed form: the readers of u are lectores[inicio[u] ..
// inicio[u + 1]), the inputs of v likewise in entradas.
struct tGrafo
{
    std::vector<tNodoCalculo> nodos;
    std::vector<std::pair<int, int>> aristas; // (u, v): v reads u
    std::vector<int> inicioLectores, lectores, inicioEntradas, entradas;

    // A counting sort into compressed rows. For edges (0,2) and (1,2) among three nodes,
    // inicioLectores becomes [0,1,2,2] and inicioEntradas becomes [0,0,0,2].
    void Compactar()
    {
        const size_t n = nodos.size();
        inicioLectores.assign(n + 1, 0);
        inicioEntradas.assign(n + 1, 0);
        for (const auto &[u, v] : aristas) {
            ++inicioLectores[u + 1];
            ++inicioEntradas[v + 1];
        }
        for (size_t i = 0; i < n; ++i) {
            inicioLectores[i + 1] += inicioLectores[i];
            inicioEntradas[i + 1] += inicioEntradas[i];
        }
        lectores.resize(aristas.size());
        entradas.resize(aristas.size());
        // Write cursors, one per node, starting at each node's first slot.
        std::vector<int> l(inicioLectores.begin(), inicioLectores.end() - 1);
        std::vector<int> e(inicioEntradas.begin(), inicioEntradas.end() - 1);
        for (const auto &[u, v] : aristas) {
            lectores[l[u]++] = v;
            entradas[e[v]++] = u;
        }
        aristas.clear();
        aristas.shrink_to_fit();
    }
};

qint64 claveLibro(int hoja, qint64 clave)
{
    // Moves each sheet's keys up by one sheet's worth of cells, so keys from different sheets do
    // not meet in nodoDe.
    return qint64(hoja) * qint64(MaxFilasHoja) * MaxColumnasHoja + clave;
}

} // namespace

void tLibroCalculo::Recalcular()
{
    m_circulares.clear();
    tGrafo g;
    QHash<qint64, int> nodoDe;
    std::vector<std::vector<int>> porHoja(m_hojas.size());
    qint64 totalCeldas = 0;
    for (const tHojaCalculo &h : std::as_const(m_hojas))
        totalCeldas += h.m_celdas.size();
    nodoDe.reserve(totalCeldas);
    for (int h = 0; h < m_hojas.size(); ++h) {
        for (auto it = m_hojas[h].m_celdas.begin(); it != m_hojas[h].m_celdas.end(); ++it) {
            if (!it->esFormula())
                continue;
            // Compiles lazily. The compiled form is kept until the formula text changes and resets
            // it.
            if (!it->compilada)
                it->compilada = Compilar_Formula(it->formula);
            nodoDe.insert(claveLibro(h, it.key()), int(g.nodos.size()));
            porHoja[h].push_back(int(g.nodos.size()));
            // Only formula cells are nodes; constants need no ordering.
            g.nodos.push_back({h, it.key(), &*it});
        }
    }
    const int n = int(g.nodos.size());
    std::vector<int> pendientes(n, 0);
    auto enlazar = [&](int u, int v) {
        g.aristas.emplace_back(u, v);
        ++pendientes[v];
    };
    for (int v = 0; v < n; ++v) {
        for (const tRefFormula &ref : g.nodos[v].celda->compilada->referencias) {
            // An unqualified reference means the formula's own sheet; a reference to an unknown
            // sheet adds no edge.
            const int h = ref.hoja.isEmpty() ? g.nodos[v].hoja : Indice_Hoja(ref.hoja);
            if (h < 0)
                continue;
            const tRango r{std::min(ref.rango.fila1, ref.rango.fila2), std::min(ref.rango.columna1, ref.rango.columna2),
                           std::max(ref.rango.fila1, ref.rango.fila2), std::max(ref.rango.columna1, ref.rango.columna2)};
            // Takes the cheaper path. When the range has no more cells than the sheet has
            // formulas, each cell is probed; otherwise the sheet's formulas are scanned. A whole
            // column against 50 formulas takes the scan.
            const qint64 area = qint64(r.fila2 - r.fila1 + 1) * (r.columna2 - r.columna1 + 1);
            if (area <= qint64(porHoja[h].size())) {
                for (int f = r.fila1; f <= r.fila2; ++f)
                    for (int c = r.columna1; c <= r.columna2; ++c)
                        if (auto it = nodoDe.constFind(claveLibro(h, tHojaCalculo::Clave(f, c))); it != nodoDe.cend())
                            enlazar(*it, v);
            } else {
                for (int u : porHoja[h])
                    if (r.contiene(tHojaCalculo::Fila_De_Clave(g.nodos[u].clave), tHojaCalculo::Columna_De_Clave(g.nodos[u].clave)))
                        enlazar(u, v);
            }
        }
    }
    g.Compactar();
    auto evaluar = [&](int v) {
        tNodoCalculo &nodo = g.nodos[v];
        nodo.celda->valor = Evaluar_Formula(*nodo.celda->compilada, *this, nodo.hoja);
    };
    // Every formula whose inputs are all known, in order.
    std::deque<int> listos;
    for (int v = 0; v < n; ++v)
        if (pendientes[v] == 0)
            listos.push_back(v);
    int hechos = 0;
    while (!listos.empty()) {
        const int u = listos.front();
        listos.pop_front();
        evaluar(u);
        ++hechos;
        for (int i = g.inicioLectores[u]; i < g.inicioLectores[u + 1]; ++i)
            if (--pendientes[g.lectores[i]] == 0)
                listos.push_back(g.lectores[i]);
    }
    // Every formula was evaluated, so there is no cycle.
    if (hechos == n)
        return;
    // What is left lies on a cycle or reads one.  Peel off, from the far end, the formulas that
    // only read cycles: the rest are the cycles themselves.
    std::vector<int> lectoresRestantes(n, 0);
    std::vector<int> despues;
    for (int u = 0; u < n; ++u) {
        if (pendientes[u] == 0)
            continue;
        for (int i = g.inicioLectores[u]; i < g.inicioLectores[u + 1]; ++i)
            if (pendientes[g.lectores[i]] > 0)
                ++lectoresRestantes[u];
    }
    for (int u = 0; u < n; ++u)
        if (pendientes[u] > 0 && lectoresRestantes[u] == 0)
            listos.push_back(u);
    std::vector<char> fuera(n, 0);
    while (!listos.empty()) {
        const int v = listos.front();
        listos.pop_front();
        fuera[v] = 1;
        despues.push_back(v);
        for (int i = g.inicioEntradas[v]; i < g.inicioEntradas[v + 1]; ++i) {
            const int u = g.entradas[i];
            if (pendientes[u] > 0 && !fuera[u] && --lectoresRestantes[u] == 0)
                listos.push_back(u);
        }
    }
    for (int u = 0; u < n; ++u) {
        if (pendientes[u] > 0 && !fuera[u]) {
            g.nodos[u].celda->valor = tValor::Error(ErrorHoja::Circular);
            m_circulares.append({g.nodos[u].hoja, tHojaCalculo::Fila_De_Clave(g.nodos[u].clave),
                                 tHojaCalculo::Columna_De_Clave(g.nodos[u].clave)});
        }
    }
    // The list of circular cells is kept ordered by sheet, row and column.
    std::sort(m_circulares.begin(), m_circulares.end(), [](const tRefCelda &a, const tRefCelda &b) {
        return std::tie(a.hoja, a.fila, a.columna) < std::tie(b.hoja, b.fila, b.columna);
    });
    // The peeling ran from readers toward inputs, so its reverse evaluates inputs first. It runs
    // after the cycles hold their error value, so their readers see that value.
    for (auto it = despues.rbegin(); it != despues.rend(); ++it)
        evaluar(*it);
}

// ---------------------------------------------------------------------------------------------
// Inserting and deleting cells

namespace {

// Where a cell goes when cells are inserted or deleted over a range.
struct tMovimiento
{
    tRango rango;
    ModoDesplazamiento modo;
    bool insertar;

    // Whole-row moves count as vertical and whole-column moves as horizontal.
    bool vertical() const { return modo == ModoDesplazamiento::Vertical || modo == ModoDesplazamiento::Filas; }
    int cantidad() const { return vertical() ? rango.fila2 - rango.fila1 + 1 : rango.columna2 - rango.columna1 + 1; }
    int inicio() const { return vertical() ? rango.fila1 : rango.columna1; }
    // Vertical moves only the range's columns, Horizontal only its rows; whole rows or columns
    // move every cell.
    bool enFranja(int fila, int columna) const
    {
        switch (modo) {
        case ModoDesplazamiento::Vertical: return columna >= rango.columna1 && columna <= rango.columna2;
        case ModoDesplazamiento::Horizontal: return fila >= rango.fila1 && fila <= rango.fila2;
        default: return true;
        }
    }
    // The new place of a cell, or nullopt when it is deleted or pushed off the sheet.
    std::optional<std::pair<int, int>> Mover(int fila, int columna) const
    {
        // Deleting rows 2..3 (0-based) removes cells in them and moves row 4 to row 2. Inserting
        // adds the count, and a cell pushed past the sheet's edge is dropped.
        if (!enFranja(fila, columna))
            return std::make_pair(fila, columna);
        int &eje = vertical() ? fila : columna;
        const int maximo = vertical() ? MaxFilasHoja : MaxColumnasHoja;
        if (eje < inicio())
            return std::make_pair(fila, columna);
        if (insertar) {
            eje += cantidad();
            if (eje >= maximo)
                return std::nullopt;
        } else {
            if (eje < inicio() + cantidad())
                return std::nullopt;
            eje -= cantidad();
        }
        return std::make_pair(fila, columna);
    }
    // A range follows its corners; a corner that is deleted moves to the nearest cell that stays.
    std::optional<tRango> Mover(tRango r) const
    {
        r = tRango{std::min(r.fila1, r.fila2), std::min(r.columna1, r.columna2), std::max(r.fila1, r.fila2),
                   std::max(r.columna1, r.columna2)};
        auto a = Mover(r.fila1, r.columna1);
        auto b = Mover(r.fila2, r.columna2);
        if (r.esCelda())
            return a ? std::optional<tRango>(tRango{a->first, a->second, a->first, a->second}) : std::nullopt;
        // A deleted first corner moves to the first row or column after the deleted block, then
        // shifts back. For rows 2..10 with rows 0..4 deleted, the range becomes 0..5.
        if (!insertar && !a && enFranja(r.fila1, r.columna1)) {
            tRango t = r;
            (vertical() ? t.fila1 : t.columna1) = inicio() + cantidad();
            a = Mover(t.fila1, t.columna1);
        }
        if (!insertar && !b && enFranja(r.fila2, r.columna2)) {
            // A deleted last corner moves to the row or column just before the block, which
            // deletion leaves in place.
            b = std::make_pair(r.fila2, r.columna2);
            (vertical() ? b->first : b->second) = inicio() - 1;
        }
        // A last corner that falls before the sheet's start means nothing of the range is left.
        if (!a || !b || b->first < 0 || b->second < 0)
            return std::nullopt;
        if (!insertar && (vertical() ? a->first > b->first : a->second > b->second))
            return std::nullopt; // every cell of it was deleted
        return tRango{std::min(a->first, b->first), std::min(a->second, b->second), std::max(a->first, b->first),
                      std::max(a->second, b->second)};
    }
};

// Row or column keys move as lone rows (column 0) or columns (row 0); entries on deleted ones are
// dropped.
template <typename T>
QMap<int, T> moverMapa(const QMap<int, T> &mapa, const tMovimiento &m, bool filas)
{
    QMap<int, T> r;
    for (auto it = mapa.cbegin(); it != mapa.cend(); ++it)
        if (auto p = filas ? m.Mover(it.key(), 0) : m.Mover(0, it.key()))
            r.insert(filas ? p->first : p->second, it.value());
    return r;
}

QSet<int> moverConjunto(const QSet<int> &conjunto, const tMovimiento &m, bool filas)
{
    QSet<int> r;
    for (int i : conjunto)
        if (auto p = filas ? m.Mover(i, 0) : m.Mover(0, i))
            r.insert(filas ? p->first : p->second);
    return r;
}

} // namespace

void tLibroCalculo::desplazar(int hoja, const tRango &rango, ModoDesplazamiento modo, bool insertar)
{
    const tMovimiento m{rango, modo, insertar};
    tHojaCalculo &h = m_hojas[hoja];
    // Formulas first, while every cell is still where its references say.
    reescribirLibro(
        m_hojas,
        [&](int hojaFormula, const tRefFormula &r) -> std::optional<tRefFormula> {
            const int destino = r.hoja.isEmpty() ? hojaFormula : Indice_Hoja(r.hoja);
            if (destino != hoja)
                return r;
            auto nuevo = m.Mover(r.rango);
            if (!nuevo)
                return std::nullopt;
            tRefFormula n = r;
            n.rango = *nuevo;
            return n;
        },
        [](tHojaCalculo &hh, qint64 k) -> tCelda & { return hh.m_celdas[k]; });
    QHash<qint64, tCelda> celdas;
    celdas.reserve(h.m_celdas.size());
    for (auto it = h.m_celdas.cbegin(); it != h.m_celdas.cend(); ++it)
        if (auto p = m.Mover(tHojaCalculo::Fila_De_Clave(it.key()), tHojaCalculo::Columna_De_Clave(it.key())))
            celdas.insert(tHojaCalculo::Clave(p->first, p->second), *it);
    h.m_celdas = std::move(celdas);
    // A merged range that shrinks to one cell is no longer merged.
    QList<tRango> combinadas;
    for (const tRango &r : std::as_const(h.combinadas))
        if (auto n = m.Mover(r); n && !n->esCelda())
            combinadas.append(*n);
    h.combinadas = combinadas;
    // The print area may vanish when all of its cells are deleted.
    if (h.areaImpresion)
        h.areaImpresion = m.Mover(*h.areaImpresion);
    // Row heights and hidden rows move only with whole rows, and the same holds for columns.
    if (modo == ModoDesplazamiento::Filas) {
        h.altosFila = moverMapa(h.altosFila, m, true);
        h.filasOcultas = moverConjunto(h.filasOcultas, m, true);
    } else if (modo == ModoDesplazamiento::Columnas) {
        h.anchosColumna = moverMapa(h.anchosColumna, m, false);
        h.columnasOcultas = moverConjunto(h.columnasOcultas, m, false);
    }
    if (calculoAutomatico)
        Recalcular();
}

void tLibroCalculo::Insertar_Celdas(int hoja, const tRango &rango, ModoDesplazamiento modo)
{
    desplazar(hoja, rango, modo, true);
}

void tLibroCalculo::Borrar_Celdas(int hoja, const tRango &rango, ModoDesplazamiento modo)
{
    desplazar(hoja, rango, modo, false);
}

void tLibroCalculo::Ordenar(int hoja, const tRango &rango, bool ascendente)
{
    tHojaCalculo &h = m_hojas[hoja];
    struct tFila
    {
        int origen;
        QList<std::pair<int, tCelda>> celdas;
        tValor clave;
    };
    QList<tFila> filas;
    for (int f = rango.fila1; f <= rango.fila2; ++f) {
        // The sort key is the value in the range's first column, read before the cells are erased.
        tFila fila{f, {}, Valor(hoja, f, rango.columna1)};
        for (int c = rango.columna1; c <= rango.columna2; ++c) {
            if (const tCelda *celda = h.Celda(f, c))
                fila.celdas.append({c, *celda});
            // Every cell of the range is taken out and put back in its row's new place. Whole
            // cells move, with their styles.
            h.Borrar_Celda(f, c);
        }
        filas.append(fila);
    }
    auto rangoTipo = [](const tValor &v) {
        switch (v.tipo) {
        case tValor::Tipo::Numero: return 0;
        case tValor::Tipo::Texto: return 1;
        case tValor::Tipo::Logico: return 2;
        case tValor::Tipo::Error: return 3;
        default: return 4;
        }
    };
    // Ascending order puts numbers first, then text, then logical values, then errors; empty keys
    // stay last both ways. Text compares without case, other types by numero. stable_sort keeps
    // tied rows in their first order.
    std::stable_sort(filas.begin(), filas.end(), [&](const tFila &a, const tFila &b) {
        const int ta = rangoTipo(a.clave), tb = rangoTipo(b.clave);
        if (ta == 4 || tb == 4) // empty keys stay last either way
            return ta < tb;
        if (ta != tb)
            return ascendente ? ta < tb : ta > tb;
        int c = ta == 1 ? a.clave.texto.compare(b.clave.texto, Qt::CaseInsensitive)
                        : (a.clave.numero < b.clave.numero ? -1 : a.clave.numero > b.clave.numero ? 1 : 0);
        return ascendente ? c < 0 : c > 0;
    });
    for (int i = 0; i < filas.size(); ++i) {
        const int destino = rango.fila1 + i;
        for (auto &[c, celda] : filas[i].celdas) {
            tCelda nueva = celda;
            if (nueva.esFormula()) {
                // Formulas shift like a copy. A formula moved from row 5 to row 2 that read B5 now
                // reads B2.
                nueva.formula = Desplazar_Formula(nueva.formula, destino - filas[i].origen, 0);
                nueva.compilada.reset();
            }
            h.m_celdas.insert(tHojaCalculo::Clave(destino, c), nueva);
        }
    }
    if (calculoAutomatico)
        Recalcular();
}

// ---------------------------------------------------------------------------------------------
// Number formats

QString Texto_Valor(const tValor &v)
{
    switch (v.tipo) {
    case tValor::Tipo::Vacio: return QString();
    case tValor::Tipo::Numero: return QString::number(v.numero, 'g', 15);
    // Logical values are held in numero; errors and text use texto.
    case tValor::Tipo::Logico: return v.numero != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default: return v.texto;
    }
}

namespace {

QString numeroGeneral(double n)
{
    if (n == 0)
        return QStringLiteral("0");
    const double a = std::abs(n);
    // Very large or tiny values use six significant digits in exponent form: 1.5e-10 shows as
    // "1.5E-10".
    if (a >= 1e11 || a < 1e-9)
        return QString::number(n, 'g', 6).toUpper();
    // Ten significant digits, without trailing zeros.
    const int enteros = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 0;
    // Ten significant digits: 123.456789012 gets 7 decimals, "123.4567890", and trimming zeros
    // gives "123.456789".
    int decimales = std::max(0, 10 - enteros);
    QString t = QString::number(n, 'f', decimales);
    if (t.contains('.')) {
        while (t.endsWith('0'))
            t.chop(1);
        if (t.endsWith('.'))
            t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

bool esFormatoFecha(const QString &f)
{
    QString sinLiterales = f;
    // Quoted literals and bracketed parts are removed first. Then d, y, h or s marks a date, as
    // does an m not followed by a 0 or # digit placeholder.
    sinLiterales.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]")));
    return sinLiterales.contains(QRegularExpression(QStringLiteral("[dDyYhHsS]|[mM](?![^0#]*[0#])")));
}

QString formatoQtFecha(const QString &f)
{
    QString r;
    const QString l = f.toLower();
    bool ultimoHora = false;
    for (int i = 0; i < l.size();) {
        const QChar c = l[i];
        int j = i;
        while (j < l.size() && l[j] == c)
            ++j;
        const int n = j - i;
        if (c == 'y') {
            r += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            ultimoHora = false;
        } else if (c == 'd') {
            r += QString(std::min(n, 4), 'd');
            ultimoHora = false;
        } else if (c == 'h') {
            r += QString(std::min(n, 2), 'H');
            ultimoHora = true;
        } else if (c == 's') {
            r += QString(std::min(n, 2), 's');
        } else if (c == 'm') {
            // An m is minutes right after hours, before a ':', or when an s comes anywhere later;
            // otherwise it is the month. "hh:mm" becomes "HH:mm" and "mmm" becomes "MMM".
            const bool minutos = ultimoHora || l.mid(j).trimmed().startsWith(':') || l.mid(j).contains('s');
            r += minutos && n <= 2 ? QString(n, 'm') : QString(std::min(n, 4), 'M');
            ultimoHora = false;
        } else if (c == '"') {
            int k = l.indexOf('"', i + 1);
            if (k < 0)
                k = l.size();
            // Quoted text and a backslashed character become Qt quoted literals.
            r += '\'' + f.mid(i + 1, k - i - 1) + '\'';
            j = k + 1;
        } else if (c == '\\' && i + 1 < l.size()) {
            r += '\'' + QString(f[i + 1]) + '\'';
            j = i + 2;
        } else {
            r += QString(f.mid(i, n));
        }
        i = j;
    }
    return r;
}

QString numeroConFormato(double n, const QString &seccion)
{
    QString f = seccion;
    f.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")));
    const bool porcentaje = f.contains('%');
    if (porcentaje)
        n *= 100;
    const int punto = f.indexOf('.');
    int decimales = 0;
    if (punto >= 0)
        for (int i = punto + 1; i < f.size() && (f[i] == '0' || f[i] == '#'); ++i)
            ++decimales;
    // Digits are grouped only when a comma comes before a placeholder, as in "#,##0".
    const bool miles = f.contains(QStringLiteral(",#")) || f.contains(QStringLiteral(",0"));
    QLocale c = QLocale::c();
    c.setNumberOptions(miles ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    QString cifras = c.toString(std::abs(n), 'f', decimales);
    const int primero = f.indexOf(QRegularExpression(QStringLiteral("[0#?]")));
    int ultimo = f.lastIndexOf(QRegularExpression(QStringLiteral("[0#?]")));
    // Text before the first placeholder and after the last becomes the prefix and suffix: 0.256
    // with "0.0%" gives 25.6, then "25.6%".
    QString prefijo = primero >= 0 ? f.left(primero) : QString();
    QString sufijo = ultimo >= 0 ? f.mid(ultimo + 1) : f;
    for (QString *p : {&prefijo, &sufijo})
        p->remove('"').remove('\\').remove('_').remove('*');
    // The minus sign shows only when the rounded digits are not all zero, so -0.004 with "0.00"
    // shows "0.00".
    return (n < 0 && cifras.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? QStringLiteral("-") : QString())
         + prefijo + cifras + sufijo;
}

} // namespace

QString Formatear_Numero(double numero, const QString &formato)
{
    if (formato.isEmpty() || formato.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0
        || formato == QLatin1String("@"))
        return numeroGeneral(numero);
    const QStringList secciones = formato.split(';');
    QString seccion = secciones[0];
    // A second section formats negative numbers without their sign; zero uses the first, and
    // sections after the second are not used. With one section, a negative number gets a '-' from
    // numeroConFormato.
    if (numero < 0 && secciones.size() > 1 && !secciones[1].isEmpty()) {
        seccion = secciones[1];
        numero = -numero;
    }
    if (esFormatoFecha(seccion)) {
        const QDateTime f = Fecha_De_Serie(numero);
        // A serial that gives no valid date falls back to the general format.
        return f.isValid() ? f.toString(formatoQtFecha(seccion)) : numeroGeneral(numero);
    }
    // A format with no digit placeholder, such as plain text, shows the number in the general
    // format.
    if (!seccion.contains(QRegularExpression(QStringLiteral("[0#?]"))))
        return numeroGeneral(numero);
    return numeroConFormato(numero, seccion);
}

} // namespace vandolin

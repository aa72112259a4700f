#pragma once
// The workbook behind the spreadsheet editor: sheets of cells with values, formulas and their
// cached results, cell styles, merged areas, row heights, column widths, hidden and frozen
// rows and columns and a print area.  Pure data plus the operations the editor needs (enter a
// cell, insert and delete cells, rows and columns, sheets, recalculation).  No widgets.

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vandolin {

// A cell's value: empty, number, text, logical or an error such as "#DIV/0!".
struct tValor
{
    enum class Tipo { Vacio, Numero, Texto, Logico, Error };
    Tipo tipo = Tipo::Vacio;
    double numero = 0;
    QString texto; // the text, or the error's name

    static tValor Numero(double n) { tValor v; v.tipo = Tipo::Numero; v.numero = n; return v; }
    static tValor Texto(const QString &t) { tValor v; v.tipo = Tipo::Texto; v.texto = t; return v; }
    static tValor Logico(bool b) { tValor v; v.tipo = Tipo::Logico; v.numero = b ? 1 : 0; return v; }
    static tValor Error(const QString &e) { tValor v; v.tipo = Tipo::Error; v.texto = e; return v; }

    bool esVacio() const { return tipo == Tipo::Vacio; }
    bool esError() const { return tipo == Tipo::Error; }
    bool operator==(const tValor &o) const
    {
        return tipo == o.tipo && numero == o.numero && texto == o.texto;
    }
    bool operator!=(const tValor &o) const { return !(*this == o); }
};

// Error names a formula can give.
namespace ErrorHoja {
inline const QString DivCero = QStringLiteral("#DIV/0!");
inline const QString Ref = QStringLiteral("#REF!");
inline const QString Nombre = QStringLiteral("#NAME?");
inline const QString Valor = QStringLiteral("#VALUE!");
inline const QString Circular = QStringLiteral("#CIRC!");
} // namespace ErrorHoja

enum class AlineacionH { General = 0, Izquierda, Centro, Derecha };
enum class AlineacionV { Inferior = 0, Centro, Superior };

// Which sides of a cell carry a border, and the line each side is drawn with.
enum BordeCelda { BordeIzquierdo = 1, BordeSuperior = 2, BordeDerecho = 4, BordeInferior = 8, BordesTodos = 15 };
enum class EstiloBorde { Fino = 0, Medio, Grueso, Discontinuo, Punteado, Doble };
// The four sides, in the order of a style's lines.
constexpr BordeCelda LadosBorde[4] = {BordeIzquierdo, BordeSuperior, BordeDerecho, BordeInferior};

struct tLineaBorde
{
    EstiloBorde estilo = EstiloBorde::Fino;
    qint64 color = -1; // 0xRRGGBB, -1 automatic (black)
    bool operator==(const tLineaBorde &o) const { return estilo == o.estilo && color == o.color; }
    bool operator!=(const tLineaBorde &o) const { return !(*this == o); }
};

// How heavy a line looks: where two cells share an edge, the heavier line is the one drawn.
int Peso_Linea_Borde(EstiloBorde estilo);

struct tEstiloCelda
{
    QString formatoNumero;      // empty: general
    QString fuente;             // empty: the book's default
    double tamano = 0;          // points; 0: the book's default
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    bool tachado = false;
    qint64 colorTexto = -1;     // 0xRRGGBB, -1 none
    qint64 colorFondo = -1;     // 0xRRGGBB, -1 none
    AlineacionH alineacionH = AlineacionH::General;
    AlineacionV alineacionV = AlineacionV::Inferior;
    int bordes = 0;             // BordeCelda flags: the sides that carry a line
    std::array<tLineaBorde, 4> lineasBorde; // each side's line, in the order of LadosBorde
    bool ajustarTexto = false;  // wrap long text inside the cell
    bool bloqueada = true;      // protection: locked (the default of every cell)
    bool formulaOculta = false; // protection: the formula is hidden

    // The line of one side (a BordeCelda value); it counts only while the side is in `bordes`.
    const tLineaBorde &Linea_Borde(int lado) const;
    tLineaBorde &Linea_Borde(int lado);
    // Puts one line on the given sides; the other sides keep theirs.
    void Poner_Bordes(int lados, EstiloBorde estilo = EstiloBorde::Fino, qint64 color = -1);
    void Poner_Bordes(int lados, const tLineaBorde &linea) { Poner_Bordes(lados, linea.estilo, linea.color); }
    // Takes the line off the given sides.
    void Quitar_Bordes(int lados);
    // Both styles have the same border on this side (none, or the same line).
    bool Mismo_Borde(const tEstiloCelda &o, int lado) const;

    // Styles are equal when they look the same: the lines of sides without a border do not count.
    bool operator==(const tEstiloCelda &o) const;
    bool operator!=(const tEstiloCelda &o) const { return !(*this == o); }
    bool esDefecto() const { return *this == tEstiloCelda(); }
};

class tFormulaCompilada;

struct tCelda
{
    QString formula;   // without the leading '='; empty for a constant
    tValor valor;      // the constant, or the formula's last result
    tEstiloCelda estilo;
    // The parsed formula, kept between recalculations (rebuilt when the text changes).
    mutable std::shared_ptr<const tFormulaCompilada> compilada;
    bool esFormula() const { return !formula.isEmpty(); }
};

// A block of cells, rows and columns from 0, both ends included.
struct tRango
{
    int fila1 = 0, columna1 = 0, fila2 = 0, columna2 = 0;
    bool contiene(int f, int c) const { return f >= fila1 && f <= fila2 && c >= columna1 && c <= columna2; }
    bool esCelda() const { return fila1 == fila2 && columna1 == columna2; }
    bool operator==(const tRango &o) const
    {
        return fila1 == o.fila1 && columna1 == o.columna1 && fila2 == o.fila2 && columna2 == o.columna2;
    }
};

constexpr int MaxFilasHoja = 1048576;
constexpr int MaxColumnasHoja = 16384;

// "A", "Z", "AA" ... for column 0, 25, 26 ...; -1 for a bad name.
QString Nombre_Columna(int columna);
int Columna_De_Nombre(const QString &letras);
// "B3" for (2, 1); "A1:C4" for a range (a single cell gives "A1").
QString Referencia_Celda(int fila, int columna);
QString Referencia_Rango(const tRango &rango);
// Reads "B3" or "A1:C4" (with or without '$'); nullopt for anything else.
std::optional<tRango> Leer_Referencia(const QString &texto);

class tHojaCalculo
{
public:
    explicit tHojaCalculo(const QString &nombre = QString()) : nombre(nombre) {}

    QString nombre;
    bool oculta = false;
    QMap<int, double> altosFila;       // points
    QMap<int, double> anchosColumna;   // characters
    QSet<int> filasOcultas;
    QSet<int> columnasOcultas;
    int filasFijas = 0;                // frozen rows at the top
    int columnasFijas = 0;             // frozen columns at the left
    QList<tRango> combinadas;
    std::optional<tRango> areaImpresion;

    const tCelda *Celda(int fila, int columna) const;
    tCelda &Celda_Editable(int fila, int columna);
    void Borrar_Celda(int fila, int columna);
    const QHash<qint64, tCelda> &Celdas() const { return m_celdas; }
    // Cell keys in row, then column order.
    QList<qint64> Claves_Ordenadas() const;
    // The used block (nullopt when the sheet is empty).
    std::optional<tRango> Rango_Usado() const;

    static qint64 Clave(int fila, int columna) { return qint64(fila) * MaxColumnasHoja + columna; }
    static int Fila_De_Clave(qint64 k) { return int(k / MaxColumnasHoja); }
    static int Columna_De_Clave(qint64 k) { return int(k % MaxColumnasHoja); }

    // The merged block holding a cell, if any.
    std::optional<tRango> Combinada_En(int fila, int columna) const;

private:
    friend class tLibroCalculo;
    QHash<qint64, tCelda> m_celdas;
};

// How cells move on insertion or deletion (the editor's dialog gives these numbers).
enum class ModoDesplazamiento { Horizontal = 0, Vertical = 1, Columnas = 2, Filas = 3 };

class tLibroCalculo
{
public:
    tLibroCalculo();

    // The default font of new cells.
    QString fuenteDefecto = QStringLiteral("Tahoma");
    double tamanoDefecto = 10;

    int Num_Hojas() const { return m_hojas.size(); }
    tHojaCalculo &Hoja(int i) { return m_hojas[i]; }
    const tHojaCalculo &Hoja(int i) const { return m_hojas[i]; }
    // Index of a sheet by name (letter case ignored), -1 when there is none.
    int Indice_Hoja(const QString &nombre) const;
    // Adds a sheet (at the end when `posicion` is out of range); its index.  A name already in
    // use, or an empty one, is replaced by "Sheet<n>".
    int Anadir_Hoja(const QString &nombre = QString(), int posicion = -1);
    // False when the name is empty, holds a character not allowed in sheet names or is taken.
    bool Renombrar_Hoja(int indice, const QString &nombre);
    // Removes a sheet; the last sheet of a book cannot go.  References to it become #REF!.
    bool Borrar_Hoja(int indice);
    // One empty sheet named "Sheet1".
    void Vaciar();
    bool Esta_Vacio() const;

    // Enters what the user typed: "=..." a formula, a number, TRUE/FALSE, else text; empty
    // clears the value and keeps the style.  Recalculates when automatic calculation is on.
    void Entrar(int hoja, int fila, int columna, const QString &entrada);
    // The text to edit a cell with ("=" + formula, or the value).
    QString Texto_Edicion(int hoja, int fila, int columna) const;
    // The text a cell shows, with its number format applied (formulas when `verFormulas`).
    QString Texto_Mostrado(int hoja, int fila, int columna, bool verFormulas = false) const;
    tValor Valor(int hoja, int fila, int columna) const;

    bool calculoAutomatico = true;
    // Recalculates every formula in dependency order; cells that take part in a circular
    // reference get #CIRC! and are listed by Celdas_Circulares().
    void Recalcular();
    struct tRefCelda { int hoja, fila, columna; };
    const QList<tRefCelda> &Celdas_Circulares() const { return m_circulares; }

    // Inserts or deletes cells over a range; formulas elsewhere follow the moved cells and
    // references to deleted cells become #REF!.
    void Insertar_Celdas(int hoja, const tRango &rango, ModoDesplazamiento modo);
    void Borrar_Celdas(int hoja, const tRango &rango, ModoDesplazamiento modo);
    // Moves a sheet so that it ends at index `destino`; false for a bad index.
    bool Mover_Hoja(int origen, int destino);
    // Copies a sheet (cells, styles, sizes, merges, print area) and inserts the copy at
    // `destino` (the end when out of range) named "<name> (2)", "(3)" ...; its index, -1 for a
    // bad sheet.
    int Copiar_Hoja(int origen, int destino = -1);
    // Hides or shows a sheet; the last visible sheet cannot be hidden (false).
    bool Ocultar_Hoja(int indice, bool ocultar);
    int Num_Hojas_Visibles() const;
    // The visible sheet nearest to `indice` (itself when visible).
    int Hoja_Visible_Cercana(int indice) const;

    // Sorts the rows of a range by its first column.
    void Ordenar(int hoja, const tRango &rango, bool ascendente);

private:
    void desplazar(int hoja, const tRango &rango, ModoDesplazamiento modo, bool insertar);
    QList<tHojaCalculo> m_hojas;
    QList<tRefCelda> m_circulares;
};

// The number as a cell shows it under a number format ("0.00", "#,##0", "0%", "yyyy-mm-dd",
// "dd/mm/yyyy hh:mm" ...; empty or "General": up to 10 significant digits).
QString Formatear_Numero(double numero, const QString &formato);
// The text of a value with the general format.
QString Texto_Valor(const tValor &valor);

} // namespace vandolin

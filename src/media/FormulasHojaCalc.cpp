/*
 * Turns formula text such as SUM(A1:B3)*2 into a syntax tree, evaluates it against a workbook, and
 * rewrites the cell references in formula text. tLexico yields tokens closed by a Fin token;
 * tAnalizador, a recursive-descent parser, builds tNodoFormula nodes and appends each reference to
 * the compiled formula's referencias, the node keeping only its index. tEvaluador walks the tree
 * with tArg values that hold either a value or an unread range, so aggregates and AND/OR walk
 * ranges while other operations collapse them to one value. Failures are error values such as
 * #DIV/0! passed upward; dates are day counts from 1899-12-30.
 */
#include "media/FormulasHojaCalc.h"

#include <QDateTime>

#include <cmath>
#include <vector>

namespace vandolin {

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

// Fin is always the last token of a list; Operador covers every arithmetic, comparison,
// concatenation and percent sign, and Separador is either ',' or ';'.
enum class TipoToken { Fin, Numero, Cadena, Ref, Identificador, Error, Operador, AbreParen, CierraParen, Separador };

// inicio and fin are offsets into the formula text, fin just past the token;
// Reescribir_Referencias uses them to splice replacements into the original text.
struct tToken
{
    TipoToken tipo = TipoToken::Fin;
    QString texto;
    int inicio = 0, fin = 0;
    double numero = 0;
    // Holds the parsed reference for Ref tokens; Cadena tokens reuse its hoja field for their
    // value (see leerCadena).
    tRefFormula ref;
};

// ASCII letters only; cell columns are made of these, while non-ASCII letters count only as name
// characters through esDeNombre.
bool esLetra(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool esDigito(QChar c) { return c >= '0' && c <= '9'; }
// Characters allowed inside unquoted sheet prefixes and names; the dot and every non-ASCII
// character are accepted, so a name like X.Y lexes as one identifier.
bool esDeNombre(QChar c) { return esLetra(c) || esDigito(c) || c == '_' || c == '.' || c.unicode() > 127; }

// The error literals the lexer recognises after '#'; leerError tries them in list order ignoring
// case, so "#n/a" is read as #N/A.
const QStringList &erroresConocidos()
{
    static const QStringList lista = {"#DIV/0!", "#REF!", "#NAME?", "#VALUE!", "#N/A", "#NUM!", "#NULL!", "#CIRC!"};
    return lista;
}

// A cell reference at `pos` ("$B$3", "c7"); the position after it, or -1.
int leerCelda(const QString &s, int pos, int &fila, int &columna, bool &filaAbs, bool &columnaAbs)
{
    // Reads an optional '$', one to three letters, an optional '$' and one to seven digits; e.g.
    // "$B$3" sets columnaAbs and filaAbs and gives fila 2, since rows are zero-based here while
    // written rows start at 1.
    int i = pos;
    columnaAbs = i < s.size() && s[i] == '$';
    if (columnaAbs)
        ++i;
    int inicioLetras = i;
    // The scan stops after four letters so that a fourth letter pushes the count past three and
    // rejects the text, as in "ABCD1", which then lexes as a name.
    while (i < s.size() && esLetra(s[i]) && i - inicioLetras < 4)
        ++i;
    const int letras = i - inicioLetras;
    if (letras < 1 || letras > 3)
        return -1;
    filaAbs = i < s.size() && s[i] == '$';
    if (filaAbs)
        ++i;
    int inicioDigitos = i;
    while (i < s.size() && esDigito(s[i]))
        ++i;
    // At most seven digits keeps the row number within int range before it is checked against
    // MaxFilasHoja.
    if (i == inicioDigitos || i - inicioDigitos > 7)
        return -1;
    // A following name character, '(' or '!' means the text is a longer name, a call or a sheet
    // prefix, e.g. "A1B" or "LOG10(", so it is not a cell.
    if (i < s.size() && (esDeNombre(s[i]) || s[i] == '(' || s[i] == '!'))
        return -1;
    columna = Columna_De_Nombre(s.mid(inicioLetras, letras));
    fila = s.mid(inicioDigitos, i - inicioDigitos).toInt() - 1;
    // A row or column beyond the sheet limits fails the whole reference rather than being clamped.
    if (columna < 0 || columna >= MaxColumnasHoja || fila < 0 || fila >= MaxFilasHoja)
        return -1;
    return i;
}

// A cell or range after an optional sheet prefix; the position after it, or -1.
int leerReferencia(const QString &s, int pos, tRefFormula &ref)
{
    // The second corner's fields are first copied from the first, so a single cell is stored as a
    // one-cell range.
    int fin = leerCelda(s, pos, ref.rango.fila1, ref.rango.columna1, ref.filaAbs1, ref.columnaAbs1);
    if (fin < 0)
        return -1;
    ref.rango.fila2 = ref.rango.fila1;
    ref.rango.columna2 = ref.rango.columna1;
    ref.filaAbs2 = ref.filaAbs1;
    ref.columnaAbs2 = ref.columnaAbs1;
    ref.esRango = false;
    // A ':' whose second cell cannot be read is left unconsumed with fin at the colon; the lexer
    // then fails there, since no token starts with ':'. The second corner takes no sheet prefix of
    // its own.
    if (fin < s.size() && s[fin] == ':') {
        tRango r2;
        bool fa = false, ca = false;
        int fin2 = leerCelda(s, fin + 1, r2.fila1, r2.columna1, fa, ca);
        if (fin2 > 0) {
            ref.esRango = true;
            ref.rango.fila2 = r2.fila1;
            ref.rango.columna2 = r2.columna1;
            ref.filaAbs2 = fa;
            ref.columnaAbs2 = ca;
            fin = fin2;
        }
    }
    return fin;
}

// The sheet prefix at `pos` ("Hoja1!" or "'My sheet'!"); the position after '!', or -1.
int leerPrefijoHoja(const QString &s, int pos, QString &hoja)
{
    // Quoted names may hold any character, a doubled quote standing for one, e.g. 'It''s'!A1 gives
    // the name It's; the closing quote must be followed directly by '!'.
    int i = pos;
    if (i < s.size() && s[i] == '\'') {
        QString nombre;
        ++i;
        while (i < s.size()) {
            if (s[i] == '\'') {
                if (i + 1 < s.size() && s[i + 1] == '\'') {
                    nombre += '\'';
                    i += 2;
                    continue;
                }
                break;
            }
            nombre += s[i++];
        }
        if (i + 1 >= s.size() || s[i] != '\'' || s[i + 1] != '!')
            return -1;
        hoja = nombre;
        return i + 2;
    }
    // Unquoted names use esDeNombre characters and need at least one before the '!'.
    while (i < s.size() && esDeNombre(s[i]))
        ++i;
    if (i == pos || i >= s.size() || s[i] != '!')
        return -1;
    hoja = s.mid(pos, i - pos);
    return i + 1;
}

// Splits formula text into tokens; it keeps a reference to the text, so the string must outlive
// the object, as it does in each use here within one statement.
class tLexico
{
public:
    explicit tLexico(const QString &s) : m_s(s) {}

    // Fills the list; false (with the reason) on a character that starts no token.
    bool Leer(std::vector<tToken> &tokens, QString &error)
    {
        // Whitespace between tokens is skipped and never part of a token; the closing Fin token
        // gets inicio and fin equal to the text length, and the parser stops on it.
        int i = 0;
        while (true) {
            while (i < m_s.size() && m_s[i].isSpace())
                ++i;
            tToken t;
            t.inicio = i;
            if (i >= m_s.size()) {
                t.fin = i;
                tokens.push_back(t);
                return true;
            }
            int fin = leerToken(i, t);
            if (fin < 0) {
                // The position in the message counts from 1.
                error = QStringLiteral("Unexpected character '%1' at position %2").arg(m_s[i]).arg(i + 1);
                return false;
            }
            t.fin = fin;
            t.texto = m_s.mid(i, fin - i);
            tokens.push_back(t);
            i = fin;
        }
    }

private:
    int leerToken(int i, tToken &t)
    {
        // The first character picks the token kind; a '.' starts a number only before a digit, so
        // ".5" is read as 0.5.
        const QChar c = m_s[i];
        if (esDigito(c) || (c == '.' && i + 1 < m_s.size() && esDigito(m_s[i + 1])))
            return leerNumero(i, t);
        if (c == '"')
            return leerCadena(i, t);
        if (c == '#')
            return leerError(i, t);
        // Letters, '$', '_', a quote or any non-ASCII character may begin a prefixed reference, a
        // plain reference or a name; leerNombreORef tells them apart.
        if (c == '\'' || c == '$' || esLetra(c) || c == '_' || c.unicode() > 127)
            return leerNombreORef(i, t);
        t.tipo = TipoToken::Operador;
        if (c == '(') { t.tipo = TipoToken::AbreParen; return i + 1; }
        if (c == ')') { t.tipo = TipoToken::CierraParen; return i + 1; }
        if (c == ',' || c == ';') { t.tipo = TipoToken::Separador; return i + 1; }
        // The two-character operators "<=", ">=" and "<>" are matched before the single-character
        // set so they are not split.
        if ((c == '<' || c == '>') && i + 1 < m_s.size() && (m_s[i + 1] == '=' || (c == '<' && m_s[i + 1] == '>')))
            return i + 2;
        if (QStringLiteral("+-*/^&=<>%").contains(c))
            return i + 1;
        // Any other character, such as ':' or '!' on its own, ends lexing with an error.
        return -1;
    }

    int leerNumero(int i, tToken &t)
    {
        int j = i;
        while (j < m_s.size() && (esDigito(m_s[j]) || m_s[j] == '.'))
            ++j;
        // An exponent is taken only if a digit follows the 'e' and its optional sign; otherwise
        // the 'e' is left for the next token.
        if (j < m_s.size() && (m_s[j] == 'e' || m_s[j] == 'E')) {
            int k = j + 1;
            if (k < m_s.size() && (m_s[k] == '+' || m_s[k] == '-'))
                ++k;
            if (k < m_s.size() && esDigito(m_s[k])) {
                while (k < m_s.size() && esDigito(m_s[k]))
                    ++k;
                j = k;
            }
        }
        bool ok = false;
        t.numero = m_s.mid(i, j - i).toDouble(&ok);
        t.tipo = TipoToken::Numero;
        return ok ? j : -1;
    }

    int leerCadena(int i, tToken &t)
    {
        // Inside a literal, "" stands for one double quote, so "a""b" yields a"b; an unclosed
        // literal returns -1 and fails lexing.
        QString valor;
        int j = i + 1;
        while (j < m_s.size()) {
            if (m_s[j] == '"') {
                if (j + 1 < m_s.size() && m_s[j + 1] == '"') {
                    valor += '"';
                    j += 2;
                    continue;
                }
                t.tipo = TipoToken::Cadena;
                t.ref.hoja = valor; // the literal's value travels in the token
                return j + 1;
            }
            valor += m_s[j++];
        }
        return -1;
    }

    int leerError(int i, tToken &t)
    {
        // texto keeps the characters as typed; primario turns them to upper case.
        for (const QString &e : erroresConocidos()) {
            if (m_s.mid(i, e.size()).compare(e, Qt::CaseInsensitive) == 0) {
                t.tipo = TipoToken::Error;
                return i + e.size();
            }
        }
        return -1;
    }

    int leerNombreORef(int i, tToken &t)
    {
        QString hoja;
        // A sheet prefix is tried first; without one, inicioRef stays at the token's start.
        int trasHoja = leerPrefijoHoja(m_s, i, hoja);
        int inicioRef = trasHoja >= 0 ? trasHoja : i;
        // A prefix followed by #REF! becomes one Error token covering both, which is the text
        // Reescribir_Referencias writes for a reference that no longer fits.
        if (trasHoja >= 0 && m_s.mid(inicioRef, 5).compare(QStringLiteral("#REF!"), Qt::CaseInsensitive) == 0) {
            t.tipo = TipoToken::Error;
            return inicioRef + 5;
        }
        int fin = leerReferencia(m_s, inicioRef, t.ref);
        if (fin >= 0) {
            t.tipo = TipoToken::Ref;
            t.ref.hoja = trasHoja >= 0 ? hoja : QString();
            return fin;
        }
        // Text that began with a prefix, '$' or a quote but holds no reference cannot be a name
        // either, so lexing fails.
        if (trasHoja >= 0 || m_s[i] == '$' || m_s[i] == '\'')
            return -1;
        // Anything else is an identifier up to the first non-name character; e.g. "SUM(" yields
        // SUM and leaves '(' for the next token.
        int j = i;
        while (j < m_s.size() && esDeNombre(m_s[j]))
            ++j;
        t.tipo = TipoToken::Identificador;
        return j;
    }

    const QString &m_s;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Syntax tree and parser

enum class IdFuncion {
    // Desconocida marks a call to a name missing from kFunciones; such a call parses but evaluates
    // to #NAME?.
    Desconocida, Sum, Average, Count, CountA, Max, Min, Round, Abs, If, And, Or, Not, Concatenate,
    Left, Right, Mid, Len, Upper, Lower, Trim, Today, Now, Date, Year, Month, Day
};

// valor serves Constante nodes, ref indexes the compiled formula's referencias for Ref nodes, op
// holds the operator text for Unario and Binario or the upper-cased name for Funcion, and hijos
// owns operands or arguments in order.
struct tNodoFormula
{
    enum class Tipo { Constante, Ref, Unario, Binario, Porcentaje, Funcion, Nombre };
    Tipo tipo = Tipo::Constante;
    tValor valor;
    int ref = -1;
    QString op;
    IdFuncion funcion = IdFuncion::Desconocida;
    std::vector<std::unique_ptr<tNodoFormula>> hijos;
};

tFormulaCompilada::tFormulaCompilada() = default;
tFormulaCompilada::~tFormulaCompilada() = default;

namespace {

struct tDefFuncion
{
    const char *nombre;
    IdFuncion id;
    int minArgs, maxArgs; // -1: any number
};

// Argument counts are checked after a call's arguments are parsed; names absent from this table
// are still accepted by the parser.
const tDefFuncion kFunciones[] = {
    {"SUM", IdFuncion::Sum, 1, -1},        {"AVERAGE", IdFuncion::Average, 1, -1},
    {"COUNT", IdFuncion::Count, 1, -1},    {"COUNTA", IdFuncion::CountA, 1, -1},
    {"MAX", IdFuncion::Max, 1, -1},        {"MIN", IdFuncion::Min, 1, -1},
    {"ROUND", IdFuncion::Round, 2, 2},     {"ABS", IdFuncion::Abs, 1, 1},
    {"IF", IdFuncion::If, 2, 3},           {"AND", IdFuncion::And, 1, -1},
    {"OR", IdFuncion::Or, 1, -1},          {"NOT", IdFuncion::Not, 1, 1},
    {"CONCATENATE", IdFuncion::Concatenate, 1, -1},
    {"LEFT", IdFuncion::Left, 1, 2},       {"RIGHT", IdFuncion::Right, 1, 2},
    {"MID", IdFuncion::Mid, 3, 3},         {"LEN", IdFuncion::Len, 1, 1},
    {"UPPER", IdFuncion::Upper, 1, 1},     {"LOWER", IdFuncion::Lower, 1, 1},
    {"TRIM", IdFuncion::Trim, 1, 1},       {"TODAY", IdFuncion::Today, 0, 0},
    {"NOW", IdFuncion::Now, 0, 0},         {"DATE", IdFuncion::Date, 3, 3},
    {"YEAR", IdFuncion::Year, 1, 1},       {"MONTH", IdFuncion::Month, 1, 1},
    {"DAY", IdFuncion::Day, 1, 1},
};

// Linear, case-insensitive lookup, so "sum" and "Sum" both find SUM.
const tDefFuncion *buscarFuncion(const QString &nombre)
{
    for (const tDefFuncion &f : kFunciones)
        if (nombre.compare(QLatin1String(f.nombre), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

using Nodo = std::unique_ptr<tNodoFormula>;

// Each level handles one precedence tier, from comparisons, the loosest, through &, + and -, * and
// /, ^, unary signs and postfix % down to primaries. It writes references and the first error
// message into destino.
class tAnalizador
{
public:
    tAnalizador(std::vector<tToken> tokens, tFormulaCompilada &destino)
        : m_t(std::move(tokens)), m_destino(destino)
    {
    }

    // The whole token list must be consumed; e.g. "1 2" parses 1 and then fails with Unexpected
    // "2".
    Nodo Analizar()
    {
        Nodo n = comparacion();
        if (n && actual().tipo != TipoToken::Fin)
            return fallar(QStringLiteral("Unexpected \"%1\"").arg(actual().texto));
        return n;
    }

private:
    // m_pos never passes the Fin token, because every rule checks the token kind before advancing
    // and primario fails on Fin without moving, so this index stays in range.
    const tToken &actual() const { return m_t[m_pos]; }
    bool esOperador(const char *op) const
    {
        return actual().tipo == TipoToken::Operador && actual().texto == QLatin1String(op);
    }
    // Keeps only the first message; the null it returns travels up through each caller, which then
    // returns null without adding a message of its own.
    Nodo fallar(const QString &mensaje)
    {
        if (m_destino.error.isEmpty())
            m_destino.error = mensaje;
        return nullptr;
    }
    Nodo binario(const QString &op, Nodo a, Nodo b)
    {
        // A null operand means an error is already recorded, so no operator node is built.
        if (!a || !b)
            return nullptr;
        auto n = std::make_unique<tNodoFormula>();
        n->tipo = tNodoFormula::Tipo::Binario;
        n->op = op;
        n->hijos.push_back(std::move(a));
        n->hijos.push_back(std::move(b));
        return n;
    }

    template <typename Siguiente>
    Nodo nivel(std::initializer_list<const char *> ops, Siguiente siguiente)
    {
        // Operators at one level group to the left: 10-4-3 is (10-4)-3 = 3, and 2^3^2 is (2^3)^2 =
        // 64.
        Nodo a = (this->*siguiente)();
        while (a) {
            const char *hallado = nullptr;
            // Each operator is one whole token, so at most one entry can match the current token.
            for (const char *op : ops)
                if (esOperador(op))
                    hallado = op;
            if (!hallado)
                break;
            ++m_pos;
            a = binario(QLatin1String(hallado), std::move(a), (this->*siguiente)());
        }
        return a;
    }

    Nodo comparacion() { return nivel({"=", "<>", "<", ">", "<=", ">="}, &tAnalizador::concatenacion); }
    Nodo concatenacion() { return nivel({"&"}, &tAnalizador::suma); }
    Nodo suma() { return nivel({"+", "-"}, &tAnalizador::producto); }
    Nodo producto() { return nivel({"*", "/"}, &tAnalizador::potencia); }
    // Because unary signs sit below ^, -2^2 parses as (-2)^2 and gives 4.
    Nodo potencia() { return nivel({"^"}, &tAnalizador::unario); }

    Nodo unario()
    {
        // Signs may repeat, so --3 is 3; a sign covers the whole percent expression, so -50% is
        // -0.5.
        if (esOperador("-") || esOperador("+")) {
            QString op = actual().texto;
            ++m_pos;
            Nodo hijo = unario();
            if (!hijo)
                return nullptr;
            auto n = std::make_unique<tNodoFormula>();
            n->tipo = tNodoFormula::Tipo::Unario;
            n->op = op;
            n->hijos.push_back(std::move(hijo));
            return n;
        }
        return porcentaje();
    }

    Nodo porcentaje()
    {
        Nodo n = primario();
        // Each trailing % wraps the node again, so 50%% gives 0.005.
        while (n && esOperador("%")) {
            ++m_pos;
            auto p = std::make_unique<tNodoFormula>();
            p->tipo = tNodoFormula::Tipo::Porcentaje;
            p->hijos.push_back(std::move(n));
            n = std::move(p);
        }
        return n;
    }

    Nodo primario()
    {
        const tToken t = actual();
        auto n = std::make_unique<tNodoFormula>();
        switch (t.tipo) {
        case TipoToken::Numero:
            ++m_pos;
            n->valor = tValor::Numero(t.numero);
            return n;
        case TipoToken::Cadena:
            ++m_pos;
            n->valor = tValor::Texto(t.ref.hoja);
            return n;
        case TipoToken::Error:
            ++m_pos;
            // For a prefixed error such as Hoja1!#REF! the sheet part is dropped, leaving #REF!.
            n->valor = tValor::Error(t.texto.mid(t.texto.indexOf('#')).toUpper());
            return n;
        case TipoToken::Ref:
            ++m_pos;
            n->tipo = tNodoFormula::Tipo::Ref;
            // The node stores the reference's position in referencias, so references are numbered
            // in reading order.
            n->ref = m_destino.referencias.size();
            m_destino.referencias.append(t.ref);
            return n;
        case TipoToken::Identificador:
            ++m_pos;
            return identificador(t.texto);
        case TipoToken::AbreParen: {
            ++m_pos;
            // Parentheses create no node; they only return the inner tree.
            Nodo dentro = comparacion();
            if (!dentro)
                return nullptr;
            if (actual().tipo != TipoToken::CierraParen)
                return fallar(QStringLiteral("Missing \")\""));
            ++m_pos;
            return dentro;
        }
        case TipoToken::Fin:
            return fallar(QStringLiteral("The formula ends too soon"));
        default:
            return fallar(QStringLiteral("Unexpected \"%1\"").arg(t.texto));
        }
    }

    Nodo identificador(const QString &nombre)
    {
        auto n = std::make_unique<tNodoFormula>();
        // Bare TRUE and FALSE in any case are logical constants; any other bare name becomes a
        // Nombre node, which evaluates to #NAME?.
        if (actual().tipo != TipoToken::AbreParen) {
            if (nombre.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
                n->valor = tValor::Logico(true);
            else if (nombre.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
                n->valor = tValor::Logico(false);
            else
                n->tipo = tNodoFormula::Tipo::Nombre;
            return n;
        }
        ++m_pos;
        n->tipo = tNodoFormula::Tipo::Funcion;
        n->op = nombre.toUpper();
        // An immediate ')' gives a call with no arguments, as TODAY() needs; an empty argument
        // such as in SUM(1,,2) fails in primario.
        if (actual().tipo != TipoToken::CierraParen) {
            while (true) {
                Nodo arg = comparacion();
                if (!arg)
                    return nullptr;
                n->hijos.push_back(std::move(arg));
                if (actual().tipo == TipoToken::Separador) {
                    ++m_pos;
                    continue;
                }
                break;
            }
        }
        if (actual().tipo != TipoToken::CierraParen)
            return fallar(QStringLiteral("Missing \")\" after the arguments of %1").arg(n->op));
        ++m_pos;
        // Unknown names keep funcion Desconocida and still compile, so Validar_Formula accepts
        // them and they show only as #NAME? when evaluated.
        if (const tDefFuncion *def = buscarFuncion(nombre)) {
            const int num = int(n->hijos.size());
            if (num < def->minArgs || (def->maxArgs >= 0 && num > def->maxArgs))
                return fallar(QStringLiteral("Wrong number of arguments for %1").arg(n->op));
            n->funcion = def->id;
        }
        return n;
    }

    std::vector<tToken> m_t;
    size_t m_pos = 0;
    tFormulaCompilada &m_destino;
};

} // namespace

// Always returns an object: on failure raiz is empty and error holds the first message, such as
// Missing ")" for "(1+2".
std::shared_ptr<const tFormulaCompilada> Compilar_Formula(const QString &formula)
{
    auto compilada = std::make_shared<tFormulaCompilada>();
    std::vector<tToken> tokens;
    QString error;
    if (!tLexico(formula).Leer(tokens, error)) {
        compilada->error = error;
        return compilada;
    }
    compilada->raiz = tAnalizador(std::move(tokens), *compilada).Analizar();
    if (!compilada->raiz && compilada->error.isEmpty())
        compilada->error = QStringLiteral("Invalid formula");
    // Resetting on any message means a compiled formula has a tree or an error, never both, and
    // Evaluar_Formula tests only raiz.
    if (!compilada->error.isEmpty())
        compilada->raiz.reset();
    return compilada;
}

// Compiles and discards the result; error receives an empty string when the formula is valid.
bool Validar_Formula(const QString &formula, QString *error)
{
    auto c = Compilar_Formula(formula);
    if (error)
        *error = c->error;
    return c->error.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Evaluation

double Serie_De_Fecha(int anio, int mes, int dia)
{
    // Day counts start at 1899-12-30, so 1900-01-01 is 2. Overflowing months and days roll over
    // through QDate arithmetic: month 14 of 2024 is February 2025, and day 0 is the last day of
    // the month before; an invalid date gives NaN.
    QDate base(1899, 12, 30);
    QDate fecha = QDate(anio, 1, 1).addMonths(mes - 1).addDays(dia - 1);
    return fecha.isValid() ? double(base.daysTo(fecha)) : std::nan("");
}

QDateTime Fecha_De_Serie(double serie)
{
    // Flooring, not truncation, keeps the fraction a time of day for negative serials too: -0.25
    // is 1899-12-29 at 18:00.
    const qint64 dias = qint64(std::floor(serie));
    // Rounding to whole milliseconds absorbs binary error in the fraction, so 0.5 is exactly
    // 12:00.
    const qint64 ms = qint64(std::llround((serie - double(dias)) * 86400000.0));
    return QDateTime(QDate(1899, 12, 30).addDays(dias), QTime(0, 0)).addMSecs(ms);
}

namespace {

// With esRango set, hoja and rango name a sheet area not yet read; otherwise valor holds the
// result.
struct tArg
{
    bool esRango = false;
    int hoja = -1;
    tRango rango;
    tValor valor;
};

// Keeps references to the formula, the book and the index of the sheet that unprefixed references
// point to, so it lives only for one evaluation.
class tEvaluador
{
public:
    tEvaluador(const tFormulaCompilada &f, const tLibroCalculo &libro, int hoja)
        : m_f(f), m_libro(libro), m_hoja(hoja)
    {
    }

    // A range result is collapsed here, so a formula that is just A1:B2 gives #VALUE!.
    tValor Escalar(const tNodoFormula &n) { return escalar(evaluar(n)); }

private:
    tValor celda(int hoja, int fila, int columna) const
    {
        // A cell with no entry reads as an empty value.
        const tCelda *c = m_libro.Hoja(hoja).Celda(fila, columna);
        return c ? c->valor : tValor();
    }

    tValor escalar(const tArg &a) const
    {
        if (!a.esRango)
            return a.valor;
        if (a.rango.esCelda())
            return celda(a.hoja, a.rango.fila1, a.rango.columna1);
        // A multi-cell range where one value is needed is #VALUE!, e.g. A1:A3+1.
        return tValor::Error(ErrorHoja::Valor);
    }

    // Calls `f` with each non-empty cell of a range (order not guaranteed).
    template <typename F>
    void recorrer(const tArg &a, F f) const
    {
        // Picks the cheaper walk: if the rectangle has no more positions than the sheet has stored
        // cells it probes each position, otherwise it scans the stored cells, so A1:A100000 on a
        // sheet with 40 cells tests 40 entries.
        const tHojaCalculo &h = m_libro.Hoja(a.hoja);
        const tRango &r = a.rango;
        // The area is computed in qint64 so a full-sheet rectangle cannot overflow int.
        const qint64 area = qint64(r.fila2 - r.fila1 + 1) * (r.columna2 - r.columna1 + 1);
        if (area <= h.Celdas().size()) {
            for (int fila = r.fila1; fila <= r.fila2; ++fila)
                for (int col = r.columna1; col <= r.columna2; ++col)
                    if (const tCelda *c = h.Celda(fila, col); c && !c->valor.esVacio())
                        f(c->valor);
            return;
        }
        for (auto it = h.Celdas().cbegin(); it != h.Celdas().cend(); ++it)
            if (r.contiene(tHojaCalculo::Fila_De_Clave(it.key()), tHojaCalculo::Columna_De_Clave(it.key()))
                && !it->valor.esVacio())
                f(it->valor);
    }

    tArg evaluar(const tNodoFormula &n)
    {
        tArg r;
        switch (n.tipo) {
        case tNodoFormula::Tipo::Constante:
            r.valor = n.valor;
            return r;
        case tNodoFormula::Tipo::Nombre:
            r.valor = tValor::Error(ErrorHoja::Nombre);
            return r;
        case tNodoFormula::Tipo::Ref:
            // References come back unread so aggregates can walk them; Escalar reads them where
            // one value is needed.
            return referencia(m_f.referencias[n.ref]);
        case tNodoFormula::Tipo::Unario: {
            // The operand goes through number conversion, so +"3" gives 3 and +"x" gives #VALUE!.
            tValor v = numero(Escalar(*n.hijos[0]));
            if (!v.esError() && n.op == QLatin1String("-"))
                v.numero = -v.numero;
            r.valor = v;
            return r;
        }
        case tNodoFormula::Tipo::Porcentaje: {
            tValor v = numero(Escalar(*n.hijos[0]));
            if (!v.esError())
                v.numero /= 100;
            r.valor = v;
            return r;
        }
        case tNodoFormula::Tipo::Binario:
            // Both operands are always evaluated before the operator; nothing short-circuits.
            r.valor = binario(n.op, Escalar(*n.hijos[0]), Escalar(*n.hijos[1]));
            return r;
        case tNodoFormula::Tipo::Funcion:
            r.valor = funcion(n);
            return r;
        }
        return r;
    }

    tArg referencia(const tRefFormula &ref) const
    {
        tArg r;
        r.esRango = true;
        // Unprefixed references use the formula's own sheet; a named sheet is looked up, and an
        // index below zero turns the argument into a #REF! value.
        r.hoja = ref.hoja.isEmpty() ? m_hoja : m_libro.Indice_Hoja(ref.hoja);
        // Corners are normalised so B5:A1 covers the same cells as A1:B5.
        r.rango.fila1 = std::min(ref.rango.fila1, ref.rango.fila2);
        r.rango.fila2 = std::max(ref.rango.fila1, ref.rango.fila2);
        r.rango.columna1 = std::min(ref.rango.columna1, ref.rango.columna2);
        r.rango.columna2 = std::max(ref.rango.columna1, ref.rango.columna2);
        if (r.hoja < 0) {
            r.esRango = false;
            r.valor = tValor::Error(ErrorHoja::Ref);
        }
        return r;
    }

    // --- coercions
    static tValor numero(const tValor &v)
    {
        // Empty becomes 0, a logical keeps the number it carries, text is trimmed and parsed so "
        // 12 " is 12 and "abc" is #VALUE!, and errors pass through.
        switch (v.tipo) {
        case tValor::Tipo::Vacio:
            return tValor::Numero(0);
        case tValor::Tipo::Numero:
            return v;
        case tValor::Tipo::Logico:
            return tValor::Numero(v.numero);
        case tValor::Tipo::Error:
            return v;
        case tValor::Tipo::Texto: {
            bool ok = false;
            double d = v.texto.trimmed().toDouble(&ok);
            return ok ? tValor::Numero(d) : tValor::Error(ErrorHoja::Valor);
        }
        }
        return v;
    }
    static tValor texto(const tValor &v)
    {
        if (v.esError())
            return v;
        return tValor::Texto(Texto_Valor(v));
    }
    static tValor logico(const tValor &v)
    {
        // Used by IF, NOT, AND and OR: text must read TRUE or FALSE in any case, else #VALUE!;
        // other values are true when their number is non-zero.
        if (v.esError() || v.tipo == tValor::Tipo::Logico)
            return v;
        if (v.tipo == tValor::Tipo::Texto) {
            if (v.texto.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
                return tValor::Logico(true);
            if (v.texto.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
                return tValor::Logico(false);
            return tValor::Error(ErrorHoja::Valor);
        }
        return tValor::Logico(v.numero != 0);
    }

    // --- operators
    static int orden(const tValor &v)
    {
        // Comparison rank of a type: numbers below text below logicals, so 5<"a" and "z"<TRUE are
        // both TRUE.
        switch (v.tipo) {
        case tValor::Tipo::Texto: return 1;
        case tValor::Tipo::Logico: return 2;
        default: return 0;
        }
    }
    static int comparar(tValor a, tValor b)
    {
        // An empty side takes the other side's type, so an empty cell equals both "" and 0; two
        // empties compare as 0 against 0.
        if (a.esVacio())
            a = b.tipo == tValor::Tipo::Texto ? tValor::Texto(QString()) : tValor::Numero(0);
        if (b.esVacio())
            b = a.tipo == tValor::Tipo::Texto ? tValor::Texto(QString()) : tValor::Numero(0);
        if (orden(a) != orden(b))
            return orden(a) < orden(b) ? -1 : 1;
        if (a.tipo == tValor::Tipo::Texto)
            return a.texto.compare(b.texto, Qt::CaseInsensitive);
        return a.numero < b.numero ? -1 : (a.numero > b.numero ? 1 : 0);
    }

    static tValor binario(const QString &op, const tValor &a, const tValor &b)
    {
        // When both sides are errors the left one wins.
        if (a.esError())
            return a;
        if (b.esError())
            return b;
        // & needs no number conversion, so it accepts any non-error operands.
        if (op == QLatin1String("&"))
            return tValor::Texto(Texto_Valor(a) + Texto_Valor(b));
        const QChar c0 = op[0];
        if (c0 == '=' || c0 == '<' || c0 == '>') {
            const int c = comparar(a, b);
            if (op == QLatin1String("=")) return tValor::Logico(c == 0);
            if (op == QLatin1String("<>")) return tValor::Logico(c != 0);
            if (op == QLatin1String("<")) return tValor::Logico(c < 0);
            if (op == QLatin1String(">")) return tValor::Logico(c > 0);
            if (op == QLatin1String("<=")) return tValor::Logico(c <= 0);
            return tValor::Logico(c >= 0);
        }
        // Arithmetic converts both sides, so "2"+"3" is 5 and "a"+1 is #VALUE!.
        const tValor x = numero(a), y = numero(b);
        if (x.esError())
            return x;
        if (y.esError())
            return y;
        double r = 0;
        switch (c0.toLatin1()) {
        case '+': r = x.numero + y.numero; break;
        case '-': r = x.numero - y.numero; break;
        case '*': r = x.numero * y.numero; break;
        case '/':
            if (y.numero == 0)
                return tValor::Error(ErrorHoja::DivCero);
            r = x.numero / y.numero;
            break;
        case '^':
            // 0^0 is reported as #NUM! instead of the 1 that std::pow returns.
            if (x.numero == 0 && y.numero == 0)
                return tValor::Error(QStringLiteral("#NUM!"));
            r = std::pow(x.numero, y.numero);
            break;
        }
        // Overflow or an undefined result becomes #NUM!, e.g. 10^400 or (-8)^0.5.
        if (!std::isfinite(r))
            return tValor::Error(y.numero == 0 && c0 == '/' ? ErrorHoja::DivCero : QStringLiteral("#NUM!"));
        return tValor::Numero(r);
    }

    // --- functions
    tValor funcion(const tNodoFormula &n)
    {
        switch (n.funcion) {
        case IdFuncion::Desconocida:
            return tValor::Error(ErrorHoja::Nombre);
        case IdFuncion::If: {
            // Only the chosen branch runs, so IF(TRUE,1,1/0) is 1; with no third argument a false
            // test gives FALSE.
            tValor c = logico(Escalar(*n.hijos[0]));
            if (c.esError())
                return c;
            if (c.numero != 0)
                return Escalar(*n.hijos[1]);
            return n.hijos.size() > 2 ? Escalar(*n.hijos[2]) : tValor::Logico(false);
        }
        // These receive their arguments as tArg so range arguments are walked instead of
        // collapsed.
        case IdFuncion::Sum:
        case IdFuncion::Average:
        case IdFuncion::Count:
        case IdFuncion::CountA:
        case IdFuncion::Max:
        case IdFuncion::Min:
            return agregado(n);
        case IdFuncion::And:
        case IdFuncion::Or:
            return logicoVarios(n);
        default:
            break;
        }
        // The remaining functions get each argument as one value and stop at the first error, in
        // argument order.
        std::vector<tValor> a;
        for (const auto &h : n.hijos) {
            a.push_back(Escalar(*h));
            if (a.back().esError())
                return a.back();
        }
        return funcionEscalar(n.funcion, a);
    }

    tValor agregado(const tNodoFormula &n)
    {
        const IdFuncion id = n.funcion;
        // maximo and minimo start at the infinities so the first number replaces both.
        double suma = 0, maximo = -HUGE_VAL, minimo = HUGE_VAL;
        qint64 cuenta = 0, cuentaA = 0;
        tValor error;
        auto numeroValido = [&](double d) {
            suma += d;
            maximo = std::max(maximo, d);
            minimo = std::min(minimo, d);
            ++cuenta;
        };
        for (const auto &h : n.hijos) {
            tArg arg = evaluar(*h);
            // From ranges only numbers count; text and logicals in cells are skipped, every
            // non-empty cell counts for COUNTA, and the first error is remembered.
            if (arg.esRango) {
                recorrer(arg, [&](const tValor &v) {
                    ++cuentaA;
                    if (v.tipo == tValor::Tipo::Numero)
                        numeroValido(v.numero);
                    else if (v.esError() && error.esVacio())
                        error = v;
                });
                continue;
            }
            const tValor &v = arg.valor;
            // A direct argument counts for COUNTA unless it is an empty literal, and is converted
            // like arithmetic, so SUM("3",4) is 7 and COUNT("a") is 0.
            if (!v.esVacio() || h->tipo != tNodoFormula::Tipo::Constante)
                ++cuentaA;
            tValor num = numero(v);
            if (!num.esError())
                numeroValido(num.numero);
            else if (error.esVacio())
                error = num;
        }
        // COUNT and COUNTA return before the error check, so errors among their arguments never
        // reach the result.
        if (id == IdFuncion::CountA)
            return tValor::Numero(double(cuentaA));
        if (id == IdFuncion::Count)
            return tValor::Numero(double(cuenta));
        // For the other four the first error found wins, e.g. SUM(1,"x") is #VALUE!.
        if (!error.esVacio())
            return error;
        switch (id) {
        case IdFuncion::Sum: return tValor::Numero(suma);
        case IdFuncion::Average:
            // With no numbers at all AVERAGE is #DIV/0! while MAX and MIN give 0.
            return cuenta ? tValor::Numero(suma / double(cuenta)) : tValor::Error(ErrorHoja::DivCero);
        case IdFuncion::Max: return tValor::Numero(cuenta ? maximo : 0);
        default: return tValor::Numero(cuenta ? minimo : 0);
        }
    }

    tValor logicoVarios(const tNodoFormula &n)
    {
        const bool esY = n.funcion == IdFuncion::And;
        // AND starts true and OR starts false; alguno records whether any value was tested.
        bool resultado = esY, alguno = false;
        tValor error;
        auto tomar = [&](bool b) {
            alguno = true;
            resultado = esY ? (resultado && b) : (resultado || b);
        };
        for (const auto &h : n.hijos) {
            tArg arg = evaluar(*h);
            // Multi-cell ranges contribute numbers and logicals only; text and empty cells are
            // skipped, and an error is remembered while the walk goes on.
            if (arg.esRango && !arg.rango.esCelda()) {
                recorrer(arg, [&](const tValor &v) {
                    if (v.esError() && error.esVacio())
                        error = v;
                    else if (v.tipo == tValor::Tipo::Numero || v.tipo == tValor::Tipo::Logico)
                        tomar(v.numero != 0);
                });
                continue;
            }
            // Single cells and direct values skip empties, while text other than TRUE or FALSE
            // ends the call with #VALUE! at once.
            tValor v = escalar(arg);
            if (v.esVacio())
                continue;
            tValor b = logico(v);
            if (b.esError())
                return b;
            tomar(b.numero != 0);
        }
        if (!error.esVacio())
            return error;
        // With nothing tested, such as AND over a range of text, the result is #VALUE!.
        return alguno ? tValor::Logico(resultado) : tValor::Error(ErrorHoja::Valor);
    }

    static tValor redondear(double x, double digitos)
    {
        // Digits are truncated toward zero and negative digits round left of the point:
        // ROUND(1234.5678,-2) scales to 12.345678, rounds to 12 and returns 1200.
        const int d = int(std::trunc(digitos));
        const double p = std::pow(10.0, std::abs(d));
        double y = d >= 0 ? x * p : x / p;
        // Values such as 2.675 are stored a hair below their decimal; round them as written.
        const double ajuste = std::abs(y) * 1e-12;
        // std::round sends halves away from zero, so ROUND(-2.5,0) is -3.
        y = std::round(y + (y >= 0 ? ajuste : -ajuste));
        return tValor::Numero(d >= 0 ? y / p : y * p);
    }

    static tValor funcionEscalar(IdFuncion id, const std::vector<tValor> &a)
    {
        // Arguments arrive as single values already free of errors, with counts already checked
        // against kFunciones.
        auto num = [&](size_t i) { return numero(a[i]); };
        auto txt = [&](size_t i) { return Texto_Valor(a[i]); };
        switch (id) {
        case IdFuncion::Round: {
            tValor x = num(0), d = num(1);
            if (x.esError()) return x;
            if (d.esError()) return d;
            return redondear(x.numero, d.numero);
        }
        case IdFuncion::Abs: {
            tValor x = num(0);
            if (!x.esError())
                x.numero = std::abs(x.numero);
            return x;
        }
        case IdFuncion::Not: {
            tValor b = logico(a[0].esVacio() ? tValor::Logico(false) : a[0]);
            return b.esError() ? b : tValor::Logico(b.numero == 0);
        }
        case IdFuncion::Concatenate: {
            QString r;
            for (size_t i = 0; i < a.size(); ++i)
                r += txt(i);
            return tValor::Texto(r);
        }
        case IdFuncion::Left:
        case IdFuncion::Right: {
            // The count defaults to 1, is truncated and is capped at the text length:
            // LEFT("abc",2.9) is "ab" and RIGHT("abc",9) is "abc".
            tValor cuantos = a.size() > 1 ? num(1) : tValor::Numero(1);
            if (cuantos.esError()) return cuantos;
            if (cuantos.numero < 0) return tValor::Error(ErrorHoja::Valor);
            const QString t = txt(0);
            const int k = int(std::min<double>(cuantos.numero, t.size()));
            return tValor::Texto(id == IdFuncion::Left ? t.left(k) : t.right(k));
        }
        case IdFuncion::Mid: {
            tValor inicio = num(1), cuantos = num(2);
            if (inicio.esError()) return inicio;
            if (cuantos.esError()) return cuantos;
            // The start is 1-based, so MID("hello",2,3) is "ell"; a start past the end gives empty
            // text.
            if (inicio.numero < 1 || cuantos.numero < 0) return tValor::Error(ErrorHoja::Valor);
            const QString t = txt(0);
            if (inicio.numero > t.size())
                return tValor::Texto(QString());
            return tValor::Texto(t.mid(int(inicio.numero) - 1, int(std::min<double>(cuantos.numero, t.size()))));
        }
        // Length counts QString UTF-16 code units.
        case IdFuncion::Len: return tValor::Numero(txt(0).size());
        case IdFuncion::Upper: return tValor::Texto(txt(0).toUpper());
        case IdFuncion::Lower: return tValor::Texto(txt(0).toLower());
        // Only spaces are trimmed and collapsed, so "  a   b " becomes "a b"; tabs stay.
        case IdFuncion::Trim: return tValor::Texto(txt(0).split(' ', Qt::SkipEmptyParts).join(' '));
        case IdFuncion::Today:
            // Today as a whole day count on the same base as Serie_De_Fecha.
            return tValor::Numero(double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
        case IdFuncion::Now: {
            const QDateTime ahora = QDateTime::currentDateTime();
            // The time of day is added as a fraction of a day, so noon adds 0.5.
            return tValor::Numero(double(QDate(1899, 12, 30).daysTo(ahora.date()))
                                  + ahora.time().msecsSinceStartOfDay() / 86400000.0);
        }
        case IdFuncion::Date: {
            tValor y = num(0), m = num(1), d = num(2);
            for (const tValor *v : {&y, &m, &d})
                if (v->esError()) return *v;
            int anio = int(std::trunc(y.numero));
            // Years 0 to 1899 are read as offsets from 1900, so DATE(24,1,1) falls in 1924.
            if (anio >= 0 && anio < 1900)
                anio += 1900;
            if (anio < 0 || anio > 9999)
                return tValor::Error(QStringLiteral("#NUM!"));
            double s = Serie_De_Fecha(anio, int(std::trunc(m.numero)), int(std::trunc(d.numero)));
            // Invalid dates and days before the base give #NUM!.
            return std::isnan(s) || s < 0 ? tValor::Error(QStringLiteral("#NUM!")) : tValor::Numero(s);
        }
        case IdFuncion::Year:
        case IdFuncion::Month:
        case IdFuncion::Day: {
            tValor s = num(0);
            if (s.esError()) return s;
            // Negative serials give #NUM!; otherwise the date is read through Fecha_De_Serie, so
            // serial 2 gives year 1900, month 1 and day 1.
            if (s.numero < 0) return tValor::Error(QStringLiteral("#NUM!"));
            const QDate f = Fecha_De_Serie(s.numero).date();
            return tValor::Numero(id == IdFuncion::Year ? f.year() : id == IdFuncion::Month ? f.month() : f.day());
        }
        default:
            // Any id without a case here evaluates to #NAME?.
            return tValor::Error(ErrorHoja::Nombre);
        }
    }

    const tFormulaCompilada &m_f;
    const tLibroCalculo &m_libro;
    int m_hoja;
};

} // namespace

tValor Evaluar_Formula(const tFormulaCompilada &formula, const tLibroCalculo &libro, int hoja)
{
    // A formula that failed to compile evaluates to #NAME?.
    if (!formula.raiz)
        return tValor::Error(ErrorHoja::Nombre);
    tValor v = tEvaluador(formula, libro, hoja).Escalar(*formula.raiz);
    // A formula that shows an empty cell gives 0, as spreadsheets do.
    return v.esVacio() ? tValor::Numero(0) : v;
}

tValor Evaluar_Formula(const QString &formula, const tLibroCalculo &libro, int hoja)
{
    // Compiles the text anew on every call, so repeated evaluation of one formula costs a full
    // parse each time.
    return Evaluar_Formula(*Compilar_Formula(formula), libro, hoja);
}

// ---------------------------------------------------------------------------------------------
// Rewriting references

namespace {

QString textoCelda(int fila, int columna, bool filaAbs, bool columnaAbs)
{
    // Writes a cell back as text, adding 1 to the zero-based row and a '$' before each absolute
    // part.
    return (columnaAbs ? QStringLiteral("$") : QString()) + Nombre_Columna(columna)
         + (filaAbs ? QStringLiteral("$") : QString()) + QString::number(fila + 1);
}

QString textoHoja(const QString &hoja)
{
    if (hoja.isEmpty())
        return QString();
    // Names that start with a digit or hold anything but ASCII letters, digits and '_' are quoted
    // with inner quotes doubled: My sheet becomes 'My sheet'! and 1a becomes '1a'!.
    bool simple = !esDigito(hoja[0]);
    for (QChar c : hoja)
        simple = simple && (esLetra(c) || esDigito(c) || c == '_');
    if (simple)
        return hoja + '!';
    return '\'' + QString(hoja).replace('\'', QStringLiteral("''")) + QStringLiteral("'!");
}

QString textoReferencia(const tRefFormula &r)
{
    // The second corner is written only for ranges, so a single cell stays A1 rather than A1:A1.
    QString t = textoHoja(r.hoja) + textoCelda(r.rango.fila1, r.rango.columna1, r.filaAbs1, r.columnaAbs1);
    if (r.esRango)
        t += ':' + textoCelda(r.rango.fila2, r.rango.columna2, r.filaAbs2, r.columnaAbs2);
    return t;
}

} // namespace

QString Reescribir_Referencias(const QString &formula,
                               const std::function<std::optional<tRefFormula>(const tRefFormula &)> &cambio)
{
    std::vector<tToken> tokens;
    QString error;
    // Text the lexer rejects is returned unchanged.
    if (!tLexico(formula).Leer(tokens, error))
        return formula;
    QString r;
    int ultimo = 0;
    // Only Ref tokens are replaced; text between them, including spacing, case and string
    // literals, is copied as it stands.
    for (const tToken &t : tokens) {
        if (t.tipo != TipoToken::Ref)
            continue;
        r += formula.mid(ultimo, t.inicio - ultimo);
        std::optional<tRefFormula> nueva = cambio(t.ref);
        // A nullopt from cambio writes the sheet prefix followed by #REF!, which the lexer reads
        // back as one Error token.
        r += nueva ? textoReferencia(*nueva) : textoHoja(t.ref.hoja) + ErrorHoja::Ref;
        ultimo = t.fin;
    }
    return r + formula.mid(ultimo);
}

QString Desplazar_Formula(const QString &formula, int filas, int columnas)
{
    // Relative parts move and '$' parts stay, corner by corner: "A1+$B$2" moved one row and two
    // columns becomes "C2+$B$2", and "$A1" becomes "$A2".
    return Reescribir_Referencias(formula, [&](const tRefFormula &ref) -> std::optional<tRefFormula> {
        tRefFormula n = ref;
        if (!n.filaAbs1) n.rango.fila1 += filas;
        if (!n.filaAbs2) n.rango.fila2 += filas;
        if (!n.columnaAbs1) n.rango.columna1 += columnas;
        if (!n.columnaAbs2) n.rango.columna2 += columnas;
        // Any corner leaving the sheet makes the whole reference #REF!, e.g. A1 moved up one row.
        for (int f : {n.rango.fila1, n.rango.fila2})
            if (f < 0 || f >= MaxFilasHoja)
                return std::nullopt;
        for (int c : {n.rango.columna1, n.rango.columna2})
            if (c < 0 || c >= MaxColumnasHoja)
                return std::nullopt;
        return n;
    });
}

} // namespace vandolin

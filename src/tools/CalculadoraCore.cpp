/*
 * Runs a pocket-calculator state machine driven by key codes: Pulsar and Teclear dispatch each key
 * to a handler, and the handlers update the registers (two operands, the pending operation, memory
 * and constant) and the panel texts in m_paneles, which the window reads back after each key. The
 * number being entered lives as text in the display, read with Valor_Texto_Calculadora and written
 * with Texto_Numero_Calculadora, both using the locale's decimal separator. Three flags steer
 * entry: m_nuevaEntrada makes the next digit start a new number, m_encadenar moves the running
 * result into the history, and m_limpiarHistoria empties the history after = or a function. A
 * division by zero or a non-finite result goes through fallo, which warns and clears everything
 * but memory and constant.
 */
#include "tools/CalculadoraCore.h"

#include "shell/Comun.h"
#include "shell/Interaccion.h"
#include "shell/Programa.h"

#include <cmath>

namespace vandolin {

namespace {

// The text before the bar is the short hint and the rest is the long one; the window splits them
// with ponerPista.
const QString PistaMemoriaVacia = QStringLiteral("Empty|The calculator memory is empty");
const QString PistaConstanteVacia = QStringLiteral("Empty|The calculator constant is empty");
const QString SignoInverso = QStringLiteral("1/x");
const QString SignoRaiz = QStringLiteral("V\u00AF");

// Formatting and parsing both go through this separator, so the text written to the display always
// reads back.
QString separador() { return Valores_Locale().separadorDecimal; }

// Relies on the digit keys Cero to Nueve having the values 0 to 9, below every other key: Pulsar
// turns that value into the digit's text, and Teclear builds the key from the character.
bool esDigito(TeclaCalculadora tecla)
{
    return static_cast<int>(tecla) <= static_cast<int>(TeclaCalculadora::Nueve);
}

} // namespace

// Formats a value with at most 15 significant digits, no trailing zeros and the locale separator;
// exponents from 15 up or below -5 switch to the "dEn" form. With a comma separator, 1234.5 gives
// "1234,5", 1500 gives "1500", 0.00125 gives "0,00125" and 1e20 gives "1E20".
QString Texto_Numero_Calculadora(double valor)
{
    if (std::isnan(valor))
        return QStringLiteral("NAN");
    if (std::isinf(valor))
        return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Zero, negative zero included, is always plain "0".
    if (valor == 0)
        return QStringLiteral("0");
    // 15 significant digits: "d.dddddddddddddde±XX".
    const QString cientifico = QString::asprintf("%.14e", std::fabs(valor));
    const int posE = cientifico.indexOf(QLatin1Char('e'));
    // Trace for 1234.5: "1.23450000000000e+03" gives the digits "123450000000000" and the exponent
    // 3, and the loop below trims the digits to "12345", always keeping at least one.
    QString digitos = cientifico.left(posE).remove(QLatin1Char('.'));
    const int exponente = cientifico.mid(posE + 1).toInt();
    while (digitos.size() > 1 && digitos.endsWith(QLatin1Char('0')))
        digitos.chop(1);
    QString texto;
    // Large or tiny values: the first digit, then the separator and the remaining digits only if
    // there are any, then E and the exponent, so 1.5e-7 gives "1,5E-7".
    if (exponente >= 15 || exponente < -5) {
        texto = digitos.left(1);
        if (digitos.size() > 1)
            texto += separador() + digitos.mid(1);
        texto += QLatin1Char('E') + QString::number(exponente);
    } else if (exponente < 0) {
        // Below 1: "0", the separator and (-exponent - 1) zeros before the digits; 0.00125 has the
        // exponent -3, so two zeros are inserted, giving "0,00125".
        texto = QLatin1Char('0') + separador() + QString(-exponente - 1, QLatin1Char('0')) + digitos;
    } else if (digitos.size() <= exponente + 1) {
        // Whole numbers: the digits padded with zeros to exponent + 1 places; 1500 has the digits
        // "15" and the exponent 3, so two zeros are added.
        texto = digitos + QString(exponente + 1 - digitos.size(), QLatin1Char('0'));
    } else {
        // Otherwise the separator goes after exponent + 1 digits, so "12345" with the exponent 3
        // becomes "1234,5".
        texto = digitos.left(exponente + 1) + separador() + digitos.mid(exponente + 1);
    }
    // The sign is added last because the digits came from the absolute value.
    return valor < 0 ? QLatin1Char('-') + texto : texto;
}

// Parses display or pasted text written with the locale separator and returns nothing for empty
// text, foreign characters or a value that is not finite. With a comma separator a point is
// refused, so "1.5" fails while "1,5" gives 1.5.
std::optional<double> Valor_Texto_Calculadora(const QString &texto)
{
    QString t = texto.trimmed();
    const QString sep = separador();
    if (t.isEmpty() || (sep != QLatin1String(".") && t.contains(QLatin1Char('.'))))
        return std::nullopt;
    t.replace(sep, QLatin1String("."));
    if (t.endsWith(QLatin1Char('.')))
        t += QLatin1Char('0'); // "12," while the decimals are being typed
    for (const QChar c : t) {
        // Only digits, one sign, the point and an exponent: no "inf", "nan" or hex.
        if (!c.isDigit() && !QStringLiteral("+-.eE").contains(c))
            return std::nullopt;
    }
    bool ok = false;
    const double valor = t.toDouble(&ok);
    // No register can take an infinity from typed or pasted text.
    if (!ok || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

// Gives the symbol the history panels show for an operation; Ninguna gives a single space.
QString Signo_Operacion_Calculadora(OperacionCalculadora operacion)
{
    switch (operacion) {
    case OperacionCalculadora::Sumar: return QStringLiteral("+");
    case OperacionCalculadora::Restar: return QStringLiteral("\u2013");
    case OperacionCalculadora::Multiplicar: return QStringLiteral("x");
    case OperacionCalculadora::Dividir: return QStringLiteral("/");
    case OperacionCalculadora::Porcentaje: return QStringLiteral("%");
    case OperacionCalculadora::Ninguna: break;
    }
    return QStringLiteral(" ");
}

// ---------------------------------------------------------------------------------------------

tCalculadora::tCalculadora()
{
    // Construction goes through Reiniciar, so a new calculator and a reset one start from the same
    // state, hints included.
    Reiniciar();
}

// Clears every register, flag and panel, and gives the memory and constant hints their empty
// texts. m_nuevaEntrada starts true, so the first digit replaces the empty display.
void tCalculadora::Reiniciar()
{
    m_memoria = m_constante = m_operando1 = m_operando2 = 0;
    m_pendiente = OperacionCalculadora::Ninguna;
    m_nuevaEntrada = true;
    m_limpiarHistoria = m_encadenar = false;
    m_paneles = tPanelesCalculadora();
    m_paneles.pistaMemoria = PistaMemoriaVacia;
    m_paneles.pistaConstante = PistaConstanteVacia;
}

void tCalculadora::Pulsar(TeclaCalculadora tecla)
{
    using T = TeclaCalculadora;
    // A digit goes straight to entry as its own text; every other key is dispatched below.
    if (esDigito(tecla)) {
        entrada(QString::number(static_cast<int>(tecla)));
        return;
    }
    switch (tecla) {
    case T::Punto: puntoDecimal(); break;
    case T::Sumar: operador(OperacionCalculadora::Sumar); break;
    case T::Restar: operador(OperacionCalculadora::Restar); break;
    case T::Multiplicar: operador(OperacionCalculadora::Multiplicar); break;
    case T::Dividir: operador(OperacionCalculadora::Dividir); break;
    case T::Porcentaje: operador(OperacionCalculadora::Porcentaje); break;
    case T::Igual: igual(); break;
    case T::Retroceso: retroceso(); break;
    case T::Signo: cambiarSigno(); break;
    case T::Inverso: funcion(true); break;
    case T::Raiz: funcion(false); break;
    case T::BorrarUltimo: borrarUltimo(); break;
    case T::BorrarTodo: borrarTodo(); break;
    case T::MemoriaGuardar: case T::MemoriaRecuperar: case T::MemoriaBorrar:
    case T::MemoriaSumar: case T::MemoriaRestar: case T::MemoriaMultiplicar:
    case T::MemoriaDividir:
        memoria(tecla);
        break;
    // Every key not matched above is a constant key.
    default:
        constante(tecla);
        break;
    }
}

// Maps typed characters to keys: the point is accepted whatever the locale separator is, a space
// changes the sign, and any other character is ignored.
void tCalculadora::Teclear(QChar caracter)
{
    using T = TeclaCalculadora;
    if (caracter >= QLatin1Char('0') && caracter <= QLatin1Char('9')) {
        // The character arithmetic gives 0 to 9, matching the digit keys' values.
        Pulsar(static_cast<T>(caracter.unicode() - '0'));
        return;
    }
    switch (caracter.unicode()) {
    case '.': Pulsar(T::Punto); break;
    case '+': Pulsar(T::Sumar); break;
    case '-': Pulsar(T::Restar); break;
    case '*': Pulsar(T::Multiplicar); break;
    case '/': Pulsar(T::Dividir); break;
    case '%': Pulsar(T::Porcentaje); break;
    case '=': Pulsar(T::Igual); break;
    case ' ': Pulsar(T::Signo); break;
    case '\b': Pulsar(T::Retroceso); break;
    default: break;
    }
}

bool tCalculadora::Pegar(const QString &texto)
{
    // Spaces and line ends around a copied number (a grid cell, a line of text) are left out:
    // kept in the display, they would turn its value into 0 at the next digit.
    const QString numero = texto.trimmed();
    if (!Valor_Texto_Calculadora(numero))
        return false;
    // Because m_nuevaEntrada is set, entrada replaces the display with the pasted text as written,
    // without reformatting it, instead of appending it.
    m_nuevaEntrada = true;
    entrada(numero);
    return true;
}

// Empty or unreadable display text counts as 0.
double tCalculadora::valorDisplay() const
{
    return Valor_Texto_Calculadora(m_paneles.display).value_or(0);
}

// Digit entry: a digit, or a whole number from MR, KR or paste.
void tCalculadora::entrada(const QString &texto)
{
    tPanelesCalculadora &p = m_paneles;
    // After = or a function, the next entry starts over with an empty history.
    if (m_limpiarHistoria) {
        p.operando1.clear();
        p.operando2.clear();
        p.operacion.clear();
        p.operacionNueva.clear();
        m_limpiarHistoria = false;
    }
    if (m_encadenar) {
        // The running result and the pending operation move into the history.  With nothing
        // pending any more (the operator was cancelled or replaced by 1/x or the root) there is
        // nothing to chain and the history is emptied instead.
        const bool hayPendiente = m_pendiente != OperacionCalculadora::Ninguna;
        p.operando1 = hayPendiente ? Texto_Numero_Calculadora(m_operando1) : QString();
        p.operacion = hayPendiente ? Signo_Operacion_Calculadora(m_pendiente) : QString();
        p.operando2.clear();
        p.operacionNueva.clear();
        m_encadenar = false;
    }
    // A new number replaces the display whatever its length; appending stops silently at
    // LongitudMaximaDisplay characters.
    if (m_nuevaEntrada) {
        display() = texto;
        m_nuevaEntrada = false;
    } else if (display().size() < LongitudMaximaDisplay) {
        display() += texto;
    }
}

void tCalculadora::puntoDecimal()
{
    // An empty display starts a new number too, so that it never holds a lone separator.
    if (display().isEmpty())
        m_nuevaEntrada = true;
    // A new number starts as "0" and the separator, such as "0,"; an existing one gets the
    // separator only if it has none yet.
    if (m_nuevaEntrada) {
        entrada(QLatin1Char('0') + separador());
    } else if (!display().contains(separador()) && display().size() < LongitudMaximaDisplay) {
        entrada(separador());
    }
}

// Handles +, −, ×, / and % in three ways: as the first operator of a calculation, as a replacement
// for the operator just pressed, or as a chain in which the pending operation is computed first.
void tCalculadora::operador(OperacionCalculadora operacion)
{
    tPanelesCalculadora &p = m_paneles;
    // The display is empty just after an operator, so a second operator replaces the first in the
    // history instead of taking an operand; with no operation showing, the key does nothing.
    if (display().isEmpty()) {
        if (!p.operacion.isEmpty()) { // the operator just chosen is replaced
            m_pendiente = operacion;
            p.operacion = Signo_Operacion_Calculadora(operacion);
        }
        return;
    }
    // First operator: the display becomes the first operand and is cleared for the second.
    if (m_pendiente == OperacionCalculadora::Ninguna) {
        m_operando1 = valorDisplay();
        p.operando1 = Texto_Numero_Calculadora(m_operando1);
        p.operando2.clear();
        m_pendiente = operacion;
        p.operacion = Signo_Operacion_Calculadora(operacion);
        display().clear();
        p.operacionNueva.clear();
    } else if (!p.operacionNueva.isEmpty()) {
        m_pendiente = operacion;
        p.operacionNueva = Signo_Operacion_Calculadora(operacion);
    } else {
        m_operando2 = valorDisplay();
        p.operando1 = Texto_Numero_Calculadora(m_operando1);
        p.operando2 = Texto_Numero_Calculadora(m_operando2);
        // On failure, fallo has already cleared the calculation, so the flags are left as it set
        // them.
        if (!calcular())
            return;
        m_pendiente = operacion;
        p.operacionNueva = Signo_Operacion_Calculadora(operacion);
    }
    // Together these make the next digit start a new number and move the running result into the
    // history.
    m_encadenar = true;
    m_nuevaEntrada = true;
}

// The pending operation on the two operands; the result becomes the first operand.
bool tCalculadora::calcular()
{
    // Ninguna leaves the first operand as it is.
    double resultado = m_operando1;
    switch (m_pendiente) {
    case OperacionCalculadora::Sumar: resultado = m_operando1 + m_operando2; break;
    case OperacionCalculadora::Restar: resultado = m_operando1 - m_operando2; break;
    case OperacionCalculadora::Multiplicar: resultado = m_operando1 * m_operando2; break;
    case OperacionCalculadora::Dividir:
        if (m_operando2 == 0) {
            fallo(QStringLiteral("Division by zero"));
            return false;
        }
        resultado = m_operando1 / m_operando2;
        break;
    // Percentage takes operand-two percent of operand one, so 200 % 15 gives 30.
    case OperacionCalculadora::Porcentaje: resultado = m_operando1 * m_operando2 / 100; break;
    case OperacionCalculadora::Ninguna: break;
    }
    // A non-finite result is reported and the calculation dropped before any register changes.
    if (!resultadoValido(resultado))
        return false;
    m_operando1 = resultado;
    if (!display().isEmpty())
        display() = Texto_Numero_Calculadora(m_operando1);
    return true;
}

// Computes only when an operation is pending, a second operand has been typed and no operator was
// just chained, so pressing = again afterwards computes nothing. In every case, the next digit
// starts a new number and clears the history.
void tCalculadora::igual()
{
    tPanelesCalculadora &p = m_paneles;
    if (m_pendiente != OperacionCalculadora::Ninguna && !display().isEmpty()
        && p.operacionNueva.isEmpty()) {
        m_operando2 = valorDisplay();
        p.operando1 = Texto_Numero_Calculadora(m_operando1);
        p.operando2 = Texto_Numero_Calculadora(m_operando2);
        if (calcular()) {
            // The operands are zeroed and nothing is pending, so the result in the display stands
            // alone for whatever comes next.
            m_operando1 = m_operando2 = 0;
            m_pendiente = OperacionCalculadora::Ninguna;
        }
    }
    m_nuevaEntrada = true;
    m_limpiarHistoria = true;
}

// CL undoes the last step: a chained operator, the operator itself (its first operand goes back to
// the display), a finished result (everything cleared) or the number being typed.
void tCalculadora::borrarUltimo()
{
    tPanelesCalculadora &p = m_paneles;
    if (!p.operacionNueva.isEmpty()) {
        p.operacionNueva.clear();
        m_pendiente = OperacionCalculadora::Ninguna;
        m_nuevaEntrada = true;
    } else if (display().isEmpty()) {
        if (p.operacion.isEmpty())
            return;
        // The first operand's text is shown again in the display; because m_nuevaEntrada is set,
        // the next digit replaces it.
        display() = p.operando1;
        p.operando1.clear();
        p.operacion.clear();
        m_pendiente = OperacionCalculadora::Ninguna;
        m_nuevaEntrada = true;
    } else if (m_pendiente == OperacionCalculadora::Ninguna && !p.operacion.isEmpty()) {
        borrarTodo(); // a finished operation is showing
    } else {
        display().clear();
        m_nuevaEntrada = true;
    }
}

// CA is Reiniciar with the memory and the constant, their indicators and their hints carried over.
void tCalculadora::borrarTodo()
{
    const double memoria = m_memoria;
    const double constante = m_constante;
    // The panels are copied before Reiniciar overwrites them.
    const tPanelesCalculadora anterior = m_paneles;
    Reiniciar();
    m_memoria = memoria;
    m_constante = constante;
    m_paneles.memoria = anterior.memoria;
    m_paneles.constante = anterior.constante;
    m_paneles.pistaMemoria = anterior.pistaMemoria;
    m_paneles.pistaConstante = anterior.pistaConstante;
}

// Deletes the last typed character. Nothing happens while the display shows a result rather than
// typed text, that is, after a chained operator or after a computation that filled operando2.
void tCalculadora::retroceso()
{
    if (display().isEmpty() || !m_paneles.operacionNueva.isEmpty()
        || !m_paneles.operando2.isEmpty())
        return;
    display().chop(1);
    // A lone minus left over from "-5" is cleared rather than kept as a number.
    if (display() == QLatin1String("-"))
        display().clear();
}

// The display is parsed, negated and reformatted, so text being typed is normalised: "12," becomes
// "-12". Typing then continues appending to it.
void tCalculadora::cambiarSigno()
{
    if (!display().isEmpty() && display().size() < LongitudMaximaDisplay)
        display() = Texto_Numero_Calculadora(-valorDisplay());
}

// 1/x (inverso) or the square root, on the first operand just after an operator, on the
// number being typed while an operation is pending, or on the display alone.
void tCalculadora::funcion(bool inverso)
{
    tPanelesCalculadora &p = m_paneles;
    // A shared check: 1/0 goes to fallo like any division, and the root of a negative number gives
    // NaN, which resultadoValido reports.
    const auto aplicar = [&](double valor, double &resultado) {
        if (inverso && valor == 0) {
            fallo(QStringLiteral("Division by zero"));
            return false;
        }
        resultado = inverso ? 1 / valor : std::sqrt(valor);
        return resultadoValido(resultado);
    };
    const QString signo = inverso ? SignoInverso : SignoRaiz;
    double resultado = 0;
    // Just after an operator, the function applies to the first operand, and the pending operation
    // is dropped, its sign replaced by the function's: 9 + followed by the root shows 3 with the
    // root sign.
    if (display().isEmpty()) {
        if (p.operacion.isEmpty())
            return;
        m_operando1 = Valor_Texto_Calculadora(p.operando1).value_or(0);
        if (!aplicar(m_operando1, resultado))
            return;
        p.operando2.clear();
        p.operacionNueva.clear();
        p.operacion = signo;
        m_operando1 = resultado;
        display() = Texto_Numero_Calculadora(resultado);
        m_pendiente = OperacionCalculadora::Ninguna;
        m_nuevaEntrada = m_limpiarHistoria = true;
    } else if (m_pendiente != OperacionCalculadora::Ninguna) {
        if (!aplicar(valorDisplay(), resultado))
            return;
        p.operando2.clear();
        p.operacionNueva.clear();
        display() = Texto_Numero_Calculadora(resultado);
        m_operando2 = 0;
        m_nuevaEntrada = true;
    } else {
        m_operando1 = valorDisplay();
        if (!aplicar(m_operando1, resultado))
            return;
        p.operando1 = Texto_Numero_Calculadora(m_operando1);
        p.operando2.clear();
        p.operacionNueva.clear();
        p.operacion = signo;
        m_operando1 = resultado;
        display() = Texto_Numero_Calculadora(resultado);
        m_nuevaEntrada = m_limpiarHistoria = true;
    }
}

// Whether the memory is set is judged by its indicator, not its value, so a stored zero still
// counts and MR then enters 0.
void tCalculadora::memoria(TeclaCalculadora tecla)
{
    using T = TeclaCalculadora;
    const bool conMemoria = !m_paneles.memoria.isEmpty();
    if (tecla == T::MemoriaRecuperar) {
        if (conMemoria)
            recuperar(m_memoria);
        return;
    }
    if (tecla == T::MemoriaBorrar) {
        if (conMemoria) {
            m_memoria = 0;
            m_paneles.memoria.clear();
            m_paneles.pistaMemoria = PistaMemoriaVacia;
        }
        return;
    }
    // M+, M−, M×, M/ and MS need a number in the display.
    if (display().isEmpty())
        return;
    const double valor = valorDisplay();
    double nueva = valor;
    switch (tecla) {
    case T::MemoriaSumar: nueva = m_memoria + valor; break;
    case T::MemoriaRestar: nueva = m_memoria - valor; break;
    case T::MemoriaMultiplicar: nueva = m_memoria * valor; break;
    case T::MemoriaDividir:
        if (m_memoria == 0) {
            fallo(QStringLiteral("Division by zero"));
            return;
        }
        // M/ divides the display by the memory, not the memory by the display: a display of 10
        // with a memory of 4 stores 2.5.
        nueva = valor / m_memoria;
        break;
    // MS stores the display value; among the storing keys, only MS makes the next digit start a
    // new number.
    default: m_nuevaEntrada = true; break; // MS
    }
    // A non-finite result leaves the memory and its indicator unchanged.
    if (!resultadoValido(nueva))
        return;
    m_memoria = nueva;
    mostrarMemoria();
}

// MR and KR: the register's value enters the display as a new number.
void tCalculadora::recuperar(double valor)
{
    // Set before, so that entrada replaces the display, and again after, because entrada clears
    // it, so the next digit starts over instead of extending the recalled value.
    m_nuevaEntrada = true;
    entrada(Texto_Numero_Calculadora(valor));
    m_nuevaEntrada = true;
}

// KS stores the display, KR recalls the constant and KC clears it; K+, K−, K× and K/ apply the
// constant to the display in place, without touching the pending operation.
void tCalculadora::constante(TeclaCalculadora tecla)
{
    using T = TeclaCalculadora;
    const bool conConstante = !m_paneles.constante.isEmpty();
    switch (tecla) {
    case T::ConstanteGuardar:
        if (!display().isEmpty()) {
            m_constante = valorDisplay();
            mostrarConstante();
            m_nuevaEntrada = true;
        }
        return;
    case T::ConstanteRecuperar:
        if (conConstante)
            recuperar(m_constante);
        return;
    case T::ConstanteBorrar:
        if (conConstante) {
            m_constante = 0;
            m_paneles.constante.clear();
            m_paneles.pistaConstante = PistaConstanteVacia;
        }
        return;
    default: break;
    }
    // These operations need a number in the display and a stored constant, and no chained
    // operator, since the display then shows a result rather than an operand.
    if (display().isEmpty() || !conConstante || !m_paneles.operacionNueva.isEmpty())
        return;
    const double valor = valorDisplay();
    double resultado = valor;
    switch (tecla) {
    case T::ConstanteSumar: resultado = valor + m_constante; break;
    case T::ConstanteRestar: resultado = valor - m_constante; break;
    case T::ConstanteMultiplicar: resultado = valor * m_constante; break;
    // Any key left here is K/, which divides the display by the constant.
    default:
        if (m_constante == 0) {
            fallo(QStringLiteral("Division by zero"));
            return;
        }
        resultado = valor / m_constante;
        break;
    }
    if (!resultadoValido(resultado))
        return;
    display() = Texto_Numero_Calculadora(resultado);
    // With nothing pending, the history no longer describes the display and is cleared; with an
    // operation pending, it stays, and the new display value serves as the second operand.
    if (m_pendiente == OperacionCalculadora::Ninguna) {
        m_paneles.operando1.clear();
        m_paneles.operando2.clear();
        m_paneles.operacion.clear();
    }
}

// The indicator shows M, and the hint carries the value in both its short and long parts, such as
// "2,5|The value of the memory is 2,5".
void tCalculadora::mostrarMemoria()
{
    const QString valor = Texto_Numero_Calculadora(m_memoria);
    m_paneles.memoria = QStringLiteral("M");
    m_paneles.pistaMemoria = QStringLiteral("%1|The value of the memory is %2").arg(valor, valor);
}

void tCalculadora::mostrarConstante()
{
    const QString valor = Texto_Numero_Calculadora(m_constante);
    m_paneles.constante = QStringLiteral("K");
    m_paneles.pistaConstante =
        QStringLiteral("%1|The value of the constant is %2").arg(valor, valor);
}

// A result that is not a finite number (an overflow, the root of a negative number) is
// reported like a division by zero, so that no register ever holds it.
bool tCalculadora::resultadoValido(double resultado)
{
    // NaN and infinity get different messages; callers act on the return value alone.
    if (std::isnan(resultado))
        fallo(QStringLiteral("Invalid floating point operation"));
    else if (std::isinf(resultado))
        fallo(QStringLiteral("Floating point overflow"));
    return std::isfinite(resultado);
}

// The operation in progress is dropped; memory and constant are kept.
void tCalculadora::fallo(const QString &mensaje)
{
    // The warning comes first, then the state is cleared; callers return right after, since the
    // calculation they were doing no longer exists.
    Avisar(Titulo_Producto(), mensaje, TipoAviso::Error);
    borrarTodo();
    m_limpiarHistoria = true;
}

} // namespace vandolin

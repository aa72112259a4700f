#pragma once
// The desk calculator's logic: the number being typed, a visible history of the operation in
// progress, a memory register and a constant register.  Operations are evaluated strictly left
// to right, one at a time, with no precedence.  The window (tools/Calculadora.h) only turns
// keys into calls and copies the panel texts to its labels.

#include <QChar>
#include <QString>

#include <optional>

namespace vandolin {

// The pending operation, numbered as the program stores it.
enum class OperacionCalculadora : quint8 {
    Ninguna = 0, Sumar = 1, Restar = 2, Multiplicar = 3, Dividir = 4, Porcentaje = 5
};

// Every key of the keypad.
enum class TeclaCalculadora {
    Cero, Uno, Dos, Tres, Cuatro, Cinco, Seis, Siete, Ocho, Nueve, Punto,
    Sumar, Restar, Multiplicar, Dividir, Porcentaje, Igual,
    Retroceso, Signo, Inverso, Raiz, BorrarUltimo, BorrarTodo,
    MemoriaGuardar, MemoriaRecuperar, MemoriaBorrar,
    MemoriaSumar, MemoriaRestar, MemoriaMultiplicar, MemoriaDividir,
    ConstanteGuardar, ConstanteRecuperar, ConstanteBorrar,
    ConstanteSumar, ConstanteRestar, ConstanteMultiplicar, ConstanteDividir
};

// The texts of the visible panels; an empty text means the panel holds no value.
struct tPanelesCalculadora
{
    QString operando1;
    QString operacion;
    QString operando2;
    QString display;
    QString operacionNueva;
    QString memoria;        // "M" while the memory holds a stored value
    QString constante;      // "K" while the constant holds a stored value
    QString pistaMemoria;   // hints of the two indicators ("short|long")
    QString pistaConstante;
};

inline constexpr int LongitudMaximaDisplay = 23;

// A number as the calculator writes it: up to 15 significant digits, trailing zeros removed,
// the locale's decimal separator, scientific notation ("1E20") when the integer part needs
// more than 15 digits or the magnitude is below 0.00001.
QString Texto_Numero_Calculadora(double valor);
// A text read back with the locale's decimal separator; nothing when it is not a number.
std::optional<double> Valor_Texto_Calculadora(const QString &texto);
// The sign written for an operation: "+", "–", "x", "/", "%", or a blank for none.
QString Signo_Operacion_Calculadora(OperacionCalculadora operacion);

class tCalculadora
{
public:
    tCalculadora();

    const tPanelesCalculadora &Paneles() const { return m_paneles; }
    double Memoria() const { return m_memoria; }
    double Constante() const { return m_constante; }
    OperacionCalculadora Operacion_Pendiente() const { return m_pendiente; }

    void Pulsar(TeclaCalculadora tecla);
    // A character typed at the keyboard: digits, "." , "+", "-", "*", "/", "%", "=", a blank
    // (sign change) and backspace ("\b").  Any other character does nothing.
    void Teclear(QChar caracter);
    // A number in the locale's format enters the display as it stands (without surrounding
    // blanks); false (and nothing changes) when the text is not a number.
    bool Pegar(const QString &texto);
    // Back to the state of a new calculator, registers included.
    void Reiniciar();

private:
    double valorDisplay() const;
    void entrada(const QString &texto);
    void puntoDecimal();
    void operador(OperacionCalculadora operacion);
    bool calcular();
    void igual();
    void borrarUltimo();
    void borrarTodo();
    void retroceso();
    void cambiarSigno();
    void funcion(bool inverso);
    void memoria(TeclaCalculadora tecla);
    void recuperar(double valor);
    void constante(TeclaCalculadora tecla);
    void mostrarMemoria();
    void mostrarConstante();
    bool resultadoValido(double resultado);
    void fallo(const QString &mensaje);
    QString &display() { return m_paneles.display; }

    double m_memoria = 0;
    double m_constante = 0;
    double m_operando1 = 0;
    double m_operando2 = 0;
    OperacionCalculadora m_pendiente = OperacionCalculadora::Ninguna;
    bool m_nuevaEntrada = true;
    bool m_limpiarHistoria = false;
    bool m_encadenar = false;
    tPanelesCalculadora m_paneles;
};

} // namespace vandolin

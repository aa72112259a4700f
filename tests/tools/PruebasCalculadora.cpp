// The calculator: its number texts, its logic driven key by key, and the real window driven
// through its keyboard and keypad.

#include "settings/Idioma.h"
#include "shell/Comun.h"
#include "shell/Interaccion.h"
#include "support/IdiomaIngles.h"
#include "tools/BotonCalculadora.h"
#include "tools/Calculadora.h"
#include "tools/CalculadoraCore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace vandolin;

namespace {

// The operation panel shows subtraction with this character, not '-', as the subtraction cases
// expect.
const QString Menos = QStringLiteral("\u2013");

// Catches the messages the calculator shows and sets the locale of a case.
class EntornoCalculadora
{
public:
    // With `coma` true the locale writes decimals with a comma (Spanish, Spain), otherwise with a
    // point (English, United States).
    explicit EntornoCalculadora(bool coma = true)
    {
        Normalizar_Locale(coma ? QLocale(QLocale::Spanish, QLocale::Spain)
                               : QLocale(QLocale::English, QLocale::UnitedStates));
        // Only plain messages are caught; text and kind are kept in matching order.
        ManejadorAvisos m;
        m.avisar = [this](const QString &, const QString &texto, TipoAviso tipo) {
            mensajes << texto;
            tipos.push_back(tipo);
        };
        Instalar_Manejador_Avisos(m);
    }
    ~EntornoCalculadora()
    {
        // On exit an empty handler is installed, and the locale is normalized again without an
        // argument.
        Instalar_Manejador_Avisos({});
        Normalizar_Locale();
    }
    QStringList mensajes;
    std::vector<TipoAviso> tipos;
};

// The keys by the names the cases use; "12" stands for its digits and "paste:t" pastes t.
const std::map<QString, TeclaCalculadora> &Teclas()
{
    using T = TeclaCalculadora;
    // "=" and "ENTER" both map to Igual. A name missing from this map makes Ejecutar's at() throw
    // std::out_of_range.
    static const std::map<QString, TeclaCalculadora> teclas = {
        {".", T::Punto}, {"+", T::Sumar}, {"-", T::Restar}, {"x", T::Multiplicar},
        {"/", T::Dividir}, {"%", T::Porcentaje}, {"=", T::Igual}, {"ENTER", T::Igual},
        {"BS", T::Retroceso}, {"+-", T::Signo}, {"1/x", T::Inverso}, {"V", T::Raiz},
        {"CL", T::BorrarUltimo}, {"CA", T::BorrarTodo},
        {"MS", T::MemoriaGuardar}, {"MR", T::MemoriaRecuperar}, {"MC", T::MemoriaBorrar},
        {"M+", T::MemoriaSumar}, {"M-", T::MemoriaRestar}, {"Mx", T::MemoriaMultiplicar},
        {"M/", T::MemoriaDividir}, {"KS", T::ConstanteGuardar}, {"KR", T::ConstanteRecuperar},
        {"KC", T::ConstanteBorrar}, {"K+", T::ConstanteSumar}, {"K-", T::ConstanteRestar},
        {"Kx", T::ConstanteMultiplicar}, {"K/", T::ConstanteDividir},
    };
    return teclas;
}

// "1/x" starts with a digit but is a key, so it is left out; "12" and "0" count as numbers.
bool EsNumero(const QString &ficha)
{
    return !ficha.isEmpty() && ficha.at(0).isDigit() && ficha != QLatin1String("1/x");
}

// Runs a sequence of key names through a driver of the calculator.
struct Conductor
{
    std::function<void(QChar)> digito;
    std::function<void(TeclaCalculadora, const QString &)> tecla;
    std::function<void(const QString &)> pegar;
};

// Splits on spaces and ignores repeated blanks. For example, "12 + 3 =" sends digit '1', digit
// '2', key Sumar, digit '3', key Igual. A "paste:" token passes everything after its six-character
// prefix.
void Ejecutar(const QString &secuencia, const Conductor &c)
{
    for (const QString &ficha : secuencia.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (ficha.startsWith(QLatin1String("paste:")))
            c.pegar(ficha.mid(6));
        else if (EsNumero(ficha))
            for (const QChar d : ficha)
                c.digito(d);
        else
            c.tecla(Teclas().at(ficha), ficha);
    }
}

// One sequence and the panel texts expected after it. Aggregate order is operando1, operacion,
// operando2, display, operacionNueva, memoria, constante, error, coma.
struct Caso
{
    const char *nombre;
    const char *secuencia;
    QString operando1, operacion, operando2, display, operacionNueva;
    // Empty registers show no marker; a stored one shows "M" or "K".
    QString memoria = QString(), constante = QString();
    // Compared with every caught message joined by '|', so an empty error means that no message
    // was shown.
    QString error = QString();
    // False runs the case in the point locale; to reach it, a case spells out all nine texts
    // before it.
    bool coma = true;
};

const std::vector<Caso> &Casos()
{
    // Worked examples: "2 + 3 x" shows the pending 5 with x as the new operation, and "2 + 3 x 4"
    // then moves 5 into operando1. "12 + CL - 2 =" drops the operator, takes minus and gives 10.
    // An error case such as "5 / 0 =" expects every panel empty and only the message.
    static const std::vector<Caso> casos = {
        {"suma", "12 + 3 =", "12", "+", "3", "15", ""},
        {"resultado_intermedio", "2 + 3 x", "2", "+", "3", "5", "x"},
        {"encadena_el_intermedio", "2 + 3 x 4", "5", "x", "", "4", ""},
        {"sin_precedencia", "2 + 3 x 4 =", "5", "x", "4", "20", ""},
        {"porcentaje", "200 % 15 =", "200", "%", "15", "30", ""},
        {"resta_con_decimales", "7 . 5 - 2 =", "7,5", Menos, "2", "5,5", ""},
        {"division_por_cero", "5 / 0 =", "", "", "", "", "", "", "", "Division by zero"},
        {"punto_inicial_coma", ".", "", "", "", "0,", ""},
        {"punto_inicial_punto", ".", "", "", "", "0.", "", "", "", "", false},
        {"limite_de_23", "123456789012345678901234", "", "", "", "12345678901234567890123", ""},
        {"segundo_separador", "1 . 5 . 2", "", "", "", "1,52", ""},
        {"signo", "5 +-", "", "", "", "-5", ""},
        {"signo_y_mas_digitos", "5 +- 2", "", "", "", "-52", ""},
        {"retroceso_sin_signo_suelto", "5 +- BS", "", "", "", "", ""},
        {"retroceso", "123 BS", "", "", "", "12", ""},
        {"retroceso_tras_igual_no_hace_nada", "12 + 3 = BS", "12", "+", "3", "15", ""},
        {"igual_dos_veces", "12 + 3 = =", "12", "+", "3", "15", ""},
        {"intro_es_igual", "12 + 3 ENTER", "12", "+", "3", "15", ""},
        {"digito_tras_igual_limpia_historia", "12 + 3 = 2", "", "", "", "2", ""},
        {"operar_sobre_el_resultado", "12 + 3 = + 1 =", "15", "+", "1", "16", ""},
        {"cl_tras_igual_es_ca", "12 + 3 = CL", "", "", "", "", ""},
        {"cl_tras_operador", "12 + CL", "", "", "", "12", ""},
        {"cl_tras_operador_y_seguir", "12 + CL - 2 =", "12", Menos, "2", "10", ""},
        {"cl_del_numero_tecleado", "12 + 3 CL 4 =", "12", "+", "4", "16", ""},
        {"cl_del_operador_nuevo", "2 + 3 x CL", "2", "+", "3", "5", ""},
        {"ca", "12 + 3 CA", "", "", "", "", ""},
        {"operador_sustituido", "5 + - 3 =", "5", Menos, "3", "2", ""},
        {"inverso", "4 1/x", "4", "1/x", "", "0,25", ""},
        {"inverso_tras_operador", "8 + 1/x", "8", "1/x", "", "0,125", ""},
        {"inverso_tras_operador_y_digito", "8 + 1/x 2", "", "", "", "2", ""},
        {"inverso_del_tecleado", "2 x 4 1/x =", "2", "x", "0,25", "0,5", ""},
        {"inverso_de_cero", "0 1/x", "", "", "", "", "", "", "", "Division by zero"},
        {"raiz", "9 V", "9", "V\u00AF", "", "3", ""},
        {"raiz_de_negativo", "9 +- V", "", "", "", "", "", "", "", "Invalid floating point operation"},
        {"desbordamiento", "paste:1E300 x paste:1E300 =", "", "", "", "", "", "", "",
         "Floating point overflow"},
        {"mr_vacia", "5 MR", "", "", "", "5", ""},
        {"kr_vacia", "5 KR", "", "", "", "5", ""},
        {"mc_vacia", "MC", "", "", "", "", ""},
        {"mdiv_memoria_vacia", "5 M/", "", "", "", "", "", "", "", "Division by zero"},
        {"memoria_suma", "5 MS 3 M+ MR", "", "", "", "8", "", "M"},
        {"memoria_resta_y_producto", "5 MS 2 M- CA 4 Mx CA MR", "", "", "", "12", "", "M"},
        {"memoria_division", "4 MS 10 M/ MR", "", "", "", "2,5", "", "M"},
        {"memoria_borrada", "5 MS MC MR", "", "", "", "5", ""},
        {"memoria_se_guarda_en_error", "5 MS / 0 =", "", "", "", "", "", "M", "", "Division by zero"},
        {"mr_en_una_operacion", "5 MS + MR =", "5", "+", "5", "10", "", "M"},
        {"constante_suma", "4 KS 10 K+", "", "", "", "14", "", "", "K"},
        {"constante_resta_producto", "2 KS 10 K- Kx", "", "", "", "16", "", "", "K"},
        {"constante_division", "4 KS 10 K/", "", "", "", "2,5", "", "", "K"},
        {"constante_de_cero", "0 KS 5 K/", "", "", "", "", "", "", "K", "Division by zero"},
        {"constante_en_operacion", "3 KS 2 + 5 K+ =", "2", "+", "8", "10", "", "", "K"},
        {"k_sin_constante", "5 K+", "", "", "", "5", ""},
        {"kr_y_kc", "7 KS CA KR KC", "", "", "", "7", ""},
        {"pegar_texto_no_numero", "7 paste:abc", "", "", "", "7", ""},
        {"pegar_con_coma", "paste:3,5", "", "", "", "3,5", ""},
        {"pegar_punto_en_locale_de_coma", "7 paste:3.5", "", "", "", "7", ""},
        {"pegar_con_punto", "paste:3.5 + 1 =", "3.5", "+", "1", "4.5", "", "", "", "", false},
        {"punto_tras_borrar_todo", "5 BS .", "", "", "", "0,", ""},
    };
    return casos;
}

// Converts to std::string so that a failure prints the actual and expected texts.
void Comprobar_Paneles(const tPanelesCalculadora &p, const Caso &c, const QStringList &mensajes)
{
    const auto t = [](const QString &s) { return s.toStdString(); };
    EXPECT_EQ(t(p.operando1), t(c.operando1));
    EXPECT_EQ(t(p.operacion), t(c.operacion));
    EXPECT_EQ(t(p.operando2), t(c.operando2));
    EXPECT_EQ(t(p.display), t(c.display));
    EXPECT_EQ(t(p.operacionNueva), t(c.operacionNueva));
    EXPECT_EQ(t(p.memoria), t(c.memoria));
    EXPECT_EQ(t(p.constante), t(c.constante));
    EXPECT_EQ(t(mensajes.join('|')), t(c.error));
}

// Each Caso runs twice, once against tCalculadora alone (Logica) and once through the window
// (Ventana).
class SecuenciasCalculadora : public ::testing::TestWithParam<Caso> {};

// Lets gtest print a failing case as its name and sequence.
void PrintTo(const Caso &caso, std::ostream *os) { *os << caso.nombre << ": " << caso.secuencia; }

// Test names come from `nombre`, so names must be unique and made only of letters, digits and
// underscores.
std::string NombreCaso(const ::testing::TestParamInfo<Caso> &info) { return info.param.nombre; }

// ---------------------------------------------------------------------------------------------
// Logic

TEST_P(SecuenciasCalculadora, Logica)
{
    const Caso &caso = GetParam();
    // Built before the calculator, so the locale is set and messages are caught from its first
    // key.
    EntornoCalculadora entorno(caso.coma);
    tCalculadora calc;
    Conductor c;
    c.digito = [&](QChar d) { calc.Teclear(d); };
    // The logic is driven by key code; the key's name matters only for the window.
    c.tecla = [&](TeclaCalculadora t, const QString &) { calc.Pulsar(t); };
    c.pegar = [&](const QString &t) { calc.Pegar(t); };
    Ejecutar(QString::fromLatin1(caso.secuencia), c);
    Comprobar_Paneles(calc.Paneles(), caso, entorno.mensajes);
}

// ---------------------------------------------------------------------------------------------
// The window: keys typed at a button that would otherwise take them, the rest clicked.

struct tPanelesVentana
{
    // Reads the same panel fields from the window's labels, found by object name, so one
    // comparison serves both tests.
    static tPanelesCalculadora Leer(TFmCalculadora &v)
    {
        const auto t = [&](const char *n) { return v.findChild<QLabel *>(QLatin1String(n))->text(); };
        tPanelesCalculadora p;
        p.operando1 = t("PnlOperando1");
        p.operacion = t("PnlOperacion");
        p.operando2 = t("PnlOperando2");
        p.display = t("PnlDisplay");
        p.operacionNueva = t("PnlOperacionNueva");
        p.memoria = t("PnlMemoria");
        p.constante = t("PnlConstante");
        return p;
    }
};

// Keys the window takes no keystroke for are clicked by button name; every other key is typed.
const std::map<QString, const char *> &BotonesSinTecla()
{
    static const std::map<QString, const char *> botones = {
        {"1/x", "BtnInverso"}, {"V", "BtnRaiz"}, {"CL", "BtnCL"}, {"CA", "BtnCA"},
        {"MS", "BtnMS"}, {"MR", "BtnMR"}, {"MC", "BtnMC"}, {"M+", "BtnMMas"},
        {"M-", "BtnMMenos"}, {"Mx", "BtnMPor"}, {"M/", "BtnMDiv"}, {"KS", "BtnKS"},
        {"KR", "BtnKR"}, {"KC", "BtnKC"}, {"K+", "BtnKMas"}, {"K-", "BtnKMenos"},
        {"Kx", "BtnKPor"}, {"K/", "BtnKDiv"},
    };
    return botones;
}

// Maps key names to keystrokes: ENTER to Return, BS to Backspace, "+-" to Space and "x" to '*'.
// Names such as "=", "." or "%" are typed as their characters.
void Teclear_En(QWidget *destino, const QString &ficha)
{
    if (ficha == QLatin1String("ENTER"))
        QTest::keyClick(destino, Qt::Key_Return);
    else if (ficha == QLatin1String("BS"))
        QTest::keyClick(destino, Qt::Key_Backspace);
    else if (ficha == QLatin1String("+-"))
        QTest::keyClick(destino, Qt::Key_Space, Qt::NoModifier);
    else if (ficha == QLatin1String("x"))
        QTest::keyClicks(destino, QStringLiteral("*"));
    else
        QTest::keyClicks(destino, ficha);
}

TEST_P(SecuenciasCalculadora, Ventana)
{
    const Caso &caso = GetParam();
    EntornoCalculadora entorno(caso.coma);
    TFmCalculadora ventana;
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // Space and Enter would click the Cancel button if the window did not take them first.
    QWidget *foco = ventana.findChild<QPushButton *>(QStringLiteral("BtnCancelar"));
    Conductor c;
    // Digits are typed at the Cancel button, so the test passes only if the window handles them
    // before the button does.
    c.digito = [&](QChar d) { QTest::keyClicks(foco, QString(d)); };
    c.tecla = [&](TeclaCalculadora, const QString &ficha) {
        const auto boton = BotonesSinTecla().find(ficha);
        if (boton == BotonesSinTecla().end())
            Teclear_En(foco, ficha);
        else
            ventana.findChild<QPushButton *>(QLatin1String(boton->second))->click();
    };
    // Pasting goes through the system clipboard and the window's own paste, as a user's paste
    // would.
    c.pegar = [&](const QString &t) {
        QGuiApplication::clipboard()->setText(t);
        ventana.Pegar_Display();
    };
    Ejecutar(QString::fromLatin1(caso.secuencia), c);
    // No key in the sequence, Space and Enter included, may close or hide the window.
    EXPECT_TRUE(ventana.isVisible());
    Comprobar_Paneles(tPanelesVentana::Leer(ventana), caso, entorno.mensajes);
}

// Every case in Casos() becomes one Logica test and one Ventana test, named by NombreCaso.
INSTANTIATE_TEST_SUITE_P(Calculadora, SecuenciasCalculadora, ::testing::ValuesIn(Casos()), NombreCaso);

// ---------------------------------------------------------------------------------------------
// Numbers

TEST(TextoNumeroCalculadora, FormatoGeneral)
{
    EntornoCalculadora entorno(true);
    // Up to 15 significant digits, with the exponent form from 1E15 on: 1234567890123456 rounds to
    // 1,23456789012346E15. Small values switch to exponent form below 0.00001, so 0.000001 gives
    // 1E-6. 0.1+0.2 prints 0,3 because the 15-digit rounding hides the binary error.
    const std::pair<double, const char *> casos[] = {
        {0, "0"}, {15, "15"}, {-2.5, "-2,5"}, {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"}, {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"}, {1e20, "1E20"}, {0.00001, "0,00001"},
        {0.000001, "1E-6"}, {-0.0000025, "-2,5E-6"}, {0.1 + 0.2, "0,3"}, {1e15, "1E15"},
    };
    for (const auto &[valor, texto] : casos)
        EXPECT_EQ(Texto_Numero_Calculadora(valor), QString::fromUtf8(texto)) << valor;
}

TEST(TextoNumeroCalculadora, LecturaConElSeparadorDelLocale)
{
    EntornoCalculadora entorno(true);
    // In the comma locale a point is rejected, surrounding blanks and a trailing separator are
    // accepted, and infinities, NaN, hex and out-of-range values such as 1E400 give no value.
    const std::pair<const char *, std::optional<double>> casos[] = {
        {"3,5", 3.5}, {"12,", 12}, {"-0,5", -0.5}, {"1E20", 1e20}, {" 7 ", 7},
        {"3.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1,2,3", std::nullopt},
        {"0x10", std::nullopt}, {"1E400", std::nullopt},
    };
    for (const auto &[texto, valor] : casos)
        EXPECT_EQ(Valor_Texto_Calculadora(QString::fromLatin1(texto)), valor) << texto;
}

// ---------------------------------------------------------------------------------------------
// Registers and their hints

TEST(RegistrosCalculadora, PistasDeMemoriaYConstante)
{
    EntornoCalculadora entorno(true);
    tCalculadora calc;
    // Each hint is a short text and a longer one separated by '|'.
    EXPECT_EQ(calc.Paneles().pistaMemoria, "Empty|The calculator memory is empty");
    EXPECT_EQ(calc.Paneles().pistaConstante, "Empty|The calculator constant is empty");
    // The pasted 2,5 is stored in both registers, and the hints then quote it in the locale's
    // form.
    calc.Pegar(QStringLiteral("2,5"));
    calc.Pulsar(TeclaCalculadora::MemoriaGuardar);
    calc.Pulsar(TeclaCalculadora::ConstanteGuardar);
    EXPECT_EQ(calc.Paneles().pistaMemoria, "2,5|The value of the memory is 2,5");
    EXPECT_EQ(calc.Paneles().pistaConstante, "2,5|The value of the constant is 2,5");
    calc.Pulsar(TeclaCalculadora::MemoriaBorrar);
    calc.Pulsar(TeclaCalculadora::ConstanteBorrar);
    EXPECT_EQ(calc.Paneles().pistaMemoria, "Empty|The calculator memory is empty");
    EXPECT_EQ(calc.Paneles().pistaConstante, "Empty|The calculator constant is empty");
    // A cleared register reads 0.
    EXPECT_EQ(calc.Memoria(), 0);
    EXPECT_EQ(calc.Constante(), 0);
}

TEST(RegistrosCalculadora, ReiniciarVaciaTambienLosRegistros)
{
    EntornoCalculadora entorno(true);
    tCalculadora calc;
    // Every number here is one digit, so only its first character is typed; other tokens go
    // through the key map.
    for (const char *ficha : {"5", "MS", "KS", "+", "2"})
        EsNumero(QLatin1String(ficha)) ? calc.Teclear(QLatin1Char(ficha[0]))
                                       : calc.Pulsar(Teclas().at(QLatin1String(ficha)));
    // The display is compared with a fresh calculator's; operands, registers and the pending
    // operation must all be empty.
    calc.Reiniciar();
    const tCalculadora nueva;
    EXPECT_EQ(calc.Paneles().display, nueva.Paneles().display);
    EXPECT_EQ(calc.Paneles().operando1, QString());
    EXPECT_EQ(calc.Paneles().memoria, QString());
    EXPECT_EQ(calc.Paneles().constante, QString());
    EXPECT_EQ(calc.Memoria(), 0);
    EXPECT_EQ(calc.Operacion_Pendiente(), OperacionCalculadora::Ninguna);
    // After the reset, a digit starts a new number instead of appending to the old one.
    calc.Teclear(QLatin1Char('3'));
    EXPECT_EQ(calc.Paneles().display, "3");
}

TEST(RegistrosCalculadora, PegarSinLosBlancosDeAlrededor)
{
    EntornoCalculadora entorno(true);
    tCalculadora calc;
    // Blanks and the CR LF around the text are trimmed, and the paste reports success.
    EXPECT_TRUE(calc.Pegar(QStringLiteral(" 3,5\r\n")));
    EXPECT_EQ(calc.Paneles().display, "3,5");
    calc.Teclear(QLatin1Char('2'));
    calc.Pulsar(TeclaCalculadora::MemoriaGuardar);
    // A digit typed after a paste appends to it: 3,5 then 2 gives 3,52.
    EXPECT_EQ(calc.Memoria(), 3.52);
    // Blank-only text is refused and leaves the display as it was.
    EXPECT_FALSE(calc.Pegar(QStringLiteral("\n")));
    EXPECT_EQ(calc.Paneles().display, "3,52");
}

// ---------------------------------------------------------------------------------------------
// The window and its holder button

TEST(VentanaCalculadora, AspectoAlCrearla)
{
    EntornoCalculadora entorno(true);
    TFmCalculadora ventana;
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // A stays-on-top, non-modal window, so it can stay open beside other windows.
    EXPECT_TRUE(ventana.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(ventana.isModal());
    EXPECT_EQ(ventana.property("HelpContext").toInt(), 450);
    // Every panel starts empty.
    for (const char *panel : {"PnlOperando1", "PnlOperacion", "PnlOperando2", "PnlDisplay",
                              "PnlOperacionNueva", "PnlMemoria", "PnlConstante"})
        EXPECT_TRUE(ventana.findChild<QLabel *>(QLatin1String(panel))->text().isEmpty()) << panel;
    const auto boton = [&](const char *n) { return ventana.findChild<QPushButton *>(QLatin1String(n)); };
    // The send and local-currency buttons start disabled; the currency button has a tooltip but no
    // text.
    EXPECT_FALSE(boton("BtnEnviar")->isEnabled());
    EXPECT_TRUE(boton("BtnEnviar")->toolTip().isEmpty());
    EXPECT_FALSE(boton("BtnConvMonedaPropia")->isEnabled());
    EXPECT_TRUE(boton("BtnConvMonedaPropia")->text().isEmpty());
    EXPECT_EQ(boton("BtnConvMonedaPropia")->toolTip(), "Convert to local currency");
    EXPECT_EQ(boton("BtnConvMonedaDivisa")->toolTip(), "Convert to foreign currency");
    EXPECT_EQ(ventana.findChild<QLabel *>(QStringLiteral("PnlMemoria"))->toolTip(), "Empty");
    // English texts from the language table.
    EXPECT_EQ(ventana.windowTitle(), "Calculator");
    EXPECT_EQ(boton("BtnCancelar")->text(), "&Cancel");
    EXPECT_EQ(boton("BtnSumar")->toolTip(), "Add");
    EXPECT_EQ(ventana.findChild<QAction *>(QStringLiteral("OpcPegar"))->text(), "&Paste");
    // The digit buttons are bold but keep the window's font family.
    EXPECT_TRUE(boton("Btn7")->font().bold());
    EXPECT_EQ(boton("Btn7")->font().family(), ventana.font().family());
}

TEST(VentanaCalculadora, CopiarYPegarElDisplay)
{
    EntornoCalculadora entorno(true);
    TFmCalculadora ventana;
    QClipboard *portapapeles = QGuiApplication::clipboard();
    portapapeles->setText(QStringLiteral("sin tocar"));
    ventana.Copiar_Display(); // an empty display copies nothing
    EXPECT_EQ(portapapeles->text(), "sin tocar");
    auto *display = ventana.findChild<QLabel *>(QStringLiteral("PnlDisplay"));
    auto *copiar = ventana.findChild<QAction *>(QStringLiteral("OpcCopiar"));
    auto *menu = ventana.findChild<QMenu *>(QStringLiteral("MenuDisplay"));
    // Asking for the display's context menu updates the Copy action, which is disabled while the
    // display is empty; the menu is hidden after each request.
    emit display->customContextMenuRequested(QPoint(1, 1));
    EXPECT_FALSE(copiar->isEnabled());
    menu->hide();
    // In the comma locale, the '.' key enters a comma, so "12.5" shows and copies as 12,5.
    QTest::keyClicks(&ventana, QStringLiteral("12.5"));
    emit display->customContextMenuRequested(QPoint(1, 1));
    EXPECT_TRUE(copiar->isEnabled());
    menu->hide();
    copiar->trigger();
    EXPECT_EQ(portapapeles->text(), "12,5");
    QTest::keyClicks(&ventana, QStringLiteral("+"));
    // The pasted 12,5 becomes the second operand: 12,5 + 12,5 gives 25.
    ventana.Pegar_Display();
    QTest::keyClicks(&ventana, QStringLiteral("="));
    EXPECT_EQ(ventana.Calculadora().Paneles().display, "25");
}

TEST(VentanaCalculadora, AtajosYEscapeNoSeConsumen)
{
    EntornoCalculadora entorno(true);
    TFmCalculadora ventana;
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    // The letter is ignored, so the display keeps 4.
    QTest::keyClicks(&ventana, QStringLiteral("4a"));
    EXPECT_EQ(ventana.Calculadora().Paneles().display, "4");
    // Escape hides the window but keeps what it shows.
    QTest::keyClick(&ventana, Qt::Key_Escape);
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(ventana.Calculadora().Paneles().display, "4");
}

TEST(BotonCalculadora, UnaVentanaQueGuardaSusRegistros)
{
    EntornoCalculadora entorno(true);
    QWidget principal;
    // Owned by `principal` through its parent; it stays hidden and makes no window until it is
    // clicked.
    auto *boton = new tBotonCalculadora(&principal);
    EXPECT_FALSE(boton->isVisibleTo(&principal));
    EXPECT_EQ(boton->Calculadora(), nullptr);
    // The window takes its title from the button's "titulo" property.
    boton->setProperty("titulo", QStringLiteral("Calculator - Vandolin"));
    boton->click();
    TFmCalculadora *ventana = boton->Calculadora();
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(ventana->windowTitle(), "Calculator - Vandolin");
    QTest::keyClicks(ventana, QStringLiteral("5"));
    // MS stores the 5 shown and ends that entry, so the 7 typed next starts a new number that KS
    // stores.
    ventana->Pulsar(TeclaCalculadora::MemoriaGuardar);
    QTest::keyClicks(ventana, QStringLiteral("7"));
    ventana->Pulsar(TeclaCalculadora::ConstanteGuardar);
    // Cancel only hides the window, so the second click shows the same window with both registers
    // kept.
    ventana->findChild<QPushButton *>(QStringLiteral("BtnCancelar"))->click();
    EXPECT_FALSE(ventana->isVisible());

    boton->click();
    EXPECT_EQ(boton->Calculadora(), ventana);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(ventana->findChild<QLabel *>(QStringLiteral("PnlMemoria"))->text(), "M");
    EXPECT_EQ(ventana->findChild<QLabel *>(QStringLiteral("PnlConstante"))->text(), "K");
    EXPECT_EQ(ventana->Calculadora().Memoria(), 5);
    EXPECT_EQ(ventana->Calculadora().Constante(), 7);

    // Resetting through the button clears the window's panels and registers.
    boton->Reiniciar_Calculadora();
    EXPECT_TRUE(ventana->findChild<QLabel *>(QStringLiteral("PnlMemoria"))->text().isEmpty());
    EXPECT_TRUE(ventana->findChild<QLabel *>(QStringLiteral("PnlDisplay"))->text().isEmpty());

    // Closing through the button leaves it with no window, so the next click makes a new one.
    boton->Cerrar_Calculadora();
    EXPECT_EQ(boton->Calculadora(), nullptr);
}

} // namespace

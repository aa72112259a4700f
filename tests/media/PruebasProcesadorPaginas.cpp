// The word processor's pages: header and footer on the pages their print mode gives, the paper
// of the printer, the table of contents with page numbers, outline numbering and the print
// preview's remembered placement, all on the real window.

#include "support/IdiomaIngles.h"
#include "media/EditarDocRtf.h"
#include "media/EsquemaDocRtf.h"
#include "media/ImpresionDocRtf.h"
#include "media/Rtf.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "support/Fixtures.h"
#include "RespuestasProcesador.h"

#include <QAction>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <gtest/gtest.h>

using namespace vandolin;
using pruebas::Respuestas;

inline void PrintTo(const QString &texto, std::ostream *salida) { *salida << '"' << texto.toStdString() << '"'; }

namespace {

QAction *Accion(QWidget *w, const char *nombre) { return w->findChild<QAction *>(QString::fromLatin1(nombre)); }

// Paragraphs of the body; a paragraph "#n text" is a heading of level n; "|" before a paragraph
// starts a new page with it.
void Escribir_Cuerpo(QTextDocument &doc, const QStringList &parrafos)
{
    QTextCursor c(&doc);
    bool primero = true;
    for (QString p : parrafos) {
        QTextBlockFormat f;
        if (p.startsWith(QLatin1Char('|'))) {
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            p.remove(0, 1);
        }
        if (p.startsWith(QLatin1Char('#'))) {
            f.setHeadingLevel(p.mid(1, 1).toInt());
            p = p.mid(3);
        }
        primero ? c.setBlockFormat(f) : c.insertBlock(f);
        primero = false;
        c.insertText(p);
    }
}

QStringList Textos_Bloques(const QTextDocument &doc)
{
    QStringList textos;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        textos << b.text();
    return textos;
}

QString Texto_Pagina_Pdf(const QString &pdf, int pagina)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                          QString::number(pagina), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Info_Pdf(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class PaginasProcesador : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(Fichero_Autoguardado_Rtf());
        m_opciones = Opciones();
        Opciones().DirDocumentos.clear();
    }
    void TearDown() override
    {
        Opciones() = m_opciones;
        QFile::remove(Fichero_Autoguardado_Rtf());
    }
    // Writes the window's PDF and returns its name.
    QString Pdf(TFormEditarDocRtf &ventana, const QString &nombre)
    {
        const QString pdf = carpeta.fichero(nombre);
        ventana.elegirFicheroGuardar = [pdf](const QString &, const QString &, const QString &) { return pdf; };
        ventana.abrirVinculo = [](const QString &) { return true; };
        EXPECT_TRUE(ventana.Crear_Pdf());
        return pdf;
    }
    pruebas::CarpetaTemporal carpeta;
    trOpciones m_opciones;
};

// ---- header and footer ----

// A three-page document with a header and a footer, printed to PDF in each print mode chosen
// from the menu: the header and footer texts appear on exactly the pages of the mode.
TEST_F(PaginasProcesador, CabeceraYPieSegunElModoEnElPdf)
{
    struct Caso { const char *accion; tModoCabeceraPie modo; bool paginas[3]; };
    const Caso casos[] = {
        {"AccCabeceraNunca", tModoCabeceraPie::Nunca, {false, false, false}},
        {"AccCabeceraTodas", tModoCabeceraPie::Todas, {true, true, true}},
        {"AccCabeceraNoPrimera", tModoCabeceraPie::NoPrimera, {false, true, true}},
        {"AccCabeceraSoloPrimera", tModoCabeceraPie::SoloPrimera, {true, false, false}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.accion);
        Respuestas r({true});
        TFormEditarDocRtf ventana{tParametrosDocRtf()};
        Escribir_Cuerpo(*ventana.Cuerpo(), {QStringLiteral("Primera hoja"), QStringLiteral("|Segunda hoja"),
                                            QStringLiteral("|Tercera hoja")});
        ventana.Cabecera()->setPlainText(QStringLiteral("ENCABEZADO"));
        ventana.Pie()->setPlainText(QStringLiteral("PIEDEPAGINA"));
        Accion(&ventana, c.accion)->trigger();
        EXPECT_EQ(ventana.Modo_Cabecera_Pie(), c.modo);
        EXPECT_TRUE(Accion(&ventana, c.accion)->isChecked());
        const QString pdf = Pdf(ventana, QStringLiteral("cabecera.pdf"));
        static const char *cuerpos[] = {"Primera hoja", "Segunda hoja", "Tercera hoja"};
        for (int p = 1; p <= 3; ++p) {
            const QString texto = Texto_Pagina_Pdf(pdf, p);
            EXPECT_TRUE(texto.contains(QString::fromUtf8(cuerpos[p - 1]))) << "page " << p << ": " << texto.toStdString();
            EXPECT_EQ(texto.contains(QStringLiteral("ENCABEZADO")), c.paginas[p - 1]) << "page " << p;
            EXPECT_EQ(texto.contains(QStringLiteral("PIEDEPAGINA")), c.paginas[p - 1]) << "page " << p;
        }
    }
}

// The mode travels with the document: saved to a file and opened again it is the menu's choice;
// an unknown value in the file reads as "On all pages".
TEST_F(PaginasProcesador, ElModoSeGuardaConElDocumento)
{
    const QString fichero = carpeta.fichero(QStringLiteral("modo.rtf"));
    {
        Respuestas r({true});
        TFormEditarDocRtf ventana{tParametrosDocRtf()};
        ventana.Cuerpo()->setPlainText(QStringLiteral("cuerpo"));
        ventana.Cabecera()->setPlainText(QStringLiteral("cabecera"));
        Accion(&ventana, "AccCabeceraSoloPrimera")->trigger();
        EXPECT_TRUE(ventana.Modificado());
        ventana.elegirFicheroGuardar = [&](const QString &, const QString &, const QString &) { return fichero; };
        ASSERT_TRUE(ventana.Guardar_Como());
    }
    tParametrosDocRtf p;
    p.fichero = fichero;
    TFormEditarDocRtf ventana(p);
    EXPECT_EQ(ventana.Modo_Cabecera_Pie(), tModoCabeceraPie::SoloPrimera);
    EXPECT_TRUE(Accion(&ventana, "AccCabeceraSoloPrimera")->isChecked());
    EXPECT_FALSE(ventana.Modificado());
    EXPECT_EQ(ventana.Cabecera()->toPlainText(), QStringLiteral("cabecera"));

    QTextDocument raro;
    ASSERT_TRUE(Rtf_A_Documento("{\\rtf1{\\*\\vandolinhfmode9}texto\\par}", &raro));
    EXPECT_EQ(Modo_Cabecera_Pie(raro), tModoCabeceraPie::Todas);
    EXPECT_EQ(raro.toPlainText(), QStringLiteral("texto"));
}

// Header and footer are saved to and loaded from RTF files of their own; a file that is not RTF
// is refused with a message and the header stays as it was.
TEST_F(PaginasProcesador, CabeceraYPieDesdeYHaciaFicheros)
{
    Respuestas r({true});
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    ventana.Cabecera()->setPlainText(QStringLiteral("Clínica Vandolin"));
    QString pedido;
    ventana.elegirFicheroGuardar = [&](const QString &titulo, const QString &, const QString &filtro) {
        EXPECT_EQ(filtro, QStringLiteral("RTF Files (*.rtf)"));
        pedido = titulo;
        return carpeta.fichero(QStringLiteral("membrete"));
    };
    ASSERT_TRUE(ventana.Guardar_Cabecera_Pie(1));
    EXPECT_EQ(pedido, QStringLiteral("Save header"));
    const QString guardado = carpeta.fichero(QStringLiteral("membrete.rtf"));
    ASSERT_TRUE(QFile::exists(guardado));

    ventana.elegirFicheroAbrir = [&](const QString &, const QString &, const QString &) { return guardado; };
    ASSERT_TRUE(ventana.Cargar_Cabecera_Pie(2));
    EXPECT_EQ(ventana.Pie()->toPlainText(), QStringLiteral("Clínica Vandolin"));
    EXPECT_EQ(ventana.Panel_Estado(1), QStringLiteral("Footer"));
    EXPECT_TRUE(ventana.Modificado());

    const QString basura = carpeta.escribir(QStringLiteral("basura.rtf"), "no es rtf");
    EXPECT_FALSE(ventana.Cargar_Cabecera_Pie(1, basura));
    ASSERT_EQ(r.avisos.size(), 1);
    EXPECT_TRUE(r.avisos[0].startsWith(QStringLiteral("The file is not an RTF document:\r")));
    EXPECT_EQ(ventana.Cabecera()->toPlainText(), QStringLiteral("Clínica Vandolin"));
    EXPECT_FALSE(ventana.Cargar_Cabecera_Pie(1, carpeta.fichero(QStringLiteral("no-existe.rtf"))));
    EXPECT_EQ(ventana.Cabecera()->toPlainText(), QStringLiteral("Clínica Vandolin"));
}

// ---- paper ----

// The PDF, the page count and the body's layout follow the window's paper: US Letter gives
// Letter pages, and a body that fills more than one Letter page counts its pages on it.
TEST_F(PaginasProcesador, ElPapelDeLaImpresoraDaElTamanoDeLasPaginas)
{
    const QSizeF defecto = Papel_Impresora_Defecto();
    EXPECT_GT(defecto.width(), 500);
    EXPECT_GT(defecto.height(), defecto.width());
    Respuestas r;
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    EXPECT_EQ(ventana.Papel(), defecto);
    ventana.Fijar_Papel(QPageSize(QPageSize::Letter).size(QPageSize::Inch) * 96);
    ventana.Cuerpo()->setPlainText(QStringLiteral("Una línea\n").repeated(150));
    int total = 0;
    ventana.Pagina_Del_Cursor(&total);
    const QString pdf = Pdf(ventana, QStringLiteral("carta.pdf"));
    EXPECT_TRUE(Info_Pdf(pdf).contains(QStringLiteral("612 x 792 pts"))) << Info_Pdf(pdf).toStdString();
    const QRegularExpressionMatch paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info_Pdf(pdf));
    EXPECT_EQ(paginas.captured(1).toInt(), total);
    EXPECT_GT(total, 1);
    ventana.Fijar_Papel(QPageSize(QPageSize::A5).size(QPageSize::Inch) * 96);
    int totalA5 = 0;
    ventana.Pagina_Del_Cursor(&totalA5);
    EXPECT_GT(totalA5, total);
}

// ---- table of contents and outline ----

// The first command asks to create the table, the second to update it; the table lists the
// headings with the pages they fall on (the table itself takes page 1); with legal numbering
// the lines carry the numbers 1, 1.1 and 2.  A cancelled question changes nothing.
TEST_F(PaginasProcesador, IndiceConPaginasYNumeracionLegal)
{
    Respuestas r({false, true, true, true});
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    Escribir_Cuerpo(*ventana.Cuerpo(), {QStringLiteral("#1 Introducción"), QStringLiteral("texto"),
                                        QStringLiteral("|#2 Detalles"), QStringLiteral("|#1 Final")});
    const QStringList antes = Textos_Bloques(*ventana.Cuerpo());
    EXPECT_FALSE(ventana.Crear_Actualizar_Indice());
    EXPECT_EQ(Textos_Bloques(*ventana.Cuerpo()), antes);

    ASSERT_TRUE(ventana.Crear_Actualizar_Indice());
    const QStringList esperado = {TituloIndice, QStringLiteral("Introducción\t2"), QStringLiteral("Detalles\t3"),
                                  QStringLiteral("Final\t4")};
    EXPECT_EQ(Textos_Bloques(*ventana.Cuerpo()).mid(0, 4), esperado);
    EXPECT_TRUE(Tiene_Indice(*ventana.Cuerpo()));

    ASSERT_TRUE(ventana.Esquema_Legal());
    ASSERT_TRUE(ventana.Crear_Actualizar_Indice());
    const QStringList numerado = {TituloIndice, QStringLiteral("1. Introducción\t2"),
                                  QStringLiteral("1.1. Detalles\t3"), QStringLiteral("2. Final\t4"),
                                  QStringLiteral("Introducción")};
    EXPECT_EQ(Textos_Bloques(*ventana.Cuerpo()).mid(0, 5), numerado);
    ASSERT_EQ(r.preguntas.size(), 4);
    EXPECT_EQ(r.preguntas[1], QStringLiteral("Do you want to create the Table of Contents at the beginning of the document?"));
    EXPECT_EQ(r.preguntas[2], QStringLiteral("Do you want to change the outline format to a legal structure (eg: 1.2.1.4)?"));
    EXPECT_EQ(r.preguntas[3], QStringLiteral("Do you want to update the Table of Contents"));

    // Printed, the table shows on page 1 and the headings on the pages it names.
    const QString pdf = Pdf(ventana, QStringLiteral("indice.pdf"));
    EXPECT_TRUE(Texto_Pagina_Pdf(pdf, 1).contains(QStringLiteral("1.1. Detalles")));
    EXPECT_TRUE(Texto_Pagina_Pdf(pdf, 3).contains(QStringLiteral("Detalles")));
    EXPECT_TRUE(Texto_Pagina_Pdf(pdf, 4).contains(QStringLiteral("Final")));
}

// Saved and read back, the table is still a table (the next command updates it instead of adding
// a second one) and the headings keep their levels and their legal numbers.
TEST_F(PaginasProcesador, IndiceYEsquemaSobrevivenAlRtf)
{
    QTextDocument doc;
    Escribir_Cuerpo(doc, {QStringLiteral("#1 Uno"), QStringLiteral("#2 Uno uno"), QStringLiteral("#2 Uno dos"),
                          QStringLiteral("#1 Dos"), QStringLiteral("#3 Dos cero uno")});
    Numerar_Esquema(doc, tEstiloEsquema::Legal);
    Crear_Actualizar_Indice(doc, tDocumentoImpresion{&doc}, QPageSize(QPageSize::A4).size(QPageSize::Inch) * 96);
    const QByteArray rtf = Documento_A_Rtf(doc);
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst TOC")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\listtext 1.2.\\tab}")) << rtf.constData();

    QTextDocument leido;
    ASSERT_TRUE(Rtf_A_Documento(rtf, &leido));
    EXPECT_EQ(Estilo_Esquema(leido), tEstiloEsquema::Legal);
    Renumerar_Esquema(leido);
    QStringList numeros, niveles;
    for (QTextBlock b = leido.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0 && !Es_Bloque_Indice(b)) {
            numeros << (b.textList() ? b.textList()->itemText(b) : QString());
            niveles << QString::number(b.blockFormat().headingLevel());
        }
    EXPECT_EQ(numeros, (QStringList{"1.", "1.1.", "1.2.", "2.", "2.0.1."}));
    EXPECT_EQ(niveles, (QStringList{"1", "2", "2", "1", "3"}));
    const int bloques = leido.blockCount();
    Crear_Actualizar_Indice(leido, tDocumentoImpresion{&leido}, QPageSize(QPageSize::A4).size(QPageSize::Inch) * 96);
    EXPECT_EQ(leido.blockCount(), bloques);
    EXPECT_EQ(leido.begin().text(), TituloIndice);
}

// The default outline: I., A., 1. for the first three levels and ")" after the numbers of
// levels 4 to 6; a lower level starts again under each heading.
TEST_F(PaginasProcesador, EsquemaPorDefecto)
{
    Respuestas r({true});
    TFormEditarDocRtf ventana{tParametrosDocRtf()};
    Escribir_Cuerpo(*ventana.Cuerpo(), {QStringLiteral("#1 a"), QStringLiteral("#2 b"), QStringLiteral("#3 c"),
                                        QStringLiteral("#4 d"), QStringLiteral("#2 e"), QStringLiteral("#1 f"),
                                        QStringLiteral("#2 g"), QStringLiteral("#7 h")});
    ASSERT_TRUE(ventana.Esquema_Por_Defecto());
    EXPECT_EQ(r.preguntas, QStringList{QStringLiteral("Do you want to restore the outline format to its default structure?")});
    QStringList numeros;
    for (QTextBlock b = ventana.Cuerpo()->begin(); b.isValid(); b = b.next())
        numeros << (b.textList() ? b.textList()->itemText(b) : QStringLiteral("-"));
    EXPECT_EQ(numeros, (QStringList{"I.", "A.", "1.", "I)", "B.", "II.", "A.", "-"}));
}

// ---- print preview ----

// The preview opens centred on 90% of the monitor the first time, where it was closed the next
// time (with its zoom mode), and centred again when positions are not remembered.
TEST_F(PaginasProcesador, VistaPreviaAbreDondeSeCerro)
{
    Opciones().PosicionVentanas = true;
    Opciones().ParamVentanas = true;
    Opciones().OpcionesProcesador = QByteArray(TamanoOpcionesProcesador, '\0');
    const QRect cerrada(40, 50, 640, 480);
    int vistas = 0;
    const auto abrir = [&](const std::function<void(QPrintPreviewDialog &)> &comprobar) {
        Respuestas r({true});
        TFormEditarDocRtf ventana{tParametrosDocRtf()};
        ventana.Cuerpo()->setPlainText(QStringLiteral("Vista"));
        ventana.mostrarVistaPrevia = [&](QPrintPreviewDialog &vista) {
            ++vistas;
            vista.show();
            EXPECT_EQ(vista.windowTitle(), QStringLiteral("Print preview"));
            EXPECT_EQ(vista.minimumSize(), QSize(450, 350));
            comprobar(vista);
            vista.reject();
        };
        ventana.Vista_Previa();
    };
    const auto zoom = [](QPrintPreviewDialog &v) { return v.findChild<QPrintPreviewWidget *>()->zoomMode(); };
    abrir([&](QPrintPreviewDialog &v) {
        const QRect monitor = v.screen()->availableGeometry();
        EXPECT_NEAR(v.width(), monitor.width() * 0.9, 2);
        EXPECT_NEAR(v.geometry().center().x(), monitor.center().x(), 2);
        EXPECT_EQ(zoom(v), QPrintPreviewWidget::FitInView);
        v.setGeometry(cerrada);
        v.findChild<QPrintPreviewWidget *>()->setZoomMode(QPrintPreviewWidget::FitToWidth);
    });
    abrir([&](QPrintPreviewDialog &v) {
        EXPECT_EQ(v.geometry(), cerrada);
        EXPECT_EQ(zoom(v), QPrintPreviewWidget::FitToWidth);
    });
    Opciones().PosicionVentanas = false;
    Opciones().ParamVentanas = false;
    abrir([&](QPrintPreviewDialog &v) {
        EXPECT_NE(v.geometry(), cerrada);
        EXPECT_EQ(zoom(v), QPrintPreviewWidget::FitInView);
    });
    EXPECT_EQ(vistas, 3);
    const tOpcionesProcesador guardadas = Leer_Opciones_Procesador(Opciones().OpcionesProcesador);
    EXPECT_GT(guardadas.rectVistaPrevia[2] + guardadas.rectVistaPrevia[3], 0);
}

} // namespace

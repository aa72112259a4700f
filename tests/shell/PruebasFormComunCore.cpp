// The shared-services rules that need no window: picture reduction, print
// styles and their file, report texts, the memo delete rule, menu and action states, the
// attachment rows of a record and the global-filter question.

#include "support/Fixtures.h"

#include "data/EstructuraBd.h"
#include "shell/FormComunCore.h"
#include "shell/Programa.h"

#include <gtest/gtest.h>

using namespace vandolin;

// Each row gives a source size, a maximum side and the expected result. The larger side is set to
// the maximum and the other side is scaled by the aspect ratio, then rounded. For example,
// 1000x500 with maximum 200 gives width 200 and a ratio of 2, so the height is 200 / 2 = 100. For
// 300x301 the height is larger, so it becomes 200 and the width is 200 * 300 / 301 = 199.3, which
// rounds to 199.
TEST(ReduccionImagen, ElLadoMayorTomaElMaximoYElOtroGuardaLaProporcion)
{
    const struct { QSize origen; int maximo; QSize esperado; } casos[] = {
        {{1000, 500}, 200, {200, 100}},
        {{300, 301}, 200, {199, 200}},
        {{400, 400}, 200, {200, 200}},   // equal sides: the height decides
        {{150, 100}, 200, {150, 100}},   // within the limit: unchanged
        {{200, 200}, 200, {200, 200}},   // exactly at the limit: unchanged
        {{500, 1000}, 200, {100, 200}},
        {{5, 1}, 2, {2, 0}},             // 2 / 5 = 0.4 rounds to 0
        {{7, 2}, 4, {4, 1}},             // 4 / 3.5 = 1.14
        {{2, 5}, 4, {2, 4}},             // 4 * 0.4 = 1.6
        {{3, 4}, 2, {2, 2}},             // 2 * 0.75 = 1.5 -> 2 (even)
        {{5, 4}, 2, {2, 2}},             // 2 / 1.25 = 1.6
        {{10, 0}, 5, {5, 5}},            // no ratio: taken as 1
        {{1000, 500}, 0, {1000, 500}},   // no limit
    };
    // The streamed size and limit identify which row failed, since the loop reports no index.
    for (const auto &c : casos)
        EXPECT_EQ(Tamano_Reducido(c.origen, c.maximo), c.esperado)
            << c.origen.width() << "x" << c.origen.height() << " max " << c.maximo;
}

// Lado_Maximo_Imagen returns the pets side (200) only for Funcion::Mascotas with the pets flag on,
// and the diary side (300) only for Funcion::Diario with the diary flag on. Every other function,
// or a matching function with its own flag off, gives 0. As the previous test shows, 0 means no
// reduction.
TEST(ReduccionImagen, SoloMascotasYDiarioReducenYSoloConSuAjuste)
{
    // Rows set both flags for the other functions, so their 0 cannot come from a flag that is off.
    const struct { int funcion; bool mascotas, diario; int esperado; } casos[] = {
        {Funcion::Mascotas, true, false, 200}, {Funcion::Mascotas, false, true, 0},
        {Funcion::Diario, false, true, 300},   {Funcion::Diario, true, false, 0},
        {Funcion::Fotos, true, true, 0},       {Funcion::Agenda, true, true, 0},
        {Funcion::Ninguna, true, true, 0}};
    for (const auto &c : casos)
        EXPECT_EQ(Lado_Maximo_Imagen(c.funcion, c.mascotas, 200, c.diario, 300), c.esperado) << c.funcion;
}

// Only a byte array with the expected header is accepted. A header of only the two leading bytes
// of the accepted sample is rejected, so more than two bytes are checked. A different header and
// an empty array are also rejected.
TEST(ReduccionImagen, ReconoceJpegPorSuFirma)
{
    EXPECT_TRUE(Es_Jpeg(QByteArray::fromHex("ffd8ffe000104a464946")));
    EXPECT_FALSE(Es_Jpeg(QByteArray::fromHex("89504e470d0a1a0a")));
    EXPECT_FALSE(Es_Jpeg(QByteArray::fromHex("ffd8")));
    EXPECT_FALSE(Es_Jpeg(QByteArray()));
}

// The hints add the byte count in parentheses only when the size is nonzero. Texto_Tamano_Imagen
// always shows the count, even 0. An empty attachment title leaves the record name alone, with no
// colon.
TEST(TextosComunes, AyudasDeImagenDocumentoYMemo)
{
    EXPECT_EQ(Hint_Imagen(0), QStringLiteral("Image"));
    EXPECT_EQ(Hint_Imagen(1234), QStringLiteral("Image (1234 bytes)"));
    EXPECT_EQ(Texto_Tamano_Imagen(0), QStringLiteral("Image size: 0 bytes"));
    EXPECT_EQ(Texto_Tamano_Imagen(77), QStringLiteral("Image size: 77 bytes"));
    EXPECT_EQ(Hint_Texto_Documento(0), QStringLiteral("Text document"));
    EXPECT_EQ(Hint_Texto_Documento(9), QStringLiteral("Text document (9 bytes)"));
    EXPECT_EQ(Hint_Texto_Memo(QStringLiteral("Notes"), 0), QStringLiteral("Notes"));
    EXPECT_EQ(Hint_Texto_Memo(QStringLiteral("Notes"), 12), QStringLiteral("Notes (12 bytes)"));
    EXPECT_EQ(Titulo_Adjunto(QStringLiteral("Pets"), QStringLiteral("Rex")), QStringLiteral("Pets: Rex"));
    EXPECT_EQ(Titulo_Adjunto(QString(), QStringLiteral("Rex")), QStringLiteral("Rex"));
}

// The default header is the product title and version joined by a space. The user name is appended
// in brackets only when the second argument is true.
TEST(TextosComunes, CabeceraYPieDeInformes)
{
    const QString programa = Titulo_Producto() + QLatin1Char(' ') + Texto_Version();
    tTextosInformes t;
    EXPECT_EQ(Texto_Cabecera_Informes(t, false, QStringLiteral("ana")), programa);
    EXPECT_EQ(Texto_Cabecera_Informes(t, true, QStringLiteral("ana")), programa + QStringLiteral(" [ana]"));
    EXPECT_EQ(Texto_Pie_Informes(t), Edicion_Producto());
    // Once usuarioCabecera is set, the custom header replaces the default outright, with no user
    // suffix even though that flag is still true.
    t.usuarioCabecera = true;
    t.cabecera = QStringLiteral("Clinic");
    t.pie = QStringLiteral("Page foot");
    EXPECT_EQ(Texto_Cabecera_Informes(t, true, QStringLiteral("ana")), QStringLiteral("Clinic"));
    EXPECT_EQ(Texto_Pie_Informes(t), Edicion_Producto()) << "the user's footer only when chosen";
    t.usuarioPie = true;
    EXPECT_EQ(Texto_Pie_Informes(t), QStringLiteral("Page foot"));
}

// The defaults come in a fixed order: A4, A5, A3, Letter, each portrait then landscape. Landscape
// styles keep the portrait paper size (width smaller than height), and only apaisado records the
// orientation. Every style shares a 12.7 mm margin and a 6.35 mm header.
TEST(EstilosImpresion, OchoEstilosConSusPapelesYTitulosEnIngles)
{
    const QList<tEstiloImpresion> estilos = Estilos_Impresion_Defecto();
    ASSERT_EQ(estilos.size(), 8);
    const struct { const char *titulo; double ancho, alto; bool apaisado; } esperados[] = {
        {"A4 Portrait", 210, 297, false},     {"A4 Landscape", 210, 297, true},
        {"A5 Portrait", 148, 210, false},     {"A5 Landscape", 148, 210, true},
        {"A3 Portrait", 297, 420, false},     {"A3 Landscape", 297, 420, true},
        {"Letter Portrait", 215.9, 279.4, false}, {"Letter Landscape", 215.9, 279.4, true}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(esperados[i].titulo);
        // Titles are compared case-insensitively after translation, so only the words matter, not
        // their capitals.
        EXPECT_EQ(Traducir_Titulo_Estilo(estilos[i].titulo).toLower(), QString::fromLatin1(esperados[i].titulo).toLower());
        EXPECT_EQ(estilos[i].papelMm, QSizeF(esperados[i].ancho, esperados[i].alto));
        EXPECT_EQ(estilos[i].apaisado, esperados[i].apaisado);
        EXPECT_DOUBLE_EQ(estilos[i].margenMm, 12.7);
        EXPECT_DOUBLE_EQ(estilos[i].cabeceraMm, 6.35);
    }
    // Spanish titles are translated whatever their case, as the all-capitals input shows.
    EXPECT_EQ(Traducir_Titulo_Estilo(QStringLiteral("Carta apaisado")), QStringLiteral("Letter Landscape"));
    EXPECT_EQ(Traducir_Titulo_Estilo(QStringLiteral("CARTA VERTICAL")), QStringLiteral("Letter Portrait"));
}

// A changed margin and title must survive a save-and-read round trip unchanged.
TEST(EstilosImpresion, SeGuardanYSeLeenYUnFicheroDanadoNoCambiaNada)
{
    pruebas::CarpetaTemporal carpeta;
    QList<tEstiloImpresion> estilos = Estilos_Impresion_Defecto();
    estilos[2].margenMm = 20;
    estilos[2].titulo = QStringLiteral("Mine");
    const QString fichero = carpeta.fichero(QStringLiteral("prog.psm"));
    ASSERT_TRUE(Guardar_Estilos_Impresion(fichero, estilos));
    QList<tEstiloImpresion> leidos;
    ASSERT_TRUE(Leer_Estilos_Impresion(fichero, leidos));
    EXPECT_EQ(leidos, estilos);

    const QList<tEstiloImpresion> defecto = Estilos_Impresion_Defecto();
    // The bad files are not JSON, an empty array, an object instead of an array, and a style with
    // a negative width. Each must make the read return false and leave the caller's list as it
    // was.
    for (const QByteArray &danado : {QByteArray("not json"), QByteArray("[]"), QByteArray("{\"a\":1}"),
                                     QByteArray("[{\"titulo\":\"x\",\"ancho\":-1,\"alto\":10}]")}) {
        SCOPED_TRACE(danado.constData());
        QList<tEstiloImpresion> actuales = defecto;
        EXPECT_FALSE(Leer_Estilos_Impresion(carpeta.escribir(QStringLiteral("bad.psm"), danado), actuales));
        EXPECT_EQ(actuales, defecto);
    }
    // A file that does not exist is handled like a damaged one: false, list untouched.
    QList<tEstiloImpresion> actuales = defecto;
    EXPECT_FALSE(Leer_Estilos_Impresion(carpeta.fichero(QStringLiteral("missing.psm")), actuales));
    EXPECT_EQ(actuales, defecto);
}

// With zero length, the character after the cursor is deleted, except that a CR followed by LF
// goes as a pair. Starting on the LF (index 3) removes only that LF. The cursor always stays at
// the start position, and a selection is clipped to the text length.
TEST(MenuMemo, EliminarQuitaSeleccionOFinDeLineaCompleto)
{
    const QString t = QStringLiteral("ab\r\ncd");
    const struct { int inicio, longitud; const char *texto; int cursor; } casos[] = {
        {2, 0, "abcd", 2},          // CR LF together
        {3, 0, "ab\rcd", 3},        // a lone LF
        {0, 0, "b\r\ncd", 0},
        {1, 3, "acd", 1},           // the selection
        {6, 0, "ab\r\ncd", 6},      // at the end: nothing
        {5, 4, "ab\r\nc", 5},       // a selection past the end is cut to the text
    };
    for (const auto &c : casos) {
        const tTextoMemo r = Eliminar_Texto_Memo(t, c.inicio, c.longitud);
        EXPECT_EQ(r.texto, QString::fromLatin1(c.texto)) << c.inicio << "," << c.longitud;
        EXPECT_EQ(r.cursor, c.cursor);
    }
    // A CR at the very end, with no LF after it, is deleted alone.
    EXPECT_EQ(Eliminar_Texto_Memo(QStringLiteral("x\r"), 1, 0).texto, QStringLiteral("x"));
}

TEST(EstadosMenus, DocumentoYHojaDeCalculo)
{
    const tDerechos todos = tDerechos::Todos();
    tDerechos soloImprimir;
    soloImprimir.imprimir = true;
    tDerechos soloModificar;
    soloModificar.modificar = true;
    // Arguments are records present, content present, multi-user, and rights. With no records
    // everything is off, and with records but no content only editing is on. In single-user mode
    // the rights are ignored. In multi-user mode, view, edit and delete follow the modify right,
    // and print follows the print right.
    const struct { bool registros, contenido, multi; tDerechos derechos; bool ver, editar, eliminar, imprimir; } casos[] = {
        {false, false, false, todos, false, false, false, false},
        {true, false, false, todos, false, true, false, false},     // no content: only edit
        {true, true, false, todos, true, true, true, true},
        {true, true, false, tDerechos(), true, true, true, true},   // single user: rights not asked
        {true, true, true, soloImprimir, false, false, false, true},
        {true, true, true, soloModificar, true, true, true, false},
        {true, true, true, tDerechos(), false, false, false, false},
    };
    for (const auto &c : casos) {
        const tEstadoMenuAdjunto e = Estado_Menu_Adjunto(c.registros, c.contenido, c.multi, c.derechos);
        SCOPED_TRACE(testing::Message() << c.registros << c.contenido << c.multi);
        EXPECT_EQ(e.ver, c.ver);
        EXPECT_EQ(e.editar, c.editar);
        EXPECT_EQ(e.eliminar, c.eliminar);
        EXPECT_EQ(e.imprimir, c.imprimir);
    }
    // An administrator with no other rights still gets every entry in multi-user mode.
    tDerechos admin;
    admin.administrador = true;
    const tEstadoMenuAdjunto e = Estado_Menu_Adjunto(true, true, true, admin);
    EXPECT_TRUE(e.ver && e.editar && e.eliminar && e.imprimir);
}

// Adding is offered only when there is no image. Delete and print need an image. Viewing stays on
// in multi-user mode even without rights, while delete and print are then off.
TEST(EstadosMenus, Imagen)
{
    const tDerechos todos = tDerechos::Todos();
    const tEstadoMenuImagen sinImagen = Estado_Menu_Imagen(true, false, false, todos);
    EXPECT_TRUE(sinImagen.ver && sinImagen.anadir);
    EXPECT_FALSE(sinImagen.eliminar || sinImagen.imprimir);
    const tEstadoMenuImagen conImagen = Estado_Menu_Imagen(true, true, false, todos);
    EXPECT_TRUE(conImagen.ver && conImagen.eliminar && conImagen.imprimir);
    EXPECT_FALSE(conImagen.anadir);
    const tEstadoMenuImagen vacio = Estado_Menu_Imagen(false, false, false, todos);
    EXPECT_FALSE(vacio.ver || vacio.anadir || vacio.eliminar || vacio.imprimir);
    const tEstadoMenuImagen sinDerechos = Estado_Menu_Imagen(true, true, true, tDerechos());
    EXPECT_TRUE(sinDerechos.ver);
    EXPECT_FALSE(sinDerechos.eliminar || sinDerechos.imprimir);
}

TEST(EstadosMenus, AccionesComunesPorRegistrosDerechosYTextoBuscado)
{
    // Converts the returned name/state pairs into a hash. Since value() gives false for a name
    // that is absent, a missing action counts as disabled.
    const auto estado = [](qint64 registros, const tDerechos &d, bool texto) {
        QHash<QString, bool> r;
        for (const auto &[n, a] : Estado_Acciones_Comunes(registros, d, texto))
            r.insert(n, a);
        return r;
    };
    const auto todos = estado(5, tDerechos::Todos(), true);
    for (const char *n : {"AccCrear", "AccCopiar", "AccEliminar", "AccBorrarDisponibles", "AccEditar", "AccInformes",
                          "AccLocalizar", "AccBuscar", "AccRepBuscar"})
        EXPECT_TRUE(todos.value(QString::fromLatin1(n))) << n;

    // With zero records only creating is allowed. Every action that needs an existing record is
    // off.
    const auto vacio = estado(0, tDerechos::Todos(), true);
    EXPECT_TRUE(vacio.value(QStringLiteral("AccCrear")));
    for (const char *n : {"AccCopiar", "AccEliminar", "AccBorrarDisponibles", "AccEditar", "AccInformes", "AccLocalizar",
                          "AccBuscar", "AccRepBuscar"})
        EXPECT_FALSE(vacio.value(QString::fromLatin1(n))) << n;

    // Repeat search also needs search text, even with records and full rights.
    EXPECT_FALSE(estado(5, tDerechos::Todos(), false).value(QStringLiteral("AccRepBuscar")));

    // Print-only rights turn off every action that changes data, but reports and searching stay
    // on.
    tDerechos lector;
    lector.imprimir = true;
    const auto soloLectura = estado(5, lector, false);
    for (const char *n : {"AccCrear", "AccCopiar", "AccEliminar", "AccBorrarDisponibles", "AccEditar"})
        EXPECT_FALSE(soloLectura.value(QString::fromLatin1(n))) << n;
    EXPECT_TRUE(soloLectura.value(QStringLiteral("AccInformes")));
    EXPECT_TRUE(soloLectura.value(QStringLiteral("AccBuscar")));
}

TEST(PreguntaFiltros, SoloConDosFiltrosActivosYDesde2000Registros)
{
    int cuentas = 0;
    // Builds a record-count callback that returns n and bumps cuentas. This shows whether
    // Decidir_Pregunta_Filtros called the count at all.
    const auto con = [&cuentas](qint64 n) {
        return [&cuentas, n] {
            ++cuentas;
            return n;
        };
    };
    // Without either flag set, the question is asked only with exactly two active filters and at
    // least 2000 records. Other filter counts return Cancelar before counting. siempre skips the
    // filter check but still counts, and omitir wins over siempre without counting.
    const struct { bool omitir, siempre; int activos; qint64 registros; PreguntaFiltros esperado; bool cuenta; } casos[] = {
        {false, false, 2, 1999, PreguntaFiltros::Cancelar, true},
        {false, false, 2, 2000, PreguntaFiltros::Preguntar, true},
        {false, false, 1, 5000, PreguntaFiltros::Cancelar, false},
        {false, false, 3, 5000, PreguntaFiltros::Cancelar, false},
        {false, true, 0, 2000, PreguntaFiltros::Preguntar, true},
        {true, true, 2, 9000, PreguntaFiltros::Cancelar, false},
    };
    for (const auto &c : casos) {
        cuentas = 0;
        EXPECT_EQ(Decidir_Pregunta_Filtros(c.omitir, c.siempre, c.activos, con(c.registros)), c.esperado)
            << c.activos << " " << c.registros;
        EXPECT_EQ(cuentas > 0, c.cuenta) << "the records are counted only when it decides";
    }
    // The question text starts with the record count, followed by two CR characters.
    EXPECT_TRUE(Texto_Pregunta_Filtros(2000).startsWith(QStringLiteral("The database contains 2000 records.\r\r")));
}

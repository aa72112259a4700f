// The shared-services window on real module windows over a copy of the sample databases: the
// pictures stored by the add-picture action, the document and spreadsheet menus and actions,
// the record actions by record count and rights, the deletion of the available records, the
// search keys, the global-filter question and the memo menu.

#include "support/DatosMuestra.h"
#include "support/EntornoPruebas.h"
#include "support/Fixtures.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModDatosAux.h"
#include "data/ModuloDatos.h"
#include "grids/ModeloGrid.h"
#include "modules/Agenda.h"
#include "modules/BdPpal.h"
#include "modules/Fotos.h"
#include "modules/Mascotas.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/FormComun.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"
#include "shell/Programa.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vandolin;

namespace {

// Encodes the picture into memory in the given format. -1 leaves the quality to Qt, and a failed
// save returns an empty array.
QByteArray Codificar(const QImage &imagen, const char *formato, int calidad = -1)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, formato, calidad);
    return bytes;
}

// Draws vertical stripes every 7 columns on a flat fill, so the picture is not one colour and
// still decodes after JPEG compression.
QImage Imagen_Prueba(int ancho, int alto)
{
    QImage img(ancho, alto, QImage::Format_ARGB32);
    img.fill(QColor(30, 120, 200));
    for (int x = 0; x < ancho; x += 7)
        for (int y = 0; y < alto; ++y)
            img.setPixelColor(x, y, QColor(250, 200, 10));
    return img;
}

class PruebasFormComun : public ::testing::Test
{
protected:
    // The English language file is opened once for the suite, so the captions and questions
    // compared below are in English.
    static void SetUpTestSuite() { Abrir_Idioma(QStringLiteral(VANDOLIN_BIN_DIR "/vandolin_eng.dat")); }
    static void TearDownTestSuite() { Cerrar_Idioma(); }

    // The order matters. The samples are copied before TFormComun is created and registered, the
    // databases are opened after that, and modules register last. The image chooser returns
    // m_elegida, which each test sets before triggering.
    void SetUp() override
    {
        // The answer is reset to yes on every test, because some tests change it to no.
        m_respuesta = true;
        ASSERT_NO_FATAL_FAILURE(m_muestra.Copiar());
        m_comun = std::make_unique<TFormComun>();
        Registrar_Comun();
        ASSERT_NO_FATAL_FAILURE(m_muestra.Abrir());
        Registrar_Modulos();
        Servicios_Comun().elegirImagen = [this](const QString &, const QString &, const QString &) { return m_elegida; };
    }

    // Teardown reverses SetUp: the module window goes first, then the data, then TFormComun.
    // Multi-user mode is turned off only if a test turned it on.
    void TearDown() override
    {
        m_ventana.reset();
        m_muestra.Cerrar();
        m_comun.reset();
        if (m_multiusuario)
            fijarMultiusuario(false);
    }

    // m_multiusuario is recorded only after Fijar_Multiusuario succeeds, so TearDown turns off
    // only what was actually turned on.
    void fijarMultiusuario(bool multiusuario)
    {
        ASSERT_NO_FATAL_FAILURE(pruebas::Fijar_Multiusuario(multiusuario));
        m_multiusuario = multiusuario;
    }

    // Only one module window is open at a time. The previous one is destroyed before the new one
    // is created, and m_ventana owns the new window until the next call or TearDown.
    template <class Ventana>
    Ventana *abrir()
    {
        m_ventana.reset();
        auto *v = new Ventana;
        m_ventana.reset(v);
        v->resize(800, 500);
        v->show();
        // This waits until the window is really on screen, so it has become the active function
        // window before the test uses it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
        return v;
    }

    // Looks up a shared action by object name.
    QAction *accion(const char *nombre) const { return m_comun->Accion(QString::fromLatin1(nombre)); }

    // The items of a shared menu that are enabled once it has opened.
    QStringList activas(const char *menu)
    {
        // The menu is popped up before its actions are read, so their states are those it has once
        // opened. It is hidden again afterwards.
        QMenu *m = m_comun->Menu(QString::fromLatin1(menu));
        m->popup(QPoint(10, 10));
        QStringList r;
        for (QAction *a : m->actions())
            if (!a->isSeparator() && a->isEnabled() && a->isVisible())
                r << a->objectName();
        m->hide();
        return r;
    }

    // These wrappers send SQL straight to the sample databases, so the tests can seed rows and
    // check stored values without going through the windows.
    qint64 contar(const QString &sql, const QVariantList &parametros = {}) { return m_muestra.Contar(sql, parametros); }
    QVariant valor(const QString &sql, const QVariantList &parametros = {}) { return m_muestra.Valor(sql, parametros); }
    void ejecutar(const QString &sql, const QVariantList &parametros = {}) { m_muestra.Ejecutar(sql, parametros); }

    // Writes the bytes under an imagenes subfolder and returns the full path, which becomes the
    // file the chooser returns.
    QString escribirImagen(const QString &nombre, const QByteArray &bytes)
    {
        return m_carpeta.escribir(QStringLiteral("imagenes/") + nombre, bytes);
    }

    pruebas::DatosMuestra m_muestra; // first in, last out: the windows go before the data
    // These references alias fields of the sample data, so tests read the recorded warnings and
    // questions and set the yes/no answer through short names.
    pruebas::CarpetaTemporal &m_carpeta = m_muestra.carpeta;
    QStringList &m_avisos = m_muestra.avisos;
    QStringList &m_preguntas = m_muestra.preguntas;
    bool &m_respuesta = m_muestra.capturas.respuesta;
    bool m_multiusuario = false;
    // The path returned by the image chooser. Empty stands for a cancelled dialog.
    QString m_elegida;
    std::unique_ptr<TFormComun> m_comun;
    std::unique_ptr<TFormModuloDatos> &m_datos = m_muestra.datos;
    // Declared after the sample data, so it is destroyed before the databases it shows.
    std::unique_ptr<QWidget> m_ventana;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Pictures

TEST_F(PruebasFormComun, LaImagenAnadidaSeGuardaReducidaYEnJpegSegunElModulo)
{
    // This JPEG is smaller than the 200-pixel limit. The expectations show it is stored with its
    // bytes unchanged.
    const QByteArray jpegPequena = Codificar(Imagen_Prueba(150, 100), "JPEG", 90);
    // mismosBytes marks the case whose stored bytes must equal the file.
    const struct {
        const char *caso;
        int modulo;
        bool reducir;
        QByteArray fichero;
        const char *nombre;
        QSize esperado;
        bool mismosBytes;
    } casos[] = {
        {"pet 1000x500 png", Funcion::Mascotas, true, Codificar(Imagen_Prueba(1000, 500), "PNG"), "a.png", {200, 100}, false},
        {"pet 300x301 bmp", Funcion::Mascotas, true, Codificar(Imagen_Prueba(300, 301), "BMP"), "b.bmp", {199, 200}, false},
        {"pet 150x100 jpeg", Funcion::Mascotas, true, jpegPequena, "c.jpg", {150, 100}, true},
        {"pet 1000x500 jpeg", Funcion::Mascotas, true, Codificar(Imagen_Prueba(1000, 500), "JPEG"), "d.jpg", {200, 100}, false},
        {"pet without reduction", Funcion::Mascotas, false, Codificar(Imagen_Prueba(1000, 500), "PNG"), "e.png", {1000, 500}, false},
        {"diary 400x400 png", Funcion::Diario, true, Codificar(Imagen_Prueba(400, 400), "PNG"), "f.png", {300, 300}, false},
        {"pictures module", Funcion::Fotos, true, Codificar(Imagen_Prueba(1000, 500), "PNG"), "g.png", {1000, 500}, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Both modules get the same reduce switch, and their limits differ (200 and 300), so the
        // expected size shows which limit applied.
        Opciones().ReducirImgMascotas = c.reducir;
        Opciones().NumaxPixelsImgMascotas = 200;
        Opciones().ReducirImgDiario = c.reducir;
        Opciones().NumaxPixelsImgDiario = 300;
        // The cases name a module number, and the matching window is opened so it becomes the
        // active function window the shared action works on.
        tFormModulo *v = c.modulo == Funcion::Mascotas ? static_cast<tFormModulo *>(abrir<TFormMascotas>())
            : c.modulo == Funcion::Diario              ? static_cast<tFormModulo *>(abrir<TFormBdPpal>())
                                                       : static_cast<tFormModulo *>(abrir<TFormFotos>());
        ASSERT_EQ(tFormMdi::Funcion_Activa(), v);
        const qint64 clave = Clave_Actual(*v->Dataset());
        ASSERT_GT(clave, 0);
        // The chooser hook returns this path when the add-picture action runs.
        m_elegida = escribirImagen(QString::fromLatin1(c.nombre), c.fichero);
        accion("AccNuevaImagen")->trigger();

        const QString tabla = c.modulo == Funcion::Mascotas ? QStringLiteral("BdMascotas") : QStringLiteral("BdPpal");
        // Pets store in BdMascotas, while the diary and the pictures module store in BdPpal.
        const QByteArray guardada = valor(QStringLiteral("select Imagen from %1 where Id = ?").arg(tabla), {clave}).toByteArray();
        ASSERT_TRUE(Es_Jpeg(guardada));
        QImage leida;
        ASSERT_TRUE(leida.loadFromData(guardada, "JPEG"));
        EXPECT_EQ(leida.size(), c.esperado);
        if (c.mismosBytes) {
            EXPECT_EQ(guardada, c.fichero);
        }
        // The module shows the stored picture.
        EXPECT_EQ(v->Dataset()->Campo(QStringLiteral("Imagen")).comoBytes(), guardada);
        // DirImagenes ends up as the folder of the chosen picture.
        EXPECT_EQ(Opciones().DirImagenes, m_carpeta.fichero(QStringLiteral("imagenes")));
        EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
    }
}

TEST_F(PruebasFormComun, UnFicheroQueNoEsImagenAvisaYNoTocaLaImagenGuardada)
{
    // The current record is seeded with a small JPEG first, so any change to it would show.
    auto *v = abrir<TFormMascotas>();
    const qint64 clave = Clave_Actual(*v->Dataset());
    const QByteArray anterior = Codificar(Imagen_Prueba(20, 10), "JPEG");
    ejecutar(QStringLiteral("update BdMascotas set Imagen = ? where Id = ?"), {anterior, clave});
    v->Dataset()->Refrescar();

    // The .png file holds plain text, so decoding it fails.
    m_elegida = escribirImagen(QStringLiteral("falsa.png"), "this is not a picture");
    accion("AccNuevaImagen")->trigger();
    EXPECT_TRUE(m_avisos.join('\n').contains(QStringLiteral("Error reading a picture"))) << m_avisos.join('\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("select Imagen from BdMascotas where Id = ?"), {clave}).toByteArray(), anterior);

    // Cancelling the dialog, or a file that is not there, changes nothing either.
    m_avisos.clear();
    // An empty path stands for a cancelled dialog, and a missing file comes second. Both must
    // leave the stored picture and produce no warning.
    for (const QString &elegida : {QString(), m_carpeta.fichero(QStringLiteral("no-existe.png"))}) {
        m_elegida = elegida;
        accion("AccNuevaImagen")->trigger();
        EXPECT_EQ(valor(QStringLiteral("select Imagen from BdMascotas where Id = ?"), {clave}).toByteArray(), anterior);
    }
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasFormComun, EliminarLaImagenPreguntaYSoloBorraConSi)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 clave = Clave_Actual(*v->Dataset());
    const QByteArray imagen = Codificar(Imagen_Prueba(20, 10), "JPEG");
    ejecutar(QStringLiteral("update BdMascotas set Imagen = ? where Id = ?"), {imagen, clave});
    v->Dataset()->Refrescar();
    // With a picture stored, the menu offers view, delete and print, but not add.
    EXPECT_EQ(activas("MenuImagen"), (QStringList{"AccVerImagen", "AccEliminarImagen", "AccImprimirImagen"}));

    m_respuesta = false;
    accion("AccEliminarImagen")->trigger();
    // A no answer still records the question once and leaves the picture as it was.
    ASSERT_EQ(m_preguntas, QStringList{"Do you want to delete the image from current record?"});
    EXPECT_EQ(valor(QStringLiteral("select Imagen from BdMascotas where Id = ?"), {clave}).toByteArray(), imagen);

    m_respuesta = true;
    accion("AccEliminarImagen")->trigger();
    EXPECT_TRUE(valor(QStringLiteral("select Imagen from BdMascotas where Id = ?"), {clave}).isNull());
    // After deletion the field is null, and the menu offers add in place of delete and print.
    EXPECT_EQ(activas("MenuImagen"), (QStringList{"AccVerImagen", "AccNuevaImagen"}));
}

TEST_F(PruebasFormComun, MostrarImagenDaAyudaYTamano)
{
    auto *v = abrir<TFormMascotas>();
    const qint64 clave = Clave_Actual(*v->Dataset());
    QLabel imagen, etiqueta;
    ejecutar(QStringLiteral("update BdMascotas set Imagen = null where Id = ?"), {clave});
    v->Dataset()->Refrescar();
    // The last argument is passed as true.
    TFormComun::Mostrar_Imagen(v->Dataset(), &imagen, &etiqueta, true);
    EXPECT_EQ(imagen.toolTip(), QStringLiteral("Image"));
    // With no picture stored, the tooltip is the plain caption and the size label shows 0 bytes.
    EXPECT_EQ(etiqueta.text(), QStringLiteral("Image size: 0 bytes"));

    const QByteArray bytes = Codificar(Imagen_Prueba(40, 30), "JPEG");
    ejecutar(QStringLiteral("update BdMascotas set Imagen = ? where Id = ?"), {bytes, clave});
    v->Dataset()->Refrescar();
    TFormComun::Mostrar_Imagen(v->Dataset(), &imagen, &etiqueta, true);
    // With a picture stored, the tooltip and the label both show its byte count, and the pixmap
    // has the picture's own 40x30 size.
    EXPECT_EQ(imagen.toolTip(), QStringLiteral("Image (%1 bytes)").arg(bytes.size()));
    EXPECT_EQ(etiqueta.text(), QStringLiteral("Image size: %1 bytes").arg(bytes.size()));
    EXPECT_EQ(imagen.pixmap().size(), QSize(40, 30));
}

// ---------------------------------------------------------------------------------------------
// Documents

TEST_F(PruebasFormComun, SinDocumentoElMenuSoloOfreceEditarYEditarEscribeElRegistro)
{
    auto *v = abrir<TFormMascotas>();
    // The menu depends on the window having a child named mDocRtf, which names the document field
    // too.
    auto *doc = new QTextEdit(v);
    doc->setObjectName(QStringLiteral("mDocRtf"));
    const qint64 clave = Clave_Actual(*v->Dataset());
    ejecutar(QStringLiteral("update BdMascotas set mDocRtf = null where Id = ?"), {clave});
    v->Dataset()->Refrescar();
    // With the document field null, only Edit is enabled.
    EXPECT_EQ(activas("MenuDocRtf"), QStringList{"AccEditarDocRtf"});
    EXPECT_EQ(accion("AccEditarDocRtf")->text(), QStringLiteral("Edit document"));

    int llamadas = 0;
    bool respuesta = true;
    // The hook checks mode 1, the field, a title that starts with the module name, and that the
    // dataset is out of navigation, i.e. already editing. It then writes an RTF value and returns
    // the test's answer.
    Servicios_Comun().AbrirProcesadorTextos = [&](int modo, tDataset *ds, const QString &campo, const QString &titulo, bool) {
        ++llamadas;
        EXPECT_EQ(modo, 1);
        EXPECT_EQ(campo, QStringLiteral("mDocRtf"));
        EXPECT_TRUE(titulo.startsWith(Nombre_Modulo(Funcion::Mascotas) + QStringLiteral(": "))) << titulo.toStdString();
        EXPECT_NE(ds->estado(), tEstadoDataset::Navegacion);
        ds->Campo(campo).fijarValor(QStringLiteral("{\\rtf1 Hello}"));
        return respuesta;
    };
    // Cancelled in the word processor: nothing is written.
    respuesta = false;
    // On a false return nothing is saved, and the dataset is back in navigation.
    accion("AccEditarDocRtf")->trigger();
    EXPECT_TRUE(valor(QStringLiteral("select mDocRtf from BdMascotas where Id = ?"), {clave}).isNull());
    EXPECT_EQ(v->Dataset()->estado(), tEstadoDataset::Navegacion);

    respuesta = true;
    accion("AccEditarDocRtf")->trigger();
    // Both triggers reached the word processor. Only the second, which returned true, saved the
    // RTF text.
    EXPECT_EQ(llamadas, 2);
    EXPECT_EQ(valor(QStringLiteral("select mDocRtf from BdMascotas where Id = ?"), {clave}).toString(),
              QStringLiteral("{\\rtf1 Hello}"));
    // With a document stored, the menu offers view, edit, delete and print.
    EXPECT_EQ(activas("MenuDocRtf"),
              (QStringList{"AccVerDocRtf", "AccEditarDocRtf", "AccEliminarDocRtf", "AccImprimirDocRtf"}));

    m_respuesta = false;
    // A no answer keeps the document. The yes answer below clears the field.
    accion("AccEliminarDocRtf")->trigger();
    EXPECT_FALSE(valor(QStringLiteral("select mDocRtf from BdMascotas where Id = ?"), {clave}).isNull());
    m_respuesta = true;
    accion("AccEliminarDocRtf")->trigger();
    EXPECT_EQ(m_preguntas.last(), QStringLiteral("Do you want to delete the document text?"));
    EXPECT_TRUE(valor(QStringLiteral("select mDocRtf from BdMascotas where Id = ?"), {clave}).isNull());
    EXPECT_TRUE(m_avisos.isEmpty()) << m_avisos.join('\n').toStdString();
}

TEST_F(PruebasFormComun, LosPermisosDelUsuarioLimitanElMenuDelDocumento)
{
    // In multi-user mode, the main window's services decide connection and rights, so both are
    // replaced with local values.
    fijarMultiusuario(true);
    tDerechos derechos;
    derechos.imprimir = true;
    Servicios_Principal().conectado = [] { return true; };
    Servicios_Principal().derechosUsuario = [&derechos] { return derechos; };
    auto *v = abrir<TFormMascotas>();
    (new QTextEdit(v))->setObjectName(QStringLiteral("mDocRtf"));
    ejecutar(QStringLiteral("update BdMascotas set mDocRtf = 'x' where Id = ?"), {Clave_Actual(*v->Dataset())});
    v->Dataset()->Refrescar();
    // With print rights only, only Print is enabled, even with a document stored.
    EXPECT_EQ(activas("MenuDocRtf"), QStringList{"AccImprimirDocRtf"});
    // The rights are read each time the menu opens, so changing the local struct changes the next
    // result.
    derechos.modificar = true;
    derechos.imprimir = false;
    EXPECT_EQ(activas("MenuDocRtf"), (QStringList{"AccVerDocRtf", "AccEditarDocRtf", "AccEliminarDocRtf"}));
}

// ---------------------------------------------------------------------------------------------
// Spreadsheets

TEST_F(PruebasFormComun, UnaHojaAnadidaDesdeFotosSeGuardaBajoElDiarioYSeVeDesdeElDiario)
{
    // The spreadsheet actions need a child named cxSSBook in the active window.
    auto *fotos = abrir<TFormFotos>();
    (new QWidget(fotos))->setObjectName(QStringLiteral("cxSSBook"));
    const qint64 clave = Clave_Actual(*fotos->Dataset());
    ASSERT_GT(clave, 0);
    // All blobs are cleared first, so the window has no spreadsheet and only Edit is offered.
    ejecutar(QStringLiteral("delete from BdBlobs"));
    EXPECT_EQ(activas("MenuHojaCalc"), QStringList{"AccEditarHojaCalc"});

    QList<tParametrosHojaCalc> llamadas;
    // The editor hook records its parameters and inserts a blob under the function and record it
    // was given, which stands in for a saved workbook.
    Servicios_Comun().editarHojaCalc = [&](const tParametrosHojaCalc &p) {
        llamadas << p;
        ejecutar(QStringLiteral("insert into BdBlobs (TipoBlob, pFuncion, pRegistro, sNombre, Blob) values (2, ?, ?, '', ?)"),
                 {p.funcion, p.registro, QByteArray("PK-workbook")});
        return true;
    };
    // Both refresh flags are cleared first, so the test can see which one the edit sets.
    m_datos->fRefrescarDiario = m_datos->fRefrescarFotos = false;
    accion("AccEditarHojaCalc")->trigger();
    ASSERT_EQ(llamadas.size(), 1);
    EXPECT_EQ(llamadas[0].modo, 2) << "no spreadsheet yet: a new one";
    // Even from the Pictures window, the spreadsheet is saved under the diary function and the
    // same record key.
    EXPECT_EQ(llamadas[0].funcion, Funcion::Diario);
    EXPECT_EQ(llamadas[0].registro, clave);
    EXPECT_EQ(llamadas[0].tabla, m_datos->TblBlobs);
    // The diary is marked for refresh and Pictures is not.
    EXPECT_TRUE(m_datos->fRefrescarDiario);
    EXPECT_FALSE(m_datos->fRefrescarFotos);
    // The count query's pFuncion = 2 matches the row the hook inserted with p.funcion, which was
    // Funcion::Diario.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdBlobs where TipoBlob = 2 and pFuncion = 2 and pRegistro = ?"), {clave}), 1);

    // The Diary finds it for the same entry, and its editor opens it (mode 1).
    auto *diario = abrir<TFormBdPpal>();
    (new QWidget(diario))->setObjectName(QStringLiteral("cxSSBook"));
    // Localizar_Clave moves the diary to the same key, so Existe_Blob looks for the spreadsheet of
    // that entry.
    ASSERT_TRUE(diario->Dataset()->Localizar_Clave(clave));
    EXPECT_TRUE(m_comun->Existe_Blob(TipoBlobHojaCalc, diario->Dataset()));
    EXPECT_EQ(activas("MenuHojaCalc"),
              (QStringList{"AccVerHojaCalc", "AccEditarHojaCalc", "AccEliminarHojaCalc", "AccImprimirHojaCalc"}));
    Servicios_Comun().editarHojaCalc = [&](const tParametrosHojaCalc &p) {
        llamadas << p;
        return false;
    };
    // Now that a spreadsheet exists, the editor is called with mode 1. The false return saves
    // nothing.
    accion("AccEditarHojaCalc")->trigger();
    ASSERT_EQ(llamadas.size(), 2);
    EXPECT_EQ(llamadas[1].modo, 1);

    // Deleting it: asked first; the Pictures window is marked for refresh.
    m_datos->fRefrescarDiario = m_datos->fRefrescarFotos = false;
    m_respuesta = false;
    // A no answer still asks but keeps the blob.
    accion("AccEliminarHojaCalc")->trigger();
    EXPECT_EQ(m_preguntas.last(), QStringLiteral("Do you want to delete the spreadsheet?"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdBlobs")), 1);
    m_respuesta = true;
    accion("AccEliminarHojaCalc")->trigger();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdBlobs")), 0);
    // Deleting from the diary marks the Pictures window for refresh.
    EXPECT_TRUE(m_datos->fRefrescarFotos);
    EXPECT_FALSE(m_comun->Existe_Blob(TipoBlobHojaCalc, diario->Dataset()));

    // A spreadsheet that is not there: nothing changes and nothing is marked.
    m_datos->fRefrescarFotos = false;
    // A second delete finds no blob and leaves the flag as it was.
    accion("AccEliminarHojaCalc")->trigger();
    EXPECT_FALSE(m_datos->fRefrescarFotos);
}

TEST_F(PruebasFormComun, SinEditorDeHojasSeAvisaYSinLibroNoSeHaceNada)
{
    // The Agenda window starts without a cxSSBook child, so the action returns before it looks for
    // an editor.
    auto *v = abrir<TFormAgenda>(); // a function window without a workbook
    Servicios_Comun().editarHojaCalc = nullptr;
    accion("AccEditarHojaCalc")->trigger();
    EXPECT_TRUE(m_avisos.isEmpty()) << "a window without a workbook does nothing";
    (new QWidget(v))->setObjectName(QStringLiteral("cxSSBook"));
    accion("AccEditarHojaCalc")->trigger();
    // With a workbook but no editor service, one warning is shown.
    EXPECT_EQ(m_avisos, QStringList{"The spreadsheet editor is not available."});
    // A second request while the editor is open returns at once.
    int llamadas = 0;
    Servicios_Comun().editarHojaCalc = [&](const tParametrosHojaCalc &) { return ++llamadas, false; };
    // While hojaCalcAbierta reports an open editor, a new request returns before calling
    // editarHojaCalc.
    Servicios_Comun().hojaCalcAbierta = [] { return true; };
    accion("AccEditarHojaCalc")->trigger();
    EXPECT_EQ(llamadas, 0);
}

// ---------------------------------------------------------------------------------------------
// Record actions

TEST_F(PruebasFormComun, LasAccionesComunesSiguenAlNumeroDeRegistrosYALosDerechos)
{
    // These actions need at least one record. Create needs none.
    const char *conRegistros[] = {"AccCopiar", "AccEliminar", "AccBorrarDisponibles", "AccEditar", "AccInformes",
                                  "AccLocalizar", "AccBuscar"};
    auto *v = abrir<TFormMascotas>();
    EXPECT_TRUE(accion("AccCrear")->isEnabled());
    for (const char *n : conRegistros)
        EXPECT_TRUE(accion(n)->isEnabled()) << n;
    EXPECT_FALSE(accion("AccRepBuscar")->isEnabled()) << "nothing searched yet";

    auto *filtro = v->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo"));
    // A name that matches nothing empties the list, so every action in conRegistros turns off.
    QTest::keyClicks(filtro, QStringLiteral("zzzz-nadie"));
    v->Aplicar_Filtro_Nombre();
    EXPECT_TRUE(accion("AccCrear")->isEnabled());
    for (const char *n : conRegistros)
        EXPECT_FALSE(accion(n)->isEnabled()) << n;

    // A multi-user install: the rights of the user; without a connection none at all.
    QTest::mouseClick(v->findChild<QToolButton *>(QStringLiteral("BtnSupFiltroCampo")), Qt::LeftButton);
    m_ventana.reset();
    fijarMultiusuario(true);
    bool conectado = true;
    tDerechos derechos;
    derechos.imprimir = true;
    Servicios_Principal().conectado = [&conectado] { return conectado; };
    Servicios_Principal().derechosUsuario = [&derechos] { return derechos; };
    auto *w = abrir<TFormMascotas>();
    // With print rights only, the create and modify actions are off, both the shared ones and the
    // window's own actions of the same names when they exist.
    for (const char *n : {"AccCrear", "AccCopiar", "AccEliminar", "AccBorrarDisponibles", "AccEditar"}) {
        EXPECT_FALSE(accion(n)->isEnabled()) << n;
        if (QAction *propia = w->findChild<QAction *>(QString::fromLatin1(n))) {
            EXPECT_FALSE(propia->isEnabled()) << n;
        }
    }
    // Reports and search stay on because they only read.
    EXPECT_TRUE(accion("AccInformes")->isEnabled());
    EXPECT_TRUE(accion("AccBuscar")->isEnabled());
    conectado = false;
    // Losing the connection takes effect when the actions are recomputed. ActivarAcciones(-1)
    // forces that, and then even Create and Reports are off.
    w->ActivarAcciones(-1);
    for (const char *n : {"AccCrear", "AccInformes"})
        EXPECT_FALSE(accion(n)->isEnabled()) << n;
}

TEST_F(PruebasFormComun, BorrarDisponiblesPreguntaYBorraSoloLoQueMuestraLaRejilla)
{
    auto *v = abrir<TFormMascotas>();
    // The names are read straight from the table in Id order, so the filter and the survivors can
    // be checked against them.
    const QStringList todas = [this] {
        QStringList r;
        for (const auto &f : m_datos->DbBds()->ejecutar(QStringLiteral("select sNombre from BdMascotas order by Id")).filas)
            r << f.value(0).toString();
        return r;
    }();
    ASSERT_GE(todas.size(), 2);
    const QString elegida = todas.first();
    QTest::keyClicks(v->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo")), elegida);
    v->Aplicar_Filtro_Nombre();
    // At least one record is shown and not all of them, so the deletion must spare some.
    const qint64 mostradas = v->Num_Registros_Disponibles();
    ASSERT_GE(mostradas, 1);
    ASSERT_LT(mostradas, todas.size());

    m_respuesta = false;
    // A no answer asks, then deletes nothing.
    accion("AccBorrarDisponibles")->trigger();
    EXPECT_FALSE(m_preguntas.isEmpty());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas")), todas.size());

    m_preguntas.clear();
    m_respuesta = true;
    accion("AccBorrarDisponibles")->trigger();
    EXPECT_FALSE(m_preguntas.isEmpty());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas")), todas.size() - mostradas);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas where sNombre = ?"), {elegida}), 0);
    // The filter matches names containing the text without regard to case. Only names without it
    // must survive, each once.
    for (const QString &n : todas)
        if (!n.contains(elegida, Qt::CaseInsensitive)) {
            EXPECT_EQ(contar(QStringLiteral("select count(*) from BdMascotas where sNombre = ?"), {n}), 1) << n.toStdString();
        }
    // After the deletion the record panel shows 0, Edit turns off and Create stays on.
    EXPECT_EQ(v->findChild<QLabel *>(QStringLiteral("PanelNumReg"))->text(), QStringLiteral("0"));
    EXPECT_FALSE(accion("AccEditar")->isEnabled());
    EXPECT_TRUE(accion("AccCrear")->isEnabled());
}

TEST_F(PruebasFormComun, LasTeclasDeBusquedaLleganDesdeLaVentanaDeFuncion)
{
    auto *v = abrir<TFormMascotas>();
    QStringList buscadas;
    QString texto;
    // The search hook checks that it receives the window's dataset and its grid, logs search or
    // repeat, and sets the text that textoBusqueda then reports, making repeat possible.
    Servicios_Comun().buscarTexto = [&](tDataset &ds, QAbstractItemView *grid, bool repetir) {
        EXPECT_EQ(&ds, v->Dataset());
        EXPECT_NE(grid, nullptr);
        buscadas << (repetir ? QStringLiteral("repeat") : QStringLiteral("search"));
        texto = QStringLiteral("rex");
    };
    Servicios_Comun().textoBusqueda = [&texto] { return texto; };
    qint64 localizada = 0;
    // Locate is asked for the sNombre field and returns the key held in localizada.
    Servicios_Comun().localizarRegistro = [&](const QString &campo, const QString &, const QString &, const QString &) {
        EXPECT_EQ(campo, QStringLiteral("sNombre"));
        return localizada;
    };
    QWidget *foco = v->findChild<QAbstractItemView *>(QStringLiteral("cxGrid"));
    // The keys are sent to the grid, so the test shows they reach the shared actions from a child
    // of the function window.
    foco->setFocus();
    // Ctrl+R before any search does nothing.
    QTest::keyClick(foco, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(buscadas.isEmpty()) << "repeat needs a search first";
    QTest::keyClick(foco, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(buscadas, QStringList{"search"});
    // A first search enables Repeat, because the search text is no longer empty.
    EXPECT_TRUE(accion("AccRepBuscar")->isEnabled());
    QTest::keyClick(foco, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(buscadas, (QStringList{"search", "repeat"}));

    // Locate: the chosen record becomes the current one.
    tDataset *ds = v->Dataset();
    ds->Ultimo();
    const qint64 ultima = Clave_Actual(*ds);
    ds->Primero();
    // The key returned by locate is the last record's, while the dataset sits on the first, so
    // moving to it proves locate changed the current record.
    localizada = ultima;
    QTest::keyClick(foco, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Clave_Actual(*ds), ultima);

    // A window whose keys are already forwarded is told so, and keeps working.
    m_comun->Instalar_Teclas_Comunes(v, true);
    EXPECT_EQ(m_avisos, QStringList{"Form.OnKeyUp asignado"});
    // Passing false removes the forwarding, so the next Ctrl+F does not reach the search hook.
    m_comun->Instalar_Teclas_Comunes(v, false);
    QTest::keyClick(foco, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(buscadas.size(), 2) << "keys are no longer forwarded";
    m_ventana.reset(); // closing asks the search hooks, which use this case's locals
}

TEST_F(PruebasFormComun, BuscarSinRegistrosAvisaYNoBusca)
{
    auto *v = abrir<TFormMascotas>();
    int llamadas = 0;
    Servicios_Comun().buscarTexto = [&](tDataset &, QAbstractItemView *, bool) { ++llamadas; };
    QTest::keyClicks(v->findChild<QLineEdit *>(QStringLiteral("edFiltroCampo")), QStringLiteral("zzzz-nadie"));
    v->Aplicar_Filtro_Nombre();
    // A search message on an empty list shows a warning and does not call buscarTexto.
    v->Recibir_Mensaje(MensajeComun::Buscar, 0);
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(m_avisos, QStringList{"The database has not available records"});
}

TEST_F(PruebasFormComun, CancelarLosFiltrosGlobalesPreguntaDesde2000Registros)
{
    // The pets window is used with its own filter-cancel buttons.
    auto *v = abrir<TFormMascotas>();
    // Exactly two visible filter-cancel buttons make both global filters active.
    QList<QWidget *> botones;
    for (QWidget *w : v->findChildren<QWidget *>())
        if (w->objectName().startsWith(QLatin1String("BtnSupFiltro")))
            botones << w;
    ASSERT_GE(botones.size(), 2);
    // Only the first two buttons stay visible, so exactly two global filters count as active.
    for (QWidget *w : botones)
        w->setVisible(botones.indexOf(w) < 2);
    QWidget *otro = botones[1];
    const qint64 actuales = contar(QStringLiteral("select count(*) from BdMascotas"));
    {
        tTransaccionBd t(*m_datos->DbBds());
        // Enough rows are added to reach 1999 in one transaction. The loop adds none if there are
        // already that many.
        for (qint64 i = actuales; i < 1999; ++i)
            ejecutar(QStringLiteral("insert into BdMascotas (sNombre) values (?)"), {QStringLiteral("Extra %1").arg(i)});
        t.confirmar();
    }
    m_respuesta = false;
    // With 1999 records, the filters are cancelled without a question.
    EXPECT_TRUE(v->Cancelar_Filtros_Globales(false, false));
    EXPECT_TRUE(m_preguntas.isEmpty()) << "1999 records: no question";
    ejecutar(QStringLiteral("insert into BdMascotas (sNombre) values ('Extra last')"));
    // At 2000 records a question is asked, and the no answer makes the call return false.
    EXPECT_FALSE(v->Cancelar_Filtros_Globales(false, false));
    ASSERT_EQ(m_preguntas.size(), 1);
    EXPECT_TRUE(m_preguntas[0].startsWith(QStringLiteral("The database contains 2000 records."))) << m_preguntas[0].toStdString();
    // When both flags are true, the question is skipped and the call returns true.
    EXPECT_TRUE(v->Cancelar_Filtros_Globales(true, true)) << "skip: no question";
    otro->hide();
    // With one filter left visible, no question is asked at any count.
    EXPECT_TRUE(v->Cancelar_Filtros_Globales(false, false)) << "one filter: no question";
    EXPECT_EQ(m_preguntas.size(), 1);
}

TEST_F(PruebasFormComun, RefrescarUnModuloSoloAtiendeASuNumero)
{
    auto *v = abrir<TFormMascotas>();
    tDataset *ds = v->Dataset();
    // The count is taken before the insert, so a refresh would show one more record.
    const int antes = ds->Num_Registros();
    ejecutar(QStringLiteral("insert into BdMascotas (sNombre) values ('Nueva')"));
    QWidget principal;
    principal.setObjectName(QStringLiteral("FormPrincipal"));
    // Without the main window being the active one, and for another module: nothing.
    v->Recibir_Mensaje(MensajeComun::RefrescarQuery, Funcion::Mascotas);
    v->Recibir_Mensaje(MensajeComun::RefrescarQuery, Funcion::Diario);
    EXPECT_EQ(ds->Num_Registros(), antes);
}

TEST_F(PruebasFormComun, CerrarDesdeLaAccionComunCierraLaVentanaActiva)
{
    auto *v = abrir<TFormMascotas>();
    ASSERT_TRUE(v->isVisible());
    // The shared close action closes the active function window, which is no longer active
    // afterwards.
    accion("AccCerrarFuncion")->trigger();
    EXPECT_FALSE(v->isVisible());
    EXPECT_NE(tFormMdi::Funcion_Activa(), v);
    // With no active function window the shared actions do nothing.
    accion("AccEditar")->trigger();
    accion("AccBorrarDisponibles")->trigger();
    EXPECT_TRUE(m_preguntas.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Toolbars, tabs, memo menu, styles

TEST_F(PruebasFormComun, VerBarrasMuestraYCambiaLasBarrasDeLaVentana)
{
    auto *v = abrir<TFormMascotas>();
    // The toolbar view actions are recomputed for the active window: a toolbar the window lacks is
    // hidden and present ones are checked.
    m_comun->Actualizar_Ver_Barras();
    EXPECT_TRUE(accion("AccVerBarraTitulo")->isVisible());
    EXPECT_TRUE(accion("AccVerBarraTitulo")->isChecked());
    EXPECT_FALSE(accion("AccVerBarraGrupos")->isVisible()) << "the pets window has no groups toolbar";
    EXPECT_EQ(accion("AccVerBarraTitulo")->text(), QStringLiteral("Title toolbar"));
    // Each trigger toggles the filters toolbar and its check mark. Two triggers bring it back.
    accion("AccVerBarraFiltros")->trigger();
    EXPECT_TRUE(v->findChild<QWidget *>(QStringLiteral("dxBarFiltros"))->isHidden());
    EXPECT_FALSE(accion("AccVerBarraFiltros")->isChecked());
    accion("AccVerBarraFiltros")->trigger();
    EXPECT_FALSE(v->findChild<QWidget *>(QStringLiteral("dxBarFiltros"))->isHidden());
}

TEST_F(PruebasFormComun, MenusYTextosTraducidos)
{
    QStringList edicion;
    // A separator is written as "|" and a submenu by its menu's name, so the whole layout of the
    // Edit menu is compared at once.
    for (QAction *a : m_comun->Menu(QStringLiteral("MenuEdicion"))->actions())
        edicion << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->objectName() : a->objectName());
    EXPECT_EQ(edicion, (QStringList{"AccEditar", "AccCrear", "AccCopiar", "|", "AccEliminar", "AccBorrarDisponibles",
                                    "|", "AccInformes", "|", "OpcVerBarras", "|", "AccCerrarFuncion"}));
    EXPECT_EQ(accion("AccLocalizar")->text(), QStringLiteral("&Locate a record"));
    EXPECT_EQ(accion("AccLocalizar")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(accion("AccCopiar")->shortcut(), QKeySequence(QStringLiteral("Alt+Ins")));
    EXPECT_EQ(accion("AccEditar")->text(), QStringLiteral("Edit record"));
    // A module window's report action takes the shared caption.
    auto *v = abrir<TFormMascotas>();
    // The window's own report action takes the shared caption once the window is open.
    EXPECT_EQ(v->findChild<QAction *>(QStringLiteral("AccInformes"))->text(), QStringLiteral("Show report"));
    EXPECT_EQ(Servicios_Principal().accionComun(QStringLiteral("AccBuscar")), accion("AccBuscar"));
    // The old name AccVerImagenes resolves to the shared AccVerImagen.
    EXPECT_EQ(Servicios_Principal().accionComun(QStringLiteral("AccVerImagenes")), accion("AccVerImagen"));
    // There are eight built-in print styles, and the last is Letter Landscape.
    EXPECT_EQ(m_comun->Estilos_Impresion().size(), 8);
    EXPECT_EQ(m_comun->Estilos_Impresion()[7].titulo, QStringLiteral("Letter Landscape"));
}

TEST_F(PruebasFormComun, LosEstilosDeImpresionSeGuardanAlCerrar)
{
    // Destroying TFormComun writes the styles file, which is then read back.
    m_comun.reset();
    QList<tEstiloImpresion> leidos;
    ASSERT_TRUE(Leer_Estilos_Impresion(Fichero_Estilos_Impresion(), leidos));
    EXPECT_EQ(leidos.size(), 8);
    EXPECT_EQ(leidos[0].titulo, QStringLiteral("A4 Portrait"));
    // A damaged file at start: the built-in styles stay.
    QFile f(Fichero_Estilos_Impresion());
    // The file is overwritten with bytes that are not a styles file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    m_comun = std::make_unique<TFormComun>();
    // A new TFormComun reads the damaged file and still offers the eight built-in styles.
    EXPECT_EQ(m_comun->Estilos_Impresion().size(), 8);
}

TEST_F(PruebasFormComun, TabsDeInformacionMarcanContenidoYCambianAlQueLoTiene)
{
    auto *v = abrir<TFormMascotas>();
    // The tab widget is named pcInfo, and its pages are named like the information tabs so that
    // marking works on them.
    auto *pc = new QTabWidget(v);
    pc->setObjectName(QStringLiteral("pcInfo"));
    QWidget *tabs[4];
    const char *nombres[] = {"tsNotas", "tsDocRtf", "tsHojaCalc", "tsImagen"};
    for (int i = 0; i < 4; ++i) {
        tabs[i] = new QWidget;
        tabs[i]->setObjectName(QString::fromLatin1(nombres[i]));
        pc->addTab(tabs[i], QString::fromLatin1(nombres[i]));
    }
    pc->show();
    const qint64 clave = Clave_Actual(*v->Dataset());
    // Only the notes field has content. The document and picture are null, and all blobs are
    // removed.
    ejecutar(QStringLiteral("update BdMascotas set mNotas = 'notes', mDocRtf = null, Imagen = null where Id = ?"), {clave});
    ejecutar(QStringLiteral("delete from BdBlobs"));
    v->Dataset()->Refrescar();
    m_comun->Marcar_Tab_Info(v->Dataset(), tabs[0], QStringLiteral("mNotas"));
    m_comun->Marcar_Tab_Info(v->Dataset(), tabs[1], QStringLiteral("mDocRtf"));
    // An empty field name is passed for the spreadsheet tab, and with no blobs it stays unmarked
    // too.
    m_comun->Marcar_Tab_Info(v->Dataset(), tabs[2], QString());
    m_comun->Marcar_Tab_Info(v->Dataset(), tabs[3], QStringLiteral("Imagen"));
    // Marca_Tab gives 0 for a tab with content and -1 for an empty one. The marked tab also gets
    // an icon.
    EXPECT_EQ(TFormComun::Marca_Tab(tabs[0]), 0);
    EXPECT_EQ(TFormComun::Marca_Tab(tabs[1]), -1);
    EXPECT_EQ(TFormComun::Marca_Tab(tabs[2]), -1);
    EXPECT_EQ(TFormComun::Marca_Tab(tabs[3]), -1);
    EXPECT_FALSE(pc->tabIcon(0).isNull());
    // A field that does not exist leaves the tab as it is.
    m_comun->Marcar_Tab_Info(v->Dataset(), tabs[0], QStringLiteral("NoSuchField"));
    EXPECT_EQ(TFormComun::Marca_Tab(tabs[0]), 0);

    pc->setCurrentIndex(1);
    Opciones().CambiarVentanaInfo = false;
    // With CambiarVentanaInfo off, the current tab stays. With it on, the view moves to the first
    // tab that has content, index 0.
    m_comun->Cambiar_Tab_Info(v->Dataset(), pc);
    EXPECT_EQ(pc->currentIndex(), 1);
    Opciones().CambiarVentanaInfo = true;
    m_comun->Cambiar_Tab_Info(v->Dataset(), pc);
    EXPECT_EQ(pc->currentIndex(), 0);
}

TEST_F(PruebasFormComun, EliminarDelMenuMemoQuitaElSaltoDeLineaEntero)
{
    QWidget ventana;
    auto *memo = new QPlainTextEdit(&ventana);
    memo->setPlainText(QStringLiteral("ab\ncd"));
    ventana.show();
    QTextCursor c = memo->textCursor();
    // Position 2 is just before the line feed of "ab\ncd", so deleting removes that one character.
    c.setPosition(2);
    memo->setTextCursor(c);
    m_comun->Abrir_Menu_Memo(memo, QPoint(5, 5));
    QMenu *menu = m_comun->Menu(QStringLiteral("dxMenuMemo"));
    auto *eliminar = menu->findChild<QAction *>(QStringLiteral("OpcMemoEliminar"));
    ASSERT_TRUE(eliminar->isEnabled());
    // Cut is off because nothing is selected.
    EXPECT_FALSE(menu->findChild<QAction *>(QStringLiteral("OpcMemoCortar"))->isEnabled()) << "no selection";
    eliminar->trigger();
    menu->hide();
    // The line feed is gone and the two lines join into "abcd".
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abcd"));

    // A read-only memo is not changed.
    memo->setReadOnly(true);
    m_comun->Abrir_Menu_Memo(memo, QPoint(5, 5));
    // Opening the menu on a read-only memo disables delete, so triggering it changes nothing.
    EXPECT_FALSE(eliminar->isEnabled());
    eliminar->trigger();
    menu->hide();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abcd"));
}

TEST_F(PruebasFormComun, ConfirmarBorradoSoloPreguntaConElAjuste)
{
    // With the confirm option off, the call returns true and asks no question.
    Opciones().ConfirmarBorrar = false;
    EXPECT_TRUE(m_comun->Confirmar_Borrado(QStringLiteral("Rex")));
    EXPECT_TRUE(m_preguntas.isEmpty());
    Opciones().ConfirmarBorrar = true;
    m_respuesta = false;
    EXPECT_FALSE(m_comun->Confirmar_Borrado(QStringLiteral("Rex")));
    ASSERT_EQ(m_preguntas.size(), 1);
    // The question quotes the record name.
    EXPECT_TRUE(m_preguntas[0].contains(QStringLiteral("\"Rex\"")));
}

TEST_F(PruebasFormComun, TabsDeInformacionSeMuestranSegunLosAjustes)
{
    QWidget ventana;
    auto *pc = new QTabWidget(&ventana);
    for (const char *n : {"tsNotas", "tsDocRtf", "tsUltima"}) {
        auto *tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(n));
        pc->addTab(tab, QString::fromLatin1(n));
    }
    pc->setCurrentIndex(1);
    // The tabs are prepared with the option to show information tabs turned off.
    Opciones().VerTabsInfo = false;
    // Not shown yet: nothing is done.
    m_comun->Preparar_Tabs_Info(pc, true);
    EXPECT_TRUE(pc->isTabVisible(0));
    ventana.show();
    m_comun->Preparar_Tabs_Info(pc, true);
    // With the option off, the information tabs are hidden. The last tab is hidden because it
    // holds no controls. The current index stays at 1.
    EXPECT_FALSE(pc->isTabVisible(0));
    EXPECT_FALSE(pc->isTabVisible(1));
    EXPECT_FALSE(pc->isTabVisible(2)) << "the last tab holds no controls";
    EXPECT_EQ(pc->currentIndex(), 1);
    // Giving the last tab a control lets it show once the option is on.
    new QLabel(pc->widget(2));
    Opciones().VerTabsInfo = true;
    m_comun->Preparar_Tabs_Info(pc, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pc->isTabVisible(i)) << i;
    EXPECT_TRUE(pc->isVisible());
}

TEST_F(PruebasFormComun, AnchoYAltoDeLosControlesDeInformacion)
{
    QWidget pagina;
    pagina.resize(400, 300);
    auto *memo = new QPlainTextEdit(&pagina);
    memo->setGeometry(20, 30, 50, 50);
    auto *otro = new QLabel(&pagina);
    otro->setGeometry(20, 30, 50, 50);
    // The page is 400x300 and the control sits at 20,30. Room is 400-20-10=370 wide and, in the
    // expected values, 300-30=270 tall.
    const struct { int tag; int ancho; int alto; } casos[] = {
        {0, 370, 270},    // no tag: the page's width minus the left position minus 10
        {100, 100, 270},  // a smaller positive tag: its width; the height grows past the tag
        {500, 370, 50},   // a tag past the room: the room; the height stays
    };
    for (const auto &c : casos) {
        otro->setGeometry(20, 30, 50, 50);
        otro->setProperty("Tag", c.tag);
        TFormComun::Ajustar_Ancho_Info(&pagina, otro);
        TFormComun::Ajustar_Alto_Info(&pagina, otro);
        EXPECT_EQ(otro->width(), c.ancho) << c.tag;
        EXPECT_EQ(otro->height(), c.alto) << c.tag;
    }
    // A plain-text memo ignores its Tag and fills the room.
    memo->setProperty("Tag", 100);
    TFormComun::Ajustar_Ancho_Info(&pagina, memo);
    TFormComun::Ajustar_Alto_Info(&pagina, memo);
    EXPECT_EQ(memo->size(), QSize(370, 270)) << "a memo ignores its tag";
    // The widget's maximum width caps the result, so 200 wins over the room of 370.
    memo->setMaximumWidth(200);
    TFormComun::Ajustar_Ancho_Info(&pagina, memo);
    EXPECT_EQ(memo->width(), 200);
}

TEST_F(PruebasFormComun, ElAsideroQuedaEnLaEsquinaAlCambiarDeTamano)
{
    QWidget panel;
    panel.resize(200, 100);
    // Poner_Grip adds a 16x16 label named ImgGripEd near the bottom right corner.
    m_comun->Poner_Grip(&panel);
    auto *grip = panel.findChild<QLabel *>(QStringLiteral("ImgGripEd"));
    ASSERT_NE(grip, nullptr);
    // The grip sits 17 pixels in from the right and bottom edges: 200-17=183 and 100-17=83.
    EXPECT_EQ(grip->geometry(), QRect(183, 83, 16, 16));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.resize(300, 250);
    // After the panel grows to 300x250, the grip moves to 283,233 and keeps its size.
    EXPECT_EQ(grip->geometry(), QRect(283, 233, 16, 16));
}

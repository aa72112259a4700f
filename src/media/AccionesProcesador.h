#pragma once
// The word processor's toolbars and their actions on one text control: edit tools, view (zoom),
// links, tables, paragraph styles, text attributes, font, paragraph (alignment, lists, indent)
// and bookmarks.  The full window shows all of them; the in-place toolbar of record dialogs
// shows a few of the same actions.  The enabled and checked states follow the caret, the
// selection, the undo stack and the read-only state.

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>

class QAction;
class QActionGroup;
class QColor;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QWidget;

namespace vandolin {

// The toolbars in the order of the settings block; the first ("File") belongs to the window.
enum class tBarraHerramientas {
    Archivo, Edicion, Ver, Vinculos, Tabla, EstilosParrafo, Atributos, Fuente, Parrafo, Marcadores
};
// "File", "Edit Tools", "View", "Links", "Table", "ParStyles", "Text Attributes", "Font Style",
// "Paragraph", "Bookmarks".
QString Nombre_Barra_Procesador(tBarraHerramientas barra);

class tAccionesProcesador : public QObject
{
    Q_OBJECT

public:
    // The actions live as long as `propietario`; they act on `editor`.
    tAccionesProcesador(QTextEdit *editor, QWidget *propietario);

    // What the actions ask of the user; tests replace them.  An empty answer cancels.
    std::function<QString(const QString &pregunta, const QString &inicial)> pedirTexto;
    std::function<QColor(const QColor &inicial)> elegirColor;
    // Rows and columns of a new table; an empty size cancels.
    std::function<QSize()> pedirTabla;
    // Runs after a change of heading levels (the window renumbers the outline).
    std::function<void()> alCambiarTitulos;

    // Builds one of the toolbars (not "File") with its objectName "Tb..." and title.
    QToolBar *Crear_Barra(tBarraHerramientas barra, QWidget *padre);
    QAction *Accion(const QString &nombre) const;
    QComboBox *Estilos() const { return m_estilos; }

    void Fijar_Solo_Lectura(bool soloLectura);
    // Enabled and checked states from the caret, the selection and the undo stack.
    void Actualizar();

private:
    QAction *crear(const char *nombre, const QString &texto, const QString &pista, std::function<void()> hacer,
                   bool marcable = false);
    void crearAcciones();
    void formato(const std::function<void(QTextCharFormat &)> &cambio);
    void alinear(Qt::Alignment alineacion);
    void lista(int estilo);
    void sangrar(int pasos);
    void fijarEstiloParrafo(int nivel);
    void insertarVinculo();
    void quitarVinculo();
    void insertarTabla();
    void insertarMarcador();
    void irAMarcador();
    void color(bool fondo);

    QPointer<QTextEdit> m_editor;
    QWidget *m_propietario;
    bool m_soloLectura = false;
    bool m_deshacer = false, m_rehacer = false;
    QList<QAction *> m_acciones;
    QActionGroup *m_alineacion = nullptr;
    QComboBox *m_estilos = nullptr;
    QFontComboBox *m_fuente = nullptr;
    QComboBox *m_tamano = nullptr;
};

} // namespace vandolin

#pragma once
// The memo viewer: one memo field of the current record in a large window of its own, with text
// search and printing.  When the record is being edited the viewer is an editor too: a change
// made there goes back into the memo control that opened it when the viewer closes.
//
// Memo controls (QPlainTextEdit or QTextEdit) name their data with two dynamic properties:
// "dataSource" (the tDataSource, as a QObject pointer) and "dataField" (the memo field).

#include "media/QRepPreview.h"
#include "shell/FormBase.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;

namespace vandolin {

class tDataSource;

inline constexpr char PROP_DATA_SOURCE[] = "dataSource";
inline constexpr char PROP_DATA_FIELD[] = "dataField";
// Set on a memo control by the memo menu's maximise command while it fires the double click:
// a maximise request for that control alone.
inline constexpr char PROP_MAXIMIZAR_FORZADO_MEMO[] = "fMaximizarForzado";

// The program-wide maximise request: set by a memo menu's maximise command while it fires the
// memo's double click, cleared by the viewer once it has shown and when it closes.
bool &Peticion_Maximizar_Memo();
// The maximise command of the common memo menu, whose caption reads "&Restore" while a viewer is
// open (none until the menu registers it).
void Registrar_Accion_Maximizar_Memo(QAction *accion);

// The printed lines of a memo: one per line of its text, a line's closing CR LF left out.
QStringList Lineas_Memo_Impresion(const QString &texto);

// The find dialog of the viewer (search downwards, whole word and match case).
class tDialogoBuscar : public QDialog
{
    Q_OBJECT
public:
    explicit tDialogoBuscar(QWidget *padre);
    QString Texto() const;
    void Fijar_Texto(const QString &texto);
    bool Palabra_Completa() const;
    bool Mayusculas() const;

signals:
    void buscar();

private:
    QLineEdit *m_texto;
    QCheckBox *m_palabra;
    QCheckBox *m_mayusculas;
};

class TFormVerMemo : public tFormBase<QDialog>
{
    Q_OBJECT
public:
    TFormVerMemo(QWidget *memoLlamador, tDataSource *fuente, const QString &campoMemo,
                 const QString &campoNombre, QWidget *padre = nullptr);
    ~TFormVerMemo() override;

    bool Solo_Lectura() const;
    bool Cambiado() const { return m_cambiado; }
    int Funcion() const { return m_funcion; }
    QString Titulo_Campo() const { return m_tituloCampo; }
    QString Titulo_Impresion() const;
    tDialogoBuscar *Dialogo_Buscar() const { return m_buscar; }

    // The search from the dialog (whole text) or repeated (after the selection's start).
    bool Buscar(bool repetir);
    // The report of the memo (what AccImprimir previews).
    std::unique_ptr<tOrigenPaginas> Crear_Informe() const;

    QToolBar *tbPrincipal = nullptr;
    QLineEdit *edDescripcion = nullptr;
    QWidget *PanelInterior = nullptr;
    QPlainTextEdit *DbMemo = nullptr;
    QAction *AccBuscar = nullptr, *AccRepBuscar = nullptr, *AccImprimir = nullptr,
            *AccCerrar = nullptr, *OpcRestaurar = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void crearControles();
    void crearAcciones();
    void llenar();
    void alCerrar();
    void dobleClic();
    void imprimir();
    void menuContextual(const QPoint &punto);

    QPointer<QWidget> m_llamador;
    QPointer<tDataSource> m_fuente;
    QString m_campoMemo, m_campoNombre, m_tituloCampo, m_nombreModulo;
    int m_funcion = 0;
    bool m_mostrado = false;
    bool m_cambiado = false;
    bool m_cerrado = false;
    QString m_textoMaximizar;
    tDialogoBuscar *m_buscar = nullptr;
};

// Opens the viewer modally on a memo control and frees it when it closes.
void Ver_Memo(QWidget *memoLlamador, tDataSource *fuente, const QString &campoMemo,
              const QString &campoNombre);
// The double-click rule of memo controls: nothing unless the maximise request (program-wide or
// the control's own) or the setting MaximizarMemos is on; otherwise the viewer on the control's data (its "dataSource" and
// "dataField" properties, the name field of its module).
void Dobleclic_Memo(QWidget *memo);
// Makes the data module give memo controls that double-click rule (fills its prepararMemo hook).
void Registrar_Visor_Memo();

} // namespace vandolin

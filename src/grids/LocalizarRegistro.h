#pragma once
// The record locate dialog: lists the values of a table's name field that contain a typed
// text, narrowing the list a moment after the user stops typing (200 ms over a whole table,
// 500 ms when a condition or filter applies), and gives back the key of the chosen record.
// The typed text reaches the SQL only as a literal with its quotes doubled and its LIKE
// wildcards escaped: it finds names containing exactly what was typed.

#include "shell/FormBase.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace vandolin {

class tConexionBd;
class tDataset;
class tModeloGrid;

struct tParametrosLocalizar
{
    tConexionBd *conexion = nullptr;
    QString titulo;        // the caption word ("Pets"): "Locating pets"
    QString tabla;         // a plain table name
    QString campoClave = QStringLiteral("Id");
    QString campoNombre = QStringLiteral("sNombre");
    QString etiqueta;      // the display label of the name field
    QString condicion;     // the caller's condition (empty: none)
    bool filtrado = false; // the caller's data set is filtered by `filtro`
    QString filtro;
    bool nombreEsTexto = true;
};

// The statement of the list: every record of the base condition, ordered by name.  Throws
// tErrorBd when the table or a field name is not a plain identifier.
QStringList Sql_Localizar(const tParametrosLocalizar &p);
// The wait after the last keystroke: 500 ms with a condition or filter, else 200 ms.
int Intervalo_Localizar(const tParametrosLocalizar &p);
// The list's filter for a typed text: the name contains the text, without regard to case,
// joined with the caller's filter; empty when neither applies.
QString Filtro_Localizar(const tParametrosLocalizar &p, const QString &texto);

class TFormLocalizarRegistro : public tFormBase<QDialog>
{
    Q_OBJECT
public:
    explicit TFormLocalizarRegistro(const tParametrosLocalizar &parametros, QWidget *propietario = nullptr);
    ~TFormLocalizarRegistro() override;

    // The key of the chosen record; -1 until one is chosen.
    qint64 Resultado() const { return m_resultado; }
    // Builds and opens the list (done when the window is first shown); false, after the
    // message, when it cannot be read.
    bool Abrir_Query();
    // Narrows the list to the text typed now (the timer does it after a pause).
    void Aplicar_Texto();
    tDataset *Query() const { return m_query; }

    QLabel *LblInfo = nullptr;
    QLineEdit *edTexto = nullptr;
    QTableView *GridDatos = nullptr;
    QLabel *PanelNumReg = nullptr;
    QTimer *Timer = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;

protected:
    void showEvent(QShowEvent *evento) override;
    void accept() override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void crearControles();
    void mostrarNumero();

    tParametrosLocalizar m_p;
    tDataset *m_query = nullptr;
    tModeloGrid *m_modelo = nullptr;
    qint64 m_resultado = -1;
    bool m_abierta = false;
};

// Shows the dialog modally; the key of the chosen record, or -1 when cancelled or empty.
qint64 Localizar_Registro(const tParametrosLocalizar &parametros, QWidget *propietario = nullptr);

} // namespace vandolin

#pragma once
// The filter of a grid as the user sees and edits it:
//  - tConstructorFiltro: the filter builder dialog, a tree of conditions (field, operator,
//    values) under groups joined by "and" / "or" (optionally negated), editing a
//    tCriterioFiltro; typed values are read in the field's type, and a value that cannot be
//    read keeps the dialog open with a message naming it;
//  - tCajaFiltro: the filter box under the grid: a button that removes the filter, a check
//    that switches it on and off, the filter's text and a button that opens the builder.

#include "grids/ModeloGrid.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vandolin {

// A field the builder offers.
struct tCampoFiltro
{
    QString campo;                        // field name
    QString titulo;                       // shown caption
    tTipoCampo tipo = tTipoCampo::Texto;
    QVector<tElementoColumna> elementos;  // an image-combo column: values by description
};

// The fields of a model that can be filtered: the filterable columns of a tModeloGrid, else
// every column with a field name (RolNombreCampo of the header), as text.
QVector<tCampoFiltro> Campos_Filtro(const QAbstractItemModel *modelo);
// The caption of a field in a model (the field name when it has no column).
QString Titulo_Campo(const QAbstractItemModel *modelo, const QString &campo);

// The operator as the builder lists it ("equals", "is between", ...).
QString Texto_Operador(tOperadorFiltro operador);
// Values an operator takes: 0, 1, 2 (between), or -1 for a list.
int Valores_Operador(tOperadorFiltro operador);
// Reads a typed value in the field's type: dates and times as the user types them (or ISO),
// numbers with the locale's decimal mark or a point, money exactly, yes/no for flags, and for
// an image-combo field its description or its value.  False with the message when it cannot.
bool Leer_Valor_Filtro(const QString &texto, const tCampoFiltro &campo, QVariant &valor, QString &error);
// The text a value is edited as (the reverse of Leer_Valor_Filtro).
QString Texto_Valor_Filtro(const QVariant &valor, const tCampoFiltro &campo);

// The text of the filter box for a criteria over a model's fields; empty when no condition.
QString Texto_Caja_Filtro(const tCriterioFiltro &criterio, const QAbstractItemModel *modelo);

class tConstructorFiltro : public QDialog
{
    Q_OBJECT
public:
    explicit tConstructorFiltro(const QVector<tCampoFiltro> &campos, QWidget *padre = nullptr);

    void fijarCriterio(const tCriterioFiltro &criterio);
    // The criteria the dialog shows; false with the message of the first value that cannot
    // be read (the dialog keeps everything as typed).
    bool Leer_Criterio(tCriterioFiltro &criterio, QString &error) const;
    // The criteria accepted with OK (or the last one applied).
    const tCriterioFiltro &criterio() const { return m_criterio; }

    // --- editing (the dialog's buttons) ---
    QTreeWidget *arbol() const { return m_arbol; }
    QTreeWidgetItem *grupoRaiz() const;
    // A new condition (or group) in a group; the selected row's group when none is given.
    QTreeWidgetItem *Agregar_Condicion(QTreeWidgetItem *grupo = nullptr);
    QTreeWidgetItem *Agregar_Grupo(QTreeWidgetItem *grupo = nullptr);
    void Quitar_Elemento(QTreeWidgetItem *elemento);
    // Direct access to a condition row's editors.
    void Fijar_Condicion(QTreeWidgetItem *fila, const QString &campo, tOperadorFiltro operador,
                         const QStringList &valores);
    void Fijar_Enlace(QTreeWidgetItem *grupo, tEnlaceFiltro enlace, bool negado);

    void accept() override;

signals:
    // The Apply button: the criteria to apply now, the dialog stays open.
    void aplicado(const tCriterioFiltro &criterio);

private:
    QTreeWidgetItem *nuevoGrupo(QTreeWidgetItem *padre, tEnlaceFiltro enlace, bool negado);
    QTreeWidgetItem *nuevaCondicion(QTreeWidgetItem *padre);
    void cargarNodo(QTreeWidgetItem *padre, const tNodoFiltro &nodo);
    bool leerNodo(QTreeWidgetItem *item, tNodoFiltro &nodo, QString &error) const;
    QTreeWidgetItem *grupoDe(QTreeWidgetItem *item) const;
    void ajustarValores(QTreeWidgetItem *fila);
    bool validarYGuardar();
    const tCampoFiltro *campoDe(const QString &campo) const;

    QVector<tCampoFiltro> m_campos;
    QTreeWidget *m_arbol;
    tCriterioFiltro m_criterio;
};

// Opens the builder on a model's filter and applies the result; true when the filter changed.
bool Abrir_Constructor_Filtro(tModeloGrid &modelo, QWidget *padre);

// When the filter box shows: never, while a filter is set, always.
enum class tModoCajaFiltro { Nunca = 0, SiHayFiltro = 1, Siempre = 2 };

class tCajaFiltro : public QWidget
{
    Q_OBJECT
public:
    explicit tCajaFiltro(QWidget *padre = nullptr);

    // Shows and edits the filter of a model.
    void Enlazar(tModeloGrid *modelo);
    // Or of any criteria holder: how to read it, write it and name its fields.
    void Enlazar(std::function<tCriterioFiltro()> leer, std::function<void(const tCriterioFiltro &)> escribir,
                 std::function<QVector<tCampoFiltro>()> campos,
                 std::function<QString(const QString &)> titulo = {});

    tModoCajaFiltro modo() const { return m_modo; }
    void fijarModo(tModoCajaFiltro modo);
    // Rereads the criteria and updates the text, the check and the visibility.
    void Actualizar();
    QString texto() const;

    // Its parts, for hit testing and tests.
    QToolButton *botonQuitar() const { return m_quitar; }
    QCheckBox *casillaActivo() const { return m_activo; }
    QLabel *etiquetaTexto() const { return m_texto; }
    QPushButton *botonPersonalizar() const { return m_personalizar; }

    // Opens the builder (the Customize button); replaced in tests.
    std::function<void()> abrirConstructor;

signals:
    void criterioCambiado();

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void mostrarTexto();
    void quitar();
    void activar(bool activo);
    void personalizar();

    QToolButton *m_quitar;
    QCheckBox *m_activo;
    QLabel *m_texto;
    QPushButton *m_personalizar;
    tModoCajaFiltro m_modo = tModoCajaFiltro::SiHayFiltro;
    std::function<tCriterioFiltro()> m_leer;
    std::function<void(const tCriterioFiltro &)> m_escribir;
    std::function<QVector<tCampoFiltro>()> m_campos;
    std::function<QString(const QString &)> m_titulo;
    QString m_textoCompleto;
    QMetaObject::Connection m_conexion;
};

} // namespace vandolin

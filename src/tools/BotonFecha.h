#pragma once
// The small button beside a date box of a record dialog.  A left click opens the calendar on
// the date typed in the box and writes the chosen date into the box's field; a right click
// writes today's date at once.  The button is enabled only while the box is enabled, not
// read-only, and its record is being edited or inserted.
//
// The field behind the box is reached through tEnlaceCampoFecha: tEnlaceFechaDataset serves a
// field of a data set (the record dialogs' working copies).

#include "data/Dataset.h"

#include <QDate>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <memory>

namespace vandolin {

// What the date button needs of the field its box shows.
class tEnlaceCampoFecha : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Inactivo when there is no record to write to.
    virtual tEstadoDataset Estado() const = 0;
    // Whether a browsing record is put into editing by itself when its field is written.
    virtual bool Edicion_Automatica() const = 0;
    virtual void Editar() = 0;
    // Writes the date (no time of day) into the field.
    virtual void Escribir(const QDate &fecha) = 0;

signals:
    void estadoCambiado();
};

// A date or date-and-time field of a data set.
class tEnlaceFechaDataset : public tEnlaceCampoFecha
{
    Q_OBJECT
public:
    tEnlaceFechaDataset(tDataset *dataset, const QString &campo, bool edicionAutomatica = true,
                        QObject *padre = nullptr);
    tEstadoDataset Estado() const override;
    bool Edicion_Automatica() const override { return m_edicionAutomatica; }
    void Editar() override;
    void Escribir(const QDate &fecha) override;

private:
    QPointer<tDataset> m_dataset;
    QString m_campo;
    bool m_edicionAutomatica;
};

class tBotonFecha : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(bool fVacia READ fVacia WRITE Fijar_Vacia)
    Q_PROPERTY(bool fScaled READ fScaled WRITE Fijar_Scaled)
    // Caption of the calendar (the language table sets it as "Titulo"); empty keeps the
    // calendar's own caption.
    Q_PROPERTY(QString titulo READ Titulo WRITE Fijar_Titulo)

public:
    explicit tBotonFecha(QWidget *padre = nullptr);
    ~tBotonFecha() override;

    // The date box the button serves (EditComp).
    QLineEdit *EditComp() const { return m_edicion; }
    void Fijar_EditComp(QLineEdit *edicion);
    // The field behind the box; the button owns the link.
    void Fijar_Enlace(std::unique_ptr<tEnlaceCampoFecha> enlace);
    void Enlazar_Campo(tDataset *dataset, const QString &campo, bool edicionAutomatica = true);
    tEnlaceCampoFecha *Enlace() const { return m_enlace.get(); }

    // An empty box is acceptable.  An empty box never brings a warning: the calendar simply
    // opens on today.
    bool fVacia() const { return m_vacia; }
    void Fijar_Vacia(bool valor) { m_vacia = valor; }
    bool fScaled() const { return m_escalado; }
    void Fijar_Scaled(bool valor) { m_escalado = valor; }
    QString Titulo() const { return m_titulo; }
    void Fijar_Titulo(const QString &titulo) { m_titulo = titulo; }

    // What a left click does: the calendar on the box's date, the chosen date into the field.
    void Seleccionar_Fecha();
    // What a right click does: today's date into the field.
    void Poner_Fecha_Hoy();
    // Enabled only while the box and its record can be edited.
    void Actualizar_Estado();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    bool enfocarEdicion();
    void escribirFecha(const QDate &fecha);
    void colocar();

    QPointer<QLineEdit> m_edicion;
    std::unique_ptr<tEnlaceCampoFecha> m_enlace;
    bool m_vacia = false;
    bool m_escalado = false;
    QString m_titulo;
    bool m_colocado = false;
};

} // namespace vandolin

#pragma once
// The calendar dialog of the date button: one month in a grid, month and year steps that repeat
// while held, drop-down lists to jump to a month or a year, a button for today and the date in
// words above it.  The grid (tCalendario2000) draws the Sunday column in its holiday colour and
// circles today.  The month and year rules are in tools/CalendarioCore.h.

#include "shell/FormBase.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QTableWidget>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vandolin {

class tRepButton;

// The month grid: a header with the locale's short day names from the first day of the week,
// six week rows, one cell per day of the month (the other cells are empty and cannot be
// chosen).  It keeps one date and signals every change of it.
class tCalendario2000 : public QTableWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor ColorFontFiesta READ ColorFontFiesta WRITE Fijar_ColorFontFiesta)
    Q_PROPERTY(bool fMarcarDiaSelec READ fMarcarDiaSelec WRITE Fijar_MarcarDiaSelec)

public:
    explicit tCalendario2000(QWidget *padre = nullptr);

    QDate Fecha() const { return m_fecha; }
    void Fijar_Fecha(const QDate &fecha);

    QColor ColorFontFiesta() const { return m_colorFiesta; }
    void Fijar_ColorFontFiesta(const QColor &color);
    bool fMarcarDiaSelec() const { return m_marcarSeleccion; }
    void Fijar_MarcarDiaSelec(bool valor);
    // 0 Sunday ... 6 Saturday; taken from the locale when the grid is created.
    int Primer_Dia_Semana() const { return m_primerDia; }
    void Fijar_Primer_Dia_Semana(int dia);

    // The day a cell of the week rows holds (0 for an empty cell), and the cell of a day.
    int Dia_De_Celda(int fila, int columna) const;
    QModelIndex Indice_Del_Dia(int dia) const;
    // Today's cell when the grid shows today's month, else an invalid index (the circled cell).
    QModelIndex Indice_Hoy() const;

signals:
    void fechaCambiada(const QDate &fecha);
    // A day cell was double-clicked.
    void diaActivado();

protected:
    void mouseDoubleClickEvent(QMouseEvent *evento) override;

private:
    void rellenar();
    void marcarFecha();
    void celdaActualCambiada(int fila, int columna);

    QDate m_fecha;
    QColor m_colorFiesta = Qt::red;
    bool m_marcarSeleccion = true;
    int m_primerDia = 0;
    int m_anioMostrado = 0;
    int m_mesMostrado = 0;
    bool m_rellenando = false;
};

class TFmCalendario : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    // Without an owner, the window in the foreground owns it.
    explicit TFmCalendario(QWidget *propietario = nullptr);

    QDate Fecha() const;
    void Fijar_Fecha(const QDate &fecha);

    tCalendario2000 *Calendario() const { return m_calendario; }

    // The steps and commands of the buttons.
    void Paso_Mes(int meses);
    void Paso_Anio(int anios);
    void Ir_A_Hoy();
    // Opens or closes the month or year list (as its toggle button does).
    void Mostrar_Lista_Meses(bool mostrar);
    void Mostrar_Lista_Anios(bool mostrar);
    void Cerrar_Listas();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    void crearComponentes();
    void conectar();
    void vigilarTeclado(QObject *objeto);
    void mostrarFechaLarga(const QDate &fecha);
    void mostrarHoy();
    void mostrarLista(QListWidget *lista, QToolButton *boton, int fila, bool mostrar);
    void tomarMes(int fila);
    void tomarAnio(int fila);
    bool teclaSoltada(int tecla);
    void aceptar();

    QFrame *m_panelFecha = nullptr;
    QLabel *m_lblFecha = nullptr;
    tRepButton *m_btnAnoAnt = nullptr;
    tRepButton *m_btnMesAnt = nullptr;
    tRepButton *m_btnMesSig = nullptr;
    tRepButton *m_btnAnoSig = nullptr;
    QToolButton *m_btnMes = nullptr;
    QToolButton *m_btnAnio = nullptr;
    tCalendario2000 *m_calendario = nullptr;
    QListWidget *m_lbMeses = nullptr;
    QListWidget *m_lbAnios = nullptr;
    QPushButton *m_btnFechaHoy = nullptr;
    QPushButton *m_btnAceptar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
};

} // namespace vandolin

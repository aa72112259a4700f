#pragma once
// Dialogs of the spreadsheet editor: "Format cells" (number, alignment, font, border, fill and
// protection of the selected cells) and "Move or Copy" (where a sheet goes, and whether as a copy).

#include "media/LibroCalculo.h"
#include "shell/FormBase.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QToolButton;

namespace vandolin {

// Copies onto `destino` only the parts of a style that differ between `antes` and `despues`, so
// that a change made for a selection keeps what else differs between its cells.
void Aplicar_Cambios_Estilo(const tEstiloCelda &antes, const tEstiloCelda &despues, tEstiloCelda &destino);

class TFormFormatoCeldas : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    // `estilo`: the style of the selection's first cell; `ejemplo`: a number to preview formats with.
    TFormFormatoCeldas(const tEstiloCelda &estilo, double ejemplo, QWidget *padre = nullptr);

    // The style as the dialog shows it now.
    tEstiloCelda Estilo() const;
    QString Vista_Previa() const;

    QComboBox *CbFormato, *CbAlineacionH, *CbAlineacionV;
    QFontComboBox *CbFuente;
    QDoubleSpinBox *EdTamano;
    QCheckBox *ChkNegrita, *ChkCursiva, *ChkSubrayado, *ChkTachado, *ChkAjustar;
    // One row per side (in the order of LadosBorde): whether it has a border, its line and colour.
    QCheckBox *ChkBordeIzquierdo, *ChkBordeSuperior, *ChkBordeDerecho, *ChkBordeInferior;
    std::array<QCheckBox *, 4> ChkBordes{};
    std::array<QComboBox *, 4> CbEstilosBorde{};
    std::array<QToolButton *, 4> BtnColoresBorde{};
    QCheckBox *ChkSinRelleno, *ChkBloqueada, *ChkOculta;
    QToolButton *BtnColorTexto, *BtnColorFondo;
    QLabel *LblVistaPrevia;

private:
    QWidget *paginaNumero();
    QWidget *paginaAlineacion();
    QWidget *paginaFuente();
    QWidget *paginaBorde();
    QWidget *paginaRelleno();
    QWidget *paginaProteccion();
    QToolButton *botonColor(const QString &nombre, qint64 *color);
    void mostrar(const tEstiloCelda &e);
    void pintarColor(QToolButton *boton, qint64 color);

    tEstiloCelda m_inicial;
    double m_ejemplo;
    qint64 m_colorTexto = -1, m_colorFondo = -1;
    std::array<qint64, 4> m_coloresBorde{-1, -1, -1, -1};
};

class TFormMoverCopiarHoja : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    TFormMoverCopiarHoja(const tLibroCalculo &libro, int hoja, QWidget *padre = nullptr);

    // The index the sheet is placed before (the number of sheets: at the end).
    int Destino() const;
    bool Copia() const;

    QListWidget *LstHojas;
    QCheckBox *ChkCopia;
};

} // namespace vandolin

#pragma once
// The picture print dialog: printer, paper, orientation, size (real, maximum, proportional) and
// "only the image", with a small preview of the picture; it previews the printed page through
// the report preview or prints it.  The choices are kept in the settings block
// OpcionesImprimirImagenes.

#include "media/VerImagenesQRep.h"
#include "shell/FormBase.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;

namespace vandolin {

class TFormVerImagenesPrintDlg : public tFormBase<QDialog>
{
    Q_OBJECT
public:
    TFormVerImagenesPrintDlg(const QImage &imagen, const QString &titulo, const QString &cabecera,
                             const QString &pie, QWidget *padre = nullptr);

    // The paper list, in order, and the page size of an entry ("Default" is A4).
    static QStringList Papeles();
    static QPageSize Tamano_Papel(int indice);

    // The printed page as the current choices make it.
    std::unique_ptr<TFormVerImagenesQRep> Crear_Informe() const;
    // The two buttons' work (stores the choices first).
    TFormQRepPreview *Visualizar();
    void Imprimir();

    QComboBox *cbImpresora = nullptr;
    QComboBox *cbPapel = nullptr;
    QGroupBox *rgOrientacion = nullptr;
    QGroupBox *rgTamano = nullptr;
    QCheckBox *chbSoloImagen = nullptr;
    QLabel *ImgPreview = nullptr;
    QPushButton *BtnVisualizar = nullptr, *BtnImprimir = nullptr, *BtnCancelar = nullptr;

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void crearControles();
    void leerOpciones();
    void guardarOpciones() const;
    void actualizarMuestra();
    tModoAjuste modo() const;
    void trabajar(const std::function<void()> &trabajo);

    QImage m_imagen;
    QString m_titulo, m_cabecera, m_pie;
    QButtonGroup *m_orientacion = nullptr;
    QButtonGroup *m_tamano = nullptr;
};

// Opens the picture print dialog modally; its caption gets ": " and the title when there is one.
void Imprimir_Imagen(const QImage &imagen, const QString &titulo, const QString &cabecera,
                     const QString &pie);

} // namespace vandolin

#pragma once
// The diary entry dialog: description, date (date box with its button) and time (time box),
// pet (a three-column list of the pets: name, species, birth date), event type and contact
// (lists that accept new names), link with its file chooser and run button, the integer, real
// and money values, notes, document and picture.  A picture loaded from a file can write the
// file's path into the link.  A new entry starts today at the current time, with the default
// pet of the window or, when there is only one pet, that pet.

#include "modules/EditarMascota.h"

class QComboBox;
class QTimeEdit;

namespace vandolin {

class TFormEditarBdPpal : public tFormEditarRegistro
{
    Q_OBJECT

public:
    explicit TFormEditarBdPpal(QWidget *propietario = nullptr);

    // As tFormEditarRegistro::Editar_Registro, with the pet a new entry starts with (-1: none).
    bool Editar_Registro(int modo, bool copia, qint64 mascota);
    bool Preparar(int modo, bool copia, qint64 mascota);

    QComboBox *Lista_Mascotas() const { return m_mascota; }
    QTimeEdit *Hora() const { return m_hora; }
    QLineEdit *Fecha() const { return m_fecha; }
    QLineEdit *Vinculo() const { return m_vinculo; }
    // The key of the chosen pet, 0 when none.
    qint64 Mascota() const;
    void Fijar_Mascota(qint64 clave);
    // Lets the user choose a file for the link.
    void Buscar_Fichero();
    // Opens the link with the desktop's associated program.
    void Ejecutar_Vinculo();

protected:
    bool Ok_Posible() const override;
    bool Validar() override;
    void Antes_De_Grabar(tDataset &dataset) override;
    void Al_Insertar(tDataset &dataset) override;
    void Al_Preparar(int modo) override;
    void Al_Cargar_Imagen(const QString &fichero) override;

private:
    void cargarMascotas();
    void refrescarBotones();

    QComboBox *m_mascota = nullptr;
    QLineEdit *m_fecha = nullptr;
    QTimeEdit *m_hora = nullptr;
    QLineEdit *m_vinculo = nullptr;
    QPushButton *m_buscarFichero = nullptr;
    QToolButton *m_accion = nullptr;
    qint64 m_mascotaInicial = -1;
};

} // namespace vandolin

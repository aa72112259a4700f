#pragma once
// The dialog that names a stored table layout: in save mode the name is typed or picked among
// the user's named layouts of the same table (picking one offers to overwrite it); in edit mode
// a named layout's name and notes are changed; in delete mode it is shown read-only and OK
// deletes it.

#include "grids/ConfigCore.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vandolin {

enum class tModoEditarConfig { Guardar, Editar, Borrar };

class TFormEditarConfig : public QDialog
{
    Q_OBJECT
public:
    // Save mode: stores the element's current layout under the chosen name.
    TFormEditarConfig(tAlmacenConfig &almacen, const tElementoConfig &elemento, QWidget *padre = nullptr);
    // Edit and delete modes on a named layout.
    TFormEditarConfig(tAlmacenConfig &almacen, const tRegistroConfig &registro, tModoEditarConfig modo,
                      QWidget *padre = nullptr);

    tModoEditarConfig modo() const { return m_modo; }
    QString nombre() const;
    // The record written (or deleted) by OK; 0 before.
    qint64 idGrabado() const { return m_id; }

    void accept() override;

private:
    void construir();
    QLabel *etiqueta(const char *nombre, const char *texto, QWidget *amigo);
    void alCambiarNombre();
    bool grabarNuevo(const QString &nombre);
    bool sobrescribir(tRegistroConfig existente, const QString &nombre);
    bool grabarEdicion(const QString &nombre);

    tAlmacenConfig &m_almacen;
    tElementoConfig m_elemento;
    tRegistroConfig m_registro;
    tModoEditarConfig m_modo;
    QComboBox *m_lista = nullptr;    // save mode
    QLineEdit *m_nombre = nullptr;   // edit and delete modes
    QPlainTextEdit *m_notas = nullptr;
    QDialogButtonBox *m_botones = nullptr;
    qint64 m_id = 0;
};

} // namespace vandolin

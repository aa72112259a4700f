#pragma once
// The spreadsheet editor: one workbook, either a record's attachment (kept in BdBlobs as .xlsx
// bytes, kind 2) or a file on disk, in a modal window.  Modes: 0 view only, 1 edit an existing
// workbook, 2 create a record's new workbook.  It keeps the modified and changed-since-open
// states, asks before discarding changes, keeps 100 undo steps, writes totals below the
// selection, inserts and deletes cells, and prints through the grid printing.

#include "media/LibroCalculo.h"
#include "shell/FormBase.h"
#include "shell/FormComun.h"

#include <QDialog>
#include <QHash>

#include <deque>
#include <functional>
#include <optional>

class QAction;
class QToolBar;

namespace vandolin {

class tVistaHojaCalc;

// The dialogs the editor asks through; tests replace them.
struct tServiciosHojaCalc
{
    // A file to open (guardar false) or to save (true); empty when cancelled.
    std::function<QString(QWidget *padre, bool guardar, const QString &carpeta)> elegirFichero;
    // How to insert or delete cells; nullopt when cancelled.
    std::function<std::optional<ModoDesplazamiento>(QWidget *padre, bool insertar)> elegirDesplazamiento;
    // A new name for a sheet; empty when cancelled.
    std::function<QString(QWidget *padre, const QString &actual)> pedirNombreHoja;
    // Prints or previews the current sheet of a view with a title.
    std::function<void(tVistaHojaCalc *vista, const QString &titulo, bool imprimir)> imprimir;
};
tServiciosHojaCalc &Servicios_Hoja_Calc();

class TFormEditarHojaCalc : public tFormBase<QDialog>
{
    Q_OBJECT

public:
    static constexpr int PasosHistoria = 100;

    explicit TFormEditarHojaCalc(const tParametrosHojaCalc &parametros, QWidget *padre = nullptr);
    ~TFormEditarHojaCalc() override;

    // The window open now (only one at a time), or null.
    static TFormEditarHojaCalc *Abierta();

    tVistaHojaCalc *Vista() const { return m_vista; }
    QAction *Accion(const QString &nombre) const { return m_acciones.value(nombre); }
    QList<QAction *> Acciones_Edicion() const { return m_edicion; }
    bool Modificado() const { return m_modificado; }
    bool Cambiado_Desde_Apertura() const { return m_cambiado; }
    QString Fichero() const { return m_fichero; }
    int Modo() const { return m_p.modo; }
    bool Es_De_Registro() const { return m_p.tabla != nullptr; }
    QString Titulo() const;
    QString Titulo_Impresion() const;

    // --- commands
    bool Guardar_Y_Cerrar();
    bool Guardar_Disco(bool pedirNombre);
    bool Abrir_Fichero();
    void Nuevo();
    void Deshacer();
    void Rehacer();
    void Insertar_Celdas();
    void Borrar_Celdas();
    void Insertar_Entero(ModoDesplazamiento modo);
    void Insertar_Hoja();
    void Renombrar_Hoja();
    void Borrar_Hoja();
    void Total(const QString &funcion);
    void Fijar_Area_Impresion();
    void Quitar_Area_Impresion();
    void Imprimir(bool imprimir);
    void Recalcular();
    void Combinar(bool combinar);
    void Ordenar(bool ascendente);
    void Cambiar_Estilo(const std::function<void(tEstiloCelda &)> &cambio);
    // Hides or shows the selected rows (filas) or columns; locks or unlocks them as the frozen
    // rows at the top or columns at the left.
    void Ocultar(bool filas, bool ocultar);
    void Fijar(bool filas, bool fijar);
    void Copiar(bool cortar);
    void Pegar();
    int Pasos_Deshacer() const { return int(m_deshacer.size()); }

    // Loads the record's workbook (run once the window is visible).
    void Cargar_Registro();

    // Closing asks before discarding changes; OK when nothing was left unsaved.
    void reject() override;
    void done(int resultado) override;

private:
    QAction *nuevaAccion(const QString &nombre, const QString &texto, void (TFormEditarHojaCalc::*orden)(),
                         bool edicion, const QKeySequence &tecla = {});
    void crearAcciones();
    void crearBarras();
    bool entrarCelda(int fila, int columna, const QString &texto);
    // Keeps the book as it is before a change, then marks the change once it is made.
    void guardarPaso();
    void despuesCambio();
    void actualizarEstado();
    bool grabarEnRegistro();
    void leerOpciones();
    void guardarOpciones();
    void limpiarDespuesCarga(bool marcarModificado);

    tParametrosHojaCalc m_p;
    tVistaHojaCalc *m_vista = nullptr;
    QHash<QString, QAction *> m_acciones;
    QList<QAction *> m_edicion;
    std::deque<tLibroCalculo> m_deshacer, m_rehacer;
    QString m_fichero;
    bool m_modificado = false;
    bool m_cambiado = false;
    bool m_cargando = true;
};

// Creates the window, shows it modally and frees it; true when it closed with OK.  A second
// request while one is open returns false at once.
bool Editar_HojaCalc(const tParametrosHojaCalc &parametros);
// Fills the spreadsheet hooks of the shared services (editor, its open state, printing).
void Registrar_Hoja_Calculo();

} // namespace vandolin

#pragma once
// Stored grid layouts in BdConfig: per user, window and component (a grid view, a vertical
// grid, a toolbar manager) the program keeps the design layout ("Defecto"), the layout of the
// last close ("Ultima") and the layouts the user saved under a name.  A layout is the INI bytes
// of the component's layout store; `NumCampos` is the component's item count when it was stored,
// so that a layout taken from another design of the component is never applied to this one.
//
// tAlmacenConfig is the table; the Guardar_ / Restaurar_ functions are the rules that decide
// what is written and what is applied, over a tElementoConfig that stands for the component.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace vandolin {

class tConexionBd;

inline const QString NombreConfigDefecto = QStringLiteral("Defecto");
inline const QString NombreConfigUltima = QStringLiteral("Ultima");

// The five fields a layout is found by (texts compared without regard to case).
struct tClaveConfig
{
    int usuario = 0;
    QString form;        // the window that owns the component ("FormMascotas")
    bool deUsuario = false; // true for the layouts saved under a name
    QString componente;  // the view, vertical grid or toolbar manager
    QString nombre;      // "Defecto", "Ultima" or the user's name
};

struct tRegistroConfig
{
    qint64 id = 0;
    tClaveConfig clave;
    bool borrar = false;  // a name typed in the naming dialog and not yet confirmed
    int numCampos = 0;
    QString notas;
    QByteArray config;
    QDateTime fechaModif, fechaCreacion;
};

class tAlmacenConfig
{
public:
    explicit tAlmacenConfig(tConexionBd &conexion);
    tConexionBd &conexion() const { return m_bd; }
    // The condition that picks the named layouts of a component (values written as literals of
    // the connection's dialect), as the table-configurations window lists them.
    QString Condicion_Nombrados(int usuario, const QString &form, const QString &componente) const;

    std::optional<tRegistroConfig> Buscar(const tClaveConfig &clave) const;
    std::optional<tRegistroConfig> Leer(qint64 id) const;
    // Appends a record and returns its key.
    qint64 Insertar(const tRegistroConfig &registro);
    // Rewrites the record of registro.id.
    void Grabar(const tRegistroConfig &registro);
    void Borrar(qint64 id);
    // The named layouts of a component, by name.
    QVector<tRegistroConfig> Nombrados(int usuario, const QString &form, const QString &componente) const;
    // Deletes the program's own layouts ("Defecto", "Ultima") of a user, of every user for 0;
    // named layouts stay.  Returns how many went.
    int Borrar_Propias(int usuario);
    // Deletes the names typed and not confirmed in the naming dialog for a component.
    int Borrar_Pendientes(int usuario, const QString &form, const QString &componente);

private:
    tConexionBd &m_bd;
};

// A component whose layout is stored: its key (without the name) and how to count its items,
// take its layout and give it one back (false with the reason when the bytes cannot be applied).
struct tElementoConfig
{
    int usuario = 0;
    QString form;
    QString componente;
    std::function<int()> numElementos;
    std::function<QByteArray()> guardar;
    std::function<bool(const QByteArray &bytes, QString &error)> restaurar;

    tClaveConfig Clave(const QString &nombre, bool deUsuario = false) const
    {
        return {usuario, form, deUsuario, componente, nombre};
    }
};

// Stores the current layout as "Defecto" when there is none, when `forzar` is set or when the
// stored one was taken from a design with another item count.  True when it wrote.
bool Guardar_Defecto(tAlmacenConfig &almacen, const tElementoConfig &elemento, bool forzar);
// The item count a stored "Ultima" keeps: the current one (views, whose last layout is applied
// only to the same design), or the largest seen (toolbars, whose last layout is applied to any).
enum class tCuentaUltima { Actual, Mayor };
// Stores the current layout as "Ultima".
void Guardar_Ultima(tAlmacenConfig &almacen, const tElementoConfig &elemento,
                    tCuentaUltima cuenta = tCuentaUltima::Actual);

enum class tRestauracion {
    Ninguna,        // no stored layout: the component keeps its design
    Ultima,         // the last layout was applied
    Defecto,        // the last layout belongs to another design: the default was applied
    ErrorUltima     // the last layout could not be applied: the default was applied instead
};
// Applies "Ultima" when its item count is the component's (or whatever its count, without
// `compararCuenta`), else "Defecto".  With ErrorUltima `error` tells why the last layout failed.
tRestauracion Restaurar_Ultima(tAlmacenConfig &almacen, const tElementoConfig &elemento, QString &error,
                               bool compararCuenta = true);
// Applies a stored record's layout; false (with the reason) when there is none or it fails.
bool Restaurar_Registro(const std::optional<tRegistroConfig> &registro, const tElementoConfig &elemento,
                        QString &error);

// ---------------------------------------------------------------------------------------------
// The toolbar layout of a window, kept as INI text: a header section "<window>.<manager>" and
// one section per bar "<window>.<manager>.Bar<n>" (n from 0) with its name, its caption under
// "Caption", whether it is shown, its place and the order of its named items.

struct tBarraDiseno
{
    QString nombre;         // the bar's name
    QString titulo;         // "Caption": the bar's caption when it was stored
    bool visible = true;
    int posicion = -1;      // place in its parent's layout, -1 when it has none
    QStringList elementos;  // names of its named items, in order
};

struct tDisenoBarras
{
    QVector<tBarraDiseno> barras;
    QByteArray estadoVentana;   // the main window's own state of its bars, when it has one
};

// The INI sections of a window's toolbar manager: "%s.%s" and "%s.%s.Bar%d".
QString Seccion_Barras(const QString &form, const QString &gestor);
QString Seccion_Barra(const QString &form, const QString &gestor, int indice);
QByteArray Escribir_Diseno_Barras(const tDisenoBarras &diseno, const QString &form, const QString &gestor);
// False, with the reason, when the bytes are not a toolbar layout of that window and manager.
bool Leer_Diseno_Barras(const QByteArray &bytes, const QString &form, const QString &gestor,
                        tDisenoBarras &diseno, QString &error);

} // namespace vandolin

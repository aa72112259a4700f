#include "grids/ConfigCore.h"

#include "data/ConexionBd.h"

namespace vandolin {

namespace {

const QString kCampos = QStringLiteral(
    "Id, pUsuario, sForm, sComponente, fUsuario, fBorrar, sNombre, NumCampos, mNotas, bConfig, FechaModif, "
    "FechaCreacion");

tRegistroConfig De_Fila(const tResultadoBd &r, int fila)
{
    tRegistroConfig c;
    c.id = r.Valor(fila, QStringLiteral("Id")).toLongLong();
    c.clave.usuario = r.Valor(fila, QStringLiteral("pUsuario")).toInt();
    c.clave.form = r.Valor(fila, QStringLiteral("sForm")).toString();
    c.clave.componente = r.Valor(fila, QStringLiteral("sComponente")).toString();
    c.clave.deUsuario = r.Valor(fila, QStringLiteral("fUsuario")).toBool();
    c.clave.nombre = r.Valor(fila, QStringLiteral("sNombre")).toString();
    c.borrar = r.Valor(fila, QStringLiteral("fBorrar")).toBool();
    c.numCampos = r.Valor(fila, QStringLiteral("NumCampos")).toInt();
    c.notas = r.Valor(fila, QStringLiteral("mNotas")).toString();
    c.config = r.Valor(fila, QStringLiteral("bConfig")).toByteArray();
    c.fechaModif = r.Valor(fila, QStringLiteral("FechaModif")).toDateTime();
    c.fechaCreacion = r.Valor(fila, QStringLiteral("FechaCreacion")).toDateTime();
    return c;
}

QVariant Fecha_O_Nulo(const QDateTime &fecha)
{
    return fecha.isValid() ? QVariant(fecha) : QVariant();
}

QVariantList Valores(const tRegistroConfig &r)
{
    return {r.clave.usuario, r.clave.form, r.clave.componente, r.clave.deUsuario, r.borrar, r.clave.nombre,
            r.numCampos, r.notas, r.config, Fecha_O_Nulo(r.fechaModif), Fecha_O_Nulo(r.fechaCreacion)};
}

const QStringList kCamposEscritos = {QStringLiteral("pUsuario"), QStringLiteral("sForm"),
                                     QStringLiteral("sComponente"), QStringLiteral("fUsuario"),
                                     QStringLiteral("fBorrar"), QStringLiteral("sNombre"),
                                     QStringLiteral("NumCampos"), QStringLiteral("mNotas"),
                                     QStringLiteral("bConfig"), QStringLiteral("FechaModif"),
                                     QStringLiteral("FechaCreacion")};

} // namespace

tAlmacenConfig::tAlmacenConfig(tConexionBd &conexion) : m_bd(conexion) {}

std::optional<tRegistroConfig> tAlmacenConfig::Buscar(const tClaveConfig &k) const
{
    const tResultadoBd r = m_bd.ejecutar(
        QStringLiteral("SELECT %1 FROM BdConfig WHERE pUsuario = ? AND lower(sForm) = lower(?) AND fUsuario = ? "
                       "AND lower(sComponente) = lower(?) AND lower(sNombre) = lower(?) ORDER BY Id")
            .arg(kCampos),
        {k.usuario, k.form, k.deUsuario, k.componente, k.nombre});
    if (r.filas.isEmpty())
        return std::nullopt;
    return De_Fila(r, 0);
}

std::optional<tRegistroConfig> tAlmacenConfig::Leer(qint64 id) const
{
    const tResultadoBd r = m_bd.ejecutar(QStringLiteral("SELECT %1 FROM BdConfig WHERE Id = ?").arg(kCampos), {id});
    if (r.filas.isEmpty())
        return std::nullopt;
    return De_Fila(r, 0);
}

qint64 tAlmacenConfig::Insertar(const tRegistroConfig &registro)
{
    return m_bd.insertar(QStringLiteral("BdConfig"), kCamposEscritos, Valores(registro));
}

void tAlmacenConfig::Grabar(const tRegistroConfig &registro)
{
    QStringList asignaciones;
    for (const QString &c : kCamposEscritos)
        asignaciones << c + QStringLiteral(" = ?");
    QVariantList valores = Valores(registro);
    valores << registro.id;
    m_bd.ejecutar(QStringLiteral("UPDATE BdConfig SET %1 WHERE Id = ?").arg(asignaciones.join(QStringLiteral(", "))),
                  valores);
}

void tAlmacenConfig::Borrar(qint64 id)
{
    m_bd.ejecutar(QStringLiteral("DELETE FROM BdConfig WHERE Id = ?"), {id});
}

QVector<tRegistroConfig> tAlmacenConfig::Nombrados(int usuario, const QString &form, const QString &componente) const
{
    const tResultadoBd r = m_bd.ejecutar(
        QStringLiteral("SELECT %1 FROM BdConfig WHERE pUsuario = ? AND lower(sForm) = lower(?) "
                       "AND lower(sComponente) = lower(?) AND fUsuario = ? ORDER BY lower(sNombre), Id")
            .arg(kCampos),
        {usuario, form, componente, true});
    QVector<tRegistroConfig> lista;
    for (int f = 0; f < r.filas.size(); ++f)
        lista << De_Fila(r, f);
    return lista;
}

int tAlmacenConfig::Borrar_Propias(int usuario)
{
    const tResultadoBd r = usuario != 0
        ? m_bd.ejecutar(QStringLiteral("DELETE FROM BdConfig WHERE pUsuario = ? AND fUsuario = ?"), {usuario, false})
        : m_bd.ejecutar(QStringLiteral("DELETE FROM BdConfig WHERE fUsuario = ?"), {false});
    return int(r.filasAfectadas);
}

int tAlmacenConfig::Borrar_Pendientes(int usuario, const QString &form, const QString &componente)
{
    const tResultadoBd r = m_bd.ejecutar(
        QStringLiteral("DELETE FROM BdConfig WHERE pUsuario = ? AND lower(sForm) = lower(?) "
                       "AND lower(sComponente) = lower(?) AND fUsuario = ? AND fBorrar = ?"),
        {usuario, form, componente, true, true});
    return int(r.filasAfectadas);
}

// ---------------------------------------------------------------------------------------------

bool Guardar_Defecto(tAlmacenConfig &almacen, const tElementoConfig &elemento, bool forzar)
{
    const int numero = elemento.numElementos();
    std::optional<tRegistroConfig> registro = almacen.Buscar(elemento.Clave(NombreConfigDefecto));
    if (registro && !forzar && registro->numCampos == numero)
        return false;
    const QByteArray bytes = elemento.guardar();
    if (bytes.isEmpty())
        return false;
    if (!registro) {
        tRegistroConfig nuevo;
        nuevo.clave = elemento.Clave(NombreConfigDefecto);
        nuevo.numCampos = numero;
        nuevo.config = bytes;
        almacen.Insertar(nuevo);
        return true;
    }
    registro->numCampos = numero;
    registro->config = bytes;
    almacen.Grabar(*registro);
    return true;
}

// The count is always the current one: a count kept higher than the design's would never
// match again after a column went, and the user's layout would never come back.
void Guardar_Ultima(tAlmacenConfig &almacen, const tElementoConfig &elemento)
{
    const QByteArray bytes = elemento.guardar();
    if (bytes.isEmpty())
        return;
    const int numero = elemento.numElementos();
    if (std::optional<tRegistroConfig> registro = almacen.Buscar(elemento.Clave(NombreConfigUltima))) {
        registro->numCampos = numero;
        registro->config = bytes;
        almacen.Grabar(*registro);
        return;
    }
    tRegistroConfig nuevo;
    nuevo.clave = elemento.Clave(NombreConfigUltima);
    nuevo.numCampos = numero;
    nuevo.config = bytes;
    almacen.Insertar(nuevo);
}

bool Restaurar_Registro(const std::optional<tRegistroConfig> &registro, const tElementoConfig &elemento,
                        QString &error)
{
    if (!registro) {
        error = QStringLiteral("The configuration was not found.");
        return false;
    }
    return elemento.restaurar(registro->config, error);
}

tRestauracion Restaurar_Ultima(tAlmacenConfig &almacen, const tElementoConfig &elemento, QString &error)
{
    const std::optional<tRegistroConfig> ultima = almacen.Buscar(elemento.Clave(NombreConfigUltima));
    if (!ultima)
        return tRestauracion::Ninguna;
    const auto defecto = [&] {
        QString otro;
        Restaurar_Registro(almacen.Buscar(elemento.Clave(NombreConfigDefecto)), elemento, otro);
    };
    if (ultima->numCampos != elemento.numElementos()) {
        defecto();
        return tRestauracion::Defecto;
    }
    if (elemento.restaurar(ultima->config, error))
        return tRestauracion::Ultima;
    defecto();
    return tRestauracion::ErrorUltima;
}

} // namespace vandolin

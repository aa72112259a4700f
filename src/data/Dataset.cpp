/*
 * Holds the rows of a query or table over a tConexionBd and reads them in pages on demand, keeping
 * a bounded number of pages and evicting the one used longest ago. Each tCampo reads and writes
 * through its dataset, which picks the row: a row being calculated, then the edit buffer, then the
 * current cached row. Abrir counts the rows and binds fields, navigation moves an index over that
 * count, and editing copies a row into m_buffer and m_original. Grabar writes only what differs
 * from m_original, then recounts and rereads. Change signals are held while controls are disabled
 * and sent once when they are enabled again.
 */
#include "data/Dataset.h"

#include "data/Dialecto.h"

namespace vandolin {

// A run of rows read together; page n holds rows n*m_tamanoPagina onward.
struct tDataset::Pagina
{
    // Can be shorter than m_tamanoPagina, on the last page or when rows vanished after the count;
    // fila() treats a missing slot as no row.
    QVector<QVector<QVariant>> filas;
    // The m_reloj tick of the last access; the page with the lowest tick is evicted first.
    quint64 uso = 0;
};

// ---------------------------------------------------------------------------------------------
// Fields

QVariant tCampo::valor() const { return m_dataset.valorCampo(*this); }
// Goes through the dataset, which converts the value to the field's type and checks edit state,
// read-only and length.
void tCampo::fijarValor(const QVariant &v) { m_dataset.fijarValorCampo(*this, v); }
// Money uses its own text form and date-times a fixed pattern, so the result does not depend on
// the locale; other values use QVariant's conversion.
QString tCampo::comoTexto() const
{
    const QVariant v = valor();
    if (v.userType() == qMetaTypeId<tMoneda>())
        return v.value<tMoneda>().Texto();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}
qint64 tCampo::comoEntero() const { return valor().toLongLong(); }
double tCampo::comoReal() const
{
    const QVariant v = valor();
    return v.userType() == qMetaTypeId<tMoneda>() ? v.value<tMoneda>().Real() : v.toDouble();
}
bool tCampo::comoBooleano() const { return valor().toBool(); }
// A value that does not convert, or converts to null, gives a default tMoneda rather than an
// error.
tMoneda tCampo::comoMoneda() const
{
    QVariant m;
    return Convertir_Valor(valor(), tTipoCampo::Moneda, m) && !m.isNull() ? m.value<tMoneda>() : tMoneda();
}
// An unconvertible value gives an invalid QDate.
QDate tCampo::comoFecha() const
{
    QVariant f;
    return Convertir_Valor(valor(), tTipoCampo::Fecha, f) ? f.toDate() : QDate();
}
QDateTime tCampo::comoFechaHora() const
{
    QVariant f;
    return Convertir_Valor(valor(), tTipoCampo::FechaHora, f) ? f.toDateTime() : QDateTime();
}
QByteArray tCampo::comoBytes() const { return valor().toByteArray(); }

// ---------------------------------------------------------------------------------------------

tDataset::tDataset(tConexionBd *conexion, const QString &nombre, QObject *padre)
    : QObject(padre), m_conexion(conexion), m_nombre(nombre)
{
    setObjectName(nombre);
}

tDataset::~tDataset() = default;

// Every error carries the dataset's name as a prefix, so a message can be traced to its dataset.
void tDataset::fallar(const QString &mensaje, int codigo) const
{
    throw tErrorBd(QStringLiteral("%1: %2").arg(m_nombre, mensaje), codigo);
}

void tDataset::comprobarActivo() const
{
    if (!activo())
        fallar(QStringLiteral("the data set is closed"));
}

void tDataset::comprobarEditable() const
{
    comprobarActivo();
    if (!editable())
        fallar(QStringLiteral("the data set cannot be modified"), CodigoErrorBd::SinPermisoModificar);
}

void tDataset::fijarConexion(tConexionBd *conexion)
{
    // Closed first, so rows counted and paged over one connection are never read through another.
    Cerrar();
    m_conexion = conexion;
}

// Changing the source while open would leave the count and cached pages describing another query.
void tDataset::fijarSql(const QStringList &lineas)
{
    if (activo())
        fallar(QStringLiteral("the SQL text cannot change while the data set is open"));
    m_sql = lineas;
}

void tDataset::fijarTabla(const QString &tabla)
{
    if (activo())
        fallar(QStringLiteral("the table cannot change while the data set is open"));
    m_tabla = tabla;
}

// The explicit key field wins; otherwise the definition of m_tabla, or of m_tablaPrincipal when no
// table is set, gives it; with neither, "Id" is assumed.
QString tDataset::campoClave() const
{
    if (!m_campoClave.isEmpty())
        return m_campoClave;
    const QString tabla = m_tabla.isEmpty() ? m_tablaPrincipal : m_tabla;
    const auto def = tabla.isEmpty() ? std::nullopt : Definicion_Tabla(tabla);
    return def ? def->campoClave : QStringLiteral("Id");
}

// At least 1 row per page and 2 pages in memory: fijarTamanoPagina(0, 1) gives 1-row pages and 2
// pages. Cached pages are dropped because their numbering changes.
void tDataset::fijarTamanoPagina(int filas, int paginasEnMemoria)
{
    m_tamanoPagina = qMax(1, filas);
    m_maxPaginas = qMax(2, paginasEnMemoria);
    olvidarPaginas();
}

// Matches names without regard to case; -1 when the key column is not in the result, and each
// caller checks for it.
int tDataset::indiceClave() const
{
    const QString clave = campoClave();
    for (int i = 0; i < m_columnas.size(); ++i)
        if (m_columnas[i].nombre.compare(clave, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Open and close

void tDataset::Abrir()
{
    // Opening an open dataset does nothing.
    if (activo())
        return;
    if (!m_conexion)
        fallar(QStringLiteral("the data set has no database connection"));
    prepararConsulta();
    // LIMIT 0 returns the columns and no rows, enough to bind the fields.
    const tResultadoBd columnas = m_conexion->ejecutar(QStringLiteral("SELECT *") + origen() + QStringLiteral(" LIMIT 0"));
    enlazarCampos(columnas.columnas);
    contar();
    olvidarPaginas();
    m_estado = tEstadoDataset::Navegacion;
    // The first row, or -1 when there is none; both bof and eof hold on an empty result.
    m_actual = m_numRegistros > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_numRegistros == 0;
    // The handler runs before the notices, so listeners see whatever it changes.
    if (despuesDeAbrir)
        despuesDeAbrir(*this);
    avisarDatos();
    avisarRegistro();
}

// Binds the fields to the query's columns without opening, so they can be set up beforehand.
void tDataset::Definir_Campos()
{
    if (activo())
        return;
    if (!m_conexion)
        fallar(QStringLiteral("the data set has no database connection"));
    prepararConsulta();
    enlazarCampos(m_conexion->ejecutar(QStringLiteral("SELECT *") + origen() + QStringLiteral(" LIMIT 0")).columnas);
    // Indexes are reset, so the fields exist but give null until Abrir binds them again.
    for (auto &c : m_campos)
        c->m_indice = -1;
    m_enUso.clear();
    m_tablaEditable.clear();
}

void tDataset::Cerrar()
{
    if (!activo())
        return;
    m_estado = tEstadoDataset::Inactivo;
    olvidarPaginas();
    m_buffer.clear();
    m_original.clear();
    m_numRegistros = 0;
    m_actual = -1;
    m_eof = m_bof = true;
    m_tablaEditable.clear();
    // With m_indice at -1, valorCampo gives null and fijarValorCampo fails for every field.
    for (auto &c : m_campos)
        c->m_indice = -1;
    m_enUso.clear();
    avisarDatos();
    emit estadoCambiado();
}

void tDataset::Refrescar()
{
    // A pending edit is saved first; the reread then returns to the row with the same key, or
    // stays at the same position when the key is gone.
    comprobarActivo();
    comprobarNavegacion();
    const int c = indiceClave();
    // The current row may be gone already (deleted since the rows were counted).
    const QVector<QVariant> *actual = (c >= 0 && m_actual >= 0) ? fila(m_actual) : nullptr;
    const QVariant clave = actual ? actual->at(c) : QVariant();
    releerTrasEscritura(clave, m_actual);
    avisarRegistro();
}

void tDataset::fijarFiltro(const QString &condicion)
{
    // The same filter does nothing; a new one reopens only when filtering is on, since otherwise
    // it has no effect on the rows.
    if (condicion == m_filtro)
        return;
    m_filtro = condicion;
    if (activo() && m_filtrado) {
        Cerrar();
        Abrir();
    }
}

void tDataset::fijarFiltrado(bool valor)
{
    // Toggling reopens only when there is a non-blank filter to add or remove.
    if (valor == m_filtrado)
        return;
    m_filtrado = valor;
    if (activo() && !m_filtro.trimmed().isEmpty()) {
        Cerrar();
        Abrir();
    }
}

// ---------------------------------------------------------------------------------------------
// Rows

void tDataset::olvidarPaginas()
{
    m_paginas.clear();
}

const QVector<QVariant> *tDataset::fila(int indice)
{
    // Rows outside the counted range give null.
    if (indice < 0 || indice >= m_numRegistros)
        return nullptr;
    // With 50-row pages, index 123 is page 2, slot 23.
    const int numero = indice / m_tamanoPagina;
    auto it = m_paginas.find(numero);
    if (it == m_paginas.end()) {
        // Eviction happens only when a new page is needed and the cache is full, scanning every
        // page for the lowest tick.
        if (m_paginas.size() >= m_maxPaginas) {
            auto vieja = m_paginas.begin();
            for (auto p = m_paginas.begin(); p != m_paginas.end(); ++p)
                if (p.value()->uso < vieja.value()->uso)
                    vieja = p;
            m_paginas.erase(vieja);
        }
        auto pagina = std::make_shared<Pagina>();
        pagina->filas = leerPagina(numero);
        // Calculated fields are computed once, when a page is read, not on each access.
        for (auto &f : pagina->filas)
            calcularCampos(f);
        it = m_paginas.insert(numero, pagina);
    }
    // Every access stamps the page, so the pages being browsed stay cached.
    it.value()->uso = ++m_reloj;
    const int enPagina = indice % m_tamanoPagina;
    // Rows deleted by someone else since the count: the page is shorter than expected.
    return enPagina < it.value()->filas.size() ? &it.value()->filas[enPagina] : nullptr;
}

void tDataset::calcularCampos(QVector<QVariant> &f)
{
    // Extends the row to one slot per field in use, giving calculated fields their places after
    // the columns read.
    f.resize(int(m_enUso.size()));
    if (!alCalcularCampos)
        return;
    // While set, m_filaCalculo is the row that valorCampo and fijarValorCampo use, so the handler
    // reads and fills this row rather than the current one.
    m_filaCalculo = &f;
    try {
        // Handler errors are swallowed so that one bad row does not stop a page from loading.
        alCalcularCampos(*this);
    } catch (...) {
        // A calculation that fails leaves its fields empty.
    }
    m_filaCalculo = nullptr;
}

QVariant tDataset::valorCampo(const tCampo &campo) const
{
    if (campo.m_indice < 0)
        return QVariant();
    const QVector<QVariant> *f = m_filaCalculo;
    // During edit or insert, fields read the buffer, so unsaved changes show.
    if (!f && (m_estado == tEstadoDataset::Edicion || m_estado == tEstadoDataset::Insercion))
        f = &m_buffer;
    if (!f && m_actual >= 0)
        f = const_cast<tDataset *>(this)->fila(m_actual);
    return f && campo.m_indice < f->size() ? f->at(campo.m_indice) : QVariant();
}

// During a calculation only calculated fields write to the row being calculated; other fields need
// edit or insert state.
void tDataset::fijarValorCampo(tCampo &campo, const QVariant &v)
{
    if (campo.m_indice < 0)
        fallar(QStringLiteral("the field %1 is not part of the open data").arg(campo.m_nombre));
    QVector<QVariant> *f = nullptr;
    if (m_filaCalculo && campo.m_calculado)
        f = m_filaCalculo;
    else if (m_estado == tEstadoDataset::Edicion || m_estado == tEstadoDataset::Insercion)
        f = &m_buffer;
    else
        fallar(QStringLiteral("the record is not being edited"));
    // Read-only is not enforced inside a calculation, so the handler can fill read-only calculated
    // fields.
    if (campo.m_soloLectura && !m_filaCalculo)
        fallar(QStringLiteral("the field %1 is read-only").arg(campo.m_nombre));
    QVariant convertido;
    if (!Convertir_Valor(v, campo.m_tipo, convertido))
        fallar(QStringLiteral("\"%1\" is not a valid value for the field %2").arg(v.toString(), campo.m_nombre), 0);
    // Length is checked on the converted text, so a number written into a 3-character text field
    // is measured as text.
    if (campo.m_tipo == tTipoCampo::Texto && campo.m_tamano > 0 && convertido.toString().size() > campo.m_tamano)
        fallar(QStringLiteral("the text of the field %1 has %2 characters, but at most %3 fit")
                   .arg(campo.m_nombre).arg(convertido.toString().size()).arg(campo.m_tamano),
               CodigoPropioBd::TextoDemasiadoLargo);
    (*f)[campo.m_indice] = convertido;
}

// ---------------------------------------------------------------------------------------------
// Fields by name

tCampo *tDataset::Buscar_Campo(const QString &nombre)
{
    // Fields of the open data are searched before every declared one, so a bound field wins over
    // an unbound one of the same name.
    for (tCampo *c : m_enUso)
        if (c->m_nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    for (auto &c : m_campos)
        if (c->m_nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

tCampo &tDataset::Campo(const QString &nombre)
{
    tCampo *c = Buscar_Campo(nombre);
    // While open, a declared field that is not in the result is an error rather than a silent
    // null.
    if (!c || (activo() && c->m_indice < 0))
        fallar(QStringLiteral("field \"%1\" not found").arg(nombre), 0);
    return *c;
}

QList<tCampo *> tDataset::Campos() const
{
    return QList<tCampo *>(m_enUso.begin(), m_enUso.end());
}

tCampo &tDataset::Agregar_Campo_Calculado(const QString &nombre, tTipoCampo tipo, int tamano)
{
    if (activo())
        fallar(QStringLiteral("calculated fields are added while the data set is closed"));
    tCampo *c = Buscar_Campo(nombre);
    if (!c) {
        // A new field has no index until Abrir or Definir_Campos binds it.
        m_campos.emplace_back(new tCampo(*this, nombre));
        c = m_campos.back().get();
    }
    // An existing field with this name is reused and turned into a calculated one.
    c->m_calculado = true;
    c->m_tipo = tipo;
    c->m_tamano = tamano;
    return *c;
}

void tDataset::Copiar_Campos_De(const tDataset &origen)
{
    // Calculated fields are recreated with their type and size; other fields take only label and
    // read-only, their types coming from the query when opened.
    for (const auto &o : origen.m_campos) {
        tCampo *c = o->m_calculado ? &Agregar_Campo_Calculado(o->m_nombre, o->m_tipo, o->m_tamano)
                                   : Buscar_Campo(o->m_nombre);
        if (!c) {
            m_campos.emplace_back(new tCampo(*this, o->m_nombre));
            c = m_campos.back().get();
        }
        c->m_etiqueta = o->m_etiqueta;
        c->m_soloLectura = o->m_soloLectura;
    }
    // The same calculation handler is shared, so copied calculated fields are filled alike.
    alCalcularCampos = origen.alCalcularCampos;
}

// ---------------------------------------------------------------------------------------------
// Navigation

int tDataset::Num_Registro() const
{
    // 1-based; 0 while inserting or on an empty result.
    return m_estado == tEstadoDataset::Insercion || m_actual < 0 ? 0 : m_actual + 1;
}

void tDataset::comprobarNavegacion()
{
    // Any move first saves a pending edit; if Grabar throws, the move does not happen.
    if (m_estado == tEstadoDataset::Edicion || m_estado == tEstadoDataset::Insercion)
        Grabar();
}

void tDataset::moverA(int indice, bool avisar)
{
    // Clamped to the rows counted: with 10 rows, index 15 becomes 9; with none, -1.
    m_actual = m_numRegistros == 0 ? -1 : qBound(0, indice, m_numRegistros - 1);
    if (avisar)
        avisarRegistro();
}

void tDataset::Primero()
{
    comprobarActivo();
    comprobarNavegacion();
    moverA(0);
    m_bof = true;
    m_eof = m_numRegistros == 0;
}

void tDataset::Ultimo()
{
    comprobarActivo();
    comprobarNavegacion();
    // On an empty result this moves to -1 with both bof and eof set.
    moverA(m_numRegistros - 1);
    m_eof = true;
    m_bof = m_numRegistros == 0;
}

void tDataset::Siguiente()
{
    comprobarActivo();
    comprobarNavegacion();
    // At the last row, eof is set and the position stays.
    if (m_actual + 1 >= m_numRegistros) {
        m_eof = true;
        return;
    }
    m_bof = m_eof = false;
    moverA(m_actual + 1);
}

void tDataset::Anterior()
{
    comprobarActivo();
    comprobarNavegacion();
    // At the first row, bof is set and the position stays.
    if (m_actual <= 0) {
        m_bof = true;
        return;
    }
    m_bof = m_eof = false;
    moverA(m_actual - 1);
}

void tDataset::Ir_A_Registro(int numero)
{
    comprobarActivo();
    comprobarNavegacion();
    // numero is 1-based and clamped; bof and eof are both set only when empty.
    m_bof = m_eof = m_numRegistros == 0;
    moverA(numero - 1);
}

tMarcadorBd tDataset::Marcador() const
{
    tMarcadorBd m;
    if (!activo() || m_actual < 0)
        return m;
    const int c = indiceClave();
    const QVector<QVariant> *actual = const_cast<tDataset *>(this)->fila(m_actual);
    // The key is stored when available, so the bookmark survives rows moving; the position is kept
    // as well.
    if (c >= 0 && actual)
        m.clave = actual->at(c);
    m.registro = m_actual + 1;
    return m;
}

bool tDataset::Ir_A_Marcador(const tMarcadorBd &marcador)
{
    comprobarActivo();
    if (!marcador.valido())
        return false;
    // A key is preferred; only a bookmark without one falls back to its position, refused when
    // beyond the count.
    if (!marcador.clave.isNull())
        return Localizar_Clave(marcador.clave);
    if (marcador.registro > m_numRegistros)
        return false;
    Ir_A_Registro(marcador.registro);
    return true;
}

bool tDataset::Localizar_Clave(const QVariant &clave)
{
    comprobarActivo();
    comprobarNavegacion();
    const int c = indiceClave();
    if (c < 0 || clave.isNull())
        return false;
    QVariant buscada;
    // The key is converted to the column's type, or Entero when unknown, so the text "42" matches
    // the integer 42 in the cached rows.
    if (!Convertir_Valor(clave, m_columnas[c].tipoConocido ? m_columnas[c].tipo : tTipoCampo::Entero, buscada))
        return false;
    // Cached pages are searched first, with no query.
    for (auto it = m_paginas.cbegin(); it != m_paginas.cend(); ++it) {
        const auto &filas = it.value()->filas;
        for (int i = 0; i < filas.size(); ++i) {
            if (filas[i].at(c) == buscada) {
                m_bof = m_eof = false;
                moverA(it.key() * m_tamanoPagina + i);
                return true;
            }
        }
    }
    // The row is read at once: when others changed the table since it was counted, the row
    // found at that position is another one, and everything is counted and read again.
    int posicion = posicionDeClave(buscada);
    if (posicion < 0)
        return false;
    const QVector<QVariant> *f = posicion < m_numRegistros ? fila(posicion) : nullptr;
    // A missing row, or a different key at the position found, means the table changed; the count
    // and pages are renewed before the position is taken again.
    if (!f || f->at(c) != buscada) {
        olvidarPaginas();
        contar();
        avisarDatos();
        posicion = posicionDeClave(buscada);
        if (posicion < 0 || posicion >= m_numRegistros)
            return false;
    }
    m_bof = m_eof = false;
    moverA(posicion);
    return true;
}

bool tDataset::Localizar(const QString &campo, const QVariant &valor, bool sinMayusculas, bool parcial)
{
    comprobarActivo();
    comprobarNavegacion();
    tCampo &f = Campo(campo);
    const int c = indiceClave();
    // Search needs a key column and a real, identifier-named column, because the name is written
    // into the SQL.
    if (c < 0 || f.m_calculado || !Es_Identificador(f.m_nombre))
        fallar(QStringLiteral("records cannot be located by the field %1").arg(f.m_nombre), 0);
    QString condicion;
    QVariantList parametros;
    if (valor.isNull()) {
        condicion = f.m_nombre + QStringLiteral(" IS NULL");
    } else if (parcial) {
        QString prefijo = valor.toString();
        // Escaping makes the value a literal prefix: "50%_a" becomes "50\%\_a%" before the final
        // wildcard is added.
        prefijo.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
        condicion = sinMayusculas ? QStringLiteral("upper(%1) LIKE upper(?) ESCAPE '\\'").arg(f.m_nombre)
                                  : QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(f.m_nombre);
        parametros << prefijo + QLatin1Char('%');
    } else {
        QVariant v;
        if (!Convertir_Valor(valor, f.m_tipo, v))
            return false;
        condicion = sinMayusculas ? QStringLiteral("upper(%1) = upper(?)").arg(f.m_nombre)
                                  : QStringLiteral("%1 = ?").arg(f.m_nombre);
        parametros << v;
    }
    // Only the first matching row in the dataset's order is fetched, and just its key;
    // Localizar_Clave then moves to it.
    const Origen o = origenMinimo(condicion, true);
    const QString sql = QStringLiteral("SELECT ") + m_columnas[c].nombre + o.texto + ordenSql(false, o.unionTabla)
        + m_conexion->dialecto().Limite(1);
    const tResultadoBd r = m_conexion->ejecutar(sql, parametros);
    return !r.filas.isEmpty() && Localizar_Clave(r.Escalar());
}

QVariant tDataset::Valor_En_Fila(int indice, int campo)
{
    // Reads any row by index without moving; out-of-range field or row gives null.
    if (!activo() || campo < 0 || campo >= int(m_enUso.size()))
        return QVariant();
    const QVector<QVariant> *f = fila(indice);
    return f && campo < f->size() ? f->at(campo) : QVariant();
}

// ---------------------------------------------------------------------------------------------
// Editing

void tDataset::probarConEvento(const std::function<void()> &accion, const EventoError &evento)
{
    // Repeats the action while the handler answers Reintentar; Abortar becomes tAbortarBd, and
    // Fallar, or no handler, rethrows the error.
    for (;;) {
        try {
            accion();
            return;
        } catch (const tErrorBd &e) {
            if (!evento)
                throw;
            switch (evento(*this, e)) {
            case tAccionError::Reintentar: continue;
            case tAccionError::Abortar: throw tAbortarBd();
            case tAccionError::Fallar: throw;
            }
        }
    }
}

void tDataset::Editar()
{
    comprobarEditable();
    if (m_estado == tEstadoDataset::Edicion || m_estado == tEstadoDataset::Insercion)
        return;
    // With no current row, editing becomes inserting.
    if (m_actual < 0) {
        Insertar();
        return;
    }
    probarConEvento([this] {
        const QVector<QVariant> *actual = fila(m_actual);
        const int c = indiceClave();
        if (!actual)
            throw tErrorBd(QStringLiteral("The record has been deleted by another user since it was read"),
                           CodigoErrorBd::RegistroBorrado);
        // The record is read again: a change made by someone else since it was read is a
        // conflict, as is a record that is gone.
        QVector<QVariant> fresco = leerFilaPorClave(actual->at(c));
        if (fresco.isEmpty())
            throw tErrorBd(QStringLiteral("The record has been deleted by another user since it was read"),
                           CodigoErrorBd::RegistroBorrado);
        // Any column differing from the cached copy is a conflict, reported with the same code as
        // a deleted record.
        for (int i = 0; i < m_columnas.size(); ++i)
            if (fresco[i] != actual->at(i))
                throw tErrorBd(QStringLiteral("The record has been changed by another user since it was read"),
                               CodigoErrorBd::RegistroBorrado);
        // The buffer starts as the cached row; m_original keeps it for finding changed fields on
        // save.
        m_buffer = *actual;
        m_original = m_buffer;
    }, alErrorEdicion);
    m_estado = tEstadoDataset::Edicion;
    emit estadoCambiado();
}

void tDataset::Insertar()
{
    comprobarEditable();
    comprobarNavegacion();
    const QVector<QVariant> *actual = m_actual >= 0 ? fila(m_actual) : nullptr;
    // A copy is made only when copying is on and there is a current row; otherwise the buffer is
    // all null.
    m_insertandoCopia = m_copiarAlAnadir && actual;
    m_buffer = m_insertandoCopia ? *actual : QVector<QVariant>(int(m_enUso.size()));
    m_buffer.resize(int(m_enUso.size()));
    if (m_insertandoCopia) {
        // The copy loses its key, calculated and auto-increment values, so the database assigns
        // them anew.
        m_buffer[indiceClave()] = QVariant();
        for (tCampo *c : m_enUso)
            if (c->m_calculado || c->m_tipo == tTipoCampo::AutoIncremento)
                m_buffer[c->m_indice] = QVariant();
    }
    // An all-null original, so every non-null value counts as set.
    m_original = QVector<QVariant>(m_buffer.size());
    m_estado = tEstadoDataset::Insercion;
    emit estadoCambiado();
}

void tDataset::Cancelar()
{
    if (m_estado != tEstadoDataset::Edicion && m_estado != tEstadoDataset::Insercion)
        return;
    // No write happens; the cached row was never touched, so the record reverts.
    m_estado = tEstadoDataset::Navegacion;
    m_buffer.clear();
    m_original.clear();
    emit estadoCambiado();
    avisarRegistro();
}

void tDataset::escribirRegistro()
{
    const int c = indiceClave();
    QStringList campos;
    QVariantList valores;
    const bool insercion = m_estado == tEstadoDataset::Insercion;
    for (tCampo *f : m_enUso) {
        // Calculated fields, fields not of the table and names that are not plain identifiers are
        // left out, since names are written into the SQL text.
        if (f->m_calculado || !f->m_deTabla || !Es_Identificador(f->m_nombre))
            continue;
        const QVariant &v = m_buffer[f->m_indice];
        if (f->m_tipo == tTipoCampo::Texto && f->m_tamano > 0 && v.toString().size() > f->m_tamano)
            fallar(QStringLiteral("the text of the field %1 has %2 characters, but at most %3 fit")
                       .arg(f->m_nombre).arg(v.toString().size()).arg(f->m_tamano),
                   CodigoPropioBd::TextoDemasiadoLargo);
        // Inserting sends non-null values only; updating sends only values that differ from
        // m_original.
        if (insercion ? v.isNull() : v == m_original[f->m_indice])
            continue;
        campos << f->m_nombre;
        valores << v;
    }
    QVariant clave;
    if (insercion) {
        clave = m_conexion->insertar(m_tablaEditable, campos, valores, m_columnas[c].nombre);
    } else {
        clave = m_original[c];
        if (!campos.isEmpty()) {
            // For fields A and B and key Id: "UPDATE T SET A = ?, B = ? WHERE Id = ?", the key
            // bound last.
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(m_tablaEditable, campos.join(QStringLiteral(" = ?, ")), m_columnas[c].nombre);
            valores << clave;
            // Zero rows changed means the row with the original key is gone.
            if (m_conexion->ejecutar(sql, valores).filasAfectadas == 0)
                throw tErrorBd(QStringLiteral("The record has been deleted by another user since it was read"),
                               CodigoErrorBd::RegistroBorrado);
        }
        // A key changed in the buffer is followed, so the reread lands on the new key.
        if (!m_buffer[c].isNull() && m_buffer[c] != clave)
            clave = m_buffer[c];
    }
    // The state leaves edit only after the write succeeded; a throw keeps the buffer for another
    // try.
    m_estado = tEstadoDataset::Navegacion;
    m_buffer.clear();
    m_original.clear();
    releerTrasEscritura(clave, m_actual);
}

void tDataset::Grabar()
{
    comprobarActivo();
    if (m_estado != tEstadoDataset::Edicion && m_estado != tEstadoDataset::Insercion)
        return;
    // The handler can still change the buffer or throw to stop the save.
    if (antesDeGrabar)
        antesDeGrabar(*this);
    escribirRegistro();
    emit estadoCambiado();
    if (despuesDeGrabar)
        despuesDeGrabar(*this);
    avisarRegistro();
}

void tDataset::Borrar()
{
    comprobarEditable();
    // Deleting an unsaved insert only discards it.
    if (m_estado == tEstadoDataset::Insercion) {
        Cancelar();
        return;
    }
    if (m_estado == tEstadoDataset::Edicion)
        Cancelar();
    if (m_actual < 0)
        fallar(QStringLiteral("there is no record to delete"));
    if (antesDeBorrar)
        antesDeBorrar(*this);
    const int c = indiceClave();
    probarConEvento([this, c] {
        const QVector<QVariant> *actual = fila(m_actual);
        // The key is read inside the retried action, so each retry uses the row as cached at that
        // time.
        const QVariant clave = actual ? actual->at(c) : QVariant();
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_tablaEditable, m_columnas[c].nombre);
        if (!actual || m_conexion->ejecutar(sql, {clave}).filasAfectadas == 0)
            throw tErrorBd(QStringLiteral("The record has been deleted by another user since it was read"),
                           CodigoErrorBd::RegistroBorrado);
    }, alErrorBorrado);
    // A null key keeps the old index, so the following row takes the deleted one's place.
    releerTrasEscritura(QVariant(), m_actual);
    if (despuesDeBorrar)
        despuesDeBorrar(*this);
    avisarRegistro();
}

// After a write the rows are counted and read again; the current record is the written one
// (or, when it is gone or filtered out, the one now in its place).
void tDataset::releerTrasEscritura(const QVariant &clave, int indiceAnterior)
{
    olvidarPaginas();
    contar();
    const int posicion = clave.isNull() ? -1 : posicionDeClave(clave);
    moverA(posicion >= 0 && posicion < m_numRegistros ? posicion : indiceAnterior, false);
    m_bof = m_actual <= 0;
    m_eof = m_numRegistros == 0;
    avisarDatos();
}

// ---------------------------------------------------------------------------------------------
// Notifications

void tDataset::Desactivar_Controles()
{
    // A counter, so nested disable and enable pairs balance.
    ++m_controlesDesactivados;
}

void tDataset::Activar_Controles()
{
    if (m_controlesDesactivados == 0)
        return;
    // Held notices are sent as one datosCambiados, once the last disable is undone.
    if (--m_controlesDesactivados == 0 && m_avisoPendiente) {
        m_avisoPendiente = false;
        emit datosCambiados();
    }
}

void tDataset::avisarDatos()
{
    if (m_controlesDesactivados > 0)
        m_avisoPendiente = true;
    else
        emit datosCambiados();
}

void tDataset::avisarRegistro()
{
    if (m_controlesDesactivados > 0)
        m_avisoPendiente = true;
    else
        emit registroCambiado();
    // The handler runs even while notices are held, but not on a closed dataset.
    if (despuesDeDesplazar && activo())
        despuesDeDesplazar(*this);
}

} // namespace vandolin

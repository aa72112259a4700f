#pragma once
// The program's tables and queries (QryMascotas, TblAgenda, the "Vivo" working copies ...): a
// named data set over an SQL text (kept as lines, as the SQL line helpers edit it) or over one
// table, with fields found by name without regard to case, a current record, browse / edit /
// insert states and the events the data module hangs its rules on.
//
// Records are fetched in pages: opening counts the rows once and reads nothing else; a page
// is read with LIMIT/OFFSET when a record of it is first needed, the ORDER BY completed by the
// key so that pages never overlap; a bounded number of pages stays cached.  Pages past the
// middle are read from the end in the opposite order, so that the engine never skips more than
// half the rows.  Locating a key in a sorted result is done in SQL by counting the rows that
// sort before it.  The filter text is added to the SQL as one more condition.
//
// A left outer join on the key of the joined table neither adds rows nor takes any away, so
// counting, locating and choosing the keys of a page leave out the joins that nothing in them
// uses (DatasetSql.cpp); when joins were left out, a page reads its keys that way and then its
// rows by key.
//
// A data set over one table (a table data set, or a query on a single table opened with the
// live flag) is editable: posts write UPDATE / INSERT / DELETE by key.  Any other query gives
// a read-only result, which is re-read rather than edited.

#include "data/ConexionBd.h"
#include "data/TiposBd.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace vandolin {

class tDataset;
struct tSelectAnalizada; // the parts of a SELECT that joins can be left out of (DatasetSql.cpp)

enum class tEstadoDataset { Inactivo, Navegacion, Edicion, Insercion };
// Answer of the edit and delete error events.
enum class tAccionError { Fallar, Abortar, Reintentar };

// A silent abort (the user chose not to go on): callers end the command without a message.
class tAbortarBd : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

class tCampo
{
public:
    const QString &nombre() const { return m_nombre; }
    tTipoCampo tipo() const { return m_tipo; }
    int tamano() const { return m_tamano; }
    bool calculado() const { return m_calculado; }
    QString etiqueta() const { return m_etiqueta.isEmpty() ? m_nombre : m_etiqueta; }
    void fijarEtiqueta(const QString &etiqueta) { m_etiqueta = etiqueta; }
    bool soloLectura() const { return m_soloLectura; }
    void fijarSoloLectura(bool valor) { m_soloLectura = valor; }
    // A calculated span between two dates of the record (an age, an elapsed time): the grids
    // sort it, in memory and in SQL alike, by the days from the field `desde` to the field
    // `hasta` (to today when `hasta` is empty).  Empty for other fields.
    void fijarLapso(const QString &desde, const QString &hasta = QString())
    {
        m_lapsoDesde = desde;
        m_lapsoHasta = hasta;
    }
    const QString &lapsoDesde() const { return m_lapsoDesde; }
    const QString &lapsoHasta() const { return m_lapsoHasta; }

    QVariant valor() const;
    // Only while the record is edited or inserted (calculated fields: while being
    // calculated).  The value is converted to the field's type; a text longer than the
    // field's size is refused, never cut.
    void fijarValor(const QVariant &valor);
    void limpiar() { fijarValor(QVariant()); }
    bool esNulo() const { return valor().isNull(); }

    QString comoTexto() const;
    qint64 comoEntero() const;
    double comoReal() const;
    bool comoBooleano() const;
    tMoneda comoMoneda() const;
    QDate comoFecha() const;
    QDateTime comoFechaHora() const;
    QByteArray comoBytes() const;

private:
    friend class tDataset;
    tCampo(tDataset &dataset, const QString &nombre) : m_dataset(dataset), m_nombre(nombre) {}

    tDataset &m_dataset;
    QString m_nombre;
    QString m_etiqueta;
    QString m_lapsoDesde, m_lapsoHasta;
    tTipoCampo m_tipo = tTipoCampo::Memo;
    int m_tamano = 0;
    bool m_calculado = false;
    bool m_soloLectura = false;
    bool m_deTabla = false;
    int m_indice = -1; // slot in the record, -1 while not part of the open result
};

// Position of a record that survives re-reading: its key, or its number when it has none.
struct tMarcadorBd
{
    QVariant clave;
    int registro = 0;
    bool valido() const { return registro > 0; }
};

class tDataset : public QObject
{
    Q_OBJECT
public:
    tDataset(tConexionBd *conexion, const QString &nombre, QObject *padre = nullptr);
    ~tDataset() override;

    QString nombre() const { return m_nombre; }
    tConexionBd *conexion() const { return m_conexion; }
    void fijarConexion(tConexionBd *conexion);

    // --- source (set while closed) ---
    QStringList sql() const { return m_sql; }
    void fijarSql(const QStringList &lineas);
    // The SQL text without its last outer ORDER BY (and without a trailing ";"); a table data
    // set's table read whole.
    QString sqlSinOrden() const;
    static QString Quitar_Orden(const QString &sql);
    // The SQL text without its ORDER BY and without the left outer joins on a joined table's key
    // that nothing in `usados` (SQL texts on the result's columns: a column name, a condition,
    // an aggregate) needs: the same rows, cheaper to read, of which only the columns `usados`
    // names are sure to be there.  The text without its ORDER BY when nothing can be left out.
    static QString Reducir_Sql(const QString &sql, const QStringList &usados);
    QString tabla() const { return m_tabla; }
    void fijarTabla(const QString &tabla); // a table data set
    // Asks for an editable result from a query on one table.
    bool vivo() const { return m_solicitarVivo; }
    void fijarVivo(bool valor) { m_solicitarVivo = valor; }
    bool soloLectura() const { return m_soloLectura; }
    void fijarSoloLectura(bool valor) { m_soloLectura = valor; }
    // Key field (default: the registered table's key, else "Id").
    QString campoClave() const;
    void fijarCampoClave(const QString &campo) { m_campoClave = campo; }
    void fijarTamanoPagina(int filas, int paginasEnMemoria = 16);

    // --- filter (applied at once when open) ---
    QString filtro() const { return m_filtro; }
    void fijarFiltro(const QString &condicion);
    bool filtrado() const { return m_filtrado; }
    void fijarFiltrado(bool valor);

    // --- open and close ---
    void Abrir();
    void Cerrar();
    bool activo() const { return m_estado != tEstadoDataset::Inactivo; }
    void fijarActivo(bool valor) { valor ? Abrir() : Cerrar(); }
    // Re-reads the rows and stays on the current record (or the nearest one).
    void Refrescar();
    // True when the open result can be edited (see the header comment).
    bool editable() const { return activo() && !m_tablaEditable.isEmpty(); }
    // The table that a post writes (empty for a read-only result).
    QString tablaEditable() const { return m_tablaEditable; }

    // --- fields ---
    // Creates the field objects of the SQL text's result without opening, so that labels and
    // read-only marks can be given before the first open (they last across opens).
    void Definir_Campos();
    tCampo &Campo(const QString &nombre);          // raises when missing
    tCampo *Buscar_Campo(const QString &nombre);   // null when missing
    QList<tCampo *> Campos() const;                // of the open result, in order
    int Num_Campos() const { return int(m_enUso.size()); }
    // A calculated field, filled by alCalcularCampos for each record.
    tCampo &Agregar_Campo_Calculado(const QString &nombre, tTipoCampo tipo, int tamano = 0);
    // Takes labels, read-only marks and calculated fields of another data set's fields.
    void Copiar_Campos_De(const tDataset &origen);

    // --- navigation ---
    int Num_Registros() const { return m_numRegistros; }
    int Num_Registro() const; // 1-based; 0 with no current record
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool vacio() const { return m_numRegistros == 0; }
    void Primero();
    void Ultimo();
    void Siguiente();
    void Anterior();
    void Ir_A_Registro(int numero);
    tMarcadorBd Marcador() const;
    bool Ir_A_Marcador(const tMarcadorBd &marcador);
    bool Localizar_Clave(const QVariant &clave);
    bool Localizar(const QString &campo, const QVariant &valor, bool sinMayusculas = false,
                   bool parcial = false);
    // Value of any row without moving (for model adapters); fila is 0-based.
    QVariant Valor_En_Fila(int fila, int campo);

    // --- editing ---
    tEstadoDataset estado() const { return m_estado; }
    void Editar();
    void Insertar();
    void Anadir() { Insertar(); }
    void Grabar();
    void Cancelar();
    void Borrar();
    // Insertar starts from a copy of the current record (all but the key).
    bool copiarAlAnadir() const { return m_copiarAlAnadir; }
    void fijarCopiarAlAnadir(bool valor) { m_copiarAlAnadir = valor; }
    // True while the record being inserted started as such a copy.
    bool insertandoCopia() const { return m_estado == tEstadoDataset::Insercion && m_insertandoCopia; }

    // --- display controls ---
    void Desactivar_Controles();
    void Activar_Controles();
    bool Controles_Desactivados() const { return m_controlesDesactivados > 0; }

    // --- events ---
    using Evento = std::function<void(tDataset &)>;
    using EventoError = std::function<tAccionError(tDataset &, const tErrorBd &)>;
    Evento antesDeGrabar, despuesDeGrabar, antesDeBorrar, despuesDeBorrar;
    Evento despuesDeDesplazar, despuesDeAbrir, alCalcularCampos;
    EventoError alErrorEdicion, alErrorBorrado;

signals:
    // The rows, their number or the fields changed as a whole (open, close, filter, post ...).
    void datosCambiados();
    // The current record moved.
    void registroCambiado();
    void estadoCambiado();

private:
    friend class tCampo;
    struct Pagina;
    struct ItemOrden { QString expresion; bool descendente = false; };

    // The FROM part of a statement on the result, with the joins it does not need left out
    // when that is safe.
    struct Origen
    {
        QString texto;
        bool sinUniones = false;   // joins were left out
        bool unionTabla = false;   // it still joins a table directly (not through a subquery)
    };

    // source and SQL pieces (DatasetSql.cpp)
    QString sqlFuente() const;
    void prepararConsulta();
    QString origen(const QString &condicion = QString()) const;
    QString origenSobre(const QString &select, const QString &condicion) const;
    Origen origenMinimo(const QString &condicion, bool conOrden) const;
    QString ordenSql(bool invertido = false, bool unionTabla = false) const;
    QString expresionOrden(const ItemOrden &item) const;
    QString condicionAntes(const QVector<QVariant> &valores, QVariantList &parametros) const;
    int posicionDeClave(const QVariant &clave);
    QVector<QVariant> leerFilaPorClave(const QVariant &clave);
    QVector<QVector<QVariant>> leerPagina(int numero);
    QVector<QVector<QVariant>> leerFilasPorClaves(const QVector<QVariant> &claves);
    bool unionTablaEnBase() const;
    void contar();

    // records (Dataset.cpp)
    const QVector<QVariant> *fila(int indice);
    QVariant valorCampo(const tCampo &campo) const;
    void fijarValorCampo(tCampo &campo, const QVariant &valor);
    void enlazarCampos(const QVector<tColumnaBd> &columnas);
    void definirCampo(tCampo &campo, const tColumnaBd &columna);
    void calcularCampos(QVector<QVariant> &fila);
    void olvidarPaginas();
    int indiceClave() const;
    void comprobarActivo() const;
    void comprobarEditable() const;
    void comprobarNavegacion();
    void moverA(int indice, bool avisar = true);
    void releerTrasEscritura(const QVariant &clave, int indiceAnterior);
    void escribirRegistro();
    void avisarDatos();
    void avisarRegistro();
    void probarConEvento(const std::function<void()> &accion, const EventoError &evento);
    [[noreturn]] void fallar(const QString &mensaje, int codigo = CodigoPropioBd::OperacionNoValida) const;

    tConexionBd *m_conexion;
    QString m_nombre;
    QStringList m_sql;
    QString m_tabla;
    bool m_solicitarVivo = false;
    bool m_soloLectura = false;
    QString m_campoClave;
    QString m_filtro;
    bool m_filtrado = false;
    int m_tamanoPagina = 100;
    int m_maxPaginas = 16;

    tEstadoDataset m_estado = tEstadoDataset::Inactivo;
    QString m_base;                // the SELECT without its ORDER BY
    QVector<ItemOrden> m_orden;    // its ORDER BY items, as the engine takes them
    QString m_tablaPrincipal;      // the first table of the FROM
    std::shared_ptr<const tSelectAnalizada> m_select; // m_base analysed; null when not understood
    QString m_tablaEditable;
    QVector<tColumnaBd> m_columnas;
    int m_numRegistros = 0;
    int m_actual = -1;
    bool m_eof = true;
    bool m_bof = true;

    std::vector<std::unique_ptr<tCampo>> m_campos; // every field ever known, by creation
    std::vector<tCampo *> m_enUso;                 // the open result's fields, in slot order
    QHash<int, std::shared_ptr<Pagina>> m_paginas;
    quint64 m_reloj = 0;
    QVector<QVariant> *m_filaCalculo = nullptr;    // the row being calculated
    QVector<QVariant> m_buffer;                    // the record being edited or inserted
    QVector<QVariant> m_original;
    bool m_copiarAlAnadir = false;
    bool m_insertandoCopia = false;
    int m_controlesDesactivados = 0;
    bool m_avisoPendiente = false;
};

} // namespace vandolin

#pragma once
// The text search over the records of a list, without a window: the test of one field against
// the searched text, the walk through the records (one field or all of them, from the first
// record or from the one after the current record) and the texts of its messages.
//
// What is walked is a tFuenteBusqueda: the records of a data set in its order, or the rows of a
// grid in the order the grid shows them.  The walk reports its progress after every record and
// stops when that report says so (the Cancel button of the dialog).

#include "data/TiposBd.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace vandolin {

class tCampo;
class tDataset;

// What is searched for and how.
struct tCondicionBusqueda
{
    QString texto;           // as typed
    bool exacto = false;     // the field text must equal the text (else contain it)
    bool mayusculas = false; // letter case counts
};

// The text a field value is compared as: texts as they are, dates in the program's short date
// format, flags "True" / "False"; empty for an empty value.
QString Texto_Valor_Busqueda(tTipoCampo tipo, const QVariant &valor);
// True when a field of a type and value matches.  Binary fields never match; a flag matches
// only the words Yes / True (a set flag) or No / False (a cleared one), without regard to case.
bool Campo_Coincide(const tCondicionBusqueda &condicion, tTipoCampo tipo, const QVariant &valor);

// The records a search walks through.  Rows are counted from 0.
class tFuenteBusqueda
{
public:
    virtual ~tFuenteBusqueda() = default;
    virtual int Num_Filas() = 0;
    // The current row; -1 when there is none.
    virtual int Fila_Actual() = 0;
    virtual void Ir_A_Fila(int fila) = 0;
    // The searchable fields, the same for every row.
    virtual int Num_Campos() = 0;
    virtual tTipoCampo Tipo_Campo(int campo) = 0;
    // The value of a field in the current row.
    virtual QVariant Valor_Campo(int campo) = 0;
};

// The records of an open data set in its order; every field but those listed as left out.
class tFuenteDataset : public tFuenteBusqueda
{
public:
    explicit tFuenteDataset(tDataset &dataset);
    int Num_Filas() override;
    int Fila_Actual() override;
    void Ir_A_Fila(int fila) override;
    int Num_Campos() override;
    tTipoCampo Tipo_Campo(int campo) override;
    QVariant Valor_Campo(int campo) override;

private:
    tDataset &m_dataset;
    QList<tCampo *> m_campos;
};

// Where a search starts.
enum class tInicioBusqueda {
    Primero,   // a new search from the first record: the first record is tested too
    Siguiente, // the record after the current one (a new search, or a repeat)
};

struct tResultadoBusqueda
{
    bool encontrado = false;
    bool cancelado = false;
    int fila = -1;     // the matching row (or the row the walk ended on)
    bool alFinal = false; // the walk reached the last row
};

// Reports the walk: the row just passed and the number of rows; false stops the search.
using tProgresoBusqueda = std::function<bool(int fila, int total)>;

// Walks from the starting row to the last one and stops on the first row whose field `campo`
// (-1: any field, in field order) matches.  The source is left on the matching row; when
// nothing matched (or the search was stopped) it is taken back to the row it started on.
tResultadoBusqueda Buscar_En_Fuente(tFuenteBusqueda &fuente, const tCondicionBusqueda &condicion, int campo,
                                    tInicioBusqueda inicio, const tProgresoBusqueda &progreso = {});

// The message of a search that found nothing: "The text "x"\rhas not been found in field "y""
// for a new search from the first record, "... has not been found again ..." otherwise;
// `etiquetaCampo` empty means any field.
QString Mensaje_Texto_No_Encontrado(const QString &texto, bool desdePrimero, const QString &etiquetaCampo);

} // namespace vandolin

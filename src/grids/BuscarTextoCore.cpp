/*
 * Matches field values against a search condition and walks a tFuenteBusqueda row by row.
 * Buscar_En_Fuente moves the source with Ir_A_Fila, tests each row through Fila_Coincide and
 * Campo_Coincide, and calls the progress callback after each row that did not match.
 * Texto_Valor_Busqueda turns values into text, except for flags, which match only the words
 * yes/true or no/false. tFuenteDataset maps the walk's rows, counted from 0, onto the data set's
 * record numbers, counted from 1.
 */
#include "grids/BuscarTextoCore.h"

#include "data/Dataset.h"
#include "shell/Comun.h"

namespace vandolin {

namespace {

bool Palabra_Si(const QString &texto)
{
    return texto.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
           || texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool Palabra_No(const QString &texto)
{
    return texto.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0
           || texto.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool Booleano_Coincide(const QString &buscado, const QVariant &valor)
{
    // A flag with no value matches nothing, and the exact and case options play no part for flags.
    if (valor.isNull())
        return false;
    const bool activo = valor.toBool();
    // The typed text is trimmed, so " Yes " matches a set flag.
    return activo ? Palabra_Si(buscado.trimmed()) : Palabra_No(buscado.trimmed());
}

} // namespace

QString Texto_Valor_Busqueda(tTipoCampo tipo, const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    // Money values use their own text before the field type is looked at.
    if (valor.userType() == qMetaTypeId<tMoneda>())
        return valor.value<tMoneda>().Texto();
    switch (tipo) {
    case tTipoCampo::Booleano:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case tTipoCampo::Fecha:
        return valor.toDate().toString(Valores_Locale().formatoFechaQt);
    // Date and time: the short date, a space, then the time in 24-hour form, such as 14:05:09.
    case tTipoCampo::FechaHora: {
        const QDateTime momento = valor.toDateTime();
        return momento.date().toString(Valores_Locale().formatoFechaQt) + QLatin1Char(' ')
               + momento.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default:
        return valor.toString();
    }
}

bool Campo_Coincide(const tCondicionBusqueda &condicion, tTipoCampo tipo, const QVariant &valor)
{
    if (tipo == tTipoCampo::Blob)
        return false;
    if (tipo == tTipoCampo::Booleano)
        return Booleano_Coincide(condicion.texto, valor);
    QString texto = Texto_Valor_Busqueda(tipo, valor);
    QString buscado = condicion.texto;
    // Without case sensitivity both sides go through Mayusculas, so "abc" finds "xABCx".
    if (!condicion.mayusculas) {
        texto = Mayusculas(texto);
        buscado = Mayusculas(buscado);
    }
    // An empty value gives an empty text, which a non-empty search text neither equals nor is
    // contained in.
    return condicion.exacto ? texto == buscado : texto.contains(buscado);
}

// ---------------------------------------------------------------------------------------------

tFuenteDataset::tFuenteDataset(tDataset &dataset) : m_dataset(dataset)
{
    for (tCampo *campo : dataset.Campos())
        if (campo->tipo() != tTipoCampo::Blob)
            m_campos << campo;
}

int tFuenteDataset::Num_Filas() { return m_dataset.Num_Registros(); }
// Record 1 is row 0, and a record number of 0 gives row -1, meaning no current row.
int tFuenteDataset::Fila_Actual() { return m_dataset.Num_Registro() - 1; }
void tFuenteDataset::Ir_A_Fila(int fila) { m_dataset.Ir_A_Registro(fila + 1); }
int tFuenteDataset::Num_Campos() { return int(m_campos.size()); }
tTipoCampo tFuenteDataset::Tipo_Campo(int campo) { return m_campos.at(campo)->tipo(); }
QVariant tFuenteDataset::Valor_Campo(int campo) { return m_campos.at(campo)->valor(); }

// ---------------------------------------------------------------------------------------------

namespace {

// A field that cannot be read fails the test for that field only.
bool Fila_Coincide(tFuenteBusqueda &fuente, const tCondicionBusqueda &condicion, int campo)
{
    const auto prueba = [&](int c) {
        try {
            return Campo_Coincide(condicion, fuente.Tipo_Campo(c), fuente.Valor_Campo(c));
        } catch (...) {
            return false;
        }
    };
    // A field index past the source's fields matches nothing.
    if (campo >= 0)
        return campo < fuente.Num_Campos() && prueba(campo);
    for (int c = 0; c < fuente.Num_Campos(); ++c)
        if (prueba(c))
            return true;
    return false;
}

} // namespace

tResultadoBusqueda Buscar_En_Fuente(tFuenteBusqueda &fuente, const tCondicionBusqueda &condicion, int campo,
                                    tInicioBusqueda inicio, const tProgresoBusqueda &progreso)
{
    tResultadoBusqueda r;
    const int total = fuente.Num_Filas();
    const int origen = fuente.Fila_Actual();
    // Siguiente starts after the current row; with no current row (-1) it starts at row 0.
    int fila = inicio == tInicioBusqueda::Primero ? 0 : origen + 1;
    for (; fila < total; ++fila) {
        fuente.Ir_A_Fila(fila);
        if (Fila_Coincide(fuente, condicion, campo)) {
            r.encontrado = true;
            r.fila = fila;
            return r;
        }
        // The callback runs only for rows that did not match; stopping leaves fila on that row, so
        // alFinal stays false.
        if (progreso && !progreso(fila, total)) {
            r.cancelado = true;
            break;
        }
    }
    // With 5 rows, current row 2 and no match, rows 3 and 4 are tested, fila ends at 5, alFinal is
    // true, r.fila is 4 and the source goes back to row 2.
    r.alFinal = fila >= total;
    // For an empty source this gives -1.
    r.fila = qMin(fila, total - 1);
    // A source that had no current row is left on the last row tested.
    if (origen >= 0 && origen < total)
        fuente.Ir_A_Fila(origen);
    return r;
}

QString Mensaje_Texto_No_Encontrado(const QString &texto, bool desdePrimero, const QString &etiquetaCampo)
{
    const QString donde = etiquetaCampo.isEmpty() ? QStringLiteral("in any field")
                                                  : QStringLiteral("in field \"%1\"").arg(etiquetaCampo);
    // The \r separates the two lines of the message.
    const QString formato = desdePrimero ? QStringLiteral("The text \"%1\"\rhas not been found %2")
                                         : QStringLiteral("The text \"%1\"\rhas not been found again %2");
    return formato.arg(texto, donde);
}

} // namespace vandolin

#pragma once
// The language table and the module-name lists.
//
// Windows are designed with Spanish texts; the language table beside the program turns them into
// English when each window is created.  Each row of the table translates one property of one
// component of one window: the window's class name (`sForm`), the component's name (`sControl`),
// the property (`sCampo`: "Caption", "Hint", "Items", "DisplayLabel", "Titulo" or "FormCaption")
// and the text (`sTraduccion`, null when the text is not translated; for "Items" one line per
// item).  The table is a SQLite file opened read-only once at start and kept open to the end.
//
// The table is built at compile time from the reviewed text source in resources/idioma/ (one
// tab-separated file per window) by the CrearIdioma tool; the reader and writer of that source
// live here so that the tool and the tests share them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vandolin {

// --- module names -------------------------------------------------------------------------

// Module numbers run from 0 (no module) to this value; 4 to 10 are unused diary slots.
constexpr int MAX_FUNCION = 16;

// The plural and singular names of a module number ("Sexes" / "Sex" for 16).  A number outside
// 0..MAX_FUNCION has no name: the result is empty.
QString Nombre_Modulo(int pFuncion);
QString Nombre_Modulo_Singular(int pFuncion);

// --- table rows -----------------------------------------------------------------------------

struct FilaIdioma
{
    QString sForm;
    QString sControl;
    QString sCampo;
    std::optional<QString> sTraduccion; // no value: the text is not translated (null in the table)

    bool operator==(const FilaIdioma &o) const
    {
        return sForm == o.sForm && sControl == o.sControl && sCampo == o.sCampo
            && sTraduccion == o.sTraduccion;
    }
};

// The property names a row may carry.
const QStringList &Campos_Idioma();

// Splits an "Items" text into its lines: "\r\n", "\r" and "\n" all break a line, and one
// trailing break does not make an empty last item.
QStringList Lineas_Texto(const QString &texto);

// --- the open table -------------------------------------------------------------------------

// Opens the table read-only; an empty name means Fichero_Idioma().  A table already open is
// closed first.  The file is remembered, so that Asegurar_Idioma_Abierto() can open it again.
// False when the file does not exist, is not a language table or cannot be opened.
bool Abrir_Idioma(const QString &fichero = QString());
void Cerrar_Idioma();
bool Idioma_Abierto();
// Opens the remembered table (else Fichero_Idioma()) when it is closed; true when open.
bool Asegurar_Idioma_Abierto();
// The file opened last or being opened.
QString Fichero_Idioma_Actual();

// Every row of one window, in the order of the table.  *ok (when given) is false when the
// table is closed or cannot be read; the list is then empty.
QList<FilaIdioma> Filas_Idioma(const QString &sForm, bool *ok = nullptr);
// The row for one property of one component of one window, when the table has it.
std::optional<FilaIdioma> Buscar_Fila_Idioma(const QString &sForm, const QString &sControl,
                                             const QString &sCampo);

// --- text source and table builder ---------------------------------------------------------

// Rows read from the text source, with every problem found as "file:line: message".
struct FuenteIdioma
{
    QList<FilaIdioma> filas;
    QStringList errores;
};

// Reads one source file, or every "*.tsv" file of a folder in name order.  Each non-empty line
// that does not start with "#" holds four tab-separated fields: sForm, sControl, sCampo,
// sTraduccion.  In sTraduccion "\n" is a line break, "\t" a tab and "\\" a backslash; a field
// that is exactly "\N" is a null (untranslated) text.  Lines are UTF-8 and may end in CRLF.
FuenteIdioma Leer_Fuente_Idioma(const QString &ruta);
// Reads source text already in memory; `nombre` is used in the error messages.  Rows are added
// to `fuente`, duplicates are checked against the rows already there.
void Leer_Texto_Fuente_Idioma(const QByteArray &texto, const QString &nombre, FuenteIdioma &fuente);

// Writes the rows as a new language table.  The table is built beside the target and put in
// place only when complete, so a failure leaves an existing table as it was.  On failure the
// reason is in *error (when given).
bool Escribir_Tabla_Idioma(const QList<FilaIdioma> &filas, const QString &fichero,
                           QString *error = nullptr);

} // namespace vandolin

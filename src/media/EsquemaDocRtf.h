#pragma once
// The outline of word-processor documents: the numbering of headings (legal "1.2.1" or the
// default mixed style) and the table of contents with the headings' page numbers.

#include "media/ImpresionDocRtf.h"

#include <QString>

class QTextBlock;
class QTextDocument;

namespace vandolin {

// How headings are numbered; kept with the document (see Rtf.h).
enum class tEstiloEsquema { Ninguno = 0, Legal = 1, Defecto = 2 };

tEstiloEsquema Estilo_Esquema(const QTextDocument &cuerpo);
// Numbers the headings (levels 1 to 9) with the style and keeps the style in the document.
// Legal: every level decimal followed by ".", including the levels above (1., 1.1., 1.1.1.).
// Default: I., A., 1. for levels 1 to 3, I), A), 1) for 4 to 6, none for 7 to 9, each on its own.
void Numerar_Esquema(QTextDocument &cuerpo, tEstiloEsquema estilo);
// Numbers again with the document's own style (after loading or a change of headings).
void Renumerar_Esquema(QTextDocument &cuerpo);

// The table of contents' heading paragraph.
inline const QString TituloIndice = QStringLiteral("Table Of Contents:");
inline constexpr int SangriaDerechaIndice = 192; // 2880 twips, in document units

bool Es_Bloque_Indice(const QTextBlock &bloque);
bool Tiene_Indice(const QTextDocument &cuerpo);
// Creates the table of contents at the start of the body, before a page break, or rewrites the
// one there is: its heading, then one line per heading with its number, text and page, the
// pages counted on `papel` with the header and footer of `documento` (whose body is `cuerpo`).
void Crear_Actualizar_Indice(QTextDocument &cuerpo, const tDocumentoImpresion &documento, QSizeF papel);

} // namespace vandolin

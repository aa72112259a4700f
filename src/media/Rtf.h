#pragma once
// Our own RTF reader and writer for QTextDocument.  RTF is the stored format of record
// documents and of the word processor's files.  The writer turns a document (with an optional
// header and footer) into RTF; the reader fills documents from RTF, skipping what it does not
// know and showing what can be read of damaged or truncated data.

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextDocument;

namespace vandolin {

// Settings of a document kept in its RTF, as properties of the body document: the header and
// footer print mode (an int, tModoCabeceraPie; unset means on all pages) and the outline
// numbering style (an int, tEstiloEsquema; unset means none).  The reader always sets both.
inline constexpr char PropiedadModoCabeceraPie[] = "modoCabeceraPie";
inline constexpr char PropiedadEstiloEsquema[] = "estiloEsquema";
// Paragraphs of the table of contents carry this block property (true); in RTF they are the
// result of a TOC field.
// Bookmarks are kept as the editor marks them: the marked text is an anchor whose anchor names
// hold the bookmarks' names.  In RTF they are {\*\bkmkstart name} and {\*\bkmkend name} around
// that text; a bookmark that marks no text in RTF (start and end at one point) marks the
// character after it.
inline constexpr int PropiedadBloqueIndice = QTextFormat::UserProperty + 0x5601;

// The parts of a document kept in one RTF file; header and footer are optional.
struct PartesDocumentoRtf
{
    QTextDocument *cuerpo = nullptr;
    QTextDocument *cabecera = nullptr;
    QTextDocument *pie = nullptr;
};

// Writes the body, with the header and footer when given, as RTF (code page 1252 with \u
// escapes for the rest).
QByteArray Documento_A_Rtf(const QTextDocument &cuerpo, const QTextDocument *cabecera = nullptr,
                           const QTextDocument *pie = nullptr);

// Reads RTF into the parts (each given part is cleared first).  Returns false, leaving every
// part untouched, when the data is not RTF.  Damaged data loads what can be read; `aviso`
// then explains what was wrong (it stays empty for clean data).
bool Rtf_A_Documento(const QByteArray &rtf, const PartesDocumentoRtf &partes,
                     QString *aviso = nullptr);
bool Rtf_A_Documento(const QByteArray &rtf, QTextDocument *cuerpo, QString *aviso = nullptr);

// True when the bytes start like an RTF document ("{\rtf").
bool Es_Rtf(const QByteArray &datos);

// The character of a byte in code page 1252, and the byte of a character (-1 when the code
// page has none).
QChar Caracter_Cp1252(unsigned char byte);
int Byte_Cp1252(QChar caracter);

} // namespace vandolin

// RTF reader.  A tokenizer walks the bytes keeping a stack of group states (destination,
// character and paragraph properties); text and pictures collect into a small model of
// paragraphs and table rows per part (body, header, footer), which is then laid into the
// QTextDocument.  Unknown control words are ignored and unknown \* groups skipped; a damaged
// or truncated input ends its open groups and keeps what was read.

#include "media/Rtf.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace vandolin {

namespace {

// RTF measures lengths in twips and 15 twips make one pixel here, so 1440 twips (one inch) become
// 96 pixels.
constexpr double PixelesPorTwip = 1.0 / 15.0;
// A group opened while the stack already holds this many states is only counted in
// m_gruposSaltados, and its bytes are consumed without effect until its brace closes.
constexpr int ProfundidadMaxima = 500;  // deeper groups are skipped
// Also caps the number of distinct column edges that volcarTabla builds for one table.
constexpr int CeldasMaximas = 63;       // cells per row
// Upper bound for \fs in points; since \fs counts half-points, any \fs of 3276 or more gives 1638.
constexpr int PuntosMaximos = 1638;
constexpr double TamanoDefecto = 12; // RTF text without \fs

// The destination of a group decides what its text and control words feed. Only Texto reaches the
// paragraph model. Saltar drops everything until the group closes, and the other values fill the
// font, colour, list or picture members or a field instruction.
enum class Destino {
    Texto, Saltar, Fuentes, Colores, Imagen, InstruccionCampo, ResultadoCampo, Listas, Lista,
    NivelLista, TextoNivel, Sustituciones, Sustitucion, ListaAntigua, InicioMarcador, FinMarcador
};

// Paragraph properties carried by each group state; the values current when a paragraph ends are
// copied into the finished Parrafo.
struct PropiedadesParrafo
{
    QTextBlockFormat formato;
    // Set by \intbl; terminarParrafo then sends the paragraph to the cell being read instead of
    // the block list.
    bool enTabla = false;
    int lista = 0;       // \ls; 0 none
    int nivel = 0;       // \ilvl
    int estiloAntiguo = 0; // a \pn list: its QTextListFormat::Style
    // The kind of tab stop that the next \tx creates; controlParrafo sets it back to left after
    // each \tx.
    QTextOption::TabType tipoTab = QTextOption::LeftTab;
};

// One state per open group. abrirGrupo copies the enclosing state, so formatting is inherited, and
// popping it on '}' restores the enclosing formatting.
struct Estado
{
    Destino destino = Destino::Texto;
    int parte = 0; // 0 body, 1 header, 2 footer
    QTextCharFormat caracter;
    PropiedadesParrafo parrafo;
    int saltoUnicode = 1; // \uc
    bool campo = false;   // this group opened a \field
    bool indice = false;  // inside the result of a table-of-contents field
};

// A run of characters sharing one format, or a picture when imagen is non-null (then texto is
// empty). datosImagen holds the original encoded bytes when kept, and tamano the display size in
// pixels.
struct Trozo
{
    QString texto;
    QTextCharFormat formato;
    QImage imagen;
    QByteArray datosImagen;
    QSizeF tamano;
};

// A paragraph counts as empty when it has no runs, whatever its properties.
struct Parrafo
{
    PropiedadesParrafo propiedades;
    std::vector<Trozo> trozos;
    bool vacio() const { return trozos.empty(); }
};

// Serves both as a \cellx definition (right edge in twips plus merge flags) and as a cell read
// between \cell marks; terminarFila combines the two.
struct Celda
{
    std::vector<Parrafo> parrafos;
    int derecha = 0;
    bool uneHorizontal = false, continuaHorizontal = false;
    bool uneVertical = false, continuaVertical = false;
};

struct Fila { std::vector<Celda> celdas; };

// Either one paragraph or a table; consecutive rows of a part append to the same table block.
struct Bloque
{
    bool esTabla = false;
    Parrafo parrafo;
    std::vector<Fila> filas;
};

// What one part of the document collects while reading.
struct Parte
{
    // Finished paragraphs and tables of the part in reading order; volcar lays them out in this
    // order.
    std::vector<Bloque> bloques;
    // The paragraph now receiving text and pictures.
    Parrafo actual;
    std::vector<Celda> celdasFila;      // cells finished in the row being read
    std::vector<Parrafo> parrafosCelda; // paragraphs finished in the cell being read
    std::vector<Celda> definicionFila;  // \cellx definitions of the current row
    Celda definicionCelda;              // merge flags pending for the next \cellx
    bool saltoPagina = false;           // a \page waits for the next paragraph
    bool usada = false;
    // Bookmarks: the open ones, with the count of characters read when each began; and those
    // that ended before any text, which mark the next character (or, at the end, the last).
    QList<QPair<QString, int>> marcadoresAbiertos;
    QStringList marcadoresPendientes;
    // Incremented by conMarcadores for every character and picture placed in the part; a bookmark
    // start records its value.
    int caracteres = 0;
};

// nfc takes the \levelnfc value of the level; estiloLista maps 0 to 4 to numbered styles and
// decides any other value, the default included, from the level text.
struct NivelLista { int nfc = 23; QString texto; };

// Holds every piece of reading state in members. leer drives procesar, which fills the per-part
// model, and then volcar, which writes that model into each target document.
class LectorRtf
{
public:
    bool leer(const QByteArray &rtf, const PartesDocumentoRtf &partes, QString *aviso);

private:
    void procesar();
    void abrirGrupo();
    void cerrarGrupo();
    void leerControl();
    void control(const QByteArray &palabra, bool hayParametro, int parametro);
    bool controlDestino(const QByteArray &palabra);
    bool controlCaracter(const QByteArray &palabra, bool hayParametro, int parametro);
    bool controlParrafo(const QByteArray &palabra, bool hayParametro, int parametro);
    bool controlTabla(const QByteArray &palabra, int parametro);
    void controlLista(const QByteArray &palabra, int parametro);
    void texto(QChar c);
    QTextCharFormat conMarcadores(QTextCharFormat formato, Parte &p);
    void cerrarMarcador(bool inicio);
    void textoCampo(QChar c);
    void terminarParrafo();
    void terminarParrafo(Parte &p, const PropiedadesParrafo &propiedades);
    void terminarCelda(Parte &p, const PropiedadesParrafo &propiedades);
    void terminarFila(Parte &p);
    void cerrarFilaPendiente(Parte &p);
    void cerrarImagen(const Estado &padre);
    void cerrarFuente();
    void cerrarColor();
    void volcar(Parte &parte, QTextDocument *doc);
    static void marcarUltimoCaracter(QTextDocument *doc, const QStringList &nombres);
    void volcarParrafo(QTextCursor &cursor, const Parrafo &p, bool primero, QTextDocument *doc);
    void volcarTabla(QTextCursor &cursor, const Bloque &b, QTextDocument *doc);
    void ponerEnLista(const PropiedadesParrafo &p, QTextCursor &cursor);
    QTextListFormat::Style estiloLista(const PropiedadesParrafo &p) const;
    // Precondition: the stack is not empty.
    Estado &estado() { return m_pila.back(); }
    // The part that the innermost group writes to.
    Parte &parte() { return m_partes[estado().parte]; }

    QByteArray m_rtf;
    // Read position in m_rtf; procesar, leerControl and \bin all advance it.
    int m_pos = 0;
    std::vector<Estado> m_pila;
    int m_gruposSaltados = 0; // depth inside a skipped group beyond the maximum
    // Set by \* and cleared both by the next control word and by opening a group, so it marks only
    // the control word that follows it.
    bool m_asterisco = false;
    int m_saltoPendiente = 0; // fallback characters still to skip after \u
    // Indexed like Estado::parte: body, header, footer.
    Parte m_partes[3];
    // Font number to family name, filled from \fonttbl.
    QMap<int, QString> m_fuentes;
    int m_fuenteDefecto = 0;
    // Number given by the last \f inside the font table; cerrarFuente stores the name under it.
    int m_fuenteLeida = 0;
    QString m_nombreFuente;
    // Colour table in order. Entries with no components are invalid colours, which \cf and the
    // background words treat like index 0.
    QList<QColor> m_colores;
    // -1 means the component was not given in the entry being read.
    int m_rojo = -1, m_verde = -1, m_azul = -1;
    QStringList m_campos; // instructions of the open fields
    QString m_nombreMarcador; // name of the bookmark being read
    // picture being read
    QByteArray m_hexImagen, m_binImagen;
    QByteArray m_tipoImagen;
    // Picture metrics from control words: goal sizes in twips, scales in percent (100 is
    // unscaled).
    int m_picw = 0, m_pich = 0, m_goalw = 0, m_goalh = 0, m_escalaX = 100, m_escalaY = 100;
    // list table being read
    std::vector<NivelLista> m_nivelesLeidos;
    int m_idLeido = 0, m_lsLeido = 0;
    QMap<int, std::vector<NivelLista>> m_listas; // listid -> levels
    QMap<int, int> m_sustituciones;              // ls -> listid
    // One QTextList per list key and level in the document being filled; leer clears it before
    // each part, since the pointers belong to one document.
    QMap<QPair<int, int>, QTextList *> m_listasCreadas;
    int m_contadorImagenes = 0;
    // Set on unbalanced braces; leer turns it into a warning.
    bool m_danado = false;
    int m_imagenesPerdidas = 0;
    // Default 1; \*\vandolinhfmode can set it only to a value from 0 to 3, and leer stores it on
    // the body document.
    int m_modoCabeceraPie = 1;
    int m_estiloEsquema = 0;
};

// ASCII letters only, so control word parsing does not depend on the locale.
bool EsLetra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Clamps the 64-bit parameter into the int range with room to spare; a 12-digit \fs999999999999
// becomes 2000000000.
int Acotar(qint64 v) { return int(qBound(qint64(-2000000000), v, qint64(2000000000))); }

// Reads the whole input into the model, closes any groups still open, then clears each target
// document that was given and lays its part into it. Always returns true; problems reach the
// caller only through aviso.
bool LectorRtf::leer(const QByteArray &rtf, const PartesDocumentoRtf &partes, QString *aviso)
{
    m_rtf = rtf;
    m_pila.clear();
    procesar();
    // Groups still open mean the input stopped before the document's closing brace.
    if (!m_pila.empty())
        m_danado = true;
    // Closing them through cerrarGrupo keeps the last unfinished paragraph and table row of each
    // part.
    while (!m_pila.empty())
        cerrarGrupo();
    if (partes.cuerpo) {
        partes.cuerpo->setProperty(PropiedadModoCabeceraPie, m_modoCabeceraPie);
        partes.cuerpo->setProperty(PropiedadEstiloEsquema, m_estiloEsquema);
    }
    QTextDocument *destinos[3] = {partes.cuerpo, partes.cabecera, partes.pie};
    for (int i = 0; i < 3; ++i) {
        if (!destinos[i])
            continue;
        destinos[i]->clear();
        // The QTextList pointers of one part must not be reused in another document, so list
        // numbering restarts in each part.
        m_listasCreadas.clear();
        volcar(m_partes[i], destinos[i]);
    }
    // aviso becomes empty when there is nothing to report; two messages are joined by a newline.
    if (aviso) {
        QStringList textos;
        if (m_danado)
            textos << QStringLiteral("The RTF document is damaged or incomplete; only the part "
                                     "that could be read is shown.");
        if (m_imagenesPerdidas > 0)
            textos << QStringLiteral("%1 picture(s) in a format that cannot be shown were left out.")
                          .arg(m_imagenesPerdidas);
        *aviso = textos.join(QLatin1Char('\n'));
    }
    return true;
}

// The main loop. Bytes before the first '{' are skipped, and the loop returns once the outermost
// group closes, so anything after it is ignored.
void LectorRtf::procesar()
{
    bool empezado = false;
    while (m_pos < m_rtf.size()) {
        const char c = m_rtf[m_pos];
        if (c == '{') {
            ++m_pos;
            abrirGrupo();
            empezado = true;
        } else if (c == '}') {
            ++m_pos;
            // A '}' belonging to a skipped group only lowers the counter; no state was pushed for
            // it.
            if (m_gruposSaltados > 0) {
                --m_gruposSaltados;
            } else if (!m_pila.empty()) {
                cerrarGrupo();
                if (m_pila.empty())
                    return; // the document's own group ended
            } else {
                // A '}' with no group open.
                m_danado = true;
            }
        } else if (!empezado || m_gruposSaltados > 0) {
            m_pos += c == '\\' ? 2 : 1; // an escaped brace must not count
        } else if (c == '\\') {
            leerControl();
        } else if (c == '\r' || c == '\n') {
            ++m_pos;
        } else {
            // Any other byte is mapped through Caracter_Cp1252 and handed to texto, which routes
            // it by the current destination.
            ++m_pos;
            texto(Caracter_Cp1252(uchar(c)));
        }
    }
}

void LectorRtf::abrirGrupo()
{
    if (m_gruposSaltados > 0 || int(m_pila.size()) >= ProfundidadMaxima) {
        ++m_gruposSaltados;
        return;
    }
    Estado nuevo = m_pila.empty() ? Estado() : m_pila.back();
    nuevo.campo = false;
    m_pila.push_back(nuevo);
    m_asterisco = false;
    m_saltoPendiente = 0;
}

void LectorRtf::cerrarGrupo()
{
    // Copied because the state is popped below, after the closing work has used it.
    const Estado cerrado = m_pila.back();
    const Estado *padre = m_pila.size() > 1 ? &m_pila[m_pila.size() - 2] : nullptr;
    switch (cerrado.destino) {
    // A picture is placed using the enclosing state, which holds the text destination and
    // character format around the \pict.
    case Destino::Imagen: if (padre) cerrarImagen(*padre); break;
    // The last font entry may end without ';'.
    case Destino::Fuentes: if (!m_nombreFuente.isEmpty()) cerrarFuente(); break;
    case Destino::Lista:
        if (m_idLeido != 0)
            m_listas[m_idLeido] = m_nivelesLeidos;
        break;
    case Destino::Sustitucion:
        if (m_lsLeido != 0)
            m_sustituciones[m_lsLeido] = m_idLeido;
        break;
    case Destino::InicioMarcador: cerrarMarcador(true); break;
    case Destino::FinMarcador: cerrarMarcador(false); break;
    default: break;
    }
    // When the outermost group closes, or a header or footer group returns to another part, that
    // part's unfinished paragraph and table row are finished with the closing group's paragraph
    // properties.
    if (!padre || padre->parte != cerrado.parte) {
        // the end of the document or of a header or footer: keep its last, unended paragraph
        Parte &p = m_partes[cerrado.parte];
        if (!p.actual.vacio())
            terminarParrafo(p, cerrado.parrafo);
        cerrarFilaPendiente(p);
    }
    // Properties set inside a \pn group would vanish with it, so the outermost \pn group hands its
    // list style and level to the enclosing group.
    if (padre && cerrado.destino == Destino::ListaAntigua && padre->destino != Destino::ListaAntigua) {
        m_pila[m_pila.size() - 2].parrafo.estiloAntiguo = cerrado.parrafo.estiloAntiguo;
        m_pila[m_pila.size() - 2].parrafo.nivel = cerrado.parrafo.nivel;
    }
    m_pila.pop_back();
    m_saltoPendiente = 0;
    // The field's instruction is dropped when the group that opened the field closes.
    if (cerrado.campo && !m_campos.isEmpty())
        m_campos.removeLast();
}

// After the backslash comes either a control symbol (one non-letter) or a word of up to 32 letters
// with an optional sign and digits, followed by at most one delimiting space. For "\fs24 Hola",
// palabra is "fs", the parameter 24, the space is consumed, and "H" is the next text.
void LectorRtf::leerControl()
{
    ++m_pos; // backslash
    if (m_pos >= m_rtf.size())
        return;
    const char c = m_rtf[m_pos];
    if (!EsLetra(c)) {
        ++m_pos;
        switch (c) {
        case '\\': case '{': case '}': texto(QLatin1Char(c)); break;
        case '~': texto(QChar::Nbsp); break;
        case '-': texto(QChar(0x00AD)); break;
        case '_': texto(QChar(0x2011)); break;
        case '*': m_asterisco = true; break;
        // A backslash before a line break ends a paragraph the same way \par does.
        case '\r': case '\n': terminarParrafo(); break;
        case '\'': {
            // \'hh takes up to two hex digits; "\'e9" gives byte 0xE9 through Caracter_Cp1252. The
            // digits are consumed even when they do not parse, and then nothing is added.
            const QByteArray hex = m_rtf.mid(m_pos, 2);
            bool ok = false;
            const int valor = hex.toInt(&ok, 16);
            m_pos += hex.size();
            if (ok)
                texto(Caracter_Cp1252(uchar(valor)));
            break;
        }
        default: break;
        }
        return;
    }
    const int inicio = m_pos;
    // Letters beyond 32 are left for the main loop, which reads them as text.
    while (m_pos < m_rtf.size() && m_pos - inicio < 32 && EsLetra(m_rtf[m_pos]))
        ++m_pos;
    const QByteArray palabra = m_rtf.mid(inicio, m_pos - inicio);
    bool hayParametro = false;
    qint64 valor = 0;
    bool negativo = false;
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
        negativo = true;
        ++m_pos;
    }
    int digitos = 0;
    while (m_pos < m_rtf.size() && m_rtf[m_pos] >= '0' && m_rtf[m_pos] <= '9') {
        // Only the first 12 digits accumulate, so the value stays within qint64; further digits
        // are still consumed. Acotar then clamps the result.
        if (digitos++ < 12)
            valor = valor * 10 + (m_rtf[m_pos] - '0');
        hayParametro = true;
        ++m_pos;
    }
    // The single space after a control word belongs to it and is not text.
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
        ++m_pos;
    control(palabra, hayParametro, Acotar(negativo ? -valor : valor));
}

void LectorRtf::control(const QByteArray &palabra, bool hayParametro, int parametro)
{
    // Captured and cleared at once, so the mark applies to this word only.
    const bool asterisco = m_asterisco;
    m_asterisco = false;
    if (palabra == "bin") {
        // \bin N consumes the next N raw bytes, clamped to what remains. They are kept only inside
        // a picture; elsewhere they are jumped over so they are never read as RTF.
        const int n = qBound(0, parametro, int(m_rtf.size() - m_pos));
        if (estado().destino == Destino::Imagen)
            m_binImagen += m_rtf.mid(m_pos, n);
        m_pos += n;
        return;
    }
    if (palabra == "u") {
        m_saltoPendiente = 0;
        texto(QChar(ushort(parametro)));
        m_saltoPendiente = estado().saltoUnicode;
        return;
    }
    // Any other control word ends a pending fallback skip.
    m_saltoPendiente = 0;
    if (controlDestino(palabra))
        return;
    // Own \* words: an out-of-range value keeps the default, and the rest of the group is skipped.
    if (asterisco && (palabra == "vandolinhfmode" || palabra == "vandolinoutline")) {
        int &valor = palabra == "vandolinhfmode" ? m_modoCabeceraPie : m_estiloEsquema;
        if (parametro >= 0 && parametro <= (palabra == "vandolinhfmode" ? 3 : 2))
            valor = parametro; // anything else keeps the default
        estado().destino = Destino::Saltar;
        return;
    }
    // Any other \* group not known as a destination is ignored entirely.
    if (asterisco) {
        estado().destino = Destino::Saltar;
        return;
    }
    const Destino d = estado().destino;
    if (d == Destino::Saltar)
        return;
    // Inside the font table only \f matters; the name arrives as text.
    if (d == Destino::Fuentes) {
        if (palabra == "f")
            m_fuenteLeida = parametro;
        return;
    }
    if (d == Destino::Colores) {
        if (palabra == "red") m_rojo = qBound(0, parametro, 255);
        else if (palabra == "green") m_verde = qBound(0, parametro, 255);
        else if (palabra == "blue") m_azul = qBound(0, parametro, 255);
        return;
    }
    if (d == Destino::Imagen) {
        // Any word ending in "blip" records the picture type; only pngblip and jpegblip are
        // decoded later in cerrarImagen.
        if (palabra.endsWith("blip") || palabra == "wmetafile" || palabra == "dibitmap"
            || palabra == "wbitmap" || palabra == "macpict")
            m_tipoImagen = palabra;
        else if (palabra == "picw") m_picw = parametro;
        else if (palabra == "pich") m_pich = parametro;
        else if (palabra == "picwgoal") m_goalw = parametro;
        else if (palabra == "pichgoal") m_goalh = parametro;
        else if (palabra == "picscalex") m_escalaX = parametro;
        else if (palabra == "picscaley") m_escalaY = parametro;
        return;
    }
    if (d == Destino::Listas || d == Destino::Lista || d == Destino::NivelLista
        || d == Destino::Sustituciones || d == Destino::Sustitucion || d == Destino::ListaAntigua) {
        controlLista(palabra, parametro);
        return;
    }
    if (palabra == "uc") {
        estado().saltoUnicode = qBound(0, parametro, 8);
        return;
    }
    if (d != Destino::Texto)
        return; // formatting inside field instructions, list texts and the like
    if (palabra == "deff") {
        m_fuenteDefecto = parametro;
        return;
    }
    // Each handler returns false for words it does not know.
    if (controlCaracter(palabra, hayParametro, parametro) || controlParrafo(palabra, hayParametro, parametro))
        return;
    controlTabla(palabra, parametro);
}

// Control words that start a destination.
bool LectorRtf::controlDestino(const QByteArray &palabra)
{
    Estado &e = estado();
    if (e.destino == Destino::Saltar)
        return true;
    // Words mapped to Saltar have their whole group ignored, including nested groups.
    static const QMap<QByteArray, Destino> destinos = {
        {"fonttbl", Destino::Fuentes}, {"colortbl", Destino::Colores}, {"pict", Destino::Imagen},
        {"fldinst", Destino::InstruccionCampo}, {"fldrslt", Destino::ResultadoCampo},
        {"listtable", Destino::Listas}, {"list", Destino::Lista}, {"listlevel", Destino::NivelLista},
        {"leveltext", Destino::TextoNivel}, {"listoverridetable", Destino::Sustituciones},
        {"listoverride", Destino::Sustitucion}, {"pn", Destino::ListaAntigua},
        {"stylesheet", Destino::Saltar}, {"info", Destino::Saltar}, {"listtext", Destino::Saltar},
        {"pntext", Destino::Saltar}, {"nonshppict", Destino::Saltar}, {"levelnumbers", Destino::Saltar},
        {"footnote", Destino::Saltar}, {"annotation", Destino::Saltar}, {"objdata", Destino::Saltar},
        {"headerl", Destino::Saltar}, {"headerf", Destino::Saltar}, {"footerl", Destino::Saltar},
        {"footerf", Destino::Saltar}, {"nonesttables", Destino::Saltar}, {"xe", Destino::Saltar},
        {"tc", Destino::Saltar}, {"template", Destino::Saltar}, {"shp", Destino::Saltar},
        {"bkmkstart", Destino::InicioMarcador}, {"bkmkend", Destino::FinMarcador},
    };
    if (palabra == "shppict" || palabra == "result")
        return true; // their content is read as it comes
    // A header or footer group switches the part and starts from default formats, so body
    // formatting does not leak into it; the headerl/headerf/footerl/footerf variants are skipped
    // instead.
    if (palabra == "header" || palabra == "headerr" || palabra == "footer" || palabra == "footerr") {
        e.parte = palabra.startsWith("header") ? 1 : 2;
        e.destino = Destino::Texto;
        e.parrafo = PropiedadesParrafo();
        e.caracter = QTextCharFormat();
        m_partes[e.parte].usada = true;
        return true;
    }
    // \field pushes an empty instruction that the \fldinst text fills; the group is marked so that
    // closing it pops the instruction again.
    if (palabra == "field") {
        e.campo = true;
        m_campos << QString();
        return true;
    }
    const auto it = destinos.find(palabra);
    if (it == destinos.end())
        return false;
    // The destination is set for this group only; the accumulators of that destination are reset
    // for the new entry.
    e.destino = it.value();
    switch (e.destino) {
    case Destino::Fuentes: m_nombreFuente.clear(); break;
    case Destino::Colores: m_rojo = m_verde = m_azul = -1; break;
    case Destino::Imagen:
        m_hexImagen.clear(); m_binImagen.clear(); m_tipoImagen.clear();
        m_picw = m_pich = m_goalw = m_goalh = 0; m_escalaX = m_escalaY = 100;
        break;
    case Destino::Lista: m_nivelesLeidos.clear(); m_idLeido = 0; break;
    // Each \listlevel adds a level, so levels are numbered by order of appearance within the
    // \list.
    case Destino::NivelLista: m_nivelesLeidos.push_back(NivelLista()); break;
    case Destino::Sustitucion: m_idLeido = 0; m_lsLeido = 0; break;
    case Destino::InicioMarcador: case Destino::FinMarcador: m_nombreMarcador.clear(); break;
    // A \pn group starts as a disc bullet unless a pn word picks another style.
    case Destino::ListaAntigua: e.parrafo.estiloAntiguo = QTextListFormat::ListDisc; break;
    // The field result is read as ordinary text; the instruction of the innermost open field
    // decides the extras.
    case Destino::ResultadoCampo: {
        const QString instruccion = m_campos.isEmpty() ? QString() : m_campos.last().trimmed();
        if (instruccion.startsWith(QLatin1String("TOC"), Qt::CaseInsensitive))
            e.indice = true;
        if (instruccion.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) {
            // The target follows the nine-letter keyword: the quoted text up to the next quote, or
            // else the first space-separated word. HYPERLINK "dest" \o "tip" gives dest.
            QString destino = instruccion.mid(9).trimmed();
            if (destino.startsWith(QLatin1Char('"')))
                destino = destino.mid(1).section(QLatin1Char('"'), 0, 0);
            else
                destino = destino.section(QLatin1Char(' '), 0, 0);
            if (!destino.isEmpty()) {
                e.caracter.setAnchor(true);
                e.caracter.setAnchorHref(QUrl::fromEncoded(destino.toUtf8()).toString());
            }
        }
        e.destino = Destino::Texto;
        break;
    }
    default: break;
    }
    return true;
}

// A toggle word without a parameter, or with a non-zero one, switches on: \b and \b1 set bold, \b0
// clears it.
bool LectorRtf::controlCaracter(const QByteArray &p, bool hayParametro, int n)
{
    QTextCharFormat &f = estado().caracter;
    const bool activo = !hayParametro || n != 0;
    // \plain resets the character format but keeps a link, so a hyperlink result stays a link
    // after it.
    if (p == "plain") {
        const QTextCharFormat anterior = f;
        f = QTextCharFormat();
        if (anterior.isAnchor()) {
            f.setAnchor(true);
            f.setAnchorHref(anterior.anchorHref());
        }
    } else if (p == "b") {
        f.setFontWeight(activo ? QFont::Bold : QFont::Normal);
    } else if (p == "i") {
        f.setFontItalic(activo);
    } else if (p == "ul" || p == "uld" || p == "uldb" || p == "ulw" || p == "uldash" || p == "ulth"
               || p == "ulwave" || p == "uldashd" || p == "uldashdd") {
        f.setFontUnderline(activo);
    } else if (p == "ulnone") {
        f.setFontUnderline(false);
    } else if (p == "strike" || p == "striked") {
        f.setFontStrikeOut(activo);
    } else if (p == "f") {
        f.setProperty(QTextFormat::UserProperty, n); // resolved to a family when laid out
    } else if (p == "fs") {
        if (n > 0)
            f.setFontPointSize(qMin(n / 2.0, double(PuntosMaximos)));
    } else if (p == "cf") {
        // Index 0, an index past the table, or an entry without components clears the colour,
        // leaving the default.
        if (n > 0 && n < m_colores.size() && m_colores[n].isValid())
            f.setForeground(m_colores[n]);
        else
            f.clearForeground();
    } else if (p == "highlight" || p == "cb" || p == "chcbpat") {
        if (n > 0 && n < m_colores.size() && m_colores[n].isValid())
            f.setBackground(m_colores[n]);
        else
            f.clearBackground();
    } else if (p == "super") {
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (p == "sub") {
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    } else if (p == "nosupersub") {
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    } else if (p == "tab") {
        texto(QLatin1Char('\t'));
    } else if (p == "line") {
        texto(QChar::LineSeparator);
    } else if (p == "emdash" || p == "endash" || p == "bullet" || p == "lquote" || p == "rquote"
               || p == "ldblquote" || p == "rdblquote" || p == "emspace" || p == "enspace") {
        static const QMap<QByteArray, char16_t> signos = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018},
            {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            {"emspace", 0x2003}, {"enspace", 0x2002}};
        texto(QChar(signos.value(p)));
    } else {
        return false;
    }
    return true;
}

bool LectorRtf::controlParrafo(const QByteArray &p, bool hayParametro, int n)
{
    PropiedadesParrafo &pp = estado().parrafo;
    QTextBlockFormat &f = pp.formato;
    Q_UNUSED(hayParametro);
    // \pard resets every paragraph property of the group, including table membership, list, level
    // and tab stops.
    if (p == "pard") {
        pp = PropiedadesParrafo();
    } else if (p == "par" || p == "sect") {
        terminarParrafo();
    } else if (p == "page") {
        // The current text is ended first so the break falls before the paragraph that follows,
        // which terminarParrafo then marks.
        if (!parte().actual.vacio())
            terminarParrafo();
        parte().saltoPagina = true;
    } else if (p == "outlinelevel") {
        // Outline levels 0 to 8 become heading levels 1 to 9; others are ignored.
        if (n >= 0 && n < 9)
            f.setHeadingLevel(n + 1);
    } else if (p == "pagebb") {
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    } else if (p == "ql") {
        f.setAlignment(Qt::AlignLeft);
    } else if (p == "qr") {
        f.setAlignment(Qt::AlignRight);
    } else if (p == "qc") {
        f.setAlignment(Qt::AlignHCenter);
    } else if (p == "qj") {
        f.setAlignment(Qt::AlignJustify);
    } else if (p == "li") {
        // Twips to pixels: \li720 gives 48 px.
        f.setLeftMargin(n * PixelesPorTwip);
    } else if (p == "ri") {
        f.setRightMargin(n * PixelesPorTwip);
    } else if (p == "fi") {
        f.setTextIndent(n * PixelesPorTwip);
    } else if (p == "sb") {
        f.setTopMargin(n * PixelesPorTwip);
    } else if (p == "sa") {
        f.setBottomMargin(n * PixelesPorTwip);
    } else if (p == "sl") {
        // \sl0 means single spacing, a negative value an exact height, a positive one a minimum:
        // \sl-360 gives a fixed 24 px.
        if (n == 0)
            f.setLineHeight(0, QTextBlockFormat::SingleHeight);
        else if (n < 0)
            f.setLineHeight(-n * PixelesPorTwip, QTextBlockFormat::FixedHeight);
        else
            f.setLineHeight(n * PixelesPorTwip, QTextBlockFormat::MinimumHeight);
    } else if (p == "slmult") {
        // With \slmult1 after a positive \sl, the minimum height becomes a percentage of 240
        // twips: \sl360 gives 24 px, converted back to 360 twips, 360 × 100 / 240 = 150 %. It has
        // no effect unless \sl came first.
        if (n == 1 && f.lineHeightType() == QTextBlockFormat::MinimumHeight)
            f.setLineHeight(f.lineHeight() / PixelesPorTwip * 100.0 / 240.0,
                            QTextBlockFormat::ProportionalHeight);
    } else if (p == "tqr" || p == "tqc" || p == "tqdec") {
        pp.tipoTab = p == "tqr" ? QTextOption::RightTab
                     : p == "tqc" ? QTextOption::CenterTab : QTextOption::DelimiterTab;
    } else if (p == "tx") {
        QList<QTextOption::Tab> tabs = f.tabPositions();
        // At most 64 stops are kept; the tab kind is reset even when the stop is dropped.
        if (tabs.size() < 64)
            tabs << QTextOption::Tab(n * PixelesPorTwip, pp.tipoTab);
        f.setTabPositions(tabs);
        pp.tipoTab = QTextOption::LeftTab;
    } else if (p == "intbl") {
        pp.enTabla = true;
    } else if (p == "ls") {
        pp.lista = n;
    } else if (p == "ilvl") {
        // Levels are clamped to 0..8.
        pp.nivel = qBound(0, n, 8);
    } else {
        return false;
    }
    return true;
}

// Row definitions are kept per part until the next \trowd; \cell and \row assemble the paragraphs
// read so far into cells and rows.
bool LectorRtf::controlTabla(const QByteArray &p, int n)
{
    Parte &pt = parte();
    if (p == "trowd") {
        pt.definicionFila.clear();
        pt.definicionCelda = Celda();
    } else if (p == "cellx") {
        // Merge flags seen since the previous \cellx belong to this cell; \cellx closes its
        // definition with its right edge in twips.
        Celda def = pt.definicionCelda;
        def.derecha = n;
        if (int(pt.definicionFila.size()) < CeldasMaximas)
            pt.definicionFila.push_back(def);
        pt.definicionCelda = Celda();
    } else if (p == "clmgf") {
        pt.definicionCelda.uneHorizontal = true;
    } else if (p == "clmrg") {
        pt.definicionCelda.continuaHorizontal = true;
    } else if (p == "clvmgf") {
        pt.definicionCelda.uneVertical = true;
    } else if (p == "clvmrg") {
        pt.definicionCelda.continuaVertical = true;
    } else if (p == "cell" || p == "nestcell") {
        // Nested tables are flattened: \nestcell and \nestrow only end a paragraph, so their text
        // stays in the outer cell.
        if (p == "cell")
            terminarCelda(parte(), estado().parrafo);
        else
            terminarParrafo();
    } else if (p == "row") {
        terminarFila(parte());
    } else if (p == "nestrow") {
        terminarParrafo();
    } else {
        return false;
    }
    return true;
}

// Inside \pn the words edit the group's paragraph properties; inside the list tables they record
// ids and level formats into members that cerrarGrupo stores when a \list or \listoverride closes.
void LectorRtf::controlLista(const QByteArray &p, int n)
{
    const Destino d = estado().destino;
    if (d == Destino::ListaAntigua) {
        PropiedadesParrafo &pp = estado().parrafo;
        if (p == "pnlvlblt") pp.estiloAntiguo = QTextListFormat::ListDisc;
        else if (p == "pndec") pp.estiloAntiguo = QTextListFormat::ListDecimal;
        else if (p == "pnucrm") pp.estiloAntiguo = QTextListFormat::ListUpperRoman;
        else if (p == "pnlcrm") pp.estiloAntiguo = QTextListFormat::ListLowerRoman;
        else if (p == "pnucltr") pp.estiloAntiguo = QTextListFormat::ListUpperAlpha;
        else if (p == "pnlcltr") pp.estiloAntiguo = QTextListFormat::ListLowerAlpha;
        else if (p == "pnlvl") pp.nivel = qBound(0, n - 1, 8);
        return;
    }
    if (p == "listid") m_idLeido = n;
    else if (p == "ls") m_lsLeido = n;
    else if ((p == "levelnfc" || p == "levelnfcn") && d == Destino::NivelLista && !m_nivelesLeidos.empty())
        m_nivelesLeidos.back().nfc = n;
}

void LectorRtf::texto(QChar c)
{
    if (m_saltoPendiente > 0) {
        --m_saltoPendiente;
        return;
    }
    Estado &e = estado();
    switch (e.destino) {
    case Destino::Texto: {
        std::vector<Trozo> &trozos = parte().actual.trozos;
        const QTextCharFormat f = conMarcadores(e.caracter, parte());
        // A character joins the last run when the format matches and that run is not a picture;
        // otherwise it starts a new run.
        if (!trozos.empty() && trozos.back().imagen.isNull() && trozos.back().formato == f)
            trozos.back().texto += c;
        else
            trozos.push_back(Trozo{QString(c), f, {}, {}, {}});
        break;
    }
    case Destino::Fuentes:
        // A font name ends at ';'.
        if (c == QLatin1Char(';'))
            cerrarFuente();
        else
            m_nombreFuente += c;
        break;
    case Destino::Colores:
        // A colour entry ends at ';'; its components come from control words.
        if (c == QLatin1Char(';'))
            cerrarColor();
        break;
    case Destino::Imagen:
        // Only ASCII hex digits are kept; spaces and other characters between them are ignored.
        if (isxdigit(uchar(c.toLatin1())) && c.unicode() < 0x80)
            m_hexImagen += char(c.unicode());
        break;
    case Destino::InstruccionCampo:
        if (!m_campos.isEmpty())
            m_campos.last() += c;
        break;
    case Destino::TextoNivel:
        if (!m_nivelesLeidos.empty())
            m_nivelesLeidos.back().texto += c;
        break;
    case Destino::InicioMarcador:
    case Destino::FinMarcador:
        // Bookmark names are capped at 255 characters.
        if (m_nombreMarcador.size() < 255)
            m_nombreMarcador += c;
        break;
    default: break;
    }
}

// A character read into a part carries the names of the bookmarks around it, as the editor
// marks bookmarked text: an anchor with those names.
QTextCharFormat LectorRtf::conMarcadores(QTextCharFormat formato, Parte &p)
{
    // Every character counts, bookmarked or not, so bookmark start positions can be compared with
    // it.
    ++p.caracteres;
    if (p.marcadoresAbiertos.isEmpty() && p.marcadoresPendientes.isEmpty())
        return formato;
    // Point bookmarks waiting for a character come first and are consumed here; the names of open
    // bookmarks follow, without duplicates.
    QStringList nombres = p.marcadoresPendientes;
    p.marcadoresPendientes.clear();
    for (const auto &[nombre, desde] : std::as_const(p.marcadoresAbiertos))
        if (!nombres.contains(nombre))
            nombres << nombre;
    formato.setAnchor(true);
    formato.setAnchorNames(nombres);
    return formato;
}

// The end of a {\*\bkmkstart name} or {\*\bkmkend name} group.  An end without its start, and a
// nameless bookmark, are ignored; a start without an end runs to the end of its part.
void LectorRtf::cerrarMarcador(bool inicio)
{
    // Taken and cleared so the next bookmark group starts with an empty name.
    const QString nombre = m_nombreMarcador;
    m_nombreMarcador.clear();
    if (nombre.trimmed().isEmpty())
        return;
    Parte &p = parte();
    const auto abierto = std::find_if(p.marcadoresAbiertos.begin(), p.marcadoresAbiertos.end(),
                                      [&](const QPair<QString, int> &m) { return m.first == nombre; });
    if (inicio) {
        // A second start for a name that is already open is ignored; the start records how many
        // characters the part has read.
        if (abierto == p.marcadoresAbiertos.end())
            p.marcadoresAbiertos.append({nombre, p.caracteres});
        return;
    }
    if (abierto == p.marcadoresAbiertos.end())
        return;
    // An end with no character since its start: started and ended at count 5, the name waits for
    // the next character. Otherwise the characters in between already carry it.
    if (abierto->second == p.caracteres && !p.marcadoresPendientes.contains(nombre))
        p.marcadoresPendientes << nombre; // a bookmark at a point: it marks the next character
    p.marcadoresAbiertos.erase(abierto);
}

void LectorRtf::cerrarFuente()
{
    // A repeated font number replaces the earlier name.
    m_fuentes[m_fuenteLeida] = m_nombreFuente.trimmed();
    m_nombreFuente.clear();
}

void LectorRtf::cerrarColor()
{
    // An entry with no components gives an invalid colour; missing components count as 0, so
    // "\red255;" gives pure red.
    m_colores << (m_rojo < 0 && m_verde < 0 && m_azul < 0
                      ? QColor()
                      : QColor(qMax(m_rojo, 0), qMax(m_verde, 0), qMax(m_azul, 0)));
    m_rojo = m_verde = m_azul = -1;
}

void LectorRtf::cerrarImagen(const Estado &padre)
{
    // \bin bytes and decoded hex are joined, binary first. Only pngblip and jpegblip data is
    // decoded; any other picture is counted as lost.
    QByteArray datos = m_binImagen + QByteArray::fromHex(m_hexImagen);
    QImage imagen;
    if (m_tipoImagen == "pngblip" || m_tipoImagen == "jpegblip")
        imagen.loadFromData(datos);
    if (imagen.isNull()) {
        ++m_imagenesPerdidas;
        return;
    }
    // The original bytes are kept only when they start with one of these two signatures; otherwise
    // they are cleared and volcarParrafo stores the decoded QImage instead.
    if (!datos.startsWith("\x89PNG") && !datos.startsWith("\xFF\xD8"))
        datos.clear();
    QSizeF tamano(imagen.width(), imagen.height());
    // The goal size in twips wins when both dimensions are given; the scale percent, clamped to
    // 1..1000, applies after it. \picwgoal1440 with \picscalex50 gives 96 × 0.5 = 48 px.
    if (m_goalw > 0 && m_goalh > 0)
        tamano = QSizeF(m_goalw * PixelesPorTwip, m_goalh * PixelesPorTwip);
    tamano = QSizeF(tamano.width() * qBound(1, m_escalaX, 1000) / 100.0,
                    tamano.height() * qBound(1, m_escalaY, 1000) / 100.0);
    // the picture belongs to the group around the \pict
    if (padre.destino == Destino::Texto) {
        Parte &p = m_partes[padre.parte];
        p.actual.trozos.push_back(Trozo{QString(), conMarcadores(padre.caracter, p), imagen, datos, tamano});
    }
}

void LectorRtf::terminarParrafo()
{
    // Inside a table-of-contents result the block carries PropiedadBloqueIndice.
    PropiedadesParrafo propiedades = estado().parrafo;
    if (estado().indice)
        propiedades.formato.setProperty(PropiedadBloqueIndice, true);
    terminarParrafo(parte(), propiedades);
}

// The paragraph takes the properties current at its end, not those in force when its text began. A
// pending page break goes to this paragraph. Table paragraphs join the cell being read; any other
// paragraph first closes a row left open, keeping the block order.
void LectorRtf::terminarParrafo(Parte &p, const PropiedadesParrafo &propiedades)
{
    Parrafo parrafo = std::move(p.actual);
    p.actual = Parrafo();
    parrafo.propiedades = propiedades;
    if (p.saltoPagina) {
        parrafo.propiedades.formato.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        p.saltoPagina = false;
    }
    if (parrafo.propiedades.enTabla) {
        p.parrafosCelda.push_back(std::move(parrafo));
        return;
    }
    cerrarFilaPendiente(p);
    Bloque b;
    b.parrafo = std::move(parrafo);
    p.bloques.push_back(std::move(b));
}

void LectorRtf::terminarCelda(Parte &p, const PropiedadesParrafo &propiedades)
{
    // The current paragraph, even if empty, becomes the cell's last one and is marked as a table
    // paragraph whatever its properties say.
    Parrafo parrafo = std::move(p.actual);
    p.actual = Parrafo();
    parrafo.propiedades = propiedades;
    parrafo.propiedades.enTabla = true;
    p.parrafosCelda.push_back(std::move(parrafo));
    Celda celda;
    celda.parrafos = std::move(p.parrafosCelda);
    p.parrafosCelda.clear();
    p.celdasFila.push_back(std::move(celda));
}

void LectorRtf::terminarFila(Parte &p)
{
    // Text read after the last \cell but before \row becomes one more cell.
    if (!p.actual.vacio() || !p.parrafosCelda.empty())
        terminarCelda(p, p.actual.propiedades);
    // A \row with no cells adds nothing.
    if (p.celdasFila.empty())
        return;
    std::vector<Celda> leidas = std::move(p.celdasFila);
    p.celdasFila.clear();
    // cells take the definitions of the row in order; cells beyond them join the last one
    Fila fila;
    // Cells take the definitions by position. With two \cellx and three cells, the third cell's
    // paragraphs join the second; with no definitions the first cell gets a default Celda with
    // right edge 0 and the rest join it.
    for (size_t i = 0; i < leidas.size(); ++i) {
        if (i < p.definicionFila.size() || fila.celdas.empty()) {
            Celda c = i < p.definicionFila.size() ? p.definicionFila[i] : Celda();
            c.parrafos = std::move(leidas[i].parrafos);
            fila.celdas.push_back(std::move(c));
        } else {
            for (Parrafo &par : leidas[i].parrafos)
                fila.celdas.back().parrafos.push_back(std::move(par));
        }
    }
    // Consecutive rows share one table block; a paragraph between them starts a new table.
    if (p.bloques.empty() || !p.bloques.back().esTabla) {
        Bloque b;
        b.esTabla = true;
        p.bloques.push_back(std::move(b));
    }
    p.bloques.back().filas.push_back(std::move(fila));
}

// A row whose \row never came (a damaged table) is kept as it is.
void LectorRtf::cerrarFilaPendiente(Parte &p)
{
    // Called before a paragraph outside the table and at the end of a part.
    if (!p.parrafosCelda.empty() || !p.celdasFila.empty())
        terminarFila(p);
}

// ---- laying the model into the document ----

QTextListFormat::Style LectorRtf::estiloLista(const PropiedadesParrafo &p) const
{
    // \pn paragraphs use their stored style. An \ls number goes through the override table to a
    // list id, falling back to the number itself; a missing list or level gives a disc.
    if (p.lista == 0)
        return QTextListFormat::Style(p.estiloAntiguo);
    const auto niveles = m_listas.value(m_sustituciones.value(p.lista, p.lista));
    if (p.nivel >= int(niveles.size()))
        return QTextListFormat::ListDisc;
    const NivelLista &n = niveles[p.nivel];
    switch (n.nfc) {
    case 0: return QTextListFormat::ListDecimal;
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    default: break;
    }
    // For bullet levels the level text decides: these characters (or a plain 'o') give circles,
    // the next ones squares, anything else a disc.
    if (n.texto.contains(QChar(0x25E6)) || n.texto.contains(QLatin1Char('o')))
        return QTextListFormat::ListCircle;
    if (n.texto.contains(QChar(0x25AA)) || n.texto.contains(QChar(0x25A0)) || n.texto.contains(QChar(0xA7)))
        return QTextListFormat::ListSquare;
    return QTextListFormat::ListDisc;
}

// Paragraphs of one list and level share one QTextList, so numbering runs on across them.
void LectorRtf::ponerEnLista(const PropiedadesParrafo &p, QTextCursor &cursor)
{
    // \ls paragraphs are keyed by list number, \pn paragraphs by their negated style, each
    // together with the level.
    const QPair<int, int> clave(p.lista != 0 ? p.lista : -p.estiloAntiguo, p.nivel);
    if (QTextList *lista = m_listasCreadas.value(clave)) {
        // Adding the block to the existing list continues its numbering.
        lista->add(cursor.block());
        return;
    }
    QTextListFormat formato;
    formato.setStyle(estiloLista(p));
    formato.setIndent(p.nivel + 1);
    // The first paragraph creates the list; createList makes the cursor's block its first item.
    m_listasCreadas[clave] = cursor.createList(formato);
}

void LectorRtf::volcar(Parte &parte, QTextDocument *doc)
{
    // A paragraph never ended by \par still becomes the part's last block.
    if (!parte.actual.vacio()) {
        Bloque b;
        b.parrafo = std::move(parte.actual);
        parte.bloques.push_back(std::move(b));
    }
    QTextCursor cursor(doc);
    bool bloqueLibre = true; // the empty block at the start or after a table
    for (const Bloque &b : parte.bloques) {
        if (b.esTabla) {
            volcarTabla(cursor, b, doc);
            // After a table the cursor moves to the end, the empty block after it, which the next
            // paragraph reuses.
            cursor.movePosition(QTextCursor::End);
            bloqueLibre = true;
        } else {
            // The first paragraph, and the first after a table, fills the existing empty block
            // instead of inserting one, so no blank line precedes it.
            volcarParrafo(cursor, b.parrafo, bloqueLibre, doc);
            bloqueLibre = false;
        }
    }
    // Point bookmarks still waiting at the end of the part attach to its last character.
    marcarUltimoCaracter(doc, parte.marcadoresPendientes);
}

// Bookmarks at the very end of a part mark its last character (an empty part keeps none).
void LectorRtf::marcarUltimoCaracter(QTextDocument *doc, const QStringList &nombres)
{
    if (nombres.isEmpty())
        return;
    QTextBlock bloque = doc->lastBlock();
    // Blocks of length 1 hold only the block separator and have no character to mark.
    while (bloque.isValid() && bloque.length() <= 1)
        bloque = bloque.previous();
    if (!bloque.isValid())
        return;
    QTextCursor cursor(doc);
    // The last character of a block lies at position + length − 2: a block at 10 holding "abc"
    // (length 4) gives the selection 12..13.
    cursor.setPosition(bloque.position() + bloque.length() - 2);
    cursor.setPosition(bloque.position() + bloque.length() - 1, QTextCursor::KeepAnchor);
    // Names already on that character are kept, and the new ones are added without duplicates.
    QStringList todos = cursor.charFormat().anchorNames();
    for (const QString &n : nombres)
        if (!todos.contains(n))
            todos << n;
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorNames(todos);
    cursor.mergeCharFormat(f);
}

void LectorRtf::volcarParrafo(QTextCursor &cursor, const Parrafo &p, bool primero, QTextDocument *doc)
{
    QTextBlockFormat formato = p.propiedades.formato;
    const bool enLista = p.propiedades.lista != 0 || p.propiedades.estiloAntiguo != 0;
    // List paragraphs drop their own margins and first-line indent, so the list's indent alone
    // places them.
    if (enLista) {
        formato.setLeftMargin(0);
        formato.setTextIndent(0);
    }
    if (primero)
        cursor.setBlockFormat(formato);
    else
        cursor.insertBlock(formato, QTextCharFormat());
    if (enLista)
        ponerEnLista(p.propiedades, cursor);
    for (const Trozo &t : p.trozos) {
        QTextCharFormat f = t.formato;
        // The \f number stored while reading is removed so it stays out of the document. An
        // unknown number falls back to the default font's family, and no family is set when
        // neither is known.
        const QVariant fuente = f.property(QTextFormat::UserProperty);
        f.clearProperty(QTextFormat::UserProperty);
        const int numero = fuente.isValid() ? fuente.toInt() : m_fuenteDefecto;
        const QString familia = m_fuentes.value(numero, m_fuentes.value(m_fuenteDefecto));
        if (!familia.isEmpty())
            f.setFontFamilies(QStringList{familia});
        // A run with no \fs has no point size and gets the default.
        if (f.fontPointSize() <= 0)
            f.setFontPointSize(TamanoDefecto);
        if (t.imagen.isNull()) {
            cursor.insertText(t.texto, f);
            continue;
        }
        // Resource names are unique across all parts that this reader lays out, since the counter
        // is never reset.
        const QString nombre = QStringLiteral("rtf-imagen-%1.%2")
                                   .arg(++m_contadorImagenes)
                                   .arg(t.datosImagen.startsWith("\xFF\xD8") ? "jpg" : "png");
        // The encoded bytes are stored when cerrarImagen kept them, otherwise the decoded image.
        if (t.datosImagen.isEmpty())
            doc->addResource(QTextDocument::ImageResource, QUrl(nombre), t.imagen);
        else
            doc->addResource(QTextDocument::ImageResource, QUrl(nombre), t.datosImagen);
        QTextImageFormat imagen;
        imagen.merge(f);
        imagen.setName(nombre);
        imagen.setWidth(t.tamano.width());
        imagen.setHeight(t.tamano.height());
        cursor.insertImage(imagen);
    }
}

// Columns come from the sorted, distinct right edges of all rows. Each cell is placed over the
// columns between its left and right edges, merged cells collect their text into one placement,
// and the spans are merged once the text is in.
void LectorRtf::volcarTabla(QTextCursor &cursor, const Bloque &b, QTextDocument *doc)
{
    // columns: every right edge used by any row
    std::vector<int> bordes;
    for (const Fila &f : b.filas)
        for (const Celda &c : f.celdas)
            bordes.push_back(c.derecha);
    std::sort(bordes.begin(), bordes.end());
    bordes.erase(std::unique(bordes.begin(), bordes.end()), bordes.end());
    if (int(bordes.size()) > CeldasMaximas)
        bordes.resize(CeldasMaximas);
    // There is at least one column even when no edges are known.
    const int columnas = qMax<int>(1, int(bordes.size()));
    const int filas = int(b.filas.size());
    struct Ubicacion { std::vector<const Celda *> celdas; int fila, columna, filas, columnas; };
    std::vector<Ubicacion> ubicaciones;
    std::vector<int> abiertaVertical(columnas, -1); // index into ubicaciones per column
    for (int r = 0; r < filas; ++r) {
        int izquierda = std::numeric_limits<int>::min();
        int siguiente = 0;
        const size_t primeraDeFila = ubicaciones.size();
        for (const Celda &c : b.filas[r].celdas) {
            // The cell starts at the first edge beyond the previous cell's right edge, but never
            // before the column after the previous placement, and ends at the first edge at or
            // past its own right edge. With edges 1000, 2000, 3000 and cells at 1000 and 3000, the
            // first covers column 0 and the second columns 1–2.
            int desde = int(std::upper_bound(bordes.begin(), bordes.end(), izquierda) - bordes.begin());
            desde = qMax(desde, siguiente);
            int hasta = int(std::lower_bound(bordes.begin(), bordes.end(), c.derecha) - bordes.begin());
            hasta = qBound(desde, hasta, columnas - 1);
            izquierda = qMax(izquierda, c.derecha);
            Ubicacion *une = nullptr; // the cell this one's text joins
            // A cell joins another when no column is left for it, or when it carries \clmrg and
            // the row already has a placement; with \clvmrg it joins the open vertical merge of
            // its column only if that merge reaches exactly to this row.
            if (desde >= columnas || (c.continuaHorizontal && ubicaciones.size() > primeraDeFila))
                une = ubicaciones.size() > primeraDeFila ? &ubicaciones.back() : nullptr;
            else if (c.continuaVertical && abiertaVertical[desde] >= 0
                     && ubicaciones[abiertaVertical[desde]].fila + ubicaciones[abiertaVertical[desde]].filas == r)
                une = &ubicaciones[abiertaVertical[desde]];
            if (une) {
                // A horizontal join widens the placement, a vertical join adds a row, and an
                // overflowing cell only adds its text.
                if (desde < columnas && une->fila == r)
                    une->columnas = hasta - une->columna + 1;
                else if (desde < columnas)
                    une->filas += 1;
                une->celdas.push_back(&c);
                siguiente = qMax(siguiente, hasta + 1);
                continue;
            }
            if (desde >= columnas)
                continue; // the first cell of a row always has a column
            siguiente = hasta + 1;
            ubicaciones.push_back({{&c}, r, desde, 1, hasta - desde + 1});
            // A column keeps an open vertical merge only while its latest starting cell carries
            // \clvmgf.
            abiertaVertical[desde] = c.uneVertical ? int(ubicaciones.size()) - 1 : -1;
        }
    }
    QTextTableFormat formato;
    formato.setBorder(1);
    formato.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    formato.setCellPadding(4);
    formato.setCellSpacing(0);
    formato.setBorderCollapse(true);
    QVector<QTextLength> anchos;
    int anterior = 0;
    for (int i = 0; i < columnas && i < int(bordes.size()); ++i) {
        // Each width is the gap between consecutive edges, at least 1 twip: edges 1000 and 2000
        // give two columns of about 66.7 px.
        anchos << QTextLength(QTextLength::FixedLength, qMax(1, bordes[i] - anterior) * PixelesPorTwip);
        anterior = bordes[i];
    }
    // Widths are applied only when every column got one and the last edge is positive.
    if (int(anchos.size()) == columnas && anterior > 0)
        formato.setColumnWidthConstraints(anchos);
    QTextTable *tabla = cursor.insertTable(filas, columnas, formato);
    for (const Ubicacion &u : ubicaciones) {
        // Each placement is written from its top-left cell; the merges come after all the text, so
        // cellAt still addresses unmerged cells.
        QTextCursor enCelda = tabla->cellAt(u.fila, u.columna).firstCursorPosition();
        bool primero = true;
        for (const Celda *celda : u.celdas)
            for (const Parrafo &p : celda->parrafos) {
                if (!primero && p.vacio() && celda != u.celdas.front())
                    continue; // the empty text of a merged-away cell
                volcarParrafo(enCelda, p, primero, doc);
                primero = false;
            }
    }
    for (const Ubicacion &u : ubicaciones)
        if (u.filas > 1 || u.columnas > 1)
            tabla->mergeCells(u.fila, u.columna, u.filas, u.columnas);
}

} // namespace

bool Es_Rtf(const QByteArray &datos)
{
    // Leading whitespace is allowed; the check after it is case-sensitive.
    int i = 0;
    while (i < datos.size() && (datos[i] == ' ' || datos[i] == '\r' || datos[i] == '\n' || datos[i] == '\t'))
        ++i;
    return datos.mid(i, 5) == "{\\rtf";
}

bool Rtf_A_Documento(const QByteArray &rtf, const PartesDocumentoRtf &partes, QString *aviso)
{
    // On false the target documents are left untouched.
    if (!Es_Rtf(rtf)) {
        if (aviso)
            *aviso = QStringLiteral("The data is not an RTF document.");
        return false;
    }
    LectorRtf lector;
    return lector.leer(rtf, partes, aviso);
}

bool Rtf_A_Documento(const QByteArray &rtf, QTextDocument *cuerpo, QString *aviso)
{
    // Header and footer are still read, but have no document to be laid into.
    PartesDocumentoRtf partes;
    partes.cuerpo = cuerpo;
    return Rtf_A_Documento(rtf, partes, aviso);
}

} // namespace vandolin

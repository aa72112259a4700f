#pragma once
// The help window: the program's help pages (HTML files in the folder "help" beside the program,
// one per help context number, "<number>.html") with a contents list, a keyword index and a
// page viewer with back and forward.
//
// A page describes itself in its head: its <title>; <meta name="keywords" content="a, b, c">
// for the index; <meta name="order" content="n"> for its place in the contents (the lowest
// order is the front page); <meta name="contexts" content="430 530"> for further context
// numbers that the page answers.  A context number without a page shows the front page.

#include "shell/FormBase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

namespace vandolin {

struct tPaginaAyuda
{
    int contexto = 0;        // the number in the file name
    QList<int> contextos;    // further context numbers answered by the page
    QString fichero;         // absolute path
    QString titulo;
    QStringList palabras;    // index keywords
    int orden = 1000;
};

// The help folder: "help" inside the program folder.
QString Carpeta_Ayuda();
// Reads the head of one page (title, keywords, order, extra contexts) from its text.
tPaginaAyuda Leer_Pagina_Ayuda(const QString &fichero, const QByteArray &html);
// Every "<number>.html" of a folder, in contents order (order, then context number).
QList<tPaginaAyuda> Leer_Paginas_Ayuda(const QString &carpeta);
// The page of a context number: its own page, else the page that lists it among its extra
// contexts, else the front page; null when there are no pages.
const tPaginaAyuda *Pagina_De_Contexto(const QList<tPaginaAyuda> &paginas, int contexto);
// Keyword -> pages, sorted without regard to case.
QList<QPair<QString, const tPaginaAyuda *>> Indice_Ayuda(const QList<tPaginaAyuda> &paginas);

class TFormAyuda : public tFormBase<QWidget>
{
    Q_OBJECT

public:
    explicit TFormAyuda(const QString &carpeta = Carpeta_Ayuda(), QWidget *padre = nullptr);

    // False when the folder holds no pages (the message has been shown).
    bool Mostrar_Contexto(int contexto);
    bool Mostrar_Contenido();
    bool Mostrar_Indice();

    const QList<tPaginaAyuda> &Paginas() const { return m_paginas; }
    QString Fichero_Actual() const;

    // The pages are read in the window font, not in the bold font of edit controls.
    void AplicarOpciones() override;

private:
    void construir();
    void llenarContenido();
    void llenarIndice();
    void mostrarPagina(const tPaginaAyuda *pagina);
    bool hayPaginas();
    void buscarEnIndice(const QString &texto);
    void seleccionarEnContenido(const QString &fichero);

    QString m_carpeta;
    QList<tPaginaAyuda> m_paginas;
    QTabWidget *m_pestanas = nullptr;
    QTreeWidget *m_contenido = nullptr;
    QLineEdit *m_buscar = nullptr;
    QListWidget *m_indice = nullptr;
    QTextBrowser *m_navegador = nullptr;
};

// The program's help window (created on first use, beside the program's other windows).
void Mostrar_Ayuda(int contexto);
void Mostrar_Contenido_Ayuda();
void Mostrar_Indice_Ayuda();
TFormAyuda *Ventana_Ayuda();
void Cerrar_Ayuda();

} // namespace vandolin

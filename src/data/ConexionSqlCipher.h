#pragma once
// The embedded engine of a single-user install: SQLCipher (SQLite with encrypted files).
// Every table is a file "<Table>.dat" of the data folder, attached to one connection under the
// table's own name, so that plain table names resolve.  A table file is attached when a
// statement first names it (or on request), with the first password of the session's list
// that opens it; a file that none opens is offered to the password request handler, and then
// refused with CodigoPropioBd::ClaveIncorrecta.
//
// Passwords never reach SQL text: each one is turned once per process into a raw 256-bit key
// (PBKDF2-HMAC-SHA256) and only the key is kept and bound.  Commits are durable when they
// return (rollback journal, full synchronous writes) and atomic across the attached files.
// upper() and the NOCASE collation raise á é í ó ú ñ as the program's text helpers do; LIKE is
// case-sensitive, as on the server.

#include "data/ConexionBd.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

struct sqlite3;

namespace vandolin {

class tConexionSqlCipher : public tConexionBd
{
public:
    // A session over the table files of a folder.  No table file is read yet.
    explicit tConexionSqlCipher(const QString &carpeta);
    ~tConexionSqlCipher() override;

    QString carpeta() const { return m_carpeta; }
    // The small session file that the connection keeps in the folder while it is open (it
    // makes commits that touch several table files atomic); removed on close.  Every connection
    // has its own, so that one closing never pulls the file from under another.
    QString Fichero_Sesion() const { return m_ficheroSesion; }
    // The names session files take ("vandolin-<process>-<n>.lck"), for cleaning up after a crash.
    static QString Mascara_Ficheros_Sesion();
    // True for a table file that is a plain (unencrypted) SQLite database.
    static bool Es_Fichero_Sin_Cifrar(const QString &fichero);

    // The session's password list.  An empty password stands for a file without encryption.
    void Agregar_Clave(const QString &clave);
    void Quitar_Claves();
    // Password of the tables this session creates (empty: no encryption).
    void Fijar_Clave_Nuevas_Tablas(const QString &clave);
    // Asked with the table name when no password of the list opens a table file; true to try
    // again (after Agregar_Clave), false to give up.
    std::function<bool(const QString &tabla)> alPedirClave;

    QString Fichero_Tabla(const QString &tabla) const;
    void Adjuntar_Tabla(const QString &tabla);
    // Attaches every table file of the folder; with `pedirClave` off, files that cannot be
    // attached without asking (no known password opens them ...) are left out quietly.
    void Adjuntar_Todas(bool pedirClave = true);
    void Separar_Tabla(const QString &tabla);
    bool Tabla_Adjunta(const QString &tabla) const;
    // Re-encrypts a table file with a new (not empty) password, which joins the list.
    void Cambiar_Clave_Tabla(const QString &tabla, const QString &claveNueva);

    // The raw key of a password as the engine receives it ("x'<64 hex digits>'"); derived
    // once per password per process.
    static QByteArray Clave_Bruta(const QString &clave);

    // tConexionBd
    tMotorBd motor() const override;
    const tDialecto &dialecto() const override;
    bool abierta() const override { return m_bd != nullptr; }
    void cerrar() override;
    tResultadoBd ejecutar(const QString &sql, const QVariantList &parametros = {}) override;
    QStringList tablas() override;
    bool existeTabla(const QString &tabla) override;
    int versionUsuario(const QString &tabla) override;
    void fijarVersionUsuario(const QString &tabla, int version) override;
    void crearTabla(const tDefTabla &definicion) override;
    tDefTabla leerDefinicion(const QString &tabla) override;

protected:
    QString sqlEmpezar() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    // No file can be attached inside a transaction: every one that opens is attached first.
    void prepararTransaccion() override { Adjuntar_Todas(false); }

private:
    void abrirSesion();
    void registrarFunciones();
    tResultadoBd ejecutarUna(const QString &sql, const QVariantList &parametros);
    bool adjuntarConClave(const QString &esquema, const QString &fichero, const QByteArray &clave);
    void prepararEsquema(const QString &esquema);
    QString esquemaDe(const QString &tabla) const;
    QString tablaQueFalta(const QString &mensaje) const;
    void comprobarAbierta() const;
    [[noreturn]] void fallar(int codigo, const QString &contexto) const;

    QString m_carpeta;
    QString m_ficheroSesion;
    sqlite3 *m_bd = nullptr;
    QList<QByteArray> m_claves;          // raw keys, in the order they were given
    QByteArray m_claveNuevas;            // raw key of new tables (empty: none)
    QHash<QString, QString> m_adjuntas;  // lower-case schema -> schema as attached
};

} // namespace vandolin

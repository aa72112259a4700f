// Ten users at once on one server: each is a copy of the program in a thread of its own, with
// its own session, that adds diary entries, stamps the diary's change slot after each one and
// polls the slot as a Diary window does, re-reading its list when the poll reports a change.
// Afterwards every entry is on the server exactly once, the stamps only ever moved forward and
// every user's list caught up with the others' entries.  A correctness test under load: no
// timing is measured.

#include "ServidorPrueba.h"

#include "data/ConexionPostgres.h"
#include "network/ConexionServidorCore.h"
#include "shell/Excepcion.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vandolin;

namespace pruebas {
namespace {

constexpr int Usuarios = 10;
constexpr int EntradasPorUsuario = 200;
constexpr int RanuraDiario = 2;
constexpr int FuncionDiario = 2;


// One copy of the program.
struct Copia
{
    QString usuario;
    std::unique_ptr<tConexionPostgres> bd;
    std::array<QDateTime, 11> sellosVistos; // this copy's last seen stamps
    QList<QDateTime> sellosPropios;         // the stamps it wrote, in order
    QList<QDateTime> sellosObservados;      // every stamp it wrote or saw in a poll, in order
    QList<qint64> listasLeidas;             // others' entries in its list at each re-read
    int cambiosVistos = 0;
    QString error;
};

// The stamp and the poll of the program work on the one server session of a copy; each copy
// here takes its turn on that session with its own connection and its own last seen stamps.
std::mutex turnoSesion;

template<class F>
auto En_Sesion(Copia &c, F trabajo)
{
    std::lock_guard<std::mutex> turno(turnoSesion);
    tSesionRed &s = Sesion_Red();
    s.conexion = c.bd.get();
    s.conectado = true;
    s.ultimosSellos = c.sellosVistos;
    struct Devolver
    {
        Copia &c;
        ~Devolver()
        {
            tSesionRed &s = Sesion_Red();
            c.sellosVistos = s.ultimosSellos;
            s.conexion = nullptr;
            s.conectado = false;
        }
    } devolver{c};
    return trabajo();
}

QString Nombre_Entrada(const QString &usuario, int n) { return QStringLiteral("%1#%2").arg(usuario).arg(n); }

qint64 Entradas_De_Otros(tConexionBd &bd, const QString &usuario)
{
    return bd.ejecutar(QStringLiteral("SELECT count(*) FROM BdPpal WHERE sNombre NOT LIKE ?"), {usuario + QStringLiteral("#%")})
        .Escalar().toLongLong();
}

// A poll as the Diary window makes it; on a change the list is read again.
void Sondear(Copia &c)
{
    if (!En_Sesion(c, [] { return Hay_Cambios_Red(FuncionDiario); }))
        return;
    ++c.cambiosVistos;
    c.sellosObservados << c.sellosVistos[FuncionDiario];
    c.listasLeidas << Entradas_De_Otros(*c.bd, c.usuario);
}

void Guardar_Entrada(Copia &c, int n)
{
    c.bd->insertar(QStringLiteral("BdPpal"), {QStringLiteral("sNombre"), QStringLiteral("Fecha"), QStringLiteral("Entero")},
                   {Nombre_Entrada(c.usuario, n), QDateTime::currentDateTime(), n});
    const QDateTime antes = c.sellosVistos[RanuraDiario];
    QDateTime sello;
    En_Sesion(c, [&sello] { sello = Grabar_Fecha_Modif_Red(RanuraDiario); });
    if (!sello.isValid() || (!c.sellosPropios.isEmpty() && sello <= c.sellosPropios.last()))
        throw ErrorPrograma(QStringLiteral("the stamp of entry %1 did not move forward (%2)")
                                .arg(n)
                                .arg(sello.toString(Qt::ISODateWithMs)));
    // What the copy has seen moves to its own stamp, or stays when another copy stamped since
    // its last poll (that change is still to be reported); it never goes back.
    const QDateTime visto = c.sellosVistos[RanuraDiario];
    if (visto != sello && visto != antes)
        throw ErrorPrograma(QStringLiteral("the last seen stamp of entry %1 is neither the old one nor its own").arg(n));
    c.sellosPropios << sello;
    if (visto.isValid())
        c.sellosObservados << visto;
}

// Lets the copies start together once every one has its session.
class Salida
{
public:
    void Esperar()
    {
        std::unique_lock<std::mutex> l(m_m);
        if (++m_listos == Usuarios)
            m_cv.notify_all();
        else
            m_cv.wait(l, [this] { return m_listos >= Usuarios; });
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    int m_listos = 0;
};

class CargaRed : public PruebaServidor
{
protected:
    void SetUp() override
    {
        PruebaServidor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int i = 0; i < Usuarios; ++i) {
            Copia c;
            c.usuario = Rol(QStringLiteral("u%1").arg(i));
            Crear_Usuario(c.usuario, SoloCrear);
            m_copias.push_back(std::move(c));
        }
    }
    void TearDown() override
    {
        for (Copia &c : m_copias)
            c.bd.reset();
        Sesion_Red() = tSesionRed();
        PruebaServidor::TearDown();
    }

    void Trabajar(Copia &c, Salida &salida)
    {
        try {
            c.bd = Como(c.usuario);
        } catch (const std::exception &e) {
            c.error = QString::fromUtf8(e.what());
        }
        salida.Esperar();
        if (!c.bd)
            return;
        try {
            for (int n = 0; n < EntradasPorUsuario; ++n) {
                Guardar_Entrada(c, n);
                Sondear(c);
            }
        } catch (const std::exception &e) {
            c.error = QString::fromUtf8(e.what());
        }
    }

    std::vector<Copia> m_copias;
};

// Ten copies save and poll at once. The server's date-times must be read to the millisecond
// whatever number of fraction digits it sends ("21:16:28.36"), or two stamps of one day compare
// equal and the polls miss changes.
TEST_F(CargaRed, DiezUsuariosGuardanYSeVenSinPerderNiRepetirNada)
{
    Salida salida;
    std::vector<std::thread> hilos;
    for (Copia &c : m_copias)
        hilos.emplace_back([this, &c, &salida] { Trabajar(c, salida); });
    for (std::thread &h : hilos)
        h.join();
    for (const Copia &c : m_copias)
        ASSERT_TRUE(c.error.isEmpty()) << c.usuario.toStdString() << ": " << c.error.toStdString();

    // Every entry exactly once.
    const tResultadoBd r = m_admin->ejecutar(QStringLiteral("SELECT sNombre, count(*) FROM BdPpal GROUP BY sNombre"));
    QSet<QString> esperadas;
    for (const Copia &c : m_copias)
        for (int n = 0; n < EntradasPorUsuario; ++n)
            esperadas << Nombre_Entrada(c.usuario, n);
    QSet<QString> guardadas;
    for (const auto &fila : r.filas) {
        EXPECT_EQ(fila[1].toLongLong(), 1) << fila[0].toString().toStdString();
        guardadas << fila[0].toString();
    }
    EXPECT_EQ(guardadas.size(), Usuarios * EntradasPorUsuario);
    EXPECT_EQ(guardadas, esperadas);

    // The stamps only moved forward: each copy's own stamps rise, what it saw never goes back,
    // no two saves share a stamp, and the server keeps the latest.
    QSet<QDateTime> todos;
    QDateTime ultimo;
    for (const Copia &c : m_copias) {
        for (int i = 1; i < c.sellosPropios.size(); ++i)
            EXPECT_LT(c.sellosPropios[i - 1], c.sellosPropios[i]) << c.usuario.toStdString() << " save " << i;
        EXPECT_TRUE(std::is_sorted(c.sellosObservados.begin(), c.sellosObservados.end())) << c.usuario.toStdString();
        for (const QDateTime &s : c.sellosPropios) {
            todos << s;
            ultimo = std::max(ultimo, s);
        }
    }
    EXPECT_EQ(todos.size(), Usuarios * EntradasPorUsuario);
    const QDateTime final = m_admin->ejecutar(QStringLiteral("SELECT FechaModif2 FROM BdRedConfig")).Escalar().toDateTime();
    EXPECT_EQ(final, ultimo);

    // Each copy's list only grew, and one more poll brings every copy up to date: it reports a
    // change unless the copy made the latest stamp itself, and the list then holds every
    // entry of the others.
    const qint64 deOtros = (Usuarios - 1) * EntradasPorUsuario;
    for (Copia &c : m_copias) {
        EXPECT_TRUE(std::is_sorted(c.listasLeidas.begin(), c.listasLeidas.end())) << c.usuario.toStdString();
        const bool hizoElUltimo = c.sellosVistos[RanuraDiario] == final;
        const int antes = c.cambiosVistos;
        Sondear(c);
        EXPECT_EQ(c.cambiosVistos - antes, hizoElUltimo ? 0 : 1) << c.usuario.toStdString();
        EXPECT_GT(c.cambiosVistos, 0) << c.usuario.toStdString() << " never saw another user's change";
        if (!hizoElUltimo) {
            EXPECT_EQ(c.listasLeidas.last(), deOtros) << c.usuario.toStdString();
        }
    }
}

// A copy's own save must not hide a change that another copy saved after this copy's last
// poll: ana's entry is saved between luis's poll and luis's own save, and luis's next poll has
// to report it.
TEST_F(CargaRed, ElSelloPropioNoOcultaElCambioDeOtro)
{
    Copia &ana = m_copias[0];
    Copia &luis = m_copias[1];
    ana.bd = Como(ana.usuario);
    luis.bd = Como(luis.usuario);
    Guardar_Entrada(ana, 0);
    Sondear(luis);
    ASSERT_EQ(luis.cambiosVistos, 1);
    ASSERT_EQ(luis.listasLeidas.last(), 1);
    Guardar_Entrada(ana, 1);
    Guardar_Entrada(luis, 0);
    Sondear(luis);
    EXPECT_EQ(luis.cambiosVistos, 2) << "ana's second entry was never reported";
    EXPECT_EQ(luis.listasLeidas.last(), 2);
}

} // namespace
} // namespace pruebas

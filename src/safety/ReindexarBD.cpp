/*
 * Holds the compress or repair dialog and the maintenance commands. ejecutar confirms the run and
 * rechecks exclusive access. It then marks the dialog busy, closes the module windows and the
 * databases, and runs the mode through a maintenance connection while the progress callbacks move
 * the bar. A scope guard reopens the databases and clears the busy flag.
 * Borrar_Registros_Prueba_Bd deletes the sample records with the databases closed, then compacts
 * them through the data module, or with a separate connection when there is none.
 */
#include "safety/ReindexarBD.h"

#include "data/ModuloDatos.h"
#include "safety/AccesoExclusivo.h"
#include "safety/HacerBackupCore.h"
#include "shell/Interaccion.h"
#include "shell/Principal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace vandolin {

TFormReindexarBD::TFormReindexarBD(tModoReindexar modo, QWidget *propietario)
    : tDialogoOcupado(propietario), m_modo(modo)
{
    setObjectName(QStringLiteral("FormReindexarBD"));
    const tTextosReindexar textos = Textos_Reindexar(modo);
    // The texts depend on the mode: they are the program's own, not the design's.
    Fijar_Ignorar_Idioma(true);
    setWindowTitle(textos.titulo);
    setProperty(PROP_CONTEXTO_AYUDA, textos.contexto);
    LblAviso = new QLabel(textos.aviso, this);
    LblAviso->setObjectName(QStringLiteral("LblAviso"));
    LblAviso->setWordWrap(true);
    BarraProgreso = new QProgressBar(this);
    BarraProgreso->setObjectName(QStringLiteral("BarraProgreso"));
    BarraProgreso->setValue(0);
    BtnEjecutar = new QPushButton(textos.boton, this);
    BtnEjecutar->setObjectName(QStringLiteral("BtnEjecutar"));
    BtnEjecutar->setToolTip(textos.consejo);
    // Cancel is the default, so Enter cancels rather than starting the work.
    BtnEjecutar->setAutoDefault(false);
    BtnCancelar = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setDefault(true);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BtnEjecutar);
    botones->addWidget(BtnCancelar);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(LblAviso);
    columna->addWidget(BarraProgreso);
    columna->addLayout(botones);
    connect(BtnEjecutar, &QPushButton::clicked, this, [this] { ejecutar(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormReindexarBD::reject);
}

// The callbacks reset the bar's range for each pass and process pending events on every step so
// the bar repaints. Cancel and close stay refused meanwhile because m_ocupado is set.
bool TFormReindexarBD::trabajar()
{
    tBarraProgreso barra;
    barra.reiniciar = [this](int maximo) {
        BarraProgreso->setRange(0, maximo);
        BarraProgreso->setValue(0);
    };
    barra.mover = [this](int posicion) {
        BarraProgreso->setValue(posicion);
        Procesar_Mensajes_Pendientes();
    };
    return Con_Conexion_Mantenimiento([this, &barra](tConexionBd &bd) { return Ejecutar_Mantenimiento(bd, m_modo, &barra); });
}

// A declined confirmation or a denied exclusive access closes the dialog through QDialog::reject,
// without running anything.
void TFormReindexarBD::ejecutar()
{
    if (m_ocupado)
        return;
    const QString palabra = Textos_Reindexar(m_modo).palabra;
    // Another user may have connected while the dialog waited for the answer.
    if (!Confirmar(QString(), QStringLiteral("Do you want to start the data %1 now?").arg(palabra))
        || !Acceso_Exclusivo_Concedido()) {
        QDialog::reject();
        return;
    }
    const tServiciosBackup &s = Servicios_Backup();
    {
        CursorEspera espera;
        BtnEjecutar->setEnabled(false);
        BtnCancelar->setEnabled(false);
        m_ocupado = true;
        // The databases are always reopened here, even if they were closed beforehand. The backup
        // dialog, by contrast, reopens them only when they were open.
        const auto fin = qScopeGuard([this, &s] {
            if (s.abrirBases)
                s.abrirBases(true);
            m_ocupado = false;
        });
        if (s.cerrarModulos)
            s.cerrarModulos();
        Procesar_Mensajes_Pendientes();
        if (s.cerrarBases)
            s.cerrarBases();
        if (trabajar())
            Avisar(QString(), QStringLiteral("The data %1 has finished successfully").arg(palabra), TipoAviso::Informacion);
    }
    // The dialog closes after the work whether it succeeded or not; only success shows the
    // message.
    QDialog::accept();
}

// Exclusive access is checked here before the dialog opens, and again in ejecutar when the user
// confirms.
void Mantenimiento_Bd(bool compactar, QWidget *propietario)
{
    if (!Acceso_Exclusivo_Concedido())
        return;
    TFormReindexarBD dialogo(compactar ? tModoReindexar::Compactar : tModoReindexar::Reparar, propietario);
    dialogo.exec();
}

void Borrar_Registros_Prueba_Bd()
{
    if (!Acceso_Exclusivo_Concedido())
        return;
    const tServiciosBackup &s = Servicios_Backup();
    if (s.cerrarBases)
        s.cerrarBases();
    Con_Conexion_Mantenimiento([](tConexionBd &bd) { return Borrar_Registros_Prueba(bd); });
    // When the data module exists it does the compaction; otherwise the tables are optimised
    // through a separate maintenance connection.
    if (TFormModuloDatos *datos = FormModuloDatos()) {
        datos->Compactar_Bases_Datos();
        return;
    }
    Con_Conexion_Mantenimiento([](tConexionBd &bd) { return Optimizar_Tablas(bd, QStringLiteral("*.dat"), nullptr, true); });
}

// Must be called before the main window's maintenance hooks do anything.
void Registrar_Mantenimiento()
{
    tServiciosPrincipal &s = Servicios_Principal();
    s.mantenimientoBd = [](bool compactar) { Mantenimiento_Bd(compactar); };
    s.borrarRegistrosPrueba = Borrar_Registros_Prueba_Bd;
}

} // namespace vandolin

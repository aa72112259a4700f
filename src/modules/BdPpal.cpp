/*
 * Builds the Diary window on the generic module form. The constructor sets up the column list, two
 * list filters (pets and event groups), a year filter on Fecha, the information panel stored in
 * EstadoDiario, the link button and the entry dialog, then restores the saved state. Record
 * actions reach the dialog through Abrir_Dialogo, which hands over the pet filter's key as the
 * starting pet. The first show queues a jump to the newest row instead of moving at once.
 */
#include "modules/BdPpal.h"

#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "grids/UtilDevExpress.h"
#include "grids/VistaVertical.h"
#include "modules/EditarBdPpal.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"
#include "shell/ComunVentanas.h"

#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QToolButton>

namespace vandolin {

TFormBdPpal::TFormBdPpal(QWidget *propietario)
    : tFormModulo(propietario, Funcion::Diario,
                  QVector<tColumnaLista>{{QStringLiteral("Fecha")},
                                         {QStringLiteral("sMascota")},
                                         {QStringLiteral("sNombre")},
                                         {QStringLiteral("sEdad")},
                                         {QStringLiteral("sGrupo")},
                                         {QStringLiteral("sContacto")},
                                         {QStringLiteral("mVinculo"), false},
                                         {QStringLiteral("Entero"), false},
                                         {QStringLiteral("Real"), false},
                                         {QStringLiteral("Moneda")},
                                         {QStringLiteral("mNotas"), false},
                                         {QStringLiteral("sTranscurrido")},
                                         {QStringLiteral("Imagen")},
                                         {QStringLiteral("FechaModif"), false},
                                         {QStringLiteral("sModificadoPor"), false},
                                         {QStringLiteral("FechaCreacion"), false},
                                         {QStringLiteral("sCreadoPor"), false}})
{
    setObjectName(QStringLiteral("FormBdPpal"));
    Agregar_Filtro_Lista(QStringLiteral("luFiltroMascota"), QStringLiteral("Filtrar registros por mascota"),
                         QStringLiteral("BtnSupFiltroMascota"), QStringLiteral("Suprimir el filtro de mascota"),
                         QStringLiteral("pMascota"), [] { return Elementos_Tabla(QLatin1String(Tablas::BdMascotas)); });
    Agregar_Filtro_Lista(QStringLiteral("luFiltroGrupo"), QStringLiteral("Filtrar registros por grupo"),
                         QStringLiteral("BtnSupFiltroGrupo"), QStringLiteral("Suprimir el filtro de grupo"),
                         QStringLiteral("pGrupo"), [] {
                             // Only groups whose pFuncion is the Eventos module are offered, so
                             // groups that belong to other modules never appear in this filter.
                             return Elementos_Tabla(QLatin1String(Tablas::BdGrupos),
                                                    QStringLiteral("pFuncion = %1").arg(Funcion::Eventos));
                         });
    Agregar_Filtro_Anio(QStringLiteral("Fecha"));
    Agregar_Panel_Info_Diario(&Opciones().EstadoDiario);
    Agregar_Boton_Vinculo();
    // The dialog is owned through m_dialogo, so it lives exactly as long as the window.
    m_dialogo = std::make_unique<TFormEditarBdPpal>(this);
    Completar_Funcion();
    Restaurar_Estado();
}

TFormBdPpal::~TFormBdPpal() = default;

void TFormBdPpal::Abrir_Dialogo(int modo, bool copia)
{
    if (modo != 2 || copia)
        Clave_Actual_Grid(); // the module query stands on the grid's record
    // The filter key is read only for mode 2 without copying. A key of 0 or below, or any other
    // mode, is passed on as -1, which the dialog takes as no starting pet.
    const qint64 mascota = modo == 2 && !copia ? Clave_Filtro(QStringLiteral("luFiltroMascota")) : 0;
    m_dialogo->Editar_Registro(modo, copia, mascota > 0 ? mascota : -1);
}

void TFormBdPpal::showEvent(QShowEvent *evento)
{
    tFormModulo::showEvent(evento);
    // m_mostrada limits the jump to the first show, so later shows keep whatever row the user had
    // reached.
    if (!m_mostrada) {
        m_mostrada = true;
        // A zero-delay single shot queues the move, so it runs only after this show event has
        // returned.
        QTimer::singleShot(0, this, &TFormBdPpal::Ir_A_Recientes);
    }
}

void TFormBdPpal::Ir_A_Recientes()
{
    const QString orden = Vista_Query(Modelo(), Funcion::Diario).orden;
    // The order text is searched for an ascending key on any of the three dates. For example,
    // "Fecha ASC" moves to the last row, while "Fecha DESC" or a name order stays put. A date key
    // anywhere in the clause counts, including a secondary one.
    const bool porFecha = orden.contains(QLatin1String("Fecha ASC")) || orden.contains(QLatin1String("FechaModif ASC"))
        || orden.contains(QLatin1String("FechaCreacion ASC"));
    if (!porFecha || Modelo()->rowCount() == 0)
        return;
    // The current row becomes the last one, and the grid scrolls so that row is in view.
    Modelo()->fijarFilaActual(Modelo()->rowCount() - 1);
    Grid()->scrollToBottom();
}

} // namespace vandolin

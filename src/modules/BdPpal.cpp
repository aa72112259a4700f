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
                             return Elementos_Tabla(QLatin1String(Tablas::BdGrupos),
                                                    QStringLiteral("pFuncion = %1").arg(Funcion::Eventos));
                         });
    Agregar_Filtro_Anio(QStringLiteral("Fecha"));
    const auto campo = [](const char *nombre, const char *titulo) {
        return tCampoInfo{QString::fromLatin1(nombre), QString::fromUtf8(titulo)};
    };
    Agregar_Panel_Info(
        {{Nombre_Modulo_Singular(Funcion::Diario),
          {QStringLiteral("Fecha"), QStringLiteral("sMascota"), QStringLiteral("sNombre"), QStringLiteral("sEdad"),
           QStringLiteral("sGrupo"), QStringLiteral("sContacto"), QStringLiteral("mVinculo"), QStringLiteral("Entero"),
           QStringLiteral("Real"), QStringLiteral("Moneda"), QStringLiteral("sTranscurrido")}},
         {QStringLiteral("Miscelaneous"),
          {QStringLiteral("mNotas"), QStringLiteral("FechaModif"), QStringLiteral("sModificadoPor"),
           QStringLiteral("FechaCreacion"), QStringLiteral("sCreadoPor")}},
         {QStringLiteral("Image"), {QStringLiteral("Imagen")}}},
        {campo("sNombre", "Descripción"), campo("sGrupo", "Evento"), campo("Fecha", "Fecha"),
         campo("sContacto", "Contacto"), campo("Entero", "Entero"), campo("Real", "Real"), campo("Moneda", "Moneda"),
         campo("sMascota", "Mascota"), campo("sTranscurrido", "Transcurrido"), campo("sEdad", "Edad"),
         campo("mVinculo", "Vínculo")},
        &Opciones().EstadoDiario);
    // The link's run button of the information page.
    auto *accion = new QToolButton(Pagina_Etiquetada());
    accion->setObjectName(QStringLiteral("BtnAccionInfo"));
    accion->setText(QStringLiteral(">"));
    accion->setToolTip(QStringLiteral("Run the program associated to the link"));
    Pagina_Etiquetada()->layout()->addWidget(accion);
    connect(accion, &QToolButton::clicked, this, &TFormBdPpal::Ejecutar_Vinculo);
    // The link row of the vertical grid has the same button.
    if (tVistaVertical *vertical = Grid_Vertical()) {
        const int fila = vertical->Fila_De_Campo(QStringLiteral("mVinculo"));
        if (fila >= 0) {
            vertical->Fila_Boton(fila);
            connect(vertical, &tVistaVertical::botonPulsado, this, [this, fila](int pulsada) {
                if (pulsada == fila)
                    Ejecutar_Vinculo();
            });
        }
    }
    m_dialogo = std::make_unique<TFormEditarBdPpal>(this);
    Completar_Funcion();
    Restaurar_Estado();
}

TFormBdPpal::~TFormBdPpal() = default;

void TFormBdPpal::Abrir_Dialogo(int modo, bool copia)
{
    if (modo != 2 || copia)
        Clave_Actual_Grid(); // the module query stands on the grid's record
    const qint64 mascota = modo == 2 && !copia ? Clave_Filtro(QStringLiteral("luFiltroMascota")) : 0;
    m_dialogo->Editar_Registro(modo, copia, mascota > 0 ? mascota : -1);
}

void TFormBdPpal::showEvent(QShowEvent *evento)
{
    tFormModulo::showEvent(evento);
    if (!m_mostrada) {
        m_mostrada = true;
        QTimer::singleShot(0, this, &TFormBdPpal::Ir_A_Recientes);
    }
}

// The information page's link label holds the current entry's link.
void TFormBdPpal::Ejecutar_Vinculo()
{
    auto *vinculo = findChild<QLabel *>(QStringLiteral("LblmVinculoInfo"));
    if (vinculo && !vinculo->text().trimmed().isEmpty())
        Abrir_Vinculo(vinculo->text().trimmed());
}

void TFormBdPpal::Info_Refrescada()
{
    auto *vinculo = findChild<QLabel *>(QStringLiteral("LblmVinculoInfo"));
    if (auto *boton = findChild<QToolButton *>(QStringLiteral("BtnAccionInfo")))
        boton->setEnabled(vinculo && !vinculo->text().trimmed().isEmpty());
}

void TFormBdPpal::Ir_A_Recientes()
{
    const QString orden = Vista_Query(Modelo(), Funcion::Diario).orden;
    const bool porFecha = orden.contains(QLatin1String("Fecha ASC")) || orden.contains(QLatin1String("FechaModif ASC"))
        || orden.contains(QLatin1String("FechaCreacion ASC"));
    if (!porFecha || Modelo()->rowCount() == 0)
        return;
    Modelo()->fijarFilaActual(Modelo()->rowCount() - 1);
    Grid()->scrollToBottom();
}

} // namespace vandolin

/*
 * Builds the Pets window on the module base. It sets up grid columns with most trailing audit
 * fields hidden, an owner list filled from the agenda table and a year filter on the birth date.
 * It also adds an information panel with three vertical-grid categories and eight labelled fields,
 * and the pet dialog. Restaurar_Estado runs last, after Completar_Funcion, so the saved filters
 * meet lists that already hold their items.
 */
#include "modules/Mascotas.h"

#include "data/EstructuraBd.h"
#include "modules/EditarMascota.h"
#include "settings/AlmacenOpciones.h"
#include "settings/Idioma.h"

namespace vandolin {

TFormMascotas::TFormMascotas(QWidget *propietario)
    : tFormModulo(propietario, Funcion::Mascotas,
                  QVector<tColumnaLista>{{QStringLiteral("Imagen")},
                                         {QStringLiteral("sNombre")},
                                         {QStringLiteral("FechaNacimiento")},
                                         {QStringLiteral("sEdad")},
                                         {QStringLiteral("sEspecie")},
                                         {QStringLiteral("sRaza")},
                                         {QStringLiteral("sSexo")},
                                         {QStringLiteral("sColor")},
                                         {QStringLiteral("sIdentificacion"), false},
                                         {QStringLiteral("sCartillaSanitaria"), false},
                                         {QStringLiteral("sPropietario")},
                                         {QStringLiteral("mNotas"), false},
                                         {QStringLiteral("FechaModif"), false},
                                         {QStringLiteral("FechaCreacion"), false},
                                         {QStringLiteral("sCreadoPor"), false},
                                         {QStringLiteral("sModificadoPor"), false}})
{
    setObjectName(QStringLiteral("FormMascotas"));
    // The owner list filters pPropietario by the Id of the chosen agenda entry; its items are read
    // once, while the list is built.
    Agregar_Filtro_Lista(QStringLiteral("luFiltroPropietario"), QStringLiteral("Filtrar registros por propietario"),
                         QStringLiteral("BtnSupFiltroPropietario"), QStringLiteral("Suprimir el filtro de propietario"),
                         QStringLiteral("pPropietario"), [] { return Elementos_Tabla(QLatin1String(Tablas::BdAgenda)); });
    // Added after the owner list, so on the bar it comes after it and before the name box.
    Agregar_Filtro_Anio(QStringLiteral("FechaNacimiento"));
    // Titles go through UTF-8 so captions may hold accented characters.
    const auto campo = [](const char *nombre, const char *titulo) {
        return tCampoInfo{QString::fromLatin1(nombre), QString::fromUtf8(titulo)};
    };
    Agregar_Panel_Info(
        {{Nombre_Modulo_Singular(Funcion::Mascotas),
          {QStringLiteral("sNombre"), QStringLiteral("FechaNacimiento"), QStringLiteral("sEdad"), QStringLiteral("sEspecie"),
           QStringLiteral("sRaza"), QStringLiteral("sSexo"), QStringLiteral("sColor"), QStringLiteral("sIdentificacion"),
           QStringLiteral("sCartillaSanitaria"), QStringLiteral("sPropietario")}},
         {QStringLiteral("Miscelaneous"),
          {QStringLiteral("mNotas"), QStringLiteral("FechaModif"), QStringLiteral("sModificadoPor"),
           QStringLiteral("FechaCreacion"), QStringLiteral("sCreadoPor")}},
         {QStringLiteral("Image"), {QStringLiteral("Imagen")}}},
        {campo("sNombre", "Nombre"), campo("FechaNacimiento", "Fecha nacimiento"), campo("sEdad", "Edad"),
         campo("sEspecie", "Especie"), campo("sRaza", "Raza"), campo("sSexo", "Sexo"), campo("sColor", "Color"),
         campo("sPropietario", "Propietario")},
        &Opciones().EstadoMascotas);
    // The dialog lives as long as the window and serves every record action.
    m_dialogo = std::make_unique<TFormEditarMascota>(this);
    Completar_Funcion();
    // Needs the filter lists and the panel in place: it sets their saved values, then applies the
    // bar's filter once.
    Restaurar_Estado();
}

TFormMascotas::~TFormMascotas() = default;

// Mode 2 without copy adds a new record and needs no current record. Every other call first reads
// the grid's current key, which moves the data set to that row when the grid has no Id column.
void TFormMascotas::Abrir_Dialogo(int modo, bool copia)
{
    if (modo != 2 || copia)
        Clave_Actual_Grid(); // the module query stands on the grid's record
    m_dialogo->Editar_Registro(modo, copia);
}

} // namespace vandolin

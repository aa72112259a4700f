/*
 * Builds the breed dialog: a name box, a species list bound to pEspecie with an open button and a
 * clear button beside it, and a notes memo. A caller may pass a species name through
 * Editar_Registro. Al_Preparar, run once the record has been loaded in its mode, turns that name
 * into the list's key only when adding. It then forgets the name, so a later opening does not
 * inherit it.
 */
#include "modules/EditarRaza.h"

#include "data/EstructuraBd.h"
#include "shell/Principal.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace vandolin {

TFormEditarRaza::TFormEditarRaza(QWidget *propietario) : tFormEditarTablaAuxiliar(propietario, Funcion::Razas)
{
    setObjectName(QStringLiteral("FormEditarRaza"));
    Fijar_Editor_Nombre(Agregar_Texto(QStringLiteral("edNombre"), QStringLiteral("&Raza"), QStringLiteral("sNombre")));

    // The two buttons share one margin-free row widget, which is handed to Agregar_Lista together
    // with the species list.
    auto *botones = new QWidget(this);
    auto *fila = new QHBoxLayout(botones);
    fila->setContentsMargins(0, 0, 0, 0);
    m_abrirEspecies = new QToolButton(botones);
    m_abrirEspecies->setObjectName(QStringLiteral("BtnEspecies"));
    m_abrirEspecies->setText(QStringLiteral("..."));
    m_abrirEspecies->setToolTip(QStringLiteral("Species"));
    m_limpiar = new QToolButton(botones);
    m_limpiar->setObjectName(QStringLiteral("BtnLimpiarEspecie"));
    m_limpiar->setText(QStringLiteral("X"));
    m_limpiar->setToolTip(QStringLiteral("Clear the content of the field"));
    fila->addWidget(m_abrirEspecies);
    fila->addWidget(m_limpiar);
    m_especie = Agregar_Lista(QStringLiteral("luEspecie"), QStringLiteral("E&specie"), QStringLiteral("pEspecie"),
                              Funcion::Especies, botones);
    Agregar_Memo(QStringLiteral("mNotas"), QStringLiteral("&Notas"), QStringLiteral("mNotas"));

    // Key 0 empties the list; Guardar_Campos writes a null pEspecie because it only stores keys
    // above zero.
    connect(m_limpiar, &QToolButton::clicked, this, [this] { m_especie->fijarClave(0); });
    connect(m_abrirEspecies, &QToolButton::clicked, this, &TFormEditarRaza::abrirEspecies);
}

bool TFormEditarRaza::Editar_Registro(int modo, const QString &nombreInicial, const QString &especieInicial)
{
    // Stored before the base call because Al_Preparar, run while the record is prepared, reads it
    // and then clears it.
    m_especieInicial = especieInicial;
    return tFormEditarTablaAuxiliar::Editar_Registro(modo, nombreInicial);
}

void TFormEditarRaza::Al_Preparar(int modo)
{
    // Only delete mode disables the two buttons; the list itself follows the base dialog's
    // read-only state.
    const bool editable = modo != ModoRegistro::Borrar;
    m_abrirEspecies->setEnabled(editable);
    m_limpiar->setEnabled(editable);
    // The name is looked up in the list; a key of zero or less (an unknown name) leaves the list
    // as it was loaded.
    if (modo == ModoRegistro::Anadir && !m_especieInicial.isEmpty())
        if (const qint64 clave = m_especie->Clave_De_Nombre(m_especieInicial); clave > 0)
            m_especie->fijarClave(clave);
    // Cleared in every mode, so the name applies to one opening only.
    m_especieInicial.clear();
}

// The main window's species command; the list reads the species again afterwards.
void TFormEditarRaza::abrirEspecies()
{
    // The main window's service may be unset; then nothing opens, but the list is still reloaded.
    if (const auto &abrir = Servicios_Principal().abrirModuloModal)
        abrir(Funcion::Especies);
    m_especie->Recargar();
}

} // namespace vandolin

/*
 * Builds the contact dialog field by field on the auxiliary-table editor. The phone, mobile, fax,
 * mail and web boxes are each paired with a small button that passes the box's current text to the
 * call, mail and web helpers declared with the Agenda window. New records are stamped with the
 * Agenda module and the default place from the settings. The buttons are switched off in delete
 * mode, and OK pressed while the country popup is open is turned into picking the highlighted
 * country.
 */
#include "modules/EditarAgenda.h"

#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "modules/Agenda.h"
#include "settings/AlmacenOpciones.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QToolButton>

namespace vandolin {

TFormEditarAgenda::TFormEditarAgenda(QWidget *propietario) : tFormEditarTablaAuxiliar(propietario, Funcion::Agenda)
{
    setObjectName(QStringLiteral("FormEditarAgenda"));
    Fijar_Preguntar_Con_Ok_Activo(true);
    Fijar_Editor_Nombre(Agregar_Texto(QStringLiteral("edNombre"), QStringLiteral("&Nombre"), QStringLiteral("sNombre")));
    // The buttons are created before their rows because Agregar_Texto takes the button to place
    // beside each box.
    auto *telefono = boton("BtnLlamarTelefono", QStringLiteral("Make a phone call to the phone number"));
    auto *movil = boton("BtnLlamarMovil", QStringLiteral("Make a phone call to the mobile phone number"));
    auto *fax = boton("BtnLlamarFax", QStringLiteral("Make a phone call to the fax number"));
    auto *email = boton("BtnEmail", QStringLiteral("Send an eMail to the electronic mail address"));
    auto *web = boton("BtnWeb", QStringLiteral("Visit the web page"));
    m_telefono = Agregar_Texto(QStringLiteral("edTelefono"), QStringLiteral("&Teléfono"), QStringLiteral("sTelefono"), telefono);
    m_movil = Agregar_Texto(QStringLiteral("edMovil"), QStringLiteral("&Móvil"), QStringLiteral("sMovil"), movil);
    m_fax = Agregar_Texto(QStringLiteral("edFax"), QStringLiteral("&Fax"), QStringLiteral("sFax"), fax);
    Agregar_Texto(QStringLiteral("edContacto"), QStringLiteral("C&ontacto"), QStringLiteral("sContacto"));
    Agregar_Texto(QStringLiteral("edId"), QStringLiteral("&NIF/CIF"), QStringLiteral("sId"));
    m_email = Agregar_Texto(QStringLiteral("edEmail"), QStringLiteral("&Email"), QStringLiteral("sEmail"), email);
    m_web = Agregar_Texto(QStringLiteral("edWeb"), QStringLiteral("&Web"), QStringLiteral("sWeb"), web);
    Agregar_Memo(QStringLiteral("mDireccion"), QStringLiteral("&Dirección"), QStringLiteral("mDireccion"), false);
    Agregar_Texto(QStringLiteral("edPoblacion"), QStringLiteral("&Población"), QStringLiteral("sPoblacion"));
    Agregar_Texto(QStringLiteral("edProvincia"), QStringLiteral("P&rovincia"), QStringLiteral("sProvincia"));
    m_pais = Agregar_Lista(QStringLiteral("luPais"), QStringLiteral("&País"), QStringLiteral("pPais"), Funcion::Paises);
    Agregar_Texto(QStringLiteral("edCodigo"), QStringLiteral("Código &postal"), QStringLiteral("sCodigo"));
    Agregar_Texto(QStringLiteral("edCodigoCliente"), QStringLiteral("&Código"), QStringLiteral("sCodigoCliente"));
    Agregar_Memo(QStringLiteral("mNotas"), QStringLiteral("&Notas"), QStringLiteral("mNotas"));

    // llamar builds one click handler per number box. The name and number are read at click time,
    // so unsaved edits are what gets dialled, and an empty number does nothing.
    const auto llamar = [this](QLineEdit *numero) {
        return [this, numero] { Llamar_Contacto(Editor_Nombre()->text(), numero->text()); };
    };
    connect(telefono, &QToolButton::clicked, this, llamar(m_telefono));
    connect(movil, &QToolButton::clicked, this, llamar(m_movil));
    connect(fax, &QToolButton::clicked, this, llamar(m_fax));
    connect(email, &QToolButton::clicked, this, [this] { Enviar_Email(m_email->text()); });
    connect(web, &QToolButton::clicked, this, [this] { Visitar_Web(m_web->text()); });
}

QToolButton *TFormEditarAgenda::boton(const char *nombre, const QString &ayuda)
{
    // Each button is parented to the dialog, so the dialog frees it. It is also kept in m_botones
    // so Al_Preparar can enable or disable every button together.
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(QStringLiteral("..."));
    b->setToolTip(ayuda);
    m_botones << b;
    return b;
}

// A new contact: module 15 and the default town, province and country of the settings.
void TFormEditarAgenda::Al_Insertar(tDataset &dataset)
{
    const trOpciones &o = Opciones();
    dataset.Campo(QStringLiteral("pFuncion")).fijarValor(Funcion::Agenda);
    // The defaults are cut to 40 and 30 characters before they are stored. An empty default leaves
    // the field as the dataset has it.
    if (!o.PoblacionDef.isEmpty())
        dataset.Campo(QStringLiteral("sPoblacion")).fijarValor(o.PoblacionDef.left(40));
    if (!o.ProvinciaDef.isEmpty())
        dataset.Campo(QStringLiteral("sProvincia")).fijarValor(o.ProvinciaDef.left(30));
    // A PaisDef of 0 or below means no default country, so pPais is left unset.
    if (o.PaisDef > 0)
        dataset.Campo(QStringLiteral("pPais")).fijarValor(qint64(o.PaisDef));
}

void TFormEditarAgenda::Al_Preparar(int modo)
{
    // Only delete mode disables the buttons. Every other mode keeps them usable, so a contact that
    // is only being shown can still be called, mailed or visited.
    for (QToolButton *b : qAsConst(m_botones))
        b->setEnabled(modo != ModoRegistro::Borrar);
}

// OK while the country list is open only closes the list, taking the highlighted country.
bool TFormEditarAgenda::Aceptar()
{
    // A visible view means the country popup is open at this moment.
    if (m_pais->view()->isVisible()) {
        const QModelIndex resaltado = m_pais->view()->currentIndex();
        m_pais->hidePopup();
        if (resaltado.isValid())
            m_pais->fijarClave(m_pais->itemData(resaltado.row()).toLongLong());
        return false;
    }
    return tFormEditarTablaAuxiliar::Aceptar();
}

} // namespace vandolin

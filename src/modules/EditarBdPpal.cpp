/*
 * Builds the diary entry dialog on the generic record editor. Most rows are bound to fields by the
 * Agregar_* helpers, but the time box and the pet combo are unbound: Al_Preparar loads them from
 * the dataset and Antes_De_Grabar writes them back. Callers pass the starting pet through
 * Editar_Registro or Preparar, which store it in m_mascotaInicial for Al_Preparar. The pet list is
 * reloaded from the database on every preparation, and OK needs both a pet and a description.
 */
#include "modules/EditarBdPpal.h"

#include "data/ConexionBd.h"
#include "data/Dataset.h"
#include "data/EstructuraBd.h"
#include "data/ModuloDatos.h"
#include "settings/AlmacenOpciones.h"
#include "shell/Comun.h"
#include "shell/ComunVentanas.h"
#include "shell/Excepcion.h"
#include "shell/Interaccion.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace vandolin {

TFormEditarBdPpal::TFormEditarBdPpal(QWidget *propietario) : tFormEditarRegistro(propietario, Funcion::Diario)
{
    setObjectName(QStringLiteral("FormEditarBdPpal"));
    Fijar_Editor_Nombre(Agregar_Texto(QStringLiteral("edNombre"), QStringLiteral("&Descripción"), QStringLiteral("sNombre")));
    m_fecha = Agregar_Fecha(QStringLiteral("edFecha"), QStringLiteral("&Fecha"), QStringLiteral("Fecha"));
    m_hora = new QTimeEdit(this);
    m_hora->setObjectName(QStringLiteral("edHora"));
    m_hora->setDisplayFormat(QStringLiteral("HH:mm"));
    Agregar_Fila(QStringLiteral("&Hora"), m_hora);
    // The time box is not bound to a field, so its changes must mark the record modified
    // explicitly.
    connect(m_hora, &QTimeEdit::timeChanged, this, &TFormEditarBdPpal::Marcar_Modificado);

    // The pets: name, species and birth date; pets are not added from this list.
    m_mascota = new QComboBox(this);
    m_mascota->setObjectName(QStringLiteral("luMascota"));
    // A table view replaces the combo's plain list so the popup can show three columns. It is
    // parented to the combo.
    auto *vista = new QTableView(m_mascota);
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->verticalHeader()->hide();
    vista->horizontalHeader()->setStretchLastSection(true);
    m_mascota->setView(vista);
    Agregar_Fila(QStringLiteral("&Mascota"), m_mascota);
    // A pet change both marks the record modified and refreshes OK, because Ok_Posible depends on
    // the chosen pet.
    connect(m_mascota, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFormEditarBdPpal::Marcar_Modificado);
    connect(m_mascota, qOverload<int>(&QComboBox::currentIndexChanged), this, &TFormEditarBdPpal::Refrescar_Aceptar);

    Agregar_Lista(QStringLiteral("luGrupo"), QStringLiteral("&Evento"), QStringLiteral("pGrupo"), Funcion::Eventos);
    Agregar_Lista(QStringLiteral("luContacto"), QStringLiteral("&Contacto"), QStringLiteral("pContacto"), Funcion::Agenda);

    m_vinculo = new QLineEdit(this);
    m_vinculo->setObjectName(QStringLiteral("mVinculo"));
    m_buscarFichero = new QPushButton(QStringLiteral("Buscar fichero en disco"), this);
    m_buscarFichero->setObjectName(QStringLiteral("BtnBuscarFichero"));
    m_accion = new QToolButton(this);
    m_accion->setObjectName(QStringLiteral("BtnAccion"));
    m_accion->setText(QStringLiteral(">"));
    m_accion->setToolTip(QStringLiteral("Run the program associated to the link"));
    auto *filaVinculo = new QWidget(this);
    auto *disp = new QHBoxLayout(filaVinculo);
    disp->setContentsMargins(0, 0, 0, 0);
    disp->addWidget(m_vinculo, 1);
    disp->addWidget(m_buscarFichero);
    disp->addWidget(m_accion);
    Agregar_Fila(QStringLiteral("&Vínculo"), filaVinculo, m_vinculo);
    // The link box is bound to mVinculo as text, so the generic editor loads and saves it.
    Enlazar(m_vinculo, QStringLiteral("mVinculo"), tTipoControl::Texto);
    // The run button follows the link text, enabled only when the trimmed text is not empty.
    connect(m_vinculo, &QLineEdit::textChanged, this, &TFormEditarBdPpal::refrescarBotones);
    connect(m_buscarFichero, &QPushButton::clicked, this, &TFormEditarBdPpal::Buscar_Fichero);
    connect(m_accion, &QToolButton::clicked, this, &TFormEditarBdPpal::Ejecutar_Vinculo);

    Agregar_Texto(QStringLiteral("edEntero"), QStringLiteral("&Entero"), QStringLiteral("Entero"), tTipoControl::Entero);
    Agregar_Texto(QStringLiteral("edReal"), QStringLiteral("&Real"), QStringLiteral("Real"), tTipoControl::Real);
    Agregar_Texto(QStringLiteral("edMoneda"), QStringLiteral("&Moneda"), QStringLiteral("Moneda"), tTipoControl::Moneda);
    // OK is also refreshed on each description edit, since an empty description blocks it.
    connect(Editor_Nombre(), &QLineEdit::textChanged, this, &TFormEditarBdPpal::Refrescar_Aceptar);
}

bool TFormEditarBdPpal::Editar_Registro(int modo, bool copia, qint64 mascota)
{
    // The starting pet is stored before the base call, so Al_Preparar can use it for a new,
    // uncopied entry. It stays until the next call replaces it.
    m_mascotaInicial = mascota;
    return tFormEditarRegistro::Editar_Registro(modo, copia);
}

bool TFormEditarBdPpal::Preparar(int modo, bool copia, qint64 mascota)
{
    m_mascotaInicial = mascota;
    return tFormEditarRegistro::Preparar(modo, copia);
}

void TFormEditarBdPpal::cargarMascotas()
{
    // A fresh model is built on each load, even without a data module. In that case the combo
    // still gets the headers but no rows.
    auto *modelo = new QStandardItemModel(m_mascota);
    modelo->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Species"), QStringLiteral("Birth date")});
    if (TFormModuloDatos *datos = FormModuloDatos()) {
        if (tDataset *lu = datos->TblLuMascotas) {
            // Header captions are taken from the lookup table's field labels when those fields
            // exist; otherwise the English defaults stay.
            const char *campos[] = {"sNombre", "sEspecie", "FechaNacimiento"};
            for (int c = 0; c < 3; ++c)
                if (tCampo *campo = lu->Buscar_Campo(QString::fromLatin1(campos[c])))
                    modelo->setHeaderData(c, Qt::Horizontal, campo->etiqueta());
        }
        try {
            // The left outer join keeps pets that have no species, showing an empty species cell.
            const tResultadoBd r = datos->DbBds()->ejecutar(
                QStringLiteral("select m.Id, m.sNombre, e.sNombre, m.FechaNacimiento from %1 m left outer join %2 e on e.Id = m.pEspecie")
                    .arg(QLatin1String(Tablas::BdMascotas), QLatin1String(Tablas::BdEspecies)));
            QVector<QList<QStandardItem *>> filas;
            for (const auto &f : r.filas) {
                auto *nombre = new QStandardItem(f.value(1).toString());
                // The pet key is stored in the user role of column 0, which is the column the
                // combo reads, so Mascota and Fijar_Mascota find it there.
                nombre->setData(f.value(0).toLongLong(), Qt::UserRole);
                const QDate nacimiento = f.value(3).toDate();
                filas.append({nombre, new QStandardItem(f.value(2).toString()),
                              new QStandardItem(nacimiento.isValid() ? Fecha_Corta(nacimiento.startOfDay()) : QString())});
            }
            // The query has no order clause, so the rows are sorted in memory by Mayusculas of the
            // name.
            std::sort(filas.begin(), filas.end(), [](const auto &a, const auto &b) {
                return Mayusculas(a[0]->text()) < Mayusculas(b[0]->text());
            });
            for (const auto &f : filas)
                modelo->appendRow(f);
        } catch (...) {
            // A failed query is reported, and the dialog carries on with whatever rows were
            // appended before the failure.
            Informar_Error_Actual();
        }
    }
    // Signals are blocked so that swapping the model and clearing the index neither mark the
    // record modified nor refresh OK.
    const QSignalBlocker bloqueo(m_mascota);
    m_mascota->setModel(modelo); // the combo frees the model it had
    auto *vista = static_cast<QTableView *>(m_mascota->view());
    vista->setColumnWidth(0, 400);
    vista->setColumnWidth(1, 200);
    vista->setColumnWidth(2, 150);
    vista->setMinimumWidth(760);
    // No pet is chosen after loading; Al_Preparar picks one right after.
    m_mascota->setCurrentIndex(-1);
}

qint64 TFormEditarBdPpal::Mascota() const
{
    // A current index of -1 gives 0, the "no pet" value that Ok_Posible rejects.
    return m_mascota->currentIndex() >= 0 ? m_mascota->currentData(Qt::UserRole).toLongLong() : 0;
}

void TFormEditarBdPpal::Fijar_Mascota(qint64 clave)
{
    // A key of 0 or below, or a key not in the list (findData returns -1), leaves no pet chosen.
    m_mascota->setCurrentIndex(clave > 0 ? m_mascota->findData(clave, Qt::UserRole) : -1);
}

void TFormEditarBdPpal::Al_Insertar(tDataset &dataset)
{
    // A copied entry keeps the source's date.
    if (Copiando())
        return;
    // A new entry starts today at midnight. The time of day comes from the time box when the entry
    // is saved.
    dataset.Campo(QStringLiteral("Fecha")).fijarValor(QDate::currentDate().startOfDay());
}

void TFormEditarBdPpal::Al_Preparar(int modo)
{
    cargarMascotas();
    tDataset *ds = Vivo();
    const QDateTime fecha = ds->Campo(QStringLiteral("Fecha")).comoFechaHora();
    {
        const QSignalBlocker bloqueo(m_hora);
        // A new, uncopied entry shows the current time; any other entry shows the time part of its
        // stored Fecha.
        m_hora->setTime(modo == ModoRegistro::Anadir && !Copiando() ? QTime::currentTime() : fecha.time());
    }
    qint64 mascota = ds->Campo(QStringLiteral("pMascota")).comoEntero();
    if (modo == ModoRegistro::Anadir && !Copiando()) {
        // Worked example: with m_mascotaInicial at -1 and exactly one pet listed, that pet is
        // chosen. With two pets none is chosen, so OK stays off until the user picks one.
        mascota = m_mascotaInicial > 0 ? m_mascotaInicial : 0;
        if (mascota <= 0 && m_mascota->count() == 1)
            mascota = m_mascota->itemData(0, Qt::UserRole).toLongLong();
    }
    {
        // Setting the loaded pet is not a user edit, so signals are blocked to keep the record
        // unmodified.
        const QSignalBlocker bloqueo(m_mascota);
        Fijar_Mascota(mascota);
    }
    // Only edit and add modes allow changing the pet, the time or the linked file.
    const bool editable = modo == ModoRegistro::Editar || modo == ModoRegistro::Anadir;
    m_mascota->setEnabled(editable);
    m_hora->setReadOnly(!editable);
    m_buscarFichero->setEnabled(editable);
    refrescarBotones();
}

void TFormEditarBdPpal::refrescarBotones() { m_accion->setEnabled(!m_vinculo->text().trimmed().isEmpty()); }

bool TFormEditarBdPpal::Ok_Posible() const
{
    // A description made only of spaces still counts as filled here, because the text is not
    // trimmed.
    return Mascota() > 0 && !Editor_Nombre()->text().isEmpty();
}

bool TFormEditarBdPpal::Validar()
{
    if (Editor_Nombre()->text().isEmpty()) {
        Avisar_Campo_Vacio(Editor_Nombre());
        return false;
    }
    // The date is required. An invalid or empty date, or one that does not convert to a valid
    // QDate, warns on the date box.
    const ResultadoValidacion fecha = Validar_Fecha(m_fecha->text(), true);
    if (!fecha.valido || fecha.vacio || !fecha.valor.toDate().isValid()) {
        Avisar_Campo_Vacio(m_fecha);
        return false;
    }
    if (!m_hora->time().isValid()) {
        Avisar_Campo_Vacio(m_hora);
        return false;
    }
    return true;
}

// The entry's moment is the date of the date box at the time of the time box.
void TFormEditarBdPpal::Antes_De_Grabar(tDataset &dataset)
{
    const QDate dia = Validar_Fecha(m_fecha->text(), true).valor.toDate();
    // Seconds are dropped, so 14:35:27 in the time box is stored as 14:35.
    const QTime hora(m_hora->time().hour(), m_hora->time().minute());
    dataset.Campo(QStringLiteral("Fecha")).fijarValor(QDateTime(dia, hora));
    const qint64 mascota = Mascota();
    // With no pet chosen, pPais-style null is avoided by storing a null variant in pMascota
    // instead of 0.
    dataset.Campo(QStringLiteral("pMascota")).fijarValor(mascota > 0 ? QVariant(mascota) : QVariant());
}

void TFormEditarBdPpal::Buscar_Fichero()
{
    trOpciones &o = Opciones();
    const QFileInfo actual(m_vinculo->text().trimmed());
    // The file dialog starts in the folder of the currently linked file when that file exists;
    // otherwise it starts in DirFicheros.
    const QString carpeta = !m_vinculo->text().trimmed().isEmpty() && actual.exists() ? actual.absolutePath() : o.DirFicheros;
    const QString fichero = QFileDialog::getOpenFileName(this, QStringLiteral("Select a file"), carpeta);
    if (fichero.isEmpty())
        return;
    m_vinculo->setText(QDir::toNativeSeparators(fichero));
    // The chosen file's folder is remembered in the settings for the next search.
    o.DirFicheros = QFileInfo(fichero).absolutePath();
}

void TFormEditarBdPpal::Ejecutar_Vinculo()
{
    const QString vinculo = m_vinculo->text().trimmed();
    if (!vinculo.isEmpty())
        Abrir_Vinculo(vinculo);
}

void TFormEditarBdPpal::Al_Cargar_Imagen(const QString &fichero)
{
    // The path is written only when the setting asks for it and the entry is being edited.
    if (!Opciones().GuardarPathImgDiario || !En_Edicion(Vivo()))
        return;
    const QString ruta = QDir::toNativeSeparators(QFileInfo(fichero).absoluteFilePath());
    const QString vinculo = m_vinculo->text().trimmed();
    // Paths are compared in native form, so loading the file that is already linked changes
    // nothing.
    if (vinculo == ruta)
        return;
    if (!vinculo.isEmpty()) {
        tCampo *campo = Vivo()->Buscar_Campo(QStringLiteral("mVinculo"));
        const QString etiqueta = campo ? campo->etiqueta() : QStringLiteral("mVinculo");
        // A link that is already filled is replaced only after the user confirms.
        if (!Confirmar(QString(), QStringLiteral("The field \"%1\" is not empty.\r\rDo you want to assign the image file name to that field?").arg(etiqueta)))
            return;
    }
    m_vinculo->setText(ruta);
}

} // namespace vandolin

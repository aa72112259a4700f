#pragma once
// Answers the password dialogs that open from now on, one answer each: a text is typed and
// accepted, an empty answer (std::nullopt) presses Cancel. The titles of the dialogs answered are
// kept in order.

#include "security/Password.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>
#include <optional>

namespace pruebas {

struct RespuestasPassword
{
    std::deque<std::optional<QString>> respuestas;
    QStringList titulos;
    QTimer vigia;

    explicit RespuestasPassword(std::deque<std::optional<QString>> r) : respuestas(std::move(r))
    {
        QObject::connect(&vigia, &QTimer::timeout, [this] { responder(); });
        vigia.start(5);
    }

    void responder()
    {
        auto *dialogo = qobject_cast<vandolin::TFormPassword *>(QApplication::activeModalWidget());
        if (!dialogo || !dialogo->isVisible() || respuestas.empty())
            return;
        titulos << dialogo->windowTitle();
        const std::optional<QString> r = respuestas.front();
        respuestas.pop_front();
        if (!r) {
            QTest::mouseClick(dialogo->BtnCancelar, Qt::LeftButton);
            return;
        }
        dialogo->EdtPassword->clear();
        QTest::keyClicks(dialogo->EdtPassword, *r);
        QTest::mouseClick(dialogo->BtnAceptar, Qt::LeftButton);
    }
};

} // namespace pruebas

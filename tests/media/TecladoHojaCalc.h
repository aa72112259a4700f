#pragma once
// Typing into the cells of a spreadsheet table, as the user does: the first key opens the
// cell's editor, the rest go into it and Enter commits.

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace pruebas {

// False when no cell editor opened.
inline bool Teclear_Celda(QTableView *t, int fila, int columna, const QString &texto)
{
    t->setCurrentIndex(t->model()->index(fila, columna));
    QTest::keyClick(t, texto[0].toLatin1()); // the first key opens the cell's editor
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : t->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return false;
    QTest::keyClicks(editor, texto.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace pruebas

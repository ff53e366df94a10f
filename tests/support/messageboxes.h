#pragma once
// The message box a window has open (they open without blocking), for tests that read and dismiss it.
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

inline QMessageBox *ShownMessageBox()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Waits for a message box, dismisses it and gives its text; "(no box)" when none came.
inline QString DismissMessageBox(int timeoutMs = 10000)
{
    if (!QTest::qWaitFor([] { return ShownMessageBox() != nullptr; }, timeoutMs))
        return QStringLiteral("(no box)");
    QMessageBox *box = ShownMessageBox();
    const QString text = box->text();
    box->done(0);
    return text;
}

inline void DismissAllMessageBoxes()
{
    while (QMessageBox *box = ShownMessageBox())
        box->done(0);
}

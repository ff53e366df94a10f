#pragma once
// The message box a window has open (they open without blocking), for tests that read and dismiss
// it, and the other windows shown.
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

// The top-level window of class Window shown (a dialog, a box), or nullptr.
template<class Window> Window *ShownWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *shown = qobject_cast<Window *>(window); shown && shown->isVisible())
            return shown;
    }
    return nullptr;
}

inline QMessageBox *ShownMessageBox()
{
    return ShownWindow<QMessageBox>();
}

// The message box shown with that title.
inline QMessageBox *ShownMessageBox(const QString &title)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *box = qobject_cast<QMessageBox *>(window);
            box && box->isVisible() && box->windowTitle() == title)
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

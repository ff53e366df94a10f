#pragma once
// The windows the application object opens at start: the program's client with its main window at
// its stored geometry, and notices that do not block.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "program/app.h"

class Client;
class MainWindow;
class ErrorReportDialogs;

class AppShell : public QObject, public AppWindows
{
public:
    AppShell();
    ~AppShell() override;

    // The desktop id and the application icon: windows, notifications and the launcher badge are
    // matched to the installed BrelvoClient.desktop and its icon. Called once, before any window.
    static void SetDesktopIdentity();

    void OpenMainWindow() override;
    // Opens over the window the operator is using; one given before the main window is shown waits
    // for it and opens over it, never under it.
    void ShowNotice(const QString &title, const QString &text) override;

    MainWindow *Window() const { return m_window.get(); }
    std::shared_ptr<ErrorReportDialogs> ErrorDialogs() const { return m_errorDialogs; }

private:
    // Made with the window, and declared first: it outlives the window that reaches it.
    std::unique_ptr<Client> m_client;
    std::unique_ptr<MainWindow> m_window;
    std::shared_ptr<ErrorReportDialogs> m_errorDialogs;
    struct Notice
    {
        QString title;
        QString text;
    };
    QList<Notice> m_waitingNotices;
};

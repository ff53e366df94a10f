#pragma once
// The application object: the order in which the program comes up, what happens when it quits,
// and the boundary that turns any failure into an error report before it can reach the event loop.
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <exception>
#include <memory>

#include "program/errorreport.h"

class CredentialStore;

// What the application needs of the windows at start (ui implements it; tests fake it).
class AppWindows
{
public:
    virtual ~AppWindows() = default;
    // Creates the main window (it reads Globals as it opens), sets its Top, Left, Height and Width
    // from Globals, calls SetupWindow and SizeWindow, and shows it.
    virtual void OpenMainWindow() = 0;
    // A notice that does not block the event loop.
    virtual void ShowNotice(const QString &title, const QString &text) = 0;
};

class App
{
public:
    App(AppWindows *windows, std::shared_ptr<CredentialStore> credentials);
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    // "$XDG_DATA_HOME/BrelvoClient" (by default ~/.local/share/BrelvoClient).
    static QString SettingsFolderPath();

    // The start order: program-wide objects, settings folder, settings, auto-quit, main window.
    // The key pair is made afterwards on a worker thread; nothing waits for it.
    void Event_Open();
    // Saves the settings (the main window has stored its geometry by then). Runs once.
    void Event_Close();

    // Reports an error that reached the top: the origin is the second entry of the call stack when
    // there is one. Never throws; always true (the program goes on).
    static bool Event_UnhandledException(const RuntimeError *error, const QStringList &stack) noexcept;
    // The same for a C++ exception caught at a boundary named where.
    static void ReportException(const QString &where, std::exception_ptr error) noexcept;

    // Runs f and reports whatever it throws; true when f ran to its end.
    template<class F> static bool Guard(const QString &where, F &&f) noexcept
    {
        try {
            f();
            return true;
        } catch (...) {
            ReportException(where, std::current_exception());
            return false;
        }
    }

private:
    AppWindows *m_windows;
    std::shared_ptr<CredentialStore> m_credentials;
    bool closed = false;
    bool passwordNoticeShown = false;
    bool settingsNoticeShown = false;
    // The thread making the key pair, until it is done.
    QPointer<QThread> m_keyWorker;
};

#pragma once
// The preferences window: six pages picked by the toggle buttons of its toolbar, no OK or Cancel.
// Opening loads every page from the settings; closing has every page write back what the operator
// changed, saves the settings file and, when a login setting changed while connected, reconnects.
#include <QWidget>
#include <functional>

class QAction;
class QStackedWidget;
class QToolBar;
class PreferencesConnectionPage;
class PreferencesDefaultsPage;
class PreferencesEmailSendingPage;
class PreferencesNotificationsPage;
class PreferencesOptionsPage;
class PreferencesResponsesPage;

class WindowPreferences : public QWidget
{
    Q_OBJECT
public:
    // What the window needs of the session and the main window.
    struct Neighbours
    {
        // True when the login dialog's last answer was Cancel: the program is ending and nothing
        // of the window is saved.
        std::function<bool()> loginCancelled;
        // True while the main window shuts down: saved, but no reconnection.
        std::function<bool()> shuttingDown;
        // Ends the session and arms the start timer, which connects again with the saved settings.
        std::function<void()> reconnect;
        // The operator's own canned responses were edited (they change in place, at once).
        std::function<void()> responsesChanged;
    };

    // Shows the one window in front of parent: an open one is only raised (edits kept), otherwise a
    // new one is made, loaded from the settings, on the Connection page.
    static WindowPreferences *ShowWithin(QWidget *parent, Neighbours neighbours);
    // The open window, or nullptr; never creates one.
    static WindowPreferences *Existing();
    ~WindowPreferences() override;

    // Shows a message titled with the application's name, not blocking.
    void ShowMessage(const QString &message);
    // Replaces how messages are shown; tests record them.
    void SetShowMessage(std::function<void(const QString &message)> show);

    void ToolbarPrefs_Action(QAction *item);
    void EnableMenus();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WindowPreferences(QWidget *parent, Neighbours neighbours);
    void Event_Open();
    void Event_Close();
    void ShowMessageBox(const QString &message);

    QToolBar *m_toolbarPrefs;
    QStackedWidget *m_pagePanel;
    PreferencesConnectionPage *m_connection;
    PreferencesDefaultsPage *m_defaults;
    PreferencesOptionsPage *m_options;
    PreferencesNotificationsPage *m_notifications;
    PreferencesResponsesPage *m_responses;
    PreferencesEmailSendingPage *m_emailSending;

    std::function<void(const QString &)> m_showMessage;
    Neighbours m_neighbours;
    bool m_closed = false;
};

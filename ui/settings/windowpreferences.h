#pragma once
// The preferences window: six pages picked by the toggle buttons of its toolbar, no OK or Cancel.
// Opening copies the settings into the controls; closing writes back what the operator changed,
// saves the settings file and, when a login setting changed while connected, reconnects. The
// Responses page edits the operator's own canned responses in place (Globals.MyCannedResponses).
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolBar;
class QTreeWidget;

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
    };

    // Shows the one window in front of parent: an open one is only raised (edits kept), otherwise a
    // new one is made, loaded from the settings, on the Connection page.
    static WindowPreferences *ShowWithin(QWidget *parent, Neighbours neighbours);
    // The open window, or nullptr; never creates one.
    static WindowPreferences *Existing();
    ~WindowPreferences() override;

    // Shows a message titled with the application's name, not blocking; tests record.
    std::function<void(const QString &message)> ShowMessage;

    // ---- Toolbar and pages
    void ToolbarPrefs_Action(QAction *item);
    void EnableMenus();
    QToolBar *ToolbarPrefs;
    QStackedWidget *PagePanel1;

    // ---- Connection
    QLabel *lblServerName;
    QLineEdit *txtServerName;
    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QLineEdit *txtAuthString;
    QCheckBox *chkSSL;
    QLineEdit *txtName;
    QLineEdit *txtDepartment;
    QComboBox *cmboLang;
    // ---- Defaults
    QPlainTextEdit *txtnewChat;
    QPlainTextEdit *txtTransfers;
    // ---- Options
    QCheckBox *chkAutoBusy;
    QComboBox *cmboVisitors;
    QCheckBox *chkAutoAway;
    QComboBox *cmboMinutes;
    QCheckBox *chkRequirePassword;
    QComboBox *cmboInitialStatus;
    QCheckBox *chkDebugMode;
    // ---- Notifications
    QCheckBox *chkNotificationsNew;
    QCheckBox *chkNotificationsChat;
    QCheckBox *chkNotificationsChat30;
    // ---- Responses
    QListWidget *listSubjects;
    QListWidget *listResponses;
    QPushButton *btnAddSubject;
    QPushButton *btnDeleteSubject;
    QPushButton *btnAddResponse;
    QPushButton *btnDeleteResponse;
    void listSubjects_Change();
    void listSubjects_DoubleClick();
    void listResponses_DoubleClick();
    void btnAddSubject_Action();
    void btnDeleteSubject_Action();
    void btnAddResponse_Action();
    void btnDeleteResponse_Action();
    void FillCannedList();
    void FillResponseList(int position);
    // ---- Email Sending, error reports, trusted certificates
    QLineEdit *txtSMTPServer;
    QLineEdit *txtSMTPPort;
    QLineEdit *txtSMTPUser;
    QLineEdit *txtSMTPPassword;
    QLineEdit *txtReportFrom;
    QLineEdit *txtReportTo;
    QLineEdit *txtReportServer;
    QLineEdit *txtReportPort;
    QLineEdit *txtReportUser;
    QLineEdit *txtReportPassword;
    QTreeWidget *listPins;
    QPushButton *btnRemovePin;
    void btnRemovePin_Action();

    static constexpr int kGreetingLimit = 500;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WindowPreferences(QWidget *parent, Neighbours neighbours);
    void BuildPages();
    void Event_Open();
    void Event_Close();
    // Asks for a text with the prompt; a refused text reopens the prompt with it.
    void AskText(const QString &label, const QString &initial, bool isSubject,
                 std::function<void(const QString &answer)> then);

    // The controls' contents as loaded, to tell what the operator changed.
    struct Loaded;
    std::unique_ptr<Loaded> loaded;
    Neighbours neighbours;
    bool closed = false;
};

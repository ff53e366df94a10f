#pragma once
// The chats list window: one site's chats of one day, with a toolbar that moves to the day before
// or after, lists missed chats only and opens the selected chat, and a search box that narrows the
// rows. One window for the program, reached through the class: the first use creates it, closing
// destroys it, and the next use (or a reply that arrives for it) creates a fresh one.
#include <QMainWindow>
#include <functional>

#include "model/chatslistday.h"
#include "model/readmarksstore.h"
#include "session/dispatchports.h"

class AnchoredPanel;
class ChatsListModel;
class ChatsListView;
class QFrame;
class QLineEdit;
class QPushButton;
class QTimer;
class toolChatsList;

class WindowChatsList : public QMainWindow, public ChatsListWindow
{
    Q_OBJECT
public:
    // The send routine the window's requests go through.
    using Send = std::function<void(const QString &command)>;

    // The open window; a new one when none is open (its Open event runs then).
    static WindowChatsList *Instance(const Send &send);
    // The open window, or nullptr; never creates one.
    static WindowChatsList *Existing();

    ~WindowChatsList() override;

    // ChatsListWindow
    void SetForSite(const std::shared_ptr<clsSite> &site) override;
    void SetForDate(const QDateTime &date) override;
    void RequestData() override;
    // A reply for a closed window opens a new one and lists the reply in it.
    void ChatsListReceived(const QString &header, const QString &body) override;

    // Empties the grid and gives it the 16 columns.
    void SetupWindow();
    // Takes a "@CHATS" reply: its site and day, and its records.
    void DataReceived(const QString &header, const QString &body);
    // Rebuilds the rows from the reply held, through the filters; toolbar and title.
    void FillGrid();
    // Asks for the selected row's chat and marks it read.
    void RequestChat();

    // Event handlers.
    void ToolbarChatsList_Action(const QString &name);
    void btnSearch_Action();
    void ListChats_DoubleClick();

    const ChatsListDay &Day() const { return m_day; }
    const ReadMarksStore &ReadMarks() const { return m_store; }
    ChatsListModel *Rows() const { return m_model; }
    // How long a request waits for its reply before the window gives up (30 s; tests shorten it).
    static void SetAnswerTimeLimit(int ms);
    static int AnswerTimeLimit();

    toolChatsList *ToolbarChatsList() const { return m_toolbarChatsList; }
    QLineEdit *txtSearch() const { return m_txtSearch; }
    QPushButton *btnSearch() const { return m_btnSearch; }
    ChatsListView *ListChats() const { return m_listChats; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    explicit WindowChatsList(Send send);
    // Opens the read marks; a table that cannot be made is said in a message box.
    void OpenReadDB();
    // Says, once per run, that read marks cannot be stored (a mark was not, or the file could not be
    // opened or made).
    void ReadMarksNotKept();
    void EnableButton(const char *name, bool enabled);
    // Widens the window, as far as its screen has room, until the list shows all its columns
    // without scrolling sideways; never narrows it. Once a window, when it first lists a reply of
    // the server: after that its width is the operator's.
    void RoomForColumns();
    bool m_roomForColumnsTaken = false;
    // No reply came in time: the day buttons come back and the title says so.
    void NoAnswer();
    QTimer *m_answerTimer;
    bool m_noAnswer = false;
    // The read marks' file could be neither opened nor made: no mark of this window is kept.
    bool m_marksUnopened = false;

    Send m_send;
    ChatsListDay m_day;
    ReadMarksStore m_store;
    ChatsListModel *m_model;
    AnchoredPanel *m_content;
    toolChatsList *m_toolbarChatsList;
    QLineEdit *m_txtSearch;
    QPushButton *m_btnSearch;
    QFrame *m_separator1;
    ChatsListView *m_listChats;
};

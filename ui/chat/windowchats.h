#pragma once
// The chat window: the one window in which the operator holds every chat that he has taken or
// monitors. The list of his chats on the left, the current chat's conversation with its status
// strip and input box in the middle, the visitor's visit detail on the right.
//
// There is at most one. Only the paths that open a chat create it (Open); everything else acts
// only while Instance() is set, which is exactly while Globals.ChatWindowActive holds. Closing it
// deletes it; the next opening builds a fresh window with no current chat.
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

#include "model/visitors.h"

class ChatCoordination;
class MainChatsList;
class ChatInput;
class ChatsList;
class HtmlView;
class QFrame;
class QLabel;
class clsChattingVisitor;

class WindowChats : public QMainWindow, public ChatVisitDetailListener
{
    Q_OBJECT
public:
    // What the window needs of the main window. Set once when the main window is made.
    struct Neighbours
    {
        // The session's send routine.
        std::function<void(const QString &command)> send;
        // The main window's closing of every chat, and its chats list.
        ChatCoordination *mainChats = nullptr;
        MainChatsList *mainChatsList = nullptr;
    };
    static void SetNeighbours(Neighbours neighbours);

    // The open window, or nullptr. Never creates one.
    static WindowChats *Instance();
    // The open window; made and shown when there is none.
    static WindowChats &Open();

    ~WindowChats() override;

    // The chat the window shows; null before the first one. The same object as the list's entry,
    // so that "the same chat" is the same pointer.
    std::shared_ptr<clsChattingVisitor> CurrentChat;
    bool CobrowseActive = false;
    bool CannedResponsesActive = false;

    // ---- Opening and showing a chat
    // Opens CurrentChat, which the caller has set: selects its row, puts the greeting into an empty
    // draft, asks the server for what it has not yet answered, shows the chat.
    void StartChat();
    // Shows CurrentChat in every pane; nothing without one.
    void FillCurrentChat();
    // Shows the newest line of CurrentChat (the whole page is rebuilt).
    void AddNewLine();
    void AddChatLine(int line);
    // The visitor has ended the chat: it stays listed as closed until the operator leaves it.
    void EndChat(const std::shared_ptr<clsChattingVisitor> &chat);
    // What the visitor is typing, shown in the conversation without reloading it; current chat only.
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat);
    // The chat's visit detail arrived or changed; shown when it is the current chat.
    void VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat) override;

    // ---- The chats list
    void UpdateChatsList();
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat);
    // The first row whose tag equals the UID (letter case ignored); -1 when none.
    int ListChatIndex(const QString &chatUID) const;

    // ---- Layout
    void SizeWindow();
    void SetupWindow();

    // ---- Controls (content coordinates)
    QWidget *Content = nullptr;
    HtmlView *HTMLChat = nullptr;
    ChatInput *txtChat = nullptr;
    HtmlView *HTMLVisitDetail = nullptr;
    QFrame *SeparatorTop = nullptr;
    QFrame *SeparatorTree = nullptr;
    QFrame *SeparatorVisitDetail = nullptr;
    QFrame *RectChatTop = nullptr;
    QLabel *lblStatus = nullptr;
    QFrame *ToolbarSeparator = nullptr;
    QFrame *FillChats = nullptr;
    ChatsList *ListChats = nullptr;
    QLabel *lblChats = nullptr;
    QFrame *FillTop = nullptr;
    // Ticks every 2 seconds for the whole life of the window.
    QTimer TypingTimer;

    // The user agent the visit-detail pane sends to web servers.
    static QString VisitPaneUserAgent();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    WindowChats();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    void ListChats_Change();
    void txtChat_TextChange();
    void Send(const QString &command);
};

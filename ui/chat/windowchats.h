#pragma once
// The chat window: the one window in which the operator holds every chat that he has taken or
// monitors. The list of his chats on the left, the current chat's conversation with its status
// strip and input box in the middle, the visitor's visit detail on the right.
//
// There is at most one. Only the paths that open a chat create it (Open); everything else acts
// only while Instance() is set, which is exactly while Globals.ChatWindowActive holds. Closing it
// deletes it; the next opening builds a fresh window with no current chat.
#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

#include "model/visitors.h"
#include "session/sessionports.h"
#include "session/webservices.h"
#include "ui/canned/suggestedcannedport.h"
#include "ui/canned/suggestionshost.h"
#include "ui/chat/chatwindow.h"

class MainChatsList;
class ChatInput;
class ChatsList;
class HtmlView;
class QFrame;
class Translator;
class QLabel;
class QMenu;
class QMenuBar;
class toolChat;
class clsChattingVisitor;

class WindowChats : public QMainWindow,
                    public ChatVisitDetailListener,
                    public ChatWindow,
                    public SuggestionsHost
{
    Q_OBJECT
public:
    // What the window needs of the main window. Set once when the main window is made.
    struct Neighbours
    {
        // The session's send routine; true when it wrote the command to a connected server.
        std::function<bool(const QString &command)> send;
        // Ends every chat without asking (the window's close leaves them all), and the main
        // window's chats list.
        std::function<void(bool close)> closeAllChats;
        MainChatsList *mainChatsList = nullptr;
        // nullptr: nothing is translated.
        Translator *translator = nullptr;
        // The automatic busy status let go once the operator holds fewer chats than its number.
        std::function<void()> releaseAutoBusy;
        // The document-store upload of the Send File sheet (WebServices::DocumentWrite); empty: fails.
        std::function<void(const QString &fileName, const QByteArray &contents,
                           std::function<void(const WebServices::DocumentWriteResult &)> done)>
            writeDocument;
    };
    static void SetNeighbours(Neighbours neighbours);

    // How the main window and the session reach the window: the source of ChatWindows, the
    // session's ChatWindowControl, and the suggestions' refresh. It holds nothing of its own, so it
    // outlives every window.
    class Port : public ChatWindowSource, public ChatWindowControl, public SuggestedCannedWindow
    {
    public:
        // The open window's suggestions follow its chat.
        void Fill() override;
        ChatWindow *Existing() override;
        ChatWindow &Open() override;
        bool IsChatWindowOpen() const override;
        // The session calls it after it has replaced the chats: the close handling finds nothing to
        // leave, so nothing is sent.
        void CloseChatWindow() override;
    };
    static Port &ThePort();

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
    void StartChat() override;
    // Shows CurrentChat in every pane; nothing without one.
    void FillCurrentChat() override;
    // Shows the newest line of CurrentChat (the whole page is rebuilt).
    void AddNewLine() override;
    void AddChatLine(int line);
    // The visitor has ended the chat: it stays listed as closed until the operator leaves it.
    void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // What the visitor is typing, shown in the conversation without reloading it; current chat only.
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // The chat's visit detail arrived or changed; shown when it is the current chat.
    void VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat) override;

    // ---- What the main window asks (ChatWindow)
    std::shared_ptr<clsChattingVisitor> GetCurrentChat() const override { return CurrentChat; }
    // The chat left hears that the operator stopped typing there before the other is shown.
    void SetCurrentChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    bool GetCannedResponsesActive() const override { return CannedResponsesActive; }
    void Show() override;
    void LeaveChat() override { LeaveChat(false); }
    void Close() override { close(); }

    // ---- The chats list
    void UpdateChatsList() override;
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // True while the chat is in the chats model (a sheet or a translation answers after it may
    // have gone).
    static bool StillListed(const std::shared_ptr<clsChattingVisitor> &chat);
    // The first row whose tag equals the UID (letter case ignored); -1 when none.
    int ListChatIndex(const QString &chatUID) const;

    // ---- Leaving and closing, links and the visit pane (chatleaving.cpp)
    // Leaves (or with close, closes) the current chat; the wrap-up rule and the confirmation may
    // stop it. The window closes when the operator holds no live chat of his own any more.
    void LeaveChat(bool close);
    // The conversation's links: wrap-up choices, web and mail addresses. True: not loaded.
    bool HTMLChat_CancelLoad(const QString &address);
    // The visit pane's links: in the pane while co-browsing, else outside. True: not loaded.
    bool HTMLVisitDetail_CancelLoad(const QString &address);
    // The visitor's current page in the pane.
    void ShowCurrentPage();
    // The address of the chat's visitor's current page; empty without a site.
    static QString CurrentPageAddress(const clsChattingVisitor &chat);

    // ---- Menu bar and commands (chatactions.cpp)
    // Runs the command a menu item or toolbar button names (letter case ignored) on the current
    // chat; an unknown name does nothing.
    void ProcessMenuAction(const QString &name);
    // Enables the chat commands for the kind of the current chat; also before a menu opens.
    void EnableMenus();
    // Blocks the current chat's visitor after a confirmation and closes the chat at once.
    void BlockVisitor();
    void RequestMonitoring();
    // The push-page sheet for the current chat.
    void PushPage();
    // Prints the conversation view after the print dialog.
    void PrintChat();
    // The menu bar's item, or the toolbar's button, of that name; nullptr when none.
    QAction *MenuItem(const QString &name) const;
    QAction *ToolButton(const QString &name) const;
    QMenuBar *MenuBarChat = nullptr;
    toolChat *ToolbarChat = nullptr;
    // Once, when the toolbar exists: the transfer and canned-response menus as of this moment.
    void ToolbarChat_Open();
    // A toolbar click: the button's name goes to the command table.
    void ToolbarChat_Action(const QString &name);

    // ---- Sending and typing (chatsending.cpp)
    // Return in the input: sends the current chat's draft.
    void SendText();
    // The draft's placeholders replaced for the chat, the date and time read once as now.
    static QString TextReplacements(const QString &text, const clsChattingVisitor &chat,
                                    const QDateTime &now);
    // A page name found in the text becomes a page of the chat's domain.
    static QString CompleteLink(const QString &link, const QString &domain);
    // A key that does not send: the operator types in the current chat.
    void txtChat_Typed();
    // The typing timer's tick: a pause of more than 2 seconds ends the typing.
    void TypingTimer_Action();
    // Tells the server whether the operator types in the current chat.
    void SendOperatorTypingStatus();
    // The clock of typing and of %DATE%/%TIME%; an empty function restores the system clock.
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

    // ---- Transfer, canned responses, previous chats, uploaded files (chatmenus.cpp)
    // Both transfer menus, from the operators list of this moment: the toolbar's drop-down
    // (TransferDropDown) and the menu bar's "Transfer Chat" (TransferTopMenu).
    void CreateTransferMenu();
    // "Canned Responses" and "My Canned Responses", each from a collection that has subjects.
    void CreateCannedResponseMenu();
    // Hands the current chat on: target is an operator's connection, "D" (caption is the department)
    // or "All"; then the chat is left.
    void TransferChat(const QString &target, const QString &caption);
    // "Previous Chats" from the current chat's stored answer; none until it arrived, none for a
    // chat between operators.
    void FillPreviousChatsMenu() override;
    // A file the server has stored: after the "Send File" question, sent in the chat uploading it.
    void UploadComplete(const QString &fileName, bool skipConfirmation) override;
    // The Send File sheet on the current chat; nothing without one.
    void ShowSendFile();
    // The menu bar's top menu of that object name; nullptr when none.
    QMenu *TopMenu(const QString &name) const;
    QMenu *TransferDropDown = nullptr;
    QMenu *TransferTopMenu = nullptr;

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

    // ---- What the suggestions beside the window need of it
    QWidget *SuggestionsAnchor() override { return this; }
    QPlainTextEdit *SuggestionsInput() override;
    std::shared_ptr<clsChattingVisitor> SuggestionsChat() const override { return CurrentChat; }
    bool SuggestionsWanted() const override { return CannedResponsesActive; }
    void SetSuggestionsWanted(bool wanted) override { CannedResponsesActive = wanted; }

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
    // The sheet saying a chat marked translated goes untranslated: no service is set up.
    void TellTranslationUnavailable(const std::shared_ptr<clsChattingVisitor> &chat);
    // Sends the stop for the current chat when the operator was typing there.
    void StopTyping();
    void txtChat_TextChange();
    // Through the send routine; false when nothing was written.
    bool Send(const QString &command);

    // The steps of a send, each on the chat captured when Return was pressed.
    void SendLink(const std::shared_ptr<clsChattingVisitor> &chat, const QString &link,
                  std::function<void(bool goOn)> done);
    bool PushLink(const std::shared_ptr<clsChattingVisitor> &chat, const QString &link);
    void SendLines(const std::shared_ptr<clsChattingVisitor> &chat, QString text);
    void SendTextCommand(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text);
    void NotConnected();
    static Translator *CurrentTranslator();
    static const Neighbours &Wiring();
    // Steps after the confirmation, on the chat it named.
    void FinishLeaving(const std::shared_ptr<clsChattingVisitor> &chat, bool closing);
    void ChooseWrapUp(const QString &value, bool hyperlink);
    void ListChats_ContextMenu(const QPoint &at);
    void CreateMenuBar();
    void EditAction(const QString &name);
    void FinishBlocking(const std::shared_ptr<clsChattingVisitor> &chat);

    // A send waits for its sheet or translation.
    bool m_sending = false;
};

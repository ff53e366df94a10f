#pragma once
// The chat window: the one window in which the operator holds every chat that he has taken or
// monitors. The list of his chats on the left, the current chat's conversation with its status
// strip and input box in the middle, the visitor's visit detail on the right.
//
// There is at most one. Only a ChatWindowPort opens it; everything else acts only while Instance()
// is set, which is exactly while Globals.ChatWindowActive holds. Closing it deletes it; the next
// opening builds a fresh window with no current chat. It shows and lists chats; the rest is done by
// its parts: the commands of its menus and toolbar (ChatCommands), sending and typing
// (ChatSending), leaving and closing chats (ChatLeaving), the links of its views (ChatLinks), the
// run-time menus (ChatMenus), the files sent to visitors (ChatFiles), the preparation of a chat
// before it is shown (ChatPreparation) and the line naming the chats that wait (WaitingLine).
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "model/visitors.h"
#include "ui/canned/suggestionshost.h"
#include "ui/chat/chatlook.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/chatwindow.h"

class ChatCommands;
class ChatFiles;
class ChatInput;
class ChatLeaving;
class ChatLinks;
class ChatMenus;
class ChatPreparation;
class ChatSending;
class ChatsList;
class ConversationPage;
class HtmlView;
class QFrame;
class QIcon;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class toolChat;
class WaitingLine;
class clsChattingVisitor;

class WindowChats : public QMainWindow, public ChatWindow, public SuggestionsHost
{
    Q_OBJECT
public:
    using Neighbours = ChatWindowNeighbours;

    // Made by a ChatWindowPort, which shares its neighbours with the window.
    explicit WindowChats(std::shared_ptr<const ChatWindowNeighbours> neighbours);
    ~WindowChats() override;

    // The open window, or nullptr. Never creates one.
    static WindowChats *Instance();

    // ---- Opening and showing a chat (ChatWindow)
    // Opens the current chat, which the caller has set: selects its row, prepares it
    // (ChatPreparation) and shows it. A chat that came by itself while another is shown is
    // prepared the same way and only listed: the chat shown changes only by the operator's act.
    void StartChat() override;
    // Shows the current chat in every pane; nothing without one.
    void FillCurrentChat() override;
    // Shows the current chat's lines that its page does not hold yet, appended to the page shown
    // (the page is made again only when it no longer matches the chat).
    void AddNewLine() override;
    // The visitor has ended the chat: it stays listed as closed until the operator leaves it.
    void EndChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // What the visitor is typing, shown in the conversation without reloading it; current chat only.
    void PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // The chat's visit detail arrived or changed; shown when it is the current chat.
    void VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // The chat the window shows; null before the first one. The same object as the list's entry,
    // so that "the same chat" is the same pointer.
    std::shared_ptr<clsChattingVisitor> GetCurrentChat() const override { return m_currentChat; }
    // Asked for by the operator, or coming by itself while no chat is shown, chat is current from now
    // on; the chat left hears that he stopped typing there, and keeps its draft. A chat that came by
    // itself while another is shown is listed by the next StartChat instead.
    void SetCurrentChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how) override;
    bool GetCannedResponsesActive() const override { return m_cannedResponsesActive; }
    // Brings the window up; with the keyboard only when the operator asked for it.
    void Show(ChatOpening how) override;
    void LeaveChat() override { LeaveChat(false); }
    void Close() override { close(); }
    // "Previous Chats" from the current chat's stored answer.
    void FillPreviousChatsMenu() override;
    // A file the server has stored: after the "Send File" question, sent in the chat uploading it.
    void UploadComplete(const QString &fileName, bool skipConfirmation) override;

    // ---- The chats list
    void UpdateChatsList() override;
    void UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // True while the chat is in the chats model (a sheet or a translation answers after it may
    // have gone).
    static bool StillListed(const std::shared_ptr<clsChattingVisitor> &chat);
    // The first row whose tag equals the UID (letter case ignored); -1 when none.
    int ListChatIndex(const QString &chatUID) const;
    // The chat can take the operator's line: it is still his (clsChattingVisitors::StillHis).
    static bool TakesLines(const std::shared_ptr<clsChattingVisitor> &chat);

    // ---- What the parts ask of the window
    // Leaves (or with close, closes) the current chat; the wrap-up rule and the confirmation may
    // stop it. The window closes when the operator holds no live chat of his own any more.
    void LeaveChat(bool close);
    // Makes chat the current one as the operator's choice: the chat left hears that he stopped
    // typing there; selects its row and shows it.
    void ShowChat(const std::shared_ptr<clsChattingVisitor> &chat);
    // The current chat left behind (it has been left or closed); nothing else changes.
    void ForgetCurrentChat() { m_currentChat.reset(); }
    // A line of his went out in chat (text, a pushed page, a file): shown when it is the chat shown,
    // and his answer, so the chat waits for him no more.
    void LineWentOut(const std::shared_ptr<clsChattingVisitor> &chat);
    // While a translation is asked for, the input keeps the text being translated.
    void SetInputBusy(bool busy);
    // The sheet saying a command did not reach the server; the text stays in the input box.
    void TellNotConnected();
    // Enables the chat commands for the kind of the current chat; also before a menu opens.
    void EnableMenus();
    // Co-browsing: the visit pane follows the visitor's site.
    bool CobrowseActive() const { return m_cobrowseActive; }
    void SetCobrowseActive(bool active) { m_cobrowseActive = active; }
    // The menu bar's item, the toolbar's button, or the menu bar's top menu of that name; nullptr
    // when none.
    QAction *MenuItem(const QString &name) const;
    QAction *ToolButton(const QString &name) const;
    QMenu *TopMenu(const QString &name) const;

    // ---- The parts
    ChatCommands &Commands() const { return *m_commands; }
    ChatSending &Sending() const { return *m_sending; }
    ChatLeaving &Leaving() const { return *m_leaving; }
    ChatLinks &Links() const { return *m_links; }
    ChatMenus &Menus() const { return *m_menus; }
    ChatFiles &Files() const { return *m_files; }
    WaitingLine &Waiting() const { return *m_waiting; }

    // ---- Controls (content coordinates), by their object names
    QMenuBar *MenuBarChat() const { return m_menuBarChat; }
    toolChat *ToolbarChat() const { return m_toolbarChat; }
    QWidget *Content() const { return m_content; }
    HtmlView *HTMLChat() const { return m_htmlChat; }
    ConversationPage &Conversation() const { return *m_conversation; }
    ChatInput *txtChat() const { return m_txtChat; }
    HtmlView *HTMLVisitDetail() const { return m_htmlVisitDetail; }
    QFrame *SeparatorVisitDetail() const { return m_separatorVisitDetail; }
    QFrame *RectChatTop() const { return m_rectChatTop; }
    QLabel *lblStatus() const { return m_lblStatus; }
    ChatsList *ListChats() const { return m_listChats; }
    QLabel *lblChats() const { return m_lblChats; }
    // The line above the conversation that names the chats waiting for the operator, other than the
    // chat shown (WaitingLine); hidden when none.
    QFrame *WaitingBar() const;
    QLabel *lblWaiting() const;
    QPushButton *btnShowWaiting() const;
    // Ticks every 2 seconds for the whole life of the window.
    const QTimer &TypingTimer() const { return m_typingTimer; }

    // ---- Layout
    void SizeWindow();
    void SetupWindow();

    // ---- What the suggestions beside the window need of it
    QWidget *SuggestionsAnchor() override { return this; }
    QPlainTextEdit *SuggestionsInput() override;
    std::shared_ptr<clsChattingVisitor> SuggestionsChat() const override { return m_currentChat; }
    bool SuggestionsWanted() const override { return m_cannedResponsesActive; }
    WebServices *SuggestionsServices() const override;
    void SetSuggestionsWanted(bool wanted) override { m_cannedResponsesActive = wanted; }

    // The user agent the visit-detail pane sends to web servers.
    static QString VisitPaneUserAgent();

protected:
    void closeEvent(QCloseEvent *event) override;
    // A palette change of the desktop gives the window its colours anew.
    bool event(QEvent *event) override;

private:
    void CreateControls();
    // The window's colours for the desktop's palette (ChatLook), given again when it changes.
    void ApplyColours();
    void Event_Open();
    void Event_Close();
    void ListChats_Change();
    // The sheet saying a chat marked translated goes untranslated: no service is set up.
    void TellTranslationUnavailable(const std::shared_ptr<clsChattingVisitor> &chat);
    void txtChat_TextChange();
    // The one way the chat shown changes to another: the chat left hears that the operator stopped
    // typing there (LeaveShownChat), and the waiting line follows.
    void ChangeShownChat(const std::shared_ptr<clsChattingVisitor> &chat);
    // Every change of the chat shown: the chat left hears that the operator stopped typing there.
    void LeaveShownChat();
    // Shows chat as the current one, selected, with the input's keyboard.
    void ShowAsCurrent(const std::shared_ptr<clsChattingVisitor> &chat);
    // His line went out in chat: it waits for him no more.
    void Answered(const std::shared_ptr<clsChattingVisitor> &chat);
    // A chat began or stopped waiting for him: the line above the conversation, the title and the
    // main window's chats list follow.
    void WaitingChanged();
    // The window showed the chat: a monitoring or an operator chat has been looked at.
    void Seen(const std::shared_ptr<clsChattingVisitor> &chat);
    // The main window's chats list shows the marks as they are now.
    void MainListMarksChanged();
    // The input of a chat that can take no line: read-only, empty, saying why; it keeps the keyboard,
    // and what he types there goes nowhere.
    void ShowInputClosed(const clsChattingVisitor &chat);
    // The state picture of a row; a chat waiting for him shows the picture of a chat asking for the
    // operator.
    QIcon RowPictureFor(const clsChattingVisitor &chat) const;
    // Through the send routine; false when nothing was written.
    bool Send(const QString &command);

    std::shared_ptr<const ChatWindowNeighbours> m_neighbours;
    std::shared_ptr<clsChattingVisitor> m_currentChat;
    bool m_cobrowseActive = false;
    bool m_cannedResponsesActive = false;
    // Set by SetCurrentChat for a chat that came by itself while another is shown; the next
    // StartChat lists it.
    std::shared_ptr<clsChattingVisitor> m_openAside;
    // The input is being given a chat's draft: not a change of the operator's.
    bool m_showingDraft = false;
    // A translation is asked for: the input stays as it is until the answer.
    bool m_inputBusy = false;
    bool m_mainListToRefresh = false;
    // The chats waiting for him as the main window's list last heard of them.
    std::vector<const clsChattingVisitor *> m_waitingShown;

    QMenuBar *m_menuBarChat = nullptr;
    toolChat *m_toolbarChat = nullptr;
    QWidget *m_content = nullptr;
    HtmlView *m_htmlChat = nullptr;
    ConversationPage *m_conversation = nullptr; // owned by m_htmlChat
    ChatInput *m_txtChat = nullptr;
    HtmlView *m_htmlVisitDetail = nullptr;
    QFrame *m_separatorTop = nullptr;
    QFrame *m_separatorTree = nullptr;
    QFrame *m_separatorVisitDetail = nullptr;
    QFrame *m_rectChatTop = nullptr;
    QLabel *m_lblStatus = nullptr;
    QFrame *m_toolbarSeparator = nullptr;
    QFrame *m_fillChats = nullptr;
    ChatsList *m_listChats = nullptr;
    QLabel *m_lblChats = nullptr;
    QFrame *m_fillTop = nullptr;
    QTimer m_typingTimer;
    ChatLook m_look;

    std::unique_ptr<ChatSending> m_sending;
    std::unique_ptr<ChatLeaving> m_leaving;
    std::unique_ptr<ChatLinks> m_links;
    std::unique_ptr<ChatMenus> m_menus;
    std::unique_ptr<ChatFiles> m_files;
    std::unique_ptr<ChatPreparation> m_preparation;
    std::unique_ptr<WaitingLine> m_waiting;
    std::unique_ptr<ChatCommands> m_commands;
};

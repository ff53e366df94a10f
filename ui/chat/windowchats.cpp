#include "ui/chat/windowchats.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>
#include <QTimer>
#include <QWebEngineProfile>
#include <vector>

#include "core/htmlescape.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "platform/badge.h"
#include "resources/initresources.h"
#include "session/sessionports.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatcommands.h"
#include "ui/chat/chatcontrols.h"
#include "ui/chat/chatfiles.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatleaving.h"
#include "ui/chat/chatlinks.h"
#include "ui/chat/chatmenus.h"
#include "ui/chat/chatpreparation.h"
#include "ui/chat/chatsending.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chattoolbar.h"
#include "ui/chat/conversationpage.h"
#include "ui/chat/waitingline.h"
#include "ui/common/chatsheets.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"

using ChatControls::Caption;
using ChatControls::Fill;
using ChatControls::Paint;
using ChatControls::Place;

namespace {

WindowChats *theWindow = nullptr;

clsGlobals &G()
{
    return *modGlobals::Globals;
}

// A state picture of the list, opened once.
QIcon Picture(const QString &fileName)
{
    static QHash<QString, QIcon> loaded;
    auto it = loaded.find(fileName);
    if (it == loaded.end())
        it = loaded.insert(fileName, QIcon(QStringLiteral(":/lists/") + fileName));
    return it.value();
}

QIcon VisitorPicture(const clsChat &session)
{
    return Picture(session.IsWaitingForResponse ? QStringLiteral("comment-ok-gray.png")
                                                : QStringLiteral("chat-user_symbol_grey.png"));
}

// The other operator's state picture; none when he is not listed or his status is unknown.
QIcon OperatorPicture(const clsChattingVisitor &chat)
{
    static const char *const byStatus[] = {"online", "busy", "brb", "away"};
    const auto op =
        modGlobals::Operators ? modGlobals::Operators->OperatorFromConnection(chat.Connection) : nullptr;
    if (!op || op->Status < 0 || op->Status > 3)
        return QIcon();
    return Picture(QStringLiteral("employee_man_small_grey-%1.png").arg(QLatin1String(byStatus[op->Status])));
}

std::shared_ptr<clsChattingVisitor> ChatFromUID(const QString &uid)
{
    return modGlobals::ChattingVisitors ? modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid)
                                        : nullptr;
}

// What the rows list: his chats (clsChattingVisitor::IsHis), also those the visitor has ended, which
// stay until he leaves them.
bool Listed(const clsChattingVisitor &chat)
{
    return chat.IsHis(G().MyConnection);
}

// The chat waits for the operator (clsChattingVisitor::WaitsFor): its row stands out.
bool WaitsForMe(const clsChattingVisitor &chat)
{
    return chat.WaitsFor(G().MyConnection);
}

// The area below the toolbar; its size drives the layout.
class ChatsContent : public QWidget
{
public:
    explicit ChatsContent(WindowChats *window)
        : QWidget(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("Content"));
        setAutoFillBackground(true);
        setMinimumSize(400, 300);
        setMaximumSize(32000, 32000);
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_window->SizeWindow(); }

private:
    WindowChats *m_window;
};

} // namespace

WindowChats *WindowChats::Instance()
{
    return theWindow;
}

QString WindowChats::VisitPaneUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (Brelvo)");
}

WindowChats::WindowChats(std::shared_ptr<const ChatWindowNeighbours> neighbours)
    : m_neighbours(std::move(neighbours))
    , m_sending(std::make_unique<ChatSending>(*this, m_neighbours))
    , m_leaving(std::make_unique<ChatLeaving>(*this, m_neighbours))
    , m_links(std::make_unique<ChatLinks>(*this, *m_leaving))
    , m_menus(std::make_unique<ChatMenus>(*this, m_neighbours))
    , m_files(std::make_unique<ChatFiles>(*this, m_neighbours))
    , m_preparation(std::make_unique<ChatPreparation>(*this, m_neighbours))
    , m_commands(std::make_unique<ChatCommands>(*this, m_neighbours))
{
    InitResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WindowChats"));
    setWindowTitle(QStringLiteral("Chats"));
    modGlobals::KeepOnScreen(this);
    CreateControls();
    Event_Open();
    // The one window: the next opening while this one lives finds it.
    theWindow = this;
}

WindowChats::~WindowChats()
{
    if (theWindow == this)
        theWindow = nullptr;
}

void WindowChats::CreateControls()
{
    m_menuBarChat = new QMenuBar(this);
    m_menuBarChat->setObjectName(QStringLiteral("MenuBarChat"));
    m_commands->BuildMenuBar(m_menuBarChat);
    setMenuBar(m_menuBarChat);
    m_toolbarChat = new toolChat(this);
    addToolBar(m_toolbarChat);
    connect(m_toolbarChat, &ItemToolbar::ItemClicked, this,
            [this](const QString &name) { m_commands->RunCommand(name); });
    m_content = new ChatsContent(this);
    setCentralWidget(m_content);

    m_htmlChat = new HtmlView(m_content);
    m_htmlChat->setObjectName(QStringLiteral("HTMLChat"));
    m_htmlChat->SetCancelLoad(
        [this](const QString &address) { return m_links->HTMLChat_CancelLoad(address); });
    m_conversation = new ConversationPage(*m_htmlChat);

    m_txtChat = new ChatInput(m_content);
    m_txtChat->setObjectName(QStringLiteral("txtChat"));
    connect(m_txtChat, &QPlainTextEdit::textChanged, this, &WindowChats::txtChat_TextChange);
    connect(m_txtChat, &ChatInput::SendRequested, this, [this] { m_sending->SendText(); });
    connect(m_txtChat, &ChatInput::Typed, this, [this] { m_sending->Typed(); });

    // Outside pages in the visit pane keep nothing on disk and name the client to the web server.
    QWebEngineProfile *visitProfile = HtmlView::PrivateProfile();
    visitProfile->setHttpUserAgent(VisitPaneUserAgent());
    m_htmlVisitDetail = new HtmlView(m_content, visitProfile);
    m_htmlVisitDetail->setObjectName(QStringLiteral("HTMLVisitDetail"));
    m_htmlVisitDetail->SetCancelLoad(
        [this](const QString &address) { return m_links->HTMLVisitDetail_CancelLoad(address); });

    m_typingTimer.setInterval(2000);
    connect(&m_typingTimer, &QTimer::timeout, this, [this] { m_sending->TypingTimer_Action(); });
    m_typingTimer.start();

    m_separatorTop = Fill(m_content, "SeparatorTop");
    m_separatorTree = Fill(m_content, "SeparatorTree");
    m_separatorVisitDetail = Fill(m_content, "SeparatorVisitDetail");
    // Hovering the line shows the splitter cursor; it does not move.
    m_separatorVisitDetail->setCursor(Qt::SplitHCursor);

    m_rectChatTop = Fill(m_content, "RectChatTop");
    m_lblStatus = Caption(m_rectChatTop, "lblStatus", QStringLiteral("Chatting To"), false);

    m_toolbarSeparator = Fill(m_content, "ToolbarSeparator");
    m_toolbarSeparator->hide();

    m_fillChats = Fill(m_content, "FillChats");
    m_listChats = new ChatsList(m_fillChats);
    m_listChats->setObjectName(QStringLiteral("ListChats"));
    m_listChats->SetTextLook([this](int row) {
        ChatsList::TextLook look{m_look.text, false, QColor()};
        const auto chat = ChatFromUID(m_listChats->RowTag(row));
        if (!chat)
            return look;
        if (chat->ChatSession.IsOtherOperator)
            look.colour = m_look.otherOperator;
        else if (chat->ChatSession.IsMonitoredByMe)
            look.colour = m_look.monitored;
        const bool waits = WaitsForMe(*chat);
        look.bold = row == m_listChats->ListIndex() || waits;
        if (waits)
            look.background = m_look.waiting;
        return look;
    });
    connect(m_listChats, &ChatsList::Change, this, &WindowChats::ListChats_Change);
    m_listChats->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_listChats, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_leaving->ListChats_ContextMenu(at); });
    m_lblChats = Caption(m_fillChats, "lblChats", QStringLiteral("My Chats"), true);

    m_fillTop = Fill(m_content, "FillTop");

    m_waiting = std::make_unique<WaitingLine>(*this, m_content);

    // The input box comes first in the focus order.
    setTabOrder(m_txtChat, m_listChats);
    // The transfer menus follow the operators list from here on; the server's responses stay as
    // they are now.
    m_menus->CreateTransferMenu();
    m_menus->CreateCannedResponseMenu();
}

void WindowChats::Event_Open()
{
    G().ChatWindowActive = true;
    SetupWindow();
    SizeWindow();
    EnableMenus();
    // The content area starts 1122 by 608, whatever the bars above it take.
    const QSize content(1122, 608);
    resize(content);
    layout()->activate();
    resize(content + (size() - m_content->size()));
}

void WindowChats::SetupWindow()
{
    ApplyColours();
    m_listChats->SetupColumns();
    QFont font = m_txtChat->font();
    font.setFamilies({QStringLiteral("Helvetica Neue"), QStringLiteral("Helvetica"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    m_txtChat->setFont(font);
}

void WindowChats::ApplyColours()
{
    const QPalette desktop = QApplication::palette(this);
    m_look = ChatLook::For(desktop);
    // Under a dark desktop the window, its menu bar, toolbar and controls take the desktop's colours,
    // as the main window's bars and the sheets (windows of their own) do. Under a light one the
    // whole window is light grey, its bars too: their texts go dark with it.
    if (modGlobals::IsDark(desktop))
        setPalette(QPalette());
    else
        modGlobals::LightColours(this, m_look.background);
    for (QWidget *line : {m_separatorTop, m_separatorTree, m_separatorVisitDetail, m_toolbarSeparator})
        Paint(line, QPalette::Window, m_look.line);
    Paint(m_rectChatTop, QPalette::Window, m_look.field);
    Paint(m_lblStatus, QPalette::WindowText, modGlobals::Readable(m_look.status, m_look.field));
    Paint(m_lblChats, QPalette::WindowText, modGlobals::Readable(m_look.caption, m_look.background));
    m_waiting->ApplyColours(m_look);
    m_listChats->SetColours({m_look.background, m_look.selected, m_look.line});
    m_txtChat->SetColours(m_look.field, m_look.fieldText, m_look.placeholder);
}

bool WindowChats::event(QEvent *event)
{
    // The desktop's palette changed while the window is open (a theme switched from light to dark).
    if (event->type() == QEvent::ApplicationPaletteChange)
        ApplyColours();
    return QMainWindow::event(event);
}

void WindowChats::SizeWindow()
{
    // The separators stand still: the list and the conversation column keep their widths, the
    // visit pane takes what the window's width leaves; heights follow the locked edges.
    const int W = m_content->width();
    const int H = m_content->height();
    Place(m_fillTop, 0, 0, W, 15);
    Place(m_toolbarSeparator, 0, 0, W, 1);
    Place(m_fillChats, 0, 15, 212, H - 15);
    Place(m_lblChats, 7, 0, 159, 20);
    Place(m_listChats, 7, 26, 212 - 7, H - 42);
    Place(m_separatorTop, 213, 15, W - 212, 1);
    Place(m_separatorTree, 212, 15, 1, H - 14);
    Place(m_separatorVisitDetail, 655, 16, 1, H - 14);
    const int waiting = m_waiting->Height();
    Place(m_waiting->Bar(), 213, 16, 655 - 213, waiting);
    m_waiting->LayOut();
    Place(m_htmlChat, 213, 16 + waiting, 655 - 213, H - 144 - waiting);
    Place(m_rectChatTop, 213, H - 127, 441, 29);
    Place(m_lblStatus, 7, 5, 423, 19);
    Place(m_txtChat, 213, H - 97, 655 - 213, 96);
    // Below 657 wide the pane would have no width: it is hidden until the window widens again.
    const int visitWidth = W - 656;
    m_htmlVisitDetail->setVisible(visitWidth > 0);
    Place(m_htmlVisitDetail, 656, 16, visitWidth, H - 16);
}

void WindowChats::closeEvent(QCloseEvent *event)
{
    Event_Close();
    event->accept();
    // The next reference makes a fresh window.
    if (theWindow == this)
        theWindow = nullptr;
}

void WindowChats::Event_Close()
{
    clsGlobals &g = G();
    if (!g.ChatWindowActive)
        return;
    g.ChatWindowActive = false;
    // The sheets of the window go with it, and so do the suggestions beside it.
    for (QDialog *sheet : findChildren<QDialog *>()) {
        if (sheet->isVisible())
            sheet->close();
    }
    if (WindowSuggestedCanned *suggestions = WindowSuggestedCanned::Existing())
        suggestions->close();
    if (m_neighbours->closeAllChats) {
        m_neighbours->closeAllChats(false);
        if (m_neighbours->refreshMainChatsList)
            m_neighbours->refreshMainChatsList();
    }
    m_cannedResponsesActive = false;
}

bool WindowChats::Send(const QString &command)
{
    return m_neighbours->send && m_neighbours->send(command);
}

void WindowChats::TellNotConnected()
{
    ChatSheets::Ask(this, ChatSheets::Icon::Stop, QStringLiteral("Not Connected"),
                    QStringLiteral("The text was not sent. It is still in the input box."),
                    QStringLiteral("OK"), false, {});
}

void WindowChats::LeaveChat(bool close)
{
    m_leaving->LeaveChat(close);
}

void WindowChats::EnableMenus()
{
    m_commands->EnableMenus();
}

void WindowChats::FillPreviousChatsMenu()
{
    m_menus->FillPreviousChatsMenu();
}

void WindowChats::UploadComplete(const QString &fileName, bool skipConfirmation)
{
    m_files->UploadComplete(fileName, skipConfirmation);
}

QAction *WindowChats::MenuItem(const QString &name) const
{
    return m_menuBarChat ? m_menuBarChat->findChild<QAction *>(name) : nullptr;
}

QAction *WindowChats::ToolButton(const QString &name) const
{
    // Looked up in the toolbar only: its buttons share names with menu items.
    return m_toolbarChat ? m_toolbarChat->findChild<QAction *>(name) : nullptr;
}

QMenu *WindowChats::TopMenu(const QString &name) const
{
    for (QAction *action : menuBar()->actions()) {
        if (action->menu() && action->menu()->objectName() == name)
            return action->menu();
    }
    return nullptr;
}

QPlainTextEdit *WindowChats::SuggestionsInput()
{
    return m_txtChat;
}

// ---- Opening and showing a chat

void WindowChats::StartChat()
{
    // A chat that came by itself while another is shown: prepared like any other and listed beside
    // it, where it waits for the operator, marked and named above the conversation.
    if (const auto aside = std::exchange(m_openAside, nullptr)) {
        m_preparation->Prepare(aside);
        UpdateChatsList();
        return;
    }
    UpdateChatsList();
    const auto chat = m_currentChat;
    if (!chat)
        return;
    const int row = ListChatIndex(chat->ChatSession.ChatUID);
    if (row != -1)
        m_listChats->SetListIndex(row);
    m_preparation->Prepare(chat);
    FillCurrentChat();
    m_preparation->TellIfUntranslated(chat);
    m_txtChat->setFocus();
}

void WindowChats::FillCurrentChat()
{
    const auto chat = m_currentChat;
    if (!chat)
        return;
    Seen(chat);
    // The menu shows the previous chats of the chat shown, not of the one shown before it.
    FillPreviousChatsMenu();
    m_conversation->Show(chat);
    if (chat->VisitDetail) {
        // The visit detail page has no scripts of its own; none may run in it.
        m_htmlVisitDetail->SetPageScripts(false);
        m_htmlVisitDetail->LoadPage(chat->VisitDetail->HTML());
    }
    // The suggestions follow the chat shown.
    if (m_cannedResponsesActive)
        WindowSuggestedCanned::Refresh(*this);
    m_lblStatus->setText(chat->ListFullName());
    EnableMenus();
    if (!TakesLines(chat)) {
        ShowInputClosed(*chat);
        return;
    }
    // The draft put back is no change of the operator's.
    m_showingDraft = true;
    m_txtChat->setPlaceholderText(QString());
    m_txtChat->setReadOnly(m_inputBusy);
    m_txtChat->setPlainText(chat->ChatSession.OperatorTextToSend);
    m_showingDraft = false;
    QTextCursor cursor = m_txtChat->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_txtChat->setTextCursor(cursor);
    m_txtChat->setFocus();
}

void WindowChats::ShowInputClosed(const clsChattingVisitor &chat)
{
    QString why;
    if (chat.ChatSession.IsFinishedByVisitor) {
        why = QStringLiteral("The visitor has left this chat.");
    } else if (chat.TalkingToConnection == 0) {
        why = QStringLiteral("This chat has gone back to the queue. Nothing typed here is sent.");
    } else {
        const QString other = chat.TalkingToOperatorName();
        why = QStringLiteral("This chat is now with %1. Nothing typed here is sent.")
                  .arg(other.isEmpty() ? QStringLiteral("another operator") : other);
    }
    // The chat keeps its draft; the input shows none. It keeps the keyboard: what the operator
    // types on goes nowhere, rather than to whatever would take the keyboard from it.
    m_showingDraft = true;
    m_txtChat->clear();
    m_showingDraft = false;
    m_txtChat->setPlaceholderText(why);
    m_txtChat->setReadOnly(true);
}

void WindowChats::SetInputBusy(bool busy)
{
    m_inputBusy = busy;
    m_txtChat->setReadOnly(busy || !TakesLines(m_currentChat));
}

void WindowChats::AddNewLine()
{
    if (m_currentChat && m_currentChat->ChatSession.ListCount() > 0)
        m_conversation->AddNewLines(m_currentChat);
}

void WindowChats::EndChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    UpdateChatsList();
    // Another chat shown keeps its input as the operator left it.
    if (chat == m_currentChat)
        FillCurrentChat();
}

void WindowChats::PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat || chat != m_currentChat)
        return;
    // The page sets the text as mark-up: escaped for HTML, then handed over as a script string.
    const QString text = HtmlEscape::Text(chat->ChatSession.PreviewMessage);
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    m_htmlChat->ExecuteJavaScript(QStringLiteral("setPreview(") +
                                  QString::fromUtf8(quoted.mid(1, quoted.size() - 2)) + QStringLiteral(");"));
}

void WindowChats::SetCurrentChat(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how)
{
    m_openAside.reset();
    // What the operator is writing belongs to the chat he writes it in: a chat that came by itself
    // never takes the place of the chat shown.
    if (how == ChatOpening::ByItself && chat && m_currentChat && chat != m_currentChat) {
        m_openAside = chat;
        return;
    }
    ChangeShownChat(chat);
}

void WindowChats::ChangeShownChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (chat == m_currentChat)
        return;
    LeaveShownChat();
    m_currentChat = chat;
    // The line above the conversation names the chats waiting beside the one shown now.
    m_waiting->Refresh();
}

void WindowChats::LeaveShownChat()
{
    if (m_currentChat)
        m_sending->StopTyping();
}

bool WindowChats::TakesLines(const std::shared_ptr<clsChattingVisitor> &chat)
{
    const auto &chats = modGlobals::ChattingVisitors;
    return chat && chats && chats->StillHis(*chat, G().MyConnection);
}

void WindowChats::ShowAsCurrent(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // A chat given back after a lost connection waited before this window prepared it.
    if (WaitsForMe(*chat) && !chat->ChatSession.WindowPrepared)
        m_preparation->Prepare(chat);
    const int row = ListChatIndex(chat->ChatSession.ChatUID);
    if (row != -1)
        m_listChats->SetListIndex(row);
    FillCurrentChat();
    m_preparation->TellIfUntranslated(chat);
    m_txtChat->setFocus();
}

QIcon WindowChats::RowPictureFor(const clsChattingVisitor &chat) const
{
    const clsChat &session = chat.ChatSession;
    if (session.IsOtherOperator)
        return OperatorPicture(chat);
    return WaitsForMe(chat) ? Picture(QStringLiteral("chat-user_symbol_blue.png")) : VisitorPicture(session);
}

void WindowChats::ShowChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    ChangeShownChat(chat);
    ShowAsCurrent(chat);
}

void WindowChats::Show(ChatOpening how)
{
    if (how == ChatOpening::Asked) {
        modGlobals::GiveKeyboard(this);
        return;
    }
    // Up where the operator can see it, but his keys stay in the window he works in.
    if (!isVisible())
        modGlobals::ShowWithoutTakingKeyboard(this);
}

void WindowChats::txtChat_TextChange()
{
    // Showing the chat puts its own draft back, or empties the input of a chat that takes no line:
    // the draft stays as it is. Any other change is the operator's.
    if (!m_currentChat || m_showingDraft)
        return;
    clsChat &session = m_currentChat->ChatSession;
    QString text = m_txtChat->toPlainText();
    if (text != session.OperatorTextToSend)
        session.OperatorTextIsGreeting = false;
    session.OperatorTextToSend = std::move(text);
}

void WindowChats::LineWentOut(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    if (chat == m_currentChat)
        AddNewLine();
    Answered(chat);
}

void WindowChats::Answered(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat || !WaitsForMe(*chat))
        return;
    modGlobals::ChattingVisitors->AnsweredByMe(*chat);
    UpdateListForChat(chat);
    WaitingChanged();
}

void WindowChats::Seen(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!WaitsForMe(*chat) || !StillListed(chat))
        return;
    modGlobals::ChattingVisitors->SeenByMe(*chat);
    if (WaitsForMe(*chat))
        return;
    const int row = ListChatIndex(chat->ChatSession.ChatUID);
    if (row != -1)
        m_listChats->SetRowPicture(row, RowPictureFor(*chat));
    m_listChats->viewport()->update();
    WaitingChanged();
}

void WindowChats::WaitingChanged()
{
    m_waiting->Refresh();
    const auto waiting = modGlobals::ChattingVisitors
                             ? modGlobals::ChattingVisitors->WaitingFor(G().MyConnection)
                             : std::vector<std::shared_ptr<clsChattingVisitor>>();
    setWindowTitle(Badge::Title(QStringLiteral("Chats"), int(waiting.size())));
    // The main window's marks (and its badge) follow only when what waits has changed.
    std::vector<const clsChattingVisitor *> now;
    now.reserve(waiting.size());
    for (const auto &chat : waiting)
        now.push_back(chat.get());
    if (now != m_waitingShown) {
        m_waitingShown = std::move(now);
        MainListMarksChanged();
    }
}

void WindowChats::MainListMarksChanged()
{
    // Once, after whatever changed the marks has run to its end (it may be the main list's own
    // work).
    if (std::exchange(m_mainListToRefresh, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_mainListToRefresh = false;
        if (m_neighbours->refreshMainChatsList)
            m_neighbours->refreshMainChatsList();
    });
}

QFrame *WindowChats::WaitingBar() const
{
    return m_waiting->Bar();
}

QLabel *WindowChats::lblWaiting() const
{
    return m_waiting->Names();
}

QPushButton *WindowChats::btnShowWaiting() const
{
    return m_waiting->ShowButton();
}

// ---- The chats list

void WindowChats::UpdateChatsList()
{
    m_listChats->DeleteAllRows();
    const auto chats = modGlobals::ChattingVisitors;
    if (chats) {
        // A copy: selecting a row runs the change handler, which may touch the collection.
        const QList<std::shared_ptr<clsChattingVisitor>> list = chats->List();
        for (const auto &chat : list) {
            if (!Listed(*chat))
                continue;
            const clsChat &session = chat->ChatSession;
            QString text = chat->Name;
            if (session.IsMonitoredByMe)
                text += QStringLiteral(" (Monitored)");
            else if (session.IsFinishedByVisitor)
                text += QStringLiteral(" (Closed)");
            m_listChats->AddRow(text);
            const int row = m_listChats->ListCount() - 1;
            m_listChats->SetRowTag(row, session.ChatUID);
            if (!session.IsFinishedByVisitor)
                m_listChats->SetRowPicture(row, RowPictureFor(*chat));
            if (m_currentChat.get() == chat.get())
                m_listChats->SetListIndex(row);
        }
    }
    if (m_listChats->ListCount() > 0 && !m_currentChat) {
        // Nothing shown (the chat shown was left or closed): the chat waiting longest is shown, else
        // the first.
        if (const auto waiting = m_waiting->EarliestWaiting()) {
            ChangeShownChat(waiting);
            ShowAsCurrent(waiting);
        } else {
            m_listChats->SetListIndex(0);
            ChangeShownChat(ChatFromUID(m_listChats->RowTag(m_listChats->ListIndex())));
        }
    }
    WaitingChanged();
}

void WindowChats::UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    const clsChat &session = chat->ChatSession;
    if (!Listed(*chat)) {
        // No longer the operator's: its row goes, and shown, its input takes nothing.
        if (ListChatIndex(session.ChatUID) != -1)
            UpdateChatsList();
        if (chat == m_currentChat)
            FillCurrentChat();
        return;
    }
    int row = ListChatIndex(session.ChatUID);
    if (row == -1) {
        m_listChats->AddRow(chat->Name);
        row = m_listChats->ListCount() - 1;
        m_listChats->SetRowTag(row, session.ChatUID);
    }
    const QString flag = session.IsTyping               ? QStringLiteral("T")
                         : session.IsWaitingForResponse ? QStringLiteral("W")
                                                        : QString();
    if (m_listChats->CellTag(row) != flag)
        m_listChats->SetCellTag(row, flag);
    m_listChats->SetCell(row, chat->Name);
    if (!session.IsOtherOperator)
        m_listChats->SetRowPicture(row, RowPictureFor(*chat));
    m_listChats->viewport()->update();
    if (m_currentChat.get() == chat.get())
        m_lblStatus->setText(chat->ListFullName());
    // Its current lines may have ended its wait.
    WaitingChanged();
}

bool WindowChats::StillListed(const std::shared_ptr<clsChattingVisitor> &chat)
{
    const auto &chats = modGlobals::ChattingVisitors;
    return chat && chats && chats->Holds(*chat);
}

int WindowChats::ListChatIndex(const QString &chatUID) const
{
    for (int row = 0; row < m_listChats->ListCount(); ++row) {
        if (m_listChats->RowTag(row).compare(chatUID, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void WindowChats::ListChats_Change()
{
    const int row = m_listChats->ListIndex();
    if (row < 0)
        return;
    const QString uid = m_listChats->RowTag(row);
    if (m_currentChat && m_currentChat->ChatSession.ChatUID.compare(uid, Qt::CaseInsensitive) == 0)
        return;
    // The operator's choice: the chat left hears that he stopped typing there, before the other is
    // shown.
    ChangeShownChat(ChatFromUID(uid));
    // A chat given back after a lost connection shows as its opening would have shown it.
    if (m_currentChat && WaitsForMe(*m_currentChat) && !m_currentChat->ChatSession.WindowPrepared)
        m_preparation->Prepare(m_currentChat);
    FillCurrentChat();
    EnableMenus();
}

// ---- The visit pane

void WindowChats::VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat || chat != m_currentChat || !chat->VisitDetail)
        return;
    if (m_cobrowseActive) {
        m_links->ShowCurrentPage();
    } else {
        m_htmlVisitDetail->SetPageScripts(false);
        m_htmlVisitDetail->LoadPage(chat->VisitDetail->HTML());
    }
}

WebServices *WindowChats::SuggestionsServices() const
{
    return m_neighbours ? m_neighbours->webServices : nullptr;
}

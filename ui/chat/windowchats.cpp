#include "ui/chat/windowchats.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineProfile>
#include <vector>

#include "core/htmlescape.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "resources/initresources.h"
#include "session/sessionports.h"
#include "session/translationservice.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatsheets.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chattoolbar.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"

namespace {

WindowChats *theWindow = nullptr;
WindowChats::Neighbours neighbours;

const QColor kBackground(0xE6, 0xE6, 0xE6);

clsGlobals &G()
{
    return *modGlobals::Globals;
}

QFrame *Fill(QWidget *parent, const char *name, const QColor &colour)
{
    auto *fill = new QFrame(parent);
    fill->setObjectName(QString::fromUtf8(name));
    fill->setAutoFillBackground(true);
    QPalette p = fill->palette();
    p.setColor(QPalette::Window, colour);
    fill->setPalette(p);
    return fill;
}

QLabel *Caption(QWidget *parent, const char *name, const QString &text, bool bold, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    // Names of visitors and operators are shown as they stand, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = label->font();
    font.setPointSize(11);
    font.setBold(bold);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Every frame goes through here: a narrow window gives widths of zero or less, drawn as nothing.
void Place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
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

// Held by this operator, or monitored by him: what the rebuilt list shows.
bool Listed(const clsChattingVisitor &chat)
{
    return chat.TalkingToConnection == G().MyConnection || chat.ChatSession.IsMonitoredByMe;
}

// The greeting with the visitor's and the operator's names. One pass: a name that holds a
// placeholder stays as it is.
QString Greeting(const QString &visitorName)
{
    static const QRegularExpression placeholder(QStringLiteral("%(NAME|MYNAME)%"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString greeting = G().Greeting;
    QString result;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(greeting); it.hasNext();) {
        const auto match = it.next();
        result += greeting.mid(from, match.capturedStart() - from);
        result += match.captured(1).compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0 ? visitorName
                                                                                             : G().MyName;
        from = match.capturedEnd();
    }
    return result + greeting.mid(from);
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
        QPalette p = palette();
        p.setColor(QPalette::Window, kBackground);
        setPalette(p);
        setMinimumSize(400, 300);
        setMaximumSize(32000, 32000);
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_window->SizeWindow(); }

private:
    WindowChats *m_window;
};

} // namespace

void WindowChats::SetNeighbours(Neighbours n)
{
    neighbours = std::move(n);
}

WindowChats::Port &WindowChats::ThePort()
{
    static Port port;
    return port;
}

ChatWindow *WindowChats::Port::Existing()
{
    return Instance();
}

ChatWindow &WindowChats::Port::Open()
{
    return WindowChats::Open();
}

bool WindowChats::Port::IsChatWindowOpen() const
{
    return G().ChatWindowActive;
}

void WindowChats::Port::CloseChatWindow()
{
    if (WindowChats *window = Instance())
        window->close();
}

WindowChats *WindowChats::Instance()
{
    return theWindow;
}

WindowChats &WindowChats::Open()
{
    if (!theWindow) {
        theWindow = new WindowChats;
        theWindow->show();
    }
    return *theWindow;
}

QString WindowChats::VisitPaneUserAgent()
{
    return QStringLiteral("Mozilla/5.0 (Brelvo)");
}

WindowChats::WindowChats()
{
    InitResources();
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WindowChats"));
    setWindowTitle(QStringLiteral("Chats"));
    modGlobals::KeepOnScreen(this);
    CreateControls();
    Event_Open();
}

WindowChats::~WindowChats()
{
    if (theWindow == this)
        theWindow = nullptr;
    if (clsVisitors::ChatListener() == this)
        clsVisitors::SetChatVisitDetailListener(nullptr);
}

void WindowChats::CreateControls()
{
    CreateMenuBar();
    ToolbarChat = new toolChat(this);
    addToolBar(ToolbarChat);
    connect(ToolbarChat, &ItemToolbar::ItemClicked, this, &WindowChats::ToolbarChat_Action);
    Content = new ChatsContent(this);
    setCentralWidget(Content);

    HTMLChat = new HtmlView(Content);
    HTMLChat->setObjectName(QStringLiteral("HTMLChat"));
    HTMLChat->SetCancelLoad([this](const QString &address) { return HTMLChat_CancelLoad(address); });

    txtChat = new ChatInput(Content);
    txtChat->setObjectName(QStringLiteral("txtChat"));
    connect(txtChat, &QPlainTextEdit::textChanged, this, &WindowChats::txtChat_TextChange);
    connect(txtChat, &ChatInput::SendRequested, this, &WindowChats::SendText);
    connect(txtChat, &ChatInput::Typed, this, &WindowChats::txtChat_Typed);

    // Outside pages in the visit pane keep nothing on disk and name the client to the web server.
    QWebEngineProfile *visitProfile = HtmlView::PrivateProfile();
    visitProfile->setHttpUserAgent(VisitPaneUserAgent());
    HTMLVisitDetail = new HtmlView(Content, visitProfile);
    HTMLVisitDetail->setObjectName(QStringLiteral("HTMLVisitDetail"));
    HTMLVisitDetail->SetCancelLoad(
        [this](const QString &address) { return HTMLVisitDetail_CancelLoad(address); });

    TypingTimer.setInterval(2000);
    connect(&TypingTimer, &QTimer::timeout, this, &WindowChats::TypingTimer_Action);
    TypingTimer.start();

    const QColor line(0xCC, 0xCC, 0xCC);
    SeparatorTop = Fill(Content, "SeparatorTop", line);
    SeparatorTree = Fill(Content, "SeparatorTree", line);
    SeparatorVisitDetail = Fill(Content, "SeparatorVisitDetail", line);
    // Hovering the line shows the splitter cursor; it does not move.
    SeparatorVisitDetail->setCursor(Qt::SplitHCursor);

    RectChatTop = Fill(Content, "RectChatTop", Qt::white);
    lblStatus =
        Caption(RectChatTop, "lblStatus", QStringLiteral("Chatting To"), false, QColor(0x00, 0x40, 0x80));

    ToolbarSeparator = Fill(Content, "ToolbarSeparator", line);
    ToolbarSeparator->hide();

    FillChats = Fill(Content, "FillChats", kBackground);
    ListChats = new ChatsList(FillChats);
    ListChats->setObjectName(QStringLiteral("ListChats"));
    ListChats->SetTextLook([this](int row) {
        ChatsList::TextLook look{QColor(0x33, 0x33, 0x33), false};
        const auto chat = ChatFromUID(ListChats->RowTag(row));
        if (!chat)
            return look;
        if (chat->ChatSession.IsOtherOperator)
            look.colour = QColor(0x00, 0x00, 0xFF);
        else if (chat->ChatSession.IsMonitoredByMe)
            look.colour = QColor(0x33, 0x66, 0x99);
        look.bold = row == ListChats->ListIndex();
        return look;
    });
    connect(ListChats, &ChatsList::Change, this, &WindowChats::ListChats_Change);
    ListChats->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListChats, &QWidget::customContextMenuRequested, this, &WindowChats::ListChats_ContextMenu);
    lblChats = Caption(FillChats, "lblChats", QStringLiteral("My Chats"), true, QColor(0x66, 0x66, 0x66));

    FillTop = Fill(Content, "FillTop", kBackground);

    // The input box comes first in the focus order.
    setTabOrder(txtChat, ListChats);
    ToolbarChat_Open();
}

void WindowChats::Event_Open()
{
    G().ChatWindowActive = true;
    // A chat's visitor moving to another page reaches the visit pane while the window is open.
    clsVisitors::SetChatVisitDetailListener(this);
    SetupWindow();
    SizeWindow();
    EnableMenus();
    // The content area starts 1122 by 608, whatever the bars above it take.
    const QSize content(1122, 608);
    resize(content);
    layout()->activate();
    resize(content + (size() - Content->size()));
}

void WindowChats::SetupWindow()
{
    for (QWidget *w :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(FillChats), static_cast<QWidget *>(FillTop)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, kBackground);
        w->setPalette(p);
    }
    ListChats->SetupColumns();
    QFont font = txtChat->font();
    font.setFamilies({QStringLiteral("Helvetica Neue"), QStringLiteral("Helvetica"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    txtChat->setFont(font);
}

void WindowChats::SizeWindow()
{
    // The separators stand still: the list and the conversation column keep their widths, the
    // visit pane takes what the window's width leaves; heights follow the locked edges.
    const int W = Content->width();
    const int H = Content->height();
    Place(FillTop, 0, 0, W, 15);
    Place(ToolbarSeparator, 0, 0, W, 1);
    Place(FillChats, 0, 15, 212, H - 15);
    Place(lblChats, 7, 0, 159, 20);
    Place(ListChats, 7, 26, 212 - 7, H - 42);
    Place(SeparatorTop, 213, 15, W - 212, 1);
    Place(SeparatorTree, 212, 15, 1, H - 14);
    Place(SeparatorVisitDetail, 655, 16, 1, H - 14);
    Place(HTMLChat, 213, 16, 655 - 213, H - 144);
    Place(RectChatTop, 213, H - 127, 441, 29);
    Place(lblStatus, 7, 5, 423, 19);
    Place(txtChat, 213, H - 97, 655 - 213, 96);
    // Below 657 wide the pane would have no width: it is hidden until the window widens again.
    const int visitWidth = W - 656;
    HTMLVisitDetail->setVisible(visitWidth > 0);
    Place(HTMLVisitDetail, 656, 16, visitWidth, H - 16);
}

void WindowChats::closeEvent(QCloseEvent *event)
{
    Event_Close();
    event->accept();
    // The next reference makes a fresh window.
    if (theWindow == this)
        theWindow = nullptr;
    if (clsVisitors::ChatListener() == this)
        clsVisitors::SetChatVisitDetailListener(nullptr);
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
    if (neighbours.mainChats) {
        neighbours.mainChats->CloseAllChats(false);
        if (neighbours.mainChatsList)
            neighbours.mainChatsList->UpdateChatsList();
    }
    CannedResponsesActive = false;
}

bool WindowChats::Send(const QString &command)
{
    return neighbours.send && neighbours.send(command);
}

const WindowChats::Neighbours &WindowChats::Wiring()
{
    return neighbours;
}

Translator *WindowChats::CurrentTranslator()
{
    return neighbours.translator;
}

// ---- Opening and showing a chat

void WindowChats::StartChat()
{
    UpdateChatsList();
    const auto chat = CurrentChat;
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    const int row = ListChatIndex(session.ChatUID);
    if (row != -1)
        ListChats->SetListIndex(row);

    const auto site = chat->Site();
    if (!session.IsMonitoredByMe && !session.IsOtherOperator) {
        // The greeting goes only into an empty draft: what the operator typed for the chat stays.
        if (session.OperatorTextToSend.isEmpty())
            session.OperatorTextToSend = Greeting(chat->Name);
        if (site && modGlobals::Visitors) {
            if (const auto visitor = modGlobals::Visitors->VisitorForVisitDetail(
                    site->SiteKey, chat->IPAddress, chat->VisitorUserName))
                chat->VisitNumber = visitor->VisitNumber;
        }
    }

    session.IsTranslating = chat->Translating;
    session.Language = chat->Language;
    // Without a site there are no translation credentials: the chat goes untranslated.
    if (!site || !site->TranslationActive)
        session.IsTranslating = false;
    // With no translation service set up, a translated chat could send nothing at all. It goes
    // untranslated, and the operator hears of it once per chat rather than finding out from the
    // visitor.
    if (session.IsTranslating && !TranslationService::Available()) {
        session.IsTranslating = false;
        TellTranslationUnavailable(chat);
    }

    // Both requests name the site; a chat whose site is unknown cannot ask.
    if (site && !session.IsOtherOperator) {
        if (!session.PreviousChatsReceived)
            Send(QStringLiteral("@GETPREVCHATS:") + site->SiteKey + QLatin1Char(':') + chat->IPAddress);
        if (!chat->VisitDetail || !chat->VisitDetail->Received)
            Send(QStringLiteral("@GETCHATVISIT:") + site->SiteKey + QLatin1Char(':') + chat->IPAddress +
                 QLatin1Char(':') + chat->VisitorUserName + QLatin1Char(':') + session.ChatUID);
    }

    FillCurrentChat();
    txtChat->setFocus();
}

void WindowChats::TellTranslationUnavailable(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // Kept for the chat's life: the window may close and open again on the same chat.
    static std::vector<std::weak_ptr<clsChattingVisitor>> told;
    std::erase_if(told, [](const std::weak_ptr<clsChattingVisitor> &c) { return c.expired(); });
    for (const auto &c : told) {
        if (c.lock() == chat)
            return;
    }
    told.push_back(chat);
    // After the opening has finished, so the sheet stands on the window showing the chat.
    QPointer<WindowChats> self(this);
    const QString name = chat->Name;
    QTimer::singleShot(0, this, [self, name] {
        if (!self)
            return;
        ChatSheets::Ask(self, ChatSheets::Icon::Stop, QStringLiteral("Translation Not Available"),
                        QStringLiteral("The chat with %1 asks for translation, but no translation service "
                                       "is set up (TranslationHost in the settings file). Your lines go "
                                       "out untranslated.")
                            .arg(name),
                        QStringLiteral("OK"), false, {});
    });
}

void WindowChats::FillCurrentChat()
{
    const auto chat = CurrentChat;
    if (!chat)
        return;
    // The menu shows the previous chats of the chat shown, not of the one shown before it.
    FillPreviousChatsMenu();
    HTMLChat->LoadPage(chat->ChatSession.ChatHTML());
    if (chat->VisitDetail) {
        // The visit detail page has no scripts of its own; none may run in it.
        HTMLVisitDetail->SetPageScripts(false);
        HTMLVisitDetail->LoadPage(chat->VisitDetail->HTML());
    }
    // The suggestions follow the chat shown.
    if (CannedResponsesActive)
        WindowSuggestedCanned::Refresh();
    lblStatus->setText(chat->ListFullName());
    EnableMenus();
    if (chat->ChatSession.IsFinishedByVisitor) {
        txtChat->setPlainText(QString());
        txtChat->setEnabled(false);
        return;
    }
    txtChat->setEnabled(true);
    // CurrentChat is already this chat: the change handler stores the same text back.
    const QString draft = chat->ChatSession.OperatorTextToSend;
    txtChat->setPlainText(draft);
    QTextCursor cursor = txtChat->textCursor();
    cursor.movePosition(QTextCursor::End);
    txtChat->setTextCursor(cursor);
    txtChat->setFocus();
}

void WindowChats::AddNewLine()
{
    if (CurrentChat && CurrentChat->ChatSession.ListCount() > 0)
        AddChatLine(CurrentChat->ChatSession.ListCount());
}

void WindowChats::AddChatLine(int)
{
    if (CurrentChat)
        HTMLChat->LoadPage(CurrentChat->ChatSession.ChatHTML());
}

void WindowChats::EndChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    chat->ChatSession.IsFinishedByVisitor = true;
    chat->ChatSession.IsTyping = false;
    chat->ChatSession.IsWaitingForResponse = false;
    UpdateChatsList();
    FillCurrentChat();
}

void WindowChats::PreviewUpdated(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat || chat != CurrentChat)
        return;
    // The page sets the text as mark-up: escaped for HTML, then handed over as a script string.
    const QString text = HtmlEscape::Text(chat->ChatSession.PreviewMessage);
    const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    HTMLChat->ExecuteJavaScript(QStringLiteral("setPreview(") +
                                QString::fromUtf8(quoted.mid(1, quoted.size() - 2)) + QStringLiteral(");"));
}

void WindowChats::SetCurrentChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (chat != CurrentChat)
        StopTyping();
    CurrentChat = chat;
}

void WindowChats::Show()
{
    show();
    raise();
    activateWindow();
}

void WindowChats::txtChat_TextChange()
{
    if (CurrentChat)
        CurrentChat->ChatSession.OperatorTextToSend = txtChat->toPlainText();
}

// ---- The chats list

void WindowChats::UpdateChatsList()
{
    ListChats->DeleteAllRows();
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
            ListChats->AddRow(text);
            const int row = ListChats->ListCount() - 1;
            ListChats->SetRowTag(row, session.ChatUID);
            if (!session.IsFinishedByVisitor)
                ListChats->SetRowPicture(row, session.IsOtherOperator ? OperatorPicture(*chat)
                                                                      : VisitorPicture(session));
            if (CurrentChat.get() == chat.get())
                ListChats->SetListIndex(row);
        }
    }
    if (ListChats->ListCount() > 0 && !CurrentChat) {
        ListChats->SetListIndex(0);
        CurrentChat = ChatFromUID(ListChats->RowTag(ListChats->ListIndex()));
    }
}

void WindowChats::UpdateListForChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat)
        return;
    const clsChat &session = chat->ChatSession;
    if (!Listed(*chat) && !session.IsOtherOperator)
        return;
    int row = ListChatIndex(session.ChatUID);
    if (row == -1) {
        ListChats->AddRow(chat->Name);
        row = ListChats->ListCount() - 1;
        ListChats->SetRowTag(row, session.ChatUID);
    }
    const QString flag = session.IsTyping               ? QStringLiteral("T")
                         : session.IsWaitingForResponse ? QStringLiteral("W")
                                                        : QString();
    if (ListChats->CellTag(row) != flag)
        ListChats->SetCellTag(row, flag);
    ListChats->SetCell(row, chat->Name);
    if (!session.IsOtherOperator)
        ListChats->SetRowPicture(row, VisitorPicture(session));
    ListChats->viewport()->update();
    if (CurrentChat.get() == chat.get())
        lblStatus->setText(chat->ListFullName());
}

bool WindowChats::StillListed(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!modGlobals::ChattingVisitors)
        return false;
    const auto &list = modGlobals::ChattingVisitors->List();
    return std::find(list.begin(), list.end(), chat) != list.end();
}

int WindowChats::ListChatIndex(const QString &chatUID) const
{
    for (int row = 0; row < ListChats->ListCount(); ++row) {
        if (ListChats->RowTag(row).compare(chatUID, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void WindowChats::ListChats_Change()
{
    const int row = ListChats->ListIndex();
    if (row < 0)
        return;
    const QString uid = ListChats->RowTag(row);
    if (CurrentChat && CurrentChat->ChatSession.ChatUID.compare(uid, Qt::CaseInsensitive) == 0)
        return;
    // The chat left hears that the operator stopped typing there, before the other is shown.
    StopTyping();
    CurrentChat = ChatFromUID(uid);
    FillCurrentChat();
    EnableMenus();
}

void WindowChats::StopTyping()
{
    if (CurrentChat && CurrentChat->ChatSession.IsTypingByMe) {
        CurrentChat->ChatSession.IsTypingByMe = false;
        SendOperatorTypingStatus();
    }
}

// The commands on a row of the chats list: its context menu (take, monitor, close), the double
// click, and closing the selected chat after the operator has confirmed it.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/chat/chatwindow.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {

// A waiting chat, at 0, is not "mine"; where waiting chats are welcome too, the callers test for 0
// themselves.
bool isMine(const clsChattingVisitor &chat)
{
    return chat.TalkingToConnection == modGlobals::Globals->MyConnection;
}

} // namespace

// Leaves the menu empty when no chat is selected, which OpenListMenu takes as the sign to show
// nothing. Rights decide whether an entry exists, and the chat's state decides whether it is
// enabled.
void MainChats::ListChats_ConstructContextualMenu(QMenu &menu)
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    const auto &g = *modGlobals::Globals;
    // 0 means that no operator holds the chat. A chat held by another operator can be neither
    // started nor, without the monitoring case below, closed.
    const bool waitingOrMine = chat->TalkingToConnection == 0 || isMine(*chat);
    bool monitorEnabled = false;
    if (g.CanChat) {
        // Names come from visitors: a "&" would otherwise underline the next letter.
        QAction *start = menu.addAction(QStringLiteral("Start Chatting To: ") +
                                        QString(chat->Name).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The object name, not the caption, is what ListChats_ContextualMenuAction goes by, so the
        // names in both places must change together.
        start->setObjectName(QStringLiteral("miStartChat"));
        start->setEnabled(waitingOrMine);
    }
    if (g.CanTrain) {
        QAction *monitor = menu.addAction(QStringLiteral("Monitor This Chat Session"));
        monitor->setObjectName(QStringLiteral("miMonitorChat"));
        // Monitoring needs a chat that another operator holds and that nobody else monitors. Held
        // by 5 while my connection is 9 and with no monitor, it is enabled; waiting at 0, or
        // monitored under another name, it is not.
        monitorEnabled =
            chat->TalkingToConnection > 0 && !isMine(*chat) &&
            (chat->MonitoredBy.isEmpty() || chat->MonitoredBy.compare(g.MyName, Qt::CaseInsensitive) == 0);
        monitor->setEnabled(monitorEnabled);
    }
    QAction *close = menu.addAction(QStringLiteral("Close This Chat Session"));
    close->setObjectName(QStringLiteral("miCloseChat"));
    // Without the training right monitorEnabled is still false, leaving only waiting and own chats
    // to close.
    close->setEnabled(waitingOrMine || monitorEnabled);
}

void MainChats::ListChats_ContextualMenuAction(const QString &name)
{
    if (name == QLatin1String("miStartChat"))
        StartChat();
    else if (name == QLatin1String("miMonitorChat"))
        StartMonitor();
    else if (name == QLatin1String("miCloseChat"))
        CloseChat();
}

// A double click on a chat held by another operator does nothing; monitoring is reached through
// the menu only.
void MainChats::ListChats_DoubleClick()
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    // A chat the visitor has left cannot be answered, so the window is brought up without
    // StartChat. This test comes first because such a chat may still count as mine.
    if (chat->ChatSession.IsFinishedByVisitor) {
        ChatWindows::Open().Show();
        return;
    }
    if (chat->TalkingToConnection == 0 || isMine(*chat))
        StartChat();
}

void MainChats::OpenListMenu(const QPoint &at)
{
    auto *menu = new QMenu(w.ListChats);
    // popup returns at once, so the menu has to outlive this method and frees itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ListChats_ConstructContextualMenu(*menu);
    if (menu->isEmpty()) {
        // A menu that was never shown never closes, so delete-on-close would not free it.
        delete menu;
        return;
    }
    connect(menu, &QMenu::triggered, this,
            [this](QAction *item) { ListChats_ContextualMenuAction(item->objectName()); });
    // popup, not exec: the receive pump must not run inside a nested event loop.
    menu->popup(w.ListChats->viewport()->mapToGlobal(at));
}

// Asks first where closing affects a visitor, and leaves the work to CloseChatConfirmed, which
// both paths reach with the UID alone.
void MainChats::CloseChat()
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    const QString uid = chat->ChatSession.ChatUID;
    const clsChat &session = chat->ChatSession;
    // The warning in the box would not hold for the first two: ending a monitoring leaves the
    // visitor's chat running, and a chat with an operator has no visitor.
    if (session.IsMonitoredByMe || session.IsOtherOperator || session.CloseOnUnload) {
        CloseChatConfirmed(uid);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, w.windowTitle(),
                                QStringLiteral("Are you sure you want to close this chat session?"),
                                QMessageBox::NoButton, &w);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
        QStringLiteral("Other operators will not be able to pick up this chat session once it "
                       "is closed. The visitor will receive a 'Chat Session Closed' message."));
    QPushButton *closeButton =
        box->addButton(QStringLiteral("Close Chat With ") +
                           QString(chat->Name).replace(QLatin1Char('&'), QLatin1String("&&")),
                       QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(closeButton);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // finished fires for every way the box can end, Escape included, and its number is not
    // meaningful with custom buttons, so the clicked button is compared. The UID is captured by
    // value because this method has long returned by then.
    connect(box, &QDialog::finished, this, [this, box, closeButton, uid](int) {
        if (box->clickedButton() == closeButton)
            CloseChatConfirmed(uid);
    });
    // open does not block, so messages from the server go on being handled while the question
    // stands.
    box->open();
}

// Updates the local record, tells the server if it needs to know, then refreshes both lists. An
// operator chat or one the visitor has left is removed here; any other stays in the model.
void MainChats::CloseChatConfirmed(const QString &chatUID)
{
    // Looked up again: the server may have ended the chat while the question was open.
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(chatUID);
    if (!chat)
        return;
    auto &g = *modGlobals::Globals;
    clsChat &session = chat->ChatSession;
    // Copied because the flag is cleared below, after the choice of command has used it.
    const bool monitored = session.IsMonitoredByMe;
    // Closing puts the chat back into the state of one nobody holds, with its waiting clock
    // started anew. A monitored chat belongs to another operator, so none of this may be touched.
    if (!monitored) {
        chat->TalkingToConnection = 0;
        session.IsOperatorTyping = false;
        session.IsTyping = false;
        session.IsWaitingForResponse = true;
        session.HasStartedChatting = false;
        chat->SecondsSinceLast = 0;
        chat->ConnectedDate = clsChattingVisitor::Now();
    }
    const QString conn = QString::number(chat->Connection);
    // The server hears "@STOPMONITOR:" for a chat that was only watched and "@CLOSECHAT:" for one
    // that was held. Operator chats and chats the visitor has left send nothing.
    if (!session.IsOtherOperator && !session.IsFinishedByVisitor)
        w.TCPSend((monitored ? QStringLiteral("@STOPMONITOR:") : QStringLiteral("@CLOSECHAT:")) + conn);
    session.IsMonitoredByMe = false;
    // A chat the visitor has left goes at once, as the chat window's own close does.
    if (session.IsOtherOperator || session.IsFinishedByVisitor)
        modGlobals::ChattingVisitors->RemoveChatter(chatUID);
    ChatWindow *window = g.ChatWindowActive ? ChatWindows::Existing() : nullptr;
    if (window)
        window->UpdateChatsList();
    UpdateChatsList();
    ReleaseAutoBusy();
    // The window closes with the last of this operator's chats. The active flag is read again
    // because the calls since the window was fetched may have changed it.
    if (window && g.ChatWindowActive && modGlobals::ChattingVisitors->MyTotalCurrentChats() == 0)
        window->Close();
}

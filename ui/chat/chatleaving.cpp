#include "ui/chat/chatleaving.h"

#include <QMenu>
#include <QPointer>
#include <QUrl>

#include "core/debugnotes.h"
#include "model/autobusy.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "platform/urlopener.h"
#include "session/sessionports.h"
#include "ui/chat/chatneighbours.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/common/chatsheets.h"
#include "ui/common/htmlview.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

bool IsWebAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

int MyTotalCurrentChats()
{
    return modGlobals::ChattingVisitors ? modGlobals::ChattingVisitors->MyTotalCurrentChats() : 0;
}

// Taken by another operator or back in the queue (its input closed, saying why): nothing of his
// may reach it any more. A chat the visitor ended is still his to close.
bool NoLongerHis(const std::shared_ptr<clsChattingVisitor> &chat)
{
    return !chat->ChatSession.IsFinishedByVisitor && !WindowChats::TakesLines(chat);
}

// Replaces the first occurrence of the placeholder only, its value percent-encoded so that it
// stays one value of the address.
void PutFirst(QString &address, const QString &placeholder, const QString &value)
{
    const qsizetype at = address.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0)
        address.replace(at, placeholder.size(), QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

} // namespace

ChatLeaving::ChatLeaving(WindowChats &window, std::shared_ptr<const ChatWindowNeighbours> neighbours)
    : m_window(window)
    , m_neighbours(std::move(neighbours))
{}

bool ChatLeaving::Send(const QString &command)
{
    return m_neighbours->send && m_neighbours->send(command);
}

// ---- Leaving and closing

void ChatLeaving::LeaveChat(bool close)
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    if (NoLongerHis(chat)) {
        LetGo(chat);
        return;
    }
    clsChat &session = chat->ChatSession;
    // Closing a monitored chat would take another operator's live chat off the lists: it is left.
    if (session.IsMonitoredByMe)
        close = false;
    const bool wasClosing = session.IsClosing;
    if (close)
        session.IsClosing = true;
    const bool closing = close || session.IsClosing || session.IsFinishedByVisitor;

    if (closing && session.WrapUpEnabled && !session.WrapUpDone && session.WrapUpRequired &&
        !session.CloseOnUnload) {
        ChatSheets::Ask(&m_window, ChatSheets::Icon::Stop,
                        QStringLiteral("Please complete the chat wrap up before closing this chat session."),
                        QStringLiteral("You must complete the chat wrap up with ") + chat->Name +
                            QStringLiteral(". Select one of the options in the wrap up section of the chat "
                                           "window and then close the chat again."),
                        QStringLiteral("Complete Chat Wrap Up"), false, {});
        // The close now waits for the wrap-up: the page offers the form that waits for it, also
        // when the close came from a leave of a chat the visitor has ended.
        session.IsClosing = true;
        m_window.FillCurrentChat();
        return;
    }

    if (closing && !session.IsMonitoredByMe && !session.IsOtherOperator && !session.CloseOnUnload &&
        !session.IsFinishedByVisitor) {
        QPointer<WindowChats> self(&m_window);
        ChatSheets::Ask(
            &m_window, ChatSheets::Icon::Question,
            QStringLiteral("Are you sure you want to close this chat session?"),
            QStringLiteral("Other operators will not be able to pick up this chat session once it is "
                           "closed. The visitor will receive a 'Chat Session Closed' message."),
            QStringLiteral("Close Chat With ") + chat->Name, true, [self, chat, wasClosing](bool confirmed) {
                // The chat goes on as before the question when he cancels, and when it has left him
                // while the question was open.
                if (!confirmed || NoLongerHis(chat))
                    chat->ChatSession.IsClosing = wasClosing;
                if (confirmed && self)
                    self->Leaving().FinishLeaving(chat, true);
            });
        return;
    }
    FinishLeaving(chat, closing);
}

void ChatLeaving::FinishLeaving(const std::shared_ptr<clsChattingVisitor> &chat, bool closing)
{
    // The sheet was open while the server and the main window went on: the chat may be gone, or
    // another operator's by now.
    if (!WindowChats::StillListed(chat))
        return;
    if (NoLongerHis(chat)) {
        LetGo(chat);
        return;
    }
    clsChat &session = chat->ChatSession;
    if (session.CloseOnUnload)
        closing = true;
    if (!session.IsMonitoredByMe) {
        chat->TalkingToConnection = 0;
        session.IsOperatorTyping = false;
        session.IsTypingByMe = false;
        session.IsTyping = false;
        session.IsWaitingForResponse = true;
        session.HasStartedChatting = false;
        chat->SecondsSinceLast = 0;
        chat->ConnectedDate = QDateTime::currentDateTime();
    }
    if (closing && session.WrapUpDone) {
        const auto site = chat->Site();
        Send(QStringLiteral("@CHATWRAPUPCOMPLETE:") + (site ? site->SiteKey : QString()) + QLatin1Char(':') +
             session.ChatUID + QLatin1Char(':') + session.WrapUpValue);
    }
    if (!session.IsOtherOperator && !session.IsFinishedByVisitor) {
        const QString conn = QString::number(chat->Connection);
        if (session.IsMonitoredByMe)
            Send(QStringLiteral("@STOPMONITOR:") + conn);
        else if (closing)
            Send(QStringLiteral("@CLOSECHAT:") + conn);
        else
            Send(QStringLiteral("@LEAVE:") + conn);
    }
    session.IsMonitoredByMe = false;
    chat->Changed();
    if (session.IsOtherOperator || closing)
        modGlobals::ChattingVisitors->RemoveChatter(session.ChatUID);
    LetGo(chat);
}

void ChatLeaving::LetGo(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // Another chat made current while the sheet was open stays current.
    if (m_window.GetCurrentChat() == chat)
        m_window.ForgetCurrentChat();
    m_window.UpdateChatsList();
    if (m_neighbours->refreshMainChatsList)
        m_neighbours->refreshMainChatsList();
    // Below the automatic busy number again: online. Leaving never engages the rule, whatever the
    // count: only an accepted chat does.
    if (m_neighbours->releaseAutoBusy)
        m_neighbours->releaseAutoBusy();
    if (MyTotalCurrentChats() == 0)
        m_window.close();
}

void ChatLeaving::ListChats_ContextMenu(const QPoint &at)
{
    // The menu is about the selected row, wherever the click was.
    ChatsList *list = m_window.ListChats();
    const auto chat =
        modGlobals::ChattingVisitors
            ? modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(list->RowTag(list->ListIndex()))
            : nullptr;
    if (list->ListIndex() < 0 || !chat)
        return;
    auto *menu = new QMenu(&m_window);
    menu->setObjectName(QStringLiteral("ListChatsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *leave = menu->addAction(QStringLiteral("Leave This Chat Session"));
    leave->setObjectName(QStringLiteral("miLeave"));
    QObject::connect(leave, &QAction::triggered, &m_window, [this] { LeaveChat(false); });
    if (!chat->ChatSession.IsMonitoredByMe) {
        QAction *closeItem = menu->addAction(QStringLiteral("Close This Chat Session"));
        closeItem->setObjectName(QStringLiteral("miClose"));
        QObject::connect(closeItem, &QAction::triggered, &m_window, [this] { LeaveChat(true); });
    }
    menu->popup(list->viewport()->mapToGlobal(at));
}

// ---- The wrap-up

void ChatLeaving::ChooseWrapUp(const QString &value, bool hyperlink)
{
    const auto chat = m_window.GetCurrentChat();
    // Only the choices of the form the page offers count: a visitor's line can hold any link.
    const bool offered = chat && chat->ChatSession.WrapUpEnabled && !chat->ChatSession.WrapUpDone &&
                         !chat->ChatSession.IsMonitoredByMe && !chat->ChatSession.IsOtherOperator &&
                         !chat->ChatSession.WrapUpHTML().isEmpty();
    const QStringList options =
        chat ? chat->ChatSession.WrapUpOptions.split(QLatin1Char('|')) : QStringList();
    const bool valid =
        offered && !value.isEmpty() && (hyperlink ? value == options.value(0) : options.contains(value));
    if (!valid) {
        DebugNotes::Record(QStringLiteral("Chat window: wrap-up choice ignored: ") + value);
        return;
    }
    clsChat &session = chat->ChatSession;
    QString chosen = value;
    if (hyperlink) {
        const auto site = chat->Site();
        PutFirst(chosen, QStringLiteral("{ip}"), chat->IPAddress);
        PutFirst(chosen, QStringLiteral("{username}"), chat->VisitorUserName);
        PutFirst(chosen, QStringLiteral("{domain}"), chat->Domain);
        PutFirst(chosen, QStringLiteral("{sitekey}"), site ? site->SiteKey : QString());
        PutFirst(chosen, QStringLiteral("{name}"), chat->Name);
        PutFirst(chosen, QStringLiteral("{chatuid}"), session.ChatUID);
        PutFirst(chosen, QStringLiteral("{operatorname}"), G().MyName);
        PutFirst(chosen, QStringLiteral("{operatorusername}"), G().ServerUserName);
        if (!IsWebAddress(chosen) ||
            UrlOpener::System().Open(chosen, LinkPolicy::Allow::Web) == UrlOpener::Result::Refused) {
            DebugNotes::Record(QStringLiteral("Chat window: wrap-up address not opened: ") + chosen);
            return;
        }
    }
    session.WrapUpValue = chosen;
    session.WrapUpDone = true;
    if (session.IsClosing || session.IsFinishedByVisitor)
        LeaveChat(true);
    else
        m_window.FillCurrentChat();
}

// The chat window's leaving and closing of a chat, the links of its conversation (wrap-up choices
// and web addresses) and its visit pane with co-browsing.
#include <QMenu>
#include <QPointer>
#include <QUrl>

#include "core/debugnotes.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "platform/urlopener.h"
#include "session/sessionports.h"
#include "ui/chat/chatsheets.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"
#include "ui/main/mainchats.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

bool StartsWith(const QString &text, const char *start)
{
    return text.startsWith(QLatin1String(start), Qt::CaseInsensitive);
}

bool IsWebAddress(const QString &address)
{
    return StartsWith(address, "http://") || StartsWith(address, "https://");
}

int MyTotalCurrentChats()
{
    return modGlobals::ChattingVisitors ? modGlobals::ChattingVisitors->MyTotalCurrentChats() : 0;
}

// What a "wrap://" or "wrapurl://" link carries: percent-decoded as UTF-8, "+" kept.
QString LinkValue(const QString &address, qsizetype schemeLength)
{
    return QUrl::fromPercentEncoding(address.mid(schemeLength).toUtf8());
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

// ---- Leaving and closing

void WindowChats::LeaveChat(bool close)
{
    const auto chat = CurrentChat;
    if (!chat)
        return;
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
        ChatSheets::Ask(this, ChatSheets::Icon::Stop,
                        QStringLiteral("Please complete the chat wrap up before closing this chat session."),
                        QStringLiteral("You must complete the chat wrap up with ") + chat->Name +
                            QStringLiteral(". Select one of the options in the wrap up section of the chat "
                                           "window and then close the chat again."),
                        QStringLiteral("Complete Chat Wrap Up"), false, {});
        // The close now waits for the wrap-up: the page offers the form that waits for it, also
        // when the close came from a leave of a chat the visitor has ended.
        session.IsClosing = true;
        FillCurrentChat();
        return;
    }

    if (closing && !session.IsMonitoredByMe && !session.IsOtherOperator && !session.CloseOnUnload &&
        !session.IsFinishedByVisitor) {
        QPointer<WindowChats> self(this);
        ChatSheets::Ask(
            this, ChatSheets::Icon::Question,
            QStringLiteral("Are you sure you want to close this chat session?"),
            QStringLiteral("Other operators will not be able to pick up this chat session once it is "
                           "closed. The visitor will receive a 'Chat Session Closed' message."),
            QStringLiteral("Close Chat With ") + chat->Name, true, [self, chat, wasClosing](bool confirmed) {
                if (!confirmed) {
                    // The chat goes on as before the question.
                    chat->ChatSession.IsClosing = wasClosing;
                    return;
                }
                if (self)
                    self->FinishLeaving(chat, true);
            });
        return;
    }
    FinishLeaving(chat, closing);
}

void WindowChats::FinishLeaving(const std::shared_ptr<clsChattingVisitor> &chat, bool closing)
{
    // The sheet was open while the server and the main window went on: the chat may be gone.
    if (!WindowChats::StillListed(chat))
        return;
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
    if (session.IsOtherOperator || closing)
        modGlobals::ChattingVisitors->RemoveChatter(session.ChatUID);
    // Another chat made current while the sheet was open stays current.
    if (CurrentChat == chat)
        CurrentChat.reset();
    UpdateChatsList();
    if (Wiring().mainChatsList)
        Wiring().mainChatsList->UpdateChatsList();
    // Below the automatic busy number again: online. Leaving never engages the rule, whatever the
    // count: only an accepted chat does.
    MainChats::ReleaseAutoBusy(Wiring().setStatus);
    if (MyTotalCurrentChats() == 0)
        close();
}

void WindowChats::ListChats_ContextMenu(const QPoint &at)
{
    // The menu is about the selected row, wherever the click was.
    const auto chat = modGlobals::ChattingVisitors ? modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(
                                                         ListChats->RowTag(ListChats->ListIndex()))
                                                   : nullptr;
    if (ListChats->ListIndex() < 0 || !chat)
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ListChatsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *leave = menu->addAction(QStringLiteral("Leave This Chat Session"));
    leave->setObjectName(QStringLiteral("miLeave"));
    connect(leave, &QAction::triggered, this, [this] { LeaveChat(false); });
    if (!chat->ChatSession.IsMonitoredByMe) {
        QAction *closeItem = menu->addAction(QStringLiteral("Close This Chat Session"));
        closeItem->setObjectName(QStringLiteral("miClose"));
        connect(closeItem, &QAction::triggered, this, [this] { LeaveChat(true); });
    }
    menu->popup(ListChats->viewport()->mapToGlobal(at));
}

// ---- The conversation's links

bool WindowChats::HTMLChat_CancelLoad(const QString &address)
{
    if (StartsWith(address, "wrap://")) {
        ChooseWrapUp(LinkValue(address, 7), false);
        return true;
    }
    if (StartsWith(address, "wrapurl://")) {
        ChooseWrapUp(LinkValue(address, 10), true);
        return true;
    }
    // Web and mail addresses of the page leave for the desktop; nothing else is followed.
    if (IsWebAddress(address) || StartsWith(address, "mailto:")) {
        if (UrlOpener::System().Open(address, LinkPolicy::Allow::WebAndMail) == UrlOpener::Result::Refused)
            DebugNotes::Record(QStringLiteral("Chat window: link not opened: ") + address);
        return true;
    }
    DebugNotes::Record(QStringLiteral("Chat window: link not followed: ") + address);
    return true;
}

void WindowChats::ChooseWrapUp(const QString &value, bool hyperlink)
{
    const auto chat = CurrentChat;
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
        FillCurrentChat();
}

// ---- The visit pane

void WindowChats::VisitDetailReceived(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!chat || chat != CurrentChat || !chat->VisitDetail)
        return;
    if (CobrowseActive) {
        ShowCurrentPage();
    } else {
        HTMLVisitDetail->SetPageScripts(false);
        HTMLVisitDetail->LoadPage(chat->VisitDetail->HTML());
    }
}

QString WindowChats::CurrentPageAddress(const clsChattingVisitor &chat)
{
    const auto site = chat.Site();
    if (!site)
        return QString();
    const auto visitor =
        modGlobals::Visitors
            ? modGlobals::Visitors->VisitorForVisitDetail(site->SiteKey, chat.IPAddress, chat.VisitorUserName)
            : nullptr;
    QString page;
    QString base;
    if (visitor) {
        page = visitor->LastPage;
        base = (visitor->LastPageSSL ? QStringLiteral("https://") : QStringLiteral("http://")) +
               (visitor->Site ? visitor->Site->Domain : site->Domain);
    } else {
        page = chat.VisitDetail ? chat.VisitDetail->LastPage : QString();
        base = QStringLiteral("http://") + site->Domain;
    }
    // The stored page may carry its title after it; it is no part of the address.
    const qsizetype title = page.indexOf(QLatin1String("<title>"), 0, Qt::CaseInsensitive);
    if (title >= 0)
        page.truncate(title);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    while (page.startsWith(QLatin1Char('/')))
        page.remove(0, 1);
    return base + page;
}

void WindowChats::ShowCurrentPage()
{
    if (!CurrentChat)
        return;
    const QString address = CurrentPageAddress(*CurrentChat);
    if (address.isEmpty())
        return;
    // The visitor's page runs as its site serves it, in the pane's off-the-record profile.
    HTMLVisitDetail->SetPageScripts(true);
    HTMLVisitDetail->LoadURL(address);
}

bool WindowChats::HTMLVisitDetail_CancelLoad(const QString &address)
{
    // Co-browsing follows the visitor's site in the pane, web addresses only.
    if (CobrowseActive && IsWebAddress(address))
        return false;
    if (IsWebAddress(address)) {
        if (UrlOpener::System().Open(address, LinkPolicy::Allow::Web) == UrlOpener::Result::Refused)
            DebugNotes::Record(QStringLiteral("Chat window: link not opened: ") + address);
        return true;
    }
    DebugNotes::Record(QStringLiteral("Chat window: link not followed: ") + address);
    return true;
}

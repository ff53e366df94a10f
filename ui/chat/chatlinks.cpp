#include "ui/chat/chatlinks.h"

#include <QUrl>

#include "core/debugnotes.h"
#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "platform/urlopener.h"
#include "ui/chat/chatleaving.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"

namespace {

bool StartsWith(const QString &text, const char *start)
{
    return text.startsWith(QLatin1String(start), Qt::CaseInsensitive);
}

bool IsWebAddress(const QString &address)
{
    return StartsWith(address, "http://") || StartsWith(address, "https://");
}

// What a "wrap://" or "wrapurl://" link carries: percent-decoded as UTF-8, "+" kept.
QString LinkValue(const QString &address, qsizetype schemeLength)
{
    return QUrl::fromPercentEncoding(address.mid(schemeLength).toUtf8());
}

} // namespace

ChatLinks::ChatLinks(WindowChats &window, ChatLeaving &leaving)
    : m_window(window)
    , m_leaving(leaving)
{}

// ---- The conversation's links

bool ChatLinks::HTMLChat_CancelLoad(const QString &address)
{
    if (StartsWith(address, "wrap://")) {
        m_leaving.ChooseWrapUp(LinkValue(address, 7), false);
        return true;
    }
    if (StartsWith(address, "wrapurl://")) {
        m_leaving.ChooseWrapUp(LinkValue(address, 10), true);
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

// ---- The visit pane

QString ChatLinks::CurrentPageAddress(const clsChattingVisitor &chat)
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

void ChatLinks::ShowCurrentPage()
{
    const auto chat = m_window.GetCurrentChat();
    if (!chat)
        return;
    const QString address = CurrentPageAddress(*chat);
    if (address.isEmpty())
        return;
    // The visitor's page runs as its site serves it, in the pane's off-the-record profile.
    m_window.HTMLVisitDetail()->SetPageScripts(true);
    m_window.HTMLVisitDetail()->LoadURL(address);
}

bool ChatLinks::HTMLVisitDetail_CancelLoad(const QString &address)
{
    // Co-browsing follows the visitor's site in the pane, web addresses only.
    if (m_window.CobrowseActive() && IsWebAddress(address))
        return false;
    if (IsWebAddress(address)) {
        if (UrlOpener::System().Open(address, LinkPolicy::Allow::Web) == UrlOpener::Result::Refused)
            DebugNotes::Record(QStringLiteral("Chat window: link not opened: ") + address);
        return true;
    }
    DebugNotes::Record(QStringLiteral("Chat window: link not followed: ") + address);
    return true;
}

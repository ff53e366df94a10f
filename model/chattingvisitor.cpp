// One chat as the lists show it: its texts, the visitor's country and keywords, its box on the
// chats board, and the whole chat as one page.
#include "model/chattingvisitor.h"

#include <QStringList>

#include <cmath>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "core/extensionmethods.h"
#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/visitorkey.h"
#include "model/visitors.h"

// Keeps one chat entry and turns its state into what the operator sees: list texts, a box on the
// board, mail subjects and transcript pages. waitSpan is the one place that decides from when to
// when a visitor waited, and the waiting texts, WaitCountsUp and the box are built on it. Changed
// queues the entry with the list that holds it, so code that alters a listed chat must call it
// afterwards. Past chats are filled by UpdateForPreviousChat first; ChatHTMLFull then makes the
// body that the window page and the mail page each wrap in their own head.
clsChattingVisitor::clsChattingVisitor()
    : VisitDetail(std::make_shared<clsVisitDetail>())
{}

clsChattingVisitor::Holder clsChattingVisitor::HolderFor(qint64 me) const
{
    // Tested before the comparison with me, because me can itself be 0 when there are no Globals;
    // a queued chat must then count as nobody's and not as his.
    if (TalkingToConnection == 0)
        return Holder::Nobody;
    return TalkingToConnection == me ? Holder::Me : Holder::Another;
}

bool clsChattingVisitor::IsHis(qint64 me) const
{
    return HolderFor(me) == Holder::Me || ChatSession.IsMonitoredByMe || ChatSession.IsOtherOperator;
}

bool clsChattingVisitor::WaitsFor(qint64 me) const
{
    // Only a chat in a list reaches anybody.
    return ChatSession.WaitingOrder() > 0 && m_heldBy.list && m_heldBy.list->StillHis(*this, me);
}

void clsChattingVisitor::Changed()
{
    // An entry outside a list, which includes a copy of a listed one since HeldBy does not copy
    // its pointer, has nobody to tell.
    if (!m_heldBy.list)
        return;
    // The flag keeps the entry from being queued twice, however often it changes before the list
    // resets it. The queue holds a bare pointer, so the entry must not be destroyed while it is
    // still queued.
    if (!m_heldBy.changed) {
        m_heldBy.changed = true;
        m_heldBy.list->m_changed.push_back(this);
    }
    // The recount queue has a flag of its own, so the list can work off the two queues at
    // different times without losing or doubling an entry.
    if (!m_heldBy.recount) {
        m_heldBy.recount = true;
        m_heldBy.list->m_recount.push_back(this);
    }
}

std::shared_ptr<clsSite> clsChattingVisitor::Site() const
{
    if (!modGlobals::Sites)
        return nullptr;
    // The search runs through the list on every call, skips null entries and stops at the first
    // match, so of two sites with the same domain the earlier one wins.
    for (const std::shared_ptr<clsSite> &site : modGlobals::Sites->List()) {
        if (site && site->Domain.compare(Domain, Qt::CaseInsensitive) == 0)
            return site;
    }
    return nullptr;
}

// ---- The texts by which lists and windows show a chat: operator, waiting time, list names.

namespace {

qint64 myConnection()
{
    return modGlobals::Globals ? qint64(modGlobals::Globals->MyConnection) : 0;
}

// Whole seconds from one moment to a later one, both in milliseconds since the epoch; a later
// start (a clock step) counts as 0.
qint64 secondsBetween(qint64 fromMs, qint64 toMs)
{
    // Integer division drops the part second: 1999 ms counts as 1.
    return toMs > fromMs ? (toMs - fromMs) / 1000 : 0;
}

} // namespace

QString clsChattingVisitor::TalkingToOperatorName() const
{
    if (TalkingToConnection > 0) {
        // The first operator of the list with that connection, found through the list's index.
        const std::shared_ptr<clsOperator> op =
            modGlobals::Operators ? modGlobals::Operators->OperatorFromConnection(TalkingToConnection)
                                  : nullptr;
        // An operator who is not in the list gives an empty name, not the past chat's names;
        // ListFullName and EmailSubject both test for that empty text.
        return op ? op->Name : QString();
    }
    return PreviousChatOperatorName;
}

const clsChattingVisitor::EpochMs &clsChattingVisitor::epochMs(const QDateTime &date, EpochMs &cache)
{
    // Equal dates are the same moment; a copy compares without the time zone.
    if (!(date == cache.seen)) {
        // The date itself is the cache key, so ConnectedDate and StartDate may be assigned freely
        // without resetting anything. An invalid date is stored with ms 0 and valid false, and
        // callers that must tell it from the epoch have to look at valid.
        cache.seen = date;
        cache.valid = date.isValid();
        cache.ms = cache.valid ? date.toMSecsSinceEpoch() : 0;
    }
    return cache;
}

qint64 clsChattingVisitor::ConnectedMs() const
{
    return epochMs(ConnectedDate, m_connected).ms;
}

std::optional<clsChattingVisitor::WaitSpan> clsChattingVisitor::waitSpan() const
{
    // Without Globals this is 0, the same value a queued chat has in TalkingToConnection; the test
    // of me against 0 further down keeps such a chat from passing as his own.
    const qint64 me = myConnection();
    if (TalkingToConnection > 0 && TalkingToConnection != me)
        return std::nullopt;
    // The reference points into m_connected. StartDate is read through m_started below, so that
    // second call cannot overwrite what this one refers to.
    const EpochMs &from = epochMs(ConnectedDate, m_connected);
    if (ChatSession.IsMonitoredByMe || !from.valid)
        return std::nullopt;
    // The span begins open-ended, which means the wait counts up. The cases below either return it
    // as it is or give it an end.
    WaitSpan span{from.ms, std::nullopt};
    // His chat: the visitor waits on, from his arrival, until he has answered; a chat the visitor
    // left counts on as a waiting one does, until it goes.
    const bool his = me != 0 && TalkingToConnection == me;
    // Tested before any recorded end: a chat that waits for him again counts on from the visitor's
    // arrival, although m_waitEndedMs may still hold the end of an earlier wait.
    if (his && ChatSession.WaitingOrder() > 0)
        return span;
    // A recorded end outranks the session's start. For a visitor who arrived at second 0, with the
    // chat started at 20 and the wait ended at 50, the lists show 50 seconds.
    if (his && m_waitEndedMs != 0) {
        span.toMs = m_waitEndedMs;
        return span;
    }
    // Reached by queued chats and by his chats that never waited for him. If chatting has not
    // started, the span stays open; if it has, but StartDate is not valid, the wait shows as 0.
    if (ChatSession.HasStartedChatting) {
        const EpochMs &started = epochMs(ChatSession.StartDate, m_started);
        if (!started.valid)
            return std::nullopt;
        span.toMs = started.ms;
    }
    return span;
}

bool clsChattingVisitor::WaitCountsUp() const
{
    const std::optional<WaitSpan> span = waitSpan();
    return span && !span->toMs;
}

qint64 clsChattingVisitor::WaitedForSecondsAt(qint64 nowMs) const
{
    const std::optional<WaitSpan> span = waitSpan();
    // nowMs matters only for an open span, since a frozen one brings its own end. That is why
    // WaitedForSeconds can pass 0 instead of reading the clock for a frozen wait.
    return span ? secondsBetween(span->fromMs, span->toMs.value_or(nowMs)) : 0;
}

qint64 clsChattingVisitor::WaitedForSeconds() const
{
    // The clock only where the wait counts up: reading it looks at the time zone.
    return WaitedForSecondsAt(WaitCountsUp() ? Clock::Now().toMSecsSinceEpoch() : 0);
}

QString clsChattingVisitor::WaitedFor() const
{
    return WaitedForText(WaitedForSeconds());
}

QString clsChattingVisitor::WaitedForAt(qint64 nowMs) const
{
    return WaitedForText(WaitedForSecondsAt(nowMs));
}

QString clsChattingVisitor::WaitedForText(qint64 s)
{
    if (s <= 0)
        return QString();
    if (s < 60)
        return QString::number(s) + QStringLiteral(" Seconds");
    // 65 seconds gives m = 1 and r = 5, "1 Minute 5 Seconds". For 120 r is 0 and no seconds are
    // added, so the trim below takes off the blank after "Minutes".
    const qint64 m = s / 60;
    const qint64 r = s - 60 * m;
    QString text = QString::number(m) + (m > 1 ? QStringLiteral(" Minutes ") : QStringLiteral(" Minute "));
    if (r > 0)
        text += QString::number(r) + QStringLiteral(" Seconds");
    return text.trimmed();
}

QString clsChattingVisitor::ListName() const
{
    // A list row is laid out whole on every paint; the marks still show behind a cut name.
    return DisplayText::Cut(Name, DisplayText::kCellCharacters) + ListMarks();
}

QString clsChattingVisitor::ListMarks() const
{
    // Finished stands alone: returning here drops the other two marks, whatever their flags still
    // say.
    if (ChatSession.IsFinishedByVisitor)
        return QStringLiteral(" (Finished)");
    QString marks;
    if (ChatSession.IsTyping)
        marks += QStringLiteral(" (Typing)");
    // The waiting mark is for the queue and for this operator's own chats; a chat held by another
    // operator does not get it, even when the visitor there is waiting for a response.
    if ((TalkingToConnection == 0 || TalkingToConnection == myConnection()) &&
        ChatSession.IsWaitingForResponse)
        marks += QStringLiteral(" (Waiting)");
    return marks;
}

QString clsChattingVisitor::ListFullName() const
{
    const bool monitoring = ChatSession.IsMonitoredByMe;
    // A chat that went on without this operator says whose it is now.
    const bool goneFromMe = !ChatSession.IsFinishedByVisitor && !IsHis(myConnection());
    QString text;
    // The first two branches cannot both apply, because IsHis is true for a monitored chat and
    // goneFromMe is then false.
    if (monitoring) {
        text = QStringLiteral("Monitoring Chat With ") + Name.trimmed() + QStringLiteral(" And ") +
               TalkingToOperatorName();
    } else if (goneFromMe) {
        // The name is empty when the new holder is not in the operator list; the line then ends in
        // "(Now With Another Operator)".
        const QString now = TalkingToOperatorName();
        text = QStringLiteral("Chat With ") + Name +
               (TalkingToConnection == 0
                    ? QStringLiteral(" (Back In The Queue)")
                    : QStringLiteral(" (Now With ") +
                          (now.isEmpty() ? QStringLiteral("Another Operator") : now) + QLatin1Char(')'));
    } else {
        text = QStringLiteral("Chatting With ") + Name;
    }
    if (ChatSession.IsFinishedByVisitor)
        text += QStringLiteral(" (Has Left The Chat)");
    if (ChatSession.IsTyping)
        text += QStringLiteral(" (Typing)");
    // goneFromMe has to be tested as well: a chat that went back to the queue has connection 0 and
    // would otherwise pass the next condition.
    if (!goneFromMe && (TalkingToConnection == 0 || TalkingToConnection == myConnection()) &&
        ChatSession.IsWaitingForResponse && !ChatSession.IsOtherOperator)
        text += QStringLiteral(" (Waiting)");
    // When this operator monitors, the line reports the other operator's typing and leaves
    // MonitoredBy out.
    if (monitoring) {
        if (ChatSession.IsOperatorTyping)
            text += QStringLiteral(" (") + TalkingToOperatorName() + QStringLiteral(" Typing)");
    } else if (!MonitoredBy.isEmpty()) {
        text += QStringLiteral(" (Monitored By ") + MonitoredBy + QStringLiteral(")");
    }
    return text;
}

// ---- The visitor's country as the chats board shows it.

const QString &clsChattingVisitor::Country() const
{
    // An empty strGeoIP means not found yet, so the lookup is repeated on each read until it gives
    // a text, and never after that. The visitor can only be looked up through the site's key, so a
    // chat whose Domain matches no site stays unknown.
    if (strGeoIP.isEmpty()) {
        const std::shared_ptr<clsSite> site = Site();
        const std::shared_ptr<clsVisitor> visitor =
            site && modGlobals::Visitors
                ? modGlobals::Visitors->VisitorForVisitDetail(site->SiteKey, IPAddress, VisitorUserName)
                : nullptr;
        if (visitor) {
            // The country text may end in a bracketed code, which the board has no room for.
            QString country = visitor->CountryName;
            // For "Canada (CA)" open is 7 and close is 10, so four characters are removed from
            // position 7. A bracket that is never closed leaves the text whole.
            const qsizetype open = country.indexOf(QLatin1Char('('));
            if (open >= 0) {
                const qsizetype close = country.indexOf(QLatin1Char(')'), open);
                if (close >= 0)
                    country.remove(open, close - open + 1);
            }
            strGeoIP = country;
        }
    }
    return strGeoIP;
}

QString clsChattingVisitor::GeoIP() const
{
    // Country keeps the plain text and escaping happens only here, so CountryKnown can test for an
    // empty text without meeting the blank placeholder.
    const QString &country = Country();
    return country.isEmpty() ? QStringLiteral("&nbsp;") : HtmlEscape::Text(country);
}

bool clsChattingVisitor::CountryKnown() const
{
    return !Country().isEmpty();
}

// ---- The visitor's words by which suggested canned responses are ranked.

QString clsChattingVisitor::Keywords() const
{
    QStringList words;
    for (const clsChatLine &line : ChatSession.List) {
        // Lines in brackets are the system's own notes, not the visitor's words.
        if (line.Operator || line.ChatText.startsWith(QLatin1Char('[')))
            continue;
        for (const QString &w : ExtensionMethods::GetKeywords(line.ChatText))
            ExtensionMethods::AddToListIfNew(words, w);
    }
    // Sorting here settles the order of the result, since the loop below only leaves words out.
    words.sort();

    const QString operatorName = TalkingToOperatorName().toLower();
    const QString visitorName = Name.toLower();
    QStringList kept;
    for (const QString &w : std::as_const(words)) {
        if (w.isEmpty())
            continue;
        bool leftOut =
            ExtensionMethods::Contains(operatorName, w) || ExtensionMethods::Contains(visitorName, w);
        // Runs only for words the two names of this chat did not already rule out. It compares
        // whole texts, so a keyword that is just a part of an operator's Name or UserName is kept.
        if (!leftOut && modGlobals::Operators) {
            for (const std::shared_ptr<clsOperator> &op : modGlobals::Operators->List()) {
                if (op && (w.compare(op->Name, Qt::CaseInsensitive) == 0 ||
                           w.compare(op->UserName, Qt::CaseInsensitive) == 0)) {
                    leftOut = true;
                    break;
                }
            }
        }
        if (!leftOut)
            kept.append(w);
    }
    return kept.join(QLatin1Char(' ')).trimmed();
}

// ---- The chat's box on the chats board (the board itself: clsChattingVisitors::HTML).

namespace {

using HtmlEscape::Text;

// Room in a box for the operator's name.
constexpr int kOperatorNameRoom = 22;

} // namespace

QString clsChattingVisitor::HTMLBox(const QString &boxId) const
{
    return HTMLBox(boxId, Clock::Now().toMSecsSinceEpoch());
}

QString clsChattingVisitor::HTMLBox(const QString &boxId, qint64 nowMs) const
{
    const QString eol = modGlobals::EOL;
    const QString n = QString::number(Connection);
    const QString id = boxId.isEmpty() ? n : boxId;

    QString suffix;
    QString operatorText;
    const bool waiting = TalkingToConnection == 0;
    const qint64 waited = WaitedForSecondsAt(nowMs);
    if (waiting) {
        // Both limits are exclusive: 30 seconds gives no class, 31 gives waitingchat30, and from
        // 61 on the second assignment replaces the first, so a box never carries both.
        if (waited > 30)
            suffix = QStringLiteral(" waitingchat30");
        if (waited > 60)
            suffix = QStringLiteral(" waitingchat60");
    } else {
        suffix = QStringLiteral(" chatting");
        // Waiting for this operator: the box stands out as the list's row does.
        if (modGlobals::Globals && WaitsFor(modGlobals::Globals->MyConnection))
            suffix += QStringLiteral(" waitingforyou");
        // The name is cut before it is escaped. Cutting afterwards could split an entity and would
        // count its letters against the room; a name of 25 characters shows its first 22 and "..".
        const QString name = TalkingToOperatorName();
        operatorText = name.size() > kOperatorNameRoom
                           ? Text(name.left(kOperatorNameRoom)) + QStringLiteral("..")
                           : Text(name);
    }

    const QString myLanguage = modGlobals::Globals ? modGlobals::Globals->MyLanguage : QString();
    const QString language =
        Language.toLower() == myLanguage.toLower() ? QStringLiteral("&nbsp;") : Text(Language);

    QString department;
    // The cell shows the department, the wanted skills or both: "Sales" and "French" give
    // "Sales&nbsp;French". The separator depends on the member Department, not on the local text
    // being built.
    if (Department.isEmpty() && WantsSkills.isEmpty()) {
        department = QStringLiteral("&nbsp;");
    } else {
        if (!Department.isEmpty())
            department = Text(Department.trimmed());
        if (!WantsSkills.isEmpty())
            department +=
                (Department.isEmpty() ? QString() : QStringLiteral("&nbsp;")) + Text(WantsSkills.trimmed());
    }

    QString box;
    box.reserve(900);
    box += QStringLiteral("<div onClick=\"showChat('chat://") + n + QStringLiteral("');\" id='chat") + id +
           QStringLiteral("' class='chat") + suffix + QStringLiteral("'>") + eol;
    box += QStringLiteral(" <div class='name'>") + Text(Name) + QStringLiteral("</div>") + eol;
    box += QStringLiteral(" <div class='lang'>") + language +
           (Translating ? QStringLiteral(" (Trans)") : QString()) + QStringLiteral(" </div>") + eol;
    box += QStringLiteral(" <div class='loca'>") + GeoIP() + QStringLiteral("</div>") + eol;
    box += QStringLiteral(" <div class='site'>") + Text(Domain) + QStringLiteral("</div>") + eol;
    box += QStringLiteral(" <div class='dept'>") + department + QStringLiteral("</div>") + eol;
    // The texts follow the same test as the class suffix above, so a box styled as chatting never
    // invites a click to take the chat.
    if (waiting) {
        box += QStringLiteral(" <div class='op'>Waiting</div>") + eol;
        box += QStringLiteral(" <div class='opname'>Click To Take Chat</div>") + eol;
    } else {
        box += QStringLiteral(" <div class='op'>Chatting To:</div>") + eol;
        box += QStringLiteral(" <div class='opname'>") + operatorText + QStringLiteral("</div>") + eol;
    }
    if (!MonitoredBy.isEmpty())
        box += QStringLiteral(" <div class='monitored'>Monitored By: ") + Text(MonitoredBy) +
               QStringLiteral("</div>") + eol;
    else
        box += QStringLiteral("<div class='monitored'>&nbsp;</div>") + eol;
    // The board counts the waiting times of the boxes in view itself: from how long each visitor
    // had waited when the page was made and how long ago that was, which each tick hands it.
    const QString counts = WaitCountsUp()
                               ? QStringLiteral("' data-waited='") + QString::number(nowMs - ConnectedMs())
                               : QString();
    // counts begins with the quote that closes the class attribute and leaves its own value open,
    // so the quote added after it fits both cases. A visitor who arrived 65000 ms ago gets
    // data-waited='65000' beside the text "1 Minute 5 Seconds"; a frozen wait gets the text alone.
    box += QStringLiteral(" <div id='wait") + id + QStringLiteral("' class='waited") + counts +
           QStringLiteral("'>") + WaitedForText(waited) + QStringLiteral("</div>") + eol;
    box += QStringLiteral("</div>") + eol;
    return box;
}

// ---- A whole chat as one page (the previous-chat window, mails and tickets), the mail subject, and
// filling an entry from the header of a past chat.

namespace {

using HtmlEscape::Text;

// Positions of the tab-separated fields in a past chat's header. kHeaderFields is their number, so
// it has to grow with any field added before it.
enum HeaderField { hVisitorKey = 0, hName = 1, hOperators = 2, hStarted = 3, kHeaderFields = 4 };

// Puts label and value into the page as they are, so a caller must pass HTML: ChatHTMLFull runs
// names through Text first.
QString factRow(const QString &label, const QString &value)
{
    return QStringLiteral("<div class='surveyline'><div class='surveyheader'>") + label +
           QStringLiteral(":</div><div class='surveyvalue'>") + value + QStringLiteral("</div></div>") +
           modGlobals::EOL;
}

// Mail subjects are header fields: a line break from a visitor's name must not start a new field.
QString oneLine(QString text)
{
    // Each control character becomes one blank, so the length stays the same and a CR LF pair
    // turns into two blanks.
    for (QChar &c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

void clsChattingVisitor::UpdateForPreviousChat(const QString &data)
{
    // The header is what stands before the first vbEscape; the rest of the record is not read
    // here.
    const QStringList fields = data.section(modGlobals::vbEscape, 0, 0).split(modGlobals::vbTab);
    // A short header is noted and still used: value() gives an empty string for a missing
    // position, where at() would not allow it.
    if (fields.size() < kHeaderFields)
        DebugNotes::Record(
            QStringLiteral("Past chat header with %1 fields, %2 expected; the rest read as empty.")
                .arg(fields.size())
                .arg(int(kHeaderFields)));
    Name = fields.value(hName);
    // A fresh entry has TalkingToConnection 0, so TalkingToOperatorName returns this text in the
    // pages and in the mail subject.
    PreviousChatOperatorName = fields.value(hOperators);
    // The text names no time zone and is read as local time. One that does not fit the format
    // gives an invalid date, for which waitSpan has no span and the wait shows as 0.
    ConnectedDate =
        QDateTime::fromString(fields.value(hStarted).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    const VisitorKeyParts key = splitVisitorKey(fields.value(hVisitorKey), 1);
    // Domain is what Site() later searches by. When the key matches no site, Domain keeps its old
    // value, empty in a fresh entry.
    if (modGlobals::Sites) {
        if (const std::shared_ptr<clsSite> site = modGlobals::Sites->SiteFromKey(key.SiteKey))
            Domain = site->Domain;
    }
    IPAddress = key.IPAddress;
    VisitorUserName = key.UserName;
}

QString clsChattingVisitor::ChatHTMLFull()
{
    const QString eol = modGlobals::EOL;
    QString h = QStringLiteral("<div id='survey' class='surveybackground'>") + eol;
    if (const std::shared_ptr<clsSite> site = Site())
        h += factRow(QStringLiteral("Site"), Text(site->SiteName));
    h += factRow(QStringLiteral("Started"), clsChat::LongDateTimeText(ConnectedDate));
    h += factRow(QStringLiteral("Operator"), Text(TalkingToOperatorName()));
    h += factRow(QStringLiteral("Visitor"), Text(Name));
    for (const clsChatSurveyLine &row : std::as_const(ChatSession.PreChatSurveyLines))
        h += row.LineAsHTML();
    // The first post-chat row gets the line above it, which sets the answers given after the chat
    // apart from the facts and pre-chat rows.
    for (qsizetype i = 0; i < ChatSession.PostChatSurveyLines.size(); ++i) {
        const clsChatSurveyLine &row = ChatSession.PostChatSurveyLines.at(i);
        h += i == 0 ? row.LineAsHTMLWithTopBorder() : row.LineAsHTML();
    }
    h += QStringLiteral("</div>") + eol;

    // The whole block depends on there being a row, as its heading would otherwise stand above
    // nothing.
    if (ChatSession.WrapUpLinesCount() >= 1) {
        h += QStringLiteral("<div id='wrapup' class='wrapupbackground'>") + eol;
        h += QStringLiteral("<div class='surveyline'><div class='surveyheader'>Operator Chat Wrap Up</div>"
                            "<div class='surveyvalue'></div></div>") +
             eol;
        for (const clsChatSurveyLine &row : std::as_const(ChatSession.WrapUpLines))
            h += row.LineAsHTML();
        h += QStringLiteral("</div>") + eol;
    }

    h += QStringLiteral("<div id='chatbox' class='chatcontainer'>") + eol;
    for (clsChatLine &line : ChatSession.List)
        h += line.LineAsHTML();
    // Closes two elements, the marker at the end of the transcript and the chatbox around the
    // lines. Body and html are left open for the caller to close.
    h += QStringLiteral("<div id='lastelement'>&nbsp;</div></div>") + eol;
    return h;
}

QString clsChattingVisitor::ChatHTMLForPrevious()
{
    // The four fact rows count also when the site row is left out; wrap-up rows do not count.
    const int rows = ChatSession.PreChatSurveyListCount() + ChatSession.PostChatSurveyListCount() + 4;
    // With counts of 2 and 1 from the two surveys, the page head is told 7 rows.
    return modGlobals::Globals->ChatHTMLHeader(rows, false, 10) + ChatHTMLFull() +
           QStringLiteral("</body></html>");
}

QString clsChattingVisitor::ChatHTMLForEmail()
{
    // Built once, on the first call, with the WebFont of that moment, and reused for later mails.
    // The page has no other style source, so a class added to the markup of ChatHTMLFull or its
    // rows needs its rule here too.
    static const QStringList head = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral(" <title>Brelvo Chat</title>"),
        QStringLiteral(" <style>"),
        QStringLiteral("  body {font-family:") + clsGlobals::WebFont() +
            QStringLiteral(";background-color:White;}"),
        QStringLiteral("  .chatcontainer {padding-left:10px;padding-right:5px;padding-top:10px;clear:both;"
                       "border-top:1px Solid #cccccc;}"),
        QStringLiteral("  .surveybackground {background:White;padding-top:5px;padding-bottom:5px;}"),
        QStringLiteral(
            "  .wrapupbackground {background:White;border-top:1px Solid #cccccc;white-space: nowrap;"
            "margin-top:10px;padding-top:5px;padding-bottom:5px;}"),
        QStringLiteral("  .says {color:Gray;padding-bottom:5px;}"),
        QStringLiteral("  .whispers {color:#336699;padding-bottom:5px;}"),
        QStringLiteral("  .lineoperator {padding-left:10px;padding-bottom:5px;}"),
        QStringLiteral("  .linetranslated {padding-left:10px;color:#408000;padding-bottom:5px;}"),
        QStringLiteral("  .linevisitor {padding-left:10px;color:blue;padding-bottom:5px;}"),
        QStringLiteral("  .linewhisper {padding-left:10px;color:#808080;padding-bottom:5px;}"),
        QStringLiteral("  .separator {padding-bottom:10px;border-top:1px;}"),
        QStringLiteral("  .surveyheader {font-weight:bold;float:left;padding-left:10px;padding-bottom:3px;"
                       "min-width:120px;}"),
        QStringLiteral("  .wrapupmessage {font-weight:bold;padding-left:10px;}"),
        QStringLiteral("  .surveyvalue {float:left;padding-left:10px;padding-bottom:3px;}"),
        QStringLiteral("  .surveyline {clear:both;padding-bottom:5px;}"),
        QStringLiteral(" </style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
    };
    const QString eol = modGlobals::EOL;
    return clsGlobals::WebDocType() + head.join(eol) + eol + ChatHTMLFull() +
           QStringLiteral("</body></html>");
}

QString clsChattingVisitor::EmailSubject() const
{
    // No known operator name makes it a missed chat. oneLine is given the finished subject, so
    // Name, Domain and the operator's name are all covered.
    const QString operatorName = TalkingToOperatorName();
    if (!operatorName.isEmpty())
        return oneLine(QStringLiteral("Chat With ") + Name + QStringLiteral(" And Operator ") + operatorName +
                       QStringLiteral(" On Site ") + Domain);
    return oneLine(QStringLiteral("Missed Chat With ") + Name + QStringLiteral(" On Site ") + Domain);
}

// The chats board: one box per chat, coloured by waiting time. The main window moves the waiting
// times between reloads with updateWaiting(box id, text, seconds). The box and waiting element ids
// carry the connection number, as does the chat:// link that takes the chat; a finished chat and a
// new one of the same connection are both on the board, so a later box of a connection gets a
// suffix and each waiting time lands in its own box.
#include <QHash>

#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/boxstyle.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

using HtmlEscape::Text;

// Room in a box for the operator's name.
constexpr int kOperatorNameRoom = 22;

QString boardHead()
{
    const QString eol = modGlobals::EOL;
    // The class names here are those HTMLBox writes, so both change together. updateWaiting puts
    // "chat" or "wait" in front of the id it gets and replaces the box's whole class: 45 seconds
    // give "chat waitingchat30", 75 give "chat waitingchat60" and a red waiting time.
    const QStringList lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral(" <title>Chatting Visitors</title>"),
        QStringLiteral("<style>"),
        BoxStyleRules(QStringLiteral("chat")),
        QStringLiteral(".chatting {background: rgba(197,238,249,1);}"),
        QStringLiteral(".waitingchat30 {background: rgba(166,237,173,0.67);}"),
        QStringLiteral(".waitingchat60{background: rgba(239,172,165,0.67);}"),
        QStringLiteral(".name {padding-bottom:5px;float:left;width:180px;overflow:hidden;}"),
        QStringLiteral(".loca {padding-bottom:5px;width:230px;overflow:hidden;font-size:10px;}"),
        QStringLiteral(
            ".lang {float:right;font-size:10px;padding-top:3px;color:gray;width:50px;overflow:hidden;"
            "text-align:right;}"),
        QStringLiteral(".site {font-size:14px;width:230px;overflow:hidden;clear:both;}"),
        QStringLiteral(".dept {font-size:12px;width:230px;overflow:hidden;}"),
        QStringLiteral(".op {font-size:12px;padding-top:7px;float:left;}"),
        QStringLiteral(".opname {font-size:12px;padding-left:5px;padding-top:7px;float:right;}"),
        QStringLiteral(".monitored {font-size:10px;clear:both;float:left;padding-top:5px;max-width:180px;"
                       "overflow:hidden;}"),
        QStringLiteral(".waited {font-size:10px;color:gray;float:right;padding-top:5px;}"),
        QStringLiteral(".waitedlong {font-size:10px;color:red;float:right;padding-top:5px;}"),
        QStringLiteral("</style>"),
        QStringLiteral("<script lang='javascript'>function showChat(id){window.open(id,'_self');}</script>"),
        // The waiting element may be missing (the box of a finished chat, a page mid-reload): the
        // colour change must not stop at it.
        QStringLiteral("<script lang='javascript'>function updateWaiting(id,value,secs){"
                       "var w=document.getElementById('wait'+id);var c=document.getElementById('chat'+id);"
                       "if(w){w.innerHTML=value;}if(c){var cn;if(secs<30){cn='chat';}"
                       "if(secs>=30 && secs<60){cn='chat waitingchat30';}"
                       "if(secs>=60){cn='chat waitingchat60';if(w){w.className='waitedlong';}}"
                       "c.className=cn;}}</script>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
    };
    // The body is left open here; HTML() adds the boxes and the closing tags.
    return clsGlobals::WebDocType() + lines.join(eol) + eol;
}

// The id of the box-th box of a connection on the board.
QString boardId(qint64 connection, int box)
{
    const QString n = QString::number(connection);
    // Boxes count from 1. For connection 12 the first box is "12" and the second "12_2".
    return box <= 1 ? n : n + QLatin1Char('_') + QString::number(box);
}

} // namespace

QString clsChattingVisitor::HTMLBox(const QString &boxId) const
{
    const QString eol = modGlobals::EOL;
    const QString n = QString::number(Connection);
    // A call without a box id falls back on the connection number, which is also the id of a
    // connection's first box.
    const QString id = boxId.isEmpty() ? n : boxId;

    QString suffix;
    QString operatorText;
    // No operator connection means that nobody has taken the chat yet. This choice drives the
    // colour, the operator row and the invitation to click.
    const bool waiting = TalkingToConnection == 0;
    if (waiting) {
        // The second test overrides the first: 20 seconds give no suffix, 45 the first colour, 75
        // the second.
        if (WaitedForSeconds() > 30)
            suffix = QStringLiteral(" waitingchat30");
        if (WaitedForSeconds() > 60)
            suffix = QStringLiteral(" waitingchat60");
    } else {
        suffix = QStringLiteral(" chatting");
        const QString name = TalkingToOperatorName();
        // Cut before the text is coded for HTML; cutting afterwards could split an entity such as
        // "&amp;". A name of 25 characters shows its first 22 and "..".
        operatorText = name.size() > kOperatorNameRoom
                           ? Text(name.left(kOperatorNameRoom)) + QStringLiteral("..")
                           : Text(name);
    }

    const QString myLanguage = modGlobals::Globals ? modGlobals::Globals->MyLanguage : QString();
    // A language is shown just when it differs from the operator's own, letter case ignored. The
    // blank keeps the cell from collapsing.
    const QString language =
        Language.toLower() == myLanguage.toLower() ? QStringLiteral("&nbsp;") : Text(Language);

    QString department;
    if (Department.isEmpty() && WantsSkills.isEmpty()) {
        department = QStringLiteral("&nbsp;");
    } else {
        if (!Department.isEmpty())
            department = Text(Department.trimmed());
        // Skills follow the department in the same row: "Sales" and "billing" give
        // "Sales&nbsp;billing". Without a department they stand alone, with no blank in front.
        if (!WantsSkills.isEmpty())
            department +=
                (Department.isEmpty() ? QString() : QStringLiteral("&nbsp;")) + Text(WantsSkills.trimmed());
    }

    QString box;
    box.reserve(900);
    // The link carries the plain connection number even in a second box, because it names the
    // connection to take; the element id needs the suffix to stay unique on the page.
    box += QStringLiteral("<div onClick=\"showChat('chat://") + n + QStringLiteral("');\" id='chat") + id +
           QStringLiteral("' class='chat") + suffix + QStringLiteral("'>") + eol;
    box += QStringLiteral(" <div class='name'>") + Text(Name) + QStringLiteral("</div>") + eol;
    box += QStringLiteral(" <div class='lang'>") + language +
           (Translating ? QStringLiteral(" (Trans)") : QString()) + QStringLiteral(" </div>") + eol;
    box += QStringLiteral(" <div class='loca'>") + GeoIP() + QStringLiteral("</div>") + eol;
    box += QStringLiteral(" <div class='site'>") + Text(Domain) + QStringLiteral("</div>") + eol;
    box += QStringLiteral(" <div class='dept'>") + department + QStringLiteral("</div>") + eol;
    if (waiting) {
        box += QStringLiteral(" <div class='op'>Waiting</div>") + eol;
        box += QStringLiteral(" <div class='opname'>Click To Take Chat</div>") + eol;
    } else {
        box += QStringLiteral(" <div class='op'>Chatting To:</div>") + eol;
        box += QStringLiteral(" <div class='opname'>") + operatorText + QStringLiteral("</div>") + eol;
    }
    // Both branches write the row, so boxes keep the same layout whether or not somebody monitors
    // the chat.
    if (!MonitoredBy.isEmpty())
        box += QStringLiteral(" <div class='monitored'>Monitored By: ") + Text(MonitoredBy) +
               QStringLiteral("</div>") + eol;
    else
        box += QStringLiteral("<div class='monitored'>&nbsp;</div>") + eol;
    // This id is the one updateWaiting looks up to move the time without a reload. The box starts
    // with the grey class; the script sets the red one.
    box += QStringLiteral(" <div id='wait") + id + QStringLiteral("' class='waited'>") + WaitedFor() +
           QStringLiteral("</div>") + eol;
    box += QStringLiteral("</div>") + eol;
    return box;
}

QString clsChattingVisitors::HTML() const
{
    // Built on the first call and kept for the rest of the run, so a later change to anything in
    // the head does not reach the board.
    static const QString head = boardHead();
    QString page;
    page.reserve(head.size() + 700 * m_list.size() + 32);
    page += head;
    QHash<qint64, int> boxes;
    for (const Entry &chat : m_list) {
        // Chats between operators are passed over before counting. BoardIds and BoardId do the
        // same and walk the list in the same order; if one of the three differed, waiting times
        // would go to the wrong boxes.
        if (chat->ChatSession.IsOtherOperator)
            continue;
        // A connection not met yet starts at 0 in the hash, so its first box gets number 1.
        const int box = ++boxes[chat->Connection];
        page += chat->HTMLBox(boardId(chat->Connection, box));
    }
    page += QStringLiteral("</body></html>") + modGlobals::EOL;
    return page;
}

// Gives the ids of all boxes in one walk, where BoardId would walk the list again for each chat.
// The keys are plain pointers that keep no entry alive. The ids hold until the list changes: once
// the first chat of connection 12 is gone, "12_2" becomes "12".
QHash<const clsChattingVisitor *, QString> clsChattingVisitors::BoardIds() const
{
    QHash<const clsChattingVisitor *, QString> ids;
    QHash<qint64, int> boxes;
    for (const Entry &e : m_list) {
        if (e->ChatSession.IsOtherOperator)
            continue;
        ids.insert(e.get(), boardId(e->Connection, ++boxes[e->Connection]));
    }
    return ids;
}

// Finds the box number by counting the boxes of the same connection up to this chat.
QString clsChattingVisitors::BoardId(const clsChattingVisitor &chat) const
{
    if (chat.ChatSession.IsOtherOperator)
        return QString();
    int box = 0;
    for (const Entry &e : m_list) {
        if (e->ChatSession.IsOtherOperator || e->Connection != chat.Connection)
            continue;
        ++box;
        // Compared by address, so the argument must be the list's own entry. A copy, or a chat no
        // longer in the list, gives an empty id.
        if (e.get() == &chat)
            return boardId(chat.Connection, box);
    }
    return QString();
}

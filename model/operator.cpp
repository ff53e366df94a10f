/*
 * Turns one operator's fields into the texts shown for that operator, up to the complete box of
 * the operators page. StatusText() supplies the status word to the longer texts, and HTMLBox()
 * combines these with the names from ChattingToNames(), which reads the shared
 * modGlobals::ChattingVisitors list. The text methods return plain text; escaping is done once, in
 * HTMLBox(), so any other use in markup must escape them itself.
 */
#include "model/operator.h"

#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/chattingvisitors.h"
#include "model/modglobals.h"

QString clsOperator::StatusText() const
{
    switch (Status) {
    case 0:
        return QStringLiteral("On Line");
    case 1:
        return QStringLiteral("Busy");
    case 2:
        return QStringLiteral("Be Right Back");
    case 3:
        return QStringLiteral("Away");
    default:
        return QString();
    }
}

QString clsOperator::NameDeptStatus() const
{
    QString text = Name;
    if (!Department.isEmpty())
        text += QStringLiteral(" (") + Department + QLatin1Char(')');
    // For an unknown status the word is empty and the text ends in " - ".
    return text + QStringLiteral(" - ") + StatusText();
}

QString clsOperator::StatusFullText() const
{
    QString text = StatusText();
    if (!StatusMessage.isEmpty())
        text += QStringLiteral(" (") + StatusMessage + QLatin1Char(')');
    return text;
}

QString clsOperator::DepartmentAndSkills() const
{
    if (Skills.isEmpty())
        return Department;
    if (Department.isEmpty())
        return Skills;
    return Department + QStringLiteral(" - ") + Skills;
}

QString clsOperator::ChattingToNames() const
{
    // The server's own chat count decides first: at zero or below the list is not searched, even
    // if a chat in it still names this connection.
    if (CurrentChats <= 0)
        return QString();
    QString names;
    for (const auto &chat : modGlobals::ChattingVisitors->List()) {
        if (chat->TalkingToConnection != Connection)
            continue;
        if (!names.isEmpty())
            names += QStringLiteral(", ");
        names += chat->Name;
    }
    return names;
}

QString clsOperator::HTMLBox() const
{
    const QString &eol = modGlobals::EOL;
    const QString number = QString::number(Connection);
    const QString chatting = ChattingToNames();
    const QString nbsp = QStringLiteral("&nbsp;");

    QString box;
    box += QStringLiteral("<div onClick=\"showChat('operator://") + number + QStringLiteral("');\" id='op") +
           number + QStringLiteral("' class='operator") +
           (Status == 0 ? QStringLiteral(" online") : QString()) + QStringLiteral("'>") + eol;
    box += QStringLiteral("<div class='name'>") + HtmlEscape::Text(Name) + QStringLiteral("</div>") + eol;
    box += QStringLiteral("<div class='dept'>") + HtmlEscape::Text(DepartmentAndSkills()) +
           QStringLiteral("</div>") + eol;
    box += QStringLiteral("<div class='stat'>") + HtmlEscape::Text(StatusFullText()) +
           QStringLiteral("</div>") + eol;
    box += QStringLiteral("<div class='chto'>") +
           (chatting.isEmpty() ? nbsp : QStringLiteral("Chatting To:")) + QStringLiteral("</div>") + eol;
    // The placeholder is markup and must bypass the escaping, which would make "&nbsp;" appear as
    // literal text. It also keeps the line's height when there are no chats.
    box += QStringLiteral("<div class='names'>") + (chatting.isEmpty() ? nbsp : HtmlEscape::Text(chatting)) +
           QStringLiteral("</div>") + eol;
    box += QStringLiteral("</div>") + eol;
    return box;
}

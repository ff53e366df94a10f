// A whole chat as one page (the previous-chat window, mails and tickets), the mail subject, and
// filling an entry from the header of a past chat.
#include "core/debugnotes.h"
#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitorkey.h"

#include <QStringList>

namespace {

using HtmlEscape::Text;

// Positions in the tab-separated header of a past chat. kHeaderFields has to stay one above the
// last of them, since a header is checked against it as a count.
enum HeaderField { hVisitorKey = 0, hName = 1, hOperators = 2, hStarted = 3, kHeaderFields = 4 };

// Label and value go in unescaped and the colon is added here, so names typed by people have to
// pass through Text before they get here.
QString factRow(const QString &label, const QString &value)
{
    return QStringLiteral("<div class='surveyline'><div class='surveyheader'>") + label +
           QStringLiteral(":</div><div class='surveyvalue'>") + value + QStringLiteral("</div></div>") +
           modGlobals::EOL;
}

// Mail subjects are header fields: a line break from a visitor's name must not start a new field.
QString oneLine(QString text)
{
    // Each control character becomes one blank, so a CR LF pair leaves two blanks and the length
    // stays the same.
    for (QChar &c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

// Fills this entry from the part of data before the first vbEscape; what follows is not read here.
// A short header is only noted: fields.value gives an empty string past the end, so the
// assignments below still run and blank what they set.
void clsChattingVisitor::UpdateForPreviousChat(const QString &data)
{
    const QStringList fields = data.section(modGlobals::vbEscape, 0, 0).split(modGlobals::vbTab);
    if (fields.size() < kHeaderFields)
        DebugNotes::Record(
            QStringLiteral("Past chat header with %1 fields, %2 expected; the rest read as empty.")
                .arg(fields.size())
                .arg(int(kHeaderFields)));
    Name = fields.value(hName);
    PreviousChatOperatorName = fields.value(hOperators);
    // fromString needs the exact pattern, hence the trimming; a text that does not fit it leaves
    // ConnectedDate invalid.
    ConnectedDate =
        QDateTime::fromString(fields.value(hStarted).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    const VisitorKeyParts key = splitVisitorKey(fields.value(hVisitorKey), 1);
    // Domain changes only when the key leads to a known site and otherwise keeps its earlier
    // value, whereas the address and user name below are overwritten either way.
    if (modGlobals::Sites) {
        if (const std::shared_ptr<clsSite> site = modGlobals::Sites->SiteFromKey(key.SiteKey))
            Domain = site->Domain;
    }
    IPAddress = key.IPAddress;
    VisitorUserName = key.UserName;
}

// Builds the inside of the page only; ChatHTMLForPrevious and ChatHTMLForEmail put the head before
// it and the closing tags after it. The order is facts, pre-chat survey, post-chat survey,
// wrap-up, chat lines.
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
    for (qsizetype i = 0; i < ChatSession.PostChatSurveyLines.size(); ++i) {
        const clsChatSurveyLine &row = ChatSession.PostChatSurveyLines.at(i);
        // Only the first post-chat row draws a top border, which sets the block off from the rows
        // above it.
        h += i == 0 ? row.LineAsHTMLWithTopBorder() : row.LineAsHTML();
    }
    h += QStringLiteral("</div>") + eol;

    // Without wrap-up lines the whole block is left out, so its heading does not stand alone.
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
    // The two closing tags end lastelement and then the chatbox opened above.
    h += QStringLiteral("<div id='lastelement'>&nbsp;</div></div>") + eol;
    return h;
}

QString clsChattingVisitor::ChatHTMLForPrevious()
{
    // The four fact rows count also when the site row is left out; wrap-up rows do not count.
    const int rows = ChatSession.PreChatSurveyListCount() + ChatSession.PostChatSurveyListCount() + 4;
    // With 3 pre-chat and 2 post-chat rows the header is given 3 + 2 + 4 = 9. The last string
    // closes body and html, which the header has to leave open.
    return modGlobals::Globals->ChatHTMLHeader(rows, false, 10) + ChatHTMLFull() +
           QStringLiteral("</body></html>");
}

// The page carries its own style sheet, so a class renamed in factRow or ChatHTMLFull has to be
// renamed here too.
QString clsChattingVisitor::ChatHTMLForEmail()
{
    // Built on the first call and reused by later ones, so the font WebFont gave then stays in it.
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
    // join puts line ends only between the entries, so the one after the last is added separately.
    return clsGlobals::WebDocType() + head.join(eol) + eol + ChatHTMLFull() +
           QStringLiteral("</body></html>");
}

// An empty operator name selects the "Missed" wording. With Name "Ann", operator "Bob" and Domain
// "example.com" the result is "Chat With Ann And Operator Bob On Site example.com". The finished
// text goes through oneLine as a whole, which covers the operator name and the domain as well; it
// is plain text, so nothing is HTML-escaped.
QString clsChattingVisitor::EmailSubject() const
{
    const QString operatorName = TalkingToOperatorName();
    if (!operatorName.isEmpty())
        return oneLine(QStringLiteral("Chat With ") + Name + QStringLiteral(" And Operator ") + operatorName +
                       QStringLiteral(" On Site ") + Domain);
    return oneLine(QStringLiteral("Missed Chat With ") + Name + QStringLiteral(" On Site ") + Domain);
}

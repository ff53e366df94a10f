// One chat session: its creation, the line adders, the survey, the chat record and the page.
#include "model/chat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>

#include "core/clsxml.h"
#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/htmlescape.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

// The link form that the transcript HTML reads back; URL and name go in unchanged and are coded
// when the line is shown.
QString linkText(const QString &url, const QString &linkName)
{
    // Without a name the bare URL is the whole text, with no tags around it. AddLinkFromVisitor
    // and AddLinkFromOperator still set IsLink on such a line, so the flag does not promise that
    // the tagged form is present.
    if (linkName.isEmpty())
        return url;
    return QStringLiteral("<link><url>") + url + QStringLiteral("</url><name>") + linkName +
           QStringLiteral("</name></link>");
}

// The locale's long time format without its time-zone name, which the long forms of some locales
// carry and a transcript does not want.
QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    // Text between single quotes is literal in a Qt time format, so a "t" inside quotes belongs to
    // a word and stays. The quotes are copied too, or that word would be read as format letters
    // afterwards. "HH:mm:ss t" comes out as "HH:mm:ss", and "tttt" goes as a whole.
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    // Dropping the zone letters can leave a blank at either end, which would show up in the
    // finished text.
    return out.trimmed();
}

} // namespace

clsChat::clsChat()
{
    // The clock is read once so that both dates hold the same moment. All other members start from
    // the initial values in the class.
    const QDateTime now = QDateTime::currentDateTime();
    OperatorLastKeyPress = now;
    StartDate = now;
}

// Changes flags and nothing else: the transcript and the preview text stay. IsFinishedByVisitor
// also makes a "session end" wrap-up form due, see WrapUpHTML.
void clsChat::EndedByVisitor()
{
    IsFinishedByVisitor = true;
    IsTyping = false;
    IsWaitingForResponse = false;
}

QString clsChat::ShortTimeText(const QDateTime &when)
{
    // An unreadable time in a chat record arrives here as an invalid QDateTime; its line then
    // shows no time and is still kept.
    if (!when.isValid())
        return QString();
    return QLocale().toString(when.time(), QLocale::ShortFormat);
}

QString clsChat::LongDateTimeText(const QDateTime &when)
{
    // Without this check an invalid date would still give the blank that joins the two halves, so
    // callers could not test the result for emptiness.
    if (!when.isValid())
        return QString();
    const QLocale locale;
    return locale.toString(when.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), longTimeFormat(locale));
}

// The last step of every line adder. It stamps the line with this machine's clock, overwriting any
// Time already set, and stores formatted text, so a later change of locale leaves old lines as
// they are. Lines read by CurrentChatReceived do not pass through here, because they carry the
// times of the record.
void clsChat::appendLine(clsChatLine line)
{
    line.Time = ShortTimeText(QDateTime::currentDateTime());
    List.append(std::move(line));
}

void clsChat::AddLineFromOperator(const QString &text, const QString &operatorName)
{
    clsChatLine line;
    line.Operator = true;
    line.OperatorName = operatorName;
    line.ChatText = text;
    // A sent message ends the typing it came from, whichever operator wrote it, and answers the
    // visitor, so all three flags fall together.
    IsOperatorTyping = false;
    IsTypingByMe = false;
    IsWaitingForResponse = false;
    appendLine(std::move(line));
}

void clsChat::AddLineFromVisitor(const QString &text, const QString &visitorName)
{
    clsChatLine line;
    line.VisitorName = visitorName;
    line.ChatText = text;
    IsTyping = false;
    IsWaitingForResponse = true;
    // The preview held the text while it was being typed; now that the message itself is a line,
    // keeping it would show the text twice on the page.
    PreviewMessage.clear();
    appendLine(std::move(line));
}

// Leaves the typing and waiting flags alone: a whisper is not an answer to the visitor, who goes
// on waiting.
void clsChat::AddWhisperLine(const QString &text)
{
    clsChatLine line;
    line.Operator = true;
    line.Whispered = true;
    // Before the globals exist the whisper is stored without a name instead of being dropped.
    line.OperatorName = modGlobals::Globals ? modGlobals::Globals->MyName : QString();
    line.ChatText = text;
    appendLine(std::move(line));
}

// Unlike AddWhisperLine, this takes the name from the caller and resets the flags as
// AddLineFromOperator does. Whispered keeps the line out of HasLineFrom.
void clsChat::AddLineWhisperFromOperator(const QString &text, const QString &operatorName)
{
    clsChatLine line;
    line.Operator = true;
    line.Whispered = true;
    line.OperatorName = operatorName;
    line.ChatText = text;
    IsOperatorTyping = false;
    IsTypingByMe = false;
    IsWaitingForResponse = false;
    appendLine(std::move(line));
}

// For the flags a link counts as a message of the visitor: he has stopped typing and now waits for
// an answer.
void clsChat::AddLinkFromVisitor(const QString &url, const QString &visitorName, const QString &linkName)
{
    clsChatLine line;
    line.IsLink = true;
    line.VisitorName = visitorName;
    line.ChatText = linkText(url, linkName);
    IsTyping = false;
    IsWaitingForResponse = true;
    appendLine(std::move(line));
}

void clsChat::AddLinkFromOperator(const QString &url, const QString &operatorName, const QString &linkName)
{
    clsChatLine line;
    line.Operator = true;
    line.IsLink = true;
    line.OperatorName = operatorName;
    line.ChatText = linkText(url, linkName);
    IsOperatorTyping = false;
    // A link answers the visitor just as a text does.
    IsWaitingForResponse = false;
    appendLine(std::move(line));
}

std::optional<QString> clsChat::ThisOperator(const QString &names, qint64 number)
{
    // With no comma the number is not looked at: "Ann" gives "Ann" for number 1 and for number 5.
    // With "Ann,Bob", 2 gives "Bob" and 3 gives nothing. An empty element, as number 2 in
    // "Ann,,Bob", gives an empty name, which the caller does not count as missing.
    if (!names.contains(QLatin1Char(',')))
        return names;
    const QStringList split = names.split(QLatin1Char(','));
    if (number < 1 || number > split.size())
        return std::nullopt;
    return split.at(qsizetype(number - 1));
}

// ---- The pre-chat survey ("@PRECHATSURVEY") and the contact details read from it.

QString clsChat::SurveyValue(QString value)
{
    return value.replace(QStringLiteral("%CRLF%"), modGlobals::vbCr + modGlobals::vbLf, Qt::CaseInsensitive);
}

void clsChat::PreChatSurveyReceived(const QString &data)
{
    clsXML survey(data);
    clsXML field;
    // Cleared before anything is read, so a survey without fields leaves no rows.
    // CurrentChatReceived differs: there an empty part keeps the rows held.
    PreChatSurveyLines.clear();
    // A survey without fields, or one that opens with an empty field, gives no row: an empty row
    // would only show a lone ":" above the transcript. An empty field later on ends the survey.
    QString content = survey.ExtractTag(QStringLiteral("field"));
    // One empty field at the start is passed over by asking a second time. If that comes back
    // empty too, the loop below does not run.
    if (content.isEmpty())
        content = survey.ExtractTag(QStringLiteral("field"));
    while (!content.isEmpty()) {
        field.setXML(content);
        clsChatSurveyLine row;
        row.FieldName = field.ExtractTag(QStringLiteral("name"));
        row.Value = SurveyValue(field.ExtractTag(QStringLiteral("value")));
        PreChatSurveyLines.append(row);
        content = survey.ExtractTag(QStringLiteral("field"));
    }
}

// Looks in three places, surest first: the address left with a message, the first row whose field
// name mentions "email", then the first value with an "@" in it.
QString clsChat::FindEmailAddress() const
{
    if (!LeftMessageEmail.isEmpty())
        return LeftMessageEmail;
    QString found;
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        if (row.FieldName.contains(QStringLiteral("email"), Qt::CaseInsensitive)) {
            found = row.Value;
            // The first row with a fitting name decides, even when its value is empty. A later
            // "email" row can then be found just through the "@" search below.
            break;
        }
    }
    if (!found.isEmpty())
        return found;
    // Catches an address typed into a field of another name, such as "Contact". The whole value is
    // returned, including any words around the address.
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        if (row.Value.contains(QLatin1Char('@')))
            return row.Value;
    }
    return QString();
}

QString clsChat::FindCompanyName() const
{
    // The first field name containing "company" wins, "Company name" included, and its value is
    // returned even if empty; later rows are not tried.
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        if (row.FieldName.contains(QStringLiteral("company"), Qt::CaseInsensitive))
            return row.Value;
    }
    return QString();
}

QString clsChat::FindDepartment() const
{
    for (const clsChatSurveyLine &row : PreChatSurveyLines) {
        // The full word must be the whole field name, while "dept" may stand anywhere in it:
        // "DEPARTMENT" and "Your Dept." match, "Department code" does not.
        if (row.FieldName.compare(QStringLiteral("department"), Qt::CaseInsensitive) == 0 ||
            row.FieldName.contains(QStringLiteral("dept"), Qt::CaseInsensitive))
            return row.Value;
    }
    return QString();
}

// ---- The chat record: the server's whole account of one chat up to now (header, transcript, pre- and
// post-chat survey, wrap-up), read into a session.

namespace {

// Positions of the parts after the record is split at the escape character. They mirror the order
// in which the record is sent, so they cannot be renumbered freely.
enum Part { pHeader = 0, pTranscript = 1, pPreChat = 2, pPostChat = 3, pWrapUp = 4 };
// Parts 0 to 3 must be there; the wrap-up part may be absent and then reads as no rows.
constexpr int kRequiredParts = 4;
// Positions in the TAB-separated header. Numbering starts at 1 because field 0 is not read.
enum HeaderField { hVisitorName = 1, hOperatorNames = 2, hStart = 3, hLeftEmail = 4, hLeftMessage = 5 };
constexpr int kHeaderFields = 6;

QString fieldAt(const QStringList &fields, int i)
{
    // Lets short headers and rows read as empty text where at() would run past the end of the
    // list.
    return i < fields.size() ? fields.at(i) : QString();
}

QDateTime sqlDateTime(const QString &text)
{
    // Text in any other form gives an invalid QDateTime, which ShortTimeText and LongDateTimeText
    // turn into "". The trimming also removes a line feed left in front of the time when lines are
    // separated by CR LF, since the transcript is split at CR alone.
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Trailing blanks and control characters go, leading blanks stay (they may indent a message).
QString lineText(const QString &text)
{
    return ExtensionMethods::TrimStart(ExtensionMethods::TrimEnd(text));
}

} // namespace

bool clsChat::CurrentChatReceived(const QString &data)
{
    const QStringList parts = data.split(modGlobals::vbEscape);
    if (parts.size() < kRequiredParts) {
        // Not a chat record: keep the transcript that the operator is reading.
        DebugNotes::Record(QStringLiteral("Chat record for chat %1 ignored: %2 parts, at least %3 expected.")
                               .arg(ChatUID)
                               .arg(parts.size())
                               .arg(kRequiredParts));
        // Returned before any member has been touched, so the caller can go on with the session as
        // it was.
        return false;
    }
    const QStringList header = parts.at(pHeader).split(modGlobals::vbTab);
    // A short header is noted but does not reject the record: the transcript in it is still worth
    // showing.
    if (header.size() < kHeaderFields)
        DebugNotes::Record(QStringLiteral("Chat record for chat %1: %2 header fields, %3 expected; the "
                                          "missing ones read as empty.")
                               .arg(ChatUID)
                               .arg(header.size())
                               .arg(kHeaderFields));
    const QString visitorName = fieldAt(header, hVisitorName);
    const QString operatorNames = fieldAt(header, hOperatorNames);
    const QDateTime start = sqlDateTime(fieldAt(header, hStart));
    const QString leftEmail = fieldAt(header, hLeftEmail);
    const QString leftMessage = fieldAt(header, hLeftMessage);

    // Everything is read aside first and taken over at the end, so nothing is left half-built.
    QList<clsChatLine> lines;
    // What the visitor left behind has no line in the transcript part, so it is put in front as
    // lines of his own: first the address, then the message.
    if (!leftEmail.isEmpty()) {
        clsChatLine line;
        line.VisitorName = visitorName;
        line.ChatText = leftEmail;
        // The address line carries the full date; the message line below it gets the short time of
        // the same moment.
        line.Time = LongDateTimeText(start);
        line.IsEmail = true;
        lines.append(line);
    }
    if (!leftMessage.isEmpty()) {
        clsChatLine line;
        line.VisitorName = visitorName;
        line.ChatText = leftMessage;
        line.Time = ShortTimeText(start);
        lines.append(line);
    }

    // Counted here and noted once after the loop, so a long transcript does not fill the notes
    // with one entry per line.
    int unnamedOperators = 0;
    const QStringList transcript = parts.at(pTranscript).split(modGlobals::vbCr);
    for (const QString &raw : transcript) {
        // Also passes over the empty piece that a closing CR leaves behind.
        if (raw.trimmed().isEmpty())
            continue;
        const QStringList fields = raw.split(modGlobals::vbTab);
        clsChatLine line;
        QString text;
        // Two or more fields mean a new line: time, speaker number, text. A piece without a TAB is
        // a further row of the message before it, whose text contained a CR.
        if (fields.size() >= 2) {
            line.Time = ShortTimeText(sqlDateTime(fields.at(0)));
            const qint64 number = leadingInt(fields.at(1));
            // Speaker 0 is the visitor; another number is the operator's place in the header's
            // names. With "Ann,Bob", number 2 makes it a line of Bob.
            if (number != 0) {
                line.Operator = true;
                const std::optional<QString> name = ThisOperator(operatorNames, number);
                if (!name)
                    ++unnamedOperators;
                // A number that names nobody still gives an operator's line, just without a name,
                // so it does not pass for the visitor's.
                line.OperatorName = name.value_or(QString());
            } else {
                line.VisitorName = visitorName;
            }
            text = fieldAt(fields, 2);
        } else {
            // The row takes over speaker, time and whisper mark from the line before, which may be
            // the left message. With no line before it, it stays without a name and is not marked
            // as a continuation. The reference must not be used after the append below, which may
            // move the list's storage.
            if (!lines.isEmpty()) {
                const clsChatLine &previous = lines.constLast();
                line.Operator = previous.Operator;
                line.OperatorName = previous.OperatorName;
                line.Time = previous.Time;
                line.VisitorName = previous.VisitorName;
                line.Whispered = previous.Whispered;
                line.Continuation = true;
            }
            text = raw;
        }
        line.ChatText = lineText(text);
        lines.append(line);
    }
    if (unnamedOperators > 0)
        DebugNotes::Record(QStringLiteral("Chat record for chat %1: %2 lines name an operator that the "
                                          "record does not list; shown without a name.")
                               .arg(ChatUID)
                               .arg(unnamedOperators));

    // Turns one part into rows: CR between rows, TAB between name and value. A row without a TAB
    // keeps its name and gets an empty value. lineBreaks decides whether "%CRLF%" is decoded, as
    // for both surveys but not for the wrap-up.
    const auto rows = [](const QString &part, bool lineBreaks) {
        QList<clsChatSurveyLine> out;
        const QStringList texts = part.split(modGlobals::vbCr);
        for (const QString &text : texts) {
            if (text.isEmpty())
                continue;
            const QStringList fields = text.split(modGlobals::vbTab);
            clsChatSurveyLine row;
            row.FieldName = fields.at(0);
            row.Value = fieldAt(fields, 1);
            if (lineBreaks)
                row.Value = SurveyValue(row.Value);
            out.append(row);
        }
        return out;
    };
    const QList<clsChatSurveyLine> preChat = rows(parts.at(pPreChat), true);
    const QList<clsChatSurveyLine> postChat = rows(parts.at(pPostChat), true);
    const QList<clsChatSurveyLine> wrapUp =
        parts.size() > pWrapUp ? rows(parts.at(pWrapUp), false) : QList<clsChatSurveyLine>();

    // The transcript and the left message are replaced even by empty ones, so lines added locally
    // stay just when the record has them too. Typing and waiting flags are not touched.
    List = lines;
    LeftMessageEmail = leftEmail;
    LeftMessageText = leftMessage;
    // The record is the server's whole account, so rows it brings replace those held (a record sent
    // again must not show every answer twice); an empty part keeps what "@PRECHATSURVEY" brought.
    if (!preChat.isEmpty())
        PreChatSurveyLines = preChat;
    if (!postChat.isEmpty())
        PostChatSurveyLines = postChat;
    if (!wrapUp.isEmpty())
        WrapUpLines = wrapUp;
    return true;
}

bool clsChat::HasLineFrom(const QString &operatorName) const
{
    const QString name = operatorName.trimmed();
    // Operator lines can be without a name, see CurrentChatReceived. An empty name would match
    // them and report lines for nobody in particular.
    if (name.isEmpty())
        return false;
    return std::any_of(List.cbegin(), List.cend(), [&name](const clsChatLine &line) {
        return line.Operator && !line.Whispered &&
               line.OperatorName.trimmed().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// ---- The chat window's page of one chat and the wrap-up form on it.

namespace {

using HtmlEscape::Text;

// A wrap-up option inside a wrap:// or wrapurl:// link. The chat window percent-decodes what
// follows the scheme, so every option comes back exactly, letter case, "&", "+" and non-ASCII
// text included.
QString linkValue(const QString &option)
{
    // Encodes the single quote as well, so an option cannot end the quoted attribute or script
    // string around it. "A & B" becomes "A%20%26%20B"; a "+" stays as it is, which fits a reader
    // that decodes percent codes alone.
    return QString::fromLatin1(
        QUrl::toPercentEncoding(option, QByteArrayLiteral("!*+-.@_"), QByteArrayLiteral("~")));
}

} // namespace

QString clsChat::WrapUpHTML() const
{
    if (!WrapUpEnabled)
        return QString();
    // Timing matters just until the form is filled in; a finished wrap-up is shown at once.
    // "session end" waits for the visitor to finish or the chat to close, "window close" for the
    // closing. With another value in WrapUpShow the form is due immediately.
    if (!WrapUpDone) {
        if (WrapUpShow.compare(QLatin1String("session end"), Qt::CaseInsensitive) == 0) {
            if (!IsFinishedByVisitor && !IsClosing)
                return QString();
        } else if (WrapUpShow.compare(QLatin1String("window close"), Qt::CaseInsensitive) == 0) {
            if (!IsClosing)
                return QString();
        }
    }

    const QString eol = modGlobals::EOL;
    const QStringList options = WrapUpOptions.split(QLatin1Char('|'));
    QString h = QStringLiteral("<div id='wrapup' class='wrapupbackground'>") + eol;
    h += QStringLiteral("<div class='wrapupmessage'>") + Text(WrapUpMessage) + QStringLiteral("</div>") + eol;
    if (WrapUpDone) {
        h += QStringLiteral(
                 "<div style='font-weight:bold;float:left;min-width:120px;padding-top:5px;padding-left:5px;'>"
                 "Wrap Up Complete:</div><div style='float:left;padding-left:10px;padding-top:5px;'>") +
             Text(WrapUpValue) + QStringLiteral("</div>") + eol;
    } else {
        h += QStringLiteral("<div style='padding-top:5px;padding-left:5px;'>") + eol;
        // A type other than the three below leaves the message with an empty area under it.
        const QString type = WrapUpType.toLower();
        if (type == QLatin1String("list")) {
            h += QStringLiteral("<select id='wrapupselect'>") + eol;
            for (const QString &o : options) {
                if (!o.isEmpty())
                    h += QStringLiteral("<option value='wrap://") + linkValue(o) + QStringLiteral("'>") +
                         Text(o) + QStringLiteral("</option>") + eol;
            }
            h += QStringLiteral("</select>") + eol;
            // The form just calls wrapValue(); the page it is placed in has to define it.
            h += QStringLiteral("<button onclick='wrapValue()'>Select</button>") + eol;
        } else if (type == QLatin1String("buttons")) {
            for (const QString &o : options) {
                if (!o.isEmpty())
                    h += QStringLiteral("<button onclick=\"window.open('wrap://") + linkValue(o) +
                         QStringLiteral("','_self')\">") + Text(o) + QStringLiteral("</button>") + eol;
            }
        } else if (type == QLatin1String("hyperlink")) {
            // An address and its link text. A lone option serves as both; without an address
            // there is nothing to follow, and only the message shows.
            const QString address = options.value(0);
            const QString label = options.size() > 1 ? options.at(1) : address;
            if (!address.isEmpty())
                h += QStringLiteral("<a href='wrapurl://") + linkValue(address) + QStringLiteral("'>") +
                     Text(label) + QStringLiteral("</a>");
        }
        h += QStringLiteral("</div>") + eol;
    }
    h += QStringLiteral("</div>") + eol;
    return h;
}

QString clsChat::ChatHTMLTop() const
{
    const QString eol = modGlobals::EOL;
    QString top;
    if (PreChatSurveyListCount() < 1) {
        // The element stays, empty, so that the id "survey" exists on the page with or without
        // rows.
        top += QStringLiteral("<div id='survey'></div>") + eol;
    } else {
        top += QStringLiteral("<div id='survey' class='surveybackground'>") + eol;
        for (const clsChatSurveyLine &row : std::as_const(PreChatSurveyLines))
            top += row.LineAsHTML();
        top += QStringLiteral("</div>") + eol;
    }
    // The wrap-up belongs to the operator who holds the chat, so neither a monitored chat nor one
    // between operators gets the form.
    if (!IsMonitoredByMe && !IsOtherOperator)
        top += WrapUpHTML();
    return top;
}

namespace {

QString &withCrLf(QString &html)
{
    // The pair has to come first in the pattern: with "\r" ahead of it, each CR LF would match as
    // two line ends and become two. Text already in this form is unchanged by another pass.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    return html.replace(lineEnds, QStringLiteral("\r\n"));
}

} // namespace

QString clsChat::LinesHTML(qsizetype from)
{
    QString lines;
    // A negative index counts as 0, and one at or past the end gives an empty text. The lines are
    // reached through List itself, so the marks set by LineAsHTML stay on them.
    for (qsizetype i = qMax<qsizetype>(from, 0); i < List.size(); ++i)
        lines += List[i].LineAsHTML();
    return withCrLf(lines);
}

QString clsChat::ChatHTML()
{
    const QString eol = modGlobals::EOL;
    QString body = ChatHTMLTop();
    // Stays open until the closing tag added to the page below, so the lines, the preview and the
    // last element all lie inside it.
    body += QStringLiteral("<div id='chatbox' class='chatcontainer'>") + eol;
    // By reference, because LineAsHTML marks link lines; on copies the marks would be lost.
    for (clsChatLine &line : List)
        body += line.LineAsHTML();
    body += QStringLiteral("<div id='preview'>") + Text(PreviewMessage) + QStringLiteral("</div>") + eol;
    body += QStringLiteral("<div id='lastelement'></div>") + eol;

    // Globals has to be set before a page is built, as it supplies the header.
    QString page = modGlobals::Globals->ChatHTMLHeader(PreChatSurveyListCount(), true, 5) + body +
                   QStringLiteral("</div></body></html>");
    return withCrLf(page);
}

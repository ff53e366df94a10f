// The chat record: the server's whole account of one chat up to now (header, transcript, pre- and
// post-chat survey, wrap-up), read into a session.
#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/chats.h"
#include "model/modglobals.h"

#include <QStringList>

namespace {

// Positions of the parts once the record is split at the escape character. The first four must be
// present; the wrap-up comes last and may be absent, so its index needs a size check before use.
enum Part { pHeader = 0, pTranscript = 1, pPreChat = 2, pPostChat = 3, pWrapUp = 4 };
constexpr int kRequiredParts = 4;
enum HeaderField { hVisitorName = 1, hOperatorNames = 2, hStart = 3, hLeftEmail = 4, hLeftMessage = 5 };
// Counts field 0 as well, which is not read here: the last index is 5, so a full header has 6
// fields.
constexpr int kHeaderFields = 6;

// Lets a short record read as empty text instead of running past the end of the list. Only the
// upper bound is checked, so i must not be negative.
QString fieldAt(const QStringList &fields, int i)
{
    return i < fields.size() ? fields.at(i) : QString();
}

// Accepts exactly this pattern, apart from blanks around it. Other text, the empty text of an
// absent field included, gives an invalid date rather than an error.
QDateTime sqlDateTime(const QString &text)
{
    return QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Trailing blanks and control characters go, leading blanks stay (they may indent a message).
QString lineText(const QString &text)
{
    return ExtensionMethods::TrimStart(ExtensionMethods::TrimEnd(text));
}

} // namespace

void clsChat::CurrentChatReceived(const QString &data)
{
    const QStringList parts = data.split(modGlobals::vbEscape);
    // Splitting empty data still yields one part, so an empty reply ends here too. This is the
    // only check that rejects a record.
    if (parts.size() < kRequiredParts) {
        // Not a chat record: keep the transcript that the operator is reading.
        DebugNotes::Record(QStringLiteral("Chat record for chat %1 ignored: %2 parts, at least %3 expected.")
                               .arg(ChatUID)
                               .arg(parts.size())
                               .arg(kRequiredParts));
        return;
    }
    const QStringList header = parts.at(pHeader).split(modGlobals::vbTab);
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
    // The left address and message go in ahead of the transcript, the address first. Only the
    // address line shows the full date; the message line has just the time.
    if (!leftEmail.isEmpty()) {
        clsChatLine line;
        line.VisitorName = visitorName;
        line.ChatText = leftEmail;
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

    // Counted over the whole transcript, so that a record with many such lines writes one debug
    // note.
    int unnamedOperators = 0;
    const QStringList transcript = parts.at(pTranscript).split(modGlobals::vbCr);
    for (const QString &raw : transcript) {
        // The test uses a trimmed copy; raw itself keeps its leading blanks for a continuation
        // line.
        if (raw.trimmed().isEmpty())
            continue;
        const QStringList fields = raw.split(modGlobals::vbTab);
        clsChatLine line;
        QString text;
        // A tab marks a new message: time, operator number, text. A line without one is further
        // text of the message before it.
        if (fields.size() >= 2) {
            line.Time = ShortTimeText(sqlDateTime(fields.at(0)));
            const qint64 number = leadingInt(fields.at(1));
            // Zero stands for the visitor. Other numbers count the header's operator names from 1:
            // with "Ann,Bob", 2 gives "Bob". A number that names nobody still makes an operator
            // line, with an empty name.
            if (number != 0) {
                line.Operator = true;
                const std::optional<QString> name = ThisOperator(operatorNames, number);
                if (!name)
                    ++unnamedOperators;
                line.OperatorName = name.value_or(QString());
            } else {
                line.VisitorName = visitorName;
            }
            text = fieldAt(fields, 2);
        } else {
            // Speaker and time are copied from the last line, which may itself be a continuation,
            // so they pass down through a message of several lines. IsEmail is not copied. With no
            // line before it, the text stands as an ordinary line without speaker or time.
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

    // Reads "name TAB value" rows separated by CR; a row without a tab gets an empty value. Survey
    // values have their line-break marks turned into real breaks, while wrap-up values are taken
    // as they come.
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

    // The transcript and the left message are replaced even when the new ones are empty, unlike
    // the survey and wrap-up rows below.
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
}

// One chat session: its creation and the line adders.
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

#include <QLocale>

namespace {

// The link form that the transcript HTML reads back; URL and name go in unchanged and are coded
// when the line is shown.
QString linkText(const QString &url, const QString &linkName)
{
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
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace

clsChat::clsChat()
{
    const QDateTime now = QDateTime::currentDateTime();
    OperatorLastKeyPress = now;
    StartDate = now;
}

QString clsChat::ShortTimeText(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    return QLocale().toString(when.time(), QLocale::ShortFormat);
}

QString clsChat::LongDateTimeText(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    const QLocale locale;
    return locale.toString(when.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), longTimeFormat(locale));
}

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
    IsOperatorTyping = false;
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
    PreviewMessage.clear();
    appendLine(std::move(line));
}

void clsChat::AddWhisperLine(const QString &text)
{
    clsChatLine line;
    line.Operator = true;
    line.Whispered = true;
    line.OperatorName = modGlobals::Globals ? modGlobals::Globals->MyName : QString();
    line.ChatText = text;
    appendLine(std::move(line));
}

void clsChat::AddLineWhisperFromOperator(const QString &text, const QString &operatorName)
{
    clsChatLine line;
    line.Operator = true;
    line.Whispered = true;
    line.OperatorName = operatorName;
    line.ChatText = text;
    IsOperatorTyping = false;
    IsWaitingForResponse = false;
    appendLine(std::move(line));
}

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
    IsWaitingForResponse = false;
    appendLine(std::move(line));
}

std::optional<QString> clsChat::ThisOperator(const QString &names, qint64 number)
{
    if (!names.contains(QLatin1Char(',')))
        return names;
    const QStringList split = names.split(QLatin1Char(','));
    if (number < 1 || number > split.size())
        return std::nullopt;
    return split.at(qsizetype(number - 1));
}

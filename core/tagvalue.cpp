/*
 * Finds a tag's value by two case-insensitive searches, one for the opening tag and one for the
 * next closing tag, without copying the value.
 */
#include "core/tagvalue.h"

std::optional<TagValue> findTagValue(QStringView text, QStringView name, qsizetype from)
{
    if (from < 0 || from > text.size())
        return std::nullopt;
    const QString open = QLatin1Char('<') + name.toString() + QLatin1Char('>');
    const QString close = QLatin1String("</") + name.toString() + QLatin1Char('>');
    const qsizetype p1 = text.indexOf(open, from, Qt::CaseInsensitive);
    if (p1 < 0)
        return std::nullopt;
    const qsizetype p2 = text.indexOf(close, p1 + 1, Qt::CaseInsensitive);
    if (p2 < 0)
        return std::nullopt;
    // For "<a>x</a>" p1 is 0, p2 is 4 and the value starts at 3, which leaves "x".
    const qsizetype valueStart = p1 + open.size();
    // With an empty name "<>" and "</>" can overlap; there is no value then.
    if (p2 < valueStart)
        return std::nullopt;
    return TagValue{p1, text.sliced(valueStart, p2 - valueStart)};
}

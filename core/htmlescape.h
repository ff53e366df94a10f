#pragma once
// Outside text (server, visitor and operator names, file names) entering HTML goes through here.
#include <QString>

namespace HtmlEscape {

// Safe as element text and inside a single- or double-quoted attribute: & < > " and ' escaped.
inline QString Text(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

} // namespace HtmlEscape

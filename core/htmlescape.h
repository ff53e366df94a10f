#pragma once
// Outside text (server, visitor and operator names, file names) entering HTML goes through here,
// and HTML text that becomes plain text again comes out through Decode.
#include <QString>

namespace HtmlEscape {

// Safe as element text and inside a single- or double-quoted attribute: & < > " and ' escaped.
inline QString Text(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// The other way: the character references of an HTML text ("&eacute;", "&#233;", "&#xE9;") replaced
// by their characters. A reference needs its ";"; one that names no character stays as written.
// Markup is not touched.
QString Decode(const QString &html);

} // namespace HtmlEscape

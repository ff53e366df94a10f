#pragma once
// Outside text that goes into a header field or a field of a command: a control character (CR and
// LF above all, but also TAB, NUL, ESC) could end the field or start another, so each becomes one
// blank. Nothing else changes: no trimming, no encoding.
#include <QString>

namespace OneLine {

inline QString Blanked(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace OneLine

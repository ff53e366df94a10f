#pragma once
// Texts from outside shown in lists and message boxes: a widget lays out the whole text it is
// given on every paint, so a field of megabytes would freeze the client. What is shown is cut;
// the models keep the whole text.
#include <QString>

namespace DisplayText {

// The text itself when it has at most `limit` UTF-16 units, else its start and "…". A pair of
// surrogates is never cut in two.
inline QString Cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

// Grid cells and list rows.
constexpr qsizetype kCellCharacters = 1000;
// Message and explanation of a message box.
constexpr qsizetype kMessageCharacters = 2000;

} // namespace DisplayText

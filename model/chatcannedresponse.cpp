#include "model/chatcannedresponse.h"

QString clsChatCannedResponse::ResponseForMenu() const
{
    QString line = Response;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.remove(QLatin1Char('\n'));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));

    // Menu items are cut by characters as the operator sees them, so a pair of UTF-16 surrogates
    // counts once and is never split.
    constexpr int kLongest = 100;
    constexpr int kKept = kLongest - 3;
    qsizetype characters = 0;
    qsizetype cutAt = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i).isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate())
            continue;
        if (characters == kKept)
            cutAt = i;
        ++characters;
    }
    if (characters <= kLongest)
        return line;
    return line.left(cutAt) + QStringLiteral("...");
}

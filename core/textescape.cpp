#include "core/textescape.h"

#include <algorithm>

namespace TextEscape {

namespace {

constexpr char16_t kMarker = 2;
constexpr char16_t kReplacement = 0xFFFD;

inline int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

QString UEncodeClient(QStringView text)
{
    bool sevenBit = true;
    for (QChar c : text) {
        if (c.unicode() >= 128) {
            sevenBit = false;
            break;
        }
    }
    if (sevenBit)
        return text.toString();

    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString result(1 + 4 * text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    *out++ = kMarker;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = digits[(u >> 12) & 0xF];
        *out++ = digits[(u >> 8) & 0xF];
        *out++ = digits[(u >> 4) & 0xF];
        *out++ = digits[u & 0xF];
    }
    return result;
}

QString UDecodeClient(QStringView text)
{
    if (text.isEmpty() || text.front().unicode() != kMarker)
        return text.toString();

    const char16_t *in = reinterpret_cast<const char16_t *>(text.data());
    const qsizetype size = text.size();
    QString result;
    result.reserve((size - 1) / 4 + 1);
    char16_t pendingHigh = 0; // a high surrogate waiting for its low half

    for (qsizetype start = 1; start < size; start += 4) {
        const qsizetype end = std::min(start + 4, size);
        unsigned code = 0;
        for (qsizetype i = start; i < end; ++i) {
            const int v = hexValue(in[i]);
            if (v < 0)
                break;
            code = code * 16 + unsigned(v);
        }
        if (code == 0)
            continue; // a zero group adds nothing, so the character 0 never reaches the text
        const char16_t unit = char16_t(code);
        if (QChar::isLowSurrogate(unit)) {
            if (pendingHigh) {
                result.append(QChar(pendingHigh));
                result.append(QChar(unit));
                pendingHigh = 0;
            } else {
                result.append(QChar(kReplacement));
            }
            continue;
        }
        if (pendingHigh) {
            result.append(QChar(kReplacement));
            pendingHigh = 0;
        }
        if (QChar::isHighSurrogate(unit))
            pendingHigh = unit;
        else
            result.append(QChar(unit));
    }
    if (pendingHigh)
        result.append(QChar(kReplacement));
    return result;
}

} // namespace TextEscape

#include "core/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

struct NumberSpan
{
    qsizetype begin = 0; // first character of the number (sign included)
    qsizetype end = 0;   // one past its last character; begin == end: no number
    bool negative = false;
    qsizetype intBegin = 0, intEnd = 0; // the digits before the decimal point
    bool plainInteger = true;           // no fraction and no exponent
};

inline bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

qsizetype digitsFrom(QStringView text, qsizetype i)
{
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i;
}

NumberSpan scan(QStringView text)
{
    NumberSpan span;
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    span.begin = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        span.negative = text[i] == u'-';
        ++i;
    }
    span.intBegin = i;
    i = digitsFrom(text, i);
    span.intEnd = i;
    bool anyDigit = span.intEnd > span.intBegin;
    if (i < text.size() && text[i] == u'.') {
        const qsizetype fracEnd = digitsFrom(text, i + 1);
        if (fracEnd > i + 1 || anyDigit) {
            if (fracEnd > i + 1)
                span.plainInteger = false;
            anyDigit = anyDigit || fracEnd > i + 1;
            i = fracEnd;
        }
    }
    if (!anyDigit) {
        span.end = span.begin;
        return span;
    }
    // An exponent counts only when digits follow it: "2e" and "2e+" read as 2.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            ++j;
        const qsizetype expEnd = digitsFrom(text, j);
        if (expEnd > j) {
            span.plainInteger = false;
            i = expEnd;
        }
    }
    span.end = i;
    return span;
}

} // namespace

double leadingNumber(QStringView text)
{
    const NumberSpan span = scan(text);
    if (span.begin == span.end)
        return 0.0;
    // from_chars takes no "+" and is independent of the C locale (Qt sets it from the environment).
    qsizetype from = span.begin;
    if (text[from] == u'+')
        ++from;
    std::string ascii;
    ascii.reserve(size_t(span.end - from));
    for (qsizetype i = from; i < span.end; ++i)
        ascii.push_back(char(text[i].unicode()));
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    Q_UNUSED(ptr);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double; QString::toDouble says which (infinity on
        // overflow) and, unlike strtod, never looks at the C locale.
        const double probe = QString::fromLatin1(ascii.data(), qsizetype(ascii.size())).toDouble();
        if (std::isinf(probe))
            return span.negative ? std::numeric_limits<double>::lowest() : std::numeric_limits<double>::max();
        return span.negative ? -0.0 : 0.0;
    }
    if (ec != std::errc())
        return 0.0;
    return value;
}

qint64 leadingInt(QStringView text)
{
    const NumberSpan span = scan(text);
    if (span.begin == span.end)
        return 0;
    if (span.plainInteger) {
        // Accumulate toward the sign so that the minimum of qint64 is reachable.
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        qint64 value = 0;
        for (qsizetype i = span.intBegin; i < span.intEnd; ++i) {
            const int digit = text[i].unicode() - '0';
            if (span.negative) {
                if (value < (min + digit) / 10)
                    return min;
                value = value * 10 - digit;
            } else {
                if (value > (max - digit) / 10)
                    return max;
                value = value * 10 + digit;
            }
        }
        return value;
    }
    const double value = std::trunc(leadingNumber(text));
    // 2^63 is exactly representable; anything at or beyond it is out of range.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

QString shortNumberText(double value)
{
    return QString::number(value, 'g', 15);
}

bool isTrueText(QStringView text)
{
    const QStringView t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0;
}

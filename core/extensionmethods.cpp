/*
 * Converts, searches, trims and encodes short texts through free functions that keep no state
 * between calls. DateAdd and AddToListIfNew change the caller's object; the others return a new
 * value. The word and list functions build on each other: CountWords asks ContainsWord, and
 * AddToListIfNew asks InList, which compares lower-cased, trimmed words. Tag lookup and the hex
 * escape are left to findTagValue and TextEscape.
 */
#include "core/extensionmethods.h"

#include "core/tagvalue.h"
#include "core/textchars.h"
#include "core/textescape.h"

#include <QtNumeric>

namespace ExtensionMethods {

namespace {

inline char16_t firstCode(QStringView text)
{
    return text.isEmpty() ? 0 : text.front().unicode();
}

bool isEmailChar(char16_t c)
{
    // Codes 45 to 57 are "-", "." and "/" followed by the digits.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 45 && c <= 57))
        return true;
    return QStringView(u"&'`_~+").contains(QChar(c));
}

// What may follow a whole word, besides the end of the text.
bool isWordDelimiter(char16_t c)
{
    return QStringView(u" ,.;:?)>]'\"").contains(QChar(c));
}

QString normalisedListWord(QStringView text)
{
    return text.toString().toLower().trimmed();
}

} // namespace

QString ToString(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

QString ToStringBlankIfZero(qint64 n)
{
    return n == 0 ? QString() : QString::number(n);
}

bool ToBoolean(QStringView text)
{
    // The text is not trimmed, so " yes" with a leading blank reads as false.
    const QString t = text.toString().toLower();
    return t == u"1" || t == u"true" || t == u"y" || t == u"yes" || t == u"-1";
}

QString Format(qint64 n, QStringView pattern)
{
    QString digits = QString::number(n);
    if (pattern.isEmpty())
        return digits;
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    // Only the zeros in the pattern count, as a minimum number of digits. The sign is set aside
    // first so that the padding goes behind it: -5 with "000" gives "-005", and 1234 with "000"
    // stays "1234".
    const qsizetype places = pattern.count(u'0');
    if (digits.size() < places)
        digits.prepend(QString(places - digits.size(), u'0'));
    return negative ? u'-' + digits : digits;
}

QDateTime &DateAdd(QDateTime &date, qint64 days)
{
    qint64 seconds = 0;
    if (qMulOverflow(days, qint64(86400), &seconds))
        date = QDateTime(); // far beyond any date the client can show
    else
        date = date.addSecs(seconds);
    return date;
}

bool Contains(QStringView text, QStringView part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

QString ExtractTag(QStringView text, QStringView tag)
{
    // The search starts at the beginning, so the first element of that name is read; a missing
    // element and an empty one both give an empty string.
    const auto found = findTagValue(text, tag, 0);
    return found ? found->value.toString() : QString();
}

bool ContainsControlCharacter(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() < 32)
            return true;
    }
    return false;
}

bool NoneAlphaNumericChar(QStringView text)
{
    const char16_t c = firstCode(text);
    // Only the first character is judged. Codes 45 to 57 pass as alphanumeric, so "-", "." and "/"
    // give false; an empty text has code 0 and gives true, as does a letter beyond ASCII.
    return c < 45 || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || c > 122;
}

bool OKEmailChar(QStringView text)
{
    return !text.isEmpty() && isEmailChar(text.front().unicode());
}

bool InList(const QStringList &list, QStringView text)
{
    const QString wanted = normalisedListWord(text);
    // A blank text is never in a list, even one that has blank elements.
    if (wanted.isEmpty())
        return false;
    for (const QString &element : list) {
        if (normalisedListWord(element) == wanted)
            return true;
    }
    return false;
}

void AddToListIfNew(QStringList &list, const QString &text)
{
    if (normalisedListWord(text).isEmpty() || InList(list, text))
        return;
    // The text is stored as given; case and outer blanks are ignored only in the comparison.
    list.append(text);
}

int CountWords(QStringView text, const QStringList &words)
{
    int count = 0;
    for (const QString &word : words) {
        // A listed word adds one however often the text holds it, but a word listed twice adds
        // two.
        if (!word.isEmpty() && ContainsWord(text, word))
            ++count;
    }
    return count;
}

bool ContainsWord(QStringView text, QStringView word)
{
    if (word.isEmpty())
        return false;
    // Every occurrence is tried: "cats and cat" holds the word "cat" although the first
    // occurrence is the start of "cats".
    for (qsizetype p = text.indexOf(word, 0, Qt::CaseInsensitive); p >= 0;
         p = text.indexOf(word, p + 1, Qt::CaseInsensitive)) {
        // The search resumes one character past the last hit, so overlapping occurrences count
        // too: in "bananana" the word "anana" fails at 1, where "n" follows, and is found at 3,
        // where the text ends.
        const qsizetype after = p + word.size();
        if (after >= text.size() || isWordDelimiter(text[after].unicode()))
            return true;
    }
    return false;
}

QString TrimEnd(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= 32)
        --end;
    return text.first(end).toString();
}

QString TrimStart(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A blank is code 32 and stops the search, so leading blanks are kept, whereas TrimEnd
        // removes trailing ones.
        if (text[i].unicode() >= 32)
            return text.sliced(i).toString();
    }
    // Nothing but control characters: handed back as it came.
    return text.toString();
}

QString ExtractLink(QStringView text)
{
    QString t = text.toString();
    // Line ends become blanks so that they end a link like any other blank.
    t.replace(u'\r', u' ');
    t.replace(u'\n', u' ');

    qsizetype p = -1;
    for (const char16_t *prefix : {u"http://", u"https://", u"www."}) {
        p = t.indexOf(QStringView(prefix), 0, Qt::CaseInsensitive);
        if (p >= 0)
            break;
    }
    if (p >= 0) {
        // The nearest of "]", ")" and blank ends the link, so "see http://a/b and [note]" gives
        // "http://a/b".
        qsizetype end = t.size();
        for (QChar stop : {u']', u')', u' '}) {
            const qsizetype s = t.indexOf(stop, p + 1);
            if (s >= 0 && s < end)
                end = s;
        }
        return t.sliced(p, end - p);
    }

    qsizetype q = -1;
    // Without a prefix, a page ending marks the link, which is widened both ways to a blank or
    // bracket: "see (shop/cart.html) now" gives "shop/cart.html".
    for (const char16_t *ending : {u".htm", u".html", u".asp", u".aspx", u".php"}) {
        q = t.indexOf(QStringView(ending), 0, Qt::CaseInsensitive);
        if (q >= 0)
            break;
    }
    if (q < 0)
        return QString();
    qsizetype end = q;
    while (end < t.size() && t[end] != u' ' && t[end] != u')')
        ++end;
    qsizetype begin = q;
    while (begin >= 0 && t[begin] != u' ' && t[begin] != u'(')
        --begin;
    // The loop stops on the delimiter, or at -1 when there is none; one step forward is the link's
    // first character in both cases.
    ++begin;
    return t.sliced(begin, end - begin);
}

QString ExtractEmailAddress(QStringView text)
{
    // A "<" moves the search behind it, so a name in front is skipped: "x <a@b>" gives "a@b". If
    // no "@" follows the "<", the result is empty even when one stands before it.
    qsizetype from = text.indexOf(u'<');
    if (from < 0)
        from = 0;
    const qsizetype at = text.indexOf(u'@', from);
    if (at < 0)
        return QString();
    qsizetype before = at - 1;
    while (before >= 0 && isEmailChar(text[before].unicode()))
        --before;
    qsizetype after = at + 1;
    while (after < text.size() && isEmailChar(text[after].unicode()))
        ++after;
    return text.sliced(before + 1, after - before - 1).toString();
}

QString DecodeBrelvoSetting(QStringView value)
{
    if (value.isEmpty())
        return QString();
    QString t = value.toString();
    // Line break marks are replaced before the escapes are decoded, so a "<br>" that only appears
    // through decoding stays as text.
    t.replace(QStringLiteral("%CRLF%"), modGlobals::EOL, Qt::CaseInsensitive);
    t.replace(QStringLiteral("<br />"), modGlobals::EOL, Qt::CaseInsensitive);
    t.replace(QStringLiteral("<br/>"), modGlobals::EOL, Qt::CaseInsensitive);
    t.replace(QStringLiteral("<br>"), modGlobals::EOL, Qt::CaseInsensitive);
    return DecodeBrelvoUnicode(t);
}

QString DecodeBrelvoUnicode(QStringView value)
{
    // The code-point form is the protocol's hex escape; one decoder serves both.
    return TextEscape::UDecodeClient(value);
}

QString EncodeBrelvoSetting(QStringView text)
{
    if (text.isEmpty())
        return QString();
    QString t = text.toString();
    const QString tag = QStringLiteral("<br />");
    t.replace(QStringLiteral("%CRLF%"), modGlobals::EOL, Qt::CaseInsensitive);
    // The whole EOL goes before its single characters; in the other order a line end of two
    // characters would give two tags.
    t.replace(modGlobals::EOL, tag);
    t.replace(QChar(u'\n'), tag);
    t.replace(QChar(u'\r'), tag);
    return t;
}

} // namespace ExtensionMethods

namespace modGlobals {

bool ContainsLetters(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII letters count, so a text of accented or non-Latin letters alone gives false.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            return true;
    }
    return false;
}

} // namespace modGlobals

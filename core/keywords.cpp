// Keyword extraction: the keywords of a chat text and the search term of a referrer.
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "core/stopwords.h"

#include <QUrl>

namespace {

// First character of every blank-separated word upper-case, the rest lower-case. Done unit by
// unit so that positions never shift.
QString titleCase(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace()) {
            result[i] = c;
            wordStart = true;
        } else {
            result[i] = wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
    }
    return result;
}

// Whether reading the word as a number and writing that number back gives the word again:
// "42", "-5" and "2.5" are plain numbers, "2pm" and "007" are not.
bool isPlainNumber(const QString &word)
{
    return shortNumberText(leadingNumber(word)).compare(word, Qt::CaseInsensitive) == 0;
}

bool removedByCleanup(char16_t c)
{
    if (c >= 1 && c <= 47)
        return c != ' ' && c != '$' && c != '-';
    return (c >= 58 && c <= 63) || (c >= 91 && c <= 95) || (c >= 123 && c <= 126);
}

// Each round removes at least the text it found, so the loops end; the cap is a second line
// of defence against a replacement that removes nothing.
qsizetype roundsFor(const QString &t)
{
    return t.size() + 1;
}

} // namespace

namespace ExtensionMethods {

bool StopWord(QStringView word)
{
    const QString probe = word.toString().toLower();
    if (probe.isEmpty())
        return false;
    const qsizetype entry = qsizetype(probe.front().unicode()) - 96;
    if (entry < 0 || entry >= modGlobals::StopWordsAlpha.size())
        return false;
    const QString &list = modGlobals::StopWordsAlpha.at(entry);
    // Whole-word membership: "ts" is a stop word although the list holds "thats" before it.
    const QString item = probe + u',';
    for (qsizetype p = list.indexOf(item); p >= 0; p = list.indexOf(item, p + 1)) {
        if (p == 0 || list[p - 1] == u',')
            return true;
    }
    return false;
}

QStringList GetKeywords(QStringView text)
{
    QString t = text.toString();
    QStringList found;

    static const struct
    {
        const char16_t *prefix;
        qsizetype length;
    } linkStarts[] = {{u"http://", 7}, {u"https://", 8}, {u"www.", 4}};
    auto nextLink = [&t](qsizetype &prefixLength) {
        for (const auto &start : linkStarts) {
            const qsizetype p = t.indexOf(QStringView(start.prefix), 0, Qt::CaseInsensitive);
            if (p >= 0) {
                prefixLength = start.length;
                return p;
            }
        }
        return qsizetype(-1);
    };
    qsizetype prefixLength = 0;
    qsizetype rounds = roundsFor(t);
    for (qsizetype p = nextLink(prefixLength); p >= 0 && rounds-- > 0; p = nextLink(prefixLength)) {
        // A link runs over letters, digits, "-", "." and "/" only.
        qsizetype end = p + prefixLength;
        while (end < t.size() && !NoneAlphaNumericChar(QStringView(t).sliced(end, 1)))
            ++end;
        const QString link = t.sliced(p, end - p);
        t.replace(link, QStringLiteral(" "), Qt::CaseInsensitive);
        AddToListIfNew(found, link.toLower());
    }

    rounds = roundsFor(t);
    for (QString address = ExtractEmailAddress(t); !address.isEmpty() && rounds-- > 0;
         address = ExtractEmailAddress(t)) {
        t.replace(address, QStringLiteral(" "), Qt::CaseInsensitive);
        AddToListIfNew(found, address);
    }

    for (QChar &c : t) {
        if (removedByCleanup(c.unicode()))
            c = u' ';
    }
    t = titleCase(t);
    for (const QString &item : std::as_const(found))
        t += u' ' + item.trimmed();
    t = t.trimmed();

    QStringList result;
    const QStringList parts = t.split(u' ');
    for (const QString &part : parts) {
        const QString w = part.trimmed();
        if (w.isEmpty() || isPlainNumber(w) || w.size() < 3 || w.size() > 24 || StopWord(w))
            continue;
        AddToListIfNew(result, w);
    }
    return result;
}

} // namespace ExtensionMethods

namespace modGlobals {

QString ExtractKeywords(QStringView referrer)
{
    QString t = referrer.toString();
    t.replace(u'?', u'&');
    for (const char16_t *key : {u"&s=", u"&p=", u"&term=", u"&keyword=", u"&kw=", u"&search="})
        t.replace(QString::fromUtf16(key), QStringLiteral("&q="), Qt::CaseInsensitive);

    qsizetype p = t.indexOf(u"&q", 0, Qt::CaseInsensitive);
    if (p < 0)
        return QString();
    p = t.indexOf(u'=', p);
    if (p < 0)
        return QString();
    const qsizetype start = p + 1;
    qsizetype end = t.indexOf(u'&', start);
    if (end < 0)
        end = t.size();
    QString term = t.sliced(start, end - start).trimmed();

    // Search engines send UTF-8.
    term = QUrl::fromPercentEncoding(term.toUtf8());
    term.replace(u'+', u' ');
    term = term.toLower();
    term.remove(u'"');
    term.remove(u'\'');
    term.replace(QStringLiteral("  "), QStringLiteral(" "));

    if (term.startsWith(u"http://", Qt::CaseInsensitive) ||
        term.compare(u"false", Qt::CaseInsensitive) == 0 || term.startsWith(u'{'))
        term.clear();
    if (term.size() > 1 && term.contains(u' '))
        term = titleCase(term);
    if (term.startsWith(u"Cache:", Qt::CaseInsensitive)) {
        const qsizetype blank = term.indexOf(u' ', 6);
        term = blank >= 0 ? term.sliced(blank + 1) : QString();
    }
    if (!ContainsLetters(term))
        term.clear();
    if (term.size() > 30 && !term.contains(u' '))
        term.clear();
    if (term.size() > 150)
        term.truncate(150);
    return term;
}

} // namespace modGlobals

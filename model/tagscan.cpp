/*
 * Finds simple tags in a text by position and hands out slices of it instead of building a tree.
 * The constructor makes one full pass with nextTag and keeps the first value of the wanted names
 * and the last closing tag of each name met. FirstValue then only reads those positions, while
 * Walk scans the text again and uses the last closing tags to decide whether a search with
 * closingFrom can succeed.
 */
#include "model/tagscan.h"

namespace {

bool nameChar(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
           u == u'.' || u == u':' || u == u'-';
}

bool startsOpeningName(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_';
}

char16_t lowerAscii(char16_t u)
{
    return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
}

} // namespace

// m_named reads its keys through a pointer to this object's m_names, so a copied scan would look
// into the other one's names. Indexes are stored as i + 1 because 0 means not found.
TagScan::TagScan(QStringView text, const QStringList &names)
    : m_text(text)
    , m_names(names)
    , m_named(Named{&m_names})
    , m_lastClosing(ClosingName{text})
    , m_first(size_t(names.size()))
{
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        m_named.insertNew(m_names[i], i + 1);
        if (m_names[i].size() >= qsizetype(m_namedLengths.size()))
            m_namedLengths.resize(size_t(m_names[i].size()) + 1);
        m_namedLengths[size_t(m_names[i].size())] = true;
    }
    for (std::optional<Tag> tag = nextTag(0); tag; tag = nextTag(tag->end)) {
        const QStringView name = nameOf(*tag);
        const qsizetype index = indexOf(name);
        if (tag->closing) {
            m_lastClosing.insert(name, LastClosing{tag->start, tag->nameLength});
            // A closing tag counts only once its opening tag was seen: in "</a><a>x</a>" the first
            // is ignored, valueStart becomes 7, closing 8, and the value is "x".
            if (index >= 0 && m_first[index].valueStart >= 0 && m_first[index].closing < 0)
                m_first[index].closing = tag->start;
        } else if (index >= 0 && m_first[index].valueStart < 0) {
            m_first[index].valueStart = tag->end;
        }
    }
}

std::optional<QStringView> TagScan::FirstValue(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(m_first.size()) || m_first[index].closing < 0)
        return std::nullopt;
    const First &first = m_first[index];
    return m_text.sliced(first.valueStart, first.closing - first.valueStart);
}

void TagScan::Walk(const std::function<void(const Element &)> &visit)
{
    std::optional<Tag> tag = nextTag(0);
    while (tag) {
        const QStringView name = nameOf(*tag);
        // Only an opening tag whose name is closed somewhere after it starts an element: a tag
        // never closed costs no search.
        const LastClosing last = tag->closing ? LastClosing{} : m_lastClosing.find(name);
        // A last closing tag at or beyond tag->end means closingFrom will find one, so no search
        // runs to the end of the text in vain.
        const qsizetype closing = last && last.at >= tag->end ? closingFrom(name, tag->end) : -1;
        if (closing < 0) {
            tag = nextTag(tag->end);
            continue;
        }
        // The 3 covers "</" and ">": in "<a>x</a>" closing is 4, so the element ends at 4 + 1 + 3
        // = 8.
        const qsizetype end = closing + name.size() + 3;
        visit(Element{tag->start, end, indexOf(name)});
        tag = nextTag(end);
    }
}

std::optional<TagScan::Tag> TagScan::nextTag(qsizetype from)
{
    const qsizetype size = m_text.size();
    while (from < size) {
        const qsizetype at = m_text.indexOf(QLatin1Char('<'), from);
        if (at < 0) {
            m_work += size - from;
            return std::nullopt;
        }
        m_work += at + 1 - from;
        const bool closing = at + 1 < size && m_text[at + 1] == QLatin1Char('/');
        const qsizetype first = at + (closing ? 2 : 1);
        qsizetype last = first;
        while (last < size && nameChar(m_text[last].unicode()))
            ++last;
        m_work += last - at;
        // Nothing between the "<" and the end of the name can start another tag.
        from = last;
        // The name must be followed directly by ">", so "<a b>" and "<a/>" are no tags. The search
        // goes on where the name stopped, which may itself be a "<".
        if (last == first || last >= size || m_text[last] != QLatin1Char('>'))
            continue;
        if (!closing && !startsOpeningName(m_text[first].unicode()))
            continue;
        return Tag{at, first, last - first, last + 1, closing};
    }
    return std::nullopt;
}

qsizetype TagScan::closingFrom(QStringView name, qsizetype from)
{
    const qsizetype size = m_text.size();
    const qsizetype length = name.size() + 3;
    while (from < size) {
        const qsizetype at = m_text.indexOf(QLatin1Char('<'), from);
        if (at < 0) {
            m_work += size - from;
            return -1;
        }
        m_work += at + 1 - from;
        from = at + 1;
        // The length test keeps the comparison below and the look at the final ">" inside the
        // text.
        if (at + length > size || m_text[at + 1] != QLatin1Char('/'))
            continue;
        // Compared up to the first difference, which comes at the latest where the text's name ends:
        // never past the next "<".
        qsizetype i = 0;
        while (i < name.size() && lowerAscii(m_text[at + 2 + i].unicode()) == lowerAscii(name[i].unicode()))
            ++i;
        m_work += i + 1;
        // Without the test for ">" a search for "a" would stop at "</ab>".
        if (i == name.size() && m_text[at + length - 1] == QLatin1Char('>'))
            return at;
    }
    return -1;
}

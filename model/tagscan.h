#pragma once
// The tags of a text read by name, as the settings file is: "<name>" and "</name>" with names of
// letters, digits, "_", ".", ":" and "-" (an opening tag's starting with a letter or "_"), letter case
// ignored. The scan keeps no record per tag, only positions: the first element of each name asked
// for, and where the last closing tag of each name stands. So a text of any number of elements, or of
// tags never closed, is read in time linear in its length and in little more memory than the names.
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

#include "model/foldedkeyindex.h"

class TagScan
{
public:
    // Reads every tag of text once. The text must outlive the scan; names are those FirstValue
    // reads and Walk tells apart.
    TagScan(QStringView text, const QStringList &names);
    TagScan(const TagScan &) = delete;
    TagScan &operator=(const TagScan &) = delete;

    // The value of the first element of names[index] anywhere in the text: from its first opening
    // tag to the first closing tag of its name after that. nullopt when either tag is missing.
    std::optional<QStringView> FirstValue(qsizetype index) const;

    struct Element
    {
        qsizetype start; // the "<" of its opening tag
        qsizetype end;   // just after its closing tag
        qsizetype name;  // index into the names; -1 for a name not among them
    };
    // Calls visit with every element in text order: an opening tag and the first closing tag of its
    // name after it. What lies inside an element is passed over as a whole (tag-like text in a value
    // is no element of its own); an opening tag that is never closed is passed over.
    void Walk(const std::function<void(const Element &)> &visit);

    // The characters looked at so far, by the scan and by every walk since: a few for each character
    // of the text, however its tags are laid out.
    qint64 Work() const { return m_work; }

private:
    struct Tag
    {
        qsizetype start; // the "<"
        qsizetype name;  // the first character of the name
        qsizetype nameLength;
        qsizetype end; // just after the ">"
        bool closing;
    };
    // The next tag at or after from.
    std::optional<Tag> nextTag(qsizetype from);
    // The "<" of the first "</name>" at or after from; -1 when there is none.
    qsizetype closingFrom(QStringView name, qsizetype from);
    QStringView nameOf(const Tag &tag) const { return m_text.sliced(tag.name, tag.nameLength); }
    // The index of the name among those asked for; -1 when it is not one of them.
    qsizetype indexOf(QStringView name) const
    {
        // Most names of a long file are of other lengths: they need no hash.
        if (name.size() >= qsizetype(m_namedLengths.size()) || !m_namedLengths[size_t(name.size())])
            return -1;
        return m_named.find(name) - 1;
    }

    // The last closing tag of a name, by its "<" and the name's length.
    struct LastClosing
    {
        qsizetype at = -1;
        qsizetype nameLength = 0;
        explicit operator bool() const { return at >= 0; }
    };
    struct ClosingName
    {
        QStringView text;
        QStringView operator()(const LastClosing &closing) const
        {
            return text.sliced(closing.at + 2, closing.nameLength);
        }
    };
    // Index + 1 into m_names, 0 for none.
    struct Named
    {
        const QStringList *names;
        const QString &operator()(qsizetype value) const { return (*names)[value - 1]; }
    };
    struct First
    {
        qsizetype valueStart = -1; // just after the first opening tag
        qsizetype closing = -1;    // the "<" of the first closing tag after it
    };

    QStringView m_text;
    QStringList m_names;
    FoldedKeyIndex<qsizetype, Named> m_named;
    std::vector<bool> m_namedLengths; // by length: whether a name asked for is that long
    FoldedKeyIndex<LastClosing, ClosingName> m_lastClosing;
    std::vector<First> m_first;
    qint64 m_work = 0;
};

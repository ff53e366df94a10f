#include "model/chatcannedresponses.h"

#include "core/clsxml.h"
#include "model/records.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// Titles and responses are told apart with letter case ignored, both sides lower-cased.
QString folded(const QString &text)
{
    return text.toLower();
}

// The readers look subjects and responses up through hashes built as they read, so that a list of
// tens of thousands of responses costs one pass; the first of equal texts wins, as a walk from the
// front gives.
class Lookup
{
public:
    explicit Lookup(clsChatCannedResponses &list)
        : m_list(list)
    {
        for (const auto &s : list.Subjects)
            if (s && !subjects.contains(folded(s->Subject)))
                subjects.insert(folded(s->Subject), s.get());
    }

    clsChatCannedSubject &Subject(const QString &title, qint64 id = 0, qint64 parentId = 0)
    {
        const QString key = folded(title);
        if (clsChatCannedSubject *found = subjects.value(key))
            return *found;
        auto subject = std::make_shared<clsChatCannedSubject>();
        subject->Subject = title;
        subject->ID = id;
        subject->ParentID = parentId;
        m_list.Subjects.push_back(subject);
        subjects.insert(key, subject.get());
        return *subject;
    }

    // True when the subject holds no response of that text yet; the text is then taken as held.
    bool TakeResponse(clsChatCannedSubject &subject, const QString &text)
    {
        auto it = responses.find(&subject);
        if (it == responses.end()) {
            it = responses.insert(&subject, {});
            for (const auto &r : subject.Responses)
                if (r)
                    it->insert(folded(r->Response));
        }
        const QString key = folded(text);
        if (it->contains(key))
            return false;
        it->insert(key);
        return true;
    }

private:
    clsChatCannedResponses &m_list;
    QHash<QString, clsChatCannedSubject *> subjects;
    QHash<const clsChatCannedSubject *, QSet<QString>> responses;
};

} // namespace

void clsChatCannedResponses::Update(const QString &text)
{
    Subjects.clear();
    Lookup lookup(*this);
    const QStringList pieces = text.split(QLatin1Char('\t'));
    for (const QString &piece : pieces) {
        const qsizetype bar = piece.indexOf(QLatin1Char('|'));
        if (piece.isEmpty() || bar < 0)
            continue;
        clsChatCannedSubject &subject = lookup.Subject(piece.left(bar));
        const QString response = piece.mid(bar + 1);
        if (response.isEmpty() || !lookup.TakeResponse(subject, response))
            continue;
        auto added = std::make_shared<clsChatCannedResponse>();
        added->Response = response;
        subject.Responses.push_back(added);
    }
}

std::shared_ptr<clsChatCannedSubject> clsChatCannedResponses::FindSubject(const QString &title) const
{
    const QString key = folded(title);
    for (const auto &s : Subjects)
        if (s && folded(s->Subject) == key)
            return s;
    return nullptr;
}

QString clsChatCannedResponses::AsString() const
{
    QString out;
    for (const auto &s : Subjects) {
        if (!s || s->Subject.isEmpty())
            continue;
        for (const auto &r : s->Responses) {
            if (!r || r->Response.isEmpty())
                continue;
            out += s->Subject + QLatin1Char('|') + r->Response + QLatin1Char('\t');
        }
    }
    return out;
}

void clsChatCannedResponses::AddSubject(const QString &title)
{
    if (title.isEmpty() || FindSubject(title))
        return;
    auto subject = std::make_shared<clsChatCannedSubject>();
    subject->Subject = title;
    Subjects.push_back(subject);
}

void clsChatCannedResponses::UpdateFromXML(const QString &xml)
{
    const bool infoForm = xml.contains(QStringLiteral("<clsCannedInfo>"), Qt::CaseInsensitive);
    const QString elementName = infoForm ? QStringLiteral("clsCannedInfo") : QStringLiteral("CannedResponse");
    const QString siteKeysName = infoForm ? QStringLiteral("SiteKeys") : QStringLiteral("SiteIDs");

    Lookup lookup(*this);
    for (const QString &element : xmlElements(xml, elementName, QStringLiteral("Canned responses"))) {
        // Each child is looked for from the start of its element, so their order does not matter.
        clsXML reader(element);
        reader.UniqueTags = true;
        const qint64 id = reader.ExtractNumeric(QStringLiteral("CannedID"));
        const qint64 parentId = reader.ExtractNumeric(QStringLiteral("ParentCannedID"));
        const QString content = reader.ExtractTag(QStringLiteral("Content"));
        const QString title = reader.ExtractTag(QStringLiteral("Subject"));

        clsChatCannedSubject &subject = lookup.Subject(title, id, parentId);
        // A response the subject holds already is not listed twice.
        if (content.isEmpty() || !lookup.TakeResponse(subject, content))
            continue;
        auto response = std::make_shared<clsChatCannedResponse>();
        response->Response = content;
        response->Keywords = reader.ExtractTag(QStringLiteral("Keywords"));
        response->Skills = reader.ExtractTag(QStringLiteral("SkillID"));
        response->ID = id;
        response->SiteKeys = reader.ExtractTag(siteKeysName);
        subject.Responses.push_back(response);
    }
}

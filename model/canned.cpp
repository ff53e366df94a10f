/*
 * Keeps canned responses grouped under subjects and fills them from two sources: a tab-and-bar
 * text, which replaces the list, and XML, which adds to it. Both paths look a subject up by title
 * before making one, and a response by text before listing it. AsString writes the text form back,
 * which carries only titles and response texts, so IDs, keywords, skills and site keys live only
 * in the objects.
 */
#include "model/canned.h"

#include "core/clsxml.h"
#include "model/records.h"

#include <QStringList>

namespace {
// Only letter case is ignored; blanks and line ends count, so "Hello" equals "HELLO" but not
// "Hello ".
bool sameText(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}
} // namespace

// Returns the response that now stands for the text, new or already listed, and null for empty
// text.
std::shared_ptr<clsChatCannedResponse> clsChatCannedSubject::AddResponse(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    // The first spelling stays: adding "HELLO" after "Hello" returns the "Hello" entry.
    if (auto found = FindResponse(text))
        return found;
    auto response = std::make_shared<clsChatCannedResponse>();
    response->Response = text;
    Responses.push_back(response);
    return response;
}

std::shared_ptr<clsChatCannedResponse> clsChatCannedSubject::FindResponse(const QString &text) const
{
    for (const auto &r : Responses)
        if (r && sameText(r->Response, text))
            return r;
    return nullptr;
}

// Takes a response already filled in. When its text is listed, the one given is dropped whole: its
// ID and keywords are not merged into the one held.
void clsChatCannedSubject::Add(const std::shared_ptr<clsChatCannedResponse> &response)
{
    if (!response || FindResponse(response->Response))
        return;
    Responses.push_back(response);
}

void clsChatCannedResponses::Update(const QString &text)
{
    Subjects.clear();
    const QStringList pieces = text.split(QLatin1Char('\t'));
    for (const QString &piece : pieces) {
        // Only the first bar parts title from response, so "Hi|a|b" gives the subject "Hi" and the
        // response "a|b".
        const qsizetype bar = piece.indexOf(QLatin1Char('|'));
        // The tab AsString puts after its last entry leaves an empty piece here, which is skipped
        // like a piece without a bar.
        if (piece.isEmpty() || bar < 0)
            continue;
        const QString title = piece.left(bar);
        auto subject = FindSubject(title);
        if (!subject) {
            subject = std::make_shared<clsChatCannedSubject>();
            subject->Subject = title;
            Subjects.push_back(subject);
        }
        // "Hi|" leaves a subject without responses, since AddResponse refuses empty text.
        subject->AddResponse(piece.mid(bar + 1));
    }
}

std::shared_ptr<clsChatCannedSubject> clsChatCannedResponses::FindSubject(const QString &title) const
{
    for (const auto &s : Subjects)
        if (s && sameText(s->Subject, title))
            return s;
    return nullptr;
}

// A subject without responses writes nothing, so it does not come back through Update.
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

QString clsChatCannedResponse::ResponseForMenu() const
{
    // Works on a copy. CR turns into a blank and LF vanishes, so a CR LF pair gives one blank
    // instead of two.
    QString line = Response;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.remove(QLatin1Char('\n'));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));

    // Menu items are cut by characters as the operator sees them, so a pair of UTF-16 surrogates
    // counts once and is never split.
    constexpr int kLongest = 100;
    // Leaves room for the three dots: 97 + 3 = 100.
    constexpr int kKept = kLongest - 3;
    qsizetype characters = 0;
    qsizetype cutAt = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i).isLowSurrogate() && i > 0 && line.at(i - 1).isHighSurrogate())
            continue;
        // Notes where the 98th character starts. Whether a cut is needed is known only after the
        // loop: 100 characters come back whole, 101 become the first 97 and the dots.
        if (characters == kKept)
            cutAt = i;
        ++characters;
    }
    if (characters <= kLongest)
        return line;
    return line.left(cutAt) + QStringLiteral("...");
}

// Does not clear the list, so repeated calls merge.
void clsChatCannedResponses::UpdateFromXML(const QString &xml)
{
    // The two XML forms differ in the element's name and in the tag holding the site keys; without
    // this tag the text is read as the CannedResponse form.
    const bool infoForm = xml.contains(QStringLiteral("<clsCannedInfo>"), Qt::CaseInsensitive);
    const QString elementName = infoForm ? QStringLiteral("clsCannedInfo") : QStringLiteral("CannedResponse");
    const QString siteKeysName = infoForm ? QStringLiteral("SiteKeys") : QStringLiteral("SiteIDs");

    for (const QString &element : xmlElements(xml, elementName, QStringLiteral("Canned responses"))) {
        // Each child is looked for from the start of its element, so their order does not matter.
        clsXML reader(element);
        reader.UniqueTags = true;
        const qint64 id = reader.ExtractNumeric(QStringLiteral("CannedID"));
        const qint64 parentId = reader.ExtractNumeric(QStringLiteral("ParentCannedID"));
        const QString content = reader.ExtractTag(QStringLiteral("Content"));
        const QString title = reader.ExtractTag(QStringLiteral("Subject"));

        std::shared_ptr<clsChatCannedSubject> subject = FindSubject(title);
        // The first element naming a subject gives it its ID and parent; later ones with the same
        // title only add responses.
        if (!subject) {
            subject = std::make_shared<clsChatCannedSubject>();
            subject->Subject = title;
            subject->ID = id;
            subject->ParentID = parentId;
            Subjects.push_back(subject);
        }
        // Checked after the subject is made, so an element without content still lists its
        // subject.
        if (content.isEmpty())
            continue;
        auto response = std::make_shared<clsChatCannedResponse>();
        response->Response = content;
        response->Keywords = reader.ExtractTag(QStringLiteral("Keywords"));
        response->Skills = reader.ExtractTag(QStringLiteral("SkillID"));
        response->ID = id;
        response->SiteKeys = reader.ExtractTag(siteKeysName);
        subject->Add(response); // a response the subject holds already is not listed twice
    }
}

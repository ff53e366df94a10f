#include "model/canned.h"

#include <QStringList>

namespace {
bool sameText(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}
} // namespace

std::shared_ptr<clsChatCannedResponse> clsChatCannedSubject::AddResponse(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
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
        const qsizetype bar = piece.indexOf(QLatin1Char('|'));
        if (piece.isEmpty() || bar < 0)
            continue;
        const QString title = piece.left(bar);
        auto subject = FindSubject(title);
        if (!subject) {
            subject = std::make_shared<clsChatCannedSubject>();
            subject->Subject = title;
            Subjects.push_back(subject);
        }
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

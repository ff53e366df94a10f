/*
 * Both ways of adding search with FindResponse first, a walk from the front that lower-cases each
 * text, so an addition costs one pass over the subject's responses.
 */
#include "model/chatcannedsubject.h"

namespace {
// Responses are told apart with letter case ignored, both sides lower-cased.
QString folded(const QString &text)
{
    return text.toLower();
}
} // namespace

std::shared_ptr<clsChatCannedResponse> clsChatCannedSubject::AddResponse(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    // With "Hello" held, "HELLO" returns the held response, still spelled "Hello".
    if (auto found = FindResponse(text))
        return found;
    auto response = std::make_shared<clsChatCannedResponse>();
    response->Response = text;
    Responses.push_back(response);
    return response;
}

std::shared_ptr<clsChatCannedResponse> clsChatCannedSubject::FindResponse(const QString &text) const
{
    const QString key = folded(text);
    for (const auto &r : Responses)
        if (r && folded(r->Response) == key)
            return r;
    return nullptr;
}

void clsChatCannedSubject::Add(const std::shared_ptr<clsChatCannedResponse> &response)
{
    // A null pointer is dropped; empty text passes here, unlike in AddResponse.
    if (!response || FindResponse(response->Response))
        return;
    Responses.push_back(response);
}

#pragma once
// One subject of canned responses. Its responses are told apart by their text with letter case
// ignored; the first spelling wins.
#include "model/chatcannedresponse.h"

#include <QString>
#include <memory>
#include <vector>

class clsChatCannedSubject
{
public:
    QString Subject;
    std::vector<std::shared_ptr<clsChatCannedResponse>> Responses; // in the order they were added
    qint64 ID = 0;
    qint64 ParentID = 0;

    qint64 ResponsesCount() const { return qint64(Responses.size()); }
    // The response of that text, added when the subject lacks it; null for an empty text.
    std::shared_ptr<clsChatCannedResponse> AddResponse(const QString &text);
    std::shared_ptr<clsChatCannedResponse> FindResponse(const QString &text) const;
    // Appends the response unless one of the same text is there already (that one is kept as it is).
    void Add(const std::shared_ptr<clsChatCannedResponse> &response);
};

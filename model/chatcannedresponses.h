#pragma once
// Canned responses grouped by subject: the server's (modGlobals::CannedResponses) and the operator's
// own (clsGlobals::MyCannedResponses). Subjects and the responses of one subject are told apart by
// their text with letter case ignored; the first spelling wins.
#include "model/chatcannedsubject.h"

#include <QString>
#include <memory>
#include <vector>

class clsChatCannedResponses
{
public:
    std::vector<std::shared_ptr<clsChatCannedSubject>> Subjects; // in the order they were added

    qint64 SubjectsCount() const { return qint64(Subjects.size()); }
    // Replaces everything with the subjects and responses of the text form:
    // "subject|response" items, each followed by a TAB; no escaping.
    void Update(const QString &text);
    std::shared_ptr<clsChatCannedSubject> FindSubject(const QString &title) const;
    // The text form. Subjects without a title and empty responses are left out.
    QString AsString() const;
    void AddSubject(const QString &title);
    // Adds the subjects and responses of the canned-response service's reply (elements
    // "clsCannedInfo" or "CannedResponse"). Nothing is emptied first, and subjects and responses
    // already held are not added again, so a repeated download changes nothing.
    void UpdateFromXML(const QString &xml);
};

#pragma once
// Canned responses grouped by subject: the server's (modGlobals::CannedResponses) and the operator's
// own (clsGlobals::MyCannedResponses). Subjects and the responses of one subject are told apart by
// their text with letter case ignored; the first spelling wins.
#include <QString>
#include <memory>
#include <vector>

class clsChatCannedResponse
{
public:
    QString Response; // as it goes into the chat input
    QString Keywords;
    QString Skills;
    qint64 KeywordsCount = 0;
    qint64 ID = 0;
    QString SiteKeys;

    // The response on one line for a menu item: CR and TAB become blanks, LF goes, and a text
    // longer than 100 characters is cut to 97 and "...".
    QString ResponseForMenu() const;
};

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

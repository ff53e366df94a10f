#pragma once
// One canned response of a subject.
#include <QString>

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

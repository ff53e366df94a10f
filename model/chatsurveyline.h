#pragma once
#include <QString>

// One row of a pre-chat survey, post-chat survey or wrap-up.
class clsChatSurveyLine
{
public:
    QString FieldName;
    // May hold CR LF.
    QString Value;

    // The survey row of a transcript page, label and value escaped.
    QString LineAsHTML() const;
    // The same row under a grey rule (the first post-chat row of the full transcript).
    QString LineAsHTMLWithTopBorder() const;
};

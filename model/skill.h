#pragma once
// One skill or skill group of the server's skills tree.
#include <QString>

class clsSkill
{
public:
    qint64 ID = 0;
    // The ID of the group this skill belongs under.
    qint64 ParentID = 0;
    QString Name;
    QString Description;
    QString CreatedByUser;
    QString Email;
    QString Keywords;
};

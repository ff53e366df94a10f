#pragma once
#include <QString>

// One invitation definition. The server knows it by its 1-based position in the site's list,
// so disabled ones keep their place.
class clsSiteInvite
{
public:
    QString Name;
    bool Enabled = false;
    qint64 Type = 0;
    QString FileName;
};

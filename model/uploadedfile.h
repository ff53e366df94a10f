#pragma once
// One document stored on the server, as the document services describe it.
#include <QString>

class clsUploadedFile
{
public:
    QString FileName;
    // The document's name in the server's store, its key.
    QString HashedFileName;
    QString URL;
    // In the service's own unit; only stored.
    qint64 Size = 0;
    QString UploadedByUser;
    QString UploadedByVisitorName;
    bool UploadedByVisitor = false;
    qint64 SiteKey = 0;
};

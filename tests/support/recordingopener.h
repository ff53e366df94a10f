#pragma once
// Stands in for the desktop's opener while it lives: records every address the client would open.
#include <QStringList>

#include "platform/urlopener.h"

class RecordingOpener : public UrlOpener
{
public:
    RecordingOpener() { UrlOpener::SetSystem(this); }
    ~RecordingOpener() override { UrlOpener::SetSystem(nullptr); }
    RecordingOpener(const RecordingOpener &) = delete;
    RecordingOpener &operator=(const RecordingOpener &) = delete;

    QStringList opened;

protected:
    bool OpenUrl(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
};

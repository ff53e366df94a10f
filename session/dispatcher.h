#pragma once
// Routes every frame from the server to the handler of its command word. The pump hands frames
// over one at a time in arrival order (ServerSession); this class undoes the transport coding,
// splits the command and calls the handler that was routed for its word. Unknown words are ignored.
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "session/sessionports.h"

class ServerDispatcher : public FrameHandler
{
public:
    using Handler = std::function<void(const QString &header, const QString &data)>;

    // One command as the handlers see it.
    struct Command
    {
        QString word;   // upper-case, trimmed
        QString header; // the text between ":" and the first LF, when it holds no control character
        QString data;
    };

    // Routes a word ("@CONNECTED"; letter case does not matter) to its handler, replacing an older one.
    void Route(const QString &word, Handler handler);
    // Runs when a session ends, in the order added.
    void OnSessionEnded(std::function<void()> hook);

    void ProcessServerData(const QByteArray &frame) override;
    void SessionEnded() override;

    // The frame's text: Base64 undone when the session has switched it on, then the escape.
    static QString Decode(const QByteArray &frame, bool base64);
    static Command Split(const QString &text);

private:
    QHash<QString, Handler> routes;
    std::vector<std::function<void()>> sessionEndedHooks;
};

#pragma once
// The wire format of the server connection: every command is followed by exactly one NUL byte,
// both ways. Outgoing commands are escaped and, once the session has switched it on, Base64.
#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the received byte stream into frames. Complete frames come out in arrival order at once;
// only the unfinished tail after the last NUL waits for the next read.
class FrameSplitter
{
public:
    // Appends the bytes and returns every complete, non-empty frame they finish, NUL removed.
    QList<QByteArray> Feed(QByteArray bytes);
    // Drops the unfinished tail (a connection ended or a new one starts).
    void Clear() { tail.clear(); }
    const QByteArray &Pending() const { return tail; }

private:
    QByteArray tail;
};

namespace Framing {

// The bytes that go on the wire for one command: escaped, Base64 when asked, then one NUL.
// A NUL inside the command would split it into two commands at the server, so it is removed;
// nulRemoved (when given) tells whether that happened.
QByteArray EncodeCommand(const QString &command, bool base64, bool *nulRemoved = nullptr);

// The text of one received frame: Base64 undone when the session has switched it on, then UTF-8,
// then the escape when the text starts with its marker. A frame of many megabytes is decoded in
// one pass into the final text, without a copy of the frame in between.
QString DecodeFrame(QByteArrayView frame, bool base64);

// The command as the debug window lists it: the authentication string and password of the login
// line and both passwords of a password change are shown as eight asterisks.
QString MaskForDebug(const QString &command);

} // namespace Framing

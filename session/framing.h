#pragma once
// The wire format of the server connection: every command is followed by exactly one NUL byte,
// both ways. Outgoing commands are escaped and, once the session has switched it on, Base64.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "core/textescape.h"

namespace Framing {

// The bytes that go on the wire for one command: escaped, Base64 when asked, then one NUL.
// A NUL inside the command would split it into two commands at the server, so it is removed;
// nulRemoved (when given) tells whether that happened.
QByteArray EncodeCommand(const QString &command, bool base64, bool *nulRemoved = nullptr);

// The text of one received frame: Base64 undone when the session has switched it on, then UTF-8,
// then the escape when the text starts with its marker. A frame of many megabytes is decoded in
// one pass into the final text, without a copy of the frame in between; the text is sized once for
// the most the bytes can make, or for textUnitsAtMost (a frame limit) when that is less.
QString DecodeFrame(QByteArrayView frame, bool base64, qsizetype textUnitsAtMost = -1);

// DecodeFrame for a frame whose bytes are still arriving: Base64, UTF-8 and the escape undone in
// one pass over each piece, so a frame of many megabytes never exists whole on the wire side,
// only as its growing text. The text is exactly DecodeFrame's for the same bytes, however they
// are cut into pieces.
class FrameDecoder
{
public:
    // textUnitsAtMost, when known, bounds the frame's text: the text is then made that size once,
    // its pages made only as they are written, and never regrown by copying.
    explicit FrameDecoder(bool base64, qsizetype textUnitsAtMost = -1);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder &) = delete;
    FrameDecoder &operator=(const FrameDecoder &) = delete;

    void Feed(QByteArrayView piece);
    QString Finish();
    // The units of the text so far, bytes still waiting to be read as UTF-8 counted as one each
    // (the most they can become): what the frame holds as text once finished, or more.
    qsizetype TextUnits() const { return length + utf8Rest.size(); }

private:
    enum class Mode { Start, Plain, Escaped };
    void feedBytes(const char *bytes, qsizetype size);
    void feedPlain(const char *bytes, qsizetype size);
    void feedEscaped(const char *bytes, qsizetype size);
    void feedGroups(const char *bytes, qsizetype size);
    char16_t *room(qsizetype units);

    bool m_base64;
    Mode mode = Mode::Start;
    QString text;
    qsizetype length = 0;
    qsizetype populated = 0; // units of text whose pages are made
    TextEscape::GroupDecoder groups;
    // Base64 bits carried between pieces.
    quint32 bitBuffer = 0;
    int bits = 0;
    std::unique_ptr<char[]> block;
    // The digits of an unfinished group.
    char carry[4] = {};
    int carried = 0;
    // From the first byte above 127 on, the bytes are kept and read as UTF-8 at the end: only a
    // server that breaks the protocol sends them, and the text must then be exactly the one-shot
    // decoding's.
    QByteArray utf8Rest;
    bool inUtf8Rest = false;
};

// The Base64 decoders this build has; the fastest one the processor runs is chosen at start.
// Tests run each one the processor can run.
enum class Base64Kernel { Portable, Ssse3, Avx2 };
QList<Base64Kernel> AvailableBase64Kernels();
void UseBase64Kernel(Base64Kernel kernel);

// The command as the debug window lists it: the authentication string and password of the login
// line and both passwords of a password change are shown as eight asterisks.
QString MaskForDebug(const QString &command);

} // namespace Framing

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

// One received frame as the pump hands it on: its wire bytes, or its text when it was decoded as
// it arrived.
struct ReceivedFrame
{
    QByteArray wire;
    QString text;
    bool decoded = false;
    // The frame's size on the wire (for a decoded frame, whose wire bytes are gone).
    qsizetype wireSize = 0;
};

// The pump's splitter. A frame that grows large once every frame before it has been handled (so
// the Base64 switch is settled) is decoded as it arrives, and its wire bytes are not kept.
class FrameReceiver
{
public:
    static constexpr qsizetype kDecodeAsItArrives = 256 * 1024;

    // Appends the complete frames to frames, in order. The unfinished frame is decoded as it
    // arrives only while frames is empty and mayDecode holds, with the Base64 switch as given.
    void Feed(QByteArrayView bytes, QList<ReceivedFrame> &frames, bool mayDecode, bool base64);
    void Clear();

    // The most a frame may take, on the wire and as text (two bytes a character); none by default.
    // A frame decoded as it arrives has its text sized for the limit once.
    void SetLimit(qsizetype bytes) { limit = bytes; }
    // A frame goes beyond the limit: its wire bytes, or its text once decoded. A frame kept as wire
    // bytes becomes at most one character a byte: TextMayGoBeyond tells when its text must be
    // decoded and measured.
    bool BeyondLimit(const ReceivedFrame &frame) const;
    bool TextMayGoBeyond(const ReceivedFrame &frame) const;
    // The unfinished frame so far goes beyond the limit.
    bool PendingBeyondLimit() const;
    // Wire bytes of the unfinished frame so far.
    qsizetype PendingSize() const { return decoder ? decodingWire : tail.size(); }
    // The unfinished frame's bytes while it is not being decoded.
    const QByteArray &Pending() const { return tail; }
    bool Decoding() const { return bool(decoder); }

private:
    bool beyond(qsizetype wireBytes, qsizetype textUnits) const;

    QByteArray tail;
    std::unique_ptr<Framing::FrameDecoder> decoder;
    qsizetype decodingWire = 0;
    qsizetype limit = -1;
};

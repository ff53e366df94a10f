#pragma once
// The wire format of the server connection: every command is followed by exactly one NUL byte,
// both ways. Outgoing commands are escaped and, once the session has switched it on, Base64.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/textescape.h"
#include "session/framestream.h"

namespace Framing {

// The bytes that go on the wire for one command: escaped, Base64 when asked, then one NUL.
// A NUL inside the command would split it into two commands at the server, so it is removed;
// nulRemoved (when given) tells whether that happened.
QByteArray EncodeCommand(const QString &command, bool base64, bool *nulRemoved = nullptr);

// The text of one received frame: Base64 undone when the session has switched it on, then UTF-8,
// then the escape when the text starts with its marker. A frame of many megabytes is decoded in
// one pass into the final text, without a copy of the frame in between; the text is sized once for
// the most the bytes can make. Throws std::bad_alloc when memory for the text cannot be had.
QString DecodeFrame(QByteArrayView frame, bool base64);

// Why a decoder stopped before the frame's end.
enum class DecodeStop {
    None,
    // The text would have gone beyond the decoder's bound.
    Beyond,
    // Memory for the text could not be had.
    NoMemory,
};

// The units of text the frame's bytes make, counted without making the text: what FrameDecoder's
// TextUnits() gives once it has taken them all (bytes above 127 counted as one each, the most they
// can become). Counting stops once the count passes atMost (when given), and answers more than it.
qsizetype CountTextUnits(QByteArrayView frame, bool base64, qsizetype atMost = -1);

// DecodeFrame for a frame whose bytes are still arriving: Base64, UTF-8 and the escape undone in
// one pass over each piece, so a frame of many megabytes never exists whole on the wire side,
// only as its growing text. The text is exactly DecodeFrame's for the same bytes, however they
// are cut into pieces.
class FrameDecoder
{
public:
    // The text is sized from what the frame has shown so far and grows by half again at a time (a
    // large block grows by remapping its pages, not by copying them). textUnitsAtMost, when known,
    // bounds it: the text is never made larger than the bound and the piece that passes it, and
    // once it passes the bound decoding stops (DecodeStop::Beyond) and the text is dropped. When
    // memory for the text cannot be had, decoding stops too (DecodeStop::NoMemory): the decoder
    // never throws for it. A stopped decoder takes no more bytes, and Finish gives no text.
    explicit FrameDecoder(bool base64, qsizetype textUnitsAtMost = -1);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder &) = delete;
    FrameDecoder &operator=(const FrameDecoder &) = delete;

    // The text's first block is made this size (a whole frame knows the most it can make) rather
    // than grown from a small one.
    void SizeFor(qsizetype units) { firstSize = units; }
    void Feed(QByteArrayView piece);
    QString Finish();
    DecodeStop Stopped() const { return stopped; }
    // How the text's memory was reserved: how often it was made or grown, the units of its first
    // block, and the most units it ever had.
    struct Reservations
    {
        int count = 0;
        qsizetype first = 0;
        qsizetype largest = 0;
    };
    Reservations TextReservations() const { return reservations; }
    // The units of the text so far, bytes still waiting to be read as UTF-8 counted as one each
    // (the most they can become): what the frame holds as text once finished, or more. A decoder
    // that stopped keeps the count it had then.
    qsizetype TextUnits() const
    {
        return stopped == DecodeStop::None ? dropped + length + utf8Rest.size() + restCounted : stoppedUnits;
    }
    // The text made so far and not yet dropped (none once stopped). Bytes kept to be read as UTF-8
    // at the end are not in it yet.
    QStringView Text() const
    {
        return stopped == DecodeStop::None ? QStringView(text.constData(), length) : QStringView();
    }
    // Lets go of the first units of Text(), which a reader has taken: the text goes on after them
    // in the same memory, so a frame read as it arrives never holds more than its unread part.
    // TextUnits() and the bound still count them; Finish gives only what was not dropped.
    void Drop(qsizetype units);
    // Offers the text made so far and not yet dropped to a stream (FrameStream::Keep) and drops what
    // it takes. A stream that keeps the text's memory gives other memory for the text to go on in.
    void HandTo(FrameStream &stream);

private:
    friend qsizetype CountTextUnits(QByteArrayView frame, bool base64, qsizetype atMost);
    enum class Mode { Start, Plain, Escaped };
    void feedBytes(const char *bytes, qsizetype size);
    void keepRest(const char *bytes, qsizetype size);
    void setEnd(const char16_t *end) { length = windowStart + (end - windowBase); }
    void feedPlain(const char *bytes, qsizetype size);
    void feedEscaped(const char *bytes, qsizetype size);
    void feedGroups(const char *bytes, qsizetype size);
    void finishText();
    char16_t *room(qsizetype units);
    void grow(qsizetype units);
    void stop(DecodeStop why);
    bool pastBound() const;

    bool m_base64;
    qsizetype atMost;
    qsizetype firstSize = 0;
    Mode mode = Mode::Start;
    DecodeStop stopped = DecodeStop::None;
    qsizetype stoppedUnits = 0;
    QString text;
    qsizetype length = 0;
    // Units dropped from the text's start (Drop): part of the frame, no longer held.
    qsizetype dropped = 0;
    qsizetype populated = 0; // units of text whose pages are made
    Reservations reservations;
    // Where the units room() last made room for go, and the length there.
    char16_t *windowBase = nullptr;
    qsizetype windowStart = 0;
    // Counting only: every piece is written to the same small block, and the bytes above 127 are
    // counted, not kept.
    bool counting = false;
    std::unique_ptr<char16_t[]> scratch;
    qsizetype restCounted = 0;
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
    // Decoding stopped before the frame's end (its text went beyond the limit, or memory for it
    // could not be had): the frame carries no text and cannot be handled.
    Framing::DecodeStop stopped = Framing::DecodeStop::None;
    // The frame was taken as it arrived: text is only its end, for the stream to finish.
    std::shared_ptr<FrameStream> stream;
};

// The pump's splitter. A frame that grows large once every frame before it has been handled (so
// the Base64 switch is settled) is decoded as it arrives, and its wire bytes are not kept.
class FrameReceiver
{
public:
    static constexpr qsizetype kDecodeAsItArrives = 256 * 1024;

    // Appends the complete frames to frames, in order. The unfinished frame is decoded as it
    // arrives only while frames is empty and mayDecode holds, with the Base64 switch as given.
    // Once a frame cannot be taken (its text beyond the limit, or no memory for it) nothing after
    // it is: the session that sent it ends. Never throws for want of memory.
    void Feed(QByteArrayView bytes, QList<ReceivedFrame> &frames, bool mayDecode, bool base64);
    void Clear();

    // The most a frame may take, on the wire and as text (two bytes a character); none by default.
    // A frame decoded as it arrives has its text grown as it comes, never beyond the limit.
    void SetLimit(qsizetype bytes) { limit = bytes; }
    // Asked with the text of each frame that starts to be decoded as it arrives, as far as it has
    // come (the text of some 256 KB on the wire); the stream it answers, if any, takes the frame's
    // text as it comes.
    using StreamOpener = std::function<std::unique_ptr<FrameStream>(QStringView start)>;
    void SetStreamOpener(StreamOpener opener) { openStream = std::move(opener); }
    // The most text the limit allows a frame, in units (-1: no limit): the bound of its decoder.
    qsizetype TextUnitsAtMost() const { return limit >= 0 ? limit / 2 : -1; }
    // A frame goes beyond the limit: its wire bytes, or its text once decoded. A frame kept as wire
    // bytes becomes at most one character a byte: TextMayGoBeyond tells when its text must be
    // decoded (DecodeKept) and measured.
    bool BeyondLimit(const ReceivedFrame &frame) const;
    bool TextMayGoBeyond(const ReceivedFrame &frame) const;
    // Decodes a frame kept as wire bytes, its text bounded by the limit; its wire bytes go. The
    // text of a frame beyond the limit is not kept.
    void DecodeKept(ReceivedFrame &frame, bool base64) const;
    // Memory for the frame's text could not be had.
    static bool OutOfMemory(const ReceivedFrame &frame)
    {
        return frame.stopped == Framing::DecodeStop::NoMemory;
    }
    // The unfinished frame so far goes beyond the limit.
    bool PendingBeyondLimit() const;
    // Memory for the unfinished frame could not be had.
    bool PendingOutOfMemory() const;
    // Wire bytes of the unfinished frame so far.
    qsizetype PendingSize() const { return decoder ? decodingWire : tail.size(); }
    // The unfinished frame's bytes while it is not being decoded.
    const QByteArray &Pending() const { return tail; }
    bool Decoding() const { return bool(decoder); }

private:
    bool beyond(qsizetype wireBytes, qsizetype textUnits) const;
    void takeText();

    QByteArray tail;
    std::unique_ptr<Framing::FrameDecoder> decoder;
    StreamOpener openStream;
    std::shared_ptr<FrameStream> stream;
    qsizetype decodingWire = 0;
    qsizetype limit = -1;
    bool noMemory = false;
    bool tooLong = false;
};

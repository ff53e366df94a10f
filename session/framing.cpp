#include "session/framing.h"

#include "core/textescape.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {
const QString kMask = QStringLiteral("********");
const QString kLogin = QStringLiteral("@LOGIN:");
const QString kChangePassword = QStringLiteral("@CHANGEPASSWORD:");
constexpr char kEscapeMarker = 2;

// Base64 undone piece by piece, exactly as QByteArray::fromBase64 does it by default: every
// character outside the alphabet (padding, line ends, anything else) is skipped and the bits run
// on across it; bits left over at the end are dropped.
class Base64Reader
{
public:
    explicit Base64Reader(QByteArrayView input)
        : in(input.data())
        , size(input.size())
    {}

    bool AtEnd() const { return at >= size; }

    // Decodes into out, which has room for at least three bytes; answers the bytes written.
    qsizetype Read(char *out, qsizetype room)
    {
        char *const start = out;
        char *const end = out + room;
        while (at < size && end - out >= 3) {
            // Four characters at a time while they all belong to the alphabet.
            if (bits == 0) {
                while (at + 4 <= size && end - out >= 3) {
                    const quint32 group = kShifted[0][uchar(in[at])] | kShifted[1][uchar(in[at + 1])] |
                                          kShifted[2][uchar(in[at + 2])] | kShifted[3][uchar(in[at + 3])];
                    if (group & kInvalid)
                        break;
                    out[0] = char(group >> 16);
                    out[1] = char(group >> 8);
                    out[2] = char(group);
                    out += 3;
                    at += 4;
                }
                if (at >= size || end - out < 3)
                    break;
            }
            const quint32 value = kShifted[3][uchar(in[at++])];
            if (value & kInvalid)
                continue;
            buffer = (buffer << 6) | value;
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                *out++ = char(buffer >> bits);
                buffer &= (1u << bits) - 1;
            }
        }
        return out - start;
    }

private:
    static constexpr quint32 kInvalid = 0x01000000;
    // The value of each character shifted to its place in a group of four; kInvalid outside the
    // alphabet.
    static constexpr std::array<std::array<quint32, 256>, 4> kShifted = [] {
        std::array<std::array<quint32, 256>, 4> t{};
        for (int c = 0; c < 256; ++c) {
            int v = -1;
            if (c >= 'A' && c <= 'Z')
                v = c - 'A';
            else if (c >= 'a' && c <= 'z')
                v = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                v = c - '0' + 52;
            else if (c == '+')
                v = 62;
            else if (c == '/')
                v = 63;
            for (int place = 0; place < 4; ++place)
                t[size_t(place)][size_t(c)] = v < 0 ? kInvalid : quint32(v) << (6 * (3 - place));
        }
        return t;
    }();

    const char *in;
    qsizetype size;
    qsizetype at = 0;
    quint32 buffer = 0;
    int bits = 0;
};

// The frame's text the plain way, one whole copy per step; for the rare frame that is not 7-bit.
QString decodeFrameInSteps(QByteArrayView frame, bool base64)
{
    const QString text = QString::fromUtf8(base64 ? QByteArray::fromBase64(frame.toByteArray()) : frame);
    if (text.startsWith(QChar(kEscapeMarker)))
        return TextEscape::UDecodeClient(text);
    return text;
}

// Hands the frame's bytes over in pieces of at most kPiece: Base64 decoded into a small buffer, or
// the frame's own bytes.
class FrameBytes
{
public:
    static constexpr qsizetype kPiece = 16 * 1024;

    FrameBytes(QByteArrayView frame, bool base64)
        : frame(frame)
        , base64(base64)
        , reader(frame)
    {}

    // The bytes a frame decodes to at most.
    qsizetype MaxSize() const { return base64 ? frame.size() / 4 * 3 + 3 : frame.size(); }

    // The next piece after keep bytes carried over at the front of the buffer; empty at the end.
    QByteArrayView Next(qsizetype keep)
    {
        if (!base64) {
            const QByteArrayView piece = frame.sliced(at, std::min(kPiece, frame.size() - at));
            at += piece.size();
            return piece;
        }
        const qsizetype got = reader.Read(buffer.data() + keep, qsizetype(buffer.size()) - keep);
        return QByteArrayView(buffer.data(), keep + got);
    }

    // Where carried-over bytes go before the next call (only with Base64).
    char *Buffer() { return buffer.data(); }
    bool AtEnd() const { return base64 ? reader.AtEnd() : at >= frame.size(); }

private:
    QByteArrayView frame;
    bool base64;
    Base64Reader reader;
    qsizetype at = 0;
    std::array<char, kPiece + 8> buffer;
};

// Appends in place: QByteArray::append copies the whole buffer into fresh memory whenever it has to
// grow, and a frame of many megabytes grows many times; resize lets the allocator extend it.
void appendTo(QByteArray &buffer, const char *bytes, qsizetype size)
{
    if (size <= 0)
        return;
    if (buffer.isEmpty()) {
        buffer = QByteArray(bytes, size);
        return;
    }
    const qsizetype old = buffer.size();
    buffer.resize(old + size);
    std::memcpy(buffer.data() + old, bytes, size_t(size));
}

bool sevenBit(QByteArrayView bytes)
{
    uchar any = 0;
    for (const char c : bytes)
        any |= uchar(c);
    return any < 128;
}

} // namespace

QList<QByteArray> FrameSplitter::Feed(QByteArray bytes)
{
    QList<QByteArray> frames;
    // memrchr rather than QByteArray::lastIndexOf, which walks byte by byte: a frame of many
    // megabytes arrives as many reads without a NUL, each searched whole.
    const void *nul = bytes.isEmpty() ? nullptr : memrchr(bytes.constData(), 0, size_t(bytes.size()));
    const qsizetype lastNul = nul ? static_cast<const char *>(nul) - bytes.constData() : -1;
    if (lastNul < 0) {
        appendTo(tail, bytes.constData(), bytes.size());
        return frames;
    }
    // A frame of many reads is finished in the tail's own memory; the others are cut from the read.
    qsizetype start = 0;
    if (!tail.isEmpty()) {
        start = bytes.indexOf('\0') + 1;
        appendTo(tail, bytes.constData(), start - 1);
        frames.append(std::exchange(tail, QByteArray()));
    }
    if (start == 0 && lastNul == bytes.size() - 1 && bytes.indexOf('\0') == lastNul) {
        // The read is exactly one frame.
        bytes.truncate(lastNul);
        frames.append(std::move(bytes));
        return frames;
    }
    while (start <= lastNul) {
        const qsizetype end = bytes.indexOf('\0', start);
        if (end > start)
            frames.append(bytes.mid(start, end - start));
        start = end + 1;
    }
    tail = bytes.mid(lastNul + 1);
    return frames;
}

namespace Framing {

QByteArray EncodeCommand(const QString &command, bool base64, bool *nulRemoved)
{
    QString text = command;
    const bool hadNul = text.contains(QChar(0));
    if (hadNul)
        text.remove(QChar(0));
    if (nulRemoved)
        *nulRemoved = hadNul;

    QByteArray wire = TextEscape::UEncodeClient(text).toUtf8();
    if (base64)
        wire = wire.toBase64();
    wire.append('\0');
    return wire;
}

QString DecodeFrame(QByteArrayView frame, bool base64)
{
    FrameBytes bytes(frame, base64);
    QByteArrayView piece = bytes.Next(0);
    if (piece.isEmpty())
        return QString();

    if (piece.front() != kEscapeMarker) {
        // 7-bit text widens unit by unit; anything else takes the UTF-8 decoder.
        QString text(bytes.MaxSize(), Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        for (; !piece.isEmpty(); piece = bytes.Next(0)) {
            if (!sevenBit(piece))
                return decodeFrameInSteps(frame, base64);
            for (const char c : piece)
                *out++ = char16_t(uchar(c));
        }
        text.truncate(out - reinterpret_cast<const char16_t *>(text.constData()));
        return text;
    }

    QString text(bytes.MaxSize() / 4 + 1, Qt::Uninitialized);
    TextEscape::GroupDecoder decoder(reinterpret_cast<char16_t *>(text.data()));
    piece = piece.sliced(1);
    while (true) {
        const bool last = bytes.AtEnd();
        const qsizetype used = decoder.Feed(piece.data(), piece.size(), last);
        if (used < 0)
            return decodeFrameInSteps(frame, base64);
        if (last)
            break;
        // An unfinished group waits at the front of the buffer for the rest of its digits.
        const qsizetype keep = piece.size() - used;
        if (base64)
            std::memmove(bytes.Buffer(), piece.end() - keep, size_t(keep));
        piece = bytes.Next(keep);
        if (!base64 && keep > 0) {
            // Plain frames are read in place: step back over the carried digits.
            piece = QByteArrayView(piece.data() - keep, piece.size() + keep);
        }
    }
    text.truncate(decoder.Finish() - reinterpret_cast<const char16_t *>(text.constData()));
    return text;
}

QString MaskForDebug(const QString &command)
{
    if (command.startsWith(kLogin, Qt::CaseInsensitive)) {
        QStringList fields = command.mid(kLogin.size()).split(QLatin1Char('\t'));
        // The authentication string is the first field, the password the ninth.
        for (int i : {0, 8}) {
            if (i < fields.size())
                fields[i] = kMask;
        }
        return command.left(kLogin.size()) + fields.join(QLatin1Char('\t'));
    }
    if (command.startsWith(kChangePassword, Qt::CaseInsensitive)) {
        const QString rest = command.mid(kChangePassword.size());
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return command;
        return command.left(kChangePassword.size()) + rest.left(colon + 1) + kMask;
    }
    return command;
}

} // namespace Framing

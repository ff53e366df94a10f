// Feeds arbitrary frames to the receive pump's streaming decoder (Base64, UTF-8 and the protocol
// escape undone in one pass), cut into arbitrary pieces, with each Base64 and group decoder this
// processor runs. Every piece lives in a heap block of exactly its size, so that a decoder reading
// past the end of a piece reads past an allocation and the address sanitizer stops it. The text
// must be exactly the one-shot steps' (Base64, then UTF-8, then the escape when it starts with
// its marker), and the one-shot decoding's.
#include "core/textescape.h"
#include "session/framing.h"
#include "session/serversession.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

std::unique_ptr<char[]> exactCopy(const char *bytes, size_t size)
{
    auto copy = std::make_unique<char[]>(size);
    if (size > 0)
        std::memcpy(copy.get(), bytes, size);
    return copy;
}

QString oneShotSteps(const QByteArray &frame, bool base64)
{
    const QString text = QString::fromUtf8(base64 ? QByteArray::fromBase64(frame) : frame);
    return text.startsWith(QChar(2)) ? TextEscape::UDecodeClient(text) : text;
}

} // namespace

// The first byte chooses: bit 0 Base64 on the wire; bit 1 the rest is the text before Base64 (so
// that escaped frames reach the group decoders), otherwise the wire itself; bit 2 the escape's
// marker goes in front; bits 3-4 the Base64 decoder; bit 5 the group decoder; bits 6-7 the largest
// piece (1, 7, 64 or 4096 bytes). The second byte seeds the cuts. The third bounds the text as the
// session bounds a frame it decodes while it arrives: bits 0-1 choose the session's own bound, none,
// or a bound bits 2-7 units below or above the text's length (the decoder must stop exactly when
// the text passes it).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t mode = data[0];
    uint32_t seed = data[1] | 0x100u;
    const uint8_t bounding = data[2];
    data += 3;
    size -= 3;

    const bool base64 = mode & 1;
    QByteArray frame(reinterpret_cast<const char *>(data), qsizetype(size));
    if (mode & 4)
        frame.prepend('\x02');
    if (base64 && (mode & 2))
        frame = frame.toBase64();
    // A frame never holds its NUL.
    frame.replace('\0', "");

    const QList<Framing::Base64Kernel> kernels = Framing::AvailableBase64Kernels();
    const QList<TextEscape::GroupKernel> groupKernels = TextEscape::AvailableGroupKernels();
    Framing::UseBase64Kernel(kernels[(mode >> 3 & 3) % kernels.size()]);
    TextEscape::UseGroupKernel(groupKernels[((mode >> 5 & 1) << 1 | (mode >> 3 & 1)) % groupKernels.size()]);
    static constexpr qsizetype kLargest[] = {1, 7, 64, 4096};
    const qsizetype largest = kLargest[mode >> 6];

    const QString expected = oneShotSteps(frame, base64);
    qsizetype bound = -1;
    switch (bounding & 3) {
    case 0: {
        FrameReceiver session;
        session.SetLimit(ServerSession::Timings{}.maxFrameBytes);
        bound = session.TextUnitsAtMost();
        break;
    }
    case 1:
        break;
    case 2:
        bound = std::max<qsizetype>(0, expected.size() - 1 - (bounding >> 2));
        break;
    default:
        bound = expected.size() + (bounding >> 2);
    }

    Framing::FrameDecoder decoder(base64, bound);
    for (qsizetype at = 0; at < frame.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype piece = std::min(frame.size() - at, 1 + qsizetype(seed >> 8) % largest);
        const auto copy = exactCopy(frame.constData() + at, size_t(piece));
        decoder.Feed(QByteArrayView(copy.get(), piece));
        at += piece;
    }
    const QString streamed = decoder.Finish();

    const auto whole = exactCopy(frame.constData(), size_t(frame.size()));
    const QString oneShot = Framing::DecodeFrame(QByteArrayView(whole.get(), frame.size()), base64);
    check(oneShot == expected);
    // Counted without the text: exactly its length, or more where bytes above 127 wait to be read
    // as UTF-8 (counted as one unit each).
    const QByteArray raw = base64 ? QByteArray::fromBase64(frame) : frame;
    const bool sevenBit = std::all_of(raw.begin(), raw.end(), [](char c) { return uchar(c) < 128; });
    const qsizetype counted = Framing::CountTextUnits(QByteArrayView(whole.get(), frame.size()), base64);
    check(sevenBit ? counted == expected.size() : counted >= expected.size());
    if (bound >= 0 && expected.size() > bound) {
        check(decoder.Stopped() == Framing::DecodeStop::Beyond);
        check(streamed.isEmpty());
    } else {
        check(decoder.Stopped() == Framing::DecodeStop::None);
        check(streamed == expected);
    }
    return 0;
}

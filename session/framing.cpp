#include "session/framing.h"

#include "core/textescape.h"

#include <QStringDecoder>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <malloc.h>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {
const QString kMask = QStringLiteral("********");
const QString kLogin = QStringLiteral("@LOGIN:");
const QString kChangePassword = QStringLiteral("@CHANGEPASSWORD:");
constexpr char kEscapeMarker = 2;

// Base64 undone as QByteArray::fromBase64 does it by default: every character outside the
// alphabet (padding, line ends, anything else) is skipped and the bits run on across it; bits left
// over at the end are dropped. The kernels below decode whole groups of four while every
// character belongs to the alphabet; the caller steps over the rest one character at a time.
constexpr quint32 kInvalid = 0x01000000;
// The value of each character shifted to its place in a group of four; kInvalid outside the
// alphabet.
constexpr std::array<std::array<quint32, 256>, 4> kShifted = [] {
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

// Whole groups from at on; answers where the first group it left alone starts. The output has
// room for 32 bytes more than the groups decode to.
using GroupsKernel = qsizetype (*)(const char *in, qsizetype size, qsizetype at, char *&out);

qsizetype portableGroups(const char *in, qsizetype size, qsizetype at, char *&out)
{
    for (; at + 4 <= size; at += 4) {
        const quint32 group = kShifted[0][uchar(in[at])] | kShifted[1][uchar(in[at + 1])] |
                              kShifted[2][uchar(in[at + 2])] | kShifted[3][uchar(in[at + 3])];
        if (group & kInvalid)
            break;
        out[0] = char(group >> 16);
        out[1] = char(group >> 8);
        out[2] = char(group);
        out += 3;
    }
    return at;
}

#if defined(__x86_64__) || defined(__i386__)
// The alphabet test and the values by two table look-ups on the nibbles of each character, then the
// 6-bit values packed into bytes by two multiply-adds: 16 or 32 characters per step.
__attribute__((target("ssse3"))) qsizetype ssse3Groups(const char *in, qsizetype size, qsizetype at,
                                                       char *&out)
{
    const __m128i lutLo = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                        0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i lutHi = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                        0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i lutRoll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i slash = _mm_set1_epi8(0x2F);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    for (; at + 16 <= size; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + at));
        const __m128i hiNibbles = _mm_and_si128(_mm_srli_epi32(v, 4), nibble);
        const __m128i lo = _mm_shuffle_epi8(lutLo, _mm_and_si128(v, nibble));
        const __m128i hi = _mm_shuffle_epi8(lutHi, hiNibbles);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(lo, hi), _mm_setzero_si128())) != 0xFFFF)
            break;
        const __m128i roll = _mm_shuffle_epi8(lutRoll, _mm_add_epi8(_mm_cmpeq_epi8(v, slash), hiNibbles));
        const __m128i values = _mm_add_epi8(v, roll);
        const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i triples = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_shuffle_epi8(triples, order));
        out += 12;
    }
    return portableGroups(in, size, at, out);
}

__attribute__((target("avx2"))) qsizetype avx2Groups(const char *in, qsizetype size, qsizetype at, char *&out)
{
    const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                           0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11,
                                           0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08,
                                           0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
                                             19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                           5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    for (; at + 32 <= size; at += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + at));
        const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(v, 4), nibble);
        const __m256i lo = _mm256_shuffle_epi8(lutLo, _mm256_and_si256(v, nibble));
        const __m256i hi = _mm256_shuffle_epi8(lutHi, hiNibbles);
        if (!_mm256_testz_si256(lo, hi))
            break;
        const __m256i roll =
            _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(_mm256_cmpeq_epi8(v, slash), hiNibbles));
        const __m256i values = _mm256_add_epi8(v, roll);
        const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
        const __m256i triples = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(triples, order), lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), packed);
        out += 24;
    }
    // The code after this one is plain SSE: with the upper halves of the registers left dirty,
    // every one of its instructions would pay for merging them.
    _mm256_zeroupper();
    return ssse3Groups(in, size, at, out);
}
#endif

GroupsKernel bestKernel()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return avx2Groups;
    if (__builtin_cpu_supports("ssse3"))
        return ssse3Groups;
#endif
    return portableGroups;
}

GroupsKernel groupsKernel = bestKernel();

// Decodes the characters into out, which has room for size / 4 * 3 + 3 + 32 bytes; the bits of an
// unfinished group carry over to the next call. Answers the bytes written.
qsizetype decodeBase64(const char *in, qsizetype size, char *out, quint32 &buffer, int &bits)
{
    char *const start = out;
    qsizetype at = 0;
    while (at < size) {
        if (bits == 0) {
            at = groupsKernel(in, size, at, out);
            if (at >= size)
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

// Where the first byte above 127 is, or size.
qsizetype firstWide(const char *bytes, qsizetype size)
{
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
    }
    for (; at < size; ++at) {
        if (uchar(bytes[at]) >= 128)
            break;
    }
    return at;
}

constexpr qsizetype kBase64Block = 64 * 1024;
// The most units one step of decoding writes when it only counts: a block's escape groups, one unit
// each at most (seven-bit text is counted without being written).
constexpr qsizetype kScratchUnits = kBase64Block / 4 + 64;

// The most text a whole frame of this many wire bytes can make: every unit takes at least one byte
// of what Base64 decodes to (escaped or UTF-8 text takes more).
qsizetype textUnitsAtMost(qsizetype wireBytes, bool base64)
{
    return base64 ? wireBytes / 4 * 3 + 3 : wireBytes;
}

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

void FrameReceiver::Feed(QByteArrayView bytes, QList<ReceivedFrame> &frames, bool mayDecode, bool base64)
{
    if (noMemory || tooLong || (decoder && decoder->Stopped() != Framing::DecodeStop::None))
        return;
    try {
        const char *at = bytes.data();
        qsizetype left = bytes.size();
        while (left > 0) {
            const char *nul = static_cast<const char *>(std::memchr(at, 0, size_t(left)));
            const qsizetype size = nul ? nul - at : left;
            if (decoder) {
                decoder->Feed(QByteArrayView(at, size));
                decodingWire += size;
                if (decoder->Stopped() != Framing::DecodeStop::None)
                    return;
                if (nul) {
                    QString text = decoder->Finish();
                    if (decoder->Stopped() != Framing::DecodeStop::None)
                        return;
                    frames.append({QByteArray(), std::move(text), true, decodingWire,
                                   Framing::DecodeStop::None, std::exchange(stream, nullptr)});
                    decoder.reset();
                    decodingWire = 0;
                } else {
                    takeText();
                }
            } else if (nul) {
                if (!tail.isEmpty()) {
                    appendTo(tail, at, size);
                    const qsizetype wireSize = tail.size();
                    frames.append(
                        {std::exchange(tail, QByteArray()), QString(), false, wireSize, {}, nullptr});
                } else if (size > 0) {
                    frames.append({QByteArray(at, size), QString(), false, size, {}, nullptr});
                }
            } else {
                appendTo(tail, at, size);
                if (mayDecode && frames.isEmpty() && tail.size() >= kDecodeAsItArrives) {
                    // Bytes kept while a handler waited may already make more text than the limit
                    // allows: counted first, that frame never has its text made.
                    if (beyond(0, tail.size()) &&
                        beyond(0, Framing::CountTextUnits(tail, base64, TextUnitsAtMost()))) {
                        tooLong = true;
                        tail = QByteArray();
                        return;
                    }
                    // The frame's end is not known yet: its text grows as it comes, up to the limit.
                    decoder = std::make_unique<Framing::FrameDecoder>(base64, TextUnitsAtMost());
                    decoder->Feed(tail);
                    decodingWire = tail.size();
                    tail = QByteArray();
                    if (decoder->Stopped() != Framing::DecodeStop::None)
                        return;
                    if (openStream)
                        stream = openStream(decoder->Text());
                    takeText();
                }
            }
            if (!nul)
                break;
            at = nul + 1;
            left -= size + 1;
        }
    } catch (const std::bad_alloc &) {
        // The unfinished frame's bytes, or a copy of a complete one, did not fit: the session ends
        // with it, and what it held goes at once.
        noMemory = true;
        tail = QByteArray();
        decoder.reset();
        stream.reset();
    }
}

void FrameReceiver::takeText()
{
    if (stream)
        decoder->HandTo(*stream);
}

void FrameReceiver::Clear()
{
    tail = QByteArray();
    decoder.reset();
    stream.reset();
    decodingWire = 0;
    noMemory = false;
    tooLong = false;
}

bool FrameReceiver::beyond(qsizetype wireBytes, qsizetype textUnits) const
{
    return limit >= 0 && (wireBytes > limit || textUnits > TextUnitsAtMost());
}

bool FrameReceiver::BeyondLimit(const ReceivedFrame &frame) const
{
    return frame.stopped == Framing::DecodeStop::Beyond || beyond(frame.wireSize, frame.text.size());
}

bool FrameReceiver::TextMayGoBeyond(const ReceivedFrame &frame) const
{
    return !frame.decoded && beyond(0, frame.wire.size());
}

void FrameReceiver::DecodeKept(ReceivedFrame &frame, bool base64) const
{
    // Counted first: the text of a frame beyond the limit is never made, so such a frame takes no
    // more memory than its wire bytes.
    if (beyond(0, Framing::CountTextUnits(frame.wire, base64, TextUnitsAtMost()))) {
        frame.stopped = Framing::DecodeStop::Beyond;
    } else {
        Framing::FrameDecoder kept(base64, TextUnitsAtMost());
        kept.SizeFor(textUnitsAtMost(frame.wire.size(), base64));
        kept.Feed(frame.wire);
        frame.text = kept.Finish();
        frame.stopped = kept.Stopped();
    }
    frame.wire = QByteArray();
    frame.decoded = true;
}

bool FrameReceiver::PendingBeyondLimit() const
{
    return tooLong || beyond(PendingSize(), decoder ? decoder->TextUnits() : 0) ||
           (decoder && decoder->Stopped() == Framing::DecodeStop::Beyond);
}

bool FrameReceiver::PendingOutOfMemory() const
{
    return noMemory || (decoder && decoder->Stopped() == Framing::DecodeStop::NoMemory);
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
    // The whole frame is here, and its bytes bound its text: sized once, the text is never regrown.
    FrameDecoder decoder(base64);
    decoder.SizeFor(textUnitsAtMost(frame.size(), base64));
    decoder.Feed(frame);
    QString text = decoder.Finish();
    if (decoder.Stopped() == DecodeStop::NoMemory)
        throw std::bad_alloc();
    return text;
}

QList<Base64Kernel> AvailableBase64Kernels()
{
    QList<Base64Kernel> kernels{Base64Kernel::Portable};
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3"))
        kernels.append(Base64Kernel::Ssse3);
    if (__builtin_cpu_supports("avx2"))
        kernels.append(Base64Kernel::Avx2);
#endif
    return kernels;
}

void UseBase64Kernel(Base64Kernel kernel)
{
    if (!AvailableBase64Kernels().contains(kernel))
        return;
    switch (kernel) {
#if defined(__x86_64__) || defined(__i386__)
    case Base64Kernel::Avx2:
        groupsKernel = avx2Groups;
        return;
    case Base64Kernel::Ssse3:
        groupsKernel = ssse3Groups;
        return;
#endif
    default:
        groupsKernel = portableGroups;
    }
}

FrameDecoder::FrameDecoder(bool base64, qsizetype textUnitsAtMost)
    : m_base64(base64)
    , atMost(textUnitsAtMost)
{
    if (base64)
        block.reset(new char[kBase64Block / 4 * 3 + 64]);
}

FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::pastBound() const
{
    return atMost >= 0 && (counting ? TextUnits() : dropped + length) > atMost;
}

void FrameDecoder::Drop(qsizetype units)
{
    units = std::clamp<qsizetype>(units, 0, Text().size());
    if (units == 0)
        return;
    char16_t *const start = reinterpret_cast<char16_t *>(text.data());
    std::memmove(start, start + units, size_t(length - units) * sizeof(char16_t));
    length -= units;
    dropped += units;
}

void FrameDecoder::HandTo(FrameStream &stream)
{
    if (Text().isEmpty())
        return;
    const QChar *const before = text.constData();
    const qsizetype units = std::clamp<qsizetype>(stream.Keep(text, length), 0, length);
    if (text.constData() == before) {
        Drop(units);
        return;
    }
    // The stream kept the memory, and the rest is at the start of what it gave: no copy of the text
    // taken, and none of the rest here.
    Q_ASSERT(text.size() >= length - units);
    length -= units;
    dropped += units;
    populated = 0;
}

void FrameDecoder::stop(DecodeStop why)
{
    stoppedUnits = TextUnits();
    stopped = why;
    text = QString();
    utf8Rest = QByteArray();
}

// The mapping a block of the allocator's lives in when the block is a mapping of its own (glibc: two
// words of header in front of the block, the mapping starting with them and ending with the block's
// usable end); false when it cannot be one.
namespace {
bool ownMapping(const void *block, quintptr &start, size_t &length)
{
    constexpr quintptr kPage = 4096;
    start = reinterpret_cast<quintptr>(block) - 2 * sizeof(size_t);
    length = malloc_usable_size(const_cast<void *>(block)) + 2 * sizeof(size_t);
    return start % kPage == 0 && length % kPage == 0;
}

constexpr qsizetype kHugePage = 2 * 1024 * 1024;

// A growing text of megabytes is best a mapping of a whole number of huge pages: the system places
// such a mapping on a huge page's boundary and moves it to another when it grows, keeping its huge
// pages. A mapping of any other length lies across them, and every move breaks the pages it had into
// small ones, each of which costs a fault again when the text is read (on a virtual machine
// microseconds each: thousands of them for a full visitor list). The units become what such a block
// holds, a page kept for the headers in front of the text: the most whole huge pages that the size
// reaches, or passes by less than 64 KB (so that half again of a block of whole pages is whole pages
// too), unless those are too few for the units that must fit.
qsizetype onWholeHugePages(qsizetype size, qsizetype units)
{
    constexpr qsizetype kHeaders = 4096, kOver = 64 * 1024;
    const qsizetype pages = (size * 2 + kOver) / kHugePage;
    const qsizetype fits = (pages * kHugePage - kHeaders) / 2;
    return pages > 0 && fits >= units ? fits : size;
}
} // namespace

// Makes the text at least units long and half again as long as it was, never longer than the bound
// or the piece that passes it. Its capacity is exactly what is asked (QString's own growth would
// round a large block up to the next power of two). A block below the allocator's mapping threshold
// grows in the heap, where a process that has had large frames before has its pages made already; a
// larger one is a mapping of its own and grows by moving its pages, never by copying them. Throws
// std::bad_alloc.
void FrameDecoder::grow(qsizetype units)
{
    qsizetype size = std::max({units, text.size() + text.size() / 2, qsizetype(4096)});
    if (text.isEmpty() && firstSize > 0)
        size = std::max(units, firstSize);
    else
        size = onWholeHugePages(size, units);
    if (atMost >= 0)
        size = std::min(size, std::max(units, atMost));
    text.reserve(size);
    text.resize(size);
    if (reservations.count++ == 0)
        reservations.first = size;
    reservations.largest = std::max(reservations.largest, size);
#ifdef MADV_HUGEPAGE
    // A mapping's pages made two megabytes at a time cost a fraction of the small pages' faults. The
    // advice covers the whole mapping: on a part of it, it would split the mapping in the system's
    // books, and the next growth could no longer move it, only copy it.
    quintptr start = 0;
    size_t mapped = 0;
    if (size * 2 >= kHugePage && ownMapping(text.data_ptr().d_ptr(), start, mapped))
        madvise(reinterpret_cast<void *>(start), mapped, MADV_HUGEPAGE);
#endif
}

// Room for units more; answers where they go. Throws std::bad_alloc.
char16_t *FrameDecoder::room(qsizetype units)
{
    windowStart = length;
    if (counting) {
        Q_ASSERT(units <= kScratchUnits);
        windowBase = scratch.get();
        return windowBase;
    }
    if (length + units > text.size())
        grow(length + units);
#ifdef MADV_POPULATE_WRITE
    // The pages of a large text are made a few megabytes ahead of the writing, in one call: a
    // fault for every page on its first write costs several times as much on a virtual machine.
    constexpr qsizetype kPopulateFrom = 512 * 1024, kAhead = 2 * 1024 * 1024;
    if (text.size() >= kPopulateFrom && length + units > populated) {
        const auto page = quintptr(4096);
        const auto base = reinterpret_cast<quintptr>(text.constData());
        const qsizetype to = std::min(text.size(), length + units + kAhead);
        const quintptr first = (base + quintptr(std::max(populated, length)) * 2 + page - 1) & ~(page - 1);
        const quintptr last = (base + quintptr(to) * 2) & ~(page - 1);
        if (last > first)
            madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
        populated = to;
    }
#endif
    windowBase = reinterpret_cast<char16_t *>(text.data()) + length;
    return windowBase;
}

void FrameDecoder::Feed(QByteArrayView piece)
{
    if (stopped != DecodeStop::None)
        return;
    try {
        // A block at a time, so that the text never grows far beyond the bound before it is seen.
        for (qsizetype at = 0; at < piece.size() && !pastBound(); at += kBase64Block) {
            const qsizetype size = std::min(kBase64Block, piece.size() - at);
            if (m_base64) {
                const qsizetype got = decodeBase64(piece.data() + at, size, block.get(), bitBuffer, bits);
                feedBytes(block.get(), got);
            } else {
                feedBytes(piece.data() + at, size);
            }
        }
    } catch (const std::bad_alloc &) {
        stop(DecodeStop::NoMemory);
        return;
    }
    if (pastBound())
        stop(DecodeStop::Beyond);
}

void FrameDecoder::keepRest(const char *bytes, qsizetype size)
{
    if (counting)
        restCounted += size;
    else
        utf8Rest.append(bytes, size);
}

void FrameDecoder::feedBytes(const char *bytes, qsizetype size)
{
    if (size <= 0)
        return;
    if (inUtf8Rest) {
        keepRest(bytes, size);
        return;
    }
    if (mode == Mode::Start) {
        if (bytes[0] == kEscapeMarker) {
            mode = Mode::Escaped;
            ++bytes;
            --size;
        } else {
            mode = Mode::Plain;
        }
    }
    if (mode == Mode::Plain)
        feedPlain(bytes, size);
    else
        feedEscaped(bytes, size);
}

void FrameDecoder::feedPlain(const char *bytes, qsizetype size)
{
    const qsizetype narrow = firstWide(bytes, size);
    if (!counting) {
        char16_t *out = room(narrow);
        for (qsizetype i = 0; i < narrow; ++i)
            out[i] = char16_t(uchar(bytes[i]));
    }
    length += narrow;
    if (narrow < size) {
        inUtf8Rest = true;
        keepRest(bytes + narrow, size - narrow);
    }
}

void FrameDecoder::feedEscaped(const char *bytes, qsizetype size)
{
    if (carried > 0) {
        // Complete the unfinished group first.
        const int take = int(std::min<qsizetype>(4 - carried, size));
        std::memcpy(carry + carried, bytes, size_t(take));
        carried += take;
        bytes += take;
        size -= take;
        if (carried < 4)
            return;
        carried = 0;
        feedGroups(carry, 4);
        if (inUtf8Rest) {
            keepRest(bytes, size);
            return;
        }
    }
    feedGroups(bytes, size);
}

void FrameDecoder::feedGroups(const char *bytes, qsizetype size)
{
    groups.SetOut(room(size / 4 + 2));
    const qsizetype used = groups.Feed(bytes, size, false);
    setEnd(groups.Out());
    if (groups.NeedsUtf8()) {
        inUtf8Rest = true;
        keepRest(bytes + used, size - used);
        return;
    }
    carried = int(size - used);
    std::memcpy(carry, bytes + used, size_t(carried));
}

QString FrameDecoder::Finish()
{
    if (stopped != DecodeStop::None)
        return QString();
    try {
        finishText();
    } catch (const std::bad_alloc &) {
        stop(DecodeStop::NoMemory);
        return QString();
    }
    if (pastBound()) {
        stop(DecodeStop::Beyond);
        return QString();
    }
    text.truncate(length);
    // A text grown by half again at a time may hold megabytes it does not use.
    if (text.capacity() - length > 64 * 1024) {
        try {
            text.squeeze();
        } catch (const std::bad_alloc &) {
            // Kept as it is: the text is whole, only larger than it needs.
        }
    }
    return std::move(text);
}

void FrameDecoder::finishText()
{
    if (mode == Mode::Escaped && !inUtf8Rest) {
        groups.SetOut(room(2));
        const qsizetype used = groups.Feed(carry, carried, true);
        setEnd(groups.Out());
        if (groups.NeedsUtf8()) {
            inUtf8Rest = true;
            keepRest(carry + used, carried - used);
        }
        carried = 0;
    }
    if (inUtf8Rest && counting) {
        // Counted as one unit a byte, the most they can become.
        length += std::exchange(restCounted, 0);
    } else if (inUtf8Rest) {
        // The rest starts at a group's or a character's start, after 7-bit text only, so reading it
        // on its own gives the units that reading the whole frame would; only a byte-order mark at
        // its start, which QString::fromUtf8 drops, is kept where it is inside the frame.
        const QByteArray bytes = std::exchange(utf8Rest, QByteArray());
        const bool insideTheFrame = mode == Mode::Escaped || dropped + length > 0;
        const QString rest =
            insideTheFrame ? QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                                      QStringDecoder::Flag::ConvertInitialBom)
                                 .decode(bytes)
                           : QString::fromUtf8(bytes);
        if (mode == Mode::Escaped) {
            groups.SetOut(room(rest.size() / 4 + 2));
            groups.Feed(reinterpret_cast<const char16_t *>(rest.constData()), rest.size(), true);
            setEnd(groups.Out());
        } else if (atMost >= 0 && dropped + length + rest.size() > atMost) {
            // Beyond the bound: counted, not copied (Finish drops the text).
            length += rest.size();
            return;
        } else {
            std::memcpy(room(rest.size()), rest.constData(), size_t(rest.size()) * sizeof(char16_t));
            length += rest.size();
        }
    }
    if (mode == Mode::Escaped) {
        groups.SetOut(room(1));
        setEnd(groups.Finish());
    }
}

qsizetype CountTextUnits(QByteArrayView frame, bool base64, qsizetype atMost)
{
    FrameDecoder counter(base64, atMost);
    counter.counting = true;
    counter.scratch.reset(new char16_t[kScratchUnits]);
    counter.Feed(frame);
    if (counter.stopped == DecodeStop::None)
        counter.finishText();
    return counter.TextUnits();
}

QString MaskForDebug(const QString &command)
{
    if (command.startsWith(kLogin, Qt::CaseInsensitive)) {
        QStringList fields = command.mid(kLogin.size()).split(QLatin1Char('\t'));
        // The authentication string is the first field, the password the ninth.
        for (int i : {0, 8}) {
            if (i < fields.size() && !fields[i].isEmpty())
                fields[i] = kMask;
        }
        return command.left(kLogin.size()) + fields.join(QLatin1Char('\t'));
    }
    if (command.startsWith(kChangePassword, Qt::CaseInsensitive)) {
        const QString rest = command.mid(kChangePassword.size());
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return command;
        // Nothing but separators after the user name: no password to hide.
        const QStringView secrets = QStringView(rest).mid(colon + 1);
        if (secrets.count(QLatin1Char(':')) == secrets.size())
            return command;
        return command.left(kChangePassword.size()) + rest.left(colon + 1) + kMask;
    }
    return command;
}

} // namespace Framing

/*
 * Turns text into four hex digits per UTF-16 unit behind a marker, and back. Encoding is one pass
 * into a buffer of exact size. Decoding runs through GroupDecoder: vector code takes long runs of
 * ordinary characters, the plain loop takes a group wherever that code stops, and put deals with
 * zero groups and surrogates. The decoder keeps its write position and a waiting high surrogate
 * between Feed calls, so pieces must come in order and Finish must come last. The chosen vector
 * routine is one setting shared by all decoders.
 */
#include "core/textescape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace TextEscape {

namespace {

constexpr char16_t kMarker = 2;
constexpr char16_t kReplacement = 0xFFFD;

// Hex digit values of the 7-bit characters; kNotHex for anything else.
constexpr unsigned char kNotHex = 0x10;
// kNotHex is the bit just above the digit values 0 to 15, so the values of four characters can be
// ORed and compared once: a result below 16 means that all four are digits.
constexpr std::array<unsigned char, 128> kHexValues = [] {
    std::array<unsigned char, 128> t{};
    for (auto &v : t)
        v = kNotHex;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[size_t(c)] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        t[size_t(c)] = static_cast<unsigned char>(c - 'a' + 10);
    return t;
}();

// Plain char may be signed. Without the unsigned cast a byte such as 0xE9 would be negative, pass
// the test against 128 and index in front of the table.
template<typename Unit> inline unsigned hexValue(Unit c)
{
    const auto u = static_cast<std::make_unsigned_t<Unit>>(c);
    return u < 128 ? kHexValues[u] : kNotHex;
}

#if defined(__SSE2__)
// Four groups at a time while all sixteen bytes are hex digits and every group is an ordinary
// character (not 0, not a surrogate half): a full visitor list is millions of them. Answers where
// the first group it left alone starts.
qsizetype ordinaryGroups(const char *in, qsizetype size, qsizetype at, char16_t *&out)
{
    // SSE2 compares bytes as signed only. Flipping the top bit of both sides makes the comparison
    // unsigned, so bytes below '0', which wrap round to large values, fail the digit test.
    const __m128i bias = _mm_set1_epi8(char(0x80));
    const __m128i digitLimit = _mm_set1_epi8(char(10 ^ 0x80));
    const __m128i letterLimit = _mm_set1_epi8(char(6 ^ 0x80));
    for (; at + 16 <= size; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + at));
        // Unsigned "below" through the sign bias: '0'..'9', and 'A'..'F' in either case.
        const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        const __m128i isDigit = _mm_cmplt_epi8(_mm_xor_si128(digit, bias), digitLimit);
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i isLetter = _mm_cmplt_epi8(_mm_xor_si128(letter, bias), letterLimit);
        if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF)
            break;
        const __m128i nibbles =
            _mm_or_si128(_mm_and_si128(isDigit, digit),
                         _mm_andnot_si128(isDigit, _mm_add_epi8(letter, _mm_set1_epi8(10))));
        // Two digits to a byte in every 16-bit lane, two bytes to a code in every 32-bit lane.
        const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(nibbles, 4), _mm_set1_epi16(0x00F0)),
                                           _mm_srli_epi16(nibbles, 8));
        // For "1234" the pairs are 0x12 and 0x34, in the low and high half of the 32-bit lane. The
        // first moves up by 8 bits and the second comes down by 16, which gives 0x1234.
        const __m128i codes = _mm_or_si128(_mm_and_si128(_mm_slli_epi32(pairs, 8), _mm_set1_epi32(0xFF00)),
                                           _mm_srli_epi32(pairs, 16));
        // Each code sits in the low half of a 32-bit lane, and the shuffles bring the four
        // together in the low 64 bits. The signed pack of SSE2 would clamp codes from 0x8000 up.
        const __m128i packed = _mm_shuffle_epi32(
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(codes, _MM_SHUFFLE(3, 3, 2, 0)), _MM_SHUFFLE(3, 3, 2, 0)),
            _MM_SHUFFLE(3, 3, 2, 0));
        quint64 four;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(&four), packed);
        // Subtracting 1 borrows into the top bit of a lane that is 0, and ~x rules out lanes whose
        // top bit was set already.
        const auto hasZeroLane = [](quint64 x) {
            return ((x - 0x0001000100010001ULL) & ~x & 0x8000800080008000ULL) != 0;
        };
        // Surrogates are the codes whose top five bits are 11011: 0xDBFF & 0xF800 is 0xD800, and
        // the XOR makes that lane 0. A block with a surrogate or a zero is given up before any of
        // it is written, so at and out stay in step.
        if (hasZeroLane(four) || hasZeroLane((four & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL))
            break;
        std::memcpy(out, &four, sizeof four);
        out += 4;
    }
    return at;
}

#if defined(__x86_64__) || defined(__i386__)
// The same eight groups at a time: the digits made nibbles as above, then joined into codes by two
// multiply-adds, and the codes of both halves packed into one row of eight units.
__attribute__((target("avx2"))) qsizetype avx2OrdinaryGroups(const char *in, qsizetype size, qsizetype at,
                                                             char16_t *&out)
{
    const __m256i bias = _mm256_set1_epi8(char(0x80));
    const __m256i digitLimit = _mm256_set1_epi8(char(10 ^ 0x80));
    const __m256i letterLimit = _mm256_set1_epi8(char(6 ^ 0x80));
    for (; at + 32 <= size; at += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + at));
        const __m256i digit = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
        const __m256i isDigit = _mm256_cmpgt_epi8(digitLimit, _mm256_xor_si256(digit, bias));
        const __m256i letter =
            _mm256_sub_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
        const __m256i isLetter = _mm256_cmpgt_epi8(letterLimit, _mm256_xor_si256(letter, bias));
        if (_mm256_movemask_epi8(_mm256_or_si256(isDigit, isLetter)) != -1)
            break;
        const __m256i nibbles =
            _mm256_blendv_epi8(_mm256_add_epi8(letter, _mm256_set1_epi8(10)), digit, isDigit);
        // First digit times 16 plus the second in every 16-bit lane, then the first pair times 256
        // plus the second in every 32-bit lane.
        const __m256i pairs = _mm256_maddubs_epi16(nibbles, _mm256_set1_epi16(0x0110));
        const __m256i codes = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010100));
        // The pack works in each 128-bit half separately, so the codes lie in quarters 0 and 2 of
        // the result; 0x08 picks those two and puts them side by side.
        const __m128i units =
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(codes, codes), 0x08));
        const __m128i zero = _mm_cmpeq_epi16(units, _mm_setzero_si128());
        const __m128i surrogate = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(short(0xF800))),
                                                  _mm_set1_epi16(short(0xD800)));
        if (_mm_movemask_epi8(_mm_or_si128(zero, surrogate)) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), units);
        out += 8;
    }
    // The code after this one is plain SSE: with the upper halves of the registers left dirty,
    // every one of its instructions would pay for merging them.
    _mm256_zeroupper();
    return ordinaryGroups(in, size, at, out);
}

bool hasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

using OrdinaryKernel = qsizetype (*)(const char *in, qsizetype size, qsizetype at, char16_t *&out);

OrdinaryKernel bestOrdinaryKernel()
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2())
        return avx2OrdinaryGroups;
#endif
    return ordinaryGroups;
}

// Null for the plain loop.
OrdinaryKernel ordinaryKernel = bestOrdinaryKernel();
#endif

} // namespace

QList<GroupKernel> AvailableGroupKernels()
{
#if defined(__SSE2__)
    QList<GroupKernel> kernels{GroupKernel::Portable, GroupKernel::Sse2};
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2())
        kernels.append(GroupKernel::Avx2);
#endif
    return kernels;
#else
    return {GroupKernel::Portable};
#endif
}

// A kernel this build or processor does not offer is ignored and the current one stays. The
// pointer is a plain global, so change it only while no decoder is at work.
void UseGroupKernel(GroupKernel kernel)
{
#if defined(__SSE2__)
    if (!AvailableGroupKernels().contains(kernel))
        return;
    switch (kernel) {
#if defined(__x86_64__) || defined(__i386__)
    case GroupKernel::Avx2:
        ordinaryKernel = avx2OrdinaryGroups;
        return;
#endif
    case GroupKernel::Sse2:
        ordinaryKernel = ordinaryGroups;
        return;
    default:
        ordinaryKernel = nullptr;
    }
#else
    Q_UNUSED(kernel);
#endif
}

QString UEncodeClient(QStringView text)
{
    bool sevenBit = true;
    for (QChar c : text) {
        if (c.unicode() >= 128) {
            sevenBit = false;
            break;
        }
    }
    if (sevenBit)
        return text.toString();

    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString result(1 + 4 * text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    *out++ = kMarker;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = digits[(u >> 12) & 0xF];
        *out++ = digits[(u >> 8) & 0xF];
        *out++ = digits[(u >> 4) & 0xF];
        *out++ = digits[u & 0xF];
    }
    return result;
}

QString UDecodeClient(QStringView text)
{
    if (text.isEmpty() || text.front().unicode() != kMarker)
        return text.toString();

    // One unit per full group and one for a short last group: 6 digits behind the marker give 6 /
    // 4 + 1 = 2. A surrogate pair needs two groups for its two units, so it fits as well.
    QString result((text.size() - 1) / 4 + 1, Qt::Uninitialized);
    GroupDecoder decoder(reinterpret_cast<char16_t *>(result.data()));
    decoder.Feed(reinterpret_cast<const char16_t *>(text.data()) + 1, text.size() - 1, true);
    result.truncate(decoder.Finish() - reinterpret_cast<const char16_t *>(result.constData()));
    return result;
}

qsizetype GroupDecoder::Feed(const char *in, qsizetype size, bool last)
{
    return feed(in, size, last);
}

qsizetype GroupDecoder::Feed(const char16_t *in, qsizetype size, bool last)
{
    return feed(in, size, last);
}

template<typename Unit> qsizetype GroupDecoder::feed(const Unit *in, qsizetype size, bool last)
{
    constexpr bool bytes = sizeof(Unit) == 1;
    qsizetype at = 0;
    for (; at + 4 <= size; at += 4) {
#if defined(__SSE2__)
        if constexpr (bytes) {
            // The vector code writes straight to the output and knows nothing of a waiting high
            // surrogate, so it runs only when none waits.
            if (!pendingHigh && ordinaryKernel) {
                at = ordinaryKernel(in, size, at, m_out);
                if (at + 4 > size)
                    break;
            }
        }
#endif
        const unsigned a = hexValue(in[at]), b = hexValue(in[at + 1]), c = hexValue(in[at + 2]),
                       d = hexValue(in[at + 3]);
        unsigned code;
        if ((a | b | c | d) < kNotHex) {
            code = a << 12 | b << 8 | c << 4 | d;
            // The common case: an ordinary character with no surrogate half waiting.
            if (!pendingHigh && code && (code & 0xF800) != 0xD800) {
                *m_out++ = char16_t(code);
                continue;
            }
        } else {
            if constexpr (bytes) {
                // This check comes before anything is written for the group, so the caller can go
                // on from at with the text read another way.
                for (qsizetype i = at; i < at + 4; ++i) {
                    if (static_cast<unsigned char>(in[i]) >= 128) {
                        needsUtf8 = true;
                        return at;
                    }
                }
            }
            // A group counts as far as its digits go: "41zz" reads 0x41, and "zz41" reads 0, which
            // put drops.
            code = 0;
            for (qsizetype i = at; i < at + 4; ++i) {
                const unsigned v = hexValue(in[i]);
                if (v == kNotHex)
                    break;
                code = code * 16 + v;
            }
        }
        put(code);
    }
    // Up to three units left over belong to a group that the next piece completes.
    if (!last || at == size)
        return at;
    // A short last group.
    unsigned code = 0;
    // A flag instead of a break: the loop must still look at the bytes behind a non-digit for one
    // above 127.
    bool digits = true;
    for (qsizetype i = at; i < size; ++i) {
        if constexpr (bytes) {
            if (static_cast<unsigned char>(in[i]) >= 128) {
                needsUtf8 = true;
                return at;
            }
        }
        const unsigned v = hexValue(in[i]);
        if (v == kNotHex)
            digits = false;
        if (digits)
            code = code * 16 + v;
    }
    put(code);
    return size;
}

// Holds a high surrogate back until the next unit shows whether it has a partner: D83D then DE00
// comes out as that pair, D83D then 0041 as U+FFFD and "A". A zero group in between leaves the
// high half waiting.
void GroupDecoder::put(unsigned code)
{
    if (code == 0)
        return; // a zero group adds nothing, so the character 0 never reaches the text
    const char16_t unit = char16_t(code);
    if (QChar::isLowSurrogate(unit)) {
        if (pendingHigh) {
            *m_out++ = pendingHigh;
            *m_out++ = unit;
            pendingHigh = 0;
        } else {
            *m_out++ = kReplacement;
        }
        return;
    }
    if (pendingHigh) {
        *m_out++ = kReplacement;
        pendingHigh = 0;
    }
    if (QChar::isHighSurrogate(unit))
        pendingHigh = unit;
    else
        *m_out++ = unit;
}

// A high surrogate still waiting at the end has no partner and becomes U+FFFD; without this call
// it would be lost.
char16_t *GroupDecoder::Finish()
{
    if (pendingHigh) {
        *m_out++ = kReplacement;
        pendingHigh = 0;
    }
    return m_out;
}

} // namespace TextEscape

#include "model/visitortext.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QVarLengthArray>

#include <cstdlib>
#include <cstring>
#include <new>

#include "model/visitorarena.h"

namespace {

constexpr char16_t kDigits[] = u"0123456789.:- /";
constexpr quint64 kEnd = 15;
constexpr qsizetype kDigitsMax = 15;
constexpr qsizetype kLatin1Max = 7;
// "yyyy-MM-dd HH:mm:ss": the separators stand where these say, digits everywhere else.
constexpr char16_t kTimeShape[] = u"0000-00-00 00:00:00";
constexpr qsizetype kTimeSize = 19;

int digitCode(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    switch (c) {
    case u'.':
        return 10;
    case u':':
        return 11;
    case u'-':
        return 12;
    case u' ':
        return 13;
    case u'/':
        return 14;
    default:
        return -1;
    }
}

bool isTime(QStringView text)
{
    if (text.size() != kTimeSize)
        return false;
    for (qsizetype i = 0; i < kTimeSize; ++i) {
        const char16_t c = text[i].unicode();
        if (kTimeShape[i] == u'0' ? (c < u'0' || c > u'9') : c != kTimeShape[i])
            return false;
    }
    return true;
}

constexpr quint64 kFnvOffset = 14695981039346656037ull;
constexpr quint64 kFnvPrime = 1099511628211ull;

// Four units of the text as one word, 16 bits each: the same word whether the text is held as
// UTF-16 or as Latin-1.
quint64 fourUnits(const char16_t *units)
{
    quint64 word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

quint64 fourUnits(const char *bytes)
{
    quint32 four;
    std::memcpy(&four, bytes, sizeof four);
    const quint64 x = four;
    return (x & 0xFF) | (x & 0xFF00) << 8 | (x & 0xFF0000) << 16 | (x & 0xFF000000) << 24;
}

char16_t unitOf(char16_t unit)
{
    return unit;
}

char16_t unitOf(char byte)
{
    return uchar(byte);
}

constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;

// The 128-bit product of the two words, its halves folded together.
quint64 foldedProduct(quint64 a, quint64 b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return quint64(product) ^ quint64(product >> 64);
}

constexpr quint64 kSecond = 0xE7037ED1A0B428DBull;

// Every hash starts from a seed drawn once a run. Keys, pages and names come from the server and
// from the visitors' browsers; with a hash anyone can work out beforehand, a list can be made whose
// keys all land in one slot of the index, which then takes the square of their number to fill.
// The second word keys each step's multiplier, so that no text can make a step's product zero
// and with it the state the seed gave.
using HashSeed = VisitorText::HashSeed;

const HashSeed &hashSeed()
{
    static const HashSeed seed{QRandomGenerator::system()->generate64(),
                               QRandomGenerator::system()->generate64()};
    return seed;
}

// Eight units a step: a pooled page text is a hundred units or more, and hashing it one unit at a
// time was a fifth of building a full visitors list.
template<typename Unit> size_t unitsHash(const Unit *units, qsizetype size, const HashSeed &seed = hashSeed())
{
    quint64 h = seed.start ^ kFnvOffset ^ quint64(size);
    const quint64 second = kSecond ^ seed.step;
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8)
        h = foldedProduct(h ^ fourUnits(units + i) ^ kMix, fourUnits(units + i + 4) ^ second);
    for (; i + 4 <= size; i += 4) {
        h = (h ^ fourUnits(units + i)) * kMix;
        h ^= h >> 32;
    }
    quint64 rest = 0;
    for (int shift = 0; i < size; ++i, shift += 16)
        rest |= quint64(unitOf(units[i])) << shift;
    h = (h ^ rest) * kMix;
    h ^= h >> 29;
    h *= kFnvPrime;
    h ^= h >> 32;
    return size_t(h);
}

size_t unitsHash(QStringView text)
{
    return unitsHash(text.utf16(), text.size());
}

size_t unitsHash(QLatin1StringView text)
{
    return unitsHash(text.data(), text.size());
}

} // namespace

bool VisitorText::assignInline(QStringView text)
{
    const qsizetype n = text.size();
    if (n <= kDigitsMax) {
        quint64 bits = quint64(Kind::Digits);
        bool digits = true;
        for (qsizetype i = 0; i < n && digits; ++i) {
            const int code = digitCode(text[i].unicode());
            digits = code >= 0;
            bits |= quint64(code) << (2 + 4 * i);
        }
        if (digits) {
            if (n < kDigitsMax)
                bits |= kEnd << (2 + 4 * n);
            m_bits = bits;
            return true;
        }
    }
    if (isTime(text)) {
        quint64 bits = quint64(Kind::Time);
        int shift = 2;
        for (qsizetype i = 0; i < kTimeSize; ++i) {
            if (kTimeShape[i] != u'0')
                continue;
            bits |= quint64(text[i].unicode() - u'0') << shift;
            shift += 4;
        }
        m_bits = bits;
        return true;
    }
    if (n <= kLatin1Max) {
        quint64 bits = quint64(Kind::Latin1) | quint64(n) << 2;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c > 0xFF)
                return false;
            bits |= quint64(c) << (8 + 8 * i);
        }
        m_bits = bits;
        return true;
    }
    return false;
}

void VisitorText::assign(QStringView text)
{
    release();
    m_bits = 0;
    if (text.isEmpty() || assignInline(text))
        return;
    bool wide = false;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            wide = true;
            break;
        }
    }
    const size_t n = size_t(text.size());
    const size_t bytes = sizeof(Block) + n * (wide ? 2 : 1);
    // A full list's texts lie beside its visitors; a long one, rare, comes from the heap.
    constexpr size_t kArenaMost = 4096;
    const bool arena = bytes <= kArenaMost && VisitorArena::Texts::Here();
    void *memory = arena ? VisitorArena::Allocate(bytes, alignof(Block)) : std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    Block *b = new (memory) Block{};
    b->refs.store(1, std::memory_order_relaxed);
    b->size = quint32(n);
    b->wide = wide;
    b->arena = arena;
    if (wide) {
        std::copy(text.utf16(), text.utf16() + n, reinterpret_cast<char16_t *>(b + 1));
    } else {
        char *out = reinterpret_cast<char *>(b + 1);
        for (size_t i = 0; i < n; ++i)
            out[i] = char(text[qsizetype(i)].unicode());
    }
    m_bits = reinterpret_cast<quint64>(b);
}

void VisitorText::release()
{
    if (!m_bits || kind() != Kind::Heap)
        return;
    Block *b = block();
    if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const bool arena = b->arena;
        b->~Block();
        if (arena)
            VisitorArena::Release(b);
        else
            std::free(b);
    }
    m_bits = 0;
}

qsizetype VisitorText::decodeInline(char16_t *buffer) const
{
    switch (kind()) {
    case Kind::Digits: {
        qsizetype n = 0;
        for (; n < kDigitsMax; ++n) {
            const quint64 code = (m_bits >> (2 + 4 * n)) & 15;
            if (code == kEnd)
                break;
            buffer[n] = kDigits[code];
        }
        return n;
    }
    case Kind::Time: {
        int shift = 2;
        for (qsizetype i = 0; i < kTimeSize; ++i) {
            if (kTimeShape[i] != u'0') {
                buffer[i] = kTimeShape[i];
                continue;
            }
            buffer[i] = char16_t(u'0' + ((m_bits >> shift) & 15));
            shift += 4;
        }
        return kTimeSize;
    }
    case Kind::Latin1: {
        const qsizetype n = qsizetype((m_bits >> 2) & 7);
        for (qsizetype i = 0; i < n; ++i)
            buffer[i] = char16_t((m_bits >> (8 + 8 * i)) & 0xFF);
        return n;
    }
    case Kind::Heap:
        break;
    }
    return 0;
}

qsizetype VisitorText::size() const
{
    if (!m_bits)
        return 0;
    if (kind() == Kind::Heap)
        return qsizetype(block()->size);
    return visit([](auto view) { return view.size(); });
}

QString VisitorText::toString() const
{
    if (!m_bits)
        return QString();
    return visit([](auto view) { return view.toString(); });
}

int VisitorText::compare(QStringView other, Qt::CaseSensitivity cs) const
{
    return visit([&](auto view) { return view.compare(other, cs); });
}

bool VisitorText::equals(QStringView other) const
{
    if (!m_bits)
        return other.isEmpty();
    if (kind() != Kind::Heap) {
        // A text that fits in the handle is always held there, in one form: the other text is
        // equal exactly when it makes the same bits.
        VisitorText probe;
        return probe.assignInline(other) && probe.m_bits == m_bits;
    }
    const Block *b = block();
    if (qsizetype(b->size) != other.size())
        return false;
    if (b->wide)
        return QtPrivate::equalStrings(
            QStringView(reinterpret_cast<const char16_t *>(b + 1), qsizetype(b->size)), other);
    return QtPrivate::equalStrings(
        QLatin1StringView(reinterpret_cast<const char *>(b + 1), qsizetype(b->size)), other);
}

int VisitorText::compare(const VisitorText &other, Qt::CaseSensitivity cs) const
{
    if (m_bits == other.m_bits)
        return 0;
    return visit(
        [&](auto mine) { return other.visit([&](auto theirs) { return mine.compare(theirs, cs); }); });
}

size_t VisitorText::hash(QStringView text)
{
    return unitsHash(text);
}

size_t VisitorText::hash() const
{
    return visit([](auto view) { return unitsHash(view); });
}

namespace {

char16_t foldedAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// The text case-folded code point by code point, hashed as any other text.
template<typename View> size_t foldedUnitsHash(View text, const HashSeed &seed = hashSeed())
{
    const qsizetype n = text.size();
    QVarLengthArray<char16_t, 64> folded(n);
    qsizetype i = 0;
    // Keys are nearly all ASCII, whose folding needs no table.
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            break;
        folded[i] = foldedAscii(c);
    }
    if (i < n) {
        folded.resize(i);
        for (; i < n; ++i) {
            char32_t c = text[i].unicode();
            if (c < 0x80) {
                folded.append(foldedAscii(char16_t(c)));
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar(text[i + 1]).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), QChar(text[++i]).unicode());
            c = QChar::toCaseFolded(c);
            if (QChar::requiresSurrogates(c)) {
                folded.append(QChar::highSurrogate(c));
                folded.append(QChar::lowSurrogate(c));
            } else {
                folded.append(char16_t(c));
            }
        }
    }
    return unitsHash(folded.constData(), folded.size(), seed);
}

} // namespace

size_t VisitorText::foldedHash(QStringView text)
{
    return foldedUnitsHash(text);
}

size_t VisitorText::foldedHash() const
{
    return visit([](auto view) { return foldedUnitsHash(view); });
}

size_t VisitorText::foldedHash(QStringView text, const HashSeed &seed)
{
    return foldedUnitsHash(text, seed);
}

char *toString(const VisitorText &text)
{
    return qstrdup(('"' + text.toString() + '"').toUtf8().constData());
}

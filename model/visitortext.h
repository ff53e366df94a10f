#pragma once
// The texts of a live visitor in eight bytes each. A site of a hundred thousand visitors holds
// millions of short texts, most of them either shared by many visitors (pages, browsers, countries)
// or short runs of digits (addresses, times); a QString costs 24 bytes and an allocation for each.
//
// A VisitorText is immutable and cheap to copy. Short texts are held inside the handle itself:
// digits with ". : - /" and space up to 15 characters, "yyyy-MM-dd HH:mm:ss" times, and Latin-1 up
// to 7 characters. Longer texts live in one counted block, Latin-1 where every character allows it,
// which every copy shares. VisitorTextPool (model/visitortextpool.h) hands out one block per
// distinct text.
//
// It reads like a QString where the visitor's users need it (conversion, comparison, emptiness).
#include <QString>
#include <QStringView>

#include <atomic>

class VisitorText
{
public:
    VisitorText() noexcept = default;
    explicit VisitorText(const QString &text) { assign(text); }
    explicit VisitorText(QStringView text) { assign(text); }
    explicit VisitorText(const char *text) { assign(QString::fromUtf8(text)); }
    VisitorText(const VisitorText &other) noexcept
        : m_bits(other.m_bits)
    {
        retain();
    }
    VisitorText(VisitorText &&other) noexcept
        : m_bits(other.m_bits)
    {
        other.m_bits = 0;
    }
    ~VisitorText() { release(); }

    VisitorText &operator=(const VisitorText &other) noexcept
    {
        VisitorText copy(other);
        swap(copy);
        return *this;
    }
    VisitorText &operator=(VisitorText &&other) noexcept
    {
        swap(other);
        return *this;
    }
    VisitorText &operator=(const QString &text) { return *this = VisitorText(text); }
    VisitorText &operator=(QStringView text) { return *this = VisitorText(text); }
    VisitorText &operator=(const char *text) { return *this = VisitorText(text); }
    VisitorText &operator+=(QStringView more)
    {
        QString whole = toString();
        whole += more;
        return *this = whole;
    }

    void swap(VisitorText &other) noexcept { std::swap(m_bits, other.m_bits); }
    void clear() { *this = VisitorText(); }

    bool isEmpty() const { return m_bits == 0; }
    qsizetype size() const;
    QString toString() const;
    operator QString() const { return toString(); }
    QString toLower() const { return toString().toLower(); }
    QString toUpper() const { return toString().toUpper(); }

    int compare(QStringView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    int compare(const QString &other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        return compare(QStringView(other), cs);
    }
    int compare(const VisitorText &other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The same as compare(other) == 0 without making the text: a record's fields are checked
    // against the held ones on every visitor event.
    bool equals(QStringView other) const;
    // A hash of the case-folded text: equal for any two texts that compare equal ignoring case.
    static size_t foldedHash(QStringView text);
    // Every hash starts from a seed drawn once a run, so that texts made to meet under a hash
    // worked out beforehand do not meet in this run's.
    struct HashSeed
    {
        quint64 start;
        quint64 step;
    };
    // The folded hash as a run with that seed answers it: tests make keys meet under a known seed.
    static size_t foldedHash(QStringView text, const HashSeed &seed);
    size_t foldedHash() const;
    size_t hash() const;
    static size_t hash(QStringView text);

    // Calls f with the text as a QStringView or a QLatin1StringView; the view lives for the call.
    template<typename F> decltype(auto) visit(F &&f) const
    {
        if (!m_bits)
            return f(QStringView());
        switch (kind()) {
        case Kind::Heap: {
            const Block *b = block();
            if (b->wide)
                return f(QStringView(reinterpret_cast<const char16_t *>(b + 1), qsizetype(b->size)));
            return f(QLatin1StringView(reinterpret_cast<const char *>(b + 1), qsizetype(b->size)));
        }
        default: {
            char16_t buffer[kInlineMax];
            return f(QStringView(buffer, decodeInline(buffer)));
        }
        }
    }

    friend bool operator==(const VisitorText &a, const VisitorText &b) { return a.compare(b) == 0; }
    friend bool operator!=(const VisitorText &a, const VisitorText &b) { return !(a == b); }
    friend bool operator==(const VisitorText &a, QStringView b) { return a.equals(b); }
    friend bool operator!=(const VisitorText &a, QStringView b) { return !(a == b); }
    friend bool operator==(QStringView a, const VisitorText &b) { return b.equals(a); }
    friend bool operator!=(QStringView a, const VisitorText &b) { return !(a == b); }
    friend bool operator==(const VisitorText &a, const QString &b) { return a.equals(QStringView(b)); }
    friend bool operator!=(const VisitorText &a, const QString &b) { return !(a == b); }
    friend bool operator==(const QString &a, const VisitorText &b) { return b.equals(QStringView(a)); }
    friend bool operator!=(const QString &a, const VisitorText &b) { return !(a == b); }

    friend QString operator+(const QString &a, const VisitorText &b) { return a + b.toString(); }
    friend QString operator+(const VisitorText &a, const QString &b) { return a.toString() + b; }
    friend QString operator+(const VisitorText &a, const VisitorText &b)
    {
        return a.toString() + b.toString();
    }
    friend QString operator+(QChar a, const VisitorText &b) { return a + b.toString(); }
    friend QString operator+(const VisitorText &a, QChar b) { return a.toString() + b; }
    friend QString operator+(const char *a, const VisitorText &b)
    {
        return QString::fromUtf8(a) + b.toString();
    }
    friend QString operator+(const VisitorText &a, const char *b)
    {
        return a.toString() + QString::fromUtf8(b);
    }

private:
    friend class VisitorTextPool;
    static constexpr qsizetype kInlineMax = 19;

    enum class Kind { Heap = 0, Digits = 1, Time = 2, Latin1 = 3 };
    struct Block
    {
        std::atomic<quint32> refs;
        quint32 size : 30;
        quint32 wide : 1;
        // From the visitor arena rather than the heap.
        quint32 arena : 1;
    };

    Kind kind() const { return Kind(m_bits & 3); }
    const Block *block() const { return reinterpret_cast<const Block *>(m_bits); }
    Block *block() { return reinterpret_cast<Block *>(m_bits); }
    void assign(QStringView text);
    bool assignInline(QStringView text);
    qsizetype decodeInline(char16_t *buffer) const;
    void retain() const
    {
        if (m_bits && kind() == Kind::Heap)
            const_cast<Block *>(block())->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void release();
    // How many handles share the text's block; 0 for a text held in the handle.
    quint32 refs() const { return kind() == Kind::Heap && m_bits ? block()->refs.load() : 0; }

    quint64 m_bits = 0;
};

// For test failure messages.
char *toString(const VisitorText &text);

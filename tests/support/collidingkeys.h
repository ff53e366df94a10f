#pragma once
// Keys made to meet in a key index under a hash known beforehand. Make: keys that all meet under the
// plain 64-bit FNV-1a hash, folded to lower case and cut to its low 32 bits, as a key index hashed
// them before its hash was seeded: anyone could make such a list, and every key of it then fell into
// one slot. Meeting: keys that meet in the low bits of any hash, such as the seeded one under a seed
// someone knows.
//
// The low 32 bits of FNV-1a depend only on the low 32 bits of the state, so a pair of blocks that
// lead from one state to the same next state can be found by trying some hundred thousand blocks;
// n such pairs in a row give 2^n keys of one hash.
#include <QHash>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace collidingkeys {

// The low 32 bits of the FNV-1a offset and prime.
constexpr quint32 kOffset = 0x84222325u;
constexpr quint32 kPrime = 0x000001b3u;

inline quint32 Step(quint32 state, QStringView text)
{
    for (const QChar c : text)
        state = (state ^ c.toLower().unicode()) * kPrime;
    return state;
}

// 2^pairs keys, each prefix followed by one block of every pair, all of one unseeded hash; lower
// case letters and digits only, so that folding leaves them as they are.
inline QStringList Make(const QString &prefix, int pairs)
{
    QRandomGenerator random(20261215);
    const auto block = [&random] {
        static const char16_t kChars[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
        QString text(6, Qt::Uninitialized);
        for (QChar &c : text)
            c = QChar(kChars[random.bounded(36)]);
        return text;
    };
    QList<std::pair<QString, QString>> found;
    quint32 state = Step(kOffset, prefix);
    while (found.size() < pairs) {
        QHash<quint32, QString> seen;
        for (;;) {
            const QString b = block();
            const quint32 next = Step(state, b);
            const auto it = seen.constFind(next);
            if (it == seen.cend()) {
                seen.insert(next, b);
                continue;
            }
            if (*it == b)
                continue;
            found.append({*it, b});
            state = next;
            break;
        }
    }
    QStringList keys{prefix};
    for (const auto &[a, b] : found) {
        QStringList longer;
        longer.reserve(keys.size() * 2);
        for (const QString &key : std::as_const(keys))
            longer << key + a << key + b;
        keys = std::move(longer);
    }
    return keys;
}

// The unseeded hash itself, to show that the keys above do meet under it.
inline quint32 Unseeded(QStringView key)
{
    return Step(kOffset, key);
}

// count keys, the prefix followed by a number in lower case letters and digits, whose hashes under
// hash agree in their low bits bits: an index of up to 2^bits slots files them all in one slot.
// Found by trying numbers in turn, some count × 2^bits of them.
template<typename Hash> QStringList Meeting(const QString &prefix, int count, int bits, Hash hash)
{
    const quint64 low = (quint64(1) << bits) - 1;
    QStringList keys;
    quint64 target = 0;
    for (qint64 n = 0; keys.size() < count; ++n) {
        const QString key = prefix + QString::number(n, 36);
        const quint64 h = quint64(hash(QStringView(key))) & low;
        if (keys.isEmpty())
            target = h;
        if (h == target)
            keys << key;
    }
    return keys;
}

} // namespace collidingkeys

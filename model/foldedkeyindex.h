#pragma once
// Values found by a key with letter case ignored, without a folded copy of every key: each slot
// holds the value and its key's folded hash, and the key itself is read back from the value when
// two hashes meet. For tens of thousands of visitors that is a slot of 8 or 16 bytes a key, with
// some slots empty, instead of a hash node and a string of its own.
#include <QStringView>

#include <utility>
#include <vector>

#include "model/visitortext.h"

// Value: cheap to copy, false when empty. KeyOf: a callable giving a value's key, anything with
// compare(QStringView, Qt::CaseSensitivity); it may carry state (where to read the keys from).
// Hash: how much of the hash a slot keeps; a narrower one makes smaller slots, at the cost of more
// keys read back when two hashes meet.
template<typename Value, typename KeyOf, typename Hash = size_t> class FoldedKeyIndex
{
public:
    explicit FoldedKeyIndex(KeyOf keyOf = KeyOf{})
        : m_keyOf(std::move(keyOf))
    {}

    size_t size() const { return m_count; }

    // The slots read to find every key filed, added up: one a key when each sits where its hash
    // points. How well the hash spreads the keys, for tests.
    size_t probesToFindAll() const
    {
        size_t probes = 0;
        for (size_t at = 0; at < m_slots.size(); ++at) {
            if (m_slots[at].value)
                probes += ((at - (m_slots[at].hash & mask())) & mask()) + 1;
        }
        return probes;
    }

    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }

    void reserve(size_t count)
    {
        size_t wanted = 16;
        while (full(count, wanted))
            wanted *= 2;
        if (wanted > m_slots.size())
            rehash(wanted);
    }

    Value find(QStringView key) const
    {
        if (m_slots.empty())
            return Value{};
        const Hash hash = Hash(VisitorText::foldedHash(key));
        for (size_t at = hash & mask();; at = (at + 1) & mask()) {
            const Slot &slot = m_slots[at];
            if (!slot.value)
                return Value{};
            if (slot.hash == hash && matches(slot.value, key))
                return slot.value;
        }
    }

    // Files the value under the key, in place of any value with the same key.
    void insert(QStringView key, Value value)
    {
        const Hash hash = Hash(VisitorText::foldedHash(key));
        Slot &slot = slotFor(key, hash);
        if (!slot.value)
            fill(slot, hash, std::move(value));
        else
            slot.value = std::move(value);
    }

    // Files the value under the key unless one is filed there already, in one search: answers the
    // value already filed, or an empty one when this one was filed.
    Value insertNew(QStringView key, Value value)
    {
        const Hash hash = Hash(VisitorText::foldedHash(key));
        Slot &slot = slotFor(key, hash);
        if (slot.value)
            return slot.value;
        fill(slot, hash, std::move(value));
        return Value{};
    }

    // Takes the value filed under the key out; an empty value when there is none.
    Value take(QStringView key)
    {
        if (m_slots.empty())
            return Value{};
        const Hash hash = Hash(VisitorText::foldedHash(key));
        size_t at = hash & mask();
        for (;; at = (at + 1) & mask()) {
            const Slot &slot = m_slots[at];
            if (!slot.value)
                return Value{};
            if (slot.hash == hash && matches(slot.value, key))
                break;
        }
        Value taken = std::move(m_slots[at].value);
        m_slots[at] = Slot{};
        --m_count;
        // The slots after it that probed past it move back, so that no search stops short.
        for (size_t next = (at + 1) & mask(); m_slots[next].value; next = (next + 1) & mask()) {
            const size_t home = m_slots[next].hash & mask();
            const bool between = at <= next ? (home > at && home <= next) : (home > at || home <= next);
            if (between)
                continue;
            m_slots[at] = std::move(m_slots[next]);
            m_slots[next] = Slot{};
            at = next;
        }
        return taken;
    }

private:
    struct Slot
    {
        Hash hash = 0;
        Value value{};
    };

    size_t mask() const { return m_slots.size() - 1; }
    // Up to four slots in five are filled: a search still ends within a cache line or two, and a
    // table of a hundred thousand keys takes half the slots that one kept at most half full would.
    static bool full(size_t count, size_t capacity) { return count * 5 > capacity * 4; }

    // The slot that holds the key, or the empty one where it would go; with room for one more.
    Slot &slotFor(QStringView key, Hash hash)
    {
        if (full(m_count + 1, m_slots.size()))
            rehash(std::max<size_t>(16, m_slots.size() * 2));
        for (size_t at = hash & mask();; at = (at + 1) & mask()) {
            Slot &slot = m_slots[at];
            if (!slot.value || (slot.hash == hash && matches(slot.value, key)))
                return slot;
        }
    }

    void fill(Slot &slot, Hash hash, Value value)
    {
        slot = {hash, std::move(value)};
        ++m_count;
    }

    bool matches(const Value &value, QStringView key) const
    {
        // A key nearly always comes again exactly as filed, which is much cheaper to see than an
        // equality with letter case ignored.
        const auto &filed = m_keyOf(value);
        if constexpr (requires { filed.equals(key); }) {
            if (filed.equals(key))
                return true;
        }
        return filed.compare(key, Qt::CaseInsensitive) == 0;
    }

    void rehash(size_t count)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(count));
        for (Slot &slot : old) {
            if (!slot.value)
                continue;
            for (size_t at = slot.hash & mask();; at = (at + 1) & mask()) {
                if (!m_slots[at].value) {
                    m_slots[at] = std::move(slot);
                    break;
                }
            }
        }
    }

    KeyOf m_keyOf;
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

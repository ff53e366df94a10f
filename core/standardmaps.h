#pragma once
// For the standard unordered containers. Indexes that grow with what the server sends use those
// rather than QHash/QSet: in the framework's hash an insertion that cannot get memory ends the
// program (it allocates inside a noexcept function), whereas a standard container's throws
// std::bad_alloc, which ends only the session that was taking the frame.
#include <QHash>
#include <QString>
#include <cstddef>

// Hash of a QString, as QHash has it.
struct TextHash
{
    std::size_t operator()(const QString &text) const noexcept { return qHash(text); }
};

// The value under key, or fallback when there is none (QHash::value).
template<typename Map, typename Key>
typename Map::mapped_type ValueOr(const Map &map, const Key &key, typename Map::mapped_type fallback)
{
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

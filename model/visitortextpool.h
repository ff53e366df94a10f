#pragma once
#include <QStringView>

#include <unordered_set>

#include "model/visitortext.h"

// One block per distinct text, so that a text many visitors share is held once. Texts short enough
// to sit inside the handle never reach the pool.
class VisitorTextPool
{
public:
    VisitorText get(QStringView text);
    // Forgets the texts that nobody holds any more.
    void prune();
    size_t size() const { return m_texts.size(); }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return VisitorText::hash(text); }
        size_t operator()(const VisitorText &text) const { return text.hash(); }
    };
    struct Equal
    {
        using is_transparent = void;
        bool operator()(const VisitorText &a, const VisitorText &b) const { return a == b; }
        bool operator()(const VisitorText &a, QStringView b) const { return a == b; }
        bool operator()(QStringView a, const VisitorText &b) const { return b == a; }
    };
    std::unordered_set<VisitorText, Hash, Equal> m_texts;
    size_t m_prunedAt = 0;
};

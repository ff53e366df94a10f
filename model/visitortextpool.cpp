#include "model/visitortextpool.h"

#include "model/visitorarena.h"

VisitorText VisitorTextPool::get(QStringView text)
{
    VisitorText made;
    if (text.isEmpty() || made.assignInline(text))
        return made;
    if (const auto found = m_texts.find(text); found != m_texts.end())
        return *found;
    if (m_texts.size() >= 2 * m_prunedAt + 4096)
        prune();
    // A shared text outlives the list that brought it: from the heap, where it holds no block.
    const VisitorArena::Texts heap(false);
    return *m_texts.insert(VisitorText(text)).first;
}

void VisitorTextPool::prune()
{
    std::erase_if(m_texts, [](const VisitorText &text) { return text.refs() == 1; });
    m_prunedAt = m_texts.size();
}

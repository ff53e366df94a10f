#pragma once
#include <memory>

// A block made on the first write and copied with its owner; empty (nil) until then.
template<typename T> class VisitorBlock
{
public:
    VisitorBlock() = default;
    VisitorBlock(const VisitorBlock &other)
        : m_block(other.m_block ? std::make_unique<T>(*other.m_block) : nullptr)
    {}
    VisitorBlock(VisitorBlock &&) noexcept = default;
    VisitorBlock &operator=(const VisitorBlock &other)
    {
        m_block = other.m_block ? std::make_unique<T>(*other.m_block) : nullptr;
        return *this;
    }
    VisitorBlock &operator=(VisitorBlock &&) noexcept = default;

    explicit operator bool() const { return bool(m_block); }
    const T *get() const { return m_block.get(); }
    // An empty one while nothing was written.
    const T &read() const
    {
        static const T none;
        return m_block ? *m_block : none;
    }
    T &write()
    {
        if (!m_block)
            m_block = std::make_unique<T>();
        return *m_block;
    }

private:
    std::unique_ptr<T> m_block;
};
